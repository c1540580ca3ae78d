// The launcher of accounts against the real schema on the private server (contas, livro_caixa,
// comissoes and diferenca read back inside the launcher's open transaction), and the sale-price
// and instalment calculators.
#include "ConexaoTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "database/UDM1.h"
#include "database/UDefZUVO.h"
#include "finance/UFinanceiro.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// What the launcher wrote, one text per row with '|' between the columns and '-' for NULL.
const char *const ColunasContas =
    "tpOrigem, tipo, status, idOrigem, idPessoa, CONCAT(parcela, '/', qtdeParcelas), historico, codContasCaixa, "
    "DATE_FORMAT(dtLancamento, '%Y-%m-%d %H:%i:%s'), dtVencimento, dtPrevisao, valor, valTaxa, "
    "CONCAT(valDesconto, '/', valMulta, '/', valJuros), caixaBaixa, DATE_FORMAT(dtBaixa, '%Y-%m-%d %H:%i:%s'), "
    "valBaixa, codTipoPg, idCaixa, caixaLancamento";
const char *const ColunasLivro = "DATE_FORMAT(dtLancamento, '%Y-%m-%d %H:%i:%s'), tipo, valor, codTipoPg, docGerador, "
                                 "historico, codContasCaixa, caixa, idCaixa";
const char *const ColunasComissoes = "idConta, idVendedor, dtBase, tipo, status, vValor, historico";
const char *const ColunasDiferenca = "idPessoa, dtBase, tipo, vValor, historico";

const QDateTime Lancamento(QDate(2024, 3, 25), QTime(10, 30, 0));
constexpr int Operador = 9;
constexpr int Caixa = 5;
constexpr int Cliente = 1;
constexpr int Financeira = 2;
constexpr int Vendedor = 3;

// The whole schema, migrated once for the program, with a customer, a financial company,
// a seller, three payment types and two cash-chart accounts.
class FinanceiroTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!TestDb::Available()) {
            return;
        }
        home = std::make_unique<QTemporaryDir>();
        qputenv("KELMORA_HOME", home->path().toUtf8());
        // The schema driver names databases in lower case: a schema of the suite's own.
        schema = TestDb::Connection().database.toLower() + QStringLiteral("_fin");
        TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(schema));
        TConexao c;
        ConfigureTestConexao(c, schema);
        try {
            TDefZUVO def(c, false);
            def.Eventos().Backup = nullptr;
            def.CriarBD();
        } catch (const Exception &e) {
            FAIL() << e.message().toStdString();
        }
        for (const char *sql : {
                 "INSERT INTO pessoas (idPessoa, razaoSocial) VALUES (1, 'CLIENTE'), (2, 'FINANCEIRA'), "
                 "(3, 'VENDEDOR')",
                 "INSERT INTO tipo_pg (codTipoPg, descricao, idPessoa, parcelado, taxa) VALUES "
                 "('DI', 'DINHEIRO', NULL, 'N', 0), ('CC', 'CARTAO CREDITO', 2, 'S', 2.50), "
                 "('CD', 'CARTAO DEBITO', 2, 's', 1.25)",
                 "INSERT INTO contas_caixa (codContasCaixa, descricao, tipo) VALUES ('1.01', 'VENDAS', 'L'), "
                 "('2.01', 'TAXAS DE CARTAO', 'L')",
             }) {
            Segunda(QString::fromUtf8(sql));
        }
    }

    static void TearDownTestSuite()
    {
        if (TestDb::Available() && !schema.isEmpty()) {
            QString erro;
            EXPECT_TRUE(TestDb::DropDatabase(TestDb::Database(), schema, &erro)) << erro.toStdString();
        }
    }

    // Another workstation: a connection of its own in auto-commit.
    static QSqlDatabase OutraEstacao() { return TestDb::SchemaConnection(QStringLiteral("fin_segunda"), schema); }
    static void Segunda(const QString &sql) { TestDb::ExecOn(OutraEstacao(), sql); }
    static int ContagemNaSegunda(const QString &tabela)
    {
        QSqlQuery q(OutraEstacao());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + tabela));
        return q.next() ? q.value(0).toInt() : -1;
    }

    void SetUp() override
    {
        REQUIRE_TEST_DB();
        for (const char *tabela : {"comissoes", "livro_caixa", "diferenca", "contas"}) {
            Segunda(QStringLiteral("DELETE FROM %1").arg(QLatin1String(tabela)));
        }
        presenter = &ScriptedPresenter::Install();
        dm = std::make_unique<TDM1>();
        dm->TimerReconect->stop();
        ConfigureTestConexao(*dm->ZConnection, schema);
        dm->ZConnection->Connect();
        dm->CriaUpdateSQL();
    }

    void TearDown() override
    {
        if (dm && dm->ZConnection->Connected()) {
            dm->ZConnection->Rollback();
        }
        dm.reset();
    }

    // A launcher as a sale fills it: a receivable of 100.00 due on 25 April 2024.
    std::unique_ptr<TLancamento> Lancador()
    {
        auto l = std::make_unique<TLancamento>(dm.get());
        l->SetHistorico(QStringLiteral("Venda 15"));
        l->SetValor(Currency(100));
        l->SetDtLancamento(Lancamento);
        l->SetDtVencimento(QDate(2024, 4, 25));
        l->SetQtdeParcelas(1);
        l->SetParcela(1);
        l->SetIdOrigem(77);
        l->SetIdPessoa(Cliente);
        l->SetCodContasCaixa(QStringLiteral("1.01"));
        l->SetCodTipoPg(QStringLiteral("DI"));
        l->SetTipo(tcCredito);
        l->SetOrigem(toVenda);
        l->SetValDesconto(Currency(1));
        l->SetValMulta(Currency(2));
        l->SetValJuros(Currency(3));
        l->SetIdOperador(Operador);
        l->SetIdVendedor(Vendedor);
        l->SetIdCaixa(Caixa);
        return l;
    }

    void ModoComissao(int modo) { SetCfgInt(*dm->ZConnection, Cfg::InfoGeral_TipoComissao, modo); }

    // The rows of a table inside the launcher's transaction, by key.
    QStringList Linhas(const char *colunas, const char *tabela, const char *chave) const
    {
        QSqlQuery q(dm->ZConnection->Db());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        const QString sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                .arg(QString::fromUtf8(colunas), QString::fromUtf8(tabela), QString::fromUtf8(chave));
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        QStringList linhas;
        while (q.next()) {
            QStringList campos;
            for (int i = 0; i < q.record().count(); ++i) {
                campos << (q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString());
            }
            linhas << campos.join(QLatin1Char('|'));
        }
        return linhas;
    }
    QStringList Contas() const { return Linhas(ColunasContas, "contas", "idConta"); }
    QStringList Livro() const { return Linhas(ColunasLivro, "livro_caixa", "idLivroCaixa"); }
    QStringList Comissoes() const { return Linhas(ColunasComissoes, "comissoes", "idComissao"); }
    QStringList Diferenca() const { return Linhas(ColunasDiferenca, "diferenca", "idDiferenca"); }
    QStringList Vencimentos() const { return Linhas("dtVencimento", "contas", "idConta"); }

    static inline std::unique_ptr<QTemporaryDir> home;
    static inline QString schema;
    ScriptedPresenter *presenter = nullptr;
    std::unique_ptr<TDM1> dm;
};

// Placeholders of the expected rows: {id} the account launched, {lanc} the launch moment as
// stored back in the launcher, {hoje} today, {dec} the workstation's decimal separator, {H} the
// history and {H100} its first 100 characters, {PH} and {PH100} the same of the history paid
// from credit, {T} and {T100} the fee payable's history.
struct Contexto
{
    qint64 id = 0;
    QDateTime lanc;
    QString historico;
};

QString Expandir(QString t, const Contexto &c)
{
    const QString credito = (QStringLiteral("[PgCred] ") + c.historico).left(1000);
    const QString taxa =
        (QStringLiteral("Taxa Cartão: ") + c.historico + QStringLiteral(" ID:") + QString::number(c.id)).left(1000);
    t.replace(QStringLiteral("{id}"), QString::number(c.id));
    t.replace(QStringLiteral("{lanc}"), c.lanc.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    t.replace(QStringLiteral("{hoje}"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    t.replace(QStringLiteral("{dec}"), QLocale().decimalPoint());
    t.replace(QStringLiteral("{PH100}"), credito.left(100));
    t.replace(QStringLiteral("{PH}"), credito);
    t.replace(QStringLiteral("{H100}"), c.historico.left(100));
    t.replace(QStringLiteral("{H}"), c.historico);
    t.replace(QStringLiteral("{T100}"), taxa.left(100));
    t.replace(QStringLiteral("{T}"), taxa);
    return t;
}

QStringList Expandir(const QStringList &linhas, const Contexto &c)
{
    QStringList out;
    for (const QString &l : linhas) {
        out << Expandir(l, c);
    }
    return out;
}

struct LancarCase
{
    const char *nome;
    std::function<void(TLancamento &)> preparar;
    TStatusConta status;
    bool credito;
    int modoComissao;
    QStringList contas;
    QStringList livro;
    QStringList comissoes;
    QStringList diferenca;
};

const QString LongoHistorico = QStringLiteral("Venda 15 ") + QString(991, QLatin1Char('x'));

const LancarCase LancarCases[] = {
    {"open receivable",
     [](TLancamento &) {},
     scAberto,
     false,
     0,
     {"VEN|C|A|77|1|1/1|{H}|1.01|{lanc}|2024-04-25|2024-04-25|100.00|0.00|0.00/0.00/0.00|-|-|0.00|DI|5|9"},
     {},
     {},
     {}},
    {"settled receivable",
     [](TLancamento &) {},
     scPago,
     false,
     0,
     {"VEN|C|P|77|1|1/1|{H}|1.01|{lanc}|2024-04-25|2024-04-25|100.00|0.00|1.00/2.00/3.00|9|{lanc}|100.00|DI|5|9"},
     {"{lanc}|C|100.00|DI|{id}|{H}|1.01|9|5"},
     {},
     {}},
    {"settled from credit",
     [](TLancamento &) {},
     scPago,
     true,
     0,
     {"VEN|C|P|77|1|1/1|{PH}|1.01|{lanc}|2024-04-25|2024-04-25|100.00|0.00|1.00/2.00/3.00|9|{lanc}|100.00|DI|5|9"},
     {"{lanc}|C|100.00|DI|{id}|{PH}|1.01|9|5",
      "{lanc}|D|100.00|DI|{id}|Pagamento C/Saldo Conta: {id} valor: R$100{dec}00|1.01|9|5"},
     {},
     {"1|{hoje}|D|100.000|"}},
    {"open from credit: only the marker",
     [](TLancamento &) {},
     scAberto,
     true,
     0,
     {"VEN|C|A|77|1|1/1|{PH}|1.01|{lanc}|2024-04-25|2024-04-25|100.00|0.00|0.00/0.00/0.00|-|-|0.00|DI|5|9"},
     {},
     {},
     {}},
    {"receivable owed by the financial company, with its fee payable",
     [](TLancamento &l) {
         l.SetCodTipoPg(QStringLiteral("CC"));
         l.SetValTaxa(Currency::fromSql(QStringLiteral("1.5")));
         l.SetCodContasCaixaTaxa(QStringLiteral("2.01"));
         l.SetNumeroAutorizacaoRede(QStringLiteral("123456789012345678901234")); // 20 in the table
     },
     scAberto,
     false,
     0,
     {"VEN|C|A|77|2|1/1|{H}|1.01|{lanc}|2024-04-25|2024-04-25|100.00|1.50|0.00/0.00/0.00|-|-|0.00|CC|5|9",
      "CON|D|A|{id}|2|1/1|{T}|2.01|{lanc}|2024-04-25|2024-04-25|2.50|0.00|0.00/0.00/0.00|-|-|0.00|CC|5|9"},
     {},
     {},
     {}},
    {"fee without its cash-chart account: no fee payable",
     [](TLancamento &l) { l.SetCodTipoPg(QStringLiteral("CC")); },
     scAberto,
     false,
     0,
     {"VEN|C|A|77|2|1/1|{H}|1.01|{lanc}|2024-04-25|2024-04-25|100.00|0.00|0.00/0.00/0.00|-|-|0.00|CC|5|9"},
     {},
     {},
     {}},
    {"payable with the card type: owed by the person, no fee",
     [](TLancamento &l) {
         l.SetCodTipoPg(QStringLiteral("CC"));
         l.SetTipo(tcDebito);
         l.SetCodContasCaixaTaxa(QStringLiteral("2.01"));
     },
     scAberto,
     false,
     0,
     {"VEN|D|A|77|1|1/1|{H}|1.01|{lanc}|2024-04-25|2024-04-25|100.00|0.00|0.00/0.00/0.00|-|-|0.00|CC|5|9"},
     {},
     {},
     {}},
    {"settled with fee: both rows settled, each with its cash-book row",
     [](TLancamento &l) {
         l.SetCodTipoPg(QStringLiteral("CC"));
         l.SetCodContasCaixaTaxa(QStringLiteral("2.01"));
     },
     scPago,
     false,
     0,
     {"VEN|C|P|77|2|1/1|{H}|1.01|{lanc}|2024-04-25|2024-04-25|100.00|0.00|1.00/2.00/3.00|9|{lanc}|100.00|CC|5|9",
      "CON|D|P|{id}|2|1/1|{T}|2.01|{lanc}|2024-04-25|2024-04-25|2.50|0.00|0.00/0.00/0.00|9|{lanc}|2.50|CC|5|9"},
     {"{lanc}|C|100.00|CC|{id}|{H}|1.01|9|5", "FEE"},
     {},
     {}},
    {"commission, normal mode: dated the due date given",
     [](TLancamento &l) {
         l.SetValorComissao(Currency(30));
         l.SetDiaVencimento(10);
     },
     scAberto,
     false,
     0,
     {"VEN|C|A|77|1|1/1|{H}|1.01|{lanc}|2024-04-10|2024-04-10|100.00|0.00|0.00/0.00/0.00|-|-|0.00|DI|5|9"},
     {},
     {"{id}|3|2024-04-25|C|A|30.000|{H}"},
     {}},
    {"commission, single-instalment mode: dated the launch",
     [](TLancamento &l) { l.SetValorComissao(Currency(30)); },
     scAberto,
     false,
     4,
     {"VEN|C|A|77|1|1/1|{H}|1.01|{lanc}|2024-04-25|2024-04-25|100.00|0.00|0.00/0.00/0.00|-|-|0.00|DI|5|9"},
     {},
     {"{id}|3|2024-03-25|C|A|30.000|{H}"},
     {}},
    {"zero dates: launched now, due today",
     [](TLancamento &l) {
         l.SetDtLancamento(QDateTime());
         l.SetDtVencimento(QDate());
     },
     scAberto,
     false,
     0,
     {"VEN|C|A|77|1|1/1|{H}|1.01|{lanc}|{hoje}|{hoje}|100.00|0.00|0.00/0.00/0.00|-|-|0.00|DI|5|9"},
     {},
     {},
     {}},
    {"due day 10 on 25 March: 10 March",
     [](TLancamento &l) {
         l.SetDtVencimento(QDate(2024, 3, 25));
         l.SetDiaVencimento(10);
     },
     scAberto,
     false,
     0,
     {"VEN|C|A|77|1|1/1|{H}|1.01|{lanc}|2024-03-10|2024-03-10|100.00|0.00|0.00/0.00/0.00|-|-|0.00|DI|5|9"},
     {},
     {},
     {}},
    {"due day 31 in April: the month's last day",
     [](TLancamento &l) {
         l.SetDtVencimento(QDate(2024, 4, 5));
         l.SetDiaVencimento(31);
     },
     scAberto,
     false,
     0,
     {"VEN|C|A|77|1|1/1|{H}|1.01|{lanc}|2024-04-30|2024-04-30|100.00|0.00|0.00/0.00/0.00|-|-|0.00|DI|5|9"},
     {},
     {},
     {}},
    {"1000-character history settled from credit, with commission and fee: every text cut to its column",
     [](TLancamento &l) {
         l.SetHistorico(LongoHistorico);
         l.SetCodTipoPg(QStringLiteral("CC"));
         l.SetCodContasCaixaTaxa(QStringLiteral("2.01"));
         l.SetValorComissao(Currency(30));
     },
     scPago,
     true,
     0,
     {"VEN|C|P|77|2|1/1|{PH}|1.01|{lanc}|2024-04-25|2024-04-25|100.00|0.00|1.00/2.00/3.00|9|{lanc}|100.00|CC|5|9",
      "CON|D|P|{id}|2|1/1|{T}|2.01|{lanc}|2024-04-25|2024-04-25|2.50|0.00|0.00/0.00/0.00|9|{lanc}|2.50|CC|5|9"},
     {"{lanc}|C|100.00|CC|{id}|{PH100}|1.01|9|5",
      "{lanc}|D|100.00|CC|{id}|Pagamento C/Saldo Conta: {id} valor: R$100{dec}00|1.01|9|5", "FEE"},
     {"{id}|3|2024-04-25|C|A|30.000|{PH100}"},
     {"1|{hoje}|D|100.000|"}},
};

TEST_F(FinanceiroTest, LancarWritesTheAccountAndWhatBelongsToIt)
{
    for (const LancarCase &c : LancarCases) {
        SCOPED_TRACE(c.nome);
        ModoComissao(c.modoComissao);
        auto l = Lancador();
        c.preparar(*l);
        const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
        ASSERT_NO_THROW(EXPECT_TRUE(l->Lancar(c.status, c.credito)));
        const Contexto ctx{l->IdConta(), l->DtLancamento(), l->Historico()};
        EXPECT_GT(ctx.id, 0);
        EXPECT_TRUE(ctx.lanc.isValid());
        if (ctx.lanc != Lancamento) {
            EXPECT_GE(ctx.lanc, antes);
            EXPECT_LE(ctx.lanc, QDateTime::currentDateTime());
        }
        EXPECT_EQ(Contas(), Expandir(c.contas, ctx));
        QStringList livro = Expandir(c.livro, ctx);
        // The fee payable's cash-book row refers to the fee row, whose id the launcher does not keep.
        const qint64 idTaxa = l->IdConta() + 1;
        for (QString &linha : livro) {
            if (linha == QLatin1String("FEE")) {
                linha = Expandir(QStringLiteral("{lanc}|D|2.50|CC|%1|{T100}|2.01|9|5").arg(idTaxa), ctx);
            }
        }
        if (c.contas.size() > 1) {
            EXPECT_EQ(Linhas("idConta", "contas", "idConta").value(1), QString::number(idTaxa));
        }
        EXPECT_EQ(Livro(), livro);
        EXPECT_EQ(Comissoes(), Expandir(c.comissoes, ctx));
        EXPECT_EQ(Diferenca(), Expandir(c.diferenca, ctx));
        EXPECT_EQ(l->QtdeContasCriadas(), 1);
        EXPECT_EQ(l->IdContasCriaDAS(), QString::number(ctx.id));
        for (TDataSet *ds : {dm->zqContas, dm->zqLivroCaixa, dm->zqComissoes}) {
            EXPECT_FALSE(ds->Active()) << ds->Name().toStdString();
            EXPECT_TRUE(ds->SQL().value(5).isEmpty()) << ds->Name().toStdString();
        }
        EXPECT_TRUE(presenter->shown.isEmpty());
        dm->ZConnection->Rollback();
    }
}

TEST_F(FinanceiroTest, LaunchIsNotCommitted)
{
    auto l = Lancador();
    l->SetCodTipoPg(QStringLiteral("CC"));
    l->SetCodContasCaixaTaxa(QStringLiteral("2.01"));
    l->SetValorComissao(Currency(10));
    ASSERT_TRUE(l->Lancar(scPago, true));
    EXPECT_EQ(Contas().size(), 2);
    for (const char *tabela : {"contas", "livro_caixa", "comissoes", "diferenca"}) {
        EXPECT_EQ(ContagemNaSegunda(QLatin1String(tabela)), 0) << tabela;
    }
    dm->ZConnection->Rollback();
    EXPECT_TRUE(Contas().isEmpty());
    EXPECT_TRUE(Diferenca().isEmpty());
}

// A dataset a screen holds open keeps its rows and receives the new ones, its current row on
// the last one appended; the others are opened and closed again.
TEST_F(FinanceiroTest, AnOpenDatasetReceivesTheRows)
{
    Segunda(QStringLiteral("INSERT INTO contas (idConta, idCaixa, codTipoPg, codContasCaixa, historico) VALUES (1, 5, "
                           "'DI', '1.01', 'antiga')"));
    dm->zqContas->Open();
    ASSERT_EQ(dm->zqContas->RecordCount(), 1);
    auto l = Lancador();
    l->SetCodTipoPg(QStringLiteral("CC"));
    l->SetCodContasCaixaTaxa(QStringLiteral("2.01"));
    ASSERT_TRUE(l->Lancar(scAberto, false));
    EXPECT_TRUE(dm->zqContas->Active());
    EXPECT_EQ(dm->zqContas->RecordCount(), 3);
    EXPECT_EQ(dm->zqContas->FieldByName(QStringLiteral("tpOrigem"))->AsString(), QStringLiteral("CON"));
    EXPECT_EQ(dm->zqContas->FieldByName(QStringLiteral("idOrigem"))->AsInt64(), l->IdConta());
    EXPECT_FALSE(dm->zqLivroCaixa->Active());
    dm->zqContas->Close();
}

TEST_F(FinanceiroTest, FailuresAreRaisedWithTheLaunchPrefixAndLeaveTheDatasetsClosed)
{
    struct Case
    {
        const char *nome;
        std::function<void(TLancamento &)> preparar;
        const char *causa;
    };
    const Case cases[] = {
        {"payment type not registered", [](TLancamento &l) { l.SetCodTipoPg(QStringLiteral("XX")); },
         "O tipo de pagamento \"XX\" não está cadastrado."},
        // Codes are compared exactly: "di" is not "DI".
        {"payment type in another case", [](TLancamento &l) { l.SetCodTipoPg(QStringLiteral("di")); },
         "O tipo de pagamento \"di\" não está cadastrado."},
        {"cash-chart account not registered", [](TLancamento &l) { l.SetCodContasCaixa(QStringLiteral("9.99")); },
         "SQL Error: "},
        {"negative amount", [](TLancamento &l) { l.SetValor(Currency(-5)); }, "SQL Error: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        auto l = Lancador();
        c.preparar(*l);
        try {
            l->Lancar(scPago, false);
            ADD_FAILURE() << "launched";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("TContas.Lancar\r") + QString::fromUtf8(c.causa)))
                << e.message().toStdString();
        }
        for (TDataSet *ds : {dm->zqContas, dm->zqLivroCaixa, dm->zqComissoes}) {
            EXPECT_FALSE(ds->Active()) << ds->Name().toStdString();
            EXPECT_TRUE(ds->SQL().value(5).isEmpty()) << ds->Name().toStdString();
        }
        EXPECT_EQ(l->QtdeContasCriadas(), 0);
        dm->ZConnection->Rollback();
        EXPECT_TRUE(Contas().isEmpty());
    }
}

struct ParcelasCase
{
    const char *nome;
    QDate base;
    QList<int> intervalos; // one entry: the same interval for every instalment
    bool incrementarPrimeiro;
    int quantidade;
    int diaVencimento;
    QStringList vencimentos;
};

const ParcelasCase ParcelasCases[] = {
    {"leap year, first advanced", QDate(2024, 1, 31), {30}, true, 3, 0, {"2024-02-29", "2024-03-29", "2024-04-29"}},
    {"leap year, first on the base date",
     QDate(2024, 1, 31),
     {30},
     false,
     3,
     0,
     {"2024-01-31", "2024-02-29", "2024-03-29"}},
    {"interval 0 counts as 30", QDate(2024, 1, 31), {0}, true, 2, 0, {"2024-02-29", "2024-03-29"}},
    {"interval 45: a month and 15 days", QDate(2024, 1, 10), {45}, true, 2, 0, {"2024-02-25", "2024-04-09"}},
    {"one interval per instalment",
     QDate(2024, 1, 31),
     {30, 45, 15},
     false,
     3,
     0,
     {"2024-01-31", "2024-03-15", "2024-03-30"}},
    {"due day on top of the running date",
     QDate(2024, 1, 31),
     {30},
     true,
     3,
     31,
     {"2024-02-29", "2024-03-31", "2024-04-30"}},
    {"no instalments", QDate(2024, 1, 31), {30}, true, 0, 0, {}},
};

TEST_F(FinanceiroTest, LancarParcelasDueDates)
{
    for (const ParcelasCase &c : ParcelasCases) {
        SCOPED_TRACE(c.nome);
        auto l = Lancador();
        l->SetQtdeParcelas(c.quantidade);
        l->SetDiaVencimento(c.diaVencimento);
        const QDateTime base(c.base, QTime(8, 0));
        const bool ok = c.intervalos.size() == 1 ? l->LancarParcelas(base, c.intervalos[0], c.incrementarPrimeiro)
                                                 : l->LancarParcelas(base, c.intervalos, c.incrementarPrimeiro);
        EXPECT_TRUE(ok);
        EXPECT_EQ(Vencimentos(), c.vencimentos);
        EXPECT_EQ(l->QtdeContasCriadas(), c.quantidade);
        QStringList parcelas;
        for (int i = 1; i <= c.quantidade; ++i) {
            parcelas << QStringLiteral("%1/%2|A|100.00").arg(i).arg(c.quantidade);
        }
        EXPECT_EQ(Linhas("CONCAT(parcela, '/', qtdeParcelas), status, valor", "contas", "idConta"), parcelas);
        EXPECT_EQ(l->IdContasCriaDAS(), Linhas("idConta", "contas", "idConta").join(QLatin1Char(',')));
        dm->ZConnection->Rollback();
    }
}

TEST_F(FinanceiroTest, CommissionOfAllInstalmentsOrOfTheFirstOnly)
{
    struct Case
    {
        int modo;
        QStringList comissoes;
        int valorComissaoDepois;
    };
    const Case cases[] = {
        {0, {"3|2024-02-29|30.000", "3|2024-03-29|30.000", "3|2024-04-29|30.000"}, 30},
        {4, {"3|2024-03-25|30.000"}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.modo);
        ModoComissao(c.modo);
        auto l = Lancador();
        l->SetQtdeParcelas(3);
        l->SetValorComissao(Currency(30));
        ASSERT_TRUE(l->LancarParcelas(QDateTime(QDate(2024, 1, 31), QTime()), 30, true));
        EXPECT_EQ(Linhas("idVendedor, dtBase, vValor", "comissoes", "idComissao"), c.comissoes);
        EXPECT_EQ(Linhas("idConta", "comissoes", "idComissao").value(0), l->IdContasCriaDAS().section(',', 0, 0));
        EXPECT_EQ(l->ValorComissao(), Currency(c.valorComissaoDepois));
        EXPECT_EQ(l->QtdeContasCriadas(), 3);
        dm->ZConnection->Rollback();
    }
}

// The sale engine's form: one value per instalment, each with its own card fee.
TEST_F(FinanceiroTest, LancarParcelasWithOneValuePerInstalment)
{
    auto l = Lancador();
    l->SetCodTipoPg(QStringLiteral("CC"));
    l->SetCodContasCaixaTaxa(QStringLiteral("2.01"));
    l->SetQtdeParcelas(3);
    const QList<Currency> valores = {Currency::fromSql(QStringLiteral("1.00")),
                                     Currency::fromSql(QStringLiteral("3.00")),
                                     Currency::fromSql(QStringLiteral("100.10"))};
    ASSERT_TRUE(l->LancarParcelas(QDateTime(QDate(2024, 1, 31), QTime()), {30, 30, 30}, valores, false));
    // 2.5% of 1.00 is 0.025 (an exact half: to the even 0.02), of 3.00 0.075 (to 0.08), of 100.10 2.5025.
    EXPECT_EQ(Linhas("tpOrigem, parcela, valor, dtVencimento", "contas", "idConta"),
              QStringList({"VEN|1|1.00|2024-01-31", "CON|1|0.02|2024-01-31", "VEN|2|3.00|2024-02-29",
                           "CON|1|0.08|2024-02-29", "VEN|3|100.10|2024-03-29", "CON|1|2.50|2024-03-29"}));
    EXPECT_EQ(l->QtdeContasCriadas(), 3);
    EXPECT_EQ(l->Valor(), valores.last());

    EXPECT_THROW(l->LancarParcelas(QDateTime(QDate(2024, 1, 31), QTime()), {30, 30}, valores, false), Exception);
    EXPECT_THROW(l->LancarParcelas(QDateTime(QDate(2024, 1, 31), QTime()), {30, 30, 30}, valores.mid(1), false),
                 Exception);
    EXPECT_EQ(l->QtdeContasCriadas(), 3);
    l->LimparContador();
    EXPECT_EQ(l->QtdeContasCriadas(), 0);
    EXPECT_EQ(l->IdContasCriaDAS(), QString());
}

// A failure in the second instalment: the first stays in the open transaction for the caller
// to roll back, the error reaches the caller, nothing is committed.
TEST_F(FinanceiroTest, FailedInstalmentIsRaisedAndRolledBackByTheCaller)
{
    auto l = Lancador();
    l->SetQtdeParcelas(3);
    const QList<Currency> valores = {Currency(10), Currency(-10), Currency(10)};
    try {
        l->LancarParcelas(QDateTime(QDate(2024, 1, 31), QTime()), {30, 30, 30}, valores, true);
        ADD_FAILURE() << "launched";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("TContas.Lancar\rSQL Error: "))) << e.message().toStdString();
    }
    EXPECT_EQ(l->QtdeContasCriadas(), 1);
    EXPECT_EQ(Vencimentos(), QStringList({"2024-02-29"}));
    EXPECT_EQ(ContagemNaSegunda(QStringLiteral("contas")), 0);
    EXPECT_FALSE(dm->zqContas->Active());
    EXPECT_EQ(dm->zqContas->State(), TDataSetState::dsInactive);
    dm->ZConnection->Rollback();
    EXPECT_TRUE(Contas().isEmpty());
}

// ---------------------------------------------------------------- calculators

Currency C(const char *text)
{
    return Currency::fromSql(QString::fromLatin1(text));
}

struct PrecoCase
{
    const char *nome;
    int calculo; // 0 CalculoEspecial, 1 CalculoFiscal, 2 CalculoInverso
    const char *precoCompra;
    const char *lucroPer;
    const char *impVendaPer;
    const char *comissaoPer;
    const char *custoPer;
    const char *precoVenda; // input of CalculoInverso, and of every refusal (kept)
    bool calculado;
    const char *valorAquisicao;
    const char *precoVendaResult;
    const char *impVendaVal;
    const char *lucroVal;
    const char *lucroPerResult;
};

const PrecoCase PrecoCases[] = {
    {"special", 0, "100", "30", "10", "0", "0", "0", true, "100", "144.443", "14.444", "30", "30"},
    {"fiscal", 1, "100", "30", "10", "0", "0", "0", true, "100", "166.67", "16.67", "50", "30"},
    {"inverse", 2, "100", "0", "10", "0", "0", "150", true, "100", "150", "15", "35", "35"},
    {"inverse below cost", 2, "100", "0", "10", "0", "0", "100", true, "100", "100", "10", "-10", "-10"},
    {"special, sale percentages at 100", 0, "100", "30", "60", "40", "0", "7", false, "0", "7", "0", "0", "30"},
    {"special, sale percentages past 100", 0, "100", "30", "90", "20", "0", "7", false, "0", "7", "0", "0", "30"},
    {"fiscal, sale percentages at 100", 1, "100", "30", "10", "0", "60", "7", false, "0", "7", "0", "0", "30"},
    {"inverse without acquisition value", 2, "0", "12", "10", "0", "0", "150", false, "0", "150", "0", "0", "12"},
};

TEST(CalculaPrecoVenda, ExamplesAndRefusals)
{
    for (const PrecoCase &c : PrecoCases) {
        SCOPED_TRACE(c.nome);
        TCalculaPrecoVenda p;
        EXPECT_FALSE(p.Calculado());
        p.SetPrecoCompra(C(c.precoCompra));
        p.SetLucroPer(C(c.lucroPer));
        p.SetImpVendaPer(C(c.impVendaPer));
        p.SetComissaoPer(C(c.comissaoPer));
        p.SetCustoPer(C(c.custoPer));
        p.SetPrecoVenda(C(c.precoVenda));
        switch (c.calculo) {
        case 0:
            p.CalculoEspecial();
            break;
        case 1:
            p.CalculoFiscal();
            break;
        default:
            p.CalculoInverso();
            break;
        }
        EXPECT_EQ(p.Calculado(), c.calculado);
        EXPECT_EQ(p.ValorAquisicao(), C(c.valorAquisicao));
        EXPECT_EQ(p.PrecoVenda(), C(c.precoVendaResult));
        EXPECT_EQ(p.ImpVendaVal(), C(c.impVendaVal));
        EXPECT_EQ(p.LucroVal(), C(c.lucroVal));
        EXPECT_EQ(p.LucroPer(), C(c.lucroPerResult));
    }
}

// Every purchase-side percentage with its rounding: three decimals in the special calculation
// (purchase taxes two), two in the others; IPI only outside the fiscal one.
TEST(CalculaPrecoVenda, PurchaseSideAmounts)
{
    auto carregar = [](TCalculaPrecoVenda &p) {
        p.SetPrecoCompra(C("123.45"));
        p.SetDescontoPer(C("3.333"));
        p.SetFretePer(C("1.5"));
        p.SetSeguroPer(C("0.25"));
        p.SetOutrasDespPer(C("2"));
        p.SetIPIPer(C("5"));
        p.SetImpCompraPer(C("7"));
        p.SetCustoPer(C("10"));
        p.SetComissaoPer(C("5"));
    };
    TCalculaPrecoVenda e;
    carregar(e);
    e.CalculoEspecial();
    // 3.333% of 123.45 = 4.1145885 -> 4.115 (a 5 followed by more goes up); 1.5% = 1.85175 -> 1.852;
    // 0.25% = 0.308625 -> 0.309; 2% = 2.469; 5% = 6.1725 -> 6.172 (an exact half stays on the even 2).
    EXPECT_EQ(e.DescontoVal(), C("4.115"));
    EXPECT_EQ(e.FreteVal(), C("1.852"));
    EXPECT_EQ(e.SeguroVal(), C("0.309"));
    EXPECT_EQ(e.OutrasDespVal(), C("2.469"));
    EXPECT_EQ(e.IPIVal(), C("6.172"));
    // 123.45 - 4.115 + 1.852 + 0.309 + 2.469 + 6.172 = 130.137; 7% = 9.10959 -> 9.11.
    EXPECT_EQ(e.ImpCompraVal(), C("9.11"));
    EXPECT_EQ(e.ValorAquisicao(), C("139.247"));
    EXPECT_EQ(e.CustoVal(), C("13.925")); // 13.9247
    // factor 100 / 95 = 1.0526; (139.247 + 13.925) x 1.0526 = 161.2288472.
    EXPECT_EQ(e.PrecoVenda(), C("161.2288"));
    EXPECT_EQ(e.ComissaoVal(), C("8.061")); // 8.06144

    TCalculaPrecoVenda f;
    carregar(f);
    f.CalculoFiscal();
    EXPECT_EQ(f.DescontoVal(), C("4.11"));
    EXPECT_EQ(f.IPIVal(), Currency()); // not used
    // 123.45 - 4.11 + 1.85 + 0.31 + 2.47 = 123.97; 7% = 8.6779 -> 8.68.
    EXPECT_EQ(f.ValorAquisicao(), C("132.65"));
    // factor 100 / 90 = 1.1111; 132.65 x 1.1111 = 147.387415.
    EXPECT_EQ(f.PrecoVenda(), C("147.3874"));
    EXPECT_EQ(f.CustoVal(), C("14.74"));
    EXPECT_EQ(f.ComissaoVal(), C("7.37"));
}

struct ParcelamentoCase
{
    const char *nome;
    const char *capital;
    const char *entrada;
    bool comEntrada;
    int quantidade;
    const char *perJuros;
    const char *parcelaAntes;
    bool calculado;
    const char *entradaResult;
    const char *capitalParcelado;
    const char *valJuros;
    const char *parcela;
    const char *montante;
};

const ParcelamentoCase ParcelamentoCases[] = {
    // factor 1.061208 -> 1.0612
    {"compound interest", "1000", "0", false, 3, "2", "0", true, "0", "1061.2", "61.2", "353.7333", "1061.1999"},
    {"down payment ignored without ComEntrada", "1000", "300", false, 3, "2", "0", true, "0", "1061.2", "61.2",
     "353.7333", "1061.1999"},
    {"down payment", "1000", "400", true, 2, "1.5", "0", true, "400", "618.12", "18.12", "309.06", "1018.12"},
    {"down payment above the capital", "1000", "1500", true, 3, "2", "0", true, "1000", "0", "0", "0", "1000"},
    {"zero interest: factor 1.0000", "1000", "0", false, 3, "0", "0", true, "0", "1000", "0", "333.3333", "999.9999"},
    {"no instalments: the instalment stays", "1000", "100", true, 0, "2", "12.5", true, "100", "900", "0", "12.5",
     "1000"},
    // Refusals change nothing: what the earlier plan left stays, with the inputs as set.
    {"negative count refused", "1000", "100", true, -1, "2", "12.5", false, "100", "12.5", "0", "12.5", "12.5"},
    {"factor too large to hold refused", "1000", "0", false, 1000, "100", "0", false, "0", "0", "0", "0", "0"},
};

TEST(CalcularParcelamento, ExamplesAndRefusals)
{
    for (const ParcelamentoCase &c : ParcelamentoCases) {
        SCOPED_TRACE(c.nome);
        TCalcularParcelamento p;
        EXPECT_FALSE(p.Calculado());
        if (C(c.parcelaAntes) != Currency()) {
            // An earlier plan on the same object, to see what the calculation keeps of it.
            p.SetCapital(C(c.parcelaAntes));
            p.SetQuantidade(1);
            p.CalcularComJurosComposto();
            ASSERT_EQ(p.Parcela(), C(c.parcelaAntes));
        }
        p.SetCapital(C(c.capital));
        p.SetEntrada(C(c.entrada));
        p.SetComEntrada(c.comEntrada);
        p.SetQuantidade(c.quantidade);
        p.SetPerJuros(C(c.perJuros));
        p.CalcularComJurosComposto();
        EXPECT_EQ(p.Calculado(), c.calculado);
        EXPECT_EQ(p.Entrada(), C(c.entradaResult));
        EXPECT_EQ(p.CapitalParcelado(), C(c.capitalParcelado));
        EXPECT_EQ(p.ValJuros(), C(c.valJuros));
        EXPECT_EQ(p.Parcela(), C(c.parcela));
        EXPECT_EQ(p.Montante(), C(c.montante));
    }
}

} // namespace
