// Saving a consultation whole: the sale that carries it, the vital signs at the visit and at the
// return, the consultation item, its schedule row, the sample with its exams, the prescriptions and
// the dose applications, in that order, in one unit of work of the shared connection. The record
// screen hands in its objects and what its boxes show; nothing here knows a widget.
#pragma once

#include "clinic/Dto.Amostras.h"
#include "clinic/Dto.AmostrasExames.h"
#include "clinic/Dto.Aplicacoes.h"
#include "clinic/Dto.Consultas.h"
#include "clinic/Dto.ReceituarioPet.h"
#include "clinic/Dto.SinaisVitais.h"
#include "core/Currency.h"
#include "core/uObjList.h"
#include "core/uReturnCustom.h"
#include "petshop/Dto.ItensVendas.h"
#include "petshop/Dto.Vendas.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QtGlobal>
#include <memory>
#include <vector>

class TConexao;
class TDto;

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
};

class TGravacaoConsulta
{
public:
    explicit TGravacaoConsulta(TConexao *aConector);

    // The screen's objects, none owned here. Venda, Consulta and SinaisVitais must be set;
    // SinaisVitaisRet is needed only with a return, Amostra only when an exam is not rapid.
    DtoVendas::TVendasDto *Venda = nullptr;
    DtoConsultas::TConsultasDto *Consulta = nullptr;
    DtoSinaisVitais::TSinaisVitaisDto *SinaisVitais = nullptr;
    DtoSinaisVitais::TSinaisVitaisDto *SinaisVitaisRet = nullptr;
    DtoAmostras::TAmostrasDto *Amostra = nullptr;
    TObjLst<DtoAmostrasExames::TAmostrasExamesDto> *Exames = nullptr;
    TObjLst<DtoReceituarioPet::TReceituarioPetDto> *Receituario = nullptr;
    TObjLst<DtoAplicacoes::TAplicacoesDto> *Aplicacoes = nullptr;
    // The sale's other items, read for the total and never written.
    TObjLst<DtoItensVendas::TItemVendaDto> *Outros = nullptr;
    TCamposConsulta Campos;

    // Blood pressures out of range are refused before anything is written. Then every step in
    // order in one unit of work, then kept (committed when no other window's work is pending). On
    // failure the unit is undone and every object the save touched is put back as it was before,
    // keys and states included, so that the next save redoes exactly what was lost; the result
    // carries the failing operation's message.
    TReturnBoolean Salvar();

    // The steps; each needs the unit of Salvar around it. The counter is the number the last
    // numbered item took.
    // The first step: the stored sale and consultation locked and read again. Refused when the
    // sale is no longer open, or when another workstation wrote either of them since this one
    // read them (its work is not overwritten).
    TReturnBoolean ConferirGravados();
    TReturnInteger SalvarVenda();
    TReturnBoolean SalvarSinaisVitais();
    TReturnInteger SalvarConsulta(qint32 aContador);
    TReturnBoolean SalvarAgenda();
    TReturnInteger SalvarExames(qint32 aContador);
    TReturnBoolean SalvarReceituario();
    TReturnInteger SalvarAplicacoes(qint32 aContador);

    // The sale's total: the consultation unless cancelled, exams and applications not cancelled,
    // other items not flagged cancelled; prescriptions carry no value.
    Currency Total() const;

private:
    void Fotografar();
    void Restaurar();

    TConexao *fConector;
    std::vector<std::pair<TDto *, std::unique_ptr<TDto>>> fFotos;
};
