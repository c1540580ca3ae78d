// The register controller on the real schema: the money of an open session over every kind of
// cash-book entry, opening, checking and closing with their messages, the rollback of a failed
// opening or closing, two workstations opening one register, and the opening receipt.
#include "CaixaTeste.h"
#include "DispositivosFalsos.h"
#include "MiniImpressoraGravadora.h"
#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "core/TextHelpers.h"
#include "core/UMensagens.h"

#include <QSqlDatabase>
#include <atomic>
#include <thread>

namespace Teste_UControleCaixa {

using namespace CaixaTeste;

namespace {

class UControleCaixaTest : public Fixture
{
protected:
    // Register 1 open since 08:00 by operator 1, it being 12:00, with one entry of every kind.
    void Movimento()
    {
        Sessao(1, 1, Dia(8));
        agora = Dia(12);
        const QDateTime t = Dia(9);
        Lanca(1, t, "C", "100.00", "01", "VEN");
        Lanca(1, t, "D", "7.00", "01", "VEN");
        Lanca(1, t, "C", "50.00", "01", "SUP");
        Lanca(1, t, "D", "5.00", "01", "SUP");
        Lanca(1, t, "D", "30.00", "01", "SAN");
        Lanca(1, t, "C", "4.00", "01", "SAN");
        Lanca(1, t, "D", "10.00", "01", "EST");
        Lanca(1, t, "C", "3.00", "01", "EST");
        Lanca(1, t, "C", "2.50", "01", "BE");
        Lanca(1, t, "D", "1.00", "01", "BE");
        Lanca(1, t, "D", "6.00", "01", "BS");
        Lanca(1, t, "C", "2.00", "01", "BS");
        Lanca(1, t, "D", "20.00", "02", "ALUG");
        Lanca(1, t, "C", "40.00", "02", "VEN", QStringLiteral("Baixa [PgCred] do cliente"));
        Lanca(1, t, "C", "60.00", "01", "VEN", QStringLiteral("Pagamento C/Saldo do cliente"));
        const qlonglong cancelada = Venda(1, t, "70.00", "01", QStringLiteral("C"));
        Lanca(1, t, "C", "70.00", "01", "VEN", QString(), cancelada);
        const qlonglong aberta = Venda(1, t, "15.00", "03");
        Lanca(1, t, "C", "15.00", "03", "VEN", QString(), aberta);
        Lanca(1, t, "C", "8.00", "03", QString());
        Lanca(1, t, "D", "4.00", "03", QString());
        // Outside the session: before it, after now, another register.
        Lanca(1, Dia(7), "C", "1000.00", "01", "VEN");
        Lanca(1, Dia(13), "C", "1000.00", "01", "VEN");
        Lanca(2, t, "C", "1000.00", "01", "VEN");
        Con()->Commit();
    }
};

TEST_F(UControleCaixaTest, LimiteSangriaDespesaSomaCadaTipoDeConta)
{
    Movimento();
    struct Case
    {
        const char *forma;
        const Cfg::TConfigEntry *vazia; // a setting left empty for the case
        const char *esperado;
    };
    // Worked by hand: 01 = (100 + 50 + 5 + 4 - 10 + 3 + 2,50 + 1 + 2) - (7 + 5 + 30 + 4 + 1 + 6 + 2);
    // 02 = -20; 03 = 15 + 8 - 4. With the supply account empty, the supplies count as other
    // entries and the entries without account as supplies.
    const Case cases[] = {
        {"", nullptr, "101,50"},
        {"01", nullptr, "102,50"},
        {"02", nullptr, "-20,00"},
        {"03", nullptr, "19,00"},
        {"", &Cfg::InfoGeral_codContasCaixaSuprimento, "100,50"},
        {"01", &Cfg::InfoGeral_codContasCaixaSuprimento, "97,50"},
        {"03", &Cfg::InfoGeral_codContasCaixaSuprimento, "23,00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.forma) + (c.vazia ? " (conta vazia)" : ""));
        if (c.vazia) {
            SetCfgCode(*Con(), *c.vazia, QString());
        }
        EXPECT_EQ(cc->LimiteSangriaDespesa(QString::fromLatin1(c.forma), 1), Moeda(c.esperado));
        SetCfgCode(*Con(), Cfg::InfoGeral_codContasCaixaSuprimento, QStringLiteral("SUP"));
    }
    EXPECT_TRUE(presenter->shown.isEmpty());
}

TEST_F(UControleCaixaTest, LimiteSangriaDespesaDeCaixaFechadoSomaTudoAteAgora)
{
    agora = Dia(12);
    Lanca(3, QDateTime(QDate(2020, 1, 2), QTime(10, 0)), "C", "10.00", "01", "VEN");
    Lanca(3, Dia(11), "C", "5.00", "01", "VEN");
    Lanca(3, Dia(13), "C", "99.00", "01", "VEN");
    EXPECT_EQ(cc->LimiteSangriaDespesa(QString(), 3), Moeda("15,00"));
    ASSERT_EQ(presenter->shown.size(), 1);
    EXPECT_EQ(presenter->lastText(),
              QStringLiteral("O Caixa \"3 - CAIXA FUNDOS\" está fechado, por favor execute a abertura do caixa."));
}

enum class Estado { Nenhuma, AbertaPor1, Fechada };
enum class Acao { Verificar, Abrir, Fechar };

struct CasoSessao
{
    const char *nome;
    bool controle;
    Estado estado;
    Acao acao;
    int caixa;
    int operador;
    bool exibir;
    bool resultado;
    const char *mensagem; // empty: none
    int flags;
    int abertas; // open sessions of register 1 afterwards
};

const char *const FechadoMsg = "O Caixa \"1 - CAIXA BALCAO\" está fechado, por favor execute a abertura do caixa.";

const CasoSessao casosSessao[] = {
    {"controle desligado", false, Estado::Nenhuma, Acao::Verificar, 0, 1, true, true, "", 0, 0},
    {"caixa 0", true, Estado::AbertaPor1, Acao::Verificar, 0, 1, false, false, "Caixa informado inválido.",
     MsgFlags::Error, 1},
    {"caixa inexistente", true, Estado::Nenhuma, Acao::Verificar, 9, 1, false, false, "O Caixa \"9\" não existe.",
     MsgFlags::Error, 0},
    {"sem sessão", true, Estado::Nenhuma, Acao::Verificar, 1, 1, true, false, FechadoMsg, MsgFlags::Error, 0},
    {"sem sessão, calado", true, Estado::Nenhuma, Acao::Verificar, 1, 1, false, false, "", 0, 0},
    {"mesmo operador", true, Estado::AbertaPor1, Acao::Verificar, 1, 1, true, true, "", 0, 1},
    {"qualquer operador", true, Estado::AbertaPor1, Acao::Verificar, 1, -1, true, true, "", 0, 1},
    {"outro operador", true, Estado::AbertaPor1, Acao::Verificar, 1, 2, true, false,
     "O Caixa \"1 - CAIXA BALCAO\" está aberto para operador \"1 - maria\", você não tem permissão.", MsgFlags::Error,
     1},
    {"sessão fechada", true, Estado::Fechada, Acao::Verificar, 1, 1, true, false, FechadoMsg, MsgFlags::Error, 0},
    {"abrir caixa 0", true, Estado::Nenhuma, Acao::Abrir, 0, 1, true, false, "Caixa informado inválido.",
     MsgFlags::Error, 0},
    {"abrir sem sessão", true, Estado::Nenhuma, Acao::Abrir, 1, 1, true, true, "", 0, 1},
    {"abrir caixa inexistente", true, Estado::Nenhuma, Acao::Abrir, 77, 1, true, false, "O Caixa \"77\" não existe.",
     MsgFlags::Error, 0},
    {"abrir após fechada", true, Estado::Fechada, Acao::Abrir, 1, 2, true, true, "", 0, 1},
    {"abrir aberto, mesmo operador", true, Estado::AbertaPor1, Acao::Abrir, 1, 1, true, false,
     "O Caixa \"1 - CAIXA BALCAO\" está aberto.", MsgFlags::Information, 1},
    {"abrir aberto, outro operador", true, Estado::AbertaPor1, Acao::Abrir, 1, 2, true, false,
     "O Caixa \"1 - CAIXA BALCAO\" está aberto para operador \"1 - maria\", Execute o Fechamento para a troca de "
     "Operador.",
     MsgFlags::Error, 1},
    {"fechar caixa 0", true, Estado::AbertaPor1, Acao::Fechar, 0, 1, true, false, "Caixa informado inválido.",
     MsgFlags::Error, 1},
    {"fechar já fechado", true, Estado::Fechada, Acao::Fechar, 1, 1, true, true,
     "O Caixa \"1 - CAIXA BALCAO\" já está fechado.", MsgFlags::Error, 0},
    {"fechar sem sessão", true, Estado::Nenhuma, Acao::Fechar, 1, 1, true, true,
     "O Caixa \"1 - CAIXA BALCAO\" já está fechado.", MsgFlags::Error, 0},
    {"fechar por outro operador", true, Estado::AbertaPor1, Acao::Fechar, 1, 2, true, true, "", 0, 0},
};

class UControleCaixaSessaoTest : public UControleCaixaTest, public ::testing::WithParamInterface<CasoSessao>
{
};

TEST_P(UControleCaixaSessaoTest, MensagensEResultado)
{
    const CasoSessao &c = GetParam();
    SetCfgBool(*Con(), Cfg::InfoGeral_ControleDoCaixa, c.controle);
    if (c.estado == Estado::AbertaPor1) {
        Sessao(1, 1, Dia(7));
    } else if (c.estado == Estado::Fechada) {
        Sessao(1, 1, Dia(7), Dia(7, 30), 1);
    }
    Con()->Commit();
    const int antes = Contar(QStringLiteral("SELECT COUNT(*) FROM entrada_operadores"));
    bool r = false;
    switch (c.acao) {
    case Acao::Verificar:
        r = cc->VerificarCaixa(c.caixa, c.operador, c.exibir);
        break;
    case Acao::Abrir:
        r = cc->AbrirCaixa(c.caixa, c.operador, false);
        break;
    case Acao::Fechar:
        r = cc->FecharCaixa(c.caixa, c.operador, false, TSistemaOrigem::soTodos);
        break;
    }
    EXPECT_EQ(r, c.resultado);
    if (*c.mensagem) {
        ASSERT_EQ(presenter->shown.size(), 1);
        EXPECT_EQ(presenter->lastText(), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(presenter->shown.last().caption, QStringLiteral("Aviso"));
        EXPECT_EQ(presenter->shown.last().flags & (MsgFlags::Error | MsgFlags::Information), c.flags);
    } else {
        EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    }
    // What the other workstations see.
    Con()->Rollback();
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM entrada_operadores WHERE idCaixa = 1 AND dtHrSaida IS NULL")),
              c.abertas);
    if (c.acao == Acao::Abrir && c.resultado) {
        EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM entrada_operadores")), antes + 1);
        EXPECT_EQ(Valor(QStringLiteral("SELECT dtHrEntrada FROM entrada_operadores ORDER BY idEntradaOperador DESC "
                                       "LIMIT 1"))
                      .toDateTime(),
                  agora);
        EXPECT_EQ(Contar(QStringLiteral("SELECT idOprAbertura FROM entrada_operadores ORDER BY idEntradaOperador "
                                        "DESC LIMIT 1")),
                  c.operador);
    }
    if (c.acao == Acao::Fechar && c.resultado && c.estado == Estado::AbertaPor1) {
        EXPECT_EQ(Contar(QStringLiteral("SELECT idOprFechamento FROM entrada_operadores")), c.operador);
        EXPECT_EQ(Valor(QStringLiteral("SELECT dtHrSaida FROM entrada_operadores")).toDateTime(), agora);
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, UControleCaixaSessaoTest, ::testing::ValuesIn(casosSessao),
                         [](const ::testing::TestParamInfo<CasoSessao> &i) { return std::to_string(i.index); });

TEST_F(UControleCaixaTest, ConsultasDeSessao)
{
    EXPECT_EQ(cc->GetNomeCaixa(2).Value, QStringLiteral("COFRE"));
    EXPECT_FALSE(cc->GetNomeCaixa(2).HasError);
    // Without any session the register counts as closed everywhere.
    EXPECT_TRUE(cc->GetIdEntradaOperador(1).HasError);
    EXPECT_EQ(presenter->lastText(), QString::fromUtf8(FechadoMsg));
    const int fechada = Sessao(1, 1, Dia(6), Dia(7), 1);
    EXPECT_EQ(cc->GetIdEntradaOperador(1).Value, fechada);
    presenter->shown.clear();
    EXPECT_TRUE(Datas::IsZeroDateTime(cc->RetornaDtAbertura(1)));
    EXPECT_EQ(presenter->lastText(), QString::fromUtf8(FechadoMsg));
    Sessao(1, 1, Dia(7, 45));
    Sessao(2, 2, Dia(7, 50));
    EXPECT_EQ(cc->RetornaDtAbertura(1), Dia(7, 45));
    EXPECT_EQ(cc->GetQtdeCaixaAberto(-1), 2);
    EXPECT_EQ(cc->GetQtdeCaixaAberto(0), 2);
    EXPECT_EQ(cc->GetQtdeCaixaAberto(2), 1);
    EXPECT_EQ(cc->GetQtdeCaixaAberto(3), 0);
    EXPECT_FALSE(cc->GetVendaEmAberto());
    Exec(QStringLiteral("INSERT INTO vendas (idVenda, status, tipo) VALUES (900, 'A', 'ESP')"));
    EXPECT_TRUE(cc->GetVendaEmAberto());
}

TEST_F(UControleCaixaTest, ControladorSemConexao)
{
    TConexao *c = cc->Conexao();
    TControleCaixa::DeleteInstance();
    try {
        TControleCaixa::GetInstance(nullptr);
        ADD_FAILURE() << "no failure";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("TControleCaixa.GetInstance: TControleCaixa.PrivateCreate: Informe o "
                                              "conector para o controle do caixa"));
    }
    cc = TControleCaixa::GetInstance(c);
    EXPECT_EQ(TControleCaixa::GetInstance(), cc);
}

TEST_F(UControleCaixaTest, FalhaNaAberturaDesfazTudo)
{
    TImpressoraDeTeste impressora;
    ComImpressora();
    impressora->ErroAoImprimir = QStringLiteral("Impressora desligada");
    try {
        cc->AbrirCaixa(1, 1, true);
        ADD_FAILURE() << "no failure";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("TControleCaixa.AbrirCaixa\r"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("Impressora desligada")));
    }
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM entrada_operadores")), 0);
}

// The closing is committed before its report prints: a printer that fails leaves the register
// closed, with a warning.
TEST_F(UControleCaixaTest, FalhaNaImpressaoDoFechamentoNaoDesfazOFechamento)
{
    Sessao(1, 1, Dia(7));
    Con()->Commit();
    TImpressoraDeTeste impressora;
    ComImpressora();
    SetCfgBool(*Con(), Cfg::InfoGeral_BatimentoDoCaixa, false);
    Con()->Commit();
    impressora->ErroAoImprimir = QStringLiteral("Sem papel");
    presenter->shown.clear();
    EXPECT_TRUE(cc->FecharCaixa(1, 1, true, TSistemaOrigem::soTodos));
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM entrada_operadores WHERE dtHrSaida IS NULL")), 0);
    EXPECT_TRUE(presenter->lastText().startsWith(QStringLiteral("O caixa foi fechado, mas o fechamento não pôde ser "
                                                                "impresso.")))
        << presenter->lastText().toStdString();
    EXPECT_TRUE(presenter->lastText().contains(QStringLiteral("Sem papel")));
}

TEST_F(UControleCaixaTest, ReciboDeAbertura)
{
    TImpressoraDeTeste impressora;
    ComImpressora();
    agora = Dia(8, 5, 9);
    ASSERT_TRUE(cc->AbrirCaixa(1, 2, true));
    ASSERT_EQ(impressora->Trabalhos.size(), 1);
    const TTrabalhoGravado &t = impressora->Ultimo();
    const QStringList esperado = {
        QString(48, QLatin1Char('#')),
        QStringLiteral("ABERTURA DE CAIXA"),
        QString(48, QLatin1Char('#')),
        QStringLiteral("Caixa: 1 - CAIXA BALCAO"),
        QStringLiteral("Data Abertura: 10/03/2026 08:05:09"),
        QStringLiteral("Operador: 2 - joao"),
        QStringLiteral(" "),
        PadCenter(TControleCaixa::Rodape(), QStringLiteral(" "), 48, false),
    };
    EXPECT_EQ(t.Textos(), esperado);
    EXPECT_TRUE(t.Itens[1].Negrito());
    EXPECT_EQ(t.Itens[1].Alinhamento(), TAlinhamento::Centralizado);
    EXPECT_EQ(t.Itens[1].Densidade(), TDensidade::Expandido);
    EXPECT_FALSE(t.Itens[3].Negrito());
    EXPECT_EQ(impressora->Liberados, impressora->Criados);
    // Without a receipt printer nothing is printed.
    SemImpressora();
    ASSERT_TRUE(cc->FecharCaixa(1, 2, false, TSistemaOrigem::soTodos));
    ASSERT_TRUE(cc->AbrirCaixa(1, 2, true));
    EXPECT_EQ(impressora->Trabalhos.size(), 1);
}

// Two workstations opening one register at once: the other one holds the register's row, and
// opens its session while this one waits; this one then finds the register open.
TEST_F(UControleCaixaTest, DuasEstacoesAbrindoOMesmoCaixa)
{
    const TestDb::Params &p = TestDb::Connection();
    std::atomic<int> fase{0};
    std::atomic<bool> fim{false};
    std::string erro;
    std::thread outra([&] {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("outra_estacao"));
            db.setHostName(p.host);
            db.setPort(p.port);
            db.setUserName(p.user);
            db.setPassword(p.password);
            db.setDatabaseName(Schema());
            const auto exec = [&](const QString &sql) {
                QSqlQuery q(db);
                if (!q.exec(sql)) {
                    erro = (sql + QStringLiteral(": ") + q.lastError().text()).toStdString();
                    return false;
                }
                return true;
            };
            if (db.open() && exec(QStringLiteral("START TRANSACTION")) &&
                exec(QStringLiteral("SELECT idCaixa FROM caixas WHERE idCaixa = 1 FOR UPDATE"))) {
                fase = 1;
                // Until this workstation waits for the row.
                for (;;) {
                    QSqlQuery q(db);
                    q.exec(QStringLiteral(
                        "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID <> CONNECTION_ID() "
                        "AND DB = DATABASE() AND INFO LIKE '%caixas%FOR UPDATE%'"));
                    if ((q.next() && q.value(0).toInt() > 0) || fim) {
                        break;
                    }
                    std::this_thread::yield();
                }
                exec(QStringLiteral("INSERT INTO entrada_operadores (idEntradaOperador, idCaixa, idOprAbertura, "
                                    "dtHrEntrada) VALUES (getId('entrada_operadores'), 1, 2, NOW())"));
                exec(QStringLiteral("COMMIT"));
            }
            if (!db.isOpen()) {
                erro = db.lastError().text().toStdString();
            }
            fase = 2;
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("outra_estacao"));
    });
    while (fase == 0) {
        std::this_thread::yield();
    }
    bool aberto = true;
    if (fase == 1) {
        try {
            aberto = cc->AbrirCaixa(1, 1, false);
        } catch (const Exception &e) {
            ADD_FAILURE() << e.message().toStdString();
        }
    }
    fim = true;
    outra.join();
    ASSERT_TRUE(erro.empty()) << erro;
    EXPECT_FALSE(aberto);
    EXPECT_EQ(presenter->lastText(), QStringLiteral("O Caixa \"1 - CAIXA BALCAO\" está aberto para operador \"2 - "
                                                    "joao\", Execute o Fechamento para a troca de Operador."));
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM entrada_operadores WHERE dtHrSaida IS NULL")), 1);
}

// The opening receipt through the ESC/POS driver of an Epson printer on a pseudo-terminal.
TEST_F(UControleCaixaTest, ReciboDeAberturaNaImpressoraEscPos)
{
    TImpressoraPty pty(DispositivosFalsos::B({0x10, 0x04, 1}), DispositivosFalsos::B({0x12}));
    ASSERT_TRUE(pty.Valida());
    TMiniImpressora *ini = TConfigIni::GetInstance()->MiniImpressora();
    const QString porta = ini->Porta();
    ini->SetPorta(pty.Caminho());
    ComImpressora(TImpressoras::impEpsonPOS);
    agora = Dia(8, 5, 9);
    const bool aberto = cc->AbrirCaixa(1, 2, true);
    ini->SetPorta(porta);
    SemImpressora();
    ASSERT_TRUE(aberto);
    const QByteArray bytes = pty.Encerrar();
    EXPECT_TRUE(bytes.contains("ABERTURA DE CAIXA"));
    EXPECT_TRUE(bytes.contains("Caixa: 1 - CAIXA BALCAO"));
    EXPECT_TRUE(bytes.contains("Data Abertura: 10/03/2026 08:05:09"));
    EXPECT_TRUE(bytes.contains("Operador: 2 - joao"));
    EXPECT_TRUE(bytes.contains(QByteArray(48, '#')));
}

} // namespace

} // namespace Teste_UControleCaixa
