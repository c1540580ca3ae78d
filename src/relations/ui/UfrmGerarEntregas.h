// "Gerar entregas": the reserved and finished sales of a period that still lack something, of one
// customer once one is chosen, each with its items and the quantity to carry (never above what is
// available); the ticked sales become deliveries in one unit of work.
#pragma once

#include "relations/UEntrega.h"

#include <QDialog>
#include <functional>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTableView;
class TlstAuxiliar;

class TfrmGerarEntregas : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmGerarEntregas(QWidget *parent = nullptr);

    // How the customer search is run: exec() unless a test answers it.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    // Both grids read again for the period and the customer.
    void Carregar();
    void MarcarTodos(bool marcar);
    void btnGerarClick();
    void btnClienteClick();
    // The sale shown in the items grid (a row of the sales grid).
    void MostrarItens(int venda);

    QDateEdit *dtDe = nullptr;
    QDateEdit *dtAte = nullptr;
    QLineEdit *edtCliente = nullptr;
    QPushButton *btnCliente = nullptr;
    QTableView *grdVendas = nullptr;
    QTableView *grdItens = nullptr;
    QStandardItemModel *fdmVendas = nullptr;
    QStandardItemModel *fdmItens = nullptr;
    QPushButton *btnMarcarTodos = nullptr;
    QPushButton *btnDesmarcarTodos = nullptr;
    QPushButton *btnGerar = nullptr;
    QPushButton *btnSair = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void itemAlterado(QStandardItem *item);

    QList<TVendaParaEntrega> m_vendas;
    // What each item had available when the sales were read.
    QList<QList<Currency>> m_limites;
    int m_venda = -1;
    qint64 m_idCliente = 0;
    bool m_carregando = false;
};
