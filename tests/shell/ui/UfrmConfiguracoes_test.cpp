// The system settings screen under the offscreen platform, on the real server with the tables
// built from the system's definitions (journal triggers on): the defaults of a fresh database,
// the save checks, where each value lands (settings file, settings table, company row), saves
// that fail half-way and leave nothing behind, @exec_trigger cleared after a failing write, and
// the transmitter's configuration file read without expanding an external entity.
#include "ConexaoTeste.h"
#include "ModeloTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UDataSet.h"
#include "core/UProtecao.h"
#include "core/UCatalogoConfig.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDB.h"
#include "database/UDM1.h"
#include "database/UDefGrupoEmpresa.h"
#include "database/UDefGrupoFinanceiro.h"
#include "database/UDefGrupoSistema.h"
#include "database/UTriggers.h"
#include "database/uFactorySQLUpdate.h"
#include "shell/ui/UAbaConfiguracao.h"
#include "shell/UVariaveisGlobais.h"
#include "shell/ui/UfraConfigNFe.h"
#include "shell/ui/UfrmConfiguracoes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace Teste_UfrmConfiguracoes {

namespace {

const QString CnpjValido = QStringLiteral("11.222.333/0001-81");
const QString IeValidaSP = QStringLiteral("110042490114");

class ConfiguracoesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TestDb::Available()) {
            return;
        }
        ASSERT_TRUE(home.isValid());
        qputenv("KELMORA_HOME", home.path().toUtf8());
        TConfigIni::DeleteInstance();
        SetConfigFileName(home.filePath(QStringLiteral("ZUVO.cfg")));
        presenter = &ScriptedPresenter::Install();
        CriarTabelas();
        for (const char *t : {"empresa", "configuracoes", "cidades", "cnaes", "nat_op"}) {
            Exec(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(t)));
        }
        Exec(QStringLiteral("DROP TRIGGER IF EXISTS teste_falha_config"));
        Exec(QStringLiteral("DROP TRIGGER IF EXISTS teste_falha_empresa"));
        Exec(QStringLiteral("INSERT INTO cidades (codCidade, uf, cidade) VALUES ('3509502', 'SP', 'CAMPINAS'), "
                            "('2304400', 'CE', 'FORTALEZA')"));
        Exec(QStringLiteral("INSERT INTO cnaes (idCnae, descricao) VALUES (4789004, 'PET SHOP'), "
                            "(7500100, 'VETERINARIA')"));
        Exec(QStringLiteral("INSERT INTO nat_op (idNatOp, descricao, tipo, alteraProduto, transferencia) VALUES "
                            "(7, 'VENDA', 'S', 'N', 'N'), (8, 'COMPRA', 'E', 'N', 'N')"));
        Exec(QStringLiteral("INSERT INTO empresa (razaoSocial, nomeFantasia, cnpj, ie, uf, cidade, codCidade, perfil, "
                            "crt, lucro, bairro) VALUES ('PET FELIZ LTDA', 'PET FELIZ', '%1', '%2', 'SP', 'CAMPINAS', "
                            "'3509502', 'C', 3, 'R', 'CENTRO')")
                 .arg(CnpjValido, IeValidaSP));
        Exec(QStringLiteral("DELETE FROM sql_sync")); // the journal of the rows above

        dm = std::make_unique<TDM1>();
        ConfigureTestConexao(*dm->ZConnection, Schema());
        dm->ZConnection->Connect();
        TFactorySQLUpdate::Create(dm->zqEmpresa);
        Empresa = TEmpresa();
    }
    void TearDown() override
    {
        if (tela) {
            delete tela.data();
        }
        TfrmConfiguracoes::ExecutarPesquisa = nullptr;
        TfrmConfiguracoes::PendenciasNFCe = nullptr;
        TfrmConfiguracoes::EscolherArquivo = nullptr;
        TfrmConfiguracoes::EscolherPasta = nullptr;
        if (dm && dm->ZConnection->Connected()) {
            dm->ZConnection->Rollback();
        }
        dm.reset();
        TConfigIni::DeleteInstance();
        SetConfigFileName(QString());
        qunsetenv("KELMORA_HOME");
    }

    TfrmConfiguracoes &Abrir()
    {
        tela = new TfrmConfiguracoes;
        tela->show();
        return *tela;
    }
    template <class T> T *W(const char *nome)
    {
        T *w = tela->findChild<T *>(QLatin1String(nome));
        EXPECT_NE(nullptr, w) << nome;
        return w;
    }
    QLineEdit *Edit(const char *nome) { return W<QLineEdit>(nome); }
    void Digita(const char *nome, const QString &texto)
    {
        QLineEdit *e = Edit(nome);
        e->clear();
        QTest::keyClicks(e, texto);
    }
    void Escolhe(const char *lista, const QString &texto)
    {
        QComboBox *c = W<QComboBox>(lista);
        const int i = c->findText(texto);
        ASSERT_GE(i, 0) << lista << " " << texto.toStdString();
        c->setCurrentIndex(i);
    }
    // Deleted screens go away with the deferred deletes.
    void ProcessarFechamento() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_cfg"); }
    static QSqlDatabase Aux() { return TestDb::SchemaConnection(QStringLiteral("configuracoes_aux"), Schema()); }
    static void Exec(const QString &sql) { TestDb::ExecOn(Aux(), sql); }
    static QVariant Valor(const QString &sql)
    {
        QSqlQuery q(Aux());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return q.next() ? q.value(0) : QVariant();
    }
    // The stored setting, or "<none>" while the row is missing.
    static QString Config(const char *grupo, const char *chave)
    {
        const QVariant v = Valor(QStringLiteral("SELECT valor FROM configuracoes WHERE grupo = '%1' AND chave = '%2'")
                                     .arg(QLatin1String(grupo), QLatin1String(chave)));
        return v.isValid() ? v.toString() : QStringLiteral("<none>");
    }
    static int Linhas(const char *tabela)
    {
        return Valor(QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(QLatin1String(tabela))).toInt();
    }
    QVariant Sessao(const QString &sql)
    {
        QSqlQuery q(dm->ZConnection->Db());
        EXPECT_TRUE(q.exec(sql));
        return q.next() ? q.value(0) : QVariant();
    }
    QByteArray Arquivo() const
    {
        QFile f(home.filePath(QStringLiteral("ZUVO.cfg")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Text typed into the fields of every store, for the save tests.
    void PreencherTresLojas()
    {
        MostrarAba("tsConexao");
        Digita("edtHostName", QStringLiteral("db.Loja.local"));
        MostrarAba("tsGeral");
        W<QCheckBox>("cbRecalcPrecoVenda")->setChecked(true);
        MostrarAba("tsEmpresa");
        Digita("edtBairro", QStringLiteral("JARDIM"));
    }
    void MostrarAba(const char *nome) { tela->Abas()->setCurrentWidget(W<QWidget>(nome)); }

    QTemporaryDir home;
    ScriptedPresenter *presenter = nullptr;
    std::unique_ptr<TDM1> dm;
    QPointer<TfrmConfiguracoes> tela;

private:
    static inline bool criadas = false;
    static void CriarTabelas()
    {
        if (criadas) {
            return;
        }
        TDB db;
        PrepararModeloTeste(db, Schema());
        db.Sincronizar = true; // the journal triggers of synchronised mode
        db.GeradorTriggers = CriarExtraTriggers;
        DefEmpresa(db);
        DefCidades(db);
        DefCnaes(db);
        DefNatOp(db);
        DefConfiguracoes(db);
        DefSqlSync(db);
        DefCaixas(db);        // the top-up tab's cash accounts
        DefContasCaixa(db);
        db.CriarDB();
        criadas = true;
    }
};

TEST_F(ConfiguracoesTest, AFreshDatabaseShowsTheDefaults)
{
    REQUIRE_TEST_DB();
    Abrir();
    ASSERT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    const QStringList titulos = {
        QStringLiteral("Cadastro da Empresa"), QStringLiteral("Contador"), QStringLiteral("Conexão"),
        QStringLiteral("NF-e/ NFC-e/MDF-e"),   QStringLiteral("SAT/MFe"),  QStringLiteral("NFSe"),
        QStringLiteral("MINI-IMPRESSORA"),     QStringLiteral("Recarga on-line"), QStringLiteral("TEF"),
        QStringLiteral("Balança"),             QStringLiteral("Geral")};
    for (int i = 0; i < titulos.size(); ++i) {
        EXPECT_EQ(titulos[i], tela->Abas()->tabText(i));
    }

    EXPECT_TRUE(W<QRadioButton>("rbEmissorUniNFe")->isChecked());
    EXPECT_EQ(QStringLiteral("120"), Edit("edtPrazoCancelamento")->text());
    EXPECT_EQ(QStringLiteral("yyyymm"), Edit("edtFormatoPasta")->text());
    for (const char *c : {"cbImpSaidaIcms", "cbImpSaidaIcmsSt", "cbImpSaidaFcp", "cbImpSaidaFcpSt",
                          "cbImpSaidaFcpStRet", "cbSaidaPis", "cbSaidaCofins", "cbSaidaIpi", "cbNFCe",
                          "cbRecalcPrecoVenda", "cbCalcularProducaoPropria", "cbModuloProducao"}) {
        EXPECT_FALSE(W<QCheckBox>(c)->isChecked()) << c;
    }
    for (const char *c : {"cbAjustarAguardar", "cbBloquearEstoqueNegativo", "cbObrigadoSPED", "cbBackupAutomatico"}) {
        EXPECT_TRUE(W<QCheckBox>(c)->isChecked()) << c;
    }
    EXPECT_EQ(QStringLiteral("- Sem Nat. Op."), W<QComboBox>("cbNatOp")->currentText());
    EXPECT_EQ(2, W<QComboBox>("cbNatOp")->count()); // only the outgoing nature
    EXPECT_FALSE(W<QWidget>("gbNFCe")->isEnabled());
    struct Spin
    {
        const char *nome;
        int valor;
    };
    const Spin spins[] = {{"edtAguardar", 1000}, {"edtTentativas", 5}, {"edtIntervalo", 1000}, {"edtTimeOut", 15000},
                          {"edtQtdeServ", 1},    {"edtIdServ", 1},     {"edtPort", 3306}};
    for (const Spin &s : spins) {
        EXPECT_EQ(s.valor, W<QSpinBox>(s.nome)->value()) << s.nome;
    }
    EXPECT_EQ(QStringLiteral("4.00"), W<QComboBox>("cbVersaoNFCe")->currentText());
    EXPECT_EQ(QStringLiteral("LT_TLSv1_2"), W<QComboBox>("cbSSLType")->currentText());

    // Company tab: a stored profile of "C" shows B, an empty revenue code 1210, the normal regime
    // leaves "Lucro" open, and the SAT fields start at the empty regime and "[N] Não".
    EXPECT_EQ(QStringLiteral("[B] Perfil B"), W<QComboBox>("cbPerfil")->currentText());
    EXPECT_EQ(QStringLiteral("[1] Outros"), W<QComboBox>("cbTpAtividade")->currentText());
    EXPECT_EQ(QStringLiteral("1210"), Edit("edtCodReceita")->text());
    EXPECT_EQ(QStringLiteral("[3] Regime Normal"), W<QComboBox>("cbCRT")->currentText());
    EXPECT_TRUE(W<QComboBox>("cbLucro")->isEnabled());
    EXPECT_EQ(QStringLiteral("[R] Real"), W<QComboBox>("cbLucro")->currentText());
    EXPECT_EQ(5, W<QComboBox>("cbRegTribIssqn")->currentIndex());
    EXPECT_EQ(QStringLiteral("[N] Não"), W<QComboBox>("cbIndRateioIssqn")->currentText());
    EXPECT_EQ(QStringLiteral("CAMPINAS"), Edit("edtCidade")->text());

    // "Monitor" renames the waiting folder, locks the refused folder and the transmission values.
    QTest::mouseClick(W<QRadioButton>("rbEmissorMonitor"), Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("XML Temporário"), W<QLabel>("lblAguardando")->text());
    EXPECT_TRUE(Edit("edtRecusadas")->isReadOnly());
    for (const char *c :
         {"edtAguardar", "edtTentativas", "edtIntervalo", "edtTimeOut", "cbSSLType", "btnImportarConfigUniNfe"}) {
        EXPECT_FALSE(W<QWidget>(c)->isEnabled()) << c;
    }
    QTest::mouseClick(W<QRadioButton>("rbEmissorProprio"), Qt::LeftButton);
    EXPECT_TRUE(Edit("edtAguardando")->isReadOnly());
    EXPECT_FALSE(Edit("edtIdToken")->isReadOnly());
    EXPECT_TRUE(W<QWidget>("edtTimeOut")->isEnabled());

    // A folder chooser: cancelled keeps the folder, confirmed gives it with a backslash.
    QString titulo;
    QString pasta;
    TfrmConfiguracoes::EscolherPasta = [&](const QString &t) {
        titulo = t;
        return pasta;
    };
    Edit("edtEnviadas")->setText(QStringLiteral("C:\\NFe\\"));
    QTest::mouseClick(W<QPushButton>("btnEnviadas"), Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("Selecionar pasta para NFEs enviadas."), titulo);
    EXPECT_EQ(QStringLiteral("C:\\NFe\\"), Edit("edtEnviadas")->text());
    pasta = QStringLiteral("/srv/nfe/enviadas");
    QTest::mouseClick(W<QPushButton>("btnEnviadas"), Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("/srv/nfe/enviadas\\"), Edit("edtEnviadas")->text());

    // Any click on the own-production check clears the production module.
    MostrarAba("tsGeral");
    W<QCheckBox>("cbModuloProducao")->setChecked(true);
    QTest::mouseClick(W<QCheckBox>("cbCalcularProducaoPropria"), Qt::LeftButton);
    EXPECT_FALSE(W<QCheckBox>("cbModuloProducao")->isChecked());

    // Opening and closing writes nothing.
    tela->Cancelar();
    ProcessarFechamento();
    EXPECT_TRUE(tela.isNull());
    EXPECT_EQ(0, Linhas("configuracoes"));
}

TEST_F(ConfiguracoesTest, EachFailedCheckShowsItsMessageAndWritesNothing)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *nome;
        QString cnpj;
        QString ie;
        QString codCidade;
        QString mensagem;
        int flags;
    };
    const Case cases[] = {
        {"invalid CNPJ", QStringLiteral("11.222.333/0001-80"), IeValidaSP, QStringLiteral("3509502"),
         QStringLiteral("O CNPJ não foi validado."), 16},
        {"empty CNPJ", QString(), IeValidaSP, QStringLiteral("3509502"), QStringLiteral("O CNPJ não foi validado."),
         16},
        {"IE of another state", CnpjValido, QStringLiteral("123456"), QStringLiteral("3509502"),
         QStringLiteral("IE Inválido."), 16},
        {"no city", CnpjValido, IeValidaSP, QString(), QStringLiteral("Selecione a cidade da empresa"), 64},
        {"the IE that skips the check, no city", CnpjValido, QStringLiteral("1234567890"), QString(),
         QStringLiteral("Selecione a cidade da empresa"), 64},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        Exec(QStringLiteral("UPDATE empresa SET cnpj = '%1', codCidade = %2")
                 .arg(c.cnpj, c.codCidade.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + c.codCidade + '\''));
        presenter->shown.clear();
        Abrir();
        PreencherTresLojas();
        MostrarAba("tsGeral");
        Digita("edtIE", c.ie);
        const QByteArray arquivo = Arquivo();
        EXPECT_FALSE(tela->Salvar());
        ASSERT_EQ(1, presenter->shown.size());
        EXPECT_EQ(c.mensagem, presenter->shown[0].text);
        EXPECT_EQ(QStringLiteral("Configurações"), presenter->shown[0].caption);
        EXPECT_EQ(c.flags, presenter->shown[0].flags);
        EXPECT_EQ(TfrmConfiguracoes::AbaEmpresa, tela->Abas()->currentIndex());
        EXPECT_EQ(0, Linhas("configuracoes"));
        EXPECT_EQ(QStringLiteral("CENTRO"), Valor(QStringLiteral("SELECT bairro FROM empresa")).toString());
        EXPECT_EQ(arquivo, Arquivo());
        EXPECT_FALSE(tela.isNull()); // stays open, with what was typed
        EXPECT_EQ(QStringLiteral("JARDIM"), Edit("edtBairro")->text());
        delete tela.data();
    }
}

TEST_F(ConfiguracoesTest, ValuesLandInTheirStores)
{
    REQUIRE_TEST_DB();
    Exec(QStringLiteral("UPDATE empresa SET codCidade = NULL, cidade = NULL, uf = NULL, ie = '1234567890'"));
    Abrir();
    // The city comes from the search; a cancelled search changes nothing.
    TfrmConfiguracoes::ExecutarPesquisa = [](TlstAuxiliar &) { return false; };
    QTest::mouseClick(W<QPushButton>("btnCidade"), Qt::LeftButton);
    EXPECT_TRUE(Edit("edtCidade")->text().isEmpty());
    TfrmConfiguracoes::ExecutarPesquisa = [](TlstAuxiliar &dlg) {
        dlg.Open();
        dlg.SetFiltro(QStringLiteral("CAMPINAS"), true);
        return dlg.zrqAuxiliar->RecordCount() == 1;
    };
    QTest::mouseClick(W<QPushButton>("btnCidade"), Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("CAMPINAS"), Edit("edtCidade")->text());
    EXPECT_EQ(QStringLiteral("SP"), Edit("edtUF")->text());
    MostrarAba("tsContador");
    QTest::mouseClick(W<QPushButton>("BitBtn2"), Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("CAMPINAS"), Edit("edtContadorCidade")->text());

    PreencherTresLojas();
    Digita("edtPassword", QStringLiteral("Segredo#1"));
    // E-mail addresses keep the letters typed.
    Digita("edtEmail", QStringLiteral("Contato@PetBomDia.com.br"));
    Digita("edtContadorEMail", QStringLiteral("Escritorio@Contab.com.br"));
    EXPECT_EQ(QStringLiteral("Contato@PetBomDia.com.br"), Edit("edtEmail")->text());
    // The simple regime clears "Lucro"; the SAT fields follow the company tab.
    Escolhe("cbCRT", QStringLiteral("[2] Simples Nacional – excesso"));
    EXPECT_FALSE(W<QComboBox>("cbLucro")->isEnabled());
    Escolhe("cbRegTribIssqn", QStringLiteral("MEI"));
    Escolhe("cbIndRateioIssqn", QStringLiteral("[S] Sim"));
    Escolhe("cbPerfil", QStringLiteral("[A] Perfil A"));
    W<QSpinBox>("edtQtdeServ")->setValue(3);
    W<QSpinBox>("edtIdServ")->setValue(2);
    QTest::mouseClick(W<QRadioButton>("rbEmissorProprio"), Qt::LeftButton);
    QTest::mouseClick(W<QCheckBox>("cbNFCe"), Qt::LeftButton);
    EXPECT_TRUE(W<QWidget>("gbNFCe")->isEnabled());
    Escolhe("cbNatOp", QStringLiteral("[7]  VENDA"));
    Escolhe("cbAmbiente", QStringLiteral("[2] Homologação"));
    Digita("edtCSC", QStringLiteral("CSC-SECRETO"));
    // NFC-e turned on: the save asks what a first NFC-e still lacks, after the commit.
    int verificadas = 0;
    TfrmConfiguracoes::PendenciasNFCe = [&verificadas](TConexao &c) {
        ++verificadas;
        EXPECT_TRUE(CfgBool(c, Cfg::NFCe_ativado));
        return QString();
    };

    ASSERT_TRUE(tela->Salvar()) << presenter->lastText().toStdString();
    EXPECT_EQ(1, verificadas);
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    ProcessarFechamento();
    EXPECT_TRUE(tela.isNull());

    // Company row.
    QSqlQuery q(Aux());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT cnpj, bairro, codCidade, crt, lucro, perfil, ambiente, codigoReceita, "
                                      "csc FROM empresa")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(QStringLiteral("11222333000181"), q.value(0).toString());
    EXPECT_EQ(QStringLiteral("JARDIM"), q.value(1).toString());
    EXPECT_EQ(QStringLiteral("3509502"), q.value(2).toString());
    EXPECT_EQ(2, q.value(3).toInt());
    EXPECT_TRUE(q.value(4).isNull());
    EXPECT_EQ(QStringLiteral("A"), q.value(5).toString());
    EXPECT_EQ(2, q.value(6).toInt());
    EXPECT_EQ(QStringLiteral("1210"), q.value(7).toString());
    EXPECT_TRUE(q.value(8).isNull()) << q.value(8).toString().toStdString(); // the code is a protected setting
    EXPECT_EQ(QStringLiteral("3509502"), Valor(QStringLiteral("SELECT contadorCodCidade FROM empresa")).toString());
    EXPECT_EQ(QStringLiteral("Contato@PetBomDia.com.br|Escritorio@Contab.com.br"),
              Valor(QStringLiteral("SELECT CONCAT_WS('|', email, contadorEMail) FROM empresa")).toString());
    EXPECT_EQ(QStringLiteral("11222333000181"), Empresa.CNPJ);
    EXPECT_EQ(QStringLiteral("JARDIM"), Empresa.Bairro);

    // Settings table.
    struct Case
    {
        const char *grupo;
        const char *chave;
        const char *valor;
    };
    const Case cases[] = {
        {"INFOGERAL", "RECALCPRECOVENDA", "True"},
        {"INFOGERAL", "BLOQUEARESTOQUENEGATIVO", "True"},
        {"ESTOQUE", "MODULO_PRODUCAO", "N"},
        {"MYSQL", "QTDESERV", "3"},
        {"MYSQL", "IDSERV", "2"},
        {"NFE", "EMISSORNFE", "0"},
        {"NFCE", "ATIVADO", "True"},
        {"NFCE", "NATOP", "7"},
        {"NFE", "SSLTYPE", "5"},
        {"INFOGERAL", "PRASOCANCELAMENTO", "120"},
        {"SAT", "SAT_REGTRIB", "1"}, // CRT 2 writes CSTs: the CF-e's normal regime
        {"SAT", "SAT_REGTRIBISSQN", "4"},
        {"SAT", "SAT_INDRATEIO", "True"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(QLatin1String(c.valor), Config(c.grupo, c.chave)) << c.grupo << "/" << c.chave;
    }
    // The servers' own values are not journalled; the other settings are.
    EXPECT_EQ(0, Valor(QStringLiteral("SELECT COUNT(*) FROM sql_sync WHERE `sql` LIKE '%QTDESERV%' OR "
                                      "`sql` LIKE '%IDSERV%'"))
                     .toInt());
    EXPECT_GT(Valor(QStringLiteral("SELECT COUNT(*) FROM sql_sync WHERE `sql` LIKE '%RECALCPRECOVENDA%'")).toInt(), 0);
    EXPECT_TRUE(Sessao(QStringLiteral("SELECT @exec_trigger")).isNull());

    // Settings file: read back by a fresh settings object, never in clear.
    TConfigIni::DeleteInstance();
    EXPECT_EQ(QStringLiteral("db.Loja.local"), TConfigIni::GetInstance()->ConectorServidor()->HostName());
    EXPECT_EQ(QStringLiteral("Segredo#1"), TConfigIni::GetInstance()->ConectorServidor()->Password());
    EXPECT_FALSE(Arquivo().contains("db.Loja.local"));
    EXPECT_FALSE(Arquivo().contains("Segredo#1"));
    EXPECT_EQ(0, Valor(QStringLiteral("SELECT COUNT(*) FROM configuracoes WHERE valor LIKE '%Segredo%'")).toInt());

    // The NFC-e code: protected in the settings table, in the clear nowhere, read back as typed.
    EXPECT_TRUE(IsProtectedSecret(Config("NFCE", "CSC"))) << Config("NFCE", "CSC").toStdString();
    EXPECT_EQ(QStringLiteral("CSC-SECRETO"), CfgText(*dm->ZConnection, Cfg::NFCe_CSC));
    EXPECT_EQ(0, Valor(QStringLiteral("SELECT (SELECT COUNT(*) FROM configuracoes WHERE valor LIKE '%CSC-SECRETO%') + "
                                      "(SELECT COUNT(*) FROM sql_sync WHERE `sql` LIKE '%CSC-SECRETO%')"))
                     .toInt());
}

// A code kept in the clear in the company row before it became a protected setting: the screen
// shows it (masked), and the next save moves it into the setting and empties the column; the
// emitter reads the same code before and after.
TEST_F(ConfiguracoesTest, TheNfceCodeOfTheCompanyRowMovesToTheProtectedSettingOnSave)
{
    REQUIRE_TEST_DB();
    Exec(QStringLiteral("UPDATE empresa SET csc = 'CSC-ANTIGO-0123456789', idToken = '000002'"));
    Exec(QStringLiteral("DELETE FROM sql_sync"));
    EXPECT_EQ(QStringLiteral("CSC-ANTIGO-0123456789"),
              CfgCscNFCe(*dm->ZConnection, QStringLiteral("CSC-ANTIGO-0123456789")));
    Abrir();
    MostrarAba("tsNFe");
    QLineEdit *csc = Edit("edtCSC");
    EXPECT_EQ(QStringLiteral("CSC-ANTIGO-0123456789"), csc->text());
    EXPECT_EQ(QLineEdit::Password, csc->echoMode());
    EXPECT_EQ(QStringLiteral("<none>"), Config("NFCE", "CSC"));

    ASSERT_TRUE(tela->Salvar()) << presenter->lastText().toStdString();
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    ProcessarFechamento();
    EXPECT_TRUE(Valor(QStringLiteral("SELECT csc FROM empresa")).isNull());
    EXPECT_EQ(QStringLiteral("000002"), Valor(QStringLiteral("SELECT idToken FROM empresa")).toString());
    EXPECT_TRUE(IsProtectedSecret(Config("NFCE", "CSC"))) << Config("NFCE", "CSC").toStdString();
    EXPECT_EQ(0, Valor(QStringLiteral("SELECT COUNT(*) FROM sql_sync WHERE `sql` LIKE '%CSC-ANTIGO%'")).toInt());
    // What the emitter reads: the setting, whatever the row's old copy still says in memory.
    EXPECT_EQ(QStringLiteral("CSC-ANTIGO-0123456789"), CfgCscNFCe(*dm->ZConnection, QString()));
    EXPECT_EQ(QStringLiteral("CSC-ANTIGO-0123456789"), CfgCscNFCe(*dm->ZConnection, QStringLiteral("VELHO")));

    // Opened again, the screen shows the setting; emptied and saved, no code is left anywhere.
    Abrir();
    MostrarAba("tsNFe");
    EXPECT_EQ(QStringLiteral("CSC-ANTIGO-0123456789"), Edit("edtCSC")->text());
    Edit("edtCSC")->clear();
    ASSERT_TRUE(tela->Salvar()) << presenter->lastText().toStdString();
    ProcessarFechamento();
    EXPECT_EQ(QStringLiteral("<none>"), Config("NFCE", "CSC"));
    EXPECT_TRUE(Valor(QStringLiteral("SELECT csc FROM empresa")).isNull());
}

TEST_F(ConfiguracoesTest, APostThatFailsLeavesNothingHalfWrittenAndTheSaveCanBeRepeated)
{
    REQUIRE_TEST_DB();
    Exec(QStringLiteral("CREATE TRIGGER teste_falha_empresa BEFORE UPDATE ON empresa FOR EACH ROW "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'empresa recusada'"));
    Abrir();
    const QByteArray arquivo = Arquivo();
    PreencherTresLojas();
    EXPECT_FALSE(tela->Salvar());
    ASSERT_FALSE(presenter->shown.isEmpty());
    EXPECT_TRUE(presenter->lastText().contains(QStringLiteral("empresa recusada")))
        << presenter->lastText().toStdString();
    EXPECT_EQ(0, Linhas("configuracoes"));
    EXPECT_EQ(0, Linhas("sql_sync"));
    EXPECT_EQ(QStringLiteral("CENTRO"), Valor(QStringLiteral("SELECT bairro FROM empresa")).toString());
    EXPECT_EQ(arquivo, Arquivo());
    EXPECT_TRUE(TConfigIni::GetInstance()->ConectorServidor()->HostName().isEmpty());
    EXPECT_TRUE(Sessao(QStringLiteral("SELECT @exec_trigger")).isNull());
    ASSERT_FALSE(tela.isNull());
    EXPECT_EQ(QStringLiteral("JARDIM"), Edit("edtBairro")->text());
    EXPECT_EQ(QStringLiteral("db.Loja.local"), Edit("edtHostName")->text());

    Exec(QStringLiteral("DROP TRIGGER teste_falha_empresa"));
    presenter->shown.clear();
    ASSERT_TRUE(tela->Salvar()) << presenter->lastText().toStdString();
    EXPECT_EQ(QStringLiteral("JARDIM"), Valor(QStringLiteral("SELECT bairro FROM empresa")).toString());
    EXPECT_EQ(QStringLiteral("True"), Config("INFOGERAL", "RECALCPRECOVENDA"));
    EXPECT_EQ(QStringLiteral("db.Loja.local"), TConfigIni::GetInstance()->ConectorServidor()->HostName());
    EXPECT_EQ(QStringLiteral("0"), Config("NFCE", "NATOP")); // "Sem Nat. Op."
}

TEST_F(ConfiguracoesTest, ExecTriggerIsClearedWhenTheServersWriteFails)
{
    REQUIRE_TEST_DB();
    Exec(QStringLiteral("CREATE TRIGGER teste_falha_config BEFORE INSERT ON configuracoes FOR EACH ROW "
                        "IF NEW.chave = 'IDSERV' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'idserv recusado'; "
                        "END IF"));
    Abrir();
    W<QSpinBox>("edtQtdeServ")->setValue(2);
    EXPECT_FALSE(tela->Salvar());
    ASSERT_EQ(1, presenter->shown.size());
    EXPECT_TRUE(presenter->lastText().contains(QStringLiteral("idserv recusado")));
    EXPECT_EQ(16, presenter->shown[0].flags);
    EXPECT_TRUE(Sessao(QStringLiteral("SELECT @exec_trigger")).isNull());
    EXPECT_EQ(QStringLiteral("<none>"), Config("MYSQL", "QTDESERV")); // rolled back
    Exec(QStringLiteral("DROP TRIGGER teste_falha_config"));
}

TEST_F(ConfiguracoesTest, AnEmptyCompanyTableGivesANewRowThatStopsAtTheCnpj)
{
    REQUIRE_TEST_DB();
    Exec(QStringLiteral("DELETE FROM empresa"));
    Abrir();
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString(); // no password asked either
    EXPECT_EQ(TDataSetState::dsInsert, dm->zqEmpresa->State());
    EXPECT_EQ(QStringLiteral("1210"), Edit("edtCodReceita")->text());
    EXPECT_FALSE(tela->Salvar());
    EXPECT_EQ(QStringLiteral("O CNPJ não foi validado."), presenter->lastText());
    EXPECT_EQ(0, Linhas("empresa"));
}

// A device tab as the other tabs plug in: it writes the settings file, then may refuse or fail.
class AbaTeste : public TAbaConfiguracao
{
public:
    using TAbaConfiguracao::TAbaConfiguracao;
    QString recusa;
    bool falha = false;
    QStringList *ordem = nullptr;
    void Carregar() override { *ordem << QStringLiteral("carregar"); }
    bool Validar(QString &erro, QWidget *&foco) override
    {
        *ordem << QStringLiteral("validar");
        erro = recusa;
        foco = this;
        return recusa.isEmpty();
    }
    void Gravar() override
    {
        *ordem << QStringLiteral("gravar");
        TConfigIni::GetInstance()->TEF()->SetAtivarTEF(true);
        if (falha) {
            throw Exception(QStringLiteral("TAbaTeste.Gravar: porta recusada"));
        }
    }
};

TEST_F(ConfiguracoesTest, PluggedTabsTakeTheirPlaceAndAFailureInOneUndoesTheOthers)
{
    REQUIRE_TEST_DB();
    tela = new TfrmConfiguracoes;
    // Stand-ins take the places of the device tabs.
    for (int i : {TfrmConfiguracoes::AbaBalanca, TfrmConfiguracoes::AbaTEF, TfrmConfiguracoes::AbaRecarga,
                  TfrmConfiguracoes::AbaMiniImpressora, TfrmConfiguracoes::AbaSAT}) {
        QWidget *real = tela->Abas()->widget(i);
        tela->Abas()->removeTab(i);
        delete real;
    }
    QStringList ordem;
    auto *sat = new AbaTeste;
    sat->ordem = &ordem;
    tela->InserirAba(TfrmConfiguracoes::AbaSAT, sat, QStringLiteral("SAT/MFe"));
    for (int i : {TfrmConfiguracoes::AbaMiniImpressora, TfrmConfiguracoes::AbaRecarga, TfrmConfiguracoes::AbaTEF,
                  TfrmConfiguracoes::AbaBalanca}) {
        auto *aba = new AbaTeste;
        aba->ordem = &ordem;
        tela->InserirAba(i, aba, QStringLiteral("Aba %1").arg(i));
    }
    ASSERT_EQ(11, tela->Abas()->count());
    EXPECT_EQ(QStringLiteral("SAT/MFe"), tela->Abas()->tabText(TfrmConfiguracoes::AbaSAT));
    EXPECT_EQ(QStringLiteral("NFSe"), tela->Abas()->tabText(TfrmConfiguracoes::AbaNFSe));
    EXPECT_EQ(QStringLiteral("Geral"), tela->Abas()->tabText(TfrmConfiguracoes::AbaGeral));
    tela->show();
    EXPECT_EQ(5, ordem.count(QStringLiteral("carregar")));

    // A refusal: its message, its tab in front, nothing written by anyone.
    PreencherTresLojas();
    sat->recusa = QStringLiteral("Informe a DLL do SAT.");
    const QByteArray arquivo = Arquivo();
    ordem.clear();
    EXPECT_FALSE(tela->Salvar());
    EXPECT_EQ(QStringLiteral("Informe a DLL do SAT."), presenter->lastText());
    EXPECT_EQ(TfrmConfiguracoes::AbaSAT, tela->Abas()->currentIndex());
    EXPECT_EQ(QStringList{QStringLiteral("validar")}, ordem);
    EXPECT_EQ(arquivo, Arquivo());

    // A failure while writing: every store goes back, the file included.
    sat->recusa.clear();
    sat->falha = true;
    ordem.clear();
    EXPECT_FALSE(tela->Salvar());
    EXPECT_EQ(QStringLiteral("TAbaTeste.Gravar: porta recusada"), presenter->lastText());
    EXPECT_EQ(5, ordem.count(QStringLiteral("validar")));
    EXPECT_EQ(1, ordem.count(QStringLiteral("gravar")));
    EXPECT_EQ(arquivo, Arquivo());
    EXPECT_FALSE(TConfigIni::GetInstance()->TEF()->AtivarTEF());
    EXPECT_TRUE(TConfigIni::GetInstance()->ConectorServidor()->HostName().isEmpty());
    EXPECT_EQ(0, Linhas("configuracoes"));
    EXPECT_EQ(QStringLiteral("CENTRO"), Valor(QStringLiteral("SELECT bairro FROM empresa")).toString());
    EXPECT_TRUE(Sessao(QStringLiteral("SELECT @exec_trigger")).isNull());

    sat->falha = false;
    ASSERT_TRUE(tela->Salvar()) << presenter->lastText().toStdString();
    EXPECT_EQ(QStringLiteral("JARDIM"), Valor(QStringLiteral("SELECT bairro FROM empresa")).toString());
    EXPECT_TRUE(TConfigIni::GetInstance()->TEF()->AtivarTEF());
}

TEST_F(ConfiguracoesTest, CancelLeavesEveryStoreAsItWas)
{
    REQUIRE_TEST_DB();
    Abrir();
    const QByteArray arquivo = Arquivo();
    PreencherTresLojas();
    QTest::mouseClick(W<QPushButton>("BtnCancel"), Qt::LeftButton);
    ProcessarFechamento();
    EXPECT_TRUE(tela.isNull());
    EXPECT_EQ(0, Linhas("configuracoes"));
    EXPECT_EQ(QStringLiteral("CENTRO"), Valor(QStringLiteral("SELECT bairro FROM empresa")).toString());
    EXPECT_EQ(arquivo, Arquivo());
    EXPECT_EQ(TDataSetState::dsBrowse, dm->zqEmpresa->State());
}

TEST_F(ConfiguracoesTest, TheTransmitterFileIsReadWithoutExpandingAnExternalEntity)
{
    REQUIRE_TEST_DB();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile segredo(dir.filePath(QStringLiteral("segredo.txt")));
    ASSERT_TRUE(segredo.open(QIODevice::WriteOnly));
    segredo.write("SEGREDO-DO-SERVIDOR");
    segredo.close();
    // The company's folder is named by its CNPJ as the record shows it.
    const QString pastaEmpresa = dir.filePath(QStringLiteral("11222333000181"));
    Exec(QStringLiteral("UPDATE empresa SET cnpj = '11222333000181'"));
    ASSERT_TRUE(QDir().mkpath(pastaEmpresa));
    const QString arquivo = pastaEmpresa + QStringLiteral("/UniNfeConfig.xml");
    QFile xml(arquivo);
    ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
    xml.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                             "<!DOCTYPE nfe_configuracoes [\n"
                             "  <!ENTITY ext SYSTEM \"file://%1\">\n"
                             "]>\n"
                             "<nfe_configuracoes>\n"
                             "  <PastaXmlEnvio>C:\\Uni\\Envio</PastaXmlEnvio>\n"
                             "  <PastaXmlEnviado>C:\\Uni\\&ext;Enviado</PastaXmlEnviado>\n"
                             "  <PastaXmlRetorno>C:\\Uni\\Retorno</PastaXmlRetorno>\n"
                             "  <diretorioSalvarComo>AM</diretorioSalvarComo>\n"
                             "</nfe_configuracoes>\n")
                  .arg(segredo.fileName())
                  .toUtf8());
    xml.close();

    const TConfigUniNFe cfg = LerConfigUniNFe(arquivo);
    EXPECT_EQ(QStringLiteral("C:\\Uni\\Enviado"), cfg.PastaXmlEnviado);
    EXPECT_EQ(QStringLiteral("C:\\Uni\\Envio"), cfg.PastaXmlEnvio);
    EXPECT_TRUE(cfg.PastaXmlErro.isEmpty());

    Abrir();
    QString escolhido = dir.filePath(QStringLiteral("UniNfeConfig.xml")); // outside the company's folder
    TfrmConfiguracoes::EscolherArquivo = [&](const QString &titulo, const QString &, const QString &) {
        EXPECT_EQ(QStringLiteral("Arquivo de configuração do UNI NFe"), titulo);
        return escolhido;
    };
    QTest::mouseClick(W<QPushButton>("btnImportarConfigUniNfe"), Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("O arquivo selecionado não pertence a esta empresa."), presenter->lastText());
    EXPECT_TRUE(Edit("edtAguardando")->text().isEmpty());

    escolhido = arquivo;
    QTest::mouseClick(W<QPushButton>("btnImportarConfigUniNfe"), Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("C:\\Uni\\Enviado\\EmProcessamento\\"), Edit("edtAguardando")->text());
    EXPECT_EQ(QStringLiteral("C:\\Uni\\Envio\\"), Edit("edtEnviar")->text());
    EXPECT_EQ(QStringLiteral("C:\\Uni\\Enviado\\Autorizados\\"), Edit("edtEnviadas")->text());
    EXPECT_EQ(QStringLiteral("\\"), Edit("edtRecusadas")->text()); // a missing element reads as empty
    EXPECT_EQ(QStringLiteral("yyyymm"), Edit("edtFormatoPasta")->text());

    // A file that is not well-formed changes nothing.
    ASSERT_TRUE(xml.open(QIODevice::WriteOnly | QIODevice::Truncate));
    xml.write("<nfe_configuracoes><PastaXmlEnvio>D:\\Outra</nfe_configuracoes>");
    xml.close();
    presenter->shown.clear();
    QTest::mouseClick(W<QPushButton>("btnImportarConfigUniNfe"), Qt::LeftButton);
    ASSERT_EQ(1, presenter->shown.size());
    EXPECT_EQ(16, presenter->shown[0].flags);
    EXPECT_EQ(QStringLiteral("C:\\Uni\\Envio\\"), Edit("edtEnviar")->text());
}

TEST(ConfiguracoesNFe, SubfolderPatternsAndIssListsByCity)
{
    struct Formato
    {
        const char *padrao;
        const char *formato;
    };
    const Formato formatos[] = {
        {"AM", "yyyymm"}, {"amd", "yyyymmdd"}, {"A\\M", "yyyy\\mm"}, {"", ""}, {"DMA", "ddmmyyyy"}};
    for (const Formato &f : formatos) {
        EXPECT_EQ(QLatin1String(f.formato), FormatoPastaUniNFe(QLatin1String(f.padrao))) << f.padrao;
    }
    struct Cidade
    {
        int codigo;
        int entradas;
        const char *ultima;
    };
    const Cidade cidades[] = {
        {1302603, 7, "[7] Tributada Simples Nacional"},
        {2303709, 7, "[7] Optantes do Simples Nacional"},
        {2304400, 9, "[9] Exigibilidade Suspensa por Procedimento Administrativo"},
        {2305506, 6, "[6] Não Tributável"},
        {2408102, 6, "[7] Tributada Simples Nacional"},
        {3509502, 5, "[5] Imune"},
        {0, 5, "[5] Imune"},
    };
    for (const Cidade &c : cidades) {
        const QStringList itens = TfraConfigNFSe::ItensTributacaoISS(c.codigo);
        EXPECT_EQ(c.entradas, itens.size()) << c.codigo;
        EXPECT_EQ(QString::fromUtf8(c.ultima), itens.value(itens.size() - 1)) << c.codigo;
    }
}

TEST_F(ConfiguracoesTest, TheNfseTabFollowsTheCityAndKeepsTheSecondaryCodes)
{
    REQUIRE_TEST_DB();
    Exec(QStringLiteral("UPDATE empresa SET codCidade = '2304400', tributacaoIss = 1, cnaeSecundarios = '4789004'"));
    Abrir();
    MostrarAba("tsNFSe");
    QComboBox *iss = W<QComboBox>("cbTributacaoISS");
    EXPECT_EQ(9, iss->count());
    EXPECT_EQ(QStringLiteral("[1] Normal"), iss->currentText());
    iss->setCurrentIndex(6);
    MostrarAba("tsEmpresa");
    MostrarAba("tsNFSe");
    EXPECT_EQ(9, iss->count()); // each entry once
    EXPECT_EQ(6, iss->currentIndex());

    QTableWidget *grid = W<QTableWidget>("gridCnaes");
    ASSERT_EQ(1, grid->rowCount());
    TfrmConfiguracoes::ExecutarPesquisa = [](TlstAuxiliar &dlg) {
        dlg.Open();
        dlg.SetFiltro(QStringLiteral("VETERINARIA"), true);
        return true;
    };
    QTest::mouseClick(W<QPushButton>("btnCnaesAdd"), Qt::LeftButton);
    QTest::mouseClick(W<QPushButton>("btnCnaesAdd"), Qt::LeftButton); // already there: no change
    EXPECT_EQ(2, grid->rowCount());
    grid->setCurrentCell(0, 0);
    presenter->answers.push_back(MsgResult::Yes);
    QTest::mouseClick(W<QPushButton>("btnCnaesDelete"), Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("Deseja remover o CNAE selecionado?"), presenter->lastText());
    ASSERT_EQ(1, grid->rowCount());
    EXPECT_EQ(QStringLiteral("7500100"), grid->item(0, 0)->text());

    ASSERT_TRUE(tela->Salvar()) << presenter->lastText().toStdString();
    EXPECT_EQ(QStringLiteral("7500100"), Valor(QStringLiteral("SELECT cnaeSecundarios FROM empresa")).toString());
    EXPECT_EQ(7, Valor(QStringLiteral("SELECT tributacaoIss FROM empresa")).toInt());
}

} // namespace

} // namespace Teste_UfrmConfiguracoes
