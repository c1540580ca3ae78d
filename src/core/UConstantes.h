// The code sets of the accounts (status, kind and origin of a receivable or payable, in contas,
// livro_caixa, diferenca and comissoes), of products and movements (manufacture type in
// produtos; direction, document kind, state and purpose in movimentacao, the kind of a referenced
// document) and of sales (status in vendas): each an enumeration in memory and a short text (or,
// where said, its ordinal) in the tables. The stored text of a value is its entry in the table
// of its enumeration, by ordinal, so the order of the values is part of the stored format.
#pragma once

#include <QString>
#include <array>
#include <optional>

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

// The readers of the movement codes below compare case-sensitively; a text or an ordinal that is
// no member's reads as none (std::nullopt), which callers treat as a kind other than every named one.
std::optional<TModoMov> StrToModoMov(const QString &aValue);

// movimentacao.tpNota: the document kind, stored as its code text.
enum TTipoNota : quint8 {
    tnSem = 0,    // "-": no kind, the cleared state
    tnAjuste = 1, // stock adjustment
    tnAvaria = 2, // loss or damage
    tnCF = 3,     // coupon of a fiscal printer
    tnCMP = 4,
    tnCNF = 5,
    tnNF1 = 6,    // model-1 paper note
    tnNFe = 7,    // model 55
    tnNFVC = 8,   // model-2 consumer sale note
    tnSUC = 9,    // use and consumption request
    tnTrans = 10, // transfer between stock locations
    tnVB = 11,    // counter sale without fiscal document
    tnProducao = 12,
    tnNFCe = 13, // model 65
    tnCFe = 14   // CF-e of a SAT device, model 59
};
inline constexpr std::array<const char *, 15> TipoNotaStr = {"-",   "AJU", "AVA", "CF", "CMP", "CNF",  "NF1", "NFe",
                                                             "NVC", "SUC", "TRA", "VB", "PRO", "NFCe", "CFe"};
QString TipoNotaToStr(TTipoNota aValue);
std::optional<TTipoNota> StrToTipoNota(const QString &aValue);

// movimentacao.stMov, stored as its letter: only "E" (Emitida) moves stock.
enum class TSituacaoMov : quint8 { Montando = 0, Aprovada = 1, Emitida = 2, Cancelada = 3, Rasurada = 4 };
inline constexpr std::array<const char *, 5> SituacaoMovStr = {"M", "A", "E", "C", "R"};
QString SituacaoMovToStr(TSituacaoMov aValue);
std::optional<TSituacaoMov> StrToSituacaoMov(const QString &aValue);

// movimentacao.finNFe, the document's purpose, stored as its ordinal.
enum class TFinNFe : quint8 { Sem = 0, Normal = 1, Complementar = 2, Ajuste = 3, Devolucao = 4 };
std::optional<TFinNFe> IntToFinNFe(qint64 aValue);

// notas_referenciadas.tipo, the kind of a referenced document, stored as its ordinal.
enum TTipoNFRef : quint8 { nfrSemTipo = 0, nfrNFe = 1, nfrNF = 2, nfrCupom = 3, nfrNFCe = 4, nfrCFe = 5 };
std::optional<TTipoNFRef> IntToTipoNFRef(qint64 aValue);

// vendas.status: the sale's status, stored as its letter (svTodos as the empty text).
enum TStatusVenda : quint8 {
    svTodos = 0,
    svDisponivel = 1,
    svInativa = 2,
    svMontando = 3,
    svAberta = 4,
    svCancelada = 5,
    svFinalizada = 6,
    svTransferida = 7,
    svEmitidoNF = 8,
    svAfericao = 9,
    svReservado = 10
};
inline constexpr std::array<const char *, 11> StatusVendaStr = {"", "D", "I", "M", "A", "C", "F", "T", "N", "1", "R"};
QString StatusVendaToStr(TStatusVenda aValue);
// The status whose letter equals the text exactly; none for any other text.
std::optional<TStatusVenda> StrToStatusVenda(const QString &aValue);
