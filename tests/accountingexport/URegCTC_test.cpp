// The transport-document records against a seeded month: the totals check, both tax regimes.
#include "FortesTeste.h"
#include "ImpressaoQt.h"
#include "accountingexport/URegCTC.h"
#include "shell/UVariaveisGlobais.h"

#include <QDate>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace Teste_URegCTC {

namespace {

class URegCTC : public FortesTeste::Fixture
{
protected:
    void SetUp() override
    {
        FortesTeste::Fixture::SetUp();
        if (!conexao) {
            return;
        }
        // 101 passes the check (60 + 0 + 40); 102 misses it by a cent; 103 is outside the period.
        ExecTodos({
            "SET FOREIGN_KEY_CHECKS = 0",
            "INSERT INTO conhecimento_transporte (idConhecimentoTransporte, operacao, especie, serie, subserie, "
            "numero, dtEmissao, dtEntrada, frete, remetente, cfop, valorTotal, cstICMS, bCalcICMS, pAliquICMS, "
            "vICMS, vIsentas, vOutras, ufColeta, codCidadeColeta, difAliquotas, bCalcDifAliq, aliqOrigem, "
            "aliqInterna, obs, fatura, chaveAcesso, codInfComplementar, bCalcCOFINSPISNCum, cstPIS, "
            "idNatReceitaPIS, cstCOFINS, idNatReceitaCOFINS, cstCredCOFINSPIS, natFrete, natCredito, "
            "codIndContPrev) VALUES "
            "(1, 'S', 'CTe', '1', NULL, 101, '2025-03-04', '2025-03-01', 'C', 2, '1353', 100, '040', 60, 12, "
            " 7.2, 0, 40, 'SP', '1234567', 'N', 0, 0, 0, 'Frete | racao', 'V', 'CHV101', NULL, 100, '50', NULL, "
            " '50', NULL, NULL, '0', '03', NULL),"
            "(2, 'E', 'CTe', '1', NULL, 102, '2025-03-30', '2025-03-31', 'F', 2, '2353', 100, '000', 60, 12, "
            " 7.2, 0, 39.99, 'RJ', '3304557', 'N', 0, 0, 0, NULL, 'P', 'CHV102', NULL, 0, '56', 12, '56', 13, "
            " '50', '1', '13', '12345678'),"
            "(3, 'E', 'CTe', '1', NULL, 103, '2025-04-01', '2025-04-01', 'C', 2, '1353', 10, '000', 10, 12, "
            " 1.2, 0, 0, 'SP', '1234567', 'N', 0, 0, 0, NULL, 'V', NULL, NULL, 0, '50', NULL, '50', NULL, NULL, "
            " '0', '03', NULL)",
            "SET FOREIGN_KEY_CHECKS = 1",
        });
    }
    void TearDown() override
    {
        Empresa = TEmpresa();
        FortesTeste::Fixture::TearDown();
    }
    QStringList Gerar()
    {
        ctc = std::make_unique<TCTC>(*conexao);
        ctc->DtInicio = QDate(2025, 3, 1);
        ctc->DataFim = QDate(2025, 3, 31);
        ctc->Estabelecimento = QStringLiteral("0001");
        ctc->Gerar();
        QStringList linhas(*ctc);
        linhas.sort();
        return linhas;
    }
    std::unique_ptr<TCTC> ctc;
};

using FortesTeste::Registro;

TEST_F(URegCTC, RegimesEConferenciaDosTotais)
{
    struct Caso
    {
        int crt;
        QString ctc101;
        QString ctc102;
    };
    const Caso casos[] = {
        {3,
         Registro("CTC", 75,
                  {{1, "0001"},
                   {2, "E"},
                   {3, "CTe"},
                   {5, "1"},
                   {7, "101"},
                   {9, "20250304"},
                   {11, "20250301"},
                   {12, "C"},
                   {13, "2"},
                   {15, "1353"},
                   {16, "100.00"},
                   {17, "60.00"},
                   {18, "12.00"},
                   {19, "7.20"},
                   {20, "0.00"},
                   {21, "40.00"},
                   {22, "SP"},
                   {23, "34567"},
                   {36, "N"},
                   {37, "0.00"},
                   {38, "0.00"},
                   {39, "0.00"},
                   {52, "Frete   racao"},
                   {53, "V"},
                   {54, "40"},
                   {55, "CHV101"},
                   {57, "50"},
                   {58, "50"},
                   {60, "0"},
                   {61, "03"},
                   {62, "100.00"}}),
         Registro("CTC", 75,
                  {{1, "0001"},      {2, "E"},     {3, "CTe"},   {5, "1"},        {7, "102"},     {9, "20250330"},
                   {11, "20250331"}, {12, "F"},    {13, "2"},    {15, "2353"},    {16, "100.00"}, {17, "60.00"},
                   {18, "12.00"},    {19, "7.20"}, {20, "0.00"}, {21, "39.99"},   {22, "RJ"},     {23, "04557"},
                   {36, "N"},        {37, "0.00"}, {38, "0.00"}, {39, "0.00"},    {53, "P"},      {54, "00"},
                   {55, "CHV102"},     {57, "56"},   {58, "56"},   {59, "50"},      {60, "1"},      {61, "13"},
                   {62, "0.00"},     {64, "13"},   {65, "12"},   {69, "12345678"}})},
        {1,
         Registro("CTC", 75,
                  {{1, "0001"},
                   {2, "E"},
                   {3, "CTe"},
                   {5, "1"},
                   {7, "101"},
                   {9, "20250304"},
                   {11, "20250301"},
                   {12, "C"},
                   {13, "2"},
                   {15, "1353"},
                   {16, "100.00"},
                   {17, "60.00"},
                   {18, "12.00"},
                   {19, "7.20"},
                   {20, "0.00"},
                   {21, "40.00"},
                   {22, "SP"},
                   {23, "34567"},
                   {36, "N"},
                   {37, "0.00"},
                   {38, "0.00"},
                   {39, "0.00"},
                   {52, "Frete   racao"},
                   {53, "V"},
                   {55, "CHV101"},
                   {60, "0"},
                   {61, "03"},
                   {62, "100.00"},
                   {70, "040"}}),
         Registro("CTC", 75,
                  {{1, "0001"},      {2, "E"},     {3, "CTe"},   {5, "1"},      {7, "102"},     {9, "20250330"},
                   {11, "20250331"}, {12, "F"},    {13, "2"},    {15, "2353"},  {16, "100.00"}, {17, "60.00"},
                   {18, "12.00"},    {19, "7.20"}, {20, "0.00"}, {21, "39.99"}, {22, "RJ"},     {23, "04557"},
                   {36, "N"},        {37, "0.00"}, {38, "0.00"}, {39, "0.00"},  {53, "P"},      {55, "CHV102"},
                   {59, "50"},       {60, "1"},    {61, "13"},   {62, "0.00"},  {64, "13"},     {65, "12"},
                   {69, "12345678"}, {70, "000"}})},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.crt);
        Empresa.CRT = c.crt;
        EXPECT_EQ(Gerar(), (QStringList{c.ctc101, c.ctc102}));
        // Only the document a cent short is reported, and it is still written.
        EXPECT_EQ(*ctc->GetStrErros(),
                  QStringList{QStringLiteral("CTC 102 Valor Total difere da Base de Cálculo, Isentas e Outras.")});
    }
}

TEST_F(URegCTC, SemDocumentosNoPeriodoNadaSeEscreve)
{
    Exec(QStringLiteral("DELETE FROM conhecimento_transporte WHERE numero <> 103"));
    EXPECT_EQ(Gerar(), QStringList());
    EXPECT_EQ(*ctc->GetStrErros(), QStringList());
}

TEST_F(URegCTC, ParcelaAusenteEncerraOEscritor)
{
    Exec(QStringLiteral("UPDATE conhecimento_transporte SET vIsentas = NULL WHERE numero = 101"));
    Gerar();
    ASSERT_FALSE(ctc->GetStrErros()->isEmpty());
    EXPECT_TRUE(ctc->GetStrErros()->last().startsWith(QLatin1String("CTC: ")));
}

} // namespace

} // namespace Teste_URegCTC
