// The application object's safety net: whatever a handler lets escape (an error of ours, a
// standard one, anything else) is written to the dated error log and shown, the event counts as
// not handled and the program goes on; a silent stop shows and logs nothing.
#include "ScriptedPresenter.h"
#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/UDataSet.h"
#include "shell/ui/UAplicacao.h"

#include <QDate>
#include <QEvent>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace Teste_UAplicacao {

namespace {

// An object whose handling of a user event runs what the test gives it.
class UAplicacao_Receptor : public QObject
{
public:
    std::function<void()> aoReceber;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User && aoReceber) {
            aoReceber();
            return true;
        }
        return QObject::event(e);
    }
};

class UAplicacaoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("KELMORA_HOME", home.path().toUtf8());
        presenter = &ScriptedPresenter::Install();
    }
    void TearDown() override { qunsetenv("KELMORA_HOME"); }
    static QString Log()
    {
        QFile f(ErrorLogFileName(QDate::currentDate()));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir home;
    ScriptedPresenter *presenter = nullptr;
};

TEST_F(UAplicacaoTest, WhatEscapesAHandlerIsLoggedAndShownAndTheEventLoopGoesOn)
{
    struct Case
    {
        const char *nome;
        std::function<void()> lancar;
        const char *texto; // nullptr: nothing shown nor logged
    };
    const Case cases[] = {
        {"an error of ours", [] { throw Exception(QStringLiteral("TfrmTeste.Handler: \rA conexão caiu.")); },
         "A conexão caiu."},
        {"a standard error", [] { throw std::runtime_error("falha padrão"); }, "falha padrão"},
        {"anything else", [] { throw 42; }, "Erro desconhecido"},
        {"a silent stop", [] { throw EAbort(QStringLiteral("parado")); }, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        presenter->shown.clear();
        QFile::remove(ErrorLogFileName(QDate::currentDate()));
        UAplicacao_Receptor receptor;
        receptor.aoReceber = c.lancar;
        QEvent evento(QEvent::User);
        EXPECT_FALSE(TAplicacao::Entregar(&receptor, &evento));
        if (!c.texto) {
            EXPECT_TRUE(presenter->shown.isEmpty());
            EXPECT_TRUE(Log().isEmpty());
            continue;
        }
        const QString texto = QString::fromUtf8(c.texto);
        ASSERT_EQ(1, presenter->shown.size());
        EXPECT_EQ(16, presenter->shown[0].flags);
        EXPECT_TRUE(presenter->shown[0].text.contains(texto)) << presenter->shown[0].text.toStdString();
        EXPECT_TRUE(Log().contains(texto)) << Log().toStdString();
        // Delivered again without the error, the same object works.
        receptor.aoReceber = [] {};
        EXPECT_TRUE(TAplicacao::Entregar(&receptor, &evento));
    }
}

// The way it happens in the program: a button's click handler raises.
TEST_F(UAplicacaoTest, AClickHandlerThatRaisesDoesNotEndTheProgram)
{
    QPushButton botao(QStringLiteral("Salvar"));
    botao.resize(90, 29);
    botao.show();
    int cliques = 0;
    QObject::connect(&botao, &QPushButton::clicked, [&cliques] {
        ++cliques;
        throw Exception(QStringLiteral("TfrmTeste.BtnOkClick\rServidor fora do ar."));
    });
    const QPointF meio(45, 14);
    QMouseEvent aperta(QEvent::MouseButtonPress, meio, botao.mapToGlobal(meio), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
    QMouseEvent solta(QEvent::MouseButtonRelease, meio, botao.mapToGlobal(meio), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
    TAplicacao::Entregar(&botao, &aperta);
    TAplicacao::Entregar(&botao, &solta);
    EXPECT_EQ(1, cliques);
    ASSERT_EQ(1, presenter->shown.size());
    EXPECT_TRUE(presenter->lastText().contains(QStringLiteral("Servidor fora do ar.")))
        << presenter->lastText().toStdString();
    EXPECT_TRUE(Log().contains(QStringLiteral("Servidor fora do ar.")));
}

} // namespace

} // namespace Teste_UAplicacao
