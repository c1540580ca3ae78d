// "Lista de Produtos": the shared product query narrowed by group and status (never the rows
// the system made by itself) and read a page at a time, rows below their minimum stock in red,
// the search over many columns, and the screens a product list leads to.
#pragma once

#include "registries/ui/UCatalogos.h"

#include <QColor>
#include <functional>

class QDialog;
class TComboBoxEx2;

// The buttons of the product list in the rights catalogue, under the group "Produtos".
void RegistrarDireitosListaProdutos();

class TlstProtudos : public TlstCatalogo
{
    Q_OBJECT
public:
    TlstProtudos();

    // The purchase-order generation window; set by the table of screens ("Gerar Compras" stays
    // disabled while it is empty).
    static inline std::function<void()> AbrirGeracaoCompras;
    // How a modal window is run: exec() unless a test answers it.
    static inline std::function<int(QDialog &)> ExecutarModal;

    void Filtrar();
    QStringList SQLBusca() const override;
    void PrepararBusca(TlstAuxiliar &busca) override;
    // Red for a row whose stock is below its minimum; invalid for the default colour.
    QColor CorDaLinha(int row) const;

    void btnFornecedoresClick();
    void btnGerarComprasClick();
    void btnTransferenciaClick();
    void btnAjusteClick();

    TComboBoxEx2 *cbGrupo, *cbStatus;
    QPushButton *btnFornecedores, *btnGerarCompras, *btnTransferencia, *btnAjuste;

protected:
    void FormShow() override;
    void LinhasAcrescentadas() override { OrdenarColunas(); }

private:
    // The group and status restriction of the list and of its search, from the two lists.
    QString Restricao() const;
    void OrdenarColunas();
    bool m_otimizar = false;
};
