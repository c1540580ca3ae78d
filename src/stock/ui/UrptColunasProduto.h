// What the two product reports with a column per location or price table share: the group and
// status filters, the check list of at most seven columns, the product field that replaces the
// group and the status once a product is chosen, and the filter line.
#pragma once

#include "shell/ui/UrptFiltrado.h"
#include "stock/URelatoriosEstoque.h"

class QLineEdit;
class QPushButton;
class TCheckListBoxEx;
class TComboBoxEx2;
class TRadioGroupEx;

class TrptColunasProduto : public TrptFiltrado
{
    Q_OBJECT
public:
    void btnProdutosClick();

    TComboBoxEx2 *cbGrupoProduto;
    TRadioGroupEx *rgStatus;
    QLineEdit *edtProdutos;
    QPushButton *btnProdutos;

protected:
    // `sqlLista` gives the list's items (key, name); `limite` ends the message of an eighth tick
    // ("Só é possível selecionar 7" + limite); `todos` is the product field's text for all.
    TrptColunasProduto(const QString &rotuloLista, const QString &nomeLista, const QString &sqlLista,
                       const QString &limite, const QString &todos, QWidget *parent);

    // The keys of the ticked items.
    QList<qint32> Marcados() const;
    TFiltroProdutos Filtro() const;
    QString LinhaFiltro() const;

    TCheckListBoxEx *Lista;

private:
    qint64 m_idProduto = 0;
};
