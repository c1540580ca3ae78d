/*
 * Runs a modal pick list: each time the application shows it, the derived class's query fills a
 * grid, and OK copies the key and month of the current row into public fields before accepting.
 * The caller sets Conector and TipoEmissao beforehand, because the connection is handed to the
 * dataset only on showing.
 */
#include "sales/ui/UfrmCuponsEmitidos.h"

#include "core/Exception.h"
#include "core/UDataSet.h"
#include "core/UDataSetModel.h"
#include "core/UMensagens.h"
#include "sales/CuponsEmitidos.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

TfrmCuponsEmitidos::TfrmCuponsEmitidos(bool cancelamento, QWidget *parent)
    : QDialog(parent), m_cancelamento(cancelamento)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    resize(900, 420);
    zqCFe = new TDataSet(nullptr, this);
    zqCFe->setObjectName(QStringLiteral("zqCFe"));
    zqCFe->ReadOnly = true;
    m_modelo = new TDataSetModel(zqCFe, this);
    auto *v = new QVBoxLayout(this);
    m_corpo = v;
    DBGridEx1 = new QTableView(this);
    DBGridEx1->setObjectName(QStringLiteral("DBGridEx1"));
    DBGridEx1->setModel(m_modelo);
    DBGridEx1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEx1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEx1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEx1->verticalHeader()->hide();
    v->addWidget(DBGridEx1, 1);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    botoes->addWidget(btnOK);
    botoes->addWidget(btnCancelar);
    v->addLayout(botoes);
    connect(btnOK, &QPushButton::clicked, this, &TfrmCuponsEmitidos::btnOKClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmCuponsEmitidos::Mostrar()
{
    try {
        zqCFe->SetConnection(Conector);
        // An Exception from the connection or query becomes a message and the dialog stays open,
        // so OK must cope with an inactive dataset.
        Consultar();
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
    if (m_modelo->rowCount() > 0) {
        DBGridEx1->selectRow(0);
    }
}

void TfrmCuponsEmitidos::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; querying again then would reset the chosen row.
    if (!event->spontaneous()) {
        Mostrar();
    }
}

void TfrmCuponsEmitidos::btnOKClick()
{
    // With no current cell the first row is taken; the empty check below runs before that index is
    // used.
    const int linha = DBGridEx1->currentIndex().isValid() ? DBGridEx1->currentIndex().row() : 0;
    if (!zqCFe->Active() || zqCFe->IsEmpty()) {
        ShowMessageBox(CuponsEmitidos::SemCupom(m_cancelamento, TipoEmissao), windowTitle(), MsgFlags::Information);
        return;
    }
    // Both fields are filled before accept(), so they are ready when exec() returns; Cancel leaves
    // them untouched.
    Chave = CuponsEmitidos::Chave(*zqCFe, linha);
    Data = CuponsEmitidos::Mes(*zqCFe, linha);
    accept();
}
