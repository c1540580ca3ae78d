// The banks' return files as their manuals lay them out, written without the program's reader:
// each record of each bank a table of fields (name, first and last position, kind) taken from the
// manual's field table; a writer that builds a file from named values (fillers, literals, record
// sequence, lot and file counts as the manual defines them); and an oracle that reads a file by
// the same tables, checks every field's form, the sequence and the counts, and sums what the file
// says the bank debited (every detail's charge and other expenses) and credited (the amount paid
// of each liquidation).
//
// Manuals: Bradesco, Manual de Procedimentos nº 4008.524.0121, versão 08 (Cobrança Bradesco,
// CNAB 400, 11/09/2013); Itaú, Cobrança – Intercâmbio Eletrônico de Arquivos, Layout de Arquivos
// CNAB 400 (fevereiro de 2016); Banco do Brasil, CBR643 – leiaute do arquivo retorno de 400
// posições (convênios de 6 e de 7 posições); Santander, Layout de Arquivos Cobrança CNAB 400;
// Sicredi, Manual CNAB 400 (troca de arquivos beneficiário x cooperativa); CAIXA, Cobrança
// Bancária no SIGCB – Leiaute de Arquivos CNAB 240 (14/10/2015), over the FEBRABAN Layout Padrão
// CNAB 240, versão 10 (segments T and U of the return).
#pragma once

#include "core/Currency.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <gtest/gtest.h>

namespace LeiautesRetornoTeste {

enum class Tipo {
    N,   // digits, zeros on the left
    A,   // text, blanks on the right
    V,   // money, two decimals without a point
    D6,  // DDMMAA, zeros for none
    D8,  // DDMMAAAA, zeros for none
    DA8, // AAAAMMDD, zeros for none
    F,   // a literal the manual fixes
};

struct Campo
{
    const char *nome;
    int ini;
    int fim;
    Tipo tipo;
    const char *literal = nullptr; // for Tipo::F
};

struct Registro
{
    const char *nome; // "header", "detalhe", "T", "U", "lote", "trailerLote", "trailer"
    QList<Campo> campos;
};

// One bank's return.
struct Leiaute
{
    const char *banco;
    int tamanho; // 400 or 240
    Registro header;
    QList<Registro> detalhes; // 400: by the record type at position 1 (the first field's literal)
    Registro trailer;
    Registro loteHeader;  // 240 only
    Registro loteTrailer; // 240 only
    // The detail's fields of what the bank debits and of what it credits.
    QStringList camposDebito;
    const char *campoOcorrencia;
    const char *campoPago;
    QStringList liquidacoes; // the occurrences of a title paid
    // The trailer's figures the manual defines: filled by the writer, checked by the oracle.
    std::function<void(const QList<QHash<QString, QString>> &detalhes, QHash<QString, QVariant> &trailer)> totais;
};

inline QString Centavos(Currency v)
{
    return QString::number(v.raw() / (Currency::Scale / 100));
}

// ---------------------------------------------------------------- the manuals' tables

// Bradesco 4008.524.0121 v08, "Lay-out do Arquivo-Retorno": header label, "Registro de Transação
// – Tipo 1" and trailer.
inline const Leiaute &Bradesco()
{
    static const Leiaute l = [] {
        Leiaute x;
        x.banco = "237";
        x.tamanho = 400;
        x.header = {"header",
                    {{"registro", 1, 1, Tipo::F, "0"},
                     {"arquivo", 2, 2, Tipo::F, "2"},
                     {"literalRetorno", 3, 9, Tipo::F, "RETORNO"},
                     {"servico", 10, 11, Tipo::F, "01"},
                     {"literalServico", 12, 26, Tipo::F, "COBRANCA"},
                     {"codigoEmpresa", 27, 46, Tipo::N},
                     {"nomeEmpresa", 47, 76, Tipo::A},
                     {"banco", 77, 79, Tipo::F, "237"},
                     {"nomeBanco", 80, 94, Tipo::F, "BRADESCO"},
                     {"dataGravacao", 95, 100, Tipo::D6},
                     {"densidade", 101, 108, Tipo::N},
                     {"avisoBancario", 109, 113, Tipo::N},
                     {"brancos1", 114, 379, Tipo::A},
                     {"dataCredito", 380, 385, Tipo::D6},
                     {"brancos2", 386, 394, Tipo::A},
                     {"sequencial", 395, 400, Tipo::N}}};
        x.detalhes = {{"detalhe",
                       {{"registro", 1, 1, Tipo::F, "1"},
                        {"tipoInscricao", 2, 3, Tipo::N},
                        {"inscricao", 4, 17, Tipo::N},
                        {"zeros1", 18, 20, Tipo::N},
                        {"zero", 21, 21, Tipo::N},
                        {"carteira", 22, 24, Tipo::N},
                        {"agencia", 25, 29, Tipo::N},
                        {"conta", 30, 36, Tipo::N},
                        {"digitoConta", 37, 37, Tipo::A},
                        {"controleParticipante", 38, 62, Tipo::A},
                        {"zeros2", 63, 70, Tipo::N},
                        {"nossoNumero", 71, 81, Tipo::N},
                        {"digitoNossoNumero", 82, 82, Tipo::A},
                        {"usoBanco1", 83, 92, Tipo::N},
                        {"usoBanco2", 93, 104, Tipo::N},
                        {"rateio", 105, 105, Tipo::A},
                        {"pagamentoParcial", 106, 107, Tipo::N},
                        {"carteiraTitulo", 108, 108, Tipo::N},
                        {"ocorrencia", 109, 110, Tipo::N},
                        {"dataOcorrencia", 111, 116, Tipo::D6},
                        {"numeroDocumento", 117, 126, Tipo::A},
                        {"tituloNoBanco", 127, 146, Tipo::A},
                        {"vencimento", 147, 152, Tipo::D6},
                        {"valorTitulo", 153, 165, Tipo::V},
                        {"bancoCobrador", 166, 168, Tipo::N},
                        {"agenciaCobradora", 169, 173, Tipo::N},
                        {"especie", 174, 175, Tipo::A},
                        // "Despesas de cobrança para os Códigos de Ocorrência 02 – Entrada
                        // Confirmada, 28 – Débito de Tarifas".
                        {"despesasCobranca", 176, 188, Tipo::V},
                        {"outrasDespesas", 189, 201, Tipo::V}, // "Outras despesas / Custas de Protesto"
                        {"jurosAtraso", 202, 214, Tipo::V},
                        {"iof", 215, 227, Tipo::V},
                        {"abatimento", 228, 240, Tipo::V},
                        {"desconto", 241, 253, Tipo::V},
                        {"valorPago", 254, 266, Tipo::V},
                        {"jurosMora", 267, 279, Tipo::V},
                        {"outrosCreditos", 280, 292, Tipo::V},
                        {"brancos1", 293, 294, Tipo::A},
                        {"motivoOcorrencia", 295, 295, Tipo::A},
                        {"dataCredito", 296, 301, Tipo::D6},
                        {"origemPagamento", 302, 304, Tipo::A},
                        {"brancos2", 305, 314, Tipo::A},
                        {"cheque", 315, 318, Tipo::A},
                        {"motivos", 319, 328, Tipo::A},
                        {"brancos3", 329, 368, Tipo::A},
                        {"cartorio", 369, 370, Tipo::A},
                        {"protocolo", 371, 380, Tipo::A},
                        {"brancos4", 381, 394, Tipo::A},
                        {"sequencial", 395, 400, Tipo::N}}}};
        x.trailer = {"trailer", {{"registro", 1, 1, Tipo::F, "9"},
                                 {"retorno", 2, 2, Tipo::F, "2"},
                                 {"tipoRegistro", 3, 4, Tipo::F, "01"},
                                 {"banco", 5, 7, Tipo::F, "237"},
                                 {"brancos1", 8, 17, Tipo::A},
                                 {"quantidadeTitulos", 18, 25, Tipo::N},
                                 {"valorTitulos", 26, 39, Tipo::V},
                                 {"avisoBancario", 40, 47, Tipo::N},
                                 {"brancos2", 48, 57, Tipo::A},
                                 {"quantidade02", 58, 62, Tipo::N},
                                 {"valor02", 63, 74, Tipo::V},
                                 {"valor06Liquidacao", 75, 86, Tipo::V},
                                 {"quantidade06", 87, 91, Tipo::N},
                                 {"valor06", 92, 103, Tipo::V},
                                 {"quantidade0910", 104, 108, Tipo::N},
                                 {"valor0910", 109, 120, Tipo::V},
                                 {"quantidade13", 121, 125, Tipo::N},
                                 {"valor13", 126, 137, Tipo::V},
                                 {"quantidade14", 138, 142, Tipo::N},
                                 {"valor14", 143, 154, Tipo::V},
                                 {"quantidade12", 155, 159, Tipo::N},
                                 {"valor12", 160, 171, Tipo::V},
                                 {"quantidade19", 172, 176, Tipo::N},
                                 {"valor19", 177, 188, Tipo::V},
                                 {"brancos3", 189, 362, Tipo::A},
                                 {"valorRateios", 363, 377, Tipo::V},
                                 {"quantidadeRateios", 378, 385, Tipo::N},
                                 {"brancos4", 386, 394, Tipo::A},
                                 {"sequencial", 395, 400, Tipo::N}}};
        x.camposDebito = {"despesasCobranca", "outrasDespesas"};
        x.campoOcorrencia = "ocorrencia";
        x.campoPago = "valorPago";
        x.liquidacoes = {"06", "15", "16", "17"};
        // The count of the titles and of the registrations (02), liquidations (06), write-offs
        // (09 and 10), rebates (12 and 13), changes of due date (14) and protest instructions (19).
        x.totais = [](const QList<QHash<QString, QString>> &d, QHash<QString, QVariant> &t) {
            const auto conta = [&d](QStringList codigos) {
                int n = 0;
                for (const auto &r : d) {
                    n += codigos.contains(r.value(QStringLiteral("ocorrencia")));
                }
                return n;
            };
            t[QStringLiteral("quantidadeTitulos")] = int(d.size());
            t[QStringLiteral("quantidade02")] = conta({QStringLiteral("02")});
            t[QStringLiteral("quantidade06")] = conta({QStringLiteral("06")});
            t[QStringLiteral("quantidade0910")] = conta({QStringLiteral("09"), QStringLiteral("10")});
            t[QStringLiteral("quantidade13")] = conta({QStringLiteral("13")});
            t[QStringLiteral("quantidade14")] = conta({QStringLiteral("14")});
            t[QStringLiteral("quantidade12")] = conta({QStringLiteral("12")});
            t[QStringLiteral("quantidade19")] = conta({QStringLiteral("19")});
        };
        return x;
    }();
    return l;
}

// Itaú CNAB 400 (February 2016), "Arquivo Retorno": header, detail and trailer.
inline const Leiaute &Itau()
{
    static const Leiaute l = [] {
        Leiaute x;
        x.banco = "341";
        x.tamanho = 400;
        x.header = {"header",
                    {{"registro", 1, 1, Tipo::F, "0"},
                     {"arquivo", 2, 2, Tipo::F, "2"},
                     {"literalRetorno", 3, 9, Tipo::F, "RETORNO"},
                     {"servico", 10, 11, Tipo::F, "01"},
                     {"literalServico", 12, 26, Tipo::F, "COBRANCA"},
                     {"agencia", 27, 30, Tipo::N},
                     {"zeros", 31, 32, Tipo::N},
                     {"conta", 33, 37, Tipo::N},
                     {"dac", 38, 38, Tipo::N},
                     {"brancos1", 39, 46, Tipo::A},
                     {"nomeEmpresa", 47, 76, Tipo::A},
                     {"banco", 77, 79, Tipo::F, "341"},
                     {"nomeBanco", 80, 94, Tipo::F, "BANCO ITAU SA"},
                     {"dataGeracao", 95, 100, Tipo::D6},
                     {"densidade", 101, 105, Tipo::N},
                     {"unidadeDensidade", 106, 108, Tipo::F, "BPI"},
                     {"numeroArquivo", 109, 113, Tipo::N},
                     {"dataCredito", 114, 119, Tipo::D6},
                     {"brancos2", 120, 394, Tipo::A},
                     {"sequencial", 395, 400, Tipo::N}}};
        x.detalhes = {{"detalhe",
                       {{"registro", 1, 1, Tipo::F, "1"},
                        {"tipoInscricao", 2, 3, Tipo::N},
                        {"inscricao", 4, 17, Tipo::N},
                        {"agencia", 18, 21, Tipo::N},
                        {"zeros1", 22, 23, Tipo::N},
                        {"conta", 24, 28, Tipo::N},
                        {"dac", 29, 29, Tipo::N},
                        {"brancos1", 30, 37, Tipo::A},
                        {"usoEmpresa", 38, 62, Tipo::A},
                        {"nossoNumero", 63, 70, Tipo::N},
                        {"brancos2", 71, 82, Tipo::A},
                        {"carteira", 83, 85, Tipo::N},
                        {"nossoNumero2", 86, 93, Tipo::N},
                        {"dacNossoNumero", 94, 94, Tipo::N},
                        {"brancos3", 95, 107, Tipo::A},
                        {"codigoCarteira", 108, 108, Tipo::A},
                        {"ocorrencia", 109, 110, Tipo::N},
                        {"dataOcorrencia", 111, 116, Tipo::D6},
                        {"numeroDocumento", 117, 126, Tipo::A},
                        {"nossoNumero3", 127, 134, Tipo::N},
                        {"brancos4", 135, 146, Tipo::A},
                        {"vencimento", 147, 152, Tipo::D6},
                        {"valorTitulo", 153, 165, Tipo::V},
                        {"banco", 166, 168, Tipo::N},
                        {"agenciaCobradora", 169, 172, Tipo::N},
                        {"dacAgenciaCobradora", 173, 173, Tipo::N},
                        {"especie", 174, 175, Tipo::A},
                        // "Tarifa de cobrança": the charge of the occurrence, the tariff and cost
                        // debits (26 to 30, 33 to 46) included.
                        {"tarifa", 176, 188, Tipo::V},
                        {"brancos5", 189, 214, Tipo::A},
                        {"iof", 215, 227, Tipo::V},
                        {"abatimento", 228, 240, Tipo::V},
                        {"descontos", 241, 253, Tipo::V},
                        {"valorPrincipal", 254, 266, Tipo::V},
                        {"jurosMora", 267, 279, Tipo::V},
                        {"outrosCreditos", 280, 292, Tipo::V},
                        {"boletoDDA", 293, 293, Tipo::A},
                        {"brancos6", 294, 295, Tipo::A},
                        {"dataCredito", 296, 301, Tipo::D6},
                        {"instrucaoCancelada", 302, 305, Tipo::A},
                        {"brancos7", 306, 311, Tipo::A},
                        {"zeros2", 312, 324, Tipo::N},
                        {"nomePagador", 325, 354, Tipo::A},
                        {"brancos8", 355, 377, Tipo::A},
                        {"erros", 378, 385, Tipo::A},
                        {"brancos9", 386, 392, Tipo::A},
                        {"codigoLiquidacao", 393, 394, Tipo::A},
                        {"sequencial", 395, 400, Tipo::N}}}};
        x.trailer = {"trailer", {{"registro", 1, 1, Tipo::F, "9"},       {"retorno", 2, 2, Tipo::F, "2"},
                                 {"servico", 3, 4, Tipo::F, "01"},       {"banco", 5, 7, Tipo::F, "341"},
                                 {"brancos1", 8, 17, Tipo::A},           {"quantidadeSimples", 18, 25, Tipo::N},
                                 {"valorSimples", 26, 39, Tipo::V},      {"avisoSimples", 40, 47, Tipo::A},
                                 {"brancos2", 48, 57, Tipo::A},          {"quantidadeVinculada", 58, 65, Tipo::N},
                                 {"valorVinculada", 66, 79, Tipo::V},    {"avisoVinculada", 80, 87, Tipo::A},
                                 {"brancos3", 88, 177, Tipo::A},         {"quantidadeDireta", 178, 185, Tipo::N},
                                 {"valorDireta", 186, 199, Tipo::V},     {"avisoDireta", 200, 207, Tipo::A},
                                 {"controleArquivo", 208, 212, Tipo::N}, {"quantidadeDetalhes", 213, 220, Tipo::N},
                                 {"valorInformado", 221, 234, Tipo::V},  {"brancos4", 235, 394, Tipo::A},
                                 {"sequencial", 395, 400, Tipo::N}}};
        x.camposDebito = {"tarifa"};
        x.campoOcorrencia = "ocorrencia";
        x.campoPago = "valorPrincipal";
        x.liquidacoes = {"06", "07", "08"};
        x.totais = [](const QList<QHash<QString, QString>> &d, QHash<QString, QVariant> &t) {
            t[QStringLiteral("quantidadeDetalhes")] = int(d.size());
        };
        return x;
    }();
    return l;
}

// Banco do Brasil CBR643: header, the detail of agreements of 6 positions (type 1) and of 7
// (type 7), trailer.
inline const Leiaute &BancoDoBrasil()
{
    static const Leiaute l = [] {
        Leiaute x;
        x.banco = "001";
        x.tamanho = 400;
        x.header = {"header",
                    {{"registro", 1, 1, Tipo::F, "0"},
                     {"arquivo", 2, 2, Tipo::F, "2"},
                     {"literalRetorno", 3, 9, Tipo::F, "RETORNO"},
                     {"servico", 10, 11, Tipo::F, "01"},
                     {"literalServico", 12, 19, Tipo::F, "COBRANCA"},
                     {"brancos1", 20, 26, Tipo::A},
                     {"agencia", 27, 30, Tipo::N},
                     {"digitoAgencia", 31, 31, Tipo::A},
                     {"conta", 32, 39, Tipo::N},
                     {"digitoConta", 40, 40, Tipo::A},
                     {"convenio", 41, 46, Tipo::N},
                     {"nomeCedente", 47, 76, Tipo::A},
                     {"banco", 77, 94, Tipo::F, "001BANCODOBRASIL"},
                     {"dataGravacao", 95, 100, Tipo::D6},
                     {"sequencialRetorno", 101, 107, Tipo::N},
                     {"brancos2", 108, 149, Tipo::A},
                     {"convenioLider", 150, 156, Tipo::N},
                     {"brancos3", 157, 394, Tipo::A},
                     {"sequencial", 395, 400, Tipo::N}}};
        // From 107 on the two details are one.
        const QList<Campo> comum = {{"carteira", 107, 108, Tipo::N},
                                    {"comando", 109, 110, Tipo::N},
                                    {"dataLiquidacao", 111, 116, Tipo::D6},
                                    {"numeroTitulo", 117, 126, Tipo::A},
                                    {"brancos2", 127, 146, Tipo::A},
                                    {"vencimento", 147, 152, Tipo::D6},
                                    {"valorTitulo", 153, 165, Tipo::V},
                                    {"bancoRecebedor", 166, 168, Tipo::N},
                                    {"agenciaRecebedora", 169, 172, Tipo::N},
                                    {"digitoAgenciaRecebedora", 173, 173, Tipo::A},
                                    {"especie", 174, 175, Tipo::N},
                                    {"dataCredito", 176, 181, Tipo::D6},
                                    {"tarifa", 182, 188, Tipo::V},
                                    {"outrasDespesas", 189, 201, Tipo::V},
                                    {"jurosDesconto", 202, 214, Tipo::V},
                                    {"iofDesconto", 215, 227, Tipo::V},
                                    {"abatimento", 228, 240, Tipo::V},
                                    {"desconto", 241, 253, Tipo::V},
                                    {"valorRecebido", 254, 266, Tipo::V},
                                    {"jurosMora", 267, 279, Tipo::V},
                                    {"outrosRecebimentos", 280, 292, Tipo::V},
                                    {"abatimentoNaoAproveitado", 293, 305, Tipo::V},
                                    {"valorLancamento", 306, 318, Tipo::V},
                                    {"indicativoDebitoCredito", 319, 319, Tipo::N},
                                    {"indicadorValor", 320, 320, Tipo::N},
                                    {"valorAjuste", 321, 332, Tipo::V},
                                    {"brancos3", 333, 394, Tipo::A},
                                    {"sequencial", 395, 400, Tipo::N}};
        Registro seis{"detalhe",
                      {{"registro", 1, 1, Tipo::F, "1"},
                       {"tipoInscricao", 2, 3, Tipo::N},
                       {"inscricao", 4, 17, Tipo::N},
                       {"agencia", 18, 21, Tipo::N},
                       {"digitoAgencia", 22, 22, Tipo::A},
                       {"conta", 23, 30, Tipo::N},
                       {"digitoConta", 31, 31, Tipo::A},
                       {"convenio", 32, 37, Tipo::N},
                       {"controleParticipante", 38, 62, Tipo::A},
                       {"nossoNumero", 63, 73, Tipo::N},
                       {"digitoNossoNumero", 74, 74, Tipo::A},
                       {"tipoCobranca", 75, 75, Tipo::N},
                       {"usoBanco", 76, 86, Tipo::A},
                       {"naturezaRecebimento", 87, 88, Tipo::N},
                       {"brancos1", 89, 106, Tipo::A}}};
        seis.campos += comum;
        Registro sete{"detalhe",
                      {{"registro", 1, 1, Tipo::F, "7"},
                       {"tipoInscricao", 2, 3, Tipo::N},
                       {"inscricao", 4, 17, Tipo::N},
                       {"agencia", 18, 21, Tipo::N},
                       {"digitoAgencia", 22, 22, Tipo::A},
                       {"conta", 23, 30, Tipo::N},
                       {"digitoConta", 31, 31, Tipo::A},
                       {"convenio", 32, 38, Tipo::N},
                       {"controleParticipante", 39, 63, Tipo::A},
                       {"nossoNumero", 64, 80, Tipo::N},
                       {"tipoCobranca", 81, 81, Tipo::N},
                       {"tipoCobrancaComando72", 82, 82, Tipo::N},
                       {"diasCalculo", 83, 86, Tipo::N},
                       {"naturezaRecebimento", 87, 88, Tipo::N},
                       {"prefixoTitulo", 89, 91, Tipo::A},
                       {"variacaoCarteira", 92, 94, Tipo::N},
                       {"contaCaucao", 95, 95, Tipo::N},
                       {"taxaDesconto", 96, 100, Tipo::N},
                       {"taxaIOF", 101, 105, Tipo::N},
                       {"brancos1", 106, 106, Tipo::A}}};
        sete.campos += comum;
        x.detalhes = {seis, sete};
        x.trailer = {"trailer",
                     {{"registro", 1, 1, Tipo::F, "9"},
                      {"retorno", 2, 2, Tipo::F, "2"},
                      {"servico", 3, 4, Tipo::F, "01"},
                      {"banco", 5, 7, Tipo::F, "001"},
                      {"brancos", 8, 394, Tipo::A},
                      {"sequencial", 395, 400, Tipo::N}}};
        x.camposDebito = {"tarifa", "outrasDespesas"};
        x.campoOcorrencia = "comando";
        x.campoPago = "valorRecebido";
        x.liquidacoes = {"05", "06", "07", "08", "15"};
        return x;
    }();
    return l;
}

// Santander CNAB 400: header, detail and trailer of the return.
inline const Leiaute &Santander()
{
    static const Leiaute l = [] {
        Leiaute x;
        x.banco = "033";
        x.tamanho = 400;
        x.header = {"header",
                    {{"registro", 1, 1, Tipo::F, "0"},
                     {"arquivo", 2, 2, Tipo::F, "2"},
                     {"literalRetorno", 3, 9, Tipo::F, "RETORNO"},
                     {"servico", 10, 11, Tipo::F, "01"},
                     {"literalServico", 12, 26, Tipo::F, "COBRANCA"},
                     {"agencia", 27, 30, Tipo::N},
                     {"contaMovimento", 31, 38, Tipo::N},
                     {"contaCobranca", 39, 46, Tipo::N},
                     {"nomeBeneficiario", 47, 76, Tipo::A},
                     {"banco", 77, 79, Tipo::F, "033"},
                     {"nomeBanco", 80, 94, Tipo::F, "SANTANDER"},
                     {"dataGravacao", 95, 100, Tipo::D6},
                     {"zeros", 101, 110, Tipo::N},
                     {"brancos", 111, 391, Tipo::A},
                     {"versao", 392, 394, Tipo::A},
                     {"sequencial", 395, 400, Tipo::N}}};
        x.detalhes = {{"detalhe",
                       {{"registro", 1, 1, Tipo::F, "1"},
                        {"tipoInscricao", 2, 3, Tipo::N},
                        {"inscricao", 4, 17, Tipo::N},
                        {"agencia", 18, 21, Tipo::N},
                        {"contaMovimento", 22, 29, Tipo::N},
                        {"contaCobranca", 30, 37, Tipo::N},
                        {"controleParticipante", 38, 62, Tipo::A},
                        {"nossoNumero", 63, 69, Tipo::N},
                        {"digitoNossoNumero", 70, 70, Tipo::N},
                        {"brancos1", 71, 107, Tipo::A},
                        {"carteira", 108, 108, Tipo::N},
                        {"ocorrencia", 109, 110, Tipo::N},
                        {"dataOcorrencia", 111, 116, Tipo::D6},
                        {"seuNumero", 117, 126, Tipo::A},
                        {"nossoNumero2", 127, 134, Tipo::N},
                        {"codigoOriginal", 135, 136, Tipo::A},
                        {"erros", 137, 145, Tipo::A},
                        {"branco", 146, 146, Tipo::A},
                        {"vencimento", 147, 152, Tipo::D6},
                        {"valorTitulo", 153, 165, Tipo::V},
                        {"bancoCobrador", 166, 168, Tipo::N},
                        {"agenciaRecebedora", 169, 173, Tipo::N},
                        {"especie", 174, 175, Tipo::A},
                        {"tarifa", 176, 188, Tipo::V},         // "valor da tarifa cobrada"
                        {"outrasDespesas", 189, 201, Tipo::V}, // "valor de outras despesas"
                        {"jurosAtraso", 202, 214, Tipo::V},
                        {"iof", 215, 227, Tipo::V},
                        {"abatimento", 228, 240, Tipo::V},
                        {"desconto", 241, 253, Tipo::V},
                        {"valorRecebido", 254, 266, Tipo::V},
                        {"jurosMora", 267, 279, Tipo::V},
                        {"outrosCreditos", 280, 292, Tipo::V},
                        {"branco2", 293, 293, Tipo::A},
                        {"aceite", 294, 294, Tipo::A},
                        {"branco3", 295, 295, Tipo::A},
                        {"dataCredito", 296, 301, Tipo::D6},
                        {"nomePagador", 302, 337, Tipo::A},
                        {"brancos4", 338, 394, Tipo::A},
                        {"sequencial", 395, 400, Tipo::N}}}};
        x.trailer = {"trailer",
                     {{"registro", 1, 1, Tipo::F, "9"},
                      {"retorno", 2, 2, Tipo::F, "2"},
                      {"servico", 3, 4, Tipo::F, "01"},
                      {"banco", 5, 7, Tipo::F, "033"},
                      {"brancos", 8, 394, Tipo::A},
                      {"sequencial", 395, 400, Tipo::N}}};
        x.camposDebito = {"tarifa", "outrasDespesas"};
        x.campoOcorrencia = "ocorrencia";
        x.campoPago = "valorRecebido";
        x.liquidacoes = {"06", "07", "08", "17"};
        return x;
    }();
    return l;
}

// Sicredi CNAB 400: header, detail and trailer of the return.
inline const Leiaute &Sicredi()
{
    static const Leiaute l = [] {
        Leiaute x;
        x.banco = "748";
        x.tamanho = 400;
        x.header = {"header",
                    {{"registro", 1, 1, Tipo::F, "0"},
                     {"arquivo", 2, 2, Tipo::F, "2"},
                     {"literalRetorno", 3, 9, Tipo::F, "RETORNO"},
                     {"servico", 10, 11, Tipo::F, "01"},
                     {"literalServico", 12, 26, Tipo::F, "COBRANCA"},
                     {"codigoBeneficiario", 27, 31, Tipo::N},
                     {"cpfCnpj", 32, 45, Tipo::N},
                     {"brancos1", 46, 76, Tipo::A},
                     {"banco", 77, 79, Tipo::F, "748"},
                     {"nomeBanco", 80, 94, Tipo::F, "SICREDI"},
                     {"dataGravacao", 95, 102, Tipo::DA8},
                     {"brancos2", 103, 110, Tipo::A},
                     {"numeroRetorno", 111, 117, Tipo::N},
                     {"brancos3", 118, 389, Tipo::A},
                     {"versao", 390, 394, Tipo::A},
                     {"sequencial", 395, 400, Tipo::N}}};
        x.detalhes = {{"detalhe",
                       {{"registro", 1, 1, Tipo::F, "1"},
                        {"brancos1", 2, 14, Tipo::A},
                        {"tipoCobranca", 15, 15, Tipo::A},
                        {"codigoPagadorCooperativa", 16, 20, Tipo::A},
                        {"codigoPagadorAssociado", 21, 25, Tipo::A},
                        {"boletoDDA", 26, 26, Tipo::A},
                        {"brancos2", 27, 47, Tipo::A},
                        {"nossoNumero", 48, 55, Tipo::N},
                        {"digitoNossoNumero", 56, 56, Tipo::N},
                        {"brancos3", 57, 108, Tipo::A},
                        {"ocorrencia", 109, 110, Tipo::N},
                        {"dataOcorrencia", 111, 116, Tipo::D6},
                        {"seuNumero", 117, 126, Tipo::A},
                        {"brancos4", 127, 146, Tipo::A},
                        {"vencimento", 147, 152, Tipo::D6},
                        {"valorTitulo", 153, 165, Tipo::V},
                        {"brancos5", 166, 174, Tipo::A},
                        {"especie", 175, 175, Tipo::A},
                        {"despesasCobranca", 176, 188, Tipo::V},
                        {"custasProtesto", 189, 201, Tipo::V},
                        {"brancos6", 202, 227, Tipo::A},
                        {"abatimento", 228, 240, Tipo::V},
                        {"desconto", 241, 253, Tipo::V},
                        {"valorPago", 254, 266, Tipo::V},
                        {"juros", 267, 279, Tipo::V},
                        {"multa", 280, 292, Tipo::V},
                        {"brancos7", 293, 294, Tipo::A},
                        {"motivo19", 295, 295, Tipo::A},
                        {"brancos8", 296, 318, Tipo::A},
                        // Digits and capital letters: the tariffs of an occurrence 28 are coded as
                        // "03", "04", "A9", "B3"...
                        {"motivos", 319, 328, Tipo::A},
                        {"dataPrevistaLancamento", 329, 336, Tipo::DA8},
                        {"brancos9", 337, 394, Tipo::A},
                        {"sequencial", 395, 400, Tipo::N}}}};
        x.trailer = {"trailer",
                     {{"registro", 1, 1, Tipo::F, "9"},
                      {"retorno", 2, 2, Tipo::F, "2"},
                      {"banco", 3, 5, Tipo::F, "748"},
                      {"codigoBeneficiario", 6, 10, Tipo::N},
                      {"brancos", 11, 394, Tipo::A},
                      {"sequencial", 395, 400, Tipo::N}}};
        x.camposDebito = {"despesasCobranca", "custasProtesto"};
        x.campoOcorrencia = "ocorrencia";
        x.campoPago = "valorPago";
        x.liquidacoes = {"06", "15", "17"};
        return x;
    }();
    return l;
}

// CAIXA SIGCB CNAB 240 (FEBRABAN segments T and U): file header, lot header, T, U, lot trailer,
// file trailer.
inline const Leiaute &Caixa()
{
    static const Leiaute l = [] {
        Leiaute x;
        x.banco = "104";
        x.tamanho = 240;
        x.header = {"header",
                    {{"banco", 1, 3, Tipo::F, "104"},
                     {"lote", 4, 7, Tipo::F, "0000"},
                     {"registro", 8, 8, Tipo::F, "0"},
                     {"brancos1", 9, 17, Tipo::A},
                     {"tipoInscricao", 18, 18, Tipo::N},
                     {"inscricao", 19, 32, Tipo::N},
                     {"usoCaixa1", 33, 52, Tipo::N},
                     {"agencia", 53, 57, Tipo::N},
                     {"digitoAgencia", 58, 58, Tipo::N},
                     {"codigoBeneficiario", 59, 64, Tipo::N},
                     {"usoCaixa2", 65, 72, Tipo::N},
                     {"nomeEmpresa", 73, 102, Tipo::A},
                     {"nomeBanco", 103, 132, Tipo::F, "CAIXA ECONOMICA FEDERAL"},
                     {"brancos2", 133, 142, Tipo::A},
                     {"remessaRetorno", 143, 143, Tipo::F, "2"},
                     {"dataGeracao", 144, 151, Tipo::D8},
                     {"horaGeracao", 152, 157, Tipo::N},
                     {"nsa", 158, 163, Tipo::N},
                     {"versaoLeiaute", 164, 166, Tipo::N},
                     {"densidade", 167, 171, Tipo::N},
                     {"reservadoBanco", 172, 191, Tipo::A},
                     {"reservadoEmpresa", 192, 211, Tipo::A},
                     {"versaoAplicativo", 212, 215, Tipo::A},
                     {"brancos3", 216, 240, Tipo::A}}};
        x.loteHeader = {"lote",
                        {{"banco", 1, 3, Tipo::F, "104"},
                         {"lote", 4, 7, Tipo::N},
                         {"registro", 8, 8, Tipo::F, "1"},
                         {"operacao", 9, 9, Tipo::F, "T"},
                         {"servico", 10, 11, Tipo::F, "01"},
                         {"zeros", 12, 13, Tipo::N},
                         {"versaoLeiaute", 14, 16, Tipo::N},
                         {"branco1", 17, 17, Tipo::A},
                         {"tipoInscricao", 18, 18, Tipo::N},
                         {"inscricao", 19, 33, Tipo::N},
                         {"codigoBeneficiario", 34, 39, Tipo::N},
                         {"usoCaixa", 40, 53, Tipo::A},
                         {"agencia", 54, 58, Tipo::N},
                         {"digitoAgencia", 59, 59, Tipo::N},
                         {"codigoBeneficiario2", 60, 65, Tipo::N},
                         {"usoCaixa2", 66, 73, Tipo::A},
                         {"nomeEmpresa", 74, 103, Tipo::A},
                         {"mensagens", 104, 183, Tipo::A},
                         {"numeroRetorno", 184, 191, Tipo::N},
                         {"dataGravacao", 192, 199, Tipo::D8},
                         {"dataCredito", 200, 207, Tipo::D8},
                         {"brancos", 208, 240, Tipo::A}}};
        x.detalhes = {{"T",
                       {{"banco", 1, 3, Tipo::F, "104"},
                        {"lote", 4, 7, Tipo::N},
                        {"registro", 8, 8, Tipo::F, "3"},
                        {"numeroRegistro", 9, 13, Tipo::N},
                        {"segmento", 14, 14, Tipo::F, "T"},
                        {"branco1", 15, 15, Tipo::A},
                        {"codigoMovimento", 16, 17, Tipo::N},
                        {"agencia", 18, 22, Tipo::N},
                        {"digitoAgencia", 23, 23, Tipo::N},
                        {"codigoBeneficiario", 24, 29, Tipo::N},
                        {"usoCaixa1", 30, 32, Tipo::N},
                        {"bancoPagadores", 33, 35, Tipo::N},
                        {"usoCaixa2", 36, 39, Tipo::N},
                        {"modalidade", 40, 41, Tipo::N},
                        {"nossoNumero", 42, 56, Tipo::N},
                        {"usoCaixa3", 57, 57, Tipo::A},
                        {"carteira", 58, 58, Tipo::N},
                        {"numeroDocumento", 59, 69, Tipo::A},
                        {"usoCaixa4", 70, 73, Tipo::A},
                        {"vencimento", 74, 81, Tipo::D8},
                        {"valorTitulo", 82, 96, Tipo::V},
                        {"bancoCobrador", 97, 99, Tipo::N},
                        {"agenciaCobradora", 100, 104, Tipo::N},
                        {"digitoAgenciaCobradora", 105, 105, Tipo::N},
                        {"usoEmpresa", 106, 130, Tipo::A},
                        {"moeda", 131, 132, Tipo::N},
                        {"tipoInscricaoPagador", 133, 133, Tipo::N},
                        {"inscricaoPagador", 134, 148, Tipo::N},
                        {"nomePagador", 149, 188, Tipo::A},
                        {"usoCaixa5", 189, 198, Tipo::A},
                        {"tarifa", 199, 213, Tipo::V}, // "Valor da Tarifa / Custas"
                        {"motivos", 214, 223, Tipo::A},
                        {"brancos", 224, 240, Tipo::A}}},
                      {"U",
                       {{"banco", 1, 3, Tipo::F, "104"},
                        {"lote", 4, 7, Tipo::N},
                        {"registro", 8, 8, Tipo::F, "3"},
                        {"numeroRegistro", 9, 13, Tipo::N},
                        {"segmento", 14, 14, Tipo::F, "U"},
                        {"branco1", 15, 15, Tipo::A},
                        {"codigoMovimento", 16, 17, Tipo::N},
                        {"jurosMultaEncargos", 18, 32, Tipo::V},
                        {"desconto", 33, 47, Tipo::V},
                        {"abatimento", 48, 62, Tipo::V},
                        {"iof", 63, 77, Tipo::V},
                        {"valorPago", 78, 92, Tipo::V},
                        {"valorLiquido", 93, 107, Tipo::V},
                        {"outrasDespesas", 108, 122, Tipo::V},
                        {"outrosCreditos", 123, 137, Tipo::V},
                        {"dataOcorrencia", 138, 145, Tipo::D8},
                        {"dataCredito", 146, 153, Tipo::D8},
                        {"usoCaixa1", 154, 157, Tipo::A},
                        {"dataDebitoTarifa", 158, 165, Tipo::D8},
                        {"codigoPagadorBanco", 166, 180, Tipo::A},
                        {"usoCaixa2", 181, 210, Tipo::A},
                        {"bancoCorrespondente", 211, 213, Tipo::N},
                        {"nossoNumeroCorrespondente", 214, 233, Tipo::A},
                        {"brancos", 234, 240, Tipo::A}}}};
        x.loteTrailer = {"trailerLote",
                         {{"banco", 1, 3, Tipo::F, "104"},
                          {"lote", 4, 7, Tipo::N},
                          {"registro", 8, 8, Tipo::F, "5"},
                          {"brancos1", 9, 17, Tipo::A},
                          {"quantidadeRegistros", 18, 23, Tipo::N},
                          {"quantidadeSimples", 24, 29, Tipo::N},
                          {"valorSimples", 30, 46, Tipo::V},
                          {"quantidadeCaucionada", 47, 52, Tipo::N},
                          {"valorCaucionada", 53, 69, Tipo::V},
                          {"quantidadeDescontada", 70, 75, Tipo::N},
                          {"valorDescontada", 76, 92, Tipo::V},
                          {"brancos2", 93, 240, Tipo::A}}};
        x.trailer = {"trailer",
                     {{"banco", 1, 3, Tipo::F, "104"},
                      {"lote", 4, 7, Tipo::F, "9999"},
                      {"registro", 8, 8, Tipo::F, "9"},
                      {"brancos1", 9, 17, Tipo::A},
                      {"quantidadeLotes", 18, 23, Tipo::N},
                      {"quantidadeRegistros", 24, 29, Tipo::N},
                      {"brancos2", 30, 240, Tipo::A}}};
        x.camposDebito = {"tarifa", "outrasDespesas"};
        x.campoOcorrencia = "codigoMovimento";
        x.campoPago = "valorPago";
        x.liquidacoes = {"06", "17"};
        return x;
    }();
    return l;
}

// ---------------------------------------------------------------- the writer

// Named values of one record: text, a number, money (Currency) or a date.
using Valores = QList<QPair<QString, QVariant>>;

// A detail: its record (400: the type, "1" or "7"; 240: ignored) and values; for CNAB 240 the
// segment U's values apart.
struct Detalhe
{
    Valores campos;
    Valores u;
    QString registro = QStringLiteral("1");
};

inline QString Formatar(const Campo &c, const QVariant &v)
{
    const int n = c.fim - c.ini + 1;
    QString t;
    switch (c.tipo) {
    case Tipo::F:
        t = QString::fromLatin1(c.literal);
        return t.leftJustified(n, QLatin1Char(' '));
    case Tipo::A:
        t = v.isValid() ? v.toString() : QString();
        EXPECT_LE(t.size(), n) << c.nome;
        return t.leftJustified(n, QLatin1Char(' '), true);
    case Tipo::N:
        t = v.isValid() ? v.toString() : QString();
        EXPECT_LE(t.size(), n) << c.nome;
        return t.rightJustified(n, QLatin1Char('0'), true);
    case Tipo::V:
        t = v.isValid() ? Centavos(v.value<Currency>()) : QString();
        EXPECT_LE(t.size(), n) << c.nome;
        return t.rightJustified(n, QLatin1Char('0'), true);
    case Tipo::D6:
    case Tipo::D8:
    case Tipo::DA8: {
        const QDate d = v.toDate();
        if (!d.isValid()) {
            return QString(n, QLatin1Char('0'));
        }
        return d.toString(c.tipo == Tipo::D6   ? QStringLiteral("ddMMyy")
                          : c.tipo == Tipo::D8 ? QStringLiteral("ddMMyyyy")
                                               : QStringLiteral("yyyyMMdd"));
    }
    }
    return t;
}

inline QString Linha(const Registro &r, int tamanho, const QHash<QString, QVariant> &valores)
{
    QString linha(tamanho, QLatin1Char(' '));
    int esperado = 1;
    for (const Campo &c : r.campos) {
        EXPECT_EQ(esperado, c.ini) << r.nome << "." << c.nome << ": the table leaves a gap or overlaps";
        esperado = c.fim + 1;
        linha.replace(c.ini - 1, c.fim - c.ini + 1, Formatar(c, valores.value(QString::fromLatin1(c.nome))));
    }
    EXPECT_EQ(tamanho + 1, esperado) << r.nome << ": the table does not end at " << tamanho;
    for (auto it = valores.cbegin(); it != valores.cend(); ++it) {
        bool tem = false;
        for (const Campo &c : r.campos) {
            tem = tem || it.key() == QLatin1String(c.nome);
        }
        EXPECT_TRUE(tem) << r.nome << " has no field " << it.key().toStdString();
    }
    return linha;
}

inline QHash<QString, QVariant> Mapa(const Valores &v)
{
    QHash<QString, QVariant> m;
    for (const auto &p : v) {
        m.insert(p.first, p.second);
    }
    return m;
}

inline const Registro &DetalheDo(const Leiaute &l, const QString &registro)
{
    for (const Registro &r : l.detalhes) {
        if (QLatin1String(r.campos.first().literal) == registro || QLatin1String(r.nome) == registro) {
            return r;
        }
    }
    ADD_FAILURE() << "no detail " << registro.toStdString();
    return l.detalhes.first();
}

// The file, CR LF after each record. 400: header, details, trailer, each with its sequence at
// 395-400. 240: file header, one lot (its header, T and U of each title numbered in the lot, its
// trailer with the lot's record count and the titles' count and value), the file trailer with
// the lot and record counts.
inline QByteArray Escrever(const Leiaute &l, const Valores &header, const QList<Detalhe> &detalhes,
                           const Valores &trailer = {})
{
    QStringList linhas;
    if (l.tamanho == 400) {
        QHash<QString, QVariant> h = Mapa(header);
        h[QStringLiteral("sequencial")] = 1;
        linhas << Linha(l.header, 400, h);
        QList<QHash<QString, QString>> lidos;
        for (const Detalhe &d : detalhes) {
            QHash<QString, QVariant> m = Mapa(d.campos);
            m[QStringLiteral("sequencial")] = int(linhas.size() + 1);
            const Registro &r = DetalheDo(l, d.registro);
            linhas << Linha(r, 400, m);
            QHash<QString, QString> texto;
            for (const Campo &c : r.campos) {
                texto.insert(QString::fromLatin1(c.nome), linhas.last().mid(c.ini - 1, c.fim - c.ini + 1));
            }
            lidos << texto;
        }
        QHash<QString, QVariant> t = Mapa(trailer);
        if (l.totais) {
            l.totais(lidos, t);
        }
        t[QStringLiteral("sequencial")] = int(linhas.size() + 1);
        linhas << Linha(l.trailer, 400, t);
    } else {
        linhas << Linha(l.header, 240, Mapa(header));
        // The lot header repeats the file header's beneficiary, its number and date.
        QHash<QString, QVariant> lh;
        const QHash<QString, QVariant> hm = Mapa(header);
        lh[QStringLiteral("lote")] = 1;
        lh[QStringLiteral("versaoLeiaute")] = 30;
        lh[QStringLiteral("tipoInscricao")] = hm.value(QStringLiteral("tipoInscricao"));
        lh[QStringLiteral("inscricao")] = hm.value(QStringLiteral("inscricao"));
        lh[QStringLiteral("codigoBeneficiario")] = hm.value(QStringLiteral("codigoBeneficiario"));
        lh[QStringLiteral("codigoBeneficiario2")] = hm.value(QStringLiteral("codigoBeneficiario"));
        lh[QStringLiteral("agencia")] = hm.value(QStringLiteral("agencia"));
        lh[QStringLiteral("digitoAgencia")] = hm.value(QStringLiteral("digitoAgencia"));
        lh[QStringLiteral("nomeEmpresa")] = hm.value(QStringLiteral("nomeEmpresa"));
        lh[QStringLiteral("numeroRetorno")] = hm.value(QStringLiteral("nsa"));
        lh[QStringLiteral("dataGravacao")] = hm.value(QStringLiteral("dataGeracao"));
        linhas << Linha(l.loteHeader, 240, lh);
        int numero = 0;
        Currency soma;
        for (const Detalhe &d : detalhes) {
            QHash<QString, QVariant> t = Mapa(d.campos);
            t[QStringLiteral("lote")] = 1;
            t[QStringLiteral("numeroRegistro")] = ++numero;
            linhas << Linha(l.detalhes.at(0), 240, t);
            soma += t.value(QStringLiteral("valorTitulo")).value<Currency>();
            QHash<QString, QVariant> u = Mapa(d.u);
            u[QStringLiteral("lote")] = 1;
            u[QStringLiteral("numeroRegistro")] = ++numero;
            if (!u.contains(QStringLiteral("codigoMovimento"))) {
                u[QStringLiteral("codigoMovimento")] = t.value(QStringLiteral("codigoMovimento"));
            }
            linhas << Linha(l.detalhes.at(1), 240, u);
        }
        QHash<QString, QVariant> lt;
        lt[QStringLiteral("lote")] = 1;
        lt[QStringLiteral("quantidadeRegistros")] = numero + 2;
        lt[QStringLiteral("quantidadeSimples")] = int(detalhes.size());
        lt[QStringLiteral("valorSimples")] = QVariant::fromValue(soma);
        linhas << Linha(l.loteTrailer, 240, lt);
        QHash<QString, QVariant> t;
        t[QStringLiteral("quantidadeLotes")] = 1;
        t[QStringLiteral("quantidadeRegistros")] = int(linhas.size() + 1);
        linhas << Linha(l.trailer, 240, t);
    }
    QByteArray b;
    for (const QString &s : std::as_const(linhas)) {
        b += s.toLatin1() + "\r\n";
    }
    return b;
}

// ---------------------------------------------------------------- the oracle

struct Lido
{
    QString registro; // the table's name
    int linha = 0;
    QHash<QString, QString> campos;
    Currency Valor(const char *nome) const
    {
        return Currency::fromRaw(campos.value(QLatin1String(nome)).toLongLong() * (Currency::Scale / 100));
    }
    QString Texto(const char *nome) const { return campos.value(QLatin1String(nome)); }
};

// What is wrong with one field by the manual's kind ("" when nothing).
inline QString Falta(const Campo &c, const QString &v)
{
    const auto digitos = [&v] {
        for (const QChar ch : v) {
            if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) {
                return false;
            }
        }
        return true;
    };
    switch (c.tipo) {
    case Tipo::F:
        return v.trimmed() == QLatin1String(c.literal) ? QString() : QStringLiteral("is not '%1'").arg(c.literal);
    case Tipo::A:
        return QString();
    case Tipo::N:
    case Tipo::V:
        return digitos() ? QString() : QStringLiteral("is not numeric");
    case Tipo::D6:
    case Tipo::D8:
    case Tipo::DA8: {
        if (!digitos()) {
            return QStringLiteral("is not a date");
        }
        if (v.toLongLong() == 0) {
            return QString();
        }
        QDate d;
        if (c.tipo == Tipo::D6) {
            d = QDate(2000 + v.mid(4, 2).toInt(), v.mid(2, 2).toInt(), v.left(2).toInt());
        } else if (c.tipo == Tipo::D8) {
            d = QDate(v.mid(4, 4).toInt(), v.mid(2, 2).toInt(), v.left(2).toInt());
        } else {
            d = QDate(v.left(4).toInt(), v.mid(4, 2).toInt(), v.mid(6, 2).toInt());
        }
        return d.isValid() ? QString() : QStringLiteral("is no date");
    }
    }
    return QString();
}

// Every record of the file by the tables; `faltas` gets each field out of form, a record out of
// its place or sequence, and a count that does not match.
inline QList<Lido> Ler(const Leiaute &l, const QByteArray &dados, QStringList *faltas = nullptr)
{
    QStringList erros;
    QList<Lido> r;
    QList<QByteArray> brutas = dados.split('\n');
    while (!brutas.isEmpty() && brutas.last().trimmed().isEmpty()) {
        brutas.removeLast();
    }
    const auto ler = [&](const Registro &reg, const QString &linha, int n) {
        Lido x;
        x.registro = QLatin1String(reg.nome);
        x.linha = n;
        for (const Campo &c : reg.campos) {
            const QString v = linha.mid(c.ini - 1, c.fim - c.ini + 1);
            x.campos.insert(QString::fromLatin1(c.nome), v);
            const QString f = Falta(c, v);
            if (!f.isEmpty()) {
                erros << QStringLiteral("line %1, %2.%3 (%4-%5) %6: '%7'")
                             .arg(n)
                             .arg(QLatin1String(reg.nome), QLatin1String(c.nome))
                             .arg(c.ini)
                             .arg(c.fim)
                             .arg(f, v);
            }
        }
        return x;
    };
    for (int i = 0; i < brutas.size(); ++i) {
        QByteArray b = brutas.at(i);
        if (b.endsWith('\r')) {
            b.chop(1);
        }
        const QString linha = QString::fromLatin1(b);
        const int n = i + 1;
        if (linha.size() != l.tamanho) {
            erros << QStringLiteral("line %1 has %2 positions").arg(n).arg(linha.size());
            continue;
        }
        const Registro *reg = nullptr;
        if (l.tamanho == 400) {
            if (i == 0) {
                reg = &l.header;
            } else if (i == brutas.size() - 1) {
                reg = &l.trailer;
            } else {
                for (const Registro &d : l.detalhes) {
                    if (linha.left(1) == QLatin1String(d.campos.first().literal)) {
                        reg = &d;
                    }
                }
            }
        } else {
            const QChar tipo = linha.at(7);
            reg = tipo == u'0'           ? &l.header
                  : tipo == u'1'         ? &l.loteHeader
                  : tipo == u'5'         ? &l.loteTrailer
                  : tipo == u'9'         ? &l.trailer
                  : linha.at(13) == u'T' ? &l.detalhes.at(0)
                  : linha.at(13) == u'U' ? &l.detalhes.at(1)
                                         : nullptr;
        }
        if (!reg) {
            erros << QStringLiteral("line %1 is no record of the layout").arg(n);
            continue;
        }
        r << ler(*reg, linha, n);
        if (l.tamanho == 400 && r.last().Texto("sequencial").toInt() != n) {
            erros << QStringLiteral("line %1 has the sequence %2").arg(n).arg(r.last().Texto("sequencial"));
        }
    }
    // The counts the manual defines.
    if (l.tamanho == 400 && l.totais && r.size() >= 2) {
        QList<QHash<QString, QString>> det;
        for (int i = 1; i + 1 < r.size(); ++i) {
            det << r.at(i).campos;
        }
        QHash<QString, QVariant> t;
        l.totais(det, t);
        for (auto it = t.cbegin(); it != t.cend(); ++it) {
            if (r.last().campos.value(it.key()).toLongLong() != it.value().toLongLong()) {
                erros << QStringLiteral("trailer %1 is %2, the details give %3")
                             .arg(it.key(), r.last().campos.value(it.key()), it.value().toString());
            }
        }
    }
    if (l.tamanho == 240 && !r.isEmpty()) {
        int lote = 0;
        for (const Lido &x : std::as_const(r)) {
            if (x.registro == QLatin1String("lote")) {
                lote = 1;
            } else if (x.registro == QLatin1String("trailerLote")) {
                if (x.Texto("quantidadeRegistros").toInt() != lote + 1) {
                    erros << QStringLiteral("lot trailer counts %1 records, the lot has %2")
                                 .arg(x.Texto("quantidadeRegistros"))
                                 .arg(lote + 1);
                }
                lote = 0;
            } else if (lote > 0) {
                ++lote;
                if (x.Texto("numeroRegistro").toInt() != lote - 1) {
                    erros << QStringLiteral("line %1 is record %2 of its lot").arg(x.linha).arg(lote - 1);
                }
            }
        }
        if (r.last().Texto("quantidadeRegistros").toInt() != r.size()) {
            erros << QStringLiteral("file trailer counts %1 records of %2")
                         .arg(r.last().Texto("quantidadeRegistros"))
                         .arg(r.size());
        }
    }
    if (faltas) {
        *faltas = erros;
    }
    return r;
}

// What the file says the bank debited and credited.
struct Movimento
{
    Currency debitado;  // the charge and other expenses of every detail record
    Currency creditado; // the amount paid of every liquidation
    int liquidados = 0;
};

inline Movimento Somar(const Leiaute &l, const QByteArray &dados)
{
    Movimento m;
    const QList<Lido> r = Ler(l, dados);
    QString ocorrenciaT;
    for (const Lido &x : r) {
        const bool detalhe = l.tamanho == 400 ? x.registro == QLatin1String("detalhe")
                                              : x.registro == QLatin1String("T") || x.registro == QLatin1String("U");
        if (!detalhe) {
            continue;
        }
        for (const QString &c : l.camposDebito) {
            if (x.campos.contains(c)) {
                m.debitado += x.Valor(c.toLatin1().constData());
            }
        }
        // The 240 title's occurrence is in T, its amount paid in U.
        const QString ocorrencia = x.Texto(l.campoOcorrencia);
        if (l.tamanho == 240 && x.registro == QLatin1String("T")) {
            ocorrenciaT = ocorrencia;
            continue;
        }
        if (l.liquidacoes.contains(l.tamanho == 240 ? ocorrenciaT : ocorrencia)) {
            m.creditado += x.Valor(l.campoPago);
            ++m.liquidados;
        }
    }
    return m;
}

} // namespace LeiautesRetornoTeste
