// The manual item entry ("Adição manual"): a product picked in the stock lookup, then the
// quantity, the subtotal or the unit price typed while the dialog computes the third; a surcharge
// or a discount behind the supervisor's authorisation; a product sold by the kilogram weighed by
// the scale, whose readings then feed its quantity live; and the stock rule before it closes
// with OK, leaving the product, its price tier and the amounts for the caller.
#pragma once

#include "core/Currency.h"
#include "stock/uEstoque.h"

#include <QDialog>
#include <QString>
#include <memory>

class QLabel;
class QPushButton;
class QRadioButton;
class TBalancaACBr;
class TConexao;
class TEditEx;
class TPrecoDto;
class TProdutoDto;
class TVendaBlo;

// The coupon kind of the sale engine, by its ordinals: dNaoFiscal 0, NFe 1, NFCe 2, CFe 3, CF 4.
enum class TTipoEmissaoDocumento : quint8;

// Which of the three values the dialog computes.
enum TCalcularCampo { ccSubtotal, ccQuantidade, ccValorUnit };

class TfrmEntradaManual : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEntradaManual(QWidget *parent = nullptr);
    ~TfrmEntradaManual() override;

    // What the caller sets before showing the dialog.
    TConexao *Conector() const { return fConector; }
    void SetConector(TConexao *conector);
    // Kept for the caller; the dialog does not use it.
    TVendaBlo *Venda() const { return fVenda; }
    void SetVenda(TVendaBlo *venda) { fVenda = venda; }
    // The price table's key for the lookup; empty or not a number asks the operator for one.
    QString TabelaPreco() const { return fTabPreco; }
    void SetTabelaPreco(const QString &tabela) { fTabPreco = tabela; }
    TTipoEmissaoDocumento TipoEmissao() const { return fTipoEmissao; }
    void SetTipoEmissao(TTipoEmissaoDocumento tipo) { fTipoEmissao = tipo; }
    bool AlterarValor() const { return fAlterarValor; }
    void SetAlterarValor(bool alterar) { fAlterarValor = alterar; }

    // What the dialog leaves after OK. The product (owned by the dialog, freed with it) holds
    // the quantity entered; the price tier is one of its own list, with the settled unit price.
    TProdutoDto *Produto() const { return fProduto.get(); }
    TPrecoDto *Preco() const { return fPreco; }
    Currency ValorSubtotal;
    Currency ValorAcrecimo() const { return fValorAcrecimo; }
    Currency ValorDesconto() const { return fValorDesconto; }
    Currency ValorTotal;
    TCalcularCampo CalcularCampo() const { return fCalcularCampo; }
    TModoPreco ModoPreco() const { return modoPreco; }

    // The handlers, also run by the controls (button clicks, a field left, Enter).
    void btnProdutoClick();
    void BtnOkClick();
    void Recalcular();
    void edtValUnExit();
    void AcrescimoDescontoExit(TEditEx *campo);
    void RadioClick();

    TEditEx *edtCodProd;
    TEditEx *edtNomeProd;
    TEditEx *edtUnidade;
    QPushButton *btnProduto;
    QRadioButton *rbValoUnitario;
    QRadioButton *rbQuantidade;
    QRadioButton *rbSubtotal;
    TEditEx *edtValUn;
    TEditEx *EdtQuantidade;
    TEditEx *edtSubtotal;
    TEditEx *edtpAcrescimo;
    TEditEx *edtvAcrescimo;
    TEditEx *edtpDesconto;
    TEditEx *edtvDesconto;
    TEditEx *edtTotal;
    QLabel *lblBalanca;
    QPushButton *BtnOk;
    QPushButton *BtnCancel;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool temProduto() const;
    void atualizarEditaveis();
    void editavel(TEditEx *campo, bool sim);
    bool autorizar();
    void teclaEnter();
    void erro(const QString &mensagem, QWidget *foco);

    TConexao *fConector = nullptr;
    TVendaBlo *fVenda = nullptr;
    QString fTabPreco;
    TTipoEmissaoDocumento fTipoEmissao;
    bool fAlterarValor = false;
    std::unique_ptr<TProdutoDto> fProduto;
    TPrecoDto *fPreco = nullptr;
    Currency fValorAcrecimo;
    Currency fValorDesconto;
    TCalcularCampo fCalcularCampo = ccSubtotal;
    TModoPreco modoPreco = mvVarejo;
    TBalancaACBr *BalancaACBr = nullptr;
};
