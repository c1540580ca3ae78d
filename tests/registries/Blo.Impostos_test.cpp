// The tax rules against the real server: the one rule of a CFOP, the entry and exit rules of an
// NCM in that order, the counts that are refused with their messages, the two kinds of rule
// never found by the other's lookup, codes holding quotes, percent signs and backslashes matched
// as written, and a rule written through the table access read back column for column.
#include "ConexaoTeste.h"
#include "ModeloTeste.h"
#include "TestDatabase.h"
#include "core/UConexao.h"
#include "database/UDB.h"
#include "database/UDefGrupoEmpresa.h"
#include "database/UDefGrupoSistema.h"
#include "registries/Blo.Impostos.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>

namespace Teste_Blo_Impostos {

namespace {

const QString DivergeDeUm = QStringLiteral("A quantidade de registros de impostos encontrada diverge de um.");
const QString DivergeDeDois = QStringLiteral("A quantidade de registros de impostos encontrada diverge de dois.");

class ImpostosBloTest : public ::testing::Test
{
protected:
    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_imp"); }

    static void TearDownTestSuite()
    {
        if (TestDb::Available() && criadas) {
            TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(Schema()));
            criadas = false;
        }
    }

    void SetUp() override
    {
        if (!TestDb::Available()) {
            return;
        }
        if (!criadas) {
            TDB db;
            PrepararModeloTeste(db, Schema());
            DefConfiguracoes(db);
            DefImpostos(db);
            db.CriarDB();
            criadas = true;
        }
        conexao = MakeTestConexao();
        conexao->Database = Schema();
        conexao->Connect();
        Exec(QStringLiteral("DELETE FROM impostos"));
        blo = std::make_unique<TImpostosBlo>(conexao.get());
    }

    // The rows of each test stay in its transaction, undone afterwards.
    void TearDown() override
    {
        blo.reset();
        if (conexao && conexao->Connected()) {
            conexao->Rollback();
        }
    }

    void Exec(const QString &sql)
    {
        QSqlQuery q(conexao->Db());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }

    // A rule by CFOP (operacao empty) or by NCM, with its ICMS rate as a mark.
    void Regra(int id, const QString &cfop, const QString &ncm, const QString &operacao, const char *pICMS)
    {
        QSqlQuery q(conexao->Db());
        ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO impostos (idImposto, codCfop, codNcm, operacao, pICMS) "
                                             "VALUES (?, ?, ?, ?, ?)")));
        q.addBindValue(id);
        q.addBindValue(cfop.isEmpty() ? QVariant() : QVariant(cfop));
        q.addBindValue(ncm.isEmpty() ? QVariant() : QVariant(ncm));
        q.addBindValue(operacao.isEmpty() ? QVariant() : QVariant(operacao));
        q.addBindValue(QString::fromLatin1(pICMS));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    void PorCfop(int id, const QString &cfop, const char *pICMS = "18.00") { Regra(id, cfop, {}, {}, pICMS); }
    void PorNcm(int id, const QString &ncm, const QString &operacao, const char *pICMS = "18.00")
    {
        Regra(id, {}, ncm, operacao, pICMS);
    }

    // "<id>:<operacao>" of each row of a list result, in order.
    static QStringList Linhas(const TReturnObjLst<TImpostosDto> &r)
    {
        QStringList out;
        for (qsizetype i = 0; r.Value && i < r.Value->Count(); ++i) {
            const TImpostosDto *d = r.Value->Items(i);
            out << QString::number(d->IdImposto.Value()) + QLatin1Char(':') + d->Operacao.Value();
        }
        return out;
    }

    static inline bool criadas = false;
    std::unique_ptr<TConexao> conexao;
    std::unique_ptr<TImpostosBlo> blo;
};

TEST_F(ImpostosBloTest, SelectByCfopGivesTheOneRuleToTheCaller)
{
    REQUIRE_TEST_DB();
    PorCfop(1, QStringLiteral("5102"), "12.00");
    PorCfop(2, QStringLiteral("5405"), "18.00");

    TReturnCustom<TImpostosDto> r = blo->SelectByCfop(QStringLiteral("5102"));
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    ASSERT_TRUE(r.Value);
    EXPECT_TRUE(r.Mensage.isEmpty());
    EXPECT_EQ(1, r.Value->IdImposto.Value());
    EXPECT_EQ(QStringLiteral("5102"), r.Value->CodCfop.Value());
    EXPECT_TRUE(r.Value->CodNcm.IsNull());
    EXPECT_TRUE(r.Value->Operacao.IsNull());
    EXPECT_EQ(Currency(12), r.Value->PICMS.Value());
    EXPECT_EQ(TState::Ready, r.Value->State());
    // The caller's object outlives the table access and its list.
    std::shared_ptr<TImpostosDto> regra = r.Value;
    r.Clear();
    blo.reset();
    EXPECT_EQ(QStringLiteral("5102"), regra->CodCfop.Value());
}

TEST_F(ImpostosBloTest, SelectByCfopRefusesNoRuleAndTwoRules)
{
    REQUIRE_TEST_DB();
    PorCfop(1, QStringLiteral("5102"));
    PorCfop(2, QStringLiteral("5102"));
    PorCfop(3, QStringLiteral("5405"));
    for (const char *cfop : {"5102", "1102", ""}) {
        const TReturnCustom<TImpostosDto> r = blo->SelectByCfop(QString::fromLatin1(cfop));
        EXPECT_TRUE(r.HasError) << cfop;
        EXPECT_FALSE(r.Value) << cfop;
        EXPECT_EQ(DivergeDeUm, r.Mensage) << cfop;
    }
}

TEST_F(ImpostosBloTest, SelectByNcmGivesNoneOneOrTheEntryRuleBeforeTheExitRule)
{
    REQUIRE_TEST_DB();
    PorNcm(1, QStringLiteral("23091000"), QStringLiteral("S"));
    // Inserted exit first: the order comes from the lookup, not from the keys.
    PorNcm(2, QStringLiteral("30049099"), QStringLiteral("S"));
    PorNcm(3, QStringLiteral("30049099"), QStringLiteral("E"));

    struct Case
    {
        const char *ncm;
        QStringList linhas;
    };
    const Case cases[] = {
        {"01012100", {}},
        {"23091000", {QStringLiteral("1:S")}},
        {"30049099", {QStringLiteral("3:E"), QStringLiteral("2:S")}},
    };
    for (const Case &c : cases) {
        const TReturnObjLst<TImpostosDto> r = blo->SelectByNcm(QString::fromLatin1(c.ncm));
        ASSERT_FALSE(r.HasError) << c.ncm << ": " << r.Mensage.toStdString();
        ASSERT_TRUE(r.Value) << c.ncm;
        EXPECT_EQ(c.linhas, Linhas(r)) << c.ncm;
    }
}

TEST_F(ImpostosBloTest, SelectByNcmRefusesThreeRules)
{
    REQUIRE_TEST_DB();
    PorNcm(1, QStringLiteral("30049099"), QStringLiteral("E"));
    PorNcm(2, QStringLiteral("30049099"), QStringLiteral("S"));
    PorNcm(3, QStringLiteral("30049099"), QStringLiteral("S"));
    const TReturnObjLst<TImpostosDto> r = blo->SelectByNcm(QStringLiteral("30049099"));
    EXPECT_TRUE(r.HasError);
    EXPECT_FALSE(r.Value);
    EXPECT_EQ(DivergeDeDois, r.Mensage);
}

TEST_F(ImpostosBloTest, AReadFailureGivesTheListsMessage)
{
    REQUIRE_TEST_DB();
    Exec(QStringLiteral("RENAME TABLE impostos TO impostos_fora"));
    const TReturnCustom<TImpostosDto> cfop = blo->SelectByCfop(QStringLiteral("5102"));
    const TReturnObjLst<TImpostosDto> ncm = blo->SelectByNcm(QStringLiteral("30049099"));
    Exec(QStringLiteral("RENAME TABLE impostos_fora TO impostos"));
    for (const QString &m : {cfop.Mensage, ncm.Mensage}) {
        EXPECT_TRUE(m.startsWith(QStringLiteral("impostos: "))) << m.toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("doesn't exist"))) << m.toStdString();
    }
    EXPECT_TRUE(cfop.HasError);
    EXPECT_FALSE(cfop.Value);
    EXPECT_TRUE(ncm.HasError);
    EXPECT_FALSE(ncm.Value);
}

TEST_F(ImpostosBloTest, ARuleOfOneKindIsNeverFoundByTheOtherLookup)
{
    REQUIRE_TEST_DB();
    PorCfop(1, QStringLiteral("5102"));
    PorNcm(2, QStringLiteral("5405"), QStringLiteral("S"));

    const TReturnCustom<TImpostosDto> ncmComoCfop = blo->SelectByCfop(QStringLiteral("5405"));
    EXPECT_TRUE(ncmComoCfop.HasError);
    EXPECT_EQ(DivergeDeUm, ncmComoCfop.Mensage);

    const TReturnObjLst<TImpostosDto> cfopComoNcm = blo->SelectByNcm(QStringLiteral("5102"));
    ASSERT_FALSE(cfopComoNcm.HasError) << cfopComoNcm.Mensage.toStdString();
    EXPECT_EQ(0, cfopComoNcm.Value->Count());
}

TEST_F(ImpostosBloTest, CodesWithQuotesPercentSignsAndBackslashesAreMatchedAsWritten)
{
    REQUIRE_TEST_DB();
    PorCfop(1, QStringLiteral("5'%\\"), "7.00");
    PorCfop(2, QStringLiteral("5102"), "12.00");
    PorNcm(3, QStringLiteral("3'%_"), QStringLiteral("E"));
    PorNcm(4, QStringLiteral("30049099"), QStringLiteral("S"));

    const TReturnCustom<TImpostosDto> exato = blo->SelectByCfop(QStringLiteral("5'%\\"));
    ASSERT_FALSE(exato.HasError) << exato.Mensage.toStdString();
    EXPECT_EQ(1, exato.Value->IdImposto.Value());
    EXPECT_EQ(QStringLiteral("5'%\\"), exato.Value->CodCfop.Value());

    for (const char *cfop : {"5%", "%", "5'", "' OR '1'='1", "5102' OR codCfop IS NULL OR '"}) {
        const TReturnCustom<TImpostosDto> r = blo->SelectByCfop(QString::fromLatin1(cfop));
        EXPECT_TRUE(r.HasError) << cfop;
        EXPECT_EQ(DivergeDeUm, r.Mensage) << cfop;
    }

    EXPECT_EQ(QStringList{QStringLiteral("3:E")}, Linhas(blo->SelectByNcm(QStringLiteral("3'%_"))));
    for (const char *ncm : {"%", "3%", "3'%", "' OR '1'='1"}) {
        const TReturnObjLst<TImpostosDto> r = blo->SelectByNcm(QString::fromLatin1(ncm));
        ASSERT_FALSE(r.HasError) << ncm << ": " << r.Mensage.toStdString();
        EXPECT_EQ(0, r.Value->Count()) << ncm;
    }
}

TEST_F(ImpostosBloTest, ARulePostedThroughTheTableAccessReadsBackColumnForColumn)
{
    REQUIRE_TEST_DB();
    TImpostosDto nova;
    for (const TDtoProperty &p : nova.Properties()) {
        if (p.Field->KeyField() != TKeyField::AutoInc) {
            EXPECT_TRUE(p.Field->IsNull()) << p.Name.toStdString();
        }
    }
    nova.CodCfop.SetValue(QStringLiteral("6102"));
    nova.CstICMS.SetValue(QStringLiteral("000"));
    nova.PRedICMS.SetValue(Currency::fromSql(QStringLiteral("10.5")));
    nova.PICMS.SetValue(Currency(12));
    nova.PAgrICMSST.SetValue(Currency(40));
    nova.PRedICMSST.SetValue(Currency::fromSql(QStringLiteral("20.25")));
    nova.PICMSST.SetValue(Currency(18));
    nova.CstPIS.SetValue(QStringLiteral("01"));
    nova.PPIS.SetValue(Currency::fromSql(QStringLiteral("1.65")));
    nova.IdNatReceitaPIS.SetValue(7);
    nova.NatReceitaPIS.SetValue(QStringLiteral("101"));
    nova.NatComtribuicaoEstPIS.SetValue(QStringLiteral("01"));
    nova.NatCreditoEstPIS.SetValue(QStringLiteral("101"));
    nova.CstCOFINS.SetValue(QStringLiteral("02"));
    nova.PCOFINS.SetValue(Currency::fromSql(QStringLiteral("7.6")));
    nova.IdNatReceitaCOFINS.SetValue(8);
    nova.NatReceitaCOFINS.SetValue(QStringLiteral("102"));
    nova.NatComtribuicaoEstCOFINS.SetValue(QStringLiteral("02"));
    nova.NatCreditoEstCOFINS.SetValue(QStringLiteral("102"));
    nova.CstIPI.SetValue(QStringLiteral("50"));
    nova.PIPI.SetValue(Currency::fromSql(QStringLiteral("999.99")));
    blo->SetDto(&nova);
    const TReturnBoolean gravou = blo->Post();
    ASSERT_FALSE(gravou.HasError) << gravou.Mensage.toStdString();
    EXPECT_GT(nova.IdImposto.Value(), 0);

    const TReturnCustom<TImpostosDto> lida = blo->SelectByCfop(QStringLiteral("6102"));
    ASSERT_FALSE(lida.HasError) << lida.Mensage.toStdString();
    const QList<TDtoProperty> &a = nova.Properties();
    const QList<TDtoProperty> &b = lida.Value->Properties();
    ASSERT_EQ(24, a.size());
    ASSERT_EQ(a.size(), b.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a.at(i).Field->IsNull(), b.at(i).Field->IsNull()) << a.at(i).Name.toStdString();
        EXPECT_EQ(a.at(i).Field->GetValueToSQL(), b.at(i).Field->GetValueToSQL()) << a.at(i).Name.toStdString();
    }

    // Changed and deleted by its key.
    lida.Value->PICMS.SetValue(Currency(7));
    blo->SetDto(lida.Value.get());
    ASSERT_FALSE(blo->Post().HasError);
    EXPECT_EQ(Currency(7), blo->SelectByCfop(QStringLiteral("6102")).Value->PICMS.Value());
    lida.Value->SetForDeleting();
    ASSERT_FALSE(blo->Post().HasError);
    EXPECT_EQ(DivergeDeUm, blo->SelectByCfop(QStringLiteral("6102")).Mensage);
}

} // namespace

} // namespace Teste_Blo_Impostos
