// The vaccination plan screens on the real tables: the list read once, a plan with its vaccines
// through the plan screen and the vaccine dialog, the checks in their order, a save that fails
// storing nothing and the next one storing everything once, a vaccine deleted at once, and the
// dependent screens working on copies of what another screen may delete or replace.
#include "TelasClinicaTeste.h"
#include "clinic/ui/uFchPlanoVacinacao.h"
#include "clinic/ui/uFmdPlanoVacinacao.h"
#include "clinic/ui/uLstPlanoVacinacao.h"
#include "core/Exception.h"
#include "core/ui/EditNumericEx.h"
#include "shell/UUserControl.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTableView>

namespace Teste_uFmdPlanoVacinacao {

using namespace ClinicaTeste;

class PlanoVacinacaoTelasTest : public TelasClinicaTeste
{
protected:
    void prepare() override
    {
        TelasClinicaTeste::prepare();
        Produto(61, 6, QStringLiteral("V8"));
        Produto(62, 6, QStringLiteral("ANTIRRABICA"));
        Produto(63, 0, QStringLiteral("RACAO"));
        Grava(QStringLiteral("UPDATE produtos SET status = 'A'"));
        // Refuses a vaccine of interval 999 while the flag row exists.
        Grava(QStringLiteral("DROP TRIGGER IF EXISTS planos_itens_falha"));
        Grava(QStringLiteral("CREATE TRIGGER planos_itens_falha BEFORE INSERT ON planos_vacinacao_itens FOR EACH ROW "
                             "BEGIN IF NEW.intervalo = 999 AND EXISTS (SELECT 1 FROM configuracoes WHERE grupo = "
                             "'TESTE' AND chave = 'FALHAR') THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                             "'vacina recusada'; END IF; END"));
        Grava(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'TESTE'"));
    }

    void TearDown() override
    {
        TfchPlanoVacinacao::ExecutarBusca = nullptr;
        TelasClinicaTeste::TearDown();
    }

    TfmdPlanoVacinacao *NovoPlano(TlstPlanoVacinacao *lista)
    {
        Clica(lista, "BtnAdd");
        return MDI.FormCriado<TfmdPlanoVacinacao>();
    }

    // A vaccine added through the dialog: product aProduto (0: none chosen), dose and interval.
    void AdicionarVacina(TfmdPlanoVacinacao *plano, qint64 aProduto, const QString &dose, const QString &intervalo)
    {
        Clica(plano, "BtnAdd");
        auto *ficha = MDI.FormCriado<TfchPlanoVacinacao>();
        ASSERT_NE(nullptr, ficha);
        if (aProduto > 0) {
            TfchPlanoVacinacao::ExecutarBusca = Escolher(aProduto);
            ficha->edtProdutoPropertiesButtonClick();
        }
        Digita(ficha, "edtDosagem", dose);
        Digita(ficha, "edtIntervalo", intervalo);
        Clica(ficha, "BtnOk");
        Processar();
    }

    static int Contar(const QString &tabela) { return Le(QStringLiteral("SELECT COUNT(*) FROM ") + tabela).toInt(); }
};

TEST_F(PlanoVacinacaoTelasTest, ChecksComeInOrderAndAPlanOfTwoVaccinesIsSavedAndJoinsTheList)
{
    REQUIRE_TEST_DB();
    auto *lista = Abrir<TlstPlanoVacinacao>();
    ASSERT_NE(nullptr, lista);
    EXPECT_EQ(QStringLiteral("Lista do plano de vacinação"), lista->windowTitle());
    EXPECT_EQ(0, lista->Lista()->Count());
    // Editar and Apagar on an empty list do nothing and ask nothing.
    Clica(lista, "BtnEdit");
    Clica(lista, "BtnDelete");
    EXPECT_FALSE(Aberto<TfmdPlanoVacinacao>());
    EXPECT_TRUE(Mensagens().isEmpty());

    TfmdPlanoVacinacao *plano = NovoPlano(lista);
    ASSERT_NE(nullptr, plano);
    EXPECT_EQ(QStringLiteral("0"), Texto(plano, "edtNumReg"));
    AdicionarVacina(plano, 61, QStringLiteral("1,5"), QStringLiteral("21"));
    ASSERT_EQ(1, plano->ListaItens()->Count());
    EXPECT_EQ(QStringLiteral("V8"), plano->ListaItens()->First()->Nome.Value());
    EXPECT_EQ(QStringLiteral("Lista de Medicamentos"), buscaTitulo);
    // Active products of the kind Aplicação only.
    EXPECT_EQ((QList<qint64>{61, 62}), buscaIds);

    Clica(plano, "BtnOk");
    EXPECT_EQ(QStringLiteral("Informe o nome do plano"), presenter->lastText());
    Digita(plano, "edtNome", QStringLiteral("   "));
    Clica(plano, "BtnOk");
    EXPECT_EQ(QStringLiteral("Adicione no mínimo duas vacinas ao plano."), presenter->lastText());
    EXPECT_EQ(QStringLiteral("BtnAdd"),
              QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
    EXPECT_EQ(0, Contar(QStringLiteral("planos_vacinacao")));

    Digita(plano, "edtNome", QStringLiteral("filhotes"));
    plano->mDescricao->setPlainText(QStringLiteral("Do desmame aos seis meses"));
    AdicionarVacina(plano, 61, QStringLiteral("1,5"), QStringLiteral("21"));
    const int mensagens = int(presenter->shown.size());
    Clica(plano, "BtnOk");
    EXPECT_EQ(mensagens, int(presenter->shown.size())) << presenter->lastText().toStdString();
    EXPECT_FALSE(Aberto<TfmdPlanoVacinacao>());
    EXPECT_EQ(1, Contar(QStringLiteral("planos_vacinacao")));
    EXPECT_EQ(QStringLiteral("FILHOTES"), Le(QStringLiteral("SELECT Nome FROM planos_vacinacao")).toString());
    // The same vaccine twice, both stored.
    EXPECT_EQ(2, Contar(QStringLiteral("planos_vacinacao_itens WHERE idProduto = 61")));
    ASSERT_EQ(1, lista->Lista()->Count());
    EXPECT_EQ(QStringLiteral("FILHOTES"), lista->Lista()->Last()->Nome.Value());
    EXPECT_GT(lista->Lista()->Last()->IdPlano.Value(), 0);
}

TEST_F(PlanoVacinacaoTelasTest, AFailedSaveStoresNothingAndTheNextStoresThePlanAndItsVaccinesOnce)
{
    REQUIRE_TEST_DB();
    auto *lista = Abrir<TlstPlanoVacinacao>();
    TfmdPlanoVacinacao *plano = NovoPlano(lista);
    ASSERT_NE(nullptr, plano);
    Digita(plano, "edtNome", QStringLiteral("ADULTOS"));
    AdicionarVacina(plano, 61, QStringLiteral("1"), QStringLiteral("365"));
    // The second vaccine is refused by a trigger: the first one, already posted, goes back with
    // the plan.
    AdicionarVacina(plano, 62, QStringLiteral("1"), QStringLiteral("999"));
    Grava(QStringLiteral("INSERT INTO configuracoes (grupo, chave, valor) VALUES ('TESTE', 'FALHAR', 'S')"));
    Clica(plano, "BtnOk");
    EXPECT_TRUE(presenter->lastText().contains(QStringLiteral("vacina recusada")))
        << presenter->lastText().toStdString();
    EXPECT_EQ(0, Contar(QStringLiteral("planos_vacinacao")));
    EXPECT_EQ(0, Contar(QStringLiteral("planos_vacinacao_itens")));
    for (const TfmdPlanoVacinacao::TItem *i : *plano->ListaItens()) {
        EXPECT_EQ(0, i->IdPlanoItem.Value());
    }

    Grava(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'TESTE'"));
    Clica(plano, "BtnOk");
    EXPECT_FALSE(Aberto<TfmdPlanoVacinacao>()) << presenter->lastText().toStdString();
    EXPECT_EQ(1, Contar(QStringLiteral("planos_vacinacao")));
    EXPECT_EQ(2, Contar(QStringLiteral("planos_vacinacao_itens")));
    EXPECT_EQ(1, lista->Lista()->Count());
}

// The vaccine dialog refuses, in Portuguese and with the focus on the box, what the plan's table
// could not hold or what names no vaccine; the dialog stays open, the plan's list is unchanged and
// nothing reaches the database even when the plan is saved. The edges the columns hold are kept.
TEST_F(PlanoVacinacaoTelasTest, TheVaccineDialogRefusesWhatThePlanCannotHoldBeforeAnythingIsWritten)
{
    REQUIRE_TEST_DB();
    auto *lista = Abrir<TlstPlanoVacinacao>();
    TfmdPlanoVacinacao *plano = NovoPlano(lista);
    ASSERT_NE(nullptr, plano);
    Digita(plano, "edtNome", QStringLiteral("GATOS"));
    struct Caso
    {
        qint64 produto;
        const char *dose;
        const char *intervalo;
        const char *mensagem; // none: joins the plan
        const char *foco;
    };
    const Caso casos[] = {
        {0, "1", "21", "Selecione a vacina (produto) do plano.", "edtProduto"},
        {61, "-1", "21", "A dosagem deve estar entre 0 e 9.999,99.", "edtDosagem"},
        {61, "99999", "21", "A dosagem deve estar entre 0 e 9.999,99.", "edtDosagem"},
        {61, "9999,996", "21", "A dosagem deve estar entre 0 e 9.999,99.", "edtDosagem"},
        {61, "1", "-1", "O intervalo deve estar entre 0 e 2.147.483.647.", "edtIntervalo"},
        {61, "1", "5000000000", "O intervalo deve estar entre 0 e 2.147.483.647.", "edtIntervalo"},
        {61, "9999,99", "2147483647", nullptr, nullptr},
        {62, "0", "0", nullptr, nullptr},
    };
    int itens = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.dose) + " / " + c.intervalo);
        Clica(plano, "BtnAdd");
        auto *ficha = MDI.FormCriado<TfchPlanoVacinacao>();
        ASSERT_NE(nullptr, ficha);
        if (c.produto > 0) {
            TfchPlanoVacinacao::ExecutarBusca = Escolher(c.produto);
            ficha->edtProdutoPropertiesButtonClick();
        }
        Digita(ficha, "edtDosagem", QLatin1String(c.dose));
        Digita(ficha, "edtIntervalo", QLatin1String(c.intervalo));
        presenter->shown.clear();
        Clica(ficha, "BtnOk");
        Processar();
        if (!c.mensagem) {
            EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
            EXPECT_FALSE(Aberto<TfchPlanoVacinacao>());
            EXPECT_EQ(++itens, plano->ListaItens()->Count());
            continue;
        }
        EXPECT_EQ(QString::fromUtf8(c.mensagem).toStdString(), presenter->lastText().toStdString());
        ASSERT_TRUE(Aberto<TfchPlanoVacinacao>());
        EXPECT_EQ(QLatin1String(c.foco),
                  QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
        EXPECT_EQ(itens, plano->ListaItens()->Count());
        Clica(ficha, "BtnCancel");
        Processar();
    }
    EXPECT_EQ(0, Contar(QStringLiteral("planos_vacinacao_itens")));
    presenter->shown.clear();
    Clica(plano, "BtnOk");
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_EQ(QStringLiteral("61|9999.99|2147483647;62|0.00|0"),
              Le(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS('|', idProduto, dosagem, intervalo) ORDER BY "
                                "idPlanoItem SEPARATOR ';') FROM planos_vacinacao_itens"))
                  .toString());
}

TEST_F(PlanoVacinacaoTelasTest, AVaccineDeletedFromAStoredPlanStaysDeletedAfterCancelar)
{
    REQUIRE_TEST_DB();
    Grava(QStringLiteral("INSERT INTO planos_vacinacao (idPlano, Nome, descricao) VALUES (5, 'GATOS', '')"));
    Grava(QStringLiteral("INSERT INTO planos_vacinacao_itens (idPlanoItem, idPlano, idProduto, dosagem, intervalo) "
                         "VALUES (51, 5, 61, 1, 30), (52, 5, 62, 1, 365)"));
    auto *lista = Abrir<TlstPlanoVacinacao>();
    ASSERT_EQ(1, lista->Lista()->Count());
    Clica(lista, "BtnEdit");
    auto *plano = MDI.FormCriado<TfmdPlanoVacinacao>();
    ASSERT_NE(nullptr, plano);
    EXPECT_EQ(QStringLiteral("5"), Texto(plano, "edtNumReg"));
    EXPECT_EQ(QStringLiteral("GATOS"), Texto(plano, "edtNome"));
    ASSERT_EQ(2, plano->ListaItens()->Count());
    Clica(plano, "BtnDelete");
    EXPECT_EQ(QStringLiteral("Deseja apagar o registro atual?"), presenter->lastText());
    EXPECT_EQ(1, plano->ListaItens()->Count());
    Clica(plano, "BtnCancel");
    EXPECT_FALSE(Aberto<TfmdPlanoVacinacao>());
    EXPECT_EQ(1, Contar(QStringLiteral("planos_vacinacao_itens WHERE idPlano = 5")));

    // A vaccine never stored only leaves the list.
    Clica(lista, "BtnEdit");
    plano = MDI.FormCriado<TfmdPlanoVacinacao>();
    ASSERT_NE(nullptr, plano);
    AdicionarVacina(plano, 62, QStringLiteral("2"), QStringLiteral("30"));
    ASSERT_EQ(2, plano->ListaItens()->Count());
    plano->ListaItens()->Delete(0);
    ASSERT_EQ(0, plano->ListaItens()->First()->IdPlanoItem.Value());
    const int antes = int(presenter->shown.size());
    Clica(plano, "BtnDelete");
    EXPECT_EQ(antes + 1, int(presenter->shown.size()));
    EXPECT_EQ(0, plano->ListaItens()->Count());
    EXPECT_EQ(1, Contar(QStringLiteral("planos_vacinacao_itens WHERE idPlano = 5")));
}

TEST_F(PlanoVacinacaoTelasTest, DependentScreensWorkOnCopiesAndRefuseWhatWasDeletedOrReplaced)
{
    REQUIRE_TEST_DB();
    Grava(QStringLiteral("INSERT INTO planos_vacinacao (idPlano, Nome, descricao) VALUES (5, 'GATOS', ''), "
                         "(6, 'CAES', '')"));
    Grava(QStringLiteral("INSERT INTO planos_vacinacao_itens (idPlanoItem, idPlano, idProduto, dosagem, intervalo) "
                         "VALUES (51, 5, 61, 1, 30), (52, 5, 62, 1, 365), (61, 6, 61, 1, 30)"));
    auto *lista = Abrir<TlstPlanoVacinacao>();
    ASSERT_EQ(2, lista->Lista()->Count());
    auto *tabela = lista->findChild<QTableView *>(QStringLiteral("cxGrid1"));
    ASSERT_NE(nullptr, tabela);
    const auto editarPlano = [&](int linha) {
        tabela->setCurrentIndex(tabela->model()->index(linha, 1));
        Clica(lista, "BtnEdit");
    };
    editarPlano(0);
    auto *plano = MDI.FormCriado<TfmdPlanoVacinacao>();
    ASSERT_NE(nullptr, plano);
    EXPECT_THROW(plano->Execute(nullptr, nullptr), EParamError);
    EXPECT_EQ(QStringLiteral("5"), Texto(plano, "edtNumReg"));
    ASSERT_EQ(2, plano->ListaItens()->Count());

    // 1. A vaccine deleted in the plan screen while the dialog holds it.
    auto *ficha = Abrir<TfchPlanoVacinacao>();
    ASSERT_NE(nullptr, ficha);
    EXPECT_THROW(ficha->Execute(nullptr, nullptr), EParamError);
    // The dialog of the first vaccine, as "Editar" opens it.
    QTableView *grade = plano->findChild<QTableView *>(QStringLiteral("cxGrid1"));
    ASSERT_NE(nullptr, grade);
    grade->setCurrentIndex(grade->model()->index(0, 1));
    Clica(plano, "BtnEdit");
    ASSERT_EQ(ficha, MDI.FormCriado<TfchPlanoVacinacao>());
    Clica(plano, "BtnDelete");
    ASSERT_EQ(1, plano->ListaItens()->Count());
    Digita(ficha, "edtIntervalo", QStringLiteral("45"));
    Clica(ficha, "BtnOk");
    EXPECT_EQ(QStringLiteral("A vacina foi apagada do plano."), presenter->lastText());
    EXPECT_EQ(1, plano->ListaItens()->Count());
    EXPECT_FALSE(Aberto<TfchPlanoVacinacao>());

    // 2. The plan screen pointed at another plan while the dialog works on a vaccine of the first.
    grade->setCurrentIndex(grade->model()->index(0, 1));
    Clica(plano, "BtnEdit");
    ficha = MDI.FormCriado<TfchPlanoVacinacao>();
    ASSERT_NE(nullptr, ficha);
    editarPlano(1);
    ASSERT_EQ(plano, MDI.FormCriado<TfmdPlanoVacinacao>());
    EXPECT_EQ(QStringLiteral("6"), Texto(plano, "edtNumReg"));
    Clica(ficha, "BtnOk");
    EXPECT_EQ(QStringLiteral("O plano de vacinação desta vacina foi fechado ou trocado."), presenter->lastText());
    EXPECT_EQ(1, plano->ListaItens()->Count());
    EXPECT_EQ(61, plano->ListaItens()->First()->IdPlanoItem.Value());

    // 3. The plan deleted in the list while the plan screen edits it: the screen holds a copy,
    // whose save finds the row gone and leaves the list without it.
    Processar();
    Clica(lista, "BtnAdd"); // hands a new plan to the open plan screen
    ASSERT_EQ(plano, MDI.FormCriado<TfmdPlanoVacinacao>());
    EXPECT_EQ(QStringLiteral("0"), Texto(plano, "edtNumReg"));
    editarPlano(1);
    EXPECT_EQ(QStringLiteral("6"), Texto(plano, "edtNumReg"));
    Clica(lista, "BtnDelete");
    EXPECT_EQ(1, lista->Lista()->Count());
    EXPECT_EQ(0, Contar(QStringLiteral("planos_vacinacao WHERE idPlano = 6")));
    Digita(plano, "edtNome", QStringLiteral("CAES ADULTOS"));
    AdicionarVacina(plano, 61, QStringLiteral("1"), QStringLiteral("30"));
    AdicionarVacina(plano, 62, QStringLiteral("1"), QStringLiteral("30"));
    Clica(plano, "BtnOk");
    EXPECT_TRUE(presenter->lastText().startsWith(QStringLiteral("planos_vacinacao")))
        << presenter->lastText().toStdString();
    EXPECT_TRUE(Aberto<TfmdPlanoVacinacao>());
    EXPECT_EQ(1, lista->Lista()->Count());
    EXPECT_EQ(0, Contar(QStringLiteral("planos_vacinacao WHERE idPlano = 6")));
}

TEST_F(PlanoVacinacaoTelasTest, TheButtonsRightsAreRegisteredUnderThePlansGroup)
{
    REQUIRE_TEST_DB();
    RegistrarDireitosPlanoVacinacao();
    QStringList chaves;
    for (const TDireitoExtra &d : TUserControl::CatalogoExtras()) {
        if (d.form.endsWith(QStringLiteral("PlanoVacinacao"))) {
            EXPECT_EQ(QStringLiteral("Plano de Vacinação"), d.grupo);
            chaves << TUserControl::ChaveExtra(d.form, d.control);
        }
    }
    EXPECT_EQ((QStringList{"lstPlanoVacinacao.BtnAdd", "lstPlanoVacinacao.BtnEdit", "lstPlanoVacinacao.BtnDelete",
                           "lstPlanoVacinacao.BtnPrint", "fmdPlanoVacinacao.BtnOk", "fmdPlanoVacinacao.BtnAdd",
                           "fmdPlanoVacinacao.BtnEdit", "fmdPlanoVacinacao.BtnDelete", "fchPlanoVacinacao.BtnOk"}),
              chaves);
}

// What is typed on the open plan or its vaccine dialog is dropped only when the operator says so:
// Adicionar with a new one open only brings it to the front, another plan or vaccine asks first.
TEST_F(PlanoVacinacaoTelasTest, WhatIsTypedOnAnOpenPlanOrVaccineIsDroppedOnlyWhenTheOperatorSaysSo)
{
    REQUIRE_TEST_DB();
    Grava(QStringLiteral("INSERT INTO planos_vacinacao (idPlano, Nome, descricao) VALUES (5, 'GATOS', '')"));
    auto *lista = AbrirPeloMenu<TlstPlanoVacinacao>("PlanoVacinacao1");
    ASSERT_NE(nullptr, lista);
    TfmdPlanoVacinacao *plano = NovoPlano(lista);
    ASSERT_NE(nullptr, plano);
    Digita(plano, "edtNome", QStringLiteral("FILHOTES"));
    // Adicionar on the list again: the new plan comes to the front as it was.
    Ativar(lista);
    presenter->shown.clear();
    Clica(lista, "BtnAdd");
    Processar();
    EXPECT_EQ(plano, principal->Ativa());
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_EQ(QStringLiteral("FILHOTES"), Texto(plano, "edtNome"));
    // Editar of the stored plan asks; No keeps what was typed.
    Ativar(lista);
    presenter->answers = {MsgResult::No};
    Clica(lista, "BtnEdit");
    Processar();
    EXPECT_EQ(QStringLiteral("A ficha do plano aberta tem alterações não salvas.\rDeseja descartá-las?"),
              presenter->lastText());
    EXPECT_EQ(plano, principal->Ativa());
    EXPECT_EQ(QStringLiteral("FILHOTES"), Texto(plano, "edtNome"));

    // The vaccine dialog open on a new vaccine: Adicionar brings it back with what was typed.
    Clica(plano, "BtnAdd");
    auto *vacina = MDI.FormCriado<TfchPlanoVacinacao>();
    ASSERT_NE(nullptr, vacina);
    Digita(vacina, "edtIntervalo", QStringLiteral("21"));
    Ativar(plano);
    presenter->shown.clear();
    Clica(plano, "BtnAdd");
    Processar();
    EXPECT_EQ(vacina, principal->Ativa());
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_EQ(QStringLiteral("21"), Texto(vacina, "edtIntervalo"));
    Clica(vacina, "BtnCancel");
    Processar();

    // Yes: the stored plan replaces the typed one.
    Ativar(lista);
    presenter->answers = {MsgResult::Yes};
    Clica(lista, "BtnEdit");
    Processar();
    EXPECT_EQ(plano, principal->Ativa());
    EXPECT_EQ(QStringLiteral("5"), Texto(plano, "edtNumReg"));
    EXPECT_EQ(QStringLiteral("GATOS"), Texto(plano, "edtNome"));
}

} // namespace Teste_uFmdPlanoVacinacao
