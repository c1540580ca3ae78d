#include "fiscal/UFluxoEnvio.h"

#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UUnidadeTrabalho.h"
#include "core/UValidadores.h"
#include "fiscal/UXMLNFe.h"
#include "shell/UVariaveisGlobais.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <memory>

namespace {

// The shared connection by the name it was registered under, when it is still open (an emitter
// outlives the connections it was configured with).
std::optional<QSqlDatabase> UFluxoEnvio_Banco(const QString &nome)
{
    if (nome.isEmpty() || !QSqlDatabase::contains(nome)) {
        return std::nullopt;
    }
    QSqlDatabase db = QSqlDatabase::database(nome, false);
    if (!db.isOpen()) {
        return std::nullopt;
    }
    return db;
}

// A connection of its own with the shared one's settings: what it writes is committed at once,
// whatever the shared connection's open work does afterwards.
std::unique_ptr<TConexao> UFluxoEnvio_ConexaoPropria(const QSqlDatabase &db)
{
    auto p = std::make_unique<TConexao>();
    p->HostName = db.hostName();
    p->Port = db.port();
    p->Database = db.databaseName();
    p->User = db.userName();
    p->Password = db.password();
    for (const QString &opcao : db.connectOptions().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (opcao.trimmed().startsWith(QLatin1String("UNIX_SOCKET="))) {
            p->Socket = opcao.trimmed().mid(12);
        }
    }
    p->Connect();
    return p;
}

QString UFluxoEnvio_Motivo(const TRespostaEnvio &s)
{
    return s.cStat.isEmpty() ? s.xMotivo : s.cStat + QStringLiteral(" - ") + s.xMotivo;
}

// An answer counts as the document's authorisation only with the protocol of its own key,
// numbered; a protocol of another key decides nothing about this one either. Such an answer
// keeps the document pending, so the next attempt asks the authority by key (MOC, the
// authorisation's answer: its protNFe/infProt names the note by chNFe and authorises it by nProt
// with cStat 100 or 150; the MDF-e manual's protMDFe alike with chMDFe).
TRespostaEnvio UFluxoEnvio_Conferir(TTipoEnvio &tipo, TRespostaEnvio s)
{
    tipo.Anotar(s);
    const QString chave = tipo.Chave();
    const bool outraChave = s.ComProtocolo && s.chProtocolo.trimmed() != chave;
    if ((s.Estado == TSituacaoNFe::TEstado::Autorizada && !FluxoEnvio::Autoriza(s, chave)) || outraChave) {
        s.Estado = TSituacaoNFe::TEstado::Indefinida;
        s.xMotivo = tipo.Textos().SemProtocolo.arg(chave, UFluxoEnvio_Motivo(s));
        if (outraChave) {
            // Another key's code says nothing of this document.
            s.cStat.clear();
        }
    }
    return s;
}

} // namespace

TTextosEnvio TTextosEnvio::De(const QString &nome, bool feminino, const QString &documento)
{
    const QString o = feminino ? QStringLiteral("a") : QStringLiteral("o");
    const QString O = o.toUpper() + QLatin1Char(' ') + nome;
    TTextosEnvio t;
    t.EnviadoAntes = O + QStringLiteral(" %1 foi enviad") + o +
                     QStringLiteral(" antes e a SEFAZ ainda não confirmou seu recebimento; tente novamente em "
                                    "instantes.\r%2");
    t.GuardadoNaoConfere =
        O + QStringLiteral(" %1 consta como autorizad") + o + QStringLiteral(", mas o arquivo enviado não confere.");
    t.AutorizadoSemArquivo =
        O + QStringLiteral(" foi autorizad") + o + QStringLiteral(", mas o arquivo não pôde ser gravado.");
    t.SemResposta = O + QStringLiteral(" foi enviad") + o +
                    QStringLiteral(", mas a resposta da SEFAZ não chegou. O envio será conferido na próxima "
                                   "tentativa.\r%1");
    t.SemProtocolo = QStringLiteral("A resposta da SEFAZ não trouxe o protocolo de autorização d") + o +
                     QLatin1Char(' ') + nome + QStringLiteral(" %1 (%2); ") + documento +
                     QStringLiteral(" segue pendente e será consultad") + o +
                     QStringLiteral(" pela chave na próxima tentativa.");
    t.NaoEnviado = O + QStringLiteral(" não foi enviad") + o + QStringLiteral(": %1");
    return t;
}

namespace FluxoEnvio {

void Configurar(TConfiguracaoNFe &c, TConexao &conector, const QString &uf, const QString &pastaSchemas,
                TTipoOperacao tipoOperacao)
{
    // Mail: only over verified TLS (the sender refuses a server that does not offer it).
    c.ServidorSMTP = CfgText(conector, Cfg::Email_ServidorSMTP);
    c.PortaEmail = CfgText(conector, Cfg::Email_PortaEmail).trimmed().toInt();
    c.UsuarioEmail = CfgText(conector, Cfg::Email_UsuarioEmail);
    c.SenhaEmail = CfgText(conector, Cfg::Email_SenhaEmail);
    c.EmailRemetente = CfgText(conector, Cfg::Email_EmailRemetente);
    c.NomeRemetente = CfgText(conector, Cfg::Email_NomeRemetente);
    c.ArquivoCAEmail = CfgText(conector, Cfg::Email_ArquivoCA);
    // Web services.
    c.UF = uf;
    c.Ambiente = Empresa.Ambiente;
    c.AjustarAguardar = CfgBool(conector, Cfg::NFe_AjustarAguardarEmissao);
    c.Aguardar = CfgInt(conector, Cfg::NFe_AguardarEmissao);
    c.Tentativas = CfgInt(conector, Cfg::NFe_TentativaEmissao);
    c.Intervalo = CfgInt(conector, Cfg::NFe_IntervaloEmissao);
    c.TimeOut = CfgInt(conector, Cfg::NFe_TimeOut);
    // Files.
    c.PastaEnviadas = Pasta(Empresa.Enviadas);
    c.PastaRetorno = Pasta(Empresa.Retorno);
    c.PastaSchemas = Pasta(pastaSchemas);
    c.RemoverAcentos = true;
    const int tpEmissao = CfgText(conector, Cfg::InfoGeral_tpEmissao).trimmed().toInt();
    c.tpEmis = tpEmissao >= 1 && tpEmissao <= 9 ? tpEmissao : 1;
    c.SalvarArquivos = tipoOperacao == toEmissao;
    // Below TLS 1.2 nothing is offered, whatever the stored value asks.
    c.SSLType = qMax(5, CfgInt(conector, Cfg::NFe_SSLType));
    c.ArquivoCA = CfgText(conector, Cfg::NFe_ArquivoCA);
    const int tipoCert = CfgInt(conector, Cfg::NFe_TipoCertificado);
    if (tipoCert == 0) {
        c.TipoCertificado = 0;
        c.CaminhoCertificado = CfgText(conector, Cfg::NFe_CaminhoCertificado);
        c.SenhaCertificado = CfgText(conector, Cfg::NFe_SenhaCertificado);
        c.NumeroSerieCertificado.clear();
    } else if (tipoCert == 1) {
        c.TipoCertificado = 1;
        c.HttpAlternativo = CfgBool(conector, Cfg::NFe_httpIndy);
        c.CaminhoCertificado.clear();
        c.SenhaCertificado.clear();
        c.NumeroSerieCertificado = CfgText(conector, Cfg::NFe_numeroSerieCertificado);
    }
}

QString Pasta(const QString &valor)
{
    QString p = valor.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) {
        p.chop(1);
    }
    return p;
}

QString CnpjPasta()
{
    QString r;
    for (QChar c : Empresa.CNPJ) {
        if (c.unicode() < 128 && c.isLetterOrNumber()) {
            r += c.toUpper();
        }
    }
    return r;
}

bool Dentro(const QString &base, const QString &caminho)
{
    const QString b = QDir::cleanPath(QDir(base).absolutePath());
    const QString c = QDir::cleanPath(QFileInfo(caminho).absoluteFilePath());
    return c.startsWith(b + QLatin1Char('/'));
}

QByteArray LerLimitado(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.read(TamanhoMaximoXML + 1) : QByteArray();
}

bool GravarAtomico(const QString &arquivo, const QByteArray &dados, QString *erro)
{
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    // QSaveFile writes a temporary file, syncs it to disk and renames it over the target.
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(dados) != dados.size() || !f.commit()) {
        if (erro) {
            *erro = QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, f.errorString());
        }
        return false;
    }
    return true;
}

bool ProtocoloAutoriza(const QString &chProtocolo, const QString &nProt, const QString &cStat, const QString &chave)
{
    const QString c = cStat.trimmed();
    return !chave.isEmpty() && chProtocolo.trimmed() == chave && !nProt.trimmed().isEmpty() &&
           (c == QLatin1String("100") || c == QLatin1String("150"));
}

bool Autoriza(const TRespostaEnvio &r, const QString &chave)
{
    return r.ComProtocolo && ProtocoloAutoriza(r.chProtocolo, r.nProt, r.cStatProtocolo, chave);
}

TReturnBoolean Enviar(TTipoEnvio &tipo)
{
    TReturnBoolean r;
    r.Mensage = QStringLiteral("Erro desconhecido");
    const TTextosEnvio &t = tipo.Textos();
    const QString chave = tipo.Chave();
    const TReturnString pendente = tipo.CaminhoPendente();
    if (pendente.HasError) {
        r.Mensage = pendente.Mensage;
        return r;
    }
    const QString conexao = tipo.Conexao();
    QByteArray xml;
    // A send of this key whose outcome was never known, from this workstation (its pending file)
    // or from any other (the database), or authorised and not yet in effect: asked first.
    const std::optional<QByteArray> doBanco = EnvioPendente(conexao, chave);
    if (doBanco || QFileInfo::exists(pendente.Value)) {
        xml = doBanco && !doBanco->isEmpty() ? doBanco->left(TamanhoMaximoXML + 1) : LerLimitado(pendente.Value);
        if (!xml.isEmpty() && !QFileInfo::exists(pendente.Value)) {
            // Another workstation's send: its bytes become this one's pending file too, where
            // the back-ends look for what was signed and sent.
            GravarAtomico(pendente.Value, xml);
        }
        tipo.Etapa(TEtapaEnvio::Consultando);
        const TRespostaEnvio s = UFluxoEnvio_Conferir(tipo, tipo.Consultar());
        tipo.Etapa(TEtapaEnvio::Ocioso);
        switch (s.Estado) {
        case TSituacaoNFe::TEstado::Autorizada:
            // The protocol goes with the bytes that were sent where the kind asks for them.
            if (!tipo.TomarGuardado(xml) && tipo.ExigeGuardado()) {
                r.Mensage = t.GuardadoNaoConfere.arg(chave);
                return r;
            }
            if (!tipo.Arquivar()) {
                r.Mensage = t.AutorizadoSemArquivo;
                return r;
            }
            // The mark stays until the document is in effect (EncerrarEnvio).
            r.HasError = false;
            r.Value = true;
            r.Mensage = s.xMotivo;
            return r;
        case TSituacaoNFe::TEstado::Indefinida:
            r.Mensage = t.EnviadoAntes.arg(chave, s.xMotivo);
            return r;
        case TSituacaoNFe::TEstado::Encerrada:
            // Denied or cancelled at the authority: sending again would change nothing.
            EsquecerEnvio(tipo);
            r.Mensage = UFluxoEnvio_Motivo(s);
            return r;
        case TSituacaoNFe::TEstado::Desconhecida:
            // Sent again with the very bytes of the first attempt, when they still hold the key.
            if (!tipo.TomarGuardado(xml)) {
                xml.clear();
            }
            break;
        }
    }
    if (xml.isEmpty()) {
        // A document the rule check flags would only be refused: it neither leaves nor is kept.
        const QString erros = tipo.Conferir();
        if (!erros.isEmpty()) {
            r.Mensage = erros;
            return r;
        }
        xml = tipo.Bytes();
        QString erro;
        if (!GravarAtomico(pendente.Value, xml, &erro)) {
            r.Mensage = erro;
            return r;
        }
    }
    {
        // Known to every workstation before the document leaves: any later attempt asks first.
        QString erro;
        if (!GravarEnvio(conexao, chave, xml, &erro)) {
            r.Mensage = erro;
            return r;
        }
    }
    tipo.Etapa(TEtapaEnvio::Enviando);
    const TRespostaEnvio s = UFluxoEnvio_Conferir(tipo, tipo.Transmitir(xml));
    tipo.Etapa(TEtapaEnvio::Ocioso);
    switch (s.Estado) {
    case TSituacaoNFe::TEstado::Autorizada:
        if (!tipo.Arquivar()) {
            r.Mensage = t.AutorizadoSemArquivo;
            return r;
        }
        // The mark stays until the document is in effect (EncerrarEnvio).
        r.HasError = false;
        r.Value = true;
        r.Mensage = s.xMotivo;
        tipo.Autorizado();
        break;
    case TSituacaoNFe::TEstado::Encerrada:
    case TSituacaoNFe::TEstado::Desconhecida:
        if (s.NaoEnviada) {
            // Refused before a byte of the request left (no address, no connection, no TLS
            // session): the authority cannot hold it, so no query has to come first next time.
            // A send whose answer was lost keeps its mark (Indefinida above).
            EsquecerEnvio(tipo);
            // One sentence: the reason continues the kind's own words.
            QString motivo = s.xMotivo.trimmed();
            if (!motivo.isEmpty()) {
                motivo[0] = motivo[0].toLower();
            }
            r.Mensage = t.NaoEnviado.arg(motivo);
            r.Value = false;
            break;
        }
        if (tipo.Definitivo(s.cStat)) {
            EsquecerEnvio(tipo);
        }
        r.Mensage = UFluxoEnvio_Motivo(s);
        break;
    case TSituacaoNFe::TEstado::Indefinida:
        r.Mensage = t.SemResposta.arg(s.xMotivo);
        break;
    }
    return r;
}

namespace {

// The mark's row of `chave` with its bytes written on `db`; the server's error, invalid when none.
QSqlError UFluxoEnvio_InserirEnvio(const QSqlDatabase &db, const QString &chave, const QByteArray &xml)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO nfe_envios (chaveNFe, xml, dtEnvio) VALUES (:chave, :xml, :agora) "
                             "ON DUPLICATE KEY UPDATE xml = VALUES(xml), dtEnvio = VALUES(dtEnvio)"));
    q.bindValue(QStringLiteral(":chave"), chave);
    q.bindValue(QStringLiteral(":xml"), xml);
    q.bindValue(QStringLiteral(":agora"), QDateTime::currentDateTime());
    return q.exec() ? QSqlError() : q.lastError();
}

QString UFluxoEnvio_NaoRegistrado(const QString &chave, const QString &motivo)
{
    return QStringLiteral("O envio do documento %1 não pôde ser registrado no banco de dados; ele não foi enviado.\r%2")
        .arg(chave, motivo);
}

} // namespace

std::optional<QByteArray> EnvioPendente(const QString &conexao, const QString &chave)
{
    const std::optional<QSqlDatabase> db = UFluxoEnvio_Banco(conexao);
    if (!db || chave.isEmpty()) {
        return std::nullopt;
    }
    QSqlQuery q(*db);
    q.prepare(QStringLiteral("SELECT xml FROM nfe_envios WHERE chaveNFe = :chave"));
    q.bindValue(QStringLiteral(":chave"), chave);
    if (!q.exec() || !q.next()) {
        return std::nullopt;
    }
    return q.value(0).toByteArray();
}

bool GravarEnvio(const QString &conexao, const QString &chave, const QByteArray &xml, QString *erro)
{
    const std::optional<QSqlDatabase> db = UFluxoEnvio_Banco(conexao);
    if (!db) {
        return true;
    }
    try {
        const std::unique_ptr<TConexao> propria = UFluxoEnvio_ConexaoPropria(*db);
        TUnidadeTrabalho u(*propria);
        const QSqlError falha = UFluxoEnvio_InserirEnvio(propria->Db(), chave, xml);
        if (falha.isValid()) {
            // A schema without the table (a partial one of a tool or a test): the pending file is
            // the only mark, as before the table existed.
            if (falha.nativeErrorCode() == QLatin1String("1146")) {
                return true;
            }
            throw Exception(falha.text());
        }
        u.Confirmar();
        return true;
    } catch (const Exception &e) {
        if (erro) {
            *erro = UFluxoEnvio_NaoRegistrado(chave, e.message());
        }
        return false;
    }
}

void GravarEnvioNaUnidade(TConexao &conexao, const QString &chave, const QByteArray &xml)
{
    const QSqlError falha = UFluxoEnvio_InserirEnvio(conexao.Db(), chave, xml);
    if (falha.isValid()) {
        throw Exception(UFluxoEnvio_NaoRegistrado(chave, falha.text()));
    }
}

void ApagarEnvio(const QString &conexao, const QString &chave)
{
    const std::optional<QSqlDatabase> db = UFluxoEnvio_Banco(conexao);
    if (!db || chave.isEmpty()) {
        return;
    }
    try {
        const std::unique_ptr<TConexao> propria = UFluxoEnvio_ConexaoPropria(*db);
        TUnidadeTrabalho u(*propria);
        QSqlQuery q(propria->Db());
        q.prepare(QStringLiteral("DELETE FROM nfe_envios WHERE chaveNFe = :chave"));
        q.bindValue(QStringLiteral(":chave"), chave);
        if (q.exec()) {
            u.Confirmar();
        }
    } catch (const Exception &) {
        // The mark stays: the next attempt asks the authority first, which is only slower.
    }
}

void EncerrarEnvio(TConexao &conexao, const QString &chave)
{
    if (chave.isEmpty()) {
        return;
    }
    QSqlQuery q(conexao.Db());
    q.prepare(QStringLiteral("DELETE FROM nfe_envios WHERE chaveNFe = :chave"));
    q.bindValue(QStringLiteral(":chave"), chave);
    // A schema without the table keeps only the pending file (GravarEnvio).
    if (!q.exec() && q.lastError().nativeErrorCode() != QLatin1String("1146")) {
        throw Exception(QStringLiteral("FluxoEnvio.EncerrarEnvio: ") + q.lastError().text());
    }
}

bool EnvioSemResposta(TTipoEnvio &tipo)
{
    const TReturnString pendente = tipo.CaminhoPendente();
    return (!pendente.HasError && QFileInfo::exists(pendente.Value)) ||
           EnvioPendente(tipo.Conexao(), tipo.Chave()).has_value();
}

void EsquecerEnvio(TTipoEnvio &tipo)
{
    const TReturnString pendente = tipo.CaminhoPendente();
    if (!pendente.HasError) {
        QFile::remove(pendente.Value);
    }
    ApagarEnvio(tipo.Conexao(), tipo.Chave());
}

TReturnBoolean EnviarEmail(const TConfiguracaoNFe &c, const QString &xml, const QString &email,
                           const std::function<TReturnBoolean(const QString &)> &ler,
                           const std::function<bool()> &carregado, const std::function<TEmailDocumento()> &montar,
                           const QString &semAnexo, const std::function<void(bool)> &status)
{
    TReturnBoolean r;
    if (!xml.isEmpty()) {
        const TReturnBoolean lido = ler(xml);
        if (lido.HasError) {
            return lido;
        }
    } else if (!carregado()) {
        r.Mensage = QStringLiteral("Informe a xml.");
        return r;
    }
    if (email.trimmed().isEmpty()) {
        r.Mensage = QStringLiteral("Informe o Email.");
        return r;
    }
    if (!IsValidEmail(email.trimmed(), false)) {
        r.Mensage = QStringLiteral("Email inválido.");
        return r;
    }
    if (c.ServidorSMTP.isEmpty() || c.PortaEmail <= 0 || c.UsuarioEmail.isEmpty() || c.SenhaEmail.isEmpty() ||
        c.EmailRemetente.isEmpty() || c.NomeRemetente.isEmpty()) {
        r.Mensage = QStringLiteral("Dados do servidor de email inválido.");
        return r;
    }
    const TEmailDocumento m = montar();
    if (m.Anexos.isEmpty()) {
        r.Mensage = semAnexo;
        return r;
    }
    TConfigEmail cfg;
    cfg.Servidor = c.ServidorSMTP;
    cfg.Porta = c.PortaEmail;
    cfg.Usuario = c.UsuarioEmail;
    cfg.Senha = c.SenhaEmail;
    cfg.EmailRemetente = c.EmailRemetente;
    cfg.NomeRemetente = c.NomeRemetente;
    cfg.ArquivoCA = c.ArquivoCAEmail;
    status(true);
    const TReturnBoolean enviado = EnviarEmailSMTP(cfg, email.trimmed(), m.Assunto, m.Texto, m.Anexos);
    status(false);
    if (enviado.HasError) {
        r.Mensage = enviado.Mensage;
        return r;
    }
    r.HasError = false;
    r.Value = true;
    return r;
}

} // namespace FluxoEnvio
