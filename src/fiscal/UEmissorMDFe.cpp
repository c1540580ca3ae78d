#include "fiscal/UEmissorMDFe.h"

#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConfig.h"
#include "core/UMensagens.h"
#include "core/UValidadores.h"
#include "core/ufrmStatus.h"
#include "fiscal/UDAMDFE.h"
#include "shell/UEmailUserControl.h"
#include "shell/UVariaveisGlobais.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

QString UEmissorMDFe_arquivoXML;
QString UEmissorMDFe_arquivoEvento;
TEmissorNFe::TSelecionarArquivo UEmissorMDFe_selecionar;
TEmissorMDFe::TImpressaoDAMDFE UEmissorMDFe_impressao;

const QStringList &UEmissorMDFe_SiglasUF()
{
    static const QStringList ufs =
        QStringLiteral("AC AL AP AM BA CE DF ES GO MA MT MS MG PA PB PR PE PI RJ RN RS RO RR "
                       "SC SP SE TO")
            .split(QLatin1Char(' '));
    return ufs;
}

// A folder setting as the settings screen stores it (it may end in a backslash).
QString UEmissorMDFe_Pasta(const QString &valor)
{
    QString p = valor.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) {
        p.chop(1);
    }
    return p;
}

QString UEmissorMDFe_CnpjPasta()
{
    QString r;
    for (QChar c : Empresa.CNPJ) {
        if (c.unicode() < 128 && c.isLetterOrNumber()) {
            r += c.toUpper();
        }
    }
    return r;
}

bool UEmissorMDFe_Dentro(const QString &base, const QString &caminho)
{
    const QString b = QDir::cleanPath(QDir(base).absolutePath());
    const QString c = QDir::cleanPath(QFileInfo(caminho).absoluteFilePath());
    return c.startsWith(b + QLatin1Char('/'));
}

QByteArray UEmissorMDFe_LerLimitado(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return f.read(TamanhoMaximoXML + 1);
}

// Answers that decide nothing about the manifest: batch received or in process, service out,
// and a duplicate that the status query must settle.
bool UEmissorMDFe_Definitivo(const QString &cStat)
{
    static const QStringList indefinidos = {QStringLiteral("103"), QStringLiteral("105"), QStringLiteral("108"),
                                            QStringLiteral("109"), QStringLiteral("204"), QStringLiteral("999")};
    return !cStat.isEmpty() && !indefinidos.contains(cStat);
}

} // namespace

TEmissorMDFe *TEmissorMDFe::s_instancia = nullptr;

TEmissorMDFe::TEmissorMDFe() = default;
TEmissorMDFe::~TEmissorMDFe() = default;

void TEmissorMDFe::Create()
{
    throw Exception(QStringLiteral("Para obter uma instancia de TEmissorMDFe invoque o método GetIntance"));
}

void TEmissorMDFe::Destroy()
{
    throw Exception(QStringLiteral("Não é possível destruir um objeto singleton"));
}

void TEmissorMDFe::DeleteInstance()
{
    s_instancia = nullptr;
}

TEmissorMDFe *TEmissorMDFe::Instancia()
{
    return s_instancia;
}

QString TEmissorMDFe::ArquivoXMLAtual()
{
    return UEmissorMDFe_arquivoXML;
}

QString TEmissorMDFe::ArquivoEventoAtual()
{
    return UEmissorMDFe_arquivoEvento;
}

TEmissorMDFe *TEmissorMDFe::GetInstance(TConexao &conector, TTipoOperacao tipoOperacao)
{
    if (!s_instancia) {
        Create();
    }
    const QString uf = Empresa.UF.trimmed().toUpper();
    if (!UEmissorMDFe_SiglasUF().contains(uf)) {
        throw Exception(QStringLiteral("Informe a UF (sigla do estado) do destinatário."));
    }
    if (Empresa.Ambiente != 1 && Empresa.Ambiente != 2) {
        throw Exception(QStringLiteral("Informe o tipo do ambiente."));
    }
    TConfiguracaoNFe &c = s_instancia->m_componente.Configuracoes;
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
    c.PastaEnviadas = UEmissorMDFe_Pasta(Empresa.Enviadas);
    c.PastaRetorno = UEmissorMDFe_Pasta(Empresa.Retorno);
    c.PastaSchemas = UEmissorMDFe_Pasta(PastaSchemasMDFe(conector));
    // General.
    c.RemoverAcentos = true;
    const int tpEmissao = CfgText(conector, Cfg::InfoGeral_tpEmissao).trimmed().toInt();
    c.tpEmis = tpEmissao >= 1 && tpEmissao <= 9 ? tpEmissao : 1;
    c.Modelo = 58;
    c.Versao = VersaoMDFe;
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
    // The manifest always goes to the web services directly, never through the integrator.
    c.UsarIntegrador = false;
    UEmissorMDFe_arquivoXML.clear();
    UEmissorMDFe_arquivoEvento.clear();
    return s_instancia;
}

TReturnString TEmissorMDFe::CaminhoPelaChave(TTipoXMLMDFe TipoXML, const QString &chave)
{
    TReturnString r;
    r.Mensage = QStringLiteral("Erro desconhecido");
    if (chave.size() != 44) {
        r.Mensage = QStringLiteral("A chave deve conter 44 caracteres");
        return r;
    }
    static const QRegularExpression formato(QStringLiteral("^[0-9]{6}[0-9A-Z]{12}[0-9]{2}58[0-9]{22}$"));
    if (!formato.match(chave).hasMatch()) {
        r.Mensage = QStringLiteral("A chave de acesso do MDF-e é inválida.");
        return r;
    }
    const QString base = m_componente.Configuracoes.PastaEnviadas;
    const QString cnpj = UEmissorMDFe_CnpjPasta();
    if (base.isEmpty() || cnpj.isEmpty()) {
        r.Mensage = QStringLiteral("Informe a pasta de enviadas e o CNPJ da empresa.");
        return r;
    }
    const QString sufixo = TipoXML == TTipoXMLMDFe::txMDFe           ? QStringLiteral("-mdfe.xml")
                           : TipoXML == TTipoXMLMDFe::txCancelamento ? QStringLiteral("-eve-canc.xml")
                                                                     : QStringLiteral("-eve-ence.xml");
    const QString caminho = base + QLatin1Char('/') + cnpj + QStringLiteral("/MDFe/20") + chave.mid(2, 2) +
                            chave.mid(4, 2) + QLatin1Char('/') + chave + sufixo;
    if (!UEmissorMDFe_Dentro(base, caminho)) {
        r.Mensage = QStringLiteral("O caminho do arquivo sai da pasta de enviadas.");
        return r;
    }
    r.HasError = false;
    r.Value = caminho;
    r.Mensage.clear();
    return r;
}

TReturnString TEmissorMDFe::CaminhoPendente(const QString &chave)
{
    TReturnString r = CaminhoPelaChave(TTipoXMLMDFe::txMDFe, chave);
    if (!r.HasError) {
        r.Value.replace(r.Value.size() - 9, 9, QStringLiteral("-mdfe-pendente.xml"));
    }
    return r;
}

bool TEmissorMDFe::EnvioSemResposta(const QString &chave)
{
    const TReturnString p = CaminhoPendente(chave);
    return !p.HasError && QFileInfo::exists(p.Value);
}

bool TEmissorMDFe::GravarAtomico(const QString &arquivo, const QByteArray &dados, QString *erro)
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

TReturnBoolean TEmissorMDFe::CarregarPelaChave(TTipoXMLMDFe TipoXML, const QString &chave)
{
    TReturnBoolean r;
    const TReturnString c = CaminhoPelaChave(TipoXML, chave);
    if (c.HasError) {
        r.Mensage = c.Mensage;
        return r;
    }
    return TipoXML == TTipoXMLMDFe::txMDFe ? LerArquivoXML(c.Value) : LerArquivoEvento(c.Value);
}

TReturnBoolean TEmissorMDFe::LerArquivoXML(const QString &fileName)
{
    UEmissorMDFe_arquivoXML.clear();
    m_componente.Manifestos.clear();
    TReturnBoolean r;
    r.Mensage = QStringLiteral("Erro desconhecido");
    if (!QFileInfo::exists(fileName)) {
        r.Mensage = QStringLiteral("Arquivo não encontrado.");
        return r;
    }
    const std::optional<TManifestoMDFe> m = TManifestoMDFe::Ler(UEmissorMDFe_LerLimitado(fileName));
    if (!m) {
        r.Mensage = QStringLiteral("Arquivo não é válido.");
        return r;
    }
    m_componente.Manifestos << *m;
    UEmissorMDFe_arquivoXML = fileName;
    r.HasError = false;
    r.Value = true;
    return r;
}

TReturnBoolean TEmissorMDFe::LerArquivoEvento(const QString &fileName)
{
    UEmissorMDFe_arquivoEvento.clear();
    m_eventos.clear();
    TReturnBoolean r;
    r.Mensage = QStringLiteral("Erro desconhecido");
    if (!QFileInfo::exists(fileName)) {
        r.Mensage = QStringLiteral("Arquivo não encontrado.");
        return r;
    }
    const QByteArray xml = UEmissorMDFe_LerLimitado(fileName);
    const std::optional<TNoXML> no = LerXML(xml);
    if (!no || (no->Nome != QLatin1String("procEventoMDFe") && no->Nome != QLatin1String("eventoMDFe"))) {
        r.Mensage = QStringLiteral("Arquivo não é válido.");
        return r;
    }
    m_eventos << xml;
    UEmissorMDFe_arquivoEvento = fileName;
    r.HasError = false;
    r.Value = true;
    return r;
}

bool TEmissorMDFe::GravarXML(const QString &PathNomeArquivo)
{
    UEmissorMDFe_arquivoXML.clear();
    if (m_componente.Manifestos.isEmpty()) {
        return false;
    }
    const TManifestoMDFe &m = m_componente.Manifestos.first();
    QString arquivo = PathNomeArquivo;
    if (arquivo.isEmpty()) {
        const TReturnString c = CaminhoPelaChave(TTipoXMLMDFe::txMDFe, m.Chave());
        if (c.HasError) {
            return false;
        }
        arquivo = c.Value;
    }
    if (!GravarAtomico(arquivo, m.Gravar(m_componente.Configuracoes.RemoverAcentos))) {
        return false;
    }
    UEmissorMDFe_arquivoXML = arquivo;
    return true;
}

bool TEmissorMDFe::GravarEvento(TTipoEventoMDFe TipoEvento, const QString &PathNomeArquivo)
{
    Q_UNUSED(PathNomeArquivo);
    UEmissorMDFe_arquivoEvento.clear();
    if (m_componente.Manifestos.isEmpty() || RetornoEvento.isEmpty()) {
        return false;
    }
    const TReturnString c = CaminhoPelaChave(TipoEvento == TTipoEventoMDFe::Cancelamento ? TTipoXMLMDFe::txCancelamento
                                                                                         : TTipoXMLMDFe::txEncerramento,
                                             m_componente.Manifestos.first().Chave());
    if (c.HasError || !GravarAtomico(c.Value, RetornoEvento)) {
        return false;
    }
    UEmissorMDFe_arquivoEvento = c.Value;
    return true;
}

bool TEmissorMDFe::ValidarRegrasdeNegocios(QString &Erros)
{
    Erros.clear();
    return ValidarRegrasMDFe(m_componente, Erros);
}

TReturnBoolean TEmissorMDFe::Enviar(int ALote, bool Imprimir)
{
    TReturnBoolean r;
    r.Mensage = QStringLiteral("Erro desconhecido");
    if (m_componente.Manifestos.isEmpty()) {
        r.Mensage = QStringLiteral("Nenhum MDFe carregado para envio.");
        return r;
    }
    TManifestoMDFe &m = m_componente.Manifestos.first();
    const QString chave = m.Chave();
    const TReturnString pendente = CaminhoPendente(chave);
    if (pendente.HasError) {
        r.Mensage = pendente.Mensage;
        return r;
    }
    QByteArray xml;
    if (QFileInfo::exists(pendente.Value)) {
        // A send of this key whose outcome was never known: the authority is asked first.
        StatusChange(4);
        const TSituacaoMDFe s = ConsultarSituacao(chave);
        StatusChange(0);
        xml = UEmissorMDFe_LerLimitado(pendente.Value);
        const std::optional<TManifestoMDFe> guardado = TManifestoMDFe::Ler(xml);
        switch (s.Estado) {
        case TSituacaoMDFe::TEstado::Autorizada:
            // The protocol goes with the bytes that were sent, never with a rebuilt manifest.
            if (!guardado || guardado->Chave() != chave || !s.Protocolo || s.Protocolo->chMDFe != chave) {
                r.Mensage =
                    QStringLiteral("O MDFe %1 consta como autorizado, mas o arquivo enviado não confere.").arg(chave);
                return r;
            }
            m = *guardado;
            m.Protocolo = s.Protocolo;
            if (!GravarXML(QString())) {
                r.Mensage = QStringLiteral("O MDFe está autorizado, mas o arquivo não pôde ser gravado.");
                return r;
            }
            QFile::remove(pendente.Value);
            r.HasError = false;
            r.Value = true;
            r.Mensage = s.xMotivo;
            return r;
        case TSituacaoMDFe::TEstado::Indefinida:
            r.Mensage = QStringLiteral("O MDFe %1 foi enviado antes e a SEFAZ ainda não confirmou seu recebimento; "
                                       "tente novamente em instantes.\r%2")
                            .arg(chave, s.xMotivo);
            return r;
        case TSituacaoMDFe::TEstado::Encerrada:
            QFile::remove(pendente.Value);
            r.Mensage = s.cStat.isEmpty() ? s.xMotivo : s.cStat + QStringLiteral(" - ") + s.xMotivo;
            return r;
        case TSituacaoMDFe::TEstado::Desconhecida:
            // Sent again with the very bytes of the first attempt, when they still hold the key.
            if (!guardado || guardado->Chave() != chave) {
                xml.clear();
            } else {
                m = *guardado;
            }
            break;
        }
    }
    if (xml.isEmpty()) {
        // A manifest the rule check flags would only be refused: it neither leaves nor is kept.
        TComponenteMDFe conferido;
        conferido.Configuracoes = m_componente.Configuracoes;
        conferido.Manifestos << m;
        QString erros;
        if (!ValidarRegrasMDFe(conferido, erros)) {
            r.Mensage = erros;
            return r;
        }
        m.Protocolo.reset();
        xml = m.GravarMDFe(m_componente.Configuracoes.RemoverAcentos);
        QString erro;
        if (!GravarAtomico(pendente.Value, xml, &erro)) {
            r.Mensage = erro;
            return r;
        }
    }
    StatusChange(2);
    const TSituacaoMDFe s = TransmitirMDFe(m, xml, ALote);
    StatusChange(0);
    switch (s.Estado) {
    case TSituacaoMDFe::TEstado::Autorizada:
        if (!s.Protocolo || s.Protocolo->chMDFe != chave) {
            r.Mensage = QStringLiteral("A resposta de autorização não traz o protocolo da chave %1.").arg(chave);
            return r;
        }
        m.Protocolo = s.Protocolo;
        if (!GravarXML(QString())) {
            r.Mensage = QStringLiteral("O MDFe foi autorizado, mas o arquivo não pôde ser gravado.");
            return r;
        }
        QFile::remove(pendente.Value);
        r.HasError = false;
        r.Value = true;
        r.Mensage = s.xMotivo;
        if (Imprimir) {
            this->Imprimir();
        }
        break;
    case TSituacaoMDFe::TEstado::Encerrada:
    case TSituacaoMDFe::TEstado::Desconhecida:
        if (UEmissorMDFe_Definitivo(s.cStat)) {
            QFile::remove(pendente.Value);
        }
        r.Mensage = s.cStat.isEmpty() ? s.xMotivo : s.cStat + QStringLiteral(" - ") + s.xMotivo;
        break;
    case TSituacaoMDFe::TEstado::Indefinida:
        r.Mensage = QStringLiteral("O MDFe foi enviado, mas a resposta da SEFAZ não chegou. O envio será conferido "
                                   "na próxima tentativa.\r%1")
                        .arg(s.xMotivo);
        break;
    }
    return r;
}

TReturnBoolean TEmissorMDFe::EnviarEmail(const QString &xml, const QString &email)
{
    TReturnBoolean r;
    if (!xml.isEmpty()) {
        const TReturnBoolean lido = LerArquivoXML(xml);
        if (lido.HasError) {
            return lido;
        }
    } else if (m_componente.Manifestos.isEmpty()) {
        r.Mensage = QStringLiteral("Informe a xml.");
        return r;
    }
    r = TReturnBoolean{};
    if (email.trimmed().isEmpty()) {
        r.Mensage = QStringLiteral("Informe o Email.");
        return r;
    }
    if (!IsValidEmail(email.trimmed(), false)) {
        r.Mensage = QStringLiteral("Email inválido.");
        return r;
    }
    const TConfiguracaoNFe &c = m_componente.Configuracoes;
    if (c.ServidorSMTP.isEmpty() || c.PortaEmail <= 0 || c.UsuarioEmail.isEmpty() || c.SenhaEmail.isEmpty() ||
        c.EmailRemetente.isEmpty() || c.NomeRemetente.isEmpty()) {
        r.Mensage = QStringLiteral("Dados do servidor de email inválido.");
        return r;
    }
    const TManifestoMDFe &m = m_componente.Manifestos.first();
    const QString numero = QString::number(m.Numero());
    const QString texto = QStringLiteral("Segue em anexo o manifesto eletrônica MDF: ") + numero +
                          QStringLiteral(" Chave de Acesso: ") + m.Chave();
    const QString assunto = Empresa.RazaoSocial + QStringLiteral(" - Manifesto Eletrônico MDF: ") + numero;
    QList<TAnexoEmail> anexos;
    anexos << TAnexoEmail{m.Chave() + QStringLiteral("-mdfe.xml"), QByteArrayLiteral("application/xml"),
                          m.Gravar(c.RemoverAcentos)};
    const QByteArray pdf = GerarPDFDAMDFE(m);
    if (pdf.isEmpty()) {
        r.Mensage = QStringLiteral("Não foi possível gerar o PDF do DAMDFE.");
        return r;
    }
    anexos << TAnexoEmail{m.Chave() + QStringLiteral(".pdf"), QByteArrayLiteral("application/pdf"), pdf};
    TConfigEmail cfg;
    cfg.Servidor = c.ServidorSMTP;
    cfg.Porta = c.PortaEmail;
    cfg.Usuario = c.UsuarioEmail;
    cfg.Senha = c.SenhaEmail;
    cfg.EmailRemetente = c.EmailRemetente;
    cfg.NomeRemetente = c.NomeRemetente;
    cfg.ArquivoCA = c.ArquivoCAEmail;
    StatusChange(6);
    const TReturnBoolean enviado = EnviarEmailSMTP(cfg, email.trimmed(), assunto, texto, anexos);
    StatusChange(0);
    if (enviado.HasError) {
        r.Mensage = enviado.Mensage;
        return r;
    }
    r.HasError = false;
    r.Value = true;
    return r;
}

void TEmissorMDFe::ImprimirUniDANFE(const QString &arquivo)
{
    TConfigIni *ini = TConfigIni::GetInstance();
    const QString programa = ini && ini->NFE() ? ini->NFE()->CaminhoUniDANFE() : QString();
    if (programa.isEmpty() || !QFileInfo(programa).isFile() || !QFileInfo::exists(arquivo)) {
        return;
    }
    // The program and its one argument, without a shell: a file name cannot become a command.
    QProcess::startDetached(programa, {QStringLiteral("a=") + arquivo});
}

void TEmissorMDFe::SetSelecionarArquivo(TEmissorNFe::TSelecionarArquivo f)
{
    UEmissorMDFe_selecionar = std::move(f);
}

void TEmissorMDFe::SetImpressaoDAMDFE(TImpressaoDAMDFE f)
{
    UEmissorMDFe_impressao = std::move(f);
}

bool TEmissorMDFe::GarantirManifesto()
{
    if (!m_componente.Manifestos.isEmpty()) {
        return true;
    }
    ShowMessageBox(QStringLiteral("O arquivo XML não foi encontrado.\rPor favor localize o arquivo manualmente."),
                   QStringLiteral("DAMDFE"), MsgFlags::Information);
    const QString arquivo =
        UEmissorMDFe_selecionar
            ? UEmissorMDFe_selecionar(QStringLiteral("Selecione a MDFE"), QStringLiteral("*-mdfe.XML"),
                                      QStringLiteral("Arquivos MDFE (*-mdfe.XML)|*-mdfe.XML|Arquivos XML (*.XML)|*.XML|"
                                                     "Todos os Arquivos (*.*)|*.*"))
            : QString();
    if (arquivo.isEmpty()) {
        return false;
    }
    const TReturnBoolean r = LerArquivoXML(arquivo);
    if (r.HasError) {
        ShowMessageBox(r.Mensage, QStringLiteral("DAMDFE"), MsgFlags::Information);
        return false;
    }
    return true;
}

void TEmissorMDFe::Imprimir()
{
    TConfigIni *ini = TConfigIni::GetInstance();
    if (ini && ini->NFE() && ini->NFE()->UsarUniDANFE()) {
        ImprimirUniDANFE(UEmissorMDFe_arquivoXML);
        return;
    }
    try {
        if (!GarantirManifesto()) {
            return;
        }
        if (!UEmissorMDFe_impressao) {
            throw Exception(QStringLiteral("Impressão indisponível."));
        }
        UEmissorMDFe_impressao(m_componente.Manifestos.first(), false);
    } catch (const std::exception &) {
        ShowMessageBox(QStringLiteral("Erro ao imprimir, por favor verifique a impressora."), QStringLiteral("MDFe"),
                       MsgFlags::Error);
    }
}

void TEmissorMDFe::ImprimirCancelado()
{
    TConfigIni *ini = TConfigIni::GetInstance();
    if (ini && ini->NFE() && ini->NFE()->UsarUniDANFE()) {
        ImprimirUniDANFE(UEmissorMDFe_arquivoEvento);
        return;
    }
    try {
        if (!GarantirManifesto()) {
            return;
        }
        if (m_eventos.isEmpty()) {
            const QString arquivo =
                UEmissorMDFe_selecionar
                    ? UEmissorMDFe_selecionar(QStringLiteral("Selecione o Evento"), QStringLiteral("*.XML"),
                                              QStringLiteral("Arquivos XML (*.XML)|*.XML|Todos os Arquivos (*.*)|*.*"))
                    : QString();
            if (arquivo.isEmpty()) {
                return;
            }
            const TReturnBoolean r = LerArquivoEvento(arquivo);
            if (r.HasError) {
                ShowMessageBox(r.Mensage, QStringLiteral("DAMDFE"), MsgFlags::Information);
                return;
            }
        }
        if (!UEmissorMDFe_impressao) {
            throw Exception(QStringLiteral("Impressão indisponível."));
        }
        UEmissorMDFe_impressao(m_componente.Manifestos.first(), true);
    } catch (const std::exception &) {
        ShowMessageBox(QStringLiteral("Erro ao imprimir, por favor verifique a impressora."), QStringLiteral("MDFe"),
                       MsgFlags::Error);
    }
}

QString TEmissorMDFe::TextoStatus(int status)
{
    switch (status) {
    case 1:
        return QStringLiteral("Verificando Status do servico...");
    case 2:
        return QStringLiteral("Enviando dados do MDFe...");
    case 3:
        return QStringLiteral("Recebendo dados do MDFe...");
    case 4:
        return QStringLiteral("Consultando MDFe...");
    case 5:
        return QStringLiteral("Consultando Recibo de Lote...");
    case 6:
        return QStringLiteral("Enviando Email...");
    case 7:
        return QStringLiteral("Enviando Evento de MDFe...");
    default:
        return {};
    }
}

void TEmissorMDFe::StatusChange(int status)
{
    if (status == 0) {
        HideStatus();
    } else {
        const QString texto = TextoStatus(status);
        if (!texto.isEmpty()) {
            ShowStatus(QStringLiteral("Status do componente MDFe"), texto);
        }
    }
    QCoreApplication::processEvents();
}
