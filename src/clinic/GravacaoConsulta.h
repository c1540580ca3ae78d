// Saving a consultation whole: the sale that carries it, the vital signs at the visit and at the
// return, the consultation item, its schedule row, then what every clinical record saves (the
// sample with its exams, the prescriptions and the dose applications), in that order, in one unit
// of work of the shared connection. The record screen hands in its objects and what its boxes
// show; nothing here knows a widget.
#pragma once

#include "clinic/Blo.SinaisVitais.h"
#include "clinic/Dto.Consultas.h"
#include "clinic/Dto.SinaisVitais.h"
#include "clinic/GravacaoRegistroClinico.h"
#include "core/Currency.h"
#include "core/uReturnCustom.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QtGlobal>

class TConexao;

// What the record screen's boxes hold at "Salvar".
struct TCamposConsulta
{
    qint32 IdCliente = 0;
    QString Cliente;
    qint32 IdVeterinario = 0;
    QString Veterinario;
    qint32 IdPet = 0;
    QString Pet;
    qint64 IdProduto = 0;
    QString Produto;
    QDate Data;
    // The key of the chosen hour entry read as a time; invalid when none is chosen.
    QTime Hora;
    // The index of the status entry (a DtoConsultas::TStatus).
    qint32 Status = 0;
    QString Queixa;
    QString Dieta;
    QString Anamnese;
    QString ExameFisico;
    QString Diagnostico;
    Currency Peso;
    Currency Temp;
    double PressaoSis = 0;
    double PressaoDia = 0;
    double FC = 0;
    // The return: a date and time only when one is given.
    QDateTime Retorno;
    Currency PesoRet;
    Currency TempRet;
    double PressaoSisRet = 0;
    double PressaoDiaRet = 0;
    double FCRet = 0;
    QString AnamneseRet;

    // The date at the hour; with no hour the date at 00:00.
    QDateTime DataHora() const;
    bool TemRetorno() const;
    BloSinaisVitais::TSinaisMedidos Sinais() const;
    BloSinaisVitais::TSinaisMedidos SinaisRetorno() const;
    // Empty when the visit's signs, and the return's when a return is given, are all accepted;
    // else the first refused, the return's with "Retorno: " before it.
    QString ConferirSinais() const;
};

class TGravacaoConsulta : public TGravacaoRegistroClinico
{
public:
    explicit TGravacaoConsulta(TConexao *aConector);

    // The screen's objects besides the frame's (Venda, Amostra and the lists), none owned here.
    // Venda, Consulta and SinaisVitais must be set; SinaisVitaisRet is needed only with a return.
    DtoConsultas::TConsultasDto *Consulta = nullptr;
    DtoSinaisVitais::TSinaisVitaisDto *SinaisVitais = nullptr;
    DtoSinaisVitais::TSinaisVitaisDto *SinaisVitaisRet = nullptr;
    TCamposConsulta Campos;

    // Vital signs outside the ranges a clinic accepts are refused before anything is written.
    // Then every step in order in one unit of work (the frame's Gravar): on failure nothing stays
    // and the objects are as before; rows another workstation deleted meanwhile are left out and
    // told (Apagados).
    TReturnBoolean Salvar();

    // The steps; each needs the unit of Salvar around it. The counter is the number the last
    // numbered item took.
    // The first step: the stored sale and consultation locked and read again. Refused when the
    // sale is no longer open, or when another workstation wrote either of them since this one
    // read them (its work is not overwritten). The stored rows of the lists are locked too: those
    // another workstation deleted are left out of the save (see Apagados).
    TReturnBoolean ConferirGravados();
    // The keys of every new row of the save, taken in one call.
    TReturnBoolean ReservarChavesConsulta();
    TReturnInteger SalvarVenda();
    TReturnBoolean SalvarSinaisVitais();
    TReturnInteger SalvarConsulta(qint32 aContador);
    TReturnBoolean SalvarAgenda();
    TReturnInteger SalvarExames(qint32 aContador);
    // The prescriptions and doses taken off the tabs deleted (the frame's ReceituarioApagado and
    // AplicacoesApagadas); a dose applied at the visit may be taken off too.
    TReturnBoolean ApagarRemovidos();
    TReturnBoolean SalvarReceituario();
    TReturnInteger SalvarAplicacoes(qint32 aContador);

    // The sale's total: the consultation unless cancelled, then the frame's items.
    Currency Total() const;

protected:
    void FotografarProprios() override;

private:
    // The consultation item was inserted by this save: it has no schedule row to read.
    bool fConsultaNova = false;
};
