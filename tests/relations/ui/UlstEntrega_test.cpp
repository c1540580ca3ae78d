// The delivery list under offscreen against the private server: its filters by state, route,
// customer and period (the last day counted whole), and a delivery of a customer without a route
// never listed under a route; the delivery and item records from the edit button, the search,
// the grid's state menu and the route's receipt.
#include "EntregaTeste.h"
#include "TelaBaseTeste.h"
#include "core/UDataSet.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "core/UConfig.h"
#include "core/ui/DBEditEx.h"
#include "relations/ui/UfchEntrega.h"
#include "relations/ui/UfmdEntrega.h"
#include "relations/ui/UlstEntrega.h"
#include "relations/ui/UrptComprovanteEntregaParcial.h"

#include <QComboBox>
#include <QDateEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

namespace Teste_UlstEntrega {

namespace {

class ListaEntregaTest : public TelaBaseTeste
{
protected:
    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_lista_entrega"); }
    void prepare() override { CriarModeloEntregas(Schema()); }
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
        for (const char *sql :
             {"SET FOREIGN_KEY_CHECKS = 0", "DELETE FROM entrega_itens", "DELETE FROM entrega", "DELETE FROM vendas",
              "DELETE FROM pessoas", "DELETE FROM rotas", "INSERT INTO rotas (idRota, nome) VALUES (1, 'NORTE')",
              "INSERT INTO pessoas (idPessoa, razaoSocial, tpCliente, idRota, ordem) VALUES "
              "(9, 'ANA', 'S', 1, 1), (10, 'BETO', 'S', NULL, NULL)",
              "INSERT INTO vendas (idVenda, idCliente, razaoSocial, status) VALUES (500, 9, 'ANA', 'R'), "
              "(501, 10, 'BETO', 'F')",
              "INSERT INTO entrega (idEntrega, idVenda, situacao, geracao, dtSaida) VALUES "
              "(41, 500, 'A', '2026-03-10 18:30:00', NULL), (42, 500, 'S', '2026-03-09 08:00:00', '2026-03-10'), "
              "(43, 501, 'A', '2026-03-11 09:00:00', NULL)",
              "DELETE FROM acesso_operadores",
              "INSERT INTO acesso_operadores (idOperador, nomeExibicao, login, tipo, status) VALUES "
              "(7, 'MARIA', 'maria', 'U', 0), (8, 'GRUPO', 'grupo', 'G', 0), (9, 'ANTIGO', 'antigo', 'U', 1)",
              "INSERT INTO entrega_itens (idEntrega, idItem, idProduto, nome, un, qtde, qtdeDevolvida) VALUES "
              "(43, 1, 1, 'RACAO', 'KG', 2, 0), (43, 2, 2, 'AREIA', 'UN', 1, 0)"}) {
            QSqlQuery q(dm->ZConnection->Db());
            EXPECT_TRUE(q.exec(QString::fromUtf8(sql))) << sql << q.lastError().text().toStdString();
        }
        dm->ZConnection->Commit();
        TlstEntrega::ExecutarBusca = [](TlstAuxiliar &d) {
            d.edtConsulta->setText(QStringLiteral("BETO"));
            d.Pesquisar(false);
            return d.zrqAuxiliar->IsEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
        };
    }
    void TearDown() override
    {
        TlstEntrega::ExecutarBusca = nullptr;
        TfmdEntrega::ExecutarBusca = nullptr;
        TelaBaseTeste::TearDown();
        dm.reset();
    }
    QStringList Ids()
    {
        TDataSet *q = dm->zqEntrega;
        QStringList r;
        for (int i = 0; q->Active() && i < q->RecordCount(); ++i) {
            r << q->RowValue(i, q->FieldByName(QStringLiteral("idEntrega"))).toString();
        }
        return r;
    }
    QString Gravado(const QString &sql)
    {
        QSqlQuery q(dm->ZConnection->Db());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        return q.next() ? q.value(0).toString() : QString();
    }
    std::unique_ptr<TDM1> dm;
};

TEST_F(ListaEntregaTest, FiltersByStateRouteCustomerAndPeriod)
{
    auto *t = Abrir<TlstEntrega>();
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(t->windowTitle(), QStringLiteral("Lista de entregas"));
    EXPECT_EQ(presenter->lastText(), QString());
    EXPECT_EQ(Ids(), (QStringList{"41", "42", "43"}));
    EXPECT_FALSE(Botao(t, "BtnAdd")->isEnabled());

    t->cbSituacao->setCurrentIndex(1); // [A] Aguardando
    EXPECT_EQ(Ids(), (QStringList{"41", "43"}));
    t->cbRota->setCurrentIndex(1); // [1] NORTE: BETO has no route
    EXPECT_EQ(Ids(), QStringList{"41"});
    t->cbRota->setCurrentIndex(0);
    t->cbSituacao->setCurrentIndex(0);

    // "Gerado em" from the 10th to the 10th: the evening of the 10th counts.
    t->dtDe->setDate(QDate(2026, 3, 10));
    t->dtAte->setDate(QDate(2026, 3, 10));
    t->rbGeracao->setChecked(true);
    EXPECT_EQ(Ids(), QStringList{"41"});
    t->rbSaida->setChecked(true);
    EXPECT_EQ(Ids(), QStringList{"42"});
    t->rbTodos->setChecked(true);
    EXPECT_EQ(Ids(), (QStringList{"41", "42", "43"}));

    Clica(t, "btnCliente");
    EXPECT_EQ(t->IdCliente(), 10);
    EXPECT_EQ(Ids(), QStringList{"43"});
}

TEST_F(ListaEntregaTest, RecordsSearchStateMenuAndTheRouteReceipt)
{
    QTemporaryDir pasta;
    SetConfigFileName(pasta.filePath(QStringLiteral("teste.cfg")));
    TConfigIni::DeleteInstance();
    auto *t = Abrir<TlstEntrega>();
    ASSERT_NE(nullptr, t);
    // "Buscar" over the list's filters: the delivery found becomes the list's current row.
    TlstEntrega::ExecutarBusca = [](TlstAuxiliar &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Busca"));
        d.edtConsulta->setText(QStringLiteral("501"));
        d.Pesquisar(false);
        return d.zrqAuxiliar->RecordCount() == 1 ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    Clica(t, "BtnLocalizar");
    ASSERT_EQ(dm->zqEntrega->FieldByName(QStringLiteral("idEntrega"))->AsString(), QStringLiteral("43"));

    // The record on that row: the state and the responsible from their combos.
    Clica(t, "BtnEdit");
    auto *f = MDI.FormCriado<TfmdEntrega>();
    ASSERT_NE(nullptr, f) << presenter->lastText().toStdString();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Ficha da entrega"));
    EXPECT_EQ(f->edtIdVenda->text(), QStringLiteral("501"));
    EXPECT_EQ(f->cbSituacao->currentIndex(), 0);
    EXPECT_EQ(f->cbResponsavel->count(), 1); // active users only
    EXPECT_EQ(f->cbResponsavel->currentIndex(), -1);
    EXPECT_FALSE(Botao(f, "BtnAdd")->isEnabled());

    // The item search and the item record: only the returned quantity typed.
    TfmdEntrega::ExecutarBusca = [](TlstAuxiliar &d) {
        d.edtConsulta->setText(QStringLiteral("AREIA"));
        d.Pesquisar(false);
        return d.zrqAuxiliar->RecordCount() == 1 ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    Clica(f, "BtnLocalizar");
    ASSERT_EQ(dm->zqEntregaItens->FieldByName(QStringLiteral("idItem"))->AsString(), QStringLiteral("2"));
    Clica(f, "BtnEdit");
    auto *i = MDI.FormCriado<TfchEntrega>();
    ASSERT_NE(nullptr, i) << presenter->lastText().toStdString();
    EXPECT_EQ(i->windowTitle(), QStringLiteral("Ficha de itens"));
    EXPECT_EQ(i->edtProduto->text(), QStringLiteral("AREIA"));
    EXPECT_TRUE(i->edtProduto->isReadOnly());
    EXPECT_FALSE(i->edtQtdeDevolvida->isReadOnly());
    i->edtQtdeDevolvida->setFocus();
    i->edtQtdeDevolvida->setText(QStringLiteral("1"));
    Clica(i, "BtnOk");
    Processar();
    EXPECT_EQ(Gravado(QStringLiteral("SELECT qtdeDevolvida FROM entrega_itens WHERE idEntrega = 43 AND idItem = 2")),
              QStringLiteral("1.000"))
        << presenter->lastText().toStdString();

    f->cbSituacao->setCurrentIndex(3); // [R] Recusa
    f->cbResponsavel->setCurrentIndex(0);
    Clica(f, "BtnOk");
    Processar();
    EXPECT_EQ(Gravado(QStringLiteral("SELECT CONCAT(situacao, idRespEntrega) FROM entrega WHERE idEntrega = 43")),
              QStringLiteral("R7"))
        << presenter->lastText().toStdString();

    // The grid's menu: the state set by hand, nothing else.
    QApplication::setActiveWindow(janela.get());
    Clica(t, "BtnLocalizar");
    ASSERT_EQ(dm->zqEntrega->FieldByName(QStringLiteral("idEntrega"))->AsString(), QStringLiteral("43"));
    t->pmSituacao->actions().at(1)->trigger(); // "Saiu para entrega"
    EXPECT_EQ(Gravado(QStringLiteral("SELECT CONCAT_WS('|', situacao, idRespEntrega, COALESCE(dtSaida, '-')) FROM entrega "
                                     "WHERE idEntrega = 43")),
              QStringLiteral("S|7|-"));

    // "Rota": the receipt opens with the list's route.
    t->cbRota->setCurrentIndex(1);
    Clica(t, "btnRota");
    auto *rpt = MDI.FormCriado<TrptComprovanteEntregaParcial>();
    ASSERT_NE(nullptr, rpt);
    EXPECT_EQ(rpt->cbRota->currentText(), QStringLiteral("[1] NORTE"));
    TConfigIni::DeleteInstance();
}

} // namespace

} // namespace Teste_UlstEntrega
