// The booking dialog: a consultation for a customer's pet with a veterinarian at a date and a
// half-hour slot, made before any sale exists. Service, veterinarian, customer and pet are picked
// through search dialogs, never typed; a booking that collides with another of the veterinarian
// is written only when the user says so; the booking is written, committed, and only then copied
// into the caller's appointment, so a failed save leaves both the dialog and the object as they
// were.
#pragma once

#include "core/uBLO.h"
#include "core/uReturnCustom.h"
#include "petshop/VerificadorAgenda.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

class QKeyEvent;
class QPushButton;
class TAgendaServDto;
class TButtonEditEx;
class TComboBoxEx2;
class TDateEditEx;
class TlstAuxiliar;

class TfrmAgendamento : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAgendamento(QWidget *parent = nullptr);

    TConector *fConector;

    // The appointment to edit, owned by the caller; setting it fills the fields from its text.
    TAgendaServDto *Dto() const { return fDto; }
    void SetDto(TAgendaServDto *aDto);

    // How the search dialogs are run: exec() unless a test answers them.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    void edtServicoPropertiesButtonClick();
    void edtVeterinarioPropertiesButtonClick();
    void edtClientePropertiesButtonClick();
    void edtPetPropertiesButtonClick();
    void BtnOkClick();

    TReturnBoolean ValidarAgendamento() const;
    // The fields into aDestino, posted under the veterinarian's lock (VerificadorAgenda::Agendar):
    // unless aAssimMesmo, a booking that collides with another of the veterinarian is not
    // written (Value false) and the ones in the way are left in aConflitos.
    TReturnBoolean SalvarAgendamento(TAgendaServDto &aDestino, bool aAssimMesmo = true,
                                     QList<VerificadorAgenda::TConflito> *aConflitos = nullptr);

    TDateEditEx *edtData;
    TComboBoxEx2 *cbHora;
    TButtonEditEx *edtProduto;
    TButtonEditEx *edtVeterinario;
    TButtonEditEx *edtCliente;
    TButtonEditEx *edtPet;
    QPushButton *BtnOk;
    QPushButton *BtnCancel;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Runs a handler so that nothing leaves the slot: an error is shown under the dialog's title.
    void Protegido(const std::function<void()> &aCorpo);
    TButtonEditEx *CampoBusca(const char *aNome, void (TfrmAgendamento::*aBusca)());

    TAgendaServDto *fDto = nullptr;
};
