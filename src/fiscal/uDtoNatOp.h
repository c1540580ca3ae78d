// A nature of operation (a row of nat_op) in memory: its description, entry or exit, the text
// for the note and whether its notes alter the products.
#pragma once

#include <QString>

class TNatOpDto
{
public:
    // IdNatOp 0, texts empty.
    void Clear() { *this = TNatOpDto(); }

    int IdNatOp = 0;
    QString Descricao;
    QString Tipo; // "E" entry, "S" exit
    QString Obs;
    QString AlteraProduto; // "S" or "N"
};
