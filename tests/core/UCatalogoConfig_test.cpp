// The settings-table catalogue against the real server: the catalogue's own consistency,
// defaults of missing rows by kind, exact round trips whatever the locale, scrambled and
// secret values kept out of clear text, and variable keys.
#include "ConexaoTeste.h"
#include "ConfiguracoesTeste.h"
#include "TestDatabase.h"
#include "core/Currency.h"
#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/UCatalogoConfig.h"
#include "core/UConfig.h"
#include "core/UConfiguracoes.h"
#include "core/UProtecao.h"

#include <QLocale>
#include <QSet>
#include <QSqlQuery>
#include <functional>
#include <gtest/gtest.h>

namespace Teste_UCatalogoConfig {

TEST(CatalogoConfig, HasEveryEntryOnceWithoutRegardToCase)
{
    EXPECT_EQ(Cfg::CatalogoCount, 237);
    QSet<QString> vistos;
    for (const Cfg::TConfigEntry *e : Cfg::Catalogo) {
        const QString nome =
            QString::fromUtf8(e->grupo).toUpper() + QLatin1Char('/') + QString::fromUtf8(e->chave).toUpper();
        EXPECT_FALSE(vistos.contains(nome)) << nome.toStdString();
        vistos.insert(nome);
        EXPECT_LE(QString::fromUtf8(e->grupo).size(), 50);
        EXPECT_LE(QString::fromUtf8(e->chave).size(), 50);
        EXPECT_NE(QString::fromUtf8(e->significado).trimmed(), QString()) << nome.toStdString();
        EXPECT_EQ(e->chave[0] == '\0', e->forma == Cfg::ChaveVariavel) << nome.toStdString();
    }
}

// Every written default must read back in its own kind, or the first reader would fail.
TEST(CatalogoConfig, EveryDefaultIsAValueOfItsKind)
{
    for (const Cfg::TConfigEntry *e : Cfg::Catalogo) {
        for (const char *padrao : {e->padrao, e->padrao2}) {
            if (!padrao || !*padrao) {
                continue;
            }
            const QString t = QString::fromUtf8(padrao);
            const std::string nome = std::string(e->grupo) + "/" + e->chave + " = " + padrao;
            bool ok = true;
            switch (e->tipo) {
            case Cfg::Inteiro:
                t.toInt(&ok);
                break;
            case Cfg::Codigo: // list codes are numbers, or the letters of an S/N list
                t.toInt(&ok);
                ok = ok || t == QLatin1String("S") || t == QLatin1String("N");
                break;
            case Cfg::Decimal:
                Currency::fromBrazilian(t, &ok);
                break;
            case Cfg::Booleano:
                ok = t == QLatin1String("True") || t == QLatin1String("False");
                break;
            case Cfg::FlagSN:
                ok = t == QLatin1String("S") || t == QLatin1String("N");
                break;
            case Cfg::Hora:
                ok = Datas::FromHMS(t).isValid();
                break;
            case Cfg::Data:
                ok = Datas::FromBR(t).isValid();
                break;
            default:
                break;
            }
            EXPECT_TRUE(ok) << nome;
        }
    }
}

class CatalogoConfigTest : public ConexaoFixture
{
protected:
    void prepare() override
    {
        TestDb::Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS configuracoes (grupo VARCHAR(50) NOT NULL, "
                                    "chave VARCHAR(50) NOT NULL, valor VARCHAR(500), PRIMARY KEY (grupo, chave))"));
        TestDb::Exec(QStringLiteral("DELETE FROM configuracoes"));
        SetProtectionKey(QByteArray(32, 'k'));
    }
};

TEST_F(CatalogoConfigTest, MissingRowsGiveTheCatalogueDefaultOfEachKind)
{
    REQUIRE_TEST_DB();
    TConexao &c = *conexao;
    const QDate hoje = QDate::currentDate();
    const QDate inicioMes(hoje.year(), hoje.month(), 1);
    struct Case
    {
        const char *nome;
        std::function<QVariant()> ler;
        QVariant esperado;
    };
    const Case cases[] = {
        {"Boolean True", [&] { return QVariant(CfgBool(c, Cfg::InfoGeral_BloquearEstoqueNegativo)); }, true},
        {"Boolean False", [&] { return QVariant(CfgBool(c, Cfg::NFCe_ativado)); }, false},
        {"VORQ Boolean", [&] { return QVariant(CfgBool(c, Cfg::VORQ_InformarCancelamentos)); }, true},
        {"S/N", [&] { return QVariant(CfgBool(c, Cfg::Estoque_MODULO_PRODUCAO)); }, false},
        {"Integer UniNFe", [&] { return QVariant(CfgInt(c, Cfg::NFe_EmissorNFe)); }, 1},
        {"Integer negative", [&] { return QVariant(CfgInt(c, Cfg::InfoGeral_IBPTaxSemestre)); }, -1},
        {"Integer no value",
         [&] {
             return QVariant(CfgInt(c, {Cfg::MYSQL_VERSAO_BD_tabela, QStringLiteral("pets")}));
         },
         0},
        {"Code as number", [&] { return QVariant(CfgInt(c, Cfg::InfoGeral_tpEmissao)); }, 1},
        {"Code empty as number", [&] { return QVariant(CfgInt(c, Cfg::InfoGeral_codContasCaixaVenda)); }, 0},
        {"Code", [&] { return QVariant(CfgCode(c, Cfg::NFCe_cfop)); }, QStringLiteral("5102")},
        {"Decimal none typed", [&] { return QVariant::fromValue(CfgDecimal(c, Cfg::internacao_valor_calcao)); },
         QVariant::fromValue(Currency())},
        {"Decimal explicit",
         [&] { return QVariant::fromValue(CfgDecimal(c, Cfg::internacao_valor_calcao, Currency(700))); },
         QVariant::fromValue(Currency(700))},
        {"Decimal zero", [&] { return QVariant::fromValue(CfgDecimal(c, Cfg::contas_juros)); },
         QVariant::fromValue(Currency())},
        {"Text", [&] { return QVariant(CfgText(c, Cfg::InfoGeral_FormatoSubPastas)); }, QStringLiteral("yyyymm")},
        {"Text accented", [&] { return QVariant(CfgText(c, Cfg::InfoGeral_motivoContingencia)); },
         QStringLiteral("SEFAZ indisponível")},
        {"Text second reader", [&] { return QVariant(CfgText(c, Cfg::InfoGeral_motivoContingencia, CfgPadrao2)); },
         QString()},
        {"Text explicit", [&] { return QVariant(CfgText(c, Cfg::fortes_estabele, QStringLiteral("0001"))); },
         QStringLiteral("0001")},
        {"Text program folder", [&] { return QVariant(CfgText(c, Cfg::SAT_Sat_DiretorioXML)); }, ProgramFolder()},
        {"Product group", [&] { return QVariant(CfgText(c, Cfg::ZUVO_VersaoAtual, CfgPadrao2)); },
         QStringLiteral("0.0.0.0")},
        {"Label screen", [&] { return QVariant(CfgInt(c, Cfg::Etiqueta_largura)); }, 10},
        {"Label printing", [&] { return QVariant(CfgInt(c, Cfg::Etiqueta_largura, CfgPadrao2)); }, 30},
        {"Label printing Boolean", [&] { return QVariant(CfgBool(c, Cfg::Etiqueta_inverter, CfgPadrao2)); }, false},
        {"Time", [&] { return QVariant(CfgTime(c, Cfg::InfoGeral_primeiroAgendamento)); }, QTime(8, 0)},
        {"Date empty", [&] { return QVariant(CfgDate(c, Cfg::Backup_data).isNull()); }, true},
        {"Date today", [&] { return QVariant(CfgDate(c, Cfg::vendas_DataVencimentoComissao)); }, hoje},
        {"Date previous month start", [&] { return QVariant(CfgDate(c, Cfg::fortes_dtInicio)); },
         inicioMes.addMonths(-1)},
        {"Date previous month end", [&] { return QVariant(CfgDate(c, Cfg::fortes_dtFim)); }, inicioMes.addDays(-1)},
        {"Moment yesterday", [&] { return QVariant(CfgDateTime(c, Cfg::Etiqueta_UltimaAtualizacao)); },
         QDateTime(hoje.addDays(-1), QTime(0, 0))},
        {"Scrambled", [&] { return QVariant(CfgText(c, Cfg::InfoGeral_SenhaDesconto)); }, QString()},
        {"Secret", [&] { return QVariant(CfgText(c, Cfg::Email_SenhaEmail)); }, QString()},
        {"Secret port", [&] { return QVariant(CfgInt(c, Cfg::Email_PortaEmail)); }, 587},
        {"Search dialog",
         [&] {
             return QVariant(CfgBool(c, {Cfg::Concultas_consulta, QStringLiteral("frmX_1_Busca")}));
         },
         false},
        {"infCpl CRT 1", [&] { return QVariant(CfgInfCplNFe(c, 1).startsWith(QStringLiteral("EMPRESA OPTANTE"))); },
         true},
        {"infCpl CRT 3", [&] { return QVariant(CfgInfCplNFe(c, 3)); }, QString()},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(k.ler(), k.esperado) << k.nome;
    }
    EXPECT_TRUE(CfgInfCplNFe(c, 1).contains(QStringLiteral("NÃO GERA DIREITO A CRÉDITO FISCAL DE ICMS.")));
    EXPECT_EQ(CfgInfCplNFe(c, 1).count(QStringLiteral("\r\n")), 1);
    EXPECT_LE(qAbs(CfgDateTime(c, Cfg::InfoGeral_dhEntradaContingencia).secsTo(QDateTime::currentDateTime())), 5);
    EXPECT_EQ(TestDb::ConfigRowCount(), 0); // reading writes nothing
}

TEST_F(CatalogoConfigTest, EachKindRoundTripsWhateverTheLocale)
{
    REQUIRE_TEST_DB();
    TConexao &c = *conexao;
    struct Case
    {
        const char *nome;
        const Cfg::TConfigEntry &entrada;
        std::function<void()> gravar;
        std::function<QVariant()> ler;
        QVariant lido;
        QString gravado;
    };
    const QDateTime momento(QDate(2024, 3, 5), QTime(14, 7, 9));
    const Case cases[] = {
        {"Text", Cfg::vendas_ObsAdicional,
         [&] { SetCfgText(c, Cfg::vendas_ObsAdicional, QStringLiteral("Ração 'São' \\ João")); },
         [&] { return QVariant(CfgText(c, Cfg::vendas_ObsAdicional)); }, QStringLiteral("Ração 'São' \\ João"),
         QStringLiteral("Ração 'São' \\ João")},
        {"Integer", Cfg::NFe_TimeOut, [&] { SetCfgInt(c, Cfg::NFe_TimeOut, -30000); },
         [&] { return QVariant(CfgInt(c, Cfg::NFe_TimeOut)); }, -30000, QStringLiteral("-30000")},
        {"Decimal", Cfg::contas_multa, [&] { SetCfgDecimal(c, Cfg::contas_multa, Currency::fromRaw(-12345)); },
         [&] { return QVariant::fromValue(CfgDecimal(c, Cfg::contas_multa)); },
         QVariant::fromValue(Currency::fromRaw(-12345)), QStringLiteral("-1,2345")},
        {"Decimal large", Cfg::internacao_valor_calcao,
         [&] { SetCfgDecimal(c, Cfg::internacao_valor_calcao, Currency::fromRaw(123456789)); },
         [&] { return QVariant::fromValue(CfgDecimal(c, Cfg::internacao_valor_calcao)); },
         QVariant::fromValue(Currency::fromRaw(123456789)), QStringLiteral("12345,6789")},
        {"Boolean", Cfg::InfoGeral_BloquearEstoqueNegativo,
         [&] { SetCfgBool(c, Cfg::InfoGeral_BloquearEstoqueNegativo, false); },
         [&] { return QVariant(CfgBool(c, Cfg::InfoGeral_BloquearEstoqueNegativo)); }, false, QStringLiteral("False")},
        {"S/N", Cfg::Estoque_CALCULAR_PRODUCAO_PROPRIA,
         [&] { SetCfgBool(c, Cfg::Estoque_CALCULAR_PRODUCAO_PROPRIA, true); },
         [&] { return QVariant(CfgBool(c, Cfg::Estoque_CALCULAR_PRODUCAO_PROPRIA)); }, true, QStringLiteral("S")},
        {"Code", Cfg::InfoGeral_idPrecoPadraoVenda,
         [&] { SetCfgCode(c, Cfg::InfoGeral_idPrecoPadraoVenda, QStringLiteral("T")); },
         [&] { return QVariant(CfgCode(c, Cfg::InfoGeral_idPrecoPadraoVenda)); }, QStringLiteral("T"),
         QStringLiteral("T")},
        {"Code number", Cfg::OS_status, [&] { SetCfgInt(c, Cfg::OS_status, 12); },
         [&] { return QVariant(CfgInt(c, Cfg::OS_status)); }, 12, QStringLiteral("12")},
        {"Time", Cfg::InfoGeral_ultimoAgendamento,
         [&] { SetCfgTime(c, Cfg::InfoGeral_ultimoAgendamento, QTime(19, 30)); },
         [&] { return QVariant(CfgTime(c, Cfg::InfoGeral_ultimoAgendamento)); }, QTime(19, 30),
         QStringLiteral("19:30:00")},
        {"Date", Cfg::Backup_data, [&] { SetCfgDate(c, Cfg::Backup_data, QDate(2024, 3, 5)); },
         [&] { return QVariant(CfgDate(c, Cfg::Backup_data)); }, QDate(2024, 3, 5), QStringLiteral("05/03/2024")},
        {"Moment", Cfg::InfoGeral_dhEntradaContingencia,
         [&] { SetCfgDateTime(c, Cfg::InfoGeral_dhEntradaContingencia, momento); },
         [&] { return QVariant(CfgDateTime(c, Cfg::InfoGeral_dhEntradaContingencia)); }, momento,
         QStringLiteral("05/03/2024 14:07:09")},
        {"Secret", Cfg::Regarga_SenhaPrimaria,
         [&] { SetCfgText(c, Cfg::Regarga_SenhaPrimaria, QStringLiteral("r3c@rga")); },
         [&] { return QVariant(CfgText(c, Cfg::Regarga_SenhaPrimaria)); }, QStringLiteral("r3c@rga"), QString()},
    };
    for (const QLocale &locale :
         {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Portuguese, QLocale::Brazil)}) {
        QLocale::setDefault(locale);
        for (const Case &k : cases) {
            k.gravar();
            c.Commit(); // so the second connection sees it
            EXPECT_EQ(k.ler(), k.lido) << k.nome;
            const QString gravado = TestDb::StoredConfig(QString::fromUtf8(k.entrada.grupo).toUpper(),
                                                   QString::fromUtf8(k.entrada.chave).toUpper())
                                        .toString();
            if (k.entrada.tipo == Cfg::Segredo) {
                EXPECT_FALSE(gravado.contains(k.lido.toString())) << gravado.toStdString();
            } else {
                EXPECT_EQ(gravado, k.gravado) << k.nome;
            }
        }
    }
    QLocale::setDefault(QLocale::system());
}

TEST_F(CatalogoConfigTest, ScrambledPasswordsAreNotKeptInClear)
{
    REQUIRE_TEST_DB();
    const QString senha = QStringLiteral("Libera#2024!");
    SetCfgText(*conexao, Cfg::InfoGeral_SenhaCliente, senha, true);
    const QString gravado = TestDb::StoredConfig(QStringLiteral("INFOGERAL"), QStringLiteral("SENHACLIENTE")).toString();
    EXPECT_NE(gravado, senha);
    EXPECT_FALSE(gravado.contains(QStringLiteral("Libera")));
    EXPECT_EQ(gravado, ScrambleText(senha, GetScrambleKey(), 2));
    EXPECT_EQ(CfgText(*conexao, Cfg::InfoGeral_SenhaCliente), senha);
    // What another workstation of the same installation wrote reads the same.
    QSqlQuery q(TestDb::Database());
    q.prepare(QStringLiteral("UPDATE configuracoes SET valor = ? WHERE chave = 'SENHACLIENTE'"));
    q.addBindValue(ScrambleText(QStringLiteral("outra"), GetScrambleKey(), 2));
    ASSERT_TRUE(q.exec());
    EXPECT_EQ(CfgText(*conexao, Cfg::InfoGeral_SenhaCliente), QStringLiteral("outra"));
}

TEST_F(CatalogoConfigTest, RowsWrittenInAnyCaseAreTheCatalogueRows)
{
    REQUIRE_TEST_DB();
    TestDb::Exec(QStringLiteral("INSERT INTO configuracoes VALUES ('NFE', 'ESTOQUEPADRAOENT', '3'), "
                                "('INFOGERAL', 'BLOQUEARESTOQUENEGATIVO', 'false'), ('MYSQL', 'VERSAO_BD_PETS', '7'), "
                                "('CONTAS', 'JUROS', '0.5'), ('ESTOQUE', 'MODULO_PRODUCAO', 's')"));
    EXPECT_EQ(CfgInt(*conexao, Cfg::NFe_EstoquePadraoEnt), 3);
    EXPECT_FALSE(CfgBool(*conexao, Cfg::InfoGeral_BloquearEstoqueNegativo));
    EXPECT_EQ(CfgInt(*conexao, {Cfg::MYSQL_VERSAO_BD_tabela, QStringLiteral("pets")}), 7);
    // A point alone, from a workstation with a point locale, is a decimal point.
    EXPECT_EQ(CfgDecimal(*conexao, Cfg::contas_juros), Currency::fromRaw(5000));
    EXPECT_TRUE(CfgBool(*conexao, Cfg::Estoque_MODULO_PRODUCAO));

    SetCfgText(*conexao, Cfg::ZUVO_VersaoAtual, QStringLiteral("1.2.3.4"), true);
    EXPECT_EQ(TestDb::StoredConfig(GetProductCode().toUpper(), QStringLiteral("VERSAOATUAL")).toString(),
              QStringLiteral("1.2.3.4"));
    SetCfgBool(*conexao, {Cfg::Concultas_consulta, QStringLiteral("frmPessoas_3_Busca")}, true, true);
    EXPECT_EQ(TestDb::StoredConfig(QStringLiteral("CONCULTAS"), QStringLiteral("FRMPESSOAS_3_BUSCA")).toString(),
              QStringLiteral("True"));
    EXPECT_FALSE(CfgBool(*conexao, {Cfg::Concultas_consulta, QStringLiteral("frmPessoas_4_Busca")}));
}

TEST_F(CatalogoConfigTest, BadTextsAndMisusedEntriesRaise)
{
    REQUIRE_TEST_DB();
    TestDb::Exec(QStringLiteral("INSERT INTO configuracoes VALUES ('NFE', 'TIMEOUT', 'quinze'), "
                                "('NFE', 'HTTPINDY', 'talvez'), ('INFOGERAL', 'PRIMEIROAGENDAMENTO', '25:99'), "
                                "('BACKUP', 'DATA', '31/02/2024'), ('CONTAS', 'MULTA', 'dois')"));
    EXPECT_THROW(CfgInt(*conexao, Cfg::NFe_TimeOut), EConvertError);
    EXPECT_THROW(CfgBool(*conexao, Cfg::NFe_httpIndy), EConvertError);
    EXPECT_THROW(CfgTime(*conexao, Cfg::InfoGeral_primeiroAgendamento), EConvertError);
    EXPECT_THROW(CfgDate(*conexao, Cfg::Backup_data), EConvertError);
    EXPECT_THROW(CfgDecimal(*conexao, Cfg::contas_multa), EConvertError);
    // The wrong reader, writer or key form is a fault of the caller, not a value.
    EXPECT_THROW(CfgInt(*conexao, Cfg::NFe_httpIndy), Exception);
    EXPECT_THROW(SetCfgBool(*conexao, Cfg::NFe_TimeOut, true), Exception);
    EXPECT_THROW(SetCfgText(*conexao, Cfg::contas_multa, QStringLiteral("1")), Exception);
    EXPECT_THROW(CfgBool(*conexao, Cfg::Concultas_consulta), Exception);
    EXPECT_THROW(CfgText(*conexao, {Cfg::NFe_TimeOut, QStringLiteral("x")}), Exception);
    EXPECT_THROW(CfgText(*conexao, {Cfg::IMPRESSORAMATRICIAL_impressora, QString()}), Exception);
    EXPECT_EQ(TestDb::ConfigRowCount(), 5);
}

} // namespace Teste_UCatalogoConfig
