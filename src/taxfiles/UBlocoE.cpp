#include "taxfiles/UBlocoE.h"

#include "core/Currency.h"
#include "core/Exception.h"
#include "shell/UVariaveisGlobais.h"
#include "taxfiles/UCreditoICMS.h"

#include <QMap>
#include <QPair>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace UBlocoE {

namespace {

const QString UBlocoE_Data = QStringLiteral("ddmmyyyy");

// The items of emitted movements of the period in one direction (bound: the direction, the
// situation and the two dates).
const QString UBlocoE_ItensEmitidos =
    QStringLiteral("FROM itens i JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao "
                   "WHERE i.cancelado = ? AND m.modoMov = ? AND m.stMov = ? AND m.dtMovimentacao BETWEEN ? AND ?");

} // namespace

// The ICMS of a month is due on the state's day of the following month (the states' calendars
// set a day after the period assessed, never inside it: the 20th where the company sets none);
// a day the month does not have is its last.
QDate TBlocoE::Vencimento(const QDate &fimPeriodo, int dia)
{
    if (dia > 31) {
        throw Exception(QStringLiteral("O dia de pagamento do ICMS (diaPagamentoICMS) do cadastro da empresa, %1, não "
                                       "é um dia do mês.")
                            .arg(dia));
    }
    const int d = dia > 0 ? dia : 20;
    const QDate mes = QDate(fimPeriodo.year(), fimPeriodo.month(), 1).addMonths(1);
    return QDate(mes.year(), mes.month(), std::min(d, mes.daysInMonth()));
}

const QStringList &TBlocoE::GetStrings()
{
    Clear();
    Detalhe(QStringLiteral("Gerando Registro E001"));
    AbrirBloco(QStringLiteral("E"));
    Detalhe(QStringLiteral("Gerando Registro E100"));
    RegE100();
    Detalhe(QStringLiteral("Gerando Registro E110"));
    RegE110();
    Detalhe(QStringLiteral("Gerando Registro E200"));
    RegE200();
    Detalhe(QStringLiteral("Gerando Registro E300"));
    RegE300();
    Detalhe(QStringLiteral("Gerando Registro E990"));
    FecharBloco(QStringLiteral("E"));
    return Linhas();
}

void TBlocoE::RegE100()
{
    Add(QStringLiteral("|E100|") + GetStrEFD(DataInicio, UBlocoE_Data) + GetStrEFD(DataFim, UBlocoE_Data));
}

QString TBlocoE::ColunaCst() const
{
    return UBaseEFD::ColunaCst(OrigemCSTs, "cstICMS", ::Empresa.CRT);
}

void TBlocoE::RegE110()
{
    const QString n = QStringLiteral("N");
    const QString e = QStringLiteral("E");
    // The debits and the first day of a taxed exit (E116's reference) in one pass over the
    // month's emitted items.
    QDate primeira;
    Currency debitos;
    {
        QSqlQuery d = UBaseEFD::AbrirConsulta(
            fConector,
            QStringLiteral("SELECT SUM(CASE WHEN LEFT(i.codCfop, 1) IN (?, ?, ?) OR i.codCfop = ? THEN i.vICMS END), "
                           "MIN(CASE WHEN i.vICMS > 0 AND i.bcICMS > 0 THEN m.dtMovimentacao END) ") +
                UBlocoE_ItensEmitidos,
            {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("1605"), n,
             QStringLiteral("S"), e, DataInicio, DataFim});
        if (d.next()) {
            debitos = UBaseEFD::DecimalCampo(d, 0);
            if (!d.value(1).isNull()) {
                primeira = d.value(1).toDate();
            }
        }
    }
    // Credits only where the entry gives the right to them, by the same table of CFOPs and
    // CSTs that block C applies to its entry C170 and C190 values.
    Currency creditos;
    QSqlQuery q = UBaseEFD::AbrirConsulta(
        fConector,
        QStringLiteral("SELECT i.codCfop, ") + ColunaCst() +
            QStringLiteral(", SUM(i.vICMS) FROM itens i JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao "
                           "LEFT JOIN produtos p ON p.idProduto = i.idProduto "
                           "WHERE i.cancelado = ? AND m.modoMov = ? AND m.stMov = ? "
                           "AND m.dtMovimentacao BETWEEN ? AND ? "
                           "AND ((i.codCfop <> ? AND LEFT(i.codCfop, 1) IN (?, ?, ?)) OR i.codCfop = ?) "
                           "GROUP BY i.codCfop, ") +
            ColunaCst(),
        {n, e, e, DataInicio, DataFim, QStringLiteral("1605"), QStringLiteral("1"), QStringLiteral("2"),
         QStringLiteral("3"), QStringLiteral("5605")});
    while (q.next()) {
        const QString cfop = UBaseEFD::TextoCampo(q, 0);
        // 5605 (a transfer of a credit balance received) is a credit by its nature.
        if (cfop == QLatin1String("5605") ||
            UCreditoICMS::CreditaIcms(cfop, UBaseEFD::TextoCampo(q, 1), ::Empresa.CRT)) {
            creditos += UBaseEFD::DecimalCampo(q, 2);
        }
    }
    const Currency saldo = debitos - creditos;
    const Currency zero;
    const Currency recolher = saldo > zero ? saldo : zero;
    const Currency transportar = saldo > zero ? zero : saldo.abs();
    QString l = QStringLiteral("|E110|");
    l += GetStrEFD(debitos, 2);
    l += GetStrEFD(zero, 2);
    l += GetStrEFD(zero, 2);
    l += GetStrEFD(zero, 2);
    l += GetStrEFD(creditos, 2);
    l += GetStrEFD(zero, 2);
    l += GetStrEFD(zero, 2);
    l += GetStrEFD(zero, 2);
    l += GetStrEFD(zero, 2);
    l += GetStrEFD(recolher, 2);
    l += GetStrEFD(zero, 2);
    l += GetStrEFD(recolher, 2);
    l += GetStrEFD(transportar, 2);
    l += GetStrEFD(zero, 2);
    Add(l);
    RegE116(recolher, primeira);
}

void TBlocoE::RegE116(Currency saldo, const QDate &primeira)
{
    // E116 only for an amount to pay (Guia Prático: the sum of E116 is VL_ICMS_RECOLHER + DEB_ESP,
    // and an obligation of 0,00 is none).
    if (saldo <= Currency() || !primeira.isValid()) {
        return;
    }
    const QDate vencimento = Vencimento(DataFim, ::Empresa.DiaPagamentoICMS);
    const QString receita =
        ::Empresa.CodigoReceita.trimmed().isEmpty() ? QStringLiteral("1210") : ::Empresa.CodigoReceita;
    QString l = QStringLiteral("|E116|");
    l += GetStrEFD(QStringLiteral("000"));
    l += GetStrEFD(saldo, 2);
    l += GetStrEFD(vencimento, UBlocoE_Data);
    l += GetStrEFD(receita);
    l += QStringLiteral("||||");
    l += GetStrEFD(primeira, QStringLiteral("mmyyyy"));
    Add(l);
}

void TBlocoE::CarregarSt()
{
    fSt.clear();
    const QString nfe = QStringLiteral("NFe");
    const QString e = QStringLiteral("E");
    // The ST of the NF-e items of the period by state, CFOP and CST, kept as block C keeps it
    // (base and value both above zero).
    QSqlQuery q = UBaseEFD::AbrirConsulta(
        fConector,
        QStringLiteral("SELECT m.uf, m.modoMov, i.codCfop, ") + ColunaCst() +
            QStringLiteral(", SUM(i.vICMSST) FROM itens i JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao "
                           "LEFT JOIN produtos p ON p.idProduto = i.idProduto "
                           "WHERE i.cancelado = 'N' AND m.tpNota = ? AND m.stMov = ? AND m.modoMov IN (?, ?) "
                           "AND m.dtMovimentacao BETWEEN ? AND ? AND i.bcICMSST > 0 AND i.vICMSST > 0 "
                           "GROUP BY m.uf, m.modoMov, i.codCfop, ") +
            ColunaCst(),
        {nfe, e, e, QStringLiteral("S"), DataInicio, DataFim});
    while (q.next()) {
        const QString uf = UBaseEFD::TextoCampo(q, 0);
        const bool saida = UBaseEFD::TextoCampo(q, 1) == QLatin1String("S");
        const QString cfop = UBaseEFD::TextoCampo(q, 2);
        const Currency v = UBaseEFD::DecimalCampo(q, 4);
        TSt &st = fSt[uf];
        // Guia Prático, E210: the ST retained on exits (CFOP 5xxx and 6xxx) is due; of the entries
        // only returns, refunds and entries with the right to credit are credits.
        if (saida) {
            if (cfop.startsWith(QLatin1Char('5')) || cfop.startsWith(QLatin1Char('6'))) {
                st.Retencao += v;
            }
            continue;
        }
        switch (UCreditoICMS::DestinoStEntrada(cfop, UBaseEFD::TextoCampo(q, 3))) {
        case UCreditoICMS::TDestinoSt::Devolucao:
            st.Devolucao += v;
            break;
        case UCreditoICMS::TDestinoSt::Ressarcimento:
            st.Ressarcimento += v;
            break;
        case UCreditoICMS::TDestinoSt::OutrosCreditos:
            st.OutrosCreditos += v;
            break;
        case UCreditoICMS::TDestinoSt::Nenhum:
            break;
        }
    }
}

void TBlocoE::RegE200()
{
    CarregarSt();
    const QString propria = ::Empresa.UF;
    QStringList estados{propria};
    // The other states with ST that counts in their assessment, in the order of the state.
    QStringList outros;
    for (auto it = fSt.cbegin(); it != fSt.cend(); ++it) {
        if (it.key() != propria && it.value().Movimento()) {
            outros << it.key();
        }
    }
    outros.sort();
    estados += outros;
    for (const QString &uf : estados) {
        Add(QStringLiteral("|E200|") + GetStrEFD(uf) + GetStrEFD(DataInicio, UBlocoE_Data) +
            GetStrEFD(DataFim, UBlocoE_Data));
        RegE210(uf);
    }
}

void TBlocoE::RegE210(const QString &uf)
{
    const TSt st = fSt.value(uf);
    const Currency zero;
    // Field 11 (VL_SLD_DEV_ANT_ST) = retention + other debits + adjustments - (previous credit +
    // returns + refunds + other credits + adjustments); a negative result is carried (field 14).
    const Currency saldo = st.Retencao - (st.Devolucao + st.Ressarcimento + st.OutrosCreditos);
    const Currency recolher = saldo > zero ? saldo : zero;
    const Currency transportar = saldo > zero ? zero : saldo.abs();
    QString l = QStringLiteral("|E210|");
    l += GetStrEFD(st.Movimento() ? QStringLiteral("1") : QStringLiteral("0"));
    l += GetStrEFD(zero, 2);
    l += GetStrEFD(st.Devolucao, 2);
    l += GetStrEFD(st.Ressarcimento, 2);
    l += GetStrEFD(st.OutrosCreditos, 2);
    l += GetStrEFD(zero, 2);
    l += GetStrEFD(st.Retencao, 2);
    l += GetStrEFD(zero, 2);
    l += GetStrEFD(zero, 2);
    l += GetStrEFD(recolher, 2);
    l += GetStrEFD(zero, 2);
    l += GetStrEFD(recolher, 2);
    l += GetStrEFD(transportar, 2);
    l += GetStrEFD(zero, 2);
    Add(l);
}

void TBlocoE::RegE300()
{
    // The EC 87/15 shares of block C's C101 lines, by the destination state.
    QMap<QString, QPair<Currency, Currency>> porUf;
    if (LstC190) {
        for (const UBaseEFD::TC190 *c : *LstC190) {
            if (c->FcpUfDest > Currency() || c->IcmsUfDest > Currency()) {
                porUf[c->Uf].first += c->IcmsUfDest;
                porUf[c->Uf].second += c->FcpUfDest;
            }
        }
    }
    for (auto it = porUf.cbegin(); it != porUf.cend(); ++it) {
        Add(QStringLiteral("|E300|") + GetStrEFD(it.key()) + GetStrEFD(DataInicio, UBlocoE_Data) +
            GetStrEFD(DataFim, UBlocoE_Data));
        RegE310(it.value().first, it.value().second);
    }
}

void TBlocoE::RegE310(Currency difal, Currency fcp)
{
    // Guia Prático, E310: the debits are the C101 values of the state; with no credits, the
    // balance is the amount to pay (fields 08/10 and 18/20).
    const Currency zero;
    QString l = QStringLiteral("|E310|1|");
    l += GetStrEFD(zero, 2);
    l += GetStrEFD(difal, 2);
    l += GetStrEFD(zero, 2);
    l += GetStrEFD(zero, 2);
    l += GetStrEFD(zero, 2);
    l += GetStrEFD(difal, 2);
    l += GetStrEFD(zero, 2);
    l += GetStrEFD(difal, 2);
    l += GetStrEFD(zero, 2);
    l += GetStrEFD(zero, 2);
    l += GetStrEFD(zero, 2);
    l += GetStrEFD(fcp, 2);
    l += GetStrEFD(zero, 2);
    l += GetStrEFD(zero, 2);
    l += GetStrEFD(zero, 2);
    l += GetStrEFD(fcp, 2);
    l += GetStrEFD(zero, 2);
    l += GetStrEFD(fcp, 2);
    l += GetStrEFD(zero, 2);
    l += GetStrEFD(zero, 2);
    Add(l);
    // E316: the obligations of the state, ICMS of the difference (COD_OR 000) and the additional
    // rate of the FCP (006), with the GNRE revenue codes 100102 and 100129, due on the period's
    // last day (the sale to a final consumer of another state pays by operation).
    const auto obrigacao = [&](const char *codigo, Currency valor, const char *receita) {
        if (valor <= zero) {
            return;
        }
        Add(QStringLiteral("|E316|") + GetStrEFD(QString::fromLatin1(codigo)) + GetStrEFD(valor, 2) +
            GetStrEFD(DataFim, UBlocoE_Data) + GetStrEFD(QString::fromLatin1(receita)) + QStringLiteral("||||") +
            GetStrEFD(DataInicio, QStringLiteral("mmyyyy")));
    };
    obrigacao("000", difal, "100102");
    obrigacao("006", fcp, "100129");
}

} // namespace UBlocoE
