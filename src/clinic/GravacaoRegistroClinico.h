// What every clinical record (a consultation, a stay) saves the same way: the sample with its
// exams, the prescriptions and the dose applications of the record's item, under the sale that
// carries them, in one unit of work that puts every object back as it was when it fails. The
// rows another workstation deleted while the record was open are left out and told. A kind of
// record derives from it and adds its own steps; nothing here knows a widget.
#pragma once

#include "clinic/Dto.Amostras.h"
#include "clinic/Dto.AmostrasExames.h"
#include "clinic/Dto.Aplicacoes.h"
#include "clinic/Dto.ReceituarioPet.h"
#include "core/Currency.h"
#include "core/UReservaChaves.h"
#include "core/uObjList.h"
#include "core/uReturnCustom.h"
#include "petshop/Dto.ItensVendas.h"
#include "petshop/Dto.Vendas.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TConexao;
class TDto;

class TGravacaoRegistroClinico
{
public:
    explicit TGravacaoRegistroClinico(TConexao *aConector);
    virtual ~TGravacaoRegistroClinico();

    // The screen's objects, none owned here. Amostra is needed only when an exam is not rapid.
    DtoVendas::TVendasDto *Venda = nullptr;
    DtoAmostras::TAmostrasDto *Amostra = nullptr;
    TObjLst<DtoAmostrasExames::TAmostrasExamesDto> *Exames = nullptr;
    TObjLst<DtoReceituarioPet::TReceituarioPetDto> *Receituario = nullptr;
    TObjLst<DtoAplicacoes::TAplicacoesDto> *Aplicacoes = nullptr;
    // The sale's other items, read for the total and never written.
    TObjLst<DtoItensVendas::TItemVendaDto> *Outros = nullptr;
    // Stored prescriptions and doses taken off the record's tabs, deleted by the save (a
    // prescription's stored doses go with it, by the schema's cascade). Left by a "Cancelar", they
    // stay stored with the sale's total that counts them: the total is written only here.
    TObjLst<DtoReceituarioPet::TReceituarioPetDto> *ReceituarioApagado = nullptr;
    TObjLst<DtoAplicacoes::TAplicacoesDto> *AplicacoesApagadas = nullptr;

    // After a successful save: the stored exams, prescriptions and applications of the record that
    // another workstation deleted while it was open ("a prescrição de ANTIBIOTICO"). They were left
    // out of the save and taken off their lists; the rest was saved.
    QStringList Apagados;
    // The notice of Apagados for the vet; empty when nothing was deleted meanwhile.
    QString AvisoApagados() const;

    // The steps of one save, run in order while the ones before succeeded; the counter is the
    // number the last numbered item took.
    class TPassos
    {
    public:
        bool Passo(const TReturnBoolean &aResultado);
        bool Contar(const TReturnInteger &aResultado);
        qint32 Contador = 0;
        bool Falhou = false;
        QString Erro;
    };

protected:
    // The exams not cancelled, the applications not cancelled and the other items not flagged
    // cancelled; prescriptions carry no value.
    Currency TotalItens() const;

    // Locks the stored rows of the record's lists and notes those that are gone; a new
    // application linked to a prescription that is gone looks for another of its medicine. Runs
    // inside the unit of Gravar.
    void ConferirItensGravados();
    bool Apagado(const TDto *aDto) const { return fApagados.contains(aDto); }
    bool HaApagados() const { return !fApagados.isEmpty(); }

    // The sample of the record's item aIdVendaItem (collected on aColeta) when an exam needs one,
    // then each exam in list order under the sale, at aDataHora, numbered on from aContador. The
    // stored exams are written now, the new ones wait for InserirItens (they go in with the
    // applications, in one statement); the unit's end writes them if no step did.
    TReturnInteger SalvarExamesDo(qint32 aContador, qint64 aIdVendaItem, const QDate &aColeta,
                                  const QDateTime &aDataHora);
    // Deletes AplicacoesApagadas, then ReceituarioApagado, each under the lock of its rows; a row
    // another workstation deleted meanwhile is gone already. With aAplicadasFicam a dose applied,
    // meanwhile too, is never deleted: it refuses the save (and so does a prescription with one).
    TReturnBoolean ApagarRemovidosDo(bool aAplicadasFicam);
    // Each prescription in list order, of the record's item aIdVendaItem: they get their keys
    // before the applications are posted. The new ones go in one statement.
    TReturnBoolean SalvarReceituarioDo(qint64 aIdVendaItem);
    // The new exams waiting since SalvarExamesDo, then aNovos (new sale items too), inserted in
    // that order.
    TReturnBoolean InserirItens(const QList<TDto *> &aNovos = {});

    // Inserts the new records aNovos (all of one table) in list order, a bounded number of rows a
    // statement, each row's unset columns at their defaults; they are recorded after it. Their keys
    // come from the save's reserve (ReservarChaves), or from one call of the key function when it
    // holds too few. The rows' triggers (the journal) run for each row as for single inserts.
    TReturnBoolean InserirNovos(const QList<TDto *> &aNovos);
    // The keys of the frame's new rows (the sample when an exam needs one, the exams, the
    // prescriptions, the applications) besides aProprios (the kind's), asked in one call; kept
    // until the save ends.
    void ReservarChaves(const QList<TReservaChaves::TPedido> &aProprios);
    // A dose without a prescription takes the first prescription of its medicine, or none.
    void VincularReceita(DtoAplicacoes::TAplicacoesDto &aAplicacao) const;

    // The photograph of one more object of the kind's own (the sale, the sample and the lists'
    // objects are taken by the frame).
    virtual void FotografarProprios() {}
    void Guardar(TDto *aDto);

    // aPassos in one unit of work of the shared connection, then kept (committed when no other
    // window's work is pending). On failure the unit is undone and every object the save touched is
    // put back as it was before, keys and states included, so that the next save redoes exactly
    // what was lost; the result carries the failing step's message, or aFalha when it had none
    // and aFalha is given.
    TReturnBoolean Gravar(const std::function<void(TPassos &)> &aPassos, const QString &aFalha = QString());

    TConexao *fConector;

private:
    void Fotografar();
    void Restaurar();
    void TirarApagados();

    bool PrecisaAmostra() const;

    std::vector<std::pair<TDto *, std::unique_ptr<TDto>>> fFotos;
    // The new exams SalvarExamesDo left for InserirItens.
    QList<TDto *> fExamesNovos;
    std::unique_ptr<TReservaChaves> fChaves;
    QSet<const TDto *> fApagados;
    QStringList fApagadosNomes;
};
