// One item of a sale in memory, with its totals, and the owning list of a sale's items. The
// clinic's sale-item record has the same short name: these live in namespace uDtoItensVenda.
// Amounts are Currency; a percentage is held as a percentage (10 is 10 %).
#pragma once

#include "core/Currency.h"
#include "core/DateHelpers.h"
#include "core/uObjList.h"

#include <QDate>
#include <QString>
#include <QtGlobal>
#include <memory>

namespace uDtoItensVenda {

class TItemVendaDto
{
public:
    TItemVendaDto() = default;
    // As the default: the flag changes nothing.
    explicit TItemVendaDto(bool novo);

    // Texts empty, numbers 0, dates the zero date; Cancelado "N", CobrarTaxaServico true.
    void Clear() { *this = TItemVendaDto(); }
    std::unique_ptr<TItemVendaDto> Clone() const { return std::make_unique<TItemVendaDto>(*this); }

    // In force: Cancelado exactly "N". No total of the sale counts the others.
    bool EmVigor() const { return Cancelado == QLatin1String("N"); }

    // ValUn, plus the referral value VComissao3 when asked.
    Currency GetValUn(bool Comissao3) const;
    // GetValUn x Qtde taken exactly and brought once to 2 decimals: truncated for an item of
    // kind "C" or "c", rounded by the ABNT rule otherwise (3 x 0.3333 gives 1.00, or 0.99).
    Currency GetSubTotal(bool pComissao3) const;
    // GetSubTotal + GetVAcrescimoTotal - GetVDescontoTotal, rounded to 2 decimals.
    Currency GetTotal(bool pComissao3) const;
    Currency GetVAcrescimoTotal() const { return VAcrescimo + VAcrRateio; }
    Currency GetVDescontoTotal() const { return VDesconto + VDesRateio; }
    // The surcharge and the discount as percentages of GetSubTotal(true), to 3 decimals; 0 for
    // a subtotal of 0.
    Currency GetPAcrescimoTotal() const;
    Currency GetPDescontoTotal() const;
    Currency GetComissao3() const { return Qtde * VComissao3; }
    Currency GetCustoTotal() const { return Qtde * CustoUn; }
    Currency GetTotalPesoBruto() const { return Qtde * PesoBruto; }
    Currency GetTotalPesoLiquido() const { return Qtde * PesoLiquido; }
    // The commissions on GetTotal(false) (without the referral value), to four decimals.
    Currency GetVComissaoVendedor() const;
    Currency GetVComissaoGrupoProdutos() const;
    Currency GetVComissaoTabelaPreco() const;
    // "QtdeM2 X AlturaM2 X LarguraM2", each amount as plain Brazilian text ("2 X 1,5 X 0,75").
    QString GetM2() const;

    Currency AlturaM2;                       // height of the piece, for goods sold by area
    QString Cancelado = QStringLiteral("N"); // "N" in force, "S" cancelled (the item stays in the sale)
    bool CobrarTaxaServico = true;           // bears the service fee
    Currency PComissaoVendedor;
    Currency PComissaoGrupoProdutos;
    Currency PComissaoTabelaPreco;
    QString CstICMS; // CST or CSOSN
    Currency CustoUn;
    QDate DtInclusao = Datas::ZeroDate();
    int IdEstoque = 0;
    int IdItem = 0; // number within the sale, from 1; 0 until numbered
    qint64 IdProduto = 0;
    int IdTabelaPreco = 0; // 0: none
    qint64 IdVenda = 0;
    int IdVendedor = 0;
    Currency LarguraM2;
    QString Nome;
    QString Obs;
    Currency PAcrescimo; // as entered
    Currency PDesconto;  // as entered
    Currency PICMS;
    Currency PesoBruto;   // of one unit
    Currency PesoLiquido; // of one unit
    Currency Qtde;
    Currency QtdeM2; // number of pieces, for goods sold by area
    QString Tipo;    // product kind: "C" truncates the subtotal, "S" a service
    QString Un;
    Currency VAcrescimo; // the item's own surcharge
    Currency VAcrRateio; // its share of the sale-level surcharge
    Currency VJuros;     // its share of interest (in memory only)
    Currency VAquisicao;
    Currency VComissao3; // referral value per unit
    Currency VDesconto;  // the item's own discount
    Currency VDesRateio; // its share of the sale-level discount
    Currency ValUn;
    QString Lote;
    int IdAnalisador = 0; // 0: none
    Currency PComissaoAnalisador;
};

// The items of a sale, owned by the list.
class TListaItensVendaDto : public TObjLst<TItemVendaDto>
{
public:
    TListaItensVendaDto() : TObjLst<TItemVendaDto>(true) {}

    // The first item, in list order, whose IdItem is idItem; null when none.
    TItemVendaDto *Find(int idItem) const;
};

} // namespace uDtoItensVenda
