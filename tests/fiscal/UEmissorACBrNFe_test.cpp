// The system's own transmitter against a scripted authority on 127.0.0.1: the checks of
// GetInstance, every operation with its messages, synchronous and polled sending, the
// certificate checks before signing, the NFC-e QR code, one call at a time, the rule that no
// note is lost to an answer that never came, nor an event sent twice or a letter's sequence
// spent again after one (asked by key first, also through the events of a movement), a stored
// NFC-e from the builder to its movement in effect, and a stored NF-e with an FCP-ST item
// authorised with the layout's vNF.
#include "EmissorTeste.h"
#include "EventosNotaTeste.h"
#include "NumeracaoTeste.h"
#include "RegrasNFeTeste.h"
#include "SefazTeste.h"
#include "database/UDefGrupoFinanceiro.h"
#include "fiscal/UAssinaturaNFe.h"
#include "fiscal/UCertificadoNFe.h"
#include "fiscal/UEmissorACBrNFe.h"
#include "fiscal/URaizXML.h"
#include "fiscal/uBloMovimentacao.h"

#include "core/Exception.h"
#include "core/ufrmStatus.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Teste_UEmissorACBrNFe {

namespace {

using SefazTeste::Acao;

QByteArray LerArquivo(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class EmissorProprioFixture : public EmissorFixture
{
protected:
    void SetUp() override
    {
        EmissorFixture::SetUp();
        TEmissorNFeFactory::RegistrarEmissor(TTipoEmissorNFe::Proprio, &TEmissorACBrNFe::GetInstance);
        QDir().mkpath(Arquivo(QStringLiteral("Enviadas")));
        QDir().mkpath(Arquivo(QStringLiteral("Retorno")));
        sefaz = std::make_unique<SefazTeste::Sefaz>();
        QFile t(Arquivo(QStringLiteral("EnderecosNFe.txt")));
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write(sefaz->TabelaEnderecos());
        t.close();
        SetCfgInt(*conexao, Cfg::NFe_EmissorNFe, 0);
        SetCfgText(*conexao, Cfg::NFe_pastaSchemas, NotaTeste::PastaSchemas());
        SetCfgInt(*conexao, Cfg::NFe_TipoCertificado, 0);
        SetCfgText(*conexao, Cfg::NFe_CaminhoCertificado, PkiTeste::Arquivo(QStringLiteral("a1-legado.pfx")));
        SetCfgText(*conexao, Cfg::NFe_SenhaCertificado, PkiTeste::Senha());
        SetCfgText(*conexao, Cfg::NFe_ArquivoCA, PkiTeste::Arquivo(QStringLiteral("ca.pem")));
        SetCfgText(*conexao, Cfg::NFe_ArquivoEnderecos, Arquivo(QStringLiteral("EnderecosNFe.txt")));
        SetCfgInt(*conexao, Cfg::NFe_TimeOut, 800);
        SetCfgInt(*conexao, Cfg::NFe_AguardarEmissao, 1500);
        SetCfgInt(*conexao, Cfg::NFe_TentativaEmissao, 3);
        SetCfgInt(*conexao, Cfg::NFe_IntervaloEmissao, 700);
        Empresa.IdToken = QStringLiteral("000001");
        Empresa.CSC = QStringLiteral("CSC-DE-TESTE-0123456789");
        TEmissorACBrNFe::SetDormir([this](int ms) { pausas << ms; });
        TEmissorACBrNFe::SetAgora({});
    }
    void TearDown() override
    {
        TEmissorACBrNFe::SetDormir({});
        TEmissorACBrNFe::SetAgora({});
        TEmissorNFe::SetServicoWeb(nullptr);
        EmissorFixture::TearDown();
    }

    TEmissorACBrNFe *Proprio(TTipoVendaXML tipo = toNFe)
    {
        return dynamic_cast<TEmissorACBrNFe *>(TEmissorNFeFactory::GetEmissorNFe(tipo, *conexao, toEmissao));
    }
    // A note loaded as the builder's file would be.
    TEmissorACBrNFe *ComNota(TTipoVendaXML tipo = toNFe, int numero = 321)
    {
        TEmissorACBrNFe *e = Proprio(tipo);
        if (e) {
            e->GetACBrNFe()->NotasFiscais.clear();
            e->GetACBrNFe()->NotasFiscais << NotaTeste::Nota(tipo == toNFe ? 55 : 65, numero);
        }
        return e;
    }
    QString Arquivada(const QString &chave, const char *modelo = "NFe", const char *sufixo = "-nfe.xml") const
    {
        return Arquivo(QStringLiteral("Enviadas/11222333000181/%1/202401/%2%3")
                           .arg(QString::fromLatin1(modelo), chave, QString::fromLatin1(sufixo)));
    }
    QString Pendente(const QString &chave, const char *modelo = "NFe") const
    {
        return Arquivada(chave, modelo, "-nfe-pendente.xml");
    }

    std::unique_ptr<SefazTeste::Sefaz> sefaz;
    QList<int> pausas;
};

} // namespace

TEST_F(EmissorProprioFixture, GetInstanceConfereAsPastasEOCertificado)
{
    struct Case
    {
        const char *nome;
        std::function<void()> preparar;
        TTipoOperacao operacao;
        const char *mensagem; // empty: the emitter is made
    };
    const Case cases[] = {
        {"tudo certo", [] {}, toEmissao, ""},
        {"sem Enviadas", [this] { Empresa.Enviadas = Arquivo(QStringLiteral("nao-ha")) + '\\'; }, toEmissao,
         "Informe a pasta para armazenar as NFe enviadas."},
        {"sem Retorno", [this] { Empresa.Retorno.clear(); }, toEmissao, "Informe a pasta de retorno."},
        {"sem schemas", [this] { SetCfgText(*conexao, Cfg::NFe_pastaSchemas, Arquivo(QStringLiteral("x"))); },
         toEmissao, "Informe a pasta dos schemas da NFe."},
        // An empty setting means the package that comes with the program, in its data folder.
        {"schemas do programa",
         [this] {
             SetCfgText(*conexao, Cfg::NFe_pastaSchemas, QString());
             qputenv("KELMORA_DATA_DIR",
                     QDir(NotaTeste::PastaSchemas() + QStringLiteral("/../../..")).absolutePath().toUtf8());
         },
         toEmissao, ""},
        {"programa sem schemas",
         [this] {
             SetCfgText(*conexao, Cfg::NFe_pastaSchemas, QString());
             qputenv("KELMORA_DATA_DIR", Arquivo(QStringLiteral("Enviadas")).toUtf8());
         },
         toEmissao, "Informe a pasta dos schemas da NFe."},
        {"arquivo vazio", [this] { SetCfgText(*conexao, Cfg::NFe_CaminhoCertificado, QString()); }, toDownload,
         "Selecione o caminho do certificado em Manutenção >> Configurações >> NF-e"},
        {"série vazia", [this] { SetCfgInt(*conexao, Cfg::NFe_TipoCertificado, 1); }, toEmissao,
         "Selecione um certificado em Manutenção >> Configurações >> NF-e"},
        {"só e-mail não confere", [this] { Empresa.Retorno.clear(); }, toEnvioEmail, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TearDown();
        SetUp();
        qunsetenv("KELMORA_DATA_DIR");
        c.preparar();
        try {
            TEmissorNFe *e = TEmissorNFeFactory::GetEmissorNFe(toNFe, *conexao, c.operacao);
            EXPECT_STREQ(c.mensagem, "");
            EXPECT_TRUE(dynamic_cast<TEmissorACBrNFe *>(e));
        } catch (const Exception &ex) {
            EXPECT_EQ(ex.message(),
                      QStringLiteral("TEmissorNFeFactory.GetEmissorNFe: ") + QString::fromUtf8(c.mensagem));
        }
    }
    qunsetenv("KELMORA_DATA_DIR");
}

TEST_F(EmissorProprioFixture, EnviarConfereOsArgumentosAntesDeTudo)
{
    struct Case
    {
        const char *nome;
        int lote;
        bool comNota;
        const char *mensagem;
    };
    const Case cases[] = {
        {"lote 0", 0, true, "Informe o número do lote."},
        {"lote negativo", -3, true, "Informe o número do lote."},
        {"sem nota", 1, false, "Adicione no mínimo uma NF-e"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TEmissorACBrNFe *e = c.comNota ? ComNota() : Proprio();
        ASSERT_TRUE(e);
        if (!c.comNota) {
            e->GetACBrNFe()->NotasFiscais.clear();
        }
        const TReturnBoolean r = e->Enviar(c.lote, false, true);
        EXPECT_TRUE(r.HasError);
        EXPECT_FALSE(r.Value);
        EXPECT_EQ(r.Mensage, QString::fromUtf8(c.mensagem));
    }
    // Nothing was signed, written or sent.
    EXPECT_TRUE(sefaz->servidor.Pedidos().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Arquivo(QStringLiteral("Enviadas/11222333000181"))));
}

TEST_F(EmissorProprioFixture, EnviaSincronoOuConsultaOLoteConformeAUF)
{
    struct Case
    {
        const char *uf;
        bool sincrono;
        const char *indSinc;
        int consultasLote; // polls of the batch answer (105 first, then 104)
    };
    const Case cases[] = {
        {"PR", true, "1", 0}, {"PR", false, "0", 2}, {"SP", true, "0", 2}, {"GO", true, "0", 2}, {"BA", true, "0", 2},
    };
    int numero = 400;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.uf) + (c.sincrono ? " síncrono" : " assíncrono"));
        Empresa.UF = QString::fromLatin1(c.uf);
        TEmissorACBrNFe *e = ComNota(toNFe, ++numero);
        ASSERT_TRUE(e);
        const QString chave = e->GetACBrNFe()->NotasFiscais.first().Chave();
        if (*c.indSinc == '0') {
            sefaz->Roteiro("nfeAutorizacaoLote", {Acao::Lote103});
            sefaz->Roteiro("nfeRetAutorizacaoLote", {Acao::Processando});
        }
        pausas.clear();
        const int antes = sefaz->Pedidos("nfeRetAutorizacaoLote").size();
        const TReturnBoolean r = e->Enviar(1, false, c.sincrono);
        EXPECT_FALSE(r.HasError) << r.Mensage.toStdString();
        EXPECT_TRUE(r.Value);
        EXPECT_EQ(sefaz->sincronos.last(), QByteArray(c.indSinc));
        EXPECT_EQ(sefaz->Pedidos("nfeRetAutorizacaoLote").size() - antes, c.consultasLote);
        if (c.consultasLote) {
            // The wait before the first poll (the authority's tMed of 2 s is longer than the
            // setting's 1.5 s), then the interval between polls.
            EXPECT_EQ(pausas, (QList<int>{2000, 700}));
        }
        EXPECT_TRUE(QFileInfo::exists(Arquivada(chave)));
        // Authorised, the mark stays until the movement is in effect.
        EXPECT_TRUE(QFileInfo::exists(Pendente(chave)));
        e->EsquecerEnvio(chave);
        const QByteArray arquivado = LerArquivo(Arquivada(chave));
        EXPECT_TRUE(arquivado.contains("<nfeProc"));
        EXPECT_TRUE(arquivado.contains("<nProt>135240000000077</nProt>"));
        EXPECT_TRUE(VerificarAssinaturaNFe(arquivado, QStringLiteral("infNFe")).Valida);
        EXPECT_EQ(RegrasNFeTeste::ConferirAutorizada(arquivado), QStringList());
    }
    EXPECT_EQ(sefaz->Problemas(), QStringList());
}

TEST_F(EmissorProprioFixture, LoteQueNaoSaiDoProcessamentoFicaPendente)
{
    Empresa.UF = QStringLiteral("SP");
    TEmissorACBrNFe *e = ComNota();
    ASSERT_TRUE(e);
    const QString chave = e->GetACBrNFe()->NotasFiscais.first().Chave();
    sefaz->Roteiro("nfeAutorizacaoLote", {Acao::Lote103});
    sefaz->Roteiro("nfeRetAutorizacaoLote", {Acao::Processando, Acao::Processando, Acao::Processando});
    const TReturnBoolean r = e->Enviar(1, false, true);
    EXPECT_TRUE(r.HasError);
    EXPECT_FALSE(r.Value);
    // The authority's tMed of 2 s lengthens the 1.5 s wait; then the interval between polls.
    EXPECT_EQ(pausas, (QList<int>{2000, 700, 700}));
    EXPECT_TRUE(QFileInfo::exists(Pendente(chave)));
    EXPECT_FALSE(QFileInfo::exists(Arquivada(chave)));
    // The next send asks first; the authority does not know the note, so the same bytes go again.
    e = ComNota();
    const TReturnBoolean segundo = e->Enviar(1, false, true);
    EXPECT_FALSE(segundo.HasError) << segundo.Mensage.toStdString();
    EXPECT_EQ(sefaz->Pedidos("nfeConsultaNF").size(), 1);
    const auto envios = sefaz->Pedidos("nfeAutorizacaoLote");
    ASSERT_EQ(envios.size(), 2);
    EXPECT_EQ(envios[0].Mensagem, envios[1].Mensagem);
    EXPECT_TRUE(QFileInfo::exists(Pendente(chave))) << "kept until the movement is in effect";
    e->EsquecerEnvio(chave);

    // Without the adjustment the setting's wait stands.
    SetCfgBool(*conexao, Cfg::NFe_AjustarAguardarEmissao, false);
    e = ComNota(toNFe, 322);
    sefaz->Roteiro("nfeAutorizacaoLote", {Acao::Lote103});
    pausas.clear();
    const TReturnBoolean terceiro = e->Enviar(1, false, true);
    EXPECT_FALSE(terceiro.HasError) << terceiro.Mensage.toStdString();
    EXPECT_EQ(pausas, (QList<int>{1500}));
}

TEST_F(EmissorProprioFixture, RespostasDoEnvio)
{
    struct Case
    {
        const char *nome;
        std::initializer_list<Acao> envio;
        std::initializer_list<Acao> consulta;
        bool autorizada;
        bool pendente;
        bool duplicidade;
        const char *inicioMensagem;
    };
    const Case cases[] = {
        // Authorised, the mark stays until the movement is in effect.
        {"autorizada", {Acao::Padrao}, {}, true, true, false, "Autorizado o uso da NF-e"},
        {"denegada", {Acao::Denegada}, {}, false, false, false, "302 - Uso Denegado"},
        {"duplicidade que a consulta não resolve", {Acao::Duplicidade}, {Acao::Padrao}, false, true, true, "204 - "},
        {"HTTP 500", {Acao::Http500}, {}, false, true, false, "A NFe foi enviada, mas a resposta da SEFAZ não chegou"},
        {"silêncio além do tempo",
         {Acao::Silencio},
         {},
         false,
         true,
         false,
         "A NFe foi enviada, mas a resposta da SEFAZ não chegou"},
    };
    int numero = 500;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        Empresa.UF = QStringLiteral("PR");
        TEmissorACBrNFe *e = ComNota(toNFe, ++numero);
        ASSERT_TRUE(e);
        const QString chave = e->GetACBrNFe()->NotasFiscais.first().Chave();
        sefaz->Roteiro("nfeAutorizacaoLote", c.envio);
        sefaz->Roteiro("nfeConsultaNF", c.consulta);
        const TReturnBoolean r = e->Enviar(1, false, true);
        EXPECT_EQ(r.Value, c.autorizada) << r.Mensage.toStdString();
        EXPECT_EQ(r.HasError, !c.autorizada);
        EXPECT_EQ(QFileInfo::exists(Pendente(chave)), c.pendente);
        EXPECT_EQ(QFileInfo::exists(Arquivada(chave)), c.autorizada);
        EXPECT_EQ(e->DuplicidadeNFe(), c.duplicidade);
        const QString prefixo = QString::fromUtf8(c.inicioMensagem);
        EXPECT_EQ(r.Mensage.left(prefixo.size()), prefixo) << r.Mensage.toStdString();
    }
    EXPECT_EQ(sefaz->Problemas(), QStringList());
}

TEST_F(EmissorProprioFixture, RespostaDerrubadaNaoPerdeANota)
{
    Empresa.UF = QStringLiteral("PR");
    TEmissorACBrNFe *e = ComNota();
    ASSERT_TRUE(e);
    const QString chave = e->GetACBrNFe()->NotasFiscais.first().Chave();
    sefaz->Roteiro("nfeAutorizacaoLote", {Acao::AutorizarEDerrubar});
    const TReturnBoolean r = e->Enviar(1, false, true);
    EXPECT_TRUE(r.HasError);
    EXPECT_FALSE(r.Value);
    // The signed note was in the archive before the first byte left, and is still there.
    ASSERT_TRUE(QFileInfo::exists(Pendente(chave)));
    const QByteArray pendente = LerArquivo(Pendente(chave));
    EXPECT_TRUE(VerificarAssinaturaNFe(pendente, QStringLiteral("infNFe")).Valida);
    EXPECT_TRUE(sefaz->Pedidos("nfeAutorizacaoLote").first().Mensagem.contains(pendente.mid(pendente.indexOf("<NFe"))));
    EXPECT_FALSE(QFileInfo::exists(Arquivada(chave)));

    // The next Enviar of that key (the note loaded again from the builder's file) consults.
    e = ComNota();
    const TReturnBoolean segundo = e->Enviar(1, false, true);
    EXPECT_FALSE(segundo.HasError) << segundo.Mensage.toStdString();
    EXPECT_TRUE(segundo.Value);
    EXPECT_EQ(sefaz->Pedidos("nfeConsultaNF").size(), 1);
    EXPECT_EQ(sefaz->Pedidos("nfeAutorizacaoLote").size(), 1);
    EXPECT_EQ(sefaz->Autorizacoes(), 1);
    EXPECT_TRUE(QFileInfo::exists(Pendente(chave))) << "kept until the movement is in effect";
    const QByteArray arquivado = LerArquivo(Arquivada(chave));
    EXPECT_TRUE(arquivado.contains("<nfeProc"));
    EXPECT_TRUE(arquivado.contains("<nProt>135240000000077</nProt>"));
    EXPECT_TRUE(VerificarAssinaturaNFe(arquivado, QStringLiteral("infNFe")).Valida);
    // Authorised after the consultation: the protocol is of this very key.
    EXPECT_EQ(RegrasNFeTeste::ConferirAutorizada(arquivado), QStringList());
    EXPECT_EQ(sefaz->Problemas(), QStringList());
}

TEST_F(EmissorProprioFixture, TempoEsgotadoE217ReenviaOsMesmosBytes)
{
    Empresa.UF = QStringLiteral("PR");
    TEmissorACBrNFe *e = ComNota();
    ASSERT_TRUE(e);
    const QString chave = e->GetACBrNFe()->NotasFiscais.first().Chave();
    sefaz->Roteiro("nfeAutorizacaoLote", {Acao::Silencio});
    EXPECT_TRUE(e->Enviar(1, false, true).HasError);
    ASSERT_TRUE(QFileInfo::exists(Pendente(chave)));
    e = ComNota();
    const TReturnBoolean r = e->Enviar(1, false, true);
    EXPECT_FALSE(r.HasError) << r.Mensage.toStdString();
    const auto envios = sefaz->Pedidos("nfeAutorizacaoLote");
    ASSERT_EQ(envios.size(), 2);
    EXPECT_EQ(envios[0].Mensagem, envios[1].Mensagem);
    EXPECT_EQ(sefaz->Pedidos("nfeConsultaNF").size(), 1);
    EXPECT_EQ(sefaz->Autorizacoes(), 1);
}

TEST_F(EmissorProprioFixture, CertificadoConferidoAntesDeAssinar)
{
    QString erro;
    auto a1 = TCertificadoNFe::DeArquivo(PkiTeste::Arquivo(QStringLiteral("a1.pfx")), PkiTeste::Senha(), erro);
    ASSERT_TRUE(a1);
    struct Case
    {
        const char *nome;
        const char *arquivo;
        QDateTime agora;
        const char *inicioMensagem;
        bool aviso;
    };
    const Case cases[] = {
        {"vencido", "a1.pfx", a1->ValidoAte().addDays(1), "O certificado digital está vencido", false},
        {"de outra empresa", "a1-outro.pfx", QDateTime(), "O certificado digital não é da empresa", false},
        {"senha errada", "a1-alfa.pfx", QDateTime(), "", false},
        {"perto do vencimento", "a1.pfx", a1->ValidoAte().addDays(-5), "Autorizado", true},
    };
    int numero = 600;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        Empresa.UF = QStringLiteral("PR");
        SetCfgText(*conexao, Cfg::NFe_CaminhoCertificado, PkiTeste::Arquivo(QString::fromLatin1(c.arquivo)));
        SetCfgText(*conexao, Cfg::NFe_SenhaCertificado,
                   QString::fromLatin1(c.arquivo) == QLatin1String("a1-alfa.pfx") ? QStringLiteral("errada")
                                                                                  : PkiTeste::Senha());
        const QDateTime agora = c.agora;
        TEmissorACBrNFe::SetAgora(agora.isValid() ? TEmissorACBrNFe::TAgora([agora] { return agora; })
                                                  : TEmissorACBrNFe::TAgora());
        presenter->shown.clear();
        const int antes = sefaz->Pedidos("nfeAutorizacaoLote").size();
        TEmissorACBrNFe *e = ComNota(toNFe, ++numero);
        ASSERT_TRUE(e);
        const TReturnBoolean r = e->Enviar(1, false, true);
        if (*c.inicioMensagem == 0) {
            EXPECT_EQ(r.Mensage, QStringLiteral("A senha do certificado está incorreta."));
        } else {
            const QString prefixo = QString::fromUtf8(c.inicioMensagem);
            EXPECT_EQ(r.Mensage.left(prefixo.size()), prefixo) << r.Mensage.toStdString();
        }
        EXPECT_EQ(sefaz->Pedidos("nfeAutorizacaoLote").size() - antes, c.aviso ? 1 : 0);
        EXPECT_EQ(presenter->shown.size(), c.aviso ? 1 : 0);
        if (c.aviso && !presenter->shown.isEmpty()) {
            EXPECT_TRUE(
                presenter->shown.first().text.startsWith(QStringLiteral("O certificado digital vence em 5 dia(s)")));
        }
        // Neither the password nor anything of the key reaches a message.
        EXPECT_FALSE(r.Mensage.contains(PkiTeste::Senha()));
    }
}

TEST_F(EmissorProprioFixture, CertificadoDaPastaPeloNumeroDeSerie)
{
    QDir().mkpath(Arquivo(QStringLiteral("certificados")));
    for (const char *n : {"a1-outro.pfx", "a1.pfx"}) {
        ASSERT_TRUE(QFile::copy(PkiTeste::Arquivo(QString::fromLatin1(n)),
                                Arquivo(QStringLiteral("certificados/") + QString::fromLatin1(n))));
    }
    QString erro;
    auto a1 = TCertificadoNFe::DeArquivo(PkiTeste::Arquivo(QStringLiteral("a1.pfx")), PkiTeste::Senha(), erro);
    ASSERT_TRUE(a1);
    SetCfgInt(*conexao, Cfg::NFe_TipoCertificado, 1);
    SetCfgText(*conexao, Cfg::NFe_numeroSerieCertificado, a1->NumeroSerie());
    SetCfgText(*conexao, Cfg::NFe_PastaCertificados, Arquivo(QStringLiteral("certificados")));
    Empresa.UF = QStringLiteral("PR");
    TEmissorACBrNFe *e = ComNota();
    ASSERT_TRUE(e);
    const TReturnBoolean r = e->Enviar(1, false, true);
    EXPECT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ(sefaz->Problemas(), QStringList());
}

TEST_F(EmissorProprioFixture, VerificarNFe)
{
    Empresa.UF = QStringLiteral("PR");
    struct Case
    {
        const char *nome;
        bool enviarAntes;
        Acao consulta;
        bool hasError;
        bool value;
    };
    const Case cases[] = {
        {"desconhecida (217)", false, Acao::Padrao, false, false},
        {"autorizada", true, Acao::Padrao, false, true},
        {"outra rejeição", false, Acao::Rejeicao656, true, false},
    };
    int numero = 700;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TEmissorACBrNFe *e = ComNota(toNFe, ++numero);
        ASSERT_TRUE(e);
        const QString chave = e->GetACBrNFe()->NotasFiscais.first().Chave();
        if (c.enviarAntes) {
            ASSERT_FALSE(e->Enviar(1, false, true).HasError);
            QFile::remove(Arquivada(chave));
            e = ComNota(toNFe, numero);
        }
        sefaz->Roteiro("nfeConsultaNF", {c.consulta});
        const TReturnBoolean r = e->VerificarNFe();
        EXPECT_EQ(r.HasError, c.hasError) << r.Mensage.toStdString();
        EXPECT_EQ(r.Value, c.value);
        EXPECT_EQ(e->GetACBrNFe()->NotasFiscais.first().Protocolo.has_value(), c.value);
        // Consulting never archives: only the caller's GravarXML after Value true does.
        EXPECT_FALSE(QFileInfo::exists(Arquivada(chave)));
    }
}

TEST_F(EmissorProprioFixture, CancelamentoECartaDeCorrecao)
{
    Empresa.UF = QStringLiteral("PR");
    TEmissorACBrNFe *e = ComNota();
    ASSERT_TRUE(e);
    ASSERT_FALSE(e->Enviar(1, false, true).HasError);
    const QString chave = e->GetACBrNFe()->NotasFiscais.first().Chave();
    struct Case
    {
        const char *nome;
        bool cancelamento;
        int seq;
        QString texto;
        Acao resposta;
        int value;
        bool hasError;
        const char *mensagem;
        bool enviado;
        const char *erroSchema = nullptr; // the schema's element named after the message's start
    };
    const char *const foraDoSchema =
        "O evento de cancelamento não passou na validação do schema envEventoCancNFe_v1.00.xsd e não foi enviado:\r";
    const Case cases[] = {
        {"motivo de 14", true, 1, QString(14, QLatin1Char('a')), Acao::Padrao, -1, true,
         "O motivo para cancelamento da NFe deve ter no mínimo 15 caracteres.", false},
        // xJust holds at most 255 characters (leiauteEventoCancNFe_v1.00): refused before it leaves.
        {"motivo de 2000 fora do schema", true, 1, QString(2000, QLatin1Char('a')), Acao::Padrao, -1, true,
         foraDoSchema, false, "xJust"},
        {"cancelada", true, 1, QStringLiteral("Venda desfeita pelo cliente"), Acao::Padrao, 135, false,
         "Evento registrado e vinculado a NF-e", true},
        {"cancelada fora do prazo", true, 1, QStringLiteral("Venda desfeita pelo cliente"), Acao::Cancelada155, 155,
         false, "Evento registrado e vinculado a NF-e", true},
        {"cancelamento recusado", true, 1, QStringLiteral("Venda desfeita pelo cliente"), Acao::Rejeicao656, 573, true,
         "Evento registrado e vinculado a NF-e", true},
        {"CC-e sequência 0", false, 0, QStringLiteral("Correção do endereço de entrega"), Acao::Padrao, -1, true,
         "O número seguencial de evento deve ser maior ou igual a um.", false},
        {"CC-e texto curto", false, 1, QStringLiteral("curto"), Acao::Padrao, -1, true,
         "O texto deve conter no mínimo 15 e no máximo 1000 caracteres.", false},
        {"CC-e texto de 1001", false, 1, QString(1001, QLatin1Char('b')), Acao::Padrao, -1, true,
         "O texto deve conter no mínimo 15 e no máximo 1000 caracteres.", false},
        {"CC-e registrada", false, 2, QStringLiteral("Correção do endereço de entrega: número 50"), Acao::Padrao, 135,
         false, "Evento registrado e vinculado a NF-e", true},
        {"CC-e com 155 não vale", false, 3, QStringLiteral("Correção do endereço de entrega: número 50"),
         Acao::Cancelada155, 155, true, "Evento registrado e vinculado a NF-e", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(e->CarregarPelaChave(txNFe, chave, QString()).Value);
        if (c.resposta != Acao::Padrao) {
            sefaz->Roteiro("nfeRecepcaoEvento", {c.resposta});
        }
        const int antes = sefaz->Pedidos("nfeRecepcaoEvento").size();
        const TReturnInteger r = c.cancelamento ? e->CancelarNFe(c.texto) : e->CartaCorrecaoEletronica(c.seq, c.texto);
        EXPECT_EQ(r.Value, c.value);
        EXPECT_EQ(r.HasError, c.hasError);
        if (c.erroSchema) {
            EXPECT_TRUE(r.Mensage.startsWith(QString::fromUtf8(c.mensagem))) << r.Mensage.toStdString();
            EXPECT_TRUE(r.Mensage.contains(QLatin1String(c.erroSchema))) << r.Mensage.toStdString();
            EXPECT_FALSE(QFileInfo::exists(Arquivada(chave, "NFe", "-110111-01-evento-pendente.xml")));
        } else {
            EXPECT_EQ(r.Mensage, QString::fromUtf8(c.mensagem));
        }
        EXPECT_EQ(sefaz->Pedidos("nfeRecepcaoEvento").size() - antes, c.enviado ? 1 : 0);
        if (!r.HasError) {
            const TTipoEventoNFe tipo = c.cancelamento ? TTipoEventoNFe::Cancelamento : TTipoEventoNFe::CCe;
            ASSERT_TRUE(e->GravarEvento(tipo, QString()));
            const QByteArray ev =
                LerArquivo(Arquivada(chave, "NFe", c.cancelamento ? "-eve-canc.xml" : "-eve-cce.xml"));
            EXPECT_TRUE(ev.contains("<procEventoNFe"));
            EXPECT_TRUE(VerificarAssinaturaNFe(ev, QStringLiteral("infEvento")).Valida);
        }
    }
    const auto eventos = sefaz->Pedidos("nfeRecepcaoEvento");
    EXPECT_TRUE(eventos.first().Mensagem.contains("<nProt>135240000000077</nProt>"));
    EXPECT_TRUE(eventos.last().Mensagem.contains("<nSeqEvento>3</nSeqEvento>"));
    EXPECT_EQ(sefaz->Problemas(), QStringList());
}

// The cancellation registered and its answer dropped: the request was in the archive before it
// left; the next attempt asks by key (no answer: nothing sent) and takes the registered event
// with its protocol without sending it again; a workstation without the pending file sends,
// is told of the duplicate and asks by key too. The authority holds one cancellation.
TEST_F(EmissorProprioFixture, CancelamentoSemRespostaPerguntaPelaChaveAntesDeReenviar)
{
    Empresa.UF = QStringLiteral("PR");
    sefaz->RegistrarEventos = true;
    TEmissorACBrNFe *e = ComNota();
    ASSERT_TRUE(e);
    ASSERT_FALSE(e->Enviar(1, false, true).HasError);
    const QString chave = e->GetACBrNFe()->NotasFiscais.first().Chave();
    const QString motivo = QStringLiteral("Venda desfeita pelo cliente");
    const QString pendente = Arquivada(chave, "NFe", "-110111-01-evento-pendente.xml");
    ASSERT_TRUE(e->CarregarPelaChave(txNFe, chave, QString()).Value);
    sefaz->Roteiro("nfeRecepcaoEvento", {Acao::AutorizarEDerrubar});
    TReturnInteger r = e->CancelarNFe(motivo);
    EXPECT_TRUE(r.HasError);
    EXPECT_TRUE(r.Mensage.startsWith(QStringLiteral("O evento foi enviado, mas a resposta da SEFAZ não chegou.")))
        << r.Mensage.toStdString();
    ASSERT_TRUE(QFileInfo::exists(pendente));
    const QByteArray guardado = LerArquivo(pendente);
    EXPECT_TRUE(
        sefaz->Pedidos("nfeRecepcaoEvento").first().Mensagem.contains(guardado.mid(guardado.indexOf("<evento"))));

    // The consultation does not answer: nothing is sent, the request stays pending.
    sefaz->Roteiro("nfeConsultaNF", {Acao::Http500});
    ASSERT_TRUE(e->CarregarPelaChave(txNFe, chave, QString()).Value);
    r = e->CancelarNFe(motivo);
    EXPECT_TRUE(r.HasError);
    EXPECT_TRUE(r.Mensage.startsWith(QStringLiteral("O evento da NFe ") + chave + QStringLiteral(" foi enviado antes")))
        << r.Mensage.toStdString();
    EXPECT_EQ(sefaz->Pedidos("nfeRecepcaoEvento").size(), 1);
    EXPECT_TRUE(QFileInfo::exists(pendente));

    // It answers with the cancellation registered: taken with its protocol, not sent again.
    ASSERT_TRUE(e->CarregarPelaChave(txNFe, chave, QString()).Value);
    r = e->CancelarNFe(motivo);
    EXPECT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ(r.Value, 135);
    EXPECT_EQ(sefaz->Pedidos("nfeRecepcaoEvento").size(), 1);
    EXPECT_EQ(sefaz->Pedidos("nfeConsultaNF").size(), 2);
    EXPECT_FALSE(QFileInfo::exists(pendente));
    ASSERT_EQ(e->GetACBrNFe()->Eventos.size(), 1);
    ASSERT_TRUE(e->GetACBrNFe()->Eventos.first().Retorno);
    EXPECT_EQ(e->GetACBrNFe()->Eventos.first().Retorno->nProt, QStringLiteral("135240000000088"));
    EXPECT_EQ(e->GetACBrNFe()->Eventos.first().Retorno->chNFe, chave);
    ASSERT_TRUE(e->GravarEvento(TTipoEventoNFe::Cancelamento, QString()));
    const QByteArray arquivado = LerArquivo(Arquivada(chave, "NFe", "-eve-canc.xml"));
    EXPECT_TRUE(arquivado.contains("<procEventoNFe"));
    EXPECT_TRUE(arquivado.contains("<nProt>135240000000088</nProt>"));
    EXPECT_TRUE(VerificarAssinaturaNFe(arquivado, QStringLiteral("infEvento")).Valida);

    // Another workstation, without the pending file, sends: the duplicate sends it to the consultation.
    ASSERT_TRUE(e->CarregarPelaChave(txNFe, chave, QString()).Value);
    r = e->CancelarNFe(QStringLiteral("Outro motivo de outra estacao"));
    EXPECT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ(e->GetACBrNFe()->Eventos.first().xJust, motivo);
    EXPECT_EQ(sefaz->Pedidos("nfeRecepcaoEvento").size(), 2);
    EXPECT_EQ(sefaz->Pedidos("nfeConsultaNF").size(), 3);
    EXPECT_FALSE(QFileInfo::exists(pendente));
    EXPECT_EQ(sefaz->Problemas(), QStringList());
}

// Correction letters whose answers were lost keep their sequence: a registered one is taken from
// the consultation, an unregistered one goes again with the same bytes, and a retry with another
// text is told the text the authority holds for that sequence.
TEST_F(EmissorProprioFixture, CartaDeCorrecaoSemRespostaNaoGastaOutraSequencia)
{
    Empresa.UF = QStringLiteral("PR");
    sefaz->RegistrarEventos = true;
    TEmissorACBrNFe *e = ComNota();
    ASSERT_TRUE(e);
    ASSERT_FALSE(e->Enviar(1, false, true).HasError);
    const QString chave = e->GetACBrNFe()->NotasFiscais.first().Chave();
    const QString texto = QStringLiteral("Correção do endereço de entrega: número 50");
    const QString outro = QStringLiteral("Correção do endereço de entrega: número 52");
    struct Case
    {
        const char *nome;
        int seq;
        Acao primeira;   // the first send's fate
        bool mesmoTexto; // the retry with the same text
        int envios;      // sends of the retry
    };
    const Case cases[] = {
        {"registrada e derrubada", 1, Acao::AutorizarEDerrubar, true, 0},
        {"sem resposta e não registrada", 2, Acao::Silencio, true, 1},
        {"registrada e outro texto na nova tentativa", 3, Acao::AutorizarEDerrubar, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(e->CarregarPelaChave(txNFe, chave, QString()).Value);
        sefaz->Roteiro("nfeRecepcaoEvento", {c.primeira});
        const int antes = sefaz->Pedidos("nfeRecepcaoEvento").size();
        EXPECT_TRUE(e->CartaCorrecaoEletronica(c.seq, texto).HasError);
        const QString pendente = Arquivada(
            chave, "NFe",
            QStringLiteral("-110110-%1-evento-pendente.xml").arg(c.seq, 2, 10, QLatin1Char('0')).toUtf8().constData());
        ASSERT_TRUE(QFileInfo::exists(pendente));
        ASSERT_TRUE(e->CarregarPelaChave(txNFe, chave, QString()).Value);
        const TReturnInteger r = e->CartaCorrecaoEletronica(c.seq, c.mesmoTexto ? texto : outro);
        EXPECT_FALSE(r.HasError) << r.Mensage.toStdString();
        EXPECT_EQ(r.Value, 135);
        const auto envios = sefaz->Pedidos("nfeRecepcaoEvento");
        ASSERT_EQ(envios.size() - antes, 1 + c.envios);
        if (c.envios) {
            EXPECT_EQ(envios[antes].Mensagem, envios.last().Mensagem);
        }
        EXPECT_FALSE(QFileInfo::exists(pendente));
        ASSERT_EQ(e->GetACBrNFe()->Eventos.size(), 1);
        const TEventoNFe &ev = e->GetACBrNFe()->Eventos.first();
        EXPECT_EQ(ev.nSeqEvento, c.seq);
        // As it went: without accents.
        EXPECT_EQ(ev.xCorrecao, QStringLiteral("Correcao do endereco de entrega: numero 50"));
        ASSERT_TRUE(ev.Retorno);
        EXPECT_EQ(ev.Retorno->nSeqEvento.toInt(), c.seq);
    }
    EXPECT_EQ(sefaz->Problemas(), QStringList());
}

TEST_F(EmissorProprioFixture, InutilizacaoEStatusDoServico)
{
    Empresa.UF = QStringLiteral("PR");
    TEmissorACBrNFe *e = Proprio();
    ASSERT_TRUE(e);
    struct Case
    {
        const char *nome;
        QString cnpj, justificativa;
        int modelo, serie, inicial, final_;
        Acao resposta;
        bool hasError;
        const char *mensagem;
    };
    const QString j = QStringLiteral("Numeração pulada por falha do sistema");
    const QString cnpj = QStringLiteral("11222333000181");
    const Case cases[] = {
        {"sem CNPJ", QString(), j, 55, 1, 10, 12, Acao::Padrao, true, "Informe o CNPJ."},
        {"sem justificativa", cnpj, QString(), 55, 1, 10, 12, Acao::Padrao, true, "Informe a Justificativa."},
        {"modelo 54", cnpj, j, 54, 1, 10, 12, Acao::Padrao, true, "Informe o Modelo."},
        {"série -1", cnpj, j, 55, -1, 10, 12, Acao::Padrao, true, "Informe a Série."},
        {"inicial 0", cnpj, j, 55, 1, 0, 12, Acao::Padrao, true, "Informe o número inicial."},
        {"final 0", cnpj, j, 55, 1, 10, 0, Acao::Padrao, true, "Informe o número final."},
        {"homologada", cnpj, j, 55, 1, 10, 12, Acao::Padrao, false, ""},
        {"NFC-e homologada", cnpj, j, 65, 2, 1, 1, Acao::Padrao, false, ""},
        {"recusada", cnpj, j, 55, 1, 10, 12, Acao::Rejeicao656, true, "Rejeicao: Um numero da faixa ja foi utilizado"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        if (c.resposta != Acao::Padrao) {
            sefaz->Roteiro("nfeInutilizacaoNF", {c.resposta});
        }
        const TReturnBoolean r =
            e->InutilizarSequencia(c.cnpj, c.justificativa, c.modelo, c.serie, c.inicial, c.final_);
        EXPECT_EQ(r.HasError, c.hasError);
        EXPECT_EQ(r.Value, !c.hasError);
        EXPECT_EQ(r.Mensage, QString::fromUtf8(c.mensagem));
    }
    EXPECT_EQ(sefaz->Pedidos("nfeInutilizacaoNF").size(), 3);

    const TReturnBoolean ok = e->ConsultaServico();
    EXPECT_FALSE(ok.HasError);
    EXPECT_TRUE(ok.Value);
    sefaz->Roteiro("nfeStatusServicoNF", {Acao::Rejeicao656});
    const TReturnBoolean parado = e->ConsultaServico();
    EXPECT_TRUE(parado.HasError);
    EXPECT_EQ(parado.Mensage, QStringLiteral("Servico Paralisado Momentaneamente"));
    EXPECT_EQ(sefaz->Problemas(), QStringList());
}

TEST_F(EmissorProprioFixture, NFCeGanhaQRCodeDepoisDaAssinatura)
{
    Empresa.UF = QStringLiteral("SP");
    TEmissorACBrNFe *e = ComNota(toNFCe, 88);
    ASSERT_TRUE(e);
    const QString chave = e->GetACBrNFe()->NotasFiscais.first().Chave();
    const TReturnBoolean r = e->Enviar(1, false, true);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    const TNotaNFe &nota = e->GetACBrNFe()->NotasFiscais.first();
    const QString qr = nota.Raiz.Valor(QStringLiteral("infNFeSupl/qrCode"));
    const QString base = chave + QStringLiteral("|2|2|1");
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash((base + Empresa.CSC).toUtf8(), QCryptographicHash::Sha1).toHex().toUpper());
    EXPECT_EQ(qr, QStringLiteral("https://nfce.exemplo.invalid/qrcode?p=") + base + QLatin1Char('|') + hash);
    EXPECT_EQ(nota.Raiz.Valor(QStringLiteral("infNFeSupl/urlChave")),
              QStringLiteral("https://nfce.exemplo.invalid/consulta"));
    EXPECT_FALSE(qr.contains(Empresa.CSC));
    const QByteArray arquivado = LerArquivo(Arquivada(chave, "NFCe"));
    EXPECT_TRUE(VerificarAssinaturaNFe(arquivado, QStringLiteral("infNFe")).Valida);
    EXPECT_LT(arquivado.indexOf("<infNFeSupl>"), arquivado.indexOf("<Signature"));
    EXPECT_EQ(sefaz->Problemas(), QStringList());

    // Offline (contingency form 9): the day, the total and the digest in hexadecimal join in.
    TNotaNFe offline = nota;
    offline.InfNFe().Filho(QStringLiteral("ide"))->Definir(QStringLiteral("tpEmis"), QStringLiteral("9"), QString());
    const QString digest = offline.Raiz.Valor(QStringLiteral("Signature/SignedInfo/Reference/DigestValue"));
    ASSERT_FALSE(digest.isEmpty());
    const QString vNF = offline.InfNFe().Valor(QStringLiteral("total/ICMSTot/vNF"));
    const QString p = chave + QStringLiteral("|2|2|15|") + vNF + QLatin1Char('|') +
                      QString::fromLatin1(digest.toLatin1().toHex()) + QStringLiteral("|1");
    const QString h = QString::fromLatin1(
        QCryptographicHash::hash((p + Empresa.CSC).toUtf8(), QCryptographicHash::Sha1).toHex().toUpper());
    EXPECT_EQ(TEmissorACBrNFe::QRCodeNFCe(offline, QStringLiteral("https://q"), Empresa.IdToken, Empresa.CSC),
              QStringLiteral("https://q?p=") + p + QLatin1Char('|') + h);
}

// The code the QR code's hash takes: the protected setting; while none is stored, the company
// row's old copy (what the program loaded into the company record).
TEST_F(EmissorProprioFixture, OQRCodeLevaOCodigoProtegidoOuOAntigoDaEmpresa)
{
    Empresa.UF = QStringLiteral("SP");
    struct Caso
    {
        const char *nome;
        const char *protegido; // the setting, empty for none
        const char *daEmpresa; // the company record's old copy
        const char *esperado;
    };
    const Caso casos[] = {
        {"only the company row", "", "CSC-DA-LINHA-0001", "CSC-DA-LINHA-0001"},
        {"moved: the row emptied", "CSC-PROTEGIDO-0002", "", "CSC-PROTEGIDO-0002"},
        {"the setting wins over a stale copy", "CSC-PROTEGIDO-0003", "CSC-VELHO", "CSC-PROTEGIDO-0003"},
    };
    int numero = 90;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        SetCfgText(*conexao, Cfg::NFCe_CSC, QString::fromLatin1(c.protegido));
        Empresa.CSC = QString::fromLatin1(c.daEmpresa);
        TEmissorACBrNFe *e = ComNota(toNFCe, ++numero);
        ASSERT_TRUE(e);
        EXPECT_EQ(QString::fromLatin1(c.esperado), e->GetACBrNFe()->Configuracoes.CSC);
        const QString chave = e->GetACBrNFe()->NotasFiscais.first().Chave();
        const TReturnBoolean r = e->Enviar(numero, false, true);
        ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
        const QString qr = e->GetACBrNFe()->NotasFiscais.first().Raiz.Valor(QStringLiteral("infNFeSupl/qrCode"));
        const QString base = chave + QStringLiteral("|2|2|1");
        const QString hash = QString::fromLatin1(
            QCryptographicHash::hash((base + QLatin1String(c.esperado)).toUtf8(), QCryptographicHash::Sha1)
                .toHex()
                .toUpper());
        EXPECT_EQ(qr, QStringLiteral("https://nfce.exemplo.invalid/qrcode?p=") + base + QLatin1Char('|') + hash);
    }
    EXPECT_EQ(sefaz->Problemas(), QStringList());
}

TEST_F(EmissorProprioFixture, SegundaOperacaoDuranteUmaChamadaERecusada)
{
    Empresa.UF = QStringLiteral("PR");
    TEmissorACBrNFe *e = ComNota();
    ASSERT_TRUE(e);
    // The status window lets events through while the note is on the wire: a click then.
    class Clique : public TStatusPresenter
    {
    public:
        explicit Clique(TEmissorACBrNFe *e) : m_e(e) {}
        void showStatus(const QString &, const QString &status) override
        {
            if (status == QStringLiteral("Enviando dados da NFe...") && !m_feito) {
                m_feito = true;
                Respostas << m_e->ConsultaServico().Mensage << m_e->Enviar(1, false, true).Mensage
                          << m_e->VerificarNFe().Mensage << m_e->CancelarNFe(QString(20, QLatin1Char('x'))).Mensage;
            }
        }
        void hideStatus() override {}
        void showProgress(const QString &, const QString &, const QString &, int) override {}
        void stepProgress(int) override {}
        void hideProgress() override {}
        QStringList Respostas;

    private:
        TEmissorACBrNFe *m_e;
        bool m_feito = false;
    };
    auto clique = std::make_unique<Clique>(e);
    Clique *c = clique.get();
    SetStatusPresenter(std::move(clique));
    const TReturnBoolean r = e->Enviar(1, false, true);
    const QStringList respostas = c->Respostas;
    SetStatusPresenter(nullptr);
    EXPECT_FALSE(r.HasError) << r.Mensage.toStdString();
    const QString ocupado = QStringLiteral("Aguarde o fim da operação em andamento com a SEFAZ.");
    EXPECT_EQ(respostas, (QStringList{ocupado, ocupado, ocupado,
                                      QStringLiteral("A NFe carregada não traz o protocolo de autorização.")}));
    EXPECT_EQ(sefaz->Pedidos("nfeAutorizacaoLote").size(), 1);
    EXPECT_TRUE(sefaz->Pedidos("nfeStatusServicoNF").isEmpty());
}

TEST_F(EmissorProprioFixture, CienciaEDownloadPeloAmbienteNacional)
{
    TEmissorACBrNFe *e = Proprio();
    ASSERT_TRUE(e);
    TNotaNFe nota = NotaTeste::Nota(55, 999);
    nota.Protocolo = NotaTeste::Protocolo(nota.Chave());
    sefaz->UltimoDocumentoBaixado = nota.GravarProc();
    const TReturnBoolean ciencia = e->ConfirmaDestNFe(nota.Chave());
    EXPECT_FALSE(ciencia.HasError) << ciencia.Mensage.toStdString();
    EXPECT_TRUE(ciencia.Value);
    const TReturnString baixado = e->DownloadNFe(nota.Chave());
    EXPECT_FALSE(baixado.HasError) << baixado.Mensage.toStdString();
    EXPECT_EQ(baixado.Value.toUtf8(), nota.GravarProc());
    sefaz->Roteiro("nfeDistDFeInteresse", {Acao::Documento137});
    const TReturnString nada = e->DownloadNFe(nota.Chave());
    EXPECT_TRUE(nada.HasError);
    EXPECT_EQ(nada.Mensage,
              QStringLiteral("Nenhum documento localizado, aguarde a Sefaz liberar o documento para download."));
    const auto pedidos = sefaz->Pedidos("nfeDistDFeInteresse");
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_EQ(pedidos.first().Caminho, QByteArray("/ws/NFeDistribuicaoDFe"));
    EXPECT_EQ(sefaz->Problemas(), QStringList());
}

namespace {

// A stored NFC-e movement (the counter sale's, paid in cash) built, checked, committed with its
// key, signed, sent and put into effect, on tables of the system's own definitions.
class EmissaoNFCeFixture : public NumeracaoTeste::Fixture
{
protected:
    QString schema() const override { return TestDb::Connection().database.toLower() + QStringLiteral("_emis"); }
    void prepare() override
    {
        CriarModeloTeste(schema(), [](TDB &db) {
            NumeracaoTeste::DefinirTabelas(db);
            DefContasCaixa(db);
            DefTipoPg(db);
            DefContas(db);
            DefNcm(db);
            DefSimp(db);
            DefPaises(db);
        });
    }
    void SetUp() override
    {
        NumeracaoTeste::Fixture::SetUp();
        if (!conexao) {
            return;
        }
        ASSERT_TRUE(pasta.isValid());
        qputenv("KELMORA_HOME", QFile::encodeName(pasta.path()));
        SetConfigFileName(pasta.filePath(QStringLiteral("LOJA.cfg")));
        TConfigIni::DeleteInstance();
        TConfigSATBlo::DeleteInstance();
        ScriptedPresenter::Install();
        Empresa = TEmpresa();
        Empresa.CodCidade = QStringLiteral("3550308");
        Empresa.UF = QStringLiteral("SP");
        Empresa.CNPJ = QStringLiteral("11.222.333/0001-81");
        Empresa.RazaoSocial = QStringLiteral("PET SHOP AMIGO FIEL LTDA");
        Empresa.Logradouro = QStringLiteral("Rua das Flores");
        Empresa.Numero = QStringLiteral("100");
        Empresa.Bairro = QStringLiteral("Centro");
        Empresa.Cidade = QStringLiteral("São Paulo");
        Empresa.CEP = QStringLiteral("01001-000");
        Empresa.IE = QStringLiteral("110.042.490.114");
        Empresa.CRT = 1;
        Empresa.Ambiente = 2;
        Empresa.IdToken = QStringLiteral("000001");
        Empresa.CSC = QStringLiteral("CSC-DE-TESTE-0123456789");
        Empresa.Enviadas = pasta.filePath(QStringLiteral("Enviadas")) + QLatin1Char('\\');
        Empresa.Retorno = pasta.filePath(QStringLiteral("Retorno")) + QLatin1Char('\\');
        QDir().mkpath(pasta.filePath(QStringLiteral("Enviadas")));
        QDir().mkpath(pasta.filePath(QStringLiteral("Retorno")));
        // The test commits, as the counter sale does: what a previous run left goes first.
        for (const char *t : {"contas", "itens", "movimentacao", "produtos_estoque", "produtos", "ncm", "tipo_pg",
                              "paises", "contas_caixa", "cfops"}) {
            Exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        }
        Exec(QStringLiteral(
            "INSERT INTO nat_op (idNatOp, descricao, tipo, alteraProduto, transferencia) VALUES "
            "(1, 'VENDA DE MERCADORIA', 'S', 'N', 'N') ON DUPLICATE KEY UPDATE descricao = VALUES(descricao)"));
        Exec(QStringLiteral("INSERT INTO cfops (codCfop, idNatOp, estoque) VALUES ('5102', 1, 0)"));
        Exec(QStringLiteral("INSERT INTO contas_caixa (codContasCaixa, descricao) VALUES ('1.01', 'VENDAS')"));
        Exec(QStringLiteral("INSERT INTO paises (codPais, pais) VALUES ('1058', 'BRASIL')"));
        Exec(QStringLiteral("INSERT INTO tipo_pg (codTipoPg, descricao, tPag) VALUES ('DI', 'DINHEIRO', 1)"));
        Exec(QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome, un, ncm, tpManufatura) VALUES "
                            "(1, 1, 'RACAO CAES 15KG', 'UN', '23091000', 'T')"));
        Exec(QStringLiteral("INSERT INTO ncm (codNcm, descricao, pInternacional, pNacional, pEstadual, pMunicipal) "
                            "VALUES ('23091000', 'RACAO', 20, 10, 5, 0)"));
        sefaz = std::make_unique<SefazTeste::Sefaz>();
        QFile t(pasta.filePath(QStringLiteral("EnderecosNFe.txt")));
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write(sefaz->TabelaEnderecos());
        t.close();
        SetCfgInt(*conexao, Cfg::NFe_EmissorNFe, 0);
        SetCfgText(*conexao, Cfg::NFe_pastaSchemas, NotaTeste::PastaSchemas());
        SetCfgInt(*conexao, Cfg::NFe_TipoCertificado, 0);
        SetCfgText(*conexao, Cfg::NFe_CaminhoCertificado, PkiTeste::Arquivo(QStringLiteral("a1.pfx")));
        SetCfgText(*conexao, Cfg::NFe_SenhaCertificado, PkiTeste::Senha());
        SetCfgText(*conexao, Cfg::NFe_ArquivoCA, PkiTeste::Arquivo(QStringLiteral("ca.pem")));
        SetCfgText(*conexao, Cfg::NFe_ArquivoEnderecos, pasta.filePath(QStringLiteral("EnderecosNFe.txt")));
        SetCfgInt(*conexao, Cfg::NFe_TimeOut, 800);
        TEmissorNFeFactory::RegistrarEmissor(TTipoEmissorNFe::Proprio, &TEmissorACBrNFe::GetInstance);
        TEmissorACBrNFe::SetDormir([](int) {});
    }
    void TearDown() override
    {
        TEmissorACBrNFe::SetDormir({});
        TEmissorNFeFactory::RemoverEmissor(TTipoEmissorNFe::Proprio);
        TEmissorNFe::SetServicoWeb(nullptr);
        TEmissorNFe::DeleteInstance();
        TConfigSATBlo::DeleteInstance();
        TConfigIni::DeleteInstance();
        SetConfigFileName(QString());
        qunsetenv("KELMORA_HOME");
        Empresa = TEmpresa();
        NumeracaoTeste::Fixture::TearDown();
    }

    // The counter sale's stored movement `id`: one item of product 1 at 100.00, paid in cash.
    void Movimento(qint64 id)
    {
        Exec(QStringLiteral(
                 "INSERT INTO movimentacao (idMovimentacao, stMov, tpNota, modoMov, dtMovimentacao, hrMovimentacao, "
                 "tpEmissao, dtEmissao, hrEmissao, numNF, cpfCnpj, nomePessoa, codcidade, codPais, uf, cidade, "
                 "bairro, logradouro, numero, cep, idNatOp, idAidf, especie, serie, docProprio, finNFe, modFrete, "
                 "valICMSST) VALUES (%1, 'M', 'NFCe', 'S', '2026-03-10', '10:00:00', '1', '2026-03-10', "
                 "'10:00:00', %1, '529.982.247-25', 'MARIA DA SILVA', '3550308', '1058', 'SP', 'São Paulo', "
                 "'Centro', 'Rua A', '10', '01002-000', 1, 1, 'NFCe', '1', 'S', 1, 9, 0)")
                 .arg(id));
        Exec(QStringLiteral("INSERT INTO itens (idMovimentacaoItem, idMovimentacao, idItem, idProduto, tipo, qtde, "
                            "valUn, subTotal, codCfop, orig, cstICMS, cstIPI, cstPIS, cstCOFINS, cancelado) VALUES "
                            "(%1, %2, 1, 1, 'P', 1, 100, 100, '5102', 0, '102', '-1', '07', '07', 'N')")
                 .arg(id * 100 + 1)
                 .arg(id));
        Exec(
            QStringLiteral("INSERT INTO contas (idConta, tpOrigem, tipo, status, idOrigem, idCaixa, dtLancamento, "
                           "dtVencimento, valor, codTipoPg, valBaixa, dtBaixa, codContasCaixa) VALUES (%1, 'MOV', 'C', "
                           "'P', %2, 1, '2026-03-10 10:00:00', '2026-03-10', 100, 'DI', 100, '2026-03-10 18:00:00', "
                           "'1.01')")
                .arg(id * 10)
                .arg(id));
    }

    // Builds the movement into the emitter's holder, writes its key to the movement, checks the
    // note, commits and loads the file as the counter sale does; the key.
    QString Preparar(TEmissorNFe *e, qint64 id)
    {
        TRaizXML raiz(*conexao, e->GetACBrNFe());
        raiz.SetPastaTemporaria(pasta.path());
        raiz.SetMovimentacao(id);
        raiz.Salvar();
        const QString chave = raiz.ChaveNfe();
        Exec(QStringLiteral("UPDATE movimentacao SET chaveNFe = '%1' WHERE idMovimentacao = %2").arg(chave).arg(id));
        conexao->Commit();
        EXPECT_FALSE(e->LerArquivoXML(raiz.FileName()).HasError);
        QString erros;
        EXPECT_TRUE(e->ValidarRegrasdeNegocios(erros)) << erros.toStdString();
        return chave;
    }
    QString Arquivada(const QString &chave, const char *sufixo = "-nfe.xml") const
    {
        return pasta.filePath(QStringLiteral("Enviadas/11222333000181/NFCe/20%1/%2%3")
                                  .arg(chave.mid(2, 4), chave, QString::fromLatin1(sufixo)));
    }

    QTemporaryDir pasta;
    std::unique_ptr<SefazTeste::Sefaz> sefaz;
};

class EventosProprioTest : public EventosNotaFixture
{
};

const QString UEmissorACBrNFe_Motivo = QStringLiteral("Venda desfeita a pedido do cliente, mercadoria nao entregue");

// The system's own transmitter with the answer dropped after the authority registered the event:
// nothing is marked; the retry asks by key, finds the event with its protocol, marks the note and
// sends nothing again, so the authority got one cancellation and the letter kept number 1.
TEST_F(EventosProprioTest, EventoDerrubadoNaNotaPerguntaPelaChaveEMarcaUmaVez)
{
    REQUIRE_TEST_DB();
    ContaEstorno();
    const QString chaveCanc = Emitida(15);
    const QString chaveCCe = Emitida(16);
    // The notes were emitted through UniNFe; from here on the own transmitter handles them.
    SefazTeste::Sefaz sefaz;
    sefaz.RegistrarEventos = true;
    const QString enderecos = pasta.filePath(QStringLiteral("EnderecosNFe.txt"));
    Gravar(enderecos, sefaz.TabelaEnderecos());
    SetCfgInt(*conexao, Cfg::NFe_EmissorNFe, 0);
    SetCfgInt(*conexao, Cfg::NFe_TipoCertificado, 0);
    SetCfgText(*conexao, Cfg::NFe_CaminhoCertificado, PkiTeste::Arquivo(QStringLiteral("a1-legado.pfx")));
    SetCfgText(*conexao, Cfg::NFe_SenhaCertificado, PkiTeste::Senha());
    SetCfgText(*conexao, Cfg::NFe_ArquivoCA, PkiTeste::Arquivo(QStringLiteral("ca.pem")));
    SetCfgText(*conexao, Cfg::NFe_ArquivoEnderecos, enderecos);
    SetCfgInt(*conexao, Cfg::NFe_TimeOut, 800);
    conexao->Commit();
    TEmissorNFe::DeleteInstance();
    TEmissorNFeFactory::RegistrarEmissor(TTipoEmissorNFe::Proprio, &TEmissorACBrNFe::GetInstance);
    struct UEventosNota_Proprio
    {
        ~UEventosNota_Proprio()
        {
            TEmissorNFe::DeleteInstance();
            TEmissorNFeFactory::RemoverEmissor(TTipoEmissorNFe::Proprio);
        }
    } proprio;
    for (const QString &chave : {chaveCanc, chaveCCe}) {
        const QString destino = Local(Empresa.Enviadas) + QStringLiteral("/11222333000181/NFe/20") + chave.mid(2, 4) +
                                QLatin1Char('/') + chave + QStringLiteral("-nfe.xml");
        QDir().mkpath(QFileInfo(destino).absolutePath());
        ASSERT_TRUE(QFile::copy(
            Local(Empresa.Enviadas) + QStringLiteral("/202603/") + chave + QStringLiteral("-procNFe.xml"), destino));
        sefaz.Autorizada(chave.toLatin1());
    }
    const QString texto = QStringLiteral("Endereco de entrega: numero 50");
    struct Case
    {
        const char *nome;
        qint64 id;
        bool cancelamento;
        const char *stMov, *numCCe;
    };
    const Case cases[] = {{"cancelamento", 15, true, "C", "0"}, {"carta", 16, false, "E", "1"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        const int envios = sefaz.Pedidos("nfeRecepcaoEvento").size();
        sefaz.Roteiro("nfeRecepcaoEvento", {SefazTeste::Acao::AutorizarEDerrubar});
        EventosNota::TResultado r = c.cancelamento ? Cancelar(c.id, UEmissorACBrNFe_Motivo) : Carta(c.id, texto);
        EXPECT_EQ(int(EventosNota::TFim::Parada), int(r.Fim));
        EXPECT_TRUE(
            r.Mensagem.startsWith(QStringLiteral("-1 - O evento foi enviado, mas a resposta da SEFAZ não chegou.")))
            << Mensagens().toStdString();
        EXPECT_EQ(QStringLiteral("E"), Coluna(c.id, "stMov"));
        EXPECT_EQ(QStringLiteral("0"), Coluna(c.id, "COALESCE(numCCe, 0)"));
        r = c.cancelamento ? Cancelar(c.id, UEmissorACBrNFe_Motivo) : Carta(c.id, texto);
        EXPECT_EQ(int(EventosNota::TFim::Feita), int(r.Fim)) << Mensagens().toStdString();
        EXPECT_EQ(c.cancelamento ? 0 : 1, r.Sequencia);
        EXPECT_EQ(envios + 1, sefaz.Pedidos("nfeRecepcaoEvento").size());
        EXPECT_EQ(QString::fromLatin1(c.stMov), Coluna(c.id, "stMov"));
        EXPECT_EQ(QString::fromLatin1(c.numCCe), Coluna(c.id, "COALESCE(numCCe, 0)"));
    }
    EXPECT_EQ(2, sefaz.Pedidos("nfeConsultaNF").size());
    EXPECT_EQ(QStringList(), sefaz.Problemas());
}

} // namespace

TEST_F(EmissaoNFCeFixture, VendaNFCeConstruidaAssinadaEnviadaEFinalizada)
{
    Movimento(1);
    Movimento(2);
    conexao->Commit();
    TEmissorNFe *e = TEmissorNFeFactory::GetEmissorNFe(toNFCe, *conexao, toEmissao);
    ASSERT_TRUE(dynamic_cast<TEmissorACBrNFe *>(e));
    uBloMovimentacao::TMovimentacaoBlo blo(conexao.get());

    const QString chave = Preparar(e, 1);
    ASSERT_EQ(chave.size(), 44);
    const TReturnBoolean r = e->Enviar(1, false, true);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    ASSERT_TRUE(r.Value);
    EXPECT_TRUE(QFileInfo::exists(Arquivada(chave)));
    EXPECT_TRUE(VerificarAssinaturaNFe(LerArquivo(Arquivada(chave)), QStringLiteral("infNFe")).Valida);
    blo.Finalizar(1);
    conexao->Commit();
    EXPECT_EQ(Texto(QStringLiteral("SELECT stMov FROM movimentacao WHERE idMovimentacao = 1")), QStringLiteral("E"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT estoque FROM produtos_estoque WHERE idProduto = 1")),
              QStringLiteral("-1.000"));

    // The second sale's answer is lost: nothing is finalised, and the next Enviar consults.
    const QString outra = Preparar(e, 2);
    sefaz->Roteiro("nfeAutorizacaoLote", {SefazTeste::Acao::AutorizarEDerrubar});
    const TReturnBoolean perdida = e->Enviar(1, false, true);
    EXPECT_TRUE(perdida.HasError);
    EXPECT_FALSE(perdida.Value);
    EXPECT_FALSE(QFileInfo::exists(Arquivada(outra)));
    EXPECT_TRUE(QFileInfo::exists(Arquivada(outra, "-nfe-pendente.xml")));
    EXPECT_EQ(Texto(QStringLiteral("SELECT stMov FROM movimentacao WHERE idMovimentacao = 2")), QStringLiteral("M"));
    Preparar(e, 2);
    const TReturnBoolean depois = e->Enviar(1, false, true);
    ASSERT_FALSE(depois.HasError) << depois.Mensage.toStdString();
    EXPECT_TRUE(depois.Value);
    EXPECT_TRUE(QFileInfo::exists(Arquivada(outra)));
    blo.Finalizar(2);
    conexao->Commit();
    EXPECT_EQ(Texto(QStringLiteral("SELECT stMov FROM movimentacao WHERE idMovimentacao = 2")), QStringLiteral("E"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT estoque FROM produtos_estoque WHERE idProduto = 1")),
              QStringLiteral("-2.000"));
    // One authorisation per note: the lost answer's note was not sent twice.
    EXPECT_EQ(sefaz->Autorizacoes(), 2);
    EXPECT_EQ(sefaz->Pedidos("nfeAutorizacaoLote").size(), 2);
    EXPECT_EQ(sefaz->Pedidos("nfeConsultaNF").size(), 1);
    EXPECT_EQ(sefaz->Problemas(), QStringList());
}

TEST_F(EmissaoNFCeFixture, NFeComFCPSTChegaAutorizadaComOVNFDoLeiaute)
{
    // An NF-e of the normal regime: one item of CST 10 whose substitution carries its poverty fund.
    Empresa.CRT = 3;
    Movimento(3);
    Exec(QStringLiteral("UPDATE movimentacao SET tpNota = 'NFe', especie = 'NFe' WHERE idMovimentacao = 3"));
    Exec(QStringLiteral("UPDATE itens SET cstICMS = '010', bcICMS = 100, pICMS = 18, vICMS = 18, pAgrICMSST = 30, "
                        "bcICMSST = 130, pICMSST = 18, vICMSST = 5.40, bcFCPST = 130, pFCPST = 2, vFCPST = 2.60 "
                        "WHERE idMovimentacao = 3"));
    conexao->Commit();
    TEmissorNFe *e = TEmissorNFeFactory::GetEmissorNFe(toNFe, *conexao, toEmissao);
    ASSERT_TRUE(dynamic_cast<TEmissorACBrNFe *>(e));
    const QString chave = Preparar(e, 3);
    ASSERT_EQ(chave.size(), 44);
    const TReturnBoolean r = e->Enviar(1, false, true);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_TRUE(r.Value);
    // The authority received vProd + vST + vFCPST, and the payment spread over it.
    const QList<ServidorSefazTeste::Pedido> pedidos = sefaz->Pedidos("nfeAutorizacaoLote");
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(SefazTeste::Campo(pedidos.first().Mensagem, "vNF"), QByteArray("108.00"));
    EXPECT_EQ(SefazTeste::Campo(pedidos.first().Mensagem, "vFCPST"), QByteArray("2.60"));
    EXPECT_EQ(SefazTeste::Campo(pedidos.first().Mensagem, "vPag"), QByteArray("108.00"));
    EXPECT_EQ(sefaz->Autorizacoes(), 1);
    const QString arquivada =
        pasta.filePath(QStringLiteral("Enviadas/11222333000181/NFe/20%1/%2-nfe.xml").arg(chave.mid(2, 4), chave));
    EXPECT_TRUE(VerificarAssinaturaNFe(LerArquivo(arquivada), QStringLiteral("infNFe")).Valida);
    EXPECT_EQ(sefaz->Problemas(), QStringList());
}

} // namespace Teste_UEmissorACBrNFe
