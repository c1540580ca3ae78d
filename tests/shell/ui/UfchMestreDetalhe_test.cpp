// The dataset master-detail screen under the offscreen platform, on a small descendant over a
// purchase and its items: master edits kept through the detail's record screen and saved by
// Salvar, a refused or failed Salvar that keeps what was typed, delete with confirmation, and
// cancelling.
#include "TelaBaseTeste.h"
#include "core/ui/DBGridEx.h"
#include "core/UDataSet.h"
#include "shell/ui/UfchBase.h"
#include "shell/ui/UfchMestreDetalhe.h"

namespace Teste_UfchMestreDetalhe {

static TDataSet *g_zqComprasMd = nullptr;
static TDataSet *g_zqItensMd = nullptr;

class TfchItensMd : public TfchBase
{
    Q_OBJECT
public:
    TfchItensMd()
    {
        setWindowTitle(QStringLiteral("Item"));
        SetZQMestre(g_zqItensMd, QStringLiteral("idItem"));
        AddDBEdit(QStringLiteral("edtProduto"), QStringLiteral("Produto"), QStringLiteral("produto"));
    }
};

class TfmdComprasMd : public TfmdMestreDetalhe
{
    Q_OBJECT
public:
    TfmdComprasMd()
    {
        setWindowTitle(QStringLiteral("Compra"));
        SetZQMestre(g_zqComprasMd, QStringLiteral("idCompra"));
        SetZQDetalhe(g_zqItensMd);
        Ficha = TFormClass::Of<TfchItensMd>();
        AddDBEdit(QStringLiteral("edtFornecedor"), QStringLiteral("Fornecedor"), QStringLiteral("fornecedor"));
    }
};

class UfchMestreDetalheTest : public TelaBaseTeste
{
protected:
    void prepare() override
    {
        TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS itens_md"));
        TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS compras_md"));
        TestDb::Exec(QStringLiteral("CREATE TABLE compras_md (idCompra INT PRIMARY KEY, fornecedor VARCHAR(40) NOT "
                                    "NULL, UNIQUE KEY uk_fornecedor (fornecedor))"));
        TestDb::Exec(QStringLiteral("CREATE TABLE itens_md (idItem INT PRIMARY KEY, idCompra INT NOT NULL, produto "
                                    "VARCHAR(40) NOT NULL)"));
        TestDb::Exec(QStringLiteral("INSERT INTO compras_md VALUES (1, 'DISTRIBUIDORA'), (2, 'ATACADO')"));
        TestDb::Exec(QStringLiteral("INSERT INTO itens_md VALUES (1, 1, 'RACAO'), (2, 1, 'AREIA')"));
    }
    void SetUp() override
    {
        TelaBaseTeste::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        compras = std::make_unique<TDataSet>(conexao.get());
        compras->SetSQL(QStringList{QStringLiteral("SELECT *"), QString(), QStringLiteral("FROM compras_md"), QString(),
                                    QString(), QString(), QStringLiteral("ORDER BY idCompra"), QString()});
        itens = std::make_unique<TDataSet>(conexao.get());
        itens->SetSQL(QStringList{QStringLiteral("SELECT *"), QString(), QStringLiteral("FROM itens_md"), QString(),
                                  QStringLiteral("WHERE idCompra = :idCompra"), QString(),
                                  QStringLiteral("ORDER BY idItem"), QString()});
        itens->SetMasterSource(compras.get());
        itens->OnNewRecord = [this](TDataSet &d) {
            QSqlQuery q(d.Connection()->Db());
            q.exec(QStringLiteral("SELECT COALESCE(MAX(idItem), 0) + 1 FROM itens_md"));
            q.next();
            d.FieldByName(QStringLiteral("idItem"))->SetAsInteger(q.value(0).toInt());
            d.FieldByName(QStringLiteral("idCompra"))
                ->SetAsInteger(compras->FieldByName(QStringLiteral("idCompra"))->AsInteger());
        };
        compras->Open();
        g_zqComprasMd = compras.get();
        g_zqItensMd = itens.get();
    }
    void TearDown() override
    {
        TelaBaseTeste::TearDown();
        g_zqComprasMd = nullptr;
        g_zqItensMd = nullptr;
        itens.reset();
        compras.reset();
    }
    // Opens the first purchase in edit, as its list does.
    TfmdComprasMd *AbrirCompra()
    {
        compras->First();
        compras->Edit();
        return Abrir<TfmdComprasMd>();
    }
    static TDBGridEx *Grade(QWidget *w) { return w->findChild<TDBGridEx *>(QStringLiteral("DBGridEx")); }
    QString Fornecedor()
    {
        return Gravado(QStringLiteral("SELECT fornecedor FROM compras_md WHERE idCompra = 1")).toString();
    }

    std::unique_ptr<TDataSet> compras;
    std::unique_ptr<TDataSet> itens;
};

TEST_F(UfchMestreDetalheTest, MasterEditsSurviveTheDetailsRecordScreenAndSalvarSavesThem)
{
    REQUIRE_TEST_DB();
    TfmdComprasMd *m = AbrirCompra();
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(2, itens->RecordCount()); // opened by the screen
    EXPECT_EQ(QStringLiteral("1"), Texto(m, "DBENumReg"));
    EXPECT_FALSE(Botao(m, "BtnPrint")->isVisibleTo(m));
    Digita(m, "edtFornecedor", QStringLiteral("Distribuidora Sul"));
    Tecla(Grade(m), Qt::Key_Insert);
    auto *f = qobject_cast<TfchItensMd *>(MDI.FindForm(QStringLiteral("TfchItensMd")));
    ASSERT_NE(nullptr, f) << presenter->lastText().toStdString();
    EXPECT_EQ(TDataSetState::dsInsert, itens->State());
    Digita(f, "edtProduto", QStringLiteral("Petisco"));
    presenter->answers = {MsgResult::No}; // no other item
    Clica(f, "BtnOk");
    ASSERT_FALSE(Aberto<TfchItensMd>());
    EXPECT_EQ(3, itens->RecordCount());
    // The detail's screen leaves the master in edit, with what was typed.
    EXPECT_EQ(TDataSetState::dsEdit, compras->State());
    EXPECT_EQ(QStringLiteral("DISTRIBUIDORA SUL"), Texto(m, "edtFornecedor"));

    Digita(m, "edtFornecedor", QStringLiteral("Distribuidora Sul Ltda"));
    Tecla(m->findChild<QLineEdit *>(QStringLiteral("edtFornecedor")), Qt::Key_Return);
    EXPECT_FALSE(Aberto<TfmdComprasMd>());
    EXPECT_EQ(QStringLiteral("DISTRIBUIDORA SUL LTDA"), Fornecedor());
    EXPECT_EQ(3, Gravado(QStringLiteral("SELECT COUNT(*) FROM itens_md WHERE idCompra = 1")).toInt());
    EXPECT_EQ((QStringList{QStringLiteral("Deseja inserir outro registro?")}), Mensagens());
}

TEST_F(UfchMestreDetalheTest, ARefusedOrFailedSalvarKeepsTheMastersEdits)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *nome;
        bool semDireito;
        const char *digitado;
        int mensagens; // a failed post explains itself; a refused Salvar says nothing
    };
    const Case cases[] = {
        {"without the right to Salvar", true, "Outro Fornecedor", 0},
        {"a post that fails (the name is taken)", false, "Atacado", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TUserControl::LimparCatalogoExtras();
        if (c.semDireito) {
            TUserControl::RegistrarDireitoExtra({QStringLiteral("fmdComprasMd"), QStringLiteral("BtnOk"),
                                                 QStringLiteral("Salvar"), QStringLiteral("Compras")});
        }
        presenter->shown.clear();
        TfmdComprasMd *m = AbrirCompra();
        ASSERT_NE(nullptr, m);
        Digita(m, "edtFornecedor", QString::fromLatin1(c.digitado));
        Tecla(m->findChild<QLineEdit *>(QStringLiteral("edtFornecedor")), Qt::Key_Return);
        m->BtnOkClick();
        EXPECT_TRUE(Aberto<TfmdComprasMd>());
        EXPECT_EQ(c.mensagens * 2, presenter->shown.size());
        EXPECT_EQ(TDataSetState::dsEdit, compras->State());
        EXPECT_EQ(QString::fromLatin1(c.digitado).toUpper(), Texto(m, "edtFornecedor"));
        EXPECT_EQ(QStringLiteral("DISTRIBUIDORA"), Fornecedor());
        // Cancelar asks, and only then discards.
        presenter->shown.clear();
        presenter->answers = {MsgResult::Yes};
        Clica(m, "BtnCancel");
        EXPECT_EQ(QStringList{QStringLiteral("Deseja sair sem salvar as alterações?")}, Mensagens());
        EXPECT_FALSE(Aberto<TfmdComprasMd>());
        EXPECT_EQ(TDataSetState::dsBrowse, compras->State());
        EXPECT_FALSE(itens->Active());
        EXPECT_EQ(QStringLiteral("DISTRIBUIDORA"), Fornecedor());
    }
}

TEST_F(UfchMestreDetalheTest, DeletingADetailRowAsksAndSalvarCommitsIt)
{
    REQUIRE_TEST_DB();
    TfmdComprasMd *m = AbrirCompra();
    ASSERT_NE(nullptr, m);
    TDBGridEx *g = Grade(m);
    g->setCurrentIndex(g->model()->index(1, 0)); // AREIA
    presenter->answers = {MsgResult::No};
    Tecla(g, Qt::Key_Delete);
    EXPECT_EQ(2, itens->RecordCount());
    presenter->answers = {MsgResult::Yes};
    Tecla(g, Qt::Key_Delete);
    EXPECT_EQ((QStringList{QStringLiteral("Deseja apagar o registro atual?"),
                           QStringLiteral("Deseja apagar o registro atual?")}),
              Mensagens());
    ASSERT_EQ(1, itens->RecordCount());
    EXPECT_EQ(QStringLiteral("RACAO"), itens->FieldByName(QStringLiteral("produto"))->AsString());
    EXPECT_EQ(TDataSetState::dsEdit, compras->State());
    Clica(m, "BtnOk");
    EXPECT_FALSE(Aberto<TfmdComprasMd>());
    EXPECT_EQ(1, Gravado(QStringLiteral("SELECT COUNT(*) FROM itens_md")).toInt());
}

TEST_F(UfchMestreDetalheTest, EditingWithoutDetailRowsSaysSo)
{
    REQUIRE_TEST_DB();
    compras->Next(); // the second purchase has no items
    compras->Edit();
    TfmdComprasMd *m = Abrir<TfmdComprasMd>();
    ASSERT_NE(nullptr, m);
    EXPECT_TRUE(itens->IsEmpty());
    Tecla(Grade(m), Qt::Key_F2);
    EXPECT_EQ(QStringList{QStringLiteral("Não existe registro para exibir.")}, Mensagens());
    EXPECT_FALSE(Aberto<TfchItensMd>());
}

} // namespace Teste_UfchMestreDetalhe

#include "UfchMestreDetalhe_test.moc"
