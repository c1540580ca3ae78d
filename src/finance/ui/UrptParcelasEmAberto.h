// The end of the customers' instalment plans ("Final do Contrato"): the receivables of a month
// of this year that are the last instalment of a plan of the chosen length.
#pragma once

#include "finance/RelatoriosReceber.h"
#include "shell/ui/UrptFiltrado.h"

class QPushButton;
class QSpinBox;
class TComboBoxEx2;
class TEditEx;

class TrptParcelasEmAberto : public TrptFiltrado
{
    Q_OBJECT
public:
    explicit TrptParcelasEmAberto(QWidget *parent = nullptr);

    TFiltroParcelasEmAberto FiltroAtual() const;
    void BitBtn1Click(); // customer
    void BitBtn2Click(); // city

    QSpinBox *edtParcelamento = nullptr;
    TComboBoxEx2 *cbMes = nullptr;
    TEditEx *edtCliente = nullptr;
    QPushButton *BitBtn1 = nullptr;
    TEditEx *edtCidade = nullptr;
    QPushButton *BitBtn2 = nullptr;

protected:
    void Filtrar() override;

private:
    qint32 m_idCliente = 0;
    QString m_codCidade;
};
