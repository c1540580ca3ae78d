// The delivery control screen under offscreen against the private server: digits only in the id
// field, the load messages, the labels per state, "Qtde. Devolvida" editable only in S of a sale
// neither finished nor cancelled, the excess refused before any write, and "Confirma" moving A to
// S and S to R with the sale handed over to be saved again.
#include "EntregaTeste.h"
#include "TelaBaseTeste.h"
#include "database/UDM1.h"
#include "relations/ui/uFrmControle.h"
#include "shell/UVariaveisGlobais.h"

#include <QLabel>
#include <QTimer>
#include <QStandardItemModel>

namespace Teste_uFrmControle {

namespace {

// Drives the delivery screen through its widgets: an id goes into the field, Return loads it, and
// BtnConfirma is clicked with the replies to its questions queued beforehand. Results are checked
// on two sides, the window (labels, column 5 of the grid, the button) and the rows stored in the
// database. SetUp rewrites the same three deliveries for each test, so one test may move a
// delivery on without disturbing the next. Sales handed over through the static SalvarVenda are
// collected in salvas.
class ControleTelaTest : public TelaBaseTeste
{
protected:
    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_controle_tela"); }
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
        // Foreign key checks are off for this connection, so the tables can be emptied and filled
        // without their parent rows. Delivery 42 (A) and 44 (E) belong to sale 500 in status R,
        // and 43 (S) to sale 501 in status F; 42 carries the whole 5 units sold.
        for (const char *sql :
             {"SET FOREIGN_KEY_CHECKS = 0", "DELETE FROM entrega_itens", "DELETE FROM entrega", "DELETE FROM itens_vendas",
              "DELETE FROM vendas", "INSERT INTO vendas (idVenda, status) VALUES (500, 'R'), (501, 'F')",
              "INSERT INTO itens_vendas (idVenda, idItem, idProduto, nome, un, qtde, valUn, vSubTotal, vTotal) VALUES "
              "(500, 1, 1, 'RACAO', 'KG', 5, 10, 50, 50), (501, 1, 1, 'RACAO', 'KG', 2, 10, 20, 20)",
              "INSERT INTO entrega (idEntrega, idVenda, situacao) VALUES (42, 500, 'A'), (43, 501, 'S'), (44, 500, 'E')",
              "INSERT INTO entrega_itens (idEntrega, idItem, idProduto, nome, un, qtde) VALUES "
              "(42, 1, 1, 'RACAO', 'KG', 5), (43, 1, 1, 'RACAO', 'KG', 2), (44, 1, 1, 'RACAO', 'KG', 1)"}) {
            QSqlQuery q(dm->ZConnection->Db());
            EXPECT_TRUE(q.exec(QString::fromUtf8(sql))) << sql << q.lastError().text().toStdString();
        }
        // Once committed, these rows can't be undone by a later rollback on this connection.
        dm->ZConnection->Commit();
        // This id must come back in idRespEntrega once a delivery is confirmed.
        IdOperadorLogado = QStringLiteral("7");
        // The lambda holds this fixture's address in a static member, so TearDown has to clear it
        // before the fixture is destroyed.
        TfrmControle::SalvarVenda = [this](qint64 id) {
            salvas << id;
            return true;
        };
    }
    void TearDown() override
    {
        TfrmControle::SalvarVenda = nullptr;
        IdOperadorLogado.clear();
        TelaBaseTeste::TearDown();
        // dm is null when SetUp returned early for want of a server.
        if (dm) {
            dm.reset();
        }
    }
    QString Gravada(const char *sql)
    {
        QSqlQuery q(dm->ZConnection->Db());
        EXPECT_TRUE(q.exec(QString::fromUtf8(sql)));
        return q.next() ? q.value(0).toString() : QString();
    }
    void Carregar(TfrmControle *t, const QString &id)
    {
        t->edtIdEntrega->setText(id);
        Tecla(t->edtIdEntrega, Qt::Key_Return);
    }
    // Joins the labels not hidden, in their fixed order, so one string checks which are shown and
    // what they read. isHidden looks at the label's own flag and doesn't depend on the window
    // being visible on a screen.
    static QString Rotulos(TfrmControle *t)
    {
        QStringList r;
        for (QLabel *l : {t->lblAguardando, t->lblSaiu, t->lblFinal}) {
            if (!l->isHidden()) {
                r << l->text();
            }
        }
        return r.join(QLatin1Char('|'));
    }
    static bool Editavel(TfrmControle *t)
    {
        return t->fdmItens->rowCount() > 0 && t->fdmItens->item(0, 5)->isEditable();
    }
    std::unique_ptr<TDM1> dm;
    QList<qint64> salvas;
};

TEST_F(ControleTelaTest, LoadsAndShowsEachState)
{
    auto *t = Abrir<TfrmControle>();
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(t->windowTitle(), QStringLiteral("Controle de entregas"));
    // Letters never reach the field.
    t->edtIdEntrega->setFocus();
    QTest::keyClicks(t->edtIdEntrega, QStringLiteral("4a2"));
    EXPECT_EQ(t->edtIdEntrega->text(), QStringLiteral("42"));

    struct Case
    {
        const char *id;
        const char *mensagem;
        const char *rotulos;
        bool editavel;
        bool confirma;
    };
    // 43 is in S but its sale is finished, so its quantity is locked while the button stays
    // enabled; 44 is already in E and can't be confirmed. One window runs the cases in order, so
    // each also checks that the previous load was replaced.
    const Case cases[] = {
        {"", "Digite a ID da Entrega.", "", false, false},
        {"0", "Digite a ID da Entrega.", "", false, false},
        {"999", "A entrega informada não foi encontrada.", "", false, false},
        {"42", "", "Aguardando|>> Saiu p/ entrega", false, true},
        {"43", "", "Aguardando|>> Saiu p/ entrega|>> Entregue", false, true}, // a finished sale
        {"44", "", "Aguardando|>> Saiu p/ entrega|>> Entregue", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // Without this, a message from the previous case would satisfy or spoil the check of a
        // case that expects none.
        presenter->shown.clear();
        Carregar(t, QString::fromLatin1(c.id));
        EXPECT_EQ(presenter->lastText(), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(Rotulos(t), QString::fromUtf8(c.rotulos));
        EXPECT_EQ(Editavel(t), c.editavel);
        EXPECT_EQ(t->BtnConfirma->isEnabled(), c.confirma);
    }
}

TEST_F(ControleTelaTest, ConfirmaMovesOneStepAndHandsTheSaleOver)
{
    auto *t = Abrir<TfrmControle>();
    ASSERT_NE(nullptr, t);
    Carregar(t, QStringLiteral("42"));
    presenter->answers = {MsgResult::Yes};
    Clica(t, "BtnConfirma");
    // The state S followed by the operator 7 set in SetUp. The sale isn't handed over at this
    // step, and the emptied grid means the id must be loaded again.
    EXPECT_EQ(Gravada("SELECT CONCAT(situacao, idRespEntrega) FROM entrega WHERE idEntrega = 42"), QStringLiteral("S7"));
    EXPECT_TRUE(salvas.isEmpty());
    EXPECT_EQ(t->fdmItens->rowCount(), 0);

    Carregar(t, QStringLiteral("42"));
    EXPECT_TRUE(Editavel(t));
    // One thousandth above the 5 sold. The label turns to the refusal text as soon as the cell
    // changes, before the button is clicked.
    t->fdmItens->item(0, 5)->setText(QStringLiteral("5,001"));
    EXPECT_EQ(t->lblFinal->text(), QStringLiteral(">> Recusa"));
    presenter->answers = {MsgResult::Yes};
    Clica(t, "BtnConfirma");
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Quantidade Devolvida excede a Quantidade vendida."));
    EXPECT_EQ(Gravada("SELECT situacao FROM entrega WHERE idEntrega = 42"), QStringLiteral("S"));

    t->fdmItens->item(0, 5)->setText(QStringLiteral("2"));
    // Answering No leaves the delivery loaded, so the next click works without another Carregar.
    presenter->answers = {MsgResult::No};
    Clica(t, "BtnConfirma");
    EXPECT_EQ(Gravada("SELECT situacao FROM entrega WHERE idEntrega = 42"), QStringLiteral("S"));
    presenter->answers = {MsgResult::Yes};
    Clica(t, "BtnConfirma");
    // Returning 2 of the 5 sold leaves 5 - 2 = 3 units, and 3 x 10 gives the new item total of 30.
    EXPECT_EQ(Gravada("SELECT CONCAT_WS('|', e.situacao, ei.qtdeDevolvida, i.qtde, i.vTotal) FROM entrega e "
                      "JOIN entrega_itens ei ON ei.idEntrega = e.idEntrega "
                      "JOIN itens_vendas i ON i.idVenda = e.idVenda AND i.idItem = ei.idItem WHERE e.idEntrega = 42"),
              QStringLiteral("R|2.000|3.000|30.000"));
    // Exactly one handover: the move from A to S, the refused excess and the declined question
    // added none.
    EXPECT_EQ(salvas, QList<qint64>{500});

    // Nothing loaded: the button says so.
    t->BtnConfirma->setEnabled(true);
    Clica(t, "BtnConfirma");
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Informe a ID da entrega"));
}

} // namespace

} // namespace Teste_uFrmControle
