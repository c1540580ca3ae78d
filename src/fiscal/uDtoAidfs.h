// A numbering authorisation (a row of aidfs) in memory, with the check of a note number and
// date against its range and validity, and the owning list in which several travel.
#pragma once

#include "core/DateHelpers.h"
#include "core/uObjList.h"
#include "core/uReturnCustom.h"

#include <QDate>
#include <QString>

class TAidfDto
{
public:
    // Texts empty, numbers 0, dates the zero date.
    void Clear() { *this = TAidfDto(); }

    // Whether a note with this number and date may be numbered here: the range first, then
    // the validity; the first failing test gives the message. The last number used is not
    // consulted. Never raises.
    TReturnBoolean CanInsertInvoice(int numero, const QDate &data) const;

    QString Aidf; // the authorisation's number as issued
    QDate DtFim = Datas::ZeroDate();
    QDate DtInicio = Datas::ZeroDate();
    QString Especie;
    int IdAidf = 0;
    int NumFinal = 0;
    int NumInicial = 0;
    QString Serie;
    int UltimoNumero = 0;
};

class TListaAidfs : public TObjLst<TAidfDto>
{
public:
    TListaAidfs() : TObjLst<TAidfDto>(true) {}
    TAidfDto *GetObject(qsizetype aIndex) const { return Items(aIndex); }
    TAidfDto *Objects(qsizetype aIndex) const { return Items(aIndex); }
    // The record at aIndex is freed; aItem, owned from now on, takes its place.
    void SetObject(qsizetype aIndex, TAidfDto *aItem);
};
