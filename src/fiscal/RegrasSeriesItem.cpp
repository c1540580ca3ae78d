#include "fiscal/RegrasSeriesItem.h"

#include "core/Exception.h"
#include "core/UConexao.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace RegrasSeriesItem {

namespace {

void RegrasSeriesItem_Exec(QSqlQuery &q)
{
    if (!q.exec()) {
        throw Exception(q.lastError().text());
    }
}

struct RegrasSeriesItem_Linha
{
    qint64 Entrada = 0;
    qint64 Saida = 0; // 0 in stock
};

// The product's numbers, locked until the caller's transaction ends.
QHash<QString, RegrasSeriesItem_Linha> RegrasSeriesItem_Travar(TConexao &conexao, qint64 idProduto)
{
    QSqlQuery q(conexao.Db());
    q.prepare(QStringLiteral("SELECT numSerie, idMovimentacaoEntrada, idMovimentacaoSaida FROM num_series "
                             "WHERE idProduto = :idProduto FOR UPDATE"));
    q.bindValue(QStringLiteral(":idProduto"), idProduto);
    RegrasSeriesItem_Exec(q);
    QHash<QString, RegrasSeriesItem_Linha> linhas;
    while (q.next()) {
        linhas.insert(q.value(0).toString(), {q.value(1).toLongLong(), q.value(2).toLongLong()});
    }
    return linhas;
}

} // namespace

QList<TSerie> CarregarSeries(TConexao &conexao, qint64 idMovimentacao, qint64 idProduto, bool entrada)
{
    QList<TSerie> series;
    if (idProduto <= 0) {
        return series;
    }
    QSqlQuery q(conexao.Db());
    q.prepare(entrada ? QStringLiteral("SELECT numSerie, idMovimentacaoSaida FROM num_series WHERE idProduto = "
                                       ":idProduto AND idMovimentacaoEntrada = :idMov ORDER BY numSerie")
                      : QStringLiteral("SELECT numSerie, idMovimentacaoSaida FROM num_series WHERE idProduto = "
                                       ":idProduto AND (idMovimentacaoSaida IS NULL OR idMovimentacaoSaida = :idMov) "
                                       "ORDER BY numSerie"));
    q.bindValue(QStringLiteral(":idProduto"), idProduto);
    q.bindValue(QStringLiteral(":idMov"), idMovimentacao);
    RegrasSeriesItem_Exec(q);
    while (q.next()) {
        series.append({q.value(0).toString(), !q.value(1).isNull()});
    }
    return series;
}

bool ControlaSerie(TConexao &conexao, qint64 idProduto)
{
    QSqlQuery q(conexao.Db());
    q.prepare(QStringLiteral("SELECT controleNumSerie FROM produtos WHERE idProduto = :idProduto"));
    q.bindValue(QStringLiteral(":idProduto"), idProduto);
    RegrasSeriesItem_Exec(q);
    return q.next() && q.value(0).toString() == QLatin1String("S");
}

QString ConferirQtdeSeries(const QList<TSerie> &series, const Currency &qtde, bool entrada)
{
    // A serial number is one unit: typed twice it would count two units and be kept once.
    qint64 n = 0;
    QSet<QString> vistos;
    for (const TSerie &s : series) {
        if (!entrada && !s.Chk) {
            continue;
        }
        const QString numero = s.NumSerie.trimmed();
        if (vistos.contains(numero)) {
            return QStringLiteral("O número de série ") + numero + QStringLiteral(" foi informado mais de uma vez.");
        }
        vistos.insert(numero);
        ++n;
    }
    if (qtde.raw() % Currency::Scale != 0 || qtde != Currency(n)) {
        return QStringLiteral("A quantidade de núremos de série diverge da quantidade do produto.");
    }
    return {};
}

QString GravarSeries(TConexao &conexao, qint64 idMovimentacao, qint64 idProduto, bool entrada,
                     const QList<TSerie> &series)
{
    const QHash<QString, RegrasSeriesItem_Linha> linhas = RegrasSeriesItem_Travar(conexao, idProduto);
    // Every refusal is found before the first write.
    QSet<QString> listados;
    for (const TSerie &s : series) {
        const QString numero = s.NumSerie.trimmed();
        listados.insert(numero);
        const auto it = linhas.constFind(numero);
        if (entrada) {
            if (it != linhas.cend() && it->Entrada != idMovimentacao) {
                return QStringLiteral("O número de série ") + numero +
                       QStringLiteral(" já foi adicionado na nota ID ") + QString::number(it->Entrada);
            }
        } else if (s.Chk && (it == linhas.cend() || (it->Saida != 0 && it->Saida != idMovimentacao))) {
            return QStringLiteral("O número de série ") + numero + QStringLiteral(" não está mais em estoque.");
        }
    }
    if (entrada) {
        for (auto it = linhas.cbegin(); it != linhas.cend(); ++it) {
            if (it->Entrada == idMovimentacao && it->Saida == 0 && !listados.contains(it.key())) {
                QSqlQuery d(conexao.Db());
                d.prepare(
                    QStringLiteral("DELETE FROM num_series WHERE idProduto = :idProduto AND numSerie = :numSerie"));
                d.bindValue(QStringLiteral(":idProduto"), idProduto);
                d.bindValue(QStringLiteral(":numSerie"), it.key());
                RegrasSeriesItem_Exec(d);
            }
        }
        for (const QString &numero : listados) {
            if (linhas.contains(numero)) {
                continue;
            }
            QSqlQuery i(conexao.Db());
            i.prepare(QStringLiteral("INSERT INTO num_series (idProduto, numSerie, idMovimentacaoEntrada) VALUES "
                                     "(:idProduto, :numSerie, :idMov)"));
            i.bindValue(QStringLiteral(":idProduto"), idProduto);
            i.bindValue(QStringLiteral(":numSerie"), numero);
            i.bindValue(QStringLiteral(":idMov"), idMovimentacao);
            RegrasSeriesItem_Exec(i);
        }
        return {};
    }
    for (const TSerie &s : series) {
        const QString numero = s.NumSerie.trimmed();
        const auto it = linhas.constFind(numero);
        if (it == linhas.cend() || (!s.Chk && it->Saida != idMovimentacao)) {
            continue;
        }
        QSqlQuery u(conexao.Db());
        u.prepare(QStringLiteral("UPDATE num_series SET idMovimentacaoSaida = :saida WHERE idProduto = :idProduto AND "
                                 "numSerie = :numSerie"));
        u.bindValue(QStringLiteral(":saida"),
                    s.Chk ? QVariant(idMovimentacao) : QVariant(QMetaType(QMetaType::LongLong)));
        u.bindValue(QStringLiteral(":idProduto"), idProduto);
        u.bindValue(QStringLiteral(":numSerie"), numero);
        RegrasSeriesItem_Exec(u);
    }
    return {};
}

QString AtualizarInfCplSeries(const QString &infCpl, const QString &nome, const QList<TSerie> &series, bool entrada)
{
    QStringList numeros;
    for (const TSerie &s : series) {
        if (entrada || s.Chk) {
            numeros << s.NumSerie;
        }
    }
    const QString entradaTexto = nome + QStringLiteral(" (") + numeros.join(QStringLiteral(", ")) + QLatin1Char(')');
    const int inicio = infCpl.indexOf(nome + QStringLiteral(" ("));
    if (inicio >= 0) {
        const int fim = infCpl.indexOf(QLatin1Char(')'), inicio);
        QString t = infCpl;
        t.replace(inicio, (fim >= 0 ? fim + 1 : t.size()) - inicio, entradaTexto);
        return t;
    }
    return infCpl + entradaTexto;
}

} // namespace RegrasSeriesItem
