// The product record's rules without a screen: the sale-price build-up through the sale-price
// calculator (the worked examples and the two refused cases), the save's checks in their
// order, the duplicate barcode, the internal EAN-13 code, the ICMS code as stored and shown,
// the rates each tax code unlocks, the composition cost and the copy of a product.
#include "ConexaoTeste.h"
#include "CstIcmsRegraCasos.h"
#include "FichaProdutosTeste.h"
#include "core/CodeHelpers.h"
#include "core/UCatalogoConfig.h"
#include "finance/UFinanceiro.h"
#include "registries/URegrasProdutos.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <string>

namespace Teste_URegrasProdutos {

namespace {

Currency C(const char *texto)
{
    return Currency::fromSql(QString::fromLatin1(texto));
}

// --- Sale price --------------------------------------------------------------------------------

struct PrecoCase
{
    const char *nome;
    int calculo; // 0 "Calcular", 1 leaving "Val. Venda", 2 the calculator's fiscal form
    const char *valCompra, *pCusto, *pLucro, *pImpVenda, *pComissao, *valVenda;
    bool calculado;
    const char *valAquisicao, *custoVal, *lucroVal, *impVendaVal, *valVendaResult, *lucroReal, *pLucroResult;
    bool lucroNegativo;
};

const PrecoCase PrecoCases[] = {
    {"forward with cost and profit", 0, "100", "10", "30", "10", "0", "0", true, "100", "10", "30", "15.555", "155.554",
     "29.999", "30", false},
    {"forward without cost", 0, "100", "0", "30", "10", "0", "0", true, "100", "0", "30", "14.444", "144.443", "29.999",
     "30", false},
    {"inverse", 1, "100", "0", "0", "10", "0", "150", true, "100", "0", "35", "15", "150", "35", "35.0000", false},
    {"inverse below cost gives the forward price", 1, "100", "10", "30", "10", "0", "100", true, "100", "10", "30",
     "15.555", "155.554", "29.999", "30", true},
    {"sale taxes and commission at 100 %", 0, "100", "0", "30", "60", "40", "0", false, "0", "0", "0", "0", "0", "0",
     "0", false},
    {"inverse without acquisition value", 1, "0", "0", "12", "10", "0", "150", false, "0", "0", "0", "0", "0", "0", "0",
     false},
};

TEST(RegrasProdutos, PrecoDeVendaPelaCalculadora)
{
    for (const PrecoCase &c : PrecoCases) {
        SCOPED_TRACE(c.nome);
        TPrecoProduto p;
        p.ValCompra = C(c.valCompra);
        p.PCusto = C(c.pCusto);
        p.PLucro = C(c.pLucro);
        p.PImpVenda = C(c.pImpVenda);
        p.PComissao = C(c.pComissao);
        p.ValVenda = C(c.valVenda);
        const TResultadoPreco r = c.calculo == 0 ? CalcularPrecoVenda(p) : CalcularLucroPeloPreco(p);
        EXPECT_EQ(r.Calculado, c.calculado);
        EXPECT_EQ(r.LucroNegativo, c.lucroNegativo);
        if (!c.calculado) {
            EXPECT_FALSE(r.Mensagem.isEmpty());
            continue;
        }
        EXPECT_TRUE(r.Mensagem.isEmpty());
        EXPECT_EQ(r.Decimais, c.calculo == 0 ? 3 : 2);
        EXPECT_EQ(r.ValAquisicao, C(c.valAquisicao));
        EXPECT_EQ(r.CustoVal, C(c.custoVal));
        EXPECT_EQ(r.LucroVal, C(c.lucroVal));
        EXPECT_EQ(r.ImpVendaVal, C(c.impVendaVal));
        EXPECT_EQ(r.ValVenda, C(c.valVendaResult));
        EXPECT_EQ(r.LucroReal, C(c.lucroReal));
        EXPECT_EQ(r.PLucro, C(c.pLucroResult));
    }
    // The fiscal form of the same calculator (the price taxes and profit inside the price).
    TCalculaPrecoVenda f;
    f.SetPrecoCompra(C("100"));
    f.SetLucroPer(C("30"));
    f.SetImpVendaPer(C("10"));
    f.CalculoFiscal();
    EXPECT_EQ(f.PrecoVenda(), C("166.67"));
}

TEST(RegrasProdutos, PercentuaisPelosImpostosDoCadastro)
{
    TPrecoProduto p;
    p.ValCompra = C("100");
    p.PImpVenda = C("50"); // ignored: the tax tabs give it
    p.PImpCompra = C("50");
    p.ObterImpVenda = true;
    p.ObterImpCompra = true;
    p.PSN = C("1");
    p.PICMS = C("2");
    p.PIPI = C("3");
    p.PCOFINS = C("1.5");
    p.PPIS = C("0.5");
    p.PICMSEnt = C("4");
    p.PCOFINSEnt = C("0.6");
    p.PPISEnt = C("0.4");
    const TResultadoPreco r = CalcularPrecoVenda(p);
    ASSERT_TRUE(r.Calculado);
    EXPECT_EQ(r.PImpVenda, C("8"));
    EXPECT_EQ(r.PImpCompra, C("5"));
    EXPECT_EQ(r.ImpCompraVal, C("5"));
    EXPECT_EQ(r.ValAquisicao, C("105"));
}

// --- Codes -------------------------------------------------------------------------------------

TEST(RegrasProdutos, CodigoBarrasInterno)
{
    const QString doze = QStringLiteral("900000000123");
    EXPECT_EQ(CodigoBarrasInterno(123).value_or(QString()), doze + EAN13CheckDigit(doze));
    EXPECT_EQ(CodigoBarrasInterno(123)->size(), 13);
    EXPECT_EQ(CodigoBarrasInterno(0).value_or(QString()).left(12), QStringLiteral("900000000000"));
    EXPECT_TRUE(CodigoBarrasInterno(99999999999LL).has_value());
    EXPECT_FALSE(CodigoBarrasInterno(100000000000LL).has_value());
}

TEST(RegrasProdutos, CstIcmsGuardadoEExibido)
{
    // The authority takes origin and CST from CRT 2 and 3 and the CSOSN only from CRT 1 and 4
    // (rejections 590 and 591): what the product row holds for a code chosen in the list, and the
    // code the list shows again for it.
    struct Case
    {
        int crt;
        const char *origem, *codigo, *armazenado;
    };
    const Case cases[] = {
        {3, "0", "60", "060"},  {3, "2", "00", "200"},  {2, "2", "00", "200"},
        {2, "0", "60", "060"},  {2, "8", "90", "890"},  {1, "0", "500", "500"},
        {1, "2", "102", "102"}, {4, "2", "102", "102"}, {4, "0", "900", "900"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.crt) + " " + c.origem + " " + c.codigo);
        const QString gravado = CstIcmsArmazenado(c.crt, QLatin1String(c.origem), QLatin1String(c.codigo));
        EXPECT_EQ(gravado, QLatin1String(c.armazenado));
        EXPECT_EQ(CstIcmsExibido(c.crt, gravado, QLatin1String(c.origem)), QLatin1String(c.codigo));
        EXPECT_FALSE(CstIcmsDeOutroRegime(c.crt, gravado, QLatin1String(c.origem)));
    }
    EXPECT_TRUE(CstIcmsArmazenado(3, QStringLiteral("0"), QString()).isEmpty());
    EXPECT_TRUE(CstIcmsArmazenado(2, QStringLiteral("0"), QString()).isEmpty());
    // No CSOSN is ever stored where the regime writes CSTs.
    for (int crt : {2, 3}) {
        for (const char *csosn : {"101", "102", "500", "900"}) {
            SCOPED_TRACE(std::to_string(crt) + " " + csosn);
            EXPECT_TRUE(CstIcmsArmazenado(crt, QStringLiteral("0"), QLatin1String(csosn)).isEmpty());
        }
    }
}

TEST(RegrasProdutos, CsosnGuardadoAntesDoCrt2NaoMostraOutroCodigo)
{
    // A CRT 2 product stored before the regime wrote CSTs holds a CSOSN; the list shows no code
    // for it (never the CST that its last two digits happen to spell), and no default either.
    struct Case
    {
        int crt;
        const char *armazenado, *origem;
        bool outroRegime;
        const char *exibido;
    };
    const Case cases[] = {
        {2, "102", "0", true, ""},     {2, "101", "", true, ""},     {2, "900", "0", true, ""},
        {2, "500", "0", true, ""},     {2, "300", "1", true, ""},    {2, "500", "5", false, "00"}, // origin 5, CST 00
        {2, "400", "", false, "00"},   {2, "00", "0", false, "00"},  {2, "060", "0", false, "60"},
        {3, "102", "0", false, "02"},  {3, "500", "0", false, "00"}, {1, "102", "0", false, "102"},
        {4, "500", "0", false, "500"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.crt) + " " + c.armazenado + " " + c.origem);
        EXPECT_EQ(CstIcmsDeOutroRegime(c.crt, QLatin1String(c.armazenado), QLatin1String(c.origem)), c.outroRegime);
        EXPECT_EQ(CstIcmsExibido(c.crt, QLatin1String(c.armazenado), QLatin1String(c.origem)),
                  QLatin1String(c.exibido));
    }
}

TEST(RegrasProdutos, CstIcmsDaRegraEmQualquerFormaGravada)
{
    for (const CstIcmsRegraCasos::Caso &c : CstIcmsRegraCasos::Casos) {
        SCOPED_TRACE(std::to_string(c.crt) + " " + c.gravado);
        const QString lido = CstIcmsDaRegra(c.crt, QLatin1String(c.gravado));
        // A code that is not one of the regime's list is passed through as stored.
        EXPECT_EQ(lido, *c.exibido ? QLatin1String(c.exibido) : QLatin1String(c.gravado));
    }
    EXPECT_EQ(CstIcmsDaRegra(3, QStringLiteral(" 60 ")), QStringLiteral("60"));
    EXPECT_TRUE(CstIcmsDaRegra(3, QString()).isEmpty());
}

TEST(RegrasProdutos, AliquotasPorCodigo)
{
    struct Case
    {
        const char *codigo;
        bool aliquota, natureza;
    };
    const Case cases[] = {{"01", true, false}, {"02", true, true},  {"06", false, true},
                          {"09", false, true}, {"49", true, false}, {"50", true, false},
                          {"70", true, false}, {"99", true, false}, {"", false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.codigo);
        EXPECT_EQ(PisCofinsUsaAliquota(QLatin1String(c.codigo)), c.aliquota);
        EXPECT_EQ(PisCofinsUsaNatureza(QLatin1String(c.codigo)), c.natureza);
    }
    const TCamposIcms integral = CamposIcms(QStringLiteral("00"), QStringLiteral("S"));
    EXPECT_TRUE(integral.Icms);
    EXPECT_FALSE(integral.IcmsST);
    EXPECT_FALSE(integral.IcmsSN);
    const TCamposIcms isenta = CamposIcms(QStringLiteral("40"), QStringLiteral("S"));
    EXPECT_FALSE(isenta.Icms || isenta.Reducao || isenta.IcmsST);
    EXPECT_TRUE(CamposIcms(QStringLiteral("101"), QStringLiteral("S")).IcmsSN);
    EXPECT_TRUE(CamposIcms(QStringLiteral("900"), QStringLiteral("S")).IcmsSN);
    EXPECT_EQ(IpiUsaAliquota(QStringLiteral("50"), QStringLiteral("S")),
              CSTUsesField(50, 19, QStringLiteral("S"), false));
    EXPECT_FALSE(IpiUsaAliquota(QString(), QStringLiteral("S")));
}

TEST(RegrasProdutos, PrefixosNcm)
{
    EXPECT_EQ(PrefixosNcm(QStringLiteral("12345678")),
              (QStringList{"12345678", "1234567", "123456", "12345", "1234", "123", "12"}));
}

// --- With the database -------------------------------------------------------------------------

class RegrasProdutosDb : public SchemaFixture
{
protected:
    QString schema() const override { return FichaProdutosTeste::Schema(); }
    void prepare() override
    {
        FichaProdutosTeste::CriarTabelas();
        FichaProdutosTeste::Reiniciar();
    }
    void Config(const TCfgChave &k, bool valor) { SetCfgBool(*conexao, k, valor); }
    QString Texto(const QString &sql)
    {
        QSqlQuery q(conexao->Db());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        return !q.next()             ? QStringLiteral("<none>")
               : q.value(0).isNull() ? QStringLiteral("<null>")
                                     : q.value(0).toString();
    }

    // A goods product every check accepts under the normal regime.
    static TProdutoValidacao Valido()
    {
        TProdutoValidacao p;
        p.TpManufatura = QStringLiteral("T");
        p.Nome = QStringLiteral("RACAO");
        p.Grupo = QStringLiteral("GERAL");
        p.Tipo = QStringLiteral("P");
        p.Ncm = QStringLiteral("12345678");
        p.CodigoIcmsSaida = QStringLiteral("00");
        p.ValCompra = C("10");
        p.ValVenda = C("15");
        p.ValAquisicao = C("12");
        p.Un = QStringLiteral("UN");
        p.CstICMSEnt = QStringLiteral("000");
        p.CstPISEnt = QStringLiteral("50");
        p.CstCOFINSEnt = QStringLiteral("50");
        p.CstICMS = QStringLiteral("000");
        p.CstPIS = QStringLiteral("01");
        p.CstCOFINS = QStringLiteral("01");
        return p;
    }
};

TEST_F(RegrasProdutosDb, ValidarNaOrdem)
{
    Exec(QStringLiteral("INSERT INTO produtos (idProduto, nome, codBarras) VALUES (500, 'OUTRO', '789')"));
    struct Case
    {
        const char *nome;
        std::function<void(TProdutoValidacao &)> mudar;
        bool sped, nfce;
        int passo; // 0: passes
        const char *mensagem;
        TAbaProduto aba;
        TCampoProduto campo;
    };
    using A = TAbaProduto;
    using F = TCampoProduto;
    const Case cases[] = {
        {"valid", [](TProdutoValidacao &) {}, true, false, 0, "", A::Geral, F::Nome},
        {"own production without rows", [](TProdutoValidacao &p) { p.TpManufatura = "P"; }, true, false, 5,
         "Cadastre os Itens da Composição!", A::Composicao, F::AdicionarComposicao},
        {"own production with rows",
         [](TProdutoValidacao &p) {
             p.TpManufatura = "P";
             p.QtdeComposicao = 1;
         },
         true, false, 0, "", A::Geral, F::Nome},
        {"kit without rows", [](TProdutoValidacao &p) { p.TpManufatura = "K"; }, true, false, 5,
         "Cadastre os Itens do Kit!", A::Kit, F::AdicionarKit},
        {"no name",
         [](TProdutoValidacao &p) {
             p.Nome.clear();
             p.Grupo.clear();
         },
         true, false, 6, "Informe o nome do produto.", A::Geral, F::Nome},
        {"barcode of another",
         [](TProdutoValidacao &p) {
             p.CodBarras = "789";
             p.Grupo.clear();
         },
         true, false, 7, "Código de barras já cadastrado.", A::Geral, F::CodBarras},
        {"own barcode",
         [](TProdutoValidacao &p) {
             p.CodBarras = "789";
             p.IdProduto = 500;
         },
         true, false, 0, "", A::Geral, F::Nome},
        {"no group",
         [](TProdutoValidacao &p) {
             p.Grupo.clear();
             p.Ncm.clear();
         },
         true, false, 8, "Selecione um Grupo de Produtos.", A::Geral, F::Grupo},
        {"no NCM", [](TProdutoValidacao &p) { p.Ncm.clear(); }, true, false, 9, "Selecione um NCM.", A::Geral, F::Ncm},
        {"service without NCM",
         [](TProdutoValidacao &p) {
             p.Ncm.clear();
             p.Tipo = "S";
             p.CstICMSEnt.clear();
         },
         true, true, 0, "", A::Geral, F::Nome},
        {"ST code with matching CEST rows", [](TProdutoValidacao &p) { p.CodigoIcmsSaida = "60"; }, true, false, 10,
         "Informe o código CEST", A::Geral, F::Cest},
        {"CSOSN 500 with matching CEST rows", [](TProdutoValidacao &p) { p.CodigoIcmsSaida = "500"; }, true, false, 10,
         "Informe o código CEST", A::Geral, F::Cest},
        {"ST code with the CEST",
         [](TProdutoValidacao &p) {
             p.CodigoIcmsSaida = "60";
             p.Cest = "0100100";
         },
         true, false, 0, "", A::Geral, F::Nome},
        {"ST code, NCM without CEST rows",
         [](TProdutoValidacao &p) {
             p.CodigoIcmsSaida = "60";
             p.Ncm = "99990000";
         },
         true, false, 0, "", A::Geral, F::Nome},
        {"code 600 is no ST code", [](TProdutoValidacao &p) { p.CodigoIcmsSaida = "600"; }, true, false, 0, "",
         A::Geral, F::Nome},
        {"no purchase value",
         [](TProdutoValidacao &p) {
             p.ValCompra = Currency();
             p.ValAquisicao = Currency();
         },
         true, false, 11, "O valor de compra deve ser MAIOR que zero.", A::Geral, F::ValCompra},
        {"no purchase value without SPED",
         [](TProdutoValidacao &p) {
             p.ValCompra = Currency();
             p.ValAquisicao = Currency();
             p.CstICMSEnt.clear();
             p.CstPISEnt.clear();
         },
         false, false, 0, "", A::Geral, F::Nome},
        {"no sale value", [](TProdutoValidacao &p) { p.ValVenda = Currency(); }, true, false, 12,
         "O valor de venda deve ser MAIOR que zero.", A::Geral, F::ValVenda},
        {"sale value equal to acquisition", [](TProdutoValidacao &p) { p.ValVenda = C("12"); }, true, false, 0, "",
         A::Geral, F::Nome},
        {"sale value one cent less", [](TProdutoValidacao &p) { p.ValVenda = C("11.99"); }, true, false, 13,
         "O valor de venda deve ser MAIOR que o valor da aquisição.", A::Geral, F::ValVenda},
        {"no unit", [](TProdutoValidacao &p) { p.Un.clear(); }, true, false, 14, "Selecione uma unidade.", A::Geral,
         F::Un},
        {"NFC-e without CFOP", [](TProdutoValidacao &) {}, true, true, 15, "Informe o CFOP para NFC-e/CF-e",
         A::ImpSaida, F::Cfop},
        {"SAT without CFOP", [](TProdutoValidacao &p) { p.SatConfigurado = true; }, true, false, 15,
         "Informe o CFOP para NFC-e/CF-e", A::ImpSaida, F::Cfop},
        {"NFC-e with CFOP", [](TProdutoValidacao &p) { p.CodCfop = "5102"; }, true, true, 0, "", A::Geral, F::Nome},
        {"entry ICMS",
         [](TProdutoValidacao &p) {
             p.CstICMSEnt.clear();
             p.CstCOFINS.clear();
         },
         true, false, 17, "Informe o CST do ICMS de entrada.", A::ImpEntrada, F::CstICMSEnt},
        {"entry PIS", [](TProdutoValidacao &p) { p.CstPISEnt.clear(); }, true, false, 17,
         "Informe o CST do PIS de entrada.", A::ImpEntrada, F::CstPISEnt},
        {"entry COFINS", [](TProdutoValidacao &p) { p.CstCOFINSEnt.clear(); }, true, false, 17,
         "Informe o CST do COFINS de entrada.", A::ImpEntrada, F::CstCOFINSEnt},
        {"exit ICMS", [](TProdutoValidacao &p) { p.CstICMS.clear(); }, true, false, 17,
         "Informe o CST do ICMS de venda.", A::ImpSaida, F::CstICMS},
        {"exit PIS", [](TProdutoValidacao &p) { p.CstPIS.clear(); }, true, false, 17, "Informe o CST do PIS de venda.",
         A::ImpSaida, F::CstPIS},
        {"exit COFINS", [](TProdutoValidacao &p) { p.CstCOFINS.clear(); }, true, false, 17,
         "Informe o CST do COFINS de venda.", A::ImpSaida, F::CstCOFINS},
        {"exit ICMS without the SPED",
         [](TProdutoValidacao &p) {
             p.CstICMS.clear();
             p.CstICMSEnt.clear();
         },
         false, false, 17, "Informe o CST do ICMS de venda.", A::ImpSaida, F::CstICMS},
        {"a service without ICMS codes",
         [](TProdutoValidacao &p) {
             p.Tipo = "S";
             p.CstICMS.clear();
             p.CstICMSEnt.clear();
         },
         true, false, 0, "", A::Geral, F::Nome},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        Config(Cfg::InfoGeral_ObrigadoSPEDA, c.sped);
        Config(Cfg::NFCe_ativado, c.nfce);
        TProdutoValidacao p = Valido();
        c.mudar(p);
        const std::optional<TFalhaProduto> f = ValidarRegrasProduto(p, *conexao);
        if (c.passo == 0) {
            EXPECT_FALSE(f.has_value()) << (f ? f->Mensagem.toStdString() : std::string());
            continue;
        }
        ASSERT_TRUE(f.has_value());
        EXPECT_EQ(f->Passo, c.passo);
        EXPECT_EQ(f->Mensagem, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(f->Aba, c.aba);
        EXPECT_EQ(f->Campo, c.campo);
    }
}

TEST_F(RegrasProdutosDb, CestVazia)
{
    Exec(QStringLiteral("DELETE FROM cest"));
    TProdutoValidacao p = Valido();
    p.CodigoIcmsSaida = QStringLiteral("10");
    const std::optional<TFalhaProduto> f = ValidarRegrasProduto(p, *conexao);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->Mensagem, QStringLiteral("A tabela de CEST está vazia, contate o suporte técnico."));
    p.Tipo = QStringLiteral("S"); // a service has no CEST
    EXPECT_FALSE(ValidarRegrasProduto(p, *conexao).has_value());
}

TEST_F(RegrasProdutosDb, CodigoBarrasDuplicadoSoNaColunaPrincipal)
{
    Exec(QStringLiteral("INSERT INTO produtos (idProduto, nome, codBarras) VALUES (7, 'A', '111'), (8, 'B', NULL)"));
    Exec(QStringLiteral("INSERT INTO produtos_barras (idProdutoBarra, idProduto, codBarras) VALUES (1, 8, '222')"));
    EXPECT_TRUE(CodigoBarrasDuplicado(*conexao, QStringLiteral("111"), 0));
    EXPECT_TRUE(CodigoBarrasDuplicado(*conexao, QStringLiteral("111"), 8));
    EXPECT_FALSE(CodigoBarrasDuplicado(*conexao, QStringLiteral("111"), 7));
    EXPECT_FALSE(CodigoBarrasDuplicado(*conexao, QStringLiteral("222"), 0));
    EXPECT_FALSE(CodigoBarrasDuplicado(*conexao, QString(), 0));
    EXPECT_FALSE(CodigoBarrasDuplicado(*conexao, QStringLiteral("' OR '1'='1"), 0));
}

TEST_F(RegrasProdutosDb, CustoDaComposicao)
{
    Exec(QStringLiteral("INSERT INTO produtos (idProduto, nome, valAquisicao) VALUES (1, 'P', 0), (2, 'A', 3.5), "
                        "(3, 'B', 10)"));
    EXPECT_EQ(CustoComposicao(*conexao, 1), Currency());
    Exec(QStringLiteral("INSERT INTO composicao (idComposto, idComponente, qtde, perda) VALUES (1, 2, 2.5, 0.5), "
                        "(1, 3, 1, 0)"));
    EXPECT_EQ(CustoComposicao(*conexao, 1), C("18.75"));
}

TEST_F(RegrasProdutosDb, DuplicarProduto)
{
    Exec(QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, idMarca, nome, codBarras, valCompra, "
                        "valVenda, origem, origemEnt, cstICMS, dtCadastro, dtAtualizacao, tipoProd) VALUES (40, 1, 1, "
                        "'RACAO', '789123', 12.345, 20.5, '1', '2', '060', '2020-01-01', '2020-02-02', 3)"));
    Exec(QStringLiteral("INSERT INTO composicao (idComposto, idComponente, qtde) VALUES (40, 40, 1)"));
    Exec(QStringLiteral("INSERT INTO produtos_barras (idProdutoBarra, idProduto, codBarras) VALUES (9, 40, '55')"));
    const QDate hoje(2026, 12, 16);
    const TProdutoDuplicado d = DuplicarProduto(*conexao, 40, hoje);
    ASSERT_FALSE(d.HasError) << d.Mensage.toStdString();
    ASSERT_GT(d.IdProduto, 0);
    EXPECT_NE(d.IdProduto, 40);
    const QString id = QString::number(d.IdProduto);
    const auto col = [&](const char *c) {
        return Texto(QStringLiteral("SELECT %1 FROM produtos WHERE idProduto = %2").arg(QLatin1String(c), id));
    };
    EXPECT_EQ(col("nome"), QStringLiteral("RACAO"));
    EXPECT_EQ(col("codBarras"), QStringLiteral("<null>"));
    EXPECT_EQ(col("dtCadastro"), QStringLiteral("2026-12-16"));
    EXPECT_EQ(col("dtAtualizacao"), QStringLiteral("2026-12-16"));
    EXPECT_EQ(col("valCompra"), QStringLiteral("12.345"));
    EXPECT_EQ(col("cstICMS"), QStringLiteral("060"));
    EXPECT_EQ(col("idMarca"), QStringLiteral("1"));
    EXPECT_EQ(col("origem"), QStringLiteral("1"));
    EXPECT_EQ(col("origemEnt"), QStringLiteral("2"));
    EXPECT_EQ(col("tipoProd"), QStringLiteral("3"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM composicao WHERE idComposto = ") + id), QStringLiteral("0"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM produtos_barras WHERE idProduto = ") + id),
              QStringLiteral("0"));

    const TProdutoDuplicado nenhum = DuplicarProduto(*conexao, 987654, hoje);
    EXPECT_TRUE(nenhum.HasError);
    EXPECT_EQ(nenhum.Mensage, QStringLiteral("Erro ao recuperar produto."));
}

} // namespace

} // namespace Teste_URegrasProdutos
