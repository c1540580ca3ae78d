// The data module: the start check against the real server (with the schema driver and the
// update lock played by fakes), the keep-alive, the shared datasets' layout, calculated
// fields, the duplicate-key retry and the post-error log.
#include "ConexaoTeste.h"
#include "ProgressoGravado.h"
#include "ScriptedPresenter.h"
#include "core/ErrorLog.h"
#include "core/FileUtils.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UConfiguracoes.h"
#include "core/UDBUtils.h"
#include "core/UDataSet.h"
#include "core/ufrmStatus.h"
#include "database/UBackupRestore.h"
#include "database/UDM1.h"
#include "database/UDM1Ligacoes.h"
#include "database/UDatasetsDM1.h"
#include "devices/UControleCaixa.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace Teste_UDM1 {

namespace {

struct FakeSchema : ISchemaStart
{
    int versao = 0;
    int *criarCalls = nullptr;
    int VersaoBDPrograma() const override { return versao; }
    void CriarBD() override
    {
        ++*criarCalls;
        TestDb::Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS configuracoes (grupo VARCHAR(50) NOT NULL, "
                                    "chave VARCHAR(50) NOT NULL, valor VARCHAR(500) NOT NULL, "
                                    "PRIMARY KEY (grupo, chave))"));
    }
};

struct FakeLock : IUpdateLock
{
    bool permite = true;
    int *liberaCalls = nullptr;
    void LiberaConexoes() override { ++*liberaCalls; }
    bool ChecaPermissaoConexao() override { return permite; }
};

class DM1Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("KELMORA_HOME", home.path().toUtf8());
        presenter = &ScriptedPresenter::Install();
        criarCalls = 0;
        liberaCalls = 0;
        sincronizarVisto = false;
        QFile::remove(home.filePath(QStringLiteral("ZUVO.cfg")));
        if (TestDb::Available()) {
            TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS configuracoes"));
        }
        dm = std::make_unique<TDM1>();
        dm->CriarDefinicaoBD = [this](TConexao &, bool sincronizar) {
            sincronizarVisto = sincronizar;
            auto s = std::make_unique<FakeSchema>();
            s->versao = versaoPrograma;
            s->criarCalls = &criarCalls;
            return s;
        };
        dm->CriarAtualizador = [this](TConexao &) {
            auto l = std::make_unique<FakeLock>();
            l->permite = lockLivre;
            l->liberaCalls = &liberaCalls;
            return l;
        };
        dm->EscolherEmpresa = [this](QString &arquivo) {
            arquivo = escolha;
            return true;
        };
        dm->ObterControleCaixa = [](TConexao &c) { TControleCaixa::GetInstance(&c); };
    }
    void TearDown() override
    {
        if (dm->ZConnection->Connected()) {
            dm->ZConnection->Rollback();
        }
        dm.reset();
        TControleCaixa::DeleteInstance();
        TConfigIni::DeleteInstance();
        SetConfigFileName(QString());
        qunsetenv("KELMORA_HOME");
    }

    // A company settings file pointing at the test server (or at `port` when given).
    void writeCompany(int port = 0, const QString &database = QString())
    {
        const TestDb::Params &p = TestDb::Connection();
        escolha = home.filePath(QStringLiteral("ZUVO.cfg"));
        TConfigIni::DeleteInstance();
        SetConfigFileName(escolha);
        TConectorZeos *s = TConfigIni::GetInstance()->ConectorServidor();
        s->SetHostName(p.host);
        s->SetPort(port ? port : p.port);
        s->SetUser(p.user);
        s->SetPassword(p.password);
        s->SetDatabase(database.isEmpty() ? p.database : database);
        TConfigIni::DeleteInstance();
    }
    void settingsTable()
    {
        TestDb::Exec(QStringLiteral("CREATE TABLE configuracoes (grupo VARCHAR(50) NOT NULL, chave VARCHAR(50) "
                                    "NOT NULL, valor VARCHAR(500) NOT NULL, PRIMARY KEY (grupo, chave))"));
    }
    void setting(const QString &grupo, const QString &chave, const QString &valor)
    {
        QSqlQuery q(TestDb::Database());
        q.prepare(QStringLiteral("REPLACE INTO configuracoes (grupo, chave, valor) VALUES (?, ?, ?)"));
        q.addBindValue(grupo);
        q.addBindValue(chave);
        q.addBindValue(valor);
        ASSERT_TRUE(q.exec());
    }
    QList<ShownMessage> boxes() const
    {
        QList<ShownMessage> out;
        for (const ShownMessage &m : presenter->shown) {
            if (m.kind == QLatin1String("box")) {
                out << m;
            }
        }
        return out;
    }

    QTemporaryDir home;
    ScriptedPresenter *presenter = nullptr;
    std::unique_ptr<TDM1> dm;
    QString escolha;
    int versaoPrograma = 10;
    bool lockLivre = true;
    bool sincronizarVisto = false;
    int criarCalls = 0;
    int liberaCalls = 0;
};

TEST_F(DM1Test, SairEndsQuietly)
{
    dm->EscolherEmpresa = [](QString &) { return false; };
    dm->ChkBanco();
    EXPECT_FALSE(StartupOk);
    EXPECT_TRUE(presenter->shown.isEmpty());
}

TEST_F(DM1Test, UnreachableServerGivesTheConnectionMessage)
{
    REQUIRE_TEST_DB();
    writeCompany(1);
    dm->ChkBanco();
    EXPECT_FALSE(StartupOk);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].text, QStringLiteral("Erro na conexão.\rNão foi possivel se conectar ao servidor."));
    EXPECT_EQ(boxes()[0].caption, QStringLiteral("MySQL"));
    EXPECT_EQ(boxes()[0].flags, 16);
}

TEST_F(DM1Test, ADatabaseNameThatIsNoPlainIdentifierIsRefused)
{
    REQUIRE_TEST_DB();
    writeCompany(0, QStringLiteral("kelmora`;x"));
    dm->ChkBanco();
    EXPECT_FALSE(StartupOk);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes()[0].text.startsWith(QStringLiteral("Erro na conexão.\r")));
    EXPECT_TRUE(boxes()[0].text.contains(QStringLiteral("não é válido")));
    EXPECT_FALSE(dm->ZConnection->Connected());
}

// The version cases decided by the versions recorded in the settings table.
TEST_F(DM1Test, VersionCases)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *name;
        const char *recorded; // ZUVO/VersaoAtual, nullptr for none
        const char *idServ;
        const char *qtdeServ;
        const char *versaoBD;
        bool migrates;
        bool ok;
        const char *caption; // of the one message box, nullptr for none
        const char *text;
    };
    const Case cases[] = {
        {"program newer", "0.0.0.1", nullptr, nullptr, nullptr, true, true, nullptr, nullptr},
        {"nothing recorded", nullptr, nullptr, nullptr, nullptr, true, true, nullptr, nullptr},
        {"equal", "=", nullptr, nullptr, nullptr, false, true, nullptr, nullptr},
        {"program older", "99.0.0.0", nullptr, nullptr, nullptr, false, true, "Versão", nullptr},
        {"secondary behind", "0.0.0.1", "2", "2", "5", false, false, "Banco Online",
         "Versão atualizada.\rAguarde a atualização do servidor principal."},
        {"secondary caught up", "0.0.0.1", "2", "2", "10", true, true, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        writeCompany();
        settingsTable();
        if (c.recorded) {
            setting(GetProductCode(), QStringLiteral("VersaoAtual"),
                    QLatin1String(c.recorded) == QLatin1String("=") ? GetFileVersion() : QLatin1String(c.recorded));
        }
        if (c.idServ) {
            setting(QStringLiteral("MYSQL"), QStringLiteral("IDSERV"), QLatin1String(c.idServ));
            setting(QStringLiteral("MYSQL"), QStringLiteral("QTDESERV"), QLatin1String(c.qtdeServ));
            setting(QStringLiteral("MYSQL"), QStringLiteral("VERSAO_BD"), QLatin1String(c.versaoBD));
        }
        dm->ChkBanco();
        EXPECT_EQ(StartupOk, c.ok);
        EXPECT_EQ(criarCalls, c.migrates ? 1 : 0);
        EXPECT_EQ(liberaCalls, c.ok ? 1 : 0);
        const QList<ShownMessage> shown = boxes();
        if (c.caption) {
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown[0].caption, QString::fromUtf8(c.caption));
            if (c.text) {
                EXPECT_EQ(shown[0].text, QString::fromUtf8(c.text));
                EXPECT_EQ(shown[0].flags, 16);
            }
        } else {
            EXPECT_TRUE(shown.isEmpty()) << (shown.isEmpty() ? "" : shown[0].text.toStdString());
        }
        if (c.ok) {
            EXPECT_TRUE(dm->ZConnection->Connected());
        }
        if (c.migrates) {
            EXPECT_EQ(ScalarOnSecond(QStringLiteral("SELECT valor FROM configuracoes WHERE grupo = 'ZUVO' AND "
                                                    "chave = 'VersaoAtual'"))
                          .toString(),
                      GetFileVersion());
        }
        // QTDESERV = 2 switches the workstation to synchronised mode before the driver is made.
        EXPECT_EQ(sincronizarVisto, c.qtdeServ != nullptr);
        if (c.ok) {
            EXPECT_TRUE(TControleCaixa::Exists());
        }
    }
}

TEST_F(DM1Test, AnotherWorkstationsLockStopsTheStart)
{
    REQUIRE_TEST_DB();
    writeCompany();
    settingsTable();
    setting(GetProductCode(), QStringLiteral("VersaoAtual"), GetFileVersion());
    lockLivre = false;
    dm->ChkBanco();
    EXPECT_FALSE(StartupOk);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].text, QStringLiteral("O Banco de dados está sendo atualizado por outra máquina por favor "
                                              "tente novamente mais tarde"));
    EXPECT_EQ(boxes()[0].caption, QStringLiteral("Atualização do banco de dados"));
    EXPECT_EQ(boxes()[0].flags, 64);
    EXPECT_FALSE(dm->ZConnection->Connected());
    EXPECT_EQ(criarCalls, 0);
    EXPECT_EQ(liberaCalls, 0);
}

// No settings file: a new one is seeded with the installation's connection values.
TEST_F(DM1Test, ANewSettingsFileTakesTheInstallationDefaults)
{
    REQUIRE_TEST_DB();
    const TestDb::Params &p = TestDb::Connection();
    qputenv("KELMORA_DB_HOST", p.host.toUtf8());
    qputenv("KELMORA_DB_PORT", QByteArray::number(p.port));
    qputenv("KELMORA_DB_USER", p.user.toUtf8());
    qputenv("KELMORA_DB_PASSWORD", p.password.toUtf8());
    qputenv("KELMORA_DB_NAME", p.database.toUtf8());
    escolha.clear();
    dm->ChkBanco();
    for (const char *v :
         {"KELMORA_DB_HOST", "KELMORA_DB_PORT", "KELMORA_DB_USER", "KELMORA_DB_PASSWORD", "KELMORA_DB_NAME"}) {
        qunsetenv(v);
    }
    EXPECT_TRUE(StartupOk);
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("ZUVO.cfg"))));
    TConfigIni::DeleteInstance();
    TConectorZeos *s = TConfigIni::GetInstance()->ConectorServidor();
    EXPECT_EQ(s->HostName(), p.host);
    EXPECT_EQ(s->Port(), p.port);
    EXPECT_EQ(s->Database(), p.database);
    EXPECT_EQ(s->User(), p.user);
    EXPECT_EQ(s->Password(), p.password);
    QFile f(home.filePath(QStringLiteral("ZUVO.cfg")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains(p.password.toUtf8())); // never in the clear
}

TEST_F(DM1Test, DefaultsWithoutEnvironment)
{
    const TConexaoPadrao d = TConexaoPadrao::FromEnvironment();
    EXPECT_EQ(d.Host, QStringLiteral("localhost"));
    EXPECT_EQ(d.Port, 3306);
    EXPECT_EQ(d.Database, QStringLiteral("kelmora"));
    EXPECT_EQ(d.User, QStringLiteral("root"));
    EXPECT_TRUE(d.Password.isEmpty());
}

TEST_F(DM1Test, Timers)
{
    EXPECT_EQ(dm->TimerReconect->interval(), 10000);
    EXPECT_TRUE(dm->TimerReconect->isActive());
    EXPECT_EQ(dm->TimerSPED->interval(), 1800000);
    EXPECT_FALSE(dm->TimerSPED->isActive());
    // Before the start check the keep-alive leaves the connection alone.
    dm->TimerReconectTimer();
    EXPECT_FALSE(dm->ZConnection->Connected());
    dm->TimerSPEDTimer();
    ASSERT_EQ(presenter->shown.size(), 1);
    EXPECT_EQ(presenter->shown[0].kind, QStringLiteral("timed"));
    EXPECT_TRUE(presenter->shown[0].text.startsWith(QStringLiteral("AVISO!\r\r\r    A partir das informações")));
    EXPECT_TRUE(presenter->shown[0].text.endsWith(QStringLiteral("até o 5º dia útil de cada mês.")));
}

int UDM1Test_ConnectionId(TConexao &c)
{
    QSqlQuery q(c.Db());
    return q.exec(QStringLiteral("SELECT CONNECTION_ID()")) && q.next() ? q.value(0).toInt() : -1;
}

// A killed session is re-established by the next tick with the session settings and the audit
// user; work that was not committed is lost, and the user is told.
TEST_F(DM1Test, KeepAliveReconnectsAKilledConnection)
{
    REQUIRE_TEST_DB();
    TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS k12_pendente"));
    TestDb::Exec(QStringLiteral("CREATE TABLE k12_pendente (id INT PRIMARY KEY) ENGINE=InnoDB"));
    writeCompany();
    settingsTable();
    setting(GetProductCode(), QStringLiteral("VersaoAtual"), GetFileVersion());
    dm->ChkBanco();
    ASSERT_TRUE(StartupOk);
    TConexao &c = *dm->ZConnection;
    SetAuditUser(c, QStringLiteral("7"), QStringLiteral("FULANO"));
    struct Case
    {
        bool pending;
    };
    for (const Case k : {Case{false}, Case{true}}) {
        SCOPED_TRACE(k.pending ? "pending work" : "nothing pending");
        presenter->shown.clear();
        if (k.pending) {
            QSqlQuery ins(c.Db());
            ASSERT_TRUE(ins.exec(QStringLiteral("INSERT INTO k12_pendente VALUES (1)")));
            // The server refreshes its transaction table only when it was not read for 0.1 s, and
            // later under load: wait until it shows the row, reading it less often than that.
            QSqlQuery t(c.Db());
            for (int i = 0; i < 60; ++i) {
                QTest::qWait(150);
                ASSERT_TRUE(t.exec(QStringLiteral("SELECT COALESCE(SUM(trx_rows_modified), 0) FROM "
                                                  "information_schema.INNODB_TRX WHERE trx_mysql_thread_id = CONNECTION_ID()")) &&
                            t.next());
                if (t.value(0).toLongLong() > 0) {
                    break;
                }
            }
        }
        dm->TimerReconectTimer(); // a good ping
        const int before = UDM1Test_ConnectionId(c);
        TestDb::Exec(QStringLiteral("KILL CONNECTION %1").arg(before));
        dm->TimerReconectTimer();
        const int after = UDM1Test_ConnectionId(c);
        EXPECT_GT(after, 0);
        EXPECT_NE(after, before);
        QSqlQuery q(c.Db());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT @IdUser, @User, @@autocommit, @@tx_isolation")) && q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("7"));
        EXPECT_EQ(q.value(1).toString(), QStringLiteral("FULANO"));
        EXPECT_EQ(q.value(2).toInt(), 0);
        EXPECT_EQ(q.value(3).toString(), QStringLiteral("READ-COMMITTED"));
        if (k.pending) {
            ASSERT_EQ(boxes().size(), 1);
            EXPECT_TRUE(boxes()[0].text.contains(QStringLiteral("perdidas")));
        } else {
            EXPECT_TRUE(presenter->shown.isEmpty());
        }
    }
    EXPECT_EQ(ScalarOnSecond(QStringLiteral("SELECT COUNT(*) FROM k12_pendente")).toInt(), 0);
}

// ---- shared datasets

struct Detail
{
    const char *zq;
    const char *master;
    const char *where;
    const char *order;
};
const Detail UDM1Test_Details[] = {
    {"zqItens", "zqMovimentacao", "WHERE idMovimentacao= :idMovimentacao", "ORDER BY idMovimentacao,  i.idItem"},
    {"zqNotasReferenciadas", "zqMovimentacao", "WHERE idMovimentacao= :idMovimentacao",
     "ORDER BY idNotasReferenciadas"},
    {"zqItensVendas", "zqVendas", "WHERE i.idVenda= :idVenda", "ORDER BY i.idVenda, i.idItem"},
    {"zqItensCompras", "zqCompras", "WHERE i.idCompra= :idCompra", "ORDER BY i.idItem"},
    {"zqHistorico", "zqOrdemServico", "WHERE h.idOrdemServico= :idOrdemServico", "ORDER BY h.idHistorico desc"},
    {"zqSolicitacaoItens", "zqSolicitacao", "WHERE i.idSolicitacao= :idSolicitacao",
     "ORDER BY i.idSolicitacao,  i.idItem"},
    {"zqEntregaItens", "zqEntrega", "WHERE idEntrega= :idEntrega", "ORDER BY idEntrega, idItem"},
    {"zqDescriminacao", "zqContas", "WHERE idConta= :idConta", "ORDER BY idItem"},
    {"zqServicosItens", "zqServicos", "WHERE idServico = :idServico", "ORDER BY i.idServico,  i.idItem"},
    {"zqCidadeCarregamento", "zqManifesto", "WHERE c.tipo = \"C\" AND c.idManifesto = :idManifesto",
     "ORDER BY c.idManifesto"},
    {"zqCidadeDescarregamento", "zqManifesto", "WHERE c.tipo = \"D\" AND c.idManifesto = :idManifesto",
     "ORDER BY c.idManifesto"},
    {"zqPercuso", "zqManifesto", "WHERE idManifesto = :idManifesto", "ORDER BY idItem"},
    {"zqLacres", "zqManifesto", "WHERE idManifesto = :idManifesto", "ORDER BY idLacre"},
    {"zqMotorista", "zqManifesto", "WHERE m.idManifesto = :idManifesto", "ORDER BY p.razaoSocial"},
    {"zqVeiculoReboque", "zqManifesto", "WHERE v.tipo = \"R\" AND v.idManifesto = :idManifesto",
     "ORDER BY v.idVeiculo"},
    {"zqValesPed", "zqManifesto", "WHERE idManifesto = :idManifesto", "ORDER BY idValesPed"},
    {"zqNFeMDF", "zqCidadeDescarregamento", "WHERE n.idCidadeManifesto = :idCidadeManifesto",
     "ORDER BY n.idCidadeManifesto"},
    {"zqUnidTransp", "zqNFeMDF", "WHERE idNfeManifesto = :idNfeManifesto", "ORDER BY idUnidTransp"},
    {"zqLacresUnidTransp", "zqUnidTransp", "WHERE idUnidTransp = :idUnidTransp", "ORDER BY idLacre"},
    {"zqProcessosHistorico", "zqProcessos", "WHERE idProcesso= :idProcesso", "ORDER BY h.dtHrRegistro desc"},
    {"zqProcessosItens", "zqProcessos", "WHERE idProcesso= :idProcesso", "ORDER BY idITem"},
    {"zqItensTransferenciaLoja", "zqTransferenciaLoja", "WHERE idMovimentacao= :idMovimentacao",
     "ORDER BY idMovimentacao,  i.idItem"},
    {"zqProdutosBarras", "zqProdutos", "WHERE idProduto = :idProduto", "ORDER BY idProdutoBarra"},
};

// Main tables as the datasets' list names them.
const char *const UDM1Test_Tables[][2] = {
    {"zqMovimentacao", "movimentacao"},
    {"zqItens", "itens"},
    {"zqEmpresa", "empresa"},
    {"zqTipoPg", "tipo_pg"},
    {"zqContas", "contas"},
    {"zqPessoas", "pessoas"},
    {"zqCidades", "cidades"},
    {"zqGrupoProdutos", "grupo_produtos"},
    {"zqProdutos", "produtos"},
    {"zqNatOp", "nat_op"},
    {"zqCFOPs", "cfops"},
    {"zqAIDFs", "aidfs"},
    {"zqContasCaixa", "contas_caixa"},
    {"zqLivroCaixa", "livro_caixa"},
    {"zqBancos", "bancos"},
    {"zqCheques", "cheques"},
    {"zqPlanoVendas", "plano_vendas"},
    {"zqVendas", "vendas"},
    {"zqItensVendas", "itens_vendas"},
    {"zqNcm", "ncm"},
    {"zqClassificacao", "classificacao"},
    {"zqCaixas", "caixas"},
    {"zqOperadorCaixa", "operador_caixa"},
    {"zqComposicao", "composicao"},
    {"zqOrdemServico", "ordem_servico"},
    {"zqHistorico", "historico"},
    {"zqSolicitacao", "solicitacao"},
    {"zqSolicitacaoItens", "solicitacao_itens"},
    {"zqSetores", "setores"},
    {"zqComissoes", "comissoes"},
    {"zqDiferenca", "diferenca"},
    {"zqRotas", "rotas"},
    {"zqEntrega", "entrega"},
    {"zqEntregaItens", "entrega_itens"},
    {"zqTabelaPrecos", "tabela_precos"},
    {"zqPrecos", "precos"},
    {"zqEstoque", "estoque"},
    {"zqSetoresPorOperador", "setores_por_operador"},
    {"zqDescriminacao", "descriminacao"},
    {"zqNumSeries", "num_series"},
    {"zqFornecedorProdutos", "fornecedor_produtos"},
    {"zqCompras", "compras"},
    {"zqItensCompras", "itens_compras"},
    {"zqNatReceita", "nat_receita"},
    {"zqFaixaPreco", "faixa_preco"},
    {"zqServicos", "servicos"},
    {"zqServicosItens", "servicos_itens"},
    {"zqConhecimentoTransporte", "conhecimento_transporte"},
    {"zqNotasReferenciadas", "notas_referenciadas"},
    {"zqCnaes", "cnaes"},
    {"zqCps", "cps"},
    {"zqManifesto", "manifesto"},
    {"zqCidadeCarregamento", "cidade_manifesto"},
    {"zqPercuso", "percuso"},
    {"zqLacres", "lacres"},
    {"zqVeiculoTracao", "veiculos"},
    {"zqMotorista", "motorista"},
    {"zqVeiculoReboque", "veiculos"},
    {"zqValesPed", "vales_ped"},
    {"zqCidadeDescarregamento", "cidade_manifesto"},
    {"zqUnidTransp", "unidades_transporte"},
    {"zqLacresUnidTransp", "lacres"},
    {"zqProspeccao", "prospeccao"},
    {"zqProcessos", "processos"},
    {"zqProcessosHistorico", "processos_historico"},
    {"zqProcessosBase", "processos_base"},
    {"zqProcessosItens", "processos_itens"},
    {"zqArquivos", "arquivos"},
    {"zqBancoHoras", "banco_horas"},
    {"zqCentroCusto", "centro_custo"},
    {"zqMalaDireta", "mala_direta"},
    {"zqMaquinetaPOS", "maquineta_pos"},
    {"zqTransferenciaLoja", "movimentacao"},
    {"zqItensTransferenciaLoja", "itens"},
    {"zqCategorias", "categorias"},
    {"zqProdutosBarras", "produtos_barras"},
    {"zqMarcas", "marcas"},
    {"zqNFeMDF", "nfe_manifesto"},
};

const char *const UDM1Test_WithoutHandlers[] = {
    "zqEmpresa",       "zqCidades",    "zqCFOPs",     "zqContasCaixa",        "zqBancos",        "zqNcm",
    "zqOperadorCaixa", "zqComposicao", "zqHistorico", "zqSetoresPorOperador", "zqDescriminacao", "zqNumSeries",
    "zqNatReceita",    "zqCnaes",      "zqCps",       "zqProspeccao"};

TEST_F(DM1Test, SeventyEightDatasetsWithTheirTablesAndHandlers)
{
    const QList<TDataSet *> all = dm->Datasets();
    ASSERT_EQ(all.size(), 78);
    ASSERT_EQ(int(std::size(UDM1Test_Tables)), 78);
    QSet<QString> without;
    for (const char *n : UDM1Test_WithoutHandlers) {
        without.insert(QLatin1String(n));
    }
    int withHandlers = 0;
    for (const auto &t : UDM1Test_Tables) {
        SCOPED_TRACE(t[0]);
        auto *ds = dm->findChild<TDataSet *>(QLatin1String(t[0]));
        ASSERT_NE(ds, nullptr);
        EXPECT_EQ(ds->Connection(), dm->ZConnection);
        EXPECT_EQ(GetTableFromSQL(*ds), QLatin1String(t[1]));
        const bool handlers = bool(ds->BeforePost);
        EXPECT_EQ(handlers, !without.contains(ds->Name()));
        EXPECT_EQ(bool(ds->AfterPost), handlers);
        EXPECT_EQ(bool(ds->OnPostError), handlers);
        withHandlers += handlers ? 1 : 0;
    }
    EXPECT_EQ(withHandlers, 62);
    EXPECT_EQ(dm->dsSoliticitacaoItens, dm->zqSolicitacaoItens);
    EXPECT_EQ(dm->dsPessoas, dm->zqPessoas);
}

// Eight lines each: FROM on line 2, the fixed WHERE on line 4 only where the table says, the
// default order on line 6, except zqSetores (line 7) and zqSetoresPorOperador (line 5).
TEST_F(DM1Test, SQLTextsKeepTheLineLayout)
{
    QHash<QString, const Detail *> details;
    for (const Detail &d : UDM1Test_Details) {
        details.insert(QLatin1String(d.zq), &d);
    }
    for (TDataSet *ds : dm->Datasets()) {
        SCOPED_TRACE(ds->Name().toStdString());
        const QStringList sql = ds->SQL();
        ASSERT_EQ(sql.size(), 8);
        EXPECT_TRUE(sql[0].startsWith(QStringLiteral("SELECT ")));
        EXPECT_TRUE(sql[2].startsWith(QStringLiteral("FROM ")));
        EXPECT_TRUE(sql[5].isEmpty() || ds->Name() == QLatin1String("zqSetoresPorOperador"));
        EXPECT_TRUE(sql[7].isEmpty() || ds->Name() == QLatin1String("zqSetores"));
        const QString orderLine = ds->Name() == QLatin1String("zqSetores")              ? sql[7]
                                  : ds->Name() == QLatin1String("zqSetoresPorOperador") ? sql[5]
                                                                                        : sql[6];
        EXPECT_TRUE(orderLine.startsWith(QStringLiteral("ORDER BY ")) || ds->Name() == QLatin1String("zqEmpresa"));
        if (const Detail *d = details.value(ds->Name())) {
            EXPECT_EQ(sql[4], QLatin1String(d->where));
            EXPECT_EQ(sql[6], QLatin1String(d->order));
            ASSERT_NE(ds->MasterSource(), nullptr);
            EXPECT_EQ(ds->MasterSource()->Name(), QLatin1String(d->master));
        } else if (ds->Name() == QLatin1String("zqVeiculoTracao")) {
            EXPECT_EQ(sql[4], QStringLiteral("WHERE v.tipo = \"T\""));
            EXPECT_EQ(ds->MasterSource(), nullptr);
        } else {
            EXPECT_TRUE(sql[4].isEmpty());
            EXPECT_EQ(ds->MasterSource(), nullptr);
        }
    }
}

// ---- datasets on the server: a few tables made here, shaped as the schema defines them.

class DM1DatasetsTest : public DM1Test
{
protected:
    void SetUp() override
    {
        DM1Test::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        const QStringList ddl = {
            QStringLiteral("DROP TABLE IF EXISTS pessoas, cidades, classificacao, paises, contas, contas_caixa, "
                           "centro_custo, caixas, vendas, plano_vendas, k12_ids"),
            QStringLiteral("DROP FUNCTION IF EXISTS getId"),
            QStringLiteral("CREATE TABLE pessoas (idPessoa INT NOT NULL AUTO_INCREMENT, codCidade VARCHAR(7), "
                           "codPais VARCHAR(4), idClassificacao INT, idGerente INT, razaoSocial VARCHAR(45) NOT NULL, "
                           "nomeFantasia VARCHAR(45), tel VARCHAR(15), cel VARCHAR(15), "
                           "senhaRevendedor VARCHAR(20), alterado TIMESTAMP DEFAULT CURRENT_TIMESTAMP ON UPDATE "
                           "CURRENT_TIMESTAMP, PRIMARY KEY (idPessoa)) ENGINE=InnoDB"),
            QStringLiteral("CREATE TABLE cidades (codCidade VARCHAR(7) NOT NULL PRIMARY KEY, uf VARCHAR(2), cidade "
                           "VARCHAR(60)) ENGINE=InnoDB"),
            QStringLiteral("CREATE TABLE classificacao (idClassificacao INT NOT NULL AUTO_INCREMENT PRIMARY KEY, "
                           "descricao VARCHAR(45)) ENGINE=InnoDB"),
            QStringLiteral("CREATE TABLE paises (codPais VARCHAR(4) NOT NULL PRIMARY KEY, pais VARCHAR(60)) "
                           "ENGINE=InnoDB"),
            QStringLiteral("CREATE TABLE contas (idConta INT NOT NULL AUTO_INCREMENT PRIMARY KEY, idPessoa INT, "
                           "parcela INT, qtdeParcelas INT, codContasCaixa VARCHAR(12), idCaixa INT, idCentroCusto "
                           "INT, dtVencimento DATE, valor DECIMAL(15,2)) ENGINE=InnoDB"),
            QStringLiteral("CREATE TABLE contas_caixa (codContasCaixa VARCHAR(12) NOT NULL PRIMARY KEY, descricao "
                           "VARCHAR(45), drg CHAR(1) DEFAULT 'N') ENGINE=InnoDB"),
            QStringLiteral("CREATE TABLE centro_custo (idCentroCusto INT NOT NULL PRIMARY KEY, descricao "
                           "VARCHAR(45)) ENGINE=InnoDB"),
            QStringLiteral("CREATE TABLE caixas (idCaixa INT NOT NULL PRIMARY KEY, descricao VARCHAR(45)) "
                           "ENGINE=InnoDB"),
            QStringLiteral("CREATE TABLE vendas (idVenda INT NOT NULL AUTO_INCREMENT PRIMARY KEY, idCliente INT, "
                           "idVendedor INT, idPlanoVenda INT, status VARCHAR(1)) ENGINE=InnoDB"),
            QStringLiteral("CREATE TABLE plano_vendas (idPlanoVenda INT NOT NULL PRIMARY KEY, nome VARCHAR(45)) "
                           "ENGINE=InnoDB"),
            // A key function whose next keys the test sets: `proximo`, then `proximo + passo`...
            QStringLiteral("CREATE TABLE k12_ids (tabela VARCHAR(64) PRIMARY KEY, proximo INT, passo INT) "
                           "ENGINE=InnoDB"),
            QStringLiteral("CREATE FUNCTION getId(t VARCHAR(64)) RETURNS INT NOT DETERMINISTIC MODIFIES SQL DATA "
                           "BEGIN DECLARE v INT; SELECT proximo INTO v FROM k12_ids WHERE tabela = t; "
                           "UPDATE k12_ids SET proximo = proximo + passo WHERE tabela = t; RETURN v; END"),
            QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial) VALUES (1, 'A'), (2, 'B'), (3, 'C')"),
        };
        for (const QString &s : ddl) {
            TestDb::Exec(s);
        }
        const TestDb::Params &p = TestDb::Connection();
        TConexao &c = *dm->ZConnection;
        c.HostName = p.host;
        c.Port = p.port;
        c.User = p.user;
        c.Password = p.password;
        c.Database = p.database;
        c.Connect();
        dm->CriaUpdateSQL();
    }
    void nextKeys(int proximo, int passo)
    {
        dm->ZConnection->Rollback(); // getId's own updates hold the row
        TestDb::Exec(QStringLiteral("REPLACE INTO k12_ids VALUES ('pessoas', %1, %2)").arg(proximo).arg(passo));
    }
    QStringList logLines() const
    {
        QFile f(TDM1::PostErrorFileName(QDate::currentDate()));
        if (!f.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    void appendPessoa(const QVariant &razao, const QString &senha = QString())
    {
        TDataSet &ds = *dm->zqPessoas;
        if (!ds.Active()) {
            ds.Open();
        }
        ds.Append();
        ds.FieldByName(QStringLiteral("razaoSocial"))->SetValue(razao);
        if (!senha.isEmpty()) {
            ds.FieldByName(QStringLiteral("senhaRevendedor"))->SetAsString(senha);
        }
    }
};

// The key function hands out taken keys: each duplicate is logged and retried with a new key,
// at most four times in a row.
TEST_F(DM1DatasetsTest, DuplicateKeysAreRetriedWithANewKey)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *name;
        int proximo;
        int passo;
        bool posts;
        int logLines;
        int finalKey;
    };
    const Case cases[] = {
        {"two taken keys, then a free one", 2, 1, true, 2, 4},
        {"always a taken key", 1, 0, false, 5, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(TDM1::PostErrorFileName(QDate::currentDate()));
        nextKeys(c.proximo, c.passo);
        appendPessoa(QStringLiteral("NOVA"));
        if (c.posts) {
            dm->zqPessoas->Post();
            EXPECT_EQ(dm->zqPessoas->FieldByName(QStringLiteral("idPessoa"))->AsInteger(), c.finalKey);
        } else {
            try {
                dm->zqPessoas->Post();
                ADD_FAILURE() << "posted";
            } catch (const Exception &e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("Duplicate entry")));
            }
            dm->zqPessoas->Cancel();
        }
        EXPECT_EQ(dm->PrimaryViolationCount, 0);
        const QStringList lines = logLines();
        EXPECT_EQ(lines.size(), c.logLines);
        for (const QString &l : lines) {
            EXPECT_TRUE(l.startsWith(QStringLiteral("pessoas: SQL Error: Duplicate entry "))) << l.toStdString();
        }
        EXPECT_TRUE(presenter->shown.isEmpty());
    }
}

TEST_F(DM1DatasetsTest, OtherErrorsAreLoggedOnceWithPasswordsMasked)
{
    REQUIRE_TEST_DB();
    QFile::remove(TDM1::PostErrorFileName(QDate::currentDate()));
    nextKeys(10, 1);
    appendPessoa(QVariant(), QStringLiteral("segredo123"));
    EXPECT_THROW(dm->zqPessoas->Post(), Exception);
    dm->zqPessoas->Cancel();
    EXPECT_EQ(dm->PrimaryViolationCount, 0);
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("pessoas: SQL Error: ")));
    EXPECT_FALSE(lines[0].contains(QStringLiteral("segredo123")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("***,")));
    EXPECT_TRUE(lines[0].endsWith(QLatin1Char(',')));
}

// The day's log cannot be written (a folder stands where the file goes): the post still fails
// with the server's message, and the log's failure is added to it.
TEST_F(DM1DatasetsTest, ALogThatCannotBeWrittenIsAddedToThePostsError)
{
    REQUIRE_TEST_DB();
    const QString arquivo = TDM1::PostErrorFileName(QDate::currentDate());
    QFile::remove(arquivo);
    ASSERT_TRUE(QDir().mkpath(arquivo));
    nextKeys(10, 1);
    appendPessoa(QVariant());
    try {
        dm->zqPessoas->Post();
        ADD_FAILURE() << "posted";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("SQL Error: "))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("\rTDM1.PostError: \rNão foi possível gravar ") + arquivo))
            << e.message().toStdString();
    }
    dm->zqPessoas->Cancel();
    QDir(arquivo).removeRecursively();
}

TEST_F(DM1DatasetsTest, CalculatedFields)
{
    REQUIRE_TEST_DB();
    TestDb::Exec(QStringLiteral("INSERT INTO contas (idConta, parcela, qtdeParcelas) VALUES (1, 2, 10)"));
    dm->zqContas->Open();
    EXPECT_EQ(dm->zqContas->FieldByName(QStringLiteral("Parcelas"))->AsString(), QStringLiteral("002 / 010"));

    TestDb::Exec(QStringLiteral("INSERT INTO vendas (idVenda, status) VALUES (1, 'r'), (2, 'X'), (3, 'F')"));
    dm->zqVendas->Open();
    const QString expected[] = {QStringLiteral("Reservado"), QString(), QStringLiteral("Finalizado")};
    int i = 0;
    for (dm->zqVendas->First(); !dm->zqVendas->Eof(); dm->zqVendas->Next(), ++i) {
        EXPECT_EQ(dm->zqVendas->FieldByName(QStringLiteral("nomeStatus"))->AsString(), expected[i]);
    }
    EXPECT_EQ(i, 3);
}

// Every dataset whose tables exist here opens with its SQL text as it stands.
TEST_F(DM1DatasetsTest, DatasetsOverExistingTablesOpen)
{
    REQUIRE_TEST_DB();
    QSet<QString> tables;
    QSqlQuery q(TestDb::Database());
    ASSERT_TRUE(
        q.exec(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()")));
    while (q.next()) {
        tables.insert(q.value(0).toString().toLower());
    }
    static const QRegularExpression named(QStringLiteral("(?:FROM|JOIN) ([a-z_]+)"));
    int opened = 0;
    for (TDataSet *ds : dm->Datasets()) {
        bool all = true;
        const QString text = ds->SQLText();
        for (auto it = named.globalMatch(text); it.hasNext();) {
            const QString table = it.next().captured(1);
            all = all && tables.contains(table);
        }
        if (!all) {
            continue;
        }
        SCOPED_TRACE(ds->Name().toStdString());
        EXPECT_NO_THROW(ds->Open());
        ++opened;
    }
    EXPECT_GE(opened, 5);
}

} // namespace

namespace {

// Grids show whole column titles: a visible field narrower than its label is widened.
TEST_F(DM1DatasetsTest, CriaUpdateSQLWidensVisibleFieldsToTheirLabels)
{
    REQUIRE_TEST_DB();
    TDataSet &ds = *dm->zqPessoas;
    ds.Close();
    TField *razao = ds.AddField(QStringLiteral("razaoSocial"));
    razao->SetDisplayLabel(QStringLiteral("Razão Social"));
    razao->DisplayWidth = 10;
    TField *oculto = ds.AddField(QStringLiteral("codPais"));
    oculto->SetDisplayLabel(QStringLiteral("País de origem"));
    oculto->DisplayWidth = 4;
    oculto->Visible = false;
    dm->CriaUpdateSQL();
    EXPECT_EQ(razao->DisplayWidth, 12);
    EXPECT_EQ(oculto->DisplayWidth, 4);
    ASSERT_NE(ds.UpdateObject(), nullptr);
    EXPECT_EQ(ds.UpdateObject()->DeleteSQL.last(), QStringLiteral("  idPessoa = :old_idPessoa"));
    EXPECT_FALSE(ds.UpdateObject()->InsertSQL.join(QLatin1Char(' ')).contains(QStringLiteral("alterado")));
}

} // namespace

namespace {

// A restore killed mid-way leaves its scratch database beside the company's: the next start drops
// it with a line in the error log, and keeps one that a restore running elsewhere still holds and
// any other database.
TEST_F(DM1Test, AStartDropsTheScratchDatabaseOfAKilledRestore)
{
    REQUIRE_TEST_DB();
    const QString db = TestDb::Connection().database;
    const QString morto = db.left(50) + QStringLiteral("_rst0a1b2c3d");
    const QString vivo = db.left(50) + QStringLiteral("_rst4e5f6a7b");
    const QString antigo = db.left(50) + QStringLiteral("_old0a1b2c3d");
    const QString outro = db.left(50) + QStringLiteral("_rst_manual");
    for (const QString &s : {morto, vivo, antigo, outro}) {
        TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(s));
        TestDb::Exec(QStringLiteral("CREATE DATABASE `%1`").arg(s));
        TestDb::Exec(QStringLiteral("CREATE TABLE `%1`.pets (id INT PRIMARY KEY)").arg(s));
    }
    // The restore of another workstation, still loading.
    QSqlDatabase outraEstacao = TestDb::SchemaConnection(QStringLiteral("restore_em_andamento"), db);
    {
        QSqlQuery q(outraEstacao);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT GET_LOCK('%1', 0)").arg(vivo)) && q.next());
        ASSERT_EQ(q.value(0).toInt(), 1);
    }
    writeCompany();
    settingsTable();
    dm->ChkBanco();
    EXPECT_TRUE(StartupOk);
    const auto existe = [](const QString &s) {
        QSqlQuery q(TestDb::Database());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '%1'")
                               .arg(s)));
        return q.next() && q.value(0).toInt() == 1;
    };
    EXPECT_FALSE(existe(morto));
    EXPECT_TRUE(existe(vivo));
    EXPECT_TRUE(existe(antigo));
    EXPECT_TRUE(existe(outro));
    QFile log(ErrorLogFileName(QDate::currentDate()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString linhas = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(linhas.contains(QStringLiteral("Restore interrompido: banco de dados auxiliar %1 apagado.").arg(morto)))
        << linhas.toStdString();
    EXPECT_FALSE(linhas.contains(vivo));
    {
        QSqlQuery q(outraEstacao);
        q.exec(QStringLiteral("SELECT RELEASE_LOCK('%1')").arg(vivo));
    }
    for (const QString &s : {vivo, antigo, outro}) {
        TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(s));
    }
}


// The first start after an update backs up the shop's database before the migration: with the
// real schema driver, its progress window counts the tables and moves one step per table dumped.
TEST_F(DM1Test, TheFirstStartAfterAnUpdateShowsTheBackupTableByTable)
{
    REQUIRE_TEST_DB();
    const QString schema = TestDb::Connection().database.toLower() + QStringLiteral("_atualizado");
    TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(schema));
    writeCompany(0, schema);
    const auto iniciar = [this] {
        dm.reset();
        TControleCaixa::DeleteInstance();
        dm = std::make_unique<TDM1>();
        LigarDefinicaoEAtualizador(*dm);
        dm->EscolherEmpresa = [this](QString &arquivo) {
            arquivo = escolha;
            return true;
        };
        dm->ObterControleCaixa = [](TConexao &c) { TControleCaixa::GetInstance(&c); };
        dm->ChkBanco();
    };
    // The shop's first start makes its database: nothing to back up yet.
    iniciar();
    ASSERT_TRUE(StartupOk);
    const QString backup = NomeBackupVersao(schema);
    QFile::remove(backup);
    SetConfig(GetProductCode(), QStringLiteral("VersaoAtual"), QStringLiteral("0.0.0.1"), true, *dm->ZConnection);

    auto gravado = std::make_unique<TProgressoGravado>();
    TProgressoGravado &progresso = *gravado;
    auto anterior = SetStatusPresenter(std::move(gravado));
    iniciar();
    // The recorder comes back and stays alive for the checks below.
    const std::unique_ptr<TStatusPresenter> devolvido = SetStatusPresenter(std::move(anterior));
    ASSERT_TRUE(StartupOk);
    EXPECT_TRUE(QFile::exists(backup));
    QSqlQuery q(dm->ZConnection->Db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE table_schema = "
                                      "DATABASE()")) &&
                q.next());
    const int tabelas = q.value(0).toInt();
    EXPECT_GT(tabelas, 50);
    ASSERT_EQ(progresso.maximos.size(), 1);
    EXPECT_EQ(progresso.maximos[0], tabelas);
    EXPECT_EQ(progresso.passos, tabelas);
    // The table the dump is on, as the tool names it.
    EXPECT_FALSE(progresso.detalhes.filter(QRegularExpression(QStringLiteral("^pets\\b"))).isEmpty())
        << progresso.detalhes.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(progresso.fechados, 1);
    EXPECT_EQ(GetConfig(GetProductCode(), QStringLiteral("VersaoAtual"), QString(), *dm->ZConnection).toString(),
              GetFileVersion());
    dm->ZConnection->Rollback();
    dm.reset();
    TControleCaixa::DeleteInstance();
    dm = std::make_unique<TDM1>();
    QFile::remove(backup);
    TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(schema));
}

} // namespace

} // namespace Teste_UDM1
