/*
 * Compares an account's stored change stamp with the one loaded earlier, and reprices an account
 * by running the write-off's own discount, fine and interest getters on a temporary TBaixa that is
 * never settled.
 */
#include "finance/UFichaContas.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "finance/UBaixaConta.h"
#include "finance/UFinanceiro.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <QVariant>

namespace {

// An invalid date gives an empty text, so two missing stamps match while a missing one differs
// from a real one.
QString UFichaContas_Segundos(const QDateTime &d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
}

} // namespace

bool TFichaContas::MesmaAlteracao(TConexao &conexao, qint64 idConta, const QDateTime &carregado)
{
    if (idConta <= 0) {
        return true;
    }
    QSqlQuery q(conexao.Db());
    q.prepare(QStringLiteral("SELECT dtUltimaAlteracao FROM contas WHERE idConta = ? FOR UPDATE"));
    q.addBindValue(idConta);
    if (!q.exec()) {
        throw Exception(QStringLiteral("TfchContas.VerificarAlteracao: \r") + q.lastError().text());
    }
    if (!q.next()) {
        return true;
    }
    return UFichaContas_Segundos(q.value(0).toDateTime()) == UFichaContas_Segundos(carregado);
}

Currency TFichaContas::ValorRecalculado(TConexao &conexao, qint64 idConta, Currency valor, const QDate &vencimento,
                                        const QDate &novoVencimento)
{
    TBaixa baixa(nullptr);
    TContaBaixa conta;
    conta.IdConta = idConta;
    // The settings' rates apply to both kinds here.
    conta.Tipo = QStringLiteral("C");
    conta.DtVencimento = vencimento;
    conta.Valor = valor;
    TBaixaConta::Preparar(conexao, baixa, conta);
    // Must precede the getters, which count days from this date and ignore its time.
    baixa.DtBaixa = QDateTime(novoVencimento, QTime::currentTime());
    const Currency desconto = baixa.GetDesconto();
    const Currency multa = baixa.GetMulta();
    const Currency juros = baixa.GetJuros();
    // With 100.00 paid 10 days late, no grace days, 2% fine and 0.0333% daily interest: 100 + 2 +
    // 0.333 gives 102.33.
    return (valor - desconto + multa + juros).rounded(2);
}
