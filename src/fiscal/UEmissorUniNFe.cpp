/*
 * Talks to UniNFe through folders rather than calls. Each operation writes an XML request into the
 * Enviar folder under a name built from the access key, a range Id or a timestamp, then polls for
 * the answer files that carry the same stem until one appears or the checks run out. Old answers
 * are deleted before the request is written, because a leftover would pass for the new reply.
 * LerTagRetorno digs single values out of the answers, and Arquivar builds the archive files after
 * a consultation. The public operations share m_ocupado, so that a second exchange is turned away
 * while one is waiting.
 */
#include "fiscal/UEmissorUniNFe.h"

#include "core/Exception.h"
#include "core/TextHelpers.h"
#include "core/UCatalogoConfig.h"
#include "core/UMensagens.h"
#include "core/ufrmStatus.h"
#include "fiscal/UDocumentoNFe.h"
#include "fiscal/UEmissorNFeFactory.h"
#include "fiscal/USchemasNFe.h"
#include "fiscal/UXMLNFe.h"
#include "shell/UVariaveisGlobais.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace UEmissorUniNFe {

const QString s_fimLinha = QStringLiteral("\r\n");
// The declaration promises UTF-8, so a request starting with it has to be turned into bytes with
// toUtf8() before it is written.
const QString s_declaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// Escapes the value but not the name, so nome must be a plain tag name. The indent goes before the
// opening tag, and an empty value still yields an element, as in <nProt></nProt>.
QString Elemento(const QString &nome, const QString &valor, const QString &recuo = {})
{
    return recuo + QLatin1Char('<') + nome + QLatin1Char('>') + TrocaArquivosNFe::EscaparXML(valor) +
           QStringLiteral("</") + nome + QLatin1Char('>') + s_fimLinha;
}

// The first element of that name, the node itself included, in document order.
const TNoXML *Procurar(const TNoXML &no, const QString &nome)
{
    if (no.Nome == nome) {
        return &no;
    }
    // The search goes depth first: a match deep inside an earlier child wins over a direct child
    // that comes later. The pointer returned leads into the caller's tree and is valid only as
    // long as that tree lives.
    for (const auto &f : no.TodosFilhos()) {
        if (const TNoXML *achado = Procurar(*f, nome)) {
            return achado;
        }
    }
    return nullptr;
}

const QString s_ocupado =
    QStringLiteral("Outra operação de NF-e está aguardando o UniNFe; tente novamente ao seu término.");

// Turns the invalid QVariant that LerTagRetorno gives for a missing file, group or tag into an
// empty string, so callers need no separate test.
QString Texto(const QVariant &v)
{
    return v.isValid() ? v.toString() : QString();
}

// Blank or non-numeric text becomes 0, so " 100 " gives 100 and an absent cStat gives 0. A caller
// can't tell a missing code from a literal 0.
int Inteiro(const QString &texto)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : 0;
}

} // namespace UEmissorUniNFe

// One object serves the whole process and is handed out by reference, so a change made to it
// applies to the later waits of each emitter. It also supplies the current moment used for
// timestamps and event dates.
TEsperaArquivosNFe &TEmissorUniNFe::Espera()
{
    static TEsperaArquivosNFe espera{1000, 150, 30, {}, {}};
    return espera;
}

// Checks the configuration first and creates the emitter afterwards, so a missing setting raises
// an exception before any instance exists.
TEmissorNFe *TEmissorUniNFe::GetInstance(TTipoVendaXML tipoVenda, TConexao &conector, TTipoOperacao tipoOperacao)
{
    // Sending e-mail skips the folder check, so an instance created for it may have exchange
    // folders that were not verified here.
    if (tipoOperacao != toEnvioEmail) {
        TEmissorNFeFactory::ExigirPastas(TTipoEmissorNFe::UniNFe, Empresa, PastaSchemasNFe(conector));
    }
    // Download is the one operation that needs the certificate here: type 0 requires a file path,
    // type 1 a serial number.
    if (tipoOperacao == toDownload) {
        const int tipo = CfgInt(conector, Cfg::NFe_TipoCertificado);
        if (tipo == 0 && CfgText(conector, Cfg::NFe_CaminhoCertificado).trimmed().isEmpty()) {
            throw Exception(
                QStringLiteral("Selecione o caminho do certificado em Manutenção >> Configurações >> NF-e"));
        }
        if (tipo == 1 && CfgText(conector, Cfg::NFe_numeroSerieCertificado).trimmed().isEmpty()) {
            throw Exception(QStringLiteral("Selecione um certificado em Manutenção >> Configurações >> NF-e"));
        }
    }
    TEmissorNFe *e = TEmissorNFe::CreateInstance<TEmissorUniNFe>(tipoVenda, conector, tipoOperacao);
    // CreateInstance returns the base type, while the fields set below belong to this class, hence
    // the cast and its null test. The emitter keeps the address of the caller's connection, which
    // must therefore outlive it.
    if (auto *u = dynamic_cast<TEmissorUniNFe *>(e)) {
        u->m_conexao = &conector;
        u->FormatoSubPastas = CfgText(conector, Cfg::InfoGeral_FormatoSubPastas);
        // A blank setting falls back to a year and month pattern, which matches the month by month
        // walk in GetXMLsPeriodo.
        if (u->FormatoSubPastas.trimmed().isEmpty()) {
            u->FormatoSubPastas = QStringLiteral("yyyymm");
        }
        u->UltimoCStat = 0;
    }
    return e;
}

// Archiving and lookup both take their subfolder from here, so a file is found again only if both
// sides pass a date that formats alike. Notes and their events use the emission date of the note,
// not the current day.
QString TEmissorUniNFe::Sub(const QDate &data) const
{
    return TrocaArquivosNFe::FormatarSubpasta(FormatoSubPastas, data);
}

QString TEmissorUniNFe::Pasta(const QString &valor) const
{
    return TrocaArquivosNFe::PastaLocal(valor);
}

// Tests the flag without raising it. A caller that gets true must build a TOcupacaoTrocaNFe on
// m_ocupado before it starts the exchange and keep it in scope until the answer is handled.
bool TEmissorUniNFe::Ocupar(QString &mensagem)
{
    if (m_ocupado) {
        mensagem = UEmissorUniNFe::s_ocupado;
        return false;
    }
    return true;
}

// Calculates the next batch number without storing it: a saved 41 gives 42, while a blank,
// non-numeric or negative setting gives 1. Without a connection the answer is 1 as well.
qint64 TEmissorUniNFe::ProximoLote() const
{
    if (!m_conexao) {
        return 1;
    }
    bool ok = false;
    const qint64 atual = CfgText(*m_conexao, Cfg::NFe_idLote).trimmed().toLongLong(&ok);
    return (ok && atual >= 0 ? atual : 0) + 1;
}

// Evento calls this once the event is found authorised, so the number of a refused or timed out
// attempt is offered again by ProximoLote.
void TEmissorUniNFe::GuardarLote(qint64 lote) const
{
    if (m_conexao) {
        // The screen that started the event commits.
        SetCfgInt(*m_conexao, Cfg::NFe_idLote, int(lote), false);
    }
}

QString TEmissorUniNFe::DhEvento(const QDateTime &agora)
{
    // offsetFromUtc is the zone's offset at that moment, summer time included.
    return DataHoraNFe(agora);
}

// Reads one value from an answer file in two steps: it picks a group element, then looks for the
// tag inside that group. A missing or unreadable file, broken XML, an absent group or an absent
// tag all give an invalid QVariant, so a caller can't tell these cases apart.
QVariant TEmissorUniNFe::LerTagRetorno(const QString &arquivo, TTipoCampoRetorno tipo, const QString &tag,
                                       bool consulta)
{
    if (!QFileInfo::exists(arquivo)) {
        return {};
    }
    bool lido = false;
    const QByteArray bytes = TrocaArquivosNFe::LerArquivo(arquivo, &lido);
    if (!lido) {
        return {};
    }
    const std::optional<TNoXML> doc = LerXML(TrocaArquivosNFe::TrocarEntidadesAcentos(bytes));
    if (!doc) {
        return {};
    }
    // The order of this list decides, not the order in the file. A consultation answer holds its
    // own cStat in retConsSitNFe and the protocol's in the protNFe nested inside it: with consulta
    // true the outer one is read, with false the protocol's. Consultar needs the first and
    // ProtocoloDaResposta the second.
    QStringList grupos = {QStringLiteral("DadosLoteNfe"), QStringLiteral("infRec")};
    if (consulta) {
        grupos << QStringLiteral("retConsSitNFe");
    }
    grupos << QStringLiteral("protNFe") << QStringLiteral("retEvento") << QStringLiteral("infInut")
           << QStringLiteral("retConsStatServ");
    const TNoXML *grupo = nullptr;
    for (const QString &g : grupos) {
        grupo = UEmissorUniNFe::Procurar(*doc, g);
        if (grupo) {
            break;
        }
    }
    if (!grupo) {
        return {};
    }
    const TNoXML *campo = nullptr;
    // Starts from the children rather than the group itself, so a tag with the same name as its
    // group can't match the group.
    for (const auto &f : grupo->TodosFilhos()) {
        campo = UEmissorUniNFe::Procurar(*f, tag);
        if (campo) {
            break;
        }
    }
    // Once a group has been chosen the others are not tried: a tag missing from infRec stays
    // missing even if protNFe has one.
    if (!campo) {
        return {};
    }
    // Text that does not parse as a date gives an invalid QVariant rather than an invalid date
    // wrapped in a valid one, so isValid() on the result is enough for the caller.
    if (tipo == tcDataHora) {
        const QDateTime dh = LerDataHoraNFe(campo->Texto);
        return dh.isValid() ? QVariant(dh) : QVariant();
    }
    return TrocaArquivosNFe::DecodificarEntidades(campo->Texto);
}

// Builds the path where a note, cancellation or correction letter is archived, without checking
// that the file exists. The early returns leave HasError as constructed and give a reason in
// Mensage; the success path alone sets it to false.
TReturnString TEmissorUniNFe::GetCaminhoXML(TTipoXML TipoXML, const QString &chave, const QString &numCCe)
{
    TReturnString r;
    r.Mensage = QStringLiteral("Erro desconhecido");
    if (chave.size() != 44) {
        r.Mensage = QStringLiteral("A chave deve conter 44 caracteres");
        return r;
    }
    if (!TrocaArquivosNFe::ChaveValida(chave)) {
        r.Mensage = QStringLiteral("A chave de acesso é inválida: só admite dígitos e, no CNPJ, letras maiúsculas.");
        return r;
    }
    // Characters 2 to 5 of the key, counted from 0, are the year and month of issue: a key
    // beginning 352403 belongs to March 2024. The key has no day, so the first is used. A month
    // such as 13 makes the date invalid and the current date takes its place.
    QDate data(2000 + chave.mid(2, 2).toInt(), chave.mid(4, 2).toInt(), 1);
    if (!data.isValid()) {
        data = QDate::currentDate();
    }
    QString nome;
    switch (TipoXML) {
    case txNFe:
        nome = chave + QStringLiteral("-procNFe.xml");
        break;
    case txCancelamento:
        // The 110111 is the cancellation event type and 01 its fixed sequence. The name must stay
        // equal to the one Evento waits for, or an archived cancellation would not be found
        // through this method.
        nome = chave + QStringLiteral("_110111_01-procEventoNFe.xml");
        break;
    case txCCe: {
        // Pads the sequence to two digits, so "3" becomes "03" as in the file names of Evento.
        // rightJustified does not cut longer text: "123" keeps its three digits and is refused by
        // the size test.
        const QString seq = numCCe.trimmed().rightJustified(2, QLatin1Char('0'));
        if (!TrocaArquivosNFe::SoDigitos(seq) || seq.size() > 2) {
            r.Mensage = QStringLiteral("Informe o número da carta de correção.");
            return r;
        }
        nome = chave + QLatin1Char('_') + seq + QStringLiteral("-procEventoNFe.xml");
        break;
    }
    }
    const QString enviadas = Pasta(Empresa.Enviadas);
    const QString caminho = TrocaArquivosNFe::Caminho(TrocaArquivosNFe::Caminho(enviadas, Sub(data)), nome);
    if (enviadas.isEmpty() || caminho.isEmpty()) {
        r.Mensage = QStringLiteral("Informe a pasta para armazenar as NFe enviadas do UniNFe.");
        return r;
    }
    r.HasError = false;
    r.Value = caminho;
    r.Mensage.clear();
    return r;
}

// Pending notes sit in one Pendentes folder with no date subfolder, so the key alone is enough to
// find them. The method gives the path only and creates neither folder nor file.
TReturnString TEmissorUniNFe::GetCaminhoPendente(const QString &chave)
{
    TReturnString r;
    r.Mensage = QStringLiteral("A chave de acesso da NF-e é inválida.");
    if (!TrocaArquivosNFe::ChaveValida(chave)) {
        return r;
    }
    const QString pasta = TrocaArquivosNFe::Caminho(Pasta(Empresa.Enviadas), QStringLiteral("Pendentes"));
    if (pasta.isEmpty()) {
        r.Mensage = QStringLiteral("Informe a pasta para armazenar as NFe enviadas do UniNFe.");
        return r;
    }
    r.HasError = false;
    r.Value = TrocaArquivosNFe::Caminho(pasta, chave + QStringLiteral("-nfe-pendente.xml"));
    r.Mensage.clear();
    return r;
}

// Returns folders, not files, each with a trailing slash. Value always points to a list, even for
// invalid dates, and a period in which no folder exists yields an empty list with HasError set.
TReturnList<QString> TEmissorUniNFe::GetXMLsPeriodo(const QDate &aInicio, const QDate &aFim)
{
    TReturnList<QString> r;
    r.Value = std::make_shared<QList<QString>>();
    const QString enviadas = Pasta(Empresa.Enviadas);
    if (!aInicio.isValid() || !aFim.isValid() || enviadas.isEmpty()) {
        return r;
    }
    // Both ends are moved to the first of their month so that whole months are compared: 15
    // January to 3 March visits January, February and March. Starting on the 15th would step past
    // 3 March and lose that month. An end in an earlier month than the start skips the loop.
    QDate mes(aInicio.year(), aInicio.month(), 1);
    const QDate ultimo(aFim.year(), aFim.month(), 1);
    QStringList vistos;
    while (mes <= ultimo) {
        const QString sub = Sub(QDate(mes.year(), mes.month(), mes.daysInMonth()));
        const QString pasta = TrocaArquivosNFe::Caminho(enviadas, sub);
        // A pattern that does not include the month names the same folder for several months, so
        // vistos keeps each folder from being listed twice.
        if (!pasta.isEmpty() && !vistos.contains(pasta) && QFileInfo(pasta).isDir()) {
            vistos << pasta;
            r.Value->append(pasta + QLatin1Char('/'));
        }
        mes = mes.addMonths(1);
    }
    r.HasError = r.Value->isEmpty();
    return r;
}

// Reports success without writing, because the archived notes come from UniNFe or from Arquivar.
bool TEmissorUniNFe::GravarXML(const QString &PathNomeArquivo)
{
    Q_UNUSED(PathNomeArquivo);
    return true;
}

// As with GravarXML there is nothing to write: Evento reads the event file that UniNFe archived.
bool TEmissorUniNFe::GravarEvento(TTipoEventoNFe TipoEvento, const QString &PathNomeArquivo)
{
    Q_UNUSED(TipoEvento);
    Q_UNUSED(PathNomeArquivo);
    return true;
}

// Runs the base class send with this class's TransmitirNota as the transmission step. The member
// fields cleared here carry what TransmitirNota learned back to this method, since the base result
// has no place for the file path.
TReturnBoolean TEmissorUniNFe::Enviar(int ALote, bool Imprimir, bool Sincrono)
{
    TReturnBoolean r;
    if (GetACBrNFe()->NotasFiscais.isEmpty()) {
        r.Mensage = QStringLiteral("Adicione no mínimo uma NF-e");
        return r;
    }
    // The busy test has to come before the fields are cleared, otherwise a second call would wipe
    // the text and path of the send still waiting.
    if (!Ocupar(r.Mensage)) {
        return r;
    }
    const QString chave = GetACBrNFe()->NotasFiscais.first().Chave();
    if (!TrocaArquivosNFe::ChaveValida(chave)) {
        r.Mensage = QStringLiteral("A chave de acesso da NF-e é inválida.");
        return r;
    }
    TOcupacaoTrocaNFe ocupacao(m_ocupado);
    m_textoEnvio.clear();
    m_transmitiu = false;
    m_arquivoAutorizado.clear();
    r = TEmissorNFe::Enviar(ALote, Imprimir, Sincrono);
    if (!r.HasError) {
        // The path is filled only when TransmitirNota saw the archived file, so a success reached
        // some other way skips the reload.
        if (!m_arquivoAutorizado.isEmpty()) {
            // The component holds the authorised note as the outside program archived it.
            const TReturnBoolean lido = LerArquivoXML(m_arquivoAutorizado);
            // A failed reload changes the message but not HasError: the note is already
            // authorised, and reporting a failure would invite a second send.
            if (lido.HasError) {
                r.Mensage = lido.Mensage;
            }
        }
        return r;
    }
    // Once transmission was reached, its own text is the more precise one. If the send stopped
    // before that, m_textoEnvio is empty and the base message must stay.
    if (m_transmitiu) {
        r.Mensage = m_textoEnvio;
    }
    return r;
}

// Hands the signed note to UniNFe and sorts the outcome into three states: Autorizada with its
// protocol, Encerrada when the note could not be written or was refused, and Indefinida when
// nobody can tell whether it went out.
TSituacaoNFe TEmissorUniNFe::TransmitirNota(const TNotaNFe &nota, const QByteArray &xml, int ALote, bool Sincrono)
{
    Q_UNUSED(ALote);
    Q_UNUSED(Sincrono);
    m_transmitiu = true;
    TSituacaoNFe s;
    const QString chave = nota.Chave();
    StatusChange(TStatusNFe::Enviando);
    const QString enviar = Pasta(Empresa.Enviar), enviadas = Pasta(Empresa.Enviadas), retorno = Pasta(Empresa.Retorno),
                  recusadas = Pasta(Empresa.Recusadas);
    const QString nomeNota = chave + QStringLiteral("-nfe.xml");
    const QString arquivoErro = TrocaArquivosNFe::Caminho(retorno, chave + QStringLiteral("-nfe.err"));
    const QString arquivoRecusado = TrocaArquivosNFe::Caminho(recusadas, nomeNota);
    // This must come out as the same subfolder UniNFe archives into. With a different pattern the
    // authorised file would never be seen and the wait would run to its end.
    const QString arquivoAutorizado = TrocaArquivosNFe::Caminho(
        TrocaArquivosNFe::Caminho(enviadas, Sub(nota.DataEmissao().date())), chave + QStringLiteral("-procNFe.xml"));
    // A report or refusal left by an earlier attempt would end the wait at the first check. The
    // authorised file is left in place, since it proves that this key already has its protocol.
    QFile::remove(arquivoErro);
    QFile::remove(arquivoRecusado);
    QString erro;
    // The request was not handed over, so the attempt counts as ended rather than unknown.
    if (!TrocaArquivosNFe::GravarArquivo(TrocaArquivosNFe::Caminho(enviar, nomeNota), xml, &erro)) {
        m_textoEnvio = erro;
        s.Estado = TSituacaoNFe::TEstado::Encerrada;
        s.xMotivo = erro;
        return s;
    }
    // The order of the tests matters: the authorised file beats everything else, a refusal counts
    // only without an error report, and a report makes the outcome unknown even when the note also
    // lies in the refused folder.
    const bool respondeu = Espera().Aguardar(Espera().ChecagensEnvio, [&]() {
        if (QFileInfo::exists(arquivoAutorizado)) {
            const std::optional<TNotaNFe> autorizada = TNotaNFe::Ler(TrocaArquivosNFe::LerArquivo(arquivoAutorizado));
            if (!autorizada || !autorizada->Protocolo || autorizada->Chave() != chave) {
                // Not readable yet (or not this note): nothing else is looked at in this check.
                return false;
            }
            s.Estado = TSituacaoNFe::TEstado::Autorizada;
            s.Protocolo = autorizada->Protocolo;
            s.cStat = autorizada->Protocolo->cStat;
            s.xMotivo = autorizada->Protocolo->xMotivo;
            m_arquivoAutorizado = arquivoAutorizado;
            return true;
        }
        if (QFileInfo::exists(arquivoRecusado) && !QFileInfo::exists(arquivoErro)) {
            // The refusal is found through the batch and its receipt; only digits become names.
            QString lote = UEmissorUniNFe::Texto(
                LerTagRetorno(TrocaArquivosNFe::Caminho(retorno, chave + QStringLiteral("-num-lot.xml")), tcTexto,
                              QStringLiteral("NumeroLoteGerado"), false));
            // The receipt file is named with the batch number padded to 15 digits, so batch 7
            // leads to 000000000000007-rec.xml. A longer number or one with other characters fails
            // the test below, and no receipt file is opened.
            lote = lote.trimmed().rightJustified(15, QLatin1Char('0'));
            QString recibo;
            if (TrocaArquivosNFe::SoDigitos(lote) && lote.size() == 15) {
                recibo = UEmissorUniNFe::Texto(
                             LerTagRetorno(TrocaArquivosNFe::Caminho(retorno, lote + QStringLiteral("-rec.xml")),
                                           tcTexto, QStringLiteral("nRec"), false))
                             .trimmed();
            }
            QString cStat, xMotivo;
            if (TrocaArquivosNFe::SoDigitos(recibo) && recibo.size() <= 20) {
                const QString proRec = TrocaArquivosNFe::Caminho(retorno, recibo + QStringLiteral("-pro-rec.xml"));
                cStat = UEmissorUniNFe::Texto(LerTagRetorno(proRec, tcTexto, QStringLiteral("cStat"), false)).trimmed();
                xMotivo = UEmissorUniNFe::Texto(LerTagRetorno(proRec, tcTexto, QStringLiteral("xMotivo"), false));
            }
            // The refusal stands even when the chain of files breaks off: the state is still
            // Encerrada, with UltimoCStat 0 and an empty reason.
            UltimoCStat = UEmissorUniNFe::Inteiro(cStat);
            s.Estado = TSituacaoNFe::TEstado::Encerrada;
            s.cStat = cStat;
            s.xMotivo = xMotivo;
            m_textoEnvio = xMotivo;
            return true;
        }
        if (QFileInfo::exists(arquivoErro)) {
            // The outside program could not process the request: whether it left is not known,
            // so the pending file stays and the next send asks first.
            s.Estado = TSituacaoNFe::TEstado::Indefinida;
            s.xMotivo = TrocaArquivosNFe::Decodificar(TrocaArquivosNFe::LerArquivo(arquivoErro));
            m_textoEnvio = s.xMotivo;
            return true;
        }
        return false;
    });
    // Running out of checks says nothing about the note, because UniNFe may still pick it up and
    // answer later. Hence Indefinida, not Encerrada.
    if (!respondeu) {
        s.Estado = TSituacaoNFe::TEstado::Indefinida;
        s.xMotivo = QStringLiteral("ERRO AO EMITIR NOTA: Tempo de resposta excedido.");
        m_textoEnvio = s.xMotivo;
    }
    return s;
}

// Asks for the situation of one key and returns how the wait ended together with the code and
// text. cStat and arquivo are filled only for Resposta; the other endings carry just a message. It
// does not test m_ocupado itself.
TEmissorUniNFe::TConsultaArquivo TEmissorUniNFe::Consultar(const QString &chave, int tpEmis)
{
    TConsultaArquivo c;
    const QString enviar = Pasta(Empresa.Enviar), retorno = Pasta(Empresa.Retorno);
    const QString resposta = TrocaArquivosNFe::Caminho(retorno, chave + QStringLiteral("-sit.xml"));
    const QString relatorio = TrocaArquivosNFe::Caminho(retorno, chave + QStringLiteral("-sit.err"));
    // Both answer names depend on the key alone, so a second consultation of the same note would
    // otherwise read the first one's reply.
    QFile::remove(resposta);
    QFile::remove(relatorio);
    using UEmissorUniNFe::Elemento;
    const QString quatro = QStringLiteral("    ");
    const QString pedido =
        UEmissorUniNFe::s_declaracao + UEmissorUniNFe::s_fimLinha +
        QStringLiteral("<consSitNFe xmlns=\"%1\" versao=\"4.00\">").arg(NamespaceNFe) + UEmissorUniNFe::s_fimLinha +
        Elemento(QStringLiteral("tpAmb"), QString::number(Empresa.Ambiente), quatro) +
        Elemento(QStringLiteral("xServ"), QStringLiteral("CONSULTAR"), quatro) +
        Elemento(QStringLiteral("tpEmis"), QString::number(tpEmis), quatro) +
        Elemento(QStringLiteral("chNFe"), chave, quatro) + QStringLiteral("</consSitNFe>") + UEmissorUniNFe::s_fimLinha;
    QString erro;
    if (!TrocaArquivosNFe::GravarArquivo(TrocaArquivosNFe::Caminho(enviar, chave + QStringLiteral("-ped-sit.xml")),
                                         pedido.toUtf8(), &erro)) {
        // Recusado here means that the request file could not be written on this machine, not that
        // the tax authority refused anything.
        c.Fim = TConsultaArquivo::Recusado;
        c.xMotivo = erro;
        return c;
    }
    const bool respondeu = Espera().Aguardar(Espera().ChecagensOutras, [&]() {
        if (QFileInfo::exists(resposta)) {
            StatusChange(TStatusNFe::RetornoLote);
            c.Fim = TConsultaArquivo::Resposta;
            // Passing true reads the code of the consultation itself instead of the one in the
            // nested protocol, which may differ, for instance after a cancellation.
            c.cStat = UEmissorUniNFe::Texto(LerTagRetorno(resposta, tcTexto, QStringLiteral("cStat"), true)).trimmed();
            c.xMotivo = UEmissorUniNFe::Texto(LerTagRetorno(resposta, tcTexto, QStringLiteral("xMotivo"), true));
            // The path goes back to the caller because ProtocoloDaResposta reads the protocol from
            // the same file, so it must not be removed before that.
            c.arquivo = resposta;
            return true;
        }
        if (QFileInfo::exists(relatorio)) {
            c.Fim = TConsultaArquivo::Erro;
            c.xMotivo = QStringLiteral("Erro ao Consultar NFe\r") +
                        TrocaArquivosNFe::Decodificar(TrocaArquivosNFe::LerArquivo(relatorio));
            return true;
        }
        return false;
    });
    if (!respondeu) {
        c.Fim = TConsultaArquivo::TempoEsgotado;
        c.xMotivo = QStringLiteral("ERRO AO TENTAR VERIFICAR NFE: Tempo de resposta excedido.");
    }
    return c;
}

namespace UEmissorUniNFe {

// Rebuilds the protocol from a consultation answer, one tag at a time. Passing false to
// LerTagRetorno leaves retConsSitNFe out of the groups, so the values come from protNFe. Missing
// tags become empty strings.
TProtNFe ProtocoloDaResposta(const QString &arquivo)
{
    TProtNFe p;
    auto tag = [&](const char *nome) {
        return Texto(TEmissorUniNFe::LerTagRetorno(arquivo, TEmissorUniNFe::tcTexto, QString::fromLatin1(nome), false))
            .trimmed();
    };
    p.tpAmb = tag("tpAmb");
    p.verAplic = tag("verAplic");
    p.chNFe = tag("chNFe");
    const QVariant dh =
        TEmissorUniNFe::LerTagRetorno(arquivo, TEmissorUniNFe::tcDataHora, QStringLiteral("dhRecbto"), false);
    // The receipt time is parsed and written again in the layout's date format; a missing or
    // unreadable one becomes empty text.
    p.dhRecbto = dh.isValid() ? DataHoraNFe(dh.toDateTime()) : QString();
    p.nProt = tag("nProt");
    p.digVal = tag("digVal");
    // Passing through an integer normalises the code, so a missing cStat is stored as "0" and not
    // as an empty string.
    p.cStat = QString::number(Inteiro(tag("cStat")));
    p.xMotivo =
        Texto(TEmissorUniNFe::LerTagRetorno(arquivo, TEmissorUniNFe::tcTexto, QStringLiteral("xMotivo"), false));
    return p;
}

} // namespace UEmissorUniNFe

// Writes the note twice into its month folder, once plain and once joined with the protocol found
// in the answer. Returns empty text on success, otherwise the reason. It changes nota.Protocolo,
// which matters to a caller that passes the loaded note.
QString TEmissorUniNFe::Arquivar(TNotaNFe &nota, const QString &resposta)
{
    const QString chave = nota.Chave();
    const QString pasta = TrocaArquivosNFe::Caminho(Pasta(Empresa.Enviadas), Sub(nota.DataEmissao().date()));
    if (pasta.isEmpty()) {
        return QStringLiteral("Informe a pasta para armazenar as NFe enviadas do UniNFe.");
    }
    QDir().mkpath(pasta);
    QString erro;
    // The plain file is written with the protocol cleared. If that write fails, the note is left
    // without a protocol.
    nota.Protocolo.reset();
    if (!TrocaArquivosNFe::GravarArquivo(TrocaArquivosNFe::Caminho(pasta, chave + QStringLiteral("-nfe.xml")),
                                         nota.GravarNFe(GetACBrNFe()->Configuracoes.RemoverAcentos), &erro)) {
        return erro;
    }
    // GravarProc needs the protocol in place, so this assignment has to stand between the two
    // writes.
    nota.Protocolo = UEmissorUniNFe::ProtocoloDaResposta(resposta);
    if (!TrocaArquivosNFe::GravarArquivo(TrocaArquivosNFe::Caminho(pasta, chave + QStringLiteral("-procNFe.xml")),
                                         nota.GravarProc(GetACBrNFe()->Configuracoes.RemoverAcentos), &erro)) {
        return erro;
    }
    return {};
}

// Consults a key and, if it is authorised, also archives the loaded note. Without a real answer
// the state stays as constructed, and only the text tells what happened.
TSituacaoNFe TEmissorUniNFe::ConsultarSituacao(const QString &chave)
{
    TSituacaoNFe s;
    if (!TrocaArquivosNFe::ChaveValida(chave)) {
        s.xMotivo = QStringLiteral("A chave de acesso da NF-e é inválida.");
        return s;
    }
    // The emission type comes from the loaded note, or is 1 when none is loaded. The bounds keep
    // it within 1 to 9: an absent value reads as 0 and is sent as 1.
    const int tpEmis =
        GetACBrNFe()->NotasFiscais.isEmpty()
            ? 1
            : qBound(1, GetACBrNFe()->NotasFiscais.first().InfNFe().Valor(QStringLiteral("ide/tpEmis")).toInt(), 9);
    StatusChange(TStatusNFe::Consultando);
    const TConsultaArquivo c = Consultar(chave, tpEmis);
    s.cStat = c.cStat;
    s.xMotivo = c.xMotivo;
    if (c.Fim != TConsultaArquivo::Resposta) {
        return s;
    }
    s.Estado = TrocaArquivosNFe::EstadoConsulta(c.cStat);
    if (s.Estado == TSituacaoNFe::TEstado::Autorizada) {
        s.Protocolo = UEmissorUniNFe::ProtocoloDaResposta(c.arquivo);
        // Archived as a consultation archives it; the note is the loaded one of this key.
        if (!GetACBrNFe()->NotasFiscais.isEmpty() && GetACBrNFe()->NotasFiscais.first().Chave() == chave) {
            // Arquivar works on a copy, so a failed write can't strip the protocol from the loaded
            // note. The caller receives the protocol through s.Protocolo.
            TNotaNFe copia = GetACBrNFe()->NotasFiscais.first();
            const QString erro = Arquivar(copia, c.arquivo);
            if (!erro.isEmpty()) {
                // An authorised note whose files could not be written is reported as Indefinida,
                // so it is not taken as finished while the archive lacks it. The code and protocol
                // already set remain in the result.
                s.Estado = TSituacaoNFe::TEstado::Indefinida;
                s.xMotivo = erro;
            }
        }
    }
    return s;
}

// Consults the loaded note and archives it in place, so unlike ConsultarSituacao the note itself
// receives the protocol. Value is true only when the code is 100 and both files were written.
TReturnBoolean TEmissorUniNFe::VerificarNFe()
{
    TReturnBoolean r;
    TNotaNFe *const carregada = NotaParaVerificar(r);
    // The null test comes first, so Ocupar can't overwrite the message when there is no note to
    // verify.
    if (!carregada || !Ocupar(r.Mensage)) {
        return r;
    }
    TOcupacaoTrocaNFe ocupacao(m_ocupado);
    TNotaNFe &nota = *carregada;
    const QString chave = nota.Chave();
    StatusChange(TStatusNFe::Consultando);
    const int tpEmis = qBound(1, nota.InfNFe().Valor(QStringLiteral("ide/tpEmis")).toInt(), 9);
    const TConsultaArquivo c = Consultar(chave, tpEmis);
    r.Mensage = c.xMotivo;
    if (c.Fim != TConsultaArquivo::Resposta) {
        return r;
    }
    // Reached only after a real answer, so a timeout or a local failure does not touch the code
    // recorded for the note.
    AnotarCStatNota(chave, c.cStat);
    // Code 100 means that use of the NF-e is authorised. Any other code is returned as an error
    // with the answer's own text as the message.
    r.Value = c.cStat == QLatin1String("100");
    r.HasError = !r.Value;
    if (!r.Value) {
        return r;
    }
    const QString erro = Arquivar(nota, c.arquivo);
    if (!erro.isEmpty()) {
        r.HasError = true;
        r.Value = false;
        r.Mensage = erro;
        return r;
    }
    // The pending mark stays until the movement is in effect (TEmissorNFe::EncerrarEnvio).
    return r;
}

// Asks whether the tax authority's service is running. HasError is cleared only by code 107,
// service in operation; another code, an error report or a timeout does not count as available.
TReturnBoolean TEmissorUniNFe::ConsultaServico()
{
    TReturnBoolean r;
    if (!Ocupar(r.Mensage)) {
        return r;
    }
    TOcupacaoTrocaNFe ocupacao(m_ocupado);
    StatusChange(TStatusNFe::StatusServico);
    // There is no access key here, so the moment of the call names the request and its answers,
    // for example 20240315T143005-ped-sta.xml. It is taken once so that all three names agree.
    const QString stamp = Espera().Momento().toString(QStringLiteral("yyyyMMddTHHmmss"));
    const QString enviar = Pasta(Empresa.Enviar), retorno = Pasta(Empresa.Retorno);
    const QString resposta = TrocaArquivosNFe::Caminho(retorno, stamp + QStringLiteral("-sta.xml"));
    const QString relatorio = TrocaArquivosNFe::Caminho(retorno, stamp + QStringLiteral("-sta.err"));
    QFile::remove(resposta);
    QFile::remove(relatorio);
    using UEmissorUniNFe::Elemento;
    const QString dois = QStringLiteral("  ");
    // The first two digits of the IBGE city code are the state: 3550308 gives cUF 35.
    const QString pedido = UEmissorUniNFe::s_declaracao + UEmissorUniNFe::s_fimLinha +
                           QStringLiteral("<consStatServ versao=\"4.00\" xmlns=\"%1\">").arg(NamespaceNFe) +
                           UEmissorUniNFe::s_fimLinha +
                           Elemento(QStringLiteral("tpAmb"), QString::number(Empresa.Ambiente), dois) +
                           Elemento(QStringLiteral("cUF"), Empresa.CodCidade.left(2), dois) +
                           Elemento(QStringLiteral("tpEmis"), QStringLiteral("1"), dois) +
                           Elemento(QStringLiteral("xServ"), QStringLiteral("STATUS"), dois) +
                           QStringLiteral("</consStatServ>") + UEmissorUniNFe::s_fimLinha;
    if (!TrocaArquivosNFe::GravarArquivo(TrocaArquivosNFe::Caminho(enviar, stamp + QStringLiteral("-ped-sta.xml")),
                                         pedido.toUtf8(), &r.Mensage)) {
        return r;
    }
    const bool respondeu = Espera().Aguardar(Espera().ChecagensOutras, [&]() {
        if (QFileInfo::exists(resposta)) {
            r.Value =
                UEmissorUniNFe::Texto(LerTagRetorno(resposta, tcTexto, QStringLiteral("cStat"), false)).trimmed() ==
                QLatin1String("107");
            r.HasError = !r.Value;
            r.Mensage = UEmissorUniNFe::Texto(LerTagRetorno(resposta, tcTexto, QStringLiteral("xMotivo"), false));
            return true;
        }
        if (QFileInfo::exists(relatorio)) {
            r.Mensage = QStringLiteral("Erro ao Consultar Serviço\r") +
                        TrocaArquivosNFe::Decodificar(TrocaArquivosNFe::LerArquivo(relatorio));
            return true;
        }
        return false;
    });
    if (!respondeu) {
        r.Mensage = QStringLiteral("ERRO AO TENTAR CONSULTAR SERVIÇO: Tempo de resposta excedido.");
    }
    return r;
}

namespace UEmissorUniNFe {

// The layout's text types take no line break inside a value (the pattern of xJust and xCorrecao,
// leiauteEventoCancNFe and leiauteCCe 1.00): a break typed in the text goes as a blank.
QString UmaLinha(QString texto)
{
    // The pair goes first: replacing the single characters before it would turn one Windows line
    // break into two blanks.
    texto.replace(QLatin1String("\r\n"), QLatin1String(" "));
    texto.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return texto.replace(QLatin1Char('\t'), QLatin1Char(' '));
}

// The event request: cancellation (110111) or correction letter (110110), one element a line.
QString PedidoEvento(qint64 lote, const QString &id, const QString &chave, const QString &cnpj, const QString &dhEvento,
                     bool cancelamento, int nSeqEvento, const QString &nProt, const QString &texto)
{
    QString x = s_declaracao + s_fimLinha;
    x += QStringLiteral("<envEvento versao=\"1.00\" xmlns=\"%1\">").arg(NamespaceNFe) + s_fimLinha;
    x += Elemento(QStringLiteral("idLote"), QString::number(lote));
    // The cancellation repeats the namespace on evento, while the correction letter inherits it
    // from envEvento. Both end up in the same namespace.
    x += (cancelamento ? QStringLiteral("<evento versao=\"1.00\" xmlns=\"%1\">").arg(NamespaceNFe)
                       : QStringLiteral("<evento versao=\"1.00\">")) +
         s_fimLinha;
    x += QStringLiteral("<infEvento Id=\"%1\">").arg(TrocaArquivosNFe::EscaparXML(id)) + s_fimLinha;
    // The first two digits of the key are the state code, used here as the authority that receives
    // the event.
    x += Elemento(QStringLiteral("cOrgao"), chave.left(2));
    x += Elemento(QStringLiteral("tpAmb"), QString::number(Empresa.Ambiente));
    x += Elemento(QStringLiteral("CNPJ"), cnpj);
    x += Elemento(QStringLiteral("chNFe"), chave);
    x += Elemento(QStringLiteral("dhEvento"), dhEvento);
    x += Elemento(QStringLiteral("tpEvento"), cancelamento ? QStringLiteral("110111") : QStringLiteral("110110"));
    // A cancellation carries sequence 1 whatever was passed in. This number must match the last
    // two digits of the Id, which Evento sets to 01.
    x += Elemento(QStringLiteral("nSeqEvento"), QString::number(cancelamento ? 1 : nSeqEvento));
    x += Elemento(QStringLiteral("verEvento"), QStringLiteral("1.00"));
    x += QStringLiteral("<detEvento versao=\"1.00\">") + s_fimLinha;
    if (cancelamento) {
        x += Elemento(QStringLiteral("descEvento"), QStringLiteral("Cancelamento"));
        x += Elemento(QStringLiteral("nProt"), nProt);
        x += Elemento(QStringLiteral("xJust"), RemoveAccents(UmaLinha(texto).trimmed()));
    } else {
        x += Elemento(QStringLiteral("descEvento"), QStringLiteral("Carta de Correcao"));
        x += Elemento(QStringLiteral("xCorrecao"), RemoveAccents(UmaLinha(texto).trimmed()));
        x += Elemento(QStringLiteral("xCondUso"), CondicaoUsoCCe);
    }
    x += QStringLiteral("</detEvento>") + s_fimLinha + QStringLiteral("</infEvento>") + s_fimLinha +
         QStringLiteral("</evento>") + s_fimLinha + QStringLiteral("</envEvento>") + s_fimLinha;
    return x;
}

} // namespace UEmissorUniNFe

TReturnInteger TEmissorUniNFe::CancelarNFe(const QString &motivo)
{
    return Evento(true, 1, motivo);
}

TReturnInteger TEmissorUniNFe::CartaCorrecaoEletronica(int nSeqEvento, const QString &texto)
{
    return Evento(false, nSeqEvento, texto);
}

// Common path for cancellation and correction letter. Value is 135 when the event is registered,
// the returned cStat when it is refused, and -1 when no answer was read, so the caller can tell a
// refusal from a timeout or a local failure.
TReturnInteger TEmissorUniNFe::Evento(bool cancelamento, int nSeqEvento, const QString &texto)
{
    TReturnInteger r;
    r.Value = -1;
    r.Mensage = QStringLiteral("Erro desconhecido");
    // ChecarEvento receives the number of loaded notes, and the call to first() further down
    // relies on that check having passed.
    const QString erro =
        TrocaArquivosNFe::ChecarEvento(GetACBrNFe()->NotasFiscais.size(), cancelamento, nSeqEvento, texto);
    if (!erro.isEmpty()) {
        r.Mensage = erro;
        return r;
    }
    if (!Ocupar(r.Mensage)) {
        return r;
    }
    TOcupacaoTrocaNFe ocupacao(m_ocupado);
    const TNotaNFe &nota = GetACBrNFe()->NotasFiscais.first();
    const QString chave = nota.Chave();
    const QString cnpj = TrocaArquivosNFe::CnpjLimpo(Empresa.CNPJ);
    if (!TrocaArquivosNFe::ChaveValida(chave)) {
        r.Mensage = QStringLiteral("A chave de acesso da NF-e é inválida.");
        return r;
    }
    if (cnpj.isEmpty()) {
        r.Mensage = QStringLiteral("O CNPJ da empresa é inválido.");
        return r;
    }
    StatusChange(cancelamento ? TStatusNFe::Cancelando : TStatusNFe::CartaCorrecao);
    // Sequence 3 becomes "03", both in the Id and in the file names. The Id is the text ID, the
    // six digits of the event type, the 44 characters of the key and this pair: 54 characters in
    // all.
    const QString nn = QString::number(nSeqEvento).rightJustified(2, QLatin1Char('0'));
    const QString id = (cancelamento ? QStringLiteral("ID110111") : QStringLiteral("ID110110")) + chave +
                       (cancelamento ? QStringLiteral("01") : nn);
    const qint64 lote = ProximoLote();
    const QString sub = Sub(nota.DataEmissao().date());
    // Requests and answers join the key and sequence with a hyphen, the archived event with an
    // underscore. These names are the only link between the request and its reply, so a change
    // here has to match what UniNFe writes.
    const QString pedido = cancelamento ? chave + QStringLiteral("-env-canc.xml")
                                        : chave + QLatin1Char('-') + nn + QStringLiteral("-env-cce.xml");
    const QString nomeResposta = cancelamento ? chave + QStringLiteral("-ret-env-canc")
                                              : chave + QLatin1Char('-') + nn + QStringLiteral("-ret-env-cce");
    const QString autorizado = cancelamento ? chave + QStringLiteral("_110111_01-procEventoNFe.xml")
                                            : chave + QLatin1Char('_') + nn + QStringLiteral("-procEventoNFe.xml");
    const QString enviar = Pasta(Empresa.Enviar), enviadas = Pasta(Empresa.Enviadas), retorno = Pasta(Empresa.Retorno),
                  recusadas = Pasta(Empresa.Recusadas);
    const QString arquivoAutorizado = TrocaArquivosNFe::Caminho(TrocaArquivosNFe::Caminho(enviadas, sub), autorizado);
    const QString arquivoResposta = TrocaArquivosNFe::Caminho(retorno, nomeResposta + QStringLiteral(".xml"));
    const QString arquivoErro = TrocaArquivosNFe::Caminho(retorno, nomeResposta + QStringLiteral(".err"));
    const QString arquivoRecusado = TrocaArquivosNFe::Caminho(recusadas, pedido);
    // Cleared on every attempt that gets this far, so that a true value always refers to the
    // latest event.
    m_eventoDeEnvioAnterior = false;
    // This check must stay ahead of the deletions and the write, because a second request for a
    // registered event would come back refused. The batch number is not saved, as it was not used.
    if (QFileInfo::exists(arquivoAutorizado)) {
        // An earlier attempt whose answer came after it gave up: the event is registered and its
        // protocol archived, so nothing is sent again.
        r.Mensage =
            cancelamento ? QStringLiteral("CANCELAMENTO HOMOLOGADO") : QStringLiteral("Carta de correção HOMOLOGADA");
        r.HasError = false;
        r.Value = 135;
        LerArquivoEvento(arquivoAutorizado);
        m_eventoDeEnvioAnterior = true;
        return r;
    }
    QFile::remove(arquivoRecusado);
    QFile::remove(arquivoResposta);
    QFile::remove(arquivoErro);
    // A note without a protocol gives an empty nProt; the schema check that follows looks at the
    // request before it leaves.
    const QString xml =
        UEmissorUniNFe::PedidoEvento(lote, id, chave, cnpj, DhEvento(Espera().Momento()), cancelamento, nSeqEvento,
                                     nota.Protocolo ? nota.Protocolo->nProt : QString(), texto);
    // Checked against the event's schema before the transmitter gets it.
    const QString schema = ConferirSchemaEvento(xml.toUtf8(), GetACBrNFe()->Configuracoes.PastaSchemas);
    if (!schema.isEmpty()) {
        r.Mensage = schema;
        return r;
    }
    if (!TrocaArquivosNFe::GravarArquivo(TrocaArquivosNFe::Caminho(enviar, pedido), xml.toUtf8(), &r.Mensage)) {
        return r;
    }
    const bool respondeu = Espera().Aguardar(Espera().ChecagensOutras, [&]() {
        // The archived event is tested before the answer file because the branch below reports a
        // refusal. In the other order, an accepted event would show as refused whenever both files
        // are present.
        if (QFileInfo::exists(arquivoAutorizado)) {
            r.Mensage = cancelamento ? QStringLiteral("CANCELAMENTO HOMOLOGADO")
                                     : QStringLiteral("Carta de correção HOMOLOGADA");
            r.HasError = false;
            r.Value = 135;
            GuardarLote(lote);
            LerArquivoEvento(arquivoAutorizado);
            return true;
        }
        if (QFileInfo::exists(arquivoResposta)) {
            // The returned code replaces the initial -1; if the tag is missing, Value becomes 0.
            r.Value = UEmissorUniNFe::Inteiro(
                UEmissorUniNFe::Texto(LerTagRetorno(arquivoResposta, tcTexto, QStringLiteral("cStat"), false)));
            r.Mensage =
                (cancelamento ? QStringLiteral("CANCELAMENTO RECUSADO\r")
                              : QStringLiteral("Carta de correção RECUSADA\r")) +
                UEmissorUniNFe::Texto(LerTagRetorno(arquivoResposta, tcTexto, QStringLiteral("xMotivo"), false));
            return true;
        }
        // The request itself landed in the refused folder, so there is no code to return and Value
        // stays -1. The detailed report is shown to the user here, while the result carries just a
        // short heading.
        if (QFileInfo::exists(arquivoRecusado)) {
            const QString relatorio = TrocaArquivosNFe::Decodificar(TrocaArquivosNFe::LerArquivo(arquivoErro));
            r.Mensage = cancelamento ? QStringLiteral("Erro ao Enviar Cancelamento")
                                     : QStringLiteral("Erro ao Enviar Carta de correção");
            ShowMessageBox(relatorio,
                           cancelamento ? QStringLiteral("Cancelamento") : QStringLiteral("Carta de Correção"),
                           MsgFlags::Error);
            return true;
        }
        return false;
    });
    // The event may still be registered later. In that case the next call finds the archived file
    // before sending and returns 135.
    if (!respondeu) {
        r.Mensage = cancelamento
                        ? QStringLiteral("ERRO AO TENTAR CANCELAR: Tempo de resposta excedido.")
                        : QStringLiteral("ERRO AO TENTAR GERAR CARTA DE CORREÇÃO: Tempo de resposta excedido.");
    }
    return r;
}

// Voids a range of numbers that were never used. Inutilizacao checks the arguments and derives the
// state, CNPJ, year and Id before anything is locked or written, so a bad argument costs no
// exchange.
TReturnBoolean TEmissorUniNFe::InutilizarSequencia(const QString &ACNPJ, const QString &AJustificativa, int AModelo,
                                                   int ASerie, int ANumeroInicial, int ANumeroFinal)
{
    TReturnBoolean r;
    // One moment serves both the data of the request and the archive subfolder. Two readings
    // around midnight on 31 December could put them in different years.
    const QDateTime agora = Espera().Momento();
    const TrocaArquivosNFe::TInutilizacaoNFe inutilizacao = TrocaArquivosNFe::Inutilizacao(
        ACNPJ, AJustificativa, AModelo, ASerie, ANumeroInicial, ANumeroFinal, Empresa.CodCidade, agora);
    if (!inutilizacao.erro.isEmpty()) {
        r.Mensage = inutilizacao.erro;
        return r;
    }
    const QString &cUF = inutilizacao.cUF, &cnpj = inutilizacao.cnpj, &ano = inutilizacao.ano, &id = inutilizacao.id;
    if (!Ocupar(r.Mensage)) {
        return r;
    }
    TOcupacaoTrocaNFe ocupacao(m_ocupado);
    StatusChange(TStatusNFe::Inutilizando);
    const QString enviar = Pasta(Empresa.Enviar), enviadas = Pasta(Empresa.Enviadas), retorno = Pasta(Empresa.Retorno),
                  recusadas = Pasta(Empresa.Recusadas);
    // A range has no note and so no emission date; the subfolder comes from the day of the
    // request.
    const QString arquivoAutorizado = TrocaArquivosNFe::Caminho(TrocaArquivosNFe::Caminho(enviadas, Sub(agora.date())),
                                                                id + QStringLiteral("-procInutNFe.xml"));
    const QString arquivoResposta = TrocaArquivosNFe::Caminho(retorno, id + QStringLiteral("-inu.xml"));
    const QString arquivoErro = TrocaArquivosNFe::Caminho(retorno, id + QStringLiteral("-inu.err"));
    const QString arquivoRecusado = TrocaArquivosNFe::Caminho(recusadas, id + QStringLiteral("-ped-inu.xml"));
    QFile::remove(arquivoRecusado);
    QFile::remove(arquivoResposta);
    QFile::remove(arquivoErro);
    using UEmissorUniNFe::Elemento;
    const QString quatro = QStringLiteral("    ");
    const QString &fim = UEmissorUniNFe::s_fimLinha;
    // The layout defines these elements as a fixed sequence, so their order matters as much as
    // their values. The Id repeats data of the range and comes from the same helper as cUF, CNPJ
    // and year.
    const QString pedido = UEmissorUniNFe::s_declaracao + fim +
                           QStringLiteral("<inutNFe xmlns=\"%1\" versao=\"4.00\">").arg(NamespaceNFe) + fim +
                           QStringLiteral("  <infInut Id=\"%1\">").arg(id) + fim +
                           Elemento(QStringLiteral("tpAmb"), QString::number(Empresa.Ambiente), quatro) +
                           Elemento(QStringLiteral("xServ"), QStringLiteral("INUTILIZAR"), quatro) +
                           Elemento(QStringLiteral("cUF"), cUF, quatro) + Elemento(QStringLiteral("ano"), ano, quatro) +
                           Elemento(QStringLiteral("CNPJ"), cnpj, quatro) +
                           Elemento(QStringLiteral("mod"), QString::number(AModelo), quatro) +
                           Elemento(QStringLiteral("serie"), QString::number(ASerie), quatro) +
                           Elemento(QStringLiteral("nNFIni"), QString::number(ANumeroInicial), quatro) +
                           Elemento(QStringLiteral("nNFFin"), QString::number(ANumeroFinal), quatro) +
                           Elemento(QStringLiteral("xJust"), AJustificativa, quatro) + QStringLiteral("  </infInut>") +
                           fim + QStringLiteral("</inutNFe>") + fim;
    if (!TrocaArquivosNFe::GravarArquivo(TrocaArquivosNFe::Caminho(enviar, id + QStringLiteral("-ped-inu.xml")),
                                         pedido.toUtf8(), &r.Mensage)) {
        return r;
    }
    const bool respondeu = Espera().Aguardar(Espera().ChecagensOutras, [&]() {
        // The archived file is the proof of success, so it is tested first, as in Evento. No code
        // is read from it: the caller receives just true with an empty message.
        if (QFileInfo::exists(arquivoAutorizado)) {
            r.HasError = false;
            r.Value = true;
            r.Mensage.clear();
            return true;
        }
        // An answer without the archived file is handled as a refusal: Value and HasError keep
        // their initial state and the message carries the returned reason.
        if (QFileInfo::exists(arquivoResposta)) {
            r.Mensage =
                QStringLiteral("Inutilização RECUSADA\r") +
                UEmissorUniNFe::Texto(LerTagRetorno(arquivoResposta, tcTexto, QStringLiteral("xMotivo"), false));
            return true;
        }
        // UniNFe could not process the request. Its report is shown on screen, and the result
        // keeps the short text alone.
        if (QFileInfo::exists(arquivoRecusado)) {
            r.Mensage = QStringLiteral("Erro ao Enviar Inutilização");
            ShowMessageBox(TrocaArquivosNFe::Decodificar(TrocaArquivosNFe::LerArquivo(arquivoErro)),
                           QStringLiteral("Inutilização"), MsgFlags::Error);
            return true;
        }
        return false;
    });
    // Nothing is known about the range at this point, as UniNFe may still answer after the wait
    // has ended.
    if (!respondeu) {
        r.Mensage = QStringLiteral("ERRO AO TENTAR INUTILIZAR SEQUÊNCIA: Tempo de resposta excedido.");
    }
    return r;
}
