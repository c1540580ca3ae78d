// The CFOP list and record screen on the shared CFOP query, under the offscreen platform: the
// lists by the code's direction, the rates that the CST opens and the zeros Ok stores in the
// others, a code of the other regime kept as stored, "Apagar imposto" written with the save
// (and not on Cancelar), a refused record save leaving no rule behind, and the menu item.
#include "CstIcmsRegraCasos.h"
#include "ImpostosTeste.h"
#include "app/UTelas.h"
#include "core/CodedItems.h"
#include "core/ui/CategoryButtonsEx.h"
#include "core/ui/MainMenuEx.h"
#include "core/ui/UMenuItemEx.h"
#include "registries/Cst.h"
#include "registries/ui/UCFOP.h"
#include "shell/ui/UMenuPrincipal.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <string>
#include <QTimer>
#include "core/ui/UlstAuxiliar.h"
#include "core/ui/DBGridEx.h"

namespace Teste_UCFOP {

namespace {

class CFOPTest : public ImpostosTeste
{
protected:
    void SetUp() override
    {
        ImpostosTeste::SetUp();
        if (TestDb::Available()) {
            dm->zqCFOPs->Open();
        }
    }

    // Opens the record screen from the list: on the row of `cfop`, or on a new row.
    TfchCFOP *Ficha(const QString &cfop)
    {
        auto *l = Abrir<TlstCFOP>();
        if (!l) {
            return nullptr;
        }
        if (cfop.isEmpty()) {
            Clica(l, "BtnAdd");
        } else {
            EXPECT_TRUE(l->IrPara(cfop));
            Clica(l, "BtnEdit");
        }
        return Tela<TfchCFOP>();
    }
    static void Regra(const QString &valores)
    {
        TestDb::Exec(QStringLiteral("INSERT INTO %1 (idImposto, codCfop, cstICMS, pRedICMS, pICMS, pRedICMSST,"
                                    " pAgrICMSST, pICMSST, cstPIS, pPIS, cstCOFINS, pCOFINS, cstIPI, pIPI) VALUES (%2)")
                         .arg(T("impostos"), valores));
    }
    static QString RegraDe(const char *coluna, const char *cfop)
    {
        return Lido(QStringLiteral("SELECT %1 FROM %2 WHERE codCfop = '%3'")
                        .arg(QLatin1String(coluna), T("impostos"), QLatin1String(cfop)));
    }
    static QStringList Tipos(TComboBoxEx2 *cb)
    {
        QStringList l;
        for (const QString &i : cb->Items()) {
            l << BracketCode(i).trimmed();
        }
        return l;
    }
};

TEST_F(CFOPTest, TheListsFollowTheDirectionOfTheCode)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *cfop;
        QStringList naturezas; // codes of the nature list after its head entry
        QStringList pis;
        bool credito, contribuicao; // the reversal-nature combos enabled
    };
    const Case cases[] = {
        {"5102", {QStringLiteral("1"), QStringLiteral("4")}, ListarCstPisCofinsSaida(), true, false},
        {"1102", {QStringLiteral("2"), QStringLiteral("3")}, ListarCstPisCofinsEntrada(), false, true},
        {"", {QStringLiteral("2"), QStringLiteral("3")}, {}, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cfop);
        TfchCFOP *f = Ficha(QString::fromLatin1(c.cfop));
        ASSERT_NE(nullptr, f);
        auto *nat = Ctl<TComboBoxEx2>(f, QStringLiteral("cbNatOp"));
        EXPECT_EQ(QStringLiteral("- Sem natureza de operação"), nat->Items().value(0));
        EXPECT_EQ(c.naturezas, Tipos(nat).mid(1));
        EXPECT_EQ(TCst::Icms(), Ctl<TComboBoxEx2>(f, QStringLiteral("cbCstICMS"))->Items());
        EXPECT_EQ(c.pis, Ctl<TComboBoxEx2>(f, QStringLiteral("cbCstPIS"))->Items());
        EXPECT_EQ(c.pis, Ctl<TComboBoxEx2>(f, QStringLiteral("cbCstCOFINS"))->Items());
        for (const char *n : {"cbNatCreditoEstPIS", "cbNatCreditoEstCOFINS"}) {
            EXPECT_EQ(c.credito, Ctl<TComboBoxEx2>(f, QString::fromLatin1(n))->isEnabled()) << n;
        }
        for (const char *n : {"cbNatComtribuicaoEstPIS", "cbNatComtribuicaoEstCOFINS"}) {
            EXPECT_EQ(c.contribuicao, Ctl<TComboBoxEx2>(f, QString::fromLatin1(n))->isEnabled()) << n;
        }
        if (QByteArray(c.cfop) == "5102") {
            EXPECT_EQ(ListarTiposCredito(), Ctl<TComboBoxEx2>(f, QStringLiteral("cbNatCreditoEstPIS"))->Items());
            EXPECT_EQ(ListarCstIpiSaida(), Ctl<TComboBoxEx2>(f, QStringLiteral("cbCstIPI"))->Items());
        } else if (QByteArray(c.cfop) == "1102") {
            EXPECT_EQ(ListarCodigosContribuicao(),
                      Ctl<TComboBoxEx2>(f, QStringLiteral("cbNatComtribuicaoEstPIS"))->Items());
            EXPECT_EQ(ListarCstIpiEntrada(), Ctl<TComboBoxEx2>(f, QStringLiteral("cbCstIPI"))->Items());
        }
        presenter->answers = {MsgResult::Yes};
        Clica(f, "BtnCancel");
        ASSERT_FALSE(Aberto<TfchCFOP>());
    }
}

TEST_F(CFOPTest, Cst60OnAnExitCodeStoresZeroInTheRatesItDoesNotUse)
{
    REQUIRE_TEST_DB();
    Regra(QStringLiteral("7, '5102', '00', 10, 18, 5, 40, 17, '01', 1.65, '01', 7.6, '50', 5"));
    TfchCFOP *f = Ficha(QStringLiteral("5102"));
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(QStringLiteral("00"), Codigo(f, QStringLiteral("cbCstICMS")));
    EXPECT_FALSE(SoLeitura(f, QStringLiteral("edtPICMS")));
    EXPECT_TRUE(SoLeitura(f, QStringLiteral("edtPICMSST")));
    Escolhe(f, QStringLiteral("cbCstICMS"), QStringLiteral("60"));
    for (const char *n : {"edtPRedICMS", "edtPICMS", "edtPRedICMSST", "edtPAgrICMSST", "edtPICMSST"}) {
        EXPECT_TRUE(SoLeitura(f, QString::fromLatin1(n))) << n;
    }
    Escolhe(f, QStringLiteral("cbCstPIS"), QStringLiteral("07")); // exempt: no rate
    EXPECT_TRUE(SoLeitura(f, QStringLiteral("edtPPIS")));
    Clica(f, "BtnOk");
    EXPECT_FALSE(Aberto<TfchCFOP>());
    EXPECT_EQ(QStringLiteral("60"), RegraDe("cstICMS", "5102"));
    for (const char *c : {"pRedICMS", "pICMS", "pRedICMSST", "pAgrICMSST", "pICMSST", "pPIS"}) {
        EXPECT_EQ(0.0, RegraDe(c, "5102").toDouble()) << c;
    }
    EXPECT_EQ(QStringLiteral("07"), RegraDe("cstPIS", "5102"));
    EXPECT_EQ(7.6, RegraDe("pCOFINS", "5102").toDouble());
    EXPECT_EQ(5.0, RegraDe("pIPI", "5102").toDouble());
    EXPECT_EQ(QStringLiteral("7"), RegraDe("idImposto", "5102")); // the same rule, updated
}

TEST_F(CFOPTest, ACodeOfTheOtherRegimeIsShownAsANoteAndKeptByAnOkThatChangesTheDescription)
{
    REQUIRE_TEST_DB();
    Regra(QStringLiteral("8, '5102', '101', 0, 3.5, 0, 0, 0, '01', 1.65, '01', 7.6, '50', 0"));
    TfchCFOP *f = Ficha(QStringLiteral("5102"));
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(-1, Ctl<TComboBoxEx2>(f, QStringLiteral("cbCstICMS"))->currentIndex());
    auto *nota = Ctl<QLabel>(f, QStringLiteral("lblCstICMSGravado"));
    EXPECT_FALSE(nota->isHidden());
    EXPECT_TRUE(nota->text().contains(QStringLiteral("101")));
    Digita(f, "edtDescricao", QStringLiteral("VENDA DE MERCADORIA ADQUIRIDA"));
    Clica(f, "BtnOk");
    EXPECT_FALSE(Aberto<TfchCFOP>());
    EXPECT_EQ(QStringLiteral("VENDA DE MERCADORIA ADQUIRIDA"),
              Lido(QStringLiteral("SELECT descricao FROM %1 WHERE codCfop = '5102'").arg(T("cfops"))));
    EXPECT_EQ(QStringLiteral("101"), RegraDe("cstICMS", "5102"));
    EXPECT_EQ(3.5, RegraDe("pICMS", "5102").toDouble());
}

TEST_F(CFOPTest, TheRulesIcmsCodeIsShownInEitherStoredForm)
{
    REQUIRE_TEST_DB();
    for (const CstIcmsRegraCasos::Caso &c : CstIcmsRegraCasos::Casos) {
        SCOPED_TRACE(std::to_string(c.crt) + " " + c.gravado);
        Empresa.CRT = c.crt;
        TestDb::Exec(QStringLiteral("DELETE FROM %1").arg(T("impostos")));
        Regra(QStringLiteral("8, '5102', '%1', 0, 18, 0, 0, 0, '01', 1.65, '01', 7.6, '50', 0")
                  .arg(QLatin1String(c.gravado)));
        TfchCFOP *f = Ficha(QStringLiteral("5102"));
        ASSERT_NE(nullptr, f);
        EXPECT_EQ(QLatin1String(c.exibido), Codigo(f, QStringLiteral("cbCstICMS")));
        EXPECT_EQ(!*c.exibido, !Ctl<QLabel>(f, QStringLiteral("lblCstICMSGravado"))->isHidden());
        presenter->answers = {MsgResult::Yes};
        Clica(f, "BtnCancel");
        for (QMdiSubWindow *sw : area->subWindowList()) {
            sw->close();
        }
        Processar();
        if (dm->zqCFOPs->State() != TDataSetState::dsBrowse) {
            dm->zqCFOPs->Cancel();
        }
    }
    // A rule read in the origin form is written back in the rule's own form by the next Ok.
    Empresa.CRT = 3;
    TestDb::Exec(QStringLiteral("DELETE FROM %1").arg(T("impostos")));
    Regra(QStringLiteral("8, '5102', '060', 0, 0, 0, 0, 0, '01', 1.65, '01', 7.6, '50', 0"));
    TfchCFOP *f = Ficha(QStringLiteral("5102"));
    ASSERT_NE(nullptr, f);
    Clica(f, "BtnOk");
    EXPECT_FALSE(Aberto<TfchCFOP>());
    EXPECT_EQ(QStringLiteral("60"), RegraDe("cstICMS", "5102"));
}

TEST_F(CFOPTest, DeletingTheRuleIsWrittenWithTheSaveAndNotOnCancel)
{
    REQUIRE_TEST_DB();
    Regra(QStringLiteral("9, '5102', '00', 0, 18, 0, 0, 0, '01', 1.65, '01', 7.6, '50', 0"));
    struct Case
    {
        const char *botao;
        const char *regra; // the rule's key another workstation sees afterwards
    };
    const Case cases[] = {{"BtnCancel", "9"}, {"BtnOk", "<none>"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.botao);
        TfchCFOP *f = Ficha(QStringLiteral("5102"));
        ASSERT_NE(nullptr, f);
        presenter->answers = {MsgResult::Yes};
        Clica(f, "btnApagarImposto");
        EXPECT_EQ(QStringLiteral("Deseja apagar o imposto?"), presenter->lastText());
        EXPECT_EQ(QString(), Codigo(f, QStringLiteral("cbCstICMS")));
        EXPECT_EQ(QString(), Codigo(f, QStringLiteral("cbCstPIS")));
        // A CST chosen again in the same opening writes no rule.
        Escolhe(f, QStringLiteral("cbCstICMS"), QStringLiteral("40"));
        presenter->answers = {MsgResult::Yes};
        Clica(f, c.botao);
        EXPECT_FALSE(Aberto<TfchCFOP>());
        EXPECT_EQ(QString::fromLatin1(c.regra), RegraDe("idImposto", "5102"));
        dm->ZConnection->Rollback(); // nothing was left pending either
        EXPECT_EQ(QString::fromLatin1(c.regra), RegraDe("idImposto", "5102"));
    }
}

TEST_F(CFOPTest, ARefusedRecordSaveLeavesNoRuleBehindAndTheNextOkWritesBoth)
{
    REQUIRE_TEST_DB();
    dm->ZConnection->Rollback(); // the trigger waits for no reader of cfops
    Recusar("cfops_recusa", "BEFORE UPDATE", "cfops", "NEW.descricao = 'RECUSADA'");
    TfchCFOP *f = Ficha(QStringLiteral("5102"));
    ASSERT_NE(nullptr, f);
    Escolhe(f, QStringLiteral("cbCstICMS"), QStringLiteral("00"));
    Valor(f, QStringLiteral("edtPICMS"), 18);
    Digita(f, "edtDescricao", QStringLiteral("RECUSADA"));
    presenter->shown.clear();
    Clica(f, "BtnOk");
    ASSERT_TRUE(Aberto<TfchCFOP>());
    EXPECT_FALSE(presenter->shown.isEmpty());
    // Another screen's commit would make nothing of this save durable.
    dm->ZConnection->Commit();
    EXPECT_EQ(QStringLiteral("<none>"), RegraDe("idImposto", "5102"));
    EXPECT_EQ(nullptr, f->Regra());

    Digita(f, "edtDescricao", QStringLiteral("VENDA"));
    Clica(f, "BtnOk");
    EXPECT_FALSE(Aberto<TfchCFOP>());
    EXPECT_EQ(QStringLiteral("00"), RegraDe("cstICMS", "5102"));
    EXPECT_EQ(18.0, RegraDe("pICMS", "5102").toDouble());
    EXPECT_EQ(QStringLiteral("VENDA"), Lido(QStringLiteral("SELECT descricao FROM %1 WHERE codCfop = '5102'").arg(T("cfops"))));
}

TEST_F(CFOPTest, ANewCodeIsSavedWithItsNatureAndStockFlagAndTheSearchFindsIt)
{
    REQUIRE_TEST_DB();
    TfchCFOP *f = Ficha(QString());
    ASSERT_NE(nullptr, f);
    presenter->shown.clear();
    Clica(f, "BtnOk");
    EXPECT_EQ(QStringLiteral("Informe o código do CFOP."), presenter->lastText());
    Digita(f, "edtCodigo", QStringLiteral("1202"));
    Clica(f, "BtnOk");
    EXPECT_EQ(QStringLiteral("Informe a descrição."), presenter->lastText());
    Digita(f, "edtDescricao", QStringLiteral("devolucao de venda"));
    Escolhe(f, QStringLiteral("cbNatOp"), QStringLiteral("3"));
    presenter->answers = {MsgResult::No};
    Clica(f, "BtnOk");
    EXPECT_FALSE(Aberto<TfchCFOP>());
    EXPECT_EQ(QStringLiteral("3"), Lido(QStringLiteral("SELECT idNatOp FROM %1 WHERE codCfop = '1202'").arg(T("cfops"))));
    EXPECT_EQ(QStringLiteral("DEVOLUCAO DE VENDA"),
              Lido(QStringLiteral("SELECT descricao FROM %1 WHERE codCfop = '1202'").arg(T("cfops"))));
    EXPECT_EQ(QStringLiteral("<none>"), RegraDe("idImposto", "1202"));

    auto *l = Tela<TlstCFOP>();
    ASSERT_NE(nullptr, l);
    dm->zqCFOPs->First();
    // Typed as the user does: the nature's description is searched through the join.
    TlstCatalogo::ExecutarBusca = [](TlstAuxiliar &d) {
        QTimer::singleShot(0, &d, [&d] {
            QTest::keyClicks(d.DBGrid1, QStringLiteral("devol"));
            d.Timer1Timer();
            QTest::mouseClick(d.BtnOk, Qt::LeftButton);
        });
        return d.exec();
    };
    Clica(l, "BtnLocalizar");
    TlstCatalogo::ExecutarBusca = nullptr;
    EXPECT_EQ(QStringLiteral("1202"), dm->zqCFOPs->FieldByName(QStringLiteral("codCfop"))->AsString());
}

// Last: the table of screens registers rights that stay for the rest of the program.
TEST_F(CFOPTest, TheMenuItemOpensTheList)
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
    TMenuItemEx *item = m.Item(QStringLiteral("CFOPs1"));
    ASSERT_NE(nullptr, item);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    auto *l = Tela<TlstCFOP>();
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(QStringLiteral("Lista de CFOPs"), l->windowTitle());
}

} // namespace

} // namespace Teste_UCFOP
