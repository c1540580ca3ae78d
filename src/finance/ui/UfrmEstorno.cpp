/*
 * Shows one settled account in read-only fields, asks for a reason, a cash account and a register,
 * and passes them to TBaixaConta::Estornar. IdConta and Tipo tie the steps together: the caller or
 * PreencherDaConta sets them before the dialog is shown, and showEvent takes whichever is still
 * unset from the current row of zqContas. showEvent then loads the two combos, for which it needs
 * Tipo. BtnOkClick sends the request and lets the answer decide which field gets the focus and
 * whether the dialog closes. Exceptions raised in these steps end in a message box here and don't
 * reach the caller.
 */
#include "finance/ui/UfrmEstorno.h"

#include "core/Exception.h"
#include "core/NumberText.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/EditEx.h"
#include "database/UDM1.h"
#include "finance/UBaixaConta.h"
#include "finance/UFinanceiro.h"
#include "shell/ListaContasCaixa.h"
#include "shell/UVariaveisGlobais.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// The new field belongs to pai, which deletes it, so callers keep only a plain pointer.
TEditEx *UfrmEstorno_Mostra(QWidget *pai, const char *nome)
{
    auto *e = new TEditEx(pai);
    e->setObjectName(QLatin1String(nome));
    e->SetReadOnlyEx(true);
    return e;
}

} // namespace

TfrmEstorno::TfrmEstorno(QWidget *parent, TDM1 *dm) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("frmEstorno"));
    setWindowTitle(QStringLiteral("Estorno"));
    edtNome = UfrmEstorno_Mostra(this, "edtNome");
    edtParcela = UfrmEstorno_Mostra(this, "edtParcela");
    edtQtdePar = UfrmEstorno_Mostra(this, "edtQtdePar");
    edtDtVencimento = UfrmEstorno_Mostra(this, "edtDtVencimento");
    edtDtBaixa = UfrmEstorno_Mostra(this, "edtDtBaixa");
    edtValor = UfrmEstorno_Mostra(this, "edtValor");
    edtHistorico = UfrmEstorno_Mostra(this, "edtHistorico");
    edtMotivo = new TEditEx(this);
    edtMotivo->setObjectName(QStringLiteral("edtMotivo"));
    cbContaCaixa = new TComboBoxEx2(this);
    cbContaCaixa->setObjectName(QStringLiteral("cbContaCaixa"));
    cbContaCaixa->SetAutoDrop(false);
    cbCaixa = new TComboBoxEx2(this);
    cbCaixa->setObjectName(QStringLiteral("cbCaixa"));
    cbCaixa->SetAutoDrop(false);
    BtnOk = new QPushButton(QStringLiteral("Ok"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    // Neither button is an auto-default one, so Enter in a field does not start the reversal or
    // cancel the dialog by itself.
    BtnOk->setAutoDefault(false);
    BtnCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);

    auto *f = new QFormLayout;
    f->addRow(QStringLiteral("Nome"), edtNome);
    f->addRow(QStringLiteral("Parcela"), edtParcela);
    f->addRow(QStringLiteral("Qtde Par."), edtQtdePar);
    f->addRow(QStringLiteral("Vencimento"), edtDtVencimento);
    f->addRow(QStringLiteral("Data Baixa"), edtDtBaixa);
    f->addRow(QStringLiteral("Valor"), edtValor);
    f->addRow(QStringLiteral("Histórico"), edtHistorico);
    f->addRow(QStringLiteral("Motivo do Estorno"), edtMotivo);
    f->addRow(QStringLiteral("Conta Caixa"), cbContaCaixa);
    f->addRow(QStringLiteral("Caixa"), cbCaixa);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(BtnOk);
    botoes->addWidget(BtnCancel);
    auto *box = new QVBoxLayout(this);
    box->addLayout(f);
    box->addLayout(botoes);
    connect(BtnOk, &QPushButton::clicked, this, &TfrmEstorno::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// A module given to the constructor wins over the global DM1. With neither present it throws,
// which is why callers in this class use it inside their try blocks.
TDM1 &TfrmEstorno::dm() const
{
    TDM1 *d = m_dm ? m_dm : DM1;
    if (!d) {
        throw Exception(QStringLiteral("O módulo de dados não foi criado."));
    }
    return *d;
}

// Reads the account with its person's name. The LEFT JOIN keeps an account without a person, whose
// name then shows empty.
void TfrmEstorno::PreencherDaConta(qint64 idConta)
{
    try {
        QSqlQuery q(dm().ZConnection->Db());
        // Has the driver deliver decimals as text where it supports that, so valor reaches
        // Currency::fromSql without passing through a double.
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        q.prepare(QStringLiteral("SELECT c.*, p.razaoSocial AS nome FROM contas c "
                                 "LEFT JOIN pessoas p ON (p.idPessoa = c.idPessoa) WHERE c.idConta = ?"));
        q.addBindValue(idConta);
        if (!q.exec()) {
            throw Exception(q.lastError().text());
        }
        // An unknown id returns before anything is assigned, so the fields, IdConta and Tipo keep
        // their former content.
        if (!q.next()) {
            return;
        }
        IdConta = idConta;
        Tipo = q.value(QStringLiteral("tipo")).toString().toUpper();
        edtNome->setText(q.value(QStringLiteral("nome")).toString());
        edtParcela->setText(q.value(QStringLiteral("parcela")).toString());
        edtQtdePar->setText(q.value(QStringLiteral("qtdeParcelas")).toString());
        edtDtVencimento->setText(q.value(QStringLiteral("dtVencimento")).toDate().toString(QStringLiteral("dd/MM/yyyy")));
        // A null dtBaixa gives an invalid date, whose text is empty.
        edtDtBaixa->setText(
            q.value(QStringLiteral("dtBaixa")).toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
        edtValor->setText(CurrencyToTextF(Currency::fromSql(q.value(QStringLiteral("valor")).toString()), ffFixed, 2));
        edtHistorico->setText(q.value(QStringLiteral("historico")).toString());
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
}

void TfrmEstorno::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. Going on then would reload the combos and lose what the user had chosen.
    if (event->spontaneous()) {
        return;
    }
    try {
        TDM1 &d = dm();
        TDataSet *contas = d.zqContas;
        const bool linhaAtual = contas && contas->Active() && !contas->IsEmpty();
        // Values set beforehand win. The current row only fills the gaps, and without an open,
        // non-empty dataset they stay 0 and empty.
        if (IdConta == 0 && linhaAtual) {
            IdConta = contas->FieldByName(QStringLiteral("idConta"))->AsInt64();
        }
        if (Tipo.isEmpty() && linhaAtual) {
            Tipo = contas->FieldByName(QStringLiteral("tipo"))->AsString().toUpper();
        }
        // The opposite kind: a receivable is reversed with a debit, a payable with a credit.
        const QString oposto = Tipo == QLatin1String("C") ? QStringLiteral("D") : QStringLiteral("C");
        // Only "C" leads to the debit list; every other Tipo, an empty one included, gets the
        // credit list.
        cbContaCaixa->SetItems(GetListaContasCaixa(oposto, 2, *d.ZConnection));
        cbContaCaixa->setCurrentIndex(-1);
        const QStringList caixas = TBaixaConta::CaixasDoOperador();
        cbCaixa->SetItems(caixas);
        // A sole register is preselected; with none or several the combo starts empty and the
        // operator has to pick.
        cbCaixa->setCurrentIndex(caixas.size() == 1 ? 0 : -1);
        edtMotivo->setFocus(Qt::OtherFocusReason);
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
}

void TfrmEstorno::BtnOkClick()
{
    TRespostaBaixa r;
    try {
        TPedidoEstorno p;
        p.IdConta = IdConta;
        // A combo without a selection is sent as an empty code or as 0, so Estornar can tell that
        // nothing was chosen.
        p.CodContasCaixa = cbContaCaixa->currentIndex() >= 0 ? cbContaCaixa->GetCode().toString() : QString();
        p.IdCaixa = cbCaixa->currentIndex() >= 0 ? cbCaixa->GetCode().toInt() : 0;
        p.Motivo = edtMotivo->text();
        r = TBaixaConta::Estornar(dm(), p, windowTitle());
    } catch (const Exception &e) {
        // After an exception r still holds its default values, and the focus and closing steps
        // below work with those.
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
    switch (r.Foco) {
    case TFocoBaixa::ContaCaixa:
        cbContaCaixa->setFocus(Qt::OtherFocusReason);
        break;
    case TFocoBaixa::Caixa:
        cbCaixa->setFocus(Qt::OtherFocusReason);
        break;
    case TFocoBaixa::Motivo:
        edtMotivo->setFocus(Qt::OtherFocusReason);
        break;
    default:
        break;
    }
    // The reversal call has already returned here, so a failing refresh of the account list is
    // only reported and the dialog still closes as accepted.
    if (r.Fim == TFimBaixa::Fecha) {
        try {
            TBaixaConta::AtualizarContas(dm());
        } catch (const Exception &e) {
            ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
        }
        accept();
    }
}
