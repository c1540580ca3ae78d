// The return readers against the return files in tests/finance/retornos, each written by the
// banks' layout tables of LeiautesRetornoTeste.h from its description below (the files must be
// exactly what the tables give, and the tables' oracle must find every field in form): what each
// file's header names (bank, agency, account, beneficiary code, agreement, CPF/CNPJ, the file's
// number and date) and its titles' fields, the charge of a fee-debit record where each bank
// writes it; then a bounded loop of truncated and mutated copies of every file, each bad one an
// error result and none a crash.
#include "LeiautesRetornoTeste.h"
#include "finance/URetornoBancario.h"
#include "finance/URetornoBancarioBaixa.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <iterator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Teste_URetornoBancario {

namespace {

using namespace LeiautesRetornoTeste;

// Uses the source path compiled into __FILE__, so the fixtures are read from the source tree and
// need no copy step. The tree must still exist, at the path known at build time, where the tests
// run; a relative __FILE__ is resolved against the working directory.
QString Pasta()
{
    return QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath(QStringLiteral("retornos"));
}

// Opened without the Text flag so that CR LF arrives untouched on every platform; the offsets used
// in the tests below count both bytes. The check is EXPECT because an ASSERT cannot be used in a
// function that returns a value. A file that fails to open therefore gives an empty array, and the
// caller's own check on Ok then stops its test.
QByteArray Arquivo(const char *nome)
{
    QFile f(QDir(Pasta()).filePath(QLatin1String(nome)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    return f.readAll();
}

// Takes the amount as decimal text with a point, so that values such as "79.99" reach Currency
// without passing through a binary floating point number and can be compared for equality.
Currency Reais(const char *valor)
{
    return Currency::fromSql(QLatin1String(valor));
}

// Wraps the amount so that it can stand in a Valores list beside numbers, strings and dates.
QVariant R(const char *valor)
{
    return QVariant::fromValue(Reais(valor));
}

// The written, credited and due dates are three different days, so a reader that took one of these
// fields for another would fail. The fixture files contain them, and the expected values below
// repeat some as literals, so a change here needs both brought into line.
const QDate Gravacao(2026, 3, 5);
const QDate Credito(2026, 3, 6);
const QDate Vencimento(2026, 3, 16);
// Digits without punctuation, as the records hold it. The checks on InscricaoCedente repeat this
// number as a literal, and outrocnpj.ret replaces it in its detail with another one.
const QString Cnpj = QStringLiteral("12345678000195");

// ---------------------------------------------------------------- the files, field by field

Valores HeaderBradesco(const char *codigoEmpresa = "4567890")
{
    // The header identifies the company by its code alone, with no agency, account or CNPJ. The
    // default 4567890 comes back from the reader as 00000000000004567890, filled with zeros to
    // twenty digits. avisoBancario is the value expected later as the file's number.
    return {{"codigoEmpresa", codigoEmpresa},
            {"nomeEmpresa", "PET SHOP AMIGO LTDA"},
            {"dataGravacao", Gravacao},
            {"densidade", "1600000"},
            {"avisoBancario", 1},
            {"dataCredito", Credito}};
}

// A Bradesco title: its account's number is its nosso número and its document.
Detalhe TituloBradesco(int conta, const char *ocorrencia, const char *valor, const char *pago, const char *tarifa = "0",
                       QDate credito = Credito, const QString &inscricao = Cnpj)
{
    // The parameter conta feeds the nosso número, the document and the participant's control,
    // while the account field itself stays 12345. For 101, tituloNoBanco is the number filled to
    // eleven digits followed by the check digit 1: 000000001011. An invalid QDate passed as
    // credito stands for a record without a credit date.
    const QString numero = QString::number(conta);
    return {{{"tipoInscricao", 2},
             {"inscricao", inscricao},
             {"carteira", 9},
             {"agencia", 1234},
             {"conta", 12345},
             {"digitoConta", "6"},
             {"controleParticipante", numero},
             {"nossoNumero", numero},
             {"digitoNossoNumero", "1"},
             {"carteiraTitulo", 9},
             {"ocorrencia", ocorrencia},
             {"dataOcorrencia", Gravacao},
             {"numeroDocumento", numero},
             {"tituloNoBanco", numero.rightJustified(11, QLatin1Char('0')) + QStringLiteral("1")},
             {"vencimento", Vencimento},
             {"valorTitulo", R(valor)},
             {"bancoCobrador", 237},
             {"agenciaCobradora", 1234},
             {"despesasCobranca", R(tarifa)},
             {"valorPago", R(pago)},
             {"dataCredito", credito}}};
}

// Bradesco's fee-debit record (occurrence 28): no title, the tariff at 176-188 with its reason.
Detalhe TarifaBradesco(const char *tarifa, const char *motivo = "13")
{
    // No nossoNumero, valorPago or dataCredito is given. The row for taxa.ret shows what must come
    // of that: a nosso número of eleven zeros, a received amount of zero and an invalid credit
    // date.
    return {{{"tipoInscricao", 2},
             {"inscricao", Cnpj},
             {"carteira", 9},
             {"agencia", 1234},
             {"conta", 12345},
             {"digitoConta", "6"},
             {"digitoNossoNumero", "1"},
             {"carteiraTitulo", 9},
             {"ocorrencia", "28"},
             {"dataOcorrencia", Gravacao},
             {"bancoCobrador", 237},
             {"agenciaCobradora", 1234},
             {"despesasCobranca", R(tarifa)},
             {"motivos", motivo}}};
}

// Overrides fields of a ready record by name. The record is taken by value, so the caller's copy
// is not changed.
Detalhe Com(Detalhe d, const Valores &mais)
{
    // A name already present has its value replaced where it stands, and a new name is appended.
    // Adding motivos to a TarifaBradesco record thus replaces its "13", while outrasDespesas
    // becomes a new field. Without the search the list would hold the same name twice.
    for (const auto &m : mais) {
        bool achou = false;
        for (auto &c : d.campos) {
            if (c.first == m.first) {
                c.second = m.second;
                achou = true;
            }
        }
        if (!achou) {
            d.campos << m;
        }
    }
    return d;
}

// Ties a fixture's file name to the layout that checks it and to the function that writes it.
struct Fixo
{
    const char *arquivo;
    // A pointer to the function that returns the table, not the table itself, so building this
    // array does not touch the layouts.
    const Leiaute &(*leiaute)();
    // Called when a test needs the bytes, so the file's contents are not built during static
    // initialisation.
    std::function<QByteArray()> escrever;
};

// The source of the files on disk: a change to a description here makes ArquivosSaoOsDoLeiaute
// fail until the files are written again. The order and contents of a file's details also matter
// to the tests that pick titles by index.
const Fixo fixos[] = {
    {"bradesco.ret", &LeiautesRetornoTeste::Bradesco,
     [] {
         // Eight details, read back as list indexes 0 to 7. Index 1 is paid one centavo short
         // (79.99 of 80), index 2 is paid 102.5 for 100 plus 2.5 of interest, and index 5 is the
         // fee debit. Index 6 names title 101 a second time, with occurrence 14 and a new due
         // date, and index 7 is rejected for two reasons written together as "0845".
         return Escrever(
             Bradesco(), HeaderBradesco(),
             {TituloBradesco(101, "06", "150", "150", "2"), TituloBradesco(102, "06", "80", "79.99", "0.3"),
              Com(TituloBradesco(103, "06", "100", "102.5"), {{"jurosMora", R("2.5")}}),
              TituloBradesco(104, "06", "50", "50"), TituloBradesco(105, "06", "60", "60"), TarifaBradesco("5"),
              Com(TituloBradesco(101, "14", "150", "0", "0", QDate()), {{"vencimento", QDate(2026, 3, 30)}}),
              Com(TituloBradesco(107, "03", "45", "0", "0", QDate()), {{"motivos", "0845"}})});
     }},
    {"curto.ret", &LeiautesRetornoTeste::Bradesco,
     [] { return Escrever(Bradesco(), HeaderBradesco(), {TituloBradesco(123, "06", "10", "10")}); }},
    {"outraconta.ret", &LeiautesRetornoTeste::Bradesco,
     [] { return Escrever(Bradesco(), HeaderBradesco("99999999"), {TituloBradesco(101, "06", "150", "150")}); }},
    {"outrocnpj.ret", &LeiautesRetornoTeste::Bradesco,
     [] {
         // The detail carries a CNPJ other than the shop's. Bradesco's header description has no
         // CNPJ, so the detail is where the difference can be seen.
         return Escrever(Bradesco(), HeaderBradesco(),
                         {TituloBradesco(101, "06", "150", "150", "0", Credito, QStringLiteral("98765432000198"))});
     }},
    {"semdata.ret", &LeiautesRetornoTeste::Bradesco,
     [] { return Escrever(Bradesco(), HeaderBradesco(), {TituloBradesco(113, "06", "20", "20", "0", QDate())}); }},
    {"taxa.ret", &LeiautesRetornoTeste::Bradesco,
     [] { return Escrever(Bradesco(), HeaderBradesco(), {TarifaBradesco("4")}); }},
    {"itau.ret", &LeiautesRetornoTeste::Itau,
     [] {
         // The nosso número is written in three fields of the detail, all 111 here. The reader is
         // expected to return it as eight digits, 00000111, without the separate check digit 4.
         return Escrever(Itau(),
                         {{"agencia", 2345},
                          {"conta", 67890},
                          {"dac", 1},
                          {"nomeEmpresa", "PET SHOP AMIGO LTDA"},
                          {"dataGeracao", Gravacao},
                          {"densidade", 1600},
                          {"numeroArquivo", 1},
                          {"dataCredito", Credito}},
                         {{{{"tipoInscricao", 2},
                            {"inscricao", Cnpj},
                            {"agencia", 2345},
                            {"conta", 67890},
                            {"dac", 1},
                            {"usoEmpresa", "111"},
                            {"nossoNumero", 111},
                            {"carteira", 109},
                            {"nossoNumero2", 111},
                            {"dacNossoNumero", 4},
                            {"codigoCarteira", "I"},
                            {"ocorrencia", "06"},
                            {"dataOcorrencia", Gravacao},
                            {"numeroDocumento", "111"},
                            {"nossoNumero3", 111},
                            {"vencimento", Vencimento},
                            {"valorTitulo", R("25")},
                            {"banco", 341},
                            {"agenciaCobradora", 2345},
                            {"especie", "01"},
                            {"tarifa", R("1.1")},
                            {"valorPrincipal", R("25")},
                            {"dataCredito", Credito},
                            {"nomePagador", "JOAO DA SILVA"},
                            {"codigoLiquidacao", "AA"}}}});
     }},
    {"santander.ret", &LeiautesRetornoTeste::Santander,
     [] {
         // nossoNumero2 holds the number and its check digit together: 112 and 5 give 1125. The
         // expected value in the cases is 0000112, seven digits without the check digit. This
         // header is described without a file number, which is why the test of numbers expects an
         // empty one for this bank.
         return Escrever(Santander(),
                         {{"agencia", 4567},
                          {"contaMovimento", 13000123},
                          {"contaCobranca", 13000123},
                          {"nomeBeneficiario", "PET SHOP AMIGO LTDA"},
                          {"dataGravacao", Gravacao}},
                         {{{{"tipoInscricao", 2},
                            {"inscricao", Cnpj},
                            {"agencia", 4567},
                            {"contaMovimento", 13000123},
                            {"contaCobranca", 13000123},
                            {"controleParticipante", "112"},
                            {"nossoNumero", 112},
                            {"digitoNossoNumero", 5},
                            {"carteira", 5},
                            {"ocorrencia", "06"},
                            {"dataOcorrencia", Gravacao},
                            {"seuNumero", "112"},
                            {"nossoNumero2", 1125},
                            {"erros", "000000000"},
                            {"vencimento", Vencimento},
                            {"valorTitulo", R("35")},
                            {"bancoCobrador", 33},
                            {"agenciaRecebedora", 4567},
                            {"especie", "01"},
                            {"valorRecebido", R("35")},
                            {"aceite", "N"},
                            {"dataCredito", Credito},
                            {"nomePagador", "JOAO DA SILVA"}}}});
     }},
    {"sicredi.ret", &LeiautesRetornoTeste::Sicredi,
     [] {
         // The header gives the CNPJ and the beneficiary code but no agency or account, and the
         // detail has no CNPJ of its own. The last argument, given here for this bank alone, holds
         // the values of the closing record, which repeats the beneficiary code.
         return Escrever(Sicredi(),
                         {{"codigoBeneficiario", 54321},
                          {"cpfCnpj", Cnpj},
                          {"dataGravacao", Gravacao},
                          {"numeroRetorno", 1},
                          {"versao", "2.00"}},
                         {{{{"tipoCobranca", "A"},
                            {"codigoPagadorCooperativa", "00000"},
                            {"codigoPagadorAssociado", "00000"},
                            {"boletoDDA", "A"},
                            {"nossoNumero", 12345678},
                            {"digitoNossoNumero", 7},
                            {"ocorrencia", "06"},
                            {"dataOcorrencia", Gravacao},
                            {"seuNumero", "12345678"},
                            {"vencimento", Vencimento},
                            {"valorTitulo", R("70")},
                            {"especie", "A"},
                            {"despesasCobranca", R("1.5")},
                            {"valorPago", R("70")},
                            {"dataPrevistaLancamento", Credito}}}},
                         {{"codigoBeneficiario", 54321}});
     }},
    {"bancodobrasil6.ret", &LeiautesRetornoTeste::BancoDoBrasil,
     [] {
         // An agreement of six digits. The nosso número 12345600108 is the agreement 123456
         // followed by 00108, and the reader is expected to return the last five digits. The empty
         // list leaves the second part of the detail without values, and the "1" after it differs
         // from the "7" of the seven-digit agreement.
         return Escrever(BancoDoBrasil(),
                         {{"agencia", 3456},
                          {"digitoAgencia", "7"},
                          {"conta", 98765},
                          {"digitoConta", "4"},
                          {"convenio", 123456},
                          {"nomeCedente", "PET SHOP AMIGO LTDA"},
                          {"dataGravacao", Gravacao},
                          {"sequencialRetorno", 1}},
                         {{{{"tipoInscricao", 2},
                            {"inscricao", Cnpj},
                            {"agencia", 3456},
                            {"digitoAgencia", "7"},
                            {"conta", 98765},
                            {"digitoConta", "4"},
                            {"convenio", 123456},
                            {"controleParticipante", "108"},
                            {"nossoNumero", "12345600108"},
                            {"digitoNossoNumero", "3"},
                            {"tipoCobranca", 1},
                            {"carteira", 17},
                            {"comando", "06"},
                            {"dataLiquidacao", Gravacao},
                            {"numeroTitulo", "108"},
                            {"vencimento", Vencimento},
                            {"valorTitulo", R("40")},
                            {"bancoRecebedor", 1},
                            {"agenciaRecebedora", 3456},
                            {"digitoAgenciaRecebedora", "7"},
                            {"especie", 1},
                            {"dataCredito", Credito},
                            {"tarifa", R("1.2")},
                            {"valorRecebido", R("40")}},
                           {},
                           QStringLiteral("1")}});
     }},
    {"bancodobrasil7.ret", &LeiautesRetornoTeste::BancoDoBrasil,
     [] {
         // An agreement of seven digits, given in the header as convenioLider rather than
         // convenio. The nosso número has seventeen digits: 1234567 followed by 0000000109, of
         // which the reader is expected to return the last ten. There is no separate check digit
         // here, and no tariff, so the case expects a charge of zero.
         return Escrever(BancoDoBrasil(),
                         {{"agencia", 3456},
                          {"digitoAgencia", "7"},
                          {"conta", 98766},
                          {"digitoConta", "4"},
                          {"nomeCedente", "PET SHOP AMIGO LTDA"},
                          {"dataGravacao", Gravacao},
                          {"sequencialRetorno", 1},
                          {"convenioLider", 1234567}},
                         {{{{"tipoInscricao", 2},
                            {"inscricao", Cnpj},
                            {"agencia", 3456},
                            {"digitoAgencia", "7"},
                            {"conta", 98766},
                            {"digitoConta", "4"},
                            {"convenio", 1234567},
                            {"controleParticipante", "109"},
                            {"nossoNumero", "12345670000000109"},
                            {"tipoCobranca", 1},
                            {"variacaoCarteira", 19},
                            {"carteira", 17},
                            {"comando", "06"},
                            {"dataLiquidacao", Gravacao},
                            {"numeroTitulo", "109"},
                            {"vencimento", Vencimento},
                            {"valorTitulo", R("30")},
                            {"bancoRecebedor", 1},
                            {"agenciaRecebedora", 3456},
                            {"digitoAgenciaRecebedora", "7"},
                            {"especie", 1},
                            {"dataCredito", Credito},
                            {"valorRecebido", R("30")}},
                           {},
                           QStringLiteral("7")}});
     }},
    {"caixa.ret", &LeiautesRetornoTeste::Caixa,
     [] {
         // The values shared by both segment T records. Each of them copies this list and appends
         // its own movement, so the beneficiary and payer data are stated once.
         const Valores titulo = {{"agencia", 1234},
                                 {"digitoAgencia", 5},
                                 {"codigoBeneficiario", 654321},
                                 {"bancoPagadores", 104},
                                 {"modalidade", 14},
                                 {"carteira", 1},
                                 {"bancoCobrador", 104},
                                 {"agenciaCobradora", 1234},
                                 {"digitoAgenciaCobradora", 5},
                                 {"moeda", 9},
                                 {"tipoInscricaoPagador", 1},
                                 {"inscricaoPagador", "12345678909"},
                                 {"nomePagador", "JOAO DA SILVA"}};
         // A paid title whose tariff of 1.5 is in segment T. Its segment U below has 90 paid and
         // 88.5 net, the difference being that tariff.
         Valores pago = titulo;
         pago << QPair<QString, QVariant>{"codigoMovimento", "06"} << QPair<QString, QVariant>{"nossoNumero", 110}
              << QPair<QString, QVariant>{"numeroDocumento", "110"}
              << QPair<QString, QVariant>{"vencimento", Vencimento} << QPair<QString, QVariant>{"valorTitulo", R("90")}
              << QPair<QString, QVariant>{"usoEmpresa", "110"} << QPair<QString, QVariant>{"tarifa", R("1.5")};
         // The fee debit: the tariff in T 199-213 with its reason, nothing paid in U.
         Valores tarifa = titulo;
         // No nossoNumero, due date or title value is added, since this movement concerns no
         // title.
         tarifa << QPair<QString, QVariant>{"codigoMovimento", "28"} << QPair<QString, QVariant>{"tarifa", R("3.5")}
                << QPair<QString, QVariant>{"motivos", "13"};
         // In this layout a detail is a pair, the values of segment T and then those of segment U,
         // and the reader is expected to join each pair into one entry. Two pairs therefore give
         // two entries in ListadeBoletos.
         return Escrever(Caixa(),
                         {{"tipoInscricao", 2},
                          {"inscricao", Cnpj},
                          {"agencia", 1234},
                          {"digitoAgencia", 5},
                          {"codigoBeneficiario", 654321},
                          {"nomeEmpresa", "PET SHOP AMIGO LTDA"},
                          {"dataGeracao", Gravacao},
                          {"horaGeracao", 93000},
                          {"nsa", 1},
                          {"versaoLeiaute", 50}},
                         {{pago,
                           {{"valorPago", R("90")},
                            {"valorLiquido", R("88.5")},
                            {"dataOcorrencia", Gravacao},
                            {"dataCredito", Credito}}},
                          {tarifa, {{"dataOcorrencia", Gravacao}, {"dataDebitoTarifa", Credito}}}});
     }},
};

// What the reader must return for one file: the header's identification, the number of entries and
// the main fields of the first one. An empty string is itself an expectation: the reader has to
// leave that field empty.
struct CasoArquivo
{
    // A name inside the fixtures folder, also printed when a check on the titles fails.
    const char *arquivo;
    TLayoutRemessa layout;
    const char *banco;
    TTipoCobranca tipo;
    const char *agencia;
    const char *conta;
    // Compared as text, so leading zeros count: Bradesco's code keeps its fill of zeros, while
    // those of Sicredi and Caixa are expected without any.
    const char *codigo;
    const char *convenio;
    const char *cnpj;
    // Counts the entries of the list, including those that are no payment. bradesco.ret has 8 with
    // its fee debit, its change of due date and its rejection.
    int titulos;
    // The first title.
    const char *nossoNumero;
    // The code as the file writes it; tipoOcorrencia is the reader's own classification of it.
    const char *ocorrencia;
    TTipoOcorrenciaRetorno tipoOcorrencia;
    const char *valor;
    const char *recebido;
    // Matched against ValorDespesaCobranca. The amounts are kept as text and turned into Currency
    // inside the test.
    const char *tarifa;
    // An invalid QDate means that the reader must report no credit date, as for taxa.ret.
    QDate credito;
};

// Agency and account are compared with the width the reader gives them, for instance 01234 for
// Bradesco and 3456 for Banco do Brasil. Bradesco's two values can only come from the detail
// records, because its header description has neither. The CNPJ is expected in Cedente for Sicredi
// and Caixa, whose headers carry it.
const CasoArquivo casosArquivo[] = {
    {"bradesco.ret", c400, "237", cobBradesco, "01234", "0012345", "00000000000004567890", "", "", 8, "00000000101",
     "06", toRetornoLiquidado, "150", "150", "2", QDate(2026, 3, 6)},
    {"bancodobrasil6.ret", c400, "001", cobBancoDoBrasil, "3456", "00098765", "", "123456", "", 1, "00108", "06",
     toRetornoLiquidado, "40", "40", "1.2", QDate(2026, 3, 6)},
    {"bancodobrasil7.ret", c400, "001", cobBancoDoBrasil, "3456", "00098766", "", "1234567", "", 1, "0000000109",
     "06", toRetornoLiquidado, "30", "30", "0", QDate(2026, 3, 6)},
    {"sicredi.ret", c400, "748", cobSicred, "", "", "54321", "", "12345678000195", 1, "12345678", "06",
     toRetornoLiquidado, "70", "70", "1.5", QDate(2026, 3, 6)},
    {"itau.ret", c400, "341", cobItau, "2345", "67890", "", "", "", 1, "00000111", "06", toRetornoLiquidado, "25",
     "25", "1.1", QDate(2026, 3, 6)},
    {"santander.ret", c400, "033", cobSantander, "4567", "13000123", "", "", "", 1, "0000112", "06",
     toRetornoLiquidado, "35", "35", "0", QDate(2026, 3, 6)},
    {"caixa.ret", c240, "104", cobCaixaEconomica, "01234", "", "654321", "", "12345678000195", 2, "000000000000110",
     "06", toRetornoLiquidado, "90", "90", "1.5", QDate(2026, 3, 6)},
    {"taxa.ret", c400, "237", cobBradesco, "01234", "0012345", "00000000000004567890", "", "", 1, "00000000000",
     "28", toRetornoDebitoTarifas, "0", "0", "4", QDate()},
};

class RetornoArquivo : public ::testing::TestWithParam<CasoArquivo>
{
};

TEST_P(RetornoArquivo, CabecalhoETitulos)
{
    // One run for each row of casosArquivo.
    const CasoArquivo &c = GetParam();
    const TRetornoBancario r = LerRetornoBancario(Arquivo(c.arquivo));
    // Stops here on a refused file, with the reader's reason in the output, since a refused file
    // has no titles to compare.
    ASSERT_TRUE(r.Ok) << r.Erro.toStdString();
    EXPECT_EQ(c.layout, r.Layout);
    EXPECT_EQ(QLatin1String(c.banco), r.NumeroBanco);
    EXPECT_EQ(c.tipo, r.TipoCobranca);
    EXPECT_EQ(QLatin1String(c.agencia), r.Cedente.Agencia);
    EXPECT_EQ(QLatin1String(c.conta), r.Cedente.Conta);
    EXPECT_EQ(QLatin1String(c.codigo), r.Cedente.CodigoCedente);
    EXPECT_EQ(QLatin1String(c.convenio), r.Cedente.Convenio);
    EXPECT_EQ(QLatin1String(c.cnpj), r.Cedente.CNPJCPF);
    // Has to be an ASSERT: the next line takes the first element, which on an empty list is
    // undefined behaviour.
    ASSERT_EQ(c.titulos, r.ListadeBoletos.size());
    const TTituloRetorno &t = r.ListadeBoletos.first();
    EXPECT_EQ(QLatin1String(c.nossoNumero), t.NossoNumero);
    EXPECT_EQ(QLatin1String(c.ocorrencia), t.OcorrenciaOriginal.Codigo);
    EXPECT_EQ(c.tipoOcorrencia, t.OcorrenciaOriginal.Tipo);
    // The wording is left free here; what matters is that a known occurrence comes with some text
    // to show.
    EXPECT_FALSE(t.OcorrenciaOriginal.Descricao.isEmpty());
    EXPECT_EQ(Reais(c.valor), t.ValorDocumento);
    EXPECT_EQ(Reais(c.recebido), t.ValorRecebido);
    EXPECT_EQ(Reais(c.tarifa), t.ValorDespesaCobranca);
    EXPECT_EQ(c.credito, t.DataCredito);
    // Every detail of these files names the shop as its beneficiary.
    for (const TTituloRetorno &x : r.ListadeBoletos) {
        EXPECT_EQ(QStringLiteral("12345678000195"), x.InscricaoCedente) << c.arquivo;
    }
}

// A new fixture needs a row in casosArquivo to be run by this test and an entry in fixos to be
// checked against its layout; neither list is derived from the other.
INSTANTIATE_TEST_SUITE_P(Bancos, RetornoArquivo, ::testing::ValuesIn(casosArquivo));

// The fields of a whole file: interest, discount, the rejection reasons and the occurrences the
// screen leaves out.
TEST(RetornoBancario, CamposDoBradesco)
{
    const TRetornoBancario r = LerRetornoBancario(Arquivo("bradesco.ret"));
    ASSERT_TRUE(r.Ok) << r.Erro.toStdString();
    // The index follows the order of the details in the description of bradesco.ret, so a record
    // inserted there shifts the indexes used in this test.
    const TTituloRetorno &juros = r.ListadeBoletos.at(2);
    EXPECT_EQ(QStringLiteral("00000000103"), juros.NossoNumero);
    // The received amount includes the interest: 100 of the title plus 2.5 makes 102.5. The
    // interest is checked apart on the next line.
    EXPECT_EQ(Reais("102.5"), juros.ValorRecebido);
    EXPECT_EQ(Reais("2.5"), juros.ValorMoraJuros);
    EXPECT_EQ(QDate(2026, 3, 16), juros.Vencimento);
    EXPECT_EQ(QDate(2026, 3, 5), juros.DataOcorrencia);
    // The fee debit: its tariff at 176-188, nothing paid.
    EXPECT_EQ(toRetornoDebitoTarifas, r.ListadeBoletos.at(5).OcorrenciaOriginal.Tipo);
    EXPECT_EQ(Reais("5"), r.ListadeBoletos.at(5).ValorDespesaCobranca);
    // A default Currency is zero. The 5 of the tariff must not show up as money received.
    EXPECT_EQ(Currency(), r.ListadeBoletos.at(5).ValorRecebido);
    EXPECT_EQ(toRetornoRecebimentoInstrucaoAlterarVencimento, r.ListadeBoletos.at(6).OcorrenciaOriginal.Tipo);
    const TTituloRetorno &rejeitado = r.ListadeBoletos.at(7);
    EXPECT_EQ(toRetornoRegistroRecusado, rejeitado.OcorrenciaOriginal.Tipo);
    // The field holds "0845" with no separator, so the reader has to cut it into pairs of
    // characters, 08 and 45. The descriptions below must follow the same order.
    EXPECT_EQ(QStringList({QStringLiteral("08"), QStringLiteral("45")}), rejeitado.MotivoRejeicaoComando);
    EXPECT_EQ(QStringList({QStringLiteral("08 - Nosso número inválido"),
                           QStringLiteral("45 - Nome do pagador não informado")}),
              rejeitado.DescricaoMotivoRejeicaoComando);
    EXPECT_FALSE(rejeitado.DataCredito.isValid());
    EXPECT_EQ(9, rejeitado.Linha);
}

// The Caixa's fee debit (movement 28) carries its tariff in segment T 199-213 ("Valor da Tarifa
// / Custas"); its segment U pays nothing.
TEST(RetornoBancario, CaixaTarifaDoSegmentoT)
{
    const TRetornoBancario r = LerRetornoBancario(Arquivo("caixa.ret"));
    ASSERT_TRUE(r.Ok) << r.Erro.toStdString();
    ASSERT_EQ(2, r.ListadeBoletos.size());
    EXPECT_EQ(toRetornoDebitoTarifas, r.ListadeBoletos.at(1).OcorrenciaOriginal.Tipo);
    // The amount comes from segment T although the entry is built from T and U together; the next
    // check makes sure that it was not taken as a payment.
    EXPECT_EQ(Reais("3.5"), r.ListadeBoletos.at(1).ValorDespesaCobranca);
    EXPECT_EQ(Currency(), r.ListadeBoletos.at(1).ValorRecebido);
    EXPECT_EQ(3, r.ListadeBoletos.at(0).Linha);
    EXPECT_EQ(QStringLiteral("110"), r.ListadeBoletos.at(0).SeuNumero);
}

// Every fixture is exactly what the banks' tables write from its description, and the tables'
// oracle finds every field in form, every sequence and count right.
TEST(RetornoBancario, ArquivosSaoOsDoLeiaute)
{
    for (const Fixo &f : fixos) {
        const QByteArray escrito = f.escrever();
        // Compares whole files byte by byte, line ends included. A difference means that the
        // description, the layout table or the file on disk has changed without the others.
        EXPECT_EQ(escrito, Arquivo(f.arquivo)) << f.arquivo << ": run DISABLED_EscreverArquivos to write it again";
        QStringList faltas;
        // Reads back the bytes just written, not the file, so a fault in a table is reported even
        // when the file on disk is out of date. The list of faults is new for each fixture.
        const QList<Lido> lidos = Ler(f.leiaute(), escrito, &faltas);
        EXPECT_TRUE(faltas.isEmpty()) << f.arquivo << ": " << faltas.join(QStringLiteral("; ")).toStdString();
        // Each record ends with a line feed, the last one too, so the line feeds must be as many
        // as the records the oracle returned.
        EXPECT_EQ(escrito.count('\n'), lidos.size()) << f.arquivo;
    }
}

// Writes the fixtures again from their descriptions (after a change to a description or a table).
TEST(RetornoBancario, DISABLED_EscreverArquivos)
{
    // The DISABLED_ prefix makes GoogleTest skip this test unless disabled tests are asked for. It
    // overwrites the files in the source tree, after which the byte comparison passes by
    // construction, so the changes in the files themselves have to be looked at before they are
    // kept.
    for (const Fixo &f : fixos) {
        QFile arquivo(QDir(Pasta()).filePath(QLatin1String(f.arquivo)));
        // Truncate matters when a description gets shorter: without it, the end of the old file
        // could remain after the new bytes.
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate)) << f.arquivo;
        arquivo.write(f.escrever());
    }
}

// The file's own number and date as each bank's header gives them, and its digest: the records,
// whatever the line ends; one byte changed is another file.
TEST(RetornoBancario, NumeroDataEDigestDoArquivo)
{
    struct Caso
    {
        const char *arquivo;
        const char *numero;
    };
    // The number is expected without leading zeros. It comes from a different header field in each
    // bank's description: avisoBancario, numeroArquivo, numeroRetorno, sequencialRetorno or nsa.
    const Caso casos[] = {{"bradesco.ret", "1"}, {"itau.ret", "1"},           {"santander.ret", ""},
                          {"sicredi.ret", "1"},  {"bancodobrasil6.ret", "1"}, {"bancodobrasil7.ret", "1"},
                          {"caixa.ret", "1"}};
    QSet<QString> digests;
    for (const Caso &c : casos) {
        const QByteArray dados = Arquivo(c.arquivo);
        const TRetornoBancario r = LerRetornoBancario(dados);
        ASSERT_TRUE(r.Ok) << c.arquivo << ": " << r.Erro.toStdString();
        EXPECT_EQ(QLatin1String(c.numero), r.NumeroArquivo) << c.arquivo;
        EXPECT_EQ(Gravacao, r.DataArquivo) << c.arquivo;
        const QString digest = DigestRetorno(dados);
        // The length is fixed at 64 characters, so a shorter or longer digest fails even if it
        // still tells the files apart.
        EXPECT_EQ(64, digest.size()) << c.arquivo;
        digests.insert(digest);
        // The same records with LF alone and with two extra empty lines at the end must give the
        // same digest, so a file passed through a program that changes line ends is still
        // recognised.
        QByteArray lf = dados;
        lf.replace("\r\n", "\n");
        EXPECT_EQ(digest, DigestRetorno(lf + "\n\n")) << c.arquivo;
        QByteArray outro = dados;
        // The position is 120 bytes into the second record: the first line end, its two bytes,
        // then 120. With records of 400 bytes that is 400 + 2 + 120 = 522. Staying inside a record
        // matters, because a change to line ends may leave the digest as it was.
        const qsizetype p = dados.indexOf("\r\n") + 2 + 120;
        // Writes B where an A stands and A anywhere else, so the byte is certain to change
        // whatever the fixture holds there.
        outro[p] = outro.at(p) == 'A' ? 'B' : 'A';
        EXPECT_NE(digest, DigestRetorno(outro)) << c.arquivo;
    }
    // Digests that were equal would merge in the set, so this proves that the seven files have
    // seven different ones.
    EXPECT_EQ(int(std::size(casos)), digests.size());
}

// The fee-debit records of every bank, each by its own code and where its layout puts the
// charge: read as fee debits (listed as no title) with the charge the manual's field gives.
TEST(RetornoBancario, RegistrosDeTarifaDeCadaBanco)
{
    struct Caso
    {
        const char *nome;
        const Leiaute &(*leiaute)();
        QByteArray dados;
    };
    // Com adds the 1.25 of other expenses and replaces the default reason, so both Bradesco cases
    // differ in the reason alone.
    const auto bradesco = [](const char *motivo) {
        return Escrever(LeiautesRetornoTeste::Bradesco(), HeaderBradesco(),
                        {Com(TarifaBradesco("3"), {{"outrasDespesas", R("1.25")}, {"motivos", motivo}})});
    };
    // The record is reduced to the fields that matter to a fee debit; the ten occurrence codes
    // tried below differ in nothing else.
    const auto itau = [](const char *codigo) {
        return Escrever(Itau(), {{"agencia", 2345}, {"conta", 67890}, {"dac", 1}, {"dataGeracao", Gravacao}},
                        {{{{"tipoInscricao", 2},
                           {"inscricao", Cnpj},
                           {"agencia", 2345},
                           {"conta", 67890},
                           {"dac", 1},
                           {"ocorrencia", codigo},
                           {"dataOcorrencia", Gravacao},
                           {"tarifa", R("2.4")}}}});
    };
    // Two charges in one record, 0.9 and 12.8, in different fields, so a reader that looked at a
    // single field would not reach the total. The agreement has seven digits, hence the "7" at the
    // end.
    const auto bb = [](const char *codigo) {
        return Escrever(BancoDoBrasil(),
                        {{"agencia", 3456}, {"conta", 98766}, {"dataGravacao", Gravacao}, {"convenioLider", 1234567}},
                        {{{{"tipoInscricao", 2},
                           {"inscricao", Cnpj},
                           {"agencia", 3456},
                           {"conta", 98766},
                           {"convenio", 1234567},
                           {"comando", codigo},
                           {"dataLiquidacao", Gravacao},
                           {"tarifa", R("0.9")},
                           {"outrasDespesas", R("12.8")}},
                          {},
                          QStringLiteral("7")}});
    };
    // This bank's fee debit has occurrence 24 where most of the others use 28, so the reader
    // cannot decide by the code alone without knowing the bank.
    const QByteArray santander =
        Escrever(Santander(), {{"agencia", 4567}, {"contaMovimento", 13000123}, {"dataGravacao", Gravacao}},
                 {{{{"tipoInscricao", 2},
                    {"inscricao", Cnpj},
                    {"agencia", 4567},
                    {"contaMovimento", 13000123},
                    {"ocorrencia", "24"},
                    {"dataOcorrencia", Gravacao},
                    {"tarifa", R("1")},
                    {"outrasDespesas", R("9.6")}}}});
    // Two reasons of two characters each, with letters in them, so the field cannot be read as a
    // number.
    const QByteArray sicredi = Escrever(
        Sicredi(), {{"codigoBeneficiario", 54321}, {"cpfCnpj", Cnpj}, {"dataGravacao", Gravacao}},
        {{{{"ocorrencia", "28"}, {"dataOcorrencia", Gravacao}, {"despesasCobranca", R("1.8")}, {"motivos", "B3A9"}}}},
        {{"codigoBeneficiario", 54321}});
    // The charges are split between the segments: 3 in T and 0.75 in U. Both belong to the same
    // entry, so the reader has to keep what it took from T when it reads U.
    const QByteArray caixa = Escrever(Caixa(),
                                      {{"tipoInscricao", 2},
                                       {"inscricao", Cnpj},
                                       {"agencia", 1234},
                                       {"codigoBeneficiario", 654321},
                                       {"dataGeracao", Gravacao}},
                                      {{{{"codigoMovimento", "28"}, {"modalidade", 14}, {"tarifa", R("3")}},
                                        {{"outrasDespesas", R("0.75")}, {"dataOcorrencia", Gravacao}}}});
    QList<Caso> casos = {{"bradesco 28", &LeiautesRetornoTeste::Bradesco, bradesco("13")},
                         {"bradesco 28, custas", &LeiautesRetornoTeste::Bradesco, bradesco("08")},
                         {"santander 24", &Santander, santander},
                         {"sicredi 28, motivos B3 e A9", &Sicredi, sicredi},
                         {"caixa 28", &Caixa, caixa}};
    for (const char *codigo : {"26", "27", "28", "29", "30", "33", "34", "35", "36", "37"}) {
        // The code serves as the name of the case too. Caso keeps just the pointer, which is sound
        // because these codes are string literals and outlive the list.
        casos << Caso{codigo, &Itau, itau(codigo)};
    }
    for (const char *codigo : {"28", "96", "97", "98"}) {
        casos << Caso{codigo, &BancoDoBrasil, bb(codigo)};
    }
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        QStringList faltas;
        // Run for its list of faults: it shows that the input follows the layout before the reader
        // is judged on it.
        Ler(c.leiaute(), c.dados, &faltas);
        EXPECT_TRUE(faltas.isEmpty()) << faltas.join(QStringLiteral("; ")).toStdString();
        const TRetornoBancario r = LerRetornoBancario(c.dados);
        ASSERT_TRUE(r.Ok) << r.Erro.toStdString();
        // Each input has a single detail, so a fee debit that was dropped, or split into two
        // entries, would stop here.
        ASSERT_EQ(1, r.ListadeBoletos.size());
        const TTituloRetorno &t = r.ListadeBoletos.first();
        EXPECT_EQ(toRetornoDebitoTarifas, t.OcorrenciaOriginal.Tipo) << t.OcorrenciaOriginal.Descricao.toStdString();
        // The expected total comes from Somar, which adds up the file by the layout table, and not
        // from the reader under test. The two charges are compared as a sum, so this line alone
        // does not fix which of the two properties receives which amount.
        EXPECT_EQ(Somar(c.leiaute(), c.dados).debitado, t.ValorDespesaCobranca + t.ValorOutrasDespesas);
        // Guards the comparison above, which would also hold if both sides were zero, and requires
        // part of the charge in ValorDespesaCobranca itself.
        EXPECT_GT(t.ValorDespesaCobranca, Currency());
        EXPECT_EQ(Currency(), t.ValorRecebido);
    }
}

// Files that are no return of a bank this system reads: each an error result with its reason.
TEST(RetornoBancario, ArquivosRecusados)
{
    QByteArray bradesco = Arquivo("bradesco.ret");
    QByteArray hsbc = bradesco;
    // Offset 76 is column 77 of the header, where the three digits of the bank's number stand. The
    // rest of the file stays as it was, so the number is the one thing to refuse.
    hsbc.replace(76, 3, "399");
    QByteArray caixa400 = bradesco;
    caixa400.replace(76, 3, "104");
    // A 240 return of a bank whose 240 layout is not read: the Caixa's file under another number.
    QByteArray bb240 = Arquivo("caixa.ret");
    // The step is 242, a record of 240 characters plus CR LF. The number is changed at the start
    // of every record, so the file agrees with itself and is refused for its bank and layout
    // rather than for a mismatch between lines.
    for (qsizetype i = 0; i < bb240.size(); i += 242) {
        bb240.replace(i, 3, "001");
    }
    QByteArray bradesco240 = bb240;
    for (qsizetype i = 0; i < bradesco240.size(); i += 242) {
        bradesco240.replace(i, 3, "237");
    }
    QByteArray remessa = bradesco;
    // Replaces the mark in columns 2 to 9 of the header with one of equal length, so the file
    // stays well formed and fails on its kind alone.
    remessa.replace(1, 8, "1REMESSA");
    // The final CR LF starts at size - 2, so a backward search from size - 3 finds the one before
    // it, which ends the last but one record. Adding 2 keeps that line end and drops the whole
    // final record.
    QByteArray semFinal = bradesco.left(bradesco.lastIndexOf("\r\n", bradesco.size() - 3) + 2);
    struct Caso
    {
        const char *nome;
        QByteArray dados;
        const char *trecho;
    };
    const Caso casos[] = {
        {"vazio", QByteArray(), "menos de duas linhas"},
        {"uma linha", bradesco.left(402), "menos de duas linhas"},
        {"banco sem leiaute", hsbc, "banco 399"},
        {"caixa em 400", caixa400, "banco 104"},
        {"banco do brasil em 240", bb240, "retorno CNAB 240 do banco 001"},
        {"bradesco em 240", bradesco240, "retorno CNAB 240 do banco 237"},
        {"remessa", remessa, "cabeçalho"},
        {"sem registro final", semFinal, "incompleto"},
        {"linha curta", QByteArray(bradesco).remove(500, 1), "Linha 2: tem 399 caracteres"},
        {"letra no valor", QByteArray(bradesco).replace(402 + 160, 1, "X"), "Valor do título"},
        {"data inexistente", QByteArray(bradesco).replace(402 + 146, 6, "310226"), "Vencimento"},
        {"sequência", QByteArray(bradesco).replace(402 + 394, 6, "000007"), "sequencial"},
        {"controle", QByteArray(bradesco).replace(402 + 40, 1, "\t"), "controle"},
    };
    for (const Caso &c : casos) {
        const TRetornoBancario r = LerRetornoBancario(c.dados);
        EXPECT_FALSE(r.Ok) << c.nome;
        // A refused file must hand over no titles, not even those read before the bad line.
        EXPECT_TRUE(r.ListadeBoletos.isEmpty()) << c.nome;
        // The fragments contain accented letters, so they are decoded as UTF-8; QLatin1String,
        // used elsewhere for plain ASCII, would turn them into other characters.
        EXPECT_TRUE(r.Erro.contains(QString::fromUtf8(c.trecho))) << c.nome << ": " << r.Erro.toStdString();
    }
}

// Every file cut short, with a byte taken out, a byte put in, or a numeric field spoilt, is an
// error result; bytes changed at random never crash the reader.
TEST(RetornoBancario, ArquivosMutiladosSaoErro)
{
    const char *arquivos[] = {"bradesco.ret", "bancodobrasil6.ret", "bancodobrasil7.ret", "sicredi.ret",
                              "itau.ret",     "santander.ret",      "caixa.ret",          "taxa.ret"};
    // A fixed seed repeats the same mutations on every run, so a failure can be reproduced. The
    // state carries on from file to file, which means that changing the order or the size of the
    // fixtures changes the mutations of the later ones.
    quint32 semente = 12345;
    const auto aleatorio = [&semente](quint32 n) {
        // A linear congruential generator; the product wraps modulo 2^32, which is well defined
        // for an unsigned type. The shift drops the lowest bits, which repeat with short periods
        // in such a generator. The argument n must not be zero.
        semente = semente * 1103515245u + 12345u;
        return (semente >> 8) % n;
    };
    int ruins = 0;
    for (const char *nome : arquivos) {
        const QByteArray original = Arquivo(nome);
        // The untouched file has to be accepted first; otherwise the failures counted below would
        // prove nothing.
        ASSERT_TRUE(LerRetornoBancario(original).Ok) << nome;
        const int n = int(original.size());
        // Cut: only the final line end may go.
        for (int corte = 0; corte < n - 2; ++corte) {
            const TRetornoBancario r = LerRetornoBancario(original.left(corte));
            EXPECT_FALSE(r.Ok) << nome << " cut at " << corte;
            ++ruins;
        }
        for (int p = 0; p < n - 2; ++p) {
            // A carriage return may go: the line feed still ends the line.
            if (original.at(p) != '\r') {
                // Line feeds are taken out as well, and the result must fail: a carriage return by
                // itself does not end a line, so two records run together.
                EXPECT_FALSE(LerRetornoBancario(QByteArray(original).remove(p, 1)).Ok) << nome << " less " << p;
                ++ruins;
            }
            // Includes the place between CR and LF, where the extra character must not be lost as
            // part of the line end.
            EXPECT_FALSE(LerRetornoBancario(QByteArray(original).insert(p, 'X')).Ok) << nome << " plus " << p;
            ++ruins;
        }
        // The record sequence of each line.
        const int tamanho = original.indexOf("\r\n");
        // Moves from one record to the next, over the two bytes of the line end, up to and
        // including the final record.
        for (int ini = 0; ini + tamanho <= n; ini += tamanho + 2) {
            if (tamanho == 400) {
                QByteArray m(original);
                // Offset 397 is column 398, inside the six digits of the sequence in columns 395
                // to 400. The sequence is tested on the files of 400 columns; the Caixa's file
                // does not enter here.
                m[ini + 397] = 'A';
                EXPECT_FALSE(LerRetornoBancario(m).Ok) << nome << " line at " << ini;
                ++ruins;
            }
        }
        for (int i = 0; i < 400; ++i) {
            QByteArray m(original);
            // Between 1 and 4 bytes are overwritten. The length stays the same, but a line end may
            // be hit as well as a field.
            const int quantos = 1 + int(aleatorio(4));
            for (int k = 0; k < quantos; ++k) {
                m[int(aleatorio(quint32(n)))] = char(aleatorio(256));
            }
            const TRetornoBancario r = LerRetornoBancario(m);
            // A changed copy may still be accepted, for instance when the byte falls in a name, so
            // Ok is not required to be false and these copies are not counted in ruins. What is
            // required is that a refusal has a reason and leaves no titles.
            if (!r.Ok) {
                EXPECT_FALSE(r.Erro.isEmpty());
                EXPECT_TRUE(r.ListadeBoletos.isEmpty());
            }
        }
    }
    // Guards against loops that run over almost nothing. Each byte gives about three checks:
    // bradesco.ret, with ten records of 402 bytes, accounts for 4018 cuts, 4009 removals and 4018
    // insertions, already 12045.
    EXPECT_GT(ruins, 10000);
}

// A file over the cap is refused before it is read: a sparse file of 120 MB takes no memory.
TEST(URetornoBancario, AFileOverTwentyMegabytesIsRefusedUnread)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    struct Caso
    {
        qint64 tamanho;
        bool recusado;
    };
    // The second size is the first one above the limit, one byte more than TamanhoMaximoArquivo,
    // so it pins the boundary on the refusing side.
    const Caso casos[] = {{120 * 1024 * 1024, true}, {TBaixaRetorno::TamanhoMaximoArquivo + 1, true}};
    for (const Caso &c : casos) {
        const QString arquivo = pasta.filePath(QStringLiteral("grande.ret"));
        QFile f(arquivo);
        // Both cases use the same name, and Truncate empties what the previous one left before the
        // new size is set.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(f.resize(c.tamanho)); // sparse: nothing is written
        f.close();
        // A new object for each file, so the message and the lines checked below cannot come from
        // the previous one. Both arguments are null, so this path has to reach its refusal without
        // them.
        TBaixaRetorno baixa(nullptr, nullptr);
        EXPECT_FALSE(baixa.CarregarArquivo(arquivo, QStringLiteral("12345678000195")));
        // The message gives the file's name without its folder, and the limit in words for the
        // user; a change to TamanhoMaximoArquivo has to be matched in this text.
        EXPECT_EQ(baixa.Mensage,
                  QStringLiteral("O arquivo grande.ret passa de 20 MB e não é lido: não é um arquivo de retorno do "
                                 "banco."));
        EXPECT_TRUE(baixa.Linhas.isEmpty());
    }
    // A small file goes on to the reader, which gives its own reason.
    const QString pequeno = pasta.filePath(QStringLiteral("pequeno.ret"));
    QFile g(pequeno);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    // A single line that is no record. It is far below the limit, so the refusal has to come from
    // reading the contents.
    g.write("lixo\r\n");
    g.close();
    TBaixaRetorno baixa(nullptr, nullptr);
    EXPECT_FALSE(baixa.CarregarArquivo(pequeno, QStringLiteral("12345678000195")));
    // Compares the beginning alone, because the reader's own reason follows this sentence and is
    // covered by the tests of refused files.
    EXPECT_TRUE(baixa.Mensage.startsWith(QStringLiteral("O arquivo de retorno não pode ser lido.")))
        << baixa.Mensage.toStdString();
}

} // namespace

} // namespace Teste_URetornoBancario
