#include "core/ui/UlstAuxiliar.h"

#include "core/ui/CategoryButtonsEx.h"
#include "core/ui/DBGridEx.h"
#include "core/Exception.h"
#include "core/TextHelpers.h"
#include "core/UCatalogoConfig.h"
#include "core/UDataSet.h"
#include "core/UDataSetModel.h"
#include "core/UMensagens.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The parameter that stands for every "%%" marker of a template.
const QString UlstAuxiliar_Param = QStringLiteral("pFiltroLstAuxiliar");
// A pattern no row holds: blank mode shows nothing until two characters are typed.
const QString UlstAuxiliar_Nada = QStringLiteral("#@#LSTAUXILIAR#SEM#LINHAS#@#");

// The font colour of a row with a customer classification.
class UlstAuxiliar_Classificacao : public QStyledItemDelegate
{
public:
    UlstAuxiliar_Classificacao(TlstAuxiliar *dlg, QAbstractItemDelegate *previous)
        : QStyledItemDelegate(dlg), m_dlg(dlg), m_previous(previous)
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        TDataSet *ds = m_dlg->zrqAuxiliar;
        const TField *id = ds->FindField(QStringLiteral("idClassificacao"));
        const TField *cor = ds->FindField(QStringLiteral("corLetra"));
        const QString idText = id ? ds->RowValue(index.row(), id).toString() : QString();
        if (!cor || idText.isEmpty() || idText == QStringLiteral("0") || (option.state & QStyle::State_Selected)) {
            m_previous->paint(painter, option, index);
            return;
        }
        painter->save();
        painter->fillRect(option.rect, option.palette.color(QPalette::Base));
        painter->setPen(ColorFromBGR(ds->RowValue(index.row(), cor).toInt()));
        painter->drawText(option.rect.adjusted(2, 2, -2, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

private:
    TlstAuxiliar *m_dlg;
    QAbstractItemDelegate *m_previous;
};

} // namespace

TlstAuxiliar::TlstAuxiliar(QWidget *AOwner, TConexao &Conector, bool TelaCheia)
    : QDialog(AOwner), m_conexao(Conector), m_owner(AOwner)
{
    setObjectName(QStringLiteral("lstAuxiliar"));
    setWindowTitle(QStringLiteral("Lista Auxiliar"));
    resize(698, 426);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(13);
    setFont(f);

    zrqAuxiliar = new TDataSet(&Conector, this);
    zrqAuxiliar->setObjectName(QStringLiteral("zrqAuxiliar"));
    zrqAuxiliar->ReadOnly = true;
    dsrAuxiliar = new TDataSetModel(zrqAuxiliar, this);
    dsrAuxiliar->setObjectName(QStringLiteral("dsrAuxiliar"));

    DBGrid1 = new TDBGridEx(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(dsrAuxiliar);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    DBGrid1->horizontalHeader()->setHighlightSections(true);
    DBGrid1->installEventFilter(this);

    DBMemo = new QPlainTextEdit(this);
    DBMemo->setObjectName(QStringLiteral("DBMemo"));
    DBMemo->setReadOnly(true);
    DBMemo->setVisible(false);

    edtConsulta = new QLineEdit(this);
    edtConsulta->setObjectName(QStringLiteral("edtConsulta"));
    edtConsulta->setEnabled(false);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1500);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TlstAuxiliar::Timer1Timer);

    cbConsulta = new QCheckBox(QStringLiteral("Armazenar Consulta"), this);
    cbConsulta->setObjectName(QStringLiteral("cbConsulta"));
    BtnOk = new QPushButton(QStringLiteral("Ok e Sair"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setAutoDefault(false);
    BtnCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setToolTip(QStringLiteral("Cancelar e Sair"));
    BtnCancel->setAutoDefault(false);

    auto *box = new QVBoxLayout(this);
    box->addWidget(DBGrid1, 1);
    box->addWidget(DBMemo);
    box->addWidget(edtConsulta);
    auto *bar = new QHBoxLayout;
    bar->addWidget(cbConsulta);
    bar->addStretch(1);
    bar->addWidget(BtnOk);
    bar->addWidget(BtnCancel);
    box->addLayout(bar);

    connect(BtnOk, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(cbConsulta, &QCheckBox::clicked, this, &TlstAuxiliar::gravarArmazenar);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] {
        try {
            BtnOk->click();
        } catch (const Exception &e) {
            ShowMessageBox(QStringLiteral("TlstAuxiliar.DBGrid1DblClick\r") + e.message(), windowTitle(),
                           MsgFlags::Error);
        }
    });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        try {
            ordenar(column);
        } catch (const Exception &e) {
            ShowMessageBox(QStringLiteral("TlstAuxiliar.DBGrid1TitleClick\r") + e.message(), windowTitle(),
                           MsgFlags::Error);
        }
    });
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid() && zrqAuxiliar->Active() && current.row() + 1 != zrqAuxiliar->RecNo()) {
                    zrqAuxiliar->SetRecNo(current.row() + 1);
                }
            });
    connect(DBGrid1->verticalScrollBar(), &QScrollBar::valueChanged, this, &TlstAuxiliar::rolagem);
    connect(zrqAuxiliar, &TDataSet::RecordChanged, this, &TlstAuxiliar::syncGridRow);
    connect(zrqAuxiliar, &TDataSet::DataReset, this, &TlstAuxiliar::syncGridRow);

    if (TelaCheia) {
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

TlstAuxiliar::~TlstAuxiliar()
{
    // The grid scrolls while the dialog's children go: that must not reach a dialog half gone.
    disconnect(DBGrid1->verticalScrollBar(), nullptr, this, nullptr);
}

void TlstAuxiliar::syncGridRow()
{
    if (!zrqAuxiliar->Active() || zrqAuxiliar->IsEmpty()) {
        return;
    }
    const int row = zrqAuxiliar->RecNo() - 1;
    if (DBGrid1->currentIndex().row() != row) {
        const QModelIndex idx = dsrAuxiliar->index(row, std::max(0, DBGrid1->currentIndex().column()));
        DBGrid1->selectionModel()->setCurrentIndex(idx,
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

void TlstAuxiliar::SetOcultarCampo(const QString &Value)
{
    fOcultar << Value;
}

void TlstAuxiliar::SetEmBranco()
{
    bEmBranco = true;
}

QString TlstAuxiliar::PadraoFiltro(const QString &filtro)
{
    return LikeSearchPattern(filtro);
}

void TlstAuxiliar::Pesquisar(bool limitado)
{
    sFiltro = edtConsulta->text().trimmed();
    m_limite = LinhasPorPagina;
    executar(limitado);
}

void TlstAuxiliar::executar(bool limitado)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The grid scrolls back while its rows are replaced: that is no request for more rows.
    const bool carregando = m_carregando;
    m_carregando = true;
    struct Restore
    {
        bool &flag;
        bool before;
        ~Restore()
        {
            flag = before;
            QApplication::restoreOverrideCursor();
        }
    } restore{m_carregando, carregando};

    const int limiar = bEmBranco ? 1 : 0;
    QString padrao;
    if (sFiltro.size() > limiar) {
        padrao = PadraoFiltro(sFiltro);
    } else if (bEmBranco && !limitado) {
        padrao = QLatin1Char('%') + UlstAuxiliar_Nada + QLatin1Char('%');
    } else {
        padrao = QStringLiteral("%%");
    }

    if (fSQL.isEmpty()) {
        fSQL = zrqAuxiliar->SQL();
    }
    // The filter reaches the server only as a parameter: every quoted marker becomes one.
    QStringList lines;
    for (QString line : fSQL) {
        line.replace(QStringLiteral("'%%'"), QLatin1Char(':') + UlstAuxiliar_Param);
        line.replace(QStringLiteral("\"%%\""), QLatin1Char(':') + UlstAuxiliar_Param);
        lines << line;
    }
    const bool temLimite = lines.join(QLatin1Char('\n')).toUpper().contains(QStringLiteral("LIMIT"));
    if (limitado && !temLimite) {
        lines << QStringLiteral("LIMIT 10");
    }
    // The order is a column of the result (named by us, never by the user's text), applied
    // over the template's own rows so that its ORDER BY and LIMIT stay as written.
    if (!m_ordemCampo.isEmpty()) {
        lines.prepend(QStringLiteral("SELECT * FROM ("));
        lines << QStringLiteral(") AS lstAuxiliar_ordem ORDER BY ") + QuoteIdentifier(m_ordemCampo) +
                     (m_ordem == Qt::DescendingOrder ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    }
    // A typed search reads its rows a page at a time (the template's order decides which
    // rows come first, so the server can stop at the page instead of reading every match).
    const bool paginado = !limitado && !temLimite && m_limite > 0;
    if (paginado) {
        lines << QStringLiteral("LIMIT ") + QString::number(m_limite);
    }
    zrqAuxiliar->SetSQL(lines);
    if (zrqAuxiliar->ParamNames().contains(UlstAuxiliar_Param.toLower()) ||
        zrqAuxiliar->ParamNames().contains(UlstAuxiliar_Param)) {
        zrqAuxiliar->SetParam(UlstAuxiliar_Param, padrao);
    }
    m_maisLinhas = false;
    zrqAuxiliar->Open();
    m_maisLinhas = paginado && zrqAuxiliar->RecordCount() >= m_limite;

    for (const QString &name : fOcultar) {
        TField *f = zrqAuxiliar->FindField(name);
        if (!f) {
            throw Exception(QStringLiteral("TlstAuxiliar.Pesquisar: \rCampo não encontrado: ") + name);
        }
        f->Visible = false;
    }
    dsrAuxiliar->SetDataSet(zrqAuxiliar); // the visible columns again
    for (int i = 0; i < fTamanhoCampo.size() && i < dsrAuxiliar->columnCount(); ++i) {
        bool ok = false;
        const int w = fTamanhoCampo[i].trimmed().toInt(&ok);
        DBGrid1->setColumnWidth(i, ok ? w : 10);
    }
    syncGridRow();
    if (m_consulta && !limitado) {
        m_consulta->Texto = sFiltro;
    }
}

bool TlstAuxiliar::CarregarMais()
{
    if (!m_maisLinhas || m_carregando || !zrqAuxiliar->Active()) {
        return false;
    }
    const int recNo = zrqAuxiliar->RecNo();
    const int antes = zrqAuxiliar->RecordCount();
    QScrollBar *bar = DBGrid1->verticalScrollBar();
    const int rolagem = bar->value();
    m_limite += LinhasPorPagina;
    executar(false);
    m_carregando = true; // the row and the scroll put back are no request either
    if (recNo >= 1 && recNo <= zrqAuxiliar->RecordCount()) {
        zrqAuxiliar->SetRecNo(recNo);
    }
    bar->setValue(rolagem);
    m_carregando = false;
    return zrqAuxiliar->RecordCount() > antes;
}

void TlstAuxiliar::rolagem(int valor)
{
    const QScrollBar *bar = DBGrid1->verticalScrollBar();
    if (!m_maisLinhas || m_carregando || bar->maximum() <= 0 || valor < bar->maximum()) {
        return;
    }
    // Once the scroll that reached the end has been handled, and only if the grid is still there.
    QTimer::singleShot(0, this, [this] {
        const QScrollBar *b = DBGrid1->verticalScrollBar();
        if (b->maximum() > 0 && b->value() >= b->maximum()) {
            CarregarMais();
        }
    });
}

void TlstAuxiliar::Timer1Timer()
{
    Timer1->stop();
    Pesquisar(false);
}

QString TlstAuxiliar::ChaveConsulta() const
{
    const QString operador = IdOperadorLogado ? IdOperadorLogado() : QString();
    QString titulo = windowTitle();
    titulo.replace(QLatin1Char(' '), QLatin1Char('_'));
    return (m_owner ? m_owner->objectName() : QString()) + QLatin1Char('_') + operador + QLatin1Char('_') +
           RemoveAccents(titulo);
}

void TlstAuxiliar::aplicarConsulta(bool limitado)
{
    if (!m_owner) {
        Pesquisar(limitado);
        return;
    }
    const QString chave = ChaveConsulta();
    TConsulta *existente = m_owner->findChild<TConsulta *>(chave, Qt::FindDirectChildrenOnly);
    if (existente) {
        m_consulta = existente;
        if (CfgBool(m_conexao, TCfgChave(Cfg::Concultas_consulta, chave))) {
            cbConsulta->setChecked(true);
            edtConsulta->setText(existente->Texto);
            m_ordemCampo = existente->Campo;
            m_ordem = existente->Ordem;
            Pesquisar(limitado);
            bool ok = false;
            const int recNo = existente->Posicao.toInt(&ok);
            while (ok && recNo > zrqAuxiliar->RecordCount() && CarregarMais()) {
            }
            if (ok && recNo >= 1 && recNo <= zrqAuxiliar->RecordCount()) {
                zrqAuxiliar->SetRecNo(recNo);
            }
        } else {
            Pesquisar(limitado);
        }
    } else {
        auto *nova = new TConsulta(m_owner);
        nova->setObjectName(chave);
        m_consulta = nova;
        Pesquisar(limitado);
    }
}

void TlstAuxiliar::SetFiltro(const QString &Value, bool Bloquear)
{
    edtConsulta->setText(Value);
    fFixo = Bloquear;
    aplicarConsulta(true);
}

void TlstAuxiliar::Open()
{
    if (fSQL.isEmpty()) {
        fSQL = zrqAuxiliar->SQL();
    }
    Pesquisar(true);
}

void TlstAuxiliar::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown) {
        return;
    }
    m_shown = true;
    if (zrqAuxiliar->Active()) {
        fTamanhoCampo.clear();
        for (int i = 0; i < dsrAuxiliar->columnCount(); ++i) {
            fTamanhoCampo << QString::number(DBGrid1->columnWidth(i));
        }
    }
    aplicarConsulta(false);
    if (DBGrid1->focusPolicy() != Qt::NoFocus) {
        DBGrid1->setFocus();
    }
}

void TlstAuxiliar::ordenar(int column)
{
    const TField *f = dsrAuxiliar->FieldAt(column);
    if (!f || !DBGrid1->hasFocus()) {
        return;
    }
    if (m_ordemCampo != f->FieldName()) {
        m_ordemCampo = f->FieldName();
    }
    m_ordem = m_ordem == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    const QString filtro = edtConsulta->text();
    edtConsulta->setText(sFiltro); // the order applies to the rows shown, not to a filter still waiting
    Pesquisar(false);
    edtConsulta->setText(filtro);
    zrqAuxiliar->First();
    if (m_consulta) {
        m_consulta->Campo = m_ordemCampo;
        m_consulta->Ordem = m_ordem;
    }
}

void TlstAuxiliar::teclaEnter()
{
    if (edtConsulta->text() != sFiltro) {
        Timer1->stop();
        Pesquisar(false);
    } else {
        BtnOk->click();
    }
}

bool TlstAuxiliar::gridKey(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        teclaEnter();
        return true;
    case Qt::Key_Escape:
        BtnCancel->click();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return false;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        QScrollBar *bar = DBGrid1->horizontalScrollBar();
        bar->setValue(bar->value() + (event->key() == Qt::Key_Left ? -1 : 1));
        return true;
    }
    case Qt::Key_Backspace:
        if (!fFixo) {
            Timer1->stop();
            QString t = edtConsulta->text();
            t.chop(1);
            edtConsulta->setText(t);
            Timer1->start();
            return true;
        }
        return false;
    default:
        break;
    }
    const QString text = event->text();
    if (fFixo || text.isEmpty() || !text.at(0).isPrint() || (event->modifiers() & Qt::ControlModifier)) {
        return false;
    }
    Timer1->stop();
    edtConsulta->setText(edtConsulta->text() + text);
    Timer1->start();
    return true;
}

bool TlstAuxiliar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        return gridKey(static_cast<QKeyEvent *>(event));
    }
    return QDialog::eventFilter(watched, event);
}

void TlstAuxiliar::keyPressEvent(QKeyEvent *event)
{
    if (qobject_cast<QPlainTextEdit *>(focusWidget())) {
        QDialog::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        teclaEnter();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        BtnCancel->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TlstAuxiliar::done(int r)
{
    if (Timer1->isActive()) {
        return;
    }
    if (r == QDialog::Accepted && (!zrqAuxiliar->Active() || zrqAuxiliar->IsEmpty())) {
        return;
    }
    if (m_consulta) {
        m_consulta->Posicao = QByteArray::number(zrqAuxiliar->Active() ? zrqAuxiliar->RecNo() : 0);
        if (!cbConsulta->isChecked()) {
            delete m_consulta.data();
            m_consulta = nullptr;
        }
    }
    QDialog::done(r);
}

void TlstAuxiliar::gravarArmazenar(bool checked)
{
    SetCfgBool(m_conexao, TCfgChave(Cfg::Concultas_consulta, ChaveConsulta()), checked, true);
}

void TlstAuxiliar::ListaClassificacao()
{
    DBGrid1->setItemDelegate(new UlstAuxiliar_Classificacao(this, DBGrid1->itemDelegate()));
}
