// The counter sale's two coupon pick lists on the program's schema: the cancel list's windows on
// the server's clock (a CF-e of 29 minutes in, of 31 out; an NFC-e of 23 hours in, of 25 out),
// only effective movements of the kind, the key and issue month handed back on OK, OK on an empty
// list keeping the dialog open with the kind's text; and the reprint list on the current month,
// re-queried when a picker moves.
#include "ProgramaCaixaTeste.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "sales/ui/ufrmCancelamentoCFe.h"
#include "sales/ui/ufrmReimprimirCFe.h"

#include <QDateEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTimeEdit>
#include <QTimer>

namespace Teste_ufrmCancelamentoCFe {

struct SufixoCupons
{
    static constexpr const char *Nome = "_cupons";
};

class CuponsTest : public TProgramaCaixaFixture<SufixoCupons>
{
protected:
    static void Exec(const QString &sql)
    {
        QSqlQuery q(dm->ZConnection->Db());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        dm->ZConnection->Commit();
    }
    // A coupon issued `minutos` before the server's clock.
    static void Cupom(int id, const char *tipo, const char *st, int minutos)
    {
        Exec(QStringLiteral("INSERT INTO movimentacao (idMovimentacao, stMov, tpNota, dtMovimentacao, dtEmissao, "
                            "hrEmissao, numNF, totalLiquido, chaveNFe, nomePessoa) VALUES (%1, '%2', '%3', "
                            "DATE(NOW() - INTERVAL %4 MINUTE), DATE(NOW() - INTERVAL %4 MINUTE), "
                            "TIME(NOW() - INTERVAL %4 MINUTE), %1, 10.5, LPAD(%1, 44, '3'), 'CONSUMIDOR')")
                 .arg(id)
                 .arg(QLatin1String(st), QLatin1String(tipo))
                 .arg(minutos));
    }
    void SetUp() override
    {
        REQUIRE_TEST_DB();
        ASSERT_TRUE(StartupOk);
        presenter = &ScriptedPresenter::Install();
        Exec(QStringLiteral("DELETE FROM movimentacao"));
    }
    // The keys the dialog lists.
    static QStringList Chaves(TfrmCuponsEmitidos &d)
    {
        QStringList r;
        for (int i = 0; i < d.zqCFe->RecordCount(); ++i) {
            r << d.zqCFe->RowValue(i, d.zqCFe->FieldByName(QStringLiteral("Chave"))).toString().right(2);
        }
        r.sort();
        return r;
    }
    ScriptedPresenter *presenter = nullptr;
};

TEST_F(CuponsTest, CancelWindowsOnTheServersClock)
{
    REQUIRE_TEST_DB();
    Cupom(11, "CFe", "E", 29);
    Cupom(12, "CFe", "E", 31);
    Cupom(13, "CFe", "C", 5);
    Cupom(21, "NFCe", "E", 23 * 60);
    Cupom(22, "NFCe", "E", 25 * 60);
    struct Case
    {
        TTipoEmissaoDocumento tipo;
        QStringList chaves;
        const char *titulo;
        bool dataVisivel;
    };
    const Case cases[] = {
        {TTipoEmissaoDocumento::CFe,
         {QStringLiteral("11")},
         "Cancelamento CF-e - Ultímos cupons emitidos em 30 Minutos",
         false},
        {TTipoEmissaoDocumento::NFCe,
         {QStringLiteral("21")},
         "Cancelamento NFC-e - Ultímos cupons emitidos em 24 Horas",
         true},
    };
    for (const Case &c : cases) {
        TfrmCancelamentoCFe d;
        d.Conector = dm->ZConnection;
        d.TipoEmissao = c.tipo;
        d.show();
        EXPECT_EQ(QString::fromUtf8(c.titulo), d.windowTitle());
        EXPECT_EQ(c.chaves, Chaves(d));
        EXPECT_EQ(!c.dataVisivel, d.DBGridEx1->isColumnHidden(0));
        EXPECT_EQ(QStringLiteral("Dt. Emissão"), d.zqCFe->Fields(0)->DisplayLabel());
        d.btnOKClick();
        EXPECT_EQ(QDialog::Accepted, d.result());
        EXPECT_EQ(44, d.Chave.size());
        EXPECT_TRUE(d.Chave.endsWith(c.chaves.first()));
        QSqlQuery q(dm->ZConnection->Db());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT DATE_FORMAT(dtEmissao, '%Y%m') FROM movimentacao WHERE numNF = ") +
                           c.chaves.first()) &&
                    q.next());
        EXPECT_EQ(q.value(0).toString(), d.Data);
    }
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();

    // Nothing in the window: OK tells so and keeps the dialog open; Cancel closes.
    Exec(QStringLiteral("DELETE FROM movimentacao WHERE numNF IN (11, 21)"));
    for (TTipoEmissaoDocumento tipo : {TTipoEmissaoDocumento::CFe, TTipoEmissaoDocumento::NFCe}) {
        TfrmCancelamentoCFe d;
        d.Conector = dm->ZConnection;
        d.TipoEmissao = tipo;
        d.show();
        presenter->shown.clear();
        d.btnOKClick();
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(d.Chave.isEmpty());
        EXPECT_EQ(presenter->lastText(),
                  tipo == TTipoEmissaoDocumento::CFe
                      ? QStringLiteral("Não há Cupom Fiscal Eletrônico no período de cancelamento.")
                      : QStringLiteral("Não há Nota Fiscal de Consumidor Eletrônico no período "
                                       "de cancelamento."));
        EXPECT_EQ(presenter->shown.value(0).caption, d.windowTitle());
        d.btnCancelar->click();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(QDialog::Rejected, d.result());
    }
}

TEST_F(CuponsTest, ReprintOpensOnTheMonthAndFollowsThePickers)
{
    REQUIRE_TEST_DB();
    Cupom(31, "NFCe", "E", 0);
    Cupom(32, "CFe", "E", 0);
    Exec(QStringLiteral("INSERT INTO movimentacao (idMovimentacao, stMov, tpNota, dtMovimentacao, dtEmissao, "
                        "hrEmissao, numNF, chaveNFe) VALUES (33, 'E', 'NFCe', '2020-01-31', '2020-01-31', "
                        "'10:00:00', 33, LPAD(33, 44, '3'))"));
    TfrmReimprimirCFe d;
    d.Conector = dm->ZConnection;
    d.TipoEmissao = TTipoEmissaoDocumento::NFCe;
    d.show();
    EXPECT_EQ(QStringLiteral("Reimpressão de NFC-e"), d.windowTitle());
    EXPECT_EQ(QDate::currentDate().addDays(1 - QDate::currentDate().day()), d.dpInicio->date());
    EXPECT_EQ(QTime(23, 59, 59), d.tpFim->time());
    EXPECT_EQ(QStringList{QStringLiteral("31")}, Chaves(d));
    EXPECT_EQ(QStringLiteral("Dt Emissão"), d.zqCFe->Fields(0)->DisplayLabel());
    d.dpInicio->setDate(QDate(2020, 1, 1));
    EXPECT_EQ((QStringList{QStringLiteral("31"), QStringLiteral("33")}), Chaves(d));
    d.dpFim->setDate(QDate(2020, 2, 1));
    ASSERT_EQ(QStringList{QStringLiteral("33")}, Chaves(d));
    d.btnOKClick();
    EXPECT_EQ(QStringLiteral("202001"), d.Data) << "a coupon of 31 January is looked up in January's folder";
    d.dpInicio->setDate(QDate(2019, 1, 1));
    d.dpFim->setDate(QDate(2019, 1, 2));
    presenter->shown.clear();
    d.show();
    d.btnOKClick();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Não há Nota Fiscal de Consumidor Eletrônico para Reimpressão."));
}

} // namespace Teste_ufrmCancelamentoCFe
