// "Vendas no Período": the finished sales of a period with customer, discount, total and
// commission; with "Detalhamento" each sale's items, plan and instalments; with "Markup", behind
// the supervisor password, the cost, the company's own cost and the real profit. Picking another
// seller is a right: an operator without it is held to the seller linked to his operator.
#pragma once

#include "core/Currency.h"
#include "reports/ui/UrptGerencial.h"

#include <QList>
#include <QStringList>

class QCheckBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class TComboBoxEx2;
class TUCControls;

// The extra right "Selecionar Vendedor" of the group "Relatório de Vendas no Período".
void RegistrarDireitosVendasPeriodo();

class TrptVendasPeriodo : public TrptGerencial
{
    Q_OBJECT
public:
    explicit TrptVendasPeriodo(QWidget *parent = nullptr);

    void BtnPrintClick() override;
    void btnVendedorClick();
    void btnClienteClick();
    void cbMarkupClick(bool marcado);

    QDateTimeEdit *dpInicio;
    QDateTimeEdit *dpFim;
    QLineEdit *edtPessoas;
    QPushButton *btnVendedor;
    QLineEdit *edtCliente;
    QPushButton *btnCliente;
    TComboBoxEx2 *cbClassificacao;
    TComboBoxEx2 *cbPlanoVenda;
    QCheckBox *cbDetalhamento;
    QCheckBox *cbMarkup;

    qint32 IdVendedor = 0;
    qint64 IdCliente = 0;
    bool gZebradoItens = false;
    // The report's figures of the last print.
    Currency CustoTotal;
    Currency LucroReal;
    Currency CustoEmpresa;
    // How many times the sales' items were read (the supervised figures come from them).
    int ItensLidos = 0;

private:
    struct TLinha
    {
        int estilo = 0; // 0 sale row, 1 item heading, 2 item row, 3 text line
        QStringList celulas;
        bool cinza = false;
    };
    QList<TLinha> m_linhas;
    QString m_vendedorTitulo;
    TUCControls *m_uc = nullptr;
    // True only after the supervisor's password released the figures for this checking.
    bool m_liberado = false;
};
