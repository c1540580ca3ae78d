// The exam request dialog ("Ficha de exames"): who requests an exam of a consultation or a
// hospitalisation and which exam, with its price, analyser and flags. It fills the request it is
// given when "Salvar" succeeds and leaves storing it to its caller.
#pragma once

#include "clinic/Dto.AmostrasExames.h"
#include "clinic/ui/uFchConsultasDialogo.h"
#include "core/Currency.h"
#include "core/uReturnCustom.h"

#include <optional>

class TButtonEditEx;
class TEditNumericEx;

class TfchConsultasExame : public TfchConsultasDialogo
{
    Q_OBJECT
public:
    using TExame = DtoAmostrasExames::TAmostrasExamesDto;

    explicit TfchConsultasExame(QWidget *parent = nullptr);

    // The request edited; not owned.
    TExame *Dto() const { return fDto; }
    void SetDto(TExame *aDto);

    TReturnBoolean ValidarExame() const;
    void BtnOkClick();
    void edtSolicitantePropertiesButtonClick();
    void edtExamePropertiesButtonClick();

    TButtonEditEx *edtSolicitante;
    TButtonEditEx *edtExame;
    TEditNumericEx *edtValor;

private:
    // What the exam pick brings and no box shows.
    struct TExamePicked
    {
        qint32 IdAnalisador = 0;
        QString Analisador;
        Currency PComissaoAnalisador;
        QString Tipo;
        DtoExames::TTipoExame TipoExame = DtoExames::TTipoExame::Sem;
        bool Laudar = false;
        bool Rapido = false;
    };

    TExame *fDto = nullptr;
    std::optional<Currency> m_comissaoVendedor;
    std::optional<TExamePicked> m_exame;
};
