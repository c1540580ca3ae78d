// The CF-e of block C on the test server, from one fixture of coupons read under both profiles:
// the coupon lines with their summaries (profile "A") against the device days with theirs
// (profile "B"), the device number padded in one and plain in the other, the cancelled coupon,
// the zero ICMS checks by tax regime and the error lines of a missing or non-numeric device.

#include "EFDTeste.h"
#include "VerificarEFD.h"
#include "core/TextHelpers.h"
#include "shell/UVariaveisGlobais.h"
#include "taxfiles/UBlocoC.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace Teste_uBlocoC_800 {

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using EFDTeste::TMov;

QString Erro(const QString &reg, const QString &id, const QString &texto)
{
    return PadLeft(reg, QStringLiteral(" "), 4) + QStringLiteral(": ") + PadLeft(id, QStringLiteral(" "), 12) +
           QStringLiteral(" - ") + texto;
}

const QString Chave1 = QStringLiteral("CFe3524011234567800019559000-123");
const QString Digitos1 = QStringLiteral("3524011234567800019559000123");

class BlocoCFe : public EFDTeste::Fixture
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
        // 1: emitted, device 123456; 2: cancelled, same device and day; 3: device "12A4";
        // 4: no device; 8: device 987 with a three-character CFOP. 5 to 7 are not CF-e exits
        // of the period.
        Cfe(1, QStringLiteral("E"), QStringLiteral("123456"), QStringLiteral("2024-01-10"), 5, Chave1,
            QStringLiteral("123.456.789-09"));
        Cfe(2, QStringLiteral("C"), QStringLiteral("123456"), QStringLiteral("2024-01-10"), 6, Chave1, QString());
        Cfe(3, QStringLiteral("E"), QStringLiteral("12A4"), QStringLiteral("2024-01-11"), 7, Chave1, QString());
        Cfe(4, QStringLiteral("E"), QString(), QStringLiteral("2024-01-12"), 8, Chave1, QString());
        Cfe(8, QStringLiteral("E"), QStringLiteral("987"), QStringLiteral("2024-01-10"), 1, QStringLiteral("1234"),
            QString());
        TMov nfe{.id = 5,
                 .tpNota = QStringLiteral("NFe"),
                 .stMov = QStringLiteral("M"),
                 .serie = QStringLiteral("1"),
                 .numNF = 50};
        Mov(nfe);
        Cfe(6, QStringLiteral("E"), QStringLiteral("123456"), QStringLiteral("2024-01-10"), 60, Chave1, QString(),
            QStringLiteral("E"));
        Cfe(7, QStringLiteral("E"), QStringLiteral("123456"), QStringLiteral("2024-02-01"), 70, Chave1, QString());
        // 2,5 x 3,10 and 1 x 1 in one group; 00 with a zero rate and a surcharge and discount.
        ItemCfe(1, "60", "5405", "18", "2.5", "3.10", "0", "0", "0", "0");
        ItemCfe(1, "60", "5405", "18", "1", "1", "0", "0", "0", "0");
        ItemCfe(1, "00", "5102", "0", "1", "10", "1", "0.5", "10.5", "1.89");
        ItemCfe(2, "60", "5405", "18", "1", "4", "0", "0", "0", "0");
        ItemCfe(3, "00", "5102", "18", "1", "3", "0", "0", "3", "0.54");
        ItemCfe(4, "00", "5102", "18", "1", "3", "0", "0", "3", "0.54");
        ItemCfe(5, "00", "5102", "18", "1", "3", "0", "0", "3", "0.54");
        ItemCfe(6, "00", "5102", "18", "1", "3", "0", "0", "3", "0.54");
        ItemCfe(7, "00", "5102", "18", "1", "3", "0", "0", "3", "0.54");
        ItemCfe(8, "00", "540", "12", "1", "5", "0", "0", "5", "0.60");
    }
    void Cfe(qint64 id, const QString &stMov, const QString &fabricacao, const QString &dia, qint64 numero,
             const QString &chave, const QString &cpf, const QString &modoMov = QStringLiteral("S"))
    {
        TMov m{.id = id,
               .tpNota = QStringLiteral("CFe"),
               .modoMov = modoMov,
               .stMov = stMov,
               .dt = dia,
               .cpfCnpj = cpf,
               .numNF = numero,
               .chaveNFe = chave,
               .totalBruto = QStringLiteral("19.25"),
               .valDesconto = QStringLiteral("0.5"),
               .valOutrasDespesas = QStringLiteral("0.25"),
               .valPIS = QStringLiteral("0.5"),
               .valCOFINS = QStringLiteral("2.3")};
        Mov(m);
        ExecBind(QStringLiteral("UPDATE movimentacao SET numFabricacao = ? WHERE idMovimentacao = ?"),
                 {fabricacao, id});
    }
    void ItemCfe(qint64 idMov, const char *cst, const char *cfop, const char *pIcms, const char *qtde,
                 const char *valUn, const char *acrescimo, const char *desconto, const char *bc, const char *v)
    {
        static int item = 5000;
        ExecBind(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, cstICMS, codCfop, pICMS, qtde, "
                                "valUn, valAcrecimo, valDesconto, bcICMS, vICMS, cancelado) "
                                "VALUES (?, ?, 10, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'S')"),
                 {idMov, ++item, QLatin1String(cst), QLatin1String(cfop), QLatin1String(pIcms), QLatin1String(qtde),
                  QLatin1String(valUn), QLatin1String(acrescimo), QLatin1String(desconto), QLatin1String(bc),
                  QLatin1String(v)});
    }
    std::unique_ptr<UBlocoC::TBlocoC> Novo(const QString &perfil)
    {
        auto b = std::make_unique<UBlocoC::TBlocoC>(conexao.get());
        b->DataInicio = QDate(2024, 1, 1);
        b->DataFim = QDate(2024, 1, 31);
        b->Perffil = perfil;
        return b;
    }
};

TEST_F(BlocoCFe, PerfilAPorRegime)
{
    const QString semFab = QStringLiteral("O númeo de fabricação do MFE está em branco");
    const QString cancelado = QStringLiteral("|C800|59|02|6||||||000123456|") + Digitos1 + QStringLiteral("|||||||");
    const QString c800_8 =
        QStringLiteral("|C800|59|00|1|10012024|5,00|0,50|2,30||000000987|1234|0,50|19,25|0,25|0,60|0,00|0,00|");
    struct Case
    {
        const char *nome;
        int crt;
        QStringList linhas;
        QStringList erros;
    };
    // CRT 2 (Simples Nacional over its sub-limit) writes its CF-e with the CST like CRT 3, so the
    // stored code is origin and CST and the CST checks apply to it too.
    const QStringList linhasCst{QStringLiteral("|C001|0|"),
                                QStringLiteral("|C800|59|00|5|10012024|19,25|0,50|2,30|12345678909|000123456|") +
                                    Digitos1 + QStringLiteral("|0,50|19,25|0,25|1,89|0,00|0,00|"),
                                QStringLiteral("|C850|000|5102|0,00|10,50|10,50|1,89||"),
                                QStringLiteral("|C850|060|5405|0,00|8,75|0,00|0,00||"),
                                cancelado,
                                c800_8,
                                QStringLiteral("|C850|000|540|12,00|5,00|5,00|0,60||"),
                                QStringLiteral("|C990|8|")};
    const QStringList errosCst{
        Erro("C800", "3", QStringLiteral("O número de fabricação do MFE não é um número: 12A4")),
        Erro("C800", "4", semFab),
        Erro("C850", "1",
             QStringLiteral("Na movimentação exite um item com CST ICMS 000 que está com percentual do ICMS ZERADO.")),
        Erro("C850", "8", QStringLiteral("Inform os CFOPs."))};
    const Case cases[] = {
        {"regime normal", 3, linhasCst, errosCst},
        {"Simples Nacional over its sub-limit", 2, linhasCst, errosCst},
        {"Simples Nacional",
         1,
         {QStringLiteral("|C001|0|"),
          QStringLiteral("|C800|59|00|5|10012024|19,25|0,50|2,30|12345678909|000123456|") + Digitos1 +
              QStringLiteral("|0,50|19,25|0,25|1,89|0,00|0,00|"),
          QStringLiteral("|C850|000|5102|0,00|10,50|10,50|1,89||"),
          QStringLiteral("|C850|060|5405|18,00|8,75|0,00|0,00||"), cancelado, c800_8,
          QStringLiteral("|C850|000|540|12,00|5,00|5,00|0,60||"), QStringLiteral("|C990|8|")},
         {Erro("C800", "3", QStringLiteral("O número de fabricação do MFE não é um número: 12A4")),
          Erro("C800", "4", semFab), Erro("C850", "8", QStringLiteral("Inform os CFOPs."))}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        ::Empresa.CRT = c.crt;
        auto b = Novo(QStringLiteral("A"));
        EXPECT_EQ(b->GetStrings(), c.linhas);
        EXPECT_EQ(b->GetErros(), c.erros);
        ASSERT_EQ(b->LstC800.Count(), 3);
        // The cancelled coupon keeps its summaries in the tree though it prints none.
        EXPECT_EQ(b->LstC800[1]->LstC850.Count(), 1);
        EXPECT_EQ(b->LstC800[0]->VlCfe(), Currency::fromSql(QStringLiteral("19.25")));
    }
}

TEST_F(BlocoCFe, PerfilBPorDiaDeEquipamento)
{
    ::Empresa.CRT = 3;
    auto b = Novo(QStringLiteral("B"));
    const QStringList esperado{
        QStringLiteral("|C001|0|"),
        // The cancelled coupon 6 counts in DOC_FIM but not in the sums: it sold nothing.
        QStringLiteral("|C860|59|123456|10012024|5|6|"), QStringLiteral("|C890|000|5102|0,00|10,50|10,50|1,89||"),
        QStringLiteral("|C890|060|5405|18,00|8,75|0,00|0,00||"), QStringLiteral("|C860|59|987|10012024|1|1|"),
        QStringLiteral("|C890|000|540|12,00|5,00|5,00|0,60||"), QStringLiteral("|C990|7|")};
    EXPECT_EQ(b->GetStrings(), esperado);
    EXPECT_EQ(b->GetErros(),
              QStringList(
                  {Erro("C860", "12/01/2024", QStringLiteral("O númeo de fabricação do MFE está em branco")),
                   Erro("C860", "11/01/2024", QStringLiteral("O número de fabricação do MFE não é um número: 12A4"))}));
    // A second run rebuilds the tree instead of adding to it.
    b->LimparErros();
    EXPECT_EQ(b->GetStrings(), esperado);
    EXPECT_EQ(b->LstC860.Count(), 2);
    EXPECT_EQ(b->GetErros().size(), 2);
}

TEST_F(BlocoCFe, OutroPerfilNaoEscreveCFe)
{
    for (const char *perfil : {"C", ""}) {
        auto b = Novo(QLatin1String(perfil));
        EXPECT_EQ(b->GetStrings(), QStringList({QStringLiteral("|C001|1|"), QStringLiteral("|C990|2|")}));
        EXPECT_EQ(b->GetErros(), QStringList());
    }
}

TEST_F(BlocoCFe, LeiauteDoVerificador)
{
    // The checker's layout agrees with the lines: field counts of every CF-e register.
    const auto &l = VerificarEFD::Leiaute();
    ::Empresa.CRT = 3;
    for (const char *perfil : {"A", "B"}) {
        auto b = Novo(QLatin1String(perfil));
        for (const QString &linha : b->GetStrings()) {
            const QString reg = linha.mid(1, 4);
            ASSERT_TRUE(l.contains(reg)) << reg.toStdString();
            EXPECT_EQ(linha.count(QLatin1Char('|')) - 1, l.value(reg).campos) << linha.toStdString();
        }
    }
}

} // namespace

} // namespace Teste_uBlocoC_800
