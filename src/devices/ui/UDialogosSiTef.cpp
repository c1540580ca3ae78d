#include "devices/ui/UDialogosSiTef.h"

#include "core/Exception.h"
#include "core/UMensagens.h"
#include "core/ui/UMDI.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>
#include <utility>

namespace {

// The window a dialog of the dialogue opens over: the one already modal (the waiting window of
// an administrative operation), else the active one, else the main window.
QWidget *UDialogosSiTef_Pai()
{
    if (QWidget *w = QApplication::activeModalWidget()) {
        return w;
    }
    if (QWidget *w = QApplication::activeWindow()) {
        return w;
    }
    return MDI.FormPai() ? MDI.FormPai()->window() : nullptr;
}

QPushButton *UDialogosSiTef_Botao(QWidget *pai, const char *nome, const QString &texto)
{
    auto *botao = new QPushButton(texto, pai);
    botao->setObjectName(QString::fromLatin1(nome));
    botao->setAutoDefault(false);
    return botao;
}

} // namespace

// ---- TfrmPerguntaTEF ----

TfrmPerguntaTEF::TfrmPerguntaTEF(const char *nome, QWidget *parent) : QDialog(parent)
{
    setObjectName(QString::fromLatin1(nome));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    pnlTitulo = new QLabel(this);
    pnlTitulo->setObjectName(QStringLiteral("pnlTitulo"));
    pnlTitulo->setFrameShape(QFrame::Panel);
    pnlTitulo->setFrameShadow(QFrame::Raised);
    pnlTitulo->setAlignment(Qt::AlignCenter);
    pnlTitulo->setWordWrap(true);
    pnlTitulo->setMinimumHeight(40);
    QFont fonte = pnlTitulo->font();
    fonte.setBold(true);
    pnlTitulo->setFont(fonte);

    btnConfirmar = UDialogosSiTef_Botao(this, "btnConfirmar", QStringLiteral("&Confirmar"));
    btnCancelar = UDialogosSiTef_Botao(this, "btnCancelar", QStringLiteral("Cancelar"));
    btnVoltar = UDialogosSiTef_Botao(this, "btnVoltar", QStringLiteral("&Voltar"));
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnVoltar, &QPushButton::clicked, this, [this] { done(ResultadoVoltarTEF); });
}

void TfrmPerguntaTEF::Montar(QWidget *centro)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pnlTitulo);
    layout->addWidget(centro, 1);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    botoes->addWidget(btnVoltar);
    layout->addLayout(botoes);
}

void TfrmPerguntaTEF::SetTitulo(const QString &titulo)
{
    pnlTitulo->setText(titulo);
}

void TfrmPerguntaTEF::keyPressEvent(QKeyEvent *event)
{
    if (!(event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            btnConfirmar->click();
            return;
        case Qt::Key_Escape:
            btnCancelar->click();
            return;
        default:
            break;
        }
    }
    QDialog::keyPressEvent(event);
}

// ---- TfrmSelecaoTEF ----

TfrmSelecaoTEF::TfrmSelecaoTEF(QWidget *parent) : TfrmPerguntaTEF("frmSelecaoTEF", parent)
{
    setWindowTitle(QStringLiteral("Menu Operação"));
    resize(560, 380);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    lbOpcoes = new QListWidget(Splitter1);
    lbOpcoes->setObjectName(QStringLiteral("lbOpcoes"));
    QFont fonte = lbOpcoes->font();
    fonte.setPointSize(14);
    fonte.setBold(true);
    lbOpcoes->setFont(fonte);
    mOpcoes = new QPlainTextEdit(Splitter1);
    mOpcoes->setObjectName(QStringLiteral("mOpcoes"));
    mOpcoes->setReadOnly(true);
    mOpcoes->hide();
    Splitter1->addWidget(lbOpcoes);
    Splitter1->addWidget(mOpcoes);
    Montar(Splitter1);

    connect(btnConfirmar, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmSelecaoTEF::SetOpcoes(const QStringList &opcoes)
{
    lbOpcoes->clear();
    lbOpcoes->addItems(opcoes);
}

int TfrmSelecaoTEF::ItemSelecionado() const
{
    return lbOpcoes->currentRow();
}

void TfrmSelecaoTEF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous()) {
        return;
    }
    const bool temLinhas = !mOpcoes->toPlainText().isEmpty();
    mOpcoes->setVisible(temLinhas);
    if (temLinhas) {
        const int memo = qMax(0, width() / 2 - 10);
        Splitter1->setSizes({qMax(0, Splitter1->width() - memo), memo});
    }
    lbOpcoes->setFocus();
    if (lbOpcoes->count() > 0) {
        lbOpcoes->setCurrentRow(0);
    }
}

// ---- TfrmObtemCampoTEF ----

TfrmObtemCampoTEF::TfrmObtemCampoTEF(QWidget *parent) : TfrmPerguntaTEF("frmObtemCampoTEF", parent)
{
    setWindowTitle(QStringLiteral("Obtém Campo"));
    if (!QCoreApplication::applicationName().isEmpty()) {
        setWindowTitle(QCoreApplication::applicationName());
    }
    resize(480, 160);

    edtResposta = new QLineEdit(this);
    edtResposta->setObjectName(QStringLiteral("edtResposta"));
    // A hidden field shows "*" for each character, whatever the style's own sign is.
    edtResposta->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    edtResposta->installEventFilter(this);
    QFont fonte = edtResposta->font();
    fonte.setPointSize(14);
    edtResposta->setFont(fonte);
    Montar(edtResposta);

    connect(btnConfirmar, &QPushButton::clicked, this, [this] { btnConfirmarClick(); });
}

void TfrmObtemCampoTEF::SetCampo(const TCampoTEF &campo, const QString &resposta)
{
    m_campo = campo;
    SetTitulo(campo.Titulo);
    edtResposta->setEchoMode(campo.Mascarado() ? QLineEdit::Password : QLineEdit::Normal);
    // The key filter decides what is typed; these keep a pasted text within the same rules.
    edtResposta->setMaxLength(campo.TamanhoMaximo > 0 ? campo.TamanhoMaximo : 32767);
    if (campo.Operacao == tcDouble || campo.Operacao == tcCMC7) {
        edtResposta->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,]*")), edtResposta));
    } else {
        edtResposta->setValidator(nullptr);
    }
    edtResposta->setText(campo.TextoInicial(resposta));
}

QString TfrmObtemCampoTEF::Resposta() const
{
    return edtResposta->text();
}

void TfrmObtemCampoTEF::btnConfirmarClick()
{
    const QString recusa = m_campo.ValidarConfirmacao(edtResposta->text());
    if (!recusa.isEmpty()) {
        ShowMessageBox(recusa, windowTitle(), MsgFlags::Information);
        edtResposta->setFocus();
        return;
    }
    accept();
}

void TfrmObtemCampoTEF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous()) {
        return;
    }
    edtResposta->setFocus();
    // The first key replaces what the field began with, as entering a field does.
    edtResposta->selectAll();
}

bool TfrmObtemCampoTEF::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == edtResposta && evento->type() == QEvent::KeyPress) {
        auto *tecla = static_cast<QKeyEvent *>(evento);
        const QString texto = tecla->text();
        // Only typed characters are filtered: moving, deleting and shortcuts pass.
        if (texto.size() == 1 && texto.at(0).isPrint()) {
            // A typed character replaces the selection: the length that counts is without it.
            QString atual = edtResposta->text();
            if (edtResposta->hasSelectedText()) {
                atual.remove(edtResposta->selectionStart(), edtResposta->selectedText().size());
            }
            if (!m_campo.AceitaCaractere(atual, texto.at(0))) {
                return true;
            }
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

// ---- TfrmSITEFMsg ----

TfrmSITEFMsg::TfrmSITEFMsg(ATEF &tef, std::function<bool()> operacao, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_tef(tef), m_operacao(std::move(operacao))
{
    setObjectName(QStringLiteral("frmSITEFMsg"));
    setFixedSize(420, 110);

    pnlMensagem = new QFrame(this);
    pnlMensagem->setObjectName(QStringLiteral("pnlMensagem"));
    pnlMensagem->setFrameShape(QFrame::Panel);
    pnlMensagem->setFrameShadow(QFrame::Raised);
    lblMensagem = new QLabel(QStringLiteral("Aguarde"), pnlMensagem);
    lblMensagem->setObjectName(QStringLiteral("lblMensagem"));
    lblMensagem->setAlignment(Qt::AlignCenter);
    lblMensagem->setWordWrap(true);
    QFont fonte = lblMensagem->font();
    fonte.setPointSize(14);
    fonte.setBold(true);
    lblMensagem->setFont(fonte);
    auto *dentro = new QVBoxLayout(pnlMensagem);
    dentro->addWidget(lblMensagem);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnlMensagem);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(5);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

TfrmSITEFMsg::~TfrmSITEFMsg()
{
    // The client must not keep a display that is gone.
    if (m_tef.Visor() == this) {
        m_tef.SetVisor(nullptr);
    }
}

void TfrmSITEFMsg::MensagemOperador(const QString &texto)
{
    lblMensagem->setText(texto);
    pnlMensagem->setVisible(!texto.isEmpty());
}

void TfrmSITEFMsg::MensagemCliente(const QString &) {}

void TfrmSITEFMsg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The operation runs once, on the first show.
    if (event->spontaneous() || m_iniciado) {
        return;
    }
    m_iniciado = true;
    m_tef.SetVisor(this);
    Timer1->start();
}

void TfrmSITEFMsg::Timer1Timer()
{
    bool ok = false;
    try {
        ok = m_operacao && m_operacao();
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), QStringLiteral("TEF"), MsgFlags::Error);
    } catch (const std::exception &e) {
        ShowMessageBox(QString::fromLocal8Bit(e.what()), QStringLiteral("TEF"), MsgFlags::Error);
    }
    m_terminado = true;
    if (m_tef.Visor() == this) {
        m_tef.SetVisor(nullptr);
    }
    done(ok ? QDialog::Accepted : QDialog::Rejected);
}

// The window closes only when the operation has ended: the client's own dialogue is the way
// to stop it.
void TfrmSITEFMsg::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmSITEFMsg::closeEvent(QCloseEvent *event)
{
    if (!m_terminado) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmSITEFMsg::reject()
{
    if (m_terminado) {
        QDialog::reject();
    }
}

// ---- TDialogosSiTef ----

IDialogosSiTef::TResposta TDialogosSiTef::SelecaoTEF(const QString &titulo, const QStringList &opcoes, int &item)
{
    TfrmSelecaoTEF frm(UDialogosSiTef_Pai());
    frm.SetTitulo(titulo);
    frm.SetOpcoes(opcoes);
    const int r = frm.exec();
    if (r == QDialog::Accepted) {
        item = frm.ItemSelecionado();
        return drConfirmar;
    }
    return r == ResultadoVoltarTEF ? drVoltar : drCancelar;
}

IDialogosSiTef::TResposta TDialogosSiTef::ObtemCampoTEF(const TCampoTEF &campo, QString &resposta)
{
    TfrmObtemCampoTEF frm(UDialogosSiTef_Pai());
    frm.SetCampo(campo, resposta);
    const int r = frm.exec();
    if (r == QDialog::Accepted) {
        resposta = frm.Resposta();
        return drConfirmar;
    }
    return r == ResultadoVoltarTEF ? drVoltar : drCancelar;
}

bool TDialogosSiTef::SITEFMsg(ATEF &tef, const std::function<bool()> &operacao)
{
    // Centred on the main window.
    QWidget *principal = MDI.FormPai() ? MDI.FormPai()->window() : UDialogosSiTef_Pai();
    TfrmSITEFMsg frm(tef, operacao, principal);
    return frm.exec() == QDialog::Accepted;
}

void InstalarDialogosSiTef()
{
    SetDialogosSiTef(std::make_unique<TDialogosSiTef>());
}
