// The NCM list and record screen on the shared NCM query, under the offscreen platform: a new
// NCM saved with both, one or no rule; the reversal natures kept in both rules; an exit rule
// refused leaving the entry rule as it was; three rules refused at loading; the adjustment
// dialog opened from the list; and the menu item.
#include "CstIcmsRegraCasos.h"
#include "ImpostosTeste.h"
#include "app/UTelas.h"
#include "core/ui/CategoryButtonsEx.h"
#include "core/ui/MainMenuEx.h"
#include "core/ui/UMenuItemEx.h"
#include "registries/ui/UNCM.h"
#include "registries/ui/UfrmAjustePorNCM.h"
#include "shell/ui/UMenuPrincipal.h"

#include <QMdiSubWindow>
#include <string>

namespace Teste_UNCM {

namespace {

class NCMTest : public ImpostosTeste
{
protected:
    void SetUp() override
    {
        ImpostosTeste::SetUp();
        if (TestDb::Available()) {
            dm->zqNcm->Open();
        }
    }

    TfchNCM *Ficha(const QString &ncm)
    {
        auto *l = Abrir<TlstNCM>();
        if (!l) {
            return nullptr;
        }
        if (ncm.isEmpty()) {
            Clica(l, "BtnAdd");
        } else {
            EXPECT_TRUE(l->IrPara(ncm));
            Clica(l, "BtnEdit");
        }
        return Tela<TfchNCM>();
    }
    static void Regra(int id, const char *ncm, const char *operacao, const char *resto)
    {
        TestDb::Exec(QStringLiteral("INSERT INTO %1 (idImposto, codNcm, operacao, cstICMS, pICMS, natCreditoEstPIS,"
                                    " natComtribuicaoEstPIS, natReceitaPIS) VALUES (%2, '%3', '%4', %5)")
                         .arg(T("impostos"), QString::number(id), QLatin1String(ncm), QLatin1String(operacao),
                              QLatin1String(resto)));
    }
    static QString RegraDe(const char *coluna, const char *ncm, const char *operacao)
    {
        return Lido(QStringLiteral("SELECT %1 FROM %2 WHERE codNcm = '%3' AND operacao = '%4'")
                        .arg(QLatin1String(coluna), T("impostos"), QLatin1String(ncm), QLatin1String(operacao)));
    }
    static QString Regras(const char *ncm)
    {
        return Lido(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE codNcm = '%2'").arg(T("impostos"), QLatin1String(ncm)));
    }
};

TEST_F(NCMTest, ANewNcmGetsARuleForEachPageWhoseIcmsCodeIsChosen)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *ncm;
        const char *entrada; // CST ICMS chosen on each page, "" for none
        const char *saida;
        const char *regras;
    };
    const Case cases[] = {
        {"19050000", "00", "60", "2"},
        {"19051000", "", "40", "1"},
        {"19052000", "", "", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ncm);
        TfchNCM *f = Ficha(QString());
        ASSERT_NE(nullptr, f);
        Digita(f, "edtCodigo", QString::fromLatin1(c.ncm));
        Digita(f, "edtDescricao", QStringLiteral("paes"));
        if (*c.entrada) {
            Escolhe(f, QStringLiteral("cbCstICMSEnt"), QString::fromLatin1(c.entrada));
            Valor(f, QStringLiteral("edtPICMSEnt"), 12);
        }
        if (*c.saida) {
            Escolhe(f, QStringLiteral("cbCstICMS"), QString::fromLatin1(c.saida));
            Escolhe(f, QStringLiteral("cbCstPIS"), QStringLiteral("01"));
            Valor(f, QStringLiteral("edtPPIS"), 1.65);
        }
        presenter->answers = {MsgResult::No};
        Clica(f, "BtnOk");
        EXPECT_FALSE(Aberto<TfchNCM>()) << presenter->lastText().toStdString();
        EXPECT_EQ(QString::fromLatin1(c.regras), Regras(c.ncm));
        EXPECT_EQ(QStringLiteral("PAES"),
                  Lido(QStringLiteral("SELECT descricao FROM %1 WHERE codNcm = '%2'").arg(T("ncm"), QLatin1String(c.ncm))));
        if (*c.entrada) {
            EXPECT_EQ(QString::fromLatin1(c.entrada), RegraDe("cstICMS", c.ncm, "E"));
            EXPECT_EQ(12.0, RegraDe("pICMS", c.ncm, "E").toDouble());
        }
        if (*c.saida) {
            EXPECT_EQ(QString::fromLatin1(c.saida), RegraDe("cstICMS", c.ncm, "S"));
            EXPECT_EQ(QStringLiteral("01"), RegraDe("cstPIS", c.ncm, "S"));
            EXPECT_EQ(1.65, RegraDe("pPIS", c.ncm, "S").toDouble());
            EXPECT_EQ(QStringLiteral("0"), RegraDe("natReceitaPIS", c.ncm, "S"));
        }
    }
}

TEST_F(NCMTest, TheRulesIcmsCodeIsShownInEitherStoredForm)
{
    REQUIRE_TEST_DB();
    for (const CstIcmsRegraCasos::Caso &c : CstIcmsRegraCasos::Casos) {
        SCOPED_TRACE(std::to_string(c.crt) + " " + c.gravado);
        Empresa.CRT = c.crt;
        TestDb::Exec(QStringLiteral("DELETE FROM %1").arg(T("impostos")));
        Regra(1, "12345678", "E", (QStringLiteral("'") + QLatin1String(c.gravado) + QStringLiteral("', 12, '', '', '0'"))
                                      .toLatin1()
                                      .constData());
        Regra(2, "12345678", "S", (QStringLiteral("'") + QLatin1String(c.gravado) + QStringLiteral("', 18, '', '', '0'"))
                                      .toLatin1()
                                      .constData());
        TfchNCM *f = Ficha(QStringLiteral("12345678"));
        ASSERT_NE(nullptr, f);
        EXPECT_EQ(QLatin1String(c.exibido), Codigo(f, QStringLiteral("cbCstICMSEnt")));
        EXPECT_EQ(QLatin1String(c.exibido), Codigo(f, QStringLiteral("cbCstICMS")));
        presenter->answers = {MsgResult::Yes};
        Clica(f, "BtnCancel");
        EXPECT_FALSE(Aberto<TfchNCM>());
        for (QMdiSubWindow *sw : area->subWindowList()) {
            sw->close();
        }
        Processar();
        if (dm->zqNcm->State() != TDataSetState::dsBrowse) {
            dm->zqNcm->Cancel();
        }
    }
}

TEST_F(NCMTest, TheReversalNaturesShowTheExitRulesCodeElseTheEntryRulesAndOkKeepsThemInBoth)
{
    REQUIRE_TEST_DB();
    // Credit nature: 101 on the exit rule, 102 on the entry rule. Contribution nature: only the
    // entry rule has one (the exit rule's is empty), which must survive the next Ok.
    Regra(21, "12345678", "E", "'00', 12, '102', '01', NULL");
    Regra(22, "12345678", "S", "'00', 18, '101', '', ''");
    TfchNCM *f = Ficha(QStringLiteral("12345678"));
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(QStringLiteral("101"), Codigo(f, QStringLiteral("cbNatCreditoEstPIS")));
    EXPECT_EQ(QStringLiteral("01"), Codigo(f, QStringLiteral("cbNatComtribuicaoEstPISEnt")));
    auto *nat = Ctl<TEditNumericEx>(f, QStringLiteral("edtNatReceitaPIS"));
    EXPECT_EQ(0.0, nat->Value()); // an empty revenue nature shows 0
    Clica(f, "BtnOk");
    EXPECT_FALSE(Aberto<TfchNCM>()) << presenter->lastText().toStdString();
    for (const char *op : {"E", "S"}) {
        SCOPED_TRACE(op);
        EXPECT_EQ(QStringLiteral("101"), RegraDe("natCreditoEstPIS", "12345678", op));
        EXPECT_EQ(QStringLiteral("01"), RegraDe("natComtribuicaoEstPIS", "12345678", op));
    }
    EXPECT_EQ(QStringLiteral("0"), RegraDe("natReceitaPIS", "12345678", "S"));
    EXPECT_EQ(QStringLiteral("2"), Regras("12345678"));
}

TEST_F(NCMTest, ARefusedExitRuleLeavesTheEntryRuleAndTheRecordAsTheyWere)
{
    REQUIRE_TEST_DB();
    Regra(31, "12345678", "E", "'00', 12, NULL, NULL, NULL");
    Recusar("impostos_recusa_saida", "BEFORE INSERT", "impostos", "NEW.operacao = 'S'");
    TfchNCM *f = Ficha(QStringLiteral("12345678"));
    ASSERT_NE(nullptr, f);
    Valor(f, QStringLiteral("edtPICMSEnt"), 7);
    Escolhe(f, QStringLiteral("cbCstICMS"), QStringLiteral("00"));
    Digita(f, "edtDescricao", QStringLiteral("RACAO SECA"));
    presenter->shown.clear();
    Clica(f, "BtnOk");
    ASSERT_TRUE(Aberto<TfchNCM>());
    EXPECT_TRUE(presenter->lastText().contains(QStringLiteral("recusado pelo teste"))) << presenter->lastText().toStdString();
    // What was written before the refusal is not left for another screen's commit.
    dm->ZConnection->Commit();
    EXPECT_EQ(12.0, RegraDe("pICMS", "12345678", "E").toDouble());
    EXPECT_EQ(QStringLiteral("1"), Regras("12345678"));
    EXPECT_EQ(QStringLiteral("RACAO"),
              Lido(QStringLiteral("SELECT descricao FROM %1 WHERE codNcm = '12345678'").arg(T("ncm"))));

    // Without the refusal the same screen saves both rules.
    TestDb::Exec(QStringLiteral("DROP TRIGGER `%1`.`impostos_recusa_saida`").arg(FichaProdutosTeste::Schema()));
    Clica(f, "BtnOk");
    EXPECT_FALSE(Aberto<TfchNCM>()) << presenter->lastText().toStdString();
    EXPECT_EQ(7.0, RegraDe("pICMS", "12345678", "E").toDouble());
    EXPECT_EQ(QStringLiteral("00"), RegraDe("cstICMS", "12345678", "S"));
    EXPECT_EQ(QStringLiteral("31"), RegraDe("idImposto", "12345678", "E"));
}

TEST_F(NCMTest, ThreeRulesAreRefusedAtLoadingAndNoRuleIsWritten)
{
    REQUIRE_TEST_DB();
    Regra(41, "12345678", "E", "'00', 12, NULL, NULL, NULL");
    Regra(42, "12345678", "S", "'00', 18, NULL, NULL, NULL");
    Regra(43, "12345678", "S", "'40', 0, NULL, NULL, NULL");
    presenter->shown.clear();
    TfchNCM *f = Ficha(QStringLiteral("12345678"));
    ASSERT_NE(nullptr, f);
    ASSERT_FALSE(presenter->shown.isEmpty());
    EXPECT_TRUE(presenter->shown.first().text.endsWith(QStringLiteral(" encontrada diverge de dois.")));
    EXPECT_EQ(nullptr, f->RegraEntrada());
    Escolhe(f, QStringLiteral("cbCstICMS"), QStringLiteral("60"));
    Clica(f, "BtnOk");
    EXPECT_TRUE(Aberto<TfchNCM>());
    EXPECT_EQ(QStringLiteral("3"), Regras("12345678"));
}

TEST_F(NCMTest, TheListOpensTheAdjustmentDialogModally)
{
    REQUIRE_TEST_DB();
    auto *l = Abrir<TlstNCM>();
    ASSERT_NE(nullptr, l);
    QString titulo;
    TlstNCM::ExecutarAjuste = [&titulo](QDialog &d) {
        titulo = d.windowTitle();
        return int(QDialog::Rejected);
    };
    Clica(l, "btnAjustePosicao");
    TlstNCM::ExecutarAjuste = nullptr;
    EXPECT_EQ(QStringLiteral("Ajuste por Posição do NCM"), titulo);
}

// Last: the table of screens registers rights that stay for the rest of the program.
TEST_F(NCMTest, TheMenuItemOpensTheList)
{
    REQUIRE_TEST_DB();
    auto *menu = new TMainMenuEx(janela.get());
    janela->setMenuBar(menu);
    auto *botoes = new TCategoryButtonsEx(janela.get());
    TMenuPrincipal m(janela.get(), menu, botoes);
    m.Conexao = dm->ZConnection;
    m.Direitos = [](const QString &) { return true; };
    m.Montar();
    RegistrarTelas(m);
    m.AplicarDireitos();
    TMenuItemEx *item = m.Item(QStringLiteral("NCMs1"));
    ASSERT_NE(nullptr, item);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    auto *l = Tela<TlstNCM>();
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(QStringLiteral("Lista de NCMs"), l->windowTitle());
}

} // namespace

} // namespace Teste_UNCM
