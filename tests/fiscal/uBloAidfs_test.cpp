// The authorisations' table access against the test server with the server's date fixed: the
// valid consumer-note authorisations (both bounds inclusive, missing dates and other species
// never listed, ordered by number text) as a list and as coded items, storing by key where
// two rows share a number text, a failed insert and a failed update, and the select by number.
#include "NumeracaoTeste.h"
#include "core/Exception.h"
#include "fiscal/uBloAidfs.h"

#include <QDate>
#include <gtest/gtest.h>

namespace Teste_uBloAidfs {

namespace {

class AidfsBloTest : public NumeracaoTeste::Fixture
{
protected:
    void SetUp() override
    {
        NumeracaoTeste::Fixture::SetUp();
        if (conexao) {
            Exec(QStringLiteral("DELETE FROM aidfs"));
        }
    }
    void Aidf(int id, const char *aidf, const char *especie, const char *inicio, const char *fim,
              const char *ultimo = "NULL")
    {
        Exec(QStringLiteral("INSERT INTO aidfs (idAidf, aidf, especie, serie, numInicial, numFinal, ultimoNumero, "
                            "dtInicio, dtFim) VALUES (%1, '%2', '%3', '1', 1, 500, %4, %5, %6)")
                 .arg(id)
                 .arg(QLatin1String(aidf), QLatin1String(especie), QLatin1String(ultimo), QLatin1String(inicio),
                      QLatin1String(fim)));
    }
};

TEST_F(AidfsBloTest, ValidConsumerNoteAuthorisationsOnTheServersDate)
{
    TAidfsBlo blo(conexao.get());
    auto vazia = blo.GetAidfsNfvc();
    ASSERT_NE(nullptr, vazia);
    EXPECT_EQ(0, vazia->Count());

    // The session's date is 2026-03-10.
    Aidf(7, "B-2", "NFVC", "'2026-01-01'", "'2026-03-10'", "42");
    Aidf(12, "A-9", "NFVC", "'2026-03-10'", "'2026-12-31'");
    Aidf(13, "A-1", "NFVC", "'2026-03-11'", "'2026-12-31'");
    Aidf(14, "A-2", "NFVC", "'2026-01-01'", "'2026-03-09'");
    Aidf(15, "A-3", "NFVC", "NULL", "'2026-12-31'");
    Aidf(16, "A-4", "NFVC", "'2026-01-01'", "NULL");
    Aidf(17, "A-5", "NFE", "'2026-01-01'", "'2026-12-31'");

    auto lista = blo.GetAidfsNfvc();
    ASSERT_EQ(2, lista->Count());
    const TAidfDto &a = *lista->Objects(0);
    EXPECT_EQ(12, a.IdAidf);
    EXPECT_EQ(QStringLiteral("A-9"), a.Aidf);
    EXPECT_EQ(0, a.UltimoNumero); // NULL
    EXPECT_EQ(QDate(2026, 3, 10), a.DtInicio);
    const TAidfDto &b = *lista->GetObject(1);
    EXPECT_EQ(7, b.IdAidf);
    EXPECT_EQ(42, b.UltimoNumero);
    EXPECT_EQ(QStringLiteral("NFVC"), b.Especie);
    EXPECT_EQ(QStringLiteral("1"), b.Serie);
    EXPECT_EQ(1, b.NumInicial);
    EXPECT_EQ(500, b.NumFinal);
    EXPECT_EQ(QDate(2026, 3, 10), b.DtFim);

    TAidfsStrings itens = blo.GetAidfsNfvcToStrings();
    EXPECT_EQ(QStringList({QStringLiteral("[12] A-9"), QStringLiteral("[7] B-2")}), itens.Strings);
    const TAidfsStrings copia = itens; // a control's copy keeps the records alive
    itens = TAidfsStrings();
    ASSERT_EQ(2, copia.Count());
    EXPECT_EQ(7, copia.Objects(1)->IdAidf);
}

TEST_F(AidfsBloTest, StoringByKeyWhereTwoRowsShareANumberText)
{
    Aidf(20, "X", "NFE", "'2026-01-01'", "'2026-12-31'", "5");
    Aidf(21, "X", "NFCE", "'2026-01-01'", "'2026-12-31'", "9");
    TAidfsBlo blo(conexao.get());
    TAidfDto &r = *blo.Registro();
    r.IdAidf = 21;
    r.Aidf = QStringLiteral("X");
    r.Especie = QStringLiteral("NFCE");
    r.Serie = QStringLiteral("2");
    r.NumInicial = 1;
    r.NumFinal = 900;
    r.UltimoNumero = 50;
    r.DtInicio = QDate(2026, 2, 1);
    r.DtFim = QDate(2027, 1, 31);
    blo.Gravar();
    EXPECT_EQ(21, r.IdAidf);
    EXPECT_EQ(QStringLiteral("NFCE|2|900|50|2026-02-01|2027-01-31"),
              Texto("SELECT CONCAT_WS('|', especie, serie, numFinal, ultimoNumero, dtInicio, dtFim) FROM aidfs "
                    "WHERE idAidf = 21"));
    EXPECT_EQ(QStringLiteral("NFE|1|500|5"),
              Texto("SELECT CONCAT_WS('|', especie, serie, numFinal, ultimoNumero) FROM aidfs WHERE idAidf = 20"));

    // A new one takes its key from getId and keeps it in the record.
    blo.Clear();
    EXPECT_EQ(0, r.IdAidf);
    r.Aidf = QStringLiteral("NOVA");
    r.Especie = QStringLiteral("NFVC");
    r.NumInicial = 1;
    r.NumFinal = 99;
    blo.Gravar();
    EXPECT_GT(r.IdAidf, 21);
    EXPECT_EQ(QStringLiteral("NOVA|NFVC|99"),
              Texto(QStringLiteral("SELECT CONCAT_WS('|', aidf, especie, numFinal) FROM aidfs WHERE idAidf = %1")
                        .arg(r.IdAidf)));

    // A record handed out stays valid after the access object.
    std::shared_ptr<TAidfDto> guardado;
    {
        TAidfsBlo outro(conexao.get());
        guardado = outro.Registro();
        guardado->Aidf = QStringLiteral("GUARDADO");
    }
    EXPECT_EQ(QStringLiteral("GUARDADO"), guardado->Aidf);
}

TEST_F(AidfsBloTest, AFailedInsertClearsTheKeyAFailedUpdateKeepsIt)
{
    Aidf(20, "X", "NFE", "'2026-01-01'", "'2026-12-31'");
    TAidfsBlo blo(conexao.get());
    TAidfDto &r = *blo.Registro();
    r.Aidf = QStringLiteral("Y");
    r.Especie = QStringLiteral("LONGA DEMAIS"); // wider than the column
    try {
        blo.Gravar();
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("TAidfsBlo.Gravar: Erro ao Gravar AIDF.\r"))) << e.what();
        EXPECT_GT(e.message().size(), 40);
    }
    EXPECT_EQ(0, r.IdAidf);

    r.IdAidf = 20;
    r.Aidf = QStringLiteral("X");
    EXPECT_THROW(blo.Gravar(), Exception);
    EXPECT_EQ(20, r.IdAidf);
    // Retried after the fix, the update lands on its row and adds none.
    r.Especie = QStringLiteral("NFE");
    r.UltimoNumero = 77;
    blo.Gravar();
    EXPECT_EQ(QStringLiteral("1|77"), Texto("SELECT CONCAT_WS('|', COUNT(*), MAX(ultimoNumero)) FROM aidfs"));
}

TEST_F(AidfsBloTest, SelectByNumberText)
{
    Aidf(20, "X-1", "NFE", "NULL", "'2026-12-31'", "8");
    TAidfsBlo blo(conexao.get());
    blo.Registro()->Aidf = QStringLiteral("ANTES");
    auto a = blo.SelectByAidf(QStringLiteral("X-1"));
    ASSERT_NE(nullptr, a);
    EXPECT_NE(blo.Registro().get(), a.get());
    EXPECT_EQ(20, a->IdAidf);
    EXPECT_EQ(8, a->UltimoNumero);
    EXPECT_TRUE(Datas::IsZeroDate(a->DtInicio));
    EXPECT_EQ(QDate(2026, 12, 31), a->DtFim);
    EXPECT_EQ(nullptr, blo.SelectByAidf(QStringLiteral("X-1' OR '1' = '1")));
    EXPECT_EQ(nullptr, blo.SelectByAidf(QStringLiteral("NENHUMA")));
    EXPECT_EQ(QStringLiteral("ANTES"), blo.Registro()->Aidf);
}

} // namespace

} // namespace Teste_uBloAidfs
