// "Ficha do Cliente": the card of one customer (registry data, last purchase, credit limit) and,
// with "Detalhamento", his purchases of a period item by item and his receivables of the period,
// open and received, with their totals.
#pragma once

#include "reports/ui/UrptGerencial.h"

#include <QList>

class QCheckBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;

class TrptFichaCliente : public TrptGerencial
{
    Q_OBJECT
public:
    explicit TrptFichaCliente(QWidget *parent = nullptr);

    void BtnPrintClick() override;
    void BitBtn1Click();
    void btnLimparClick();

    QLineEdit *edtPessoas;
    QPushButton *BitBtn1;
    QCheckBox *cbDetalhamento;
    QDateTimeEdit *dtpInicio;
    QDateTimeEdit *dtpFim;
    QPushButton *btnLimpar;

    // The chosen customer, 0 for none.
    qint64 IdCliente = 0;
    // How many times the purchases and receivables statements were run.
    int ExtratosLidos = 0;

private:
    struct TLinha
    {
        int estilo = 0; // 0 label text, 1 section title, 2 fixed-width block line
        QString texto;
    };
    QList<TLinha> m_linhas;
};
