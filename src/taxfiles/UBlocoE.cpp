#include "taxfiles/UBlocoE.h"

#include "core/Currency.h"
#include "core/Exception.h"
#include "shell/UVariaveisGlobais.h"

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

QDate TBlocoE::Vencimento(const QDate &primeiraVenda, int dia)
{
    if (dia <= 0) {
        throw Exception(QStringLiteral("O dia de pagamento do ICMS (diaPagamentoICMS) não está informado no cadastro "
                                       "da empresa."));
    }
    QDate mes(primeiraVenda.year(), primeiraVenda.month(), 1);
    if (primeiraVenda.day() >= dia) {
        mes = mes.addMonths(1);
    }
    return QDate(mes.year(), mes.month(), std::min(dia, mes.daysInMonth()));
}

Currency TBlocoE::Somar(const QString &sql, const QVariantList &valores)
{
    QSqlQuery q = UBaseEFD::AbrirConsulta(fConector, sql, valores);
    return q.next() ? UBaseEFD::DecimalCampo(q, 0) : Currency();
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
    Detalhe(QStringLiteral("Gerando Registro E990"));
    FecharBloco(QStringLiteral("E"));
    return Linhas();
}

void TBlocoE::RegE100()
{
    Add(QStringLiteral("|E100|") + GetStrEFD(DataInicio, UBlocoE_Data) + GetStrEFD(DataFim, UBlocoE_Data));
}

void TBlocoE::RegE110()
{
    const QString n = QStringLiteral("N");
    const QString e = QStringLiteral("E");
    const Currency debitos = Somar(QStringLiteral("SELECT SUM(i.vICMS) ") + UBlocoE_ItensEmitidos +
                                       QStringLiteral(" AND (LEFT(i.codCfop, 1) IN (?, ?, ?) OR i.codCfop = ?)"),
                                   {n, QStringLiteral("S"), e, DataInicio, DataFim, QStringLiteral("5"),
                                    QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("1605")});
    const Currency creditos =
        Somar(QStringLiteral("SELECT SUM(i.vICMS) ") + UBlocoE_ItensEmitidos +
                  QStringLiteral(" AND ((i.codCfop <> ? AND LEFT(i.codCfop, 1) IN (?, ?, ?)) OR i.codCfop = ?)"),
              {n, e, e, DataInicio, DataFim, QStringLiteral("1605"), QStringLiteral("1"), QStringLiteral("2"),
               QStringLiteral("3"), QStringLiteral("5605")});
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
    RegE116(recolher);
}

void TBlocoE::RegE116(Currency saldo)
{
    QSqlQuery q =
        UBaseEFD::AbrirConsulta(fConector,
                                QStringLiteral("SELECT MIN(m.dtMovimentacao) ") + UBlocoE_ItensEmitidos +
                                    QStringLiteral(" AND i.vICMS > 0 AND i.bcICMS > 0"),
                                {QStringLiteral("N"), QStringLiteral("S"), QStringLiteral("E"), DataInicio, DataFim});
    if (!q.next() || q.value(0).isNull()) {
        return;
    }
    const QDate primeira = q.value(0).toDate();
    const QDate vencimento = Vencimento(primeira, ::Empresa.DiaPagamentoICMS);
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

void TBlocoE::RegE200()
{
    const QString propria = ::Empresa.UF;
    QStringList estados{propria};
    QSqlQuery q = UBaseEFD::AbrirConsulta(fConector,
                                          QStringLiteral("SELECT DISTINCT uf FROM movimentacao "
                                                         "WHERE dtMovimentacao BETWEEN ? AND ? AND valICMSST > 0 "
                                                         "AND uf <> ? ORDER BY uf"),
                                          {DataInicio, DataFim, propria});
    while (q.next()) {
        estados << UBaseEFD::TextoCampo(q, 0);
    }
    for (const QString &uf : estados) {
        Add(QStringLiteral("|E200|") + GetStrEFD(uf) + GetStrEFD(DataInicio, UBlocoE_Data) +
            GetStrEFD(DataFim, UBlocoE_Data));
        RegE210(uf);
    }
}

void TBlocoE::RegE210(const QString &uf)
{
    const QString nfe = QStringLiteral("NFe");
    const QString e = QStringLiteral("E");
    const Currency r1 = Somar(
        QStringLiteral("SELECT SUM(i.vICMSST) FROM itens i JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao "
                       "WHERE m.modoMov <> ? AND m.tpNota = ? AND m.stMov = ? AND m.uf = ? "
                       "AND m.dtMovimentacao BETWEEN ? AND ? AND i.bcICMSST > 0 AND i.vICMSST > 0 "
                       "AND LEFT(i.codCfop, 1) IN (?, ?) AND i.codCfop IN (?, ?)"),
        {QStringLiteral("-"), nfe, e, uf, DataInicio, DataFim, QStringLiteral("1"), QStringLiteral("2"),
         QStringLiteral("1603"), QStringLiteral("2603")});
    Currency r2;
    if (LstC190) {
        for (const UBaseEFD::TC190 *c : *LstC190) {
            if (c->Uf == uf) {
                r2 += c->ValIcmsSt;
            }
        }
    }
    const Currency outros = r1 + r2;
    const Currency retencao = Somar(
        QStringLiteral("SELECT SUM(i.vICMSST) FROM itens i JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao "
                       "WHERE m.tpNota = ? AND m.modoMov = ? AND m.stMov = ? AND m.uf = ? "
                       "AND m.dtMovimentacao BETWEEN ? AND ?"),
        {nfe, QStringLiteral("S"), e, uf, DataInicio, DataFim});
    const Currency saldo = retencao - outros;
    const Currency zero;
    const Currency recolher = saldo > zero ? saldo : zero;
    const Currency transportar = saldo > zero ? zero : saldo.abs();
    QString l = QStringLiteral("|E210|");
    l += GetStrEFD(retencao > zero ? QStringLiteral("1") : QStringLiteral("0"));
    l += GetStrEFD(zero, 2);
    l += GetStrEFD(zero, 2);
    l += GetStrEFD(zero, 2);
    l += GetStrEFD(outros, 2);
    l += GetStrEFD(zero, 2);
    l += GetStrEFD(retencao, 2);
    l += GetStrEFD(zero, 2);
    l += GetStrEFD(zero, 2);
    l += GetStrEFD(recolher, 2);
    l += GetStrEFD(zero, 2);
    l += GetStrEFD(recolher, 2);
    l += GetStrEFD(transportar, 2);
    l += GetStrEFD(zero, 2);
    Add(l);
}

} // namespace UBlocoE
