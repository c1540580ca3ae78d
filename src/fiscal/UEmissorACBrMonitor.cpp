/*
 * Runs the NF-e operations through the external ACBrMonitor program by exchanging files. An
 * operation writes any XML the monitor needs into the Aguardando folder, then Comando writes a
 * text command into the Enviar folder and polls the Retorno folder for the answer. The answer is
 * read as an INI file through Ini, or turned into an error message by Encerrada, and Apagar
 * deletes it once its values are taken. Operations that announce themselves through m_ocupado
 * refuse to overlap, because they share the folders, sRetorno and the loaded notes. Files left
 * behind after a time-out matter: they let a later call ask what happened before sending again.
 */
#include "fiscal/UEmissorACBrMonitor.h"

#include "core/Exception.h"
#include "core/TextHelpers.h"
#include "core/UCatalogoConfig.h"
#include "fiscal/UDocumentoNFe.h"
#include "fiscal/UEmissorNFeFactory.h"
#include "fiscal/USchemasNFe.h"
#include "fiscal/UXMLNFe.h"
#include "fiscal/uValidarChave.h"
#include "shell/UVariaveisGlobais.h"

#include <QFile>
#include <QFileInfo>

namespace UEmissorACBrMonitor {

// Given to the user by Ocupar when a second operation starts while the first is still waiting for
// its answer.
const QString s_ocupado =
    QStringLiteral("Outra operação de NF-e está aguardando o ACBrMonitor; tente novamente ao seu término.");

// Opening part of CancelarNFe's message when the fate of an earlier cancellation stays unknown;
// the reason found is appended after the final \r.
const QString s_cancelamentoIncerto =
    QStringLiteral("O cancelamento enviado antes ficou sem resposta e a situação da NF-e não pôde ser confirmada "
                   "na SEFAZ; nada foi enviado de novo.\r");

// Reads a status code from INI text: " 135 " gives 135, while an empty or non-numeric text gives
// 0. No status test here accepts 0, so a missing CStat can never pass for a success.
int Inteiro(const QString &texto)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : 0;
}

} // namespace UEmissorACBrMonitor

// Reads one INI value with a guard on the file itself: a path that is not a file, or a file larger
// than TamanhoMaximoXML, yields Default without being parsed. The file is opened anew at each
// call, so it must still exist when the last value is read.
QString TMyIniFile::ReadBigIniString(const QString &FileName_, const QString &Section, const QString &Ident,
                                     const QString &Default)
{
    const QFileInfo info(FileName_);
    if (!info.isFile() || info.size() > TamanhoMaximoXML) {
        return Default;
    }
    const TIniFile ini(FileName_);
    return ini.ValueExists(Section, Ident) ? ini.ReadString(Section, Ident, Default) : Default;
}

// The wait settings live in one function-level static returned by reference, so a change made
// through it holds for the later waits and event times of every instance.
TEsperaArquivosNFe &TEmissorACBrMonitor::Espera()
{
    static TEsperaArquivosNFe espera{500, 300, 60, {}, {}};
    return espera;
}

// Makes free text fit inside a quoted argument of a one-line command. Each quote or line break
// becomes one space, so the length is kept: a"b turns into a b. Without it, a quote in a user's
// reason would end the argument early.
QString TEmissorACBrMonitor::TextoComando(const QString &texto)
{
    QString r = texto;
    for (QChar &c : r) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            c = QLatin1Char(' ');
        }
    }
    return r;
}

// Creates the transmitter and prepares the monitor for it. The folder check is skipped for
// toEnvioEmail, as is the exception when the model command cannot be written, so sending e-mail
// does not depend on a working exchange.
TEmissorNFe *TEmissorACBrMonitor::GetInstance(TTipoVendaXML tipoVenda, TConexao &conector, TTipoOperacao tipoOperacao)
{
    if (tipoOperacao != toEnvioEmail) {
        TEmissorNFeFactory::ExigirPastas(TTipoEmissorNFe::Monitor, Empresa, PastaSchemasNFe(conector));
    }
    TEmissorNFe *e = TEmissorNFe::CreateInstance<TEmissorACBrMonitor>(tipoVenda, conector, tipoOperacao);
    // The cast gives null when CreateInstance returned no object of this type; the preparation is
    // then skipped and the pointer is returned as it came.
    if (auto *m = dynamic_cast<TEmissorACBrMonitor *>(e)) {
        m->UltimoCStat = 0;
        const QString retorno = TrocaArquivosNFe::PastaLocal(Empresa.Retorno);
        const QString enviar = TrocaArquivosNFe::PastaLocal(Empresa.Enviar);
        // With either folder unresolved no model command can be exchanged, so the step is left out
        // instead of failing.
        if (!retorno.isEmpty() && !enviar.isEmpty()) {
            // The model is told before each use; its answer is not awaited.
            QFile::remove(TrocaArquivosNFe::Caminho(retorno, QStringLiteral("Modelo-resp.txt")));
            // For a note of model 55 the command written is NFe.SetModeloDF(55).
            const QString comando = QStringLiteral("NFe.SetModeloDF(%1)").arg(m->GetACBrNFe()->Configuracoes.Modelo);
            QString erro;
            if (!TrocaArquivosNFe::GravarArquivo(TrocaArquivosNFe::Caminho(enviar, QStringLiteral("Modelo.txt")),
                                                 comando.toUtf8(), &erro) &&
                tipoOperacao != toEnvioEmail) {
                throw Exception(erro);
            }
        }
    }
    return e;
}

// Only tests the flag and supplies the message. The TOcupacaoTrocaNFe object that the caller
// creates right after a true result is what works on m_ocupado, so the two steps belong together.
bool TEmissorACBrMonitor::Ocupar(QString &mensagem) const
{
    if (m_ocupado) {
        mensagem = UEmissorACBrMonitor::s_ocupado;
        return false;
    }
    return true;
}

// Builds the path as the monitor is to read it: the configured folder text, unchanged, joined with
// a backslash. The program's own access to the same file goes through PastaLocal instead. An empty
// result means refusal, and callers must test for it before they write a command.
QString TEmissorACBrMonitor::CaminhoMonitor(const QString &nome)
{
    const QString pasta = Empresa.Aguardando;
    // The path ends up between quotes in a one-line command, so a quote or line break in the
    // folder would break that command. A separator in the name would lead out of the folder.
    if (pasta.contains(QLatin1Char('"')) || pasta.contains(QLatin1Char('\r')) || pasta.contains(QLatin1Char('\n')) ||
        nome.contains(QLatin1Char('/')) || nome.contains(QLatin1Char('\\'))) {
        return {};
    }
    return pasta + QLatin1Char('\\') + nome;
}

// Checks the key together with the company's CNPJ and returns the cleaned CNPJ. On failure it
// returns an empty text and sets the message; on success the message is left untouched, so a
// default set by the caller survives.
QString TEmissorACBrMonitor::CnpjParaComando(const QString &chave, QString &mensagem)
{
    const QString cnpj = TrocaArquivosNFe::CnpjLimpo(Empresa.CNPJ);
    if (!TrocaArquivosNFe::ChaveValida(chave) || cnpj.isEmpty()) {
        mensagem = QStringLiteral("A chave de acesso da NF-e ou o CNPJ da empresa é inválido.");
        return {};
    }
    return cnpj;
}

// One exchange with the monitor: a command named X goes out as X.txt and its answer is expected as
// X-resp.txt. The result is Falha when the command could not be written, TempoEsgotado when no
// answer was readable within the checks, Erro for an error text and Ini otherwise. The answer file
// is left on disk for Ini to read, so the caller has to finish with Apagar, or with Encerrada
// where that deletes it.
TEmissorACBrMonitor::TResposta TEmissorACBrMonitor::Comando(const QString &nome, const QString &comando, int checagens)
{
    TResposta r;
    // Cleared first, so that after a failure or a time-out it does not still show the lines of the
    // previous command.
    sRetorno.clear();
    const QString enviar = TrocaArquivosNFe::PastaLocal(Empresa.Enviar);
    const QString resposta =
        TrocaArquivosNFe::Caminho(TrocaArquivosNFe::PastaLocal(Empresa.Retorno), nome + QStringLiteral("-resp.txt"));
    const QString arquivo = TrocaArquivosNFe::Caminho(enviar, nome + QStringLiteral(".txt"));
    // Tested before anything is deleted or written: without both paths there is nowhere to put the
    // command or to look for its answer.
    if (resposta.isEmpty() || arquivo.isEmpty()) {
        r.Tipo = TResposta::Falha;
        r.texto = QStringLiteral("Informe as pastas de envio e de retorno do Monitor.");
        return r;
    }
    // A late answer of an earlier command of the same name is not taken for this one.
    QFile::remove(resposta);
    if (!TrocaArquivosNFe::GravarArquivo(arquivo, comando.toUtf8(), &r.texto)) {
        r.Tipo = TResposta::Falha;
        return r;
    }
    // The function passed in runs once per check; false means look again, true ends the wait. It
    // fills r and sRetorno by reference, which works because Aguardar returns before either goes
    // out of use here.
    const bool respondeu = Espera().Aguardar(checagens, [&]() {
        if (!QFileInfo::exists(resposta)) {
            return false;
        }
        bool lido = false;
        const QByteArray bytes = TrocaArquivosNFe::LerArquivo(resposta, &lido);
        if (!lido) {
            // Still being written: looked at again on the next check.
            return false;
        }
        const QString texto = TrocaArquivosNFe::Decodificar(bytes);
        sRetorno = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
        // The marker is searched anywhere in the raw bytes, so an answer containing it counts as
        // an error text even if it also has INI sections.
        if (bytes.contains("ERRO:")) {
            r.Tipo = TResposta::Erro;
            r.texto = texto.trimmed();
        } else {
            r.Tipo = TResposta::Ini;
        }
        // Set only once an answer has been read. After a time-out the path stays empty, which
        // makes Apagar do nothing.
        r.arquivo = resposta;
        return true;
    });
    if (!respondeu) {
        r.Tipo = TResposta::TempoEsgotado;
    }
    return r;
}

// Gives an empty text for any answer that is not an INI, so a status read from it can never match
// a success code. Call it before Apagar, as the value comes from the file on disk and not from
// memory.
QString TEmissorACBrMonitor::Ini(const TResposta &r, const QString &secao, const QString &chave) const
{
    return r.Tipo == TResposta::Ini ? TMyIniFile::ReadBigIniString(r.arquivo, secao, chave, QString()) : QString();
}

void TEmissorACBrMonitor::Apagar(const TResposta &r) const
{
    if (!r.arquivo.isEmpty()) {
        QFile::remove(r.arquivo);
    }
}

// Finds a file the monitor names in its answer. The monitor may name a folder that does not exist
// under that path for this program, so the folder part is dropped and the bare name is looked up
// locally. An empty result means no name was given or no such file was found.
QString TEmissorACBrMonitor::ArquivoNomeado(const TResposta &r, const QString &secao) const
{
    // Only the file name of the value counts, looked up in the configured folders.
    const QString valor = Ini(r, secao, QStringLiteral("Arquivo")).trimmed();
    // Backslashes become slashes first, because QFileInfo splits at a backslash only on Windows.
    // C:\Monitor\x.xml thus gives x.xml on any platform.
    const QString nome = QFileInfo(QString(valor).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    if (nome.isEmpty()) {
        return {};
    }
    // The order decides when the name exists in more than one folder: Enviadas wins over
    // Aguardando, and Aguardando over Retorno.
    for (const QString *pasta : {&Empresa.Enviadas, &Empresa.Aguardando, &Empresa.Retorno}) {
        const QString local = TrocaArquivosNFe::Caminho(TrocaArquivosNFe::PastaLocal(*pasta), nome);
        if (!local.isEmpty() && QFileInfo::exists(local)) {
            return local;
        }
    }
    return {};
}

// Tells the caller to stop because no INI answer came, and fills in the message. For an error text
// it also deletes the answer file, so the caller can return at once. With an INI answer it returns
// false and leaves both the message and the file alone.
bool TEmissorACBrMonitor::Encerrada(const TResposta &r, const QString &tempoEsgotado, QString &mensagem) const
{
    switch (r.Tipo) {
    case TResposta::TempoEsgotado:
        mensagem = tempoEsgotado;
        return true;
    case TResposta::Falha:
    case TResposta::Erro:
        mensagem = r.texto;
        Apagar(r);
        return true;
    case TResposta::Ini:
        break;
    }
    return false;
}

// Wraps the base class's sending with this class's checks and its occupied flag. The checks come
// before the guard object, so a refused call changes neither the flag nor the state of a sending
// in progress.
TReturnBoolean TEmissorACBrMonitor::Enviar(int ALote, bool Imprimir, bool Sincrono)
{
    TReturnBoolean r;
    if (GetACBrNFe()->NotasFiscais.isEmpty()) {
        r.Mensage = QStringLiteral("Adicione no mínimo uma NF-e");
        return r;
    }
    if (!Ocupar(r.Mensage)) {
        return r;
    }
    if (!TrocaArquivosNFe::ChaveValida(GetACBrNFe()->NotasFiscais.first().Chave())) {
        r.Mensage = QStringLiteral("A chave de acesso da NF-e é inválida.");
        return r;
    }
    TOcupacaoTrocaNFe ocupacao(m_ocupado);
    // Both fields are reset before the base runs because TransmitirNota fills them during that
    // call. Values left from an earlier note would otherwise be reported for this one.
    m_transmitiu = false;
    m_textoEnvio.clear();
    r = TEmissorNFe::Enviar(ALote, Imprimir, Sincrono);
    // Once TransmitirNota was reached, its text replaces the base's message. If the base stopped
    // earlier, m_transmitiu is still false and its own message is kept.
    if (r.HasError && m_transmitiu) {
        r.Mensage = m_textoEnvio;
    }
    return r;
}

// Puts the signed XML in the Aguardando folder, orders the monitor to send it and translates the
// answer into a TSituacaoNFe. Estado is set only when the outcome is known; after a time-out or an
// error text it keeps its initial value. The reason is also stored in m_textoEnvio for Enviar to
// show.
TSituacaoNFe TEmissorACBrMonitor::TransmitirNota(const TNotaNFe &nota, const QByteArray &xml, int ALote, bool Sincrono)
{
    Q_UNUSED(ALote);
    m_transmitiu = true;
    TSituacaoNFe s;
    const QString chave = nota.Chave();
    StatusChange(TStatusNFe::Enviando);
    const QString nomeNota = chave + QStringLiteral("-nfe.xml");
    const QString arquivoNota = TrocaArquivosNFe::Caminho(TrocaArquivosNFe::PastaLocal(Empresa.Aguardando), nomeNota);
    const QString caminhoMonitor = CaminhoMonitor(nomeNota);
    // A copy from an earlier attempt is removed, so the file read back after authorisation cannot
    // be a leftover of that attempt.
    QFile::remove(arquivoNota);
    if (caminhoMonitor.isEmpty() || !TrocaArquivosNFe::GravarArquivo(arquivoNota, xml, &m_textoEnvio)) {
        if (caminhoMonitor.isEmpty()) {
            m_textoEnvio =
                QStringLiteral("A pasta de XML temporária do Monitor não pode conter aspas nem quebras de linha.");
        }
        // Nothing has been handed to the monitor yet, so the outcome is certain and the attempt
        // can be closed.
        s.Estado = TSituacaoNFe::TEstado::Encerrada;
        s.xMotivo = m_textoEnvio;
        return s;
    }
    const QString uf = GetACBrNFe()->Configuracoes.UF;
    // Synchronous sending is dropped for SP, GO and BA even when the caller asks for it: Sincrono
    // true with UF SP still puts 0 as the last argument of the command.
    const bool sinc = Sincrono && uf != QLatin1String("SP") && uf != QLatin1String("GO") && uf != QLatin1String("BA");
    const QString comando = QStringLiteral("NFE.ENVIARNFE(\"%1\",1,1,0,1,%2)")
                                .arg(caminhoMonitor, sinc ? QStringLiteral("1") : QStringLiteral("0"));
    const TResposta resposta = Comando(chave + QStringLiteral("-nfe"), comando, Espera().ChecagensEnvio);
    switch (resposta.Tipo) {
    case TResposta::TempoEsgotado:
        s.xMotivo = QStringLiteral("ERRO AO EMITIR NOTA: Tempo de resposta excedido.");
        break;
    case TResposta::Falha:
    case TResposta::Erro:
        // Whether the note left is not known from an error text: the next send asks first.
        s.xMotivo = resposta.texto;
        Apagar(resposta);
        break;
    case TResposta::Ini: {
        UltimoCStat = UEmissorACBrMonitor::Inteiro(Ini(resposta, QStringLiteral("ENVIO"), QStringLiteral("CStat")));
        // Status 100 is an authorisation, while 103 only says the batch was received, so for 103
        // the note's own result is taken from section NFE28. ENVIO 103 with NFE28 100 ends as
        // Autorizada; ENVIO 103 with NFE28 204 ends as Encerrada with cStat 204.
        if (UltimoCStat == 100 || UltimoCStat == 103) {
            if (UltimoCStat == 103) {
                UltimoCStat =
                    UEmissorACBrMonitor::Inteiro(Ini(resposta, QStringLiteral("NFE28"), QStringLiteral("CStat")));
            }
            s.cStat = QString::number(UltimoCStat);
            s.xMotivo = TrocaArquivosNFe::DecodificarEntidades(
                Ini(resposta, QStringLiteral("NFE28"), QStringLiteral("XMotivo")));
            if (UltimoCStat == 100) {
                s.Estado = TSituacaoNFe::TEstado::Autorizada;
                // The note file is read back in case it now carries the protocol. That protocol is
                // preferred over the INI values, but only if the file can be read, has one and
                // bears the key that was sent.
                const std::optional<TNotaNFe> autorizada = TNotaNFe::Ler(TrocaArquivosNFe::LerArquivo(arquivoNota));
                if (autorizada && autorizada->Protocolo && autorizada->Chave() == chave) {
                    s.Protocolo = autorizada->Protocolo;
                } else {
                    // Fallback built from the INI answer. It has no receipt time and no digest,
                    // and the environment comes from the configuration and not from the answer.
                    TProtNFe p;
                    p.chNFe = chave;
                    p.cStat = s.cStat;
                    p.xMotivo = s.xMotivo;
                    p.nProt = Ini(resposta, QStringLiteral("NFE28"), QStringLiteral("nProt")).trimmed();
                    p.tpAmb = QString::number(GetACBrNFe()->Configuracoes.Ambiente);
                    s.Protocolo = p;
                }
                // Removed only after the protocol has been taken from it, and only for an
                // authorised note.
                QFile::remove(arquivoNota);
            } else {
                s.Estado = TSituacaoNFe::TEstado::Encerrada;
            }
        } else {
            s.Estado = TSituacaoNFe::TEstado::Encerrada;
            s.cStat = QString::number(UltimoCStat);
            s.xMotivo = TrocaArquivosNFe::DecodificarEntidades(
                Ini(resposta, QStringLiteral("ENVIO"), QStringLiteral("XMotivo")));
        }
        Apagar(resposta);
        break;
    }
    }
    m_textoEnvio = s.xMotivo;
    return s;
}

// Asks the monitor for the situation of a note by the path of its XML, not by the key alone. It
// does not create that file: callers that cannot count on it being there write it first.
TEmissorACBrMonitor::TResposta TEmissorACBrMonitor::Consultar(const QString &chave)
{
    const QString caminho = CaminhoMonitor(chave + QStringLiteral("-nfe.xml"));
    if (caminho.isEmpty()) {
        TResposta r;
        r.Tipo = TResposta::Falha;
        r.texto = QStringLiteral("A pasta de XML temporária do Monitor não pode conter aspas nem quebras de linha.");
        return r;
    }
    return Comando(chave + QStringLiteral("-ped-sit"), QStringLiteral("NFE.CONSULTARNFE(\"%1\")").arg(caminho),
                   Espera().ChecagensOutras);
}

namespace UEmissorACBrMonitor {

// Builds a protocol from the CONSULTA values, with ler fetching one value by its key. xMotivo
// comes in already decoded by the caller.
TProtNFe ProtocoloConsulta(const std::function<QString(const char *)> &ler, const QString &xMotivo)
{
    TProtNFe p;
    p.tpAmb = ler("tpAmb").trimmed();
    p.verAplic = ler("verAplic").trimmed();
    p.chNFe = ler("chNFe").trimmed();
    // The first 19 characters are exactly yyyy-MM-ddTHH:mm:ss, so a time ending in 14:30:00-03:00
    // is parsed as 14:30:00 without its offset. A missing or malformed date leaves dhRecbto empty.
    const QDateTime dh =
        QDateTime::fromString(ler("dhRecbto").trimmed().left(19), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    p.dhRecbto = dh.isValid() ? DataHoraNFe(dh) : QString();
    p.nProt = ler("nProt").trimmed();
    p.digVal = ler("digVal").trimmed();
    p.cStat = QString::number(Inteiro(ler("CStat")));
    p.xMotivo = xMotivo;
    return p;
}

} // namespace UEmissorACBrMonitor

// Asks for the situation of a note by key, without needing it to be loaded. When no INI answer
// comes, only xMotivo is filled and Estado keeps its initial value, so an unanswered question is
// not mistaken for a result.
TSituacaoNFe TEmissorACBrMonitor::ConsultarSituacao(const QString &chave)
{
    TSituacaoNFe s;
    if (!TrocaArquivosNFe::ChaveValida(chave)) {
        s.xMotivo = QStringLiteral("A chave de acesso da NF-e é inválida.");
        return s;
    }
    // The consultation names the note file; after a time-out it may be gone, so the pending
    // copy is put back.
    const QString arquivoNota =
        TrocaArquivosNFe::Caminho(TrocaArquivosNFe::PastaLocal(Empresa.Aguardando), chave + QStringLiteral("-nfe.xml"));
    if (!QFileInfo::exists(arquivoNota)) {
        const TReturnString pendente = GetCaminhoPendente(chave);
        if (!pendente.HasError) {
            TrocaArquivosNFe::GravarArquivo(arquivoNota, TrocaArquivosNFe::LerArquivo(pendente.Value));
        }
    }
    const TResposta resposta = Consultar(chave);
    if (Encerrada(resposta, QStringLiteral("ERRO AO TENTAR VERIFICAR NFE: Tempo de resposta excedido."), s.xMotivo)) {
        return s;
    }
    s.cStat = QString::number(
        UEmissorACBrMonitor::Inteiro(Ini(resposta, QStringLiteral("CONSULTA"), QStringLiteral("CStat"))));
    s.xMotivo =
        TrocaArquivosNFe::DecodificarEntidades(Ini(resposta, QStringLiteral("CONSULTA"), QStringLiteral("XMotivo")));
    s.Estado = TrocaArquivosNFe::EstadoConsulta(s.cStat);
    // The protocol is read before Apagar deletes the answer it comes from. For other states the
    // note file stays, so a further consultation still finds it.
    if (s.Estado == TSituacaoNFe::TEstado::Autorizada) {
        s.Protocolo = UEmissorACBrMonitor::ProtocoloConsulta(
            [&](const char *k) { return Ini(resposta, QStringLiteral("CONSULTA"), QString::fromLatin1(k)); },
            s.xMotivo);
        QFile::remove(arquivoNota);
    }
    Apagar(resposta);
    return s;
}

// Checks the loaded note with the authority and, when it is authorised, puts the protocol into
// that note. NotaParaVerificar supplies the message when it returns null. The check works on the
// note itself through a reference, so the caller sees the protocol afterwards.
TReturnBoolean TEmissorACBrMonitor::VerificarNFe()
{
    TReturnBoolean r;
    TNotaNFe *const carregada = NotaParaVerificar(r);
    if (!carregada || !Ocupar(r.Mensage)) {
        return r;
    }
    TOcupacaoTrocaNFe ocupacao(m_ocupado);
    TNotaNFe &nota = *carregada;
    const QString chave = nota.Chave();
    StatusChange(TStatusNFe::Consultando);
    const TResposta resposta = Consultar(chave);
    const QString arquivoNota =
        TrocaArquivosNFe::Caminho(TrocaArquivosNFe::PastaLocal(Empresa.Aguardando), chave + QStringLiteral("-nfe.xml"));
    if (Encerrada(resposta, QStringLiteral("ERRO AO TENTAR VERIFICAR NFE: Tempo de resposta excedido."), r.Mensage)) {
        return r;
    }
    AnotarCStatNota(chave, Ini(resposta, QStringLiteral("CONSULTA"), QStringLiteral("CStat")));
    // Only status 100 counts as authorised. Any other answer gives Value false and HasError true,
    // with the authority's reason as the message.
    r.Value = Ini(resposta, QStringLiteral("CONSULTA"), QStringLiteral("CStat")).trimmed() == QLatin1String("100");
    r.HasError = !r.Value;
    r.Mensage =
        TrocaArquivosNFe::DecodificarEntidades(Ini(resposta, QStringLiteral("CONSULTA"), QStringLiteral("XMotivo")));
    if (r.Value) {
        StatusChange(TStatusNFe::RetornoLote);
        nota.Protocolo = UEmissorACBrMonitor::ProtocoloConsulta(
            [&](const char *k) { return Ini(resposta, QStringLiteral("CONSULTA"), QString::fromLatin1(k)); },
            r.Mensage);
        // The pending mark stays until the movement is in effect (TEmissorNFe::EncerrarEnvio).
    }
    // Reached after an INI answer of either kind. After a time-out or an error text the function
    // has already returned, and the note file stays for the next consultation.
    QFile::remove(arquivoNota);
    Apagar(resposta);
    return r;
}

// Cancels the first loaded note. Success is 135 or 155 in Value; -1 means that no status was
// obtained. The order is: check the event locally, resolve an earlier unanswered cancellation,
// write the mark, send, and remove the mark once the outcome is known.
TReturnInteger TEmissorACBrMonitor::CancelarNFe(const QString &motivo)
{
    TReturnInteger r;
    r.Value = -1;
    r.Mensage = TrocaArquivosNFe::ChecarEvento(GetACBrNFe()->NotasFiscais.size(), true, 1, motivo);
    if (!r.Mensage.isEmpty()) {
        return r;
    }
    r.Mensage = QStringLiteral("Erro desconhecido");
    const QString chave = GetACBrNFe()->NotasFiscais.first().Chave();
    const QString cnpj = CnpjParaComando(chave, r.Mensage);
    if (cnpj.isEmpty()) {
        return r;
    }
    if (!Ocupar(r.Mensage)) {
        return r;
    }
    TOcupacaoTrocaNFe ocupacao(m_ocupado);
    {
        // The monitor builds the event from the command; the same event is checked against the
        // cancellation's schema before the command goes.
        const TNotaNFe &nota = GetACBrNFe()->NotasFiscais.first();
        // This event is only for the check and is never written to disk or kept. It has to mirror
        // what the command says, or the schema would approve something other than what is sent.
        TEventoNFe e;
        e.cOrgao = chave.left(2).toInt();
        e.tpAmb = GetACBrNFe()->Configuracoes.Ambiente;
        e.CNPJ = cnpj;
        e.chNFe = chave;
        e.dhEvento = Espera().Momento();
        e.tpEvento = TTipoEventoNFe::Cancelamento;
        e.nProt = nota.Protocolo ? nota.Protocolo->nProt : QString();
        // The same conversion as in the command below, so the length and characters checked are
        // those the authority will get.
        e.xJust = TextoComando(RemoveAccents(motivo.trimmed()));
        const QString schema = ConferirSchemaEvento(GravarEnvEvento({e}, 1), GetACBrNFe()->Configuracoes.PastaSchemas);
        if (!schema.isEmpty()) {
            r.Mensage = schema;
            return r;
        }
    }
    StatusChange(TStatusNFe::Cancelando);
    // A mark beside the monitor's files while a cancellation has no answer: the next try asks the
    // authority by key first and never sends a second cancellation blindly.
    const QString pasta = TrocaArquivosNFe::PastaLocal(Empresa.Aguardando);
    const QString marca = TrocaArquivosNFe::Caminho(pasta, chave + QStringLiteral("-canc-pendente.txt"));
    if (QFileInfo::exists(marca)) {
        const QString arquivoNota = TrocaArquivosNFe::Caminho(pasta, chave + QStringLiteral("-nfe.xml"));
        // Remembers whether this call creates the note file, so that only its own copy is removed
        // after the consultation. The copy is often absent, since TransmitirNota and VerificarNFe
        // delete it after an authorisation.
        const bool escrita = !QFileInfo::exists(arquivoNota);
        if (escrita &&
            !TrocaArquivosNFe::GravarArquivo(arquivoNota, GetACBrNFe()->NotasFiscais.first().Gravar(), &r.Mensage)) {
            return r;
        }
        const TResposta consulta = Consultar(chave);
        if (escrita) {
            QFile::remove(arquivoNota);
        }
        QString texto;
        if (Encerrada(consulta, QStringLiteral("ERRO AO TENTAR VERIFICAR NFE: Tempo de resposta excedido."), texto)) {
            r.Mensage = UEmissorACBrMonitor::s_cancelamentoIncerto + texto;
            return r;
        }
        const int cStat =
            UEmissorACBrMonitor::Inteiro(Ini(consulta, QStringLiteral("CONSULTA"), QStringLiteral("CStat")));
        // The answer must name this key. A status that belongs to another note is worth nothing
        // here, whatever its code.
        const bool destaNota = Ini(consulta, QStringLiteral("CONSULTA"), QStringLiteral("chNFe")).trimmed() == chave;
        texto = TrocaArquivosNFe::DecodificarEntidades(
            Ini(consulta, QStringLiteral("CONSULTA"), QStringLiteral("XMotivo")));
        Apagar(consulta);
        // Status 101 becomes 135 and 151 becomes 155, so the caller applies the same success test
        // as after a cancellation sent now.
        if (destaNota && (cStat == 101 || cStat == 151)) {
            // The earlier cancellation reached the authority: taken as that event's answer (135,
            // or 155 out of time), with no event file to archive.
            QFile::remove(marca);
            GetACBrNFe()->Eventos.clear();
            r.Value = cStat == 101 ? 135 : 155;
            r.HasError = false;
            r.Mensage = texto;
            return r;
        }
        // Neither cancelled nor clearly authorised: the mark stays, nothing is sent, and the next
        // try goes through the same question again.
        if (!destaNota || cStat != 100) {
            r.Mensage = UEmissorACBrMonitor::s_cancelamentoIncerto + texto;
            return r;
        }
        // Still authorised: the earlier cancellation never got there, so it goes now.
    }
    // Written before the command and required for it: if the mark cannot be saved, the
    // cancellation is not sent, because a lost answer would then leave no trace.
    if (!TrocaArquivosNFe::GravarArquivo(marca, chave.toUtf8(), &r.Mensage)) {
        return r;
    }
    // The three values are filled in by a single arg call, which replaces all places at once. A %3
    // typed in the reason is therefore not taken for a placeholder, as it could be with chained
    // calls.
    const QString comando = QStringLiteral("NFE.CANCELARNFE(\"%1\",\"%2\",\"%3\")")
                                .arg(chave, TextoComando(RemoveAccents(motivo.trimmed())), cnpj);
    const TResposta resposta = Comando(chave + QStringLiteral("-env-canc"), comando, Espera().ChecagensOutras);
    if (Encerrada(resposta, QStringLiteral("ERRO AO TENTAR CANCELAR: Tempo de resposta excedido."), r.Mensage)) {
        // Only a command that never reached the monitor is known not to have been sent; after a
        // time-out or an error text the mark stays.
        if (resposta.Tipo == TResposta::Falha) {
            QFile::remove(marca);
        }
        return r;
    }
    // A structured answer settles the matter, whether accepted or refused, so a later try may send
    // without asking first.
    QFile::remove(marca);
    r.Value = UEmissorACBrMonitor::Inteiro(Ini(resposta, QStringLiteral("CANCELAMENTO"), QStringLiteral("CStat")));
    r.HasError = r.Value != 135 && r.Value != 155;
    if (r.HasError) {
        r.Mensage =
            QStringLiteral("CANCELAMENTO RECUSADO\r") +
            TrocaArquivosNFe::DecodificarEntidades(Ini(resposta, QStringLiteral("STATUS"), QStringLiteral("XMotivo")));
    } else {
        r.Mensage = TrocaArquivosNFe::DecodificarEntidades(
            Ini(resposta, QStringLiteral("CANCELAMENTO"), QStringLiteral("XMotivo")));
        // The authorised event as the outside program saved it, for GravarEvento to archive;
        // read only from inside its folders. Without it no event is held, so an earlier one is
        // never archived as this cancellation.
        GetACBrNFe()->Eventos.clear();
        const QString local = ArquivoNomeado(resposta, QStringLiteral("CANCELAMENTO"));
        if (!local.isEmpty()) {
            const std::optional<TEventoNFe> evento = TEventoNFe::Ler(TrocaArquivosNFe::LerArquivo(local));
            // A file that cannot be read or whose event belongs to another key is ignored; Eventos
            // then stays empty.
            if (evento && evento->chNFe == chave) {
                GetACBrNFe()->Eventos = {*evento};
            }
        }
    }
    Apagar(resposta);
    return r;
}

// Sends a correction letter for the first loaded note. Unlike the cancellation, the whole event
// goes as an XML file and the command only names it, so the text needs no TextoComando. Only 135
// is a success; Value stays -1 if no status was obtained.
TReturnInteger TEmissorACBrMonitor::CartaCorrecaoEletronica(int nSeqEvento, const QString &texto)
{
    TReturnInteger r;
    r.Value = -1;
    r.Mensage = TrocaArquivosNFe::ChecarEvento(GetACBrNFe()->NotasFiscais.size(), false, nSeqEvento, texto);
    if (!r.Mensage.isEmpty()) {
        return r;
    }
    // This default is what the user sees if CaminhoMonitor refuses the folder later on, since that
    // function supplies no message of its own.
    r.Mensage = QStringLiteral("Erro desconhecido");
    const QString chave = GetACBrNFe()->NotasFiscais.first().Chave();
    const QString cnpj = CnpjParaComando(chave, r.Mensage);
    if (cnpj.isEmpty()) {
        return r;
    }
    if (!Ocupar(r.Mensage)) {
        return r;
    }
    TOcupacaoTrocaNFe ocupacao(m_ocupado);
    StatusChange(TStatusNFe::CartaCorrecao);
    const QString nomeEvento = chave + QStringLiteral("-env-cce.xml");
    const QString arquivoEvento =
        TrocaArquivosNFe::Caminho(TrocaArquivosNFe::PastaLocal(Empresa.Aguardando), nomeEvento);
    QFile::remove(arquivoEvento);
    TEventoNFe e;
    e.cOrgao = chave.left(2).toInt();
    e.tpAmb = GetACBrNFe()->Configuracoes.Ambiente;
    e.CNPJ = cnpj;
    e.chNFe = chave;
    e.dhEvento = Espera().Momento();
    e.tpEvento = TTipoEventoNFe::CCe;
    e.nSeqEvento = nSeqEvento;
    e.xCorrecao = texto;
    // Held before sending, so the event is there even if the authorised file cannot be found. On
    // success LerArquivoEvento is given the monitor's saved file.
    GetACBrNFe()->Eventos = {e};
    // Checked against the event's schema before the monitor gets it.
    const QByteArray envEvento = GravarEnvEvento({e}, 1);
    const QString schema = ConferirSchemaEvento(envEvento, GetACBrNFe()->Configuracoes.PastaSchemas);
    if (!schema.isEmpty()) {
        r.Mensage = schema;
        return r;
    }
    const QString caminho = CaminhoMonitor(nomeEvento);
    if (caminho.isEmpty() || !TrocaArquivosNFe::GravarArquivo(arquivoEvento, envEvento, &r.Mensage)) {
        return r;
    }
    const TResposta resposta =
        Comando(chave + QStringLiteral("-env-cce"), QStringLiteral("NFe.XMLEnviarEvento(\"%1\")").arg(caminho),
                Espera().ChecagensOutras);
    if (Encerrada(resposta, QStringLiteral("ERRO AO TENTAR GERAR CARTA DE CORREÇÃO: Tempo de resposta excedido."),
                  r.Mensage)) {
        return r;
    }
    r.Value = UEmissorACBrMonitor::Inteiro(Ini(resposta, QStringLiteral("EVENTO001"), QStringLiteral("CStat")));
    r.HasError = r.Value != 135;
    if (r.HasError) {
        r.Mensage = QStringLiteral("Carta de correção RECUSADA\r") +
                    TrocaArquivosNFe::DecodificarEntidades(
                        Ini(resposta, QStringLiteral("EVENTO001"), QStringLiteral("XMotivo")));
    } else {
        r.Mensage = QStringLiteral("Carta de correção HOMOLOGADA");
        const QString local = ArquivoNomeado(resposta, QStringLiteral("EVENTO001"));
        if (!local.isEmpty()) {
            LerArquivoEvento(local);
        }
    }
    Apagar(resposta);
    // The event file is removed only after an INI answer; an error text or a time-out returns
    // earlier and leaves it in the folder.
    QFile::remove(arquivoEvento);
    return r;
}

// Sends an event of type Ciencia for the given key; no note has to be loaded, because everything
// the event needs comes from the key, the company and the configuration. The exchange is the same
// as for the correction letter: check against the schema, write the XML, send the command that
// names it.
TReturnBoolean TEmissorACBrMonitor::ConfirmaDestNFe(const QString &chave)
{
    TReturnBoolean r;
    r.Mensage = QStringLiteral("Erro desconhecido");
    const QString cnpj = CnpjParaComando(chave, r.Mensage);
    if (cnpj.isEmpty()) {
        return r;
    }
    if (!Ocupar(r.Mensage)) {
        return r;
    }
    TOcupacaoTrocaNFe ocupacao(m_ocupado);
    const QString nomeEvento = chave + QStringLiteral("-env-mdc.xml");
    const QString arquivoEvento =
        TrocaArquivosNFe::Caminho(TrocaArquivosNFe::PastaLocal(Empresa.Aguardando), nomeEvento);
    QFile::remove(arquivoEvento);
    TEventoNFe e;
    // Fixed here, whereas the other two events take the first two digits of the key: a key
    // beginning with 35 gives 35 there but still 91 here.
    e.cOrgao = 91;
    e.tpAmb = GetACBrNFe()->Configuracoes.Ambiente;
    e.CNPJ = cnpj;
    e.chNFe = chave;
    e.dhEvento = Espera().Momento();
    e.tpEvento = TTipoEventoNFe::Ciencia;
    e.nSeqEvento = 1;
    // Replaces whatever events were held before, and stays in place even if the schema check or
    // the sending then fails.
    GetACBrNFe()->Eventos = {e};
    // Checked against the event's schema before the monitor gets it.
    const QByteArray envEvento = GravarEnvEvento({e}, 1);
    const QString schema = ConferirSchemaEvento(envEvento, GetACBrNFe()->Configuracoes.PastaSchemas);
    if (!schema.isEmpty()) {
        r.Mensage = schema;
        return r;
    }
    const QString caminho = CaminhoMonitor(nomeEvento);
    if (caminho.isEmpty() || !TrocaArquivosNFe::GravarArquivo(arquivoEvento, envEvento, &r.Mensage)) {
        return r;
    }
    const TResposta resposta =
        Comando(chave + QStringLiteral("-env-mdc"), QStringLiteral("NFe.XMLEnviarEvento(\"%1\")").arg(caminho),
                Espera().ChecagensOutras);
    if (Encerrada(resposta, QStringLiteral("ERRO AO TENTAR CONFIRMAR DESTINATARIO: Tempo de resposta excedido."),
                  r.Mensage)) {
        return r;
    }
    r.Value = Ini(resposta, QStringLiteral("EVENTO001"), QStringLiteral("CStat")).trimmed() == QLatin1String("135");
    r.HasError = !r.Value;
    r.Mensage =
        TrocaArquivosNFe::DecodificarEntidades(Ini(resposta, QStringLiteral("EVENTO001"), QStringLiteral("XMotivo")));
    Apagar(resposta);
    QFile::remove(arquivoEvento);
    return r;
}

// Asks whether the authority's service is running; only status 107 counts as yes. It needs neither
// a note nor a key.
TReturnBoolean TEmissorACBrMonitor::ConsultaServico()
{
    TReturnBoolean r;
    if (!Ocupar(r.Mensage)) {
        return r;
    }
    TOcupacaoTrocaNFe ocupacao(m_ocupado);
    StatusChange(TStatusNFe::StatusServico);
    // With no key to name the files after, the current time to the second does it, so successive
    // queries normally use different names.
    const QString stamp = Espera().Momento().toString(QStringLiteral("yyyyMMddTHHmmss"));
    const TResposta resposta =
        Comando(stamp + QStringLiteral("-sta"), QStringLiteral("NFE.StatusServico"), Espera().ChecagensOutras);
    if (Encerrada(resposta, QStringLiteral("ERRO AO TENTAR CONSULTAR SERVIÇO: Tempo de resposta excedido."),
                  r.Mensage)) {
        return r;
    }
    r.Value = Ini(resposta, QStringLiteral("STATUS"), QStringLiteral("CStat")).trimmed() == QLatin1String("107");
    r.HasError = !r.Value;
    r.Mensage =
        TrocaArquivosNFe::DecodificarEntidades(Ini(resposta, QStringLiteral("STATUS"), QStringLiteral("XMotivo")));
    Apagar(resposta);
    return r;
}

// Fetches a note's document by key through the distribution service. The key is checked first by
// TValidaChaveNFe, whose message goes to the user. Callers must look at HasError before using
// Value, which is read from the answer whatever the status.
TReturnString TEmissorACBrMonitor::DownloadNFe(const QString &chave)
{
    TReturnString r;
    const TValidaChaveNFe valida(chave);
    if (!valida.GetResultado().Value) {
        r.Mensage = valida.GetResultado().Mensage;
        return r;
    }
    const QString cnpj = CnpjParaComando(chave, r.Mensage);
    if (cnpj.isEmpty()) {
        return r;
    }
    if (!Ocupar(r.Mensage)) {
        return r;
    }
    TOcupacaoTrocaNFe ocupacao(m_ocupado);
    const QString comando =
        QStringLiteral("NFe.DistribuicaoDFePorChaveNFe(\"%1\", \"%2\", \"%3\")").arg(chave.left(2), cnpj, chave);
    const TResposta resposta = Comando(chave + QStringLiteral("-ped-nfe"), comando, Espera().ChecagensOutras);
    if (Encerrada(resposta, QStringLiteral("ERRO AO TENTAR BAIXAR NFE: Tempo de resposta excedido."), r.Mensage)) {
        return r;
    }
    const QString cStat = Ini(resposta, QStringLiteral("DISTRIBUICAODFE"), QStringLiteral("CStat")).trimmed();
    // Status 138 is the only success. For 137 the authority's reason is kept and advice to wait is
    // added to it.
    r.HasError = cStat != QLatin1String("138");
    // The document is stored in the INI value with its markup escaped, so the entities are decoded
    // to get usable XML back.
    r.Value = TrocaArquivosNFe::DecodificarEntidades(
        TMyIniFile::ReadBigIniString(resposta.arquivo, QStringLiteral("RESNFE001"), QStringLiteral("XML"), QString()));
    r.Mensage = TrocaArquivosNFe::DecodificarEntidades(
        Ini(resposta, QStringLiteral("DISTRIBUICAODFE"), QStringLiteral("XMotivo")));
    if (cStat == QLatin1String("137")) {
        r.Mensage += QStringLiteral(", aguarde a Sefaz liberar o documento para download.");
    }
    Apagar(resposta);
    return r;
}

// Asks the authority to void a range of note numbers. TrocaArquivosNFe::Inutilizacao checks the
// arguments and derives the cleaned CNPJ, the year and the identifier that names the exchange
// files; its error text ends the call before anything is occupied or sent.
TReturnBoolean TEmissorACBrMonitor::InutilizarSequencia(const QString &ACNPJ, const QString &AJustificativa,
                                                        int AModelo, int ASerie, int ANumeroInicial, int ANumeroFinal)
{
    TReturnBoolean r;
    const QDateTime agora = Espera().Momento();
    const TrocaArquivosNFe::TInutilizacaoNFe inutilizacao = TrocaArquivosNFe::Inutilizacao(
        ACNPJ, AJustificativa, AModelo, ASerie, ANumeroInicial, ANumeroFinal, Empresa.CodCidade, agora);
    if (!inutilizacao.erro.isEmpty()) {
        r.Mensage = inutilizacao.erro;
        return r;
    }
    // References into inutilizacao, which lives until the function returns; they must not outlive
    // it.
    const QString &cnpj = inutilizacao.cnpj, &ano = inutilizacao.ano, &id = inutilizacao.id;
    if (!Ocupar(r.Mensage)) {
        return r;
    }
    TOcupacaoTrocaNFe ocupacao(m_ocupado);
    StatusChange(TStatusNFe::Inutilizando);
    // The CNPJ and the justification are quoted and the numbers are not. As in the cancellation,
    // one arg call fills every place at once, so a percent sign in the justification cannot shift
    // the later arguments.
    const QString comando =
        QStringLiteral("NFE.INUTILIZARNFE(\"%1\", \"%2\", %3, %4, %5, %6, %7)")
            .arg(cnpj, TextoComando(AJustificativa), ano, QString::number(AModelo), QString::number(ASerie),
                 QString::number(ANumeroInicial), QString::number(ANumeroFinal));
    const TResposta resposta = Comando(id + QStringLiteral("-ped-inu"), comando, Espera().ChecagensOutras);
    if (Encerrada(resposta, QStringLiteral("ERRO AO TENTAR INUTILIZAR SEQUÊNCIA: Tempo de resposta excedido."),
                  r.Mensage)) {
        return r;
    }
    // Only 102 confirms the voiding. A refusal sets just the message, with a fixed heading before
    // the authority's reason, and leaves Value and HasError as they were created.
    if (Ini(resposta, QStringLiteral("INUTILIZACAO"), QStringLiteral("CStat")).trimmed() == QLatin1String("102")) {
        r.HasError = false;
        r.Value = true;
        r.Mensage = TrocaArquivosNFe::DecodificarEntidades(
            Ini(resposta, QStringLiteral("INUTILIZACAO"), QStringLiteral("XMotivo")));
    } else {
        r.Mensage = QStringLiteral("Inutilização RECUSADA\r") +
                    TrocaArquivosNFe::DecodificarEntidades(
                        Ini(resposta, QStringLiteral("INUTILIZACAO"), QStringLiteral("XMotivo")));
    }
    Apagar(resposta);
    return r;
}
