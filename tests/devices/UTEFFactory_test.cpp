// The factory starts the client the TEF section chooses, in that client's order, with the
// pending transactions of an earlier run read back (and left alone when their sale cannot be
// checked); a failure comes back with the factory's prefix and no client. The main window's hook
// is this factory.
#include "TefTeste.h"
#include "core/Exception.h"
#include "core/UIniFile.h"
#include "devices/UDPOS.h"
#include "devices/USITEF.h"
#include "devices/UTEFFactory.h"

#include <QCoreApplication>

namespace Teste_UTEFFactory {

namespace {

class UTEFFactoryTest : public TefTeste
{
protected:
    // A pending-transactions file as a stop left it: two approved transactions.
    void ArquivoPendente()
    {
        TIniFile ini(home.filePath(QStringLiteral("ListaTransacoesEfetuadas.ini")));
        ini.WriteString(QStringLiteral("GERAL"), QStringLiteral("QTDE"), QStringLiteral("2"));
        ini.WriteString(QStringLiteral("0"), QStringLiteral("NumeroControle"), QStringLiteral("000111"));
        ini.WriteString(QStringLiteral("1"), QStringLiteral("NumeroControle"), QStringLiteral("000222"));
        ini.UpdateFile();
    }
    QStringList Chamadas(const BibliotecaTeste &b) const
    {
        QStringList out;
        for (const QString &l : b.Linhas(QStringLiteral("registro.txt"))) {
            if (l != QLatin1String("carregada") && l != QLatin1String("liberada")) {
                out << l;
            }
        }
        return out;
    }
};

TEST_F(UTEFFactoryTest, DposUndoesStartsReadsTheFileAndIdentifies)
{
    REQUIRE_TEST_DB();
    ArquivoPendente();
    struct Case
    {
        QString tipo; // as stored in the file
        QString softwareHouse;
        QString esperado;
    };
    const Case cases[] = {
        {QStringLiteral("0"), QString(), QCoreApplication::applicationName()},
        {QStringLiteral("2"), QStringLiteral("Casa do Software"), QStringLiteral("Casa do Software")},
    };
    for (const Case &c : cases) {
        QFile::remove(dpos->Arquivo(QStringLiteral("registro.txt")));
        Sql(QStringLiteral("DELETE FROM configuracoes"));
        if (!c.softwareHouse.isEmpty()) {
            Config(QStringLiteral("TEF"), QStringLiteral("NomeSoftwareHouse"), c.softwareHouse);
        }
        TIniFile cfg(ConfigFileName());
        cfg.WriteString(QStringLiteral("TEF"), QStringLiteral("Tipo"), c.tipo);
        cfg.UpdateFile();
        TConfigIni::DeleteInstance();

        std::unique_ptr<ATEF> tef = TTEFFactory::GetTTEF(*conexao);
        ASSERT_NE(nullptr, dynamic_cast<TDPOS *>(tef.get())) << c.tipo.toStdString();
        EXPECT_EQ(
            (QStringList{QStringLiteral("FinalizaTransacao"), QStringLiteral("InicializaDPOS"),
                         QStringLiteral("IdentificacaoAutomacaoComercial|%1|%2|1")
                             .arg(ATEF::FormatarTexto(c.esperado, 20), ATEF::FormatarTexto(GetFileVersion(), 20))}),
            Chamadas(*dpos))
            << c.tipo.toStdString();
        ASSERT_EQ(2, tef->GetTransacoesEfetuadas().Count());
        EXPECT_EQ(QStringLiteral("000222"), tef->GetTransacoesEfetuadas().Items(1).NumeroControle());
    }
}

TEST_F(UTEFFactoryTest, SitefIdentifiesBeforeItStartsAndWarnsOfTheTestEnvironment)
{
    REQUIRE_TEST_DB();
    ArquivoPendente();
    Empresa.CNPJ = QStringLiteral("11222333000181");
    sitef->Escrever(QStringLiteral("cenario.txt"), QStringLiteral("configura=0\npinpad=0\n"));
    TConfigIni::GetInstance()->TEF()->SetTipo(1);
    // The test store (the default store code) and the test terminal (the default terminal).
    std::unique_ptr<ATEF> tef = TTEFFactory::GetTTEF(*conexao);
    Empresa = TEmpresa();
    ASSERT_NE(nullptr, dynamic_cast<TSITEF *>(tef.get()));
    // The identification's CNPJs reach the client's configuration, so they were set first.
    EXPECT_EQ(QStringList{QStringLiteral("Configura|127.0.0.1|00000000|SE000001|0|[ParmsClient=1=11222333000181;2=]")},
              Chamadas(*sitef));
    EXPECT_EQ(2, tef->GetTransacoesEfetuadas().Count());
    ASSERT_EQ(1, presenter->shown.size());
    EXPECT_EQ(MsgFlags::Warning, presenter->shown[0].flags);
    EXPECT_TRUE(presenter->shown[0].text.contains(QStringLiteral("ambiente de teste")))
        << presenter->shown[0].text.toStdString();
    EXPECT_TRUE(ErrorLog().contains(QStringLiteral("ambiente de teste")));

    // A store and terminal of their own: no warning.
    presenter->shown.clear();
    Config(QStringLiteral("TEF"), QStringLiteral("CodigoLoja"), QStringLiteral("12345678"));
    TConfigIni::GetInstance()->TEF()->SetNumeroTerminal(QStringLiteral("AB000042"));
    tef = TTEFFactory::GetTTEF(*conexao);
    EXPECT_TRUE(presenter->shown.isEmpty());
}

// A transaction that names its sale, when the database cannot say whether that sale was
// committed (here the schema has no receivables): the start fails with the factory's prefix and
// nothing is confirmed or undone, so the next start can still end it either way.
TEST_F(UTEFFactoryTest, APendingCardWhoseSaleCannotBeCheckedIsNeitherConfirmedNorUndone)
{
    REQUIRE_TEST_DB();
    ArquivoPendente();
    TIniFile arquivo(home.filePath(QStringLiteral("ListaTransacoesEfetuadas.ini")));
    arquivo.WriteString(QStringLiteral("0"), QStringLiteral("IdVenda"), QStringLiteral("5"));
    arquivo.UpdateFile();
    TConfigIni::GetInstance()->TEF()->SetTipo(0);
    std::unique_ptr<ATEF> tef;
    try {
        tef = TTEFFactory::GetTTEF(*conexao);
        ADD_FAILURE() << "started";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("TTEFFactory.GetTTEF: "))) << e.message().toStdString();
    }
    EXPECT_EQ(nullptr, tef);
    EXPECT_EQ(QStringList(), Chamadas(*dpos));
    TListaTransacoesEfetuadas lida;
    lida.LerArquivo();
    ASSERT_EQ(2, lida.Count());
    EXPECT_EQ(5, lida.Items(0).IdVenda());
    EXPECT_FALSE(lida.Items(0).ImpressoCCD());
}

TEST_F(UTEFFactoryTest, AFailureComesBackWithThePrefixAndNoClient)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        int tipo;
        QString mensagem;
    };
    const Case cases[] = {
        {0, QStringLiteral("TTEFFactory.GetTTEF: TDPOS.FinalizaTransacao\rTransação não efetuada.")},
        {1, QStringLiteral("TTEFFactory.GetTTEF: TSITEF.InicializaDia\rNão foi possível carregar a CliSiTef: "
                           "O caminho da biblioteca não foi informado.")},
    };
    for (const Case &c : cases) {
        TTEF *tef = TConfigIni::GetInstance()->TEF();
        tef->SetTipo(c.tipo);
        tef->SetBibliotecaDPOS(QString());
        tef->SetBibliotecaSiTef(QString());
        std::unique_ptr<ATEF> cliente;
        try {
            cliente = TTEFFactory::GetTTEF(*conexao);
            ADD_FAILURE() << c.tipo;
        } catch (const Exception &e) {
            EXPECT_EQ(c.mensagem, e.message()) << c.tipo;
        }
        EXPECT_EQ(nullptr, cliente);
    }
}

} // namespace

} // namespace Teste_UTEFFactory
