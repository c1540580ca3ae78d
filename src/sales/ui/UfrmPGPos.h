// The card dialog of one payment line charged on a stand-alone POS terminal: the card brand and,
// for an MF-e sale whose card payments go to the validator, the authorisation code and the NSU
// printed by the terminal.
#pragma once

#include "core/Currency.h"
#include "devices/UTEF.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class TConexao;

enum TEtapaOperacao { eoBandeira, eoNSU };

class TfrmPGPos : public QDialog
{
    Q_OBJECT
public:
    // The settings of the brand list are read on `conector` (the shared connection when none).
    explicit TfrmPGPos(QWidget *parent = nullptr, TConexao *conector = nullptr);
    ~TfrmPGPos() override;

    // Set by the caller before showing.
    Currency fValorOperacao;
    TTipoTransacao fTipoCD = ttCredito;
    bool fVFPe = false;
    // Results, read after OK.
    int fBandeira = 0;
    QString fCodigoAutorizacao;
    QString fNSU;
    TEtapaOperacao EtapaOperacao = eoBandeira;

    void Preparar();
    void BtnOkClick();
    void BtnCancelarClick();
    // Whether the short brand list applies: a company of CE with NFC-e on and layout version 0.
    static bool ListaCurta(TConexao &conector);

    QStackedWidget *pCartoes = nullptr;
    QWidget *cBandeira = nullptr;
    QWidget *cNSU = nullptr;
    QListWidget *lstBandeira = nullptr;
    QLineEdit *edtCodigoAutorizacao = nullptr;
    QLineEdit *edtCodigoPagamento = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancelar = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TConexao *fConector;
    bool m_preparado = false;
};
