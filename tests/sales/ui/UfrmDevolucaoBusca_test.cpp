// The returns screen opened from the main window's menu: "Buscar" (and F3) searches the emitted
// sales of the period by any of the list's columns and selects the chosen one; on the sale grid
// Left and Right scroll the columns sideways and keep the selected sale.
#include "DevolucaoTeste.h"
#include "JanelaPrincipalTeste.h"
#include "ScriptedPresenter.h"
#include "core/UDataSet.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "sales/ui/UfrmDevolucao.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace Teste_UfrmDevolucaoBusca {

namespace {

class DevolucaoBuscaTest : public DevolucaoFixture
{
protected:
    void SetUp() override
    {
        DevolucaoFixture::SetUp();
        if (!conexao) {
            return;
        }
        Segunda(QStringLiteral("INSERT IGNORE INTO estoque (idEstoque, status, descricao) VALUES (1, 'A', 'GERAL')"));
        // A second sale of the period, to another customer, and a sale outside the period.
        Segunda(QStringLiteral(
            "INSERT INTO movimentacao (idMovimentacao, stMov, tpNota, modoMov, dtMovimentacao, dtEmissao, numNF, "
            "idPessoa, nomePessoa, cpfCnpj, uf, cidade, bairro, logradouro, numero, totalLiquido, especie, serie, "
            "docProprio, finNFe) VALUES (101, 'E', 'NFe', 'S', '2026-03-20', '2026-03-20', 43, 0, 'CLINICA BOA "
            "VISTA', '11222333000181', 'SP', 'SAO PAULO', 'LAPA', 'RUA DAS FLORES', '12', 30, 'NFe', '1', 'S', 1), "
            "(102, 'E', 'NFe', 'S', '2026-05-02', '2026-05-02', 44, 0, 'CLINICA BOA VISTA', '11222333000181', "
            "'SP', 'SAO PAULO', 'LAPA', 'RUA DAS FLORES', '12', 15, 'NFe', '1', 'S', 1)"));
        Segunda(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, tipo, qtde, valUn, subTotal, "
                               "cancelado) VALUES (101, 1, 1, 'P', 3, 10, 30, 'N'), (101, 2, 1, 'P', 1, 0, 0, 'N'), "
                               "(102, 1, 1, 'P', 1, 15, 15, 'N')"));
        presenter = &ScriptedPresenter::Install();
        dm = std::make_unique<TDM1>();
        dm->TimerReconect->stop();
        ConfigureTestConexao(*dm->ZConnection, schema());
        dm->ZConnection->Connect();
        janela = std::make_unique<QMainWindow>();
        principal = std::make_unique<TJanelaPrincipalTeste>(*janela);
        TfrmDevolucao::ExecutarBusca = [this](TlstAuxiliar &d) {
            titulos << d.windowTitle();
            d.edtConsulta->setText(digitado);
            d.Pesquisar(false);
            TDataSet *z = d.zrqAuxiliar;
            achados.clear();
            int escolhida = -1;
            for (int i = 0; i < z->RecordCount(); ++i) {
                const qint64 id = z->RowValue(i, z->FieldByName(QStringLiteral("idMovimentacao"))).toLongLong();
                achados << id;
                if (id == escolha) {
                    escolhida = i;
                }
            }
            if (escolhida < 0) {
                return int(QDialog::Rejected);
            }
            z->SetRecNo(escolhida + 1);
            return int(QDialog::Accepted);
        };
    }
    void TearDown() override
    {
        TfrmDevolucao::ExecutarBusca = nullptr;
        principal.reset();
        janela.reset();
        if (dm && dm->ZConnection->Connected()) {
            dm->ZConnection->Rollback();
        }
        dm.reset();
        SetMessagePresenter(nullptr);
        DevolucaoFixture::TearDown();
    }

    TfrmDevolucao *Abrir()
    {
        auto *t = principal->AbrirPeloMenu<TfrmDevolucao>("Devolucao1", dm->ZConnection);
        EXPECT_NE(nullptr, t) << presenter->lastText().toStdString();
        if (t) {
            t->dtpInicio->SetDate(QDate(2026, 3, 1));
            t->dtpFim->SetDate(QDate(2026, 3, 31));
            t->dtpInicioChange();
        }
        return t;
    }

    std::unique_ptr<TDM1> dm;
    ScriptedPresenter *presenter = nullptr;
    std::unique_ptr<QMainWindow> janela;
    std::unique_ptr<TJanelaPrincipalTeste> principal;
    QString digitado;
    qint64 escolha = 0;
    QStringList titulos;
    QList<qint64> achados;
};

TEST_F(DevolucaoBuscaTest, BuscarFindsASaleOfThePeriodByAnyColumnAndSelectsIt)
{
    REQUIRE_TEST_DB();
    TfrmDevolucao *t = Abrir();
    ASSERT_NE(nullptr, t);
    ASSERT_EQ(2, t->Vendas().size());
    EXPECT_EQ(0, t->LinhaVenda());
    EXPECT_EQ(QStringLiteral("Bairro"), t->dbgMovimentacao->model()->headerData(10, Qt::Horizontal).toString());
    EXPECT_EQ(QStringLiteral("LAPA"), t->dbgMovimentacao->model()->index(1, 10).data().toString());

    // By the district: only the sale of the period, not the one of May.
    digitado = QStringLiteral("lapa");
    escolha = 101;
    QPushButton *buscar = t->findChild<QPushButton *>(QStringLiteral("BtnLocalizar"));
    ASSERT_NE(nullptr, buscar);
    EXPECT_EQ(QStringLiteral("Buscar"), buscar->text());
    QTest::mouseClick(buscar, Qt::LeftButton);
    EXPECT_EQ(QStringList{QStringLiteral("Busca")}, titulos);
    EXPECT_EQ(QList<qint64>{101}, achados);
    EXPECT_EQ(1, t->LinhaVenda());
    ASSERT_EQ(2, t->Itens().size());
    EXPECT_EQ(Currency(3), t->Itens().first().Qtde);
    EXPECT_TRUE(t->dbgMovimentacao->hasFocus());

    // F3 from a date edit; by the seller's name the first sale; a quote typed is only text.
    digitado = QStringLiteral("joao vendedor");
    escolha = 100;
    t->dtpFim->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
    EXPECT_EQ(2, titulos.size());
    EXPECT_EQ(QList<qint64>{100}, achados);
    EXPECT_EQ(0, t->LinhaVenda());
    digitado = QStringLiteral("' OR '1'='1");
    escolha = 0;
    QTest::keyClick(t->dbgMovimentacao, Qt::Key_F3);
    EXPECT_EQ(3, titulos.size());
    EXPECT_TRUE(achados.isEmpty());
    EXPECT_EQ(0, t->LinhaVenda());
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
}

TEST_F(DevolucaoBuscaTest, LeftAndRightScrollTheSaleGridSideways)
{
    REQUIRE_TEST_DB();
    TfrmDevolucao *t = Abrir();
    ASSERT_NE(nullptr, t);
    QTableView *g = t->dbgMovimentacao;
    for (int c = 0; c < g->model()->columnCount(); ++c) {
        g->setColumnWidth(c, 160);
    }
    QCoreApplication::processEvents();
    QScrollBar *barra = g->horizontalScrollBar();
    ASSERT_GT(barra->maximum(), 2);
    t->SelecionarVenda(1);
    g->setFocus();
    const int antes = barra->value();
    QTest::keyClick(g, Qt::Key_Right);
    QTest::keyClick(g, Qt::Key_Right);
    EXPECT_GT(barra->value(), antes);
    const int depois = barra->value();
    EXPECT_EQ(1, t->LinhaVenda());
    ASSERT_EQ(2, t->Itens().size());
    QTest::keyClick(g, Qt::Key_Left);
    EXPECT_LT(barra->value(), depois);
    EXPECT_EQ(1, t->LinhaVenda());
}

} // namespace

} // namespace Teste_UfrmDevolucaoBusca
