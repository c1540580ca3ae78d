// "Relatório de Clientes por Classificação": the customers with their classification, their
// accountant (or birth date, for the birthdays of a month), phones, city and, on request, the
// whole address.
#pragma once

#include "reports/ui/UrptGerencial.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class TComboBoxEx2;

class TrptClienteClassificacao : public TrptGerencial
{
    Q_OBJECT
public:
    explicit TrptClienteClassificacao(QWidget *parent = nullptr);

    void btnClassificacaoClick();
    void btnCidadeClick();
    void btnLimparClick();

    QLineEdit *edtClassificacao;
    QPushButton *btnClassificacao;
    TComboBoxEx2 *cbContador;
    QLineEdit *edtUF;
    QLineEdit *edtCidade;
    QPushButton *btnCidade;
    QCheckBox *chkComClassificacao;
    QCheckBox *chkMensalistas;
    QCheckBox *chkEndereco;
    QCheckBox *chkAniversario;
    TComboBoxEx2 *cbMes;
    QPushButton *btnLimpar;
    // The chosen classification (0: every one) and city (empty: every one).
    qint32 idClassificacao = 0;
    QString codCidade;

protected:
    void Filtrar() override;
};
