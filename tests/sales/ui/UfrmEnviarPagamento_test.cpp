// The dialog that sends a card payment to the validator, under offscreen, with the MF-e driver
// over its folders and the integrator played by the test on a thread: the integrated mode polling
// until the card data come, the manual and contingency modes with their checks and defaults, the
// settings and terminal checks, Cancel, the timers gone with the dialog, and the hook the
// validator window opens it through.
#include "../../devices/SatDriverTeste.h"
#include "ConexaoTeste.h"
#include "ModeloTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/UConexao.h"
#include "core/uDtoFormaPgto.h"
#include "database/UDB.h"
#include "database/UDefGrupoSistema.h"
#include "devices/Blo.ConfigSAT.h"
#include "devices/UEnviarPagamento.h"
#include "devices/USatIntegrador.h"
#include "sales/ui/UfrmEnviarPagamento.h"
#include "sales/ui/UfrmSelecionaMaquinetaPOS.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include "ImpressaoQt.h"

namespace Teste_UfrmEnviarPagamento {

namespace {

using uDtoFormaPgto::TFormaPgtoDto;

const char *const EnviarPagamentoTest_Enviado =
    "<IdPagamento>4711</IdPagamento><Mensagem>Pagamento enviado com sucesso</Mensagem>";

class EnviarPagamentoTest : public SatPastasFixture
{
protected:
    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_vfpe"); }
    void SetUp() override
    {
        SatPastasFixture::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        CriarModeloTeste(Schema(), [](TDB &db) { DefConfiguracoes(db); });
        presenter = &ScriptedPresenter::Install();
        conexao = MakeTestConexao();
        conexao->Database = Schema();
        conexao->Connect();
        Exec(QStringLiteral("DELETE FROM configuracoes"));
        Config("SAT", "Sat_ChaveAcessoValidador", "chave-validador-99");
        TConfigSATBlo::DeleteInstance();
        sat = TSatIntegrador::GetInstance();
        TConfigSat c = Config();
        sat->SetConfigSat(&c);
        static_cast<TSatIntegrador &>(*sat).SetTempoEspera(3000);
        integrador = std::make_unique<IntegradorFalso>(Caminho(QStringLiteral("in")), Caminho(QStringLiteral("out")));
        integrador->Resposta(QStringLiteral("EnviarPagamento"), QStringLiteral("AP"), QStringLiteral("ok"),
                             QLatin1String(EnviarPagamentoTest_Enviado));
        linha.Valor = Currency::fromRaw(105000);
        linha.SetCodTipoPg(QStringLiteral("03"));
    }
    void TearDown() override
    {
        if (TestDb::Available()) {
            integrador.reset();
            TConfigSATBlo::DeleteInstance();
            if (conexao && conexao->Connected()) {
                conexao->Rollback();
            }
        }
        sat.reset();
        SatPastasFixture::TearDown();
    }
    void Exec(const QString &sql)
    {
        QSqlQuery q(conexao->Db());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    }
    void Config(const char *grupo, const char *chave, const char *valor)
    {
        Exec(QStringLiteral("INSERT INTO configuracoes (grupo, chave, valor) VALUES ('%1', '%2', '%3')")
                 .arg(QLatin1String(grupo), QLatin1String(chave), QLatin1String(valor)));
    }
    using SatPastasFixture::Config;
    // A dialog on the line whose terminal choice answers with `terminal` (null: cancelled).
    std::unique_ptr<TfrmEnviarPagamento> Dialogo(TTipoEnvio tipo, const QStringList *terminal = nullptr)
    {
        auto d = std::make_unique<TfrmEnviarPagamento>(nullptr, conexao.get());
        d->Sat = sat;
        d->fFormaPgto = &linha;
        d->fTipoEnvio = tipo;
        const QStringList t = terminal ? *terminal : QStringList();
        d->ExecutarSelecao = [t](TfrmSelecionaMaquinaPOS &s) {
            if (t.size() < 4) {
                return int(QDialog::Rejected);
            }
            s.fChaveRequisicao = t[0];
            s.fSerial = t[1];
            s.fCodigoEstabelecimento = t[2];
            s.fAdquirente = t[3];
            return int(QDialog::Accepted);
        };
        d->show();
        return d;
    }
    QString UltimoPedido()
    {
        return integrador->Requisicoes().isEmpty() ? QString() : integrador->Requisicoes().last();
    }

    ScriptedPresenter *presenter = nullptr;
    std::unique_ptr<TConexao> conexao;
    ISat sat;
    std::unique_ptr<IntegradorFalso> integrador;
    TFormaPgtoDto linha;
    const QStringList terminal{QStringLiteral("K-REQ"), QStringLiteral("POS77"), QStringLiteral("E123"),
                               QStringLiteral("STONE")};
};

TEST_F(EnviarPagamentoTest, IntegratedPollsUntilTheCardDataCome)
{
    REQUIRE_TEST_DB();
    auto d = Dialogo(tePOSIntegrado, &terminal);
    EXPECT_TRUE(d->TimerEnviaPagamento->isActive());
    EXPECT_FALSE(d->BtnOk->isEnabled());
    EXPECT_EQ(QStringLiteral("10,5"), d->edtValorPagamento->text());

    d->TimerEnviaPagamentoTimer();
    EXPECT_FALSE(d->TimerEnviaPagamento->isActive());
    EXPECT_EQ(QStringLiteral("4711"), d->EditIdPagamento->text());
    EXPECT_EQ(QStringLiteral("4711"), linha.IdPagamento);
    EXPECT_EQ(QStringLiteral("STONE"), d->edtInstituicaoFinanceira->text());
    EXPECT_EQ(QStringLiteral("Pagamento enviado com sucesso"), d->edtRetorno->text());
    EXPECT_TRUE(d->TimerRetornoPagamento->isActive());
    EXPECT_FALSE(d->BtnOk->isEnabled());
    const QString pedido = UltimoPedido();
    for (const char *parte : {"K-REQ", "POS77", "E123", "10.50"}) {
        EXPECT_TRUE(pedido.contains(QLatin1String(parte))) << parte;
    }

    // The validator has no card data yet: the poll starts again, twice.
    integrador->Resposta(QStringLiteral("VerificarStatusValidador"), QStringLiteral("AP"), QStringLiteral("ok"),
                         QStringLiteral("<CodigoAutorizacao>queue item not found</CodigoAutorizacao>"));
    for (int i = 0; i < 2; ++i) {
        d->TimerRetornoPagamentoTimer();
        EXPECT_TRUE(d->TimerRetornoPagamento->isActive());
        EXPECT_FALSE(d->BtnOk->isEnabled());
    }
    integrador->Resposta(QStringLiteral("VerificarStatusValidador"), QStringLiteral("AP"), QStringLiteral("ok"),
                         QStringLiteral("<CodigoAutorizacao>20551</CodigoAutorizacao><Bin>123456</Bin>"
                                        "<DonoCartao>MARIA</DonoCartao><DataExpiracao>12/29</DataExpiracao>"
                                        "<InstituicaoFinanceira>STONE</InstituicaoFinanceira>"
                                        "<Parcelas>3</Parcelas><UltimosQuatroDigitos>42</UltimosQuatroDigitos>"
                                        "<CodigoPagamento>998877</CodigoPagamento>"
                                        "<Tipo>MasterCard</Tipo><ValorPagamento>1234.50</ValorPagamento>"));
    d->TimerRetornoPagamentoTimer();
    EXPECT_FALSE(d->TimerRetornoPagamento->isActive());
    EXPECT_TRUE(d->BtnOk->isEnabled());
    EXPECT_EQ(QStringLiteral("1.234,50"), d->edtValorPagamento->text());
    EXPECT_EQ(QStringLiteral("[02] MASTERCARD"), d->cbTipo->currentText());
    d->BtnOkClick();
    EXPECT_EQ(int(QDialog::Accepted), d->result());
    EXPECT_EQ(QStringLiteral("4711"), linha.IdPagamento);
    EXPECT_EQ(QStringLiteral("998877"), linha.NumeroControle);
    EXPECT_EQ(QStringLiteral("20551"), linha.NumeroAutorizacaoRede);
    EXPECT_EQ(2, linha.CodigoBandeira);
    EXPECT_EQ(3, linha.QtdeParcelas);
    EXPECT_EQ(QStringLiteral("0042"), linha.UltimosQuatroDigitos);
    EXPECT_EQ(QStringLiteral("123456"), linha.BinCartao);
    EXPECT_EQ(Currency::fromRaw(12345000), linha.Valor);
}

// The integrated terminal's approval that comes without its NSU is no payment: the operator is
// told, OK stays off and nothing of it reaches the line; Cancel then ends the send.
TEST_F(EnviarPagamentoTest, AnIntegratedApprovalWithoutNSUIsNoPayment)
{
    REQUIRE_TEST_DB();
    const QStringList semNSU = {
        QStringLiteral("<CodigoAutorizacao>20551</CodigoAutorizacao><Bin>123456</Bin>"
                       "<InstituicaoFinanceira>STONE</InstituicaoFinanceira><Parcelas>1</Parcelas>"
                       "<Tipo>MasterCard</Tipo><ValorPagamento>10.50</ValorPagamento>"),
        QStringLiteral("<CodigoAutorizacao>20551</CodigoAutorizacao><CodigoPagamento>   </CodigoPagamento>"
                       "<Tipo>MasterCard</Tipo><ValorPagamento>10.50</ValorPagamento>"),
    };
    for (const QString &resposta : semNSU) {
        SCOPED_TRACE(resposta.toStdString());
        linha.NumeroControle.clear();
        linha.NumeroAutorizacaoRede.clear();
        presenter->shown.clear();
        auto d = Dialogo(tePOSIntegrado, &terminal);
        d->TimerEnviaPagamentoTimer();
        ASSERT_EQ(QStringLiteral("4711"), d->EditIdPagamento->text());
        integrador->Resposta(QStringLiteral("VerificarStatusValidador"), QStringLiteral("AP"), QStringLiteral("ok"),
                             resposta);
        d->TimerRetornoPagamentoTimer();
        EXPECT_FALSE(d->BtnOk->isEnabled());
        EXPECT_FALSE(d->TimerRetornoPagamento->isActive());
        ASSERT_EQ(1, presenter->shown.size());
        EXPECT_TRUE(presenter->lastText().startsWith(QStringLiteral("O validador informou a aprovação sem o NSU")))
            << presenter->lastText().toStdString();
        d->BtnOkClick();
        EXPECT_NE(int(QDialog::Accepted), d->result());
        EXPECT_TRUE(linha.NumeroControle.isEmpty());
        EXPECT_TRUE(linha.NumeroAutorizacaoRede.isEmpty());
        presenter->answers = {MsgResult::Yes};
        d->BtnCancelarClick();
        EXPECT_EQ(int(QDialog::Rejected), d->result());
        EXPECT_TRUE(linha.IdPagamento.isEmpty());
    }
}

TEST_F(EnviarPagamentoTest, ManualModesCheckAndCompleteTheTypedData)
{
    REQUIRE_TEST_DB();
    // The validator accepts but says nothing of the payment id: contingency refuses to go on.
    integrador->Resposta(QStringLiteral("EnviarPagamento"), QStringLiteral("AP"), QStringLiteral("ok"),
                         QStringLiteral("<IdPagamento>4711</IdPagamento><Mensagem>Recebido</Mensagem>"));
    auto c = Dialogo(teManualContigencia, &terminal);
    c->TimerEnviaPagamentoTimer();
    EXPECT_TRUE(c->EditIdPagamento->text().isEmpty());
    EXPECT_TRUE(c->BtnOk->isEnabled());
    EXPECT_FALSE(c->TimerRetornoPagamento->isActive());
    c->edtCodigoAutorizacao->setText(QStringLiteral("A1"));
    c->edtCodigoPagamento->setText(QStringLiteral("123"));
    c->BtnOkClick();
    EXPECT_EQ(0, c->result());
    EXPECT_EQ(QStringLiteral("Id de Pagamento não recuperado, reinicie a operação."), presenter->lastText());
    c.reset();

    // Manual: each check in turn, then the NSU padded and the defaults for what stayed empty.
    integrador->Resposta(QStringLiteral("EnviarPagamento"), QStringLiteral("AP"), QStringLiteral("ok"),
                         QLatin1String(EnviarPagamentoTest_Enviado));
    auto d = Dialogo(tePOSManual, &terminal);
    d->TimerEnviaPagamentoTimer();
    EXPECT_EQ(-1, d->cbTipo->currentIndex()) << "brand code 0 shows no brand";
    d->edtInstituicaoFinanceira->clear();
    struct Passo
    {
        const char *autorizacao, *nsu;
        int bandeira;
        const char *adquirente, *mensagem;
    } const passos[] = {
        {"", "123", -1, "", "Informe o Código de Autorização."},
        {"A1", "", -1, "", "Informe o NSU."},
        {"A1", "123", -1, "", "Informe a Bandeira."},
        {"A1", "123", 5, "", "Informe a Adquirente."},
    };
    for (const Passo &p : passos) {
        d->edtCodigoAutorizacao->setText(QLatin1String(p.autorizacao));
        d->edtCodigoPagamento->setText(QLatin1String(p.nsu));
        d->cbTipo->setCurrentIndex(p.bandeira);
        d->edtInstituicaoFinanceira->setText(QLatin1String(p.adquirente));
        d->BtnOkClick();
        EXPECT_EQ(0, d->result());
        EXPECT_EQ(QString::fromUtf8(p.mensagem), presenter->lastText());
    }
    d->edtCodigoPagamento->setText(QStringLiteral("123"));
    d->edtInstituicaoFinanceira->setText(QStringLiteral("CIELO"));
    d->BtnOkClick();
    EXPECT_EQ(int(QDialog::Accepted), d->result());
    EXPECT_EQ(QStringLiteral("000123"), linha.NumeroControle);
    EXPECT_EQ(6, linha.CodigoBandeira);
    EXPECT_EQ(QStringLiteral("000000"), linha.BinCartao);
    EXPECT_EQ(QStringLiteral("Indefinida"), linha.DonoCartao);
    EXPECT_EQ(QStringLiteral("00/00"), linha.DataExpiracao);
    EXPECT_EQ(QStringLiteral("0000"), linha.UltimosQuatroDigitos);
    EXPECT_EQ(QStringLiteral("CIELO"), linha.InstituicaoFinanceira);
    EXPECT_EQ(QStringLiteral("4711"), linha.IdPagamento);
}

TEST_F(EnviarPagamentoTest, SettingsAndTerminalChecksStopTheSend)
{
    REQUIRE_TEST_DB();
    const QStringList semSerial{QStringLiteral("K"), QString(), QStringLiteral("E"), QStringLiteral("A")};
    const QStringList semEstab{QStringLiteral("K"), QStringLiteral("S"), QString(), QStringLiteral("A")};
    const QStringList semChave{QString(), QStringLiteral("S"), QStringLiteral("E"), QStringLiteral("A")};
    struct Caso
    {
        const char *nome;
        std::function<void()> preparar;
        const QStringList *terminal;
        const char *mensagem;
        int resultado;
    } const casos[] = {
        {"no validator key", [&] { Exec(QStringLiteral("DELETE FROM configuracoes")); }, &terminal,
         "Informe a Chave de Acesso do Validador nas Configurações", 0},
        {"terminal choice cancelled", [] {}, nullptr, "Não foi possível selecionar a Maquineta POS.",
         int(QDialog::Rejected)},
        {"terminal without request key", [] {}, &semChave, "Informe a Chave Requisição no cadastro da Maquineta POS",
         0},
        {"terminal without establishment", [] {}, &semEstab,
         "Informe o Código do Estabelecimento no cadastro da Maquineta POS", 0},
        {"terminal without serial", [] {}, &semSerial, "Informe o Serial do POS no cadastro da Maquineta POS", 0},
        {"TEF on without a request key", [] { TConfigIni::GetInstance()->TEF()->SetAtivarTEF(true); }, nullptr,
         "Informe a Chave Requisição nas Configurações", 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        c.preparar();
        const int pedidos = integrador->Requisicoes().size();
        auto d = Dialogo(tePOSManual, c.terminal);
        d->TimerEnviaPagamentoTimer();
        EXPECT_EQ(QString::fromUtf8(c.mensagem), presenter->lastText());
        EXPECT_EQ(c.resultado, d->result());
        EXPECT_FALSE(d->BtnOk->isEnabled());
        EXPECT_FALSE(d->TimerEnviaPagamento->isActive());
        EXPECT_FALSE(d->TimerRetornoPagamento->isActive());
        EXPECT_EQ(pedidos, integrador->Requisicoes().size()) << "nothing was sent";
        Exec(QStringLiteral("DELETE FROM configuracoes"));
        Config("SAT", "Sat_ChaveAcessoValidador", "chave-validador-99");
        TConfigIni::GetInstance()->TEF()->SetAtivarTEF(false);
    }

    // TEF on with the request key and the default store code: "TEF" as serial, "00000000" sent.
    TConfigIni::GetInstance()->TEF()->SetAtivarTEF(true);
    Config("TEF", "ChaveRequisicao", "K-TEF");
    auto d = Dialogo(tePOSManual);
    d->TimerEnviaPagamentoTimer();
    EXPECT_TRUE(d->BtnOk->isEnabled());
    const QString pedido = UltimoPedido();
    for (const char *parte : {"K-TEF", ">TEF<", "00000000"}) {
        EXPECT_TRUE(pedido.contains(QLatin1String(parte))) << parte << " in " << pedido.toStdString();
    }
    TConfigIni::GetInstance()->TEF()->SetAtivarTEF(false);
}

TEST_F(EnviarPagamentoTest, CancelAndClosingStopBothTimers)
{
    REQUIRE_TEST_DB();
    auto d = Dialogo(tePOSIntegrado, &terminal);
    d->TimerEnviaPagamentoTimer();
    ASSERT_TRUE(d->TimerRetornoPagamento->isActive());
    presenter->answers = {MsgResult::No};
    d->BtnCancelarClick();
    EXPECT_FALSE(d->TimerRetornoPagamento->isActive()) << "stopped whatever the answer";
    EXPECT_EQ(0, d->result());
    EXPECT_EQ(QStringLiteral("4711"), linha.IdPagamento);
    d->BtnCancelarClick();
    EXPECT_EQ(int(QDialog::Rejected), d->result());
    EXPECT_TRUE(linha.IdPagamento.isEmpty());

    // Destroyed while polling: its timers go with it.
    auto e = Dialogo(tePOSIntegrado, &terminal);
    e->TimerEnviaPagamentoTimer();
    QPointer<QTimer> poll = e->TimerRetornoPagamento;
    ASSERT_TRUE(poll->isActive());
    e.reset();
    EXPECT_TRUE(poll.isNull());
}

TEST_F(EnviarPagamentoTest, TheValidatorWindowReachesItThroughTheHook)
{
    REQUIRE_TEST_DB();
    DialogoEnviarPagamento = nullptr;
    RegistrarDialogoEnviarPagamento();
    EXPECT_TRUE(bool(DialogoEnviarPagamento));
    DialogoEnviarPagamento = nullptr;
}

} // namespace

} // namespace Teste_UfrmEnviarPagamento
