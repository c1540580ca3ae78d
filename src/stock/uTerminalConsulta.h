// The price table of the shop floor's price-check terminals: "PRICETAB.TXT", one line per
// active product with a barcode, "barcode|name|R$ price|", in Windows-1252 with CR LF.
#pragma once

#include "core/uReturnCustom.h"

#include <QString>

class TConexao;

class TTerminalGertec
{
public:
    // Reads from `conexao` (not owned).
    explicit TTerminalGertec(TConexao &conexao);

    // Rewrites "PRICETAB.TXT" in the folder `pasta` (with or without its final separator) and
    // tells the outcome in `resultado`: the folder missing, no product to export, or the file
    // written. Database and file errors are raised.
    void Salvar(const QString &pasta, TReturnBoolean &resultado);

    // The line of one product: barcode, name ("|" and control characters as blanks) and
    // "R$ " with the price in two decimals and a comma, each followed by "|".
    static QString Linha(const QString &codBarras, const QString &nome, const QString &valVenda);

private:
    TConexao &fConector;
};
