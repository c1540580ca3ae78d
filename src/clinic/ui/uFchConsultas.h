// The consultation record ("Ficha de consulta"): the consultation item with its clinical texts,
// the vital signs at the visit and at the return, and on its tabs the exams requested, the
// prescriptions, the dose applications and the sale's other items. New and changed items stay in
// the screen's lists until "Salvar" writes the whole consultation in one unit of work.
#pragma once

#include "clinic/Dto.Amostras.h"
#include "clinic/Dto.AmostrasExames.h"
#include "clinic/Dto.Aplicacoes.h"
#include "clinic/Dto.Consultas.h"
#include "clinic/Dto.ReceituarioPet.h"
#include "clinic/Dto.SinaisVitais.h"
#include "clinic/ui/uFchRegistroClinico.h"
#include "core/uObjList.h"
#include "core/uReturnCustom.h"
#include "petshop/Dto.ItensVendas.h"
#include "petshop/Dto.Vendas.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>

class QDialog;
class QListWidget;
class QPlainTextEdit;
class QTabWidget;
class TButtonEditEx;
class TComboBoxEx2;
class TDBGridEx;
class TDateEditEx;
class TEditEx;
class TEditNumericEx;
class TlstAuxiliar;
struct TCamposConsulta;

// One earlier consultation of the pet with what belongs to it, shown read-only from the side list.
class TConjunto
{
public:
    TConjunto();

    std::unique_ptr<DtoConsultas::TConsultasDto> fDto;
    std::shared_ptr<DtoVendas::TVendasDto> fDtoVenda; // not filled
    std::shared_ptr<DtoSinaisVitais::TSinaisVitaisDto> fDtoSV;
    std::shared_ptr<DtoSinaisVitais::TSinaisVitaisDto> fDtoSVRet;
    std::shared_ptr<DtoAmostras::TAmostrasDto> fDtoAmostra; // not filled
    std::unique_ptr<TObjLst<DtoAmostrasExames::TAmostrasExamesDto>> fListaAExames;
    std::unique_ptr<TObjLst<DtoReceituarioPet::TReceituarioPetDto>> fListaReceituario;
    std::unique_ptr<TObjLst<DtoAplicacoes::TAplicacoesDto>> fListaAplicacoes;
    std::unique_ptr<TObjLst<DtoItensVendas::TItemVendaDto>> fListaOutros; // stays empty
};

// The rights of the record's buttons, in the group "Consultas".
void RegistrarDireitosFchConsultas();

class TfchConsultas : public TfchRegistroClinico
{
    Q_OBJECT
public:
    using TConsulta = DtoConsultas::TConsultasDto;

    explicit TfchConsultas(QWidget *parent = nullptr);
    ~TfchConsultas() override;

    // Today for the date limits; the machine's unless a test sets it.
    static inline std::function<QDate()> Hoje;

    // Shows a copy of aDto, which the screen owns and edits (aDto stays the caller's and may be
    // freed at once). With aLista the consultation can be saved: the list's object of the same
    // key takes the saved values, or the saved consultation joins the list, and ConsultaGravada
    // tells its key; without, it is for viewing only. Raises EParamError "Informe o Dto".
    void Execute(TObjLst<TConsulta> *aLista, const TConsulta *aDto);
    // Whether something was typed or changed since the consultation was shown.
    bool Alterada() const { return m_alterada; }

    // Index 0 the consultation of the screen; k of 1 or more the side list's bundle k - 1,
    // read-only.
    void CarregarConsulta(int aIndex);
    void CarregarHistoricoPet();
    // Switches the editors to the side list's chosen entry, keeping what was typed.
    void lbConsultasClick();
    const TObjLst<TConjunto> *ListaConjunto() const { return fListaConjunto.get(); }
    TReturnBoolean ValidarConsulta();

    void BtnOkClick();
    void edtVeterinarioPropertiesButtonClick();
    void edtProdutoPropertiesButtonClick();
    // The prescription tab's handlers under the consultation's own names (the frame's do the work).
    void btnReceiruarioAddClick() { btnReceituarioAddClick(); }
    void btnReceiruarioEdtitClick() { btnReceituarioEditClick(); }
    void btnReceiruarioDeleteClick() { btnReceituarioDeleteClick(); }

    // The consultation's date and hour: the date at the chosen hour, at 00:00 with none chosen.
    QDateTime DataHoraConsulta() const;

    // The screen's own copy of the consultation.
    TConsulta *Dto() const { return fDto; }
    const TObjLst<TConsulta> *Lista() const { return fLista; }
    // The list closes under the record: the record saves on without a list to hand the result to.
    void SoltarLista();
    DtoVendas::TVendasDto *Venda() const { return fDtoVenda.get(); }

    QListWidget *lbConsultas;
    TEditEx *edtNumReg;
    TComboBoxEx2 *cbStatus;
    TDateEditEx *edtData;
    TComboBoxEx2 *cbHora;
    TButtonEditEx *edtVeterinario;
    TButtonEditEx *edtProduto;
    QPlainTextEdit *mAnamnese;
    QPlainTextEdit *mQueixa;
    QPlainTextEdit *mDieta;
    QPlainTextEdit *mExameFisico;
    QPlainTextEdit *mDiagnostico;
    TEditNumericEx *edtPeso;
    TEditNumericEx *edtTemperatura;
    TEditNumericEx *edtFreqCard;
    TEditNumericEx *edtPressaoSistolica;
    TEditNumericEx *edtPressaoDiastolica;
    TDateEditEx *edtRetornoDataHora;
    TEditNumericEx *edtRetornoPeso;
    TEditNumericEx *edtRetornoTemperatura;
    TEditNumericEx *edtRetornoPressaoSis;
    TEditNumericEx *edtRetornoPressaoDia;
    TEditNumericEx *edtRetornoFreqCard;
    QPlainTextEdit *mRetornoAnamnese;
    // The prescription tab's buttons under the names the consultation's rights are stored by.
    QPushButton *&btnReceiruarioAdd = btnReceituarioAdd;
    QPushButton *&btnReceiruarioDelete = btnReceituarioDelete;
    QPushButton *&btnReceiruarioEdtit = btnReceituarioEdit;

signals:
    // A save went through: the key of the consultation saved.
    void ConsultaGravada(qint64 aIdVendaItem);

protected:
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;
    void resizeEvent(QResizeEvent *event) override;

    bool TemRegistro() const override { return fDto != nullptr; }
    QDateTime DataHoraItem() const override { return DataHoraConsulta(); }
    // The veterinarian of the box prescribes and applies.
    std::pair<qint32, QString> Prescritor() const override;
    void CompletarAplicacao(TAplicacao &aAplicacao, bool aDeReceita) override;
    // A stored prescription or application is taken off its tab and deleted by "Salvar".
    void ApagarReceita(TReceituario &aReceita) override;
    void ApagarAplicacao(TAplicacao &aAplicacao) override;
    // The side list follows the pet.
    void PetEscolhido() override;

private:
    void CarregarVenda();
    void CarregarSinaisVitais();
    void Vincular(TObjLst<TExame> &aExames, TObjLst<TReceituario> &aReceituario, TObjLst<TAplicacao> &aAplicacoes,
                  TObjLst<TOutro> &aOutros);
    void MostrarEditores(const TConsulta &aDto, const DtoSinaisVitais::TSinaisVitaisDto *aSV,
                         const DtoSinaisVitais::TSinaisVitaisDto *aSVRet);
    void GuardarEditores();
    void Habilitar(bool aEditavel, bool aStatus);
    TCamposConsulta Campos() const;
    void Refrescar();

    void VigiarAlteracoes();

    TConsulta *fDto = nullptr;
    TObjLst<TConsulta> *fLista = nullptr;
    // Whether the consultation can be saved (opened with a list), what was changed since it was
    // shown, and whether the screen itself is filling its editors.
    bool m_editavel = false;
    bool m_alterada = false;
    bool m_carregando = false;
    std::shared_ptr<DtoVendas::TVendasDto> fDtoVenda;
    std::shared_ptr<DtoSinaisVitais::TSinaisVitaisDto> fDtoSV;
    std::shared_ptr<DtoSinaisVitais::TSinaisVitaisDto> fDtoSVRet;
    std::unique_ptr<TObjLst<TConjunto>> fListaConjunto;
    std::unique_ptr<TConsulta> fDono;
    // The side list's entry on show: 0 the edited consultation, k the bundle k - 1. Kept apart from
    // the record number, which two consultations of one sale share.
    int m_mostrado = 0;
    // A read that failed leaves the screen for viewing only.
    bool m_somenteLeitura = false;
};
