#include "fiscal/uSqlParametros.h"

#include "core/DateHelpers.h"
#include "core/UComandosPreparados.h"
#include "core/UConexao.h"
#include "core/UReservaChaves.h"
#include "core/uBLO.h"
#include "core/uObjList.h"

#include <QDateTime>
#include <QMetaType>
#include <QSqlError>

namespace uSqlParametros {

QSqlQuery NovaConsulta(TConexao &conexao)
{
    QSqlQuery q(conexao.Db());
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    return q;
}

void Preparar(QSqlQuery &q, const QString &sql)
{
    if (!q.prepare(sql)) {
        throw EDatabaseError(BLO::ErrorText(q));
    }
}

void Executar(QSqlQuery &q)
{
    if (!q.exec()) {
        throw EDatabaseError(BLO::ErrorText(q));
    }
}

void ExecutarTexto(TConexao &conexao, const QString &sql)
{
    QSqlQuery q(conexao.Db());
    if (!q.exec(sql)) {
        throw EDatabaseError(BLO::ErrorText(q));
    }
}

void Executar(QSqlQuery &q, const QString &sql)
{
    Preparar(q, sql);
    Executar(q);
}

qint64 NovoId(TConexao &conexao, const QString &tabela)
{
    if (const qint64 reservada = TReservaChaves::Tomar(conexao, tabela)) {
        return reservada;
    }
    QSqlQuery &q = ComandoPreparado(conexao, QStringLiteral("SELECT %1 AS id").arg(ExpressaoChave(conexao, tabela)));
    Executar(q);
    bool ok = false;
    const qint64 id = q.next() ? q.value(0).toString().toLongLong(&ok) : 0;
    if (!ok || id <= 0) {
        throw EDatabaseError(QStringLiteral("getId não devolveu um código para ") + tabela + QLatin1Char('.'));
    }
    return id;
}

QVariant Moeda(Currency valor)
{
    return QVariant(valor.toSql());
}

QVariant Data(const QDate &valor)
{
    return QVariant(valor.isValid() ? valor : Datas::ZeroDate());
}

QVariant Hora(const QTime &valor)
{
    return QVariant(valor.isValid() ? valor : QTime(0, 0));
}

QVariant Texto(const QString &valor)
{
    return QVariant(valor.isNull() ? QStringLiteral("") : valor);
}

QVariant Inteiro(qint64 valor)
{
    return QVariant::fromValue<qint64>(valor);
}

QVariant ChaveOuNulo(qint64 valor)
{
    return valor > 0 ? Inteiro(valor) : NuloInteiro();
}

QVariant NuloInteiro()
{
    return QVariant(QMetaType::fromType<qint64>());
}

Currency LerMoeda(const QVariant &v)
{
    if (v.isNull()) {
        return Currency();
    }
    bool ok = false;
    const Currency c = Currency::fromSql(v.toString(), &ok);
    return ok ? c : Currency();
}

qint64 LerInteiro(const QVariant &v)
{
    return v.isNull() ? 0 : v.toLongLong();
}

QString LerTexto(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

QDate LerData(const QVariant &v)
{
    if (v.isNull()) {
        return Datas::ZeroDate();
    }
    const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
    return d.isValid() ? d : Datas::ZeroDate();
}

QTime LerHora(const QVariant &v)
{
    if (v.isNull()) {
        return QTime(0, 0);
    }
    const QTime t = v.typeId() == QMetaType::QDateTime ? v.toDateTime().time() : v.toTime();
    return t.isValid() ? t : QTime(0, 0);
}

QString NomeClasse(const std::exception &e)
{
    if (dynamic_cast<const EDatabaseError *>(&e)) {
        return QStringLiteral("EDatabaseError");
    }
    if (dynamic_cast<const EParamError *>(&e)) {
        return QStringLiteral("EParamError");
    }
    if (dynamic_cast<const EPropertyError *>(&e)) {
        return QStringLiteral("EPropertyError");
    }
    if (dynamic_cast<const EConvertError *>(&e)) {
        return QStringLiteral("EConvertError");
    }
    if (dynamic_cast<const EListError *>(&e)) {
        return QStringLiteral("EListError");
    }
    return QStringLiteral("Exception");
}

QString Mensagem(const std::exception &e)
{
    if (const auto *nosso = dynamic_cast<const Exception *>(&e)) {
        return nosso->message();
    }
    return QString::fromUtf8(e.what());
}

} // namespace uSqlParametros
