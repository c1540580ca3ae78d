// The dose application dialog ("Ficha de aplicação"): who gives a dose, which medicine, its
// status, date and time and millilitres. It fills the application it is given when "Salvar"
// succeeds and writes nothing itself. Given the caller's prescriptions, it offers to link a new
// application to a prescription of the same medicine.
#pragma once

#include "clinic/Dto.Aplicacoes.h"
#include "clinic/Dto.ReceituarioPet.h"
#include "clinic/ui/uFchConsultasDialogo.h"
#include "core/Currency.h"
#include "core/uObjList.h"
#include "core/uReturnCustom.h"

#include <QDateTime>
#include <functional>
#include <optional>

class TButtonEditEx;
class TComboBoxEx2;
class TDateEditEx;
class TEditNumericEx;

class TfchConsultasAplicacao : public TfchConsultasDialogo
{
    Q_OBJECT
public:
    using TAplicacao = DtoAplicacoes::TAplicacoesDto;
    using TReceituario = DtoReceituarioPet::TReceituarioPetDto;

    explicit TfchConsultasAplicacao(QWidget *parent = nullptr);

    // The clock of the date limits; the machine's unless a test sets it.
    static inline std::function<QDateTime()> Agora;

    // The application edited; not owned.
    TAplicacao *Dto() const { return fDto; }
    void SetDto(TAplicacao *aDto);
    // The prescriptions offered for linking (only read); not owned.
    TObjLst<TReceituario> *ListaReceituario = nullptr;

    // The checks of "Salvar" in their order; the failing one moves the focus to its control. The
    // last one may link the application to a prescription, and then fails once.
    TReturnBoolean ValidarAplicacao();
    void BtnOkClick();
    void edtResponsavelPropertiesButtonClick();
    void edtProdutoPropertiesButtonClick();

    TButtonEditEx *edtResponsavel;
    TButtonEditEx *edtProduto;
    TComboBoxEx2 *cbStatus;
    TDateEditEx *edtDataHora;
    TEditNumericEx *edtQuantidade;
    TEditNumericEx *edtValor;
    QWidget *liResponsavel;
    QWidget *liProduto;
    QWidget *liValor;

private:
    TAplicacao *fDto = nullptr;
    std::optional<Currency> m_comissaoVendedor;
    std::optional<QString> m_tipo;
    std::optional<qint32> m_idReceituarioPet;
};
