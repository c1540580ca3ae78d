// The emitter that drives the outside monitor program through command files, against a stand-in
// that takes each command file out of the send folder and writes the scripted answer under the
// command's name with "-resp". The stand-in runs in the emitter's pause between two looks.
#include "EmissorTeste.h"
#include "core/Exception.h"
#include "fiscal/UEmissorACBrMonitor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <map>

namespace Teste_UEmissorACBrMonitor {

namespace {

QString Local(const QString &valor)
{
    return TrocaArquivosNFe::PastaLocal(valor);
}

void GravarArq(const QString &arquivo, const QByteArray &dados)
{
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dados);
}

class MonitorFalso
{
public:
    // Answers by the command file's name without ".txt"; a name without an answer is taken and
    // left unanswered.
    std::map<QString, QList<QByteArray>> respostas;
    QStringList recebidos;
    QStringList comandos;
    int passos = 0;

    void Passo()
    {
        ++passos;
        QDir envio(Local(Empresa.Enviar));
        for (const QString &nome : envio.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
            QFile f(envio.filePath(nome));
            if (!f.open(QIODevice::ReadOnly)) {
                continue;
            }
            const QString comando = QString::fromUtf8(f.readAll());
            f.close();
            QFile::remove(envio.filePath(nome));
            if (nome == QLatin1String("Modelo.txt")) {
                continue; // told on every GetInstance, never answered
            }
            recebidos << nome;
            comandos << comando;
            const QString base = nome.left(nome.size() - 4);
            auto it = respostas.find(base);
            if (it != respostas.end() && !it->second.isEmpty()) {
                GravarArq(Local(Empresa.Retorno) + QLatin1Char('/') + base + QStringLiteral("-resp.txt"),
                          it->second.takeFirst());
            }
        }
    }
};

class EmissorMonitorTest : public EmissorFixture
{
protected:
    void SetUp() override
    {
        EmissorFixture::SetUp();
        PastasDeTroca();
        Empresa.CodCidade = QStringLiteral("3550308");
        TEsperaArquivosNFe &espera = TEmissorACBrMonitor::Espera();
        espera.Dormir = [this](int) { peer.Passo(); };
        espera.Agora = [] { return QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30), QTimeZone(-3 * 3600)); };
    }
    void TearDown() override
    {
        TEsperaArquivosNFe &espera = TEmissorACBrMonitor::Espera();
        espera.Dormir = nullptr;
        espera.Agora = nullptr;
        EmissorFixture::TearDown();
    }
    TEmissorACBrMonitor *Emissor(TTipoVendaXML tipo = toNFe)
    {
        SetCfgText(*conexao, Cfg::NFe_pastaSchemas, NotaTeste::PastaSchemas());
        return dynamic_cast<TEmissorACBrMonitor *>(TEmissorACBrMonitor::GetInstance(tipo, *conexao, toEmissao));
    }
    TEmissorACBrMonitor *ComNota()
    {
        TEmissorACBrMonitor *e = Emissor();
        e->GetACBrNFe()->NotasFiscais = {NotaTeste::Nota()};
        return e;
    }
    static QString Chave() { return NotaTeste::Nota().Chave(); }
    QString Modelo() const
    {
        QFile f(Local(Empresa.Enviar) + QStringLiteral("/Modelo.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    MonitorFalso peer;
};

TEST_F(EmissorMonitorTest, GetInstanceChecksTheFoldersAndTellsTheModelEveryTime)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        QString *campo;
        const char *mensagem;
    };
    const Case cases[] = {
        {&Empresa.Enviar, "Informe a pasta de envio do Monitor."},
        {&Empresa.Enviadas, "Informe a pasta para armazenar as NFe enviadas."},
        {&Empresa.Retorno, "Informe a pasta de retorno do Monitor."},
        {&Empresa.Aguardando, "Informe a pasta de XML temporária do Monitor."},
    };
    SetCfgText(*conexao, Cfg::NFe_pastaSchemas, NotaTeste::PastaSchemas());
    for (const Case &c : cases) {
        const QString guardado = *c.campo;
        *c.campo = pasta.filePath(QStringLiteral("nao-existe")) + QLatin1Char('\\');
        try {
            TEmissorACBrMonitor::GetInstance(toNFe, *conexao, toEmissao);
            ADD_FAILURE() << c.mensagem;
        } catch (const Exception &e) {
            EXPECT_EQ(QString::fromUtf8(c.mensagem), e.message());
        }
        *c.campo = guardado;
    }
    GravarArq(Local(Empresa.Retorno) + QStringLiteral("/Modelo-resp.txt"), "OK: 55");
    Emissor(toNFe);
    EXPECT_EQ(QStringLiteral("NFe.SetModeloDF(55)"), Modelo());
    EXPECT_FALSE(QFileInfo::exists(Local(Empresa.Retorno) + QStringLiteral("/Modelo-resp.txt")));
    Emissor(toNFCe);
    EXPECT_EQ(QStringLiteral("NFe.SetModeloDF(65)"), Modelo());
}

TEST_F(EmissorMonitorTest, TheSynchronousFlagByState)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *uf;
        bool sincrono;
        const char *flag;
    };
    const Case cases[] = {
        {"SP", true, "0"}, {"PR", true, "1"}, {"PR", false, "0"}, {"BA", true, "0"}, {"GO", true, "0"}};
    for (const Case &c : cases) {
        Empresa.UF = QString::fromLatin1(c.uf);
        TEmissorACBrMonitor *e = ComNota();
        peer.comandos.clear();
        peer.respostas[Chave() + QStringLiteral("-nfe")] = {
            "[ENVIO]\r\nCStat=100\r\n[NFE28]\r\nCStat=100\r\n"
            "XMotivo=Autorizado o uso da NF-e\r\nnProt=135240000012345\r\n"};
        const TReturnBoolean r = e->Enviar(1, false, c.sincrono);
        ASSERT_FALSE(r.HasError) << c.uf << r.Mensage.toStdString();
        // The movement put in effect: the next case's send of the same key starts clean.
        e->EsquecerEnvio(Chave());
        ASSERT_FALSE(peer.comandos.isEmpty());
        const QString xml = Empresa.Aguardando + QLatin1Char('\\') + Chave() + QStringLiteral("-nfe.xml");
        EXPECT_EQ(QStringLiteral("NFE.ENVIARNFE(\"%1\",1,1,0,1,%2)").arg(xml, QString::fromLatin1(c.flag)),
                  peer.comandos.last())
            << c.uf;
    }
}

TEST_F(EmissorMonitorTest, TheSendAnswers)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        QByteArray resposta;
        bool erro;
        const char *mensagem;
        bool duplicidade;
    };
    const Case cases[] = {
        {"[ENVIO]\r\nCStat=103\r\nXMotivo=Lote recebido\r\n[NFE28]\r\nCStat=100\r\nXMotivo=Autorizado o uso da "
         "NF-e\r\nnProt=135240000012345\r\n",
         false, "Autorizado o uso da NF-e", false},
        {"[ENVIO]\r\nCStat=103\r\nXMotivo=Lote recebido\r\n[NFE28]\r\nCStat=204\r\nXMotivo=Rejei&#231;&#227;o: "
         "Duplicidade de NF-e\r\n",
         true, "Rejeição: Duplicidade de NF-e", true},
        {"[ENVIO]\r\nCStat=225\r\nXMotivo=Rejeicao: Falha no Schema XML\r\n", true, "Rejeicao: Falha no Schema XML",
         false},
        {"Falha ao assinar. ERRO: Certificado n&atilde;o encontrado", true,
         "Falha ao assinar. ERRO: Certificado não encontrado", false},
    };
    for (const Case &c : cases) {
        TEmissorACBrMonitor *e = ComNota();
        peer.respostas[Chave() + QStringLiteral("-nfe")] = {c.resposta};
        // The earlier case's undecided send would be asked about first: a clean start each time.
        QFile::remove(Local(Empresa.Enviadas) + QStringLiteral("/11222333000181/NFe/202401/") + Chave() +
                      QStringLiteral("-nfe-pendente.xml"));
        const TReturnBoolean r = e->Enviar(1, false, false);
        EXPECT_EQ(c.erro, r.HasError) << c.mensagem;
        EXPECT_EQ(QString::fromUtf8(c.mensagem), r.Mensage);
        EXPECT_EQ(c.duplicidade, e->DuplicidadeNFe()) << c.mensagem;
        EXPECT_FALSE(
            QFileInfo::exists(Local(Empresa.Retorno) + QLatin1Char('/') + Chave() + QStringLiteral("-nfe-resp.txt")));
    }
}

TEST_F(EmissorMonitorTest, ASilentMonitorEndsWithTheTimeOutAndTheNextSendAsksFirst)
{
    REQUIRE_TEST_DB();
    TEmissorACBrMonitor *e = ComNota();
    EXPECT_EQ(QStringLiteral("ERRO AO EMITIR NOTA: Tempo de resposta excedido."), e->Enviar(1, false, false).Mensage);
    EXPECT_EQ(QStringList{Chave() + QStringLiteral("-nfe.txt")}, peer.recebidos);
    peer.recebidos.clear();
    peer.respostas[Chave() + QStringLiteral("-ped-sit")] = {
        "[CONSULTA]\r\nCStat=217\r\nXMotivo=Rejeicao: NF-e nao consta na base\r\n"};
    peer.respostas[Chave() + QStringLiteral("-nfe")] = {
        "[ENVIO]\r\nCStat=100\r\n[NFE28]\r\nCStat=100\r\nXMotivo=Autorizado\r\nnProt=135240000012345\r\n"};
    e->GetACBrNFe()->NotasFiscais = {NotaTeste::Nota()};
    const TReturnBoolean r = e->Enviar(1, false, false);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ((QStringList{Chave() + QStringLiteral("-ped-sit.txt"), Chave() + QStringLiteral("-nfe.txt")}),
              peer.recebidos);
    const QString xml = Empresa.Aguardando + QLatin1Char('\\') + Chave() + QStringLiteral("-nfe.xml");
    EXPECT_EQ(QStringLiteral("NFE.CONSULTARNFE(\"%1\")").arg(xml), peer.comandos[1]);
}

TEST_F(EmissorMonitorTest, TheOtherCommandsAndTheirAnswers)
{
    REQUIRE_TEST_DB();
    TEmissorACBrMonitor *e = ComNota();
    e->GetACBrNFe()->NotasFiscais.first().Protocolo = NotaTeste::Protocolo(Chave());
    peer.respostas[Chave() + QStringLiteral("-env-canc")] = {
        "[CANCELAMENTO]\r\nCStat=155\r\nXMotivo=Cancelamento fora do prazo\r\n"};
    const TReturnInteger c = e->CancelarNFe(QStringLiteral("Venda \"desfeita\"\r\na pedido do cliente"));
    EXPECT_FALSE(c.HasError) << c.Mensage.toStdString();
    EXPECT_EQ(155, c.Value);
    EXPECT_EQ(QStringLiteral("NFE.CANCELARNFE(\"%1\",\"Venda  desfeita   a pedido do cliente\",\"11222333000181\")")
                  .arg(Chave()),
              peer.comandos.last());

    peer.respostas[Chave() + QStringLiteral("-env-canc")] = {
        "[CANCELAMENTO]\r\nCStat=501\r\n[STATUS]\r\nXMotivo=Prazo esgotado\r\n"};
    const TReturnInteger c2 = e->CancelarNFe(QStringLiteral("Venda desfeita a pedido do cliente"));
    EXPECT_TRUE(c2.HasError);
    EXPECT_EQ(QStringLiteral("CANCELAMENTO RECUSADO\rPrazo esgotado"), c2.Mensage);

    peer.respostas[QStringLiteral("20240305T102030-sta")] = {
        "[STATUS]\r\nCStat=107\r\nXMotivo=Servico em Operacao\r\n"};
    const TReturnBoolean s = e->ConsultaServico();
    EXPECT_TRUE(s.Value);
    EXPECT_EQ(QStringLiteral("NFE.StatusServico"), peer.comandos.last());

    const QString id = QStringLiteral("ID35241122233300018155001000000010000000012");
    peer.respostas[id + QStringLiteral("-ped-inu")] = {
        "[INUTILIZACAO]\r\nCStat=102\r\nXMotivo=Inutilizacao homologada\r\n"};
    const TReturnBoolean i = e->InutilizarSequencia(QStringLiteral("11.222.333/0001-81"),
                                                    QStringLiteral("Salto \"de\"\nnumeros"), 55, 1, 10, 12);
    EXPECT_FALSE(i.HasError) << i.Mensage.toStdString();
    EXPECT_EQ(QStringLiteral("NFE.INUTILIZARNFE(\"11222333000181\", \"Salto  de  numeros\", 24, 55, 1, 10, 12)"),
              peer.comandos.last());

    const QString grande = QString(50000, QLatin1Char('x'));
    peer.respostas[Chave() + QStringLiteral("-ped-nfe")] = {
        QByteArray("[DISTRIBUICAODFE]\r\nCStat=138\r\nXMotivo=Documento localizado\r\n[RESNFE001]\r\nXML=") +
        grande.toUtf8() + "\r\n"};
    const TReturnString d = e->DownloadNFe(Chave());
    EXPECT_FALSE(d.HasError) << d.Mensage.toStdString();
    EXPECT_EQ(grande, d.Value);
    EXPECT_EQ(QStringLiteral("NFe.DistribuicaoDFePorChaveNFe(\"35\", \"11222333000181\", \"%1\")").arg(Chave()),
              peer.comandos.last());

    peer.respostas[Chave() + QStringLiteral("-ped-nfe")] = {
        "[DISTRIBUICAODFE]\r\nCStat=137\r\nXMotivo=Nenhum documento localizado\r\n"};
    EXPECT_EQ(QStringLiteral("Nenhum documento localizado, aguarde a Sefaz liberar o documento para download."),
              e->DownloadNFe(Chave()).Mensage);

    // Nothing answers: each operation ends with its own text.
    EXPECT_EQ(QStringLiteral("ERRO AO TENTAR CONSULTAR SERVIÇO: Tempo de resposta excedido."),
              e->ConsultaServico().Mensage);
    EXPECT_EQ(QStringLiteral("ERRO AO TENTAR VERIFICAR NFE: Tempo de resposta excedido."), e->VerificarNFe().Mensage);
}

// A cancellation whose answer never came is asked by key before anything is sent again: taken
// when the authority has it, sent when the note is still authorised, and nothing sent while the
// status is unknown or the answer names another note.
TEST_F(EmissorMonitorTest, ALostCancellationIsAskedByKeyBeforeAnySecondSend)
{
    REQUIRE_TEST_DB();
    const QString k = Chave();
    const QString outra = k.left(43) + (k.endsWith(QLatin1Char('0')) ? QStringLiteral("1") : QStringLiteral("0"));
    const auto consulta = [](int cStat, const QString &chave) {
        return QStringLiteral("[CONSULTA]\r\nCStat=%1\r\nXMotivo=Situacao %1\r\nchNFe=%2\r\n")
            .arg(cStat)
            .arg(chave)
            .toUtf8();
    };
    struct Caso
    {
        const char *nome;
        QByteArray resposta; // empty: the consultation is not answered
        bool enviada;        // the cancellation went a second time
        int valor;           // -1: refused
    };
    const Caso casos[] = {
        {"registered", consulta(101, k), false, 135},
        {"registered out of time", consulta(151, k), false, 155},
        {"still authorised", consulta(100, k), true, 135},
        {"no answer", {}, false, -1},
        {"another note's answer", consulta(101, outra), false, -1},
    };
    const QString marca =
        TrocaArquivosNFe::Caminho(Local(Empresa.Aguardando), k + QStringLiteral("-canc-pendente.txt"));
    const QString nota = TrocaArquivosNFe::Caminho(Local(Empresa.Aguardando), k + QStringLiteral("-nfe.xml"));
    const QString motivo = QStringLiteral("Venda desfeita a pedido do cliente");
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TEmissorACBrMonitor *e = ComNota();
        e->GetACBrNFe()->NotasFiscais.first().Protocolo = NotaTeste::Protocolo(k);
        peer.respostas.clear();
        peer.recebidos.clear();
        EXPECT_EQ(QStringLiteral("ERRO AO TENTAR CANCELAR: Tempo de resposta excedido."),
                  e->CancelarNFe(motivo).Mensage);
        EXPECT_TRUE(QFileInfo::exists(marca));

        peer.recebidos.clear();
        if (!c.resposta.isEmpty()) {
            peer.respostas[k + QStringLiteral("-ped-sit")] = {c.resposta};
        }
        peer.respostas[k + QStringLiteral("-env-canc")] = {
            "[CANCELAMENTO]\r\nCStat=135\r\nXMotivo=Evento registrado\r\n"};
        const TReturnInteger r = e->CancelarNFe(motivo);
        EXPECT_EQ(c.valor, r.Value) << r.Mensage.toStdString();
        EXPECT_EQ(c.valor < 0, r.HasError);
        QStringList esperados{k + QStringLiteral("-ped-sit.txt")};
        if (c.enviada) {
            esperados << k + QStringLiteral("-env-canc.txt");
        }
        EXPECT_EQ(esperados, peer.recebidos);
        if (c.valor < 0) {
            EXPECT_TRUE(r.Mensage.startsWith(QStringLiteral("O cancelamento enviado antes ficou sem resposta")))
                << r.Mensage.toStdString();
        }
        // The mark stays until the outcome is known; the note file written for the question goes.
        EXPECT_EQ(c.valor < 0, QFileInfo::exists(marca));
        EXPECT_FALSE(QFileInfo::exists(nota));
        QFile::remove(marca);
    }
}

TEST_F(EmissorMonitorTest, TheCorrectionLetterGoesAsAnEventFile)
{
    REQUIRE_TEST_DB();
    TEmissorACBrMonitor *e = ComNota();
    QByteArray evento;
    const QString arquivo = Local(Empresa.Aguardando) + QLatin1Char('/') + Chave() + QStringLiteral("-env-cce.xml");
    peer.respostas[Chave() + QStringLiteral("-env-cce")] = {
        "[EVENTO001]\r\nCStat=135\r\nXMotivo=Evento registrado\r\n"};
    TEmissorACBrMonitor::Espera().Dormir = [&](int) {
        if (evento.isEmpty()) {
            QFile f(arquivo);
            if (f.open(QIODevice::ReadOnly)) {
                evento = f.readAll();
            }
        }
        peer.Passo();
    };
    const TReturnInteger r = e->CartaCorrecaoEletronica(2, QStringLiteral("Endereço de entrega: número 50"));
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ(135, r.Value);
    EXPECT_EQ(QStringLiteral("Carta de correção HOMOLOGADA"), r.Mensage);
    EXPECT_EQ(QStringLiteral("NFe.XMLEnviarEvento(\"%1\")")
                  .arg(Empresa.Aguardando + QLatin1Char('\\') + Chave() + QStringLiteral("-env-cce.xml")),
              peer.comandos.last());
    const std::optional<TNoXML> env = LerXML(evento);
    ASSERT_TRUE(env) << evento.constData();
    EXPECT_EQ(QStringLiteral("envEvento"), env->Nome);
    const TNoXML *ev = env->Filho(QStringLiteral("evento"));
    ASSERT_NE(nullptr, ev);
    const std::optional<TEventoNFe> lido = TEventoNFe::De(*ev);
    ASSERT_TRUE(lido);
    EXPECT_EQ(2, lido->nSeqEvento);
    EXPECT_EQ(TTipoEventoNFe::CCe, lido->tpEvento);
    // The event file is gone once the answer is read.
    EXPECT_FALSE(QFileInfo::exists(arquivo));
    // The layout's sequence ends at 20: refused before any file is written.
    const int comandos = peer.comandos.size();
    EXPECT_EQ(QStringLiteral("O número seguencial de evento deve ser no máximo 20."),
              e->CartaCorrecaoEletronica(21, QStringLiteral("Endereço de entrega: número 50")).Mensage);
    EXPECT_EQ(comandos, peer.comandos.size());
}

TEST_F(EmissorMonitorTest, VerificarNFeFillsTheProtocolAndTheAwarenessEventIsSent)
{
    REQUIRE_TEST_DB();
    TEmissorACBrMonitor *e = ComNota();
    const QString arquivo = Local(Empresa.Aguardando) + QLatin1Char('/') + Chave() + QStringLiteral("-nfe.xml");
    GravarArq(arquivo, e->GetACBrNFe()->NotasFiscais.first().GravarNFe());
    peer.respostas[Chave() + QStringLiteral("-ped-sit")] = {
        QStringLiteral(
            "[CONSULTA]\r\nCStat=100\r\nXMotivo=Autorizado o uso da NF-e\r\ntpAmb=2\r\nverAplic=SP_NFE_PL009_V4\r\n"
            "chNFe=%1\r\ndhRecbto=2024-01-15T10:30:05\r\nnProt=135240000012345\r\ndigVal=abc=\r\n")
            .arg(Chave())
            .toUtf8()};
    const TReturnBoolean r = e->VerificarNFe();
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    const TNotaNFe &nota = e->GetACBrNFe()->NotasFiscais.first();
    ASSERT_TRUE(nota.Protocolo);
    EXPECT_EQ(QStringLiteral("135240000012345"), nota.Protocolo->nProt);
    EXPECT_EQ(QStringLiteral("100"), nota.Protocolo->cStat);
    EXPECT_EQ(QStringLiteral("Autorizado o uso da NF-e"), nota.Protocolo->xMotivo);
    EXPECT_TRUE(nota.Protocolo->dhRecbto.startsWith(QStringLiteral("2024-01-15T10:30:05")));
    EXPECT_FALSE(QFileInfo::exists(arquivo));

    peer.respostas[Chave() + QStringLiteral("-env-mdc")] = {
        "[EVENTO001]\r\nCStat=135\r\nXMotivo=Evento registrado\r\n"};
    const TReturnBoolean c = e->ConfirmaDestNFe(Chave());
    EXPECT_TRUE(c.Value) << c.Mensage.toStdString();
    EXPECT_EQ(QStringLiteral("NFe.XMLEnviarEvento(\"%1\")")
                  .arg(Empresa.Aguardando + QLatin1Char('\\') + Chave() + QStringLiteral("-env-mdc.xml")),
              peer.comandos.last());
    EXPECT_EQ(QStringLiteral("ERRO AO TENTAR CONFIRMAR DESTINATARIO: Tempo de resposta excedido."),
              e->ConfirmaDestNFe(Chave()).Mensage);
}

TEST_F(EmissorMonitorTest, RefusalsAndErrorTextsOfTheOtherCommands)
{
    REQUIRE_TEST_DB();
    using Operacao = std::function<std::pair<bool, QString>(TEmissorACBrMonitor &)>;
    const Operacao cancelar = [](TEmissorACBrMonitor &e) {
        const TReturnInteger r = e.CancelarNFe(QStringLiteral("Venda desfeita a pedido do cliente"));
        return std::make_pair(r.HasError, QString::number(r.Value) + QLatin1Char('|') + r.Mensage);
    };
    const Operacao cce = [](TEmissorACBrMonitor &e) {
        const TReturnInteger r = e.CartaCorrecaoEletronica(1, QStringLiteral("Endereço de entrega: número 50"));
        return std::make_pair(r.HasError, QString::number(r.Value) + QLatin1Char('|') + r.Mensage);
    };
    const Operacao inutilizar = [](TEmissorACBrMonitor &e) {
        const TReturnBoolean r = e.InutilizarSequencia(QStringLiteral("11222333000181"),
                                                       QStringLiteral("Salto de numeracao"), 55, 1, 10, 12);
        return std::make_pair(r.HasError, QString::number(r.Value) + QLatin1Char('|') + r.Mensage);
    };
    const Operacao ciencia = [](TEmissorACBrMonitor &e) {
        const TReturnBoolean r = e.ConfirmaDestNFe(NotaTeste::Nota().Chave());
        return std::make_pair(r.HasError, QString::number(r.Value) + QLatin1Char('|') + r.Mensage);
    };
    const QString id = QStringLiteral("ID35241122233300018155001000000010000000012");
    struct Case
    {
        const char *nome;
        const Operacao *operacao;
        QString comando;
        QByteArray resposta;
        QString esperado;
    };
    const Case cases[] = {
        {"correction letter refused", &cce, Chave() + QStringLiteral("-env-cce"),
         "[EVENTO001]\r\nCStat=573\r\nXMotivo=Rejei&ccedil;&atilde;o: Duplicidade de evento\r\n",
         QStringLiteral("573|Carta de correção RECUSADA\rRejeição: Duplicidade de evento")},
        {"voiding refused", &inutilizar, id + QStringLiteral("-ped-inu"),
         "[INUTILIZACAO]\r\nCStat=241\r\nXMotivo=Um numero da faixa ja foi utilizado\r\n",
         QStringLiteral("0|Inutilização RECUSADA\rUm numero da faixa ja foi utilizado")},
        {"awareness refused", &ciencia, Chave() + QStringLiteral("-env-mdc"),
         "[EVENTO001]\r\nCStat=596\r\nXMotivo=Rejeicao: evento fora do prazo\r\n",
         QStringLiteral("0|Rejeicao: evento fora do prazo")},
        {"cancellation, error text", &cancelar, Chave() + QStringLiteral("-env-canc"),
         "Resposta: ERRO: Certificado n&atilde;o informado\r\n",
         QStringLiteral("-1|Resposta: ERRO: Certificado não informado")},
        {"voiding, error text", &inutilizar, id + QStringLiteral("-ped-inu"), "ERRO: Servi&ccedil;o paralisado",
         QStringLiteral("0|ERRO: Serviço paralisado")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TEmissorACBrMonitor *e = ComNota();
        e->GetACBrNFe()->NotasFiscais.first().Protocolo = NotaTeste::Protocolo(Chave());
        peer.respostas[c.comando] = {c.resposta};
        const auto [erro, texto] = (*c.operacao)(*e);
        EXPECT_TRUE(erro);
        EXPECT_EQ(c.esperado, texto);
        // The answer is gone once read.
        EXPECT_FALSE(
            QFileInfo::exists(Local(Empresa.Retorno) + QLatin1Char('/') + c.comando + QStringLiteral("-resp.txt")));
    }
}

TEST_F(EmissorMonitorTest, AnAcceptedCancellationLoadsTheEventItNamesFromTheConfiguredFolders)
{
    REQUIRE_TEST_DB();
    const QString nome = Chave() + QStringLiteral("_110111_01-procEventoNFe.xml");
    TEventoNFe evento = NotaTeste::Evento(TTipoEventoNFe::Cancelamento, Chave());
    TRetEventoNFe ret;
    ret.cStat = QStringLiteral("135");
    ret.chNFe = Chave();
    ret.nProt = QStringLiteral("135240000099999");
    evento.Retorno = ret;
    GravarArq(Local(Empresa.Enviadas) + QLatin1Char('/') + nome, evento.Gravar());
    GravarArq(pasta.filePath(QStringLiteral("fora.xml")), evento.Gravar());
    struct Case
    {
        const char *nome;
        QString arquivo; // the value the monitor answers
        bool carregado;
    };
    const Case cases[] = {
        {"Windows path into the archive folder", QStringLiteral("C:\\ACBrMonitor\\Enviadas\\") + nome, true},
        {"a path outside the folders is reduced to its name", QStringLiteral("..\\..\\fora.xml"), false},
        {"no file named", QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TEmissorACBrMonitor *e = ComNota();
        e->GetACBrNFe()->NotasFiscais.first().Protocolo = NotaTeste::Protocolo(Chave());
        // An event left by an earlier operation is not archived in place of this one.
        e->GetACBrNFe()->Eventos = {NotaTeste::Evento(TTipoEventoNFe::CCe, Chave())};
        peer.respostas[Chave() + QStringLiteral("-env-canc")] = {
            (QStringLiteral("[CANCELAMENTO]\r\nCStat=135\r\nXMotivo=Evento registrado\r\nArquivo=") + c.arquivo +
             QStringLiteral("\r\n"))
                .toUtf8()};
        const TReturnInteger r = e->CancelarNFe(QStringLiteral("Venda desfeita a pedido do cliente"));
        EXPECT_FALSE(r.HasError) << r.Mensage.toStdString();
        EXPECT_EQ(135, r.Value);
        if (c.carregado) {
            ASSERT_EQ(1, e->GetACBrNFe()->Eventos.size());
            EXPECT_EQ(TTipoEventoNFe::Cancelamento, e->GetACBrNFe()->Eventos.first().tpEvento);
            ASSERT_TRUE(e->GetACBrNFe()->Eventos.first().Retorno);
            EXPECT_EQ(QStringLiteral("135240000099999"), e->GetACBrNFe()->Eventos.first().Retorno->nProt);
        } else {
            EXPECT_TRUE(e->GetACBrNFe()->Eventos.isEmpty());
        }
    }
}

TEST_F(EmissorMonitorTest, TheLookCountsAndALateAnswerOfAnEarlierCommand)
{
    REQUIRE_TEST_DB();
    TEmissorACBrMonitor *e = ComNota();
    // 300 looks for a note, 60 for the rest, half a second apart.
    EXPECT_EQ(500, TEmissorACBrMonitor::Espera().IntervaloMs);
    EXPECT_EQ(QStringLiteral("ERRO AO EMITIR NOTA: Tempo de resposta excedido."), e->Enviar(1, false, false).Mensage);
    EXPECT_EQ(299, peer.passos);
    peer.passos = 0;
    EXPECT_EQ(QStringLiteral("ERRO AO TENTAR CONSULTAR SERVIÇO: Tempo de resposta excedido."),
              e->ConsultaServico().Mensage);
    EXPECT_EQ(59, peer.passos);

    // The answer of a command that timed out arrives after it: the next command of that name
    // deletes it first and waits for its own.
    struct Case
    {
        const char *nome;
        QString comando;
        QByteArray tardia;
        QString tempoEsgotado;
    };
    const Case cases[] = {
        {"cancellation", Chave() + QStringLiteral("-env-canc"), "[CANCELAMENTO]\r\nCStat=135\r\n",
         QStringLiteral("ERRO AO TENTAR CANCELAR: Tempo de resposta excedido.")},
        {"voiding", QStringLiteral("ID35241122233300018155001000000010000000012-ped-inu"),
         "[INUTILIZACAO]\r\nCStat=102\r\n",
         QStringLiteral("ERRO AO TENTAR INUTILIZAR SEQUÊNCIA: Tempo de resposta excedido.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        e = ComNota();
        e->GetACBrNFe()->NotasFiscais.first().Protocolo = NotaTeste::Protocolo(Chave());
        GravarArq(Local(Empresa.Retorno) + QLatin1Char('/') + c.comando + QStringLiteral("-resp.txt"), c.tardia);
        const bool cancelamento = c.comando.endsWith(QStringLiteral("-env-canc"));
        const QString mensagem = cancelamento
                                     ? e->CancelarNFe(QStringLiteral("Venda desfeita a pedido do cliente")).Mensage
                                     : e->InutilizarSequencia(QStringLiteral("11222333000181"),
                                                              QStringLiteral("Salto de numeracao"), 55, 1, 10, 12)
                                           .Mensage;
        EXPECT_EQ(c.tempoEsgotado, mensagem);
    }
}

TEST_F(EmissorMonitorTest, ReadBigIniStringGivesLongValuesWhole)
{
    REQUIRE_TEST_DB();
    const QString arquivo = pasta.filePath(QStringLiteral("grande.ini"));
    const QString valor = QString(100000, QLatin1Char('a')) + QStringLiteral("fim");
    GravarArq(arquivo, (QStringLiteral("[RESNFE001]\r\nXML=") + valor + QStringLiteral("\r\n")).toUtf8());
    EXPECT_EQ(valor,
              TMyIniFile::ReadBigIniString(arquivo, QStringLiteral("RESNFE001"), QStringLiteral("XML"), QString()));
    EXPECT_EQ(QStringLiteral("padrao"),
              TMyIniFile::ReadBigIniString(arquivo, QStringLiteral("RESNFE001"), QStringLiteral("Outro"),
                                           QStringLiteral("padrao")));
}

} // namespace

} // namespace Teste_UEmissorACBrMonitor
