// The customer's credit paid out at the counter: a close that asks more than the balance is
// refused with the balance left and leaves nothing; two registers (each its own process and
// connection) closing sales from one credit of 100.00 at the same moment take it to 20.00, never
// below zero, and the second is told what was left.
#include "BaseCompletaTeste.h"
#include "ConexaoTeste.h"
#include "ProcessosTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/UCatalogoConfig.h"
#include "core/UConfig.h"
#include "database/UDM1.h"
#include "fiscal/uDtoVenda.h"
#include "sales/FechamentoVendaBalcao.h"
#include "sales/uVenda.h"
#include "shell/UVariaveisGlobais.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

namespace Teste_CreditoVendaBalcao {

using uDtoItensVenda::TItemVendaDto;

constexpr int Cvb_Cliente = 50;

QString Cvb_Schema()
{
    const QString dado = ProcessosTeste::Variavel("KELMORA_CVB_SCHEMA");
    return dado.isEmpty() ? TestDb::Connection().database.toLower() + QStringLiteral("_cvb") : dado;
}

struct Cvb_Fim
{
    int fim = -1;
    qint64 idVenda = 0;
    QStringList mensagens;
};

std::unique_ptr<QTemporaryDir> &Cvb_Home()
{
    static std::unique_ptr<QTemporaryDir> home;
    return home;
}

// One register (its data module and connection, operator 9 on register 5) closing a non-fiscal
// sale of one unit of product 1 at `valor`, paid whole from the customer's credit.
Cvb_Fim Cvb_Fechar(const Currency &valor)
{
    const QString programa = Cvb_Home() ? Cvb_Home()->path() : ProcessosTeste::Variavel("KELMORA_HOME");
    SetConfigFileName(QDir(programa).filePath(QStringLiteral("ZUVO.cfg")));
    auto dm = std::make_unique<TDM1>();
    dm->TimerReconect->stop();
    ConfigureTestConexao(*dm->ZConnection, Cvb_Schema());
    dm->ZConnection->Connect();
    dm->CriaUpdateSQL();
    IdOperadorLogado = QStringLiteral("9");
    IdCaixaAtual = 5;
    Cvb_Fim r;
    {
        TVenda venda(dm->ZConnection, TModoVenda::VendaBalcao);
        venda.NewVenda();
        auto *i = new TItemVendaDto(true);
        i->IdProduto = 1;
        i->Nome = QStringLiteral("PRODUTO 1");
        i->Qtde = Currency(1);
        i->ValUn = valor;
        i->Tipo = QStringLiteral("P");
        i->Un = QStringLiteral("UN");
        venda.AddItem(i);
        venda.SetCliente(Cvb_Cliente);
        auto lst = std::make_shared<uDtoFormaPgto::TListaFormaPgto>();
        auto *f = new uDtoFormaPgto::TFormaPgtoDto;
        f->SetCodTipoPg(QStringLiteral("01"));
        f->SetDescricao(QStringLiteral("DINHEIRO"));
        f->SetTipoNFCe(1);
        f->Tipo = uDtoFormaPgto::tfpCredito;
        f->Valor = valor;
        lst->Add(f);
        venda.SetPagamento(lst);

        ScriptedPresenter &tela = ScriptedPresenter::Install();
        FechamentoVendaBalcao::TEmissaoVendaBalcao e(venda, *dm->ZConnection);
        e.Titulo = QStringLiteral("Venda");
        r.fim = int(e.Emitir(TTipoEmissaoDocumento::dNaoFiscal, false, false));
        r.idVenda = venda.GetDados()->IdVenda;
        for (const ShownMessage &m : tela.shown) {
            r.mensagens << QString(m.text).replace(QLatin1Char('\r'), QLatin1Char(' '));
        }
    }
    if (dm->ZConnection->Connected()) {
        dm->ZConnection->Rollback();
    }
    dm.reset();
    TConfigIni::DeleteInstance();
    IdOperadorLogado.clear();
    IdCaixaAtual = 0;
    return r;
}

// The whole schema once, with product 1, the cash payment, the sales account, the register and
// its operator, and customer 50; every test starts the customer with a credit of 100.00.
class CreditoVendaBalcaoTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!TestDb::Available()) {
            return;
        }
        Cvb_Home() = std::make_unique<QTemporaryDir>();
        qputenv("KELMORA_HOME", Cvb_Home()->path().toUtf8());
        SetConfigFileName(Cvb_Home()->filePath(QStringLiteral("ZUVO.cfg")));
        const QString falha = CriarBaseCompleta(Cvb_Schema());
        if (!falha.isEmpty()) {
            FAIL() << falha.toStdString();
        }
        TConexao c;
        ConfigureTestConexao(c, Cvb_Schema());
        try {
            c.Connect();
            SetCfgCode(c, Cfg::InfoGeral_codContasCaixaVenda, QStringLiteral("1.01"), true);
        } catch (const Exception &e) {
            FAIL() << e.message().toStdString();
        }
        QSqlDatabase db = Outra();
        for (const char *sql : {
                 "INSERT INTO produtos (idProduto, idgrupoProduto, nome, un, cstICMS, cstPIS, cstCOFINS, cstIPI, "
                 "codCfop, pICMS) VALUES (1, 1, 'P1', 'UN', '000', '01', '01', '99', '5102', 18)",
                 "UPDATE produtos_estoque SET estoque = 1000",
                 "INSERT INTO cfops (codCfop, idNatOp, descricao, estoque) VALUES ('5102', NULL, 'VENDA', 0)",
                 "INSERT INTO tipo_pg (codTipoPg, descricao, tPag) VALUES ('01', 'DINHEIRO', 1)",
                 "INSERT INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento) VALUES "
                 "('1.01', 'VENDAS', 'L', 'C')",
                 "INSERT INTO caixas (idCaixa, tipo, descricao) VALUES (5, 'C', 'CAIXA 5')",
                 "INSERT INTO acesso_operadores (idOperador, nomeExibicao) VALUES (9, 'NOVE')",
                 "INSERT INTO pessoas (idPessoa, razaoSocial, tipo) VALUES (50, 'CLIENTE DO CREDITO', 'F')",
             }) {
            TestDb::ExecOn(db, QString::fromUtf8(sql));
        }
    }
    static void TearDownTestSuite()
    {
        TConfigIni::DeleteInstance();
        if (TestDb::Available()) {
            QString erro;
            EXPECT_TRUE(TestDb::DropDatabase(TestDb::Database(), Cvb_Schema(), &erro)) << erro.toStdString();
        }
        Cvb_Home().reset();
        qunsetenv("KELMORA_HOME");
    }
    void SetUp() override
    {
        REQUIRE_TEST_DB();
        for (const char *sql : {"DELETE FROM diferenca", "DELETE FROM livro_caixa", "DELETE FROM contas"}) {
            TestDb::ExecOn(Outra(), QString::fromUtf8(sql));
        }
        TestDb::ExecOn(Outra(), QStringLiteral("INSERT INTO diferenca (idPessoa, dtBase, tipo, vValor, historico) "
                                               "VALUES (50, CURDATE(), 'C', 100, 'credito inicial')"));
    }

    static QSqlDatabase Outra() { return TestDb::SchemaConnection(QStringLiteral("cvb_outra"), Cvb_Schema()); }
    static QString Um(const QString &sql)
    {
        QSqlQuery q(Outra());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return q.next() ? q.value(0).toString() : QString();
    }
    // The balance as the ledger's rows give it: credits given minus credits used.
    static QString Saldo()
    {
        return Um(QStringLiteral("SELECT FORMAT(COALESCE(SUM(IF(tipo = 'C', vValor, -vValor)), 0), 2) FROM diferenca "
                                 "WHERE idPessoa = 50"));
    }
    static int Esperando()
    {
        QSqlQuery q(Outra());
        EXPECT_TRUE(q.exec(QStringLiteral("SHOW ENGINE INNODB STATUS"))) << q.lastError().text().toStdString();
        if (!q.next()) {
            return 0;
        }
        const QRegularExpression espera(
            QStringLiteral("TRX HAS BEEN WAITING[^\n]*\n[^\n]*`%1`\\.").arg(QRegularExpression::escape(Cvb_Schema())));
        int n = 0;
        for (auto it = espera.globalMatch(q.value(2).toString()); it.hasNext(); it.next()) {
            ++n;
        }
        return n;
    }
    static Cvb_Fim Ler(const ProcessosTeste::Filho &f)
    {
        Cvb_Fim r;
        for (const QString &l : f.linhas) {
            const QString valor = l.section(QLatin1Char('='), 1);
            if (l.startsWith(QLatin1String("fim="))) {
                r.fim = valor.toInt();
            } else if (l.startsWith(QLatin1String("venda="))) {
                r.idVenda = valor.toLongLong();
            } else if (l.startsWith(QLatin1String("mensagem="))) {
                r.mensagens << valor;
            }
        }
        return r;
    }
};

const QString Cvb_Recusa = QStringLiteral("Cliente sem saldo suficiente! Saldo disponível: 20,00");

// The child part: one register closing a sale of 80.00 paid from customer 50's credit.
TEST(CreditoVendaBalcaoFilho, DISABLED_FechaComCredito)
{
    REQUIRE_TEST_DB();
    const Cvb_Fim r = Cvb_Fechar(Currency(80));
    std::printf("cvb:fim=%d\ncvb:venda=%lld\n", r.fim, r.idVenda);
    for (const QString &m : r.mensagens) {
        std::printf("cvb:mensagem=%s\n", m.toUtf8().constData());
    }
    std::fflush(stdout);
}

// A sale above the balance, on one register: refused with the balance left, nothing stored.
TEST_F(CreditoVendaBalcaoTest, MoreThanTheBalanceIsRefusedWithWhatIsLeft)
{
    const QString vendas = Um(QStringLiteral("SELECT COUNT(*) FROM vendas"));
    const Cvb_Fim r = Cvb_Fechar(Currency(120));
    EXPECT_EQ(int(FechamentoVendaBalcao::TFimEmissao::Parada), r.fim);
    EXPECT_EQ(QStringList{QStringLiteral("Cliente sem saldo suficiente! Saldo disponível: 100,00")}, r.mensagens);
    EXPECT_EQ(QStringLiteral("100.00"), Saldo());
    EXPECT_EQ(vendas, Um(QStringLiteral("SELECT COUNT(*) FROM vendas")));
    EXPECT_EQ(QStringLiteral("0"), Um(QStringLiteral("SELECT COUNT(*) FROM contas")));
    EXPECT_EQ(QStringLiteral("0"), Um(QStringLiteral("SELECT COUNT(*) FROM livro_caixa")));

    // The whole balance may be spent.
    const Cvb_Fim tudo = Cvb_Fechar(Currency(100));
    EXPECT_EQ(int(FechamentoVendaBalcao::TFimEmissao::Concluida), tudo.fim);
    EXPECT_EQ(QStringList(), tudo.mensagens);
    EXPECT_EQ(QStringLiteral("0.00"), Saldo());
}

// Two registers close sales of 80.00 from one credit of 100.00 at the same moment: both wait on
// the customer's credit held by a third connection; once it lets go, one sale is paid and the
// other is refused with the 20.00 left, having written nothing.
TEST_F(CreditoVendaBalcaoTest, TwoRegistersSpendOneCreditOnce)
{
    const QString vendas = Um(QStringLiteral("SELECT COUNT(*) FROM vendas"));
    QSqlDatabase bloqueio = TestDb::SchemaConnection(QStringLiteral("cvb_bloqueio"), Cvb_Schema());
    ASSERT_TRUE(bloqueio.transaction());
    QSqlQuery q(bloqueio);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT * FROM pessoas WHERE idPessoa = 50 FOR UPDATE")));

    QList<ProcessosTeste::Filho> filhos;
    QThread *caixas = QThread::create([&filhos] {
        filhos = ProcessosTeste::Rodar(QStringLiteral("CreditoVendaBalcaoFilho.DISABLED_FechaComCredito"), 2,
                                       {{QStringLiteral("KELMORA_CVB_SCHEMA"), Cvb_Schema()},
                                        {QStringLiteral("KELMORA_HOME"), Cvb_Home()->path()}},
                                       QStringLiteral("cvb:"));
    });
    caixas->start();
    QDeadlineTimer prazo(30000);
    while (Esperando() < 2 && !prazo.hasExpired() && !caixas->isFinished()) {
        QThread::msleep(50);
    }
    EXPECT_EQ(2, Esperando()) << "both registers read the credit without waiting for it";
    ASSERT_TRUE(bloqueio.rollback());
    caixas->wait();
    delete caixas;

    ASSERT_EQ(2, filhos.size());
    QStringList fins;
    for (const ProcessosTeste::Filho &f : filhos) {
        ASSERT_EQ(0, f.codigo) << f.saida.toStdString();
        const Cvb_Fim r = Ler(f);
        fins << QString::number(r.fim) + QLatin1Char('|') + r.mensagens.join(QLatin1Char('/'));
    }
    fins.sort();
    EXPECT_EQ(
        (QStringList{QString::number(int(FechamentoVendaBalcao::TFimEmissao::Concluida)) + QLatin1Char('|'),
                     QString::number(int(FechamentoVendaBalcao::TFimEmissao::Parada)) + QLatin1Char('|') + Cvb_Recusa}),
        fins);
    EXPECT_EQ(QStringLiteral("20.00"), Saldo());
    EXPECT_EQ(QString::number(vendas.toInt() + 1), Um(QStringLiteral("SELECT COUNT(*) FROM vendas")));
    EXPECT_EQ(QStringLiteral("1"), Um(QStringLiteral("SELECT COUNT(*) FROM diferenca WHERE tipo = 'D'")));
    EXPECT_EQ(QStringLiteral("1"), Um(QStringLiteral("SELECT COUNT(*) FROM contas")));
}

} // namespace Teste_CreditoVendaBalcao
