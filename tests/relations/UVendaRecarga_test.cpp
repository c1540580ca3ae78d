// The top-up sale end to end against the local network peer, the private server and a receipt
// printer listening on 127.0.0.1: a PIN and an online top-up pending on the third poll give one
// paid receivable, one cash-book row and the receipt; a sale never pending, a refused and a
// missing confirmation leave no row and print nothing; the checks before any exchange.
#include "../devices/DispositivosFalsos.h"
#include "BaseCompletaTeste.h"
#include "ConexaoTeste.h"
#include "RecargaTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "database/UDM1.h"
#include "database/UDefZUVO.h"
#include "devices/UMiniImpressora.h"
#include "relations/UVendaRecarga.h"
#include "shell/UVariaveisGlobais.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <optional>

namespace Teste_UVendaRecarga {

namespace {

using namespace RecargaTeste;
using DispositivosFalsos::B;

class VendaRecargaTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!TestDb::Available()) {
            return;
        }
        ChaveDeTeste();
        schema = TestDb::Connection().database.toLower() + QStringLiteral("_vrec");
        if (const QString erro = CriarBaseCompleta(schema); !erro.isEmpty()) {
            FAIL() << erro.toStdString();
        }
        for (const char *sql : {
                 "INSERT INTO tipo_pg (codTipoPg, descricao, idPessoa, parcelado, taxa) VALUES "
                 "('DI', 'DINHEIRO', NULL, 'N', 0), ('PX', 'PIX', NULL, 'N', 0)",
                 "INSERT INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento) VALUES "
                 "('1.05', 'RECARGAS', 'L', 'C')",
                 "INSERT INTO caixas (idCaixa, tipo, descricao) VALUES (2, 'C', 'CAIXA 2')",
                 "INSERT INTO acesso_operadores (idOperador, nomeExibicao) VALUES (9, 'NOVE')",
             }) {
            Segunda(QString::fromUtf8(sql));
        }
    }
    static void TearDownTestSuite()
    {
        if (TestDb::Available() && !schema.isEmpty()) {
            QString erro;
            EXPECT_TRUE(TestDb::DropDatabase(TestDb::Database(), schema, &erro)) << erro.toStdString();
        }
    }
    static QSqlDatabase OutraEstacao() { return TestDb::SchemaConnection(QStringLiteral("vrec_segunda"), schema); }
    static void Segunda(const QString &sql) { TestDb::ExecOn(OutraEstacao(), sql); }
    static QStringList Linhas(const QString &sql)
    {
        QSqlQuery q(OutraEstacao());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        QStringList r;
        while (q.next()) {
            QStringList c;
            for (int i = 0; i < q.record().count(); ++i) {
                c << q.value(i).toString();
            }
            r << c.join(QLatin1Char('|'));
        }
        return r;
    }

    void SetUp() override
    {
        REQUIRE_TEST_DB();
        for (const char *t : {"livro_caixa", "contas", "configuracoes"}) {
            Segunda(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        }
        presenter = &ScriptedPresenter::Install();
        config = std::make_unique<TConfigTeste>();
        impressora = std::make_unique<TImpressoraRede>(B({0x10, 0x04, 1}), B({0x12}));
        config->Mini()->SetFabricante(int(TImpressoras::impEpsonPOS));
        config->Mini()->SetPorta(impressora->Endereco());
        config->Mini()->SetMensagem(QStringLiteral("OBRIGADO PELA PREFERENCIA"));
        dm = std::make_unique<TDM1>();
        dm->TimerReconect->stop();
        ConfigureTestConexao(*dm->ZConnection, schema);
        dm->ZConnection->Connect();
        dm->CriaUpdateSQL();
        IdOperadorLogado = QStringLiteral("9");
        NomeOperadorLogado = QStringLiteral("NOVE");
        Empresa.RazaoSocial = QStringLiteral("PET FELIZ LTDA");
        Empresa.CNPJ = QStringLiteral("11222333000181");
        Empresa.Logradouro = QStringLiteral("DAS FLORES");
        Empresa.Bairro = QStringLiteral("CENTRO");
        Empresa.Numero = QStringLiteral("10");
        Empresa.Cidade = QStringLiteral("SAO PAULO");
        Empresa.UF = QStringLiteral("SP");
        TConexao &c = *dm->ZConnection;
        rede.Configurar(c);
        SetCfgText(c, Cfg::Regarga_LoginLoja, QStringLiteral("LOJA1"));
        SetCfgText(c, Cfg::Regarga_SenhaPrimaria, QStringLiteral("s&nha"));
        SetCfgCode(c, Cfg::Regarga_CaixaRecarga, QStringLiteral("2"));
        SetCfgCode(c, Cfg::Regarga_ContasCaixaRegarca, QStringLiteral("1.05"));
        c.Commit();
        plano.Codigo = QStringLiteral("C20");
        plano.Nome = QStringLiteral("Claro 20");
        plano.PrecoVenda = Currency(20);
        plano.ValorMinimo = Currency(20);
        plano.ValorMaximo = Currency(20);
        livre.Codigo = QStringLiteral("CV");
        livre.Nome = QStringLiteral("Claro livre");
        livre.PrecoVariavel = true;
        livre.ValorMinimo = Currency(10);
        livre.ValorMaximo = Currency::fromSql(QStringLiteral("12.5"));
    }
    void TearDown() override
    {
        if (dm && dm->ZConnection->Connected()) {
            dm->ZConnection->Rollback();
        }
        dm.reset();
        impressora.reset();
        config.reset();
        IdOperadorLogado.clear();
        NomeOperadorLogado.clear();
        Empresa = TEmpresa();
    }

    std::unique_ptr<TVendaRecarga> Venda(const TRVProduto &p, TModeloRecarga modelo, const char *fone = "")
    {
        auto v = std::make_unique<TVendaRecarga>(*dm, cliente);
        v->Produto = &p;
        v->ModeloRecarga = modelo;
        v->Operadora = QStringLiteral("CLARO");
        v->Esperar = [this](int ms) { esperas += ms; };
        v->Preparar();
        for (const char *d = fone; *d; ++d) {
            v->AddDigito(QLatin1Char(*d));
        }
        return v;
    }
    // The network answers a sale of that code and pends on the third status query.
    void PendenteNaTerceira(int codigo)
    {
        rede.Responder(codigo, RecargaTeste::Venda(codigo, 1, 9001));
        rede.Responder(6, Status(1, 9001, 1));
        rede.Responder(6, Status(1, 9001, 1));
        rede.Responder(6, Status(1, 9001, 2));
    }
    bool Mostrou(const QString &texto) const
    {
        for (const ShownMessage &m : presenter->shown) {
            if (m.text == texto) {
                return true;
            }
        }
        return false;
    }
    QString Mostradas() const
    {
        QStringList t;
        for (const ShownMessage &m : presenter->shown) {
            t << m.text;
        }
        return t.join(QStringLiteral(" / "));
    }

    static inline QString schema;
    ScriptedPresenter *presenter = nullptr;
    std::unique_ptr<TConfigTeste> config;
    std::unique_ptr<TImpressoraRede> impressora;
    std::unique_ptr<TDM1> dm;
    Rede rede;
    TRVRecargaOnline cliente;
    TRVProduto plano;
    TRVProduto livre;
    int esperas = 0;
};

TEST_F(VendaRecargaTest, RecargaOnlinePendenteNaTerceiraConsulta)
{
    PendenteNaTerceira(5);
    rede.Responder(7, Confirmacao(1, 9001, 0));
    auto v = Venda(plano, TModeloRecarga::mrOnline, "11987654321");
    EXPECT_EQ(v->TelefoneFormatado(), QStringLiteral("(11)98765-4321"));
    EXPECT_EQ(v->Vender(QStringLiteral("20,00")), TVendaRecarga::TFim::FechaTelaELista) << Mostradas().toStdString();
    EXPECT_EQ(esperas, 3000);
    EXPECT_EQ(rede.CorposDe(6).size(), 3);
    ASSERT_EQ(rede.CorposDe(7).size(), 1);
    EXPECT_TRUE(rede.CorposDe(7)[0].endsWith("&compra=1&cod_retorno=0"));
    ASSERT_EQ(rede.CorposDe(5).size(), 1);
    EXPECT_TRUE(rede.CorposDe(5)[0].contains("&senha_primaria=s%26nha&"));
    EXPECT_TRUE(rede.CorposDe(5)[0].contains("&compra=1&produto=C20&valor=20&ddd=11&fone=987654321&"));
    EXPECT_TRUE(Mostrou(QStringLiteral("Venda Confirmada!\r\nAguarde a impressão do comprovante.")));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT tipo, status, valor, valBaixa, codContasCaixa, idCaixa, codTipoPg, "
                                    "historico FROM contas")),
              QStringList{QStringLiteral("C|P|20.00|20.00|1.05|2|DI|Venda de recarga: Claro 20 | COD ONLINE: 9001")});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT valor, codContasCaixa, idCaixa FROM livro_caixa")),
              QStringList{QStringLiteral("20.00|1.05|2")});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT valor FROM configuracoes WHERE chave = 'IDULTIMACOMPRA'")),
              QStringList{QStringLiteral("1")});
    const QByteArray recibo = impressora->Encerrar(1);
    qsizetype pos = 0;
    for (const char *linha : {"RECARGA ONLINE", "15/01/2024 10:30:00", "PET FELIZ LTDA - 11.222.333/0001-81",
                              "RUA DAS FLORES, CENTRO, 10, SAO PAULO - SP",
                              "================================================", "Cod Compra:    1",
                              "Operadora:     CLARO", "Valor:         R$ 20,00", "Fone:          (11)98765-4321",
                              "NSU:           4455", "------------------------------------------------",
                              "Recarga efetuada. Guarde este comprovante.", "OBRIGADO PELA PREFERENCIA"}) {
        const qsizetype i = recibo.indexOf(linha, pos);
        EXPECT_GE(i, 0) << linha;
        pos = i < 0 ? pos : i;
    }
}

TEST_F(VendaRecargaTest, PinPendenteNaTerceiraConsulta)
{
    PendenteNaTerceira(3);
    rede.Responder(7, Confirmacao(1, 9001, 0));
    auto v = Venda(plano, TModeloRecarga::mrPIN);
    EXPECT_FALSE(v->ValorEditavel());
    EXPECT_EQ(v->Vender(v->ValorInicial()), TVendaRecarga::TFim::FechaTelaELista) << Mostradas().toStdString();
    ASSERT_EQ(rede.CorposDe(3).size(), 1);
    EXPECT_TRUE(rede.CorposDe(3)[0].contains("&&compra=1&&produto=C20&&uf_terminal=SP&&id_terminal="));
    EXPECT_TRUE(rede.CorposDe(3)[0].endsWith("&&usuario_local=NOVE&bitBoleto=1"));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM contas")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM livro_caixa")), QStringList{QStringLiteral("1")});
    const QByteArray recibo = impressora->Encerrar(1);
    EXPECT_TRUE(recibo.contains("PIN:           1234-5678-9012"));
    EXPECT_TRUE(recibo.contains("Lote / Serie:  L7 / S9"));
}

// Each attempt ends without a row and without a receipt.
TEST_F(VendaRecargaTest, FalhasNaoLancamNemImprimem)
{
    struct Caso
    {
        const char *nome;
        std::function<void(Rede &)> roteiro;
        TVendaRecarga::TFim fim;
        const char *mensagem; // the start of the last message
    };
    const Caso casos[] = {
        {"nunca pendente",
         [](Rede &r) {
             r.Responder(5, RecargaTeste::Venda(5, 1, 9001));
             r.Responder(6, Status(1, 9001, 1));
         },
         TVendaRecarga::TFim::Continua, "Erro! Não foi possível enviar venda!\r\nCompra: "},
        {"confirmacao recusada",
         [](Rede &r) {
             r.Responder(5, RecargaTeste::Venda(5, 1, 9001));
             r.Responder(6, Status(1, 9001, 2));
             r.Responder(7, Erro(40, "Venda expirada"));
         },
         TVendaRecarga::TFim::FechaTelaELista, "Erro ao confirmar venda: \r\nVenda expirada"},
        {"confirmacao desfeita",
         [](Rede &r) {
             r.Responder(5, RecargaTeste::Venda(5, 1, 9001));
             r.Responder(6, Status(1, 9001, 2));
             r.Responder(7, Confirmacao(1, 9001, 1));
         },
         TVendaRecarga::TFim::FechaTelaELista, "Venda não foi confirmada."},
        {"confirmacao sem resposta",
         [](Rede &r) {
             r.Responder(5, RecargaTeste::Venda(5, 1, 9001));
             r.Responder(6, Status(1, 9001, 2));
             r.Responder(7, QByteArray());
         },
         TVendaRecarga::TFim::Continua, "A confirmação da compra 4 ficou sem resposta."},
        {"venda com erro",
         [](Rede &r) { r.Responder(5, Erro(31, "Saldo insuficiente")); },
         TVendaRecarga::TFim::FechaTela, "Erro ao enviar venda!\r\nSaldo insuficiente"},
    };
    for (const Caso &c : casos) {
        Rede local;
        local.Configurar(*dm->ZConnection);
        dm->ZConnection->Commit();
        c.roteiro(local);
        presenter->shown.clear();
        auto v = Venda(plano, TModeloRecarga::mrOnline, "11987654321");
        EXPECT_EQ(v->Vender(QStringLiteral("20,00")), c.fim) << c.nome;
        EXPECT_TRUE(presenter->lastText().startsWith(QString::fromUtf8(c.mensagem)))
            << c.nome << ": " << Mostradas().toStdString();
        EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM contas")), QStringList{QStringLiteral("0")}) << c.nome;
        EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM livro_caixa")), QStringList{QStringLiteral("0")})
            << c.nome;
    }
    EXPECT_TRUE(impressora->Encerrar(0).isEmpty());
    EXPECT_EQ(impressora->Fechadas(), 0);
    // Every attempt drew a number of its own.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT valor FROM configuracoes WHERE chave = 'IDULTIMACOMPRA'")),
              QStringList{QStringLiteral("5")});
}

TEST_F(VendaRecargaTest, VerificacoesAntesDeQualquerTroca)
{
    struct Caso
    {
        const char *nome;
        const TRVProduto *produto;
        const char *fone;
        const char *valor;
        const char *mensagem;
    };
    const Caso casos[] = {
        {"abaixo do minimo", &livre, "11987654321", "9,99",
         "Valor para recarga incorreto!\r\nEsse plano só aceita valores entre 10 e 12.5"},
        {"acima do maximo", &livre, "11987654321", "12,51",
         "Valor para recarga incorreto!\r\nEsse plano só aceita valores entre 10 e 12.5"},
        {"fone curto", &plano, "1198765432", "20,00", "Telefone inválido!"},
        {"valor que nao e numero", &plano, "11987654321", "vinte", "'vinte' não é um valor válido"},
    };
    for (const Caso &c : casos) {
        presenter->shown.clear();
        auto v = Venda(*c.produto, TModeloRecarga::mrOnline, c.fone);
        EXPECT_EQ(v->Vender(QString::fromLatin1(c.valor)), TVendaRecarga::TFim::Continua) << c.nome;
        EXPECT_EQ(presenter->lastText(), QString::fromUtf8(c.mensagem)) << c.nome;
    }
    SetCfgCode(*dm->ZConnection, Cfg::Regarga_CaixaRecarga, QStringLiteral("0"));
    auto v = Venda(plano, TModeloRecarga::mrOnline, "119876543210"); // the twelfth digit is ignored
    EXPECT_EQ(v->Telefone(), QStringLiteral("11987654321"));
    EXPECT_EQ(v->Vender(QStringLiteral("20,00")), TVendaRecarga::TFim::Continua);
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Informe o caixa padrão para recarga nas configurações do sistema"));
    EXPECT_TRUE(rede.Corpos().isEmpty());
    // A limit itself sells up to the question; a refused question stops there.
    presenter->answers.push_back(MsgResult::No);
    SetCfgCode(*dm->ZConnection, Cfg::Regarga_CaixaRecarga, QStringLiteral("2"));
    auto limite = Venda(livre, TModeloRecarga::mrOnline, "11987654321");
    EXPECT_TRUE(limite->ValorEditavel());
    EXPECT_EQ(limite->ValorInicial(), QStringLiteral("10,00"));
    EXPECT_EQ(limite->Vender(QStringLiteral("12,50")), TVendaRecarga::TFim::Continua);
    EXPECT_EQ(presenter->shown.last().kind, QStringLiteral("timed"));
    EXPECT_EQ(presenter->lastText(),
              QStringLiteral("Valor: R$ 12,50\rNúmero: (11)98765-4321\rConfirma uma recarga?"));
    EXPECT_TRUE(rede.Corpos().isEmpty());
}


// A confirmation without answer (an empty body, a text that is no answer, a server that does not
// know the request) leaves the purchase pending and named; the next "Vender" asks its status
// first and never sells a second top-up for it: confirmed at the network, it is this sale (one
// receivable); still pending, it is confirmed again; not sold, a new sale follows with a number
// of its own; with no status answer nothing is sold.
TEST_F(VendaRecargaTest, AConfirmationWithoutAnswerIsAskedBeforeTheNextSale)
{
    struct Caso
    {
        const char *nome;
        // The network's answers in order: the sale, the wait's status, the lost confirmation,
        // then what the second "Vender" meets.
        std::function<void(Rede &)> roteiro;
        TVendaRecarga::TFim fim;
        int vendas;           // sale requests (code 5) in all
        int consultas;        // status requests (code 6) in all
        int contas;           // receivables in all
        const char *mensagem; // the last message
    };
    const char *confirmada = "Venda Confirmada!\r\nAguarde a impressão do comprovante.";
    const Caso casos[] = {
        {"confirmed meanwhile, empty answer",
         [](Rede &r) {
             r.Responder(5, RecargaTeste::Venda(5, 1, 9001));
             r.Responder(6, Status(1, 9001, 2));
             r.Responder(6, Status(1, 9001, 0));
             r.Responder(7, QByteArray());
         },
         TVendaRecarga::TFim::FechaTelaELista, 1, 2, 1, confirmada},
        {"still pending, broken answer",
         [](Rede &r) {
             r.Responder(5, RecargaTeste::Venda(5, 1, 9001));
             r.Responder(6, Status(1, 9001, 2));
             r.Responder(7, QByteArray("<cellcard><codigo"));
             r.Responder(7, Confirmacao(1, 9001, 0));
         },
         TVendaRecarga::TFim::FechaTelaELista, 1, 2, 1, confirmada},
        {"never sold, broken answer",
         [](Rede &r) {
             r.Responder(5, RecargaTeste::Venda(5, 1, 9001));
             r.Responder(5, RecargaTeste::Venda(5, 2, 9002));
             r.Responder(6, Status(1, 9001, 2));
             r.Responder(6, Status(1, 9001, 1));
             r.Responder(6, Status(2, 9002, 2));
             r.Responder(7, QByteArray("<cellcard><codigo"));
             r.Responder(7, Confirmacao(2, 9002, 0));
         },
         TVendaRecarga::TFim::FechaTelaELista, 2, 3, 1, confirmada},
        {"unknown request, then no status answer",
         [](Rede &r) {
             r.Responder(5, RecargaTeste::Venda(5, 1, 9001));
             r.Responder(6, Status(1, 9001, 2));
             r.Responder(6, QByteArray());
         },
         TVendaRecarga::TFim::Continua, 1, 2, 0,
         "Não foi possível consultar a situação da compra 1.\r\nNenhuma outra recarga foi vendida."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        for (const char *t : {"livro_caixa", "contas", "configuracoes"}) {
            Segunda(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        }
        Rede local;
        TConexao &con = *dm->ZConnection;
        local.Configurar(con);
        SetCfgText(con, Cfg::Regarga_LoginLoja, QStringLiteral("LOJA1"));
        SetCfgText(con, Cfg::Regarga_SenhaPrimaria, QStringLiteral("s&nha"));
        SetCfgCode(con, Cfg::Regarga_CaixaRecarga, QStringLiteral("2"));
        SetCfgCode(con, Cfg::Regarga_ContasCaixaRegarca, QStringLiteral("1.05"));
        con.Commit();
        c.roteiro(local);
        presenter->shown.clear();
        auto v = Venda(plano, TModeloRecarga::mrOnline, "11987654321");
        ASSERT_EQ(v->Vender(QStringLiteral("20,00")), TVendaRecarga::TFim::Continua) << Mostradas().toStdString();
        EXPECT_EQ(presenter->lastText(), TVendaRecarga::MensagemPendente(1));
        EXPECT_TRUE(presenter->lastText().contains(QStringLiteral("compra 1 ")));
        EXPECT_EQ(v->CompraPendente(), std::optional<int>(1));
        EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM contas")), QStringList{QStringLiteral("0")});

        presenter->shown.clear();
        EXPECT_EQ(v->Vender(QStringLiteral("20,00")), c.fim) << Mostradas().toStdString();
        EXPECT_EQ(presenter->lastText(), QString::fromUtf8(c.mensagem)) << Mostradas().toStdString();
        EXPECT_EQ(local.CorposDe(5).size(), c.vendas);
        EXPECT_EQ(local.CorposDe(6).size(), c.consultas);
        EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM contas")), QStringList{QString::number(c.contas)});
        EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM livro_caixa")), QStringList{QString::number(c.contas)});
    }
}

} // namespace

} // namespace Teste_UVendaRecarga
