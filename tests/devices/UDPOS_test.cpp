// The DPOS client against a stand-in driver library built in the test tree: the fixed-width
// arguments of each call, the instalment dates, the receipt files the library writes, the
// positions of its log records, the brand map, result codes other than 0, and a library that is
// missing or may not be loaded.
#include "BibliotecaTeste.h"
#include "ScriptedPresenter.h"
#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/UConfig.h"
#include "core/UIniFile.h"
#include "devices/UDPOS.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace Teste_UDPOS {

namespace {

class UDPOSTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("KELMORA_HOME", home.path().toUtf8());
        ScriptedPresenter::Install();
        biblioteca = std::make_unique<BibliotecaTeste>(QStringLiteral(KELMORA_FAKE_DPOS));
        cupons = biblioteca->Arquivo(QStringLiteral("cupons"));
        ASSERT_TRUE(QDir().mkpath(cupons));
        qputenv("KELMORA_FAKE_DPOS_CENARIO", biblioteca->Arquivo(QStringLiteral("cenario.txt")).toUtf8());
        qputenv("KELMORA_FAKE_DPOS_REGISTRO", biblioteca->Arquivo(QStringLiteral("registro.txt")).toUtf8());
        SetConfigFileName(home.filePath(QStringLiteral("ZUVO.cfg")));
        TConfigIni::DeleteInstance();
        TTEF *tef = TConfigIni::GetInstance()->TEF();
        tef->SetBibliotecaDPOS(biblioteca->Caminho());
        tef->SetCaminhoCupom(cupons);
        tef->SetPDV(1);
        Cenario({});
        dpos = std::make_unique<TDPOS>();
        dpos->Hoje = [] { return QDate(2024, 11, 20); };
    }
    void TearDown() override
    {
        dpos.reset();
        TConfigIni::DeleteInstance();
        qunsetenv("KELMORA_FAKE_DPOS_CENARIO");
        qunsetenv("KELMORA_FAKE_DPOS_REGISTRO");
        qunsetenv("KELMORA_HOME");
    }

    // The scenario: a receipt for control number 000123 unless the lines say otherwise.
    void Cenario(QStringList linhas)
    {
        linhas.prepend(QStringLiteral("comprovante.arquivo=") + QDir(cupons).filePath(QStringLiteral("000123.001")));
        linhas.prepend(QStringLiteral("comprovante.texto=  VIA CLIENTE\\nCARTAO ****1234\\n"));
        biblioteca->Escrever(QStringLiteral("cenario.txt"), linhas.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }
    // The calls the library received, without its load and unload marks.
    QStringList Chamadas() const
    {
        QStringList out;
        for (const QString &l : biblioteca->Linhas(QStringLiteral("registro.txt"))) {
            if (l != QLatin1String("carregada") && l != QLatin1String("liberada")) {
                out << l;
            }
        }
        return out;
    }
    QStringList ChamadasDe(const QString &exportacao) const
    {
        QStringList out;
        for (const QString &l : Chamadas()) {
            if (l.startsWith(exportacao + QLatin1Char('|')) || l == exportacao) {
                out << l;
            }
        }
        return out;
    }
    QString ErrorLog() const
    {
        QFile f(ErrorLogFileName(QDate::currentDate()));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    static TTransacao Credito(Currency valor, UTEF::TTipoOperacao modo, int parcelas)
    {
        TTransacao t;
        t.NomeFormaPG = QStringLiteral("CARTAO CREDITO");
        t.Tipo = ttCredito;
        t.Valor = valor;
        t.TipoOperacao = modo;
        t.NumeroParcelas = parcelas;
        return t;
    }
    // A log record of the library with the given texts at their positions (counted from 1).
    static QString Registro(std::initializer_list<std::pair<int, QString>> campos)
    {
        QString r(266, QLatin1Char(' '));
        for (const auto &[posicao, texto] : campos) {
            r.replace(posicao - 1, texto.size(), texto);
        }
        return r;
    }

    QTemporaryDir home;
    std::unique_ptr<BibliotecaTeste> biblioteca;
    QString cupons;
    std::unique_ptr<TDPOS> dpos;
};

TEST_F(UDPOSTest, CreditPassesFixedWidthTextsAndKeepsTheApprovedTransaction)
{
    TTransacao t = Credito(Currency::fromRaw(123400), UTEF::toFL, 3);
    ASSERT_TRUE(dpos->EfetuaTransacao(t));

    const QStringList esperadas = {QStringLiteral("TransacaoCartaoCreditoCompleta|000000001234|000000|      |FL|03|"
                                                  "000000000000|000000000000|N|"),
                                   QStringLiteral("ObtemLogUltimaTransacao|"),
                                   QStringLiteral("ObtemLogUltimaTransacao|LOGESTENDIDO")};
    EXPECT_EQ(esperadas, Chamadas());
    // The library is loaded for the operation and let go afterwards.
    const QStringList registro = biblioteca->Linhas(QStringLiteral("registro.txt"));
    EXPECT_EQ(QStringLiteral("carregada"), registro.first());
    EXPECT_EQ(QStringLiteral("liberada"), registro.last());

    EXPECT_EQ(QStringLiteral("000123"), dpos->GetNumControle());
    TListaTransacoesEfetuadas &lista = dpos->GetTransacoesEfetuadas();
    ASSERT_EQ(1, lista.Count());
    const TTransacaoEfetuada &e = lista.Items(0);
    EXPECT_EQ(QStringLiteral("000123"), e.NumeroControle());
    EXPECT_EQ(QStringLiteral("CARTAO CREDITO"), e.FormaPgto());
    EXPECT_EQ(3, e.QtdeParcelas());
    EXPECT_EQ(Currency::fromRaw(123400), e.ValorOperacao());
    EXPECT_FALSE(e.ImpressoCCD());
    EXPECT_EQ(ttCredito, e.Tipo());
    EXPECT_EQ((QStringList{QStringLiteral("  VIA CLIENTE"), QStringLiteral("CARTAO ****1234")}), e.Comprovante1Via());
    EXPECT_TRUE(e.Comprovante2Via().isEmpty());
    EXPECT_TRUE(QFile::exists(lista.ArquivoDeDados()));
    EXPECT_EQ(tiVenda, dpos->TipoImpressao);
}

TEST_F(UDPOSTest, VoucherAndServiceFeeTakeTheirOwnFields)
{
    TTransacao t = Credito(Currency(50), UTEF::toAV, 1);
    t.Tipo = ttVoucher;
    t.COO = 4321;
    ASSERT_TRUE(dpos->EfetuaTransacao(t));
    EXPECT_EQ(QStringList{QStringLiteral("TransacaoCartaoVoucherCompleta|000000005000|004321|      |")},
              ChamadasDe(QStringLiteral("TransacaoCartaoVoucherCompleta")));

    TTransacao c = Credito(Currency(10), UTEF::toAV, 1);
    c.ValorTaxaServicos = Currency::fromRaw(25000);
    ASSERT_TRUE(dpos->EfetuaTransacao(c));
    EXPECT_EQ(QStringList{QStringLiteral("TransacaoCartaoCreditoCompleta|000000001000|000000|      |AV|01|000000000000|"
                                         "000000000250|N|")},
              ChamadasDe(QStringLiteral("TransacaoCartaoCreditoCompleta")));
    EXPECT_EQ(2, dpos->GetTransacoesEfetuadas().Count());
}

TEST_F(UDPOSTest, DebitCallsOncePerInstalmentWithItsDate)
{
    struct Case
    {
        UTEF::TTipoOperacao modo;
        int parcelas;
        QStringList datas;
    };
    const Case cases[] = {
        {UTEF::toAV, 1, {QStringLiteral("00000000")}},
        {UTEF::toPD, 1, {QStringLiteral("15012025")}},
        {UTEF::toPD, 2, {QStringLiteral("15012025"), QStringLiteral("15012025")}},
    };
    for (const Case &c : cases) {
        QFile::remove(biblioteca->Arquivo(QStringLiteral("registro.txt")));
        TTransacao t = Credito(Currency(30), c.modo, c.parcelas);
        t.Tipo = ttDebito;
        t.Data = QDateTime(QDate(2025, 1, 15), QTime(10, 0));
        ASSERT_TRUE(dpos->EfetuaTransacao(t)) << c.modo;
        const QStringList chamadas = ChamadasDe(QStringLiteral("TransacaoCartaoDebitoCompleta"));
        ASSERT_EQ(c.datas.size(), chamadas.size()) << c.modo;
        for (int i = 0; i < chamadas.size(); ++i) {
            EXPECT_EQ(QStringLiteral("TransacaoCartaoDebitoCompleta|000000003000|000000|%1|%2|%3|%4|%5|000000000000|"
                                     "000000000000|N|")
                          .arg(i == 0 ? QStringLiteral("      ") : QStringLiteral("000123"), CodigoOperacaoDPOS(c.modo),
                               QString::number(c.parcelas).rightJustified(2, QLatin1Char('0')),
                               QString::number(i + 1).rightJustified(2, QLatin1Char('0')), c.datas[i]),
                      chamadas[i])
                << c.modo << i;
        }
    }
}

// The driver has no operation code of a debit in instalments: such a debit is refused before the
// library is loaded, and never goes as a credit in instalments ("PC").
TEST_F(UDPOSTest, ADebitInInstalmentsIsRefusedBeforeAnythingIsSent)
{
    for (int parcelas : {1, 3}) {
        QFile::remove(biblioteca->Arquivo(QStringLiteral("registro.txt")));
        TTransacao t = Credito(Currency(30), UTEF::toPA, parcelas);
        t.Tipo = ttDebito;
        try {
            dpos->EfetuaTransacao(t);
            ADD_FAILURE() << parcelas;
        } catch (const Exception &e) {
            EXPECT_EQ(QStringLiteral("O DPOS não aceita débito parcelado: escolha débito à vista ou pré-datado."),
                      e.message());
        }
        EXPECT_TRUE(biblioteca->Linhas(QStringLiteral("registro.txt")).isEmpty())
            << biblioteca->Linhas(QStringLiteral("registro.txt")).join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(0, dpos->GetTransacoesEfetuadas().Count());
    }
    // A credit in instalments financed by the store still goes with its own code.
    TTransacao c = Credito(Currency(30), UTEF::toFL, 3);
    ASSERT_TRUE(dpos->EfetuaTransacao(c));
    EXPECT_EQ(1, ChamadasDe(QStringLiteral("TransacaoCartaoCreditoCompleta")).size());
}

TEST_F(UDPOSTest, OnlyCodeZeroApproves)
{
    struct Case
    {
        const char *cenario;
        TTipoTransacao tipo;
        int parcelas;
        QString mensagem;
        int chamadasDebito;
    };
    const Case cases[] = {
        {"retorno.TransacaoCartaoCreditoCompleta=5", ttCredito, 1,
         QStringLiteral("Transação não aprovada pelo TEF (código 5)."), 0},
        {"retorno.TransacaoCartaoCreditoCompleta=11", ttCredito, 1, QStringLiteral("Transação não efetuada."), 0},
        {"retorno.TransacaoCartaoVoucherCompleta=-1", ttVoucher, 1,
         QStringLiteral("Transação não aprovada pelo TEF (código -1)."), 0},
        // A debit is paid only when every instalment was: the second refusal ends it.
        {"retorno.TransacaoCartaoDebitoCompleta=0,5,0", ttDebito, 3,
         QStringLiteral("Transação não aprovada pelo TEF (código 5)."), 2},
        {"retorno.TransacaoCartaoDebitoCompleta=0,0,11", ttDebito, 3, QStringLiteral("Transação não efetuada."), 3},
    };
    for (const Case &c : cases) {
        QFile::remove(biblioteca->Arquivo(QStringLiteral("registro.txt")));
        Cenario({QString::fromLatin1(c.cenario)});
        TTransacao t = Credito(Currency(10), c.tipo == ttDebito ? UTEF::toPD : UTEF::toAV, c.parcelas);
        t.Tipo = c.tipo;
        try {
            dpos->EfetuaTransacao(t);
            ADD_FAILURE() << c.cenario;
        } catch (const Exception &e) {
            EXPECT_EQ(c.mensagem, e.message()) << c.cenario;
        }
        EXPECT_EQ(0, dpos->GetTransacoesEfetuadas().Count()) << c.cenario;
        EXPECT_EQ(c.chamadasDebito, ChamadasDe(QStringLiteral("TransacaoCartaoDebitoCompleta")).size()) << c.cenario;
        EXPECT_TRUE(ChamadasDe(QStringLiteral("ObtemLogUltimaTransacao")).isEmpty()) << c.cenario;
        EXPECT_EQ(QStringLiteral("liberada"), biblioteca->Linhas(QStringLiteral("registro.txt")).last()) << c.cenario;
    }
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("ListaTransacoesEfetuadas.ini"))));
}

TEST_F(UDPOSTest, AnApprovalWithoutControlNumberIsUndoneAndNotListed)
{
    struct Case
    {
        const char *nome;
        QStringList cenario;
        TTipoTransacao tipo;
        QString mensagem;
    };
    const QString desfeita = QStringLiteral(
        "O TEF aprovou a transação sem número de controle: ela foi desfeita e o cartão não foi cobrado. Passe o "
        "cartão novamente.");
    const Case cases[] = {
        {"crédito sem número", {QStringLiteral("controle=")}, ttCredito, desfeita},
        {"crédito com brancos", {QStringLiteral("controle=      ")}, ttCredito, desfeita},
        {"débito", {QStringLiteral("controle=")}, ttDebito, desfeita},
        {"voucher", {QStringLiteral("controle=")}, ttVoucher, desfeita},
        {"desfazer recusado",
         {QStringLiteral("controle="), QStringLiteral("retorno.FinalizaTransacao=11")},
         ttCredito,
         QStringLiteral("O TEF aprovou a transação sem número de controle e não a desfez (código 11): ela não vale "
                        "como pagamento e será desfeita quando o sistema for aberto novamente.")},
    };
    for (const Case &c : cases) {
        QFile::remove(biblioteca->Arquivo(QStringLiteral("registro.txt")));
        Cenario(c.cenario);
        TTransacao t = Credito(Currency(10), UTEF::toAV, 1);
        t.Tipo = c.tipo;
        try {
            dpos->EfetuaTransacao(t);
            ADD_FAILURE() << c.nome;
        } catch (const Exception &e) {
            EXPECT_EQ(c.mensagem, e.message()) << c.nome;
        }
        // Undone while the library was loaded, nothing confirmed, nothing listed or kept.
        const QStringList registro = biblioteca->Linhas(QStringLiteral("registro.txt"));
        const qsizetype undo = registro.indexOf(QStringLiteral("FinalizaTransacao"));
        ASSERT_GT(undo, 0) << c.nome;
        EXPECT_EQ(QStringLiteral("liberada"), registro.last()) << c.nome;
        EXPECT_GT(registro.indexOf(QStringLiteral("liberada")), undo) << c.nome;
        for (const char *confirma : {"ConfirmaCartaoCredito", "ConfirmaCartaoDebito", "ConfirmaCartaoVoucher"}) {
            EXPECT_TRUE(ChamadasDe(QString::fromLatin1(confirma)).isEmpty()) << c.nome;
        }
        EXPECT_EQ(0, dpos->GetTransacoesEfetuadas().Count()) << c.nome;
        EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("ListaTransacoesEfetuadas.ini")))) << c.nome;
    }
    EXPECT_TRUE(ErrorLog().contains(QStringLiteral("aprovação sem número de controle"))) << ErrorLog().toStdString();
}

// After a card of the sale already listed, the library's undo would take that card too: the
// approval without control number is left out and undone by the undo that ends the sale, after
// the listed card is confirmed.
TEST_F(UDPOSTest, AnApprovalWithoutControlNumberAfterAListedCardIsUndoneAtTheSalesEnd)
{
    TTransacao primeiro = Credito(Currency(10), UTEF::toAV, 1);
    ASSERT_TRUE(dpos->EfetuaTransacao(primeiro));
    Cenario({QStringLiteral("controle=")});
    QFile::remove(biblioteca->Arquivo(QStringLiteral("registro.txt")));
    TTransacao segundo = Credito(Currency(20), UTEF::toAV, 1);
    try {
        dpos->EfetuaTransacao(segundo);
        ADD_FAILURE() << "approved";
    } catch (const Exception &e) {
        EXPECT_EQ(QStringLiteral("O TEF aprovou a transação sem número de controle: ela não vale como pagamento e "
                                 "será desfeita ao fim da venda. Passe o cartão novamente."),
                  e.message());
    }
    EXPECT_TRUE(ChamadasDe(QStringLiteral("FinalizaTransacao")).isEmpty());
    TListaTransacoesEfetuadas &lista = dpos->GetTransacoesEfetuadas();
    ASSERT_EQ(1, lista.Count());
    EXPECT_EQ(QStringLiteral("000123"), lista.Items(0).NumeroControle());
    EXPECT_EQ(Currency(10), lista.Items(0).ValorOperacao());

    // The sale's end: the listed card confirmed, then the undo.
    QFile::remove(biblioteca->Arquivo(QStringLiteral("registro.txt")));
    ASSERT_TRUE(dpos->Confirmacao(ttCredito, lista.Items(0).NumeroControle()));
    ASSERT_TRUE(dpos->FinalizaTransacao());
    EXPECT_EQ((QStringList{QStringLiteral("ConfirmaCartaoCredito|000123"), QStringLiteral("FinalizaTransacao")}),
              Chamadas());
}

TEST_F(UDPOSTest, PrivateLabelIsNeverSent)
{
    TTransacao t = Credito(Currency(10), UTEF::toAV, 1);
    t.Tipo = ttPrivateLabel;
    EXPECT_FALSE(dpos->EfetuaTransacao(t));
    EXPECT_TRUE(Chamadas().isEmpty());
    EXPECT_EQ(0, dpos->GetTransacoesEfetuadas().Count());
}

TEST_F(UDPOSTest, CardDataComesFromTheLogPositions)
{
    const QString padrao = Registro({{74, QStringLiteral("4321")},
                                     {99, QStringLiteral("2512")},
                                     {167, QStringLiteral("A1B2C3")},
                                     {252, QStringLiteral("7")}});
    const QString estendido = Registro({{51, QStringLiteral("000000000150")},
                                        {75, QStringLiteral("0006")},
                                        {120, QStringLiteral("01027058000191")},
                                        {170, QStringLiteral("MARIA DA SILVA")}});
    Cenario({QStringLiteral("log.padrao=") + padrao, QStringLiteral("log.estendido=") + estendido});
    TTransacao t = Credito(Currency::fromRaw(123400), UTEF::toAV, 1);
    ASSERT_TRUE(dpos->EfetuaTransacao(t));

    EXPECT_EQ(Currency::fromRaw(15000), dpos->GetDesconto());
    EXPECT_EQ(Currency::fromRaw(108400), dpos->GetTransacoesEfetuadas().Items(0).ValorOperacao());
    const TDadosNFCe d = dpos->GetDadosNFCe();
    EXPECT_EQ(QStringLiteral("4321"), d.UltimosQuatroDigitos);
    EXPECT_EQ(QStringLiteral("12/25"), d.DataExpiracao); // year first in the log: turned round
    EXPECT_EQ(QStringLiteral("A1B2C3"), d.NumeroAutorizacao);
    EXPECT_EQ(QStringLiteral("Redecard"), d.InstituicaoFinanceira); // code 0007
    EXPECT_EQ(5, d.Bandeira);                                       // library brand 6
    EXPECT_EQ(QStringLiteral("01027058000191"), d.CNPJ);
    EXPECT_EQ(QStringLiteral("MARIA DA SILVA"), d.DonoCartao);
    EXPECT_EQ(QStringLiteral("000000"), d.BinCartao);
}

TEST_F(UDPOSTest, EmptyLogGivesTheDefaults)
{
    Cenario({QStringLiteral("log.estendido=") + Registro({{51, QStringLiteral("abc")}, {75, QStringLiteral("xx")}})});
    TTransacao t = Credito(Currency(10), UTEF::toAV, 1);
    ASSERT_TRUE(dpos->EfetuaTransacao(t));
    EXPECT_EQ(Currency(), dpos->GetDesconto());
    const TDadosNFCe d = dpos->GetDadosNFCe();
    EXPECT_EQ(99, d.Bandeira);
    EXPECT_EQ(QStringLiteral("0000"), d.UltimosQuatroDigitos);
    EXPECT_EQ(QStringLiteral("00/00"), d.DataExpiracao);
    EXPECT_EQ(QStringLiteral("Indefinida"), d.InstituicaoFinanceira);
    EXPECT_EQ(QStringLiteral("Indefinida"), d.DonoCartao);
}

TEST_F(UDPOSTest, BrandMap)
{
    struct Case
    {
        int biblioteca;
        int nfce;
    };
    const Case cases[] = {{1, 1},  {2, 2},  {3, 3},  {5, 7},  {6, 5},  {9, 8},   {12, 4},
                          {15, 9}, {23, 6}, {0, 99}, {4, 99}, {7, 99}, {99, 99}, {-1, 99}};
    for (const Case &c : cases) {
        EXPECT_EQ(c.nfce, TDPOS::BandeiraNFCe(c.biblioteca)) << c.biblioteca;
    }
    EXPECT_EQ(129, dpos->TabelaRedesAut.size());
    EXPECT_EQ(QStringLiteral("0001=Cielo"), dpos->TabelaRedesAut.first());
    EXPECT_EQ(QStringLiteral("0136=Sipag"), dpos->TabelaRedesAut.last());
}

TEST_F(UDPOSTest, ReceiptFilesOfSaleReprintAndCancellation)
{
    TTransacao t = Credito(Currency(10), UTEF::toAV, 1);
    ASSERT_TRUE(dpos->EfetuaTransacao(t));
    // Control number 123 and PDV 1: the file 000123.001 of the receipt folder.
    EXPECT_EQ((QStringList{QStringLiteral("  VIA CLIENTE"), QStringLiteral("CARTAO ****1234")}),
              dpos->GetImpressao(QStringLiteral("123")));
    EXPECT_TRUE(dpos->GetImpressao(QStringLiteral("999")).isEmpty());

    const QString ultimo = QDir(cupons).filePath(QStringLiteral("ULTIMO.PRN"));
    {
        QFile velho(ultimo);
        ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
        velho.write("VELHO\r\n");
    }
    Cenario({QStringLiteral("retorno.TransacaoReimpressaoCupom=11")});
    EXPECT_THROW(dpos->ReimpressaoCupom(), Exception);
    EXPECT_FALSE(QFile::exists(ultimo)); // a failed reprint leaves no stale copy

    Cenario({QStringLiteral("ultimo.arquivo=") + ultimo, QStringLiteral("ultimo.texto=REIMPRESSAO")});
    ASSERT_TRUE(dpos->ReimpressaoCupom());
    EXPECT_EQ(tiReimpressao, dpos->TipoImpressao);
    EXPECT_EQ(QStringList{QStringLiteral("REIMPRESSAO")}, dpos->GetImpressao(QString()));

    Cenario({QStringLiteral("cancelamento.controle=000777"),
             QStringLiteral("comprovante.arquivo=") + QDir(cupons).filePath(QStringLiteral("000777.001")),
             QStringLiteral("comprovante.texto=CANCELAMENTO")});
    QFile::remove(biblioteca->Arquivo(QStringLiteral("registro.txt")));
    ASSERT_TRUE(dpos->CancelamentoPagamento(QStringLiteral("123")));
    EXPECT_EQ(
        (QStringList{QStringLiteral("TransacaoCancelamentoPagamento|123   "), QStringLiteral("ConfirmaCartao|123   ")}),
        Chamadas());
    EXPECT_EQ(QStringLiteral("000777"), dpos->GetNumControle());
    EXPECT_EQ(tiCancelamento, dpos->TipoImpressao);
    EXPECT_EQ(QStringList{QStringLiteral("CANCELAMENTO")}, dpos->GetImpressao(QString()));
}

TEST_F(UDPOSTest, ControlNumberThatIsNotDigitsNamesNoFile)
{
    Cenario({QStringLiteral("controle=../x")});
    // A file of that name must not be read, wherever it is.
    QFile isca(QDir(cupons).filePath(QStringLiteral("../x.001")));
    ASSERT_TRUE(isca.open(QIODevice::WriteOnly));
    isca.write("ISCA");
    isca.close();
    TTransacao t = Credito(Currency(10), UTEF::toAV, 1);
    ASSERT_TRUE(dpos->EfetuaTransacao(t));
    EXPECT_EQ(QStringLiteral("../x"), dpos->GetNumControle());
    EXPECT_TRUE(dpos->GetTransacoesEfetuadas().Items(0).Comprovante1Via().isEmpty());
    EXPECT_TRUE(dpos->GetImpressao(QStringLiteral("../x")).isEmpty());
    EXPECT_TRUE(ErrorLog().contains(QStringLiteral("número de controle inválido"))) << ErrorLog().toStdString();
}

TEST_F(UDPOSTest, ConfirmationAndTheOtherCallsPassTheirTexts)
{
    EXPECT_TRUE(dpos->Confirmacao(ttCredito, QStringLiteral("123")));
    EXPECT_TRUE(dpos->Confirmacao(ttDebito, QStringLiteral("000124")));
    EXPECT_TRUE(dpos->Confirmacao(ttVoucher, QStringLiteral("125")));
    EXPECT_TRUE(dpos->IdentificacaoAutomacaoComercial(QStringLiteral("Kelmora"), QStringLiteral("0.1.0.0")));
    EXPECT_TRUE(dpos->TransacaoResgatePremio(42, QStringLiteral("9")));
    EXPECT_TRUE(dpos->ConsultaParcelas(QStringLiteral("1")));
    EXPECT_TRUE(dpos->TransacaoResumoVendas(QStringLiteral("2")));
    EXPECT_TRUE(dpos->FinalizaTransacao());
    EXPECT_TRUE(dpos->InicializaDia());
    EXPECT_TRUE(dpos->FinalizaDia());
    EXPECT_EQ(
        (QStringList{QStringLiteral("ConfirmaCartaoCredito|123   "), QStringLiteral("ConfirmaCartaoDebito|000124"),
                     QStringLiteral("ConfirmaCartaoVoucher|125   "),
                     QStringLiteral("IdentificacaoAutomacaoComercial|Kelmora             |0.1.0.0             |1"),
                     QStringLiteral("TransacaoResgatePremio|000042|9     "),
                     QStringLiteral("TransacaoConsultaParcelas|1     "), QStringLiteral("TransacaoResumoVendas|2     "),
                     QStringLiteral("FinalizaTransacao"), QStringLiteral("InicializaDPOS"),
                     QStringLiteral("FinalizaDPOS")}),
        Chamadas());

    Cenario({QStringLiteral("retorno.ConfirmaCartaoCredito=3"), QStringLiteral("retorno.FinalizaTransacao=11")});
    EXPECT_FALSE(dpos->Confirmacao(ttCredito, QStringLiteral("123")));
    try {
        dpos->FinalizaTransacao();
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(QStringLiteral("TDPOS.FinalizaTransacao\rTransação não efetuada."), e.message());
    }
}

TEST_F(UDPOSTest, MissingLibrary)
{
    struct Case
    {
        const char *nome;
        QString caminho;
        QString motivo;
    };
    const Case cases[] = {
        {"sem caminho", QString(), QStringLiteral("não foi informado")},
        {"inexistente", home.filePath(QStringLiteral("nao-existe.so")), QStringLiteral("não encontrada")},
        {"relativo", QStringLiteral("libkelfake_FakeDPOS.so"), QStringLiteral("deve ser absoluto")},
    };
    for (const Case &c : cases) {
        TConfigIni::GetInstance()->TEF()->SetBibliotecaDPOS(c.caminho);
        TTransacao t = Credito(Currency(10), UTEF::toAV, 1);
        EXPECT_FALSE(dpos->EfetuaTransacao(t)) << c.nome;
        // The day's start and end have nothing to call and report success.
        EXPECT_TRUE(dpos->InicializaDia()) << c.nome;
        EXPECT_TRUE(dpos->FinalizaDia()) << c.nome;
        try {
            dpos->FinalizaTransacao();
            ADD_FAILURE() << c.nome;
        } catch (const Exception &e) {
            EXPECT_EQ(QStringLiteral("TDPOS.FinalizaTransacao\rTransação não efetuada."), e.message()) << c.nome;
        }
        EXPECT_TRUE(ErrorLog().contains(c.motivo)) << c.nome << ErrorLog().toStdString();
    }
    EXPECT_TRUE(Chamadas().isEmpty());
}

} // namespace

} // namespace Teste_UDPOS
