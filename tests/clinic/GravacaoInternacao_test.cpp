// Saving a hospitalisation whole on the program's own schema and data module: the admission with
// its deposit as a paid receivable and its cash-book entry, the discharge with the deposit as the
// discount and the surplus as a customer credit, the cancellation reversing the deposit, a fault
// at each step leaving nothing (the remembered deposit included) and a second save succeeding,
// and the item number taken under the sale's lock while another workstation holds it.
#include "ProgramaCaixaTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "TravaTeste.h"
#include "clinic/AgendaAplicacoes.h"
#include "clinic/Blo.Acompanhamento.h"
#include "clinic/Blo.Aplicacoes.h"
#include "clinic/GravacaoInternacao.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UUnidadeTrabalho.h"
#include "database/UDM1.h"
#include "petshop/Blo.Vendas.h"
#include "shell/UVariaveisGlobais.h"

#include "ImpressaoQt.h"
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace Teste_GravacaoInternacao {

using DtoInternacao::TInternacaoDto;
using DtoInternacao::TStatus;

namespace {

struct GravacaoInternacaoTeste_Sufixo
{
    static constexpr const char *Nome = "_internacao";
};

constexpr int GravacaoInternacaoTeste_Cliente = 20;
constexpr qint64 GravacaoInternacaoTeste_Diaria = 102;
constexpr qint64 GravacaoInternacaoTeste_Exame = 105;

} // namespace

class GravacaoInternacaoTest : public TProgramaCaixaFixture<GravacaoInternacaoTeste_Sufixo>
{
protected:
    static void SetUpTestSuite()
    {
        TProgramaCaixaFixture::SetUpTestSuite();
        if (!TestDb::Available() || !StartupOk) {
            return;
        }
        for (const char *sql : {
                 "INSERT INTO grupo_produtos (idgrupoProduto, descricao, tipo, SubTipo, tpFracionado, tpRestaurante, "
                 "comissaoVenda) VALUES (10, 'SERVICOS', 'S', '00', 'N', 'N', 0)",
                 "INSERT INTO marcas (idMarca, descricao) VALUES (1, 'MARCA X')",
                 "INSERT INTO produtos (idProduto, idgrupoProduto, idMarca, nome, un, status, valVenda, tipoProd) "
                 "VALUES (102, 10, 1, 'DIARIA UTI', 'UN', 'A', 250, 4), (105, 10, 1, 'HEMOGRAMA', 'UN', 'A', 45, 5), "
                 "(106, 10, 1, 'DIPIRONA', 'UN', 'A', 12, 6)",
                 "REPLACE INTO caixas (idCaixa, tipo, descricao) VALUES (1, 'C', 'CAIXA BALCAO')",
                 "REPLACE INTO pessoas (idPessoa, razaoSocial, tpCliente) VALUES (20, 'ANA CLIENTE', 'S')",
                 "REPLACE INTO acesso_operadores (idOperador, nomeExibicao, login) VALUES (1, 'Maria', 'maria')",
                 "REPLACE INTO tipo_pg (codTipoPg, descricao, parcelado, taxa, tPag) VALUES ('01', 'DINHEIRO', 'N', "
                 "0, 1)",
                 "REPLACE INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento) VALUES "
                 "('1.01', 'VENDAS', 'L', 'C'), ('1.02', 'ESTORNOS', 'L', 'D')",
                 "INSERT INTO pets (idPet, nome) VALUES (1, 'REX')",
                 "INSERT INTO leitos (idLeito, identificacao) VALUES (1, 'BAIA 1')",
             }) {
            Exec(QString::fromUtf8(sql));
        }
    }

    static void Exec(const QString &sql)
    {
        QSqlQuery q(dm->ZConnection->Db());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        dm->ZConnection->Commit();
    }
    // What another workstation sees (committed rows only).
    static QSqlDatabase Outra() { return TestDb::SchemaConnection(QStringLiteral("internacao_outra"), Schema()); }
    static QVariant Le(const QString &sql)
    {
        QSqlQuery q(Outra());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return q.next() ? q.value(0) : QVariant();
    }
    static QString Texto(const QString &sql) { return Le(sql).toString(); }
    static int Contar(const char *tabela) { return Le(QStringLiteral("SELECT COUNT(*) FROM ") + tabela).toInt(); }

    void SetUp() override
    {
        REQUIRE_TEST_DB();
        ASSERT_TRUE(StartupOk);
        presenter = &ScriptedPresenter::Install();
        IdCaixaAtual = 1;
        IdOperadorLogado = QStringLiteral("1");
        for (const char *t : {"acompanhamento", "sinais_vitais", "receituario_pet", "diferenca", "livro_caixa",
                              "contas", "amostras", "itens_vendas", "vendas", "entrada_operadores"}) {
            Exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        }
        Exec(QStringLiteral("DROP TRIGGER IF EXISTS tg_internacao_falha"));
        Exec(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'internacao'"));
        SetCfgBool(*dm->ZConnection, Cfg::InfoGeral_ControleDoCaixa, false, true);
        SetCfgCode(*dm->ZConnection, Cfg::InfoGeral_codContasCaixaVenda, QStringLiteral("1.01"), true);
        SetCfgCode(*dm->ZConnection, Cfg::InfoGeral_codContaCaixaEstorno, QStringLiteral("1.02"), true);
    }
    void TearDown() override
    {
        if (!TestDb::Available() || !dm) {
            return;
        }
        dm->ZConnection->Rollback();
        Exec(QStringLiteral("DROP TRIGGER IF EXISTS tg_internacao_falha"));
        IdCaixaAtual = 0;
        IdOperadorLogado.clear();
    }

    // A new stay as the record screen hands it over: admitted aHoras ago at 250 a day with a
    // deposit of 700 in cash.
    struct Tela
    {
        explicit Tela(qint64 aHoras) : gravacao(dm->ZConnection, dm)
        {
            gravacao.Venda = venda.get();
            gravacao.Internacao = internacao.get();
            gravacao.Amostra = amostra.get();
            gravacao.Exames = &exames;
            gravacao.Receituario = &receitas;
            gravacao.Aplicacoes = &aplicacoes;
            gravacao.Outros = &outros;
            TInternacaoDto &i = *internacao;
            i.Status.SetValue(TStatus::Pendente);
            i.Estado.SetValue(DtoInternacao::TEstado::Normal);
            i.IdCliente.SetValue(GravacaoInternacaoTeste_Cliente);
            i.Cliente.SetValue(QStringLiteral("ANA CLIENTE"));
            i.IdPet.SetValue(1);
            i.Pet.SetValue(QStringLiteral("REX"));
            i.IdProduto.SetValue(GravacaoInternacaoTeste_Diaria);
            i.Nome.SetValue(QStringLiteral("DIARIA UTI"));
            i.IdLeito.SetValue(1);
            i.Leito.SetValue(QStringLiteral("BAIA 1"));
            i.ValUn.SetValue(Currency(250));
            i.VCalcao.SetValue(Currency(700));
            i.CodTipoPg.SetValue(QStringLiteral("01"));
            i.DataHora.SetValue(QDateTime::currentDateTime().addSecs(-aHoras * 3600));
            gravacao.Recalcular();
        }
        void Exame(bool aRapido)
        {
            auto *e = new DtoAmostrasExames::TAmostrasExamesDto;
            e->IdProduto.SetValue(GravacaoInternacaoTeste_Exame);
            e->Nome.SetValue(QStringLiteral("HEMOGRAMA"));
            e->IdPet.SetValue(1);
            e->Status.SetValue(DtoAmostrasExames::TStatus::Pendente);
            e->Rapido.SetValue(aRapido);
            e->VTotal.SetValue(Currency(45));
            exames.Add(e);
        }
        // The record screen's discharge or cancellation, aDias after the check-in.
        void Encerrar(TStatus aStatus, int aDias)
        {
            TInternacaoDto &i = *internacao;
            i.Status.SetValue(aStatus);
            const QDateTime agora = QDateTime::currentDateTime();
            i.DataHora.SetValue(agora.addSecs(-qint64(aDias) * 86400 - 3600));
            if (aStatus == TStatus::Concluida) {
                i.DhFim.SetValue(agora);
            } else {
                i.DhFim.SetIsNull();
            }
            gravacao.Recalcular(agora);
        }

        std::unique_ptr<DtoVendas::TVendasDto> venda = std::make_unique<DtoVendas::TVendasDto>();
        std::unique_ptr<TInternacaoDto> internacao = std::make_unique<TInternacaoDto>();
        std::unique_ptr<DtoAmostras::TAmostrasDto> amostra = std::make_unique<DtoAmostras::TAmostrasDto>();
        TObjLst<DtoAmostrasExames::TAmostrasExamesDto> exames;
        TObjLst<DtoReceituarioPet::TReceituarioPetDto> receitas;
        TObjLst<DtoAplicacoes::TAplicacoesDto> aplicacoes;
        TObjLst<DtoItensVendas::TItemVendaDto> outros;
        TGravacaoInternacao gravacao;
    };

    QString Item(const Tela &t, const char *colunas) const
    {
        return Texto(QStringLiteral("SELECT CONCAT_WS('|', %1) FROM itens_vendas WHERE idVendaItem = %2")
                         .arg(QLatin1String(colunas))
                         .arg(t.internacao->IdVendaItem.Value()));
    }
    static QString Deposito()
    {
        return Texto(QStringLiteral("SELECT valor FROM configuracoes WHERE grupo = 'internacao' "
                                    "AND chave = 'valor_calcao'"));
    }

    ScriptedPresenter *presenter = nullptr;
};

TEST_F(GravacaoInternacaoTest, AdmissionPostsTheSaleTheItemAndTheDepositAsAPaidReceivable)
{
    Tela t(2);
    const TReturnBoolean r = t.gravacao.Salvar();
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ(0, TUnidadeTrabalho::Abertas(*dm->ZConnection));
    const qint64 venda = t.venda->IdVenda.Value();
    const qint64 item = t.internacao->IdVendaItem.Value();
    ASSERT_GT(venda, 0);
    ASSERT_GT(item, 0);
    // The sale is dated by the check-in, two hours back (the day before, just after midnight).
    EXPECT_EQ(QStringLiteral("PET|A|20|250.000|%1").arg(t.internacao->DataHora.Value().date().toString(Qt::ISODate)),
              Texto(QStringLiteral("SELECT CONCAT_WS('|', tipo, status, idCliente, vTotal, dtVenda) FROM vendas "
                                   "WHERE idVenda = %1")
                        .arg(venda)));
    const qint64 conta = t.internacao->IdConta.Value();
    ASSERT_GT(conta, 0);
    EXPECT_EQ(QStringLiteral("1|1|%1|1|1|250.000|250.000|0.000|250.000").arg(conta),
              Item(t, "idItem, status, idConta, idLeito, estado, valUn, vSubTotal, vDesconto, vTotal"));
    EXPECT_EQ(
        QStringLiteral("VEN|C|P|%1|20|700.00|01|Calção de internação: %2").arg(venda).arg(item),
        Texto(QStringLiteral("SELECT CONCAT_WS('|', tpOrigem, tipo, status, idOrigem, idPessoa, valor, codTipoPg, "
                             "historico) FROM contas WHERE idConta = %1")
                  .arg(conta)));
    EXPECT_EQ(1, Contar("contas"));
    EXPECT_EQ(1, Contar("livro_caixa"));
    EXPECT_EQ(Currency(700), Currency::fromSql(Texto(QStringLiteral("SELECT valor FROM livro_caixa"))));
    EXPECT_EQ(Currency(700), Currency::fromSql(Deposito()));

    // Saved again while pending: the deposit is not posted twice.
    t.internacao->Obs.SetValue(QStringLiteral("SEGUE EM OBSERVACAO"));
    const TReturnBoolean r2 = t.gravacao.Salvar();
    ASSERT_FALSE(r2.HasError) << r2.Mensage.toStdString();
    EXPECT_EQ(1, Contar("contas"));
    EXPECT_EQ(1, Contar("itens_vendas"));
    EXPECT_EQ(QStringLiteral("SEGUE EM OBSERVACAO"), Item(t, "obs"));
}

TEST_F(GravacaoInternacaoTest, DischargeUsesTheDepositAsTheDiscountAndCreditsTheRest)
{
    struct Caso
    {
        int dias;
        const char *desconto;
        const char *pDesconto;
        const char *total;
        int creditos;
    };
    const Caso casos[] = {{2, "500.000", "100.000", "0.000", 1}, {3, "700.000", "93.333", "50.000", 0}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.dias);
        SetUp();
        Tela t(1);
        ASSERT_FALSE(t.gravacao.Salvar().HasError);
        t.Encerrar(TStatus::Concluida, c.dias);
        const TReturnBoolean r = t.gravacao.Salvar();
        ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
        EXPECT_EQ(QStringLiteral("2|%1.000|%2|%3|%4")
                      .arg(c.dias)
                      .arg(QLatin1String(c.desconto), QLatin1String(c.pDesconto), QLatin1String(c.total)),
                  Item(t, "status, qtde, vDesconto, pDesconto, vTotal"));
        EXPECT_EQ(c.creditos, Contar("diferenca"));
        if (c.creditos) {
            EXPECT_EQ(QStringLiteral("20|C|200.000|Crédito restante da internação: %1|%2")
                          .arg(t.internacao->IdVendaItem.Value())
                          .arg(QDate::currentDate().toString(Qt::ISODate)),
                      Texto(QStringLiteral("SELECT CONCAT_WS('|', idPessoa, tipo, vValor, historico, dtBase) "
                                           "FROM diferenca")));
        }
        EXPECT_EQ(1, Contar("contas"));
    }
}

TEST_F(GravacaoInternacaoTest, CancellationReversesTheDepositAndDeletesTheCredit)
{
    Tela t(1);
    ASSERT_FALSE(t.gravacao.Salvar().HasError);
    const qint64 item = t.internacao->IdVendaItem.Value();
    // A credit left by an earlier discharge of this stay, and one of another stay.
    Exec(QStringLiteral("INSERT INTO diferenca (idPessoa, dtBase, tipo, vValor, historico) VALUES "
                        "(20, CURDATE(), 'C', 200, '%1'), (20, CURDATE(), 'C', 5, 'outro')")
             .arg(TGravacaoInternacao::HistoricoCredito(item)));
    t.Encerrar(TStatus::Cancelada, 2);
    const TReturnBoolean r = t.gravacao.Salvar();
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ(QStringLiteral("C|Item cancelado."),
              Texto(QStringLiteral("SELECT CONCAT_WS('|', status, motivoCancelamento) FROM contas WHERE idConta = %1")
                        .arg(t.internacao->IdConta.Value())));
    EXPECT_EQ(2, Contar("livro_caixa")) << "the reversal's opposite entry";
    EXPECT_EQ(QStringLiteral("outro"), Texto(QStringLiteral("SELECT GROUP_CONCAT(historico) FROM diferenca")));
    EXPECT_EQ(QStringLiteral("3|0.000|0.000"), Item(t, "status, vSubTotal, vTotal"));
    EXPECT_EQ(QStringLiteral("0.000"),
              Texto(QStringLiteral("SELECT vTotal FROM vendas WHERE idVenda = %1").arg(t.venda->IdVenda.Value())));
}

TEST_F(GravacaoInternacaoTest, AFaultAtAnyStepLeavesNothingAndTheNextSaveWritesItAll)
{
    struct Caso
    {
        const char *nome;
        bool caixaFechado;
        const char *gatilho; // a table and a condition, or none
        const char *condicao;
        bool semMensagem;
    };
    const Caso casos[] = {
        {"closed register", true, nullptr, nullptr, true},
        {"sale", false, "vendas", "1 = 1", false},
        {"deposit account", false, "contas", "1 = 1", false},
        {"sample", false, "amostras", "1 = 1", false},
        {"exam", false, "itens_vendas", "NEW.idProduto = 105", false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        SetCfgDecimal(*dm->ZConnection, Cfg::internacao_valor_calcao, Currency(123), true);
        if (c.caixaFechado) {
            SetCfgBool(*dm->ZConnection, Cfg::InfoGeral_ControleDoCaixa, true, true);
        }
        if (c.gatilho) {
            Exec(QStringLiteral("CREATE TRIGGER tg_internacao_falha BEFORE INSERT ON %1 FOR EACH ROW BEGIN IF %2 THEN "
                                "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha planejada'; END IF; END")
                     .arg(QLatin1String(c.gatilho), QLatin1String(c.condicao)));
        }
        Tela t(3);
        t.Exame(false);
        const TReturnBoolean r = t.gravacao.Salvar();
        ASSERT_TRUE(r.HasError);
        if (c.semMensagem) {
            EXPECT_TRUE(r.Mensage.isEmpty()) << r.Mensage.toStdString();
            ASSERT_FALSE(presenter->shown.isEmpty());
            EXPECT_TRUE(presenter->lastText().contains(QStringLiteral("está fechado")))
                << presenter->lastText().toStdString();
        } else {
            EXPECT_TRUE(r.Mensage.contains(QStringLiteral("falha planejada"))) << r.Mensage.toStdString();
        }
        for (const char *tabela : {"vendas", "itens_vendas", "contas", "livro_caixa", "amostras", "diferenca"}) {
            EXPECT_EQ(0, Contar(tabela)) << tabela;
        }
        EXPECT_EQ(Currency(123), Currency::fromSql(Deposito()));
        EXPECT_EQ(0, TUnidadeTrabalho::Abertas(*dm->ZConnection));
        // Back as before the save: no keys, no numbers, nothing taken as stored.
        EXPECT_EQ(0, t.venda->IdVenda.Value());
        EXPECT_NE(TState::Ready, t.venda->State());
        EXPECT_EQ(0, t.internacao->IdVendaItem.Value());
        EXPECT_EQ(0, t.internacao->IdItem.Value());
        EXPECT_EQ(0, t.internacao->IdConta.Value());
        EXPECT_NE(TState::Ready, t.internacao->State());
        EXPECT_EQ(0, t.exames.First()->IdItem.Value());
        EXPECT_EQ(0, t.amostra->IdAmostra.Value());

        Exec(QStringLiteral("DROP TRIGGER IF EXISTS tg_internacao_falha"));
        SetCfgBool(*dm->ZConnection, Cfg::InfoGeral_ControleDoCaixa, false, true);
        const TReturnBoolean r2 = t.gravacao.Salvar();
        ASSERT_FALSE(r2.HasError) << r2.Mensage.toStdString();
        EXPECT_EQ(1, Contar("vendas"));
        EXPECT_EQ(QStringLiteral("1:102,2:105"),
                  Texto(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(idItem, ':', idProduto) ORDER BY idItem) "
                                       "FROM itens_vendas")));
        EXPECT_EQ(1, Contar("contas"));
        EXPECT_EQ(1, Contar("amostras"));
        EXPECT_EQ(Currency(700), Currency::fromSql(Deposito()));
    }
}

TEST_F(GravacaoInternacaoTest, EmptyChartOfAccountsRefusesTheFirstSaveOnly)
{
    SetCfgCode(*dm->ZConnection, Cfg::InfoGeral_codContasCaixaVenda, QString(), true);
    Tela t(1);
    TReturnBoolean r = t.gravacao.Salvar();
    ASSERT_TRUE(r.HasError);
    EXPECT_TRUE(r.Mensage.startsWith(QStringLiteral("Selecione um plano de contas do caixa")))
        << r.Mensage.toStdString();
    EXPECT_EQ(0, Contar("vendas"));
    SetCfgCode(*dm->ZConnection, Cfg::InfoGeral_codContasCaixaVenda, QStringLiteral("1.01"), true);
    ASSERT_FALSE(t.gravacao.Salvar().HasError);
    SetCfgCode(*dm->ZConnection, Cfg::InfoGeral_codContasCaixaVenda, QString(), true);
    r = t.gravacao.Salvar();
    EXPECT_FALSE(r.HasError) << r.Mensage.toStdString();
}

// Another workstation adding an item to the same sale holds the sale's row: the stay's save
// cannot take a number meanwhile, fails leaving nothing, and numbers on once the other commits.
TEST_F(GravacaoInternacaoTest, TheItemNumberIsTakenUnderTheSaleLock)
{
    Exec(QStringLiteral("INSERT INTO vendas (idVenda, idCliente, tipo, status) VALUES (500, 20, 'PET', 'A')"));
    Exec(QStringLiteral(
        "INSERT INTO itens_vendas (idVendaItem, idVenda, idItem, idProduto) VALUES (9001, 500, 1, 105)"));
    Tela t(1);
    BloVendas::TVendasBlo vendas(dm->ZConnection);
    TReturnCustom<DtoVendas::TVendasDto> v = vendas.SelectById(500);
    ASSERT_FALSE(v.HasError) << v.Mensage.toStdString();
    ASSERT_TRUE(v.Value);
    t.venda->Assign(*v.Value);
    dm->ZConnection->Rollback();

    QSqlDatabase outra = TestDb::SchemaConnection(QStringLiteral("internacao_trava"), Schema());
    ASSERT_TRUE(outra.transaction());
    QSqlQuery q(outra);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT idVenda FROM vendas WHERE idVenda = 500 FOR UPDATE")));
    ASSERT_TRUE(q.exec(QStringLiteral(
        "INSERT INTO itens_vendas (idVendaItem, idVenda, idItem, idProduto) VALUES (9002, 500, 2, 105)")));
    QSqlQuery(dm->ZConnection->Db()).exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    const TReturnBoolean r = t.gravacao.Salvar();
    EXPECT_TRUE(r.HasError);
    EXPECT_EQ(0, t.internacao->IdItem.Value());
    EXPECT_EQ(0, Contar("contas"));
    ASSERT_TRUE(outra.commit());
    const TReturnBoolean r2 = t.gravacao.Salvar();
    QSqlQuery(dm->ZConnection->Db()).exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = DEFAULT"));
    ASSERT_FALSE(r2.HasError) << r2.Mensage.toStdString();
    EXPECT_EQ(3, t.internacao->IdItem.Value());
    EXPECT_EQ(
        QStringLiteral("1,2,3"),
        Texto(QStringLiteral("SELECT GROUP_CONCAT(idItem ORDER BY idItem) FROM itens_vendas WHERE idVenda = 500")));
}

TEST_F(GravacaoInternacaoTest, ACutScheduleCancelsTheStoredDosesLeftOverAndKeepsTheApplied)
{
    Tela t(2);
    auto *receita = new DtoReceituarioPet::TReceituarioPetDto;
    receita->IdPrescritor.SetValue(GravacaoInternacaoTeste_Cliente);
    receita->IdProduto.SetValue(106);
    receita->Nome.SetValue(QStringLiteral("DIPIRONA"));
    receita->ValUn.SetValue(Currency(12));
    receita->Dosagem.SetValue(2);
    receita->IntervaloHoras.SetValue(8);
    receita->DuracaoDias.SetValue(2);
    receita->DhInicio.SetValue(QDateTime::currentDateTime().addSecs(-3600));
    t.receitas.Add(receita);
    TObjLst<DtoAplicacoes::TAplicacoesDto> descartadas;
    t.gravacao.AplicacoesDescartadas = &descartadas;
    GerarAplicacoes(t.aplicacoes, *receita, *t.internacao, descartadas);
    ASSERT_EQ(6, t.aplicacoes.Count());
    ASSERT_FALSE(t.gravacao.Salvar().HasError);
    const auto situacao = [&] {
        return Texto(QStringLiteral("SELECT GROUP_CONCAT(status, ':', idReceituarioPet, ':', idItem ORDER BY idItem) "
                                    "FROM itens_vendas WHERE idProduto = 106"));
    };
    const QString r = QString::number(receita->IdReceituarioPet.Value());
    EXPECT_EQ(QStringLiteral("1:%1:2,1:%1:3,1:%1:4,1:%1:5,1:%1:6,1:%1:7").arg(r), situacao());
    const auto pendentes = [&] {
        BloAplicacoes::TAplicacoesBlo blo(dm->ZConnection);
        const TReturnObjLst<DtoAplicacoes::TAplicacoesDto> p = blo.SelectPendentes();
        EXPECT_FALSE(p.HasError) << p.Mensage.toStdString();
        return p.Value ? p.Value->Count() : -1;
    };
    EXPECT_EQ(6, pendentes());

    // The fifth was given; then the treatment is cut to one day.
    t.aplicacoes[4]->Status.SetValue(DtoAplicacoes::TStatus::Concluida);
    receita->DuracaoDias.SetValue(1);
    GerarAplicacoes(t.aplicacoes, *receita, *t.internacao, descartadas);
    EXPECT_EQ(3, t.aplicacoes.Count());
    EXPECT_EQ(3, descartadas.Count());
    ASSERT_FALSE(t.gravacao.Salvar().HasError);
    EXPECT_EQ(QStringLiteral("1:%1:2,1:%1:3,3:%1:4,3:%1:5,2:%1:6,3:%1:7").arg(r), situacao());
    EXPECT_EQ(2, pendentes());
}

TEST_F(GravacaoInternacaoTest, ADoseWithoutPrescriptionIsLinkedByItsMedicineAtTheSave)
{
    Tela t(2);
    auto *receita = new DtoReceituarioPet::TReceituarioPetDto;
    receita->IdPrescritor.SetValue(GravacaoInternacaoTeste_Cliente);
    receita->IdProduto.SetValue(106);
    receita->IntervaloHoras.SetValue(24);
    receita->DuracaoDias.SetValue(1);
    receita->DhInicio.SetValue(QDateTime::currentDateTime());
    t.receitas.Add(receita);
    for (qint64 produto : {qint64(106), qint64(105)}) {
        auto *a = new DtoAplicacoes::TAplicacoesDto;
        a->IdProduto.SetValue(produto);
        a->IdPet.SetValue(1);
        a->DataHora.SetValue(QDateTime::currentDateTime());
        a->Status.SetValue(DtoAplicacoes::TStatus::Pendente);
        t.aplicacoes.Add(a);
    }
    ASSERT_FALSE(t.gravacao.Salvar().HasError);
    EXPECT_EQ(receita->IdReceituarioPet.Value(), t.aplicacoes[0]->IdReceituarioPet.Value());
    EXPECT_TRUE(t.aplicacoes[1]->IdReceituarioPet.IsNull());
    EXPECT_EQ(QStringLiteral("%1,-").arg(receita->IdReceituarioPet.Value()),
              Texto(QStringLiteral("SELECT GROUP_CONCAT(IFNULL(idReceituarioPet, '-') ORDER BY idItem) FROM "
                                   "itens_vendas WHERE idProduto IN (105, 106)")));
}

// The stay shares the consultation's save of its items: a prescription another workstation
// deleted while the record was open (its stored dose went with it) is left out and told, and the
// rest of the stay is saved, its sale's total without the dose that is gone.
TEST_F(GravacaoInternacaoTest, APrescriptionDeletedElsewhereIsToldAndTheRestOfTheStayIsSaved)
{
    Tela t(2);
    auto *receita = new DtoReceituarioPet::TReceituarioPetDto;
    receita->IdPrescritor.SetValue(GravacaoInternacaoTeste_Cliente);
    receita->IdProduto.SetValue(106);
    receita->Nome.SetValue(QStringLiteral("DIPIRONA"));
    receita->IntervaloHoras.SetValue(24);
    receita->DuracaoDias.SetValue(1);
    receita->DhInicio.SetValue(QDateTime::currentDateTime());
    t.receitas.Add(receita);
    auto *a = new DtoAplicacoes::TAplicacoesDto;
    a->IdProduto.SetValue(106);
    a->Nome.SetValue(QStringLiteral("DIPIRONA"));
    a->IdPet.SetValue(1);
    a->DataHora.SetValue(QDateTime::currentDateTime());
    a->Status.SetValue(DtoAplicacoes::TStatus::Pendente);
    a->VTotal.SetValue(Currency::fromDouble(9));
    t.aplicacoes.Add(a);
    t.gravacao.Recalcular();
    ASSERT_FALSE(t.gravacao.Salvar().HasError);
    const QString totalComDose = Texto(QStringLiteral("SELECT CONCAT(vTotal) FROM vendas"));

    // Another workstation deletes it.
    TestDb::ExecOn(Outra(), QStringLiteral("DELETE FROM receituario_pet WHERE idReceituarioPet = %1")
                                .arg(receita->IdReceituarioPet.Value()));
    t.internacao->Obs.SetValue(QStringLiteral("ESTAVEL"));
    const TReturnBoolean r = t.gravacao.Salvar();
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ(QStringLiteral("Outra estação apagou, enquanto esta ficha estava aberta: a prescrição de DIPIRONA; a "
                             "aplicação de DIPIRONA. Isso não foi gravado de novo; o restante foi gravado.")
                  .toStdString(),
              t.gravacao.AvisoApagados().toStdString());
    EXPECT_EQ(0, t.receitas.Count());
    EXPECT_EQ(0, t.aplicacoes.Count());
    EXPECT_EQ(QStringLiteral("ESTAVEL"), Texto(QStringLiteral("SELECT obs FROM itens_vendas WHERE idVendaItem = %1")
                                                   .arg(t.internacao->IdVendaItem.Value())));
    EXPECT_EQ(0, Contar("receituario_pet"));
    // The dose of 9,00 is no longer counted.
    EXPECT_EQ((Currency::fromSql(totalComDose) - Currency::fromDouble(9)).toFixed(3).toStdString(),
              Texto(QStringLiteral("SELECT CONCAT(vTotal) FROM vendas")).toStdString());
}

TEST_F(GravacaoInternacaoTest, AFollowUpAndItsVitalSignsAreWrittenWithTheStayOnceThenUpdated)
{
    Tela t(2);
    TObjLst<DtoAcompanhamento::TAcompanhamentoDto> acompanhamentos;
    auto *a = new DtoAcompanhamento::TAcompanhamentoDto;
    a->IdResponsavel.SetValue(GravacaoInternacaoTeste_Cliente);
    a->DataHora.SetValue(QDateTime::currentDateTime());
    a->NivelDor.SetValue(DtoAcompanhamento::TNivelDor::Moderada);
    a->Obs.SetValue(QStringLiteral("COMEU BEM"));
    acompanhamentos.Add(a);
    DtoSinaisVitais::TSinaisVitaisDto sinais;
    sinais.IdPet.SetValue(1);
    sinais.DataHora.SetValue(a->DataHora.Value());
    sinais.Peso.SetValue(Currency::fromDouble(4.5));
    sinais.PressaoSis.SetValue(12);
    t.gravacao.Acompanhamentos = &acompanhamentos;
    t.gravacao.SinaisVitais.insert(a, &sinais);

    // A failed save leaves neither row behind.
    Exec(QStringLiteral("CREATE TRIGGER tg_internacao_falha BEFORE INSERT ON acompanhamento FOR EACH ROW "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha planejada'"));
    ASSERT_TRUE(t.gravacao.Salvar().HasError);
    EXPECT_EQ(0, Contar("sinais_vitais"));
    EXPECT_EQ(0, a->IdSinalVital.Value());
    Exec(QStringLiteral("DROP TRIGGER tg_internacao_falha"));

    ASSERT_FALSE(t.gravacao.Salvar().HasError);
    EXPECT_EQ(1, Contar("sinais_vitais"));
    ASSERT_GT(sinais.IdSinalVital.Value(), 0);
    EXPECT_EQ(
        QStringLiteral("%1|%2|20|3|COMEU BEM").arg(t.internacao->IdVendaItem.Value()).arg(sinais.IdSinalVital.Value()),
        Texto(QStringLiteral("SELECT CONCAT_WS('|', idVendaItem, idSinalVital, idResponsavel, nivelDor, obs) "
                             "FROM acompanhamento")));
    sinais.Peso.SetValue(Currency::fromDouble(4.75));
    ASSERT_FALSE(t.gravacao.Salvar().HasError);
    EXPECT_EQ(1, Contar("sinais_vitais"));
    EXPECT_EQ(1, Contar("acompanhamento"));
    EXPECT_EQ(QStringLiteral("4.750|12.0"), Texto(QStringLiteral("SELECT CONCAT_WS('|', peso, pressaoSis) FROM "
                                                                 "sinais_vitais")));

    BloAcompanhamento::TAcompanhamentoBlo blo(dm->ZConnection);
    const TReturnObjLst<DtoAcompanhamento::TAcompanhamentoDto> lidos =
        blo.SelectByInternacao(t.internacao->IdVendaItem.Value());
    ASSERT_FALSE(lidos.HasError) << lidos.Mensage.toStdString();
    ASSERT_EQ(1, lidos.Value->Count());
    EXPECT_EQ(QStringLiteral("ANA CLIENTE"), lidos.Value->First()->Responsavel.Value());
    EXPECT_EQ(DtoAcompanhamento::TNivelDor::Moderada, lidos.Value->First()->NivelDor.Value());
}

// A follow-up's signs obey the consultation's ranges: an impossible one refuses the whole save
// with the follow-up's moment and the field's message, before the stay or any row is written.
TEST_F(GravacaoInternacaoTest, AFollowUpWithAnImpossibleVitalSignWritesNothing)
{
    struct Caso
    {
        double temp;
        qint32 fc;
        const char *mensagem;
    };
    const Caso casos[] = {
        {-2, 100, "A temperatura deve estar entre 15,0 e 45,0 °C (0 quando não medida)."},
        {38.5, 40000, "A frequência cardíaca deve estar entre 5 e 1000 bpm (0 quando não medida)."},
        {38.5, -5, "A frequência cardíaca deve estar entre 5 e 1000 bpm (0 quando não medida)."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.mensagem);
        Tela t(2);
        TObjLst<DtoAcompanhamento::TAcompanhamentoDto> acompanhamentos;
        auto *a = new DtoAcompanhamento::TAcompanhamentoDto;
        a->IdResponsavel.SetValue(GravacaoInternacaoTeste_Cliente);
        a->DataHora.SetValue(QDateTime(QDate(2026, 3, 2), QTime(8, 15)));
        acompanhamentos.Add(a);
        DtoSinaisVitais::TSinaisVitaisDto sinais;
        sinais.IdPet.SetValue(1);
        sinais.Temp.SetValue(Currency::fromDouble(c.temp));
        sinais.FC.SetValue(c.fc);
        t.gravacao.Acompanhamentos = &acompanhamentos;
        t.gravacao.SinaisVitais.insert(a, &sinais);
        const TReturnBoolean r = t.gravacao.Salvar();
        ASSERT_TRUE(r.HasError);
        EXPECT_EQ(
            (QStringLiteral("Acompanhamento de 02/03/2026 08:15: ") + QString::fromUtf8(c.mensagem)).toStdString(),
            r.Mensage.toStdString());
        EXPECT_EQ(0, Contar("sinais_vitais"));
        EXPECT_EQ(0, Contar("acompanhamento"));
        EXPECT_EQ(0, Contar("vendas"));
        EXPECT_EQ(0, t.internacao->IdVendaItem.Value());
    }
}

TEST_F(GravacaoInternacaoTest, TakenOffPrescriptionsAndDosesAreDeletedByTheSaveNeverAnAppliedOne)
{
    Tela t(2);
    auto *receita = new DtoReceituarioPet::TReceituarioPetDto;
    receita->IdPrescritor.SetValue(GravacaoInternacaoTeste_Cliente);
    receita->IdProduto.SetValue(106);
    receita->IntervaloHoras.SetValue(8);
    receita->DuracaoDias.SetValue(1);
    receita->DhInicio.SetValue(QDateTime::currentDateTime());
    t.receitas.Add(receita);
    TObjLst<DtoAplicacoes::TAplicacoesDto> descartadas;
    GerarAplicacoes(t.aplicacoes, *receita, *t.internacao, descartadas);
    auto *avulsa = new DtoAplicacoes::TAplicacoesDto;
    avulsa->IdProduto.SetValue(105);
    avulsa->IdPet.SetValue(1);
    avulsa->DataHora.SetValue(QDateTime::currentDateTime());
    avulsa->Status.SetValue(DtoAplicacoes::TStatus::Pendente);
    t.aplicacoes.Add(avulsa);
    ASSERT_FALSE(t.gravacao.Salvar().HasError);
    ASSERT_EQ(4, Le(QStringLiteral("SELECT COUNT(*) FROM itens_vendas WHERE idProduto IN (105, 106)")).toInt());

    // The screen took the prescription (with its three doses) and the loose dose off.
    TObjLst<DtoReceituarioPet::TReceituarioPetDto> receitasApagadas;
    TObjLst<DtoAplicacoes::TAplicacoesDto> aplicacoesApagadas;
    receitasApagadas.Add(t.receitas.Extract(receita));
    aplicacoesApagadas.Add(t.aplicacoes.Extract(avulsa));
    while (!t.aplicacoes.IsEmpty()) {
        t.aplicacoes.Delete(0);
    }
    t.gravacao.ReceituarioApagado = &receitasApagadas;
    t.gravacao.AplicacoesApagadas = &aplicacoesApagadas;

    // Meanwhile the board of another workstation gave one of its doses: nothing is deleted.
    const qint64 idReceita = receita->IdReceituarioPet.Value();
    TestDb::ExecOn(Outra(), QStringLiteral("UPDATE itens_vendas SET status = 2 WHERE idReceituarioPet = %1 "
                                           "ORDER BY idItem LIMIT 1")
                                .arg(idReceita));
    const TReturnBoolean recusada = t.gravacao.Salvar();
    EXPECT_TRUE(recusada.HasError);
    EXPECT_EQ(QStringLiteral("A prescrição possui uma ou mais aplicações concluídas, por tanto, não pode ser apagado."),
              recusada.Mensage);
    EXPECT_EQ(4, Le(QStringLiteral("SELECT COUNT(*) FROM itens_vendas WHERE idProduto IN (105, 106)")).toInt());
    EXPECT_EQ(1, Le(QStringLiteral("SELECT COUNT(*) FROM receituario_pet")).toInt());

    // The loose dose applied meanwhile is refused as well.
    TestDb::ExecOn(Outra(), QStringLiteral("UPDATE itens_vendas SET status = 1 WHERE idProduto = 106"));
    TestDb::ExecOn(Outra(), QStringLiteral("UPDATE itens_vendas SET status = 2 WHERE idProduto = 105"));
    const TReturnBoolean aplicada = t.gravacao.Salvar();
    EXPECT_TRUE(aplicada.HasError);
    EXPECT_EQ(QStringLiteral("A aplicação já foi concluída, por tanto, não pode ser apagada."), aplicada.Mensage);
    EXPECT_EQ(4, Le(QStringLiteral("SELECT COUNT(*) FROM itens_vendas WHERE idProduto IN (105, 106)")).toInt());

    // Nothing given: the save deletes the loose dose, the prescription and its doses.
    TestDb::ExecOn(Outra(), QStringLiteral("UPDATE itens_vendas SET status = 1 WHERE idProduto = 105"));
    const TReturnBoolean salva = t.gravacao.Salvar();
    ASSERT_FALSE(salva.HasError) << salva.Mensage.toStdString();
    EXPECT_EQ(0, Le(QStringLiteral("SELECT COUNT(*) FROM itens_vendas WHERE idProduto IN (105, 106)")).toInt());
    EXPECT_EQ(0, Le(QStringLiteral("SELECT COUNT(*) FROM receituario_pet")).toInt());
    EXPECT_EQ(
        1,
        Le(QStringLiteral("SELECT COUNT(*) FROM itens_vendas WHERE idProduto = %1").arg(GravacaoInternacaoTeste_Diaria))
            .toInt());
}

// The board of another workstation applies the fifth dose, holding its row as a save does,
// while a record opened before cuts the treatment to one day and saves: the save waits for the
// board, reads the dose again and leaves it applied.
TEST_F(GravacaoInternacaoTest, ACutSavedFromAnOlderRecordNeverCancelsADoseAppliedMeanwhile)
{
    Tela t(2);
    auto *receita = new DtoReceituarioPet::TReceituarioPetDto;
    receita->IdPrescritor.SetValue(GravacaoInternacaoTeste_Cliente);
    receita->IdProduto.SetValue(106);
    receita->Nome.SetValue(QStringLiteral("DIPIRONA"));
    receita->IntervaloHoras.SetValue(8);
    receita->DuracaoDias.SetValue(2);
    receita->DhInicio.SetValue(QDateTime::currentDateTime().addSecs(-3600));
    t.receitas.Add(receita);
    TObjLst<DtoAplicacoes::TAplicacoesDto> descartadas;
    t.gravacao.AplicacoesDescartadas = &descartadas;
    GerarAplicacoes(t.aplicacoes, *receita, *t.internacao, descartadas);
    ASSERT_FALSE(t.gravacao.Salvar().HasError);
    const auto situacao = [] {
        return Texto(QStringLiteral(
            "SELECT GROUP_CONCAT(status ORDER BY idItem SEPARATOR '') FROM itens_vendas WHERE idProduto = 106"));
    };
    ASSERT_EQ(QStringLiteral("111111"), situacao());

    receita->DuracaoDias.SetValue(1);
    GerarAplicacoes(t.aplicacoes, *receita, *t.internacao, descartadas);
    ASSERT_EQ(3, descartadas.Count());

    const qint64 quinta =
        Le(QStringLiteral("SELECT idVendaItem FROM itens_vendas WHERE idProduto = 106 ORDER BY idItem LIMIT 4, 1"))
            .toLongLong();
    const qint64 nossa = TravaTeste::IdSessao(dm->ZConnection->Db());
    std::atomic<bool> travado{false};
    std::atomic<bool> acabou{false};
    TravaTeste::Estacao quadro(Schema(), [&](TConexao &c) {
        QSqlQuery q(c.Db());
        if (!q.exec(QStringLiteral("SELECT status FROM itens_vendas WHERE idVendaItem = %1 FOR UPDATE").arg(quinta))) {
            return QStringLiteral("lock failed");
        }
        travado = true;
        const bool esperou = TravaTeste::AguardarSessao(c.Db(), nossa, [&] { return acabou.load(); });
        q.exec(QStringLiteral("UPDATE itens_vendas SET status = 2 WHERE idVendaItem = %1").arg(quinta));
        c.Commit();
        return esperou ? QStringLiteral("waited") : QStringLiteral("not waited");
    });
    while (!travado) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const TReturnBoolean salva = t.gravacao.Salvar();
    acabou = true;
    EXPECT_EQ(QStringLiteral("waited"), quadro.Fim());
    ASSERT_FALSE(salva.HasError) << salva.Mensage.toStdString();
    EXPECT_EQ(QStringLiteral("111323"), situacao());
}

// A dose the board applied after the record was opened, which the record then marks cancelled:
// the save keeps the board's status.
TEST_F(GravacaoInternacaoTest, TheSaveKeepsTheStatusTheBoardWroteMeanwhile)
{
    Tela t(2);
    auto *receita = new DtoReceituarioPet::TReceituarioPetDto;
    receita->IdPrescritor.SetValue(GravacaoInternacaoTeste_Cliente);
    receita->IdProduto.SetValue(106);
    receita->Nome.SetValue(QStringLiteral("DIPIRONA"));
    receita->IntervaloHoras.SetValue(12);
    receita->DuracaoDias.SetValue(1);
    receita->DhInicio.SetValue(QDateTime::currentDateTime().addSecs(-3600));
    t.receitas.Add(receita);
    TObjLst<DtoAplicacoes::TAplicacoesDto> descartadas;
    t.gravacao.AplicacoesDescartadas = &descartadas;
    GerarAplicacoes(t.aplicacoes, *receita, *t.internacao, descartadas);
    ASSERT_FALSE(t.gravacao.Salvar().HasError);
    TestDb::ExecOn(Outra(), QStringLiteral("UPDATE itens_vendas SET status = 2 WHERE idVendaItem = %1")
                                .arg(t.aplicacoes[0]->IdVendaItem.Value()));
    t.aplicacoes[0]->Status.SetValue(DtoAplicacoes::TStatus::Cancelada);
    t.aplicacoes[1]->Status.SetValue(DtoAplicacoes::TStatus::Cancelada);
    const TReturnBoolean salva = t.gravacao.Salvar();
    ASSERT_FALSE(salva.HasError) << salva.Mensage.toStdString();
    EXPECT_EQ(QStringLiteral("23"), Texto(QStringLiteral("SELECT GROUP_CONCAT(status ORDER BY idItem SEPARATOR '') "
                                                         "FROM itens_vendas WHERE idProduto = 106")));
    EXPECT_EQ(DtoAplicacoes::TStatus::Concluida, t.aplicacoes[0]->Status.Value());
}

// What the board may delete: a stay with a deposit or an applied dose is refused, one whose
// deposit was reversed by the cancellation may go.
TEST_F(GravacaoInternacaoTest, AStayWithMoneyOnItMayNotBeDeleted)
{
    Tela t(2);
    ASSERT_FALSE(t.gravacao.Salvar().HasError);
    const qint64 item = t.internacao->IdVendaItem.Value();
    {
        TUnidadeTrabalho unidade(*dm->ZConnection);
        EXPECT_FALSE(TGravacaoInternacao::RecusaApagar(*dm->ZConnection, item).isEmpty());
        unidade.Desfazer();
    }
    t.Encerrar(TStatus::Cancelada, 0);
    ASSERT_FALSE(t.gravacao.Salvar().HasError);
    {
        TUnidadeTrabalho unidade(*dm->ZConnection);
        EXPECT_EQ(QString(), TGravacaoInternacao::RecusaApagar(*dm->ZConnection, item));
        unidade.Desfazer();
    }
}

// The admission's deposit while another workstation closes the register, holding its row as the
// closing does: the save waits, sees the register closed and writes nothing.
TEST_F(GravacaoInternacaoTest, TheDepositWaitsForAClosingAndIsRefusedByIt)
{
    SetCfgBool(*dm->ZConnection, Cfg::InfoGeral_ControleDoCaixa, true, true);
    Exec(QStringLiteral("INSERT INTO entrada_operadores (idEntradaOperador, idCaixa, idOprAbertura, dtHrEntrada) "
                        "VALUES (getId('entrada_operadores'), 1, 1, NOW())"));
    Tela t(2);
    const qint64 nossa = TravaTeste::IdSessao(dm->ZConnection->Db());
    std::atomic<bool> travado{false};
    std::atomic<bool> acabou{false};
    TravaTeste::Estacao fechamento(Schema(), [&](TConexao &c) {
        QSqlQuery q(c.Db());
        if (!q.exec(QStringLiteral("SELECT idCaixa FROM caixas WHERE idCaixa = 1 FOR UPDATE"))) {
            return QStringLiteral("lock failed");
        }
        travado = true;
        const bool esperou = TravaTeste::AguardarSessao(c.Db(), nossa, [&] { return acabou.load(); });
        q.exec(QStringLiteral("UPDATE entrada_operadores SET dtHrSaida = NOW() WHERE idCaixa = 1"));
        c.Commit();
        return esperou ? QStringLiteral("waited") : QStringLiteral("not waited");
    });
    while (!travado) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const TReturnBoolean salva = t.gravacao.Salvar();
    acabou = true;
    EXPECT_EQ(QStringLiteral("waited"), fechamento.Fim());
    EXPECT_TRUE(salva.HasError);
    EXPECT_EQ(QStringLiteral("O Caixa \"1 - CAIXA BALCAO\" está fechado, por favor execute a abertura do caixa."),
              salva.Mensage);
    EXPECT_EQ(0, Contar("contas"));
    EXPECT_EQ(0, Contar("livro_caixa"));
    EXPECT_EQ(0, Contar("itens_vendas"));
}

} // namespace Teste_GravacaoInternacao
