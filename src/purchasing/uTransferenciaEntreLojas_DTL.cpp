/*
 * Holds the header and items of a transfer as the texts that stand in the file, and converts them
 * on the way in and out. The setters check and format values that come from the database, while
 * LerLinha stores the fields of a line unchecked, so a bad number from a file shows up as zero
 * when its getter is called. ToString and LerLinha are two sides of one layout: the order of
 * fields in one has to match the positions in the other.
 */
#include "purchasing/uTransferenciaEntreLojas_DTL.h"

#include "core/Exception.h"
#include "core/NumberText.h"
#include "core/UValidadores.h"

#include <QStringList>

namespace uTransferenciaEntreLojas_DTL {

namespace {

// Applied by the setters alone; a longer name read from a file is kept whole.
constexpr int uTransferenciaEntreLojas_DTL_TamanhoNome = 45;

// The format has no escape: a field separator or a line end inside a text would break the line.
QString uTransferenciaEntreLojas_DTL_Campo(QString texto)
{
    for (QChar &c : texto) {
        if (c == QLatin1Char('|') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            c = QLatin1Char(' ');
        }
    }
    return texto;
}

QString uTransferenciaEntreLojas_DTL_Posicao(const QStringList &campos, int i)
{
    // A position past the end gives an empty text, so a short line leaves fields empty instead of
    // failing.
    return i < campos.size() ? campos.at(i) : QString();
}

qint64 uTransferenciaEntreLojas_DTL_Int64(const QString &texto)
{
    bool ok = false;
    // The whole text has to be a number: "57" gives 57, while "57a" and an empty text give 0.
    const qint64 v = texto.toLongLong(&ok);
    return ok ? v : 0;
}

// Zero passes. The check runs before the setter assigns, so a refused value leaves the former text
// in place.
Currency uTransferenciaEntreLojas_DTL_NaoNegativo(Currency valor, const char *mensagem)
{
    if (valor < Currency()) {
        throw EParamError(QString::fromUtf8(mensagem));
    }
    return valor;
}

} // namespace

QString FormatarNumero(Currency valor)
{
    return valor.toFixed(2, QLatin1Char('.'));
}

Currency LerNumero(const QString &texto)
{
    bool ok = false;
    const Currency v = Currency::fromSql(texto.trimmed(), &ok);
    // An unreadable amount counts as zero and raises nothing, so the caller cannot tell it from a
    // real 0.00.
    return ok ? v : Currency();
}

// TPessoa

void TPessoa::SetCNPJ(const QString &valor)
{
    QString d;
    for (const QChar c : valor.trimmed()) {
        if (c.isLetterOrNumber()) {
            d += c.toUpper();
        }
    }
    // The check sees the stripped form, "11444777000161" for "11.444.777/0001-61", and that form
    // is what is stored. On failure the former CNPJ stays.
    if (!IsValidCNPJ(d)) {
        throw EParamError(QStringLiteral("CNPJ inválido"));
    }
    fCNPJ = d;
}

void TPessoa::SetNome(const QString &valor)
{
    // A longer name is cut without an exception.
    fNome = valor.left(uTransferenciaEntreLojas_DTL_TamanhoNome);
}

void TPessoa::SetCodigoCidade(const QString &valor)
{
    const QString t = valor.trimmed();
    // The length alone is tested, not whether the seven characters are digits.
    if (t.size() != 7) {
        throw EParamError(QStringLiteral("Tamanho inválido do código da cidade"));
    }
    fCodigoCidade = t;
}

// TCabecalho

qint64 TCabecalho::ID() const
{
    return uTransferenciaEntreLojas_DTL_Int64(fID);
}

void TCabecalho::SetID(qint64 valor)
{
    fID = QString::number(valor);
}

QDate TCabecalho::Data() const
{
    // This parser takes "mm" as the month, whereas QDate::toString in SetData needs "MM" because
    // its "mm" means minutes. Both describe the same text, such as 2024-03-05.
    return StrToDateByFormat(QStringLiteral("yyyy-mm-dd"), fData);
}

void TCabecalho::SetData(const QDate &valor)
{
    if (!valor.isValid()) {
        throw EParamError(QStringLiteral("Data de emissão inválida"));
    }
    fData = valor.toString(QStringLiteral("yyyy-MM-dd"));
}

QTime TCabecalho::Hora() const
{
    // Here "nn" stands for the minutes that SetHora writes with "mm". The text has no seconds, so
    // they are set to 0; an invalid time stays invalid, since its hour() is -1.
    const QTime t = StrToTimeByFormat(QStringLiteral("hh:nn"), fHora);
    return QTime(t.hour(), t.minute(), 0);
}

void TCabecalho::SetHora(const QTime &valor)
{
    if (!valor.isValid()) {
        throw EParamError(QStringLiteral("Hora da emissão inválida"));
    }
    fHora = valor.toString(QStringLiteral("HH:mm"));
}

Currency TCabecalho::ValorTotal() const
{
    return LerNumero(fValorTotal);
}

void TCabecalho::SetValorTotal(Currency valor)
{
    fValorTotal =
        FormatarNumero(uTransferenciaEntreLojas_DTL_NaoNegativo(valor, "O valor deve ser maior ou igual a zero"));
}

QString TCabecalho::ToString() const
{
    const auto c = uTransferenciaEntreLojas_DTL_Campo;
    // Twelve fields, the kind letter at position 0 and the notes at 11. Texts pass through the
    // cleaning function, so "A|B" is written as "A B" and the count of separators stays at eleven.
    return QStringList{QStringLiteral("C"),
                       c(fID),
                       c(fData),
                       c(fHora),
                       c(fEmitente.fCNPJ),
                       c(fEmitente.fNome),
                       c(fEmitente.fCodigoCidade),
                       c(fDestinatario.fCNPJ),
                       c(fDestinatario.fNome),
                       c(fDestinatario.fCodigoCidade),
                       c(fValorTotal),
                       c(fObservacoes)}
        .join(QLatin1Char('|'));
}

void TCabecalho::LerLinha(const QString &Linha)
{
    const QStringList f = Linha.split(QLatin1Char('|'));
    const auto p = [&f](int i) { return uTransferenciaEntreLojas_DTL_Posicao(f, i); };
    // Position 0 is the kind letter, which the caller has already checked. The setters are
    // bypassed, so the sender's CNPJ, names and dates are held just as the file gives them.
    fID = p(1);
    fData = p(2);
    fHora = p(3);
    fEmitente.fCNPJ = p(4);
    fEmitente.fNome = p(5);
    fEmitente.fCodigoCidade = p(6);
    fDestinatario.fCNPJ = p(7);
    fDestinatario.fNome = p(8);
    fDestinatario.fCodigoCidade = p(9);
    fValorTotal = p(10);
    fObservacoes = p(11);
}

// TItem

int TItem::Item() const
{
    bool ok = false;
    const int v = fItem.toInt(&ok);
    return ok ? v : 0;
}

void TItem::SetItem(int valor)
{
    fItem = QString::number(valor);
}

qint64 TItem::IdProduto() const
{
    return uTransferenciaEntreLojas_DTL_Int64(fIdProduto);
}

void TItem::SetIdProduto(qint64 valor)
{
    fIdProduto = QString::number(valor);
}

void TItem::SetNome(const QString &valor)
{
    fNome = valor.left(uTransferenciaEntreLojas_DTL_TamanhoNome);
}

Currency TItem::Quantidade() const
{
    return LerNumero(fQuantidade);
}

void TItem::SetQuantidade(Currency valor)
{
    fQuantidade =
        FormatarNumero(uTransferenciaEntreLojas_DTL_NaoNegativo(valor, "A quantidade deve ser maior ou igual a zero"));
}

Currency TItem::ValorCompra() const
{
    return LerNumero(fValorCompra);
}

void TItem::SetValorCompra(Currency valor)
{
    fValorCompra = FormatarNumero(
        uTransferenciaEntreLojas_DTL_NaoNegativo(valor, "O valor de compra deve ser maior ou igual a zero"));
}

Currency TItem::ValorVenda() const
{
    return LerNumero(fValorVenda);
}

void TItem::SetValorVenda(Currency valor)
{
    fValorVenda = FormatarNumero(
        uTransferenciaEntreLojas_DTL_NaoNegativo(valor, "O valor de venda deve ser maior ou igual a zero"));
}

QString TItem::ToString() const
{
    const auto c = uTransferenciaEntreLojas_DTL_Campo;
    // Eight fields, in the order that LerLinha below takes them from positions 1 to 7 after the
    // kind letter.
    return QStringList{QStringLiteral("I"), c(fItem),       c(fIdProduto),   c(fNome),
                       c(fUnidade),         c(fQuantidade), c(fValorCompra), c(fValorVenda)}
        .join(QLatin1Char('|'));
}

void TItem::LerLinha(const QString &Linha)
{
    const QStringList f = Linha.split(QLatin1Char('|'));
    const auto p = [&f](int i) { return uTransferenciaEntreLojas_DTL_Posicao(f, i); };
    // As with the header, the texts are taken as they stand, and fields past position 7 are
    // ignored.
    fItem = p(1);
    fIdProduto = p(2);
    fNome = p(3);
    fUnidade = p(4);
    fQuantidade = p(5);
    fValorCompra = p(6);
    fValorVenda = p(7);
}

// TListaItens

TItem *TListaItens::Add(std::unique_ptr<TItem> item)
{
    m_itens.push_back(std::move(item));
    // The list owns the item and holds it by pointer, so the address returned stays valid while
    // further items are added; clearing the list ends it.
    return m_itens.back().get();
}

TItem *TListaItens::Add()
{
    return Add(std::make_unique<TItem>());
}

} // namespace uTransferenciaEntreLojas_DTL
