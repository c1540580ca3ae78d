/*
 * Implements the arithmetic and guards of a sale record. Amounts enter through setters that refuse
 * negatives and bring the value to fixed decimals by the item's rule. Item totals are computed on
 * demand from those stored values, and the sale totals are sums over the items, so no total is
 * cached. A sale-level surcharge or discount is written into the items as shares, and the item
 * totals then pick it up. Items and prices must therefore be complete before a share is spread, as
 * later changes do not redistribute it.
 */
#include "devices/Dto.SAT.h"

#include "core/uCalculo.h"

#include <QStringList>

namespace DtoSAT {

// The position in this list is the numeric value of TCstCsosn, so list and enum must change
// together. Position 0 is icmsVazio, and the three blanks at 15 to 17 hold the places of
// cstPart10, cstPart90 and cstRep41; without them csosn101 (18) would no longer meet "101".
const QStringList &TabelaICMS()
{
    static const QStringList t = {
        QString(),
        QStringLiteral("000"),
        QStringLiteral("010"),
        QStringLiteral("020"),
        QStringLiteral("030"),
        QStringLiteral("040"),
        QStringLiteral("041"),
        QStringLiteral("045"),
        QStringLiteral("050"),
        QStringLiteral("051"),
        QStringLiteral("060"),
        QStringLiteral("070"),
        QStringLiteral("080"),
        QStringLiteral("081"),
        QStringLiteral("090"),
        QString(),
        QString(),
        QString(),
        QStringLiteral("101"),
        QStringLiteral("102"),
        QStringLiteral("103"),
        QStringLiteral("201"),
        QStringLiteral("202"),
        QStringLiteral("203"),
        QStringLiteral("300"),
        QStringLiteral("400"),
        QStringLiteral("500"),
        QStringLiteral("900"),
    };
    return t;
}

// PIS and COFINS share one table; the empty text is the last position.
const QStringList &TabelaPisCofins()
{
    static const QStringList t = [] {
        QStringList l;
        // Each pair is a first and last code, inclusive. Expanded in order they give 33 texts,
        // matching TCstPis and TCstCofins by position: "01" is 0, "49" is 9, "50" is 10, "99" is
        // 32.
        const int faixas[][2] = {{1, 9}, {49, 49}, {50, 56}, {60, 67}, {70, 75}, {98, 99}};
        for (const auto &f : faixas) {
            for (int c = f[0]; c <= f[1]; ++c) {
                l << QStringLiteral("%1").arg(c, 2, 10, QLatin1Char('0'));
            }
        }
        // Lands at position 33, the value of pisVazio and cofVazio, so the empty text converts
        // both ways.
        l << QString();
        return l;
    }();
    return t;
}

// A position outside the table yields the empty text instead of an out-of-range access.
QString Texto(const QStringList &tabela, int posicao)
{
    return posicao >= 0 && posicao < tabela.size() ? tabela.at(posicao) : QString();
}

// First exact match (case and length); -1 outside the table.
int Posicao(const QStringList &tabela, const QString &texto)
{
    // The ICMS table holds the empty text four times; searching from the start makes it resolve to
    // 0, icmsVazio, and not to a partition or repass code.
    for (int i = 0; i < tabela.size(); ++i) {
        if (tabela.at(i) == texto) {
            return i;
        }
    }
    return -1;
}

// Zero passes. Callers run this before they assign, which is what keeps the old value on a
// refusal.
void NaoNegativo(Currency valor, const char *mensagem)
{
    if (valor < Currency()) {
        throw ESat(QString::fromUtf8(mensagem));
    }
}

} // namespace DtoSAT

// ---- Consumer and payment lines

void TEnderecoSATDto::Clear()
{
    *this = TEnderecoSATDto();
}

void TPessoaSATDto::Clear()
{
    CnpjCpf.clear();
    Nome.clear();
    Endereco.Clear();
}

void TFormaPgtoSATDto::SetValor(Currency aValor)
{
    DtoSAT::NaoNegativo(aValor, "O valor deve ser maior ou igual a zero.");
    fValor = aValor;
}

// Assigning a fresh object restores the in-class defaults, so Codigo goes back to 1 and not to 0.
void TFormaPgtoSATDto::Clear()
{
    *this = TFormaPgtoSATDto();
}

TFormaPgtoSATDto *TListaFormaPgtoSATDto::Add()
{
    auto *linha = new TFormaPgtoSATDto;
    Add(linha);
    return linha;
}

void TListaFormaPgtoSATDto::SetObject(qsizetype aIndex, TFormaPgtoSATDto *aValue)
{
    // Putting a line back in its own place must do nothing: the deletion below would free the very
    // object about to be inserted.
    if (Items(aIndex) == aValue) {
        return;
    }
    TObjLst<TFormaPgtoSATDto>::Delete(aIndex);
    Insert(aIndex, aValue);
}

// ---- Product part

Currency TProdutoSATDto::AplicarRegra(Currency aValor, int decimais, TIndicadorRegra aRegra)
{
    // TCalculo takes the decimal place as a power of ten, hence the minus sign: two decimals are
    // passed as -2. irSem ends in the exception.
    switch (aRegra) {
    case irArredondamento:
        return TCalculo::Arredondamento(aValor, -decimais);
    case irTruncamento:
        return TCalculo::Truncamento(aValor, -decimais);
    default:
        throw ESatIndRegra(QStringLiteral("Informe se a regra é arredondamento ou truncamento."));
    }
}

// The rule is read at the moment of the call, so EhCombustivel has to be set before the amounts. A
// discount of 10.129 is stored as 10.13 for an ordinary product and as 10.12 for fuel; changing
// the flag afterwards does not bring back the lost digits.
Currency TProdutoSATDto::guardado(Currency aValor, int decimais, const char *mensagem) const
{
    DtoSAT::NaoNegativo(aValor, mensagem);
    return AplicarRegra(aValor, decimais, GetIndRegra());
}

void TProdutoSATDto::SetQuantidade(Currency aValor)
{
    fQuantidade = guardado(aValor, 4, "A quantidade deve ser maior ou igual a zero.");
}

void TProdutoSATDto::SetValUnitario(Currency aValor)
{
    fValUnitario = guardado(aValor, 3, "O valor unitário deve ser maior ou igual a zero.");
}

void TProdutoSATDto::SetValDesconto(Currency aValor)
{
    fValDesconto = guardado(aValor, 2, "O valor de desconto deve ser maior ou igual a zero.");
}

void TProdutoSATDto::SetValOutro(Currency aValor)
{
    fValOutro = guardado(aValor, 2, "O valor de outros deve ser maior ou igual a zero.");
}

Currency TProdutoSATDto::GetSubtotal() const
{
    // 1.5 x 3.333 = 4.9995 becomes 5.00 by rounding and 4.99 by truncation.
    return AplicarRegra(fQuantidade * fValUnitario, 2, GetIndRegra());
}

Currency TProdutoSATDto::GetDesconto() const
{
    return fValDesconto + ValRatDesc;
}

Currency TProdutoSATDto::GetAcrescimo() const
{
    return fValOutro + ValRatAcr;
}

Currency TProdutoSATDto::GetTotal() const
{
    // The rule is applied again because the two share members are public and may hold more than
    // two decimals.
    return AplicarRegra(GetSubtotal() - GetDesconto() + GetAcrescimo(), 2, GetIndRegra());
}

void TProdutoSATDto::Clear()
{
    *this = TProdutoSATDto();
}

// ---- Tax parts

QString TICMSSATDto::CstToString(TCstCsosn aCst)
{
    return DtoSAT::Texto(DtoSAT::TabelaICMS(), aCst);
}

// The result is a TCstCsosn value as int. Test for -1 before casting; the empty text is a match
// and gives 0.
int TICMSSATDto::StringToCst(const QString &aTexto)
{
    return DtoSAT::Posicao(DtoSAT::TabelaICMS(), aTexto);
}

void TICMSSATDto::Clear()
{
    *this = TICMSSATDto();
}

QString TPISSATDto::CstToString(TCstPis aCst)
{
    return DtoSAT::Texto(DtoSAT::TabelaPisCofins(), aCst);
}

int TPISSATDto::StringToCst(const QString &aTexto)
{
    return DtoSAT::Posicao(DtoSAT::TabelaPisCofins(), aTexto);
}

// CST returns to pisVazio, the last enum value; zeroing the field instead would mean pis01.
void TPISSATDto::Clear()
{
    *this = TPISSATDto();
}

void TPISSTSATDto::Clear()
{
    *this = TPISSTSATDto();
}

QString TCOFINSSATDto::CstToString(TCstCofins aCst)
{
    return DtoSAT::Texto(DtoSAT::TabelaPisCofins(), aCst);
}

int TCOFINSSATDto::StringToCst(const QString &aTexto)
{
    return DtoSAT::Posicao(DtoSAT::TabelaPisCofins(), aTexto);
}

void TCOFINSSATDto::Clear()
{
    *this = TCOFINSSATDto();
}

void TCOFINSSTSATDto::Clear()
{
    *this = TCOFINSSTSATDto();
}

void TISSQNSATDto::Clear()
{
    *this = TISSQNSATDto();
}

void TLei12741::Clear()
{
    *this = TLei12741();
}

void TImpostosSATDto::Clear()
{
    Lei12741.Clear();
    ICMS.Clear();
    PIS.Clear();
    PISST.Clear();
    COFINS.Clear();
    COFINSST.Clear();
    ISSQN.Clear();
}

// ---- Items

TItemSATDto::TItemSATDto()
    : fProduto(std::make_unique<TProdutoSATDto>()), fImpostos(std::make_unique<TImpostosSATDto>())
{
}

void TItemSATDto::SetProduto(std::unique_ptr<TProdutoSATDto> aProduto)
{
    // Other code here dereferences Produto() without a check, so an empty pointer is refused
    // before the current part is released.
    if (!aProduto) {
        throw ESat(QStringLiteral("Informe o produto do item."));
    }
    fProduto = std::move(aProduto);
}

void TItemSATDto::SetImpostos(std::unique_ptr<TImpostosSATDto> aImpostos)
{
    if (!aImpostos) {
        throw ESat(QStringLiteral("Informe os impostos do item."));
    }
    fImpostos = std::move(aImpostos);
}

Currency TItemSATDto::GetValorLei12741() const
{
    const Currency cem(100);
    const Currency t = fProduto->GetTotal();
    const TLei12741 &l = fImpostos->Lei12741;
    // Multiplying before dividing keeps the digits that a percentage divided by 100 would lose at
    // four decimals. A total of 50.00 with 13.45, 18 and 0 gives 6.725 + 9 + 0 = 15.725. The total
    // already includes the item's shares of a sale-level discount or surcharge.
    return t * l.Nacional / cem + t * l.Estadual / cem + t * l.Municipal / cem;
}

// The two parts are emptied in place, not replaced, so pointers obtained from Produto() and
// Impostos() stay valid.
void TItemSATDto::Clear()
{
    Item = 0;
    fProduto->Clear();
    fImpostos->Clear();
}

TItemSATDto *TListaItensSATDto::Add()
{
    auto *item = new TItemSATDto;
    // Counts on from the last item's number, not from the list size: after an item numbered 7
    // comes 8.
    item->Item = IsEmpty() ? 1 : Last()->Item + 1;
    Add(item);
    return item;
}

void TListaItensSATDto::SetObject(qsizetype aIndex, TItemSATDto *aValue)
{
    if (Items(aIndex) == aValue) {
        return;
    }
    // The base deletion is named explicitly to bypass this class's Delete, which would renumber
    // the list. The incoming item keeps the number it carries.
    TObjLst<TItemSATDto>::Delete(aIndex);
    Insert(aIndex, aValue);
}

void TListaItensSATDto::Delete(qsizetype aIndex)
{
    TObjLst<TItemSATDto>::Delete(aIndex);
    int n = 0;
    for (TItemSATDto *item : *this) {
        item->Item = ++n;
    }
}

// ---- The sale

namespace DtoSAT {

// An empty list gives zero, since the sum starts from a default Currency.
template <class F> Currency SomaItens(const TListaItensSATDto &itens, F valor)
{
    Currency s;
    for (const TItemSATDto *item : itens) {
        s += valor(*item);
    }
    return s;
}

} // namespace DtoSAT

Currency TSATDto::GetSubtotal() const
{
    return DtoSAT::SomaItens(Itens, [](const TItemSATDto &i) { return i.Produto()->GetSubtotal(); });
}

Currency TSATDto::GetTotal() const
{
    // Adds item totals that are already at two decimals, so the sale total equals the sum of the
    // item lines.
    return DtoSAT::SomaItens(Itens, [](const TItemSATDto &i) { return i.Produto()->GetTotal(); });
}

Currency TSATDto::GetAcrecimo() const
{
    return DtoSAT::SomaItens(Itens, [](const TItemSATDto &i) { return i.Produto()->ValOutro(); });
}

Currency TSATDto::GetDesconto() const
{
    return DtoSAT::SomaItens(Itens, [](const TItemSATDto &i) { return i.Produto()->ValDesconto(); });
}

Currency TSATDto::GetRatAcrecimo() const
{
    return DtoSAT::SomaItens(Itens, [](const TItemSATDto &i) { return i.Produto()->ValRatAcr; });
}

Currency TSATDto::GetRatDesconto() const
{
    return DtoSAT::SomaItens(Itens, [](const TItemSATDto &i) { return i.Produto()->ValRatDesc; });
}

Currency TSATDto::GetTotalAcrecimo() const
{
    return GetAcrecimo() + GetRatAcrecimo();
}

Currency TSATDto::GetTotalDesconto() const
{
    return GetDesconto() + GetRatDesconto();
}

Currency TSATDto::GetTotalPago() const
{
    Currency s;
    for (const TFormaPgtoSATDto *linha : Pagamento) {
        s += linha->Valor();
    }
    return s;
}

Currency TSATDto::GetValorICMS() const
{
    // Adds the tax values as stored in the items; nothing is calculated from rates here.
    return DtoSAT::SomaItens(Itens, [](const TItemSATDto &i) { return i.Impostos()->ICMS.Valor; });
}

Currency TSATDto::GetValorPIS() const
{
    return DtoSAT::SomaItens(Itens, [](const TItemSATDto &i) { return i.Impostos()->PIS.Valor; });
}

Currency TSATDto::GetValorCOFINS() const
{
    return DtoSAT::SomaItens(Itens, [](const TItemSATDto &i) { return i.Impostos()->COFINS.Valor; });
}

Currency TSATDto::GetValorLei12741() const
{
    return DtoSAT::SomaItens(Itens, [](const TItemSATDto &i) { return i.GetValorLei12741(); });
}

void TSATDto::SetAcrecimo(Currency Valor)
{
    ratear(Valor, true);
}

void TSATDto::SetDesconto(Currency Valor)
{
    ratear(Valor, false);
}

// Checks everything before the first write, so a refusal leaves the items untouched. A new call
// replaces the shares of the previous one, and a discount also wipes an earlier surcharge, and the
// reverse.
void TSATDto::ratear(Currency Valor, bool acrescimo)
{
    DtoSAT::NaoNegativo(Valor, "O valor deve ser maior ou igual a zero.");
    if (Itens.IsEmpty()) {
        throw ESat(QStringLiteral("Informe no mínimo um item."));
    }
    QList<Currency> bases;
    Currency soma;
    for (const TItemSATDto *item : Itens) {
        const TProdutoSATDto *p = item->Produto();
        // Earlier shares are left out of the base, otherwise a second call would build on the
        // result of the first.
        bases << p->GetSubtotal() + p->ValOutro() - p->ValDesconto();
        soma += bases.last();
    }
    // Also keeps the division below from having a zero divisor.
    if (soma <= Currency()) {
        throw ESat(QStringLiteral("O total dos itens deve ser maior que zero para ratear o valor."));
    }
    // 10.00 over three items of 10.00 gives 10 / 30 = 0.3333; each share is 3.333, rounded to
    // 3.33, and 9.99 is distributed.
    const Currency fator = Valor / soma;
    Currency distribuido;
    Currency maiorBase;
    qsizetype maior = 0;
    for (qsizetype i = 0; i < Itens.Count(); ++i) {
        TProdutoSATDto *p = Itens.Items(i)->Produto();
        const Currency parte = TCalculo::Arredondamento(fator * bases.at(i), -2);
        if (acrescimo) {
            p->ValRatAcr = parte;
            p->ValRatDesc = Currency();
        } else {
            p->ValRatDesc = parte;
            p->ValRatAcr = Currency();
        }
        distribuido += parte;
        // The sum is above zero, so at least one base is too and an item is always chosen. The
        // strict comparison keeps the earlier item on equal bases.
        if (bases.at(i) > maiorBase) {
            maiorBase = bases.at(i);
            maior = i;
        }
    }
    // The shares must add up to the exact amount. With 10.00 over three equal items the missing
    // 0.01 makes the first share 3.34; with 20.00 the shares of 6.67 reach 20.01, and the
    // correction of -0.01 makes it 6.66.
    if (distribuido != Valor) {
        TProdutoSATDto *p = Itens.Items(maior)->Produto();
        (acrescimo ? p->ValRatAcr : p->ValRatDesc) += Valor - distribuido;
    }
}

// Emptying the owning lists frees their items and payment lines, so pointers to them must not be
// used afterwards. NumeroSessao returns to 0, so a session reserved earlier has to be set again.
void TSATDto::Clear()
{
    Destinatario.Clear();
    Itens.Clear();
    Pagamento.Clear();
    InfCpl.clear();
    Chave.clear();
    Data = QDate();
    Hora = QTime();
    NumCFe = 0;
    NumSerie = 0;
    NumeroSessao = 0;
    Aviso.clear();
}
