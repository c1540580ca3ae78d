// The dataset record screen under the offscreen platform, on a small descendant over a test
// table: saving with "Deseja inserir outro registro?", cancelling with and without changes, the
// keys, Salvar without the right, and saves that fail at the post, at the commit or with the
// session lost, each keeping the row pending as typed until Salvar writes it once.
#include "TelaBaseTeste.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBEditEx.h"
#include "core/UDBUtils.h"
#include "core/UDataSet.h"
#include "shell/ui/UfchBase.h"

#include <QPlainTextEdit>

namespace Teste_UfchBase {

// The shared query the record screen works on, as a list would leave it.
static TDataSet *g_zqMarcasFch = nullptr;

class TfchMarcasFch : public TfchBase
{
    Q_OBJECT
public:
    TfchMarcasFch()
    {
        setWindowTitle(QStringLiteral("Marca"));
        SetZQMestre(g_zqMarcasFch, QStringLiteral("idMarca"));
        AddDBEdit(QStringLiteral("edtDescricao"), QStringLiteral("Descrição"), QStringLiteral("descricao"), 2);
        cbTipo = new TComboBoxEx2(Campos);
        cbTipo->setObjectName(QStringLiteral("cbTipo"));
        AddCampo(QStringLiteral("Tipo"), cbTipo);
        memObs = new QPlainTextEdit(Campos);
        memObs->setObjectName(QStringLiteral("memObs"));
        AddCampo(QStringLiteral("Obs"), memObs);
    }
    TComboBoxEx2 *cbTipo;
    QPlainTextEdit *memObs;
};

class UfchBaseTest : public TelaBaseTeste
{
protected:
    void prepare() override
    {
        TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS marcas_fch"));
        TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS marcas_fch_log"));
        TestDb::Exec(QStringLiteral("CREATE TABLE marcas_fch (idMarca INT PRIMARY KEY, descricao VARCHAR(40) NOT NULL, "
                                    "UNIQUE KEY uk_descricao (descricao))"));
        TestDb::Exec(QStringLiteral("CREATE TABLE marcas_fch_log (texto VARCHAR(40))"));
        TestDb::Exec(QStringLiteral("INSERT INTO marcas_fch VALUES (1, 'RACAO')"));
    }
    void SetUp() override
    {
        TelaBaseTeste::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        zq = std::make_unique<TDataSet>(conexao.get());
        zq->setObjectName(QStringLiteral("zqMarcas"));
        zq->SetSQL(QStringList{QStringLiteral("SELECT *"), QString(), QStringLiteral("FROM marcas_fch"), QString(),
                               QString(), QString(), QStringLiteral("ORDER BY idMarca"), QString()});
        zq->OnNewRecord = [](TDataSet &d) {
            QSqlQuery q(d.Connection()->Db());
            q.exec(QStringLiteral("SELECT COALESCE(MAX(idMarca), 0) + 1 FROM marcas_fch"));
            q.next();
            d.FieldByName(QStringLiteral("idMarca"))->SetAsInteger(q.value(0).toInt());
        };
        // Work of the save beside the row itself, which a failed save must undo.
        zq->BeforePost = [](TDataSet &d) {
            ExecuteSQL(*d.Connection(), QStringLiteral("INSERT INTO marcas_fch_log VALUES (:t)"), false,
                       {{QStringLiteral("t"), d.FieldByName(QStringLiteral("descricao"))->AsString()}});
        };
        zq->Open();
        g_zqMarcasFch = zq.get();
    }
    void TearDown() override
    {
        TelaBaseTeste::TearDown();
        g_zqMarcasFch = nullptr;
        zq.reset();
    }
    // Opens the record screen as a list does: the query appended or in edit first.
    TfchMarcasFch *AbrirFicha(bool inserir)
    {
        if (inserir) {
            zq->Append();
        } else {
            zq->First();
            zq->Edit();
        }
        return Abrir<TfchMarcasFch>();
    }
    QLineEdit *Descricao(TfchMarcasFch *f) { return f->findChild<QLineEdit *>(QStringLiteral("edtDescricao")); }

    std::unique_ptr<TDataSet> zq;
};

TEST_F(UfchBaseTest, SavingANewRowOffersAnotherAndCommitsEachOne)
{
    REQUIRE_TEST_DB();
    TfchMarcasFch *f = AbrirFicha(true);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(TDataSetState::dsInsert, f->State);
    EXPECT_FALSE(Botao(f, "BtnPrint")->isVisibleTo(f)); // no report set
    Digita(f, "edtDescricao", QStringLiteral("petisco"));
    EXPECT_EQ(QStringLiteral("PETISCO"), Texto(f, "edtDescricao")); // text in capitals
    presenter->answers = {MsgResult::Yes};
    Tecla(Descricao(f), Qt::Key_Return);
    ASSERT_EQ(QStringList{QStringLiteral("Deseja inserir outro registro?")}, Mensagens());
    EXPECT_EQ(QStringLiteral("Marca"), presenter->shown[0].caption);
    EXPECT_EQ(MsgFlags::Question, presenter->shown[0].flags);
    // Committed before the question; the screen stays on a fresh row with the focus on its first field.
    EXPECT_EQ(1, Gravado(QStringLiteral("SELECT COUNT(*) FROM marcas_fch WHERE descricao = 'PETISCO'")).toInt());
    EXPECT_TRUE(Aberto<TfchMarcasFch>());
    EXPECT_EQ(TDataSetState::dsInsert, zq->State());
    EXPECT_TRUE(Texto(f, "edtDescricao").isEmpty());
    EXPECT_EQ(Descricao(f), QApplication::focusWidget());

    Digita(f, "edtDescricao", QStringLiteral("Areia"));
    presenter->answers = {MsgResult::No};
    Clica(f, "BtnOk");
    EXPECT_FALSE(Aberto<TfchMarcasFch>());
    EXPECT_EQ(TDataSetState::dsBrowse, zq->State());
    EXPECT_EQ(3, Gravado(QStringLiteral("SELECT COUNT(*) FROM marcas_fch")).toInt());
}

TEST_F(UfchBaseTest, SavingAnEditedRowClosesWithoutTheQuestion)
{
    REQUIRE_TEST_DB();
    TfchMarcasFch *f = AbrirFicha(false);
    EXPECT_EQ(QStringLiteral("1"), Texto(f, "DBENumReg"));
    auto *numReg = f->findChild<TDBEditEx *>(QStringLiteral("DBENumReg"));
    EXPECT_TRUE(numReg->isReadOnly());
    EXPECT_EQ(QColor(215, 228, 242), numReg->palette().color(QPalette::Base)); // the read-only colour
    Descricao(f)->setFocus();
    EXPECT_EQ(QColor(255, 255, 225), Descricao(f)->palette().color(QPalette::Base)); // the field being edited
    Digita(f, "edtDescricao", QStringLiteral("Racao Premium"));
    Clica(f, "BtnOk");
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_FALSE(Aberto<TfchMarcasFch>());
    EXPECT_EQ(QStringLiteral("RACAO PREMIUM"),
              Gravado(QStringLiteral("SELECT descricao FROM marcas_fch WHERE idMarca = 1")).toString());
}

TEST_F(UfchBaseTest, CancelAsksOnlyForAnEditedRow)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *nome;
        bool inserir;
        const char *digitado; // nullptr: nothing typed
        int resposta;         // the answer to the question, when asked
        bool pergunta;
        bool continuaAberta;
    };
    const Case cases[] = {
        {"new row with text: discarded without asking", true, "NOVA", 0, false, false},
        {"edited row without changes, No: stays", false, nullptr, MsgResult::No, true, true},
        {"edited row with changes, No: stays in edit with the text", false, "OUTRA", MsgResult::No, true, true},
        {"edited row with changes, Yes: discarded", false, "OUTRA", MsgResult::Yes, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        presenter->shown.clear();
        TfchMarcasFch *f = AbrirFicha(c.inserir);
        ASSERT_NE(nullptr, f);
        if (c.digitado) {
            Digita(f, "edtDescricao", QString::fromLatin1(c.digitado));
        }
        presenter->answers = {c.resposta};
        Tecla(Descricao(f), Qt::Key_Escape);
        EXPECT_EQ(c.pergunta ? QStringList{QStringLiteral("Deseja sair sem salvar as alterações?")} : QStringList(),
                  Mensagens());
        EXPECT_EQ(c.continuaAberta, Aberto<TfchMarcasFch>());
        if (c.continuaAberta) {
            EXPECT_EQ(TDataSetState::dsEdit, zq->State());
            EXPECT_EQ(c.digitado ? QString::fromLatin1(c.digitado) : QStringLiteral("RACAO"), Texto(f, "edtDescricao"));
            presenter->answers = {MsgResult::Yes};
            Clica(f, "BtnCancel");
            EXPECT_FALSE(Aberto<TfchMarcasFch>());
        }
        EXPECT_EQ(TDataSetState::dsBrowse, zq->State());
        EXPECT_EQ(1, Gravado(QStringLiteral("SELECT COUNT(*) FROM marcas_fch")).toInt());
        EXPECT_EQ(QStringLiteral("RACAO"),
                  Gravado(QStringLiteral("SELECT descricao FROM marcas_fch WHERE idMarca = 1")).toString());
    }
}

TEST_F(UfchBaseTest, EnterSavesExceptInMemosAndCodedComboBoxes)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *controle;
        bool salva;
    };
    const Case cases[] = {{"memObs", false}, {"cbTipo", false}, {"edtDescricao", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.controle);
        TfchMarcasFch *f = AbrirFicha(false);
        ASSERT_NE(nullptr, f);
        auto *w = f->findChild<QWidget *>(QString::fromLatin1(c.controle));
        Tecla(w, Qt::Key_Return);
        EXPECT_EQ(!c.salva, Aberto<TfchMarcasFch>());
        EXPECT_EQ(c.salva ? TDataSetState::dsBrowse : TDataSetState::dsEdit, zq->State());
        if (!c.salva) {
            zq->Cancel();
            f->Fechar();
            ASSERT_FALSE(Aberto<TfchMarcasFch>());
        }
    }
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
}

// A save that does not reach the database (refused at the post, the commit refused, the session
// lost between them) leaves the screen open with the row pending as typed and nothing of it on
// the transaction; once the cause is gone, Salvar again writes the row exactly once.
TEST_F(UfchBaseTest, ASaveThatDoesNotReachTheDatabaseKeepsTheRowPendingAsTyped)
{
    REQUIRE_TEST_DB();
    enum class Falha { Restricao, CommitRecusado, ConexaoPerdida };
    struct Case
    {
        const char *nome;
        Falha falha;
        const char *digitado;
        const char *corrigido; // typed again before the second Salvar; nullptr: the same
    };
    const Case cases[] = {
        {"constraint at the post", Falha::Restricao, "racao", "Racao Filhote"},
        {"commit refused", Falha::CommitRecusado, "Petisco", nullptr},
        {"connection killed between post and commit", Falha::ConexaoPerdida, "Areia", nullptr},
    };
    bool derrubar = false;
    zq->AfterPost = [&](TDataSet &) {
        if (derrubar) {
            derrubar = false;
            DerrubarSessao(IdSessao());
        }
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        presenter->shown.clear();
        TfchMarcasFch *f = AbrirFicha(true);
        ASSERT_NE(nullptr, f);
        Digita(f, "edtDescricao", QString::fromLatin1(c.digitado));
        const QString digitado = QString::fromLatin1(c.digitado).toUpper();
        if (c.falha == Falha::CommitRecusado) {
            RecusarCommit();
        }
        derrubar = c.falha == Falha::ConexaoPerdida;
        Clica(f, "BtnOk");
        ASSERT_EQ(1, presenter->shown.size());
        EXPECT_EQ(MsgFlags::Error, presenter->shown[0].flags);
        EXPECT_TRUE(Aberto<TfchMarcasFch>());
        EXPECT_EQ(TDataSetState::dsInsert, zq->State());
        EXPECT_EQ(digitado, Texto(f, "edtDescricao"));
        EXPECT_EQ(digitado, zq->FieldByName(QStringLiteral("descricao"))->AsString());
        EXPECT_EQ(1, zq->RecordCount()); // the grid shows no row the table does not have
        if (c.falha == Falha::CommitRecusado) {
            EXPECT_EQ(0, NaTransacao(QStringLiteral("SELECT COUNT(*) FROM marcas_fch_log")).toInt());
            AceitarCommit();
        } else if (c.falha == Falha::ConexaoPerdida) {
            ASSERT_TRUE(conexao->Reconnect());
        } else {
            // What the save did beside the row is undone on the shared transaction.
            EXPECT_EQ(0, NaTransacao(QStringLiteral("SELECT COUNT(*) FROM marcas_fch_log")).toInt());
        }
        EXPECT_EQ(1, Gravado(QStringLiteral("SELECT COUNT(*) FROM marcas_fch")).toInt());

        const QString final = c.corrigido ? QString::fromLatin1(c.corrigido).toUpper() : digitado;
        if (c.corrigido) {
            Digita(f, "edtDescricao", QString::fromLatin1(c.corrigido));
        }
        presenter->shown.clear();
        presenter->answers = {MsgResult::No};
        Clica(f, "BtnOk");
        EXPECT_EQ(QStringList{QStringLiteral("Deseja inserir outro registro?")}, Mensagens());
        EXPECT_FALSE(Aberto<TfchMarcasFch>());
        EXPECT_EQ(2, Gravado(QStringLiteral("SELECT COUNT(*) FROM marcas_fch")).toInt());
        EXPECT_EQ(final, Gravado(QStringLiteral("SELECT descricao FROM marcas_fch WHERE idMarca = 2")).toString());
        EXPECT_EQ(final, Gravado(QStringLiteral("SELECT GROUP_CONCAT(texto) FROM marcas_fch_log")).toString());
        EXPECT_EQ(2, zq->RecordCount());

        TestDb::Exec(QStringLiteral("DELETE FROM marcas_fch WHERE idMarca > 1"));
        TestDb::Exec(QStringLiteral("DELETE FROM marcas_fch_log"));
        zq->Refresh();
    }
}

TEST_F(UfchBaseTest, WithoutTheRightSalvarDoesNothing)
{
    REQUIRE_TEST_DB();
    TUserControl::RegistrarDireitoExtra(
        {QStringLiteral("fchMarcasFch"), QStringLiteral("BtnOk"), QStringLiteral("Salvar"), QStringLiteral("Marcas")});
    TfchMarcasFch *f = AbrirFicha(false);
    EXPECT_FALSE(Botao(f, "BtnOk")->isEnabled());
    Digita(f, "edtDescricao", QStringLiteral("Outra"));
    Tecla(Descricao(f), Qt::Key_Return);
    f->BtnOkClick(); // also when called directly
    EXPECT_TRUE(presenter->shown.isEmpty());
    EXPECT_TRUE(Aberto<TfchMarcasFch>());
    EXPECT_EQ(TDataSetState::dsEdit, zq->State());
    EXPECT_EQ(QStringLiteral("RACAO"), Gravado(QStringLiteral("SELECT descricao FROM marcas_fch")).toString());
}

} // namespace Teste_UfchBase

#include "UfchBase_test.moc"
