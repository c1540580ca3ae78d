// Entries into a register that another workstation closes while the user answers the entry's
// question: the transfer, the multiple receipt and the write-off of one account each check the
// register again inside their own transaction, under its lock, and write nothing into it.
#include "FinanceiroTeste.h"
#include "core/UMensagens.h"
#include "finance/CreditoDebito.h"
#include "finance/UBaixaConta.h"
#include "finance/UDevolucaoCredito.h"
#include "finance/UFinanceiro.h"
#include "finance/UTransferencia.h"

#include <QSqlDatabase>
#include <functional>
#include <memory>
#include <utility>

namespace Teste_CaixaFechadoLancamento {

using namespace FinanceiroTeste;

namespace {

const QString CaixaFechadoLancamento_Msg =
    QStringLiteral("O Caixa \"1 - CAIXA BALCAO\" está fechado, por favor execute a abertura do caixa.");

class CaixaFechadoLancamento_Fixture : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        auto p = std::make_unique<PerguntaComAcao>();
        perguntas = p.get();
        presenter = p.get();
        SetMessagePresenter(std::move(p));
        // The second register is open as well: a transfer needs both.
        NaOutra(QStringLiteral("INSERT INTO entrada_operadores (idEntradaOperador, idCaixa, idOprAbertura, "
                               "dtHrEntrada) VALUES (getId('entrada_operadores'), 2, 1, NOW())"));
        NaOutra(QStringLiteral("REPLACE INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento, "
                               "tpTransferencia) VALUES ('1.09', 'TRANSF ENTRADA', 'L', 'C', 1)"));
    }

    // While the question waits, another workstation closes register 1.
    void FecharDuranteAPergunta()
    {
        perguntas->AoPerguntar = [] {
            NaOutra(QStringLiteral("UPDATE entrada_operadores SET dtHrSaida = NOW(), idOprFechamento = 1 "
                                   "WHERE idCaixa = 1 AND dtHrSaida IS NULL"));
        };
    }
    void Reabrir() { NaOutra(QStringLiteral("UPDATE entrada_operadores SET dtHrSaida = NULL")); }

    // The refusal was the closed-register message, shown after the question.
    void RecusadoComAMensagem()
    {
        ASSERT_FALSE(presenter->shown.isEmpty());
        EXPECT_EQ(presenter->shown.last().text, CaixaFechadoLancamento_Msg);
        EXPECT_EQ(presenter->shown.last().caption, QStringLiteral("Aviso"));
        EXPECT_EQ(Contar(QStringLiteral("livro_caixa")), 0);
    }

    PerguntaComAcao *perguntas = nullptr;
};

TEST_F(CaixaFechadoLancamento_Fixture, TransferFromOrIntoARegisterClosedDuringTheQuestionWritesNothing)
{
    struct Caso
    {
        const char *nome;
        const char *origem;
        const char *destino;
    };
    const Caso casos[] = {
        {"origin closed", "[1] CAIXA BALCAO", "[2] CAIXA DOIS"},
        {"destination closed", "[2] CAIXA DOIS", "[1] CAIXA BALCAO"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Reabrir();
        presenter->shown.clear();
        TPedidoTransferencia p;
        p.CaixaOrigem = QString::fromUtf8(c.origem);
        p.ContaOrigem = QStringLiteral("2.09");
        p.CaixaDestino = QString::fromUtf8(c.destino);
        p.ContaDestino = QStringLiteral("1.09");
        p.CodTipoPg = QStringLiteral("01");
        p.Valor = Currency(50);
        FecharDuranteAPergunta();
        EXPECT_FALSE(TTransferencia::Transferir(*dm, p, Operador, QStringLiteral("Transferência")).Ok);
        RecusadoComAMensagem();
    }
    // Both open: the two rows are written.
    Reabrir();
    TPedidoTransferencia p;
    p.CaixaOrigem = QStringLiteral("[1] CAIXA BALCAO");
    p.ContaOrigem = QStringLiteral("2.09");
    p.CaixaDestino = QStringLiteral("[2] CAIXA DOIS");
    p.ContaDestino = QStringLiteral("1.09");
    p.CodTipoPg = QStringLiteral("01");
    p.Valor = Currency(50);
    EXPECT_TRUE(TTransferencia::Transferir(*dm, p, Operador, QStringLiteral("Transferência")).Ok);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT idCaixa, tipo, valor FROM livro_caixa ORDER BY idCaixa")),
              (QStringList{QStringLiteral("1|D|50.00"), QStringLiteral("2|C|50.00")}));
}

TEST_F(CaixaFechadoLancamento_Fixture, AnAmountThatRoundsToNothingIsRefusedAsZero)
{
    for (const char *digitado : {"0.005", "0.0049", "0"}) {
        SCOPED_TRACE(digitado);
        presenter->shown.clear();
        TPedidoTransferencia p;
        p.CaixaOrigem = QStringLiteral("[1] CAIXA BALCAO");
        p.ContaOrigem = QStringLiteral("2.09");
        p.CaixaDestino = QStringLiteral("[2] CAIXA DOIS");
        p.ContaDestino = QStringLiteral("1.09");
        p.CodTipoPg = QStringLiteral("01");
        p.Valor = Currency::fromSql(QString::fromLatin1(digitado));
        const TRespostaTransferencia r = TTransferencia::Transferir(*dm, p, Operador, QStringLiteral("Transferência"));
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Foco, TFocoTransferencia::CaixaOrigem);
        EXPECT_EQ(presenter->lastText(), QStringLiteral("O valor transferido deve ser maior que zero."));
        EXPECT_EQ(Contar(QStringLiteral("livro_caixa")), 0);
    }
}

TEST_F(CaixaFechadoLancamento_Fixture, MultipleReceiptIntoARegisterClosedDuringTheQuestionWritesNothing)
{
    const qint64 id =
        Conta(QStringLiteral("C"), Cliente, QStringLiteral("100.00"), QDate::currentDate(), QStringLiteral("Primeira"));
    TBaixa baixa(dm);
    const TCarregaCreditoDebito carregado = TCreditoDebito::CarregarContas(*dm, baixa, Cliente);
    TPedidoCreditoDebito p;
    p.IdPessoa = Cliente;
    p.Caixa = QStringLiteral("1");
    p.ContaEscolhida = true;
    p.CodTipoPg = QStringLiteral("01");
    p.Valor = Currency(100);
    FecharDuranteAPergunta();
    EXPECT_NE(TCreditoDebito::Lancar(*dm, baixa, p, carregado, QStringLiteral("Multiplos Recebimentos")).Fim,
              TFimCreditoDebito::Lancado);
    RecusadoComAMensagem();
    EXPECT_EQ(Ler(QStringLiteral("SELECT status FROM contas WHERE idConta = %1").arg(id)), QStringLiteral("A"));
}

TEST_F(CaixaFechadoLancamento_Fixture, WriteOffIntoARegisterClosedDuringTheQuestionWritesNothing)
{
    const qint64 id = Conta(QStringLiteral("C"), Cliente, QStringLiteral("80.00"), QDate::currentDate(),
                            QStringLiteral("Mensalidade"));
    const std::optional<TContaBaixa> conta =
        TBaixaConta::Carregar(*Con(), QString::number(id), QStringLiteral("Baixa"));
    ASSERT_TRUE(conta.has_value());
    TBaixa baixa(dm);
    TBaixaConta::Preparar(*Con(), baixa, *conta);
    TPedidoBaixa p;
    p.CodTipoPg = QStringLiteral("01");
    p.CodContasCaixa = QStringLiteral("1.01");
    p.IdCaixa = 1;
    p.DtPago = QDate::currentDate();
    p.Valor = Currency(80);
    p.ValPago = Currency(80);
    FecharDuranteAPergunta();
    EXPECT_NE(TBaixaConta::Baixar(*dm, baixa, p, QStringLiteral("Baixa")).Fim, TFimBaixa::Baixada);
    RecusadoComAMensagem();
    EXPECT_EQ(Ler(QStringLiteral("SELECT status FROM contas WHERE idConta = %1").arg(id)), QStringLiteral("A"));
}

// The credit refund leaves from the register it names, which another workstation closed while
// the workstation's own register stays open: refused, nothing written, the credit kept.
TEST_F(CaixaFechadoLancamento_Fixture, ACreditRefundFromARegisterClosedElsewhereWritesNothing)
{
    Credito(Cliente, QStringLiteral("50.00"));
    NaOutra(QStringLiteral("UPDATE entrada_operadores SET dtHrSaida = NOW() WHERE idCaixa = 2"));
    TPedidoDevolucao p;
    p.IdPessoa = Cliente;
    p.IdCaixa = 2;
    p.CodContasCaixa = QStringLiteral("2.01");
    p.CodTipoPg = QStringLiteral("01");
    p.Credito = Currency(50);
    p.Valor = Currency(20);
    presenter->shown.clear();
    EXPECT_FALSE(TDevolucaoCredito::Lancar(*dm, p, QStringLiteral("Devolução de Crédito")).Ok);
    EXPECT_EQ(presenter->lastText(),
              QStringLiteral("O Caixa \"2 - CAIXA DOIS\" está fechado, por favor execute a abertura do caixa."));
    EXPECT_EQ(Contar(QStringLiteral("livro_caixa")), 0);
    EXPECT_EQ(Contar(QStringLiteral("contas")), 0);
    EXPECT_EQ(Contar(QStringLiteral("diferenca")), 1);
}

} // namespace

} // namespace Teste_CaixaFechadoLancamento
