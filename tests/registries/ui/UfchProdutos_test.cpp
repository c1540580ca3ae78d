// The product record screen on the shared product query, under the offscreen platform: the
// fixed lists and the unit rule, the save's checks with their tab and focus, the ICMS code
// stored with its origin and shown again, the exit PIS rules, the NCM lookup filling the tax
// tabs, the price group through the sale-price calculator and its refusals, the internal
// barcode, the copy of a product, the price tables, the composition screen, the extra barcode
// screen, the picture, and the supplier-code list in both modes.
#include "ConexaoTeste.h"
#include "CstIcmsRegraCasos.h"
#include "FichaProdutosTeste.h"
#include "TelaBaseTeste.h"
#include "core/CodeHelpers.h"
#include "core/RegimeCRT.h"
#include "core/UCatalogoConfig.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/EditNumericEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "database/uFactorySQLUpdate.h"
#include "devices/Blo.ConfigSAT.h"
#include "registries/ui/UFornecedorProduto.h"
#include "registries/ui/UfchCodigoBarras.h"
#include "registries/ui/UfchComposicao.h"
#include "registries/ui/UfchProdutos.h"
#include "registries/ui/UlstProtudos.h"
#include "shell/UVariaveisGlobais.h"

#include <QCheckBox>
#include <QDate>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMdiSubWindow>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

namespace Teste_UfchProdutos {

namespace {

using FichaProdutosTeste::T;

class FichaProdutosTest : public TelaBaseTeste
{
protected:
    void prepare() override
    {
        FichaProdutosTeste::CriarTabelas();
        FichaProdutosTeste::Reiniciar();
    }

    void SetUp() override
    {
        TelaBaseTeste::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        crtAntes = Empresa.CRT;
        Empresa.CRT = 3;
        dm = std::make_unique<TDM1>();
        dm->TimerReconect->stop();
        ConfigureTestConexao(*dm->ZConnection, FichaProdutosTeste::Schema());
        dm->ZConnection->Connect();
        for (TDataSet *d : {dm->zqProdutos, dm->zqComposicao, dm->zqPrecos, dm->zqProdutosBarras,
                            dm->zqFornecedorProdutos, dm->zqTabelaPrecos}) {
            TFactorySQLUpdate::Create(d);
        }
    }

    void TearDown() override
    {
        TelaBaseTeste::TearDown();
        TfchProdutos::ExecutarBusca = nullptr;
        TfchProdutos::EscolherImagem = nullptr;
        TfchComposicao::ExecutarBusca = nullptr;
        TfchFornecedorProduto::ExecutarBusca = nullptr;
        Empresa.CRT = crtAntes;
        TConfigSATBlo::DeleteInstance(); // it keeps the connection it was first asked with
        if (dm) {
            if (dm->ZConnection->Connected()) {
                dm->ZConnection->Rollback();
            }
            dm.reset();
        }
    }

public:
    TConexao &C() { return *dm->ZConnection; }
    TDataSet &Q() { return *dm->zqProdutos; }
    TField *F(const char *campo) { return Q().FieldByName(QString::fromLatin1(campo)); }
    QString V(const char *campo) { return F(campo)->IsNull() ? QString() : F(campo)->AsString(); }
    void Set(const char *campo, const QVariant &v) { F(campo)->SetValue(v); }

protected:
    template <class W> static W *C_(QWidget *f, const char *nome)
    {
        W *w = f->findChild<W *>(QString::fromLatin1(nome));
        EXPECT_NE(nullptr, w) << nome;
        return w;
    }
    // Chooses the entry of the code as the user does (the change rules run).
    static void Escolhe(QWidget *f, const char *combo, const QString &codigo)
    {
        auto *cb = C_<TComboBoxEx2>(f, combo);
        for (int i = 0; i < cb->count(); ++i) {
            if (TComboBoxEx2::CodeOf(cb->itemText(i)).toString() == codigo) {
                cb->setCurrentIndex(i);
                return;
            }
        }
        ADD_FAILURE() << combo << " has no " << codigo.toStdString();
    }
    static QString Codigo(QWidget *f, const char *combo)
    {
        auto *cb = C_<TComboBoxEx2>(f, combo);
        return cb->currentIndex() < 0 ? QString() : TComboBoxEx2::CodeOf(cb->currentText()).toString();
    }
    static bool EmFoco(QWidget *f, const char *nome)
    {
        QWidget *w = f->findChild<QWidget *>(QString::fromLatin1(nome));
        QWidget *foco = QApplication::focusWidget();
        return w && foco && (w == foco || w->isAncestorOf(foco));
    }
    static QString AbaAtual(QWidget *f) { return C_<QTabWidget>(f, "pcProdutos")->currentWidget()->objectName(); }

    void Config(const TCfgChave &k, bool valor) { SetCfgBool(C(), k, valor, true); }
    QString Gravado(const QString &sql)
    {
        const QVariant v = ScalarOnSecond(sql);
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }

    // A product row of the helper's (committed) connection.
    void Produto(qint64 id, const QString &extra = QString())
    {
        TestDb::Exec(
            QStringLiteral("INSERT INTO %1 (idProduto, idgrupoProduto, nome, ncm, un, valCompra, valAquisicao,"
                           " valVenda, cstICMSEnt, cstPISEnt, cstCOFINSEnt, cstICMS, cstPIS, cstCOFINS, status,"
                           " tpManufatura%2) VALUES (%3, 1, 'RACAO %3', '99990000', 'UN', 10, 10, 20, '050',"
                           " '50', '50', '000', '01', '01', 'A', 'T'%4)")
                .arg(T("produtos"),
                     extra.isEmpty() ? QString() : extra.section(QLatin1Char('='), 0, 0).prepend(QStringLiteral(", ")),
                     QString::number(id),
                     extra.isEmpty() ? QString() : extra.section(QLatin1Char('='), 1).prepend(QStringLiteral(", "))));
    }

    TfchProdutos *Novo()
    {
        if (!Q().Active()) {
            Q().Open();
        }
        Q().Append();
        return Abrir<TfchProdutos>();
    }
    TfchProdutos *Editar(qint64 id)
    {
        Q().Close();
        Q().Open();
        for (int i = 1; i <= Q().RecordCount(); ++i) {
            Q().SetRecNo(i);
            if (F("idProduto")->AsInt64() == id) {
                Q().Edit();
                return Abrir<TfchProdutos>();
            }
        }
        ADD_FAILURE() << "no product " << id;
        return nullptr;
    }
    // What a goods product needs to pass every check under the normal regime.
    void Valido(QWidget *f)
    {
        Set("nome", QStringLiteral("RACAO GATO"));
        Set("idgrupoProduto", 1);
        Set("grupo", QStringLiteral("GERAL"));
        Set("tipo", QStringLiteral("P"));
        Set("ncm", QStringLiteral("99990000"));
        Set("valCompra", 10);
        Set("valAquisicao", 10);
        Set("valVenda", 15);
        Escolhe(f, "cbCstPISEnt", QStringLiteral("50"));
        Escolhe(f, "cbCstCOFINSEnt", QStringLiteral("50"));
        Escolhe(f, "cbCstPIS", QStringLiteral("01"));
        Escolhe(f, "cbCstCOFINS", QStringLiteral("01"));
        // The ICMS codes start empty: the user picks them for the regime.
        const QString icms = RegimeCRT::UsaCST(Empresa.CRT) ? QStringLiteral("00") : QStringLiteral("102");
        Escolhe(f, "cbCstICMSEnt", icms);
        Escolhe(f, "cbCstICMS", icms);
    }
    // Salvar, answering No to another record; the messages shown but that question.
    QStringList Salvar(QWidget *f)
    {
        presenter->shown.clear();
        presenter->answers = {MsgResult::No};
        Clica(f, "BtnOk");
        QStringList m = Mensagens();
        m.removeAll(QStringLiteral("Deseja inserir outro registro?"));
        return m;
    }
    // A lookup answered with the first row of what the filter finds; its titles and SQL kept.
    std::function<int(TlstAuxiliar &)> Busca(const QString &filtro)
    {
        return [this, filtro](TlstAuxiliar &d) {
            titulos << d.windowTitle();
            d.edtConsulta->setText(filtro);
            d.Pesquisar(false);
            sqls << d.zrqAuxiliar->SQLText();
            return d.zrqAuxiliar->IsEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
        };
    }

    // A count on the screens' own (uncommitted) transaction.
    int NaTransacaoDm(const QString &sql)
    {
        QSqlQuery q(C().Db());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        return q.next() ? q.value(0).toInt() : -1;
    }

    std::unique_ptr<TDM1> dm;
    int crtAntes = 0;
    QStringList titulos, sqls;
};

TEST_F(FichaProdutosTest, ListasEUnidade)
{
    REQUIRE_TEST_DB();
    TfchProdutos *f = Novo();
    ASSERT_NE(nullptr, f);
    auto *un = C_<TComboBoxEx2>(f, "cbUnidade");
    ASSERT_EQ(un->count(), 50);
    EXPECT_EQ(un->itemText(0), QStringLiteral("[AM] AMPOLA"));
    EXPECT_EQ(Codigo(f, "cbUnidade"), QStringLiteral("UN")); // a new row's unit
    EXPECT_EQ(Codigo(f, "cbIAT"), QStringLiteral("A"));
    EXPECT_EQ(Codigo(f, "cbProducao"), QStringLiteral("T"));
    // The ICMS lists of a new row choose nothing: the user picks the codes.
    EXPECT_EQ(Codigo(f, "cbCstICMSEnt"), QString());
    EXPECT_EQ(Codigo(f, "cbCstICMS"), QString());
    EXPECT_EQ(Codigo(f, "cbCstIPIEnt"), QStringLiteral("49"));
    EXPECT_EQ(Codigo(f, "cbCstIPI"), QStringLiteral("99"));
    EXPECT_FALSE(C_<QWidget>(f, "dbePSN")->isEnabled()); // the simple-regime rate under CRT 3

    auto *carga = C_<QCheckBox>(f, "dbcbCargaBalanca");
    Set("pesoLiquido", 0);
    Escolhe(f, "cbUnidade", QStringLiteral("KG"));
    EXPECT_TRUE(carga->isChecked());
    EXPECT_FALSE(carga->isEnabled());
    EXPECT_EQ(V("cargaBalanca"), QStringLiteral("S"));
    EXPECT_EQ(F("pesoLiquido")->AsCurrency(), Currency::fromSql(QStringLiteral("1")));
    Escolhe(f, "cbUnidade", QStringLiteral("UN"));
    EXPECT_TRUE(carga->isEnabled());
    EXPECT_TRUE(carga->isChecked());

    auto *abas = C_<QTabWidget>(f, "pcProdutos");
    Escolhe(f, "cbProducao", QStringLiteral("K"));
    EXPECT_TRUE(abas->isTabVisible(abas->indexOf(C_<QWidget>(f, "tsKit"))));
    EXPECT_FALSE(abas->isTabVisible(abas->indexOf(C_<QWidget>(f, "tsComposicao"))));
}

TEST_F(FichaProdutosTest, ValidacaoComAbaEFoco)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *nome;
        std::function<void(FichaProdutosTest &, QWidget *)> mudar;
        bool nfce;
        const char *mensagem;
        const char *aba;
        const char *foco;
    };
    const Case cases[] = {
        {"no name", [](FichaProdutosTest &t, QWidget *) { t.Set("nome", QVariant()); }, false,
         "Informe o nome do produto.", "tsGeral", "dbeNome"},
        {"no group", [](FichaProdutosTest &t, QWidget *) { t.Set("grupo", QVariant()); }, false,
         "Selecione um Grupo de Produtos.", "tsGeral", "btnGrupo"},
        {"kit without rows", [](FichaProdutosTest &, QWidget *f) { Escolhe(f, "cbProducao", QStringLiteral("K")); },
         false, "Cadastre os Itens do Kit!", "tsKit", "btnAddKit"},
        {"ST code with CEST rows",
         [](FichaProdutosTest &t, QWidget *f) {
             t.Set("ncm", QStringLiteral("12345678"));
             Escolhe(f, "cbCstICMS", QStringLiteral("60"));
         },
         false, "Informe o código CEST", "tsGeral", "btnCest"},
        {"NFC-e without CFOP", [](FichaProdutosTest &, QWidget *) {}, true, "Informe o CFOP para NFC-e/CF-e",
         "tsImpSaida", "btnCfop"},
        {"exit PIS", [](FichaProdutosTest &, QWidget *f) { C_<TComboBoxEx2>(f, "cbCstPIS")->setCurrentIndex(-1); },
         false, "Informe o CST do PIS de venda.", "tsImpSaida", "cbCstPIS"},
        {"sale one cent below acquisition", [](FichaProdutosTest &t, QWidget *) { t.Set("valVenda", 9.99); }, false,
         "O valor de venda deve ser MAIOR que o valor da aquisição.", "tsGeral", "dbeValVenda"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        Config(Cfg::NFCe_ativado, c.nfce);
        TfchProdutos *f = Novo();
        ASSERT_NE(nullptr, f);
        Valido(f);
        c.mudar(*this, f);
        EXPECT_EQ(Salvar(f), QStringList{QString::fromUtf8(c.mensagem)});
        EXPECT_EQ(presenter->shown.isEmpty() ? QString() : presenter->shown.first().caption,
                  QStringLiteral("Ficha de Produtos"));
        EXPECT_EQ(AbaAtual(f), QLatin1String(c.aba));
        EXPECT_TRUE(EmFoco(f, c.foco)) << (QApplication::focusWidget()
                                               ? QApplication::focusWidget()->objectName().toStdString()
                                               : "");
        // Steps 1 to 4 took effect: the dates are stamped and the row stays as typed.
        EXPECT_EQ(F("dtCadastro")->AsDate(), QDate::currentDate());
        EXPECT_EQ(Q().State(), TDataSetState::dsInsert);
        Clica(f, "BtnCancel");
        Processar();
    }
}

TEST_F(FichaProdutosTest, VendaIgualAquisicaoSalvaEIcmsComOrigem)
{
    REQUIRE_TEST_DB();
    TfchProdutos *f = Novo();
    ASSERT_NE(nullptr, f);
    Valido(f);
    Set("valVenda", 10);
    Escolhe(f, "cbOrigemEnt", QStringLiteral("0"));
    Escolhe(f, "cbCstICMSEnt", QStringLiteral("60"));
    Escolhe(f, "cbOrigem", QStringLiteral("2"));
    Escolhe(f, "cbCstICMS", QStringLiteral("00"));
    Set("cest", QStringLiteral("0100100"));
    EXPECT_EQ(Salvar(f), QStringList());
    EXPECT_FALSE(Aberto<TfchProdutos>());
    const QString id = V("idProduto");
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(Gravado(QStringLiteral("SELECT cstICMSEnt FROM %1 WHERE idProduto = %2").arg(T("produtos"), id)),
              QStringLiteral("060"));
    EXPECT_EQ(Gravado(QStringLiteral("SELECT cstICMS FROM %1 WHERE idProduto = %2").arg(T("produtos"), id)),
              QStringLiteral("200"));
    EXPECT_EQ(Gravado(QStringLiteral("SELECT dtCadastro FROM %1 WHERE idProduto = %2").arg(T("produtos"), id)),
              QDate::currentDate().toString(Qt::ISODate));
    // Nobody touched the status: the new product is active, so the searches find it.
    EXPECT_EQ(Gravado(QStringLiteral("SELECT status FROM %1 WHERE idProduto = %2").arg(T("produtos"), id)),
              QStringLiteral("A"));

    TfchProdutos *g = Editar(id.toLongLong());
    ASSERT_NE(nullptr, g);
    EXPECT_EQ(Codigo(g, "cbCstICMSEnt"), QStringLiteral("60"));
    EXPECT_EQ(Codigo(g, "cbOrigem"), QStringLiteral("2"));
    EXPECT_EQ(Codigo(g, "cbCstICMS"), QStringLiteral("00"));
}

TEST_F(FichaProdutosTest, CsosnNoSimples)
{
    REQUIRE_TEST_DB();
    Empresa.CRT = 1;
    Config(Cfg::InfoGeral_ObrigadoSPEDA, false);
    TfchProdutos *f = Novo();
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(Codigo(f, "cbCstICMS"), QString());
    EXPECT_TRUE(C_<QWidget>(f, "dbePSN")->isEnabled());
    Valido(f);
    Set("valCompra", 0); // without SPED a zero purchase value passes
    Set("valAquisicao", 0);
    Escolhe(f, "cbCstICMS", QStringLiteral("500"));
    Set("ncm", QStringLiteral("99990000"));
    EXPECT_EQ(Salvar(f), QStringList());
    const QString id = V("idProduto");
    EXPECT_EQ(Gravado(QStringLiteral("SELECT cstICMS FROM %1 WHERE idProduto = %2").arg(T("produtos"), id)),
              QStringLiteral("500"));
    TfchProdutos *g = Editar(id.toLongLong());
    ASSERT_NE(nullptr, g);
    EXPECT_EQ(Codigo(g, "cbCstICMS"), QStringLiteral("500"));
}

TEST_F(FichaProdutosTest, IcmsPeloRegimeDaEmpresa)
{
    REQUIRE_TEST_DB();
    // The authority takes origin and CST from CRT 2 and 3, the CSOSN only from CRT 1 and 4
    // (NF-e Manual de Orientação, rejections 590 and 591): the list each regime shows, its
    // default, what the row stores for a choice and what the list shows again on reopening.
    Config(Cfg::InfoGeral_ObrigadoSPEDA, false);
    struct Case
    {
        int crt;
        const char *primeiro, *padrao; // the list's first code and a new product's code
        const char *origem, *codigo, *gravado;
    };
    const Case cases[] = {
        {1, "101", "", "2", "102", "102"},
        {2, "00", "", "2", "00", "200"},
        {3, "00", "", "2", "00", "200"},
        {4, "101", "", "2", "500", "500"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.crt);
        Empresa.CRT = c.crt;
        TfchProdutos *f = Novo();
        ASSERT_NE(nullptr, f);
        for (const char *lista : {"cbCstICMS", "cbCstICMSEnt"}) {
            auto *cb = C_<TComboBoxEx2>(f, lista);
            ASSERT_GT(cb->count(), 0);
            EXPECT_EQ(TComboBoxEx2::CodeOf(cb->itemText(0)).toString(), QLatin1String(c.primeiro)) << lista;
        }
        EXPECT_EQ(Codigo(f, "cbCstICMS"), QLatin1String(c.padrao));
        Valido(f);
        Escolhe(f, "cbOrigem", QLatin1String(c.origem));
        Escolhe(f, "cbCstICMS", QLatin1String(c.codigo));
        EXPECT_EQ(Salvar(f), QStringList());
        const QString id = V("idProduto");
        ASSERT_FALSE(id.isEmpty());
        EXPECT_EQ(Gravado(QStringLiteral("SELECT cstICMS FROM %1 WHERE idProduto = %2").arg(T("produtos"), id)),
                  QLatin1String(c.gravado));
        TfchProdutos *g = Editar(id.toLongLong());
        ASSERT_NE(nullptr, g);
        EXPECT_EQ(Codigo(g, "cbOrigem"), QLatin1String(c.origem));
        EXPECT_EQ(Codigo(g, "cbCstICMS"), QLatin1String(c.codigo));
        for (QMdiSubWindow *sw : area->subWindowList()) {
            sw->close();
        }
        Processar();
        if (Q().State() != TDataSetState::dsBrowse) {
            Q().Cancel();
        }
    }
}

// A new product or service, in either regime, starts with no ICMS code. A good is refused
// without the code its sale carries (and, under the SPED, without its entry code), on the tab of
// the missing field; a service, taxed by ISS, is not asked.
TEST_F(FichaProdutosTest, IcmsDeUmProdutoNovoComecaVazioEOSalvarPede)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        int crt;
        const char *grupo;
        bool sped;
        QStringList pedidos; // the messages in order, each answered by choosing its code
    };
    const QString entrada = QStringLiteral("Informe o CST do ICMS de entrada.");
    const QString venda = QStringLiteral("Informe o CST do ICMS de venda.");
    const Case cases[] = {
        {1, "GERAL", false, {venda}},         {3, "GERAL", false, {venda}}, {1, "GERAL", true, {entrada, venda}},
        {3, "GERAL", true, {entrada, venda}}, {1, "BANHO", true, {}},       {3, "BANHO", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.crt) + " " + c.grupo + (c.sped ? " SPED" : ""));
        Empresa.CRT = c.crt;
        Config(Cfg::InfoGeral_ObrigadoSPEDA, c.sped);
        TfchProdutos *f = Novo();
        ASSERT_NE(nullptr, f);
        TfchProdutos::ExecutarBusca = Busca(QString::fromLatin1(c.grupo));
        Clica(f, "btnGrupo");
        for (const char *lista : {"cbCstICMSEnt", "cbCstICMS"}) {
            EXPECT_EQ(Codigo(f, lista), QString()) << lista;
        }
        // Everything else filled, the ICMS codes left as they came.
        Valido(f);
        Clica(f, "btnGrupo");
        for (const char *lista : {"cbCstICMSEnt", "cbCstICMS"}) {
            C_<TComboBoxEx2>(f, lista)->setCurrentIndex(-1);
        }
        const QString icms = RegimeCRT::UsaCST(c.crt) ? QStringLiteral("00") : QStringLiteral("102");
        for (const QString &pedido : c.pedidos) {
            SCOPED_TRACE(pedido.toStdString());
            EXPECT_EQ(Salvar(f), QStringList{pedido});
            const bool ent = pedido == entrada;
            EXPECT_EQ(AbaAtual(f), ent ? QStringLiteral("tsImpEntrada") : QStringLiteral("tsImpSaida"));
            EXPECT_TRUE(EmFoco(f, ent ? "cbCstICMSEnt" : "cbCstICMS"));
            EXPECT_EQ(Gravado(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE nome = 'RACAO GATO'").arg(T("produtos"))),
                      QStringLiteral("0"));
            Escolhe(f, ent ? "cbCstICMSEnt" : "cbCstICMS", icms);
        }
        EXPECT_EQ(Salvar(f), QStringList());
        EXPECT_EQ(Gravado(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE nome = 'RACAO GATO'").arg(T("produtos"))),
                  QStringLiteral("1"));
        TestDb::Exec(QStringLiteral("DELETE FROM %1 WHERE nome = 'RACAO GATO'").arg(T("produtos")));
        for (QMdiSubWindow *sw : area->subWindowList()) {
            sw->close();
        }
        Processar();
        if (Q().State() != TDataSetState::dsBrowse) {
            Q().Cancel();
        }
    }
}

TEST_F(FichaProdutosTest, Crt2ComCsosnGuardadoNaoMostraNemGravaOutroCodigo)
{
    REQUIRE_TEST_DB();
    Empresa.CRT = 2;
    // Products stored while CRT 2 still kept the CSOSN: 102 and 500 beside origin 0.
    Produto(71);
    Produto(72);
    TestDb::Exec(QStringLiteral("UPDATE %1 SET cstICMS = '102', cstICMSEnt = '500', origem = '0', origemEnt = '0'"
                                " WHERE idProduto IN (71, 72)")
                     .arg(T("produtos")));
    const auto coluna = [this](const char *c, int id) {
        return Gravado(QStringLiteral("SELECT %1 FROM %2 WHERE idProduto = %3")
                           .arg(QLatin1String(c), T("produtos"), QString::number(id)));
    };

    // With SPED the save asks for each CST; nothing is chosen for the user.
    Config(Cfg::InfoGeral_ObrigadoSPEDA, true);
    TfchProdutos *f = Editar(71);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(Codigo(f, "cbCstICMSEnt"), QString());
    EXPECT_EQ(Codigo(f, "cbCstICMS"), QString());
    EXPECT_EQ(Salvar(f), QStringList{QStringLiteral("Informe o CST do ICMS de entrada.")});
    Escolhe(f, "cbCstICMSEnt", QStringLiteral("60"));
    EXPECT_EQ(Salvar(f), QStringList{QStringLiteral("Informe o CST do ICMS de venda.")});
    EXPECT_EQ(coluna("cstICMS", 71), QStringLiteral("102"));
    Escolhe(f, "cbCstICMS", QStringLiteral("00"));
    EXPECT_EQ(Salvar(f), QStringList());
    EXPECT_EQ(coluna("cstICMSEnt", 71), QStringLiteral("060"));
    EXPECT_EQ(coluna("cstICMS", 71), QStringLiteral("000"));

    // Without SPED the save still asks for the code the sale carries; the entry code it leaves
    // empty rather than the refused CSOSN.
    Config(Cfg::InfoGeral_ObrigadoSPEDA, false);
    TfchProdutos *g = Editar(72);
    ASSERT_NE(nullptr, g);
    EXPECT_EQ(Codigo(g, "cbCstICMS"), QString());
    EXPECT_EQ(Salvar(g), QStringList{QStringLiteral("Informe o CST do ICMS de venda.")});
    EXPECT_EQ(coluna("cstICMS", 72), QStringLiteral("102"));
    Escolhe(g, "cbCstICMS", QStringLiteral("00"));
    EXPECT_EQ(Salvar(g), QStringList());
    EXPECT_EQ(coluna("cstICMSEnt", 72), QStringLiteral("<null>"));
    EXPECT_EQ(coluna("cstICMS", 72), QStringLiteral("000"));
}

TEST_F(FichaProdutosTest, RegrasDoPisDeSaida)
{
    REQUIRE_TEST_DB();
    Produto(70);
    TfchProdutos *f = Editar(70);
    ASSERT_NE(nullptr, f);
    auto *taxa = C_<QWidget>(f, "dbePPIS");
    auto *natureza = C_<QWidget>(f, "btnNatReceitaPIS");
    struct Case
    {
        const char *codigo;
        bool taxa, natureza;
    };
    const Case cases[] = {{"01", true, false}, {"06", false, true}, {"49", true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.codigo);
        Escolhe(f, "cbCstPIS", QLatin1String(c.codigo));
        EXPECT_EQ(taxa->isEnabled(), c.taxa);
        EXPECT_EQ(natureza->isEnabled(), c.natureza);
    }
    // A locked rate is set to zero by the save.
    Set("pPIS", 1.65);
    Escolhe(f, "cbCstPIS", QStringLiteral("06"));
    EXPECT_EQ(Salvar(f), QStringList());
    EXPECT_EQ(Gravado(QStringLiteral("SELECT pPIS FROM %1 WHERE idProduto = 70").arg(T("produtos"))),
              QStringLiteral("0"));
    EXPECT_EQ(Gravado(QStringLiteral("SELECT cstPIS FROM %1 WHERE idProduto = 70").arg(T("produtos"))),
              QStringLiteral("06"));
}

TEST_F(FichaProdutosTest, NcmPreencheImpostosDeEntradaESaida)
{
    REQUIRE_TEST_DB();
    TestDb::Exec(QStringLiteral("INSERT INTO %1 (codNcm, operacao, cstICMS, pICMS, cstPIS, pPIS, cstCOFINS, pCOFINS,"
                                " cstIPI, pIPI) VALUES ('12345678', 'E', '020', 12, '50', 1.65, '50', 7.6, '00', 5),"
                                " ('12345678', 'S', '000', 18, '01', 0.65, '01', 3, '50', 4)")
                     .arg(T("impostos")));
    TfchProdutos::ExecutarBusca = Busca(QStringLiteral("12345678"));
    TfchProdutos *f = Novo();
    ASSERT_NE(nullptr, f);
    Clica(f, "btnNcm");
    EXPECT_EQ(titulos, QStringList{QStringLiteral("Lista auxiliar de NCM")});
    EXPECT_TRUE(sqls.value(0).contains(QStringLiteral(":pFiltroLstAuxiliar")));
    EXPECT_EQ(V("ncm"), QStringLiteral("12345678"));
    EXPECT_EQ(Codigo(f, "cbCstICMSEnt"), QStringLiteral("20"));
    EXPECT_EQ(F("pICMSEnt")->AsCurrency(), Currency::fromSql(QStringLiteral("12")));
    EXPECT_EQ(Codigo(f, "cbCstPISEnt"), QStringLiteral("50"));
    EXPECT_EQ(F("pCOFINSEnt")->AsCurrency(), Currency::fromSql(QStringLiteral("7.6")));
    EXPECT_EQ(Codigo(f, "cbCstIPIEnt"), QStringLiteral("00"));
    EXPECT_EQ(Codigo(f, "cbCstICMS"), QStringLiteral("00"));
    EXPECT_EQ(F("pICMS")->AsCurrency(), Currency::fromSql(QStringLiteral("18")));
    EXPECT_EQ(Codigo(f, "cbCstPIS"), QStringLiteral("01"));
    EXPECT_EQ(F("pPIS")->AsCurrency(), Currency::fromSql(QStringLiteral("0.65")));
    EXPECT_EQ(Codigo(f, "cbCstIPI"), QStringLiteral("50"));
    EXPECT_EQ(F("pIPI")->AsCurrency(), Currency::fromSql(QStringLiteral("4")));
    EXPECT_EQ(Codigo(f, "cbOrigem"), QStringLiteral("0"));
}

TEST_F(FichaProdutosTest, NcmLeOCstIcmsDaRegraEmQualquerFormaGravada)
{
    REQUIRE_TEST_DB();
    for (const CstIcmsRegraCasos::Caso &c : CstIcmsRegraCasos::Casos) {
        SCOPED_TRACE(std::to_string(c.crt) + " " + c.gravado);
        Empresa.CRT = c.crt;
        TestDb::Exec(QStringLiteral("DELETE FROM %1").arg(T("impostos")));
        TestDb::Exec(QStringLiteral("INSERT INTO %1 (codNcm, operacao, cstICMS, pICMS) VALUES"
                                    " ('12345678', 'E', '%2', 12), ('12345678', 'S', '%2', 18)")
                         .arg(T("impostos"), QLatin1String(c.gravado)));
        TfchProdutos::ExecutarBusca = Busca(QStringLiteral("12345678"));
        TfchProdutos *f = Novo();
        ASSERT_NE(nullptr, f);
        Clica(f, "btnNcm");
        EXPECT_EQ(Codigo(f, "cbCstICMSEnt"), QLatin1String(c.exibido));
        EXPECT_EQ(Codigo(f, "cbCstICMS"), QLatin1String(c.exibido));
        for (QMdiSubWindow *sw : area->subWindowList()) {
            sw->close();
        }
        Processar();
        if (Q().State() != TDataSetState::dsBrowse) {
            Q().Cancel();
        }
    }
}

TEST_F(FichaProdutosTest, GrupoDeServico)
{
    REQUIRE_TEST_DB();
    TfchProdutos::ExecutarBusca = Busca(QStringLiteral("BANHO"));
    TfchProdutos *f = Novo();
    ASSERT_NE(nullptr, f);
    Set("ncm", QStringLiteral("12345678"));
    Set("comb_cProdANP", QStringLiteral("1"));
    Clica(f, "btnGrupo");
    EXPECT_EQ(V("tipo"), QStringLiteral("S"));
    EXPECT_EQ(V("ncm"), QString());
    EXPECT_EQ(V("comb_cProdANP"), QString());
    EXPECT_EQ(C_<QLabel>(f, "lblPSN")->text(), QStringLiteral("Aliq. ISS"));
    EXPECT_FALSE(C_<QWidget>(f, "btnANP")->isVisibleTo(f));
    QStringList tipos = C_<TComboBoxEx2>(f, "cbTipoProduto")->Items();
    EXPECT_EQ(tipos, (QStringList{"[0] Sem", "[1] Transporte", "[2] Higiene", "[3] Consulta", "[4] Internação",
                                  "[6] Aplicação"}));
    Set("idCnae", 123);
    TfchProdutos::ExecutarBusca = Busca(QStringLiteral("GERAL"));
    Clica(f, "btnGrupo");
    EXPECT_EQ(V("tipo"), QStringLiteral("P"));
    EXPECT_EQ(V("idCnae"), QString());
    EXPECT_EQ(C_<TComboBoxEx2>(f, "cbTipoProduto")->Items(), QStringList{QStringLiteral("[0] Sem")});
    TfchProdutos::ExecutarBusca = Busca(QStringLiteral("COMBUSTIVEL"));
    Clica(f, "btnGrupo");
    EXPECT_TRUE(C_<QWidget>(f, "btnANP")->isVisibleTo(f));
}

TEST_F(FichaProdutosTest, PrecoPelaCalculadora)
{
    REQUIRE_TEST_DB();
    TfchProdutos *f = Novo();
    ASSERT_NE(nullptr, f);
    struct Case
    {
        const char *nome;
        bool inverso;
        double compra, custo, lucro, impVenda, comissao, venda;
        const char *mensagem; // empty: computed
        const char *vendaResult, *impVendaVal, *lucroReal, *pLucro;
    };
    const Case cases[] = {
        {"forward", false, 100, 10, 30, 10, 0, 0, "", "155.554", "15,555", "29,999", "30"},
        {"forward without cost", false, 100, 0, 30, 10, 0, 0, "", "144.443", "14,444", "29,999", "30"},
        {"inverse", true, 100, 0, 0, 10, 0, 150, "", "150", "15,00", "35,00", "35"},
        {"sale taxes and commission at 100 %", false, 100, 0, 30, 60, 40, 77,
         "A soma dos percentuais de impostos de venda e comissão deve ser menor que 100%.", "77", "", "", "30"},
        {"inverse without acquisition", true, 0, 0, 12, 10, 0, 150,
         "O valor de aquisição deve ser maior que zero para calcular o lucro pelo valor de venda.", "150", "", "",
         "12"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        Set("valCompra", c.compra);
        Set("pCusto", c.custo);
        Set("pLucro", c.lucro);
        Set("pImpVenda", c.impVenda);
        Set("pComissao", c.comissao);
        Set("valVenda", c.venda);
        C_<QLineEdit>(f, "edtImpVendaVal")->clear();
        C_<QLineEdit>(f, "edtLucroReal")->clear();
        presenter->shown.clear();
        if (c.inverso) {
            f->ValVendaExit();
        } else {
            Clica(f, "btnCalcular");
        }
        EXPECT_EQ(Mensagens(), c.mensagem[0] ? QStringList{QString::fromUtf8(c.mensagem)} : QStringList());
        EXPECT_EQ(F("valVenda")->AsCurrency(), Currency::fromSql(QLatin1String(c.vendaResult)));
        EXPECT_EQ(F("pLucro")->AsCurrency(), Currency::fromSql(QLatin1String(c.pLucro)));
        EXPECT_EQ(C_<QLineEdit>(f, "edtImpVendaVal")->text(), QLatin1String(c.impVendaVal));
        EXPECT_EQ(C_<QLineEdit>(f, "edtLucroReal")->text(), QLatin1String(c.lucroReal));
    }
    // A sale price below cost gives the message and the forward price of the stored profit.
    Set("valCompra", 100);
    Set("pCusto", 10);
    Set("pLucro", 30);
    Set("pImpVenda", 10);
    Set("pComissao", 0);
    Set("valVenda", 100);
    presenter->shown.clear();
    f->ValVendaExit();
    EXPECT_EQ(Mensagens(), QStringList{QStringLiteral("O valor de venda não pode ser menor que a soma do valor de "
                                                      "Aquisição + Custo + Lucro + ImpVenda + Comissão.")});
    EXPECT_EQ(F("valVenda")->AsCurrency(), Currency::fromSql(QStringLiteral("155.554")));
    // With the sale taxes from the tax tabs the percentage editor is locked and follows them.
    C_<QCheckBox>(f, "cbObterImpVenda")->setChecked(true);
    EXPECT_FALSE(C_<QWidget>(f, "dbePImpVenda")->isEnabled());
    Escolhe(f, "cbCstICMS", QStringLiteral("00"));
    Set("pICMS", 18);
    Set("pPIS", 0);
    Set("pCOFINS", 0);
    Set("pIPI", 0);
    Set("pSN", 0);
    Clica(f, "btnCalcular");
    EXPECT_EQ(F("pImpVenda")->AsCurrency(), Currency::fromSql(QStringLiteral("18")));
}

TEST_F(FichaProdutosTest, GerarCodigoDeBarras)
{
    REQUIRE_TEST_DB();
    Produto(123);
    TfchProdutos *f = Editar(123);
    ASSERT_NE(nullptr, f);
    presenter->answers = {MsgResult::Yes};
    Clica(f, "btnGerar");
    const QString doze = QStringLiteral("900000000123");
    EXPECT_EQ(V("codBarras"), doze + EAN13CheckDigit(doze));
    Clica(f, "BtnCancel");
    Processar();

    Produto(123456789012LL);
    TfchProdutos *g = Editar(123456789012LL);
    ASSERT_NE(nullptr, g);
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes};
    Clica(g, "btnGerar");
    EXPECT_EQ(V("codBarras"), QString());
    EXPECT_EQ(presenter->shown.size(), 2);
}

TEST_F(FichaProdutosTest, DuplicarProduto)
{
    REQUIRE_TEST_DB();
    Produto(80, QStringLiteral("codBarras,idMarca,dtCadastro='7891',1,'2020-01-01'"));
    TestDb::Exec(
        QStringLiteral("INSERT INTO %1 (idComposto, idComponente, qtde) VALUES (80, 80, 1)").arg(T("composicao")));
    TfchProdutos *f = Editar(80);
    ASSERT_NE(nullptr, f);
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes};
    Clica(f, "btnDuplicar");
    EXPECT_TRUE(Mensagens().contains(QStringLiteral("Produto duplicado com sucesso.")))
        << Mensagens().join('|').toStdString();
    const QString novo = V("idProduto");
    ASSERT_NE(novo, QStringLiteral("80"));
    EXPECT_EQ(Q().State(), TDataSetState::dsEdit);
    EXPECT_EQ(Gravado(QStringLiteral("SELECT COUNT(*) FROM %1").arg(T("produtos"))), QStringLiteral("2"));
    EXPECT_EQ(Gravado(QStringLiteral("SELECT codBarras FROM %1 WHERE idProduto = %2").arg(T("produtos"), novo)),
              QStringLiteral("<null>"));
    EXPECT_EQ(Gravado(QStringLiteral("SELECT dtCadastro FROM %1 WHERE idProduto = %2").arg(T("produtos"), novo)),
              QDate::currentDate().toString(Qt::ISODate));
    EXPECT_EQ(Gravado(QStringLiteral("SELECT idMarca FROM %1 WHERE idProduto = %2").arg(T("produtos"), novo)),
              QStringLiteral("1"));
    EXPECT_EQ(Gravado(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE idComposto = %2").arg(T("composicao"), novo)),
              QStringLiteral("0"));
    EXPECT_TRUE(EmFoco(f, "dbeNome"));
}

TEST_F(FichaProdutosTest, GerarTabelasDePrecosDuasVezes)
{
    REQUIRE_TEST_DB();
    Produto(90);
    TfchProdutos *f = Editar(90);
    ASSERT_NE(nullptr, f);
    C_<QTabWidget>(f, "pcProdutos")->setCurrentWidget(C_<QWidget>(f, "tsTabelaPrecos"));
    presenter->shown.clear();
    Clica(f, "btnGerarTabelas");
    EXPECT_EQ(Mensagens(), QStringList());
    Clica(f, "btnGerarTabelas");
    EXPECT_EQ(dm->zqPrecos->RecordCount(), 2);
    EXPECT_EQ(Q().State(), TDataSetState::dsEdit);
    EXPECT_EQ(Salvar(f), QStringList());
    EXPECT_EQ(Gravado(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE idProduto = 90").arg(T("precos"))),
              QStringLiteral("2"));
}

TEST_F(FichaProdutosTest, ComposicaoGuardaPerdaNaQuantidade)
{
    REQUIRE_TEST_DB();
    Produto(101);
    Produto(102);
    TestDb::Exec(QStringLiteral("UPDATE %1 SET valAquisicao = 4 WHERE idProduto = 102").arg(T("produtos")));
    TfchProdutos *f = Editar(101);
    ASSERT_NE(nullptr, f);
    Escolhe(f, "cbProducao", QStringLiteral("P"));
    TfchComposicao::ExecutarBusca = Busca(QStringLiteral("RACAO 102"));
    Clica(f, "btnAddComposicao");
    auto *c = MDI.FormCriado<TfchComposicao>();
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(titulos, QStringList{QStringLiteral("Lista auxiliar de produtos")});
    EXPECT_EQ(dm->zqComposicao->FieldByName(QStringLiteral("idComponente"))->AsString(), QStringLiteral("102"));
    Digita(c, "edtQuantidade", QStringLiteral("2"));
    Digita(c, "edtPerda", QStringLiteral("0,5"));
    presenter->answers = {MsgResult::No};
    Clica(c, "BtnOk");
    Processar();
    EXPECT_EQ(
        Gravado(QStringLiteral("SELECT CONCAT(qtde, '|', perda) FROM %1 WHERE idComposto = 101").arg(T("composicao"))),
        QStringLiteral("2.500|0.500"));
    EXPECT_EQ(C_<QLabel>(f, "lblCustoComposicao")->text(), QStringLiteral("10,00"));
    EXPECT_EQ(dm->zqComposicao->FieldByName(QStringLiteral("qtdeCalc"))->AsCurrency(),
              Currency::fromSql(QStringLiteral("2")));
    // The product with its composition row now saves as made in-house.
    EXPECT_EQ(Salvar(f), QStringList());
}

TEST_F(FichaProdutosTest, CodigoDeBarrasExtraEmBrancoRecusado)
{
    REQUIRE_TEST_DB();
    Produto(110);
    TfchProdutos *f = Editar(110);
    ASSERT_NE(nullptr, f);
    Clica(f, "btnAddBarras");
    auto *b = MDI.FormCriado<TfchCodigoBarras>();
    ASSERT_NE(nullptr, b);
    Digita(b, "dbeCodBarras", QStringLiteral("   "));
    presenter->shown.clear();
    Clica(b, "BtnOk");
    EXPECT_EQ(Mensagens(), QStringList{QStringLiteral("Informe o código de barras")});
    Digita(b, "dbeCodBarras", QStringLiteral("abc123"));
    presenter->answers = {MsgResult::No};
    Clica(b, "BtnOk");
    Processar();
    EXPECT_EQ(Gravado(QStringLiteral("SELECT codBarras FROM %1 WHERE idProduto = 110").arg(T("produtos_barras"))),
              QStringLiteral("ABC123"));
}

TEST_F(FichaProdutosTest, Imagem)
{
    REQUIRE_TEST_DB();
    QTemporaryDir dir;
    const QString pequena = dir.filePath(QStringLiteral("foto.jpg"));
    QImage img(30, 40, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(pequena, "JPEG"));
    const QString falsa = dir.filePath(QStringLiteral("falsa.jpg"));
    {
        QFile arq(falsa);
        ASSERT_TRUE(arq.open(QIODevice::WriteOnly));
        arq.write("nao e uma imagem");
    }
    const QString grande = dir.filePath(QStringLiteral("grande.jpg"));
    {
        QFile arq(grande);
        ASSERT_TRUE(arq.open(QIODevice::WriteOnly));
        arq.write(QByteArray(102401, 'x'));
    }
    TfchProdutos *n = Novo();
    ASSERT_NE(nullptr, n);
    QString escolhido = pequena;
    TfchProdutos::EscolherImagem = [&](QWidget *) { return escolhido; };
    presenter->shown.clear();
    Clica(n, "btnAdicionarFoto");
    EXPECT_EQ(Mensagens(), QStringList{QStringLiteral("Salve o produto antes de inserir uma imagem.")});
    Clica(n, "BtnCancel");
    Processar();

    Produto(120);
    TfchProdutos *f = Editar(120);
    ASSERT_NE(nullptr, f);
    Clica(f, "btnAdicionarFoto");
    EXPECT_FALSE(C_<QLabel>(f, "imgProduto")->pixmap().isNull());
    EXPECT_EQ(NaTransacaoDm(QStringLiteral("SELECT COUNT(*) FROM produtos_imagem WHERE idProduto = 120")), 1);
    for (const QString &ruim : {falsa, grande}) {
        escolhido = ruim;
        presenter->shown.clear();
        Clica(f, "btnAdicionarFoto");
        EXPECT_EQ(presenter->shown.size(), 1);
    }
    EXPECT_EQ(NaTransacaoDm(QStringLiteral("SELECT COUNT(*) FROM produtos_imagem WHERE idProduto = 120")), 1);
    Clica(f, "btnRemoverFoto");
    EXPECT_TRUE(C_<QLabel>(f, "imgProduto")->pixmap().isNull());
    EXPECT_EQ(NaTransacaoDm(QStringLiteral("SELECT COUNT(*) FROM produtos_imagem WHERE idProduto = 120")), 0);
}

TEST_F(FichaProdutosTest, FornecedorPorProdutoNosDoisModos)
{
    REQUIRE_TEST_DB();
    Produto(130);
    TestDb::Exec(
        QStringLiteral("INSERT INTO %1 (idPessoa, razaoSocial, tpFornecedor, tipo) VALUES (5, 'DISTRIBUIDORA', "
                       "'S', 'J')")
            .arg(T("pessoas")));
    Q().Open();
    ASSERT_FALSE(Q().IsEmpty());
    // For a product: the supplier lookup opens for a new row and its button is the one shown.
    TfchFornecedorProduto::ExecutarBusca = Busca(QStringLiteral("DISTRIBUIDORA"));
    MDI.CriaForm<TlstFornecedorProduto>();
    auto *l = MDI.FormCriado<TlstFornecedorProduto>();
    ASSERT_NE(nullptr, l);
    l->fFiltro = TTipoFiltro::tfProduto;
    l->Execute();
    EXPECT_TRUE(dm->zqFornecedorProdutos->SQLText().contains(QStringLiteral("f.idProduto= 130")));
    Clica(l, "BtnAdd");
    auto *ficha = MDI.FormCriado<TfchFornecedorProduto>();
    ASSERT_NE(nullptr, ficha);
    EXPECT_EQ(titulos, QStringList{QStringLiteral("Lista auxiliar de Fornecedores")});
    EXPECT_FALSE(C_<QWidget>(ficha, "btnProduto")->isVisibleTo(ficha));
    EXPECT_TRUE(C_<QWidget>(ficha, "btnFornecedor")->isVisibleTo(ficha));
    EXPECT_EQ(dm->zqFornecedorProdutos->FieldByName(QStringLiteral("idProduto"))->AsString(), QStringLiteral("130"));
    EXPECT_EQ(dm->zqFornecedorProdutos->FieldByName(QStringLiteral("idPessoa"))->AsString(), QStringLiteral("5"));
    presenter->shown.clear();
    Clica(ficha, "BtnOk");
    EXPECT_EQ(Mensagens(), QStringList{QStringLiteral("Informe o código do fornecedor")});
    Digita(ficha, "dbeCodFornecedor", QStringLiteral("RC-9"));
    presenter->answers = {MsgResult::No};
    Clica(ficha, "BtnOk");
    Processar();
    EXPECT_EQ(Gravado(QStringLiteral("SELECT CONCAT(idPessoa, '|', codFornecedor) FROM %1 WHERE idProduto = 130")
                          .arg(T("fornecedor_produtos"))),
              QStringLiteral("5|RC-9"));
    l->Fechar();
    Processar();

    // For a supplier: the product lookup opens instead and the supplier button is hidden.
    dm->zqPessoas->Open();
    titulos.clear();
    TfchFornecedorProduto::ExecutarBusca = Busca(QStringLiteral("RACAO 130"));
    MDI.CriaForm<TlstFornecedorProduto>();
    auto *p = MDI.FormCriado<TlstFornecedorProduto>();
    ASSERT_NE(nullptr, p);
    p->fFiltro = TTipoFiltro::tfFornecedor;
    p->Execute();
    EXPECT_EQ(dm->zqFornecedorProdutos->RecordCount(), 1);
    Clica(p, "BtnAdd");
    auto *g = MDI.FormCriado<TfchFornecedorProduto>();
    ASSERT_NE(nullptr, g);
    EXPECT_EQ(titulos, QStringList{QStringLiteral("Lista auxiliar de produtos")});
    EXPECT_FALSE(C_<QWidget>(g, "btnFornecedor")->isVisibleTo(g));
    EXPECT_EQ(dm->zqFornecedorProdutos->FieldByName(QStringLiteral("idPessoa"))->AsString(), QStringLiteral("5"));
}

TEST_F(FichaProdutosTest, SalvarRecusadoDesfazEMantemODigitado)
{
    REQUIRE_TEST_DB();
    TfchProdutos *f = Novo();
    ASSERT_NE(nullptr, f);
    Valido(f);
    // From now on the server refuses a plain COMMIT of the screens' connection.
    C().Commit();
    QSqlQuery xa(C().Db());
    ASSERT_TRUE(xa.exec(QStringLiteral("XA START 'kelmora_k28'")));
    const QStringList m = Salvar(f);
    EXPECT_FALSE(m.isEmpty());
    EXPECT_TRUE(Aberto<TfchProdutos>());
    EXPECT_EQ(Q().State(), TDataSetState::dsInsert);
    EXPECT_EQ(V("nome"), QStringLiteral("RACAO GATO"));
    EXPECT_EQ(F("dtAtualizacao")->AsDate(), QDate::currentDate());
    EXPECT_TRUE(xa.exec(QStringLiteral("XA END 'kelmora_k28'")));
    EXPECT_TRUE(xa.exec(QStringLiteral("XA ROLLBACK 'kelmora_k28'")));
    EXPECT_EQ(Gravado(QStringLiteral("SELECT COUNT(*) FROM %1").arg(T("produtos"))), QStringLiteral("0"));
    // Once the server takes commits again the same Salvar stores what was typed.
    EXPECT_EQ(Salvar(f), QStringList());
    EXPECT_EQ(Gravado(QStringLiteral("SELECT nome FROM %1").arg(T("produtos"))), QStringLiteral("RACAO GATO"));
}

TEST_F(FichaProdutosTest, OutroComponenteReabreABusca)
{
    REQUIRE_TEST_DB();
    Produto(140);
    Produto(141);
    Produto(142);
    TfchProdutos *f = Editar(140);
    ASSERT_NE(nullptr, f);
    Escolhe(f, "cbProducao", QStringLiteral("P"));
    QStringList filtros{QStringLiteral("RACAO 141"), QStringLiteral("RACAO 142")};
    TfchComposicao::ExecutarBusca = [&](TlstAuxiliar &d) {
        titulos << d.windowTitle();
        d.edtConsulta->setText(filtros.isEmpty() ? QStringLiteral("NADA") : filtros.takeFirst());
        d.Pesquisar(false);
        return d.zrqAuxiliar->IsEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
    };
    Clica(f, "btnAddComposicao");
    auto *c = MDI.FormCriado<TfchComposicao>();
    ASSERT_NE(nullptr, c);
    presenter->answers = {MsgResult::Yes};
    Clica(c, "BtnOk");
    Processar();
    EXPECT_EQ(titulos.size(), 2);
    EXPECT_EQ(dm->zqComposicao->FieldByName(QStringLiteral("idComponente"))->AsString(), QStringLiteral("142"));
    presenter->answers = {MsgResult::No};
    Clica(c, "BtnOk");
    Processar();
    EXPECT_FALSE(Aberto<TfchComposicao>());
    EXPECT_EQ(Gravado(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE idComposto = 140").arg(T("composicao"))),
              QStringLiteral("2"));
}

// The record as the main window runs it: opened from the product list of the menu, the
// composition's cost follows a component's cost another workstation changed once the record
// comes back to the front from the list, and again after the main window regains the focus.
TEST_F(FichaProdutosTest, TheCompositionCostIsReadAgainWhenTheRecordComesBackToTheFront)
{
    REQUIRE_TEST_DB();
    Produto(101);
    Produto(102);
    TestDb::Exec(QStringLiteral("UPDATE %1 SET automatico = 'N', tpManufatura = IF(idProduto = 101, 'P', 'T'),"
                                " valAquisicao = 4 WHERE idProduto IN (101, 102)")
                     .arg(T("produtos")));
    TestDb::Exec(QStringLiteral("INSERT INTO %1 (idComposto, idComponente, qtde, perda) VALUES (101, 102, 2, 0)")
                     .arg(T("composicao")));
    auto *l = AbrirPeloMenu<TlstProtudos>("Produtos1");
    ASSERT_NE(nullptr, l);
    TDataSet *q = l->ZQMestre();
    int linha = -1;
    for (int i = 0; i < q->RecordCount(); ++i) {
        if (q->RowValue(i, q->FieldByName(QStringLiteral("idProduto"))).toLongLong() == 101) {
            linha = i;
        }
    }
    ASSERT_GE(linha, 0);
    l->findChild<QTableView *>(QStringLiteral("cxGrid1"))->selectRow(linha);
    Clica(l, "BtnEdit");
    Processar();
    auto *f = principal->Tela<TfchProdutos>();
    ASSERT_NE(nullptr, f) << presenter->lastText().toStdString();
    EXPECT_EQ(principal->Ativa(), f);
    EXPECT_EQ(C_<QLabel>(f, "lblCustoComposicao")->text(), QStringLiteral("8,00"));
    // Another workstation changes the component's cost while the record is in front: nothing yet.
    TestDb::Exec(QStringLiteral("UPDATE %1 SET valAquisicao = 5 WHERE idProduto = 102").arg(T("produtos")));
    EXPECT_EQ(C_<QLabel>(f, "lblCustoComposicao")->text(), QStringLiteral("8,00"));
    // To the list and back: the cost is read again.
    Ativar(l);
    EXPECT_EQ(principal->Ativa(), l);
    Ativar(f);
    EXPECT_EQ(C_<QLabel>(f, "lblCustoComposicao")->text(), QStringLiteral("10,00"));
    EXPECT_EQ(C_<QLabel>(f, "lblCustoKit")->text(), QStringLiteral("10,00"));
    // The operator leaves for another program and comes back.
    TestDb::Exec(QStringLiteral("UPDATE %1 SET valAquisicao = 6 WHERE idProduto = 102").arg(T("produtos")));
    SairEVoltar();
    EXPECT_EQ(C_<QLabel>(f, "lblCustoComposicao")->text(), QStringLiteral("12,00"));
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
}

} // namespace

} // namespace Teste_UfchProdutos
