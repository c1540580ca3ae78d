// The exam catalogue screens on the real tables: the list's filters, a new exam with its analyser
// taken when there is one, the checks, the type rule, items through the item window, an item
// deletion committed at once, and a save that fails at an item storing nothing and the next one
// storing the exam and its items once.
#include "TelasClinicaTeste.h"
#include "clinic/ui/uFchExames.h"
#include "clinic/ui/uFmdExames.h"
#include "clinic/ui/uLstExames.h"
#include "core/Exception.h"
#include "core/ui/ButtonEditEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBGridEx.h"
#include "shell/UUserControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTableView>
#include <algorithm>

namespace Teste_uFmdExames {

using namespace ClinicaTeste;

class ExamesTelasTest : public TelasClinicaTeste
{
protected:
    void prepare() override
    {
        TelasClinicaTeste::prepare();
        Grupo(901, QStringLiteral("LABORATORIO"));
        Pessoa(40, QStringLiteral("LAB ANALISES"));
        Grava(QStringLiteral("UPDATE pessoas SET tpAnalista = 'S' WHERE idPessoa = 40"));
        // Refuses an item named FALHA while the flag row exists.
        Grava(QStringLiteral("DROP TRIGGER IF EXISTS exames_itens_falha"));
        Grava(QStringLiteral("CREATE TRIGGER exames_itens_falha BEFORE INSERT ON exames_itens FOR EACH ROW "
                             "BEGIN IF NEW.nome = 'FALHA' AND EXISTS (SELECT 1 FROM configuracoes WHERE grupo = "
                             "'TESTE' AND chave = 'FALHAR') THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                             "'item recusado'; END IF; END"));
        Grava(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'TESTE'"));
    }

    void TearDown() override
    {
        TfmdExames::ExecutarBusca = nullptr;
        TelasClinicaTeste::TearDown();
    }

    // An exam of the catalogue written as another workstation would.
    static void Exame(qint64 id, const QString &nome, int tipo, bool laudar, bool rapido)
    {
        Grava(QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome, tipoProd, tipoExame, laudar, "
                             "rapido, automatico, idAnalisador) VALUES (%1, 901, '%2', 5, %3, '%4', '%5', 'S', 40)")
                  .arg(id)
                  .arg(nome)
                  .arg(tipo)
                  .arg(laudar ? QStringLiteral("S") : QStringLiteral("N"))
                  .arg(rapido ? QStringLiteral("S") : QStringLiteral("N")));
    }

    // An item added through the item window.
    void AdicionarItem(TfmdExames *exame, const QString &ordem, const QString &nome, const QString &intervalo)
    {
        Clica(exame, "BtnAdd");
        auto *ficha = MDI.FormCriado<TfchExames>();
        ASSERT_NE(nullptr, ficha);
        Digita(ficha, "edtNumReg", ordem);
        Digita(ficha, "edtNome", nome);
        ficha->mIntRef->setPlainText(intervalo);
        Clica(ficha, "BtnOk");
        Processar();
    }

    // A new exam opened from the list and filled in up to its type.
    TfmdExames *NovoExame(TlstExames *lista, int tipo)
    {
        Clica(lista, "BtnAdd");
        auto *exame = MDI.FormCriado<TfmdExames>();
        if (!exame) {
            return nullptr;
        }
        Digita(exame, "edtNome", QStringLiteral("hemograma"));
        exame->cbGrupoProduto->SetIndexByCode(QStringLiteral("901"), 0);
        exame->cbTipoExame->setCurrentIndex(tipo);
        return exame;
    }

    static int Contar(const QString &tabela) { return Le(QStringLiteral("SELECT COUNT(*) FROM ") + tabela).toInt(); }
};

TEST_F(ExamesTelasTest, TheFiltersOfTheListAndAnUnmarkedBoxFiltersNothing)
{
    REQUIRE_TEST_DB();
    Exame(501, QStringLiteral("HEMOGRAMA"), 1, true, false);
    Exame(502, QStringLiteral("URINA"), 2, false, true);
    Exame(503, QStringLiteral("GLICOSE"), 1, false, false);
    Exame(504, QStringLiteral("PARASITOLOGICO"), 2, true, true);
    auto *lista = Abrir<TlstExames>();
    ASSERT_NE(nullptr, lista);
    EXPECT_EQ(QStringLiteral("Lista de Exames"), lista->windowTitle());
    struct Caso
    {
        int tipo;
        bool laudar;
        bool rapido;
        QList<qint64> esperados;
    };
    const Caso casos[] = {
        {0, false, false, {501, 502, 503, 504}},
        {1, false, false, {501, 503}},
        {2, false, false, {502, 504}},
        {0, true, false, {501, 504}},
        {0, false, true, {502, 504}},
        {2, true, true, {504}},
        {1, false, true, {}},
    };
    for (const Caso &c : casos) {
        lista->cbTipoExame->setCurrentIndex(c.tipo);
        lista->cbLaudar->setChecked(c.laudar);
        lista->cbExameRapido->setChecked(c.rapido);
        QList<qint64> ids;
        for (const TlstExames::TExame *e : *lista->Lista()) {
            ids << e->IdProduto.Value();
        }
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(c.esperados, ids) << c.tipo << c.laudar << c.rapido;
    }
    EXPECT_TRUE(Mensagens().isEmpty()) << Mensagens().join(QLatin1Char('|')).toStdString();
}

TEST_F(ExamesTelasTest, ANewExamTakesTheOneAnalyserAndIsCheckedInOrderThenSavedAsQualitative)
{
    REQUIRE_TEST_DB();
    int buscas = 0;
    TfmdExames::ExecutarBusca = [&buscas](TlstAuxiliar &) {
        ++buscas;
        return int(QDialog::Rejected);
    };
    auto *lista = Abrir<TlstExames>();
    ASSERT_NE(nullptr, lista);
    Clica(lista, "BtnAdd");
    auto *exame = MDI.FormCriado<TfmdExames>();
    ASSERT_NE(nullptr, exame);
    EXPECT_EQ(QStringLiteral("Ficha de Exames"), exame->windowTitle());
    // The only analyser, taken without the dialog.
    EXPECT_EQ(0, buscas);
    EXPECT_EQ(QStringLiteral("[40] LAB ANALISES"), Texto(exame, "edtAnalisador"));
    EXPECT_EQ((QStringList{"- Sem", "[901] LABORATORIO"}), exame->cbGrupoProduto->Items());
    EXPECT_THROW(exame->Execute(nullptr, nullptr), EParamError);

    // The checks in their order.
    exame->edtAnalisador->setText(QStringLiteral("[0] "));
    Clica(exame, "BtnOk");
    EXPECT_EQ(QStringLiteral("Selecione um analisador."), presenter->lastText());
    EXPECT_EQ(MsgFlags::Error, presenter->shown.last().flags);
    exame->edtAnalisador->setText(QStringLiteral("[40] LAB ANALISES"));
    Clica(exame, "BtnOk");
    EXPECT_EQ(QStringLiteral("Informe o nome do exame"), presenter->lastText());
    Digita(exame, "edtNome", QStringLiteral("urina tipo i"));
    EXPECT_EQ(QStringLiteral("URINA TIPO I"), Texto(exame, "edtNome"));
    Clica(exame, "BtnOk");
    EXPECT_EQ(QStringLiteral("Selecione um Grupo de Serviço"), presenter->lastText());
    exame->cbGrupoProduto->setCurrentIndex(1);
    Clica(exame, "BtnOk");
    EXPECT_EQ(QStringLiteral("Selecione um tipo de exame"), presenter->lastText());
    exame->cbTipoExame->setCurrentIndex(1);
    EXPECT_FALSE(exame->findChild<QTableView *>(QStringLiteral("cxGrid1"))->isHidden());
    EXPECT_FALSE(Botao(exame, "BtnAdd")->isHidden());
    Clica(exame, "BtnOk");
    EXPECT_EQ(QStringLiteral("Adicione pelomenos um item do exame"), presenter->lastText());
    EXPECT_EQ(0, Contar(QStringLiteral("produtos")));

    // Qualitative: no grid, no item buttons, and no item needed.
    exame->cbTipoExame->setCurrentIndex(2);
    EXPECT_TRUE(exame->findChild<QTableView *>(QStringLiteral("cxGrid1"))->isHidden());
    for (const char *b : {"BtnAdd", "BtnEdit", "BtnDelete"}) {
        EXPECT_TRUE(Botao(exame, b)->isHidden()) << b;
    }
    const int mensagens = int(presenter->shown.size());
    Clica(exame, "BtnOk");
    EXPECT_EQ(mensagens, int(presenter->shown.size())) << presenter->lastText().toStdString();
    EXPECT_FALSE(Aberto<TfmdExames>());
    EXPECT_EQ(QStringLiteral("URINA TIPO I|5|2|S|40|901"),
              Le(QStringLiteral("SELECT CONCAT_WS('|', nome, tipoProd, tipoExame, automatico, idAnalisador, "
                                "idgrupoProduto) FROM produtos"))
                  .toString());
    ASSERT_EQ(1, lista->Lista()->Count());
    EXPECT_EQ(QStringLiteral("URINA TIPO I"), lista->Lista()->Last()->Nome.Value());

    // With a second analyser the dialog is shown, and cancelling it changes nothing.
    Pessoa(41, QStringLiteral("OUTRO LAB"));
    Grava(QStringLiteral("UPDATE pessoas SET tpAnalista = 'S' WHERE idPessoa = 41"));
    Clica(lista, "BtnAdd");
    exame = MDI.FormCriado<TfmdExames>();
    ASSERT_NE(nullptr, exame);
    EXPECT_EQ(1, buscas);
    EXPECT_EQ(QStringLiteral("[0] "), Texto(exame, "edtAnalisador"));
}

TEST_F(ExamesTelasTest, ItemsWithAnOrderThatIsNoNumberAndAFailedSaveThenOneStoringEverythingOnce)
{
    REQUIRE_TEST_DB();
    auto *lista = Abrir<TlstExames>();
    TfmdExames *exame = NovoExame(lista, 1);
    ASSERT_NE(nullptr, exame);

    // The item window's check is information.
    Clica(exame, "BtnAdd");
    auto *ficha = MDI.FormCriado<TfchExames>();
    ASSERT_NE(nullptr, ficha);
    EXPECT_EQ(QStringLiteral("Ficha de Itens"), ficha->windowTitle());
    Clica(ficha, "BtnOk");
    EXPECT_EQ(QStringLiteral("Informe o nome do item."), presenter->lastText());
    EXPECT_EQ(MsgFlags::Information, presenter->shown.last().flags);
    EXPECT_TRUE(Aberto<TfchExames>());
    Clica(ficha, "BtnCancel");
    EXPECT_EQ(0, exame->ListaItens()->Count());

    AdicionarItem(exame, QStringLiteral("abc"), QStringLiteral("hemacias"), QStringLiteral("5,5 a 8,5\n(adulto)"));
    AdicionarItem(exame, QStringLiteral("0"), QStringLiteral("FALHA"), QStringLiteral("-"));
    ASSERT_EQ(2, exame->ListaItens()->Count());
    EXPECT_EQ(0, exame->ListaItens()->First()->IdItem.Value());
    EXPECT_EQ(QStringLiteral("HEMACIAS"), exame->ListaItens()->First()->Nome.Value());

    Grava(QStringLiteral("INSERT INTO configuracoes (grupo, chave, valor) VALUES ('TESTE', 'FALHAR', 'S')"));
    Clica(exame, "BtnOk");
    EXPECT_TRUE(presenter->lastText().contains(QStringLiteral("item recusado"))) << presenter->lastText().toStdString();
    EXPECT_TRUE(Aberto<TfmdExames>());
    EXPECT_EQ(0, Contar(QStringLiteral("produtos")));
    EXPECT_EQ(0, Contar(QStringLiteral("exames_itens")));
    // Everything is as it was before the save: no keys, not stored.
    EXPECT_EQ(0, exame->Dto()->IdProduto.Value());
    EXPECT_NE(TState::Ready, exame->Dto()->State());
    for (const TfmdExames::TItem *i : *exame->ListaItens()) {
        EXPECT_EQ(0, i->IdExameItem.Value());
        EXPECT_NE(TState::Ready, i->State());
    }
    EXPECT_EQ(0, lista->Lista()->Count());

    Grava(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'TESTE'"));
    Clica(exame, "BtnOk");
    EXPECT_FALSE(Aberto<TfmdExames>()) << presenter->lastText().toStdString();
    EXPECT_EQ(1, Contar(QStringLiteral("produtos")));
    EXPECT_EQ(2, Contar(QStringLiteral("exames_itens")));
    EXPECT_EQ(2, Contar(QStringLiteral("exames_itens WHERE idItem = 0")));
    EXPECT_EQ(QStringLiteral("5,5 a 8,5\n(adulto)"),
              Le(QStringLiteral("SELECT intervaloRef FROM exames_itens WHERE nome = 'HEMACIAS'")).toString());
    EXPECT_EQ(1, lista->Lista()->Count());
}

TEST_F(ExamesTelasTest, AnItemDeletionStaysAfterCancelarAndANewItemOnlyLeavesTheList)
{
    REQUIRE_TEST_DB();
    Exame(501, QStringLiteral("HEMOGRAMA"), 1, false, false);
    Grava(QStringLiteral("INSERT INTO exames_itens (idExameItem, idProduto, idItem, nome) VALUES "
                         "(71, 501, 1, 'HEMACIAS'), (72, 501, 1, 'LEUCOCITOS')"));
    auto *lista = Abrir<TlstExames>();
    ASSERT_EQ(1, lista->Lista()->Count());
    Clica(lista, "BtnEdit");
    auto *exame = MDI.FormCriado<TfmdExames>();
    ASSERT_NE(nullptr, exame);
    EXPECT_EQ(QStringLiteral("501"), Texto(exame, "edtNumReg"));
    EXPECT_EQ(QStringLiteral("[40] LAB ANALISES"), Texto(exame, "edtAnalisador"));
    EXPECT_EQ(QStringLiteral("[901] LABORATORIO"), exame->cbGrupoProduto->currentText());
    ASSERT_EQ(2, exame->ListaItens()->Count());

    // "No" keeps the item.
    presenter->answers.push_back(MsgResult::No);
    Clica(exame, "BtnDelete");
    EXPECT_EQ(QStringLiteral("Deseja apagar o registro atual?"), presenter->lastText());
    EXPECT_EQ(2, exame->ListaItens()->Count());
    Clica(exame, "BtnDelete");
    EXPECT_EQ(1, exame->ListaItens()->Count());
    Clica(exame, "BtnCancel");
    EXPECT_FALSE(Aberto<TfmdExames>());
    EXPECT_EQ(1, Contar(QStringLiteral("exames_itens WHERE idProduto = 501")));

    Clica(lista, "BtnEdit");
    exame = MDI.FormCriado<TfmdExames>();
    ASSERT_NE(nullptr, exame);
    ASSERT_EQ(1, exame->ListaItens()->Count());
    AdicionarItem(exame, QStringLiteral("2"), QStringLiteral("PLAQUETAS"), QString());
    ASSERT_EQ(2, exame->ListaItens()->Count());
    auto *grade = exame->findChild<QTableView *>(QStringLiteral("cxGrid1"));
    ASSERT_NE(nullptr, grade);
    grade->setCurrentIndex(grade->model()->index(1, 0));
    ASSERT_EQ(TState::Insert, exame->ListaItens()->GetObject()->State());
    Clica(exame, "BtnDelete");
    EXPECT_TRUE(presenter->lastText().startsWith(QStringLiteral("Deseja apagar")))
        << presenter->lastText().toStdString();
    EXPECT_EQ(1, exame->ListaItens()->Count());
    EXPECT_EQ(1, Contar(QStringLiteral("exames_itens WHERE idProduto = 501")));

    // Deleting the exam from the list takes its items with it.
    Clica(exame, "BtnCancel");
    Processar();
    Clica(lista, "BtnDelete");
    EXPECT_EQ(0, lista->Lista()->Count());
    EXPECT_EQ(0, Contar(QStringLiteral("produtos")));
    EXPECT_EQ(0, Contar(QStringLiteral("exames_itens")));
}

TEST_F(ExamesTelasTest, TheButtonsRightsAreRegisteredUnderTheExamsGroup)
{
    REQUIRE_TEST_DB();
    RegistrarDireitosExames();
    QStringList chaves;
    for (const TDireitoExtra &d : TUserControl::CatalogoExtras()) {
        if (d.form.endsWith(QStringLiteral("Exames"))) {
            EXPECT_EQ(QStringLiteral("Exames"), d.grupo);
            chaves << TUserControl::ChaveExtra(d.form, d.control);
        }
    }
    EXPECT_EQ((QStringList{"lstExames.BtnAdd", "lstExames.BtnEdit", "lstExames.BtnDelete", "lstExames.BtnPrint",
                           "fmdExames.BtnOk", "fmdExames.BtnAdd", "fmdExames.BtnEdit", "fmdExames.BtnDelete",
                           "fchExames.BtnOk"}),
              chaves);
}

TEST_F(ExamesTelasTest, AStoredExamEditedShowsItsNewValuesInTheListAndTheTable)
{
    REQUIRE_TEST_DB();
    Exame(501, QStringLiteral("HEMOGRAMA"), 2, false, false);
    auto *lista = Abrir<TlstExames>();
    ASSERT_EQ(1, lista->Lista()->Count());
    Clica(lista, "BtnEdit");
    auto *exame = MDI.FormCriado<TfmdExames>();
    ASSERT_NE(nullptr, exame);
    EXPECT_TRUE(Botao(exame, "BtnAdd")->isHidden());
    Digita(exame, "edtNome", QStringLiteral("hemograma completo"));
    Digita(exame, "edtValor", QStringLiteral("55,5"));
    exame->cbLaudar->setChecked(true);
    exame->mTextoPadronizado->setPlainText(QStringLiteral("Sem alterações"));
    Clica(exame, "BtnOk");
    EXPECT_FALSE(Aberto<TfmdExames>()) << presenter->lastText().toStdString();
    EXPECT_EQ(QStringLiteral("HEMOGRAMA COMPLETO|S|55.500|Sem alterações|5|S"),
              Le(QStringLiteral("SELECT CONCAT_WS('|', nome, laudar, CONCAT(valVenda), textoPadrao, tipoProd, "
                                "automatico) FROM produtos WHERE idProduto = 501"))
                  .toString());
    ASSERT_EQ(1, lista->Lista()->Count());
    EXPECT_EQ(QStringLiteral("HEMOGRAMA COMPLETO"), lista->Lista()->First()->Nome.Value());
}

TEST_F(ExamesTelasTest, EveryExamEditedWhileTheListIsReadAgainLeavesTheListAsTheTable)
{
    REQUIRE_TEST_DB();
    const char *const nomes[] = {"HEMOGRAMA", "URINA", "GLICOSE", "UREIA", "CREATININA", "COLESTEROL"};
    qint64 id = 500;
    for (const char *n : nomes) {
        Exame(++id, QString::fromLatin1(n), 2, false, false);
    }
    auto *lista = AbrirPeloMenu<TlstExames>("Exames1");
    ASSERT_NE(nullptr, lista);
    const auto daLista = [lista] {
        QStringList l;
        for (const TlstExames::TExame *e : *lista->Lista()) {
            l << QStringLiteral("%1:%2").arg(e->IdProduto.Value()).arg(e->Nome.Value());
        }
        l.sort();
        return l;
    };
    const auto daTabela = [] {
        return Le(QStringLiteral("SELECT GROUP_CONCAT(idProduto, ':', nome ORDER BY idProduto) FROM produtos WHERE "
                                 "tipoProd = 5"))
            .toString()
            .split(QLatin1Char(','));
    };
    ASSERT_EQ(daTabela(), daLista());
    auto *grade = lista->findChild<TDBGridEx *>(QStringLiteral("cxGrid1"));
    ASSERT_NE(nullptr, grade);
    for (int linha = 0; linha < 6; ++linha) {
        SCOPED_TRACE(linha);
        grade->setCurrentIndex(grade->model()->index(linha, 0));
        Clica(lista, "BtnEdit");
        auto *exame = MDI.FormCriado<TfmdExames>();
        ASSERT_NE(nullptr, exame);
        Digita(exame, "edtNome", QStringLiteral("EXAME %1").arg(linha));
        // The list read again under the open exam: every object it held is freed.
        Ativar(lista);
        lista->cbTipoExame->setCurrentIndex(1);
        lista->cbTipoExame->setCurrentIndex(0);
        Ativar(exame);
        Clica(exame, "BtnOk");
        EXPECT_FALSE(Aberto<TfmdExames>()) << presenter->lastText().toStdString();
        EXPECT_EQ(daTabela(), daLista());
    }
    EXPECT_EQ(6,
              Le(QStringLiteral("SELECT COUNT(*) FROM produtos WHERE tipoProd = 5 AND nome LIKE 'EXAME %'")).toInt());
}

// What is typed on the open exam record or its item window is dropped only when the operator says
// so: Adicionar with a new one open only brings it to the front, another exam or item asks first.
TEST_F(ExamesTelasTest, WhatIsTypedOnAnOpenExamOrItemIsDroppedOnlyWhenTheOperatorSaysSo)
{
    REQUIRE_TEST_DB();
    Exame(501, QStringLiteral("HEMOGRAMA"), 1, false, false);
    auto *lista = AbrirPeloMenu<TlstExames>("Exames1");
    ASSERT_NE(nullptr, lista);
    TfmdExames *exame = NovoExame(lista, 1);
    ASSERT_NE(nullptr, exame);
    AdicionarItem(exame, QStringLiteral("1"), QStringLiteral("HEMACIAS"), QString());
    ASSERT_EQ(1, exame->ListaItens()->Count());
    // Adicionar on the list again: the new exam comes to the front as it was.
    Ativar(lista);
    presenter->shown.clear();
    Clica(lista, "BtnAdd");
    Processar();
    EXPECT_EQ(exame, principal->Ativa());
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_EQ(QStringLiteral("HEMOGRAMA"), Texto(exame, "edtNome"));
    EXPECT_EQ(1, exame->ListaItens()->Count());
    // Editar of the stored exam asks; No keeps what was typed.
    Ativar(lista);
    presenter->answers = {MsgResult::No};
    Clica(lista, "BtnEdit");
    Processar();
    EXPECT_EQ(QStringLiteral("A ficha de exame aberta tem alterações não salvas.\rDeseja descartá-las?"),
              presenter->lastText());
    EXPECT_EQ(exame, principal->Ativa());
    EXPECT_EQ(0, exame->Dto()->IdProduto.Value());
    EXPECT_EQ(QStringLiteral("HEMOGRAMA"), Texto(exame, "edtNome"));

    // The item window open on a new item: Adicionar brings it back with what was typed.
    Clica(exame, "BtnAdd");
    auto *item = MDI.FormCriado<TfchExames>();
    ASSERT_NE(nullptr, item);
    Digita(item, "edtNome", QStringLiteral("LEUCOCITOS"));
    Ativar(exame);
    presenter->shown.clear();
    Clica(exame, "BtnAdd");
    Processar();
    EXPECT_EQ(item, principal->Ativa());
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_EQ(QStringLiteral("LEUCOCITOS"), Texto(item, "edtNome"));
    // Editar of the stored item asks; No keeps the window as it was.
    Ativar(exame);
    auto *grade = exame->findChild<QTableView *>(QStringLiteral("cxGrid1"));
    grade->setCurrentIndex(grade->model()->index(0, 0));
    presenter->answers = {MsgResult::No};
    Clica(exame, "BtnEdit");
    Processar();
    EXPECT_EQ(QStringLiteral("A ficha do item aberta não foi salva.\rDeseja descartá-la?"), presenter->lastText());
    EXPECT_EQ(item, principal->Ativa());
    EXPECT_EQ(QStringLiteral("LEUCOCITOS"), Texto(item, "edtNome"));
    Clica(item, "BtnCancel");
    Processar();

    // Yes: the stored exam replaces the typed one.
    Ativar(lista);
    presenter->answers = {MsgResult::Yes};
    Clica(lista, "BtnEdit");
    Processar();
    EXPECT_EQ(exame, principal->Ativa());
    EXPECT_EQ(501, exame->Dto()->IdProduto.Value());
    EXPECT_EQ(QStringLiteral("HEMOGRAMA"), Texto(exame, "edtNome"));
    EXPECT_EQ(0, Contar(QStringLiteral("produtos WHERE idProduto <> 501")));
}

} // namespace Teste_uFmdExames
