// Block K on the test server: a product made twice in the month from two components, with its
// stock and theirs at the end of the period, under the production module's settings, the
// declared keys of block 0 and the periods with and without production.

#include "EFDTeste.h"
#include "VerificarEFD.h"
#include "taxfiles/UBlocoK.h"

#include <gtest/gtest.h>

namespace Teste_UBlocoK {

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using EFDTeste::TMov;

class BlocoK : public EFDTeste::Fixture
{
protected:
    void SetUp() override
    {
        EFDTeste::Fixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        Exec(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'ESTOQUE' AND chave = 'MODULO_PRODUCAO'"));
        Grupo(1, QStringLiteral("04"));
        Grupo(2, QStringLiteral("07"));
        Grupo(3, QStringLiteral("01"));
        Produto(10, QStringLiteral("Ração da casa"), QStringLiteral("KG"), 1, QStringLiteral("P"));
        Produto(20, QStringLiteral("Milho"), QStringLiteral("KG"), 3);
        Produto(21, QStringLiteral("Farelo"), QStringLiteral("KG"), 3);
        Produto(30, QStringLiteral("Sacos de lixo"), QStringLiteral("UN"), 2);
        Produto(40, QStringLiteral("Coleira"), QStringLiteral("UN"), 1);
    }
    void Producao()
    {
        // Made on the 10th and the 20th, and once in December.
        Mov(TMov{.id = 1,
                 .tpNota = QStringLiteral("PRO"),
                 .modoMov = QStringLiteral("E"),
                 .dt = QStringLiteral("2024-01-10")});
        Mov(TMov{.id = 2,
                 .tpNota = QStringLiteral("PRO"),
                 .modoMov = QStringLiteral("E"),
                 .dt = QStringLiteral("2024-01-20")});
        Mov(TMov{.id = 3,
                 .tpNota = QStringLiteral("PRO"),
                 .modoMov = QStringLiteral("E"),
                 .dt = QStringLiteral("2023-12-10")});
        Mov(TMov{.id = 4, .modoMov = QStringLiteral("E"), .dt = QStringLiteral("2024-01-05")});
        Mov(TMov{.id = 5, .dt = QStringLiteral("2024-01-25")});
        ItemK(1, 1, 10, "5");
        Componente(1, 1, 20, "10");
        Componente(1, 1, 21, "2.5");
        ItemK(2, 2, 10, "3");
        Componente(2, 2, 20, "6");
        Componente(2, 2, 21, "1.5");
        ItemK(3, 3, 10, "1");
        Componente(3, 3, 20, "2");
        ItemK(4, 4, 20, "100");
        ItemK(4, 5, 21, "50");
        ItemK(4, 6, 30, "7");
        ItemK(4, 7, 40, "9");
        ItemK(5, 8, 10, "4");
    }
    void ItemK(qint64 mov, qint64 item, qint64 produto, const char *qtde)
    {
        ExecBind(QStringLiteral("INSERT INTO itens (idMovimentacao, idMovimentacaoItem, idItem, idProduto, qtde, "
                                "cancelado) VALUES (?, ?, ?, ?, ?, 'N')"),
                 {mov, item, item, produto, QLatin1String(qtde)});
    }
    void Componente(qint64 mov, qint64 item, qint64 produto, const char *qtde)
    {
        ExecBind(QStringLiteral("INSERT INTO itens_composicao (idMovimentacao, idMovimentacaoItem, idProduto, qtde) "
                                "VALUES (?, ?, ?, ?)"),
                 {mov, item, produto, QLatin1String(qtde)});
    }
    void Modulo(const char *valor)
    {
        ExecBind(
            QStringLiteral("INSERT INTO configuracoes (grupo, chave, valor) VALUES ('ESTOQUE', 'MODULO_PRODUCAO', ?)"),
            {QLatin1String(valor)});
    }
    QStringList Gerar(const QDate &inicio, const QDate &fim, const QList<qint64> &ids, QStringList *erros = nullptr)
    {
        UBlocoK::TBlocoK b(conexao.get());
        b.DataInicio = inicio;
        b.DataFim = fim;
        b.IDs = ids;
        const QStringList l = b.GetStrings();
        if (erros) {
            *erros = b.GetErros();
        } else {
            EXPECT_EQ(b.GetErros(), QStringList());
        }
        const auto &leiaute = VerificarEFD::Leiaute();
        for (const QString &linha : l) {
            EXPECT_EQ(linha.count(QLatin1Char('|')) - 1, leiaute.value(linha.mid(1, 4)).campos) << linha.toStdString();
        }
        return l;
    }
    const QList<qint64> Declarados{10, 20, 21, 30, 40};
};

// 10: 5 + 3 + 1 made, 4 sold; 20: 100 bought less 10 + 6 + 2 consumed; 21: 50 less 2,5 + 1,5;
// 40: 9 bought; 30 is of type 07 (use and consumption), which K200 leaves out.
const QStringList Estoque{QStringLiteral("|K200|31012024|10|5,000|0||"), QStringLiteral("|K200|31012024|20|82,000|0||"),
                          QStringLiteral("|K200|31012024|21|46,000|0||"),
                          QStringLiteral("|K200|31012024|40|9,000|0||")};
const QStringList Produzido{QStringLiteral("|K230||||10|8,0000|"), QStringLiteral("|K235|20012024|20|16,0000||"),
                            QStringLiteral("|K235|20012024|21|4,0000||")};

TEST_F(BlocoK, ModuloDeProducao)
{
    Producao();
    struct Case
    {
        const char *modulo; // nullptr: no setting at all
        bool estoque;
    };
    for (const Case &c : {Case{"S", true}, Case{"N", false}, Case{nullptr, false}}) {
        SCOPED_TRACE(c.modulo ? c.modulo : "sem");
        Exec(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'ESTOQUE' AND chave = 'MODULO_PRODUCAO'"));
        if (c.modulo) {
            Modulo(c.modulo);
        }
        QStringList esperado{QStringLiteral("|K001|0|"), QStringLiteral("|K100|01012024|31012024|")};
        if (c.estoque) {
            esperado += Estoque;
        }
        esperado += Produzido;
        esperado << QStringLiteral("|K990|%1|").arg(esperado.size() + 1);
        EXPECT_EQ(Gerar(QDate(2024, 1, 1), QDate(2024, 1, 31), Declarados), esperado);
    }
}

TEST_F(BlocoK, ProducaoSoEmOutroPeriodo)
{
    Producao();
    Modulo("S");
    const QStringList l = Gerar(QDate(2024, 2, 1), QDate(2024, 2, 29), Declarados);
    EXPECT_EQ(
        l, QStringList({QStringLiteral("|K001|0|"), QStringLiteral("|K100|01022024|29022024|"),
                        QStringLiteral("|K200|29022024|10|5,000|0||"), QStringLiteral("|K200|29022024|20|82,000|0||"),
                        QStringLiteral("|K200|29022024|21|46,000|0||"), QStringLiteral("|K200|29022024|40|9,000|0||"),
                        QStringLiteral("|K990|7|")}));
}

// K200 is the whole stock whatever block 0 declared (a month without purchases is no error of
// its own): an item in stock without its 0200 is an error line naming it.
TEST_F(BlocoK, ItemEmEstoqueSemRegistro0200ViraErro)
{
    Producao();
    Modulo("S");
    QStringList erros;
    QStringList esperado{QStringLiteral("|K001|0|"), QStringLiteral("|K100|01012024|31012024|")};
    esperado += Estoque;
    esperado += Produzido;
    esperado << QStringLiteral("|K990|%1|").arg(esperado.size() + 1);
    EXPECT_EQ(Gerar(QDate(2024, 1, 1), QDate(2024, 1, 31), {10, 21}, &erros), esperado);
    EXPECT_EQ(erros,
              QStringList({QStringLiteral("K200:           20 - Item 20 em estoque sem registro 0200 no bloco 0."),
                           QStringLiteral("K200:           40 - Item 40 em estoque sem registro 0200 no bloco 0.")}));
}

TEST_F(BlocoK, SemProducaoNenhuma)
{
    Modulo("S");
    Mov(TMov{.id = 4, .modoMov = QStringLiteral("E"), .dt = QStringLiteral("2024-01-05")});
    ItemK(4, 4, 20, "100");
    EXPECT_EQ(Gerar(QDate(2024, 1, 1), QDate(2024, 1, 31), Declarados),
              QStringList({QStringLiteral("|K001|1|"), QStringLiteral("|K990|2|")}));
}

} // namespace

} // namespace Teste_UBlocoK
