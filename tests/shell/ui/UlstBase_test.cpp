// The dataset list under the offscreen platform, on a small descendant over a test table: its
// keys and buttons, delete with confirmation, a refused delete that undoes only itself, the
// messages of refused actions (no rights, a read-only query, no rows), the SQL reset on close,
// and the print of the grid.
#include "TelaBaseTeste.h"
#include "core/ui/DBGridEx.h"
#include "core/UDataSet.h"
#include "core/ui/UReport.h"
#include "shell/ui/UfchBase.h"
#include "shell/ui/UlstBase.h"

#include <QPrintPreviewDialog>
#include <QProcess>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

namespace Teste_UlstBase {

static TDataSet *g_zqMarcasLst = nullptr;

class TfchMarcasLst : public TfchBase
{
    Q_OBJECT
public:
    TfchMarcasLst()
    {
        setWindowTitle(QStringLiteral("Marca"));
        SetZQMestre(g_zqMarcasLst, QStringLiteral("idMarca"));
        AddDBEdit(QStringLiteral("edtDescricao"), QStringLiteral("Descrição"), QStringLiteral("descricao"));
    }
};

class TlstMarcasLst : public TlstBase
{
    Q_OBJECT
public:
    TlstMarcasLst()
    {
        setWindowTitle(QStringLiteral("Marcas"));
        SetZQMestre(g_zqMarcasLst);
        Ficha = TFormClass::Of<TfchMarcasLst>();
        connect(BtnLocalizar, &QPushButton::clicked, this, [this] { ++buscas; });
    }
    int buscas = 0;
    using TBaseForm::RelatorioDaGrade;
};

class UlstBaseTest : public TelaBaseTeste
{
protected:
    void prepare() override
    {
        TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS produtos_lst"));
        TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS marcas_lst"));
        TestDb::Exec(QStringLiteral("CREATE TABLE marcas_lst (idMarca INT PRIMARY KEY, descricao VARCHAR(40) NOT NULL, "
                                    "cadastro DATE)"));
        TestDb::Exec(QStringLiteral("INSERT INTO marcas_lst VALUES (1, 'RACAO', '2024-03-05'), (2, 'AREIA', NULL), "
                                    "(3, 'PETISCO', NULL)"));
    }
    void SetUp() override
    {
        TelaBaseTeste::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        zq = std::make_unique<TDataSet>(conexao.get());
        zq->setObjectName(QStringLiteral("zqMarcas"));
        zq->SetSQL(QStringList{QStringLiteral("SELECT *"), QString(), QStringLiteral("FROM marcas_lst"), QString(),
                               QString(), QString(), QStringLiteral("ORDER BY idMarca"), QString()});
        zq->Open();
        g_zqMarcasLst = zq.get();
    }
    void TearDown() override
    {
        TelaBaseTeste::TearDown();
        g_zqMarcasLst = nullptr;
        zq.reset();
    }
    TlstMarcasLst *AbrirLista()
    {
        TlstMarcasLst *l = Abrir<TlstMarcasLst>();
        Grade(l)->setCurrentIndex(Grade(l)->model()->index(1, 0)); // AREIA
        return l;
    }
    static TDBGridEx *Grade(QWidget *l) { return l->findChild<TDBGridEx *>(QStringLiteral("cxGrid1")); }
    TfchMarcasLst *Ficha() { return qobject_cast<TfchMarcasLst *>(MDI.FindForm(QStringLiteral("TfchMarcasLst"))); }

    std::unique_ptr<TDataSet> zq;
};

TEST_F(UlstBaseTest, KeysAndButtonsOpenTheRecordScreenOnTheChosenRow)
{
    REQUIRE_TEST_DB();
    enum Gesto { InsertKey, AddButton, F2Key, EditButton, DoubleClick };
    struct Case
    {
        const char *nome;
        Gesto gesto;
        TDataSetState estado;
        const char *descricao;
    };
    const Case cases[] = {
        {"Insert", InsertKey, TDataSetState::dsInsert, ""},
        {"Adicionar", AddButton, TDataSetState::dsInsert, ""},
        {"F2", F2Key, TDataSetState::dsEdit, "AREIA"},
        {"Editar", EditButton, TDataSetState::dsEdit, "AREIA"},
        {"double click", DoubleClick, TDataSetState::dsEdit, "AREIA"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TlstMarcasLst *l = AbrirLista();
        ASSERT_NE(nullptr, l);
        TDBGridEx *g = Grade(l);
        switch (c.gesto) {
        case InsertKey:
            Tecla(g, Qt::Key_Insert);
            break;
        case AddButton:
            Clica(l, "BtnAdd");
            break;
        case F2Key:
            Tecla(g, Qt::Key_F2);
            break;
        case EditButton:
            Clica(l, "BtnEdit");
            break;
        case DoubleClick:
            DuploClique(g, 1, 1);
            break;
        }
        TfchMarcasLst *f = Ficha();
        ASSERT_NE(nullptr, f) << presenter->lastText().toStdString();
        EXPECT_EQ(c.estado, zq->State());
        EXPECT_EQ(c.estado, f->State);
        EXPECT_EQ(QString::fromLatin1(c.descricao), Texto(f, "edtDescricao"));
        presenter->answers = {MsgResult::Yes};
        Clica(f, "BtnCancel");
        ASSERT_FALSE(Aberto<TfchMarcasLst>());
        EXPECT_EQ(TDataSetState::dsBrowse, zq->State());
    }
    EXPECT_EQ(3, zq->RecordCount());
}

TEST_F(UlstBaseTest, DeleteAsksOnTheGridAndCommits)
{
    REQUIRE_TEST_DB();
    TlstMarcasLst *l = AbrirLista();
    // Not on the grid: Delete is left to the control.
    Tecla(Botao(l, "BtnEdit"), Qt::Key_Delete);
    EXPECT_TRUE(presenter->shown.isEmpty());

    presenter->answers = {MsgResult::No};
    Tecla(Grade(l), Qt::Key_Delete);
    EXPECT_EQ(QStringList{QStringLiteral("Deseja apagar o registro atual?")}, Mensagens());
    EXPECT_EQ(3, Gravado(QStringLiteral("SELECT COUNT(*) FROM marcas_lst")).toInt());

    presenter->answers = {MsgResult::Yes};
    Clica(l, "BtnDelete");
    EXPECT_EQ(2, zq->RecordCount());
    EXPECT_EQ(0, Gravado(QStringLiteral("SELECT COUNT(*) FROM marcas_lst WHERE descricao = 'AREIA'")).toInt());
    EXPECT_EQ(2, Gravado(QStringLiteral("SELECT COUNT(*) FROM marcas_lst")).toInt());
}

// A delete the database refuses undoes only itself: what another screen has pending on the
// shared transaction stays, and the grid still shows the row.
TEST_F(UlstBaseTest, AFailedDeleteLeavesOtherScreensPendingRows)
{
    REQUIRE_TEST_DB();
    TestDb::Exec(QStringLiteral("CREATE TABLE produtos_lst (idProduto INT PRIMARY KEY, idMarca INT, "
                                "FOREIGN KEY (idMarca) REFERENCES marcas_lst (idMarca))"));
    TestDb::Exec(QStringLiteral("INSERT INTO produtos_lst VALUES (1, 2)")); // AREIA is in use
    TlstMarcasLst *l = AbrirLista();
    // Another screen's row, typed and posted but not yet committed.
    NaTransacao(QStringLiteral("INSERT INTO produtos_lst VALUES (2, 1)"));
    presenter->answers = {MsgResult::Yes};
    Clica(l, "BtnDelete");
    ASSERT_EQ(2, presenter->shown.size());
    EXPECT_EQ(MsgFlags::Error, presenter->shown[1].flags);
    // The server's refusal in Portuguese, not its English text.
    EXPECT_TRUE(presenter->shown[1].text.contains(QStringLiteral("outros registros dependem dele")))
        << presenter->shown[1].text.toStdString();
    EXPECT_FALSE(presenter->shown[1].text.contains(QStringLiteral("foreign key constraint")));
    EXPECT_EQ(2, NaTransacao(QStringLiteral("SELECT COUNT(*) FROM produtos_lst")).toInt());
    EXPECT_EQ(3, zq->RecordCount());
    EXPECT_EQ(QStringLiteral("AREIA"), zq->FieldByName(QStringLiteral("descricao"))->AsString());
    EXPECT_EQ(3, Gravado(QStringLiteral("SELECT COUNT(*) FROM marcas_lst")).toInt());
}

TEST_F(UlstBaseTest, RefusedActionsSayWhy)
{
    REQUIRE_TEST_DB();
    enum Motivo { SemDireito, SomenteLeitura, SemLinhas };
    struct Case
    {
        const char *nome;
        Motivo motivo;
        const char *botao;
        Qt::Key tecla;
        const char *mensagem;
    };
    const Case cases[] = {
        {"Add without the right", SemDireito, "BtnAdd", Qt::Key_Insert, "Não é possivel inserir registros"},
        {"Edit without the right", SemDireito, "BtnEdit", Qt::Key_F2, "Não é possivel editar registros"},
        {"Delete without the right", SemDireito, "BtnDelete", Qt::Key_Delete, "Não é possivel Apagar registros"},
        {"Add on a read-only query", SomenteLeitura, "BtnAdd", Qt::Key_Insert, "Não é possivel inserir registros"},
        {"Delete on a read-only query", SomenteLeitura, "BtnDelete", Qt::Key_Delete, "Não é possivel Apagar registros"},
        {"Edit with no rows", SemLinhas, "BtnEdit", Qt::Key_F2, "Não existe registro para exibir."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TUserControl::LimparCatalogoExtras();
        if (c.motivo == SemDireito) {
            TUserControl::RegistrarDireitoExtra({QStringLiteral("lstMarcasLst"), QString::fromLatin1(c.botao),
                                                 QStringLiteral("Botão"), QStringLiteral("Marcas")});
        }
        zq->ReadOnly = c.motivo == SomenteLeitura;
        if (c.motivo == SemLinhas) {
            ASSERT_TRUE(AddSQLCondition(*zq, QStringLiteral("idMarca > 100")));
        }
        TlstMarcasLst *l = AbrirLista();
        ASSERT_NE(nullptr, l);
        EXPECT_EQ(c.motivo != SemDireito, Botao(l, c.botao)->isEnabled());
        presenter->shown.clear();
        Tecla(Grade(l), c.tecla);
        ASSERT_EQ(1, presenter->shown.size());
        EXPECT_EQ(QString::fromUtf8(c.mensagem), presenter->shown[0].text);
        EXPECT_EQ(QStringLiteral("Erro"), presenter->shown[0].caption);
        EXPECT_EQ(MsgFlags::Error, presenter->shown[0].flags);
        EXPECT_FALSE(Aberto<TfchMarcasLst>());
        // Sair works on every list, also on a read-only one.
        Tecla(Grade(l), Qt::Key_Escape);
        EXPECT_FALSE(Aberto<TlstMarcasLst>());
        zq->ReadOnly = false;
        if (!zq->Active()) {
            zq->Open();
        }
    }
    EXPECT_EQ(3, Gravado(QStringLiteral("SELECT COUNT(*) FROM marcas_lst")).toInt());
}

TEST_F(UlstBaseTest, ClosingResetsTheFilterAndF3Searches)
{
    REQUIRE_TEST_DB();
    TlstMarcasLst *l = AbrirLista();
    EXPECT_TRUE(Botao(l, "BtnLocalizar")->isVisible()); // the descendant handles it
    EXPECT_TRUE(Botao(l, "BtnPrint")->isVisible());
    Tecla(Grade(l), Qt::Key_F3);
    EXPECT_EQ(1, l->buscas);
    ASSERT_TRUE(AddSQLCondition(*zq, QStringLiteral("descricao LIKE 'R%'")));
    EXPECT_EQ(1, zq->RecordCount());
    Clica(l, "BtnOk");
    EXPECT_FALSE(Aberto<TlstMarcasLst>());
    EXPECT_TRUE(zq->SQL()[5].isEmpty());
    zq->Open();
    EXPECT_EQ(3, zq->RecordCount());
}

TEST_F(UlstBaseTest, PrintShowsTheGridsVisibleColumnsUnderTheCaption)
{
    REQUIRE_TEST_DB();
    TlstMarcasLst *l = AbrirLista();
    TDBGridEx *g = Grade(l);
    g->setColumnHidden(0, true);
    std::unique_ptr<TReport> r = TlstMarcasLst::RelatorioDaGrade(*g, l->windowTitle());
    EXPECT_EQ(QStringLiteral("Marcas"), r->Titulo);
    ASSERT_EQ(2u, r->Columns.size());
    EXPECT_EQ(QStringLiteral("descricao"), r->Columns[0].Caption);
    EXPECT_EQ(QStringLiteral("cadastro"), r->Columns[1].Caption);
    ASSERT_TRUE(r->OpenRows());
    EXPECT_EQ(3, r->Rows()->Count());
    EXPECT_EQ(QStringLiteral("05/03/2024"), r->Rows()->Value(0, r->Columns[1].Field).toString());
    EXPECT_EQ(QStringLiteral("AREIA"), r->Rows()->Value(1, r->Columns[0].Field).toString());

    // The button opens the modal preview of that report.
    QString titulo;
    QTimer::singleShot(0, [&titulo] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *d = qobject_cast<QPrintPreviewDialog *>(w); d && d->isVisible()) {
                titulo = d->windowTitle();
                d->reject();
            }
        }
    });
    Clica(l, "BtnPrint");
    EXPECT_EQ(QStringLiteral("Marcas"), titulo);
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
}

TEST_F(UlstBaseTest, AMaximisedBorderlessChildThatCtrlTabDoesNotLeave)
{
    REQUIRE_TEST_DB();
    TlstMarcasLst *l = AbrirLista();
    auto *sw = qobject_cast<QMdiSubWindow *>(l->parentWidget());
    ASSERT_NE(nullptr, sw);
    EXPECT_TRUE(sw->isMaximized());
    EXPECT_TRUE(sw->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(QStringLiteral("Tahoma"), l->font().family());
    EXPECT_EQ(13, l->font().pixelSize());
    Tecla(Grade(l), Qt::Key_Insert);
    TfchMarcasLst *f = Ficha();
    ASSERT_NE(nullptr, f);
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(f->parentWidget()));
    QLineEdit *e = f->findChild<QLineEdit *>(QStringLiteral("edtDescricao"));
    e->setFocus();
    // The child-window area switches when Ctrl is let go after Ctrl+Tab.
    QTest::keyPress(e, Qt::Key_Control, Qt::ControlModifier);
    QTest::keyClick(e, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyRelease(e, Qt::Key_Control);
    EXPECT_EQ(f->parentWidget(), area->activeSubWindow());
    QTest::keyPress(e, Qt::Key_Control, Qt::ControlModifier);
    QTest::keyClick(e, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyRelease(e, Qt::Key_Control);
    EXPECT_EQ(f->parentWidget(), area->activeSubWindow());
    EXPECT_TRUE(f->parentWidget()->isMaximized());
}

TEST_F(UlstBaseTest, AddingAgainWhileTheRecordScreenIsOpenPostsNothing)
{
    REQUIRE_TEST_DB();
    TlstMarcasLst *l = AbrirLista();
    Tecla(Grade(l), Qt::Key_Insert);
    TfchMarcasLst *f = Ficha();
    ASSERT_NE(nullptr, f);
    Digita(f, "edtDescricao", QStringLiteral("Meio digitada"));
    l->BtnAddClick();
    l->BtnEditClick();
    EXPECT_EQ(f, Ficha());
    EXPECT_EQ(TDataSetState::dsInsert, zq->State());
    EXPECT_EQ(QStringLiteral("MEIO DIGITADA"), Texto(f, "edtDescricao"));
    EXPECT_EQ(3, NaTransacao(QStringLiteral("SELECT COUNT(*) FROM marcas_lst")).toInt());
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
}

TEST_F(UlstBaseTest, AnErrorInAHandlerNamesTheScreenAndTheHandler)
{
    REQUIRE_TEST_DB();
    TlstMarcasLst *l = AbrirLista();
    zq->Close();
    Tecla(Grade(l), Qt::Key_Insert);
    ASSERT_EQ(1, presenter->shown.size());
    EXPECT_TRUE(presenter->lastText().startsWith(QStringLiteral("TlstMarcasLst.BtnAddClick\r")))
        << presenter->lastText().toStdString();
    EXPECT_FALSE(Aberto<TfchMarcasLst>());
}

// The printed list shows dates, hours, codes and statuses whole however narrow the grid shows
// them; the long text wraps (every word printed, in order), and columns too wide together for a
// portrait page turn it to landscape.
TEST(UlstBaseImpressao, KeyColumnsPrintWholeAndLongTextsWrap)
{
    struct Caso
    {
        int textos; // long text columns
        int codigos; // extra code columns
        bool paisagem;
    } casos[] = {{1, 0, false}, {2, 6, true}};
    for (const Caso &k : casos) {
        QStandardItemModel m;
        QStringList cabecalho{QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("Situação")};
        for (int i = 0; i < k.codigos; ++i) {
            cabecalho << QStringLiteral("Código %1").arg(i + 1);
        }
        for (int i = 0; i < k.textos; ++i) {
            cabecalho << QStringLiteral("Descrição %1").arg(i + 1);
        }
        m.setHorizontalHeaderLabels(cabecalho);
        QStringList palavras;
        for (int i = 0; i < 60; ++i) {
            palavras << QStringLiteral("palavra%1").arg(i, 2, 10, QLatin1Char('0'));
        }
        for (int r = 0; r < 3; ++r) {
            QList<QStandardItem *> linha{new QStandardItem(QStringLiteral("2%1/02/2024").arg(r + 7)),
                                         new QStandardItem(QStringLiteral("1%1:30:00").arg(r)),
                                         new QStandardItem(QStringLiteral("Pendente de retorno"))};
            for (int i = 0; i < k.codigos; ++i) {
                linha << new QStandardItem(QStringLiteral("00012345%1").arg(i));
            }
            for (int i = 0; i < k.textos; ++i) {
                linha << new QStandardItem(palavras.join(QLatin1Char(' ')));
            }
            m.appendRow(linha);
        }
        QTableView grade;
        grade.setModel(&m);
        for (int c = 0; c < m.columnCount(); ++c) {
            grade.setColumnWidth(c, c < 3 + k.codigos ? 25 : 600);
        }
        std::unique_ptr<TReport> r = TlstMarcasLst::RelatorioDaGrade(grade, QStringLiteral("Consultas"));
        EXPECT_EQ(r->Paisagem, k.paisagem);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("lista.pdf"));
        r->ExportPDF(pdf);
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString texto = QString::fromUtf8(p.readAllStandardOutput());
        for (int row = 0; row < 3; ++row) {
            EXPECT_TRUE(texto.contains(QStringLiteral("2%1/02/2024").arg(row + 7))) << texto.toStdString();
            EXPECT_TRUE(texto.contains(QStringLiteral("1%1:30:00").arg(row))) << texto.toStdString();
        }
        EXPECT_EQ(texto.count(QStringLiteral("Pendente de retorno")), 3) << texto.toStdString();
        for (int i = 0; i < k.codigos; ++i) {
            EXPECT_EQ(texto.count(QStringLiteral("00012345%1").arg(i)), 3) << texto.toStdString();
        }
        // Every word of the long texts, in order.
        qsizetype at = 0;
        for (int n = 0; n < 3 * k.textos; ++n) {
            for (const QString &w : palavras) {
                const qsizetype i = texto.indexOf(w, at);
                ASSERT_GE(i, 0) << w.toStdString() << "\n" << texto.toStdString();
                at = i + w.size();
            }
            if (k.textos > 1) {
                break; // side by side columns interleave their lines: the first one in order is enough
            }
        }
    }
}

} // namespace Teste_UlstBase

#include "UlstBase_test.moc"
