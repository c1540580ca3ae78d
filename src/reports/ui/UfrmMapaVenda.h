// "Mapa de Vendas": a period day by day, for all sellers or one: the finished sales, the
// attendances, the items, the ticket, the items per sale, the conversion rate and the average
// price, with the period's totals underneath. It draws no map.
#pragma once

#include "reports/UMapaVenda.h"
#include "shell/ui/UBaseForm.h"

#include <optional>

class QDateEdit;
class QLineEdit;
class QTableView;
class TModeloMapaVenda;

class TfrmMapaVenda : public TBaseForm
{
    Q_OBJECT
public:
    TfrmMapaVenda();
    ~TfrmMapaVenda() override;

    void btnFiltrarClick();
    void btnLimparClick();
    void btnVendedorClick();
    // The chosen seller: none while the key field reads "TODOS".
    std::optional<qint64> Vendedor() const;
    const TMapaVenda &Mapa() const { return m_mapa; }

    QDateEdit *dpInicio;
    QDateEdit *dpFim;
    QLineEdit *edtCodVendedor;
    QLineEdit *edtVendedor;
    QPushButton *btnVendedor;
    QPushButton *btnLimpar;
    QPushButton *btnFiltrar;
    QTableView *cxGrid1;
    QLineEdit *edtTotalVendas;
    QLineEdit *edtNumAtendimentos;
    QLineEdit *edtNumVendas;
    QLineEdit *edtItens;
    QLineEdit *edtPrecoMedio;
    QLineEdit *edtTaxaConversao;
    QLineEdit *edtTicketMedio;
    QLineEdit *edtItensAdicionados;
    QPushButton *BtnSair;

protected:
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    TMapaVenda m_mapa;
    TModeloMapaVenda *m_modelo;
};
