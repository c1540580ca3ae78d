// The delivery control ("Controle de entregas"): the number of a delivery typed (digits only) and
// Enter load its items and its progress; "Confirma" moves it one step through the control engine,
// and once it is delivered or refused the sale is saved again through the sale-order screen
// (reached through a hook the table of screens sets), the step and the re-save in one unit of work.
#pragma once

#include "shell/ui/UBaseForm.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTableView;
class TControleEntrega;

class TfrmControle : public TBaseForm
{
    Q_OBJECT
public:
    TfrmControle();
    ~TfrmControle() override;

    // The sale saved again after its delivery ended: the sale-order screen with manual
    // confirmation off and its save pressed, inside the delivery's unit of work; false (after
    // its message) when the sale was not stored, and the delivery's step is then undone with it.
    // Set by the table of screens.
    static inline std::function<bool(qint64 idVenda)> SalvarVenda;
    // Asked before a delivery that ends is confirmed: why the sale cannot be saved again now (a
    // sale-order screen open), empty when it can. Set by the table of screens.
    static inline std::function<QString(qint64 idVenda)> RecusaSalvarVenda;

    // Empties the screen: no delivery, no labels, the id field focused.
    void Resetar();
    // Loads the delivery whose number the id field holds.
    void Carregar();
    void BtnConfirmaClick();

    QLineEdit *edtIdEntrega = nullptr;
    QLineEdit *edtIdVenda = nullptr;
    QLabel *lblAguardando = nullptr;
    QLabel *lblSaiu = nullptr;
    QLabel *lblFinal = nullptr;
    QTableView *cxGrid = nullptr;
    QStandardItemModel *fdmItens = nullptr;
    QPushButton *BtnConfirma = nullptr;
    QPushButton *BtnSair = nullptr;

protected:
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    void itemAlterado(QStandardItem *item);
    void atualizarFinal();
    void devolucaoEditavel(bool editavel);

    std::unique_ptr<TControleEntrega> m_controle;
    bool m_carregando = false;
};
