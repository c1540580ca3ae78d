// The accounts report's rules, without widgets: its statement from the chosen filters (values
// only as bound parameters), the late-charge rates of the settings, and each row's discount,
// fine and interest and the amount it counts.
#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class TConexao;

struct TFiltroRelatorioContas
{
    QString Tipo = QStringLiteral("C"); // "C" receivables, "D" payables
    bool Baixadas = false;              // paid accounts (else open ones)
    QDateTime Inicio;
    QDateTime Fim;
    bool SomenteVencidas = false; // open mode: due before today, the period ignored
    qint32 IdPessoa = 0;
    QString CodContasCaixa; // empty: every cash account
    qint32 IdCentroCusto = 0;
    qint32 IdRota = 0;
    qint32 IdVendedor = 0;
    QString CodTipoPg;
    QString Competencia; // "MM/YYYY" or empty (receivables only)
    bool AgruparCompetencia = false;
    bool Receber() const { return Tipo != QLatin1String("D"); }
    bool Agrupado() const { return Receber() && AgruparCompetencia; }
};

struct TSQLRelatorioContas
{
    QStringList SQL;
    QVariantMap Params;
};

// The whole statement: columns idConta, Cliente, dtVencimento, valor (paid mode: 0 for a
// remainder "RST:" whose parent account is among the same rows), ValTotal, valDesconto, dtPago,
// valPago, docGerador, MultaJuro, parcela, qtdeParcelas, idPessoa, historico, razaoSocial.
TSQLRelatorioContas SQLRelatorioContas(const TFiltroRelatorioContas &filtro);

struct TTaxasRelatorioContas
{
    int DiasAtrazo = 0;
    int DiasAntecipado = 0;
    Currency Multa;
    Currency Juro;
    Currency Desconto;
};
// The rates of group contas when contas/MultaJurosRelatorios is on; all zero otherwise. A value
// that does not read counts as 0.
TTaxasRelatorioContas TaxasRelatorioContas(TConexao &conexao);

struct TLinhaRelatorioContas
{
    Currency Valor;     // the row's valor column
    Currency ValTotal;  // the account's face value
    Currency ValDesconto;
    Currency MultaJuro; // stored fine and interest
    Currency ValPago;
    QDate DtVencimento;
};
struct TEncargosRelatorioContas
{
    Currency Desconto;
    Currency MultaJuros;
    Currency Valor; // the amount column
};
// Open receivables get their discount, fine and interest worked out for `hoje` (each rounded
// to four decimals); payables and paid accounts show the stored ones. The amount is valPago in
// paid mode, otherwise valor - discount + fine and interest.
TEncargosRelatorioContas EncargosRelatorioContas(const TFiltroRelatorioContas &filtro,
                                                 const TTaxasRelatorioContas &taxas,
                                                 const TLinhaRelatorioContas &linha, const QDate &hoje);
// "01/03" for instalment 1 of 3.
QString ParcelasRelatorioContas(int parcela, int qtde);
