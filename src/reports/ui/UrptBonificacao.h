// "Relatório de bonificação": the finished sales of each beneficiary in a period with the
// beneficiary's amount, and a summary block per beneficiary.
#pragma once

#include "reports/ui/UrptGerencial.h"

#include <QStringList>

class QDateTimeEdit;
class QLineEdit;
class QPushButton;

class TrptBonificacao : public TrptGerencial
{
    Q_OBJECT
public:
    explicit TrptBonificacao(QWidget *parent = nullptr);

    void btnBeneficiarioClick();

    QLineEdit *edtBeneficiario;
    QPushButton *btnBeneficiario;
    QDateTimeEdit *dpInicio;
    QDateTimeEdit *dpFim;
    // The chosen beneficiary; 0 for every one.
    qint32 idBeneficiario = 0;

protected:
    void Filtrar() override;

private:
    QStringList m_resumo; // the summary block's lines of the print
};
