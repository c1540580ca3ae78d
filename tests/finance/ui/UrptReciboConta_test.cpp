// The receipt dialog: the remembered kind and port, the A4 and A5 pages of an open and a paid
// account, a receivable and a payable, read back with pdftotext through the preview hook, the
// roll receipt read from a pseudo-terminal and compared byte for byte with the line table, and
// the refusals (no account, continuous paper, no port, a regular file as port).
#include "FinanceiroTeste.h"
#include "PtyTeste.h"
#include "core/CodePages.h"
#include "core/NumberText.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/EditEx.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"
#include "finance/UReciboConta.h"
#include "finance/ui/UrptReciboConta.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

namespace Teste_UrptReciboConta {


using namespace FinanceiroTeste;

namespace {

QString UrptReciboConta_Executar(const QString &programa, const QStringList &args)
{
    QProcess p;
    p.start(programa, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << programa.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

class ReciboContaTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        anterior = SetReportPreviewHook([this](TReport &report, QWidget *, bool) {
            pdf = dir.filePath(QStringLiteral("recibo%1.pdf").arg(++paginas));
            QPdfWriter writer(pdf);
            writer.setResolution(300);
            report.SetupDevice(writer);
            report.Prepare(writer);
            report.Render(writer);
        });
    }
    void TearDown() override
    {
        SetReportPreviewHook(anterior);
        Fixture::TearDown();
    }
    void Abrir(qint64 id, int tipo, const QString &porta = QString())
    {
        TImpressoraMatricial *cfg = TConfigIni::GetInstance()->ImpressoraMatricial();
        cfg->SetTipo(tipo);
        cfg->SetPorta(porta);
        form = std::make_unique<TrptReciboConta>(nullptr, Con());
        form->IdConta = QString::number(id);
        form->show();
        QApplication::processEvents();
    }
    QString Texto() { return UrptReciboConta_Executar(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}); }
    QString Tamanho()
    {
        for (const QString &l : UrptReciboConta_Executar(QStringLiteral("pdfinfo"), {pdf}).split(QLatin1Char('\n'))) {
            if (l.startsWith(QLatin1String("Page size:"))) {
                return l.mid(10).trimmed();
            }
        }
        return QString();
    }
    // A receivable of a sale with three products, open, with its fine and interest stored.
    qint64 ContaDeVenda()
    {
        Exec(QStringLiteral("INSERT IGNORE INTO produtos (idProduto, nome) VALUES (901, 'SHAMPOO NEUTRO'), "
                            "(902, 'RAÇÃO ADULTO'), (903, 'COLEIRA')"));
        Exec(QStringLiteral("DELETE FROM movimentacao WHERE idMovimentacao = 7001"));
        Exec(QStringLiteral("INSERT INTO movimentacao (idMovimentacao, dtMovimentacao, dtEmissao) VALUES (7001, CURDATE(), CURDATE())"));
        Exec(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto) VALUES (7001, 1, 901), (7001, 2, 902), "
                            "(7001, 3, 903)"));
        Con()->Commit();
        const qint64 id = Conta(QStringLiteral("C"), Cliente, QStringLiteral("100.00"), QDate(2026, 3, 20),
                                QStringLiteral("Venda 7001"), QStringLiteral("A"), QStringLiteral("MOV"), 7001);
        Exec(QStringLiteral("UPDATE contas SET valMulta = 2, valJuros = 1.5, valDesconto = 0.5 WHERE idConta = %1").arg(id));
        Con()->Commit();
        return id;
    }

    QTemporaryDir dir;
    TReportPreviewHook anterior;
    QString pdf;
    int paginas = 0;
    std::unique_ptr<TrptReciboConta> form;
};

TEST_F(ReciboContaTest, KindAndPortRemembered)
{
    Abrir(1, tirMatricialBobina, QStringLiteral("/dev/null"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Recibo de Conta"));
    EXPECT_EQ(form->cbTipoImpressora->currentIndex(), 3);
    EXPECT_EQ(form->edtPorta->text(), QStringLiteral("/dev/null"));
    EXPECT_TRUE(form->edtPorta->isVisible());
    EXPECT_EQ(form->lblPorta->text(), QStringLiteral("Informe a porta ou o compartilhamento na rede"));
    form->cbTipoImpressora->setCurrentIndex(1);
    EXPECT_FALSE(form->edtPorta->isVisible());
    // The promissory note's kind 4 prints an A4 page here, and so does a negative one.
    for (int guardado : {4, -2}) {
        Abrir(1, guardado);
        EXPECT_EQ(form->cbTipoImpressora->currentIndex(), 0) << guardado;
    }
}

TEST_F(ReciboContaTest, OpenReceivableOnA4)
{
    const qint64 id = ContaDeVenda();
    Abrir(id, tirA4);
    ASSERT_TRUE(form->Imprimir());
    EXPECT_EQ(TConfigIni::GetInstance()->ImpressoraMatricial()->Tipo(), 0);
    EXPECT_TRUE(Tamanho().startsWith(QStringLiteral("595 x 842"))) << Tamanho().toStdString();
    const QString t = Texto();
    for (const QString &s : {QStringLiteral("RECIBO"), QStringLiteral("Nº: %1").arg(id, 7, 10, QLatin1Char('0')),
                             QStringLiteral("VALOR: R$ 103,00"), QStringLiteral("DATA: 20/03/2026"),
                             QStringLiteral("Recebi(emos) de:"),
                             QStringLiteral("20 - JOÃO DA SILVA portador(a) do CPF\\CNPJ 123.456.789-09"),
                             QStringLiteral("A importância de:"), ValueInWords(Currency(103), true),
                             QStringLiteral("Referente a:"),
                             QStringLiteral("Venda 7001"),
                             // (pdftotext makes one blank of the two before "Itens:")
                             QStringLiteral("Itens: COLEIRA; RAÇÃO ADULTO; SHAMPOO NEUTRO."),
                             QStringLiteral("EMITENTE"), QStringLiteral("PET SHOP AMIGO LTDA (Amigo Pet)"),
                             QStringLiteral("CPF\\CNPJ: 12.345.678/0001-95"), QStringLiteral("Cidade: Campinas - SP"),
                             QStringLiteral("Bairro: Cambuí"), QStringLiteral("Logradouro: Rua Coronel Quirino"),
                             QStringLiteral("Número: 120"), QStringLiteral("CEP: 13025-000"),
                             QStringLiteral("Campinas - SP, ") + QLocale().toString(QDate::currentDate(), QLocale::LongFormat)}) {
        EXPECT_TRUE(t.contains(s)) << s.toStdString() << "\n" << t.toStdString();
    }
}

TEST_F(ReciboContaTest, PaidPayableOnA5)
{
    const qint64 id = Conta(QStringLiteral("D"), Fornecedor, QStringLiteral("250.00"), QDate(2026, 3, 5),
                            QStringLiteral("Compra de rações"));
    Exec(QStringLiteral("UPDATE contas SET status = 'P', valBaixa = 245.9, dtBaixa = '2026-03-07 10:00:00' "
                        "WHERE idConta = %1").arg(id));
    Con()->Commit();
    Abrir(id, tirA5);
    ASSERT_TRUE(form->Imprimir());
    EXPECT_TRUE(Tamanho().startsWith(QStringLiteral("595 x 420"))) << Tamanho().toStdString();
    const QString t = Texto();
    for (const QString &s : {QStringLiteral("VALOR: R$ 245,90"), QStringLiteral("DATA: 07/03/2026"),
                             QStringLiteral("PET SHOP AMIGO LTDA portador(a) do CPF\\CNPJ 12.345.678/0001-95"),
                             QStringLiteral("21 - RAÇÕES NORTE LTDA"), QStringLiteral("CPF\\CNPJ: 11.222.333/0001-81"),
                             QStringLiteral("Bairro: Industrial"), QStringLiteral("Referente a:"),
                             QStringLiteral("Compra de rações")}) {
        EXPECT_TRUE(t.contains(s)) << s.toStdString() << "\n" << t.toStdString();
    }
    // The shop is named once, as the payer; the supplier signs.
    EXPECT_EQ(t.count(QStringLiteral("PET SHOP AMIGO LTDA")), 1) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("Itens:")));
    EXPECT_GE(t.count(QStringLiteral("RAÇÕES NORTE LTDA")), 2);
}

TEST_F(ReciboContaTest, RollReceiptByteForByte)
{
    PtyTeste pty;
    ASSERT_TRUE(pty.Valido());
    const qint64 id = ContaDeVenda();
    const QString historico = QStringLiteral("Mensalidade de banho e tosa do mes de novembro de 2026 - pacote");
    Exec(QStringLiteral("UPDATE contas SET historico = '%1' WHERE idConta = %2").arg(historico).arg(id));
    Con()->Commit();
    Abrir(id, tirMatricialBobina, QStringLiteral("  ") + pty.Caminho() + QStringLiteral(" "));
    ASSERT_TRUE(form->Imprimir());
    const QByteArray lido = pty.Ler();

    const QString e48 = QString(48, QLatin1Char('*'));
    const QString t48 = QString(48, QLatin1Char('-'));
    QStringList l;
    l << QStringLiteral("PET SHOP AMIGO LTDA") << QStringLiteral("CNPJ: 12.345.678/0001-95    FONE: (19) 3232-1000")
      << QString() << e48 << QStringLiteral("                   R E C I B O                  ") << e48 << QString()
      << QStringLiteral("NUMERO: %1                 DATA: 20/03/2026").arg(id, 7, 10, QLatin1Char('0'))
      << QStringLiteral("VALOR:  R$ 103,00") << t48 << QStringLiteral("RECEBI(EMOS) DE :")
      << QStringLiteral("JOÃO DA SILVA") << QStringLiteral("CPF/CNPJ: 123.456.789-09") << QString()
      << QStringLiteral("A IMPORTANCIA DE:");
    const QString extenso = ValueInWords(Currency(103), true);
    for (int i = 0; i < extenso.size(); i += 48) {
        l << extenso.mid(i, 48);
    }
    const QString endereco = QStringLiteral("ENDERECO: Rua Coronel Quirino, 120, Cambuí, Campinas-SP");
    ASSERT_GT(endereco.size(), 48);
    l << QStringLiteral("REFERENTE A:") << historico.left(48) << historico.mid(48) << t48
      << QStringLiteral("EMITENTE:") << QStringLiteral("PET SHOP AMIGO LTDA")
      << QStringLiteral("CPF/CNPJ: 12.345.678/0001-95")
      << endereco.left(48) << endereco.mid(48) << t48
      << QString() << QString() << QString() << QStringLiteral("             ___________________________________")
      << QStringLiteral("             ") + QString(11, QLatin1Char(' ')) + QStringLiteral("JOÃO DA SILVA") << QString()
      << QString() << QString() << QString();
    QByteArray esperado("\x1b\x4d\x0f\r\n");
    for (const QString &linha : l) {
        esperado += CodificarWin1252(linha) + "\r\n";
    }
    EXPECT_EQ(lido, esperado) << lido.toStdString();
    // Windows-1252, not the process locale: "Ã" is one byte.
    EXPECT_TRUE(lido.contains(QByteArray("JO\xc3" "O DA SILVA")));
    EXPECT_FALSE(lido.contains("Itens"));
    EXPECT_EQ(TConfigIni::GetInstance()->ImpressoraMatricial()->Tipo(), 3);
}

TEST_F(ReciboContaTest, Refusals)
{
    const qint64 id = Conta(QStringLiteral("C"), Cliente, QStringLiteral("50.00"), QDate(2026, 3, 5),
                            QStringLiteral("Banho"));
    Abrir(999999, tirA4);
    EXPECT_FALSE(form->Imprimir());
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Não existe dados para exibir."));
    EXPECT_EQ(presenter->shown.last().caption, QStringLiteral("Aviso"));
    EXPECT_EQ(presenter->shown.last().flags, MsgFlags::Warning);

    Abrir(id, tirMatricialContinuo);
    EXPECT_FALSE(form->Imprimir());
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Tipo de impressão não disponível."));

    Abrir(id, tirMatricialBobina, QStringLiteral("   "));
    EXPECT_FALSE(form->Imprimir());
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Informa a porta da impressora."));
    EXPECT_EQ(QApplication::focusWidget(), form->edtPorta);

    // A regular file is never overwritten.
    const QString arquivo = dir.filePath(QStringLiteral("documento.txt"));
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("dados do usuario");
    }
    Abrir(id, tirMatricialBobina, arquivo);
    EXPECT_FALSE(form->Imprimir());
    EXPECT_EQ(presenter->shown.last().flags, MsgFlags::Information);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("dados do usuario"));
    EXPECT_EQ(paginas, 0);
}

} // namespace

} // namespace Teste_UrptReciboConta
