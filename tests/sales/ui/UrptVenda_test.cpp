// The sale printout dialog under offscreen, on the settings table of the test database: the five
// kinds and the remembered one, the copies, the matrix printers of the settings, the refusal
// without a matrix printer, the matrix jobs written to a file, the receipt printer set to none,
// and the page report (A4 and A5, proposal and delivery receipt, SalvarPDF) read back with
// pdftotext.
#include "../../devices/DispositivosFalsos.h"
#include "ConexaoTeste.h"
#include "ModeloTeste.h"
#include "PdfTeste.h"
#include "ScriptedPresenter.h"
#include "VendaImpressaoTeste.h"
#include "core/UConexao.h"
#include "core/UConfiguracoes.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/SpinEditEx.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"
#include "database/UDefGrupoSistema.h"
#include "devices/UMiniImpressora.h"
#include "sales/ui/UrptComprovanteEntrega.h"
#include "sales/ui/UrptVenda.h"
#include "shell/UVariaveisGlobais.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>

namespace Teste_UrptVenda {

namespace {

QString UrptVendaTest_Executar(const QString &programa, const QStringList &args)
{
    QProcess p;
    p.start(programa, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << programa.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString UrptVendaTest_Texto(const QString &pdf)
{
    return UrptVendaTest_Executar(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

QString UrptVendaTest_Tamanho(const QString &pdf)
{
    for (const QString &l : UrptVendaTest_Executar(QStringLiteral("pdfinfo"), {pdf}).split(QLatin1Char('\n'))) {
        if (l.startsWith(QLatin1String("Page size:"))) {
            return l.mid(10).trimmed().section(QLatin1Char(' '), 0, 2);
        }
    }
    return QString();
}

QByteArray UrptVendaTest_Ler(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class RptVendaTest : public SchemaFixture
{
protected:
    QString schema() const override { return TestDb::Connection().database.toLower() + QStringLiteral("_rptvenda"); }
    void prepare() override
    {
        CriarModeloTeste(schema(), [](TDB &db) { DefConfiguracoes(db); });
    }
    void SetUp() override
    {
        SchemaFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        ASSERT_TRUE(dir.isValid());
        presenter = &ScriptedPresenter::Install();
        Exec(QStringLiteral("DELETE FROM configuracoes"));
        arquivoContinuo = dir.filePath(QStringLiteral("continuo.prn"));
        arquivoBobina = dir.filePath(QStringLiteral("bobina.prn"));
        QSqlQuery q(conexao->Db());
        q.prepare(QStringLiteral("INSERT INTO configuracoes (grupo, chave, valor) VALUES ('IMPRESSORAMATRICIAL', "
                                 "'EPSON LX', ?), ('IMPRESSORAMATRICIAL', 'BOBINA', ?)"));
        q.addBindValue(QStringLiteral(" ") + arquivoContinuo + QStringLiteral(" "));
        q.addBindValue(arquivoBobina);
        ASSERT_TRUE(q.exec());
        Empresa = TEmpresa();
        Empresa.RazaoSocial = QStringLiteral("PET SHOP AMIGÃO LTDA");
        Empresa.CNPJ = QStringLiteral("12.ABC.345/0001-95");
        Empresa.Logradouro = QStringLiteral("Rua Coronel Quirino");
        Empresa.Numero = QStringLiteral("120");
        Empresa.Bairro = QStringLiteral("Cambuí");
        Empresa.Cidade = QStringLiteral("Campinas");
        Empresa.UF = QStringLiteral("SP");
        Empresa.Tel = QStringLiteral("(19)3030-4040");
        VendaImpressaoTeste::Venda(venda);
        anterior = SetReportPreviewHook([this](TReport &report, QWidget *, bool) {
            pdf = dir.filePath(QStringLiteral("pagina%1.pdf").arg(++paginas));
            copias = report.Copias;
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
        form.reset();
        Empresa = TEmpresa();
        SchemaFixture::TearDown();
    }
    void Abrir(int tipo, bool entrega = false)
    {
        TConfigIni::GetInstance()->ImpressoraMatricial()->SetTipo(tipo);
        if (entrega) {
            form = std::make_unique<TrptComprovanteEntrega>(nullptr, conexao.get());
        } else {
            form = std::make_unique<TrptVenda>(nullptr, conexao.get());
        }
        form->SetVenda(&venda);
        form->show();
        QApplication::processEvents();
    }

    TConfigTeste config;
    QTemporaryDir dir;
    ScriptedPresenter *presenter = nullptr;
    TVendaDto venda;
    std::unique_ptr<TrptVenda> form;
    TReportPreviewHook anterior;
    QString pdf;
    QString arquivoContinuo;
    QString arquivoBobina;
    int paginas = 0;
    int copias = 0;
};

TEST_F(RptVendaTest, TheDialogOffersTheKindsAndTheMatrixPrintersOfTheSettings)
{
    struct Case
    {
        int guardado;
        int escolhido;
        bool matricial;
    };
    const Case cases[] = {{0, 0, false}, {1, 1, false}, {2, 2, true}, {3, 3, true}, {4, 4, false}, {9, 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.guardado);
        Abrir(c.guardado);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Proposta de venda"));
        ASSERT_EQ(form->cbTipoImpressora->count(), 5);
        EXPECT_EQ(form->cbTipoImpressora->itemText(2), QStringLiteral("Matricial (Contínuo)"));
        EXPECT_EQ(form->cbTipoImpressora->itemText(4), QStringLiteral("MiniImpressora"));
        EXPECT_EQ(form->cbTipoImpressora->currentIndex(), c.escolhido);
        EXPECT_EQ(form->cbImpressoraMatricial->isVisible(), c.matricial);
        EXPECT_EQ(form->lPorta->isVisible(), c.matricial);
    }
    EXPECT_EQ(form->lPorta->text(), QStringLiteral("Informe a Impressora Matricial"));
    ASSERT_EQ(form->cbImpressoraMatricial->count(), 2);
    // In the order the server returns them, each with its port (trimmed).
    EXPECT_EQ(form->cbImpressoraMatricial->itemText(0), QStringLiteral("BOBINA"));
    EXPECT_EQ(form->cbImpressoraMatricial->itemText(1), QStringLiteral("EPSON LX"));
    EXPECT_EQ(form->PortasMatriciais(), (QStringList{arquivoBobina, arquivoContinuo}));
    EXPECT_EQ(form->findChild<QPushButton *>(QStringLiteral("BtnPrint"))->text(), QStringLiteral("Imprimir"));
    EXPECT_EQ(form->findChild<QPushButton *>(QStringLiteral("BtnCancel"))->text(), QStringLiteral("Cancelar"));
    // Copies: leaving the field at 0 gives 1.
    form->SpinEdit1->setValue(0);
    emit form->SpinEdit1->editingFinished();
    EXPECT_EQ(form->SpinEdit1->value(), 1);
}

TEST_F(RptVendaTest, MatrixKindsNeedAPrinterAndWriteTheJobToItsPort)
{
    SetConfig(QStringLiteral("vendas"), QStringLiteral("ObsAdicional"), QStringLiteral("TROCAS EM 7 DIAS"), false,
              *conexao);
    Abrir(tivContinuo);
    presenter->shown.clear();
    EXPECT_FALSE(form->Imprimir());
    ASSERT_EQ(presenter->shown.size(), 1);
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Informa a porta da impressora."));
    EXPECT_EQ(presenter->shown.last().flags, MsgFlags::Information);
    EXPECT_EQ(QApplication::focusWidget(), form->cbImpressoraMatricial);
    EXPECT_FALSE(QFile::exists(arquivoContinuo));

    struct Case
    {
        int tipo;
        int impressora;
        bool entrega;
        const char *titulo;
    };
    const Case cases[] = {
        {tivContinuo, 1, false, "P R O P O S T A   D E   V E N D A"},
        {tivBobina, 0, false, "P R O P O S T A   D E   V E N D A"},
        {tivContinuo, 1, true, "C O M P R O V A N T E   D E   E N T R E G A"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.titulo);
        Abrir(c.tipo, c.entrega);
        form->cbImpressoraMatricial->setCurrentIndex(c.impressora);
        form->SpinEdit1->setValue(2);
        presenter->shown.clear();
        EXPECT_TRUE(form->Imprimir());
        EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
        const QByteArray b = UrptVendaTest_Ler(form->PortasMatriciais().at(c.impressora));
        EXPECT_EQ(b.count(c.titulo), 2);
        // (the roll cuts the remark in pieces of 48)
        EXPECT_TRUE(b.contains("\rTROCAS")) << b.toStdString();
        EXPECT_FALSE(b.contains("ITEM CANCELADO"));
        EXPECT_EQ(form->sPecas, QStringLiteral(" VIDRO - 2 X 1,5 X 0,5"));
        EXPECT_EQ(TConfigIni::GetInstance()->ImpressoraMatricial()->Tipo(), c.tipo);
    }
}

TEST_F(RptVendaTest, NoReceiptPrinterPrintsAndShowsNothing)
{
    TImpressoraRede rede{QByteArray(), QByteArray()};
    config.Mini()->SetFabricante(int(TImpressoras::impNenhuma));
    config.Mini()->SetPorta(rede.Endereco());
    Abrir(tivMiniImpressora);
    presenter->shown.clear();
    EXPECT_FALSE(form->Imprimir());
    EXPECT_TRUE(presenter->shown.isEmpty());
    EXPECT_TRUE(rede.Encerrar().isEmpty());
    EXPECT_EQ(rede.Fechadas(), 0);
}

TEST_F(RptVendaTest, ThePageReportOnA4AndA5)
{
    SetConfig(QStringLiteral("vendas"), QStringLiteral("HabilitarDadosVeiculo"), QStringLiteral("True"), false,
              *conexao);
    venda.PlacaVeiculo = QStringLiteral("ABC1D23");
    struct Case
    {
        int tipo;
        const char *tamanho;
    };
    const Case cases[] = {{tivA4, "595 x 842"}, {tivA5, "595 x 420"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tipo);
        Abrir(c.tipo);
        form->SpinEdit1->setValue(3);
        EXPECT_TRUE(form->Imprimir());
        EXPECT_EQ(copias, 3);
        EXPECT_EQ(UrptVendaTest_Tamanho(pdf), QLatin1String(c.tamanho));
        const QString t = UrptVendaTest_Texto(pdf);
        const char *const esperados[] = {
            "Proposta de Venda",  "Nº: 000123",        "Situação:Aberto",     "Dt. Venda: 05/03/2025 14:30:15",
            "JOÃO DA CONCEIÇÃO",  "12.ABC.345/01DE-35", "Campinas, SP",        "Rua das Flores, 45",
            "Placa:",             "ABC1D23",           "Descrição dos Produtos", "ITEM CANCELADO",
            "PET SHOP AMIGÃO LTDA - 12.ABC.345/0001-95", "Rua Coronel Quirino; 120",
            "Subtotal",           "CIF 15,50",         "03 X 40,30",          "De acordo com a proposta acima:",
            "MARIA VENDEDORA",    "VIDRO - 2 X 1,5 X 0,5Entregar",
        };
        for (const char *e : esperados) {
            EXPECT_TRUE(t.contains(QString::fromUtf8(e))) << e << "\n" << t.toStdString();
        }
        EXPECT_FALSE(t.contains(QStringLiteral("LONA - ")));
        EXPECT_FALSE(t.contains(QStringLiteral("Declaro ter recebido")));
    }
}

TEST_F(RptVendaTest, TheDeliveryReceiptAndTheServiceHeadingAndSalvarPDF)
{
    Abrir(tivA4, true);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Comprovante de Entrega"));
    form->QRLabel11.Caption = QStringLiteral("Descrição dos Serviços");
    EXPECT_TRUE(form->Imprimir());
    const QString t = UrptVendaTest_Texto(pdf);
    for (const char *e : {"Comprovante de Entrega", "Descrição dos Serviços", "Entrada:", "50,00", "Parcelas:",
                          "03 X 40,30", "Declaro ter recebido os itens acima em perfeito estado e conforme foi "
                          "solicitado.", "JOÃO DA CONCEIÇÃO", "ITEM CANCELADO"}) {
        EXPECT_TRUE(t.contains(QString::fromUtf8(e))) << e << "\n" << t.toStdString();
    }
    for (const char *e : {"Subtotal", "Parcelamento", "MARIA VENDEDORA", "Placa:"}) {
        EXPECT_FALSE(t.contains(QString::fromUtf8(e))) << e;
    }

    // SalvarPDF: a name given, and an empty one ("Proposta.pdf" in the current folder).
    auto proposta = std::make_unique<TrptVenda>(nullptr, conexao.get());
    proposta->SetVenda(&venda);
    QString nome = dir.filePath(QStringLiteral("venda.pdf"));
    EXPECT_TRUE(proposta->SalvarPDF(nome));
    EXPECT_EQ(nome, dir.filePath(QStringLiteral("venda.pdf")));
    EXPECT_EQ(UrptVendaTest_Tamanho(nome), QStringLiteral("595 x 842"));
    const QString s = UrptVendaTest_Texto(nome);
    for (const char *e : {"Proposta de Venda", "Nº: 000123", "Situação:Aberto", "JOÃO DA CONCEIÇÃO", "Subtotal",
                          "394,80", "406,55", "ITEM CANCELADO"}) {
        EXPECT_TRUE(s.contains(QString::fromUtf8(e))) << e << "\n" << s.toStdString();
    }
    const QString antes = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    QString vazio;
    EXPECT_TRUE(proposta->SalvarPDF(vazio));
    QDir::setCurrent(antes);
    EXPECT_EQ(vazio, QStringLiteral("Proposta.pdf"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Proposta.pdf"))));
}

// A remark of 2,500 words runs on over the pages between its lines, on the proposal and on the
// delivery receipt: read back, every word once and in order, each of them whole inside its page's
// printable area (a line cut at a break would stand across its edge, half on each page).
TEST_F(RptVendaTest, ARemarkLongerThanAPageBreaksBetweenItsLines)
{
    QStringList palavras;
    for (int i = 1; i <= 2500; ++i) {
        palavras << QStringLiteral("obs%1").arg(i, 4, 10, QLatin1Char('0'));
    }
    venda.Obs = palavras.join(QLatin1Char(' '));
    // The page margin, in points.
    const double margem = 7 / 25.4 * 72;
    for (const bool entrega : {false, true}) {
        SCOPED_TRACE(entrega);
        Abrir(tivA4, entrega);
        ASSERT_TRUE(form->Imprimir());
        const PdfTeste::Documento doc = PdfTeste::Ler(pdf);
        QStringList fora;
        // The caption "OBS:" may run into the first word.
        const QStringList lidas =
            PdfTeste::Marcadas(doc, QRegularExpression(QStringLiteral("obs\\d{4}")), margem, &fora);
        const int paginas = int(doc.paginas.size());
        EXPECT_GT(paginas, 2);
        EXPECT_EQ(palavras.size(), lidas.size());
        EXPECT_TRUE(palavras == lidas)
            << "first difference at "
            << std::distance(palavras.cbegin(),
                             std::mismatch(palavras.cbegin(), palavras.cend(), lidas.cbegin(), lidas.cend()).first);
        EXPECT_TRUE(fora.isEmpty()) << fora.size() << " words outside their page, as "
                                    << fora.mid(0, 5).join(QStringLiteral(", ")).toStdString();
        // The totals and the signatures once, beside the remark.
        const QString t = UrptVendaTest_Texto(pdf);
        EXPECT_EQ(1, int(t.count(QStringLiteral("OBS:"))));
        EXPECT_EQ(entrega ? 0 : 1, int(t.count(QStringLiteral("Subtotal"))));
        EXPECT_EQ(1, int(t.count(entrega ? QStringLiteral("Declaro ter recebido")
                                         : QStringLiteral("De acordo com a proposta acima:"))));
    }
}

} // namespace

} // namespace Teste_UrptVenda
