// The sale item editor ("Ficha de Item"): the product, quantity (or area), unit price, weights,
// discount or surcharge of one item of a sale order, with the supervisor's password for a lower
// unit price and for a discount or surcharge above the plan's maximum, the customer's last
// purchases of the product, and the hand-over of the item to the sale. It writes nothing.
#pragma once

#include "core/Currency.h"
#include "fiscal/uDtoItensVenda.h"
#include "sales/uVenda.h"
#include "shell/ui/UBaseForm.h"

#include <QList>
#include <memory>

class QLabel;
class QLineEdit;
class QTableView;
class TDataSet;
class TDataSetModel;
class TEditNumericEx;
class TPrecoDto;
class TProdutoDto;

class TfchVendas : public TBaseForm
{
    Q_OBJECT
public:
    explicit TfchVendas(QWidget *parent = nullptr);
    ~TfchVendas() override;

    void SetVenda(TVenda *venda) { fVenda = venda; }
    // The item to add (IdItem 0) or a copy of the one to edit; the editor owns it until it hands
    // it to the sale.
    void SetItem(std::unique_ptr<uDtoItensVenda::TItemVendaDto> item) { fItem = std::move(item); }
    void SetTipoDesconto(TTipoDesconto tipo) { fTipoDesconto = tipo; }
    const uDtoItensVenda::TItemVendaDto *Item() const { return fItem.get(); }

    void Execute();

    void btnProdutoClick();
    void BtnOkClick();
    void BtnCancelClick();

    QLineEdit *edtNumReg;
    QLineEdit *edtProduto;
    QPushButton *btnProduto;
    TEditNumericEx *edtQtde;
    TEditNumericEx *edtValUn;
    TEditNumericEx *edtBrutoUnit;
    TEditNumericEx *edtLiquidoUnit;
    TEditNumericEx *edtBrutoTotal;
    TEditNumericEx *edtLiquidoTotal;
    TEditNumericEx *edtpDesconto;
    TEditNumericEx *edtvDesconto;
    TEditNumericEx *edtpAcrescimo;
    TEditNumericEx *edtvAcrescimo;
    TEditNumericEx *edtTotal;
    TEditNumericEx *edtQtdeM2;
    TEditNumericEx *edtAlturaM2;
    TEditNumericEx *edtLarguraM2;
    TEditNumericEx *edtComissao3;
    QLabel *lblComissao3;
    QLabel *Imagem;
    QTableView *DBGridEx1;
    TDataSet *zqUltimasCompras;

protected:
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;
    void FormClose() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void saida(TEditNumericEx *edit);
    void edtQtdeExit();
    void edtValUnExit();
    void aplicarDigitado(TEditNumericEx *edit);
    void reaplicarPercentuais();
    void verificarLimite(bool desconto);
    bool liberar(const QString &texto);
    void atualizar();
    void abrirHistorico(qint64 idProduto);
    void mostrarArea();
    void mostrarImagem();
    void selecionarProduto();
    void limpar();
    Currency valor(const TEditNumericEx *edit) const;
    bool editavel(const TEditNumericEx *edit) const;
    int modoVenda() const;

    TVenda *fVenda = nullptr;
    std::unique_ptr<uDtoItensVenda::TItemVendaDto> fItem;
    TTipoDesconto fTipoDesconto = TTipoDesconto::ItemVenda;
    std::unique_ptr<TProdutoDto> Produto;
    std::unique_ptr<TPrecoDto> Preco;
    Currency valUn;
    bool bValUnLiberado = false;
    bool DescontoMenor = false;
    bool AcrescimoMaior = false;
    QList<QWidget *> m_area; // the area edits and their labels
    QList<TEditNumericEx *> m_editaveis;
    TDataSetModel *m_modeloHistorico = nullptr;
};
