// The coupon extract's shared pieces: the texts both layouts print (values, the access key in
// groups, the consumer line, the QR content) and the seam through which the page layout, a
// print unit of the widgets library, is reached for the makers that print through the print
// system (2 and 6). The program's start installs the page printer; the engine never sees it.
#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <functional>
#include <vector>

class TCFe;
class TCFeCanc;

namespace USatExtrato {

QString Valor(Currency v);
// Two decimals, three when the third one is not zero.
QString ValorUnitario(Currency v);
// The access key's digits in groups of four.
QString Grupos(const QString &chave);
// "CONSUMIDOR NÃO IDENTIFICADO", or the consumer's CNPJ (14 digits) or CPF.
QString Documento(const QString &cnpjCpf);
// Identifier digits | yyyyMMddHHmmss | total | consumer document | QR signature.
QString ConteudoQR(const QString &id, const QDate &d, const QTime &h, Currency total, const QString &doc,
                   const QString &assinatura);

} // namespace USatExtrato

// A line of the extract and how it prints: plain, centred, a centred title in bold, condensed,
// or a centred Code 128 barcode or QR code of its text.
enum class TEstiloLinhaExtrato { Texto, Centro, Titulo, Condensado, Code128, QRCode };
struct TLinhaExtrato
{
    TEstiloLinhaExtrato Estilo;
    QString Texto;
};
// The lines of the extract of a sale coupon and of a cancellation coupon, both layouts alike.
std::vector<TLinhaExtrato> ExtratoVenda(const TCFe &c);
std::vector<TLinhaExtrato> ExtratoCancelamento(const TCFeCanc &c);

// One page extract to print: the sale coupon or the cancellation coupon (the other is null),
// with what the settings say of its printing.
struct TExtratoPagina
{
    const TCFe *Venda = nullptr;
    const TCFeCanc *Cancelamento = nullptr;
    QString Impressora;   // the settings' printer name (empty: the default printer)
    bool Preview = false; // the extract preview switch
    QString Sistema;      // the software house's name
    QString Site;         // its web address
    int LarguraBobina = 275; // the roll's width in pixels of 96 per inch
};

// Prints a page extract; a failure is raised (the caller shows it).
using TImpressaoExtratoPagina = std::function<void(const TExtratoPagina &extrato)>;
// Installs the page printer; the previous one is returned. Without one the page makers'
// extract fails with a message.
TImpressaoExtratoPagina SetImpressaoExtratoPagina(TImpressaoExtratoPagina impressao);
