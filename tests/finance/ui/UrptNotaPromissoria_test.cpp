// The promissory note dialog under offscreen: the A4 and A5 pages read back with pdftotext, the
// roll on a pseudo-terminal, the refusals, a stored kind outside the list, and the receipt
// printer: a network ESC/POS printer on 127.0.0.1 driven by the receipt-printer driver (the
// banner and the signature as the listener gets them), no printer in the settings (nothing sent,
// nothing said) and a failing printer.
#include "../../devices/DispositivosFalsos.h"
#include "FinanceiroTeste.h"
#include "MiniImpressoraGravadora.h"
#include "PtyTeste.h"
#include "core/NumberText.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/EditEx.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"
#include "finance/ui/UrptNotaPromissoria.h"

#include <QApplication>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

namespace Teste_UrptNotaPromissoria {

using namespace FinanceiroTeste;

namespace {

QString UrptNotaPromissoriaTest_Executar(const QString &programa, const QStringList &args)
{
    QProcess p;
    p.start(programa, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << programa.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

class NotaPromissoriaTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        anterior = SetReportPreviewHook([this](TReport &report, QWidget *, bool) {
            pdf = dir.filePath(QStringLiteral("nota%1.pdf").arg(++paginas));
            QPdfWriter writer(pdf);
            writer.setResolution(300);
            report.SetupDevice(writer);
            report.Prepare(writer);
            report.Render(writer);
        });
        TConfigIni::GetInstance()->MiniImpressora()->SetFabricante(3);
    }
    void TearDown() override
    {
        SetReportPreviewHook(anterior);
        TConfigIni::GetInstance()->MiniImpressora()->SetFabricante(3);
        Fixture::TearDown();
    }
    void Abrir(int tipo, const QString &porta = QString())
    {
        TImpressoraMatricial *cfg = TConfigIni::GetInstance()->ImpressoraMatricial();
        cfg->SetTipo(tipo);
        cfg->SetPorta(porta);
        form = std::make_unique<TrptNotaPromissoria>();
        form->Nota.Numero = 123;
        form->Nota.Emissao = QDate(2025, 2, 3);
        form->Nota.Vencimento = QDate(2025, 3, 5);
        form->Nota.Valor = Currency::fromRaw(12345000);
        form->Emitente = {QStringLiteral("20 - JOÃO DA SILVA"),
                          QStringLiteral("123.456.789-09"),
                          QStringLiteral("SP"),
                          QStringLiteral("Campinas"),
                          QStringLiteral("Centro"),
                          QStringLiteral("Rua das Flores"),
                          QStringLiteral("45")};
        form->Credor = {QStringLiteral("PET SHOP AMIGO LTDA"),
                        QStringLiteral("12.345.678/0001-95"),
                        QStringLiteral("SP"),
                        QStringLiteral("Campinas"),
                        QStringLiteral("Cambuí"),
                        QStringLiteral("Rua Coronel Quirino"),
                        QStringLiteral("120")};
        form->show();
        QApplication::processEvents();
    }
    QString Texto()
    {
        return UrptNotaPromissoriaTest_Executar(QStringLiteral("pdftotext"),
                                                {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    }
    QString Tamanho()
    {
        for (const QString &l :
             UrptNotaPromissoriaTest_Executar(QStringLiteral("pdfinfo"), {pdf}).split(QLatin1Char('\n'))) {
            if (l.startsWith(QLatin1String("Page size:"))) {
                return l.mid(10).trimmed();
            }
        }
        return QString();
    }

    QTemporaryDir dir;
    TReportPreviewHook anterior;
    QString pdf;
    int paginas = 0;
    std::unique_ptr<TrptNotaPromissoria> form;
};

TEST_F(NotaPromissoriaTest, PagesOnA4AndA5)
{
    struct Case
    {
        int tipo;
        const char *tamanho;
    };
    const Case cases[] = {{tinA4, "595 x 842"}, {tinA5, "595 x 420"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tipo);
        Abrir(c.tipo);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Nota Promissoria"));
        EXPECT_EQ(form->cbTipoImpressora->currentIndex(), c.tipo);
        EXPECT_FALSE(form->edtPorta->isVisible());
        ASSERT_TRUE(form->Imprimir());
        EXPECT_TRUE(Tamanho().startsWith(QLatin1String(c.tamanho))) << Tamanho().toStdString();
        // pdftotext joins the words of a wrapped paragraph line by line: compare without breaks.
        const QString t = Texto();
        QString corrido = t;
        corrido.replace(QLatin1Char('\n'), QLatin1Char(' '));
        corrido = corrido.simplified();
        for (const QString &s :
             {QStringLiteral("NOTA PROMISSÓRIA"), QStringLiteral("N: 0000000123"),
              QStringLiteral("VENCIMENTO: 5 de Março de 2025"), QStringLiteral("R$: 1.234,50"),
              QStringLiteral("A(os) ") + ValueInWords(Currency(5), false).trimmed() +
                  QStringLiteral(" dia(s) de Março de"),
              QStringLiteral("OU A SUA ORDEM A QUANTIA DE:"), QStringLiteral("EM MOEDA CORRENTE DESTE PAIS"),
              QStringLiteral("PAGAVEL EM: Campinas - SP"), QStringLiteral("EMITENTE: 20 - JOÃO DA SILVA"),
              QStringLiteral("CPF/CNPJ: 123.456.789-09"),
              QStringLiteral("ENDEREÇO: Rua das Flores, 45, Centro, Campinas-SP"),
              QStringLiteral("3 de Fevereiro de 2025"), QStringLiteral("assinatura do emitente")}) {
            EXPECT_TRUE(corrido.contains(s)) << s.toStdString() << "\n" << t.toStdString();
        }
        // The value in words stands on a line of its own.
        const QString extenso = ValueInWords(Currency::fromRaw(12345000), true);
        bool sozinho = false;
        for (const QString &l : t.split(QLatin1Char('\n'))) {
            sozinho = sozinho || l.trimmed() == extenso;
        }
        EXPECT_TRUE(sozinho) << extenso.toStdString() << "\n" << t.toStdString();
        EXPECT_EQ(TConfigIni::GetInstance()->ImpressoraMatricial()->Tipo(), c.tipo);
    }
}

TEST_F(NotaPromissoriaTest, RollOnTheMatrixPort)
{
    PtyTeste pty;
    ASSERT_TRUE(pty.Valido());
    Abrir(tinMatricialBobina, QStringLiteral(" ") + pty.Caminho());
    EXPECT_TRUE(form->edtPorta->isVisible());
    ASSERT_TRUE(form->Imprimir());
    const QByteArray lido = pty.Ler();
    EXPECT_EQ(lido, TNotaPromissoria::BytesBobina(form->Nota, form->Emitente, form->Credor));
    EXPECT_TRUE(lido.contains("N: 0000123         VENCIMENTO 5 de Marco de 2025\r\n"));
    EXPECT_EQ(TConfigIni::GetInstance()->ImpressoraMatricial()->Tipo(), tinMatricialBobina);
}

TEST_F(NotaPromissoriaTest, Refusals)
{
    Abrir(tinMatricialContinuo);
    EXPECT_FALSE(form->Imprimir());
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Tipo de impressão não disponível."));
    Abrir(tinMatricialBobina, QStringLiteral("  "));
    EXPECT_FALSE(form->Imprimir());
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Informa a porta da impressora."));
    EXPECT_EQ(QApplication::focusWidget(), form->edtPorta);
    EXPECT_EQ(paginas, 0);
    // A kind the list does not hold prints the A4 page instead of nothing.
    Abrir(7);
    EXPECT_EQ(form->cbTipoImpressora->currentIndex(), tinA4);
    EXPECT_TRUE(form->Imprimir());
    EXPECT_EQ(paginas, 1);
}

TEST_F(NotaPromissoriaTest, NetworkReceiptPrinter)
{
    TImpressoraRede rede(QByteArray("\x10\x04\x01", 3), QByteArray("\x12", 1));
    TConfigIni::GetInstance()->MiniImpressora()->SetFabricante(int(TImpressoras::impEpsonPOS));
    TConfigIni::GetInstance()->MiniImpressora()->SetPorta(rede.Endereco());
    Abrir(tinMiniImpressora);
    EXPECT_FALSE(form->edtPorta->isVisible());
    presenter->shown.clear();
    EXPECT_TRUE(form->Imprimir());
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    const QByteArray bytes = rede.Encerrar(1);
    const qsizetype banner = bytes.indexOf("NOTA PROMISSORIA");
    ASSERT_GE(banner, 0) << bytes.toStdString();
    // Centred (ESC a 1), bold (ESC E 1) and expanded before the banner.
    const QByteArray antes = bytes.left(banner);
    EXPECT_EQ(antes.mid(antes.lastIndexOf("\x1b\x61"), 3), QByteArray("\x1b\x61\x01", 3));
    EXPECT_EQ(antes.mid(antes.lastIndexOf("\x1b\x45"), 3), QByteArray("\x1b\x45\x01", 3));
    const qsizetype assinatura = bytes.indexOf("assinatura do emitente");
    ASSERT_GT(assinatura, banner);
    const QByteArray antesAssinatura = bytes.left(assinatura);
    EXPECT_EQ(antesAssinatura.mid(antesAssinatura.lastIndexOf("\x1b\x61"), 3), QByteArray("\x1b\x61\x02", 3));
    EXPECT_FALSE(bytes.contains("     assinatura do emitente"));
    EXPECT_TRUE(bytes.contains("N: 0000123"));
}

TEST_F(NotaPromissoriaTest, NoReceiptPrinterOrAFailingOne)
{
    {
        // Maker 3: nothing at all, not even a connection.
        TImpressoraRede rede{QByteArray(), QByteArray()};
        TConfigIni::GetInstance()->MiniImpressora()->SetFabricante(int(TImpressoras::impNenhuma));
        TConfigIni::GetInstance()->MiniImpressora()->SetPorta(rede.Endereco());
        Abrir(tinMiniImpressora);
        presenter->shown.clear();
        EXPECT_FALSE(form->Imprimir());
        EXPECT_TRUE(presenter->shown.isEmpty());
        EXPECT_TRUE(rede.Encerrar().isEmpty());
        EXPECT_EQ(rede.Fechadas(), 0);
    }
    struct Case
    {
        const char *nome;
        bool aoCriar;
    };
    const Case cases[] = {{"not found", true}, {"off line", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TImpressoraDeTeste impressora;
        (c.aoCriar ? impressora->ErroAoCriar : impressora->ErroAoImprimir) = QStringLiteral("sem resposta");
        TConfigIni::GetInstance()->MiniImpressora()->SetFabricante(int(TImpressoras::impEpsonPOS));
        Abrir(tinMiniImpressora);
        presenter->shown.clear();
        EXPECT_FALSE(form->Imprimir());
        ASSERT_EQ(presenter->shown.size(), 1);
        EXPECT_EQ(presenter->lastText(), QStringLiteral("Mini-Impressora Não CONECTADA"));
        EXPECT_EQ(presenter->shown.last().flags, MsgFlags::Error);
        EXPECT_EQ(impressora->Criados, impressora->Liberados);
    }
}

} // namespace

} // namespace Teste_UrptNotaPromissoria
