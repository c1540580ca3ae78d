// Block 0 against a fixture on the test server: the header registers from the company, the
// participants, units, items with their composition and natures of operation of a period.

#include "EFDTeste.h"
#include "core/UValidadores.h"
#include "taxfiles/UBloco0.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace Teste_UBloco0 {

// The fixtures name only the columns that differ from a movement's defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using EFDTeste::TMov;

class Bloco0 : public EFDTeste::Fixture
{
protected:
    QStringList Gerar(const QDate &inventario = QDate())
    {
        UBloco0::TBloco0 b(conexao.get());
        b.DataInicio = QDate(2024, 1, 1);
        b.DataFim = QDate(2024, 1, 31);
        b.DataInventario = inventario;
        b.SetProgresso(&progresso);
        const QStringList l = b.GetStrings();
        ids = b.IDs();
        idsTexto = b.IDsTexto();
        erros = b.GetErros();
        return l;
    }
    static QStringList DoRegistro(const QStringList &l, const QString &reg)
    {
        QStringList r;
        for (const QString &s : l) {
            if (s.startsWith(QLatin1Char('|') + reg + QLatin1Char('|'))) {
                r << s;
            }
        }
        return r;
    }
    // The period's items: the products of third parties' NF-e, coupons, model-02 notes and own
    // production, and those that must stay out.
    void Itens()
    {
        Grupo(1, QStringLiteral("00"));
        Grupo(2, QStringLiteral("04"));
        Produto(10, QStringLiteral("Ração 10kg"), QStringLiteral("KG"), 1);
        Produto(11, QStringLiteral("Petisco da casa"), QStringLiteral("ZZ"), 2, QStringLiteral("P"));
        Produto(12, QStringLiteral("Cancelado"), QStringLiteral("PC"), 1);
        Produto(13, QStringLiteral("Saída própria"), QStringLiteral("FR"), 1);
        Produto(14, QStringLiteral("Sem grupo"), QStringLiteral("cx "), QVariant());
        Produto(15, QStringLiteral("Coleira"), QStringLiteral("UN"), 1);
        Produto(17, QStringLiteral("Farinha"), QStringLiteral("KG"), 1);
        Produto(18, QStringLiteral("Óleo"), QStringLiteral("L"), 1);
        Mov({.id = 1, .modoMov = QStringLiteral("E"), .stMov = QStringLiteral("C"), .docProprio = QStringLiteral("N")});
        Item(1, 10, QStringLiteral("3"));
        Item(1, 12, QStringLiteral("1"), QStringLiteral("S"));
        Mov({.id = 2, .tpNota = QStringLiteral("PRO"), .modoMov = QStringLiteral("E")});
        Item(2, 11, QStringLiteral("4"));
        Mov({.id = 3, .tpNota = QStringLiteral("NFe")});
        Item(3, 13, QStringLiteral("1"));
        Mov({.id = 4, .tpNota = QStringLiteral("CF")});
        Item(4, 14, QStringLiteral("1"));
        Mov({.id = 5, .tpNota = QStringLiteral("NVC")});
        Item(5, 15, QStringLiteral("2"));
        // A coupon outside the period and one not emitted.
        Mov({.id = 6, .tpNota = QStringLiteral("CF"), .dt = QStringLiteral("2024-02-01")});
        Item(6, 13, QStringLiteral("1"));
        Mov({.id = 7, .tpNota = QStringLiteral("CF"), .stMov = QStringLiteral("C")});
        Item(7, 13, QStringLiteral("1"));
        ExecBind(QStringLiteral("INSERT INTO composicao (idComposto, idComponente, qtde, perda) VALUES (?, ?, ?, ?)"),
                 {11, 17, QStringLiteral("1.05"), QStringLiteral("0.05")});
        ExecBind(QStringLiteral("INSERT INTO composicao (idComposto, idComponente, qtde, perda) VALUES (?, ?, ?, ?)"),
                 {11, 18, QStringLiteral("2"), QStringLiteral("0")});
    }
    EFDTeste::TProgressoGravado progresso;
    QList<qint64> ids;
    QString idsTexto;
    QStringList erros;
};

TEST_F(Bloco0, CabecalhoDaEmpresaEDoContador)
{
    const QStringList l = Gerar();
    ASSERT_GE(l.size(), 5);
    EXPECT_EQ(l.at(0), QStringLiteral("|0000|018|0|01012024|31012024|Pet Feliz Comércio Ltda|12345678000195||SP|"
                                      "110042490114|3550308|1234|123456789|A|1|"));
    EXPECT_EQ(l.at(1), QStringLiteral("|0001|0|"));
    EXPECT_EQ(l.at(2), QStringLiteral("|0005|Pet Feliz|01001000|Rua A|10|Sala 2|Centro|0033334444||loja@pet.com.br|"));
    EXPECT_EQ(l.at(3), QStringLiteral("|0100|João Contador|11144477735|SP123456O||01002000|Av B|200||Sé|033334444||"
                                      "contador@escritorio.com|3550308|"));
    // Nothing in the period: no units, items nor compositions, and no keys for block K.
    EXPECT_EQ(l.size(), 5);
    EXPECT_EQ(l.at(4), QStringLiteral("|0990|5|"));
    EXPECT_TRUE(ids.isEmpty());
    EXPECT_TRUE(idsTexto.isEmpty());
    EXPECT_TRUE(erros.isEmpty());
    QStringList detalhes;
    for (const QString &c : progresso.chamadas) {
        detalhes << c.section(QLatin1Char('/'), 1);
    }
    EXPECT_EQ(detalhes, (QStringList{"Gerando Registro 0000", "Gerando Registro 0001", "Gerando Registro 0005",
                                     "Gerando Registro 0100", "Gerando Registro 0150", "Gerando Registro 0190",
                                     "Gerando Registro 0200", "Gerando Registro 0400", "Gerando Registro 0990"}));
}

TEST_F(Bloco0, VariantesDaEmpresa)
{
    const QString alfa = QStringLiteral("12.abc.345/01de-35");
    ASSERT_TRUE(IsValidCNPJ(alfa));
    struct Case
    {
        const char *nome;
        std::function<void(TEmpresa &)> muda;
        int linha;
        const char *esperado;
    };
    const Case cases[] = {
        {"só CPF", [](TEmpresa &e) { e.CNPJ.clear(); }, 0,
         "|0000|018|0|01012024|31012024|Pet Feliz Comércio "
         "Ltda||12345678909|SP|110042490114|3550308|1234|123456789|A|1|"},
        {"CNPJ curto", [](TEmpresa &e) { e.CNPJ = QStringLiteral("1234567890123"); }, 0,
         "|0000|018|0|01012024|31012024|Pet Feliz Comércio "
         "Ltda||12345678909|SP|110042490114|3550308|1234|123456789|A|1|"},
        {"CNPJ alfanumérico", [&](TEmpresa &e) { e.CNPJ = alfa; }, 0,
         "|0000|018|0|01012024|31012024|Pet Feliz Comércio "
         "Ltda|12ABC34501DE35||SP|110042490114|3550308|1234|123456789|A|1|"},
        {"Suframa de 8", [](TEmpresa &e) { e.Suframa = QStringLiteral("12345678"); }, 0,
         "|0000|018|0|01012024|31012024|Pet Feliz Comércio Ltda|12345678000195||SP|110042490114|3550308|1234||A|1|"},
        {"Suframa de 10", [](TEmpresa &e) { e.Suframa = QStringLiteral("1234567890"); }, 0,
         "|0000|018|0|01012024|31012024|Pet Feliz Comércio Ltda|12345678000195||SP|110042490114|3550308|1234||A|1|"},
        {"telefone vazio", [](TEmpresa &e) { e.Tel.clear(); }, 2,
         "|0005|Pet Feliz|01001000|Rua A|10|Sala 2|Centro|0000000000||loja@pet.com.br|"},
        {"e-mail sem limpeza", [](TEmpresa &e) { e.Email = QStringLiteral(" a-b@c.com"); }, 2,
         "|0005|Pet Feliz|01001000|Rua A|10|Sala 2|Centro|0033334444|| a-b@c.com|"},
        {"contador sem telefone e com fax",
         [](TEmpresa &e) {
             e.Contador.Tel.clear();
             e.Contador.Fax = QStringLiteral("3333-4444");
         },
         3,
         "|0100|João Contador|11144477735|SP123456O||01002000|Av "
         "B|200||Sé||033334444|contador@escritorio.com|3550308|"},
    };
    for (const Case &k : cases) {
        TEmpresa e = EFDTeste::EmpresaTeste();
        k.muda(e);
        Empresa = e;
        const QStringList l = Gerar();
        ASSERT_GT(l.size(), k.linha) << k.nome;
        EXPECT_EQ(l.at(k.linha), QString::fromUtf8(k.esperado)) << k.nome;
    }
}

TEST_F(Bloco0, Participantes)
{
    const QString cnpjPontuado = QStringLiteral("12.345.678/0001-95");
    ASSERT_FALSE(IsValidCNPJ(QStringLiteral("12ABC34501DE36")));
    Pessoa(1, cnpjPontuado);
    Pessoa(2, QStringLiteral("1234567890"));
    Pessoa(3, QStringLiteral("11144477735"));
    Pessoa(4, QStringLiteral("12ABC34501DE35"));
    Pessoa(5, QStringLiteral("12ABC34501DE36"), QStringLiteral("123456789"));
    Pessoa(6, QStringLiteral("11144477735"));
    Mov({.id = 10,
         .idPessoa = 1,
         .cpfCnpj = cnpjPontuado,
         .nomePessoa = QStringLiteral("Fornecedor (SP)"),
         .rgIe = QStringLiteral("110.042")});
    Mov({.id = 11,
         .idPessoa = 2,
         .cpfCnpj = QStringLiteral("123"),
         .nomePessoa = QStringLiteral("Cliente Dois"),
         .rgIe = QStringLiteral("99")});
    Mov({.id = 12,
         .idPessoa = 3,
         .cpfCnpj = QStringLiteral("111.444.777-35"),
         .nomePessoa = QStringLiteral("Três"),
         .logradouro = QStringLiteral("Rua Primeira")});
    Mov({.id = 13,
         .modoMov = QStringLiteral("E"),
         .stMov = QStringLiteral("R"),
         .idPessoa = 3,
         .cpfCnpj = QStringLiteral("111.444.777-35"),
         .nomePessoa = QStringLiteral("Três"),
         .logradouro = QStringLiteral("Rua Segunda")});
    Mov({.id = 14,
         .idPessoa = 4,
         .cpfCnpj = QStringLiteral("12.abc.345/01de-35"),
         .nomePessoa = QStringLiteral("Alfa"),
         .rgIe = QStringLiteral("ISENTO")});
    Mov({.id = 15,
         .idPessoa = 5,
         .cpfCnpj = QStringLiteral("12ABC34501DE36"),
         .nomePessoa = QStringLiteral("Inválido"),
         .rgIe = QStringLiteral("77")});
    // Out: an NFC-e, a cancelled note, another month, no identifier, no person.
    Mov({.id = 16, .tpNota = QStringLiteral("NFCe"), .idPessoa = 6, .cpfCnpj = QStringLiteral("11144477735")});
    Mov({.id = 17, .stMov = QStringLiteral("C"), .idPessoa = 6, .cpfCnpj = QStringLiteral("11144477735")});
    Mov({.id = 18, .dt = QStringLiteral("2023-12-31"), .idPessoa = 6, .cpfCnpj = QStringLiteral("11144477735")});
    Mov({.id = 19, .idPessoa = 6, .cpfCnpj = QString()});
    Mov({.id = 20, .cpfCnpj = QStringLiteral("11144477735")});
    const QStringList p = DoRegistro(Gerar(), QStringLiteral("0150"));
    EXPECT_EQ(p, (QStringList{
                     "|0150|1|Fornecedor SP|1058|12345678000195||110042|3550308||Rua X|5||Centro|",
                     "|0150|2|Cliente Dois|1058||01234567890||3550308||Rua X|5||Centro|",
                     "|0150|3|Três|1058||11144477735||3550308||Rua Primeira|5||Centro|",
                     "|0150|4|Alfa|1058|12ABC34501DE35||ISENTO|3550308||Rua X|5||Centro|",
                     "|0150|5|Inválido|1058||12ABC34501DE36||3550308|123456789|Rua X|5||Centro|",
                 }));
}

TEST_F(Bloco0, UnidadesItensEComposicao)
{
    Itens();
    const QStringList l = Gerar();
    EXPECT_EQ(DoRegistro(l, QStringLiteral("0190")),
              (QStringList{"|0190|cx|CAIXA|", "|0190|KG|QUILOGRAMA|", "|0190|UN|UNIDADE|", "|0190|ZZ||"}));
    QStringList itens;
    for (const QString &s : l) {
        if (s.startsWith(QLatin1String("|0200|")) || s.startsWith(QLatin1String("|0210|"))) {
            itens << s;
        }
    }
    EXPECT_EQ(itens, (QStringList{
                         "|0200|10|Ração 10kg|7891234567895||KG|00|23091000||23||18,00|1234567|",
                         "|0200|11|Petisco da casa|7891234567895||ZZ|04|23091000||23||18,00|1234567|",
                         "|0210|17|1,0500|5,0000|",
                         "|0210|18|2,0000|0,0000|",
                         "|0200|15|Coleira|7891234567895||UN|00|23091000||23||18,00|1234567|",
                     }));
    EXPECT_EQ(ids, (QList<qint64>{10, 11, 15}));
    EXPECT_EQ(idsTexto, QStringLiteral("10, 11, 15"));
    EXPECT_TRUE(erros.isEmpty());
    EXPECT_EQ(l.last(), QStringLiteral("|0990|%1|").arg(l.size()));
    EXPECT_EQ(l.at(1), QStringLiteral("|0001|0|"));
}

TEST_F(Bloco0, PerdaIgualAQuantidadeViraErro)
{
    Grupo(1, QStringLiteral("04"));
    Produto(30, QStringLiteral("Composto"), QStringLiteral("UN"), 1, QStringLiteral("P"));
    Mov({.id = 1, .tpNota = QStringLiteral("PRO"), .modoMov = QStringLiteral("E")});
    Item(1, 30, QStringLiteral("1"));
    ExecBind(QStringLiteral("INSERT INTO composicao (idComposto, idComponente, qtde, perda) VALUES (30, 31, 0.5, 0.5)"),
             {});
    const QStringList l = Gerar();
    EXPECT_EQ(DoRegistro(l, QStringLiteral("0210")), (QStringList{"|0210|31|0,5000||"}));
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros.first().startsWith(QStringLiteral("0210:           30 - "))) << erros.first().toStdString();
}

TEST_F(Bloco0, EstoqueNaDataDoInventario)
{
    Grupo(1, QStringLiteral("00"));
    for (int id : {20, 21, 22, 23, 24}) {
        Produto(id, QStringLiteral("P%1").arg(id), QStringLiteral("UN"), 1);
    }
    ExecBind(QStringLiteral("INSERT INTO cfops (codCfop, descricao, estoque) VALUES ('5949', 'Outra', 1), "
                            "('1102', 'Compra', 0)"),
             {});
    const QString dez = QStringLiteral("2023-12-01");
    Mov({.id = 1, .tpNota = QStringLiteral("AJU"), .modoMov = QStringLiteral("E"), .dt = dez});
    Item(1, 20, QStringLiteral("5"));
    Item(1, 21, QStringLiteral("5"), QStringLiteral("N"), QStringLiteral("5949"));
    Item(1, 22, QStringLiteral("5"));
    Item(1, 23, QStringLiteral("5"), QStringLiteral("N"), QStringLiteral("1102"));
    Item(1, 24, QStringLiteral("5"), QStringLiteral("N"), QStringLiteral(""));
    Mov({.id = 2, .tpNota = QStringLiteral("AJU"), .modoMov = QStringLiteral("S"), .dt = dez});
    Item(2, 20, QStringLiteral("2"));
    Item(2, 24, QStringLiteral("5"));
    // What a production consumed of product 22, in a movement of any state.
    Mov({.id = 3, .tpNota = QStringLiteral("PRO"), .stMov = QStringLiteral("M"), .dt = dez});
    ExecBind(QStringLiteral("INSERT INTO itens_composicao (idMovimentacao, idMovimentacaoItem, idProduto, qtde) "
                            "VALUES (3, 1, 22, 5)"),
             {});
    // After the inventory date: not counted.
    Mov({.id = 4, .tpNota = QStringLiteral("AJU"), .modoMov = QStringLiteral("E"), .dt = QStringLiteral("2024-01-05")});
    Item(4, 24, QStringLiteral("9"));
    Gerar(QDate(2023, 12, 31));
    EXPECT_EQ(ids, (QList<qint64>{20, 23}));
    Gerar();
    EXPECT_TRUE(ids.isEmpty());
}

TEST_F(Bloco0, NaturezasDeOperacao)
{
    ExecBind(QStringLiteral("INSERT INTO nat_op (idNatOp, descricao, tipo) VALUES (3, 'Compra p/ comercialização', "
                            "'E'), (4, 'Venda', 'S'), (2, 'Devolução', 'E')"),
             {});
    Mov({.id = 1, .modoMov = QStringLiteral("E"), .docProprio = QStringLiteral("N"), .idNatOp = 3});
    Mov({.id = 2, .modoMov = QStringLiteral("E"), .docProprio = QStringLiteral("N"), .idNatOp = 3});
    Mov({.id = 3, .modoMov = QStringLiteral("S"), .idNatOp = 4});
    Mov({.id = 4, .modoMov = QStringLiteral("E"), .docProprio = QStringLiteral("S"), .idNatOp = 2});
    Mov({.id = 5,
         .modoMov = QStringLiteral("E"),
         .docProprio = QStringLiteral("N"),
         .dt = QStringLiteral("2024-02-10"),
         .idNatOp = 2});
    EXPECT_EQ(DoRegistro(Gerar(), QStringLiteral("0400")), (QStringList{"|0400|3|Compra p comercialização|"}));
}

} // namespace

} // namespace Teste_UBloco0
