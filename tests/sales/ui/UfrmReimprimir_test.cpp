// The retry question of the card receipts under the offscreen platform: its caption, size,
// controls and focus, "Não" ending the attempts and "Sim" trying again, driven through the
// receipts of a sale whose printer fails.
#include "../devices/DispositivosFalsos.h"
#include "MiniImpressoraGravadora.h"
#include "ScriptedPresenter.h"
#include "TefRoteiro.h"
#include "core/UConexao.h"
#include "devices/UMiniImpressora.h"
#include "sales/URecibosVenda.h"
#include "sales/uVenda.h"
#include "sales/ui/UfrmReimprimir.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace Teste_UfrmReimprimir {

namespace {

// Answers the next question shown with `botao` ("btnSim" or "btnNao"), after `verificar` looked
// at the dialog.
void UfrmReimprimirTest_Responder(const char *botao, std::function<void(TfrmReimprimir &)> verificar = {})
{
    QTimer::singleShot(0, [botao, verificar] {
        auto *dlg = qobject_cast<TfrmReimprimir *>(QApplication::activeModalWidget());
        ASSERT_NE(nullptr, dlg);
        if (verificar) {
            verificar(*dlg);
        }
        dlg->findChild<QPushButton *>(QLatin1String(botao))->click();
    });
}

} // namespace

class UfrmReimprimirTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptedPresenter::Install();
        config.Mini()->SetFabricante(int(TImpressoras::impEpsonPOS));
        anterior = SetPerguntaReimprimir(&TfrmReimprimir::Perguntar);
        venda.NewVenda();
        tef.Comprovante = QStringList{QStringLiteral("VIA CLIENTE")};
        impressora->ErroAoImprimir = QStringLiteral("sem papel");
    }
    void TearDown() override
    {
        SetPerguntaReimprimir(anterior);
        SetMessagePresenter(nullptr);
    }

    TConfigTeste config;
    TConexao conexao;
    TVenda venda{&conexao, TModoVenda::VendaBalcao};
    TTefRoteiro tef;
    TImpressoraDeTeste impressora;
    TPerguntaReimprimir anterior;
};

TEST_F(UfrmReimprimirTest, NaoGivesUpWithTheErrorKept)
{
    bool visto = false;
    UfrmReimprimirTest_Responder("btnNao", [&visto](TfrmReimprimir &dlg) {
        visto = true;
        EXPECT_EQ(QStringLiteral("Impressão TEF"), dlg.windowTitle());
        EXPECT_EQ(QSize(353, 80), dlg.size());
        EXPECT_EQ(QStringLiteral("Deseja continuar a impressão do Comprovante?"),
                  dlg.findChild<QLabel *>(QStringLiteral("lMensagem"))->text());
        EXPECT_EQ(dlg.btnSim, dlg.focusWidget());
        EXPECT_TRUE(dlg.btnNao->isEnabled());
    });
    const TReturnBoolean r = TRecibosVenda(venda, &tef).ImprimirTEF(QStringLiteral("000123"));
    EXPECT_TRUE(visto);
    EXPECT_TRUE(r.Value);
    EXPECT_TRUE(r.HasError);
}

TEST_F(UfrmReimprimirTest, SimTriesTheReprintAgain)
{
    // "Sim" to the first question, "Não" to the second.
    UfrmReimprimirTest_Responder("btnSim");
    int perguntas = 0;
    SetPerguntaReimprimir([&perguntas](const QString &m, bool n) {
        if (++perguntas == 2) {
            UfrmReimprimirTest_Responder("btnNao");
        }
        return TfrmReimprimir::Perguntar(m, n);
    });
    TRecibosVenda(venda, &tef).ReimprimirTEF();
    EXPECT_EQ(2, perguntas);
    EXPECT_EQ((QStringList{QStringLiteral("ReimpressaoCupom"), QStringLiteral("GetImpressao()"),
                           QStringLiteral("GetImpressao()")}),
              tef.Chamadas);
}

} // namespace Teste_UfrmReimprimir
