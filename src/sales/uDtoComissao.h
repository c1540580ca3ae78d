// One commission of a person (a row of comissoes) and the owning list of a sale's commission
// rows, searched by the person who earns them.
#pragma once

#include "core/Currency.h"
#include "core/DateHelpers.h"
#include "core/uObjList.h"

#include <QDate>
#include <QString>
#include <QtGlobal>

class TComissaoDto
{
public:
    // Every field 0, empty or the zero date.
    void Clear() { *this = TComissaoDto(); }

    QDate DtBase = Datas::ZeroDate();       // the day it was earned
    QDate DtFechamento = Datas::ZeroDate(); // the day it was closed; the zero date while open
    QString Historico;
    qint64 IdComissao = 0; // 0: not written yet
    qint64 IdConta = 0;    // the receivable it belongs to
    int IdVendedor = 0;    // the person who earns it
    QString Status;        // "A" open, "C" cancelled, "G" generated
    QString Tipo;          // "C" credit, "D" debit
    Currency Valor;
};

class TListaComissaoDto : public TObjLst<TComissaoDto>
{
public:
    TListaComissaoDto() : TObjLst<TComissaoDto>(true) {}

    TComissaoDto *GetObject(qsizetype Index) const { return Items(Index); }
    // The row at Index is freed; Item, owned from now on, takes its place.
    void SetObject(qsizetype Index, TComissaoDto *Item);
    // The first row of that person; null when none.
    TComissaoDto *Find(int idVendedor) const;
};
