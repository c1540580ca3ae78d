// The counter sale's item entry against the stock suite's schema with products of its own (a
// plain product at 4,00, a fuel at 3,00, one without price, a fractional one at 5,00, barcodes of
// 8 to 14 digits): the code field's grammar with every form and its edge cases, what lands in the
// sale object and in the grid model, the held internal code, kits, the totals, and a product sold
// by the kilogram weighed on a fake scale on a pseudo-terminal.
#include "../stock/EstoqueTeste.h"
#include "BalancaFalsa.h"
#include "BibliotecaTeste.h"
#include "core/UConfig.h"
#include "devices/UDPOS.h"
#include "devices/UTEF.h"
#include "fiscal/uDtoVenda.h"
#include "registries/uDtoProduto.h"
#include "sales/LancamentoItem.h"
#include "sales/UBalanca.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include "ImpressaoQt.h"

namespace Teste_LancamentoItem {

class LancamentoItemTest : public EstoqueTeste::Base
{
protected:
    static void SetUpTestSuite()
    {
        Base::SetUpTestSuite();
        if (!TestDb::Available()) {
            return;
        }
        Segunda(QStringLiteral("INSERT INTO grupo_produtos (idgrupoProduto, descricao, tipo, SubTipo, tpFracionado, "
                               "tpRestaurante, comissaoVenda) VALUES (14, 'COMBUSTIVEIS', 'C', '00', 'N', 'N', 0)"));
        Segunda(QStringLiteral(
            "INSERT INTO produtos (idProduto, idgrupoProduto, idMarca, nome, un, codBarras, status, tpManufatura, "
            "valVenda, valCompra) VALUES "
            "(789, 10, 1, 'RACAO 789', 'UN', '', 'A', 'T', 4, 2), "
            "(790, 14, 1, 'DIESEL', 'L', '', 'A', 'T', 3, 2), "
            "(791, 10, 1, 'BRINDE', 'UN', '', 'A', 'T', 0, 0), "
            "(140, 13, 1, 'QUEIJO MINAS', 'KG', '', 'A', 'T', 5, 2), "
            "(792, 10, 1, 'BOLINHA', 'UN', '7891234567895', 'A', 'T', 2.5, 1), "
            "(793, 10, 1, 'ETIQUETA 12', 'UN', '200000000790', 'A', 'T', 1, 1), "
            "(794, 10, 1, 'CAIXA 14', 'UN', '20000000007942', 'A', 'T', 6, 1), "
            "(795, 10, 1, 'PROPRIO 9', 'UN', '9000000007956', 'A', 'T', 7, 1), "
            "(796, 10, 1, 'OSSO A1', 'UN', '', 'A', 'T', 9, 1), "
            "(797, 10, 1, 'RACAO A GRANEL', 'KG', '', 'A', 'T', 10, 5)"));
    }

    void SetUp() override
    {
        Base::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        SetConfigFileName(home->filePath(QStringLiteral("ZUVO.cfg")));
        TConfigIni::DeleteInstance();
        TBalancaACBr::DeleteInstance();
        SetEstoqueDialogos(std::make_unique<EstoqueTeste::DialogosRoteiro>());
        Config("idEstoquePadraoVenda", QStringLiteral("1"));
        Config("BloquearEstoqueNegativo", QStringLiteral("False"));
        NovaVenda();
    }
    void TearDown() override
    {
        lanc.reset();
        modelo.reset();
        venda.reset();
        SetEstoqueDialogos(nullptr);
        TEstoque::DeleteInstance();
        TBalancaACBr::DeleteInstance();
        TConfigIni::DeleteInstance();
        Base::TearDown();
    }

    void NovaVenda(int tipoBalanca = 0)
    {
        iniciadas = 0;
        lanc.reset();
        modelo.reset();
        venda = std::make_unique<TVenda>(conexao.get(), TModoVenda::VendaBalcao);
        modelo = std::make_unique<TItensVendaModel>(venda.get());
        lanc = std::make_unique<TLancamentoItem>(*venda, *conexao, modelo.get());
        lanc->Titulo = QStringLiteral("Venda Balcão");
        lanc->TipoBalanca = tipoBalanca;
        lanc->TabelaPrecoSelecionada = [](int) { return 0; };
        lanc->IniciarVenda = [this] {
            ++iniciadas;
            return true;
        };
    }
    const uDtoItensVenda::TListaItensVendaDto &Itens() const { return venda->GetDados()->Itens; }
    QString Celula(int linha, int coluna) const { return modelo->index(linha, coluna).data().toString(); }

    std::unique_ptr<TVenda> venda;
    std::unique_ptr<TItensVendaModel> modelo;
    std::unique_ptr<TLancamentoItem> lanc;
    int iniciadas = 0;
};

TEST(LancamentoItemGramatica, CommandsAndCharacters)
{
    struct Case
    {
        const char *texto;
        TComandoCodigo comando;
    };
    const Case cases[] = {
        {"A", TComandoCodigo::ADM},           {"A1", TComandoCodigo::Nenhum},  {"P", TComandoCodigo::Produtos},
        {"V", TComandoCodigo::Vendas},        {"E", TComandoCodigo::Clientes}, {"F", TComandoCodigo::Finalizar},
        {"0", TComandoCodigo::Finalizar},     {"00", TComandoCodigo::Nenhum},  {"I", TComandoCodigo::CancelarItem},
        {"C", TComandoCodigo::CancelarVenda}, {"G", TComandoCodigo::Gravar},   {"", TComandoCodigo::EntradaManual},
        {"789", TComandoCodigo::Nenhum},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ComandoDoCodigo(QString::fromLatin1(c.texto)), c.comando) << c.texto;
    }
    const QString aceitos = QStringLiteral("0123456789*,/ACEFGIPVacefgipv");
    for (QChar ch : aceitos) {
        EXPECT_TRUE(CaractereDoCodigo(ch)) << ch.toLatin1();
    }
    for (QChar ch : QStringLiteral("BDHJKLMNOQRSTUWXYZ.-+ ;")) {
        EXPECT_FALSE(CaractereDoCodigo(ch)) << ch.toLatin1();
    }
}

// A scale label is thirteen digits beginning with "2"; any other text of thirteen characters
// beginning with "2" takes the form its "*" and "/" give.
TEST(LancamentoItemGramatica, AScaleLabelIsThirteenDigits)
{
    struct Case
    {
        const char *texto;
        int tipoBalanca;
        TFormaCodigo forma;
        const char *codigo;
        const char *quantidade; // "" when the form has none
        const char *valor;
    };
    const Case cases[] = {
        {"2000420005009", 0, TFormaCodigo::Etiqueta, "00042", "", "500"},
        {"2014000012500", 1, TFormaCodigo::Etiqueta, "0140", "", "1250"},
        {"2014000012500", 2, TFormaCodigo::Etiqueta, "0140", "", "1250"},
        {"2*789/1234,56", 0, TFormaCodigo::QtdeCodigoValor, "789", "2", "1234.56"},
        {"2000,5*789/10", 1, TFormaCodigo::QtdeCodigoValor, "789", "2000.5", "10"},
        {"2*78912345678", 0, TFormaCodigo::QtdeCodigo, "78912345678", "2", ""},
        {"20/7891234567", 0, TFormaCodigo::ValorCodigo, "7891234567", "", "20"},
        {"200042000500A", 0, TFormaCodigo::Codigo, "200042000500A", "", ""},
        {"2000420 05009", 0, TFormaCodigo::Codigo, "2000420 05009", "", ""},
        {"1000420005009", 0, TFormaCodigo::Codigo, "1000420005009", "", ""},
        {"200042000500", 0, TFormaCodigo::Codigo, "200042000500", "", ""},
        {"20004200050091", 0, TFormaCodigo::Codigo, "20004200050091", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.texto);
        TCodigoLancamento r;
        try {
            r = InterpretarCodigo(QString::fromUtf8(c.texto), c.tipoBalanca);
        } catch (const Exception &e) {
            ADD_FAILURE() << e.message().toStdString();
            continue;
        }
        EXPECT_EQ(int(c.forma), int(r.Forma));
        EXPECT_EQ(QString::fromLatin1(c.codigo), r.Codigo);
        EXPECT_EQ(c.forma == TFormaCodigo::Etiqueta, r.CampoEtiqueta);
        if (*c.quantidade) {
            EXPECT_EQ(QString::fromLatin1(c.quantidade), r.Quantidade.toSql());
        }
        if (*c.valor) {
            EXPECT_EQ(QString::fromLatin1(c.valor), r.Valor.toSql());
        }
    }
}

TEST(LancamentoItemGramatica, QuantityFromValue)
{
    struct Case
    {
        const char *valor, *preco;
        bool truncar;
        const char *qtde;
    };
    const Case cases[] = {
        {"10", "4", false, "2.5"},       {"10", "3", true, "3.334"},         {"10", "3", false, "3.333"},
        {"2", "3", false, "0.667"},      {"9", "3", true, "3.001"},          {"0.0025", "1", false, "0.002"},
        {"0.0035", "1", false, "0.004"}, {"1", "0.0007", false, "1428.571"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(QuantidadePorValor(Currency::fromSql(QString::fromLatin1(c.valor)),
                                     Currency::fromSql(QString::fromLatin1(c.preco)), c.truncar)
                      .toSql(),
                  QString::fromLatin1(c.qtde))
            << c.valor << "/" << c.preco;
    }
    EXPECT_THROW(QuantidadePorValor(Currency(10), Currency(), false), Exception);
}

TEST_F(LancamentoItemTest, TheFormsOfTheCodeField)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *texto;
        int tipoBalanca;
        const char *campoQtde;
        const char *erro; // raised, or null
        qint64 produto;   // 0: nothing added
        const char *qtde, *valUn, *total;
        const char *grade; // "item|nome|qtde|valor un|total" of the grid row
        bool aguardando = false;
    };
    const Case cases[] = {
        {"3*789", 0, "", nullptr, 789, "3", "4", "12", "001|789 - RACAO 789|3,000|4,00|12,00"},
        {"3,5*789", 0, "", nullptr, 789, "3.5", "4", "14", "001|789 - RACAO 789|3,500|4,00|14,00"},
        {"1.000*789", 0, "", nullptr, 789, "1000", "4", "4000", "001|789 - RACAO 789|1.000,000|4,00|4.000,00"},
        {"*789", 0, "", "'' não é um valor monetário válido", 0, "", "", "", ""},
        {"0*789", 0, "", "Quantidade inválida.", 0, "", "", "", ""},
        {"10/789", 0, "", nullptr, 789, "2.5", "4", "10", "001|789 - RACAO 789|2,500|4,00|10,00"},
        {"10/790", 0, "", nullptr, 790, "3.334", "3", "10", "001|790 - DIESEL|3,334|3,00|10,00"},
        {"10/791", 0, "", "Valor inválido.", 0, "", "", "", ""},
        {"X/789", 0, "", "'X' não é um valor monetário válido", 0, "", "", "", ""},
        {"2*789/15", 0, "", nullptr, 789, "2", "7.5", "15", "001|789 - RACAO 789|2,000|7,50|15,00"},
        {"2*789/ABC", 0, "", "Valor inválido.", 0, "", "", "", ""},
        // Thirteen characters beginning with "2" that are no label.
        {"2*789/1234,56", 0, "", nullptr, 789, "2", "617.28", "1234.56", "001|789 - RACAO 789|2,000|617,28|1.234,56"},
        // Labels: code and value field by the scale's layout.
        {"2000420005009", 0, "", nullptr, 42, "500", "20", "10000", "001|42 - AREIA SANITARIA|500,000|20,00|10.000,00"},
        {"2001400005000", 0, "", nullptr, 140, "0.5", "5", "2.5", "001|140 - QUEIJO MINAS|0,500|5,00|2,50"},
        {"2014000012500", 1, "", nullptr, 140, "2.5", "5", "12.5", "001|140 - QUEIJO MINAS|2,500|5,00|12,50"},
        {"2078900000070", 1, "", nullptr, 789, "7", "4", "28", "001|789 - RACAO 789|7,000|4,00|28,00"},
        {"2014000012500", 2, "", nullptr, 140, "1.25", "5", "6.25", "001|140 - QUEIJO MINAS|1,250|5,00|6,25"},
        // 12 and 14 characters beginning with "2" are plain codes (here valid GTINs: added at once).
        {"200000000790", 0, "", nullptr, 793, "1", "1", "1", "001|793 - ETIQUETA 12|1,000|1,00|1,00"},
        {"20000000007942", 0, "", nullptr, 794, "1", "6", "6", "001|794 - CAIXA 14|1,000|6,00|6,00"},
        // A GTIN with the quantity field's number; an internal code is held with it.
        {"7891234567895", 0, "2", nullptr, 792, "2", "2.5", "5", "001|792 - BOLINHA|2,000|2,50|5,00"},
        {"789", 0, "3", nullptr, 0, "3", "4", "12", "", true},
        {"789", 0, "", nullptr, 0, "1", "4", "4", "", true},
        {"9000000007956", 0, "", nullptr, 0, "1", "7", "7", "", true},
        {"A1", 0, "", nullptr, 0, "1", "9", "9", "", true},
        // A quantity field that holds no number is told, never sold as one unit.
        {"789", 0, "2a", "Quantidade inválida: \"2a\" não é um número.", 0, "", "", "", ""},
        {"789", 0, "dois", "Quantidade inválida: \"dois\" não é um número.", 0, "", "", "", ""},
        {"7891234567895", 0, "1e18", "Quantidade inválida: \"1e18\" não é um número.", 0, "", "", "", ""},
        {"7891234567895", 0, "1234567890123456789",
         "Quantidade inválida: \"1234567890123456789\" não é um número.", 0, "", "", "", ""},
        // More than an item holds (itens_vendas.qtde, DECIMAL(9,3)), in either field.
        {"99999999999*789", 0, "", "Quantidade inválida: 99.999.999.999,000 passa do máximo de 999.999,999 por item.",
         0, "", "", "", ""},
        {"7891234567895", 0, "1.000.000",
         "Quantidade inválida: 1.000.000,000 passa do máximo de 999.999,999 por item.", 0, "", "", "", ""},
        {"1e18*789", 0, "", "'1e18' não é um valor monetário válido", 0, "", "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.texto);
        NovaVenda(c.tipoBalanca);
        TLancamentoItem::TResultado r;
        try {
            r = lanc->LancarItem(QString::fromLatin1(c.texto), QString::fromLatin1(c.campoQtde));
            EXPECT_EQ(c.erro, nullptr) << "nothing raised";
        } catch (const Exception &e) {
            ASSERT_NE(c.erro, nullptr) << e.message().toStdString();
            EXPECT_EQ(e.message(), QString::fromUtf8(c.erro));
        }
        EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
        presenter->shown.clear();
        if (c.aguardando) {
            ASSERT_TRUE(r.Produto);
            EXPECT_FALSE(r.Adicionado);
            EXPECT_EQ(r.Codigo, QString::fromLatin1(c.texto));
            EXPECT_EQ(r.Quantidade.toSql(), QString::fromLatin1(c.qtde));
            EXPECT_EQ(r.ValorUn.toSql(), QString::fromLatin1(c.valUn));
            EXPECT_EQ(r.TotalItem.toSql(), QString::fromLatin1(c.total));
            EXPECT_EQ(Itens().Count(), 0);
            EXPECT_EQ(iniciadas, 0);
            continue;
        }
        EXPECT_FALSE(r.Produto);
        if (c.produto == 0) {
            EXPECT_EQ(Itens().Count(), 0);
            EXPECT_EQ(modelo->rowCount(), 0);
            continue;
        }
        ASSERT_EQ(Itens().Count(), 1);
        EXPECT_TRUE(r.Adicionado);
        EXPECT_EQ(iniciadas, 1);
        const uDtoItensVenda::TItemVendaDto *i = Itens().First();
        EXPECT_EQ(i->IdProduto, c.produto);
        EXPECT_EQ(i->IdItem, 1);
        EXPECT_EQ(i->Qtde.toSql(), QString::fromLatin1(c.qtde));
        EXPECT_EQ(i->ValUn.toSql(), QString::fromLatin1(c.valUn));
        EXPECT_EQ(i->GetTotal(true).toSql(), QString::fromLatin1(c.total));
        EXPECT_EQ(i->IdEstoque, 1);
        ASSERT_EQ(modelo->rowCount(), 1);
        const QString linha = QStringList{Celula(0, TItensVendaModel::colItem), Celula(0, TItensVendaModel::colNome),
                                          Celula(0, TItensVendaModel::colQtde), Celula(0, TItensVendaModel::colValorUn),
                                          Celula(0, TItensVendaModel::colTotal)}
                                  .join(QLatin1Char('|'));
        EXPECT_EQ(linha, QString::fromUtf8(c.grade));
        EXPECT_EQ(r.NomeProduto, i->Nome);
    }
}

TEST_F(LancamentoItemTest, HeldCodeKitsCancelAndTotals)
{
    REQUIRE_TEST_DB();
    // An internal code is held, then entered with the quantity typed for it.
    TLancamentoItem::TResultado r = lanc->LancarItem(QStringLiteral("789"), QString());
    ASSERT_TRUE(r.Produto);
    r.Produto->Quantidade = Currency();
    EXPECT_FALSE(lanc->LancarQuantidade(r.Produto));
    ASSERT_TRUE(r.Produto) << "a refused quantity keeps the product";
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Informe a quantidade a ser vendida."));
    r.Produto->Quantidade = Currency(2);
    EXPECT_TRUE(lanc->LancarQuantidade(r.Produto));
    EXPECT_FALSE(r.Produto);
    std::unique_ptr<TProdutoDto> nenhum;
    EXPECT_FALSE(lanc->LancarQuantidade(nenhum));
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Produto não selecionado."));

    // A kit gives one item per component, numbered on.
    r = lanc->LancarItem(QStringLiteral("102"), QString());
    ASSERT_TRUE(r.Produto);
    EXPECT_TRUE(lanc->LancarQuantidade(r.Produto));
    ASSERT_EQ(Itens().Count(), 3);
    EXPECT_EQ(iniciadas, 1);
    struct Linha
    {
        const char *item, *nome, *qtde, *total;
    };
    const Linha linhas[] = {
        {"001", "789 - RACAO 789", "2,000", "8,00"},
        {"002", "101 - RACAO PREMIUM", "1,500", "75,00"},
        {"003", "104 - FARINHA", "2,000", "24,69"},
    };
    ASSERT_EQ(modelo->rowCount(), 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(Celula(k, TItensVendaModel::colItem), QString::fromLatin1(linhas[k].item));
        EXPECT_EQ(Celula(k, TItensVendaModel::colNome), QString::fromLatin1(linhas[k].nome));
        EXPECT_EQ(Celula(k, TItensVendaModel::colQtde), QString::fromLatin1(linhas[k].qtde));
        EXPECT_EQ(Celula(k, TItensVendaModel::colTotal), QString::fromLatin1(linhas[k].total));
    }
    TTotaisVenda t = CalcularTotais(*venda, Currency(5));
    EXPECT_EQ(t.SubTotal.toSql(), QStringLiteral("107.69"));
    EXPECT_EQ(t.Taxas.toSql(), QStringLiteral("5"));
    EXPECT_EQ(t.Total.toSql(), QStringLiteral("112.69"));

    // A cancelled row stays, struck out of the totals.
    const int linha = modelo->LinhaDoItem(QStringLiteral("002"));
    ASSERT_EQ(linha, 1);
    EXPECT_EQ(modelo->LinhaDoItem(QStringLiteral("005")), -1);
    venda->CancelItem(modelo->Item(linha));
    modelo->Alterado(linha);
    EXPECT_TRUE(modelo->index(linha, TItensVendaModel::colCancelado).data().toBool());
    EXPECT_EQ(modelo->rowCount(), 3);
    t = CalcularTotais(*venda, Currency());
    EXPECT_EQ(t.Total.toSql(), QStringLiteral("32.69"));
    // The same sale seen afresh (a stored sale opened): the cancelled item gets no row, and each
    // row keeps its item's position in the sale.
    TItensVendaModel aberto(venda.get());
    ASSERT_EQ(aberto.rowCount(), 2);
    EXPECT_EQ(aberto.index(1, TItensVendaModel::colItem).data().toString(), QStringLiteral("003"));
    EXPECT_EQ(aberto.index(1, TItensVendaModel::colIndex).data().toInt(), 2);
    EXPECT_EQ(aberto.LinhaDoItem(QStringLiteral("002")), -1);

    // The parameter errors of an item refused before the sale takes it.
    auto semPreco =
        TLancamentoItem::MontarItem(*lanc->LancarItem(QStringLiteral("789"), QString()).Produto, Currency());
    semPreco->ValUn = Currency();
    try {
        lanc->AdicionarItem(std::move(semPreco));
        ADD_FAILURE() << "no error";
    } catch (const EParamError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("O valor unitário do produto 789 - RACAO 789 deve ser maior que zero."));
    }
    EXPECT_EQ(Itens().Count(), 3);
}

TEST_F(LancamentoItemTest, StockRuleAndTheScale)
{
    REQUIRE_TEST_DB();
    // Shampoo 120 has 5 in stock.
    Config("BloquearEstoqueNegativo", QStringLiteral("True"));
    lanc->LancarItem(QStringLiteral("6*120"), QString());
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Só existem 5,000 unidades disponíveis."));
    EXPECT_EQ(presenter->shown.value(0).caption, QStringLiteral("Venda Balcão"));
    EXPECT_EQ(Itens().Count(), 0);
    lanc->LancarItem(QStringLiteral("5*120"), QString());
    EXPECT_EQ(Itens().Count(), 1);
    Config("BloquearEstoqueNegativo", QStringLiteral("False"));
    presenter->shown.clear();

    // A product sold by the kilogram takes the scale's weight; an empty scale adds nothing.
    BalancaFalsa fake;
    ASSERT_TRUE(fake.Valida());
    TBalanca *cfg = TConfigIni::GetInstance()->Balanca();
    cfg->SetModelo(TACBrBALModelo(mbFilizola));
    cfg->SetPorta(fake.Porta());
    TBalancaACBr *b = TBalancaACBr::GetInstance(true);
    b->Conectar();
    lanc->Balanca = b;
    fake.SetAtual(BalancaFalsa::Quadro("01250"));
    TLancamentoItem::TResultado r = lanc->LancarItem(QStringLiteral("797"), QStringLiteral("3"));
    ASSERT_TRUE(r.Produto);
    EXPECT_EQ(r.Quantidade.toSql(), QStringLiteral("1.25"));
    EXPECT_EQ(r.TotalItem.toSql(), QStringLiteral("12.5"));
    fake.SetAtual(BalancaFalsa::Quadro("00000"));
    r = lanc->LancarItem(QStringLiteral("797"), QString());
    EXPECT_FALSE(r.Produto);
    EXPECT_EQ(presenter->lastText(), TBalancaACBr::Mensagem(tsSemProduto));
    // A product by the unit ignores the scale.
    r = lanc->LancarItem(QStringLiteral("789"), QStringLiteral("2"));
    ASSERT_TRUE(r.Produto);
    EXPECT_EQ(r.Quantidade.toSql(), QStringLiteral("2"));
    b->Desconectar();
}

TEST_F(LancamentoItemTest, ManualEntryAddsWithItsSurchargeAndDiscount)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        qint64 produto;
        const char *qtde;
        const char *mensagem; // the refusal, or null
        int itens;            // items added
        const char *acrescimo;
    };
    const Case cases[] = {
        {789, "2", nullptr, 1, "1.5"},
        {789, "0", "Quantidade inválida.", 0, ""},
        {791, "1", "Valor inválido.", 0, ""},
        // A kit needs no quantity of its own (the lookup asks for the kits) and its components
        // carry no surcharge.
        {102, "1", nullptr, 2, "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.produto);
        NovaVenda();
        presenter->shown.clear();
        std::unique_ptr<TProdutoDto> p = lanc->ConfigurarEstoque().GetSaida(QString::number(c.produto));
        ASSERT_EQ(p->ID, c.produto);
        p->Quantidade = Currency::fromSql(QString::fromLatin1(c.qtde));
        const bool ok = lanc->AdicionarManual(*p, Currency::fromSql(QStringLiteral("1.5")), Currency(1));
        EXPECT_EQ(ok, c.mensagem == nullptr);
        EXPECT_EQ(presenter->lastText(), c.mensagem ? QString::fromUtf8(c.mensagem) : QString());
        ASSERT_EQ(Itens().Count(), c.itens);
        if (c.itens > 0) {
            EXPECT_EQ(Itens().First()->VAcrescimo.toSql(), QString::fromLatin1(c.acrescimo));
            EXPECT_EQ(modelo->rowCount(), c.itens);
        }
    }
}

// A reopened stored sale of a note-like kind: the lookup's stock figure takes out that sale's own
// movement's items, not those of an unrelated movement whose key is the sale's number (8, a note
// being built with one of 101).
TEST_F(LancamentoItemTest, AReopenedSalesFigureTakesOutItsOwnMovement)
{
    REQUIRE_TEST_DB();
    Segunda(QStringLiteral("INSERT INTO vendas (idVenda, status, dtVenda) VALUES (8, 'A', '2026-01-13')"));
    Segunda(QStringLiteral("INSERT INTO movimentacao (idMovimentacao, idVenda, stMov, modoMov, tpNota, dtMovimentacao, "
                           "dtEmissao) VALUES (40, 8, 'C', 'S', 'NFCe', '2026-01-13', '2026-01-13')"));
    Segunda(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, idEstoque, codCfop, cancelado) "
                           "VALUES (40, 1, 101, 4, 1, NULL, 'N')"));
    const auto figura = [this] {
        std::unique_ptr<TProdutoDto> p = lanc->ConfigurarEstoque().GetSaida(QStringLiteral("101"));
        EXPECT_EQ(p->ID, 101);
        return p->Estoque();
    };
    lanc->TipoEmissao = TTipoEmissaoDocumento::NFCe;
    const Currency livre = figura();
    venda->GetDados()->IdVenda = 8;
    EXPECT_EQ((livre - figura()).toSql(), QStringLiteral("4"));
    // A sale without a movement takes nothing out; the sale-exit figure still compares sales.
    venda->GetDados()->IdVenda = 500;
    EXPECT_EQ(figura(), livre);
    lanc->TipoEmissao = TTipoEmissaoDocumento::CFe;
    venda->GetDados()->IdVenda = 0;
    TEstoque::DeleteInstance();
    const Currency livreVenda = figura();
    venda->GetDados()->IdVenda = 500;
    EXPECT_EQ((livreVenda - figura()).toSql(), QStringLiteral("2"));
    Segunda(QStringLiteral("DELETE FROM itens WHERE idMovimentacao = 40"));
    Segunda(QStringLiteral("DELETE FROM movimentacao WHERE idMovimentacao = 40"));
    Segunda(QStringLiteral("DELETE FROM vendas WHERE idVenda = 8"));
}

TEST(LancamentoItemTef, PendingCardTransactionsAreEndedBeforeTheFileGoes)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    qputenv("KELMORA_HOME", home.path().toUtf8());
    ScriptedPresenter::Install();
    BibliotecaTeste biblioteca(QStringLiteral(KELMORA_FAKE_DPOS));
    const QString cupons = biblioteca.Arquivo(QStringLiteral("cupons"));
    ASSERT_TRUE(QDir().mkpath(cupons));
    qputenv("KELMORA_FAKE_DPOS_CENARIO", biblioteca.Arquivo(QStringLiteral("cenario.txt")).toUtf8());
    qputenv("KELMORA_FAKE_DPOS_REGISTRO", biblioteca.Arquivo(QStringLiteral("registro.txt")).toUtf8());
    biblioteca.Escrever(QStringLiteral("cenario.txt"),
                        QStringLiteral("comprovante.texto=  VIA CLIENTE\\nCARTAO ****1234\\n\ncomprovante.arquivo=") +
                            QDir(cupons).filePath(QStringLiteral("000123.001")) + QLatin1Char('\n'));
    SetConfigFileName(home.filePath(QStringLiteral("ZUVO.cfg")));
    TConfigIni::DeleteInstance();
    TTEF *cfg = TConfigIni::GetInstance()->TEF();
    cfg->SetBibliotecaDPOS(biblioteca.Caminho());
    cfg->SetCaminhoCupom(cupons);
    cfg->SetPDV(1);
    {
        TDPOS dpos;
        // Nothing pending: the client is not called, the list and its file are emptied.
        EncerrarTransacoesPendentes(dpos);
        EXPECT_FALSE(biblioteca.Linhas(QStringLiteral("registro.txt")).contains(QStringLiteral("FinalizaTransacao")));

        // An approved transaction a stopped close left unconfirmed.
        TTransacao t;
        t.NomeFormaPG = QStringLiteral("CARTAO CREDITO");
        t.Tipo = ttCredito;
        t.Valor = Currency(50);
        t.TipoOperacao = UTEF::toAV;
        t.NumeroParcelas = 1;
        ASSERT_TRUE(dpos.EfetuaTransacao(t));
        ASSERT_EQ(dpos.GetTransacoesEfetuadas().Count(), 1);
        const QString arquivo = dpos.GetTransacoesEfetuadas().ArquivoDeDados();
        ASSERT_TRUE(QFile::exists(arquivo)) << arquivo.toStdString();
        EncerrarTransacoesPendentes(dpos);
        const QStringList chamadas = biblioteca.Linhas(QStringLiteral("registro.txt"));
        EXPECT_TRUE(chamadas.contains(QStringLiteral("FinalizaTransacao")))
            << chamadas.join(QLatin1Char(';')).toStdString();
        for (const QString &l : chamadas) {
            EXPECT_FALSE(l.startsWith(QStringLiteral("Confirma"))) << "nothing is confirmed: " << l.toStdString();
        }
        EXPECT_EQ(dpos.GetTransacoesEfetuadas().Count(), 0);
        EXPECT_FALSE(QFile::exists(arquivo));
    }
    TConfigIni::DeleteInstance();
    qunsetenv("KELMORA_FAKE_DPOS_CENARIO");
    qunsetenv("KELMORA_FAKE_DPOS_REGISTRO");
}

} // namespace Teste_LancamentoItem
