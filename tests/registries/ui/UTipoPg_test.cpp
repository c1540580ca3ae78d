// The payment types on the real tables and the data module's shared dataset, under the
// offscreen platform: what a type stores with and without a financing company, how a stored
// payment code and instalment choice are shown, the checks in order, a duplicate code refused
// by the table's unique index, the list's columns and search, and the menu item.
#include "ConexaoTeste.h"
#include "ModeloTeste.h"
#include "TelaBaseTeste.h"
#include "app/UTelas.h"
#include "core/UDataSet.h"
#include "core/ui/CategoryButtonsEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/MainMenuEx.h"
#include "core/ui/UMenuItemEx.h"
#include "database/UDM1.h"
#include "database/UDefGrupoEmpresa.h"
#include "database/UDefGrupoFinanceiro.h"
#include "database/UDefGrupoPessoas.h"
#include "database/UDefGrupoSistema.h"
#include "database/uFactorySQLUpdate.h"
#include "registries/ui/UTipoPg.h"
#include "shell/ui/UMenuPrincipal.h"
#include "shell/ui/UfrmPermissoes.h"

#include <QTimer>

namespace Teste_UTipoPg {

namespace {

class TipoPgTest : public TelaBaseTeste
{
protected:
    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_tpg"); }
    static QString T(const char *tabela) { return QStringLiteral("`%1`.`%2`").arg(Schema(), QLatin1String(tabela)); }

    void prepare() override
    {
        CriarModeloTeste(Schema(), [](TDB &db) {
            DefConfiguracoes(db);
            DefPaises(db);
            DefCidades(db);
            DefPessoas(db);
            DefTipoPg(db);
        });
        TestDb::Exec(QStringLiteral("DELETE FROM ") + T("tipo_pg"));
        TestDb::Exec(QStringLiteral("DELETE FROM ") + T("pessoas"));
        TestDb::Exec(QStringLiteral("INSERT INTO ") + T("pessoas") +
                     QStringLiteral(" (idPessoa, razaoSocial, tpFinanceira) VALUES (7, 'REDE CARD', 'S'), "
                                    "(3, 'CIELO', 'S'), (5, 'CLIENTE COMUM', 'N')"));
    }

    void SetUp() override
    {
        TelaBaseTeste::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        dm = std::make_unique<TDM1>();
        dm->TimerReconect->stop();
        ConfigureTestConexao(*dm->ZConnection, Schema());
        dm->ZConnection->Connect();
        TFactorySQLUpdate::Create(dm->zqTipoPg);
    }

    void TearDown() override
    {
        TelaBaseTeste::TearDown();
        if (dm) {
            if (dm->ZConnection->Connected()) {
                dm->ZConnection->Rollback();
            }
            dm.reset();
        }
    }

    template <class F> F *Tela()
    {
        return qobject_cast<F *>(MDI.FindForm(QString::fromLatin1(F::staticMetaObject.className())));
    }
    static TComboBoxEx2 *Combo(QWidget *w, const char *nome)
    {
        return w->findChild<TComboBoxEx2 *>(QString::fromLatin1(nome));
    }
    void FecharTudo()
    {
        for (QMdiSubWindow *sw : area->subWindowList()) {
            presenter->answers = {MsgResult::Yes};
            sw->close();
        }
        Processar();
    }
    // The stored row of a code as "idPessoa|taxa|parcelado|tPag" ("-" for an empty company).
    static QString Linha(const char *codigo)
    {
        return Gravado(QStringLiteral("SELECT CONCAT_WS('|', IFNULL(idPessoa, '-'), taxa, parcelado, tPag) FROM ") +
                       T("tipo_pg") + QStringLiteral(" WHERE codTipoPg = '") + QLatin1String(codigo) +
                       QLatin1Char('\''))
            .toString();
    }

    std::unique_ptr<TDM1> dm;
};

TEST_F(TipoPgTest, WhatATypeStoresWithAndWithoutAFinancingCompany)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *nome;
        const char *codigo;
        int financeira; // item of "Financeira"; 0 is "Sem Financeira"
        int parcelado;  // item of "Parcelado"
        int tPag;       // item of "Pag. NFCe/CFe"
        QString taxa;
        const char *gravado;
    };
    const Case cases[] = {
        {"no company: rate 0 and one payment whatever was typed", "CC", 0, 0, 2, QStringLiteral("4,5"), "-|0.00|N|3"},
        {"the first company by key, in instalments", "CR", 1, 0, 2, QStringLiteral("2,75"), "3|2.75|S|3"},
        {"the second company, one payment", "DB", 2, 1, 3, QStringLiteral("1,5"), "7|1.50|N|4"},
        {"a PIX", "PX", 0, 1, 11, QString(), "-|0.00|N|17"},
        {"the last payment code", "OU", 0, 1, 17, QString(), "-|0.00|N|99"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TlstTipoPg *l = Abrir<TlstTipoPg>();
        ASSERT_NE(nullptr, l);
        Clica(l, "BtnAdd");
        TfchTipoPg *f = Tela<TfchTipoPg>();
        ASSERT_NE(nullptr, f);
        EXPECT_EQ(QStringLiteral("Ficha de Formas de Pgto."), f->windowTitle());
        EXPECT_EQ((QStringList{QStringLiteral("Sem Financeira"), QStringLiteral("[3] CIELO"),
                               QStringLiteral("[7] REDE CARD")}),
                  f->cbFinanceira->Items());
        EXPECT_EQ(QStringLiteral("Sem Financeira"), f->cbFinanceira->currentText());
        EXPECT_EQ(QStringLiteral("[N] NÃO"), f->cbParcelado->currentText());
        EXPECT_EQ(QStringLiteral("[01] Dinheiro"), f->cbTPag->currentText());
        // The payment means of the authority's table, PIX among them.
        QStringList codigos;
        for (const QString &item : f->cbTPag->Items()) {
            codigos << item.mid(1, 2);
        }
        EXPECT_EQ(codigos.join(QLatin1Char(' ')),
                  QStringLiteral("01 02 03 04 05 10 11 12 13 15 16 17 18 19 20 21 22 99"));
        Digita(f, "edtCodTipoPg", QString::fromLatin1(c.codigo));
        Digita(f, "edtDescricao", QStringLiteral("cartao"));
        if (!c.taxa.isEmpty()) {
            Digita(f, "edtTaxa", c.taxa);
        }
        f->cbFinanceira->setCurrentIndex(c.financeira);
        f->cbParcelado->setCurrentIndex(c.parcelado);
        f->cbTPag->setCurrentIndex(c.tPag);
        presenter->shown.clear();
        presenter->answers = {MsgResult::No};
        Clica(f, "BtnOk");
        QStringList m = Mensagens();
        m.removeAll(QStringLiteral("Deseja inserir outro registro?"));
        EXPECT_EQ(QStringList(), m);
        EXPECT_FALSE(Aberto<TfchTipoPg>());
        EXPECT_EQ(QString::fromLatin1(c.gravado), Linha(c.codigo));
        EXPECT_EQ(QStringLiteral("CARTAO"), Gravado(QStringLiteral("SELECT descricao FROM ") + T("tipo_pg") +
                                                    QStringLiteral(" WHERE codTipoPg = '") +
                                                    QLatin1String(c.codigo) + QLatin1Char('\''))
                                                .toString());
        FecharTudo();
    }
}

TEST_F(TipoPgTest, StoredValuesAreShownByTheirItems)
{
    REQUIRE_TEST_DB();
    TestDb::Exec(QStringLiteral("INSERT INTO ") + T("tipo_pg") +
                 QStringLiteral(" (idTipoPg, codTipoPg, descricao, idPessoa, parcelado, taxa, tPag) VALUES "
                                "(1, 'A1', 'CREDITO', 7, 'S', 3.5, 3), (2, 'A2', 'ESTRANHO', 5, NULL, 0, 77), "
                                "(3, 'A3', 'VALE', NULL, 'N', 0, 10), (4, 'A4', 'PIX', NULL, 'N', 0, 17)"));
    struct Case
    {
        const char *codigo;
        const char *financeira;
        const char *parcelado;
        const char *tPag;
    };
    const Case cases[] = {
        {"A1", "[7] REDE CARD", "[S] SIM", "[03] Cartão de Crédito"},
        // A person who is no financing company, no instalment choice, a code outside the list.
        {"A2", "Sem Financeira", "[N] NÃO", "[01] Dinheiro"},
        {"A3", "Sem Financeira", "[N] NÃO", "[10] Vale Alimentação"},
        {"A4", "Sem Financeira", "[N] NÃO", "[17] PIX Dinâmico"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.codigo);
        TlstTipoPg *l = Abrir<TlstTipoPg>();
        ASSERT_NE(nullptr, l);
        ASSERT_TRUE(l->IrPara(QString::fromLatin1(c.codigo)));
        Clica(l, "BtnEdit");
        TfchTipoPg *f = Tela<TfchTipoPg>();
        ASSERT_NE(nullptr, f);
        EXPECT_EQ(QString::fromLatin1(c.codigo), Texto(f, "edtCodTipoPg"));
        EXPECT_EQ(QString::fromUtf8(c.financeira), f->cbFinanceira->currentText());
        EXPECT_EQ(QString::fromUtf8(c.parcelado), f->cbParcelado->currentText());
        EXPECT_EQ(QString::fromUtf8(c.tPag), f->cbTPag->currentText());
        FecharTudo();
    }
}

TEST_F(TipoPgTest, ChecksInOrderAndADuplicateCodeRefusedByTheIndex)
{
    REQUIRE_TEST_DB();
    TestDb::Exec(QStringLiteral("INSERT INTO ") + T("tipo_pg") +
                 QStringLiteral(" (codTipoPg, descricao, tPag) VALUES ('DI', 'DINHEIRO', 1)"));
    struct Case
    {
        const char *nome;
        QString codigo;
        QString descricao;
        QString mensagem;
        const char *foco;
        int tPag = 0; // item of "Pag. NFCe/CFe"
    };
    const Case cases[] = {
        {"no code", QString(), QStringLiteral("x"), QStringLiteral("Informe o Cód. Pgto."), "edtCodTipoPg"},
        {"no description", QStringLiteral("XX"), QString(), QStringLiteral("Informe a Descrição."), "edtDescricao"},
        // "Outros" names its means on the notes (xPag, 2 to 60 characters, NT 2020.006).
        {"Outros with a description of one letter", QStringLiteral("OU"), QStringLiteral("x"),
         QStringLiteral("A forma de pagamento \"[99] Outros\" leva a sua descrição na NF-e e na NFC-e"), "edtDescricao",
         17},
        {"a code in use", QStringLiteral("di"), QStringLiteral("outro"),
         QStringLiteral("Já existe um registro com esse código."), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TlstTipoPg *l = Abrir<TlstTipoPg>();
        ASSERT_NE(nullptr, l);
        Clica(l, "BtnAdd");
        TfchTipoPg *f = Tela<TfchTipoPg>();
        ASSERT_NE(nullptr, f);
        if (!c.codigo.isEmpty()) {
            Digita(f, "edtCodTipoPg", c.codigo);
        }
        if (!c.descricao.isEmpty()) {
            Digita(f, "edtDescricao", c.descricao);
        }
        f->cbTPag->setCurrentIndex(c.tPag);
        presenter->shown.clear();
        presenter->answers = {MsgResult::No};
        Clica(f, "BtnOk");
        ASSERT_FALSE(presenter->shown.isEmpty());
        EXPECT_TRUE(presenter->shown[0].text.startsWith(c.mensagem)) << presenter->shown[0].text.toStdString();
        EXPECT_EQ(MsgFlags::Error, presenter->shown[0].flags);
        if (c.foco) {
            EXPECT_EQ(QStringLiteral("Ficha de Formas de Pgto."), presenter->shown[0].caption);
            EXPECT_EQ(QString::fromLatin1(c.foco),
                      QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
        }
        // The record screen stays with what was typed.
        EXPECT_TRUE(Aberto<TfchTipoPg>());
        EXPECT_EQ(1, Gravado(QStringLiteral("SELECT COUNT(*) FROM ") + T("tipo_pg")).toInt());
        FecharTudo();
    }
}

TEST_F(TipoPgTest, TheListShowsItsColumnsAndSearchesCodeAndDescription)
{
    REQUIRE_TEST_DB();
    TestDb::Exec(QStringLiteral("INSERT INTO ") + T("tipo_pg") +
                 QStringLiteral(" (codTipoPg, descricao, idPessoa, parcelado, taxa, tPag) VALUES "
                                "('ZZ', 'ULTIMO', NULL, 'N', 0, 1), ('CR', 'CREDITO', 3, 'S', 2.5, 3)"));
    TlstTipoPg *l = Abrir<TlstTipoPg>();
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(QStringLiteral("Lista de Formas de Pagamento"), l->windowTitle());
    auto *g = l->findChild<TDBGridEx *>(QStringLiteral("cxGrid1"));
    ASSERT_NE(nullptr, g);
    QStringList colunas;
    for (int i = 0; i < g->model()->columnCount(); ++i) {
        colunas << g->model()->headerData(i, Qt::Horizontal).toString();
    }
    EXPECT_EQ((QStringList{QStringLiteral("Cód. Tipo Pag."), QStringLiteral("Descrição"), QStringLiteral("Financeira"),
                           QStringLiteral("Parcelado"), QStringLiteral("Taxa")}),
              colunas);
    // Ordered by code, the company's name beside its type.
    ASSERT_EQ(2, g->model()->rowCount());
    EXPECT_EQ(QStringLiteral("CR"), g->model()->index(0, 0).data().toString());
    EXPECT_EQ(QStringLiteral("CIELO"), g->model()->index(0, 2).data().toString());
    const QStringList busca = l->SQLBusca();
    EXPECT_EQ(2, busca.value(0).count(QStringLiteral(" AS ")));
    EXPECT_TRUE(busca.value(1).contains(QStringLiteral("tipo_pg")));
    EXPECT_TRUE(busca.value(3).contains(QStringLiteral("codTipoPg")));
}

// Last in the file: the table of screens registers rights that stay for the rest of the program.
TEST_F(TipoPgTest, TheMenuItemOpensTheListUnderItsRightsGroup)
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
    for (const char *form : {"lstTipoPg", "fchTipoPg"}) {
        bool achado = false;
        for (const TDireitoExtra &d : TUserControl::CatalogoExtras()) {
            if (d.form == QLatin1String(form)) {
                achado = true;
                EXPECT_EQ(QStringLiteral("Formas de Pgto."), d.grupo) << form;
            }
        }
        EXPECT_TRUE(achado) << form;
    }
    TMenuItemEx *item = m.Item(QStringLiteral("TiposdePG1"));
    ASSERT_NE(nullptr, item);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_NE(nullptr, Tela<TlstTipoPg>());
    TfrmPermissoes::SetMenuPrincipal(nullptr);
}

} // namespace

} // namespace Teste_UTipoPg
