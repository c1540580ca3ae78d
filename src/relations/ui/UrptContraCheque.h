// "Contra Cheque": the salary payment receipts of a reference month for one employee or for
// every employee, all of them in one preview, one slip after the other.
#pragma once

#include "core/ui/UReport.h"
#include "relations/UContraCheque.h"

#include <QList>
#include <QWidget>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class TlstAuxiliar;

class TrptContraCheque : public QWidget
{
    Q_OBJECT
public:
    explicit TrptContraCheque(QWidget *parent = nullptr);
    ~TrptContraCheque() override;

    // How the employee search is run: exec() unless a test answers.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    void btnFuncionarioClick();
    // Reads the employees and their slips and previews them; the warning when there is nobody.
    void BtnPrintClick();
    void BtnCancelClick();
    // The chosen reference month (its first day).
    QDate Mes() const;
    // The slips of the last print.
    const QList<TContraCheque> &ContraCheques() const { return m_slips; }

    QLineEdit *edtFuncionario = nullptr;
    QPushButton *btnFuncionario = nullptr;
    QComboBox *cbMesRef = nullptr;
    QPushButton *BtnPrint = nullptr;
    QPushButton *BtnCancel = nullptr;
    TReport QuickRep;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void montarRelatorio();
    qint64 m_idFuncionario = 0;
    QList<TContraCheque> m_slips;
    bool m_mostrado = false;
};
