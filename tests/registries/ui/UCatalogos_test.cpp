// The small catalogues on the real tables and the data module's shared datasets, under the
// offscreen platform: a brand added, found through the search dialog and edited; the checks
// of each record screen; the classification's colours; the observation's placeholder; a
// brand still used by a product that cannot be deleted; the rights groups.
#include "ConexaoTeste.h"
#include "ModeloTeste.h"
#include "TelaBaseTeste.h"
#include "app/UTelas.h"
#include "core/ui/CategoryButtonsEx.h"
#include "core/ui/MainMenuEx.h"
#include "core/ui/UMenuItemEx.h"
#include "shell/ui/UMenuPrincipal.h"
#include "shell/ui/UfrmPermissoes.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/DBRadioGroupEx.h"
#include "core/UDataSet.h"
#include "core/UDataSetModel.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "database/UDefGrupoEmpresa.h"
#include "database/UDefGrupoEstoque.h"
#include "database/UDefGrupoPessoas.h"
#include "database/UDefGrupoProdutos.h"
#include "database/UDefGrupoSistema.h"
#include "database/UDefGrupoVendas.h"
#include "database/uFactorySQLUpdate.h"
#include "registries/ui/UCategorias.h"
#include "registries/ui/UClassificacao.h"
#include "registries/ui/UMaquinetaPOS.h"
#include "registries/ui/UMarcas.h"
#include "registries/ui/UNaturezaOperacao.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextBlock>
#include <QTimer>
#include <functional>

namespace Teste_UCatalogos {

class CatalogosTest : public TelaBaseTeste
{
protected:
    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_cat"); }
    // A table of the catalogues' schema, as another workstation reads it.
    static QString T(const char *tabela) { return QStringLiteral("`%1`.`%2`").arg(Schema(), QLatin1String(tabela)); }

    void prepare() override
    {
        CriarModeloTeste(Schema(), [](TDB &db) {
            DefConfiguracoes(db);
            DefNatOp(db);
            DefMaquinetaPOS(db);
            DefClassificacao(db);
            DefCategorias(db);
            DefGrupoProduto(db);
            DefMarcas(db);
            DefProdutos(db);
            DefProdutosEstoque(db);
        });
        for (const char *t : {"produtos_estoque", "produtos", "marcas", "maquineta_pos", "classificacao"}) {
            TestDb::Exec(QStringLiteral("DELETE FROM ") + T(t));
        }
        TestDb::Exec(QStringLiteral("DELETE FROM ") + T("nat_op") + QStringLiteral(" WHERE idNatOp > 2"));
        TestDb::Exec(QStringLiteral("INSERT INTO ") + T("marcas") +
                     QStringLiteral(" VALUES (1, 'AREIA'), (2, 'PETISCO')"));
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
        for (TDataSet *ds : {dm->zqNatOp, dm->zqMaquinetaPOS, dm->zqClassificacao, dm->zqCategorias, dm->zqMarcas}) {
            TFactorySQLUpdate::Create(ds);
        }
    }

    void TearDown() override
    {
        TelaBaseTeste::TearDown();
        TlstCatalogo::ExecutarBusca = nullptr;
        TfchClassificacao::EscolherCor = nullptr;
        if (dm) {
            if (dm->ZConnection->Connected()) {
                dm->ZConnection->Rollback();
            }
            dm.reset();
        }
    }

    static TDBGridEx *Grade(QWidget *l) { return l->findChild<TDBGridEx *>(QStringLiteral("cxGrid1")); }
    template <class F> F *Tela()
    {
        return qobject_cast<F *>(MDI.FindForm(QString::fromLatin1(F::staticMetaObject.className())));
    }
    // Opens the list, adds a row through its button, types into the record's fields and saves
    // (answering No to another record); the messages shown, the record screen left open on a refusal.
    template <class L, class F> QStringList Adicionar(const QList<std::pair<const char *, QString>> &campos)
    {
        L *l = Abrir<L>();
        if (!l) {
            return {QStringLiteral("<sem lista>")};
        }
        Clica(l, "BtnAdd");
        F *f = Tela<F>();
        if (!f) {
            return {QStringLiteral("<sem ficha>")};
        }
        for (const auto &c : campos) {
            Digita(f, c.first, c.second);
        }
        presenter->shown.clear();
        presenter->answers = {MsgResult::No};
        Clica(f, "BtnOk");
        QStringList m = Mensagens();
        m.removeAll(QStringLiteral("Deseja inserir outro registro?"));
        return m;
    }

    std::unique_ptr<TDM1> dm;
};

TEST_F(CatalogosTest, ColoursAreStoredInBlueGreenRedByteOrder)
{
    struct Case
    {
        const char *nome;
        int colorRef;
        QColor cor;
    };
    const Case cases[] = {
        {"black", 0, QColor(0, 0, 0)},
        {"white", 16777215, QColor(255, 255, 255)},
        {"pure red", 255, QColor(255, 0, 0)},
        {"pure blue", 16711680, QColor(0, 0, 255)},
        {"pure green", 65280, QColor(0, 255, 0)},
        {"a mix", 0x00336699, QColor(0x99, 0x66, 0x33)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(c.cor, CorDeColorRef(c.colorRef));
        EXPECT_EQ(c.colorRef, ColorRefDeCor(c.cor));
    }
}

TEST_F(CatalogosTest, BrandAddedFoundThroughTheSearchAndEdited)
{
    REQUIRE_TEST_DB();
    EXPECT_EQ(QStringList(), (Adicionar<TlstMarcas, TfchMarcas>({{"edtDescricao", QStringLiteral("royal")}})));
    EXPECT_FALSE(Aberto<TfchMarcas>());
    EXPECT_EQ(
        1, Gravado(QStringLiteral("SELECT COUNT(*) FROM ") + T("marcas") + QStringLiteral(" WHERE descricao = 'ROYAL'"))
               .toInt());
    const int id =
        Gravado(QStringLiteral("SELECT idMarca FROM ") + T("marcas") + QStringLiteral(" WHERE descricao = 'ROYAL'"))
            .toInt();

    TlstMarcas *l = Tela<TlstMarcas>();
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(QStringLiteral("Lista de Marcas"), l->windowTitle());
    TDBGridEx *g = Grade(l);
    ASSERT_EQ(2, g->model()->columnCount());
    EXPECT_EQ(QStringLiteral("ID"), g->model()->headerData(0, Qt::Horizontal).toString());
    EXPECT_EQ(QStringLiteral("Descrição"), g->model()->headerData(1, Qt::Horizontal).toString());
    ASSERT_EQ(3, dm->zqMarcas->RecordCount());
    g->setCurrentIndex(g->model()->index(0, 0));
    dm->zqMarcas->First();

    // The dialog is answered as the user would: type, let the search run, press OK.
    QString titulo;
    QStringList colunas;
    QString sql;
    TlstCatalogo::ExecutarBusca = [&](TlstAuxiliar &d) {
        QTimer::singleShot(0, &d, [&d] {
            QTest::keyClicks(d.DBGrid1, QStringLiteral("roy"));
            d.Timer1Timer();
            QTest::mouseClick(d.BtnOk, Qt::LeftButton);
        });
        const int r = d.exec();
        titulo = d.windowTitle();
        sql = d.zrqAuxiliar->SQLText();
        for (int i = 0; i < d.DBGrid1->model()->columnCount(); ++i) {
            colunas << d.DBGrid1->model()->headerData(i, Qt::Horizontal).toString();
        }
        return r;
    };
    Clica(l, "BtnLocalizar");
    QApplication::setActiveWindow(janela.get()); // the main window is active again after the dialog
    EXPECT_EQ(QStringLiteral("Busca"), titulo);
    EXPECT_EQ((QStringList{QStringLiteral("ID"), QStringLiteral("Descrição")}), colunas);
    EXPECT_FALSE(sql.contains(QStringLiteral("roy"), Qt::CaseInsensitive)) << "the typed text reached the SQL";
    EXPECT_EQ(id, dm->zqMarcas->FieldByName(QStringLiteral("idMarca"))->AsInteger());
    EXPECT_EQ(dm->zqMarcas->RecNo() - 1, g->currentIndex().row());

    Clica(l, "BtnEdit");
    TfchMarcas *f = Tela<TfchMarcas>();
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(QStringLiteral("Ficha de Marcas"), f->windowTitle());
    EXPECT_EQ(QStringLiteral("ROYAL"), Texto(f, "edtDescricao"));
    Digita(f, "edtDescricao", QStringLiteral("royal canin"));
    presenter->shown.clear();
    Clica(f, "BtnOk");
    EXPECT_EQ(QStringList(), Mensagens());
    EXPECT_FALSE(Aberto<TfchMarcas>());
    EXPECT_EQ(QStringLiteral("ROYAL CANIN"), Gravado(QStringLiteral("SELECT descricao FROM ") + T("marcas") +
                                                     QStringLiteral(" WHERE idMarca = ") + QString::number(id))
                                                 .toString());
}

TEST_F(CatalogosTest, DescriptionChecksOfTheRecordScreens)
{
    REQUIRE_TEST_DB();
    using Adiciona = std::function<QStringList(const QString &)>;
    struct Case
    {
        const char *nome;
        Adiciona adicionar;
        QString descricao;
        QStringList mensagens;
        const char *tabela;
        int gravadas;
    };
    const Adiciona marca = [this](const QString &d) {
        return Adicionar<TlstMarcas, TfchMarcas>({{"edtDescricao", d}});
    };
    const Adiciona categoria = [this](const QString &d) {
        return Adicionar<TlstCategorias, TfchCategorias>({{"edtDescricao", d}});
    };
    const Adiciona classificacao = [this](const QString &d) {
        return Adicionar<TlstClassificacao, TfchClassificacao>({{"edtDescricao", d}});
    };
    const QString branco = QStringLiteral("   ");
    const Case cases[] = {
        {"brand of three blanks", marca, branco, {QStringLiteral("Informe a descrição da marca")}, "marcas", 0},
        {"empty brand", marca, QString(), {QStringLiteral("Informe a descrição da marca")}, "marcas", 0},
        {"category of blanks",
         categoria,
         branco,
         {QStringLiteral("Informe a descrição da categoria")},
         "categorias",
         0},
        {"category", categoria, QStringLiteral("gatos"), {}, "categorias", 1},
        {"classification of blanks", classificacao, branco, {}, "classificacao", 1},
        {"empty classification",
         classificacao,
         QString(),
         {QStringLiteral("Informe a descrição da classificação.")},
         "classificacao",
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        const int antes = Gravado(QStringLiteral("SELECT COUNT(*) FROM ") + T(c.tabela)).toInt();
        EXPECT_EQ(c.mensagens, c.adicionar(c.descricao));
        EXPECT_EQ(c.gravadas, Gravado(QStringLiteral("SELECT COUNT(*) FROM ") + T(c.tabela)).toInt() - antes);
        if (!c.mensagens.isEmpty()) {
            // The record screen stays, titled box, the focus back on the description.
            ASSERT_EQ(1, presenter->shown.size());
            EXPECT_EQ(MsgFlags::Error, presenter->shown[0].flags);
            QWidget *ficha = qobject_cast<QWidget *>(MDI.FormCriado());
            ASSERT_NE(nullptr, ficha);
            EXPECT_EQ(ficha->windowTitle(), presenter->shown[0].caption);
            EXPECT_EQ(QStringLiteral("edtDescricao"),
                      QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
        }
        for (QMdiSubWindow *sw : area->subWindowList()) {
            presenter->answers = {MsgResult::Yes};
            sw->close();
        }
        Processar();
    }
    EXPECT_EQ(
        QStringLiteral("   "),
        Gravado(QStringLiteral("SELECT descricao FROM ") + T("classificacao") + QStringLiteral(" LIMIT 1")).toString());
}

TEST_F(CatalogosTest, ClassificationColoursSavedAndShownInTheList)
{
    REQUIRE_TEST_DB();
    // Without choosing colours: black on white.
    EXPECT_EQ(QStringList(),
              (Adicionar<TlstClassificacao, TfchClassificacao>({{"edtDescricao", QStringLiteral("comum")}})));
    EXPECT_EQ(0, Gravado(QStringLiteral("SELECT corLetra FROM ") + T("classificacao") +
                         QStringLiteral(" WHERE descricao = 'COMUM'"))
                     .toInt());
    EXPECT_EQ(16777215, Gravado(QStringLiteral("SELECT corRealce FROM ") + T("classificacao") +
                                QStringLiteral(" WHERE descricao = 'COMUM'"))
                            .toInt());

    // A chosen text colour.
    TfchClassificacao::EscolherCor = [](const QColor &, QWidget *) { return QColor(Qt::red); };
    TlstClassificacao *l = Tela<TlstClassificacao>();
    ASSERT_NE(nullptr, l);
    Clica(l, "BtnAdd");
    TfchClassificacao *f = Tela<TfchClassificacao>();
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(QColor(Qt::black), f->CorLetra());
    EXPECT_EQ(QColor(Qt::white), f->CorRealce());
    EXPECT_FALSE(f->findChild<QPushButton *>(QStringLiteral("BtnCorRealce"))->isVisible());
    Digita(f, "edtDescricao", QStringLiteral("vip"));
    Clica(f, "BtnCorFonte");
    EXPECT_EQ(QColor(Qt::red), f->CorLetra());
    presenter->answers = {MsgResult::No};
    Clica(f, "BtnOk");
    EXPECT_FALSE(Aberto<TfchClassificacao>());
    EXPECT_EQ(255, Gravado(QStringLiteral("SELECT corLetra FROM ") + T("classificacao") +
                           QStringLiteral(" WHERE descricao = 'VIP'"))
                       .toInt());

    // Rows in their text colour; a row without a colour keeps the normal style.
    TestDb::Exec(QStringLiteral("INSERT INTO ") + T("classificacao") +
                 QStringLiteral(" (idClassificacao, descricao, corLetra) VALUES (900, 'SEM COR', NULL)"));
    dm->zqClassificacao->Refresh();
    QStringList vistas;
    for (int i = 0; i < dm->zqClassificacao->RecordCount(); ++i) {
        const QString d =
            dm->zqClassificacao->RowValue(i, dm->zqClassificacao->FieldByName(QStringLiteral("descricao"))).toString();
        const QColor cor = l->CorDaLinha(i);
        vistas << d + QLatin1Char('=') + (cor.isValid() ? cor.name() : QStringLiteral("normal"));
    }
    EXPECT_EQ(
        (QStringList{QStringLiteral("COMUM=#000000"), QStringLiteral("VIP=#ff0000"), QStringLiteral("SEM COR=normal")}),
        vistas);
}

TEST_F(CatalogosTest, PosTerminalChecksInOrder)
{
    REQUIRE_TEST_DB();
    const QString x = QStringLiteral("x");
    struct Case
    {
        const char *nome;
        QList<std::pair<const char *, QString>> campos;
        QStringList mensagens;
        const char *foco;
    };
    const Case cases[] = {
        {"every field empty", {}, {QStringLiteral("Informe a Descrição.")}, "edtDescricao"},
        {"only the description", {{"edtDescricao", x}}, {QStringLiteral("Informe a Adquirente.")}, "edtAdquirente"},
        {"no serial", {{"edtDescricao", x}, {"edtAdquirente", x}}, {QStringLiteral("Informe o Serial.")}, "edtSerial"},
        {"no merchant code",
         {{"edtDescricao", x}, {"edtAdquirente", x}, {"edtSerial", x}},
         {QStringLiteral("Informe o Cód. Estabelecimento.")},
         "edtCodigoEstabelecimento"},
        {"no request key",
         {{"edtDescricao", x}, {"edtAdquirente", x}, {"edtSerial", x}, {"edtCodigoEstabelecimento", x}},
         {QStringLiteral("Informe a Chave Requisição.")},
         "edtChaveRequisicao"},
        {"complete",
         {{"edtDescricao", x},
          {"edtAdquirente", x},
          {"edtSerial", x},
          {"edtCodigoEstabelecimento", x},
          {"edtChaveRequisicao", x}},
         {},
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(c.mensagens, (Adicionar<TlstMaquinetaPOS, TfchMaquinetaPOS>(c.campos)));
        if (!c.mensagens.isEmpty()) {
            EXPECT_EQ(QStringLiteral("Ficha de Maquineta"), presenter->shown[0].caption);
            EXPECT_EQ(QString::fromLatin1(c.foco),
                      QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
        }
        for (QMdiSubWindow *sw : area->subWindowList()) {
            presenter->answers = {MsgResult::Yes};
            sw->close();
        }
        Processar();
    }
    EXPECT_EQ(1, Gravado(QStringLiteral("SELECT COUNT(*) FROM ") + T("maquineta_pos") +
                         QStringLiteral(" WHERE descricao = 'X' AND ChaveRequisicao = 'X' AND tpMaquineta = 0"))
                     .toInt());
}

TEST_F(CatalogosTest, PlaceholderGoesWhereTheCaretWas)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *nome;
        QString obs;
        int linha; // -1: the memo never had the focus
        int coluna;
        QString esperado;
    };
    const QString duas = QStringLiteral("LINHA UM\nLINHA DOIS");
    const Case cases[] = {
        {"end of the first line", duas, 0, 8, QStringLiteral("LINHA UM@dataAtual\nLINHA DOIS")},
        {"start of the second line", duas, 1, 0, QStringLiteral("LINHA UM\n@dataAtualLINHA DOIS")},
        {"end of the text", duas, 1, 10, QStringLiteral("LINHA UM\nLINHA DOIS@dataAtual")},
        {"never focused", duas, -1, 0, QStringLiteral("LINHA UM\nL@dataAtualINHA DOIS")},
        {"never focused, one line", QStringLiteral("UMA"), -1, 0, QStringLiteral("UMA@dataAtual")},
        {"never focused, empty", QString(), -1, 0, QStringLiteral("@dataAtual")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TlstNaturezaOperacao *l = Abrir<TlstNaturezaOperacao>();
        ASSERT_NE(nullptr, l);
        Clica(l, "BtnAdd");
        auto *f = Tela<TfchNaturezaOperacao>();
        ASSERT_NE(nullptr, f);
        EXPECT_EQ(QStringLiteral("Ficha de Natureza de Operação"), f->windowTitle());
        Digita(f, "edtDescricao", QStringLiteral("devolucao"));
        // On its circle: the button spans the record's width, wider than its caption.
        QAbstractButton *tipo = f->findChild<TDBRadioGroupEx *>(QStringLiteral("rgTipo"))->Button(0);
        QTest::mouseClick(tipo, Qt::LeftButton, {}, QPoint(8, tipo->height() / 2));
        auto *memo = f->findChild<QPlainTextEdit *>(QStringLiteral("memObs"));
        auto *campos = f->findChild<QListWidget *>(QStringLiteral("lstCampos"));
        ASSERT_TRUE(memo && campos);
        ASSERT_EQ(1, campos->count());
        if (c.linha >= 0) {
            memo->setFocus();
            memo->setPlainText(c.obs);
            QTextCursor cur(memo->document()->findBlockByNumber(c.linha));
            cur.setPosition(cur.position() + c.coluna);
            memo->setTextCursor(cur);
            campos->setFocus(); // the memo loses the focus
            EXPECT_EQ(c.linha, f->Linha);
            EXPECT_EQ(c.coluna, f->Coluna);
        } else {
            memo->setPlainText(c.obs);
        }
        const QRect r = campos->visualItemRect(campos->item(0));
        QTest::mouseClick(campos->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(campos->viewport(), Qt::LeftButton, {}, r.center());
        EXPECT_EQ(c.esperado, memo->toPlainText());
        presenter->answers = {MsgResult::No};
        Clica(f, "BtnOk");
        EXPECT_FALSE(Aberto<TfchNaturezaOperacao>()) << presenter->lastText().toStdString();
        EXPECT_EQ(c.esperado, Gravado(QStringLiteral("SELECT obs FROM ") + T("nat_op") +
                                      QStringLiteral(" ORDER BY idNatOp DESC LIMIT 1"))
                                  .toString());
        for (QMdiSubWindow *sw : area->subWindowList()) {
            sw->close();
        }
        Processar();
    }
    // The defaults of a new nature, written by the insert.
    EXPECT_EQ(QStringLiteral("ESN"), Gravado(QStringLiteral("SELECT CONCAT(tipo, alteraProduto, transferencia) FROM ") +
                                             T("nat_op") + QStringLiteral(" ORDER BY idNatOp DESC LIMIT 1"))
                                         .toString());
}

TEST_F(CatalogosTest, NatureWithoutTypeNamesTheEmptyField)
{
    REQUIRE_TEST_DB();
    const QStringList m =
        Adicionar<TlstNaturezaOperacao, TfchNaturezaOperacao>({{"edtDescricao", QStringLiteral("remessa")}});
    ASSERT_EQ(1, m.size());
    EXPECT_EQ(QStringLiteral("O campo Tipo está vazio!"), m[0]);
    EXPECT_EQ(
        0,
        Gravado(QStringLiteral("SELECT COUNT(*) FROM ") + T("nat_op") + QStringLiteral(" WHERE idNatOp > 2")).toInt());
}

TEST_F(CatalogosTest, BrandStillUsedByAProductIsNotDeleted)
{
    REQUIRE_TEST_DB();
    TestDb::Exec(QStringLiteral("INSERT INTO ") + T("produtos") +
                 QStringLiteral(" (idProduto, idMarca, nome) VALUES (50, 2, 'BIFINHO')"));
    TlstMarcas *l = Abrir<TlstMarcas>();
    ASSERT_NE(nullptr, l);
    ASSERT_TRUE(l->IrPara(2));
    presenter->answers = {MsgResult::Yes};
    Clica(l, "BtnDelete");
    EXPECT_EQ(QStringLiteral("Deseja apagar o registro atual?"), presenter->shown.value(0).text);
    EXPECT_EQ(
        1,
        Gravado(QStringLiteral("SELECT COUNT(*) FROM ") + T("marcas") + QStringLiteral(" WHERE idMarca = 2")).toInt());
    EXPECT_EQ(2, dm->zqMarcas->RecordCount());
    EXPECT_EQ(QStringLiteral("PETISCO"), dm->zqMarcas->FieldByName(QStringLiteral("descricao"))->AsString());

    // A brand nobody uses goes.
    ASSERT_TRUE(l->IrPara(1));
    presenter->answers = {MsgResult::Yes};
    Clica(l, "BtnDelete");
    EXPECT_EQ(
        0,
        Gravado(QStringLiteral("SELECT COUNT(*) FROM ") + T("marcas") + QStringLiteral(" WHERE idMarca = 1")).toInt());

    // Opened again, the list reads what another workstation added meanwhile.
    Clica(l, "BtnOk");
    ASSERT_FALSE(Aberto<TlstMarcas>());
    TestDb::Exec(QStringLiteral("INSERT INTO ") + T("marcas") + QStringLiteral(" VALUES (7, 'NOVA')"));
    ASSERT_NE(nullptr, Abrir<TlstMarcas>());
    EXPECT_EQ(2, dm->zqMarcas->RecordCount());
}

TEST_F(CatalogosTest, ScreensOfEachCatalogueWithTheirRightsGroups)
{
    REQUIRE_TEST_DB();
    RegistrarDireitosCatalogos();
    struct Case
    {
        const char *form;
        const char *control;
        const char *grupo;
    };
    const Case cases[] = {
        {"lstNaturezaOperacao", "BtnAdd", "Naturezas de Operação"},
        {"fchNaturezaOperacao", "BtnOk", "Naturezas de Operação"},
        {"lstMaquinetaPOS", "BtnLocalizar", "Maquineta"},
        {"fchMaquinetaPOS", "BtnOk", "Maquineta"},
        {"lstClassificacao", "BtnDelete", "Classificações"},
        {"fchClassificacao", "BtnOk", "Classificações"},
        {"lstCategorias", "BtnEdit", "Lista de Categorias"},
        {"fchCategorias", "BtnOk", "Ficha Categorias"},
        {"lstMarcas", "BtnAdd", "Lista de Marcas"},
        {"fchMarcas", "BtnOk", "Ficha de Marcas"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form);
        QString grupo;
        for (const TDireitoExtra &d : TUserControl::CatalogoExtras()) {
            if (d.form == QLatin1String(c.form) && d.control == QLatin1String(c.control)) {
                grupo = d.grupo;
            }
        }
        EXPECT_EQ(QString::fromUtf8(c.grupo), grupo);
    }
    TUserControl::LimparCatalogoExtras();

    struct TelaLista
    {
        std::function<QWidget *()> abrir;
        const char *titulo;
        QStringList colunas;
    };
    const TelaLista telas[] = {
        {[this] { return Abrir<TlstNaturezaOperacao>(); },
         "Lista de Natureza Operação",
         {QStringLiteral("ID"), QStringLiteral("Descrição"), QStringLiteral("Tipo")}},
        {[this] { return Abrir<TlstMaquinetaPOS>(); },
         "Lista de Maquinetas",
         {QStringLiteral("ID"), QStringLiteral("Descrição"), QStringLiteral("Adquirente"), QStringLiteral("Serial"),
          QStringLiteral("Cód. Estabelecimento"), QStringLiteral("Chave Requisição")}},
        {[this] { return Abrir<TlstClassificacao>(); },
         "Classificações",
         {QStringLiteral("ID"), QStringLiteral("Classificação")}},
        {[this] { return Abrir<TlstCategorias>(); },
         "Lista de Categorias",
         {QStringLiteral("ID"), QStringLiteral("Descrição")}},
    };
    for (const TelaLista &t : telas) {
        SCOPED_TRACE(t.titulo);
        QWidget *l = t.abrir();
        ASSERT_NE(nullptr, l);
        EXPECT_EQ(QString::fromUtf8(t.titulo), l->windowTitle());
        QStringList colunas;
        for (int i = 0; i < Grade(l)->model()->columnCount(); ++i) {
            colunas << Grade(l)->model()->headerData(i, Qt::Horizontal).toString();
        }
        EXPECT_EQ(t.colunas, colunas);
        EXPECT_TRUE(Botao(l, "BtnLocalizar")->isVisible());
        // The search lists the same columns.
        EXPECT_EQ(t.colunas.size(), static_cast<TlstCatalogo *>(l)->SQLBusca().value(0).count(QStringLiteral(" AS ")));
    }
}

namespace {

// Last in the file: the table of screens registers the catalogues' rights, which stay for the
// rest of the program.
TEST_F(CatalogosTest, TheBrandsListIsReachedFromTheMainMenuOnceAndItsFirstBrandAdded)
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

    TMenuItemEx *marcas = m.Item(QStringLiteral("Marcas1"));
    ASSERT_NE(nullptr, marcas);
    ASSERT_TRUE(marcas->isEnabled());
    marcas->trigger();
    TlstMarcas *l = Tela<TlstMarcas>();
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(QStringLiteral("Lista de Marcas"), l->windowTitle());
    marcas->trigger(); // a second press brings the same list to the front
    EXPECT_EQ(l, Tela<TlstMarcas>());
    EXPECT_EQ(1, area->subWindowList().size());
    TfrmPermissoes::SetMenuPrincipal(nullptr); // the menu goes with this test
}

} // namespace

} // namespace Teste_UCatalogos
