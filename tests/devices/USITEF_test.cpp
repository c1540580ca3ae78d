// The SiTef client against a stand-in CliSiTef library built in the test tree: the restrictions
// and codes of each card kind, the fields the system answers itself, the menu and field
// dialogs, messages for the displays, the cancel while the PIN pad waits, the control number
// from the NSU, several cards confirmed or undone together, and the administrative operations.
#include "TefTeste.h"
#include "core/Exception.h"
#include "devices/UDialogosTEF.h"
#include "devices/USITEF.h"
#include "shell/UVariaveisGlobais.h"

#include <QCoreApplication>
#include <QTimer>
#include <deque>
#include <utility>

namespace Teste_USITEF {

namespace {

struct VisorTeste : IVisorTEF
{
    QStringList operador, cliente;
    bool temBotao = true;
    bool habilitado = false;
    std::function<void()> aoHabilitar;

    void MensagemOperador(const QString &t) override { operador << t; }
    void MensagemCliente(const QString &t) override { cliente << t; }
    bool TemBotaoCancelar() const override { return temBotao; }
    bool BotaoCancelarHabilitado() const override { return habilitado; }
    void HabilitarBotaoCancelar(bool h) override
    {
        habilitado = h;
        if (h && aoHabilitar) {
            aoHabilitar();
        }
    }
};

struct DialogosTeste : IDialogosSiTef
{
    QStringList chamadas;
    std::deque<std::pair<TResposta, int>> menus;
    std::deque<std::pair<TResposta, QString>> campos;
    QList<TCampoTEF> camposPedidos;
    bool sitefMsg = true;

    TResposta SelecaoTEF(const QString &titulo, const QStringList &opcoes, int &item) override
    {
        chamadas << QStringLiteral("menu|") + titulo + QLatin1Char('|') + opcoes.join(QLatin1Char(','));
        if (menus.empty()) {
            return drCancelar;
        }
        const auto [r, i] = menus.front();
        menus.pop_front();
        item = i;
        return r;
    }
    TResposta ObtemCampoTEF(const TCampoTEF &campo, QString &resposta) override
    {
        chamadas << QStringLiteral("campo|") + campo.Titulo;
        camposPedidos << campo;
        if (campos.empty()) {
            return drCancelar;
        }
        const auto [r, texto] = campos.front();
        campos.pop_front();
        resposta = texto;
        return r;
    }
    bool SITEFMsg(ATEF &, const std::function<bool()> &operacao) override
    {
        chamadas << QStringLiteral("aguarde");
        return sitefMsg && operacao();
    }
};

class USITEFTest : public TefTeste
{
protected:
    void SetUp() override
    {
        TefTeste::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        Empresa.CNPJ = QStringLiteral("11222333000181");
        dialogos = new DialogosTeste;
        SetDialogosSiTef(std::unique_ptr<IDialogosSiTef>(dialogos));
    }
    void TearDown() override
    {
        cliente.reset();
        SetDialogosSiTef(nullptr);
        Empresa = TEmpresa();
        TefTeste::TearDown();
    }

    // The scenario file: configuration lines, then one block per transaction.
    void Cenario(const QStringList &linhas)
    {
        sitef->Escrever(QStringLiteral("cenario.txt"), linhas.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }
    static QStringList Transacao(const QStringList &comandos, int fim = 0)
    {
        QStringList l{QStringLiteral("transacao"), QStringLiteral("inicia=10000")};
        for (const QString &c : comandos) {
            l << QStringLiteral("cmd=") + c;
        }
        l << QStringLiteral("fim=%1").arg(fim);
        return l;
    }
    static QStringList Aprovada(const QString &nsu, const QStringList &antes = {})
    {
        return Transacao(antes + QStringList{QStringLiteral("0|134|0|0|1|") + nsu,
                                             QStringLiteral("0|121|0|0|1|VIA CLIENTE\\n  ") + nsu,
                                             QStringLiteral("0|122|0|0|1|VIA LOJA")});
    }
    QStringList Registro() const { return sitef->Linhas(QStringLiteral("registro.txt")); }
    QStringList RegistroDe(const QString &prefixo) const
    {
        QStringList out;
        for (const QString &l : Registro()) {
            if (l.startsWith(prefixo)) {
                out << l;
            }
        }
        return out;
    }
    void Iniciar(const QStringList &transacoes)
    {
        Cenario(QStringList{QStringLiteral("configura=0"), QStringLiteral("pinpad=1")} + transacoes);
        cliente = std::make_unique<TSITEF>(*conexao);
        cliente->Hoje = [this] { return hoje; };
        ASSERT_TRUE(cliente->IdentificacaoAutomacaoComercial(QStringLiteral("Kelmora"), QStringLiteral("0.1.0.0")));
        ASSERT_TRUE(cliente->InicializaDia());
    }
    static TTransacao Cartao(TTipoTransacao tipo, UTEF::TTipoOperacao modo, int parcelas,
                             Currency valor = Currency::fromRaw(123400))
    {
        TTransacao t;
        t.NomeFormaPG = QStringLiteral("CARTAO");
        t.Tipo = tipo;
        t.TipoOperacao = modo;
        t.NumeroParcelas = parcelas;
        t.Valor = valor;
        return t;
    }

    QDate hoje{2024, 11, 20};
    DialogosTeste *dialogos = nullptr;
    std::unique_ptr<TSITEF> cliente;
};

TEST_F(USITEFTest, StartConfiguresTheClientFromTheSettings)
{
    REQUIRE_TEST_DB();
    Config(QStringLiteral("TEF"), QStringLiteral("CodigoLoja"), QStringLiteral("12345678"));
    Config(QStringLiteral("TEF"), QStringLiteral("CNPJSoftwareHouse"), QStringLiteral("99.888.777/0001-66"));
    TTEF *tef = TConfigIni::GetInstance()->TEF();
    tef->SetEnderecoIP(QStringLiteral("10.0.0.5"));
    tef->SetNumeroTerminal(QStringLiteral("AB000042"));
    Iniciar({});
    EXPECT_EQ(
        (QStringList{
            QStringLiteral("Configura|10.0.0.5|12345678|AB000042|0|[ParmsClient=1=11222333000181;2=99888777000166]"),
            QStringLiteral("PinPad|") + QCoreApplication::applicationName()}),
        Registro());
    EXPECT_EQ(277, cliente->TabelaRedesAut.size());
    EXPECT_EQ(QStringLiteral("00000=Outra, nao definida"), cliente->TabelaRedesAut.first());
    EXPECT_EQ(QStringLiteral("00301=CTF Frota"), cliente->TabelaRedesAut.last());

    EXPECT_TRUE(cliente->FinalizaDia());
    EXPECT_FALSE(cliente->CliSiTef().Inicializado());
    TTransacao t = Cartao(ttCredito, UTEF::toAV, 1);
    EXPECT_FALSE(cliente->EfetuaTransacao(t)); // not started: nothing is asked of the client
    EXPECT_EQ(2, Registro().size());
}

TEST_F(USITEFTest, AStartThatFailsSaysWhy)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *nome;
        QString biblioteca;
        QString configura;
        QString mensagem;
    };
    const Case cases[] = {
        {"sem biblioteca", QString(), QStringLiteral("configura=0"),
         QStringLiteral(
             "TSITEF.InicializaDia\rNão foi possível carregar a CliSiTef: O caminho da biblioteca não foi informado.")},
        {"loja recusada", QStringLiteral("*"), QStringLiteral("configura=2"),
         QStringLiteral("TSITEF.InicializaDia\rA CliSiTef não foi configurada: código da loja inválido (código 2).")},
    };
    for (const Case &c : cases) {
        TConfigIni::GetInstance()->TEF()->SetBibliotecaSiTef(c.biblioteca == QLatin1String("*") ? sitef->Caminho()
                                                                                                : c.biblioteca);
        Cenario({c.configura});
        TSITEF s(*conexao);
        try {
            s.InicializaDia();
            ADD_FAILURE() << c.nome;
        } catch (const Exception &e) {
            EXPECT_EQ(c.mensagem, e.message()) << c.nome;
        }
        EXPECT_FALSE(s.CliSiTef().Inicializado()) << c.nome;
    }
}

TEST_F(USITEFTest, CreditSendsItsCodeAndRestrictionsAndKeepsTheResponse)
{
    REQUIRE_TEST_DB();
    dialogos->menus.push_back({IDialogosSiTef::drConfirmar, 1});
    Iniciar({Aprovada(QStringLiteral("000000123456"),
                      {QStringLiteral("4|0|0|0|1|Escolha"), QStringLiteral("21|0|0|0|1|1:Magnetico;2:Digitado;"),
                       QStringLiteral("0|131|0|0|1|00005"), QStringLiteral("0|136|0|0|1|411111"),
                       QStringLiteral("0|950|0|0|1|01027058000191"), QStringLiteral("0|951|0|0|1|2"),
                       QStringLiteral("0|952|0|0|1|AUT123"), QStringLiteral("0|1002|0|0|1|2512"),
                       QStringLiteral("0|1003|0|0|1|JOSE"), QStringLiteral("0|1190|0|0|1|411111******4321")})});
    TTransacao t = Cartao(ttCredito, UTEF::toAV, 1);
    ASSERT_TRUE(cliente->EfetuaTransacao(t));

    const QStringList inicia = RegistroDe(QStringLiteral("Inicia|"));
    ASSERT_EQ(1, inicia.size());
    const QStringList partes = inicia[0].split(QLatin1Char('|'));
    EXPECT_EQ(QStringLiteral("3"), partes[1]);
    EXPECT_EQ(QStringLiteral("12,34"), partes[2]);
    EXPECT_EQ(QStringLiteral("20241120"), partes[4]);
    EXPECT_EQ(QStringLiteral("[27;28;34;35;36;41;];"), partes[7]);
    EXPECT_EQ(QStringList{QStringLiteral("menu|Escolha|Magnetico,Digitado")}, dialogos->chamadas);
    EXPECT_EQ(QStringList{QStringLiteral("Resposta|21|0|0|2")}, RegistroDe(QStringLiteral("Resposta|")));

    EXPECT_EQ(QStringLiteral("123456"), cliente->GetNumControle());
    ASSERT_EQ(1, cliente->GetTransacoesEfetuadas().Count());
    const TTransacaoEfetuada &e = cliente->GetTransacoesEfetuadas().Items(0);
    EXPECT_EQ(QStringLiteral("123456"), e.NumeroControle());
    EXPECT_EQ((QStringList{QStringLiteral("VIA CLIENTE"), QStringLiteral("  000000123456")}), e.Comprovante1Via());
    EXPECT_EQ(QStringList{QStringLiteral("VIA LOJA")}, e.Comprovante2Via());
    EXPECT_EQ(Currency::fromRaw(123400), e.ValorOperacao());
    EXPECT_EQ(ttCredito, e.Tipo());
    EXPECT_TRUE(QFile::exists(cliente->GetTransacoesEfetuadas().ArquivoDeDados()));
    EXPECT_EQ(
        (QStringList{QStringLiteral("VIA CLIENTE"), QStringLiteral("  000000123456"), QStringLiteral("VIA LOJA")}),
        cliente->GetImpressao(QStringLiteral("123456")));
    EXPECT_TRUE(cliente->GetImpressao(QStringLiteral("999999")).isEmpty());

    const TDadosNFCe d = cliente->GetDadosNFCe();
    EXPECT_EQ(QStringLiteral("01027058000191"), d.CNPJ);
    EXPECT_EQ(2, d.Bandeira);
    EXPECT_EQ(QStringLiteral("AUT123"), d.NumeroAutorizacao);
    EXPECT_EQ(QStringLiteral("411111"), d.BinCartao);
    EXPECT_EQ(QStringLiteral("Redecard"), d.InstituicaoFinanceira);
    EXPECT_EQ(QStringLiteral("JOSE"), d.DonoCartao);
    EXPECT_EQ(QStringLiteral("12/25"), d.DataExpiracao);
    EXPECT_EQ(QStringLiteral("4321"), d.UltimosQuatroDigitos);

    ASSERT_TRUE(cliente->Confirmacao(ttCredito, QStringLiteral("123456")));
    EXPECT_EQ(QStringList{QStringLiteral("Finaliza|1|%1|%2|%3|").arg(partes[3], partes[4], partes[5])},
              RegistroDe(QStringLiteral("Finaliza|")));
    EXPECT_TRUE(cliente->CliSiTef().RespostasPendentes().empty());
}

TEST_F(USITEFTest, EachKindAndModeTakesItsRestrictions)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        TTipoTransacao tipo;
        UTEF::TTipoOperacao modo;
        const char *codigo;
        const char *restricoes;
    };
    const Case cases[] = {
        {ttCredito, UTEF::toFA, "3", "[26;27;34;35;36;41;];"},
        {ttCredito, UTEF::toFL, "3", "[26;28;34;35;36;41;];"},
        {ttDebito, UTEF::toAV, "2", "[17;19;3031;];"},
        {ttDebito, UTEF::toPA, "2", "[16;17;3031;];"},
        {ttDebito, UTEF::toPD, "2", "[16;19;3031;];"},
        {ttVoucher, UTEF::toAV, "627", "[26;27;28;34;35;36;41;];"},
        {ttVoucher, UTEF::toPA, "627", "[26;27;28;34;35;36;41;];"},
    };
    QStringList transacoes;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        transacoes += Aprovada(QString::number(100000 + i));
    }
    Iniciar(transacoes);
    for (const Case &c : cases) {
        TTransacao t = Cartao(c.tipo, c.modo, 2);
        ASSERT_TRUE(cliente->EfetuaTransacao(t)) << c.restricoes;
        const QStringList partes = RegistroDe(QStringLiteral("Inicia|")).last().split(QLatin1Char('|'));
        EXPECT_EQ(QLatin1String(c.codigo), partes[1]) << c.restricoes;
        EXPECT_EQ(QLatin1String(c.restricoes), partes[7]) << c.codigo;
    }
    TTransacao privado = Cartao(ttPrivateLabel, UTEF::toAV, 1);
    EXPECT_FALSE(cliente->EfetuaTransacao(privado));
    EXPECT_EQ(int(std::size(cases)), RegistroDe(QStringLiteral("Inicia|")).size());
}

TEST_F(USITEFTest, FieldsTheSystemKnowsAreAnsweredWithoutADialog)
{
    REQUIRE_TEST_DB();
    hoje = QDate(2024, 12, 10); // an instalment debit in December starts in January of the next year
    Iniciar(
        {Aprovada(QStringLiteral("1"), {QStringLiteral("30|140|8|8|1|Data"), QStringLiteral("30|506|8|8|1|Data"),
                                        QStringLiteral("30|504|1|10|1|Taxa"), QStringLiteral("30|505|1|2|1|Parcelas"),
                                        QStringLiteral("30|511|1|2|1|Parcelas"), QStringLiteral("30|-1|0|10|1|Valor"),
                                        QStringLiteral("29|505|1|2|1|Parcelas")})});
    TTransacao t = Cartao(ttDebito, UTEF::toPA, 3);
    ASSERT_TRUE(cliente->EfetuaTransacao(t));
    EXPECT_EQ((QStringList{QStringLiteral("Resposta|30|140|0|01012025"), QStringLiteral("Resposta|30|506|0|01012025"),
                           QStringLiteral("Resposta|30|504|0|0,00"), QStringLiteral("Resposta|30|505|0|3"),
                           QStringLiteral("Resposta|30|511|0|3"), QStringLiteral("Resposta|30|-1|0|0,00"),
                           QStringLiteral("Resposta|29|505|0|3")}),
              RegistroDe(QStringLiteral("Resposta|")));
    EXPECT_TRUE(dialogos->chamadas.isEmpty());
}

TEST_F(USITEFTest, PostDatedDebitTakesTheTransactionsDate)
{
    REQUIRE_TEST_DB();
    Iniciar({Aprovada(QStringLiteral("1"), {QStringLiteral("30|506|8|8|1|Data")})});
    TTransacao t = Cartao(ttDebito, UTEF::toPD, 1);
    t.Data = QDateTime(QDate(2025, 3, 7), QTime(9, 0));
    ASSERT_TRUE(cliente->EfetuaTransacao(t));
    EXPECT_EQ(QStringList{QStringLiteral("Resposta|30|506|0|07032025")}, RegistroDe(QStringLiteral("Resposta|")));
}

TEST_F(USITEFTest, OtherFieldsGoToTheFieldDialog)
{
    REQUIRE_TEST_DB();
    dialogos->campos.push_back({IDialogosSiTef::drVoltar, QString()});
    dialogos->campos.push_back({IDialogosSiTef::drConfirmar, QStringLiteral("1234")});
    dialogos->campos.push_back({IDialogosSiTef::drCancelar, QString()});
    Iniciar(
        Aprovada(QStringLiteral("1"), {QStringLiteral("30|500|4|6|1|Senha"), QStringLiteral("34|130|1|12|1|Valor")}) +
        Transacao({QStringLiteral("35|0|0|48|1|Codigo de barras")}, -2));
    TTransacao t = Cartao(ttCredito, UTEF::toAV, 1);
    ASSERT_TRUE(cliente->EfetuaTransacao(t));
    ASSERT_EQ(2, dialogos->camposPedidos.size());
    const TCampoTEF &senha = dialogos->camposPedidos[0];
    EXPECT_EQ(QStringLiteral("Senha"), senha.Titulo);
    EXPECT_EQ(4, senha.TamanhoMinimo);
    EXPECT_EQ(6, senha.TamanhoMaximo);
    EXPECT_EQ(500, senha.TipoCampo);
    EXPECT_TRUE(senha.Mascarado());
    EXPECT_EQ(tcDouble, dialogos->camposPedidos[1].Operacao);
    // "Voltar" goes back, a confirmed text goes to the client.
    EXPECT_EQ((QStringList{QStringLiteral("Resposta|30|500|1|"), QStringLiteral("Resposta|34|130|0|1234")}),
              RegistroDe(QStringLiteral("Resposta|")));

    // A cancelled field stops the transaction: nothing is added.
    TTransacao u = Cartao(ttCredito, UTEF::toAV, 1);
    EXPECT_FALSE(cliente->EfetuaTransacao(u));
    EXPECT_EQ(tcBarCode, dialogos->camposPedidos[2].Operacao);
    EXPECT_EQ(QStringLiteral("Resposta|35|0|-1|"), RegistroDe(QStringLiteral("Resposta|")).last());
    EXPECT_EQ(1, cliente->GetTransacoesEfetuadas().Count());
}

TEST_F(USITEFTest, WithoutDialogsAMenuIsCancelled)
{
    REQUIRE_TEST_DB();
    SetDialogosSiTef(nullptr);
    Iniciar({Aprovada(QStringLiteral("1"), {QStringLiteral("21|0|0|0|1|1:A;2:B;")})});
    TTransacao t = Cartao(ttCredito, UTEF::toAV, 1);
    EXPECT_FALSE(cliente->EfetuaTransacao(t));
    EXPECT_EQ(QStringList{QStringLiteral("Resposta|21|0|-1|")}, RegistroDe(QStringLiteral("Resposta|")));
}

TEST_F(USITEFTest, MessagesReachTheDisplaysAndTheMessageBox)
{
    REQUIRE_TEST_DB();
    VisorTeste visor;
    presenter->answers = {MsgResult::Ok, MsgResult::No, MsgResult::Yes};
    Iniciar({Aprovada(QStringLiteral("1"),
                      {QStringLiteral("1|0|0|0|1|Aguarde"), QStringLiteral("2|0|0|0|1|Insira o cartao"),
                       QStringLiteral("3|0|0|0|1|Processando"), QStringLiteral("13|0|0|0|1|"),
                       QStringLiteral("22|0|0|0|1|Cartao removido"), QStringLiteral("20|0|0|0|1|Confirma?"),
                       QStringLiteral("20|0|0|0|1|Imprime?")})});
    cliente->SetVisor(&visor);
    TTransacao t = Cartao(ttCredito, UTEF::toAV, 1);
    ASSERT_TRUE(cliente->EfetuaTransacao(t));
    EXPECT_EQ((QStringList{QStringLiteral("Aguarde"), QStringLiteral("Processando"), QString()}), visor.operador);
    EXPECT_EQ((QStringList{QStringLiteral("Insira o cartao"), QStringLiteral("Processando"), QString()}),
              visor.cliente);
    ASSERT_EQ(3, presenter->shown.size());
    EXPECT_EQ(QStringLiteral("TEF"), presenter->shown[0].caption);
    EXPECT_EQ(MsgFlags::Information, presenter->shown[0].flags);
    EXPECT_EQ(QStringLiteral("Cartao removido"), presenter->shown[0].text);
    EXPECT_EQ(MsgFlags::Question, presenter->shown[1].flags);
    // No answers "1", Yes "0".
    EXPECT_EQ((QStringList{QStringLiteral("Resposta|20|0|0|1"), QStringLiteral("Resposta|20|0|0|0")}),
              RegistroDe(QStringLiteral("Resposta|")));
}

TEST_F(USITEFTest, CancelWhileThePinPadWaits)
{
    REQUIRE_TEST_DB();
    VisorTeste visor;
    bool aguardava = false;
    // The operator presses cancel once the button is offered.
    visor.aoHabilitar = [&] {
        QTimer::singleShot(0, [&] {
            aguardava = cliente->AguardandoPinpad();
            cliente->CancelarOperacao();
        });
    };
    Iniciar({Aprovada(QStringLiteral("1"), {QStringLiteral("23|0|0|0|1000|Insira o cartao")})});
    cliente->SetVisor(&visor);
    TTransacao t = Cartao(ttCredito, UTEF::toAV, 1);
    EXPECT_FALSE(cliente->EfetuaTransacao(t));
    EXPECT_TRUE(aguardava);
    EXPECT_TRUE(visor.habilitado);
    EXPECT_EQ(QStringList{QStringLiteral("Continua|-1")}, RegistroDe(QStringLiteral("Continua|")));
    EXPECT_EQ(0, cliente->GetTransacoesEfetuadas().Count());
    EXPECT_TRUE(cliente->CliSiTef().RespostasPendentes().empty());
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("ListaTransacoesEfetuadas.ini"))));
}

TEST_F(USITEFTest, ASecondCardTakesTheSecondResponseAndBothAreSettledTogether)
{
    REQUIRE_TEST_DB();
    Iniciar(Aprovada(QStringLiteral("000000111111")) + Aprovada(QStringLiteral("999222654321")) +
            Aprovada(QStringLiteral("000000333333")));
    TTransacao a = Cartao(ttCredito, UTEF::toAV, 1, Currency(10));
    TTransacao b = Cartao(ttDebito, UTEF::toAV, 1, Currency(20));
    ASSERT_TRUE(cliente->EfetuaTransacao(a));
    ASSERT_TRUE(cliente->EfetuaTransacao(b));
    EXPECT_EQ(QStringLiteral("654321"), cliente->GetNumControle());
    TListaTransacoesEfetuadas &lista = cliente->GetTransacoesEfetuadas();
    ASSERT_EQ(2, lista.Count());
    EXPECT_EQ(QStringLiteral("111111"), lista.Items(0).NumeroControle());
    EXPECT_EQ(QStringLiteral("654321"), lista.Items(1).NumeroControle());
    EXPECT_EQ(Currency(20), lista.Items(1).ValorOperacao());
    // Both cards belong to one document: one confirmation settles them.
    const QStringList inicia = RegistroDe(QStringLiteral("Inicia|"));
    EXPECT_EQ(inicia[0].section(QLatin1Char('|'), 3, 5), inicia[1].section(QLatin1Char('|'), 3, 5));
    ASSERT_TRUE(cliente->FinalizaTransacao());
    EXPECT_EQ(QStringList{QStringLiteral("Finaliza|0|") + inicia[0].section(QLatin1Char('|'), 3, 5) + QLatin1Char('|')},
              RegistroDe(QStringLiteral("Finaliza|")));

    // A list that still holds transactions the client no longer has (read back from the file
    // of an earlier run, say) takes the client's last response, never one past its end.
    TTransacao c = Cartao(ttCredito, UTEF::toAV, 1);
    ASSERT_TRUE(cliente->EfetuaTransacao(c));
    EXPECT_EQ(QStringLiteral("333333"), cliente->GetNumControle());
    EXPECT_EQ(3, lista.Count());
}

TEST_F(USITEFTest, AnApprovalWithoutNSUIsUndoneAndNotListed)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *nome;
        QStringList comandos;
        TTipoTransacao tipo;
        UTEF::TTipoOperacao modo;
    };
    const QStringList vias{QStringLiteral("0|121|0|0|1|VIA CLIENTE"), QStringLiteral("0|122|0|0|1|VIA LOJA")};
    const Case cases[] = {
        {"crédito sem NSU", vias, ttCredito, UTEF::toAV},
        {"débito com NSU em branco", QStringList{QStringLiteral("0|134|0|0|1|      ")} + vias, ttDebito, UTEF::toAV},
        {"voucher sem NSU", vias, ttVoucher, UTEF::toAV},
    };
    for (const Case &c : cases) {
        cliente.reset();
        QFile::remove(sitef->Arquivo(QStringLiteral("registro.txt")));
        Iniciar(Transacao(c.comandos));
        TTransacao t = Cartao(c.tipo, c.modo, 1);
        try {
            cliente->EfetuaTransacao(t);
            ADD_FAILURE() << c.nome;
        } catch (const Exception &e) {
            EXPECT_EQ(QStringLiteral("TSITEF.EfetuaTransacao\rO TEF aprovou a transação sem número de controle: ela "
                                     "foi desfeita e o cartão não foi cobrado. Passe o cartão novamente."),
                      e.message())
                << c.nome;
        }
        // The client undid the document at once; nothing was confirmed, listed or kept.
        const QStringList inicia = RegistroDe(QStringLiteral("Inicia|"));
        ASSERT_EQ(1, inicia.size()) << c.nome;
        EXPECT_EQ(
            QStringList{QStringLiteral("Finaliza|0|") + inicia[0].section(QLatin1Char('|'), 3, 5) + QLatin1Char('|')},
            RegistroDe(QStringLiteral("Finaliza|")))
            << c.nome;
        EXPECT_TRUE(cliente->CliSiTef().RespostasPendentes().empty()) << c.nome;
        EXPECT_EQ(0, cliente->GetTransacoesEfetuadas().Count()) << c.nome;
        EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("ListaTransacoesEfetuadas.ini")))) << c.nome;
        EXPECT_TRUE(cliente->GetNumControle().isEmpty()) << c.nome;
    }
    EXPECT_TRUE(ErrorLog().contains(QStringLiteral("aprovação sem NSU"))) << ErrorLog().toStdString();
}

// The document is undone whole: a card of this sale already listed goes with the approval that
// came without its NSU, out of the list and its file too.
TEST_F(USITEFTest, AnApprovalWithoutNSUAfterAListedCardUndoesTheSalesCards)
{
    REQUIRE_TEST_DB();
    Iniciar(Aprovada(QStringLiteral("000000111111")) +
            Transacao({QStringLiteral("0|121|0|0|1|VIA CLIENTE"), QStringLiteral("0|122|0|0|1|VIA LOJA")}));
    TTransacao a = Cartao(ttCredito, UTEF::toAV, 1, Currency(10));
    ASSERT_TRUE(cliente->EfetuaTransacao(a));
    TTransacao b = Cartao(ttDebito, UTEF::toAV, 1, Currency(20));
    try {
        cliente->EfetuaTransacao(b);
        ADD_FAILURE() << "approved";
    } catch (const Exception &e) {
        EXPECT_EQ(QStringLiteral("TSITEF.EfetuaTransacao\rO TEF aprovou a transação sem número de controle: ela e os "
                                 "cartões já aprovados nesta venda foram desfeitos e nada foi cobrado. Passe os "
                                 "cartões novamente."),
                  e.message());
    }
    const QStringList inicia = RegistroDe(QStringLiteral("Inicia|"));
    ASSERT_EQ(2, inicia.size());
    EXPECT_EQ(QStringList{QStringLiteral("Finaliza|0|") + inicia[0].section(QLatin1Char('|'), 3, 5) + QLatin1Char('|')},
              RegistroDe(QStringLiteral("Finaliza|")));
    EXPECT_TRUE(cliente->CliSiTef().RespostasPendentes().empty());
    EXPECT_EQ(0, cliente->GetTransacoesEfetuadas().Count());
    // The file says so too.
    TListaTransacoesEfetuadas lida;
    lida.LerArquivo();
    EXPECT_EQ(0, lida.Count());
}

TEST_F(USITEFTest, AdministrativeOperationsCollectTheirReceipts)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *nome;
        int codigo;
        TTipoImpressao impressao;
    };
    const Case cases[] = {
        {"cancelamento", 200, tiCancelamento}, {"reimpressao", 112, tiReimpressao}, {"premio", 110, tiVenda}};
    QStringList transacoes;
    for (const Case &c : cases) {
        transacoes += Transacao({QStringLiteral("0|121|0|0|1|%1 CLIENTE").arg(QLatin1String(c.nome)),
                                 QStringLiteral("0|122|0|0|1|%1 LOJA").arg(QLatin1String(c.nome))});
    }
    Iniciar(transacoes);
    VisorTeste visor;
    for (const Case &c : cases) {
        cliente->SetVisor(&visor);
        cliente->TipoImpressao = tiVenda;
        const bool ok = c.codigo == 200   ? cliente->CancelamentoPagamento(QStringLiteral("1"))
                        : c.codigo == 112 ? cliente->ReimpressaoCupom()
                                          : cliente->TransacaoResgatePremio(1, QStringLiteral("1"));
        ASSERT_TRUE(ok) << c.nome;
        EXPECT_EQ(nullptr, cliente->Visor()) << c.nome; // the card dialog's display is let go
        EXPECT_EQ(c.impressao, cliente->TipoImpressao) << c.nome;
        const QStringList partes = RegistroDe(QStringLiteral("Inicia|")).last().split(QLatin1Char('|'));
        EXPECT_EQ(QString::number(c.codigo), partes[1]) << c.nome;
        EXPECT_TRUE(partes[7].isEmpty()) << c.nome;
        EXPECT_TRUE(
            RegistroDe(QStringLiteral("Finaliza|1|")).last().startsWith(QStringLiteral("Finaliza|1|") + partes[3]))
            << c.nome;
    }
    EXPECT_EQ(QStringList(3, QStringLiteral("aguarde")), dialogos->chamadas);
    cliente->TipoImpressao = tiReimpressao;
    EXPECT_EQ((QStringList{QStringLiteral("reimpressao CLIENTE"), QStringLiteral("reimpressao LOJA"),
                           QStringLiteral("premio CLIENTE"), QStringLiteral("premio LOJA")}),
              cliente->GetImpressao(QString()));

    // A window that closes with Cancel fails the operation.
    dialogos->sitefMsg = false;
    EXPECT_FALSE(cliente->ReimpressaoCupom());
}

TEST(UDialogosTEFTest, FieldEntryRules)
{
    TCampoTEF senha;
    senha.TipoCampo = 500;
    senha.TamanhoMinimo = 4;
    senha.TamanhoMaximo = 6;
    EXPECT_TRUE(senha.Mascarado());
    EXPECT_EQ(QStringLiteral("O Tamanho Mínimo para este campo é: 4"), senha.ValidarConfirmacao(QStringLiteral("123")));
    EXPECT_TRUE(senha.ValidarConfirmacao(QStringLiteral("1234")).isEmpty());
    EXPECT_TRUE(senha.AceitaCaractere(QStringLiteral("12345"), QLatin1Char('a')));
    EXPECT_FALSE(senha.AceitaCaractere(QStringLiteral("123456"), QLatin1Char('7')));
    EXPECT_TRUE(senha.AceitaCaractere(QStringLiteral("123456"), QLatin1Char('\b')));
    EXPECT_TRUE(senha.AceitaCaractere(QStringLiteral("123456"), QLatin1Char('\r')));
    EXPECT_EQ(QStringLiteral("x"), senha.TextoInicial(QStringLiteral("x")));

    struct Case
    {
        TOperacaoCampo operacao;
        QChar c;
        bool aceito;
    };
    const Case cases[] = {
        {tcDouble, QLatin1Char('5'), true},  {tcDouble, QLatin1Char(','), true},  {tcDouble, QLatin1Char('.'), false},
        {tcDouble, QLatin1Char('a'), false}, {tcCMC7, QLatin1Char('9'), true},    {tcCMC7, QLatin1Char('-'), false},
        {tcString, QLatin1Char('a'), true},  {tcBarCode, QLatin1Char('a'), true}, {tcDouble, QChar(0x0663), false},
    };
    for (const Case &c : cases) {
        TCampoTEF campo;
        campo.Operacao = c.operacao;
        EXPECT_EQ(c.aceito, campo.AceitaCaractere(QString(), c.c)) << c.operacao << " " << int(c.c.unicode());
    }
    TCampoTEF valor;
    valor.Operacao = tcDouble;
    EXPECT_EQ(QStringLiteral("0,00"), valor.TextoInicial(QString()));
    EXPECT_TRUE(valor.ValidarConfirmacao(QString()).isEmpty()); // no minimum
}

} // namespace

} // namespace Teste_USITEF
