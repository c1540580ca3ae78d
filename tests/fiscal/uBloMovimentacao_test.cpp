// The movement writer over seeded products: the CST and coupon-CFOP checks by document kind,
// a sale turned into its document (services and cancelled sale items left out, the customer's
// registration only for a legal person, the sale settings), a failing second item leaving an
// empty header, a cancelled movement item adding to no total, and totals computed twice.
#include "FiscalTeste.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConstantes.h"
#include "fiscal/uBloMovimentacao.h"
#include "fiscal/uDtoMovimentacao.h"
#include "fiscal/uDtoVenda.h"
#include "registries/uDtoPessoa.h"
#include "shell/UVariaveisGlobais.h"

#include <gtest/gtest.h>

namespace {

using uBloMovimentacao::TMovimentacaoBlo;
using uDtoItensVenda::TItemVendaDto;

Currency M(const char *texto)
{
    return Currency::fromSql(QLatin1String(texto));
}

class MovimentacaoBloTest : public FiscalTeste::Fixture
{
protected:
    void SetUp() override
    {
        FiscalTeste::Fixture::SetUp();
        if (!conexao) {
            return;
        }
        // 1 complete; 2 to 6 each without one of the columns the checks need.
        const char *produtos[] = {
            "(1, 'COMPLETO', '00', '01', '01', '99', '5405', 18, 1.65, 7.6, 0)",
            "(2, 'SEM ICMS', NULL, '01', '01', '99', '5405', 0, 0, 0, 0)",
            "(3, 'SEM PIS', '00', NULL, '01', '99', '5405', 0, 0, 0, 0)",
            "(4, 'SEM COFINS', '00', '01', NULL, '99', '5405', 0, 0, 0, 0)",
            "(5, 'SEM IPI', '00', '01', '01', NULL, '5405', 0, 0, 0, 0)",
            "(6, 'SEM CFOP', '00', '01', '01', '99', NULL, 0, 0, 0, 0)",
            "(7, 'ISENTO', '40', '07', '07', '99', '5405', 18, 1.65, 7.6, 0)",
        };
        for (const char *p : produtos) {
            Exec(QStringLiteral("INSERT INTO produtos (idProduto, nome, cstICMS, cstPIS, cstCOFINS, cstIPI, codCfop, "
                                "pICMS, pPIS, pCOFINS, pIPI, idgrupoProduto) VALUES ") +
                 QLatin1String(p).chopped(1) + QStringLiteral(", 1)"));
        }
        Exec(QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, cpfCnpj, rgIe, tipo) VALUES "
                            "(10, 'MARIA', '52998224725', '123456', 'F'),"
                            "(11, 'EMPRESA LTDA', '11222333000181', '999888', 'J')"));
        Empresa.CRT = 3;
        IdOperadorLogado = QStringLiteral("4");
    }

    std::unique_ptr<TItemMovimentacaoDto> ItemMov(qint64 produto, const char *qtde, const char *valUn)
    {
        auto i = std::make_unique<TItemMovimentacaoDto>();
        i->IdProduto = produto;
        i->Nome = QStringLiteral("P%1").arg(produto);
        i->Qtde = M(qtde);
        i->ValUn = M(valUn);
        i->CodCfop = QStringLiteral("5102");
        return i;
    }

    TItemVendaDto *ItemVenda(qint64 produto, const char *nome, const char *qtde, const char *valUn)
    {
        auto *i = new TItemVendaDto(true);
        i->IdProduto = produto;
        i->Nome = QLatin1String(nome);
        i->Qtde = M(qtde);
        i->ValUn = M(valUn);
        i->Tipo = QStringLiteral("P");
        i->IdItem = venda.Itens.Count() + 1;
        venda.Itens.Add(i);
        return i;
    }

    TVendaDto venda;
};

TEST_F(MovimentacaoBloTest, ProductChecksByDocumentKind)
{
    struct Case
    {
        TTipoNota tipo;
        qint64 produto;
        bool sped;
        const char *mensagem; // empty: the item is added
        const char *cfop;
    };
    const Case cases[] = {
        {tnNFe, 1, true, "", "5102"},
        {tnNFCe, 1, true, "", "5405"}, // the coupon CFOP replaces the sale setting's
        {tnCFe, 1, true, "", "5405"},
        {tnNFe, 2, true, "Informe o CST ICMS do produto 2 - P2", ""},
        {tnVB, 2, true, "", "5102"}, // no fiscal document: the ICMS CST is not needed
        {tnNFe, 3, true, "Informe o CST PIS do produto 3 - P3", ""},
        {tnNFCe, 4, true, "Informe o CST COFINS do produto 4 - P4", ""},
        {tnVB, 5, true, "Informe o CST IPI do produto 5 - P5", ""},
        {tnVB, 5, false, "", "5102"},
        {tnNFCe, 6, true, "Informe o CFOP para NFC-e/CF-e do produto 6 - P6", ""},
        {tnNFe, 6, true, "", "5102"},
        {tnSem, 2, true, "Informe o CST ICMS do produto 2 - P2", ""}, // a cleared header checks as a document
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(TipoNotaToStr(c.tipo).toStdString()) + " produto " + std::to_string(c.produto));
        SetCfgBool(*conexao, Cfg::InfoGeral_ObrigadoSPEDA, c.sped);
        TMovimentacaoBlo blo(conexao.get());
        blo.SetTipo(c.tipo);
        auto item = ItemMov(c.produto, "2", "10");
        const TReturnInteger r = blo.AddItem(item.get());
        if (*c.mensagem) {
            EXPECT_TRUE(r.HasError);
            EXPECT_EQ(QString::fromUtf8(c.mensagem), r.Mensage);
            EXPECT_EQ(0, blo.Registro()->Itens.Count());
        } else {
            ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
            EXPECT_EQ(0, r.Value);
            EXPECT_EQ(QLatin1String(c.cfop), item->CodCfop);
            EXPECT_EQ(item.get(), blo.Registro()->Itens[0]);
            item.release(); // the header owns it
        }
    }
}

TEST_F(MovimentacaoBloTest, TaxesAndBasesByCst)
{
    TMovimentacaoBlo blo(conexao.get());
    blo.SetTipo(tnNFe);
    auto a = ItemMov(1, "2", "10");
    auto *pa = a.get();
    ASSERT_FALSE(blo.AddItem(a.release()).HasError);
    EXPECT_EQ(M("20"), pa->Subtotal);
    EXPECT_EQ(QStringLiteral("00"), pa->CstIcms);
    EXPECT_EQ(M("20"), pa->BcIcms);
    EXPECT_EQ(M("3.6"), pa->VIcms);
    EXPECT_EQ(M("20"), pa->BcPis);
    EXPECT_EQ(M("0.33"), pa->VPis);
    EXPECT_EQ(M("1.52"), pa->VCofins);
    // CST 40 and 07 use no base: the bases keep what the item came with, the values are written.
    auto b = ItemMov(7, "2", "10");
    b->BcIcms = M("1");
    auto *pb = b.get();
    ASSERT_FALSE(blo.AddItem(b.release()).HasError);
    EXPECT_EQ(M("1"), pb->BcIcms);
    EXPECT_EQ(Currency(), pb->BcPis);
    EXPECT_EQ(M("0.33"), pb->VPis);
    EXPECT_EQ(M("0.66"), blo.Registro()->ValPis);
    EXPECT_EQ(M("40"), blo.Registro()->TotalBruto);
}

TEST_F(MovimentacaoBloTest, ACancelledItemAddsToNoTotalAndTotalsRepeat)
{
    TMovimentacaoBlo blo(conexao.get());
    blo.SetTipo(tnNFe);
    auto a = ItemMov(1, "2", "10");
    a->PesoBruto = M("0.5");
    a->ValDesconto = M("1");
    ASSERT_FALSE(blo.AddItem(a.release()).HasError);
    auto c = ItemMov(1, "5", "100");
    c->Cancelado = QStringLiteral("S");
    ASSERT_FALSE(blo.AddItem(c.release()).HasError);
    TMovimentacao &m = *blo.Registro();
    EXPECT_EQ(2, m.Itens.Count());
    m.ValAcrecimo = M("7"); // the header's own surcharge enters no total
    blo.CalcularTotais();
    const Currency bruto = m.TotalBruto, liquido = m.TotalLiquido, icms = m.ValIcms, peso = m.PesoBruto;
    blo.CalcularTotais();
    EXPECT_EQ(M("20"), bruto);
    EXPECT_EQ(M("19"), liquido);
    EXPECT_EQ(M("1"), peso);
    EXPECT_EQ(M("1"), m.ValDesconto);
    EXPECT_EQ(bruto, m.TotalBruto);
    EXPECT_EQ(liquido, m.TotalLiquido);
    EXPECT_EQ(icms, m.ValIcms);
    EXPECT_EQ(peso, m.PesoBruto);
    EXPECT_EQ(M("7"), m.ValAcrecimo);
}

TEST_F(MovimentacaoBloTest, ASaleBecomesItsDocument)
{
    SetCfgBool(*conexao, Cfg::InfoGeral_ObrigadoSPEDA, true);
    venda.Cliente = std::make_unique<TPessoaDto>(conexao.get());
    venda.Cliente->SetIdpessoa(10); // a natural person: no registration on the document
    venda.IdVenda = 77;
    ItemVenda(1, "A", "1", "10")->VDesconto = M("2");
    ItemVenda(7, "SERVICO", "1", "50")->Tipo = QStringLiteral("S");
    ItemVenda(1, "CANCELADO", "1", "99")->Cancelado = QStringLiteral("S");
    TItemVendaDto *ultimo = ItemVenda(1, "B", "3", "1");
    ultimo->VAcrescimo = M("1");
    ultimo->VJuros = M("0.5");

    TMovimentacaoBlo blo(conexao.get());
    const TReturnBoolean r = blo.SetVenda(&venda, tnNFCe);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_TRUE(r.Value);
    const TMovimentacao &m = *blo.Registro();
    EXPECT_EQ(tnNFCe, blo.Tipo());
    EXPECT_EQ(77, m.IdVenda);
    EXPECT_EQ(4, m.IdOperador);
    EXPECT_EQ(QStringLiteral("S"), m.DocProprio);
    EXPECT_EQ(36, m.Uuid.size());
    EXPECT_EQ(QString(), m.InfCpl); // CRT 3: no Simples text
    EXPECT_EQ(0, m.IdNatOp);
    EXPECT_EQ(10, m.IdPessoa);
    EXPECT_EQ(QStringLiteral("MARIA"), m.NomePessoa);
    EXPECT_EQ(QString(), m.Rgie);
    ASSERT_EQ(2, m.Itens.Count());
    EXPECT_EQ(1, m.Itens[0]->IdItem);
    EXPECT_EQ(M("2"), m.Itens[0]->ValDesconto);
    EXPECT_EQ(QStringLiteral("5405"), m.Itens[0]->CodCfop);
    EXPECT_EQ(4, m.Itens[1]->IdItem);
    EXPECT_EQ(M("1.5"), m.Itens[1]->ValOutrasDespesas);
    EXPECT_EQ(M("12.5"), m.TotalLiquido); // 10 - 2, then 3 + 1 + 0.5
}

TEST_F(MovimentacaoBloTest, SaleSettingsAndALegalPerson)
{
    Empresa.CRT = 1;
    SetCfgInt(*conexao, Cfg::NFCe_natOp, 3);
    SetCfgCode(*conexao, Cfg::NFCe_cfop, QStringLiteral("5405"));
    venda.Cliente = std::make_unique<TPessoaDto>(conexao.get());
    venda.Cliente->SetIdpessoa(11);
    ItemVenda(2, "SEM ICMS", "1", "10");
    TMovimentacaoBlo blo(conexao.get());
    ASSERT_FALSE(blo.SetVenda(&venda, tnVB).HasError);
    const TMovimentacao &m = *blo.Registro();
    EXPECT_EQ(QStringLiteral("999888"), m.Rgie);
    EXPECT_EQ(3, m.IdNatOp);
    EXPECT_EQ(QStringLiteral("5405"), m.Itens[0]->CodCfop);
    EXPECT_EQ(QStringLiteral("EMPRESA OPTANTE PELO SIMPLES NACIONAL.\r\nDOCUMENTO FISCAL NÃO GERA DIREITO A CRÉDITO FISCAL DE ICMS."),
              m.InfCpl);
    // The sale's notes come first.
    venda.Obs = QStringLiteral("ENTREGAR A TARDE");
    ASSERT_FALSE(blo.SetVenda(&venda, tnVB).HasError);
    EXPECT_EQ(QStringLiteral("ENTREGAR A TARDE"), m.InfCpl);
}

TEST_F(MovimentacaoBloTest, TheSecondOfThreeItemsFailing)
{
    ItemVenda(1, "A", "1", "10");
    ItemVenda(3, "SEM PIS", "1", "10");
    ItemVenda(1, "C", "1", "10");
    TMovimentacaoBlo blo(conexao.get());
    const TReturnBoolean r = blo.SetVenda(&venda, tnNFe);
    EXPECT_TRUE(r.HasError);
    EXPECT_FALSE(r.Value);
    EXPECT_EQ(QStringLiteral("Informe o CST PIS do produto 3 - SEM PIS"), r.Mensage);
    const TMovimentacao &m = *blo.Registro();
    EXPECT_EQ(0, m.Itens.Count());
    EXPECT_EQ(QStringLiteral("-"), m.TpNota);
    EXPECT_EQ(0, m.IdOperador);
    EXPECT_TRUE(m.Uuid.isEmpty());
    EXPECT_EQ(Currency(), m.TotalBruto);
    // The constructor with a sale raises the same failure.
    EXPECT_THROW(TMovimentacaoBlo(conexao.get(), tnNFe, &venda), Exception);
}

TEST_F(MovimentacaoBloTest, ArgumentsAndRecordHandling)
{
    EXPECT_THROW(TMovimentacaoBlo(nullptr), EParamError);
    TMovimentacaoBlo blo(conexao.get());
    EXPECT_THROW(blo.SetVenda(nullptr, tnNFe), EParamError);
    const TReturnInteger r = blo.AddItem(nullptr);
    EXPECT_TRUE(r.HasError);
    EXPECT_EQ(QStringLiteral("Informe a venda"), r.Mensage);
    // A quantity of 0: the calculator's error leaves AddItem.
    blo.SetTipo(tnNFe);
    auto zero = ItemMov(1, "0", "10");
    EXPECT_THROW(blo.AddItem(zero.get()), EParamError);

    blo.SetModo(mmSaida);
    blo.SetFinalidade(TFinNFe::Normal);
    EXPECT_EQ(QStringLiteral("S"), blo.Registro()->ModoMov);
    EXPECT_EQ(mmSaida, blo.Modo());
    EXPECT_EQ(TFinNFe::Normal, blo.Registro()->FinNfe);
    blo.Registro()->TpNota = QStringLiteral("XYZ");
    EXPECT_FALSE(blo.Tipo().has_value());
    TMovimentacao outro;
    outro.NumNf = 5;
    blo.SetRegistro(&outro);
    EXPECT_EQ(&outro, blo.Registro());
    EXPECT_EQ(5, outro.NumNf);
}

} // namespace
