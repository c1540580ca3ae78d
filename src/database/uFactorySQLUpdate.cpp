#include "database/uFactorySQLUpdate.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDBUtils.h"
#include "core/UDataSet.h"

#include <QSet>
#include <QSqlQuery>
#include <memory>

namespace {

QStringList uFactorySQLUpdate_KeyLines(const QList<TFieldsForUpdateSQL> &fields)
{
    QStringList lines;
    for (const TFieldsForUpdateSQL &f : fields) {
        if (f.fPK) {
            lines << (lines.isEmpty() ? QStringLiteral("  ") : QStringLiteral("  AND ")) + f.fName +
                         QStringLiteral(" = :old_") + f.fName;
        }
    }
    return lines;
}

// One line per column; the last loses its comma.
QStringList uFactorySQLUpdate_ColumnLines(const QList<TFieldsForUpdateSQL> &fields, const QString &before,
                                          const QString &after)
{
    QStringList lines;
    for (const TFieldsForUpdateSQL &f : fields) {
        lines << before + f.fName + after + f.fName + QLatin1Char(',');
    }
    if (!lines.isEmpty()) {
        lines.last().chop(1);
    }
    return lines;
}

} // namespace

QStringList TFactorySQLUpdate::CatalogSQL()
{
    return {QStringLiteral("SELECT"),
            QStringLiteral("  COLUMN_NAME,"),
            QStringLiteral("  IF(POSITION(\"PRI\" IN COLUMN_KEY) > 0, \"S\", \"N\") AS pk,"),
            QStringLiteral("  IF(POSITION(\"auto_increment\" IN EXTRA) > 0, \"S\", \"N\") AS autoInc,"),
            // A column that refers to another table keeps an unset field NULL: its default (the "0"
            // of contas.codContasCaixa) names no row there and the foreign key would refuse it.
            QStringLiteral("  IF(COLUMN_DEFAULT IS NULL OR COLUMN_DEFAULT = \"NULL\" OR COLUMN_NAME IN (SELECT"),
            QStringLiteral("    k.COLUMN_NAME FROM information_schema.KEY_COLUMN_USAGE k WHERE k.TABLE_SCHEMA = :schema"),
            QStringLiteral("    AND k.TABLE_NAME = :tabela AND k.REFERENCED_TABLE_NAME IS NOT NULL), \"N\", \"S\") AS padrao"),
            QStringLiteral("FROM information_schema.`COLUMNS` c"),
            QStringLiteral("WHERE"),
            QStringLiteral("  TABLE_SCHEMA = :schema"),
            QStringLiteral("  AND TABLE_NAME = :tabela"),
            QStringLiteral("  AND COLUMN_NAME <> \"alterado\""),
            QStringLiteral("ORDER BY"),
            QStringLiteral("  pk DESC,"),
            QStringLiteral("  autoInc DESC,"),
            QStringLiteral("  COLUMN_NAME")};
}

QStringList TFactorySQLUpdate::DeleteSQL(const QString &table, const QList<TFieldsForUpdateSQL> &fields)
{
    const QStringList keys = uFactorySQLUpdate_KeyLines(fields);
    if (keys.isEmpty()) {
        // Without a key a bare WHERE would delete every row: such a dataset cannot delete.
        return {};
    }
    return QStringList{QStringLiteral("DELETE FROM ") + table, QStringLiteral("WHERE")} + keys;
}

QStringList TFactorySQLUpdate::InsertSQL(const QString &table, const QList<TFieldsForUpdateSQL> &fields)
{
    QStringList lines{QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (")};
    for (const TFieldsForUpdateSQL &f : fields) {
        lines << QStringLiteral("  ") + f.fName + QLatin1Char(',');
    }
    if (lines.size() > 1) {
        lines.last().chop(1);
    }
    lines << QStringLiteral(") VALUES (");
    QStringList values;
    for (const TFieldsForUpdateSQL &f : fields) {
        // Every column is listed, so the server never applies a default by itself: an unset
        // field (NULL) takes the column's default here ("automatico" 'N' of a new product).
        if (f.fDefault && !f.fAutoInc) {
            values << QStringLiteral("  COALESCE(:new_") + f.fName + QStringLiteral(", DEFAULT(") + f.fName +
                          QStringLiteral(")),");
        } else {
            values << QStringLiteral("  :new_") + f.fName + QLatin1Char(',');
        }
    }
    if (!values.isEmpty()) {
        values.last().chop(1);
    }
    return lines + values + QStringList{QStringLiteral(")")};
}

QStringList TFactorySQLUpdate::ModifySQL(const QString &table, const QList<TFieldsForUpdateSQL> &fields)
{
    const QStringList keys = uFactorySQLUpdate_KeyLines(fields);
    if (keys.isEmpty()) {
        // Without a key a bare WHERE would overwrite every row: such a dataset cannot modify.
        return {};
    }
    return QStringList{QStringLiteral("UPDATE ") + table, QStringLiteral("SET")} +
           uFactorySQLUpdate_ColumnLines(fields, QStringLiteral("  "), QStringLiteral(" = :new_")) +
           QStringList{QStringLiteral("WHERE")} + keys;
}

TCatalogoColunas TCatalogoColunas::Ler(TConexao &conexao)
{
    TCatalogoColunas c;
    c.m_conexao = &conexao;
    // A column that refers to another table keeps an unset field NULL: its default (the "0" of
    // contas.codContasCaixa) names no row there and the foreign key would refuse it.
    QSet<QString> referencias;
    {
        QSqlQuery q(conexao.Db());
        q.setForwardOnly(true);
        ExecNamedSQL(q,
                     QStringLiteral("SELECT DISTINCT TABLE_NAME, COLUMN_NAME FROM information_schema.KEY_COLUMN_USAGE "
                                    "WHERE TABLE_SCHEMA = :schema AND REFERENCED_TABLE_NAME IS NOT NULL"),
                     [&](const QString &) { return conexao.Database; });
        while (q.next()) {
            referencias.insert(q.value(0).toString().toLower() + QLatin1Char('\n') + q.value(1).toString().toLower());
        }
    }
    QSqlQuery q(conexao.Db());
    q.setForwardOnly(true);
    ExecNamedSQL(q,
                 QStringList{QStringLiteral("SELECT"), QStringLiteral("  TABLE_NAME,"), QStringLiteral("  COLUMN_NAME,"),
                             QStringLiteral("  IF(POSITION(\"PRI\" IN COLUMN_KEY) > 0, \"S\", \"N\") AS pk,"),
                             QStringLiteral("  IF(POSITION(\"auto_increment\" IN EXTRA) > 0, \"S\", \"N\") AS autoInc,"),
                             QStringLiteral("  IF(COLUMN_DEFAULT IS NULL OR COLUMN_DEFAULT = \"NULL\", \"N\", \"S\") AS padrao"),
                             QStringLiteral("FROM information_schema.`COLUMNS`"), QStringLiteral("WHERE"),
                             QStringLiteral("  TABLE_SCHEMA = :schema"), QStringLiteral("  AND COLUMN_NAME <> \"alterado\""),
                             QStringLiteral("ORDER BY"), QStringLiteral("  TABLE_NAME,"), QStringLiteral("  pk DESC,"),
                             QStringLiteral("  autoInc DESC,"), QStringLiteral("  COLUMN_NAME")}
                     .join(QLatin1Char('\n')),
                 [&](const QString &) { return conexao.Database; });
    while (q.next()) {
        const QString tabela = q.value(0).toString().toLower();
        const QString coluna = q.value(1).toString();
        const bool padrao = q.value(4).toString() == QLatin1String("S") &&
                            !referencias.contains(tabela + QLatin1Char('\n') + coluna.toLower());
        c.m_tabelas[tabela] << TFieldsForUpdateSQL(coluna, q.value(3).toString() == QLatin1String("S"),
                                                   q.value(2).toString() == QLatin1String("S"), padrao);
    }
    return c;
}

const QList<TFieldsForUpdateSQL> *TCatalogoColunas::Campos(const QString &tabela) const
{
    const auto it = m_tabelas.constFind(tabela.toLower());
    return it == m_tabelas.cend() ? nullptr : &*it;
}

void TFactorySQLUpdate::Create(TDataSet *query, const TCatalogoColunas &catalogo)
{
    if (!query) {
        throw Exception(QStringLiteral("Informe o objeto query"));
    }
    const QList<TFieldsForUpdateSQL> *fields =
        query->Connection() == catalogo.Conexao() ? catalogo.Campos(GetTableFromSQL(*query)) : nullptr;
    if (!fields) {
        Create(query);
        return;
    }
    const QString table = GetTableFromSQL(*query);
    auto update = std::make_shared<TUpdateSQL>();
    update->DeleteSQL = DeleteSQL(table, *fields);
    update->InsertSQL = InsertSQL(table, *fields);
    update->ModifySQL = ModifySQL(table, *fields);
    query->SetUpdateObject(std::move(update));
}

void TFactorySQLUpdate::Create(TDataSet *query)
{
    if (!query) {
        throw Exception(QStringLiteral("Informe o objeto query"));
    }
    TConexao *conexao = query->Connection();
    if (!conexao) {
        throw Exception(QStringLiteral("TFactorySQLUpdate.Create: \rO dataset %1 não tem conexão.").arg(query->Name()));
    }
    const QString table = GetTableFromSQL(*query);
    QList<TFieldsForUpdateSQL> fields;
    QSqlQuery q(conexao->Db());
    q.setForwardOnly(true);
    ExecNamedSQL(q, CatalogSQL().join(QLatin1Char('\n')),
                 [&](const QString &name) { return name == QLatin1String("schema") ? conexao->Database : table; });
    while (q.next()) {
        fields << TFieldsForUpdateSQL(q.value(0).toString(), q.value(2).toString() == QLatin1String("S"),
                                      q.value(1).toString() == QLatin1String("S"),
                                      q.value(3).toString() == QLatin1String("S"));
    }
    auto update = std::make_shared<TUpdateSQL>();
    update->DeleteSQL = DeleteSQL(table, fields);
    update->InsertSQL = InsertSQL(table, fields);
    update->ModifySQL = ModifySQL(table, fields);
    query->SetUpdateObject(std::move(update));
}
