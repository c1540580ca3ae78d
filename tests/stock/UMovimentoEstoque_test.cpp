// The rules of the stock screens' own movements: counted quantities as typed and as kept, the
// stored item values, the motive's length, and the transfer receipt's lines and styles on the
// recording receipt printer; and, on the stock suite's schema, the stock figures read when saving
// and the locks taken for them (a product's components with it), seen from another workstation.
#include "EstoqueTeste.h"
#include "MiniImpressoraGravadora.h"
#include "VendaConcorrente.h"
#include "stock/UMovimentoEstoque.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace Teste_UMovimentoEstoque {

namespace {

Currency Valor(const char *texto)
{
    return Currency::fromSql(QString::fromLatin1(texto));
}

} // namespace

TEST(MovimentoEstoque, QuantitiesAsTypedAndAsKept)
{
    struct Case
    {
        const char *digitado;
        const char *lido;
        const char *guardado;
    };
    const Case cases[] = {
        {"2,5", "2.5", "2.5"},
        {"0", "0", "0"},
        {"", "0", "0"},
        {"abc", "0", "0"},
        {"1,2344", "1.2344", "1.234"},
        {"1,2345", "1.2345", "1.235"},
        {"0,0005", "0.0005", "0.001"},
        {"10", "10", "10"},
        {",5", "0.5", "0.5"},
    };
    for (const Case &c : cases) {
        const Currency lido = LerQuantidade(QString::fromLatin1(c.digitado));
        EXPECT_EQ(lido, Valor(c.lido)) << c.digitado;
        EXPECT_EQ(ArredondarQuantidade(lido), Valor(c.guardado)) << c.digitado;
    }
    // Halves away from zero also below it.
    EXPECT_EQ(ArredondarQuantidade(Valor("-1.2345")), Valor("-1.235"));
}

TEST(MovimentoEstoque, StoredItemValues)
{
    struct Case
    {
        const char *valUn, *qtde, *subTotal;
    };
    const Case cases[] = {
        {"10", "5", "50"},       {"0.333", "2.5", "0.83"}, // 0.8325 to two decimals
        {"0.3335", "1", "0.33"}, // the unit value is stored first with three decimals: 0.334 * 1
        {"1.005", "1", "1.01"},  // half away from zero
        {"28", "0.001", "0.03"}, // 0.028
        {"0", "7", "0"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SubTotalGravado(Valor(c.valUn), Valor(c.qtde)), Valor(c.subTotal)) << c.valUn << " x " << c.qtde;
    }
    EXPECT_EQ(ValorUnitarioGravado(Valor("0.3335")), Valor("0.334"));
}

TEST(MovimentoEstoque, MotiveKeepsItsFirst500Characters)
{
    const QString longo = QString(499, QLatin1Char('a')) + QStringLiteral("çxyz");
    EXPECT_EQ(MotivoGravado(longo).size(), 500);
    EXPECT_TRUE(MotivoGravado(longo).endsWith(QStringLiteral("ç")));
    EXPECT_EQ(MotivoGravado(QStringLiteral("quebrou")), QStringLiteral("quebrou"));
    EXPECT_EQ(OperadorInfAdFisco(QStringLiteral("7"), QStringLiteral("Ana")), QStringLiteral("Operador [7] Ana"));
}

TEST(MovimentoEstoque, SignatureLineOfTheReceipt)
{
    struct Case
    {
        QDate dia;
        const char *texto;
    };
    const Case cases[] = {
        {QDate(2026, 3, 5), "05 DE MARÇO DE 2026 "},
        {QDate(2026, 1, 31), "31 DE JANEIRO DE 2026 "},
        {QDate(2025, 12, 24), "24 DE DEZEMBRO DE 2025 "},
    };
    for (const Case &c : cases) {
        const QString linha = LinhaDataComprovante(c.dia);
        const QString inicio = QString::fromUtf8(c.texto);
        EXPECT_EQ(linha.size(), 48);
        EXPECT_TRUE(linha.startsWith(inicio)) << linha.toStdString();
        EXPECT_EQ(linha.mid(inicio.size()), QString(48 - inicio.size(), QLatin1Char('_')));
    }
}

TEST(MovimentoEstoque, TransferReceiptLinesAndStyles)
{
    TMiniImpressoraGravadora impressora;
    TComprovanteTransferencia c;
    c.Operador = QStringLiteral("Maria Souza");
    c.EstoqueOrigem = QStringLiteral("[1] GERAL");
    c.EstoqueDestino = QStringLiteral("[2] LOJA");
    c.Data = QDate(2026, 3, 16);
    const QString nome50 = QStringLiteral("RACAO SUPER PREMIUM PARA CAES ADULTOS 15KG ABCDEFG");
    ASSERT_EQ(nome50.size(), 50);
    c.Itens = {{nome50, QStringLiteral("KG"), Valor("1234.5"), Valor("30"), Valor("1050.75")},
               {QStringLiteral("OSSO"), QStringLiteral("UN"), Valor("2"), Valor("2"), Valor("6")}};
    MontarComprovanteTransferencia(impressora, c);
    ASSERT_TRUE(impressora.Imprimir(true));
    const TTrabalhoGravado &job = impressora.Gravacao->Ultimo();
    EXPECT_EQ(job.Contar(TItemGravado::TTipo::Imagem), 1);
    const QString hashes(48, QLatin1Char('#'));
    const QStringList esperado = {
        hashes,
        QStringLiteral("TRANSFERÊNCIA DE ESTOQUE"),
        hashes,
        QString(),
        QStringLiteral("CRIADOR: Maria Souza"),
        QStringLiteral("ESTOQUE ORIGEM: [1] GERAL"),
        QStringLiteral("ESTOQUE DESTINO: [2] LOJA"),
        QString(),
        QStringLiteral("PRODUTOS"),
        QStringLiteral("ITEM PRODUTO"),
        QStringLiteral("             QTDE UND   VAL. COMPRA   VAL. VENDA"),
        QString(48, QLatin1Char('=')),
        QStringLiteral("0001 ") + nome50.right(43),
        QStringLiteral("         1.234,50  KG         30,00     1.050,75"),
        QStringLiteral("0002 OSSO"),
        QStringLiteral("             2,00  UN          2,00         6,00"),
        QString(48, QLatin1Char('-')),
        QString(),
        QString(),
        QStringLiteral("16 DE MARÇO DE 2026 ") + QString(28, QLatin1Char('_')),
        QString(),
        hashes,
        QString(),
    };
    EXPECT_EQ(job.Textos(), esperado);
    for (const QString &linha : job.Textos()) {
        EXPECT_LE(linha.size(), 48) << linha.toStdString();
    }
    const QList<TItemGravado> titulo = job.LinhasCom(QStringLiteral("TRANSFERÊNCIA DE ESTOQUE"));
    ASSERT_EQ(titulo.size(), 1);
    EXPECT_TRUE(titulo[0].Negrito());
    EXPECT_TRUE(titulo[0].DuplaAltura());
    EXPECT_EQ(titulo[0].Densidade(), TDensidade::Expandido);
    EXPECT_EQ(titulo[0].Alinhamento(), TAlinhamento::Centralizado);
    const QList<TItemGravado> produtos = job.LinhasCom(QStringLiteral("PRODUTOS"));
    ASSERT_EQ(produtos.size(), 1);
    EXPECT_TRUE(produtos[0].Negrito());
    EXPECT_EQ(produtos[0].Alinhamento(), TAlinhamento::Centralizado);
    EXPECT_FALSE(produtos[0].DuplaAltura());
}

TEST(MovimentoEstoque, PackingListHook)
{
    QList<QPair<qint64, QString>> pedidos;
    TImprimirRomaneio anterior =
        SetImprimirRomaneio([&pedidos](qint64 id, const QString &modo) { pedidos << qMakePair(id, modo); });
    ImprimirRomaneio(12, QStringLiteral("E"));
    SetImprimirRomaneio(nullptr);
    ImprimirRomaneio(13, QStringLiteral("S")); // no hook: nothing
    SetImprimirRomaneio(anterior);
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos[0].first, 12);
    EXPECT_EQ(pedidos[0].second, QStringLiteral("E"));
}

class EstoqueAoGravarTest : public EstoqueTeste::Base
{
};

TEST_F(EstoqueAoGravarTest, TheFigureOfEachProductAsTheLookupShowsIt)
{
    struct Case
    {
        const char *nome;
        qint32 local;
        bool porLocal;
        QHash<qint64, Currency> esperado;
    };
    const QList<qint64> produtos{101, 120, 121, 125, 99999};
    const Case cases[] = {
        {"the totals", 1, false, {{101, Currency(11)}, {120, Currency(5)}, {121, Currency()}, {125, Currency(-1)}}},
        {"the first location",
         1,
         true,
         {{101, Currency(7)}, {120, Currency(5)}, {121, Currency()}, {125, Currency(-1)}}},
        {"the second location", 2, true, {{101, Currency(4)}, {120, Currency()}, {121, Currency()}, {125, Currency()}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(EstoqueAtual(*conexao, produtos, c.local, c.porLocal), c.esperado);
    }
    EXPECT_TRUE(EstoqueAtual(*conexao, {}, 1, true).isEmpty());
}

// A kit's stock row and its components' are locked with it; an unrelated product is not.
TEST_F(EstoqueAoGravarTest, LockingAProductLocksItsComponentsToo)
{
    TravarEstoqueProdutos(*conexao, {102, 102});
    struct Case
    {
        qint64 produto;
        bool travado;
    };
    const Case cases[] = {{102, true}, {101, true}, {104, true}, {120, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.produto);
        // Another workstation asks for the row without waiting: a locked row is refused at once.
        QSqlQuery q(Outra());
        const bool livre = q.exec(QStringLiteral("SELECT idProduto FROM produtos_estoque WHERE idProduto = %1 FOR "
                                                 "UPDATE NOWAIT")
                                      .arg(c.produto));
        EXPECT_EQ(c.travado, !livre) << q.lastError().text().toStdString();
        q.exec(QStringLiteral("ROLLBACK"));
    }
}

// The lines of one product summed, against the origin's stock as another workstation's sale
// left it: the refusal names the product short, and the rows stay locked for the writing.
TEST_F(EstoqueAoGravarTest, TransferLinesSummedPerProductAgainstTheOrigin)
{
    struct Case
    {
        const char *nome;
        QList<TSaidaTransferencia> linhas;
        const char *vendido; // of 101 at the first location, committed before; empty for none
        QString recusa;
    };
    const Case cases[] = {
        {"two lines within",
         {{101, "RACAO PREMIUM", Currency(3)}, {120, "SHAMPOO", Currency(5)}, {101, "RACAO PREMIUM", Currency(4)}},
         "",
         QString()},
        {"two lines past the origin",
         {{120, "SHAMPOO", Currency(1)}, {101, "RACAO PREMIUM", Currency(4)}, {101, "RACAO PREMIUM", Currency(4)}},
         "",
         QStringLiteral("O estoque Transferido de RACAO PREMIUM (8,000) ultrapassa o Estoque de Origem (7,000).")},
        {"after a sale",
         {{101, "RACAO PREMIUM", Currency(6)}},
         "2",
         QStringLiteral("O estoque Transferido de RACAO PREMIUM (6,000) ultrapassa o Estoque de Origem (5,000).")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        if (*c.vendido) {
            EstoqueTeste::VendaConcorrente venda(Schema(), 0, 101, QString::fromLatin1(c.vendido), 1);
            venda.Fim();
            ASSERT_TRUE(venda.Erro().isEmpty()) << venda.Erro().toStdString();
        }
        EXPECT_EQ(ConferirSaidaTransferencia(*conexao, c.linhas, 1, true), c.recusa);
        conexao->Rollback();
        Segunda(QStringLiteral("DELETE FROM itens WHERE idMovimentacao > 9"));
        Segunda(QStringLiteral("DELETE FROM movimentacao WHERE idMovimentacao > 9"));
    }
}

} // namespace Teste_UMovimentoEstoque
