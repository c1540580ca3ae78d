/*
 * Turns a cheque filter into a condition with its bound values, and one-letter codes into report
 * texts and totals. CondicaoCheques and ParametrosCheques work as a pair: the placeholder names of
 * the one must match the keys of the other.
 */
#include "finance/Cheques.h"

#include <QStringList>

QString CondicaoCheques(const TFiltroCheques &f)
{
    QStringList l{f.PorBomPara ? QStringLiteral("ch.bomPara BETWEEN :chInicio AND :chFim")
                               : QStringLiteral("ch.dtCadastro BETWEEN :chInicio AND :chFim")};
    if (!f.Status.isEmpty()) {
        l << QStringLiteral("ch.status = :chStatus");
    }
    // With a kind set, cheques without an account drop out, because their c.tipo is null and fails
    // the comparison.
    if (!f.Tipo.isEmpty()) {
        l << QStringLiteral("c.tipo = :chTipo");
    }
    return l.join(QStringLiteral(" AND "));
}

QVariantMap ParametrosCheques(const TFiltroCheques &f)
{
    // All four keys are present even when the status or kind is empty and the condition has no
    // such placeholder.
    return {{QStringLiteral("chInicio"), f.Inicio},
            {QStringLiteral("chFim"), f.Fim},
            {QStringLiteral("chStatus"), f.Status},
            {QStringLiteral("chTipo"), f.Tipo}};
}

QString StatusCheque(const QString &status)
{
    // Case and outer blanks do not matter for the match, but an unknown code is returned
    // untouched.
    const QString s = status.trimmed().toUpper();
    if (s == QLatin1String("A")) {
        return QStringLiteral("Aberto");
    }
    if (s == QLatin1String("C")) {
        return QStringLiteral("Compensado");
    }
    if (s == QLatin1String("D")) {
        return QStringLiteral("Devolvido");
    }
    return status;
}

QString GrupoPosicaoCheque(const QString &tipo)
{
    return tipo.trimmed().toUpper() == QLatin1String("C") ? QStringLiteral("CRÉDITO") : QStringLiteral("DÉBITO");
}

QString LegendaCheques(const QDate &inicio, const QDate &fim, const QString &status, const QString &tipo)
{
    return QStringLiteral("Período de: ") + inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ") +
           fim.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" Status: ") + status +
           QStringLiteral(" Tipo: ") + tipo;
}

void TResumoCheques::Somar(const QString &status, Currency valor)
{
    const QString s = status.trimmed().toUpper();
    if (s == QLatin1String("C")) {
        ++Compensados;
        ValCompensados += valor;
    } else if (s == QLatin1String("D")) {
        ++Devolvidos;
        ValDevolvidos += valor;
    } else {
        // Any state other than "C" or "D", an empty one included, counts as open, so Total()
        // covers each cheque added.
        ++Abertos;
        ValAbertos += valor;
    }
}
