#include "fiscal/uEmissorACBrMonitorMDFe.h"

#include "core/Exception.h"
#include "core/TextHelpers.h"
#include "fiscal/UDocumentoMDFe.h"
#include "fiscal/UDocumentoNFe.h"
#include "fiscal/UEmissorACBrMonitor.h"
#include "fiscal/UXMLNFe.h"
#include "shell/UVariaveisGlobais.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString uEmissorACBrMonitorMDFe_ocupado =
    QStringLiteral("Outra operação de MDF-e está aguardando o ACBrMonitor; tente novamente ao seu término.");
const QString uEmissorACBrMonitorMDFe_chaveInvalida = QStringLiteral("A chave de acesso do MDF-e é inválida.");

int uEmissorACBrMonitorMDFe_Inteiro(const QString &texto)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : 0;
}

QString uEmissorACBrMonitorMDFe_Em(const QString &valor, const QString &nome)
{
    return TrocaArquivosNFe::Caminho(TrocaArquivosNFe::PastaLocal(valor), nome);
}

// A command argument of text: quotes and line breaks become spaces.
QString uEmissorACBrMonitorMDFe_Texto(const QString &texto)
{
    QString r = texto;
    for (QChar &c : r) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t')) {
            c = QLatin1Char(' ');
        }
    }
    return r;
}

// The path the outside program reads for a file of the temporary-XML folder: the stored value
// (a Windows host's) and the name; empty when the value could break the command.
QString uEmissorACBrMonitorMDFe_CaminhoMonitor(const QString &nome)
{
    const QString pasta = Empresa.Aguardando.trimmed();
    if (pasta.isEmpty() || pasta.contains(QLatin1Char('"')) || pasta.contains(QLatin1Char('\r')) ||
        pasta.contains(QLatin1Char('\n')) || pasta.contains(QLatin1Char(')'))) {
        return {};
    }
    const bool separado = pasta.endsWith(QLatin1Char('\\')) || pasta.endsWith(QLatin1Char('/'));
    return pasta + (separado ? QString() : QStringLiteral("\\")) + nome;
}

bool uEmissorACBrMonitorMDFe_Dentro(const QString &pasta, const QString &caminho)
{
    if (pasta.isEmpty() || caminho.isEmpty()) {
        return false;
    }
    const QString base = QDir::cleanPath(QDir(pasta).absolutePath());
    const QString c = QDir::cleanPath(QFileInfo(caminho).absoluteFilePath());
    return c.startsWith(base + QLatin1Char('/'));
}

void uEmissorACBrMonitorMDFe_Exigir(const QString &valor, const char *mensagem)
{
    if (!TrocaArquivosNFe::PastaExiste(valor)) {
        throw Exception(QString::fromUtf8(mensagem));
    }
}

TProtMDFe uEmissorACBrMonitorMDFe_Protocolo(const std::function<QString(const char *)> &ler, const QString &xMotivo)
{
    TProtMDFe p;
    p.tpAmb = ler("tpAmb").trimmed();
    p.verAplic = ler("verAplic").trimmed();
    p.chMDFe = ler("chMDFe").trimmed();
    const QDateTime dh =
        QDateTime::fromString(ler("dhRecbto").trimmed().left(19), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    p.dhRecbto = dh.isValid() ? DataHoraNFe(dh) : QString();
    p.nProt = ler("nProt").trimmed();
    p.digVal = ler("digVal").trimmed();
    p.cStat = QString::number(uEmissorACBrMonitorMDFe_Inteiro(ler("CStat")));
    p.xMotivo = xMotivo;
    return p;
}

} // namespace

TEsperaArquivosNFe &TEmissorACBrMonitorMDFe::Espera()
{
    static TEsperaArquivosNFe espera{500, 300, 60, &PausarComEventosNFe, {}};
    return espera;
}

TEmissorMDFe *TEmissorACBrMonitorMDFe::GetInstance(TConexao &conector, TTipoOperacao tipoOperacao)
{
    if (tipoOperacao != toEnvioEmail) {
        uEmissorACBrMonitorMDFe_Exigir(Empresa.Enviar, "Informe a pasta de envio do Monitor.");
        uEmissorACBrMonitorMDFe_Exigir(Empresa.Enviadas, "Informe a pasta para armazenar as NFe/MDFe enviadas.");
        uEmissorACBrMonitorMDFe_Exigir(Empresa.Retorno, "Informe a pasta de retorno do Monitor.");
        uEmissorACBrMonitorMDFe_Exigir(Empresa.Aguardando, "Informe a pasta de XML temporária do Monitor.");
        uEmissorACBrMonitorMDFe_Exigir(PastaSchemasMDFe(conector), "Informe a pasta dos schemas da NFe/MDFe.");
    }
    TEmissorMDFe *e = CreateInstance<TEmissorACBrMonitorMDFe>(conector, tipoOperacao);
    if (auto *m = dynamic_cast<TEmissorACBrMonitorMDFe *>(e)) {
        m->UltimoCStat = 0;
    }
    return e;
}

bool TEmissorACBrMonitorMDFe::Ocupar(QString &mensagem) const
{
    if (m_ocupado) {
        mensagem = uEmissorACBrMonitorMDFe_ocupado;
        return false;
    }
    return true;
}

TEmissorACBrMonitorMDFe::TResposta TEmissorACBrMonitorMDFe::Comando(const QString &nome, const QString &comando,
                                                                    int checagens)
{
    TResposta r;
    sRetorno.clear();
    const QString resposta = uEmissorACBrMonitorMDFe_Em(Empresa.Retorno, nome + QStringLiteral("-resp.txt"));
    const QString arquivo = uEmissorACBrMonitorMDFe_Em(Empresa.Enviar, nome + QStringLiteral(".txt"));
    if (resposta.isEmpty() || arquivo.isEmpty()) {
        r.Tipo = TResposta::Falha;
        r.texto = QStringLiteral("Informe as pastas de envio e de retorno do Monitor.");
        return r;
    }
    // A late answer of an earlier command of the same name is not taken for this one.
    QFile::remove(resposta);
    // One line in the workstation's 8-bit code page.
    if (!TrocaArquivosNFe::GravarArquivo(arquivo, (comando + QStringLiteral("\r\n")).toLatin1(), &r.texto)) {
        r.Tipo = TResposta::Falha;
        return r;
    }
    const bool respondeu = Espera().Aguardar(checagens, [&]() {
        if (!QFileInfo::exists(resposta)) {
            return false;
        }
        bool lido = false;
        const QByteArray bytes = TrocaArquivosNFe::LerArquivo(resposta, &lido);
        if (!lido) {
            // Still being written: looked at again on the next round.
            return false;
        }
        const QString texto = TrocaArquivosNFe::Decodificar(bytes);
        sRetorno = texto.split(QLatin1Char('\n'));
        if (bytes.contains("ERRO:")) {
            r.Tipo = TResposta::Erro;
            r.texto = texto.trimmed();
        } else {
            r.Tipo = TResposta::Ini;
        }
        r.arquivo = resposta;
        return true;
    });
    if (!respondeu) {
        r.Tipo = TResposta::TempoEsgotado;
    }
    return r;
}

QString TEmissorACBrMonitorMDFe::Ini(const TResposta &r, const QString &secao, const QString &chave) const
{
    return r.Tipo == TResposta::Ini ? TrocaArquivosNFe::DecodificarEntidades(
                                          TMyIniFile::ReadBigIniString(r.arquivo, secao, chave, QString()))
                                    : QString();
}

bool TEmissorACBrMonitorMDFe::Encerrada(const TResposta &r, const QString &tempoEsgotado, QString &mensagem) const
{
    switch (r.Tipo) {
    case TResposta::TempoEsgotado:
        mensagem = tempoEsgotado;
        return true;
    case TResposta::Falha:
    case TResposta::Erro:
        mensagem = r.texto;
        if (!r.arquivo.isEmpty()) {
            QFile::remove(r.arquivo);
        }
        return true;
    case TResposta::Ini:
        break;
    }
    return false;
}

QString TEmissorACBrMonitorMDFe::ArquivoNomeado(const TResposta &r, const QString &secao) const
{
    QString valor = Ini(r, secao, QStringLiteral("Arquivo")).trimmed();
    valor.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (valor.isEmpty()) {
        return {};
    }
    const QString nome = QFileInfo(valor).fileName();
    for (const QString *pasta : {&Empresa.Enviadas, &Empresa.Aguardando, &Empresa.Retorno}) {
        const QString local = TrocaArquivosNFe::PastaLocal(*pasta);
        // The path as written, when it lies inside the folder; else the name alone in the folder.
        if (uEmissorACBrMonitorMDFe_Dentro(local, valor) && QFileInfo(valor).isFile()) {
            return valor;
        }
        const QString soNome = TrocaArquivosNFe::Caminho(local, nome);
        if (!soNome.isEmpty() && QFileInfo(soNome).isFile()) {
            return soNome;
        }
    }
    return {};
}

QString TEmissorACBrMonitorMDFe::GarantirArquivoManifesto(const QString &chave, QString &erro)
{
    const QString nome = chave + QStringLiteral("-mdfe.xml");
    const QString arquivo = uEmissorACBrMonitorMDFe_Em(Empresa.Aguardando, nome);
    const QString caminho = uEmissorACBrMonitorMDFe_CaminhoMonitor(nome);
    if (arquivo.isEmpty() || caminho.isEmpty()) {
        erro = QStringLiteral("A pasta de XML temporária do Monitor não pode conter aspas, parênteses nem quebras de "
                              "linha.");
        return {};
    }
    if (!QFileInfo::exists(arquivo)) {
        // A consult after an earlier one (or after a restart) still names a file that is there.
        const TReturnString pendente = CaminhoPendente(chave);
        QByteArray xml = pendente.HasError ? QByteArray() : TrocaArquivosNFe::LerArquivo(pendente.Value);
        if (xml.isEmpty()) {
            for (const TManifestoMDFe &m : GetACBrMDFe()->Manifestos) {
                if (m.Chave() == chave) {
                    xml = m.GravarMDFe(GetACBrMDFe()->Configuracoes.RemoverAcentos);
                    break;
                }
            }
        }
        if (xml.isEmpty() || !TrocaArquivosNFe::GravarArquivo(arquivo, xml, &erro)) {
            if (erro.isEmpty()) {
                erro = QStringLiteral("O MDFe %1 não foi encontrado para a consulta.").arg(chave);
            }
            return {};
        }
    }
    return caminho;
}

TReturnBoolean TEmissorACBrMonitorMDFe::Enviar(int ALote, bool Imprimir)
{
    Q_UNUSED(Imprimir);
    m_autorizado.reset();
    const auto autorizado = [this](TReturnBoolean &r) {
        if (m_autorizado && m_autorizado->Chave() == GetACBrMDFe()->Manifestos.first().Chave()) {
            // The manifest as the outside program signed it goes to the archive.
            GetACBrMDFe()->Manifestos.first() = *m_autorizado;
            if (!GravarXML(QString())) {
                r.Mensage = QStringLiteral("O MDFe foi autorizado, mas o arquivo não pôde ser gravado.");
            }
        }
    };
    return EnviarPorTroca(
        ALote, {[this](QString &m) { return Ocupar(m); }, &m_ocupado, &m_transmitiu, &m_textoEnvio, autorizado});
}

TSituacaoMDFe TEmissorACBrMonitorMDFe::TransmitirMDFe(const TManifestoMDFe &manifesto, const QByteArray &xml, int ALote)
{
    Q_UNUSED(ALote);
    m_transmitiu = true;
    TSituacaoMDFe s;
    const QString chave = manifesto.Chave();
    StatusChange(2);
    const QString nome = chave + QStringLiteral("-mdfe.xml");
    const QString arquivo = uEmissorACBrMonitorMDFe_Em(Empresa.Aguardando, nome);
    const QString caminho = uEmissorACBrMonitorMDFe_CaminhoMonitor(nome);
    QFile::remove(uEmissorACBrMonitorMDFe_Em(Empresa.Retorno, chave + QStringLiteral("-mdfe-resp.txt")));
    QFile::remove(arquivo);
    QString erro;
    if (caminho.isEmpty() || !TrocaArquivosNFe::GravarArquivo(arquivo, xml, &erro)) {
        // Never handed over: nothing can have left.
        s.Estado = TSituacaoMDFe::TEstado::Desconhecida;
        s.xMotivo = caminho.isEmpty() ? QStringLiteral("A pasta de XML temporária do Monitor não pode conter aspas, "
                                                       "parênteses nem quebras de linha.")
                                      : erro;
        m_textoEnvio = s.xMotivo;
        return s;
    }
    const TResposta resposta =
        Comando(chave + QStringLiteral("-mdfe"), QStringLiteral("MDFE.ENVIARMDFe(\"%1\",1,1,0,1)").arg(caminho),
                Espera().ChecagensEnvio);
    if (Encerrada(resposta, QStringLiteral("ERRO AO EMITIR MANIFESTO: Tempo de resposta excedido."), s.xMotivo)) {
        // Whether the manifest left is not known from an error text: the next send asks first.
        m_textoEnvio = s.xMotivo;
        return s;
    }
    UltimoCStat = uEmissorACBrMonitorMDFe_Inteiro(Ini(resposta, QStringLiteral("ENVIO"), QStringLiteral("CStat")));
    if (UltimoCStat == 100 || UltimoCStat == 103) {
        if (UltimoCStat == 103) {
            UltimoCStat =
                uEmissorACBrMonitorMDFe_Inteiro(Ini(resposta, QStringLiteral("MDFe4"), QStringLiteral("CStat")));
        }
        s.xMotivo = Ini(resposta, QStringLiteral("MDFe4"), QStringLiteral("XMotivo"));
    } else {
        s.xMotivo = Ini(resposta, QStringLiteral("ENVIO"), QStringLiteral("XMotivo"));
    }
    m_textoEnvio = s.xMotivo;
    // The answer is read whole before it goes.
    const QString nProt = Ini(resposta, QStringLiteral("MDFe4"), QStringLiteral("nProt")).trimmed();
    QFile::remove(resposta.arquivo);
    if (UltimoCStat == 0) {
        // No code that decides: still in process, or an answer of another form.
        return s;
    }
    s.cStat = QString::number(UltimoCStat);
    if (UltimoCStat != 100) {
        s.Estado = TSituacaoMDFe::TEstado::Encerrada;
        return s;
    }
    std::optional<TManifestoMDFe> autorizado = TManifestoMDFe::Ler(TrocaArquivosNFe::LerArquivo(arquivo));
    if (autorizado && autorizado->Chave() == chave && autorizado->Protocolo && autorizado->Protocolo->chMDFe == chave) {
        s.Protocolo = autorizado->Protocolo;
        m_autorizado = std::move(autorizado);
    } else {
        TProtMDFe p;
        p.chMDFe = chave;
        p.cStat = s.cStat;
        p.xMotivo = s.xMotivo;
        p.nProt = nProt;
        p.tpAmb = QString::number(GetACBrMDFe()->Configuracoes.Ambiente);
        s.Protocolo = p;
    }
    s.Estado = TSituacaoMDFe::TEstado::Autorizada;
    QFile::remove(arquivo);
    return s;
}

TEmissorACBrMonitorMDFe::TResposta TEmissorACBrMonitorMDFe::Consultar(const QString &chave, QString &erro)
{
    TResposta r;
    const QString caminho = GarantirArquivoManifesto(chave, erro);
    if (caminho.isEmpty()) {
        r.Tipo = TResposta::Falha;
        r.texto = erro;
        return r;
    }
    return Comando(chave + QStringLiteral("-ped-sit"), QStringLiteral("MDFE.CONSULTARMDFE(\"%1\")").arg(caminho),
                   Espera().ChecagensOutras);
}

TSituacaoMDFe TEmissorACBrMonitorMDFe::ConsultarSituacao(const QString &chave)
{
    TSituacaoMDFe s;
    if (!TrocaArquivosNFe::ChaveMDFeValida(chave)) {
        s.xMotivo = uEmissorACBrMonitorMDFe_chaveInvalida;
        return s;
    }
    QString erro;
    const TResposta resposta = Consultar(chave, erro);
    if (Encerrada(resposta, QStringLiteral("ERRO AO TENTAR VERIFICAR MDFE: Tempo de resposta excedido."), s.xMotivo)) {
        return s;
    }
    s.cStat = Ini(resposta, QStringLiteral("CONSULTA"), QStringLiteral("CStat")).trimmed();
    s.xMotivo = Ini(resposta, QStringLiteral("CONSULTA"), QStringLiteral("XMotivo"));
    const TProtMDFe p = uEmissorACBrMonitorMDFe_Protocolo(
        [&](const char *k) { return Ini(resposta, QStringLiteral("CONSULTA"), QString::fromLatin1(k)); }, s.xMotivo);
    QFile::remove(resposta.arquivo);
    if (s.cStat == QLatin1String("217")) {
        s.Estado = TSituacaoMDFe::TEstado::Desconhecida;
        return s;
    }
    if (s.cStat != QLatin1String("100")) {
        // Cancelled, closed or anything else: decided by a person, not by this answer.
        return s;
    }
    if (p.chMDFe != chave) {
        s.xMotivo = QStringLiteral("A resposta da consulta não traz o protocolo da chave %1.").arg(chave);
        return s;
    }
    s.Estado = TSituacaoMDFe::TEstado::Autorizada;
    s.Protocolo = p;
    QFile::remove(uEmissorACBrMonitorMDFe_Em(Empresa.Aguardando, chave + QStringLiteral("-mdfe.xml")));
    return s;
}

TReturnBoolean TEmissorACBrMonitorMDFe::VerificarMDFe()
{
    TReturnBoolean r;
    r.Clear();
    TManifestoMDFe *const carregado = ManifestoParaVerificar(r);
    if (!carregado || !Ocupar(r.Mensage)) {
        return r;
    }
    TManifestoMDFe &m = *carregado;
    const QString chave = m.Chave();
    TOcupacaoTrocaNFe ocupacao(m_ocupado);
    StatusChange(4);
    QString erro;
    const TResposta resposta = Consultar(chave, erro);
    if (Encerrada(resposta, QStringLiteral("ERRO AO TENTAR VERIFICAR MDFE: Tempo de resposta excedido."), r.Mensage)) {
        return r;
    }
    r.Value = Ini(resposta, QStringLiteral("CONSULTA"), QStringLiteral("CStat")).trimmed() == QLatin1String("100");
    r.HasError = !r.Value;
    r.Mensage = Ini(resposta, QStringLiteral("CONSULTA"), QStringLiteral("XMotivo"));
    if (r.Value) {
        StatusChange(3);
        const TProtMDFe p = uEmissorACBrMonitorMDFe_Protocolo(
            [&](const char *k) { return Ini(resposta, QStringLiteral("CONSULTA"), QString::fromLatin1(k)); },
            r.Mensage);
        if (p.chMDFe != chave) {
            r.Value = false;
            r.HasError = true;
            r.Mensage = QStringLiteral("A resposta da consulta não traz o protocolo da chave %1.").arg(chave);
        } else {
            m.Protocolo = p;
            // Definite now: the copy the command named goes; the mark stays until the manifest is
            // recorded authorised (EncerrarEnvio).
            QFile::remove(uEmissorACBrMonitorMDFe_Em(Empresa.Aguardando, chave + QStringLiteral("-mdfe.xml")));
        }
    }
    QFile::remove(resposta.arquivo);
    return r;
}

TReturnBoolean TEmissorACBrMonitorMDFe::ConsultaServico()
{
    TReturnBoolean r;
    r.Clear();
    if (!Ocupar(r.Mensage)) {
        return r;
    }
    TOcupacaoTrocaNFe ocupacao(m_ocupado);
    StatusChange(1);
    const QString stamp = Espera().Momento().toString(QStringLiteral("yyyyMMddTHHmmss"));
    const TResposta resposta =
        Comando(stamp + QStringLiteral("-sta"), QStringLiteral("MDFe.StatusServico"), Espera().ChecagensOutras);
    if (Encerrada(resposta, QStringLiteral("ERRO AO TENTAR CONSULTAR SERVIÇO: Tempo de resposta excedido."),
                  r.Mensage)) {
        return r;
    }
    r.Value = Ini(resposta, QStringLiteral("STATUS"), QStringLiteral("CStat")).trimmed() == QLatin1String("107");
    r.HasError = !r.Value;
    r.Mensage = Ini(resposta, QStringLiteral("STATUS"), QStringLiteral("XMotivo"));
    QFile::remove(resposta.arquivo);
    return r;
}

TReturnInteger TEmissorACBrMonitorMDFe::CancelarMDFe(const QString &motivo)
{
    return Evento(true, motivo, 0, 0);
}

TReturnInteger TEmissorACBrMonitorMDFe::EncerrarMDFe(int UF, int Cidade)
{
    return Evento(false, QString(), UF, Cidade);
}

TReturnInteger TEmissorACBrMonitorMDFe::Evento(bool cancelamento, const QString &motivo, int UF, int Cidade)
{
    TReturnInteger r;
    r.HasError = true;
    r.Value = -1;
    r.Mensage = QStringLiteral("Erro desconhecido");
    const QString justificativa = uEmissorACBrMonitorMDFe_Texto(RemoveAccents(motivo.trimmed())).trimmed();
    r.Mensage = RecusaPedidoEvento(cancelamento, justificativa, UF, Cidade);
    if (!r.Mensage.isEmpty() || !Ocupar(r.Mensage)) {
        return r;
    }
    r.Mensage = RecusaManifestoEvento(!cancelamento);
    if (!r.Mensage.isEmpty()) {
        return r;
    }
    const TManifestoMDFe &m = GetACBrMDFe()->Manifestos.first();
    const QString chave = m.Chave();
    const QString cnpj = TrocaArquivosNFe::CnpjLimpo(Empresa.CNPJ);
    const QString nProt = m.Protocolo ? m.Protocolo->nProt.trimmed() : QString();
    TOcupacaoTrocaNFe ocupacao(m_ocupado);
    StatusChange(7);
    // A mark beside the monitor's files while the event has no answer: the next try asks the
    // authority by key first and never sends the event a second time blindly.
    const QString marca =
        uEmissorACBrMonitorMDFe_Em(Empresa.Aguardando, chave + (cancelamento ? QStringLiteral("-canc-pendente.txt")
                                                                             : QStringLiteral("-ence-pendente.txt")));
    if (QFileInfo::exists(marca)) {
        const QString incerto =
            QStringLiteral("O evento enviado antes ficou sem resposta e a situação do MDFe não pôde "
                           "ser confirmada na SEFAZ; nada foi enviado de novo.\r");
        QString erro;
        const TResposta consulta = Consultar(chave, erro);
        if (Encerrada(consulta, QStringLiteral("ERRO AO TENTAR VERIFICAR MDFE: Tempo de resposta excedido."), erro)) {
            r.Mensage = incerto + erro;
            return r;
        }
        const QString cStat = Ini(consulta, QStringLiteral("CONSULTA"), QStringLiteral("CStat")).trimmed();
        const QString texto = Ini(consulta, QStringLiteral("CONSULTA"), QStringLiteral("XMotivo"));
        const bool destaChave = Ini(consulta, QStringLiteral("CONSULTA"), QStringLiteral("chMDFe")).trimmed() == chave;
        QFile::remove(consulta.arquivo);
        // 101: cancelled, 132: closed, each for this very key.
        if (destaChave && cStat == (cancelamento ? QLatin1String("101") : QLatin1String("132"))) {
            // The earlier event reached the authority: taken as its answer, with no event file to archive.
            QFile::remove(marca);
            RetornoEvento.clear();
            Eventos().clear();
            r.Value = 135;
            r.HasError = false;
            r.Mensage = texto;
            return r;
        }
        if (!destaChave || cStat != QLatin1String("100")) {
            r.Mensage = incerto + texto;
            return r;
        }
        // Still authorised: the earlier event never got there, so it goes now.
    }
    if (!TrocaArquivosNFe::GravarArquivo(marca, chave.toUtf8(), &r.Mensage)) {
        return r;
    }
    const QString secao = cancelamento ? QStringLiteral("CANCELAMENTO") : QStringLiteral("ENCERRAMENTO");
    // The closing state is checked above but is not part of the command.
    const QString comando =
        cancelamento ? QStringLiteral("MDFE.CANCELARMDFE(\"%1\",\"%2\",\"%3\")").arg(chave, justificativa, cnpj)
                     : QStringLiteral("MDFE.ENCERRARMDFE(\"%1\",\"%2\",\"%3\",\"%4\",\"%5\")")
                           .arg(chave, Espera().Momento().date().toString(QStringLiteral("dd/MM/yyyy")),
                                QString::number(Cidade), cnpj, nProt);
    const TResposta resposta =
        Comando(chave + (cancelamento ? QStringLiteral("-env-canc") : QStringLiteral("-env-ence")), comando,
                Espera().ChecagensOutras);
    if (Encerrada(resposta,
                  cancelamento ? QStringLiteral("ERRO AO TENTAR CANCELAR: Tempo de resposta excedido.")
                               : QStringLiteral("ERRO AO TENTAR ENCERRAMENTO: Tempo de resposta excedido."),
                  r.Mensage)) {
        // Only a command that never reached the monitor is known not to have been sent; after a
        // time-out or an error text the mark stays.
        if (resposta.Tipo == TResposta::Falha) {
            QFile::remove(marca);
        }
        return r;
    }
    QFile::remove(marca);
    r.Value = uEmissorACBrMonitorMDFe_Inteiro(Ini(resposta, secao, QStringLiteral("CStat")));
    r.HasError = r.Value != 135 && r.Value != 155;
    if (r.HasError) {
        r.Mensage =
            (cancelamento ? QStringLiteral("CANCELAMENTO RECUSADO\r") : QStringLiteral("ENCERRAMENTO RECUSADO\r")) +
            Ini(resposta, QStringLiteral("STATUS"), QStringLiteral("XMotivo"));
    } else {
        r.Mensage = Ini(resposta, secao, QStringLiteral("XMotivo"));
        // The event answer as the outside program saved it, for GravarEvento to archive; read only
        // from inside the configured folders. Without it no answer is held, so an earlier one is
        // never archived as this event.
        RetornoEvento.clear();
        Eventos().clear();
        const QString local = ArquivoNomeado(resposta, secao);
        const QByteArray xml = local.isEmpty() ? QByteArray() : TrocaArquivosNFe::LerArquivo(local);
        const std::optional<TEventoMDFe> evento = TEventoMDFe::Ler(xml);
        if (evento && evento->chMDFe == chave && evento->tpEvento == (cancelamento ? 110111 : 110112)) {
            RetornoEvento = xml;
            Eventos() << xml;
        }
    }
    QFile::remove(resposta.arquivo);
    return r;
}
