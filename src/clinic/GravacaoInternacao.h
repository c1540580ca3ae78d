// Saving a hospitalisation whole: the sale that carries it, the stay's item posted before and
// after its deposit account, the deposit as a paid receivable, on discharge the credit the
// deposit did not use, on cancellation the deposit's reversal, then the follow-ups, the sample
// with its exams, the prescriptions and the dose applications, and the remembered deposit, in one
// unit of work of the shared connection. Also the totals the record screen shows. The record
// screen hands in its objects; nothing here knows a widget.
#pragma once

#include "clinic/Dto.Acompanhamento.h"
#include "clinic/Dto.Amostras.h"
#include "clinic/Dto.AmostrasExames.h"
#include "clinic/Dto.Aplicacoes.h"
#include "clinic/Dto.Internacao.h"
#include "clinic/Dto.ReceituarioPet.h"
#include "clinic/Dto.SinaisVitais.h"
#include "clinic/GravacaoRegistroClinico.h"
#include "core/Currency.h"
#include "core/uObjList.h"
#include "core/uReturnCustom.h"
#include "petshop/Dto.ItensVendas.h"
#include "petshop/Dto.Vendas.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <vector>

class TConexao;
class TDM1;
class TDto;

class TGravacaoInternacao : public TGravacaoRegistroClinico
{
public:
    // aDM: the data module whose shared datasets the account poster writes (nullptr: the
    // program's); its connection is aConector.
    explicit TGravacaoInternacao(TConexao *aConector, TDM1 *aDM = nullptr);

    // The screen's objects besides the frame's (Venda, Amostra and the lists), none owned here.
    // Venda and Internacao must be set.
    DtoInternacao::TInternacaoDto *Internacao = nullptr;
    // Stored doses the schedule no longer wants: cancelled by the save (an applied one is left).
    TObjLst<DtoAplicacoes::TAplicacoesDto> *AplicacoesDescartadas = nullptr;
    TObjLst<DtoAcompanhamento::TAcompanhamentoDto> *Acompanhamentos = nullptr;
    // The vital signs typed for a follow-up, written just before it (and only then, so that a
    // screen left without saving leaves no row behind).
    QHash<const DtoAcompanhamento::TAcompanhamentoDto *, DtoSinaisVitais::TSinaisVitaisDto *> SinaisVitais;

    // The stay's days and totals after the editors were copied in: at discharge the deposit is
    // the discount (a subtotal of 0 gives no discount, never a division by zero), a cancelled
    // stay is worth 0, any other has no discount; then the sale's subtotal and total.
    void Recalcular(const QDateTime &aAgora = QDateTime::currentDateTime());
    // The stay's total, exams and applications not cancelled, other items not flagged cancelled.
    Currency Total() const;

    // Every step in order in one unit of work (the frame's Gravar), then kept (committed when no
    // other window's work is pending). On failure the unit is undone and every object the save
    // touched is put back as it was before, keys and states included, so that the next save
    // writes everything again; the result carries the failing step's message, empty when the step
    // has shown its own (the register check's warning). Rows another workstation deleted meanwhile
    // are left out and told (Apagados).
    TReturnBoolean Salvar();

    // The steps; each needs the unit of Salvar around it. The counter is the number the last
    // numbered item took.
    TReturnInteger SalvarVenda();
    TReturnInteger SalvarInternacao(qint32 aContador);
    TReturnBoolean LancarCalcao();
    TReturnBoolean LancarCreditoRestante();
    TReturnBoolean EstornarCalcao();
    TReturnBoolean ApagarDiferencas();
    TReturnBoolean SalvarAcompanhamentos();
    TReturnInteger SalvarExames(qint32 aContador);
    // The frame's ReceituarioApagado and AplicacoesApagadas deleted. An applied dose is never
    // deleted: one applied meanwhile, by the board of another workstation, refuses the save.
    TReturnBoolean ApagarRemovidos();
    TReturnBoolean SalvarReceituario();
    TReturnInteger SalvarAplicacoes(qint32 aContador);

    // Why the board may not delete the stay now, read under the lock of its item row inside the
    // caller's unit; empty when it may. A stay with money on it (a deposit account not cancelled,
    // a dose applied) is refused: deleting its row would erase its prescriptions and doses and
    // leave the deposit naming an item that no longer exists. Cancelling it in the record screen
    // reverses the deposit first.
    static QString RecusaApagar(TConexao &aConector, qint64 aIdVendaItem);

    // The histories that tie the deposit account and the discharge credit to the stay's item.
    static QString HistoricoCalcao(qint64 aIdVendaItem);
    static QString HistoricoCredito(qint64 aIdVendaItem);

protected:
    void FotografarProprios() override;

private:
    TDM1 *fDM;
};
