// The screens of the SiTef dialogue: the field entry's minimum length, hidden typing and
// character filter, the menu's choice, "Voltar" and Escape, and the waiting window that is the
// operator display while it runs an administrative operation, driven through the stand-in
// client library.
#include "TefTeste.h"
#include "core/Exception.h"
#include "devices/USITEF.h"
#include "devices/ui/UDialogosSiTef.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace Teste_UDialogosSiTef {

namespace {

// Runs `f` on the modal dialog of class T as soon as it is the one on top; the dialog must be
// closed when `f` returns (it is rejected otherwise, so that a failing test does not hang).
class AoAbrirDialogo
{
public:
    template <class T> void Quando(std::function<void(T *)> f)
    {
        m_timer = std::make_unique<QTimer>();
        m_timer->setInterval(1);
        QObject::connect(m_timer.get(), &QTimer::timeout, [this, f] {
            auto *d = qobject_cast<T *>(QApplication::activeModalWidget());
            if (!d || !d->isVisible()) {
                return;
            }
            m_timer->stop();
            ++vezes;
            f(d);
            if (d->isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                d->reject();
            }
        });
        m_timer->start();
    }
    int vezes = 0;

private:
    std::unique_ptr<QTimer> m_timer;
};

TCampoTEF Campo(int tipo, TOperacaoCampo operacao, int minimo = 0, int maximo = 0)
{
    TCampoTEF c;
    c.Titulo = QStringLiteral("Informe o campo");
    c.TipoCampo = tipo;
    c.Operacao = operacao;
    c.TamanhoMinimo = minimo;
    c.TamanhoMaximo = maximo;
    return c;
}

QLineEdit *Edit(QWidget *w)
{
    return w->findChild<QLineEdit *>(QStringLiteral("edtResposta"));
}

} // namespace

TEST(UDialogosSiTefUi, AFieldShorterThanItsMinimumIsRefusedAndStaysOpen)
{
    ScriptedPresenter &presenter = ScriptedPresenter::Install();
    TDialogosSiTef dialogos;
    AoAbrirDialogo ao;
    bool ficouAberto = false;
    ao.Quando<TfrmObtemCampoTEF>([&](TfrmObtemCampoTEF *d) {
        EXPECT_EQ(QStringLiteral("Informe o campo"), d->pnlTitulo->text());
        QLineEdit *e = Edit(d);
        QTest::keyClicks(e, QStringLiteral("123"));
        QTest::keyClick(e, Qt::Key_Return);
        ficouAberto = d->isVisible() && d->focusWidget() == e;
        QTest::keyClicks(e, QStringLiteral("4"));
        QTest::keyClick(e, Qt::Key_Return);
    });
    QString resposta;
    EXPECT_EQ(IDialogosSiTef::drConfirmar, dialogos.ObtemCampoTEF(Campo(0, tcString, 4, 6), resposta));
    EXPECT_EQ(1, ao.vezes);
    EXPECT_TRUE(ficouAberto);
    EXPECT_EQ(QStringLiteral("1234"), resposta);
    ASSERT_EQ(1, presenter.shown.size());
    EXPECT_EQ(QStringLiteral("O Tamanho Mínimo para este campo é: 4"), presenter.shown[0].text);
    EXPECT_EQ(QCoreApplication::applicationName(), presenter.shown[0].caption);
}

TEST(UDialogosSiTefUi, APasswordIsHiddenAndAnAmountStartsAtZero)
{
    struct Case
    {
        const char *nome;
        int tipo;
        TOperacaoCampo operacao;
        QString resposta;
        QLineEdit::EchoMode eco;
        QString inicio;
    };
    const Case cases[] = {
        {"senha", 500, tcString, QString(), QLineEdit::Password, QString()},
        {"senha em valor", 500, tcDouble, QStringLiteral("12"), QLineEdit::Password, QStringLiteral("12")},
        {"valor", 130, tcDouble, QStringLiteral("12"), QLineEdit::Normal, QStringLiteral("0,00")},
        {"texto", 0, tcString, QStringLiteral("ABC"), QLineEdit::Normal, QStringLiteral("ABC")},
    };
    for (const Case &c : cases) {
        TfrmObtemCampoTEF frm;
        frm.SetCampo(Campo(c.tipo, c.operacao), c.resposta);
        frm.show();
        QLineEdit *e = Edit(&frm);
        EXPECT_EQ(c.eco, e->echoMode()) << c.nome;
        EXPECT_EQ(c.inicio, e->text()) << c.nome;
        EXPECT_EQ(e, frm.focusWidget()) << c.nome;
        // What was there is replaced by the first key.
        QTest::keyClicks(e, QStringLiteral("77"));
        EXPECT_EQ(QStringLiteral("77"), frm.Resposta()) << c.nome;
        EXPECT_EQ(c.eco == QLineEdit::Password ? QStringLiteral("**") : QStringLiteral("77"), e->displayText())
            << c.nome;
    }
    TfrmObtemCampoTEF frm;
    EXPECT_EQ(QStringLiteral("frmObtemCampoTEF"), frm.objectName());
    EXPECT_EQ(QCoreApplication::applicationName(), frm.windowTitle());
}

TEST(UDialogosSiTefUi, AmountsAndChequeLinesTakeOnlyDigitsAndAllTakeNoMoreThanTheMaximum)
{
    struct Case
    {
        const char *nome;
        TOperacaoCampo operacao;
        int maximo;
        QString digitado;
        QString texto;
    };
    const Case cases[] = {
        {"valor", tcDouble, 0, QStringLiteral("12a,3x4 5"), QStringLiteral("12,345")},
        {"cheque", tcCMC7, 0, QStringLiteral("0012-3456/7"), QStringLiteral("001234567")},
        {"texto", tcString, 0, QStringLiteral("Ab 1-x"), QStringLiteral("Ab 1-x")},
        {"código de barras", tcBarCode, 0, QStringLiteral("78x9"), QStringLiteral("78x9")},
        {"texto no máximo", tcString, 3, QStringLiteral("abcde"), QStringLiteral("abc")},
        {"valor no máximo", tcDouble, 4, QStringLiteral("1,2345"), QStringLiteral("1,23")},
    };
    for (const Case &c : cases) {
        TfrmObtemCampoTEF frm;
        frm.SetCampo(Campo(0, c.operacao, 0, c.maximo), QString());
        frm.show();
        QLineEdit *e = Edit(&frm);
        QTest::keyClicks(e, c.digitado);
        EXPECT_EQ(c.texto, e->text()) << c.nome;
        // Backspace and moving pass even at the maximum.
        QTest::keyClick(e, Qt::Key_Home);
        QTest::keyClick(e, Qt::Key_End);
        QTest::keyClick(e, Qt::Key_Backspace);
        EXPECT_EQ(c.texto.chopped(1), e->text()) << c.nome;
    }
}

TEST(UDialogosSiTefUi, APastedTextKeepsTheSameRules)
{
    struct Case
    {
        const char *nome;
        TOperacaoCampo operacao;
        int maximo;
        QString colado;
        QString texto;
    };
    const Case cases[] = {
        {"valor com letra", tcDouble, 0, QStringLiteral("1a2"), QStringLiteral("0,00")},
        {"valor", tcDouble, 0, QStringLiteral("12,50"), QStringLiteral("12,50")},
        {"texto além do máximo", tcString, 2, QStringLiteral("abc"), QStringLiteral("ab")},
    };
    for (const Case &c : cases) {
        TfrmObtemCampoTEF frm;
        frm.SetCampo(Campo(0, c.operacao, 0, c.maximo), QString());
        frm.show();
        QApplication::clipboard()->setText(c.colado);
        Edit(&frm)->paste();
        EXPECT_EQ(c.texto, frm.Resposta()) << c.nome;
    }
}

TEST(UDialogosSiTefUi, TheMenuGivesTheChosenIndex)
{
    TDialogosSiTef dialogos;
    AoAbrirDialogo ao;
    ao.Quando<TfrmSelecaoTEF>([&](TfrmSelecaoTEF *d) {
        EXPECT_EQ(QStringLiteral("Menu Operação"), d->windowTitle());
        EXPECT_EQ(QStringLiteral("Selecione a forma"), d->pnlTitulo->text());
        EXPECT_EQ(3, d->lbOpcoes->count());
        EXPECT_EQ(QStringLiteral("Debito"), d->lbOpcoes->item(1)->text());
        EXPECT_EQ(0, d->lbOpcoes->currentRow());
        EXPECT_EQ(d->lbOpcoes, d->focusWidget());
        EXPECT_FALSE(d->mOpcoes->isVisible()); // nothing for the memo
        QTest::keyClick(d->lbOpcoes, Qt::Key_Down);
        QTest::keyClick(d->lbOpcoes, Qt::Key_Down);
        QTest::keyClick(d->lbOpcoes, Qt::Key_Return);
    });
    int item = -1;
    EXPECT_EQ(IDialogosSiTef::drConfirmar,
              dialogos.SelecaoTEF(QStringLiteral("Selecione a forma"),
                                  {QStringLiteral("Credito"), QStringLiteral("Debito"), QStringLiteral("Voucher")},
                                  item));
    EXPECT_EQ(1, ao.vezes);
    EXPECT_EQ(2, item);
}

TEST(UDialogosSiTefUi, EscapeCancelsAndVoltarGoesBack)
{
    struct Case
    {
        const char *nome;
        bool escape; // else "&Voltar"
        IDialogosSiTef::TResposta resposta;
    };
    const Case cases[] = {
        {"Escape", true, IDialogosSiTef::drCancelar},
        {"Voltar", false, IDialogosSiTef::drVoltar},
    };
    for (const Case &c : cases) {
        TDialogosSiTef dialogos;
        AoAbrirDialogo ao;
        const auto responder = [&c](QDialog *d, QWidget *foco) {
            QTest::keyClicks(foco, QStringLiteral("9"));
            if (c.escape) {
                QTest::keyClick(foco, Qt::Key_Escape);
            } else {
                QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("btnVoltar")), Qt::LeftButton);
            }
        };
        ao.Quando<TfrmSelecaoTEF>([&](TfrmSelecaoTEF *d) { responder(d, d->lbOpcoes); });
        int item = 7;
        EXPECT_EQ(c.resposta, dialogos.SelecaoTEF(QStringLiteral("Menu"), {QStringLiteral("A")}, item)) << c.nome;
        EXPECT_EQ(7, item) << c.nome;

        ao.Quando<TfrmObtemCampoTEF>([&](TfrmObtemCampoTEF *d) { responder(d, Edit(d)); });
        QString resposta = QStringLiteral("antes");
        EXPECT_EQ(c.resposta, dialogos.ObtemCampoTEF(Campo(0, tcString), resposta)) << c.nome;
        EXPECT_EQ(QStringLiteral("antes"), resposta) << c.nome;
        EXPECT_EQ(2, ao.vezes) << c.nome;
    }
}

TEST(UDialogosSiTefUi, TheProgramsDialogsAreInstalledByItsStart)
{
    std::unique_ptr<IDialogosSiTef> antes = SetDialogosSiTef(nullptr);
    InstalarDialogosSiTef();
    EXPECT_NE(nullptr, dynamic_cast<TDialogosSiTef *>(DialogosSiTef()));
    SetDialogosSiTef(std::move(antes));
}

class UDialogosSiTefTest : public TefTeste
{
protected:
    void SetUp() override
    {
        TefTeste::SetUp();
        if (TestDb::Available()) {
            SetDialogosSiTef(std::make_unique<TDialogosSiTef>());
        }
    }
    void TearDown() override
    {
        cliente.reset();
        SetDialogosSiTef(nullptr);
        TefTeste::TearDown();
    }

    // The client started on a stand-in that plays these administrative dialogues in turn.
    void Iniciar(const QList<QStringList> &dialogos)
    {
        QStringList cenario{QStringLiteral("configura=0"), QStringLiteral("pinpad=0")};
        for (const QStringList &d : dialogos) {
            cenario << QStringLiteral("transacao") << QStringLiteral("inicia=10000");
            for (const QString &comando : d.mid(1)) {
                cenario << QStringLiteral("cmd=") + comando;
            }
            cenario << QStringLiteral("fim=") + d.first();
        }
        sitef->Escrever(QStringLiteral("cenario.txt"), cenario.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        cliente = std::make_unique<TSITEF>(*conexao);
        ASSERT_TRUE(cliente->IdentificacaoAutomacaoComercial(QStringLiteral("Kelmora"), QStringLiteral("0.1.0.0")));
        ASSERT_TRUE(cliente->InicializaDia());
    }

    std::unique_ptr<TSITEF> cliente;
};

TEST_F(UDialogosSiTefTest, TheWaitingWindowIsTheOperatorDisplayWhileTheOperationRuns)
{
    REQUIRE_TEST_DB();
    Iniciar({{QStringLiteral("0"), QStringLiteral("1|0|0|0|1|Escolha o comprovante"),
              QStringLiteral("21|0|0|0|1|1:Ultimo;2:Outro;"), QStringLiteral("0|121|0|0|1|VIA CLIENTE"),
              QStringLiteral("0|122|0|0|1|VIA LOJA")}});
    AoAbrirDialogo ao;
    TfrmSITEFMsg *aguarde = nullptr;
    QString mensagem;
    ao.Quando<TfrmSelecaoTEF>([&](TfrmSelecaoTEF *d) {
        // The menu opens over the waiting window, which shows the client's message meanwhile.
        aguarde = qobject_cast<TfrmSITEFMsg *>(d->parentWidget());
        if (aguarde) {
            mensagem = aguarde->lblMensagem->text();
            EXPECT_TRUE(aguarde->isVisible());
            EXPECT_TRUE(aguarde->windowFlags() & Qt::FramelessWindowHint);
            EXPECT_EQ(static_cast<IVisorTEF *>(aguarde), cliente->Visor());
        }
        QTest::keyClick(d->lbOpcoes, Qt::Key_Return);
    });
    EXPECT_TRUE(cliente->ReimpressaoCupom());
    EXPECT_EQ(1, ao.vezes);
    ASSERT_NE(nullptr, aguarde);
    EXPECT_EQ(QStringLiteral("Escolha o comprovante"), mensagem);
    EXPECT_EQ(QStringList{QStringLiteral("Resposta|21|0|0|1")},
              sitef->Linhas(QStringLiteral("registro.txt")).filter(QStringLiteral("Resposta|")));
    // The window is gone, and so is the display.
    EXPECT_EQ(nullptr, cliente->Visor());
    EXPECT_EQ(tiReimpressao, cliente->TipoImpressao);
    EXPECT_EQ((QStringList{QStringLiteral("VIA CLIENTE"), QStringLiteral("VIA LOJA")}),
              cliente->GetImpressao(QString()));
}

TEST_F(UDialogosSiTefTest, TheWaitingWindowClosesWithTheOperationsResult)
{
    REQUIRE_TEST_DB();
    Iniciar({});
    struct Case
    {
        const char *nome;
        std::function<bool()> operacao;
        bool resultado;
        QString mensagem;
    };
    const Case cases[] = {
        {"aprovada", [] { return true; }, true, QString()},
        {"recusada", [] { return false; }, false, QString()},
        {"com erro", []() -> bool { throw Exception(QStringLiteral("A CliSiTef não respondeu.")); }, false,
         QStringLiteral("A CliSiTef não respondeu.")},
    };
    TDialogosSiTef dialogos;
    for (const Case &c : cases) {
        presenter->shown.clear();
        QString rotulo;
        IVisorTEF *visor = nullptr;
        const bool ok = dialogos.SITEFMsg(*cliente, [&] {
            auto *janela = qobject_cast<TfrmSITEFMsg *>(QApplication::activeModalWidget());
            rotulo = janela ? janela->lblMensagem->text() : QString();
            visor = cliente->Visor();
            // Escape does not close the window while its operation runs.
            if (janela) {
                QTest::keyClick(janela, Qt::Key_Escape);
                EXPECT_TRUE(janela->isVisible()) << c.nome;
            }
            return c.operacao();
        });
        EXPECT_EQ(c.resultado, ok) << c.nome;
        EXPECT_EQ(QStringLiteral("Aguarde"), rotulo) << c.nome;
        EXPECT_NE(nullptr, visor) << c.nome;
        EXPECT_EQ(nullptr, cliente->Visor()) << c.nome;
        if (c.mensagem.isEmpty()) {
            EXPECT_TRUE(presenter->shown.isEmpty()) << c.nome;
        } else {
            ASSERT_EQ(1, presenter->shown.size()) << c.nome;
            EXPECT_EQ(c.mensagem, presenter->shown[0].text) << c.nome;
            EXPECT_EQ(MsgFlags::Error, presenter->shown[0].flags) << c.nome;
        }
    }
}

} // namespace Teste_UDialogosSiTef
