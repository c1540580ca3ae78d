// The buttons of the main window's left strip (90 pixels): a long caption fits its button instead
// of being cut, a short one keeps the usual letters.
#include "core/ui/CategoryButtonsEx.h"
#include "core/ui/UTButtonCategory.h"

#include <QApplication>
#include <QFontMetrics>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace Teste_BotoesCategoriaLegenda {

TEST(BotoesCategoriaLegenda, EveryCaptionFitsItsButton)
{
    QWidget faixa;
    faixa.setFixedWidth(90);
    auto *box = new QVBoxLayout(&faixa);
    box->setContentsMargins(0, 0, 0, 0);
    auto *painel = new TCategoryButtonsEx(&faixa);
    box->addWidget(painel);
    TButtonCategoryEx *cat = painel->AddCategoria(QStringLiteral("Cadastros"), true);
    ASSERT_NE(nullptr, cat);
    const QStringList legendas = {QStringLiteral("Vendas"), QStringLiteral("Configurações Livres"),
                                  QStringLiteral("Contas a Receber"), QStringLiteral("Internação")};
    for (const QString &l : legendas) {
        cat->AddItem(l, nullptr, true);
    }
    faixa.resize(90, 600);
    faixa.show();
    QApplication::processEvents();
    const QFont usual = QApplication::font(cat->Items().first());
    for (QToolButton *b : cat->Items()) {
        SCOPED_TRACE(b->text().toStdString());
        EXPECT_LE(b->width(), 90);
        EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(b->text()), b->width());
    }
    EXPECT_EQ(cat->Items().first()->font().pointSizeF(), usual.pointSizeF());
    EXPECT_EQ(cat->Items().at(1)->text(), QStringLiteral("Configurações Livres"));
}

} // namespace Teste_BotoesCategoriaLegenda
