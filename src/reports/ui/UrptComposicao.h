// "Composição": the own-production products with their components (recipe or kit) and the cost
// of the components, a footer per product with the count and the sums.
#pragma once

#include "reports/ui/ULinhasRelatorio.h"
#include "reports/ui/UrptGerencial.h"

class QLineEdit;
class QPushButton;
class TComboBoxEx2;

class TrptComposicao : public TrptGerencial
{
    Q_OBJECT
public:
    explicit TrptComposicao(QWidget *parent = nullptr);

    void BtnPrintClick() override;
    void BitBtn2Click();

    TComboBoxEx2 *cbGrupo;
    QLineEdit *edtProduto;
    QPushButton *BitBtn2;

private:
    QList<TLinhaRelatorio> m_linhas;
};
