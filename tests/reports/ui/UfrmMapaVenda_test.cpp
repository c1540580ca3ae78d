// The sales map and the prospecting indicator under offscreen, opened from their menu items over
// today's sales and visits: the day row and the totals against figures worked out here, one
// seller chosen, a month of rows, the end before the start refused; the indicator's two pies
// (slices, values, colours), the seller combo and the count against the weekly target.
#include "../RelatoriosVendasTeste.h"
#include "reports/ui/UfrmIndicadorProspeccao.h"
#include "reports/ui/UfrmMapaVenda.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QTableView>

namespace Teste_UfrmMapaVenda {

namespace {

class MapaVendaTelaTest : public RelatoriosTeste::TelaMenu
{
protected:
    static void SetUpTestSuite()
    {
        TelaMenu::SetUpTestSuite();
        if (!TestDb::Available()) {
            return;
        }
        Segunda(QStringLiteral("INSERT INTO vendas (idVenda, status, dtVenda, hrVenda, vTotal, idVendedor, idCliente, "
                               "razaoSocial) VALUES (903, 'A', CURDATE(), '13:00:00', 10, 51, 71, 'CLIENTE B')"));
        Segunda(QStringLiteral(
            "INSERT INTO prospeccao (idProspeccao, idVendedor, idVenda, status, reacao, solicitouOrcamento, "
            "dtProspeccao, hrProspeccao, nome) VALUES "
            "(1, 50, 900, 'A', 2, 'S', CURDATE(), '08:00:00', 'LOJA UM'), "
            "(2, 51, NULL, 'N', 1, 'N', CURDATE(), '09:00:00', 'LOJA DOIS'), "
            "(3, 50, NULL, 'F', 0, 'S', CURDATE(), '10:00:00', 'LOJA TRES'), "
            "(4, 51, 903, 'A', 3, 'S', CURDATE(), '11:00:00', 'LOJA QUATRO')"));
    }
    static QStringList Fatias(QPieSeries *s)
    {
        QStringList r;
        for (QPieSlice *f : s->slices()) {
            r << f->label() + QLatin1Char('=') + QString::number(f->value());
        }
        return r;
    }
    static QStringList Totais(const TfrmMapaVenda &t)
    {
        return {t.edtTotalVendas->text(), t.edtNumAtendimentos->text(), t.edtNumVendas->text(),
                t.edtItens->text(),       t.edtTicketMedio->text(),     t.edtItensAdicionados->text(),
                t.edtTaxaConversao->text(), t.edtPrecoMedio->text()};
    }
};

TEST_F(MapaVendaTelaTest, DayRowsTotalsSellerAndPeriod)
{
    auto *t = Abrir<TfrmMapaVenda>("MapadeVendas1");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->windowTitle(), QStringLiteral("Mapa de Vendas"));
    EXPECT_EQ(t->cxGrid1->model()->rowCount(), 0); // nothing until "Filtrar"
    EXPECT_EQ(t->edtCodVendedor->text(), QStringLiteral("TODOS"));
    const QDate hoje = QDate::currentDate();
    t->dpInicio->setDate(hoje);
    t->dpFim->setDate(hoje);
    t->btnFiltrar->click();
    ASSERT_EQ(t->cxGrid1->model()->rowCount(), 1);
    // 304 in three finished sales of 3 + 3 + 9 items (a fourth item of the first was cancelled and
    // counts in no average); four sales begun and three open visits.
    EXPECT_EQ(t->cxGrid1->model()->index(0, 1).data().toString(), QStringLiteral("R$ 304,00"));
    EXPECT_EQ(t->cxGrid1->model()->index(0, 2).data().toString(), QStringLiteral("7"));
    EXPECT_EQ(t->cxGrid1->model()->headerData(7, Qt::Horizontal).toString(), QStringLiteral("Taxa de Conversão %"));
    EXPECT_EQ(Totais(*t), (QStringList{"R$ 304,00", "7", "3", "15,00", "R$ 101,33", "5,00", "42,86", "R$ 20,27"}));

    escolha = QStringLiteral("51");
    t->btnVendedor->click();
    EXPECT_EQ(t->edtVendedor->text(), QStringLiteral("VENDEDOR DOIS"));
    t->btnFiltrar->click();
    EXPECT_EQ(Totais(*t), (QStringList{"R$ 60,00", "4", "1", "3,00", "R$ 60,00", "3,00", "25,00", "R$ 20,00"}));
    t->btnLimpar->click();
    EXPECT_EQ(t->edtCodVendedor->text(), QStringLiteral("TODOS"));
    EXPECT_EQ(t->edtNumVendas->text(), QStringLiteral("3"));

    t->dpInicio->setDate(QDate(hoje.year(), hoje.month(), 1));
    t->dpFim->setDate(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    t->btnFiltrar->click();
    EXPECT_EQ(t->cxGrid1->model()->rowCount(), hoje.daysInMonth());

    t->dpFim->setDate(t->dpInicio->date().addDays(-3));
    t->btnFiltrar->click();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("A data final não pode ser anterior à data inicial."));
    EXPECT_EQ(t->cxGrid1->model()->rowCount(), hoje.daysInMonth());
}

TEST_F(MapaVendaTelaTest, IndicatorPiesAndWeeklyTarget)
{
    auto *t = Abrir<TfrmIndicadorProspeccao>("IndicadordeProspeccao1");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->windowTitle(), QStringLiteral("Indicador de Prospecção"));
    EXPECT_EQ(t->dpInicio->date().dayOfWeek(), 1);
    EXPECT_EQ(t->dpInicio->date().daysTo(t->dpFim->date()), 6);
    EXPECT_EQ(t->cbVendedor->count(), 3);
    EXPECT_EQ(t->cbVendedor->itemText(1), QStringLiteral("[50] VENDEDOR UM"));
    EXPECT_EQ(Fatias(t->SerieProspeccoes()),
              (QStringList{"Não Solicitou Orçamento 25,00%=1", "Solicitou Orçamento 75,00%=3"}));
    EXPECT_EQ(t->SerieProspeccoes()->slices()[0]->color(), QColor(Qt::blue));
    EXPECT_EQ(t->SerieProspeccoes()->slices()[1]->color(), QColor(Qt::green));
    // The visit that asked for a quote without a sale is in neither slice.
    EXPECT_EQ(Fatias(t->SeriePropostas()),
              (QStringList{"Não Aprovou Orçamento 50,00%=1", "Aprovou Orçamento 50,00%=1"}));
    EXPECT_EQ(t->lblQuantidade->text(), QStringLiteral("4"));
    EXPECT_EQ(t->lblMeta->text(), QStringLiteral("Meta Semanal: 20"));
    EXPECT_EQ(t->lblQuantidade->palette().color(QPalette::WindowText), QColor(Qt::red));

    Segunda(QStringLiteral("INSERT INTO configuracoes (grupo, chave, valor) VALUES ('VENDAS', 'METAVISITA', '2')"));
    t->cbVendedor->setCurrentIndex(1);
    EXPECT_EQ(Fatias(t->SerieProspeccoes()),
              (QStringList{"Não Solicitou Orçamento 0,00%=0", "Solicitou Orçamento 100,00%=2"}));
    EXPECT_EQ(Fatias(t->SeriePropostas()), (QStringList{"Não Aprovou Orçamento 0,00%=0", "Aprovou Orçamento 100,00%=1"}));
    EXPECT_EQ(t->lblMeta->text(), QStringLiteral("Meta Semanal: 2"));
    EXPECT_EQ(t->lblQuantidade->palette().color(QPalette::WindowText), t->palette().color(QPalette::WindowText));
    t->cbVendedor->setCurrentIndex(0);
    EXPECT_EQ(t->lblQuantidade->palette().color(QPalette::WindowText), QColor(Qt::green));
    Segunda(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'VENDAS' AND chave = 'METAVISITA'"));
}

} // namespace

} // namespace Teste_UfrmMapaVenda
