#include "registries/UTransferenciaGrupo.h"

#include "core/Exception.h"
#include "core/UConexao.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

void TransferirProdutosGrupo(TConexao &conexao, const QList<qint64> &produtos, int idGrupoDestino)
{
    QSqlQuery q(conexao.Db());
    if (!q.prepare(QStringLiteral("UPDATE produtos SET idgrupoProduto = ? WHERE idProduto = ?"))) {
        throw Exception(q.lastError().text());
    }
    for (const qint64 id : produtos) {
        q.bindValue(0, idGrupoDestino);
        q.bindValue(1, id);
        if (!q.exec()) {
            throw Exception(q.lastError().text());
        }
    }
}

QString PadraoPalavras(const QString &texto)
{
    QString termo = texto.trimmed();
    termo.replace(QLatin1Char(' '), QLatin1Char('%'));
    return QLatin1Char('%') + termo + QLatin1Char('%');
}
