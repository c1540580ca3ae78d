// The rules of the counter sale's close that need neither a screen nor a device: the coupon kind
// of the settings and after the print question, the fiscal limits at their edges, the header's
// customer snapshot with its checks, the authorised CF-e file of a key, and the cancellation
// reason's length. Then, against the private server, registers closing at once: two sales of the
// same products in opposite orders (each its own process), one parked sale closed from two
// workstations at the same moment, a store that meets a deadlock, a failed store followed by a
// second close, and a workstation that stops between a sale's commit and its card's confirmation.
#include "../devices/SatTeste.h"
#include "BaseCompletaTeste.h"
#include "BibliotecaTeste.h"
#include "ConexaoTeste.h"
#include "PeerUniNFeTeste.h"
#include "ProcessosTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConfig.h"
#include "core/UDataSet.h"
#include "database/UDM1.h"
#include "devices/Dto.SAT.h"
#include "devices/USatFactory.h"
#include "devices/UTEF.h"
#include "devices/UTEFFactory.h"
#include "fiscal/uDtoVenda.h"
#include "registries/uDtoPessoa.h"
#include "sales/FechamentoVendaBalcao.h"
#include "shell/UVariaveisGlobais.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace Teste_FechamentoVendaBalcao {

using namespace FechamentoVendaBalcao;
using T = TTipoEmissaoDocumento;

TEST(FechamentoVendaBalcao, CouponKindFromTheSettingsAndAfterThePrintQuestion)
{
    EXPECT_EQ(T::dNaoFiscal, TipoConfigurado(false, false));
    EXPECT_EQ(T::CFe, TipoConfigurado(true, false));
    EXPECT_EQ(T::NFCe, TipoConfigurado(true, true));
    EXPECT_EQ(T::NFCe, TipoConfigurado(false, true));
    struct Case
    {
        T tipo;
        bool imprimir, mfe;
        T esperado;
    };
    const Case cases[] = {
        {T::NFCe, false, false, T::dNaoFiscal},
        {T::CFe, false, false, T::dNaoFiscal},
        {T::CFe, false, true, T::CFe},
        {T::NFCe, false, true, T::NFCe},
        {T::NFCe, true, false, T::NFCe},
        {T::CFe, true, false, T::CFe},
        {T::dNaoFiscal, false, false, T::dNaoFiscal},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.tipo) * 100 + c.imprimir * 10 + c.mfe);
        EXPECT_EQ(c.esperado, TipoParaImpressao(c.tipo, c.imprimir, c.mfe));
    }
}

TEST(FechamentoVendaBalcao, FiscalLimitsAtTheirEdges)
{
    const Currency dezMil = Currency(10000);
    const Currency umCentavoAMais = dezMil + Currency::fromRaw(100);
    struct Case
    {
        Currency total;
        int cliente;
        bool sat, nfce;
        const char *inicio; // empty: allowed
    };
    const Case cases[] = {
        {dezMil, 0, false, true, ""},
        {umCentavoAMais, 0, false, true, "Segundo a Nota Técnica"},
        {umCentavoAMais, 50, false, true, ""},
        {dezMil, 0, true, false, "A Secretária  da Fazenda"},
        {dezMil, 50, true, false, "A Secretária  da Fazenda"},
        {dezMil - Currency::fromRaw(100), 0, true, false, ""},
        {umCentavoAMais, 0, false, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.total.toSql().toStdString() + " " + std::to_string(c.cliente));
        const QString m = LimiteFiscal(c.total, c.cliente, c.sat, c.nfce);
        if (*c.inicio == 0) {
            EXPECT_TRUE(m.isEmpty()) << m.toStdString();
        } else {
            EXPECT_TRUE(m.startsWith(QString::fromUtf8(c.inicio))) << m.toStdString();
        }
    }
    EXPECT_EQ(4, LimiteFiscal(umCentavoAMais, 0, false, true).count(QLatin1Char('\r')) + 1);
    EXPECT_TRUE(
        LimiteFiscal(dezMil, 0, true, false).endsWith(QStringLiteral("Nota Fiscal Eletrônica - NF-e, modelo 55.")));
}

TEST(FechamentoVendaBalcao, CustomerSnapshotFromTheHeader)
{
    struct Case
    {
        TClienteDigitado digitado;
        TCampoCliente campo;
        const char *mensagem;
        const char *razao, *documento, *bairro;
    };
    const Case cases[] = {
        {{QStringLiteral("JOSE"), QStringLiteral("1234567890")},
         TCampoCliente::CpfCnpj,
         "CPF/CNPJ Inválido.",
         "",
         "",
         ""},
        {{QStringLiteral("JOSE"), QStringLiteral("123.456.789-09")},
         TCampoCliente::Nenhum,
         "",
         "JOSE",
         "12345678909",
         ""},
        {{QStringLiteral("LOJA"), QStringLiteral("12.abc.345/01de-35")},
         TCampoCliente::Nenhum,
         "",
         "LOJA",
         "12ABC34501DE35",
         ""},
        {{QStringLiteral("LOJA"), QStringLiteral("12ABC34501DE36")},
         TCampoCliente::CpfCnpj,
         "CPF/CNPJ Inválido.",
         "",
         "",
         ""},
        {{QString(), QStringLiteral("1234567890")}, TCampoCliente::Nenhum, "", "", "", ""},
        {{QStringLiteral("ANA"), QString(), true, QStringLiteral("C"), QStringLiteral("RUA A"), QStringLiteral("1")},
         TCampoCliente::Bairro,
         "Informe o bairro.",
         "",
         "",
         ""},
        {{QStringLiteral("ANA"), QString(), true, QStringLiteral("CENTRO"), QStringLiteral("R"), QStringLiteral("1")},
         TCampoCliente::Logradouro,
         "Informe o logradouro.",
         "",
         "",
         ""},
        {{QStringLiteral("ANA"), QString(), true, QStringLiteral("CENTRO"), QStringLiteral("RUA A"), QString()},
         TCampoCliente::Numero,
         "Informe o número.",
         "",
         "",
         ""},
        {{QStringLiteral("ANA"), QString(), true, QStringLiteral("CENTRO"), QStringLiteral("RUA A"),
          QStringLiteral("7")},
         TCampoCliente::Nenhum,
         "",
         "ANA",
         "",
         "CENTRO"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.digitado.Nome.toStdString() + " " + c.digitado.CpfCnpj.toStdString());
        TVendaDto venda;
        venda.Cliente = std::make_unique<TPessoaDto>(nullptr);
        const TErroCliente e = AplicarCliente(venda, c.digitado);
        EXPECT_EQ(c.campo, e.Campo);
        EXPECT_EQ(QString::fromUtf8(c.mensagem), e.Mensagem);
        EXPECT_EQ(QString::fromUtf8(c.razao), venda.Cliente->Razaosocial);
        EXPECT_EQ(QString::fromUtf8(c.documento), venda.Cliente->Cpfcnpj);
        EXPECT_EQ(QString::fromUtf8(c.bairro), venda.Cliente->Bairro);
    }
}

TEST(FechamentoVendaBalcao, AuthorisedCFeFileOfAKeyAndTheReasonsLength)
{
    const QString chave = QStringLiteral("35240112345678000195590000001230000012345678");
    ASSERT_EQ(44, chave.size());
    const TReturnString ok = CaminhoCFe(QStringLiteral("C:\\SAT\\XML"), QStringLiteral("202401"), chave);
    ASSERT_FALSE(ok.HasError) << ok.Mensage.toStdString();
    EXPECT_EQ(QStringLiteral("C:/SAT/XML/CF-e/Aut/202401/") + chave + QStringLiteral("-cfe.xml"), ok.Value);
    EXPECT_FALSE(CaminhoCFe(QStringLiteral("/sat"), QStringLiteral("202401"), QStringLiteral("CFe") + chave).HasError);
    struct Case
    {
        QString mes, chave;
    };
    const Case recusados[] = {
        {QStringLiteral("202401"), chave.left(43)},
        {QStringLiteral("202401"), QStringLiteral("../../../../etc/passwd") + QString(22, QLatin1Char('0'))},
        {QStringLiteral("202401"), chave.left(43) + QLatin1Char('A')},
        {QStringLiteral("202401"), QStringLiteral("NFe") + chave},
        {QStringLiteral("2024-1"), chave},
        {QStringLiteral("../../"), chave},
        {QStringLiteral("2024011"), chave},
    };
    for (const Case &c : recusados) {
        SCOPED_TRACE(c.mes.toStdString() + " " + c.chave.toStdString());
        EXPECT_TRUE(CaminhoCFe(QStringLiteral("/sat"), c.mes, c.chave).HasError);
    }
    EXPECT_FALSE(MotivoValido(QStringLiteral("  12345678901234  ")));
    EXPECT_TRUE(MotivoValido(QStringLiteral("123456789012345")));
}

namespace {

using uDtoItensVenda::TItemVendaDto;

QString FvbSim_Schema()
{
    const QString dado = ProcessosTeste::Variavel("KELMORA_FVB_SCHEMA");
    return dado.isEmpty() ? TestDb::Connection().database.toLower() + QStringLiteral("_fvbsim") : dado;
}

// What one close did: how it ended, the sale's key, the messages the cashier saw and the lock
// conflicts the server reported to this program meanwhile.
struct FvbSim_Fim
{
    int fim = -1;
    qint64 idVenda = 0;
    QStringList mensagens;
    qint64 conflitos = 0;
};

// A SAT device whose memory is a folder of its own, shared by the processes of a test: each sale
// sent is issued as a coupon numbered after those the folder holds and kept under its session
// (sessao-<n>.txt: the key). While the file "segurar" is in the folder the device holds its answer;
// with "perder" there the answer is lost after the coupon was issued. Every call is written to
// registro.txt; a session look-up answers from the folder, 11003 for a session it never had.
class FvbSim_Sat : public SatTeste
{
public:
    explicit FvbSim_Sat(TCriacao c) : SatTeste(c) {}
    static std::shared_ptr<FvbSim_Sat> Novo(const QString &pasta, int caixa)
    {
        auto s = std::make_shared<FvbSim_Sat>(TCriacao{});
        s->m_pasta = pasta;
        TConfigSat c;
        c.Emitente.CNPJ = QStringLiteral("14.200.166/0001-66");
        c.NumeroCaixa = caixa;
        s->GuardarConfigSat(c);
        return s;
    }
    bool EnviarVenda(TSATDto *v) override
    {
        registrar(QStringLiteral("EnviarVenda|%1").arg(v->NumeroSessao));
        const int numero = int(QDir(m_pasta).entryList({QStringLiteral("sessao-*.txt")}, QDir::Files).size()) + 1;
        const QString chave = QStringLiteral("CFe352406142001660001665990000000%1%2%3")
                                  .arg(m_caixa())
                                  .arg(numero, 6, 10, QLatin1Char('0'))
                                  .arg(QStringLiteral("1234567"));
        escrever(QStringLiteral("sessao-%1.txt").arg(v->NumeroSessao), chave);
        QDeadlineTimer prazo(60000);
        while (QFileInfo::exists(arquivo(QStringLiteral("segurar"))) && !prazo.hasExpired()) {
            QThread::msleep(20);
        }
        if (QFileInfo::exists(arquivo(QStringLiteral("perder")))) {
            m_codigo = 0;
            return false;
        }
        m_codigo = 6000;
        preencher(v, chave);
        return true;
    }
    int ConsultarVendaDaSessao(int numero, TSATDto *v) override
    {
        registrar(QStringLiteral("ConsultarVendaDaSessao|%1").arg(numero));
        QFile f(arquivo(QStringLiteral("sessao-%1.txt").arg(numero)));
        if (!f.open(QIODevice::ReadOnly)) {
            return 11003;
        }
        preencher(v, QString::fromUtf8(f.readAll()).trimmed());
        return 6000;
    }
    std::unique_ptr<TResposta> GetResposta() override
    {
        return std::make_unique<TResposta>(0, QString(), m_codigo, 0,
                                           m_codigo == 0 ? QStringLiteral("Sem resposta do SAT/MFe.") : QString(), 0,
                                           QString(), QStringList(), QString(), QString());
    }
    QStringList Registro() const
    {
        QFile f(arquivo(QStringLiteral("registro.txt")));
        if (!f.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QStringList Cupons() const
    {
        QStringList r;
        for (const QString &n : QDir(m_pasta).entryList({QStringLiteral("sessao-*.txt")}, QDir::Files, QDir::Name)) {
            QFile f(arquivo(n));
            if (f.open(QIODevice::ReadOnly)) {
                r << QString::fromUtf8(f.readAll()).trimmed();
            }
        }
        return r;
    }

private:
    QString arquivo(const QString &nome) const { return QDir(m_pasta).filePath(nome); }
    QString m_caixa() const { return QString::number(GetConfigSatCaixa() % 10); }
    int GetConfigSatCaixa() const { return fConfig.NumeroCaixa; }
    void registrar(const QString &linha) const
    {
        QFile f(arquivo(QStringLiteral("registro.txt")));
        if (f.open(QIODevice::Append)) {
            f.write((linha + QLatin1Char('\n')).toUtf8());
        }
    }
    void escrever(const QString &nome, const QString &texto) const
    {
        QFile f(arquivo(nome));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            f.write(texto.toUtf8());
        }
    }
    static void preencher(TSATDto *v, const QString &chave)
    {
        v->Chave = chave;
        v->NumSerie = chave.mid(3 + 22, 9).toLongLong();
        v->NumCFe = chave.mid(3 + 31, 6).toInt();
    }
    QString m_pasta;
    int m_codigo = 0;
};

// A register of its own (data module, connection, operator 9 on register 5).
class FvbSim_Caixa
{
public:
    // `pasta`: the workstation's program folder when it must outlive this object (a restart).
    explicit FvbSim_Caixa(const QString &pasta = QString())
    {
        const QString programa = pasta.isEmpty() ? home.path() : pasta;
        qputenv("KELMORA_HOME", programa.toUtf8());
        SetConfigFileName(QDir(programa).filePath(QStringLiteral("ZUVO.cfg")));
        dm = std::make_unique<TDM1>();
        dm->TimerReconect->stop();
        ConfigureTestConexao(*dm->ZConnection, FvbSim_Schema());
        dm->ZConnection->Connect();
        dm->CriaUpdateSQL();
        IdOperadorLogado = QStringLiteral("9");
        IdCaixaAtual = 5;
    }
    ~FvbSim_Caixa()
    {
        if (dm && dm->ZConnection->Connected()) {
            dm->ZConnection->Rollback();
        }
        dm.reset();
        TConfigIni::DeleteInstance();
        IdOperadorLogado.clear();
        IdCaixaAtual = 0;
    }

    // A non-fiscal counter sale of one unit of each product at 10.00, paid in cash, closed as
    // the close-sale dialog does; `venda` is kept for a second close.
    FvbSim_Fim Fechar(const QList<qint64> &produtos)
    {
        if (!venda) {
            venda = std::make_unique<TVenda>(dm->ZConnection, TModoVenda::VendaBalcao);
            venda->NewVenda();
            for (const qint64 p : produtos) {
                venda->AddItem(Item(p));
            }
            venda->SetPagamento(Dinheiro(Currency::fromSql(QString::number(10 * produtos.size()))));
        }
        return fechar();
    }
    // A non-fiscal sale of one unit of product 1 at 10.00 to `cliente` (0: none), paid by the
    // lines given as (code, NFC-e payment code, kind, value), closed as the dialog does.
    struct TLinha
    {
        const char *codigo;
        int tPag;
        uDtoFormaPgto::TTipoFormaPgto tipo;
        const char *valor;
        int parcelas = 0;
    };
    FvbSim_Fim FecharPara(qint32 cliente, const QList<TLinha> &linhas)
    {
        venda = std::make_unique<TVenda>(dm->ZConnection, TModoVenda::VendaBalcao);
        venda->NewVenda();
        if (cliente > 0) {
            venda->SetCliente(cliente);
        }
        venda->AddItem(Item(1));
        auto lst = std::make_shared<uDtoFormaPgto::TListaFormaPgto>();
        for (const TLinha &l : linhas) {
            auto *f = new uDtoFormaPgto::TFormaPgtoDto;
            f->SetCodTipoPg(QString::fromLatin1(l.codigo));
            f->SetTipoNFCe(l.tPag);
            f->Tipo = l.tipo;
            f->Valor = Currency::fromSql(QString::fromLatin1(l.valor));
            f->QtdeParcelas = l.parcelas;
            if (l.tipo == uDtoFormaPgto::tfpParcela) {
                f->SetVencimento(QDate::currentDate().addDays(30));
            }
            lst->Add(f);
        }
        venda->SetPagamento(lst);
        return fechar();
    }
    // The sale `id` another screen stored, loaded here, paid `valor` in cash and closed.
    FvbSim_Fim FecharGuardada(qint64 id, const Currency &valor)
    {
        venda = std::make_unique<TVenda>(dm->ZConnection, TModoVenda::VendaBalcao);
        if (!venda->SelectVenda(id, false)) {
            FvbSim_Fim r;
            r.mensagens << QStringLiteral("venda %1 não carregada").arg(id);
            return r;
        }
        venda->SetPagamento(Dinheiro(valor));
        return fechar();
    }
    // The sale `id` another screen stored, loaded here, paid 10.00 in cash and closed as a CF-e
    // through `sat` (none: the cash close of a workstation without a device).
    FvbSim_Fim FecharGuardadaCFe(qint64 id, const ISat &sat)
    {
        // The products keep the normal regime's origin and CST ("000"), which the coupon reads by CRT.
        Empresa.CRT = 3;
        venda = std::make_unique<TVenda>(dm->ZConnection, TModoVenda::VendaBalcao);
        if (!venda->SelectVenda(id, false)) {
            FvbSim_Fim r;
            r.mensagens << QStringLiteral("venda %1 não carregada").arg(id);
            return r;
        }
        venda->SetPagamento(Dinheiro(Currency::fromSql(QStringLiteral("10"))));
        return fechar(
            nullptr, [&sat](FechamentoVendaBalcao::TEmissaoVendaBalcao &e) { e.Sat = sat; },
            sat ? TTipoEmissaoDocumento::CFe : TTipoEmissaoDocumento::dNaoFiscal);
    }
    // A sale of one unit of `produto` at 10.00 parked (stored open) and committed; its key.
    qint64 Estacionar(qint64 produto)
    {
        TVenda parada(dm->ZConnection, TModoVenda::VendaBalcao);
        parada.NewVenda();
        parada.AddItem(Item(produto));
        parada.GetDados()->Status = svAberta;
        const TReturnBoolean r = parada.Gravar();
        EXPECT_FALSE(r.HasError) << r.Mensage.toStdString();
        dm->ZConnection->Commit();
        return parada.GetDados()->IdVenda;
    }

    // One unit of `produto` at 10.00, for the sale to own.
    static TItemVendaDto *Item(qint64 produto)
    {
        auto *i = new TItemVendaDto(true);
        i->IdProduto = produto;
        i->Nome = QStringLiteral("PRODUTO %1").arg(produto);
        i->Qtde = Currency::fromSql(QStringLiteral("1"));
        i->ValUn = Currency::fromSql(QStringLiteral("10"));
        i->Tipo = QStringLiteral("P");
        i->Un = QStringLiteral("UN");
        return i;
    }
    static std::shared_ptr<uDtoFormaPgto::TListaFormaPgto> Dinheiro(const Currency &valor)
    {
        auto lst = std::make_shared<uDtoFormaPgto::TListaFormaPgto>();
        auto *f = new uDtoFormaPgto::TFormaPgtoDto;
        f->SetCodTipoPg(QStringLiteral("01"));
        f->SetDescricao(QStringLiteral("DINHEIRO"));
        f->SetTipoNFCe(1);
        f->Tipo = uDtoFormaPgto::tfpEntrada;
        f->Valor = valor;
        lst->Add(f);
        return lst;
    }

    // A sale of one unit of `produto` at 10.00 paid by the debit card the client just approved,
    // closed with that card pending; `preparar` sets the close up further.
    FvbSim_Fim FecharComCartao(qint64 produto, ATEF &tef,
                               const std::function<void(FechamentoVendaBalcao::TEmissaoVendaBalcao &)> &preparar)
    {
        venda = std::make_unique<TVenda>(dm->ZConnection, TModoVenda::VendaBalcao);
        venda->NewVenda();
        venda->AddItem(Item(produto));
        auto lst = std::make_shared<uDtoFormaPgto::TListaFormaPgto>();
        auto *f = new uDtoFormaPgto::TFormaPgtoDto;
        f->SetCodTipoPg(QStringLiteral("04"));
        f->SetDescricao(QStringLiteral("CARTAO DEBITO"));
        f->SetTipoNFCe(4);
        f->Tipo = uDtoFormaPgto::tfpEntrada;
        f->Valor = Currency::fromSql(QStringLiteral("10"));
        f->TipoIntegracao = 1;
        f->NumeroControle = tef.GetNumControle();
        lst->Add(f);
        venda->SetPagamento(lst);
        return fechar(&tef, preparar);
    }

    // An NFC-e counter sale of one unit of each product at 10.00, paid in cash, stored up to the
    // close's commit (the note numbered; nothing is sent).
    FvbSim_Fim GravarNFCe(const QList<qint64> &produtos)
    {
        venda.reset();
        Empresa.Ambiente = 2;
        Empresa.CodCidade = QStringLiteral("3550308");
        Empresa.CNPJ = QStringLiteral("11222333000181");
        Empresa.CRT = 3;
        // The folders the outside transmitter demands, and the schemas that come with the program.
        PeerUniNFeTeste::PrepararPastas(Empresa, home.path());
        qputenv("KELMORA_DATA_DIR", QByteArray(KELMORA_SOURCE_DIR "/data"));
        soGravar = true;
        const FvbSim_Fim r = Fechar(produtos);
        soGravar = false;
        return r;
    }

    FvbSim_Fim fechar(ATEF *tef = nullptr,
                      const std::function<void(FechamentoVendaBalcao::TEmissaoVendaBalcao &)> &preparar = {},
                      TTipoEmissaoDocumento tipo = TTipoEmissaoDocumento::dNaoFiscal)
    {
        if (soGravar) {
            tipo = TTipoEmissaoDocumento::NFCe;
        }
        ScriptedPresenter &tela = ScriptedPresenter::Install();
        const qint64 antes = ConflitosDeBloqueio();
        FechamentoVendaBalcao::TEmissaoVendaBalcao e(*venda, *dm->ZConnection);
        e.Titulo = QStringLiteral("Venda");
        e.Tef = tef;
        if (preparar) {
            preparar(e);
        }
        FvbSim_Fim r;
        r.fim = int(soGravar ? e.Gravar(tipo, tef != nullptr) : e.Emitir(tipo, false, tef != nullptr));
        r.idVenda = venda->GetDados()->IdVenda;
        for (const ShownMessage &m : tela.shown) {
            r.mensagens << m.text;
        }
        r.conflitos = ConflitosDeBloqueio() - antes;
        return r;
    }

    QTemporaryDir home;
    std::unique_ptr<TDM1> dm;
    std::unique_ptr<TVenda> venda;
    // Closes stop at the commit of the stored sale and its NFC-e (GravarNFCe).
    bool soGravar = false;
};

// The card client of a workstation, as the program's start makes it: the settings choose the
// stand-in library `biblioteca` of `tipo` (0 DPOS, 1 SiTef), whose receipts go to `cupons`.
std::unique_ptr<ATEF> FvbSim_Tef(TConexao &conexao, int tipo, const QString &biblioteca, const QString &cupons)
{
    TTEF *t = TConfigIni::GetInstance()->TEF();
    t->SetTipo(tipo);
    t->SetAtivarTEF(true);
    t->SetPDV(1);
    t->SetCaminhoCupom(cupons);
    if (tipo == 1) {
        t->SetBibliotecaSiTef(biblioteca);
    } else {
        t->SetBibliotecaDPOS(biblioteca);
    }
    return TTEFFactory::GetTTEF(conexao);
}

// The whole schema once, with four products of 1000 units, the cash payment, the sales account,
// the register and its operator; the stock rows' locks held by a connection of the test's own.
class FechamentoSimultaneoTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!TestDb::Available()) {
            return;
        }
        home = std::make_unique<QTemporaryDir>();
        qputenv("KELMORA_HOME", home->path().toUtf8());
        SetConfigFileName(home->filePath(QStringLiteral("ZUVO.cfg")));
        const QString schema = FvbSim_Schema();
        const QString falha = CriarBaseCompleta(schema);
        if (!falha.isEmpty()) {
            FAIL() << falha.toStdString();
        }
        TConexao c;
        ConfigureTestConexao(c, schema);
        try {
            c.Connect();
            SetCfgCode(c, Cfg::InfoGeral_codContasCaixaVenda, QStringLiteral("1.01"), true);
        } catch (const Exception &e) {
            FAIL() << e.message().toStdString();
        }
        QSqlDatabase db = Outra();
        for (const char *sql : {
                 "INSERT INTO produtos (idProduto, idgrupoProduto, nome, un, cstICMS, cstPIS, cstCOFINS, cstIPI, "
                 "codCfop, pICMS) VALUES (1, 1, 'P1', 'UN', '000', '01', '01', '99', '5102', 18), "
                 "(2, 1, 'P2', 'UN', '000', '01', '01', '99', '5102', 18), "
                 "(3, 1, 'P3', 'UN', '000', '01', '01', '99', '5102', 18), "
                 "(4, 1, 'P4', 'UN', '000', '01', '01', '99', '5102', 18)",
                 "UPDATE produtos_estoque SET estoque = 1000",
                 "INSERT INTO cfops (codCfop, idNatOp, descricao, estoque) VALUES ('5102', NULL, 'VENDA', 0)",
                 "INSERT INTO tipo_pg (codTipoPg, descricao, tPag) VALUES ('01', 'DINHEIRO', 1), "
                 "('04', 'CARTAO DEBITO', 4)",
                 "INSERT INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento) VALUES "
                 "('1.01', 'VENDAS', 'L', 'C')",
                 "INSERT INTO caixas (idCaixa, tipo, descricao) VALUES (5, 'C', 'CAIXA 5')",
                 "INSERT INTO acesso_operadores (idOperador, nomeExibicao) VALUES (9, 'NOVE')",
                 "INSERT INTO aidfs (especie, serie, aidf, numFinal) VALUES ('CFe', '1', 'SAT', 999999)",
                 // A receivable refused while `falhas` counts down; outside the transactions, so the
                 // count survives the close's rollback.
                 "CREATE TABLE teste_falhas (erro INT NOT NULL, falhas INT NOT NULL) ENGINE = MyISAM",
                 "INSERT INTO teste_falhas VALUES (0, 0)",
                 "CREATE TRIGGER teste_conta_recusada BEFORE INSERT ON contas FOR EACH ROW BEGIN "
                 "IF (SELECT falhas FROM teste_falhas) > 0 THEN UPDATE teste_falhas SET falhas = falhas - 1; "
                 "IF (SELECT erro FROM teste_falhas) = 1213 THEN SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO = 1213, "
                 "MESSAGE_TEXT = 'Deadlock found when trying to get lock; try restarting transaction'; "
                 "ELSE SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'conta recusada'; END IF; END IF; END",
             }) {
            TestDb::ExecOn(db, QString::fromUtf8(sql));
        }
    }
    static void TearDownTestSuite()
    {
        TConfigIni::DeleteInstance();
        if (TestDb::Available()) {
            QString erro;
            EXPECT_TRUE(TestDb::DropDatabase(TestDb::Database(), FvbSim_Schema(), &erro)) << erro.toStdString();
        }
        home.reset();
        qunsetenv("KELMORA_HOME");
    }
    void SetUp() override { REQUIRE_TEST_DB(); }

    static QSqlDatabase Outra() { return TestDb::SchemaConnection(QStringLiteral("fvbsim_outra"), FvbSim_Schema()); }
    static QString Um(const QString &sql)
    {
        QSqlQuery q(Outra());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return q.next() ? q.value(0).toString() : QString();
    }
    // The close ended "Concluida"; how it ended and its messages when not.
    static ::testing::AssertionResult Concluida(const FvbSim_Fim &r)
    {
        if (r.fim == int(FechamentoVendaBalcao::TFimEmissao::Concluida)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "the close ended " << r.fim << ": " << r.mensagens.join(u'|').toStdString();
    }
    // A value over the sale's receivables (`c`, joined to its movement `m`), with more conditions.
    static QString DaVenda(qint64 idVenda, const QString &valor, const QString &mais = QString())
    {
        return Um(QStringLiteral("SELECT %1 FROM contas c JOIN movimentacao m ON m.idMovimentacao = c.idOrigem WHERE "
                                 "m.idVenda = %2 AND c.tipo = 'C'%3")
                      .arg(valor, QString::number(idVenda), mais));
    }
    static QString Estoques()
    {
        return Um("SELECT GROUP_CONCAT(ROUND(estoque) ORDER BY idProduto) FROM produtos_estoque");
    }
    // Transactions of this schema waiting for a lock, as the engine's own status lists them
    // (information_schema.INNODB_TRX of this server leaves some waiting transactions out).
    static int Esperando()
    {
        QSqlQuery q(Outra());
        EXPECT_TRUE(q.exec(QStringLiteral("SHOW ENGINE INNODB STATUS"))) << q.lastError().text().toStdString();
        if (!q.next()) {
            return 0;
        }
        const QString estado = q.value(2).toString();
        const QRegularExpression espera(QStringLiteral("TRX HAS BEEN WAITING[^\n]*\n[^\n]*`%1`\.")
                                            .arg(QRegularExpression::escape(FvbSim_Schema())));
        int n = 0;
        for (auto it = espera.globalMatch(estado); it.hasNext(); it.next()) {
            ++n;
        }
        return n;
    }
    // One register run as its own process while `bloqueio` holds a row: once it waits, the waiting
    // transaction as the engine lists it (the statement it waits in and the undo entries it has
    // written before), then the row let go and the register's end.
    struct TEspera
    {
        bool achada = false;
        QString texto;     // the engine's whole status
        QString instrucao; // the waiting transaction's part of it
        int desfazer = 0;  // its undo log entries
        QList<ProcessosTeste::Filho> filhos;
    };
    static TEspera RodarAteEsperar(QSqlDatabase &bloqueio, const QString &teste,
                                   const QList<QPair<QString, QString>> &variaveis)
    {
        TEspera r;
        QThread *registro = QThread::create([&r, &teste, &variaveis] {
            r.filhos = ProcessosTeste::Rodar(teste, 1, variaveis, QStringLiteral("fvb:"));
        });
        registro->start();
        QDeadlineTimer prazo(60000);
        while (Esperando() < 1 && !prazo.hasExpired()) {
            QThread::msleep(50);
        }
        QSqlQuery status(Outra());
        EXPECT_TRUE(status.exec(QStringLiteral("SHOW ENGINE INNODB STATUS")))
            << status.lastError().text().toStdString();
        if (status.next()) {
            r.texto = status.value(2).toString();
            const QRegularExpression espera(QStringLiteral(
                "undo log entries (\\d+)\n((?:(?!---TRANSACTION)[\\s\\S])*?)------- TRX HAS BEEN WAITING"));
            const QRegularExpressionMatch m = espera.match(r.texto);
            r.achada = m.hasMatch();
            r.desfazer = m.captured(1).toInt();
            r.instrucao = m.captured(2);
        }
        EXPECT_TRUE(bloqueio.rollback());
        registro->wait();
        delete registro;
        return r;
    }
    static FvbSim_Fim Ler(const ProcessosTeste::Filho &f)
    {
        FvbSim_Fim r;
        for (const QString &l : f.linhas) {
            const QString valor = l.section(QLatin1Char('='), 1);
            if (l.startsWith(QLatin1String("fim="))) {
                r.fim = valor.toInt();
            } else if (l.startsWith(QLatin1String("venda="))) {
                r.idVenda = valor.toLongLong();
            } else if (l.startsWith(QLatin1String("conflitos="))) {
                r.conflitos = valor.toLongLong();
            } else if (l.startsWith(QLatin1String("mensagem="))) {
                r.mensagens << valor;
            }
        }
        return r;
    }

    static inline std::unique_ptr<QTemporaryDir> home;
};

// The child part: one register closing a sale of the products KELMORA_FVB_PRODUTOS_<its number>,
// in that order, on the parent's schema.
TEST(FechamentoSimultaneoFilho, DISABLED_FechaUmaVenda)
{
    REQUIRE_TEST_DB();
    QList<qint64> produtos;
    const QByteArray nome = "KELMORA_FVB_PRODUTOS_" + qgetenv("KELMORA_FILHO_NUMERO");
    for (const QString &p : ProcessosTeste::Variavel(nome.constData()).split(QLatin1Char(','))) {
        produtos << p.toLongLong();
    }
    FvbSim_Caixa caixa;
    const FvbSim_Fim r = caixa.Fechar(produtos);
    std::printf("fvb:fim=%d\nfvb:venda=%lld\nfvb:conflitos=%lld\n", r.fim, r.idVenda, r.conflitos);
    for (const QString &m : r.mensagens) {
        std::printf("fvb:mensagem=%s\n", QString(m).replace(QLatin1Char('\r'), QLatin1Char(' ')).toUtf8().constData());
    }
    std::fflush(stdout);
}

// The child part of a stored sale closed from two workstations: this one loads the sale
// KELMORA_FVB_VENDA and closes it, paid in cash.
TEST(FechamentoSimultaneoFilho, DISABLED_FechaVendaGuardada)
{
    REQUIRE_TEST_DB();
    FvbSim_Caixa caixa;
    const FvbSim_Fim r = caixa.FecharGuardada(ProcessosTeste::Variavel("KELMORA_FVB_VENDA").toLongLong(),
                                              Currency::fromSql(QStringLiteral("10")));
    std::printf("fvb:fim=%d\nfvb:venda=%lld\nfvb:conflitos=%lld\n", r.fim, r.idVenda, r.conflitos);
    for (const QString &m : r.mensagens) {
        std::printf("fvb:mensagem=%s\n", QString(m).replace(QLatin1Char('\r'), QLatin1Char(' ')).toUtf8().constData());
    }
    std::fflush(stdout);
}

// Two workstations that opened one parked sale close it at the very same moment, each on its own
// connection (both held on the sale's row until they are let go together): one closes it, the
// other is refused before it writes anything, and the sale has one movement, one set of
// receivables and one unit out of the stock.
TEST_F(FechamentoSimultaneoTest, OneStoredSaleClosedAtOnceFromTwoWorkstationsClosesOnce)
{
    qint64 id = 0;
    {
        FvbSim_Caixa balcao;
        id = balcao.Estacionar(3);
    }
    ASSERT_GT(id, 0);
    const QString estoques = Estoques();
    QSqlDatabase bloqueio = TestDb::SchemaConnection(QStringLiteral("fvbsim_bloqueio"), FvbSim_Schema());
    ASSERT_TRUE(bloqueio.transaction());
    QSqlQuery q(bloqueio);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT * FROM vendas WHERE idVenda = %1 FOR UPDATE").arg(id)));

    QList<ProcessosTeste::Filho> filhos;
    QThread *estacoes = QThread::create([&filhos, id] {
        filhos = ProcessosTeste::Rodar(QStringLiteral("FechamentoSimultaneoFilho.DISABLED_FechaVendaGuardada"), 2,
                                       {{QStringLiteral("KELMORA_FVB_SCHEMA"), FvbSim_Schema()},
                                        {QStringLiteral("KELMORA_FVB_VENDA"), QString::number(id)}},
                                       QStringLiteral("fvb:"));
    });
    estacoes->start();
    // Both closes wait on the sale's row before it is let go: they meet there at once.
    QDeadlineTimer prazo(60000);
    while (Esperando() < 2 && !prazo.hasExpired()) {
        QThread::msleep(50);
    }
    EXPECT_EQ(2, Esperando());
    ASSERT_TRUE(bloqueio.rollback());
    estacoes->wait();
    delete estacoes;

    ASSERT_EQ(2, filhos.size());
    QStringList fins;
    for (const ProcessosTeste::Filho &f : filhos) {
        ASSERT_EQ(0, f.codigo) << f.saida.toStdString();
        const FvbSim_Fim r = Ler(f);
        EXPECT_EQ(id, r.idVenda) << f.saida.toStdString();
        fins << QString::number(r.fim) + QLatin1Char('|') + r.mensagens.join(QLatin1Char('/'));
    }
    fins.sort();
    EXPECT_EQ((QStringList{QString::number(int(FechamentoVendaBalcao::TFimEmissao::Concluida)) + QLatin1Char('|'),
                           QString::number(int(FechamentoVendaBalcao::TFimEmissao::Parada)) +
                               QStringLiteral("|Esta venda já foi finalizada em outra estação.")}),
              fins);
    EXPECT_EQ(QStringLiteral("F"), Um(QStringLiteral("SELECT status FROM vendas WHERE idVenda = %1").arg(id)));
    EXPECT_EQ(QStringLiteral("1|E"), Um(QStringLiteral("SELECT CONCAT(COUNT(*), '|', GROUP_CONCAT(stMov)) FROM "
                                                       "movimentacao WHERE idVenda = %1")
                                            .arg(id)));
    EXPECT_EQ(QStringLiteral("1"), Um(QStringLiteral("SELECT COUNT(*) FROM contas c JOIN movimentacao m ON c.tpOrigem "
                                                     "= 'MOV' AND c.idOrigem = m.idMovimentacao WHERE m.idVenda = %1")
                                          .arg(id)));
    const QStringList antes = estoques.split(QLatin1Char(','));
    const QStringList depois = Estoques().split(QLatin1Char(','));
    ASSERT_EQ(4, depois.size());
    EXPECT_EQ(antes[2].toInt() - 1, depois[2].toInt());
}

// The child part of a workstation that stops: in the program folder KELMORA_FVB_HOME it starts
// the card client KELMORA_FVB_TEF over KELMORA_FVB_BIBLIOTECA, has a debit of 10.00 approved and
// stops at once ("antes"), or closes the sale paid by it and stops right after the sale's commit,
// before the card is confirmed ("depois").
TEST(FechamentoSimultaneoFilho, DISABLED_PagaComCartaoEPara)
{
    REQUIRE_TEST_DB();
    const QString pasta = ProcessosTeste::Variavel("KELMORA_FVB_HOME");
    FvbSim_Caixa caixa(pasta);
    std::unique_ptr<ATEF> tef;
    try {
        tef = FvbSim_Tef(*caixa.dm->ZConnection, ProcessosTeste::Variavel("KELMORA_FVB_TEF").toInt(),
                         ProcessosTeste::Variavel("KELMORA_FVB_BIBLIOTECA"), pasta);
    } catch (const Exception &e) {
        FAIL() << e.message().toStdString();
    }
    ASSERT_TRUE(tef);
    TTransacao t;
    t.NomeFormaPG = QStringLiteral("CARTAO DEBITO");
    t.Tipo = ttDebito;
    t.Valor = Currency::fromSql(QStringLiteral("10"));
    const bool aprovada = tef->EfetuaTransacao(t);
    std::printf("fvb:aprovada=%d\nfvb:controle=%s\n", int(aprovada), tef->GetNumControle().toUtf8().constData());
    std::fflush(stdout);
    if (ProcessosTeste::Variavel("KELMORA_FVB_PARAR") == QLatin1String("antes")) {
        std::_Exit(0);
    }
    caixa.FecharComCartao(4, *tef, [&caixa](FechamentoVendaBalcao::TEmissaoVendaBalcao &e) {
        // Runs right after the sale's commit: the workstation goes down there.
        e.FinalizarRap = [&caixa] {
            std::printf("fvb:venda=%lld\n", caixa.venda->GetDados()->IdVenda);
            std::fflush(stdout);
            std::_Exit(0);
        };
    });
    ADD_FAILURE() << "the close went past the sale's commit";
}

// Two registers close sales of the same products entered in opposite orders while a third
// connection holds one product of each: both finish once it lets go, with no deadlock met.
TEST_F(FechamentoSimultaneoTest, OppositeOrdersOfTheSameProductsBothFinish)
{
    const QString estoques = Estoques();
    QSqlDatabase bloqueio = TestDb::SchemaConnection(QStringLiteral("fvbsim_bloqueio"), FvbSim_Schema());
    ASSERT_TRUE(bloqueio.transaction());
    QSqlQuery q(bloqueio);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT * FROM produtos_estoque WHERE idProduto IN (3, 4) FOR UPDATE")));

    QList<ProcessosTeste::Filho> filhos;
    QThread *registros = QThread::create([&filhos] {
        filhos = ProcessosTeste::Rodar(QStringLiteral("FechamentoSimultaneoFilho.DISABLED_FechaUmaVenda"), 2,
                                       {{QStringLiteral("KELMORA_FVB_SCHEMA"), FvbSim_Schema()},
                                        {QStringLiteral("KELMORA_FVB_PRODUTOS_0"), QStringLiteral("1,3,2")},
                                        {QStringLiteral("KELMORA_FVB_PRODUTOS_1"), QStringLiteral("2,4,1")}},
                                       QStringLiteral("fvb:"));
    });
    registros->start();
    // Both registers are held up (on the held rows, or on each other) before the rows are let go.
    QDeadlineTimer prazo(60000);
    while (Esperando() < 2 && !prazo.hasExpired()) {
        QThread::msleep(50);
    }
    EXPECT_EQ(2, Esperando());
    ASSERT_TRUE(bloqueio.rollback());
    registros->wait();
    delete registros;

    ASSERT_EQ(2, filhos.size());
    QList<qint64> vendas;
    for (const ProcessosTeste::Filho &f : filhos) {
        ASSERT_EQ(0, f.codigo) << f.saida.toStdString();
        const FvbSim_Fim r = Ler(f);
        EXPECT_EQ(int(FechamentoVendaBalcao::TFimEmissao::Concluida), r.fim) << f.saida.toStdString();
        EXPECT_EQ(QStringList(), r.mensagens);
        EXPECT_EQ(0, r.conflitos) << "a deadlock or lock-wait time-out was met";
        vendas << r.idVenda;
    }
    EXPECT_NE(vendas.value(0), vendas.value(1));
    for (const qint64 v : vendas) {
        EXPECT_EQ(QStringLiteral("F"), Um(QStringLiteral("SELECT status FROM vendas WHERE idVenda = %1").arg(v)));
    }
    // Each sale took one unit of each of its products.
    const QStringList antes = estoques.split(QLatin1Char(','));
    const QStringList depois = Estoques().split(QLatin1Char(','));
    ASSERT_EQ(4, depois.size());
    EXPECT_EQ(antes[0].toInt() - 2, depois[0].toInt());
    EXPECT_EQ(antes[1].toInt() - 2, depois[1].toInt());
    EXPECT_EQ(antes[2].toInt() - 1, depois[2].toInt());
    EXPECT_EQ(antes[3].toInt() - 1, depois[3].toInt());
}

// The stock rows come last and only the close's own: while another connection holds product 4's
// stock row, a close of products 1 and 2 finishes at once; a close of products 3 and 4 waits for
// that row only in its stock statement, with the rest of the sale already written, and finishes
// once the row is let go. Each sale takes exactly its units.
TEST_F(FechamentoSimultaneoTest, TheStockRowsAreTakenLastAndOnlyTheCloseOwn)
{
    const QString estoques = Estoques();
    QSqlDatabase bloqueio = TestDb::SchemaConnection(QStringLiteral("fvbsim_bloqueio"), FvbSim_Schema());
    ASSERT_TRUE(bloqueio.transaction());
    QSqlQuery q(bloqueio);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT * FROM produtos_estoque WHERE idProduto = 4 FOR UPDATE")));

    FvbSim_Fim outros;
    {
        FvbSim_Caixa caixa;
        outros = caixa.Fechar({2, 1});
    }
    EXPECT_EQ(int(FechamentoVendaBalcao::TFimEmissao::Concluida), outros.fim);
    EXPECT_EQ(QStringList(), outros.mensagens);
    EXPECT_EQ(0, outros.conflitos) << "the close waited on a stock row it does not change";

    // The waiting transaction, as the engine lists it: it waits in the stock change of the movement
    // put in effect (the trigger's statement), and the sale, its movement and its receivable are
    // written (undo entries) before it.
    const TEspera e = RodarAteEsperar(bloqueio, QStringLiteral("FechamentoSimultaneoFilho.DISABLED_FechaUmaVenda"),
                                      {{QStringLiteral("KELMORA_FVB_SCHEMA"), FvbSim_Schema()},
                                       {QStringLiteral("KELMORA_FVB_PRODUTOS_0"), QStringLiteral("4,3")}});
    EXPECT_TRUE(e.achada) << e.texto.toStdString();
    EXPECT_TRUE(e.instrucao.contains(QRegularExpression(QStringLiteral("UPDATE\\b[\\s\\S]*`produtos_estoque`"))))
        << e.texto.toStdString();
    EXPECT_GE(e.desfazer, 5) << e.texto.toStdString();
    const QList<ProcessosTeste::Filho> &filhos = e.filhos;

    ASSERT_EQ(1, filhos.size());
    ASSERT_EQ(0, filhos[0].codigo) << filhos[0].saida.toStdString();
    const FvbSim_Fim r = Ler(filhos[0]);
    EXPECT_EQ(int(FechamentoVendaBalcao::TFimEmissao::Concluida), r.fim) << filhos[0].saida.toStdString();
    EXPECT_EQ(QStringList(), r.mensagens);
    EXPECT_EQ(0, r.conflitos);
    const QStringList antes = estoques.split(QLatin1Char(','));
    const QStringList depois = Estoques().split(QLatin1Char(','));
    ASSERT_EQ(4, depois.size());
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(antes[p].toInt() - 1, depois[p].toInt()) << p + 1;
    }
}

// A store refused by the server for a lock conflict runs again by itself and finishes, the
// cashier shown nothing; one that keeps meeting conflicts stops with a message of the program's
// own, never the server's text, and leaves nothing.
TEST_F(FechamentoSimultaneoTest, AStoreThatMeetsADeadlockRunsAgainWhole)
{
    struct Case
    {
        int falhas;
        FechamentoVendaBalcao::TFimEmissao fim;
        int vendas; // finished sales left
        const char *mensagem;
    };
    const Case cases[] = {
        {1, FechamentoVendaBalcao::TFimEmissao::Concluida, 1, nullptr},
        {99, FechamentoVendaBalcao::TFimEmissao::Parada, 0,
         "Outro caixa está gravando uma venda com os mesmos produtos e esta não pôde ser gravada agora.\r"
         "Nada foi gravado: feche a venda novamente."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.falhas);
        TestDb::ExecOn(Outra(), QStringLiteral("UPDATE teste_falhas SET erro = 1213, falhas = %1").arg(c.falhas));
        const QString estoques = Estoques();
        const QString finalizadas = Um("SELECT COUNT(*) FROM vendas WHERE status = 'F'");
        const QString contas = Um("SELECT COUNT(*) FROM contas");
        FvbSim_Caixa caixa;
        const FvbSim_Fim r = caixa.Fechar({2, 1});
        EXPECT_EQ(int(c.fim), r.fim);
        EXPECT_EQ(c.mensagem ? QStringList{QString::fromUtf8(c.mensagem)} : QStringList(), r.mensagens);
        EXPECT_GE(r.conflitos, 1);
        EXPECT_EQ(QString::number(finalizadas.toInt() + c.vendas),
                  Um("SELECT COUNT(*) FROM vendas WHERE status = 'F'"));
        EXPECT_EQ(QString::number(contas.toInt() + c.vendas), Um("SELECT COUNT(*) FROM contas"));
        if (c.vendas == 0) {
            EXPECT_EQ(estoques, Estoques());
            EXPECT_EQ(0, r.idVenda); // the sale is new again
        } else {
            EXPECT_EQ(QStringLiteral("F"),
                      Um(QStringLiteral("SELECT status FROM vendas WHERE idVenda = %1").arg(r.idVenda)));
            EXPECT_EQ(QStringLiteral("0"), Um("SELECT falhas FROM teste_falhas"));
        }
        TestDb::ExecOn(Outra(), QStringLiteral("UPDATE teste_falhas SET erro = 0, falhas = 0"));
    }
}

// A close refused (the cashier sees why) leaves the sale new: the second close stores it under a
// key of its own and never touches the sale another register committed under the first one's key.
TEST_F(FechamentoSimultaneoTest, AFailedStoreThenASecondCloseTouchNoOtherSale)
{
    FvbSim_Caixa caixa;
    TestDb::ExecOn(Outra(), QStringLiteral("UPDATE teste_falhas SET erro = 0, falhas = 1"));
    const FvbSim_Fim primeira = caixa.Fechar({1, 2});
    EXPECT_EQ(int(FechamentoVendaBalcao::TFimEmissao::Parada), primeira.fim);
    ASSERT_EQ(1, primeira.mensagens.size());
    EXPECT_TRUE(primeira.mensagens[0].contains(QLatin1String("conta recusada"))) << primeira.mensagens[0].toStdString();
    EXPECT_EQ(0, primeira.idVenda);
    // The key the failed store had taken, now another register's finished sale.
    // (the last value of the table's sequence: one server, one key a value).
    const qint64 tomada = Um("SELECT NEXTVAL(vendas_seq) - 1").toLongLong();
    ASSERT_GT(tomada, 0);
    TestDb::ExecOn(Outra(), QStringLiteral("INSERT INTO vendas (idVenda, tipo, status, dtVenda, hrVenda, vTotal) "
                                           "VALUES (%1, 'NOR', 'F', CURDATE(), CURTIME(), 99)")
                                .arg(tomada));

    const FvbSim_Fim segunda = caixa.Fechar({1, 2});
    EXPECT_EQ(int(FechamentoVendaBalcao::TFimEmissao::Concluida), segunda.fim);
    EXPECT_EQ(QStringList(), segunda.mensagens);
    EXPECT_NE(tomada, segunda.idVenda);
    EXPECT_EQ(QStringLiteral("F"), Um(QStringLiteral("SELECT status FROM vendas WHERE idVenda = %1").arg(tomada)));
    EXPECT_EQ(QStringLiteral("F"),
              Um(QStringLiteral("SELECT status FROM vendas WHERE idVenda = %1").arg(segunda.idVenda)));
}

// A workstation that stops between the sale's commit and the card's confirmation: at its next
// start the client confirms that card (never undoes it), marks it confirmed in the pending file,
// and a further start confirms nothing twice. A card approved for a sale that was never committed
// is undone instead. Both card clients, over their stand-in libraries.
TEST_F(FechamentoSimultaneoTest, ACardOfACommittedSaleIsConfirmedAfterARestart)
{
    struct Case
    {
        int tipo; // 0 DPOS, 1 SiTef
        const char *parar;
        bool gravada;
    };
    const Case cases[] = {{1, "depois", true}, {1, "antes", false}, {0, "depois", true}, {0, "antes", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.tipo) + c.parar);
        QTemporaryDir pasta(QCoreApplication::applicationDirPath() + QStringLiteral("/tefXXXXXX"));
        ASSERT_TRUE(pasta.isValid());
        BibliotecaTeste biblioteca(QString::fromUtf8(c.tipo == 1 ? KELMORA_FAKE_CLISITEF : KELMORA_FAKE_DPOS));
        const QByteArray variavel = c.tipo == 1 ? "KELMORA_FAKE_CLISITEF_" : "KELMORA_FAKE_DPOS_";
        qputenv(variavel + "CENARIO", biblioteca.Arquivo(QStringLiteral("cenario.txt")).toUtf8());
        qputenv(variavel + "REGISTRO", biblioteca.Arquivo(QStringLiteral("registro.txt")).toUtf8());
        biblioteca.Escrever(QStringLiteral("cenario.txt"),
                            c.tipo == 1 ? QStringLiteral("configura=0\npinpad=0\ntransacao\ninicia=10000\n"
                                                         "cmd=0|134|0|0|1|123456\ncmd=0|121|0|0|1|VIA CLIENTE\nfim=0\n")
                                        : QStringLiteral("controle=000123\ncomprovante.arquivo=") +
                                              QDir(pasta.path()).filePath(QStringLiteral("000123.001")) +
                                              QStringLiteral("\ncomprovante.texto=VIA CLIENTE\n"));
        const QList<ProcessosTeste::Filho> filhos =
            ProcessosTeste::Rodar(QStringLiteral("FechamentoSimultaneoFilho.DISABLED_PagaComCartaoEPara"), 1,
                                  {{QStringLiteral("KELMORA_FVB_SCHEMA"), FvbSim_Schema()},
                                   {QStringLiteral("KELMORA_FVB_HOME"), pasta.path()},
                                   {QStringLiteral("KELMORA_FVB_TEF"), QString::number(c.tipo)},
                                   {QStringLiteral("KELMORA_FVB_BIBLIOTECA"), biblioteca.Caminho()},
                                   {QStringLiteral("KELMORA_FVB_PARAR"), QLatin1String(c.parar)}},
                                  QStringLiteral("fvb:"));
        ASSERT_EQ(1, filhos.size());
        const ProcessosTeste::Filho &f = filhos[0];
        ASSERT_EQ(0, f.codigo) << f.saida.toStdString();
        ASSERT_TRUE(f.linhas.contains(QStringLiteral("aprovada=1"))) << f.saida.toStdString();
        const QString controle = c.tipo == 1 ? QStringLiteral("123456") : QStringLiteral("000123");
        ASSERT_TRUE(f.linhas.contains(QStringLiteral("controle=") + controle)) << f.saida.toStdString();
        const FvbSim_Fim fim = Ler(f);
        EXPECT_EQ(c.gravada, fim.idVenda > 0) << f.saida.toStdString();
        if (c.gravada) {
            EXPECT_EQ(QStringLiteral("F"),
                      Um(QStringLiteral("SELECT status FROM vendas WHERE idVenda = %1").arg(fim.idVenda)));
            EXPECT_EQ(
                QStringLiteral("1"),
                Um(QStringLiteral("SELECT COUNT(*) FROM contas c JOIN movimentacao m ON c.tpOrigem = 'MOV' AND "
                                  "c.idOrigem = m.idMovimentacao WHERE m.idVenda = %1 AND c.NumeroControle = '%2'")
                       .arg(fim.idVenda)
                       .arg(controle)));
        }
        // What the client was told of the card before the stop, and the document it went under.
        QString documento;
        QStringList fins;
        for (const QString &l : biblioteca.Linhas(QStringLiteral("registro.txt"))) {
            if (l.startsWith(QLatin1String("Inicia|"))) {
                documento = l.section(QLatin1Char('|'), 3, 5);
            } else if (l.startsWith(QLatin1String("Finaliza|")) || l.startsWith(QLatin1String("Confirma"))) {
                fins << l;
            }
        }
        EXPECT_EQ(QStringList(), fins) << "nothing was confirmed before the stop";
        if (c.tipo == 1) {
            ASSERT_EQ(2, documento.count(QLatin1Char('|'))) << documento.toStdString();
        }

        // The restart: the same program folder, the client made as the program's start makes it.
        const auto reiniciar = [&] {
            QFile::remove(biblioteca.Arquivo(QStringLiteral("registro.txt")));
            FvbSim_Caixa caixa(pasta.path());
            std::unique_ptr<ATEF> tef;
            try {
                tef = FvbSim_Tef(*caixa.dm->ZConnection, c.tipo, biblioteca.Caminho(), pasta.path());
            } catch (const Exception &e) {
                ADD_FAILURE() << e.message().toStdString();
                return QStringList();
            }
            EXPECT_EQ(1, tef->GetTransacoesEfetuadas().Count());
            QStringList chamadas;
            for (const QString &l : biblioteca.Linhas(QStringLiteral("registro.txt"))) {
                if (l.startsWith(QLatin1String("Finaliza")) || l.startsWith(QLatin1String("Confirma"))) {
                    chamadas << l;
                }
            }
            return chamadas;
        };
        QStringList esperado;
        if (c.tipo == 1) {
            esperado << QStringLiteral("Finaliza|%1|%2|").arg(c.gravada ? 1 : 0).arg(documento);
        } else {
            if (c.gravada) {
                esperado << QStringLiteral("ConfirmaCartaoDebito|") + controle;
            }
            esperado << QStringLiteral("FinalizaTransacao");
        }
        EXPECT_EQ(esperado, reiniciar());
        TListaTransacoesEfetuadas arquivo;
        {
            FvbSim_Caixa leitura(pasta.path());
            arquivo.LerArquivo();
        }
        ASSERT_EQ(1, arquivo.Count());
        EXPECT_EQ(c.gravada, arquivo.Items(0).ImpressoCCD());
        EXPECT_EQ(c.gravada ? fim.idVenda : 0, arquivo.Items(0).IdVenda());
        EXPECT_EQ(controle, arquivo.Items(0).NumeroControle());
        if (c.gravada) {
            // Confirmed once: a further start leaves it alone.
            EXPECT_EQ(c.tipo == 1 ? QStringList() : QStringList{QStringLiteral("FinalizaTransacao")}, reiniciar());
        }
        qunsetenv(variavel + "CENARIO");
        qunsetenv(variavel + "REGISTRO");
    }
}

// The child part of a register with a SAT: it loads the sale KELMORA_FVB_VENDA and closes it as
// a CF-e through the device whose folder is KELMORA_FVB_SAT (register number KELMORA_FVB_CAIXA).
TEST(FechamentoSimultaneoFilho, DISABLED_FechaVendaComCFe)
{
    REQUIRE_TEST_DB();
    FvbSim_Caixa caixa;
    const ISat sat = FvbSim_Sat::Novo(ProcessosTeste::Variavel("KELMORA_FVB_SAT"),
                                      ProcessosTeste::Variavel("KELMORA_FVB_CAIXA").toInt());
    const FvbSim_Fim r = caixa.FecharGuardadaCFe(ProcessosTeste::Variavel("KELMORA_FVB_VENDA").toLongLong(), sat);
    std::printf("fvb:fim=%d\nfvb:venda=%lld\nfvb:conflitos=%lld\n", r.fim, r.idVenda, r.conflitos);
    for (const QString &m : r.mensagens) {
        std::printf("fvb:mensagem=%s\n", QString(m).replace(QLatin1Char('\r'), QLatin1Char(' ')).toUtf8().constData());
    }
    std::fflush(stdout);
}

// A parked sale sent as a CF-e by register 1, whose device holds its answer and then loses it:
// meanwhile and afterwards register 2 can close it neither in cash nor through its own SAT (it is
// told which device holds it), and its device is never called. Register 1 closes it again later:
// its device is asked by the session first and the sale is finished with the coupon it issued,
// once: one coupon, one sale holding its key, one receivable.
TEST_F(FechamentoSimultaneoTest, ASaleWhoseCFeIsInOneRegistersDeviceIsClosedOnlyThereWithThatCoupon)
{
    qint64 id = 0;
    {
        FvbSim_Caixa balcao;
        id = balcao.Estacionar(2);
    }
    ASSERT_GT(id, 0);
    QTemporaryDir satA;
    QTemporaryDir satB;
    ASSERT_TRUE(satA.isValid() && satB.isValid());
    const auto marcar = [&satA](const char *nome, bool ligado) {
        QFile f(QDir(satA.path()).filePath(QString::fromLatin1(nome)));
        if (ligado) {
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        } else {
            f.remove();
        }
    };
    marcar("segurar", true);

    QList<ProcessosTeste::Filho> filhos;
    QThread *caixa1 = QThread::create([&filhos, id, &satA] {
        filhos = ProcessosTeste::Rodar(QStringLiteral("FechamentoSimultaneoFilho.DISABLED_FechaVendaComCFe"), 1,
                                       {{QStringLiteral("KELMORA_FVB_SCHEMA"), FvbSim_Schema()},
                                        {QStringLiteral("KELMORA_FVB_VENDA"), QString::number(id)},
                                        {QStringLiteral("KELMORA_FVB_SAT"), satA.path()},
                                        {QStringLiteral("KELMORA_FVB_CAIXA"), QStringLiteral("1")}},
                                       QStringLiteral("fvb:"));
    });
    caixa1->start();
    const auto dispositivoA = FvbSim_Sat::Novo(satA.path(), 1);
    const auto dispositivoB = FvbSim_Sat::Novo(satB.path(), 2);
    // The sale is in device A, which holds its answer.
    QDeadlineTimer prazo(60000);
    while (dispositivoA->Registro().isEmpty() && !prazo.hasExpired()) {
        QThread::msleep(20);
    }
    ASSERT_EQ(1, dispositivoA->Registro().size());
    const QString sessao = dispositivoA->Registro()[0].section(QLatin1Char('|'), 1);
    EXPECT_EQ(
        sessao + QStringLiteral("|") + dispositivoA->IdentificacaoEquipamento(),
        Um(QStringLiteral("SELECT CONCAT(sessaoCFe, '|', equipamentoCFe) FROM vendas WHERE idVenda = %1").arg(id)));

    const QString retida = QStringLiteral("O CF-e desta venda foi enviado ao SAT/MFe 14200166000166/001 (sessão %1), "
                                          "que ainda não informou o resultado.\rFinalize a venda no caixa desse "
                                          "equipamento.")
                               .arg(sessao);
    const auto caixa2 = [&](const ISat &sat) {
        FvbSim_Caixa caixa;
        const FvbSim_Fim r = caixa.FecharGuardadaCFe(id, sat);
        EXPECT_EQ(int(FechamentoVendaBalcao::TFimEmissao::Parada), r.fim);
        EXPECT_EQ(QStringList{retida}, r.mensagens);
    };
    {
        SCOPED_TRACE("register 2 while device A holds its answer");
        caixa2(nullptr);
        caixa2(dispositivoB);
    }
    marcar("perder", true);
    marcar("segurar", false);
    caixa1->wait();
    delete caixa1;
    ASSERT_EQ(1, filhos.size());
    ASSERT_EQ(0, filhos[0].codigo) << filhos[0].saida.toStdString();
    EXPECT_EQ(int(FechamentoVendaBalcao::TFimEmissao::Parada), Ler(filhos[0]).fim) << filhos[0].saida.toStdString();
    {
        SCOPED_TRACE("register 2 after device A's answer was lost");
        caixa2(nullptr);
        caixa2(dispositivoB);
    }
    {
        SCOPED_TRACE("register 2 cancelling the sale");
        FvbSim_Caixa caixa;
        TVenda outra(caixa.dm->ZConnection, TModoVenda::VendaBalcao);
        ASSERT_TRUE(outra.SelectVenda(id, false));
        try {
            outra.CancelarVenda();
            ADD_FAILURE() << "cancelled while its coupon may be in device A";
        } catch (const Exception &e) {
            EXPECT_EQ(retida, e.message());
        }
    }
    EXPECT_EQ(QStringList(), dispositivoB->Registro()) << "register 2's device is never called";
    const QString vendaDaConta = QStringLiteral("SELECT COUNT(*) FROM contas c JOIN movimentacao m ON c.tpOrigem = "
                                                "'MOV' AND c.idOrigem = m.idMovimentacao WHERE m.idVenda = %1")
                                     .arg(id);
    EXPECT_EQ(QStringLiteral("0"), Um(vendaDaConta));
    EXPECT_EQ(QStringLiteral("A"), Um(QStringLiteral("SELECT status FROM vendas WHERE idVenda = %1").arg(id)));

    // Register 1 again: the coupon its device issued under that session finishes the sale.
    marcar("perder", false);
    {
        FvbSim_Caixa caixa;
        const FvbSim_Fim r = caixa.FecharGuardadaCFe(id, dispositivoA);
        EXPECT_EQ(int(FechamentoVendaBalcao::TFimEmissao::Concluida), r.fim)
            << r.mensagens.join(QLatin1Char('/')).toStdString();
        EXPECT_EQ(QStringList(), r.mensagens);
    }
    EXPECT_EQ(
        (QStringList{QStringLiteral("EnviarVenda|") + sessao, QStringLiteral("ConsultarVendaDaSessao|") + sessao}),
        dispositivoA->Registro());
    ASSERT_EQ(1, dispositivoA->Cupons().size());
    const QString cupom = dispositivoA->Cupons()[0];
    EXPECT_EQ(QStringLiteral("F|") + cupom,
              Um(QStringLiteral("SELECT CONCAT(status, '|', chaveCFe) FROM vendas WHERE idVenda = %1").arg(id)));
    EXPECT_EQ(QStringLiteral("1"), Um(QStringLiteral("SELECT COUNT(*) FROM vendas WHERE chaveCFe = '%1'").arg(cupom)));
    EXPECT_EQ(QStringLiteral("1"), Um(vendaDaConta));
    EXPECT_EQ(cupom, Um(QStringLiteral("SELECT chaveNfe FROM movimentacao WHERE idVenda = %1").arg(id)));
    {
        SCOPED_TRACE("register 2 after the sale was finished");
        FvbSim_Caixa caixa;
        const FvbSim_Fim r = caixa.FecharGuardadaCFe(id, nullptr);
        EXPECT_EQ(int(FechamentoVendaBalcao::TFimEmissao::Parada), r.fim);
        EXPECT_EQ(QStringList{QStringLiteral("Esta venda já foi finalizada em outra estação.")}, r.mensagens);
    }
    EXPECT_EQ(QStringLiteral("1"), Um(vendaDaConta));
}

// Session numbers come from one sequence of the database, whichever register draws them: two
// registers drawing at once never get the same number.
TEST_F(FechamentoSimultaneoTest, SessionNumbersOfTwoRegistersNeverMeet)
{
    FvbSim_Caixa caixa1;
    FvbSim_Caixa caixa2;
    QSet<int> vistos;
    for (int i = 0; i < 20; ++i) {
        const int a = NovaSessaoCFe(*caixa1.dm->ZConnection, QStringLiteral("A"));
        const int b = NovaSessaoCFe(*caixa2.dm->ZConnection, QStringLiteral("B"));
        EXPECT_FALSE(vistos.contains(a));
        vistos.insert(a);
        EXPECT_FALSE(vistos.contains(b));
        vistos.insert(b);
        EXPECT_GE(a, 1);
        EXPECT_LE(b, 999999);
    }
}

// At the next start a card of a sale is settled by what the database says of the sale: confirmed
// when the sale was committed with it or holds the CF-e its device issued (the goods left with
// that coupon), left pending while the sale's CF-e is in a device that has not answered, undone
// otherwise.
TEST_F(FechamentoSimultaneoTest, APendingCardIsKeptForASaleThatHoldsItsCoupon)
{
    struct Case
    {
        const char *colunas; // of the sale, besides its key
        bool gravada, indecisa;
    };
    const Case cases[] = {
        {"status = 'A', chaveCFe = 'CFe35240614200166000166599000000010000011234567'", true, false},
        {"status = 'A', sessaoCFe = 41, equipamentoCFe = '14200166000166/001'", false, true},
        {"status = 'A'", false, false},
        {"status = 'C', chaveCFe = 'CFe35240614200166000166599000000010000021234567'", false, false},
    };
    FvbSim_Caixa caixa;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.colunas);
        TestDb::ExecOn(Outra(), QStringLiteral("INSERT INTO vendas (tipo, dtVenda, hrVenda, vTotal) VALUES "
                                               "('NOR', CURDATE(), CURTIME(), 10)"));
        const qint64 id = Um(QStringLiteral("SELECT MAX(idVenda) FROM vendas")).toLongLong();
        TestDb::ExecOn(
            Outra(),
            QStringLiteral("UPDATE vendas SET %1 WHERE idVenda = %2").arg(QString::fromLatin1(c.colunas)).arg(id));
        TTransacaoEfetuada t;
        t.SetIdVenda(id);
        t.SetNumeroControle(QStringLiteral("000777"));
        EXPECT_EQ(c.gravada, VendaGravadaComTransacao(*caixa.dm->ZConnection, t));
        EXPECT_EQ(c.indecisa, VendaIndecisaComTransacao(*caixa.dm->ZConnection, t));
    }
}

// ---- NFC-e numbers of registers closing at once

// The NFC-e series of the schema from its first number, the settings an NFC-e close checks, and
// a refusal of the note's number written on its movement while `teste_numero` counts down
// (outside the transactions, so the count survives the close's rollback).
void FvbNFCe_Preparar(bool primeiroNumero = true)
{
    QSqlDatabase db = TestDb::SchemaConnection(QStringLiteral("fvbsim_nfce"), FvbSim_Schema());
    for (const char *sql : {
             primeiroNumero ? "UPDATE aidfs SET ultimoNumero = 0, numFinal = 999999 WHERE especie = 'NFCE'"
                            : "UPDATE aidfs SET numFinal = 999999 WHERE especie = 'NFCE'",
             "REPLACE INTO configuracoes (grupo, chave, valor) VALUES ('NFCe', 'natOp', '2'), "
             "('NFe', 'EmissorNFe', '1')",
             "CREATE TABLE IF NOT EXISTS teste_numero (falhas INT NOT NULL) ENGINE = MyISAM",
             "DELETE FROM teste_numero",
             "INSERT INTO teste_numero VALUES (0)",
             "DROP TRIGGER IF EXISTS teste_numero_recusado",
             "CREATE TRIGGER teste_numero_recusado BEFORE UPDATE ON movimentacao FOR EACH ROW BEGIN "
             "IF COALESCE(NEW.numNF, 0) <> COALESCE(OLD.numNF, 0) AND (SELECT falhas FROM teste_numero) > 0 THEN "
             "UPDATE teste_numero SET falhas = falhas - 1; "
             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'numero recusado'; END IF; END",
         }) {
        TestDb::ExecOn(db, QString::fromUtf8(sql));
    }
}

// The child part: one register closing KELMORA_FVB_NOTAS NFC-e sales of products 1 and 2, one
// after the other, each up to its commit.
TEST(FechamentoSimultaneoFilho, DISABLED_FechaNFCes)
{
    REQUIRE_TEST_DB();
    FvbSim_Caixa caixa;
    const int notas = ProcessosTeste::Variavel("KELMORA_FVB_NOTAS").toInt();
    for (int n = 0; n < notas; ++n) {
        const FvbSim_Fim r = caixa.GravarNFCe({1, 2});
        std::printf("fvb:fim=%d\n", r.fim);
        for (const QString &m : r.mensagens) {
            std::printf("fvb:mensagem=%s\n",
                        QString(m).replace(QLatin1Char('\r'), QLatin1Char(' ')).toUtf8().constData());
        }
    }
    std::fflush(stdout);
}

// Two registers close NFC-e sales at the same time, each on its own connection, and one close is
// refused after its number was drawn (the note's number refused on its movement): that close
// leaves nothing, and the notes of the others hold the numbers 1 up to their count, each once and
// without a gap, each with its own key naming its number, the series at the last of them.
TEST_F(FechamentoSimultaneoTest, TwoRegistersClosingNFCeNumberEachNoteOnceWithoutAGap)
{
    FvbNFCe_Preparar();
    TestDb::ExecOn(Outra(), QStringLiteral("UPDATE teste_numero SET falhas = 1"));
    const QString vendasAntes = Um("SELECT COUNT(*) FROM vendas");
    const QString movimentosAntes = Um("SELECT COALESCE(MAX(idMovimentacao), 0) FROM movimentacao");
    constexpr int notas = 8;
    const QList<ProcessosTeste::Filho> filhos =
        ProcessosTeste::Rodar(QStringLiteral("FechamentoSimultaneoFilho.DISABLED_FechaNFCes"), 2,
                              {{QStringLiteral("KELMORA_FVB_SCHEMA"), FvbSim_Schema()},
                               {QStringLiteral("KELMORA_FVB_NOTAS"), QString::number(notas)}},
                              QStringLiteral("fvb:"));
    ASSERT_EQ(2, filhos.size());
    int concluidas = 0;
    int paradas = 0;
    QStringList mensagens;
    for (const ProcessosTeste::Filho &f : filhos) {
        ASSERT_EQ(0, f.codigo) << f.saida.toStdString();
        for (const QString &l : f.linhas) {
            if (l == QStringLiteral("fim=%1").arg(int(FechamentoVendaBalcao::TFimEmissao::Concluida))) {
                ++concluidas;
            } else if (l == QStringLiteral("fim=%1").arg(int(FechamentoVendaBalcao::TFimEmissao::Parada))) {
                ++paradas;
            } else if (l.startsWith(QLatin1String("mensagem="))) {
                mensagens << l;
            }
        }
    }
    EXPECT_EQ(2 * notas - 1, concluidas);
    EXPECT_EQ(1, paradas);
    ASSERT_EQ(1, mensagens.size());
    EXPECT_TRUE(mensagens[0].contains(QLatin1String("numero recusado"))) << mensagens[0].toStdString();
    EXPECT_EQ(QStringLiteral("0"), Um("SELECT falhas FROM teste_numero"));
    const int n = 2 * notas - 1;
    // notes, distinct numbers, lowest, highest, distinct keys, keys naming their number, the series
    EXPECT_EQ(
        QStringLiteral("%1|%1|1|%1|%1|%1|%1").arg(n),
        Um(QStringLiteral(
               "SELECT CONCAT_WS('|', COUNT(*), COUNT(DISTINCT m.numNF), MIN(m.numNF), MAX(m.numNF), "
               "COUNT(DISTINCT m.chaveNFe), SUM(m.chaveNFe REGEXP '^[0-9]{44}$' AND CAST(SUBSTRING(m.chaveNFe, 26, "
               "9) AS UNSIGNED) = m.numNF), (SELECT ultimoNumero FROM aidfs WHERE especie = 'NFCE')) "
               "FROM movimentacao m WHERE m.tpNota = 'NFCe' AND m.idMovimentacao > ") +
           movimentosAntes));
    // One sale per note, each finished with its one note; the refused close left no sale.
    EXPECT_EQ(QString::number(vendasAntes.toInt() + n), Um("SELECT COUNT(*) FROM vendas"));
    EXPECT_EQ(QStringLiteral("0"), Um("SELECT COUNT(*) FROM vendas v WHERE v.status = 'F' AND v.idVenda > 0 AND "
                                      "(SELECT COUNT(*) FROM movimentacao m WHERE m.idVenda = v.idVenda AND "
                                      "m.tpNota = 'NFCe' AND m.numNF > 0) <> 1 AND EXISTS (SELECT 1 FROM "
                                      "movimentacao m2 WHERE m2.idVenda = v.idVenda AND m2.tpNota = 'NFCe')"));
}

// The series row is the close's last: while another connection holds it, a register's NFC-e close
// waits for it only in the statement that takes the number, with the sale, its items, its
// movement and its receivable already written, and finishes with the next number once it is let
// go.
TEST_F(FechamentoSimultaneoTest, TheNFCeSeriesRowIsTakenLast)
{
    FvbNFCe_Preparar(false);
    const int ultimo = Um("SELECT ultimoNumero FROM aidfs WHERE especie = 'NFCE'").toInt();
    QSqlDatabase bloqueio = TestDb::SchemaConnection(QStringLiteral("fvbsim_bloqueio"), FvbSim_Schema());
    ASSERT_TRUE(bloqueio.transaction());
    QSqlQuery q(bloqueio);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT * FROM aidfs WHERE especie = 'NFCE' FOR UPDATE")));

    const TEspera e = RodarAteEsperar(bloqueio, QStringLiteral("FechamentoSimultaneoFilho.DISABLED_FechaNFCes"),
                                      {{QStringLiteral("KELMORA_FVB_SCHEMA"), FvbSim_Schema()},
                                       {QStringLiteral("KELMORA_FVB_NOTAS"), QStringLiteral("1")}});
    EXPECT_TRUE(e.achada) << e.texto.toStdString();
    EXPECT_TRUE(e.instrucao.contains(QLatin1String("UPDATE aidfs"))) << e.texto.toStdString();
    // the sale, its two items, the movement, its two items, the receivable and its cash-book row
    EXPECT_GE(e.desfazer, 6) << e.texto.toStdString();
    const QList<ProcessosTeste::Filho> &filhos = e.filhos;

    ASSERT_EQ(1, filhos.size());
    ASSERT_EQ(0, filhos[0].codigo) << filhos[0].saida.toStdString();
    EXPECT_EQ((QStringList{QStringLiteral("fim=%1").arg(int(FechamentoVendaBalcao::TFimEmissao::Concluida))}),
              filhos[0].linhas);
    EXPECT_EQ(QString::number(ultimo + 1), Um("SELECT ultimoNumero FROM aidfs WHERE especie = 'NFCE'"));
    EXPECT_EQ(QString::number(ultimo + 1),
              Um("SELECT numNF FROM movimentacao WHERE tpNota = 'NFCe' ORDER BY idMovimentacao DESC LIMIT 1"));
}

// A register keeps the payment types between its closes, yet each close launches its receivable
// by the table as it stands: a type another workstation changed between two closes is read anew
// by the next one, and back again when it is changed back.
TEST_F(FechamentoSimultaneoTest, APaymentTypeChangedOnAnotherWorkstationIsSeenByTheNextClose)
{
    TestDb::ExecOn(Outra(), QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, tipo) VALUES (61, "
                                           "'FINANCEIRA DO DINHEIRO', 'J')"));
    struct Caso
    {
        const char *mudanca; // run on the other workstation before the close, when any
        const char *devedor; // who owes the close's receivable
    };
    const Caso casos[] = {
        {nullptr, "0"},
        {"UPDATE tipo_pg SET idPessoa = 61 WHERE codTipoPg = '01'", "61"},
        {nullptr, "61"},
        {"UPDATE tipo_pg SET descricao = 'ESPECIE' WHERE codTipoPg = '01'", "61"},
        {"UPDATE tipo_pg SET idPessoa = NULL, descricao = 'DINHEIRO' WHERE codTipoPg = '01'", "0"},
    };
    FvbSim_Caixa caixa;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.mudanca ? c.mudanca : "(sem mudança)");
        if (c.mudanca) {
            TestDb::ExecOn(Outra(), QString::fromUtf8(c.mudanca));
        }
        caixa.venda.reset();
        const FvbSim_Fim r = caixa.Fechar({1});
        ASSERT_TRUE(Concluida(r));
        EXPECT_TRUE(r.mensagens.isEmpty()) << r.mensagens.join(u'|').toStdString();
        EXPECT_EQ(QString::fromUtf8(c.devedor),
                  DaVenda(r.idVenda, QStringLiteral("COALESCE(c.idPessoa, 0)"),
                          QStringLiteral(" AND c.codTipoPg = '01' ORDER BY c.idConta DESC LIMIT 1")));
    }
}

// A setting saved on another workstation between two closes of one register is the setting of the
// second close: the loyalty factor and switch, the sale's cash account.
TEST_F(FechamentoSimultaneoTest, ASettingSavedOnAnotherWorkstationIsTheNextClosesSetting)
{
    TestDb::ExecOn(Outra(), QStringLiteral("REPLACE INTO pessoas (idPessoa, razaoSocial, tipo, tpCliente) VALUES "
                                           "(62, 'CLIENTE FIEL', 'F', 'S')"));
    TestDb::ExecOn(Outra(), QStringLiteral("REPLACE INTO contas_caixa (codContasCaixa, descricao, tipo, "
                                           "tipoLancamento) VALUES ('1.03', 'VENDAS LOJA 2', 'L', 'C')"));
    const auto gravar = [](const char *grupo, const char *chave, const char *valor) {
        TestDb::ExecOn(Outra(), QStringLiteral("REPLACE INTO configuracoes (grupo, chave, valor) VALUES ('%1', "
                                               "'%2', '%3')")
                                    .arg(QLatin1String(grupo), QLatin1String(chave), QLatin1String(valor)));
    };
    struct TVolta
    {
        std::function<void()> f;
        ~TVolta() { f(); }
    } volta{[&gravar] {
        gravar("CARTAOFIDELIDADE", "ATIVADO", "False");
        gravar("CARTAOFIDELIDADE", "PONTOSPORVALORPAGO", "1");
        gravar("INFOGERAL", "CODCONTASCAIXAVENDA", "1.01");
    }};
    gravar("CARTAOFIDELIDADE", "ATIVADO", "True");
    struct Caso
    {
        const char *grupo, *chave, *valor; // saved on the other workstation before the close
        const char *pontos;                // the sale's points ("" for none)
        const char *conta;                 // the cash account of its receivable
    };
    const Caso casos[] = {
        {"CARTAOFIDELIDADE", "PONTOSPORVALORPAGO", "1", "10", "1.01"},
        {"CARTAOFIDELIDADE", "PONTOSPORVALORPAGO", "3", "30", "1.01"},
        {"CARTAOFIDELIDADE", "ATIVADO", "False", "", "1.01"},
        {"INFOGERAL", "CODCONTASCAIXAVENDA", "1.03", "", "1.03"},
        {"CARTAOFIDELIDADE", "ATIVADO", "True", "30", "1.03"},
        {"INFOGERAL", "CODCONTASCAIXAVENDA", "1.01", "30", "1.01"},
    };
    FvbSim_Caixa caixa;
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.chave) + "=" + c.valor);
        gravar(c.grupo, c.chave, c.valor);
        const FvbSim_Fim r = caixa.FecharPara(62, {{"01", 1, uDtoFormaPgto::tfpEntrada, "10"}});
        ASSERT_TRUE(Concluida(r));
        EXPECT_EQ(QString::fromLatin1(c.pontos),
                  Um(QStringLiteral("SELECT pontos FROM pontuacao_fidelidade WHERE idVenda = %1").arg(r.idVenda)));
        EXPECT_EQ(QString::fromLatin1(c.conta),
                  DaVenda(r.idVenda, QStringLiteral("GROUP_CONCAT(DISTINCT c.codContasCaixa)")));
    }
}

// What the customer paid before leaving is received at the sale: PIX (17 and 20) and a bank
// transfer (18) are written off at once into the cash book, as cash is; a boleto and instalments
// stay open in the customer's name; a sale on such terms with no customer is refused whole.
TEST_F(FechamentoSimultaneoTest, APixPaidIsReceivedAndWhatIsDueLaterStaysOpenInTheCustomersName)
{
    TestDb::ExecOn(Outra(), QStringLiteral("REPLACE INTO pessoas (idPessoa, razaoSocial, tipo, tpCliente) VALUES "
                                           "(63, 'CLIENTE PIX', 'F', 'S')"));
    TestDb::ExecOn(Outra(), QStringLiteral("INSERT IGNORE INTO tipo_pg (codTipoPg, descricao, tPag) VALUES "
                                           "('17', 'PIX', 17), ('20', 'PIX ESTATICO', 20), ('18', 'TRANSFERENCIA', "
                                           "18), ('15', 'BOLETO', 15), ('30', 'CREDIARIO', 5)"));
    using L = FvbSim_Caixa::TLinha;
    struct Caso
    {
        qint32 cliente;
        QList<L> linhas;
        const char *contas; // the sale's receivables: code, status, person, value; "" when refused
        const char *livro;  // its cash-book entries: code and value
    };
    const auto E = uDtoFormaPgto::tfpEntrada;
    const auto P = uDtoFormaPgto::tfpParcela;
    const Caso casos[] = {
        {0, {{"17", 17, E, "10"}}, "17 P 0 10.00", "17 10.00"},
        {63, {{"20", 20, E, "4"}, {"18", 18, E, "6"}}, "18 P 63 6.00|20 P 63 4.00", "18 6.00|20 4.00"},
        {63, {{"17", 17, E, "3"}, {"15", 15, E, "7"}}, "15 A 63 7.00|17 P 63 3.00", "17 3.00"},
        {63, {{"30", 5, P, "10", 2}}, "30 A 63 5.00|30 A 63 5.00", ""},
        // Owed later by nobody: refused before anything stays written.
        {0, {{"17", 17, E, "3"}, {"15", 15, E, "7"}}, "", ""},
        {0, {{"30", 5, P, "10", 2}}, "", ""},
    };
    FvbSim_Caixa caixa;
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::to_string(c.cliente) + " " + c.linhas.first().codigo);
        const int vendasAntes = Um(QStringLiteral("SELECT COUNT(*) FROM vendas")).toInt();
        const FvbSim_Fim r = caixa.FecharPara(c.cliente, c.linhas);
        if (*c.contas == 0) {
            EXPECT_EQ(int(FechamentoVendaBalcao::TFimEmissao::Parada), r.fim);
            EXPECT_TRUE(r.mensagens.join(u'|').contains(QStringLiteral("escolha o cliente da venda")))
                << r.mensagens.join(u'|').toStdString();
            EXPECT_EQ(vendasAntes, Um(QStringLiteral("SELECT COUNT(*) FROM vendas")).toInt());
            continue;
        }
        ASSERT_TRUE(Concluida(r));
        const QString mov =
            QStringLiteral("(SELECT idMovimentacao FROM movimentacao WHERE idVenda = %1)").arg(r.idVenda);
        EXPECT_EQ(QString::fromLatin1(c.contas),
                  Um(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(' ', codTipoPg, status, COALESCE(idPessoa, 0), "
                                    "CAST(valor AS DECIMAL(10,2))) ORDER BY codTipoPg, idConta SEPARATOR '|') FROM "
                                    "contas WHERE tipo = 'C' AND idOrigem = %1")
                         .arg(mov)));
        EXPECT_EQ(QString::fromLatin1(c.livro),
                  Um(QStringLiteral("SELECT COALESCE(GROUP_CONCAT(CONCAT_WS(' ', l.codTipoPg, l.valor) ORDER BY "
                                    "l.codTipoPg SEPARATOR '|'), '') FROM livro_caixa l JOIN contas c ON "
                                    "l.docGerador = c.idConta WHERE c.tipo = 'C' AND c.idOrigem = %1 AND l.tipo = 'C'")
                         .arg(mov)));
    }
}

} // namespace

} // namespace Teste_FechamentoVendaBalcao
