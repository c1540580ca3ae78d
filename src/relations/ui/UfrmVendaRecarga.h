// The sale screen of one top-up: the plan and its value, the keypad of the phone number for an
// online top-up, and "Vender", which runs the whole sale through TVendaRecarga and closes this
// screen (and the plan list) as the sale ends.
#pragma once

#include "relations/URecargaOnline.h"
#include "shell/ui/UBaseForm.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class TVendaRecarga;

class TfrmVendaRecarga : public TBaseForm
{
    Q_OBJECT
public:
    TfrmVendaRecarga();
    ~TfrmVendaRecarga() override;

    // Set by the plan list before Execute: the plan, the operator's name and the model
    // (0 online, 1 PIN). `Dono` keeps the answer that owns the plan alive while this screen is.
    const TRVProduto *Produto = nullptr;
    QString Operadora;
    TModeloRecarga ModeloRecarga = TModeloRecarga::mrOnline;
    std::shared_ptr<const TRVRetornoProdutos> Dono;

    // Prepares the screen for the plan; raises "Informe o produto" without one.
    void Execute();
    void btnConfirmarClick();
    void Digito(int d);
    void Apagar();

    // The sale in progress (none before Execute).
    TVendaRecarga *Venda() const { return m_venda.get(); }

    QLineEdit *edtPlano = nullptr;
    QLineEdit *editValor = nullptr;
    QLineEdit *edtTelefone = nullptr;
    QPushButton *btnNum[10] = {};
    QPushButton *btnApagar = nullptr;
    QPushButton *btnVoltar = nullptr;
    QPushButton *btnConfirmar = nullptr;

protected:
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    void mostrarTelefone();

    std::unique_ptr<TRVRecargaOnline> Recarga;
    std::unique_ptr<TVendaRecarga> m_venda;
    QWidget *m_teclado = nullptr;
};
