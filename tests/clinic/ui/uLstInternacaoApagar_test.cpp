// "Apagar" on the hospitalisation board under offscreen against the private server: a stay with a
// deposit account (paid at the admission) is refused with a message and stays, with its deposit,
// as another workstation sees them; a stay without money on it is deleted.
#include "TelasClinicaTeste.h"
#include "clinic/ui/uLstInternacao.h"
#include "shell/UVariaveisGlobais.h"

#include <QPushButton>
#include <QSqlQuery>

namespace Teste_uLstInternacaoApagar {

using namespace ClinicaTeste;

namespace {

class uLstInternacaoApagar_Fixture : public TelasClinicaTeste
{
protected:
    void SetUp() override
    {
        TelasClinicaTeste::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        Grava(QStringLiteral("DELETE FROM configuracoes"));
        Grava(QStringLiteral("DELETE FROM contas"));
        Pessoa(20, QStringLiteral("ANA CLIENTE"));
        Pet(1, QStringLiteral("REX"));
        Produto(102, 4, QStringLiteral("DIARIA UTI"), QStringLiteral("250"));
        Grava(QStringLiteral("DELETE FROM leitos"));
        Grava(QStringLiteral("INSERT INTO leitos (idLeito, identificacao) VALUES (1, 'BAIA 1')"));
        Venda(1, QStringLiteral("20"));
    }
    static int Contar(const QString &sql)
    {
        QSqlQuery q(Outra());
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }
};

TEST_F(uLstInternacaoApagar_Fixture, AStayWithAPaidDepositIsNotDeleted)
{
    REQUIRE_TEST_DB();
    Grava(QStringLiteral("REPLACE INTO tipo_pg (codTipoPg, descricao) VALUES ('01', 'DINHEIRO')"));
    Grava(QStringLiteral("REPLACE INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento) VALUES "
                         "('1.01', 'VENDAS', 'L', 'C')"));
    Grava(QStringLiteral(
        "INSERT INTO contas (idConta, tpOrigem, idOrigem, tipo, status, idPessoa, parcela, "
        "qtdeParcelas, historico, dtLancamento, dtVencimento, valor, valBaixa, idCaixa, codTipoPg, codContasCaixa) "
        "VALUES (900, 'VEN', 1, 'C', 'P', 20, 0, 0, 'Calção de internação: 1', NOW(), CURDATE(), "
        "700, 700, 1, '01', '1.01')"));
    Item(1, 1, 1, 102, QStringLiteral(", idLeito, idPet, status, estado, dataHora, qtde, valUn, idConta"),
         QStringLiteral(", 1, 1, 1, 1, NOW() - INTERVAL 1 DAY, 1, 250, 900"));
    TlstInternacao *f = Abrir<TlstInternacao>();
    ASSERT_NE(nullptr, f);
    ASSERT_EQ(1, f->Lista()->Count()) << presenter->lastText().toStdString();
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes};
    f->findChild<QPushButton *>(QStringLiteral("BtnDelete"))->click();
    Processar();
    ASSERT_EQ(2, presenter->shown.size());
    EXPECT_EQ(QStringLiteral("A internação possui caução ou aplicações concluídas e não pode ser apagada. "
                             "Cancele a internação na ficha para estornar o caução."),
              presenter->lastText());
    EXPECT_EQ(1, Contar(QStringLiteral("SELECT COUNT(*) FROM itens_vendas WHERE idVendaItem = 1")));
    EXPECT_EQ(1, Contar(QStringLiteral("SELECT COUNT(*) FROM contas WHERE idConta = 900 AND status = 'P'")));
    EXPECT_EQ(1, f->Lista()->Count());
}

TEST_F(uLstInternacaoApagar_Fixture, AStayWithoutMoneyIsDeleted)
{
    REQUIRE_TEST_DB();
    Item(1, 1, 1, 102, QStringLiteral(", idLeito, idPet, status, estado, dataHora, qtde, valUn"),
         QStringLiteral(", 1, 1, 1, 1, NOW() - INTERVAL 1 DAY, 1, 250"));
    TlstInternacao *f = Abrir<TlstInternacao>();
    ASSERT_NE(nullptr, f);
    ASSERT_EQ(1, f->Lista()->Count()) << presenter->lastText().toStdString();
    presenter->answers = {MsgResult::Yes};
    f->findChild<QPushButton *>(QStringLiteral("BtnDelete"))->click();
    Processar();
    EXPECT_EQ(0, Contar(QStringLiteral("SELECT COUNT(*) FROM itens_vendas WHERE idVendaItem = 1")));
    EXPECT_EQ(0, f->Lista()->Count());
}

} // namespace

} // namespace Teste_uLstInternacaoApagar
