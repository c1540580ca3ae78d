// The return-note dialog under offscreen: the remittances of the period, "Gerar Retorno" without
// a remittance, a return stored and committed with the note handed to the note screens, and a
// second return of the same remittance refused with its message.
#include "RetornoTeste.h"
#include "core/ui/DateEditEx.h"
#include "fiscal/ui/UfrmNotaRetorno.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace Teste_UfrmNotaRetorno {

namespace {

class FrmNotaRetornoTest : public GerarRetornoFixture
{
protected:
    void TearDown() override
    {
        TfrmNotaRetorno::AbrirNota = nullptr;
        TipoMovimentoAtual.clear();
        GerarRetornoFixture::TearDown();
    }
};

TEST_F(FrmNotaRetornoTest, GeneratesOnceAndHandsTheNoteToTheNoteScreens)
{
    REQUIRE_TEST_DB();
    Remessa(1030, "SP", 90);
    conexao->Commit();
    QList<qint64> abertas;
    TfrmNotaRetorno::AbrirNota = [&abertas](qint64 id) { abertas << id; };
    TfrmNotaRetorno d(*conexao);
    d.dtpInicio->SetDate(QDate(2026, 4, 1));
    d.dtpFim->SetDate(QDate(2026, 4, 30));
    d.AplicarFiltro();
    EXPECT_EQ(0, d.dbgRemessas->rowCount());
    d.btnGerarRetorno->click();
    EXPECT_EQ(QStringLiteral("Selecione uma nota de remessa"), presenter->lastText());
    d.dtpInicio->SetDate(QDate(2026, 3, 1));
    d.dtpFim->SetDate(QDate(2026, 3, 31));
    d.AplicarFiltro();
    ASSERT_EQ(1, d.dbgRemessas->rowCount());
    d.cbNatOpRemessa->setCurrentIndex(
        d.cbNatOpRemessa->findText(QStringLiteral("RETORNO CONSERTO"), Qt::MatchEndsWith));
    presenter->shown.clear();
    d.btnGerarRetorno->click();
    ASSERT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    ASSERT_GT(d.IdRetorno(), 0);
    EXPECT_EQ(QList<qint64>{d.IdRetorno()}, abertas);
    EXPECT_EQ(QStringLiteral("E"), TipoMovimentoAtual);
    // Committed: what another session reads.
    conexao->Rollback();
    EXPECT_EQ(QStringLiteral("REF NFE 90|1916"),
              Linha(QStringLiteral("SELECT m.infCpl, i.codCfop FROM movimentacao m JOIN itens i ON "
                                   "i.idMovimentacao = m.idMovimentacao WHERE m.idMovimentacao = %1")
                        .arg(d.IdRetorno())));

    TfrmNotaRetorno outra(*conexao);
    outra.dtpInicio->SetDate(QDate(2026, 3, 1));
    outra.dtpFim->SetDate(QDate(2026, 3, 31));
    outra.AplicarFiltro();
    outra.dbgRemessas->setCurrentCell(0, 0);
    outra.cbNatOpRemessa->setCurrentIndex(d.cbNatOpRemessa->currentIndex());
    presenter->shown.clear();
    outra.btnGerarRetorno->click();
    EXPECT_TRUE(presenter->lastText().startsWith(QStringLiteral("Já existe uma nota de retorno para a remessa")))
        << presenter->lastText().toStdString();
    EXPECT_EQ(QList<qint64>{d.IdRetorno()}, abertas);
}

} // namespace

} // namespace Teste_UfrmNotaRetorno
