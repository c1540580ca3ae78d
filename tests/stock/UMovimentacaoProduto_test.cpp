// The movement history of a product over the suite's March 2026 (RelatoriosTeste.h): the days,
// the opening balance, the documents under each day and the fixed-width lines of the tree.
#include "RelatoriosTeste.h"
#include "stock/UMovimentacaoProduto.h"

namespace Teste_UMovimentacaoProduto {

namespace {

using namespace RelatoriosTeste;

class MovimentacaoProduto : public Base
{
protected:
    std::unique_ptr<TMovimentacaoProduto> Historico(qint64 produto, const QString &manufatura,
                                                    const QDate &inicio = QDate(2026, 3, 1),
                                                    const QDate &fim = QDate(2026, 3, 31))
    {
        auto h = std::make_unique<TMovimentacaoProduto>(*conexao);
        h->IdProduto = produto;
        h->Manufatura = manufatura;
        h->Inicio = inicio;
        h->Fim = fim;
        return h;
    }
    static QString Pad(const QString &s, int n) { return s.rightJustified(n, QLatin1Char(' ')); }
    static QString Dia(const char *dia, const char *e, const char *s, const char *v, const char *saldo)
    {
        return QString::fromLatin1(dia) + QString(49, QLatin1Char('.')) + QLatin1Char(' ') +
               Pad(QString::fromLatin1(e), 12) + QLatin1Char(' ') + Pad(QString::fromLatin1(s), 12) +
               QLatin1Char(' ') + Pad(QString::fromLatin1(v), 12) + QLatin1Char(' ') +
               Pad(QString::fromLatin1(saldo), 12);
    }
    // The top-level line of a day ("dd/MM/yy").
    static const TNoMovimentacao *DoDia(const QList<TNoMovimentacao> &arvore, const QString &dia)
    {
        for (const TNoMovimentacao &n : arvore) {
            if (n.Texto.startsWith(dia)) {
                return &n;
            }
        }
        return nullptr;
    }
};

const QString Cabecalho =
    QString(62, QLatin1Char(' ')) + QStringLiteral("ENTRADAS       SAIDAS       VENDAS      ESTOQUE");

TEST_F(MovimentacaoProduto, DaysBalanceAndDocumentsOfABoughtProduct)
{
    auto h = Historico(201, QStringLiteral("T"));
    h->CarregarDados();
    ASSERT_EQ(h->lstDatas.Count(), 31);
    const QList<TNoMovimentacao> arvore = h->MontarArvore();
    ASSERT_EQ(arvore.size(), 33);
    EXPECT_EQ(arvore[0].Texto, Cabecalho);
    EXPECT_EQ(arvore[0].Texto.size(), 109);
    EXPECT_EQ(arvore[1].Texto, QStringLiteral("SALDO NO DIA 28/02/26") + QString(75, QLatin1Char('.')) + Pad("7,00", 13));
    for (int n = 1; n < arvore.size(); ++n) {
        EXPECT_EQ(arvore[n].Texto.size(), 109) << n;
    }

    struct Caso
    {
        const char *dia;
        QString linha;
        QStringList entradas, saidas, vendas;
    };
    const QString semPessoa = QStringLiteral("     -").leftJustified(43, QLatin1Char(' '));
    const Caso casos[] = {
        {"01/03/26", Dia("01/03/26", "10,00", "0,00", "0,00", "17,00"),
         {QStringLiteral("    1 NOT ") + QStringLiteral("    7-FORNECEDOR ALFA").leftJustified(43) + " " + Pad("10,00", 12)},
         {},
         {}},
        {"03/03/26", Dia("03/03/26", "0,00", "1,00", "0,00", "18,00"),
         {},
         {QStringLiteral("    3 AVA ") + semPessoa + QString(14, QLatin1Char(' ')) + Pad("1,00", 12)},
         {}},
        // Sales never move the balance; the open sale and the cancelled item are not sales.
        {"05/03/26", Dia("05/03/26", "0,00", "0,00", "2,00", "18,00"),
         {},
         {},
         {QStringLiteral("  600     ") + QStringLiteral("    9-CONSUMIDOR").leftJustified(43) +
          QString(27, QLatin1Char(' ')) + Pad("2,00", 12)}},
        {"06/03/26", Dia("06/03/26", "3,00", "3,00", "0,00", "18,00"),
         {QStringLiteral("    6 TRA ") + semPessoa + " " + Pad("2,00", 12),
          QStringLiteral("    6 TRA ") + semPessoa + " " + Pad("1,00", 12)},
         {QStringLiteral("    5 TRA ") + semPessoa + QString(14, QLatin1Char(' ')) + Pad("2,00", 12),
          QStringLiteral("    5 TRA ") + semPessoa + QString(14, QLatin1Char(' ')) + Pad("1,00", 12)},
         {}},
        // Production is not among the ticked types.
        {"08/03/26", Dia("08/03/26", "0,00", "0,00", "0,00", "18,00"), {}, {}, {}},
        // A person key longer than five characters keeps its digits.
        {"20/03/26", Dia("20/03/26", "0,00", "0,00", "1,00", "17,00"),
         {},
         {},
         {QStringLiteral("  602     ") + QStringLiteral("1234567-CLIENTE SETE DIGITOS").leftJustified(43) +
          QString(27, QLatin1Char(' ')) + Pad("1,00", 12)}},
        {"31/03/26", Dia("31/03/26", "0,00", "0,00", "0,00", "17,00"), {}, {}, {}},
    };
    for (const Caso &c : casos) {
        const TNoMovimentacao *dia = DoDia(arvore, QString::fromLatin1(c.dia));
        ASSERT_NE(dia, nullptr) << c.dia;
        EXPECT_EQ(dia->Texto, c.linha) << c.dia;
        if (c.entradas.isEmpty() && c.saidas.isEmpty() && c.vendas.isEmpty()) {
            EXPECT_TRUE(dia->Filhos.isEmpty()) << c.dia;
            continue;
        }
        ASSERT_EQ(dia->Filhos.size(), 3) << c.dia;
        const QStringList *esperados[] = {&c.entradas, &c.saidas, &c.vendas};
        const char *grupos[] = {"ENTRADAS", "SAIDAS", "VENDAS"};
        for (int g = 0; g < 3; ++g) {
            EXPECT_EQ(dia->Filhos[g].Texto, QString::fromLatin1(grupos[g]));
            QStringList vistos;
            for (const TNoMovimentacao &f : dia->Filhos[g].Filhos) {
                vistos << f.Texto;
            }
            EXPECT_EQ(vistos, *esperados[g]) << c.dia << " " << grupos[g];
        }
    }
}

TEST_F(MovimentacaoProduto, NoTypeTickedShowsProduction)
{
    auto h = Historico(201, QStringLiteral("T"));
    h->Tipos = TTiposMovimentacao{false, false, false, false};
    h->CarregarDados();
    const QList<TNoMovimentacao> arvore = h->MontarArvore();
    const TNoMovimentacao *dia = DoDia(arvore, QStringLiteral("08/03/26"));
    ASSERT_NE(dia, nullptr);
    EXPECT_EQ(dia->Texto, Dia("08/03/26", "3,00", "0,00", "0,00", "21,00"));
    ASSERT_EQ(dia->Filhos.size(), 3);
    ASSERT_EQ(dia->Filhos[0].Filhos.size(), 1);
    EXPECT_TRUE(dia->Filhos[0].Filhos[0].Texto.startsWith(QStringLiteral("   11 AJU "))); // production keeps "AJU"
    EXPECT_EQ(arvore.last().Texto, Dia("31/03/26", "0,00", "0,00", "0,00", "20,00"));

    // Only adjustments: the opening balance still counts every type.
    h->Tipos = TTiposMovimentacao{true, false, false, false};
    h->CarregarDados();
    const QList<TNoMovimentacao> ajustes = h->MontarArvore();
    EXPECT_EQ(ajustes[1].Texto.right(13), Pad("7,00", 13));
    EXPECT_EQ(ajustes.last().Texto, Dia("31/03/26", "0,00", "0,00", "0,00", "9,00"));
}

TEST_F(MovimentacaoProduto, ComponentsGivenUpAreExitsAndTheBalanceFollowsTheStock)
{
    auto h = Historico(203, QStringLiteral("T"));
    h->CarregarDados();
    const QList<TNoMovimentacao> arvore = h->MontarArvore();
    // What the note of 27/02 consumed before the period is already out of the opening balance.
    EXPECT_EQ(arvore[1].Texto.right(13), Pad("0,00", 13));
    const TNoMovimentacao *dia5 = DoDia(arvore, QStringLiteral("05/03/26"));
    ASSERT_NE(dia5, nullptr);
    EXPECT_EQ(dia5->Texto, Dia("05/03/26", "0,00", "6,00", "0,00", "14,00"));
    ASSERT_EQ(dia5->Filhos.size(), 3);
    ASSERT_EQ(dia5->Filhos[1].Filhos.size(), 1);
    // The person is cut to 43 characters.
    EXPECT_EQ(dia5->Filhos[1].Filhos[0].Texto,
              QStringLiteral("    4 NOT ") + QStringLiteral("123456-CLIENTE COM NOME BEM COMPRIDO QUE PASSA DOS 43").left(43) +
                  QString(14, QLatin1Char(' ')) + Pad("6,00", 12));
    // A movement key longer than five characters keeps its digits.
    const TNoMovimentacao *dia15 = DoDia(arvore, QStringLiteral("15/03/26"));
    ASSERT_NE(dia15, nullptr);
    ASSERT_EQ(dia15->Filhos.size(), 3);
    EXPECT_TRUE(dia15->Filhos[0].Filhos.value(0).Texto.startsWith(QStringLiteral("1000017 AJU    88-JOSE")));
    // The component an entry movement gave up is an exit of its day.
    const TNoMovimentacao *dia25 = DoDia(arvore, QStringLiteral("25/03/26"));
    ASSERT_NE(dia25, nullptr);
    EXPECT_EQ(dia25->Texto, Dia("25/03/26", "0,00", "1,00", "0,00", "16,00"));
    // The last balance is the stock the triggers keep (nothing moved it after March).
    EXPECT_EQ(arvore.last().Texto, Dia("31/03/26", "1,00", "1,00", "0,00", "16,00"));
    EXPECT_EQ(h->SaldoAnterior(QDate(2026, 12, 31)).toSql(), QStringLiteral("16"));
}

TEST_F(MovimentacaoProduto, OwnProductionShowsOnlyItsSalesUnlessTheSettingComputesIt)
{
    auto h = Historico(202, QStringLiteral("P"));
    h->CarregarDados();
    const QList<TNoMovimentacao> arvore = h->MontarArvore();
    EXPECT_EQ(arvore[1].Texto.right(13), Pad("0,00", 13));
    EXPECT_EQ(DoDia(arvore, QStringLiteral("05/03/26"))->Texto, Dia("05/03/26", "0,00", "0,00", "1,00", "0,00"));
    EXPECT_EQ(arvore.last().Texto, Dia("31/03/26", "0,00", "0,00", "0,00", "0,00"));

    Segunda(QStringLiteral("REPLACE INTO configuracoes (grupo, chave, valor) VALUES ('ESTOQUE', "
                           "'CALCULAR_PRODUCAO_PROPRIA', 'S')"));
    auto s = Historico(202, QStringLiteral("P"));
    s->CarregarDados();
    const QList<TNoMovimentacao> calculado = s->MontarArvore();
    EXPECT_EQ(calculado[1].Texto.right(13), Pad("-1,00", 13));
    EXPECT_EQ(DoDia(calculado, QStringLiteral("05/03/26"))->Texto, Dia("05/03/26", "0,00", "3,00", "1,00", "-4,00"));
    EXPECT_EQ(calculado.last().Texto, Dia("31/03/26", "0,00", "0,00", "0,00", "-3,00"));
}

TEST_F(MovimentacaoProduto, AnEndBeforeTheStartGivesTheHeaderAndTheBalanceOnly)
{
    auto h = Historico(201, QStringLiteral("T"), QDate(2026, 3, 10), QDate(2026, 3, 9));
    h->CarregarDados();
    EXPECT_EQ(h->lstDatas.Count(), 0);
    const QList<TNoMovimentacao> arvore = h->MontarArvore();
    ASSERT_EQ(arvore.size(), 2);
    EXPECT_EQ(arvore[1].Texto, QStringLiteral("SALDO NO DIA 09/03/26") + QString(75, QLatin1Char('.')) + Pad("21,00", 13));
}

TEST_F(MovimentacaoProduto, DayListFindsByDay)
{
    TListaMestre lista;
    for (int d = 1; d <= 3; ++d) {
        auto m = std::make_unique<TMestre>();
        m->DtMovimentacao = QDate(2026, 3, d);
        EXPECT_EQ(lista.Add(std::move(m)), d - 1);
    }
    ASSERT_NE(lista.Find(QDate(2026, 3, 2)), nullptr);
    EXPECT_EQ(lista.Find(QDate(2026, 3, 2)), lista.GetObject(1));
    EXPECT_EQ(lista.Find(QDate(2026, 3, 4)), nullptr);
    auto outro = std::make_unique<TMestre>();
    outro->DtMovimentacao = QDate(2026, 4, 1);
    lista.SetObject(1, std::move(outro));
    EXPECT_EQ(lista.Find(QDate(2026, 3, 2)), nullptr);
}

} // namespace

} // namespace Teste_UMovimentacaoProduto
