// The product groups against the real tables: the subtype rule of the record screen, its two
// refusals, the list's inner join on the category, "Ajuste por grupo" on the current group, and
// the transfer window's selection and its transfer committed once or not at all.
#include "ImpostosTeste.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "registries/ui/UGrupoProdutos.h"
#include "registries/ui/UfrmGerencialProdutos.h"

#include <QLineEdit>
#include <QStandardItemModel>
#include <QTimer>

namespace Teste_UGrupoProdutos {

namespace {

class GrupoProdutosTest : public ImpostosTeste
{
protected:
    void prepare() override
    {
        ImpostosTeste::prepare();
        TestDb::Exec(QStringLiteral("INSERT IGNORE INTO %1 (idCategoria, descricao) VALUES (2, 'PET'), (3, 'VET')")
                         .arg(T("categorias")));
        TestDb::Exec(QStringLiteral("UPDATE %1 SET idCategoria = 2").arg(T("grupo_produtos")));
        // Group 4 points at a category that no longer exists.
        TestDb::Exec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
        TestDb::Exec(QStringLiteral("INSERT INTO %1 (idgrupoProduto, descricao, tipo, idCategoria) VALUES"
                                    " (4, 'ORFAO', 'P', 99)")
                         .arg(T("grupo_produtos")));
        TestDb::Exec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 1"));
        for (int id = 1; id <= 4; ++id) {
            TestDb::Exec(QStringLiteral("INSERT INTO %1 (idProduto, idgrupoProduto, nome, un, status, valVenda)"
                                        " VALUES (%2, 1, '%3', 'UN', '%4', 10)")
                             .arg(T("produtos"))
                             .arg(id)
                             .arg(id == 2 ? QStringLiteral("RACAO GATO FILHOTE") : QStringLiteral("PRODUTO %1").arg(id))
                             .arg(id == 4 ? QStringLiteral("I") : QStringLiteral("A")));
        }
    }
    void SetUp() override
    {
        ImpostosTeste::SetUp();
        if (dm) {
            TFactorySQLUpdate::Create(dm->zqGrupoProdutos);
        }
    }
    void TearDown() override
    {
        TfchGrupoProdutos::ExecutarBusca = nullptr;
        TlstGrupoProdutos::ExecutarModal = nullptr;
        ImpostosTeste::TearDown(); // the data module's transaction ends before the trigger goes
        if (TestDb::Available()) {
            TestDb::Exec(
                QStringLiteral("DROP TRIGGER IF EXISTS `%1`.`transferencia_recusa`").arg(FichaProdutosTeste::Schema()));
        }
    }

    static QString Grupos()
    {
        return Lido(QStringLiteral("SELECT GROUP_CONCAT(idgrupoProduto ORDER BY idProduto SEPARATOR '|') FROM %1")
                        .arg(T("produtos")));
    }
    // The record screen on a new group, from the list.
    TfchGrupoProdutos *NovoGrupo()
    {
        TlstGrupoProdutos *l = Abrir<TlstGrupoProdutos>();
        if (!l) {
            return nullptr;
        }
        Clica(l, "BtnAdd");
        return Tela<TfchGrupoProdutos>();
    }
};

TEST_F(GrupoProdutosTest, SubtypesFollowTheTypeAndKeepTheShownOne)
{
    REQUIRE_TEST_DB();
    TfchGrupoProdutos *f = NovoGrupo();
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(QStringLiteral("P"), Codigo(f, QStringLiteral("cbTipo")));
    EXPECT_EQ(12, f->cbSubTipo->count());
    EXPECT_EQ(QStringLiteral("N"), Codigo(f, QStringLiteral("cbFracionado")));
    Escolhe(f, QStringLiteral("cbTipo"), QStringLiteral("S"));
    EXPECT_EQ(QStringList{QStringLiteral("[09] Serviços")}, f->cbSubTipo->Items());
    Escolhe(f, QStringLiteral("cbTipo"), QStringLiteral("P"));
    EXPECT_EQ(12, f->cbSubTipo->count());
    EXPECT_EQ(QStringLiteral("09"), Codigo(f, QStringLiteral("cbSubTipo")));
}

TEST_F(GrupoProdutosTest, SavingNeedsADescriptionAndACategory)
{
    REQUIRE_TEST_DB();
    TfchGrupoProdutos *f = NovoGrupo();
    ASSERT_NE(nullptr, f);
    Clica(f, "BtnOk");
    EXPECT_EQ(QStringLiteral("Informe a descrição do grupo de produtos"), presenter->lastText());
    Digita(f, "edtDescricao", QStringLiteral("tosa"));
    Escolhe(f, QStringLiteral("cbTipo"), QStringLiteral("S"));
    Clica(f, "BtnOk");
    EXPECT_EQ(QStringLiteral("Informe a categoria do grupo de produtos"), presenter->lastText());
    EXPECT_EQ(QStringLiteral("<none>"),
              Lido(QStringLiteral("SELECT idgrupoProduto FROM %1 WHERE descricao = 'TOSA'").arg(T("grupo_produtos"))));

    TfchGrupoProdutos::ExecutarBusca = [](TlstAuxiliar &d) {
        QTimer::singleShot(0, &d, [&d] {
            QTest::keyClicks(d.DBGrid1, QStringLiteral("vet"));
            d.Timer1Timer();
            QTest::mouseClick(d.BtnOk, Qt::LeftButton);
        });
        return d.exec();
    };
    Clica(f, "btnCategoria");
    EXPECT_EQ(QStringLiteral("VET"), f->edtCategoria->text());
    presenter->answers = {MsgResult::No}; // no other group
    Clica(f, "BtnOk");
    EXPECT_EQ(QStringLiteral("3|S|09|N"),
              Lido(QStringLiteral("SELECT CONCAT_WS('|', idCategoria, tipo, SubTipo, tpFracionado) FROM %1"
                                  " WHERE descricao = 'TOSA'")
                       .arg(T("grupo_produtos"))));
}

TEST_F(GrupoProdutosTest, TheListShowsOnlyGroupsWithTheirCategoryAndOpensTheAdjustmentOnOne)
{
    REQUIRE_TEST_DB();
    TlstGrupoProdutos *l = Abrir<TlstGrupoProdutos>();
    ASSERT_NE(nullptr, l);
    TDataSet *q = dm->zqGrupoProdutos;
    QStringList ids;
    for (int i = 0; i < q->RecordCount(); ++i) {
        ids << q->RowValue(i, q->FieldByName(QStringLiteral("idgrupoProduto"))).toString();
    }
    EXPECT_EQ((QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}), ids);
    EXPECT_EQ(QStringLiteral("PET"), q->FieldByName(QStringLiteral("Categoria"))->AsString());

    ASSERT_TRUE(l->IrPara(2));
    QString fid;
    TlstGrupoProdutos::ExecutarModal = [&fid](QDialog &d) {
        fid = static_cast<TfrmGerencialProdutos &>(d).FID;
        return int(QDialog::Rejected);
    };
    Clica(l, "btnAjuste");
    EXPECT_EQ(QStringLiteral("2"), fid);
}

TEST_F(GrupoProdutosTest, TheTransferMovesTheSelectionWithOneCommitOrNothing)
{
    REQUIRE_TEST_DB();
    TfrmGrupoProdutos *t = Abrir<TfrmGrupoProdutos>();
    ASSERT_NE(nullptr, t);
    // Only the active products are listed; two words in order find the one product.
    EXPECT_EQ(3, t->zqProdutos->RecordCount());
    QTest::keyClicks(t->grdProdutos, QStringLiteral("racao filhote"));
    EXPECT_EQ(QStringLiteral("racao filhote"), t->edtBusca->text());
    QTest::keyClick(t->grdProdutos, Qt::Key_Return);
    ASSERT_EQ(1, t->zqProdutos->RecordCount());
    t->grdProdutos->setCurrentIndex(t->grdProdutos->model()->index(0, 0));
    Clica(t, "btnAdicionar");
    Clica(t, "btnAdicionar");
    EXPECT_EQ((QList<qint64>{2}), t->Selecionados());

    t->edtBusca->clear();
    t->Filtrar();
    Clica(t, "btnAdicionarTodos");
    EXPECT_EQ((QList<qint64>{1, 3, 2}), t->Selecionados());

    Clica(t, "btnOk");
    EXPECT_EQ(QStringLiteral("Selecione o grupo de produto de destino."), presenter->lastText());
    Escolhe(t, QStringLiteral("cbGrupoDestino"), QStringLiteral("2"));

    // A refusal of the last update leaves every product where it was and the whole selection.
    // The trigger is created between two transactions of the shared connection (its reads would
    // hold the table).
    dm->ZConnection->Commit();
    Recusar("transferencia_recusa", "BEFORE UPDATE", "produtos", "NEW.idProduto = 2");
    presenter->answers = {MsgResult::Yes};
    Clica(t, "btnOk");
    EXPECT_TRUE(presenter->lastText().startsWith(QStringLiteral("Erro ao Transferir produtos.\r")))
        << presenter->lastText().toStdString();
    EXPECT_EQ(QStringLiteral("1|1|1|1"), Grupos());
    {
        // Nothing of it is pending on the shared connection either.
        QSqlQuery q(dm->ZConnection->Db());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT GROUP_CONCAT(idgrupoProduto ORDER BY idProduto SEPARATOR '|')"
                                          " FROM produtos")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(QStringLiteral("1|1|1|1"), q.value(0).toString());
    }
    EXPECT_EQ((QList<qint64>{1, 3, 2}), t->Selecionados());
    EXPECT_TRUE(t->isEnabled());

    dm->ZConnection->Commit();
    TestDb::Exec(QStringLiteral("DROP TRIGGER `%1`.`transferencia_recusa`").arg(FichaProdutosTeste::Schema()));
    const auto commits = [this] {
        QSqlQuery q(dm->ZConnection->Db());
        EXPECT_TRUE(q.exec(QStringLiteral("SHOW SESSION STATUS LIKE 'Com_commit'")));
        return q.next() ? q.value(1).toInt() : -1;
    };
    const int antes = commits();
    presenter->answers = {MsgResult::Yes};
    Clica(t, "btnOk");
    EXPECT_EQ(QStringLiteral("Transferência concluida com sucesso."), presenter->lastText());
    EXPECT_EQ(1, commits() - antes);
    EXPECT_EQ(QStringLiteral("2|2|2|1"), Grupos());
    EXPECT_TRUE(t->Selecionados().isEmpty());
}

} // namespace

} // namespace Teste_UGrupoProdutos
