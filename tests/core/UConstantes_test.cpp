// The code sets of the accounts, movements and sales: the stored text of every value by
// ordinal, and the readers.
#include "core/UConstantes.h"

#include <gtest/gtest.h>

namespace Teste_UConstantes {

namespace {

TEST(UConstantes, StoredTextsByOrdinal)
{
    struct Case
    {
        QString stored;
        QString expected;
    };
    const Case cases[] = {
        {StatusContaToStr(scAberto), "A"},        {StatusContaToStr(scPago), "P"},
        {StatusContaToStr(scCancelado), "C"},     {TipoContaToStr(tcCredito), "C"},
        {TipoContaToStr(tcDebito), "D"},          {TipoOrigemToStr(toSem), "-"},
        {TipoOrigemToStr(toDocNaoFiscal), "DNF"}, {TipoOrigemToStr(toMovimentacao), "MOV"},
        {TipoOrigemToStr(toVenda), "VEN"},        {TipoOrigemToStr(toServico), "SER"},
        {TipoOrigemToStr(toConta), "CON"},        {TipoOrigemToStr(toOrdemServico), "OS"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.stored, c.expected);
    }
    EXPECT_EQ(int(scCancelado), 2);
    EXPECT_EQ(int(toOrdemServico), 6);
}

TEST(UConstantes, TextToCode)
{
    struct Case
    {
        const char *text;
        TTipoConta tipo;
        TTipoOrigem origem;
        bool origemValida;
    };
    const Case cases[] = {
        {"C", tcCredito, toSem, false},  {"c", tcDebito, toSem, false},          {"D", tcDebito, toSem, false},
        {"", tcDebito, toSem, false},    {"VEN", tcDebito, toVenda, true},       {"ven", tcDebito, toVenda, true},
        {"-", tcDebito, toSem, true},    {"os", tcDebito, toOrdemServico, true}, {"CON", tcDebito, toConta, true},
        {"XYZ", tcDebito, toSem, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToTipoConta(QString::fromLatin1(c.text)), c.tipo);
        bool ok = !c.origemValida;
        EXPECT_EQ(StrToTipoOrigem(QString::fromLatin1(c.text), &ok), c.origem);
        EXPECT_EQ(ok, c.origemValida);
    }
}

// Each movement code and sale status reads back as its member; the readers compare
// case-sensitively and give none for a code outside the table.
TEST(UConstantes, MovementCodesAndSaleStatus)
{
    for (int i = 0; i < int(TipoNotaStr.size()); ++i) {
        EXPECT_EQ(StrToTipoNota(TipoNotaToStr(TTipoNota(i))), std::optional<TTipoNota>(TTipoNota(i)));
    }
    for (int i = 0; i < int(SituacaoMovStr.size()); ++i) {
        EXPECT_EQ(StrToSituacaoMov(SituacaoMovToStr(TSituacaoMov(i))), std::optional<TSituacaoMov>(TSituacaoMov(i)));
    }
    for (int i = 0; i < int(StatusVendaStr.size()); ++i) {
        EXPECT_EQ(StrToStatusVenda(StatusVendaToStr(TStatusVenda(i))), std::optional<TStatusVenda>(TStatusVenda(i)));
    }
    struct Case
    {
        const char *text;
        std::optional<TTipoNota> nota;
        std::optional<TModoMov> modo;
        std::optional<TSituacaoMov> situacao;
        std::optional<TStatusVenda> status;
    };
    const Case cases[] = {
        {"-", tnSem, mmSem, std::nullopt, std::nullopt},
        {"NFe", tnNFe, std::nullopt, std::nullopt, std::nullopt},
        {"NFE", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"nfce", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"NFCe", tnNFCe, std::nullopt, std::nullopt, std::nullopt},
        {"NVC", tnNFVC, std::nullopt, std::nullopt, std::nullopt},
        {"TRA", tnTrans, std::nullopt, std::nullopt, std::nullopt},
        {"CFe", tnCFe, std::nullopt, std::nullopt, std::nullopt},
        {"E", std::nullopt, mmEntrada, TSituacaoMov::Emitida, std::nullopt},
        {"S", std::nullopt, mmSaida, std::nullopt, std::nullopt},
        {"e", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"C", std::nullopt, std::nullopt, TSituacaoMov::Cancelada, svCancelada},
        {"M", std::nullopt, std::nullopt, TSituacaoMov::Montando, svMontando},
        {"P", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"1", std::nullopt, std::nullopt, std::nullopt, svAfericao},
        {"R", std::nullopt, std::nullopt, TSituacaoMov::Rasurada, svReservado},
        {"", std::nullopt, std::nullopt, std::nullopt, svTodos},
        {"f", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(StrToTipoNota(text), c.nota);
        EXPECT_EQ(StrToModoMov(text), c.modo);
        EXPECT_EQ(StrToSituacaoMov(text), c.situacao);
        EXPECT_EQ(StrToStatusVenda(text), c.status);
    }
    EXPECT_EQ(TipoNotaToStr(tnCFe), QStringLiteral("CFe"));
    EXPECT_EQ(int(tnCFe), 14);
    EXPECT_EQ(SituacaoMovToStr(TSituacaoMov::Aprovada), QStringLiteral("A"));
    // finNFe and the referenced kind are stored as ordinals.
    EXPECT_EQ(IntToFinNFe(4), std::optional<TFinNFe>(TFinNFe::Devolucao));
    EXPECT_EQ(IntToFinNFe(0), std::optional<TFinNFe>(TFinNFe::Sem));
    EXPECT_EQ(IntToFinNFe(5), std::nullopt);
    EXPECT_EQ(IntToFinNFe(-1), std::nullopt);
    EXPECT_EQ(IntToTipoNFRef(5), std::optional<TTipoNFRef>(nfrCFe));
    EXPECT_EQ(IntToTipoNFRef(6), std::nullopt);
}

TEST(UConstantes, UnidadesMedida)
{
    ASSERT_EQ(UnidadesMedida.size(), 50u);
    const QStringList itens = UnidadesMedidaItens();
    ASSERT_EQ(itens.size(), 50);
    EXPECT_EQ(itens.first(), QStringLiteral("[AM] AMPOLA"));
    EXPECT_EQ(itens.at(23), QStringLiteral("[KG] QUILOGRAMA"));
    EXPECT_EQ(itens.at(29), QStringLiteral("[M3] METRO CÚBICO"));
    // UN is the 48th entry: the record screen's choice for an unknown unit.
    EXPECT_EQ(itens.at(47), QStringLiteral("[UN] UNIDADE"));
    EXPECT_EQ(itens.last(), QStringLiteral("[VD] VIDRO"));
}

} // namespace

} // namespace Teste_UConstantes
