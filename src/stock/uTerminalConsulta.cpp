/*
 * Exports the active products that have a barcode to a price file. Salvar checks the folder, reads
 * the rows in barcode order, turns each into text with Linha and hands them over for writing in
 * one go, so the file is not touched until the rows have been collected.
 */
#include "stock/uTerminalConsulta.h"

#include "core/Currency.h"
#include "core/Exception.h"
#include "core/NumberText.h"
#include "core/UConexao.h"
#include "stock/UArqProdutos.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

TTerminalGertec::TTerminalGertec(TConexao &conexao) : fConector(conexao) {}

QString TTerminalGertec::Linha(const QString &codBarras, const QString &nome, const QString &valVenda)
{
    // A NULL price arrives as empty text and is exported as zero.
    const Currency preco = valVenda.isEmpty() ? Currency() : Currency::fromSql(valVenda);
    QString linha;
    linha.reserve(codBarras.size() + nome.size() + 20);
    UArqProdutos::AcrescentarCampo(linha, codBarras);
    linha += QLatin1Char('|');
    UArqProdutos::AcrescentarCampo(linha, nome);
    linha += QLatin1String("|R$ ");
    linha += CurrencyToTextF(preco, ffFixed, 2);
    linha += QLatin1Char('|');
    return linha;
}

void TTerminalGertec::Salvar(const QString &pasta, TReturnBoolean &resultado)
{
    // Starts as a failure: the early returns then need only a message, and an exception leaves no
    // false success behind.
    resultado.HasError = true;
    resultado.Value = false;
    resultado.Mensage.clear();
    // Qt takes an empty path as the current folder, so blank text is refused first.
    if (pasta.trimmed().isEmpty() || !QDir(pasta).exists()) {
        resultado.Mensage = QStringLiteral("pasta não encontrada.") + QChar(13) + pasta;
        return;
    }
    QSqlQuery q(fConector.Db());
    q.setForwardOnly(true);
    // Numbers are fetched as text, which keeps the price out of floating point before Currency
    // reads it.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.exec(QStringLiteral("SELECT codBarras, nome, valVenda FROM produtos WHERE codBarras IS NOT NULL AND "
                               "codBarras <> '' AND status = 'A' ORDER BY codBarras"))) {
        throw Exception(QStringLiteral("TTerminalGertec.Salvar: \r") + q.lastError().text());
    }
    QStringList linhas;
    while (q.next()) {
        linhas << Linha(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    }
    // Returns before the writing, so an earlier file stays as it was.
    if (linhas.isEmpty()) {
        resultado.Mensage = QStringLiteral("Não existem produtos a serem adicionados.") + QChar(13) +
                            QStringLiteral("Para ser incluido no terminal de consulta o produto deve estar ativo e "
                                           "possuir um código de barras EAN 13");
        return;
    }
    UArqProdutos::GravarLinhas1252(QDir(pasta).filePath(QStringLiteral("PRICETAB.TXT")), linhas);
    resultado.HasError = false;
    resultado.Value = true;
    resultado.Mensage = QStringLiteral("Arquivo criado com sucesso!");
}
