// The birthdays of a window of days of the year: the living pets, or the persons, born on a day
// whose month and day (month x 100 + day) lie between those of the window's two ends, whatever
// the year; one row per pet and owner, with the owner's contacts and address.
#pragma once

#include "core/uBLO.h"
#include "core/uDTO.h"
#include "core/uObjList.h"
#include "core/uReturnCustom.h"

#include <QDate>
#include <QString>

// One row of the birthday list.
class TAniversarianteDto : public TDto
{
public:
    TDateField Nascimento{this, QStringLiteral("Nascimento"), QStringLiteral("Nascimento"), TKeyField::Normal, QDate()};
    TStringField Cliente{this, QStringLiteral("Cliente"), QStringLiteral("Cliente"), TKeyField::Normal, QString(), 60};
    TStringField Pet{this, QStringLiteral("Pet"), QStringLiteral("Pet"), TKeyField::Normal, QString(), 50};
    // tel + " / " + cel
    TStringField Contatos{this, QStringLiteral("Contatos"), QStringLiteral("Contatos"), TKeyField::Normal, QString(),
                          32};
    // logradouro, numero, bairro, cidade-uf, cep, complemento
    TStringField Endereco{this, QStringLiteral("Endereco"), QStringLiteral("Endereco"), TKeyField::Normal, QString(),
                          150};

    QString GetTableName() const override;
    std::unique_ptr<TDto> Create() const override;
};

// Which list: the values are the ones the screen stores as its last choice.
enum class TListaAniversariantes : int { Pets = 0, Clientes = 1 };

class TAniversariantes
{
public:
    // The number a date's birthday is compared by: month x 100 + day (29 February is 229).
    static int DiaDoAno(const QDate &aData);
    // The window a screen opens with on aHoje: from the day before to six days ahead.
    static void JanelaPadrao(const QDate &aHoje, QDate &aInicio, QDate &aFim);

    // Empties aLista and fills it with the rows of the list for the window from aInicio to aFim
    // (only their months and days count). A window whose start lies after its end in the
    // calendar runs over the year's end. Pets: the pets without a date of death, each with each
    // owner (one row with empty person columns when it has none), oldest first. Persons: every
    // person, each with each of its pets, dead or alive (one row when it has none), oldest first.
    // Texts longer than their column are cut to it. aDestino owns its objects.
    static TReturnBoolean Listar(TConector *aConector, TListaAniversariantes aLista, const QDate &aInicio,
                                 const QDate &aFim, TObjLst<TAniversarianteDto> &aDestino);
};
