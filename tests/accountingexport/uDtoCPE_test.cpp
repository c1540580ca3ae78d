// The CF-e record objects render their own lines: the codes, the regime's fields, the defaults
// and the cleaning of texts.
#include "FortesTeste.h"
#include "ImpressaoQt.h"
#include "accountingexport/uDtoCFI.h"
#include "accountingexport/uDtoCPE.h"
#include "accountingexport/uDtoFPC.h"
#include "accountingexport/uDtoPCE.h"
#include "core/Currency.h"

#include <QDate>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace Teste_uDtoCPE {

namespace {

using FortesTeste::Registro;

Currency uDtoCPE_Valor(const char *texto)
{
    return Currency::fromSql(QString::fromLatin1(texto));
}

// A normal-regime item of 12.50 with every code set.
std::unique_ptr<TPceDto> uDtoCPE_Item(bool simples)
{
    auto i = std::make_unique<TPceDto>(simples);
    i->Produto = 201;
    i->Quantidade = Currency(2);
    i->Unidademedida = QStringLiteral("UN");
    i->Cfop = 5102;
    i->ValorBruto = uDtoCPE_Valor("12.5");
    i->Valordesconto = uDtoCPE_Valor("0.5");
    i->Origem = 0;
    i->Csosn = 0;
    i->CstB = 0;
    i->Basecalculo = Currency(12);
    i->Aliquota = Currency(18);
    i->CstCofins = 4;
    i->TipocalculoCofins = TTipoCalculoPce::Percentual;
    i->NaturezareceitaCofins = 999;
    i->CstPis = 4;
    i->TipocalculoPis = TTipoCalculoPce::Percentual;
    i->NaturezareceitaPis = 888;
    return i;
}

QStringList uDtoCPE_Linhas(UBaseFortes::TBaseFortesDto &o)
{
    return *o.GetRegistros();
}

struct uDtoCPE_Caso
{
    const char *nome;
    std::function<QStringList()> gerar;
    QStringList esperado;
};

TEST(uDtoCPE, Registros)
{
    const uDtoCPE_Caso casos[] = {
        {"cupom cancelado sem itens",
         [] {
             TCpeDto c;
             c.Estabelecimento = QStringLiteral("0001");
             c.Data = QDate(2025, 3, 10);
             c.ChaveEletronica = QStringLiteral("CFe123");
             c.Numeroserieecf = QStringLiteral("900001");
             c.Numero = 1002;
             c.Situacao = TSituacaoCpe::Cancelado;
             c.Destinatario = 2;
             c.Fatura = QStringLiteral("N");
             return uDtoCPE_Linhas(c);
         },
         {Registro("CPE", 25, {{1, "0001"},  {2, "20250310"}, {3, "CFe123"}, {4, "900001"}, {5, "1002"},
                               {6, "2"},     {9, "0.00"},     {10, "0.00"},  {11, "0.00"},  {12, "0.00"},
                               {13, "0.00"}, {14, "0.00"},    {15, "0.00"},  {16, "0.00"},  {17, "0.00"},
                               {18, "0.00"}, {19, "0.00"},    {20, "0.00"},  {21, "0.00"},  {22, "N"}})}},
        {"observacao com quebras, itens, grupos e pagamentos em ordem",
         [] {
             TCpeDto c;
             c.Data = QDate(2025, 3, 10);
             c.Numero = 7;
             c.Destinatario = 2;
             c.Troco = Currency(1);
             c.Observacao = QStringLiteral("Obs\r\nem duas\nlinhas");
             c.InformacoesAdicionais = QStringLiteral("Fisco\r\n");
             c.LstPCE().Add(uDtoCPE_Item(false).release());
             auto g = std::make_unique<TCfiDto>(false);
             g->CFOP = 5102;
             c.LstCFI().Add(g.release());
             auto p = std::make_unique<TFpcDto>();
             p->FormaPagamento = 1;
             p->Valor = Currency(13);
             c.LstFPC().Add(p.release());
             QStringList l = uDtoCPE_Linhas(c);
             l << c.Observacao;
             return l;
         },
         {Registro("CPE", 25,
                   {{2, "20250310"},
                    {5, "7"},
                    {6, "0"},
                    {7, "2"},
                    {8, "12.50"},
                    {9, "0.50"},
                    {10, "0.00"},
                    {11, "2.16"},
                    {12, "0.00"},
                    {13, "1.00"},
                    {14, "0.00"},
                    {15, "0.00"},
                    {16, "0.00"},
                    {17, "0.00"},
                    {18, "0.00"},
                    {19, "0.00"},
                    {20, "0.00"},
                    {21, "0.00"},
                    {23, "Obsem duaslinhas"},
                    {25, "Fisco"}}),
          QStringLiteral("PCE|201|2.00|UN|5102|12.50|0.50|0.00|0.00|||0|00|12.00|18.00|04|12.50|1||||999|04|12.50|1|"
                         "|||888|"),
          QStringLiteral("CFI|0.00||5102|0.00|0.00|0.00|0.00|0.00|N|N|N|0|0||||"), QStringLiteral("FPC|01|13.00|"),
          QStringLiteral("Obsem duaslinhas")}},
        {"CstB 60 no regime normal deixa base e aliquota vazias",
         [] {
             auto i = uDtoCPE_Item(false);
             i->CstB = 60;
             i->CstCofins = 1;
             i->CstPis = 1;
             i->BasecalculoCofins = Currency(10);
             i->BasecalculoPis = Currency(11);
             return uDtoCPE_Linhas(*i);
         },
         {QStringLiteral("PCE|201|2.00|UN|5102|12.50|0.50|0.00|0.00|||0|60|||01|10.00|1|||||01|11.00|1|||||")}},
        {"COFINS 6 escreve as duas naturezas mesmo com PIS 1",
         [] {
             auto i = uDtoCPE_Item(false);
             i->CstCofins = 6;
             i->CstPis = 1;
             return uDtoCPE_Linhas(*i);
         },
         {QStringLiteral("PCE|201|2.00|UN|5102|12.50|0.50|0.00|0.00|||0|00|12.00|18.00|06|12.50|1||||999|01|12.50|1|"
                         "|||888|")}},
        {"Simples: origem e CSOSN, sem PIS e COFINS",
         [] {
             auto i = uDtoCPE_Item(true);
             i->Csosn = 102;
             i->CstB = 2;
             return uDtoCPE_Linhas(*i);
         },
         {Registro("PCE", 29,
                   {{1, "201"},
                    {2, "2.00"},
                    {3, "UN"},
                    {4, "5102"},
                    {5, "12.50"},
                    {6, "0.50"},
                    {7, "0.00"},
                    {8, "0.00"},
                    {9, "0"},
                    {10, "102"}})}},
        {"FPC sem bandeira fora de cartoes e vales",
         [] {
             QStringList l;
             for (const auto &[forma, bandeira] :
                  {std::pair{1, 2}, std::pair{3, 2}, std::pair{4, 0}, std::pair{10, 99}, std::pair{99, 1}}) {
                 TFpcDto p;
                 p.FormaPagamento = quint8(forma);
                 p.Bandeira = quint8(bandeira);
                 p.Valor = uDtoCPE_Valor("5.005");
                 l += uDtoCPE_Linhas(p);
             }
             return l;
         },
         {QStringLiteral("FPC|01|5.01|"), QStringLiteral("FPC|03|5.01|02"), QStringLiteral("FPC|04|5.01|00"),
          QStringLiteral("FPC|10|5.01|99"), QStringLiteral("FPC|99|5.01|")}},
        {"CFI normal com substituicoes escreve N; Simples escreve S",
         [] {
             QStringList l;
             for (bool simples : {false, true}) {
                 TCfiDto g(simples);
                 g.Valor = Currency(10);
                 g.Uf = QStringLiteral("SP");
                 g.CFOP = 5405;
                 g.Cstb = 60;
                 g.Csosn = 500;
                 g.Outras = Currency(10);
                 g.SubstituicaoIcms = g.SubstituicaoCofins = g.SubstituicaoPisPasep = true;
                 g.CofinsMonofasico = true;
                 l += uDtoCPE_Linhas(g);
             }
             return l;
         },
         {QStringLiteral("CFI|10.00|SP|5405||||0.00|10.00|N|N|N|0|60||||"),
          QStringLiteral("CFI|10.00|SP|5405||||0.00|10.00|S|S|S|||0|500|S|N")}},
    };
    for (const uDtoCPE_Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(c.gerar(), c.esperado);
    }
}

TEST(uDtoCPE, ValoresCalculados)
{
    TCpeDto c;
    auto a = uDtoCPE_Item(false);
    a->Basecalculo = uDtoCPE_Valor("33.33");
    a->Acrescimo = Currency(1);
    a->OutrasDespesas = Currency(2);
    auto b = uDtoCPE_Item(false);
    b->CstB = 60;
    b->Basecalculo = uDtoCPE_Valor("10.01");
    // 18% of 33.33 is 5.9994, debited as 6.00; a CST 60 item has no ICMS of its own.
    EXPECT_EQ(a->GetValorIcms(), Currency(6));
    EXPECT_EQ(b->GetValorIcms(), Currency());
    EXPECT_EQ(a->GetValorLiquido(), uDtoCPE_Valor("15"));
    c.LstPCE().Add(a.release());
    c.LstPCE().Add(b.release());
    EXPECT_EQ(c.ValorTotal(), Currency(25));
    EXPECT_EQ(c.GetValorTotalLiquido(), Currency(27));
    // The coupon's ICMS counts every item at four decimals: 5.9994 + 1.8018 = 7.8012.
    const QString cpe = c.GetRegistros()->first();
    EXPECT_EQ(cpe.section(QLatin1Char('|'), 11, 11), QStringLiteral("7.80"));
    // Clear empties the lists and keeps nothing of the values.
    c.Clear();
    EXPECT_EQ(c.LstPCE().Count(), 0);
    EXPECT_EQ(c.GetValorTotalLiquido(), Currency());
}

} // namespace

} // namespace Teste_uDtoCPE
