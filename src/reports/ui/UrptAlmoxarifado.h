// "Saída por Setor": the products handed out on authorised internal consumption requests in a
// period, per sector of the requester, valued at purchase price.
#pragma once

#include "reports/ui/UrptGerencial.h"

class QDateEdit;
class QLineEdit;
class QPushButton;

class TrptAlmoxarifado : public TrptGerencial
{
    Q_OBJECT
public:
    explicit TrptAlmoxarifado(QWidget *parent = nullptr);

    void BitBtn1Click();

    QLineEdit *edtSetor;
    QPushButton *BitBtn1;
    QDateEdit *dtpInicio;
    QDateEdit *dtpFim;
    qint32 IdSetor = 0;

protected:
    void Filtrar() override;
};
