/*
 * Builds the texts of a promissory note and lays them out as lines for a 48-column roll. The lines
 * leave by two routes: as one Windows-1252 byte job for the matrix roll, or one by one to the
 * receipt printer with their accents. Both share a single line builder, so a change to its order
 * or fixed texts reaches both. The receipt route also drops lines by position and recognises two
 * others by their text, which ties it closely to that builder.
 */
#include "finance/UNotaPromissoria.h"

#include "core/CodePages.h"
#include "core/NumberText.h"
#include "core/TextHelpers.h"
#include "devices/UMiniImpressora.h"
#include "finance/UReciboConta.h"

#include <QLocale>

namespace {

// The title literal is padded by hand to this width (8 + 7 + 4 + 21 + 8 = 48), so another width
// means padding it again, together with its copy in ImprimirMiniImpressora.
constexpr int UNotaPromissoria_Largura = 48;

// Reuses the money routine for days and years; the flag false leaves out the currency words, so 5
// gives "Cinco". The sentences around it bring their own spaces, hence the trim.
QString UNotaPromissoria_Extenso(int numero)
{
    return ValueInWords(Currency(numero), false).trimmed();
}

// The roll's lines; `plano` removes the accents of the texts marked so (the matrix roll), the
// receipt printer keeps them.
QStringList UNotaPromissoria_Linhas(const TNota &nota, const TPessoaNota &emitente, const TPessoaNota &credor,
                                    bool plano)
{
    const int w = UNotaPromissoria_Largura;
    const auto p = [plano](const QString &t) { return plano ? RemoveAccents(t) : t; };
    const QString estrelas(w, QLatin1Char('*'));
    QStringList l;
    l << QString();
    l << estrelas;
    l << QStringLiteral("        N O T A    P R O M I S S O R I A        ");
    l << estrelas;
    l << QString();
    const QString numero = QStringLiteral("N: ") + TNotaPromissoria::Numero(nota, 7);
    const QString vencimento = QStringLiteral("VENCIMENTO ") + QString::number(nota.Vencimento.day()) +
                               QStringLiteral(" de ") + p(MonthName(nota.Vencimento.month())) + QStringLiteral(" de ") +
                               QString::number(nota.Vencimento.year());
    // The gap pushes the due date to the right edge: "N: 0000123" (10) and "VENCIMENTO 5 de Março
    // de 2025" (29) leave 9 spaces. From 48 characters on the two are simply joined, which keeps
    // the count of spaces from going negative.
    l << (numero.size() + vencimento.size() >= w
              ? numero + vencimento
              : numero + QString(w - numero.size() - vencimento.size(), QLatin1Char(' ')) + vencimento);
    // "VALOR 1.234,50" has 14 characters and gets 34 spaces before it; a longer text than the
    // width would pass uncut.
    l << (QStringLiteral("VALOR ") + TNotaPromissoria::ValorTexto(nota)).rightJustified(w, QLatin1Char(' '));
    l << QString();
    // Accents are removed before the cut, so Pedacos measures the text as it will be printed.
    l << TReciboConta::Pedacos(p(TNotaPromissoria::ParagrafoBobina(nota, credor)), w);
    l << QString();
    l << TReciboConta::Pedacos(QStringLiteral("PAGAVEL EM: ") + TNotaPromissoria::PagavelEm(credor), w);
    l << TReciboConta::Pedacos(p(QStringLiteral("EMITENTE:   ") + emitente.Nome), w);
    l << QStringLiteral("CPF/CNPJ:   ") + emitente.CpfCnpj;
    l << TReciboConta::Pedacos(p(QStringLiteral("ENDERECO:   ") + TNotaPromissoria::Endereco(emitente)), w);
    l << QString() << QString() << QString();
    l << p(TNotaPromissoria::DataPorExtenso(nota.Emissao) + QStringLiteral(" ________________________"))
             .rightJustified(w, QLatin1Char(' '));
    l << QStringLiteral("                         assinatura do emitente");
    // ImprimirMiniImpressora counts on these four empty lines; change their number and its cut
    // must change too.
    l << QString() << QString() << QString() << QString();
    return l;
}

} // namespace

// The order must follow TTipoImpressaoNota, since a kind's value is its position in this list.
QStringList TNotaPromissoria::TiposImpressao()
{
    return {QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("Matricial (Contínuo)"),
            QStringLiteral("Matricial (Bobina)"), QStringLiteral("MiniImpressora")};
}

// The range test relies on the kinds running from 0 to 4 without gaps: 4 is kept, while 5 or -1
// becomes tinA4.
int TNotaPromissoria::TipoValido(int tipo)
{
    return tipo >= tinA4 && tipo <= tinMiniImpressora ? tipo : tinA4;
}

// The date must be valid: a null QDate gives 0 for day, month and year.
QString TNotaPromissoria::DataPorExtenso(const QDate &data)
{
    return QString::number(data.day()) + QStringLiteral(" de ") + MonthName(data.month()) + QStringLiteral(" de ") +
           QString::number(data.year());
}

QString TNotaPromissoria::ValorTexto(const TNota &nota)
{
    return CurrencyToTextF(nota.Valor, ffNumber, 2);
}

QString TNotaPromissoria::ValorExtenso(const TNota &nota)
{
    return ValueInWords(nota.Valor, true);
}

// The separators are fixed, so an empty part still leaves its own: without a number the text reads
// "Rua A, , Centro, Campinas-SP".
QString TNotaPromissoria::Endereco(const TPessoaNota &p)
{
    return p.Logradouro + QStringLiteral(", ") + p.Numero + QStringLiteral(", ") + p.Bairro + QStringLiteral(", ") +
           p.Cidade + QLatin1Char('-') + p.Estado;
}

QString TNotaPromissoria::PagavelEm(const TPessoaNota &credor)
{
    return credor.Cidade + QStringLiteral(" - ") + credor.Estado;
}

// Pads but never cuts: with 7 digits, 123 becomes "0000123" and 12345678 keeps its 8 digits.
QString TNotaPromissoria::Numero(const TNota &nota, int digitos)
{
    return QStringLiteral("%1").arg(nota.Numero, digitos, 10, QLatin1Char('0'));
}

// Stops right after "A QUANTIA DE: " so that the value in words can be placed separately on the
// page.
QString TNotaPromissoria::ParagrafoPagina(const TNota &nota, const TPessoaNota &credor)
{
    const QDate &v = nota.Vencimento;
    return QStringLiteral("A(os) ") + UNotaPromissoria_Extenso(v.day()) + QStringLiteral(" dia(s) de ") +
           MonthName(v.month()) + QStringLiteral(" de ") + UNotaPromissoria_Extenso(v.year()) +
           QStringLiteral(" pagar por esta única via de NOTA PROMISSÓRIA a ") + credor.Nome +
           QStringLiteral(", CPF/CNPJ: ") + credor.CpfCnpj + QStringLiteral(" OU A SUA ORDEM A QUANTIA DE: ");
}

// Accents stay here because the line builder decides, by printer, whether to remove them.
QString TNotaPromissoria::ParagrafoBobina(const TNota &nota, const TPessoaNota &credor)
{
    const QDate &v = nota.Vencimento;
    return QStringLiteral("A(os) ") + UNotaPromissoria_Extenso(v.day()) + QStringLiteral(" de ") +
           MonthName(v.month()) + QStringLiteral(" de ") + UNotaPromissoria_Extenso(v.year()) +
           QStringLiteral(" pagar por esta única via de NOTA PROMISSÓRIA a ") + credor.Nome +
           QStringLiteral(", CPF/CNPJ: ") + credor.CpfCnpj + QStringLiteral(" OU A SUA ORDEM A QUANTIA DE ") +
           ValorExtenso(nota) + QStringLiteral(" EM MOEDA CORRENTE DESTE PAIS. ");
}

QStringList TNotaPromissoria::LinhasBobina(const TNota &nota, const TPessoaNota &emitente, const TPessoaNota &credor)
{
    return UNotaPromissoria_Linhas(nota, emitente, credor, true);
}

QByteArray TNotaPromissoria::BytesBobina(const TNota &nota, const TPessoaNota &emitente, const TPessoaNota &credor)
{
    QByteArray job;
    // The command bytes are appended raw, outside the Windows-1252 encoder, and come before any
    // text so that they act on the whole note.
    job.append(char(27)).append(char(77)).append(char(15)).append("\r\n");
    for (const QString &linha : LinhasBobina(nota, emitente, credor)) {
        job.append(CodificarWin1252(linha)).append("\r\n");
    }
    return job;
}

void TNotaPromissoria::ImprimirMiniImpressora(AMiniImpressora &impressora, const TNota &nota,
                                              const TPessoaNota &emitente, const TPessoaNota &credor)
{
    // Both fonts are passed by address and live until this method returns, so they outlast the
    // call to Imprimir.
    TFonteMiniImpressora banner;
    banner.Alinhamento = TAlinhamento::Centralizado;
    banner.Densidade = TDensidade::Expandido;
    banner.Negrito = true;
    banner.DuplaAltura = true;
    TFonteMiniImpressora direita;
    direita.Alinhamento = TAlinhamento::ADireita;

    QStringList linhas = UNotaPromissoria_Linhas(nota, emitente, credor, false);
    // The logo stands for the commands and the empty line; one empty line ends the note.
    linhas.removeFirst();
    // The builder ends with four empty lines, so removing three leaves the one that closes the
    // note.
    linhas.resize(linhas.size() - 3);
    impressora.AddImagem();
    for (const QString &linha : linhas) {
        // The comparison is exact, spaces included: if the builder's title changes and this copy
        // doesn't, the title falls to the last branch and prints without the banner font.
        if (linha == QLatin1String("        N O T A    P R O M I S S O R I A        ")) {
            impressora.AddTexto(QStringLiteral("NOTA PROMISSORIA"), &banner);
        } else if (linha.trimmed() == QLatin1String("assinatura do emitente")) {
            impressora.AddTexto(QStringLiteral("assinatura do emitente"), &direita);
        } else {
            impressora.AddTexto(linha);
        }
    }
    impressora.Imprimir(false);
}
