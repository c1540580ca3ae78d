// The rules of the model-2 paper consumer note that need no screen: the entry field's text read
// as a quantity and a product code, the next item number, the emission-date window, and the
// save: the header checks, then the number checked against the authorisation and against the
// movements of that authorisation while its row is locked, so that two saves of one number (a
// second workstation, or the same form saved twice) never both write. Nothing here commits.
#pragma once

#include "core/Currency.h"
#include "core/uReturnCustom.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <functional>

class TConexao;
class TAidfDto;
class TMovimentacao;

namespace uBloMovimentacao {
class TMovimentacaoBlo;
}

namespace RegrasNfvc {

// "25" is one of code 25, "3*25" three, "2,5*25" two and a half; a quantity or a code that is no
// number reads as 0.
struct TEntrada
{
    Currency Qtde;
    qint64 Codigo = 0;
};
TEntrada LerEntrada(const QString &texto);

// The next item number: above every item of the list, cancelled ones included.
int ProximoItem(const TMovimentacao &documento);

// Whether the emission date lies within 12 calendar months of today, both ends included.
bool DataAceitavel(const QDate &emissao, const QDate &hoje);

// What the save needs besides the document the writer holds.
struct TNfvc
{
    int IdNatOp = 0;
    const TAidfDto *Aidf = nullptr;
    QString CodCfop;
    int Numero = 0;
    QDate Emissao;
    QTime Hora;
    bool Cancelada = false;
};

// Where a refused check sends the focus.
enum class TCampo { Nenhum, Natureza, Aidf, Cfop, Emissao, Lancamento, Numero };
struct TResultado
{
    bool Gravado = false;
    QString Mensagem;
    bool Erro = false; // an error box (else an information box)
    TCampo Campo = TCampo::Nenhum;
};

// The header checks (nature, AIDF, CFOP, date window, at least one item unless cancelled, the
// authorisation's range and validity), in this order; an empty message when all pass.
TResultado Conferir(const uBloMovimentacao::TMovimentacaoBlo &blo, const TNfvc &nota, const QDate &hoje);
// Sets the document's fields (kind "NVC", exit, normal purpose, "C" or "E", dates, nature,
// authorisation and number).
void Preencher(uBloMovimentacao::TMovimentacaoBlo &blo, const TNfvc &nota);
// On the open transaction: the authorisation's row locked, the number checked against the other
// movements of that authorisation, then the document written. `confirmar` is asked ("Deseja
// emitir a NFVC?") between the check and the write; false there writes nothing.
TResultado Gravar(TConexao &conexao, uBloMovimentacao::TMovimentacaoBlo &blo, const TNfvc &nota,
                  const std::function<bool()> &confirmar);

} // namespace RegrasNfvc
