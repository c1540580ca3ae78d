/*
 * Drives the authorisation window over two datasets that belong to DM1, one for requests and one
 * for their items. The filter controls feed cbSituacaoChange, which applies them to the request
 * query and hands the result back to the grid's model. The action handlers share one order: check
 * the right, move the dataset to the row chosen in the grid, check the request's status, then
 * write. Decisions on a request go through Decidir, which ties the status to its stock movement,
 * while item changes are posted one by one. FormCreate keeps the request SQL and FormClose puts it
 * back, because the datasets do not belong to this window.
 */
#include "stock/ui/UfrmSocilitacaoAutorizacao.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UDataSetModel.h"
#include "core/UMensagens.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/EditEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "shell/UVariaveisGlobais.h"
#include "shell/ui/UUCControls.h"
#include "stock/USolicitacao.h"
#include "stock/ui/USolicitacao.h"

#include <QAction>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

namespace {

// A null dataset counts as not being edited. Atual and ItemAtual ask this before moving the
// record, so that a row with a pending edit or insert is not left.
bool UfrmSocilitacaoAutorizacao_Editando(const TDataSet *q)
{
    return q && (q->State() == TDataSetState::dsEdit || q->State() == TDataSetState::dsInsert);
}

// Gives an empty string for a null or closed dataset, a field that does not exist and a NULL value
// alike, so callers can compare the text without testing each case first.
QString UfrmSocilitacaoAutorizacao_Campo(const TDataSet *q, const char *campo)
{
    const TField *f = q && q->Active() ? q->FindField(QString::fromLatin1(campo)) : nullptr;
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

} // namespace

TfrmSocilitacaoAutorizacao::TfrmSocilitacaoAutorizacao()
{
    setWindowTitle(QStringLiteral("Autorização de solicitações para uso/consumo"));
    // Without DM1 both pointers stay null. The window is still built, and the handlers test for
    // null before they touch a dataset.
    zqSolicitacao = DM1 ? DM1->zqSolicitacao : nullptr;
    zqItens = DM1 ? DM1->zqSolicitacaoItens : nullptr;

    auto *conteudo = new QWidget(this);
    auto *v = new QVBoxLayout(conteudo);
    auto *filtros = new QWidget(conteudo);
    filtros->setObjectName(QStringLiteral("pnlFiltros"));
    auto *h = new QHBoxLayout(filtros);
    h->setContentsMargins(4, 4, 4, 4);
    const auto rotulo = [&](const QString &t) { h->addWidget(new QLabel(t, filtros)); };
    cbSetor = new TComboBoxEx2(filtros);
    cbSetor->setObjectName(QStringLiteral("cbSetor"));
    cbSetor->SetAutoDrop(false);
    rotulo(QStringLiteral("Setor"));
    h->addWidget(cbSetor);
    edtDtInicio = new TDateEditEx(filtros);
    edtDtInicio->setObjectName(QStringLiteral("edtDtInicio"));
    edtDtFim = new TDateEditEx(filtros);
    edtDtFim->setObjectName(QStringLiteral("edtDtFim"));
    rotulo(QStringLiteral("Período de "));
    h->addWidget(edtDtInicio);
    rotulo(QStringLiteral(" a "));
    h->addWidget(edtDtFim);
    edtSolicitante = new TEditEx(filtros);
    edtSolicitante->setObjectName(QStringLiteral("edtSolicitante"));
    // Read-only because the text only mirrors FIdSolicitante: btnSolicitanteClick and
    // btnLimparClick change the two together, and typed text would have no id behind it.
    edtSolicitante->SetReadOnlyEx(true);
    edtSolicitante->setText(QStringLiteral("Todos"));
    rotulo(QStringLiteral("Solicitante"));
    h->addWidget(edtSolicitante);
    btnSolicitante = new QPushButton(QStringLiteral(". . ."), filtros);
    btnSolicitante->setObjectName(QStringLiteral("btnSolicitante"));
    h->addWidget(btnSolicitante);
    btnLimpar = new QPushButton(QStringLiteral("Limpar"), filtros);
    btnLimpar->setObjectName(QStringLiteral("btnLimpar"));
    h->addWidget(btnLimpar);
    cbSituacao = new TComboBoxEx2(filtros);
    cbSituacao->setObjectName(QStringLiteral("cbSituacao"));
    cbSituacao->SetAutoDrop(false);
    // The position is the filter value: cbSituacaoChange passes index 1 to 4 on as the status and
    // treats index 0 as no status. Moving an entry would change what it filters.
    cbSituacao->SetItems({QStringLiteral(" - Todos"), QStringLiteral("[1] Aguardando"), QStringLiteral("[2] Negada"),
                          QStringLiteral("[3] Autorizada"), QStringLiteral("[4] Cancelada")});
    cbSituacao->SetItemIndex(1);
    rotulo(QStringLiteral("Situação"));
    h->addWidget(cbSituacao);
    h->addStretch(1);
    v->addWidget(filtros);

    auto *grades = new QWidget(conteudo);
    auto *g = new QHBoxLayout(grades);
    g->setContentsMargins(0, 0, 0, 0);
    // One operation of a grid. The string in nome becomes the button's object name and is the same
    // one the handler passes to Pode, so a rename has to be made in both places.
    struct TBotao
    {
        const char *nome;
        const char *texto;
        void (TfrmSocilitacaoAutorizacao::*acao)();
    };
    // Builds one half of the window: a grid with its model, a row of buttons and a context menu
    // with the same operations. The grid and model arrive as references to the window's members,
    // which are set here.
    const auto coluna = [&](TDBGridEx *&grade, const char *nomeGrade, TDataSetModel *&model, TDataSet *q,
                            std::initializer_list<TBotao> botoes) {
        auto *w = new QWidget(grades);
        auto *c = new QVBoxLayout(w);
        c->setContentsMargins(0, 0, 0, 0);
        grade = new TDBGridEx(w);
        grade->setObjectName(QString::fromLatin1(nomeGrade));
        model = new TDataSetModel(q, grade);
        grade->setModel(model);
        PrepararGrade(grade);
        // Makes Qt emit customContextMenuRequested on a right click, the signal that opens the
        // menu below.
        grade->setContextMenuPolicy(Qt::CustomContextMenu);
        c->addWidget(grade, 1);
        auto *barra = new QHBoxLayout;
        auto *menu = new QMenu(grade);
        for (const TBotao &b : botoes) {
            auto *btn = new QPushButton(QString::fromUtf8(b.texto), w);
            btn->setObjectName(QString::fromLatin1(b.nome));
            // The member pointer is copied out of the entry because the lambdas run long after the
            // list of buttons is gone.
            const auto acao = b.acao;
            connect(btn, &QPushButton::clicked, this, [this, acao] { (this->*acao)(); });
            barra->addWidget(btn);
            QAction *a = menu->addAction(btn->text());
            // The suffix keeps the menu action's name apart from the button's: actSolicitacaoNegar
            // is the button and actSolicitacaoNegarMenu the action.
            a->setObjectName(QString::fromLatin1(b.nome) + QStringLiteral("Menu"));
            connect(a, &QAction::triggered, this, [this, acao] { (this->*acao)(); });
            // The menu entry follows its button, which the rights object disables.
            connect(menu, &QMenu::aboutToShow, a, [a, btn] { a->setEnabled(btn->isEnabled()); });
        }
        // For an item view the point is given in viewport coordinates, so it is mapped from the
        // viewport and not from the grid.
        connect(grade, &QWidget::customContextMenuRequested, menu,
                [menu, grade](const QPoint &p) { menu->popup(grade->viewport()->mapToGlobal(p)); });
        barra->addStretch(1);
        c->addLayout(barra);
        g->addWidget(w, 1);
    };
    coluna(grdSolicitacoes, "grdSolicitacoes", m_modelSol, zqSolicitacao,
           {{"actSolicitacaoAutorizar", "&Autorizar", &TfrmSocilitacaoAutorizacao::actSolicitacaoAutorizarExecute},
            {"actSolicitacaoNegar", "&Negar", &TfrmSocilitacaoAutorizacao::actSolicitacaoNegarExecute},
            {"actSolicitacaoCancelar", "&Cancelar", &TfrmSocilitacaoAutorizacao::actSolicitacaoCancelarExecute}});
    coluna(grdItens, "grdItens", m_modelItens, zqItens,
           {{"actItensAutorizar", "Autorizar item", &TfrmSocilitacaoAutorizacao::actItensAutorizarExecute},
            {"actItensNegar", "Negar item", &TfrmSocilitacaoAutorizacao::actItensNegarExecute},
            {"actAlterarQuantidade", "Alterar Qtde.", &TfrmSocilitacaoAutorizacao::actAlterarQuantidadeExecute}});
    v->addWidget(grades, 1);
    auto *rodape = new QHBoxLayout;
    rodape->addStretch(1);
    btnSair = new QPushButton(QStringLiteral("Sair"), conteudo);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    rodape->addWidget(btnSair);
    v->addLayout(rodape);
    m_layout->addWidget(conteudo, 1);

    if (zqSolicitacao) {
        AparenciaSolicitacoes(grdSolicitacoes, zqSolicitacao, true);
    }
    if (zqItens) {
        AparenciaItens(grdItens, zqItens);
    }
    connect(btnSair, &QPushButton::clicked, this, [this] { Fechar(); });
    // The activated signal reports a choice made by the user, not an index set in code. Code that
    // changes a combo therefore calls cbSituacaoChange itself, as FormCreate and btnLimparClick
    // do.
    connect(cbSituacao, &QComboBox::activated, this, &TfrmSocilitacaoAutorizacao::cbSituacaoChange);
    connect(cbSetor, &QComboBox::activated, this, &TfrmSocilitacaoAutorizacao::cbSituacaoChange);
    connect(btnSolicitante, &QPushButton::clicked, this, &TfrmSocilitacaoAutorizacao::btnSolicitanteClick);
    connect(btnLimpar, &QPushButton::clicked, this, &TfrmSocilitacaoAutorizacao::btnLimparClick);
    connect(grdSolicitacoes, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) {
        if (zqSolicitacao && zqSolicitacao->Active() && i.isValid()) {
            // Model rows count from 0 and RecNo from 1, so a click on the first row (0) goes to
            // record 1.
            zqSolicitacao->SetRecNo(i.row() + 1);
        }
    });
    connect(grdItens, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) {
        if (zqItens && zqItens->Active() && i.isValid()) {
            zqItens->SetRecNo(i.row() + 1);
        }
    });
}

// Prepares the filter controls and runs the first query. The order matters: the SQL is saved
// first, then sectors and dates are filled in, and cbSituacaoChange comes after them because it
// reads them all.
void TfrmSocilitacaoAutorizacao::FormCreate()
{
    if (!zqSolicitacao || !zqItens) {
        return;
    }
    // Taken before the first filter is applied, so that FormClose can give the dataset its
    // starting query back.
    FSQLSolicitacao = zqSolicitacao->SQL();
    if (zqSolicitacao->Connection()) {
        cbSetor->SetItems(ItensSetores(*zqSolicitacao->Connection(), QStringLiteral("- Todos")));
        cbSetor->SetItemIndex(0);
    }
    // The period starts one month back. addMonths falls back to the last day of a shorter month,
    // so 31 March gives 28 or 29 February.
    edtDtInicio->SetDate(QDate::currentDate().addMonths(-1));
    edtDtFim->SetDate(QDate::currentDate());
    cbSituacaoChange();
    if (!zqItens->Active()) {
        zqItens->Open();
    }
}

// Configures the columns of both datasets before handing each one to its model, then reads the
// consumption stock location. Without a connection that id is 0, and
// actSolicitacaoAutorizarExecute refuses to go on. The id is kept, so a location configured later
// is not seen until this runs again.
void TfrmSocilitacaoAutorizacao::FormShow()
{
    Guard("FormShow", [this] {
        ColunasSolicitacao(zqSolicitacao);
        m_modelSol->SetDataSet(zqSolicitacao);
        ColunasItensSolicitacao(zqItens);
        m_modelItens->SetDataSet(zqItens);
        FIdEstoqueUso =
            zqSolicitacao && zqSolicitacao->Connection() ? Solicitacao::EstoqueUso(*zqSolicitacao->Connection()) : 0;
    });
}

// An empty FSQLSolicitacao means FormCreate saved nothing, so there is nothing to restore and the
// datasets are left alone. Otherwise the items are closed before the requests, and the SQL is
// replaced while its dataset is closed.
void TfrmSocilitacaoAutorizacao::FormClose()
{
    if (!zqSolicitacao || FSQLSolicitacao.isEmpty()) {
        return;
    }
    if (zqItens) {
        zqItens->Close();
    }
    zqSolicitacao->Close();
    zqSolicitacao->SetSQL(FSQLSolicitacao);
}

// Escape closes the window and is reported as handled; other keys return false.
bool TfrmSocilitacaoAutorizacao::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    if (event->key() == Qt::Key_Escape) {
        Fechar();
        return true;
    }
    return false;
}

// Turns the state of the filter controls into a TFiltro and applies it to the request query. It
// serves as slot for both combos and is also called after a requester is chosen or the filter is
// cleared, so each of these changes ends in one query.
void TfrmSocilitacaoAutorizacao::cbSituacaoChange()
{
    Guard("cbSituacaoChange", [this] {
        if (!zqSolicitacao) {
            return;
        }
        Solicitacao::TFiltro f;
        f.Inicio = edtDtInicio->date();
        f.Fim = edtDtFim->date();
        // Index 3, "[3] Autorizada", gives status 3. Index 0, and -1 when nothing is selected,
        // give -1.
        f.Status = cbSituacao->currentIndex() >= 1 ? cbSituacao->currentIndex() : -1;
        f.SemMontando = cbSituacao->currentIndex() <= 0;
        // Index 0 is the entry for all sectors, so the code is read from the text from index 1 on,
        // and 0 stands for no sector.
        f.IdSetor = cbSetor->currentIndex() > 0 ? Solicitacao::CodigoDoItem(cbSetor->currentText(), 0) : 0;
        f.IdSolicitante = FIdSolicitante;
        Solicitacao::AplicarFiltro(*zqSolicitacao, f, windowTitle());
        // The columns are configured again after the filter is applied and before the model
        // receives the dataset, the same order as in FormShow.
        ColunasSolicitacao(zqSolicitacao);
        m_modelSol->SetDataSet(zqSolicitacao);
    });
}

// Opens a lookup of operators, limited to the chosen sector if there is one, and filters the
// requests by the operator picked. Leaving the lookup without a choice keeps the previous
// requester.
void TfrmSocilitacaoAutorizacao::btnSolicitanteClick()
{
    Guard("btnSolicitanteClick", [this] {
        if (!zqSolicitacao || !zqSolicitacao->Connection()) {
            return;
        }
        const int setor = cbSetor->currentIndex() > 0 ? Solicitacao::CodigoDoItem(cbSetor->currentText(), 0) : 0;
        TlstAuxiliar busca(this, *zqSolicitacao->Connection());
        busca.setWindowTitle(QStringLiteral("Lista auxiliar de Responsáveis"));
        TDataSet *z = busca.zrqAuxiliar;
        // The LEFT JOINs keep operators that have no sector, and an operator with two sectors
        // appears twice. Once a sector is chosen, the condition on so.idSetor drops those without
        // one.
        z->SetSQL(QStringList{
            QStringLiteral("SELECT o.idOperador AS `ID`, o.nomeExibicao AS `Solicitante`, se.idSetor AS `Cód. Setor`, "
                           "se.nome AS `Setor`"),
            QStringLiteral("FROM acesso_operadores o"),
            QStringLiteral("LEFT JOIN setores_por_operador so ON so.idOperador = o.idOperador"),
            QStringLiteral("LEFT JOIN setores se ON se.idSetor = so.idSetor"),
            QStringLiteral("WHERE o.tipo = 'U'") +
                (setor > 0 ? QStringLiteral(" AND so.idSetor = :solSetor") : QString()),
            QStringLiteral("  AND (o.idOperador LIKE '%%' OR o.nomeExibicao LIKE '%%' OR o.login LIKE '%%' OR se.nome "
                           "LIKE '%%')"),
            QStringLiteral("ORDER BY o.idOperador")});
        z->SetParam(QStringLiteral("solSetor"), setor);
        // An accepted dialog over a closed or empty list counts as no choice, since there would be
        // no row to read below.
        if (ExecutarBuscaSolicitacaoDlg(busca) != QDialog::Accepted || !z->Active() || z->IsEmpty()) {
            return;
        }
        FIdSolicitante = z->FieldByName(QStringLiteral("ID"))->AsInteger();
        edtSolicitante->setText(z->FieldByName(QStringLiteral("Solicitante"))->AsString());
        cbSituacaoChange();
    });
}

// Puts the filter back to all sectors, waiting requests and all requesters, then queries once at
// the end. The period keeps the dates the user set.
void TfrmSocilitacaoAutorizacao::btnLimparClick()
{
    cbSetor->SetItemIndex(0);
    cbSituacao->SetItemIndex(1);
    FIdSolicitante = 0;
    edtSolicitante->setText(QStringLiteral("Todos"));
    cbSituacaoChange();
}

// Looks the right up by the action's name, for example actItensNegar. The handlers call this
// themselves, so the check does not depend on the button being disabled. When the form has no
// rights object yet, one is created under the form's name.
bool TfrmSocilitacaoAutorizacao::Pode(const char *acao)
{
    TUCControls *uc = UCControls();
    if (!uc) {
        uc = new TUCControls(this, QStringLiteral("frmSocilitacaoAutorizacao"));
    }
    return uc->Verifica(QString::fromLatin1(acao));
}

// The grid's current row decides which request is meant. Keyboard movement changes that row
// without a click, so the dataset may lag behind: with grid row 4 current and RecNo at 3, it moves
// to record 5. While the dataset is being edited it stays put, and without a current row its own
// record is used.
bool TfrmSocilitacaoAutorizacao::Atual()
{
    if (!zqSolicitacao || !zqSolicitacao->Active() || zqSolicitacao->IsEmpty()) {
        return false;
    }
    const QModelIndex i = grdSolicitacoes->currentIndex();
    if (i.isValid() && i.row() + 1 != zqSolicitacao->RecNo() && !UfrmSocilitacaoAutorizacao_Editando(zqSolicitacao)) {
        zqSolicitacao->SetRecNo(i.row() + 1);
    }
    return true;
}

// Does for the items what Atual does for the requests. The item handlers call Atual first, so the
// request is settled before its item.
bool TfrmSocilitacaoAutorizacao::ItemAtual()
{
    if (!zqItens || !zqItens->Active() || zqItens->IsEmpty()) {
        return false;
    }
    const QModelIndex i = grdItens->currentIndex();
    if (i.isValid() && i.row() + 1 != zqItens->RecNo() && !UfrmSocilitacaoAutorizacao_Editando(zqItens)) {
        zqItens->SetRecNo(i.row() + 1);
    }
    return true;
}

// Returns an empty text when there is no open dataset or the field is NULL.
QString TfrmSocilitacaoAutorizacao::Status() const
{
    return UfrmSocilitacaoAutorizacao_Campo(zqSolicitacao, "status");
}

// Expects the caller to have had true from Atual, as the dataset is used here without a test. The
// status is posted before depois runs, so the movement code works on the request as decided, and
// an error there takes the status back too.
void TfrmSocilitacaoAutorizacao::Decidir(const QString &status, const QString &motivo,
                                         const std::function<void()> &depois)
{
    // Taken before Edit because undoing the database work does not bring back the values already
    // loaded in the dataset; Restore does that with this copy.
    const TDataSet::TSnapshot antes = zqSolicitacao->Snapshot();
    ExecutarGravacao(
        zqSolicitacao->Connection(),
        [&] {
            zqSolicitacao->Edit();
            zqSolicitacao->FieldByName(QStringLiteral("status"))->SetValue(status);
            bool ok = false;
            // An operator id that is not a number is written as NULL instead of the 0 that toInt
            // returns.
            const int operador = IdOperadorLogado.toInt(&ok);
            zqSolicitacao->FieldByName(QStringLiteral("idOperador"))->SetValue(ok ? QVariant(operador) : QVariant());
            zqSolicitacao->FieldByName(QStringLiteral("dtResposta"))->SetValue(QDate::currentDate());
            zqSolicitacao->FieldByName(QStringLiteral("hrResposta"))->SetValue(QTime::currentTime());
            // Written in every decision. Authorising passes no reason, so a request denied or
            // cancelled earlier loses its old one.
            zqSolicitacao->FieldByName(QStringLiteral("motivoCancelamento"))
                ->SetValue(motivo.isEmpty() ? QVariant(QString()) : QVariant(Solicitacao::MotivoGravado(motivo)));
            zqSolicitacao->Post();
            // Empty for a denial, which changes nothing besides the request.
            if (depois) {
                depois();
            }
            return true;
        },
        [&] { zqSolicitacao->Restore(antes); }, true);
}

// Refuses just the requests already authorised. One that was denied or cancelled can be authorised
// again, and each authorisation generates a movement of its own.
void TfrmSocilitacaoAutorizacao::actSolicitacaoAutorizarExecute()
{
    Guard("actSolicitacaoAutorizarExecute", [this] {
        if (!Pode("actSolicitacaoAutorizar") || !Atual()) {
            return;
        }
        if (Status() == Solicitacao::Autorizada) {
            ShowMessageBox(QStringLiteral("Esta solicitação já está Autorizada"), windowTitle(), MsgFlags::Error);
            return;
        }
        // Tested before the question is asked, since the exit movement needs a location to leave
        // from.
        if (FIdEstoqueUso <= 0) {
            ShowMessageBox(QStringLiteral("Selecione o Estoque Padrão de Saída USO/CONSUMO"), windowTitle(),
                           MsgFlags::Error);
            return;
        }
        const QString id = UfrmSocilitacaoAutorizacao_Campo(zqSolicitacao, "idSolicitacao");
        if (ShowMessageBox(QStringLiteral("Deseja autorizar a solicitação ") + id + QLatin1Char('?'), windowTitle(),
                           MsgFlags::Question) != MsgResult::Yes) {
            return;
        }
        // DM1's zqItens receives the items of the movement; the member zqItens, passed further on,
        // holds the items of the request. The two names are easy to swap.
        Decidir(Solicitacao::Autorizada, QString(), [this] {
            Solicitacao::GerarMovimentacao(*DM1->zqMovimentacao, *DM1->zqItens, *zqSolicitacao, *zqItens, FIdEstoqueUso,
                                           IdOperadorLogado);
        });
    });
}

// Denies a waiting request after asking for a reason. It writes nothing to stock, so Decidir gets
// no further step.
void TfrmSocilitacaoAutorizacao::actSolicitacaoNegarExecute()
{
    Guard("actSolicitacaoNegarExecute", [this] {
        if (!Pode("actSolicitacaoNegar")) {
            return;
        }
        // Tested apart from the right so that a missing selection gets a message; the other
        // handlers return silently.
        if (!Atual()) {
            ShowMessageBox(QStringLiteral("Selecione uma solicitação"), windowTitle(), MsgFlags::Error);
            return;
        }
        if (Status() != Solicitacao::Aguardando) {
            ShowMessageBox(QStringLiteral("Apenas uma solicitação em Aguardando por ser Negada"), windowTitle(),
                           MsgFlags::Error);
            return;
        }
        QString motivo;
        // Cancelling the prompt clears the text, so it ends in the same message as a reason that
        // is too short and the request stays as it was.
        if (!InputQuery(QStringLiteral("Negação"), QStringLiteral("Informe o motivo da negação."), motivo)) {
            motivo.clear();
        }
        // The limit comes from MinimoMotivo while the message spells out 15, here and in the
        // cancelling handler. Changing the limit means changing both texts.
        if (motivo.length() < Solicitacao::MinimoMotivo) {
            ShowMessageBox(QStringLiteral("O motivo deve conter no minimo 15 caracteres"), windowTitle(),
                           MsgFlags::Information);
            return;
        }
        Decidir(Solicitacao::Negada, motivo, nullptr);
    });
}

// Takes back an authorisation together with its stock movements, which is why it is confined to
// authorised requests and asks for confirmation before the reason.
void TfrmSocilitacaoAutorizacao::actSolicitacaoCancelarExecute()
{
    Guard("actSolicitacaoCancelarExecute", [this] {
        if (!Pode("actSolicitacaoCancelar") || !Atual()) {
            return;
        }
        if (Status() != Solicitacao::Autorizada) {
            ShowMessageBox(QStringLiteral("Somente solicitações autorizadas podem ser canceladas."), windowTitle(),
                           MsgFlags::Information);
            return;
        }
        if (ShowMessageBox(QStringLiteral("O cancelamento de uma solicitação implica no cancelamento da "
                                          "movimentação.\rDeseja continuar?"),
                           windowTitle(), MsgFlags::Question) != MsgResult::Yes) {
            return;
        }
        QString motivo;
        if (!InputQuery(QStringLiteral("Cancelamento"), QStringLiteral("Informe o motivo do cancelamento."), motivo)) {
            motivo.clear();
        }
        if (motivo.length() < Solicitacao::MinimoMotivo) {
            ShowMessageBox(QStringLiteral("O motivo deve conter no minimo 15 caracteres"), windowTitle(),
                           MsgFlags::Information);
            return;
        }
        // The id and the reason are copied into the step that runs inside the transaction, after
        // the request row has been edited and posted.
        const qint64 id = zqSolicitacao->FieldByName(QStringLiteral("idSolicitacao"))->AsInt64();
        // Every effective movement of the request: after a second authorisation there are two.
        Decidir(Solicitacao::Cancelada, motivo,
                [this, id, motivo] { Solicitacao::CancelarMovimentacoes(*zqSolicitacao->Connection(), id, motivo); });
    });
}

// Restores an item that had been refused by setting cancelado back to N. The status of the whole
// request decides, so nothing changes once it has left Aguardando.
void TfrmSocilitacaoAutorizacao::actItensAutorizarExecute()
{
    Guard("actItensAutorizarExecute", [this] {
        if (!Pode("actItensAutorizar") || !Atual() || !ItemAtual()) {
            return;
        }
        if (Status() != Solicitacao::Aguardando) {
            ShowMessageBox(QStringLiteral("Somente Solicitações em aberto podem ser alteradas"), windowTitle(),
                           MsgFlags::Information);
            return;
        }
        zqItens->Edit();
        zqItens->FieldByName(QStringLiteral("cancelado"))->SetValue(QStringLiteral("N"));
        GravarDataSet(*zqItens, false);
    });
}

// Refusing an item sets cancelado to S and keeps the row, so actItensAutorizarExecute can bring it
// back while the request is waiting.
void TfrmSocilitacaoAutorizacao::actItensNegarExecute()
{
    Guard("actItensNegarExecute", [this] {
        if (!Pode("actItensNegar") || !Atual() || !ItemAtual()) {
            return;
        }
        if (Status() != Solicitacao::Aguardando) {
            ShowMessageBox(QStringLiteral("Somente Solicitações em aberto podem ser alteradas"), windowTitle(),
                           MsgFlags::Information);
            return;
        }
        zqItens->Edit();
        zqItens->FieldByName(QStringLiteral("cancelado"))->SetValue(QStringLiteral("S"));
        GravarDataSet(*zqItens, false);
    });
}

// Changes the quantity of an item that is still open: the request must be waiting and the item not
// refused. The comparison ignores case, so s and S both count as refused.
void TfrmSocilitacaoAutorizacao::actAlterarQuantidadeExecute()
{
    Guard("actAlterarQuantidadeExecute", [this] {
        if (!Pode("actAlterarQuantidade") || !Atual() || !ItemAtual()) {
            return;
        }
        if (Status() != Solicitacao::Aguardando ||
            UfrmSocilitacaoAutorizacao_Campo(zqItens, "cancelado").toUpper() == QLatin1String("S")) {
            ShowMessageBox(
                QStringLiteral("Somente a quantidade de itens em aberto de solicitações podem ser alterados"),
                windowTitle(), MsgFlags::Information);
            return;
        }
        QString texto = Solicitacao::TextoQuantidade(zqItens->FieldByName(QStringLiteral("qtde")));
        // Unlike the prompts for a reason, cancelling here ends without a message.
        if (!InputQuery(QStringLiteral("Alterar a quantidade"), QStringLiteral("Informe a nova quantidade"), texto)) {
            return;
        }
        // The result is a whole number, and 0 or less is refused. To leave an item out, its
        // cancelado mark is used instead.
        const int qtde = Solicitacao::QuantidadeInteira(texto);
        if (qtde <= 0) {
            ShowMessageBox(QStringLiteral("A quantidade informada deve ser maior que ZERO."), windowTitle(),
                           MsgFlags::Information);
            return;
        }
        zqItens->Edit();
        zqItens->FieldByName(QStringLiteral("qtde"))->SetValue(qtde);
        GravarDataSet(*zqItens, true);
    });
}
