/*
 * Asks for the card brand and, when fVFPe is set, for the authorisation code and NSU, as two pages
 * of one stacked widget with EtapaOperacao holding the current step. The first show runs Preparar,
 * which builds the brand list and the title from fTipoCD and fValorOperacao, so both must be set
 * before it. BtnOkClick moves from step to step and accepts at the last one, leaving the answers
 * in fBandeira, fCodigoAutorizacao and fNSU.
 */
#include "sales/ui/UfrmPGPos.h"

#include "core/Exception.h"
#include "core/NumberText.h"
#include "core/UCatalogoConfig.h"
#include "core/UMensagens.h"
#include "core/ui/EditEx.h"
#include "sales/ui/UBotoesDialogo.h"
#include "shell/UVariaveisGlobais.h"
#include "shell/ui/UBaseForm.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

TfrmPGPos::TfrmPGPos(QWidget *parent, TConexao *conector)
    : QDialog(parent), fConector(conector ? conector : ConexaoCompartilhada())
{
    setObjectName(QStringLiteral("frmPGPos"));
    setWindowTitle(QStringLiteral("Tipo de Operação"));
    // CustomizeWindowHint with only the title hint leaves out the close button, so a click there
    // cannot skip the question in BtnCancelarClick.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    auto *layout = new QVBoxLayout(this);
    pCartoes = new QStackedWidget(this);
    pCartoes->setObjectName(QStringLiteral("pCartoes"));
    cBandeira = new QWidget(pCartoes);
    cBandeira->setObjectName(QStringLiteral("cBandeira"));
    auto *l1 = new QVBoxLayout(cBandeira);
    lstBandeira = new QListWidget(cBandeira);
    lstBandeira->setObjectName(QStringLiteral("lstBandeira"));
    lstBandeira->setStyleSheet(QStringLiteral("QListWidget::item { height: 33px; }"));
    l1->addWidget(lstBandeira);
    cNSU = new QWidget(pCartoes);
    cNSU->setObjectName(QStringLiteral("cNSU"));
    auto *l2 = new QVBoxLayout(cNSU);
    l2->addWidget(new QLabel(QStringLiteral("Código Autorização"), cNSU));
    edtCodigoAutorizacao = new QLineEdit(cNSU);
    edtCodigoAutorizacao->setObjectName(QStringLiteral("edtCodigoAutorizacao"));
    EditEx_MakeUpperCase(edtCodigoAutorizacao);
    l2->addWidget(edtCodigoAutorizacao);
    l2->addWidget(new QLabel(QStringLiteral("NSU"), cNSU));
    edtCodigoPagamento = new QLineEdit(cNSU);
    edtCodigoPagamento->setObjectName(QStringLiteral("edtCodigoPagamento"));
    EditEx_MakeUpperCase(edtCodigoPagamento);
    l2->addWidget(edtCodigoPagamento);
    pCartoes->addWidget(cBandeira);
    pCartoes->addWidget(cNSU);
    layout->addWidget(pCartoes);
    const TBotoesDialogo botoes = CriarBotoesDialogo(this, layout);
    BtnOk = botoes.Ok;
    BtnCancelar = botoes.Cancelar;
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(BtnCancelar, &QPushButton::clicked, this, [this] { BtnCancelarClick(); });
    // The dialog must see Enter and Esc before these controls do; see eventFilter.
    for (QWidget *w : {static_cast<QWidget *>(lstBandeira), static_cast<QWidget *>(edtCodigoAutorizacao),
                       static_cast<QWidget *>(edtCodigoPagamento)}) {
        w->installEventFilter(this);
    }
}

TfrmPGPos::~TfrmPGPos() = default;

// All three conditions must hold for the short brand list. The state is compared first, so for a
// company outside CE the configuration is not read at all.
bool TfrmPGPos::ListaCurta(TConexao &conector)
{
    return Empresa.UF.toUpper() == QLatin1String("CE") && CfgInt(conector, Cfg::NFe_VersaoNFe) == 0 &&
           CfgBool(conector, Cfg::NFCe_ativado);
}

void TfrmPGPos::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Once only: a later show keeps the step, the chosen brand and the typed codes.
    if (!m_preparado) {
        Preparar();
    }
}

void TfrmPGPos::Preparar()
{
    m_preparado = true;
    lstBandeira->clear();
    lstBandeira->addItems({QStringLiteral("1-Visa"), QStringLiteral("2-Mastercard"),
                           QStringLiteral("3-American Express"), QStringLiteral("4-Sorocred")});
    // Stays false without a connection or when the configuration cannot be read, so the full list
    // is offered then. The short list has five entries (1 to 4 and 99), the full one ten.
    bool curta = false;
    try {
        curta = fConector && ListaCurta(*fConector);
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
    if (!curta) {
        lstBandeira->addItems({QStringLiteral("5-Diners Club"), QStringLiteral("6-Elo"), QStringLiteral("7-Hipercard"),
                               QStringLiteral("8-Aura"), QStringLiteral("9-Cabal")});
    }
    lstBandeira->addItem(QStringLiteral("99-Outros"));
    QString legenda;
    switch (fTipoCD) {
    case ttCredito:
        legenda = QStringLiteral("Tipo de Operação - Cartão Crédito");
        break;
    case ttDebito:
        legenda = QStringLiteral("Tipo de Operação - Cartão Débito");
        break;
    case ttVoucher:
        legenda = QStringLiteral("Tipo de Operação - Voucher");
        break;
    case ttPrivateLabel:
        legenda = QStringLiteral("Tipo de Operação - Private Label");
        break;
    }
    setWindowTitle(legenda + QLatin1Char(' ') + CurrencyToTextF(fValorOperacao, ffCurrency, 2));
    // Step and visible page must change together, because BtnOkClick decides by the step alone.
    // The first row is preselected, so Enter straight away chooses brand 1.
    EtapaOperacao = eoBandeira;
    pCartoes->setCurrentWidget(cBandeira);
    lstBandeira->setCurrentRow(0);
    lstBandeira->setFocus();
}

void TfrmPGPos::BtnOkClick()
{
    // Sets the result without closing the dialog; every early return below therefore leaves it at
    // 0 until accept() changes it.
    setResult(0);
    // With the cursor still in the authorisation box, OK confirms nothing; Enter there only leads
    // on to the NSU box.
    if (edtCodigoAutorizacao->hasFocus() && EtapaOperacao == eoNSU) {
        return;
    }
    try {
        if (EtapaOperacao == eoBandeira) {
            QListWidgetItem *item = lstBandeira->currentItem();
            if (!item) {
                ShowMessageBox(QStringLiteral("Selecione a Bandeira"), windowTitle(), MsgFlags::Error);
                lstBandeira->setFocus();
                return;
            }
            // The code is the number before the dash, not the row: "6-Elo" gives 6, and
            // "99-Outros" gives 99 whether it stands in row 4 of the short list or row 9 of the
            // full one. A new entry must keep this form, as text without a leading number would
            // give 0.
            fBandeira = item->text().section(QLatin1Char('-'), 0, 0).toInt();
            // Without fVFPe the brand is the whole answer, and fCodigoAutorizacao and fNSU are
            // left untouched.
            if (!fVFPe) {
                accept();
                return;
            }
            EtapaOperacao = eoNSU;
            pCartoes->setCurrentWidget(cNSU);
            edtCodigoAutorizacao->setFocus();
            return;
        }
        // Blanks alone count as empty. The boxes are tested in screen order, and the focus goes to
        // the first one lacking a value.
        if (edtCodigoAutorizacao->text().trimmed().isEmpty()) {
            ShowMessageBox(QStringLiteral("Informe o Código de Autorização."), windowTitle(), MsgFlags::Error);
            edtCodigoAutorizacao->setFocus();
            return;
        }
        if (edtCodigoPagamento->text().trimmed().isEmpty()) {
            ShowMessageBox(QStringLiteral("Informe o NSU."), windowTitle(), MsgFlags::Error);
            edtCodigoPagamento->setFocus();
            return;
        }
        // Stored only once both boxes have passed, so a refused OK never leaves half an answer; "
        // ab12 " becomes "AB12".
        fCodigoAutorizacao = edtCodigoAutorizacao->text().trimmed().toUpper();
        fNSU = edtCodigoPagamento->text().trimmed().toUpper();
        accept();
    } catch (const std::exception &) {
        setResult(0);
    }
}

void TfrmPGPos::BtnCancelarClick()
{
    setResult(0);
    // Any answer but Yes keeps the dialog open at its current step, with the typed values intact.
    if (ShowMessageBox(QStringLiteral("Deseja Cancelar a Operação"), windowTitle(), MsgFlags::Question) ==
        MsgResult::Yes) {
        reject();
    }
}

void TfrmPGPos::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Must come before TeclaDialogo, which would take this Enter as OK.
    if (enter && EtapaOperacao == eoNSU && edtCodigoAutorizacao->hasFocus()) {
        edtCodigoPagamento->setFocus();
        return;
    }
    // Esc is routed to BtnCancelarClick here; left to QDialog it would reject at once, without the
    // question.
    if (!TeclaDialogo(
            event, {BtnOk, BtnCancelar}, [this] { BtnOkClick(); }, [this] { BtnCancelarClick(); })) {
        QDialog::keyPressEvent(event);
    }
}

bool TfrmPGPos::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *tecla = static_cast<QKeyEvent *>(event);
        const int k = tecla->key();
        // Enter in the authorisation code box only moves on to the NSU box.
        if ((k == Qt::Key_Return || k == Qt::Key_Enter) && watched == edtCodigoAutorizacao) {
            edtCodigoPagamento->setFocus();
            return true;
        }
        // Enter and Esc go to the dialog's own handler and stop here, so the list or box does not
        // act on them too. Other keys reach the control as usual.
        if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape) {
            keyPressEvent(tecla);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
