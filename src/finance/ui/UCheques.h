// The cheques the shop receives or issues: their list ("Lista de Cheques") with the date, state
// and kind filters, row colours and search, and their record ("Ficha de Cheques") with the open
// account and bank choosers. Rights group "Cheques". Nothing here moves money.
#pragma once

#include "finance/Cheques.h"
#include "shell/ui/UfchBase.h"
#include "shell/ui/UlstBase.h"

#include <functional>

class TComboBoxEx2;
class TDBEditEx;
class TDateEditEx;
class TEditEx;
class TRadioGroupEx;
class TlstAuxiliar;

// The buttons of both windows in the rights catalogue; the program's start calls it once.
void RegistrarDireitosCheques();
// The coded lists of the cheque's state and of the account's kind.
QStringList ItensStatusCheque();
QStringList ItensTipoCheque();

class TlstCheques : public TlstBase
{
    Q_OBJECT
public:
    explicit TlstCheques(QWidget *parent = nullptr);

    // Runs the search instead of showing it (tests); the dialog's result.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    TFiltroCheques FiltroAtual() const;
    void Filtrar();
    void cbStatusChange();
    void BtnLocalizarClick();

    TRadioGroupEx *rgData = nullptr;
    TDateEditEx *dtpInicio = nullptr;
    TDateEditEx *dtpFim = nullptr;
    TComboBoxEx2 *cbStatus = nullptr;
    TComboBoxEx2 *cbTipo = nullptr;

protected:
    void FormShow() override;
};

class TfchCheques : public TfchBase
{
    Q_OBJECT
public:
    explicit TfchCheques(QWidget *parent = nullptr);

    // Runs the choosers instead of showing them (tests); the dialog's result.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    void btnContaClick();
    void btnBancoClick();
    void Salvar();

    TComboBoxEx2 *cbStatus = nullptr;
    TComboBoxEx2 *cbTipo = nullptr;
    TDBEditEx *edtIdConta = nullptr;
    QPushButton *btnConta = nullptr;
    TEditEx *edtHistorico = nullptr;
    TEditEx *edtCliente = nullptr;
    TDBEditEx *edtCodBanco = nullptr;
    QPushButton *btnBanco = nullptr;
    TEditEx *edtNomeBanco = nullptr;
    TDBEditEx *edtValor = nullptr;
    TDBEditEx *edtCpf = nullptr;

protected:
    void FormShow() override;
};
