#include "shell/ui/UfchMestreDetalhe.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/DBGridEx.h"
#include "core/UDBUtils.h"
#include "core/UDataSetModel.h"
#include "core/UFieldBinding.h"
#include "core/UMensagens.h"
#include "shell/ui/UfchBase.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

void UfchMestreDetalhe_Erro(const QString &texto)
{
    ShowMessageBox(texto, QStringLiteral("Erro"), MsgFlags::Error);
}

bool UfchMestreDetalhe_Editando(const TDataSet *q)
{
    return q && (q->State() == TDataSetState::dsEdit || q->State() == TDataSetState::dsInsert);
}

} // namespace

TfmdMestreDetalhe::TfmdMestreDetalhe(QWidget *parent) : TBaseForm(parent)
{
    resize(773, 456);
    auto *conteudo = new QWidget(this);
    auto *v = new QVBoxLayout(conteudo);
    v->setContentsMargins(0, 0, 0, 0);
    pnlMestre = new QWidget(conteudo);
    pnlMestre->setObjectName(QStringLiteral("pnlMestre"));
    pnlMestre->setMinimumHeight(137);
    auto *pv = new QVBoxLayout(pnlMestre);
    pv->setContentsMargins(0, 0, 0, 0);
    DBENumReg = CriarNumReg(pnlMestre, QStringLiteral("Registro Nº"));
    Campos = CriarAreaCampos(pnlMestre);
    pv->addWidget(Campos);
    pv->addStretch(1);
    v->addWidget(pnlMestre);
    DBGridEx = new TDBGridEx(conteudo);
    DBGridEx->setObjectName(QStringLiteral("DBGridEx"));
    m_model = new TDataSetModel(nullptr, DBGridEx);
    DBGridEx->setModel(m_model);
    PrepararGrade(DBGridEx);
    v->addWidget(DBGridEx, 1);
    MontarTela(conteudo, TBarra::MestreDetalhe);
    connect(BtnAdd, &QPushButton::clicked, this, &TfmdMestreDetalhe::BtnAddClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TfmdMestreDetalhe::BtnDeleteClick);
    connect(BtnEdit, &QPushButton::clicked, this, &TfmdMestreDetalhe::BtnEditClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfmdMestreDetalhe::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TfmdMestreDetalhe::BtnCancelClick);
    DefinirAcao(BtnAdd, [this] { BtnAddClick(); });
    DefinirAcao(BtnEdit, [this] { BtnEditClick(); });
    DefinirAcao(BtnDelete, [this] { BtnDeleteClick(); });
    DefinirAcao(BtnOk, [this] { BtnOkClick(); });
    DefinirAcao(BtnCancel, [this] { BtnCancelClick(); });
    connect(DBGridEx, &QAbstractItemView::doubleClicked, this, [this] { BtnEditClick(); });
}

void TfmdMestreDetalhe::SetZQMestre(TDataSet *query, const QString &keyField)
{
    FZQMestre = query;
    DBENumReg->SetField(query ? DataSetFieldBinding(query, keyField) : nullptr);
    DBENumReg->SetReadOnlyEx(true);
}

void TfmdMestreDetalhe::SetZQDetalhe(TDataSet *query)
{
    FZQDetalhe = query;
    m_model->SetDataSet(query);
}

TDBEditEx *TfmdMestreDetalhe::AddDBEdit(const QString &name, const QString &caption, const QString &field, int span)
{
    return AddDBEditDe(FZQMestre, name, caption, field, span);
}

void TfmdMestreDetalhe::FormCreate()
{
    Guard("FormCreate", [this] {
        try {
            if (!FZQMestre) {
                throw Exception(QString());
            }
            if (!FZQMestre->Active()) {
                FZQMestre->Open();
            }
        } catch (const Exception &) {
            ShowMessageBox(QStringLiteral("Falta o dataSource no DBEdit"), windowTitle(), 0);
        }
        try {
            if (!FZQDetalhe) {
                throw Exception(QString());
            }
            if (!FZQDetalhe->Active()) {
                FZQDetalhe->Open();
            }
        } catch (const Exception &) {
            ShowMessageBox(QStringLiteral("Falta o dataSource no DBGrid"), windowTitle(), 0);
        }
        Bookmark = FZQMestre ? FZQMestre->RecNo() : 0;
        BtnPrint->setVisible(bool(Relatorio));
    });
}

void TfmdMestreDetalhe::FormShow()
{
    Guard("FormShow", [this] {
        if (PodeAgir(BtnAdd)) {
            BtnAdd->setFocus(Qt::OtherFocusReason);
        }
    });
}

void TfmdMestreDetalhe::sincronizarDetalhe()
{
    const QModelIndex current = DBGridEx->currentIndex();
    if (FZQDetalhe && FZQDetalhe->Active() && current.isValid() && current.row() + 1 != FZQDetalhe->RecNo()) {
        FZQDetalhe->SetRecNo(current.row() + 1);
    }
}

void TfmdMestreDetalhe::BtnAddClick()
{
    Guard("BtnAddClick", [this] {
        if (!Atualizavel(FZQDetalhe) || !PodeAgir(BtnAdd)) {
            UfchMestreDetalhe_Erro(QStringLiteral("Não é possivel inserir registros"));
            return;
        }
        BtnAdd->setFocus(Qt::OtherFocusReason); // what was typed in the master reaches its row
        if (FZQMestre && !GravarDataSet(*FZQMestre, false)) {
            return;
        }
        // A detail row still open in its record screen is not posted behind the user's back.
        if (!UfchMestreDetalhe_Editando(FZQDetalhe)) {
            FZQDetalhe->Append();
        }
        Ficha.Abrir();
    });
}

void TfmdMestreDetalhe::BtnEditClick()
{
    Guard("BtnEditClick", [this] {
        if (!Atualizavel(FZQDetalhe) || !PodeAgir(BtnEdit)) {
            UfchMestreDetalhe_Erro(QStringLiteral("Não é possivel editar registros"));
            return;
        }
        if (!FZQDetalhe->Active() || FZQDetalhe->IsEmpty()) {
            UfchMestreDetalhe_Erro(QStringLiteral("Não existe registro para exibir."));
            return;
        }
        if (!UfchMestreDetalhe_Editando(FZQDetalhe)) {
            sincronizarDetalhe();
            FZQDetalhe->Edit();
        }
        Ficha.Abrir();
    });
}

void TfmdMestreDetalhe::BtnDeleteClick()
{
    Guard("BtnDeleteClick", [this] {
        try {
            if (!Atualizavel(FZQDetalhe) || !PodeAgir(BtnDelete)) {
                UfchMestreDetalhe_Erro(QStringLiteral("Não é possivel Apagar registros"));
            } else {
                sincronizarDetalhe();
                ConfirmDelete(*FZQDetalhe);
            }
        } catch (...) {
            if (FZQMestre && FZQMestre->Active()) {
                FZQMestre->Edit();
            }
            throw;
        }
        // Salvar then posts the master.
        if (FZQMestre && FZQMestre->Active()) {
            FZQMestre->Edit();
        }
    });
}

void TfmdMestreDetalhe::BtnOkClick()
{
    Guard("BtnOkClick", [this] {
        // Without the right to Salvar nothing is saved, and nothing typed is thrown away either:
        // the screen stays, and Cancelar is the way out.
        if (!PodeAgir(BtnOk)) {
            return;
        }
        BtnOk->setFocus(Qt::OtherFocusReason);
        if (FZQMestre && !GravarDataSet(*FZQMestre, true)) {
            return;
        }
        Fechar();
    });
}

void TfmdMestreDetalhe::BtnCancelClick()
{
    Guard("BtnCancelClick", [this] {
        if (FZQMestre && FZQMestre->State() != TDataSetState::dsInsert &&
            ShowMessageBox(QStringLiteral("Deseja sair sem salvar as alterações?"), windowTitle(),
                           MsgFlags::Question) == MsgResult::No) {
            return;
        }
        try {
            if (FZQMestre) {
                FZQMestre->Cancel();
            }
        } catch (const Exception &) {
            // Closing cancels again.
        }
        Fechar();
    });
}

void TfmdMestreDetalhe::FormClose()
{
    if (FZQDetalhe) {
        SQLReset(*FZQDetalhe);
        FZQDetalhe->Cancel();
    }
    if (FZQMestre) {
        FZQMestre->Cancel();
    }
    if (FZQDetalhe && FZQDetalhe->Active()) {
        FZQDetalhe->Close();
    }
    if (FZQMestre && FZQMestre->Connection()) {
        Confirmar(FZQMestre->Connection());
    }
}

bool TfmdMestreDetalhe::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    if (!focused || FocoEm(focused, {"TDBMemoEx"}) || FocoEmMemo(focused)) {
        return false;
    }
    return TeclaDeLista(event, focused, DBGridEx, true);
}
