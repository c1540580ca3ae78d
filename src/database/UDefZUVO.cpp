#include "database/UDefZUVO.h"

#include "core/DataFolder.h"
#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/TextHelpers.h"
#include "core/UConexao.h"
#include "core/UConfiguracoes.h"
#include "core/uCustomField.h"
#include "database/UBackupRestore.h"
#include "database/UBaseSistema.h"
#include "database/UDB.h"
#include "database/UDefGrupoClinica.h"
#include "database/UDefGrupoEmpresa.h"
#include "database/UDefGrupoEstoque.h"
#include "database/UDefGrupoFinanceiro.h"
#include "database/UDefGrupoMovimentacao.h"
#include "database/UDefGrupoPessoas.h"
#include "database/UDefGrupoProcessos.h"
#include "database/UDefGrupoProdutos.h"
#include "database/UDefGrupoServicos.h"
#include "database/UDefGrupoSistema.h"
#include "database/UDefGrupoTransporte.h"
#include "database/UDefGrupoVendas.h"
#include "database/UTriggers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

QString UDefZUVO_Erro(const QSqlQuery &q)
{
    const QString db = q.lastError().databaseText().trimmed();
    return db.isEmpty() ? q.lastError().text().trimmed() : db;
}

// An index with its columns in index order.
struct UDefZUVO_Indice
{
    QString nome;
    bool unico = false;
    QStringList colunas;
};

// A foreign key with the columns it references, in key order.
struct UDefZUVO_Referencia
{
    QString tabela; // the table that holds the key
    QString nome;
    QString mestre; // the referenced table
    QStringList colunasMestre;
};

// The live catalogue of the database as it stands before the migration, names as the server
// gives them, grouped by table in lower case.
struct UDefZUVO_Catalogo
{
    QHash<QString, QStringList> triggers;
    QHash<QString, QStringList> chaves;
    QHash<QString, QStringList> indices; // unique ones, the primary key left out
    QHash<QString, QStringList> colunas;
    QHash<QString, QList<UDefZUVO_Indice>> todosIndices; // the primary key included
    QList<UDefZUVO_Referencia> referencias;              // every foreign key within the database
    QHash<QString, QString> nomeTabela;                  // lower case -> as the server spells it
};

QSqlQuery UDefZUVO_Abrir(TConexao &conexao, const QString &sql, const QString &schema)
{
    QSqlQuery q(conexao.Db());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        throw Exception(UDefZUVO_Erro(q));
    }
    q.bindValue(QStringLiteral(":schema"), schema);
    if (!q.exec()) {
        throw Exception(UDefZUVO_Erro(q));
    }
    return q;
}

void UDefZUVO_Ler(TConexao &conexao, const QString &sql, const QString &schema, QHash<QString, QStringList> &destino,
                  QHash<QString, QString> &nomes)
{
    QSqlQuery q = UDefZUVO_Abrir(conexao, sql, schema);
    while (q.next()) {
        const QString tabela = q.value(0).toString();
        destino[tabela.toLower()] << q.value(1).toString();
        nomes.insert(tabela.toLower(), tabela);
    }
}

UDefZUVO_Catalogo UDefZUVO_LerCatalogo(TConexao &conexao, const QString &schema)
{
    UDefZUVO_Catalogo c;
    // By the tables' database, which holds their triggers: the server reads that database alone.
    UDefZUVO_Ler(conexao,
                 QStringLiteral("SELECT EVENT_OBJECT_TABLE, TRIGGER_NAME FROM information_schema.TRIGGERS "
                                "WHERE EVENT_OBJECT_SCHEMA = :schema"),
                 schema, c.triggers, c.nomeTabela);
    UDefZUVO_Ler(conexao,
                 QStringLiteral("SELECT TABLE_NAME, CONSTRAINT_NAME FROM information_schema.REFERENTIAL_CONSTRAINTS "
                                "WHERE CONSTRAINT_SCHEMA = :schema"),
                 schema, c.chaves, c.nomeTabela);
    // Every index with its columns: which unique indexes the clean-ups drop, and which indexes
    // still serve the foreign keys that point at a table afterwards.
    QSqlQuery qi = UDefZUVO_Abrir(conexao,
                                  QStringLiteral("SELECT TABLE_NAME, INDEX_NAME, NON_UNIQUE, COLUMN_NAME "
                                                 "FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = :schema "
                                                 "ORDER BY TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX"),
                                  schema);
    while (qi.next()) {
        const QString tabela = qi.value(0).toString();
        const QString indice = qi.value(1).toString();
        QList<UDefZUVO_Indice> &lista = c.todosIndices[tabela.toLower()];
        if (lista.isEmpty() || lista.last().nome != indice) {
            lista << UDefZUVO_Indice{indice, qi.value(2).toInt() == 0, {}};
            if (lista.last().unico && indice.compare(QLatin1String("PRIMARY"), Qt::CaseInsensitive) != 0) {
                c.indices[tabela.toLower()] << indice;
            }
        }
        lista.last().colunas << qi.value(3).toString();
        c.nomeTabela.insert(tabela.toLower(), tabela);
    }
    QSqlQuery qr = UDefZUVO_Abrir(
        conexao,
        QStringLiteral("SELECT TABLE_NAME, CONSTRAINT_NAME, REFERENCED_TABLE_NAME, REFERENCED_COLUMN_NAME "
                       "FROM information_schema.KEY_COLUMN_USAGE WHERE TABLE_SCHEMA = :schema "
                       "AND REFERENCED_TABLE_SCHEMA = TABLE_SCHEMA AND REFERENCED_TABLE_NAME IS NOT NULL "
                       "ORDER BY TABLE_NAME, CONSTRAINT_NAME, ORDINAL_POSITION"),
        schema);
    while (qr.next()) {
        const QString tabela = qr.value(0).toString();
        const QString nome = qr.value(1).toString();
        if (c.referencias.isEmpty() || c.referencias.last().tabela != tabela || c.referencias.last().nome != nome) {
            c.referencias << UDefZUVO_Referencia{tabela, nome, qr.value(2).toString(), {}};
        }
        c.referencias.last().colunasMestre << qr.value(3).toString();
    }
    UDefZUVO_Ler(conexao,
                 QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME FROM information_schema.COLUMNS "
                                "WHERE TABLE_SCHEMA = :schema AND TABLE_NAME <> 'view_produtos'"),
                 schema, c.colunas, c.nomeTabela);
    return c;
}

// "VERSAO_BD..." -> value of group MYSQL; empty for a database (or settings table) not yet there.
QHash<QString, QString> UDefZUVO_LerVersoes(TConexao &conexao, const QString &schema)
{
    QHash<QString, QString> versoes;
    QSqlQuery q(conexao.Db());
    q.setForwardOnly(true);
    const QString sql = QStringLiteral("SELECT chave, valor FROM ") + QuoteIdentifier(schema) +
                        QStringLiteral(".`configuracoes` WHERE grupo = 'MYSQL'");
    if (!q.exec(sql)) {
        const QString codigo = q.lastError().nativeErrorCode();
        // Unknown database or table: a new database, nothing recorded.
        if (codigo == QLatin1String("1049") || codigo == QLatin1String("1146")) {
            return versoes;
        }
        Exception::raiseWithPrefix(QStringLiteral("TDefZUVO.PrepararExtras:"), UDefZUVO_Erro(q));
    }
    while (q.next()) {
        versoes.insert(q.value(0).toString().toUpper(), q.value(1).toString());
    }
    return versoes;
}

// The generation of the journal triggers, recorded under MYSQL/VERSAO_JOURNAL: 2 since texts are
// JSON strings with every control character escaped (CR and LF kept) and blobs hexadecimal.
const QString UDefZUVO_GeracaoJournal = QStringLiteral("2");

QString UDefZUVO_Tabela(const QString &tabela)
{
    return QStringLiteral("`:schema`.") + QuoteIdentifier(tabela);
}

QStringList UDefZUVO_DropTrigger(const QString &trigger)
{
    return {QStringLiteral("DROP TRIGGER IF EXISTS `:schema`.") + QuoteIdentifier(trigger)};
}

QStringList UDefZUVO_Alter(const QString &tabela, const QString &acao, const QString &nome)
{
    return {QStringLiteral("ALTER TABLE ") + UDefZUVO_Tabela(tabela) + QLatin1Char(' ') + acao + QLatin1Char(' ') +
            QuoteIdentifier(nome)};
}

// True when an index whose columns start with `colunas` (in that order) stays on the table once
// the columns in `saem` are gone.
bool UDefZUVO_Servida(const QStringList &colunas, const QList<UDefZUVO_Indice> &indices, const QSet<QString> &fora,
                      const QSet<QString> &saem)
{
    for (const UDefZUVO_Indice &i : indices) {
        if (fora.contains(i.nome.toLower())) {
            continue;
        }
        QStringList restantes;
        for (const QString &c : i.colunas) {
            if (!saem.contains(c.toLower())) {
                restantes << c.toLower();
            }
        }
        if (restantes.size() < colunas.size()) {
            continue;
        }
        bool prefixo = true;
        for (qsizetype k = 0; k < colunas.size() && prefixo; ++k) {
            prefixo = restantes[k] == colunas[k].toLower();
        }
        if (prefixo) {
            return true;
        }
    }
    return false;
}

// The version-save extra: the record is written when, compared as text, it differs or is missing.
TExtras UDefZUVO_SalvarVersao(const QString &nome, const QString &chave, int versao)
{
    const QString valor = FieldValues::SqlLiteral(QString::number(versao));
    const QString literalChave = FieldValues::SqlLiteral(chave);
    return TExtras{
        .Nome = nome,
        .OrdemExecucao = oePorUltimo,
        .SQLConsulta = {QStringLiteral("SELECT COALESCE((SELECT IF(valor = %1, 0, 1)").arg(valor),
                        QStringLiteral("                 FROM `:schema`.`configuracoes`"),
                        QStringLiteral("                 WHERE grupo = 'MYSQL' AND chave = %1), 1) AS verificar_versao")
                            .arg(literalChave)},
        .CampoRetConsulta = QStringLiteral("verificar_versao"),
        .Igualdade = QStringLiteral("1"),
        .SQLsExecucao = {{QStringLiteral("INSERT INTO `:schema`.`configuracoes` (grupo, chave, valor)"),
                          QStringLiteral("VALUES ('MYSQL', %1, %2)").arg(literalChave, valor),
                          QStringLiteral("ON DUPLICATE KEY UPDATE valor = %1").arg(valor)}},
    };
}

// One name per server and database, at most 64 characters whatever the database is called.
QString UDefZUVO_NomeBloqueio(const QString &schema)
{
    return QStringLiteral("kelmora_migracao_") +
           QString::fromLatin1(QCryptographicHash::hash(schema.toLower().toUtf8(), QCryptographicHash::Md5).toHex());
}

QVariant UDefZUVO_Valor(TConexao &conexao, const QString &sql, const QVariantMap &params = {})
{
    QSqlQuery q(conexao.Db());
    if (params.isEmpty()) {
        if (!q.exec(sql)) {
            throw Exception(UDefZUVO_Erro(q));
        }
        return q.next() ? q.value(0) : QVariant();
    }
    if (!q.prepare(sql)) {
        throw Exception(UDefZUVO_Erro(q));
    }
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        q.bindValue(it.key(), it.value());
    }
    if (!q.exec()) {
        throw Exception(UDefZUVO_Erro(q));
    }
    return q.next() ? q.value(0) : QVariant();
}

} // namespace

TDefZUVO::TDefZUVO(TConexao &conexao, bool sincronizar) : FSincronizar(sincronizar), FConexao(&conexao)
{
    CarregarDefinicoes();
}

TDefZUVO::~TDefZUVO() = default;

TSGDBEventos &TDefZUVO::Eventos()
{
    if (!m_dadosTabela) {
        throw Exception(QStringLiteral("TDefZUVO.Eventos:\rO modelo já foi usado por CriarBD."));
    }
    return m_dadosTabela->Eventos;
}

void TDefZUVO::CarregarDefinicoes()
{
    m_dadosTabela = std::make_unique<TDB>();
    TDB &db = *m_dadosTabela;
    db.TipoBD = bdMySQL;
    db.Host = FConexao->HostName;
    db.Usuario = FConexao->User;
    db.Senha = FConexao->Password;
    db.Porta = FConexao->Port;
    db.Nome = FConexao->Database;
    db.Sincronizar = FSincronizar;
    db.GeradorTriggers = CriarExtraTriggers;
    db.Eventos.Backup = [](const TPedidoBackup &p) {
        return CriaBackupVersao(p.Schema, p.Host, p.Porta, p.Usuario, p.Senha, QString(), p.Conexao);
    };

    DefGrupoSistema(db);
    DefGrupoEmpresa(db);
    DefGrupoPessoas(db);
    DefGrupoProdutos(db);
    DefGrupoEstoque(db);
    DefGrupoMovimentacao(db);
    DefGrupoVendas(db);
    DefGrupoFinanceiro(db);
    DefGrupoServicos(db);
    DefGrupoTransporte(db);
    DefGrupoClinica(db);
    DefGrupoProcessos(db);

    m_versaoBDPrograma = db.VersaoBD();
}

void TDefZUVO::PrepararExtras(TConexao &catalogo)
{
    TDB &db = *m_dadosTabela;
    db.AddExtra(TExtras{
        .Nome = QStringLiteral("VERIFICANDO VERSAO DO BANCO"),
        .OrdemExecucao = oeAntesDasTabelas,
        // Always: no check (an empty one answers the empty text).
        .Igualdade = QString(),
        .SQLsExecucao = {{QStringLiteral("SET @exec_trigger = 0")}},
    });

    // The version records as they stand before the migration (no other migration runs: the
    // lock is held). An extra whose check would find its record equal to the model is not
    // added, which spares an up-to-date database one check per table; the extras that are
    // added keep their checks.
    const QHash<QString, QString> versoes = UDefZUVO_LerVersoes(catalogo, db.Nome);
    if (db.Sincronizar && versoes.value(QStringLiteral("VERSAO_JOURNAL")) != UDefZUVO_GeracaoJournal) {
        // A stored database whose journal triggers are of an older generation (texts escaped only
        // for backslash and quote, CR folded into \n, LF dropped, which the synchronisation
        // service's JSON parser refuses or reads changed), or were never made: every journalled
        // table's triggers are dropped and written anew in this migration, its keys and indexes
        // left as they are.
        if (versoes.contains(QStringLiteral("VERSAO_BD")) && db.GeradorTriggers) {
            // The migration makes each table's trigger extra from the model when it starts.
            db.GeradorTriggers = [gerador = db.GeradorTriggers](const TTabela &t, int ordem, TSincronizacao s,
                                                                const TSQL *sql) {
                TExtras e = gerador(t, ordem, s, sql);
                e.SQLConsulta = {QStringLiteral("SELECT 1 AS verificar_versao")};
                QList<QStringList> todos;
                for (const char *fim : {"_after_insert_tr", "_after_update_tr", "_before_delete_tr"}) {
                    todos << UDefZUVO_DropTrigger(t.Nome + QLatin1String(fim));
                }
                e.SQLsExecucao = todos + e.SQLsExecucao;
                return e;
            };
        }
        db.AddExtra(UDefZUVO_SalvarVersao(QStringLiteral("SALVANDO VERSAO DO JOURNAL"),
                                          QStringLiteral("VERSAO_JOURNAL"), UDefZUVO_GeracaoJournal.toInt()));
    }
    const auto difereNumero = [&versoes](const QString &chave, int versao) {
        bool ok = false;
        const qlonglong v = versoes.value(chave).toLongLong(&ok);
        return !versoes.contains(chave) || !ok || v != versao;
    };
    const auto difereTexto = [&versoes](const QString &chave, int versao) {
        return !versoes.contains(chave) || versoes.value(chave) != QString::number(versao);
    };
    bool limpezaDevida = difereNumero(QStringLiteral("VERSAO_BD"), db.VersaoBD());
    for (const TTabela &t : db.Tabelas()) {
        limpezaDevida = limpezaDevida || difereNumero(QStringLiteral("VERSAO_BD_") + t.Nome.toUpper(), t.Versao);
    }

    // Without the catalogue the clean-ups would be empty while the version records were
    // still renewed, and the changed tables would never be cleaned: the migration stops here.
    UDefZUVO_Catalogo cat;
    if (limpezaDevida) {
        try {
            cat = UDefZUVO_LerCatalogo(catalogo, db.Nome);
        } catch (const Exception &e) {
            Exception::raiseWithPrefix(QStringLiteral("TDefZUVO.PrepararExtras:"), e.message());
        }
    }

    QStringList nomes;
    QSet<QString> doModelo;
    QSet<QString> limpas;         // tables whose clean-up runs in this migration
    QSet<QString> chavesDoModelo; // "table\nkey" of every foreign key the migration creates
    for (const TTabela &t : db.Tabelas()) {
        nomes << t.Nome;
        doModelo.insert(t.Nome.toLower());
        if (difereNumero(QStringLiteral("VERSAO_BD_") + t.Nome.toUpper(), t.Versao)) {
            limpas.insert(t.Nome.toLower());
        }
        for (const TChaveEstrangeira &fk : t.ChavesEstrangeiras) {
            chavesDoModelo.insert(fk.TabelaDetalhe.toLower() + QLatin1Char('\n') + fk.Nome.toLower());
        }
    }
    // The data fixes of a table whose version record is the model's ran at its migration: an
    // up-to-date start does not read the shop's rows again to find nothing to fix.
    for (const QString &nome : std::as_const(nomes)) {
        if (!limpas.contains(nome.toLower())) {
            // Emptied in place: the trigger extras are found again by their position.
            for (TExtras &e : db.Tabela(nome)->Extras) {
                if (e.CorrecaoDados) {
                    e.SQLConsulta.clear();
                    e.SQLsExecucao.clear();
                }
            }
        }
    }
    // A data fix runs on every server that holds the data. A secondary server never migrates by
    // itself: the main server's migration reaches it through the journal, and a fix's statement
    // is all that brings it the fix, for the rows replayed there and its own rows the main server
    // has not seen yet. So in synchronised mode a fix of a table whose version changes is
    // journalled whatever the main server's own rows need (each fix is written to change only
    // the rows that need it), and each server's replay applies it to what it holds.
    if (db.Sincronizar) {
        for (const QString &nome : std::as_const(nomes)) {
            if (!limpas.contains(nome.toLower())) {
                continue;
            }
            for (TExtras &e : db.Tabela(nome)->Extras) {
                if (e.CorrecaoDados && !e.SQLsExecucao.isEmpty()) {
                    const QString sempre =
                        QStringLiteral("SELECT %1 AS %2")
                            .arg(FieldValues::SqlLiteral(e.Igualdade), QuoteIdentifier(e.CampoRetConsulta));
                    e.SQLConsulta = {sempre};
                    e.Sincronizar = true;
                }
            }
        }
    }
    const bool limpezaBancoDevida = difereNumero(QStringLiteral("VERSAO_BD"), db.VersaoBD());
    // A key of another table dropped by this migration anyway: one the model creates again, one
    // of a table whose own clean-up runs, or one of a table outside the model when the
    // database's clean-up runs.
    const auto chaveRefeita = [&](const UDefZUVO_Referencia &r) {
        const QString tabela = r.tabela.toLower();
        return chavesDoModelo.contains(tabela + QLatin1Char('\n') + r.nome.toLower()) || limpas.contains(tabela) ||
               (!doModelo.contains(tabela) && limpezaBancoDevida);
    };

    for (const QString &nome : std::as_const(nomes)) {
        TTabela &t = *db.Tabela(nome);
        const QString chave = t.Nome.toLower();
        if (!limpas.contains(chave)) {
            continue;
        }
        QSet<QString> campos;
        for (const TCampo &c : t.Campos) {
            campos.insert(c.Nome.toLower());
        }
        QSet<QString> colunasQueSaem;
        for (const QString &coluna : cat.colunas.value(chave)) {
            if (!campos.contains(coluna.toLower())) {
                colunasQueSaem.insert(coluna.toLower());
            }
        }
        QSet<QString> unicosQueSaem;
        for (const QString &indice : cat.indices.value(chave)) {
            unicosQueSaem.insert(indice.toLower());
        }
        // The server refuses to drop an index or a column that a foreign key of another table
        // still needs. Such a key is dropped first when the migration creates it again (or drops
        // it anyway) or when the column it points at goes; otherwise the unique indexes that
        // serve it stay, so that no key is lost.
        const QList<UDefZUVO_Indice> indicesDaTabela = cat.todosIndices.value(chave);
        QList<const UDefZUVO_Referencia *> referencias;
        for (const UDefZUVO_Referencia &r : std::as_const(cat.referencias)) {
            // The table's own keys go first anyway.
            if (r.mestre.toLower() == chave && r.tabela.toLower() != chave) {
                referencias << &r;
            }
        }
        const auto colunaSai = [&colunasQueSaem](const UDefZUVO_Referencia &r) {
            for (const QString &c : r.colunasMestre) {
                if (colunasQueSaem.contains(c.toLower())) {
                    return true;
                }
            }
            return false;
        };
        const auto servida = [&](const UDefZUVO_Referencia &r) {
            return UDefZUVO_Servida(r.colunasMestre, indicesDaTabela, unicosQueSaem, colunasQueSaem);
        };
        for (const UDefZUVO_Referencia *r : std::as_const(referencias)) {
            if (colunaSai(*r) || servida(*r) || chaveRefeita(*r)) {
                continue;
            }
            for (const UDefZUVO_Indice &i : indicesDaTabela) {
                if (unicosQueSaem.contains(i.nome.toLower()) &&
                    UDefZUVO_Servida(r->colunasMestre, {i}, {}, colunasQueSaem)) {
                    unicosQueSaem.remove(i.nome.toLower());
                    break;
                }
            }
        }
        QList<const UDefZUVO_Referencia *> dependentes;
        for (const UDefZUVO_Referencia *r : std::as_const(referencias)) {
            if (colunaSai(*r) || !servida(*r)) {
                dependentes << r;
            }
        }

        TExtras limpeza{
            .Nome = QStringLiteral("EXECUTANDO LIMPEZA DA TABELA ") + t.Nome.toUpper(),
            .OrdemExecucao = oeAntesDasFK,
            .SQLConsulta = SQLVerificarVersao(QStringLiteral("VERSAO_BD_") + t.Nome.toUpper(), t.Versao),
            .CampoRetConsulta = QStringLiteral("verificar_versao"),
            .Igualdade = QStringLiteral("1"),
        };
        for (const QString &trigger : cat.triggers.value(chave)) {
            limpeza.AddSQLExecucao(UDefZUVO_DropTrigger(trigger));
        }
        for (const QString &fk : cat.chaves.value(chave)) {
            limpeza.AddSQLExecucao(UDefZUVO_Alter(t.Nome, QStringLiteral("DROP FOREIGN KEY"), fk));
        }
        for (const UDefZUVO_Referencia *r : std::as_const(dependentes)) {
            limpeza.AddSQLExecucao(UDefZUVO_Alter(r->tabela, QStringLiteral("DROP FOREIGN KEY"), r->nome));
        }
        for (const QString &indice : cat.indices.value(chave)) {
            if (unicosQueSaem.contains(indice.toLower())) {
                limpeza.AddSQLExecucao(UDefZUVO_Alter(t.Nome, QStringLiteral("DROP INDEX"), indice));
            }
        }
        for (const QString &coluna : cat.colunas.value(chave)) {
            if (colunasQueSaem.contains(coluna.toLower())) {
                limpeza.AddSQLExecucao(UDefZUVO_Alter(t.Nome, QStringLiteral("DROP COLUMN"), coluna));
            }
        }
        t.AddExtra(limpeza);
    }

    // Tables the model does not define keep their rows, but lose their triggers and the
    // foreign keys they hold when the version sum changes.
    TExtras limpezaBanco{
        .Nome = QStringLiteral("EXECUTANDO LIMPEZA DO BANCO"),
        .OrdemExecucao = oeAntesDasFK,
        .SQLConsulta = SQLVerificarVersao(QStringLiteral("VERSAO_BD"), db.VersaoBD()),
        .CampoRetConsulta = QStringLiteral("verificar_versao"),
        .Igualdade = QStringLiteral("1"),
    };
    for (auto it = cat.triggers.cbegin(); it != cat.triggers.cend(); ++it) {
        if (!doModelo.contains(it.key())) {
            for (const QString &trigger : it.value()) {
                limpezaBanco.AddSQLExecucao(UDefZUVO_DropTrigger(trigger));
            }
        }
    }
    for (auto it = cat.chaves.cbegin(); it != cat.chaves.cend(); ++it) {
        if (!doModelo.contains(it.key())) {
            for (const QString &fk : it.value()) {
                limpezaBanco.AddSQLExecucao(
                    UDefZUVO_Alter(cat.nomeTabela.value(it.key()), QStringLiteral("DROP FOREIGN KEY"), fk));
            }
        }
    }
    limpezaBanco.AddSQLExecucao({QStringLiteral("DROP VIEW IF EXISTS `:schema`.`view_produtos`")});
    if (limpezaBancoDevida) {
        db.AddExtra(limpezaBanco);
    }

    for (const QString &nome : std::as_const(nomes)) {
        TTabela &t = *db.Tabela(nome);
        const QString chave = QStringLiteral("VERSAO_BD_") + t.Nome.toUpper();
        if (difereTexto(chave, t.Versao)) {
            t.AddExtra(UDefZUVO_SalvarVersao(QStringLiteral("SALVANDO VERSAO DA TABELA ") + t.Nome.toUpper(), chave,
                                             t.Versao));
        }
    }
    TExtras salvarBanco =
        UDefZUVO_SalvarVersao(QStringLiteral("SALVANDO VERSAO DO BANCO"), QStringLiteral("VERSAO_BD"), db.VersaoBD());
    salvarBanco.AddSQLExecucao({QStringLiteral("SET @exec_trigger = NULL")});
    // When nothing is to be recorded the suspension of the triggers ends with the driver's connection.
    if (difereTexto(QStringLiteral("VERSAO_BD"), db.VersaoBD())) {
        db.AddExtra(salvarBanco);
    }
}

void TDefZUVO::CriarBD()
{
    if (!m_dadosTabela) {
        throw Exception(QStringLiteral("TDefZUVO.CriarBD:\rO modelo já foi usado."));
    }
    // The model serves one migration, whatever its outcome.
    struct Consumir
    {
        std::unique_ptr<TDB> &m;
        ~Consumir() { m.reset(); }
    } consumir{m_dadosTabela};

    // A short connection of its own to the same server holds the migration lock, reads the
    // catalogue and runs the migration, since the shared connection is disconnected (and the
    // database may not exist).
    TConexao catalogo;
    catalogo.HostName = FConexao->HostName;
    catalogo.Port = FConexao->Port;
    catalogo.User = FConexao->User;
    catalogo.Password = FConexao->Password;
    catalogo.Socket = FConexao->Socket;
    catalogo.Database = QStringLiteral("information_schema");
    // Every read here ends with its statement: a read transaction left open would keep a
    // metadata lock on `configuracoes`, and the driver's own connection would wait on it as soon
    // as it alters that table.
    catalogo.AutoCommit = true;
    const QString nomeBloqueio = UDefZUVO_NomeBloqueio(m_dadosTabela->Nome);
    try {
        catalogo.Connect();
        // The name is hexadecimal and the wait a number: one exchange, not a prepared statement.
        const QVariant obtido = UDefZUVO_Valor(
            catalogo, QStringLiteral("SELECT GET_LOCK('%1', %2)").arg(nomeBloqueio).arg(SegundosEsperaMigracao));
        if (obtido.isNull() || obtido.toInt() != 1) {
            throw Exception(QStringLiteral("Outra estação está atualizando a estrutura do banco de dados."));
        }
    } catch (const Exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("TDefZUVO.CriarBD:"), e.message());
    }
    struct Liberar
    {
        TConexao &c;
        const QString &nome;
        ~Liberar()
        {
            try {
                UDefZUVO_Valor(c, QStringLiteral("SELECT RELEASE_LOCK('%1')").arg(nome));
            } catch (const Exception &) {
                // The lock ends with the connection anyway.
            }
            c.Disconnect();
        }
    } liberar{catalogo, nomeBloqueio};

    PrepararExtras(catalogo);
    m_dadosTabela->Conexao = &catalogo;
    m_dadosTabela->CriarDB();
}

void TDefZUVO::ConfigInicial(TConexao &conexao)
{
    if (!GetConfig(QStringLiteral("InfoGeral"), QStringLiteral("tpEmissao"), QString(), conexao).toString().isEmpty()) {
        return;
    }
    const QString schemas = ProgramFolder() + QStringLiteral("Schemas/");
    if (QDir(schemas).exists()) {
        SetConfig(QStringLiteral("NFe"), QStringLiteral("pastaSchemas"), schemas, false, conexao);
    }
    SetConfig(QStringLiteral("InfoGeral"), QStringLiteral("BloquearEstoqueNegativo"), true, false, conexao);
    SetConfig(QStringLiteral("InfoGeral"), QStringLiteral("tpEmissao"), 1, false, conexao);
    SetConfig(QStringLiteral("Email"), QStringLiteral("PortaEmail"), QStringLiteral("587"), false, conexao);
    // The reference schema is built (or refreshed) from the catalogues that come with the program.
    TBaseSistema::Atualizar(conexao, DataFolder() + QStringLiteral("base/"));
    InserirRegistros(conexao);
    conexao.Commit();
}

void TDefZUVO::InserirRegistros(TConexao &conexao)
{
    InserirRegistros(conexao, TBaseSistema::Esquema());
}

void TDefZUVO::InserirRegistros(TConexao &conexao, const QString &esquema)
{
    try {
        const QVariant qtde = UDefZUVO_Valor(
            conexao,
            QStringLiteral("SELECT COUNT(*) AS qtde FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = :esquema"),
            {{QStringLiteral(":esquema"), esquema}});
        if (qtde.toInt() != 1) {
            return;
        }
        const QString destino = QuoteIdentifier(conexao.Database);
        const QString origem = QuoteIdentifier(esquema);
        for (const TBaseSistema::TTabela &b : TBaseSistema::Tabelas()) {
            const QString tabela = QString::fromLatin1(b.tabela);
            const QString colunas = QString::fromLatin1(b.colunas);
            const QString sql = QStringLiteral("INSERT IGNORE INTO ") + destino + QLatin1Char('.') + tabela +
                                QStringLiteral(" (\n  ") + colunas + QStringLiteral(")\nSELECT ") + colunas +
                                QStringLiteral(" FROM ") + origem + QLatin1Char('.') + tabela;
            QSqlQuery q(conexao.Db());
            if (!q.exec(sql)) {
                throw Exception(UDefZUVO_Erro(q));
            }
        }
    } catch (const Exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("TDefZUVO.InserirRegistros:"), e.message());
    }
}
