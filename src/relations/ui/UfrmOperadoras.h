// The first screen of a top-up sale ("Recarga"): the network's operators and plans loaded once
// when shown, an operator picked by its logo, by its key or from the list of all of them (which
// opens its plans), and the store's credit at the network.
#pragma once

#include "relations/URecargaOnline.h"
#include "shell/ui/UBaseForm.h"

#include <memory>

class QListWidget;
class QPushButton;
class QToolButton;

class TfrmOperadoras : public TBaseForm
{
    Q_OBJECT
public:
    TfrmOperadoras();
    ~TfrmOperadoras() override;

    // The last product-list answer (none before loading or after a failed one); shared with the
    // plan and sale screens, which keep it while they are open.
    const std::shared_ptr<const TRVRetornoProdutos> &Produtos() const { return m_produtos; }

    // Loads the operators; false when the screen is closing for lack of an answer.
    bool Carregar();
    // Opens the plans of the first operator whose name is one of these (ignoring case), tried in
    // order; says "Operadora "<first>" indisponível." when `avisar` and none is offered.
    bool EscolherOperadora(const QStringList &nomes, bool avisar);
    void btnLimiteCreditoClick();

    QToolButton *imgClaro = nullptr;
    QToolButton *imgOi = nullptr;
    QToolButton *imgTim = nullptr;
    QToolButton *imgVivo = nullptr;
    QListWidget *lbOperadoras = nullptr;
    QPushButton *btnLimiteCredito = nullptr;
    QPushButton *btnSair = nullptr;

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;
    void FormActivate() override;

private:
    void escolherDaLista();

    std::unique_ptr<TRVRecargaOnline> Recarga;
    std::shared_ptr<const TRVRetornoProdutos> m_produtos;
};
