// One column of the schema model. Table definitions write a column as one row that reads like
// a column table: name, type, size, decimals, null kind, sign, default, key, comment.
#pragma once

#include <QString>
#include <QtGlobal>

// The ordinal is the value that definitions pass; the MySQL type of each is the driver's.
enum TTipo {
    tpInteger,
    tpString,
    tpBigInt,
    tpFloat,
    tpDecimal,
    tpBool,
    tpDate,
    tpTime,
    tpText,
    tpMediumText,
    tpSmallInt,
    tpTinyInt,
    tpDateTime,
    tpTimeStampUp, // set by the server on insert and on every update
    tpLogBlob,
};

enum TObrigatoriedade { Nulo, NaoNulo, AutoInc };

// Named flags rather than bare Booleans, so that a column row says what it means; both
// convert to bool where the driver reads them.
enum TSemSinal : bool { Signed = false, Unsigned = true };
enum TChavePrimaria : bool { NoKey = false, PK = true };

struct TCampo
{
    QString Nome{};
    TTipo Tipo = tpInteger;
    qint32 Tamanho = 0; // length of a tpString, precision of a tpDecimal; ignored otherwise
    qint8 Decimais = 0; // scale of a tpDecimal; ignored otherwise
    TObrigatoriedade Obrigatoriedade = Nulo;
    TSemSinal SemSinal = Signed;
    QString ValorPadrao{};                // empty: no default
    TChavePrimaria ChavePrimaria = NoKey; // key columns keep the order of the columns
    QString Comentario{};                 // empty: no comment
};
