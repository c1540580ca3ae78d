// The shared body of the counter sale's two coupon pick lists: the coupon grid over its query,
// OK (Enter) and Cancel (Esc), and the key and issue month of the chosen row. The cancel list and
// the reprint list differ in their period and captions.
#pragma once

#include "sales/uVenda.h"

#include <QDialog>
#include <QString>

class QPushButton;
class QTableView;
class QVBoxLayout;
class TConexao;
class TDataSet;
class TDataSetModel;

class TfrmCuponsEmitidos : public QDialog
{
    Q_OBJECT
public:
    TConexao *Conector = nullptr;
    TTipoEmissaoDocumento TipoEmissao = TTipoEmissaoDocumento::NFCe;
    // After OK: the chosen coupon's access key and its issue month ("yyyymm").
    QString Chave;
    QString Data;

    QTableView *DBGridEx1 = nullptr;
    TDataSet *zqCFe = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancelar = nullptr;

    void btnOKClick();

protected:
    TfrmCuponsEmitidos(bool cancelamento, QWidget *parent);
    // Opens the query for the dialog's period; the caption follows.
    virtual void Consultar() = 0;
    void Mostrar();
    void showEvent(QShowEvent *event) override;
    QVBoxLayout *Corpo() const { return m_corpo; }

private:
    bool m_cancelamento;
    TDataSetModel *m_modelo = nullptr;
    QVBoxLayout *m_corpo = nullptr;
};
