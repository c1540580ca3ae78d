// The blind cash count form under offscreen: the typing phase (reasons hidden, every row needs
// an amount), the reason phase (amounts fixed, differing rows in red, a reason required only
// where the amounts differ), the short form without reasons, Enter walking the rows and
// pressing "Salvar" at the end, and Insert, Delete, Tab and Down adding or removing no row.
#include "CaixaTeste.h"
#include "core/ui/DBGridEx.h"
#include "devices/ui/UfrmBatimentoCaixa.h"

#include <QApplication>
#include <QBrush>
#include <QPushButton>
#include <QTest>

namespace Teste_UfrmBatimentoCaixa {

using namespace CaixaTeste;

namespace {

class UfrmBatimentoCaixaTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        linhas = {
            {QStringLiteral("01"), QStringLiteral("DINHEIRO"), Moeda("100,00"), std::nullopt, QString()},
            {QStringLiteral("02"), QStringLiteral("CHEQUE"), Moeda("0"), std::nullopt, QString()},
            {QStringLiteral("03"), QStringLiteral("CARTAO"), Moeda("20,00"), std::nullopt, QString()},
        };
    }
    void Abrir()
    {
        form = std::make_unique<TfrmBatimentoCaixa>(linhas, *Con());
        form->show();
        QApplication::setActiveWindow(form.get());
        QApplication::processEvents();
    }
    void Digitar(int linha, int coluna, const QString &texto)
    {
        ASSERT_TRUE(form->cdsBatimentoCaixa->setData(form->cdsBatimentoCaixa->index(linha, coluna), texto));
    }
    bool Vermelha(int linha)
    {
        const QVariant v = form->cdsBatimentoCaixa->index(linha, 0).data(Qt::ForegroundRole);
        return v.isValid() && v.value<QBrush>().color() == QColor(255, 0, 0);
    }
    QModelIndex Atual() { return form->grdBatimento->currentIndex(); }

    TBatimentoCaixa linhas;
    std::unique_ptr<TfrmBatimentoCaixa> form;
};

constexpr int colValor = TBatimentoCaixaModel::colValorInformado;
constexpr int colMotivo = TBatimentoCaixaModel::colMotivo;

TEST_F(UfrmBatimentoCaixaTest, DuasFases)
{
    Abrir();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Batimento do Caixa"));
    EXPECT_TRUE(form->bInformacoes);
    EXPECT_FALSE(form->bConferencia);
    EXPECT_TRUE(form->grdBatimento->isColumnHidden(colMotivo));
    EXPECT_EQ(Atual().row(), 0);
    EXPECT_EQ(Atual().column(), colValor);
    // The expected amounts are never shown.
    for (int c = 0; c < form->cdsBatimentoCaixa->columnCount(); ++c) {
        EXPECT_FALSE(form->cdsBatimentoCaixa->index(0, c).data().toString().contains(QStringLiteral("100")));
    }
    // Every row needs an amount, 0 included.
    Digitar(0, colValor, QStringLiteral("95,00"));
    Digitar(2, colValor, QStringLiteral("25"));
    form->BtnSalvar->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->bInformacoes);
    EXPECT_EQ(Atual().row(), 1);
    EXPECT_EQ(Atual().column(), colValor);
    EXPECT_FALSE(Vermelha(0));
    Digitar(1, colValor, QStringLiteral("0"));
    form->BtnSalvar->click();
    // The reason phase: amounts fixed, differing rows in red.
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->bInformacoes);
    EXPECT_TRUE(form->bConferencia);
    EXPECT_FALSE(form->grdBatimento->isColumnHidden(colMotivo));
    EXPECT_FALSE(form->cdsBatimentoCaixa->flags(form->cdsBatimentoCaixa->index(0, colValor)) & Qt::ItemIsEditable);
    EXPECT_TRUE(form->cdsBatimentoCaixa->flags(form->cdsBatimentoCaixa->index(0, colMotivo)) & Qt::ItemIsEditable);
    EXPECT_TRUE(Vermelha(0));
    EXPECT_FALSE(Vermelha(1));
    EXPECT_TRUE(Vermelha(2));
    EXPECT_EQ(Atual().row(), 0);
    EXPECT_EQ(Atual().column(), colMotivo);
    EXPECT_EQ(linhas[0].batimento(), 1);
    EXPECT_EQ(linhas[1].batimento(), 0);
    EXPECT_EQ(linhas[2].batimento(), 2);
    // A reason only where the amounts differ.
    Digitar(0, colMotivo, QStringLiteral("faltou troco"));
    form->BtnSalvar->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Informe o motivo da diferença do valor no caixa."));
    EXPECT_EQ(presenter->shown.last().caption, QStringLiteral("Batimento do Caixa"));
    EXPECT_EQ(Atual().row(), 2);
    EXPECT_EQ(Atual().column(), colMotivo);
    Digitar(2, colMotivo, QStringLiteral("sobrou"));
    form->BtnSalvar->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(linhas[0].ValorInformado, Moeda("95,00"));
    EXPECT_EQ(linhas[1].ValorInformado, Moeda("0"));
    EXPECT_EQ(linhas[0].motivo, QStringLiteral("faltou troco"));
    EXPECT_TRUE(linhas[1].motivo.isEmpty());
}

TEST_F(UfrmBatimentoCaixaTest, SemMotivoTerminaNoPrimeiroSalvar)
{
    SetCfgBool(*Con(), Cfg::InfoGeral_InformarMotivoDiferenca, false);
    Abrir();
    EXPECT_TRUE(form->bResumido);
    Digitar(0, colValor, QStringLiteral("1,00"));
    Digitar(1, colValor, QStringLiteral("0"));
    Digitar(2, colValor, QStringLiteral("20,00"));
    form->BtnSalvar->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(UfrmBatimentoCaixaTest, TeclasNaoCriamNemApagamLinhas)
{
    Abrir();
    QWidget *grade = form->grdBatimento;
    form->grdBatimento->setCurrentIndex(form->cdsBatimentoCaixa->index(2, colValor));
    for (Qt::Key k : {Qt::Key_Insert, Qt::Key_Delete, Qt::Key_Tab, Qt::Key_Down}) {
        QTest::keyClick(grade, k);
        EXPECT_EQ(form->cdsBatimentoCaixa->rowCount(), 3);
        EXPECT_EQ(Atual().row(), 2) << k;
    }
    EXPECT_EQ(linhas.size(), 3u);
    // Enter walks to the next row, and on the last one presses "Salvar".
    form->grdBatimento->setCurrentIndex(form->cdsBatimentoCaixa->index(0, colValor));
    QTest::keyClick(grade, Qt::Key_Return);
    EXPECT_EQ(Atual().row(), 1);
    Digitar(0, colValor, QStringLiteral("100"));
    Digitar(1, colValor, QStringLiteral("0"));
    Digitar(2, colValor, QStringLiteral("20"));
    form->grdBatimento->setCurrentIndex(form->cdsBatimentoCaixa->index(2, colValor));
    QTest::keyClick(grade, Qt::Key_Return);
    // No difference: the reason phase finds nothing missing at its first "Salvar".
    EXPECT_TRUE(form->bConferencia);
    form->BtnSalvar->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
}

TEST_F(UfrmBatimentoCaixaTest, CancelarRecusa)
{
    Abrir();
    form->BtnCancelar->click();
    EXPECT_EQ(form->result(), QDialog::Rejected);
}

} // namespace

} // namespace Teste_UfrmBatimentoCaixa
