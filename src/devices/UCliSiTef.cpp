/*
 * Drives one SiTef client library through function pointers looked up at run time. A successful
 * Inicializar must come before any transaction; it fills the function table and passes on the
 * terminal settings. CRT and ADM both run through dialogo, which loops over the client's commands,
 * asks the event interface for answers and gathers returned values into a response. Approved card
 * responses wait in m_pendentes until they are confirmed or undone per document, while ADM ends
 * its own document at once, according to whether its receipts were taken.
 */
#include "devices/UCliSiTef.h"

#include "core/Exception.h"
#include "core/TextHelpers.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cstring>
#include <set>
#include <tuple>

namespace UCliSiTef {

// The client's functions, as its documentation gives them: texts are zero-terminated 8-bit
// strings; ContinuaFuncaoSiTefInterativo fills the command, the field type, the lengths and the
// buffer, and takes the application's answer in the same buffer on the next call.
using FnConfigura = int (*)(const char *ip, const char *loja, const char *terminal, short reservado,
                            const char *parametrosAdicionais);
using FnInicia = int (*)(int funcao, const char *valor, const char *cupomFiscal, const char *dataFiscal,
                         const char *horaFiscal, const char *operador, const char *parametrosAdicionais);
using FnContinua = int (*)(int *comando, long *tipoCampo, short *tamanhoMinimo, short *tamanhoMaximo, char *buffer,
                           int tamanhoBuffer, int continua);
using FnFinaliza = void (*)(short confirma, const char *cupomFiscal, const char *dataFiscal, const char *horaFiscal,
                            const char *parametrosAdicionais);
using FnPresencaPinPad = int (*)();
using FnMensagemPinPad = int (*)(const char *mensagem);

// Result of the start and continue calls: the dialogue goes on.
constexpr int Continuar = 10000;
// The application's answer in `continua`: go on, back to the previous question, stop.
constexpr int ContinuaSeguir = 0;
constexpr int ContinuaVoltar = 1;
constexpr int ContinuaInterromper = -1;
// The size is passed to the client on every call, and an answer written by Responder is cut to
// 19999 bytes so that its terminator fits.
constexpr int TamanhoBuffer = 20000;

// Commands of the dialogue.
enum : int {
    CmdArmazenar = 0,
    CmdMensagemOperador = 1,
    CmdMensagemCliente = 2,
    CmdMensagemAmbos = 3,
    CmdTituloMenu = 4,
    // A removal is its display command plus ten, from 1 and 11 up to 4 and 14; the header pair, 15
    // and 16, breaks that pattern.
    CmdRemoveMensagemOperador = 11,
    CmdRemoveMensagemCliente = 12,
    CmdRemoveMensagemAmbos = 13,
    CmdRemoveTituloMenu = 14,
    CmdCabecalho = 15,
    CmdRemoveCabecalho = 16,
    CmdSimNao = 20,
    CmdMenu = 21,
    CmdMensagemTecla = 22,
    CmdAguarda = 23,
    CmdCampoInterno = 29,
    CmdCampo = 30,
    CmdCampoCheque = 31,
    CmdCampoValor = 34,
    CmdCampoCodigoBarras = 35,
    CmdCampoMascarado = 41,
};

// Field types of the values the client hands back (command 0).
enum : int {
    CampoComprovanteCliente = 121,
    CampoComprovanteEstabelecimento = 122,
    CampoRede = 131,
    CampoTipoCartao = 132,
    CampoNSUSiTef = 133,
    CampoNSUHost = 134,
    CampoAutorizacao = 135,
    CampoBIN = 136,
    CampoCNPJCredenciadora = 950,
    CampoBandeiraNFCe = 951,
    CampoAutorizacaoNFCe = 952,
    CampoVencimento = 1002,
    CampoPortador = 1003,
    CampoNumeroCartao = 1190,
};

// Converts to the 8-bit form the client takes; characters outside Latin-1 are not preserved. The
// result is a temporary at most call sites, so its constData() may be used only within that same
// expression.
QByteArray Bytes(const QString &texto)
{
    return texto.toLatin1();
}

// Reads up to the first zero byte but never past `tamanho`, so a buffer filled without a
// terminator is not overrun.
QString Texto(const char *buffer, size_t tamanho)
{
    return QString::fromLatin1(buffer, qsizetype(strnlen(buffer, tamanho)));
}

// Splits a receipt into lines. One final line break is dropped so that it adds no empty last line,
// while other blank lines stay: "A\r\n\r\nB\r\n" gives "A", "" and "B".
QStringList Linhas(QString texto)
{
    texto.remove(QLatin1Char('\r'));
    if (texto.endsWith(QLatin1Char('\n'))) {
        texto.chop(1);
    }
    return texto.isEmpty() ? QStringList() : texto.split(QLatin1Char('\n'));
}

// Puts the answer where the next Continua call reads it. The buffer must not be empty, since one
// byte is reserved for the terminator; a longer answer is cut without notice.
void Responder(std::vector<char> &buffer, const QString &resposta)
{
    const QByteArray b = Bytes(resposta);
    const size_t n = qMin(size_t(b.size()), buffer.size() - 1);
    std::memcpy(buffer.data(), b.constData(), n);
    buffer[n] = '\0';
}

// Explains a non-zero code from Configura. Codes without a text of their own, such as 4 and 5,
// share the default; the caller appends the number, so they can still be told apart.
QString MensagemConfiguracao(int codigo)
{
    switch (codigo) {
    case 1:
        return QStringLiteral("endereço IP inválido ou não resolvido");
    case 2:
        return QStringLiteral("código da loja inválido");
    case 3:
        return QStringLiteral("código do terminal inválido");
    case 6:
        return QStringLiteral("erro na inicialização do TCP/IP");
    case 7:
        return QStringLiteral("falta de memória");
    case 8:
        return QStringLiteral("a CliSiTef não foi encontrada ou está com problemas");
    case 9:
        return QStringLiteral("a configuração de servidores SiTef foi excedida");
    case 10:
        return QStringLiteral("erro de acesso à pasta da CliSiTef");
    case 11:
        return QStringLiteral("dados inválidos passados pela automação");
    case 12:
        return QStringLiteral("modo seguro não ativo");
    case 13:
        return QStringLiteral("caminho da biblioteca inválido");
    default:
        return QStringLiteral("erro não documentado");
    }
}

// Files one value from the client in the response. Field types not listed are ignored, and a
// repeated field replaces the earlier value, except for the SiTef NSU.
void Armazenar(TRespostaCliSiTef &r, int campo, const QString &valor)
{
    switch (campo) {
    case CampoComprovanteCliente:
        r.Comprovante1Via = Linhas(valor);
        break;
    case CampoComprovanteEstabelecimento:
        r.Comprovante2Via = Linhas(valor);
        break;
    case CampoRede:
        r.Rede = valor.trimmed();
        break;
    case CampoTipoCartao:
        r.Bandeira = valor.trimmed();
        break;
    case CampoNSUSiTef:
        // Only fills a gap: if the host's NSU came first it is kept, and if it comes later it
        // overwrites this one, so a non-empty host number wins in either order.
        if (r.NSU.isEmpty()) {
            r.NSU = valor.trimmed();
        }
        break;
    case CampoNSUHost:
        r.NSU = valor.trimmed();
        break;
    case CampoAutorizacao:
        r.CodigoAutorizacao = valor.trimmed();
        break;
    case CampoBIN:
        r.BIN = valor.trimmed();
        break;
    case CampoCNPJCredenciadora:
        r.NFCeCNPJCredenciadora = valor.trimmed();
        break;
    case CampoBandeiraNFCe:
        r.NFCeBandeira = valor.trimmed();
        break;
    case CampoAutorizacaoNFCe:
        r.NFCeAutorizacao = valor.trimmed();
        break;
    case CampoVencimento:
        r.DataExpiracao = valor.trimmed();
        break;
    case CampoPortador:
        r.DonoCartao = valor.trimmed();
        break;
    case CampoNumeroCartao:
        // Only the last four digits are kept, whatever the client shows of the number.
        r.UltimosQuatroDigitos = RightText(OnlyDigits(valor), 4);
        break;
    default:
        break;
    }
}

} // namespace UCliSiTef

// Pointers into the loaded library, valid only while it stays loaded. The first four are required
// by Inicializar; the two PIN pad functions may stay null, so they are tested before each call.
struct TCliSiTef::TFuncoes
{
    UCliSiTef::FnConfigura Configura = nullptr;
    UCliSiTef::FnInicia Inicia = nullptr;
    UCliSiTef::FnContinua Continua = nullptr;
    UCliSiTef::FnFinaliza Finaliza = nullptr;
    UCliSiTef::FnPresencaPinPad PresencaPinPad = nullptr;
    UCliSiTef::FnMensagemPinPad MensagemPinPad = nullptr;
};

// The table is allocated once here and is only reset afterwards, never released before
// destruction, which is why the methods dereference m_fn without testing it.
TCliSiTef::TCliSiTef(ICliSiTefEventos &eventos) : m_eventos(eventos), m_fn(std::make_unique<TFuncoes>()) {}

// Defined here because destroying m_fn needs the complete TFuncoes, which the header only
// declares. Transactions still pending are neither confirmed nor undone by this.
TCliSiTef::~TCliSiTef()
{
    DesInicializar();
}

// Loads the library, resolves its functions and configures it, in that order. Each failure throws
// with m_inicializado still false, so the other methods do not call into a half-prepared client.
void TCliSiTef::Inicializar()
{
    using namespace UCliSiTef;
    // Starting again discards the earlier state, including the list of pending responses, so those
    // must be settled before a second call.
    DesInicializar();
    if (!m_biblioteca.Carregar(CaminhoBiblioteca)) {
        throw Exception(QStringLiteral("Não foi possível carregar a CliSiTef: ") + m_biblioteca.Erro());
    }
    TFuncoes &f = *m_fn;
    f.Configura = m_biblioteca.Funcao<FnConfigura>("ConfiguraIntSiTefInterativoEx");
    f.Inicia = m_biblioteca.Funcao<FnInicia>("IniciaFuncaoSiTefInterativo");
    f.Continua = m_biblioteca.Funcao<FnContinua>("ContinuaFuncaoSiTefInterativo");
    f.Finaliza = m_biblioteca.Funcao<FnFinaliza>("FinalizaFuncaoSiTefInterativo");
    f.PresencaPinPad = m_biblioteca.Funcao<FnPresencaPinPad>("VerificaPresencaPinPad");
    f.MensagemPinPad = m_biblioteca.Funcao<FnMensagemPinPad>("EscreveMensagemPermanentePinPad");
    // Checks the required functions together with their names so that the message can say which is
    // missing. The PIN pad functions are left out on purpose: a library without them is still
    // accepted.
    for (const auto &[funcao, nome] :
         {std::pair<void *, const char *>{reinterpret_cast<void *>(f.Configura), "ConfiguraIntSiTefInterativoEx"},
          {reinterpret_cast<void *>(f.Inicia), "IniciaFuncaoSiTefInterativo"},
          {reinterpret_cast<void *>(f.Continua), "ContinuaFuncaoSiTefInterativo"},
          {reinterpret_cast<void *>(f.Finaliza), "FinalizaFuncaoSiTefInterativo"}}) {
        if (!funcao) {
            DesInicializar();
            throw Exception(QStringLiteral("A biblioteca CliSiTef não tem a função %1.").arg(QLatin1String(nome)));
        }
    }
    // Works on a copy, so that repeated initialisation does not add the port to the public list
    // again.
    QStringList parametros = ParametrosAdicionais;
    if (PortaPinPad > 0) {
        parametros << QStringLiteral("PortaPinPad=%1").arg(PortaPinPad);
    }
    // With the line "A=1" and port 3 this gives "[A=1;PortaPinPad=3]". With no lines and no port
    // the client receives an empty string, not a null pointer.
    const QByteArray adicionais = parametros.isEmpty()
                                      ? QByteArray()
                                      : Bytes(QLatin1Char('[') + parametros.join(QLatin1Char(';')) + QLatin1Char(']'));
    const int rc = f.Configura(Bytes(EnderecoIP).constData(), Bytes(CodigoLoja).constData(),
                               Bytes(NumeroTerminal).constData(), 0, adicionais.constData());
    // Stored before the failure branch, and DesInicializar leaves it alone, so UltimoRetorno()
    // still gives the configuration code after the exception.
    m_ultimoRetorno = rc;
    if (rc != 0) {
        DesInicializar();
        throw Exception(
            QStringLiteral("A CliSiTef não foi configurada: %1 (código %2).").arg(MensagemConfiguracao(rc)).arg(rc));
    }
    m_inicializado = true;
}

// May be called at any time, also twice or after a failed start. The function table is emptied
// before the library is released, so no pointer into unloaded code remains. The pending list is
// dropped without any call to the client.
void TCliSiTef::DesInicializar()
{
    m_inicializado = false;
    m_pendentes.clear();
    *m_fn = TFuncoes();
    m_biblioteca.Liberar();
}

// False also covers a client that is not configured and a library without this function; only a
// return of exactly 1 counts as present.
bool TCliSiTef::PinPadPresente()
{
    return m_inicializado && m_fn->PresencaPinPad && m_fn->PresencaPinPad() == 1;
}

// Does nothing when the client is not configured or lacks the function, and the client's return
// code is not passed on.
void TCliSiTef::MensagemPermanentePinPad(const QString &mensagem)
{
    if (m_inicializado && m_fn->MensagemPinPad) {
        m_fn->MensagemPinPad(UCliSiTef::Bytes(mensagem).constData());
    }
}

// Runs one operation from start to end and fills `r` along the way; the caller sets the coupon,
// date and time in `r` beforehand. True only when the final code is 0. After a false result `r`
// may hold partial values, so callers discard it. When the client is not configured, it returns
// without changing m_ultimoRetorno.
bool TCliSiTef::dialogo(int funcao, const QString &valor, const QString &restricoes, TRespostaCliSiTef &r)
{
    using namespace UCliSiTef;
    if (!m_inicializado) {
        return false;
    }
    // Any code other than 10000 here skips the loop and becomes the final result. The converted
    // texts live until this call returns.
    int rc = m_fn->Inicia(funcao, Bytes(valor).constData(), Bytes(r.CupomFiscal).constData(),
                          Bytes(r.DataFiscal).constData(), Bytes(r.HoraFiscal).constData(), Bytes(Operador).constData(),
                          Bytes(restricoes).constData());
    // One buffer serves the whole dialogue, because the answer to one command is read by the next
    // Continua call.
    std::vector<char> buffer(TamanhoBuffer, '\0');
    QString titulo;
    int continua = ContinuaSeguir;
    while (rc == Continuar) {
        int comando = 0;
        long tipoCampo = 0;
        short minimo = 0;
        short maximo = 0;
        rc = m_fn->Continua(&comando, &tipoCampo, &minimo, &maximo, buffer.data(), int(buffer.size()), continua);
        // A command is handled only when the code says the dialogue goes on; whatever came with a
        // final code is not looked at.
        if (rc != Continuar) {
            break;
        }
        // "Back" and "stop" hold for a single call, so the default is restored before each command
        // is handled.
        continua = ContinuaSeguir;
        const QString texto = Texto(buffer.data(), buffer.size());
        // The text has already been copied. Emptying the buffer keeps the client from reading its
        // own prompt back as the answer when a command writes none.
        buffer[0] = '\0';
        // A field request: the answer goes back in the buffer, "back" and "stop" in `continua`.
        auto campo = [&](TOperacaoCampo operacao) {
            QString resposta;
            bool digitado = false;
            bool voltar = false;
            m_eventos.ObtemCampo(texto, minimo, maximo, int(tipoCampo), operacao, resposta, digitado, voltar);
            // Going back takes precedence over a typed value. An empty answer with `digitado` set
            // is still sent as an answer; with neither flag set the client is told to stop. The
            // loop itself goes on until the client returns its final code.
            if (voltar) {
                continua = ContinuaVoltar;
            } else if (digitado) {
                Responder(buffer, resposta);
            } else {
                continua = ContinuaInterromper;
            }
        };
        switch (comando) {
        case CmdArmazenar:
            Armazenar(r, int(tipoCampo), texto);
            break;
        case CmdMensagemOperador:
            m_eventos.ExibeMsg(opmExibirMsgOperador, texto);
            break;
        case CmdMensagemCliente:
            m_eventos.ExibeMsg(opmExibirMsgCliente, texto);
            break;
        case CmdMensagemAmbos:
            m_eventos.ExibeMsg(opmExibirMsgOperador, texto);
            m_eventos.ExibeMsg(opmExibirMsgCliente, texto);
            break;
        case CmdTituloMenu:
            // Kept for the menus that follow, until another title replaces it or command 14 clears
            // it.
            titulo = texto;
            break;
        case CmdRemoveMensagemOperador:
            m_eventos.ExibeMsg(opmRemoverMsgOperador, QString());
            break;
        case CmdRemoveMensagemCliente:
            m_eventos.ExibeMsg(opmRemoverMsgCliente, QString());
            break;
        case CmdRemoveMensagemAmbos:
            m_eventos.ExibeMsg(opmRemoverMsgOperador, QString());
            m_eventos.ExibeMsg(opmRemoverMsgCliente, QString());
            break;
        case CmdRemoveTituloMenu:
            titulo.clear();
            break;
        case CmdCabecalho:
            m_eventos.ExibeMsg(opmExibirMsgOperador, texto);
            break;
        case CmdRemoveCabecalho:
            m_eventos.ExibeMsg(opmRemoverMsgOperador, QString());
            break;
        case CmdSimNao: {
            const int resposta = m_eventos.ExibeMsg(opmYesNo, texto);
            // Only the result 6 is sent as "0"; any other result, including a closed box, is sent
            // as "1".
            Responder(buffer, resposta == 6 ? QStringLiteral("0") : QStringLiteral("1"));
            break;
        }
        case CmdMenu: {
            // Options "1:Text;2:Text;": the operator sees the texts, the client gets the code.
            QStringList codigos;
            QStringList opcoes;
            // Only the first colon separates, so "3:Das 10:30" gives code "3" and text "Das
            // 10:30". An item without a colon serves as both. Both lists grow together, which
            // keeps the chosen index valid for the codes.
            for (const QString &item : texto.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                const qsizetype doisPontos = item.indexOf(QLatin1Char(':'));
                codigos << (doisPontos < 0 ? item : item.left(doisPontos));
                opcoes << (doisPontos < 0 ? item : item.mid(doisPontos + 1));
            }
            int item = -1;
            bool voltar = false;
            m_eventos.ExibeMenu(titulo, opcoes, item, voltar);
            if (voltar) {
                continua = ContinuaVoltar;
            } else if (item >= 0 && item < codigos.size()) {
                Responder(buffer, codigos[item]);
            } else {
                continua = ContinuaInterromper;
            }
            break;
        }
        case CmdMensagemTecla:
            m_eventos.ExibeMsg(opmOK, texto);
            break;
        case CmdAguarda: {
            bool interromper = false;
            // This event gives the operator the chance to cancel during a wait; leaving the flag
            // false simply lets the client be called again.
            m_eventos.AguardaResp(QStringLiteral("23"), 0, interromper);
            if (interromper) {
                continua = ContinuaInterromper;
            }
            break;
        }
        // These three commands are all asked as plain text; the event receives the field type, but
        // not which of the commands it was.
        case CmdCampoInterno:
        case CmdCampo:
        case CmdCampoMascarado:
            campo(tcString);
            break;
        case CmdCampoCheque:
            campo(tcCMC7);
            break;
        case CmdCampoValor:
            campo(tcDouble);
            break;
        case CmdCampoCodigoBarras:
            campo(tcBarCode);
            break;
        default:
            // A command this layer does not know needs no answer from it: the dialogue goes on.
            break;
        }
    }
    m_ultimoRetorno = rc;
    return rc == 0;
}

// On approval the response joins m_pendentes, and nothing is confirmed yet. On refusal the
// response is dropped and earlier pending cards stay as they were.
bool TCliSiTef::CRT(Currency Valor, const QString &IndiceFPG, const QString &DocumentoVinculado, int Moeda)
{
    const QDateTime agora = Agora ? Agora() : QDateTime::currentDateTime();
    TRespostaCliSiTef r;
    // Every card of one sale belongs to one document, so that they are confirmed together.
    if (!m_pendentes.empty()) {
        // The first pending response supplies the whole key, so `DocumentoVinculado` has no effect
        // from the second card on.
        r.CupomFiscal = m_pendentes.front().CupomFiscal;
        r.DataFiscal = m_pendentes.front().DataFiscal;
        r.HoraFiscal = m_pendentes.front().HoraFiscal;
    } else {
        r.DataFiscal = agora.toString(QStringLiteral("yyyyMMdd"));
        r.HoraFiscal = agora.toString(QStringLiteral("hhmmss"));
        // Without a linked document the time doubles as the coupon number: at 14:30:05 it is
        // "143005". Date and time come from one clock reading, so they cannot fall on either side
        // of midnight.
        r.CupomFiscal = DocumentoVinculado.trimmed().isEmpty() ? r.HoraFiscal : DocumentoVinculado.trimmed();
    }
    if (!dialogo(OperacaoCRT, Valor.toFixed(2, QLatin1Char(',')), Restricoes, r)) {
        return false;
    }
    m_pendentes.push_back(std::move(r));
    return true;
}

// Runs apart from the card transactions: its response never enters m_pendentes. False means either
// that the dialogue failed or that a receipt was not taken, and in the second case the operation
// is undone.
bool TCliSiTef::ADM()
{
    const QDateTime agora = Agora ? Agora() : QDateTime::currentDateTime();
    TRespostaCliSiTef r;
    r.DataFiscal = agora.toString(QStringLiteral("yyyyMMdd"));
    r.HoraFiscal = agora.toString(QStringLiteral("hhmmss"));
    r.CupomFiscal = r.HoraFiscal;
    if (!dialogo(OperacaoADM, QString(), Restricoes, r)) {
        return false;
    }
    // Starts as true so that an operation without receipts is confirmed.
    bool impresso = true;
    if (!r.Comprovante1Via.isEmpty()) {
        impresso = m_eventos.ImprimeVia(1, r.Comprovante1Via) && impresso;
    }
    if (!r.Comprovante2Via.isEmpty()) {
        // ImprimeVia stands first in the expression so that the second copy is still handed over
        // when the first one failed.
        impresso = m_eventos.ImprimeVia(2, r.Comprovante2Via) && impresso;
    }
    m_fn->Finaliza(impresso ? 1 : 0, UCliSiTef::Bytes(r.CupomFiscal).constData(),
                   UCliSiTef::Bytes(r.DataFiscal).constData(), UCliSiTef::Bytes(r.HoraFiscal).constData(), "");
    return impresso;
}

// Ends every pending document with the same decision and empties the list. Finaliza returns
// nothing, so the outcome cannot be reported.
void TCliSiTef::finalizar(bool confirma)
{
    if (m_inicializado) {
        std::set<std::tuple<QString, QString, QString>> feitos;
        for (const TRespostaCliSiTef &r : m_pendentes) {
            // The client ends a document, not a card: three cards under one coupon, date and time
            // lead to a single Finaliza call.
            if (!feitos.insert({r.CupomFiscal, r.DataFiscal, r.HoraFiscal}).second) {
                continue;
            }
            m_fn->Finaliza(confirma ? 1 : 0, UCliSiTef::Bytes(r.CupomFiscal).constData(),
                           UCliSiTef::Bytes(r.DataFiscal).constData(), UCliSiTef::Bytes(r.HoraFiscal).constData(), "");
        }
    }
    m_pendentes.clear();
}

void TCliSiTef::ConfirmarTransacoesPendentes()
{
    finalizar(true);
}

void TCliSiTef::CancelarTransacoesPendentes()
{
    finalizar(false);
}

// Works from the key alone, so the document need not be in m_pendentes. Removal from the list
// needs an exact match of all three texts, so the coupon must be given as it was stored, which CRT
// does after trimming.
void TCliSiTef::FinalizarDocumento(bool confirma, const QString &cupom, const QString &data, const QString &hora)
{
    if (!m_inicializado || !m_fn->Finaliza) {
        throw Exception(QStringLiteral("A CliSiTef não está configurada."));
    }
    m_fn->Finaliza(confirma ? 1 : 0, UCliSiTef::Bytes(cupom).constData(), UCliSiTef::Bytes(data).constData(),
                   UCliSiTef::Bytes(hora).constData(), "");
    // Ended now: what this run still listed under that document is no longer pending.
    std::erase_if(m_pendentes, [&](const TRespostaCliSiTef &r) {
        return r.CupomFiscal == cupom && r.DataFiscal == data && r.HoraFiscal == hora;
    });
}
