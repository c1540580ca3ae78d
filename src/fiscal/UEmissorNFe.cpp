#include "fiscal/UEmissorNFe.h"

#include "core/Currency.h"
#include "core/Exception.h"
#include "core/TextHelpers.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "core/UValidadores.h"
#include "core/ufrmStatus.h"
#include "devices/Blo.ConfigSAT.h"
#include "fiscal/UDANFE.h"
#include "fiscal/USchemasNFe.h"
#include "fiscal/uValidarChave.h"
#include "shell/UEmailUserControl.h"
#include "shell/UVariaveisGlobais.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPair>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <functional>
#include <memory>
#include <optional>

namespace UEmissorNFe {

QString s_arquivoXML;
QString s_arquivoEvento;
TEmissorNFe::TSelecionarArquivo s_selecionar;
TEmissorNFe::TFormaNFCe s_formaNFCe = TEmissorNFe::TFormaNFCe::Nenhuma;
std::shared_ptr<IServicoWebNFe> s_servico;

const QStringList &SiglasUF()
{
    static const QStringList ufs = {QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AP"),
                                    QStringLiteral("AM"), QStringLiteral("BA"), QStringLiteral("CE"),
                                    QStringLiteral("DF"), QStringLiteral("ES"), QStringLiteral("GO"),
                                    QStringLiteral("MA"), QStringLiteral("MT"), QStringLiteral("MS"),
                                    QStringLiteral("MG"), QStringLiteral("PA"), QStringLiteral("PB"),
                                    QStringLiteral("PR"), QStringLiteral("PE"), QStringLiteral("PI"),
                                    QStringLiteral("RJ"), QStringLiteral("RN"), QStringLiteral("RS"),
                                    QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("SC"),
                                    QStringLiteral("SP"), QStringLiteral("SE"), QStringLiteral("TO")};
    return ufs;
}

// A folder setting as the settings screen stores it (it may end in a backslash).
QString Pasta(const QString &valor)
{
    QString p = valor.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) {
        p.chop(1);
    }
    return p;
}

// The company's CNPJ as a folder name: its digits and letters only.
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

Currency Valor(const TNoXML &no, const QString &campo)
{
    return Currency::fromSql(no.Valor(campo));
}

bool Definitivo(const QString &cStat)
{
    // Answers that decide nothing about the note: batch received or in process, service
    // paralysed or out, and a duplicate that the status query must settle.
    static const QStringList indefinidos = {QStringLiteral("103"), QStringLiteral("105"), QStringLiteral("108"),
                                            QStringLiteral("109"), QStringLiteral("204"), QStringLiteral("539"),
                                            QStringLiteral("999")};
    return !cStat.isEmpty() && !indefinidos.contains(cStat);
}

// The sum over the items of the decimal field at a path below det; "*" stands for any group
// (the one ICMS00, ICMS10 ... an item carries).
Currency SomaItens(const TNotaNFe &nota, const QString &caminho)
{
    const QStringList partes = caminho.split(QLatin1Char('/'));
    Currency soma;
    std::function<void(const TNoXML &, int)> somar = [&](const TNoXML &no, int i) {
        if (i == partes.size()) {
            if (!no.Texto.isEmpty()) {
                soma += Currency::fromSql(no.Texto);
            }
            return;
        }
        for (const auto &f : no.TodosFilhos()) {
            if (partes[i] == QLatin1String("*") || f->Nome == partes[i]) {
                somar(*f, i + 1);
            }
        }
    };
    for (const TNoXML *det : nota.Itens()) {
        somar(*det, 0);
    }
    return soma;
}

// The totals that mirror a field of the items, and where the items carry it.
const QList<QPair<QString, QString>> &TotaisDosItens()
{
    static const QList<QPair<QString, QString>> t = {
        {QStringLiteral("vBC"), QStringLiteral("imposto/ICMS/*/vBC")},
        {QStringLiteral("vICMS"), QStringLiteral("imposto/ICMS/*/vICMS")},
        {QStringLiteral("vICMSDeson"), QStringLiteral("imposto/ICMS/*/vICMSDeson")},
        {QStringLiteral("vFCPUFDest"), QStringLiteral("imposto/ICMSUFDest/vFCPUFDest")},
        {QStringLiteral("vICMSUFDest"), QStringLiteral("imposto/ICMSUFDest/vICMSUFDest")},
        {QStringLiteral("vICMSUFRemet"), QStringLiteral("imposto/ICMSUFDest/vICMSUFRemet")},
        {QStringLiteral("vFCP"), QStringLiteral("imposto/ICMS/*/vFCP")},
        {QStringLiteral("vBCST"), QStringLiteral("imposto/ICMS/*/vBCST")},
        {QStringLiteral("vST"), QStringLiteral("imposto/ICMS/*/vICMSST")},
        {QStringLiteral("vFCPST"), QStringLiteral("imposto/ICMS/*/vFCPST")},
        {QStringLiteral("vFCPSTRet"), QStringLiteral("imposto/ICMS/*/vFCPSTRet")},
        {QStringLiteral("vFrete"), QStringLiteral("prod/vFrete")},
        {QStringLiteral("vSeg"), QStringLiteral("prod/vSeg")},
        {QStringLiteral("vII"), QStringLiteral("imposto/II/vII")},
        {QStringLiteral("vIPI"), QStringLiteral("imposto/IPI/IPITrib/vIPI")},
        {QStringLiteral("vIPIDevol"), QStringLiteral("impostoDevol/IPI/vIPIDevol")},
        {QStringLiteral("vPIS"), QStringLiteral("imposto/PIS/*/vPIS")},
        {QStringLiteral("vCOFINS"), QStringLiteral("imposto/COFINS/*/vCOFINS")},
        {QStringLiteral("vOutro"), QStringLiteral("prod/vOutro")},
    };
    return t;
}

// A file's bytes up to one more than the cap (so that a larger file is refused by the reader).
QByteArray LerLimitado(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return f.read(TamanhoMaximoXML + 1);
}

// ---- The sends without a definite answer, known to every workstation (table nfe_envios).

// The shared connection by the name it was registered under, when it is still open (the emitter
// outlives the connections it was configured with).
std::optional<QSqlDatabase> Banco(const QString &nome)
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
std::unique_ptr<TConexao> ConexaoPropria(const QSqlDatabase &db)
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

// The bytes of a send of `chave` that another attempt (this workstation's or another's) left
// without an answer; none when there is none or the database cannot tell.
std::optional<QByteArray> EnvioPendente(const QString &conexao, const QString &chave)
{
    const std::optional<QSqlDatabase> db = Banco(conexao);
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

// Writes the send about to leave, committed before it does; false with the reason.
bool GravarEnvio(const QString &conexao, const QString &chave, const QByteArray &xml, QString *erro)
{
    const std::optional<QSqlDatabase> db = Banco(conexao);
    if (!db) {
        return true;
    }
    try {
        const std::unique_ptr<TConexao> propria = ConexaoPropria(*db);
        TUnidadeTrabalho u(*propria);
        QSqlQuery q(propria->Db());
        q.prepare(QStringLiteral("INSERT INTO nfe_envios (chaveNFe, xml, dtEnvio) VALUES (:chave, :xml, :agora) "
                                 "ON DUPLICATE KEY UPDATE xml = VALUES(xml), dtEnvio = VALUES(dtEnvio)"));
        q.bindValue(QStringLiteral(":chave"), chave);
        q.bindValue(QStringLiteral(":xml"), xml);
        q.bindValue(QStringLiteral(":agora"), QDateTime::currentDateTime());
        if (!q.exec()) {
            // A schema without the table (a partial one of a tool or a test): the pending file is
            // the only mark, as before the table existed.
            if (q.lastError().nativeErrorCode() == QLatin1String("1146")) {
                return true;
            }
            throw Exception(q.lastError().text());
        }
        u.Confirmar();
        return true;
    } catch (const Exception &e) {
        if (erro) {
            *erro =
                QStringLiteral("O envio da NFe %1 não pôde ser registrado no banco de dados; ela não foi enviada.\r%2")
                    .arg(chave, e.message());
        }
        return false;
    }
}

// The send of `chave` was answered for good: its mark goes, at once.
void ApagarEnvio(const QString &conexao, const QString &chave)
{
    const std::optional<QSqlDatabase> db = Banco(conexao);
    if (!db || chave.isEmpty()) {
        return;
    }
    try {
        const std::unique_ptr<TConexao> propria = ConexaoPropria(*db);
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

} // namespace UEmissorNFe

TEmissorNFe *TEmissorNFe::s_instancia = nullptr;

QString TextoStatusNFe(TStatusNFe status)
{
    switch (status) {
    case TStatusNFe::StatusServico:
        return QStringLiteral("Verificando Status do servico...");
    case TStatusNFe::Enviando:
        return QStringLiteral("Enviando dados da NFe...");
    case TStatusNFe::RetornoLote:
        return QStringLiteral("Recebendo dados da NFe...");
    case TStatusNFe::Consultando:
        return QStringLiteral("Consultando NFe...");
    case TStatusNFe::Cancelando:
        return QStringLiteral("Enviando cancelamento de NFe...");
    case TStatusNFe::Inutilizando:
        return QStringLiteral("Enviando pedido de Inutilização...");
    case TStatusNFe::ConsultaRecibo:
        return QStringLiteral("Consultando Recibo de Lote...");
    case TStatusNFe::ConsultaCadastro:
        return QStringLiteral("Consultando Cadastro...");
    case TStatusNFe::EnviandoEmail:
        return QStringLiteral("Enviando Email...");
    case TStatusNFe::CartaCorrecao:
        return QStringLiteral("Enviando Carta de Correção...");
    case TStatusNFe::Evento:
        return QStringLiteral("Enviando Evento...");
    case TStatusNFe::Ocioso:
    case TStatusNFe::Outro:
        break;
    }
    return {};
}

TEmissorNFe::TEmissorNFe() = default;
TEmissorNFe::~TEmissorNFe() = default;

void TEmissorNFe::Create()
{
    throw Exception(QStringLiteral("Para obter uma instancia de TEmissorNFe invoque o método GetIntance"));
}

void TEmissorNFe::Destroy()
{
    throw Exception(QStringLiteral("Não é possível destruir um objeto singleton"));
}

void TEmissorNFe::DeleteInstance()
{
    delete s_instancia;
    s_instancia = nullptr;
}

TEmissorNFe *TEmissorNFe::Instancia()
{
    return s_instancia;
}

QString TEmissorNFe::ArquivoXML()
{
    return UEmissorNFe::s_arquivoXML;
}

QString TEmissorNFe::ArquivoEvento()
{
    return UEmissorNFe::s_arquivoEvento;
}

void TEmissorNFe::SetSelecionarArquivo(TSelecionarArquivo f)
{
    UEmissorNFe::s_selecionar = std::move(f);
}

TEmissorNFe *TEmissorNFe::GetInstance(TTipoVendaXML tipoVenda, TConexao &conector, TTipoOperacao tipoOperacao)
{
    if (!s_instancia) {
        throw Exception(QStringLiteral("Para obter uma instancia de TEmissorNFe invoque o método GetIntance"));
    }
    Configurar(*s_instancia, tipoVenda, conector, tipoOperacao);
    return s_instancia;
}

void TEmissorNFe::Configurar(TEmissorNFe &e, TTipoVendaXML tipoVenda, TConexao &conector, TTipoOperacao tipoOperacao)
{
    const QString uf = Empresa.UF.trimmed().toUpper();
    if (!UEmissorNFe::SiglasUF().contains(uf)) {
        throw Exception(QStringLiteral("Informe a UF (sigla do estado) do destinatário."));
    }
    if (Empresa.Ambiente != 1 && Empresa.Ambiente != 2) {
        throw Exception(QStringLiteral("Informe o tipo do ambiente."));
    }
    // CRT 4 is the MEI of Simples Nacional (CRT table of layout 4.00, PL_010).
    if (Empresa.CRT < 1 || Empresa.CRT > 4) {
        throw Exception(QStringLiteral("Informe o regime tributário."));
    }
    // A stale setting would pick the NFC-e layout 3.10, which no authority takes any more: the
    // note is refused here, before anything is built or sent.
    if (tipoVenda != toNFe && uf == QLatin1String("CE") && CfgInt(conector, Cfg::NFe_VersaoNFe) == 0) {
        throw Exception(QStringLiteral("O leiaute 3.10 da NFC-e não é mais aceito; use o leiaute 4.00."));
    }
    e.m_conexao = conector.ConnectionName();
    TConfiguracaoNFe &c = e.m_componente.Configuracoes;
    c.ServidorSMTP = CfgText(conector, Cfg::Email_ServidorSMTP);
    c.PortaEmail = CfgText(conector, Cfg::Email_PortaEmail).trimmed().toInt();
    c.UsuarioEmail = CfgText(conector, Cfg::Email_UsuarioEmail);
    c.SenhaEmail = CfgText(conector, Cfg::Email_SenhaEmail);
    c.EmailRemetente = CfgText(conector, Cfg::Email_EmailRemetente);
    c.NomeRemetente = CfgText(conector, Cfg::Email_NomeRemetente);
    c.ArquivoCAEmail = CfgText(conector, Cfg::Email_ArquivoCA);

    c.UF = uf;
    c.Ambiente = Empresa.Ambiente;
    c.AjustarAguardar = CfgBool(conector, Cfg::NFe_AjustarAguardarEmissao);
    c.Aguardar = CfgInt(conector, Cfg::NFe_AguardarEmissao);
    c.Tentativas = CfgInt(conector, Cfg::NFe_TentativaEmissao);
    c.Intervalo = CfgInt(conector, Cfg::NFe_IntervaloEmissao);
    c.TimeOut = CfgInt(conector, Cfg::NFe_TimeOut);

    c.PastaEnviadas = UEmissorNFe::Pasta(Empresa.Enviadas);
    c.PastaRetorno = UEmissorNFe::Pasta(Empresa.Retorno);
    c.PastaSchemas = UEmissorNFe::Pasta(PastaSchemasNFe(conector));
    c.RemoverAcentos = true;
    const int tpEmissao = CfgText(conector, Cfg::InfoGeral_tpEmissao).trimmed().toInt();
    c.tpEmis = tpEmissao >= 1 && tpEmissao <= 9 ? tpEmissao : 1;

    if (tipoVenda == toNFe) {
        c.Modelo = 55;
        c.Versao = QStringLiteral("4.00");
        c.GerarTagAjuste938 = true;
    } else {
        c.Modelo = 65;
        c.GerarTagAjuste938 = false;
        c.Versao = QStringLiteral("4.00");
        c.VersaoQRCode = QStringLiteral("2.00");
    }
    c.IdToken = Empresa.IdToken;
    // The code is a protected setting; a company that still has it in its row reads it there.
    c.CSC = CfgCscNFCe(conector, Empresa.CSC);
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

    try {
        ConfigSAT::TSatConfig *sat = TConfigSATBlo::GetInstance(&conector)->Sat();
        if (sat && sat->EquipamentoSAT() == 2) {
            c.UsarIntegrador = c.Modelo == 65;
            c.PastaEntradaIntegrador = sat->IntegradorInput();
            c.PastaSaidaIntegrador = sat->IntegradorOutput();
        }
    } catch (const Exception &) {
        // Without SAT settings the integrator stays as it was.
    }
    UEmissorNFe::s_arquivoXML.clear();
    UEmissorNFe::s_arquivoEvento.clear();
}

TReturnString TEmissorNFe::GetCaminhoXML(TTipoXML TipoXML, const QString &chave, const QString &numCCe)
{
    Q_UNUSED(numCCe);
    TReturnString r;
    r.Mensage = QStringLiteral("Erro desconhecido");
    if (chave.size() != 44) {
        r.Mensage = QStringLiteral("A chave deve conter 44 caracteres");
        return r;
    }
    static const QRegularExpression formato(QStringLiteral("^[0-9]{6}[0-9A-Z]{12}[0-9]{26}$"));
    if (!formato.match(chave).hasMatch()) {
        r.Mensage = QStringLiteral("A chave de acesso é inválida: só admite dígitos e, no CNPJ, letras maiúsculas.");
        return r;
    }
    const QString modelo = chave.mid(20, 2);
    QString pastaModelo;
    if (modelo == QLatin1String("55")) {
        pastaModelo = QStringLiteral("NFe");
    } else if (modelo == QLatin1String("65")) {
        pastaModelo = QStringLiteral("NFCe");
    } else {
        r.Mensage = QStringLiteral("A chave de acesso não é de NF-e nem de NFC-e (modelo %1).").arg(modelo);
        return r;
    }
    const QString base = m_componente.Configuracoes.PastaEnviadas;
    const QString cnpj = UEmissorNFe::CnpjPasta();
    if (base.isEmpty() || cnpj.isEmpty()) {
        r.Mensage = QStringLiteral("Informe a pasta de notas enviadas e o CNPJ da empresa.");
        return r;
    }
    const QString sufixo = TipoXML == txNFe            ? QStringLiteral("-nfe.xml")
                           : TipoXML == txCancelamento ? QStringLiteral("-eve-canc.xml")
                                                       : QStringLiteral("-eve-cce.xml");
    const QString caminho = base + QLatin1Char('/') + cnpj + QLatin1Char('/') + pastaModelo + QLatin1Char('/') +
                            QStringLiteral("20") + chave.mid(2, 2) + chave.mid(4, 2) + QLatin1Char('/') + chave + sufixo;
    if (!UEmissorNFe::Dentro(base, caminho)) {
        r.Mensage = QStringLiteral("O caminho do arquivo sai da pasta de notas enviadas.");
        return r;
    }
    r.HasError = false;
    r.Value = caminho;
    r.Mensage.clear();
    return r;
}

TReturnString TEmissorNFe::GetCaminhoPendente(const QString &chave)
{
    TReturnString r = GetCaminhoXML(txNFe, chave, QString());
    if (!r.HasError) {
        r.Value.replace(r.Value.size() - 8, 8, QStringLiteral("-nfe-pendente.xml"));
    }
    return r;
}

bool TEmissorNFe::GravarAtomico(const QString &arquivo, const QByteArray &dados, QString *erro)
{
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    QSaveFile f(arquivo);
    // QSaveFile writes a temporary file, syncs it to disk and renames it over the target.
    if (!f.open(QIODevice::WriteOnly) || f.write(dados) != dados.size() || !f.commit()) {
        if (erro) {
            *erro = QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, f.errorString());
        }
        return false;
    }
    return true;
}

TReturnBoolean TEmissorNFe::Enviar(int ALote, bool Imprimir, bool Sincrono)
{
    TReturnBoolean r;
    r.Mensage = QStringLiteral("Erro desconhecido");
    MensagemUltimoEnvio.clear();
    if (m_componente.NotasFiscais.isEmpty()) {
        r.Mensage = QStringLiteral("Nenhuma NFe carregada para envio.");
        return r;
    }
    TNotaNFe &nota = m_componente.NotasFiscais.first();
    if (nota.Versao() != QLatin1String("4.00")) {
        // The authorities take only layout 4.00.
        r.Mensage = QStringLiteral("A NFe está no leiaute %1, que a SEFAZ não aceita mais; gere a nota no leiaute 4.00.")
                        .arg(nota.Versao());
        return r;
    }
    const QString chave = nota.Chave();
    const TReturnString pendente = GetCaminhoPendente(chave);
    if (pendente.HasError) {
        r.Mensage = pendente.Mensage;
        return r;
    }
    QByteArray xml;
    // A send of this key whose outcome was never known, from this workstation (its pending file) or
    // from any other (the database): the authority is asked first.
    const std::optional<QByteArray> doBanco = UEmissorNFe::EnvioPendente(m_conexao, chave);
    if (doBanco || QFileInfo::exists(pendente.Value)) {
        StatusChange(TStatusNFe::Consultando);
        const TSituacaoNFe s = ConsultarSituacao(chave);
        StatusChange(TStatusNFe::Ocioso);
        AnotarCStatNota(chave, s.cStat);
        if (doBanco && !doBanco->isEmpty()) {
            xml = doBanco->left(TamanhoMaximoXML + 1);
        } else {
            QFile f(pendente.Value);
            if (f.open(QIODevice::ReadOnly)) {
                xml = f.read(TamanhoMaximoXML + 1);
            }
        }
        const std::optional<TNotaNFe> guardada = TNotaNFe::Ler(xml);
        switch (s.Estado) {
        case TSituacaoNFe::TEstado::Autorizada:
            if (guardada) {
                nota = *guardada;
            }
            nota.Protocolo = s.Protocolo;
            if (!GravarXML(QString())) {
                r.Mensage = QStringLiteral("A NFe está autorizada, mas o arquivo não pôde ser gravado.");
                return r;
            }
            EsquecerEnvio(chave);
            r.HasError = false;
            r.Value = true;
            r.Mensage = s.xMotivo;
            return r;
        case TSituacaoNFe::TEstado::Indefinida:
            r.Mensage = QStringLiteral("A NFe %1 foi enviada antes e a SEFAZ ainda não confirmou seu recebimento; "
                                       "tente novamente em instantes.\r%2")
                            .arg(chave, s.xMotivo);
            return r;
        case TSituacaoNFe::TEstado::Encerrada:
            // Denied or cancelled at the authority: sending again would change nothing.
            EsquecerEnvio(chave);
            r.Mensage = s.cStat.isEmpty() ? s.xMotivo : s.cStat + QStringLiteral(" - ") + s.xMotivo;
            return r;
        case TSituacaoNFe::TEstado::Desconhecida:
            // Sent again with the very bytes of the first attempt, when they still hold the key.
            if (!guardada || guardada->Chave() != chave) {
                xml.clear();
            } else {
                nota = *guardada;
            }
            break;
        }
    }
    if (xml.isEmpty()) {
        // A note the rule check flags would only be refused: it neither leaves nor is kept.
        TComponenteNFe conferida;
        conferida.Configuracoes = m_componente.Configuracoes;
        conferida.NotasFiscais << nota;
        QString erros;
        if (!ValidarRegrasNFe(conferida, erros)) {
            r.Mensage = erros;
            return r;
        }
        // The bytes signed in memory, as they are; a note not signed here is written now.
        xml = !nota.Assinado.isEmpty() ? nota.Assinado : nota.GravarNFe(m_componente.Configuracoes.RemoverAcentos);
        QString erro;
        if (!GravarAtomico(pendente.Value, xml, &erro)) {
            r.Mensage = erro;
            return r;
        }
    }
    {
        // Known to every workstation before the note leaves: any later attempt asks first.
        QString erro;
        if (!UEmissorNFe::GravarEnvio(m_conexao, chave, xml, &erro)) {
            r.Mensage = erro;
            return r;
        }
    }
    StatusChange(TStatusNFe::Enviando);
    const TSituacaoNFe s = TransmitirNota(nota, xml, ALote, Sincrono);
    StatusChange(TStatusNFe::Ocioso);
    MensagemUltimoEnvio = s.xMotivo;
    AnotarCStatNota(chave, s.cStat);
    switch (s.Estado) {
    case TSituacaoNFe::TEstado::Autorizada:
        nota.Protocolo = s.Protocolo;
        if (!GravarXML(QString())) {
            r.Mensage = QStringLiteral("A NFe foi autorizada, mas o arquivo não pôde ser gravado.");
            return r;
        }
        EsquecerEnvio(chave);
        r.HasError = false;
        r.Value = true;
        r.Mensage = s.xMotivo;
        break;
    case TSituacaoNFe::TEstado::Encerrada:
    case TSituacaoNFe::TEstado::Desconhecida:
        if (UEmissorNFe::Definitivo(s.cStat)) {
            EsquecerEnvio(chave);
        }
        r.Mensage = s.cStat.isEmpty() ? s.xMotivo : s.cStat + QStringLiteral(" - ") + s.xMotivo;
        break;
    case TSituacaoNFe::TEstado::Indefinida:
        r.Mensage = QStringLiteral("A NFe foi enviada, mas a resposta da SEFAZ não chegou. O envio será conferido "
                                   "na próxima tentativa.\r%1")
                        .arg(s.xMotivo);
        break;
    }
    Q_UNUSED(Imprimir);
    return r;
}

QString TEmissorNFe::CStatNota(const QString &chave) const
{
    return !chave.isEmpty() && chave == m_chaveCStat ? m_cStatNota : QString();
}

void TEmissorNFe::AnotarCStatNota(const QString &chave, const QString &cStat)
{
    m_chaveCStat = chave;
    m_cStatNota = cStat.trimmed();
}

bool TEmissorNFe::EnvioSemResposta(const QString &chave)
{
    const TReturnString pendente = GetCaminhoPendente(chave);
    return (!pendente.HasError && QFileInfo::exists(pendente.Value)) ||
           UEmissorNFe::EnvioPendente(m_conexao, chave).has_value();
}

void TEmissorNFe::EsquecerEnvio(const QString &chave)
{
    const TReturnString pendente = GetCaminhoPendente(chave);
    if (!pendente.HasError) {
        QFile::remove(pendente.Value);
    }
    UEmissorNFe::ApagarEnvio(m_conexao, chave);
}

TReturnBoolean TEmissorNFe::LerArquivoXML(const QString &fileName)
{
    UEmissorNFe::s_arquivoXML.clear();
    TReturnBoolean r;
    r.Mensage = QStringLiteral("Erro desconhecido");
    m_componente.NotasFiscais.clear();
    if (!QFileInfo::exists(fileName)) {
        r.Mensage = QStringLiteral("Arquivo não encontrado.");
        return r;
    }
    const std::optional<TNotaNFe> nota = TNotaNFe::Ler(UEmissorNFe::LerLimitado(fileName));
    if (!nota) {
        r.Mensage = QStringLiteral("Arquivo não é válido.");
        return r;
    }
    m_componente.NotasFiscais << *nota;
    UEmissorNFe::s_arquivoXML = fileName;
    r.HasError = false;
    r.Value = true;
    r.Mensage.clear();
    return r;
}

TReturnBoolean TEmissorNFe::UsarNotaMontada()
{
    UEmissorNFe::s_arquivoXML.clear();
    TReturnBoolean r;
    if (m_componente.NotasFiscais.size() != 1) {
        r.Mensage = QStringLiteral("Nenhuma NFe carregada para envio.");
        return r;
    }
    r.HasError = false;
    r.Value = true;
    return r;
}

TReturnBoolean TEmissorNFe::LerArquivoEvento(const QString &fileName)
{
    UEmissorNFe::s_arquivoEvento.clear();
    TReturnBoolean r;
    r.Mensage = QStringLiteral("Erro desconhecido");
    m_componente.Eventos.clear();
    if (!QFileInfo::exists(fileName)) {
        r.Mensage = QStringLiteral("Arquivo não encontrado.");
        return r;
    }
    const std::optional<TEventoNFe> evento = TEventoNFe::Ler(UEmissorNFe::LerLimitado(fileName));
    if (!evento) {
        r.Mensage = QStringLiteral("Arquivo não é válido.");
        return r;
    }
    m_componente.Eventos << *evento;
    UEmissorNFe::s_arquivoEvento = fileName;
    r.HasError = false;
    r.Value = true;
    r.Mensage.clear();
    return r;
}

TReturnBoolean TEmissorNFe::CarregarPelaChave(TTipoXML TipoXML, const QString &chave, const QString &numCCe)
{
    const TReturnString caminho = GetCaminhoXML(TipoXML, chave, numCCe);
    if (caminho.HasError) {
        TReturnBoolean r;
        r.Mensage = caminho.Mensage;
        return r;
    }
    return TipoXML == txNFe ? LerArquivoXML(caminho.Value) : LerArquivoEvento(caminho.Value);
}

bool TEmissorNFe::GravarXML(const QString &PathNomeArquivo)
{
    UEmissorNFe::s_arquivoXML.clear();
    if (m_componente.NotasFiscais.isEmpty()) {
        return false;
    }
    QString primeiro;
    for (const TNotaNFe &n : m_componente.NotasFiscais) {
        QString arquivo = PathNomeArquivo;
        if (arquivo.isEmpty()) {
            const TReturnString c = GetCaminhoXML(txNFe, n.Chave(), QString());
            if (c.HasError) {
                return false;
            }
            arquivo = c.Value;
        }
        if (!GravarAtomico(arquivo, n.Gravar(m_componente.Configuracoes.RemoverAcentos))) {
            return false;
        }
        if (primeiro.isEmpty()) {
            primeiro = arquivo;
        }
        if (!PathNomeArquivo.isEmpty()) {
            break;
        }
    }
    UEmissorNFe::s_arquivoXML = primeiro;
    return true;
}

bool TEmissorNFe::GravarEvento(TTipoEventoNFe TipoEvento, const QString &PathNomeArquivo)
{
    Q_UNUSED(PathNomeArquivo);
    UEmissorNFe::s_arquivoEvento.clear();
    if (m_componente.NotasFiscais.isEmpty() || m_componente.Eventos.isEmpty()) {
        return false;
    }
    const TReturnString c =
        GetCaminhoXML(TipoEvento == TTipoEventoNFe::CCe ? txCCe : txCancelamento, m_componente.NotasFiscais.first().Chave(),
                      QString());
    if (c.HasError) {
        return false;
    }
    const TEventoNFe *evento = nullptr;
    for (const TEventoNFe &e : m_componente.Eventos) {
        if (e.tpEvento == TipoEvento) {
            evento = &e;
            break;
        }
    }
    if (!evento || !GravarAtomico(c.Value, evento->Gravar())) {
        return false;
    }
    UEmissorNFe::s_arquivoEvento = c.Value;
    return true;
}

QString ConferirSchemaEvento(const QByteArray &envEvento, const QString &pastaSchemas)
{
    QString erro;
    const std::optional<TNoXML> raiz = LerXML(envEvento, &erro);
    if (!raiz || raiz->Nome != QLatin1String("envEvento")) {
        return QStringLiteral("O pedido de evento não é um XML de envio de eventos (envEvento); nada foi enviado.") +
               (erro.isEmpty() ? QString() : QStringLiteral("\r") + erro);
    }
    const QList<const TNoXML *> eventos = raiz->Filhos(QStringLiteral("evento"));
    if (eventos.isEmpty()) {
        return QStringLiteral("O pedido de evento não tem nenhum evento; nada foi enviado.");
    }
    // One schema per kind of event; a batch holds events of one kind.
    const QString tipo = eventos.first()->Valor(QStringLiteral("infEvento/tpEvento")).trimmed();
    QString xsd, nome;
    if (tipo == QLatin1String("110111")) {
        xsd = QStringLiteral("envEventoCancNFe_v1.00.xsd");
        nome = QStringLiteral("cancelamento");
    } else if (tipo == QLatin1String("110110")) {
        xsd = QStringLiteral("envCCe_v1.00.xsd");
        nome = QStringLiteral("carta de correção");
    } else if (tipo == QLatin1String("210200") || tipo == QLatin1String("210210") || tipo == QLatin1String("210220") ||
               tipo == QLatin1String("210240")) {
        xsd = QStringLiteral("envConfRecebto_v1.00.xsd");
        nome = QStringLiteral("manifestação do destinatário");
    } else {
        return QStringLiteral("Tipo de evento \"%1\" sem schema conhecido; nada foi enviado.").arg(tipo);
    }
    // The very bytes that leave are checked; an unsigned event gets the placeholder of its
    // signature where the signer puts it, last in the element.
    QByteArray xml = envEvento;
    qsizetype de = 0;
    for (const TNoXML *ev : eventos) {
        const qsizetype fim = xml.indexOf("</evento>", de);
        if (fim < 0) {
            break;
        }
        de = fim + 9;
        const TNoXML *inf = ev->Filho(QStringLiteral("infEvento"));
        if (inf && !ev->Filho(QStringLiteral("Signature"))) {
            QByteArray assinatura =
                GravarXML(GrupoAssinatura(inf->ValorAtributo(QStringLiteral("Id")), QStringLiteral("AAAA"),
                                          QStringLiteral("AAAA"), QStringLiteral("AAAA")));
            if (assinatura.startsWith("<?xml")) {
                assinatura = assinatura.mid(assinatura.indexOf("?>") + 2).trimmed();
            }
            xml.insert(fim, assinatura);
            de += assinatura.size();
        }
    }
    QStringList erros;
    if (TValidadorSchemaNFe::Validar(xml, pastaSchemas, xsd, erros)) {
        return {};
    }
    return QStringLiteral("O evento de %1 não passou na validação do schema %2 e não foi enviado:\r%3")
        .arg(nome, xsd, erros.join(QStringLiteral("\r")));
}

bool ValidarRegrasNFe(const TComponenteNFe &componente, QString &Erros)
{
    Erros.clear();
    QStringList erros;
    const TConfiguracaoNFe &cfg = componente.Configuracoes;
    if (componente.NotasFiscais.isEmpty()) {
        Erros = QStringLiteral("Nenhuma NFe carregada.");
        return false;
    }
    for (const TNotaNFe &nota : componente.NotasFiscais) {
        // The schema of the note as it will be signed: an unsigned note is checked with a
        // placeholder of the signature, whose own check is the signer's.
        TNotaNFe copia = nota;
        if (!copia.Raiz.Filho(QStringLiteral("Signature"))) {
            copia.Raiz.Anexar(GrupoAssinatura(QStringLiteral("NFe") + nota.Chave(), QStringLiteral("AAAA"),
                                              QStringLiteral("AAAA"), QStringLiteral("AAAA")));
        }
        const QString xsd = nota.Versao() == QLatin1String("3.10") ? QStringLiteral("nfe_v3.10.xsd")
                                                                    : QStringLiteral("nfe_v4.00.xsd");
        QStringList errosSchema;
        if (!TValidadorSchemaNFe::Validar(copia.GravarNFe(cfg.RemoverAcentos), cfg.PastaSchemas, xsd, errosSchema)) {
            erros << errosSchema;
        }
        const TNoXML &inf = nota.InfNFe();
        // Key and check digit, and the key against the fields it is made of.
        const QString chave = nota.Chave();
        const TValidaChaveNFe valida(chave);
        if (!valida.GetResultado().Value) {
            erros << QStringLiteral("Chave de acesso inválida: ") + valida.GetResultado().Mensage;
        } else {
            QString emitDoc = inf.Valor(QStringLiteral("emit/CNPJ"));
            if (emitDoc.isEmpty()) {
                emitDoc = inf.Valor(QStringLiteral("emit/CPF"));
            }
            const QDateTime dhEmi = nota.DataEmissao();
            const QString esperada = inf.Valor(QStringLiteral("ide/cUF")) +
                                     (dhEmi.isValid() ? dhEmi.toString(QStringLiteral("yyMM")) : QString()) +
                                     emitDoc.rightJustified(14, QLatin1Char('0')) +
                                     inf.Valor(QStringLiteral("ide/mod")).rightJustified(2, QLatin1Char('0')) +
                                     inf.Valor(QStringLiteral("ide/serie")).rightJustified(3, QLatin1Char('0')) +
                                     inf.Valor(QStringLiteral("ide/nNF")).rightJustified(9, QLatin1Char('0')) +
                                     inf.Valor(QStringLiteral("ide/tpEmis")) + inf.Valor(QStringLiteral("ide/cNF"));
            if (chave.left(43) != esperada) {
                erros << QStringLiteral("A chave de acesso não corresponde aos dados da nota.");
            }
            if (chave.right(1) != inf.Valor(QStringLiteral("ide/cDV"))) {
                erros << QStringLiteral("O dígito verificador (cDV) não corresponde à chave de acesso.");
            }
        }
        if (nota.Modelo() != cfg.Modelo) {
            erros << QStringLiteral("O modelo da nota (%1) não é o modelo configurado (%2).").arg(nota.Modelo()).arg(cfg.Modelo);
        }
        // Dates.
        const QDateTime dhEmi = nota.DataEmissao();
        if (!dhEmi.isValid()) {
            erros << QStringLiteral("Data de emissão inválida.");
        } else if (dhEmi > QDateTime::currentDateTimeUtc().addSecs(5 * 60)) {
            erros << QStringLiteral("A data de emissão está no futuro.");
        }
        const QString saida = inf.Valor(QStringLiteral("ide/dhSaiEnt"));
        if (!saida.isEmpty() && dhEmi.isValid() && LerDataHoraNFe(saida) < dhEmi) {
            erros << QStringLiteral("A data de saída/entrada é anterior à data de emissão.");
        }
        // Parties.
        const QString emitCnpj = inf.Valor(QStringLiteral("emit/CNPJ"));
        if (!emitCnpj.isEmpty() && !IsValidCNPJ(emitCnpj)) {
            erros << QStringLiteral("CNPJ do emitente inválido.");
        }
        const QString ufEmit = inf.Valor(QStringLiteral("emit/enderEmit/UF"));
        const QString ieEmit = inf.Valor(QStringLiteral("emit/IE"));
        if (!ieEmit.isEmpty() && !IsValidIE(ieEmit, ufEmit)) {
            erros << QStringLiteral("Inscrição estadual do emitente inválida.");
        }
        const QString destCnpj = inf.Valor(QStringLiteral("dest/CNPJ"));
        if (!destCnpj.isEmpty() && !IsValidCNPJ(destCnpj)) {
            erros << QStringLiteral("CNPJ do destinatário inválido.");
        }
        const QString destCpf = inf.Valor(QStringLiteral("dest/CPF"));
        if (!destCpf.isEmpty() && !IsValidCPF(destCpf)) {
            erros << QStringLiteral("CPF do destinatário inválido.");
        }
        const QString ieDest = inf.Valor(QStringLiteral("dest/IE"));
        if (!ieDest.isEmpty() && !IsValidIE(ieDest, inf.Valor(QStringLiteral("dest/enderDest/UF")))) {
            erros << QStringLiteral("Inscrição estadual do destinatário inválida.");
        }
        // Totals.
        if (const TNoXML *tot = inf.Filho(QStringLiteral("total/ICMSTot"))) {
            Currency soma, descontos;
            for (const TNoXML *det : nota.Itens()) {
                if (det->Valor(QStringLiteral("prod/indTot")) == QLatin1String("1")) {
                    soma += UEmissorNFe::Valor(*det, QStringLiteral("prod/vProd"));
                }
                descontos += UEmissorNFe::Valor(*det, QStringLiteral("prod/vDesc"));
            }
            const auto v = [tot](const char *campo) { return UEmissorNFe::Valor(*tot, QString::fromLatin1(campo)); };
            if (soma != v("vProd")) {
                erros << QStringLiteral("Total dos produtos (vProd) difere da soma dos itens.");
            }
            if (descontos != v("vDesc")) {
                erros << QStringLiteral("Total dos descontos (vDesc) difere da soma dos itens.");
            }
            for (const auto &[campo, caminho] : UEmissorNFe::TotaisDosItens()) {
                const Currency soma = UEmissorNFe::SomaItens(nota, caminho);
                const Currency total = UEmissorNFe::Valor(*tot, campo);
                if (soma != total) {
                    erros << QStringLiteral("Total %1 (%2) difere da soma dos itens (%3).")
                                 .arg(campo, total.toFixed(2), soma.toFixed(2));
                }
            }
            const Currency vNF = v("vProd") - v("vDesc") - v("vICMSDeson") + v("vST") + v("vFCPST") + v("vFrete") +
                                 v("vSeg") + v("vOutro") + v("vII") + v("vIPI") + v("vIPIDevol");
            const Currency servicos = UEmissorNFe::Valor(inf, QStringLiteral("total/ISSQNtot/vServ"));
            if (vNF + servicos != v("vNF") && vNF != v("vNF")) {
                erros << QStringLiteral("Valor total da nota (vNF) difere da soma dos totais.");
            }
            if (const TNoXML *pag = inf.Filho(QStringLiteral("pag"))) {
                Currency pago;
                for (const TNoXML *d : pag->Filhos(QStringLiteral("detPag"))) {
                    pago += UEmissorNFe::Valor(*d, QStringLiteral("vPag"));
                }
                const Currency troco = UEmissorNFe::Valor(*pag, QStringLiteral("vTroco"));
                const bool semPagamento = pag->Filhos(QStringLiteral("detPag")).size() == 1 &&
                                          pag->Valor(QStringLiteral("detPag/tPag")) == QLatin1String("90");
                if (!semPagamento && pago - troco != v("vNF")) {
                    erros << QStringLiteral("Soma dos pagamentos menos o troco difere do valor da nota.");
                }
            }
        } else {
            erros << QStringLiteral("A nota não traz os totais.");
        }
    }
    Erros = erros.join(QStringLiteral("\r\n"));
    return erros.isEmpty();
}

bool TEmissorNFe::ValidarRegrasdeNegocios(QString &Erros)
{
    return ValidarRegrasNFe(m_componente, Erros);
}

TReturnList<QString> TEmissorNFe::GetXMLsPeriodo(const QDate &aInicio, const QDate &aFim)
{
    TReturnList<QString> r;
    r.Value = std::make_shared<QList<QString>>();
    const QString base = m_componente.Configuracoes.PastaEnviadas + QLatin1Char('/') + UEmissorNFe::CnpjPasta() +
                         QLatin1Char('/');
    QDate mes(aInicio.year(), aInicio.month(), 1);
    const QDate ate(aFim.year(), aFim.month(), 1);
    while (mes <= ate) {
        for (const char *modelo : {"NFe", "NFCe", "MDFe"}) {
            const QString pasta = base + QString::fromLatin1(modelo) + QLatin1Char('/') + mes.toString(QStringLiteral("yyyyMM")) +
                                  QLatin1Char('/');
            if (QFileInfo(pasta).isDir()) {
                r.Value->append(pasta);
            }
        }
        mes = mes.addMonths(1);
    }
    r.HasError = r.Value->isEmpty();
    return r;
}

void TEmissorNFe::StatusChange(TStatusNFe status)
{
    if (status == TStatusNFe::Ocioso) {
        HideStatus();
        return;
    }
    const QString texto = TextoStatusNFe(status);
    if (!texto.isEmpty()) {
        ShowStatus(QStringLiteral("NFe"), texto);
    }
}

TEmissorNFe::TFormaNFCe TEmissorNFe::FormaNFCe(int fabricante, TFormaNFCe anterior)
{
    switch (fabricante) {
    case 0:
    case 3:
        return TFormaNFCe::Nenhuma;
    case 1:
    case 4:
    case 5:
    case 7:
    case 8:
        return TFormaNFCe::Bobina;
    case 2:
    case 6:
        return TFormaNFCe::Pagina;
    default:
        return anterior;
    }
}

void TEmissorNFe::ImprimirUniDANFE(const QString &arquivo)
{
    TConfigIni *ini = TConfigIni::GetInstance();
    const QString programa = ini && ini->NFE() ? ini->NFE()->CaminhoUniDANFE() : QString();
    if (programa.isEmpty() || !QFileInfo(programa).isFile() || !QFileInfo::exists(arquivo)) {
        return;
    }
    // The program and its one argument, without a shell: a file name cannot become a command.
    QProcess::startDetached(programa, {QStringLiteral("a=") + arquivo});
}

bool TEmissorNFe::GarantirNota()
{
    if (!m_componente.NotasFiscais.isEmpty()) {
        return true;
    }
    ShowMessageBox(QStringLiteral("O arquivo XML não foi encontrado.\rPor favor localize o arquivo manualmente."),
                   QStringLiteral("DANFE"), MsgFlags::Information);
    const QString arquivo =
        UEmissorNFe::s_selecionar
            ? UEmissorNFe::s_selecionar(QStringLiteral("Selecione a NFE"), QStringLiteral("*-nfe.XML"),
                                        QStringLiteral("Arquivos NFE (*-nfe.XML)|*-nfe.XML|Arquivos XML (*.XML)|*.XML|"
                                                       "Todos os Arquivos (*.*)|*.*"))
            : QString();
    if (arquivo.isEmpty()) {
        return false;
    }
    const TReturnBoolean r = LerArquivoXML(arquivo);
    if (r.HasError) {
        ShowMessageBox(r.Mensage, QStringLiteral("DANFE"), MsgFlags::Information);
        return false;
    }
    return true;
}

bool TEmissorNFe::GarantirEvento()
{
    if (!m_componente.Eventos.isEmpty()) {
        return true;
    }
    const QString arquivo =
        UEmissorNFe::s_selecionar
            ? UEmissorNFe::s_selecionar(QStringLiteral("Selecione o Evento"), QStringLiteral("*.XML"),
                                        QStringLiteral("Arquivos XML (*.XML)|*.XML|Todos os Arquivos (*.*)|*.*"))
            : QString();
    if (arquivo.isEmpty()) {
        return false;
    }
    const TReturnBoolean r = LerArquivoEvento(arquivo);
    if (r.HasError) {
        ShowMessageBox(r.Mensage, QStringLiteral("DANFE"), MsgFlags::Information);
        return false;
    }
    return true;
}

void TEmissorNFe::Imprimir()
{
    ImprimirForma(0);
}

void TEmissorNFe::ImprimirCancelado()
{
    ImprimirForma(1);
}

void TEmissorNFe::ImprimirCCE()
{
    ImprimirForma(2);
}

void TEmissorNFe::ImprimirForma(int qual)
{
    try {
        TConfigIni *ini = TConfigIni::GetInstance();
        if (ini && ini->NFE() && ini->NFE()->UsarUniDANFE()) {
            ImprimirUniDANFE(qual == 0 ? UEmissorNFe::s_arquivoXML : UEmissorNFe::s_arquivoEvento);
            return;
        }
        TDestinoDANFE destino;
        if (m_componente.Configuracoes.Modelo == 55) {
            destino.Forma = TDestinoDANFE::TForma::A4;
        } else {
            const int fabricante = ini && ini->MiniImpressora() ? ini->MiniImpressora()->Fabricante() : 3;
            UEmissorNFe::s_formaNFCe = FormaNFCe(fabricante, UEmissorNFe::s_formaNFCe);
            switch (UEmissorNFe::s_formaNFCe) {
            case TFormaNFCe::Nenhuma:
                return;
            case TFormaNFCe::Bobina:
                destino.Forma = TDestinoDANFE::TForma::Bobina;
                break;
            case TFormaNFCe::Pagina:
                destino.Forma = TDestinoDANFE::TForma::NFCe80mm;
                destino.Impressora = ini->MiniImpressora()->Impressora();
                break;
            }
            destino.Previsualizar = ini && ini->PreVisualizarCFeNFCe();
        }
        bCarregarLogo = false;
        if (!GarantirNota()) {
            return;
        }
        if (qual != 0 && !GarantirEvento()) {
            return;
        }
        const TDocumentoDANFE doc{&m_componente.NotasFiscais.first(),
                                  qual == 2 && !m_componente.Eventos.isEmpty() ? &m_componente.Eventos.first() : nullptr,
                                  qual == 1};
        ImprimirDANFE(doc, destino);
    } catch (const std::exception &) {
        ShowMessageBox(QStringLiteral("Erro ao imprimir, por favor verifique a impressora."), QStringLiteral("NFe"),
                       MsgFlags::Error);
    }
}

TReturnBoolean TEmissorNFe::EnviarEmail(const QString &xml, const QString &email)
{
    TReturnBoolean r;
    if (!xml.isEmpty()) {
        const TReturnBoolean lido = LerArquivoXML(xml);
        if (lido.HasError) {
            return lido;
        }
    } else if (m_componente.NotasFiscais.isEmpty()) {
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
    const TNotaNFe &nota = m_componente.NotasFiscais.first();
    const QString numero = QString::number(nota.Numero());
    const QString texto = QStringLiteral("Segue em anexo a nota fiscal eletrônica NF: ") + numero +
                          QStringLiteral(" Chave de Acesso: ") + nota.Chave();
    const QString assunto = Empresa.RazaoSocial + QStringLiteral(" - Nota Fiscal NF: ") + numero;
    TDestinoDANFE destino;
    destino.Forma = c.Modelo == 55 ? TDestinoDANFE::TForma::A4 : TDestinoDANFE::TForma::NFCe80mm;
    bCarregarLogo = false;
    const QByteArray pdf = GerarPDFDANFE(TDocumentoDANFE{&nota, nullptr, false}, destino.Forma);
    QList<TAnexoEmail> anexos;
    anexos << TAnexoEmail{nota.Chave() + QStringLiteral("-nfe.xml"), QByteArrayLiteral("application/xml"),
                          nota.Gravar(c.RemoverAcentos)};
    if (pdf.isEmpty()) {
        r.Mensage = QStringLiteral("Não foi possível gerar o PDF do DANFE.");
        return r;
    }
    anexos << TAnexoEmail{nota.Chave() + QStringLiteral(".pdf"), QByteArrayLiteral("application/pdf"), pdf};
    TConfigEmail cfg;
    cfg.Servidor = c.ServidorSMTP;
    cfg.Porta = c.PortaEmail;
    cfg.Usuario = c.UsuarioEmail;
    cfg.Senha = c.SenhaEmail;
    cfg.EmailRemetente = c.EmailRemetente;
    cfg.NomeRemetente = c.NomeRemetente;
    cfg.ArquivoCA = c.ArquivoCAEmail;
    StatusChange(TStatusNFe::EnviandoEmail);
    const TReturnBoolean enviado = EnviarEmailSMTP(cfg, email.trimmed(), assunto, texto, anexos);
    StatusChange(TStatusNFe::Ocioso);
    if (enviado.HasError) {
        r.Mensage = enviado.Mensage;
        return r;
    }
    r.HasError = false;
    r.Value = true;
    return r;
}

void TEmissorNFe::SetServicoWeb(std::shared_ptr<IServicoWebNFe> servico)
{
    UEmissorNFe::s_servico = std::move(servico);
}

TReturnBoolean TEmissorNFe::ConfirmaDestNFe(const QString &chave)
{
    TReturnBoolean r;
    r.Mensage = QStringLiteral("Erro desconhecido");
    m_componente.Eventos.clear();
    TEventoNFe e;
    e.cOrgao = 91;
    e.tpAmb = m_componente.Configuracoes.Ambiente;
    e.CNPJ = UEmissorNFe::CnpjPasta();
    e.chNFe = chave;
    e.dhEvento = QDateTime::currentDateTime();
    e.tpEvento = TTipoEventoNFe::Ciencia;
    e.nSeqEvento = 1;
    m_componente.Eventos << e;
    if (!UEmissorNFe::s_servico) {
        r.Mensage = QStringLiteral("O serviço web da NFe não está disponível.");
        return r;
    }
    const QByteArray envEvento = GravarEnvEvento({e}, 1);
    const QString schema = ConferirSchemaEvento(envEvento, m_componente.Configuracoes.PastaSchemas);
    if (!schema.isEmpty()) {
        r.Mensage = schema;
        return r;
    }
    StatusChange(TStatusNFe::Evento);
    QString erro;
    const std::optional<QByteArray> resposta =
        UEmissorNFe::s_servico->RecepcaoEvento(m_componente.Configuracoes, envEvento, erro);
    StatusChange(TStatusNFe::Ocioso);
    if (!resposta) {
        return r;
    }
    const std::optional<TRetornoNFe> ret = TRetornoNFe::Ler(*resposta);
    if (!ret || ret->Eventos.isEmpty()) {
        return r;
    }
    const TRetEventoNFe &ev = ret->Eventos.first();
    m_componente.Eventos.first().Retorno = ev;
    r.Value = ev.cStat == QLatin1String("135");
    r.HasError = !r.Value;
    r.Mensage = ev.xMotivo;
    return r;
}

TReturnString TEmissorNFe::DownloadNFe(const QString &chave)
{
    TReturnString r;
    r.Mensage = QStringLiteral("Erro desconhecido");
    const TValidaChaveNFe valida(chave);
    if (!valida.GetResultado().Value) {
        r.Mensage = valida.GetResultado().Mensage;
        return r;
    }
    if (!UEmissorNFe::s_servico) {
        r.Mensage = QStringLiteral("O serviço web da NFe não está disponível.");
        return r;
    }
    TNoXML dist(QStringLiteral("distDFeInt"));
    dist.Atributo(QStringLiteral("xmlns"), NamespaceNFe);
    dist.Atributo(QStringLiteral("versao"), QStringLiteral("1.01"));
    dist.Campo(QStringLiteral("tpAmb"), m_componente.Configuracoes.Ambiente)
        .Campo(QStringLiteral("cUFAutor"), valida.UF().toInt())
        .Campo(UEmissorNFe::CnpjPasta().size() == 11 ? QStringLiteral("CPF") : QStringLiteral("CNPJ"),
               UEmissorNFe::CnpjPasta());
    dist.Grupo(QStringLiteral("consChNFe")).Campo(QStringLiteral("chNFe"), chave.trimmed().toUpper());
    QString erro;
    const std::optional<QByteArray> resposta =
        UEmissorNFe::s_servico->DistribuicaoDFe(m_componente.Configuracoes, ::GravarXML(dist), erro);
    if (!resposta) {
        r.Mensage = erro;
        return r;
    }
    const std::optional<TRetornoNFe> ret = TRetornoNFe::Ler(*resposta, &erro);
    if (!ret) {
        r.Mensage = erro;
        return r;
    }
    if (!ret->Documentos.isEmpty()) {
        r.HasError = false;
        r.Value = QString::fromUtf8(ret->Documentos.first().xml);
        r.Mensage = ret->xMotivo;
        return r;
    }
    r.Mensage = ret->xMotivo;
    if (ret->cStat == QLatin1String("137")) {
        r.Mensage += QStringLiteral(", aguarde a Sefaz liberar o documento para download.");
    }
    return r;
}
