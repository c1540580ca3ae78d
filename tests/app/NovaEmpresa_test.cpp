// A second company made from "Manutenção" > "Nova Empresa" of the started program: one screen
// proposes the database's name from the company's, refuses bad or taken names before anything is
// written, writes the company file pointing to a new database made with the system's tables, and
// the next start, choosing the company by its name, opens it at the first administrator.
#include "ProgramaTeste.h"
#include "core/FileUtils.h"
#include "core/UConfig.h"
#include "core/UIniFile.h"
#include "core/ui/ComboBoxEx2.h"
#include "database/ui/UfrmSelecaoEmpresa.h"
#include "shell/USenhaSuporte.h"
#include "shell/ui/UfrmNovaEmpresa.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QTimer>

namespace Teste_NovaEmpresa {

using namespace ProgramaTeste;

namespace {

class NovaEmpresa_Fixture : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        arquivoAtual = ConfigFileName();
        TfrmNovaEmpresa::Reiniciar = [this] {
            ++reinicios;
            return true;
        };
    }
    void TearDown() override
    {
        TfrmNovaEmpresa::Reiniciar = {};
        for (const QString &b : bancos) {
            TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(b));
        }
        for (const QString &a : Arquivos()) {
            if (QFileInfo(a) != QFileInfo(arquivoAtual)) {
                QFile::remove(a);
            }
        }
        QFile::remove(TfrmSelecaoEmpresa::ArquivoEscolhaLembrada());
        TIniFile atual(arquivoAtual);
        atual.DeleteKey(QStringLiteral("InfoGeral"), QStringLiteral("NomeEmpresa"));
        atual.UpdateFile();
        TConfigIni::DeleteInstance();
        SetConfigFileName(arquivoAtual);
        Fixture::TearDown();
    }

    static QStringList Arquivos()
    {
        QStringList l = TfrmSelecaoEmpresa::ListarArquivosCfg(ProgramFolder());
        l.sort();
        return l;
    }
    static bool BancoExiste(const QString &banco)
    {
        return Valor(QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '%1'")
                         .arg(banco))
                   .toInt() > 0;
    }
    // A database name of this test program's own (the server is shared with other programs).
    QString Banco(const char *sufixo)
    {
        const QString b = Schema() + QLatin1Char('_') + QLatin1String(sufixo);
        bancos << b;
        return b;
    }
    TfrmNovaEmpresa *Abrir()
    {
        Menu("NovaEmpresa1");
        return Tela<TfrmNovaEmpresa>();
    }
    // Typed key by key, accents included (one key event per character, as a keyboard sends it).
    static void Tecla(QWidget *janela, const char *nome, const QString &texto)
    {
        auto *e = janela->findChild<QLineEdit *>(QString::fromLatin1(nome));
        ASSERT_NE(nullptr, e) << nome;
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        for (const QChar c : texto) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(e, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(e, &release);
        }
    }
    void Preenche(TfrmNovaEmpresa *t, const QString &nome, const QString &banco)
    {
        Tecla(t, "edtNome", nome);
        Tecla(t, "edtBanco", banco);
    }
    void Cria(TfrmNovaEmpresa *t)
    {
        presenter->shown.clear();
        QTest::mouseClick(t->findChild<QPushButton *>(QStringLiteral("btnCriar")), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    QString Ultima() const { return presenter->shown.empty() ? QString() : presenter->shown.back().text; }

    QString arquivoAtual;
    QStringList bancos;
    int reinicios = 0;
};

TEST_F(NovaEmpresa_Fixture, TheDatabaseNameFollowsTheCompanyNameUntilTyped)
{
    TfrmNovaEmpresa *t = Abrir();
    ASSERT_NE(nullptr, t);
    auto *banco = t->findChild<QLineEdit *>(QStringLiteral("edtBanco"));
    ASSERT_NE(nullptr, banco);
    struct Case
    {
        const char *nome;
        const char *banco;
    };
    const Case cases[] = {
        {"Pet Centro", "pet_centro"},
        {"Clínica São João 2", "clinica_sao_joao_2"},
        {"  Banho & Tosa!! ", "banho_tosa"},
        {"Ação-Veterinária", "acao_veterinaria"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        Tecla(t, "edtNome", QString::fromUtf8(c.nome));
        EXPECT_EQ(QString::fromLatin1(c.banco), banco->text());
    }
    Digita(t, "edtBanco", QStringLiteral("meu_banco"));
    Digita(t, "edtNome", QStringLiteral("Outra Loja"));
    EXPECT_EQ(QStringLiteral("meu_banco"), banco->text());
}

// Each refusal is said before anything is written: no company file, no database.
TEST_F(NovaEmpresa_Fixture, BadOrTakenNamesAreRefusedBeforeAnythingIsWritten)
{
    // A company of the folder, and a database of the server no company points to.
    const QString outroBanco = Banco("norte");
    {
        TIniFile norte(QDir(ProgramFolder()).filePath(GetProductCode() + QStringLiteral(" Norte.cfg")));
        norte.WriteString(QStringLiteral("InfoGeral"), QStringLiteral("NomeEmpresa"), QStringLiteral("Loja Norte"));
        norte.WriteString(QStringLiteral("Servidor"), QStringLiteral("Database"),
                          ScrambleText(outroBanco, GetScrambleKey(), 2));
        norte.UpdateFile();
    }
    const QString existente = Banco("existente");
    TestDb::Exec(QStringLiteral("CREATE DATABASE `%1`").arg(existente));
    const QString livre = Banco("livre");

    struct Case
    {
        QString nome;
        QString banco;
        const char *mensagem;
    };
    const Case cases[] = {
        {QString(), livre, "Informe o nome da empresa."},
        {QStringLiteral("   "), livre, "Informe o nome da empresa."},
        {QStringLiteral("Loja/Sul"), livre, "O nome da empresa não pode ter os caracteres"},
        {QStringLiteral("..\\Sul"), livre, "O nome da empresa não pode ter os caracteres"},
        {QStringLiteral("Loja Sul"), QString(), "Informe o nome do banco de dados."},
        {QStringLiteral("Loja Sul"), QStringLiteral("Loja_Sul"), "só letras minúsculas sem acento"},
        {QStringLiteral("Loja Sul"), QStringLiteral("loja-sul"), "só letras minúsculas sem acento"},
        {QStringLiteral("Loja Sul"), QStringLiteral("loja sul"), "só letras minúsculas sem acento"},
        {QStringLiteral("Loja Sul"), QStringLiteral("são_paulo"), "só letras minúsculas sem acento"},
        {QStringLiteral("Loja Sul"), QStringLiteral("2024"), "só letras minúsculas sem acento"},
        {QStringLiteral("Loja Sul"), QStringLiteral("loja`; drop"), "só letras minúsculas sem acento"},
        {QStringLiteral("Norte"), livre, "Já existe o arquivo de empresa"},
        {QStringLiteral("loja norte"), livre, "Já existe uma empresa com o nome"},
        {QStringLiteral("Amigo"), livre, "Já existe uma empresa com o nome"},
        {QStringLiteral("Loja Sul"), outroBanco, "já usa o banco de dados"},
        {QStringLiteral("Loja Sul"), Schema(), "já usa o banco de dados"},
        {QStringLiteral("Loja Sul"), existente, "já existe no servidor"},
        {QStringLiteral("Loja Sul"), QStringLiteral("mysql"), "já existe no servidor"},
    };
    TfrmNovaEmpresa *t = Abrir();
    ASSERT_NE(nullptr, t);
    const QStringList antes = Arquivos();
    for (const Case &c : cases) {
        SCOPED_TRACE((c.nome + QStringLiteral(" / ") + c.banco).toStdString());
        const bool existia = !c.banco.isEmpty() && BancoExiste(c.banco);
        Preenche(t, c.nome, c.banco);
        Cria(t);
        ASSERT_EQ(1, presenter->shown.size());
        EXPECT_TRUE(Ultima().contains(QString::fromUtf8(c.mensagem))) << Ultima().toStdString();
        EXPECT_EQ(MsgFlags::Warning, presenter->shown.back().flags);
        EXPECT_EQ(antes, Arquivos());
        if (!c.banco.isEmpty() && !c.banco.contains(QLatin1Char('`'))) {
            EXPECT_EQ(existia, BancoExiste(c.banco));
        }
        EXPECT_EQ(t, Tela<TfrmNovaEmpresa>()) << "the screen stays open with what was typed";
    }
    EXPECT_FALSE(BancoExiste(livre));
    EXPECT_FALSE(TIniFile(arquivoAtual).ValueExists(QStringLiteral("InfoGeral"), QStringLiteral("NomeEmpresa")));
    EXPECT_EQ(0, reinicios);
}

// The company file cannot be written: the database just made goes again.
TEST_F(NovaEmpresa_Fixture, AFileThatCannotBeWrittenLeavesNoDatabase)
{
    TfrmNovaEmpresa *t = Abrir();
    ASSERT_NE(nullptr, t);
    const QString banco = Banco("sem_arquivo");
    Preenche(t, QStringLiteral("Loja Oeste"), banco);
    // The program folder under a plain file: nothing can be made in it, whoever runs the test.
    const QByteArray home = qgetenv("KELMORA_HOME");
    const QString bloqueio = QDir(QString::fromUtf8(home)).filePath(QStringLiteral("bloqueio"));
    {
        QFile f(bloqueio);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    qputenv("KELMORA_HOME", (bloqueio + QStringLiteral("/pasta")).toUtf8());
    Cria(t);
    qputenv("KELMORA_HOME", home);
    QFile::remove(bloqueio);
    ASSERT_FALSE(presenter->shown.empty());
    EXPECT_TRUE(Ultima().startsWith(QStringLiteral("Não foi possível criar a empresa."))) << Ultima().toStdString();
    // It failed at the file, after the database was made.
    EXPECT_TRUE(Ultima().contains(QStringLiteral("Não foi possível gravar o arquivo")) &&
                Ultima().contains(GetProductCode() + QStringLiteral(" Loja Oeste.cfg")))
        << Ultima().toStdString();
    EXPECT_EQ(MsgFlags::Error, presenter->shown.back().flags);
    EXPECT_FALSE(BancoExiste(banco));
    EXPECT_EQ(QStringList{arquivoAtual}, Arquivos());
    EXPECT_EQ(0, reinicios);
}

// The program connected with an account kept to its own company's database (all rights there,
// none elsewhere), as a shop's server administrator may set it up: "Nova Empresa" says in
// Portuguese which rights the account lacks for the new database, claims no database it did not
// make, and leaves no file; the account goes on working with its company.
TEST_F(NovaEmpresa_Fixture, AnAccountKeptToItsOwnCompanyIsToldWhichRightsItLacks)
{
    const QString usuario = QStringLiteral("kt_restrita_%1").arg(QCoreApplication::applicationPid());
    const QString senha = QStringLiteral("Restr1ta-%1").arg(QCoreApplication::applicationPid());
    const QStringList hosts{QStringLiteral("localhost"), QStringLiteral("127.0.0.1"), QStringLiteral("%")};
    TConexao &c = *dm->ZConnection;
    struct Volta
    {
        TConexao &c;
        QString usuario, senha, restrita;
        QStringList hosts;
        ~Volta()
        {
            c.Disconnect();
            c.User = usuario;
            c.Password = senha;
            c.Connect();
            for (const QString &h : hosts) {
                TestDb::Exec(QStringLiteral("DROP USER IF EXISTS '%1'@'%2'").arg(restrita, h));
            }
        }
    } volta{c, c.User, c.Password, usuario, hosts};
    for (const QString &h : hosts) {
        TestDb::Exec(QStringLiteral("CREATE USER '%1'@'%2' IDENTIFIED BY '%3'").arg(usuario, h, senha));
        TestDb::Exec(QStringLiteral("GRANT ALL PRIVILEGES ON `%1`.* TO '%2'@'%3'").arg(Schema(), usuario, h));
    }
    c.Commit();
    c.Disconnect();
    c.User = usuario;
    c.Password = senha;
    c.Connect();
    ASSERT_EQ(1, Valor(QStringLiteral("SELECT COUNT(*) FROM empresa")).toInt());

    TfrmNovaEmpresa *t = Abrir();
    ASSERT_NE(nullptr, t);
    const QString banco = Banco("restrita");
    Preenche(t, QStringLiteral("Loja Restrita"), banco);
    Cria(t);
    ASSERT_EQ(1, presenter->shown.size()) << Mensagens().join(QLatin1Char('|')).toStdString();
    const QString m = Ultima();
    EXPECT_EQ(MsgFlags::Error, presenter->shown.back().flags);
    EXPECT_TRUE(m.startsWith(QStringLiteral("Não foi possível criar a empresa.\rA conta \"%1@").arg(usuario)))
        << m.toStdString();
    for (const char *direito : {"criar o banco de dados e as tabelas (CREATE)", "criar os gatilhos (TRIGGER)",
                                "criar as funções (CREATE ROUTINE)", "no banco de dados \"",
                                "Nenhum banco de dados "
                                "foi criado."}) {
        EXPECT_TRUE(m.contains(QString::fromUtf8(direito))) << direito << "\n" << m.toStdString();
    }
    // Neither the server's own texts nor the program's inner names, and no word of a database
    // that was never made.
    for (const char *fora :
         {"Access denied", "command denied", "denied", "TMysql", "TfrmNovaEmpresa", "CriarDB", "ficou incompleto"}) {
        EXPECT_FALSE(m.contains(QLatin1String(fora))) << fora << "\n" << m.toStdString();
    }
    EXPECT_FALSE(BancoExiste(banco));
    EXPECT_EQ(QStringList{arquivoAtual}, Arquivos());
    EXPECT_EQ(t, Tela<TfrmNovaEmpresa>()) << "the screen stays open with what was typed";
    EXPECT_EQ(0, reinicios);
    // The account still works with its own company.
    EXPECT_EQ(1, Valor(QStringLiteral("SELECT COUNT(*) FROM empresa")).toInt());
}

TEST_F(NovaEmpresa_Fixture, MakesTheSecondCompanyAndTheNextStartOpensItAtTheFirstAdministrator)
{
    TfrmNovaEmpresa *t = Abrir();
    ASSERT_NE(nullptr, t);
    // Switched away and back before typing, as a user does between windows.
    w->MdiArea()->activatePreviousSubWindow();
    w->MdiArea()->activateNextSubWindow();
    Digita(t, "edtNome", QStringLiteral("Pet Centro"));
    EXPECT_EQ(QStringLiteral("pet_centro"), t->findChild<QLineEdit *>(QStringLiteral("edtBanco"))->text());
    const QString banco = Banco("centro");
    Digita(t, "edtBanco", banco);
    // Open it now, and yes to closing the program.
    presenter->answers = {MsgResult::Yes, MsgResult::Yes};
    Cria(t);
    ASSERT_EQ(1, reinicios) << Ultima().toStdString();
    ASSERT_FALSE(presenter->shown.isEmpty());
    EXPECT_TRUE(presenter->shown.front().text.startsWith(
        QStringLiteral("Empresa \"Pet Centro\" criada, com o banco de dados \"%1\".").arg(banco)));
    EXPECT_FALSE(w->isVisible()) << "the program closes to start again on the new company";

    // The file: beside the first, pointing to the new database, the connection kept scrambled.
    const QString arquivo = QDir(ProgramFolder()).filePath(GetProductCode() + QStringLiteral(" Pet Centro.cfg"));
    ASSERT_TRUE(QFile::exists(arquivo));
    EXPECT_EQ(banco, BancoDoArquivoEmpresa(arquivo));
    EXPECT_EQ(QStringLiteral("Pet Centro"), NomeEmpresaDoArquivo(arquivo));
    const TIniFile novo(arquivo), atual(arquivoAtual);
    for (const char *chave : {"HostName", "Port", "User", "Password"}) {
        EXPECT_EQ(atual.ReadString(QStringLiteral("Servidor"), QLatin1String(chave), QStringLiteral("?")),
                  novo.ReadString(QStringLiteral("Servidor"), QLatin1String(chave), QStringLiteral("-")))
            << chave;
    }
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray texto = f.readAll();
    const TestDb::Params &p = TestDb::Connection();
    EXPECT_FALSE(texto.contains(p.user.toUtf8()));
    if (p.password.size() >= 4) {
        EXPECT_FALSE(texto.contains(p.password.toUtf8()));
    }
    // The first company is now listed by its own name.
    EXPECT_EQ(QStringLiteral("AMIGO"), NomeEmpresaDoArquivo(arquivoAtual));

    // The database: the system's tables, no operator yet, no settings password of the first one.
    const QString esquema = QStringLiteral("TABLE_SCHEMA = '%1'").arg(banco);
    EXPECT_EQ(
        Valor(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1'").arg(Schema()))
            .toInt(),
        Valor(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE ") + esquema).toInt());
    for (const char *tabela : {"empresa", "acesso_operadores", "configuracoes", "produtos", "vendas"}) {
        EXPECT_EQ(1, Valor(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE ") + esquema +
                           QStringLiteral(" AND TABLE_NAME = '%1'").arg(QLatin1String(tabela)))
                         .toInt())
            << tabela;
    }
    EXPECT_EQ(0, Valor(QStringLiteral("SELECT COUNT(*) FROM `%1`.acesso_operadores").arg(banco)).toInt());
    EXPECT_EQ(0, Valor(QStringLiteral("SELECT COUNT(*) FROM `%1`.empresa").arg(banco)).toInt());
    EXPECT_EQ(0,
              Valor(QStringLiteral("SELECT COUNT(*) FROM `%1`.configuracoes WHERE chave = 'SenhaSuporte'").arg(banco))
                  .toInt());

    // The company choice: the companies by name, the new one preselected.
    {
        TfrmSelecaoEmpresa escolha;
        escolha.show();
        auto *cb = escolha.findChild<TComboBoxEx2 *>(QStringLiteral("cbEmpresas"));
        ASSERT_NE(nullptr, cb);
        QStringList nomes = cb->Items();
        nomes.sort();
        EXPECT_EQ((QStringList{QStringLiteral("AMIGO"), QStringLiteral("Pet Centro")}), nomes);
        EXPECT_EQ(QStringLiteral("Pet Centro"), cb->currentText());
        EXPECT_EQ(QDir::cleanPath(arquivo), escolha.Escolha());
        EXPECT_TRUE(cb->isEnabled());
    }

    // The next start: the choice confirmed as it comes, the start check on the new database.
    w.reset();
    TDM1 segundo;
    LigarDefinicaoEAtualizador(segundo);
    segundo.EscolherEmpresa = [](QString &a) {
        TfrmSelecaoEmpresa escolha;
        escolha.show();
        a = escolha.Escolha();
        escolha.btnGerarClick();
        return escolha.result() == QDialog::Accepted;
    };
    segundo.ChkBanco();
    ASSERT_TRUE(StartupOk);
    EXPECT_EQ(banco, segundo.ZConnection->Database);
    EXPECT_EQ(QDir::cleanPath(arquivo), ConfigFileName());
    EXPECT_FALSE(SenhaSuporteDefinida(*segundo.ZConnection));
    segundo.CriaUpdateSQL();
    {
        TfrmPrincipal principal(segundo);
        principal.VerificarAtualizacao = [] {};
        principal.resize(largura, altura);
        principal.show();
        TfrmLoginWindow *login = nullptr;
        ASSERT_TRUE(Espera([&] {
            for (QWidget *tela : principal.TelasAbertas()) {
                login = login ? login : qobject_cast<TfrmLoginWindow *>(tela);
            }
            return login != nullptr;
        }));
        EXPECT_TRUE(login->PrimeiroAdministrador());
        for (QMdiSubWindow *sw : principal.MdiArea()->subWindowList()) {
            sw->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        principal.TimerChkSincronizacao->stop();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    segundo.TimerSPED->stop();
    segundo.ZConnection->Rollback();
    segundo.ZConnection->Disconnect();
}

} // namespace

} // namespace Teste_NovaEmpresa
