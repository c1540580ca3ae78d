#include "clinic/ui/uLstInternacao.h"

#include "clinic/AgendaAplicacoes.h"
#include "clinic/Blo.Aplicacoes.h"
#include "clinic/Blo.Internacao.h"
#include "clinic/GravacaoInternacao.h"
#include "clinic/ui/uFchConsultasAplicacao.h"
#include "clinic/ui/uFchConsultasDialogo.h"
#include "clinic/ui/uFchInternacao.h"
#include "clinic/ui/uLstConsultas.h"
#include "core/CodedItems.h"
#include "core/Exception.h"
#include "core/UConfiguracoes.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "core/ui/ButtonEditEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/EditNumericEx.h"
#include "core/ui/UMDI.h"
#include "core/ui/UlstAuxiliar.h"
#include "core/uObjListModel.h"
#include "shell/UUserControl.h"
#include "shell/UVariaveisGlobais.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

using DtoInternacao::TEstado;

namespace {

constexpr int lstInternacao_Margem = 5;

class lstInternacao_Cartao : public QStyledItemDelegate
{
public:
    explicit lstInternacao_Cartao(TCartoesInternacao *aView) : QStyledItemDelegate(aView), m_view(aView) {}

    QList<int> Colunas(const QModelIndex &aIndex) const
    {
        QList<int> colunas;
        const auto *m = qobject_cast<const TObjLstModel *>(aIndex.model());
        if (!m) {
            return colunas;
        }
        for (int c = 0; c < m->Columns().size(); ++c) {
            const TObjLstColumn &col = m->Columns().at(c);
            if (col.Visible && !m_view->ColunasOcultas.contains(c)) {
                colunas << c;
            }
        }
        return colunas;
    }

    QSize sizeHint(const QStyleOptionViewItem &aOption, const QModelIndex &aIndex) const override
    {
        const int linha = QFontMetrics(aOption.font).height() + 2;
        return {300, int(Colunas(aIndex).size()) * linha + 2 * lstInternacao_Margem};
    }

    void paint(QPainter *aPainter, const QStyleOptionViewItem &aOption, const QModelIndex &aIndex) const override
    {
        try {
            const std::optional<TEstiloLinha> estilo =
                m_view->EstiloLinha ? m_view->EstiloLinha(aIndex.row()) : std::optional<TEstiloLinha>();
            QColor fundo = Qt::white;
            QFont fonte = aOption.font;
            if (estilo) {
                if (estilo->Fundo.isValid()) {
                    fundo = estilo->Fundo;
                }
                fonte.setStrikeOut(estilo->Riscado);
            }
            const QRect r = aOption.rect.adjusted(1, 1, -1, -1);
            aPainter->save();
            aPainter->fillRect(r, fundo);
            aPainter->setPen((aOption.state & QStyle::State_Selected) ? QPen(Qt::blue, 2) : QPen(Qt::gray));
            aPainter->drawRect(r);
            aPainter->setPen(Qt::black);
            const int altura = QFontMetrics(fonte).height() + 2;
            int y = r.top() + lstInternacao_Margem;
            QFont negrito = fonte;
            negrito.setBold(m_view->TitulosNegrito);
            for (int c : Colunas(aIndex)) {
                const QString titulo = aIndex.model()->headerData(c, Qt::Horizontal).toString() + QStringLiteral(": ");
                const QString valor = aIndex.model()->index(aIndex.row(), c).data().toString();
                aPainter->setFont(negrito);
                aPainter->drawText(r.left() + lstInternacao_Margem, y, r.width(), altura, Qt::AlignLeft, titulo);
                const int largura = QFontMetrics(negrito).horizontalAdvance(titulo);
                aPainter->setFont(fonte);
                aPainter->drawText(r.left() + lstInternacao_Margem + largura, y, r.width() - largura, altura,
                                   Qt::AlignLeft, valor);
                y += altura;
            }
            aPainter->restore();
        } catch (...) {
            // A card that cannot be drawn stays as the platform left it.
        }
    }

private:
    TCartoesInternacao *m_view;
};

TEstiloLinha lstInternacao_Fundo(const QColor &aCor)
{
    return TEstiloLinha{aCor, false};
}

QLabel *lstInternacao_Amostra(QWidget *aPai, const QString &aTitulo, const QColor &aCor)
{
    auto *l = new QLabel(aTitulo, aPai);
    l->setFixedSize(80, 20);
    l->setAlignment(Qt::AlignCenter);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, aCor);
    l->setPalette(p);
    return l;
}

} // namespace

TCartoesInternacao::TCartoesInternacao(QWidget *parent) : QListView(parent)
{
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setSpacing(7);
    setMovement(QListView::Static);
    setUniformItemSizes(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new lstInternacao_Cartao(this));
}

void TCartoesInternacao::Ligar(TObjLstModel *aModelo)
{
    if (model() != aModelo) {
        setModel(aModelo);
    }
    setSelectionModel(aModelo->DataSource());
}

void RegistrarDireitosLstInternacao()
{
    const QString grupo = QStringLiteral("Internação");
    const char *const direitos[][2] = {
        {"BtnAdd", "Adicionar"}, {"BtnEdit", "Editar"}, {"BtnDelete", "Apagar"}, {"BtnPrint", "Imprimir"}};
    for (const auto &d : direitos) {
        TUserControl::RegistrarDireitoExtra(
            {QStringLiteral("lstInternacao"), QString::fromLatin1(d[0]), QString::fromUtf8(d[1]), grupo});
    }
}

TlstInternacao::TlstInternacao(QWidget *parent) : TbaseLista(parent)
{
    setWindowTitle(QStringLiteral("Lista de internações"));
    // The manager renames the screen after its class: the settings group is this name.
    sName = QStringLiteral("lstInternacao");
    QWidget *area = lgFiltros;
    cbStatus = new TComboBoxEx2(area);
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    cbEstado = new TComboBoxEx2(area);
    cbEstado->setObjectName(QStringLiteral("cbEstado"));
    cbTipoData = new TComboBoxEx2(area);
    cbTipoData->setObjectName(QStringLiteral("cbTipoData"));
    edtDhInicio = new TDateEditEx(area);
    edtDhInicio->setObjectName(QStringLiteral("edtDhInicio"));
    edtDhInicio->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    edtDhFim = new TDateEditEx(area);
    edtDhFim->setObjectName(QStringLiteral("edtDhFim"));
    edtDhFim->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    edtPet = new TButtonEditEx(area);
    edtPet->setObjectName(QStringLiteral("edtPet"));
    edtPet->setReadOnly(true);
    edtPet->setFixedWidth(300);
    edtPet->setStyleSheet(QStringLiteral("background-color: #D7E4F2;"));
    auto *rgExibicao = new QWidget(area);
    rgExibicao->setObjectName(QStringLiteral("rgExibicao"));
    auto *rg = new QHBoxLayout(rgExibicao);
    rg->setContentsMargins(0, 0, 0, 0);
    rbTabela = new QRadioButton(QStringLiteral("Tabela"), rgExibicao);
    rbTabela->setObjectName(QStringLiteral("rbTabela"));
    rbCartao = new QRadioButton(QStringLiteral("Cartão"), rgExibicao);
    rbCartao->setObjectName(QStringLiteral("rbCartao"));
    rg->addWidget(rbTabela);
    rg->addWidget(rbCartao);
    auto *lgListaCores = new QWidget(area);
    lgListaCores->setObjectName(QStringLiteral("lgListaCores"));
    auto *cores = new QHBoxLayout(lgListaCores);
    cores->setContentsMargins(0, 0, 0, 0);
    cores->addWidget(lstInternacao_Amostra(lgListaCores, QStringLiteral("Normal"), Qt::white));
    cores->addWidget(lstInternacao_Amostra(lgListaCores, QStringLiteral("Atenção"), Qt::yellow));
    cores->addWidget(lstInternacao_Amostra(lgListaCores, QStringLiteral("Grave"), QColor(0xFF, 0xC1, 0xC1)));
    cores->addWidget(lstInternacao_Amostra(lgListaCores, QStringLiteral("Gravíssimo"), QColor(0xFF, 0x6F, 0x6F)));
    AddCampo(QStringLiteral("Status"), cbStatus);
    AddCampo(QStringLiteral("Estado"), cbEstado);
    AddCampo(QStringLiteral("Data de"), cbTipoData);
    AddCampo(QStringLiteral("Dh. Inicio"), edtDhInicio);
    AddCampo(QStringLiteral("Dh. Fim"), edtDhFim);
    AddCampo(QStringLiteral("Pet"), edtPet);
    AddCampo(QString(), rgExibicao);
    AddCampo(QString(), lgListaCores);

    // The card level beside the table level, and the doses due across the bottom.
    cxGrid1DBCardView1 = new TCartoesInternacao(cxGrid1->parentWidget());
    cxGrid1DBCardView1->setObjectName(QStringLiteral("cxGrid1DBCardView1"));
    cxGrid1DBCardView1->TitulosNegrito = true;
    gridAplicacoes = new TCartoesInternacao(cxGrid1->parentWidget());
    gridAplicacoes->setObjectName(QStringLiteral("gridAplicacoes"));
    gridAplicacoes->setFixedHeight(150);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(15);
    gridAplicacoes->setFont(tahoma);
    if (auto *v = qobject_cast<QBoxLayout *>(cxGrid1->parentWidget()->layout())) {
        const int i = v->indexOf(cxGrid1);
        v->insertWidget(i + 1, cxGrid1DBCardView1, 1);
        v->insertWidget(i + 2, gridAplicacoes);
    }
    timeListaAplicacoes = new QTimer(this);
    timeListaAplicacoes->setObjectName(QStringLiteral("timeListaAplicacoes"));
    timeListaAplicacoes->setInterval(600000);
    timeListaAplicacoes->stop();

    {
        const QSignalBlocker b1(cbTipoData), b2(cbStatus), b3(cbEstado), b4(edtDhInicio), b5(edtDhFim);
        cbTipoData->SetItems({QStringLiteral("Todos"), QStringLiteral("Checkin"), QStringLiteral("Checkout")});
        cbTipoData->SetItemIndex(0);
        cbStatus->SetItems(DtoInternacao::TStatusNomes());
        cbStatus->SetItemIndex(int(DtoInternacao::TStatus::Pendente));
        cbEstado->SetItems(DtoInternacao::TEstadoNomes());
        cbEstado->SetItemIndex(0);
        const QDateTime agora = AgoraAtual();
        edtDhInicio->setDateTime(QDateTime(agora.addSecs(-168 * 3600).date(), QTime(0, 0)));
        edtDhFim->setDateTime(QDateTime(agora.addSecs(168 * 3600).date(), QTime(23, 59, 59, 999)));
        edtPet->setText(QStringLiteral("[0] Sem"));
    }
    fLista = std::make_unique<TObjLst<TInternacao>>(true, true);
    fListaAplicacoes = std::make_unique<TObjLst<TAplicacao>>(true, true);
    ApplyLayout(cxGrid1, fLista->FDMenTable());
    fDataSet = fLista->FDMenTable();
    cxGrid1DBCardView1->Ligar(fLista->FDMenTable());
    gridAplicacoes->Ligar(fListaAplicacoes->FDMenTable());
    // The dose's item number is not shown.
    const int item = fListaAplicacoes->FDMenTable()->ColumnIndex(QStringLiteral("idItem"));
    if (item >= 0) {
        gridAplicacoes->ColunasOcultas.insert(item);
    }
    cxGrid1->EstiloLinha = [this](int aLinha) { return EstiloInternacao(aLinha); };
    cxGrid1DBCardView1->EstiloLinha = cxGrid1->EstiloLinha;
    gridAplicacoes->EstiloLinha = [this](int aLinha) { return EstiloAplicacao(aLinha); };

    BtnLocalizar->setVisible(false);
    connect(BtnAdd, &QPushButton::clicked, this, &TlstInternacao::BtnAddClick);
    connect(BtnEdit, &QPushButton::clicked, this, &TlstInternacao::BtnEditClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TlstInternacao::BtnDeleteClick);
    connect(BtnPrint, &QPushButton::clicked, this, &TbaseLista::BtnPrintClick);
    connect(edtPet, &TButtonEditEx::ButtonClick, this, &TlstInternacao::edtPetPropertiesButtonClick);
    const auto recarregar = [this] { Guard("cbStatusPropertiesChange", [this] { CarregarInternacoes(); }); };
    connect(cbStatus, qOverload<int>(&QComboBox::currentIndexChanged), this, recarregar);
    connect(cbEstado, qOverload<int>(&QComboBox::currentIndexChanged), this, recarregar);
    connect(edtDhInicio, &QDateTimeEdit::dateTimeChanged, this, recarregar);
    connect(edtDhFim, &QDateTimeEdit::dateTimeChanged, this, recarregar);
    connect(cbTipoData, qOverload<int>(&QComboBox::currentIndexChanged), this, &TlstInternacao::cbTipoDataPropertiesChange);
    connect(rbTabela, &QRadioButton::toggled, this, &TlstInternacao::rgExibicaoPropertiesChange);
    connect(cxGrid1DBCardView1, &QAbstractItemView::doubleClicked, this, [this] {
        if (BtnEdit->isEnabled() && BtnEdit->isVisible()) {
            BtnEditClick();
        }
    });
    connect(gridAplicacoes, &QAbstractItemView::doubleClicked, this, &TlstInternacao::ConfirmarAplicacao);
    connect(timeListaAplicacoes, &QTimer::timeout, this, &TlstInternacao::timeListaAplicacoesTimer);

    Guard("FormCreate", [this] {
        CarregarInternacoes();
        int exibicao = 1;
        bool ok = false;
        const int lida = GetConfig(sName, QStringLiteral("rgExibicao"), 1, *fConector).toInt(&ok);
        if (ok && (lida == 0 || lida == 1)) {
            exibicao = lida;
        }
        (exibicao == 0 ? rbTabela : rbCartao)->setChecked(true);
    });
    cbTipoDataPropertiesChange();
    rgExibicaoPropertiesChange();
}

TlstInternacao::~TlstInternacao()
{
    timeListaAplicacoes->stop();
    // A record still open on this list keeps its stay and goes on without the list.
    auto *ficha = qobject_cast<TfchInternacao *>(MDI.FindForm(QStringLiteral("TfchInternacao")));
    if (ficha && ficha->Lista() == fLista.get()) {
        ficha->SoltarLista();
    }
}

QDateTime TlstInternacao::AgoraAtual() const
{
    return Agora ? Agora() : QDateTime::currentDateTime();
}

int TlstInternacao::Exibicao() const
{
    return rbTabela->isChecked() ? 0 : 1;
}

std::optional<TEstiloLinha> TlstInternacao::EstiloInternacao(int aLinha) const
{
    if (aLinha < 0 || aLinha >= fLista->Count()) {
        return std::nullopt;
    }
    switch (fLista->Items(aLinha)->Estado.Value()) {
    case TEstado::Requer_Atencao:
        return lstInternacao_Fundo(QColor(0xFF, 0xFF, 0x00));
    case TEstado::Grave:
        return lstInternacao_Fundo(QColor(0xFF, 0xC1, 0xC1));
    case TEstado::Gravissimo:
        return lstInternacao_Fundo(QColor(0xFF, 0x6F, 0x6F));
    default:
        return std::nullopt;
    }
}

std::optional<TEstiloLinha> TlstInternacao::EstiloAplicacao(int aLinha) const
{
    if (aLinha < 0 || aLinha >= fListaAplicacoes->Count()) {
        return std::nullopt;
    }
    const TAplicacao &a = *fListaAplicacoes->Items(aLinha);
    switch (UrgenciaAplicacao(a.Status.Value(), a.DataHora.Value(), AgoraAtual())) {
    case TUrgenciaAplicacao::Atrasada:
        return lstInternacao_Fundo(QColor(0xFF, 0x6F, 0x6F));
    case TUrgenciaAplicacao::Atencao:
        return lstInternacao_Fundo(QColor(0xFF, 0xFF, 0x00));
    case TUrgenciaAplicacao::Concluida:
        return lstInternacao_Fundo(QColor(0xAA, 0xFF, 0xAA));
    case TUrgenciaAplicacao::Cancelada:
        return TEstiloLinha{QColor(), true};
    default:
        return std::nullopt;
    }
}

void TlstInternacao::CarregarInternacoes()
{
    BloInternacao::TFiltros filtros;
    filtros.Clear();
    filtros.TipoData = BloInternacao::TTipoData(qMax(0, cbTipoData->currentIndex()));
    filtros.Status = DtoInternacao::TStatus(qMax(0, cbStatus->currentIndex()));
    filtros.Estado = TEstado(qMax(0, cbEstado->currentIndex()));
    filtros.DhInicio = edtDhInicio->dateTime();
    filtros.DhFim = edtDhFim->dateTime();
    filtros.IdPet = CodeFromBracketText(edtPet->text()).toInt();
    BloInternacao::TInternacaoBlo blo(fConector);
    blo.SetCreateDataSet(false); // the screen's own list is the one mirrored
    blo.SetObjectsOwnInList(false);
    const TReturnObjLst<TInternacao> r = blo.Select(filtros);
    if (r.HasError || !r.Value) {
        ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
        return;
    }
    fLista->Clear();
    for (TInternacao *i : *r.Value) {
        fLista->Add(i);
    }
}

void TlstInternacao::CarregarAplicacoesPendentes()
{
    const QString falha = LerAplicacoesPendentes();
    if (!falha.isEmpty()) {
        ShowMessageBox(falha, windowTitle(), MsgFlags::Error);
    }
}

QString TlstInternacao::LerAplicacoesPendentes()
{
    BloAplicacoes::TAplicacoesBlo blo(fConector);
    blo.SetCreateDataSet(false);
    blo.SetObjectsOwnInList(false);
    const TReturnObjLst<TAplicacao> r = blo.SelectPendentes();
    if (r.HasError || !r.Value) {
        return r.Mensage.isEmpty() ? QStringLiteral("Erro ao ler as aplicações pendentes.") : r.Mensage;
    }
    fListaAplicacoes->Clear();
    for (TAplicacao *a : *r.Value) {
        fListaAplicacoes->Add(a);
    }
    if (!fListaAplicacoes->IsEmpty()) {
        gridAplicacoes->setCurrentIndex(fListaAplicacoes->FDMenTable()->index(0, 0));
    }
    return QString();
}

void TlstInternacao::timeListaAplicacoesTimer()
{
    timeListaAplicacoes->stop();
    Guard("timeListaAplicacoesTimer", [this] { CarregarAplicacoesPendentes(); });
    timeListaAplicacoes->start();
}

void TlstInternacao::FormActivate()
{
    // The reload runs on even when this read fails: the next one may find the server back.
    timeListaAplicacoes->stop();
    timeListaAplicacoes->start();
    const QString falha = LerAplicacoesPendentes();
    if (!falha.isEmpty()) {
        throw Exception(falha);
    }
}

void TlstInternacao::FormClose()
{
    Guard("FormClose", [this] {
        TUnidadeTrabalho unidade(*fConector);
        SetConfig(sName, QStringLiteral("rgExibicao"), Exibicao(), false, *fConector);
        unidade.Confirmar();
    });
    timeListaAplicacoes->stop();
    TbaseLista::FormClose();
}

void TlstInternacao::cbTipoDataPropertiesChange()
{
    const bool periodo = cbTipoData->currentIndex() > 0;
    for (QWidget *w : {static_cast<QWidget *>(edtDhInicio), static_cast<QWidget *>(edtDhFim)}) {
        w->setVisible(periodo);
        // The base form names each field's caption "lbl" and its control's name.
        if (QWidget *titulo = findChild<QWidget *>(QStringLiteral("lbl") + w->objectName())) {
            titulo->setVisible(periodo);
        }
    }
}

void TlstInternacao::rgExibicaoPropertiesChange()
{
    const bool tabela = rbTabela->isChecked();
    cxGrid1->setVisible(tabela);
    cxGrid1DBCardView1->setVisible(!tabela);
    QFont f = cxGrid1->font();
    f.setPointSize(tabela ? 10 : 12);
    cxGrid1->setFont(f);
    cxGrid1DBCardView1->setFont(f);
}

void TlstInternacao::AbrirFicha(TInternacao *aDto)
{
    std::unique_ptr<TInternacao> novo(fLista->Contains(aDto) ? nullptr : aDto);
    // The record screen already open keeps what is being typed there: it only comes to the front.
    if (QWidget *aberta = MDI.FindForm(QStringLiteral("TfchInternacao"))) {
        TrazerParaFrente(aberta);
        return;
    }
    MDI.CriaForm<TfchInternacao>();
    auto *ficha = MDI.FormCriado<TfchInternacao>();
    if (!ficha) {
        return; // the manager said why
    }
    ficha->fConector = fConector;
    TrazerParaFrente(ficha);
    novo.release();
    ficha->Execute(fLista.get(), aDto);
}

void TlstInternacao::BtnAddClick()
{
    Guard("BtnAddClick", [this] {
        if (PodeAgir(BtnAdd)) {
            AbrirFicha(new TInternacao);
        }
    });
}

void TlstInternacao::BtnEditClick()
{
    Guard("BtnEditClick", [this] {
        if (!PodeAgir(BtnEdit) || fLista->IsEmpty()) {
            return;
        }
        if (TInternacao *atual = fLista->GetObject()) {
            AbrirFicha(atual);
        }
    });
}

void TlstInternacao::BtnDeleteClick()
{
    Guard("BtnDeleteClick", [this] {
        if (!PodeAgir(BtnDelete) || fLista->IsEmpty()) {
            return;
        }
        TInternacao *atual = fLista->GetObject();
        if (!atual) {
            return;
        }
        if (MDI.FindForm(QStringLiteral("TfchInternacao"))) {
            ShowMessageBox(QStringLiteral("Feche a ficha de internação antes de apagar."), windowTitle(),
                           MsgFlags::Error);
            return;
        }
        if (ShowMessageBox(QStringLiteral("Deseja apagar o registro atual?"), windowTitle(), MsgFlags::Question) !=
            MsgResult::Yes) {
            return;
        }
        // The list's object stays as it was when the database refuses.
        const std::unique_ptr<TDto> alvo = atual->Clone();
        TUnidadeTrabalho unidade(*fConector);
        const QString recusa = TGravacaoInternacao::RecusaApagar(*fConector, atual->IdVendaItem.Value());
        if (!recusa.isEmpty()) {
            unidade.Desfazer();
            ShowMessageBox(recusa, windowTitle(), MsgFlags::Error);
            return;
        }
        BloInternacao::TInternacaoBlo blo(fConector);
        blo.SetDto(static_cast<TInternacao *>(alvo.get()));
        const TReturnBoolean r = blo.Delete();
        if (r.HasError) {
            unidade.Desfazer();
            ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
            return;
        }
        unidade.Confirmar();
        fLista->Remove(atual);
    });
}

void TlstInternacao::ConfirmarAplicacao()
{
    Guard("ConfirmarAplicacao", [this] {
        TAplicacao *atual = fListaAplicacoes->GetObject();
        if (!atual) {
            return;
        }
        // The dialog fills a copy: a refused post leaves the card as it was.
        std::unique_ptr<TAplicacao> dose(static_cast<TAplicacao *>(atual->Clone().release()));
        TfchConsultasAplicacao d(this);
        d.fConector = fConector;
        d.SetDto(dose.get());
        d.edtResponsavel->setText(QLatin1Char('[') + QString::number(IdPessoaOperador) + QStringLiteral("] ") +
                                  NomePessoaOperador);
        d.edtProduto->Button()->setEnabled(false);
        d.cbStatus->SetItemIndex(int(DtoAplicacoes::TStatus::Concluida));
        d.cbStatus->setEnabled(false);
        d.edtDataHora->setReadOnly(true);
        d.edtQuantidade->setReadOnly(true);
        if (d.edtResponsavel->isEnabled()) {
            d.edtResponsavel->setFocus(Qt::OtherFocusReason);
        }
        const int r = ExecutarDialogo ? ExecutarDialogo(d) : d.exec();
        if (r != TfchConsultasDialogo::ResultadoOk) {
            return;
        }
        TUnidadeTrabalho unidade(*fConector);
        try {
            BloAplicacoes::TAplicacoesBlo blo(fConector);
            blo.SetDto(dose.get());
            const TReturnBoolean post = blo.Post();
            if (post.HasError) {
                throw Exception(post.Mensage);
            }
            unidade.Confirmar();
        } catch (const std::exception &) {
            unidade.Desfazer();
            ShowMessageBox(BLO::ExceptionText(std::current_exception()), windowTitle(), MsgFlags::Error);
            return;
        }
        ShowMessageBox(QStringLiteral("Aplicação Confirmada!"), windowTitle(), 0);
        timeListaAplicacoesTimer();
    });
}

void TlstInternacao::edtPetPropertiesButtonClick()
{
    Guard("edtPetPropertiesButtonClick", [this] {
        TlstAuxiliar busca(this, *fConector, true);
        busca.setWindowTitle(QStringLiteral("Lista auxiliar de Pets"));
        busca.zrqAuxiliar->SetSQL(SqlBuscaPets());
        const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
        TDataSet *q = busca.zrqAuxiliar;
        if (r != QDialog::Accepted || !q->Active() || q->IsEmpty()) {
            return;
        }
        edtPet->setText(QStringLiteral("[%1] %2")
                            .arg(q->FieldByName(QStringLiteral("ID"))->Value().toLongLong())
                            .arg(q->FieldByName(QStringLiteral("Nome"))->AsString()));
        CarregarInternacoes();
    });
}
