// The cash reports against the test database: the chart's position with groups whose codes
// share leading digits, a debit entry on a credit account, an account without entries, a bank
// account and the filters; the values by payment type over a cash sale, a sale with a down
// payment and two instalments, a cancelled movement, a cancelled service document, a remainder,
// an unfinished sale and a type without accounts. Every figure worked out by hand.
#include "RelatoriosCaixaTeste.h"
#include "finance/RelatoriosCaixa.h"
#include "ImpressaoQt.h"

namespace Teste_RelatoriosCaixa {

using namespace FinanceiroTeste;

namespace {

const QDateTime Inicio(QDate(2026, 3, 1), QTime(0, 0)), Fim(QDate(2026, 3, 31), QTime(23, 59, 59));

class RelatoriosCaixaTest : public SementeRelatoriosCaixa<Fixture>
{
protected:
    static QStringList Textos(const QList<TLinhaPosicaoContas> &linhas)
    {
        QStringList l;
        for (const TLinhaPosicaoContas &x : linhas) {
            switch (x.Tipo) {
            case TLinhaPosicaoContas::Espaco:
                l << QStringLiteral("-");
                break;
            case TLinhaPosicaoContas::Conta:
                l << x.Codigo + (x.Sintetica() ? QStringLiteral("*") : QString()) + QLatin1Char('=') +
                         (x.TemTotal ? x.Total.toPlain() : QStringLiteral("null"));
                break;
            case TLinhaPosicaoContas::Lancamento:
                l << QStringLiteral("  ") + x.Historico + QLatin1Char('=') + x.Valor.toPlain();
                break;
            }
        }
        return l;
    }
};

TEST_F(RelatoriosCaixaTest, PositionOfTheChart)
{
    struct Caso
    {
        const char *nome;
        bool detalhado;
        const char *conta, *tipo;
        QStringList esperado;
    } casos[] = {
        // Group 1 leaves 10 alone; the debit on a credit account is not added; the bank is out.
        {"simples", false, "", "", {"1*=140", "1.01*=140", "1.01.001=40", "-", "10*=5", "10.01=5", "-", "2*=60",
                                     "2.01=60", "2.02=null"}},
        // Entries of either direction by date under their own account; groups list none.
        {"detalhado", true, "", "", {"1*=140", "1.01*=140", "  ESTORNO=7", "  VENDA A=100", "1.01.001=40",
                                      "  BALCAO=40", "-", "10*=5", "10.01=5", "  JUROS=5", "-", "2*=60", "2.01=60",
                                      "  FORNECEDOR=60", "2.02=null"}},
        {"debitos", false, "", "D", {"2*=60", "2.01=60", "2.02=null"}},
        {"uma conta", true, "1.01", "", {"1.01*=140", "  ESTORNO=7", "  VENDA A=100"}},
        {"banco", true, "9", "", {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TFiltroPosicaoContas f;
        f.Inicio = Inicio;
        f.Fim = Fim;
        f.Detalhado = c.detalhado;
        f.Conta = QString::fromLatin1(c.conta);
        f.TipoLancamento = QString::fromLatin1(c.tipo);
        EXPECT_EQ(c.esperado, Textos(PosicaoContasCaixa(*Con(), f)));
    }
}

using ValoresTipoPgTest = RelatoriosCaixaTest;

TEST_F(ValoresTipoPgTest, ColumnsByPaymentType)
{
    const QList<TLinhaValorTipoPg> linhas = ValoresPorTipoPg(*Con(), Inicio, Fim);
    QStringList textos;
    for (const TLinhaValorTipoPg &l : linhas) {
        textos << QStringList{l.Descricao,        l.Avista.toPlain(),      l.Entrada.toPlain(),
                              l.Parcela.toPlain(), l.APrazo.toPlain(),     l.VendasTotal.toPlain(),
                              l.Recebido.toPlain(), l.EmAberto.toPlain()}
                      .join(QLatin1Char('|'));
    }
    const QStringList esperado{
        QStringLiteral("CARTAO|0|0|0|0|194|0|0"),
        QStringLiteral("CHEQUE|15|0|70|70|194|0|50"),
        QStringLiteral("DINHEIRO|50|30|0|30|194|80|5"),
    };
    EXPECT_EQ(esperado, textos);
    const TTotaisValorTipoPg t = TTotaisValorTipoPg::Somar(linhas);
    EXPECT_EQ(Currency(65), t.Avista);
    EXPECT_EQ(Currency(30), t.AprazoEntrada);
    EXPECT_EQ(Currency(70), t.AprazoParcela);
    EXPECT_EQ(Currency(100), t.Aprazo);
    // Taken once, not once per type.
    EXPECT_EQ(Currency(194), t.Vendido);
    EXPECT_EQ(Currency(80), t.Recebido);
    EXPECT_EQ(Currency(55), t.EmAberto);
    EXPECT_EQ(7, LegendaValoresPorTipoPg().size());
}

} // namespace

} // namespace Teste_RelatoriosCaixa
