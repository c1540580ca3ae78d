// The close-sale dialog of the counter sale ("Fechar Venda"): the sale total, the supervised
// surcharge and discount, the seller, up to ten cash boxes, the customer's credit and three term
// rows, the change, the confirmation with one card operation per card line (TEF or POS card
// dialog) and the hand-over to the sale object. The sums and rules live in TFinalizaVenda; this
// screen shows them and feeds them what the operator types.
#pragma once

#include "core/Currency.h"
#include "sales/UFinalizaVenda.h"
#include "sales/uVenda.h"

#include <QDialog>
#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TConexao;
class TUCControls;
class TDateEditEx;
class TfrmPGPos;
class TfrmPGTef;
class TlstAuxiliar;

class TfrmFinalizaVendaBalcao : public QDialog
{
    Q_OBJECT
public:
    // The shared connection unless another is given (not owned).
    explicit TfrmFinalizaVendaBalcao(QWidget *parent = nullptr, TConexao *conector = nullptr);
    ~TfrmFinalizaVendaBalcao() override;

    // Set by the caller before SetVenda.
    int IdEntregador = 0;
    Currency PercentTaxa;
    Currency ValorTaxa;
    bool TaxaServico = false;
    TTipoComissao TipoComissao = TTipoComissao::Normal;
    bool MFe = false;

    void SetVenda(TVenda *venda);
    void BtnPagarClick();
    void BtnCancelClick();
    void btnVendedorClick();
    TFinalizaVenda &Fechamento() { return *fFinaliza; }

    // How the card dialogs and the seller search run: exec() unless a test answers them.
    std::function<int(TfrmPGTef &)> ExecutarTEF;
    std::function<int(TfrmPGPos &)> ExecutarPOS;
    std::function<int(TlstAuxiliar &)> ExecutarBusca;

    QFrame *PanelValor = nullptr;
    QFrame *PanelAVista = nullptr;
    QFrame *PanelPrazo = nullptr;
    QLabel *LabelValor = nullptr;
    QLineEdit *edtpAcrescimo = nullptr;
    QLineEdit *edtvAcrescimo = nullptr;
    QLineEdit *edtpDesconto = nullptr;
    QLineEdit *edtvDesconto = nullptr;
    QLineEdit *edtVendedor = nullptr;
    QPushButton *btnVendedor = nullptr;
    QLabel *labelAVista = nullptr;
    std::array<QLabel *, TFinalizaVenda::QtdeCaixas> lFormaPag{};
    std::array<QLineEdit *, TFinalizaVenda::QtdeCaixas> edtValRec{};
    QLabel *lblMsgCredito = nullptr;
    QLineEdit *edtValCredito = nullptr;
    QLabel *LabelAprazo = nullptr;
    std::array<QComboBox *, TFinalizaVenda::QtdePrazos> cbTipoPG{};
    std::array<QSpinBox *, TFinalizaVenda::QtdePrazos> seQtde{};
    std::array<QLineEdit *, TFinalizaVenda::QtdePrazos> edtValPrazo{};
    std::array<TDateEditEx *, TFinalizaVenda::QtdePrazos> dtpVencimento{};
    QCheckBox *cbImprimirPromissoria = nullptr;
    QLineEdit *edtTotal = nullptr;
    QLineEdit *edtTroco = nullptr;
    QPushButton *BtnPagar = nullptr;
    QPushButton *BtnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void montarTela();
    // The engine's texts and sums onto the widgets; `exceto` keeps the text of the box typed in.
    void mostrar(const QLineEdit *exceto = nullptr);
    // The widgets' term rows and boxes into the engine.
    void lerPrazos();
    void caixaEditada(int caixa, const QString &texto);
    void caixaSaiu(QLineEdit *caixa);
    void aplicarModo();
    void teclaEnter();
    int caixaDe(const QObject *w) const;

    TConexao *fConector;
    TVenda *fVenda = nullptr;
    std::unique_ptr<TFinalizaVenda> fFinaliza;
    TUCControls *m_uc = nullptr; // the rights of group "Finalizar Venda Balcão"
    bool m_mostrado = false;
};

// The rights of the dialog in the rights editor, group "Finalizar Venda Balcão": the seller
// choice ("Vendedor").
void RegistrarDireitosFinalizaVendaBalcao();
