#include "ConexaoTeste.h"
#include "PastaTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "database/UAtualizacao.h"
#include "database/UDownload.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QVariant>
#include <gtest/gtest.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <atomic>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace Teste_UAtualizacao {

namespace {

// A small HTTP/1.0 server on 127.0.0.1 for the update service: one answer per path, every
// request recorded. It stops with the object and never waits longer than a second per call.
class ServidorTeste
{
public:
    ServidorTeste()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        int um = 1;
        setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        ::bind(m_socket, reinterpret_cast<sockaddr *>(&a), sizeof a);
        socklen_t n = sizeof a;
        getsockname(m_socket, reinterpret_cast<sockaddr *>(&a), &n);
        m_porta = ntohs(a.sin_port);
        ::listen(m_socket, 16);
        m_thread = std::thread([this] { laco(); });
    }
    ~ServidorTeste()
    {
        m_parar = true;
        m_thread.join();
        ::close(m_socket);
    }

    QString Url(const QString &caminho) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_porta).arg(caminho);
    }
    void Responder(const std::string &caminho, const QByteArray &corpo)
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_respostas[caminho] = corpo;
    }
    // "path body" of every request, in order.
    QStringList Pedidos()
    {
        std::lock_guard<std::mutex> g(m_mutex);
        return m_pedidos;
    }

private:
    void laco()
    {
        while (!m_parar) {
            pollfd p{m_socket, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) {
                continue;
            }
            const int c = ::accept(m_socket, nullptr, nullptr);
            if (c >= 0) {
                atender(c);
                ::close(c);
            }
        }
    }
    void atender(int c)
    {
        QByteArray pedido;
        QElapsedTimer t;
        t.start();
        qsizetype fimCabecalho = -1;
        qsizetype tamanho = 0;
        while (t.elapsed() < 2000) {
            pollfd p{c, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) {
                continue;
            }
            char buf[4096];
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) {
                break;
            }
            pedido.append(buf, n);
            if (fimCabecalho < 0 && (fimCabecalho = pedido.indexOf("\r\n\r\n")) >= 0) {
                const QByteArray cab = pedido.left(fimCabecalho).toLower();
                const qsizetype i = cab.indexOf("content-length:");
                if (i >= 0) {
                    tamanho = cab.mid(i + 15, cab.indexOf("\r\n", i) - i - 15).trimmed().toLongLong();
                }
                if (cab.contains("expect: 100-continue")) {
                    ::send(c, "HTTP/1.1 100 Continue\r\n\r\n", 25, MSG_NOSIGNAL);
                }
            }
            if (fimCabecalho >= 0 && pedido.size() >= fimCabecalho + 4 + tamanho) {
                break;
            }
        }
        const QByteArray linha = pedido.left(pedido.indexOf("\r\n"));
        const std::string caminho = linha.split(' ').value(1).toStdString();
        QByteArray corpo;
        bool achou = false;
        {
            std::lock_guard<std::mutex> g(m_mutex);
            m_pedidos << QString::fromStdString(caminho) + QLatin1Char(' ') +
                             QString::fromUtf8(fimCabecalho >= 0 ? pedido.mid(fimCabecalho + 4) : QByteArray());
            auto it = m_respostas.find(caminho);
            if (it != m_respostas.end()) {
                corpo = it->second;
                achou = true;
            }
        }
        const QByteArray resposta =
            (achou ? QByteArray("HTTP/1.0 200 OK\r\n") : QByteArray("HTTP/1.0 404 Not Found\r\n")) +
            "Content-Length: " + QByteArray::number(corpo.size()) + "\r\nConnection: close\r\n\r\n" + corpo;
        ::send(c, resposta.constData(), size_t(resposta.size()), MSG_NOSIGNAL);
    }

    int m_socket = -1;
    int m_porta = 0;
    std::atomic<bool> m_parar{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::map<std::string, QByteArray> m_respostas;
    QStringList m_pedidos;
};

QByteArray Le32(qint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i) {
        b[i] = char((v >> (8 * i)) & 0xFF);
    }
    return b;
}

// The update package: the number of entries, then per entry its name and data, zlib-compressed.
QByteArray Pacote(const QList<QPair<QByteArray, QByteArray>> &entradas)
{
    QByteArray raw = Le32(qint32(entradas.size()));
    for (const auto &e : entradas) {
        raw += Le32(qint32(e.first.size())) + e.first + Le32(qint32(e.second.size())) + e.second + '\0';
    }
    uLongf n = compressBound(uLong(raw.size()));
    QByteArray out(qsizetype(n), '\0');
    compress(reinterpret_cast<Bytef *>(out.data()), &n, reinterpret_cast<const Bytef *>(raw.constData()),
             uLong(raw.size()));
    out.resize(qsizetype(n));
    return out;
}

struct ChaveTeste
{
    EVP_PKEY *chave = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    ~ChaveTeste() { EVP_PKEY_free(chave); }
    QString Publica() const
    {
        unsigned char *der = nullptr;
        const int n = i2d_PUBKEY(chave, &der);
        const QByteArray b(reinterpret_cast<const char *>(der), n);
        OPENSSL_free(der);
        return QString::fromLatin1(b.toBase64());
    }
    QByteArray Assinar(const QByteArray &dados) const
    {
        EVP_MD_CTX *ctx = EVP_MD_CTX_new();
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, chave);
        size_t n = 0;
        EVP_DigestSign(ctx, nullptr, &n, reinterpret_cast<const unsigned char *>(dados.constData()),
                       size_t(dados.size()));
        QByteArray sig(qsizetype(n), '\0');
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(sig.data()), &n,
                       reinterpret_cast<const unsigned char *>(dados.constData()), size_t(dados.size()));
        EVP_MD_CTX_free(ctx);
        return sig;
    }
};

class UAtualizacaoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_TEST_DB();
        ASSERT_TRUE(home.isValid() && temp.isValid());
        qputenv("KELMORA_HOME", home.path().toUtf8());
        qputenv("TEMP", temp.path().toUtf8());
        SetConfigFileName(home.path() + QStringLiteral("/teste.cfg"));
        TConfigIni::DeleteInstance();
        presenter = &ScriptedPresenter::Install();
        TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS block"));
        TestDb::Exec(QStringLiteral("CREATE TABLE block (serial VARCHAR(50) NOT NULL PRIMARY KEY)"));
        TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS configuracoes"));
        TestDb::Exec(QStringLiteral("CREATE TABLE configuracoes (grupo VARCHAR(50) NOT NULL, chave VARCHAR(50) NOT "
                                    "NULL, valor VARCHAR(500) NOT NULL, PRIMARY KEY (grupo, chave))"));
        conexao = MakeTestConexao();
        conexao->Connect();
        atualizador = TAtualizador(); // its package path follows TEMP
        atualizador.Conector = conexao.get();
        atualizador.VersaoBD = 187;
        atualizador.CNPJ = QStringLiteral("12.345.678/0001-95");
        atualizador.Encerrar = [this] { ++encerrado; };
    }
    void TearDown() override
    {
        if (conexao) {
            conexao->Rollback();
        }
        TConfigIni::DeleteInstance();
    }

    static void Config(const QString &grupo, const QString &chave, const QString &valor)
    {
        TestDb::Exec(QStringLiteral("REPLACE INTO configuracoes VALUES ('%1', '%2', '%3')")
                         .arg(grupo.toUpper(), chave.toUpper(), valor));
    }
    static QStringList Bloqueios()
    {
        QStringList s;
        QSqlQuery q(TestDb::Database());
        q.exec(QStringLiteral("SELECT serial FROM block ORDER BY serial"));
        while (q.next()) {
            s << q.value(0).toString();
        }
        return s;
    }

    // The service: the first answer points at the second address, which announces the package.
    void Servico(const QByteArray &pacote, const QByteArray &assinatura, const QString &md5Anunciado)
    {
        Config(QStringLiteral("InfoGeral"), QStringLiteral("url"), servidor.Url(QStringLiteral("/servico")));
        servidor.Responder("/servico", servidor.Url(QStringLiteral("/atualizar.com")).toUtf8());
        const QString texto = md5Anunciado + servidor.Url(QStringLiteral("/pacote.zlib"));
        const QString m = ScrambleMarkers();
        servidor.Responder("/atualizar.com", (QString(m[6 - 1]) + m[3 - 1] + ScrambleText(texto, 3, 6)).toUtf8());
        servidor.Responder("/pacote.zlib", pacote);
        servidor.Responder("/pacote.zlib.sig", assinatura);
    }

    QByteArray PacoteComAtualizador() const
    {
        const QByteArray script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$PWD/args.txt.tmp\"\ncat > \"$PWD/stdin.txt\"\n"
                                  "mv \"$PWD/args.txt.tmp\" \"$PWD/args.txt\"\n";
        return Pacote({{"Atualizador.exe", script}, {"leia-me.txt", "nova versão"}});
    }

    static QByteArray LerQuandoExistir(const QString &arquivo)
    {
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(arquivo) && t.elapsed() < 5000) {
            QThread::msleep(20);
        }
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir home;
    QTemporaryDir temp;
    ScriptedPresenter *presenter = nullptr;
    std::unique_ptr<TConexao> conexao;
    TAtualizador atualizador;
    ServidorTeste servidor;
    ChaveTeste chave;
    int encerrado = 0;
};

struct LockCase
{
    const char *nome;
    QStringList antes; // "this" stands for this workstation's serial
    bool permissao;
    QStringList depoisLibera;
    bool bloqueia;
};

TEST_F(UAtualizacaoTest, UpdateLockCases)
{
    const QString eu = GetMachineSerial();
    const LockCase cases[] = {
        {"free", {}, true, {}, true},
        {"held by this workstation", {"this"}, true, {}, true},
        {"held by another", {"OUTRA"}, false, {"OUTRA"}, false},
        {"stale rows of both (an older two-row race)", {"this", "OUTRA"}, false, {"OUTRA"}, false},
    };
    const auto trocar = [&eu](QStringList l) {
        for (QString &s : l) {
            if (s == QLatin1String("this")) {
                s = eu;
            }
        }
        l.sort();
        return l;
    };
    for (const LockCase &c : cases) {
        SCOPED_TRACE(c.nome);
        TestDb::Exec(QStringLiteral("DELETE FROM block"));
        for (const QString &s : trocar(c.antes)) {
            TestDb::Exec(QStringLiteral("INSERT INTO block VALUES ('%1')").arg(s));
        }
        EXPECT_EQ(atualizador.ChecaPermissaoConexao(), c.permissao);
        EXPECT_EQ(atualizador.BloquearConexoes(), c.bloqueia);
        atualizador.LiberaConexoes();
        EXPECT_EQ(Bloqueios(), trocar(c.depoisLibera));
        EXPECT_TRUE(atualizador.ChecaPermissaoConexao() == trocar(c.depoisLibera).isEmpty());
    }
    // Without the table the read fails, which counts as permission.
    conexao->Rollback();
    TestDb::Exec(QStringLiteral("DROP TABLE block"));
    EXPECT_TRUE(atualizador.ChecaPermissaoConexao());
}

TEST_F(UAtualizacaoTest, TwoWorkstationsTakingTheLockAtOnceLeaveOneHolder)
{
    const TestDb::Params p = TestDb::Connection();
    // Each "workstation" inserts under the named lock; the second sees the first's row.
    std::atomic<int> tomados{0};
    auto tomar = [&](const QString &serial) {
        std::unique_ptr<TConexao> c = MakeTestConexao(); // made in this thread, used only here
        c->Connect();
        QSqlQuery q(c->Db());
        q.exec(QStringLiteral("SELECT GET_LOCK('kelmora_block_%1', 30)")
                   .arg(QString::fromLatin1(
                       QCryptographicHash::hash(p.database.toLower().toUtf8(), QCryptographicHash::Md5).toHex())));
        q.exec(QStringLiteral("INSERT INTO block (serial) SELECT '%1' FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM block)")
                   .arg(serial));
        tomados += q.numRowsAffected();
        c->Commit();
        q.exec(QStringLiteral("SELECT RELEASE_LOCK('kelmora_block_%1')")
                   .arg(QString::fromLatin1(
                       QCryptographicHash::hash(p.database.toLower().toUtf8(), QCryptographicHash::Md5).toHex())));
    };
    std::thread outra([&] { tomar(QStringLiteral("OUTRA")); });
    const bool meu = atualizador.BloquearConexoes();
    outra.join();
    const QStringList rows = Bloqueios();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(meu, rows.first() == GetMachineSerial());
    EXPECT_EQ(tomados.load() + (meu ? 1 : 0), 1);
}

TEST_F(UAtualizacaoTest, CheckIsOffUnlessTheInstallationTurnsItOn)
{
    Servico(PacoteComAtualizador(), QByteArray(), QString(32, QLatin1Char('0')));
    const TRetornoAtualizacao r = atualizador.Execute(Manual);
    EXPECT_EQ(r.Situacao, saSemAtualizacao);
    EXPECT_EQ(servidor.Pedidos(), QStringList());
}

TEST_F(UAtualizacaoTest, AnswersOfTheServiceGiveTheirMessages)
{
    SetInstallationSetting(QStringLiteral("AtualizacaoAtiva"), QStringLiteral("True"));
    Config(QStringLiteral("InfoGeral"), QStringLiteral("url"), servidor.Url(QStringLiteral("/servico")));

    // An address without ".com": no second request, the day is not recorded.
    servidor.Responder("/servico", servidor.Url(QStringLiteral("/atualizar")).toUtf8());
    TRetornoAtualizacao r = atualizador.Execute(Automatica);
    EXPECT_EQ(r.Situacao, saSemAtualizacao);
    EXPECT_EQ(r.Mensagem, QStringLiteral("Não foi possível verificar se o sistema tem atualizações disponíveis."));
    ASSERT_EQ(servidor.Pedidos().size(), 1);
    EXPECT_TRUE(servidor.Pedidos().first().startsWith(QStringLiteral("/servico ")));
    EXPECT_TRUE(servidor.Pedidos().first().contains(QStringLiteral("name=\"serv\"\r\n\r\natualizar")));
    EXPECT_NE(TConfigIni::GetInstance()->UltChecAtualizacao(), QDate::currentDate());
    ASSERT_EQ(presenter->shown.size(), 1);
    EXPECT_EQ(presenter->shown[0].caption, QStringLiteral("Atualização"));
    EXPECT_EQ(presenter->shown[0].flags, 64);

    // No update for this build (the second answer is empty even after three tries): the day is recorded.
    servidor.Responder("/servico", servidor.Url(QStringLiteral("/atualizar.com")).toUtf8());
    servidor.Responder("/atualizar.com", QByteArray());
    r = atualizador.Execute(Automatica);
    EXPECT_EQ(r.Mensagem, QStringLiteral("Esta versão do sistema não possui atualizações disponíveis."));
    const QStringList pedidos = servidor.Pedidos();
    ASSERT_EQ(pedidos.size(), 5);
    for (int i = 2; i < 5; ++i) {
        EXPECT_TRUE(pedidos[i].startsWith(QStringLiteral("/atualizar.com "))) << pedidos[i].toStdString();
        EXPECT_TRUE(pedidos[i].contains(QStringLiteral("name=\"line\""))) << pedidos[i].toStdString();
    }
    EXPECT_EQ(TConfigIni::GetInstance()->UltChecAtualizacao(), QDate::currentDate());

    // Checked today: the automatic check asks nothing, the manual one asks again.
    r = atualizador.Execute(Automatica);
    EXPECT_EQ(r.Mensagem, QString());
    EXPECT_EQ(servidor.Pedidos().size(), 5);
    atualizador.Execute(Manual);
    EXPECT_GT(servidor.Pedidos().size(), 5);
}

TEST_F(UAtualizacaoTest, IdentificationLineIsScrambledBehindItsMarkers)
{
    const QString m = ScrambleMarkers();
    for (int chave = 1; chave <= 5; ++chave) {
        for (int tabela = 5; tabela <= 8; ++tabela) {
            const QString l = atualizador.LinhaIdentificacao(chave, tabela);
            EXPECT_EQ(l[0], m[tabela - 1]);
            EXPECT_EQ(l[1], m[chave - 1]);
            EXPECT_EQ(UnscrambleText(l.mid(2), chave, tabela),
                      QStringLiteral("12345678000195!") + GetProductCode() + QLatin1Char('!') + GetFileVersion());
        }
    }
}

struct PacoteCase
{
    const char *nome;
    bool chaveConfigurada;
    bool assinaturaBoa;
    bool md5Certo;
    TSituacaoAtualizacao situacao;
};

const PacoteCase pacoteCases[] = {
    {"no key configured", false, true, true, saAtualizacaoPendente},
    {"bad signature", true, false, true, saAtualizacaoPendente},
    {"digest differs", true, true, false, saAtualizacaoPendente},
};

TEST_F(UAtualizacaoTest, PackageThatFailsItsChecksIsNeitherUnpackedNorRun)
{
    SetInstallationSetting(QStringLiteral("AtualizacaoAtiva"), QStringLiteral("1"));
    const QByteArray pacote = PacoteComAtualizador();
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(pacote, QCryptographicHash::Md5).toHex());
    for (const PacoteCase &c : pacoteCases) {
        SCOPED_TRACE(c.nome);
        SetInstallationSetting(QStringLiteral("ChaveAtualizacao"), c.chaveConfigurada ? chave.Publica() : QString());
        QByteArray sig = chave.Assinar(pacote);
        if (!c.assinaturaBoa) {
            sig[3] = char(sig[3] ^ 1);
        }
        Servico(pacote, sig, c.md5Certo ? md5 : QString(32, QLatin1Char('a')));
        presenter->shown.clear();
        const TRetornoAtualizacao r = atualizador.Execute(Manual);
        EXPECT_EQ(r.Situacao, c.situacao);
        EXPECT_EQ(r.Mensagem, QStringLiteral("O arquivo de atualização está corrompido."));
        EXPECT_FALSE(QFile::exists(atualizador.PastaAtualizador() + QStringLiteral("Atualizador.exe")));
        EXPECT_EQ(Bloqueios(), QStringList());
        EXPECT_EQ(encerrado, 0);
        ASSERT_EQ(presenter->shown.size(), 1);
    }
}

struct ExecucaoCase
{
    const char *nome;
    const char *qtdeServ;
    const char *idServ;
    bool bloqueia;
};

const ExecucaoCase execucaoCases[] = {
    {"main server", "1", "1", true},
    {"secondary server", "2", "2", false},
};

TEST_F(UAtualizacaoTest, SignedPackageStartsTheUpdaterWithSecretsOnItsInput)
{
    SetInstallationSetting(QStringLiteral("AtualizacaoAtiva"), QStringLiteral("True"));
    SetInstallationSetting(QStringLiteral("ChaveAtualizacao"), chave.Publica());
    const QByteArray pacote = PacoteComAtualizador();
    // The digest announced in lower case; FileMD5 computes it in upper case.
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(pacote, QCryptographicHash::Md5).toHex());
    Servico(pacote, chave.Assinar(pacote), md5);
    for (const ExecucaoCase &c : execucaoCases) {
        SCOPED_TRACE(c.nome);
        TestDb::Exec(QStringLiteral("DELETE FROM block"));
        Config(QStringLiteral("MYSQL"), QStringLiteral("QTDESERV"), QString::fromLatin1(c.qtdeServ));
        Config(QStringLiteral("MYSQL"), QStringLiteral("IDSERV"), QString::fromLatin1(c.idServ));
        QDir(atualizador.PastaAtualizador()).removeRecursively();
        encerrado = 0;

        const TRetornoAtualizacao r = atualizador.Execute(Manual);
        EXPECT_EQ(r.Situacao, saAtualizando);
        EXPECT_EQ(r.Mensagem, QStringLiteral("Fazendo download."));
        EXPECT_EQ(encerrado, 1);
        EXPECT_EQ(Bloqueios(), c.bloqueia ? QStringList{GetMachineSerial()} : QStringList());

        const QString pasta = atualizador.PastaAtualizador();
        const QStringList args = QString::fromUtf8(LerQuandoExistir(pasta + QStringLiteral("args.txt")))
                                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const TestDb::Params &p = TestDb::Connection();
        EXPECT_EQ(args, (QStringList{p.host, QString::number(p.port), p.database, p.user, p.database,
                                     TAtualizador::CodificarPasta(ProgramFolder())}));
        EXPECT_FALSE(args.join(' ').contains(p.password.isEmpty() ? QStringLiteral("\x01") : p.password));
        EXPECT_EQ(QString::fromUtf8(LerQuandoExistir(pasta + QStringLiteral("stdin.txt"))),
                  p.password + QLatin1Char('\n') + QString::number(GetScrambleKey()) + QLatin1Char('\n'));
        EXPECT_EQ(TConfigIni::GetInstance()->UltChecAtualizacao(), QDate::currentDate());
    }
}

struct PacoteHostilCase
{
    const char *nome;
    QByteArray terceira; // the third entry's name
    bool link;           // the obstacle of that name is a link to a folder, not the folder itself
};

const PacoteHostilCase pacoteHostilCases[] = {
    {"an existing folder", "Log", false},
    {"a link to a folder", "Log", true},
    {"a name over 255 bytes", QByteArray(256, 'x'), false},
};

TEST_F(UAtualizacaoTest, SignedPackageThatCannotBePlacedWholeLeavesThePreviousUpdaterAndRunsNothing)
{
    SetInstallationSetting(QStringLiteral("AtualizacaoAtiva"), QStringLiteral("True"));
    SetInstallationSetting(QStringLiteral("ChaveAtualizacao"), chave.Publica());
    const QString pasta = atualizador.PastaAtualizador();
    QDir(pasta).removeRecursively();
    QDir().mkpath(pasta);
    const auto escrever = [](const QString &arquivo, const QByteArray &dados) {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dados);
    };
    escrever(pasta + QStringLiteral("Atualizador.exe"), "#!/bin/sh\nexit 0\n");
    escrever(pasta + QStringLiteral("leia-me.txt"), "versão anterior");
    QDir().mkpath(temp.path() + QStringLiteral("/outra"));
    escrever(temp.path() + QStringLiteral("/outra/x.txt"), "fora");
    const std::string outraAntes = RetratoPasta(temp.path() + QStringLiteral("/outra"));

    for (const PacoteHostilCase &c : pacoteHostilCases) {
        SCOPED_TRACE(c.nome);
        QFile::remove(pasta + QStringLiteral("Log"));
        QDir(pasta + QStringLiteral("Log")).removeRecursively();
        if (c.link) {
            ASSERT_TRUE(QFile::link(temp.path() + QStringLiteral("/outra"), pasta + QStringLiteral("Log")));
        } else {
            QDir().mkpath(pasta + QStringLiteral("Log"));
            escrever(pasta + QStringLiteral("Log/erros.txt"), "dentro");
        }
        const QByteArray pacote = Pacote({{"Atualizador.exe", "#!/bin/sh\necho hostil > \"$PWD/hostil.txt\"\n"},
                                          {"leia-me.txt", "nova versão"},
                                          {c.terceira, "terceira"}});
        Servico(pacote, chave.Assinar(pacote),
                QString::fromLatin1(QCryptographicHash::hash(pacote, QCryptographicHash::Md5).toHex()));
        const std::string antes = RetratoPasta(pasta);
        encerrado = 0;
        try {
            atualizador.Execute(Manual);
            ADD_FAILURE() << "no failure";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("TAtualizador.Execute: \r")))
                << e.message().toStdString();
        }
        EXPECT_EQ(RetratoPasta(pasta), antes);
        EXPECT_EQ(encerrado, 0);
        EXPECT_EQ(Bloqueios(), QStringList());
        EXPECT_EQ(RetratoPasta(temp.path() + QStringLiteral("/outra")), outraAntes);
    }

    // A whole package replaces the previous files and starts its updater.
    QDir(pasta + QStringLiteral("Log")).removeRecursively();
    QFile::remove(pasta + QStringLiteral("Log"));
    const QByteArray pacote = PacoteComAtualizador();
    Servico(pacote, chave.Assinar(pacote),
            QString::fromLatin1(QCryptographicHash::hash(pacote, QCryptographicHash::Md5).toHex()));
    const TRetornoAtualizacao r = atualizador.Execute(Manual);
    EXPECT_EQ(r.Situacao, saAtualizando);
    EXPECT_EQ(encerrado, 1);
    EXPECT_FALSE(LerQuandoExistir(pasta + QStringLiteral("args.txt")).isEmpty());
    QFile leia(pasta + QStringLiteral("leia-me.txt"));
    ASSERT_TRUE(leia.open(QIODevice::ReadOnly));
    EXPECT_EQ(leia.readAll(), QByteArray("nova versão"));
    EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("hostil.txt")));
}

TEST_F(UAtualizacaoTest, FolderEncodingAndDownloadRefusals)
{
    EXPECT_EQ(TAtualizador::CodificarPasta(QStringLiteral("C:\\Programs\\Shop\\")),
              QStringLiteral("C^~Programs~Shop~"));
    EXPECT_EQ(TAtualizador::CodificarPasta(QStringLiteral("/opt/meu programa/")), QStringLiteral("/opt/meu|programa/"));
    EXPECT_TRUE(atualizador.ArquivoDestino().endsWith(QStringLiteral("/Atualizador") + GetProductCode() +
                                                      QStringLiteral(".zlib")));

    TDownload d;
    try {
        d.Execute();
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Informe a URL"));
    }
    d.URLDownload = servidor.Url(QStringLiteral("/x"));
    try {
        d.Execute();
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Informe o arquivo de destino"));
    }
    // A missing file (404) leaves nothing behind; a present one arrives whole, with progress.
    d.FileName = temp.path() + QStringLiteral("/x.bin");
    EXPECT_FALSE(d.Execute());
    EXPECT_FALSE(QFile::exists(d.FileName));
    const QByteArray grande(300000, 'k');
    servidor.Responder("/x", grande);
    qint64 ultimo = 0;
    d.Progresso = [&ultimo](qint64, qint64 recebido) { ultimo = recebido; };
    EXPECT_TRUE(d.Execute());
    EXPECT_EQ(ultimo, grande.size());
    QFile f(d.FileName);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), grande);
    // Only http and https.
    d.URLDownload = QStringLiteral("file:///etc/hostname");
    EXPECT_FALSE(d.Execute());
}

} // namespace

} // namespace Teste_UAtualizacao
