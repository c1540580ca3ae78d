// The record screen of a register or bank account over the shared register dataset: the kind,
// the bank group with the boleto data, the bank list and its layout rule (the bank "104" fixes
// the layout on SIGCB), the city search, and the save with its description check.
#pragma once

#include "shell/ui/UfchBase.h"

#include <QStringList>
#include <functional>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TComboBoxEx2;
class TDBEditEx;
class TlstAuxiliar;

class TfchCaixas : public TfchBase
{
    Q_OBJECT
public:
    TfchCaixas();

    // The captions of the register dataset's fields and the CNPJ's mask.
    static void Rotular(TDataSet *query);
    // The coded lists of the form.
    static const QStringList &Bancos();
    static const QStringList &Tipos();
    static const QStringList &Layouts();
    static const QStringList &Aceites();
    // The CNPJ mask: 14 characters of A-Z or 0-9 (the check digits digits), upper case.
    static QString MascaraCNPJ();

    void BtnOkClick();
    void cbTipoChange();
    void cbBancoChange();
    void btnCidadeClick();

    // How the city search is run: exec() unless a test answers it.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    TDBEditEx *descricao = nullptr;
    TComboBoxEx2 *cbTipo = nullptr;
    QGroupBox *gbBanco = nullptr;
    TComboBoxEx2 *cbBanco = nullptr;
    TDBEditEx *agencia = nullptr;
    TDBEditEx *conta = nullptr;
    TDBEditEx *codigoCedente = nullptr;
    TDBEditEx *convenio = nullptr;
    TDBEditEx *carteira = nullptr;
    TComboBoxEx2 *cbAceite = nullptr;
    TDBEditEx *vCusto = nullptr;
    QPlainTextEdit *obsDoBoleto = nullptr;
    TDBEditEx *razaoSocial = nullptr;
    TDBEditEx *cnpj = nullptr;
    TDBEditEx *uf = nullptr;
    TDBEditEx *cidade = nullptr;
    QPushButton *btnCidade = nullptr;
    TDBEditEx *bairro = nullptr;
    TDBEditEx *logradouro = nullptr;
    TDBEditEx *numero = nullptr;
    QLabel *lLayout = nullptr;
    TComboBoxEx2 *cbLayout = nullptr;
    TDBEditEx *modalidade = nullptr;

protected:
    void FormCreate() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;
};
