// The commission balance of sellers and sales managers for a period: the statements of the
// persons, of the sales of each one's team per plan (the manager's team joined as rows, so a
// team of any size is counted whole), of his purchases on credit and open advances, the text
// lines of each block and the balance.
#pragma once

#include "core/Currency.h"
#include "reports/UEstoqueNaData.h"

#include <QDate>
#include <QString>
#include <optional>

// Active sellers and managers (one person when given), by id: idPessoa, comissaoGerente, label,
// salarioFixo, tpGerente.
TSqlRelatorio SqlComissaoPessoas(std::optional<qint64> idPessoa);
// Per plan, the finished sales of the person and, for a manager, of the sellers he manages:
// plano, aVista ("S"/"N"), qtde, comissao (his own `comissao` on his sales, the manager's
// percentage of the others' net value), total (net value).
TSqlRelatorio SqlComissaoVendas(qint64 idPessoa, bool gerente, Currency comissaoGerente, const QDate &inicio,
                                const QDate &fim);
// His receivables with an origin due in the period (purchases), and his open payables without
// one (advances): idConta, emissao, dtVencimento, pagamento, historico, parcela, valor.
TSqlRelatorio SqlComissaoCompras(qint64 idPessoa, const QDate &inicio, const QDate &fim);
TSqlRelatorio SqlComissaoVales(qint64 idPessoa, const QDate &inicio, const QDate &fim);

// "000.000,00" style, left-padded to 10.
QString ComissaoValor(Currency valor);
QString LinhaVendaComissao(const QString &plano, int qtde, Currency total, Currency comissao);
struct TContaComissao
{
    qint64 IdConta = 0;
    QDate Emissao;
    QDate Vencimento;
    QDate Pagamento; // null when unpaid
    QString Historico;
    QString Parcela; // "01/03"; empty for an advance
    Currency Valor;
};
QString LinhaCompraComissao(const TContaComissao &c);
QString LinhaValeComissao(const TContaComissao &c);

struct TSaldoComissao
{
    Currency Vendido;
    Currency ComissaoVista;
    Currency ComissaoPrazo;
    Currency SalarioFixo;
    Currency Compras;
    Currency Vales;
    Currency Total() const { return ComissaoVista + ComissaoPrazo + SalarioFixo - Compras - Vales; }
};
// The "RESUMO" lines.
QStringList LinhasResumoComissao(const TSaldoComissao &s);
