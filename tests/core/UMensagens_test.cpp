// The shared dialogs without a screen: the default presenter answers every question safely, a
// default factory (the widgets library's) is used when set, and an installed presenter is asked.
#include "ScriptedPresenter.h"
#include "core/UMensagens.h"

#include <gtest/gtest.h>

namespace Teste_UMensagens {

namespace {

class SemTela : public ::testing::Test
{
protected:
    void SetUp() override { SetMessagePresenter(nullptr); }
    void TearDown() override
    {
        SetDefaultMessagePresenter(nullptr);
        SetMessagePresenter(nullptr);
    }
};

TEST_F(SemTela, EveryQuestionGetsItsSafeAnswer)
{
    struct Case
    {
        const char *what;
        int got;
        int expected;
    };
    QString senha = QStringLiteral("antes");
    const Case cases[] = {
        {"warning box", ShowMessageBox(QStringLiteral("Atenção"), QStringLiteral("Aviso"), MsgFlags::Warning),
         MsgResult::Ok},
        {"yes/no box", ShowMessageBox(QStringLiteral("Excluir?"), QStringLiteral("Aviso"), MsgFlags::Question),
         MsgResult::No},
        {"timed warning", ShowTimedMessage(QStringLiteral("Gravado"), QStringLiteral("Aviso"), 3, nullptr, tmAviso),
         MsgResult::Yes},
        {"timed question", ShowTimedMessage(QStringLiteral("Gravar?"), QStringLiteral("Aviso"), 3, nullptr, tmPergunta),
         MsgResult::No},
        {"self-answering question",
         ShowTimedMessage(QStringLiteral("Gravar?"), QStringLiteral("Aviso"), 3, nullptr, tmPerguntaAutomatico),
         MsgResult::Yes},
        {"self-answering warning",
         ShowTimedMessage(QStringLiteral("Saindo"), QStringLiteral("Aviso"), 3, nullptr, tmAvisoAutomatico),
         MsgResult::No},
        {"password box", InputPasswordQuery(QStringLiteral("Senha"), QStringLiteral("Senha:"), senha) ? 1 : 0, 0},
        {"input box", InputQuery(QStringLiteral("Kit"), QStringLiteral("Qtde"), senha) ? 1 : 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.got, c.expected) << c.what;
    }
    EXPECT_EQ(senha, QStringLiteral("antes"));
}

TEST_F(SemTela, TheDefaultFactoryAndAnInstalledPresenterAreAsked)
{
    int criados = 0;
    SetDefaultMessagePresenter([&criados] {
        ++criados;
        return std::make_unique<ScriptedPresenter>();
    });
    SetMessagePresenter(nullptr);
    ShowMessageBox(QStringLiteral("um"), QString(), MsgFlags::Information);
    ShowMessageBox(QStringLiteral("dois"), QString(), MsgFlags::Information);
    EXPECT_EQ(criados, 1); // made once, then kept
    auto *padrao = dynamic_cast<ScriptedPresenter *>(&MessagePresenter());
    ASSERT_NE(padrao, nullptr);
    EXPECT_EQ(padrao->lastText(), QStringLiteral("dois"));

    ScriptedPresenter &roteiro = ScriptedPresenter::Install();
    roteiro.answers = {MsgResult::Yes};
    EXPECT_EQ(ShowMessageBox(QStringLiteral("Excluir?"), QString(), MsgFlags::Question), MsgResult::Yes);
    EXPECT_EQ(roteiro.shown.size(), 1);
    EXPECT_EQ(criados, 1);
}

TEST(UMensagens, ScriptedPresenterAnswersInputBoxes)
{
    ScriptedPresenter &p = ScriptedPresenter::Install();
    p.inputs.push_back(QStringLiteral("3"));
    QString value = QStringLiteral("1");
    EXPECT_TRUE(
        InputQuery(QStringLiteral("Lançamento de Kit."), QStringLiteral("Informe a Quantidade de Kits: "), value));
    EXPECT_EQ(value, QStringLiteral("3"));
    // Nothing queued: the box is cancelled, the value and the default stay.
    EXPECT_FALSE(InputQuery(QStringLiteral("Kit"), QStringLiteral("Qtde"), value));
    EXPECT_EQ(value, QStringLiteral("3"));
    EXPECT_EQ(InputBox(QStringLiteral("Cancelamento"), QStringLiteral("Informe o motivo do cancelamento."),
                       QStringLiteral("padrão")),
              QStringLiteral("padrão"));
    ASSERT_EQ(p.shown.size(), 3);
    EXPECT_EQ(p.shown[0].kind, QStringLiteral("input"));
    EXPECT_EQ(p.shown[0].caption, QStringLiteral("Lançamento de Kit."));
    EXPECT_EQ(p.shown[0].text, QStringLiteral("Informe a Quantidade de Kits: "));
    EXPECT_EQ(p.shown[0].initial, QStringLiteral("1"));
    EXPECT_EQ(p.shown[2].initial, QStringLiteral("padrão"));
}

} // namespace

} // namespace Teste_UMensagens
