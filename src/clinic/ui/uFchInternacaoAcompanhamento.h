// The follow-up dialog ("Ficha de acompanhamento"): when, by whom, the pain observed, notes, and
// the vital signs taken then. It changes the follow-up and its vital-signs record only when
// "Salvar" succeeds, and writes nothing: the hospitalisation's save stores both, so a stay left
// without saving leaves no row behind.
#pragma once

#include "clinic/Dto.Acompanhamento.h"
#include "clinic/Dto.SinaisVitais.h"
#include "clinic/ui/uFchConsultasDialogo.h"
#include "core/uReturnCustom.h"

#include <QDate>
#include <functional>
#include <memory>

class QPlainTextEdit;
class TButtonEditEx;
class TComboBoxEx2;
class TDateEditEx;
class TEditNumericEx;

class TfchInternacaoAcompanhamento : public TfchConsultasDialogo
{
    Q_OBJECT
public:
    using TAcompanhamento = DtoAcompanhamento::TAcompanhamentoDto;
    using TSinaisVitais = DtoSinaisVitais::TSinaisVitaisDto;

    explicit TfchInternacaoAcompanhamento(QWidget *parent = nullptr);
    ~TfchInternacaoAcompanhamento() override;

    // Today for the date limits; the machine's unless a test sets it.
    static inline std::function<QDate()> Hoje;

    // The hospitalised pet, for whom the vital signs are taken.
    qint32 IdPet = 0;
    // The vital signs the caller already keeps for this follow-up (not owned); set before SetDto.
    // Without, SetDto reads the stored row (or starts an empty one) and TakeSinaisVitais hands it
    // over after "Salvar".
    TSinaisVitais *SinaisVitais = nullptr;

    TAcompanhamento *Dto() const { return fDto; }
    void SetDto(TAcompanhamento *aDto);
    std::unique_ptr<TSinaisVitais> TakeSinaisVitais() { return std::move(m_sinaisProprios); }

    TReturnBoolean ValidarAcompanhamento();
    void BtnOkClick();
    void edtResponsavelPropertiesButtonClick();

    TDateEditEx *edtDataHora;
    TButtonEditEx *edtResponsavel;
    TComboBoxEx2 *cbNivelDor;
    TEditNumericEx *edtPeso;
    TEditNumericEx *edtTemperatura;
    TEditNumericEx *edtPressaoSistolica;
    TEditNumericEx *edtPressaoDiastolica;
    TEditNumericEx *edtFreqCard;
    QPlainTextEdit *mObservacoes;

private:
    void SalvarSinaisVitais(TSinaisVitais &aSinais);

    TAcompanhamento *fDto = nullptr;
    TSinaisVitais *m_sinais = nullptr;
    std::unique_ptr<TSinaisVitais> m_sinaisProprios;
    // The stored vital signs could not be read: "Salvar" refuses rather than start a second row.
    bool m_falhaLeitura = false;
};
