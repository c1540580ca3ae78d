#include "stock/AjusteTabelaPrecos.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDBUtils.h"
#include "core/UDataSet.h"
#include "core/UReservaChaves.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QVariantList>

namespace {

// A decimal text with the comma ("-12,345", "10") as an exact fraction num / 10^casas.
bool AjusteTabelaPrecos_Decimal(const QString &texto, __int128 &num, int &casas)
{
    const QString t = texto.trimmed();
    int i = 0;
    bool negativo = false;
    if (i < t.size() && t[i] == QLatin1Char('-')) {
        negativo = true;
        ++i;
    }
    num = 0;
    casas = 0;
    bool digito = false;
    bool virgula = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char(',') && !virgula) {
            virgula = true;
            continue;
        }
        if (!c.isDigit() || c.unicode() > '9') {
            return false;
        }
        if (num > (__int128(1) << 100)) {
            return false; // far beyond any amount: unreadable
        }
        num = num * 10 + (c.unicode() - '0');
        digito = true;
        if (virgula) {
            ++casas;
        }
    }
    if (negativo) {
        num = -num;
    }
    return digito && casas <= 30;
}

__int128 AjusteTabelaPrecos_Potencia10(int n)
{
    __int128 p = 1;
    while (n-- > 0) {
        p *= 10;
    }
    return p;
}

} // namespace

TAjusteTabelaPrecos::TAjusteTabelaPrecos(TConexao &conexao, qint64 idTabela, std::optional<qint64> grupo)
    : m_conexao(conexao), m_idTabela(idTabela), m_grupo(grupo)
{
}

QString TAjusteTabelaPrecos::filtroGrupo(const QString &coluna) const
{
    if (!m_grupo) {
        return QString();
    }
    return QStringLiteral(" AND ") + coluna +
           QStringLiteral(" IN (SELECT g.idProduto FROM produtos AS g WHERE g.idgrupoProduto = :grupo)");
}

void TAjusteTabelaPrecos::executar(const QString &sql, QVariantMap params)
{
    params.insert(QStringLiteral("tabela"), m_idTabela);
    if (m_grupo) {
        params.insert(QStringLiteral("grupo"), *m_grupo);
    }
    ExecuteSQL(m_conexao, sql, false, params);
}

int TAjusteTabelaPrecos::GerarParaProdutos()
{
    // The products still missing from the table, then one insert per product: getId inside
    // one INSERT ... SELECT may hand every row the same key (the next value is read before the
    // rows go in), so each row is its own statement and reads the key after the one before.
    QSqlQuery faltam(m_conexao.Db());
    faltam.setForwardOnly(true);
    QString sql = QStringLiteral("SELECT p.idProduto FROM produtos AS p WHERE NOT EXISTS (SELECT 1 FROM precos AS r "
                                 "WHERE r.idTabelaPreco = :tabela AND r.idProduto = p.idProduto)");
    if (m_grupo) {
        sql += QStringLiteral(" AND p.idgrupoProduto = :grupo");
    }
    sql += QStringLiteral(" ORDER BY p.idProduto");
    ExecNamedSQL(faltam, sql, [this](const QString &nome) -> QVariant {
        return nome.compare(QStringLiteral("grupo"), Qt::CaseInsensitive) == 0 ? QVariant(*m_grupo)
                                                                               : QVariant(m_idTabela);
    });
    QVariantList produtos;
    while (faltam.next()) {
        produtos << faltam.value(0);
    }
    faltam.finish();

    QSqlQuery ins(m_conexao.Db());
    if (!ins.prepare(QStringLiteral("INSERT INTO precos (idPreco, idTabelaPreco, idProduto, valVenda) "
                                    "SELECT %1, ?, p.idProduto, p.valVenda FROM produtos AS p "
                                    "WHERE p.idProduto = ?")
                         .arg(ExpressaoChave(m_conexao, QStringLiteral("precos"))))) {
        throw Exception(QStringLiteral("TAjusteTabelaPrecos.GerarParaProdutos: \r") + SQLErrorText(ins.lastError()));
    }
    for (const QVariant &produto : produtos) {
        ins.bindValue(0, m_idTabela);
        ins.bindValue(1, produto);
        if (!ins.exec()) {
            throw Exception(QStringLiteral("TAjusteTabelaPrecos.GerarParaProdutos: \r") +
                            SQLErrorText(ins.lastError()));
        }
    }
    return int(produtos.size());
}

void TAjusteTabelaPrecos::UsarValorPadrao()
{
    executar(QStringLiteral("UPDATE precos AS r SET r.valVenda = (SELECT p.valVenda FROM produtos AS p WHERE "
                            "p.idProduto = r.idProduto) WHERE r.idTabelaPreco = :tabela") +
                 filtroGrupo(QStringLiteral("r.idProduto")),
             {});
}

void TAjusteTabelaPrecos::ImportarValor(qint64 idOrigem)
{
    if (idOrigem == m_idTabela) {
        throw Exception(QStringLiteral("TAjusteTabelaPrecos.ImportarValor: \rA tabela de origem deve ser outra."));
    }
    executar(QStringLiteral("UPDATE precos AS p1 JOIN precos AS p2 ON (p2.idProduto = p1.idProduto AND "
                            "p2.idTabelaPreco = :origem) SET p1.valVenda = p2.valVenda WHERE p1.idTabelaPreco = "
                            ":tabela") +
                 filtroGrupo(QStringLiteral("p1.idProduto")),
             {{QStringLiteral("origem"), idOrigem}});
}

void TAjusteTabelaPrecos::AplicarPercentual(Currency fator)
{
    // The factor as an exact decimal, so the server computes in decimal arithmetic as it
    // would with a number written into the statement.
    executar(QStringLiteral("UPDATE precos SET valVenda = valVenda + (valVenda * CAST(:fator AS DECIMAL(24, 4))) "
                            "WHERE idTabelaPreco = :tabela") +
                 filtroGrupo(QStringLiteral("idProduto")),
             {{QStringLiteral("fator"), fator.toSql()}});
}

void TAjusteTabelaPrecos::DefinirQtdeMinima(const QString &texto)
{
    bool ok = false;
    const Currency qtde = Currency::fromBrazilian(texto.trimmed(), &ok);
    if (texto.trimmed().isEmpty() || !ok) {
        throw Exception(
            QStringLiteral("TAjusteTabelaPrecos.DefinirQtdeMinima: \r'%1' não é uma quantidade válida.").arg(texto));
    }
    executar(QStringLiteral("UPDATE precos SET qtde = CAST(:qtde AS DECIMAL(24, 4)) WHERE idTabelaPreco = :tabela") +
                 filtroGrupo(QStringLiteral("idProduto")),
             {{QStringLiteral("qtde"), qtde.toSql()}});
}

Currency TAjusteTabelaPrecos::FatorPercentual(const QString &texto)
{
    __int128 num = 0;
    int casas = 0;
    if (!AjusteTabelaPrecos_Decimal(texto, num, casas)) {
        return Currency();
    }
    // To four decimals (ties to even), then the quotient by 100 rounded the same way.
    const qint64 percentual = Currency::roundedQuotient(num * Currency::Scale, AjusteTabelaPrecos_Potencia10(casas));
    return Currency::fromRaw(Currency::roundedQuotient(percentual, 100));
}

QStringList TAjusteTabelaPrecos::SQLBuscaTabelas(qint64 idTabela)
{
    return {QStringLiteral("SELECT"),
            QStringLiteral("  idTabelaPreco AS \"ID\","),
            QStringLiteral("  Nome,"),
            QStringLiteral("  descricao AS \"Descrição\""),
            QStringLiteral("FROM tabela_precos"),
            QStringLiteral("WHERE"),
            QStringLiteral("  idTabelaPreco <> ") + QString::number(idTabela),
            QStringLiteral("  AND ("),
            QStringLiteral("    idTabelaPreco LIKE \"%%\""),
            QStringLiteral("    OR nome LIKE \"%%\""),
            QStringLiteral("    OR descricao LIKE \"%%\""),
            QStringLiteral("  )"),
            QStringLiteral("ORDER BY idTabelaPreco")};
}
