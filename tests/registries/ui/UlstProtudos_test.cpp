// The product list on the real tables: its two filters (never the rows the system made by
// itself, which "Buscar" still finds), rows below their minimum stock in red, the search's
// open-empty mode, and the buttons that lead to other screens.
#include "ImpostosTeste.h"
#include "core/UCatalogoConfig.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "registries/ui/UFornecedorProduto.h"
#include "registries/ui/UGrupoProdutos.h"
#include "registries/ui/UfchProdutos.h"
#include "registries/ui/UfrmGerencialProdutos.h"
#include "registries/ui/UlstProtudos.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>

namespace Teste_UlstProtudos {

namespace {

class LstProtudosTest : public ImpostosTeste
{
protected:
    void prepare() override
    {
        ImpostosTeste::prepare();
        // Products 1 to 3 of group 1 with their stock and minimum, 4 made by the system, 5 of
        // group 2 (a service) and inactive 6.
        const char *const linhas[] = {"1, 1, 'A', 'N', 'RACAO', 2",      "2, 1, 'A', 'N', 'COLEIRA', 2",
                                      "3, 1, 'A', 'N', 'BOLINHA', NULL", "4, 1, 'A', 'S', 'KIT AUTOMATICO', NULL",
                                      "5, 2, 'A', 'N', 'BANHO', NULL",   "6, 1, 'I', 'N', 'VELHO', NULL"};
        for (const char *l : linhas) {
            TestDb::Exec(
                QStringLiteral("INSERT INTO %1 (idProduto, idgrupoProduto, status, automatico, nome, EstoqueMin,"
                               " un, valVenda) VALUES (%2, 'UN', 10)")
                    .arg(T("produtos"), QLatin1String(l)));
        }
        const char *const estoques[] = {"1, 2", "2, 1.999", "3, 0"};
        for (const char *e : estoques) {
            TestDb::Exec(QStringLiteral("INSERT INTO %1 (idProduto, estoque) VALUES (%2) ON DUPLICATE KEY UPDATE"
                                        " estoque = VALUES(estoque)")
                             .arg(T("produtos_estoque"), QLatin1String(e)));
        }
    }
    void TearDown() override
    {
        TlstCatalogo::ExecutarBusca = nullptr;
        TlstProtudos::ExecutarModal = nullptr;
        TlstProtudos::AbrirGeracaoCompras = nullptr;
        ImpostosTeste::TearDown();
    }
    static QStringList Ids(TlstProtudos *l)
    {
        TDataSet *q = l->ZQMestre();
        QStringList ids;
        for (int i = 0; i < q->RecordCount(); ++i) {
            ids << q->RowValue(i, q->FieldByName(QStringLiteral("idProduto"))).toString();
        }
        return ids;
    }
    static int Linha(TlstProtudos *l, int id) { return int(Ids(l).indexOf(QString::number(id))); }
};

TEST_F(LstProtudosTest, FiltersByGroupAndStatusNeverShowingTheSystemsOwnRows)
{
    REQUIRE_TEST_DB();
    TlstProtudos *l = Abrir<TlstProtudos>();
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(0, l->cbGrupo->currentIndex()); // every group
    EXPECT_EQ(QStringLiteral("[A] Ativo"), l->cbStatus->currentText());
    struct Case
    {
        const char *grupo;  // "" for "Todos"
        const char *status; // "" for " - Todos"
        const char *ids;
    };
    const Case cases[] = {
        {"", "A", "1|2|3|5"}, {"1", "A", "1|2|3"}, {"2", "", "5"}, {"", "I", "6"}, {"", "", "1|2|3|5|6"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.grupo) + "/" + c.status);
        if (*c.grupo) {
            Escolhe(l, QStringLiteral("cbGrupo"), QString::fromLatin1(c.grupo));
        } else {
            l->cbGrupo->setCurrentIndex(0);
        }
        if (*c.status) {
            Escolhe(l, QStringLiteral("cbStatus"), QString::fromLatin1(c.status));
        } else {
            l->cbStatus->setCurrentIndex(0);
        }
        EXPECT_EQ(QString::fromLatin1(c.ids), Ids(l).join(QLatin1Char('|')));
    }
    // The grid's first columns in the list's order.
    auto *grade = l->findChild<TDBGridEx *>(QStringLiteral("cxGrid1"));
    QStringList cabecalhos;
    for (int v = 0; v < 4; ++v) {
        cabecalhos << grade->model()->headerData(grade->horizontalHeader()->logicalIndex(v), Qt::Horizontal).toString();
    }
    EXPECT_EQ(
        (QStringList{QStringLiteral("ID"), QStringLiteral("Grupo"), QStringLiteral("Nome"), QStringLiteral("Marca")}),
        cabecalhos);
}

TEST_F(LstProtudosTest, RowsBelowTheirMinimumStockAreRed)
{
    REQUIRE_TEST_DB();
    TlstProtudos *l = Abrir<TlstProtudos>();
    ASSERT_NE(nullptr, l);
    struct Case
    {
        int id;
        bool vermelho;
    };
    const Case cases[] = {{1, false}, {2, true}, {3, false}, {5, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        const int linha = Linha(l, c.id);
        ASSERT_GE(linha, 0);
        EXPECT_EQ(c.vermelho ? QColor(Qt::red) : QColor(), l->CorDaLinha(linha));
    }
}

TEST_F(LstProtudosTest, BuscarFindsTheSystemsRowsButTheListStaysWhereItWas)
{
    REQUIRE_TEST_DB();
    TlstProtudos *l = Abrir<TlstProtudos>();
    ASSERT_NE(nullptr, l);
    QString texto = QStringLiteral("automatico");
    int achados = -1;
    bool emBranco = true;
    TlstCatalogo::ExecutarBusca = [&](TlstAuxiliar &d) {
        emBranco = d.bEmBranco;
        QTimer::singleShot(0, &d, [&] {
            QTest::keyClicks(d.DBGrid1, texto);
            d.Timer1Timer();
            achados = d.zrqAuxiliar->RecordCount();
            QTest::mouseClick(d.BtnOk, Qt::LeftButton);
        });
        return d.exec();
    };
    l->ZQMestre()->SetRecNo(Linha(l, 3) + 1);
    Clica(l, "BtnLocalizar");
    EXPECT_FALSE(emBranco);
    EXPECT_EQ(1, achados);
    EXPECT_EQ(QStringLiteral("3"), l->ZQMestre()->FieldByName(QStringLiteral("idProduto"))->AsString());

    texto = QStringLiteral("coleira");
    Clica(l, "BtnLocalizar");
    EXPECT_EQ(QStringLiteral("2"), l->ZQMestre()->FieldByName(QStringLiteral("idProduto"))->AsString());

    // With a group chosen the search keeps to it.
    Escolhe(l, QStringLiteral("cbGrupo"), QStringLiteral("2"));
    texto = QStringLiteral("a");
    Clica(l, "BtnLocalizar");
    EXPECT_EQ(1, achados);
}

TEST_F(LstProtudosTest, OptimisedListOpensOnTheFirstGroupAndItsSearchEmpty)
{
    REQUIRE_TEST_DB();
    TestDb::Exec(
        QStringLiteral("INSERT INTO %1 (grupo, chave, valor) VALUES ('INFOGERAL', 'OTIMIZARLISTAPRODUTOS', 'True')")
            .arg(T("configuracoes")));
    TlstProtudos *l = Abrir<TlstProtudos>();
    ASSERT_NE(nullptr, l);
    // By description: BANHO (2), COMBUSTIVEL (3), then the default group.
    EXPECT_EQ(QStringLiteral("2"), Codigo(l, QStringLiteral("cbGrupo")));
    EXPECT_EQ(QStringLiteral("5"), Ids(l).join(QLatin1Char('|')));
    bool emBranco = false;
    TlstCatalogo::ExecutarBusca = [&](TlstAuxiliar &d) {
        emBranco = d.bEmBranco;
        return int(QDialog::Rejected);
    };
    l->cbGrupo->setCurrentIndex(0);
    Clica(l, "BtnLocalizar");
    EXPECT_TRUE(emBranco);
}

TEST_F(LstProtudosTest, ButtonsOpenTheirScreens)
{
    REQUIRE_TEST_DB();
    TlstProtudos *l = Abrir<TlstProtudos>();
    ASSERT_NE(nullptr, l);
    // No purchase-order window yet: "Gerar Compras" is disabled.
    EXPECT_FALSE(l->btnGerarCompras->isEnabled());

    QString fid = QStringLiteral("<none>");
    TlstProtudos::ExecutarModal = [&fid](QDialog &d) {
        fid = static_cast<TfrmGerencialProdutos &>(d).FID;
        return int(QDialog::Rejected);
    };
    Clica(l, "btnAjuste");
    EXPECT_EQ(QString(), fid);

    Clica(l, "btnTransferencia");
    EXPECT_TRUE(Aberto<TfrmGrupoProdutos>());

    // "Fornecedores" on an empty list does nothing; on a product it opens its supplier codes.
    Escolhe(l, QStringLiteral("cbGrupo"), QStringLiteral("3"));
    ASSERT_EQ(0, l->ZQMestre()->RecordCount());
    Clica(l, "btnFornecedores");
    EXPECT_FALSE(Aberto<TlstFornecedorProduto>());
    l->cbGrupo->setCurrentIndex(0);
    Clica(l, "btnFornecedores");
    EXPECT_TRUE(Aberto<TlstFornecedorProduto>());
}

TEST_F(LstProtudosTest, AGrownListReadsAPageThenTheRestAsTheGridScrollsOrASearchFindsARowFurtherDown)
{
    REQUIRE_TEST_DB();
    // 450 more active products of group 1 after the six above.
    TestDb::Exec(QStringLiteral("INSERT INTO %1 (idProduto, idgrupoProduto, status, automatico, nome, un, valVenda)"
                                " SELECT seq, 1, 'A', 'N', CONCAT('PRODUTO ', seq), 'UN', 10 FROM seq_1001_to_1450")
                     .arg(T("produtos")));
    TlstProtudos *l = Abrir<TlstProtudos>();
    ASSERT_NE(nullptr, l);
    TDataSet *q = l->ZQMestre();
    const auto esperados = [](int linhas) {
        QStringList ids{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("5")};
        for (int id = 1001; ids.size() < linhas; ++id) {
            ids << QString::number(id);
        }
        return ids;
    };
    // The first page only, in the list's order.
    ASSERT_EQ(TlstCatalogo::LinhasPorPagina, q->RecordCount());
    EXPECT_TRUE(l->MaisLinhas());
    EXPECT_EQ(esperados(TlstCatalogo::LinhasPorPagina), Ids(l));

    // Scrolled to the last row: the next page, the same rows before it and the current row kept.
    auto *grade = l->findChild<TDBGridEx *>(QStringLiteral("cxGrid1"));
    q->SetRecNo(11);
    grade->verticalScrollBar()->setValue(grade->verticalScrollBar()->maximum());
    QTRY_COMPARE(q->RecordCount(), 2 * TlstCatalogo::LinhasPorPagina);
    EXPECT_EQ(esperados(2 * TlstCatalogo::LinhasPorPagina), Ids(l));
    EXPECT_EQ(11, q->RecNo());

    // A search's row past the rows read: the list reads up to it and stands on it, and the
    // record screen opens on that very product.
    TlstCatalogo::ExecutarBusca = [&](TlstAuxiliar &d) {
        QTimer::singleShot(0, &d, [&] {
            QTest::keyClicks(d.DBGrid1, QStringLiteral("produto 1449"));
            d.Timer1Timer();
            QTest::mouseClick(d.BtnOk, Qt::LeftButton);
        });
        return d.exec();
    };
    Clica(l, "BtnLocalizar");
    EXPECT_EQ(QStringLiteral("1449"), q->FieldByName(QStringLiteral("idProduto"))->AsString());
    EXPECT_EQ(esperados(q->RecordCount()), Ids(l));
    EXPECT_EQ(Linha(l, 1449), grade->currentIndex().row());
    Clica(l, "BtnEdit");
    ASSERT_TRUE(Aberto<TfchProdutos>());
    EXPECT_EQ(QStringLiteral("PRODUTO 1449"), q->FieldByName(QStringLiteral("nome"))->AsString());
    q->Cancel();
    Tela<TfchProdutos>()->close();

    // Every row read: nothing more to ask for.
    while (l->CarregarMais()) {
    }
    EXPECT_EQ(4 + 450, q->RecordCount());
    EXPECT_FALSE(l->MaisLinhas());

    // Closed, the shared query is whole again for the screens that read it after the list.
    Clica(l, "BtnOk");
    ASSERT_FALSE(Aberto<TlstProtudos>());
    EXPECT_FALSE(q->SQLText().contains(QLatin1String("LIMIT")));
}

} // namespace

} // namespace Teste_UlstProtudos
