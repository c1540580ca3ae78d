// The launcher, write-off, reversal and cancellation of accounts against the real schema on the
// private server (contas, livro_caixa, comissoes and diferenca read back inside the engine's open
// transaction), the financial lookups and totals, and the sale-price and instalment calculators.
#include "BaseCompletaTeste.h"
#include "ConexaoTeste.h"
#include "ImpressaoQt.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/Blo.Diferenca.h"
#include "core/Currency.h"
#include "core/Exception.h"
#include "core/TextHelpers.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "database/UDM1.h"
#include "database/UDefZUVO.h"
#include "finance/UFinanceiro.h"
#include "shell/UVariaveisGlobais.h"

#include <QHash>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>

namespace Teste_UFinanceiro {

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
        CriarBaseDaSuite(
            home, schema, QStringLiteral("_fin"),
            {
                "INSERT INTO pessoas (idPessoa, razaoSocial) VALUES (1, 'CLIENTE'), (2, 'FINANCEIRA'), "
                "(3, 'VENDEDOR')",
                "INSERT INTO tipo_pg (codTipoPg, descricao, idPessoa, parcelado, taxa) VALUES "
                "('DI', 'DINHEIRO', NULL, 'N', 0), ('CC', 'CARTAO CREDITO', 2, 'S', 2.50), "
                "('CD', 'CARTAO DEBITO', 2, 's', 1.25)",
                "INSERT INTO contas_caixa (codContasCaixa, descricao, tipo) VALUES ('1.01', 'VENDAS', 'L'), "
                "('2.01', 'TAXAS DE CARTAO', 'L')",
                // For the write-off, reversal and lookups: more persons, registers, operators and
                // cash-chart accounts of each kind.
                "INSERT INTO pessoas (idPessoa, razaoSocial, limiteCredito) VALUES (4, 'LIMITADO', 500)",
                "UPDATE contas_caixa SET tipoLancamento = 'C' WHERE codContasCaixa = '1.01'",
                "UPDATE contas_caixa SET tipoLancamento = 'D' WHERE codContasCaixa = '2.01'",
                "INSERT INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento, tpTransferencia) VALUES "
                "('1.09', 'TRANSFERENCIA ENTRADA', 'L', 'C', 1), ('2.09', 'TRANSFERENCIA SAIDA', 'L', 'D', 1), "
                "('9', 'RECEITAS', 'S', 'C', 0)",
                "INSERT INTO contas_caixa (codContasCaixa, descricao, tipo) VALUES ('9.01', 'ESTORNOS', 'L')",
                "INSERT INTO caixas (idCaixa, tipo, descricao) VALUES (1, 'C', 'CAIXA 1'), (3, 'C', 'CAIXA 3'), "
                "(4, 'B', 'BANCO 4'), (5, 'C', 'CAIXA 5')",
                "INSERT INTO acesso_operadores (idOperador, nomeExibicao) VALUES (7, 'SETE'), (8, 'OITO'), "
                "(9, 'NOVE')",
                "INSERT INTO operador_caixa (idOperador, idCaixa) VALUES (9, 1), (9, 3), (9, 5), (8, 4)",
            });
    }

    static void TearDownTestSuite() { RemoverBaseDaSuite(schema); }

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
        IdOperadorLogado = QStringLiteral("9");
        IdCaixaAtual = 5;
    }

    void TearDown() override
    {
        if (dm && dm->ZConnection->Connected()) {
            dm->ZConnection->Rollback();
        }
        dm.reset();
        IdOperadorLogado.clear();
        IdCaixaAtual = 0;
    }

    // The shared datasets an operation opened are closed again, their condition line emptied.
    void EsperarFechados(std::initializer_list<TDataSet *> datasets) const
    {
        for (TDataSet *ds : datasets) {
            EXPECT_FALSE(ds->Active()) << ds->Name().toStdString();
            EXPECT_TRUE(ds->SQL().value(5).isEmpty()) << ds->Name().toStdString();
            EXPECT_EQ(ds->State(), TDataSetState::dsInactive) << ds->Name().toStdString();
        }
    }

    // A statement inside the data module's open transaction.
    void Exec(const QString &sql) const
    {
        QSqlQuery q(dm->ZConnection->Db());
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString() << " in " << sql.toStdString();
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
        EsperarFechados({dm->zqContas, dm->zqLivroCaixa, dm->zqComissoes});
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
        EsperarFechados({dm->zqContas, dm->zqLivroCaixa, dm->zqComissoes});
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

// A failure in the second instalment: a series goes in a table at a time, so none of its
// accounts is written or counted; the error reaches the caller, nothing is committed.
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
    EXPECT_EQ(l->QtdeContasCriadas(), 0);
    EXPECT_EQ(Vencimentos(), QStringList());
    EXPECT_EQ(ContagemNaSegunda(QStringLiteral("contas")), 0);
    EXPECT_FALSE(dm->zqContas->Active());
    EXPECT_EQ(dm->zqContas->State(), TDataSetState::dsInactive);
    dm->ZConnection->Rollback();
    EXPECT_TRUE(Contas().isEmpty());
}

// The commissions refused after the accounts went in: the caller's rollback leaves no row of
// the series, and the next series takes keys no row had, in order.
TEST_F(FinanceiroTest, SeriesFailingAtItsCommissionsLeavesNothingAfterTheRollback)
{
    auto l = Lancador();
    l->SetCodTipoPg(QStringLiteral("CC"));
    l->SetCodContasCaixaTaxa(QStringLiteral("2.01"));
    l->SetQtdeParcelas(3);
    // Beyond what the commission's column holds.
    l->SetValorComissao(Currency(100000000));
    EXPECT_THROW(l->LancarParcelas(QDateTime(QDate(2024, 1, 31), QTime()), 30, true), Exception);
    EXPECT_EQ(l->QtdeContasCriadas(), 0);
    EXPECT_TRUE(Comissoes().isEmpty());
    const QStringList tomadas = Linhas("idConta", "contas", "idConta");
    EXPECT_EQ(tomadas.size(), 6);
    EsperarFechados({dm->zqContas, dm->zqComissoes});
    dm->ZConnection->Rollback();
    EXPECT_TRUE(Contas().isEmpty());
    EXPECT_EQ(ContagemNaSegunda(QStringLiteral("contas")), 0);
    EXPECT_EQ(ContagemNaSegunda(QStringLiteral("comissoes")), 0);

    l->SetValorComissao(Currency(5));
    ASSERT_TRUE(l->LancarParcelas(QDateTime(QDate(2024, 1, 31), QTime()), 30, true));
    const QStringList novas = Linhas("idConta", "contas", "idConta");
    ASSERT_EQ(novas.size(), 6);
    for (const QString &t : tomadas) {
        EXPECT_GT(novas.first().toLongLong(), t.toLongLong());
    }
    EXPECT_EQ(Comissoes().size(), 3);
    EXPECT_EQ(l->QtdeContasCriadas(), 3);
}

// A series written a table at a time holds the rows the shared datasets write one by one (when
// zqContas is open the launch posts through it): every column, the keys aside.
TEST_F(FinanceiroTest, SeriesWritesWhatTheDatasetsWouldWrite)
{
    struct Case
    {
        const char *nome;
        int parcelas;
        int modoComissao;
        std::function<void(TLancamento &)> preparar;
    };
    const Case cases[] = {
        {"card with fee and commission on a due day", 3, 0,
         [](TLancamento &l) {
             l.SetCodTipoPg(QStringLiteral("CC"));
             l.SetCodContasCaixaTaxa(QStringLiteral("2.01"));
             l.SetDiaVencimento(31);
             l.SetValorComissao(Currency::fromSql(QStringLiteral("4.17")));
         }},
        {"card data, cost centre, commission of the first only", 2, 4,
         [](TLancamento &l) {
             l.SetCodTipoPg(QStringLiteral("CD"));
             l.SetCodContasCaixaTaxa(QStringLiteral("2.01"));
             l.SetValorComissao(Currency(7));
             l.SetIdCentroCusto(3);
             l.SetTipoIntegracao(1);
             l.SetCodigoBandeira(2);
             l.SetNumeroAutorizacaoRede(QStringLiteral("AUT123"));
             l.SetCNPJRedeAdquirente(QStringLiteral("01027058000191"));
             l.SetNumeroControle(QStringLiteral("1234567890"));
             l.SetBinCartao(QStringLiteral("411111"));
             l.SetInstituicaoFinanceira(QStringLiteral("BANCO"));
             l.SetIdFila(QStringLiteral("F1"));
             l.SetDonoCartao(QStringLiteral("JOÃO"));
             l.SetDataExpiracao(QStringLiteral("12/30"));
             l.SetUltimosQuatroDigitos(QStringLiteral("1111"));
         }},
        {"no history, no cash-chart account, no fee", 2, 0,
         [](TLancamento &l) {
             l.SetHistorico(QString());
             l.SetCodContasCaixa(QString());
             l.SetValorComissao(Currency(1));
         }},
        {"a payable on a card type: no financial company", 2, 0,
         [](TLancamento &l) {
             l.SetTipo(tcDebito);
             l.SetCodTipoPg(QStringLiteral("CC"));
             l.SetCodContasCaixaTaxa(QStringLiteral("2.01"));
         }},
        {"a history longer than its columns", 2, 0,
         [](TLancamento &l) {
             l.SetHistorico(QString(1200, QLatin1Char('h')));
             l.SetCodTipoPg(QStringLiteral("CC"));
             l.SetCodContasCaixaTaxa(QStringLiteral("2.01"));
             l.SetValorComissao(Currency(2));
         }},
        {"more rows than one statement takes", 30, 0,
         [](TLancamento &l) {
             l.SetCodTipoPg(QStringLiteral("CC"));
             l.SetCodContasCaixaTaxa(QStringLiteral("2.01"));
             l.SetValorComissao(Currency(1));
         }},
    };
    // Every column but the keys and the moment of the write; a key another row names is given
    // as its account's place in the series.
    auto escrito = [this]() {
        QStringList r;
        QHash<QString, int> posicao;
        QSqlQuery q(dm->ZConnection->Db());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM contas ORDER BY idConta")));
        while (q.next()) {
            posicao.insert(q.value(QStringLiteral("idConta")).toString(), int(posicao.size()));
        }
        auto trocar = [&posicao](QString t) {
            for (auto i = posicao.cbegin(); i != posicao.cend(); ++i) {
                t.replace(QStringLiteral("ID:") + i.key(), QStringLiteral("ID:#%1").arg(i.value()));
            }
            return t;
        };
        for (const char *tabela : {"contas", "comissoes"}) {
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(tabela))));
            while (q.next()) {
                QStringList campos{QLatin1String(tabela)};
                const QSqlRecord rec = q.record();
                for (int i = 0; i < rec.count(); ++i) {
                    const QString nome = rec.fieldName(i);
                    if (nome == QLatin1String("idConta") && QLatin1String(tabela) == QLatin1String("contas")) {
                        continue;
                    }
                    if (nome == QLatin1String("idComissao") || nome == QLatin1String("dtUltimaAlteracao")) {
                        continue;
                    }
                    QString v = q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString();
                    if (nome == QLatin1String("idConta") ||
                        (nome == QLatin1String("idOrigem") &&
                         q.value(QStringLiteral("tpOrigem")) == QStringLiteral("CON"))) {
                        v = QStringLiteral("#%1").arg(posicao.value(v, -1));
                    }
                    campos << nome + QLatin1Char('=') + trocar(v);
                }
                r << campos.join(QLatin1Char('|'));
            }
        }
        return r;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        QStringList porCaminho[2];
        QString estado[2];
        for (int pelosDatasets = 0; pelosDatasets < 2; ++pelosDatasets) {
            // The setting is written in the transaction each run rolls back.
            ModoComissao(c.modoComissao);
            if (pelosDatasets) {
                dm->zqContas->Open();
            }
            auto l = Lancador();
            l->SetQtdeParcelas(c.parcelas);
            c.preparar(*l);
            ASSERT_TRUE(l->LancarParcelas(QDateTime(QDate(2024, 1, 31), QTime(8, 0)), 30, true));
            porCaminho[pelosDatasets] = escrito();
            const QStringList ids = Linhas("idConta", "contas", "idConta");
            QStringList posicoes;
            for (const QString &id : l->IdContasCriaDAS().split(QLatin1Char(','))) {
                posicoes << QString::number(ids.indexOf(id));
            }
            estado[pelosDatasets] =
                QStringLiteral("%1|%2|%3|%4|%5|%6")
                    .arg(posicoes.join(QLatin1Char(',')))
                    .arg(ids.indexOf(QString::number(l->IdConta())))
                    .arg(l->Parcela())
                    .arg(l->Valor().toSql(), l->DtVencimento().toString(Qt::ISODate), l->ValorComissao().toSql());
            if (pelosDatasets) {
                EXPECT_TRUE(dm->zqContas->Active());
                dm->zqContas->Close();
            } else {
                EsperarFechados({dm->zqContas, dm->zqComissoes});
            }
            dm->ZConnection->Rollback();
        }
        EXPECT_FALSE(porCaminho[0].isEmpty());
        EXPECT_EQ(porCaminho[0], porCaminho[1]);
        EXPECT_EQ(estado[0], estado[1]);
    }
}

// ---------------------------------------------------------------- write-off

// The amounts of a settlement for a due date of 25 April 2024 and a settlement moment.
struct EncargosCase
{
    const char *nome;
    QDateTime baixa;
    const char *valor;
    const char *perDesconto;
    int diasDesconto;
    const char *perMulta;
    const char *perJuros;
    int desconsiderar;
    int diasAtraso;
    int diasAntecipado;
    const char *desconto;
    const char *multa;
    const char *juros;
};

Currency Cur(const char *text)
{
    return Currency::fromSql(QString::fromLatin1(text));
}

const EncargosCase EncargosCases[] = {
    {"23:59 on the due day: neither late nor early", QDateTime(QDate(2024, 4, 25), QTime(23, 59)), "100", "1", 0, "2",
     "1", 0, 0, 0, "0", "0", "0"},
    {"5 days late with 5 days of grace: no fine, no interest", QDateTime(QDate(2024, 4, 30), QTime(8, 0)), "100", "0",
     0, "2", "1", 5, 5, -5, "0", "0", "0"},
    {"6 days late with 5 days of grace: the fine once, interest for 6 days", QDateTime(QDate(2024, 5, 1), QTime(8, 0)),
     "100", "0", 0, "2", "1", 5, 6, -6, "0", "2", "6"},
    {"5 days early with 5 discount days: no discount", QDateTime(QDate(2024, 4, 20), QTime(8, 0)), "100", "0.5", 5, "0",
     "0", 0, -5, 5, "0", "0", "0"},
    {"6 days early with 5 discount days: 6 days of discount", QDateTime(QDate(2024, 4, 19), QTime(8, 0)), "100", "0.5",
     5, "0", "0", 0, -6, 6, "3", "0", "0"},
    {"33.33 at 1% one day early: four decimals in memory", QDateTime(QDate(2024, 4, 24), QTime(8, 0)), "33.33", "1", 0,
     "0", "0", 0, -1, 1, "0.3333", "0", "0"},
    {"late: the days early are negative and give no discount", QDateTime(QDate(2024, 4, 27), QTime(8, 0)), "100", "1",
     0, "0", "0", 0, 2, -2, "0", "0", "0"},
    // 0.01 x 0.5% = 0.00005, an exact half: to the even 0.0000; 0.03 x 0.5% = 0.00015: to 0.0002.
    {"1% a day paid 120 days early: the discount stops at the amount", QDateTime(QDate(2023, 12, 27), QTime(8, 0)),
     "100", "1", 0, "0", "0", 0, -120, 120, "100", "0", "0"},
    {"1% a day paid 99 days early: 99% of the amount", QDateTime(QDate(2024, 1, 17), QTime(8, 0)), "100", "1", 0, "0",
     "0", 0, -99, 99, "99", "0", "0"},
    {"a half of the fourth decimal goes to the even digit", QDateTime(QDate(2024, 4, 24), QTime(8, 0)), "0.01", "0.5",
     0, "0", "0", 0, -1, 1, "0", "0", "0"},
    {"a half of the fourth decimal goes to the even digit, upwards", QDateTime(QDate(2024, 4, 24), QTime(8, 0)), "0.03",
     "0.5", 0, "0", "0", 0, -1, 1, "0.0002", "0", "0"},
};

TEST(Baixa, DaysDiscountFineAndInterest)
{
    for (const EncargosCase &c : EncargosCases) {
        SCOPED_TRACE(c.nome);
        TBaixa b;
        b.DtVencimento = QDate(2024, 4, 25);
        b.DtBaixa = c.baixa;
        b.Valor = Cur(c.valor);
        b.PerDesconto = Cur(c.perDesconto);
        b.DiasDesconto = qint16(c.diasDesconto);
        b.PerMulta = Cur(c.perMulta);
        b.PerJuros = Cur(c.perJuros);
        b.DesconciderarDias = qint16(c.desconsiderar);
        EXPECT_EQ(b.GetDiasParaPgto(true), c.diasAtraso);
        EXPECT_EQ(b.GetDiasParaPgto(false), c.diasAntecipado);
        EXPECT_EQ(b.GetDesconto(), Cur(c.desconto));
        EXPECT_EQ(b.GetMulta(), Cur(c.multa));
        EXPECT_EQ(b.GetJuros(), Cur(c.juros));
        EXPECT_EQ(b.ValDesconto, Cur(c.desconto));
        EXPECT_EQ(b.ValMulta, Cur(c.multa));
        EXPECT_EQ(b.ValJuros, Cur(c.juros));
    }
}

TEST(Baixa, ClearKeepsTheRemainder)
{
    TBaixa b;
    b.IdConta = 5;
    b.ValBaixa = Currency(3);
    b.Historico = QStringLiteral("x");
    b.DiasDesconto = 2;
    b.Clear();
    EXPECT_EQ(b.IdConta, 0);
    EXPECT_EQ(b.ValBaixa, Currency());
    EXPECT_TRUE(b.Historico.isEmpty());
    EXPECT_EQ(b.DiasDesconto, 0);
    EXPECT_EQ(b.GetIdContaResto(), 0);
    EXPECT_FALSE(b.ContaJaBaixada());
}

// Columns of an account as the write-off and the reversal leave it.
const char *const ColunasBaixa =
    "tpOrigem, tipo, status, idOrigem, idPessoa, CONCAT(parcela, '/', qtdeParcelas), historico, codContasCaixa, "
    "dtVencimento, valor, CONCAT(valDesconto, '/', valMulta, '/', valJuros), caixaBaixa, "
    "DATE_FORMAT(dtBaixa, '%Y-%m-%d %H:%i:%s'), valBaixa, codTipoPg, idCaixa, caixaLancamento";

struct BaixarCase
{
    const char *nome;
    std::function<void(TLancamento &)> conta; // the account as launched, open unless settled is asked
    bool lancadaPaga;
    std::function<void(TConexao &, TBaixa &)> preparar;
    std::deque<int> respostas;
    bool forcar;
    bool credito;
    int perguntas;
    bool jaBaixada;
    QStringList contas; // {id} the account, {lanc} its launch
    QStringList livro;
    QStringList diferenca;
    QDate vencimentoDepois; // DtVencimento after the write-off
};

const QString Aberta60 = QStringLiteral("VEN|C|P|77|1|1/1|Venda 15|1.01|2024-04-25|100.00|0.00/0.00/0.00|7|2024-04-25 "
                                        "10:00:00|60.00|DI|5|9");
const QString Resto40 = QStringLiteral("VEN|C|A|77|1|1/1|RST:{id} Venda 15|1.01|2024-04-25|40.00|0.00/0.00/0.00|-|-|"
                                       "0.00|DI|4|7");
const QString Livro60 = QStringLiteral("2024-04-25 10:00:00|C|60.00|DI|{id}|Venda 15|1.01|7|4");
const auto SemAjuste = [](TLancamento &) {};
const auto Paga60 = [](TConexao &, TBaixa &b) { b.ValBaixa = Currency(60); };

const BaixarCase BaixarCases[] = {
    {"60 of 100 answered Yes: settled for 60, a remainder of 40",
     SemAjuste,
     false,
     Paga60,
     {MsgResult::Yes},
     false,
     false,
     1,
     false,
     {Aberta60, Resto40},
     {Livro60},
     {},
     QDate(2024, 4, 25)},
    {"60 of 100 answered No: settled for 60, no remainder",
     SemAjuste,
     false,
     Paga60,
     {MsgResult::No},
     false,
     false,
     1,
     false,
     {Aberta60},
     {Livro60},
     {},
     QDate(2024, 4, 25)},
    {"60 of 100 forced: no question, a remainder",
     SemAjuste,
     false,
     Paga60,
     {},
     true,
     false,
     0,
     false,
     {Aberta60, Resto40},
     {Livro60},
     {},
     QDate(2024, 4, 25)},
    {"60 of 100 with NovaParcela: no question, a remainder",
     SemAjuste,
     false,
     [](TConexao &c, TBaixa &b) {
         b.ValBaixa = Currency(60);
         SetCfgBool(c, Cfg::contas_NovaParcela, true);
     },
     {},
     false,
     false,
     0,
     false,
     {Aberta60, Resto40},
     {Livro60},
     {},
     QDate(2024, 4, 25)},
    {"120 of 100: settled for what is owed",
     SemAjuste,
     false,
     [](TConexao &, TBaixa &b) { b.ValBaixa = Currency(120); },
     {},
     false,
     false,
     0,
     false,
     {"VEN|C|P|77|1|1/1|Venda 15|1.01|2024-04-25|100.00|0.00/0.00/0.00|7|2024-04-25 10:00:00|100.00|DI|5|9"},
     {"2024-04-25 10:00:00|C|100.00|DI|{id}|Venda 15|1.01|7|4"},
     {},
     QDate(2024, 4, 25)},
    {"discount, fine and interest set by the caller",
     SemAjuste,
     false,
     [](TConexao &, TBaixa &b) {
         b.ValDesconto = Cur("1.5");
         b.ValMulta = Currency(2);
         b.ValJuros = Cur("0.25");
         b.ValBaixa = Cur("100.75");
     },
     {},
     false,
     false,
     0,
     false,
     {"VEN|C|P|77|1|1/1|Venda 15|1.01|2024-04-25|100.00|1.50/2.00/0.25|7|2024-04-25 10:00:00|100.75|DI|5|9"},
     {"2024-04-25 10:00:00|C|100.75|DI|{id}|Venda 15|1.01|7|4"},
     {},
     QDate(2024, 4, 25)},
    {"33.33 at 1% one day early: 0.3333 in memory, 0.33 in the column",
     [](TLancamento &l) { l.SetValor(Cur("33.33")); },
     false,
     [](TConexao &, TBaixa &b) {
         b.Valor = Cur("33.33");
         b.DtBaixa = QDateTime(QDate(2024, 4, 24), QTime(10, 0));
         b.PerDesconto = Currency(1);
         EXPECT_EQ(b.GetDesconto(), Cur("0.3333"));
         b.ValBaixa = b.Valor - b.ValDesconto;
     },
     {},
     false,
     false,
     0,
     false,
     {"VEN|C|P|77|1|1/1|Venda 15|1.01|2024-04-25|33.33|0.33/0.00/0.00|7|2024-04-24 10:00:00|33.00|DI|5|9"},
     {"2024-04-24 10:00:00|C|33.00|DI|{id}|Venda 15|1.01|7|4"},
     {},
     QDate(2024, 4, 25)},
    {"the remainder of a receivable settled by card is owed by the financial company",
     SemAjuste,
     false,
     [](TConexao &, TBaixa &b) {
         b.ValBaixa = Currency(60);
         b.CodTipoPg = QStringLiteral("CC");
     },
     {},
     true,
     false,
     0,
     false,
     {"VEN|C|P|77|1|1/1|Venda 15|1.01|2024-04-25|100.00|0.00/0.00/0.00|7|2024-04-25 10:00:00|60.00|CC|5|9",
      "VEN|C|A|77|2|1/1|RST:{id} Venda 15|1.01|2024-04-25|40.00|0.00/0.00/0.00|-|-|0.00|CC|4|7"},
     {"2024-04-25 10:00:00|C|60.00|CC|{id}|Venda 15|1.01|7|4"},
     {},
     QDate(2024, 4, 25)},
    {"from credit: the marker, the balancing cash-book row, the ledger row, the remainder unmarked",
     SemAjuste,
     false,
     Paga60,
     {},
     true,
     true,
     0,
     false,
     {"VEN|C|P|77|1|1/1|[PgCred] Venda 15|1.01|2024-04-25|100.00|0.00/0.00/0.00|7|2024-04-25 10:00:00|60.00|DI|5|9",
      "VEN|C|A|77|1|1/1|RST:{id} Venda 15|1.01|2024-04-25|40.00|0.00/0.00/0.00|-|-|0.00|DI|4|7"},
     {"2024-04-25 10:00:00|C|60.00|DI|{id}|[PgCred] Venda 15|1.01|7|4",
      "2024-04-25 10:00:00|D|60.00|DI|{id}|Pagamento C/Saldo Conta: {id} valor: R$60{dec}00|1.01|7|4"},
     {"1|{hoje}|D|60.000|"},
     QDate(2024, 4, 25)},
    {"an own history replaces the account's",
     SemAjuste,
     false,
     [](TConexao &, TBaixa &b) { b.Historico = QStringLiteral("Recebido no balcão"); },
     {},
     false,
     false,
     0,
     false,
     {"VEN|C|P|77|1|1/1|Recebido no balcão|1.01|2024-04-25|100.00|0.00/0.00/0.00|7|2024-04-25 "
      "10:00:00|100.00|DI|5|9"},
     {"2024-04-25 10:00:00|C|100.00|DI|{id}|Recebido no balcão|1.01|7|4"},
     {},
     QDate(2024, 4, 25)},
    {"no due date and DiasAddVencimento 40: a month and ten days after the account's",
     SemAjuste,
     false,
     [](TConexao &c, TBaixa &b) {
         b.ValBaixa = Currency(60);
         b.DtVencimento = QDate();
         SetCfgInt(c, Cfg::contas_DiasAddVencimento, 40);
     },
     {},
     true,
     false,
     0,
     false,
     {Aberta60, "VEN|C|A|77|1|1/1|RST:{id} Venda 15|1.01|2024-06-04|40.00|0.00/0.00/0.00|-|-|0.00|DI|4|7"},
     {Livro60},
     {},
     QDate(2024, 6, 4)},
    {"no due date and DiasAddVencimento 0: the account's due date",
     SemAjuste,
     false,
     [](TConexao &, TBaixa &b) {
         b.ValBaixa = Currency(60);
         b.DtVencimento = QDate();
     },
     {},
     true,
     false,
     0,
     false,
     {Aberta60, Resto40},
     {Livro60},
     {},
     QDate(2024, 4, 25)},
    {"already settled: true, reported, nothing written",
     SemAjuste,
     true,
     Paga60,
     {},
     true,
     false,
     0,
     true,
     {"VEN|C|P|77|1|1/1|Venda 15|1.01|2024-04-25|100.00|1.00/2.00/3.00|9|{lanc}|100.00|DI|5|9"},
     {"{lanc}|C|100.00|DI|{id}|Venda 15|1.01|9|5"},
     {},
     QDate(2024, 4, 25)},
};

TEST_F(FinanceiroTest, BaixarSettlesTheAccount)
{
    for (const BaixarCase &c : BaixarCases) {
        SCOPED_TRACE(c.nome);
        presenter->shown.clear();
        auto l = Lancador();
        c.conta(*l);
        ASSERT_TRUE(l->Lancar(c.lancadaPaga ? scPago : scAberto, false));
        const qint64 id = l->IdConta();

        TBaixa b(dm.get());
        b.IdConta = id;
        b.Valor = Currency(100);
        b.DtBaixa = QDateTime(QDate(2024, 4, 25), QTime(10, 0));
        b.DtVencimento = QDate(2024, 4, 25);
        b.ValBaixa = Currency(100);
        b.CodTipoPg = QStringLiteral("DI");
        b.CodContasCaixa = QStringLiteral("1.01");
        b.IdOperador = 7;
        b.IdCaixa = 4;
        c.preparar(*dm->ZConnection, b);
        presenter->answers = c.respostas;

        bool ok = false;
        ASSERT_NO_THROW(ok = b.Baixar(false, c.forcar, c.credito));
        EXPECT_TRUE(ok);
        EXPECT_EQ(b.ContaJaBaixada(), c.jaBaixada);
        const Contexto ctx{id, Lancamento, QString()};
        EXPECT_EQ(Linhas(ColunasBaixa, "contas", "idConta"), Expandir(c.contas, ctx));
        EXPECT_EQ(Livro(), Expandir(c.livro, ctx));
        EXPECT_EQ(Diferenca(), Expandir(c.diferenca, ctx));
        const QStringList ids = Linhas("idConta", "contas", "idConta");
        EXPECT_EQ(b.GetIdContaResto(), ids.size() > 1 ? ids.at(1).toLongLong() : 0);
        EXPECT_EQ(b.DtVencimento, c.vencimentoDepois);
        ASSERT_EQ(presenter->shown.size(), c.perguntas);
        for (const ShownMessage &m : std::as_const(presenter->shown)) {
            EXPECT_EQ(m.caption, QStringLiteral("Financeiro"));
            EXPECT_EQ(m.flags, MsgFlags::Question);
            EXPECT_EQ(m.text, QStringLiteral("O valor informado é menor que o valor da conta.\rDeseja lançar a "
                                             "diferença em uma nova parcela?"));
        }
        EsperarFechados({dm->zqContas, dm->zqLivroCaixa});
        EXPECT_EQ(ContagemNaSegunda(QStringLiteral("contas")), 0);
        dm->ZConnection->Rollback();
    }
}

// A screen that holds the accounts open: the account is looked for there, the row changes in
// place and the remainder joins the rows; the dataset stays open.
TEST_F(FinanceiroTest, BaixarOnAnOpenDataset)
{
    auto l = Lancador();
    ASSERT_TRUE(l->Lancar(scAberto, false));
    const qint64 primeira = l->IdConta();
    ASSERT_TRUE(l->Lancar(scAberto, false));
    const qint64 segunda = l->IdConta();
    dm->zqContas->Open();
    ASSERT_EQ(dm->zqContas->RecordCount(), 2);
    dm->zqContas->First();

    for (bool localizar : {true, false}) {
        SCOPED_TRACE(localizar);
        TBaixa b(dm.get());
        b.IdConta = localizar ? segunda : primeira;
        b.DtBaixa = QDateTime(QDate(2024, 4, 25), QTime(10, 0));
        b.ValBaixa = Currency(60);
        b.CodTipoPg = QStringLiteral("DI");
        b.IdCaixa = 4;
        ASSERT_TRUE(b.Baixar(localizar, true, false));
        EXPECT_TRUE(dm->zqContas->Active());
        EXPECT_GT(b.GetIdContaResto(), 0);
        // The remainder is the dataset's last row, and its current one.
        EXPECT_EQ(dm->zqContas->FieldByName(QStringLiteral("idConta"))->AsInt64(), b.GetIdContaResto());
        dm->zqContas->First();
    }
    EXPECT_EQ(dm->zqContas->RecordCount(), 4);
    EXPECT_EQ(Linhas("status, valBaixa", "contas", "idConta"), QStringList({"P|60.00", "P|60.00", "A|0.00", "A|0.00"}));
    // An account the open dataset does not hold.
    presenter->shown.clear();
    TBaixa fora(dm.get());
    fora.IdConta = segunda + 1000;
    fora.ValBaixa = Currency(1);
    fora.CodTipoPg = QStringLiteral("DI");
    EXPECT_FALSE(fora.Baixar(true, false, false));
    ASSERT_EQ(presenter->shown.size(), 1);
    EXPECT_EQ(presenter->shown[0].text, QStringLiteral("Conta não encontrada"));
    dm->zqContas->Close();
}

TEST_F(FinanceiroTest, BaixarRefusals)
{
    auto l = Lancador();
    ASSERT_TRUE(l->Lancar(scAberto, false));
    const qint64 id = l->IdConta();
    auto baixa = [&](qint64 conta) {
        auto b = std::make_unique<TBaixa>(dm.get());
        b->IdConta = conta;
        b->DtBaixa = QDateTime(QDate(2024, 4, 25), QTime(10, 0));
        b->ValBaixa = Currency(100);
        b->CodTipoPg = QStringLiteral("DI");
        b->IdCaixa = 4;
        return b;
    };

    // Not found: an information box, false, nothing written.
    EXPECT_FALSE(baixa(id + 1000)->Baixar(false, false, false));
    ASSERT_EQ(presenter->shown.size(), 1);
    EXPECT_EQ(presenter->shown[0].caption, QStringLiteral("Financeiro"));
    EXPECT_EQ(presenter->shown[0].text, QStringLiteral("Conta não encontrada"));
    EXPECT_EQ(presenter->shown[0].flags, MsgFlags::Information);

    // Cancelled: refused with an error, nothing written, the datasets closed.
    Exec(QStringLiteral("UPDATE contas SET status = 'C' WHERE idConta = %1").arg(id));
    try {
        baixa(id)->Baixar(false, false, false);
        ADD_FAILURE() << "settled a cancelled account";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("TContas.Baixar\rA conta %1 está cancelada e não pode ser baixada.").arg(id));
    }
    EXPECT_EQ(Linhas("status, valBaixa", "contas", "idConta"), QStringList({"C|0.00"}));
    EXPECT_TRUE(Livro().isEmpty());
    EsperarFechados({dm->zqContas, dm->zqLivroCaixa});

    // A payment type that is not registered fails the post, with the write-off's prefix.
    Exec(QStringLiteral("UPDATE contas SET status = 'A' WHERE idConta = %1").arg(id));
    auto b = baixa(id);
    b->CodTipoPg = QStringLiteral("XX");
    try {
        b->Baixar(false, false, false);
        ADD_FAILURE() << "settled";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("TContas.Baixar\rSQL Error: "))) << e.message().toStdString();
    }
    EXPECT_FALSE(dm->zqContas->Active());
}

// Two workstations settle the same account at once: the second waits for the first one's
// transaction, then finds the account settled and writes nothing.
TEST_F(FinanceiroTest, TwoWorkstationsSettleOneAccountOnce)
{
    auto l = Lancador();
    ASSERT_TRUE(l->Lancar(scAberto, false));
    const qint64 id = l->IdConta();
    dm->ZConnection->Commit();

    auto preparar = [id](TBaixa &b) {
        b.IdConta = id;
        b.DtBaixa = QDateTime(QDate(2024, 4, 25), QTime(10, 0));
        b.ValBaixa = Currency(100);
        b.CodTipoPg = QStringLiteral("DI");
        b.IdCaixa = 4;
    };
    TBaixa primeira(dm.get());
    preparar(primeira);
    ASSERT_TRUE(primeira.Baixar(false, false, false));

    bool resultado = false;
    bool jaBaixada = false;
    QString erro;
    const QString banco = schema;
    std::unique_ptr<QThread> outra(QThread::create([&] {
        try {
            TDM1 dm2;
            dm2.TimerReconect->stop();
            ConfigureTestConexao(*dm2.ZConnection, banco);
            dm2.ZConnection->Connect();
            dm2.CriaUpdateSQL();
            TBaixa segunda(&dm2);
            preparar(segunda);
            resultado = segunda.Baixar(false, false, false);
            jaBaixada = segunda.ContaJaBaixada();
            dm2.ZConnection->Commit();
        } catch (const Exception &e) {
            erro = e.message();
        }
    }));
    outra->start();
    // Until the second workstation waits for the account's lock.
    QSqlDatabase observador = TestDb::SchemaConnection(QStringLiteral("fin_observador"), schema);
    for (;;) {
        QSqlQuery q(observador);
        // The server lists a statement that waits for a row lock taken while it is planned by
        // its key in the process list only (not among the InnoDB transactions).
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = '%1' AND "
                                          "ID <> CONNECTION_ID() AND INFO LIKE '%FOR UPDATE'")
                               .arg(schema)));
        if ((q.next() && q.value(0).toInt() > 0) || outra->isFinished()) {
            break;
        }
        QThread::msleep(20);
    }
    dm->ZConnection->Commit();
    outra->wait();
    EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
    EXPECT_TRUE(resultado);
    EXPECT_TRUE(jaBaixada);
    EXPECT_EQ(ContagemNaSegunda(QStringLiteral("livro_caixa")), 1);
    EXPECT_EQ(ContagemNaSegunda(QStringLiteral("contas WHERE status = 'P'")), 1);
}

// A discount larger than the account is refused with its reason, before anything is written.
TEST_F(FinanceiroTest, DiscountAboveTheAmountIsRefused)
{
    auto l = Lancador();
    ASSERT_TRUE(l->Lancar(scAberto, false));
    TBaixa b(dm.get());
    b.IdConta = l->IdConta();
    b.DtBaixa = QDateTime(QDate(2024, 4, 25), QTime(10, 0));
    b.ValDesconto = Currency(120);
    b.ValBaixa = Currency(1);
    b.CodTipoPg = QStringLiteral("DI");
    b.IdCaixa = 4;
    try {
        b.Baixar(false, false, false);
        ADD_FAILURE() << "settled";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("maior que o valor da conta"))) << e.message().toStdString();
    }
    EXPECT_EQ(Linhas("status, valBaixa", "contas", "idConta"), QStringList({"A|0.00"}));
    EXPECT_TRUE(Livro().isEmpty());
}

// Two cashiers pay two accounts from one credit of 150,00 at once: the second waits for the
// first one's transaction, then reads the 50,00 left and is refused; the credit is spent once.
TEST_F(FinanceiroTest, TwoPaymentsFromOneCreditAtOnce)
{
    Exec(QStringLiteral("INSERT INTO diferenca (idDiferenca, idPessoa, dtBase, tipo, vValor, historico) VALUES (1, %1, "
                        "'2024-01-01', 'C', 150, '')")
             .arg(Cliente));
    QList<qint64> ids;
    for (int i = 0; i < 2; ++i) {
        auto l = Lancador();
        ASSERT_TRUE(l->Lancar(scAberto, false));
        ids << l->IdConta();
    }
    dm->ZConnection->Commit();
    auto preparar = [](TBaixa &b, qint64 id) {
        b.IdConta = id;
        b.DtBaixa = QDateTime(QDate(2024, 4, 25), QTime(10, 0));
        b.ValBaixa = Currency(100);
        b.CodTipoPg = QStringLiteral("DI");
        b.CodContasCaixa = QStringLiteral("1.01");
        b.IdCaixa = 4;
        b.ConferirSaldo = true;
    };
    TBaixa primeira(dm.get());
    preparar(primeira, ids.at(0));
    ASSERT_TRUE(primeira.Baixar(false, false, true));

    bool resultado = false;
    QString erro;
    const QString banco = schema;
    const qint64 segundaConta = ids.at(1);
    std::unique_ptr<QThread> outra(QThread::create([&] {
        try {
            TDM1 dm2;
            dm2.TimerReconect->stop();
            ConfigureTestConexao(*dm2.ZConnection, banco);
            dm2.ZConnection->Connect();
            dm2.CriaUpdateSQL();
            TBaixa segunda(&dm2);
            preparar(segunda, segundaConta);
            resultado = segunda.Baixar(false, false, true);
            dm2.ZConnection->Commit();
        } catch (const Exception &e) {
            erro = e.message();
        }
    }));
    outra->start();
    // Until the second cashier waits for the customer's lock.
    QSqlDatabase observador = TestDb::SchemaConnection(QStringLiteral("fin_observador_credito"), schema);
    for (;;) {
        QSqlQuery q(observador);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = '%1' AND "
                                          "ID <> CONNECTION_ID() AND INFO LIKE '%FOR UPDATE'")
                               .arg(schema)));
        if ((q.next() && q.value(0).toInt() > 0) || outra->isFinished()) {
            break;
        }
        QThread::msleep(20);
    }
    dm->ZConnection->Commit();
    outra->wait();
    EXPECT_FALSE(resultado);
    EXPECT_TRUE(erro.contains(QStringLiteral("Cliente sem saldo suficiente!"))) << erro.toStdString();
    EXPECT_EQ(ContagemNaSegunda(QStringLiteral("contas WHERE status = 'P'")), 1);
    EXPECT_EQ(ContagemNaSegunda(QStringLiteral("diferenca WHERE tipo = 'D'")), 1);
}

// ---------------------------------------------------------------- reversal and cancellation

// Settled and open accounts with explicit ids: 13 is the open remainder of 12, 121 the settled
// remainder of 120, 200 a settled payable, 300 an open receivable.
void ContasParaEstorno(const std::function<void(const QString &)> &exec)
{
    exec(QStringLiteral(
        "INSERT INTO contas (idConta, tpOrigem, tipo, status, idPessoa, parcela, qtdeParcelas, historico, "
        "codContasCaixa, idCaixa, caixaLancamento, dtLancamento, dtVencimento, valor, valDesconto, valMulta, "
        "valJuros, caixaBaixa, dtBaixa, codTipoPg, valBaixa) VALUES "
        "(1, 'VEN', 'C', 'P', 1, 1, 1, 'Venda 1', '1.01', 5, 9, '2024-03-01 10:00:00', '2024-03-10', 100, 1.5, 2, "
        "3, 9, '2024-03-12 09:00:00', 'DI', 103.5), "
        "(12, 'VEN', 'C', 'P', 1, 1, 2, 'Venda 12', '1.01', 5, 9, '2024-03-01 10:00:00', '2024-03-10', 100, 0, 0, "
        "0, 9, '2024-03-12 09:00:00', 'DI', 60), "
        "(13, 'VEN', 'C', 'A', 1, 1, 2, 'RST:12 Venda 12', '1.01', 5, 9, '2024-03-12 09:00:00', '2024-03-10', 40, "
        "0, 0, 0, NULL, NULL, 'DI', 0), "
        "(14, 'VEN', 'C', 'A', 1, 1, 1, 'Acordo RST:12 quitado', '1.01', 5, 9, '2024-03-01 10:00:00', "
        "'2024-03-10', 25, 0, 0, 0, NULL, NULL, 'DI', 0), "
        "(120, 'VEN', 'C', 'P', 1, 1, 1, 'Venda 120', '1.01', 5, 9, '2024-03-01 10:00:00', '2024-03-10', 100, 0, "
        "0, 0, 9, '2024-03-12 09:00:00', 'DI', 50), "
        "(121, 'VEN', 'C', 'P', 1, 1, 1, 'RST:120 Venda 120', '1.01', 5, 9, '2024-03-12 09:00:00', '2024-03-10', "
        "50, 0, 0, 0, 9, '2024-03-20 09:00:00', 'DI', 50), "
        "(200, 'MOV', 'D', 'P', 1, 1, 1, 'Compra 200', '2.01', 5, 9, '2024-03-01 10:00:00', '2024-03-10', 80, 0, "
        "0, 0, 9, '2024-03-12 09:00:00', 'CC', 80), "
        "(300, 'VEN', 'C', 'A', 1, 1, 1, 'Venda 300', '1.01', 5, 9, '2024-03-01 10:00:00', '2024-03-10', 100, 0, "
        "0, 0, NULL, NULL, 'DI', 0)"));
}

const char *const ColunasEstorno =
    "idConta, status, CONCAT(valDesconto, '/', valMulta, '/', valJuros), valBaixa, "
    "DATE_FORMAT(dtBaixa, '%Y-%m-%d %H:%i:%s'), historico, codTipoPg, "
    "caixaBaixa, caixaExtorno, motivoExtorno, DATE_FORMAT(dtExtorno, '%Y-%m-%d %H:%i:%s')";

struct EstornoCase
{
    const char *nome;
    qint64 idConta;
    bool resultado;
    const char *caixa; // of the box shown, empty for none
    const char *mensagem;
    int flags;
    const char *conta; // the reversed account afterwards
    QStringList restantes;
    QStringList livro; // {agora} the reversal's moment
};

const QStringList TodasContas = {"1", "12", "13", "14", "120", "121", "200", "300"};

const EstornoCase EstornoCases[] = {
    {"the remainders of 1 are not those of 12 or 120",
     1,
     true,
     "",
     "",
     0,
     "1|A|0.00/0.00/0.00|0.00|-|Venda 1|DI|9|8|Cliente desistiu|2024-04-01 08:00:00",
     TodasContas,
     {"{agora}|D|103.50|DI|1|ESTORNO: Cliente desistiu; Venda 1|9.01|9|4"}},
    {"an open remainder is deleted; another account naming RST:12 in its history stays",
     12,
     true,
     "",
     "",
     0,
     "12|A|0.00/0.00/0.00|0.00|-|Venda 12|DI|9|8|Cliente desistiu|2024-04-01 08:00:00",
     {"1", "12", "14", "120", "121", "200", "300"},
     {"{agora}|D|60.00|DI|12|ESTORNO: Cliente desistiu; Venda 12|9.01|9|4"}},
    {"a settled remainder refuses with its id",
     120,
     false,
     "Estorno",
     "Esta conta não pode ser estornada por que as contas a baixo estão vinculadas a ela e já foram baixadas.\r121",
     MsgFlags::Warning,
     "120|P|0.00/0.00/0.00|50.00|2024-03-12 09:00:00|Venda 120|DI|9|-|-|-",
     TodasContas,
     {}},
    {"a payable gives a C cash-book row",
     200,
     true,
     "",
     "",
     0,
     "200|A|0.00/0.00/0.00|0.00|-|Compra 200|CC|9|8|Cliente desistiu|2024-04-01 08:00:00",
     TodasContas,
     {"{agora}|C|80.00|CC|200|ESTORNO: Cliente desistiu; Compra 200|9.01|9|4"}},
    {"an open account is refused",
     300,
     false,
     "Financeiro",
     "Esta conta NÃO esta baixada por tanto não pode ser estornada.",
     MsgFlags::Information,
     "300|A|0.00/0.00/0.00|0.00|-|Venda 300|DI|-|-|-|-",
     TodasContas,
     {}},
    {"an account that does not exist is refused",
     999,
     false,
     "Financeiro",
     "Esta conta NÃO esta baixada por tanto não pode ser estornada.",
     MsgFlags::Information,
     "",
     TodasContas,
     {}},
};

TEST_F(FinanceiroTest, EstornarReversesASettledAccount)
{
    for (const EstornoCase &c : EstornoCases) {
        SCOPED_TRACE(c.nome);
        presenter->shown.clear();
        ContasParaEstorno([this](const QString &sql) { Exec(sql); });
        TEstorno e(dm.get());
        e.IdConta = c.idConta;
        e.Motivo = QStringLiteral("Cliente desistiu");
        e.DtEstorno = QDateTime(QDate(2024, 4, 1), QTime(8, 0));
        e.IdOperador = 8;
        e.IdCaixa = 4;
        e.CodContasCaixa = QStringLiteral("9.01");
        const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
        bool ok = false;
        ASSERT_NO_THROW(ok = e.Estornar());
        EXPECT_EQ(ok, c.resultado);
        const QByteArray filtro = QStringLiteral("contas WHERE idConta = %1").arg(c.idConta).toUtf8();
        const QStringList conta = Linhas(ColunasEstorno, filtro.constData(), "idConta");
        EXPECT_EQ(conta.value(0), QString::fromUtf8(c.conta));
        EXPECT_EQ(Linhas("idConta", "contas", "idConta"), c.restantes);
        QStringList livro = Livro();
        for (QString &linha : livro) {
            const QDateTime agora =
                QDateTime::fromString(linha.section(QLatin1Char('|'), 0, 0), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            EXPECT_GE(agora, antes);
            EXPECT_LE(agora, QDateTime::currentDateTime());
            linha = QStringLiteral("{agora}|") + linha.section(QLatin1Char('|'), 1);
        }
        EXPECT_EQ(livro, c.livro);
        if (*c.caixa) {
            ASSERT_EQ(presenter->shown.size(), 1);
            EXPECT_EQ(presenter->shown[0].caption, QString::fromUtf8(c.caixa));
            EXPECT_EQ(presenter->shown[0].text, QString::fromUtf8(c.mensagem));
            EXPECT_EQ(presenter->shown[0].flags, c.flags);
        } else {
            EXPECT_TRUE(presenter->shown.isEmpty());
        }
        EsperarFechados({dm->zqContas, dm->zqLivroCaixa});
        EXPECT_EQ(ContagemNaSegunda(QStringLiteral("livro_caixa")), 0);
        dm->ZConnection->Rollback();
    }
}

// The write-off's remainder found by the reversal: made by Baixar, deleted by Estornar; a
// reversed account can be settled again.
TEST_F(FinanceiroTest, EstornarAfterAPartialWriteOff)
{
    auto l = Lancador();
    ASSERT_TRUE(l->Lancar(scAberto, false));
    const qint64 id = l->IdConta();
    auto baixar = [&](Currency valor, bool credito) {
        TBaixa b(dm.get());
        b.IdConta = id;
        b.DtBaixa = QDateTime(QDate(2024, 4, 25), QTime(10, 0));
        b.DtVencimento = QDate(2024, 5, 25);
        b.ValDesconto = Cur("2.5");
        b.ValBaixa = valor;
        b.CodTipoPg = QStringLiteral("DI");
        b.CodContasCaixa = QStringLiteral("1.01");
        b.IdCaixa = 4;
        EXPECT_TRUE(b.Baixar(false, true, credito));
        return b.GetIdContaResto();
    };
    auto estornar = [&]() {
        TEstorno e(dm.get());
        e.IdConta = id;
        e.Motivo = QStringLiteral("Lançado errado");
        e.DtEstorno = QDateTime(QDate(2024, 4, 26), QTime(8, 0));
        e.IdCaixa = 4;
        e.CodContasCaixa = QStringLiteral("1.01");
        return e.Estornar();
    };
    const qint64 resto = baixar(Currency(60), false);
    ASSERT_GT(resto, id);
    EXPECT_EQ(Linhas("idConta", "contas", "idConta"), QStringList({QString::number(id), QString::number(resto)}));
    ASSERT_TRUE(estornar());
    EXPECT_EQ(Linhas("idConta, status, valDesconto, valBaixa", "contas", "idConta"),
              QStringList({QStringLiteral("%1|A|0.00|0.00").arg(id)}));
    EXPECT_EQ(Linhas("tipo, valor", "livro_caixa", "idLivroCaixa"), QStringList({"C|60.00", "D|60.00"}));
    // Settled again in full: no remainder this time.
    EXPECT_EQ(baixar(Cur("97.5"), false), 0);
    EXPECT_EQ(Linhas("status, valBaixa", "contas", "idConta"), QStringList({"P|97.50"}));
}

// A settlement paid from the customer's credit, reversed: the credit comes back and the cash
// book nets to zero; a later settlement in cash reversed gives no credit back.
TEST_F(FinanceiroTest, EstornarAPaymentFromCreditGivesTheCreditBack)
{
    Exec(QStringLiteral("INSERT INTO diferenca (idDiferenca, idPessoa, dtBase, tipo, vValor, historico) VALUES (1, 1, "
                        "'2024-01-01', 'C', 150, '')"));
    TDiferencaBlo ledger(dm->ZConnection);
    auto l = Lancador();
    ASSERT_TRUE(l->Lancar(scAberto, false));
    const qint64 id = l->IdConta();
    auto baixar = [&](bool credito) {
        TBaixa b(dm.get());
        b.IdConta = id;
        b.DtBaixa = QDateTime(QDate(2024, 4, 25), QTime(10, 0));
        b.ValBaixa = Currency(100);
        b.CodTipoPg = QStringLiteral("DI");
        b.CodContasCaixa = QStringLiteral("1.01");
        b.IdCaixa = 4;
        ASSERT_TRUE(b.Baixar(false, false, credito));
    };
    auto estornar = [&]() {
        TEstorno e(dm.get());
        e.IdConta = id;
        e.Motivo = QStringLiteral("Devolvido");
        e.DtEstorno = QDateTime::currentDateTime();
        e.IdCaixa = 4;
        e.CodContasCaixa = QStringLiteral("1.01");
        ASSERT_TRUE(e.Estornar());
    };
    auto caixaLiquido = [&]() {
        return Linhas("COALESCE(SUM(IF(tipo = 'C', valor, -valor)), 0)", "livro_caixa", "1").value(0);
    };

    baixar(true);
    EXPECT_EQ(ledger.GetSaldo(Cliente), Currency(50));
    estornar();
    EXPECT_EQ(ledger.GetSaldo(Cliente), Currency(150));
    EXPECT_EQ(caixaLiquido(), QStringLiteral("0.00"));
    const Contexto ctx{id, {}, {}};
    EXPECT_EQ(Linhas("tipo, valor, historico, codContasCaixa, caixa, idCaixa", "livro_caixa", "idLivroCaixa"),
              Expandir(QStringList({"C|100.00|[PgCred] Venda 15|1.01|0|4",
                                    "D|100.00|Pagamento C/Saldo Conta: {id} valor: R$100{dec}00|1.01|0|4",
                                    "D|100.00|ESTORNO: Devolvido; [PgCred] Venda 15|1.01|9|4",
                                    "C|100.00|Estorno Pagamento C/Saldo Conta: {id} valor: R$100{dec}00|1.01|9|4"}),
                       ctx));
    EXPECT_EQ(Diferenca(), Expandir(QStringList({"1|2024-01-01|C|150.000|", "1|{hoje}|D|100.000|",
                                                 "1|{hoje}|C|100.000|Estorno Pagamento C/Saldo Conta: {id}"}),
                                    ctx));

    // In cash this time: nothing of the credit to give back.
    baixar(false);
    estornar();
    EXPECT_EQ(ledger.GetSaldo(Cliente), Currency(150));
    EXPECT_EQ(caixaLiquido(), QStringLiteral("0.00"));
    EXPECT_EQ(Diferenca().size(), 3);

    // From credit again: given back again.
    baixar(true);
    EXPECT_EQ(ledger.GetSaldo(Cliente), Currency(50));
    estornar();
    EXPECT_EQ(ledger.GetSaldo(Cliente), Currency(150));
    EXPECT_EQ(caixaLiquido(), QStringLiteral("0.00"));
    EXPECT_EQ(Diferenca().size(), 5);

    // An account launched settled from credit, reversed.
    auto settled = Lancador();
    ASSERT_TRUE(settled->Lancar(scPago, true));
    EXPECT_EQ(ledger.GetSaldo(Cliente), Currency(50));
    TEstorno e(dm.get());
    e.IdConta = settled->IdConta();
    e.Motivo = QStringLiteral("Devolvido");
    e.IdCaixa = 4;
    e.CodContasCaixa = QStringLiteral("1.01");
    ASSERT_TRUE(e.Estornar());
    EXPECT_EQ(ledger.GetSaldo(Cliente), Currency(150));
    EXPECT_EQ(caixaLiquido(), QStringLiteral("0.00"));
}

// Accounts of the movement 500: 501 open, 502 settled, 503 cancelled long ago, 504 settled with
// its remainder 505 settled too; 601 belongs to another movement.
void ContasDaOrigem(const std::function<void(const QString &)> &exec)
{
    exec(QStringLiteral(
        "INSERT INTO contas (idConta, tpOrigem, tipo, status, idOrigem, idPessoa, historico, codContasCaixa, "
        "idCaixa, dtVencimento, valor, codTipoPg, valBaixa, dtBaixa, motivoCancelamento, dtCancelamento) VALUES "
        "(501, 'MOV', 'C', 'A', 500, 1, 'Nota 500', '1.01', 3, '2024-03-10', 100, 'DI', 0, NULL, NULL, NULL), "
        "(502, 'MOV', 'C', 'P', 500, 1, 'Nota 500', '1.01', 3, '2024-03-10', 100, 'DI', 100, '2024-03-10 "
        "10:00:00', NULL, NULL), "
        "(503, 'MOV', 'C', 'C', 500, 1, 'Nota 500', '1.01', 3, '2024-03-10', 100, 'DI', 0, NULL, 'Nota "
        "devolvida', '2024-01-02 03:04:05'), "
        "(504, 'MOV', 'C', 'P', 500, 4, 'Nota 500', '1.01', 3, '2024-03-10', 100, 'DI', 70, '2024-03-10 "
        "10:00:00', NULL, NULL), "
        "(505, 'MOV', 'C', 'P', 500, 4, 'RST:504 Nota 500', '1.01', 3, '2024-03-10', 30, 'DI', 30, '2024-03-11 "
        "10:00:00', NULL, NULL), "
        "(601, 'MOV', 'C', 'A', 600, 1, 'Nota 600', '1.01', 3, '2024-03-10', 100, 'DI', 0, NULL, NULL, NULL)"));
}

struct OrigemCase
{
    const char *nome;
    bool listar;
    bool resultado;
    QStringList contas; // idConta|status|motivoCancelamento|cancelled now (1), long ago (0) or never (-)
    QStringList livro;
    const char *mensagem;
};

const OrigemCase OrigemCases[] = {
    {"settled ones reversed, one whose reversal is refused stays settled",
     false,
     false,
     {"501|C||1", "502|C||1", "503|C|Nota devolvida|0", "504|P|-|-", "505|C||1", "601|A|-|-"},
     {"D|100.00|502|ESTORNO: Estorno da Conta.; Nota 500|9.01|9|3",
      "D|30.00|505|ESTORNO: Estorno da Conta.; RST:504 Nota 500|9.01|9|3"},
     "Não foi Possível Cancelar essas Contas pois já foram Baixadas\rCód. Conta: 504 - Cliente: LIMITADO"},
    {"settled ones listed",
     true,
     false,
     {"501|C||1", "502|P|-|-", "503|C|Nota devolvida|0", "504|P|-|-", "505|P|-|-", "601|A|-|-"},
     {},
     "Não foi Possível Cancelar essas Contas pois já foram Baixadas\rCód. Conta: 502 - Cliente: CLIENTE\rCód. "
     "Conta: 504 - Cliente: LIMITADO\rCód. Conta: 505 - Cliente: LIMITADO"},
};

TEST_F(FinanceiroTest, CancelarContasPorOrigem)
{
    IdCaixaAtual = 3;
    for (const OrigemCase &c : OrigemCases) {
        SCOPED_TRACE(c.nome);
        presenter->shown.clear();
        SetCfgCode(*dm->ZConnection, Cfg::InfoGeral_codContaCaixaEstorno, QStringLiteral("9.01"));
        ContasDaOrigem([this](const QString &sql) { Exec(sql); });
        const QDateTime antes = QDateTime::currentDateTime().addSecs(-2);
        bool ok = true;
        ASSERT_NO_THROW(ok = CancelarContasPorOrigem(toMovimentacao, c.listar, 500));
        EXPECT_EQ(ok, c.resultado);
        QStringList contas;
        for (const QString &l :
             Linhas("idConta, status, COALESCE(motivoCancelamento, '-'), "
                    "IF(dtCancelamento IS NULL, '-', DATE_FORMAT(dtCancelamento, '%Y-%m-%d %H:%i:%s'))",
                    "contas", "idConta")) {
            QString data = l.section(QLatin1Char('|'), 3);
            if (data != QLatin1String("-")) {
                data = QDateTime::fromString(data, QStringLiteral("yyyy-MM-dd HH:mm:ss")) >= antes
                           ? QStringLiteral("1")
                           : QStringLiteral("0");
            }
            contas << l.section(QLatin1Char('|'), 0, 2) + QLatin1Char('|') + data;
        }
        EXPECT_EQ(contas, c.contas);
        EXPECT_EQ(
            Linhas("tipo, valor, docGerador, historico, codContasCaixa, caixa, idCaixa", "livro_caixa", "idLivroCaixa"),
            c.livro);
        // The refused reversal shows its reason first; the list comes last, as a plain box.
        ASSERT_FALSE(presenter->shown.isEmpty());
        EXPECT_EQ(presenter->shown.last().caption, QStringLiteral("Cancelar Conta"));
        EXPECT_EQ(presenter->shown.last().text, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(presenter->shown.last().flags, 0);
        EXPECT_EQ(presenter->shown.size(), c.listar ? 1 : 2);
        dm->ZConnection->Rollback();
    }

    // Only open accounts: all cancelled, true, nothing shown.
    presenter->shown.clear();
    SetCfgCode(*dm->ZConnection, Cfg::InfoGeral_codContaCaixaEstorno, QStringLiteral("9.01"));
    ContasDaOrigem([this](const QString &sql) { Exec(sql); });
    EXPECT_TRUE(CancelarContasPorOrigem(toMovimentacao, false, 600));
    EXPECT_EQ(Linhas("status", "contas WHERE idConta = 601", "idConta"), QStringList({"C"}));
    EXPECT_TRUE(presenter->shown.isEmpty());
}

TEST_F(FinanceiroTest, CancelarContasPorOrigemRefusesBeforeWriting)
{
    struct Case
    {
        const char *nome;
        int caixa;
        const char *conta;
        const char *operador;
        const char *erro;
    };
    const Case cases[] = {
        {"no register", 0, "9.01", "9",
         "Erro ao Cancelar Conta\rSelecione um caixa em: Manutenção >> Configurações livres >> Vendas >> Caixa "
         "padrão."},
        {"no reversal cash account", 3, "", "9",
         "Erro ao Cancelar Conta\rDefina uma conta de caixa padrão para o estorno."},
        {"nobody logged in", 3, "9.01", "", "Erro ao Cancelar Conta\rNão Existe nenhum Operador Cadastrado!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        IdCaixaAtual = c.caixa;
        IdOperadorLogado = QString::fromUtf8(c.operador);
        SetCfgCode(*dm->ZConnection, Cfg::InfoGeral_codContaCaixaEstorno, QString::fromUtf8(c.conta));
        ContasDaOrigem([this](const QString &sql) { Exec(sql); });
        try {
            CancelarContasPorOrigem(toMovimentacao, false, 500);
            ADD_FAILURE() << "cancelled";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.erro));
        }
        EXPECT_EQ(Linhas("status", "contas", "idConta"), QStringList({"A", "P", "C", "P", "P", "A"}));
        EXPECT_TRUE(Livro().isEmpty());
        dm->ZConnection->Rollback();
    }
}

TEST_F(FinanceiroTest, CancelarConta)
{
    auto l = Lancador();
    ASSERT_TRUE(l->Lancar(scAberto, false));
    const qint64 id = l->IdConta();
    const QString motivo = QStringLiteral("Cliente desistiu da compra e levou outra coisa no lugar");
    ASSERT_GT(motivo.size(), 50);
    EXPECT_TRUE(CancelarConta(motivo, id));
    EXPECT_EQ(Linhas("status, motivoCancelamento, dtCancelamento IS NOT NULL, dtCancelamento = dtUltimaAlteracao",
                     "contas", "idConta"),
              QStringList({QStringLiteral("C|%1|1|1").arg(motivo.left(50))}));
    EXPECT_EQ(ContagemNaSegunda(QStringLiteral("contas")), 0);
    dm->ZConnection->Rollback();

    // Nobody logged in: an error box, nothing written.
    ASSERT_TRUE(l->Lancar(scAberto, false));
    IdOperadorLogado.clear();
    EXPECT_FALSE(CancelarConta(motivo, l->IdConta()));
    ASSERT_EQ(presenter->shown.size(), 1);
    EXPECT_EQ(presenter->shown[0].caption, QStringLiteral("Cancelar Conta"));
    EXPECT_EQ(presenter->shown[0].text, QStringLiteral("Não Existe nenhum Operador Cadastrado!"));
    EXPECT_EQ(presenter->shown[0].flags, MsgFlags::Error);
    EXPECT_EQ(Linhas("status, motivoCancelamento", "contas", "idConta"), QStringList({"A|-"}));
}

// ---------------------------------------------------------------- lookups and totals

TEST_F(FinanceiroTest, CodedLists)
{
    EXPECT_EQ(GetListaCaixas(QStringLiteral("9")),
              QStringList({"[1, 3, 5] Geral", "[5]  CAIXA 5", "[3]  CAIXA 3", "[1]  CAIXA 1"}));
    EXPECT_EQ(GetListaCaixas(QStringLiteral("8")), QStringList({"[4]  BANCO 4"}));
    EXPECT_EQ(GetListaCaixas(QStringLiteral("7")), QStringList());
    EXPECT_EQ(GetListaCaixas(QString()),
              QStringList({"- Geral", "[1]  CAIXA 1", "[3]  CAIXA 3", "[4]  BANCO 4", "[5]  CAIXA 5"}));
    // The head item's bracket text is a register set the totals take.
    EXPECT_NO_THROW(GetCreditosPeriodo(BracketCode(GetListaCaixas(QStringLiteral("9")).first()), QString(), true,
                                       QDateTime(), QDateTime()));

    struct Case
    {
        const char *tipo;
        int transferencia;
        QStringList itens;
    };
    const Case cases[] = {
        {"",
         0,
         {"[1.01]  VENDAS", "[1.09]  TRANSFERENCIA ENTRADA", "[2.01]  TAXAS DE CARTAO", "[2.09]  TRANSFERENCIA SAIDA",
          "[9.01]  ESTORNOS"}},
        {"C", 0, {"[1.01]  VENDAS", "[1.09]  TRANSFERENCIA ENTRADA"}},
        {"D", 2, {"[2.01]  TAXAS DE CARTAO"}},
        {"", 1, {"[1.09]  TRANSFERENCIA ENTRADA", "[2.09]  TRANSFERENCIA SAIDA"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tipo);
        EXPECT_EQ(GetListaContasCaixa(QString::fromUtf8(c.tipo), c.transferencia), c.itens);
    }
    // A launch kind is "C", "D" or nothing: any other text is refused before it reaches SQL.
    EXPECT_THROW(GetListaContasCaixa(QStringLiteral("C' OR '1'='1"), 0), Exception);
    EXPECT_EQ(GetListaTipoPg(), QStringList({"[CC]  CARTAO CREDITO", "[CD]  CARTAO DEBITO", "[DI]  DINHEIRO"}));
}

// Cash-book rows around 10 March 2024: the day before at 23:59:59, the day at 00:00:00, 12:00 and
// 23:59:59, and the day after at midnight; registers 1, 3 and 5; a transfer; rows without a
// cash account.
void LivroDeMarco(const std::function<void(const QString &)> &exec)
{
    exec(
        QStringLiteral("INSERT INTO livro_caixa (dtLancamento, tipo, valor, codTipoPg, codContasCaixa, idCaixa) VALUES "
                       "('2024-03-09 23:59:59', 'C', 1000, 'DI', '1.01', 1), "
                       "('2024-03-10 00:00:00', 'C', 100, 'DI', '1.01', 1), "
                       "('2024-03-10 12:00:00', 'C', 50, 'DI', '1.09', 3), "
                       "('2024-03-10 12:00:00', 'D', 30, 'CC', NULL, 5), "
                       "('2024-03-10 23:59:59', 'C', 20, 'CC', NULL, 1), "
                       "('2024-03-10 23:59:59', 'D', 7.25, 'DI', '2.09', 3), "
                       "('2024-03-11 00:00:00', 'C', 5, 'DI', '1.01', 1)"));
}

QDateTime Dt(const char *text)
{
    const QString t = QString::fromLatin1(text);
    return t.size() > 10 ? QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                         : QDateTime(QDate::fromString(t, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
}

TEST_F(FinanceiroTest, CashBookTotals)
{
    LivroDeMarco([this](const QString &sql) { Exec(sql); });
    struct Case
    {
        const char *nome;
        std::function<Currency()> total;
        const char *esperado;
    };
    const QDateTime inicio = Dt("2024-03-10");
    const QDateTime fim = Dt("2024-03-10 23:59:59");
    const Case cases[] = {
        // A row without a cash account is no transfer: it counts.
        {"credits of the day, transfers left out",
         [&] { return GetCreditosPeriodo(QString(), QString(), false, inicio, fim); }, "120"},
        {"credits of the day, transfers included",
         [&] { return GetCreditosPeriodo(QString(), QString(), true, inicio, fim); }, "170"},
        {"debits of the day, transfers left out",
         [&] { return GetDebitosPeriodo(QString(), QString(), false, inicio, fim); }, "30"},
        {"debits of the day, transfers included",
         [&] { return GetDebitosPeriodo(QString(), QString(), true, inicio, fim); }, "37.25"},
        {"registers 1 and 3", [&] { return GetCreditosPeriodo(QStringLiteral("1, 3"), QString(), true, inicio, fim); },
         "170"},
        {"register 5", [&] { return GetDebitosPeriodo(QStringLiteral("5"), QString(), true, inicio, fim); }, "30"},
        {"payment type CC", [&] { return GetCreditosPeriodo(QString(), QStringLiteral("CC"), true, inicio, fim); },
         "20"},
        {"a date-only end is midnight", [&] { return GetCreditosPeriodo(QString(), QString(), true, inicio, inicio); },
         "100"},
        {"without both dates no date bounds",
         [&] { return GetCreditosPeriodo(QString(), QString(), true, inicio, QDateTime()); }, "1175"},
        {"credits before the day", [&] { return GetCreditosAnteriores(QString(), QString(), inicio); }, "1000"},
        {"credits before noon", [&] { return GetCreditosAnteriores(QString(), QString(), Dt("2024-03-10 12:00:00")); },
         "1100"},
        {"debits before the next day", [&] { return GetDebitosAnteriores(QString(), QString(), Dt("2024-03-11")); },
         "37.25"},
        {"opening balance of the next day", [&] { return GetSaldoAnterior(QString(), QString(), Dt("2024-03-11")); },
         "1132.75"},
        {"balance of the day", [&] { return GetSaldoPeriodo(QString(), QString(), inicio, fim); }, "132.75"},
        {"balance of register 3", [&] { return GetSaldoPeriodo(QStringLiteral("3"), QString(), inicio, fim); },
         "42.75"},
        {"nothing before the zero date", [&] { return GetSaldoAnterior(QString(), QString(), QDateTime()); }, "0"},
        {"no row of the kind",
         [&] { return GetTotalLivroCaixaPeriodo(QStringLiteral("X"), QString(), QString(), inicio, fim, true); }, "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(c.total(), Cur(c.esperado));
    }

    // The opening balance of a day plus that day's balance is the next day's opening balance.
    for (const char *caixas : {"", "1", "3", "5", "1, 3, 5"}) {
        SCOPED_TRACE(caixas);
        const QString conjunto = QString::fromLatin1(caixas);
        for (QDate dia = QDate(2024, 3, 8); dia <= QDate(2024, 3, 12); dia = dia.addDays(1)) {
            SCOPED_TRACE(dia.toString().toStdString());
            const QDateTime d(dia, QTime(0, 0));
            EXPECT_EQ(GetSaldoAnterior(conjunto, QString(), d) +
                          GetSaldoPeriodo(conjunto, QString(), d, QDateTime(dia, QTime(23, 59, 59))),
                      GetSaldoAnterior(conjunto, QString(), d.addDays(1)));
        }
    }
}

TEST_F(FinanceiroTest, ValuesThatAreNoNumbersAreRefused)
{
    for (const char *conjunto : {"1, x", "1; DELETE FROM contas", "1,,3", "1.5"}) {
        SCOPED_TRACE(conjunto);
        EXPECT_THROW(GetCreditosPeriodo(QString::fromLatin1(conjunto), QString(), true, QDateTime(), QDateTime()),
                     Exception);
        EXPECT_THROW(GetSaldoAnterior(QString::fromLatin1(conjunto), QString(), QDateTime()), Exception);
    }
    EXPECT_THROW(GetTotalRecebido(QStringLiteral("1 OR 1=1"), QString(), QDateTime(), QDateTime()), Exception);
    // A payment type is a bound text: it matches no row.
    LivroDeMarco([this](const QString &sql) { Exec(sql); });
    EXPECT_EQ(GetCreditosPeriodo(QString(), QStringLiteral("DI' OR '1'='1"), true, QDateTime(), QDateTime()),
              Currency());
}

struct ContasTotalCase
{
    const char *nome;
    const char *contas; // rows of (tipo, status, idPessoa, dtVencimento, valor, valBaixa, dtBaixa, codTipoPg)
    bool multaJuros;    // MultaJurosRelatorios with grace 2, fine 2 and interest 0,33
    std::function<Currency()> total;
    const char *esperado;
};

QDateTime DiaRelativo(int dias)
{
    return QDateTime(QDate::currentDate().addDays(dias), QTime(0, 0));
}

const ContasTotalCase ContasTotalCases[] = {
    {"overdue ten days with fine and interest", "('C', 'A', 1, CURDATE() - INTERVAL 10 DAY, 100, 0, NULL, 'DI')", true,
     [] { return GetTotalReceberVencido(QString(), QString(), false, DiaRelativo(-400), DiaRelativo(0)); }, "105.30"},
    {"overdue two days: within the grace", "('C', 'A', 1, CURDATE() - INTERVAL 2 DAY, 100, 0, NULL, 'DI')", true,
     [] { return GetTotalReceberVencido(QString(), QString(), false, DiaRelativo(-400), DiaRelativo(0)); }, "100"},
    {"overdue three days: the third day after the due date has begun",
     "('C', 'A', 1, CURDATE() - INTERVAL 3 DAY, 100, 0, NULL, 'DI')", true,
     [] { return GetTotalReceberVencido(QString(), QString(), false, DiaRelativo(-400), DiaRelativo(0)); }, "102.99"},
    {"overdue ten days without the setting", "('C', 'A', 1, CURDATE() - INTERVAL 10 DAY, 100, 0, NULL, 'DI')", false,
     [] { return GetTotalReceberVencido(QString(), QString(), false, DiaRelativo(-400), DiaRelativo(0)); }, "100"},
    {"overdue in the period: the end cut back to yesterday",
     "('C', 'A', 1, CURDATE() - INTERVAL 10 DAY, 100, 0, NULL, 'DI'), ('C', 'A', 1, CURDATE(), 40, 0, NULL, 'DI'), "
     "('C', 'A', 1, CURDATE() - INTERVAL 30 DAY, 7, 0, NULL, 'DI')",
     false, [] { return GetTotalReceberVencido(QString(), QString(), true, DiaRelativo(-20), DiaRelativo(5)); }, "100"},
    {"overdue in a period that starts today: nothing",
     "('C', 'A', 1, CURDATE() - INTERVAL 10 DAY, 100, 0, NULL, 'DI'), ('C', 'A', 1, CURDATE(), 40, 0, NULL, 'DI')",
     false, [] { return GetTotalReceberVencido(QString(), QString(), true, DiaRelativo(0), DiaRelativo(0)); }, "0"},
    {"overdue without dates: every open account", "('C', 'A', 1, CURDATE() + INTERVAL 10 DAY, 100, 0, NULL, 'DI')",
     false, [] { return GetTotalReceberVencido(QString(), QString(), false, QDateTime(), QDateTime()); }, "100"},
    {"due today falls due and is not overdue", "('C', 'A', 1, CURDATE(), 100, 0, NULL, 'DI')", true,
     [] {
         return GetTotalReceberAVencer(QString(), QString(), DiaRelativo(-30), DiaRelativo(30)) * 1000 +
                GetTotalReceberVencido(QString(), QString(), false, DiaRelativo(-30), DiaRelativo(30));
     },
     "100000"},
    {"falling due from a start after today",
     "('C', 'A', 1, CURDATE() + INTERVAL 5 DAY, 100, 0, NULL, 'DI'), ('C', 'A', 1, CURDATE() + INTERVAL 20 DAY, 30, "
     "0, NULL, 'DI'), ('C', 'A', 1, CURDATE() + INTERVAL 50 DAY, 1, 0, NULL, 'DI'), ('C', 'P', 1, CURDATE() + "
     "INTERVAL 20 DAY, 1000, 1000, NOW(), 'DI')",
     false, [] { return GetTotalReceberAVencer(QString(), QString(), DiaRelativo(10), DiaRelativo(40)); }, "30"},
    {"falling due by person, payment type and kind",
     "('C', 'A', 1, CURDATE() + INTERVAL 5 DAY, 100, 0, NULL, 'DI'), ('C', 'A', 4, CURDATE() + INTERVAL 5 DAY, 30, 0, "
     "NULL, 'DI'), ('C', 'A', 4, CURDATE() + INTERVAL 5 DAY, 3, 0, NULL, 'CC'), ('D', 'A', 4, CURDATE() + INTERVAL 5 "
     "DAY, 1000, 0, NULL, 'DI')",
     false,
     [] {
         return GetTotalReceberAVencer(QStringLiteral("4"), QStringLiteral("DI"), DiaRelativo(0), DiaRelativo(30)) +
                GetTotalPagarAVencer(QString(), QString(), DiaRelativo(0), DiaRelativo(30)) * 10;
     },
     "10030"},
    {"paid in March: 31/03 23:59:00 counted, 01/04 00:00:00 not",
     "('C', 'P', 1, '2024-03-31', 100, 60, '2024-03-31 23:59:00', 'DI'), ('C', 'P', 1, '2024-03-31', 100, 40, "
     "'2024-04-01 00:00:00', 'DI'), ('C', 'P', 1, '2024-03-31', 100, 5, '2024-03-01 00:00:00', 'DI'), ('C', 'A', 1, "
     "'2024-03-31', 100, 0, NULL, 'DI')",
     false, [] { return GetTotalRecebido(QString(), QString(), Dt("2024-03-01"), Dt("2024-03-31 10:00:00")); }, "65"},
    {"paid without dates",
     "('C', 'P', 1, '2024-03-31', 100, 60, '2024-03-31 23:59:00', 'DI'), ('D', 'P', 1, "
     "'2024-03-31', 100, 40, '2024-04-01 00:00:00', 'DI')",
     false,
     [] {
         return GetTotalRecebido(QString(), QString(), QDateTime(), QDateTime()) * 10 +
                GetTotalPago(QString(), QString(), QDateTime(), QDateTime());
     },
     "640"},
    {"payables overdue", "('D', 'A', 1, CURDATE() - INTERVAL 10 DAY, 100, 0, NULL, 'DI')", true,
     [] { return GetTotalPagarVencido(QStringLiteral("1"), QString(), false, DiaRelativo(-400), DiaRelativo(0)); },
     "105.30"},
};

TEST_F(FinanceiroTest, AccountTotals)
{
    for (const ContasTotalCase &c : ContasTotalCases) {
        SCOPED_TRACE(c.nome);
        // Every row on register 1 and without a cash account.
        Exec(QStringLiteral("INSERT INTO contas (tipo, status, idPessoa, dtVencimento, valor, valBaixa, dtBaixa, "
                            "codTipoPg, idCaixa, codContasCaixa) SELECT t.*, 1, NULL FROM (VALUES ") +
             QString::fromUtf8(c.contas) + QStringLiteral(") t"));
        if (c.multaJuros) {
            SetCfgBool(*dm->ZConnection, Cfg::contas_MultaJurosRelatorios, true);
            SetCfgInt(*dm->ZConnection, Cfg::contas_DiasAtrazo, 2);
            SetCfgDecimal(*dm->ZConnection, Cfg::contas_multa, Currency(2));
            SetCfgDecimal(*dm->ZConnection, Cfg::contas_juros, Cur("0.33"));
        }
        EXPECT_EQ(c.total(), Cur(c.esperado));
        dm->ZConnection->Rollback();
    }
}

TEST_F(FinanceiroTest, PersonChecks)
{
    Exec(QStringLiteral(
        "INSERT INTO contas (tipo, status, idPessoa, dtVencimento, valor, codTipoPg, idCaixa, codContasCaixa) "
        "SELECT t.*, 'DI', 1, NULL FROM (VALUES ('C', 'A', 1, CURDATE() + INTERVAL 3 DAY, 500), "
        "('D', 'A', 1, CURDATE(), 120), ('C', 'A', 4, CURDATE() + INTERVAL 3 DAY, 500), "
        "('D', 'A', 4, CURDATE() - INTERVAL 1 DAY, 120), ('C', 'P', 4, CURDATE() - INTERVAL 9 DAY, 900), "
        "('C', 'C', 4, CURDATE() - INTERVAL 9 DAY, 900)) t"));
    // Limit 0 is no limit; 500 with 620 open leaves -120.
    EXPECT_EQ(GetLimiteDisponivel(Cliente), Cur("999999999.00"));
    EXPECT_EQ(GetLimiteDisponivel(4), Cur("-120"));
    EXPECT_EQ(GetLimiteDisponivel(12345), Cur("999999999.00"));
    // Due today is not overdue; a payable due yesterday is.
    EXPECT_FALSE(TemContasVencidas(Cliente));
    EXPECT_TRUE(TemContasVencidas(4));
    EXPECT_FALSE(TemContasVencidas(12345));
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

} // namespace Teste_UFinanceiro
