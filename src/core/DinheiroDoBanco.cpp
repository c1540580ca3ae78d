#include "core/DinheiroDoBanco.h"

#include "core/Exception.h"

#include <QLocale>
#include <QMetaType>

#include <limits>
#include <string>

Currency DinheiroDoTexto(const QString &texto)
{
    const QString t = texto.trimmed();
    const auto invalido = [&texto]() { return EConvertError(QStringLiteral("'%1' não é um valor válido").arg(texto)); };
    qsizetype i = 0;
    bool negativo = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        negativo = t[i] == QLatin1Char('-');
        ++i;
    }
    // Every digit, and how many of them stand after the point.
    std::string digitos;
    int casas = 0;
    bool ponto = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digitos.push_back(char(c.unicode()));
            casas += ponto ? 1 : 0;
        } else if (c == QLatin1Char('.') && !ponto) {
            ponto = true;
        } else {
            break;
        }
    }
    if (digitos.empty()) {
        throw invalido();
    }
    if (i < t.size()) {
        // A double's text may carry an exponent ("1e-05").
        if (t[i] != QLatin1Char('e') && t[i] != QLatin1Char('E')) {
            throw invalido();
        }
        bool ok = false;
        const int expoente = t.mid(i + 1).toInt(&ok);
        if (!ok || expoente > 40 || expoente < -40) {
            throw invalido();
        }
        casas -= expoente;
    }
    while (casas < 4) {
        digitos.push_back('0');
        ++casas;
    }
    // The four decimals kept and the digits dropped past them.
    const std::size_t cortados = std::size_t(casas - 4);
    if (digitos.size() < cortados) {
        digitos.insert(0, cortados - digitos.size(), '0');
    }
    const std::size_t mantidos = digitos.size() - cortados;
    __int128 bruto = 0;
    const __int128 limite = std::numeric_limits<qint64>::max();
    for (std::size_t k = 0; k < mantidos; ++k) {
        bruto = bruto * 10 + (digitos[k] - '0');
        if (bruto > limite) {
            throw Exception(QStringLiteral("Currency: O valor excede o limite do tipo monetário."));
        }
    }
    if (cortados > 0) {
        const int primeiro = digitos[mantidos] - '0';
        bool restoAlemDaMetade = false;
        for (std::size_t k = mantidos + 1; k < digitos.size(); ++k) {
            if (digitos[k] != '0') {
                restoAlemDaMetade = true;
                break;
            }
        }
        if (primeiro > 5 || (primeiro == 5 && (restoAlemDaMetade || bruto % 2 != 0))) {
            ++bruto;
            if (bruto > limite) {
                throw Exception(QStringLiteral("Currency: O valor excede o limite do tipo monetário."));
            }
        }
    }
    return Currency::fromRaw(negativo ? -qint64(bruto) : qint64(bruto));
}

Currency DinheiroDoBanco(const QVariant &valor)
{
    if (!valor.isValid() || valor.isNull()) {
        return Currency();
    }
    const QMetaType tipo = valor.metaType();
    if (tipo == QMetaType::fromType<Currency>()) {
        return valor.value<Currency>();
    }
    if (tipo.id() == QMetaType::Double || tipo.id() == QMetaType::Float) {
        return DinheiroDoTexto(QString::number(valor.toDouble(), 'g', QLocale::FloatingPointShortest));
    }
    const QString texto = valor.toString();
    return texto.trimmed().isEmpty() ? Currency() : DinheiroDoTexto(texto);
}
