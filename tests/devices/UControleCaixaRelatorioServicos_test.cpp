// The session report's sales count the sales made of services only: their receivables belong to
// the service ticket ("SER"), not to a movement, and are sales of the register all the same.
#include "CaixaTeste.h"

namespace Teste_UControleCaixaRelatorioServicos {

using namespace CaixaTeste;

namespace {

class UControleCaixaRelatorioServicos_Fixture : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        Exec(QStringLiteral("DELETE FROM servicos"));
        Con()->Commit();
    }
    // A sale of services only: its service ticket and the ticket's receivable of `caixa`.
    static void VendaServico(int caixa, const QDateTime &momento, const QString &valor,
                             const QString &cancelado = QStringLiteral("N"), const QString &status = QStringLiteral("A"))
    {
        QSqlQuery s(dm->ZConnection->Db());
        s.prepare(QStringLiteral("INSERT INTO servicos (dtEmissao, dtPrestacao, cancelado, vTotal) VALUES (?, ?, ?, ?)"));
        s.addBindValue(momento.date());
        s.addBindValue(momento.date());
        s.addBindValue(cancelado);
        s.addBindValue(valor);
        ASSERT_TRUE(s.exec()) << s.lastError().text().toStdString();
        const qlonglong idServico = Valor(QStringLiteral("SELECT MAX(idServico) FROM servicos")).toLongLong();
        QSqlQuery c(dm->ZConnection->Db());
        c.prepare(QStringLiteral("INSERT INTO contas (tpOrigem, tipo, status, idOrigem, codContasCaixa, idCaixa, "
                                 "dtLancamento, valor, codTipoPg) VALUES ('SER', 'C', ?, ?, 'VEN', ?, ?, ?, '01')"));
        c.addBindValue(status);
        c.addBindValue(idServico);
        c.addBindValue(caixa);
        c.addBindValue(momento);
        c.addBindValue(valor);
        ASSERT_TRUE(c.exec()) << c.lastError().text().toStdString();
    }
    static QString Linha(const QStringList &l, const QString &inicio)
    {
        for (const QString &s : l) {
            if (s.trimmed().startsWith(inicio)) {
                return s.simplified();
            }
        }
        return QString();
    }
};

TEST_F(UControleCaixaRelatorioServicos_Fixture, TotalVendasCountsSalesPaidFromServiceTickets)
{
    const int id = Sessao(1, 1, Dia(8), Dia(18), 2);
    Venda(1, Dia(9), "119.70", "01");
    VendaServico(1, Dia(10), "60.00");
    // Not sales of this session: a cancelled ticket, a cancelled receivable, another register's
    // ticket and one after the close.
    VendaServico(1, Dia(11), "5.00", QStringLiteral("S"));
    VendaServico(1, Dia(11), "6.00", QStringLiteral("N"), QStringLiteral("C"));
    VendaServico(2, Dia(11), "7.00");
    VendaServico(1, Dia(19), "8.00");
    Con()->Commit();
    agora = Dia(12);
    const QStringList l =
        cc->ImprimirCaixa(id, TSistemaOrigem::soTodos, TControleCaixa::TTipoImpressao::tiMiniImpressora);
    EXPECT_EQ(QStringLiteral("01 DINHEIRO 179,70"), Linha(l, QStringLiteral("01 DINHEIRO")));
    EXPECT_EQ(QStringLiteral("Total vendas: R$ 179,70"), Linha(l, QStringLiteral("Total vendas:")));
}

} // namespace

} // namespace Teste_UControleCaixaRelatorioServicos
