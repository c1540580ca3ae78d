// The person list on the real tables: the condition built from the two fixed lists only, the
// filters and the search kept to them, the classification's text colour, and "Produtos" only
// for a supplier.
#include "ImpostosTeste.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "registries/ui/UFornecedorProduto.h"
#include "registries/ui/UlstPessoas.h"

#include <QScrollBar>
#include <QTimer>

namespace Teste_UlstPessoas {

namespace {

TEST(CondicaoPessoasTest, OnlyTheFixedEntriesAddToTheCondition)
{
    struct Case
    {
        const char *grupo;
        const char *tipo;
        const char *condicao;
    };
    const Case cases[] = {
        {"Todos", " - Todos", "(1=1)"},
        {"Fornecedores", "[J] Juridica", "(1=1) AND p.tpFornecedor = 'S' AND p.tipo = 'J'"},
        {"Contadores", "[F] Física", "(1=1) AND p.tpCredenciada = 'S' AND p.tipo = 'F'"},
        {"Financeira", " - Todos", "(1=1) AND p.tpFinanceira = 'S'"},
        {"tpCliente = 'S' OR 1=1", "[X] ' OR '1'='1", "(1=1)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.grupo);
        EXPECT_EQ(QString::fromUtf8(c.condicao),
                  CondicaoPessoas(QString::fromUtf8(c.grupo), QString::fromUtf8(c.tipo)));
    }
}

class LstPessoasTest : public ImpostosTeste
{
protected:
    void prepare() override
    {
        ImpostosTeste::prepare();
        TestDb::Exec(QStringLiteral("DELETE FROM %1").arg(T("classificacao")));
        TestDb::Exec(QStringLiteral("INSERT INTO %1 (idClassificacao, descricao, corLetra) VALUES (1, 'VIP', 255),"
                                    " (2, 'SEM COR', NULL)")
                         .arg(T("classificacao")));
        TestDb::Exec(
            QStringLiteral("INSERT INTO %1 (idPessoa, tipo, razaoSocial, tpFornecedor, tpCliente, idClassificacao)"
                           " VALUES (1, 'J', 'DISTRIBUIDORA', 'S', 'N', NULL),"
                           " (2, 'F', 'JOAO FORNECE', 'S', 'N', NULL),"
                           " (3, 'J', 'PET CLIENTE', 'N', 'S', 1),"
                           " (4, 'F', 'MARIA CLIENTE', 'N', 'S', 2)")
                .arg(T("pessoas")));
    }
    void TearDown() override
    {
        TlstCatalogo::ExecutarBusca = nullptr;
        ImpostosTeste::TearDown();
    }
    static QString Ids(TlstPessoas *l)
    {
        TDataSet *q = l->ZQMestre();
        QStringList ids;
        for (int i = 0; i < q->RecordCount(); ++i) {
            ids << q->RowValue(i, q->FieldByName(QStringLiteral("idPessoa"))).toString();
        }
        std::sort(ids.begin(), ids.end());
        return ids.join(QLatin1Char('|'));
    }
};

TEST_F(LstPessoasTest, FiltersAndTheSearchKeepToTheChosenGroupAndKind)
{
    REQUIRE_TEST_DB();
    TlstPessoas *l = Abrir<TlstPessoas>();
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(QStringLiteral("1|2|3|4"), Ids(l));
    l->cbGrupo->setCurrentText(QStringLiteral("Fornecedores"));
    EXPECT_EQ(QStringLiteral("1|2"), Ids(l));
    l->cbTipo->setCurrentIndex(2); // [J] Juridica
    EXPECT_EQ(QStringLiteral("1"), Ids(l));

    int achados = -1;
    TlstCatalogo::ExecutarBusca = [&](TlstAuxiliar &d) {
        QTimer::singleShot(0, &d, [&] {
            QTest::keyClicks(d.DBGrid1, QStringLiteral("cliente"));
            d.Timer1Timer();
            achados = d.zrqAuxiliar->RecordCount();
            QTest::mouseClick(d.BtnCancel, Qt::LeftButton);
        });
        return d.exec();
    };
    Clica(l, "BtnLocalizar");
    EXPECT_EQ(0, achados);
    l->cbGrupo->setCurrentIndex(0);
    l->cbTipo->setCurrentIndex(0);
    Clica(l, "BtnLocalizar");
    EXPECT_EQ(2, achados);
}

TEST_F(LstPessoasTest, RowsTakeTheirClassificationsLetterColour)
{
    REQUIRE_TEST_DB();
    TlstPessoas *l = Abrir<TlstPessoas>();
    ASSERT_NE(nullptr, l);
    TDataSet *q = l->ZQMestre();
    for (int i = 0; i < q->RecordCount(); ++i) {
        const QString id = q->RowValue(i, q->FieldByName(QStringLiteral("idPessoa"))).toString();
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(id == QLatin1String("3") ? QColor(255, 0, 0) : QColor(), l->CorDaLinha(i));
    }
}

TEST_F(LstPessoasTest, ProdutosOnlyForASupplier)
{
    REQUIRE_TEST_DB();
    TlstPessoas *l = Abrir<TlstPessoas>();
    ASSERT_NE(nullptr, l);
    ASSERT_TRUE(l->IrPara(3));
    Clica(l, "BitBtn1");
    EXPECT_EQ(QStringLiteral("A pessoa selecionada não é um fornecedor"), presenter->lastText());
    EXPECT_EQ(QStringLiteral("Lista de Pessoas"), presenter->shown.last().caption);
    EXPECT_FALSE(Aberto<TlstFornecedorProduto>());
    ASSERT_TRUE(l->IrPara(1));
    Clica(l, "BitBtn1");
    EXPECT_TRUE(Aberto<TlstFornecedorProduto>());
}

TEST_F(LstPessoasTest, AGrownListReadsAPageInTheOrderOfTheNameThenTheRestAsTheGridScrollsOrASearchFindsARow)
{
    REQUIRE_TEST_DB();
    // 450 customers more, two of each name, so that the key decides between equal names.
    TestDb::Exec(QStringLiteral("INSERT INTO %1 (idPessoa, tipo, razaoSocial, tpCliente) SELECT seq, 'F',"
                                " CONCAT('CLIENTE ', LPAD(seq DIV 2, 4, '0')), 'S' FROM seq_1001_to_1450")
                     .arg(T("pessoas")));
    TlstPessoas *l = Abrir<TlstPessoas>();
    ASSERT_NE(nullptr, l);
    TDataSet *q = l->ZQMestre();
    const auto lidos = [q] {
        QStringList ids;
        for (int i = 0; i < q->RecordCount(); ++i) {
            ids << q->RowValue(i, q->FieldByName(QStringLiteral("idPessoa"))).toString();
        }
        return ids;
    };
    // By name: the 450 customers (1001, 1002, ...), then DISTRIBUIDORA, JOAO, MARIA and PET.
    const auto esperados = [](int linhas) {
        QStringList ids;
        for (int id = 1001; id <= 1450 && ids.size() < linhas; ++id) {
            ids << QString::number(id);
        }
        for (const char *id : {"1", "2", "4", "3"}) {
            if (ids.size() < linhas) {
                ids << QLatin1String(id);
            }
        }
        return ids;
    };
    ASSERT_EQ(TlstCatalogo::LinhasPorPagina, q->RecordCount());
    EXPECT_TRUE(l->MaisLinhas());
    EXPECT_EQ(esperados(TlstCatalogo::LinhasPorPagina), lidos());

    auto *grade = l->findChild<TDBGridEx *>(QStringLiteral("cxGrid1"));
    q->SetRecNo(7);
    grade->verticalScrollBar()->setValue(grade->verticalScrollBar()->maximum());
    QTRY_COMPARE(q->RecordCount(), 2 * TlstCatalogo::LinhasPorPagina);
    EXPECT_EQ(esperados(2 * TlstCatalogo::LinhasPorPagina), lidos());
    EXPECT_EQ(7, q->RecNo());

    // The search's row past the rows read: the list reads up to it and stands on it.
    TlstCatalogo::ExecutarBusca = [&](TlstAuxiliar &d) {
        QTimer::singleShot(0, &d, [&] {
            QTest::keyClicks(d.DBGrid1, QStringLiteral("PET CLIENTE"));
            d.Timer1Timer();
            QTest::mouseClick(d.BtnOk, Qt::LeftButton);
        });
        return d.exec();
    };
    Clica(l, "BtnLocalizar");
    EXPECT_EQ(QStringLiteral("3"), q->FieldByName(QStringLiteral("idPessoa"))->AsString());
    EXPECT_EQ(esperados(454), lidos());
    EXPECT_FALSE(l->MaisLinhas());

    // The list's limit goes with the list.
    Clica(l, "BtnOk");
    ASSERT_FALSE(Aberto<TlstPessoas>());
    EXPECT_FALSE(q->SQLText().contains(QLatin1String("LIMIT")));
}

} // namespace

} // namespace Teste_UlstPessoas
