// The stock adjustment window under offscreen against the stock suite's schema: rows entered
// through the item dialog (driven in place of its modal run), the differences to each row's own
// location, the entry and exit written in one transaction, and their packing lists asked for
// after the commit, entry first; a count saved after sales of its product, which leaves the stock
// at the count.
#include "MovimentoTeste.h"
#include "VendaConcorrente.h"
#include "stock/ui/UfrmAjuste.h"
#include "stock/ui/UfrmAjusteItem.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <deque>

namespace Teste_UfrmAjuste {

using namespace MovimentoTeste;

namespace {

// One run of the item dialog: the location and the product to choose (0: keep what it holds)
// and the quantity to type; Salvar then.
struct Passo
{
    qint32 estoque;
    qint64 produto;
    const char *qtde;
};

class AjusteTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        TfrmAjusteItem::Executar = [this](TfrmAjusteItem &d) {
            if (passos.empty()) {
                return int(QDialog::Rejected);
            }
            const Passo p = passos.front();
            passos.pop_front();
            vistos << d.windowTitle() + QLatin1Char('|') + QString::number(d.Id()) + QLatin1Char('|') +
                          d.Ajuste().toSql();
            if (p.estoque) {
                d.SetIdEstoque(p.estoque);
            }
            if (p.produto) {
                dialogos->produtos = {p.produto};
                d.btnProduto->click();
            }
            d.edtQuantidade->setText(QString::fromLatin1(p.qtde));
            d.BtnOk->click();
            return d.result();
        };
    }
    void TearDown() override
    {
        TfrmAjusteItem::Executar = nullptr;
        Fixture::TearDown();
    }

    TfrmAjuste *Abrir()
    {
        MDI.CriaForm<TfrmAjuste>();
        return MDI.FormCriado<TfrmAjuste>();
    }
    void Adicionar(TfrmAjuste *a, std::initializer_list<Passo> lista)
    {
        for (const Passo &p : lista) {
            passos.push_back(p);
            QTest::mouseClick(a->findChild<QPushButton *>(QStringLiteral("BtnAdd")), Qt::LeftButton);
        }
    }
    void Salvar(TfrmAjuste *a)
    {
        presenter->shown.clear();
        presenter->answers = {MsgResult::Yes};
        QTest::mouseClick(a->findChild<QPushButton *>(QStringLiteral("BtnOk")), Qt::LeftButton);
        Processar();
    }
    // The items written, "modoMov|idItem|idProduto|qtde|valUn|subTotal|idEstoque", in order.
    QStringList Itens()
    {
        return Linhas(
            QStringLiteral("SELECT m.modoMov, i.idItem, i.idProduto, i.qtde, i.valUn, i.subTotal, i.idEstoque "
                           "FROM itens i JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao WHERE "
                           "m.idMovimentacao > %1 ORDER BY m.idMovimentacao, i.idItem")
                .arg(ultimoAntes));
    }
    bool Aberta() { return MDI.FindForm(QStringLiteral("TfrmAjuste")) != nullptr; }

    std::deque<Passo> passos;
    QStringList vistos;
};

} // namespace

TEST_F(AjusteTest, CountedQuantitiesBecomeOneEntryAndOneExit)
{
    struct Case
    {
        const char *nome;
        std::vector<Passo> passos;
        QStringList movimentos;
        QStringList itens;
    };
    const Case cases[] = {
        {"every count equals the stock", {{1, 120, "5"}, {1, 104, "18"}}, {}, {}},
        {"counted 0 against stock 5", {{1, 120, "0"}}, {"AJU|S|E"}, {"S|1|120|5.000|9.0000|45.00|1"}},
        {"surpluses and shortages, each numbered from 1",
         {{1, 120, "7"}, {1, 104, "15"}, {1, 42, "1"}, {1, 101, "9,5"}},
         {"AJU|E|E", "AJU|S|E"},
         {"E|1|120|2.000|9.0000|18.00|1", "E|2|101|2.500|30.0000|75.00|1", "S|1|104|3.000|6.0000|18.00|1"}},
        {"2,5 read as 2.5", {{1, 123, "2,5"}}, {"AJU|S|E"}, {"S|1|123|0.500|4.0000|2.00|1"}},
        {"four decimals rounded to three, halves away from zero",
         {{1, 120, "5,0005"}, {1, 104, "18,0004"}},
         {"AJU|E|E"},
         {"E|1|120|0.001|9.0000|0.01|1"}},
        {"at the second location", {{2, 101, "1"}}, {"AJU|S|E"}, {"S|1|101|3.000|30.0000|90.00|2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        romaneios.clear();
        const qint64 inicio = ultimoAntes;
        TfrmAjuste *a = Abrir();
        ASSERT_NE(a, nullptr);
        for (const Passo &p : c.passos) {
            Adicionar(a, {p});
        }
        ASSERT_EQ(a->Linhas.size(), qsizetype(c.passos.size()));
        Salvar(a);
        EXPECT_EQ(Mensagens(), QStringList{"Deseja aplicar os ajustes?"});
        EXPECT_FALSE(Aberta());
        EXPECT_EQ(Novos(), c.movimentos);
        EXPECT_EQ(Itens(), c.itens);
        // Packing lists after the commit, entry first.
        QStringList modos;
        for (const auto &r : romaneios) {
            modos << r.second;
            EXPECT_GT(r.first, inicio);
        }
        QStringList esperados;
        for (const QString &m : c.movimentos) {
            esperados << m.section(QLatin1Char('|'), 1, 1);
        }
        EXPECT_EQ(modos, esperados);
        // Each movement's totals are its items' sum; both share one identifier and the operator.
        EXPECT_EQ(Linhas(QStringLiteral("SELECT m.totalBruto = SUM(i.subTotal) AND m.totalLiquido = m.totalBruto "
                                        "FROM movimentacao m JOIN itens i ON i.idMovimentacao = m.idMovimentacao "
                                        "WHERE m.idMovimentacao > %1 GROUP BY m.idMovimentacao")
                             .arg(ultimoAntes)),
                  QStringList(qsizetype(c.movimentos.size()), QStringLiteral("1")));
        EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(DISTINCT uuId), MIN(infAdFisco), COUNT(idNatOp), "
                                        "COUNT(idOperador) FROM movimentacao WHERE idMovimentacao > %1")
                             .arg(ultimoAntes)),
                  (QStringList{c.movimentos.isEmpty() ? QStringLiteral("0|NULL|0|0")
                                                      : QStringLiteral("1|Operador [1] Maria Souza|0|0")}));
        // The next case starts from the suite's stock again.
        Segunda(QStringLiteral("DELETE FROM itens WHERE idMovimentacao > %1").arg(ultimoAntes));
        Segunda(QStringLiteral("DELETE FROM movimentacao WHERE idMovimentacao > %1").arg(ultimoAntes));
    }
}

TEST_F(AjusteTest, AnEditedRowIsComparedWithItsOwnLocation)
{
    TfrmAjuste *a = Abrir();
    ASSERT_NE(a, nullptr);
    Adicionar(a, {{2, 101, "4"}}); // 4 at the second location (7 at the first, 11 in all)
    ASSERT_EQ(a->Linhas.size(), 1);
    EXPECT_EQ(a->Linhas[0].Ajuste, Currency());
    passos.push_back({0, 0, "6"});
    Tecla(a->cxGrid1, Qt::Key_F2);
    EXPECT_EQ(vistos.last(), QStringLiteral("Item do ajuste|101|0"));
    ASSERT_EQ(a->Linhas.size(), 1);
    EXPECT_EQ(a->Linhas[0].IdEstoque, 2);
    EXPECT_EQ(a->Linhas[0].QtdeFinal, Currency(6));
    EXPECT_EQ(a->Linhas[0].Ajuste, Currency(2));
    Salvar(a);
    EXPECT_EQ(Itens(), QStringList{"E|1|101|2.000|30.0000|60.00|2"});
    EXPECT_EQ(Local(101, 2), Currency(6));
    EXPECT_EQ(Local(101, 1), Currency(7));
}

TEST_F(AjusteTest, AFailingExitLeavesNoEntry)
{
    TfrmAjuste *a = Abrir();
    ASSERT_NE(a, nullptr);
    Adicionar(a, {{1, 120, "7"}});
    // A product removed after it was counted: its exit item cannot be written.
    a->Linhas.append({99999, QStringLiteral("REMOVIDO"), Currency(), Currency(-1), Currency(1), 1});
    const Currency antes = Local(120, 1);
    Salvar(a);
    ASSERT_EQ(presenter->shown.size(), 2);
    EXPECT_TRUE(presenter->shown[1].text.contains(QStringLiteral("TfrmAjuste.GerarSaida:\r")))
        << presenter->shown[1].text.toStdString();
    EXPECT_TRUE(Novos().isEmpty());
    EXPECT_TRUE(romaneios.isEmpty());
    EXPECT_EQ(Local(120, 1), antes);
    EXPECT_TRUE(Aberta());
    EXPECT_EQ(a->Linhas.size(), 2);
}

TEST_F(AjusteTest, ItemDialogRefusalsAndKeys)
{
    TfrmAjuste *a = Abrir();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->windowTitle(), QStringLiteral("Ajuste do estoque"));
    EXPECT_EQ(a->edtOperador->text(), QStringLiteral("[1] Maria Souza"));
    EXPECT_EQ(a->findChild<QPushButton *>(QStringLiteral("BtnOk"))->toolTip(), QStringLiteral("Salvar e Sair"));
    EXPECT_EQ(a->findChild<QPushButton *>(QStringLiteral("BtnCancel"))->toolTip(), QStringLiteral("Cancelar e Sair"));
    {
        TfrmAjusteItem d(a);
        d.Execute(ttAjuste); // no step: rejected
        EXPECT_FALSE(d.memMotivo->isVisibleTo(&d));
        EXPECT_EQ(d.cbEstoque->currentText(), QStringLiteral("[1] GERAL"));
        d.BtnOk->click();
        EXPECT_EQ(presenter->lastText(), QStringLiteral("Selecione um item."));
        dialogos->produtos = {120};
        d.btnProduto->click();
        EXPECT_EQ(d.Id(), 120);
        EXPECT_EQ(d.ValCompra(), Currency(9));
        d.edtQuantidade->setText(QStringLiteral("-1"));
        d.BtnOk->click();
        EXPECT_EQ(presenter->lastText(), QStringLiteral("A quantidade atual deve ser maior ou igual a ZERO."));
        EXPECT_NE(d.result(), QDialog::Accepted);
        d.cbEstoque->setCurrentIndex(-1);
        d.BtnOk->click();
        EXPECT_EQ(presenter->lastText(), QStringLiteral("O Estoque de Origem não foi definido."));
    }
    // The keypad's plus adds, F2 edits, Delete asks, Esc asks with rows, Enter saves.
    passos.push_back({1, 120, "6"});
    Tecla(a->cxGrid1, Qt::Key_Plus, Qt::KeypadModifier);
    ASSERT_EQ(a->Linhas.size(), 1);
    presenter->shown.clear();
    presenter->answers = {MsgResult::No, MsgResult::No};
    Tecla(a->cxGrid1, Qt::Key_Delete);
    Tecla(a->cxGrid1, Qt::Key_Escape);
    EXPECT_EQ(Mensagens(), (QStringList{"Deseja excluir o registro atual?", "Deseja sair sem salvar as alterações?"}));
    EXPECT_EQ(a->Linhas.size(), 1);
    EXPECT_TRUE(Aberta());
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes};
    Tecla(a->cxGrid1, Qt::Key_Return);
    Processar();
    EXPECT_EQ(Mensagens(), QStringList{"Deseja aplicar os ajustes?"});
    EXPECT_EQ(Novos(), QStringList{"AJU|E|E"});
    EXPECT_FALSE(Aberta());
}

// A count typed before a sale of the product and saved after it: the difference is the one of the
// stock when saving, so the stock ends at the count, and the user is told the figures. The sale
// committed before Salvar, or held by another workstation while Salvar runs, which then waits
// for it.
TEST_F(AjusteTest, ACountSavedAfterASaleLeavesTheStockAtTheCount)
{
    struct Case
    {
        const char *nome;
        bool durante; // the sale commits while the save waits for its lock
        const char *vendido;
        QStringList itens;
        QString aviso;
    };
    const Case cases[] = {
        {"sold before saving",
         false,
         "2",
         {"E|1|120|1.000|9.0000|9.00|1"},
         QStringLiteral("O estoque de SHAMPOO mudou desde a contagem: era 5, agora 3. O ajuste gravará 1.")},
        {"sold while saving",
         true,
         "2",
         {"E|1|120|1.000|9.0000|9.00|1"},
         QStringLiteral("O estoque de SHAMPOO mudou desde a contagem: era 5, agora 3. O ajuste gravará 1.")},
        {"sold down to the count",
         true,
         "1",
         {},
         QStringLiteral("O estoque de SHAMPOO mudou desde a contagem: era 5, agora 4. O ajuste gravará 0.")},
        {"sold past the count",
         false,
         "4,5",
         {"E|1|120|3.500|9.0000|31.50|1"},
         QStringLiteral("O estoque de SHAMPOO mudou desde a contagem: era 5, agora 0,5. O ajuste gravará 3,5.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        ASSERT_EQ(Local(120, 1), Currency(5));
        TfrmAjuste *a = Abrir();
        ASSERT_NE(a, nullptr);
        Adicionar(a, {{1, 120, "4"}});
        ASSERT_EQ(a->Linhas.size(), 1);
        ASSERT_EQ(a->Linhas[0].Ajuste, Currency(-1)); // 4 counted against 5
        const QString vendido = QString::fromLatin1(c.vendido).replace(QLatin1Char(','), QLatin1Char('.'));
        {
            EstoqueTeste::VendaConcorrente venda(Schema(), EstoqueTeste::IdSessao(*dm->ZConnection), 120, vendido, 1);
            if (!c.durante) {
                venda.Fim();
            }
            Salvar(a);
            venda.Fim();
            EXPECT_TRUE(venda.Erro().isEmpty()) << venda.Erro().toStdString();
            if (c.durante) {
                EXPECT_TRUE(venda.Esperou()) << "the save did not wait for the sale's stock row";
            }
        }
        EXPECT_FALSE(Aberta());
        EXPECT_EQ(Local(120, 1), Currency(4));
        EXPECT_EQ(Total(120), Currency(4));
        QStringList esperadas{QStringLiteral("Deseja aplicar os ajustes?")};
        if (!c.aviso.isEmpty()) {
            esperadas << c.aviso;
        }
        EXPECT_EQ(Mensagens(), esperadas);
        // The sale is the first movement written since the test began.
        EXPECT_EQ(Itens().mid(1), c.itens);
        Segunda(QStringLiteral("DELETE FROM itens WHERE idMovimentacao > %1").arg(ultimoAntes));
        Segunda(QStringLiteral("DELETE FROM movimentacao WHERE idMovimentacao > %1").arg(ultimoAntes));
    }
}

// One product counted on two rows of the adjustment (4, then 4 again, then 6 on another try),
// while another workstation sold two before the save: the stock ends at the last count.
TEST_F(AjusteTest, AProductOnTwoRowsEndsAtItsLastCount)
{
    struct Case
    {
        const char *nome;
        const char *primeira;
        const char *segunda;
        Currency fim;
    };
    const Case cases[] = {
        {"the same count twice", "4", "4", Currency(4)},
        {"a higher count after", "4", "6", Currency(6)},
        {"a lower count after", "4", "1", Currency(1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        ASSERT_EQ(Local(120, 1), Currency(5));
        TfrmAjuste *a = Abrir();
        ASSERT_NE(a, nullptr);
        Adicionar(a, {{1, 120, c.primeira}, {1, 120, c.segunda}});
        ASSERT_EQ(a->Linhas.size(), 2);
        {
            EstoqueTeste::VendaConcorrente venda(Schema(), EstoqueTeste::IdSessao(*dm->ZConnection), 120,
                                                 QStringLiteral("2"), 1);
            venda.Fim();
            EXPECT_TRUE(venda.Erro().isEmpty()) << venda.Erro().toStdString();
        }
        Salvar(a);
        EXPECT_FALSE(Aberta()) << Mensagens().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(Local(120, 1), c.fim);
        Segunda(QStringLiteral("DELETE FROM itens WHERE idMovimentacao > %1").arg(ultimoAntes));
        Segunda(QStringLiteral("DELETE FROM movimentacao WHERE idMovimentacao > %1").arg(ultimoAntes));
    }
}

} // namespace Teste_UfrmAjuste
