// The MF-e driver against a stand-in integrator that the test runs on a thread over the
// integrator's folders: the reply fields of sale, rejection and silence, the sale sent without
// accents and line breaks, the status of 27 and 28 fields, the catching operations with the
// folders missing, the validator's exchanges, and the folder clearing of the start.
#include "CuponsTeste.h"
#include "LayoutCFe.h"
#include "SatDriverTeste.h"
#include "core/Exception.h"
#include "core/FileUtils.h"
#include "devices/USatIntegrador.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace Teste_USatIntegrador {

namespace {

QString Base64(const char *texto)
{
    return StreamToBase64(QByteArray(texto)).remove(QStringLiteral("\r\n"));
}

class SatIntegradorTest : public SatPastasFixture
{
protected:
    void SetUp() override
    {
        SatPastasFixture::SetUp();
        sat = TSatIntegrador::GetInstance();
        TConfigSat c = Config();
        sat->SetConfigSat(&c);
        Driver().SetTempoEspera(3000);
        integrador = std::make_unique<IntegradorFalso>(Caminho(QStringLiteral("in")), Caminho(QStringLiteral("out")));
    }
    void TearDown() override
    {
        integrador.reset();
        sat.reset();
        SatPastasFixture::TearDown();
    }
    TSatIntegrador &Driver() { return static_cast<TSatIntegrador &>(*sat); }

    ISat sat;
    std::unique_ptr<IntegradorFalso> integrador;
};

} // namespace

TEST(SatIntegradorStatus, ReplyFieldsAreRead)
{
    const QStringList venda{QStringLiteral("123"),
                            QStringLiteral("06000"),
                            QStringLiteral("0000"),
                            QStringLiteral("Emitido"),
                            QString(),
                            QString(),
                            Base64(CuponsTeste::CupomAutorizado)};
    std::unique_ptr<TResposta> r = TSatIntegradorStatus::RetornoVendaCancelamento(venda);
    EXPECT_EQ(123, r->NumeroSessao());
    EXPECT_EQ(6000, r->CodigoDeRetorno());
    EXPECT_EQ(0, r->CodigoDeErro());
    EXPECT_EQ(QStringLiteral("Emitido"), r->MensagemRetorno());
    EXPECT_EQ(QString::fromUtf8(CuponsTeste::CupomAutorizado), r->Dados());

    r = TSatIntegradorStatus::RetornoVendaCancelamento(
        {QStringLiteral("123"), QStringLiteral("06098"), QStringLiteral("0000"), QStringLiteral("Em processamento")});
    EXPECT_EQ(6098, r->CodigoDeRetorno());
    EXPECT_TRUE(r->Dados().isEmpty());

    for (const QStringList &curta : {QStringList{QStringLiteral("123")}, QStringList{}}) {
        r = TSatIntegradorStatus::RetornoPadrao(curta);
        EXPECT_EQ(0, r->CodigoDeRetorno());
        EXPECT_EQ(QStringLiteral("Sem resposta do Integrador."), r->MensagemRetorno());
    }
    try {
        TSatIntegradorStatus::RetornoVendaCancelamento(
            {QStringLiteral("1"), QStringLiteral("06000"), QStringLiteral("0"), QStringLiteral("m")});
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("TSatIntegradorStatus.RetornoVendaCancelamento: \r")));
    }

    QStringList status;
    for (int i = 0; i < 27; ++i) {
        status << QString();
    }
    EXPECT_EQ(QString(), TSatIntegradorStatus::RetornoStatusOperacional(status)->NumeroSerie());
    status << QStringLiteral("2");
    status[5] = QStringLiteral("900004019");
    status[13] = QStringLiteral("NAO CONECTADO");
    status[14] = QStringLiteral("BAIXO");
    status[17] = QStringLiteral("20240603143015");
    status[25] = QStringLiteral("20230101");
    const std::unique_ptr<TSatStatus> s = TSatIntegradorStatus::RetornoStatusOperacional(status);
    EXPECT_EQ(QStringLiteral("900004019"), s->NumeroSerie());
    EXPECT_EQ(sslNAO_CONECTADO, s->LanStatus());
    EXPECT_EQ(snbBAIXO, s->NivelBateria());
    EXPECT_EQ(QDateTime(QDate(2024, 6, 3), QTime(14, 30, 15)), s->DhAtual());
    EXPECT_EQ(QDate(2023, 1, 1), s->CertEmissao().date());
    EXPECT_EQ(sepBLOQUEIO_CONTRIBUINTE, s->EstadoOperacao());
}

TEST_F(SatIntegradorTest, AnAuthorisedSaleIsArchivedAndFillsTheSale)
{
    integrador->Retorno(QStringLiteral("EnviarDadosVenda"),
                        QStringLiteral("{sessao}|06000|0000|Emitido com sucesso|||") +
                            Base64(CuponsTeste::CupomAutorizado));
    TSATDto venda;
    VendaSimples(venda, QStringLiteral("RAÇÃO PÃO\r\nÁGUA"), Currency(10));
    ASSERT_TRUE(sat->EnviarVenda(&venda)) << sat->GetResposta()->MensagemRetorno().toStdString();
    EXPECT_EQ(QStringLiteral("CFe35240614200166000166599000040190001234567891"), venda.Chave);
    EXPECT_EQ(123, venda.NumCFe);
    EXPECT_EQ(1, Arquivados(QStringLiteral("Aut")).size());
    // Sent and archived without accents and line breaks.
    const QStringList env = Arquivados(QStringLiteral("Env"));
    ASSERT_EQ(1, env.size());
    const QString enviado = Ler(Caminho(QStringLiteral("xml/CF-e/Env/") + env.first()));
    EXPECT_TRUE(enviado.contains(QStringLiteral("RACAO PAO")));
    EXPECT_FALSE(enviado.contains(QStringLiteral("\r\n")));
    EXPECT_TRUE(integrador->Requisicoes().first().contains(QStringLiteral("RACAO PAO")));
    EXPECT_FALSE(integrador->Requisicoes().first().contains(QStringLiteral("RAÇÃO")));
}

// The texts of the request keep what was typed but the accents: "&", "<", "º" and "ª" reach the
// integrator (and the archive) as characters escaped by the writer, never as blanks or loose
// pieces of entities; the request keeps the CF-e layout.
TEST_F(SatIntegradorTest, TextsAreSentAsTypedWithTheAccentsMapped)
{
    integrador->Retorno(QStringLiteral("EnviarDadosVenda"),
                        QStringLiteral("{sessao}|06000|0000|Emitido com sucesso|||") +
                            Base64(CuponsTeste::CupomAutorizado));
    TSATDto venda;
    VendaSimples(venda, QStringLiteral("RAÇÃO CÃES & GATOS Nº 1 <PREMIUM>"), Currency(10));
    venda.Destinatario.CnpjCpf = QStringLiteral("14808815893");
    venda.Destinatario.Nome = QStringLiteral("Conceição & Filhos 2ª <Pet>");
    venda.InfCpl = QStringLiteral("Entrega nº 3 & <frágil> §2");
    ASSERT_TRUE(sat->EnviarVenda(&venda)) << sat->GetResposta()->MensagemRetorno().toStdString();

    const QStringList env = Arquivados(QStringLiteral("Env"));
    ASSERT_EQ(1, env.size());
    const QString enviado = Ler(Caminho(QStringLiteral("xml/CF-e/Env/") + env.first()));
    EXPECT_EQ(QStringList(), LayoutCFe::Verificar(enviado, LayoutCFe::LayoutVenda()));
    EXPECT_TRUE(integrador->Requisicoes().first().contains(enviado));

    struct Caso
    {
        const char *campo, *esperado;
    };
    const Caso casos[] = {
        {"xProd", "RACAO CAES & GATOS Nº 1 <PREMIUM>"},
        {"xNome", "Conceicao & Filhos 2ª <Pet>"},
        {"infCpl", "Entrega nº 3 & <fragil> §2"},
    };
    const QByteArray bytes = enviado.toUtf8();
    xmlDoc *doc = xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, "UTF-8", XML_PARSE_NONET);
    ASSERT_NE(nullptr, doc);
    for (const Caso &c : casos) {
        QStringList lidos;
        std::function<void(const xmlNode *)> procurar = [&](const xmlNode *n) {
            for (; n; n = n->next) {
                if (n->type == XML_ELEMENT_NODE && LayoutCFe::Nome(n) == QLatin1String(c.campo)) {
                    lidos << LayoutCFe::Conteudo(n);
                }
                procurar(n->children);
            }
        };
        procurar(xmlDocGetRootElement(doc));
        EXPECT_EQ(QStringList{QString::fromUtf8(c.esperado)}, lidos) << c.campo;
    }
    xmlFreeDoc(doc);
}

// An item outside the layout is refused before anything reaches the integrator; the layout's
// edges (an NCM of 2 digits, the genre; no NCM; no barcode) go out and keep the layout.
TEST_F(SatIntegradorTest, ItemsOutsideTheLayoutNeverReachTheIntegrator)
{
    integrador->Retorno(QStringLiteral("EnviarDadosVenda"),
                        QStringLiteral("{sessao}|06000|0000|Emitido com sucesso|||") +
                            Base64(CuponsTeste::CupomAutorizado));
    TSATDto fora;
    VendaSimples(fora, QStringLiteral("RAÇÃO"), Currency(10));
    for (TItemSATDto *i : fora.Itens) {
        i->Produto()->NCM = QStringLiteral("2309");
    }
    EXPECT_FALSE(sat->EnviarVenda(&fora));
    EXPECT_TRUE(sat->GetResposta()->MensagemRetorno().contains(
        QStringLiteral("Item 1 (RAÇÃO): o NCM \"2309\" deve ter 8 dígitos (ou 2, o gênero).")))
        << sat->GetResposta()->MensagemRetorno().toStdString();
    EXPECT_TRUE(integrador->Requisicoes().isEmpty());
    EXPECT_TRUE(Arquivados(QStringLiteral("Env")).isEmpty());

    for (const char *ncm : {"23", ""}) {
        SCOPED_TRACE(ncm);
        TSATDto borda;
        VendaSimples(borda, QStringLiteral("RAÇÃO"), Currency(10));
        for (TItemSATDto *i : borda.Itens) {
            i->Produto()->NCM = QString::fromLatin1(ncm);
        }
        ASSERT_TRUE(sat->EnviarVenda(&borda)) << sat->GetResposta()->MensagemRetorno().toStdString();
    }
    const QStringList env = Arquivados(QStringLiteral("Env"));
    ASSERT_EQ(2, env.size());
    for (const QString &a : env) {
        EXPECT_EQ(QStringList(),
                  LayoutCFe::Verificar(Ler(Caminho(QStringLiteral("xml/CF-e/Env/") + a)), LayoutCFe::LayoutVenda()));
    }
}

TEST_F(SatIntegradorTest, ARejectionAndASilenceReturnFalse)
{
    integrador->Retorno(QStringLiteral("EnviarDadosVenda"), QStringLiteral("{sessao}|06098|0000|Em processamento"));
    TSATDto venda;
    VendaSimples(venda, QStringLiteral("RAÇÃO"), Currency(10));
    EXPECT_FALSE(sat->EnviarVenda(&venda));
    EXPECT_EQ(6098, sat->GetResposta()->CodigoDeRetorno());
    EXPECT_TRUE(venda.Chave.isEmpty());

    integrador->Retorno(QStringLiteral("ConsultarSAT"), QStringLiteral("{sessao}"));
    EXPECT_EQ(QStringLiteral("00000 Sem resposta do Integrador."), sat->ConsultarSat());

    Driver().SetTempoEspera(100);
    integrador.reset();
    EXPECT_FALSE(sat->EnviarVenda(&venda));
    const std::unique_ptr<TResposta> r = sat->GetResposta();
    EXPECT_EQ(0, r->CodigoDeRetorno());
    EXPECT_TRUE(r->MensagemRetorno().contains(QStringLiteral("Consulte a sessão %1").arg(r->NumeroSessao())));
}

TEST_F(SatIntegradorTest, CatchingOperationsNeverRaiseWithTheFoldersMissing)
{
    integrador.reset();
    QDir(Caminho(QStringLiteral("in"))).removeRecursively();
    TSATDto venda;
    VendaSimples(venda, QStringLiteral("RAÇÃO"), Currency(10));
    EXPECT_FALSE(sat->EnviarVenda(&venda));
    EXPECT_TRUE(sat->GetResposta()->MensagemRetorno().contains(QStringLiteral("Integrador")));
    EXPECT_FALSE(sat->Cancelar(QString()));
    EXPECT_FALSE(sat->Ativo());
    EXPECT_NO_THROW(sat->ConsultarSat());
    EXPECT_NO_THROW(sat->AtualizarSoftwareSAT());
    EXPECT_NO_THROW(sat->ConsultarNumeroSessao(5));
    EXPECT_NO_THROW(sat->BloquearSat());
    EXPECT_NO_THROW(sat->DesbloquearSat());
    EXPECT_NO_THROW(sat->Ativar(QStringLiteral("14200166000166"), 99));
    EXPECT_EQ(QStringLiteral("Código da UF inválido."), sat->GetResposta()->MensagemRetorno());
    EXPECT_NO_THROW(sat->ExtrairLogs(QString()));
    EXPECT_EQ(QStringLiteral("Nome do arquivo em branco."), sat->GetResposta()->MensagemRetorno());
    EXPECT_FALSE(sat->TrocarCodigoAtivacao(stcAtivacao, QString(), QStringLiteral("x")));
    QString msg;
    EXPECT_FALSE(sat->EnviarPagamento(QStringLiteral("r"), QStringLiteral("s"), QStringLiteral("e"), Currency(1),
                                      Currency(1), msg));
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Erro Enviar Pagamento.\r")));
}

TEST_F(SatIntegradorTest, TheValidatorExchanges)
{
    integrador->Resposta(QStringLiteral("EnviarPagamento"), QStringLiteral("AP"), QStringLiteral("ok"),
                         QStringLiteral("<IdPagamento>4711</IdPagamento><Mensagem>Pagamento enviado</Mensagem>"));
    QString msg;
    EXPECT_TRUE(sat->EnviarPagamento(QStringLiteral("26359854-5698-1365-9856-965478231456"), QStringLiteral("POS1"),
                                     QStringLiteral("10"), Currency(10), Currency(10), msg));
    EXPECT_EQ(QStringLiteral("Pagamento enviado"), msg);
    EXPECT_EQ(QStringLiteral("4711"), sat->GetRespVPFE()->IdPagamento);
    const QString pedido = integrador->Requisicoes().last();
    EXPECT_TRUE(pedido.contains(QStringLiteral("<Componente Nome=\"VFP-e\">")));
    EXPECT_TRUE(pedido.contains(QStringLiteral("<Valor>Mesa 999</Valor>")));

    integrador->Resposta(QStringLiteral("VerificarStatusValidador"), QStringLiteral("AP"), QStringLiteral("ok"),
                         QStringLiteral("<CodigoAutorizacao>20551</CodigoAutorizacao><Bin>123456</Bin>"
                                        "<Parcelas>3</Parcelas><UltimosQuatroDigitos>42</UltimosQuatroDigitos>"
                                        "<Tipo>MasterCard</Tipo><ValorPagamento>10.50</ValorPagamento>"));
    EXPECT_TRUE(sat->VerificarStatusValidador(QStringLiteral("4711"), msg));
    const TRespVPFE *v = sat->GetRespVPFE();
    EXPECT_EQ(QStringLiteral("20551"), msg);
    EXPECT_EQ(QStringLiteral("0042"), v->UltimosQuatroDigitos);
    EXPECT_EQ(QStringLiteral("2"), v->TipoPagamento);
    EXPECT_EQ(3, v->NumParcelas);
    EXPECT_EQ(Currency::fromRaw(105000), v->ValorPagamento);

    integrador->Resposta(QStringLiteral("VerificarStatusValidador"), QStringLiteral("AP"), QStringLiteral("ok"),
                         QStringLiteral("<CodigoAutorizacao>queue item not found</CodigoAutorizacao>"));
    EXPECT_FALSE(sat->VerificarStatusValidador(QStringLiteral("4711"), msg));
    EXPECT_FALSE(sat->VerificarStatusValidador(QStringLiteral("x"), msg));
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Erro verificar status.\r")));

    integrador->Resposta(QStringLiteral("RespostaFiscal"), QStringLiteral("AP"), QStringLiteral("Recebido"), QString());
    EXPECT_TRUE(sat->RespostaFiscal(QStringLiteral("4711"), QStringLiteral("CFe1"), QStringLiteral("1"),
                                    QStringLiteral("2"), QStringLiteral("VISA"), QStringLiteral("STONE"),
                                    QStringLiteral("<b>cupom</b> ]]> fim"), QStringLiteral("9"), msg));
    EXPECT_EQ(QStringLiteral("Recebido"), msg);
    EXPECT_TRUE(integrador->Requisicoes().last().contains(QStringLiteral("<![CDATA[<b>cupom</b> ]]")));
    // The validator key and card data stay out of the log.
    const QString log = Ler(Caminho(QStringLiteral("log/sat.txt")));
    EXPECT_FALSE(log.contains(QStringLiteral("chave-validador-99")));
    EXPECT_FALSE(log.contains(QStringLiteral("123456")));
}

} // namespace Teste_USatIntegrador
