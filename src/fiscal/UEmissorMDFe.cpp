#include "fiscal/UEmissorMDFe.h"

#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UMensagens.h"
#include "core/UValidadores.h"
#include "core/ufrmStatus.h"
#include "fiscal/UDAMDFE.h"
#include "fiscal/UFluxoEnvio.h"
#include "fiscal/UTrocaArquivosNFe.h"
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
    // The sends without a definite answer are kept in this connection's database.
    s_instancia->m_conexao = conector.ConnectionName();
    TConfiguracaoNFe &c = s_instancia->m_componente.Configuracoes;
    FluxoEnvio::Configurar(c, conector, uf, PastaSchemasMDFe(conector), tipoOperacao);
    c.Modelo = 58;
    c.Versao = VersaoMDFe;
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
    const QString cnpj = FluxoEnvio::CnpjPasta();
    if (base.isEmpty() || cnpj.isEmpty()) {
        r.Mensage = QStringLiteral("Informe a pasta de enviadas e o CNPJ da empresa.");
        return r;
    }
    const QString sufixo = TipoXML == TTipoXMLMDFe::txMDFe           ? QStringLiteral("-mdfe.xml")
                           : TipoXML == TTipoXMLMDFe::txCancelamento ? QStringLiteral("-eve-canc.xml")
                                                                     : QStringLiteral("-eve-ence.xml");
    const QString caminho = base + QLatin1Char('/') + cnpj + QStringLiteral("/MDFe/20") + chave.mid(2, 2) +
                            chave.mid(4, 2) + QLatin1Char('/') + chave + sufixo;
    if (!FluxoEnvio::Dentro(base, caminho)) {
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
    return (!p.HasError && QFileInfo::exists(p.Value)) || FluxoEnvio::EnvioPendente(m_conexao, chave).has_value();
}

void TEmissorMDFe::EsquecerEnvio(const QString &chave)
{
    const TReturnString p = CaminhoPendente(chave);
    if (!p.HasError) {
        QFile::remove(p.Value);
    }
    FluxoEnvio::ApagarEnvio(m_conexao, chave);
}

void TEmissorMDFe::EncerrarEnvio(TConexao &conexao, const QString &chave)
{
    FluxoEnvio::EncerrarEnvio(conexao, chave);
}

bool TEmissorMDFe::AutorizadoPelaChave(const QString &chave) const
{
    if (m_componente.Manifestos.isEmpty()) {
        return false;
    }
    const TManifestoMDFe &m = m_componente.Manifestos.first();
    return m.Chave() == chave && m.Protocolo &&
           FluxoEnvio::ProtocoloAutoriza(m.Protocolo->chMDFe, m.Protocolo->nProt, m.Protocolo->cStat, chave);
}

TManifestoMDFe *TEmissorMDFe::ManifestoParaVerificar(TReturnBoolean &r)
{
    if (m_componente.Manifestos.size() != 1) {
        r.Mensage = QStringLiteral("Informe um MDFe para verificar");
        return nullptr;
    }
    TManifestoMDFe &m = m_componente.Manifestos.first();
    if (!TrocaArquivosNFe::ChaveMDFeValida(m.Chave())) {
        r.Mensage = QStringLiteral("A chave de acesso do MDF-e é inválida.");
        return nullptr;
    }
    return &m;
}

TReturnBoolean TEmissorMDFe::EnviarPorTroca(int ALote, const TTrocaEnvio &troca)
{
    TReturnBoolean r;
    r.Clear();
    if (m_componente.Manifestos.isEmpty()) {
        r.Mensage = QStringLiteral("Adicione no mínimo um MDF-e");
        return r;
    }
    if (!TrocaArquivosNFe::ChaveMDFeValida(m_componente.Manifestos.first().Chave())) {
        r.Mensage = QStringLiteral("A chave de acesso do MDF-e é inválida.");
        return r;
    }
    if (!troca.Ocupar(r.Mensage)) {
        return r;
    }
    TOcupacaoTrocaNFe ocupacao(*troca.Ocupado);
    *troca.Transmitiu = false;
    troca.TextoEnvio->clear();
    // The pending file, the question before a second send and its outcome are the common flow's.
    r = TEmissorMDFe::Enviar(ALote, false);
    if (!r.HasError) {
        troca.Autorizado(r);
    } else if (*troca.Transmitiu) {
        r.Mensage = *troca.TextoEnvio;
    }
    return r;
}

QString TEmissorMDFe::RecusaPedidoEvento(bool cancelamento, const QString &justificativa, int UF, int Cidade)
{
    if (m_componente.Manifestos.size() != 1) {
        return cancelamento ? QStringLiteral("Informe um MDFe para cancelamento")
                            : QStringLiteral("Informe um MDFe para encerramento");
    }
    if (cancelamento) {
        // The layout's xJust holds 15 to 255 characters: anything else would only be refused.
        if (justificativa.size() < 15 || justificativa.size() > 255) {
            return QStringLiteral("O motivo para cancelamento da MDFe deve ter no mínimo 15 caracteres e no "
                                  "máximo 255 caracteres.");
        }
    } else if (UF <= 10) {
        return QStringLiteral("Informe o UF de encerramento.");
    } else if (Cidade <= 1099999) {
        return QStringLiteral("Informe a Cidade de encerramento.");
    }
    return {};
}

QString TEmissorMDFe::RecusaManifestoEvento(bool comProtocolo)
{
    const TManifestoMDFe &m = m_componente.Manifestos.first();
    const QString nProt = m.Protocolo ? m.Protocolo->nProt.trimmed() : QString();
    if (!TrocaArquivosNFe::ChaveMDFeValida(m.Chave())) {
        return QStringLiteral("A chave de acesso do MDF-e é inválida.");
    }
    if (TrocaArquivosNFe::CnpjLimpo(Empresa.CNPJ).isEmpty()) {
        return QStringLiteral("O CNPJ da empresa é inválido.");
    }
    if (comProtocolo && (!TrocaArquivosNFe::SoDigitos(nProt) || nProt.size() > 20)) {
        return QStringLiteral("O MDFe não tem o protocolo de autorização.");
    }
    return {};
}

bool TEmissorMDFe::GravarAtomico(const QString &arquivo, const QByteArray &dados, QString *erro)
{
    return FluxoEnvio::GravarAtomico(arquivo, dados, erro);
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
    const std::optional<TManifestoMDFe> m = TManifestoMDFe::Ler(FluxoEnvio::LerLimitado(fileName));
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
    const QByteArray xml = FluxoEnvio::LerLimitado(fileName);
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

    // The manifest as the send flow sees it.
    class TTipoMDFe final : public TTipoEnvioDocumento<TManifestoMDFe, TSituacaoMDFe>
    {
    public:
        TTipoMDFe(TEmissorMDFe &e, TManifestoMDFe &m, int lote, bool imprimir)
            : TTipoEnvioDocumento(m, e.m_conexao), m_e(e), m_lote(lote), m_imprimir(imprimir)
        {
        }
        const TTextosEnvio &Textos() const override
        {
            static const TTextosEnvio t =
                TTextosEnvio::De(QStringLiteral("MDFe"), false, QStringLiteral("o manifesto"));
            return t;
        }
        TReturnString CaminhoPendente() override { return m_e.CaminhoPendente(Chave()); }
        // The protocol goes with the bytes that were sent, never with a rebuilt manifest.
        bool ExigeGuardado() const override { return true; }
        QString Conferir() override
        {
            TComponenteMDFe conferido;
            conferido.Configuracoes = m_e.m_componente.Configuracoes;
            conferido.Manifestos = {m_documento};
            QString erros;
            return ValidarRegrasMDFe(conferido, erros) ? QString() : erros;
        }
        QByteArray Bytes() override
        {
            m_documento.Protocolo.reset();
            return m_documento.GravarMDFe(m_e.m_componente.Configuracoes.RemoverAcentos);
        }
        bool Definitivo(const QString &cStat) const override { return UEmissorMDFe_Definitivo(cStat); }
        void Etapa(TEtapaEnvio etapa) override
        {
            // The status window's lines: hidden, asking, sending.
            static const int linha[] = {0, 4, 2};
            m_e.StatusChange(linha[int(etapa)]);
        }
        void Autorizado() override
        {
            if (m_imprimir) {
                m_e.Imprimir();
            }
        }

    protected:
        TSituacaoMDFe TransmitirPeloCanal(const QByteArray &xml) override
        {
            return m_e.TransmitirMDFe(m_documento, xml, m_lote);
        }
        TSituacaoMDFe ConsultarPeloCanal() override { return m_e.ConsultarSituacao(Chave()); }
        bool GravarArquivo() override { return m_e.GravarXML(QString()); }

    private:
        TEmissorMDFe &m_e;
        const int m_lote;
        const bool m_imprimir;
    };

    TTipoMDFe tipo(*this, m_componente.Manifestos.first(), ALote, Imprimir);
    return FluxoEnvio::Enviar(tipo);
}

TReturnBoolean TEmissorMDFe::EnviarEmail(const QString &xml, const QString &email)
{
    const TConfiguracaoNFe &c = m_componente.Configuracoes;
    const auto montar = [&]() {
        const TManifestoMDFe &manifesto = m_componente.Manifestos.first();
        const QString numero = QString::number(manifesto.Numero());
        FluxoEnvio::TEmailDocumento m{Empresa.RazaoSocial + QStringLiteral(" - Manifesto Eletrônico MDF: ") + numero,
                                      QStringLiteral("Segue em anexo o manifesto eletrônica MDF: ") + numero +
                                          QStringLiteral(" Chave de Acesso: ") + manifesto.Chave(),
                                      {}};
        const QByteArray pdf = GerarPDFDAMDFE(manifesto);
        if (!pdf.isEmpty()) {
            m.Anexos = {
                TAnexoEmail{manifesto.Chave() + QStringLiteral("-mdfe.xml"), QByteArrayLiteral("application/xml"),
                            manifesto.Gravar(c.RemoverAcentos)},
                TAnexoEmail{manifesto.Chave() + QStringLiteral(".pdf"), QByteArrayLiteral("application/pdf"), pdf}};
        }
        return m;
    };
    return FluxoEnvio::EnviarEmail(
        c, xml, email, [this](const QString &arquivo) { return LerArquivoXML(arquivo); },
        [this] { return !m_componente.Manifestos.isEmpty(); }, montar,
        QStringLiteral("Não foi possível gerar o PDF do DAMDFE."),
        [this](bool mostrar) { StatusChange(mostrar ? 6 : 0); });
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
