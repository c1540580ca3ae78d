// The link window under the offscreen platform: the rows of a list with a repeat left out and a
// second supplier's same code kept, "Atribuir" by the button and by a double click through the
// search dialog, Space ticking "Cadastrar", the factor check, a refused "Gravar" keeping the
// window open, and "Gravar" writing the links and the new product; "Sair" writes nothing.
#include "FornecedorProdutoTeste.h"
#include "ScriptedPresenter.h"
#include "core/UDataSet.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "purchasing/ui/UfrmFornecedorProduto.h"

#include <QAbstractTableModel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace Teste_UfrmFornecedorProduto {

using Col = TColunaFornecedorProduto;

namespace {

class FrmFornecedorProdutoTest : public FornecedorProdutoTeste::Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        presenter = &ScriptedPresenter::Install();
        Adicionar(500, "X1", "RACAO GATOS CX");
        Adicionar(500, "X1", "RACAO GATOS CX");
        Adicionar(501, "X1", "RACAO GATOS CAIXA");
        Adicionar(501, "N-7", "petisco de frango")->fNcm = QStringLiteral("23091000");
    }

    void TearDown() override
    {
        TfrmFornecedorProduto::ExecutarBusca = nullptr;
        Fixture::TearDown();
    }

    TFornecedorProduto *Adicionar(int idFor, const char *codigo, const char *descricao)
    {
        auto *e = new TFornecedorProduto;
        e->fIdFor = idFor;
        e->fNumNf = 4321;
        e->fCodigo = QString::fromUtf8(codigo);
        e->fDescricao = QString::fromUtf8(descricao);
        e->fNomeFor = QStringLiteral("FORNECEDOR %1").arg(idFor);
        e->fValCompra = Currency(16);
        lista.Add(e);
        return e;
    }

    // The search answered as the user does: the text typed, the search run, OK.
    static void Buscar(const QString &texto)
    {
        TfrmFornecedorProduto::ExecutarBusca = [texto](TlstAuxiliar &d) {
            QTimer::singleShot(0, &d, [&d, texto] {
                QTest::keyClicks(d.DBGrid1, texto);
                d.Timer1Timer();
                QTest::mouseClick(d.BtnOk, Qt::LeftButton);
            });
            return d.exec();
        };
    }

    static QString Celula(TfrmFornecedorProduto &f, int linha, Col c)
    {
        return f.Modelo()->index(linha, int(c)).data().toString();
    }

    TListaFornecedorProduto lista;
    ScriptedPresenter *presenter = nullptr;
};

TEST_F(FrmFornecedorProdutoTest, LinksRowsAndRegistersAMarkedOne)
{
    TfrmFornecedorProduto f(*conexao);
    f.Execute(&lista);
    f.show();
    ASSERT_EQ(f.windowTitle(), "Fornecedor por Produto");
    QAbstractTableModel *m = f.Modelo();
    ASSERT_EQ(m->rowCount(), 3);
    EXPECT_EQ(m->headerData(int(Col::NumeroNF), Qt::Horizontal).toString(), "Número da NF");
    EXPECT_EQ(m->headerData(int(Col::FatorConversao), Qt::Horizontal).toString(), "Fator");
    EXPECT_TRUE(f.cxGrid1->isColumnHidden(int(Col::IdPessoa)));
    EXPECT_EQ(Celula(f, 1, Col::RazaoSocial), "FORNECEDOR 501");
    EXPECT_EQ(Celula(f, 1, Col::Codigo), "X1");
    EXPECT_EQ(Celula(f, 0, Col::NumeroNF), "4321");
    EXPECT_EQ(m->index(2, int(Col::Index)).data().toInt(), 3);
    EXPECT_TRUE(f.Grupos().contains(qMakePair(10, QStringLiteral("REVENDA"))));

    // A row without product takes no factor.
    EXPECT_FALSE(m->flags(m->index(0, int(Col::FatorConversao))) & Qt::ItemIsEditable);

    // "Atribuir" by the button on row 0.
    f.cxGrid1->setCurrentIndex(m->index(0, int(Col::Codigo)));
    Buscar(QStringLiteral("RACAO GATOS"));
    QTest::mouseClick(f.btnAtribuir, Qt::LeftButton);
    EXPECT_EQ(Celula(f, 0, Col::IdProduto), "101");
    EXPECT_EQ(Celula(f, 0, Col::Nome), "RACAO GATOS UN");
    EXPECT_EQ(Celula(f, 0, Col::Un), "UN");
    EXPECT_EQ(Celula(f, 0, Col::IdGrupo), "REVENDA");
    EXPECT_TRUE(m->flags(m->index(0, int(Col::FatorConversao))) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->flags(m->index(0, int(Col::Descricao))) & Qt::ItemIsEditable);

    // The factor check: 0 and text put 1 back with the message; 12 is kept.
    const QModelIndex fator = m->index(0, int(Col::FatorConversao));
    for (const char *t : {"0", "-2", "abc"}) {
        presenter->shown.clear();
        ASSERT_TRUE(m->setData(fator, QString::fromLatin1(t), Qt::EditRole));
        EXPECT_EQ(presenter->lastText(), "Fator de conversão não pode ser inferior a zero.") << t;
        EXPECT_EQ(f.Linhas()[0].FatorConversao, Currency(1)) << t;
    }
    presenter->shown.clear();
    ASSERT_TRUE(m->setData(fator, QStringLiteral("12"), Qt::EditRole));
    EXPECT_TRUE(presenter->shown.isEmpty());
    EXPECT_EQ(f.Linhas()[0].FatorConversao, Currency(12));

    // "Atribuir" by a double click on a cell of row 1 (not on the editable ones).
    const QModelIndex codigo = m->index(1, int(Col::Codigo));
    f.cxGrid1->setCurrentIndex(codigo);
    Buscar(QStringLiteral("RACAO GATOS"));
    // A double click on "Cadastrar" runs nothing; one on "Código" runs "Atribuir".
    emit f.cxGrid1->doubleClicked(m->index(1, int(Col::Cadastrar)));
    EXPECT_EQ(Celula(f, 1, Col::IdProduto), "");
    emit f.cxGrid1->doubleClicked(codigo);
    EXPECT_EQ(Celula(f, 1, Col::IdProduto), "101");

    // Space ticks "Cadastrar" of row 2; "Gravar" then stops at its first missing cell.
    f.cxGrid1->setCurrentIndex(m->index(2, int(Col::Codigo)));
    f.cxGrid1->setFocus();
    QTest::keyClick(f.cxGrid1, Qt::Key_Space);
    ASSERT_TRUE(f.Linhas()[2].Cadastrar);
    EXPECT_TRUE(m->flags(m->index(2, int(Col::IdGrupo))) & Qt::ItemIsEditable);
    presenter->shown.clear();
    QTest::mouseClick(f.BtnOk, Qt::LeftButton);
    EXPECT_EQ(presenter->lastText(),
              "O produto petisco de frango está marcado para cadastrar mas não tem um grupo selecionado.");
    EXPECT_EQ(presenter->shown.last().caption, "Fornecedor por Produto");
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.cxGrid1->currentIndex().row(), 2);
    EXPECT_EQ(f.cxGrid1->currentIndex().column(), int(Col::IdGrupo));
    EXPECT_EQ(Lido(QStringLiteral("SELECT COUNT(*) FROM fornecedor_produtos")), "0");

    ASSERT_TRUE(m->setData(m->index(2, int(Col::IdGrupo)), 10, Qt::EditRole));
    ASSERT_TRUE(m->setData(m->index(2, int(Col::Un)), QStringLiteral("PC"), Qt::EditRole));
    ASSERT_TRUE(m->setData(m->index(2, int(Col::ValVenda)), QStringLiteral("4,50"), Qt::EditRole));
    ASSERT_TRUE(m->setData(m->index(2, int(Col::FatorConversao)), QStringLiteral("8"), Qt::EditRole));
    EXPECT_EQ(Celula(f, 2, Col::ValVenda), "R$  4,500");
    // Enter moves to "Gravar".
    f.cxGrid1->setFocus();
    QTest::keyClick(f.cxGrid1, Qt::Key_Return);
    EXPECT_EQ(f.focusWidget(), f.BtnOk);
    presenter->shown.clear();
    QTest::mouseClick(f.BtnOk, Qt::LeftButton);
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    const QString novo = QString::number(f.Linhas()[2].IdProduto);
    ASSERT_GT(f.Linhas()[2].IdProduto, 101);
    EXPECT_EQ(Lido(QStringLiteral("SELECT idPessoa, idProduto, codFornecedor, fatorConversao FROM fornecedor_produtos "
                                  "ORDER BY idPessoa, codFornecedor")),
              ("500|101|X1|12.000;501|" + novo + "|N-7|8.000;501|101|X1|1.000").toStdString());
    EXPECT_EQ(Lido(QStringLiteral("SELECT nome, un, valVenda, valCompra, cstICMSEnt FROM produtos WHERE idProduto = %1")
                       .arg(novo)),
              "PETISCO DE FRANGO|PC|4.500|2.000|090");
}

TEST_F(FrmFornecedorProdutoTest, SairWritesNothing)
{
    TfrmFornecedorProduto f(*conexao);
    f.Execute(&lista);
    f.show();
    f.cxGrid1->setCurrentIndex(f.Modelo()->index(0, int(Col::Codigo)));
    Buscar(QStringLiteral("RACAO"));
    QTest::mouseClick(f.btnAtribuir, Qt::LeftButton);
    ASSERT_EQ(Celula(f, 0, Col::IdProduto), "101");
    // A row without product nor mark stops the check.
    presenter->shown.clear();
    QTest::mouseClick(f.BtnOk, Qt::LeftButton);
    EXPECT_EQ(presenter->lastText(), "O produto RACAO GATOS CAIXA não esta relacionado com nenhum produto cadastrado ou "
                                     "marcado para cadastro.");
    QTest::mouseClick(f.BtnCancel, Qt::LeftButton);
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_EQ(Lido(QStringLiteral("SELECT COUNT(*) FROM fornecedor_produtos")), "0");
}

} // namespace

} // namespace Teste_UfrmFornecedorProduto
