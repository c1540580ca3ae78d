// The prospecting rules without a server: the captions of states (any case), reactions and the
// quote request (NULL as "Não"), the filter's bound conditions, the map marker line and the
// refusal of a quote without its sale.
#include "relations/UProspeccao.h"

#include <gtest/gtest.h>

namespace Teste_UProspeccao {

TEST(Prospeccao, Captions)
{
    const struct
    {
        const char *status, *caption;
    } situacoes[] = {{"A", "Aguardando"}, {"n", "Negociando"}, {" c ", "Cancelada"}, {"F", "Finalizada"}, {"X", ""}, {"", ""}};
    for (const auto &s : situacoes) {
        EXPECT_EQ(SituacaoProspeccao(QString::fromLatin1(s.status)), QString::fromUtf8(s.caption)) << s.status;
    }
    EXPECT_EQ(ReacaoProspeccao(2), QStringLiteral("Demonstrou Interesse"));
    EXPECT_EQ(ReacaoProspeccao(QStringLiteral("3")), QStringLiteral("Outros"));
    EXPECT_EQ(ReacaoProspeccao(4), QString());
    EXPECT_EQ(ReacaoProspeccao(QVariant()), QString());
    EXPECT_EQ(OrcamentoProspeccao(QStringLiteral("S")), QStringLiteral("Sim"));
    EXPECT_EQ(OrcamentoProspeccao(QStringLiteral("N")), QStringLiteral("Não"));
    EXPECT_EQ(OrcamentoProspeccao(QVariant()), QStringLiteral("Não"));
}

TEST(Prospeccao, FilterConditionsAreBound)
{
    TFiltroProspeccao f;
    f.Inicio = QDate(2026, 3, 9);
    f.Fim = QDate(2026, 3, 15);
    QVariantMap p;
    EXPECT_EQ(CondicoesProspeccao(f, p), QStringList{"pr.dtProspeccao BETWEEN :inicio AND :fim"});
    f.IdVendedor = 51;
    f.SolOrcamento = 2;
    f.Situacao = 2;
    f.Reacao = 1;
    p.clear();
    EXPECT_EQ(CondicoesProspeccao(f, p).size(), 5);
    EXPECT_EQ(p.value("idVendedor").toLongLong(), 51);
    EXPECT_EQ(p.value("solicitouOrcamento").toString(), QStringLiteral("N"));
    EXPECT_EQ(p.value("status").toString(), QStringLiteral("N"));
    EXPECT_EQ(p.value("reacao").toInt(), 0);
}

TEST(Prospeccao, MarkerAndSaleOfAQuote)
{
    EXPECT_EQ(MarcadorProspeccao(QStringLiteral("-23.5,-46.6"), QStringLiteral("LOJA"), QStringLiteral("ANA"),
                                 QDate(2026, 3, 10), QTime(9, 5, 7)),
              QStringLiteral("-23.5,-46.6|LOJA\\nANA 10/03/2026 09:05:07"));
    const QString erro = QStringLiteral("Selecione uma Venda para esta Prospecção.");
    EXPECT_EQ(ConferirVendaProspeccao(QStringLiteral("S"), QVariant()), erro);
    EXPECT_EQ(ConferirVendaProspeccao(QStringLiteral("S"), 0), erro);
    EXPECT_EQ(ConferirVendaProspeccao(QStringLiteral("S"), 601), QString());
    EXPECT_EQ(ConferirVendaProspeccao(QStringLiteral("N"), QVariant()), QString());
    EXPECT_EQ(ConferirVendaProspeccao(QVariant(), QVariant()), QString());
}

} // namespace Teste_UProspeccao
