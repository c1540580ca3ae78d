// The movement writer over seeded products: the CST and coupon-CFOP checks by document kind,
// a sale turned into its document (services and cancelled sale items left out, the customer's
// registration only for a legal person, the sale settings), a failing second item leaving an
// empty header, a cancelled movement item adding to no total, and totals computed twice.
// Storing: NF-e and NFC-e numbered from their authorisation with their access key, the last
// number only growing, a sale stored again, the movement date an hour ahead, referenced
// documents, loading, putting into effect with the stock it moves (waiting for a stock row another
// workstation holds before its triggers run), both cancellations, the number check, and two
// workstations numbering at once.
#include "FiscalTeste.h"
#include "NumeracaoTeste.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConstantes.h"
#include "fiscal/RegrasListaMovimentacao.h"
#include "fiscal/uBloMovimentacao.h"
#include "fiscal/uDtoMovimentacao.h"
#include "fiscal/uDtoVenda.h"
#include "fiscal/uValidarChave.h"
#include "registries/uDtoPessoa.h"
#include "shell/UVariaveisGlobais.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace Teste_uBloMovimentacao {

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
            "(8, 'DIFERIDO', '51', '01', '01', '99', '5405', 18, 1.65, 7.6, 0)",
            "(9, 'OUTRAS', '90', '01', '01', '99', '5405', 18, 1.65, 7.6, 0)",
            "(10, 'COM IPI', '00', '01', '01', '50', '5405', 18, 1.65, 7.6, 10)",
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
        {tnNFe, 5, true, "Informe o CST IPI do produto 5 - P5", ""},
        // Model 65 carries no IPI (MOC rule O01-10, rejection 742): no IPI code is asked for it.
        {tnNFCe, 5, true, "", "5405"},
        {tnCFe, 5, true, "Informe o CST IPI do produto 5 - P5", ""},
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
    // CST 51 and 90 carry the value with its base: never a value without the base it came from.
    for (qint64 produto : {8, 9}) {
        SCOPED_TRACE(produto);
        auto c = ItemMov(produto, "2", "10");
        auto *pc = c.get();
        ASSERT_FALSE(blo.AddItem(c.release()).HasError);
        EXPECT_EQ(M("20"), pc->BcIcms);
        EXPECT_EQ(M("3.6"), pc->VIcms);
    }
}

// An NF-e carries the product's IPI into the item and the totals; an NFC-e none (MOC rule O01-10),
// so its total is the goods' less discounts, as the sale's.
TEST_F(MovimentacaoBloTest, IpiOnlyOnTheNFe)
{
    struct Case
    {
        TTipoNota tipo;
        const char *bcIpi, *vIpi, *liquido;
    };
    const Case cases[] = {
        {tnNFe, "20", "2", "22"},
        {tnNFCe, "0", "0", "20"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(TipoNotaToStr(c.tipo).toStdString());
        TMovimentacaoBlo blo(conexao.get());
        blo.SetTipo(c.tipo);
        auto a = ItemMov(10, "2", "10");
        auto *pa = a.get();
        ASSERT_FALSE(blo.AddItem(a.release()).HasError);
        EXPECT_EQ(QStringLiteral("50"), pa->CstIpi);
        EXPECT_EQ(M(c.bcIpi), pa->BcIpi);
        EXPECT_EQ(M(c.vIpi), pa->VIpi);
        EXPECT_EQ(M(c.vIpi), blo.Registro()->ValIpi);
        EXPECT_EQ(M(c.liquido), blo.Registro()->TotalLiquido);
    }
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

// The goods' origin comes from the product: under CRT 1 an imported product's CSOSN item says
// origin 2 (its code carries none); a product without an origin is national.
TEST_F(MovimentacaoBloTest, TheItemCarriesTheProductsOrigin)
{
    Empresa.CRT = 1;
    Exec(QStringLiteral("INSERT INTO produtos (idProduto, nome, cstICMS, origem, cstPIS, cstCOFINS, cstIPI, codCfop, "
                        "idgrupoProduto) VALUES (20, 'IMPORTADO', '102', 2, '49', '49', '99', '5102', 1), "
                        "(21, 'NACIONAL', '102', NULL, '49', '49', '99', '5102', 1)"));
    ItemVenda(20, "IMPORTADO", "1", "10");
    ItemVenda(21, "NACIONAL", "1", "10");
    TMovimentacaoBlo blo(conexao.get());
    const TReturnBoolean r = blo.SetVenda(&venda, tnNFCe);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    const TMovimentacao &m = *blo.Registro();
    ASSERT_EQ(2, m.Itens.Count());
    EXPECT_EQ(2, m.Itens[0]->Orig);
    EXPECT_EQ(QStringLiteral("102"), m.Itens[0]->CstIcms);
    EXPECT_EQ(0, m.Itens[1]->Orig);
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
    EXPECT_EQ(
        QStringLiteral(
            "EMPRESA OPTANTE PELO SIMPLES NACIONAL.\r\nDOCUMENTO FISCAL NÃO GERA DIREITO A CRÉDITO FISCAL DE ICMS."),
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

// The storing side on the movement tables with their stock triggers.
class MovimentacaoGravarTest : public NumeracaoTeste::Fixture
{
protected:
    void SetUp() override
    {
        NumeracaoTeste::Fixture::SetUp();
        if (!conexao) {
            return;
        }
        Empresa.CodCidade = QStringLiteral("3550308");
        Empresa.CNPJ = QStringLiteral("11.222.333/0001-81");
        Empresa.Ambiente = 2;
        Exec(QStringLiteral("DELETE FROM aidfs"));
        Exec(QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome, un, tpManufatura) VALUES "
                            "(10, 1, 'RACAO', 'KG', 'T'), (20, 1, 'COLEIRA', 'UN', 'T')"));
    }

    void Aidf(int id, const char *especie, const char *serie, const char *ultimo, int final = 999)
    {
        Exec(QStringLiteral("INSERT INTO aidfs (idAidf, aidf, especie, serie, ultimoNumero, numFinal) VALUES "
                            "(%1, '%2-%3', '%2', '%3', %4, %5)")
                 .arg(id)
                 .arg(QLatin1String(especie), QLatin1String(serie), QLatin1String(ultimo))
                 .arg(final));
    }

    // A header of the kind with the emission date of 10 March 2026, ready to store.
    void Preparar(TMovimentacaoBlo &blo, TTipoNota tipo, int numero = 0)
    {
        blo.Clear();
        blo.SetTipo(tipo);
        blo.SetModo(mmSaida);
        TMovimentacao &m = *blo.Registro();
        m.DtEmissao = QDate(2026, 3, 10);
        m.HrEmissao = QTime(10, 0);
        m.DocProprio = QStringLiteral("S");
        m.NumNf = numero;
        blo.SetRelogio([] { return QDateTime(QDate(2026, 3, 10), QTime(10, 5)); });
    }

    void Item(TMovimentacaoBlo &blo, qint64 produto, const char *qtde)
    {
        auto i = std::make_unique<TItemMovimentacaoDto>();
        i->IdItem = int(blo.Registro()->Itens.Count() + 1);
        i->IdProduto = produto;
        i->Qtde = M(qtde);
        i->ValUn = M("10");
        blo.Registro()->Itens.Add(i.release());
    }

    QString Estoque(int produto)
    {
        return Texto(QStringLiteral("SELECT estoque FROM produtos_estoque WHERE idProduto = %1").arg(produto));
    }
    QString Ultimo(int aidf)
    {
        return Texto(QStringLiteral("SELECT ultimoNumero FROM aidfs WHERE idAidf = %1").arg(aidf));
    }
};

TEST_F(MovimentacaoGravarTest, NumberingFromTheAuthorisation)
{
    Aidf(1, "NFCE", "2", "10");
    Aidf(2, "NFCe", "1", "NULL");
    Aidf(3, "NFCE", "0", "999"); // no number left
    Aidf(4, "NFE", "1", "5");
    struct Case
    {
        const char *passo;
        TTipoNota tipo;
        int numero; // given by the caller
        int idAidf;
        const char *serie;
        const char *especie;
        int esperado;
        const char *mensagem; // empty: stored
    };
    const Case cases[] = {
        {"NFC-e without a number: first series with numbers left, NULL giving 1", tnNFCe, 0, 2, "1", "NFCe", 1, ""},
        {"the next one", tnNFCe, 0, 2, "1", "NFCe", 2, ""},
        {"NF-e by a species stored in capitals", tnNFe, 0, 4, "1", "NFE", 6, ""},
        {"NFC-e with 57 kept with the caller's series", tnNFCe, 57, 1, "2", "NFCE", 57, ""},
        {"CF-e without its authorisation", tnCFe, 0, 0, "", "", 0, "TMovimentacaoBlo: Cadastre a AIDF CFe"},
        {"no kind", tnSem, 0, 0, "", "", 0, "TMovimentacaoBlo: Informe o tipo da nota"},
    };
    TMovimentacaoBlo blo(conexao.get());
    QStringList codigos;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.passo);
        const QString antes = Texto("SELECT COUNT(*) FROM movimentacao");
        Preparar(blo, c.tipo, c.numero);
        TMovimentacao &m = *blo.Registro();
        if (c.numero > 0) {
            m.IdAidf = c.idAidf;
            m.Serie = QLatin1String(c.serie);
            m.Especie = QLatin1String(c.especie);
        }
        m.ChaveNfe = QStringLiteral("35260311222333000181650010000000571202603100"); // copied from another note
        const TReturnBoolean r = blo.Gravar();
        EXPECT_EQ(QString::fromUtf8(c.mensagem), r.Mensage);
        if (*c.mensagem) {
            EXPECT_TRUE(r.HasError);
            EXPECT_EQ(antes, Texto("SELECT COUNT(*) FROM movimentacao")); // nothing written
            continue;
        }
        ASSERT_FALSE(r.HasError);
        EXPECT_EQ(c.idAidf, m.IdAidf);
        EXPECT_EQ(QLatin1String(c.serie), m.Serie);
        EXPECT_EQ(QLatin1String(c.especie), m.Especie);
        EXPECT_EQ(c.esperado, m.NumNf);
        EXPECT_EQ(QString::number(c.esperado), Ultimo(c.idAidf));
        // The key from the company, the model, the series and number, and a random cNF: never the
        // emission date, nor the code of another note.
        const QString modelo = c.tipo == tnNFe ? QStringLiteral("55") : QStringLiteral("65");
        const QString inicio = QStringLiteral("352603") + QStringLiteral("11222333000181") + modelo +
                               QString::fromLatin1(c.serie).rightJustified(3, QLatin1Char('0')) +
                               QString::number(c.esperado).rightJustified(9, QLatin1Char('0')) + QStringLiteral("1");
        ASSERT_EQ(44, m.ChaveNfe.size());
        EXPECT_EQ(inicio, m.ChaveNfe.left(35));
        const QString cNF = m.ChaveNfe.mid(35, 8);
        EXPECT_NE(QStringLiteral("20260310"), cNF);
        EXPECT_FALSE(codigos.contains(cNF)) << cNF.toStdString();
        codigos << cNF;
        EXPECT_EQ(m.ChaveNfe.left(43) + QString::number(DigitoChaveNFe(m.ChaveNfe.left(43))), m.ChaveNfe);
        EXPECT_FALSE(TValidaChaveNFe(m.ChaveNfe, [] { return QDate(2026, 3, 10); }).GetResultado().HasError);
        EXPECT_EQ(m.ChaveNfe + QStringLiteral("|") + QString::number(c.esperado) + QStringLiteral("|M"),
                  Texto(QStringLiteral("SELECT CONCAT_WS('|', chaveNFe, numNF, stMov) FROM movimentacao "
                                       "WHERE idMovimentacao = %1")
                            .arg(m.IdMovimentacao)));
    }
    // A CF-e takes its authorisation but neither a number nor a key.
    Aidf(5, "CFE", "1", "NULL");
    Preparar(blo, tnCFe);
    blo.Registro()->StMov = QStringLiteral("E");
    ASSERT_FALSE(blo.Gravar().HasError);
    EXPECT_EQ(5, blo.Registro()->IdAidf);
    EXPECT_EQ(0, blo.Registro()->NumNf);
    EXPECT_EQ(QStringLiteral("<null>"), Ultimo(5));
    // With every NFC-e authorisation used up.
    Exec(QStringLiteral("UPDATE aidfs SET ultimoNumero = numFinal WHERE especie = 'NFCE'"));
    Preparar(blo, tnNFCe);
    EXPECT_EQ(QStringLiteral("TMovimentacaoBlo: Cadastre a AIDF NFCe"), blo.Gravar().Mensage);
}

TEST_F(MovimentacaoGravarTest, TheLastNumberOnlyGrowsAndKeysRefuseWideParts)
{
    Aidf(1, "NFE", "1", "120");
    TMovimentacaoBlo blo(conexao.get());
    for (const auto &[numero, ultimo] : {std::pair{100, "120"}, std::pair{121, "121"}}) {
        Preparar(blo, tnNFe, numero);
        blo.Registro()->IdAidf = 1;
        blo.Registro()->Serie = QStringLiteral("1");
        ASSERT_FALSE(blo.Gravar().HasError);
        EXPECT_EQ(QLatin1String(ultimo), Ultimo(1));
    }
    // A series that does not fit the key is refused rather than stored under a longer key.
    Preparar(blo, tnNFe, 5);
    blo.Registro()->Serie = QStringLiteral("1000");
    const TReturnBoolean r = blo.Gravar();
    EXPECT_TRUE(r.HasError);
    EXPECT_TRUE(r.Mensage.startsWith(QStringLiteral("TMovimentacaoBlo: Série maior que 999")))
        << r.Mensage.toStdString();
    EXPECT_EQ(QStringLiteral("2"), Texto("SELECT COUNT(*) FROM movimentacao"));
}

TEST_F(MovimentacaoGravarTest, ASaleStoredAgainAndItsMovementsStock)
{
    TMovimentacaoBlo blo(conexao.get());
    Preparar(blo, tnVB);
    TMovimentacao &m = *blo.Registro();
    m.IdVenda = 77;
    m.StMov = QStringLiteral("E");
    Item(blo, 10, "2");
    ASSERT_FALSE(blo.Gravar().HasError);
    const qint64 primeiro = m.IdMovimentacao;
    EXPECT_EQ(primeiro, m.Itens[0]->IdMovimentacao);
    EXPECT_EQ(QStringLiteral("-2.000"), Estoque(10));

    Preparar(blo, tnVB);
    m.IdVenda = 77;
    m.StMov = QStringLiteral("E");
    Item(blo, 10, "3");
    ASSERT_FALSE(blo.Gravar().HasError);
    EXPECT_GT(m.IdMovimentacao, primeiro);
    EXPECT_EQ(QStringLiteral("C"),
              Texto(QStringLiteral("SELECT stMov FROM movimentacao WHERE idMovimentacao = %1").arg(primeiro)));
    EXPECT_EQ(QStringLiteral("-3.000"), Estoque(10)); // the first reversed

    // An NFC-e moves stock once it is put into effect.
    Aidf(1, "NFCE", "1", "NULL");
    Preparar(blo, tnNFCe);
    Item(blo, 20, "4");
    auto cancelado = std::make_unique<TItemMovimentacaoDto>();
    cancelado->IdItem = 2;
    cancelado->IdProduto = 20;
    cancelado->Qtde = M("50");
    cancelado->Cancelado = QStringLiteral("S");
    m.Itens.Add(cancelado.release());
    ASSERT_FALSE(blo.Gravar().HasError);
    EXPECT_EQ(QStringLiteral("2"),
              Texto(QStringLiteral("SELECT COUNT(*) FROM itens WHERE idMovimentacao = %1").arg(m.IdMovimentacao)));
    EXPECT_EQ(QStringLiteral("0.000"), Estoque(20));
    blo.Finalizar(0);
    blo.Finalizar(m.IdMovimentacao);
    EXPECT_EQ(QStringLiteral("-4.000"), Estoque(20));
    EXPECT_EQ(QStringLiteral("E"),
              Texto(QStringLiteral("SELECT stMov FROM movimentacao WHERE idMovimentacao = %1").arg(m.IdMovimentacao)));
}

// Two workstations putting notes into effect while one holds a stock row the other's note needs:
// the note waits for the row before its statement fires the stock triggers, so the holder's own
// note, whose triggers take the key counter table (not transactional, out of the deadlock check's
// sight), goes on instead of waiting behind it until the lock wait times out.
TEST_F(MovimentacaoGravarTest, PuttingIntoEffectWaitsForAHeldStockRowBeforeItsTriggers)
{
    Aidf(1, "NFCE", "1", "NULL");
    TMovimentacaoBlo blo(conexao.get());
    qint64 notas[2] = {0, 0};
    for (int n = 0; n < 2; ++n) {
        Preparar(blo, tnNFCe);
        Item(blo, n == 0 ? 20 : 10, "4");
        ASSERT_FALSE(blo.Gravar().HasError);
        notas[n] = blo.Registro()->IdMovimentacao;
    }
    conexao->Commit();
    // The other workstation, in the middle of a sale of product 20.
    QSqlDatabase outra = TestDb::SchemaConnection(QStringLiteral("efetivar"), NumeracaoTeste::Schema());
    ASSERT_TRUE(outra.transaction());
    QSqlQuery trava(outra);
    ASSERT_TRUE(trava.exec(QStringLiteral("SELECT * FROM produtos_estoque WHERE idProduto = 20 FOR UPDATE")));
    QString erro = QStringLiteral("not run");
    std::thread estacao([&erro, nota = notas[0]] {
        TConexao c;
        ConfigureTestConexao(c, NumeracaoTeste::Schema());
        c.Connect();
        QSqlQuery(c.Db()).exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 20"));
        try {
            TMovimentacaoBlo(&c).Finalizar(nota);
            c.Commit();
            erro.clear();
        } catch (const Exception &e) {
            erro = e.message();
            c.Rollback();
        }
        c.Disconnect();
    });
    // Once that note waits, the holder puts its own note into effect and commits.
    QDeadlineTimer prazo(15000);
    // Waiting on the row: in its own lock (this fix) or inside the update's triggers.
    const auto esperando = [&outra] {
        QSqlQuery q(outra);
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.processlist WHERE id <> "
                                     "CONNECTION_ID() AND db = DATABASE() AND (info LIKE '%produtos_estoque%FOR "
                                     "UPDATE' OR info LIKE 'UPDATE movimentacao%')")) &&
               q.next() && q.value(0).toInt() > 0;
    };
    while (!prazo.hasExpired() && !esperando()) {
        QThread::msleep(10);
    }
    QSqlQuery propria(outra);
    EXPECT_TRUE(
        propria.exec(QStringLiteral("UPDATE movimentacao SET stMov = 'E' WHERE idMovimentacao = %1").arg(notas[1])));
    ASSERT_TRUE(outra.commit());
    estacao.join();
    // Without the order the holder's update stops behind the other note until that one times out.
    EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
    EXPECT_EQ(QStringLiteral("-4.000|-4.000"), Estoque(20) + QLatin1Char('|') + Estoque(10));
    // What was committed here goes, for the next tests.
    for (const char *sql :
         {"DELETE FROM itens", "DELETE FROM movimentacao", "DELETE FROM produtos", "DELETE FROM aidfs"}) {
        Exec(QLatin1String(sql));
    }
    conexao->Commit();
}

TEST_F(MovimentacaoGravarTest, TheMovementDateAndTime)
{
    struct Case
    {
        TTipoNota tipo;
        QDateTime agora;
        QDate dataDada; // invalid: left to the writer
        QDate data;
        QTime hora;
        QTime emissao = QTime(10, 0);
    };
    const QDate dia(2026, 3, 10);
    const Case cases[] = {
        // An NF-e leaves an hour after the clock, within its own day.
        {tnNFe, QDateTime(dia, QTime(10, 5)), QDate(), dia, QTime(11, 5)},
        {tnNFe, QDateTime(dia, QTime(22, 59, 59)), QDate(), dia, QTime(23, 59, 59)},
        {tnNFe, QDateTime(dia, QTime(23, 30)), QDate(), dia, QTime(23, 59, 59), QTime(23, 30)},
        // A coupon's goods leave with the sale: the moment it is emitted for.
        {tnNFCe, QDateTime(dia, QTime(23, 30, 20)), QDate(), dia, QTime(23, 30), QTime(23, 30)},
        {tnVB, QDateTime(dia, QTime(23, 30)), QDate(), dia, QTime(23, 30)},
        {tnCF, QDateTime(dia.addDays(2), QTime(8, 0)), QDate(), dia, QTime(10, 0)}, // the coupon's emission
        {tnNFe, QDateTime(dia, QTime(10, 5)), QDate(2026, 2, 1), QDate(2026, 2, 1), QTime(7, 0)}, // as given
    };
    Aidf(1, "NFE", "1", "NULL");
    Aidf(2, "NFCE", "1", "NULL");
    TMovimentacaoBlo blo(conexao.get());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.agora.toString().toStdString());
        Preparar(blo, c.tipo);
        TMovimentacao &m = *blo.Registro();
        m.HrEmissao = c.emissao;
        if (c.dataDada.isValid()) {
            m.DtMovimentacao = c.dataDada;
            m.HrMovimentacao = QTime(7, 0);
        }
        const QDateTime agora = c.agora;
        blo.SetRelogio([agora] { return agora; });
        ASSERT_FALSE(blo.Gravar().HasError);
        EXPECT_EQ(c.data, m.DtMovimentacao);
        EXPECT_EQ(c.hora, m.HrMovimentacao);
        EXPECT_EQ(c.data.toString(Qt::ISODate) + QLatin1Char(' ') + c.hora.toString(Qt::ISODate),
                  Texto(QStringLiteral("SELECT CONCAT(dtMovimentacao, ' ', hrMovimentacao) FROM movimentacao "
                                       "WHERE idMovimentacao = %1")
                            .arg(m.IdMovimentacao)));
    }
}

TEST_F(MovimentacaoGravarTest, StoredAndLoadedAgain)
{
    Exec(QStringLiteral("UPDATE produtos SET comb_cProdANP = '210203001' WHERE idProduto = 10"));
    TMovimentacaoBlo blo(conexao.get());
    Preparar(blo, tnNF1, 321);
    TMovimentacao &m = *blo.Registro();
    // A name and a number as long as the person's columns hold go in whole.
    m.NomePessoa = QString(60, QLatin1Char('N'));
    m.Numero = QStringLiteral("1500 BLOCO B");
    m.CpfCnpj = QStringLiteral("52998224725");
    m.Cidade = QStringLiteral("SÃO PAULO");
    m.TotalBruto = M("20");
    m.ValDesconto = M("1.5");
    m.Troco = M("0.125");
    m.PesoBruto = M("1.25");
    m.FinNfe = TFinNFe::Devolucao;
    m.IdNatOp = 2;
    m.SomaIcmsSt = QStringLiteral("N");
    m.dDI = QDate(2026, 1, 5);
    m.InfCpl = QStringLiteral("O'BRIEN \"ASPAS\" ; DROP TABLE itens");
    Item(blo, 10, "2");
    TItemMovimentacaoDto &i = *m.Itens[0];
    i.CodCfop = QStringLiteral("3102");
    i.bcII = M("100");
    i.vII = M("12.5");
    i.Comb_cProdANP = QStringLiteral("210203001");
    i.Comb_CODIF = QStringLiteral("CODIF1");
    i.MedDVal = QDate(2027, 6, 30);
    auto ref = std::make_unique<TNotasReferenciadas>();
    ref->Tipo = nfrNFe;
    ref->RefNFe = QStringLiteral("43171207364617000135550000000120141000120146");
    m.LstNFRef.Add(ref.release());
    auto papel = std::make_unique<TNotasReferenciadas>();
    papel->Tipo = nfrNF;
    papel->CUF = 35;
    papel->DtEmissao = QDate(2026, 2, 2);
    papel->NNF = 9;
    m.LstNFRef.Add(papel.release());
    ASSERT_FALSE(blo.Gravar().HasError);
    const qint64 id = m.IdMovimentacao;
    EXPECT_EQ(QStringLiteral("1|<null>;2|2026-02-02"),
              Texto(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(tipo, '|', COALESCE(dtEmissao, '<null>')) ORDER BY tipo "
                                   "SEPARATOR ';') FROM notas_referenciadas WHERE idMovimentacao = %1")
                        .arg(id)));
    EXPECT_EQ(id, m.LstNFRef[1]->IdMovimentacao);

    TMovimentacaoBlo outro(conexao.get());
    const TMovimentacao &l = *outro.Select(id);
    EXPECT_EQ(id, l.IdMovimentacao);
    EXPECT_EQ(QStringLiteral("NF1"), l.TpNota);
    EXPECT_EQ(321, l.NumNf);
    EXPECT_EQ(QString(60, QLatin1Char('N')), l.NomePessoa);
    EXPECT_EQ(QStringLiteral("1500 BLOCO B"), l.Numero);
    EXPECT_EQ(QStringLiteral("SÃO PAULO"), l.Cidade);
    EXPECT_EQ(m.InfCpl, l.InfCpl);
    EXPECT_EQ(M("1.5"), l.ValDesconto);
    EXPECT_EQ(M("0.125"), l.Troco);
    EXPECT_EQ(M("1.25"), l.PesoBruto);
    EXPECT_EQ(TFinNFe::Devolucao, l.FinNfe);
    EXPECT_EQ(QStringLiteral("N"), l.SomaIcmsSt);
    EXPECT_EQ(QDate(2026, 3, 10), l.DtEmissao);
    EXPECT_EQ(QTime(10, 0), l.HrEmissao);
    EXPECT_EQ(QDate(2026, 1, 5), l.dDI);
    EXPECT_EQ(0, l.LstNFRef.Count());
    ASSERT_EQ(1, l.Itens.Count());
    const TItemMovimentacaoDto &li = *l.Itens[0];
    EXPECT_EQ(QStringLiteral("RACAO"), li.Nome);
    EXPECT_EQ(QStringLiteral("KG"), li.Un);
    EXPECT_EQ(M("2"), li.Qtde);
    EXPECT_EQ(QStringLiteral("210203001"), li.Comb_cProdANP);
    EXPECT_EQ(QStringLiteral("CODIF1"), li.Comb_CODIF);
    EXPECT_EQ(M("100"), li.bcII); // an import's taxes come back for its note
    EXPECT_EQ(M("12.5"), li.vII);
    EXPECT_EQ(QDate(2027, 6, 30), li.MedDVal);

    EXPECT_THROW(outro.Select(-1), EParamError);
    const TMovimentacao &vazio = *outro.Select(id + 1000);
    EXPECT_EQ(0, vazio.IdMovimentacao);
    EXPECT_EQ(QStringLiteral("-"), vazio.TpNota);
    EXPECT_EQ(0, vazio.Itens.Count());
}

TEST_F(MovimentacaoGravarTest, CancellingTheSalesMovementGivesTheLastNumberBack)
{
    Aidf(1, "NFCE", "1", "120");
    TMovimentacaoBlo blo(conexao.get());
    TMovimentacaoBlo vazio(conexao.get());
    vazio.Cancelar(); // nothing stored: nothing happens
    Preparar(blo, tnNFCe);
    ASSERT_FALSE(blo.Gravar().HasError);
    TMovimentacao &m = *blo.Registro();
    EXPECT_EQ(121, m.NumNf);
    blo.Cancelar();
    EXPECT_EQ(QStringLiteral("C|VB|<null>|<null>|<null>|<null>"),
              Texto(QStringLiteral("SELECT CONCAT_WS('|', stMov, tpNota, COALESCE(numNF, '<null>'), "
                                   "COALESCE(chaveNFe, '<null>'), COALESCE(idAidf, '<null>'), COALESCE(serie, "
                                   "'<null>')) FROM movimentacao WHERE idMovimentacao = %1")
                        .arg(m.IdMovimentacao)));
    EXPECT_EQ(QStringLiteral("120"), Ultimo(1));
    EXPECT_EQ(121, m.NumNf); // the record keeps its values

    // 121 again, then 122: cancelling 121 leaves the authorisation at 122.
    Preparar(blo, tnNFCe);
    ASSERT_FALSE(blo.Gravar().HasError);
    const qint64 id121 = m.IdMovimentacao;
    TMovimentacaoBlo seguinte(conexao.get());
    Preparar(seguinte, tnNFCe);
    ASSERT_FALSE(seguinte.Gravar().HasError);
    EXPECT_EQ(122, seguinte.Registro()->NumNf);
    ASSERT_EQ(id121, m.IdMovimentacao);
    blo.Cancelar();
    EXPECT_EQ(QStringLiteral("122"), Ultimo(1));
}

TEST_F(MovimentacaoGravarTest, CancellingByKeyAndNumber)
{
    // Own NF-e and NFC-e numbered 50 in series 1 and 2, a supplier's NF-e and a counter sale
    // with the same number, and an NF-e 51.
    const char *linhas[] = {
        "(1, 'NFe', 'S', '1', 50, 'K1')", "(2, 'NFCe', 'S', '2', 50, 'K2')", "(3, 'NFe', 'N', '1', 50, 'K3')",
        "(4, 'VB', 'S', '1', 50, NULL)",  "(5, 'NFe', 'S', '1', 51, 'K5')",
    };
    for (const char *l : linhas) {
        Exec(QStringLiteral("INSERT INTO movimentacao (idMovimentacao, tpNota, docProprio, serie, numNF, chaveNFe, "
                            "stMov, dtMovimentacao, dtEmissao) VALUES ") +
             QLatin1String(l).chopped(1) + QStringLiteral(", 'M', '2026-03-10', '2026-03-10')"));
    }
    const QString estados = QStringLiteral("SELECT GROUP_CONCAT(stMov ORDER BY idMovimentacao SEPARATOR '') "
                                           "FROM movimentacao");
    struct Case
    {
        const char *chave;
        int numero;
        const char *serie;
        bool erro;
        qint64 id;
        const char *estados; // of movements 1 to 5 afterwards
    };
    const Case cases[] = {
        {"  ", 0, "", true, 0, "MMMMM"},      // nothing to go by
        {"", 50, "2", false, 2, "MCMMM"},     // the series named
        {"", 50, "", false, 1, "CCMMM"},      // own NF-e and NFC-e only
        {"K5", 0, "", false, 5, "CCMMC"},     // by key
        {"K3", 50, "", false, 3, "CCCMC"},    // key and number: a supplier's note by its key
        {"NENHUMA", 0, "", true, 0, "CCCMC"}, // no such key
        {"", 99, "", true, 0, "CCCMC"},
    };
    TMovimentacaoBlo blo(conexao.get());
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.chave) + " " + std::to_string(c.numero));
        const TReturnInt64 r = blo.Cancelar(QLatin1String(c.chave), c.numero, QLatin1String(c.serie));
        EXPECT_EQ(c.erro, r.HasError);
        EXPECT_EQ(c.id, r.Value);
        EXPECT_EQ(QLatin1String(c.estados), Texto(estados));
    }
}

TEST_F(MovimentacaoGravarTest, NumberCheckInTheAuthorisation)
{
    Aidf(1, "NFE", "3", "NULL");
    TMovimentacaoBlo blo(conexao.get());
    Preparar(blo, tnNFe, 5);
    blo.Registro()->IdAidf = 1;
    blo.Registro()->Serie = QStringLiteral("3");
    TReturnBoolean r = blo.CanInsertInvoice();
    EXPECT_FALSE(r.HasError);
    EXPECT_TRUE(r.Value);
    ASSERT_FALSE(blo.Gravar().HasError);
    r = blo.CanInsertInvoice();
    EXPECT_TRUE(r.HasError);
    EXPECT_FALSE(r.Value);
    EXPECT_EQ(QStringLiteral("Já existe uma movimentação com o número 5 no AIDF NFE-3 série 3"), r.Mensage);
    blo.Registro()->NumNf = 6;
    EXPECT_TRUE(blo.CanInsertInvoice().Value);
}

// Several servers share the journalled numbering rows: each numbers only on its own series (the
// series' number modulo the count of servers is its server's number), first among the series of
// the kind; a series of another server is refused before anything is written.
TEST_F(MovimentacaoGravarTest, OnSeveralServersEachServerNumbersOnItsOwnSeriesOnly)
{
    Aidf(1, "NFCE", "1", "10");
    Aidf(2, "NFCE", "2", "20");
    Aidf(3, "NFE", "1", "5");
    struct Case
    {
        const char *passo;
        int idServ;
        int qtdeServ;
        TTipoNota tipo;
        int idAidf;   // expected series row; 0: refused
        int esperado; // number
    };
    const Case cases[] = {
        {"one server: the first series", 1, 1, tnNFCe, 1, 11},
        {"main server of two: its odd series", 1, 2, tnNFCe, 1, 12},
        {"second server of two: its even series, though series 1 sorts first", 2, 2, tnNFCe, 2, 21},
        {"second server of two, no NF-e series of its own: refused", 2, 2, tnNFe, 0, 0},
        {"third server of three: series 0, 3, 6 ... only", 3, 3, tnNFCe, 0, 0},
    };
    TMovimentacaoBlo blo(conexao.get());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.passo);
        Exec(QStringLiteral("REPLACE INTO configuracoes VALUES ('MYSQL', 'IDSERV', '%1'), ('MYSQL', 'QTDESERV', '%2')")
                 .arg(c.idServ)
                 .arg(c.qtdeServ));
        const QString antes = Texto("SELECT GROUP_CONCAT(ultimoNumero ORDER BY idAidf), COUNT(*) FROM aidfs");
        const QString movimentos = Texto("SELECT COUNT(*) FROM movimentacao");
        Preparar(blo, c.tipo);
        const TReturnBoolean r = blo.Gravar();
        if (c.idAidf == 0) {
            EXPECT_TRUE(r.HasError);
            EXPECT_TRUE(r.Mensage.contains(QStringLiteral("é numerada por outro servidor"))) << r.Mensage.toStdString();
            EXPECT_EQ(antes, Texto("SELECT GROUP_CONCAT(ultimoNumero ORDER BY idAidf), COUNT(*) FROM aidfs"));
            EXPECT_EQ(movimentos, Texto("SELECT COUNT(*) FROM movimentacao"));
            continue;
        }
        ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
        EXPECT_EQ(c.idAidf, blo.Registro()->IdAidf);
        EXPECT_EQ(c.esperado, blo.Registro()->NumNf);
        EXPECT_EQ(QString::number(c.esperado), Ultimo(c.idAidf));
    }
    // The number drawn at the emission (a note stored without one, replayed from the main server)
    // is refused on the second server as well.
    Exec(QStringLiteral("REPLACE INTO configuracoes VALUES ('MYSQL', 'IDSERV', '2'), ('MYSQL', 'QTDESERV', '2')"));
    EXPECT_THROW(RegrasListaMovimentacao::ProximoNumeroNF(*conexao, 1), Exception);
    EXPECT_EQ(22, RegrasListaMovimentacao::ProximoNumeroNF(*conexao, 2));
    Exec(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'MYSQL' AND chave IN ('IDSERV', 'QTDESERV')"));
    EXPECT_EQ(13, RegrasListaMovimentacao::ProximoNumeroNF(*conexao, 1));
}

// Two workstations numbering NFC-e at the same moment, each committing every note: the
// authorisation's row lock makes the second wait for the first's number.
TEST(MovimentacaoCorridaTest, TwoConnectionsNumberTwoHundredDistinctNotes)
{
    REQUIRE_TEST_DB();
    const QString schema = NumeracaoTeste::Schema() + QStringLiteral("c");
    NumeracaoTeste::CriarTabelas(schema);
    QSqlDatabase db = TestDb::SchemaConnection(QStringLiteral("corrida"), schema);
    TestDb::ExecOn(db, QStringLiteral("DELETE FROM aidfs"));
    TestDb::ExecOn(db, QStringLiteral("INSERT INTO aidfs (idAidf, aidf, especie, serie, numFinal) "
                                      "VALUES (1, 'NFCE', 'NFCE', '1', 999999)"));
    Empresa.CodCidade = QStringLiteral("3550308");
    Empresa.CNPJ = QStringLiteral("11222333000181");
    constexpr int porConexao = 100;
    std::atomic<int> falhas{0};
    std::atomic<int> prontos{0};
    QStringList erros[2];
    const auto trabalho = [&](int n) {
        TConexao c;
        ConfigureTestConexao(c, schema);
        c.Connect();
        TMovimentacaoBlo blo(&c);
        ++prontos;
        while (prontos < 2) {
            std::this_thread::yield();
        }
        for (int i = 0; i < porConexao; ++i) {
            blo.Clear();
            blo.SetTipo(tnNFCe);
            blo.Registro()->DtEmissao = QDate(2026, 3, 10);
            const TReturnBoolean r = blo.Gravar();
            if (r.HasError) {
                ++falhas;
                erros[n] << r.Mensage;
                c.Rollback();
            } else {
                c.Commit();
            }
        }
        c.Disconnect();
    };
    std::thread a(trabalho, 0);
    std::thread b(trabalho, 1);
    a.join();
    b.join();
    EXPECT_EQ(0, falhas.load()) << (erros[0] + erros[1]).join(QLatin1Char('\n')).toStdString();
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT numNF), MIN(numNF), MAX(numNF), "
                                      "COUNT(DISTINCT chaveNFe) FROM movimentacao")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(2 * porConexao, q.value(0).toInt());
    EXPECT_EQ(2 * porConexao, q.value(1).toInt());
    EXPECT_EQ(1, q.value(2).toInt());
    EXPECT_EQ(2 * porConexao, q.value(3).toInt());
    EXPECT_EQ(2 * porConexao, q.value(4).toInt());
    EXPECT_EQ(
        QVariant(2 * porConexao).toString(),
        ScalarOnSecond(QStringLiteral("SELECT ultimoNumero FROM `%1`.aidfs WHERE idAidf = 1").arg(schema)).toString());
}

} // namespace

} // namespace Teste_uBloMovimentacao
