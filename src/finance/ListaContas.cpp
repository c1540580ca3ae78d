/*
 * Applies one TFiltroContas in two ways: as an SQL condition with bound parameters for the
 * accounts query, and as arguments to the total functions. The parameter names written into the
 * condition must match the keys built by ParametrosFiltroContas, and AplicarFiltroContas brings
 * the two together. CreditoDaConta stands apart: it works out how much of an account a customer's
 * credit can pay, using the same settlement classes as an ordinary payment.
 */
#include "finance/ListaContas.h"

#include "core/Blo.Diferenca.h"
#include "core/Exception.h"
#include "core/UDataSet.h"
#include "core/uCalculo.h"
#include "database/UDM1.h"
#include "finance/UBaixaConta.h"
#include "finance/UFinanceiro.h"

#include <QStringList>
#include <optional>

namespace {

// Unless SomentePrazo is set, overdue accounts show whatever the period: with a period from the
// 10th to the 20th, one due on the 1st is listed once the database server's date is past it.
QString ListaContas_Aberto(const TFiltroContas &f)
{
    return f.SomentePrazo
               ? QStringLiteral("(c.status = 'A' AND c.dtVencimento BETWEEN :fcIniData AND :fcFimData)")
               : QStringLiteral("(c.status = 'A' AND (c.dtVencimento BETWEEN :fcIniData AND :fcFimData OR "
                                "c.dtVencimento < CURDATE()))");
}

QString ListaContas_Pago()
{
    return QStringLiteral("(c.status = 'P' AND c.dtBaixa BETWEEN :fcIniHora AND :fcFimHora)");
}

// Cancelled accounts are placed by due date, unlike paid ones, which go by settlement time.
QString ListaContas_Cancelado()
{
    return QStringLiteral("(c.status = 'C' AND c.dtVencimento BETWEEN :fcIniData AND :fcFimData)");
}

} // namespace

QString CondicaoFiltroContas(const TFiltroContas &f)
{
    QStringList partes{QStringLiteral("c.tipo = :fcTipo")};
    if (f.IdPessoa > 0) {
        partes << QStringLiteral("c.idPessoa = :fcPessoa");
    }
    switch (f.Situacao) {
    case TSituacaoFiltroContas::Aberto:
        partes << ListaContas_Aberto(f);
        break;
    case TSituacaoFiltroContas::Pago:
        partes << ListaContas_Pago();
        break;
    case TSituacaoFiltroContas::Cancelado:
        partes << ListaContas_Cancelado();
        break;
    case TSituacaoFiltroContas::Todos:
        // The outer parentheses are needed because AND binds tighter than OR; without them the
        // kind and person filters would cover only the first alternative.
        partes << QLatin1Char('(') + ListaContas_Aberto(f) + QStringLiteral(" OR ") + ListaContas_Cancelado() +
                      QStringLiteral(" OR ") + ListaContas_Pago() + QLatin1Char(')');
        break;
    }
    if (!f.CodTipoPg.isEmpty()) {
        partes << QStringLiteral("c.codTipoPg = :fcTipoPg");
    }
    return partes.join(QStringLiteral(" AND "));
}

// Fills all seven values, including those whose condition was left out, such as the person when
// IdPessoa is 0.
QVariantMap ParametrosFiltroContas(const TFiltroContas &f)
{
    QVariantMap p;
    p.insert(QStringLiteral("fcTipo"), f.Tipo);
    p.insert(QStringLiteral("fcPessoa"), f.IdPessoa);
    p.insert(QStringLiteral("fcTipoPg"), f.CodTipoPg);
    p.insert(QStringLiteral("fcIniData"), f.Inicio.date());
    p.insert(QStringLiteral("fcFimData"), f.Fim.date());
    // Settlements are compared to the second, as they are stamped.
    p.insert(QStringLiteral("fcIniHora"), f.Inicio.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    p.insert(QStringLiteral("fcFimHora"), f.Fim.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    return p;
}

bool AplicarFiltroContas(TDataSet &query, const TFiltroContas &filtro)
{
    const QVariantMap p = ParametrosFiltroContas(filtro);
    for (auto it = p.cbegin(); it != p.cend(); ++it) {
        // Values go in before the condition, since AddSQLCondition reopens the query and needs
        // them by then.
        query.SetParam(it.key(), it.value());
    }
    return AddSQLCondition(query, CondicaoFiltroContas(filtro));
}

TTotaisContas CalcularTotaisContas(const TFiltroContas &f)
{
    TTotaisContas t;
    const bool receber = f.Tipo != QLatin1String("D");
    const QString pessoa = f.IdPessoa > 0 ? QString::number(f.IdPessoa) : QString();
    const bool todos = f.Situacao == TSituacaoFiltroContas::Todos;
    if (todos || f.Situacao == TSituacaoFiltroContas::Pago) {
        t.Pagas = receber ? GetTotalRecebido(pessoa, f.CodTipoPg, f.Inicio, f.Fim)
                          : GetTotalPago(pessoa, f.CodTipoPg, f.Inicio, f.Fim);
    }
    if (todos || f.Situacao == TSituacaoFiltroContas::Aberto) {
        t.AVencer = receber ? GetTotalReceberAVencer(pessoa, f.CodTipoPg, f.Inicio, f.Fim)
                            : GetTotalPagarAVencer(pessoa, f.CodTipoPg, f.Inicio, f.Fim);
        t.Vencidas = receber ? GetTotalReceberVencido(pessoa, f.CodTipoPg, f.SomentePrazo, f.Inicio, f.Fim)
                             : GetTotalPagarVencido(pessoa, f.CodTipoPg, f.SomentePrazo, f.Inicio, f.Fim);
    }
    t.Geral = t.Pagas + t.AVencer + t.Vencidas;
    return t;
}

// The backslash is escaped first; done last, it would double the ones added for "%" and "_". For
// example, 50%_a becomes %50\%\_a%.
QString PadraoLikeContem(const QString &texto)
{
    QString p = texto;
    p.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    p.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    p.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + p + QLatin1Char('%');
}

bool TCreditoConta::TemSaldo() const
{
    // 100 raw units are 0.01, so one raw unit is 0.0001.
    return Saldo >= Currency::fromRaw(100);
}

// With a balance of 30.00 and 45.50 due, 30.00 is accepted and 30.01 refused. If the maximum is
// zero or negative, no amount passes.
bool TCreditoConta::Aceita(Currency valor) const
{
    return valor > Currency() && valor <= Maximo();
}

// `idPessoa` is used as given for the balance, so the caller must pass the account's own customer.
TCreditoConta CreditoDaConta(TDM1 &dm, qint64 idConta, qint32 idPessoa)
{
    TCreditoConta c;
    TDiferencaBlo blo(dm.ZConnection);
    c.Saldo = TCalculo::Arredondamento(blo.GetSaldo(idPessoa), -2);
    const std::optional<TContaBaixa> conta =
        TBaixaConta::Carregar(*dm.ZConnection, QString::number(idConta), QStringLiteral("Financeiro"));
    if (!conta) {
        throw Exception(QStringLiteral("A conta não esta em aberto portanto não pode ser baixada."));
    }
    TBaixa baixa(&dm);
    // Preparar has to run before the discount, fine and interest are read from `baixa`.
    TBaixaConta::Preparar(*dm.ZConnection, baixa, *conta);
    const Currency desconto = TCalculo::Arredondamento(baixa.GetDesconto(), -2);
    const Currency multa = TCalculo::Arredondamento(baixa.GetMulta(), -2);
    const Currency juros = TCalculo::Arredondamento(baixa.GetJuros(), -2);
    // Rounding each part first can shift a cent: on 100.00, a fine of 2.004 and interest of 0.334
    // give 102.33, while rounding their sum would give 102.34.
    c.Devido = conta->Valor - desconto + multa + juros;
    return c;
}
