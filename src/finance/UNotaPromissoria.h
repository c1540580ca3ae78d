// The promissory note of one debt: the data its caller fills in (the note, the debtor who signs
// it and the creditor), the texts built from them (the due date and the value written out in
// words), the page texts, the lines of the matrix roll in Windows-1252 and the note on the
// receipt printer, and the printer kinds it shares with the account receipt.
#pragma once

#include "core/Currency.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

class AMiniImpressora;

// The printer kinds of the note, in list order: the receipt's four and the receipt printer.
enum TTipoImpressaoNota {
    tinA4 = 0,
    tinA5 = 1,
    tinMatricialContinuo = 2,
    tinMatricialBobina = 3,
    tinMiniImpressora = 4
};

struct TNota
{
    qint64 Numero = 0;
    QDate Emissao;
    QDate Vencimento;
    Currency Valor;
};

// One party of the note.
struct TPessoaNota
{
    QString Nome, CpfCnpj, Estado, Cidade, Bairro, Logradouro, Numero;
};

class TNotaPromissoria
{
public:
    static QStringList TiposImpressao();
    // A stored kind as the note uses it: one outside the list counts as A4, as the receipt
    // counts it, so that "Imprimir" never prints nothing without a word.
    static int TipoValido(int tipo);

    // "5 de Março de 2025" (the day without a leading zero, the month by name).
    static QString DataPorExtenso(const QDate &data);
    // The value with thousands separator and 2 decimals, no currency sign: "1.234,50".
    static QString ValorTexto(const TNota &nota);
    // "Quinhentos Reais" and so on.
    static QString ValorExtenso(const TNota &nota);
    // The debtor's street, number, district, city and state: "Rua A, 45, Centro, Campinas-SP".
    static QString Endereco(const TPessoaNota &p);
    // The creditor's "City - UF".
    static QString PagavelEm(const TPessoaNota &credor);
    // The number to 10 digits (page) or 7 (roll).
    static QString Numero(const TNota &nota, int digitos);
    // The page paragraph before the value in words: "A(os) Cinco dia(s) de Março de ...: ".
    static QString ParagrafoPagina(const TNota &nota, const TPessoaNota &credor);
    // The roll's paragraph with the value in words run into it (accents kept).
    static QString ParagrafoBobina(const TNota &nota, const TPessoaNota &credor);

    // The roll's lines after the first (the printer commands), 48 columns.
    static QStringList LinhasBobina(const TNota &nota, const TPessoaNota &emitente, const TPessoaNota &credor);
    // The whole roll job: ESC "M" SI, then every line ended by CR LF, in Windows-1252.
    static QByteArray BytesBobina(const TNota &nota, const TPessoaNota &emitente, const TPessoaNota &credor);
    // The note on the receipt printer: the logo, the roll's lines with their accents, the banner
    // centred, expanded, bold and double height, the signature caption right-aligned, one empty
    // line at the end; then printed without emptying the buffer first. Raises what the driver
    // raises.
    static void ImprimirMiniImpressora(AMiniImpressora &impressora, const TNota &nota, const TPessoaNota &emitente,
                                       const TPessoaNota &credor);
};
