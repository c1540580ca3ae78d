#include "database/UBaseSistema.h"

#include "core/Exception.h"
#include "core/TextHelpers.h"
#include "core/UConexao.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Rows of one multi-row insert: a few statements fill even the NCM table, each well under the
// server's limit of bound values.
constexpr int UBaseSistema_LinhasPorLote = 1000;
constexpr int UBaseSistema_SegundosEspera = 600;

QString UBaseSistema_Erro(const QSqlQuery &q)
{
    const QString db = q.lastError().databaseText().trimmed();
    return db.isEmpty() ? q.lastError().text().trimmed() : db;
}

void UBaseSistema_Executar(TConexao &c, const QString &sql, const QVariantList &valores = {})
{
    QSqlQuery q(c.Db());
    if (!q.prepare(sql)) {
        throw Exception(UBaseSistema_Erro(q));
    }
    for (const QVariant &v : valores) {
        q.addBindValue(v);
    }
    if (!q.exec()) {
        throw Exception(UBaseSistema_Erro(q));
    }
}

QVariant UBaseSistema_Valor(TConexao &c, const QString &sql, const QVariantList &valores = {})
{
    QSqlQuery q(c.Db());
    if (!q.prepare(sql)) {
        throw Exception(UBaseSistema_Erro(q));
    }
    for (const QVariant &v : valores) {
        q.addBindValue(v);
    }
    if (!q.exec()) {
        throw Exception(UBaseSistema_Erro(q));
    }
    return q.next() ? q.value(0) : QVariant();
}

QStringList UBaseSistema_Colunas(const TBaseSistema::TTabela &t)
{
    QStringList l = QString::fromLatin1(t.colunas).split(QLatin1Char(','));
    for (QString &c : l) {
        c = c.trimmed();
    }
    return l;
}

// "INSERT INTO `esquema`.`tabela` (colunas) VALUES (?, ...), ..." for `linhas` rows.
QString UBaseSistema_Insercao(const QString &destino, const QStringList &colunas, int linhas)
{
    QString uma = QStringLiteral("(");
    for (int i = 0; i < colunas.size(); ++i) {
        uma += i ? QStringLiteral(", ?") : QStringLiteral("?");
    }
    uma += QLatin1Char(')');
    QStringList todas;
    todas.reserve(linhas);
    for (int i = 0; i < linhas; ++i) {
        todas << uma;
    }
    QStringList nomes;
    for (const QString &c : colunas) {
        nomes << QuoteIdentifier(c);
    }
    return QStringLiteral("INSERT INTO ") + destino + QStringLiteral(" (") + nomes.join(QStringLiteral(", ")) +
           QStringLiteral(") VALUES ") + todas.join(QStringLiteral(", "));
}

// The rows of a file, checked against its table's columns; raises with the file's name and the
// line of the first fault.
QList<QVariantList> UBaseSistema_Ler(const QString &nomeArquivo, const QByteArray &conteudo,
                                     const QStringList &colunas)
{
    const auto falha = [&nomeArquivo](int linha, const QString &motivo) {
        throw Exception(QStringLiteral("Arquivo %1, linha %2: %3").arg(nomeArquivo).arg(linha).arg(motivo));
    };
    QList<QByteArray> linhas = conteudo.split('\n');
    if (!linhas.isEmpty() && linhas.last().isEmpty()) {
        linhas.removeLast();
    }
    if (linhas.isEmpty()) {
        falha(1, QStringLiteral("arquivo vazio, falta o cabeçalho."));
    }
    const QStringList cabecalho = QString::fromUtf8(linhas.first()).split(QLatin1Char('\t'));
    if (cabecalho != colunas) {
        falha(1, QStringLiteral("o cabeçalho deve ser \"%1\".").arg(colunas.join(QLatin1Char(' '))));
    }
    QList<QVariantList> registros;
    registros.reserve(linhas.size() - 1);
    for (int i = 1; i < linhas.size(); ++i) {
        const QList<QByteArray> campos = linhas.at(i).split('\t');
        if (campos.size() != colunas.size()) {
            falha(i + 1, QStringLiteral("%1 campos, esperados %2.").arg(campos.size()).arg(colunas.size()));
        }
        QVariantList r;
        r.reserve(campos.size());
        for (const QByteArray &c : campos) {
            r << (c == "\\N" ? QVariant(QMetaType(QMetaType::QString)) : QVariant(QString::fromUtf8(c)));
        }
        registros << r;
    }
    return registros;
}

// Empties the table and fills it from the rows, recording the file's digest, in one transaction.
void UBaseSistema_Carregar(TConexao &c, const QString &esquema, const QString &tabela, const QStringList &colunas,
                           const QList<QVariantList> &registros, const QString &assinatura)
{
    const QString destino = QuoteIdentifier(esquema) + QLatin1Char('.') + QuoteIdentifier(tabela);
    try {
        UBaseSistema_Executar(c, QStringLiteral("DELETE FROM ") + destino);
        QSqlQuery lote(c.Db());
        int preparadas = -1;
        for (qsizetype inicio = 0; inicio < registros.size(); inicio += UBaseSistema_LinhasPorLote) {
            const int n = int(qMin<qsizetype>(UBaseSistema_LinhasPorLote, registros.size() - inicio));
            if (n != preparadas) {
                if (!lote.prepare(UBaseSistema_Insercao(destino, colunas, n))) {
                    throw Exception(UBaseSistema_Erro(lote));
                }
                preparadas = n;
            }
            for (int i = 0; i < n; ++i) {
                for (const QVariant &v : registros.at(inicio + i)) {
                    lote.addBindValue(v);
                }
            }
            if (!lote.exec()) {
                throw Exception(UBaseSistema_Erro(lote));
            }
        }
        UBaseSistema_Executar(c,
                              QStringLiteral("INSERT INTO ") + QuoteIdentifier(esquema) +
                                  QStringLiteral(".versoes (tabela, assinatura) VALUES (?, ?) "
                                                 "ON DUPLICATE KEY UPDATE assinatura = VALUES(assinatura)"),
                              {tabela, assinatura});
        c.Commit();
    } catch (const Exception &e) {
        c.Rollback();
        throw Exception(QStringLiteral("Tabela %1: %2").arg(tabela, e.message()));
    }
}

} // namespace

const QList<TBaseSistema::TTabela> &TBaseSistema::Tabelas()
{
    static const QList<TTabela> tabelas = {
        {"bancos", "codBanco, nome"},
        {"cest", "codNcm, codCest, descricao"},
        {"cfops", "codCfop, idNatOp, descricao, estoque"},
        {"cidades", "codCidade, uf, cidade"},
        {"cnaes", "idCnae, descricao"},
        {"contas_caixa", "codContasCaixa, descricao, tipo, tipoLancamento, drg, drgBase, tpTransferencia"},
        {"cps", "codServico, descricao"},
        {"nat_receita", "idNatReceita, cst, natReceita, descricao"},
        {"ncm", "codNcm, descricao, pInternacional, pNacional, pEstadual, pMunicipal"},
        {"paises", "codPais, pais"},
    };
    return tabelas;
}

QString TBaseSistema::Esquema()
{
    const QString nome = qEnvironmentVariable("KELMORA_BASE_SISTEMA").trimmed();
    return nome.isEmpty() ? QStringLiteral("base_sistema") : nome;
}

QStringList TBaseSistema::Atualizar(TConexao &conexao, const QString &pasta, const QString &esquema)
{
    const QDir dir(pasta);
    bool algum = false;
    for (const TTabela &t : Tabelas()) {
        algum = algum || dir.exists(QString::fromLatin1(t.tabela) + QStringLiteral(".tsv"));
    }
    if (!algum) {
        return {};
    }

    QStringList carregadas;
    try {
        // A connection of its own: creating tables ends any open transaction, and each table is
        // committed on its own; the caller's connection keeps its pending work.
        TConexao c;
        c.HostName = conexao.HostName;
        c.Port = conexao.Port;
        c.User = conexao.User;
        c.Password = conexao.Password;
        c.Socket = conexao.Socket;
        c.Database = QStringLiteral("information_schema");
        c.Connect();
        const QString bloqueio = QStringLiteral("kelmora_base_") + esquema;
        const QVariant obtido =
            UBaseSistema_Valor(c, QStringLiteral("SELECT GET_LOCK(?, ?)"), {bloqueio, UBaseSistema_SegundosEspera});
        if (obtido.isNull() || obtido.toInt() != 1) {
            throw Exception(QStringLiteral("Outra estação está carregando os catálogos básicos."));
        }
        struct Liberar
        {
            TConexao &c;
            const QString &nome;
            ~Liberar()
            {
                try {
                    UBaseSistema_Valor(c, QStringLiteral("SELECT RELEASE_LOCK(?)"), {nome});
                } catch (const Exception &) {
                    // The lock ends with the connection anyway.
                }
            }
        } liberar{c, bloqueio};

        const QString esq = QuoteIdentifier(esquema);
        UBaseSistema_Executar(c, QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + esq +
                                     QStringLiteral(" CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci"));
        UBaseSistema_Executar(c, QStringLiteral("CREATE TABLE IF NOT EXISTS ") + esq +
                                     QStringLiteral(".versoes (tabela VARCHAR(64) NOT NULL PRIMARY KEY, "
                                                    "assinatura CHAR(64) NOT NULL)"));
        const QString origem = QuoteIdentifier(conexao.Database);
        for (const TTabela &t : Tabelas()) {
            const QString tabela = QString::fromLatin1(t.tabela);
            UBaseSistema_Executar(c, QStringLiteral("CREATE TABLE IF NOT EXISTS ") + esq + QLatin1Char('.') +
                                         QuoteIdentifier(tabela) + QStringLiteral(" LIKE ") + origem +
                                         QLatin1Char('.') + QuoteIdentifier(tabela));
        }
        c.Commit();

        for (const TTabela &t : Tabelas()) {
            const QString tabela = QString::fromLatin1(t.tabela);
            const QString nomeArquivo = tabela + QStringLiteral(".tsv");
            if (!dir.exists(nomeArquivo)) {
                continue;
            }
            QFile f(dir.filePath(nomeArquivo));
            if (!f.open(QIODevice::ReadOnly)) {
                throw Exception(QStringLiteral("Arquivo %1: %2").arg(f.fileName(), f.errorString()));
            }
            const QByteArray conteudo = f.readAll();
            const QString assinatura =
                QString::fromLatin1(QCryptographicHash::hash(conteudo, QCryptographicHash::Sha256).toHex());
            const QVariant gravada =
                UBaseSistema_Valor(c, QStringLiteral("SELECT assinatura FROM ") + esq +
                                          QStringLiteral(".versoes WHERE tabela = ?"),
                                   {tabela});
            c.Commit();
            if (gravada.toString() == assinatura) {
                continue;
            }
            const QStringList colunas = UBaseSistema_Colunas(t);
            UBaseSistema_Carregar(c, esquema, tabela, colunas, UBaseSistema_Ler(nomeArquivo, conteudo, colunas),
                                  assinatura);
            carregadas << tabela;
        }
    } catch (const Exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("TBaseSistema.Atualizar:"), e.message());
    }
    return carregadas;
}
