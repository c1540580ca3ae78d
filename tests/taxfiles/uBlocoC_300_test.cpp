// The model-02 notes of block C on the test server, one fixture read under both profiles: the
// daily groups as runs of numbers with the day's cancelled numbers, their summaries and products
// (profile "B"), and every note with its items and summaries (profile "A").

#include "EFDTeste.h"
#include "VerificarEFD.h"
#include "taxfiles/UBlocoC.h"

#include <gtest/gtest.h>

namespace Teste_uBlocoC_300 {

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using EFDTeste::TMov;

class BlocoNVC : public EFDTeste::Fixture
{
protected:
    void SetUp() override
    {
        EFDTeste::Fixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        Grupo(1, QStringLiteral("00"));
        Produto(10, QStringLiteral("Ração 10kg"), QStringLiteral("KG"), 1);
        Produto(11, QStringLiteral("Petisco"), QStringLiteral("UN"), 1);
        // Notes 1 to 5 of series 1 on the 10th with 3 cancelled; on the 11th notes 10 and 12 of
        // series 1 around 11 of series 2 (subseries 3), and 13 cancelled.
        for (int n : {1, 2, 3, 4, 5}) {
            Nota(n, QStringLiteral("1"), QStringLiteral("2024-01-10"), n == 3 ? "C" : "E");
        }
        Nota(10, QStringLiteral("1"), QStringLiteral("2024-01-11"), "E");
        Nota(11, QStringLiteral("23"), QStringLiteral("2024-01-11"), "E");
        Nota(12, QStringLiteral("1"), QStringLiteral("2024-01-11"), "E");
        Nota(13, QStringLiteral("1"), QStringLiteral("2024-01-11"), "C");
        // A document of another kind (being assembled, so block C leaves it out as well) and a note
        // of the next month stay out.
        Nota(20, QStringLiteral("1"), QStringLiteral("2024-01-11"), "M", QStringLiteral("NFe"));
        Nota(21, QStringLiteral("1"), QStringLiteral("2024-02-01"), "E");
        ItemNota(1, 1, 10, "60", "5405", "0", "2.5", "3.10", "0", "0", "0", "0", "N");
        ItemNota(2, 1, 10, "60", "5405", "0", "1", "2", "0.5", "0", "0", "0", "N");
        ItemNota(3, 1, 10, "60", "5405", "0", "9", "1", "0", "0", "0", "0", "N");
        ItemNota(4, 1, 11, "00", "5102", "18", "1", "10", "0", "10", "1.8", "0", "N");
        ItemNota(5, 1, 11, "00", "5102", "18", "1", "2.5", "0", "2.5", "0.45", "10", "N");
        ItemNota(5, 2, 11, "00", "5102", "18", "100", "1", "0", "0", "0", "0", "S");
        for (int n : {10, 11, 12, 13, 20, 21}) {
            ItemNota(n, 1, 10, "60", "5405", "0", "1", "1", "0", "0", "0", "0", "N");
        }
    }
    void Nota(qint64 n, const QString &serie, const QString &dia, const char *stMov,
              const QString &tpNota = QStringLiteral("NVC"))
    {
        Mov(TMov{.id = n,
                 .tpNota = tpNota,
                 .stMov = QLatin1String(stMov),
                 .dt = dia,
                 .serie = serie,
                 .numNF = n,
                 .valPIS = QStringLiteral("0.1"),
                 .valCOFINS = QStringLiteral("0.2")});
    }
    void ItemNota(qint64 mov, int idItem, qint64 produto, const char *cst, const char *cfop, const char *p,
                  const char *qtde, const char *valUn, const char *desconto, const char *bc, const char *v,
                  const char *pRed, const char *cancelado)
    {
        ExecBind(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, cstICMS, codCfop, pICMS, qtde, "
                                "valUn, valDesconto, bcICMS, vICMS, pRedICMS, cancelado) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {mov, idItem, produto, QLatin1String(cst), QLatin1String(cfop), QLatin1String(p), QLatin1String(qtde),
                  QLatin1String(valUn), QLatin1String(desconto), QLatin1String(bc), QLatin1String(v),
                  QLatin1String(pRed), QLatin1String(cancelado)});
    }
    QStringList Gerar(const QString &perfil)
    {
        UBlocoC::TBlocoC b(conexao.get());
        b.DataInicio = QDate(2024, 1, 1);
        b.DataFim = QDate(2024, 1, 31);
        b.Perffil = perfil;
        const QStringList l = b.GetStrings();
        EXPECT_EQ(b.GetErros(), QStringList());
        // A second run rebuilds the tree rather than add to it.
        EXPECT_EQ(b.GetStrings(), l);
        const auto &leiaute = VerificarEFD::Leiaute();
        for (const QString &linha : l) {
            EXPECT_EQ(linha.count(QLatin1Char('|')) - 1, leiaute.value(linha.mid(1, 4)).campos) << linha.toStdString();
        }
        return l;
    }
};

TEST_F(BlocoNVC, PerfilBGruposPorSerieEDia)
{
    QStringList dia11;
    for (const char *g : {"|C300|02|1||10|10|11012024|1,00|0,10|0,20||", "|C300|02|2|3|11|11|11012024|1,00|0,10|0,20||",
                          "|C300|02|1||12|12|11012024|1,00|0,10|0,20||"}) {
        dia11 << QLatin1String(g) << QStringLiteral("|C310|13|")
              << QStringLiteral("|C320|060|5405|0,00|1,00|0|0,00|0,00||")
              << QStringLiteral("|C321|10|1,000|KG|1,00|0,00|0,00|0,00|0,00|0,00|");
    }
    QStringList esperado{
        QStringLiteral("|C001|0|"),
        QStringLiteral("|C300|02|1||1|5|10012024|21,75|0,40|0,80||"),
        QStringLiteral("|C310|3|"),
        // Bases 10,00 and 2,50 give the plain 12,5; the discount is not taken from VL_OPR.
        QStringLiteral("|C320|000|5102|18,00|12,50|12,5|2,25|0,25||"),
        QStringLiteral("|C321|11|2,000|UN|12,50|0,00|12,50|2,25|0,00|0,00|"),
        QStringLiteral("|C320|060|5405|0,00|9,75|0|0,00|0,00||"),
        QStringLiteral("|C321|10|3,500|KG|9,25|0,50|0,00|0,00|0,00|0,00|"),
    };
    esperado += dia11;
    esperado << QStringLiteral("|C990|20|");
    EXPECT_EQ(Gerar(QStringLiteral("B")), esperado);
}

TEST_F(BlocoNVC, PerfilACadaNota)
{
    QStringList esperado{
        QStringLiteral("|C001|0|"),
        QStringLiteral("|C350|1||1|10012024||7,75|7,75|0,00|0,00|0,00||"),
        QStringLiteral("|C370|1|10|2,500|KG|7,75|0,00|"),
        QStringLiteral("|C390|60|5405|0,00|7,75|0,00|0,00|0,00||"),
        QStringLiteral("|C350|1||2|10012024||2,00|1,50|0,50|0,00|0,00||"),
        QStringLiteral("|C370|1|10|1,000|KG|1,50|0,50|"),
        QStringLiteral("|C390|60|5405|0,00|2,00|0,00|0,00|0,00||"),
        QStringLiteral("|C350|1||4|10012024||10,00|10,00|0,00|0,00|0,00||"),
        QStringLiteral("|C370|1|11|1,000|UN|10,00|0,00|"),
        QStringLiteral("|C390|00|5102|18,00|10,00|10,00|1,80|0,00||"),
        // The cancelled item is out of C350 but in C370 and C390.
        QStringLiteral("|C350|1||5|10012024||2,50|2,50|0,00|0,00|0,00||"),
        QStringLiteral("|C370|1|11|1,000|UN|2,50|0,00|"),
        QStringLiteral("|C370|2|11|100,000|UN|100,00|0,00|"),
        QStringLiteral("|C390|00|5102|18,00|102,50|2,50|0,45|0,25||"),
    };
    const struct
    {
        const char *ser;
        int n;
    } dia11[] = {{"1|", 10}, {"2|3", 11}, {"1|", 12}};
    for (const auto &d : dia11) {
        esperado
            << QStringLiteral("|C350|%1|%2|11012024||1,00|1,00|0,00|0,00|0,00||").arg(QLatin1String(d.ser)).arg(d.n)
            << QStringLiteral("|C370|1|10|1,000|KG|1,00|0,00|")
            << QStringLiteral("|C390|60|5405|0,00|1,00|0,00|0,00|0,00||");
    }
    esperado << QStringLiteral("|C990|24|");
    EXPECT_EQ(Gerar(QStringLiteral("A")), esperado);
}

TEST_F(BlocoNVC, OutroPerfilSemNotasModelo02)
{
    EXPECT_EQ(Gerar(QStringLiteral("C")), QStringList({QStringLiteral("|C001|1|"), QStringLiteral("|C990|2|")}));
}

} // namespace

} // namespace Teste_uBlocoC_300
