// The internal use and consumption requests without their screens: the status codes and words,
// the filter of the request query (every code bound, never spliced), the use/consumption stock
// location setting, the exit movement of an authorised request and the cancelling of it, and the
// request ticket and delivery receipt on the receipt printer.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class AMiniImpressora;
class TConexao;
class TDataSet;
class TField;

namespace Solicitacao {

// The codes of `solicitacao.status`.
inline const QString Montando = QStringLiteral("0");
inline const QString Aguardando = QStringLiteral("1");
inline const QString Negada = QStringLiteral("2");
inline const QString Autorizada = QStringLiteral("3");
inline const QString Cancelada = QStringLiteral("4");

// The word of a status code ("Montando" ... "Cancelada"); empty for an unknown code.
QString Situacao(const QString &status);

// The size of `motivoCancelamento` in `solicitacao` and `movimentacao`.
constexpr int TamanhoMotivo = 50;
// Reasons shorter than this are refused.
constexpr int MinimoMotivo = 15;
// A reason as it is stored: cut to the column's size.
QString MotivoGravado(const QString &motivo);

// The condition of a list or of the authorisation window. Codes are numbers; none is -1 (status)
// or 0 (sector, requester).
struct TFiltro
{
    QDate Inicio;
    QDate Fim;
    int Status = -1;
    bool SemMontando = false; // " - Todos" of the authorisation window: status 0 never shows
    int IdSetor = 0;
    int IdSolicitante = 0;
};
// The condition text, with named parameters only (":solIni", ":solFim", ...).
QString CondicaoFiltro(const TFiltro &filtro);
// Puts the condition into the query's filter line with its values bound and reopens it. On
// failure the previous text is put back, "Erro ao fazer\"\r" and the message is shown as an
// error captioned `caption`, and false is returned.
bool AplicarFiltro(TDataSet &query, const TFiltro &filtro, const QString &caption);

// The leading whole number of a combo item's code ("[12] NOME" gives 12); `nenhum` when the text
// holds no number between brackets.
int CodigoDoItem(const QString &texto, int nenhum);

// A quantity's text as the screens and receipts show it: no trailing zeros, the decimal comma.
QString TextoQuantidade(const TField *qtde);

// NFE/EstoquePadraoUSO: the location's id; missing, empty, zero, negative or not a number give 0.
int EstoqueUso(TConexao &conexao);

// A quantity typed for an item: a whole number greater than 0, or 0 for anything else.
int QuantidadeInteira(const QString &texto);

// Writes the exit movement of the current request of `solicitacao`: one row in `movimentacao`
// (opened empty) and one item per row of `itens` in item order, cancelled items included,
// leaving from stock location `idEstoque`. The movement datasets are left closed with their
// filter line empty. Raises on any failure; commits nothing.
void GerarMovimentacao(TDataSet &movimentacao, TDataSet &itensMov, TDataSet &solicitacao, TDataSet &itens,
                       int idEstoque, const QString &idOperador);
// Cancels every effective exit movement of the request (stMov "C" and the reason), in the
// caller's transaction. The number of movements cancelled. Raises on failure.
int CancelarMovimentacoes(TConexao &conexao, qint64 idSolicitacao, const QString &motivo);

// What the receipt-printer outputs print of a request.
struct TItemImpressao
{
    qint64 IdProduto = 0;
    QString Nome;
    QString Qtde; // the quantity's text
};
struct TDadosImpressao
{
    qint64 IdSolicitacao = 0;
    QString Solicitante;
    QString Setor;
    QList<TItemImpressao> Itens;
    // The company lines.
    QString RazaoSocial, Logradouro, Numero, Bairro, Cidade, UF, Tel;
    QDateTime Momento; // the moment of printing
};
// Whether the workstation's receipt-printer maker is 3 ("Nenhuma").
bool SemMiniImpressora();
// The application's own text printed at the end of both outputs.
QString TextoAplicacao();
// The phone as "(" 1-2 ")" 3-6 "-" 7-10, with the parts a short number has.
QString TelefoneFormatado(const QString &tel);
// The request ticket and the delivery receipt, sent to the driver (which prints them).
void ImprimirTicket(AMiniImpressora &imp, const TDadosImpressao &d);
void ImprimirComprovanteEntrega(AMiniImpressora &imp, const TDadosImpressao &d);
// Reads the current request of `solicitacao` and its items from `itens` (walked from the first
// row), with the company record, for the two outputs.
TDadosImpressao DadosImpressao(TDataSet &solicitacao, TDataSet &itens);

} // namespace Solicitacao
