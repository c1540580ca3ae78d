/*
 * Edits one account, receivable or payable as TipoContaAtual says, in the dataset that DM1 shares.
 * The constructor builds the controls and binds most of them to fields, but loads the three combos
 * and the notes by hand. The two searches and the recalculation change the row in memory and leave
 * it unposted. Salvar validates, copies the unbound controls into the row, and compares the change
 * stamp and posts in one unit of work. The screen closes after a successful save, and also when
 * the stamp shows that the account was changed elsewhere.
 */
#include "finance/ui/UfchContas.h"

#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDBUtils.h"
#include "core/UDataSet.h"
#include "core/UFieldBinding.h"
#include "core/UMensagens.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBDateEditEx.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "devices/UControleCaixa.h"
#include "finance/UBaixaConta.h"
#include "finance/UFichaContas.h"
#include "finance/UFinanceiro.h"
#include "shell/ListaContasCaixa.h"
#include "shell/UVariaveisGlobais.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// With nothing selected the code is an empty string, and GetCode is not asked.
QString UfchContas_Codigo(const TComboBoxEx2 *combo)
{
    return combo->currentIndex() >= 0 ? combo->GetCode().toString() : QString();
}

} // namespace

TfchContas::TfchContas(QWidget *parent) : TfchBase(parent)
{
    setWindowTitle(receber() ? QStringLiteral("Ficha de contas a RECEBER") : QStringLiteral("Ficha de contas a PAGAR"));
    TDataSet *q = DM1 ? DM1->zqContas : nullptr;
    SetZQMestre(q, QStringLiteral("idConta"));
    // The screen commits itself, after the stamp check and the write, and then closes.
    ContinuarFicha = false;

    // Builds a date editor bound to one field of the row. Only the launch date passes hora as true
    // and shows the time; the due date keeps the editor's default format.
    auto data = [&](const char *nome, const QString &rotulo, const char *campo, bool hora) {
        auto *e = new TDBDateEditEx(Campos);
        e->setObjectName(QLatin1String(nome));
        if (hora) {
            e->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        }
        e->SetField(DataSetFieldBinding(q, QLatin1String(campo)));
        AddCampo(rotulo, e);
        return e;
    };
    edtDtLancamento = data("edtDtLancamento", QStringLiteral("Dt. Lançamento"), "dtLancamento", true);
    edtDtVencimento = data("edtDtVencimento", QStringLiteral("Dt. Vencimento"), "dtVencimento", false);
    edtParcela = AddDBEdit(QStringLiteral("edtParcela"), QStringLiteral("Parcela"), QStringLiteral("parcela"));
    edtParcela->SetDecimais(0);
    edtQtdeParcelas =
        AddDBEdit(QStringLiteral("edtQtdeParcelas"), QStringLiteral("Qtde. Parcelas"), QStringLiteral("qtdeParcelas"));
    edtQtdeParcelas->SetDecimais(0);

    // The name and its button share one container so that they fill a single place among the
    // fields. The name is locked because btnPessoaClick writes it together with idPessoa; a name
    // typed by hand would leave the id pointing at someone else.
    auto *pessoa = new QWidget(Campos);
    auto *hp = new QHBoxLayout(pessoa);
    hp->setContentsMargins(0, 0, 0, 0);
    edtNome = new TDBEditEx(pessoa);
    edtNome->setObjectName(QStringLiteral("edtNome"));
    edtNome->SetField(DataSetFieldBinding(q, QStringLiteral("razaoSocial")));
    edtNome->SetReadOnlyEx(true);
    btnPessoa = new QPushButton(QStringLiteral(". . ."), pessoa);
    btnPessoa->setObjectName(QStringLiteral("btnPessoa"));
    hp->addWidget(edtNome, 1);
    hp->addWidget(btnPessoa);
    AddCampo(receber() ? QStringLiteral("Cliente") : QStringLiteral("Fornecedor"), pessoa, 2);

    // Same arrangement as for the person: the description is locked, and btnCentroCustoClick sets
    // it along with idCentroCusto.
    auto *centro = new QWidget(Campos);
    auto *hc = new QHBoxLayout(centro);
    hc->setContentsMargins(0, 0, 0, 0);
    edtCentroCusto = new TDBEditEx(centro);
    edtCentroCusto->setObjectName(QStringLiteral("edtCentroCusto"));
    edtCentroCusto->SetField(DataSetFieldBinding(q, QStringLiteral("descCentroCusto")));
    edtCentroCusto->SetReadOnlyEx(true);
    btnCentroCusto = new QPushButton(QStringLiteral(". . ."), centro);
    btnCentroCusto->setObjectName(QStringLiteral("btnCentroCusto"));
    hc->addWidget(edtCentroCusto, 1);
    hc->addWidget(btnCentroCusto);
    AddCampo(QStringLiteral("Centro de Custo"), centro, 2);

    edtValor = AddDBEdit(QStringLiteral("edtValor"), QStringLiteral("Valor"), QStringLiteral("valor"));
    edtValMulta = AddDBEdit(QStringLiteral("edtValMulta"), QStringLiteral("Multa"), QStringLiteral("valMulta"));
    edtValJuros = AddDBEdit(QStringLiteral("edtValJuros"), QStringLiteral("Juros"), QStringLiteral("valJuros"));
    edtValDesconto =
        AddDBEdit(QStringLiteral("edtValDesconto"), QStringLiteral("Desconto"), QStringLiteral("valDesconto"));
    edtHistorico =
        AddDBEdit(QStringLiteral("edtHistorico"), QStringLiteral("Histórico"), QStringLiteral("historico"), 4);

    // These combos have no field binding. Their selection is loaded from the row further down, and
    // reaches the row again only when Salvar copies it.
    cbContaCaixa = new TComboBoxEx2(Campos);
    cbContaCaixa->setObjectName(QStringLiteral("cbContaCaixa"));
    cbTipoPg = new TComboBoxEx2(Campos);
    cbTipoPg->setObjectName(QStringLiteral("cbTipoPg"));
    cbCaixa = new TComboBoxEx2(Campos);
    cbCaixa->setObjectName(QStringLiteral("cbCaixa"));
    for (TComboBoxEx2 *cb : {cbContaCaixa, cbTipoPg, cbCaixa}) {
        cb->SetAutoDrop(false);
    }
    AddCampo(QStringLiteral("Conta Caixa"), cbContaCaixa, 2);
    AddCampo(QStringLiteral("Tipo Pgto."), cbTipoPg);
    AddCampo(QStringLiteral("Caixa"), cbCaixa);

    // These fields are for reading. Of them, Salvar fills in dtUltimaAlteracao on each save and
    // tpOrigem on a new account that has none; the code here does not write the others.
    edtDtBaixa = somenteLeitura("edtDtBaixa", QStringLiteral("Dt. Baixa"), "dtBaixa");
    edtValBaixa = somenteLeitura("edtValBaixa", QStringLiteral("Val. Baixa"), "valBaixa");
    edtIdOrigem = somenteLeitura("edtIdOrigem", QStringLiteral("Id. Origem"), "idOrigem");
    edtTpOrigem = somenteLeitura("edtTpOrigem", QStringLiteral("Tp. Origem"), "tpOrigem");
    edtValTaxa = somenteLeitura("edtValTaxa", QStringLiteral("Taxa Cartão"), "valTaxa");
    edtMotivoExtorno = somenteLeitura("edtMotivoExtorno", QStringLiteral("Motivo Estorno"), "motivoExtorno", 2);
    edtDtExtorno = somenteLeitura("edtDtExtorno", QStringLiteral("Dt. Estorno"), "dtExtorno");
    edtMotivoCancelamento =
        somenteLeitura("edtMotivoCancelamento", QStringLiteral("Motivo Cancelamento"), "motivoCancelamento", 2);
    edtDtCancelamento = somenteLeitura("edtDtCancelamento", QStringLiteral("Dt. Cancelamento"), "dtCancelamento");
    edtDtUltimaAlteracao =
        somenteLeitura("edtDtUltimaAlteracao", QStringLiteral("Últ. Alteração"), "dtUltimaAlteracao");

    // The memo keeps the case typed.
    mmObs = new QPlainTextEdit(Campos);
    mmObs->setObjectName(QStringLiteral("mmObs"));
    AddCampo(QStringLiteral("Obs."), mmObs, 4);

    btnRecalcular = new QPushButton(QStringLiteral("Recalcular Valor"), Campos);
    btnRecalcular->setObjectName(QStringLiteral("btnRecalcular"));
    AddCampo(QString(), btnRecalcular);

    connect(btnPessoa, &QPushButton::clicked, this, [this] { Guard("btnPessoaClick", [this] { btnPessoaClick(); }); });
    connect(btnCentroCusto, &QPushButton::clicked, this,
            [this] { Guard("btnCentroCustoClick", [this] { btnCentroCustoClick(); }); });
    connect(btnRecalcular, &QPushButton::clicked, this,
            [this] { Guard("btnRecalcularClick", [this] { btnRecalcularClick(); }); });
    // The base save must not run on the same click, because Salvar does its own checks,
    // transaction and closing.
    disconnect(BtnOk, &QPushButton::clicked, this, &TfchBase::BtnOkClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfchContas::Salvar);

    // Without a dataset or a connection the controls exist, but the lists stay empty and nothing
    // is loaded from a row.
    if (!q || !DM1->ZConnection) {
        return;
    }
    Guard("FormCreate", [this, q] {
        TConexao &conexao = *DM1->ZConnection;
        // The cash accounts are asked for by side, C for receivable and D for payable, the same
        // letters that Salvar writes to tipo.
        cbContaCaixa->SetItems(GetListaContasCaixa(receber() ? QStringLiteral("C") : QStringLiteral("D"), 2, conexao));
        cbTipoPg->SetItems(GetListaTipoPg());
        const QStringList caixas = TBaixaConta::CaixasDoOperador();
        cbCaixa->SetItems(caixas);
        if (!q->Active()) {
            return;
        }
        // The lists must be filled before a code can be looked up in them. The last argument is
        // the fallback index: an unknown cash account or payment type leaves nothing selected, so
        // Salvar will ask for one, while an unknown register falls back to the operator's first,
        // if there is one.
        cbContaCaixa->SetIndexByCode(q->FieldByName(QStringLiteral("codContasCaixa"))->AsString(), -1);
        cbTipoPg->SetIndexByCode(q->FieldByName(QStringLiteral("codTipoPg"))->AsString(), -1);
        cbCaixa->SetIndexByCode(q->FieldByName(QStringLiteral("idCaixa"))->AsString(), caixas.isEmpty() ? -1 : 0);
        mmObs->setPlainText(q->FieldByName(QStringLiteral("obs"))->AsString());
        // This comes after the lookups above, so on a new account the first payment type replaces
        // whatever they selected. The launch date starts at the current moment.
        if (novo()) {
            q->FieldByName(QStringLiteral("dtLancamento"))->SetAsDateTime(QDateTime::currentDateTime());
            cbTipoPg->setCurrentIndex(cbTipoPg->count() > 0 ? 0 : -1);
        }
        // Accounts with status P or C can be viewed but not changed. Salvar and btnRecalcularClick
        // hand these same buttons to PodeAgir before they act, which matters because Enter calls
        // Salvar without a click.
        const QString status = q->FieldByName(QStringLiteral("status"))->AsString().trimmed().toUpper();
        if (status == QLatin1String("P") || status == QLatin1String("C")) {
            BtnOk->setEnabled(false);
            btnRecalcular->setEnabled(false);
        }
    });
}

// Adds a bound editor and locks it, so the operator sees the value but cannot type over it.
TDBEditEx *TfchContas::somenteLeitura(const char *nome, const QString &rotulo, const char *campo, int span)
{
    TDBEditEx *e = AddDBEdit(QLatin1String(nome), rotulo, QLatin1String(campo), span);
    e->SetReadOnlyEx(true);
    return e;
}

bool TfchContas::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter saves from any focused control except combos and memos. There the key goes to the base
    // class, so a line break in the notes does not save the account halfway through the text.
    if (enter && focused && !FocoEm(focused, {"TDBMemoEx", "TComboBoxEx2"}) && !FocoEmMemo(focused)) {
        Salvar();
        return true;
    }
    return TfchBase::FormKeyDown(event, focused);
}

// Only an exact "D" means payable; any other value, an empty one included, counts as receivable.
// The value is read again at each call, so it has to stay the same while the screen is open: the
// captions and the cash account list are built once, but Salvar takes tipo from it later.
bool TfchContas::receber() const
{
    return TipoContaAtual != QLatin1String("D");
}

// An account is new while its row is in insert state; a missing dataset counts as not new.
bool TfchContas::novo() const
{
    TDataSet *q = ZQMestre();
    return q && q->State() == TDataSetState::dsInsert;
}

// Starts editing unless the row is already being edited or inserted. An insert must stay an
// insert, since novo() recognises a new account by that state.
void TfchContas::editar()
{
    TDataSet *q = ZQMestre();
    if (q && q->State() != TDataSetState::dsEdit && q->State() != TDataSetState::dsInsert) {
        q->Edit();
    }
}

// Tells whether the stored account still has the change stamp that was loaded here. A new account
// has no stored row to compare with and passes, as does a screen without a connection. Salvar
// calls this inside its unit of work, before it assigns the new stamp.
bool TfchContas::VerificarAlteracao()
{
    TDataSet *q = ZQMestre();
    if (!q || novo() || !DM1 || !DM1->ZConnection) {
        return true;
    }
    TField *carregado = q->FieldByName(QStringLiteral("dtUltimaAlteracao"));
    // The stamp wanted is the one the row was read with, so the old value comes first and the
    // current one serves only when there is no valid old value.
    const QVariant lido = carregado->OldValue().isValid() ? carregado->OldValue() : carregado->Value();
    return TFichaContas::MesmaAlteracao(*DM1->ZConnection, q->FieldByName(QStringLiteral("idConta"))->AsInt64(),
                                        lido.toDateTime());
}

// Runs in a fixed order: commit the focused editor, check the combos, dates and register, then
// compare and write in one unit, and last of all report or close. The two flags keep the endings
// apart: alterada closes the screen with a message, gravado closes it quietly, and with neither
// set the screen stays open for correction.
void TfchContas::Salvar()
{
    TDataSet *q = ZQMestre();
    bool alterada = false;
    bool gravado = false;
    Guard("BtnOkClick", [&] {
        if (!Atualizavel(q) || !PodeAgir(BtnOk) || !q->Active()) {
            return;
        }
        // Leaving the control being edited writes it into the row.
        BtnOk->setFocus(Qt::OtherFocusReason);
        if (cbTipoPg->currentIndex() < 0) {
            ShowMessageBox(QStringLiteral("Selecione um tipo de pagamento."), windowTitle(), MsgFlags::Information);
            return;
        }
        if (cbContaCaixa->currentIndex() < 0) {
            ShowMessageBox(QStringLiteral("Selecione uma conta do caixa."), windowTitle(), MsgFlags::Information);
            return;
        }
        if (cbCaixa->currentIndex() < 0) {
            ShowMessageBox(TBaixaConta::MensagemSemCaixa(), windowTitle(), MsgFlags::Information);
            cbCaixa->setFocus(Qt::OtherFocusReason);
            return;
        }
        // Day zero of the Delphi date count, which is how a stored 0 reads as a date. It counts as
        // not filled in, like a null: 30/12/1899 is refused and 31/12/1899 is accepted.
        const QDate zero(1899, 12, 30);
        const QDate lancamento = q->FieldByName(QStringLiteral("dtLancamento"))->AsDate();
        if (q->FieldByName(QStringLiteral("dtLancamento"))->IsNull() || !lancamento.isValid() || lancamento <= zero) {
            ShowMessageBox(QStringLiteral("Informa da data e a hora do lançamento"), windowTitle(),
                           MsgFlags::Information);
            edtDtLancamento->setFocus(Qt::OtherFocusReason);
            return;
        }
        // The due date gets the same test for being filled in. It is not compared with the launch
        // date, so an earlier one passes.
        const QDate vencimento = q->FieldByName(QStringLiteral("dtVencimento"))->AsDate();
        if (q->FieldByName(QStringLiteral("dtVencimento"))->IsNull() || !vencimento.isValid() || vencimento <= zero) {
            ShowMessageBox(QStringLiteral("Informa da data do vencimento"), windowTitle(), MsgFlags::Information);
            edtDtVencimento->setFocus(Qt::OtherFocusReason);
            return;
        }
        TConexao *conexao = q->Connection();
        const int idCaixa = cbCaixa->GetCode().toInt();
        // The register is checked before the unit of work begins, so a refusal leaves the row as
        // typed and the screen open.
        if (!TControleCaixa::GetInstance(conexao)->VerificarCaixa(idCaixa, -1, true)) {
            return;
        }
        const bool inserindo = novo();
        // Taken after the focused editor was committed and before the unit assigns its own fields.
        // The undo step brings the row back to this point, without the status, stamp and codes set
        // below.
        const TDataSet::TSnapshot antes = q->Snapshot();
        // The stamp is compared and the row written in one transaction, the row locked from the
        // comparison to the commit, so two saves cannot both pass.
        gravado = ExecutarGravacao(
            conexao,
            [&] {
                // Returning false abandons the write; alterada records that the reason was the
                // stamp and not a failed post.
                if (!VerificarAlteracao()) {
                    alterada = true;
                    return false;
                }
                q->FieldByName(QStringLiteral("tipo"))
                    ->SetAsString(receber() ? QStringLiteral("C") : QStringLiteral("D"));
                // Who launched the account stays: only a new one takes the operator saving it.
                if (inserindo) {
                    q->FieldByName(QStringLiteral("caixaLancamento"))->SetAsInteger(IdOperadorLogado.toInt());
                    // A new account with a blank origin type gets a dash; one that already has an
                    // origin keeps it.
                    if (q->FieldByName(QStringLiteral("tpOrigem"))->AsString().trimmed().isEmpty()) {
                        q->FieldByName(QStringLiteral("tpOrigem"))->SetAsString(QStringLiteral("-"));
                    }
                }
                q->FieldByName(QStringLiteral("idCaixa"))->SetAsInteger(idCaixa);
                // Every save sets A, whatever was there before. This is why BtnOk has to stay
                // disabled for P and C, or saving would overwrite that status.
                q->FieldByName(QStringLiteral("status"))->SetAsString(QStringLiteral("A"));
                q->FieldByName(QStringLiteral("codContasCaixa"))->SetAsString(UfchContas_Codigo(cbContaCaixa));
                q->FieldByName(QStringLiteral("codTipoPg"))->SetAsString(UfchContas_Codigo(cbTipoPg));
                q->FieldByName(QStringLiteral("obs"))->SetAsString(mmObs->toPlainText());
                // The new stamp is what makes other open screens fail their comparison. If two
                // screens load the stamp 10:00:00 and the first saves at 10:05:00, the second
                // still holds 10:00:00, finds 10:05:00 stored and is refused.
                q->FieldByName(QStringLiteral("dtUltimaAlteracao"))->SetAsDateTime(QDateTime::currentDateTime());
                return ValidateAndPost(*q);
            },
            [&] { q->Restore(antes); }, AutoCommit);
    });
    // The message waits for the operator, so it is shown after the unit of work has returned and
    // not from inside it.
    if (alterada) {
        // Nothing of the edit is kept: the save's unit undid it, and the lock taken by the
        // comparison went with the transaction's end (or goes with the pending work's commit).
        ShowMessageBox(
            QStringLiteral("Esta conta foi alterada em outro computador, portanto, operação será cancelada."),
            windowTitle(), MsgFlags::Information);
        Fechar();
        return;
    }
    if (gravado) {
        // The row is already posted, so the screen's own State is brought back to browsing before
        // it closes.
        State = TDataSetState::dsBrowse;
        Fechar();
    }
}

// Lets the operator pick the customer or supplier from a search list, and copies the id and name
// of the chosen person into the row.
void TfchContas::btnPessoaClick()
{
    TDataSet *q = ZQMestre();
    if (!Atualizavel(q) || !DM1 || !DM1->ZConnection) {
        return;
    }
    TlstAuxiliar busca(this, *DM1->ZConnection);
    busca.setWindowTitle(QStringLiteral("Lista Auxiliar de Clientes"));
    QStringList colunas;
    // In SQL, LIKE '%%' matches any value that is not null. Joined with OR, these conditions let a
    // person through when at least one column has a value, so someone without a city, kept by the
    // LEFT JOIN, still appears.
    for (const char *c : {"p.idPessoa", "p.razaoSocial", "p.nomeFantasia", "c.cidade", "c.uf"}) {
        colunas << QLatin1String(c) + QStringLiteral(" LIKE '%%'");
    }
    // The aliases are also the field names used to read the chosen row below, so a renamed alias
    // must be changed in both places.
    busca.zrqAuxiliar->SetSQL(QStringList{
        QStringLiteral("SELECT p.idPessoa AS `Id. Pessoa`, p.razaoSocial AS `Razão Social`, "
                       "p.nomeFantasia AS `Nome Fantasia`, c.cidade AS `Cidade`, c.uf AS `UF`"),
        QStringLiteral("FROM pessoas p LEFT JOIN cidades c ON c.codCidade = p.codCidade"),
        receber() ? QStringLiteral("WHERE p.tpCliente = 'S'") : QStringLiteral("WHERE p.tpFornecedor = 'S'"),
        QStringLiteral("  AND (") + colunas.join(QStringLiteral(" OR ")) + QLatin1Char(')'),
        QStringLiteral("ORDER BY p.razaoSocial")});
    const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
    TDataSet *d = busca.zrqAuxiliar;
    // Accepting an empty list counts as cancelling. Editing starts only after this test, so a
    // cancelled search does not put the row in edit state.
    if (r != QDialog::Accepted || !d->Active() || d->IsEmpty()) {
        return;
    }
    editar();
    q->FieldByName(QStringLiteral("idPessoa"))->SetAsInteger(d->FieldByName(QStringLiteral("Id. Pessoa"))->AsInteger());
    q->FieldByName(QStringLiteral("razaoSocial"))
        ->SetAsString(d->FieldByName(QStringLiteral("Razão Social"))->AsString());
}

// Works like the person search, but with no filter by side: receivable and payable accounts choose
// from the same cost centres.
void TfchContas::btnCentroCustoClick()
{
    TDataSet *q = ZQMestre();
    if (!Atualizavel(q) || !DM1 || !DM1->ZConnection) {
        return;
    }
    TlstAuxiliar busca(this, *DM1->ZConnection);
    busca.setWindowTitle(QStringLiteral("Lista Auxiliar de Centro de Custo"));
    busca.zrqAuxiliar->SetSQL(QStringList{QStringLiteral("SELECT idCentroCusto AS `ID`, descricao AS `Descrição`"),
                                          QStringLiteral("FROM centro_custo"),
                                          QStringLiteral("WHERE (idCentroCusto LIKE '%%' OR descricao LIKE '%%')"),
                                          QStringLiteral("ORDER BY idCentroCusto")});
    const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
    TDataSet *d = busca.zrqAuxiliar;
    if (r != QDialog::Accepted || !d->Active() || d->IsEmpty()) {
        return;
    }
    editar();
    // The id and the description are set together so that the locked editor shows the cost centre
    // that the row refers to.
    q->FieldByName(QStringLiteral("idCentroCusto"))->SetAsInteger(d->FieldByName(QStringLiteral("ID"))->AsInteger());
    q->FieldByName(QStringLiteral("descCentroCusto"))
        ->SetAsString(d->FieldByName(QStringLiteral("Descrição"))->AsString());
}

// Moves the due date and adjusts the value to match. The calculation looks at the account by its
// idConta, so a new account is turned away here. Both results stay in the row until Salvar posts
// them.
void TfchContas::btnRecalcularClick()
{
    TDataSet *q = ZQMestre();
    if (!Atualizavel(q) || !q->Active() || novo() || !PodeAgir(btnRecalcular) || !DM1 || !DM1->ZConnection) {
        return;
    }
    QString texto = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    QDate nova;
    // Asks until the text is a real date or the operator cancels. For example, 31/02/2025 fits
    // neither format and brings the question back.
    while (!nova.isValid()) {
        if (!InputQuery(QStringLiteral("Data de vencimento"), QStringLiteral("Informe a nova data de vencimento"),
                        texto)) {
            return;
        }
        nova = QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
        if (!nova.isValid()) {
            // The second format admits days and months typed with one digit, such as 5/3/2025 for
            // 5 March 2025.
            nova = QDate::fromString(texto.trimmed(), QStringLiteral("d/M/yyyy"));
        }
    }
    const QDate atual = q->FieldByName(QStringLiteral("dtVencimento"))->AsDate();
    // With the same date there is nothing to recalculate, so the row is left without entering edit
    // state.
    if (nova == atual) {
        ShowMessageBox(QStringLiteral("A nova data de vencimento é igual a data de vencimento atual."), windowTitle(),
                       MsgFlags::Error);
        return;
    }
    // The value and the old due date are taken from the row before either is replaced. They
    // include changes not yet saved, so a second recalculation is given the date and value left by
    // the first.
    const Currency valor =
        TFichaContas::ValorRecalculado(*DM1->ZConnection, q->FieldByName(QStringLiteral("idConta"))->AsInt64(),
                                       q->FieldByName(QStringLiteral("valor"))->AsCurrency(), atual, nova);
    editar();
    q->FieldByName(QStringLiteral("dtVencimento"))->SetValue(nova);
    q->FieldByName(QStringLiteral("valor"))->SetAsCurrency(valor);
}
