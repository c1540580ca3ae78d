// The search dialog against the server: the typed filter as a literal LIKE parameter, the
// wait after the last key, the opening search's limit, blank mode, Enter and Esc, the
// order by a clicked column, and the stored search brought back on the same screen.
#include "ConexaoTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/ui/DBGridEx.h"
#include "core/UDataSet.h"
#include "core/UDataSetModel.h"
#include "core/ui/UlstAuxiliar.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace Teste_UlstAuxiliar {

namespace {

const QString LstAuxiliarTemplate = QStringLiteral("SELECT id, nome, cidade FROM lst_pessoas\n"
                                                   "WHERE (nome LIKE '%%' OR cidade LIKE '%%')\n"
                                                   "ORDER BY id");

QStringList Nomes(TDataSet &ds)
{
    QStringList out;
    const TField *f = ds.FieldByName(QStringLiteral("nome"));
    for (int i = 0; i < ds.RecordCount(); ++i) {
        out << ds.RowValue(i, f).toString();
    }
    return out;
}

} // namespace

class LstAuxiliarTest : public ConexaoFixture
{
protected:
    void prepare() override
    {
        TestDb::Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS configuracoes (grupo VARCHAR(50) NOT NULL, "
                                    "chave VARCHAR(50) NOT NULL, valor VARCHAR(500), PRIMARY KEY (grupo, chave))"));
        TestDb::Exec(QStringLiteral("DELETE FROM configuracoes"));
        TestDb::Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS lst_pessoas (id INT PRIMARY KEY, nome VARCHAR(60), "
                                    "cidade VARCHAR(40)) DEFAULT CHARSET=utf8mb4"));
        TestDb::Exec(QStringLiteral("DELETE FROM lst_pessoas"));
        TestDb::Exec(QStringLiteral(
            "INSERT INTO lst_pessoas VALUES (1, 'LOJA 100% PET', 'CAMPINAS'), (2, 'D''ÁVILA \"DOG\" CENTER', "
            "'SANTOS'), (3, 'ANA_MARIA', 'SOROCABA'), (4, 'ANAXMARIA', 'SOROCABA'), (5, 'BRUNO SILVA COSTA', "
            "'CAMPINAS'), (6, 'BARRA\\\\INVERTIDA', 'ITU'), (7, 'CARLA', 'ITU'), (8, 'DANIEL', 'ITU'), "
            "(9, 'EDUARDO', 'ITU'), (10, 'FABIO', 'ITU'), (11, 'GABRIELA', 'ITU'), (12, 'HELENA', 'ITU')"));
        owner.setObjectName(QStringLiteral("frmTeste"));
        TlstAuxiliar::IdOperadorLogado = [] { return QStringLiteral("7"); };
        presenter = &ScriptedPresenter::Install();
    }
    void TearDown() override
    {
        TlstAuxiliar::IdOperadorLogado = nullptr;
        ScriptedPresenter::Install();
        ConexaoFixture::TearDown();
    }
    std::unique_ptr<TlstAuxiliar> make(const QString &caption = QStringLiteral("Pesquisa de Clientes"))
    {
        auto dlg = std::make_unique<TlstAuxiliar>(&owner, *conexao);
        dlg->setWindowTitle(caption);
        dlg->zrqAuxiliar->SetSQL(LstAuxiliarTemplate);
        return dlg;
    }
    // Types into the grid as the user does, then lets the timer's search run at once.
    static void type(TlstAuxiliar &dlg, const QString &text)
    {
        QTest::keyClicks(dlg.DBGrid1, text);
        EXPECT_TRUE(dlg.Timer1->isActive());
        dlg.Timer1Timer();
    }
    QWidget owner;
    ScriptedPresenter *presenter = nullptr;
};

TEST_F(LstAuxiliarTest, ControlsCarryTheirNamesAndCaptions)
{
    REQUIRE_TEST_DB();
    auto dlg = make();
    TlstAuxiliar fresh(nullptr, *conexao);
    EXPECT_EQ(fresh.windowTitle(), QStringLiteral("Lista Auxiliar"));
    EXPECT_EQ(dlg->findChild<QPushButton *>(QStringLiteral("BtnOk"))->text(), QStringLiteral("Ok e Sair"));
    QPushButton *cancel = dlg->findChild<QPushButton *>(QStringLiteral("BtnCancel"));
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancelar"));
    EXPECT_EQ(cancel->toolTip(), QStringLiteral("Cancelar e Sair"));
    EXPECT_EQ(dlg->findChild<QCheckBox *>(QStringLiteral("cbConsulta"))->text(), QStringLiteral("Armazenar Consulta"));
    EXPECT_FALSE(dlg->findChild<QLineEdit *>(QStringLiteral("edtConsulta"))->isEnabled());
    EXPECT_EQ(dlg->Timer1->interval(), 1500);
    EXPECT_EQ(dlg->ChaveConsulta(), QStringLiteral("frmTeste_7_Pesquisa_de_Clientes"));
    dlg->setWindowTitle(QStringLiteral("Seleção de Município"));
    EXPECT_EQ(dlg->ChaveConsulta(), QStringLiteral("frmTeste_7_Selecao_de_Municipio"));
}

TEST_F(LstAuxiliarTest, TypedTextMatchesLiterallyWhateverItHolds)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        QString typed;
        QStringList expected;
    };
    const Case cases[] = {
        {QStringLiteral("100%"), {QStringLiteral("LOJA 100% PET")}},
        {QStringLiteral("%"), {QStringLiteral("LOJA 100% PET")}}, // not every row
        {QStringLiteral("D'Á"), {QStringLiteral("D'ÁVILA \"DOG\" CENTER")}},
        {QStringLiteral("\"DOG\""), {QStringLiteral("D'ÁVILA \"DOG\" CENTER")}},
        {QStringLiteral("A_M"), {QStringLiteral("ANA_MARIA")}}, // "_" is no wildcard
        {QStringLiteral("A\\I"), {QStringLiteral("BARRA\\INVERTIDA")}},
        {QStringLiteral("BRUNO COSTA"), {QStringLiteral("BRUNO SILVA COSTA")}}, // a space: anything between
        {QStringLiteral("COSTA BRUNO"), {}},
        {QStringLiteral("SANTOS"), {QStringLiteral("D'ÁVILA \"DOG\" CENTER")}}, // every marked column
        {QStringLiteral("') OR 1=1 -- "), {}},
    };
    for (const Case &c : cases) {
        auto dlg = make();
        dlg->show();
        type(*dlg, c.typed);
        EXPECT_EQ(dlg->edtConsulta->text(), c.typed);
        EXPECT_EQ(Nomes(*dlg->zrqAuxiliar), c.expected) << c.typed.toStdString();
        EXPECT_FALSE(dlg->zrqAuxiliar->SQLText().contains(c.typed.trimmed())) << "typed text reached the SQL";
        dlg->reject();
    }
}

TEST_F(LstAuxiliarTest, SearchWaitsForTheTimerAndBackspaceEditsTheFilter)
{
    REQUIRE_TEST_DB();
    auto dlg = make();
    dlg->show();
    EXPECT_EQ(dlg->zrqAuxiliar->RecordCount(), 12);
    QTest::keyClicks(dlg->DBGrid1, QStringLiteral("ITUX"));
    EXPECT_TRUE(dlg->Timer1->isActive());
    EXPECT_EQ(dlg->zrqAuxiliar->RecordCount(), 12); // no query per key
    QTest::keyClick(dlg->DBGrid1, Qt::Key_Backspace);
    EXPECT_EQ(dlg->edtConsulta->text(), QStringLiteral("ITU"));
    // Esc while the timer waits leaves the dialog open; the search still runs.
    QTest::keyClick(dlg->DBGrid1, Qt::Key_Escape);
    EXPECT_TRUE(dlg->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!dlg->Timer1->isActive(), 5000);
    EXPECT_EQ(dlg->zrqAuxiliar->RecordCount(), 7);
    EXPECT_EQ(dlg->sFiltro, QStringLiteral("ITU"));
}

TEST_F(LstAuxiliarTest, EnterSearchesFirstAndConfirmsNext)
{
    REQUIRE_TEST_DB();
    auto dlg = make();
    dlg->show();
    QTest::keyClicks(dlg->DBGrid1, QStringLiteral("CARLA"));
    QTest::keyClick(dlg->DBGrid1, Qt::Key_Return);
    EXPECT_FALSE(dlg->Timer1->isActive());
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(Nomes(*dlg->zrqAuxiliar), QStringList{QStringLiteral("CARLA")});
    QTest::keyClick(dlg->DBGrid1, Qt::Key_Return);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(dlg->zrqAuxiliar->Fields(0)->AsInteger(), 7);
}

TEST_F(LstAuxiliarTest, OkWithAnEmptyResultDoesNotClose)
{
    REQUIRE_TEST_DB();
    auto dlg = make();
    dlg->show();
    type(*dlg, QStringLiteral("NINGUEM"));
    dlg->BtnOk->click();
    EXPECT_TRUE(dlg->isVisible());
    dlg->BtnCancel->click();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
}

TEST_F(LstAuxiliarTest, OpeningSearchIsLimitedUnlessTheTemplateLimits)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        QString sql;
        int rows;
    };
    const Case cases[] = {
        {LstAuxiliarTemplate, 10},
        {LstAuxiliarTemplate + QStringLiteral("\nLIMIT 3"), 3},
    };
    for (const Case &c : cases) {
        auto dlg = make();
        dlg->zrqAuxiliar->SetSQL(c.sql);
        dlg->Open();
        EXPECT_EQ(dlg->zrqAuxiliar->RecordCount(), c.rows);
        dlg->SetFiltro(QStringLiteral("ITU"), true);
        EXPECT_EQ(dlg->zrqAuxiliar->RecordCount(), std::min(c.rows, 7));
        EXPECT_TRUE(dlg->fFixo);
        QTest::keyClicks(dlg->DBGrid1, QStringLiteral("X")); // a fixed filter ignores typing
        EXPECT_EQ(dlg->edtConsulta->text(), QStringLiteral("ITU"));
    }
}

TEST_F(LstAuxiliarTest, BlankModeShowsRowsFromTheSecondCharacter)
{
    REQUIRE_TEST_DB();
    auto dlg = make();
    dlg->SetEmBranco();
    dlg->Open();
    EXPECT_EQ(dlg->zrqAuxiliar->RecordCount(), 10); // the opening search still lists
    dlg->show();
    EXPECT_EQ(dlg->zrqAuxiliar->RecordCount(), 0);
    type(*dlg, QStringLiteral("C"));
    EXPECT_EQ(dlg->zrqAuxiliar->RecordCount(), 0);
    type(*dlg, QStringLiteral("AR"));
    EXPECT_EQ(Nomes(*dlg->zrqAuxiliar), QStringList{QStringLiteral("CARLA")});
}

TEST_F(LstAuxiliarTest, HiddenColumnsAndTitleClickOrderFlipsDirection)
{
    REQUIRE_TEST_DB();
    auto dlg = make();
    dlg->SetOcultarCampo(QStringLiteral("cidade"));
    dlg->show();
    ASSERT_EQ(dlg->dsrAuxiliar->columnCount(), 2);
    dlg->DBGrid1->setFocus();
    dlg->activateWindow();
    QTRY_VERIFY(dlg->DBGrid1->hasFocus());
    type(*dlg, QStringLiteral("ITU"));
    dlg->DBGrid1->horizontalHeader()->sectionClicked(1); // "nome"
    EXPECT_EQ(Nomes(*dlg->zrqAuxiliar).first(), QStringLiteral("HELENA"));
    EXPECT_EQ(dlg->zrqAuxiliar->RecNo(), 1);
    dlg->DBGrid1->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(Nomes(*dlg->zrqAuxiliar).first(), QStringLiteral("BARRA\\INVERTIDA"));
    EXPECT_EQ(dlg->Consulta()->Campo, QStringLiteral("nome"));
    EXPECT_EQ(dlg->Consulta()->Ordem, Qt::AscendingOrder);
    EXPECT_EQ(dlg->zrqAuxiliar->RecordCount(), 7); // the filter stays
}

TEST_F(LstAuxiliarTest, StoredSearchComesBackOnTheSameScreen)
{
    REQUIRE_TEST_DB();
    {
        auto dlg = make();
        dlg->show();
        type(*dlg, QStringLiteral("SOROCABA"));
        dlg->cbConsulta->click(); // written at once, committed
        EXPECT_EQ(ScalarOnSecond(QStringLiteral("SELECT valor FROM configuracoes WHERE grupo = 'CONCULTAS' AND "
                                                "chave = 'FRMTESTE_7_PESQUISA_DE_CLIENTES'"))
                      .toString(),
                  QStringLiteral("True"));
        dlg->zrqAuxiliar->SetRecNo(2);
        dlg->BtnOk->click();
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
    }
    {
        auto dlg = make();
        dlg->show();
        EXPECT_TRUE(dlg->cbConsulta->isChecked());
        EXPECT_EQ(dlg->edtConsulta->text(), QStringLiteral("SOROCABA"));
        EXPECT_EQ(dlg->zrqAuxiliar->RecNo(), 2);
        EXPECT_EQ(dlg->zrqAuxiliar->FieldByName(QStringLiteral("nome"))->AsString(), QStringLiteral("ANAXMARIA"));
        dlg->cbConsulta->click(); // unticked: the next dialog starts plainly
        dlg->BtnCancel->click();
    }
    {
        auto dlg = make();
        dlg->show();
        EXPECT_FALSE(dlg->cbConsulta->isChecked());
        EXPECT_TRUE(dlg->edtConsulta->text().isEmpty());
        EXPECT_EQ(dlg->zrqAuxiliar->RecordCount(), 12);
    }
    // Another screen, or a dialog without owner, keeps no stored search of this one.
    TlstAuxiliar orphan(nullptr, *conexao);
    orphan.zrqAuxiliar->SetSQL(LstAuxiliarTemplate);
    orphan.show();
    EXPECT_EQ(orphan.Consulta(), nullptr);
}

TEST_F(LstAuxiliarTest, ALargeResultComesAPageAtATimeAndEveryRowStaysReachable)
{
    REQUIRE_TEST_DB();
    TestDb::Exec(QStringLiteral("INSERT INTO lst_pessoas SELECT 100 + seq, CONCAT('CLIENTE ', seq), 'JUNDIAI' "
                                "FROM seq_1_to_250"));
    const int total = 250;
    const int pagina = TlstAuxiliar::LinhasPorPagina;
    ASSERT_LT(2 * pagina, total);
    {
        auto dlg = make();
        dlg->resize(698, 426);
        dlg->show();
        type(*dlg, QStringLiteral("JUNDIAI"));
        EXPECT_EQ(dlg->zrqAuxiliar->RecordCount(), pagina);
        dlg->zrqAuxiliar->SetRecNo(pagina); // the last row read
        // Scrolling to the end reads the next page and keeps the current row.
        QScrollBar *bar = dlg->DBGrid1->verticalScrollBar();
        for (int i = 0; i < 100 && bar->maximum() == 0; ++i) {
            QTest::qWait(10);
        }
        ASSERT_GT(bar->maximum(), 0);
        EXPECT_EQ(dlg->zrqAuxiliar->RecordCount(), pagina); // the scroll of the search itself reads nothing
        bar->setValue(bar->maximum());
        for (int i = 0; i < 100 && dlg->zrqAuxiliar->RecordCount() == pagina; ++i) {
            QTest::qWait(10);
        }
        EXPECT_EQ(dlg->zrqAuxiliar->RecordCount(), 2 * pagina);
        EXPECT_EQ(dlg->zrqAuxiliar->RecNo(), pagina);
        while (dlg->CarregarMais()) {
        }
        EXPECT_EQ(dlg->zrqAuxiliar->RecordCount(), total);
        EXPECT_EQ(dlg->zrqAuxiliar->FieldByName(QStringLiteral("nome"))->AsString(),
                  QStringLiteral("CLIENTE %1").arg(pagina));
        // A clicked column orders every row, not only the ones read.
        dlg->DBGrid1->setFocus();
        dlg->activateWindow();
        QTRY_VERIFY(dlg->DBGrid1->hasFocus());
        dlg->DBGrid1->horizontalHeader()->sectionClicked(0); // descending
        EXPECT_EQ(dlg->zrqAuxiliar->RecordCount(), pagina);
        EXPECT_EQ(dlg->zrqAuxiliar->FieldByName(QStringLiteral("id"))->AsInteger(), 100 + total);
        dlg->DBGrid1->horizontalHeader()->sectionClicked(0); // ascending again
        // A row past the first page is stored and brought back.
        dlg->cbConsulta->click();
        while (dlg->CarregarMais()) {
        }
        dlg->zrqAuxiliar->SetRecNo(total - 10);
        dlg->BtnOk->click();
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
    }
    auto dlg = make();
    dlg->show();
    EXPECT_EQ(dlg->edtConsulta->text(), QStringLiteral("JUNDIAI"));
    EXPECT_EQ(dlg->zrqAuxiliar->RecNo(), total - 10);
    EXPECT_EQ(dlg->zrqAuxiliar->FieldByName(QStringLiteral("nome"))->AsString(),
              QStringLiteral("CLIENTE %1").arg(total - 10));
    dlg->cbConsulta->click();
    dlg->BtnCancel->click();
}

} // namespace Teste_UlstAuxiliar
