#include "relations/URota.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UUnidadeTrabalho.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

void URota_Executar(QSqlQuery &q)
{
    if (!q.exec()) {
        throw Exception(q.lastError().text());
    }
}

} // namespace

TRota::TRota(TConexao &conexao, qint64 idRota) : m_conexao(conexao), m_idRota(idRota) {}

int TRota::Clientes(TConexao &conexao, qint64 idRota)
{
    QSqlQuery q(conexao.Db());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM pessoas WHERE idRota = :idRota"));
    q.bindValue(QStringLiteral(":idRota"), idRota);
    URota_Executar(q);
    return q.next() ? q.value(0).toInt() : 0;
}

qint64 TRota::ChaveDoTexto(const QString &texto)
{
    static const QRegularExpression chave(QStringLiteral("^\\s*\\[(\\d+)\\]"));
    const QRegularExpressionMatch m = chave.match(texto);
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

void TRota::travar() const
{
    if (m_idRota <= 0) {
        throw Exception(QStringLiteral("Selecione uma rota."));
    }
    QSqlQuery q(m_conexao.Db());
    q.prepare(QStringLiteral("SELECT idRota FROM rotas WHERE idRota = :idRota FOR UPDATE"));
    q.bindValue(QStringLiteral(":idRota"), m_idRota);
    URota_Executar(q);
    if (!q.next()) {
        throw Exception(QStringLiteral("Selecione uma rota."));
    }
}

QList<qint64> TRota::Ordem() const
{
    QSqlQuery q(m_conexao.Db());
    q.prepare(QStringLiteral("SELECT idPessoa FROM pessoas WHERE idRota = :idRota "
                             "ORDER BY ordem IS NULL, ordem, idPessoa"));
    q.bindValue(QStringLiteral(":idRota"), m_idRota);
    URota_Executar(q);
    QList<qint64> r;
    while (q.next()) {
        r.append(q.value(0).toLongLong());
    }
    return r;
}

void TRota::gravarOrdem(qint64 idPessoa, int ordem)
{
    QSqlQuery q(m_conexao.Db());
    q.prepare(QStringLiteral("UPDATE pessoas SET idRota = :idRota, ordem = :ordem WHERE idPessoa = :idPessoa"));
    q.bindValue(QStringLiteral(":idRota"), m_idRota);
    q.bindValue(QStringLiteral(":ordem"), ordem);
    q.bindValue(QStringLiteral(":idPessoa"), idPessoa);
    URota_Executar(q);
}

void TRota::conferirSemOutraRota(qint64 idPessoa)
{
    // The customers' list shows those on no route as it read them; another workstation may have
    // placed one on its route since: he is not taken off it.
    QSqlQuery q(m_conexao.Db());
    q.prepare(QStringLiteral("SELECT p.razaoSocial, p.idRota, r.nome FROM pessoas p "
                             "LEFT JOIN rotas r ON r.idRota = p.idRota WHERE p.idPessoa = :idPessoa FOR UPDATE"));
    q.bindValue(QStringLiteral(":idPessoa"), idPessoa);
    URota_Executar(q);
    if (!q.next()) {
        throw Exception(QStringLiteral("O cliente %1 não foi encontrado.").arg(idPessoa));
    }
    const qint64 rota = q.value(1).toLongLong();
    if (rota > 0 && rota != m_idRota) {
        throw Exception(QStringLiteral("O cliente %1 - %2 já está na rota %3 - %4 (colocado por outra estação) e não "
                                       "foi adicionado a esta.")
                            .arg(idPessoa)
                            .arg(q.value(0).toString())
                            .arg(rota)
                            .arg(q.value(2).toString()));
    }
}

int TRota::Adicionar(qint64 idPessoa)
{
    TUnidadeTrabalho unidade(m_conexao);
    travar();
    conferirSemOutraRota(idPessoa);
    QSqlQuery q(m_conexao.Db());
    q.prepare(QStringLiteral("SELECT ordem FROM pessoas WHERE idRota = :idRota AND ordem IS NOT NULL "
                             "AND idPessoa <> :idPessoa ORDER BY ordem"));
    q.bindValue(QStringLiteral(":idRota"), m_idRota);
    q.bindValue(QStringLiteral(":idPessoa"), idPessoa);
    URota_Executar(q);
    int livre = 1;
    while (q.next()) {
        const int ordem = q.value(0).toInt();
        if (ordem > livre) {
            break;
        }
        if (ordem == livre) {
            ++livre;
        }
    }
    gravarOrdem(idPessoa, livre);
    unidade.Confirmar();
    return livre;
}

void TRota::AdicionarTodos(const QList<qint64> &idPessoas)
{
    TUnidadeTrabalho unidade(m_conexao);
    travar();
    QSqlQuery q(m_conexao.Db());
    q.prepare(QStringLiteral("SELECT COALESCE(MAX(ordem), 0) FROM pessoas WHERE idRota = :idRota"));
    q.bindValue(QStringLiteral(":idRota"), m_idRota);
    URota_Executar(q);
    int ordem = q.next() ? q.value(0).toInt() : 0;
    for (const qint64 id : idPessoas) {
        conferirSemOutraRota(id);
        gravarOrdem(id, ++ordem);
    }
    unidade.Confirmar();
}

void TRota::Remover(qint64 idPessoa)
{
    TUnidadeTrabalho unidade(m_conexao);
    travar();
    QSqlQuery q(m_conexao.Db());
    q.prepare(QStringLiteral("UPDATE pessoas SET idRota = NULL, ordem = NULL WHERE idPessoa = :idPessoa "
                             "AND idRota = :idRota"));
    q.bindValue(QStringLiteral(":idPessoa"), idPessoa);
    q.bindValue(QStringLiteral(":idRota"), m_idRota);
    URota_Executar(q);
    unidade.Confirmar();
}

void TRota::RemoverTodos()
{
    TUnidadeTrabalho unidade(m_conexao);
    travar();
    QSqlQuery q(m_conexao.Db());
    q.prepare(QStringLiteral("UPDATE pessoas SET idRota = NULL, ordem = NULL WHERE idRota = :idRota"));
    q.bindValue(QStringLiteral(":idRota"), m_idRota);
    URota_Executar(q);
    unidade.Confirmar();
}

QList<qint64> TRota::renumerar()
{
    const QList<qint64> ordem = Ordem();
    for (int i = 0; i < ordem.size(); ++i) {
        gravarOrdem(ordem[i], i + 1);
    }
    return ordem;
}

int TRota::mover(qint64 idPessoa, int passo)
{
    TUnidadeTrabalho unidade(m_conexao);
    travar();
    QList<qint64> ordem = renumerar();
    const int i = int(ordem.indexOf(idPessoa));
    if (i < 0) {
        throw Exception(QStringLiteral("O cliente não está nesta rota."));
    }
    const int j = i + passo;
    int lugar = i + 1;
    if (j >= 0 && j < ordem.size()) {
        gravarOrdem(ordem[j], i + 1);
        gravarOrdem(idPessoa, j + 1);
        lugar = j + 1;
    }
    unidade.Confirmar();
    return lugar;
}

int TRota::Subir(qint64 idPessoa)
{
    return mover(idPessoa, -1);
}

int TRota::Descer(qint64 idPessoa)
{
    return mover(idPessoa, 1);
}
