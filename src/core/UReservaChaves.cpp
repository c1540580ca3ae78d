#include "core/UReservaChaves.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/uCustomField.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// The reserves alive on this thread, innermost first.
TReservaChaves *&UReservaChaves_Atual()
{
    static thread_local TReservaChaves *atual = nullptr;
    return atual;
}

QList<TReservaChaves::TPedido> UReservaChaves_UmaDeCada(const QStringList &tabelas)
{
    QList<TReservaChaves::TPedido> pedidos;
    for (const QString &t : tabelas) {
        pedidos << TReservaChaves::TPedido{t, 1};
    }
    return pedidos;
}

} // namespace

TReservaChaves::TReservaChaves(TConexao &conexao, const QList<TPedido> &pedidos)
    : TReservaChaves(conexao, pedidos, false)
{
}

TReservaChaves::TReservaChaves(TConexao &conexao, const QList<TPedido> &pedidos, bool marcarTiposPg)
    : m_conexao(&conexao), m_anterior(nullptr)
{
    reservar(conexao, pedidos, marcarTiposPg);
    m_anterior = UReservaChaves_Atual();
    UReservaChaves_Atual() = this;
}

TReservaChaves::TReservaChaves(TConexao &conexao, const QStringList &tabelas)
    : TReservaChaves(conexao, UReservaChaves_UmaDeCada(tabelas))
{
}

void TReservaChaves::reservar(TConexao &conexao, const QList<TPedido> &pedidos, bool marcarTiposPg)
{
    static const QRegularExpression nome(QStringLiteral("^[A-Za-z0-9_]+$"));
    QStringList partes;
    QStringList nomes;
    QList<int> quantos;
    for (const TPedido &p : pedidos) {
        if (p.Tabela.isEmpty() || p.Quantos < 1 || nomes.contains(p.Tabela)) {
            continue;
        }
        if (!nome.match(p.Tabela).hasMatch()) {
            throw Exception(QStringLiteral("TReservaChaves: \"%1\" não é o nome de uma tabela.").arg(p.Tabela));
        }
        partes << p.Tabela + QLatin1Char(':') + QString::number(p.Quantos);
        nomes << p.Tabela;
        quantos << p.Quantos;
    }
    if (nomes.isEmpty()) {
        return;
    }
    QSqlQuery q(conexao.Db());
    q.setForwardOnly(true);
    // Every column of every row, each quoted (NULL apart from 'NULL'): the row count and the sum of
    // each row's hash, so no length limit of the server's GROUP_CONCAT (1024 bytes on MySQL) can
    // hide a change in a later row.
    static const QString marca = QStringLiteral(
        ", (SELECT CONCAT(COUNT(*), ':', COALESCE(SUM(CAST(CONV(LEFT(SHA2(CONCAT_WS(',', QUOTE(idTipoPg), "
        "QUOTE(codTipoPg), QUOTE(descricao), QUOTE(idPessoa), QUOTE(parcelado), QUOTE(taxa), QUOTE(tPag)), 256), "
        "15), 16, 10) AS UNSIGNED)), 0)) FROM tipo_pg)");
    if (!q.exec(QStringLiteral("SELECT getIdLote(%1)").arg(FieldValues::SqlLiteral(partes.join(QLatin1Char(',')))) +
                (marcarTiposPg ? marca : QString())) ||
        !q.next()) {
        throw Exception(SQLErrorText(q.lastError()));
    }
    if (marcarTiposPg) {
        m_marcaTiposPg = q.value(1).toByteArray();
    }
    // "passo,chave,...": each table's first key, the others following it by the step.
    const QStringList r = q.value(0).toString().split(QLatin1Char(','));
    bool ok = r.size() == nomes.size() + 1;
    const qint64 passo = ok ? r.first().toLongLong(&ok) : 0;
    if (!ok || passo < 1) {
        throw Exception(QStringLiteral("TReservaChaves: \rA função de chaves não devolveu as chaves pedidas."));
    }
    for (qsizetype i = 0; i < nomes.size(); ++i) {
        const qint64 primeira = r.at(i + 1).toLongLong(&ok);
        if (!ok || primeira <= 0) {
            continue;
        }
        QList<qint64> &chaves = m_chaves[nomes.at(i)];
        for (int k = 0; k < quantos.at(i); ++k) {
            chaves << primeira + k * passo;
        }
    }
}

TReservaChaves::~TReservaChaves()
{
    // Unlinked wherever it stands, should reserves end out of order.
    for (TReservaChaves **r = &UReservaChaves_Atual(); *r; r = &(*r)->m_anterior) {
        if (*r == this) {
            *r = m_anterior;
            break;
        }
    }
}

qint64 TReservaChaves::Tomar(const TConexao &conexao, const QString &tabela)
{
    const QList<qint64> chave = TomarBloco(conexao, tabela, 1);
    return chave.isEmpty() ? 0 : chave.first();
}

QByteArray TReservaChaves::MarcaTiposPg(const TConexao &conexao)
{
    for (TReservaChaves *r = UReservaChaves_Atual(); r; r = r->m_anterior) {
        if (r->m_conexao == &conexao && !r->m_marcaTiposPg.isEmpty()) {
            return r->m_marcaTiposPg;
        }
    }
    return {};
}

QList<qint64> TReservaChaves::TomarBloco(const TConexao &conexao, const QString &tabela, qsizetype quantos)
{
    if (quantos < 1) {
        return {};
    }
    for (TReservaChaves *r = UReservaChaves_Atual(); r; r = r->m_anterior) {
        if (r->m_conexao != &conexao) {
            continue;
        }
        const auto i = r->m_chaves.find(tabela);
        if (i != r->m_chaves.end() && i->size() >= quantos) {
            QList<qint64> chaves = i->mid(0, quantos);
            i->remove(0, quantos);
            return chaves;
        }
    }
    return {};
}
