/*
 * Runs a template query with the search text as its bound pattern, fills a two-column model from
 * the rows and lets the user pick one. The first show loads the list and moves to the row whose
 * key is fId. Keys typed in the grid build up the text of a disabled search box and restart a
 * one-second timer, and Pesquisar runs when that timer ends. Enter goes through confirmar, which
 * runs a search still waiting before it accepts. The caller then reads the chosen key with
 * IdAtual.
 */
#include "stock/ui/UfrmEscolhaTabela.h"

#include "core/ui/DBGridEx.h"
#include "core/Exception.h"
#include "core/TextHelpers.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

TfrmEscolhaTabela::TfrmEscolhaTabela(QWidget *owner, TConexao &conexao, const QString &titulo,
                                     const QStringList &modelo, const QString &lista, const QString &coluna,
                                     const QString &padrao)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_modelo(modelo), m_padrao(padrao)
{
    setWindowTitle(titulo);
    setModal(true);

    zrqAuxiliar = new TDataSet(&conexao, this);
    zrqAuxiliar->setObjectName(QStringLiteral("zrqAuxiliar"));
    zrqAuxiliar->ReadOnly = true;

    cdsLista = new QStandardItemModel(0, 2, this);
    cdsLista->setObjectName(lista);
    cdsLista->setHorizontalHeaderLabels({QStringLiteral("ID"), coluna});

    DBGrid1 = new TDBGridEx(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(cdsLista);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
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
    Timer1->setInterval(1000);
    // Single shot, and restarted at each typed key, so a burst of typing costs one query, a second
    // after the last key.
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] {
        // The timer calls this from Qt's event loop, which an exception must not cross, so a
        // failed search is shown here.
        try {
            Pesquisar();
        } catch (const Exception &e) {
            ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
        }
    });

    BtnOk = new QPushButton(QStringLiteral("Ok e Sair"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setToolTip(QStringLiteral("Ok e Sair"));
    // Without this QDialog could press the button on Enter; here Enter belongs to confirmar, which
    // may have to search first.
    BtnOk->setAutoDefault(false);
    BtnCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setToolTip(QStringLiteral("Cancelar e Sair"));
    BtnCancel->setAutoDefault(false);
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &QDialog::accept);

    auto *box = new QVBoxLayout(this);
    box->addWidget(DBGrid1, 1);
    box->addWidget(DBMemo);
    box->addWidget(edtConsulta);
    auto *barra = new QHBoxLayout;
    barra->addStretch(1);
    barra->addWidget(BtnOk);
    barra->addWidget(BtnCancel);
    box->addLayout(barra);
    setFixedSize(360, 300);
}

void TfrmEscolhaTabela::Pesquisar()
{
    // Kept untrimmed, as confirmar compares it with the box to learn whether a search is still
    // waiting; trimming happens just for the pattern.
    sFiltro = edtConsulta->text();
    zrqAuxiliar->SetSQL(m_modelo);
    zrqAuxiliar->SetParam(QStringLiteral("pFiltro"), LikeSearchPattern(sFiltro.trimmed()));
    zrqAuxiliar->Open();
    // The old rows go after Open has returned, so an exception from the query leaves the previous
    // list on screen.
    cdsLista->removeRows(0, cdsLista->rowCount());
    auto linha = [this](const QVariant &id, const QString &nome) {
        auto *itemId = new QStandardItem(id.toString());
        // The key is stored under UserRole apart from the text shown; IdAtual and showEvent read
        // it from there.
        itemId->setData(id, Qt::UserRole);
        cdsLista->appendRow({itemId, new QStandardItem(nome)});
    };
    if (!m_padrao.isEmpty()) {
        // Added ahead of the query's rows and whatever the search text, so the default row does
        // not depend on a match.
        linha(0, m_padrao);
    }
    const TField *id = zrqAuxiliar->FieldByName(QStringLiteral("ID"));
    const TField *nome = zrqAuxiliar->Fields(1);
    for (int r = 0; r < zrqAuxiliar->RecordCount(); ++r) {
        linha(zrqAuxiliar->RowValue(r, id).toInt(), nome->TextOf(zrqAuxiliar->RowValue(r, nome)));
    }
    zrqAuxiliar->Close();
    // A search started by Enter may come while the timer is still counting; stopping it avoids a
    // second run that would move the selection again.
    Timer1->stop();
    // With the default row and two rows found, rowCount is 3 and row 2 is selected. An empty list
    // selects nothing, and IdAtual then gives -1.
    if (cdsLista->rowCount() > 0) {
        DBGrid1->selectRow(cdsLista->rowCount() - 1);
    }
}

qint32 TfrmEscolhaTabela::IdAtual() const
{
    const QModelIndex atual = DBGrid1->currentIndex();
    if (!atual.isValid() || cdsLista->rowCount() == 0) {
        return -1;
    }
    return cdsLista->item(atual.row(), 0)->data(Qt::UserRole).toInt();
}

void TfrmEscolhaTabela::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt can send a show event more than once; only the first one centres the window and loads the
    // list, so a later one keeps the user's row.
    if (m_aberto) {
        return;
    }
    m_aberto = true;
    if (parentWidget()) {
        const QWidget *janela = parentWidget()->window();
        // move() takes the top left corner, so half the dialog is subtracted. For a parent centred
        // at (500, 400) and a 360 by 300 dialog, rect().center() is (179, 149) and the corner
        // lands at (321, 251).
        move(janela->geometry().center() - rect().center());
    }
    try {
        edtConsulta->clear();
        Pesquisar();
        // Runs after Pesquisar, which has already selected the last row; if no key equals fId,
        // that last row stays selected.
        for (int r = 0; r < cdsLista->rowCount(); ++r) {
            if (cdsLista->item(r, 0)->data(Qt::UserRole).toInt() == fId) {
                DBGrid1->selectRow(r);
                break;
            }
        }
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
    // The search box is disabled and takes no keys, so the grid needs the focus for typing to
    // reach teclaGrade.
    DBGrid1->setFocus();
}

// If the search throws, accept is not reached: the dialog stays open and the calling event handler
// shows the message.
void TfrmEscolhaTabela::confirmar()
{
    // A search still waiting runs first; the row then current is the one taken.
    if (BuscaDigitada && edtConsulta->text() != sFiltro) {
        Pesquisar();
    }
    accept();
}

// Returns true when the key was used up here, and false to let the grid handle it as usual.
bool TfrmEscolhaTabela::teclaGrade(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        confirmar();
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (BuscaDigitada) {
            QScrollBar *barra = DBGrid1->horizontalScrollBar();
            // The grid scrolls per item, so a step of 1 moves by one column.
            barra->setValue(barra->value() + (event->key() == Qt::Key_Left ? -1 : 1));
            return true;
        }
        return false;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return false;
    case Qt::Key_Backspace:
        if (BuscaDigitada) {
            // Stopped before the text changes and started again after, so the full second counts
            // from this key. On an empty box chop does nothing.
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
    const QString texto = event->text();
    // Lets through keys that type nothing, control characters and Ctrl shortcuts; without this
    // test they would end up in the search text.
    if (!BuscaDigitada || texto.isEmpty() || !texto.at(0).isPrint() || (event->modifiers() & Qt::ControlModifier)) {
        return false;
    }
    Timer1->stop();
    edtConsulta->setText(edtConsulta->text() + texto);
    Timer1->start();
    return true;
}

bool TfrmEscolhaTabela::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        try {
            return teclaGrade(static_cast<QKeyEvent *>(event));
        } catch (const Exception &e) {
            ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
            // The key counts as handled even though it failed, so the grid does not act on it
            // after the message.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmEscolhaTabela::keyPressEvent(QKeyEvent *event)
{
    // Sees the keys that the focused widget left unhandled. With the focus in DBMemo, Enter and
    // Escape take QDialog's own path instead of confirmar and reject.
    if (focusWidget() != DBMemo) {
        try {
            if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
                confirmar();
                return;
            }
            if (event->key() == Qt::Key_Escape) {
                reject();
                return;
            }
        } catch (const Exception &e) {
            ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
            return;
        }
    }
    QDialog::keyPressEvent(event);
}
