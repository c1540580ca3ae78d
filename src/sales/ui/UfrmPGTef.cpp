/*
 * Runs one card payment through the TEF client. Preparar builds the list of operation kinds from
 * the card kind and the caller's instalment count, then starts a short timer that confirms by
 * itself when the list has a single entry. BtnOkClick validates the choice, may turn to the
 * instalment page, fills Transacao and calls the client, whose answer closes the dialog as
 * accepted or rejected. While the call runs, the client can write to the panel and switch the
 * cancel button through the IVisorTEF methods. The input fields must be set before Preparar;
 * fValorDesconto is filled after an approval.
 */
#include "sales/ui/UfrmPGTef.h"

#include "sales/ui/UBotoesDialogo.h"

#include "core/Exception.h"
#include "core/NumberText.h"
#include "core/UConfig.h"
#include "core/UMensagens.h"
#include "core/uCalculo.h"
#include "shell/UVariaveisGlobais.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

TfrmPGTef::TfrmPGTef(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPGTef"));
    setWindowTitle(QStringLiteral("Tipo de Operação"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    // Null when the active client is not an ATEF. The dialog still opens then, and BtnOkClick
    // reports the absence when the operator confirms.
    Tef = dynamic_cast<ATEF *>(TefAtual);

    auto *layout = new QVBoxLayout(this);
    pgcOperacao = new QStackedWidget(this);
    pgcOperacao->setObjectName(QStringLiteral("pgcOperacao"));
    tsTipoOperacao = new QWidget(pgcOperacao);
    tsTipoOperacao->setObjectName(QStringLiteral("tsTipoOperacao"));
    auto *l1 = new QVBoxLayout(tsTipoOperacao);
    l1->addWidget(new QLabel(QStringLiteral("Selecione o Tipo de Operação"), tsTipoOperacao));
    lbTipoTef = new QListWidget(tsTipoOperacao);
    lbTipoTef->setObjectName(QStringLiteral("lbTipoTef"));
    lbTipoTef->setStyleSheet(QStringLiteral("QListWidget::item { height: 33px; }"));
    l1->addWidget(lbTipoTef);
    tsQtdeParcelas = new QWidget(pgcOperacao);
    tsQtdeParcelas->setObjectName(QStringLiteral("tsQtdeParcelas"));
    auto *l2 = new QVBoxLayout(tsQtdeParcelas);
    l2->addWidget(new QLabel(QStringLiteral("Informe a Qtde de Parcelas"), tsQtdeParcelas));
    l2->addWidget(new QLabel(QStringLiteral("Qtde de Parcelas"), tsQtdeParcelas));
    edtQtdeParcelas = new QLineEdit(tsQtdeParcelas);
    edtQtdeParcelas->setObjectName(QStringLiteral("edtQtdeParcelas"));
    // The validator lets a comma through, but BtnOkClick converts the text with toInt, so "1,5"
    // does not convert and counts as 0 instalments.
    edtQtdeParcelas->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,]*")), edtQtdeParcelas));
    l2->addWidget(edtQtdeParcelas);
    pgcOperacao->addWidget(tsTipoOperacao);
    pgcOperacao->addWidget(tsQtdeParcelas);
    layout->addWidget(pgcOperacao);

    pMensagem = new QFrame(this);
    pMensagem->setObjectName(QStringLiteral("pMensagem"));
    auto *l3 = new QVBoxLayout(pMensagem);
    lMensagemOperador = new QLabel(pMensagem);
    lMensagemOperador->setObjectName(QStringLiteral("lMensagemOperador"));
    lMensagemOperador->setAlignment(Qt::AlignCenter);
    lMensagemOperador->setWordWrap(true);
    l3->addWidget(lMensagemOperador);
    layout->addWidget(pMensagem);

    const TBotoesDialogo botoes = CriarBotoesDialogo(this, layout);
    BtnOk = botoes.Ok;
    BtnCancelar = botoes.Cancelar;

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(5);
    Timer1->setSingleShot(false);

    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(BtnCancelar, &QPushButton::clicked, this, [this] { BtnCancelarClick(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // The list and the edit hold the focus, so their Enter and Escape are caught by eventFilter
    // and sent to the dialog's own key handling.
    lbTipoTef->installEventFilter(this);
    edtQtdeParcelas->installEventFilter(this);
}

// Detaches the dialog from the client, which would otherwise keep a pointer to a destroyed object.
// The comparison leaves alone another visor set in the meantime.
TfrmPGTef::~TfrmPGTef()
{
    Timer1->stop();
    if (Tef && Tef->Visor() == this) {
        Tef->SetVisor(nullptr);
    }
}

void TfrmPGTef::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A caller may run Preparar before showing, and a dialog may be shown again; in both cases the
    // list and the operator's choice are not rebuilt.
    if (!m_preparado) {
        Preparar();
    }
}

void TfrmPGTef::Preparar()
{
    m_preparado = true;
    // Kept apart because BtnOkClick overwrites fQtdeParcelas with the count used. On a second
    // attempt the dialog still has to know whether the caller had left the count open.
    m_qtdeChamador = fQtdeParcelas;
    const int tipoCliente = TConfigIni::GetInstance()->TEF()->Tipo();
    if (tipoCliente == 1) {
        pMensagem->setVisible(true);
        setFixedHeight(424);
        if (Tef) {
            Tef->SetVisor(this);
        }
    } else {
        pMensagem->setVisible(false);
        setFixedHeight(195);
    }
    pgcOperacao->setCurrentWidget(tsTipoOperacao);
    lbTipoTef->clear();
    const int n = fQtdeParcelas;
    QString legenda;
    switch (fTipoCD) {
    case ttCredito:
        // A count of 1 leaves one entry, 0 offers the three kinds, and 3 leaves the two financed
        // ones. The same row therefore means different kinds, which is why the kind is later read
        // from the entry's text.
        if (n == 1) {
            lbTipoTef->addItem(QStringLiteral("1-À Vista"));
        } else if (n < 1) {
            lbTipoTef->addItems(
                {QStringLiteral("1-À Vista"), QStringLiteral("2-Financ. ADM"), QStringLiteral("3-Financ. Loja")});
        } else {
            lbTipoTef->addItems({QStringLiteral("2-Financ. ADM"), QStringLiteral("3-Financ. Loja")});
        }
        legenda = QStringLiteral("Tipo de Operação - Cartão Crédito");
        break;
    case ttDebito:
        if (n == 1) {
            lbTipoTef->addItem(QStringLiteral("1-À Vista"));
            // 30/12/1899 is day zero of a Delphi TDateTime, so a date stored as zero counts as no
            // date and does not offer the post-dated entry.
            if (fData.isValid() && fData.date() > QDate(1899, 12, 30)) {
                lbTipoTef->addItem(QStringLiteral("3-Pré-Datado"));
            }
        } else if (n < 1) {
            lbTipoTef->addItems(
                {QStringLiteral("1-À Vista"), QStringLiteral("2-Parcelamento"), QStringLiteral("3-Pré-Datado")});
        } else {
            // The only entry for a debit count above 1, so the timer confirms it without the
            // operator.
            lbTipoTef->addItem(QStringLiteral("2-Parcelamento"));
        }
        legenda = QStringLiteral("Tipo de Operação - Cartão Débito");
        break;
    case ttVoucher:
        lbTipoTef->addItem(QStringLiteral("1-À Vista"));
        legenda = QStringLiteral("Tipo de Operação - Voucher");
        break;
    case ttPrivateLabel:
        lbTipoTef->addItem(QStringLiteral("1-À Vista"));
        legenda = QStringLiteral("Tipo de Operação - Private Label");
        break;
    }
    setWindowTitle(legenda + QLatin1Char(' ') + CurrencyToTextF(fValorOperacao, ffCurrency, 2));
    // An open count starts as "00" and can be typed; a count given by the caller, such as 3, is
    // shown as "03" and locked.
    if (n <= 0) {
        edtQtdeParcelas->setText(QStringLiteral("00"));
        edtQtdeParcelas->setReadOnly(false);
    } else {
        edtQtdeParcelas->setText(QString::number(n).rightJustified(2, QLatin1Char('0')));
        edtQtdeParcelas->setReadOnly(true);
    }
    // A current row is needed before the timer fires, because BtnOkClick refuses to go on when no
    // row is selected.
    lbTipoTef->setCurrentRow(0);
    lbTipoTef->setFocus();
    PrimeiraVez = true;
    habilitarBotoes(true);
    // The automatic confirmation waits for the event loop, so Preparar and the show event finish
    // before a transaction can start.
    Timer1->start();
}

// The timer repeats, so it is stopped first to give one tick for each Preparar. With two or more
// entries the tick does nothing and the operator chooses.
void TfrmPGTef::Timer1Timer()
{
    Timer1->stop();
    if (lbTipoTef->count() == 1) {
        BtnOkClick();
    }
}

// Decides by the first character of the entry, not by its row. "3-Financ. Loja" gives toFL for
// credit while "3-Pré-Datado" gives toPD for debit. An empty text counts as "1", and vouchers and
// private label cards give toAV whatever the text.
UTEF::TTipoOperacao TfrmPGTef::TipoOperacaoDe(TTipoTransacao tipo, const QString &entrada)
{
    const QChar c = entrada.isEmpty() ? QLatin1Char('1') : entrada.at(0);
    if (tipo == ttCredito) {
        return c == QLatin1Char('2') ? UTEF::toFA : c == QLatin1Char('3') ? UTEF::toFL : UTEF::toAV;
    }
    if (tipo == ttDebito) {
        return c == QLatin1Char('2') ? UTEF::toPA : c == QLatin1Char('3') ? UTEF::toPD : UTEF::toAV;
    }
    return UTEF::toAV;
}

// More than appearance: BtnOkClick and BtnCancelarClick both return at once when their button is
// disabled, which also covers calls from the keyboard and the timer.
void TfrmPGTef::habilitarBotoes(bool habilitado)
{
    BtnOk->setEnabled(habilitado);
    BtnCancelar->setEnabled(habilitado);
}

void TfrmPGTef::BtnOkClick()
{
    Timer1->stop();
    // One transaction per confirmation: the timer's OK, a key or a click while one runs, or
    // after the dialog has its answer, start nothing.
    if (m_emTransacao || !BtnOk->isEnabled()) {
        return;
    }
    setResult(0);
    int resultado = 0;
    try {
        const int linha = lbTipoTef->currentRow();
        if (linha < 0) {
            ShowMessageBox(QStringLiteral("Selecione o Tipo de Operação"), windowTitle(), MsgFlags::Error);
            return;
        }
        bool ok = false;
        int qtde = edtQtdeParcelas->text().trimmed().toInt(&ok);
        if (!ok) {
            qtde = 0;
        }
        // Applies when the caller left the count open and a row after "1-À Vista" is chosen. The
        // first pass finds "00", turns to the instalment page and shows no message, thanks to
        // PrimeiraVez. Confirming there with "1" shows the minimum message and resets the field;
        // "3" goes on.
        if (m_qtdeChamador == 0 && linha != 0 && qtde < 2) {
            tsTipoOperacao->setVisible(false);
            pgcOperacao->setCurrentWidget(tsQtdeParcelas);
            if (!PrimeiraVez) {
                ShowMessageBox(QStringLiteral("O Parcelamento Mínimo é de 2 Vezes"), windowTitle(), MsgFlags::Error);
            }
            PrimeiraVez = false;
            edtQtdeParcelas->setText(QStringLiteral("00"));
            edtQtdeParcelas->setFocus();
            return;
        }
        if (linha != 0 && fValorOperacao < Currency(10)) {
            ShowMessageBox(QStringLiteral("O Valor Mínimo Parcelado deve ser igual ou superior a 10 Reais."),
                           windowTitle(), MsgFlags::Error);
            return;
        }
        // Both buttons go off before the client is called. The client can switch the cancel button
        // back on through HabilitarBotaoCancelar while it waits.
        habilitarBotoes(false);
        if (qtde <= 0) {
            qtde = 1;
        }
        fQtdeParcelas = qtde;
        // No remainder is spread over the instalments: Valor keeps the full amount, and the count
        // times ValorParcelas may differ from it by cents, as with 100.00 in 3.
        fValorParcelas = TCalculo::Arredondamento(fValorOperacao / Currency(qtde), -2);
        edtQtdeParcelas->setText(QString::number(qtde).rightJustified(2, QLatin1Char('0')));
        // Starts from an empty record so that nothing of a failed earlier attempt reaches the
        // client.
        Transacao = TTransacao();
        Transacao.NomeFormaPG = fNomeFormaPG;
        Transacao.Tipo = fTipoCD;
        Transacao.Valor = fValorOperacao;
        Transacao.COO = 0;
        Transacao.TipoOperacao = TipoOperacaoDe(fTipoCD, lbTipoTef->item(linha)->text());
        Transacao.NumeroParcelas = qtde;
        Transacao.ValorParcelas = fValorParcelas;
        Transacao.ValorTaxaServicos = Currency();
        Transacao.Data = fData;
        // Thrown inside the outer try, so a missing client ends like a client failure: text on the
        // panel, buttons back on, dialog still open.
        if (!Tef) {
            throw Exception(QStringLiteral("O cliente TEF não está ativo."));
        }
        m_emTransacao = true;
        bool aprovada = false;
        try {
            aprovada = Tef->EfetuaTransacao(Transacao);
        } catch (...) {
            // The flag has to be cleared on a failure too; if it stayed set, the check at the top
            // would refuse each later confirmation.
            m_emTransacao = false;
            throw;
        }
        m_emTransacao = false;
        if (aprovada) {
            fValorDesconto = Tef->GetDesconto();
            resultado = QDialog::Accepted;
        } else {
            resultado = QDialog::Rejected;
        }
    } catch (const Exception &e) {
        // The client's failure stays on the panel and in the log; the operator may try again.
        RegistrarFalhaTEF(e.message());
        lMensagemOperador->setText(e.message());
        pMensagem->setVisible(true);
        habilitarBotoes(true);
        return;
    } catch (const std::exception &) {
        habilitarBotoes(true);
        return;
    }
    if (resultado == QDialog::Accepted) {
        accept();
    } else {
        // A refusal without an exception closes the dialog as rejected, unlike a failure, which
        // leaves it open for another attempt. After an approval the buttons stay disabled, so a
        // late key cannot charge again.
        habilitarBotoes(true);
        reject();
    }
}

void TfrmPGTef::BtnCancelarClick()
{
    if (!BtnCancelar->isEnabled()) {
        return;
    }
    setResult(0);
    if (ShowMessageBox(QStringLiteral("Deseja Cancelar a Operação"), windowTitle(), MsgFlags::Question) !=
        MsgResult::Yes) {
        return;
    }
    // Checked after the question is answered, since the state may change while it is open. During
    // a pinpad wait the client is asked to cancel and the dialog stays; EfetuaTransacao then
    // returns or throws in BtnOkClick, which settles the result.
    if (m_emTransacao && Tef && Tef->AguardandoPinpad()) {
        Tef->CancelarOperacao();
        return;
    }
    Timer1->stop();
    reject();
}

// An empty text hides the panel, except for client type 1, where Preparar reserves the space and
// the panel stays visible.
void TfrmPGTef::MensagemOperador(const QString &texto)
{
    lMensagemOperador->setText(texto);
    pMensagem->setVisible(!texto.isEmpty() || TConfigIni::GetInstance()->TEF()->Tipo() == 1);
}

// Text meant for the customer is accepted because the interface requires it, and is not displayed
// here.
void TfrmPGTef::MensagemCliente(const QString &texto)
{
    Q_UNUSED(texto);
}

bool TfrmPGTef::BotaoCancelarHabilitado() const
{
    return BtnCancelar->isEnabled();
}

void TfrmPGTef::HabilitarBotaoCancelar(bool habilitado)
{
    BtnCancelar->setEnabled(habilitado);
}

void TfrmPGTef::keyPressEvent(QKeyEvent *event)
{
    if (!TeclaDialogo(
            event, {BtnOk, BtnCancelar}, [this] { BtnOkClick(); }, [this] { BtnCancelarClick(); })) {
        QDialog::keyPressEvent(event);
    }
}

bool TfrmPGTef::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *tecla = static_cast<QKeyEvent *>(event);
        const int k = tecla->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape) {
            keyPressEvent(static_cast<QKeyEvent *>(event));
            // Reports the key as handled, so the focused widget does not process it and pass it up
            // to the dialog a second time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
