// The route screens under offscreen against the private server: the composition refusing to add
// without a route, adding into the lowest free place, "Subir" after a gap keeping the customer
// selected, and the list refusing to delete a route that holds customers.
#include "EntregaTeste.h"
#include "TelaBaseTeste.h"
#include "core/UDataSet.h"
#include "database/UDM1.h"
#include "relations/ui/URotas.h"
#include "relations/ui/UfrmClienteRota.h"
#include "relations/ui/UrptClienteRota.h"
#include "core/ui/UReportPreview.h"

#include <QComboBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QStandardItemModel>

namespace Teste_UfrmClienteRota {

namespace {

class RotaTelaTest : public TelaBaseTeste
{
protected:
    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_rota_tela"); }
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
        for (const char *sql : {"DELETE FROM pessoas", "DELETE FROM rotas",
                                "INSERT INTO rotas (idRota, nome) VALUES (1, 'NORTE'), (2, 'SUL')",
                                "INSERT INTO pessoas (idPessoa, razaoSocial, tpCliente, idRota, ordem) VALUES "
                                "(11, 'ANA', 'S', 1, 1), (12, 'BETO', 'S', 1, 3), (13, 'CARLA', 'S', 0, NULL), "
                                "(14, 'DANI', 'S', NULL, NULL)"}) {
            QSqlQuery q(dm->ZConnection->Db());
            EXPECT_TRUE(q.exec(QString::fromUtf8(sql))) << sql << q.lastError().text().toStdString();
        }
        dm->ZConnection->Commit();
    }
    void TearDown() override
    {
        TelaBaseTeste::TearDown();
        dm.reset();
    }
    static QStringList Linhas(QStandardItemModel *m, int a, int b)
    {
        QStringList r;
        for (int i = 0; i < m->rowCount(); ++i) {
            r << m->item(i, a)->text() + QLatin1Char(':') + m->item(i, b)->text();
        }
        return r;
    }
    std::unique_ptr<TDM1> dm;
};

TEST_F(RotaTelaTest, ComposesARouteInOrder)
{
    auto *t = Abrir<TfrmClienteRota>();
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(t->windowTitle(), QStringLiteral("Rotar por vendedor"));
    // Route 0 and no route alike are without a route.
    EXPECT_EQ(Linhas(t->fdmClientes, 0, 1), (QStringList{"13:CARLA", "14:DANI"}));
    EXPECT_EQ(t->fdmRota->rowCount(), 0);
    Clica(t, "btnAdicionar");
    EXPECT_EQ(presenter->lastText(), QStringLiteral("TfrmClienteRota.btnAdicionarClick\rSelecione uma rota."));
    Clica(t, "btnAdicionarTodos");
    EXPECT_EQ(Gravado(QStringLiteral("SELECT COUNT(*) FROM `%1`.pessoas WHERE idRota > 0").arg(Schema())).toInt(), 2);

    t->SelecionarRota(1);
    EXPECT_EQ(Linhas(t->fdmRota, 0, 1), (QStringList{"1:11", "3:12"}));
    t->grdClientes->setCurrentIndex(t->fdmClientes->index(1, 0)); // DANI
    Clica(t, "btnAdicionar");
    EXPECT_EQ(Linhas(t->fdmRota, 0, 1), (QStringList{"1:11", "2:14", "3:12"}));
    Clica(t, "btnAdicionarTodos");
    EXPECT_EQ(Linhas(t->fdmRota, 0, 1), (QStringList{"1:11", "2:14", "3:12", "4:13"}));
    EXPECT_EQ(t->fdmClientes->rowCount(), 0);

    t->grdRota->setCurrentIndex(t->fdmRota->index(1, 0)); // 14 at 2
    Clica(t, "btnRemover");
    EXPECT_EQ(Linhas(t->fdmRota, 0, 1), (QStringList{"1:11", "3:12", "4:13"}));
    t->grdRota->setCurrentIndex(t->fdmRota->index(2, 0)); // 13 at 4, after the gap
    Clica(t, "btnSubir");
    EXPECT_EQ(Linhas(t->fdmRota, 0, 1), (QStringList{"1:11", "2:13", "3:12"}));
    EXPECT_EQ(t->grdRota->currentIndex().row(), 1);
    Clica(t, "btnRemoverTodos");
    EXPECT_EQ(t->fdmRota->rowCount(), 0);
    EXPECT_EQ(t->fdmClientes->rowCount(), 4);
}

TEST_F(RotaTelaTest, ARouteInUseIsNotDeleted)
{
    auto *t = Abrir<TlstRotas>();
    ASSERT_NE(nullptr, t);
    TDataSet *q = dm->zqRotas;
    ASSERT_TRUE(q->Active());
    ASSERT_EQ(q->RecordCount(), 2);
    q->SetRecNo(1);
    ASSERT_EQ(q->FieldByName(QStringLiteral("idRota"))->AsInteger(), 1);
    presenter->answers = {MsgResult::Yes};
    Clica(t, "BtnDelete");
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Há Cliente cadastrados nesta rota"));
    EXPECT_EQ(Gravado(QStringLiteral("SELECT COUNT(*) FROM `%1`.rotas").arg(Schema())).toInt(), 2);
}

TEST_F(RotaTelaTest, TheCustomersOfARouteInTheirOrder)
{
    QTemporaryDir pasta;
    QStringList pdfs;
    SetReportPreviewHook([&](TReport &r, QWidget *, bool) {
        pdfs << pasta.filePath(QStringLiteral("rota%1.pdf").arg(pdfs.size()));
        r.ExportPDF(pdfs.last());
    });
    auto *t = Abrir<TrptClienteRota>();
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(t->cbRota->count(), 2);
    t->cbRota->setCurrentIndex(-1);
    t->BtnPrintClick();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Selecione uma rota"));
    EXPECT_TRUE(pdfs.isEmpty());
    t->cbRota->setCurrentIndex(0);
    t->BtnPrintClick();
    SetReportPreviewHook(nullptr);
    ASSERT_EQ(pdfs.size(), 1);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfs[0], QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texto.contains(QStringLiteral("Clientes por Rota (Venda)"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Rota: [1] NORTE"))) << texto.toStdString();
    const qsizetype ana = texto.indexOf(QStringLiteral("11 - ANA"));
    const qsizetype beto = texto.indexOf(QStringLiteral("12 - BETO"));
    EXPECT_GE(ana, 0);
    EXPECT_GT(beto, ana);
    EXPECT_FALSE(texto.contains(QStringLiteral("CARLA")));
    EXPECT_TRUE(texto.contains(QStringLiteral("_____/_____/______"))) << texto.toStdString();
}

} // namespace

} // namespace Teste_UfrmClienteRota
