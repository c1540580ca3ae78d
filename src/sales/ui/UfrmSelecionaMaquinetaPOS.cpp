/*
 * Shows the rows of maquineta_pos in a grid and hands the caller four columns of the chosen one as
 * plain strings. Each show runs the query again through Abrir; OK copies the row into the fields
 * and accepts. The dataset is borrowed, by default from the data module, so done and the
 * destructor detach the model and close the dataset but do not delete it. After closing, the
 * strings are what remains of the choice.
 */
#include "sales/ui/UfrmSelecionaMaquinetaPOS.h"

#include "core/Exception.h"
#include "core/UDataSet.h"
#include "core/UDataSetModel.h"
#include "core/UMensagens.h"
#include "core/ui/DBGridEx.h"
#include "database/UDM1.h"
#include "sales/ui/UBotoesDialogo.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TfrmSelecionaMaquinaPOS::TfrmSelecionaMaquinaPOS(QWidget *parent, TDataSet *dataset)
    : QDialog(parent), fDataset(dataset ? dataset : (DM1 ? DM1->zqMaquinetaPOS : nullptr))
{
    setObjectName(QStringLiteral("frmSelecionaMaquinaPOS"));
    setWindowTitle(QStringLiteral("Maquineta POS"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    auto *layout = new QVBoxLayout(this);
    cxGrid = new TDBGridEx(this);
    cxGrid->setObjectName(QStringLiteral("cxGrid"));
    cxGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_modelo = new TDataSetModel(nullptr, this);
    cxGrid->setModel(m_modelo);
    layout->addWidget(cxGrid);
    const TBotoesDialogo botoes = CriarBotoesDialogo(this, layout);
    BtnOk = botoes.Ok;
    BtnCancelar = botoes.Cancelar;
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(BtnCancelar, &QPushButton::clicked, this, [this] { reject(); });
}

TfrmSelecionaMaquinaPOS::~TfrmSelecionaMaquinaPOS()
{
    if (fDataset) {
        // Repeats the work of done for a window destroyed without having been closed. The model
        // lets go of the dataset before it closes, so the grid is not left showing rows of a
        // closed set.
        m_modelo->SetDataSet(nullptr);
        fDataset->Close();
    }
}

void TfrmSelecionaMaquinaPOS::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Abrir();
}

void TfrmSelecionaMaquinaPOS::Abrir()
{
    if (!fDataset) {
        return;
    }
    try {
        // The dataset may have been left open with another query, so it is closed before its SQL
        // is replaced.
        fDataset->Close();
        fDataset->SetSQL(QStringList{QStringLiteral("SELECT *"), QStringLiteral("FROM maquineta_pos"),
                                     QStringLiteral("ORDER BY idMaquinetaPOS")});
        fDataset->Open();
        m_modelo->SetDataSet(fDataset);
        if (!fDataset->IsEmpty()) {
            cxGrid->selectRow(0);
        }
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
}

void TfrmSelecionaMaquinaPOS::BtnOkClick()
{
    try {
        if (!fDataset || !fDataset->Active() || fDataset->IsEmpty()) {
            ShowMessageBox(QStringLiteral("Não há Maquineta POS cadastrada."), windowTitle(), MsgFlags::Information);
            return;
        }
        const QModelIndex atual = cxGrid->currentIndex();
        // Grid rows count from 0 and records from 1: row 2 is record 3. Without a current cell the
        // first record is taken.
        fDataset->SetRecNo(atual.isValid() ? atual.row() + 1 : 1);
        // The values are read before accept, which runs done and closes the dataset.
        fChaveRequisicao = fDataset->FieldByName(QStringLiteral("ChaveRequisicao"))->AsString();
        fSerial = fDataset->FieldByName(QStringLiteral("serial"))->AsString();
        fCodigoEstabelecimento = fDataset->FieldByName(QStringLiteral("codigoEstabelecimento"))->AsString();
        fAdquirente = fDataset->FieldByName(QStringLiteral("adquirente"))->AsString();
        accept();
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
}

void TfrmSelecionaMaquinaPOS::done(int r)
{
    if (fDataset) {
        m_modelo->SetDataSet(nullptr);
        fDataset->Close();
    }
    QDialog::done(r);
}

void TfrmSelecionaMaquinaPOS::keyPressEvent(QKeyEvent *event)
{
    if (!TeclaDialogo(
            event, {BtnOk, BtnCancelar}, [this] { BtnOkClick(); }, [this] { reject(); })) {
        QDialog::keyPressEvent(event);
    }
}
