// The code sets of the accounts (status, kind and origin of a receivable or payable, in contas,
// livro_caixa, diferenca and comissoes) and of products and movements (manufacture type in
// produtos, direction in movimentacao): each an enumeration in memory and a short text in the
// tables. The stored text of a value is its entry in the table of its enumeration, by
// ordinal, so the order of the values is part of the stored format.
#pragma once

#include <QString>
#include <QStringList>
#include <array>

enum TStatusConta : quint8 { scAberto = 0, scPago = 1, scCancelado = 2 };
enum TTipoConta : quint8 { tcCredito = 0, tcDebito = 1 };
enum TTipoOrigem : quint8 {
    toSem = 0,
    toDocNaoFiscal = 1,
    toMovimentacao = 2,
    toVenda = 3,
    toServico = 4,
    toConta = 5,
    toOrdemServico = 6
};

// "A" open, "P" settled, "C" cancelled.
inline constexpr std::array<const char *, 3> StatusContaStr = {"A", "P", "C"};
// "C" receivable (money in, credit given), "D" payable (money out, credit used).
inline constexpr std::array<const char *, 2> TipoContaStr = {"C", "D"};
// "-" none (the column's default), then the origin documents.
inline constexpr std::array<const char *, 7> TipoOrigemStr = {"-", "DNF", "MOV", "VEN", "SER", "CON", "OS"};

QString StatusContaToStr(TStatusConta aValue);
QString TipoContaToStr(TTipoConta aValue);
QString TipoOrigemToStr(TTipoOrigem aValue);

// "C" gives tcCredito; any other text tcDebito.
TTipoConta StrToTipoConta(const QString &aValue);
// The origin whose code equals the text in capitals. A text that is no origin code gives
// toSem, with *ok false when asked.
TTipoOrigem StrToTipoOrigem(const QString &aValue, bool *ok = nullptr);

// produtos.tpManufatura: tmTodos ("-") stands for no filter; "P" own production, "T" bought from
// third parties, "K" kit.
enum TTIpoManufatura : quint8 { tmTodos = 0, tmPropria = 1, tmTerceiros = 2, tmKit = 3 };
inline constexpr std::array<const char *, 4> TipoManufaturaStr = {"-", "P", "T", "K"};
// movimentacao.modoMov: "-" none, "E" entry, "S" exit.
enum TModoMov : quint8 { mmSem = 0, mmEntrada = 1, mmSaida = 2 };
inline constexpr std::array<const char *, 3> ModoMovStr = {"-", "E", "S"};

QString TipoManufaturaToStr(TTIpoManufatura aValue);
QString ModoMovToStr(TModoMov aValue);

// The commercial units of measure that product records offer, in this order (the shared table
// of 50 entries): parallel code and name lists, with the code stored in produtos.un.
struct TUnidadeMedida
{
    const char *Codigo;
    const char *Nome; // UTF-8
};
extern const std::array<TUnidadeMedida, 50> UnidadesMedida;
// Each unit as a coded item, "[UN] UNIDADE", in table order.
QStringList UnidadesMedidaItens();
