// The returns screen under offscreen over the data module on the returns schema: the emitted sale
// of the period with its item, the checks before anything is written, a quantity above what
// remains refused in the grid, and "Gerar" writing the return, after which the item shows what
// still remains.
#include "DevolucaoTeste.h"
#include "ScriptedPresenter.h"
#include "core/ui/DateEditEx.h"
#include "database/UDM1.h"
#include "sales/ui/UfrmDevolucao.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

namespace Teste_UfrmDevolucao {

namespace {

class FrmDevolucaoTest : public DevolucaoFixture
{
protected:
    void SetUp() override
    {
        DevolucaoFixture::SetUp();
        if (!conexao) {
            return;
        }
        Segunda(QStringLiteral("INSERT IGNORE INTO estoque (idEstoque, status, descricao) VALUES (1, 'A', 'GERAL')"));
        presenter = &ScriptedPresenter::Install();
        dm = std::make_unique<TDM1>();
        dm->TimerReconect->stop();
        ConfigureTestConexao(*dm->ZConnection, schema());
        dm->ZConnection->Connect();
    }
    void TearDown() override
    {
        if (dm && dm->ZConnection->Connected()) {
            dm->ZConnection->Rollback();
        }
        dm.reset();
        SetMessagePresenter(nullptr);
        DevolucaoFixture::TearDown();
    }
    QString Mensagens() const
    {
        QStringList m;
        for (const ShownMessage &s : presenter->shown) {
            m << s.text;
        }
        return m.join(QLatin1Char('|'));
    }
    std::unique_ptr<TDM1> dm;
    ScriptedPresenter *presenter = nullptr;
};

TEST_F(FrmDevolucaoTest, ChecksTheInputAndGeneratesTheReturn)
{
    REQUIRE_TEST_DB();
    TfrmDevolucao tela;
    tela.dtpInicio->SetDate(QDate(2026, 3, 1));
    tela.dtpFim->SetDate(QDate(2026, 3, 31));
    tela.dtpInicioChange();
    ASSERT_EQ(1, tela.Vendas().size());
    EXPECT_EQ(QStringLiteral("JOAO VENDEDOR"), tela.Vendas().first().NomeVendedor);
    ASSERT_EQ(1, tela.Itens().size());
    EXPECT_EQ(Currency(5), tela.Itens().first().Qtde);

    tela.btnGerar->click();
    EXPECT_EQ(QStringLiteral("Selecione uma Natureza de Operação"), Mensagens());
    tela.cbNatop->setCurrentIndex(tela.cbNatop->findText(QStringLiteral("DEVOLUCAO"), Qt::MatchContains));
    presenter->shown.clear();
    tela.btnGerar->click();
    EXPECT_EQ(QStringLiteral("Selecione o Estoque de Destino"), Mensagens());
    tela.cbEstoque->setCurrentIndex(0);
    presenter->shown.clear();
    tela.btnGerar->click();
    EXPECT_EQ(QStringLiteral("Informe a quantidade devolvida de pelo menos um item."), Mensagens());

    // The grid's "Devolução" column: above what remains is refused, the rest taken.
    QAbstractItemModel *m = tela.dbgItens->model();
    presenter->shown.clear();
    EXPECT_FALSE(m->setData(m->index(0, 2), QStringLiteral("5,001"), Qt::EditRole));
    EXPECT_EQ(QStringLiteral("A quantidade devolvida excede a quantidade vendida."), Mensagens());
    EXPECT_TRUE(m->setData(m->index(0, 2), QStringLiteral("2"), Qt::EditRole));
    presenter->shown.clear();
    tela.btnGerar->click();
    EXPECT_EQ(QStringLiteral("Operação concluída com sucesso!"), Mensagens());
    EXPECT_EQ(QStringList{QStringLiteral("2.000")},
              Linhas(QStringLiteral("SELECT qtdeDevolvida FROM itens WHERE idMovimentacao = 100")));
    EXPECT_EQ(QStringList{QStringLiteral("4|M|E")},
              Linhas(QStringLiteral("SELECT finNFe, stMov, modoMov FROM movimentacao WHERE idMovimentacao <> 100")));
    ASSERT_EQ(1, tela.Itens().size());
    EXPECT_EQ(Currency(3), tela.Itens().first().Qtde);
}

} // namespace

} // namespace Teste_UfrmDevolucao
