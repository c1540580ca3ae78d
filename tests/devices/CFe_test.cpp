// The CF-e documents: the sale request of a reference sale under each tax regime and the
// cancellation request, compared with golden documents and checked field by field against the
// layout (order, occurrences, sizes and formats of the application's fields, LayoutCFe.h: there
// is no official CF-e schema to validate against); the tax groups chosen by code; an authorised coupon
// and a cancellation coupon read back and returned exactly as received; values that carry markup
// written as text; and the refusals.
#include "CuponsTeste.h"
#include "LayoutCFe.h"
#include "core/uCalculo.h"
#include "devices/CFe.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace Teste_CFe {

namespace {

using CuponsTeste::CupomAutorizado;
using CuponsTeste::CupomCancelamento;
using LayoutCFe::LayoutCancelamento;
using LayoutCFe::LayoutVenda;
using LayoutCFe::Verificar;

Currency C(const char *texto)
{
    bool ok = false;
    const Currency c = Currency::fromSql(QString::fromLatin1(texto), &ok);
    EXPECT_TRUE(ok) << texto;
    return c;
}

// A golden document written with plain line breaks, as the writer ends its lines.
QString Dourado(const char *texto)
{
    QString t = QString::fromUtf8(texto);
    if (t.startsWith(QLatin1Char('\n'))) {
        t.remove(0, 1);
    }
    if (t.endsWith(QLatin1Char('\n'))) {
        t.chop(1);
    }
    return t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// ---- The reference sale

TConfigSat Configuracao(TRegimeTributario regime, const char *versao)
{
    TConfigSat c;
    c.CnpjSH = QStringLiteral("16716114000172");
    c.Assinatura = QStringLiteral("SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT");
    c.NumeroCaixa = 1;
    c.Emitente.CNPJ = QStringLiteral("14200166000166");
    c.Emitente.IE = QStringLiteral("111111111111");
    c.Emitente.RegTrib = regime;
    c.Emitente.RegTribIssqn = rtiNenhum;
    c.versaoDadosEnt = QString::fromLatin1(versao);
    return c;
}

// Two items: a dog food with its own discount under CST 00 / CSOSN 102, PIS and COFINS by rate,
// and a shampoo of foreign origin under CST 60 / CSOSN 500 with PIS and COFINS 04; a sale-level
// discount of 2.00 spread over them; money and a credit card.
void VendaDeReferencia(TSATDto &v, bool simples)
{
    v.Destinatario.CnpjCpf = QStringLiteral("14808815893");
    v.Destinatario.Nome = QStringLiteral("Maria & Filhos <Pet>");
    v.Destinatario.Endereco.Logradouro = QStringLiteral("Rua das Acácias");
    v.Destinatario.Endereco.Numero = QStringLiteral("120");
    v.Destinatario.Endereco.Bairro = QStringLiteral("Centro");
    v.Destinatario.Endereco.Cidade = QStringLiteral("São Paulo");
    v.Destinatario.Endereco.UF = QStringLiteral("SP");

    TItemSATDto *a = v.Itens.Add();
    TProdutoSATDto *p = a->Produto();
    p->Codigo = QStringLiteral("1001");
    p->EAN = QStringLiteral("7891000315507");
    p->Nome = QStringLiteral("RAÇÃO PREMIUM CÃES 3KG");
    p->NCM = QStringLiteral("23091000");
    p->CFOP = QStringLiteral("5102");
    p->Unidade = QStringLiteral("UN");
    p->SetQuantidade(C("2"));
    p->SetValUnitario(C("45.90"));
    p->SetValDesconto(C("1.80"));
    TImpostosSATDto *i = a->Impostos();
    i->ICMS.CST = simples ? csosn102 : icms00;
    i->ICMS.Percentual = C("18");
    i->PIS.CST = pis01;
    i->COFINS.CST = cof01;
    i->PIS.Percentual = C("1.65");
    i->COFINS.Percentual = C("7.60");
    i->Lei12741.Nacional = C("4.20");
    i->Lei12741.Estadual = C("18.00");

    TItemSATDto *b = v.Itens.Add();
    p = b->Produto();
    p->Codigo = QStringLiteral("2002");
    p->Nome = QStringLiteral("SHAMPOO \"PELO MACIO\" 500ML");
    p->NCM = QStringLiteral("33051000");
    p->CFOP = QStringLiteral("5405");
    p->Unidade = QStringLiteral("FR");
    p->SetQuantidade(C("1.5"));
    p->SetValUnitario(C("12.345"));
    i = b->Impostos();
    i->ICMS.orig = omEstrangeiraImportacaoDireta;
    i->ICMS.CST = simples ? csosn500 : icms60;
    i->PIS.CST = pis04;
    i->COFINS.CST = cof04;
    i->Lei12741.Nacional = C("13.45");

    v.SetDesconto(C("2.00"));
    // The engine bases PIS and COFINS on each item's total.
    for (TItemSATDto *item : v.Itens) {
        item->Impostos()->PIS.BaseCalculo = item->Produto()->GetTotal();
        item->Impostos()->COFINS.BaseCalculo = item->Produto()->GetTotal();
    }
    v.Pagamento.Add()->SetValor(C("60"));
    TFormaPgtoSATDto *cartao = v.Pagamento.Add();
    cartao->Codigo = 3;
    cartao->Cartao = true;
    cartao->SetValor(C("46.52"));
    v.InfCpl = QStringLiteral("Pedido <b>#55</b> & obrigado");
}

const char *const VendaRegimeNormal = R"(
<CFe>
   <infCFe versaoDadosEnt="0.07">
      <ide>
         <CNPJ>16716114000172</CNPJ>
         <signAC>SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT</signAC>
         <numeroCaixa>001</numeroCaixa>
      </ide>
      <emit>
         <CNPJ>14200166000166</CNPJ>
         <IE>111111111111</IE>
         <indRatISSQN>N</indRatISSQN>
      </emit>
      <dest>
         <CPF>14808815893</CPF>
         <xNome>Maria &amp; Filhos &lt;Pet&gt;</xNome>
      </dest>
      <entrega>
         <xLgr>Rua das Acácias</xLgr>
         <nro>120</nro>
         <xBairro>Centro</xBairro>
         <xMun>São Paulo</xMun>
         <UF>SP</UF>
      </entrega>
      <det nItem="1">
         <prod>
            <cProd>1001</cProd>
            <cEAN>7891000315507</cEAN>
            <xProd>RAÇÃO PREMIUM CÃES 3KG</xProd>
            <NCM>23091000</NCM>
            <CFOP>5102</CFOP>
            <uCom>UN</uCom>
            <qCom>2.0000</qCom>
            <vUnCom>45.90</vUnCom>
            <indRegra>A</indRegra>
            <vDesc>1.80</vDesc>
         </prod>
         <imposto>
            <vItem12741>19.61</vItem12741>
            <ICMS>
               <ICMS00>
                  <Orig>0</Orig>
                  <CST>00</CST>
                  <pICMS>18.00</pICMS>
               </ICMS00>
            </ICMS>
            <PIS>
               <PISAliq>
                  <CST>01</CST>
                  <vBC>88.34</vBC>
                  <pPIS>0.0165</pPIS>
               </PISAliq>
            </PIS>
            <COFINS>
               <COFINSAliq>
                  <CST>01</CST>
                  <vBC>88.34</vBC>
                  <pCOFINS>0.0760</pCOFINS>
               </COFINSAliq>
            </COFINS>
         </imposto>
      </det>
      <det nItem="2">
         <prod>
            <cProd>2002</cProd>
            <xProd>SHAMPOO "PELO MACIO" 500ML</xProd>
            <NCM>33051000</NCM>
            <CFOP>5405</CFOP>
            <uCom>FR</uCom>
            <qCom>1.5000</qCom>
            <vUnCom>12.345</vUnCom>
            <indRegra>A</indRegra>
         </prod>
         <imposto>
            <vItem12741>2.45</vItem12741>
            <ICMS>
               <ICMS40>
                  <Orig>1</Orig>
                  <CST>60</CST>
               </ICMS40>
            </ICMS>
            <PIS>
               <PISNT>
                  <CST>04</CST>
               </PISNT>
            </PIS>
            <COFINS>
               <COFINSNT>
                  <CST>04</CST>
               </COFINSNT>
            </COFINS>
         </imposto>
      </det>
      <total>
         <DescAcrEntr>
            <vDescSubtot>2.00</vDescSubtot>
         </DescAcrEntr>
         <vCFeLei12741>22.06</vCFeLei12741>
      </total>
      <pgto>
         <MP>
            <cMP>01</cMP>
            <vMP>60.00</vMP>
            <cAdmC>999</cAdmC>
         </MP>
         <MP>
            <cMP>03</cMP>
            <vMP>46.52</vMP>
            <cAdmC>999</cAdmC>
         </MP>
      </pgto>
      <infAdic>
         <infCpl>Pedido &lt;b&gt;#55&lt;/b&gt; &amp; obrigado</infCpl>
      </infAdic>
   </infCFe>
</CFe>
)";

// The same sale under the Simples Nacional, layout 0.08: the CSOSN groups, PIS and COFINS 49.
const char *const VendaSimplesNacional = R"(
<CFe>
   <infCFe versaoDadosEnt="0.08">
      <ide>
         <CNPJ>16716114000172</CNPJ>
         <signAC>SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT</signAC>
         <numeroCaixa>001</numeroCaixa>
      </ide>
      <emit>
         <CNPJ>14200166000166</CNPJ>
         <IE>111111111111</IE>
         <indRatISSQN>N</indRatISSQN>
      </emit>
      <dest>
         <CPF>14808815893</CPF>
         <xNome>Maria &amp; Filhos &lt;Pet&gt;</xNome>
      </dest>
      <entrega>
         <xLgr>Rua das Acácias</xLgr>
         <nro>120</nro>
         <xBairro>Centro</xBairro>
         <xMun>São Paulo</xMun>
         <UF>SP</UF>
      </entrega>
      <det nItem="1">
         <prod>
            <cProd>1001</cProd>
            <cEAN>7891000315507</cEAN>
            <xProd>RAÇÃO PREMIUM CÃES 3KG</xProd>
            <NCM>23091000</NCM>
            <CFOP>5102</CFOP>
            <uCom>UN</uCom>
            <qCom>2.0000</qCom>
            <vUnCom>45.90</vUnCom>
            <indRegra>A</indRegra>
            <vDesc>1.80</vDesc>
         </prod>
         <imposto>
            <vItem12741>19.61</vItem12741>
            <ICMS>
               <ICMSSN102>
                  <Orig>0</Orig>
                  <CSOSN>102</CSOSN>
               </ICMSSN102>
            </ICMS>
            <PIS>
               <PISSN>
                  <CST>49</CST>
               </PISSN>
            </PIS>
            <COFINS>
               <COFINSSN>
                  <CST>49</CST>
               </COFINSSN>
            </COFINS>
         </imposto>
      </det>
      <det nItem="2">
         <prod>
            <cProd>2002</cProd>
            <xProd>SHAMPOO "PELO MACIO" 500ML</xProd>
            <NCM>33051000</NCM>
            <CFOP>5405</CFOP>
            <uCom>FR</uCom>
            <qCom>1.5000</qCom>
            <vUnCom>12.345</vUnCom>
            <indRegra>A</indRegra>
         </prod>
         <imposto>
            <vItem12741>2.45</vItem12741>
            <ICMS>
               <ICMSSN102>
                  <Orig>1</Orig>
                  <CSOSN>500</CSOSN>
               </ICMSSN102>
            </ICMS>
            <PIS>
               <PISSN>
                  <CST>49</CST>
               </PISSN>
            </PIS>
            <COFINS>
               <COFINSSN>
                  <CST>49</CST>
               </COFINSSN>
            </COFINS>
         </imposto>
      </det>
      <total>
         <DescAcrEntr>
            <vDescSubtot>2.00</vDescSubtot>
         </DescAcrEntr>
         <vCFeLei12741>22.06</vCFeLei12741>
      </total>
      <pgto>
         <MP>
            <cMP>01</cMP>
            <vMP>60.00</vMP>
            <cAdmC>999</cAdmC>
         </MP>
         <MP>
            <cMP>03</cMP>
            <vMP>46.52</vMP>
            <cAdmC>999</cAdmC>
         </MP>
      </pgto>
      <infAdic>
         <infCpl>Pedido &lt;b&gt;#55&lt;/b&gt; &amp; obrigado</infCpl>
      </infAdic>
   </infCFe>
</CFe>
)";

const char *const PedidoCancelamento = R"(
<CFeCanc>
   <infCFe chCanc="CFe35240614200166000166599000040190001234567891">
      <ide>
         <CNPJ>16716114000172</CNPJ>
         <signAC>SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT</signAC>
         <numeroCaixa>001</numeroCaixa>
      </ide>
      <emit/>
      <dest>
         <CPF>14808815893</CPF>
      </dest>
      <total/>
   </infCFe>
</CFeCanc>
)";

} // namespace

TEST(CFe, TheReferenceSaleIsWrittenAsTheGoldenRequestOfEachRegime)
{
    struct Case
    {
        const char *nome;
        TRegimeTributario regime;
        const char *versao;
        const char *dourado;
    };
    const Case cases[] = {
        {"regular regime, 0.07", rtNormal, "0.07", VendaRegimeNormal},
        {"Simples Nacional, 0.08 typed with a comma", rtSimplesNacional, "0,08", VendaSimplesNacional},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TSATDto venda;
        VendaDeReferencia(venda, c.regime == rtSimplesNacional);
        ASSERT_EQ(C("106.52"), venda.GetTotal());
        ASSERT_EQ(venda.GetTotal(), venda.GetTotalPago());
        TCFe cfe;
        cfe.PreencherVenda(venda, Configuracao(c.regime, c.versao));
        const QString xml = cfe.GerarXML();
        EXPECT_EQ(Dourado(c.dourado).toStdString(), xml.toStdString());
        EXPECT_EQ(QStringList(), Verificar(xml, LayoutVenda()));
        // Nothing but the request: no field the equipment fills.
        for (const char *campo : {"<vProd>", "<vItem>", "<vRatDesc>", "<vICMS>", "<vPIS>", "<ICMSTot>", "<vCFe>"}) {
            EXPECT_FALSE(xml.contains(QLatin1String(campo))) << campo;
        }
        // A document filled here gives its request as its text.
        EXPECT_EQ(xml, cfe.GetAsXMLString());

        // The request reads back into the same values.
        TCFe lido;
        lido.SetXMLString(xml);
        ASSERT_EQ(2, lido.Det.size());
        EXPECT_EQ(cfe.Det.at(1).Imposto.ICMS.CST, lido.Det.at(1).Imposto.ICMS.CST);
        EXPECT_EQ(c.regime == rtNormal ? C("1.65") : Currency(), lido.Det.at(0).Imposto.PIS.pPIS);
        EXPECT_EQ(QStringLiteral("Pedido <b>#55</b> & obrigado"), lido.InfAdic.infCpl);
        EXPECT_EQ(QStringLiteral("Maria & Filhos <Pet>"), lido.Dest.xNome);
        EXPECT_EQ(C("12.345"), lido.Det.at(1).Prod.vUnCom);
        EXPECT_EQ(xml, lido.GetAsXMLString());
    }
}

TEST(CFe, TaxGroupsFollowTheCodeAndTheRegime)
{
    struct Case
    {
        TRegimeTributario regime;
        TCstCsosn icms;
        TCstPis pis;
        const char *icmsGrupo;
        const char *pisGrupo;
        const char *cofinsGrupo;
    };
    const Case cases[] = {
        {rtNormal, icms00, pis01, "<ICMS00>", "<PISAliq>", "<COFINSAliq>"},
        {rtNormal, icms20, pis02, "<ICMS00>", "<PISAliq>", "<COFINSAliq>"},
        {rtNormal, icms90, pis05, "<ICMS00>", "<PISAliq>", "<COFINSAliq>"},
        {rtNormal, icms40, pis03, "<ICMS40>", "<PISQtde>", "<COFINSQtde>"},
        {rtNormal, icms41, pis06, "<ICMS40>", "<PISNT>", "<COFINSNT>"},
        {rtNormal, icms50, pis09, "<ICMS40>", "<PISNT>", "<COFINSNT>"},
        {rtNormal, icms60, pis99, "<ICMS40>", "<PISOutr>", "<COFINSOutr>"},
        {rtNormal, icms60, pis49, "<ICMS40>", "<PISSN>", "<COFINSSN>"},
        {rtSimplesNacional, csosn102, pis01, "<ICMSSN102>", "<PISSN>", "<COFINSSN>"},
        {rtSimplesNacional, csosn300, pis01, "<ICMSSN102>", "<PISSN>", "<COFINSSN>"},
        {rtSimplesNacional, csosn400, pis01, "<ICMSSN102>", "<PISSN>", "<COFINSSN>"},
        {rtSimplesNacional, csosn900, pis01, "<ICMSSN900>", "<PISSN>", "<COFINSSN>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.icmsGrupo) + c.pisGrupo);
        TSATDto venda;
        TItemSATDto *item = venda.Itens.Add();
        item->Produto()->Codigo = QStringLiteral("1");
        item->Produto()->Nome = QStringLiteral("PRODUTO");
        item->Produto()->CFOP = QStringLiteral("5102");
        item->Produto()->Unidade = QStringLiteral("UN");
        item->Produto()->EhCombustivel = true;
        item->Produto()->SetQuantidade(C("1"));
        item->Produto()->SetValUnitario(C("10"));
        item->Impostos()->ICMS.CST = c.icms;
        item->Impostos()->ICMS.Percentual = C("7");
        item->Impostos()->PIS.CST = c.pis;
        item->Impostos()->PIS.BaseCalculo = C("10");
        item->Impostos()->PIS.Percentual = C("0.65");
        item->Impostos()->COFINS.CST = TCstCofins(int(c.pis));
        item->Impostos()->COFINS.BaseCalculo = C("10");
        item->Impostos()->COFINS.Percentual = C("3");
        venda.Pagamento.Add()->SetValor(C("10"));
        TCFe cfe;
        cfe.PreencherVenda(venda, Configuracao(c.regime, "0.07"));
        if (c.pis == pis03) {
            cfe.Det[0].Imposto.PIS.qBCProd = C("1");
            cfe.Det[0].Imposto.PIS.vAliqProd = C("0.1234");
            cfe.Det[0].Imposto.COFINS.qBCProd = C("1");
            cfe.Det[0].Imposto.COFINS.vAliqProd = C("0.5");
        }
        const QString xml = cfe.GerarXML();
        EXPECT_TRUE(xml.contains(QLatin1String(c.icmsGrupo)));
        EXPECT_TRUE(xml.contains(QLatin1String(c.pisGrupo)));
        EXPECT_TRUE(xml.contains(QLatin1String(c.cofinsGrupo)));
        EXPECT_TRUE(xml.contains(QStringLiteral("<indRegra>T</indRegra>"))); // fuel is truncated
        EXPECT_EQ(QStringList(), Verificar(xml, LayoutVenda()));
        if (QLatin1String(c.pisGrupo) == QLatin1String("<PISAliq>")) {
            EXPECT_TRUE(xml.contains(QStringLiteral("<pPIS>0.0065</pPIS>")));
            EXPECT_TRUE(xml.contains(QStringLiteral("<pCOFINS>0.0300</pCOFINS>")));
        }
        if (QLatin1String(c.icmsGrupo) == QLatin1String("<ICMS00>") ||
            QLatin1String(c.icmsGrupo) == QLatin1String("<ICMSSN900>")) {
            EXPECT_TRUE(xml.contains(QStringLiteral("<pICMS>7.00</pICMS>")));
        } else {
            EXPECT_FALSE(xml.contains(QStringLiteral("<pICMS>")));
        }
    }
}

TEST(CFe, CodesTheLayoutDoesNotTakeAreRefused)
{
    struct Case
    {
        const char *nome;
        TRegimeTributario regime;
        TCstCsosn icms;
        TCstPis pis;
        const char *mensagem;
    };
    const Case cases[] = {
        {"CST 10", rtNormal, icms10, pis01, "O CST ICMS 010 do item 1 não é aceito no CF-e do regime normal."},
        {"CSOSN in the regular regime", rtNormal, csosn102, pis01,
         "O CST ICMS 102 do item 1 não é aceito no CF-e do regime normal."},
        {"CSOSN 101", rtSimplesNacional, csosn101, pis01,
         "O CST ICMS 101 do item 1 não é aceito no CF-e do Simples Nacional."},
        {"CST in the Simples Nacional", rtSimplesNacional, icms00, pis01,
         "O CST ICMS 000 do item 1 não é aceito no CF-e do Simples Nacional."},
        {"no ICMS code", rtNormal, icmsVazio, pis01, "Informe o CST ICMS do item 1."},
        {"no PIS code", rtNormal, icms00, pisVazio, "Informe o CST PIS do item 1."},
        {"entry code", rtNormal, icms00, pis50, "O CST PIS 50 do item 1 não é aceito no CF-e."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TCFe cfe;
        cfe.versaoDadosEnt = QStringLiteral("0.07");
        cfe.Emit.cRegTrib = c.regime;
        TCFeDet d;
        d.nItem = 1;
        d.Imposto.ICMS.CST = c.icms;
        d.Imposto.PIS.CST = c.pis;
        d.Imposto.COFINS.CST = cof01;
        cfe.Det << d;
        cfe.Pgto.MP << TCFeMP{1, C("1"), 0};
        try {
            cfe.GerarXML();
            ADD_FAILURE() << "no refusal";
        } catch (const ESat &e) {
            EXPECT_EQ(QString::fromUtf8(c.mensagem), e.message());
        }
    }

    TCFe cfe;
    cfe.versaoDadosEnt = QStringLiteral("0.06");
    EXPECT_THROW(cfe.GerarXML(), ESat);
    cfe.versaoDadosEnt = QStringLiteral("0.07");
    try {
        cfe.GerarXML();
        ADD_FAILURE() << "no refusal";
    } catch (const ESat &e) {
        EXPECT_EQ(QStringLiteral("Informe no mínimo um item."), e.message());
    }
}

TEST(CFe, AnAlphanumericCnpjKeepsItsLettersAndTheLayoutCheckReportsIt)
{
    TSATDto venda;
    VendaDeReferencia(venda, false);
    TConfigSat config = Configuracao(rtNormal, "0.07");
    config.Emitente.CNPJ = QStringLiteral("12ABC34501DE35");
    TCFe cfe;
    cfe.PreencherVenda(venda, config);
    const QString xml = cfe.GerarXML();
    EXPECT_TRUE(xml.contains(QStringLiteral("<CNPJ>12ABC34501DE35</CNPJ>")));
    EXPECT_EQ((QStringList{QStringLiteral("CFe/infCFe/emit/CNPJ: formato \"12ABC34501DE35\"")}),
              Verificar(xml, LayoutVenda()));
}

TEST(CFe, AnAuthorisedCouponIsReadFieldByFieldAndReturnedAsReceived)
{
    TCFe cfe;
    cfe.SetXMLString(QString::fromUtf8(CupomAutorizado));
    EXPECT_EQ(QString::fromUtf8(CupomAutorizado), cfe.GetAsXMLString());

    EXPECT_EQ(QStringLiteral("CFe35240614200166000166599000040190001234567891"), cfe.Id);
    EXPECT_EQ(QStringLiteral("0.07"), cfe.versao);
    EXPECT_EQ(QStringLiteral("010000"), cfe.versaoSB);
    EXPECT_EQ(35, cfe.Ide.cUF);
    EXPECT_EQ(QStringLiteral("456789"), cfe.Ide.cNF);
    EXPECT_EQ(59, cfe.Ide.mod);
    EXPECT_EQ(900004019, cfe.Ide.nserieSAT);
    EXPECT_EQ(123, cfe.Ide.nCFe);
    EXPECT_EQ(QDate(2024, 6, 3), cfe.Ide.dEmi);
    EXPECT_EQ(QTime(14, 30, 15), cfe.Ide.hEmi);
    EXPECT_EQ(1, cfe.Ide.cDV);
    EXPECT_EQ(2, cfe.Ide.tpAmb);
    EXPECT_EQ(QStringLiteral("16716114000172"), cfe.Ide.CNPJ);
    EXPECT_EQ(QStringLiteral("Q1JDb2RlQXNzaW5hdHVyYQ=="), cfe.Ide.assinaturaQRCODE);
    EXPECT_EQ(1, cfe.Ide.numeroCaixa);

    EXPECT_EQ(QStringLiteral("14200166000166"), cfe.Emit.CNPJ);
    EXPECT_EQ(QStringLiteral("PET SHOP AMIGO FIEL LTDA"), cfe.Emit.xNome);
    EXPECT_EQ(QStringLiteral("AMIGO FIEL"), cfe.Emit.xFant);
    EXPECT_EQ(QStringLiteral("AV PAULISTA"), cfe.Emit.EnderEmit.xLgr);
    EXPECT_EQ(QStringLiteral("LOJA 2"), cfe.Emit.EnderEmit.xCpl);
    EXPECT_EQ(QStringLiteral("01310100"), cfe.Emit.EnderEmit.CEP);
    EXPECT_EQ(QStringLiteral("111111111111"), cfe.Emit.IE);
    EXPECT_EQ(rtNormal, cfe.Emit.cRegTrib);
    EXPECT_FALSE(cfe.Emit.indRatISSQN);
    EXPECT_EQ(QStringLiteral("14808815893"), cfe.Dest.CNPJCPF);
    EXPECT_EQ(QStringLiteral("Maria & Filhos"), cfe.Dest.xNome);

    ASSERT_EQ(2, cfe.Det.size());
    const TCFeDet &a = cfe.Det.at(0);
    EXPECT_EQ(1, a.nItem);
    EXPECT_EQ(QStringLiteral("RAÇÃO PREMIUM CÃES 3KG"), a.Prod.xProd);
    EXPECT_EQ(C("2"), a.Prod.qCom);
    EXPECT_EQ(C("91.80"), a.Prod.vProd);
    EXPECT_EQ(C("88.34"), a.Prod.vItem);
    EXPECT_EQ(C("1.66"), a.Prod.vRatDesc);
    EXPECT_EQ(irArredondamento, a.Prod.indRegra);
    EXPECT_EQ(C("19.61"), a.Imposto.vItem12741);
    EXPECT_EQ(icms00, a.Imposto.ICMS.CST);
    EXPECT_EQ(C("15.90"), a.Imposto.ICMS.vICMS);
    EXPECT_EQ(pis01, a.Imposto.PIS.CST);
    EXPECT_EQ(C("1.65"), a.Imposto.PIS.pPIS); // the fraction read back as a percentage
    EXPECT_EQ(C("1.46"), a.Imposto.PIS.vPIS);
    EXPECT_EQ(C("7.60"), a.Imposto.COFINS.pCOFINS);
    EXPECT_EQ(C("6.71"), a.Imposto.COFINS.vCOFINS);
    const TCFeDet &b = cfe.Det.at(1);
    EXPECT_EQ(irTruncamento, b.Prod.indRegra);
    EXPECT_EQ(omEstrangeiraImportacaoDireta, b.Imposto.ICMS.orig);
    EXPECT_EQ(icms60, b.Imposto.ICMS.CST);
    EXPECT_EQ(pis04, b.Imposto.PIS.CST);
    EXPECT_EQ(cof04, b.Imposto.COFINS.CST);
    ASSERT_EQ(1, b.Prod.obsFiscoDet.size());
    EXPECT_EQ(QStringLiteral("Cod. CEST"), b.Prod.obsFiscoDet.at(0).xCampoDet);
    EXPECT_EQ(QStringLiteral("2001600"), b.Prod.obsFiscoDet.at(0).xTextoDet);
    EXPECT_EQ(QStringLiteral("sem enxágue"), b.infAdProd);

    EXPECT_EQ(C("15.90"), cfe.Total.ICMSTot.vICMS);
    EXPECT_EQ(C("110.32"), cfe.Total.ICMSTot.vProd);
    EXPECT_EQ(C("106.52"), cfe.Total.vCFe);
    EXPECT_EQ(C("2.00"), cfe.Total.vDescSubtot);
    EXPECT_EQ(C("22.06"), cfe.Total.vCFeLei12741);
    ASSERT_EQ(2, cfe.Pgto.MP.size());
    EXPECT_EQ(3, cfe.Pgto.MP.at(1).cMP);
    EXPECT_EQ(C("50"), cfe.Pgto.MP.at(1).vMP);
    EXPECT_EQ(999, cfe.Pgto.MP.at(1).cAdmC);
    EXPECT_EQ(0, cfe.Pgto.MP.at(0).cAdmC);
    EXPECT_EQ(C("3.48"), cfe.Pgto.vTroco);
    EXPECT_EQ(QStringLiteral("Pedido #55"), cfe.InfAdic.infCpl);
    ASSERT_EQ(1, cfe.InfAdic.obsFisco.size());
    EXPECT_EQ(QStringLiteral("xTexto1"), cfe.InfAdic.obsFisco.at(0).xTexto);

    // From the archive file, the same.
    QTemporaryDir pasta;
    const QString arquivo = pasta.path() + QStringLiteral("/CFe35240614200166000166599000040190001234567891-cfe.xml");
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(CupomAutorizado);
    f.close();
    TCFe doArquivo;
    doArquivo.LoadFromFile(arquivo);
    EXPECT_EQ(cfe.Id, doArquivo.Id);
    EXPECT_EQ(QString::fromUtf8(CupomAutorizado), doArquivo.GetAsXMLString());
}

TEST(CFe, TheCancellationRequestComesFromTheCouponAndItsCouponIsReadBack)
{
    TCFe cfe;
    cfe.SetXMLString(QString::fromUtf8(CupomAutorizado));
    TCFeCanc canc;
    canc.Id = QStringLiteral("resto de outra operação");
    CFe2CFeCanc(cfe, canc);
    EXPECT_TRUE(canc.Id.isEmpty());
    const QString xml = canc.GerarXML();
    EXPECT_EQ(Dourado(PedidoCancelamento).toStdString(), xml.toStdString());
    EXPECT_EQ(QStringList(), Verificar(xml, LayoutCancelamento()));

    // A coupon of an unidentified consumer cancels with an empty dest.
    cfe.Dest = TCFeDest();
    CFe2CFeCanc(cfe, canc);
    EXPECT_TRUE(canc.GerarXML().contains(QStringLiteral("<dest/>")));

    TCFe semId;
    EXPECT_THROW(CFe2CFeCanc(semId, canc), ESat);

    TCFeCanc cupom;
    cupom.SetXMLString(QString::fromUtf8(CupomCancelamento));
    EXPECT_EQ(QString::fromUtf8(CupomCancelamento), cupom.GetAsXMLString());
    EXPECT_EQ(QStringLiteral("CFe35240614200166000166599000040190001244567893"), cupom.Id);
    EXPECT_EQ(QStringLiteral("CFe35240614200166000166599000040190001234567891"), cupom.chCanc);
    EXPECT_EQ(QDate(2024, 6, 3), cupom.dEmi);
    EXPECT_EQ(QTime(14, 30, 15), cupom.hEmi);
    EXPECT_EQ(124, cupom.Ide.nCFe);
    EXPECT_EQ(QTime(14, 45, 0), cupom.Ide.hEmi);
    EXPECT_EQ(900004019, cupom.Ide.nserieSAT);
    EXPECT_EQ(QStringLiteral("UVJDYW5j"), cupom.Ide.assinaturaQRCODE);
    EXPECT_EQ(QStringLiteral("PET SHOP AMIGO FIEL LTDA"), cupom.Emit.xNome);
    EXPECT_EQ(QStringLiteral("14808815893"), cupom.Dest.CNPJCPF);
    EXPECT_EQ(C("106.52"), cupom.Total.vCFe);
}

TEST(CFe, WhatIsNoCouponIsRefusedAndNoEntityIsResolved)
{
    struct Case
    {
        const char *nome;
        const char *xml;
        const char *inicio;
    };
    const Case cases[] = {
        {"not XML", "isto não é XML", "TCFe.SetXMLString: XML inválido"},
        {"another document", "<NFe><infNFe/></NFe>", "TCFe.SetXMLString: o documento não é um CFe."},
        {"no infCFe", "<CFe/>", "TCFe.SetXMLString: o documento não tem o grupo infCFe."},
        {"bad amount", "<CFe><infCFe><total><vCFe>10,00</vCFe></total></infCFe></CFe>",
         "TCFe.SetXMLString: valor inválido em <vCFe>: \"10,00\"."},
        {"bad date", "<CFe><infCFe><ide><dEmi>20241340</dEmi></ide></infCFe></CFe>",
         "TCFe.SetXMLString: valor inválido em <dEmi>: \"20241340\"."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TCFe cfe;
        cfe.Id = QStringLiteral("anterior");
        try {
            cfe.SetXMLString(QString::fromUtf8(c.xml));
            ADD_FAILURE() << "no refusal";
        } catch (const ESat &e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.inicio))) << e.message().toStdString();
        }
        EXPECT_TRUE(cfe.Id.isEmpty()); // cleared
    }
    TCFeCanc canc;
    EXPECT_THROW(canc.SetXMLString(QStringLiteral("<CFe><infCFe/></CFe>")), ESat);
    TCFe cfe;
    EXPECT_THROW(cfe.LoadFromFile(QStringLiteral("/nao/existe/cfe.xml")), ESat);

    // An external entity is not fetched: the text holds nothing of the file it names.
    QTemporaryDir pasta;
    const QString segredo = pasta.path() + QStringLiteral("/segredo.txt");
    QFile f(segredo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("conteudo-secreto");
    f.close();
    const QString xxe = QStringLiteral("<!DOCTYPE CFe [<!ENTITY x SYSTEM \"file://%1\">]><CFe><infCFe Id=\"CFe1\">"
                                       "<infAdic><infCpl>&x;</infCpl></infAdic></infCFe></CFe>")
                            .arg(segredo);
    try {
        cfe.SetXMLString(xxe);
        EXPECT_FALSE(cfe.InfAdic.infCpl.contains(QStringLiteral("secreto")));
    } catch (const ESat &) {
        // Refusing the document is as good.
    }
}

} // namespace Teste_CFe
