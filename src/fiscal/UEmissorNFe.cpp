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
#include "fiscal/UFluxoEnvio.h"
#include "fiscal/USchemasNFe.h"
#include "fiscal/UTrocaArquivosNFe.h"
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
    static const QStringList ufs = {
        QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AP"), QStringLiteral("AM"), QStringLiteral("BA"),
        QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"), QStringLiteral("GO"), QStringLiteral("MA"),
        QStringLiteral("MT"), QStringLiteral("MS"), QStringLiteral("MG"), QStringLiteral("PA"), QStringLiteral("PB"),
        QStringLiteral("PR"), QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("RJ"), QStringLiteral("RN"),
        QStringLiteral("RS"), QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("SC"), QStringLiteral("SP"),
        QStringLiteral("SE"), QStringLiteral("TO")};
    return ufs;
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
    FluxoEnvio::Configurar(c, conector, uf, PastaSchemasNFe(conector), tipoOperacao);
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
    const QString cnpj = FluxoEnvio::CnpjPasta();
    if (base.isEmpty() || cnpj.isEmpty()) {
        r.Mensage = QStringLiteral("Informe a pasta de notas enviadas e o CNPJ da empresa.");
        return r;
    }
    const QString sufixo = TipoXML == txNFe            ? QStringLiteral("-nfe.xml")
                           : TipoXML == txCancelamento ? QStringLiteral("-eve-canc.xml")
                                                       : QStringLiteral("-eve-cce.xml");
    const QString caminho = base + QLatin1Char('/') + cnpj + QLatin1Char('/') + pastaModelo + QLatin1Char('/') +
                            QStringLiteral("20") + chave.mid(2, 2) + chave.mid(4, 2) + QLatin1Char('/') + chave +
                            sufixo;
    if (!FluxoEnvio::Dentro(base, caminho)) {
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

TNotaNFe *TEmissorNFe::NotaParaVerificar(TReturnBoolean &r)
{
    if (m_componente.NotasFiscais.size() != 1) {
        r.Mensage = QStringLiteral("Informe uma NFe para verificar");
        return nullptr;
    }
    TNotaNFe &nota = m_componente.NotasFiscais.first();
    if (!TrocaArquivosNFe::ChaveValida(nota.Chave())) {
        r.Mensage = QStringLiteral("A chave de acesso da NF-e é inválida.");
        return nullptr;
    }
    return &nota;
}

bool TEmissorNFe::GravarAtomico(const QString &arquivo, const QByteArray &dados, QString *erro)
{
    return FluxoEnvio::GravarAtomico(arquivo, dados, erro);
}

TReturnBoolean TEmissorNFe::Enviar(int ALote, bool Imprimir, bool Sincrono)
{
    Q_UNUSED(Imprimir);
    TReturnBoolean r;
    r.Mensage = QStringLiteral("Erro desconhecido");
    MensagemUltimoEnvio.clear();
    m_naoEnviada = false;
    if (m_componente.NotasFiscais.isEmpty()) {
        r.Mensage = QStringLiteral("Nenhuma NFe carregada para envio.");
        return r;
    }
    TNotaNFe &nota = m_componente.NotasFiscais.first();
    if (nota.Versao() != QLatin1String("4.00")) {
        // The authorities take only layout 4.00.
        r.Mensage =
            QStringLiteral("A NFe está no leiaute %1, que a SEFAZ não aceita mais; gere a nota no leiaute 4.00.")
                .arg(nota.Versao());
        return r;
    }

    // The note as the send flow sees it.
    class TTipoNFe final : public TTipoEnvioDocumento<TNotaNFe, TSituacaoNFe>
    {
    public:
        TTipoNFe(TEmissorNFe &e, TNotaNFe &nota, int lote, bool sincrono)
            : TTipoEnvioDocumento(nota, e.m_conexao), m_e(e), m_lote(lote), m_sincrono(sincrono)
        {
        }
        const TTextosEnvio &Textos() const override
        {
            static const TTextosEnvio t = TTextosEnvio::De(QStringLiteral("NFe"), true, QStringLiteral("a nota"));
            return t;
        }
        TReturnString CaminhoPendente() override { return m_e.GetCaminhoPendente(Chave()); }
        QString Conferir() override
        {
            TComponenteNFe conferida;
            conferida.Configuracoes = m_e.m_componente.Configuracoes;
            conferida.NotasFiscais << m_documento;
            QString erros;
            return ValidarRegrasNFe(conferida, erros) ? QString() : erros;
        }
        QByteArray Bytes() override { return m_e.BytesNota(); }
        bool Definitivo(const QString &cStat) const override { return UEmissorNFe::Definitivo(cStat); }
        void Etapa(TEtapaEnvio etapa) override
        {
            static const TStatusNFe status[] = {TStatusNFe::Ocioso, TStatusNFe::Consultando, TStatusNFe::Enviando};
            m_e.StatusChange(status[int(etapa)]);
        }
        void Anotar(const TRespostaEnvio &s) override
        {
            // Another key's status code says nothing of this note.
            m_e.AnotarCStatNota(Chave(), s.ComProtocolo && s.chProtocolo.trimmed() != Chave() ? QString() : s.cStat);
        }

    protected:
        TSituacaoNFe TransmitirPeloCanal(const QByteArray &xml) override
        {
            const TSituacaoNFe s = m_e.TransmitirNota(m_documento, xml, m_lote, m_sincrono);
            m_e.MensagemUltimoEnvio = s.xMotivo;
            m_e.m_naoEnviada = s.NaoEnviada;
            return s;
        }
        TSituacaoNFe ConsultarPeloCanal() override { return m_e.ConsultarSituacao(Chave()); }
        bool GravarArquivo() override { return m_e.GravarXML(QString()); }

    private:
        TEmissorNFe &m_e;
        const int m_lote;
        const bool m_sincrono;
    };

    TTipoNFe tipo(*this, nota, ALote, Sincrono);
    return FluxoEnvio::Enviar(tipo);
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
           FluxoEnvio::EnvioPendente(m_conexao, chave).has_value();
}

void TEmissorNFe::EsquecerEnvio(const QString &chave)
{
    const TReturnString pendente = GetCaminhoPendente(chave);
    if (!pendente.HasError) {
        QFile::remove(pendente.Value);
    }
    FluxoEnvio::ApagarEnvio(m_conexao, chave);
}

void TEmissorNFe::EncerrarEnvio(TConexao &conexao, const QString &chave)
{
    FluxoEnvio::EncerrarEnvio(conexao, chave);
}

bool TEmissorNFe::GuardarEnvio(const QString &chave, const QByteArray &xml, QString *erro)
{
    const TReturnString pendente = GetCaminhoPendente(chave);
    if (pendente.HasError) {
        if (erro) {
            *erro = pendente.Mensage;
        }
        return false;
    }
    return FluxoEnvio::GravarAtomico(pendente.Value, xml, erro) && FluxoEnvio::GravarEnvio(m_conexao, chave, xml, erro);
}

QByteArray TEmissorNFe::EnvioGuardado(const QString &chave)
{
    const std::optional<QByteArray> doBanco = FluxoEnvio::EnvioPendente(m_conexao, chave);
    if (doBanco && !doBanco->isEmpty()) {
        return doBanco->left(TamanhoMaximoXML + 1);
    }
    const TReturnString pendente = GetCaminhoPendente(chave);
    return pendente.HasError ? QByteArray() : FluxoEnvio::LerLimitado(pendente.Value);
}

bool TEmissorNFe::ProtocoloDaChave(const std::optional<TProtNFe> &protocolo, const QString &chave)
{
    return protocolo && FluxoEnvio::ProtocoloAutoriza(protocolo->chNFe, protocolo->nProt, protocolo->cStat, chave);
}

bool TEmissorNFe::AutorizadaPelaChave(const QString &chave) const
{
    if (m_componente.NotasFiscais.isEmpty()) {
        return false;
    }
    const TNotaNFe &nota = m_componente.NotasFiscais.first();
    return nota.Chave() == chave && ProtocoloDaChave(nota.Protocolo, chave);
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
    const std::optional<TNotaNFe> nota = TNotaNFe::Ler(FluxoEnvio::LerLimitado(fileName));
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

TReturnBoolean TEmissorNFe::AssinarNota()
{
    TReturnBoolean r;
    r.Mensage = QStringLiteral("Este emissor não emite a NFC-e em contingência off-line.");
    return r;
}

QByteArray TEmissorNFe::BytesNota()
{
    if (m_componente.NotasFiscais.isEmpty()) {
        return {};
    }
    // The bytes signed in memory, as they are; a note not signed here is written now.
    const TNotaNFe &nota = m_componente.NotasFiscais.first();
    return !nota.Assinado.isEmpty() ? nota.Assinado : nota.GravarNFe(m_componente.Configuracoes.RemoverAcentos);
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
    const std::optional<TEventoNFe> evento = TEventoNFe::Ler(FluxoEnvio::LerLimitado(fileName));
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
    const TReturnString c = GetCaminhoXML(TipoEvento == TTipoEventoNFe::CCe ? txCCe : txCancelamento,
                                          m_componente.NotasFiscais.first().Chave(), QString());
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
        const QString xsd =
            nota.Versao() == QLatin1String("3.10") ? QStringLiteral("nfe_v3.10.xsd") : QStringLiteral("nfe_v4.00.xsd");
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
        // The numeric code is never the note's number nor a run the authority refuses (MOC rule
        // B03-10, rejection 897), and an NFC-e carries no IPI group (rule O01-10, rejection 742).
        const QString cNF = inf.Valor(QStringLiteral("ide/cNF"));
        if (!CodigoNumericoAceito(cNF, inf.Valor(QStringLiteral("ide/nNF")).toLongLong())) {
            erros << QStringLiteral("Código numérico da chave (cNF) \"%1\" recusado pela SEFAZ: igual ao número "
                                    "da nota ou uma sequência (rejeição 897).")
                         .arg(cNF);
        }
        if (nota.Modelo() == 65) {
            for (const TNoXML *det : nota.Itens()) {
                if (det->Filho(QStringLiteral("imposto/IPI"))) {
                    erros << QStringLiteral("Item %1: NFC-e com grupo do IPI (rejeição 742).")
                                 .arg(det->ValorAtributo(QStringLiteral("nItem")));
                }
            }
        }
        if (nota.Modelo() != cfg.Modelo) {
            erros << QStringLiteral("O modelo da nota (%1) não é o modelo configurado (%2).")
                         .arg(nota.Modelo())
                         .arg(cfg.Modelo);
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
    const QString base =
        m_componente.Configuracoes.PastaEnviadas + QLatin1Char('/') + FluxoEnvio::CnpjPasta() + QLatin1Char('/');
    QDate mes(aInicio.year(), aInicio.month(), 1);
    const QDate ate(aFim.year(), aFim.month(), 1);
    while (mes <= ate) {
        for (const char *modelo : {"NFe", "NFCe", "MDFe"}) {
            const QString pasta = base + QString::fromLatin1(modelo) + QLatin1Char('/') +
                                  mes.toString(QStringLiteral("yyyyMM")) + QLatin1Char('/');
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
        const TDocumentoDANFE doc{
            &m_componente.NotasFiscais.first(),
            qual == 2 && !m_componente.Eventos.isEmpty() ? &m_componente.Eventos.first() : nullptr, qual == 1};
        ImprimirDANFE(doc, destino);
    } catch (const std::exception &) {
        ShowMessageBox(QStringLiteral("Erro ao imprimir, por favor verifique a impressora."), QStringLiteral("NFe"),
                       MsgFlags::Error);
    }
}

TReturnBoolean TEmissorNFe::EnviarEmail(const QString &xml, const QString &email)
{
    const TConfiguracaoNFe &c = m_componente.Configuracoes;
    const auto montar = [&]() {
        const TNotaNFe &nota = m_componente.NotasFiscais.first();
        const QString numero = QString::number(nota.Numero());
        FluxoEnvio::TEmailDocumento m{Empresa.RazaoSocial + QStringLiteral(" - Nota Fiscal NF: ") + numero,
                                      QStringLiteral("Segue em anexo a nota fiscal eletrônica NF: ") + numero +
                                          QStringLiteral(" Chave de Acesso: ") + nota.Chave(),
                                      {}};
        bCarregarLogo = false;
        const QByteArray pdf =
            GerarPDFDANFE(TDocumentoDANFE{&nota, nullptr, false},
                          c.Modelo == 55 ? TDestinoDANFE::TForma::A4 : TDestinoDANFE::TForma::NFCe80mm);
        if (!pdf.isEmpty()) {
            m.Anexos = {TAnexoEmail{nota.Chave() + QStringLiteral("-nfe.xml"), QByteArrayLiteral("application/xml"),
                                    nota.Gravar(c.RemoverAcentos)},
                        TAnexoEmail{nota.Chave() + QStringLiteral(".pdf"), QByteArrayLiteral("application/pdf"), pdf}};
        }
        return m;
    };
    return FluxoEnvio::EnviarEmail(
        c, xml, email, [this](const QString &arquivo) { return LerArquivoXML(arquivo); },
        [this] { return !m_componente.NotasFiscais.isEmpty(); }, montar,
        QStringLiteral("Não foi possível gerar o PDF do DANFE."),
        [this](bool mostrar) { StatusChange(mostrar ? TStatusNFe::EnviandoEmail : TStatusNFe::Ocioso); });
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
    e.CNPJ = FluxoEnvio::CnpjPasta();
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
        .Campo(FluxoEnvio::CnpjPasta().size() == 11 ? QStringLiteral("CPF") : QStringLiteral("CNPJ"),
               FluxoEnvio::CnpjPasta());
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
