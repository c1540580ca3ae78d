// The prescription dialog ("Ficha de prescrição"): prescriber, medicine, route, interval between
// doses, dose, duration and start of one treatment of a consultation or a hospitalisation. It
// fills the prescription it is given when "Salvar" succeeds and leaves storing it to its caller.
#pragma once

#include "clinic/Dto.ReceituarioPet.h"
#include "clinic/ui/uFchConsultasDialogo.h"
#include "core/Currency.h"
#include "core/uReturnCustom.h"

#include <optional>

class TButtonEditEx;
class TComboBoxEx2;
class TDateEditEx;
class TEditNumericEx;

class TfchConsultasPrescricao : public TfchConsultasDialogo
{
    Q_OBJECT
public:
    using TReceituario = DtoReceituarioPet::TReceituarioPetDto;

    explicit TfchConsultasPrescricao(QWidget *parent = nullptr);

    // The prescription edited; not owned.
    TReceituario *Dto() const { return fDto; }
    void SetDto(TReceituario *aDto);

    // The checks of "Salvar" in their order; the failing one moves the focus to its control.
    TReturnBoolean ValidarPrescricao();
    void BtnOkClick();
    void edtPrescritorPropertiesButtonClick();
    void edtMedicamentoPropertiesButtonClick();

    // The hours offered for a new prescription.
    static const QStringList &Intervalos();

    TButtonEditEx *edtPrescritor;
    TButtonEditEx *edtMedicamento;
    TComboBoxEx2 *cbAdministrar;
    TComboBoxEx2 *cbIntervalo;
    TEditNumericEx *edtDosagem;
    TEditNumericEx *edtDuracao;
    TDateEditEx *edtInicioTratamento;
    QWidget *liPrescritor;

private:
    TReceituario *fDto = nullptr;
    std::optional<Currency> m_valorMedicamento;
};
