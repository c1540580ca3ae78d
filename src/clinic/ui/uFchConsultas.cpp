/*
 * Shows one consultation with its exams, prescriptions and doses, collects the operator's changes
 * and hands them to one save. Execute clones the caller's record, reads the sale and the rest
 * around it and fills the editors; a failed read sets m_somenteLeitura, which keeps the save
 * button off. The same editors and grids also show the pet's earlier consultations from the side
 * list, and m_mostrado tells which one is on show, 0 being the edited one. Changes stay in memory
 * until BtnOkClick validates them, saves through TGravacaoConsulta and copies the result into the
 * caller's list. Filling the editors by code must happen with m_carregando on or m_mostrado above
 * 0, or it would count as the operator's work in m_alterada.
 */
#include "clinic/ui/uFchConsultas.h"

#include "clinic/Blo.Amostras.h"
#include "clinic/Blo.AmostrasExames.h"
#include "clinic/Blo.Aplicacoes.h"
#include "clinic/Blo.Consultas.h"
#include "clinic/Blo.ReceituarioPet.h"
#include "clinic/Blo.SinaisVitais.h"
#include "clinic/GravacaoConsulta.h"
#include "clinic/ui/uFchConsultasAplicacao.h"
#include "clinic/ui/uFchConsultasDialogo.h"
#include "clinic/ui/uFchConsultasExame.h"
#include "clinic/ui/uFchConsultasPrescricao.h"
#include "core/CodedItems.h"
#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UConfiguracoes.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/uObjListModel.h"
#include "core/ui/ButtonEditEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/EditEx.h"
#include "core/ui/EditNumericEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "petshop/Blo.ItensVendas.Pet.h"
#include "petshop/Blo.Vendas.h"
#include "registries/Dto.Produtos.h"
#include "shell/UUserControl.h"
#include "shell/UVariaveisGlobais.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <exception>
#include <initializer_list>

namespace {

// ValidarConsulta, Campos and GuardarEditores take a return date only when the editor holds
// something later than this value, so it has to stay the same as the editor's minimum.
const QDateTime fchConsultas_SemData(QDate(1899, 12, 30), QTime(0, 0));

// Gives "[12] Ana" for 12 and "Ana", the form fchConsultas_Codigo takes apart again; the pickers
// keep their key in this text and nowhere else.
QString fchConsultas_Codificado(qint64 aCodigo, const QString &aTexto)
{
    return QLatin1Char('[') + QString::number(aCodigo) + QStringLiteral("] ") + aTexto;
}

// The key inside a picker's text: "[12] Rex" gives 12. A text without a bracket gives -1 and a
// code that is no number gives 0, so callers test for less than 1 to find that nothing was chosen.
qint64 fchConsultas_Codigo(const TButtonEditEx *aEdit)
{
    const QString texto = aEdit->text();
    if (!texto.contains(QLatin1Char(']'))) {
        return -1;
    }
    return CodeFromBracketText(texto).toLongLong();
}

QPlainTextEdit *fchConsultas_Memo(QWidget *aPai, const char *aNome)
{
    auto *m = new QPlainTextEdit(aPai);
    m->setObjectName(QLatin1String(aNome));
    return m;
}

TEditNumericEx *fchConsultas_Numero(QWidget *aPai, const char *aNome, int aDecimais)
{
    auto *e = new TEditNumericEx(aPai);
    e->setObjectName(QLatin1String(aNome));
    e->SetDecimais(aDecimais);
    e->setFixedWidth(90);
    return e;
}

// The text is read-only to the keyboard because it carries the key: it changes only when code sets
// it, after a search or a load, and so stays in the bracketed form fchConsultas_Codigo needs.
TButtonEditEx *fchConsultas_Picker(QWidget *aPai, const char *aNome)
{
    auto *e = new TButtonEditEx(aPai);
    e->setObjectName(QLatin1String(aNome));
    e->setReadOnly(true);
    e->setFixedWidth(300);
    return e;
}

// A schedule time from the configuration. The full form is tried first, then the short one: "7:30"
// fails as HH:mm:ss and is read as 07:30 by H:mm. A text that fits neither gives aPadrao, so the
// caller gets a usable time whatever is stored.
QTime fchConsultas_Hora(TConexao &aConexao, const char *aChave, const QTime &aPadrao)
{
    const QString texto = GetConfig(QStringLiteral("infoGeral"), QLatin1String(aChave),
                                    aPadrao.toString(QStringLiteral("HH:mm:ss")), aConexao)
                              .toString();
    QTime t = QTime::fromString(texto.trimmed(), QStringLiteral("HH:mm:ss"));
    if (!t.isValid()) {
        t = QTime::fromString(texto.trimmed(), QStringLiteral("H:mm"));
    }
    return t.isValid() ? t : aPadrao;
}

// Columns are looked up by field name, as their position depends on the model. A name the model
// does not have is passed over, and a list without a model leaves the grid alone.
void fchConsultas_Ocultar(TDBGridEx *aGrade, const TObjLstModel *aModelo, const QStringList &aCampos)
{
    if (!aModelo) {
        return;
    }
    for (const QString &c : aCampos) {
        const int i = aModelo->ColumnIndex(c);
        if (i >= 0) {
            aGrade->setColumnHidden(i, true);
        }
    }
}

// True while the record has no stored row. Deleting such a record needs no work in the database,
// and its key must not be matched against stored keys.
bool fchConsultas_Novo(const TDto &aDto)
{
    return aDto.State() == TState::New || aDto.State() == TState::Insert;
}

} // namespace

// The lists exist from the start, so that Vincular can bind a bundle even when a read of its items
// failed or found nothing. CarregarHistoricoPet fills in the rest.
TConjunto::TConjunto()
    : fListaAExames(std::make_unique<TObjLst<DtoAmostrasExames::TAmostrasExamesDto>>(true, true)),
      fListaReceituario(std::make_unique<TObjLst<DtoReceituarioPet::TReceituarioPetDto>>(true, true)),
      fListaAplicacoes(std::make_unique<TObjLst<DtoAplicacoes::TAplicacoesDto>>(true, true)),
      fListaOutros(std::make_unique<TObjLst<DtoItensVendas::TItemVendaDto>>(true, true))
{
}

namespace {

// Shared by the registration of rights and by CriarAbasClinicas, so both work with the same button
// names. The spelling is part of the names: changing it in one place only would part the rights
// from the buttons.
const TNomesReceituario fchConsultas_NomesReceituario{"btnReceiruarioAdd", "btnReceiruarioDelete",
                                                      "btnReceiruarioEdtit"};

} // namespace

void RegistrarDireitosFchConsultas()
{
    RegistrarDireitosRegistroClinico(QStringLiteral("fchConsultas"), QStringLiteral("Consultas"),
                                     fchConsultas_NomesReceituario, {});
}

// Builds the header editors, then the tabs, then the choices of the combo boxes, and connects the
// signals at the end. The record itself comes later, through Execute, which may run many times on
// the same form.
TfchConsultas::TfchConsultas(QWidget *parent) : TfchRegistroClinico(parent)
{
    setWindowTitle(QStringLiteral("Ficha de consulta"));
    QWidget *area = lgCabecalho;
    lbConsultas = new QListWidget(area);
    lbConsultas->setObjectName(QStringLiteral("lbConsultas"));
    lbConsultas->setFixedWidth(120);
    edtNumReg = new TEditEx(area);
    edtNumReg->setObjectName(QStringLiteral("edtNumReg"));
    edtNumReg->setReadOnly(true);
    EditEx_MakeUpperCase(edtNumReg);
    cbStatus = new TComboBoxEx2(area);
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    edtData = new TDateEditEx(area);
    edtData->setObjectName(QStringLiteral("edtData"));
    edtData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    cbHora = new TComboBoxEx2(area);
    cbHora->setObjectName(QStringLiteral("cbHora"));
    edtVeterinario = fchConsultas_Picker(area, "edtVeterinario");
    edtProduto = fchConsultas_Picker(area, "edtProduto");
    CriarClientePet();
    mAnamnese = fchConsultas_Memo(area, "mAnamnese");
    mAnamnese->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mAnamnese->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mQueixa = fchConsultas_Memo(area, "mQueixa");
    mDieta = fchConsultas_Memo(area, "mDieta");
    mExameFisico = fchConsultas_Memo(area, "mExameFisico");
    edtPeso = fchConsultas_Numero(area, "edtPeso", 3);
    edtTemperatura = fchConsultas_Numero(area, "edtTemperatura", 1);
    edtFreqCard = fchConsultas_Numero(area, "edtFreqCard", 0);
    edtPressaoSistolica = fchConsultas_Numero(area, "edtPressaoSistolica", 1);
    edtPressaoDiastolica = fchConsultas_Numero(area, "edtPressaoDiastolica", 1);
    mDiagnostico = fchConsultas_Memo(area, "mDiagnostico");

    AddCampo(QStringLiteral("Consultas"), lbConsultas);
    AddCampo(QStringLiteral("Registro Nº"), edtNumReg);
    AddCampo(QStringLiteral("Status"), cbStatus);
    AddCampo(QStringLiteral("Data"), edtData);
    AddCampo(QStringLiteral("Hora"), cbHora);
    AddCampo(QStringLiteral("Veterinario"), edtVeterinario, 2);
    AddCampo(QStringLiteral("Produto"), edtProduto, 2);
    AddCampo(QStringLiteral("Cliente"), edtCliente, 2);
    AddCampo(QStringLiteral("Pet"), edtPet, 2);
    AddCampo(QStringLiteral("Anamnese"), mAnamnese, 2);
    AddCampo(QStringLiteral("Queixa"), mQueixa);
    AddCampo(QStringLiteral("Dieta alimentar"), mDieta);
    AddCampo(QStringLiteral("Exame físico"), mExameFisico, 4);
    AddCampo(QStringLiteral("Peso"), edtPeso);
    AddCampo(QStringLiteral("Temp."), edtTemperatura);
    AddCampo(QStringLiteral("Freq. Card."), edtFreqCard);
    AddCampo(QStringLiteral("P. Sistólica"), edtPressaoSistolica);
    AddCampo(QStringLiteral("P. Diastólica"), edtPressaoDiastolica);
    AddCampo(QStringLiteral("Diagnostico"), mDiagnostico, 4);

    // Comes before the return page, which is created as a child of tabs.
    CriarAbas();
    auto *retorno = new QWidget(tabs);
    auto *lr = new QHBoxLayout(retorno);
    edtRetornoDataHora = new TDateEditEx(retorno);
    edtRetornoDataHora->setObjectName(QStringLiteral("edtRetornoDataHora"));
    edtRetornoDataHora->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    // The lowest value stands for no return date, shown blank.
    edtRetornoDataHora->setMinimumDateTime(fchConsultas_SemData);
    // A single space, because Qt takes an empty special text as none set and would show the
    // minimum date itself.
    edtRetornoDataHora->setSpecialValueText(QStringLiteral(" "));
    edtRetornoPeso = fchConsultas_Numero(retorno, "edtRetornoPeso", 3);
    edtRetornoTemperatura = fchConsultas_Numero(retorno, "edtRetornoTemperatura", 1);
    edtRetornoPressaoSis = fchConsultas_Numero(retorno, "edtRetornoPressaoSis", 1);
    edtRetornoPressaoDia = fchConsultas_Numero(retorno, "edtRetornoPressaoDia", 1);
    edtRetornoFreqCard = fchConsultas_Numero(retorno, "edtRetornoFreqCard", 0);
    mRetornoAnamnese = fchConsultas_Memo(retorno, "mRetornoAnamnese");
    for (QWidget *w : std::initializer_list<QWidget *>{edtRetornoDataHora, edtRetornoPeso, edtRetornoTemperatura,
                                                       edtRetornoPressaoSis, edtRetornoPressaoDia, edtRetornoFreqCard,
                                                       mRetornoAnamnese}) {
        lr->addWidget(w);
    }
    tabs->addTab(retorno, QStringLiteral("Retorno"));
    CriarAbasClinicas(fchConsultas_NomesReceituario);
    AddCampo(QString(), tabs, 4);

    // The hour entries every half hour between the first and the last schedule time.
    const QTime primeira = fchConsultas_Hora(*fConector, "primeiroAgendamento", QTime(8, 0));
    const QTime ultima = fchConsultas_Hora(*fConector, "ultimoAgendamento", QTime(18, 0));
    QStringList horas;
    // Both ends are included: from 08:00 (28800 s) to 18:00 (64800 s) gives 21 entries, and a
    // start at 08:15 moves the whole grid to 08:15, 08:45 and so on. A last time before the first
    // gives no entry. Counting in plain seconds also ends the loop when the last time is near
    // midnight, where a QTime would wrap round to 00:00 and stay below it.
    for (int s = primeira.msecsSinceStartOfDay() / 1000; s <= ultima.msecsSinceStartOfDay() / 1000; s += 1800) {
        horas << QLatin1Char('[') + QTime(0, 0).addSecs(s).toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(']');
    }
    cbHora->SetItems(horas);
    // The position in this list is used as the status value: MostrarEditores selects by the enum's
    // number and GuardarEditores casts the index back. The names must therefore stay in the order
    // of DtoConsultas::TStatus.
    cbStatus->SetItems(DtoItensVendas::TStatusNomes());

    // Bundle k - 1 of this list stands behind row k of lbConsultas; row 0 is the edited
    // consultation and has no bundle. The list has to exist before the connection below, since
    // lbConsultasClick reads its count.
    fListaConjunto = std::make_unique<TObjLst<TConjunto>>(true);
    connect(lbConsultas, &QListWidget::currentRowChanged, this, &TfchConsultas::lbConsultasClick);

    connect(BtnOk, &QPushButton::clicked, this, &TfchConsultas::BtnOkClick);
    connect(edtVeterinario, &TButtonEditEx::ButtonClick, this, &TfchConsultas::edtVeterinarioPropertiesButtonClick);
    connect(edtProduto, &TButtonEditEx::ButtonClick, this, &TfchConsultas::edtProdutoPropertiesButtonClick);
    // Last, because it finds the editors by walking the children that exist at that moment; one
    // created after it would change without setting m_alterada.
    VigiarAlteracoes();
}

TfchConsultas::~TfchConsultas() = default;

// The search for children goes through all levels, so the line edits inside date editors are
// connected as well. One change may then call marcar more than once, which does no harm: it only
// sets the same flag again.
void TfchConsultas::VigiarAlteracoes()
{
    // Whatever changes an editor or an item list while the screen is not filling them itself is
    // the operator's work (typing, a search chosen, an item added).
    const auto marcar = [this] {
        // A value of m_mostrado above 0 means an earlier consultation is being put into the
        // editors. Those changes are not the operator's, and they come without m_carregando.
        if (!m_carregando && m_mostrado == 0) {
            m_alterada = true;
        }
    };
    for (QLineEdit *e : findChildren<QLineEdit *>()) {
        connect(e, &QLineEdit::textChanged, this, marcar);
    }
    for (QPlainTextEdit *e : findChildren<QPlainTextEdit *>()) {
        connect(e, &QPlainTextEdit::textChanged, this, marcar);
    }
    for (QComboBox *c : findChildren<QComboBox *>()) {
        connect(c, &QComboBox::currentIndexChanged, this, marcar);
    }
    for (QDateTimeEdit *d : findChildren<QDateTimeEdit *>()) {
        connect(d, &QDateTimeEdit::dateTimeChanged, this, marcar);
    }
    // Adding, deleting or editing an item touches no editor, so the three lists that can be edited
    // report through their models. The other items of the sale are only shown here and are left
    // out.
    for (TObjLstModel *m :
         {fListaAExames->FDMenTable(), fListaReceituario->FDMenTable(), fListaAplicacoes->FDMenTable()}) {
        if (m) {
            connect(m, &QAbstractItemModel::rowsInserted, this, marcar);
            connect(m, &QAbstractItemModel::rowsRemoved, this, marcar);
            connect(m, &QAbstractItemModel::dataChanged, this, marcar);
        }
    }
}

// Lets go of the caller's list, to be called before that list dies. The form stays open and can
// still save: BtnOkClick then skips the copy into the list and only emits ConsultaGravada.
void TfchConsultas::SoltarLista()
{
    fLista = nullptr;
}

// Opens aDto; a null aLista means viewing only, without the save button and the side list. A null
// aDto raises before anything changes. The reads come before CarregarConsulta(0), because that
// call binds what they loaded and decides from m_somenteLeitura what can be edited.
void TfchConsultas::Execute(TObjLst<TConsulta> *aLista, const TConsulta *aDto)
{
    if (!aDto) {
        throw EParamError(QStringLiteral("Informe o Dto"));
    }
    // The screen edits its own copy: the caller's object may be freed by a reload of its list,
    // a deletion or its screen closing while this one is open.
    fDono.reset(static_cast<TConsulta *>(aDto->Clone().release()));
    fDto = fDono.get();
    fLista = aLista;
    m_editavel = aLista != nullptr;
    m_carregando = true;
    const bool novo = fchConsultas_Novo(*fDto);
    // A new record starts as Pendente, the one status under which CarregarConsulta leaves the
    // fields open for editing.
    if (novo) {
        fDto->Status.SetValue(DtoConsultas::TStatus::Pendente);
        fDto->DataHora.SetValue(QDateTime::currentDateTime());
    }
    // Cleared here since the form is reused, then set again by a read that fails. Saving while
    // part of the record is unknown could write a sale total that leaves that part out.
    m_somenteLeitura = false;
    CarregarVenda();
    CarregarSinaisVitais();
    if (!CarregarExames(fDto->IdVendaItem.Value(), fDto->IdVenda.Value())) {
        m_somenteLeitura = true;
    }
    CarregarReceituario(fDto->IdVendaItem.Value());
    CarregarAplicacoes(fDto->IdVenda.Value());
    CarregarOutros(fDto->IdVenda.Value(), TTipoProd::Consulta);
    CarregarConsulta(0);
    // Set after CarregarConsulta, which fills the picker from fDto and would wipe the operator's
    // name out. fDto itself gets the value later, from the editor.
    if (novo) {
        edtVeterinario->setText(fchConsultas_Codificado(IdPessoaOperador, NomePessoaOperador));
    }
    // The screen is one instance: a viewing-only opening must not leave the next one without
    // Salvar and the side list.
    lbConsultas->setVisible(m_editavel);
    BtnOk->setVisible(m_editavel);
    // Has to follow CarregarConsulta(0) for two reasons. That call fills edtPet, from which the
    // history takes the pet, and it gives the grids back the form's own lists before the bundles,
    // one of which may still be on show from the last opening, are cleared.
    if (m_editavel) {
        CarregarHistoricoPet();
    }
    if (edtNumReg->isVisible() && edtNumReg->isEnabled()) {
        edtNumReg->setFocus(Qt::OtherFocusReason);
    }
    // Both flags are reset at the very end: all the filling above fires the signals connected by
    // VigiarAlteracoes, and a form just opened would otherwise count as changed.
    m_carregando = false;
    m_alterada = false;
}

// Leaves in fDtoVenda the stored sale, or a new one with status "A" when there is none yet. That
// status is what CarregarConsulta looks for to enable the status box, so a new consultation starts
// under an open sale. On an error fDtoVenda is not replaced and the form becomes read-only.
void TfchConsultas::CarregarVenda()
{
    BloVendas::TVendasBlo blo(fConector);
    TReturnCustom<DtoVendas::TVendasDto> r = blo.SelectById(fDto->IdVenda.Value());
    if (r.HasError) {
        ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
        m_somenteLeitura = true;
        return;
    }
    if (r.Value) {
        fDtoVenda = r.Value;
    } else {
        fDtoVenda = std::make_shared<DtoVendas::TVendasDto>();
        fDtoVenda->Status.SetValue(QStringLiteral("A"));
    }
}

// Reads two sets of vital signs, those of the visit and those of the return. When no row is found
// an empty object takes its place, because BtnOkClick refuses to act without both and
// MostrarEditores needs one to clear the boxes.
void TfchConsultas::CarregarSinaisVitais()
{
    BloSinaisVitais::TSinaisVitaisBlo blo(fConector);
    TReturnCustom<DtoSinaisVitais::TSinaisVitaisDto> r = blo.SelectById(fDto->IdSinalVital.Value());
    if (r.HasError) {
        ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
        m_somenteLeitura = true;
        return;
    }
    fDtoSV = r.Value ? r.Value : std::make_shared<DtoSinaisVitais::TSinaisVitaisDto>();
    TReturnCustom<DtoSinaisVitais::TSinaisVitaisDto> ret = blo.SelectById(fDto->IdSinalVitalRet.Value());
    if (ret.HasError) {
        ShowMessageBox(ret.Mensage, windowTitle(), MsgFlags::Error);
        m_somenteLeitura = true;
        return;
    }
    fDtoSVRet = ret.Value ? ret.Value : std::make_shared<DtoSinaisVitais::TSinaisVitaisDto>();
}

// Rebuilds the side list, at opening and again when another pet is chosen. One query brings the
// pet's consultations, and each one then costs five more calls: two for vital signs and one each
// for exams, prescriptions and doses. Every early return leaves "ATUAL" as the only row.
void TfchConsultas::CarregarHistoricoPet()
{
    // Clearing the list and selecting row 0 would emit currentRowChanged and run lbConsultasClick
    // in the middle of the rebuild, with rows and bundles out of step.
    const QSignalBlocker quieto(lbConsultas);
    lbConsultas->clear();
    fListaConjunto->Clear();
    lbConsultas->addItem(QStringLiteral("ATUAL"));
    lbConsultas->setCurrentRow(0);
    // Taken from the editor and not from fDto, which does not have a newly chosen pet until the
    // editors are stored.
    const qint64 pet = fchConsultas_Codigo(edtPet);
    if (pet < 1) {
        return;
    }
    BloConsultas::TConsultasBlo consultas(fConector);
    consultas.SetCreateDataSet(true);
    // The objects do not stay in the lists these calls return: the loops below move each of them
    // into a unique_ptr or into a list of its bundle, which own them from then on.
    consultas.SetObjectsOwnInList(false);
    TReturnObjLst<TConsulta> lidas = consultas.SelectBy(QStringLiteral("itens_vendas.idPet"), QVariant(pet));
    // The history is a help to the user, not a condition of the record: a failed read leaves it out.
    if (lidas.HasError || !lidas.Value || lidas.Value->IsEmpty()) {
        return;
    }
    // Ascending, so the rows under "ATUAL" run from the oldest consultation to the newest.
    lidas.Value->Sort(QStringLiteral("DataHora"), TOrdem::Crescente);
    BloSinaisVitais::TSinaisVitaisBlo sinais(fConector);
    BloAmostrasExames::TAmostrasExamesBlo exames(fConector);
    BloReceituarioPet::TReceituarioPetBlo receituario(fConector);
    BloAplicacoes::TAplicacoesBlo aplicacoes(fConector);
    exames.SetCreateDataSet(true);
    exames.SetObjectsOwnInList(false);
    receituario.SetCreateDataSet(true);
    receituario.SetObjectsOwnInList(false);
    aplicacoes.SetCreateDataSet(true);
    aplicacoes.SetObjectsOwnInList(false);
    // The open consultation is itself among the pet's stored ones and already stands in row 0, so
    // it is skipped by its item key. A new one has no stored row to skip, which the 0 stands for.
    const qint64 propria = fDto && !fchConsultas_Novo(*fDto) ? fDto->IdVendaItem.Value() : 0;
    // Walks a copy of the pointers, because Extract takes elements out of the list being walked.
    // The loops over exams, prescriptions and doses copy for the same reason.
    for (TConsulta *c : QList<TConsulta *>(lidas.Value->begin(), lidas.Value->end())) {
        std::unique_ptr<TConsulta> dto(lidas.Value->Extract(c));
        if (propria > 0 && dto->IdVendaItem.Value() == propria) {
            continue;
        }
        // The row and its bundle are added in the same pass with nothing in between that can leave
        // the loop, which keeps row k matched to bundle k - 1.
        lbConsultas->addItem(dto->DataHora.Value().toString(QStringLiteral("dd/MM/yyyy")));
        auto *b = new TConjunto;
        fListaConjunto->Add(b);
        b->fDto = std::move(dto);
        const TConsulta &d = *b->fDto;
        const TReturnCustom<DtoSinaisVitais::TSinaisVitaisDto> sv = sinais.SelectById(d.IdSinalVital.Value());
        b->fDtoSV = sv.Value;
        const TReturnCustom<DtoSinaisVitais::TSinaisVitaisDto> svRet = sinais.SelectById(d.IdSinalVitalRet.Value());
        b->fDtoSVRet = svRet.Value;
        TReturnObjLst<TExame> ex = exames.SelectByIdVenda(d.IdVenda.Value());
        if (ex.Value) {
            for (TExame *e : QList<TExame *>(ex.Value->begin(), ex.Value->end())) {
                b->fListaAExames->Add(ex.Value->Extract(e));
            }
        }
        TReturnObjLst<TReceituario> rc = receituario.SelectByIdVendaItem(d.IdVendaItem.Value());
        if (rc.Value) {
            for (TReceituario *e : QList<TReceituario *>(rc.Value->begin(), rc.Value->end())) {
                b->fListaReceituario->Add(rc.Value->Extract(e));
            }
        }
        TReturnObjLst<TAplicacao> ap = aplicacoes.SelectIdVenda(d.IdVenda.Value());
        if (ap.Value) {
            for (TAplicacao *e : QList<TAplicacao *>(ap.Value->begin(), ap.Value->end())) {
                b->fListaAplicacoes->Add(ap.Value->Extract(e));
            }
        }
        // Empty objects replace signs that were not found or not read. MostrarEditores leaves the
        // boxes alone for a null pointer, so without these the numbers of the consultation shown
        // before would stay on screen under this one's date.
        if (!b->fDtoSV) {
            b->fDtoSV = std::make_shared<DtoSinaisVitais::TSinaisVitaisDto>();
        }
        if (!b->fDtoSVRet) {
            b->fDtoSVRet = std::make_shared<DtoSinaisVitais::TSinaisVitaisDto>();
        }
    }
}

// Switches the form to the selected row. Row numbers run from 0 to the count of bundles inclusive,
// since row 0 has none: three bundles make rows 0 to 3. Qt reports -1 when no row is current,
// which is ignored.
void TfchConsultas::lbConsultasClick()
{
    Guard("lbConsultasClick", [this] {
        const int k = lbConsultas->currentRow();
        if (!fDto || k < 0 || k > fListaConjunto->Count()) {
            return;
        }
        // Only the edited consultation's values are kept; a bundle on show is read-only.
        if (m_mostrado == 0) {
            GuardarEditores();
        }
        CarregarConsulta(k);
    });
}

// Copies the editors into fDto and the two vital sign objects before an earlier consultation takes
// over the same editors. Coming back to row 0 fills them from these objects, so a field left out
// here would lose what was typed. The save does not pass through here; it gets its values from
// Campos.
void TfchConsultas::GuardarEditores()
{
    // With no status selected the index is -1, and qMax turns it into 0, the lowest value of the
    // cast.
    fDto->Status.SetValue(DtoConsultas::TStatus(qMax(0, cbStatus->currentIndex())));
    fDto->DataHora.SetValue(DataHoraConsulta());
    fDto->IdVeterinario.SetValue(qint32(fchConsultas_Codigo(edtVeterinario)));
    fDto->Veterinario.SetValue(TextWithoutBracketCode(edtVeterinario->text()));
    fDto->IdProduto.SetValue(fchConsultas_Codigo(edtProduto));
    fDto->Nome.SetValue(TextWithoutBracketCode(edtProduto->text()));
    fDto->IdCliente.SetValue(qint32(fchConsultas_Codigo(edtCliente)));
    fDto->Cliente.SetValue(TextWithoutBracketCode(edtCliente->text()));
    fDto->IdPet.SetValue(qint32(fchConsultas_Codigo(edtPet)));
    fDto->Pet.SetValue(TextWithoutBracketCode(edtPet->text()));
    fDto->Queixa.SetValue(mQueixa->toPlainText());
    fDto->Dieta.SetValue(mDieta->toPlainText());
    fDto->ExameFisico.SetValue(mExameFisico->toPlainText());
    fDto->Anamnese.SetValue(mAnamnese->toPlainText());
    fDto->Diagnostico.SetValue(mDiagnostico->toPlainText());
    if (edtRetornoDataHora->dateTime() > fchConsultas_SemData) {
        fDto->DhRetorno.SetValue(edtRetornoDataHora->dateTime());
    }
    fDto->AnamneseRet.SetValue(mRetornoAnamnese->toPlainText());
    // The five boxes have the same type, so swapped arguments would still compile. Both calls
    // below must keep the order weight, temperature, heart rate, systolic, diastolic.
    const auto guardar = [](DtoSinaisVitais::TSinaisVitaisDto *sv, TEditNumericEx *peso, TEditNumericEx *temp,
                            TEditNumericEx *fc, TEditNumericEx *sis, TEditNumericEx *dia) {
        if (!sv) {
            return;
        }
        sv->Peso.SetValue(Currency::fromDouble(peso->Value()));
        sv->Temp.SetValue(Currency::fromDouble(temp->Value()));
        sv->FC.SetValue(qint32(fc->Value()));
        // Pressures are kept to one decimal, the precision their boxes are set to: 12.34 is stored
        // as 12.3.
        sv->PressaoSis.SetValue(Currency::fromDouble(sis->Value()).rounded(1));
        sv->PressaoDia.SetValue(Currency::fromDouble(dia->Value()).rounded(1));
    };
    guardar(fDtoSV.get(), edtPeso, edtTemperatura, edtFreqCard, edtPressaoSistolica, edtPressaoDiastolica);
    guardar(fDtoSVRet.get(), edtRetornoPeso, edtRetornoTemperatura, edtRetornoFreqCard, edtRetornoPressaoSis,
            edtRetornoPressaoDia);
}

// Puts one consultation on show: 0 is the edited one, k above 0 is bundle k - 1 of the history. A
// bundle is bound with everything disabled and the save button off, so the save can only run while
// the editors hold the edited record. An index past the last bundle changes nothing.
void TfchConsultas::CarregarConsulta(int aIndex)
{
    if (!fDto || aIndex < 0) {
        return;
    }
    if (aIndex > 0) {
        if (aIndex > fListaConjunto->Count()) {
            return;
        }
        TConjunto *b = fListaConjunto->Items(aIndex - 1);
        // Set before the editors are filled, so that marcar already sees an earlier consultation
        // and does not count the filling as a change.
        m_mostrado = aIndex;
        MostrarEditores(*b->fDto, b->fDtoSV.get(), b->fDtoSVRet.get());
        Vincular(*b->fListaAExames, *b->fListaReceituario, *b->fListaAplicacoes, *b->fListaOutros);
        Habilitar(false, false);
        BtnOk->setEnabled(false);
        return;
    }
    m_mostrado = 0;
    // The flag is put back to what it was and not simply turned off: Execute calls this with it on
    // and still has editors to fill, while a click on the side list comes with it off.
    const bool carregando = m_carregando;
    m_carregando = true;
    MostrarEditores(*fDto, fDtoSV.get(), fDtoSVRet.get());
    Vincular(*fListaAExames, *fListaReceituario, *fListaAplicacoes, *fListaOutros);
    m_carregando = carregando;
    // Two separate conditions: the fields need a pending consultation, the status box needs an
    // open sale. A consultation that is no longer Pendente under an open sale therefore has only
    // its status to change, and one under a closed sale has neither unless it is still pending,
    // when the fields stay open.
    const bool vendaAberta = fDtoVenda && fDtoVenda->Status.Value() == QLatin1String("A");
    const bool pendente = fDto->Status.Value() == DtoConsultas::TStatus::Pendente;
    Habilitar(pendente && m_editavel && !m_somenteLeitura, vendaAberta && m_editavel && !m_somenteLeitura);
    // A read that failed leaves nothing to save.
    BtnOk->setEnabled(!m_somenteLeitura);
}

// Fills the editors from aDto, which may be the edited record or one of the history. A null aSV or
// aSVRet leaves its boxes with their previous numbers, so callers pass an object even when nothing
// is stored.
void TfchConsultas::MostrarEditores(const TConsulta &aDto, const DtoSinaisVitais::TSinaisVitaisDto *aSV,
                                    const DtoSinaisVitais::TSinaisVitaisDto *aSVRet)
{
    edtNumReg->setText(QString::number(aDto.IdVenda.Value()));
    cbStatus->SetItemIndex(int(aDto.Status.Value()));
    edtVeterinario->setText(aDto.IdVeterinario.ToKey() + aDto.Veterinario.Value());
    edtProduto->setText(aDto.IdProduto.ToKey() + aDto.Nome.Value());
    edtCliente->setText(aDto.IdCliente.ToKey() + aDto.Cliente.Value());
    edtPet->setText(aDto.IdPet.ToKey() + aDto.Pet.Value());
    const QDateTime dh = aDto.DataHora.Value();
    edtData->setDate(dh.date());
    // A stored time off the half-hour grid is offered as an entry of its own, in order, so that
    // the consultation can be saved unchanged and keeps its time.
    const QString hora = dh.time().toString(QStringLiteral("HH:mm:ss"));
    QStringList horas = cbHora->Items();
    int i = IndexOfBracketCode(horas, hora, -1, false);
    // A stored 10:17:00 goes between [10:00:00] and [10:30:00]. A new record gets no such entry:
    // opened at 10:17 it leaves the box without a selection, and ValidarConsulta asks for the
    // hour.
    if (i < 0 && !fchConsultas_Novo(aDto) && dh.isValid()) {
        qsizetype pos = 0;
        // Comparing the texts gives the order of the times, because HH:mm:ss always has two digits
        // in each part.
        while (pos < horas.size() && CodeFromBracketText(horas.at(pos)).toString() < hora) {
            ++pos;
        }
        horas.insert(pos, QLatin1Char('[') + hora + QLatin1Char(']'));
        cbHora->SetItems(horas);
        i = int(pos);
    }
    cbHora->SetItemIndex(i);
    mAnamnese->setPlainText(aDto.Anamnese.Value());
    mQueixa->setPlainText(aDto.Queixa.Value());
    mDieta->setPlainText(aDto.Dieta.Value());
    mExameFisico->setPlainText(aDto.ExameFisico.Value());
    mDiagnostico->setPlainText(aDto.Diagnostico.Value());
    if (aSV) {
        edtPeso->SetValue(aSV->Peso.Value().toDouble());
        edtTemperatura->SetValue(aSV->Temp.Value().toDouble());
        edtPressaoSistolica->SetValue(aSV->PressaoSis.Value().toDouble());
        edtPressaoDiastolica->SetValue(aSV->PressaoDia.Value().toDouble());
        edtFreqCard->SetValue(aSV->FC.Value());
    }
    const QDateTime ret = aDto.DhRetorno.Value();
    // A missing or invalid return date becomes the editor's minimum, which it displays as blank.
    edtRetornoDataHora->setDateTime(ret.isValid() && ret > fchConsultas_SemData ? ret : fchConsultas_SemData);
    if (aSVRet) {
        edtRetornoPeso->SetValue(aSVRet->Peso.Value().toDouble());
        edtRetornoTemperatura->SetValue(aSVRet->Temp.Value().toDouble());
        edtRetornoPressaoSis->SetValue(aSVRet->PressaoSis.Value().toDouble());
        edtRetornoPressaoDia->SetValue(aSVRet->PressaoDia.Value().toDouble());
        edtRetornoFreqCard->SetValue(aSVRet->FC.Value());
    }
    mRetornoAnamnese->setPlainText(aDto.AnamneseRet.Value());
}

// Points the four grids at the lists of the consultation on show, the form's own or a bundle's.
// Columns are hidden after ApplyLayout and again at each switch, as they are found by their index
// in the model just given to the grid.
void TfchConsultas::Vincular(TObjLst<TExame> &aExames, TObjLst<TReceituario> &aReceituario,
                             TObjLst<TAplicacao> &aAplicacoes, TObjLst<TOutro> &aOutros)
{
    ApplyLayout(gridExames, aExames.FDMenTable());
    ApplyLayout(gridReceituario, aReceituario.FDMenTable());
    ApplyLayout(gridAplicacoes, aAplicacoes.FDMenTable());
    ApplyLayout(gridOutros, aOutros.FDMenTable());
    fchConsultas_Ocultar(gridExames, aExames.FDMenTable(), {QStringLiteral("idProduto")});
    fchConsultas_Ocultar(gridOutros, aOutros.FDMenTable(),
                         {QStringLiteral("valUn"), QStringLiteral("vendedor"), QStringLiteral("tipoProd"),
                          QStringLiteral("idTipoProd"), QStringLiteral("idPet"), QStringLiteral("pet")});
}

// aEditavel governs the fields and item buttons, aStatus the status box alone. Memos and number
// boxes turn read-only instead of disabled, so that long texts can still be scrolled, selected and
// copied. For the pickers only the button is switched, and their click handlers test that button.
void TfchConsultas::Habilitar(bool aEditavel, bool aStatus)
{
    cbStatus->setEnabled(aStatus);
    edtData->setEnabled(aEditavel);
    cbHora->setEnabled(aEditavel);
    for (TButtonEditEx *e : {edtVeterinario, edtProduto, edtCliente, edtPet}) {
        e->Button()->setEnabled(aEditavel);
    }
    for (QPushButton *b :
         {btnExamesAdd, btnExamesDelete, btnExamesEdit, btnReceiruarioAdd, btnReceiruarioDelete, btnReceiruarioEdtit,
          btnAplicarDose, btnAplicacoesAdd, btnAplicacoesDelete, btnAplicacoesEdit}) {
        b->setEnabled(aEditavel);
    }
    for (QPlainTextEdit *m : {mAnamnese, mQueixa, mDieta, mExameFisico, mDiagnostico, mRetornoAnamnese}) {
        m->setReadOnly(!aEditavel);
    }
    for (TEditNumericEx *e :
         {edtPeso, edtTemperatura, edtFreqCard, edtPressaoSistolica, edtPressaoDiastolica, edtRetornoPeso,
          edtRetornoTemperatura, edtRetornoPressaoSis, edtRetornoPressaoDia, edtRetornoFreqCard}) {
        e->setReadOnly(!aEditavel);
    }
    edtRetornoDataHora->setReadOnly(!aEditavel);
}

// Joins the date with the hour chosen in the box. Without a chosen or readable hour it gives
// midnight, so a caller that must tell "no hour" from 00:00 has to look at the box's index too, as
// Campos does.
QDateTime TfchConsultas::DataHoraConsulta() const
{
    const QTime hora =
        cbHora->currentIndex() >= 0
            ? QTime::fromString(CodeFromBracketText(cbHora->currentText()).toString(), QStringLiteral("HH:mm:ss"))
            : QTime();
    return QDateTime(edtData->date(), hora.isValid() ? hora : QTime(0, 0));
}

// Checks the form from top to bottom and stops at the first refusal, with its message and the
// focus on the field to correct. HasError is turned off only after the last check. It changes no
// record.
TReturnBoolean TfchConsultas::ValidarConsulta()
{
    TReturnBoolean result;
    result.Clear();
    auto falha = [&result](const QString &aMensagem, QWidget *aFoco) {
        result.Mensage = aMensagem;
        // A hidden or disabled field cannot take the focus, for instance the pickers' neighbours
        // in a consultation whose fields are closed; the message is then all the operator gets.
        if (aFoco->isVisible() && aFoco->isEnabled()) {
            aFoco->setFocus(Qt::OtherFocusReason);
        }
        return result;
    };
    // Index 0 is refused as well as no selection, so the first name of the status list cannot be
    // saved.
    if (cbStatus->currentIndex() <= 0) {
        return falha(QStringLiteral("Selecione um status da consulta"), cbStatus);
    }
    if (fchConsultas_Codigo(edtVeterinario) < 1) {
        return falha(QStringLiteral("Selecione um veterinário"), edtVeterinario);
    }
    // Hoje, when set, supplies the date in place of the computer's clock, which moves the accepted
    // range with it.
    const QDate hoje = Hoje ? Hoje() : QDate::currentDate();
    // Both limits are accepted themselves: on 15/03/2024 the date may run from 15/03/2023 to
    // 15/03/2026.
    const QDate minimo = hoje.addMonths(-12);
    const QDate maximo = hoje.addMonths(24);
    const QString formato = QStringLiteral("dd/MM/yyyy HH:mm:ss");
    if (edtData->date() < minimo) {
        return falha(QStringLiteral("A data da consulta deve ser maior que ") +
                         QDateTime(minimo, QTime(0, 0)).toString(formato),
                     edtData);
    }
    if (edtData->date() > maximo) {
        return falha(QStringLiteral("A data da consulta da deve ser menor que ") +
                         QDateTime(maximo, QTime(0, 0)).toString(formato),
                     edtData);
    }
    if (cbHora->currentIndex() < 0) {
        return falha(QStringLiteral("Informe a hora da consulta."), cbHora);
    }
    if (fchConsultas_Codigo(edtProduto) < 1) {
        return falha(QStringLiteral("Selecione um tipo de consulta"), edtProduto);
    }
    if (fchConsultas_Codigo(edtCliente) < 1) {
        return falha(QStringLiteral("Selecione um cliente"), edtCliente);
    }
    if (fchConsultas_Codigo(edtPet) < 1) {
        return falha(QStringLiteral("Selecione um pet,"), edtPet);
    }
    // The boxes as typed, before any of them becomes an amount.
    const TCaixasSinais visita{edtPeso, edtTemperatura, edtFreqCard, edtPressaoSistolica, edtPressaoDiastolica};
    if (const auto v = BloSinaisVitais::ConferirSinaisVitais(ConsultasDialogo_Sinais(visita)); !v.Aceita()) {
        return falha(v.Mensagem, ConsultasDialogo_CaixaSinal(v.Sinal, visita));
    }
    // The return's signs are checked only when a return date was given, with the same rules as the
    // visit's. The prefix tells the operator which of the two sets of boxes is meant.
    if (edtRetornoDataHora->dateTime() > fchConsultas_SemData) {
        const TCaixasSinais retorno{edtRetornoPeso, edtRetornoTemperatura, edtRetornoFreqCard, edtRetornoPressaoSis,
                                    edtRetornoPressaoDia};
        if (const auto v = BloSinaisVitais::ConferirSinaisVitais(ConsultasDialogo_Sinais(retorno)); !v.Aceita()) {
            return falha(QStringLiteral("Retorno: ") + v.Mensagem, ConsultasDialogo_CaixaSinal(v.Sinal, retorno));
        }
    }
    result.HasError = false;
    result.Value = true;
    return result;
}

// Takes everything the save needs out of the editors, without changing fDto. Weight and
// temperature go as Currency, while pressures and heart rate go as the plain numbers of their
// boxes.
TCamposConsulta TfchConsultas::Campos() const
{
    TCamposConsulta c;
    c.IdCliente = qint32(fchConsultas_Codigo(edtCliente));
    c.Cliente = TextWithoutBracketCode(edtCliente->text());
    c.IdVeterinario = qint32(fchConsultas_Codigo(edtVeterinario));
    c.Veterinario = TextWithoutBracketCode(edtVeterinario->text());
    c.IdPet = qint32(fchConsultas_Codigo(edtPet));
    c.Pet = TextWithoutBracketCode(edtPet->text());
    c.IdProduto = fchConsultas_Codigo(edtProduto);
    c.Produto = TextWithoutBracketCode(edtProduto->text());
    const QDateTime dh = DataHoraConsulta();
    c.Data = dh.date();
    // DataHoraConsulta answers midnight when no hour is chosen; the null time passed here keeps
    // that case apart from a real 00:00.
    c.Hora = cbHora->currentIndex() >= 0 ? dh.time() : QTime();
    c.Status = cbStatus->currentIndex();
    c.Queixa = mQueixa->toPlainText();
    c.Dieta = mDieta->toPlainText();
    c.Anamnese = mAnamnese->toPlainText();
    c.ExameFisico = mExameFisico->toPlainText();
    c.Diagnostico = mDiagnostico->toPlainText();
    c.Peso = Currency::fromDouble(edtPeso->Value());
    c.Temp = Currency::fromDouble(edtTemperatura->Value());
    c.PressaoSis = edtPressaoSistolica->Value();
    c.PressaoDia = edtPressaoDiastolica->Value();
    c.FC = edtFreqCard->Value();
    if (edtRetornoDataHora->dateTime() > fchConsultas_SemData) {
        c.Retorno = edtRetornoDataHora->dateTime();
    }
    c.PesoRet = Currency::fromDouble(edtRetornoPeso->Value());
    c.TempRet = Currency::fromDouble(edtRetornoTemperatura->Value());
    c.PressaoSisRet = edtRetornoPressaoSis->Value();
    c.PressaoDiaRet = edtRetornoPressaoDia->Value();
    c.FCRet = edtRetornoFreqCard->Value();
    c.AnamneseRet = mRetornoAnamnese->toPlainText();
    return c;
}

// Validates, saves, brings the caller's list up to date and closes the form. A refusal or a failed
// save leaves the form open with the message shown, so the operator can correct it and try again.
void TfchConsultas::BtnOkClick()
{
    Guard("BtnOkClick", [this] {
        // These objects are handed over below as bare pointers, so each must exist before the save
        // starts. They stay owned by the form, and the save object lives only until this handler
        // ends.
        if (!fDto || !fDtoVenda || !fDtoSV || !fDtoSVRet || !fDtoAmostra || !PodeAgir(BtnOk)) {
            return;
        }
        if (const TReturnBoolean v = ValidarConsulta(); v.HasError) {
            ShowMessageBox(v.Mensage, windowTitle(), MsgFlags::Error);
            return;
        }
        TGravacaoConsulta gravacao(fConector);
        gravacao.Venda = fDtoVenda.get();
        gravacao.Consulta = fDto;
        gravacao.SinaisVitais = fDtoSV.get();
        gravacao.SinaisVitaisRet = fDtoSVRet.get();
        gravacao.Amostra = fDtoAmostra.get();
        gravacao.Exames = fListaAExames.get();
        gravacao.Receituario = fListaReceituario.get();
        gravacao.Aplicacoes = fListaAplicacoes.get();
        gravacao.Outros = fListaOutros.get();
        gravacao.ReceituarioApagado = fReceituarioApagado.get();
        gravacao.AplicacoesApagadas = fAplicacoesApagadas.get();
        gravacao.Campos = Campos();
        const TReturnBoolean r = gravacao.Salvar();
        // Runs after a failure too: the save works on the very objects the grids show, changing
        // their keys and states, taking rows off the lists or putting all back, and the grids have
        // to be drawn again either way.
        Refrescar();
        if (r.HasError) {
            ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
            return;
        }
        // The saved result goes back to the list by key: its object of that key takes the
        // values, or a copy joins it.
        const qint64 chave = fDto->IdVendaItem.Value();
        if (fLista) {
            TConsulta *daLista = nullptr;
            for (TConsulta *c : *fLista) {
                // Entries without a stored row are passed over, as their key says nothing about
                // this record.
                if (!fchConsultas_Novo(*c) && c->IdVendaItem.Value() == chave) {
                    daLista = c;
                }
            }
            if (daLista) {
                daLista->Assign(*fDto);
            } else {
                // A copy, because fDto remains owned by fDono and is freed when the next Execute
                // replaces it.
                fLista->Add(static_cast<TConsulta *>(fDto->Clone().release()));
            }
        }
        m_alterada = false;
        if (const QString aviso = gravacao.AvisoApagados(); !aviso.isEmpty()) {
            ShowMessageBox(aviso, windowTitle(), MsgFlags::Information);
        }
        emit ConsultaGravada(chave);
        Fechar();
    });
}

// The save changes objects and lists directly, so each model is reset as a whole instead of row by
// row. The record number is written again because a new consultation gets its sale only during the
// save.
void TfchConsultas::Refrescar()
{
    for (TObjLstModel *m :
         {fListaAExames->FDMenTable(), fListaReceituario->FDMenTable(), fListaAplicacoes->FDMenTable()}) {
        if (m) {
            m->BeginReset();
            m->EndReset();
        }
    }
    edtNumReg->setText(QString::number(fDto->IdVenda.Value()));
}

// Enter on a picker opens its search instead of going on to the base class. This way does not pass
// through the button, which is why the search handlers check for themselves that the button is
// enabled.
bool TfchConsultas::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (focused == edtVeterinario) {
            edtVeterinarioPropertiesButtonClick();
            return true;
        }
        if (focused == edtProduto) {
            edtProdutoPropertiesButtonClick();
            return true;
        }
        if (focused == edtCliente) {
            edtClientePropertiesButtonClick();
            return true;
        }
        if (focused == edtPet) {
            edtPetPropertiesButtonClick();
            return true;
        }
    }
    return TbaseFicha::FormKeyDown(event, focused);
}

// The anamnesis takes half the form's width but at least 100 pixels: 500 at a width of 1000, 100
// at a width of 150.
void TfchConsultas::resizeEvent(QResizeEvent *event)
{
    TbaseFicha::resizeEvent(event);
    mAnamnese->setFixedWidth(qMax(100, width() / 2));
}

// Searches the veterinarians and writes the chosen one into the picker. The focus moves on to the
// product only when the search reports a choice.
void TfchConsultas::edtVeterinarioPropertiesButtonClick()
{
    Guard("edtVeterinarioPropertiesButtonClick", [this] {
        if (!fDto || !edtVeterinario->Button()->isEnabled()) {
            return;
        }
        const QStringList sql{"SELECT idPessoa AS ID, razaoSocial AS Nome, comissaoVenda", "FROM pessoas",
                              "WHERE tpVeterinario = 'S'", "  AND (idPessoa LIKE '%%' OR razaoSocial LIKE '%%')",
                              "ORDER BY idPessoa"};
        if (Pesquisar(QStringLiteral("Lista auxiliar de Funcionários"), sql, {QStringLiteral("comissaoVenda")},
                      [this](TDataSet &q) {
                          edtVeterinario->setText(
                              fchConsultas_Codificado(q.FieldByName(QStringLiteral("ID"))->Value().toLongLong(),
                                                      q.FieldByName(QStringLiteral("Nome"))->AsString()));
                          // Goes straight into fDto, since no editor shows the commission and
                          // neither Campos nor GuardarEditores carries it.
                          fDto->PComissaoVendedor.SetValue(
                              Currency::fromDouble(q.FieldByName(QStringLiteral("comissaoVenda"))->Value().toDouble()));
                      })) {
            edtProduto->setFocus(Qt::OtherFocusReason);
        }
    });
}

// Searches the active products of the consultation type. Besides the picker's text, the choice
// sets the values of the sale item in fDto, which have no editor on this form.
void TfchConsultas::edtProdutoPropertiesButtonClick()
{
    Guard("edtProdutoPropertiesButtonClick", [this] {
        if (!fDto || !edtProduto->Button()->isEnabled()) {
            return;
        }
        const QStringList sql{
            "SELECT p.idProduto AS ID, p.nome AS Nome, p.un AS `Unid.`, p.valVenda AS `Preço`,",
            "  p.referencia AS `Referência`, g.descricao AS Grupo, g.tipo AS tipo, g.comissaoVenda AS comissaoVenda",
            "FROM produtos p",
            "LEFT JOIN grupo_produtos g ON g.idGrupoProduto = p.idGrupoProduto",
            QStringLiteral("WHERE p.status = 'A' AND p.tipoProd = %1").arg(int(TTipoProd::Consulta)),
            "  AND (p.idProduto LIKE '%%' OR p.nome LIKE '%%' OR p.un LIKE '%%' OR p.valVenda LIKE '%%'",
            "  OR p.referencia LIKE '%%' OR g.descricao LIKE '%%')",
            "ORDER BY p.idProduto"};
        if (Pesquisar(QStringLiteral("Lista de Serviços"), sql,
                      {QStringLiteral("tipo"), QStringLiteral("comissaoVenda")}, [this](TDataSet &q) {
                          edtProduto->setText(
                              fchConsultas_Codificado(q.FieldByName(QStringLiteral("ID"))->Value().toLongLong(),
                                                      q.FieldByName(QStringLiteral("Nome"))->AsString()));
                          fDto->Tipo.SetValue(q.FieldByName(QStringLiteral("tipo"))->AsString());
                          const Currency preco =
                              Currency::fromDouble(q.FieldByName(QStringLiteral("Preço"))->Value().toDouble());
                          fDto->ValUn.SetValue(preco);
                          // One consultation is one unit, so the unit price, subtotal and total
                          // are all the same: a price of 80.00 gives 1 x 80.00 = 80.00. Choosing
                          // another product overwrites all of them together.
                          fDto->Qtde.SetValue(Currency::fromDouble(1));
                          fDto->VSubTotal.SetValue(preco);
                          fDto->VTotal.SetValue(preco);
                      })) {
            edtCliente->setFocus(Qt::OtherFocusReason);
        }
    });
}

// The veterinarian now in the editor, saved or not; the key is -1 when none was chosen.
std::pair<qint32, QString> TfchConsultas::Prescritor() const
{
    return {qint32(fchConsultas_Codigo(edtVeterinario)), TextWithoutBracketCode(edtVeterinario->text())};
}

// Every dose gets the veterinarian in the editor as the one responsible. The client is filled in
// only for a dose without a prescription; with aDeReceita the client fields stay as the caller
// left them.
void TfchConsultas::CompletarAplicacao(TAplicacao &aAplicacao, bool aDeReceita)
{
    aAplicacao.idResponsavel.SetValue(qint32(fchConsultas_Codigo(edtVeterinario)));
    aAplicacao.Responsavel.SetValue(TextWithoutBracketCode(edtVeterinario->text()));
    if (!aDeReceita) {
        aAplicacao.IdCliente.SetValue(qint32(fchConsultas_Codigo(edtCliente)));
        aAplicacao.Cliente.SetValue(TextWithoutBracketCode(edtCliente->text()));
    }
}

// The side list belongs to one pet, so a new choice loads the history again from the pet now in
// edtPet.
void TfchConsultas::PetEscolhido()
{
    mAnamnese->setFocus(Qt::OtherFocusReason);
    CarregarHistoricoPet();
}

// Takes a prescription off its tab. One never stored just leaves the list. For a stored one, say
// with key 7, the doses carrying 7 are handled first, and then the prescription moves to the list
// of those the save will delete.
void TfchConsultas::ApagarReceita(TReceituario &aReceita)
{
    TReceituario *receita = &aReceita;
    const qint32 chave = receita->IdReceituarioPet.Value();
    if (fchConsultas_Novo(*receita)) {
        fListaReceituario->Remove(receita);
        return;
    }
    // Deleted by "Salvar", which writes the sale's total in the same unit: a deletion committed
    // here would leave the total counting its doses until the next save, or for good after a
    // "Cancelar". Its stored doses go with it in the database (the schema's cascade): they leave
    // the list now, so the total no longer counts them; a new dose made from it looks for another
    // prescription of its medicine at the save.
    for (TAplicacao *a : QList<TAplicacao *>(fListaAplicacoes->begin(), fListaAplicacoes->end())) {
        if (a->IdReceituarioPet.Value() == chave) {
            if (fchConsultas_Novo(*a)) {
                // Zero means no prescription. Keeping the old key would tie this dose to a row
                // that the same save deletes.
                a->IdReceituarioPet.SetValue(0);
            } else {
                // Not added to fAplicacoesApagadas: the deletion of the prescription already takes
                // this dose's row with it.
                fListaAplicacoes->Remove(a);
            }
        }
    }
    // Extracted and not removed, because the object must live on until the save, which needs its
    // key to lock and delete the row.
    fReceituarioApagado->Add(fListaReceituario->Extract(receita));
}

// A dose never stored leaves the list at once and needs no deletion. A stored one moves to
// fAplicacoesApagadas, so the total no longer counts it while its row waits for the save.
void TfchConsultas::ApagarAplicacao(TAplicacao &aAplicacao)
{
    if (fchConsultas_Novo(aAplicacao)) {
        fListaAplicacoes->Remove(&aAplicacao);
        return;
    }
    // Deleted by "Salvar", with the sale's total that leaves it out.
    fAplicacoesApagadas->Add(fListaAplicacoes->Extract(&aAplicacao));
}
