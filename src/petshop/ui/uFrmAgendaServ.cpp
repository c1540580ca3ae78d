#include "petshop/ui/uFrmAgendaServ.h"

#include "core/UGancho.h"
#include "core/CodedItems.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UMensagens.h"
#include "core/ui/ComboBoxEx2.h"
#include "database/UDM1.h"
#include "devices/UControleCaixa.h"
#include "petshop/Blo.AgendaServ.h"
#include "petshop/Blo.ItensVendas.Pet.h"
#include "petshop/Blo.Vendas.h"
#include "petshop/Dto.ItensVendas.h"
#include "petshop/ui/uFrmAgendamento.h"
#include "shell/UVariaveisGlobais.h"

#include <QColor>
#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <exception>
#include <utility>

namespace {

const QString FrmAgendaServ_Titulo = QStringLiteral("Agenda");

QPushButton *FrmAgendaServ_Botao(QWidget *parent, const char *nome, const QString &legenda)
{
    auto *b = new QPushButton(legenda, parent);
    b->setObjectName(QLatin1String(nome));
    b->setAutoDefault(false);
    return b;
}

QTableView *FrmAgendaServ_Grade(QWidget *parent, const char *nome, QAbstractItemModel *modelo)
{
    auto *g = new QTableView(parent);
    g->setObjectName(QLatin1String(nome));
    g->setModel(modelo);
    g->setItemDelegate(new TDelegateAgenda(g));
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    return g;
}

QFont FrmAgendaServ_FonteCancelado()
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    f.setStrikeOut(true);
    return f;
}

QVariant FrmAgendaServ_Estilo(const TModeloAgendaSemanal::TEstiloDe &aEstilo, qint32 aId)
{
    return int(aId > 0 && aEstilo ? aEstilo(aId) : RegrasAgendaServ::TEstiloAgenda::Nenhum);
}

} // namespace

// ---- Weekly grid

TModeloAgendaSemanal::TModeloAgendaSemanal(TEstiloDe aEstilo, QObject *parent)
    : QAbstractTableModel(parent), m_estilo(std::move(aEstilo))
{
    m_grade.Linhas.append(std::array<QString, 7>{});
}

void TModeloAgendaSemanal::Carregar(RegrasAgendaServ::TGradeSemanal aGrade)
{
    beginResetModel();
    m_grade = std::move(aGrade);
    endResetModel();
}

int TModeloAgendaSemanal::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_grade.Linhas.size());
}

int TModeloAgendaSemanal::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 7;
}

QVariant TModeloAgendaSemanal::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_grade.Linhas.size()) {
        return QVariant();
    }
    const QString &texto = m_grade.Linhas.at(index.row()).at(index.column());
    switch (role) {
    case Qt::DisplayRole: {
        QString s = texto;
        return s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    case AgendaServUi::RoleTexto:
        return texto;
    case AgendaServUi::RoleEstilo:
        return FrmAgendaServ_Estilo(m_estilo, RegrasAgendaServ::IdDaCelula(texto));
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignTop);
    default:
        return QVariant();
    }
}

QVariant TModeloAgendaSemanal::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section > 6) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return m_grade.Dias.at(section).isValid() ? RegrasAgendaServ::TituloDia(m_grade.Dias.at(section), QLocale())
                                              : QStringLiteral("Dia%1").arg(section + 1);
}

// ---- Daily grid

TModeloAgendaDiaria::TModeloAgendaDiaria(TModeloAgendaSemanal::TEstiloDe aEstilo, QObject *parent)
    : QAbstractTableModel(parent), m_estilo(std::move(aEstilo))
{
}

void TModeloAgendaDiaria::Carregar(QList<RegrasAgendaServ::TLinhaDiaria> aLinhas)
{
    beginResetModel();
    m_linhas = std::move(aLinhas);
    endResetModel();
}

int TModeloAgendaDiaria::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_linhas.size());
}

int TModeloAgendaDiaria::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 7;
}

QVariant TModeloAgendaDiaria::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_linhas.size()) {
        return QVariant();
    }
    const RegrasAgendaServ::TLinhaDiaria &l = m_linhas.at(index.row());
    if (role == AgendaServUi::RoleEstilo) {
        return FrmAgendaServ_Estilo(m_estilo, l.Id);
    }
    if (role != Qt::DisplayRole && role != AgendaServUi::RoleTexto) {
        return QVariant();
    }
    switch (index.column()) {
    case 0:
        return l.Id > 0 ? QVariant(l.Id) : QVariant();
    case 1:
        return l.Hora.toString(QStringLiteral("HH:mm"));
    case 2:
        return l.Servico;
    case 3:
        return l.Profissional;
    case 4:
        return l.Pet;
    case 5:
        return l.Cliente;
    case 6:
        return l.Contatos;
    default:
        return QVariant();
    }
}

QVariant TModeloAgendaDiaria::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char *const titulos[] = {"ID", "Hora", "Serviço", "Profissional", "Pet", "Cliente", "Contatos"};
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section > 6) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return QString::fromUtf8(titulos[section]);
}

void TDelegateAgenda::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const auto estilo = RegrasAgendaServ::TEstiloAgenda(index.data(AgendaServUi::RoleEstilo).toInt());
    if (estilo == RegrasAgendaServ::TEstiloAgenda::Nenhum) {
        return;
    }
    option->backgroundBrush = QColor(QRgb(RegrasAgendaServ::CorEstilo(estilo)));
    option->palette.setColor(QPalette::Text, Qt::black);
    if (estilo == RegrasAgendaServ::TEstiloAgenda::Cancelado) {
        option->font = FrmAgendaServ_FonteCancelado();
    }
}

// ---- The screen

TfrmAgendaServ::TfrmAgendaServ(QWidget *parent)
    : TBaseForm(parent), m_periodo(RegrasAgendaServ::TPeriodoAgenda::Abertura(QDate::currentDate())),
      m_lista(std::make_unique<TObjLst<TAgendaServDto>>(true))
{
    setWindowTitle(FrmAgendaServ_Titulo);
    const auto estilo = [this](qint32 id) { return EstiloDe(id); };
    fdmSemanal = new TModeloAgendaSemanal(estilo, this);
    fdmDiaria = new TModeloAgendaDiaria(estilo, this);

    auto *topo = new QWidget(this);
    auto *ht = new QHBoxLayout(topo);
    ht->setContentsMargins(0, 0, 0, 0);
    btnAnterior = FrmAgendaServ_Botao(topo, "btnAnterior", QStringLiteral("Anterior"));
    lLegenda = new QLabel(QStringLiteral("00/00/00  -  00/00/00"), topo);
    lLegenda->setObjectName(QStringLiteral("lLegenda"));
    lLegenda->setAlignment(Qt::AlignCenter);
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setPixelSize(29);
    lLegenda->setFont(fonte);
    btnProximo = FrmAgendaServ_Botao(topo, "btnProximo", QStringLiteral("Próximo"));
    ht->addWidget(btnAnterior);
    ht->addWidget(lLegenda, 1);
    ht->addWidget(btnProximo);

    pcAgenda = new QTabWidget(this);
    pcAgenda->setObjectName(QStringLiteral("pcAgenda"));
    cxGridSemanal = FrmAgendaServ_Grade(pcAgenda, "cxGridSemanal", fdmSemanal);
    cxGridSemanal->setWordWrap(true);
    cxGridSemanal->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cxGridSemanal->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cxGridSemanal->horizontalHeader()->setDefaultSectionSize(175);
    cxGridSemanal->verticalHeader()->setDefaultSectionSize(QFontMetrics(cxGridSemanal->font()).lineSpacing() * 6 + 4);
    cxGridSemanal->setSelectionBehavior(QAbstractItemView::SelectItems);
    pcAgenda->addTab(cxGridSemanal, QStringLiteral("Agenda Semanal"));

    auto *diaria = new QWidget(pcAgenda);
    diaria->setObjectName(QStringLiteral("lgAgendaDiaria"));
    auto *vd = new QVBoxLayout(diaria);
    auto *rotulo = new QLabel(QStringLiteral("Funcionário"), diaria);
    cbFuncionario = new TComboBoxEx2(diaria);
    cbFuncionario->setObjectName(QStringLiteral("cbFuncionario"));
    cbFuncionario->SetAutoDrop(false);
    rotulo->setBuddy(cbFuncionario);
    cxGridDiaria = FrmAgendaServ_Grade(diaria, "cxGridDiaria", fdmDiaria);
    cxGridDiaria->setSelectionBehavior(QAbstractItemView::SelectRows);
    vd->addWidget(rotulo);
    vd->addWidget(cbFuncionario);
    vd->addWidget(cxGridDiaria, 1);
    pcAgenda->addTab(diaria, QStringLiteral("Agenda Diária"));

    auto *rodape = new QWidget(this);
    auto *hb = new QHBoxLayout(rodape);
    hb->setContentsMargins(0, 0, 0, 0);
    hb->addWidget(CriarLegendaCores(rodape));
    hb->addStretch(1);
    btnAgendar = FrmAgendaServ_Botao(rodape, "btnAgendar", QStringLiteral("Agendar"));
    btnRap = FrmAgendaServ_Botao(rodape, "btnRap", QStringLiteral("R.A.P."));
    btnConcluir = FrmAgendaServ_Botao(rodape, "btnConcluir", QStringLiteral("Concluir"));
    btnFinalizarVenda = FrmAgendaServ_Botao(rodape, "btnFinalizarVenda", QStringLiteral("Pagar"));
    btnSair = FrmAgendaServ_Botao(rodape, "btnSair", QStringLiteral("Sair"));
    for (QPushButton *b : {btnAgendar, btnRap, btnConcluir, btnFinalizarVenda, btnSair}) {
        hb->addWidget(b);
    }

    m_layout->addWidget(topo);
    m_layout->addWidget(pcAgenda, 1);
    m_layout->addWidget(rodape);

    connect(btnAnterior, &QPushButton::clicked, this,
            Protegido(this, "btnAnteriorClick", [this] { btnAnteriorClick(); }));
    connect(btnProximo, &QPushButton::clicked, this, Protegido(this, "btnProximoClick", [this] { btnProximoClick(); }));
    connect(btnAgendar, &QPushButton::clicked, this, Protegido(this, "btnAgendarClick", [this] { btnAgendarClick(); }));
    connect(btnRap, &QPushButton::clicked, this, Protegido(this, "btnRapClick", [this] { btnRapClick(); }));
    connect(btnConcluir, &QPushButton::clicked, this,
            Protegido(this, "btnConcluirClick", [this] { btnConcluirClick(); }));
    connect(btnFinalizarVenda, &QPushButton::clicked, this,
            Protegido(this, "btnFinalizarVendaClick", [this] { btnFinalizarVendaClick(); }));
    connect(btnSair, &QPushButton::clicked, this, [this] { Fechar(); });
    connect(pcAgenda, &QTabWidget::currentChanged, this, Protegido(this, "liAgendaSemanalCaptionClick", [this] {
                fAgendaExibida = pcAgenda->currentIndex() == 1 ? TTipoAgenda::Diaria : TTipoAgenda::Semanal;
                AtualizarLegenda();
            }));
}

TfrmAgendaServ::~TfrmAgendaServ()
{
    cxGridSemanal->setModel(nullptr);
    cxGridDiaria->setModel(nullptr);
}

QWidget *TfrmAgendaServ::CriarLegendaCores(QWidget *parent)
{
    auto *painel = new QWidget(parent);
    painel->setObjectName(QStringLiteral("pnlLegenda"));
    auto *h = new QHBoxLayout(painel);
    h->setContentsMargins(0, 0, 0, 0);
    for (const RegrasAgendaServ::TEstiloAgenda estilo : RegrasAgendaServ::EstilosLegenda) {
        auto *l = new QLabel(RegrasAgendaServ::LegendaEstilo(estilo), painel);
        l->setObjectName(QStringLiteral("lgd") + RegrasAgendaServ::LegendaEstilo(estilo).remove(QLatin1Char(' ')));
        l->setAlignment(Qt::AlignCenter);
        l->setMinimumWidth(70);
        l->setAutoFillBackground(true);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, QColor(QRgb(RegrasAgendaServ::CorEstilo(estilo))));
        p.setColor(QPalette::WindowText, Qt::black);
        l->setPalette(p);
        if (estilo == RegrasAgendaServ::TEstiloAgenda::Cancelado) {
            l->setFont(FrmAgendaServ_FonteCancelado());
        }
        h->addWidget(l);
    }
    return painel;
}

void TfrmAgendaServ::FormCreate()
{
    if (!fConector) {
        throw Exception(QStringLiteral("Sem conexão com o banco de dados."));
    }
    m_periodo = RegrasAgendaServ::TPeriodoAgenda::Abertura(QDate::currentDate());
    pcAgenda->setCurrentIndex(0);
    fAgendaExibida = TTipoAgenda::Semanal;
    cbFuncionario->SetItems(ListFromQuery(
        fConector->Db(),
        QStringLiteral("SELECT idPessoa, razaoSocial FROM pessoas WHERE status = 'A' AND (tpTransportador = 'S' OR "
                       "tpBanhador = 'S' OR tpVeterinario = 'S' OR tpAnalista = 'S') ORDER BY idPessoa"),
        QStringLiteral("idPessoa"), false, QStringLiteral("Sem"), QStringLiteral("razaoSocial")));
    cbFuncionario->SetItemIndex(0);
    connect(cbFuncionario, &QComboBox::currentIndexChanged, this,
            Protegido(this, "cbFuncionarioChange", [this] { PreencherAgendaDiaria(); }));
}

void TfrmAgendaServ::FormActivate()
{
    CarregarAgenda();
    OrdenarAgenda();
    AtualizarGrades();
}

void TfrmAgendaServ::CarregarAgenda()
{
    TAgendaServBlo blo(fConector);
    blo.SetObjectsOwnInList(false);
    ++m_carregamentos;
    const TReturnObjLst<TAgendaServDto> r = blo.SelectByData(m_periodo.dtInicio, m_periodo.FimCarregado());
    if (r.HasError || !r.Value) {
        ShowMessageBox(r.Mensage, FrmAgendaServ_Titulo, MsgFlags::Error);
        return;
    }
    m_lista->Clear();
    for (TAgendaServDto *a : *r.Value) {
        m_lista->Add(a);
    }
}

void TfrmAgendaServ::OrdenarAgenda()
{
    if (!m_lista->IsEmpty()) {
        m_lista->Sort(QStringLiteral("DataHora"), TOrdem::Crescente);
    }
}

void TfrmAgendaServ::AtualizarGrades()
{
    PreencherAgendaSemanal();
    PreencherAgendaDiaria();
    AtualizarLegenda();
}

void TfrmAgendaServ::PreencherAgendaSemanal()
{
    fdmSemanal->Carregar(RegrasAgendaServ::MontarSemana(*m_lista, m_periodo.dtBase));
}

void TfrmAgendaServ::PreencherAgendaDiaria()
{
    cxGridDiaria->setUpdatesEnabled(false);
    const qint32 funcionario = cbFuncionario->GetCode().toInt();
    fdmDiaria->Carregar(RegrasAgendaServ::MontarDia(*m_lista, m_periodo.dtBase, funcionario,
                                                    RegrasAgendaServ::HorariosAgenda(*fConector)));
    cxGridDiaria->setUpdatesEnabled(true);
}

void TfrmAgendaServ::AtualizarLegenda()
{
    lLegenda->setText(RegrasAgendaServ::Legenda(fAgendaExibida == TTipoAgenda::Semanal, m_periodo.dtBase));
}

TAgendaServDto *TfrmAgendaServ::LocalizarAgendamento(qint32 aIdAgenda) const
{
    for (TAgendaServDto *a : *m_lista) {
        if (a->IdAgenda.Value() == aIdAgenda) {
            return a;
        }
    }
    return nullptr;
}

RegrasAgendaServ::TEstiloAgenda TfrmAgendaServ::EstiloDe(qint32 aIdAgenda) const
{
    const TAgendaServDto *a = LocalizarAgendamento(aIdAgenda);
    return a ? RegrasAgendaServ::Estilo(*a) : RegrasAgendaServ::TEstiloAgenda::Nenhum;
}

TAgendaServDto *TfrmAgendaServ::AgendamentoSelecionado() const
{
    if (fAgendaExibida == TTipoAgenda::Diaria) {
        const QModelIndex i = cxGridDiaria->currentIndex();
        if (!i.isValid() || i.row() >= fdmDiaria->Linhas().size()) {
            return nullptr;
        }
        const qint32 id = fdmDiaria->Linhas().at(i.row()).Id;
        return id > 0 ? LocalizarAgendamento(id) : nullptr;
    }
    const QModelIndex i = cxGridSemanal->currentIndex();
    if (!i.isValid()) {
        return nullptr;
    }
    const qint32 id = RegrasAgendaServ::IdDaCelula(i.data(AgendaServUi::RoleTexto).toString());
    return id > 0 ? LocalizarAgendamento(id) : nullptr;
}

void TfrmAgendaServ::btnAnteriorClick()
{
    if (m_periodo.Anterior()) {
        CarregarAgenda();
        OrdenarAgenda();
    }
    AtualizarGrades();
}

void TfrmAgendaServ::btnProximoClick()
{
    if (m_periodo.Proximo()) {
        CarregarAgenda();
        OrdenarAgenda();
    }
    AtualizarGrades();
}

void TfrmAgendaServ::btnAgendarClick()
{
    TAgendaServDto *alvo = AgendamentoSelecionado();
    // A service row is never edited here: it opens a new booking.
    std::unique_ptr<TAgendaServDto> novo;
    if (!alvo || alvo->TemItem()) {
        novo = std::make_unique<TAgendaServDto>();
        alvo = novo.get();
    }
    TfrmAgendamento dlg(this);
    dlg.fConector = fConector;
    dlg.SetDto(alvo);
    const int r = ExecutarAgendamento ? ExecutarAgendamento(dlg) : dlg.exec();
    if (r == QDialog::Accepted) {
        FormActivate();
    }
}

void TfrmAgendaServ::btnRapClick()
{
    try {
        std::shared_ptr<DtoVendas::TVendasDto> venda;
        if (TAgendaServDto *a = AgendamentoSelecionado()) {
            qint64 idVenda = a->IdVenda.Value();
            if (!a->TemItem()) {
                const QString pergunta = QStringLiteral("Deseja criar a consulta agendada para ") +
                                         a->DataHora.Value().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) +
                                         QLatin1Char('?');
                if (ShowMessageBox(pergunta, FrmAgendaServ_Titulo, MsgFlags::Question) == MsgResult::No) {
                    return;
                }
                // Converted on a copy: the list's booking stays a booking when the conversion fails.
                std::unique_ptr<TDto> copia = a->Clone();
                auto *agenda = static_cast<TAgendaServDto *>(copia.get());
                TReturnBoolean r;
                const bool gravado = ExecutarGravacao(
                    fConector,
                    [&] {
                        r = RegrasAgendaServ::CriarVendaAgendamento(fConector, *agenda, IdPessoaOperador,
                                                                    NomePessoaOperador);
                        if (r.HasError) {
                            ShowMessageBox(r.Mensage, FrmAgendaServ_Titulo, MsgFlags::Error);
                        }
                        return !r.HasError;
                    },
                    [] {});
                if (!gravado) {
                    return;
                }
                idVenda = agenda->IdVenda.Value();
            }
            BloVendas::TVendasBlo vendas(fConector);
            const TReturnCustom<DtoVendas::TVendasDto> lida = vendas.SelectById(idVenda);
            if (lida.HasError) {
                throw Exception(lida.Mensage);
            }
            venda = lida.Value;
        }
        if (!venda) {
            venda = std::make_shared<DtoVendas::TVendasDto>();
        }
        if (AbrirRap) {
            AbrirRap(this, venda);
        } else {
            AvisarGanchoAusente(QStringLiteral("A ficha do RAP"), FrmAgendaServ_Titulo);
        }
        FormActivate();
    } catch (...) {
        // The conversion's save undid its own work; nothing else was written here.
        const QString mensagem = BLO::ExceptionText(std::current_exception());
        ShowMessageBox(mensagem, FrmAgendaServ_Titulo, MsgFlags::Error);
    }
}

void TfrmAgendaServ::btnConcluirClick()
{
    TAgendaServDto *a = AgendamentoSelecionado();
    if (!a) {
        return;
    }
    if (a->Status.Value() != DtoItensVendas::TStatus::Pendente || !a->TemItem()) {
        ShowMessageBox(QStringLiteral("Não é possivel concluir esse serviço."), FrmAgendaServ_Titulo,
                       MsgFlags::Information);
        return;
    }
    if (ShowMessageBox(QStringLiteral("Deseja concluir esse serviço?"), FrmAgendaServ_Titulo, MsgFlags::Question) ==
        MsgResult::No) {
        return;
    }
    BloItensVendasPet::TItensVendasBlo itens(fConector);
    const TReturnCustom<DtoItensVendas::TItemVendaDto> lido = itens.SelectByIdVendaItem(a->IdVendaItem.Value());
    if (lido.HasError) {
        ShowMessageBox(lido.Mensage, FrmAgendaServ_Titulo, MsgFlags::Error);
        return;
    }
    if (!lido.Value) {
        ShowMessageBox(QStringLiteral("O item referente a esse agendamento não foi encontrado"), FrmAgendaServ_Titulo,
                       MsgFlags::Error);
        return;
    }
    lido.Value->Status.SetValue(DtoItensVendas::TStatus::Concluida);
    itens.SetDto(lido.Value.get());
    const bool gravado = ExecutarGravacao(
        fConector,
        [&] {
            const TReturnBoolean r = itens.Post();
            if (r.HasError) {
                ShowMessageBox(r.Mensage, FrmAgendaServ_Titulo, MsgFlags::Information);
            }
            return !r.HasError;
        },
        [] {});
    if (gravado) {
        FormActivate();
    }
}

void TfrmAgendaServ::btnFinalizarVendaClick()
{
    TAgendaServDto *a = AgendamentoSelecionado();
    if (!a) {
        return;
    }
    using DtoItensVendas::TStatus;
    QString recusa;
    if (!a->TemItem()) {
        recusa = QStringLiteral("Não é possivel realizar o pagamento de um agendamento.");
    } else if (a->Status.Value() == TStatus::Todos || a->Status.Value() == TStatus::Pendente) {
        recusa = QStringLiteral("O serviço não foi concluído");
    } else if (a->StatusVenda.Value() != QLatin1String("A")) {
        recusa = QStringLiteral("Essa venda já foi finalizada");
    }
    if (!recusa.isEmpty()) {
        ShowMessageBox(recusa, FrmAgendaServ_Titulo, MsgFlags::Information);
        return;
    }
    if (!TControleCaixa::GetInstance(fConector)->VerificarCaixa(IdCaixaAtual, IdOperadorLogado.toInt(), true)) {
        return;
    }
    if (ShowMessageBox(QStringLiteral("Deseja finalizar a venda?"), FrmAgendaServ_Titulo, MsgFlags::Question) ==
        MsgResult::No) {
        return;
    }
    if (!PagarVenda) {
        AvisarGanchoAusente(QStringLiteral("O pagamento na venda balcão"), FrmAgendaServ_Titulo);
        return;
    }
    PagarVenda(a->IdVenda.Value());
}

bool TfrmAgendaServ::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    Q_UNUSED(focused);
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        return false;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        Pressionar(btnSair);
        return true;
    case Qt::Key_Insert:
        Pressionar(btnRap);
        return true;
    case Qt::Key_F6:
        Pressionar(btnConcluir);
        return true;
    default:
        return false;
    }
}
