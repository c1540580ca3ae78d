// The birthday lists on the real tables: the window a screen opens with, windows by month and
// day whatever the year (29 February, over the year's end), dead pets, pets with two owners or
// none, persons with their pets, the composed contacts and address, and the order.
#include "PetsTeste.h"
#include "petshop/uAniversariantes.h"

namespace Teste_uAniversariantes {

using PetsTeste::Dono;
using PetsTeste::Grava;
using PetsTeste::Pessoa;
using PetsTeste::Pet;

class AniversariantesTest : public PetsTeste::Fixture
{
protected:
    void SetUp() override
    {
        PetsTeste::Fixture::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        Grava(
            QStringLiteral("INSERT IGNORE INTO cidades (codCidade, uf, cidade) VALUES ('3550308', 'SP', 'SAO PAULO')"));
        Pessoa(10, QStringLiteral("ANA"), QStringLiteral("'3333-1111'"), QStringLiteral("'99999-0000'"),
               QStringLiteral("'1980-03-12'"));
        Grava(QStringLiteral("UPDATE pessoas SET codCidade = '3550308', logradouro = 'RUA A', numero = '10', "
                             "bairro = 'CENTRO', cep = '01000-000', complemento = 'CASA' WHERE idPessoa = 10"));
        Pessoa(11, QStringLiteral("BRUNO"), QStringLiteral("NULL"), QStringLiteral("NULL"),
               QStringLiteral("'1975-12-30'"));
        Pessoa(12, QStringLiteral("CARLA"), QStringLiteral("NULL"), QStringLiteral("NULL"),
               QStringLiteral("'1992-02-29'"));
        Pessoa(13, QStringLiteral("DIEGO"), QStringLiteral("NULL"), QStringLiteral("NULL"),
               QStringLiteral("'1985-03-10'"));
        Pet(1, QStringLiteral("REX"), QStringLiteral("'2015-03-09'"));
        Pet(2, QStringLiteral("TOBY"), QStringLiteral("'2020-03-16'"));
        Pet(3, QStringLiteral("MIA"), QStringLiteral("'2019-03-17'"));
        Pet(4, QStringLiteral("NINA"), QStringLiteral("'2018-03-08'"));
        Pet(5, QStringLiteral("BOB"), QStringLiteral("'2016-02-29'"));
        Pet(6, QStringLiteral("LUA"), QStringLiteral("'2012-12-31'"));
        Pet(7, QStringLiteral("SOL"), QStringLiteral("'2021-01-02'"));
        Pet(8, QStringLiteral("VELHO"), QStringLiteral("'2010-03-12'"), QStringLiteral("'2023-05-01'"));
        Pet(9, QStringLiteral("SEM DATA"));
        Dono(1, 10);
        Dono(1, 11);
        Dono(2, 12);
        Dono(8, 10);
        Dono(6, 11);
    }

    // "nascimento cliente pet" per row.
    QStringList Linhas(TListaAniversariantes aLista, const QDate &aInicio, const QDate &aFim)
    {
        TObjLst<TAniversarianteDto> lista(true);
        const TReturnBoolean r = TAniversariantes::Listar(conexao.get(), aLista, aInicio, aFim, lista);
        EXPECT_FALSE(r.HasError) << r.Mensage.toStdString();
        QStringList l;
        for (const TAniversarianteDto *a : lista) {
            l << QStringLiteral("%1 %2 %3")
                     .arg(a->Nascimento.Value().toString(Qt::ISODate), a->Cliente.Value(), a->Pet.Value());
        }
        return l;
    }
};

TEST_F(AniversariantesTest, OpenedOnTenthOfMarchTheWindowRunsFromTheNinthToTheSixteenth)
{
    QDate inicio;
    QDate fim;
    TAniversariantes::JanelaPadrao(QDate(2025, 3, 10), inicio, fim);
    EXPECT_EQ(QDate(2025, 3, 9), inicio);
    EXPECT_EQ(QDate(2025, 3, 16), fim);
    TAniversariantes::JanelaPadrao(QDate(2025, 12, 30), inicio, fim);
    EXPECT_EQ(QDate(2025, 12, 29), inicio);
    EXPECT_EQ(QDate(2026, 1, 5), fim);
    EXPECT_EQ(229, TAniversariantes::DiaDoAno(QDate(2016, 2, 29)));
}

TEST_F(AniversariantesTest, WindowsByMonthAndDay)
{
    const auto pets = TListaAniversariantes::Pets;
    const auto pessoas = TListaAniversariantes::Clientes;
    struct Case
    {
        const char *nome;
        TListaAniversariantes lista;
        QDate inicio;
        QDate fim;
        QStringList linhas;
    };
    const Case cases[] = {
        {"opened on 10 March: both ends included, a pet with two owners twice, a dead pet left out",
         pets,
         QDate(2025, 3, 9),
         QDate(2025, 3, 16),
         {QStringLiteral("2015-03-09 ANA REX"), QStringLiteral("2015-03-09 BRUNO REX"),
          QStringLiteral("2020-03-16 CARLA TOBY")}},
        {"29 February inside 28 February to 1 March of a common year",
         pets,
         QDate(2025, 2, 28),
         QDate(2025, 3, 1),
         {QStringLiteral("2016-02-29  BOB")}},
        {"over the year's end",
         pets,
         QDate(2025, 12, 28),
         QDate(2026, 1, 3),
         {QStringLiteral("2012-12-31 BRUNO LUA"), QStringLiteral("2021-01-02  SOL")}},
        {"one day", pets, QDate(2025, 3, 17), QDate(2025, 3, 17), {QStringLiteral("2019-03-17  MIA")}},
        {"persons: a person's dead pet still gives a row, one without pets gives one",
         pessoas,
         QDate(2025, 3, 9),
         QDate(2025, 3, 16),
         {QStringLiteral("1980-03-12 ANA REX"), QStringLiteral("1980-03-12 ANA VELHO"),
          QStringLiteral("1985-03-10 DIEGO ")}},
        {"persons over the year's end",
         pessoas,
         QDate(2025, 12, 28),
         QDate(2026, 1, 3),
         {QStringLiteral("1975-12-30 BRUNO LUA"), QStringLiteral("1975-12-30 BRUNO REX")}},
        {"persons: 29 February",
         pessoas,
         QDate(2025, 2, 28),
         QDate(2025, 3, 1),
         {QStringLiteral("1992-02-29 CARLA TOBY")}},
        {"nobody", pets, QDate(2025, 7, 1), QDate(2025, 7, 31), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        QStringList linhas = Linhas(c.lista, c.inicio, c.fim);
        // Rows of one person or pet come in no fixed order among themselves.
        QStringList esperadas = c.linhas;
        linhas.sort();
        esperadas.sort();
        EXPECT_EQ(esperadas, linhas);
    }
}

TEST_F(AniversariantesTest, OldestFirstWithTheOwnersContactsAndAddress)
{
    TObjLst<TAniversarianteDto> lista(true);
    ASSERT_FALSE(TAniversariantes::Listar(conexao.get(), TListaAniversariantes::Pets, QDate(2025, 1, 1),
                                          QDate(2025, 12, 31), lista)
                     .HasError);
    QStringList ordem;
    for (const TAniversarianteDto *a : lista) {
        ordem << a->Nascimento.Value().toString(Qt::ISODate);
    }
    QStringList ordenada = ordem;
    ordenada.sort();
    EXPECT_EQ(ordenada, ordem);
    EXPECT_EQ(8, lista.Count()); // REX twice; VELHO dead; SEM DATA without a date

    const TAniversarianteDto *rex = nullptr;
    const TAniversarianteDto *bob = nullptr;
    for (const TAniversarianteDto *a : lista) {
        if (a->Pet.Value() == QStringLiteral("REX") && a->Cliente.Value() == QStringLiteral("ANA")) {
            rex = a;
        }
        if (a->Pet.Value() == QStringLiteral("BOB")) {
            bob = a;
        }
    }
    ASSERT_NE(nullptr, rex);
    EXPECT_EQ(QStringLiteral("3333-1111 / 99999-0000"), rex->Contatos.Value());
    EXPECT_EQ(QStringLiteral("RUA A, 10, CENTRO, SAO PAULO-SP, 01000-000, CASA"), rex->Endereco.Value());
    ASSERT_NE(nullptr, bob);
    EXPECT_EQ(QString(), bob->Cliente.Value());
    EXPECT_EQ(QStringLiteral(" / "), bob->Contatos.Value());
}

TEST_F(AniversariantesTest, AnAddressLongerThanItsColumnIsCut)
{
    Grava(QStringLiteral("UPDATE pessoas SET tel = '1234567890123', cel = '1234567890123', "
                         "complemento = REPEAT('X', 100), logradouro = REPEAT('R', 40) WHERE idPessoa = 12"));
    TObjLst<TAniversarianteDto> lista(true);
    ASSERT_FALSE(TAniversariantes::Listar(conexao.get(), TListaAniversariantes::Pets, QDate(2025, 3, 16),
                                          QDate(2025, 3, 16), lista)
                     .HasError);
    ASSERT_EQ(1, lista.Count());
    EXPECT_EQ(QStringLiteral("1234567890123 / 1234567890123"), lista.First()->Contatos.Value());
    EXPECT_EQ(
        QString(QStringLiteral("R").repeated(40) + QStringLiteral(", , , -, , ") + QStringLiteral("X").repeated(100))
            .left(150),
        lista.First()->Endereco.Value());
}

} // namespace Teste_uAniversariantes
