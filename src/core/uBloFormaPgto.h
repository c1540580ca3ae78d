// Reads the shop's payment types (tipo_pg) into payment lines, one per type, from which a sale's
// own lines are copied.
#pragma once

#include "core/uDtoFormaPgto.h"

#include <QString>
#include <QtGlobal>
#include <memory>

class TConexao;

class TFormaPgtoBlo
{
public:
    // Keeps the connection (not owned); owns nothing.
    explicit TFormaPgtoBlo(TConexao &conector) : fConector(conector) {}

    // A new list (the caller's) with one line per row of tipo_pg, in code order: code and name,
    // idPessoa as the financial company (0 when empty), Parcelado for "S" exactly, taxa, and the
    // payment kind and TEF flag from tPag. Empty when the table has none; a database error
    // raises core's Exception with the server's message.
    std::unique_ptr<uDtoFormaPgto::TListaFormaPgto> GetListaFormaPgto() const;

    // tPag as the line's payment kind: its whole number, 1 when it holds none (empty, not a
    // number, or outside 0 to 255).
    static quint8 TipoNFCeDoTPag(const QString &tPag);
    // Whether tPag names a kind paid through the card-payment client: credit card (3), debit
    // card (4) or one of the four vouchers (10 to 13).
    static bool TEFDoTPag(const QString &tPag);

private:
    TConexao &fConector;
};
