// The hospitalisation record ("Ficha de internação"): one stay of a pet in a bed at a daily rate,
// with its deposit, clinical state, check-in and check-out, and on its tabs the follow-ups, the
// exams, the prescriptions, the dose applications and the sale's other items. Nothing is written
// before "Salvar", which writes the whole stay in one unit of work.
#pragma once

#include "clinic/Dto.Acompanhamento.h"
#include "clinic/Dto.Amostras.h"
#include "clinic/Dto.AmostrasExames.h"
#include "clinic/Dto.Aplicacoes.h"
#include "clinic/Dto.Internacao.h"
#include "clinic/Dto.ReceituarioPet.h"
#include "clinic/Dto.SinaisVitais.h"
#include "clinic/ui/uFchRegistroClinico.h"
#include "core/uObjList.h"
#include "core/uReturnCustom.h"
#include "petshop/Dto.ItensVendas.h"
#include "petshop/Dto.Vendas.h"

#include <QDate>
#include <QDateTime>
#include <functional>
#include <map>
#include <memory>
#include <utility>

class QDialog;
class QKeyEvent;
class QPlainTextEdit;
class QTabWidget;
class TButtonEditEx;
class TComboBoxEx2;
class TDBGridEx;
class TDateEditEx;
class TEditEx;
class TEditNumericEx;
class TlstAuxiliar;
class TDataSet;
class TGravacaoInternacao;

// The rights of the record's buttons, group "Internação".
void RegistrarDireitosFchInternacao();

class TfchInternacao : public TfchRegistroClinico
{
    Q_OBJECT
public:
    using TInternacao = DtoInternacao::TInternacaoDto;
    using TAcompanhamento = DtoAcompanhamento::TAcompanhamentoDto;

    explicit TfchInternacao(QWidget *parent = nullptr);
    ~TfchInternacao() override;

    // Today for the date limits; the machine's unless a test sets it.
    static inline std::function<QDate()> Hoje;
    // Now for the late and due-soon marks of the applications; the machine's unless a test sets it.
    static inline std::function<QDateTime()> Agora;

    // Shows aDto; with aLista (the hospitalisation list's) a pending stay can be edited and saved,
    // and a new one joins the list after its save; without, it is for viewing only. An object not
    // in aLista is taken over by the screen. The editors work on a copy, so "Cancelar" leaves the
    // list's object as it was before the screen opened. Raises EParamError "Informe o Dto".
    void Execute(TObjLst<TInternacao> *aLista, TInternacao *aDto);

    TReturnBoolean ValidarInternacao();
    TReturnBoolean AtualizarDto();
    void BtnOkClick();
    void cbStatusPropertiesChange();
    void edtDiariaPropertiesButtonClick();
    void edtLeitoPropertiesButtonClick();
    void btnAcompanhamentoAddClick();
    void btnAcompanhamentoEditClick();
    void btnAcompanhamentoDeleteClick();

    // The copy the editors write into (the list's object is updated from it after a save).
    TInternacao *Dto() const { return fDto.get(); }
    DtoVendas::TVendasDto *Venda() const { return fDtoVenda.get(); }
    TObjLst<TAcompanhamento> *ListaAcompanhamento() const { return fListaAcompanhamento.get(); }
    // The list handed in by Execute (none for viewing only).
    TObjLst<TInternacao> *Lista() const { return fLista; }
    // The list is going away: the screen keeps its object and goes on without the list.
    void SoltarLista();

    TEditEx *edtNumReg;
    TComboBoxEx2 *cbStatus;
    TComboBoxEx2 *cbEstadoGeral;
    TButtonEditEx *edtDiaria;
    TButtonEditEx *edtLeito;
    TComboBoxEx2 *cbTipoPg;
    TEditNumericEx *edtValorCalcao;
    TDateEditEx *edtCheckin;
    TDateEditEx *edtCheckout;
    TEditNumericEx *edtValUn;
    TEditNumericEx *edtQtde;
    QPlainTextEdit *mObservacoes;
    TDBGridEx *gridAcompanhamento;
    QPushButton *btnAcompanhamentoAdd;
    QPushButton *btnAcompanhamentoDelete;
    QPushButton *btnAcompanhamentoEdit;

protected:
    // Enter in the customer, pet, daily-rate or bed editor runs its search.
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

    bool TemRegistro() const override { return fDto != nullptr; }
    // New exams and doses are for now.
    QDateTime DataHoraItem() const override;
    // The stay's seller prescribes.
    std::pair<qint32, QString> Prescritor() const override;
    // A prescription confirmed makes its doses on the schedule.
    void ReceitaConfirmada(TReceituario &aReceita) override;
    // A stored prescription or dose taken off is deleted by the save.
    void ApagarReceita(TReceituario &aReceita) override;
    void ApagarAplicacao(TAplicacao &aAplicacao) override;
    void PetEscolhido() override;

private:
    void CarregarVenda();
    void CarregarAcompanhamentos();
    void GerarAplicacoes(const TReceituario &aReceita);
    void Ligar(TGravacaoInternacao &aGravacao);
    QDate DiaDeHoje() const;

    TObjLst<TInternacao> *fLista = nullptr;
    // The key of the list's stay the screen was opened on (0: a new one); fDto is the screen's
    // copy of it. The list's object is found again by this key: a reload of the list may have
    // freed the one handed over.
    qint64 m_chaveOriginal = 0;
    std::unique_ptr<TInternacao> m_proprio;
    std::unique_ptr<TInternacao> fDto;
    std::unique_ptr<DtoVendas::TVendasDto> fDtoVenda;
    std::unique_ptr<TObjLst<TAcompanhamento>> fListaAcompanhamento;
    // The vital signs typed for each follow-up since the screen opened, written by the save.
    std::map<const TAcompanhamento *, std::unique_ptr<DtoSinaisVitais::TSinaisVitaisDto>> fSinais;
    // Stored doses the schedule took off the list, cancelled by the save.
    std::unique_ptr<TObjLst<TAplicacao>> fAplicacoesDescartadas;
    // The list of a screen whose list screen has closed.
    std::unique_ptr<TObjLst<TInternacao>> m_listaPropria;
    bool m_carregando = false;
};
