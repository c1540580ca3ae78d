// Open receivables per customer for collection rounds ("Contas a Receber(Cobrança)"): the
// customer's address and phones over each group, the part of each account that comes from its
// extra itemised lines, and the counts of accounts and customers.
#pragma once

#include "finance/RelatoriosReceber.h"
#include "shell/ui/UrptFiltrado.h"

class QCheckBox;
class QPushButton;
class TComboBoxEx2;
class TDateEditEx;
class TEditEx;

class TrptCobranca : public TrptFiltrado
{
    Q_OBJECT
public:
    explicit TrptCobranca(QWidget *parent = nullptr);

    TFiltroCobranca FiltroAtual() const;
    void BitBtn1Click(); // customer
    void BitBtn2Click(); // city
    void btnRotaClick();
    void cbMostrarVencidasClick();

    TEditEx *edtCliente = nullptr;
    QPushButton *BitBtn1 = nullptr;
    TDateEditEx *dtpInicio = nullptr;
    TDateEditEx *dtpFim = nullptr;
    QCheckBox *cbMostrarVencidas = nullptr;
    TEditEx *edtCidade = nullptr;
    QPushButton *BitBtn2 = nullptr;
    TEditEx *edtRota = nullptr;
    QPushButton *btnRota = nullptr;
    TComboBoxEx2 *cbFormaPgto = nullptr;

protected:
    void Filtrar() override;

private:
    qint32 m_idCliente = 0;
    QString m_codCidade;
    qint32 m_idRota = 0;
};
