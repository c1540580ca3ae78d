// Table access of the movement header over its data object: the select with the operator's
// name joined in, the issued movement of a sale, the movements of a filter, and the delete of
// one movement (its items and referenced documents go with it by their cascading keys). The
// movement writer of unit uBloMovimentacao bears the same class name in its own namespace.
#pragma once

#include "core/uBLO.h"
#include "fiscal/Dto.Movimentacao.h"

#include <QStringList>
#include <QtGlobal>

namespace BloMovimentacao {

class TMovimentacaoBlo : public TBLO<DtoMovimentacao::TMovimentacaoDto>
{
public:
    using TBLO<DtoMovimentacao::TMovimentacaoDto>::TBLO;

    // Every mapped column, movimentacao.idOperador once more and a.nomeExibicao AS nomeOperador,
    // from movimentacao LEFT JOIN acesso_operadores: a movement without a known operator comes
    // back with an empty NomeOperador.
    QStringList GetDefaultSelect() override;
    // The one movement of the sale with stMov "E"; any other count fails with
    // "A quantidade de registros de movimentacao encontrada diverge de um.".
    TReturnCustom<DtoMovimentacao::TMovimentacaoDto> SelectByIdVenda(qint64 idVenda);
    // The movements dated within the range whose finNFe, modoMov, stMov and tpNota hold the
    // filter's codes, each rendered as its column stores it.
    TReturnObjLst<DtoMovimentacao::TMovimentacaoDto>
    Select(const DtoMovimentacao::TFiltroMovimentacao &aFiltroMovimentacao);
    // Deletes the header row; the server's message on failure.
    TReturnBoolean DeleteByMovimentacao(qint64 idMovimentacao);
};

} // namespace BloMovimentacao
