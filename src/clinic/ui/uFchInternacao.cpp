/*
 * Runs the window of one hospital stay: it loads the stay with its sale, follow-ups, exams,
 * prescriptions, doses and other items, and edits them in memory. Execute must run first, because
 * it makes fDto, the clone being edited. Edits then flow from the controls through AtualizarDto
 * into fDto, where TGravacaoInternacao recalculates. BtnOkClick validates, copies and saves in
 * that order, and only then updates the caller's list. Deleting a stored follow-up is the
 * exception: it goes to the database at once. While m_carregando is set, control signals do not
 * write back.
 */
#include "clinic/ui/uFchInternacao.h"

#include "clinic/AgendaAplicacoes.h"
#include "clinic/Blo.Acompanhamento.h"
#include "clinic/Blo.Amostras.h"
#include "clinic/Blo.AmostrasExames.h"
#include "clinic/Blo.Aplicacoes.h"
#include "clinic/Blo.ReceituarioPet.h"
#include "clinic/GravacaoInternacao.h"
#include "clinic/ui/uFchConsultasAplicacao.h"
#include "clinic/ui/uFchConsultasDialogo.h"
#include "clinic/ui/uFchConsultasExame.h"
#include "clinic/ui/uFchConsultasPrescricao.h"
#include "clinic/ui/uFchInternacaoAcompanhamento.h"
#include "core/CodedItems.h"
#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "core/ui/ButtonEditEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/EditEx.h"
#include "core/ui/EditNumericEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "finance/UFinanceiro.h"
#include "petshop/Blo.ItensVendas.Pet.h"
#include "petshop/Blo.Vendas.h"
#include "registries/Dto.Produtos.h"
#include "shell/UUserControl.h"
#include "shell/UVariaveisGlobais.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <exception>

using DtoInternacao::TStatus;

namespace {

// Builds the text a picker field shows: 12 and "Rex" give "[12] Rex". A newly picked key lives
// only in that text until AtualizarDto reads it back through fchInternacao_Codigo, so both
// functions have to agree on the format.
QString fchInternacao_Codificado(qint64 aCodigo, const QString &aTexto)
{
    return QLatin1Char('[') + QString::number(aCodigo) + QStringLiteral("] ") + aTexto;
}

// The key between the brackets; -1 when the text holds none.
qint64 fchInternacao_Codigo(const QString &aTexto)
{
    // An empty field has no bracket and ends here. Callers either test the result for less than 1
    // or clamp it to 0 before storing it. Brackets without a number give 0 from toLongLong, which
    // fails the same test.
    if (!aTexto.contains(QLatin1Char(']'))) {
        return -1;
    }
    return CodeFromBracketText(aTexto).toLongLong();
}

// New and Insert both count as not yet stored. The answer decides whether a deletion can simply
// drop the object or has to reach the database as well.
bool fchInternacao_Novo(const TDto &aDto)
{
    return aDto.State() == TState::New || aDto.State() == TState::Insert;
}

TButtonEditEx *fchInternacao_Picker(QWidget *aPai, const char *aNome)
{
    auto *e = new TButtonEditEx(aPai);
    e->setObjectName(QLatin1String(aNome));
    // Read-only text keeps the bracketed key from being typed or damaged by hand; it changes only
    // through code such as the search of the button.
    e->setReadOnly(true);
    e->setFixedWidth(300);
    return e;
}

TEditNumericEx *fchInternacao_Numero(QWidget *aPai, const char *aNome, int aDecimais)
{
    auto *e = new TEditNumericEx(aPai);
    e->setObjectName(QLatin1String(aNome));
    e->SetDecimais(aDecimais);
    e->setFixedWidth(110);
    return e;
}

TDateEditEx *fchInternacao_DataHora(QWidget *aPai, const char *aNome)
{
    auto *e = new TDateEditEx(aPai);
    e->setObjectName(QLatin1String(aNome));
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    return e;
}

// Builds the refusal that ValidarInternacao returns and moves the focus before the message is
// shown, so that the user is on the control concerned once the message closes. A null aFoco leaves
// the focus where it is.
TReturnBoolean fchInternacao_Falha(const QString &aMensagem, QWidget *aFoco)
{
    TReturnBoolean r;
    r.Clear();
    r.Mensage = aMensagem;
    if (aFoco) {
        aFoco->setFocus(Qt::OtherFocusReason);
    }
    return r;
}

} // namespace

namespace {

// One set of names serves both the registration of rights and the creation of the prescription
// buttons, so the two cannot drift apart.
const TNomesReceituario fchInternacao_NomesReceituario{"btnReceituarioAdd", "btnReceituarioDelete",
                                                       "btnReceituarioEdit"};

} // namespace

void RegistrarDireitosFchInternacao()
{
    // The follow-up names repeat those that the constructor passes to Botao, so a renamed button
    // has to be changed in both places.
    RegistrarDireitosRegistroClinico(QStringLiteral("fchInternacao"), QString::fromUtf8("Internação"),
                                     fchInternacao_NomesReceituario,
                                     {{"btnAcompanhamentoAdd", "Adicionar acompanhamento"},
                                      {"btnAcompanhamentoDelete", "Apagar acompanhamento"},
                                      {"btnAcompanhamentoEdit", "Editar acompanhamento"}});
}

TfchInternacao::TfchInternacao(QWidget *parent) : TfchRegistroClinico(parent)
{
    setWindowTitle(QStringLiteral("Ficha de internação"));
    QWidget *area = lgCabecalho;
    edtNumReg = new TEditEx(area);
    edtNumReg->setObjectName(QStringLiteral("edtNumReg"));
    edtNumReg->setReadOnly(true);
    cbStatus = new TComboBoxEx2(area);
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    cbEstadoGeral = new TComboBoxEx2(area);
    cbEstadoGeral->setObjectName(QStringLiteral("cbEstadoGeral"));
    CriarClientePet();
    edtDiaria = fchInternacao_Picker(area, "edtDiaria");
    edtLeito = fchInternacao_Picker(area, "edtLeito");
    cbTipoPg = new TComboBoxEx2(area);
    cbTipoPg->setObjectName(QStringLiteral("cbTipoPg"));
    edtValorCalcao = fchInternacao_Numero(area, "edtValorCalcao", 2);
    edtCheckin = fchInternacao_DataHora(area, "edtCheckin");
    edtCheckout = fchInternacao_DataHora(area, "edtCheckout");
    // No checkout yet shows an empty box, not the editor's earliest date (14/09/1752).
    edtCheckout->setSpecialValueText(QStringLiteral(" "));
    edtValUn = fchInternacao_Numero(area, "edtValUn", 2);
    edtValUn->setReadOnly(true);
    edtQtde = fchInternacao_Numero(area, "edtQtde", 0);
    edtQtde->setReadOnly(true);
    mObservacoes = new QPlainTextEdit(area);
    mObservacoes->setObjectName(QStringLiteral("mObservacoes"));
    AddCampo(QStringLiteral("Registro N°"), edtNumReg);
    AddCampo(QStringLiteral("Status"), cbStatus);
    AddCampo(QStringLiteral("Estado Geral"), cbEstadoGeral);
    AddCampo(QStringLiteral("Cliente"), edtCliente, 2);
    AddCampo(QStringLiteral("Pet"), edtPet, 2);
    AddCampo(QStringLiteral("Diária"), edtDiaria, 2);
    AddCampo(QStringLiteral("Leito"), edtLeito, 2);
    AddCampo(QStringLiteral("Tipo Pg."), cbTipoPg);
    AddCampo(QStringLiteral("Valor Caução"), edtValorCalcao);
    AddCampo(QStringLiteral("Checkin"), edtCheckin);
    AddCampo(QStringLiteral("Checkout"), edtCheckout);
    AddCampo(QStringLiteral("Valor Un."), edtValUn);
    AddCampo(QStringLiteral("Dias Int."), edtQtde);
    AddCampo(QStringLiteral("Observações"), mObservacoes, 4);
    CriarAbas();
    QHBoxLayout *b = nullptr;
    gridAcompanhamento = Aba(QStringLiteral("Acompanhamento"), "gridAcompanhamento", &b);
    btnAcompanhamentoAdd = Botao(b, "btnAcompanhamentoAdd", QStringLiteral("Adicionar"));
    btnAcompanhamentoDelete = Botao(b, "btnAcompanhamentoDelete", QStringLiteral("Apagar"));
    btnAcompanhamentoEdit = Botao(b, "btnAcompanhamentoEdit", QStringLiteral("Editar"));
    CriarAbasClinicas(fchInternacao_NomesReceituario);
    AddCampo(QString(), tabs, 4);
    tabs->setCurrentIndex(2);
    // The index in this box is the number of the TStatus value, and the screen converts between
    // them with plain casts. The names therefore have to stay in the order of the enum. The same
    // holds for TEstado in cbEstadoGeral.
    cbStatus->SetItems(DtoInternacao::TStatusNomes());
    // The check-out follows the status also when the screen itself selects it.
    cbStatus->SetActiveChangeIndex(true);
    cbEstadoGeral->SetItems(DtoInternacao::TEstadoNomes());
    fListaAcompanhamento = std::make_unique<TObjLst<TAcompanhamento>>(true, true);
    fAplicacoesDescartadas = std::make_unique<TObjLst<TAplicacao>>(true);
    ApplyLayout(gridAcompanhamento, fListaAcompanhamento->FDMenTable());
    // Row aLinha is taken as item aLinha of fListaAplicacoes, hence the range check. The urgency
    // depends on the clock as well as on the dose, so a row can change its colour without being
    // edited. Agora, when set, replaces the system clock.
    gridAplicacoes->EstiloLinha = [this](int aLinha) -> std::optional<TEstiloLinha> {
        if (aLinha < 0 || aLinha >= fListaAplicacoes->Count()) {
            return std::nullopt;
        }
        const TAplicacao &a = *fListaAplicacoes->Items(aLinha);
        switch (
            UrgenciaAplicacao(a.Status.Value(), a.DataHora.Value(), Agora ? Agora() : QDateTime::currentDateTime())) {
        case TUrgenciaAplicacao::Atrasada:
            return TEstiloLinha{QColor(255, 111, 111), false};
        case TUrgenciaAplicacao::Atencao:
            return TEstiloLinha{QColor(Qt::yellow), false};
        case TUrgenciaAplicacao::Concluida:
            return TEstiloLinha{QColor(170, 255, 170), false};
        case TUrgenciaAplicacao::Cancelada:
            return TEstiloLinha{QColor(), true};
        default:
            return std::nullopt;
        }
    };
    ApplyLayout(gridExames, fListaAExames->FDMenTable());
    ApplyLayout(gridReceituario, fListaReceituario->FDMenTable());
    ApplyLayout(gridAplicacoes, fListaAplicacoes->FDMenTable());
    ApplyLayout(gridOutros, fListaOutros->FDMenTable());
    // A blank sale from the start means that Prescritor and Ligar find an object even when
    // CarregarVenda fails and returns early.
    fDtoVenda = std::make_unique<DtoVendas::TVendasDto>();
    Guard("FormCreate", [this] { cbTipoPg->SetItems(GetListaTipoPg()); });
    // The signals are connected only after the boxes above have been filled, so filling them here
    // does not run the handlers.
    connect(BtnOk, &QPushButton::clicked, this, &TfchInternacao::BtnOkClick);
    connect(cbStatus, &QComboBox::currentIndexChanged, this, &TfchInternacao::cbStatusPropertiesChange);
    // Moving the check-in or check-out changes the length of the stay, so everything is
    // recalculated at once. The flag holds this back during Execute: the controls are only partly
    // filled then, and AtualizarDto would copy the unfilled ones over the loaded values in fDto.
    const auto mudou = [this] {
        if (!m_carregando && fDto) {
            AtualizarDto();
        }
    };
    connect(edtCheckin, &QDateTimeEdit::dateTimeChanged, this, mudou);
    connect(edtCheckout, &QDateTimeEdit::dateTimeChanged, this, mudou);
    connect(edtDiaria, &TButtonEditEx::ButtonClick, this, &TfchInternacao::edtDiariaPropertiesButtonClick);
    connect(edtLeito, &TButtonEditEx::ButtonClick, this, &TfchInternacao::edtLeitoPropertiesButtonClick);
    connect(btnAcompanhamentoAdd, &QPushButton::clicked, this, &TfchInternacao::btnAcompanhamentoAddClick);
    connect(btnAcompanhamentoEdit, &QPushButton::clicked, this, &TfchInternacao::btnAcompanhamentoEditClick);
    connect(btnAcompanhamentoDelete, &QPushButton::clicked, this, &TfchInternacao::btnAcompanhamentoDeleteClick);
    // A double click stands for the edit button and therefore obeys its state: nothing opens when
    // the button is disabled, as in a read-only record, or hidden.
    connect(gridAcompanhamento, &QAbstractItemView::doubleClicked, this, [this] {
        if (btnAcompanhamentoEdit->isEnabled() && btnAcompanhamentoEdit->isVisible()) {
            btnAcompanhamentoEditClick();
        }
    });
}

// Cuts the window loose from the caller's list, for use before that list goes away while the
// window stays open. fLista must not simply become null, because BtnOkClick refuses to save
// without a list. A window that was opened without one stays without one.
void TfchInternacao::SoltarLista()
{
    if (!fLista) {
        return;
    }
    // Saved on into a list of its own.
    m_listaPropria = std::make_unique<TObjLst<TInternacao>>(true);
    fLista = m_listaPropria.get();
}

TfchInternacao::~TfchInternacao() = default;

// Enter on a picker triggers its search button instead of the base handling. The focus may sit on
// a child of the picker, hence isAncestorOf. The key counts as handled even when the button is
// disabled, so in a read-only record Enter on a picker does nothing.
bool TfchInternacao::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        for (TButtonEditEx *e : {edtCliente, edtPet, edtDiaria, edtLeito}) {
            if (focused && (focused == e || e->isAncestorOf(focused))) {
                if (e->Button()->isEnabled()) {
                    e->Button()->trigger();
                }
                return true;
            }
        }
    }
    return TbaseFicha::FormKeyDown(event, focused);
}

// Hoje, when set, replaces the system date; ValidarInternacao counts its date limits from this
// day.
QDate TfchInternacao::DiaDeHoje() const
{
    return Hoje ? Hoje() : QDate::currentDate();
}

// Opens a stay. An object found in aLista stays the list's; any other, also when aLista is null,
// becomes this window's through m_proprio. Either way the screen edits a clone, so closing without
// saving leaves the original as it was. A null aDto raises EParamError before anything is changed.
void TfchInternacao::Execute(TObjLst<TInternacao> *aLista, TInternacao *aDto)
{
    if (!aDto) {
        throw EParamError(QStringLiteral("Informe o Dto"));
    }
    fLista = aLista;
    if (aLista && aLista->Contains(aDto)) {
        // The key is kept rather than the pointer, because the list may hold other objects by the
        // time of saving. Zero marks a stay that did not come from the list, and BtnOkClick
        // appends only in that case.
        m_chaveOriginal = aDto->IdVendaItem.Value();
        m_proprio.reset();
    } else {
        m_chaveOriginal = 0;
        m_proprio.reset(aDto);
    }
    fDto.reset(static_cast<TInternacao *>(aDto->Clone().release()));
    // Only a new stay gets these defaults: pending, admitted now, with the configured deposit.
    // They must be set before the controls are filled from fDto further down.
    if (fchInternacao_Novo(*fDto)) {
        fDto->Status.SetValue(TStatus::Pendente);
        fDto->DataHora.SetValue(QDateTime::currentDateTime());
        fDto->VCalcao.SetValue(CfgDecimal(*fConector, Cfg::internacao_valor_calcao));
    }
    m_carregando = true;
    CarregarVenda();
    CarregarAcompanhamentos();
    CarregarExames(fDto->IdVendaItem.Value(), fDto->IdVenda.Value());
    CarregarReceituario(fDto->IdVendaItem.Value());
    CarregarAplicacoes(fDto->IdVenda.Value());
    CarregarOutros(fDto->IdVenda.Value(), TTipoProd::Internacao);
    const TInternacao &d = *fDto;
    edtNumReg->setText(QString::number(d.IdVenda.Value()));
    cbStatus->SetItemIndex(int(d.Status.Value()));
    cbEstadoGeral->SetItemIndex(int(d.Estado.Value()));
    edtCliente->setText(d.IdCliente.Value() > 0 ? fchInternacao_Codificado(d.IdCliente.Value(), d.Cliente.Value())
                                                : QString());
    edtPet->setText(d.IdPet.Value() > 0 ? fchInternacao_Codificado(d.IdPet.Value(), d.Pet.Value()) : QString());
    edtDiaria->setText(d.IdProduto.Value() > 0 ? fchInternacao_Codificado(d.IdProduto.Value(), d.Nome.Value())
                                               : QString());
    edtLeito->setText(d.IdLeito.Value() > 0 ? fchInternacao_Codificado(d.IdLeito.Value(), d.Leito.Value()) : QString());
    edtCheckin->setDateTime(d.DataHora.Value());
    edtValUn->SetValue(d.ValUn.Value().toDouble());
    edtQtde->SetValue(d.Qtde.Value().toDouble());
    mObservacoes->setPlainText(d.Obs.Value());
    // A payment code that is not in the list selects the first entry instead of leaving the box
    // empty.
    cbTipoPg->SetItemIndex(qMax(0, IndexOfBracketCode(cbTipoPg->Items(), d.CodTipoPg.Value(), 0, false)));
    edtValorCalcao->SetValue(d.VCalcao.Value().toDouble());
    // The stored check-out goes in after the status was selected, because selecting Concluida puts
    // the current time into this box. In the opposite order the recorded time would be lost.
    if (!d.DhFim.IsNull() && d.DhFim.Value().isValid()) {
        edtCheckout->setDateTime(d.DhFim.Value());
    }
    // A stored sale with any status other than "A" locks the status box. A sale not yet stored
    // never does, as its status is not looked at.
    if (!fchInternacao_Novo(*fDtoVenda) && fDtoVenda->Status.Value() != QLatin1String("A")) {
        cbStatus->setEnabled(false);
    }
    // Editing needs a list and a stay that was pending when loaded. Since the loaded value counts,
    // choosing Concluida now does not lock the window; once saved that way, the stay opens
    // read-only the next time.
    const bool editavel = d.Status.Value() == TStatus::Pendente && fLista;
    if (!editavel) {
        for (QWidget *w : std::initializer_list<QWidget *>{cbEstadoGeral, edtCheckin, edtCheckout}) {
            w->setEnabled(false);
        }
        mObservacoes->setReadOnly(true);
        for (TButtonEditEx *e : {edtCliente, edtPet, edtDiaria, edtLeito}) {
            e->Button()->setEnabled(false);
        }
        for (QPushButton *p :
             {btnAcompanhamentoAdd, btnAcompanhamentoDelete, btnAcompanhamentoEdit, btnExamesAdd, btnExamesDelete,
              btnExamesEdit, btnReceituarioAdd, btnReceituarioDelete, btnReceituarioEdit, btnAplicarDose,
              btnAplicacoesAdd, btnAplicacoesDelete, btnAplicacoesEdit}) {
            p->setEnabled(false);
        }
        BtnOk->hide();
    }
    // A linked account freezes the payment type and the deposit while the rest of a pending stay
    // can still be edited. ValidarInternacao checks these two only while they are enabled, so
    // frozen values are not questioned again.
    const bool semConta = d.IdConta.Value() == 0;
    cbTipoPg->setEnabled(semConta && editavel);
    edtValorCalcao->setEnabled(semConta && editavel);
    m_carregando = false;
    edtNumReg->setFocus(Qt::OtherFocusReason);
}

// Has three outcomes. A failed read reports the error and keeps the sale already held. A sale that
// is found is copied into an object owned here. When there is none, a blank sale is made with the
// operator as seller, provided the operator is known; Prescritor and new follow-ups take their
// person from that field.
void TfchInternacao::CarregarVenda()
{
    BloVendas::TVendasBlo blo(fConector);
    TReturnCustom<DtoVendas::TVendasDto> r = blo.SelectById(fDto->IdVenda.Value());
    if (r.HasError) {
        ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
        return;
    }
    if (r.Value) {
        fDtoVenda = std::make_unique<DtoVendas::TVendasDto>();
        fDtoVenda->Assign(*r.Value);
        return;
    }
    fDtoVenda = std::make_unique<DtoVendas::TVendasDto>();
    if (IdPessoaOperador > 0) {
        fDtoVenda->IdVendedor.SetValue(IdPessoaOperador);
        fDtoVenda->Vendedor.SetValue(NomePessoaOperador);
    }
}

// Fills the follow-up list from the database. A key below 1 means a stay never stored, so there is
// nothing to query. A failed read leaves the list as it was, because Clear comes only after the
// check.
void TfchInternacao::CarregarAcompanhamentos()
{
    if (fDto->IdVendaItem.Value() < 1) {
        return;
    }
    BloAcompanhamento::TAcompanhamentoBlo blo(fConector);
    // The loaded list has to give up ownership because its objects move by pointer into
    // fListaAcompanhamento. Otherwise they would be destroyed together with r, and the grid's list
    // would be left with dead pointers.
    blo.SetObjectsOwnInList(false);
    const TReturnObjLst<TAcompanhamento> r = blo.SelectByInternacao(fDto->IdVendaItem.Value());
    if (r.HasError || !r.Value) {
        ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
        return;
    }
    fListaAcompanhamento->Clear();
    for (TAcompanhamento *a : *r.Value) {
        fListaAcompanhamento->Add(a);
    }
}

// Keeps the check-out in step with the status: Concluida enables the box and proposes the current
// time, while any other status disables it and sets the minimum date, which shows as blank. The
// enabled state is more than looks, since AtualizarDto stores a check-out only from an enabled
// box.
void TfchInternacao::cbStatusPropertiesChange()
{
    const bool concluida = cbStatus->currentIndex() == int(TStatus::Concluida);
    edtCheckout->setEnabled(concluida && (!fDto || fLista));
    // The flag is saved and restored because this handler can also run inside Execute, where it is
    // already set and must stay so. Setting it here keeps the date change from recalculating on
    // its own; one update follows at the end.
    const bool antes = m_carregando;
    m_carregando = true;
    if (concluida) {
        edtCheckout->setDateTime(QDateTime::currentDateTime());
    } else {
        edtCheckout->setDateTime(edtCheckout->minimumDateTime());
    }
    m_carregando = antes;
    if (!m_carregando && fDto) {
        AtualizarDto();
    }
}

// Lends the save object plain pointers to what the window holds; nothing changes owner.
// AtualizarDto and BtnOkClick each link a short-lived object of their own, so none of these
// pointers is kept across an edit.
void TfchInternacao::Ligar(TGravacaoInternacao &aGravacao)
{
    aGravacao.Venda = fDtoVenda.get();
    aGravacao.Internacao = fDto.get();
    aGravacao.Amostra = fDtoAmostra.get();
    aGravacao.Exames = fListaAExames.get();
    aGravacao.Receituario = fListaReceituario.get();
    aGravacao.Aplicacoes = fListaAplicacoes.get();
    aGravacao.Outros = fListaOutros.get();
    aGravacao.Acompanhamentos = fListaAcompanhamento.get();
    aGravacao.AplicacoesDescartadas = fAplicacoesDescartadas.get();
    aGravacao.ReceituarioApagado = fReceituarioApagado.get();
    aGravacao.AplicacoesApagadas = fAplicacoesApagadas.get();
    aGravacao.SinaisVitais.clear();
    // The vital signs are found by the address of their follow-up. The objects in
    // fListaAcompanhamento must therefore not be replaced by copies while signs are waiting in
    // fSinais.
    for (const auto &[acompanhamento, sinais] : fSinais) {
        aGravacao.SinaisVitais.insert(acompanhamento, sinais.get());
    }
}

// Copies the controls into fDto, then has the totals recalculated from it and shows the resulting
// number of days. An exception comes back as a failed result with its text: BtnOkClick stops on
// it, while the handlers that merely refresh the screen ignore the result.
TReturnBoolean TfchInternacao::AtualizarDto()
{
    TReturnBoolean r;
    r.Clear();
    try {
        TInternacao &d = *fDto;
        // Without a selection the index is -1; the clamp turns it into 0, so the cast never gets a
        // negative number. ValidarInternacao refuses index 0 for the status before a save.
        d.Status.SetValue(TStatus(qMax(0, cbStatus->currentIndex())));
        d.Estado.SetValue(DtoInternacao::TEstado(qMax(0, cbEstadoGeral->currentIndex())));
        // "[35] Ana" stores 35; an empty field gives -1, which is stored as 0. Execute shows a
        // picker as empty for any key that is not above 0, so the two directions match.
        d.IdCliente.SetValue(qint32(qMax<qint64>(0, fchInternacao_Codigo(edtCliente->text()))));
        d.Cliente.SetValue(TextWithoutBracketCode(edtCliente->text()));
        d.IdPet.SetValue(qint32(qMax<qint64>(0, fchInternacao_Codigo(edtPet->text()))));
        d.Pet.SetValue(TextWithoutBracketCode(edtPet->text()));
        d.IdProduto.SetValue(qMax<qint64>(0, fchInternacao_Codigo(edtDiaria->text())));
        d.Nome.SetValue(TextWithoutBracketCode(edtDiaria->text()));
        d.IdLeito.SetValue(qint32(qMax<qint64>(0, fchInternacao_Codigo(edtLeito->text()))));
        d.Leito.SetValue(TextWithoutBracketCode(edtLeito->text()));
        d.ValUn.SetValue(Currency::fromDouble(edtValUn->Value()));
        d.VCalcao.SetValue(Currency::fromDouble(edtValorCalcao->Value()));
        d.CodTipoPg.SetValue(BracketCode(cbTipoPg->currentText()));
        d.DataHora.SetValue(edtCheckin->dateTime());
        d.Obs.SetValue(mObservacoes->toPlainText());
        // A disabled box holds the minimum date that stands for blank. Storing null instead keeps
        // that date from being taken for a real check-out.
        if (edtCheckout->isEnabled()) {
            d.DhFim.SetValue(edtCheckout->dateTime());
        } else {
            d.DhFim.SetIsNull();
        }
        TGravacaoInternacao g(fConector);
        Ligar(g);
        // The controls must already be in fDto here, since the recalculation works on the linked
        // objects and not on the screen. Qtde is read back from fDto right after it.
        g.Recalcular();
        edtQtde->SetValue(d.Qtde.Value().toDouble());
    } catch (const std::exception &) {
        r.Mensage = BLO::ExceptionText(std::current_exception());
        return r;
    }
    r.HasError = false;
    r.Value = true;
    return r;
}

// Stops at the first failure, so the user gets one message at a time with the focus on its
// control. It reads the controls and not fDto, which is why BtnOkClick can run it before
// AtualizarDto.
TReturnBoolean TfchInternacao::ValidarInternacao()
{
    // Index 0 is refused like a missing selection, so the first entry of the list cannot be
    // confirmed as a status.
    if (cbStatus->currentIndex() <= 0) {
        return fchInternacao_Falha(QStringLiteral("Selecione um status da consulta"), cbStatus);
    }
    if (fchInternacao_Codigo(edtCliente->text()) < 1) {
        return fchInternacao_Falha(QStringLiteral("Selecione um cliente."), edtCliente);
    }
    if (fchInternacao_Codigo(edtPet->text()) < 1) {
        return fchInternacao_Falha(QStringLiteral("Selecione um pet."), edtPet);
    }
    if (fchInternacao_Codigo(edtDiaria->text()) < 1) {
        return fchInternacao_Falha(QStringLiteral("Selecione um tipo de diária de internação."), edtDiaria);
    }
    if (fchInternacao_Codigo(edtLeito->text()) < 1) {
        return fchInternacao_Falha(QStringLiteral("Selecione um leito."), edtLeito);
    }
    // The limits count from midnight today. On 10 May, a check-in is accepted from midnight on 10
    // May of last year up to midnight on 10 May two years ahead, both ends included; 08:00 on that
    // last day is already too late.
    const QDateTime hoje(DiaDeHoje(), QTime(0, 0));
    const QDateTime minimo = hoje.addMonths(-12);
    const QDateTime maximo = hoje.addMonths(24);
    const QString formato = QStringLiteral("dd/MM/yyyy hh:mm:ss");
    const QDateTime checkin = edtCheckin->dateTime();
    if (checkin < minimo) {
        return fchInternacao_Falha(QStringLiteral("A data do checkin deve ser maior que ") + minimo.toString(formato),
                                   edtCheckin);
    }
    if (checkin > maximo) {
        return fchInternacao_Falha(
            QStringLiteral("A data do checkin da deve ser menor que ") + maximo.toString(formato), edtCheckin);
    }
    // The check-out is checked only for a concluded stay, as with any other status the box holds
    // the minimum date, which would fail the lower limit. A check-out equal to the check-in is
    // refused too, so a concluded stay has some length.
    if (cbStatus->currentIndex() == int(TStatus::Concluida)) {
        const QDateTime checkout = edtCheckout->dateTime();
        if (checkout < minimo) {
            return fchInternacao_Falha(
                QStringLiteral("A data do checkout deve ser maior que ") + minimo.toString(formato), edtCheckout);
        }
        if (checkout > maximo) {
            return fchInternacao_Falha(
                QStringLiteral("A data do checkout da deve ser menor que ") + maximo.toString(formato), edtCheckout);
        }
        if (checkout <= checkin) {
            return fchInternacao_Falha(QStringLiteral("O chackout deve ser posterior ao checkin"), edtCheckout);
        }
    }
    // Both payment fields are skipped while disabled, which is how Execute leaves them once an
    // account is linked. While enabled, a deposit of 0 is refused, so a configured default of 0
    // has to be overwritten by the user.
    if (cbTipoPg->isEnabled() && cbTipoPg->currentIndex() < 0) {
        return fchInternacao_Falha(QStringLiteral("Selecione o tipo de pagamento."), cbTipoPg);
    }
    if (edtValorCalcao->isEnabled() && edtValorCalcao->Value() <= 0) {
        return fchInternacao_Falha(QStringLiteral("Informe o valor do caução."), edtValorCalcao);
    }
    TReturnBoolean r;
    r.Clear();
    r.HasError = false;
    r.Value = true;
    return r;
}

// Each refusal returns before Fechar, so the window stays open with its edits and the user can try
// again. The caller's list is touched only after Salvar has succeeded.
void TfchInternacao::BtnOkClick()
{
    Guard("BtnOkClick", [this] {
        if (!fDto || !fLista || !PodeAgir(BtnOk)) {
            return;
        }
        if (const TReturnBoolean v = ValidarInternacao(); v.HasError) {
            ShowMessageBox(v.Mensage, windowTitle(), MsgFlags::Error);
            return;
        }
        if (const TReturnBoolean a = AtualizarDto(); a.HasError) {
            ShowMessageBox(a.Mensage, windowTitle(), MsgFlags::Error);
            return;
        }
        TGravacaoInternacao g(fConector);
        Ligar(g);
        const TReturnBoolean r = g.Salvar();
        if (r.HasError) {
            // A refused register check has shown its own warning.
            if (!r.Mensage.isEmpty()) {
                ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
            }
            return;
        }
        // The saved stay goes back to the list by key: its object of that key takes the values,
        // a new one joins it (a stored one the list no longer shows does not come back).
        TInternacao *daLista = nullptr;
        for (qsizetype i = 0; fLista && i < fLista->Count(); ++i) {
            if (fLista->Items(i)->IdVendaItem.Value() == fDto->IdVendaItem.Value()) {
                daLista = fLista->Items(i);
            }
        }
        if (daLista) {
            daLista->Assign(*fDto);
        } else if (!m_chaveOriginal && fLista) {
            // Reuses the object given to Execute while the window still owns it, and otherwise
            // makes an empty one of the same type. Either way ownership passes to the list through
            // Add, and the values come from the edited clone.
            TInternacao *novo = m_proprio ? m_proprio.release() : static_cast<TInternacao *>(fDto->Create().release());
            novo->Assign(*fDto);
            fLista->Add(novo);
        }
        if (const QString aviso = g.AvisoApagados(); !aviso.isEmpty()) {
            ShowMessageBox(aviso, windowTitle(), MsgFlags::Information);
        }
        Fechar();
    });
}

void TfchInternacao::edtDiariaPropertiesButtonClick()
{
    Guard("edtDiariaPropertiesButtonClick", [this] {
        if (!fDto || !edtDiaria->Button()->isEnabled()) {
            return;
        }
        // The typed text must match the id, the name and the price together.
        const QStringList sql{"SELECT p.idProduto AS Id, p.nome AS Nome, p.valVenda AS Valor, g.tipo",
                              "FROM produtos p",
                              "JOIN grupo_produtos g ON g.idgrupoProduto = p.idgrupoProduto",
                              "WHERE p.tipoProd = 4",
                              "  AND (p.idProduto LIKE '%%' AND p.nome LIKE '%%' AND p.valVenda LIKE '%%')",
                              "ORDER BY p.idProduto"};
        // Code, name, price and type are taken from the same row, so they always match. The type
        // has no control and goes straight into fDto. AtualizarDto must follow, because it carries
        // the new price from edtValUn into the recalculation; it runs only when the search reports
        // success.
        if (Pesquisar(QStringLiteral("Lista auxiliar de tipos de internação"), sql, {QStringLiteral("tipo")},
                      [this](TDataSet &q) {
                          edtDiaria->setText(
                              fchInternacao_Codificado(q.FieldByName(QStringLiteral("Id"))->Value().toLongLong(),
                                                       q.FieldByName(QStringLiteral("Nome"))->AsString()));
                          edtValUn->SetValue(q.FieldByName(QStringLiteral("Valor"))->Value().toDouble());
                          fDto->Tipo.SetValue(q.FieldByName(QStringLiteral("tipo"))->AsString());
                      })) {
            AtualizarDto();
            edtLeito->setFocus(Qt::OtherFocusReason);
        }
    });
}

void TfchInternacao::edtLeitoPropertiesButtonClick()
{
    Guard("edtLeitoPropertiesButtonClick", [this] {
        if (!fDto || !edtLeito->Button()->isEnabled()) {
            return;
        }
        const QStringList sql{"SELECT idLeito AS ID, identificacao AS `Identificação`", "FROM leitos",
                              "WHERE (idLeito LIKE '%%' OR identificacao LIKE '%%')", "ORDER BY idLeito"};
        // Choosing a bed triggers no recalculation. The choice stays in the field's text and
        // reaches fDto with the next AtualizarDto, at the latest when saving.
        Pesquisar(QStringLiteral("Lista auxiliar de Leitos"), sql, {}, [this](TDataSet &q) {
            edtLeito->setText(fchInternacao_Codificado(q.FieldByName(QStringLiteral("ID"))->Value().toLongLong(),
                                                       q.FieldByName(QStringLiteral("Identificação"))->AsString()));
        });
    });
}

// Gives the moment of the call rather than the check-in, which may lie days back in a long stay.
QDateTime TfchInternacao::DataHoraItem() const
{
    return QDateTime::currentDateTime();
}

// The seller of the sale serves as the prescriber: the person recorded in a stored sale, or the
// operator that CarregarVenda put into a new one.
std::pair<qint32, QString> TfchInternacao::Prescritor() const
{
    return {fDtoVenda->IdVendedor.Value(), fDtoVenda->Vendedor.Value()};
}

// A confirmed prescription is turned into its doses at once, in memory; they are stored with the
// rest of the stay.
void TfchInternacao::ReceitaConfirmada(TReceituario &aReceita)
{
    GerarAplicacoes(aReceita);
}

void TfchInternacao::PetEscolhido()
{
    edtDiaria->setFocus(Qt::OtherFocusReason);
}

// Removes a prescription together with its doses, or refuses altogether when one of them has been
// given. The doses are gathered first and removed later, so the list does not change while it is
// being walked and a refusal leaves everything in place.
void TfchInternacao::ApagarReceita(TReceituario &aReceita)
{
    TReceituario *receita = &aReceita;
    // A stored prescription takes its stored doses; a new one only the new doses of its
    // medicine (the doses of another new prescription, or typed by hand, stay).
    const bool gravada = !fchInternacao_Novo(*receita);
    QList<TAplicacao *> suas;
    for (TAplicacao *a : *fListaAplicacoes) {
        if (PertenceReceita(*a, *receita) &&
            (gravada || (fchInternacao_Novo(*a) && a->IdProduto.Value() == receita->IdProduto.Value()))) {
            suas << a;
        }
    }
    for (const TAplicacao *a : suas) {
        if (a->Status.Value() == DtoAplicacoes::TStatus::Concluida) {
            ShowMessageBox(QStringLiteral("A prescrição possui uma ou mais aplicações concluídas, por tanto, "
                                          "não pode ser apagado."),
                           windowTitle(), MsgFlags::Error);
            return;
        }
    }
    for (TAplicacao *a : suas) {
        fListaAplicacoes->Remove(a);
    }
    // Runs after the doses have left the list, so that the recalculation no longer sees them.
    AtualizarDto();
    if (!gravada) {
        fListaReceituario->Remove(receita);
        return;
    }
    // Its stored doses go with it in the database: none is cancelled on its own.
    for (qsizetype i = fAplicacoesDescartadas->Count() - 1; i >= 0; --i) {
        // Counting down keeps the indexes still to be visited valid: deleting entry 3 moves only
        // the entries after it.
        if (PertenceReceita(*fAplicacoesDescartadas->Items(i), *receita)) {
            fAplicacoesDescartadas->Delete(i);
        }
    }
    // Extract takes the object out of the list without destroying it, because the save still needs
    // it to know what to delete. Until then the prescription remains in the database, so closing
    // without saving keeps it.
    fReceituarioApagado->Add(fListaReceituario->Extract(receita));
}

void TfchInternacao::ApagarAplicacao(TAplicacao &aAplicacao)
{
    // A dose given stays on the patient's record and on the bill.
    if (aAplicacao.Status.Value() == DtoAplicacoes::TStatus::Concluida) {
        ShowMessageBox(QStringLiteral("A aplicação já foi concluída, por tanto, não pode ser apagada."), windowTitle(),
                       MsgFlags::Error);
        return;
    }
    // A dose never stored is simply dropped. A stored one moves to fAplicacoesApagadas and stays
    // alive there until the save. Both ways it is out of fListaAplicacoes before the recalculation
    // below.
    if (fchInternacao_Novo(aAplicacao)) {
        fListaAplicacoes->Remove(&aAplicacao);
    } else {
        fAplicacoesApagadas->Add(fListaAplicacoes->Extract(&aAplicacao));
    }
    AtualizarDto();
}

void TfchInternacao::GerarAplicacoes(const TReceituario &aReceita)
{
    // fDto has to be current before the call that follows, since the doses are generated from the
    // stay as well as from the prescription. That call needs its leading :: because the bare name
    // would find this method again.
    AtualizarDto();
    ::GerarAplicacoes(*fListaAplicacoes, aReceita, *fDto, *fAplicacoesDescartadas);
}

void TfchInternacao::btnAcompanhamentoAddClick()
{
    Guard("btnAcompanhamentoAddClick", [this] {
        if (!fDto || !PodeAgir(btnAcompanhamentoAdd)) {
            return;
        }
        const qint64 pet = fchInternacao_Codigo(edtPet->text());
        if (pet < 1) {
            ShowMessageBox(QStringLiteral("Selecione o Pet."), windowTitle(), MsgFlags::Information);
            edtPet->setFocus(Qt::OtherFocusReason);
            return;
        }
        // The new follow-up belongs to this pointer until the dialog is confirmed, so cancelling
        // destroys it. It starts with the sale's seller as the responsible person and the current
        // time.
        auto acompanhamento = std::make_unique<TAcompanhamento>();
        acompanhamento->IdResponsavel.SetValue(fDtoVenda->IdVendedor.Value());
        acompanhamento->Responsavel.SetValue(fDtoVenda->Vendedor.Value());
        acompanhamento->DataHora.SetValue(QDateTime::currentDateTime());
        TfchInternacaoAcompanhamento d(this);
        d.fConector = fConector;
        d.IdPet = qint32(pet);
        d.SetDto(acompanhamento.get());
        if (Dialogo(d) != TfchConsultasDialogo::ResultadoOk) {
            return;
        }
        // The signs must be filed before release(), as afterwards the pointer is null and could
        // not supply the key. The object keeps its address when the list takes it over, so the key
        // stays valid.
        fSinais[acompanhamento.get()] = d.TakeSinaisVitais();
        fListaAcompanhamento->Add(acompanhamento.release());
    });
}

void TfchInternacao::btnAcompanhamentoEditClick()
{
    Guard("btnAcompanhamentoEditClick", [this] {
        TAcompanhamento *acompanhamento = fListaAcompanhamento->GetObject();
        if (!fDto || !PodeAgir(btnAcompanhamentoEdit) || !acompanhamento) {
            return;
        }
        TfchInternacaoAcompanhamento d(this);
        d.fConector = fConector;
        d.IdPet = qint32(qMax<qint64>(0, fchInternacao_Codigo(edtPet->text())));
        // Signs kept from an earlier confirmation in this window are lent to the dialog, so
        // editing again continues from them instead of starting over.
        const auto guardados = fSinais.find(acompanhamento);
        if (guardados != fSinais.end()) {
            d.SinaisVitais = guardados->second.get();
        }
        // The dialog works on the list's own object, so a confirmed edit needs no copying back.
        d.SetDto(acompanhamento);
        // Signs that were lent still belong to fSinais and must not be taken again. Only when none
        // were held do the dialog's signs move in here, and only after confirmation.
        if (Dialogo(d) == TfchConsultasDialogo::ResultadoOk && guardados == fSinais.end()) {
            fSinais[acompanhamento] = d.TakeSinaisVitais();
        }
    });
}

// Deletes a follow-up after asking. A stored one leaves the database immediately and not with the
// save, so closing the window without saving does not bring it back.
void TfchInternacao::btnAcompanhamentoDeleteClick()
{
    Guard("btnAcompanhamentoDeleteClick", [this] {
        TAcompanhamento *acompanhamento = fListaAcompanhamento->GetObject();
        if (!fDto || !PodeAgir(btnAcompanhamentoDelete) || !acompanhamento ||
            ShowMessageBox(QStringLiteral("Deseja apagar o acompanhamento?"), windowTitle(), MsgFlags::Question) !=
                MsgResult::Yes) {
            return;
        }
        if (!fchInternacao_Novo(*acompanhamento)) {
            // The deletion runs in a unit of work of its own, undone on failure and confirmed on
            // success. The failing branch returns before the list is touched, so the grid goes on
            // showing a follow-up that still exists.
            TUnidadeTrabalho unidade(*fConector);
            BloAcompanhamento::TAcompanhamentoBlo blo(fConector);
            blo.SetDto(acompanhamento);
            const TReturnBoolean r = blo.Delete();
            if (r.HasError) {
                unidade.Desfazer();
                ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
                return;
            }
            unidade.Confirmar();
        }
        // The signs go first because their key is the follow-up's address. If the entry remained,
        // a later follow-up created at the same address would inherit signs that are not its own.
        fSinais.erase(acompanhamento);
        fListaAcompanhamento->Remove(acompanhamento);
    });
}
