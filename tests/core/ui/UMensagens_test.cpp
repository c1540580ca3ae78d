#include "core/UMensagens.h"
#include "core/ufrmStatus.h"
#include "core/ui/UfrmMensagemTime.h"

#include "ScriptedPresenter.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace Teste_UMensagens {

namespace {

// The real dialogs, with the scripted presenter put back afterwards for the other tests.
class RealDialogs : public ::testing::Test
{
protected:
    void SetUp() override { SetMessagePresenter(nullptr); }
    void TearDown() override { ScriptedPresenter::Install(); }
};

// Runs `step` once the modal dialog the next call opens is on screen.
void WhenShown(std::function<void()> step)
{
    QTimer::singleShot(0, qApp, std::move(step));
}

QPushButton *Btn(QWidget *w, const char *name)
{
    return w->findChild<QPushButton *>(QString::fromLatin1(name));
}

// One tick of the one-second countdown, without waiting for it.
void Tick(TfrmMensagemTime *frm)
{
    QMetaObject::invokeMethod(frm->findChild<QTimer *>(QStringLiteral("TimerFechar")), "timeout");
}

struct AutoCase
{
    int kind;
    int expected;
};

TEST_F(RealDialogs, TimedMessageAnswersItselfAtTheEndOfTheCountdown)
{
    const AutoCase cases[] = {{tmPerguntaAutomatico, MsgResult::Yes}, {tmAvisoAutomatico, MsgResult::No}};
    for (const AutoCase &c : cases) {
        QStringList seen;
        WhenShown([&seen] {
            TfrmMensagemTime *frm = TfrmMensagemTime::Atual();
            ASSERT_NE(frm, nullptr);
            for (int i = 0; i < 5; ++i) {
                seen << Btn(frm, "BtnOk")->text() + QLatin1Char('|') + Btn(frm, "BtnSair")->text();
                Tick(frm);
            }
        });
        EXPECT_EQ(ShowTimedMessage(QStringLiteral("Gravando..."), QStringLiteral("Aviso"), 5, nullptr, c.kind),
                  c.expected);
        const QStringList expected = {QStringLiteral("Ok (5s)|Sair (5s)"), QStringLiteral("Ok (4s)|Sair (4s)"),
                                      QStringLiteral("Ok (3s)|Sair (3s)"), QStringLiteral("Ok (2s)|Sair (2s)"),
                                      QStringLiteral("Ok (1s)|Sair (1s)")};
        EXPECT_EQ(seen, expected) << c.kind;
        EXPECT_EQ(TfrmMensagemTime::Atual(), nullptr);
    }
}

TEST_F(RealDialogs, TimedMessageShowsThePartsOfItsKind)
{
    struct Case
    {
        int kind;
        bool question;
        const char *focus;
    };
    const Case cases[] = {{tmAviso, false, nullptr},
                          {tmPergunta, true, "BtnCancel"},
                          {tmPerguntaAutomatico, true, "BtnOk"},
                          {tmAvisoAutomatico, false, "BtnSair"}};
    for (const Case &c : cases) {
        TfrmMensagemTime frm;
        frm.SetMensagem(QStringLiteral("Confirma?"));
        frm.FTipo = TTipoMensagem(c.kind);
        frm.show();
        QApplication::processEvents();
        EXPECT_EQ(frm.findChild<QLabel *>(QStringLiteral("lMensagem"))->text(), QStringLiteral("Confirma?"));
        EXPECT_EQ(frm.findChild<QWidget *>(QStringLiteral("imgPergunta"))->isVisible(), c.question);
        EXPECT_EQ(frm.findChild<QWidget *>(QStringLiteral("imgAviso"))->isVisible(), !c.question);
        EXPECT_EQ(frm.findChild<QWidget *>(QStringLiteral("lcPergunta"))->isVisible(), c.question);
        EXPECT_EQ(frm.findChild<QWidget *>(QStringLiteral("lcMensagem"))->isVisible(), !c.question);
        if (c.focus) {
            EXPECT_EQ(frm.focusWidget(), Btn(&frm, c.focus)) << c.kind;
        }
        frm.done(0);
    }
}

TEST_F(RealDialogs, TimedMessageWithoutIntervalStartsNoCountdown)
{
    TfrmMensagemTime frm;
    frm.FTipo = tmPerguntaAutomatico;
    frm.FBloquearTudo = true;
    frm.show();
    QApplication::processEvents();
    EXPECT_FALSE(frm.findChild<QTimer *>(QStringLiteral("TimerFechar"))->isActive());
    EXPECT_EQ(Btn(&frm, "BtnOk")->text(), QStringLiteral("Ok"));
    EXPECT_EQ(Btn(&frm, "BtnSair")->text(), QStringLiteral("Sair"));
    EXPECT_TRUE(Btn(&frm, "BtnOk")->isEnabled());
    EXPECT_TRUE(Btn(&frm, "BtnCancel")->isEnabled());
    EXPECT_TRUE(frm.isVisible());
    frm.done(0);
}

TEST_F(RealDialogs, QuestionLocksOkDuringTheCountdown)
{
    struct Case
    {
        bool lock;
        int expected; // after Enter, then Esc
    };
    const Case cases[] = {{false, MsgResult::No}, {true, MsgResult::No}};
    for (const Case &c : cases) {
        WhenShown([&c] {
            TfrmMensagemTime *frm = TfrmMensagemTime::Atual();
            ASSERT_NE(frm, nullptr);
            EXPECT_FALSE(Btn(frm, "BtnOk")->isEnabled());
            EXPECT_EQ(Btn(frm, "BtnCancel")->isEnabled(), !c.lock);
            QTest::keyClick(frm, Qt::Key_Return); // Ok is locked
            QTest::keyClick(frm, Qt::Key_Escape); // Cancelar, unless locked too
            EXPECT_EQ(frm->isVisible(), c.lock);
            if (c.lock) {
                EXPECT_FALSE(frm->close()); // Alt+F4 and the window manager do not close it
                for (int i = 0; i < 3; ++i) {
                    Tick(frm);
                }
                // Countdown over: all unlocked, plain captions, focus on Ok.
                EXPECT_TRUE(Btn(frm, "BtnOk")->isEnabled());
                EXPECT_EQ(Btn(frm, "BtnOk")->text(), QStringLiteral("Ok"));
                EXPECT_EQ(frm->focusWidget(), Btn(frm, "BtnOk"));
                QTest::keyClick(frm, Qt::Key_Escape);
            }
        });
        EXPECT_EQ(
            ShowTimedMessage(QStringLiteral("Excluir?"), QStringLiteral("Pergunta"), 3, nullptr, tmPergunta, c.lock),
            c.expected);
    }
}

TEST_F(RealDialogs, SecondTimedMessageReturnsZero)
{
    int inner = -1;
    WhenShown([&inner] {
        inner = ShowTimedMessage(QStringLiteral("Outra"), QStringLiteral("Aviso"), 0, nullptr, tmAviso);
        QTest::keyClick(TfrmMensagemTime::Atual(), Qt::Key_Return);
    });
    EXPECT_EQ(ShowTimedMessage(QStringLiteral("Uma"), QStringLiteral("Aviso"), 0, nullptr, tmAviso), MsgResult::No);
    EXPECT_EQ(inner, 0);
}

// A colour asked for paints the message's text; without one the window keeps its own.
TEST_F(RealDialogs, TimedMessageTakesTheColourAskedFor)
{
    for (const QColor &cor : {QColor(Qt::red), QColor()}) {
        QColor vista;
        QColor padrao;
        WhenShown([&] {
            TfrmMensagemTime *frm = TfrmMensagemTime::Atual();
            ASSERT_NE(frm, nullptr);
            auto *texto = frm->findChild<QLabel *>(QStringLiteral("lMensagem"));
            vista = texto->palette().color(QPalette::WindowText);
            padrao = frm->palette().color(QPalette::WindowText);
            QTest::keyClick(frm, Qt::Key_Return);
        });
        ShowTimedMessage(QStringLiteral("Erro"), QStringLiteral("Aviso"), 0, nullptr, tmAviso, false, cor);
        EXPECT_EQ(vista, cor.isValid() ? cor : padrao) << cor.name().toStdString();
    }
}

TEST_F(RealDialogs, MessageBoxIconsButtonsAndDefault)
{
    struct Case
    {
        int flags;
        bool firstDefault;
        QMessageBox::Icon icon;
        const char *defaultCaption;
        int expected; // Enter presses the default button
    };
    const Case cases[] = {
        {MsgFlags::Error, true, QMessageBox::Critical, "OK", MsgResult::Ok},
        {MsgFlags::Warning, true, QMessageBox::Warning, "OK", MsgResult::Ok},
        {MsgFlags::Information, true, QMessageBox::Information, "OK", MsgResult::Ok},
        {MsgFlags::Question, true, QMessageBox::Question, "Sim", MsgResult::Yes},
        {MsgFlags::Question, false, QMessageBox::Question, "Não", MsgResult::No},
        {MsgFlags::InformationYesNo, true, QMessageBox::Information, "Sim", MsgResult::Yes},
    };
    for (const Case &c : cases) {
        QString text;
        QString caption;
        QString def;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        WhenShown([&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            text = box->text();
            caption = box->windowTitle();
            icon = box->icon();
            def = box->defaultButton()->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        EXPECT_EQ(ShowMessageBox(QStringLiteral("Linha 1\rLinha 2"), QStringLiteral("Teste"), c.flags, c.firstDefault),
                  c.expected);
        EXPECT_EQ(text, QStringLiteral("Linha 1\nLinha 2"));
        EXPECT_EQ(caption, QStringLiteral("Teste"));
        EXPECT_EQ(icon, c.icon) << c.flags;
        EXPECT_EQ(def, QString::fromUtf8(c.defaultCaption)) << c.flags;
    }
}

TEST_F(RealDialogs, PasswordBoxTakesTwentyMaskedCharacters)
{
    WhenShown([] {
        QWidget *dlg = QApplication::activeModalWidget();
        ASSERT_NE(dlg, nullptr);
        auto *edit = dlg->findChild<QLineEdit *>(QStringLiteral("edtSenha"));
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        EXPECT_EQ(edit->selectedText(), QStringLiteral("velha"));
        QTest::keyClicks(edit, QStringLiteral("Senha123456789012345XYZ"));
        QTest::mouseClick(Btn(dlg, "btnOk"), Qt::LeftButton);
    });
    QString value;
    EXPECT_TRUE(
        InputPasswordBox(QStringLiteral("Autorização"), QStringLiteral("Senha:"), QStringLiteral("velha"), value));
    EXPECT_EQ(value, QStringLiteral("Senha123456789012345"));

    WhenShown([] {
        QWidget *dlg = QApplication::activeModalWidget();
        QTest::keyClicks(dlg->findChild<QLineEdit *>(QStringLiteral("edtSenha")), QStringLiteral("outra"));
        QTest::mouseClick(Btn(dlg, "btnCancelar"), Qt::LeftButton);
    });
    QString kept = QStringLiteral("antes");
    EXPECT_FALSE(InputPasswordQuery(QStringLiteral("Autorização"), QStringLiteral("Senha:"), kept));
    EXPECT_EQ(kept, QStringLiteral("antes"));
}

TEST_F(RealDialogs, InputBoxKeepsTheCaseTypedAndGivesTheDefaultWhenCancelled)
{
    WhenShown([] {
        QWidget *dlg = QApplication::activeModalWidget();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->objectName(), QStringLiteral("frmInputBox"));
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("E-mail"));
        EXPECT_EQ(dlg->findChild<QLabel *>(QStringLiteral("lblPrompt"))->text(),
                  QStringLiteral("Informe o email do contador."));
        auto *edit = dlg->findChild<QLineEdit *>(QStringLiteral("edtValor"));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
        EXPECT_EQ(edit->selectedText(), QStringLiteral("antigo"));
        QTest::keyClicks(edit, QStringLiteral("Contador@Exemplo.com"));
        QTest::mouseClick(Btn(dlg, "btnOk"), Qt::LeftButton);
    });
    EXPECT_EQ(
        InputBox(QStringLiteral("E-mail"), QStringLiteral("Informe o email do contador."), QStringLiteral("antigo")),
        QStringLiteral("Contador@Exemplo.com"));

    WhenShown([] {
        QWidget *dlg = QApplication::activeModalWidget();
        QTest::keyClicks(dlg->findChild<QLineEdit *>(QStringLiteral("edtValor")), QStringLiteral("outro"));
        QTest::mouseClick(Btn(dlg, "btnCancelar"), Qt::LeftButton);
    });
    EXPECT_EQ(InputBox(QStringLiteral("Negação"), QStringLiteral("Informe o motivo da negação."), QString()),
              QString());
}

QWidget *TopLevel(const char *name)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String(name)) {
            return w;
        }
    }
    return nullptr;
}

TEST(ufrmStatus, StatusWindowKeepsTextsUntilHidden)
{
    EXPECT_NO_THROW(HideStatus()); // nothing to hide
    ShowStatus(QStringLiteral("SAT"), QStringLiteral("Enviando venda..."));
    QWidget *w = TopLevel("frmStatus");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("lbl1"))->text(), QStringLiteral("SAT"));
    EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("lblStatus"))->text(), QStringLiteral("Enviando venda..."));
    ShowStatus(QString(), QStringLiteral("Aguardando retorno"));
    EXPECT_EQ(TopLevel("frmStatus"), w); // one window
    EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("lbl1"))->text(), QStringLiteral("SAT"));
    EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("lblStatus"))->text(), QStringLiteral("Aguardando retorno"));
    HideStatus();
    EXPECT_EQ(TopLevel("frmStatus"), nullptr);
}

TEST(ufrmStatus, ProgressKeepsItsFirstMaximum)
{
    EXPECT_NO_THROW(StepProgress(0));
    ShowProgress(QStringLiteral("Backup"), QStringLiteral("Copiando"), QStringLiteral("tabela 1"), 3);
    ShowProgress(QStringLiteral("Backup"), QString(), QStringLiteral("tabela 2"), 10);
    QWidget *w = TopLevel("frmProgresso");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Backup"));
    EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("lblTitulo"))->text(), QStringLiteral("Copiando"));
    EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("lblDetalhe"))->text(), QStringLiteral("tabela 2"));
    auto *gauge = w->findChild<QProgressBar *>(QStringLiteral("pbProgresso"));
    EXPECT_EQ(gauge->maximum(), 3);
    StepProgress(0);
    StepProgress(1);
    EXPECT_EQ(gauge->value(), 2);
    HideProgress();
    EXPECT_EQ(TopLevel("frmProgresso"), nullptr);
    EXPECT_NO_THROW(HideProgress());
}

// The window the user works in is active again once a status or progress window goes, even on a
// platform that activates every window it shows.
TEST(ufrmStatus, TheWorkingWindowIsActiveAgainWhenTheStatusGoes)
{
    struct Case
    {
        const char *janela;
        std::function<void()> mostrar;
        std::function<void()> esconder;
    };
    const Case cases[] = {
        {"frmStatus", [] { ShowStatus(QStringLiteral("NFCe"), QStringLiteral("Enviando...")); }, [] { HideStatus(); }},
        {"frmProgresso", [] { ShowProgress(QStringLiteral("Backup"), QStringLiteral("Copiando"), QString(), 2); },
         [] { HideProgress(); }},
    };
    QWidget trabalho;
    trabalho.setObjectName(QStringLiteral("trabalho"));
    trabalho.show();
    trabalho.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&trabalho));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.janela);
        c.mostrar();
        ASSERT_NE(TopLevel(c.janela), nullptr);
        c.esconder();
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), &trabalho);
    }
}

TEST(UMensagens, ScriptedPresenterAnswersBusinessCode)
{
    ScriptedPresenter &p = ScriptedPresenter::Install();
    p.answers.push_back(MsgResult::No);
    EXPECT_EQ(ShowMessageBox(QStringLiteral("Deseja continuar?"), QStringLiteral("Venda"), MsgFlags::Question),
              MsgResult::No);
    EXPECT_EQ(ShowMessageBox(QStringLiteral("Excluir?"), QStringLiteral("Venda"), MsgFlags::Question, false),
              MsgResult::No); // nothing queued: the default button
    ASSERT_EQ(p.shown.size(), 2);
    EXPECT_EQ(p.shown[1].flags, MsgFlags::Question | MsgFlags::DefaultButton2);
    EXPECT_EQ(ShowTimedMessage(QStringLiteral("Pronto"), QStringLiteral("SAT"), 3, nullptr, tmAvisoAutomatico),
              MsgResult::Yes);
    EXPECT_EQ(p.shown.last().kind, QStringLiteral("timed"));
}

} // namespace

} // namespace Teste_UMensagens
