// A shop's day on the private server, through the engines the counter and the back office use:
// two registers opened on workstations of their own (processes with their own connection, each
// operator logged in with his password), a supply, the day's sales drawn from a seeded catalogue
// and closed as the close-sale dialog closes them (cash with change, debit cards through the
// stand-in card library, one card declined and paid in cash, a customer paying part from his
// credit balance, a purchase on account, parked sales closed later, one workstation stopped
// between a card sale's commit and the card's confirmation), an afternoon withdrawal, and the
// evening after a restart of both workstations (the stopped card confirmed then): one parked sale
// closed from both workstations at the same moment, a stock count that finds two units missing,
// the blind count, the closing withdrawal and the session report; the receipts a tenth of the
// cash customers ask for go to each register's network printer (a listener on 127.0.0.1); six in ten plain cash sales
// get an NFC-e from the system's own transmitter, sent to the scripted authority on 127.0.0.1 over HTTPS, register 1
// alone meeting a dropped answer, no answer then a 217 (the note sent again later) and a denial; the
// other three in ten get a CF-e from each register's SAT over the stand-in
// maker's library, one call unanswered and the coupon found by its session at the next close. Then the day is
// reconciled from the database, the card library's record and the reports alone against figures this test works out
// from the same seed: stock per product (table and movements), each register's cash, the count's differences, the
// receivables, the customer's credit, each card confirmed once, each NFC-e authorised once with its key on its sale's
// movement and its message valid against the official schema, no sale with two documents, the month's SPED EFD (block
// C's NFC-e the day's, the denied one with its own situation, block 9's counts the file's), and the cash book's balance
// of each register and of the safe. Register 2 also takes the day's services (DiaLojaServicos.h: a grooming booking made
// a ticket and paid at the counter, a consultation with an exam and a medicine, a hospitalisation's deposit and daily
// rates), and the back office issues boletos and writes the bank's return off, on two more workstations at once
// (DiaLojaBanco.h), then reads the cash book of the day. The
// table of what was expected and what was found is printed at the end. The sales carry the real clock's date (they have
// no clock seam), so a run must not cross midnight.
#include "BibliotecaTeste.h"
#include "ConexaoTeste.h"
#include "ProcessosTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "clinic/GravacaoConsulta.h"
#include "clinic/GravacaoInternacao.h"
#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UUnidadeTrabalho.h"
#include "database/UDM1.h"
#include "database/UDefZUVO.h"
#include "devices/CuponsTeste.h"
#include "devices/DispositivosFalsos.h"
#include "devices/UControleCaixa.h"
#include "devices/UMiniImpressora.h"
#include "devices/USangria.h"
#include "devices/USatACBr.h"
#include "devices/UTEF.h"
#include "devices/UTEFFactory.h"
#include "finance/RegrasLivroCaixa.h"
#include "finance/RelatoriosCaixa.h"
#include "finance/UEmissaoBoleto.h"
#include "finance/URetornoBancarioBaixa.h"
#include "fiscal/NotaTeste.h"
#include "fiscal/PkiTeste.h"
#include "fiscal/SefazTeste.h"
#include "fiscal/UEmissorACBrNFe.h"
#include "fiscal/UEmissorNFeFactory.h"
#include "fiscal/UXMLNFe.h"
#include "fiscal/uBloMovimentacao.h"
#include "fiscal/uDtoVenda.h"
#include "petshop/Blo.ItensVendas.Pet.h"
#include "petshop/Blo.Vendas.h"
#include "petshop/RegrasAgendaServ.h"
#include "petshop/VerificadorAgenda.h"
#include "sales/CaixaBalcao.h"
#include "sales/EmissaoNFCe.h"
#include "sales/FechamentoVendaBalcao.h"
#include "sales/LancamentoItem.h"
#include "sales/PeerUniNFeTeste.h"
#include "sales/uVenda.h"
#include "shell/UUserControl.h"
#include "shell/UVariaveisGlobais.h"
#include "stock/UMovimentoEstoque.h"
#include "taxfiles/EFDTeste.h"
#include "taxfiles/UEFD.h"
#include "taxfiles/VerificarEFD.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <numeric>
#include <vector>

namespace Teste_DiaLoja {

namespace {

// The day's size; the same seed gives the same day to the test and to each workstation.
constexpr int DiaLoja_Vendas = 500;
constexpr int DiaLoja_Produtos = 3000;
constexpr int DiaLoja_EstoqueInicial = 1000;
constexpr quint32 DiaLoja_Semente = 20261217;
constexpr int DiaLoja_Cofre = 3; // the safe that supplies the registers and takes their withdrawals
const Currency DiaLoja_Suprimento = Currency(150);
// The customer with a credit balance who also buys on account, his balance and what he uses of it.
constexpr int DiaLoja_Cliente = 50;
const Currency DiaLoja_CreditoInicial = Currency(100);
const Currency DiaLoja_CreditoUsado = Currency(30);
// Register 2's afternoon withdrawal; register 1's evening count of one product finds two units
// fewer than the stock says.
const Currency DiaLoja_Retirada = Currency(500);
constexpr int DiaLoja_Falta = 2;

struct DiaLoja_Operador
{
    const char *nome, *login, *senha;
};
// Register n + 1 is opened by operator n.
const DiaLoja_Operador DiaLoja_Operadores[] = {{"MARIA SOUZA", "maria", "Maria#Caixa1"},
                                               {"JOAO PEREIRA", "joao", "Joao#Caixa2"}};

// The CF-e share runs unless KELMORA_DIA_CFE=0 leaves the day to NFC-e and receipts alone.
bool DiaLoja_ComCFe()
{
    return !qEnvironmentVariableIsSet("KELMORA_DIA_CFE") || qEnvironmentVariableIntValue("KELMORA_DIA_CFE") != 0;
}

// The stand-in card library as built beside the tests.
QString DiaLoja_FakeDPOS()
{
#ifdef KELMORA_FAKE_DPOS
    return QStringLiteral(KELMORA_FAKE_DPOS);
#else
    return QCoreApplication::applicationDirPath() + QStringLiteral("/libkelfake_FakeDPOS.so");
#endif
}

QString DiaLoja_Schema()
{
    const QString dado = ProcessosTeste::Variavel("KELMORA_DIA_SCHEMA");
    return dado.isEmpty() ? TestDb::Connection().database.toLower() + QStringLiteral("_dialoja") : dado;
}

// A product's price: 5,00 to 94,75 in steps of 0,25.
Currency DiaLoja_Preco(int produto)
{
    return Currency::fromRaw(qint64(5 + produto % 90) * 10000 + qint64(produto % 4) * 2500);
}

struct DiaLoja_Item
{
    int produto = 0;
    int qtde = 0;
};
// How a sale goes: cash with change, a debit card, a card the network declines (then cash), a
// card approved for a sale whose workstation stops right after the sale's commit, a sale parked
// and closed later in cash, one parked sale that both workstations open and close at once, a
// customer paying part from his credit balance (the rest in cash) and a customer buying on account;
// three cash sales of register 1 whose NFC-e meet the authority's troubles, sold on their own: the
// answer dropped after the authorisation, no answer and a 217 to the query (sent again later), and
// a denial (the sale cancelled).
enum class DiaLoja_Tipo {
    Dinheiro,
    Cartao,
    Recusado,
    Interrompido,
    Estacionado,
    Disputado,
    Credito,
    Prazo,
    NFCeDerrubada,
    NFCe217,
    NFCeDenegada,
    CFeSemResposta
};

struct DiaLoja_Venda
{
    int numero = 0;
    int caixa = 0;
    DiaLoja_Tipo tipo = DiaLoja_Tipo::Dinheiro;
    QList<DiaLoja_Item> itens;
    Currency total;
    Currency pago; // cash handed over (the next ten reais above the total); a card pays the total

    // A cash sale whose receipt the customer asks for: printed on the register's network printer.
    bool Recibo() const { return tipo == DiaLoja_Tipo::Dinheiro && numero % 10 == 3; }
    bool PorCartao() const
    {
        return tipo == DiaLoja_Tipo::Cartao || tipo == DiaLoja_Tipo::Recusado || tipo == DiaLoja_Tipo::Interrompido;
    }
    bool EmDinheiro() const
    {
        return tipo != DiaLoja_Tipo::Cartao && tipo != DiaLoja_Tipo::Interrompido && tipo != DiaLoja_Tipo::Prazo &&
               tipo != DiaLoja_Tipo::NFCeDenegada;
    }
    // Six in ten plain cash sales without a receipt ask for an NFC-e; so do the three troubled ones.
    bool NFCe() const
    {
        return Problematica() || (tipo == DiaLoja_Tipo::Dinheiro && numero % 10 < 7 && numero % 10 != 3);
    }
    // The other three in ten a CF-e from the register's SAT; so does the one whose first call
    // goes unanswered (found by its session at the next close).
    bool CFe() const
    {
        return DiaLoja_ComCFe() &&
               (tipo == DiaLoja_Tipo::CFeSemResposta || (tipo == DiaLoja_Tipo::Dinheiro && numero % 10 >= 7));
    }
    bool Problematica() const { return tipo >= DiaLoja_Tipo::NFCeDerrubada && tipo <= DiaLoja_Tipo::NFCeDenegada; }
    bool Especial() const { return tipo == DiaLoja_Tipo::Interrompido || tipo >= DiaLoja_Tipo::NFCeDerrubada; }
    // What the drawer takes: the total less the credit used.
    Currency NaGaveta() const
    {
        return !EmDinheiro() ? Currency() : tipo == DiaLoja_Tipo::Credito ? total - DiaLoja_CreditoUsado : total;
    }
    // The control number the card library hands back for it.
    QString Controle() const { return QStringLiteral("%1%2").arg(caixa).arg(numero, 5, 10, QLatin1Char('0')); }
};

// The day's sales as the seed draws them: a register, one in ten paid by card, one to five
// distinct products, one to three units of each, one in fifty parked first. Register 1's first
// card is declined; register 1 parks one more sale that both workstations close in the evening,
// and its last four end the day's selling: the three troubled NFC-e, then a card sale whose
// workstation stops after its commit.
QList<DiaLoja_Venda> DiaLoja_Dia()
{
    QRandomGenerator sorte(DiaLoja_Semente);
    QList<DiaLoja_Venda> dia;
    bool recusado = false;
    for (int n = 0; n <= DiaLoja_Vendas + 5; ++n) {
        DiaLoja_Venda v;
        v.numero = n;
        const int sorteio = int(sorte.bounded(50));
        v.caixa = n >= DiaLoja_Vendas ? 1 : 1 + int(sorte.bounded(2));
        v.tipo = n == DiaLoja_Vendas       ? DiaLoja_Tipo::Disputado
                 : n == DiaLoja_Vendas + 1 ? DiaLoja_Tipo::Interrompido
                 : n > DiaLoja_Vendas      ? DiaLoja_Tipo(int(DiaLoja_Tipo::NFCeDerrubada) + n - DiaLoja_Vendas - 2)
                 : sorteio < 5             ? DiaLoja_Tipo::Cartao
                 : sorteio == 5            ? DiaLoja_Tipo::Estacionado
                                           : DiaLoja_Tipo::Dinheiro;
        if (v.tipo == DiaLoja_Tipo::Cartao && v.caixa == 1 && !recusado) {
            v.tipo = DiaLoja_Tipo::Recusado;
            recusado = true;
        }
        const int itens = 1 + int(sorte.bounded(5));
        while (v.itens.size() < itens) {
            DiaLoja_Item i;
            i.produto = 1 + int(sorte.bounded(DiaLoja_Produtos));
            i.qtde = 1 + int(sorte.bounded(3));
            bool repetido = false;
            for (const DiaLoja_Item &j : v.itens) {
                repetido = repetido || j.produto == i.produto;
            }
            if (!repetido) {
                v.itens << i;
                v.total += DiaLoja_Preco(i.produto) * i.qtde;
            }
        }
        dia << v;
    }
    // Register 2's first two cash sales above the credit used: the customer's.
    int doCliente = 0;
    for (DiaLoja_Venda &v : dia) {
        if (doCliente < 2 && v.caixa == 2 && v.tipo == DiaLoja_Tipo::Dinheiro && v.total > DiaLoja_CreditoUsado) {
            v.tipo = doCliente++ == 0 ? DiaLoja_Tipo::Credito : DiaLoja_Tipo::Prazo;
        }
    }
    for (DiaLoja_Venda &v : dia) {
        v.pago = v.EmDinheiro() ? Currency((v.NaGaveta().raw() / 100000 + 1) * 10) : v.total;
    }
    return dia;
}

QString DiaLoja_Texto(Currency c)
{
    return c.toFixed(2);
}

// A money figure of a report line: its last field, in the Brazilian form.
Currency DiaLoja_ValorLinha(const QString &linha)
{
    QString t = linha.section(QLatin1Char(' '), -1, -1, QString::SectionSkipEmpty);
    t.remove(QStringLiteral("R$"));
    return Currency::fromBrazilian(t.trimmed());
}

// The moments of the workstation's day (today's date: the sales carry the real clock's date).
QDateTime DiaLoja_Hora(int h, int m, int s = 0)
{
    return QDateTime(QDate::currentDate(), QTime(h, m, s));
}

// --- A workstation -----------------------------------------------------------------------------

// One register's workstation: the program's data module on its own connection in the program
// folder the test keeps for it (KELMORA_DIA_PASTA_<n>, so that a restart finds its files), the
// operator's login, the card client over the stand-in library KELMORA_DIA_BIBLIOTECA_<n>, and
// the parts of its day: the opening and the supply (register 1), its sales, the blind count and
// the close.
class DiaLoja_Estacao
{
public:
    explicit DiaLoja_Estacao(int numero)
        : numero(numero), caixa(numero + 1),
          pasta(ProcessosTeste::Variavel(QStringLiteral("KELMORA_DIA_PASTA_%1").arg(numero).toUtf8().constData())),
          biblioteca(
              ProcessosTeste::Variavel(QStringLiteral("KELMORA_DIA_BIBLIOTECA_%1").arg(numero).toUtf8().constData()))
    {
        qputenv("KELMORA_HOME", pasta.toUtf8());
        const QString arquivos = QFileInfo(biblioteca).absolutePath();
        qputenv("KELMORA_FAKE_DPOS_CENARIO", QDir(arquivos).filePath(QStringLiteral("cenario.txt")).toUtf8());
        qputenv("KELMORA_FAKE_DPOS_REGISTRO", QDir(arquivos).filePath(QStringLiteral("registro.txt")).toUtf8());
        const QString sat =
            QFileInfo(ProcessosTeste::Variavel(QStringLiteral("KELMORA_DIA_SAT_%1").arg(numero).toUtf8().constData()))
                .absolutePath();
        qputenv("KELMORA_FAKE_SAT_CENARIO", QDir(sat).filePath(QStringLiteral("cenario.txt")).toUtf8());
        qputenv("KELMORA_FAKE_SAT_REGISTRO", QDir(sat).filePath(QStringLiteral("registro.txt")).toUtf8());
        SetConfigFileName(QDir(pasta).filePath(QStringLiteral("ZUVO.cfg")));
        TConfigIni::GetInstance()->SetBaixaAutomatica(true);
        TConfigIni::GetInstance()->MiniImpressora()->SetFabricante(int(TImpressoras::impNenhuma));
        tela = &ScriptedPresenter::Install();
        dm = std::make_unique<TDM1>();
        dm->TimerReconect->stop();
        ConfigureTestConexao(*dm->ZConnection, DiaLoja_Schema());
        dm->ZConnection->Connect();
        dm->CriaUpdateSQL();
        cc = TControleCaixa::GetInstance(dm->ZConnection);
        cc->Relogio = [this] { return agora; };
        // The store's data the notes carry, and the system's own transmitter to the authority
        // the parent serves (its addresses and certificates are in the settings).
        PeerUniNFeTeste::PrepararEmpresa(pasta);
        Empresa.CSC = QStringLiteral("CSC-DE-TESTE-0123456789");
        TEmissorNFeFactory::RegistrarEmissor(TTipoEmissorNFe::Proprio, &TEmissorACBrNFe::GetInstance);
        TEmissorACBrNFe::SetDormir([](int) {});
    }
    ~DiaLoja_Estacao()
    {
        if (dm && dm->ZConnection->Connected()) {
            dm->ZConnection->Rollback();
        }
        TControleCaixa::Telas() = TTelasCaixa();
        TEmissorNFe::DeleteInstance();
        sat.reset();
        TSat::DeleteInstance();
        TEmissorACBrNFe::SetDormir({});
        TEmissorNFeFactory::RemoverEmissor(TTipoEmissorNFe::Proprio);
        tef.reset();
        usuario.reset();
        TControleCaixa::DeleteInstance();
        dm.reset();
        TConfigIni::DeleteInstance();
        IdOperadorLogado.clear();
        IdCaixaAtual = 0;
    }

    void Dizer(const QString &o)
    {
        std::printf("dia:%s\n", o.toUtf8().constData());
        std::fflush(stdout);
    }
    void Mensagens(const QString &rotulo = QStringLiteral("mensagem"))
    {
        for (const ShownMessage &m : tela->shown) {
            Dizer(rotulo + QLatin1Char('=') + QString(m.text).replace(QLatin1Char('\r'), QLatin1Char(' ')));
        }
        tela->shown.clear();
    }

    // The operator's login, then the card client as the program's start makes it (which
    // confirms a card of a committed sale that a stop left pending).
    bool Entrar()
    {
        const DiaLoja_Operador &o = DiaLoja_Operadores[numero];
        usuario = std::make_unique<TUserControl>(*dm->ZConnection);
        if (usuario->Login(QString::fromUtf8(o.login), QString::fromUtf8(o.senha)) != TResultadoLogin::Ok) {
            return false;
        }
        operador = usuario->IdOperador();
        IdOperadorLogado = QString::number(operador);
        IdCaixaAtual = caixa;
        Dizer(QStringLiteral("operador=%1").arg(operador));
        TTEF *t = TConfigIni::GetInstance()->TEF();
        t->SetTipo(0);
        t->SetAtivarTEF(true);
        t->SetPDV(caixa);
        t->SetCaminhoCupom(pasta);
        t->SetBibliotecaDPOS(biblioteca);
        tef = TTEFFactory::GetTTEF(*dm->ZConnection);
        // The register's SAT over the maker's library (the stand-in), its folders in the program folder.
        const auto local = [this](const char *p) { return QDir(pasta).filePath(QLatin1String(p)); };
        for (const char *p : {"xml/CF-e/Env", "xml/CF-e/Aut", "xml/CF-e/Canc", "in", "out", "log"}) {
            QDir().mkpath(local(p));
        }
        TSat::DeleteInstance();
        sat = TSatACBr::GetInstance();
        TConfigSat c;
        c.Modelo = smDinamico_cdecl;
        c.NomeDLL = ProcessosTeste::Variavel(QStringLiteral("KELMORA_DIA_SAT_%1").arg(numero).toUtf8().constData());
        c.ArqLog = local("log/sat.txt");
        c.CodigoAtivacao = QStringLiteral("ativa-segredo-77");
        c.Assinatura = QStringLiteral("ASSINATURA-SECRETA-SH");
        c.ChaveAcessoValidador = QStringLiteral("chave-validador-99");
        c.CnpjSH = QStringLiteral("16716114000172");
        c.NumeroCaixa = caixa;
        c.Emitente.CNPJ = QStringLiteral("14200166000166");
        c.Emitente.IE = QStringLiteral("111111111111");
        c.Emitente.RegTrib = rtSimplesNacional;
        c.versaoDadosEnt = QStringLiteral("0.07");
        c.EhUTF8 = true;
        c.DirArquivoEnvio = local("xml/CF-e/Env/");
        c.DirArquivoAut = local("xml/CF-e/Aut/");
        c.DirArquivoCanc = local("xml/CF-e/Canc/");
        c.DirInput = local("in");
        c.DirOutput = local("out");
        sat->SetConfigSat(&c);
        return tef != nullptr && sat != nullptr;
    }

    void Manha()
    {
        agora = DiaLoja_Hora(0, 0, 1 + numero);
        Dizer(QStringLiteral("abertura=%1").arg(int(cc->AbrirCaixa(caixa, operador, false))));
        if (caixa == 1) {
            agora = agora.addSecs(60);
            CaixaBalcao::TPedidoSuprimento p;
            p.Item = QStringLiteral("[01]  DINHEIRO");
            p.Valor = DiaLoja_Suprimento.toBrazilian(2, false);
            p.Caixa = caixa;
            p.Operador = operador;
            p.Login = QString::fromUtf8(DiaLoja_Operadores[numero].login);
            const CaixaBalcao::TRespostaCaixa r =
                CaixaBalcao::ConfirmarSuprimento(*dm->ZConnection, p, QStringLiteral("Suprimento"));
            Dizer(QStringLiteral("suprimento=%1").arg(int(r.Lancado)));
        }
        Mensagens();
    }

    static std::shared_ptr<uDtoFormaPgto::TListaFormaPgto> Pagamento(const DiaLoja_Venda &v, const QString &controle)
    {
        auto lst = std::make_shared<uDtoFormaPgto::TListaFormaPgto>();
        if (v.tipo == DiaLoja_Tipo::Credito) {
            auto *c = new uDtoFormaPgto::TFormaPgtoDto;
            c->SetCodTipoPg(QStringLiteral("01"));
            c->SetDescricao(QStringLiteral("DINHEIRO"));
            c->SetTipoNFCe(1);
            c->Tipo = uDtoFormaPgto::tfpCredito;
            c->Valor = DiaLoja_CreditoUsado;
            lst->Add(c);
        }
        auto *f = new uDtoFormaPgto::TFormaPgtoDto;
        const bool cartao = !controle.isEmpty();
        const bool prazo = v.tipo == DiaLoja_Tipo::Prazo;
        f->SetCodTipoPg(cartao ? QStringLiteral("04") : prazo ? QStringLiteral("05") : QStringLiteral("01"));
        f->SetDescricao(cartao  ? QStringLiteral("CARTAO DEBITO")
                        : prazo ? QStringLiteral("CREDIARIO")
                                : QStringLiteral("DINHEIRO"));
        f->SetTipoNFCe(cartao ? 4 : prazo ? 5 : 1);
        f->Tipo = uDtoFormaPgto::tfpEntrada;
        f->Valor = v.pago;
        if (cartao) {
            f->TipoIntegracao = 1;
            f->NumeroControle = controle;
        }
        lst->Add(f);
        return lst;
    }

    // The card library's answers for the next transaction: its control number, declined or not.
    void Cenario(const DiaLoja_Venda &v)
    {
        QStringList linhas{QStringLiteral("controle=") + v.Controle(),
                           QStringLiteral("comprovante.arquivo=") +
                               QDir(pasta).filePath(v.Controle() + QStringLiteral(".001")),
                           QStringLiteral("comprovante.texto=  VIA CLIENTE\\nCARTAO ****1234\\n")};
        if (v.tipo == DiaLoja_Tipo::Recusado) {
            linhas << QStringLiteral("retorno.TransacaoCartaoDebitoCompleta=5");
        }
        QFile f(qEnvironmentVariable("KELMORA_FAKE_DPOS_CENARIO"));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            f.write(linhas.join(QLatin1Char('\n')).toUtf8() + '\n');
        }
    }

    static void Itens(TVenda &venda, const DiaLoja_Venda &v)
    {
        venda.NewVenda();
        for (const DiaLoja_Item &d : v.itens) {
            auto *i = new uDtoItensVenda::TItemVendaDto(true);
            i->IdProduto = d.produto;
            i->Nome = QStringLiteral("PRODUTO %1").arg(d.produto);
            i->Qtde = Currency(d.qtde);
            i->ValUn = DiaLoja_Preco(d.produto);
            i->Tipo = QStringLiteral("P");
            i->Un = QStringLiteral("UN");
            venda.AddItem(i);
        }
    }

    // A sale parked (stored open) and committed, as the counter's "save for later" does; its key.
    qint64 Estacionar(const DiaLoja_Venda &v)
    {
        TVenda parada(dm->ZConnection, TModoVenda::VendaBalcao);
        Itens(parada, v);
        parada.GetDados()->Status = svAberta;
        const TReturnBoolean r = parada.Gravar();
        if (r.HasError) {
            Dizer(QStringLiteral("mensagem=") + r.Mensage);
            dm->ZConnection->Rollback();
            return 0;
        }
        dm->ZConnection->Commit();
        Dizer(QStringLiteral("estacionada=%1|%2").arg(v.numero).arg(parada.GetDados()->IdVenda));
        return parada.GetDados()->IdVenda;
    }

    // A sale closed as the close-sale dialog closes it (`guardada`: the parked sale opened
    // again): the card charged first when it pays by card (a declined card leaves the sale to
    // cash). The stopped sale's workstation goes down right after the sale's commit. Whether it
    // finished.
    bool Vender(const DiaLoja_Venda &v, qint64 guardada = 0)
    {
        TVenda venda(dm->ZConnection, TModoVenda::VendaBalcao);
        if (guardada > 0) {
            if (!venda.SelectVenda(guardada, false)) {
                Dizer(QStringLiteral("mensagem=venda %1 não carregada").arg(guardada));
                return false;
            }
        } else {
            Itens(venda, v);
        }
        if (v.tipo == DiaLoja_Tipo::Credito || v.tipo == DiaLoja_Tipo::Prazo) {
            venda.SetCliente(DiaLoja_Cliente);
        }
        QString controle;
        if (v.PorCartao()) {
            Cenario(v);
            TTransacao t;
            t.NomeFormaPG = QStringLiteral("CARTAO DEBITO");
            t.Tipo = ttDebito;
            t.Valor = v.total;
            // A declined card raises what the cashier is shown.
            try {
                if (tef->EfetuaTransacao(t)) {
                    controle = tef->GetNumControle();
                }
            } catch (const Exception &ex) {
                Dizer(QStringLiteral("mensagem=") + ex.message());
            }
            Dizer(QStringLiteral("cartao=%1|%2").arg(v.numero).arg(controle));
        }
        venda.SetPagamento(Pagamento(v, controle));
        FechamentoVendaBalcao::TEmissaoVendaBalcao e(venda, *dm->ZConnection);
        e.Titulo = QStringLiteral("Venda");
        e.Tef = tef.get();
        e.ObterEmissor = [this] { return Emissor(); };
        if (v.CFe()) {
            CenarioSat(v, guardada > 0);
            e.Sat = sat;
            e.EquipamentoSAT = 1;
        }
        // The window's reset for the next sale ends the card list (after every close).
        e.NovaVenda = [this] { EncerrarTransacoesPendentes(*tef); };
        if (v.tipo == DiaLoja_Tipo::Interrompido) {
            e.FinalizarRap = [this, &venda] {
                Dizer(QStringLiteral("interrompida=%1").arg(venda.GetDados()->IdVenda));
                std::_Exit(0);
            };
        }
        // The receipt printer is on only for the receipts asked for.
        TMiniImpressora *mini = TConfigIni::GetInstance()->MiniImpressora();
        if (v.Recibo()) {
            mini->SetFabricante(int(TImpressoras::impEpsonPOS));
            mini->SetPorta(
                ProcessosTeste::Variavel(QStringLiteral("KELMORA_DIA_IMPRESSORA_%1").arg(numero).toUtf8().constData()));
        }
        const FechamentoVendaBalcao::TFimEmissao fim = e.Emitir(v.NFCe()  ? TTipoEmissaoDocumento::NFCe
                                                                : v.CFe() ? TTipoEmissaoDocumento::CFe
                                                                          : TTipoEmissaoDocumento::dNaoFiscal,
                                                                v.Recibo(), !controle.isEmpty());
        mini->SetFabricante(int(TImpressoras::impNenhuma));
        EncerrarTransacoesPendentes(*tef);
        Dizer(QStringLiteral("venda=%1|%2|%3|%4|%5")
                  .arg(v.numero)
                  .arg(int(fim))
                  .arg(venda.GetDados()->IdVenda)
                  .arg(DiaLoja_Texto(venda.GetTroco()))
                  .arg(venda.GetIdMovimentacao()));
        ultimaMovimentacao = venda.GetIdMovimentacao();
        ultimaVenda = venda.GetDados()->IdVenda;
        // What the troubled notes show is told apart from the day's messages.
        Mensagens(v.Especial() ? QStringLiteral("aviso") : QStringLiteral("mensagem"));
        return fim == FechamentoVendaBalcao::TFimEmissao::Concluida;
    }

    // The SAT's answer for the next coupon: issued, with a key and number of this sale's own; for
    // the unanswered one no answer to the sale and the coupon found by its session later.
    static QString DiaLoja_ChaveCFe(const DiaLoja_Venda &v)
    {
        const QString base =
            QStringLiteral("3524061420016600016659900004019%1%2").arg(v.caixa).arg(v.numero, 5, 10, QLatin1Char('0')) +
            QStringLiteral("456789");
        // The check digit: modulo 11 with weights 2 to 9 from the right.
        int soma = 0;
        for (qsizetype i = base.size() - 1, peso = 2; i >= 0; --i, peso = peso == 9 ? 2 : peso + 1) {
            soma += (base[i].unicode() - '0') * peso;
        }
        const int dv = 11 - soma % 11;
        return QStringLiteral("CFe") + base + QString::number(dv >= 10 ? 0 : dv);
    }
    void CenarioSat(const DiaLoja_Venda &v, bool consulta)
    {
        QString cupom = QString::fromUtf8(CuponsTeste::CupomAutorizado);
        cupom.replace(QStringLiteral("CFe35240614200166000166599000040190001234567891"), DiaLoja_ChaveCFe(v));
        cupom.replace(QStringLiteral("<nCFe>000123</nCFe>"),
                      QStringLiteral("<nCFe>%1%2</nCFe>").arg(v.caixa).arg(v.numero, 5, 10, QLatin1Char('0')));
        const QString b64 = QString::fromLatin1(cupom.toUtf8().toBase64());
        QString linha;
        if (consulta) {
            linha =
                QStringLiteral("ConsultarNumeroSessao={sessao}|06000|0000|Emitido com sucesso|||%1|20240603143015|%2|"
                               "%3||")
                    .arg(b64, DiaLoja_ChaveCFe(v), v.total.toFixed(2));
        } else if (v.tipo != DiaLoja_Tipo::CFeSemResposta) {
            linha =
                QStringLiteral("EnviarDadosVenda={sessao}|06000|0000|Emitido com sucesso|||%1|20240603143015").arg(b64);
        }
        QFile f(qEnvironmentVariable("KELMORA_FAKE_SAT_CENARIO"));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            f.write(linha.toUtf8() + '\n');
        }
    }

    TEmissorNFe *Emissor() { return TEmissorNFeFactory::GetEmissorNFe(toNFCe, *dm->ZConnection, toEmissao); }

    // A pending note sent again and its movement put into effect, as the stock-exit screen does.
    void Reenviar(qint64 idMovimentacao)
    {
        TUnidadeTrabalho u(*dm->ZConnection);
        const EmissaoNFCe::TResultado r = EmissaoNFCe::Enviar(*Emissor(), *dm->ZConnection, idMovimentacao, [] {});
        if (r.Envio == EmissaoNFCe::TEnvio::Autorizada) {
            uBloMovimentacao::TMovimentacaoBlo(dm->ZConnection).Finalizar(idMovimentacao);
        }
        u.Confirmar();
        Dizer(QStringLiteral("reenvio=%1|%2").arg(int(r.Envio)).arg(r.Mensagem));
        Mensagens(QStringLiteral("aviso"));
    }

    // The afternoon withdrawal, as the withdrawal form's OK posts it.
    void Retirar()
    {
        // The sales carry the real clock (they have no seam): the withdrawal comes after them.
        agora = std::min(QDateTime::currentDateTime().addSecs(1), DiaLoja_Hora(23, 58));
        TPedidoSangria p;
        p.Item = QStringLiteral("[01]  DINHEIRO");
        p.Valor = DiaLoja_Retirada;
        p.Limite = TSangria::Limite(p.Item, caixa);
        p.Caixa = caixa;
        p.Operador = operador;
        p.Login = QString::fromUtf8(DiaLoja_Operadores[numero].login);
        Dizer(QStringLiteral("retirada=%1")
                  .arg(TSangria::Confirmar(*dm->ZConnection, p, QStringLiteral("Sangria")).Resultado));
        Mensagens();
    }

    // A count of `produto` that finds DiaLoja_Falta units fewer than the stock holds, written as
    // the stock adjustment writes it: the row locked, the difference against what it holds now.
    void Contar(qint64 produto)
    {
        TUnidadeTrabalho u(*dm->ZConnection);
        TravarEstoqueProdutos(*dm->ZConnection, {produto});
        const Currency atual = EstoqueAtual(*dm->ZConnection, {produto}, 1, false).value(produto);
        const Currency contado = atual - Currency(DiaLoja_Falta);
        TMovimentoEstoque mov;
        mov.TpNota = QString::fromLatin1(TpNotaAjuste);
        mov.Modo = contado < atual ? mmSaida : mmEntrada;
        mov.Totalizar = true;
        mov.IdOperador = operador;
        mov.Itens.append({produto, (contado - atual).abs(), DiaLoja_Preco(int(produto)), 1, QString()});
        const qint64 id = GravarMovimentoEstoque(*dm, mov, DiaLoja_Hora(23, 0));
        u.Confirmar();
        Dizer(QStringLiteral("ajuste=%1|%2").arg(id).arg(atual.toFixed(0)));
        Mensagens();
    }

    // The blind count types what the operator counted (`contado` of each payment type); the
    // closing withdrawal takes the whole register to the safe.
    void Noite(const QMap<QString, Currency> &contado)
    {
        agora = DiaLoja_Hora(23, 59, numero);
        TControleCaixa::Telas().Batimento = [this, contado](TBatimentoCaixa &linhas) {
            for (TLinhaBatimento &l : linhas) {
                l.ValorInformado = contado.value(l.codTipopg);
                Dizer(QStringLiteral("sistema=%1|%2").arg(l.codTipopg, DiaLoja_Texto(l.ValorSistema)));
            }
            return true;
        };
        TControleCaixa::Telas().SangriaFechamento = [this](int c, Currency total) {
            Dizer(QStringLiteral("sangria=%1").arg(DiaLoja_Texto(total)));
            const bool ok = cc->LancaSuprimentoSangria(
                TSuprimentoSangria::ssSangria, QStringLiteral("01"), total, c, DiaLoja_Cofre, operador,
                QString::fromUtf8(DiaLoja_Operadores[numero].login), QStringLiteral("DINHEIRO"));
            return ok ? mrSangriaTotal : 0;
        };
        Dizer(QStringLiteral("fechamento=%1").arg(int(cc->FecharCaixa(caixa, operador, true))));
        QSqlQuery q(dm->ZConnection->Db());
        q.prepare(QStringLiteral("SELECT MAX(idEntradaOperador) FROM entrada_operadores WHERE idCaixa = ?"));
        q.addBindValue(caixa);
        const int sessao = q.exec() && q.next() ? q.value(0).toInt() : 0;
        for (const QString &l :
             cc->ImprimirCaixa(sessao, TSistemaOrigem::soTodos, TControleCaixa::TTipoImpressao::tiMiniImpressora)) {
            Dizer(QStringLiteral("relatorio=") + l);
        }
        Mensagens();
    }

    const int numero;
    const int caixa;
    const QString pasta;
    const QString biblioteca;
    int operador = 0;
    qint64 ultimaMovimentacao = 0;
    qint64 ultimaVenda = 0;
    QDateTime agora;
    ScriptedPresenter *tela = nullptr;
    std::unique_ptr<TDM1> dm;
    std::unique_ptr<TUserControl> usuario;
    std::unique_ptr<ATEF> tef;
    ISat sat;
    TControleCaixa *cc = nullptr;
};

Currency DiaLoja_ServicosNaGaveta(int caixa); // DiaLojaServicos.h

// What a register is expected to hold in cash at the evening count.
Currency DiaLoja_DinheiroEsperado(const QList<DiaLoja_Venda> &dia, int caixa)
{
    Currency total = (caixa == 1 ? DiaLoja_Suprimento : Currency()) + DiaLoja_ServicosNaGaveta(caixa);
    for (const DiaLoja_Venda &v : dia) {
        if (v.caixa == caixa && v.tipo != DiaLoja_Tipo::Disputado) {
            total += v.NaGaveta();
        }
    }
    return total;
}

// The product counted in the evening: the first sale's first, sold during the day and not in the
// parked sale both workstations close in the evening.
qint64 DiaLoja_Contado(const QList<DiaLoja_Venda> &dia)
{
    for (const DiaLoja_Venda &v : dia) {
        for (const DiaLoja_Item &i : v.itens) {
            bool disputado = false;
            for (const DiaLoja_Item &d : dia[DiaLoja_Vendas].itens) {
                disputado = disputado || d.produto == i.produto;
            }
            if (!disputado) {
                return i.produto;
            }
        }
    }
    return 0;
}

// A child part on workstation KELMORA_FILHO_NUMERO, logged in.
void DiaLoja_Filho(int numero, const std::function<void(DiaLoja_Estacao &, const QList<DiaLoja_Venda> &)> &parte)
{
    try {
        DiaLoja_Estacao e(numero);
        ASSERT_TRUE(e.Entrar()) << "login refused";
        parte(e, DiaLoja_Dia());
    } catch (const Exception &ex) {
        FAIL() << ex.message().toStdString();
    }
}

int DiaLoja_Numero()
{
    return ProcessosTeste::Variavel("KELMORA_FILHO_NUMERO").toInt();
}

#include "DiaLojaServicos.h"

} // namespace

// The child parts, on the parent's schema. The morning and the sales of a workstation.
TEST(DiaLojaEstacao, DISABLED_Dia)
{
    REQUIRE_TEST_DB();
    DiaLoja_Filho(DiaLoja_Numero(), [](DiaLoja_Estacao &e, const QList<DiaLoja_Venda> &dia) {
        e.Manha();
        QList<QPair<DiaLoja_Venda, qint64>> paradas;
        for (const DiaLoja_Venda &v : dia) {
            if (v.caixa != e.caixa || v.Especial()) {
                continue;
            }
            if (v.tipo == DiaLoja_Tipo::Estacionado || v.tipo == DiaLoja_Tipo::Disputado) {
                const qint64 id = e.Estacionar(v);
                if (v.tipo == DiaLoja_Tipo::Estacionado) {
                    paradas << qMakePair(v, id);
                }
            } else {
                e.Vender(v);
            }
        }
        // The parked sales come back to the counter later in the day.
        for (const auto &[v, id] : paradas) {
            e.Vender(v, id);
        }
        if (e.caixa == DiaLoja_CaixaServicos) {
            DiaLoja_Servicos(e);
        }
        if (e.caixa == 2) {
            e.Retirar();
        }
    });
}

// Register 1's last sale, paid by card: the workstation stops right after the sale's commit.
TEST(DiaLojaEstacao, DISABLED_Interrompida)
{
    REQUIRE_TEST_DB();
    DiaLoja_Filho(0, [](DiaLoja_Estacao &e, const QList<DiaLoja_Venda> &dia) {
        qint64 pendente = 0;
        for (int n = DiaLoja_Vendas + 2; n <= DiaLoja_Vendas + 4; ++n) {
            e.Vender(dia[n]);
            pendente = dia[n].tipo == DiaLoja_Tipo::NFCe217 ? e.ultimaMovimentacao : pendente;
        }
        e.Reenviar(pendente);
        // The CF-e whose call went unanswered: stopped, then closed again from its stored sale.
        const DiaLoja_Venda &semResposta = dia[DiaLoja_Vendas + 5];
        if (!e.Vender(semResposta) && semResposta.CFe()) {
            e.Vender(semResposta, e.ultimaVenda);
        }
        e.Vender(dia[DiaLoja_Vendas + 1]);
        ADD_FAILURE() << "the close went past the sale's commit";
    });
}

// The evening, after the workstation started again: the blind count and the close.
TEST(DiaLojaEstacao, DISABLED_Noite)
{
    REQUIRE_TEST_DB();
    DiaLoja_Filho(DiaLoja_Numero(), [](DiaLoja_Estacao &e, const QList<DiaLoja_Venda> &dia) {
        // Both workstations open register 1's parked sale and close it at once; the operator
        // counts what his own drawer took.
        const DiaLoja_Venda &disputada = dia[DiaLoja_Vendas];
        const bool ganhou = e.Vender(disputada, ProcessosTeste::Variavel("KELMORA_DIA_DISPUTADA").toLongLong());
        if (e.caixa == 1) {
            e.Contar(DiaLoja_Contado(dia));
        }
        e.Noite(
            {{QStringLiteral("01"), DiaLoja_DinheiroEsperado(dia, e.caixa) + (ganhou ? disputada.total : Currency()) -
                                        (e.caixa == 2 ? DiaLoja_Retirada : Currency())}});
    });
}

namespace {

class DiaLojaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_TEST_DB();
        qputenv("KELMORA_HOME", home.path().toUtf8());
        SetConfigFileName(QDir(home.path()).filePath(QStringLiteral("ZUVO.cfg")));
        TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(DiaLoja_Schema()));
        ConfigureTestConexao(c, DiaLoja_Schema());
        try {
            TDefZUVO def(c, false);
            def.Eventos().Backup = nullptr;
            def.CriarBD();
            c.Connect();
        } catch (const Exception &e) {
            FAIL() << e.message().toStdString();
        }
        for (const QString &sql : {
                 QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome, un, ncm, cstICMS, cstPIS, "
                                "cstCOFINS, cstIPI, codCfop, pICMS, valVenda) SELECT seq, 1, CONCAT('PRODUTO ', "
                                "seq), 'UN', '23091000', '102', '49', '49', '99', '5102', 0, 5 + seq MOD 90 + "
                                "(seq MOD 4) * 0.25 FROM seq_1_to_%1")
                     .arg(DiaLoja_Produtos),
                 QStringLiteral("UPDATE produtos_estoque SET estoque = %1").arg(DiaLoja_EstoqueInicial),
                 QStringLiteral("INSERT INTO cfops (codCfop, idNatOp, descricao, estoque) VALUES ('5102', NULL, "
                                "'VENDA', 0)"),
                 QStringLiteral("INSERT IGNORE INTO ncm (codNcm, descricao, pInternacional, pNacional, pEstadual, "
                                "pMunicipal) VALUES ('23091000', 'RACAO', 20, 10, 5, 0)"),
                 QStringLiteral("INSERT IGNORE INTO nat_op (idNatOp, descricao, tipo, alteraProduto, transferencia) "
                                "VALUES (1, 'VENDA DE MERCADORIA', 'S', 'N', 'N')"),
                 QStringLiteral("DELETE FROM aidfs WHERE especie = 'NFCe'"),
                 QStringLiteral("INSERT INTO aidfs (especie, serie, aidf, numFinal) VALUES ('NFCe', '1', 'NFCE', "
                                "999999)"),
                 QStringLiteral("DELETE FROM aidfs WHERE especie = 'CFe'"),
                 QStringLiteral(
                     "INSERT INTO aidfs (especie, serie, aidf, numFinal) VALUES ('CFe', '1', 'SAT', 999999)"),
                 QStringLiteral("DELETE FROM tipo_pg"),
                 QStringLiteral("INSERT INTO tipo_pg (codTipoPg, descricao, tPag) VALUES ('01', 'DINHEIRO', 1), "
                                "('04', 'CARTAO DEBITO', 4), ('05', 'CREDIARIO', 5)"),
                 QStringLiteral("REPLACE INTO pessoas (idPessoa, razaoSocial) VALUES (%1, 'CLIENTE FIEL')")
                     .arg(DiaLoja_Cliente),
                 QStringLiteral("INSERT INTO diferenca (idPessoa, dtBase, tipo, vValor, historico) VALUES (%1, "
                                "CURDATE(), 'C', %2, 'CREDITO INICIAL')")
                     .arg(DiaLoja_Cliente)
                     .arg(DiaLoja_CreditoInicial.toSql()),
                 QStringLiteral("REPLACE INTO caixas (idCaixa, tipo, descricao) VALUES (1, 'C', 'CAIXA 1'), "
                                "(2, 'C', 'CAIXA 2'), (3, 'C', 'COFRE')"),
             }) {
            Exec(sql);
        }
        for (const QString &sql : DiaLoja_CadastrosServicos()) {
            Exec(sql);
        }
        for (const char *conta : {"VEN", "SUP", "SAN", "EST", "BE", "BS"}) {
            Exec(QStringLiteral("REPLACE INTO contas_caixa (codContasCaixa, descricao) VALUES ('%1', '%1')")
                     .arg(QLatin1String(conta)));
        }
        SetCfgCode(c, Cfg::InfoGeral_codContasCaixaVenda, QStringLiteral("VEN"));
        SetCfgCode(c, Cfg::InfoGeral_codContasCaixaSuprimento, QStringLiteral("SUP"));
        SetCfgCode(c, Cfg::InfoGeral_codContasCaixaSangria, QStringLiteral("SAN"));
        SetCfgCode(c, Cfg::InfoGeral_codContaCaixaEstorno, QStringLiteral("EST"));
        SetCfgCode(c, Cfg::InfoGeral_codContasCaixaBatEntrada, QStringLiteral("BE"));
        SetCfgCode(c, Cfg::InfoGeral_codContasCaixaBatSaida, QStringLiteral("BS"));
        SetCfgCode(c, Cfg::InfoGeral_idEstoquePadraoVenda, QStringLiteral("1"));
        SetCfgInt(c, Cfg::InfoGeral_idCaixaSuprimentoSangria, DiaLoja_Cofre);
        SetCfgBool(c, Cfg::InfoGeral_ControleDoCaixa, true);
        SetCfgBool(c, Cfg::InfoGeral_BatimentoDoCaixa, true);
        SetCfgBool(c, Cfg::NFCe_ativado, false);
        // The NFC-e go to the scripted authority on 127.0.0.1 with the test's certificate.
        sefaz = std::make_unique<SefazTeste::Sefaz>();
        QFile enderecos(QDir(home.path()).filePath(QStringLiteral("EnderecosNFe.txt")));
        ASSERT_TRUE(enderecos.open(QIODevice::WriteOnly));
        enderecos.write(sefaz->TabelaEnderecos());
        enderecos.close();
        SetCfgText(c, Cfg::NFe_pastaSchemas, NotaTeste::PastaSchemas());
        SetCfgCode(c, Cfg::NFCe_natOp, QStringLiteral("1"));
        SetCfgInt(c, Cfg::NFe_EmissorNFe, 0);
        SetCfgInt(c, Cfg::NFe_TipoCertificado, 0);
        SetCfgText(c, Cfg::NFe_CaminhoCertificado, PkiTeste::Arquivo(QStringLiteral("a1.pfx")));
        SetCfgText(c, Cfg::NFe_SenhaCertificado, PkiTeste::Senha());
        SetCfgText(c, Cfg::NFe_ArquivoCA, PkiTeste::Arquivo(QStringLiteral("ca.pem")));
        SetCfgText(c, Cfg::NFe_ArquivoEnderecos, enderecos.fileName());
        SetCfgInt(c, Cfg::NFe_TimeOut, 800);
        c.Commit();
        // The two operators, with their passwords, as the user control keeps them.
        ScriptedPresenter::Install();
        TUserControl uc(c);
        const DiaLoja_Operador &a = DiaLoja_Operadores[0];
        const TReturnInteger admin = uc.CriarPrimeiroAdministrador(
            QString::fromUtf8(a.nome), QString::fromUtf8(a.login), QString(), QString::fromUtf8(a.senha));
        ASSERT_FALSE(admin.HasError) << admin.Mensage.toStdString();
        TOperador outro;
        outro.nomeExibicao = QString::fromUtf8(DiaLoja_Operadores[1].nome);
        outro.login = QString::fromUtf8(DiaLoja_Operadores[1].login);
        const TReturnInteger salvo = uc.SalvarOperador(outro, QString::fromUtf8(DiaLoja_Operadores[1].senha));
        ASSERT_FALSE(salvo.HasError) << salvo.Mensage.toStdString();
        uc.Logout();
        c.Commit();
    }
    void TearDown() override
    {
        if (c.Connected()) {
            c.Rollback();
        }
        TConfigIni::DeleteInstance();
        if (TestDb::Available() && !HasFailure()) {
            QString erro;
            EXPECT_TRUE(TestDb::DropDatabase(TestDb::Database(), DiaLoja_Schema(), &erro)) << erro.toStdString();
        }
        qunsetenv("KELMORA_HOME");
    }

    void Exec(const QString &sql)
    {
        QSqlQuery q(c.Db());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    // The first column of the first row; an invalid variant without a row.
    QVariant Valor(const QString &sql)
    {
        QSqlQuery q(c.Db());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return q.next() ? q.value(0) : QVariant();
    }
    Currency Dinheiro(const QString &sql) { return Currency::fromSql(Valor(sql).toString()); }

    // One row of the reconciliation table.
    void Conferir(const QString &oQue, const QString &esperado, const QString &encontrado)
    {
        tabela << QStringList{oQue, esperado, encontrado};
        EXPECT_EQ(esperado, encontrado) << oQue.toStdString();
    }
    void Conferir(const QString &oQue, Currency esperado, Currency encontrado)
    {
        Conferir(oQue, DiaLoja_Texto(esperado), DiaLoja_Texto(encontrado));
    }
    void Conferir(const QString &oQue, qint64 esperado, qint64 encontrado)
    {
        Conferir(oQue, QString::number(esperado), QString::number(encontrado));
    }
    void Imprimir(double segundos)
    {
        std::printf("\n%-58s %16s %16s\n", "reconciliation", "expected", "found");
        for (const QStringList &l : tabela) {
            std::printf("%-58s %16s %16s%s\n", l[0].toUtf8().constData(), l[1].toUtf8().constData(),
                        l[2].toUtf8().constData(), l[1] == l[2] ? "" : "  <-- differs");
        }
        std::printf("the day took %.1f s\n\n", segundos);
        std::fflush(stdout);
    }

    QTemporaryDir home;
    std::unique_ptr<SefazTeste::Sefaz> sefaz;
    TConexao c;
    QList<QStringList> tabela;
};

// What a workstation said: its sales by number, the count's expected figures and its report.
struct DiaLoja_Relato
{
    QMap<int, QStringList> vendas;  // number -> end, sale key, change
    QMap<int, QString> cartoes;     // number -> control number, empty when declined
    QMap<int, qint64> estacionadas; // number -> key of the parked sale
    qint64 interrompida = 0;        // the key of the sale whose workstation stopped
    QString reenvio;                // how the pending note's second send ended
    QStringList mensagens;
    QMap<QString, Currency> sistema;
    Currency sangria;
    QStringList relatorio;
    bool aberto = false, suprido = false, fechado = false;

    Currency Total(const QString &rotulo) const
    {
        for (const QString &l : relatorio) {
            if (l.trimmed().startsWith(rotulo)) {
                return DiaLoja_ValorLinha(l);
            }
        }
        return Currency::fromRaw(-1);
    }
};

void DiaLoja_Ler(const ProcessosTeste::Filho &f, DiaLoja_Relato &r)
{
    EXPECT_EQ(0, f.codigo) << f.saida.toStdString();
    for (const QString &l : f.linhas) {
        const QString chave = l.section(QLatin1Char('='), 0, 0);
        const QString valor = l.section(QLatin1Char('='), 1);
        if (chave == QLatin1String("venda")) {
            const QStringList p = valor.split(QLatin1Char('|'));
            r.vendas.insert(p.value(0).toInt(), p.mid(1));
        } else if (chave == QLatin1String("cartao")) {
            r.cartoes.insert(valor.section(QLatin1Char('|'), 0, 0).toInt(), valor.section(QLatin1Char('|'), 1));
        } else if (chave == QLatin1String("estacionada")) {
            r.estacionadas.insert(valor.section(QLatin1Char('|'), 0, 0).toInt(),
                                  valor.section(QLatin1Char('|'), 1).toLongLong());
        } else if (chave == QLatin1String("reenvio")) {
            r.reenvio = valor.section(QLatin1Char('|'), 0, 0);
        } else if (chave == QLatin1String("interrompida")) {
            r.interrompida = valor.toLongLong();
        } else if (chave == QLatin1String("mensagem")) {
            r.mensagens << valor;
        } else if (chave == QLatin1String("sistema")) {
            r.sistema.insert(valor.section(QLatin1Char('|'), 0, 0),
                             Currency::fromSql(valor.section(QLatin1Char('|'), 1)));
        } else if (chave == QLatin1String("sangria")) {
            r.sangria = Currency::fromSql(valor);
        } else if (chave == QLatin1String("relatorio")) {
            r.relatorio << valor;
        } else if (chave == QLatin1String("abertura")) {
            r.aberto = valor == QLatin1String("1");
        } else if (chave == QLatin1String("suprimento")) {
            r.suprido = valor == QLatin1String("1");
        } else if (chave == QLatin1String("fechamento")) {
            r.fechado = valor == QLatin1String("1");
        }
    }
}

// Transactions of the day's schema waiting for a lock, as the engine's own status lists them.
int DiaLoja_Esperando(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SHOW ENGINE INNODB STATUS")) || !q.next()) {
        return 0;
    }
    const QRegularExpression espera(
        QStringLiteral("TRX HAS BEEN WAITING[^\n]*\n[^\n]*`%1`\\.").arg(QRegularExpression::escape(DiaLoja_Schema())));
    int n = 0;
    for (auto it = espera.globalMatch(q.value(2).toString()); it.hasNext(); it.next()) {
        ++n;
    }
    return n;
}

// The card confirmations a register's library recorded, by control number.
QMap<QString, int> DiaLoja_Confirmacoes(const BibliotecaTeste &b)
{
    QMap<QString, int> r;
    for (const QString &l : b.Linhas(QStringLiteral("registro.txt"))) {
        if (l.startsWith(QLatin1String("ConfirmaCartao"))) {
            ++r[l.section(QLatin1Char('|'), 1, 1)];
        }
    }
    return r;
}

#include "DiaLojaBanco.h"

} // namespace

TEST_F(DiaLojaTest, AShopsDayReconciles)
{
    QElapsedTimer relogio;
    relogio.start();
    const QList<DiaLoja_Venda> dia = DiaLoja_Dia();
    ASSERT_TRUE(QFileInfo::exists(DiaLoja_FakeDPOS())) << "build kelfake_FakeDPOS first";
    // Each workstation's program folder and card library, kept over its restart.
    std::vector<std::unique_ptr<QTemporaryDir>> pastas;
    std::vector<std::unique_ptr<BibliotecaTeste>> bibliotecas;
    std::vector<std::unique_ptr<BibliotecaTeste>> sats;
    std::vector<std::unique_ptr<TImpressoraRede>> impressoras;
    QList<QPair<QString, QString>> variaveis{{QStringLiteral("KELMORA_DIA_SCHEMA"), DiaLoja_Schema()},
                                             {QStringLiteral("KELMORA_DIA_CFE"), DiaLoja_ComCFe() ? "1" : "0"}};
    for (int n = 0; n < 2; ++n) {
        pastas.push_back(
            std::make_unique<QTemporaryDir>(QCoreApplication::applicationDirPath() + QStringLiteral("/diaXXXXXX")));
        // The shop's workstations share the key that keeps the certificate's password.
        ASSERT_TRUE(QFile::copy(QDir(home.path()).filePath(QStringLiteral("configuracoes.key")),
                                QDir(pastas.back()->path()).filePath(QStringLiteral("configuracoes.key"))));
        bibliotecas.push_back(std::make_unique<BibliotecaTeste>(DiaLoja_FakeDPOS()));
        sats.push_back(std::make_unique<BibliotecaTeste>(QStringLiteral(KELMORA_FAKE_SAT)));
        variaveis << qMakePair(QStringLiteral("KELMORA_DIA_SAT_%1").arg(n), sats.back()->Caminho());
        impressoras.push_back(std::make_unique<TImpressoraRede>(QByteArray("\x10\x04\x01", 3), QByteArray("\x12", 1)));
        variaveis << qMakePair(QStringLiteral("KELMORA_DIA_IMPRESSORA_%1").arg(n), impressoras.back()->Endereco());
        variaveis << qMakePair(QStringLiteral("KELMORA_DIA_PASTA_%1").arg(n), pastas.back()->path())
                  << qMakePair(QStringLiteral("KELMORA_DIA_BIBLIOTECA_%1").arg(n), bibliotecas.back()->Caminho());
    }
    const auto rodar = [&variaveis](const char *parte, int quantos) {
        return ProcessosTeste::Rodar(QStringLiteral("DiaLojaEstacao.DISABLED_") + QLatin1String(parte), quantos,
                                     variaveis, QStringLiteral("dia:"), 240000);
    };
    QList<DiaLoja_Relato> relatos(2);
    const QList<ProcessosTeste::Filho> manha = rodar("Dia", 2);
    ASSERT_EQ(2, manha.size());
    for (int n = 0; n < 2; ++n) {
        DiaLoja_Ler(manha[n], relatos[n]);
    }
    // Register 1 alone sends its three troubled notes (the script goes by the order of the calls).
    sefaz->Roteiro("nfeAutorizacaoLote",
                   {SefazTeste::Acao::AutorizarEDerrubar, SefazTeste::Acao::Silencio, SefazTeste::Acao::Denegada});
    const QList<ProcessosTeste::Filho> parada = rodar("Interrompida", 1);
    ASSERT_EQ(1, parada.size());
    DiaLoja_Ler(parada[0], relatos[0]);
    const QMap<QString, int> antesDoReinicio = DiaLoja_Confirmacoes(*bibliotecas[0]);
    // The evening starts with register 1's parked sale opened on both workstations: held here on
    // its row until both closes wait on it, then let go, so that they meet at the same moment.
    const DiaLoja_Venda &disputada = dia[DiaLoja_Vendas];
    const qint64 idDisputada = relatos[0].estacionadas.value(disputada.numero);
    ASSERT_GT(idDisputada, 0);
    variaveis << qMakePair(QStringLiteral("KELMORA_DIA_DISPUTADA"), QString::number(idDisputada));
    QSqlDatabase bloqueio = TestDb::SchemaConnection(QStringLiteral("dialoja_bloqueio"), DiaLoja_Schema());
    ASSERT_TRUE(bloqueio.transaction());
    QSqlQuery trava(bloqueio);
    ASSERT_TRUE(trava.exec(QStringLiteral("SELECT * FROM vendas WHERE idVenda = %1 FOR UPDATE").arg(idDisputada)));
    QList<ProcessosTeste::Filho> noite;
    QThread *estacoes = QThread::create([&noite, &rodar] { noite = rodar("Noite", 2); });
    estacoes->start();
    QDeadlineTimer prazo(120000);
    int esperando = 0;
    while ((esperando = DiaLoja_Esperando(bloqueio)) < 2 && !prazo.hasExpired()) {
        QThread::msleep(20);
    }
    ASSERT_TRUE(bloqueio.rollback());
    estacoes->wait();
    delete estacoes;
    ASSERT_EQ(2, noite.size());
    for (int n = 0; n < 2; ++n) {
        DiaLoja_Ler(noite[n], relatos[n]);
    }
    const QList<ProcessosTeste::Filho> &filhos = manha;
    c.Rollback(); // a fresh snapshot of what the workstations committed

    // The sales themselves.
    QMap<int, qint64> porCaixa;
    QHash<int, qint64> vendido; // product -> units
    qint64 unidades = 0;
    // The register whose close took the parked sale both opened; the other was refused.
    const int ganhou = relatos[0].vendas.value(disputada.numero).value(0) == QLatin1String("0")   ? 1
                       : relatos[1].vendas.value(disputada.numero).value(0) == QLatin1String("0") ? 2
                                                                                                  : 0;
    const int perdeu = 3 - ganhou;
    Conferir(QStringLiteral("parked sale closed at once on both: waited|winner|refused"), QStringLiteral("2|1|1"),
             QStringLiteral("%1|%2|%3")
                 .arg(esperando)
                 .arg(int(ganhou > 0))
                 .arg(int(ganhou > 0 && relatos[perdeu - 1].vendas.value(disputada.numero).value(0) ==
                                            QString::number(int(FechamentoVendaBalcao::TFimEmissao::Parada)))));
    const auto dinheiroEsperado = [&](int caixa) {
        return DiaLoja_DinheiroEsperado(dia, caixa) + (caixa == ganhou ? disputada.total : Currency());
    };
    const qint64 contado = DiaLoja_Contado(dia);
    vendido[int(contado)] += DiaLoja_Falta; // what the count found missing
    vendido[int(DiaLoja_ProdBanho)] += DiaLoja_VendasServicos; // the ticket paid at the counter
    // The denied note's sale is cancelled: nothing of it is sold.
    const auto vendida = [](const DiaLoja_Venda &v) { return v.tipo != DiaLoja_Tipo::NFCeDenegada; };
    const qint64 vendidas = std::count_if(dia.begin(), dia.end(), vendida);
    for (const DiaLoja_Venda &v : dia) {
        if (!vendida(v)) {
            continue;
        }
        ++porCaixa[v.tipo == DiaLoja_Tipo::Disputado ? ganhou : v.caixa];
        for (const DiaLoja_Item &i : v.itens) {
            vendido[i.produto] += i.qtde;
            unidades += i.qtde;
        }
    }
    for (int n = 0; n < 2; ++n) {
        const int caixa = n + 1;
        const DiaLoja_Relato &r = relatos[n];
        const QString nome = QStringLiteral("register %1: ").arg(caixa);
        EXPECT_TRUE(r.aberto && r.fechado && (caixa != 1 || r.suprido)) << filhos[n].saida.toStdString();
        // The declined card tells why; the close asks for the withdrawal; nothing else is shown all day.
        QStringList mensagens;
        if (caixa == 1) {
            mensagens << QStringLiteral("Transação não aprovada pelo TEF (código 5).");
        }
        if (caixa == perdeu) {
            mensagens << QStringLiteral("Esta venda já foi finalizada em outra estação.");
        }
        mensagens << QStringLiteral("Por favor, realize a sangria para executar o fechamento.");
        EXPECT_EQ(mensagens, r.mensagens) << r.mensagens.join(QLatin1Char('\n')).toStdString();
        qint64 concluidas = 0, cartoes = 0, cartoesAprovados = 0, confirmadasUmaVez = 0;
        Currency troco, trocoEsperado, vendas, emCartao;
        QStringList controles;
        const QMap<QString, int> confirmacoes = DiaLoja_Confirmacoes(*bibliotecas[n]);
        for (const DiaLoja_Venda &v : dia) {
            if ((v.tipo == DiaLoja_Tipo::Disputado ? ganhou : v.caixa) != caixa || !vendida(v)) {
                continue;
            }
            vendas += v.total;
            if (v.tipo == DiaLoja_Tipo::Interrompido) {
                concluidas += r.interrompida > 0;
            } else {
                const QStringList fim = r.vendas.value(v.numero);
                // The note without an answer leaves its sale closed with the note pending.
                const FechamentoVendaBalcao::TFimEmissao esperado = v.tipo == DiaLoja_Tipo::NFCe217
                                                                        ? FechamentoVendaBalcao::TFimEmissao::Pendente
                                                                        : FechamentoVendaBalcao::TFimEmissao::Concluida;
                concluidas += fim.value(0).toInt() == int(esperado) && fim.value(1).toLongLong() > 0;
                troco += Currency::fromSql(fim.value(2));
            }
            trocoEsperado += v.EmDinheiro() ? v.pago - v.NaGaveta() : Currency();
            if (v.PorCartao()) {
                ++cartoes;
                const QString controle = r.cartoes.value(v.numero, QStringLiteral("?"));
                const QString esperado = v.tipo == DiaLoja_Tipo::Recusado ? QString() : v.Controle();
                cartoesAprovados += !esperado.isEmpty() && controle == esperado;
                confirmadasUmaVez += confirmacoes.value(v.Controle()) == (esperado.isEmpty() ? 0 : 1);
                if (!esperado.isEmpty()) {
                    emCartao += v.total;
                    controles << esperado;
                }
            }
        }
        Conferir(nome + QStringLiteral("sales closed"), porCaixa[caixa], concluidas);
        // The receipts asked for, each with its sale's number, and nothing else on the printer.
        const qint64 recibos = std::count_if(
            dia.begin(), dia.end(), [caixa](const DiaLoja_Venda &v) { return v.caixa == caixa && v.Recibo(); });
        const QByteArray bytes = impressoras[size_t(n)]->Encerrar(int(recibos));
        qint64 impressos = 0;
        for (const DiaLoja_Venda &v : dia) {
            if (v.caixa == caixa && v.Recibo()) {
                impressos +=
                    bytes.contains(QStringLiteral("venda: %1")
                                       .arg(r.vendas.value(v.numero).value(1).toLongLong(), 7, 10, QLatin1Char('0'))
                                       .toLatin1());
            }
        }
        Conferir(nome + QStringLiteral("receipts printed|with their sale"), QStringLiteral("%1|%1").arg(recibos),
                 QStringLiteral("%1|%2").arg(bytes.count("Volte Sempre!!!")).arg(impressos));
        Conferir(nome + QStringLiteral("change given"), trocoEsperado, troco);
        Conferir(nome + QStringLiteral("cards approved (declined: none)"), cartoes - (caixa == 1), cartoesAprovados);
        Conferir(nome + QStringLiteral("cards confirmed once (declined: never)"), cartoes, confirmadasUmaVez);
        Conferir(nome + QStringLiteral("card confirmations in all"), qint64(controles.size()),
                 qint64(std::accumulate(confirmacoes.begin(), confirmacoes.end(), 0)));
        controles.sort();
        Conferir(nome + QStringLiteral("card receivables (count|amount|controls match)"),
                 QStringLiteral("%1|%2|1").arg(controles.size()).arg(DiaLoja_Texto(emCartao)), [&] {
                     QSqlQuery q(c.Db());
                     q.setNumericalPrecisionPolicy(QSql::HighPrecision);
                     EXPECT_TRUE(q.exec(QStringLiteral("SELECT NumeroControle, valor FROM contas WHERE tpOrigem = "
                                                       "'MOV' AND codTipoPg = '04' AND idCaixa = %1 ORDER BY "
                                                       "NumeroControle")
                                            .arg(caixa)));
                     QStringList achados;
                     Currency soma;
                     while (q.next()) {
                         achados << q.value(0).toString();
                         soma += Currency::fromSql(q.value(1).toString());
                     }
                     return QStringLiteral("%1|%2|%3")
                         .arg(achados.size())
                         .arg(DiaLoja_Texto(soma))
                         .arg(int(achados == controles));
                 }());
        if (caixa == 1) {
            const QString parada = dia[DiaLoja_Vendas + 1].Controle();
            Conferir(
                QStringLiteral("stopped card sale: finished|confirmations before|after the restart"),
                QStringLiteral("F|0|1"),
                Valor(QStringLiteral("SELECT status FROM vendas WHERE idVenda = %1").arg(r.interrompida)).toString() +
                    QStringLiteral("|%1|%2").arg(antesDoReinicio.value(parada)).arg(confirmacoes.value(parada)));
        }
        const Currency dinheiro = dinheiroEsperado(caixa);
        const Currency recebido = dinheiro - (caixa == 1 ? DiaLoja_Suprimento : Currency());
        const Currency retirada = caixa == 2 ? DiaLoja_Retirada : Currency();
        Conferir(nome + QStringLiteral("cash the count expected"), dinheiro - retirada,
                 r.sistema.value(QStringLiteral("01")));
        Conferir(nome + QStringLiteral("withdrawals (afternoon, closing)|total"),
                 QStringLiteral("%1|%2").arg(caixa == 2 ? 2 : 1).arg(DiaLoja_Texto(dinheiro)),
                 Valor(QStringLiteral("SELECT CONCAT(COUNT(*), '|', ROUND(SUM(valor), 2)) FROM livro_caixa WHERE "
                                      "idCaixa = %1 AND codContasCaixa = 'SAN' AND tipo = 'D'")
                           .arg(caixa))
                     .toString());
        // The drawer holds cash: the card and the term sale are receivables the count never asks for.
        Conferir(nome + QStringLiteral("payment types the count asked for"), QStringLiteral("01"),
                 QStringList(r.sistema.keys()).join(QLatin1Char(' ')));
        Conferir(nome + QStringLiteral("report: total sales"), vendas + DiaLoja_ServicosVendidos(caixa),
                 r.Total(QStringLiteral("Total vendas:")));
        Conferir(nome + QStringLiteral("report: total receipts"), recebido,
                 r.Total(QStringLiteral("Total recebimentos:")));
        Conferir(nome + QStringLiteral("report: supplies"), caixa == 1 ? DiaLoja_Suprimento : Currency(),
                 r.Total(QStringLiteral("Total suprimentos:")));
        Conferir(nome + QStringLiteral("report: closing withdrawal"), dinheiro,
                 r.Total(QStringLiteral("Total sangrias:")));
        Conferir(nome + QStringLiteral("report: grand total"), Currency(), r.Total(QStringLiteral("Total Geral:")));
        Conferir(nome + QStringLiteral("count differences posted"), qint64(0),
                 Valor(QStringLiteral("SELECT COUNT(*) FROM livro_caixa WHERE idCaixa = %1 AND codContasCaixa IN "
                                      "('BE', 'BS')")
                           .arg(caixa))
                     .toLongLong());
        Conferir(nome + QStringLiteral("cash book: sales in money less reversals"), recebido,
                 Dinheiro(QStringLiteral("SELECT COALESCE(SUM(IF(codContasCaixa = 'VEN', valor, -valor)), 0) FROM "
                                         "livro_caixa WHERE idCaixa = %1 AND ((tipo = 'C' AND codContasCaixa = 'VEN' "
                                         "AND LOCATE('[PgCred]', historico) = 0) OR (tipo = 'D' AND codContasCaixa = "
                                         "'EST'))")
                              .arg(caixa)));
        Conferir(nome + QStringLiteral("cash book: balance at the end of the day"), Currency(),
                 Dinheiro(QStringLiteral("SELECT COALESCE(SUM(IF(tipo = 'C', valor, -valor)), 0) FROM livro_caixa "
                                         "WHERE idCaixa = %1 AND DATE(dtLancamento) = CURDATE()")
                              .arg(caixa)));
        Conferir(nome + QStringLiteral("session closed by its operator"), QStringLiteral("1"),
                 Valor(QStringLiteral("SELECT COUNT(*) FROM entrada_operadores eo JOIN acesso_operadores ao ON "
                                      "ao.idOperador = eo.idOprFechamento WHERE eo.idCaixa = %1 AND eo.dtHrSaida IS "
                                      "NOT NULL AND ao.login = '%2'")
                           .arg(caixa)
                           .arg(QLatin1String(DiaLoja_Operadores[n].login)))
                     .toString());
    }
    Conferir(QStringLiteral("safe: cash book balance of the day"),
             dinheiroEsperado(1) + dinheiroEsperado(2) - DiaLoja_Suprimento,
             Dinheiro(QStringLiteral("SELECT COALESCE(SUM(IF(tipo = 'C', valor, -valor)), 0) FROM livro_caixa "
                                     "WHERE idCaixa = %1")
                          .arg(DiaLoja_Cofre)));
    Conferir(QStringLiteral("sales finished"), vendidas + DiaLoja_VendasServicos,
             Valor(QStringLiteral("SELECT COUNT(*) FROM vendas WHERE status = 'F'")).toLongLong());
    Conferir(QStringLiteral("sale movements (one per sale)"),
             QStringLiteral("%1|%1").arg(vendidas + DiaLoja_VendasServicos),
             Valor(QStringLiteral("SELECT CONCAT(COUNT(*), '|', COUNT(DISTINCT idVenda)) FROM movimentacao WHERE "
                                  "idVenda IS NOT NULL AND stMov <> 'C'"))
                 .toString());
    const qint64 aprovados = std::count_if(dia.begin(), dia.end(), [](const DiaLoja_Venda &v) {
        return v.tipo == DiaLoja_Tipo::Cartao || v.tipo == DiaLoja_Tipo::Interrompido;
    });
    // The customer's: the credit line settled from his balance, the purchase on account open.
    Conferir(QStringLiteral("customer: credit used|balance after"),
             DiaLoja_Texto(DiaLoja_CreditoUsado) + QLatin1Char('|') +
                 DiaLoja_Texto(DiaLoja_CreditoInicial - DiaLoja_CreditoUsado),
             DiaLoja_Texto(Dinheiro(QStringLiteral("SELECT COALESCE(SUM(vValor), 0) FROM diferenca WHERE idPessoa = %1 "
                                                   "AND tipo = 'D'")
                                        .arg(DiaLoja_Cliente))) +
                 QLatin1Char('|') +
                 DiaLoja_Texto(Dinheiro(QStringLiteral("SELECT SUM(IF(tipo = 'C', vValor, -vValor)) FROM diferenca "
                                                       "WHERE idPessoa = %1")
                                            .arg(DiaLoja_Cliente))));
    const DiaLoja_Venda &aPrazo =
        *std::find_if(dia.begin(), dia.end(), [](const DiaLoja_Venda &v) { return v.tipo == DiaLoja_Tipo::Prazo; });
    Conferir(QStringLiteral("customer: on account, open receivables|amount"),
             QStringLiteral("1|") + DiaLoja_Texto(aPrazo.total),
             Valor(QStringLiteral("SELECT CONCAT(COUNT(*), '|', ROUND(COALESCE(SUM(valor), 0), 2)) FROM contas WHERE "
                                  "tpOrigem = 'MOV' AND codTipoPg = '05' AND status <> 'P' AND idPessoa = %1")
                       .arg(DiaLoja_Cliente))
                 .toString());
    Conferir(QStringLiteral("sales' receivables (all|cards and on account open|the denied sale's cancelled)"),
             QStringLiteral("%1|%2|1").arg(dia.size() + 1 + DiaLoja_VendasServicos).arg(aprovados + 1),
             Valor(QStringLiteral("SELECT CONCAT(COUNT(*), '|', SUM(c.status = 'A'), '|', SUM(c.status = 'C')) FROM "
                                  "contas c JOIN movimentacao m ON c.tpOrigem = 'MOV' AND c.idOrigem = "
                                  "m.idMovimentacao"))
                 .toString());
    Conferir(QStringLiteral("units sold (movement items)"), unidades + DiaLoja_VendasServicos,
             Valor(QStringLiteral("SELECT ROUND(COALESCE(SUM(i.qtde), 0)) FROM itens i JOIN movimentacao m ON "
                                  "m.idMovimentacao = i.idMovimentacao WHERE m.idVenda IS NOT NULL AND m.stMov <> "
                                  "'C'"))
                 .toLongLong());
    Conferir(QStringLiteral("stock count: adjustment out|product's stock"),
             QStringLiteral("%1|%2").arg(DiaLoja_Falta).arg(DiaLoja_EstoqueInicial - vendido.value(int(contado))),
             Valor(QStringLiteral("SELECT CONCAT(ROUND(SUM(i.qtde)), '|', (SELECT ROUND(estoque) FROM produtos_estoque "
                                  "WHERE idProduto = %1)) FROM itens i JOIN movimentacao m ON m.idMovimentacao = "
                                  "i.idMovimentacao WHERE m.tpNota = 'AJU' AND m.modoMov = 'S' AND i.idProduto = %1")
                       .arg(contado))
                 .toString());

    // The NFC-e: what the authority received and authorised against what the sales asked for.
    const auto chaveDe = [](const QByteArray &m) { return QString::fromLatin1(m.mid(m.indexOf("Id=\"NFe") + 7, 44)); };
    const auto vendaDe = [&](const DiaLoja_Venda &v) {
        const int caixa = v.tipo == DiaLoja_Tipo::Disputado ? ganhou : v.caixa;
        return relatos[caixa - 1].vendas.value(v.numero);
    };
    const auto mov = [&](int numero, const char *campos) {
        return Valor(QStringLiteral("SELECT CONCAT_WS('|', %1) FROM movimentacao WHERE idMovimentacao = %2")
                         .arg(QLatin1String(campos))
                         .arg(vendaDe(dia[numero]).value(3).toLongLong()))
            .toString();
    };
    QStringList pedidas; // the sales that asked for an NFC-e and kept it, by their key
    for (const DiaLoja_Venda &v : dia) {
        if (v.NFCe() && vendida(v)) {
            pedidas << vendaDe(v).value(1);
        }
    }
    const QList<ServidorSefazTeste::Pedido> envios = sefaz->Pedidos("nfeAutorizacaoLote");
    QMap<QString, QList<QByteArray>> porChave;
    qint64 foraDoSchema = 0;
    for (const ServidorSefazTeste::Pedido &p : envios) {
        porChave[chaveDe(p.Mensagem)] << p.Mensagem;
        QStringList erros;
        foraDoSchema += !TValidadorSchemaNFe::Validar(p.Mensagem, NotaTeste::PastaSchemas(),
                                                      QStringLiteral("enviNFe_v4.00.xsd"), erros);
    }
    Conferir(QStringLiteral("NFC-e: asked for|authorised at the authority|in effect with their key"),
             QStringLiteral("%1|%1|%1").arg(pedidas.size()),
             QStringLiteral("%1|%2|").arg(pedidas.size()).arg(sefaz->Autorizacoes()) +
                 Valor(QStringLiteral("SELECT COUNT(*) FROM movimentacao WHERE tpNota = 'NFCe' AND stMov = 'E' AND "
                                      "LENGTH(chaveNFe) = 44"))
                     .toString());
    // Every note goes once, but the one without an answer, sent again with the same bytes; the
    // denied one goes once too.
    qint64 duasVezes = 0, mesmosBytes = 0;
    for (const auto &[chave, m] : porChave.asKeyValueRange()) {
        duasVezes += m.size() > 1;
        mesmosBytes += m.size() == 2 && m[0] == m[1];
    }
    Conferir(QStringLiteral("NFC-e: sends|distinct keys|sent twice (same bytes)"),
             QStringLiteral("%1|%2|1 (1)").arg(pedidas.size() + 2).arg(pedidas.size() + 1),
             QStringLiteral("%1|%2|%3 (%4)").arg(envios.size()).arg(porChave.size()).arg(duasVezes).arg(mesmosBytes));
    Conferir(QStringLiteral("NFC-e: sends off the schema (here|at the authority, with signatures)"),
             QStringLiteral("0|0"), QStringLiteral("%1|%2").arg(foraDoSchema).arg(sefaz->Problemas().size()));
    {
        // Each kept note's key on its sale's movement, and sent to the authority.
        QSqlQuery k(c.Db());
        ASSERT_TRUE(k.exec(QStringLiteral("SELECT idVenda, chaveNFe FROM movimentacao WHERE tpNota = 'NFCe' AND stMov "
                                          "= 'E' ORDER BY idVenda")));
        QStringList achadas;
        qint64 semEnvio = 0;
        while (k.next()) {
            achadas << k.value(0).toString();
            semEnvio += !porChave.contains(k.value(1).toString());
        }
        std::sort(pedidas.begin(), pedidas.end(),
                  [](const QString &a, const QString &b) { return a.toLongLong() < b.toLongLong(); });
        Conferir(QStringLiteral("NFC-e: sales whose note is missing|not asked for|key never sent"),
                 QStringLiteral("0|0|0"),
                 QStringLiteral("%1|%2|%3")
                     .arg(std::count_if(pedidas.begin(), pedidas.end(),
                                        [&](const QString &id) { return !achadas.contains(id); }))
                     .arg(std::count_if(achadas.begin(), achadas.end(),
                                        [&](const QString &id) { return !pedidas.contains(id); }))
                     .arg(semEnvio));
    }
    Conferir(QStringLiteral("fiscal documents: sales with two in effect"), qint64(0),
             Valor(QStringLiteral("SELECT COUNT(*) FROM (SELECT idVenda FROM movimentacao WHERE idVenda IS NOT NULL "
                                  "AND stMov <> 'C' GROUP BY idVenda HAVING COUNT(*) > 1) d"))
                 .toLongLong());
    const QList<ServidorSefazTeste::Pedido> consultas = sefaz->Pedidos("nfeConsultaNF");
    const int derrubada = DiaLoja_Vendas + 2, semResposta = DiaLoja_Vendas + 3;
    Conferir(QStringLiteral("NFC-e answer dropped: closed|in effect|sent once|asked by key"), QStringLiteral("0|E|1|1"),
             vendaDe(dia[derrubada]).value(0) + QLatin1Char('|') + mov(derrubada, "stMov") +
                 QStringLiteral("|%1|%2")
                     .arg(porChave.value(mov(derrubada, "chaveNFe")).size())
                     .arg(int(std::any_of(consultas.begin(), consultas.end(), [&](const ServidorSefazTeste::Pedido &p) {
                         return p.Mensagem.contains(mov(derrubada, "chaveNFe").toLatin1());
                     }))));
    Conferir(QStringLiteral("NFC-e 217 after a time-out: closed pending|sent again|in effect"), QStringLiteral("2|0|E"),
             vendaDe(dia[semResposta]).value(0) + QLatin1Char('|') + relatos[0].reenvio + QLatin1Char('|') +
                 mov(semResposta, "stMov"));
    // The denied note's sale (cancelled, so the close no longer names its keys): found by its note.
    const QString negada = Valor(QStringLiteral("SELECT CONCAT_WS('|', COUNT(*), MAX(v.status), MAX(m.stMov), "
                                                "MAX(LEFT(m.motivoCancelamento, 16)), MAX(m.chaveNFe)) FROM "
                                                "movimentacao m JOIN vendas v ON v.idVenda = m.idVenda WHERE "
                                                "m.tpNota = 'NFCe' AND m.stMov = 'C'"))
                               .toString();
    Conferir(QStringLiteral("NFC-e denied: notes|sale|movement|kept as denied|sent|cash reversed"),
             QStringLiteral("1|C|C|USO DENEGADO 302|1|") + DiaLoja_Texto(dia[DiaLoja_Vendas + 4].total),
             negada.section(QLatin1Char('|'), 0, 3) +
                 QStringLiteral("|%1|").arg(porChave.value(negada.section(QLatin1Char('|'), 4, 4)).size()) +
                 DiaLoja_Texto(Dinheiro(QStringLiteral("SELECT COALESCE(SUM(valor), 0) FROM livro_caixa WHERE "
                                                       "codContasCaixa = 'EST' AND tipo = 'D'"))));

    // The CF-e: each sale that asked for one sent to its register's SAT once, the unanswered one
    // found by its session, each coupon's key on its sale's movement.
    if (DiaLoja_ComCFe()) {
        QStringList pedidosCFe, chavesCFe;
        for (const DiaLoja_Venda &v : dia) {
            if (v.CFe()) {
                pedidosCFe << vendaDe(v).value(1);
                chavesCFe << DiaLoja_Estacao::DiaLoja_ChaveCFe(v);
            }
        }
        qint64 envios = 0, consultas = 0;
        QMap<QString, int> sessoes;
        for (const auto &b : sats) {
            for (const QString &l : b->Linhas(QStringLiteral("registro.txt"))) {
                envios += l.startsWith(QLatin1String("EnviarDadosVenda|"));
                consultas += l.startsWith(QLatin1String("ConsultarNumeroSessao|"));
                if (l.startsWith(QLatin1String("EnviarDadosVenda|"))) {
                    ++sessoes[QString::number(&b - &sats.front()) + l.section(QLatin1Char('|'), 1, 1)];
                }
            }
        }
        Conferir(QStringLiteral("CF-e: asked for|sent to the SAT|distinct sessions|asked by session"),
                 QStringLiteral("%1|%1|%1|1").arg(pedidosCFe.size()),
                 QStringLiteral("%1|%2|%3|%4").arg(pedidosCFe.size()).arg(envios).arg(sessoes.size()).arg(consultas));
        QSqlQuery k(c.Db());
        ASSERT_TRUE(k.exec(QStringLiteral("SELECT m.idVenda, m.chaveNFe, v.chaveCFe FROM movimentacao m JOIN vendas v "
                                          "ON v.idVenda = m.idVenda WHERE m.tpNota = 'CFe' AND m.stMov = 'E'")));
        qint64 semPedido = 0, chaveErrada = 0, achadas = 0;
        while (k.next()) {
            ++achadas;
            const qsizetype i = pedidosCFe.indexOf(k.value(0).toString());
            semPedido += i < 0;
            chaveErrada += i < 0 || k.value(1).toString() != chavesCFe[i] || k.value(2).toString() != chavesCFe[i];
        }
        Conferir(QStringLiteral("CF-e: in effect|not asked for|key not the coupon's"),
                 QStringLiteral("%1|0|0").arg(pedidosCFe.size()),
                 QStringLiteral("%1|%2|%3").arg(achadas).arg(semPedido).arg(chaveErrada));
    }

    // The pet-shop and clinic work of the day.
    DiaLoja_ConferirServicos([this](const QString &o, const QString &e, const QString &f) { Conferir(o, e, f); },
                             [this](const QString &sql) { return Valor(sql).toString(); });

    // Stock per product: seeded minus sold, in the stock table and by the movements.
    qint64 tabelaDiverge = 0, movimentosDiverge = 0;
    QSqlQuery q(c.Db());
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT p.idProduto, ROUND(pe.estoque), ROUND(COALESCE((SELECT SUM(i.qtde) FROM "
                                      "itens i JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao WHERE "
                                      "i.idProduto = p.idProduto AND m.stMov <> 'C'), 0)) FROM produtos p JOIN "
                                      "produtos_estoque pe ON pe.idProduto = p.idProduto")))
        << q.lastError().text().toStdString();
    qint64 produtos = 0;
    while (q.next()) {
        ++produtos;
        const int id = q.value(0).toInt();
        const qint64 esperado = DiaLoja_EstoqueInicial - vendido.value(id);
        tabelaDiverge += q.value(1).toLongLong() != esperado;
        movimentosDiverge += DiaLoja_EstoqueInicial - q.value(2).toLongLong() != esperado;
    }
    Conferir(QStringLiteral("stock rows"), qint64(DiaLoja_Produtos + DiaLoja_ProdutosServicos), produtos);
    Conferir(QStringLiteral("stock: products off in the stock table"), qint64(0), tabelaDiverge);
    Conferir(QStringLiteral("stock: products off by their movements"), qint64(0), movimentosDiverge);
    // The afternoon's bank return and the cash book of the day, on the back office (DiaLojaBanco.h),
    // two more workstations writing the return off at once.
    variaveis << qMakePair(QStringLiteral("KELMORA_DIA_RETORNO"), DiaLoja_ArquivoRetorno(home.path()));
    for (const QStringList &l :
         DiaLoja_BancoECaixa(home.path(), dinheiroEsperado(1) + dinheiroEsperado(2) - DiaLoja_Suprimento,
                             [&rodar] { return rodar("Retorno", 2); })) {
        Conferir(l[0], l[1], l[2]);
    }
    // The month's SPED EFD written from the day: block C's NFC-e are the day's, and the counts of
    // block 9 and of each block's closing register are the file's own.
    {
        Empresa = EFDTeste::EmpresaTeste();
        UEFD::TEFD efd(&c);
        efd.DataInicio = QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1);
        efd.DataFim = efd.DataInicio.addMonths(1).addDays(-1);
        efd.GravarDadosLMC = false; // no fuel in a pet shop
        EFDTeste::TProgressoGravado progresso;
        efd.SetProgresso(&progresso);
        const QString arquivo = QDir(home.path()).filePath(QStringLiteral("EFD.txt"));
        const QString gravado = efd.Salvar(arquivo);
        QFile f(arquivo);
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        Conferir(QStringLiteral("SPED: written without errors|layout checker's findings"), QStringLiteral("1|0"),
                 QStringLiteral("%1|%2")
                     .arg(int(gravado == arquivo && efd.GeradoSemErros()))
                     .arg(VerificarEFD::Verificar(bytes).size()));
        QStringList linhas = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QMap<QString, qint64> porRegistro, porBloco;
        QStringList chavesC100, denegadasC100;
        qint64 declarados = 0, contagensErradas = 0, blocosErrados = 0, total = -1;
        for (const QString &l : linhas) {
            const QStringList campos = l.split(QLatin1Char('|'));
            ++porRegistro[campos.value(1)];
            ++porBloco[campos.value(1).left(1)];
            // C100: the note's model (5th field), its situation (6th) and its key (9th).
            if (campos.value(1) == QLatin1String("C100") && campos.value(5) == QLatin1String("65") &&
                campos.value(6) == QLatin1String("00")) {
                chavesC100 << campos.value(9);
            }
            if (campos.value(1) == QLatin1String("C100") && campos.value(5) == QLatin1String("65") &&
                campos.value(6) == QLatin1String("04")) {
                denegadasC100 << campos.value(9);
            }
        }
        for (const QString &l : linhas) {
            const QStringList campos = l.split(QLatin1Char('|'));
            if (campos.value(1) == QLatin1String("9900")) {
                ++declarados;
                contagensErradas += campos.value(3).toLongLong() != porRegistro.value(campos.value(2));
            } else if (campos.value(1).endsWith(QLatin1String("990")) && campos.value(1).size() == 4) {
                blocosErrados += campos.value(2).toLongLong() != porBloco.value(campos.value(1).left(1));
            } else if (campos.value(1) == QLatin1String("9999")) {
                total = campos.value(2).toLongLong();
            }
        }
        QSqlQuery k(c.Db());
        ASSERT_TRUE(k.exec(QStringLiteral("SELECT chaveNFe FROM movimentacao WHERE tpNota = 'NFCe' AND stMov = 'E' "
                                          "ORDER BY chaveNFe")));
        QStringList chavesDia;
        while (k.next()) {
            chavesDia << k.value(0).toString();
        }
        chavesC100.sort();
        Conferir(QStringLiteral("SPED block C: NFC-e in effect (C100 mod 65 sit 00)|keys the day's"),
                 QStringLiteral("%1|1").arg(chavesDia.size()),
                 QStringLiteral("%1|%2").arg(chavesC100.size()).arg(int(chavesC100 == chavesDia)));
        Conferir(QStringLiteral("SPED block C: denied NFC-e (C100 mod 65 sit 04)|its key"), QStringLiteral("1|1"),
                 QStringLiteral("%1|%2")
                     .arg(denegadasC100.size())
                     .arg(int(denegadasC100.value(0) == negada.section(QLatin1Char('|'), 4, 4))));
        Conferir(QStringLiteral("SPED 9900: registers declared|counts off|x990 counts off|9999 = lines"),
                 QStringLiteral("%1|0|0|%2").arg(porRegistro.size()).arg(linhas.size()),
                 QStringLiteral("%1|%2|%3|%4").arg(declarados).arg(contagensErradas).arg(blocosErrados).arg(total));
    }
    Imprimir(double(relogio.elapsed()) / 1000.0);
}

} // namespace Teste_DiaLoja
