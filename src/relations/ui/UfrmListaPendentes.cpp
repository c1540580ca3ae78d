/*
 * Lists the pending recharge sales of a date and lets the user decide on each one before sending
 * the decisions. TPendentesRecarga holds the rows in Linhas; the table model reads them in place,
 * and a delegate draws the decision column as a tick or a cross. A click changes the row through
 * Marcar, btnAtualizarClick replaces the list, and btnOKClick sends it with Enviar. Because the
 * rows change outside the model, each change must be followed by Recarregar or Mudou, or the grid
 * goes on showing old data.
 */
#include "relations/ui/UfrmListaPendentes.h"

#include "core/Exception.h"
#include "database/UDM1.h"
#include "relations/UPendentesRecarga.h"
#include "relations/URecargaOnline.h"

#include <QAbstractTableModel>
#include <QDateEdit>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

// A thin adapter over the pending list: the engine's rows are the only copy.
class TfrmListaPendentes_Modelo : public QAbstractTableModel
{
public:
    // Keeps only a reference to the list, so pendentes must exist for as long as the model is
    // read.
    TfrmListaPendentes_Modelo(TPendentesRecarga &pendentes, QObject *pai)
        : QAbstractTableModel(pai), m_pendentes(pendentes)
    {
    }
    int rowCount(const QModelIndex &pai = QModelIndex()) const override
    {
        // A valid parent means a cell is asked for children; a flat table answers none.
        return pai.isValid() ? 0 : int(m_pendentes.Linhas.size());
    }
    // The count must agree with the titles and the bound in headerData and with the cases in data.
    int columnCount(const QModelIndex &pai = QModelIndex()) const override { return pai.isValid() ? 0 : 10; }
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override
    {
        static const char *const titulos[] = {"ID Venda", "Data", "Face", "Valor",     "NSU",
                                              "DDD",      "Fone", "Loja", "Operadora", "Finalizar"};
        if (o == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < 10) {
            return QString::fromLatin1(titulos[secao]);
        }
        return QAbstractTableModel::headerData(secao, o, papel);
    }
    QVariant data(const QModelIndex &i, int papel) const override
    {
        // Linhas can shrink before the view hears of it, so a row beyond its end yields an empty
        // value instead of an invalid access.
        if (!i.isValid() || i.row() >= int(m_pendentes.Linhas.size())) {
            return QVariant();
        }
        const TLinhaPendenteRecarga &l = m_pendentes.Linhas[i.row()];
        // The raw decision is offered under EditRole only; the delegate reads it there, while
        // DisplayRole stays empty for that column.
        if (papel == Qt::EditRole && i.column() == TfrmListaPendentes::ColunaFinalizar) {
            return l.Finalizar;
        }
        if (papel == Qt::TextAlignmentRole && (i.column() == 2 || i.column() == 3)) {
            return int(Qt::AlignRight | Qt::AlignVCenter);
        }
        if (papel != Qt::DisplayRole) {
            return QVariant();
        }
        switch (i.column()) {
        case 0:
            return l.IDVenda;
        case 1:
            return l.Data;
        case 2:
            return l.Face.toBrazilian(2);
        case 3:
            return l.Valor.toBrazilian(2);
        case 4:
            return l.NSU;
        case 5:
            return l.DDD;
        case 6:
            return l.Fone;
        case 7:
            return l.Loja;
        case 8:
            return l.Operadora;
        default:
            return QVariant(); // the decision is drawn, never written
        }
    }
    // Makes the view discard what it knows and read everything again. The list has already been
    // changed by the caller, which is why nothing stands between the two calls.
    void Recarregar()
    {
        beginResetModel();
        endResetModel();
    }
    // Announces the whole row, enough after a change that neither adds nor removes rows.
    void Mudou(int linha) { emit dataChanged(index(linha, 0), index(linha, columnCount() - 1)); }

private:
    TPendentesRecarga &m_pendentes;
};

namespace {

// Draws the mark on a transparent 24 by 24 pixmap: a green tick of two strokes meeting at (10,
// 19), or a red cross of two diagonals.
QPixmap UfrmListaPendentes_Marca(bool confirmar)
{
    QPixmap p(24, 24);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(confirmar ? QColor(0x1e, 0x90, 0x3c) : QColor(0xc8, 0x1e, 0x1e), 4, Qt::SolidLine, Qt::RoundCap));
    if (confirmar) {
        g.drawLine(QPointF(4, 13), QPointF(10, 19));
        g.drawLine(QPointF(10, 19), QPointF(20, 5));
    } else {
        g.drawLine(QPointF(5, 5), QPointF(19, 19));
        g.drawLine(QPointF(19, 5), QPointF(5, 19));
    }
    return p;
}

// Draws the decision's mark 10 points from the cell's left edge and 1 from its top.
class UfrmListaPendentes_Marcas : public QStyledItemDelegate
{
public:
    UfrmListaPendentes_Marcas(QLabel *confirmar, QLabel *cancelar, QObject *pai)
        : QStyledItemDelegate(pai), m_confirmar(confirmar), m_cancelar(cancelar)
    {
    }
    void paint(QPainter *g, const QStyleOptionViewItem &opcao, const QModelIndex &i) const override
    {
        // The cell is painted entirely here, with the base colour first, so a selected row shows
        // no highlight in this column.
        g->fillRect(opcao.rect, opcao.palette.base());
        // 1 draws the confirm mark and 2 the cancel mark; any other value leaves the cell blank.
        const int v = i.data(Qt::EditRole).toInt();
        const QLabel *img = v == 1 ? m_confirmar : v == 2 ? m_cancelar : nullptr;
        if (img) {
            g->drawPixmap(opcao.rect.left() + 10, opcao.rect.top() + 1, img->pixmap());
        }
    }

private:
    // Borrowed from the form, not owned: the labels stay hidden and serve only to hold the
    // pixmaps, which are read at each painting.
    QLabel *m_confirmar;
    QLabel *m_cancelar;
};

// Turns an absent data module into an exception with a readable message, so the form's constructor
// fails before it dereferences a null pointer.
TDM1 &UfrmListaPendentes_DM()
{
    if (!DM1) {
        throw Exception(QStringLiteral("O módulo de dados não foi criado."));
    }
    return *DM1;
}

} // namespace

TfrmListaPendentes::TfrmListaPendentes()
{
    setObjectName(QStringLiteral("frmListaPendentes"));
    setWindowTitle(QStringLiteral("Lista de recargas pendentes"));
    // Recarga has to exist first, since the pending list is built on a reference to it.
    Recarga = std::make_unique<TRVRecargaOnline>();
    m_pendentes = std::make_unique<TPendentesRecarga>(*UfrmListaPendentes_DM().ZConnection, *Recarga);

    auto *titulo = new QLabel(QStringLiteral("Vendas de Recarga Pendentes"), this);
    titulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont f = titulo->font();
    f.setPointSize(14);
    f.setBold(true);
    titulo->setFont(f);
    auto *topo = new QHBoxLayout;
    topo->addWidget(titulo, 1);
    topo->addWidget(new QLabel(QStringLiteral("Data Consulta:"), this));
    dtpDataConsulta = new QDateEdit(QDate::currentDate(), this);
    dtpDataConsulta->setObjectName(QStringLiteral("dtpDataConsulta"));
    dtpDataConsulta->setCalendarPopup(true);
    dtpDataConsulta->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    topo->addWidget(dtpDataConsulta);

    imgConfirmar = new QLabel(this);
    imgConfirmar->setObjectName(QStringLiteral("imgConfirmar"));
    imgConfirmar->setPixmap(UfrmListaPendentes_Marca(true));
    imgConfirmar->hide();
    imgCancelar = new QLabel(this);
    imgCancelar->setObjectName(QStringLiteral("imgCancelar"));
    imgCancelar->setPixmap(UfrmListaPendentes_Marca(false));
    imgCancelar->hide();

    m_modelo = new TfrmListaPendentes_Modelo(*m_pendentes, this);
    dbgPendentes = new QTableView(this);
    dbgPendentes->setObjectName(QStringLiteral("dbgPendentes"));
    dbgPendentes->setModel(m_modelo);
    PrepararGrade(dbgPendentes);
    // A view does not take ownership of its delegate, so the grid is also given as its parent and
    // deletes it.
    dbgPendentes->setItemDelegateForColumn(ColunaFinalizar,
                                           new UfrmListaPendentes_Marcas(imgConfirmar, imgCancelar, dbgPendentes));
    // Widths in characters, as the columns were laid out.
    const int letra = dbgPendentes->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // Pairs of column and width in characters. With a digit 8 pixels wide, column 4 gets 10 * 8 +
    // 12 = 92, while column 5 would get 3 * 8 + 12 = 36 and is raised to the minimum of 40.
    const int larguras[][2] = {{4, 10}, {5, 3}, {6, 9}, {7, 5}, {8, 5}, {9, 3}};
    for (const auto &l : larguras) {
        dbgPendentes->setColumnWidth(l[0], qMax(l[1] * letra + 12, 40));
    }
    dbgPendentes->setColumnWidth(ColunaFinalizar, 60);

    auto *rodape = new QHBoxLayout;
    rodape->addStretch(1);
    btnAtualizar = new QPushButton(QStringLiteral("Atualizar"), this);
    btnAtualizar->setObjectName(QStringLiteral("btnAtualizar"));
    btnAtualizar->setToolTip(QStringLiteral("Atualizar lista de Pendentes"));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setToolTip(QStringLiteral("Salvar e Sair"));
    for (QPushButton *b : {btnAtualizar, btnOK}) {
        b->setAutoDefault(false);
        b->setFixedSize(110, 40);
        rodape->addWidget(b);
    }
    m_layout->addLayout(topo);
    m_layout->addWidget(dbgPendentes, 1);
    m_layout->addLayout(rodape);

    connect(dbgPendentes, &QTableView::clicked, this, [this](const QModelIndex &i) {
        GuardHandler(this, "dbgPendentesCellClick", [this, i] { dbgPendentesCellClick(i.row(), i.column()); });
    });
    connect(btnAtualizar, &QPushButton::clicked, this,
            Protegido(this, "btnAtualizarClick", [this] { btnAtualizarClick(); }));
    connect(btnOK, &QPushButton::clicked, this, Protegido(this, "btnOKClick", [this] { btnOKClick(); }));
}

// Defined here, where the types held by the smart pointers are complete, as their deletion
// requires.
TfrmListaPendentes::~TfrmListaPendentes() = default;

// Reads the list for the chosen date; changing the date alone reads nothing. The rows are cleared
// and the view reset first, so if Atualizar throws, the grid no longer shows the previous date's
// sales. Marks not yet sent are lost with the old rows.
void TfrmListaPendentes::btnAtualizarClick()
{
    m_pendentes->Linhas.clear();
    m_modelo->Recarregar();
    m_pendentes->Atualizar(dtpDataConsulta->date());
    m_modelo->Recarregar();
}

// Only the decision column reacts, and only on a row that has a sale: an IDVenda of 0 is left
// alone. Marcar changes the row itself, so Mudou must follow for the new mark to be drawn.
void TfrmListaPendentes::dbgPendentesCellClick(int linha, int coluna)
{
    if (coluna != ColunaFinalizar || linha < 0 || linha >= int(m_pendentes->Linhas.size()) ||
        m_pendentes->Linhas[linha].IDVenda == 0) {
        return;
    }
    m_pendentes->Marcar(linha);
    m_modelo->Mudou(linha);
}

// Sends the decisions and then closes; if Enviar throws, Fechar is skipped and the form stays
// open.
void TfrmListaPendentes::btnOKClick()
{
    m_pendentes->Enviar();
    Fechar();
}

// Escape closes the form without calling Enviar, so marks made since the last sending are not
// sent.
bool TfrmListaPendentes::FormKeyDown(QKeyEvent *event, QWidget *)
{
    if (event->key() == Qt::Key_Escape) {
        Fechar();
        return true;
    }
    return false;
}
