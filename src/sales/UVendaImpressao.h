// The sale printout for character printers: the 80-column continuous form and the 48-column roll
// of the matrix printers (Windows-1252 text with a few ESC codes, lines ended by CR LF), and the
// receipt printer's layout with the instalments of a finalised sale. No widgets: the printout
// dialog gathers the inputs and shows what goes wrong.
#pragma once

#include "core/Currency.h"
#include "core/UConstantes.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class AMiniImpressora;
class TConexao;
class TVendaDto;

// The kind of printout: a sale proposal or the delivery receipt the customer signs.
enum TTipoRelatorio { trVendas = 0, trComprovanteEntrega = 1 };

// The sale status as the printouts write it ("Finalizado"); empty for svTodos.
QString StatusVendaTexto(TStatusVenda status);

// One receivable of a finalised sale as the receipt lists it.
struct TParcelaImpressa
{
    int Parcela = 0;
    int QtdeParcelas = 0;
    QDate Vencimento;
    QDate Baixa; // null while unpaid
    QString TipoPg;
    Currency Valor; // the amount paid for a paid receivable, else the amount due
};

// Everything a text layout prints besides the sale itself.
struct TImpressaoVendaDados
{
    const TVendaDto *Venda = nullptr;
    TTipoRelatorio Tipo = trVendas;
    int Copias = 1;
    QDateTime Impressao; // the moment printed as "DATA IMPRE"
    QString EmpresaRazaoSocial;
    QString EmpresaCNPJ;
    QString EmpresaTel;
    // The "vendas"/"ObsAdicional" setting; none when it has no row (each layout has its default).
    std::optional<QString> ObsAdicional;
    // The receipt printer only: the receivables (finalised sales), the late-payment fine and
    // interest percentages and the closing message.
    QList<TParcelaImpressa> Parcelas;
    Currency Multa;
    Currency Juros;
    QString Mensagem;
};

// The measurements of the square-metre items (unit "M2" with any measurement above zero): for
// each, " " + name + " - " + its measurements, in list order; cancelled items only when asked.
QString PecasVenda(const TVendaDto &venda, bool comCancelados);

// The inputs read where they live: the company record, the settings table (the extra remark,
// fine and interest, and the receivables of a finalised sale), the receipt printer's message of
// the settings file, the current moment.
TImpressaoVendaDados LerDadosImpressaoVenda(const TVendaDto &venda, TTipoRelatorio tipo, int copias,
                                            TConexao &conexao);

// The receivables of the sale's fiscal movement, cancelled ones and remainders left out, by due
// date. Raises Exception when the query fails.
QList<TParcelaImpressa> LerParcelasVenda(TConexao &conexao, qint64 idVenda);

// The two matrix layouts as the bytes sent to the printer, every copy included.
QByteArray TextoContinuoVenda(const TImpressaoVendaDados &dados);
QByteArray TextoBobinaVenda(const TImpressaoVendaDados &dados);

// The matrix printers of the "IMPRESSORAMATRICIAL" settings, names and ports in the same order,
// for the printout dialogs' choice. Raises Exception, prefixed with `origem`, when the query fails.
void LerImpressorasMatriciais(TConexao &conexao, const QString &origem, QStringList &nomes, QStringList &portas);

// Writes a matrix job to the port of an "IMPRESSORAMATRICIAL" setting: an absolute path is a
// file (created or replaced) or a character device (opened write-only, never created nor
// truncated; anything else there is refused); another name is a print queue. Raises Exception
// with the cause; the file is closed on every path.
void GravarImpressoraMatricial(const QString &porta, const QByteArray &bytes);

// Builds the receipt into the printer's buffer (once; the caller prints it per copy).
void MontarReciboVenda(AMiniImpressora &impressora, const TImpressaoVendaDados &dados);
// The receipt on the workstation's receipt printer, once per copy. False, with nothing done,
// when the settings file names no receipt printer; raises when the printer cannot be made or
// does not print.
bool ImprimirReciboVenda(const TImpressaoVendaDados &dados);
