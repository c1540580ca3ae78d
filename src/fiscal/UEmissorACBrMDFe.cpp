#include "fiscal/UEmissorACBrMDFe.h"

#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "fiscal/UAssinaturaNFe.h"
#include "fiscal/UCertificadoNFe.h"
#include "fiscal/UClienteSoapNFe.h"
#include "fiscal/UEnderecosNFe.h"
#include "shell/UVariaveisGlobais.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>
#include <optional>

namespace {

TEmissorACBrMDFe::TDormir UEmissorACBrMDFe_dormir;
TEmissorACBrMDFe::TAgora UEmissorACBrMDFe_agora;

QDateTime UEmissorACBrMDFe_Agora()
{
    return UEmissorACBrMDFe_agora ? UEmissorACBrMDFe_agora() : QDateTime::currentDateTime();
}

// Waits without freezing the window: a local event loop ended by a timer.
void UEmissorACBrMDFe_Dormir(int ms)
{
    if (ms <= 0) {
        return;
    }
    if (UEmissorACBrMDFe_dormir) {
        UEmissorACBrMDFe_dormir(ms);
        return;
    }
    QEventLoop laco;
    QTimer::singleShot(ms, &laco, &QEventLoop::quit);
    laco.exec(QEventLoop::ExcludeUserInputEvents);
}

QString UEmissorACBrMDFe_PastaLocal(const QString &valor)
{
    QString p = valor.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

bool UEmissorACBrMDFe_PastaExiste(const QString &valor)
{
    const QString p = UEmissorACBrMDFe_PastaLocal(valor);
    return !p.isEmpty() && QFileInfo(p).isDir();
}

QByteArray UEmissorACBrMDFe_SemDeclaracao(const QByteArray &xml)
{
    if (xml.startsWith("<?xml")) {
        const qsizetype fim = xml.indexOf("?>");
        return fim >= 0 ? xml.mid(fim + 2) : QByteArray();
    }
    return xml;
}

QByteArray UEmissorACBrMDFe_Abertura(const char *elemento)
{
    return QByteArray("<") + elemento + " xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\">";
}

// The IBGE code of a state, as the header's cUF carries it.
QString UEmissorACBrMDFe_CodigoUF(const QString &uf)
{
    static const QStringList siglas = QStringLiteral("RO:11 AC:12 AM:13 RR:14 PA:15 AP:16 TO:17 MA:21 PI:22 CE:23 "
                                                     "RN:24 PB:25 PE:26 AL:27 SE:28 BA:29 MG:31 ES:32 RJ:33 SP:35 "
                                                     "PR:41 SC:42 RS:43 MS:50 MT:51 GO:52 DF:53")
                                          .split(QLatin1Char(' '));
    for (const QString &s : siglas) {
        if (s.left(2) == uf.toUpper()) {
            return s.mid(3);
        }
    }
    return {};
}

QByteArray UEmissorACBrMDFe_LerArquivo(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.read(TamanhoMaximoXML + 1) : QByteArray();
}

QString UEmissorACBrMDFe_Digest(const TManifestoMDFe &m)
{
    return m.Raiz.Valor(QStringLiteral("Signature/SignedInfo/Reference/DigestValue")).trimmed();
}

// One operation on the wire at a time: the waits let events through, so a second click must
// not start another call.
struct UEmissorACBrMDFe_Chamada
{
    explicit UEmissorACBrMDFe_Chamada(bool &ocupado) : m_ocupado(ocupado), Livre(!ocupado) { m_ocupado = true; }
    ~UEmissorACBrMDFe_Chamada()
    {
        if (Livre) {
            m_ocupado = false;
        }
    }
    bool &m_ocupado;
    const bool Livre;
};

const QString UEmissorACBrMDFe_Ocupado = QStringLiteral("Aguarde o fim da operação em andamento com a SEFAZ.");

} // namespace

TEmissorACBrMDFe::TEmissorACBrMDFe() = default;
TEmissorACBrMDFe::~TEmissorACBrMDFe() = default;

void TEmissorACBrMDFe::SetDormir(TDormir dormir)
{
    UEmissorACBrMDFe_dormir = std::move(dormir);
}

void TEmissorACBrMDFe::SetAgora(TAgora agora)
{
    UEmissorACBrMDFe_agora = std::move(agora);
}

TEmissorMDFe *TEmissorACBrMDFe::GetInstance(TConexao &conector, TTipoOperacao tipoOperacao)
{
    if (tipoOperacao != toEnvioEmail) {
        if (!UEmissorACBrMDFe_PastaExiste(Empresa.Enviadas)) {
            throw Exception(QStringLiteral("Informe a pasta para armazenar as MDFe enviadas."));
        }
        if (!UEmissorACBrMDFe_PastaExiste(Empresa.Retorno)) {
            throw Exception(QStringLiteral("Informe a pasta de retorno."));
        }
        if (!UEmissorACBrMDFe_PastaExiste(PastaSchemasMDFe(conector))) {
            throw Exception(QStringLiteral("Informe a pasta dos schemas da MDFe."));
        }
        const int tipo = CfgInt(conector, Cfg::NFe_TipoCertificado);
        if (tipo == 0 && CfgText(conector, Cfg::NFe_CaminhoCertificado).trimmed().isEmpty()) {
            throw Exception(
                QStringLiteral("Selecione o caminho do certificado em Manutenção >> Configurações >> NF-e/MDF-e"));
        }
        if (tipo == 1 && CfgText(conector, Cfg::NFe_numeroSerieCertificado).trimmed().isEmpty()) {
            throw Exception(QStringLiteral("Selecione um certificado em Manutenção >> Configurações >> NF-e/MDF-e"));
        }
    }
    TEmissorMDFe *emissor = CreateInstance<TEmissorACBrMDFe>(conector, tipoOperacao);
    if (auto *proprio = dynamic_cast<TEmissorACBrMDFe *>(emissor)) {
        proprio->m_pastaCertificados = UEmissorACBrMDFe_PastaLocal(CfgText(conector, Cfg::NFe_PastaCertificados));
        proprio->m_senhaPasta = CfgText(conector, Cfg::NFe_SenhaCertificado);
        proprio->m_arquivoEnderecos = TEnderecosNFe::ArquivoPadrao(CfgText(conector, Cfg::NFe_ArquivoEnderecos));
        // The settings may name another certificate now: it is read again when needed.
        proprio->m_certificado.reset();
        proprio->m_cStatEnvio.clear();
        proprio->m_cStatRecibo.clear();
    }
    return emissor;
}

const TCertificadoNFe *TEmissorACBrMDFe::Certificado(QString &erro)
{
    const TConfiguracaoNFe &cfg = GetACBrMDFe()->Configuracoes;
    if (!m_certificado) {
        if (cfg.TipoCertificado == 0) {
            m_certificado = TCertificadoNFe::DeArquivo(UEmissorACBrMDFe_PastaLocal(cfg.CaminhoCertificado),
                                                       cfg.SenhaCertificado, erro);
        } else if (cfg.TipoCertificado == 1) {
            m_certificado =
                TCertificadoNFe::DaPasta(m_pastaCertificados, cfg.NumeroSerieCertificado, m_senhaPasta, erro);
        } else {
            erro = QStringLiteral("Tipo de certificado não suportado: use um certificado A1 (arquivo .pfx).");
        }
        if (!m_certificado) {
            return nullptr;
        }
    }
    if (!m_certificado->PodeAssinar(Empresa.CNPJ, UEmissorACBrMDFe_Agora(), erro)) {
        return nullptr;
    }
    return m_certificado.get();
}

std::optional<TNoXML> TEmissorACBrMDFe::Chamar(const QString &servico, const QString &operacao,
                                               const QByteArray &mensagem, QString &erro, bool *semConexao)
{
    if (semConexao) {
        *semConexao = true;
    }
    const TConfiguracaoNFe &c = GetACBrMDFe()->Configuracoes;
    TEnderecosNFe tabela;
    if (!tabela.Carregar(m_arquivoEnderecos, erro)) {
        return std::nullopt;
    }
    const QString url = tabela.Url(58, c.UF, c.Ambiente, servico, &erro);
    if (url.isEmpty()) {
        return std::nullopt;
    }
    const TCertificadoNFe *cert = Certificado(erro);
    if (!cert) {
        return std::nullopt;
    }
    TConfigSoapNFe cfg;
    cfg.ArquivoCA = c.ArquivoCA;
    cfg.Certificado = cert;
    cfg.TimeOutMs = c.TimeOut;
    QString cUF = GetACBrMDFe()->Manifestos.isEmpty()
                      ? QString()
                      : GetACBrMDFe()->Manifestos.first().InfMDFe().Valor(QStringLiteral("ide/cUF"));
    if (cUF.isEmpty()) {
        cUF = UEmissorACBrMDFe_CodigoUF(c.UF);
    }
    const TRespostaSoapNFe resp = TClienteSoapNFe::ChamarMDFe(cfg, url, servico, operacao, cUF, mensagem);
    if (semConexao) {
        *semConexao = resp.Resultado == TRespostaSoapNFe::TResultado::SemConexao;
    }
    if (!resp.Ok()) {
        erro = resp.Erro;
        return std::nullopt;
    }
    QString motivo;
    std::optional<TNoXML> no = LerXML(resp.Corpo, &motivo);
    if (!no) {
        erro = QStringLiteral("A resposta da SEFAZ não pôde ser lida: %1").arg(motivo);
    }
    return no;
}

QString TEmissorACBrMDFe::DigestAssinado(const QString &chave, std::optional<TManifestoMDFe> *assinado)
{
    const TReturnString pendente = CaminhoPendente(chave);
    if (!pendente.HasError && QFileInfo::exists(pendente.Value)) {
        std::optional<TManifestoMDFe> m = TManifestoMDFe::Ler(UEmissorACBrMDFe_LerArquivo(pendente.Value));
        if (!m || m->Chave() != chave) {
            return {};
        }
        const QString d = UEmissorACBrMDFe_Digest(*m);
        if (assinado) {
            *assinado = std::move(m);
        }
        return d;
    }
    for (const TManifestoMDFe &m : GetACBrMDFe()->Manifestos) {
        if (m.Chave() == chave) {
            if (assinado) {
                *assinado = m;
            }
            return UEmissorACBrMDFe_Digest(m);
        }
    }
    return {};
}

TSituacaoMDFe TEmissorACBrMDFe::DoProtocolo(const TNoXML &protMDFe, const QString &chave, const QString &digest)
{
    TSituacaoMDFe s;
    const TProtMDFe p = TProtMDFe::De(protMDFe);
    s.cStat = p.cStat;
    s.xMotivo = p.xMotivo;
    if (p.cStat == QLatin1String("100")) {
        if (p.chMDFe != chave || digest.isEmpty() || p.digVal.trimmed() != digest) {
            // A protocol for other bytes than those signed here authorises nothing of ours.
            s.Estado = TSituacaoMDFe::TEstado::Indefinida;
            s.xMotivo = QStringLiteral("O protocolo da SEFAZ não confere com o MDFe assinado (chave ou digVal "
                                       "diferente); nada foi arquivado.");
            return s;
        }
        s.Estado = TSituacaoMDFe::TEstado::Autorizada;
        s.Protocolo = p;
        return s;
    }
    s.Estado = TSituacaoMDFe::TEstado::Encerrada;
    return s;
}

TReturnBoolean TEmissorACBrMDFe::Enviar(int ALote, bool Imprimir)
{
    TReturnBoolean r;
    r.Mensage = QStringLiteral("Erro desconhecido");
    if (ALote < 1) {
        r.Mensage = QStringLiteral("Informe o número do lote.");
        return r;
    }
    TComponenteMDFe &comp = *GetACBrMDFe();
    if (comp.Manifestos.isEmpty()) {
        r.Mensage = QStringLiteral("Adicione no mínimo um MDF-e");
        return r;
    }
    UEmissorACBrMDFe_Chamada chamada(m_ocupado);
    if (!chamada.Livre) {
        r.Mensage = UEmissorACBrMDFe_Ocupado;
        return r;
    }
    m_cStatEnvio.clear();
    m_cStatRecibo.clear();
    TManifestoMDFe &m = comp.Manifestos.first();
    if (!EnvioSemResposta(m.Chave())) {
        // Signed here, once: the pending file then holds these very bytes until the outcome is known.
        QString erro;
        const TCertificadoNFe *cert = Certificado(erro);
        if (!cert) {
            r.Mensage = erro;
            return r;
        }
        TManifestoMDFe semProtocolo = m;
        semProtocolo.Protocolo.reset();
        semProtocolo.Raiz.Remover(QStringLiteral("Signature"));
        const std::optional<QByteArray> assinado = AssinarXMLNFe(
            semProtocolo.GravarMDFe(comp.Configuracoes.RemoverAcentos), QStringLiteral("infMDFe"), *cert, erro);
        std::optional<TManifestoMDFe> lido = assinado ? TManifestoMDFe::Ler(*assinado, &erro) : std::nullopt;
        if (!lido) {
            r.Mensage = erro;
            return r;
        }
        m = *lido;
    }
    return TEmissorMDFe::Enviar(ALote, Imprimir);
}

TSituacaoMDFe TEmissorACBrMDFe::TransmitirMDFe(const TManifestoMDFe &manifesto, const QByteArray &xml, int ALote)
{
    TSituacaoMDFe s;
    const QString chave = manifesto.Chave();
    const std::optional<TManifestoMDFe> enviado = TManifestoMDFe::Ler(xml);
    const QString digest = enviado ? UEmissorACBrMDFe_Digest(*enviado) : QString();
    const QByteArray lote = UEmissorACBrMDFe_Abertura("enviMDFe") + "<idLote>" + QByteArray::number(ALote) +
                            "</idLote>" + UEmissorACBrMDFe_SemDeclaracao(xml) + "</enviMDFe>";
    QString erro;
    bool semConexao = false;
    const std::optional<TNoXML> ret =
        Chamar(QStringLiteral("MDFeRecepcao"), QStringLiteral("mdfeRecepcaoLote"), lote, erro, &semConexao);
    if (!ret) {
        // Never left: nothing is known to the authority, and the send flow drops its mark.
        s.Estado = semConexao ? TSituacaoMDFe::TEstado::Desconhecida : TSituacaoMDFe::TEstado::Indefinida;
        s.NaoEnviada = semConexao;
        s.xMotivo = erro;
        return s;
    }
    m_cStatEnvio = ret->Valor(QStringLiteral("cStat"));
    s.cStat = m_cStatEnvio;
    s.xMotivo = ret->Valor(QStringLiteral("xMotivo"));
    if (m_cStatEnvio != QLatin1String("103")) {
        s.Estado = TSituacaoMDFe::TEstado::Encerrada;
        return s;
    }
    const QString nRec = ret->Valor(QStringLiteral("infRec/nRec"));
    const TConfiguracaoNFe &c = GetACBrMDFe()->Configuracoes;
    const QByteArray consulta = UEmissorACBrMDFe_Abertura("consReciMDFe") + "<tpAmb>" + QByteArray::number(c.Ambiente) +
                                "</tpAmb><nRec>" + nRec.toUtf8() + "</nRec></consReciMDFe>";
    s.Estado = TSituacaoMDFe::TEstado::Indefinida;
    const int tentativas = qMax(1, c.Tentativas);
    for (int i = 0; i < tentativas; ++i) {
        UEmissorACBrMDFe_Dormir(i == 0 ? c.Aguardar : c.Intervalo);
        const std::optional<TNoXML> rec =
            Chamar(QStringLiteral("MDFeRetRecepcao"), QStringLiteral("mdfeRetRecepcao"), consulta, erro);
        if (!rec) {
            s.xMotivo = erro;
            continue;
        }
        m_cStatRecibo = rec->Valor(QStringLiteral("cStat"));
        s.cStat = m_cStatRecibo;
        s.xMotivo = rec->Valor(QStringLiteral("xMotivo"));
        if (m_cStatRecibo == QLatin1String("105")) {
            continue;
        }
        if (m_cStatRecibo != QLatin1String("104")) {
            s.Estado = TSituacaoMDFe::TEstado::Encerrada;
            return s;
        }
        const TNoXML *prot = rec->Filho(QStringLiteral("protMDFe"));
        if (!prot) {
            s.xMotivo = QStringLiteral("A resposta do lote não traz o protocolo do MDFe.");
            return s;
        }
        m_cStatRecibo = prot->Valor(QStringLiteral("infProt/cStat"));
        return DoProtocolo(*prot, chave, digest);
    }
    return s;
}

TSituacaoMDFe TEmissorACBrMDFe::ConsultarSituacao(const QString &chave)
{
    TSituacaoMDFe s;
    const TConfiguracaoNFe &c = GetACBrMDFe()->Configuracoes;
    const QByteArray msg = UEmissorACBrMDFe_Abertura("consSitMDFe") + "<tpAmb>" + QByteArray::number(c.Ambiente) +
                           "</tpAmb><xServ>CONSULTAR</xServ><chMDFe>" + chave.toUtf8() + "</chMDFe></consSitMDFe>";
    QString erro;
    const std::optional<TNoXML> ret =
        Chamar(QStringLiteral("MDFeConsulta"), QStringLiteral("mdfeConsultaMDF"), msg, erro);
    if (!ret) {
        s.xMotivo = erro;
        return s;
    }
    s.cStat = ret->Valor(QStringLiteral("cStat"));
    s.xMotivo = ret->Valor(QStringLiteral("xMotivo"));
    if (s.cStat == QLatin1String("217")) {
        s.Estado = TSituacaoMDFe::TEstado::Desconhecida;
        return s;
    }
    const TNoXML *prot = ret->Filho(QStringLiteral("protMDFe"));
    if (s.cStat == QLatin1String("100") && prot) {
        return DoProtocolo(*prot, chave, DigestAssinado(chave));
    }
    // Cancelled, closed or anything else: decided by a person, not by this answer.
    return s;
}

TReturnBoolean TEmissorACBrMDFe::VerificarMDFe()
{
    TReturnBoolean r;
    r.Mensage = QStringLiteral("Erro desconhecido");
    TComponenteMDFe &comp = *GetACBrMDFe();
    if (comp.Manifestos.size() != 1) {
        r.Mensage = QStringLiteral("Informe um MDFe para verificar");
        return r;
    }
    UEmissorACBrMDFe_Chamada chamada(m_ocupado);
    if (!chamada.Livre) {
        r.Mensage = UEmissorACBrMDFe_Ocupado;
        return r;
    }
    const QString chave = comp.Manifestos.first().Chave();
    StatusChange(4);
    const TSituacaoMDFe s = ConsultarSituacao(chave);
    StatusChange(0);
    r.Mensage = s.xMotivo;
    if (s.Estado == TSituacaoMDFe::TEstado::Autorizada) {
        std::optional<TManifestoMDFe> assinado;
        DigestAssinado(chave, &assinado);
        if (!assinado) {
            r.Mensage = QStringLiteral("O MDFe assinado não foi encontrado; nada foi arquivado.");
            return r;
        }
        assinado->Protocolo = s.Protocolo;
        comp.Manifestos.first() = *assinado;
        if (!GravarXML(QString())) {
            r.Mensage = QStringLiteral("O MDFe está autorizado, mas o arquivo não pôde ser gravado.");
            return r;
        }
        // The mark stays until the manifest is recorded authorised (EncerrarEnvio).
        r.HasError = false;
        r.Value = true;
        return r;
    }
    r.HasError = s.cStat != QLatin1String("217");
    if (s.cStat.isEmpty() && r.Mensage.isEmpty()) {
        r.Mensage = QStringLiteral("Erro desconhecido");
    }
    return r;
}

bool TEmissorACBrMDFe::DuplicidadeMDFe()
{
    return m_cStatEnvio == QLatin1String("204") || m_cStatRecibo == QLatin1String("204");
}

TReturnBoolean TEmissorACBrMDFe::ConsultaServico()
{
    TReturnBoolean r;
    r.Clear();
    UEmissorACBrMDFe_Chamada chamada(m_ocupado);
    if (!chamada.Livre) {
        r.Mensage = UEmissorACBrMDFe_Ocupado;
        return r;
    }
    const QByteArray msg = UEmissorACBrMDFe_Abertura("consStatServMDFe") + "<tpAmb>" +
                           QByteArray::number(GetACBrMDFe()->Configuracoes.Ambiente) +
                           "</tpAmb><xServ>STATUS</xServ></consStatServMDFe>";
    QString erro;
    StatusChange(1);
    const std::optional<TNoXML> ret =
        Chamar(QStringLiteral("MDFeStatusServico"), QStringLiteral("mdfeStatusServicoMDF"), msg, erro);
    StatusChange(0);
    if (!ret) {
        r.Mensage = erro;
        return r;
    }
    r.Value = ret->Valor(QStringLiteral("cStat")) == QLatin1String("107");
    r.HasError = !r.Value;
    if (!r.Value) {
        r.Mensage = ret->Valor(QStringLiteral("xMotivo"));
    }
    return r;
}

TEventoMDFe TEmissorACBrMDFe::EventoDoManifesto(const TManifestoMDFe &m, int tipo) const
{
    TEventoMDFe e;
    e.cOrgao = m.Chave().left(2).toInt();
    e.tpAmb = const_cast<TEmissorACBrMDFe *>(this)->GetACBrMDFe()->Configuracoes.Ambiente;
    e.CNPJ = m.InfMDFe().Valor(QStringLiteral("emit/CNPJ"));
    if (e.CNPJ.isEmpty()) {
        e.CNPJ = m.InfMDFe().Valor(QStringLiteral("emit/CPF"));
    }
    e.chMDFe = m.Chave();
    // The workstation's own zone offset goes with the time.
    e.dhEvento = UEmissorACBrMDFe_Agora();
    e.tpEvento = tipo;
    e.nSeqEvento = 1;
    e.nProt = m.Protocolo ? m.Protocolo->nProt : QString();
    return e;
}

TReturnInteger TEmissorACBrMDFe::EnviarEvento(TEventoMDFe evento)
{
    TReturnInteger r;
    r.Value = -1;
    r.Mensage = QStringLiteral("Erro desconhecido");
    UEmissorACBrMDFe_Chamada chamada(m_ocupado);
    if (!chamada.Livre) {
        r.Mensage = UEmissorACBrMDFe_Ocupado;
        return r;
    }
    QString erro;
    const TCertificadoNFe *cert = Certificado(erro);
    if (!cert) {
        r.Mensage = erro;
        return r;
    }
    evento.Assinatura.reset();
    evento.Retorno.reset();
    const std::optional<QByteArray> assinado = AssinarXMLNFe(evento.Gravar(GetACBrMDFe()->Configuracoes.RemoverAcentos),
                                                             QStringLiteral("infEvento"), *cert, erro);
    if (!assinado) {
        r.Mensage = erro;
        return r;
    }
    StatusChange(7);
    const std::optional<TNoXML> ret =
        Chamar(QStringLiteral("MDFeRecepcaoEvento"), QStringLiteral("mdfeRecepcaoEvento"), *assinado, erro);
    StatusChange(0);
    if (!ret) {
        r.Mensage = erro;
        return r;
    }
    const TRetEventoMDFe retorno = TRetEventoMDFe::De(*ret);
    r.Value = retorno.cStat.toInt();
    r.Mensage = retorno.xMotivo;
    r.HasError = !(r.Value == 135 || r.Value == 155);
    if (!r.HasError) {
        std::optional<TEventoMDFe> proc = TEventoMDFe::Ler(*assinado, &erro);
        if (proc && retorno.chMDFe == evento.chMDFe) {
            proc->Retorno = retorno;
            RetornoEvento = proc->Gravar(false);
            Eventos().clear();
            Eventos() << RetornoEvento;
        } else {
            RetornoEvento.clear();
        }
    }
    return r;
}

TReturnInteger TEmissorACBrMDFe::CancelarMDFe(const QString &motivo)
{
    TReturnInteger r;
    r.Value = -1;
    r.Mensage = QStringLiteral("Erro desconhecido");
    const TComponenteMDFe &comp = *GetACBrMDFe();
    if (comp.Manifestos.size() != 1) {
        r.Mensage = QStringLiteral("Informe um MDFe para cancelamento");
        return r;
    }
    const QString justificativa = motivo.simplified();
    if (justificativa.size() < 15) {
        r.Mensage = QStringLiteral("O motivo para cancelamento da MDFe deve ter no mínimo 15 caracteres.");
        return r;
    }
    // The layout's xJust holds 255 characters: a longer one would only be refused.
    if (justificativa.size() > 255) {
        r.Mensage = QStringLiteral("O motivo para cancelamento da MDFe deve ter no máximo 255 caracteres.");
        return r;
    }
    TEventoMDFe e = EventoDoManifesto(comp.Manifestos.first(), int(TTipoEventoMDFe::Cancelamento));
    e.xJust = justificativa;
    return EnviarEvento(e);
}

TReturnInteger TEmissorACBrMDFe::EncerrarMDFe(int UF, int Cidade)
{
    TReturnInteger r;
    r.Value = -1;
    r.Mensage = QStringLiteral("Erro desconhecido");
    const TComponenteMDFe &comp = *GetACBrMDFe();
    if (comp.Manifestos.size() != 1) {
        r.Mensage = QStringLiteral("Informe um MDFe para encerramento");
        return r;
    }
    if (UF <= 10) {
        r.Mensage = QStringLiteral("Informe o UF de encerramento.");
        return r;
    }
    if (Cidade <= 1099999) {
        r.Mensage = QStringLiteral("Informe a Cidade de encerramento.");
        return r;
    }
    TEventoMDFe e = EventoDoManifesto(comp.Manifestos.first(), int(TTipoEventoMDFe::Encerramento));
    e.dtEnc = e.dhEvento.date();
    e.cUF = UF;
    e.cMun = Cidade;
    return EnviarEvento(e);
}
