// The grouping window under offscreen on the stock suite's schema: the coupons of today without a
// customer listed, chosen by double click, the checks before any write, and "Gerar Nota"
// committing the note with its references and the coupons marked, after which they are no longer
// listed.
#include "../../stock/MovimentoTeste.h"
#include "fiscal/ui/UfrmEmglobamento.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>

namespace Teste_UfrmEmglobamento {

namespace {

class FrmEmglobamentoTest : public MovimentoTeste::Fixture
{
protected:
    void SetUp() override
    {
        MovimentoTeste::Fixture::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        Segunda(QStringLiteral("REPLACE INTO nat_op (idNatOp, descricao, tipo) VALUES (7702, 'VENDA ENGLOBADA', 'S')"));
        const qint64 a = ultimoAntes + 1;
        Segunda(QStringLiteral("INSERT INTO movimentacao (idMovimentacao, modoMov, tpNota, stMov, dtMovimentacao, "
                               "dtEmissao, numNF, chaveNFe, englobamento) VALUES (%1, 'S', 'NFCe', 'E', CURDATE(), "
                               "CURDATE(), 41, '35260111222333000181650010000000041100000041', 'N'), (%2, 'S', 'CF', "
                               "'E', CURDATE(), CURDATE(), 42, NULL, 'N')")
                    .arg(a)
                    .arg(a + 1));
        MDI.CriaForm<TfrmEmglobamento>();
        tela = MDI.FormCriado<TfrmEmglobamento>();
    }
    void TearDown() override
    {
        if (TestDb::Available()) {
            Segunda(QStringLiteral("DELETE FROM notas_referenciadas WHERE idMovimentacao > %1").arg(ultimoAntes));
        }
        MovimentoTeste::Fixture::TearDown();
        if (TestDb::Available()) {
            Segunda(QStringLiteral("DELETE FROM nat_op WHERE idNatOp = 7702"));
        }
    }
    int Linha(qint64 id) const
    {
        for (int r = 0; r < tela->zqCupons->rowCount(); ++r) {
            if (tela->zqCupons->item(r, 0)->text().toLongLong() == id) {
                return r;
            }
        }
        return -1;
    }
    TfrmEmglobamento *tela = nullptr;
};

TEST_F(FrmEmglobamentoTest, ChosenCouponsBecomeOneCommittedNote)
{
    REQUIRE_TEST_DB();
    ASSERT_NE(nullptr, tela);
    const qint64 a = ultimoAntes + 1;
    ASSERT_GE(Linha(a), 0);
    ASSERT_GE(Linha(a + 1), 0);
    EXPECT_EQ(QStringLiteral("Sem Cliente"), tela->edtSolicitante->text());

    // Nothing chosen, then no nature: the checks stop before anything is written.
    tela->btnGerarNotaClick();
    ASSERT_FALSE(presenter->shown.isEmpty());
    EXPECT_EQ(QStringLiteral("Selecione pelo menos um cupom para gerar a nota."), presenter->lastText());
    for (qint64 id : {a, a + 1}) {
        tela->dbgCupons->setCurrentIndex(tela->zqCupons->index(Linha(id), 0));
        tela->dbgCuponsDblClick();
    }
    EXPECT_EQ(QStringLiteral(" %1, %2,").arg(a).arg(a + 1), tela->edtMovimentacao->text());
    EXPECT_TRUE(tela->zqCupons->item(Linha(a), 0)->font().bold());
    tela->btnGerarNotaClick();
    EXPECT_EQ(QStringLiteral("Selecione uma Natureza de Operação"), presenter->lastText());

    tela->cbNatop->setCurrentIndex(tela->cbNatop->findText(QStringLiteral("VENDA ENGLOBADA"), Qt::MatchContains));
    ASSERT_GE(tela->cbNatop->currentIndex(), 0);
    presenter->answers = {MsgResult::Yes};
    tela->btnGerarNotaClick();
    EXPECT_EQ(QStringLiteral("Movimentação de englobamento montada"), presenter->lastText())
        << Mensagens().join(QLatin1Char('|')).toStdString();
    // Committed: another workstation sees the note, its two references and the coupons grouped.
    EXPECT_EQ(1, Escalar(QStringLiteral("SELECT COUNT(*) FROM movimentacao WHERE idNatOp = 7702 AND tpNota = 'NFe' "
                                        "AND stMov = 'M' AND idMovimentacao > %1")
                             .arg(ultimoAntes))
                     .toInt());
    EXPECT_EQ(QStringLiteral("3:42;4:35260111222333000181650010000000041100000041"),
              Escalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(r.tipo, ':', IFNULL(r.refNFe, r.nCOO)) ORDER BY "
                                     "r.tipo SEPARATOR ';') FROM notas_referenciadas r JOIN movimentacao m ON "
                                     "m.idMovimentacao = r.idMovimentacao WHERE m.idNatOp = 7702"))
                  .toString());
    EXPECT_EQ(2, Escalar(QStringLiteral("SELECT COUNT(*) FROM movimentacao WHERE englobamento = 'S' AND "
                                        "idMovimentacao IN (%1, %2)")
                             .arg(a)
                             .arg(a + 1))
                     .toInt());
    // "Limpar" ran: the selection is empty and the grouped coupons are gone from the list.
    EXPECT_TRUE(tela->edtMovimentacao->text().isEmpty());
    EXPECT_LT(Linha(a), 0);
    EXPECT_LT(Linha(a + 1), 0);
}

} // namespace

} // namespace Teste_UfrmEmglobamento
