#include "devices/ui/UfrmBatimentoCaixa.h"

#include "core/ui/DBGridEx.h"
#include "core/ui/EditNumericEx.h"
#include "core/TextHelpers.h"
#include "core/UCatalogoConfig.h"
#include "core/UMensagens.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// The read-only colour of the grid's fixed columns.
const QColor UfrmBatimentoCaixa_CorFixa(215, 228, 242);

// Amounts typed with the amount editor; reasons no longer than the cash book keeps.
class UfrmBatimentoCaixa_Editor : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() == TBatimentoCaixaModel::colValorInformado) {
            auto *e = new TEditNumericEx(parent);
            e->setFrame(false);
            return e;
        }
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            e->setMaxLength(TamanhoMotivoBatimento);
        }
        return w;
    }
};

} // namespace

// The count grid: no key adds or removes a row, and Tab and Down stop at the last row.
class TGradeBatimentoCaixa : public TDBGridEx
{
public:
    using TDBGridEx::TDBGridEx;

    // Writes what the open editor holds into its row.
    void Confirmar()
    {
        const QModelIndex atual = currentIndex();
        if (QWidget *editor = atual.isValid() ? indexWidget(atual) : nullptr) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const bool ultima = model() && currentIndex().row() == model()->rowCount() - 1;
        switch (event->key()) {
        case Qt::Key_Insert:
        case Qt::Key_Delete:
            event->accept();
            return;
        case Qt::Key_Tab:
        case Qt::Key_Down:
            if (ultima) {
                event->accept();
                return;
            }
            break;
        default:
            break;
        }
        TDBGridEx::keyPressEvent(event);
    }
};

// ---- the model ----

TBatimentoCaixaModel::TBatimentoCaixaModel(TBatimentoCaixa &linhas, QObject *parent)
    : QAbstractTableModel(parent), m_linhas(linhas)
{
}

int TBatimentoCaixaModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_linhas.size());
}

int TBatimentoCaixaModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : colQuantidade;
}

QVariant TBatimentoCaixaModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) {
        return QVariant();
    }
    const TLinhaBatimento &l = m_linhas[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case colCodTipoPg:
            return l.codTipopg;
        case colDescricao:
            return l.descricao;
        case colValorInformado:
            if (!l.ValorInformado) {
                return QString();
            }
            return role == Qt::EditRole ? CurrencyToTextF(*l.ValorInformado, ffFixed, 2)
                                        : l.ValorInformado->toBrazilian(2, true);
        case colMotivo:
            return l.motivo;
        default:
            return QVariant();
        }
    case Qt::TextAlignmentRole:
        return index.column() == colValorInformado ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    case Qt::ForegroundRole:
        if (m_destacar && l.batimento() != 0) {
            return QBrush(QColor(255, 0, 0));
        }
        return QVariant();
    case Qt::BackgroundRole:
        if (index.column() == colCodTipoPg || index.column() == colDescricao ||
            (index.column() == colValorInformado && !m_valores)) {
            return QBrush(UfrmBatimentoCaixa_CorFixa);
        }
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant TBatimentoCaixaModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
    case colCodTipoPg:
        return QStringLiteral("Cód. PG");
    case colDescricao:
        return QStringLiteral("Forma PG.");
    case colValorInformado:
        return QStringLiteral("Valor Caixa");
    case colMotivo:
        return QStringLiteral("Motivo");
    default:
        return QVariant();
    }
}

Qt::ItemFlags TBatimentoCaixaModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if ((index.column() == colValorInformado && m_valores) || (index.column() == colMotivo && m_motivos)) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

bool TBatimentoCaixaModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) || index.row() >= rowCount()) {
        return false;
    }
    TLinhaBatimento &l = m_linhas[size_t(index.row())];
    if (index.column() == colValorInformado) {
        const QString texto = value.toString().trimmed();
        if (texto.isEmpty()) {
            l.ValorInformado.reset();
        } else {
            bool ok = false;
            const Currency v = Currency::fromBrazilian(texto, &ok);
            if (!ok) {
                return false;
            }
            l.ValorInformado = v.rounded(2);
        }
    } else {
        l.motivo = value.toString().left(TamanhoMotivoBatimento);
    }
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), colQuantidade - 1));
    return true;
}

void TBatimentoCaixaModel::SetFase(bool valoresEditaveis, bool motivosEditaveis, bool destacar)
{
    beginResetModel();
    m_valores = valoresEditaveis;
    m_motivos = motivosEditaveis;
    m_destacar = destacar;
    endResetModel();
}

// ---- the form ----

TfrmBatimentoCaixa::TfrmBatimentoCaixa(TBatimentoCaixa &linhas, TConexao &conexao, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBatimentoCaixa"));
    setWindowTitle(QStringLiteral("Batimento do Caixa"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    bResumido = !CfgBool(conexao, Cfg::InfoGeral_InformarMotivoDiferenca);

    cdsBatimentoCaixa = new TBatimentoCaixaModel(linhas, this);
    cdsBatimentoCaixa->setObjectName(QStringLiteral("cdsBatimentoCaixa"));
    grdBatimento = m_grade = new TGradeBatimentoCaixa(this);
    grdBatimento->setObjectName(QStringLiteral("grdBatimento"));
    grdBatimento->setModel(cdsBatimentoCaixa);
    grdBatimento->setItemDelegate(new UfrmBatimentoCaixa_Editor(grdBatimento));
    grdBatimento->setSelectionMode(QAbstractItemView::SingleSelection);
    grdBatimento->setEditTriggers(QAbstractItemView::AllEditTriggers);
    grdBatimento->verticalHeader()->hide();
    grdBatimento->setColumnWidth(TBatimentoCaixaModel::colValorInformado, 100);
    grdBatimento->setColumnWidth(TBatimentoCaixaModel::colMotivo, 300);

    BtnSalvar = new QPushButton(QStringLiteral("Salvar"), this);
    BtnSalvar->setObjectName(QStringLiteral("BtnSalvar"));
    BtnSalvar->setAutoDefault(false);
    BtnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    BtnCancelar->setAutoDefault(false);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(BtnSalvar);
    botoes->addWidget(BtnCancelar);
    auto *box = new QVBoxLayout(this);
    box->addWidget(grdBatimento);
    box->addLayout(botoes);
    resize(640, 360);

    connect(BtnSalvar, &QPushButton::clicked, this, &TfrmBatimentoCaixa::BtnSalvarClick);
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Enter is seen before the grid's editor, whichever cell is being typed in.
    qApp->installEventFilter(this);
}

void TfrmBatimentoCaixa::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_mostrado || event->spontaneous()) {
        return;
    }
    m_mostrado = true;
    grdBatimento->setColumnHidden(TBatimentoCaixaModel::colMotivo, true);
    bInformacoes = true;
    bConferencia = false;
    cdsBatimentoCaixa->SetFase(true, false, false);
    selecionar(0, TBatimentoCaixaModel::colValorInformado);
}

void TfrmBatimentoCaixa::selecionar(int linha, int coluna)
{
    if (linha < 0 || linha >= cdsBatimentoCaixa->rowCount()) {
        return;
    }
    const QModelIndex i = cdsBatimentoCaixa->index(linha, coluna);
    grdBatimento->setFocus(Qt::OtherFocusReason);
    grdBatimento->setCurrentIndex(i);
    grdBatimento->scrollTo(i);
}

void TfrmBatimentoCaixa::BtnSalvarClick()
{
    m_grade->Confirmar();
    const TBatimentoCaixa &linhas = cdsBatimentoCaixa->Linhas();
    for (size_t i = 0; i < linhas.size(); ++i) {
        const TLinhaBatimento &l = linhas[i];
        // Every row needs a counted amount, 0 included.
        if (bInformacoes && !l.ValorInformado) {
            selecionar(int(i), TBatimentoCaixaModel::colValorInformado);
            return;
        }
        if (bConferencia && l.batimento() != 0 && l.motivo.trimmed().isEmpty()) {
            selecionar(int(i), TBatimentoCaixaModel::colMotivo);
            ShowMessageBox(QStringLiteral("Informe o motivo da diferença do valor no caixa."), windowTitle(),
                           MsgFlags::Error);
            return;
        }
    }
    if (bConferencia || bResumido) {
        cdsBatimentoCaixa->SetFase(false, false, bConferencia);
        accept();
        return;
    }
    // The amounts are fixed; the reasons of the differences follow.
    grdBatimento->setColumnHidden(TBatimentoCaixaModel::colMotivo, false);
    bInformacoes = false;
    bConferencia = true;
    cdsBatimentoCaixa->SetFase(false, true, true);
    selecionar(0, TBatimentoCaixaModel::colMotivo);
}

void TfrmBatimentoCaixa::teclaEnter()
{
    m_grade->Confirmar();
    const QModelIndex atual = grdBatimento->currentIndex();
    const int proxima = atual.isValid() ? atual.row() + 1 : 0;
    if (proxima >= cdsBatimentoCaixa->rowCount()) {
        BtnSalvar->click();
        return;
    }
    selecionar(proxima, atual.isValid() ? atual.column() : int(TBatimentoCaixaModel::colValorInformado));
}

bool TfrmBatimentoCaixa::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() && isVisible()) {
        auto *w = static_cast<QWidget *>(watched);
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && w->window() == this &&
            (w == grdBatimento || grdBatimento->isAncestorOf(w))) {
            teclaEnter();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
