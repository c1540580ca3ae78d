// The hospitalisation board ("Lista de internações"): the stays chosen by the filters, as a table
// or as cards coloured by the pet's clinical state, the way in to the record screen, and below
// them every dose due of every patient as cards coloured by urgency, reloaded every ten minutes
// and confirmed as applied by a double click.
#pragma once

#include "clinic/Dto.Aplicacoes.h"
#include "clinic/Dto.Internacao.h"
#include "core/ui/DBGridEx.h"
#include "core/uObjList.h"
#include "shell/ui/Base.Lista.h"

#include <QDateTime>
#include <QListView>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QRadioButton;
class QTimer;
class TButtonEditEx;
class TComboBoxEx2;
class TDateEditEx;
class TlstAuxiliar;
class TObjLstModel;

// Cards over a list's grid mirror: one card per row, one "caption: value" line per visible
// column, the row's look from the same hook as the grid's.
class TCartoesInternacao : public QListView
{
    Q_OBJECT
public:
    explicit TCartoesInternacao(QWidget *parent = nullptr);
    void Ligar(TObjLstModel *aModelo);
    std::function<std::optional<TEstiloLinha>(int aLinha)> EstiloLinha;
    // Caption lines in bold.
    bool TitulosNegrito = false;
    // Mirror columns left off the cards.
    QSet<int> ColunasOcultas;
};

// The rights of the board's buttons, group "Internação".
void RegistrarDireitosLstInternacao();

class TlstInternacao : public TbaseLista
{
    Q_OBJECT
public:
    using TInternacao = DtoInternacao::TInternacaoDto;
    using TAplicacao = DtoAplicacoes::TAplicacoesDto;

    explicit TlstInternacao(QWidget *parent = nullptr);
    ~TlstInternacao() override;

    TConector *fConector = ConexaoCompartilhada();

    // The clock of the colours and the starting period; the machine's unless a test sets it.
    static inline std::function<QDateTime()> Agora;
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;
    static inline std::function<int(QDialog &)> ExecutarDialogo;

    TObjLst<TInternacao> *Lista() const { return fLista.get(); }
    TObjLst<TAplicacao> *ListaAplicacoes() const { return fListaAplicacoes.get(); }

    // The look of a stay by its state, and of a dose card at the clock's now.
    std::optional<TEstiloLinha> EstiloInternacao(int aLinha) const;
    std::optional<TEstiloLinha> EstiloAplicacao(int aLinha) const;

    void CarregarInternacoes();
    void CarregarAplicacoesPendentes();
    // The doses due read again and the ten-minute reload started over, on every activation.
    void FormActivate() override;
    void timeListaAplicacoesTimer();
    void ConfirmarAplicacao();
    void BtnAddClick();
    void BtnEditClick();
    void BtnDeleteClick();
    void cbTipoDataPropertiesChange();
    void rgExibicaoPropertiesChange();
    void edtPetPropertiesButtonClick();

    TComboBoxEx2 *cbStatus;
    TComboBoxEx2 *cbEstado;
    TComboBoxEx2 *cbTipoData;
    TDateEditEx *edtDhInicio;
    TDateEditEx *edtDhFim;
    TButtonEditEx *edtPet;
    QRadioButton *rbTabela;
    QRadioButton *rbCartao;
    TCartoesInternacao *cxGrid1DBCardView1;
    TCartoesInternacao *gridAplicacoes;
    QTimer *timeListaAplicacoes;

protected:
    void FormClose() override;

private:
    QDateTime AgoraAtual() const;
    // The doses due into their list; the failure's message, empty when read.
    QString LerAplicacoesPendentes();
    void AbrirFicha(TInternacao *aDto);
    int Exibicao() const;

    QString sName;
    std::unique_ptr<TObjLst<TInternacao>> fLista;
    std::unique_ptr<TObjLst<TAplicacao>> fListaAplicacoes;
};
