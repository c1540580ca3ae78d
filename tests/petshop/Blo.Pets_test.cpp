// The pets and owners data on the real tables: lengths kept by the data objects, new numbers
// from getId, the species and breed lists, the owner select with its contacts, a duplicate
// owner, the deletes the foreign keys refuse or cascade, and a pet's vital signs by period.
#include "PetsTeste.h"
#include "petshop/Blo.Pets.h"
#include "petshop/Blo.PetsProprietarios.h"
#include "petshop/SinaisVitaisPet.h"

#include <QSet>

namespace Teste_Blo_Pets {

using PetsTeste::Dono;
using PetsTeste::Grava;
using PetsTeste::Le;
using PetsTeste::Pessoa;
using PetsTeste::Pet;

class PetsBloTest : public PetsTeste::Fixture
{
protected:
    // A new pet named "REX" with one text column set to aTexto, posted.
    TReturnBoolean Inserir(const char *aCampo, const QString &aTexto, TPetsDto &aPet)
    {
        aPet.Nome.SetValue(QStringLiteral("REX"));
        static_cast<TStringField *>(aPet.FieldByName(QString::fromLatin1(aCampo)))->SetValue(aTexto);
        TPetsBlo blo(conexao.get());
        blo.SetDto(&aPet);
        return blo.Post();
    }
};

TEST_F(PetsBloTest, TextColumnsKeepTheLengthsOfTheDataObject)
{
    struct Case
    {
        const char *campo;
        int digitados;
        int gravados;
    };
    const Case cases[] = {
        {"nome", 50, 50}, {"nome", 51, 50},    {"pelagem", 300, 300}, {"pelagem", 301, 300}, {"chip", 20, 20},
        {"chip", 21, 20}, {"especie", 35, 30}, {"raca", 35, 30},      {"especie", 30, 30},   {"sexo", 2, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.campo) + " " + std::to_string(c.digitados));
        QString texto;
        for (int i = 0; i < c.digitados; ++i) {
            texto += QChar(u'A' + i % 26);
        }
        TPetsDto pet;
        const TReturnBoolean r = Inserir(c.campo, texto, pet);
        ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
        ASSERT_GT(pet.IdPet.Value(), 0);
        EXPECT_EQ(TState::Ready, pet.State());
        EXPECT_EQ(texto.left(c.gravados), NaTransacao(QStringLiteral("SELECT %1 FROM pets WHERE idPet = %2")
                                                          .arg(QLatin1String(c.campo))
                                                          .arg(pet.IdPet.Value()))
                                              .toString());
    }
}

TEST_F(PetsBloTest, NewPetsTakeSuccessiveNumbersAndAChangedPetUpdatesOnlyItsRow)
{
    TPetsDto a;
    TPetsDto b;
    ASSERT_FALSE(Inserir("especie", QStringLiteral("CAO"), a).HasError);
    ASSERT_FALSE(Inserir("especie", QStringLiteral("GATO"), b).HasError);
    EXPECT_EQ(a.IdPet.Value() + 1, b.IdPet.Value());
    // Columns left without a value stay NULL.
    EXPECT_TRUE(NaTransacao(QStringLiteral("SELECT dtObito FROM pets WHERE idPet = %1").arg(a.IdPet.Value())).isNull());

    b.Raca.SetValue(QStringLiteral("SIAMES"));
    TPetsBlo blo(conexao.get());
    blo.SetDto(&b);
    ASSERT_FALSE(blo.Post().HasError);
    EXPECT_EQ(QStringLiteral("SIAMES"),
              NaTransacao(QStringLiteral("SELECT raca FROM pets WHERE idPet = %1").arg(b.IdPet.Value())).toString());
    EXPECT_TRUE(NaTransacao(QStringLiteral("SELECT raca FROM pets WHERE idPet = %1").arg(a.IdPet.Value())).isNull());
}

TEST_F(PetsBloTest, SpeciesComeInUpperCaseAndBreedsByASpeciesGivenAsParameter)
{
    TPetsBlo blo(conexao.get());
    EXPECT_EQ(QStringList(), blo.GetEspecies());
    Grava(QStringLiteral("INSERT INTO pets (idPet, nome, especie, raca) VALUES "
                         "(1, 'REX', 'cão', 'labrador'), (2, 'TOBY', 'CÃO', 'poodle'), (3, 'MIA', 'gato', NULL), "
                         "(4, 'NINA', NULL, NULL), (5, 'ZE', 'o''hara', 'x')"));
    const QStringList especies = blo.GetEspecies();
    EXPECT_EQ(4, especies.size()) << especies.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ((QSet<QString>{QString(), QStringLiteral("CÃO"), QStringLiteral("GATO"), QStringLiteral("O'HARA")}),
              QSet<QString>(especies.begin(), especies.end()));
    const QStringList racas = blo.GetRacas(QStringLiteral("cão"));
    EXPECT_EQ((QSet<QString>{QStringLiteral("LABRADOR"), QStringLiteral("POODLE")}),
              QSet<QString>(racas.begin(), racas.end()));
    EXPECT_EQ(QStringList{QString()}, blo.GetRacas(QStringLiteral("gato")));
    EXPECT_EQ(QStringList{QStringLiteral("X")}, blo.GetRacas(QStringLiteral("o'hara")));
}

TEST_F(PetsBloTest, OwnerSelectGivesEveryOwnerWithContactsNullWhenAPartIsNull)
{
    Pessoa(10, QStringLiteral("ANA"), QStringLiteral("'3333-1111'"), QStringLiteral("'99999-0000'"));
    Pessoa(11, QStringLiteral("BRUNO"), QStringLiteral("'3333-2222'"), QStringLiteral("NULL"));
    Pessoa(12, QStringLiteral("CARLA"));
    Pet(1, QStringLiteral("REX"));
    Pet(2, QStringLiteral("TOBY"));
    Dono(1, 10);
    Dono(1, 11);
    Dono(2, 12);
    TPetsProprietariosBlo blo(conexao.get());
    const QStringList sql = blo.GetDefaultSelect();
    EXPECT_EQ((QStringList{QStringLiteral("SELECT"), QStringLiteral("  p.razaoSocial,"),
                           QStringLiteral("  CONCAT(p.tel, \" / \", p.cel) AS contatos,"),
                           QStringLiteral("  pets_proprietarios.idPet,"),
                           QStringLiteral("  pets_proprietarios.idPessoa"), QStringLiteral("FROM pets_proprietarios"),
                           QStringLiteral("  JOIN pessoas AS p ON (p.idPessoa = pets_proprietarios.idPessoa)")}),
              sql);
    const TReturnObjLst<TPetsProprietariosDto> r = blo.SelectBy(QStringLiteral("idPet"), 1);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    ASSERT_EQ(2, r.Value->Count());
    QStringList vistos;
    for (const TPetsProprietariosDto *p : *r.Value) {
        EXPECT_EQ(1, p->IdPet.Value());
        EXPECT_EQ(TState::Ready, p->State());
        vistos
            << QStringLiteral("%1 %2 [%3]").arg(p->IdPessoa.Value()).arg(p->RazaoSocial.Value(), p->Contatos.Value());
    }
    vistos.sort();
    EXPECT_EQ((QStringList{QStringLiteral("10 ANA [3333-1111 / 99999-0000]"), QStringLiteral("11 BRUNO []")}), vistos);

    // A new pet has no owner yet.
    const TReturnObjLst<TPetsProprietariosDto> nenhum = blo.SelectBy(QStringLiteral("idPet"), 0);
    ASSERT_FALSE(nenhum.HasError) << nenhum.Mensage.toStdString();
    EXPECT_EQ(0, nenhum.Value->Count());
}

TEST_F(PetsBloTest, AnOwnerLinkIsWrittenByItsKeysAndADuplicateIsRefused)
{
    Pessoa(10, QStringLiteral("ANA"));
    Pet(1, QStringLiteral("REX"));
    TPetsProprietariosBlo blo(conexao.get());
    TPetsProprietariosDto link;
    link.IdPet.SetValue(1);
    link.IdPessoa.SetValue(10);
    link.RazaoSocial.SetValue(QStringLiteral("ANA"));
    link.Contatos.SetValue(QStringLiteral(" / "));
    blo.SetDto(&link);
    const TReturnBoolean r = blo.Post();
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ(1,
              NaTransacao(QStringLiteral("SELECT COUNT(*) FROM pets_proprietarios WHERE idPet = 1 AND idPessoa = 10"))
                  .toInt());
    // Stored, it causes no statement.
    EXPECT_FALSE(blo.Post().HasError);

    TPetsProprietariosDto outra;
    outra.IdPet.SetValue(1);
    outra.IdPessoa.SetValue(10);
    blo.SetDto(&outra);
    const TReturnBoolean duplicada = blo.Post();
    EXPECT_TRUE(duplicada.HasError);
    EXPECT_TRUE(duplicada.Mensage.startsWith(QStringLiteral("pets_proprietarios: ")))
        << duplicada.Mensage.toStdString();
    EXPECT_TRUE(duplicada.Mensage.contains(QStringLiteral("Duplicate"))) << duplicada.Mensage.toStdString();

    blo.SetDto(&link);
    ASSERT_FALSE(blo.Delete().HasError);
    EXPECT_EQ(0, NaTransacao(QStringLiteral("SELECT COUNT(*) FROM pets_proprietarios")).toInt());
}

TEST_F(PetsBloTest, APetWithClinicRecordsIsNotDeletedAndOneWithOnlyOwnersTakesItsLinks)
{
    Pessoa(10, QStringLiteral("ANA"));
    Pessoa(11, QStringLiteral("BRUNO"));
    Pet(1, QStringLiteral("COM VENDA"));
    Pet(2, QStringLiteral("COM SINAIS"));
    Pet(3, QStringLiteral("SO DONOS"));
    Dono(1, 10);
    Dono(3, 10);
    Dono(3, 11);
    PetsTeste::ItemDeVenda(1, 10);
    PetsTeste::SinalVital(2, QStringLiteral("2024-03-04 10:00:00"), QStringLiteral("5.5"), QStringLiteral("38.5"), 120,
                          80, 90);
    struct Case
    {
        int idPet;
        bool apagado;
        int links;
    };
    const Case cases[] = {{1, false, 1}, {2, false, 0}, {3, true, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.idPet);
        TPetsBlo blo(conexao.get());
        const TReturnObjLst<TPetsDto> lidos = blo.SelectBy(QStringLiteral("idPet"), c.idPet);
        ASSERT_FALSE(lidos.HasError) << lidos.Mensage.toStdString();
        ASSERT_EQ(1, lidos.Value->Count());
        blo.SetDto(lidos.Value->First());
        const TReturnBoolean r = blo.Delete();
        EXPECT_EQ(!c.apagado, r.HasError) << r.Mensage.toStdString();
        if (!c.apagado) {
            EXPECT_TRUE(r.Mensage.startsWith(QStringLiteral("pets: "))) << r.Mensage.toStdString();
            EXPECT_TRUE(r.Mensage.contains(QStringLiteral("foreign key constraint"))) << r.Mensage.toStdString();
        }
        EXPECT_EQ(c.apagado ? 0 : 1,
                  NaTransacao(QStringLiteral("SELECT COUNT(*) FROM pets WHERE idPet = %1").arg(c.idPet)).toInt());
        EXPECT_EQ(c.links,
                  NaTransacao(QStringLiteral("SELECT COUNT(*) FROM pets_proprietarios WHERE idPet = %1").arg(c.idPet))
                      .toInt());
    }
}

TEST_F(PetsBloTest, VitalSignsOfAPeriodComeInTimeOrderWithBothEndDaysIncluded)
{
    Pet(1, QStringLiteral("REX"));
    Pet(2, QStringLiteral("TOBY"));
    PetsTeste::SinaisDaSemana(1, 2);
    Grava(QStringLiteral("INSERT INTO sinais_vitais (idPet, dataHora) VALUES (1, '2024-03-08 09:00:00')"));

    const TReturnList<TSinalVitalLeitura> r =
        TSinaisVitaisPet::Selecionar(conexao.get(), 1, QDate(2024, 3, 4), QDate(2024, 3, 10));
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    QStringList lidas;
    for (const TSinalVitalLeitura &l : *r.Value) {
        lidas << QStringLiteral("%1 %2 %3 %4/%5 %6")
                     .arg(l.Data.toString(Qt::ISODate), l.Peso.toSql(), l.Temp.toSql())
                     .arg(l.PressaoSis.toSql(), l.PressaoDia.toSql())
                     .arg(l.FC);
    }
    EXPECT_EQ(
        (QStringList{QStringLiteral("2024-03-04 5.5 38.5 120/80 90"), QStringLiteral("2024-03-06 5.7 38 118/79 92"),
                     QStringLiteral("2024-03-06 5.75 39.1 125/82 95"), QStringLiteral("2024-03-08 0 0 0/0 0"),
                     QStringLiteral("2024-03-10 6.125 38.9 130/85 100")}),
        lidas);
}

} // namespace Teste_Blo_Pets
