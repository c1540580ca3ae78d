// The parts every TEF client shares: the pending-transactions file (receipts from outside that
// must neither break its layout nor lose a character, what a restart needs, the count that
// governs, reading that appends), the fixed-width formatting and the card data for the fiscal
// documents.
#include "core/FileUtils.h"
#include "core/UIniFile.h"
#include "devices/UTEF.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace Teste_UTEF {

namespace {

class UTEFTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("KELMORA_HOME", home.path().toUtf8());
    }
    void TearDown() override { qunsetenv("KELMORA_HOME"); }

    QString Arquivo() const { return home.filePath(QStringLiteral("ListaTransacoesEfetuadas.ini")); }

    static std::unique_ptr<TTransacaoEfetuada> Transacao(const QString &controle, const QStringList &via1,
                                                         const QStringList &via2, Currency valor, TTipoTransacao tipo)
    {
        auto t = std::make_unique<TTransacaoEfetuada>();
        t->SetNumeroControle(controle);
        t->SetCOO(77);
        t->SetFormaPgto(QStringLiteral("Cartão = Crédito"));
        t->Comprovante1Via() = via1;
        t->Comprovante2Via() = via2;
        t->SetQtdeParcelas(3);
        t->SetValorOperacao(valor);
        t->SetImpressoCCD(tipo == ttDebito);
        t->SetTipo(tipo);
        return t;
    }

    QTemporaryDir home;
};

TEST_F(UTEFTest, ReceiptsFromOutsideRoundTripWholeAndLeaveTheLayoutAlone)
{
    // Lines that look like the file's own sections and keys, blanks at the ends, a backslash.
    const QStringList via1 = {QStringLiteral("[GERAL]"),
                              QStringLiteral("QTDE=0"),
                              QStringLiteral("   CENTRADO   "),
                              QString(),
                              QStringLiteral("C:\\TEF\\n não é quebra"),
                              QStringLiteral("[0]")};
    const QStringList via2 = {QStringLiteral("NumeroControle=999999"), QStringLiteral("\tTAB"), QStringLiteral(" ")};
    TListaTransacoesEfetuadas lista;
    lista.Add(Transacao(QStringLiteral("000123"), via1, via2, Currency::fromRaw(123456), ttCredito));
    lista.Add(Transacao(QStringLiteral("000124"), via2, via1, Currency(7), ttDebito));
    lista.GravarArquivo();
    EXPECT_EQ(Arquivo(), lista.ArquivoDeDados());

    // The file's structure is its own: two transaction sections and the count.
    const TIniFile ini(Arquivo());
    EXPECT_EQ((QStringList{QStringLiteral("GERAL"), QStringLiteral("0"), QStringLiteral("1")}), ini.ReadSections());
    EXPECT_EQ(QStringLiteral("2"), ini.ReadString(QStringLiteral("GERAL"), QStringLiteral("QTDE"), QString()));
    EXPECT_EQ((QStringList{QStringLiteral("NumeroControle"), QStringLiteral("COO"), QStringLiteral("FormaPgto"),
                           QStringLiteral("Comprovante1Via"), QStringLiteral("Comprovante2Via"),
                           QStringLiteral("QtdeParcelas"), QStringLiteral("ValorOperacao"),
                           QStringLiteral("ImpressoCCD"), QStringLiteral("Tipo")}),
              ini.ReadSection(QStringLiteral("0")));
    // Readable by its owner only.
    EXPECT_EQ(QFileDevice::ReadOwner | QFileDevice::WriteOwner,
              QFileInfo(Arquivo()).permissions() &
                  (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                   QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther |
                   QFileDevice::ExeOther));

    TListaTransacoesEfetuadas lida;
    lida.LerArquivo();
    ASSERT_EQ(2, lida.Count());
    const TTransacaoEfetuada &a = lida.Items(0);
    EXPECT_EQ(QStringLiteral("000123"), a.NumeroControle());
    EXPECT_EQ(77, a.COO());
    EXPECT_EQ(QStringLiteral("Cartão = Crédito"), a.FormaPgto());
    EXPECT_EQ(via1, a.Comprovante1Via());
    EXPECT_EQ(via2, a.Comprovante2Via());
    EXPECT_EQ(3, a.QtdeParcelas());
    EXPECT_EQ(Currency::fromRaw(123456), a.ValorOperacao());
    EXPECT_FALSE(a.ImpressoCCD());
    EXPECT_EQ(ttCredito, a.Tipo());
    const TTransacaoEfetuada &b = lida.Items(1);
    EXPECT_EQ(via2, b.Comprovante1Via());
    EXPECT_EQ(via1, b.Comprovante2Via());
    EXPECT_EQ(Currency(7), b.ValorOperacao());
    EXPECT_TRUE(b.ImpressoCCD());
    EXPECT_EQ(ttDebito, b.Tipo());
}

// What a restart needs to confirm or undo a transaction (the sale it paid, the client's
// document) follows the other keys, only once known, and reads back; a file without it still
// reads as before.
TEST_F(UTEFTest, TheSaleAndTheClientsDocumentRoundTripAfterTheOtherKeys)
{
    TListaTransacoesEfetuadas lista;
    lista.Add(Transacao(QStringLiteral("000321"), {QStringLiteral("VIA")}, {}, Currency(10), ttDebito));
    lista.Add(Transacao(QStringLiteral("000322"), {}, {}, Currency(5), ttCredito));
    lista.Items(0).SetIdVenda(4711);
    lista.Items(0).SetDocumento(QStringLiteral("101530"), QStringLiteral("20260310"), QStringLiteral("101530"));
    lista.GravarArquivo();
    const QStringList antigas = {QStringLiteral("NumeroControle"), QStringLiteral("COO"),
                                 QStringLiteral("FormaPgto"),      QStringLiteral("Comprovante1Via"),
                                 QStringLiteral("Comprovante2Via"), QStringLiteral("QtdeParcelas"),
                                 QStringLiteral("ValorOperacao"),  QStringLiteral("ImpressoCCD"),
                                 QStringLiteral("Tipo")};
    {
        const TIniFile ini(Arquivo());
        const QStringList novas = {QStringLiteral("IdVenda"), QStringLiteral("CupomFiscal"),
                                   QStringLiteral("DataFiscal"), QStringLiteral("HoraFiscal")};
        EXPECT_EQ(antigas + novas, ini.ReadSection(QStringLiteral("0")));
        EXPECT_EQ(antigas, ini.ReadSection(QStringLiteral("1")));
    }
    TListaTransacoesEfetuadas lida;
    lida.LerArquivo();
    ASSERT_EQ(2, lida.Count());
    EXPECT_EQ(4711, lida.Items(0).IdVenda());
    EXPECT_EQ(QStringLiteral("101530"), lida.Items(0).CupomFiscal());
    EXPECT_EQ(QStringLiteral("20260310"), lida.Items(0).DataFiscal());
    EXPECT_EQ(QStringLiteral("101530"), lida.Items(0).HoraFiscal());
    EXPECT_EQ(0, lida.Items(1).IdVenda());
    EXPECT_TRUE(lida.Items(1).CupomFiscal().isEmpty());

    // A later list whose first transaction has none of it leaves none behind.
    lista.Clear();
    lista.Add(Transacao(QStringLiteral("000400"), {}, {}, Currency(1), ttCredito));
    lista.GravarArquivo();
    EXPECT_EQ(antigas, TIniFile(Arquivo()).ReadSection(QStringLiteral("0")));
}

TEST_F(UTEFTest, TheCountGovernsAndReadingAppends)
{
    TListaTransacoesEfetuadas lista;
    for (int i = 0; i < 3; ++i) {
        lista.Add(Transacao(QString::number(100 + i), {QStringLiteral("L")}, {}, Currency(i + 1), ttVoucher));
    }
    lista.GravarArquivo();
    // A shorter list later: its sections replace the first ones, the third stays in the file.
    lista.Clear();
    lista.Add(Transacao(QStringLiteral("200"), {}, {}, Currency(9), ttCredito));
    lista.GravarArquivo();
    EXPECT_TRUE(TIniFile(Arquivo()).ReadSections().contains(QStringLiteral("2")));

    TListaTransacoesEfetuadas lida;
    lida.Add(Transacao(QStringLiteral("JA"), {}, {}, Currency(1), ttCredito));
    lida.LerArquivo();
    ASSERT_EQ(2, lida.Count());
    EXPECT_EQ(QStringLiteral("JA"), lida.Items(0).NumeroControle());
    EXPECT_EQ(QStringLiteral("200"), lida.Items(1).NumeroControle());
    EXPECT_TRUE(lida.Items(1).Comprovante1Via().isEmpty());

    lida.ApagaArquivo();
    EXPECT_FALSE(QFile::exists(Arquivo()));
}

TEST_F(UTEFTest, FilesThatHoldNothingLoadNothing)
{
    struct Case
    {
        const char *nome;
        QString conteudo;
    };
    const Case cases[] = {
        {"sem GERAL", QStringLiteral("[0]\nNumeroControle=1\nValorOperacao=5\n")},
        {"QTDE 0", QStringLiteral("[GERAL]\nQTDE=0\n[0]\nNumeroControle=1\n")},
        {"QTDE não numérico", QStringLiteral("[GERAL]\nQTDE=dois\n[0]\nNumeroControle=1\n")},
        {"vazio", QString()},
    };
    for (const Case &c : cases) {
        QFile f(Arquivo());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.conteudo.toUtf8());
        f.close();
        TListaTransacoesEfetuadas lista;
        lista.Add(Transacao(QStringLiteral("JA"), {}, {}, Currency(1), ttCredito));
        lista.LerArquivo();
        EXPECT_EQ(1, lista.Count()) << c.nome;
    }
    QFile::remove(Arquivo());
    TListaTransacoesEfetuadas lista;
    lista.LerArquivo();
    EXPECT_EQ(0, lista.Count());
}

TEST_F(UTEFTest, AbsentKeysReadAsEmptyZeroOrFalse)
{
    QFile f(Arquivo());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[GERAL]\nQTDE=1\n[0]\nValorOperacao=12,345678\nTipo=9\n");
    f.close();
    TListaTransacoesEfetuadas lista;
    lista.LerArquivo();
    ASSERT_EQ(1, lista.Count());
    const TTransacaoEfetuada &t = lista.Items(0);
    EXPECT_TRUE(t.NumeroControle().isEmpty());
    EXPECT_EQ(0, t.COO());
    EXPECT_EQ(0, t.QtdeParcelas());
    EXPECT_FALSE(t.ImpressoCCD());
    EXPECT_EQ(Currency::fromRaw(123457), t.ValorOperacao()); // four decimals
    EXPECT_EQ(ttCredito, t.Tipo());                          // a kind that does not exist
}

TEST(UTEFFormatacaoTest, FixedWidthTexts)
{
    struct Case
    {
        QString obtido, esperado;
    };
    const Case cases[] = {
        {ATEF::FormatarValor(Currency(), 12, 2), QStringLiteral("000000000000")},
        {ATEF::FormatarValor(Currency::fromRaw(123400), 12, 2), QStringLiteral("000000001234")},
        {ATEF::FormatarValor(Currency::fromRaw(123456789), 12, 2), QStringLiteral("000001234568")},
        {ATEF::FormatarValor(Currency(5), 6, 3), QStringLiteral("005000")},
        {ATEF::FormatarInteiro(12, 6), QStringLiteral("000012")},
        {ATEF::FormatarInteiro(1234567, 6), QStringLiteral("123456")},
        {ATEF::FormatarInteiro(3, 2), QStringLiteral("03")},
        {ATEF::FormatarTexto(QStringLiteral("123"), 6), QStringLiteral("123   ")},
        {ATEF::FormatarTexto(QStringLiteral("1234567"), 6), QStringLiteral("123456")},
        {ATEF::FormatarTexto(QString(), 6), QStringLiteral("      ")},
        {CodigoOperacaoDPOS(UTEF::toAV) + CodigoOperacaoDPOS(UTEF::toFA) + CodigoOperacaoDPOS(UTEF::toFL) + CodigoOperacaoDPOS(UTEF::toPA) +
             CodigoOperacaoDPOS(UTEF::toPD),
         QStringLiteral("AVFAFLPCPD")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.esperado, c.obtido);
    }
}

TEST(UTEFFormatacaoTest, ExpiryAndDefaults)
{
    struct Case
    {
        QString entrada, esperado;
    };
    const Case cases[] = {
        {QStringLiteral("2512"), QStringLiteral("12/25")}, // year first: turned round
        {QStringLiteral("1225"), QStringLiteral("12/25")},
        {QStringLiteral("0505"), QStringLiteral("05/05")},
        {QString(), QStringLiteral("00/00")},
        {QStringLiteral("122"), QStringLiteral("122")},
        {QStringLiteral("12/25"), QStringLiteral("12/25")},
        {QStringLiteral("ab12"), QStringLiteral("ab12")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.esperado, FormatarDataExpiracao(c.entrada)) << c.entrada.toStdString();
    }
    TDadosNFCe d;
    d.DataExpiracao = QStringLiteral("3001");
    CompletarDadosNFCe(d);
    EXPECT_EQ(QStringLiteral("000000"), d.BinCartao);
    EXPECT_EQ(QStringLiteral("Indefinida"), d.InstituicaoFinanceira);
    EXPECT_EQ(QStringLiteral("Indefinida"), d.DonoCartao);
    EXPECT_EQ(QStringLiteral("0000"), d.UltimosQuatroDigitos);
    EXPECT_EQ(QStringLiteral("01/30"), d.DataExpiracao);
}

} // namespace

} // namespace Teste_UTEF
