// The price tables' screens on the data module's shared dataset, under the offscreen
// platform: the list's columns, a table added through the record screen, and the bulk
// operations dialog opened by "Ajuste por Tabela" with its confirmations, group choice,
// import search, key filters and errors; the rights group of both screens.
#include "ConexaoTeste.h"
#include "ModeloTeste.h"
#include "TabelaPrecosTeste.h"
#include "TelaBaseTeste.h"
#include "core/UDataSet.h"
#include "core/UDataSetModel.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/EditEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "database/uFactorySQLUpdate.h"
#include "shell/UUserControl.h"
#include "stock/ui/UTabelaPrecos.h"
#include "stock/ui/UfrmGerencialTabelaPrecos.h"

#include <QLabel>
#include <QSqlQuery>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace Teste_UTabelaPrecos {

class TabelaPrecosTest : public TelaBaseTeste
{
protected:
    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_tpu"); }
    static QString T(const char *tabela) { return QStringLiteral("`%1`.`%2`").arg(Schema(), QLatin1String(tabela)); }

    void prepare() override
    {
        CriarModeloTeste(Schema(), DefinirTabelasPrecosTeste);
        for (const char *t : {"precos", "tabela_precos", "produtos_estoque", "produtos"}) {
            TestDb::Exec(QStringLiteral("DELETE FROM ") + T(t));
        }
        TestDb::Exec(QStringLiteral("DELETE FROM ") + T("grupo_produtos") +
                     QStringLiteral(" WHERE idgrupoProduto > 900"));
        TestDb::Exec(QStringLiteral("INSERT INTO ") + T("grupo_produtos") +
                     QStringLiteral(" (idgrupoProduto, descricao, tipo) VALUES (901, 'AAA RACOES', 'P'), "
                                    "(902, 'AAB BRINQUEDOS', 'P')"));
        TestDb::Exec(QStringLiteral("INSERT INTO ") + T("produtos") +
                     QStringLiteral(" (idProduto, idgrupoProduto, nome, status, valVenda) VALUES (1, 901, 'A', 'A', "
                                    "10), (2, 902, 'B', 'A', 20), (3, 901, 'C', 'I', 30), (4, 902, 'D', 'A', 40)"));
        TestDb::Exec(QStringLiteral("INSERT INTO ") + T("tabela_precos") +
                     QStringLiteral(" (idTabelaPreco, status, nome, descricao, comissaoVenda) VALUES (1, 'A', "
                                    "'ATACADO', 'PRECO ATACADO', 2), (2, 'I', 'ANTIGA', 'FORA', 0), (3, 'A', 'VAREJO', "
                                    "'LOJA', 1)"));
        TestDb::Exec(QStringLiteral("INSERT INTO ") + T("precos") +
                     QStringLiteral(" (idTabelaPreco, idProduto, valVenda, qtde) VALUES (2, 1, 8, 0), (2, 2, 18, 0), "
                                    "(3, 1, 11, 0)"));
    }

    void SetUp() override
    {
        TelaBaseTeste::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        dm = std::make_unique<TDM1>();
        dm->TimerReconect->stop();
        ConfigureTestConexao(*dm->ZConnection, Schema());
        dm->ZConnection->Connect();
        TFactorySQLUpdate::Create(dm->zqTabelaPrecos);
    }

    void TearDown() override
    {
        TelaBaseTeste::TearDown();
        TfrmGerencialTabelaPrecos::Executar = nullptr;
        TfrmGerencialTabelaPrecos::ExecutarBusca = nullptr;
        if (dm) {
            if (dm->ZConnection->Connected()) {
                dm->ZConnection->Rollback();
            }
            dm.reset();
        }
    }

    // Runs the dialog of "Ajuste por Tabela" on the list's row `linha` through `acao`.
    void Ajustar(int linha, const std::function<void(TfrmGerencialTabelaPrecos &)> &acao)
    {
        TlstTabelaPrecos *l = Abrir<TlstTabelaPrecos>();
        ASSERT_NE(nullptr, l);
        auto *g = l->findChild<TDBGridEx *>(QStringLiteral("cxGrid1"));
        g->setCurrentIndex(g->model()->index(linha, 0));
        bool rodou = false;
        TfrmGerencialTabelaPrecos::Executar = [&](TfrmGerencialTabelaPrecos &d) {
            d.show();
            rodou = true;
            acao(d);
            d.hide();
            return int(QDialog::Rejected);
        };
        Clica(l, "Button1");
        EXPECT_TRUE(rodou);
    }
    QString Precos(int tabela)
    {
        QSqlQuery q(TestDb::Database());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(idProduto, '=', valVenda, '/', qtde) ORDER BY "
                                          "idProduto) FROM %1 WHERE idTabelaPreco = %2")
                               .arg(T("precos"))
                               .arg(tabela)));
        return q.next() ? q.value(0).toString() : QString();
    }
    static void Grupo(TfrmGerencialTabelaPrecos &d, const char *codigo)
    {
        d.cbGrupo->SetIndexByCode(QString::fromLatin1(codigo), 0);
    }

    std::unique_ptr<TDM1> dm;
};

TEST_F(TabelaPrecosTest, ListShowsTheTablesAndAddsOne)
{
    REQUIRE_TEST_DB();
    TlstTabelaPrecos *l = Abrir<TlstTabelaPrecos>();
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(QStringLiteral("Lista das Tabelas de Preços"), l->windowTitle());
    auto *g = l->findChild<TDBGridEx *>(QStringLiteral("cxGrid1"));
    QStringList colunas;
    for (int i = 0; i < g->model()->columnCount(); ++i) {
        colunas << g->model()->headerData(i, Qt::Horizontal).toString();
    }
    EXPECT_EQ((QStringList{"ID", "Nome", "Descrição", "Comissão %"}), colunas);
    EXPECT_EQ(3, g->model()->rowCount());
    EXPECT_EQ(QStringLiteral("Ajuste por Tabela"), Botao(l, "Button1")->text());

    Clica(l, "BtnAdd");
    auto *f = qobject_cast<TfchTabelasPrecos *>(MDI.FindForm(QStringLiteral("TfchTabelasPrecos")));
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(QStringLiteral("Ficha da Tabela de Preços"), f->windowTitle());
    Digita(f, "edtNome", QStringLiteral("promocao"));
    Digita(f, "edtDescricao", QStringLiteral("de natal"));
    presenter->answers = {MsgResult::No};
    Clica(f, "BtnOk");
    EXPECT_EQ(QStringLiteral("PROMOCAO|DE NATAL|A"),
              Gravado(QStringLiteral("SELECT CONCAT_WS('|', nome, descricao, status) FROM ") + T("tabela_precos") +
                      QStringLiteral(" WHERE nome = 'PROMOCAO'"))
                  .toString());
}

TEST_F(TabelaPrecosTest, TheDialogAdjustsTheSelectedTable)
{
    REQUIRE_TEST_DB();
    QStringList perguntas;
    Ajustar(0, [&](TfrmGerencialTabelaPrecos &d) {
        EXPECT_EQ(QStringLiteral("1"), d.FID);
        EXPECT_EQ(QStringLiteral("1 - ATACADO"), d.lGrupo->text());
        EXPECT_EQ(QStringLiteral("Ajuste por tabela de preços"), d.windowTitle());
        EXPECT_EQ((QStringList{"- Todos", "[901]  AAA RACOES", "[902]  AAB BRINQUEDOS"}), d.cbGrupo->Items().mid(0, 3));
        EXPECT_EQ(0, d.cbGrupo->currentIndex());
        EXPECT_EQ(QStringLiteral("Valor de venda informado no cadastro do produto"), d.btnValorPadrao->toolTip());

        // No: nothing happens.
        presenter->answers = {MsgResult::No};
        QTest::mouseClick(d.btnGerarParaProdutos, Qt::LeftButton);
        EXPECT_EQ(QString(), Precos(1));
        // Yes, for group 902 only: its products get rows with their own values, committed.
        Grupo(d, "902");
        presenter->answers = {MsgResult::Yes};
        QTest::mouseClick(d.btnGerarParaProdutos, Qt::LeftButton);
        EXPECT_EQ(QStringLiteral("2=20.000/0,4=40.000/0"), Precos(1));
        // Then for every group: the rest.
        Grupo(d, "");
        presenter->answers = {MsgResult::Yes};
        QTest::mouseClick(d.btnGerarParaProdutos, Qt::LeftButton);
        EXPECT_EQ(QStringLiteral("1=10.000/0,2=20.000/0,3=30.000/0,4=40.000/0"), Precos(1));
        // 10 % on group 901.
        Grupo(d, "901");
        QTest::keyClicks(d.edtValorVenda, QStringLiteral("1a0"));
        EXPECT_EQ(QStringLiteral("10"), d.edtValorVenda->text());
        presenter->answers = {MsgResult::Yes};
        QTest::mouseClick(d.btnValorVenda, Qt::LeftButton);
        EXPECT_EQ(QStringLiteral("1=11.000/0,2=20.000/0,3=33.000/0,4=40.000/0"), Precos(1));
        // The minimum quantity for every group; the filter keeps digits only.
        Grupo(d, "");
        QTest::keyClicks(d.edtQtde, QStringLiteral("1,-x5"));
        EXPECT_EQ(QStringLiteral("15"), d.edtQtde->text());
        presenter->answers = {MsgResult::Yes};
        QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
        EXPECT_EQ(QStringLiteral("1=11.000/15,2=20.000/15,3=33.000/15,4=40.000/15"), Precos(1));
        // The products' own values again, for group 901.
        Grupo(d, "901");
        presenter->answers = {MsgResult::Yes};
        QTest::mouseClick(d.btnValorPadrao, Qt::LeftButton);
        EXPECT_EQ(QStringLiteral("1=10.000/15,2=20.000/15,3=30.000/15,4=40.000/15"), Precos(1));
        for (const ShownMessage &m : presenter->shown) {
            perguntas << m.text;
            EXPECT_EQ(QStringLiteral("Ajuste por tabela de preços"), m.caption);
            EXPECT_EQ(MsgFlags::Question, m.flags);
        }
    });
    EXPECT_EQ((QStringList{
                  "Esta opção irá gerar esta tabela de preços para todos os produtos.\r\rDeseja continuar?",
                  "Esta opção irá gerar esta tabela de preços para todos os produtos.\r\rDeseja continuar?",
                  "Esta opção irá gerar esta tabela de preços para todos os produtos.\r\rDeseja continuar?",
                  "Esta opção irá alterar o valor de venda.\r\rDeseja continuar?",
                  "Esta opção irá alterar a quantidade mínima de venda.\r\rDeseja continuar?",
                  "Esta opção irá alterar o valor de venda da tabela para o valor do cadastro de produtos..\r\rDeseja "
                  "continuar?"}),
              perguntas);
}

TEST_F(TabelaPrecosTest, ImportOffersEveryOtherTable)
{
    REQUIRE_TEST_DB();
    Ajustar(2, [&](TfrmGerencialTabelaPrecos &d) {
        EXPECT_EQ(QStringLiteral("3"), d.FID);
        QList<int> oferecidas;
        QString titulo;
        // Cancelled: nothing happens.
        TfrmGerencialTabelaPrecos::ExecutarBusca = [](TlstAuxiliar &) { return int(QDialog::Rejected); };
        QTest::mouseClick(d.btnImportarValor, Qt::LeftButton);
        EXPECT_EQ(QStringLiteral("1=11.000/0"), Precos(3));
        // Table 2 (inactive) chosen: the product both tables hold takes its value.
        TfrmGerencialTabelaPrecos::ExecutarBusca = [&](TlstAuxiliar &b) {
            titulo = b.windowTitle();
            b.Pesquisar(false);
            TDataSet *q = b.zrqAuxiliar;
            int escolhida = 0;
            for (q->First(); !q->Eof(); q->Next()) {
                oferecidas << q->FieldByName(QStringLiteral("ID"))->AsInteger();
                if (oferecidas.last() == 2) {
                    escolhida = q->RecNo();
                }
            }
            q->SetRecNo(escolhida);
            return int(QDialog::Accepted);
        };
        presenter->shown.clear();
        QTest::mouseClick(d.btnImportarValor, Qt::LeftButton);
        EXPECT_TRUE(presenter->shown.isEmpty()); // no confirmation
        EXPECT_EQ(QStringLiteral("1=8.000/0"), Precos(3));
        EXPECT_EQ(QStringLiteral("1=8.000/0,2=18.000/0"), Precos(2));
    });
    EXPECT_EQ(QStringLiteral("1=8.000/0"), Precos(3));
}

TEST_F(TabelaPrecosTest, AFailingOperationIsShownAndChangesNothing)
{
    REQUIRE_TEST_DB();
    Ajustar(2, [&](TfrmGerencialTabelaPrecos &d) {
        // -200 % would make the value negative: the server refuses it for the unsigned column.
        QTest::keyClicks(d.edtValorVenda, QStringLiteral("-200"));
        presenter->answers = {MsgResult::Yes};
        QTest::mouseClick(d.btnValorVenda, Qt::LeftButton);
        ASSERT_EQ(2, presenter->shown.size());
        EXPECT_EQ(MsgFlags::Error, presenter->shown.last().flags);
        EXPECT_EQ(QStringLiteral("1=11.000/0"), Precos(3));
        // An empty minimum quantity is an error too.
        presenter->answers = {MsgResult::Yes};
        QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
        EXPECT_EQ(4, presenter->shown.size());
        EXPECT_EQ(MsgFlags::Error, presenter->shown.last().flags);
        EXPECT_EQ(QStringLiteral("1=11.000/0"), Precos(3));
    });
}

TEST_F(TabelaPrecosTest, RightsGroupOfBothScreens)
{
    RegistrarDireitosTabelaPrecos();
    QStringList l;
    for (const TDireitoExtra &d : TUserControl::CatalogoExtras()) {
        if (d.grupo == QStringLiteral("Tabelas de Preço")) {
            l << d.form + QLatin1Char('.') + d.control;
        }
    }
    EXPECT_EQ((QStringList{"lstTabelaPrecos.BtnAdd", "lstTabelaPrecos.BtnEdit", "lstTabelaPrecos.BtnDelete",
                           "lstTabelaPrecos.Button1", "fchTabelasPrecos.BtnOk"}),
              l);
}

} // namespace Teste_UTabelaPrecos
