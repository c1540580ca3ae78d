// The counter's cash functions on the real schema and the register controller: the ADM menu's
// visibility table, the refusals of a register's closing, the supply's and the expense's checks
// in their order, the expense limit to the cent, the postings committed with their receipts at
// a receipt printer listening on 127.0.0.1, the remembered amount and account, and a refused or
// failed posting leaving nothing for a later commit.
#include "../devices/CaixaTeste.h"
#include "../devices/DispositivosFalsos.h"
#include "core/Exception.h"
#include "core/NumberText.h"
#include "sales/CaixaBalcao.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace Teste_CaixaBalcao {

using namespace CaixaTeste;
using namespace CaixaBalcao;

namespace {

TEST(CaixaBalcaoVisibilidade, TheAdmMenuFollowsTheRegisterAndFiscalSettings)
{
    struct Case
    {
        bool controle, nfce, sat;
        bool botao, caixa, reimprimir;
    };
    const Case cases[] = {
        {true, false, false, true, true, false}, {true, true, false, true, true, true},
        {true, false, true, true, true, true},   {true, true, true, true, true, true},
        {false, true, false, true, false, true}, {false, false, true, true, false, true},
        {false, true, true, true, false, true},  {false, false, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.controle << c.nfce << c.sat);
        const TVisibilidadeADM v = VisibilidadeADM(c.controle, c.nfce, c.sat);
        EXPECT_EQ(v.Botao, c.botao);
        EXPECT_EQ(v.Caixa, c.caixa);
        EXPECT_EQ(v.Reimprimir, c.reimprimir);
    }
}

class CaixaBalcaoTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        Exec(QStringLiteral("REPLACE INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento) VALUES "
                            "('2.01', 'ALUGUEL', 'L', 'D')"));
        Exec(QStringLiteral("DELETE FROM configuracoes WHERE chave IN ('VALORCAIXASUPRIMENTO', "
                            "'CODCONTASCAIXADESPESA')"));
        Con()->Commit();
        // Register 1 open since 08:00 with 100,00 in cash, it being 12:00.
        Sessao(1, 1, Dia(8));
        agora = Dia(12);
        Lanca(1, Dia(9), "C", "100.00", "01", "VEN");
        Con()->Commit();
    }
    void TearDown() override
    {
        SetLancamentosCaixa({});
        Fixture::TearDown();
    }
    // The cash-book rows the dialogs wrote, as the server keeps them after a rollback of this
    // connection (so only what was committed).
    QStringList Livro()
    {
        Con()->Rollback();
        QStringList r;
        QSqlQuery q(Con()->Db());
        EXPECT_TRUE(q.exec(QStringLiteral(
            "SELECT CONCAT_WS('|', idCaixa, tipo, CAST(valor AS CHAR), codTipoPg, codContasCaixa, historico, caixa) "
            "FROM livro_caixa WHERE codContasCaixa <> 'VEN' ORDER BY idLivroCaixa")));
        while (q.next()) {
            r << q.value(0).toString();
        }
        return r;
    }
    static TPedidoSuprimento Suprimento(const char *valor, const char *item = "[01]  DINHEIRO")
    {
        TPedidoSuprimento p;
        p.Item = QString::fromUtf8(item);
        p.Valor = QString::fromUtf8(valor);
        p.Caixa = 1;
        p.Operador = 1;
        p.Login = QStringLiteral("maria");
        return p;
    }
    static TPedidoDespesa Despesa(const char *valor, const char *descricao = "CONTA DE LUZ",
                                  const char *conta = "[2.01]  ALUGUEL", const char *item = "[01]  DINHEIRO")
    {
        TPedidoDespesa p;
        p.Conta = QString::fromUtf8(conta);
        p.Item = QString::fromUtf8(item);
        p.Descricao = QString::fromUtf8(descricao);
        p.Valor = QString::fromUtf8(valor);
        p.Caixa = 1;
        p.Operador = 1;
        p.Login = QStringLiteral("maria");
        return p;
    }
};

TEST_F(CaixaBalcaoTest, ClosingIsRefusedForAClosedRegisterAndTheLastOneWithOpenSales)
{
    // Open with no counter sale open: allowed.
    EXPECT_EQ(RecusaFechamento(*cc, 1), QString());
    // A parked counter sale while register 1 is the only one open.
    Exec(QStringLiteral("INSERT INTO vendas (idVenda, status, tipo) VALUES (1, 'A', 'ESP')"));
    EXPECT_EQ(RecusaFechamento(*cc, 1),
              QStringLiteral("O Caixa não pode ser fechado porque ainda há vendas em aberto."));
    // Another register open: the sale can still be closed there.
    Sessao(3, 2, Dia(9));
    EXPECT_EQ(RecusaFechamento(*cc, 1), QString());
    // Register 2 has no open session.
    EXPECT_EQ(RecusaFechamento(*cc, 2), QStringLiteral("O Caixa já está fechado."));
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
}

TEST_F(CaixaBalcaoTest, SupplyChecksInTheirOrderAndPostNothing)
{
    // Everything wrong at first; each step mends the reason just given.
    SetCfgInt(*Con(), Cfg::InfoGeral_idCaixaSuprimentoSangria, 0);
    SetCfgCode(*Con(), Cfg::InfoGeral_codContasCaixaSangria, QString());
    SetCfgCode(*Con(), Cfg::InfoGeral_codContasCaixaSuprimento, QString());
    Con()->Commit();
    TPedidoSuprimento p = Suprimento("abc", "");
    struct Passo
    {
        const char *mensagem;
        int flags;
        TFocoCaixa foco;
        std::function<void()> corrigir;
    };
    const Passo passos[] = {
        {"Selecione o Caixa de Origem.", MsgFlags::Error, TFocoCaixa::Nenhum,
         [] { SetCfgInt(*Con(), Cfg::InfoGeral_idCaixaSuprimentoSangria, 1, true); }},
        {"Selecione o Cod. de Conta do Caixa para Sangria.", MsgFlags::Error, TFocoCaixa::Nenhum,
         [] { SetCfgCode(*Con(), Cfg::InfoGeral_codContasCaixaSangria, QStringLiteral("SAN"), true); }},
        {"Selecione o Cod. de Conta do Caixa para Suprimento.", MsgFlags::Error, TFocoCaixa::Nenhum,
         [] { SetCfgCode(*Con(), Cfg::InfoGeral_codContasCaixaSuprimento, QStringLiteral("SUP"), true); }},
        {"O valor suprimento deve ser maior que zero.", MsgFlags::Error, TFocoCaixa::Valor,
         [&p] { p.Valor = QStringLiteral("0,00"); }},
        {"O valor suprimento deve ser maior que zero.", MsgFlags::Error, TFocoCaixa::Valor,
         [&p] { p.Valor = QStringLiteral("50,00"); }},
        {"Selecione uma forma do suprimento", MsgFlags::Error, TFocoCaixa::Forma,
         [&p] { p.Item = QStringLiteral("[0]  NENHUMA"); }},
        {"Selecione uma forma do suprimento", MsgFlags::Error, TFocoCaixa::Forma,
         [&p] { p.Item = QStringLiteral("[01]  DINHEIRO"); }},
        // The source register is the workstation's: a warning, and nothing is posted.
        {"O caixa para suprimento/sangria NÃO pode ser iqual ao caixa padrão.", MsgFlags::Warning, TFocoCaixa::Nenhum,
         [] {}},
    };
    for (const Passo &s : passos) {
        SCOPED_TRACE(s.mensagem);
        presenter->shown.clear();
        const TRespostaCaixa r = ConfirmarSuprimento(*Con(), p, QStringLiteral("Suprimento"));
        ASSERT_EQ(presenter->shown.size(), 1);
        EXPECT_EQ(presenter->lastText(), QString::fromUtf8(s.mensagem));
        EXPECT_EQ(presenter->shown.last().caption, QStringLiteral("Suprimento"));
        EXPECT_EQ(presenter->shown.last().flags & 0xF0, s.flags);
        EXPECT_FALSE(r.Fechar) << "the dialog stays open";
        EXPECT_EQ(r.Foco, s.foco);
        s.corrigir();
    }
    EXPECT_TRUE(Livro().isEmpty());
    EXPECT_EQ(CfgText(*Con(), Cfg::InfoGeral_valorCaixaSuprimento), QStringLiteral("0"));
}

TEST_F(CaixaBalcaoTest, ASupplyIsPostedCommittedRememberedAndPrinted)
{
    TImpressoraRede rede(QByteArray("\x10\x04\x01", 3), QByteArray("\x12", 1));
    ComImpressora();
    TConfigIni::GetInstance()->MiniImpressora()->SetPorta(rede.Endereco());
    // From register 2 into the workstation's register 1.
    const TRespostaCaixa r = ConfirmarSuprimento(*Con(), Suprimento("150,5"), QStringLiteral("Suprimento"));
    EXPECT_TRUE(r.Fechar);
    EXPECT_TRUE(r.Lancado);
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_EQ(Livro(), (QStringList{QStringLiteral("2|D|150.50|01|SAN|Sangria do caixa - Destino [1]|1"),
                                    QStringLiteral("1|C|150.50|01|SUP|Suprimento do caixa - Origem [2]|1")}));
    EXPECT_EQ(CfgDecimal(*Con(), Cfg::InfoGeral_valorCaixaSuprimento), Moeda("150,50"));
    const QByteArray bytes = rede.Encerrar(1);
    for (const char *t : {"SUPRIMENTO", "Caixa Origem:  2 - COFRE", "Caixa Destino: 1 - CAIXA BALCAO",
                          "Operador: 1 - maria", "Tipo: DINHEIRO", "R$ 150,50"}) {
        EXPECT_TRUE(bytes.contains(t)) << t << "\n" << bytes.toStdString();
    }
    SemImpressora();
}

TEST_F(CaixaBalcaoTest, ExpenseChecksInTheirOrderAndTheLimitToTheCent)
{
    Currency limite;
    struct Case
    {
        TPedidoDespesa pedido;
        const char *mensagem;
        TFocoCaixa foco;
    };
    const Case cases[] = {
        {Despesa("abc", "", "", ""), "Selecione o Cod. de Conta do Caixa para Sangria.", TFocoCaixa::Nenhum},
        {Despesa("abc", "", "[0]  - Nenhuma", ""), "Selecione o Cod. de Conta do Caixa para Sangria.",
         TFocoCaixa::Nenhum},
        {Despesa("abc", "", "[2.01]  ALUGUEL", ""), "Selecione uma forma da despesa", TFocoCaixa::Forma},
        {Despesa("abc", "  "), "Informe a descrição da despesa.", TFocoCaixa::Descricao},
        {Despesa("abc"), "O valor da depesa deve ser maior que zero.", TFocoCaixa::Valor},
        {Despesa("0"), "O valor da depesa deve ser maior que zero.", TFocoCaixa::Valor},
        {Despesa("100,01"), "O valor da despesa não deve exceder 100.", TFocoCaixa::Valor},
        {Despesa("5", "CONTA", "[2.01]  ALUGUEL", "[02]  CHEQUE"), "O valor da despesa não deve exceder 0.",
         TFocoCaixa::Valor},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mensagem);
        presenter->shown.clear();
        const TRespostaCaixa r = ConfirmarDespesa(*Con(), c.pedido, QStringLiteral("Lançamento de Despesas"), limite);
        ASSERT_EQ(presenter->shown.size(), 1);
        EXPECT_EQ(presenter->lastText(), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(presenter->shown.last().caption, QStringLiteral("Lançamento de Despesas"));
        EXPECT_EQ(presenter->shown.last().flags & 0xF0, MsgFlags::Error);
        EXPECT_FALSE(r.Fechar);
        EXPECT_EQ(r.Foco, c.foco);
    }
    EXPECT_EQ(limite, Moeda("0,00")) << "the cheques held";
    EXPECT_TRUE(Livro().isEmpty());

    // Exactly what the cash holds passes; it is posted, committed, remembered and printed.
    TImpressoraRede rede(QByteArray("\x10\x04\x01", 3), QByteArray("\x12", 1));
    ComImpressora();
    TConfigIni::GetInstance()->MiniImpressora()->SetPorta(rede.Endereco());
    presenter->shown.clear();
    const TRespostaCaixa r =
        ConfirmarDespesa(*Con(), Despesa("100,00"), QStringLiteral("Lançamento de Despesas"), limite);
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_EQ(limite, Moeda("100,00"));
    EXPECT_TRUE(r.Fechar);
    EXPECT_TRUE(r.Lancado);
    EXPECT_EQ(Livro(), QStringList{QStringLiteral("1|D|100.00|01|2.01|CONTA DE LUZ|1")});
    EXPECT_EQ(CfgCode(*Con(), Cfg::InfoGeral_codContasCaixaDespesa), QStringLiteral("2.01"));
    const QByteArray bytes = rede.Encerrar(1);
    for (const char *t : {"CONTA DE LUZ", "Tipo: DINHEIRO", "R$ 100,00"}) {
        EXPECT_TRUE(bytes.contains(t)) << t << "\n" << bytes.toStdString();
    }
    SemImpressora();
}

// Another workstation posts 80,00 out of register 1 (holding the register's row as every entry
// does) while this one confirms an expense of 50,00 against the 100,00 the register held: the
// limit is read only once the other's entry is committed, so the expense is refused at 20,00 and
// the register never pays out more than it holds.
TEST_F(CaixaBalcaoTest, TheExpenseLimitIsReadUnderTheRegistersLockAfterAnotherWorkstationsEntry)
{
    const QString schema = Con()->Db().databaseName();
    std::promise<void> travado;
    std::future<void> travadoF = travado.get_future();
    std::string erroOutra;
    std::thread outra([&] {
        {
            // A connection of this thread's own: another workstation.
            const TestDb::Params &p = TestDb::Connection();
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("caixa_balcao_outra"));
            db.setHostName(p.host);
            db.setPort(p.port);
            db.setUserName(p.user);
            db.setPassword(p.password);
            db.setDatabaseName(schema);
            if (!p.socket.isEmpty()) {
                db.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + p.socket);
            }
            if (!db.open()) {
                erroOutra = db.lastError().text().toStdString();
            }
            QSqlQuery q(db);
            const auto exec = [&](const QString &sql) {
                if (erroOutra.empty() && !q.exec(sql)) {
                    erroOutra = sql.toStdString() + ": " + q.lastError().text().toStdString();
                }
            };
            exec(QStringLiteral("START TRANSACTION"));
            exec(QStringLiteral("SELECT idCaixa FROM caixas WHERE idCaixa = 1 FOR UPDATE"));
            exec(QStringLiteral("INSERT INTO livro_caixa (idLivroCaixa, dtLancamento, dtCadastro, tipo, valor, "
                                "historico, codContasCaixa, caixa, idCaixa, codTipoPg) VALUES (getId('livro_caixa'), "
                                "'2026-03-10 11:00:00', '2026-03-10 11:00:00', 'D', 80, 'OUTRA ESTACAO', '2.01', 2, "
                                "1, '01')"));
            travado.set_value();
            // Until this workstation's statement waits for the register's row (or gives up).
            for (int i = 0; i < 3000 && erroOutra.empty(); ++i) {
                exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID <> CONNECTION_ID() "
                                    "AND INFO LIKE '%FROM caixas WHERE idCaixa%FOR UPDATE%'"));
                if (q.next() && q.value(0).toInt() > 0) {
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            exec(QStringLiteral("COMMIT"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("caixa_balcao_outra"));
    });
    travadoF.wait();
    Currency limite;
    presenter->shown.clear();
    const TRespostaCaixa r = ConfirmarDespesa(*Con(), Despesa("50"), QStringLiteral("Lançamento de Despesas"), limite);
    outra.join();
    ASSERT_TRUE(erroOutra.empty()) << erroOutra;
    EXPECT_FALSE(r.Lancado);
    EXPECT_EQ(presenter->lastText(), QStringLiteral("O valor da despesa não deve exceder 20."));
    EXPECT_EQ(limite, Moeda("20,00"));
    EXPECT_EQ(Livro(), QStringList{QStringLiteral("1|D|80.00|01|2.01|OUTRA ESTACAO|2")});
}

TEST_F(CaixaBalcaoTest, ARefusedOrFailedPostingLeavesNothingForALaterCommit)
{
    // Postings that write their rows and then answer false, or fail.
    bool falhar = false;
    TLancamentosCaixa l;
    l.Suprimento = [&](const QString &forma, Currency, int origem, int, int operador, const QString &,
                       const QString &) {
        Lanca(origem, agora, QStringLiteral("D"), QStringLiteral("10.00"), forma, QStringLiteral("SAN"), QString(), 0,
              operador);
        if (falhar) {
            throw Exception(QStringLiteral("TControleCaixa.LancaSuprimentoSangria\rsem impressora"));
        }
        return false;
    };
    l.Despesa = [&](const QString &conta, const QString &forma, Currency, const QString &, int caixa, int operador,
                    const QString &, const QString &) {
        Lanca(caixa, agora, QStringLiteral("D"), QStringLiteral("10.00"), forma, conta, QString(), 0, operador);
        if (falhar) {
            throw Exception(QStringLiteral("TControleCaixa.LancaDespesa\rsem impressora"));
        }
        return false;
    };
    SetLancamentosCaixa(l);
    Currency limite;
    for (bool f : {false, true}) {
        SCOPED_TRACE(f);
        falhar = f;
        const auto suprimento = [&] { return ConfirmarSuprimento(*Con(), Suprimento("10"), QStringLiteral("S")); };
        const auto despesa = [&] { return ConfirmarDespesa(*Con(), Despesa("10"), QStringLiteral("D"), limite); };
        for (const std::function<TRespostaCaixa()> &ok :
             {std::function<TRespostaCaixa()>(suprimento), std::function<TRespostaCaixa()>(despesa)}) {
            if (f) {
                try {
                    ok();
                    ADD_FAILURE() << "no failure raised";
                } catch (const Exception &e) {
                    EXPECT_TRUE(e.message().startsWith(QStringLiteral("TfrmSangria.BtnOkClick\rTControleCaixa.Lanca")))
                        << e.message().toStdString();
                }
            } else {
                const TRespostaCaixa r = ok();
                EXPECT_TRUE(r.Fechar) << "the dialog closes after the posting call";
                EXPECT_FALSE(r.Lancado);
            }
            // Another screen commits the shared connection afterwards.
            Con()->Commit();
            EXPECT_TRUE(Livro().isEmpty());
        }
    }
    EXPECT_EQ(CfgText(*Con(), Cfg::InfoGeral_valorCaixaSuprimento), QStringLiteral("0"));
    EXPECT_EQ(CfgText(*Con(), Cfg::InfoGeral_codContasCaixaDespesa), QString());
}

} // namespace

} // namespace Teste_CaixaBalcao
