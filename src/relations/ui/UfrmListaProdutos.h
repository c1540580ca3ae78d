// The plans of one top-up operator: the list of its plans with their validity, limits and
// increment, the model of a plan sold both ways, and "Vender", which opens the sale screen.
#pragma once

#include "relations/URecargaOnline.h"
#include "shell/ui/UBaseForm.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TfrmListaProdutos : public TBaseForm
{
    Q_OBJECT
public:
    TfrmListaProdutos();
    ~TfrmListaProdutos() override;

    // The operator whose plans are listed, owned by `dono` (kept while this screen lives).
    void SetOperadora(std::shared_ptr<const TRVRetornoProdutos> dono, const TRVOperadora *operadora);
    const TRVOperadora *Operadora() const { return m_operadora; }
    const TRVProduto *prodSelecionado() const { return m_selecionado; }

    void SelecionarPlano(int linha);
    void btnVenderClick();

    QLabel *lblOperadora = nullptr;
    QListWidget *lbPlanos = nullptr;
    QLineEdit *edtValidade = nullptr;
    QLineEdit *edtValorMinimo = nullptr;
    QLineEdit *edtValorMaximo = nullptr;
    QLineEdit *edtValorIncremento = nullptr;
    QComboBox *cbModeloRecarga = nullptr;
    QWidget *pnlValorMinimo = nullptr;
    QWidget *pnlValorMaximo = nullptr;
    QWidget *pnlValorIncremento = nullptr;
    QWidget *pnlModeloRecarga = nullptr;
    QPushButton *btnVender = nullptr;
    QPushButton *btnCancelar = nullptr;

protected:
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    std::shared_ptr<const TRVRetornoProdutos> m_dono;
    const TRVOperadora *m_operadora = nullptr;
    const TRVProduto *m_selecionado = nullptr;
};
