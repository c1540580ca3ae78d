// The cash book after a bank return is written off, read by SQL and held against what the file
// says the bank credited and debited (the banks' layout tables of LeiautesRetornoTeste.h write the
// files and sum them, without the program's reader): the tariff of a fee-debit record of every
// bank; a title settled by hand before its file; two files that share a title; a reload after a
// mended title, after a run that capped an overpaid title and after a run with a fixed date; a
// file of registration confirmations or of fee records only; a title paid above its amount, with
// the file's interest and fine; and two workstations writing one file off at once.
#include "BaseCompletaTeste.h"
#include "ConexaoTeste.h"
#include "LeiautesRetornoTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "TravaTeste.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UUnidadeTrabalho.h"
#include "database/UDM1.h"
#include "finance/URetornoBancarioBaixa.h"
#include "shell/UVariaveisGlobais.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace Teste_URetornoBancarioBaixa {

namespace {

using namespace LeiautesRetornoTeste;

const QString Empresa = QStringLiteral("12.345.678/0001-95");
const QString Cnpj = QStringLiteral("12345678000195");
const QDate Gravacao(2026, 3, 5);
const QDate Credito(2026, 3, 6);
const QDate Vencimento(2026, 3, 16);

QVariant R(const char *valor)
{
    return QVariant::fromValue(Currency::fromSql(QLatin1String(valor)));
}

// ---------------------------------------------------------------- each bank's records

// A title of the file: its account, what it is worth, what was paid and the file's charge,
// interest and fine.
struct Titulo
{
    int conta;
    const char *ocorrencia = "06";
    const char *valor = "100";
    const char *pago = "100";
    const char *tarifa = "0";
    const char *juros = "0";
    const char *multa = "0";
    bool comCredito = true;
};

struct Banco
{
    const char *nome;
    const Leiaute &(*leiaute)();
    std::function<Valores(int numero)> header;
    std::function<Detalhe(const Titulo &)> titulo;
    // A fee-debit record: its code, tariff and other expenses.
    std::function<Detalhe(const char *tarifa, const char *outras)> tarifa;
    Valores trailer;
};

QVariant Data(const Titulo &t)
{
    return t.comCredito ? QVariant(Credito) : QVariant(QDate());
}

// What the title's record of most layouts names alike: the occurrence and its date, the due date
// and what the title is worth.
Valores Ocorrido(const Titulo &t)
{
    return {{"ocorrencia", t.ocorrencia},
            {"dataOcorrencia", Gravacao},
            {"vencimento", Vencimento},
            {"valorTitulo", R(t.valor)}};
}

// Each bank's account of the beneficiary as both its title's and its fee-debit's records name it.
const Valores ContaBradesco = {{"tipoInscricao", 2}, {"inscricao", Cnpj},  {"carteira", 9},      {"agencia", 1234},
                               {"conta", 12345},     {"digitoConta", "6"}, {"carteiraTitulo", 9}};
const Valores ContaItau = {{"tipoInscricao", 2}, {"inscricao", Cnpj}, {"agencia", 2345}, {"conta", 67890}, {"dac", 1}};
const Valores ContaSantander = {
    {"tipoInscricao", 2}, {"inscricao", Cnpj}, {"agencia", 4567}, {"contaMovimento", 13000123}};
const Valores ContaBancoDoBrasil = {
    {"tipoInscricao", 2}, {"inscricao", Cnpj}, {"agencia", 3456}, {"conta", 98766}, {"convenio", 1234567}};
// Caixa's names it in the file's header too, the titles' with their modality.
const Valores ContaCaixa = {{"agencia", 1234}, {"digitoAgencia", 5}, {"codigoBeneficiario", 654321}};

const Banco Bradesco_ = {"bradesco",
                         &LeiautesRetornoTeste::Bradesco,
                         [](int numero) {
                             return Valores{{"codigoEmpresa", 4567890}, {"nomeEmpresa", "PET SHOP AMIGO LTDA"},
                                            {"dataGravacao", Gravacao}, {"densidade", 1600000},
                                            {"avisoBancario", numero},  {"dataCredito", Credito}};
                         },
                         [](const Titulo &t) {
                             return Detalhe{ContaBradesco + Ocorrido(t) +
                                            Valores{{"controleParticipante", t.conta},
                                                    {"nossoNumero", t.conta},
                                                    {"digitoNossoNumero", "1"},
                                                    {"numeroDocumento", t.conta},
                                                    {"bancoCobrador", 237},
                                                    {"agenciaCobradora", 1234},
                                                    {"despesasCobranca", R(t.tarifa)},
                                                    {"valorPago", R(t.pago)},
                                                    {"jurosMora", R(t.juros)},
                                                    {"dataCredito", Data(t)}}};
                         },
                         [](const char *tarifa, const char *outras) {
                             return Detalhe{ContaBradesco + Valores{{"ocorrencia", "28"},
                                                                    {"dataOcorrencia", Gravacao},
                                                                    {"despesasCobranca", R(tarifa)},
                                                                    {"outrasDespesas", R(outras)},
                                                                    {"motivos", "13"}}};
                         },
                         {}};

const Banco Itau_ = {
    "itau",
    &Itau,
    [](int numero) {
        return Valores{{"agencia", 2345},
                       {"conta", 67890},
                       {"dac", 1},
                       {"nomeEmpresa", "PET SHOP AMIGO LTDA"},
                       {"dataGeracao", Gravacao},
                       {"densidade", 1600},
                       {"numeroArquivo", numero},
                       {"dataCredito", Credito}};
    },
    [](const Titulo &t) {
        return Detalhe{ContaItau + Ocorrido(t) +
                       Valores{{"usoEmpresa", t.conta},
                               {"nossoNumero", t.conta},
                               {"carteira", 109},
                               {"nossoNumero2", t.conta},
                               {"codigoCarteira", "I"},
                               {"numeroDocumento", t.conta},
                               {"nossoNumero3", t.conta},
                               {"banco", 341},
                               {"tarifa", R(t.tarifa)},
                               {"valorPrincipal", R(t.pago)},
                               {"jurosMora", R(t.juros)},
                               {"dataCredito", Data(t)}}};
    },
    // "Tarifa de aviso de cobrança" (26); Itaú has no field of other expenses.
    [](const char *tarifa, const char *) {
        return Detalhe{ContaItau + Valores{{"ocorrencia", "26"}, {"dataOcorrencia", Gravacao}, {"tarifa", R(tarifa)}}};
    },
    {}};

const Banco Santander_ = {"santander",
                          &Santander,
                          [](int) {
                              return Valores{{"agencia", 4567},
                                             {"contaMovimento", 13000123},
                                             {"contaCobranca", 13000123},
                                             {"nomeBeneficiario", "PET SHOP AMIGO LTDA"},
                                             {"dataGravacao", Gravacao}};
                          },
                          [](const Titulo &t) {
                              return Detalhe{ContaSantander + Ocorrido(t) +
                                             Valores{{"contaCobranca", 13000123},
                                                     {"nossoNumero", t.conta},
                                                     {"carteira", 5},
                                                     {"seuNumero", t.conta},
                                                     {"tarifa", R(t.tarifa)},
                                                     {"valorRecebido", R(t.pago)},
                                                     {"jurosMora", R(t.juros)},
                                                     {"dataCredito", Data(t)}}};
                          },
                          // "Custas de cartório" (24): the tariff and the notary's costs as other expenses.
                          [](const char *tarifa, const char *outras) {
                              return Detalhe{ContaSantander + Valores{{"ocorrencia", "24"},
                                                                      {"dataOcorrencia", Gravacao},
                                                                      {"tarifa", R(tarifa)},
                                                                      {"outrasDespesas", R(outras)}}};
                          },
                          {}};

const Banco Sicredi_ = {"sicredi",
                        &Sicredi,
                        [](int numero) {
                            return Valores{{"codigoBeneficiario", 54321},
                                           {"cpfCnpj", Cnpj},
                                           {"dataGravacao", Gravacao},
                                           {"numeroRetorno", numero},
                                           {"versao", "2.00"}};
                        },
                        // The number: year, byte and the sequence of five (the account).
                        [](const Titulo &t) {
                            return Detalhe{Ocorrido(t) + Valores{{"tipoCobranca", "A"},
                                                                 {"nossoNumero", 26200000 + t.conta},
                                                                 {"digitoNossoNumero", 1},
                                                                 {"seuNumero", t.conta},
                                                                 {"despesasCobranca", R(t.tarifa)},
                                                                 {"valorPago", R(t.pago)},
                                                                 {"juros", R(t.juros)},
                                                                 {"multa", R(t.multa)},
                                                                 {"dataPrevistaLancamento", Data(t)}}};
                        },
                        // "Tarifa" (28) with Sicredi's reasons in letters and digits (B3: registration).
                        [](const char *tarifa, const char *outras) {
                            return Detalhe{{{"ocorrencia", "28"},
                                            {"dataOcorrencia", Gravacao},
                                            {"despesasCobranca", R(tarifa)},
                                            {"custasProtesto", R(outras)},
                                            {"motivos", "B3"}}};
                        },
                        {{"codigoBeneficiario", 54321}}};

const Banco BancoDoBrasil_ = {
    "banco do brasil",
    &BancoDoBrasil,
    [](int numero) {
        return Valores{{"agencia", 3456},
                       {"digitoAgencia", "7"},
                       {"conta", 98766},
                       {"digitoConta", "4"},
                       {"nomeCedente", "PET SHOP AMIGO LTDA"},
                       {"dataGravacao", Gravacao},
                       {"sequencialRetorno", numero},
                       {"convenioLider", 1234567}};
    },
    [](const Titulo &t) {
        return Detalhe{ContaBancoDoBrasil +
                           Valores{{"digitoAgencia", "7"},
                                   {"digitoConta", "4"},
                                   {"nossoNumero", QStringLiteral("1234567%1").arg(t.conta, 10, 10, QLatin1Char('0'))},
                                   {"carteira", 17},
                                   {"comando", t.ocorrencia},
                                   {"dataLiquidacao", Gravacao},
                                   {"numeroTitulo", t.conta},
                                   {"vencimento", Vencimento},
                                   {"valorTitulo", R(t.valor)},
                                   {"dataCredito", Data(t)},
                                   {"tarifa", R(t.tarifa)},
                                   {"valorRecebido", R(t.pago)},
                                   {"jurosMora", R(t.juros)}},
                       {},
                       QStringLiteral("7")};
    },
    // "Despesas de Protesto" (96): the tariff and the costs as other expenses.
    [](const char *tarifa, const char *outras) {
        return Detalhe{ContaBancoDoBrasil + Valores{{"comando", "96"},
                                                    {"dataLiquidacao", Gravacao},
                                                    {"tarifa", R(tarifa)},
                                                    {"outrasDespesas", R(outras)}},
                       {},
                       QStringLiteral("7")};
    },
    {}};

const Banco Caixa_ = {
    "caixa",
    &Caixa,
    [](int numero) {
        return Valores{{"tipoInscricao", 2}, {"inscricao", Cnpj}} + ContaCaixa +
               Valores{{"nomeEmpresa", "PET SHOP AMIGO LTDA"}, {"dataGeracao", Gravacao}, {"nsa", numero}};
    },
    [](const Titulo &t) {
        return Detalhe{ContaCaixa + Valores{{"modalidade", 14},
                                            {"codigoMovimento", t.ocorrencia},
                                            {"nossoNumero", t.conta},
                                            {"numeroDocumento", t.conta},
                                            {"vencimento", Vencimento},
                                            {"valorTitulo", R(t.valor)},
                                            {"tarifa", R(t.tarifa)}},
                       {{"jurosMultaEncargos", R(t.juros)},
                        {"valorPago", R(t.pago)},
                        {"dataOcorrencia", Gravacao},
                        {"dataCredito", Data(t)}}};
    },
    // "Débito de Tarifas/Custas" (28): the tariff in T, the other expenses in U.
    [](const char *tarifa, const char *outras) {
        return Detalhe{
            ContaCaixa +
                Valores{{"modalidade", 14}, {"codigoMovimento", "28"}, {"tarifa", R(tarifa)}, {"motivos", "13"}},
            {{"outrasDespesas", R(outras)}, {"dataOcorrencia", Gravacao}}};
    },
    {}};

QByteArray Arquivo(const Banco &b, const QList<Titulo> &titulos,
                   const QList<QPair<const char *, const char *>> &tarifas = {}, int numero = 1)
{
    QList<Detalhe> d;
    for (const Titulo &t : titulos) {
        d << b.titulo(t);
    }
    for (const auto &t : tarifas) {
        d << b.tarifa(t.first, t.second);
    }
    const QByteArray dados = Escrever(b.leiaute(), b.header(numero), d, b.trailer);
    QStringList faltas;
    Ler(b.leiaute(), dados, &faltas);
    EXPECT_TRUE(faltas.isEmpty()) << b.nome << ": " << faltas.join(QStringLiteral("; ")).toStdString();
    return dados;
}

Currency Dinheiro(const QString &texto)
{
    return Currency::fromSql(texto.isEmpty() ? QStringLiteral("0") : texto);
}

// ---------------------------------------------------------------- the fixture

class RetornoBaixaTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        CriarBaseDaSuite(
            home, schema, QStringLiteral("_ret"),
            {
                "INSERT INTO pessoas (idPessoa, razaoSocial) VALUES (20, 'JOÃO DA SILVA')",
                "INSERT INTO tipo_pg (codTipoPg, descricao) VALUES ('15', 'BOLETO')",
                "INSERT INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento) VALUES "
                "('1.01', 'RECEBIMENTOS', 'L', 'C'), ('2.01', 'TARIFAS BANCARIAS', 'L', 'D')",
                "INSERT INTO acesso_operadores (idOperador, nomeExibicao) VALUES (1, 'MARIA')",
                "INSERT INTO caixas (idCaixa, tipo, descricao, codBanco, layout, agencia, conta, codigoCedente, "
                "convenio, cnpj) VALUES "
                "(1, 'C', 'CAIXA 1', NULL, 0, NULL, NULL, NULL, NULL, NULL), "
                "(10, 'B', 'BRADESCO', '237', 0, '01234-5', '0012345-6', '4567890', '', '12.345.678/0001-95'), "
                "(12, 'B', 'BB', '1', 0, '3456-7', '98766-0', '', '1234567', '12.345.678/0001-95'), "
                "(13, 'B', 'SICREDI', '748', 0, '0101-02', '', '54321', '', '12.345.678/0001-95'), "
                "(14, 'B', 'CAIXA', '104', 1, '01234-5', '', '654321', '', '12.345.678/0001-95'), "
                "(15, 'B', 'ITAU', '341', 0, '2345', '67890-1', '', '', '12.345.678/0001-95'), "
                "(16, 'B', 'SANTANDER', '033', 0, '4567', '13000123-4', '', '', '12.345.678/0001-95')",
            });
    }
    static void TearDownTestSuite() { RemoverBaseDaSuite(schema); }

    void SetUp() override
    {
        REQUIRE_TEST_DB();
        for (const char *t : {"retornos_bancarios", "livro_caixa", "diferenca", "contas"}) {
            TestDb::ExecOn(Outra(), QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        }
        presenter = &ScriptedPresenter::Install();
        dm = Modulo();
        IdOperadorLogado = QStringLiteral("1");
    }
    void TearDown() override
    {
        if (dm && dm->ZConnection->Connected()) {
            dm->ZConnection->Rollback();
        }
        dm.reset();
        IdOperadorLogado.clear();
    }

    // Each case of a table from empty tables, on a data module of its own.
    void Recomecar()
    {
        TearDown();
        SetUp();
    }

    static std::unique_ptr<TDM1> Modulo()
    {
        auto m = std::make_unique<TDM1>();
        m->TimerReconect->stop();
        ConfigureTestConexao(*m->ZConnection, schema);
        m->ZConnection->Connect();
        m->CriaUpdateSQL();
        return m;
    }

    // What another workstation reads: only what was committed.
    static QSqlDatabase Outra() { return TestDb::SchemaConnection(QStringLiteral("ret_outra"), schema); }
    static QString Ler(const QString &sql) { return TestDb::Valor(Outra(), sql); }
    static QStringList Linhas(const QString &sql) { return TestDb::Linhas(Outra(), sql); }

    // A committed open receivable of the customer, its number the title's.
    static void Conta(int id, const char *valor, const char *status = "A")
    {
        TestDb::ExecOn(Outra(),
                       QStringLiteral("INSERT INTO contas (idConta, tpOrigem, tipo, status, idPessoa, parcela, "
                                      "qtdeParcelas, historico, codContasCaixa, dtLancamento, dtVencimento, valor, "
                                      "codTipoPg, idCaixa) VALUES (%1, '-', 'C', '%2', 20, 1, 1, 'MENSALIDADE', "
                                      "'1.01', '2026-02-01 10:00:00', '2026-03-16', %3, '15', 1)")
                           .arg(id)
                           .arg(QLatin1String(status), QLatin1String(valor)));
    }

    static TPedidoBaixaRetorno Pedido()
    {
        TPedidoBaixaRetorno p;
        p.CodTipoPg = QStringLiteral("15");
        p.IdCaixa = 1;
        p.CodContasCaixaTaxa = QStringLiteral("2.01");
        p.IdOperador = 1;
        return p;
    }

    // The file loaded and written off in a unit of work of its own, committed: how many were
    // settled (-1 and a failure when the run raised).
    int Rodar(TDM1 &m, const QByteArray &dados, const TPedidoBaixaRetorno &p = Pedido())
    {
        TBaixaRetorno r(&m);
        EXPECT_TRUE(r.Carregar(dados, Empresa)) << r.Mensage.toStdString();
        TUnidadeTrabalho u(*m.ZConnection);
        try {
            const int n = r.Baixar(p);
            u.Confirmar();
            ultimaTaxa = r.Totais.Taxa;
            return n;
        } catch (const Exception &e) {
            u.Desfazer();
            ADD_FAILURE() << e.message().toStdString();
            return -1;
        }
    }
    int Rodar(const QByteArray &dados, const TPedidoBaixaRetorno &p = Pedido()) { return Rodar(*dm, dados, p); }

    // The cash book of the bank's charges and of what was credited, as committed.
    static Currency Debitado()
    {
        return Dinheiro(Ler(QStringLiteral(
            "SELECT SUM(valor) FROM livro_caixa WHERE tipo = 'D' AND historico = 'COBRANÇA TAXA BOLETO'")));
    }
    static int LancamentosDeTaxa()
    {
        return Ler(QStringLiteral("SELECT COUNT(*) FROM livro_caixa WHERE historico = 'COBRANÇA TAXA BOLETO'")).toInt();
    }
    static Currency Creditado()
    {
        return Dinheiro(Ler(QStringLiteral("SELECT SUM(valor) FROM livro_caixa WHERE tipo = 'C'")));
    }

    static inline std::unique_ptr<QTemporaryDir> home;
    static inline QString schema;
    ScriptedPresenter *presenter = nullptr;
    std::unique_ptr<TDM1> dm;
    Currency ultimaTaxa;
};

const Banco *const bancos[] = {&Bradesco_, &Itau_, &Santander_, &Sicredi_, &BancoDoBrasil_, &Caixa_};

// ---------------------------------------------------------------- the tests

// A file with a paid title and a fee-debit record, in every bank's layout: the screen's "Taxa"
// and the cash book's charge are what the file says the bank debited (the title's charge and the
// record's tariff and other expenses), the credits what it says the bank credited.
TEST_F(RetornoBaixaTest, TarifaDoRegistroDeDebito)
{
    for (const Banco *b : bancos) {
        SCOPED_TRACE(b->nome);
        Recomecar();
        Conta(101, "100.00");
        const QByteArray dados = Arquivo(*b, {{101, "06", "100", "100", "1"}}, {{"3", "0.75"}});
        const Movimento m = Somar(b->leiaute(), dados);
        ASSERT_EQ(1, m.liquidados);
        EXPECT_EQ(1, Rodar(dados));
        EXPECT_EQ(m.debitado, ultimaTaxa);
        EXPECT_EQ(m.debitado, Debitado());
        EXPECT_EQ(1, LancamentosDeTaxa());
        EXPECT_EQ(m.creditado, Creditado());
        EXPECT_EQ(QStringLiteral("P"), Ler(QStringLiteral("SELECT status FROM contas WHERE idConta = 101")));
        EXPECT_EQ(QStringList({QStringLiteral("D|2.01|1|15")}),
                  Linhas(QStringLiteral("SELECT tipo, codContasCaixa, idCaixa, codTipoPg FROM livro_caixa WHERE "
                                        "historico = 'COBRANÇA TAXA BOLETO'")));
    }
}

// A title of the file settled by hand on its credit date with its amount: the file's charges are
// still booked when the file is written off, and only the other title is settled.
TEST_F(RetornoBaixaTest, TituloBaixadoAMaoAntesDoArquivo)
{
    Conta(101, "100.00");
    Conta(102, "50.00");
    TestDb::ExecOn(Outra(), QStringLiteral("UPDATE contas SET status = 'P', dtBaixa = '2026-03-06 00:00:00', "
                                           "valBaixa = 100 WHERE idConta = 101"));
    const QByteArray dados = Arquivo(Bradesco_, {{101, "06", "100", "100", "2"}, {102, "06", "50", "50", "1.2"}});
    EXPECT_EQ(1, Rodar(dados));
    EXPECT_EQ(Currency::fromSql(QStringLiteral("3.20")), Somar(Bradesco(), dados).debitado);
    EXPECT_EQ(Somar(Bradesco(), dados).debitado, Debitado());
    // Only what this run settled is credited here: 101 was credited when it was settled by hand.
    EXPECT_EQ(Currency(50), Creditado());
}

// Two files that share a title: the second's charges are booked too, each file's once, and the
// shared title is settled by the first alone.
TEST_F(RetornoBaixaTest, DoisArquivosSobrepostos)
{
    for (const Banco *b : {&Bradesco_, &Caixa_}) {
        SCOPED_TRACE(b->nome);
        Recomecar();
        Conta(101, "100.00");
        Conta(102, "50.00");
        Conta(103, "30.00");
        const QByteArray primeiro =
            Arquivo(*b, {{101, "06", "100", "100", "2"}, {102, "06", "50", "50", "1.2"}}, {}, 1);
        const QByteArray segundo =
            Arquivo(*b, {{102, "06", "50", "50", "1.2"}, {103, "06", "30", "30", "0.8"}}, {{"1", "0"}}, 2);
        EXPECT_EQ(2, Rodar(primeiro));
        EXPECT_EQ(1, Rodar(segundo));
        EXPECT_EQ(Somar(b->leiaute(), primeiro).debitado + Somar(b->leiaute(), segundo).debitado, Debitado());
        EXPECT_EQ(2, LancamentosDeTaxa());
        EXPECT_EQ(Currency(180), Creditado());
        EXPECT_EQ(QStringLiteral("2"), Ler(QStringLiteral("SELECT COUNT(*) FROM retornos_bancarios")));
    }
}

// A file loaded again after a short-paid title was mended: the mended title is settled and the
// file's charges stay booked once, whatever the first run did: settled a title on its credit
// date, capped an overpaid one, or settled on a fixed date ("Usar Data Fixa").
TEST_F(RetornoBaixaTest, RecargaDepoisDeContaCorrigida)
{
    struct Caso
    {
        const char *nome;
        const char *pago101;
        bool dataFixa;
    };
    const Caso casos[] = {
        {"na data do crédito", "100", false}, {"pago a mais", "105", false}, {"com data fixa", "100", true}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Recomecar();
        Conta(101, "100.00");
        Conta(102, "80.00");
        const QByteArray dados =
            Arquivo(Bradesco_, {{101, "06", "100", c.pago101, "0.5"}, {102, "06", "80", "79.99", "0.4"}});
        TPedidoBaixaRetorno p = Pedido();
        p.UsarDataFixa = c.dataFixa;
        p.DataFixa = QDate(2026, 3, 9);
        EXPECT_EQ(1, Rodar(dados, p));
        EXPECT_EQ(QStringLiteral("A"), Ler(QStringLiteral("SELECT status FROM contas WHERE idConta = 102")));
        TestDb::ExecOn(Outra(), QStringLiteral("UPDATE contas SET valor = 79.99 WHERE idConta = 102"));
        EXPECT_EQ(1, Rodar(dados, p));
        EXPECT_EQ(QStringLiteral("P"), Ler(QStringLiteral("SELECT status FROM contas WHERE idConta = 102")));
        // A third time settles nothing and books nothing.
        EXPECT_EQ(0, Rodar(dados, p));
        EXPECT_EQ(Currency::fromSql(QStringLiteral("0.90")), Debitado());
        EXPECT_EQ(1, LancamentosDeTaxa());
        EXPECT_EQ(Somar(Bradesco(), dados).creditado, Creditado());
        if (c.dataFixa) {
            EXPECT_EQ(QStringLiteral("2026-03-09"),
                      Ler(QStringLiteral("SELECT DATE(dtBaixa) FROM contas WHERE idConta = 101")));
        }
    }
}

// A file that settles nothing still books what the bank debited: registration confirmations
// (occurrence 02 with the tariff at 176-188; movement 02 with it in segment T) or fee records
// only; once.
TEST_F(RetornoBaixaTest, ArquivoQueNaoBaixaNada)
{
    struct Caso
    {
        const char *nome;
        const Banco *banco;
        QList<Titulo> titulos;
        QList<QPair<const char *, const char *>> tarifas;
    };
    const QList<Caso> casos = {
        {"bradesco, confirmações", &Bradesco_, {{101, "02", "100", "0", "1.3"}, {102, "02", "50", "0", "1.3"}}, {}},
        {"caixa, confirmações", &Caixa_, {{101, "02", "100", "0", "1.1"}}, {}},
        {"sicredi, confirmação", &Sicredi_, {{101, "02", "100", "0", "0.9"}}, {}},
        {"bradesco, só tarifas", &Bradesco_, {}, {{"4", "0"}, {"2.5", "6.4"}}},
        {"itaú, só tarifas", &Itau_, {}, {{"3.2", "0"}}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Recomecar();
        Conta(101, "100.00");
        Conta(102, "50.00");
        const QByteArray dados = Arquivo(*c.banco, c.titulos, c.tarifas);
        const Movimento m = Somar(c.banco->leiaute(), dados);
        ASSERT_GT(m.debitado, Currency());
        EXPECT_EQ(0, Rodar(dados));
        EXPECT_EQ(m.debitado, Debitado());
        EXPECT_EQ(0, Rodar(dados));
        EXPECT_EQ(1, LancamentosDeTaxa());
        EXPECT_EQ(Currency(), Creditado());
        EXPECT_EQ(QStringLiteral("A|A"),
                  Linhas(QStringLiteral("SELECT status FROM contas ORDER BY idConta")).join(QLatin1Char('|')));
    }
}

// A title paid above its amount: the file's interest and fine are booked as such, the rest is
// the customer's credit, and the cash book holds what the bank credited.
TEST_F(RetornoBaixaTest, TituloPagoAMais)
{
    struct Caso
    {
        const char *nome;
        const Banco *banco;
        Titulo titulo;
        const char *baixa; // valBaixa|valJuros|valMulta
        const char *credito;
    };
    const Caso casos[] = {
        {"bradesco, juros e excesso", &Bradesco_, {101, "06", "100", "107.5", "1", "2.5"}, "102.50|2.50|0.00", "5.00"},
        {"bradesco, só excesso", &Bradesco_, {101, "06", "100", "100.4", "1"}, "100.00|0.00|0.00", "0.40"},
        {"sicredi, juros, multa e excesso",
         &Sicredi_,
         {101, "06", "100", "105", "1", "1", "2"},
         "103.00|1.00|2.00",
         "2.00"},
        {"caixa, encargos e excesso", &Caixa_, {101, "06", "100", "104", "1", "3"}, "103.00|3.00|0.00", "1.00"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Recomecar();
        Conta(101, "100.00");
        const QByteArray dados = Arquivo(*c.banco, {c.titulo});
        EXPECT_EQ(1, Rodar(dados));
        EXPECT_EQ(QString::fromLatin1(c.baixa),
                  Ler(QStringLiteral("SELECT CONCAT_WS('|', valBaixa, valJuros, valMulta) FROM contas WHERE idConta = "
                                     "101")));
        EXPECT_EQ(Somar(c.banco->leiaute(), dados).creditado, Creditado());
        EXPECT_EQ(QStringList({QStringLiteral("20|C|%1|2026-03-06").arg(QLatin1String(c.credito))}),
                  Linhas(QStringLiteral("SELECT idPessoa, tipo, ROUND(vValor, 2), dtBase FROM diferenca")));
        EXPECT_EQ(
            QStringList(
                {QStringLiteral("C|%1|1.01|%2").arg(QLatin1String(c.credito), TBaixaRetorno::HistoricoExcesso(101))}),
            Linhas(QStringLiteral("SELECT tipo, valor, codContasCaixa, historico FROM livro_caixa WHERE "
                                  "historico LIKE 'CRÉDITO DO CLIENTE%'")));
    }
}

// Two workstations write one file off at the same moment: the second waits for the first one's
// unit of work; when that commits, the second books nothing and settles nothing; when it rolls
// back, the second books the file's charges and settles its titles. Once either way.
TEST_F(RetornoBaixaTest, DuasEstacoesAoMesmoTempo)
{
    struct Caso
    {
        const char *nome;
        bool comTitulo;
        bool primeiraConfirma;
    };
    const Caso casos[] = {{"só tarifas, a primeira confirma", false, true},
                          {"com título, a primeira confirma", true, true},
                          {"com título, a primeira desfaz", true, false}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Recomecar();
        Conta(101, "100.00");
        const QByteArray dados = c.comTitulo ? Arquivo(Bradesco_, {{101, "06", "100", "100", "1"}}, {{"3", "0"}})
                                             : Arquivo(Bradesco_, {{101, "02", "100", "0", "1"}}, {{"3", "0"}});
        const Movimento m = Somar(Bradesco(), dados);

        TBaixaRetorno primeira(dm.get());
        ASSERT_TRUE(primeira.Carregar(dados, Empresa)) << primeira.Mensage.toStdString();
        auto unidade = std::make_unique<TUnidadeTrabalho>(*dm->ZConnection);
        EXPECT_EQ(c.comTitulo ? 1 : 0, primeira.Baixar(Pedido()));

        std::atomic<qint64> sessao{0};
        std::atomic<bool> acabou{false};
        int baixadas = -1;
        QString erro;
        std::unique_ptr<QThread> outra(QThread::create([&] {
            try {
                const std::unique_ptr<TDM1> dm2 = Modulo();
                sessao = TravaTeste::IdSessao(dm2->ZConnection->Db());
                TBaixaRetorno segunda(dm2.get());
                if (!segunda.Carregar(dados, Empresa)) {
                    erro = segunda.Mensage;
                } else {
                    TUnidadeTrabalho u(*dm2->ZConnection);
                    baixadas = segunda.Baixar(Pedido());
                    u.Confirmar();
                }
            } catch (const Exception &e) {
                erro = e.message();
            }
            acabou = true;
        }));
        outra->start();
        QSqlDatabase observador = TestDb::SchemaConnection(QStringLiteral("ret_observador"), schema);
        while (sessao == 0 && !acabou) {
            QThread::msleep(10);
        }
        EXPECT_TRUE(TravaTeste::AguardarSessao(observador, sessao, [&] { return acabou.load(); }))
            << "the second workstation did not wait for the first";
        if (c.primeiraConfirma) {
            unidade->Confirmar();
        } else {
            unidade->Desfazer();
        }
        unidade.reset();
        outra->wait();
        EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
        EXPECT_EQ(c.primeiraConfirma || !c.comTitulo ? 0 : 1, baixadas);
        EXPECT_EQ(m.debitado, Debitado());
        EXPECT_EQ(1, LancamentosDeTaxa());
        EXPECT_EQ(QStringLiteral("1"), Ler(QStringLiteral("SELECT COUNT(*) FROM retornos_bancarios")));
        EXPECT_EQ(m.creditado, Creditado());
        if (c.comTitulo) {
            EXPECT_EQ(QStringLiteral("P"), Ler(QStringLiteral("SELECT status FROM contas WHERE idConta = 101")));
        }
    }
}

// The file's record: the bank account, the file as its header names it, the digest and the
// charges' row it booked.
TEST_F(RetornoBaixaTest, RegistroDoArquivo)
{
    Conta(101, "100.00");
    const QByteArray dados = Arquivo(Bradesco_, {{101, "06", "100", "100", "1.5"}}, {}, 37);
    TBaixaRetorno r(dm.get());
    ASSERT_TRUE(r.Carregar(dados, Empresa));
    TUnidadeTrabalho u(*dm->ZConnection);
    r.Baixar(Pedido());
    u.Confirmar();
    EXPECT_EQ(QStringList({QStringLiteral("%1|10|237|00000000000004567890|37|2026-03-05|1.50|1|1").arg(r.Digest())}),
              Linhas(QStringLiteral("SELECT b.digest, b.idCaixa, b.codBanco, b.codigoCedente, b.numeroArquivo, "
                                    "b.dtArquivo, b.valorTaxa, b.idOperador, COUNT(l.idLivroCaixa) FROM "
                                    "retornos_bancarios b JOIN livro_caixa l ON l.idLivroCaixa = b.idLivroCaixa AND "
                                    "l.valor = b.valorTaxa GROUP BY b.idRetornoBancario")));
}

} // namespace

} // namespace Teste_URetornoBancarioBaixa
