// The cancel and correction-letter dialogs of an emitted note on the private server, through the
// UniNFe stand-in: the key shown, a short reason refused with the dialog open, a valid one
// cancelling the note and closing with OK; the letter dialog starting from the last letter's text.
#include "EventosNotaTeste.h"
#include "fiscal/ui/UfrmCancelaNFe.h"
#include "fiscal/ui/UfrmCartaCorrecao.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace Teste_UfrmCancelaNFe {

namespace {

class DialogosEventosNotaTest : public EventosNotaFixture
{
};

TEST_F(DialogosEventosNotaTest, CancelDialogShowsTheKeyRefusesAShortReasonAndCancels)
{
    REQUIRE_TEST_DB();
    ContaEstorno();
    const QString chave = Emitida(1);
    TfrmCancelaNFe d(nullptr, *dm->ZConnection, 1);
    d.show();
    EXPECT_EQ(chave, d.findChild<QLineEdit *>(QStringLiteral("edtChave"))->text());
    auto *motivo = d.findChild<QLineEdit *>(QStringLiteral("edtMotivo"));
    auto *gerar = d.findChild<QPushButton *>(QStringLiteral("btnGerar"));
    QTest::keyClicks(motivo, QStringLiteral("curto demais.."));
    QTest::mouseClick(gerar, Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("O motivo deve ter no mínimo 15 caracteres"), Mensagens());
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(QStringLiteral("Cancelamento de NFe"), presenter->shown.first().caption);
    QTest::keyClicks(motivo, QStringLiteral(" e agora longo"));
    presenter->shown.clear();
    QTest::mouseClick(gerar, Qt::LeftButton);
    EXPECT_EQ(QDialog::Accepted, d.result()) << Mensagens().toStdString();
    EXPECT_EQ(QStringLiteral("C"), Coluna(1, "stMov"));
    EXPECT_EQ(QStringLiteral("curto demais.. e agora longo"), Coluna(1, "motivoCancelamento"));
}

TEST_F(DialogosEventosNotaTest, LetterDialogStartsFromTheLastLettersText)
{
    REQUIRE_TEST_DB();
    Emitida(2);
    const QString texto = QStringLiteral("Endereco de entrega: numero 50");
    {
        TfrmCartaCorrecao d(nullptr, *dm->ZConnection, 2);
        d.show();
        auto *m = d.findChild<QPlainTextEdit *>(QStringLiteral("mTexto"));
        EXPECT_TRUE(m->toPlainText().isEmpty());
        m->setPlainText(texto);
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("btnGerar")), Qt::LeftButton);
        EXPECT_EQ(QDialog::Accepted, d.result()) << Mensagens().toStdString();
    }
    TfrmCartaCorrecao d(nullptr, *dm->ZConnection, 2);
    d.show();
    EXPECT_EQ(texto, d.findChild<QPlainTextEdit *>(QStringLiteral("mTexto"))->toPlainText());
    EXPECT_EQ(QStringLiteral("1"), Coluna(2, "numCCe"));
}

} // namespace

} // namespace Teste_UfrmCancelaNFe
