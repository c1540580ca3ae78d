/*
 * Launches accounts to receive or to pay by hand: a person, an optional down payment and a number
 * of instalments. The global TipoContaAtual selects the side, and receber() is asked for it
 * wherever titles, lists, queries or the request differ. The constructor loads the combos and
 * creates the TLancamento that BtnOkClick needs. btnPessoaClick finds the person and passes it to
 * SelecionarPessoa; BtnOkClick then packs the fields into a request for TLancaContas::Lancar,
 * whose answer sets the focus or closes the window.
 */
#include "finance/ui/UfrmLancaContas.h"

#include "core/Currency.h"
#include "core/Exception.h"
#include "core/NumberText.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/EditEx.h"
#include "core/ui/EditNumericEx.h"
#include "core/ui/SpinEditEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "finance/UFinanceiro.h"
#include "finance/ULancaContas.h"
#include "shell/ListaContasCaixa.h"
#include "shell/UVariaveisGlobais.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Builds the form and then loads its data. A null dm is allowed, since dm() falls back to the
// global module.
TfrmLancaContas::TfrmLancaContas(QWidget *parent, TDM1 *dm) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("frmLancaContas"));
    setWindowTitle(receber() ? QStringLiteral("Lançamento de contas a RECEBER")
                             : QStringLiteral("Lançamento de contas a PAGAR"));

    edtCodPessoa = new TEditEx(this);
    edtCodPessoa->setObjectName(QStringLiteral("edtCodPessoa"));
    // The code and name cannot be typed; they are filled by SelecionarPessoa, which keeps the two
    // fields in step.
    edtCodPessoa->SetReadOnlyEx(true);
    edtNomePessoa = new TEditEx(this);
    edtNomePessoa->setObjectName(QStringLiteral("edtNomePessoa"));
    edtNomePessoa->SetReadOnlyEx(true);
    btnPessoa = new QPushButton(QStringLiteral(". . ."), this);
    btnPessoa->setObjectName(QStringLiteral("btnPessoa"));
    // A push button with auto-default takes Enter for itself. With it off, Enter reaches
    // keyPressEvent, where it means Ok even while this button has the focus.
    btnPessoa->setAutoDefault(false);
    edtEntrada = new TEditNumericEx(this);
    edtEntrada->setObjectName(QStringLiteral("edtEntrada"));
    edtEntrada->setText(CurrencyToTextF(Currency(), ffFixed, 2));
    LDtBase = new QLabel(QStringLiteral("Venci. 1ª Parcela"), this);
    LDtBase->setObjectName(QStringLiteral("LDtBase"));
    dtpBase = new TDateEditEx(this);
    dtpBase->setObjectName(QStringLiteral("dtpBase"));
    dtpBase->SetDate(QDate::currentDate());
    seQtdeParcelas = new TSpinEditEx(this);
    seQtdeParcelas->setObjectName(QStringLiteral("seQtdeParcelas"));
    // Zero instalments is a valid value: it stands for a launch with a down payment alone, as
    // edtEntradaChange sets it.
    seQtdeParcelas->setRange(0, 999);
    seQtdeParcelas->setValue(0);
    seIntervalo = new TSpinEditEx(this);
    seIntervalo->setObjectName(QStringLiteral("seIntervalo"));
    seIntervalo->setRange(0, 9999);
    seIntervalo->setValue(30);
    edtValorPar = new TEditNumericEx(this);
    edtValorPar->setObjectName(QStringLiteral("edtValorPar"));
    edtValorPar->setText(CurrencyToTextF(Currency(), ffFixed, 2));
    cbTipoPg = new TComboBoxEx2(this);
    cbTipoPg->setObjectName(QStringLiteral("cbTipoPg"));
    cbContaCaixa = new TComboBoxEx2(this);
    cbContaCaixa->setObjectName(QStringLiteral("cbContaCaixa"));
    for (TComboBoxEx2 *cb : {cbTipoPg, cbContaCaixa}) {
        cb->SetAutoDrop(false);
    }
    edtHistorico = new TEditEx(this);
    edtHistorico->setObjectName(QStringLiteral("edtHistorico"));
    BtnOk = new QPushButton(QStringLiteral("Ok"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setAutoDefault(false);
    BtnCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);

    auto *g = new QGridLayout;
    // Row counter for the grid: it is increased by the last item placed in each row, so a new
    // field must keep the l++ at the end of its row.
    int l = 0;
    g->addWidget(new QLabel(receber() ? QStringLiteral("Cliente") : QStringLiteral("Fornecedor"), this), l, 0);
    auto *pessoa = new QHBoxLayout;
    pessoa->addWidget(edtCodPessoa, 1);
    pessoa->addWidget(edtNomePessoa, 4);
    pessoa->addWidget(btnPessoa);
    g->addLayout(pessoa, l++, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Entrada"), this), l, 0);
    g->addWidget(edtEntrada, l, 1);
    g->addWidget(LDtBase, l, 2);
    g->addWidget(dtpBase, l++, 3);
    g->addWidget(new QLabel(QStringLiteral("Qtde. Parcelas"), this), l, 0);
    g->addWidget(seQtdeParcelas, l, 1);
    g->addWidget(new QLabel(QStringLiteral("Intervalo (Dias)"), this), l, 2);
    g->addWidget(seIntervalo, l++, 3);
    g->addWidget(new QLabel(QStringLiteral("Valor Parcela"), this), l, 0);
    g->addWidget(edtValorPar, l, 1);
    g->addWidget(new QLabel(QStringLiteral("Tipo Pgto."), this), l, 2);
    g->addWidget(cbTipoPg, l++, 3);
    g->addWidget(new QLabel(QStringLiteral("Conta Caixa"), this), l, 0);
    g->addWidget(cbContaCaixa, l++, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Histórico"), this), l, 0);
    g->addWidget(edtHistorico, l++, 1, 1, 3);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(BtnOk);
    botoes->addWidget(BtnCancel);
    auto *box = new QVBoxLayout(this);
    box->addLayout(g);
    box->addLayout(botoes);

    connect(btnPessoa, &QPushButton::clicked, this, &TfrmLancaContas::btnPessoaClick);
    // textEdited reacts to typing but not to setText, so filling the field from code does not
    // reset the instalment count.
    connect(edtEntrada, &QLineEdit::textEdited, this, &TfrmLancaContas::edtEntradaChange);
    connect(BtnOk, &QPushButton::clicked, this, &TfrmLancaContas::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // A failure here is shown but the window still opens, with m_lancamento empty, and BtnOkClick
    // then does nothing.
    try {
        TDM1 &d = this->dm();
        cbTipoPg->SetItems(GetListaTipoPg());
        // The first payment type is preselected, while the cash account starts empty so that the
        // operator has to choose it.
        cbTipoPg->setCurrentIndex(cbTipoPg->count() > 0 ? 0 : -1);
        cbContaCaixa->SetItems(
            GetListaContasCaixa(receber() ? QStringLiteral("C") : QStringLiteral("D"), 2, *d.ZConnection));
        cbContaCaixa->setCurrentIndex(-1);
        // Created last, so a non-null m_lancamento also tells that both lists were loaded.
        m_lancamento = std::make_unique<TLancamento>(&d);
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
}

TfrmLancaContas::~TfrmLancaContas() = default;

// Any value other than D, even an empty one, counts as receivable. The global is read on each
// call, so it must not change while the window is open, or the titles and lists would disagree
// with the request.
bool TfrmLancaContas::receber() const
{
    return TipoContaAtual != QLatin1String("D");
}

// Prefers the module given to the constructor over the global one and throws when there is none or
// it has no connection. Callers must be inside a try block, as the ones here are.
TDM1 &TfrmLancaContas::dm() const
{
    TDM1 *d = m_dm ? m_dm : DM1;
    if (!d || !d->ZConnection) {
        throw Exception(QStringLiteral("O módulo de dados não foi criado."));
    }
    return *d;
}

void TfrmLancaContas::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Moving the focus first makes the field being edited lose it before BtnOkClick reads the
        // values.
        BtnOk->setFocus(Qt::OtherFocusReason);
        BtnOkClick();
        return;
    }
    // Handled here, so Esc cancels the window without passing through the base class.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Builds a client or supplier search according to receber() and takes the person from the accepted
// row.
void TfrmLancaContas::btnPessoaClick()
{
    try {
        TlstAuxiliar busca(this, *dm().ZConnection);
        QStringList colunas;
        QString sql;
        if (receber()) {
            busca.setWindowTitle(QStringLiteral("Lista auxiliar de Clientes"));
            sql = QStringLiteral("SELECT p.idPessoa AS `Id. Cliente`, p.razaoSocial AS `Nome`, p.cpfCnpj AS `CPF`, "
                                 "p.diaVencimento AS `Dia Vencimento`, c.cidade AS `Cidade`, c.uf AS `UF`");
        } else {
            busca.setWindowTitle(QStringLiteral("Lista auxiliar de Fornecedores"));
            sql = QStringLiteral("SELECT p.idPessoa AS `Id. Fornecedor`, p.razaoSocial AS `Nome`, "
                                 "p.cpfCnpj AS `CNPJ`, c.cidade AS `Cidade`, c.uf AS `UF`");
        }
        // Produces one LIKE condition per searchable column. As written, '%%' matches any non-null
        // text, so the list starts unfiltered; a person without a city still passes through the
        // other columns.
        for (const char *c : {"p.idPessoa", "p.razaoSocial", "p.cpfCnpj", "c.cidade", "c.uf"}) {
            colunas << QLatin1String(c) + QStringLiteral(" LIKE '%%'");
        }
        // The parentheses around the OR list are needed because AND binds tighter: without them a
        // match on name or city would let in people who are not clients or suppliers. The LEFT
        // JOIN keeps people with no city on record.
        busca.zrqAuxiliar->SetSQL(QStringList{
            sql, QStringLiteral("FROM pessoas p LEFT JOIN cidades c ON c.codCidade = p.codCidade"),
            receber() ? QStringLiteral("WHERE p.tpCliente = 'S'") : QStringLiteral("WHERE p.tpFornecedor = 'S'"),
            QStringLiteral("  AND (") + colunas.join(QStringLiteral(" OR ")) + QLatin1Char(')'),
            QStringLiteral("ORDER BY p.razaoSocial")});
        const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
        TDataSet *d = busca.zrqAuxiliar;
        if (r == QDialog::Accepted && d->Active() && !d->IsEmpty()) {
            // Must equal the alias in the SELECT above, which differs between the two sides.
            const QString chave = receber() ? QStringLiteral("Id. Cliente") : QStringLiteral("Id. Fornecedor");
            int dia = 0;
            // The due day column exists only in the client query, so receber() has to be tested
            // before the field is looked up. A null day stays 0.
            if (receber() && !d->FieldByName(QStringLiteral("Dia Vencimento"))->IsNull()) {
                dia = d->FieldByName(QStringLiteral("Dia Vencimento"))->AsInteger();
            }
            SelecionarPessoa(d->FieldByName(chave)->AsInteger(), d->FieldByName(QStringLiteral("Nome"))->AsString(),
                             dia);
        }
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
    // Reached after a choice, a cancel or an error, so the operator continues at the down payment
    // in each case.
    edtEntrada->setFocus(Qt::OtherFocusReason);
}

// Stores the person for BtnOkClick. The due day is kept only for receivables and is forced to 0
// for payables, whatever the caller passes.
void TfrmLancaContas::SelecionarPessoa(qint32 idPessoa, const QString &nome, int dia)
{
    edtCodPessoa->setText(QString::number(idPessoa));
    edtNomePessoa->setText(nome);
    diaVencimento = receber() ? dia : 0;
}

// Decides what the base date means. Typing 50,00 makes it the due date of the down payment and
// sets the instalments to 0; going back to 0,00 makes it the first instalment's due date and sets
// them to 1. Each edit overwrites the count, so it should be entered after the down payment.
void TfrmLancaContas::edtEntradaChange()
{
    if (TextToCurrency(edtEntrada->text()) <= Currency()) {
        LDtBase->setText(QStringLiteral("Venci. 1ª Parcela"));
        seQtdeParcelas->setValue(1);
    } else {
        LDtBase->setText(QStringLiteral("Venci. da Entrada"));
        seQtdeParcelas->setValue(0);
    }
}

// Turns the fields into a request and leaves the checking and the launch to TLancaContas::Lancar.
// Errors thrown on the way are shown and the window stays open with its values.
void TfrmLancaContas::BtnOkClick()
{
    try {
        if (!m_lancamento) {
            return;
        }
        TPedidoLancaContas p;
        p.Tipo = receber() ? QStringLiteral("C") : QStringLiteral("D");
        // With no person chosen the text is empty and converts to 0.
        p.IdPessoa = edtCodPessoa->text().trimmed().toInt();
        p.DiaVencimento = diaVencimento;
        p.Entrada = TextToCurrency(edtEntrada->text());
        p.DataBase = dtpBase->date();
        p.QtdeParcelas = seQtdeParcelas->value();
        p.Intervalo = seIntervalo->value();
        p.ValorParcela = TextToCurrency(edtValorPar->text());
        // An empty string stands for no selection, so GetCode is asked only when an item is
        // current.
        p.CodTipoPg = cbTipoPg->currentIndex() >= 0 ? cbTipoPg->GetCode().toString() : QString();
        p.CodContasCaixa = cbContaCaixa->currentIndex() >= 0 ? cbContaCaixa->GetCode().toString() : QString();
        p.Historico = edtHistorico->text();
        const TRespostaLancaContas r = TLancaContas::Lancar(dm(), *m_lancamento, p, windowTitle());
        // Moves the focus to the field the answer points at; for other answers it stays where it
        // was.
        if (r.Foco == TFocoLancaContas::Pessoa) {
            btnPessoa->setFocus(Qt::OtherFocusReason);
        } else if (r.Foco == TFocoLancaContas::ContaCaixa) {
            cbContaCaixa->setFocus(Qt::OtherFocusReason);
        }
        // The dialog is accepted only when something was launched, so its caller can rely on the
        // result code.
        if (r.Lancado) {
            accept();
        }
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
}
