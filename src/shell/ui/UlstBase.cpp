#include "shell/ui/UlstBase.h"

#include "core/ui/DBGridEx.h"
#include "core/UDBUtils.h"
#include "core/UDataSetModel.h"
#include "core/UMensagens.h"
#include "shell/ui/UfchBase.h"

#include <QKeyEvent>
#include <QPushButton>

namespace {

bool UlstBase_Editando(const TDataSet *q)
{
    return q->State() == TDataSetState::dsEdit || q->State() == TDataSetState::dsInsert;
}

void UlstBase_Erro(const QString &texto)
{
    ShowMessageBox(texto, QStringLiteral("Erro"), MsgFlags::Error);
}

} // namespace

TlstBase::TlstBase(QWidget *parent) : TBaseForm(parent)
{
    resize(655, 419);
    cxGrid1 = new TDBGridEx(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    m_model = new TDataSetModel(nullptr, cxGrid1);
    cxGrid1->setModel(m_model);
    PrepararGrade(cxGrid1);
    MontarTela(cxGrid1, TBarra::Lista);
    connect(BtnPrint, &QPushButton::clicked, this, &TlstBase::BtnPrintClick);
    connect(BtnAdd, &QPushButton::clicked, this, &TlstBase::BtnAddClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TlstBase::BtnDeleteClick);
    connect(BtnEdit, &QPushButton::clicked, this, &TlstBase::BtnEditClick);
    connect(BtnOk, &QPushButton::clicked, this, &TlstBase::BtnOkClick);
    DefinirAcao(BtnAdd, [this] { BtnAddClick(); });
    DefinirAcao(BtnEdit, [this] { BtnEditClick(); });
    DefinirAcao(BtnDelete, [this] { BtnDeleteClick(); });
    DefinirAcao(BtnOk, [this] { BtnOkClick(); });
    connect(cxGrid1, &QAbstractItemView::doubleClicked, this, [this] { BtnEditClick(); });
}

void TlstBase::SetZQMestre(TDataSet *query)
{
    FZQMestre = query;
    m_model->SetDataSet(query);
}

void TlstBase::FormCreate()
{
    if (!FZQMestre) {
        ShowMessageBox(QStringLiteral("Falta o dataSource no DBGrid"), windowTitle(), 0);
    }
    BtnPrint->setVisible(TemHandler(BtnPrint));
    BtnLocalizar->setVisible(TemHandler(BtnLocalizar));
}

void TlstBase::ChamaFicha()
{
    Guard("ChamaFicha", [this] { Ficha.Abrir(); });
}

void TlstBase::BtnAddClick()
{
    Guard("BtnAddClick", [this] {
        if (!Atualizavel(FZQMestre) || !PodeAgir(BtnAdd)) {
            UlstBase_Erro(QStringLiteral("Não é possivel inserir registros"));
            return;
        }
        // With the record screen still open on the query, appending would post what is being
        // typed there: that screen is simply shown again.
        if (!UlstBase_Editando(FZQMestre)) {
            FZQMestre->Append();
        }
        ChamaFicha();
    });
}

void TlstBase::BtnEditClick()
{
    Guard("BtnEditClick", [this] {
        if (!Atualizavel(FZQMestre) || !PodeAgir(BtnEdit)) {
            UlstBase_Erro(QStringLiteral("Não é possivel editar registros"));
            return;
        }
        if (!FZQMestre->Active() || FZQMestre->IsEmpty()) {
            UlstBase_Erro(QStringLiteral("Não existe registro para exibir."));
            return;
        }
        // The grid's chosen row is the one to edit.
        const QModelIndex current = cxGrid1->currentIndex();
        if (!UlstBase_Editando(FZQMestre) && current.isValid() && current.row() + 1 != FZQMestre->RecNo()) {
            FZQMestre->SetRecNo(current.row() + 1);
        }
        if (!UlstBase_Editando(FZQMestre)) {
            FZQMestre->Edit();
        }
        ChamaFicha();
    });
}

void TlstBase::BtnDeleteClick()
{
    Guard("BtnDeleteClick", [this] {
        if (!Atualizavel(FZQMestre) || !PodeAgir(BtnDelete)) {
            UlstBase_Erro(QStringLiteral("Não é possivel Apagar registros"));
            return;
        }
        const QModelIndex current = cxGrid1->currentIndex();
        if (FZQMestre->Active() && current.isValid() && current.row() + 1 != FZQMestre->RecNo()) {
            FZQMestre->SetRecNo(current.row() + 1);
        }
        // A failed delete undoes only itself: the rows other screens have pending on the shared
        // transaction stay, and the grid shows the row again.
        const TDataSet::TSnapshot antes = FZQMestre->Snapshot();
        ExecutarGravacao(
            FZQMestre->Connection(), [this] { return ConfirmDelete(*FZQMestre); },
            [this, &antes] { FZQMestre->Restore(antes); }, true);
    });
}

void TlstBase::BtnOkClick()
{
    Guard("BtnOkClick", [this] {
        // A list over a read-only query must be left too: only the right to the button counts.
        if (PodeAgir(BtnOk)) {
            Fechar();
        }
    });
}

void TlstBase::BtnPrintClick()
{
    Guard("BtnPrintClick", [this] {
        LerTodasAsLinhas();
        ImprimirGrade(*cxGrid1);
    });
}

void TlstBase::FormClose()
{
    if (!FZQMestre) {
        return;
    }
    try {
        SQLReset(*FZQMestre);
    } catch (const Exception &e) {
        if (!ErroDeFechamento(e.message())) {
            throw Exception(e.message());
        }
    }
}

bool TlstBase::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    if (!focused || FocoEm(focused, {"TDBMemoEx"}) || FocoEmMemo(focused)) {
        return false;
    }
    return TeclaDeLista(event, focused, cxGrid1, false);
}
