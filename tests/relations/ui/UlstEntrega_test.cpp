// The delivery list under offscreen against the private server: its filters by state, route,
// customer and period (the last day counted whole), and a delivery of a customer without a route
// never listed under a route.
#include "EntregaTeste.h"
#include "TelaBaseTeste.h"
#include "core/UDataSet.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "relations/ui/UlstEntrega.h"

#include <QComboBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QTimer>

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
              "(43, 501, 'A', '2026-03-11 09:00:00', NULL)"}) {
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

} // namespace
