/*
 * Drives a SAT device through the maker's library and turns its text replies into results. A
 * typical operation takes a session number, encodes its texts with Codificar, calls the library
 * through Biblioteca() and hands the reply to Guardar, which logs it, parses it with LerResposta
 * and keeps it in m_resposta. GetResposta and CodigoEMensagem read that last reply, so they must
 * run before another operation replaces it. The coupons in fCFe and fCFeCanc are shared in the
 * same way: a sale fills the first, and a cancellation builds the second from it.
 */
#include "devices/USatACBr.h"

#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/TextHelpers.h"
#include "devices/CFe.h"
#include "devices/Dto.SAT.h"
#include "devices/UEscPos.h"
#include "devices/USatBiblioteca.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

namespace USatACBr {

// The device's code page by its number; 850 and 1252 also without the system's converters.
QByteArray CodificarPagina(const QString &texto, int pagina)
{
    if (pagina == 850) {
        return EscPosCodificar(texto, TEscPosPaginaCodigo::pc850);
    }
    // Zero or a negative number means no page was chosen and counts as 1252, the same rule
    // DecodificarPagina follows.
    if (pagina == 1252 || pagina <= 0) {
        return EscPosCodificar(texto, TEscPosPaginaCodigo::pc1252);
    }
    // Other pages are looked up by name, so 1250 asks for "CP1250". Without a converter the call
    // ends in ESat before the text can go to the device.
    QStringEncoder codificador(QStringLiteral("CP%1").arg(pagina).toLatin1().constData());
    if (!codificador.isValid()) {
        throw ESat(QStringLiteral("Página de código %1 não suportada.").arg(pagina));
    }
    return codificador.encode(texto);
}

// Unlike the encoder, this does not raise for a page without a converter: the bytes are read as
// Latin-1. The digits and "|" of a reply survive that, so its codes can still be parsed even if
// accented letters come out different.
QString DecodificarPagina(const QByteArray &bytes, int pagina)
{
    const QByteArray nome = pagina == 850 ? QByteArray("IBM850")
                            : pagina <= 0 ? QByteArray("windows-1252")
                                          : QByteArray("windows-") + QByteArray::number(pagina);
    QStringDecoder decodificador(nome.constData());
    if (!decodificador.isValid()) {
        return QString::fromLatin1(bytes);
    }
    return decodificador.decode(bytes);
}

} // namespace USatACBr

TSatACBr::TSatACBr(TCriacao c) : TSat(c), m_biblioteca(std::make_unique<TSatBiblioteca>()) {}

TSatACBr::~TSatACBr() = default;

ISat TSatACBr::GetInstance()
{
    return ObterInstancia<TSatACBr>();
}

// Splits the reply at "|" and places the fields by form. The first two are the session and the
// code in each form; a sale then has error code, message, SEFAZ code, SEFAZ message and coupon,
// while the others go straight to the message. So "12|06000|0000|Ok|0||PENG" gives session 12,
// code 6000, message "Ok" and the coupon from field 6.
TResposta TSatACBr::LerResposta(const QString &aTexto, TFormaResposta aForma, int aSessao)
{
    const QString texto = aTexto.trimmed();
    if (texto.isEmpty()) {
        return TResposta(aSessao, QString(), 0, 0, QString(), 0, QString(), {}, aTexto, QString());
    }
    const QStringList c = texto.split(QLatin1Char('|'));
    // A field past the end reads as empty, and numero turns an empty field into 0, so a short
    // reply is accepted; only text that is present and not a number raises.
    const auto campo = [&c](int i) { return i < c.size() ? c[i] : QString(); };
    const auto numero = [&](int i) {
        const QString t = campo(i).trimmed();
        if (t.isEmpty()) {
            return 0;
        }
        bool ok = false;
        const int n = t.toInt(&ok);
        if (!ok) {
            throw ESat(QStringLiteral("Resposta do SAT inválida: \"%1\".").arg(t));
        }
        return n;
    };
    // With no "|" in the reply there is no session field to trust, so the session asked is kept;
    // field 1 is then missing and the code becomes 0, which callers treat as no reply.
    const int sessao = c.size() > 1 ? numero(0) : aSessao;
    const int codigo = numero(1);
    // Sale and cancellation replies, and the session look-up of one, carry an error code before
    // the message and the coupon after the SEFAZ fields.
    const bool venda = aForma == frVenda || (aForma == frPadrao && codigo >= 6000 && codigo < 8000);
    QString dados;
    if (venda) {
        // Only the success codes carry a coupon to decode; for a refusal dados stays empty.
        if ((codigo == 6000 || codigo == 7000) && !campo(6).trimmed().isEmpty()) {
            dados = QString::fromUtf8(Base64ToStream(campo(6).trimmed()));
        }
        return TResposta(sessao, QString(), codigo, numero(2), campo(3), numero(4), campo(5), c, aTexto, dados);
    }
    if (aForma == frLog && codigo == 15000 && !campo(5).trimmed().isEmpty()) {
        dados = QString::fromUtf8(Base64ToStream(campo(5).trimmed()));
    }
    return TResposta(sessao, QString(), codigo, 0, campo(2), numero(3), campo(4), c, aTexto, dados);
}

// Each operation goes through here, so the library is loaded on first use, and a changed NomeDLL
// takes effect at the next call. Carregar returns at once when that path is already loaded.
TSatBiblioteca &TSatACBr::Biblioteca()
{
    m_biblioteca->Carregar(fConfig.NomeDLL);
    return *m_biblioteca;
}

QByteArray TSatACBr::Codificar(const QString &aTexto) const
{
    return fConfig.EhUTF8 ? aTexto.toUtf8() : USatACBr::CodificarPagina(aTexto, fConfig.PaginaDeCodigo);
}

QString TSatACBr::Decodificar(const QByteArray &aBytes) const
{
    return fConfig.EhUTF8 ? QString::fromUtf8(aBytes) : USatACBr::DecodificarPagina(aBytes, fConfig.PaginaDeCodigo);
}

// Logging comes before parsing, so a reply that LerResposta rejects still appears in the log;
// m_resposta then keeps its former value. aSessao ends up in the record only when the reply names
// no session itself.
int TSatACBr::Guardar(const char *aOperacao, int aSessao, const QByteArray &aResposta, TFormaResposta aForma)
{
    const QString texto = Decodificar(aResposta);
    // The coupon itself is archived, not logged: the log keeps the reply's head.
    Registrar(QStringLiteral("%1 sessão %2: %3").arg(QLatin1String(aOperacao)).arg(aSessao).arg(texto.left(200)));
    m_resposta = LerResposta(texto, aForma, aSessao);
    return m_resposta.CodigoDeRetorno();
}

// The code is padded to five digits, as in "08000" for 8000. A code of 0 or less gets the fixed
// no-reply text in place of the stored message.
QString TSatACBr::CodigoEMensagem() const
{
    const int codigo = m_resposta.CodigoDeRetorno();
    const QString mensagem = codigo <= 0 ? QStringLiteral("Sem resposta do SAT/MFe.") : m_resposta.MensagemRetorno();
    return QStringLiteral("%1 %2").arg(codigo, 5, 10, QLatin1Char('0')).arg(mensagem);
}

// ---- Configuration

void TSatACBr::SetConfigSat(const TConfigSat *Configuracoes)
{
    AplicarConfigSat(Configuracoes, false);
}

void TSatACBr::SetConfigRede(const TConfigRede *Configuracoes)
{
    AplicarConfigRede(Configuracoes);
}

void TSatACBr::SetConfigImpressao(const TConfigImpressao *Configuracoes)
{
    AplicarConfigImpressao(Configuracoes);
}

// This getter and the two below return copies owned by the caller; the driver's own settings stay
// in fConfig, fRede and fImpressao.
std::unique_ptr<TConfigSat> TSatACBr::GetConfigSat()
{
    return std::make_unique<TConfigSat>(fConfig);
}

std::unique_ptr<TConfigRede> TSatACBr::GetConfigRede()
{
    return std::make_unique<TConfigRede>(fRede);
}

std::unique_ptr<TConfigImpressao> TSatACBr::GetConfigImpressao()
{
    return std::make_unique<TConfigImpressao>(fImpressao);
}

// ---- Start and stop

bool TSatACBr::Iniciar()
{
    IniciarComum();
    if (bIntegradorAtivo) {
        return true;
    }
    Biblioteca();
    bIntegradorAtivo = Ativo();
    return bIntegradorAtivo;
}

// Asks the device each time rather than reading bIntegradorAtivo, and so replaces the last reply
// in m_resposta.
bool TSatACBr::Ativo()
{
    const int sessao = ProximoNumeroSessao();
    return Guardar("ConsultarSAT", sessao, Biblioteca().ConsultarSAT(sessao), frPadrao) == 8000;
}

// A later operation loads the library again by itself through Biblioteca().
bool TSatACBr::Parar()
{
    m_biblioteca->Liberar();
    return !m_biblioteca->Carregada();
}

// ---- Sale and cancellation

bool TSatACBr::EnviarVenda(TSATDto *Venda)
{
    ValidarVenda(Venda);
    // The values are not used here. The loop runs before the coupon is filled or archived, so an
    // exception over one payment stops the sale with nothing sent.
    for (const TFormaPgtoSATDto *linha : Venda->Pagamento) {
        CodigoMP(linha->Codigo);
    }
    fCFe->PreencherVenda(*Venda, fConfig);
    const QString xml = fCFe->GerarXML();
    const QString arquivo = SalvarXML(xml, QString(), tdEnvio);
    // A session number the caller has put in the sale wins, which lets the caller know beforehand
    // which session to look up if the reply is lost.
    const int sessao = Venda->NumeroSessao > 0 ? Venda->NumeroSessao : ProximoNumeroSessao();
    const int codigo = Guardar("EnviarDadosVenda", sessao,
                               Biblioteca().EnviarDadosVenda(sessao, Codificar(sCodAtiv), Codificar(xml)), frVenda);
    if (codigo <= 0) {
        // No reply: the sale may have been authorised; its session tells before any resend.
        GuardarSessaoSemResposta(arquivo, sessao);
        m_resposta.SetMensagemRetorno(
            QStringLiteral("Sem resposta do SAT/MFe. Consulte a sessão %1 antes de enviar a venda novamente.")
                .arg(sessao));
        return false;
    }
    // The device refused the sale: Venda is not filled, and the reason stays in m_resposta.
    if (codigo != 6000) {
        return false;
    }
    PreencherCupomEmitido(m_resposta.RetornoLst(), m_resposta.Dados(), Venda);
    return true;
}

// Returns the device's code, with Venda filled only on 6000. Zero means that nothing was decided:
// invalid arguments, no reply, or a reply naming some other session. The reply is read as frPadrao
// because LerResposta switches to the sale layout by itself for codes 6000 to 7999.
int TSatACBr::ConsultarVendaDaSessao(int Numero, TSATDto *Venda)
{
    if (Numero <= 0 || !Venda) {
        return 0;
    }
    const int sessao = ProximoNumeroSessao();
    // A sale's session answers with that sale's reply; the look-up's own codes are plain replies.
    const int codigo =
        Guardar("ConsultarNumeroSessao", sessao,
                Biblioteca().ConsultarNumeroSessao(sessao, Codificar(sCodAtiv), Numero), frPadrao);
    // The coupon of the session asked, and of no other: a reply that names a session other than
    // the one asked or the look-up's own (devices differ in which they repeat) decides nothing.
    const int nomeada = m_resposta.RetornoLst().value(0).trimmed().toInt();
    // Asking for session 100 through look-up 205, a reply naming 100 or 205 is accepted and one
    // naming 150 is not. A blank session field reads as 0, which cannot equal Numero.
    if (codigo == 6000 && nomeada != Numero && nomeada != sessao) {
        return 0;
    }
    if (codigo == 6000) {
        PreencherCupomEmitido(m_resposta.RetornoLst(), m_resposta.Dados(), Venda);
    }
    return codigo;
}

bool TSatACBr::Cancelar(const QString &NomeArquivo)
{
    // Without a file name the coupon already held in fCFe is cancelled, so whatever was last sent
    // or loaded there decides which sale this is.
    if (!NomeArquivo.isEmpty()) {
        fCFe->LoadFromFile(NomeArquivo);
    }
    CFe2CFeCanc(*fCFe, *fCFeCanc);
    const QString xml = fCFeCanc->GerarXML();
    const QString arquivo = SalvarXML(xml, QString(), tdEnvioCancelamento);
    const int sessao = ProximoNumeroSessao();
    const int codigo = Guardar(
        "CancelarUltimaVenda", sessao,
        Biblioteca().CancelarUltimaVenda(sessao, Codificar(sCodAtiv), Codificar(fCFe->Id), Codificar(xml)), frVenda);
    // The device may have cancelled the sale even though no reply came, so the session is recorded
    // with the archived request, as for a sale.
    if (codigo <= 0) {
        GuardarSessaoSemResposta(arquivo, sessao);
        m_resposta.SetMensagemRetorno(
            QStringLiteral("Sem resposta do SAT/MFe. Consulte a sessão %1 antes de cancelar novamente.").arg(sessao));
        return false;
    }
    if (codigo != 7000) {
        return false;
    }
    // The XML returned by the device replaces the request in fCFeCanc, so the archived
    // cancellation is the device's own document. It is filed under the Id of the coupon that was
    // sold.
    fCFeCanc->SetXMLString(m_resposta.Dados());
    SalvarXML(fCFeCanc->GetAsXMLString(), fCFe->Id, tdCancelamento);
    return true;
}

// Returns a copy owned by the caller, with the Id of the coupon now in fCFe and without the
// decoded document. The raw fields remain in RetornoLst and RetornoStr.
std::unique_ptr<TResposta> TSatACBr::GetResposta()
{
    const TResposta &r = m_resposta;
    // Keeps the longer messages set by EnviarVenda and Cancelar, which begin with "Sem resposta"
    // and name the session to look up; any other text under a code of 0 or less gives way to the
    // general one.
    const QString mensagem = r.CodigoDeRetorno() <= 0 && !r.MensagemRetorno().startsWith(QLatin1String("Sem resposta"))
                                 ? QStringLiteral("Sem resposta do SAT/MFe.")
                                 : r.MensagemRetorno();
    return std::make_unique<TResposta>(r.NumeroSessao(), fCFe->Id, r.CodigoDeRetorno(), r.CodigoDeErro(), mensagem,
                                       r.CodigoSEFAZ(), r.MensagemSEFAZ(), r.RetornoLst(), r.RetornoStr(), QString());
}

// ---- Equipment operations

QString TSatACBr::AtualizarSoftwareSAT()
{
    try {
        const int sessao = ProximoNumeroSessao();
        Guardar("AtualizarSoftwareSAT", sessao, Biblioteca().AtualizarSoftwareSAT(sessao, Codificar(sCodAtiv)),
                frPadrao);
        return CodigoEMensagem();
    } catch (const std::exception &e) {
        return QStringLiteral("%1 %2")
            .arg(m_resposta.CodigoDeRetorno(), 5, 10, QLatin1Char('0'))
            .arg(QString::fromUtf8(e.what()));
    }
}

// Makes the same device call as Ativo, but returns the code and message instead of a yes or no.
QString TSatACBr::ConsultarSat()
{
    try {
        const int sessao = ProximoNumeroSessao();
        Guardar("ConsultarSAT", sessao, Biblioteca().ConsultarSAT(sessao), frPadrao);
        return CodigoEMensagem();
    } catch (const std::exception &e) {
        return QStringLiteral("%1 %2")
            .arg(m_resposta.CodigoDeRetorno(), 5, 10, QLatin1Char('0'))
            .arg(QString::fromUtf8(e.what()));
    }
}

QString TSatACBr::ConsultarNumeroSessao(int Numero)
{
    try {
        // Raised inside the try, so the caller receives it as text and no session number is used
        // up.
        if (Numero <= 0) {
            throw ESat(QStringLiteral("Informe no número da sessão."));
        }
        // Two sessions take part: this one identifies the look-up itself, while Numero is the
        // earlier session being asked about.
        const int sessao = ProximoNumeroSessao();
        Guardar("ConsultarNumeroSessao", sessao,
                Biblioteca().ConsultarNumeroSessao(sessao, Codificar(sCodAtiv), Numero), frPadrao);
        return CodigoEMensagem();
    } catch (const std::exception &e) {
        return QStringLiteral("%1 %2")
            .arg(m_resposta.CodigoDeRetorno(), 5, 10, QLatin1Char('0'))
            .arg(QString::fromUtf8(e.what()));
    }
}

// Nothing is returned: the device's refusal shows only in the stored reply, while a library
// failure raises.
void TSatACBr::BloquearSat()
{
    const int sessao = ProximoNumeroSessao();
    Guardar("BloquearSAT", sessao, Biblioteca().BloquearSAT(sessao, Codificar(sCodAtiv)), frPadrao);
}

void TSatACBr::DesbloquearSat()
{
    const int sessao = ProximoNumeroSessao();
    Guardar("DesbloquearSAT", sessao, Biblioteca().DesbloquearSAT(sessao, Codificar(sCodAtiv)), frPadrao);
}

void TSatACBr::ComunicarSertificado(const QString &NomeArquivo)
{
    // The file is read before a session number is taken, and its bytes go to the device without
    // passing through Codificar.
    const QByteArray certificado = LerArquivoExistente(NomeArquivo);
    const int sessao = ProximoNumeroSessao();
    Guardar("ComunicarCertificadoICPBRASIL", sessao,
            Biblioteca().ComunicarCertificadoICPBRASIL(sessao, Codificar(sCodAtiv), certificado), frPadrao);
}

void TSatACBr::ExtrairLogs(const QString &NomeArquivo)
{
    if (NomeArquivo.isEmpty()) {
        throw ESat(QStringLiteral("Nome do arquivo em branco."));
    }
    const int sessao = ProximoNumeroSessao();
    // On any other code no file is created or emptied, and the caller learns the reason from the
    // stored reply.
    if (Guardar("ExtrairLogs", sessao, Biblioteca().ExtrairLogs(sessao, Codificar(sCodAtiv)), frLog) != 15000) {
        return;
    }
    QFile f(NomeArquivo);
    // Truncate replaces an existing file. The log was decoded from UTF-8 by LerResposta and is
    // written as UTF-8 again.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(m_resposta.Dados().toUtf8()) < 0) {
        throw ESat(QStringLiteral("Não foi possível gravar %1: %2").arg(NomeArquivo, f.errorString()));
    }
}

void TSatACBr::GerarXMLInterfaceRede(const QString &NomeArquivo)
{
    GravarArquivoRede(NomeArquivo);
}

// Besides reading the file, this sends its text to the device as the new network configuration.
void TSatACBr::LerXMLInterfaceRede(const QString &NomeArquivo)
{
    const QString xml = LerArquivoRede(NomeArquivo);
    const int sessao = ProximoNumeroSessao();
    Guardar("ConfigurarInterfaceDeRede", sessao,
            Biblioteca().ConfigurarInterfaceDeRede(sessao, Codificar(sCodAtiv), Codificar(xml)), frPadrao);
}

void TSatACBr::AssociarAssinatura(const QString &CNPJEmitente, const QString &CNPJSoftwareHouse,
                                  const QString &Assinatura)
{
    ValidarAssociarAssinatura(CNPJEmitente, CNPJSoftwareHouse, Assinatura);
    const int sessao = ProximoNumeroSessao();
    const QString cnpjs = RemoveSpecialChars(CNPJEmitente, true) + RemoveSpecialChars(CNPJSoftwareHouse, true);
    Guardar("AssociarAssinatura", sessao,
            Biblioteca().AssociarAssinatura(sessao, Codificar(sCodAtiv), Codificar(cnpjs), Codificar(Assinatura)),
            frPadrao);
}

void TSatACBr::Ativar(const QString &CNPJEmitente, int UFEmitente)
{
    ValidarAtivar(CNPJEmitente, UFEmitente);
    const int sessao = ProximoNumeroSessao();
    Guardar("AtivarSAT", sessao,
            Biblioteca().AtivarSAT(sessao, 1, Codificar(sCodAtiv), Codificar(RemoveSpecialChars(CNPJEmitente, true)),
                                   UFEmitente),
            frPadrao);
}

// The current code comes from the caller, not from sCodAtiv, which the other operations send and
// which is not changed here. The new code goes twice because the library also wants a
// confirmation.
bool TSatACBr::TrocarCodigoAtivacao(TSatTipoCodigo Tipo, const QString &CodigoAtual, const QString &NovoCodigo)
{
    ValidarTrocarCodigo(CodigoAtual, NovoCodigo);
    const int sessao = ProximoNumeroSessao();
    const QByteArray resposta = Biblioteca().TrocarCodigoDeAtivacao(sessao, Codificar(CodigoAtual), int(Tipo),
                                                                    Codificar(NovoCodigo), Codificar(NovoCodigo));
    return Guardar("TrocarCodigoDeAtivacao", sessao, resposta, frPadrao) == 1800;
}

bool TSatACBr::TesteFimAFim()
{
    const QString xml = MontarTesteFimAFim();
    const int sessao = ProximoNumeroSessao();
    return Guardar("TesteFimAFim", sessao, Biblioteca().TesteFimAFim(sessao, Codificar(sCodAtiv), Codificar(xml)),
                   frPadrao) == 9000;
}

// The reply's code is not checked here; StatusDosCampos gets the raw fields, which are empty when
// the device did not answer.
std::unique_ptr<TSatStatus> TSatACBr::GetStatusOperacional()
{
    const int sessao = ProximoNumeroSessao();
    Guardar("ConsultarStatusOperacional", sessao, Biblioteca().ConsultarStatusOperacional(sessao, Codificar(sCodAtiv)),
            frPadrao);
    return StatusDosCampos(m_resposta.RetornoLst());
}

void TSatACBr::ImprimirCFe(const QString &NomeArquivo)
{
    ImprimirExtrato(NomeArquivo, false, QStringLiteral("SAT"));
}

void TSatACBr::ImprimirCFeCancelado(const QString &NomeArquivo)
{
    ImprimirExtrato(NomeArquivo, true, QStringLiteral("SAT"));
}
