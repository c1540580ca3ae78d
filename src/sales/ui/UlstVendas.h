// The sale list ("Lista de Vendas"): the sales of a period, of a seller or of a customer over the
// data module's shared sales query with their totals by situation; sale orders added and opened
// through the sale-order screen on the list's own sale object, open ones deleted, any cancelled
// or reopened with their movements, service documents and receivables in one transaction, and
// the row's printouts and proposal by e-mail.
#pragma once

#include "sales/RegrasListaVendas.h"
#include "shell/ui/UlstBase.h"

#include <functional>
#include <memory>

class QComboBox;
class QDateTimeEdit;
class QDialog;
class QLineEdit;
class QPushButton;
class TlstAuxiliar;
class TVenda;

// The list's buttons in the rights catalogue, under the group "Vendas".
void RegistrarDireitosListaVendas();

class TlstVendas : public TlstBase
{
    Q_OBJECT
public:
    TlstVendas();
    ~TlstVendas() override;

    TVenda *Venda() const { return fVenda.get(); }

    // How the search dialogs and the modal printouts are run: exec() unless a test answers.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;
    static inline std::function<int(QDialog &)> ExecutarDialogo;

    // The filter of the controls (period or customer mode) on the shared query, and the totals.
    void AplicarFiltro(bool modoCliente);
    void AtualizarTotais(bool modoCliente);
    RegrasListaVendas::TFiltro Filtro(bool modoCliente) const;

    void btnVendedorClick();
    void btnLimparClick();
    void btnClienteClick();
    void BtnLocalizarClick();
    void BtnAddVendaClick();
    void BtnEditVendaClick();
    void BtnDeleteVendaClick();
    void btnCancelarClick();
    void btnReabrirClick();
    void BtnImprimirClick();
    void btnCEntregaClick();
    void btnContratoClick();
    void btnMCClick();
    void btnCarneClick();
    void btnBoletosClick();
    void btnNotaPromissoriaClick();
    void btnEnvEmailClick();

    QComboBox *cbSituacao;
    QDateTimeEdit *edtDataInicio;
    QDateTimeEdit *edtDataFim;
    QLineEdit *edtIdVendedor;
    QLineEdit *edtVendedor;
    QPushButton *btnVendedor;
    QPushButton *btnLimpar;
    QLineEdit *edtCliente;
    QPushButton *btnCliente;
    QLineEdit *edtEmAberto;
    QLineEdit *edtConcluidas;
    QLineEdit *edtTotal;
    QLineEdit *edtCanceladas;
    QPushButton *btnContrato;
    QPushButton *btnCarne;
    QPushButton *btnBoletos;
    QPushButton *btnMC;
    QPushButton *btnCEntrega;
    QPushButton *btnNotaPro;
    QPushButton *btnEnvEmail;
    QPushButton *btnCancelar;
    QPushButton *btnReabrir;

protected:
    void FormCreate() override;
    void FormShow() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    bool vazia() const;
    qint64 idAtual() const;
    QString statusAtual() const;
    // Whether the row's sale is finalised; otherwise the message.
    bool concluida() const;
    void recalcular();
    void mudarStatus(const QString &status);
    void abrirPedido();
    int executarDialogo(QDialog &dialogo);
    bool carregarVenda();

    std::unique_ptr<TVenda> fVenda;
    bool bCalcular = false;
};
