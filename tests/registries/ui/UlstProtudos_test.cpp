// The product list on the real tables: its two filters (never the rows the system made by
// itself, which "Buscar" still finds), rows below their minimum stock in red, the search's
// open-empty mode, and the buttons that lead to other screens.
#include "ImpostosTeste.h"
#include "PdfTeste.h"
#include "core/UCatalogoConfig.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"
#include "core/ui/UlstAuxiliar.h"
#include "registries/ui/UFornecedorProduto.h"
#include "registries/ui/UGrupoProdutos.h"
#include "registries/ui/UfchProdutos.h"
#include "registries/ui/UfrmGerencialProdutos.h"
#include "registries/ui/UlstProtudos.h"

#include <QHeaderView>
#include <QList>
#include <QMap>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>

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

// "Imprimir" on a filtered list of 450 products prints the 450, not the page the grid read: read
// back from the PDF, each product once and none of another group; the grid then holds them all.
TEST_F(LstProtudosTest, PrintingAPagedListPrintsEveryRowOfItsFilterOnce)
{
    REQUIRE_TEST_DB();
    // BANHO and 449 more products of group 2.
    TestDb::Exec(QStringLiteral("INSERT INTO %1 (idProduto, idgrupoProduto, status, automatico, nome, un, valVenda)"
                                " SELECT seq, 2, 'A', 'N', CONCAT('ITEM ', seq), 'UN', 10 FROM seq_2001_to_2449")
                     .arg(T("produtos")));
    TlstProtudos *l = AbrirPeloMenu<TlstProtudos>("Produtos1");
    ASSERT_NE(nullptr, l);
    Escolhe(l, QStringLiteral("cbGrupo"), QStringLiteral("2"));
    TDataSet *q = l->ZQMestre();
    ASSERT_EQ(TlstCatalogo::LinhasPorPagina, q->RecordCount());
    ASSERT_TRUE(l->MaisLinhas());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("lista.pdf"));
    int relatorios = 0;
    struct Gancho
    {
        TReportPreviewHook anterior;
        ~Gancho() { SetReportPreviewHook(anterior); }
    } gancho{SetReportPreviewHook([&](TReport &r, QWidget *, bool) {
        ++relatorios;
        r.ExportPDF(pdf);
    })};
    Clica(l, "BtnPrint");
    ASSERT_EQ(1, relatorios) << presenter->lastText().toStdString();

    // The names as the page shows them: the words of the "Nome" column (between its caption and
    // the next one) under the captions, in reading order; a long name may wrap inside its cell.
    const PdfTeste::Documento doc = PdfTeste::Ler(pdf);
    QStringList nomes;
    int paginas = 0;
    for (int n = 1; n <= int(doc.paginas.size()); ++n) {
        QList<PdfTeste::Palavra> palavras;
        for (const PdfTeste::Palavra &w : doc.palavras) {
            if (w.pagina == n) {
                palavras << w;
            }
        }
        const auto titulo = std::find_if(palavras.cbegin(), palavras.cend(),
                                         [](const PdfTeste::Palavra &w) { return w.texto == QLatin1String("Nome"); });
        if (titulo == palavras.cend()) {
            continue;
        }
        ++paginas;
        double fim = 1e9;
        for (const PdfTeste::Palavra &w : std::as_const(palavras)) {
            if (std::abs(w.yMin - titulo->yMin) < 1 && w.xMin > titulo->xMin + 1) {
                fim = std::min(fim, w.xMin);
            }
        }
        QList<PdfTeste::Palavra> coluna;
        for (const PdfTeste::Palavra &w : std::as_const(palavras)) {
            if (w.yMin > titulo->yMin + 1 && w.xMin >= titulo->xMin - 1 && w.xMin < fim - 0.5) {
                coluna << w;
            }
        }
        std::stable_sort(coluna.begin(), coluna.end(), [](const PdfTeste::Palavra &a, const PdfTeste::Palavra &b) {
            return std::abs(a.yMin - b.yMin) < 1 ? a.xMin < b.xMin : a.yMin < b.yMin;
        });
        for (const PdfTeste::Palavra &w : std::as_const(coluna)) {
            nomes << w.texto;
        }
    }
    EXPECT_GT(paginas, 1);
    QMap<int, int> vistos;
    int banhos = 0;
    QStringList estranhos;
    for (qsizetype i = 0; i < nomes.size(); ++i) {
        if (nomes[i] == QLatin1String("ITEM") && i + 1 < nomes.size()) {
            ++vistos[nomes[++i].toInt()];
        } else if (nomes[i] == QLatin1String("BANHO")) {
            ++banhos;
        } else {
            estranhos << nomes[i];
        }
    }
    QStringList errados;
    for (int id = 2001; id <= 2449; ++id) {
        if (vistos.value(id) != 1) {
            errados << QStringLiteral("%1 x%2").arg(id).arg(vistos.value(id));
        }
    }
    EXPECT_EQ(449, vistos.size());
    EXPECT_EQ(QStringList(), errados);
    EXPECT_EQ(1, banhos);
    // Nothing of another group, nor any other name.
    EXPECT_EQ(QStringList(), estranhos);
    EXPECT_EQ(450, q->RecordCount());
    EXPECT_FALSE(l->MaisLinhas());
}

} // namespace

} // namespace Teste_UlstProtudos
