// The CF-e data of a sale over seeded products: the numbering check before anything is
// touched, the consumer and remarks, the items sent (services and cancelled ones left out) with
// their prices balanced against the sale item's total and their tax codes, the ICMS code and
// origin read by the company's regime and checked in the coupon written from them against the
// layout's ICMS groups, the product checks stopping the items while the payment groups are
// still built, and the payment groups by kind with the advance payments and the change.
#include "ImpressaoQt.h"
#include "VendaTeste.h"
#include "core/Currency.h"
#include "core/Exception.h"
#include "core/uDtoFormaPgto.h"
#include "devices/CFe.h"
#include "devices/Dto.SAT.h"
#include "fiscal/uDtoItensVenda.h"
#include "fiscal/uDtoVenda.h"
#include "registries/uDtoPessoa.h"
#include "sales/uVendaSAT.h"
#include "shell/UVariaveisGlobais.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QXmlStreamReader>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

namespace Teste_uVendaSAT {

namespace {

using uDtoFormaPgto::TFormaPgtoDto;
using uDtoFormaPgto::TListaFormaPgto;
using uDtoItensVenda::TItemVendaDto;

Currency M(const char *texto)
{
    return Currency::fromSql(QLatin1String(texto));
}

class VendaSATTest : public VendaTeste::Fixture
{
protected:
    void SetUp() override
    {
        VendaTeste::Fixture::SetUp();
        if (!conexao) {
            return;
        }
        crtAntes = Empresa.CRT;
        Empresa.CRT = 3;
        Exec(QStringLiteral("INSERT INTO ncm (codNcm, descricao, pNacional, pEstadual, pMunicipal) VALUES "
                            "('23091000', 'RACAO', 13.45, 18.00, 0.50)"));
        // Under the normal regime (CRT 3): 1 complete with a valid GTIN; 2 to 5 each without one
        // column; 6 a service; 7 of origin 2 with the system's own barcode and no NCM row; 8 with
        // a CST the coupon has no group for; 9 whose codes each case sets.
        const char *produtos[] = {
            "(1, 'RACAO', '000', '01', '01', '5102', 18, 1.65, 7.6, '7891000315507', '23091000')",
            "(2, 'SEM ICMS', NULL, '01', '01', '5102', 0, 0, 0, NULL, NULL)",
            "(3, 'SEM PIS', '000', NULL, '01', '5102', 0, 0, 0, NULL, NULL)",
            "(4, 'SEM COFINS', '000', '01', NULL, '5102', 0, 0, 0, NULL, NULL)",
            "(5, 'SEM CFOP', '000', '01', '01', NULL, 0, 0, 0, NULL, NULL)",
            "(6, 'BANHO', '000', '01', '01', '5933', 0, 0, 0, NULL, NULL)",
            "(7, 'COLEIRA', '260', '49', '49', '5405', 0, 0, 0, '9000000000017', '99999999')",
            "(8, 'IMPORTADO', '110', '01', '01', '5102', 0, 0, 0, NULL, NULL)",
            "(9, 'CASO', NULL, '01', '01', '5102', 12, 0, 0, NULL, NULL)",
        };
        for (const char *p : produtos) {
            Exec(QStringLiteral("INSERT INTO produtos (idProduto, nome, cstICMS, cstPIS, cstCOFINS, codCfop, pICMS, "
                                "pPIS, pCOFINS, codBarras, ncm, idgrupoProduto) VALUES ") +
                 QLatin1String(p).chopped(1) + QStringLiteral(", 1)"));
        }
        AutorizarCFe();
    }

    void TearDown() override
    {
        Empresa.CRT = crtAntes;
        VendaTeste::Fixture::TearDown();
    }

    // The ICMS code and origin of product 9; nullptr leaves the column NULL.
    void CodigoIcms(const char *cstICMS, const char *origem)
    {
        QSqlQuery q(conexao->Db());
        ASSERT_TRUE(q.prepare(QStringLiteral("UPDATE produtos SET cstICMS = :c, origem = :o WHERE idProduto = 9")));
        q.bindValue(QStringLiteral(":c"), cstICMS ? QVariant(QString::fromLatin1(cstICMS)) : QVariant());
        q.bindValue(QStringLiteral(":o"), origem ? QVariant(QString::fromLatin1(origem)) : QVariant());
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }

    void AutorizarCFe(const char *ultimo = "NULL", const char *final = "999999")
    {
        Exec(QStringLiteral("DELETE FROM aidfs WHERE especie = 'CFe'"));
        Exec(QStringLiteral("INSERT INTO aidfs (especie, serie, aidf, numFinal, ultimoNumero) VALUES "
                            "('CFe', '1', 'SAT', %1, %2)")
                 .arg(QLatin1String(final), QLatin1String(ultimo)));
    }

    TItemVendaDto *Item(qint64 produto, const char *qtde, const char *valUn, const char *tipo = "P")
    {
        auto *i = new TItemVendaDto(true);
        i->IdProduto = produto;
        i->Nome = QStringLiteral("ITEM %1").arg(produto);
        i->Un = QStringLiteral("UN");
        i->Qtde = M(qtde);
        i->ValUn = M(valUn);
        i->Tipo = QLatin1String(tipo);
        i->IdItem = int(venda.Itens.Count()) + 1;
        venda.Itens.Add(i);
        return i;
    }

    static TFormaPgtoDto *Linha(int tipoNFCe, const char *valor)
    {
        auto *f = new TFormaPgtoDto;
        f->SetTipoNFCe(quint8(tipoNFCe));
        f->Valor = M(valor);
        f->Tipo = uDtoFormaPgto::tfpEntrada;
        return f;
    }

    // The groups as "kind:value", in list order.
    static QStringList Grupos(const TSATDto &sat)
    {
        QStringList l;
        for (const TFormaPgtoSATDto *g : sat.Pagamento) {
            l << QStringLiteral("%1:%2").arg(g->Codigo).arg(g->Valor().toFixed(2));
        }
        return l;
    }

    // Builds into `sat`; the message of what the constructor raised, empty when nothing.
    QString Montar(TSATDto &sat, Currency troco = Currency())
    {
        try {
            TVendaSAT(conexao.get(), &sat, &venda, &pagamentos, troco);
        } catch (const EParamError &e) {
            return QStringLiteral("EParamError: ") + e.message();
        } catch (const EPropertyError &e) {
            return QStringLiteral("EPropertyError: ") + e.message();
        }
        return QString();
    }

    TVendaDto venda;
    TListaFormaPgto pagamentos;
    int crtAntes = 0;
};

// The ICMS group of the first item of the coupon written from `sat` with the regime the company's
// CRT gives the device, as "group|Orig|CST or CSOSN"; the writer's refusal when it refuses.
QString GrupoIcmsNoCupom(const TSATDto &sat, int crt)
{
    TConfigSat config;
    config.CnpjSH = QStringLiteral("16716114000172");
    config.Assinatura = QStringLiteral("ASSINATURA DO APLICATIVO");
    config.NumeroCaixa = 1;
    config.Emitente.CNPJ = QStringLiteral("14200166000166");
    config.Emitente.IE = QStringLiteral("111111111111");
    config.Emitente.RegTrib = crt == 2 || crt == 3 ? rtNormal : rtSimplesNacional;
    config.versaoDadosEnt = QStringLiteral("0.08");
    QString xml;
    try {
        TCFe cfe;
        cfe.PreencherVenda(sat, config);
        xml = cfe.GerarXML();
    } catch (const ESat &e) {
        return QStringLiteral("ESat: ") + e.message();
    }
    QXmlStreamReader r(xml);
    QStringList partes;
    bool dentro = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("ICMS")) {
            dentro = true;
        } else if (r.isEndElement() && r.name() == QLatin1String("ICMS")) {
            break;
        } else if (dentro && r.isStartElement()) {
            const QString nome = r.name().toString();
            if (nome.startsWith(QLatin1String("ICMS"))) {
                partes << nome;
            } else if (nome == QLatin1String("Orig") || nome == QLatin1String("CST") ||
                       nome == QLatin1String("CSOSN")) {
                partes << r.readElementText();
            }
        }
    }
    return partes.join(QLatin1Char('|'));
}

TEST_F(VendaSATTest, PaymentGroupsByKindWithAdvancesAndTheChange)
{
    struct Adiantamento
    {
        int tipo;
        const char *valor;
    };
    struct Case
    {
        const char *nome;
        std::vector<std::pair<int, const char *>> linhas;
        std::vector<Adiantamento> adiantamentos;
        const char *troco;
        QStringList grupos;
    };
    const Case cases[] = {
        {"two cash lines and a card: two groups in first-line order",
         {{1, "30"}, {3, "50"}, {1, "20"}},
         {},
         "0",
         {"1:50.00", "3:50.00"}},
        {"the change on the first group above it", {{1, "50"}, {3, "40"}}, {}, "10", {"1:60.00", "3:40.00"}},
        {"the change in cash even when the cash group is below it",
         {{1, "5"}, {3, "20"}},
         {},
         "30",
         {"1:35.00", "3:20.00"}},
        {"the change on the cash group after a card", {{3, "40"}, {1, "50"}}, {}, "10", {"3:40.00", "1:60.00"}},
        {"no cash group and none above the change: the last one takes it",
         {{4, "5"}, {3, "20"}},
         {},
         "30",
         {"4:5.00", "3:50.00"}},
        {"one group takes the change however small it is", {{3, "5"}}, {}, "30", {"3:35.00"}},
        {"a line of 0 makes no group", {{1, "0"}, {4, "25"}}, {}, "0", {"4:25.00"}},
        {"advance payments join their kind; one of 0 still makes a group",
         {{1, "10"}},
         {{1, "15"}, {5, "0"}},
         "0",
         {"1:25.00", "5:0.00"}},
        {"no groups: the change goes nowhere", {}, {}, "5", {}},
    };
    Item(1, "1", "100");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        pagamentos.Clear();
        venda.LstPgtoParcial.Clear();
        for (const auto &[tipo, valor] : c.linhas) {
            pagamentos.Add(Linha(tipo, valor));
        }
        for (const Adiantamento &a : c.adiantamentos) {
            auto *p = new TPgtoAntecipado;
            p->TipoNFCe = quint8(a.tipo);
            p->Valor = M(a.valor);
            venda.LstPgtoParcial.Add(p);
        }
        TSATDto sat;
        ASSERT_EQ(QString(), Montar(sat, M(c.troco)));
        EXPECT_EQ(c.grupos, Grupos(sat));
    }
}

// The CF-e-SAT layout 0.08 lists the payment means 01-05, 10-13 and 99: a PIX (17) and the other
// codes of the NFC-e table go as 99 ("Outros"), joined with the sale's other "Outros", and each
// PIX's transaction id is told in the coupon's complementary information after the sale's own.
TEST_F(VendaSATTest, PixAndTheLaterPaymentCodesGoAsOthersWithThePixIdInTheCoupon)
{
    Item(1, "1", "100");
    venda.Obs = QStringLiteral("Caixa: 1");
    pagamentos.Clear();
    TFormaPgtoDto *pix = Linha(17, "40");
    pix->NumeroAutorizacaoRede = QStringLiteral("E1820833620261219160512345ABCDEF");
    pagamentos.Add(Linha(1, "20"));
    pagamentos.Add(pix);
    pagamentos.Add(Linha(15, "25"));
    pagamentos.Add(Linha(99, "15"));
    TSATDto sat;
    ASSERT_EQ(QString(), Montar(sat));
    EXPECT_EQ((QStringList{QStringLiteral("1:20.00"), QStringLiteral("99:80.00")}), Grupos(sat));
    EXPECT_EQ(QStringLiteral("Caixa: 1 PIX: E1820833620261219160512345ABCDEF"), sat.InfCpl);
}

TEST_F(VendaSATTest, ItemsBalancedAgainstTheSaleItemTotal)
{
    struct Case
    {
        const char *nome;
        const char *qtde, *valUn, *comissao3, *desconto, *acrescimo, *rateioDesc;
        const char *valDesconto, *valOutro, *total;
    };
    const Case cases[] = {
        {"3 x 0.333 is 1.00 on both sides", "3", "0.333", "0", "0", "0", "0", "0.00", "0.00", "1.00"},
        {"commission 3 puts the sale item 0.01 above: other", "3", "0.333", "0.0033", "0", "0", "0", "0.00", "0.01",
         "1.01"},
        {"the unit price to 3 decimals puts the coupon 0.02 above a discount of 1.00", "60", "0.3336", "0", "1", "0",
         "0", "1.02", "0.00", "19.02"},
        {"above without a discount: a discount", "60", "0.3336", "0", "0", "0", "0", "0.02", "0.00", "20.02"},
        {"a discounted item below the sale item: the discount shrinks", "3", "0.333", "0.0033", "1", "0", "0", "0.99",
         "0.00", "0.01"},
        {"own surcharge and a sale-level discount share carried as they are", "2", "10", "0", "0", "1.5", "0.255",
         "0.00", "1.50", "21.24"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        venda.Itens.Clear();
        TItemVendaDto *i = Item(1, c.qtde, c.valUn);
        i->VComissao3 = M(c.comissao3);
        i->VDesconto = M(c.desconto);
        i->VAcrescimo = M(c.acrescimo);
        i->VDesRateio = M(c.rateioDesc);
        TSATDto sat;
        ASSERT_EQ(QString(), Montar(sat));
        ASSERT_EQ(1, sat.Itens.Count());
        const TProdutoSATDto &p = *sat.Itens.GetObject(0)->Produto();
        EXPECT_EQ(M(c.valDesconto), p.ValDesconto());
        EXPECT_EQ(M(c.valOutro), p.ValOutro());
        EXPECT_EQ(M(c.rateioDesc), p.ValRatDesc);
        EXPECT_EQ(M(c.total), p.GetTotal());
        EXPECT_EQ(i->GetTotal(true), p.GetTotal());
        EXPECT_EQ(p.GetTotal(), sat.Itens.GetObject(0)->Impostos()->PIS.BaseCalculo);
        EXPECT_EQ(p.GetTotal(), sat.Itens.GetObject(0)->Impostos()->COFINS.BaseCalculo);
    }
}

TEST_F(VendaSATTest, ConsumerItemsAndTaxCodes)
{
    venda.Cliente = std::make_unique<TPessoaDto>(conexao.get());
    TPessoaDto &c = *venda.Cliente;
    c.Cpfcnpj = QStringLiteral("52998224725");
    c.Razaosocial = QStringLiteral("MARIA");
    c.Logradouro = QStringLiteral("RUA A");
    c.Numero = QStringLiteral("10");
    c.Bairro = QStringLiteral("CENTRO");
    c.Cidade = QStringLiteral("RECIFE");
    c.Uf = QStringLiteral("PE");
    venda.Obs = QStringLiteral("Caixa: 1");
    Item(1, "2", "10.5");
    Item(6, "1", "30", "S");                            // a service: the service document's
    Item(1, "1", "5")->Cancelado = QStringLiteral("S"); // cancelled
    Item(7, "1.5", "4");
    pagamentos.Add(Linha(1, "27"));

    TSATDto sat;
    ASSERT_EQ(QString(), Montar(sat));
    EXPECT_EQ(QStringLiteral("52998224725|MARIA|RUA A|10|CENTRO|RECIFE|PE|"),
              QStringList({sat.Destinatario.CnpjCpf, sat.Destinatario.Nome, sat.Destinatario.Endereco.Logradouro,
                           sat.Destinatario.Endereco.Numero, sat.Destinatario.Endereco.Bairro,
                           sat.Destinatario.Endereco.Cidade, sat.Destinatario.Endereco.UF,
                           sat.Destinatario.Endereco.Complemento})
                  .join(QLatin1Char('|')));
    EXPECT_EQ(QStringLiteral("Caixa: 1"), sat.InfCpl);
    ASSERT_EQ(2, sat.Itens.Count());

    struct Esperado
    {
        int item;
        const char *codigo, *nome, *un, *qtde, *valUn, *ean, *ncm, *cfop;
        TOrigemMercadoria orig;
        TCstCsosn icms;
        TCstPis pis;
        TCstCofins cofins;
        const char *pIcms, *pPis, *pCofins, *nacional, *estadual, *municipal;
    };
    const Esperado esperados[] = {
        {1, "1", "ITEM 1", "UN", "2", "10.5", "7891000315507", "23091000", "5102", omNacional, icms00, pis01, cof01,
         "18", "1.65", "7.6", "13.45", "18", "0.5"},
        // The system's own barcode is no GTIN; an NCM without a row gives no burden; "260" is
        // origin 2 with CST 60.
        {2, "7", "ITEM 7", "UN", "1.5", "4", "", "99999999", "5405", omEstrangeiraAdquiridaBrasil, icms60, pis49, cof49,
         "0", "0", "0", "0", "0", "0"},
    };
    for (qsizetype k = 0; k < sat.Itens.Count(); ++k) {
        const Esperado &e = esperados[k];
        SCOPED_TRACE(e.codigo);
        const TItemSATDto &i = *sat.Itens.GetObject(k);
        const TProdutoSATDto &p = *i.Produto();
        const TImpostosSATDto &t = *i.Impostos();
        EXPECT_EQ(e.item, i.Item);
        EXPECT_EQ(QStringList({e.codigo, e.nome, e.un, e.ean, e.ncm, e.cfop}),
                  QStringList({p.Codigo, p.Nome, p.Unidade, p.EAN, p.NCM, p.CFOP}));
        EXPECT_EQ(M(e.qtde), p.Quantidade());
        EXPECT_EQ(M(e.valUn), p.ValUnitario());
        EXPECT_FALSE(p.EhCombustivel);
        EXPECT_EQ(e.orig, t.ICMS.orig);
        EXPECT_EQ(e.icms, t.ICMS.CST);
        EXPECT_EQ(e.pis, t.PIS.CST);
        EXPECT_EQ(e.cofins, t.COFINS.CST);
        EXPECT_EQ(M(e.pIcms), t.ICMS.Percentual);
        EXPECT_EQ(M(e.pPis), t.PIS.Percentual);
        EXPECT_EQ(M(e.pCofins), t.COFINS.Percentual);
        EXPECT_EQ(M(e.nacional), t.Lei12741.Nacional);
        EXPECT_EQ(M(e.estadual), t.Lei12741.Estadual);
        EXPECT_EQ(M(e.municipal), t.Lei12741.Municipal);
        EXPECT_TRUE(t.ICMS.Valor.isZero());
        EXPECT_TRUE(t.PIS.Valor.isZero());
    }
}

TEST_F(VendaSATTest, AProductCheckStopsTheItemsButNotThePayments)
{
    struct Case
    {
        qint64 produto;
        const char *mensagem;
    };
    const Case cases[] = {
        {2, "Informe o CST ICMS do produto 2 - ITEM 2"},
        {3, "Informe o CST PIS do produto 3 - ITEM 3"},
        {4, "Informe o CST COFINS do produto 4 - ITEM 4"},
        {5, "Informe o CFOP para CF-e do produto 5 - ITEM 5"},
        {99, "Informe o CST ICMS do produto 99 - ITEM 99"}, // no product row at all
        {8, "O CST ICMS 110 não é aceito no CF-e: produto 8 - ITEM 8. O CF-e do regime normal aceita os CST 00, 20, "
            "40, 41, 50, 60 e 90."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mensagem);
        venda.Itens.Clear();
        pagamentos.Clear();
        Item(1, "1", "10");
        Item(c.produto, "1", "10");
        Item(1, "1", "10"); // never reached
        pagamentos.Add(Linha(1, "30"));
        TSATDto sat;
        EXPECT_EQ(QStringLiteral("EParamError: ") + QString::fromUtf8(c.mensagem), Montar(sat, M("5")));
        EXPECT_EQ(1, sat.Itens.Count());
        EXPECT_EQ(QStringList{QStringLiteral("1:35.00")}, Grupos(sat));
    }
}

// Under CRT 2 and 3 the product keeps its origin and CST in one code ("260": origin 2, CST 60),
// under CRT 1 and 4 the CSOSN with the origin in its own column. The coupon carries that origin
// and code in the group the CF-e-SAT layout 0.08 gives it (ICMS00: CST 00, 20, 90; ICMS40: CST
// 40, 41, 50, 60; ICMSSN102: CSOSN 102, 300, 400, 500; ICMSSN900: CSOSN 900), CRT 2 as the normal
// regime since the layout knows regimes 1 and 3 only.
TEST_F(VendaSATTest, IcmsCodeAndOriginReadByTheCompanyRegime)
{
    struct Case
    {
        int crt;
        const char *cstICMS, *origem;
        TOrigemMercadoria orig;
        TCstCsosn icms;
        const char *cupom;
    };
    const Case cases[] = {
        {3, "000", "0", omNacional, icms00, "ICMS00|0|00"},
        {3, "040", "0", omNacional, icms40, "ICMS40|0|40"},
        {3, "060", nullptr, omNacional, icms60, "ICMS40|0|60"},
        {3, "200", "2", omEstrangeiraAdquiridaBrasil, icms00, "ICMS00|2|00"},
        {3, "240", "2", omEstrangeiraAdquiridaBrasil, icms40, "ICMS40|2|40"},
        {3, "260", "2", omEstrangeiraAdquiridaBrasil, icms60, "ICMS40|2|60"},
        {3, "800", "8", omNacionalConteudoImportacaoSuperior70, icms00, "ICMS00|8|00"},
        {3, "840", "8", omNacionalConteudoImportacaoSuperior70, icms40, "ICMS40|8|40"},
        {3, "860", "8", omNacionalConteudoImportacaoSuperior70, icms60, "ICMS40|8|60"},
        // The code's own digit is the origin; a bare CST takes the product's.
        {3, "200", "0", omEstrangeiraAdquiridaBrasil, icms00, "ICMS00|2|00"},
        {3, "20", "8", omNacionalConteudoImportacaoSuperior70, icms20, "ICMS00|8|20"},
        {1, "102", "0", omNacional, csosn102, "ICMSSN102|0|102"},
        {1, "102", "2", omEstrangeiraAdquiridaBrasil, csosn102, "ICMSSN102|2|102"},
        {1, "500", "0", omNacional, csosn500, "ICMSSN102|0|500"},
        {1, "500", "2", omEstrangeiraAdquiridaBrasil, csosn500, "ICMSSN102|2|500"},
        {1, "102", nullptr, omNacional, csosn102, "ICMSSN102|0|102"}, // an origin never set: national
        {4, "900", "1", omEstrangeiraImportacaoDireta, csosn900, "ICMSSN900|1|900"},
        {2, "200", "2", omEstrangeiraAdquiridaBrasil, icms00, "ICMS00|2|00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("CRT %1, %2, origem %3")
                         .arg(c.crt)
                         .arg(QLatin1String(c.cstICMS), QLatin1String(c.origem ? c.origem : "NULL"))
                         .toStdString());
        Empresa.CRT = c.crt;
        CodigoIcms(c.cstICMS, c.origem);
        venda.Itens.Clear();
        pagamentos.Clear();
        Item(9, "1", "10");
        pagamentos.Add(Linha(1, "10"));
        TSATDto sat;
        ASSERT_EQ(QString(), Montar(sat));
        ASSERT_EQ(1, sat.Itens.Count());
        const TImpostosSATDto &t = *sat.Itens.GetObject(0)->Impostos();
        EXPECT_EQ(c.orig, t.ICMS.orig);
        EXPECT_EQ(c.icms, t.ICMS.CST);
        EXPECT_EQ(M("12"), t.ICMS.Percentual);
        EXPECT_EQ(QString::fromLatin1(c.cupom), GrupoIcmsNoCupom(sat, c.crt));
    }
}

// A code the regime does not keep, or one the coupon has no group for, stops the sale before
// anything is sent, naming the product and why.
TEST_F(VendaSATTest, AnIcmsCodeOutsideTheRegimeIsRefusedNamingTheProduct)
{
    struct Case
    {
        int crt;
        const char *cstICMS, *origem, *motivo;
    };
    const Case cases[] = {
        {3, "102", "1", "Situação tributária do ICMS \"102\" (origem 1, CST 02) fora da tabela."},
        {3, "210", "2", "O CF-e do regime normal aceita os CST 00, 20, 40, 41, 50, 60 e 90."},
        {3, "960", "9", "Origem da mercadoria \"9\" fora da tabela."},
        {1, "000", "0", "O Simples Nacional informa o CSOSN, não o CST do ICMS."},
        {1, "101", "0", "O CF-e do Simples Nacional aceita os CSOSN 102, 300, 400, 500 e 900."},
        {1, "102", "9", "Origem da mercadoria \"9\" fora da tabela."},
        {1, "200", "2", "Situação tributária do ICMS \"200\" fora da tabela."},
        {2, "102", "2",
         "CSOSN \"102\" não é aceito no regime do CRT 2 (Simples Nacional com excesso de sublimite); informe o CST "
         "do ICMS."},
        {2, "500", "0",
         "CSOSN \"500\" não é aceito no regime do CRT 2 (Simples Nacional com excesso de sublimite); informe o CST "
         "do ICMS."},
        {2, "230", "2", "O CF-e do regime normal aceita os CST 00, 20, 40, 41, 50, 60 e 90."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("CRT %1, %2").arg(c.crt).arg(QLatin1String(c.cstICMS)).toStdString());
        Empresa.CRT = c.crt;
        CodigoIcms(c.cstICMS, c.origem);
        venda.Itens.Clear();
        pagamentos.Clear();
        Item(9, "1", "10");
        pagamentos.Add(Linha(1, "10"));
        TSATDto sat;
        EXPECT_EQ(QStringLiteral("EParamError: O CST ICMS %1 não é aceito no CF-e: produto 9 - ITEM 9. ")
                          .arg(QLatin1String(c.cstICMS)) +
                      QString::fromUtf8(c.motivo),
                  Montar(sat));
        EXPECT_EQ(0, sat.Itens.Count());
    }
}

TEST_F(VendaSATTest, WithoutAnOpenCFeAuthorisationNothingIsTouched)
{
    Item(1, "1", "10");
    pagamentos.Add(Linha(1, "10"));
    struct Case
    {
        const char *nome;
        std::function<void()> preparar;
    };
    const Case cases[] = {
        {"none of the species", [&] { Exec(QStringLiteral("DELETE FROM aidfs WHERE especie = 'CFe'")); }},
        {"its numbers used up", [&] { AutorizarCFe("500", "500"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        c.preparar();
        TSATDto sat;
        sat.InfCpl = QStringLiteral("antes");
        EXPECT_EQ(QStringLiteral("EPropertyError: Cadastre a AIDF 'CFe'"), Montar(sat));
        EXPECT_EQ(QStringLiteral("antes"), sat.InfCpl);
        EXPECT_EQ(0, sat.Itens.Count());
        EXPECT_EQ(0, sat.Pagamento.Count());
    }
    AutorizarCFe("499", "500");
    TSATDto sat;
    EXPECT_EQ(QString(), Montar(sat));

    EXPECT_THROW(TVendaSAT(nullptr), EParamError);
    try {
        TVendaSAT(conexao.get(), &sat, nullptr, &pagamentos, Currency());
        ADD_FAILURE() << "no sale accepted";
    } catch (const EParamError &e) {
        EXPECT_EQ(QStringLiteral("Informe a venda"), e.message());
    }
}

} // namespace

} // namespace Teste_uVendaSAT
