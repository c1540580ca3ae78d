// The top-up client: its conversions, the body of every operation with its values
// percent-encoded, the answer envelope, the operations against a local HTTPS peer (a server
// of another authority refused before any body, a stalled server ended by the time limit),
// and purchase numbers drawn by two connections at once.
#include "ConexaoTeste.h"
#include "ModeloTeste.h"
#include "RecargaTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/Exception.h"
#include "database/UDB.h"
#include "database/UDefGrupoSistema.h"
#include "relations/UPendentesRecarga.h"
#include "relations/URecargaOnline.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace Teste_URecargaOnline {

namespace {

using namespace RecargaTeste;

QString URecargaOnlineTest_Schema()
{
    return TestDb::Connection().database.toLower() + QStringLiteral("_recarga");
}

Currency C(const char *t)
{
    return Currency::fromSql(QString::fromLatin1(t));
}

TEST(RecargaUtil, Conversoes)
{
    struct Caso
    {
        const char *valor;
        const char *texto;
    };
    const Caso dinheiro[] = {{"3.95", "3.95"}, {"20", "20"}, {"12.5", "12.5"}, {"-1.5", "-1.5"},
                             {"0", "0"},       {"0.0001", "0.0001"}, {"1234567.89", "1234567.89"}};
    for (const Caso &c : dinheiro) {
        EXPECT_EQ(RecargaUtil::CurrencyToString(C(c.valor)), QLatin1String(c.texto)) << c.valor;
    }
    struct Leitura
    {
        const char *texto;
        const char *valor; // nullptr: a conversion error
    };
    const Leitura leituras[] = {{"1,234.56", "1234.56"}, {"12.5", "12.5"}, {"3.95", "3.95"}, {"-2", "-2"},
                                {"1.23456", "1.2346"},   {".5", "0.5"},    {"abc", nullptr},  {"", nullptr},
                                {"1.2.3", nullptr}};
    for (const Leitura &l : leituras) {
        if (l.valor) {
            EXPECT_EQ(RecargaUtil::StringToCurrency(QString::fromLatin1(l.texto)), C(l.valor)) << l.texto;
        } else {
            EXPECT_THROW(RecargaUtil::StringToCurrency(QString::fromLatin1(l.texto)), EConvertError) << l.texto;
        }
    }
    struct Data
    {
        const char *texto;
        QDateTime valor; // invalid: a conversion error
    };
    const Data datas[] = {{"20240115", QDateTime(QDate(2024, 1, 15), QTime(0, 0))},
                          {"2024-01-15", QDateTime(QDate(2024, 1, 15), QTime(0, 0))},
                          {"2024-01-15 10:30:00", QDateTime(QDate(2024, 1, 15), QTime(10, 30))},
                          {"15/01/2024", QDateTime()},
                          {"20241315", QDateTime()},
                          {"x", QDateTime()}};
    for (const Data &d : datas) {
        if (d.valor.isValid()) {
            EXPECT_EQ(RecargaUtil::StringToTDateTime(QString::fromLatin1(d.texto)), d.valor) << d.texto;
        } else {
            EXPECT_THROW(RecargaUtil::StringToTDateTime(QString::fromLatin1(d.texto)), EConvertError) << d.texto;
        }
    }
    EXPECT_EQ(RecargaUtil::TDateTimeToString(QDateTime(QDate(2024, 1, 15), QTime(0, 0))), QStringLiteral("20240115"));
    EXPECT_EQ(RecargaUtil::TDateTimeToString(QDateTime(QDate(2024, 1, 15), QTime(8, 5, 9))),
              QStringLiteral("20240115 08:05:09"));
    EXPECT_EQ(RecargaUtil::TModeloRecargaToString(TModeloRecarga::mrOnline), QStringLiteral("ONLINE"));
    EXPECT_EQ(RecargaUtil::TModeloRecargaToString(TModeloRecarga::mrPIN), QStringLiteral("PIN"));
    EXPECT_EQ(RecargaUtil::TModeloRecargaToString(TModeloRecarga::mrAmbos), QStringLiteral("AMBOS"));
    EXPECT_EQ(RecargaUtil::StringToTModeloRecarga(QStringLiteral("AMBOS")), TModeloRecarga::mrAmbos);
    EXPECT_EQ(RecargaUtil::StringToTModeloRecarga(QStringLiteral("PIN")), TModeloRecarga::mrPIN);
    EXPECT_EQ(RecargaUtil::StringToTModeloRecarga(QStringLiteral("online")), TModeloRecarga::mrNenhum);
    EXPECT_EQ(RecargaUtil::PadLeft(QStringLiteral("7"), 3, QLatin1Char('0')), QStringLiteral("007"));
    EXPECT_EQ(RecargaUtil::PadRight(QStringLiteral("ab"), 4, QLatin1Char('.')), QStringLiteral("ab.."));
    EXPECT_EQ(RecargaUtil::PadLeft(QStringLiteral("abcd"), 2, QLatin1Char(' ')), QStringLiteral("abcd"));
}

TEST(RecargaOnline, ValidarXML)
{
    struct Caso
    {
        const char *nome;
        QByteArray xml; // empty: the empty document
        bool valido;
        int codigo;
        const char *mensagem;
        const char *erroOperadora;
    };
    const Caso casos[] = {
        {"vazio", QByteArray(), false, 23,
         "Erro ao comunicar com servidor:\r\nResposta inválida!\r\nVerifique sua conexão com a internet!", ""},
        {"erro sem operadora", Erro(105, "Senha incorreta"), false, 105, "Senha incorreta", ""},
        {"erro com operadora",
         Cellcard(0, "<erro><codigo>7</codigo><mensagem>Recusada</mensagem></erro><erroOperadora>Numero "
                     "invalido</erroOperadora>"),
         false, 7, "Recusada", "Numero invalido"},
        {"codigo 6 noutra operacao", Cellcard(6, "<status>2</status>"), true, 0, "", ""},
    };
    for (const Caso &c : casos) {
        const TDocumentoXML doc = c.xml.isEmpty() ? TDocumentoXML() : TDocumentoXML::Ler(c.xml);
        std::unique_ptr<TRVRetornoErro> erro;
        EXPECT_EQ(TRVRecargaOnline::ValidarXML(doc, erro), c.valido) << c.nome;
        if (c.valido) {
            EXPECT_FALSE(erro) << c.nome;
            continue;
        }
        ASSERT_TRUE(erro) << c.nome;
        EXPECT_EQ(erro->CodigoTransacao, 0);
        EXPECT_EQ(erro->Codigo, c.codigo) << c.nome;
        EXPECT_EQ(erro->Mensagem, QString::fromUtf8(c.mensagem)) << c.nome;
        EXPECT_EQ(erro->ErroOperadora, QString::fromUtf8(c.erroOperadora)) << c.nome;
    }
    std::unique_ptr<TRVRetornoErro> erro;
    EXPECT_THROW(TRVRecargaOnline::ValidarXML(TDocumentoXML::Ler("<outro><codigoTransacao>1</codigoTransacao></outro>"), erro),
                 Exception);
    EXPECT_THROW(TRVRecargaOnline::ValidarXML(TDocumentoXML::Ler("<cellcard><x/></cellcard>"), erro), Exception);
    EXPECT_THROW(TRVRecargaOnline::ValidarXML(TDocumentoXML::Ler(Cellcard(0, "")), erro), Exception);
    // A document that declares entities is refused before anything is expanded.
    EXPECT_THROW(TDocumentoXML::Ler("<?xml version=\"1.0\"?><!DOCTYPE c [<!ENTITY e \"x\">]><cellcard>&e;</cellcard>"),
                 Exception);
    EXPECT_THROW(TDocumentoXML::Ler("<cellcard><a></cellcard>"), Exception);
    EXPECT_THROW(TDocumentoXML::Ler(""), Exception);
}

class RecargaOnlineTest : public SchemaFixture
{
protected:
    QString schema() const override { return URecargaOnlineTest_Schema(); }
    void prepare() override
    {
        ChaveDeTeste();
        CriarModeloTeste(schema(), [](TDB &db) { DefConfiguracoes(db); });
    }
    void SetUp() override
    {
        SchemaFixture::SetUp();
        if (!conexao) {
            return;
        }
        presenter = &ScriptedPresenter::Install();
        Exec(QStringLiteral("DELETE FROM configuracoes"));
        SetCfgText(*conexao, Cfg::Regarga_LoginLoja, QStringLiteral("loja&1"));
        SetCfgText(*conexao, Cfg::Regarga_NomePrimario, QStringLiteral("José=A"));
        SetCfgText(*conexao, Cfg::Regarga_SenhaPrimaria, QStringLiteral("50%off"));
    }
    ScriptedPresenter *presenter = nullptr;
};

// What every body begins with for those credentials and the default version.
QByteArray URecargaOnlineTest_Comum(int codigo, const char *juncao = "&")
{
    const QByteArray j(juncao);
    return "codigo_transacao=" + QByteArray::number(codigo) + j + "loja_primaria=loja%261" + j +
           "nome_primario=Jos%C3%A9%3DA" + j + "senha_primaria=50%25off" + j + "versao=3.95";
}

TEST_F(RecargaOnlineTest, CorpoDeCadaOperacao)
{
    const QDateTime dia(QDate(2024, 1, 15), QTime(0, 0));
    TRVConsultaProdutos produtos(*conexao);
    TRVConsultaStatus statusVazio(*conexao);
    TRVConsultaStatus status(*conexao);
    status.Compra = 12;
    status.CodOnline = 9000000001LL;
    TRVConsultaStatus soOnline(*conexao);
    soOnline.CodOnline = 55;
    TRVConsultaPendentes pendentes(*conexao);
    pendentes.Data = dia;
    TRVConsultaLimiteCredito limite(*conexao);
    TRVVendaPIN pin(*conexao);
    pin.Compra = 41;
    pin.Produto = QStringLiteral("P&1");
    pin.UFTerminal = QStringLiteral("SP");
    pin.IdTerminal = QStringLiteral("MAQ-1");
    pin.UsuarioLocal = QStringLiteral("Ana Lúcia");
    pin.BitBoleto = true;
    TRVVendaOnline online(*conexao);
    online.Compra = 42;
    online.Produto = QStringLiteral("77");
    online.Valor = C("12.5");
    online.DDD = QStringLiteral("11");
    online.Fone = QStringLiteral("987654321");
    online.IdTerminal = QStringLiteral("MAQ");
    online.UsuarioLocal = QStringLiteral("ANA");
    TRVConsultaBoleto boleto(*conexao);
    boleto.Boleto = 5;
    TRVEmissaoBoletoAntecipado antecipado(*conexao);
    antecipado.Valor = C("100");
    TRVConsultaTotaisPorDia totais(*conexao);
    totais.Data = dia;
    totais.IdTerminal = QStringLiteral("T1");
    TRVConsultaVendas resumo(*conexao, 16);
    resumo.Data = dia;
    TRVTransacao boletos(*conexao);
    boletos.CodigoTransacao = 10;

    struct Caso
    {
        const char *nome;
        QByteArray corpo;
        QByteArray esperado;
    };
    const Caso casos[] = {
        {"produtos", produtos.Corpo(), URecargaOnlineTest_Comum(1)},
        {"status sem pares", statusVazio.Corpo(), URecargaOnlineTest_Comum(6) + "&"},
        {"status", status.Corpo(), URecargaOnlineTest_Comum(6) + "&compra=12&cod_online=9000000001"},
        {"status so online", soOnline.Corpo(), URecargaOnlineTest_Comum(6) + "&cod_online=55"},
        {"pendentes", pendentes.Corpo(), URecargaOnlineTest_Comum(8) + "&dataConsulta=20240115"},
        {"limite", limite.Corpo(), URecargaOnlineTest_Comum(9)},
        {"pin", pin.Corpo(),
         URecargaOnlineTest_Comum(3, "&&") +
             "&&compra=41&&produto=P%261&&uf_terminal=SP&&id_terminal=MAQ-1&&usuario_local=Ana%20L%C3%BAcia&bitBoleto=1"},
        {"online", online.Corpo(),
         URecargaOnlineTest_Comum(5) +
             "&compra=42&produto=77&valor=12.5&ddd=11&fone=987654321&id_terminal=MAQ&usuario_local=ANA&bitBoleto=0"},
        {"confirmar", online.CorpoFinalizar(TRVAcaoFinalizar::ConfirmarVenda),
         URecargaOnlineTest_Comum(7) + "&compra=42&cod_retorno=0"},
        {"cancelar", online.CorpoFinalizar(TRVAcaoFinalizar::CancelarVenda),
         URecargaOnlineTest_Comum(7) + "&compra=42&cod_retorno=1"},
        {"boletos", boletos.Corpo(), URecargaOnlineTest_Comum(10)},
        {"boleto", boleto.Corpo(), URecargaOnlineTest_Comum(11) + "&boleto=5"},
        {"antecipado", antecipado.Corpo(), URecargaOnlineTest_Comum(12) + "&valor=100"},
        {"totais", totais.Corpo(), URecargaOnlineTest_Comum(13) + "&dataConsulta=20240115&id_terminal=T1"},
        {"resumo", resumo.Corpo(), URecargaOnlineTest_Comum(16) + "&dataConsulta=20240115"},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(c.corpo.toStdString(), c.esperado.toStdString()) << c.nome;
    }
    // Plain letters and digits travel unchanged; a version of 4 is sent without decimals.
    SetCfgText(*conexao, Cfg::Regarga_LoginLoja, QStringLiteral("Loja01"));
    SetCfgText(*conexao, Cfg::Regarga_VersaoRecarga, QStringLiteral("4"));
    TRVConsultaLimiteCredito simples(*conexao);
    EXPECT_TRUE(simples.Corpo().startsWith("codigo_transacao=9&loja_primaria=Loja01&"));
    EXPECT_TRUE(simples.Corpo().endsWith("&versao=4"));
}

const QByteArray URecargaOnlineTest_Produtos = RecargaTeste::Produtos();

TEST_F(RecargaOnlineTest, ListaDeProdutosPelaRede)
{
    Rede rede;
    rede.Configurar(*conexao);
    rede.Responder(1, URecargaOnlineTest_Produtos);
    TRVRecargaOnline cliente;
    TRVConsultaProdutos pedido(*conexao);
    std::unique_ptr<TRetorno> r = cliente.ObterProdutos(pedido);
    auto *p = dynamic_cast<TRVRetornoProdutos *>(r.get());
    ASSERT_TRUE(p) << presenter->lastText().toStdString();
    ASSERT_EQ(p->Operadoras.size(), 2u);
    const TRVOperadora &claro = *p->Operadoras[0];
    EXPECT_EQ(claro.Nome, QStringLiteral("CLARO"));
    EXPECT_EQ(claro.Estados, (QStringList{QStringLiteral("SP"), QStringLiteral("RJ")}));
    ASSERT_EQ(claro.Produtos.size(), 2u);
    const TRVProduto &ambos = *claro.Produtos[0];
    EXPECT_EQ(ambos.PrecoCompra, C("19.5"));
    EXPECT_EQ(ambos.PrecoVenda, C("20"));
    EXPECT_EQ(ambos.ModeloRecarga, TModeloRecarga::mrAmbos);
    EXPECT_EQ(ambos.EstadosProdutoPIN, (QStringList{QStringLiteral("SP"), QStringLiteral("MG")}));
    EXPECT_EQ(ambos.DDDsProdutoOnline, QStringList{QStringLiteral("11")});
    EXPECT_EQ(ambos.UltimaAtualizacao, QDateTime(QDate(2024, 1, 10), QTime(8, 0)));
    const TRVProduto &livre = *claro.Produtos[1];
    EXPECT_TRUE(livre.PrecoVariavel);
    EXPECT_EQ(livre.ValorMaximo, C("12.5"));
    EXPECT_EQ(livre.ValorIncremento, C("0.5"));
    EXPECT_TRUE(livre.EstadosProdutoPIN.isEmpty());
    EXPECT_EQ(livre.DDDsProdutoOnline.size(), 2);
    EXPECT_TRUE(p->Operadoras[1]->Estados.isEmpty());
    EXPECT_TRUE(p->Operadoras[1]->Produtos.empty());
    // One form post with the whole body, the password only inside it.
    const QList<ServidorHttpsTeste::Pedido> pedidos = rede.servidor->Pedidos();
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos[0].Linha, QByteArray("POST /integracao_xml.php HTTP/1.1"));
    EXPECT_EQ(pedidos[0].Cabecalho("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    EXPECT_EQ(pedidos[0].Corpo, URecargaOnlineTest_Comum(1));
    EXPECT_TRUE(presenter->shown.isEmpty());
}

TEST_F(RecargaOnlineTest, FalhasDaTroca)
{
    struct Caso
    {
        const char *nome;
        std::optional<QByteArray> resposta;
        const char *mensagem; // the start of the one message shown
    };
    const Caso casos[] = {
        {"vazio", QByteArray(), "Erro: A resposta do servidor de recarga está vazia."},
        {"quebrado", QByteArray("<cellcard><codigoTransacao>1"), "Erro: A resposta do servidor de recarga não é um XML"},
        {"sem elemento", Cellcard(1, "<outra/>"), "Erro: Elemento \"operadoras\" não encontrado"},
        {"preco com milhar", QByteArray(URecargaOnlineTest_Produtos).replace("19,50", "1.019,50"), "Erro: '1.019,50'"},
    };
    for (const Caso &c : casos) {
        Rede rede;
        rede.Configurar(*conexao);
        rede.Responder(1, c.resposta);
        presenter->shown.clear();
        TRVRecargaOnline cliente;
        TRVConsultaProdutos pedido(*conexao);
        EXPECT_FALSE(cliente.ObterProdutos(pedido)) << c.nome;
        ASSERT_EQ(presenter->shown.size(), 1) << c.nome;
        EXPECT_TRUE(presenter->lastText().startsWith(QString::fromUtf8(c.mensagem))) << c.nome << ": "
                                                                                      << presenter->lastText().toStdString();
    }
    // An error envelope reaches the caller as the error answer.
    Rede rede;
    rede.Configurar(*conexao);
    rede.Responder(5, Erro(31, "Saldo insuficiente"));
    rede.Responder(6, Cellcard(6, "<cod_online></cod_online><codigo>1</codigo><status>2</status>"));
    rede.Responder(7, Confirmacao(42, 99, 3));
    rede.Responder(9, QByteArray("nada"));
    presenter->shown.clear();
    TRVRecargaOnline cliente;
    TRVVendaOnline venda(*conexao);
    std::unique_ptr<TRetorno> r = cliente.VendaRecargaOnline(venda);
    auto *erro = dynamic_cast<TRVRetornoErro *>(r.get());
    ASSERT_TRUE(erro);
    EXPECT_EQ(erro->Codigo, 31);
    EXPECT_EQ(erro->Mensagem, QStringLiteral("Saldo insuficiente"));
    EXPECT_TRUE(presenter->shown.isEmpty());
    // A status answer without the network's number: no result, its own message.
    TRVConsultaStatus status(*conexao);
    EXPECT_FALSE(cliente.ConsultaStatus(status));
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Erro: Produto de código -1 não existe na RV!"));
    // A confirmation answered with a return code other than 0 is undone.
    venda.Compra = 42;
    std::unique_ptr<TRVRetorno> f = venda.Finalizar(TRVAcaoFinalizar::ConfirmarVenda);
    auto *resultado = dynamic_cast<TRVResultadoTransacao *>(f.get());
    ASSERT_TRUE(resultado);
    EXPECT_EQ(resultado->Resultado, TRVStatusTransacao::Desfeita);
    EXPECT_EQ(resultado->CodigoRV, 99);
    // The credit query gives an empty error answer after a failure.
    TRVConsultaLimiteCredito limite(*conexao);
    std::unique_ptr<TRetorno> l = cliente.ConsultaLimiteCredito(limite);
    auto *vazio = dynamic_cast<TRVRetornoErro *>(l.get());
    ASSERT_TRUE(vazio);
    EXPECT_EQ(vazio->Codigo, 0);
    EXPECT_TRUE(vazio->Mensagem.isEmpty());
    EXPECT_TRUE(presenter->lastText().startsWith(QStringLiteral("Erro: A resposta do servidor de recarga não é")));
}

TEST_F(RecargaOnlineTest, ServidorDeOutraAutoridadeERecusado)
{
    Rede rede(false);
    rede.Configurar(*conexao);
    rede.Responder(9, Cellcard(9, "<limite_credito>1</limite_credito>"));
    TRVRecargaOnline cliente;
    TRVConsultaLimiteCredito pedido(*conexao);
    std::unique_ptr<TRetorno> r = cliente.ConsultaLimiteCredito(pedido);
    EXPECT_TRUE(dynamic_cast<TRVRetornoErro *>(r.get()));
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Erro: A conexão segura com o servidor de recarga foi recusada."));
    EXPECT_TRUE(rede.servidor->Pedidos().isEmpty());
}

TEST_F(RecargaOnlineTest, ServidorParadoTerminaNoTempoLimite)
{
    Rede rede;
    rede.Configurar(*conexao, 1);
    rede.Responder(8, std::nullopt);
    TRVRecargaOnline cliente;
    TRVConsultaPendentes pedido(*conexao);
    pedido.Data = QDateTime(QDate(2024, 1, 15), QTime(0, 0));
    EXPECT_FALSE(cliente.ConsultaPendentes(pedido));
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Erro: O servidor de recarga não respondeu em 1 segundos."));
}

TEST_F(RecargaOnlineTest, PendentesEConsultaDeStatus)
{
    Rede rede;
    rede.Configurar(*conexao);
    rede.Responder(8, Cellcard(8, "<pendentes><p><cod_online>900</cod_online><compra>41</compra>"
                                  "<data>2024-01-15 09:00:00</data><face>20</face><valor>19.5</valor><nsu>7</nsu>"
                                  "<ddd>11</ddd><fone>987654321</fone><loja>L1</loja><operadora>3</operadora></p>"
                                  "</pendentes>"));
    rede.Responder(6, Status(41, 900, 4));
    TRVRecargaOnline cliente;
    TRVConsultaPendentes pedido(*conexao);
    std::unique_ptr<TRetorno> r = cliente.ConsultaPendentes(pedido);
    auto *p = dynamic_cast<TRVRetornoPendentes *>(r.get());
    ASSERT_TRUE(p) << presenter->lastText().toStdString();
    ASSERT_EQ(p->Pendentes.size(), 1u);
    EXPECT_EQ(p->Pendentes[0]->Compra, 41);
    EXPECT_EQ(p->Pendentes[0]->CodOnline, 900);
    EXPECT_EQ(p->Pendentes[0]->Valor, C("19.5"));
    EXPECT_EQ(p->Pendentes[0]->Data, QDateTime(QDate(2024, 1, 15), QTime(9, 0)));
    TRVConsultaStatus status(*conexao);
    std::unique_ptr<TRetorno> s = cliente.ConsultaStatus(status);
    auto *st = dynamic_cast<TRVRetornoStatus *>(s.get());
    ASSERT_TRUE(st);
    EXPECT_EQ(st->Status, TRVStatusTransacao::Confirmada); // a status of 4 is no known state
}

// Two workstations drawing purchase numbers at the same time never get the same one, and the
// counter ends at the count drawn.
TEST_F(RecargaOnlineTest, NumerosDeCompraEmDuasConexoes)
{
    Exec(QStringLiteral("DELETE FROM configuracoes"));
    conexao->Commit();
    constexpr int porConexao = 40;
    std::atomic<int> prontos{0};
    QList<int> numeros[2];
    QString erros[2];
    const auto trabalho = [&](int n) {
        try {
            TConexao c;
            ConfigureTestConexao(c, schema());
            c.Connect();
            TRVVenda venda(c);
            ++prontos;
            while (prontos < 2) {
                std::this_thread::yield();
            }
            for (int i = 0; i < porConexao; ++i) {
                venda.CalcIdCompra();
                numeros[n] << venda.Compra;
            }
            c.Disconnect();
        } catch (const Exception &e) {
            erros[n] = e.message();
            ++prontos;
        }
    };
    std::thread a(trabalho, 0);
    std::thread b(trabalho, 1);
    a.join();
    b.join();
    EXPECT_TRUE(erros[0].isEmpty()) << erros[0].toStdString();
    EXPECT_TRUE(erros[1].isEmpty()) << erros[1].toStdString();
    QSet<int> todos;
    for (const QList<int> &l : numeros) {
        for (int v : l) {
            todos.insert(v);
        }
    }
    EXPECT_EQ(todos.size(), 2 * porConexao);
    EXPECT_TRUE(todos.contains(1));
    EXPECT_TRUE(todos.contains(2 * porConexao));
    QSqlQuery q(conexao->Db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT valor FROM configuracoes WHERE grupo = 'REGARGA' AND chave = "
                                      "'IDULTIMACOMPRA'")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QString::number(2 * porConexao));
}


// The pending list: marks step 0, 1, 2, 0; "OK" sends one confirmation or cancellation per
// marked row, in order, each announced.
TEST_F(RecargaOnlineTest, PendentesMarcadosEEnviados)
{
    Rede rede;
    rede.Configurar(*conexao);
    QByteArray itens;
    for (int compra : {41, 42, 43}) {
        itens += "<p><cod_online>" + QByteArray::number(900 + compra) + "</cod_online><compra>" +
                 QByteArray::number(compra) +
                 "</compra><data>20240115</data><face>20</face><valor>19.5</valor><nsu>7</nsu><ddd>11</ddd>"
                 "<fone>987654321</fone><loja>L1</loja><operadora>3</operadora></p>";
    }
    rede.Responder(8, Cellcard(8, "<pendentes>" + itens + "</pendentes>"));
    rede.Responder(7, Confirmacao(0, 0, 0));
    TRVRecargaOnline cliente;
    TPendentesRecarga lista(*conexao, cliente);
    lista.Atualizar(QDate(2024, 1, 15));
    ASSERT_EQ(lista.Linhas.size(), 3);
    EXPECT_TRUE(presenter->shown.first().text.startsWith(QStringLiteral("Consultando data: ")));
    EXPECT_EQ(lista.Linhas[1].IDVenda, 42);
    EXPECT_EQ(lista.Linhas[1].Operadora, QStringLiteral("3"));
    for (int esperado : {1, 2, 0, 1}) {
        lista.Marcar(0);
        EXPECT_EQ(lista.Linhas[0].Finalizar, esperado);
    }
    lista.Marcar(2);
    lista.Marcar(2);
    presenter->shown.clear();
    lista.Enviar();
    const QList<QByteArray> enviados = rede.CorposDe(7);
    ASSERT_EQ(enviados.size(), 2);
    EXPECT_TRUE(enviados[0].endsWith("&compra=41&cod_retorno=0"));
    EXPECT_TRUE(enviados[1].endsWith("&compra=43&cod_retorno=1"));
    ASSERT_EQ(presenter->shown.size(), 2);
    EXPECT_EQ(presenter->shown[0].text, QStringLiteral("Confirmando venda: 41"));
    EXPECT_EQ(presenter->shown[1].text, QStringLiteral("Cancelando venda: 43"));
    // Nothing marked: no exchange.
    lista.Atualizar(QDate(2024, 1, 15));
    lista.Enviar();
    EXPECT_EQ(rede.CorposDe(7).size(), 2);
}

} // namespace

} // namespace Teste_URecargaOnline
