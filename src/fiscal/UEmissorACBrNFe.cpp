/*
 * Talks to the tax authority's web services directly: it signs notes and events with the company's
 * certificate, posts them over SOAP and turns the status codes of the answers into results. An
 * operation builds its XML, then one shared call finds the address, gets the certificate, sends
 * and parses. Calls that may repeat a send are built around a pending file holding the signed
 * bytes: while it exists, nobody knows what the authority did, so the authority is asked before
 * anything new is signed. One busy flag, shared with the national-environment services, keeps two
 * calls off the wire at once. The status codes of the last send are kept so that a duplicate can
 * be reported afterwards.
 */
#include "fiscal/UEmissorACBrNFe.h"

#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UMensagens.h"
#include "fiscal/UAssinaturaNFe.h"
#include "fiscal/UCertificadoNFe.h"
#include "fiscal/UClienteSoapNFe.h"
#include "fiscal/UEmissorNFeFactory.h"
#include "fiscal/UEnderecosNFe.h"
#include "fiscal/USchemasNFe.h"
#include "fiscal/UXMLNFe.h"
#include "shell/UVariaveisGlobais.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace UEmissorACBrNFe {

// Replacements for the real sleep and the real clock, shared by the whole process; while one is
// empty the real one is used.
TEmissorACBrNFe::TDormir s_dormir;
TEmissorACBrNFe::TAgora s_agora;

// Event times, the certificate check and the year of a voided number range are all taken from
// here, so a replaced clock moves the three together.
QDateTime Agora()
{
    return s_agora ? s_agora() : QDateTime::currentDateTime();
}

void Dormir(int ms)
{
    // Zero or a negative wait returns before the replacement is asked, so it sees positive waits
    // only.
    if (ms <= 0) {
        return;
    }
    if (s_dormir) {
        s_dormir(ms);
    } else {
        QThread::msleep(ulong(ms));
    }
}

QString PastaLocal(const QString &valor)
{
    // Stored paths may be typed with backslashes and stray spaces: " C:\certs\a.pfx " becomes
    // "C:/certs/a.pfx", the form Qt's file classes take on every platform.
    QString p = valor.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

// The IBGE code of a state, as cUF carries it.
int CodigoUF(const QString &uf)
{
    static const QHash<QString, int> codigos = {
        {QStringLiteral("RO"), 11}, {QStringLiteral("AC"), 12}, {QStringLiteral("AM"), 13}, {QStringLiteral("RR"), 14},
        {QStringLiteral("PA"), 15}, {QStringLiteral("AP"), 16}, {QStringLiteral("TO"), 17}, {QStringLiteral("MA"), 21},
        {QStringLiteral("PI"), 22}, {QStringLiteral("CE"), 23}, {QStringLiteral("RN"), 24}, {QStringLiteral("PB"), 25},
        {QStringLiteral("PE"), 26}, {QStringLiteral("AL"), 27}, {QStringLiteral("SE"), 28}, {QStringLiteral("BA"), 29},
        {QStringLiteral("MG"), 31}, {QStringLiteral("ES"), 32}, {QStringLiteral("RJ"), 33}, {QStringLiteral("SP"), 35},
        {QStringLiteral("PR"), 41}, {QStringLiteral("SC"), 42}, {QStringLiteral("RS"), 43}, {QStringLiteral("MS"), 50},
        {QStringLiteral("MT"), 51}, {QStringLiteral("GO"), 52}, {QStringLiteral("DF"), 53}};
    // Lower case is accepted. A state that is not in the table gives 0, which the callers write
    // into the request as it is.
    return codigos.value(uf.toUpper(), 0);
}

QByteArray Escapar(const QString &t)
{
    // The ampersand must go first: "a<b" becomes "a&lt;b", while the other order would escape the
    // new entity again into "a&amp;lt;b". Quotes are left alone, so the result fits element text
    // and not an attribute value.
    QString r = t;
    r.replace(QLatin1Char('&'), QLatin1String("&amp;")).replace(QLatin1Char('<'), QLatin1String("&lt;"));
    return r.toUtf8();
}

QByteArray Abertura(const char *elemento, const char *versao)
{
    // Leaves the element open: the caller appends the content and the closing tag. The default
    // namespace set here also covers the children, which are written without one.
    return QByteArray("<") + elemento + " xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"" + versao + "\">";
}

QByteArray SemDeclaracao(const QByteArray &xml)
{
    // An XML declaration may stand only at the very start of a document, so a note placed inside a
    // batch has to lose its own. A declaration that never closes gives an empty result.
    if (xml.startsWith("<?xml")) {
        const qsizetype fim = xml.indexOf("?>");
        return fim >= 0 ? xml.mid(fim + 2) : QByteArray();
    }
    return xml;
}

bool Autorizado(const QString &cStat)
{
    // 100 is an authorised note, 150 one authorised after its deadline; both carry a valid
    // protocol.
    return cStat == QLatin1String("100") || cStat == QLatin1String("150");
}

bool Denegado(const QString &cStat)
{
    // The answers that refuse the use of the note for good; ConsultarSituacao closes the note on
    // them instead of leaving it open.
    return cStat == QLatin1String("110") || cStat == QLatin1String("205") || cStat == QLatin1String("301") ||
           cStat == QLatin1String("302") || cStat == QLatin1String("303") || cStat == QLatin1String("307");
}

QString Motivo(const QString &cStat, const QString &xMotivo)
{
    // With "215" and "Falha" the text is "215 - Falha"; without a code the reason stands alone,
    // with no loose dash.
    return cStat.isEmpty() ? xMotivo : cStat + QStringLiteral(" - ") + xMotivo;
}

// An event of the loaded note: the authority of the key's UF, the issuer, now.
TEventoNFe EventoDaNota(const TNotaNFe &nota, int ambiente, TTipoEventoNFe tipo, int sequencia)
{
    TEventoNFe e;
    // The access key starts with the two digits of the issuer's state: a key beginning "35" gives
    // authority 35.
    e.cOrgao = nota.Chave().left(2).toInt();
    e.tpAmb = ambiente;
    e.CNPJ = nota.InfNFe().Valor(QStringLiteral("emit/CNPJ"));
    // A note issued by a person carries a CPF in place of the CNPJ, and it travels in the same
    // field of the event.
    if (e.CNPJ.isEmpty()) {
        e.CNPJ = nota.InfNFe().Valor(QStringLiteral("emit/CPF"));
    }
    e.chNFe = nota.Chave();
    e.dhEvento = Agora();
    e.tpEvento = tipo;
    e.nSeqEvento = sequencia;
    return e;
}

} // namespace UEmissorACBrNFe

// The authority's services the shared operations use (the recipient's awareness event and the
// DF-e distribution of the national environment), over the same certificate and client.
class TServicoWebNFeProprio : public IServicoWebNFe
{
public:
    // The settings argument is not used: certificate, address and time-out come from the live
    // emitter. The event is signed here, so the caller hands it over unsigned; each failing step
    // leaves its reason in `erro`.
    std::optional<QByteArray> RecepcaoEvento(const TConfiguracaoNFe &, const QByteArray &envEvento,
                                             QString &erro) override
    {
        TEmissorACBrNFe *e = Emissor(erro);
        if (!e) {
            return std::nullopt;
        }
        const TCertificadoNFe *cert = e->Certificado(erro);
        if (!cert) {
            return std::nullopt;
        }
        const std::optional<QByteArray> assinado = AssinarXMLNFe(envEvento, QStringLiteral("infEvento"), *cert, erro);
        if (!assinado) {
            return std::nullopt;
        }
        return Postar(*e, QStringLiteral("RecepcaoEvento"), QStringLiteral("NFeRecepcaoEvento4"),
                      QStringLiteral("nfeRecepcaoEvento"), *assinado, erro);
    }
    // The query goes out exactly as given, as it needs no signature of its own; the certificate
    // still identifies the company on the connection.
    std::optional<QByteArray> DistribuicaoDFe(const TConfiguracaoNFe &, const QByteArray &dist, QString &erro) override
    {
        TEmissorACBrNFe *e = Emissor(erro);
        if (!e) {
            return std::nullopt;
        }
        return Postar(*e, QStringLiteral("NFeDistribuicaoDFe"), QStringLiteral("NFeDistribuicaoDFe"),
                      QStringLiteral("nfeDistDFeInteresse"), dist, erro);
    }

private:
    static TEmissorACBrNFe *Emissor(QString &erro)
    {
        // The current emitter may be of another kind or not exist yet; the cast gives null in both
        // cases and the service answers with an error.
        auto *e = dynamic_cast<TEmissorACBrNFe *>(TEmissorNFe::Instancia());
        if (!e) {
            erro = QStringLiteral("O serviço web da NFe não está disponível.");
        }
        return e;
    }
    static std::optional<QByteArray> Postar(TEmissorACBrNFe &e, const QString &servico, const QString &wsdl,
                                            const QString &operacao, const QByteArray &mensagem, QString &erro)
    {
        // The same flag that TChamada holds, so these services and the emitter's own operations
        // shut each other out.
        if (e.m_ocupado) {
            erro = QStringLiteral("Aguarde o fim da operação em andamento com a SEFAZ.");
            return std::nullopt;
        }
        e.m_ocupado = true;
        // "AN" replaces the company's state in the address lookup, because these services belong
        // to the national environment; the model is fixed at 55 whatever the settings say.
        const QString url = e.Url(servico, erro, QStringLiteral("AN"), 55);
        std::optional<QByteArray> r;
        // An empty address skips the certificate, so `erro` keeps the reason given by the lookup.
        // There is no early return from here on, as the flag is released by hand below.
        if (const TCertificadoNFe *cert = url.isEmpty() ? nullptr : e.Certificado(erro)) {
            TConfigSoapNFe cfg;
            cfg.ArquivoCA = e.GetACBrNFe()->Configuracoes.ArquivoCA;
            cfg.Certificado = cert;
            cfg.TimeOutMs = e.GetACBrNFe()->Configuracoes.TimeOut;
            const TRespostaSoapNFe resp = TClienteSoapNFe::Chamar(cfg, url, wsdl, operacao, mensagem);
            if (resp.Ok()) {
                // The body goes back unparsed and m_ultimaResposta is left alone, so the emitter's
                // own last answer is not disturbed.
                r = resp.Corpo;
            } else {
                erro = resp.Erro;
            }
        }
        e.m_ocupado = false;
        return r;
    }
};

// One operation on the wire at a time: the status window lets events through while a call
// blocks, so a second click must not start another call on the same note.
struct TEmissorACBrNFe::TChamada
{
    // Livre must take the old value of the flag before the body sets it. First call: flag false,
    // Livre true, flag now true. A second call inside it finds true and gets Livre false.
    explicit TChamada(bool &ocupado) : m_ocupado(ocupado), Livre(!ocupado) { m_ocupado = true; }
    ~TChamada()
    {
        // Only the holder that found the flag free clears it; a refused call would otherwise
        // unlock the operation still running.
        if (Livre) {
            m_ocupado = false;
        }
    }
    static QString Mensagem() { return QStringLiteral("Aguarde o fim da operação em andamento com a SEFAZ."); }
    // A reference to the emitter's own flag, so the guard must not outlive the emitter.
    bool &m_ocupado;
    const bool Livre;
};

TEmissorACBrNFe::TEmissorACBrNFe() = default;
TEmissorACBrNFe::~TEmissorACBrNFe() = default;

void TEmissorACBrNFe::SetDormir(TDormir dormir)
{
    // Applies to all emitters of the process, not to one instance; an empty function brings the
    // real sleep back. SetAgora works the same way for the clock.
    UEmissorACBrNFe::s_dormir = std::move(dormir);
}

void TEmissorACBrNFe::SetAgora(TAgora agora)
{
    UEmissorACBrNFe::s_agora = std::move(agora);
}

TEmissorNFe *TEmissorACBrNFe::GetInstance(TTipoVendaXML tipoVenda, TConexao &conector, TTipoOperacao tipoOperacao)
{
    // Sending an e-mail neither signs nor calls the authority, so it works without schema folders
    // or a certificate. For the rest a missing setting throws before the instance is prepared.
    if (tipoOperacao != toEnvioEmail) {
        TEmissorNFeFactory::ExigirPastas(TTipoEmissorNFe::Proprio, Empresa, PastaSchemasNFe(conector));
        // 0 is a certificate file found by its path, 1 one found by its serial number in a folder.
        // Other types pass here and are refused by Certificado when a signature is first needed.
        const int tipo = CfgInt(conector, Cfg::NFe_TipoCertificado);
        if (tipo == 0 && CfgText(conector, Cfg::NFe_CaminhoCertificado).trimmed().isEmpty()) {
            throw Exception(
                QStringLiteral("Selecione o caminho do certificado em Manutenção >> Configurações >> NF-e"));
        }
        if (tipo == 1 && CfgText(conector, Cfg::NFe_numeroSerieCertificado).trimmed().isEmpty()) {
            throw Exception(QStringLiteral("Selecione um certificado em Manutenção >> Configurações >> NF-e"));
        }
    }
    TEmissorNFe *emissor = CreateInstance<TEmissorACBrNFe>(tipoVenda, conector, tipoOperacao);
    // These settings are kept in the emitter because the shared configuration is not where
    // Certificado and Url look for them; they are refreshed on each request for the instance.
    if (auto *proprio = dynamic_cast<TEmissorACBrNFe *>(emissor)) {
        proprio->m_pastaCertificados = UEmissorACBrNFe::PastaLocal(CfgText(conector, Cfg::NFe_PastaCertificados));
        proprio->m_senhaPasta = CfgText(conector, Cfg::NFe_SenhaCertificado);
        proprio->m_arquivoEnderecos = TEnderecosNFe::ArquivoPadrao(CfgText(conector, Cfg::NFe_ArquivoEnderecos));
        // The settings may name another certificate now: it is read again when needed.
        proprio->m_certificado.reset();
        // Codes of an earlier send must not survive, or DuplicidadeNFe would report a duplicate
        // for a note not sent yet.
        proprio->m_cStatEnvio.clear();
        proprio->m_cStatLote.clear();
        SetServicoWeb(std::make_shared<TServicoWebNFeProprio>());
    }
    return emissor;
}

// Loads the certificate on first use and keeps it. The pointer belongs to the emitter and dies
// when GetInstance drops the certificate, so callers use it at once and do not store it. Null
// means `erro` tells why.
const TCertificadoNFe *TEmissorACBrNFe::Certificado(QString &erro)
{
    const TConfiguracaoNFe &cfg = GetACBrNFe()->Configuracoes;
    if (!m_certificado) {
        if (cfg.TipoCertificado == 0) {
            m_certificado = TCertificadoNFe::DeArquivo(UEmissorACBrNFe::PastaLocal(cfg.CaminhoCertificado),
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
    QString aviso;
    // Asked on every call and not just after loading, since the clock moves on while the
    // certificate stays in memory.
    if (!m_certificado->PodeAssinar(Empresa.CNPJ, UEmissorACBrNFe::Agora(), erro, &aviso)) {
        return nullptr;
    }
    // The warning about the coming expiry is shown once per emitter; without the flag each
    // signature and each call would open the box again.
    if (!aviso.isEmpty() && !m_avisouVencimento) {
        m_avisouVencimento = true;
        ShowMessageBox(aviso, QStringLiteral("NFe"), MsgFlags::Warning);
    }
    return m_certificado.get();
}

// An empty `uf` means the company's state and a `modelo` of 0 the model of the settings. An empty
// result is a failure with its reason in `erro`.
QString TEmissorACBrNFe::Url(const QString &servico, QString &erro, const QString &uf, int modelo) const
{
    const TConfiguracaoNFe &cfg = const_cast<TEmissorACBrNFe *>(this)->GetACBrNFe()->Configuracoes;
    TEnderecosNFe tabela;
    // The table is read from its file on each lookup, so a changed address counts from the next
    // call without a restart.
    if (!tabela.Carregar(m_arquivoEnderecos, erro)) {
        return {};
    }
    return tabela.Url(modelo > 0 ? modelo : cfg.Modelo, uf.isEmpty() ? cfg.UF : uf, cfg.Ambiente, servico, &erro);
}

// The common path of the emitter's requests. An empty result means no usable answer, and
// `semConexao` then tells whether the request can have reached the authority: true means it did
// not, false leaves the outcome unknown.
std::optional<TRetornoNFe> TEmissorACBrNFe::Chamar(const QString &servico, const QString &wsdl, const QString &operacao,
                                                   const QByteArray &mensagem, QString &erro, bool *semConexao,
                                                   int modelo)
{
    // Starts as true because a missing address or certificate ends the call before anything is
    // sent; only the result of the SOAP client can turn it to false.
    if (semConexao) {
        *semConexao = true;
    }
    const QString url = Url(servico, erro, QString(), modelo);
    if (url.isEmpty()) {
        return std::nullopt;
    }
    const TCertificadoNFe *cert = Certificado(erro);
    if (!cert) {
        return std::nullopt;
    }
    TConfigSoapNFe cfg;
    cfg.ArquivoCA = GetACBrNFe()->Configuracoes.ArquivoCA;
    cfg.Certificado = cert;
    cfg.TimeOutMs = GetACBrNFe()->Configuracoes.TimeOut;
    const TRespostaSoapNFe resp = TClienteSoapNFe::Chamar(cfg, url, wsdl, operacao, mensagem);
    if (semConexao) {
        *semConexao = resp.Resultado == TRespostaSoapNFe::TResultado::SemConexao;
    }
    if (!resp.Ok()) {
        erro = resp.Erro;
        return std::nullopt;
    }
    // Kept before parsing, because TransmitirNota and EventoRegistrado read parts of the answer
    // from the raw XML. The next call overwrites it, so it has to be used right after the call it
    // belongs to.
    m_ultimaResposta = resp.Corpo;
    QString motivo;
    std::optional<TRetornoNFe> ret = TRetornoNFe::Ler(resp.Corpo, &motivo);
    // An answer did arrive here, so `semConexao` stays false and a sender treats its request as
    // possibly processed.
    if (!ret) {
        erro = QStringLiteral("A resposta da SEFAZ não pôde ser lida: %1").arg(motivo);
    }
    return ret;
}

// Stops at the first note that fails; the notes before it stay signed in memory. A note whose
// pending file exists is passed over, so a repeated send does not need a new signature.
bool TEmissorACBrNFe::AssinarNotas(QString &erro)
{
    TComponenteNFe &comp = *GetACBrNFe();
    const TConfiguracaoNFe &cfg = comp.Configuracoes;
    for (TNotaNFe &nota : comp.NotasFiscais) {
        const TReturnString pendente = GetCaminhoPendente(nota.Chave());
        if (!pendente.HasError && QFileInfo::exists(pendente.Value)) {
            // Already signed and perhaps received: the stored bytes are what goes, if anything.
            continue;
        }
        // Fetched inside the loop, so a list made up of pending notes needs no certificate at this
        // point.
        const TCertificadoNFe *cert = Certificado(erro);
        if (!cert) {
            return false;
        }
        // Signed in memory: the note takes the signature and keeps the signed bytes to send.
        if (!AssinarNotaNFe(nota, *cert, cfg.RemoverAcentos, erro)) {
            return false;
        }
        // Model 65 is the consumer note, the one that carries a QR code.
        if (nota.Modelo() == 65) {
            // The QR code follows the signature: its offline form carries the digest.
            const QString urlQR = Url(QStringLiteral("QRCode"), erro);
            // The second lookup runs only if the first succeeded, so `erro` still holds the reason
            // of the one that failed.
            const QString urlChave = urlQR.isEmpty() ? QString() : Url(QStringLiteral("urlChave"), erro);
            if (urlQR.isEmpty() || urlChave.isEmpty()) {
                return false;
            }
            const TNoXML *assinatura = nota.Raiz.Filho(QStringLiteral("Signature"));
            if (!assinatura) {
                erro = QStringLiteral("A NFC-e assinada não traz a assinatura.");
                return false;
            }
            // A copy, not the pointer: the signature is removed from the tree below and the
            // pointer would then refer to a deleted node.
            const TNoXML copia = *assinatura;
            TNoXML supl(QStringLiteral("infNFeSupl"));
            supl.Campo(QStringLiteral("qrCode"), QRCodeNFCe(nota, urlQR, cfg.IdToken, cfg.CSC));
            supl.Campo(QStringLiteral("urlChave"), urlChave);
            // infNFe, infNFeSupl, Signature: the layout's order.
            nota.Raiz.Remover(QStringLiteral("Signature"));
            // A supplement left by an earlier signing is dropped, so that the note never carries
            // two.
            nota.Raiz.Remover(QStringLiteral("infNFeSupl"));
            nota.Raiz.Anexar(supl);
            nota.Raiz.Anexar(copia);
            // The supplement lies outside what was signed: the note is written again with it.
            nota.Assinado.clear();
        }
    }
    return true;
}

// Builds the address that the QR code holds: the fields joined by "|", then a SHA-1 hash over them
// and the secret code. The offline form needs the signature in the note, so it must be called
// after signing.
QString TEmissorACBrNFe::QRCodeNFCe(const TNotaNFe &nota, const QString &urlQRCode, const QString &idToken,
                                    const QString &csc)
{
    const TNoXML &inf = nota.InfNFe();
    const QString tpAmb = inf.Valor(QStringLiteral("ide/tpAmb"));
    // Leading zeros are dropped, as the number goes without them: "000001" becomes "1". Text that
    // is no number gives "0".
    const QString token = QString::number(idToken.trimmed().toInt());
    QString p;
    // Emission type 1 is the normal online one: the key, version 2, the environment and the token
    // number are enough. Other types add the day, the total and the digest, so the note can be
    // checked before the authority knows it.
    if (inf.Valor(QStringLiteral("ide/tpEmis")) == QLatin1String("1")) {
        p = nota.Chave() + QStringLiteral("|2|") + tpAmb + QLatin1Char('|') + token;
    } else {
        // The issue time starts with year, month and day joined by dashes, so the two characters
        // from index 8 are the day.
        const QString dia = inf.Valor(QStringLiteral("ide/dhEmi")).mid(8, 2);
        const QString vNF = inf.Valor(QStringLiteral("total/ICMSTot/vNF"));
        const QByteArray digest =
            nota.Raiz.Valor(QStringLiteral("Signature/SignedInfo/Reference/DigestValue")).toLatin1();
        // The digest goes as the hex of its Base64 text, not of the decoded bytes: a text starting
        // "Ab" starts "4162" here.
        p = nota.Chave() + QStringLiteral("|2|") + tpAmb + QLatin1Char('|') + dia + QLatin1Char('|') + vNF +
            QLatin1Char('|') + QString::fromLatin1(digest.toHex()) + QLatin1Char('|') + token;
    }
    // The secret code goes into the hash alone and is not part of the address, which anybody can
    // read from the printed note.
    const QByteArray hash =
        QCryptographicHash::hash((p + csc.trimmed()).toUtf8(), QCryptographicHash::Sha1).toHex().toUpper();
    return urlQRCode + QStringLiteral("?p=") + p + QLatin1Char('|') + QString::fromLatin1(hash);
}

TReturnBoolean TEmissorACBrNFe::AssinarNota()
{
    TReturnBoolean r;
    if (GetACBrNFe()->NotasFiscais.isEmpty()) {
        r.Mensage = QStringLiteral("Adicione no mínimo uma NF-e");
        return r;
    }
    QString erro;
    if (!AssinarNotas(erro)) {
        r.Mensage = erro;
        return r;
    }
    // Success is stated only at the end; the returns above leave the error state of a new result
    // and add their message.
    r.HasError = false;
    r.Value = true;
    return r;
}

TReturnBoolean TEmissorACBrNFe::Enviar(int ALote, bool Imprimir, bool Sincrono)
{
    TReturnBoolean r;
    r.Mensage = QStringLiteral("Erro desconhecido");
    if (ALote < 1) {
        r.Mensage = QStringLiteral("Informe o número do lote.");
        return r;
    }
    if (GetACBrNFe()->NotasFiscais.isEmpty()) {
        r.Mensage = QStringLiteral("Adicione no mínimo uma NF-e");
        return r;
    }
    // Held until the function returns, so the printing below is covered too and no other operation
    // starts meanwhile.
    TChamada chamada(m_ocupado);
    if (!chamada.Livre) {
        r.Mensage = TChamada::Mensagem();
        return r;
    }
    // Cleared before signing, so that a failure on the way does not leave the duplicate code of an
    // earlier note behind.
    m_cStatEnvio.clear();
    m_cStatLote.clear();
    QString erro;
    if (!AssinarNotas(erro)) {
        r.Mensage = erro;
        return r;
    }
    // The base drives the sending and comes back through TransmitirNota and ConsultarSituacao of
    // this class. The notes must be signed by now, as TransmitirNota puts the bytes it receives
    // straight into the batch.
    const TReturnBoolean r2 = TEmissorNFe::Enviar(ALote, Imprimir, Sincrono);
    // Printed only once the send has succeeded; the result handed back is that of the send,
    // whatever the printing does.
    if (!r2.HasError && r2.Value && Imprimir) {
        TEmissorNFe::Imprimir();
    }
    return r2;
}

TSituacaoNFe TEmissorACBrNFe::Situacao(const TRetornoNFe &ret, const QString &chave)
{
    TSituacaoNFe s;
    const TProtNFe *prot = nullptr;
    // Only the protocol of this very key speaks for the note; another key's says nothing of it.
    for (const TProtNFe &p : ret.Protocolos) {
        if (p.chNFe.trimmed() == chave) {
            prot = &p;
        }
    }
    // The batch was processed but this note's fate is not told, so the state is undefined and not
    // refused: it may well be authorised.
    if (!prot) {
        s.Estado = TSituacaoNFe::TEstado::Indefinida;
        s.cStat = ret.cStat;
        s.xMotivo = QStringLiteral("A SEFAZ processou o lote sem devolver o protocolo da NFe: %1").arg(ret.xMotivo);
        return s;
    }
    s.cStat = prot->cStat;
    s.xMotivo = prot->xMotivo;
    // The note's own code replaces the batch's: a batch with 104 whose note has 204 leaves "204",
    // which is what DuplicidadeNFe looks for.
    m_cStatLote = prot->cStat;
    if (UEmissorACBrNFe::Autorizado(prot->cStat)) {
        s.Estado = TSituacaoNFe::TEstado::Autorizada;
        s.Protocolo = *prot;
        return s;
    }
    // 204 says the number is already used, 539 that it is used under a different key. Only an
    // authorisation found under this very key turns either of them into a success.
    if (prot->cStat == QLatin1String("204") || prot->cStat == QLatin1String("539")) {
        // A duplicate: the authority is asked what it holds under this key.
        const TSituacaoNFe consulta = ConsultarSituacao(chave);
        if (consulta.Estado == TSituacaoNFe::TEstado::Autorizada) {
            return consulta;
        }
        // Told as the duplicate it is; a 204 decides nothing, so the note stays pending.
        s.Estado = TSituacaoNFe::TEstado::Encerrada;
        return s;
    }
    s.Estado = TSituacaoNFe::TEstado::Encerrada;
    return s;
}

// Sends one note and follows it to a decision. There are two ways: an answer that already holds
// the protocol, or a receipt that is polled until the batch is processed. What it returns tells
// the base whether the note went out, was decided or is still unknown.
TSituacaoNFe TEmissorACBrNFe::TransmitirNota(const TNotaNFe &nota, const QByteArray &xml, int ALote, bool Sincrono)
{
    const TConfiguracaoNFe &cfg = GetACBrNFe()->Configuracoes;
    static const QStringList assincronas = {QStringLiteral("SP"), QStringLiteral("GO"), QStringLiteral("BA")};
    // Notes of these three states always go asynchronously, even if the caller asks for a
    // synchronous answer.
    const bool sincrono = Sincrono && !assincronas.contains(cfg.UF);
    // Built by joining bytes so that the signed note goes in unchanged; parsing and writing it
    // again could alter the signed content and break the signature.
    const QByteArray envi = UEmissorACBrNFe::Abertura("enviNFe", "4.00") + "<idLote>" + QByteArray::number(ALote) +
                            "</idLote><indSinc>" + (sincrono ? "1" : "0") + "</indSinc>" +
                            UEmissorACBrNFe::SemDeclaracao(xml) + "</enviNFe>";
    TSituacaoNFe s;
    QString erro;
    bool semConexao = true;
    const std::optional<TRetornoNFe> ret = Chamar(QStringLiteral("NFeAutorizacao"), QStringLiteral("NFeAutorizacao4"),
                                                  QStringLiteral("nfeAutorizacaoLote"), envi, erro, &semConexao);
    if (!ret) {
        // Nothing left the machine: the note is as unsent as before. Otherwise nobody knows.
        s.Estado = semConexao ? TSituacaoNFe::TEstado::Desconhecida : TSituacaoNFe::TEstado::Indefinida;
        s.NaoEnviada = semConexao;
        s.xMotivo = erro;
        return s;
    }
    m_cStatEnvio = ret->cStat;
    // 104: the batch is processed and the answer already holds the protocols.
    if (ret->cStat == QLatin1String("104")) {
        return Situacao(*ret, nota.Chave());
    }
    // 103: the batch is only received. The receipt number is the one handle to its result.
    if (ret->cStat == QLatin1String("103")) {
        StatusChange(TStatusNFe::RetornoLote);
        const QByteArray consulta = UEmissorACBrNFe::Abertura("consReciNFe", "4.00") + "<tpAmb>" +
                                    QByteArray::number(cfg.Ambiente) + "</tpAmb><nRec>" +
                                    UEmissorACBrNFe::Escapar(ret->nRec) + "</nRec></consReciNFe>";
        // The authority's mean processing time (tMed, seconds) lengthens the first wait when
        // the settings let it.
        int aguardar = cfg.Aguardar;
        // With a wait of 2000 ms and a tMed of 5 the first wait is 5000 ms; a tMed of 300 is cut
        // to 60 and gives 60000 ms. m_ultimaResposta is still the answer to the send here, as no
        // other call has been made.
        if (cfg.AjustarAguardar) {
            const std::optional<TNoXML> raiz = LerXML(m_ultimaResposta);
            const int tMed = raiz ? raiz->Valor(QStringLiteral("infRec/tMed")).toInt() : 0;
            aguardar = qMax(aguardar, qMin(tMed, 60) * 1000);
        }
        UEmissorACBrNFe::Dormir(aguardar);
        s.Estado = TSituacaoNFe::TEstado::Indefinida;
        s.cStat = ret->cStat;
        s.xMotivo = ret->xMotivo;
        // Asks at least once even if the settings say 0. With 3 attempts the waits are the first
        // one, then Intervalo twice.
        for (int tentativa = 0; tentativa < qMax(1, cfg.Tentativas); ++tentativa) {
            if (tentativa > 0) {
                UEmissorACBrNFe::Dormir(cfg.Intervalo);
            }
            const std::optional<TRetornoNFe> lote =
                Chamar(QStringLiteral("NFeRetAutorizacao"), QStringLiteral("NFeRetAutorizacao4"),
                       QStringLiteral("nfeRetAutorizacaoLote"), consulta, erro);
            // Undefined even when the connection failed: the batch itself was received earlier, so
            // the note cannot count as unsent. The old code is cleared because it does not belong
            // to this failure.
            if (!lote) {
                s.Estado = TSituacaoNFe::TEstado::Indefinida;
                s.cStat.clear();
                s.xMotivo = erro;
                return s;
            }
            m_cStatLote = lote->cStat;
            if (lote->cStat == QLatin1String("104")) {
                return Situacao(*lote, nota.Chave());
            }
            s.cStat = lote->cStat;
            s.xMotivo = lote->xMotivo;
            // 105 means still processing, the one answer worth another attempt.
            if (lote->cStat != QLatin1String("105")) {
                // The batch was refused as a whole.
                s.Estado = TSituacaoNFe::TEstado::Encerrada;
                return s;
            }
        }
        // All attempts ended in 105. The state set before the loop stays, so the note remains
        // open, and the receipt number is told to the user.
        s.xMotivo = QStringLiteral("O lote ainda está em processamento na SEFAZ (recibo %1).").arg(ret->nRec);
        return s;
    }
    // The duplicate can also be reported for the whole batch, without a protocol; it is checked by
    // key as in Situacao.
    if (ret->cStat == QLatin1String("204") || ret->cStat == QLatin1String("539")) {
        const TSituacaoNFe consulta = ConsultarSituacao(nota.Chave());
        if (consulta.Estado == TSituacaoNFe::TEstado::Autorizada) {
            return consulta;
        }
    }
    // Refused as a batch (schema, certificate, paralysed service...): the base keeps the pending
    // file for the answers that decide nothing.
    s.Estado = TSituacaoNFe::TEstado::Encerrada;
    s.cStat = ret->cStat;
    s.xMotivo = ret->xMotivo;
    return s;
}

// Asks the authority what it holds under a key. It takes no busy guard of its own, as it also runs
// inside a send that holds it.
TSituacaoNFe TEmissorACBrNFe::ConsultarSituacao(const QString &chave)
{
    const TConfiguracaoNFe &cfg = GetACBrNFe()->Configuracoes;
    const QByteArray cons = UEmissorACBrNFe::Abertura("consSitNFe", "4.00") + "<tpAmb>" +
                            QByteArray::number(cfg.Ambiente) + "</tpAmb><xServ>CONSULTAR</xServ><chNFe>" +
                            UEmissorACBrNFe::Escapar(chave) + "</chNFe></consSitNFe>";
    TSituacaoNFe s;
    QString erro;
    // The model is read from the key itself, digits 21 and 22, so a key with "65" there goes to
    // the consumer note's address even if the settings say 55.
    const std::optional<TRetornoNFe> ret =
        Chamar(QStringLiteral("NFeConsultaProtocolo"), QStringLiteral("NFeConsultaProtocolo4"),
               QStringLiteral("nfeConsultaNF"), cons, erro, nullptr, chave.mid(20, 2).toInt());
    // Without an answer only the reason is filled in: the state stays as a new result has it and
    // cStat stays empty, which VerificarNFe treats as an error.
    if (!ret) {
        s.xMotivo = erro;
        return s;
    }
    s.cStat = ret->cStat;
    s.xMotivo = ret->xMotivo;
    // The answer's code, the key and the protocol's own code must all agree; a protocol of another
    // key or a refused one is not taken as an authorisation.
    if (UEmissorACBrNFe::Autorizado(ret->cStat) && !ret->Protocolos.isEmpty() &&
        ret->Protocolos.first().chNFe == chave && UEmissorACBrNFe::Autorizado(ret->Protocolos.first().cStat)) {
        s.Estado = TSituacaoNFe::TEstado::Autorizada;
        s.Protocolo = ret->Protocolos.first();
    } else if (ret->cStat == QLatin1String("217")) {
        // 217: the authority has no note under this key.
        s.Estado = TSituacaoNFe::TEstado::Desconhecida;
    } else if (UEmissorACBrNFe::Denegado(ret->cStat) || ret->cStat == QLatin1String("101") ||
               ret->cStat == QLatin1String("151") || ret->cStat == QLatin1String("155")) {
        // Denied or cancelled (101, 151, 155): the key is known there and its fate is settled.
        // Codes outside these branches, such as a service failure, leave the state as it was.
        s.Estado = TSituacaoNFe::TEstado::Encerrada;
    }
    return s;
}

TReturnBoolean TEmissorACBrNFe::VerificarNFe()
{
    TReturnBoolean r;
    r.Mensage = QStringLiteral("Erro desconhecido");
    TComponenteNFe &comp = *GetACBrNFe();
    if (comp.NotasFiscais.isEmpty()) {
        r.Mensage = QStringLiteral("Adicione no mínimo uma NF-e");
        return r;
    }
    TChamada chamada(m_ocupado);
    if (!chamada.Livre) {
        r.Mensage = TChamada::Mensagem();
        return r;
    }
    StatusChange(TStatusNFe::Consultando);
    // Only the first loaded note is checked, however many there are.
    TNotaNFe &nota = comp.NotasFiscais.first();
    const TSituacaoNFe s = ConsultarSituacao(nota.Chave());
    StatusChange(TStatusNFe::Ocioso);
    AnotarCStatNota(nota.Chave(), s.cStat);
    // The key of the protocol is checked once more here, because it is about to be stored in the
    // note.
    r.Value = s.Estado == TSituacaoNFe::TEstado::Autorizada && ProtocoloDaChave(s.Protocolo, nota.Chave());
    r.Mensage = s.xMotivo;
    // Three outcomes: authorised gives true without error; 217 gives false without error, as "not
    // there" is a valid answer; the rest, a failed connection included, is an error.
    r.HasError = false;
    if (r.Value) {
        nota.Protocolo = s.Protocolo;
    } else if (s.cStat != QLatin1String("217")) {
        r.HasError = true;
    }
    return r;
}

bool TEmissorACBrNFe::DuplicidadeNFe()
{
    // The code can come from the answer to the send or from the later look at the batch, so both
    // are checked. 539 does not count, as the number is then held by another key.
    return m_cStatEnvio == QLatin1String("204") || m_cStatLote == QLatin1String("204");
}

TReturnBoolean TEmissorACBrNFe::ConsultaServico()
{
    TReturnBoolean r;
    TChamada chamada(m_ocupado);
    if (!chamada.Livre) {
        r.Mensage = TChamada::Mensagem();
        return r;
    }
    const TConfiguracaoNFe &cfg = GetACBrNFe()->Configuracoes;
    const QByteArray cons = UEmissorACBrNFe::Abertura("consStatServ", "4.00") + "<tpAmb>" +
                            QByteArray::number(cfg.Ambiente) + "</tpAmb><cUF>" +
                            QByteArray::number(UEmissorACBrNFe::CodigoUF(cfg.UF)) +
                            "</cUF><xServ>STATUS</xServ></consStatServ>";
    StatusChange(TStatusNFe::StatusServico);
    QString erro;
    const std::optional<TRetornoNFe> ret =
        Chamar(QStringLiteral("NFeStatusServico"), QStringLiteral("NFeStatusServico4"),
               QStringLiteral("nfeStatusServicoNF"), cons, erro);
    // Set back before the answer is looked at, so the status window does not stay on when the call
    // failed.
    StatusChange(TStatusNFe::Ocioso);
    if (!ret) {
        r.Mensage = erro;
        return r;
    }
    // 107 is the service in operation; for other codes, such as a paralysed service, the
    // authority's reason is passed on as the error.
    r.Value = ret->cStat == QLatin1String("107");
    r.HasError = !r.Value;
    if (r.HasError) {
        r.Mensage = ret->xMotivo;
    }
    return r;
}

// Type and sequence are part of the name, so a cancellation and each correction letter of one note
// have their own pending files. For a cancellation with sequence 1 the path ends in
// "-110111-01-evento-pendente.xml", put in place of the last eight characters of the note's path.
TReturnString TEmissorACBrNFe::CaminhoEventoPendente(const TEventoNFe &evento)
{
    TReturnString r = GetCaminhoXML(txNFe, evento.chNFe, QString());
    if (!r.HasError) {
        r.Value.replace(r.Value.size() - 8, 8,
                        QStringLiteral("-%1-%2-evento-pendente.xml")
                            .arg(int(evento.tpEvento))
                            .arg(evento.nSeqEvento, 2, 10, QLatin1Char('0')));
    }
    return r;
}

// Looks for this same event among those registered for the note. An empty result has two meanings,
// told apart by `respondeu`: false is no answer, true is an answer in which the event was not
// found. `cStatNota` then holds the state of the note.
std::optional<TEventoNFe> TEmissorACBrNFe::EventoRegistrado(const TEventoNFe &evento, bool aceita155, bool &respondeu,
                                                            QString &cStatNota, QString &erro)
{
    respondeu = false;
    cStatNota.clear();
    const TConfiguracaoNFe &cfg = GetACBrNFe()->Configuracoes;
    const QString &chave = evento.chNFe;
    const QByteArray cons = UEmissorACBrNFe::Abertura("consSitNFe", "4.00") + "<tpAmb>" +
                            QByteArray::number(cfg.Ambiente) + "</tpAmb><xServ>CONSULTAR</xServ><chNFe>" +
                            UEmissorACBrNFe::Escapar(chave) + "</chNFe></consSitNFe>";
    const std::optional<TRetornoNFe> ret =
        Chamar(QStringLiteral("NFeConsultaProtocolo"), QStringLiteral("NFeConsultaProtocolo4"),
               QStringLiteral("nfeConsultaNF"), cons, erro, nullptr, chave.mid(20, 2).toInt());
    if (!ret) {
        return std::nullopt;
    }
    respondeu = true;
    cStatNota = ret->cStat;
    if (!ret->chNFe.isEmpty() && ret->chNFe != chave) {
        return std::nullopt;
    }
    // Parsed again from the raw body, as the events are searched for in the whole tree.
    const std::optional<TNoXML> raiz = LerXML(m_ultimaResposta);
    if (!raiz) {
        return std::nullopt;
    }
    // The registered events come as procEventoNFe: the event as it was received and its answer.
    QList<const TNoXML *> abertos{&*raiz};
    // A walk through the whole tree, level by level, so the events are found at any depth. The
    // list holds pointers into `raiz`, which must stay alive and unchanged meanwhile.
    while (!abertos.isEmpty()) {
        const TNoXML *no = abertos.takeFirst();
        for (const auto &f : no->TodosFilhos()) {
            abertos << f.get();
        }
        if (no->Nome != QLatin1String("procEventoNFe") || !no->Filho(QStringLiteral("evento")) ||
            !no->Filho(QStringLiteral("retEvento"))) {
            continue;
        }
        const TRetEventoNFe re = TRetEventoNFe::De(*no->Filho(QStringLiteral("retEvento")));
        const QString cStat = re.cStat.trimmed();
        // 135 is an event registered and linked to the note, 136 one registered without the link,
        // 155 a cancellation accepted after its deadline, which counts only if the caller allows
        // it.
        const bool aceito = cStat == QLatin1String("135") || cStat == QLatin1String("136") ||
                            (aceita155 && cStat == QLatin1String("155"));
        std::optional<TEventoNFe> ev = TEventoNFe::De(*no->Filho(QStringLiteral("evento")));
        // Both halves must match the request, the event and its answer, in key, type and sequence;
        // otherwise correction letter 1 could pass for letter 2. An answer without a protocol
        // number proves nothing and is skipped.
        if (!aceito || re.chNFe.trimmed() != chave || re.nProt.trimmed().isEmpty() || !ev || ev->chNFe != chave ||
            ev->tpEvento != evento.tpEvento || ev->nSeqEvento != evento.nSeqEvento ||
            re.tpEvento.trimmed().toInt() != int(evento.tpEvento) ||
            re.nSeqEvento.trimmed().toInt() != evento.nSeqEvento) {
            continue;
        }
        ev->Retorno = re;
        return ev;
    }
    return std::nullopt;
}

// Sends one event so that a lost answer can be recovered. The signed bytes are stored first, and
// the file goes away once the authority has answered or when nothing was sent. The caller must
// already hold the busy guard, as none is taken here.
TReturnInteger TEmissorACBrNFe::EnviarEvento(TEventoNFe evento, bool aceita155)
{
    TReturnInteger r;
    r.Value = -1;
    r.Mensage = QStringLiteral("Erro desconhecido");
    TComponenteNFe &comp = *GetACBrNFe();
    comp.Eventos.clear();
    m_eventoDeEnvioAnterior = false;
    const TReturnString pendente = CaminhoEventoPendente(evento);
    if (pendente.HasError) {
        r.Mensage = pendente.Mensage;
        return r;
    }
    // Taken as the answer: the event the authority registered for this key, with its protocol.
    const auto aceito = [&](const TEventoNFe &registrado) {
        comp.Eventos.clear();
        comp.Eventos << registrado;
        QFile::remove(pendente.Value);
        m_eventoDeEnvioAnterior = true;
        // Retorno is always filled here, because EventoRegistrado sets it on the event it returns.
        r.Value = registrado.Retorno->cStat.toInt();
        r.Mensage = registrado.Retorno->xMotivo;
        r.HasError = false;
        return r;
    };
    QString erro;
    QByteArray env;
    std::optional<TEventoNFe> lido;
    if (QFileInfo::exists(pendente.Value)) {
        // Sent before without a known answer: the authority is asked by key before anything goes.
        StatusChange(TStatusNFe::Consultando);
        bool respondeu = false;
        QString cStatNota;
        const std::optional<TEventoNFe> registrado = EventoRegistrado(evento, aceita155, respondeu, cStatNota, erro);
        StatusChange(TStatusNFe::Ocioso);
        if (registrado) {
            return aceito(*registrado);
        }
        // Going on needs an answer and a note at plain 100. A note at 101, for instance, is
        // already cancelled, and a second event would only add confusion.
        if (!respondeu || cStatNota != QLatin1String("100")) {
            // No answer, or a note that is no longer just authorised there: nothing is sent blindly.
            r.Mensage = QStringLiteral("O evento da NFe %1 foi enviado antes e a SEFAZ não confirmou o seu registro; "
                                       "consulte a situação da nota e tente novamente.\r%2")
                            .arg(evento.chNFe, respondeu ? cStatNota : erro);
            return r;
        }
        // Not registered: the very bytes of the first attempt go again when they are this request.
        QFile f(pendente.Value);
        if (f.open(QIODevice::ReadOnly)) {
            env = f.read(TamanhoMaximoXML + 1);
        }
        const std::optional<TNoXML> raiz = LerXML(env);
        const TNoXML *no = raiz ? raiz->Filho(QStringLiteral("evento")) : nullptr;
        lido = no ? TEventoNFe::De(*no) : std::nullopt;
        // The stored text has been through the writing rules, so the new text is put through the
        // same ones before comparing; otherwise an accent that was removed would make the same
        // letter look different.
        if (!lido || lido->chNFe != evento.chNFe || lido->tpEvento != evento.tpEvento ||
            lido->nSeqEvento != evento.nSeqEvento ||
            lido->xCorrecao != TextoGravadoXML(evento.xCorrecao, comp.Configuracoes.RemoverAcentos)) {
            // An empty `env` leads into the signing below, where the new event takes over the
            // pending file.
            env.clear();
            lido.reset();
        }
        // What goes is the earlier attempt's event, with its reason.
        m_eventoDeEnvioAnterior = lido.has_value();
    }
    if (env.isEmpty()) {
        const TCertificadoNFe *cert = Certificado(erro);
        if (!cert) {
            r.Mensage = erro;
            return r;
        }
        const std::optional<QByteArray> assinado =
            AssinarXMLNFe(evento.Gravar(comp.Configuracoes.RemoverAcentos), QStringLiteral("infEvento"), *cert, erro);
        // Read back from the signed bytes, so the event kept in memory is exactly the one that
        // goes out, signature included.
        lido = assinado ? TEventoNFe::Ler(*assinado, &erro) : std::nullopt;
        if (!lido) {
            r.Mensage = erro;
            return r;
        }
        env = GravarEnvEvento({*lido}, 1);
        // Checked against the event's schema before it is kept as pending and sent.
        const QString schema = ConferirSchemaEvento(env, comp.Configuracoes.PastaSchemas);
        if (!schema.isEmpty()) {
            r.Mensage = schema;
            return r;
        }
        // Must be on disk before the call: if the program stops between the sending and the
        // answer, the next attempt finds the file and asks first. If it cannot be written, nothing
        // is sent.
        if (!GravarAtomico(pendente.Value, env, &erro)) {
            r.Mensage = erro;
            return r;
        }
    }
    // Added before the call, since the answer is attached to this first entry at the end.
    comp.Eventos << *lido;
    StatusChange(evento.tpEvento == TTipoEventoNFe::CCe ? TStatusNFe::CartaCorrecao : TStatusNFe::Cancelando);
    bool semConexao = true;
    const std::optional<TRetornoNFe> ret =
        Chamar(QStringLiteral("RecepcaoEvento"), QStringLiteral("NFeRecepcaoEvento4"),
               QStringLiteral("nfeRecepcaoEvento"), env, erro, &semConexao);
    StatusChange(TStatusNFe::Ocioso);
    if (!ret) {
        if (semConexao) {
            // Nothing left the machine.
            QFile::remove(pendente.Value);
            r.Mensage = erro;
        } else {
            r.Mensage = QStringLiteral("O evento foi enviado, mas a resposta da SEFAZ não chegou. A situação será "
                                       "consultada na próxima tentativa.\r%1")
                            .arg(erro);
        }
        return r;
    }
    // The authority answered this request: it is no longer pending, whatever it said.
    QFile::remove(pendente.Value);
    // No answer for the event itself: the request was refused as a whole, so Value stays -1 and
    // the message carries the code and the reason.
    if (ret->Eventos.isEmpty()) {
        r.Mensage = UEmissorACBrNFe::Motivo(ret->cStat, ret->xMotivo);
        return r;
    }
    const TRetEventoNFe &ev = ret->Eventos.first();
    if (ev.cStat.trimmed() == QLatin1String("573")) {
        // A duplicate: an earlier attempt (of this or another workstation) may hold the protocol.
        bool respondeu = false;
        QString cStatNota, erroConsulta;
        StatusChange(TStatusNFe::Consultando);
        const std::optional<TEventoNFe> registrado =
            EventoRegistrado(evento, aceita155, respondeu, cStatNota, erroConsulta);
        StatusChange(TStatusNFe::Ocioso);
        if (registrado) {
            // Found there, the earlier registration becomes the result and the duplicate is not
            // shown as an error.
            return aceito(*registrado);
        }
    }
    comp.Eventos.first().Retorno = ev;
    r.Value = ev.cStat.toInt();
    r.Mensage = ev.xMotivo;
    // For a cancellation 155 is a success as well, for a correction letter only 135 is. The caller
    // gets the authority's code in Value in either case.
    r.HasError = !(r.Value == 135 || (aceita155 && r.Value == 155));
    return r;
}

TReturnInteger TEmissorACBrNFe::CancelarNFe(const QString &motivo)
{
    TReturnInteger r;
    r.Value = -1;
    r.Mensage = QStringLiteral("Erro desconhecido");
    const TComponenteNFe &comp = *GetACBrNFe();
    // An event belongs to one key, so exactly one note must be loaded; none and several are both
    // refused.
    if (comp.NotasFiscais.size() != 1) {
        r.Mensage = QStringLiteral("Informe uma NFe para cancelamento");
        return r;
    }
    if (motivo.size() < 15) {
        r.Mensage = QStringLiteral("O motivo para cancelamento da NFe deve ter no mínimo 15 caracteres.");
        return r;
    }
    const TNotaNFe &nota = comp.NotasFiscais.first();
    // The cancellation event has to name the protocol of the authorisation, so a note loaded
    // without it cannot be cancelled.
    if (!nota.Protocolo || nota.Protocolo->nProt.isEmpty()) {
        r.Mensage = QStringLiteral("A NFe carregada não traz o protocolo de autorização.");
        return r;
    }
    // Taken after the plain checks and held while EnviarEvento runs, its queries and its pending
    // file included.
    TChamada chamada(m_ocupado);
    if (!chamada.Livre) {
        r.Mensage = TChamada::Mensagem();
        return r;
    }
    // A note is cancelled once, so the sequence is fixed at 1, and a repeated attempt finds the
    // same pending file.
    TEventoNFe e = UEmissorACBrNFe::EventoDaNota(nota, comp.Configuracoes.Ambiente, TTipoEventoNFe::Cancelamento, 1);
    e.nProt = nota.Protocolo->nProt;
    e.xJust = motivo;
    return EnviarEvento(e, true);
}

TReturnInteger TEmissorACBrNFe::CartaCorrecaoEletronica(int nSeqEvento, const QString &texto)
{
    TReturnInteger r;
    r.Value = -1;
    r.Mensage = QStringLiteral("Erro desconhecido");
    const TComponenteNFe &comp = *GetACBrNFe();
    if (comp.NotasFiscais.size() != 1) {
        r.Mensage = QStringLiteral("Informe uma NFe para carta de correção");
        return r;
    }
    if (nSeqEvento < 1) {
        r.Mensage = QStringLiteral("O número seguencial de evento deve ser maior ou igual a um.");
        return r;
    }
    // The limits of the layout for the text: 15 and 1000 characters are both still accepted.
    if (texto.size() < 15 || texto.size() > 1000) {
        r.Mensage = QStringLiteral("O texto deve conter no mínimo 15 e no máximo 1000 caracteres.");
        return r;
    }
    TChamada chamada(m_ocupado);
    if (!chamada.Livre) {
        r.Mensage = TChamada::Mensagem();
        return r;
    }
    const TNotaNFe &nota = comp.NotasFiscais.first();
    // Each further letter needs its own number from the caller; reusing one makes it the same
    // event for the pending file and for the authority.
    TEventoNFe e = UEmissorACBrNFe::EventoDaNota(nota, comp.Configuracoes.Ambiente, TTipoEventoNFe::CCe, nSeqEvento);
    e.xCorrecao = texto;
    // 155 belongs to late cancellations, so it is no success for a letter.
    return EnviarEvento(e, false);
}

// Voids a range of numbers that were never used. The checks refuse missing values before the guard
// is taken; the request is then signed, sent once and judged by its code. No pending file is kept
// for it.
TReturnBoolean TEmissorACBrNFe::InutilizarSequencia(const QString &ACNPJ, const QString &AJustificativa, int AModelo,
                                                    int ASerie, int ANumeroInicial, int ANumeroFinal)
{
    TReturnBoolean r;
    r.Mensage = QStringLiteral("Erro desconhecido");
    if (ACNPJ.isEmpty()) {
        r.Mensage = QStringLiteral("Informe o CNPJ.");
        return r;
    }
    if (AJustificativa.isEmpty()) {
        r.Mensage = QStringLiteral("Informe a Justificativa.");
        return r;
    }
    if (AModelo < 55) {
        r.Mensage = QStringLiteral("Informe o Modelo.");
        return r;
    }
    if (ASerie < 0) {
        r.Mensage = QStringLiteral("Informe a Série.");
        return r;
    }
    if (ANumeroInicial < 1) {
        r.Mensage = QStringLiteral("Informe o número inicial.");
        return r;
    }
    if (ANumeroFinal < 1) {
        r.Mensage = QStringLiteral("Informe o número final.");
        return r;
    }
    TChamada chamada(m_ocupado);
    if (!chamada.Livre) {
        r.Mensage = TChamada::Mensagem();
        return r;
    }
    const TConfiguracaoNFe &cfg = GetACBrNFe()->Configuracoes;
    TInutNFe inut;
    inut.tpAmb = cfg.Ambiente;
    inut.cUF = UEmissorACBrNFe::CodigoUF(cfg.UF);
    // The layout takes the last two digits of the year: 2031 gives 31.
    inut.ano = UEmissorACBrNFe::Agora().date().year() % 100;
    inut.CNPJ = ACNPJ;
    inut.mod = AModelo;
    inut.serie = ASerie;
    inut.nNFIni = ANumeroInicial;
    inut.nNFFin = ANumeroFinal;
    inut.xJust = AJustificativa;
    QString erro;
    const TCertificadoNFe *cert = Certificado(erro);
    // Without a certificate the signing is skipped, and `erro` already holds the reason from
    // Certificado.
    const std::optional<QByteArray> assinado =
        cert ? AssinarXMLNFe(inut.Gravar(cfg.RemoverAcentos), QStringLiteral("infInut"), *cert, erro) : std::nullopt;
    if (!assinado) {
        r.Mensage = erro;
        return r;
    }
    StatusChange(TStatusNFe::Inutilizando);
    // The model of the range decides the address, not the one in the settings, so numbers of model
    // 65 go to that model's service.
    const std::optional<TRetornoNFe> ret =
        Chamar(QStringLiteral("NFeInutilizacao"), QStringLiteral("NFeInutilizacao4"),
               QStringLiteral("nfeInutilizacaoNF"), *assinado, erro, nullptr, AModelo);
    StatusChange(TStatusNFe::Ocioso);
    if (!ret) {
        r.Mensage = erro;
        return r;
    }
    // 102 is the accepted voiding; other codes are errors with the authority's reason.
    r.Value = ret->cStat == QLatin1String("102");
    r.HasError = !r.Value;
    // Also clears the "unknown error" text set at the start, so a success carries no message.
    r.Mensage = r.HasError ? ret->xMotivo : QString();
    return r;
}
