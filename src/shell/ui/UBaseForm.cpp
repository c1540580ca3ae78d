#include "shell/ui/UBaseForm.h"

#include "core/ui/DBEditEx.h"
#include "core/ui/DBGridEx.h"
#include "core/ErrorLog.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDBUtils.h"
#include "core/UDataSet.h"
#include "core/UFieldBinding.h"
#include "core/ui/UMDI.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"
#include "database/UDM1.h"
#include "shell/ui/UUCControls.h"
#include "shell/UVariaveisGlobais.h"
#include "shell/ui/UrptFiltrado.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetricsF>
#include <QImage>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>
#include <utility>

#include <algorithm>
#include <vector>

namespace {

bool UBaseForm_CtrlTab(const QKeyEvent *k)
{
    const bool ctrl = k->modifiers() & Qt::ControlModifier;
    return ctrl && (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab);
}

// The bar's buttons know whether a handler is connected to them.
class UBaseForm_Botao : public QPushButton
{
public:
    using QPushButton::QPushButton;
    bool Conectado() const
    {
        static const QMetaMethod clicked = QMetaMethod::fromSignal(&QPushButton::clicked);
        return isSignalConnected(clicked);
    }
};

} // namespace

TConexao *ConexaoCompartilhada()
{
    return DM1 ? DM1->ZConnection : nullptr;
}

bool TemHandler(const QPushButton *button)
{
    const auto *b = dynamic_cast<const UBaseForm_Botao *>(button);
    return b && b->Conectado();
}

namespace {

enum class UBaseForm_Desfecho { Ok, Abortado, Falhou };

// Runs the handler; how it ended, with its message when it raised.
UBaseForm_Desfecho UBaseForm_Executar(const QObject *owner, const std::function<void()> &body, QString &message)
{
    try {
        // What the handler writes belongs to its screen.
        TUnidadeTrabalho::TDonoAtual dono(owner);
        body();
        return UBaseForm_Desfecho::Ok;
    } catch (const EAbort &) {
        return UBaseForm_Desfecho::Abortado;
    } catch (const Exception &e) {
        message = e.message();
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Erro desconhecido");
    }
    return UBaseForm_Desfecho::Falhou;
}

QString UBaseForm_Origem(const QObject *owner, const char *handler)
{
    const QString classe = owner ? NomeClasse(*owner->metaObject()) : QString();
    return classe + QLatin1Char('.') + QLatin1String(handler);
}

} // namespace

void GuardHandler(const QObject *owner, const char *handler, const std::function<void()> &body)
{
    QString message;
    if (UBaseForm_Executar(owner, body, message) != UBaseForm_Desfecho::Falhou) {
        return;
    }
    ShowMessageBox(UBaseForm_Origem(owner, handler) + QLatin1Char('\r') + message, QStringLiteral("Erro"),
                   MsgFlags::Error);
}

bool GuardTecla(const QWidget *owner, const char *handler, const std::function<void()> &body)
{
    QString message;
    const UBaseForm_Desfecho d = UBaseForm_Executar(owner, body, message);
    if (d != UBaseForm_Desfecho::Falhou) {
        return d == UBaseForm_Desfecho::Ok;
    }
    try {
        WriteErrorLog(UBaseForm_Origem(owner, handler) + QStringLiteral(": ") + message);
    } catch (const Exception &) {
        // The operator is told below; the log is a record only.
    }
    const QString titulo = owner ? owner->windowTitle() : QString();
    ShowMessageBox(message, titulo.isEmpty() ? QStringLiteral("Erro") : titulo, MsgFlags::Error);
    return false;
}

void TrazerParaFrente(QWidget *tela)
{
    if (!tela) {
        return;
    }
    if (auto *sw = qobject_cast<QMdiSubWindow *>(tela->parentWidget())) {
        if (QMdiArea *area = sw->mdiArea()) {
            area->setActiveSubWindow(sw);
        }
        sw->raise();
    }
    tela->raise();
    tela->activateWindow();
}

bool PodeDescartarAlteracoes(QWidget *tela, bool alterada, const QString &ficha, const QString &titulo)
{
    if (!alterada) {
        return true;
    }
    TrazerParaFrente(tela);
    return ShowMessageBox(QStringLiteral("A ficha %1 aberta tem alterações não salvas.\rDeseja descartá-las?").arg(ficha),
                          titulo, MsgFlags::Question) == MsgResult::Yes;
}

bool PodeDescartarItemAberto(QWidget *aberto, const QString &titulo)
{
    TrazerParaFrente(aberto);
    return ShowMessageBox(QStringLiteral("A ficha do item aberta não foi salva.\rDeseja descartá-la?"), titulo,
                          MsgFlags::Question) == MsgResult::Yes;
}

QWidget *TFormClass::Abrir() const
{
    if (!Create) {
        throw Exception(QStringLiteral("TFormClass.Abrir: \rA ficha não foi informada."));
    }
    MDI.CriaForm(ClassName, Create);
    QWidget *tela = MDI.FormCriado();
    // A screen already open (a record being typed there) is only shown again.
    TrazerParaFrente(tela);
    return tela;
}

// The screen's filter of the program's events: the screen's own eventFilter (the descendant's,
// then the base's), told that the call is the one that judges keys.
class TBaseForm::TFiltroAplicacao : public QObject
{
public:
    explicit TFiltroAplicacao(TBaseForm *tela) : QObject(tela), m_tela(tela) {}
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        const bool antes = std::exchange(m_tela->m_chamadaDaAplicacao, true);
        const bool r = m_tela->eventFilter(watched, e);
        m_tela->m_chamadaDaAplicacao = antes;
        return r;
    }

private:
    TBaseForm *m_tela;
};

TBaseForm::TBaseForm(QWidget *parent) : QWidget(parent)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(13);
    setFont(f);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(4, 4, 4, 4);
    m_filtroAplicacao = new TFiltroAplicacao(this);
    qApp->installEventFilter(m_filtroAplicacao);
}

TBaseForm::~TBaseForm()
{
    if (qApp) {
        qApp->removeEventFilter(m_filtroAplicacao);
    }
    // Work the screen never saved is undone with it (the unit's own destructor does so).
    m_gravacao.reset();
    m_pendente.reset();
}

void TBaseForm::MontarTela(QWidget *content, TBarra barra)
{
    if (content) {
        m_layout->addWidget(content, 1);
    }
    lcBotoes = new QWidget(this);
    lcBotoes->setObjectName(QStringLiteral("lcBotoes"));
    lcBotoes->setFixedHeight(40);
    m_barra = new QHBoxLayout(lcBotoes);
    m_barra->setContentsMargins(4, 4, 4, 4);
    m_barra->addStretch(1);
    m_layout->addWidget(lcBotoes);
    const bool lista = barra == TBarra::Lista || barra == TBarra::MestreDetalhe;
    if (barra != TBarra::FichaDto) {
        BtnPrint = AddButton(QStringLiteral("BtnPrint"), QStringLiteral("Imprimir"), QStringLiteral("Imprimir"));
    }
    if (lista) {
        BtnLocalizar = AddButton(QStringLiteral("BtnLocalizar"), QStringLiteral("Buscar"), QStringLiteral("Localizar"));
        BtnAdd =
            AddButton(QStringLiteral("BtnAdd"), QStringLiteral("Adicionar"), QStringLiteral("Adicionar um Registro"));
        BtnDelete =
            AddButton(QStringLiteral("BtnDelete"), QStringLiteral("Apagar"), QStringLiteral("Apagar um Registro"));
        BtnEdit = AddButton(QStringLiteral("BtnEdit"), QStringLiteral("Editar"), QStringLiteral("Editar um Registro"));
    }
    if (barra == TBarra::Lista) {
        BtnOk = AddButton(QStringLiteral("BtnOk"), QStringLiteral("Sair"), QStringLiteral("Sair da lista"));
        return;
    }
    BtnOk = AddButton(QStringLiteral("BtnOk"), QStringLiteral("Salvar"), QStringLiteral("Salvar e Sair"));
    BtnCancel = AddButton(QStringLiteral("BtnCancel"), QStringLiteral("Cancelar"), QStringLiteral("Cancelar e Sair"));
}

TDBEditEx *TBaseForm::CriarNumReg(QWidget *parent, const QString &caption)
{
    auto *label = new QLabel(caption, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    auto *edit = new TDBEditEx(parent);
    edit->setObjectName(QStringLiteral("DBENumReg"));
    edit->setFixedWidth(74);
    edit->SetReadOnlyEx(true);
    edit->setFocusPolicy(Qt::ClickFocus); // not a tab stop: the first field is the descendant's
    if (auto *box = qobject_cast<QBoxLayout *>(parent->layout())) {
        box->addWidget(label);
        box->addWidget(edit);
    }
    return edit;
}

TDBEditEx *TBaseForm::AddDBEditDe(TDataSet *query, const QString &name, const QString &caption, const QString &field,
                                  int span)
{
    auto *e = new TDBEditEx(m_campos ? m_campos->parentWidget() : this);
    e->setObjectName(name);
    e->SetField(DataSetFieldBinding(query, field));
    AddCampo(caption, e, span);
    return e;
}

void TBaseForm::DefinirAcao(QPushButton *button, std::function<void()> acao)
{
    m_acoes.insert(button, std::move(acao));
}

void TBaseForm::Pressionar(QPushButton *button)
{
    if (const auto acao = m_acoes.constFind(button); acao != m_acoes.constEnd()) {
        (*acao)();
        return;
    }
    if (!PodeAgir(button)) {
        return;
    }
    if (button == BtnOk) {
        button->setFocus(Qt::OtherFocusReason);
    }
    button->click();
}

bool TBaseForm::TeclaDeLista(QKeyEvent *event, QWidget *focused, const QWidget *grade, bool enterSalva)
{
    QPushButton *b = nullptr;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        b = enterSalva ? BtnOk : nullptr;
        break;
    case Qt::Key_Escape:
        b = BtnCancel ? BtnCancel : BtnOk;
        break;
    case Qt::Key_Insert:
        b = BtnAdd;
        break;
    case Qt::Key_Delete:
        // Elsewhere Delete erases a character, not a record.
        if (focused && grade && (focused == grade || grade->isAncestorOf(focused))) {
            b = BtnDelete;
        }
        break;
    case Qt::Key_F2:
        b = BtnEdit;
        break;
    case Qt::Key_F3:
        b = BtnLocalizar;
        break;
    default:
        break;
    }
    if (!b) {
        return false;
    }
    Pressionar(b);
    return true;
}

QWidget *TBaseForm::CriarAreaCampos(QWidget *parent)
{
    auto *area = new QWidget(parent);
    area->setObjectName(QStringLiteral("lgCampos"));
    m_campos = new QGridLayout(area);
    m_campos->setContentsMargins(0, 0, 0, 0);
    // The four columns share the window's width: the fields follow it instead of sitting in a
    // narrow band at its left.
    for (int coluna = 0; coluna < 4; ++coluna) {
        m_campos->setColumnStretch(coluna, 1);
    }
    return area;
}

void TBaseForm::AddCampo(const QString &caption, QWidget *control, int span)
{
    if (!m_campos) {
        throw Exception(QStringLiteral("TBaseForm.AddCampo: \rEsta tela não tem área de campos."));
    }
    span = qBound(1, span, 4);
    if (m_proximoCampo % 4 + span > 4) {
        m_proximoCampo += 4 - m_proximoCampo % 4;
    }
    const int row = m_proximoCampo / 4 * 2;
    const int col = m_proximoCampo % 4;
    auto *label = new QLabel(caption, m_campos->parentWidget());
    // Named after its control ("lbl" and the control's name), so tests and people find it.
    if (!control->objectName().isEmpty()) {
        label->setObjectName(QStringLiteral("lbl") + control->objectName());
    }
    label->setBuddy(control);
    m_campos->addWidget(label, row, col, 1, span);
    m_campos->addWidget(control, row + 1, col, 1, span);
    m_proximoCampo += span;
}

QPushButton *TBaseForm::AddButton(const QString &name, const QString &caption, const QString &hint)
{
    auto *b = new UBaseForm_Botao(caption, lcBotoes);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setFixedSize(90, 29);
    b->setLayoutDirection(Qt::RightToLeft); // the glyph right of the caption
    m_barra->addWidget(b);
    return b;
}

bool TBaseForm::PodeAgir(const QPushButton *button) const
{
    if (!button || !button->isEnabled() || !button->isVisibleTo(const_cast<TBaseForm *>(this))) {
        return false;
    }
    return !m_uc || m_uc->Permitido(button->objectName());
}

void TBaseForm::Fechar()
{
    if (auto *sw = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        sw->close();
    } else {
        close();
    }
}

bool TBaseForm::FocoEm(const QWidget *focused, std::initializer_list<const char *> classNames)
{
    for (const QWidget *w = focused; w; w = w->parentWidget()) {
        const QByteArray name = w->metaObject()->className();
        for (const char *c : classNames) {
            if (name == c) {
                return true;
            }
        }
        // Only a combo box's own line edit counts as the combo box.
        if (w != focused || !qobject_cast<const QComboBox *>(w->parentWidget())) {
            break;
        }
    }
    return false;
}

bool TBaseForm::FocoEmMemo(const QWidget *focused)
{
    if (!focused) {
        return false;
    }
    const QWidget *w = focused;
    if (w->parentWidget() && (qobject_cast<const QPlainTextEdit *>(w->parentWidget()->parentWidget()) ||
                              qobject_cast<const QTextEdit *>(w->parentWidget()->parentWidget()))) {
        w = w->parentWidget()->parentWidget(); // the viewport of a text edit
    }
    return FocoEm(w, {"TDBMemoEx", "TMemoEx"}) || qobject_cast<const QPlainTextEdit *>(w) ||
           qobject_cast<const QTextEdit *>(w);
}

bool TBaseForm::FocoEmEditorComposto(const QWidget *focused)
{
    return focused && (focused->inherits("QAbstractSpinBox") ||
                       (focused->parentWidget() && focused->parentWidget()->inherits("QAbstractSpinBox")));
}

void TBaseForm::FocarPrimeiroControle()
{
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this) &&
            !lcBotoes->isAncestorOf(w)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void TBaseForm::PrepararGrade(QTableView *grid)
{
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    if (auto *g = qobject_cast<TDBGridEx *>(grid)) {
        g->SetCorZebrado(grid->palette().color(QPalette::ToolTipBase));
    }
    QHeaderView *header = grid->horizontalHeader();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(header, &QWidget::customContextMenuRequested, grid, [grid, header](const QPoint &pos) {
        QAbstractItemModel *model = grid->model();
        if (!model) {
            return;
        }
        QMenu menu;
        for (int c = 0; c < model->columnCount(); ++c) {
            QAction *a = menu.addAction(model->headerData(c, Qt::Horizontal).toString());
            a->setCheckable(true);
            a->setChecked(!grid->isColumnHidden(c));
            QObject::connect(a, &QAction::toggled, grid, [grid, c](bool on) { grid->setColumnHidden(c, !on); });
        }
        menu.exec(header->mapToGlobal(pos));
    });
}

namespace {

// A column printing wider than this is a text that may wrap; narrower ones print whole.
constexpr double UBaseForm_TextoLongoMm = 45.0;
// Rows measured for a column's width: enough for a list's page, cheap for a long one.
constexpr int UBaseForm_LinhasMedidas = 2000;

// The width in millimetres each column's caption and texts take in the report's fonts (bold
// 8-point captions, 8-point details), with the cell's padding.
std::vector<double> UBaseForm_LargurasImpressas(const QAbstractItemModel &model, const QList<int> &columns)
{
    constexpr double dpi = 1200.0;
    QImage dispositivo(1, 1, QImage::Format_Mono);
    dispositivo.setDotsPerMeterX(qRound(dpi / 0.0254));
    dispositivo.setDotsPerMeterY(qRound(dpi / 0.0254));
    QFont detalhe(FonteImpressao::Padrao());
    detalhe.setPointSizeF(8);
    QFont titulo = detalhe;
    titulo.setBold(true);
    const QFontMetricsF fd(detalhe, &dispositivo);
    const QFontMetricsF ft(titulo, &dispositivo);
    const int linhas = std::min(model.rowCount(), UBaseForm_LinhasMedidas);
    std::vector<double> r;
    for (int c : columns) {
        double px = ft.horizontalAdvance(model.headerData(c, Qt::Horizontal).toString());
        for (int row = 0; row < linhas; ++row) {
            px = std::max(px, fd.horizontalAdvance(model.index(row, c).data().toString()));
        }
        r.push_back(px * 25.4 / dpi + 2.0);
    }
    return r;
}

} // namespace

std::unique_ptr<TReport> TBaseForm::RelatorioDaGrade(const QTableView &grid, const QString &titulo)
{
    auto report = std::make_unique<TReport>();
    report->Titulo = titulo;
    report->MarginMm = 12.7;
    report->Empresa = ReportCompanyLines(EmpresaDoRelatorio());
    report->Summary = false;
    QPointer<QAbstractItemModel> model = grid.model();
    if (!model) {
        report->SetRows(std::make_unique<TFuncRows>([] { return 0; }, [](int, const QString &) { return QVariant(); }));
        return report;
    }
    QList<int> columns;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (!grid.isColumnHidden(c)) {
            columns << c;
        }
    }
    // Each column as wide as its caption and texts print (measured on the first rows): dates,
    // hours, codes and statuses are never cut. Only the long texts share what is left and wrap;
    // when the short ones do not fit the portrait width the page turns to landscape.
    const std::vector<double> medidas = UBaseForm_LargurasImpressas(*model, columns);
    const double larguraRetrato = 210.0 - 2 * report->MarginMm;
    const double larguraPaisagem = 297.0 - 2 * report->MarginMm;
    const auto longa = [](double mm) { return mm > UBaseForm_TextoLongoMm; };
    double fixas = 0;
    double longas = 0;
    int nLongas = 0;
    for (double mm : medidas) {
        if (longa(mm)) {
            longas += mm;
            ++nLongas;
        } else {
            fixas += mm;
        }
    }
    const double minimoLongas = nLongas * UBaseForm_TextoLongoMm;
    if (fixas + std::min(longas, std::max(minimoLongas, larguraRetrato - fixas)) > larguraRetrato + 0.01) {
        report->Paisagem = true;
    }
    const double largura = report->Paisagem ? larguraPaisagem : larguraRetrato;
    // What the long texts get: their measure when it fits, else the rest in their proportions.
    const double restoLongas = std::max(minimoLongas, largura - fixas);
    // Short columns wider in all than a landscape page still share it in proportion, wrapping.
    const double escalaFixas =
        fixas > 0 && fixas + minimoLongas > largura ? std::max(0.1, (largura - minimoLongas) / fixas) : 1.0;
    for (int i = 0; i < columns.size(); ++i) {
        const int c = columns[i];
        const double mm = medidas[size_t(i)];
        double w;
        bool quebra = false;
        if (longa(mm)) {
            w = longas <= restoLongas ? mm : restoLongas * mm / std::max(1.0, longas);
            quebra = true;
        } else {
            w = mm * std::min(1.0, escalaFixas);
            quebra = escalaFixas < 1.0;
        }
        TReportColumn &col = report->AddColumn(model->headerData(c, Qt::Horizontal).toString(), w, QString::number(c));
        col.WordWrap = quebra;
        const QVariant align = model->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole);
        if (model->rowCount() > 0) {
            const QVariant cellAlign = model->index(0, c).data(Qt::TextAlignmentRole);
            if (cellAlign.isValid()) {
                col.Align = Qt::Alignment(cellAlign.toInt()) & Qt::AlignHorizontal_Mask;
            }
        } else if (align.isValid()) {
            col.Align = Qt::Alignment(align.toInt()) & Qt::AlignHorizontal_Mask;
        }
    }
    report->SetRows(std::make_unique<TFuncRows>([model] { return model ? model->rowCount() : 0; },
                                                [model](int row, const QString &field) {
                                                    return model ? model->index(row, field.toInt()).data() : QVariant();
                                                }));
    return report;
}

void TBaseForm::ImprimirGrade(const QTableView &grid)
{
    std::unique_ptr<TReport> report = RelatorioDaGrade(grid, windowTitle());
    PrintReport(*report, this, windowTitle(), true);
}

void TBaseForm::InicioGravacao(TConexao *conexao)
{
    // A write left open by an error raised halfway is undone before the next one begins.
    m_gravacao.reset();
    if (conexao && conexao->Connected()) {
        m_gravacao = std::make_unique<TUnidadeTrabalho>(*conexao, this);
    }
}

void TBaseForm::FimGravacao(TConexao *conexao)
{
    Q_UNUSED(conexao);
    if (!m_gravacao) {
        return;
    }
    // Kept without a commit: the screen's pending work, committed by its next save.
    if (!m_pendente) {
        m_pendente = std::move(m_gravacao);
        return;
    }
    std::unique_ptr<TUnidadeTrabalho> u = std::move(m_gravacao);
    u->Confirmar();
}

void TBaseForm::DesfazGravacao(TConexao *conexao)
{
    Q_UNUSED(conexao);
    if (std::unique_ptr<TUnidadeTrabalho> u = std::move(m_gravacao)) {
        u->Desfazer();
    }
}

bool TBaseForm::TemPendencia() const
{
    return m_pendente && m_pendente->Aberta();
}

bool TBaseForm::ExecutarGravacao(TConexao *conexao, const std::function<bool()> &postar,
                                 const std::function<void()> &desfazer, bool confirmar)
{
    std::unique_ptr<TUnidadeTrabalho> pendenteNovo;
    std::unique_ptr<TUnidadeTrabalho> unidade;
    if (conexao && conexao->Connected()) {
        try {
            // Work kept without a commit needs a mark before it, for the screen's later undo.
            if (!confirmar && !m_pendente) {
                pendenteNovo = std::make_unique<TUnidadeTrabalho>(*conexao, this);
            }
            unidade = std::make_unique<TUnidadeTrabalho>(*conexao, this);
        } catch (const Exception &e) {
            // Without the mark nothing is written: an undo could not tell this write from the rest.
            ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
            return false;
        }
    }
    const auto desfazerTudo = [&] {
        if (unidade) {
            unidade->Desfazer();
        }
        pendenteNovo.reset();
        if (desfazer) {
            desfazer();
        }
    };
    bool postado = false;
    try {
        postado = !postar || postar();
    } catch (...) {
        desfazerTudo();
        throw;
    }
    if (!postado) {
        desfazerTudo();
        return false;
    }
    try {
        if (unidade) {
            unidade->Confirmar();
        }
        if (pendenteNovo) {
            m_pendente = std::move(pendenteNovo);
        }
        if (confirmar) {
            if (std::unique_ptr<TUnidadeTrabalho> g = std::move(m_gravacao)) {
                g->Confirmar();
            }
            if (std::unique_ptr<TUnidadeTrabalho> p = std::move(m_pendente)) {
                p->Confirmar();
            }
        }
    } catch (const Exception &e) {
        // The server refused the commit and ended the transaction with what it held.
        if (desfazer) {
            desfazer();
        }
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
        return false;
    }
    return true;
}

bool TBaseForm::GravarDataSet(TDataSet &query, bool confirmar)
{
    const TDataSet::TSnapshot antes = query.Snapshot();
    return ExecutarGravacao(
        query.Connection(), [&query] { return ValidateAndPost(query); }, [&query, &antes] { query.Restore(antes); },
        confirmar);
}

bool TBaseForm::Confirmar(TConexao *conexao)
{
    return ExecutarGravacao(conexao, {}, {}, true);
}

bool TBaseForm::event(QEvent *e)
{
    if (e->type() == QEvent::ShortcutOverride && UBaseForm_CtrlTab(static_cast<QKeyEvent *>(e))) {
        e->accept();
        return true;
    }
    return QWidget::event(e);
}

void TBaseForm::VerificarAtivacao()
{
    auto *sw = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!sw || !m_criado || m_fechado || m_ativando) {
        return;
    }
    QMdiArea *area = sw->mdiArea();
    if (!area || area->activeSubWindow() != sw || !sw->isVisible()) {
        m_ativa = false;
        return;
    }
    if (m_ativa) {
        return;
    }
    m_ativa = true;
    m_ativando = true;
    QString falha;
    try {
        TUnidadeTrabalho::TDonoAtual dono(this);
        FormActivate();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        falha = e.message();
    } catch (const std::exception &e) {
        falha = QString::fromUtf8(e.what());
    } catch (...) {
        falha = QStringLiteral("Erro desconhecido");
    }
    if (falha.isEmpty()) {
        m_falhaAtivacao.clear();
    } else if (falha != m_falhaAtivacao) {
        // Shown while the activation still counts as running: the box taking the focus and
        // giving it back is not a new activation.
        m_falhaAtivacao = falha;
        ShowMessageBox(QStringLiteral("Não foi possível atualizar a tela.\r") + falha, windowTitle(), MsgFlags::Error);
    }
    m_ativando = false;
}

bool TBaseForm::eventFilter(QObject *watched, QEvent *e)
{
    if (auto *sw = qobject_cast<QMdiSubWindow *>(parentWidget());
        sw && m_criado && watched == window() && watched != sw) {
        // The main window losing the focus ends the activation (unless the activation work
        // itself showed a dialog); getting it back starts a new one.
        if (e->type() == QEvent::WindowDeactivate && !m_ativando) {
            m_ativa = false;
        } else if (e->type() == QEvent::WindowActivate) {
            VerificarAtivacao();
        }
    }
    if (auto *sw = qobject_cast<QMdiSubWindow *>(parentWidget()); sw && watched == sw) {
        // Only the child window in front: maximising one behind would bring it to the front
        // whenever the main window gets the focus back.
        if (e->type() == QEvent::WindowActivate || e->type() == QEvent::FocusIn) {
            if (!sw->isMaximized() && sw->mdiArea() && sw->mdiArea()->activeSubWindow() == sw) {
                sw->showMaximized();
            }
        }
        return false;
    }
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride) {
        return false;
    }
    auto *k = static_cast<QKeyEvent *>(e);
    // Ctrl+Tab and Ctrl+Shift+Tab switch to no other child window while a base screen exists.
    if (UBaseForm_CtrlTab(k)) {
        e->accept();
        return true;
    }
    // Judged once, by the program-wide filter: a screen that also filters its own controls sees
    // the key again there, and a handler run twice would do its work twice.
    const bool daAplicacao = std::exchange(m_chamadaDaAplicacao, false);
    if (e->type() != QEvent::KeyPress || m_fechado || !daAplicacao) {
        return false;
    }
    // A key a control ignores travels up to its parents: it is judged once, where the focus is.
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || w != QApplication::focusWidget() || (w != this && !isAncestorOf(w))) {
        return false;
    }
    bool used = false;
    // A handler that fails has had the key: it goes nowhere else.
    if (!GuardTecla(this, "FormKeyDown", [&] { used = FormKeyDown(k, w == this ? nullptr : w); })) {
        return true;
    }
    return used;
}

void TBaseForm::showEvent(QShowEvent *e)
{
    if (!m_criado) {
        m_criado = true;
        if (auto *sw = qobject_cast<QMdiSubWindow *>(parentWidget())) {
            sw->setWindowFlags(Qt::FramelessWindowHint);
            sw->installEventFilter(this);
            sw->showMaximized();
        }
        QString nome = NomeClasse(*metaObject());
        if (nome.startsWith(QLatin1Char('T'))) {
            nome.remove(0, 1);
        }
        Guard("FormCreate", [this] { FormCreate(); });
        m_uc = new TUCControls(this, nome);
        QWidget::showEvent(e);
        Guard("FormShow", [this] { FormShow(); });
        if (auto *sw = qobject_cast<QMdiSubWindow *>(parentWidget())) {
            if (QMdiArea *area = sw->mdiArea()) {
                connect(area, &QMdiArea::subWindowActivated, this, [this] { VerificarAtivacao(); });
            }
        }
        VerificarAtivacao();
        return;
    }
    QWidget::showEvent(e);
}

void TBaseForm::closeEvent(QCloseEvent *e)
{
    if (m_fechado) {
        e->accept();
        return;
    }
    m_fechado = true;
    Guard("FormClose", [this] { FormClose(); });
    // Closing without saving undoes what the screen kept pending, and only that.
    Guard("FormClose", [this] {
        m_gravacao.reset();
        if (std::unique_ptr<TUnidadeTrabalho> p = std::move(m_pendente)) {
            p->Desfazer();
        }
    });
    MDI.ApagaForm(this);
    e->accept();
}
