#include "core/UComandosPreparados.h"

#include "core/Exception.h"
#include "core/UConexao.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <memory>

namespace {

using UComandosPreparados_Mapa = QHash<QString, std::shared_ptr<QSqlQuery>>;

// Statements kept on one session at most; past it the older ones are closed.
constexpr qsizetype UComandosPreparados_Maximo = 200;

// By connection name; each connection's statements are used on the thread that uses it.
QHash<QString, UComandosPreparados_Mapa> &UComandosPreparados_Conexoes()
{
    static QHash<QString, UComandosPreparados_Mapa> conexoes;
    return conexoes;
}

QMutex &UComandosPreparados_Trava()
{
    static QMutex trava;
    return trava;
}

} // namespace

QSqlQuery &ComandoPreparado(TConexao &conexao, const QString &sql)
{
    QSqlDatabase db = conexao.Db();
    std::shared_ptr<QSqlQuery> atual;
    {
        const QMutexLocker trava(&UComandosPreparados_Trava());
        atual = UComandosPreparados_Conexoes().value(conexao.ConnectionName()).value(sql);
    }
    if (atual && atual->driver() == db.driver()) {
        // As a fresh statement: no value of the last run is left behind.
        const int n = int(atual->boundValues().size());
        for (int i = 0; i < n; ++i) {
            atual->bindValue(i, QVariant());
        }
        return *atual;
    }
    auto nova = std::make_shared<QSqlQuery>(db);
    nova->setForwardOnly(true);
    nova->setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!nova->prepare(sql)) {
        const QSqlError e = nova->lastError();
        const QString texto = e.databaseText().trimmed();
        throw Exception(QStringLiteral("SQL Error: ") + (texto.isEmpty() ? e.text().trimmed() : texto));
    }
    UComandosPreparados_Mapa soltos;
    const QMutexLocker trava(&UComandosPreparados_Trava());
    UComandosPreparados_Mapa &mapa = UComandosPreparados_Conexoes()[conexao.ConnectionName()];
    if (mapa.size() >= UComandosPreparados_Maximo && !mapa.contains(sql)) {
        // Texts that vary with a list's length: the server's statements stay bounded.
        soltos.swap(mapa);
    }
    std::shared_ptr<QSqlQuery> &lugar = mapa[sql];
    lugar = std::move(nova);
    return *lugar;
}

void EsquecerComandosPreparados(const TConexao &conexao)
{
    UComandosPreparados_Mapa soltos;
    {
        const QMutexLocker trava(&UComandosPreparados_Trava());
        soltos = UComandosPreparados_Conexoes().take(conexao.ConnectionName());
    }
    // Freed outside the lock, while the connection's driver still lives.
}
