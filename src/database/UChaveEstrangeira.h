// One foreign key of the schema model with its column pairs.
#pragma once

#include <QList>
#include <QString>

// Referential action; SetDefault is written as Restrict by the driver.
enum TOption { NoAction, Cascade, SetNull, Restrict, SetDefault };

// Detail column first, as a definition reads: "detail references master (column)".
struct TPar
{
    QString CampoDetalhe{}; // column of the table that holds the key
    QString CampoMestre{};  // column of the referenced table
};

struct TChaveEstrangeira
{
    QString Nome{};
    QString TabelaMestre{};
    QList<TPar> Pares{};
    TOption OnDelete = NoAction;
    TOption OnUpdate = NoAction;
    // The table that holds the key; left empty in a definition, it becomes the name of the
    // table whose list holds the key when the table is added to the model.
    QString TabelaDetalhe{};

    // Appends the pair (an empty one when none is given); the result is the new `Par`.
    TPar &AddPar(const TPar &par = TPar())
    {
        Pares << par;
        return Pares.last();
    }
    TPar &Par() { return Pares.last(); }
};
