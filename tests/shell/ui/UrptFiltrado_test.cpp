// The report screens over a test table on the shared connection: an empty result warns and
// keeps the filter window, a three-page report rendered to PDF carries "Página n de 3" and the
// company header (with and without street number, e-mail and logo), Enter prints and Esc closes
// the filter window, an error comes with the screen's caption, and the simple report's preview
// is not modal.
#include "ConexaoTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/ui/EditEx.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/ui/UMDI.h"
#include "core/ui/UReportPreview.h"
#include "database/UDM1.h"
#include "shell/UVariaveisGlobais.h"
#include "shell/ui/UrptFiltrado.h"
#include "shell/ui/UrptSimples.h"

#include <QDir>
#include <QMdiArea>
#include <QPdfWriter>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace Teste_UrptFiltrado {

namespace {

void DeclararColunas(TReport &r)
{
    r.AddColumn(QStringLiteral("Código"), 20, QStringLiteral("id"), TReportFormat::Integer);
    r.AddColumn(QStringLiteral("Nome"), 100, QStringLiteral("nome"));
    r.AddColumn(QStringLiteral("Valor"), 30, QStringLiteral("valor"), TReportFormat::Money).Total = true;
}

} // namespace

// A filtered report as the system's reports declare one: a name filter, its condition and order.
class TrptTeste : public TrptFiltrado
{
    Q_OBJECT
public:
    explicit TrptTeste(QWidget *parent = nullptr)
        : TrptFiltrado({QStringLiteral("SELECT id, nome, valor"), QStringLiteral("FROM rpt_teste"),
                        QStringLiteral("WHERE (1=1)")},
                       parent)
    {
        setWindowTitle(QStringLiteral("Relatório de Teste"));
        QuickRep.Titulo = QStringLiteral("Relatório de Teste");
        edtNome = AddFiltro(QStringLiteral("Nome"), new TEditEx(this));
        edtNome->setObjectName(QStringLiteral("edtNome"));
        DeclararColunas(QuickRep);
    }
    TEditEx *edtNome;
    QString linhaExtra; // a condition a test adds

protected:
    void Filtrar() override
    {
        if (!edtNome->text().isEmpty()) {
            AddSQL(QStringLiteral("  AND nome LIKE :nome"), QStringLiteral("nome"), edtNome->text() + QLatin1Char('%'));
        }
        if (!linhaExtra.isEmpty()) {
            AddSQL(linhaExtra);
        }
        AddSQL(QStringLiteral("ORDER BY id"));
        QuickRep.Filtro =
            QStringLiteral("Nome: ") + (edtNome->text().isEmpty() ? QStringLiteral("Todos") : edtNome->text());
    }
};

class TrptSimplesTeste : public TrptSimples
{
    Q_OBJECT
public:
    explicit TrptSimplesTeste(QWidget *parent = nullptr)
        : TrptSimples({QStringLiteral("SELECT id, nome, valor FROM rpt_teste"), QStringLiteral("ORDER BY id")}, parent)
    {
        setWindowTitle(QStringLiteral("Simples"));
        QuickRep.Titulo = QStringLiteral("Relatório Simples");
        DeclararColunas(QuickRep);
    }
};

namespace {

struct Impressao
{
    bool modal = false;
    int paginas = 0;
    QString pdf;
    bool logo = false;
};

class UrptFiltradoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TestDb::Available()) {
            return;
        }
        ASSERT_TRUE(home.isValid());
        qputenv("KELMORA_HOME", home.path().toUtf8());
        presenter = &ScriptedPresenter::Install();
        TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS rpt_teste"));
        TestDb::Exec(QStringLiteral(
            "CREATE TABLE rpt_teste (id INT NOT NULL PRIMARY KEY, nome VARCHAR(60), valor DECIMAL(12,2))"));
        dm = std::make_unique<TDM1>();
        ConfigureTestConexao(*dm->ZConnection);
        dm->ZConnection->Connect();
        Empresa = TEmpresa();
        Empresa.RazaoSocial = QStringLiteral("Pet Feliz Ltda");
        Empresa.Logradouro = QStringLiteral("Rua das Flores");
        Empresa.Numero = QStringLiteral("120");
        Empresa.Bairro = QStringLiteral("Centro");
        Empresa.Cidade = QStringLiteral("Campinas");
        Empresa.UF = QStringLiteral("SP");
        Empresa.Tel = QStringLiteral("(11) 3333-4444");
        Empresa.Email = QStringLiteral("pet@loja.com.br");
        // The preview is replaced by a PDF file of the same report.
        SetReportPreviewHook([this](TReport &r, QWidget *, bool modal) {
            Impressao i;
            i.modal = modal;
            i.pdf = home.filePath(QStringLiteral("relatorio%1.pdf").arg(impressoes.size()));
            i.logo = !r.Logo.isNull();
            r.ExportPDF(i.pdf);
            i.paginas = r.PageCount();
            impressoes << i;
        });
    }
    void TearDown() override
    {
        SetReportPreviewHook(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (dm && dm->ZConnection->Connected()) {
            dm->ZConnection->Rollback();
        }
        dm.reset();
        qunsetenv("KELMORA_HOME");
    }

    void Linhas(int n)
    {
        TestDb::Exec(QStringLiteral("INSERT INTO rpt_teste (id, nome, valor) SELECT seq, CONCAT('Cliente ', "
                                    "LPAD(seq, 3, '0')), seq FROM seq_1_to_%1")
                         .arg(n));
    }

    // The rows that make the test report three pages long (a few past the first that does, so
    // the last page holds rows), measured on the same declaration whatever the machine's fonts.
    int LinhasParaTresPaginas()
    {
        int n = 0;
        TReport r;
        r.Titulo = QStringLiteral("Relatório de Teste");
        r.Filtro = QStringLiteral("Nome: Todos");
        r.Empresa = QStringList(5, QStringLiteral("x"));
        DeclararColunas(r);
        r.SetRows(
            std::make_unique<TFuncRows>([&n] { return n; }, [](int row, const QString &) { return QVariant(row); }));
        QPdfWriter probe(home.filePath(QStringLiteral("probe.pdf")));
        probe.setResolution(300);
        r.SetupDevice(probe);
        int past = 0;
        while (r.Prepare(probe) < 3 || past++ < 5) {
            ++n;
        }
        return n;
    }

    static QStringList Paginas(const QString &pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            ADD_FAILURE() << "pdftotext failed: " << p.readAllStandardError().toStdString();
            return {};
        }
        return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    }
    // The trimmed lines of a page.
    static QStringList Trimmed(const QString &page)
    {
        QStringList out;
        for (const QString &l : page.split(QLatin1Char('\n'))) {
            out << l.trimmed();
        }
        return out;
    }

    QTemporaryDir home;
    ScriptedPresenter *presenter = nullptr;
    std::unique_ptr<TDM1> dm;
    QList<Impressao> impressoes;
};

TEST_F(UrptFiltradoTest, KeepsTheDesignSqlAndReadsOnTheSharedConnection)
{
    REQUIRE_TEST_DB();
    TrptTeste w;
    EXPECT_EQ(w.SQLBase(), (QStringList{QStringLiteral("SELECT id, nome, valor"), QStringLiteral("FROM rpt_teste"),
                                        QStringLiteral("WHERE (1=1)")}));
    EXPECT_EQ(w.zqMestre->Connection(), dm->ZConnection);
    Linhas(3);
    w.edtNome->setText(QStringLiteral("Cliente 002"));
    w.BtnPrintClick();
    ASSERT_EQ(1, impressoes.size());
    EXPECT_TRUE(impressoes[0].modal);
    EXPECT_EQ(1, w.zqMestre->RecordCount());
    // Every print starts again from the design SQL.
    w.edtNome->clear();
    w.BtnPrintClick();
    EXPECT_EQ(3, w.zqMestre->RecordCount());
    EXPECT_EQ(w.SQLBase().size() + 1, w.zqMestre->SQL().size());
}

TEST_F(UrptFiltradoTest, AnEmptyResultWarnsAndStaysOnTheFilterWindow)
{
    REQUIRE_TEST_DB();
    Linhas(3);
    TrptTeste w;
    w.show();
    QTest::keyClicks(w.edtNome, QStringLiteral("NINGUEM"));
    QTest::mouseClick(w.BtnPrint, Qt::LeftButton);
    ASSERT_EQ(1, presenter->shown.size());
    EXPECT_EQ(QStringLiteral("Não existe dados para exibir."), presenter->shown[0].text);
    EXPECT_EQ(QStringLiteral("Aviso"), presenter->shown[0].caption);
    EXPECT_EQ(MsgFlags::Warning, presenter->shown[0].flags);
    EXPECT_TRUE(impressoes.isEmpty());
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(QApplication::overrideCursor());
}

TEST_F(UrptFiltradoTest, ThreePagesCarryTheirCountAndTheCompanyHeader)
{
    REQUIRE_TEST_DB();
    Linhas(LinhasParaTresPaginas());
    struct Case
    {
        QString numero, email;
        bool logo;
        QString rua, fone;
    };
    const Case cases[] = {
        {QStringLiteral("120"), QStringLiteral("pet@loja.com.br"), true, QStringLiteral("Rua das Flores; 120"),
         QStringLiteral("(11) 3333-4444 / pet@loja.com.br")},
        {QString(), QStringLiteral("pet@loja.com.br"), false, QStringLiteral("Rua das Flores"),
         QStringLiteral("(11) 3333-4444 / pet@loja.com.br")},
        {QStringLiteral("120"), QString(), false, QStringLiteral("Rua das Flores; 120"),
         QStringLiteral("(11) 3333-4444")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rua.toStdString() + " | " + c.fone.toStdString());
        Empresa.Numero = c.numero;
        Empresa.Email = c.email;
        QDir(home.filePath(QStringLiteral("Imagens"))).removeRecursively();
        QDir().mkpath(home.filePath(QStringLiteral("Imagens")));
        if (c.logo) {
            QImage logo(60, 30, QImage::Format_RGB32);
            logo.fill(Qt::darkGreen);
            ASSERT_TRUE(logo.save(home.filePath(QStringLiteral("Imagens/logo.bmp")), "BMP"));
        }
        impressoes.clear();
        TrptTeste w;
        w.show();
        QTest::mouseClick(w.BtnPrint, Qt::LeftButton);
        ASSERT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
        ASSERT_EQ(1, impressoes.size());
        EXPECT_EQ(3, impressoes[0].paginas);
        EXPECT_EQ(c.logo, impressoes[0].logo);
        const QStringList paginas = Paginas(impressoes[0].pdf);
        ASSERT_EQ(3, paginas.size());
        for (int i = 0; i < 3; ++i) {
            const QStringList linhas = Trimmed(paginas[i]);
            EXPECT_TRUE(paginas[i].contains(QStringLiteral("Página %1 de 3").arg(i + 1))) << i;
            for (const QString &l : {QStringLiteral("Pet Feliz Ltda"), c.rua, QStringLiteral("Centro"),
                                     QStringLiteral("Campinas - SP"), c.fone}) {
                EXPECT_TRUE(linhas.contains(l)) << i << ": " << l.toStdString() << "\n" << paginas[i].toStdString();
            }
            EXPECT_TRUE(paginas[i].contains(QStringLiteral("Relatório de Teste")));
            EXPECT_TRUE(paginas[i].contains(QStringLiteral("Nome: Todos")));
        }
        EXPECT_TRUE(paginas[0].contains(QStringLiteral("Cliente 001")));
    }
}

TEST_F(UrptFiltradoTest, EnterPrintsAndEscClosesThroughTheChildWindowManager)
{
    REQUIRE_TEST_DB();
    Linhas(3);
    QMdiArea area;
    MDI.SetFormPai(&area);
    area.show();
    MDI.CriaForm<TrptTeste>();
    QPointer<TrptTeste> w = MDI.FormCriado<TrptTeste>();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->size(), w->minimumSize()); // fixed at the panel's size
    EXPECT_EQ(w->size(), w->maximumSize());

    QTest::keyClicks(w->edtNome, QStringLiteral("Cliente"));
    QTest::keyClick(w->edtNome, Qt::Key_Return);
    ASSERT_EQ(1, impressoes.size());
    EXPECT_TRUE(impressoes[0].modal);

    QTest::keyClick(w->BtnPrint, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_FALSE(MDI.FindForm<TrptTeste>());
    EXPECT_EQ(1, impressoes.size());
    MDI.SetFormPai(nullptr);
}

TEST_F(UrptFiltradoTest, AnErrorNamesTheReport)
{
    REQUIRE_TEST_DB();
    Linhas(3);
    TrptTeste w;
    w.show();
    w.linhaExtra = QStringLiteral("  AND coluna_que_nao_existe = 1");
    QTest::mouseClick(w.BtnPrint, Qt::LeftButton);
    ASSERT_EQ(1, presenter->shown.size());
    EXPECT_TRUE(presenter->shown[0].text.startsWith(QStringLiteral("Erro ao Imprimir Relatório Relatório de Teste.\r")))
        << presenter->shown[0].text.toStdString();
    EXPECT_TRUE(presenter->shown[0].text.contains(QStringLiteral("coluna_que_nao_existe")));
    EXPECT_EQ(MsgFlags::Error, presenter->shown[0].flags);
    EXPECT_TRUE(impressoes.isEmpty());
    EXPECT_FALSE(QApplication::overrideCursor());
    EXPECT_TRUE(w.isVisible());
}

TEST_F(UrptFiltradoTest, TheSimpleReportPrintsWithAPreviewThatIsNotModal)
{
    REQUIRE_TEST_DB();
    Linhas(4);
    TrptSimplesTeste w;
    EXPECT_EQ(w.SQLBase(), w.zqMestre->SQL());
    w.show();
    QTest::mouseClick(w.BtnPrint, Qt::LeftButton);
    ASSERT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    ASSERT_EQ(1, impressoes.size());
    EXPECT_FALSE(impressoes[0].modal);
    const QStringList paginas = Paginas(impressoes[0].pdf);
    ASSERT_EQ(1, paginas.size());
    EXPECT_TRUE(paginas[0].contains(QStringLiteral("Página 1 de 1")));
    EXPECT_TRUE(paginas[0].contains(QStringLiteral("Cliente 004")));
    EXPECT_TRUE(Trimmed(paginas[0]).contains(QStringLiteral("Rua das Flores; 120")));

    TestDb::Exec(QStringLiteral("DELETE FROM rpt_teste"));
    w.BtnPrintClick();
    EXPECT_EQ(QStringLiteral("Não existe dados para exibir."), presenter->lastText());
    EXPECT_EQ(1, impressoes.size());
}

} // namespace

} // namespace Teste_UrptFiltrado

#include "UrptFiltrado_test.moc"
