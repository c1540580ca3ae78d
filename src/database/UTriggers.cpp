#include "database/UTriggers.h"

#include "core/Exception.h"
#include "core/TextHelpers.h"
#include "core/uCustomField.h"
#include "database/UTabela.h"

namespace {

// Types whose value the journal carries as the server prints it, without quotes.
bool UTriggers_Numerico(TTipo tipo)
{
    switch (tipo) {
    case tpInteger:
    case tpBigInt:
    case tpFloat:
    case tpDecimal:
    case tpBool:
    case tpSmallInt:
        return true;
    default:
        return false;
    }
}

// The first column is a key column always, whatever its flag says.
QList<const TCampo *> UTriggers_CamposChave(const TTabela &tabela)
{
    QList<const TCampo *> chaves;
    for (qsizetype i = 0; i < tabela.Campos.size(); ++i) {
        if (i == 0 || tabela.Campos[i].ChavePrimaria) {
            chaves << &tabela.Campos[i];
        }
    }
    return chaves;
}

// One member of the object: the name in double quotes, " : ", and the value or null. The journal is
// read by a service that is not ours with a standard JSON parser (RFC 8259), so a text goes through
// the server's JSON_QUOTE, which escapes the quote, the backslash and every control character
// (\t, \r, \n, \u0000 ...): line breaks arrive byte for byte instead of a CR folded into \n and
// the LF dropped, which lost the user's text. A blob is no text at all: its bytes go as
// hexadecimal digits in an object that says so, {"hex" : "..."}, so bytes that are not UTF-8 never
// fail the user's statement and arrive unchanged.
QString UTriggers_Membro(const TCampo &campo, const QString &registro, const QString &nome)
{
    const QString valor = registro + QLatin1Char('.') + QuoteIdentifier(campo.Nome);
    QString expressao;
    if (UTriggers_Numerico(campo.Tipo)) {
        expressao = QStringLiteral("COALESCE(%1, 'null')").arg(valor);
    } else if (campo.Tipo == tpLogBlob) {
        expressao = QStringLiteral(R"(COALESCE(CONCAT('{"hex" : "', HEX(%1), '"}'), 'null'))").arg(valor);
    } else {
        // JSON_QUOTE takes texts only: dates, times and TINYINT go as the server prints them.
        expressao = QStringLiteral("COALESCE(JSON_QUOTE(CAST(%1 AS CHAR CHARACTER SET utf8mb4)), 'null')").arg(valor);
    }
    return FieldValues::SqlLiteral(QLatin1Char('"') + nome + QStringLiteral("\" : ")) + QStringLiteral(", ") +
           expressao;
}

QString UTriggers_NomeEvento(TSincronizar evento)
{
    switch (evento) {
    case tsInsert:
        return QStringLiteral("_after_insert_tr");
    case tsUpdate:
        return QStringLiteral("_after_update_tr");
    case tsDelete:
        return QStringLiteral("_before_delete_tr");
    }
    return QString();
}

QString UTriggers_Momento(TSincronizar evento)
{
    switch (evento) {
    case tsInsert:
        return QStringLiteral("AFTER INSERT");
    case tsUpdate:
        return QStringLiteral("AFTER UPDATE");
    case tsDelete:
        return QStringLiteral("BEFORE DELETE");
    }
    return QString();
}

const QStringList *UTriggers_Linhas(const TSQL *sql, TSincronizar evento)
{
    if (!sql) {
        return nullptr;
    }
    switch (evento) {
    case tsInsert:
        return &sql->Insert;
    case tsUpdate:
        return &sql->Update;
    case tsDelete:
        return &sql->Delete;
    }
    return nullptr;
}

QStringList UTriggers_Trigger(const TTabela &tabela, int ordemPrioridade, TSincronizar evento, bool journal,
                              const QStringList *adicionais)
{
    QStringList linhas;
    // The trigger and its table stay unqualified: the server keeps the statement as written and
    // a dump carries it, so a database name in it would point a restore under another name at
    // the source. The schema driver runs it on a connection whose current database is the target.
    linhas << QStringLiteral("CREATE TRIGGER ") + QuoteIdentifier(tabela.Nome + UTriggers_NomeEvento(evento))
           << QStringLiteral("  ") + UTriggers_Momento(evento) + QStringLiteral(" ON ") + QuoteIdentifier(tabela.Nome)
           << QStringLiteral("  FOR EACH ROW") << QStringLiteral("BEGIN");
    if (journal) {
        // Names inside the body stay unqualified: they resolve to the trigger's own database,
        // also after a backup was restored under another name.
        const int transacao = evento == tsInsert ? 0 : evento == tsUpdate ? 1 : 2;
        linhas << QStringLiteral("  IF @exec_trigger IS NULL THEN")
               << QStringLiteral("    SET @Versao = (SELECT valor FROM `configuracoes` WHERE grupo = 'MYSQL' AND "
                                 "chave = 'VERSAO_BD');")
               << QStringLiteral("    INSERT INTO `sql_sync` (`ordem`, `tabela`, `transacao`, `versao`, `sql`)")
               << QStringLiteral("    VALUES (%1, %2, %3, COALESCE(@Versao, 0),")
                      .arg(FieldValues::SqlLiteral(QString::number(ordemPrioridade)),
                           FieldValues::SqlLiteral(tabela.Nome), QString::number(transacao))
               << QStringLiteral("      ") + SQLJsonJournal(tabela, evento) + QStringLiteral(");")
               << QStringLiteral("  END IF;");
    }
    if (adicionais && !adicionais->isEmpty()) {
        linhas << QStringLiteral("  BEGIN") << *adicionais << QStringLiteral("  END;");
    }
    linhas << QStringLiteral("END");
    return linhas;
}

} // namespace

QString SQLJsonJournal(const TTabela &tabela, TSincronizar evento)
{
    QStringList membros;
    if (evento != tsDelete) {
        for (const TCampo &c : tabela.Campos) {
            membros << UTriggers_Membro(c, QStringLiteral("NEW"), c.Nome);
        }
    }
    if (evento != tsInsert) {
        const QString sufixo = evento == tsUpdate ? QStringLiteral("_OLD") : QString();
        for (const TCampo *c : UTriggers_CamposChave(tabela)) {
            membros << UTriggers_Membro(*c, QStringLiteral("OLD"), c->Nome + sufixo);
        }
    }
    return QStringLiteral("CONCAT('{', ") + membros.join(QStringLiteral(", ',', ")) + QStringLiteral(", '}')");
}

QStringList SQLVerificarVersao(const QString &chave, int versao)
{
    return {QStringLiteral("SELECT COALESCE((SELECT IF(CAST(valor AS SIGNED) = %1, 0, 1)").arg(versao),
            QStringLiteral("                 FROM `:schema`.`configuracoes`"),
            QStringLiteral("                 WHERE grupo = 'MYSQL' AND chave = %1), 1) AS verificar_versao")
                .arg(FieldValues::SqlLiteral(chave))};
}

TExtras CriarExtraTriggers(const TTabela &tabela, int ordemPrioridade, TSincronizacao sincronizar,
                           const TSQL *sqlAdicional)
{
    if (tabela.Campos.isEmpty()) {
        throw Exception(
            QStringLiteral("CriarExtraTriggers:\rA tabela %1 não tem campos para as triggers.").arg(tabela.Nome));
    }
    TExtras extra;
    extra.Nome = QStringLiteral("Triggers da tabela ") + tabela.Nome;
    extra.OrdemExecucao = oeDepoisDasFK;
    extra.Sincronizar = true;
    extra.SQLConsulta = SQLVerificarVersao(QStringLiteral("VERSAO_BD_") + tabela.Nome.toUpper(), tabela.Versao);
    extra.CampoRetConsulta = QStringLiteral("verificar_versao");
    extra.Igualdade = QStringLiteral("1");
    for (TSincronizar evento : {tsInsert, tsUpdate, tsDelete}) {
        extra.AddSQLExecucao(UTriggers_Trigger(tabela, ordemPrioridade, evento, sincronizar.contains(evento),
                                               UTriggers_Linhas(sqlAdicional, evento)));
    }
    return extra;
}

QStringList SQLSuspenderTriggers()
{
    return {QStringLiteral("SET @exec_trigger_anterior = @exec_trigger, @exec_trigger = 0")};
}

QStringList SQLRestaurarTriggers()
{
    return {QStringLiteral("SET @exec_trigger = @exec_trigger_anterior")};
}
