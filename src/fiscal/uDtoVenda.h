// A sale in memory while it is made, edited, finalised or printed: the header with its customer
// and seller snapshots, items, plan and advance payments, and the sale totals summed from the
// items in force. The sale-level discount and surcharge live only as the items' shares.
#pragma once

#include "core/Currency.h"
#include "core/DateHelpers.h"
#include "core/UConstantes.h"
#include "core/uObjList.h"
#include "fiscal/uDtoItensVenda.h"
#include "fiscal/uDtoPlanoVendas.h"
#include "registries/uDtoPessoa.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <QtGlobal>
#include <memory>

// One advance payment of a sale.
class TPgtoAntecipado
{
public:
    void Clear() { *this = TPgtoAntecipado(); }

    qint64 IdConta = 0; // the contas row that recorded it
    QDateTime Lancamento = Datas::ZeroDateTime();
    QString Forma; // the payment type's name
    Currency Valor;
    quint8 TipoNFCe = 0; // the payment type's tPag number
};

class TListaPgtoAntecipado : public TObjLst<TPgtoAntecipado>
{
public:
    TListaPgtoAntecipado() : TObjLst<TPgtoAntecipado>(true) {}
    TPgtoAntecipado *GetObject(qsizetype aIndex) const { return Items(aIndex); }
    // The entry at aIndex is freed; aValue, owned from now on, takes its place.
    void SetObject(qsizetype aIndex, TPgtoAntecipado *aValue);
};

// The header's plain values, which Clear resets together.
struct TVendaDtoCampos
{
    QString ChassiVeiculo;
    Currency Comissao;
    Currency CustoVenda; // as last loaded; the store writes GetCustoVenda
    QDate DtVenda = Datas::ZeroDate();
    QString Entrada; // "S" when the plan asks for a down payment, "N" when not
    Currency Frete;
    QTime HrVenda = QTime(0, 0);
    qint64 IdOrdemServico = 0; // 0: none
    int IdPessoaRT = 0;        // who receives the RT share; 0: none
    qint64 IdVenda = 0;        // 0: not stored yet
    QString Intervalo;         // instalment intervals copied from the plan
    QString NomeRT;
    QString Obs;
    Currency PAcrescimo; // sale-level surcharge percentage as entered
    Currency PDesconto;  // sale-level discount percentage as entered
    Currency PJuros;     // interest percentage (from the plan)
    Currency PRT;
    Currency PesoBruto;
    Currency PesoLiquido;
    QString PlacaVeiculo;
    qint64 QtdeParcelas = 0;
    TStatusVenda Status = svTodos;
    int TipoFrete = 1;   // 0 FOB, 1 CIF
    Currency VAcrescimo; // sale-level surcharge value as entered
    Currency VDesconto;  // sale-level discount value as entered
    Currency VEntrada;   // down payment
    Currency VParcela;   // one instalment
    Currency VJuros;
    Currency VRT;
    QString Tipo = QStringLiteral("NOR"); // "NOR" normal, "ABS", "ESP" waiting, "PET"
};

class TVendaDto : public TVendaDtoCampos
{
public:
    // An empty sale without snapshots or plan.
    TVendaDto() = default;
    TVendaDto(const TVendaDto &) = delete;
    TVendaDto &operator=(const TVendaDto &) = delete;

    // Empties the snapshots and the plan that exist (the same objects stay), resets every value
    // (Status svTodos, TipoFrete 1, Tipo "NOR"), frees the items and advance payments and
    // empties DeleteItems.
    void Clear();

    // Sums over the items in force (Cancelado "N"), in list order.
    Currency GetSubTotal(bool pComissao3) const;
    // The items' totals, less the advance payments, plus VJuros and Frete when asked; no
    // rounding beyond the items' own and no lower bound.
    Currency GetTotal(bool pComissao3, bool pJuro, bool pFrete) const;
    Currency GetTotalPagoAntecipado() const;
    Currency GetVAcrescimoTotal() const;
    Currency GetVDescontoTotal() const;
    // As percentages of GetSubTotal(true), to 3 decimals; 0 for a subtotal of 0.
    Currency GetPAcrescimoTotal() const;
    Currency GetPDescontoTotal() const;
    Currency GetCustoVenda() const;
    Currency GetTotalPesoBruto() const;
    Currency GetTotalPesoLiquido() const;
    Currency GetComissao3() const;
    int GetQtdeItens() const;

    // The customer and seller snapshots: none until the sale store gives them; the sale owns them.
    std::unique_ptr<TPessoaDto> Cliente;
    std::unique_ptr<TPessoaDto> Vendedor;
    // The plan, shared with the plan store or the sale object that set it; none until then.
    std::shared_ptr<TPlanoVendasDto> PlanoVenda;
    uDtoItensVenda::TListaItensVendaDto Itens;
    // IdItem of the items removed from a stored sale, deleted at the next save.
    QList<int> DeleteItems;
    TListaPgtoAntecipado LstPgtoParcial;
};
