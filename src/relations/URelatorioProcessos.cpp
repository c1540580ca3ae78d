#include "relations/URelatorioProcessos.h"

#include "core/Exception.h"
#include "core/UConexao.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace {

QSqlQuery URelatorioProcessos_Abrir(TConexao &c, const QString &sql, const QList<QPair<QString, QVariant>> &params)
{
    QSqlQuery q(c.Db());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        throw Exception(QStringLiteral("LerRelatorioProcessos:\r") + q.lastError().text());
    }
    for (const auto &p : params) {
        q.bindValue(p.first, p.second);
    }
    if (!q.exec()) {
        throw Exception(QStringLiteral("LerRelatorioProcessos:\r") + q.lastError().text());
    }
    return q;
}

} // namespace

QString CodigoProcesso(qint64 idProcesso)
{
    return QStringLiteral("%1").arg(idProcesso, 12, 10, QLatin1Char('0'));
}

QString StatusAtualProcesso(const QVariant &status)
{
    switch (status.isNull() ? 0 : status.toInt()) {
    case shCriacao:
        return QStringLiteral("Aberto");
    case shVisualizacao:
        return QStringLiteral("Lido");
    case shEncerramento:
        return QStringLiteral("Encerrado");
    case shAtualizacao:
        return QStringLiteral("Atualizado");
    default:
        return QString();
    }
}

QString DiasDoProcesso(const QDateTime &abertura, const QDate &hoje)
{
    if (!abertura.isValid()) {
        return QString();
    }
    const qint64 segundos = abertura.secsTo(QDateTime(hoje, QTime(0, 0)));
    const qint64 dias = std::max<qint64>(0, segundos / 86400);
    return QString::number(dias) + (dias < 2 ? QStringLiteral(" Dia") : QStringLiteral(" Dias"));
}

QList<TProcessoRelatorio> LerRelatorioProcessos(TConexao &conexao, const TFiltroProcessos &filtro,
                                                bool somenteItensAbertos)
{
    const TConsultaProcessos c = TProcessos::Consulta(filtro);
    QSqlQuery q = URelatorioProcessos_Abrir(conexao, c.sql, c.parametros);
    QList<TProcessoRelatorio> r;
    QSet<qint64> vistos; // an owner in two sectors comes twice
    while (q.next()) {
        TProcessoRelatorio p;
        p.idProcesso = q.value(QStringLiteral("idProcesso")).toLongLong();
        if (vistos.contains(p.idProcesso)) {
            continue;
        }
        vistos.insert(p.idProcesso);
        p.idProprietario = q.value(QStringLiteral("idProprietario")).toLongLong();
        p.Proprietario = q.value(QStringLiteral("Proprietario")).toString();
        p.NomeCliente = q.value(QStringLiteral("NomeCliente")).toString();
        p.descricao = q.value(QStringLiteral("descricao")).toString();
        p.dtHrAbertura = q.value(QStringLiteral("dtHrAbertura"));
        p.dtHrEncerramento = q.value(QStringLiteral("dtHrEncerramento"));
        p.FimDoPrazo = q.value(QStringLiteral("FimDoPrazo"));
        r.append(p);
    }
    QHash<qint64, int> qtde;
    QList<TProcessoRelatorio> comItens;
    for (TProcessoRelatorio &p : r) {
        QSqlQuery i = URelatorioProcessos_Abrir(
            conexao,
            QStringLiteral("SELECT idItem, descricao, conclusao, praso FROM processos_itens WHERE idProcesso = :id "
                           "ORDER BY idProcessoItem"),
            {{QStringLiteral(":id"), p.idProcesso}});
        while (i.next()) {
            TItemRelatorioProcesso it{i.value(0).toInt(), i.value(1).toString(), i.value(2), i.value(3).toInt()};
            (it.conclusao.isNull() ? p.Aberto : p.Fechado) += 1;
            if (!somenteItensAbertos || it.conclusao.isNull()) {
                p.itens.append(it);
            }
        }
        if (p.Aberto + p.Fechado == 0) {
            continue;
        }
        QSqlQuery s = URelatorioProcessos_Abrir(
            conexao,
            QStringLiteral("SELECT status FROM processos_historico WHERE idProcesso = :id "
                           "ORDER BY dtHrRegistro DESC, idProcessoHistorico DESC LIMIT 1"),
            {{QStringLiteral(":id"), p.idProcesso}});
        p.StatusAtual = s.next() ? StatusAtualProcesso(s.value(0)) : QString();
        if (!qtde.contains(p.idProprietario)) {
            QSqlQuery n = URelatorioProcessos_Abrir(
                conexao, QStringLiteral("SELECT COUNT(*) FROM processos WHERE idProprietario = :id"),
                {{QStringLiteral(":id"), p.idProprietario}});
            qtde.insert(p.idProprietario, n.next() ? n.value(0).toInt() : 0);
        }
        p.Qtde = qtde.value(p.idProprietario);
        comItens.append(p);
    }
    std::stable_sort(comItens.begin(), comItens.end(), [](const TProcessoRelatorio &a, const TProcessoRelatorio &b) {
        return a.idProprietario < b.idProprietario;
    });
    return comItens;
}
