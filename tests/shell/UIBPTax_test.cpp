// The tax-burden table: the period rule, the reader of the published layout (quotes, decimal
// comma or point, Latin-1, refused tables), and the refresh of `ncm` under its conditions with
// the table served by a local HTTP server that answers one request.
#include "ConexaoTeste.h"
#include "ModeloTeste.h"
#include "ScriptedPresenter.h"
#include "core/FileUtils.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "database/UDB.h"
#include "database/UDefGrupoEmpresa.h"
#include "database/UDefGrupoSistema.h"
#include "shell/UIBPTax.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace Teste_UIBPTax {

namespace {

// A listening socket on 127.0.0.1 at a free port (0 when it cannot be made).
int UIBPTaxTest_Escuta(quint16 &porta)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&a), n) != 0 || ::listen(fd, 1) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &n) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        porta = 0;
        return -1;
    }
    porta = ntohs(a.sin_port);
    return fd;
}

// Answers one HTTP request with the given body on 127.0.0.1, in a thread of its own (the
// download blocks the test's thread). `Pedido` is the request line it got.
class ServidorUmPedido
{
public:
    explicit ServidorUmPedido(QByteArray corpo, int status = 200) : m_corpo(std::move(corpo)), m_status(status)
    {
        m_fd = UIBPTaxTest_Escuta(Porta);
        m_thread = std::thread([this] { atender(); });
    }
    ~ServidorUmPedido()
    {
        m_thread.join();
        ::close(m_fd);
    }

    quint16 Porta = 0;
    QByteArray Pedido() const { return m_pedido; }
    QString Url(const QString &caminho = QStringLiteral("/tabela.csv")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(Porta).arg(caminho);
    }

private:
    void atender()
    {
        pollfd p{m_fd, POLLIN, 0};
        if (m_fd < 0 || ::poll(&p, 1, 15000) != 1) {
            return;
        }
        const int c = ::accept(m_fd, nullptr, nullptr);
        if (c < 0) {
            return;
        }
        QByteArray pedido;
        char buf[4096];
        while (!pedido.contains("\r\n\r\n")) {
            pollfd pc{c, POLLIN, 0};
            if (::poll(&pc, 1, 5000) != 1) {
                break;
            }
            const ssize_t r = ::recv(c, buf, sizeof buf, 0);
            if (r <= 0) {
                break;
            }
            pedido.append(buf, int(r));
        }
        m_pedido = pedido.left(pedido.indexOf("\r\n"));
        const QByteArray resposta =
            "HTTP/1.1 " + QByteArray::number(m_status) +
            " X\r\nContent-Type: text/csv\r\nContent-Length: " + QByteArray::number(m_corpo.size()) +
            "\r\nConnection: close\r\n\r\n" + m_corpo;
        qsizetype enviado = 0;
        while (enviado < resposta.size()) {
            const ssize_t r =
                ::send(c, resposta.constData() + enviado, size_t(resposta.size() - enviado), MSG_NOSIGNAL);
            if (r <= 0) {
                break;
            }
            enviado += r;
        }
        ::shutdown(c, SHUT_WR);
        ::close(c);
    }

    QByteArray m_corpo;
    int m_status;
    int m_fd = -1;
    QByteArray m_pedido;
    std::thread m_thread;
};

const QByteArray UIBPTaxTest_Cabecalho =
    "codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;vigenciainicio;vigenciafim;"
    "chave;versao;fonte\r\n";

QByteArray UIBPTaxTest_Tabela()
{
    return UIBPTaxTest_Cabecalho +
           "01012100;;0;\"Cavalos reprodutores, de raça pura\";4,20;6,30;18,00;0,00;01/01/2026;30/06/2026;A1B2C3;"
           "26.1.A;IBPT/empresometro.com.br\r\n"
           "23091000;;0;\"Alimentos para cães e gatos; \"\"premium\"\"\";13.45;15.45;12.00;0.00;01/01/2026;"
           "30/06/2026;A1B2C3;26.1.A;IBPT\r\n"
           "0101;;1;\"Serviços de construção\";13,45;15,45;0,00;2,00;01/01/2026;30/06/2026;A1B2C3;26.1.A;IBPT\r\n"
           "0107;;2;\"Serviços veterinários\";13,45;15,45;0,00;2,50;01/01/2026;30/06/2026;A1B2C3;26.1.A;IBPT\r\n";
}

TEST(UIBPTaxPeriodo, MonthDividedBySixTruncated)
{
    struct Case
    {
        int mes;
        int periodo;
    };
    const Case cases[] = {{1, 0}, {5, 0}, {6, 1}, {11, 1}, {12, 2}};
    for (const Case &c : cases) {
        EXPECT_EQ(c.periodo, PeriodoIBPTax(QDate(2026, c.mes, 15))) << c.mes;
    }
}

TEST(UIBPTaxLeitura, ReadsThePublishedLayout)
{
    TIBPTax t;
    ASSERT_TRUE(t.AbrirTabela(UIBPTaxTest_Tabela())) << t.Erro().toStdString();
    ASSERT_EQ(4, t.Itens.size());
    const TIBPTaxItem &a = t.Itens.at(0);
    EXPECT_EQ(QStringLiteral("01012100"), a.Codigo);
    EXPECT_EQ(0, a.Tipo);
    EXPECT_EQ(QStringLiteral("Cavalos reprodutores, de raça pura"), a.Descricao);
    EXPECT_EQ(Currency::fromSql(QStringLiteral("4.2")), a.NacionalFederal);
    EXPECT_EQ(Currency::fromSql(QStringLiteral("6.3")), a.ImportadosFederal);
    EXPECT_EQ(Currency(18), a.Estadual);
    EXPECT_EQ(QDate(2026, 6, 30), a.VigenciaFim);
    EXPECT_EQ(QStringLiteral("26.1.A"), a.Versao);
    const TIBPTaxItem &b = t.Itens.at(1); // a semicolon and doubled quotes inside the quotes, decimal point
    EXPECT_EQ(QStringLiteral("Alimentos para cães e gatos; \"premium\""), b.Descricao);
    EXPECT_EQ(Currency::fromSql(QStringLiteral("13.45")), b.NacionalFederal);
    EXPECT_EQ(1, t.Itens.at(2).Tipo);
}

TEST(UIBPTaxLeitura, Latin1TextIsReadAsLatin1)
{
    TIBPTax t;
    const QByteArray latin1 = UIBPTaxTest_Cabecalho + QStringLiteral("01012100;;0;\"Raça pura\";1;2;3;4\n").toLatin1();
    ASSERT_TRUE(t.AbrirTabela(latin1));
    EXPECT_EQ(QStringLiteral("Raça pura"), t.Itens.at(0).Descricao);
}

TEST(UIBPTaxLeitura, WhatIsNotTheTableIsRefusedAsAWhole)
{
    struct Case
    {
        const char *nome;
        QByteArray texto;
    };
    const Case cases[] = {
        {"html page", "<html><body>Not found</body></html>"},
        {"header only", UIBPTaxTest_Cabecalho},
        {"empty", ""},
        {"short row", UIBPTaxTest_Cabecalho + "01012100;;0;\"x\";1,00;2,00\r\n"},
        {"rate not a number", UIBPTaxTest_Cabecalho + "01012100;;0;\"x\";abc;2,00;3,00;0,00\r\n"},
        {"kind not a number", UIBPTaxTest_Cabecalho + "01012100;;x;\"x\";1,00;2,00;3,00;0,00\r\n"},
        {"good row then bad row", UIBPTaxTest_Tabela() + "99;;0;\"x\";1,00\r\n"},
    };
    for (const Case &c : cases) {
        TIBPTax t;
        EXPECT_FALSE(t.AbrirTabela(c.texto)) << c.nome;
        EXPECT_TRUE(t.Itens.isEmpty()) << c.nome;
        EXPECT_FALSE(t.Erro().isEmpty()) << c.nome;
    }
}

class UIBPTaxTest : public ConexaoFixture
{
protected:
    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_ibpt"); }
    void prepare() override
    {
        if (!criadas) {
            TDB db;
            PrepararModeloTeste(db, Schema());
            DefNcm(db);
            DefConfiguracoes(db);
            db.CriarDB();
            criadas = true;
        }
    }
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("KELMORA_HOME", home.path().toUtf8());
        ScriptedPresenter::Install();
        ConexaoFixture::SetUp();
        if (!conexao) {
            return;
        }
        conexao->Disconnect();
        conexao->Database = Schema();
        conexao->Connect();
        Exec(QStringLiteral("DELETE FROM ncm"));
        Exec(QStringLiteral("DELETE FROM configuracoes"));
        Exec(QStringLiteral("INSERT INTO ncm (codNcm, descricao, pNacional) VALUES ('01012100', 'ANTIGA', 1.00), "
                            "('99999999', 'OUTRA', 7.00)"));
        conexao->Commit();
        zqNcm = std::make_unique<TDataSet>(conexao.get());
        zqNcm->SetSQL(
            QStringList{QStringLiteral("SELECT *"), QStringLiteral("FROM ncm"), QStringLiteral("ORDER BY codNcm")});
    }
    void TearDown() override
    {
        zqNcm.reset();
        ConexaoFixture::TearDown();
        qunsetenv("KELMORA_HOME");
    }
    void Exec(const QString &sql)
    {
        QSqlQuery q(conexao->Db());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }
    QStringList Ncm()
    {
        QSqlQuery q(conexao->Db());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT codNcm, descricao, pNacional, pInternacional, pEstadual, "
                                          "pMunicipal FROM ncm ORDER BY codNcm")));
        QStringList out;
        while (q.next()) {
            QStringList c;
            for (int i = 0; i < 6; ++i) {
                c << q.value(i).toString();
            }
            out << c.join(QLatin1Char('|'));
        }
        return out;
    }
    QString Periodo() { return CfgText(*conexao, Cfg::InfoGeral_IBPTaxSemestre); }

    QTemporaryDir home;
    std::unique_ptr<TDataSet> zqNcm;
    static inline bool criadas = false;
};

TEST_F(UIBPTaxTest, ANewPeriodDownloadsTheTableAndUpdatesOrAddsEveryGoodsCode)
{
    REQUIRE_TEST_DB();
    ServidorUmPedido servidor(UIBPTaxTest_Tabela());
    SetCfgText(*conexao, Cfg::InfoGeral_IBPTaxURL, servidor.Url(), true);
    const QStringList antes = Ncm();

    EXPECT_EQ(TResultadoIBPTax::Atualizado, AtualizaIBPTax(*conexao, *zqNcm, QStringLiteral("SP"), QDate(2026, 6, 1)));

    EXPECT_TRUE(servidor.Pedido().startsWith("GET /tabela.csv ")) << servidor.Pedido().toStdString();
    const QStringList esperado = {
        QStringLiteral("01012100|Cavalos reprodutores, de raça pura|4.20|6.30|18.00|0.00"),
        QStringLiteral("0107|Serviços veterinários|13.45|15.45|0.00|2.50"),
        QStringLiteral("23091000|Alimentos para cães e gatos; \"premium\"|13.45|15.45|12.00|0.00"),
        QStringLiteral("99999999|OUTRA|7.00|0.00|0.00|0.00"),
    };
    EXPECT_EQ(esperado, Ncm()); // the NBS row 0101 is left out
    EXPECT_EQ(QStringLiteral("1"), Periodo());
    EXPECT_EQ(QStringLiteral("1"),
              ScalarOnSecond(
                  QStringLiteral("SELECT valor FROM `%1`.configuracoes WHERE chave = 'IBPTAXSEMESTRE'").arg(Schema()))
                  .toString()); // committed
    EXPECT_NE(antes, Ncm());
}

TEST_F(UIBPTaxTest, ConditionsThatKeepTheTableAsItIs)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *nome;
        const char *periodoGravado; // nullptr: none
        const char *uf;
        int idServ, qtdeServ;
        QDate hoje;
        TResultadoIBPTax esperado;
    };
    const Case cases[] = {
        {"period recorded (May is 0)", "0", "SP", 1, 1, QDate(2026, 5, 31), TResultadoIBPTax::PeriodoAtual},
        {"period recorded (December is 2)", "2", "SP", 1, 1, QDate(2026, 12, 1), TResultadoIBPTax::PeriodoAtual},
        {"no UF", nullptr, "", 1, 1, QDate(2026, 1, 5), TResultadoIBPTax::SemUF},
        {"UF EX", nullptr, "EX", 1, 1, QDate(2026, 1, 5), TResultadoIBPTax::SemUF},
        {"secondary server", nullptr, "SP", 2, 2, QDate(2026, 1, 5), TResultadoIBPTax::Secundario},
    };
    ServidorUmPedido vigia(UIBPTaxTest_Tabela()); // must never be asked
    SetCfgText(*conexao, Cfg::InfoGeral_IBPTaxURL, vigia.Url(), true);
    const QStringList antes = Ncm();
    for (const Case &c : cases) {
        Exec(QStringLiteral("DELETE FROM configuracoes WHERE chave <> 'IBPTAXURL'"));
        if (c.periodoGravado) {
            SetCfgInt(*conexao, Cfg::InfoGeral_IBPTaxSemestre, QString::fromLatin1(c.periodoGravado).toInt());
        }
        SetCfgInt(*conexao, Cfg::MYSQL_IDSERV, c.idServ);
        SetCfgInt(*conexao, Cfg::MYSQL_QTDESERV, c.qtdeServ, true);
        EXPECT_EQ(c.esperado, AtualizaIBPTax(*conexao, *zqNcm, QString::fromLatin1(c.uf), c.hoje)) << c.nome;
        EXPECT_EQ(antes, Ncm()) << c.nome;
    }
    EXPECT_TRUE(vigia.Pedido().isEmpty());
    // Release the watching server's wait with a request of its own.
    TIBPTax fim;
    fim.URLDownload = vigia.Url();
    fim.DownloadTabela();
}

TEST_F(UIBPTaxTest, AFailedDownloadOrABadTableChangesNothingAndLeavesThePeriodUnrecorded)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *nome;
        QByteArray corpo; // empty: no server at all (no internet)
        int status;
    };
    const Case cases[] = {
        {"no server", QByteArray(), 0},
        {"server error", "erro", 500},
        {"error page", "<html>manutenção</html>", 200},
        {"broken table", UIBPTaxTest_Cabecalho + "01012100;;0;\"x\";abc;1;1;1\r\n", 200},
    };
    const QStringList antes = Ncm();
    for (const Case &c : cases) {
        std::unique_ptr<ServidorUmPedido> servidor;
        QString url;
        if (c.status) {
            servidor = std::make_unique<ServidorUmPedido>(c.corpo, c.status);
            url = servidor->Url();
        } else {
            quint16 porta = 0; // a port nobody listens on once it is closed
            ::close(UIBPTaxTest_Escuta(porta));
            url = QStringLiteral("http://127.0.0.1:%1/tabela.csv").arg(porta);
        }
        SetCfgText(*conexao, Cfg::InfoGeral_IBPTaxURL, url, true);
        EXPECT_EQ(TResultadoIBPTax::FalhaDownload,
                  AtualizaIBPTax(*conexao, *zqNcm, QStringLiteral("SP"), QDate(2026, 1, 10)))
            << c.nome;
        EXPECT_EQ(antes, Ncm()) << c.nome;
        EXPECT_EQ(QStringLiteral("-1"), Periodo()) << c.nome;
    }
}

TEST_F(UIBPTaxTest, TheDefaultAddressIsTheInstallationsServiceWithTheStatesFile)
{
    REQUIRE_TEST_DB();
    ServidorUmPedido servidor(UIBPTaxTest_Tabela());
    SetInstallationSetting(QStringLiteral("ServicoIBPTax"), QStringLiteral("http://127.0.0.1:%1").arg(servidor.Porta));
    EXPECT_EQ(QStringLiteral("http://127.0.0.1:%1/index.php?sdmon=files/TabelaIBPTaxMG.csv").arg(servidor.Porta),
              URLIBPTax(*conexao, QStringLiteral("MG")));
    EXPECT_EQ(TResultadoIBPTax::Atualizado, AtualizaIBPTax(*conexao, *zqNcm, QStringLiteral("mg"), QDate(2026, 1, 2)));
    EXPECT_EQ(QByteArray("GET /index.php?sdmon=files/TabelaIBPTaxMG.csv HTTP/1.1"), servidor.Pedido());
    EXPECT_EQ(QStringLiteral("0"), Periodo());
}

} // namespace

} // namespace Teste_UIBPTax
