// Purchase orders on the shared order and item queries: the list with its period and situation,
// the order window with its supplier, payment plan and finishing into stock, and the item form.
#pragma once

#include "shell/ui/UfchBase.h"
#include "shell/ui/UfchMestreDetalhe.h"
#include "shell/ui/UlstBase.h"

#include <functional>

class QCheckBox;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class TComboBoxEx2;
class TDBDateEditEx;
class TDBEditEx;
class TDataSet;
class TDateEditEx;
class TField;
class TlstAuxiliar;

// The buttons of the order screens in the rights catalogue (group "Compras").
void RegistrarDireitosCompras();

// How the order screens run a search dialog: exec() unless a test answers it.
inline std::function<int(TlstAuxiliar &)> ExecutarBuscaCompras;

// The next item number of an order: the highest `idItem` of the item query's rows plus one.
int ProximoItemCompra(const TDataSet &itens);

class TlstCompras : public TlstBase
{
    Q_OBJECT
public:
    TlstCompras();

    void AplicarFiltro();
    // A finished order is never deleted; the others by the base's confirmed delete.
    void BtnDeleteClickCompras();
    // The printed order of the current row (TrptPedidoCompra).
    void BtnPrintClickCompras();
    void BtnLocalizarClick();

    TDateEditEx *edtDtInicio;
    TDateEditEx *edtDtFim;
    TComboBoxEx2 *cbSituacao;

protected:
    void FormShow() override;
};

class TfmdCompras : public TfmdMestreDetalhe
{
    Q_OBJECT
public:
    TfmdCompras();

    bool ValidarCabecalho();
    void CalcularTotais();
    void Salvar();
    void btnFornecedorClick();
    void BtnAddClickCompras();
    // Search over this order's items; the grid moves to the chosen one.
    void BtnLocalizarClickCompras();
    bool SomenteLeitura() const { return FSomenteLeitura; }

    QRadioButton *rbAberto;
    QRadioButton *rbFinalizado;
    QPushButton *btnFornecedor;
    TDBEditEx *edtRazaoSocial;
    TDBEditEx *edtCidade;
    TDBEditEx *edtUf;
    TDBDateEditEx *edtDtEmissao;
    TDBEditEx *edtHrEmissao;
    TDBEditEx *edtPraso;
    TComboBoxEx2 *cbNatOp;
    TComboBoxEx2 *cbEstoque;
    TDBEditEx *edtTotal;
    TComboBoxEx2 *cbCaixa;
    TComboBoxEx2 *cbContaCaixa;
    TComboBoxEx2 *cbEntrada;
    TComboBoxEx2 *cbTipoPgEnt;
    TDBEditEx *edtVEntrada;
    QSpinBox *spnParcelas;
    TDBEditEx *edtVParcela;
    TComboBoxEx2 *cbTipoPgPar;
    TDBEditEx *edtIntervalo;
    QPlainTextEdit *mmObs;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    void campoAlterado(TField *campo);
    void entradaAlterada();
    void editar();
    bool FSomenteLeitura = false;
    bool m_carregando = false;
};

class TfchCompras : public TfchBase
{
    Q_OBJECT
public:
    TfchCompras();

    void CalcularItem();
    void btnProdutoClick();
    void Salvar();

    QPushButton *btnProduto;
    TDBEditEx *edtIdProduto;
    TDBEditEx *edtProduto;
    TDBEditEx *edtQtde;
    QCheckBox *cbInfoValorUn;
    TDBEditEx *edtValUn;
    TDBEditEx *edtSubTotal;
    TDBEditEx *edtFrete;
    TDBEditEx *edtTotalParcial;

protected:
    void FormShow() override;

private:
    void modoValor();
    bool m_calculando = false;
};
