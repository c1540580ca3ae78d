#include "devices/USatIntegrador.h"

#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/TextHelpers.h"
#include "devices/CFe.h"
#include "devices/Dto.SAT.h"
#include "devices/UIntegrador.h"

#include <QFile>

namespace USatIntegrador {

const QString &SemResposta()
{
    static const QString texto = QStringLiteral("Sem resposta do Integrador.");
    return texto;
}

int Numero(const QStringList &c, int i)
{
    if (i >= c.size()) {
        throw Exception(QStringLiteral("a resposta não tem o campo %1.").arg(i));
    }
    return TextToInteger(c[i]);
}

QString Campo(const QStringList &c, int i)
{
    if (i >= c.size()) {
        throw Exception(QStringLiteral("a resposta não tem o campo %1.").arg(i));
    }
    return c[i];
}

// The MF-e takes its texts without accents: the letters are mapped in the document's fields
// before it is written, so "&", "<" and "º" stay as typed and the writer escapes them (a pass
// over the written XML would also touch its markup and entities).
void SemAcentos(TCFe &cfe)
{
    const auto mapear = [](QString &t) { t = RemoveAccents(t); };
    mapear(cfe.Dest.xNome);
    for (QString *t :
         {&cfe.Entrega.xLgr, &cfe.Entrega.nro, &cfe.Entrega.xCpl, &cfe.Entrega.xBairro, &cfe.Entrega.xMun}) {
        mapear(*t);
    }
    for (TCFeDet &d : cfe.Det) {
        mapear(d.Prod.cProd);
        mapear(d.Prod.xProd);
        mapear(d.Prod.uCom);
        mapear(d.infAdProd);
        for (TCFeObsFiscoDet &o : d.Prod.obsFiscoDet) {
            mapear(o.xCampoDet);
            mapear(o.xTextoDet);
        }
    }
    mapear(cfe.InfAdic.infCpl);
}

std::unique_ptr<TResposta> Vazia(const QStringList &c)
{
    return std::make_unique<TResposta>(0, QString(), 0, 0, SemResposta(), 0, QString(), c, QString(), QString());
}

template <class F> auto ComPrefixo(const char *prefixo, F f)
{
    try {
        return f();
    } catch (const std::exception &e) {
        throw Exception(QLatin1String(prefixo) + QString::fromUtf8(e.what()));
    }
}

} // namespace USatIntegrador

using namespace USatIntegrador;

// ---- TSatIntegradorStatus

std::unique_ptr<TResposta> TSatIntegradorStatus::RetornoPadrao(const QStringList &c)
{
    return ComPrefixo("TSatIntegradorStatus.RetornoConsultaSAT: \r", [&c]() -> std::unique_ptr<TResposta> {
        if (c.size() <= 1) {
            return Vazia(c);
        }
        const int codigo = Numero(c, 1);
        return std::make_unique<TResposta>(Numero(c, 0), QString(), codigo, 0,
                                           codigo == 0 ? SemResposta() : Campo(c, 2), 0, QString(), c, QString(),
                                           QString());
    });
}

std::unique_ptr<TResposta> TSatIntegradorStatus::RetornoVendaCancelamento(const QStringList &c)
{
    return ComPrefixo("TSatIntegradorStatus.RetornoVendaCancelamento: \r", [&c]() -> std::unique_ptr<TResposta> {
        if (c.size() <= 1) {
            return Vazia(c);
        }
        const int codigo = Numero(c, 1);
        const QString codigoTexto = c[1];
        QString dados;
        if (codigoTexto.contains(QLatin1String("07000")) || codigoTexto.contains(QLatin1String("06000"))) {
            dados = QString::fromUtf8(Base64ToStream(Campo(c, 6).trimmed()));
        }
        return std::make_unique<TResposta>(Numero(c, 0), QString(), codigo, Numero(c, 2),
                                           codigo == 0 ? SemResposta() : Campo(c, 3), 0, QString(), c, QString(),
                                           dados);
    });
}

std::unique_ptr<TResposta> TSatIntegradorStatus::RetornoExtrairLog(const QStringList &c)
{
    return ComPrefixo("TSatIntegradorStatus.RetornoExtrairLog: \r", [&c]() -> std::unique_ptr<TResposta> {
        if (c.size() <= 1) {
            return Vazia(c);
        }
        const int codigo = Numero(c, 1);
        QString dados;
        if (c[1].contains(QLatin1String("15000"))) {
            dados = QString::fromUtf8(Base64ToStream(Campo(c, 5).trimmed()));
        }
        return std::make_unique<TResposta>(Numero(c, 0), QString(), codigo, 0,
                                           codigo == 0 ? SemResposta() : Campo(c, 2), 0, QString(), c, QString(),
                                           dados);
    });
}

namespace USatIntegrador {

// The status through the base services' reading (the device's reply has the same fields).
class TLeitorStatus : public TSat
{
public:
    static std::unique_ptr<TSatStatus> Ler(const QStringList &c) { return StatusDosCampos(c); }
};

} // namespace USatIntegrador

std::unique_ptr<TSatStatus> TSatIntegradorStatus::RetornoStatusOperacional(const QStringList &c)
{
    return ComPrefixo("TSatIntegradorStatus.RetornoStatusOperacional: \r",
                      [&c] { return USatIntegrador::TLeitorStatus::Ler(c); });
}

// ---- TSatIntegrador

TSatIntegrador::TSatIntegrador(TCriacao c) : TSat(c), Resposta(std::make_unique<TResposta>()) {}

TSatIntegrador::~TSatIntegrador() = default;

ISat TSatIntegrador::GetInstance()
{
    return ObterInstancia<TSatIntegrador>();
}

void TSatIntegrador::SetTempoEspera(int aMilissegundos)
{
    fIntegrador->TempoEspera = aMilissegundos;
}

void TSatIntegrador::NovaResposta(std::unique_ptr<TResposta> aResposta)
{
    Resposta = std::move(aResposta);
}

bool TSatIntegrador::Proteger(const std::function<bool()> &aOperacao)
{
    Resposta->Clear();
    try {
        return aOperacao();
    } catch (const std::exception &e) {
        Resposta->SetMensagemRetorno(QString::fromUtf8(e.what()));
        return false;
    }
}

QStringList TSatIntegrador::Chamar(const char *aMetodo, int aSessao, const QList<QPair<QString, QString>> &aParametros,
                                   bool aDadosXML)
{
    QList<TParametroIntegrador> p{{QStringLiteral("numeroSessao"), QString::number(aSessao), false},
                                  {QStringLiteral("codigoDeAtivacao"), sCodAtiv, false}};
    for (const auto &par : aParametros) {
        p << TParametroIntegrador{par.first, par.second, aDadosXML};
    }
    const TRespostaIntegrador r =
        fIntegrador->Enviar(QString::number(aSessao), QStringLiteral("MF-e"), QLatin1String(aMetodo), p);
    Registrar(QStringLiteral("%1 sessão %2: %3")
                  .arg(QLatin1String(aMetodo))
                  .arg(aSessao)
                  .arg(r.Recebida ? r.Codigo + QLatin1Char(' ') + r.Retorno.left(200) : SemResposta()));
    return r.Campos;
}

QString TSatIntegrador::CodigoEMensagem() const
{
    return QStringLiteral("%1 %2")
        .arg(Resposta->CodigoDeRetorno(), 5, 10, QLatin1Char('0'))
        .arg(Resposta->MensagemRetorno());
}

// ---- Configuration (raising)

void TSatIntegrador::SetConfigSat(const TConfigSat *Configuracoes)
{
    AplicarConfigSat(Configuracoes, true);
}

void TSatIntegrador::SetConfigRede(const TConfigRede *Configuracoes)
{
    AplicarConfigRede(Configuracoes);
}

void TSatIntegrador::SetConfigImpressao(const TConfigImpressao *Configuracoes)
{
    AplicarConfigImpressao(Configuracoes);
}

std::unique_ptr<TConfigSat> TSatIntegrador::GetConfigSat()
{
    return std::make_unique<TConfigSat>(fConfig);
}

std::unique_ptr<TConfigRede> TSatIntegrador::GetConfigRede()
{
    return std::make_unique<TConfigRede>(fRede);
}

std::unique_ptr<TConfigImpressao> TSatIntegrador::GetConfigImpressao()
{
    return std::make_unique<TConfigImpressao>(fImpressao);
}

void TSatIntegrador::GerarXMLInterfaceRede(const QString &NomeArquivo)
{
    GravarArquivoRede(NomeArquivo);
}

void TSatIntegrador::LerXMLInterfaceRede(const QString &NomeArquivo)
{
    const QString xml = LerArquivoRede(NomeArquivo);
    const int sessao = ProximoNumeroSessao();
    NovaResposta(TSatIntegradorStatus::RetornoPadrao(
        Chamar("ConfigurarInterfaceDeRede", sessao, {{QStringLiteral("dadosConfiguracao"), xml}}, true)));
}

// ---- Start and stop

bool TSatIntegrador::Iniciar()
{
    IniciarComum();
    if (bIntegradorAtivo) {
        return true;
    }
    bIntegradorAtivo = Ativo();
    return bIntegradorAtivo;
}

bool TSatIntegrador::Ativo()
{
    return Proteger([this] {
        const int sessao = ProximoNumeroSessao();
        NovaResposta(TSatIntegradorStatus::RetornoPadrao(Chamar("ConsultarSAT", sessao, {})));
        return Resposta->CodigoDeRetorno() == 8000;
    });
}

bool TSatIntegrador::Parar()
{
    return true;
}

// ---- Sale and cancellation

bool TSatIntegrador::EnviarVenda(TSATDto *Venda)
{
    return Proteger([this, Venda] {
        ValidarVenda(Venda);
        for (const TFormaPgtoSATDto *linha : Venda->Pagamento) {
            CodigoMP(linha->Codigo);
        }
        fCFe->PreencherVenda(*Venda, fConfig);
        USatIntegrador::SemAcentos(*fCFe);
        QString xml = fCFe->GerarXML();
        xml.remove(QStringLiteral("\r\n"));
        const QString arquivo = SalvarXML(xml, QString(), tdEnvio);
        const int sessao = Venda->NumeroSessao > 0 ? Venda->NumeroSessao : ProximoNumeroSessao();
        const QStringList campos = Chamar("EnviarDadosVenda", sessao, {{QStringLiteral("dadosVenda"), xml}}, true);
        if (campos.isEmpty()) {
            // No reply in time: the integrator may still authorise it; the session tells.
            GuardarSessaoSemResposta(arquivo, sessao);
            NovaResposta(std::make_unique<TResposta>(
                sessao, QString(), 0, 0,
                QStringLiteral("Sem resposta do Integrador. Consulte a sessão %1 antes de enviar a venda novamente.")
                    .arg(sessao),
                0, QString(), QStringList(), QString(), QString()));
            return false;
        }
        NovaResposta(TSatIntegradorStatus::RetornoVendaCancelamento(campos));
        if (Resposta->CodigoDeRetorno() != 6000) {
            return false;
        }
        PreencherCupomEmitido(Resposta->RetornoLst(), Resposta->Dados(), Venda);
        return true;
    });
}

int TSatIntegrador::ConsultarVendaDaSessao(int Numero, TSATDto *Venda)
{
    if (Numero <= 0 || !Venda) {
        return 0;
    }
    int codigo = 0;
    Proteger([this, Numero, Venda, &codigo] {
        const int sessao = ProximoNumeroSessao();
        const QStringList campos =
            Chamar("ConsultarNumeroSessao", sessao, {{QStringLiteral("cNumeroDeSessao"), QString::number(Numero)}});
        if (campos.isEmpty()) {
            return false;
        }
        // A sale's session answers with that sale's reply; the look-up's own codes are plain replies.
        const int c = campos.size() > 1 ? campos[1].trimmed().toInt() : 0;
        if (c >= 6000 && c < 7000) {
            NovaResposta(TSatIntegradorStatus::RetornoVendaCancelamento(campos));
        } else {
            NovaResposta(TSatIntegradorStatus::RetornoPadrao(campos));
        }
        // The coupon of the session asked, and of no other: a reply that names a session other
        // than the one asked or the look-up's own decides nothing.
        const int nomeada = campos[0].trimmed().toInt();
        if (c == 6000 && nomeada != Numero && nomeada != sessao) {
            codigo = 0;
            return true;
        }
        if (c == 6000) {
            PreencherCupomEmitido(Resposta->RetornoLst(), Resposta->Dados(), Venda);
        }
        codigo = c;
        return true;
    });
    return codigo;
}

bool TSatIntegrador::Cancelar(const QString &NomeArquivo)
{
    return Proteger([this, &NomeArquivo] {
        if (!NomeArquivo.isEmpty()) {
            fCFe->LoadFromFile(NomeArquivo);
        }
        CFe2CFeCanc(*fCFe, *fCFeCanc);
        const QString xml = fCFeCanc->GerarXML();
        const QString arquivo = SalvarXML(xml, QString(), tdEnvioCancelamento);
        const int sessao = ProximoNumeroSessao();
        const QStringList campos =
            Chamar("CancelarUltimaVenda", sessao,
                   {{QStringLiteral("chave"), fCFe->Id}, {QStringLiteral("dadosCancelamento"), xml}}, true);
        if (campos.isEmpty()) {
            GuardarSessaoSemResposta(arquivo, sessao);
            NovaResposta(std::make_unique<TResposta>(
                sessao, QString(), 0, 0,
                QStringLiteral("Sem resposta do Integrador. Consulte a sessão %1 antes de cancelar novamente.")
                    .arg(sessao),
                0, QString(), QStringList(), QString(), QString()));
            return false;
        }
        NovaResposta(TSatIntegradorStatus::RetornoVendaCancelamento(campos));
        if (Resposta->CodigoDeRetorno() != 7000) {
            return false;
        }
        fCFeCanc->SetXMLString(Resposta->Dados());
        SalvarXML(fCFeCanc->GetAsXMLString(), fCFe->Id, tdCancelamento);
        return true;
    });
}

std::unique_ptr<TResposta> TSatIntegrador::GetResposta()
{
    const TResposta &r = *Resposta;
    return std::make_unique<TResposta>(r.NumeroSessao(), fCFe->Id, r.CodigoDeRetorno(), r.CodigoDeErro(),
                                       r.MensagemRetorno(), r.CodigoSEFAZ(), r.MensagemSEFAZ(), r.RetornoLst(),
                                       r.RetornoStr(), r.Dados());
}

// ---- Equipment operations (catching)

QString TSatIntegrador::AtualizarSoftwareSAT()
{
    Proteger([this] {
        const int sessao = ProximoNumeroSessao();
        NovaResposta(TSatIntegradorStatus::RetornoPadrao(Chamar("AtualizarSoftwareSAT", sessao, {})));
        return true;
    });
    return CodigoEMensagem();
}

QString TSatIntegrador::ConsultarSat()
{
    Proteger([this] {
        const int sessao = ProximoNumeroSessao();
        NovaResposta(TSatIntegradorStatus::RetornoPadrao(Chamar("ConsultarSAT", sessao, {})));
        return true;
    });
    return CodigoEMensagem();
}

QString TSatIntegrador::ConsultarNumeroSessao(int Numero)
{
    Proteger([this, Numero] {
        if (Numero <= 0) {
            throw ESat(QStringLiteral("Informe no número da sessão."));
        }
        const int sessao = ProximoNumeroSessao();
        NovaResposta(TSatIntegradorStatus::RetornoPadrao(
            Chamar("ConsultarNumeroSessao", sessao, {{QStringLiteral("cNumeroDeSessao"), QString::number(Numero)}})));
        return true;
    });
    return CodigoEMensagem();
}

void TSatIntegrador::BloquearSat()
{
    Proteger([this] {
        const int sessao = ProximoNumeroSessao();
        NovaResposta(TSatIntegradorStatus::RetornoPadrao(Chamar("BloquearSAT", sessao, {})));
        return true;
    });
}

void TSatIntegrador::DesbloquearSat()
{
    Proteger([this] {
        const int sessao = ProximoNumeroSessao();
        NovaResposta(TSatIntegradorStatus::RetornoPadrao(Chamar("DesbloquearSAT", sessao, {})));
        return true;
    });
}

void TSatIntegrador::ComunicarSertificado(const QString &NomeArquivo)
{
    Proteger([this, &NomeArquivo] {
        const QString certificado = QString::fromUtf8(LerArquivoExistente(NomeArquivo));
        const int sessao = ProximoNumeroSessao();
        NovaResposta(TSatIntegradorStatus::RetornoPadrao(
            Chamar("ComunicarCertificadoICPBRASIL", sessao, {{QStringLiteral("certificado"), certificado}})));
        return true;
    });
}

void TSatIntegrador::AssociarAssinatura(const QString &CNPJEmitente, const QString &CNPJSoftwareHouse,
                                        const QString &Assinatura)
{
    Proteger([&] {
        ValidarAssociarAssinatura(CNPJEmitente, CNPJSoftwareHouse, Assinatura);
        const int sessao = ProximoNumeroSessao();
        NovaResposta(TSatIntegradorStatus::RetornoPadrao(
            Chamar("AssociarAssinatura", sessao,
                   {{QStringLiteral("CNPJValue"),
                     RemoveSpecialChars(CNPJEmitente, true) + RemoveSpecialChars(CNPJSoftwareHouse, true)},
                    {QStringLiteral("assinaturaCNPJs"), Assinatura}})));
        return true;
    });
}

void TSatIntegrador::Ativar(const QString &CNPJEmitente, int UFEmitente)
{
    Proteger([&] {
        ValidarAtivar(CNPJEmitente, UFEmitente);
        const int sessao = ProximoNumeroSessao();
        NovaResposta(TSatIntegradorStatus::RetornoPadrao(
            Chamar("AtivarSAT", sessao,
                   {{QStringLiteral("subComando"), QStringLiteral("1")},
                    {QStringLiteral("CNPJ"), RemoveSpecialChars(CNPJEmitente, true)},
                    {QStringLiteral("cUF"), QString::number(UFEmitente)}})));
        return true;
    });
}

bool TSatIntegrador::TrocarCodigoAtivacao(TSatTipoCodigo Tipo, const QString &CodigoAtual, const QString &NovoCodigo)
{
    return Proteger([&] {
        ValidarTrocarCodigo(CodigoAtual, NovoCodigo);
        const int sessao = ProximoNumeroSessao();
        QList<TParametroIntegrador> p{{QStringLiteral("numeroSessao"), QString::number(sessao), false},
                                      {QStringLiteral("codigoDeAtivacao"), CodigoAtual, false},
                                      {QStringLiteral("opcao"), QString::number(int(Tipo)), false},
                                      {QStringLiteral("novoCodigo"), NovoCodigo, false},
                                      {QStringLiteral("confNovoCodigo"), NovoCodigo, false}};
        const TRespostaIntegrador r = fIntegrador->Enviar(QString::number(sessao), QStringLiteral("MF-e"),
                                                          QStringLiteral("TrocarCodigoDeAtivacao"), p);
        Registrar(QStringLiteral("TrocarCodigoDeAtivacao sessão %1: %2")
                      .arg(sessao)
                      .arg(r.Recebida ? r.Codigo : SemResposta()));
        NovaResposta(TSatIntegradorStatus::RetornoPadrao(r.Campos));
        return Resposta->CodigoDeRetorno() == 1800;
    });
}

bool TSatIntegrador::TesteFimAFim()
{
    return Proteger([this] {
        const QString xml = MontarTesteFimAFim();
        const int sessao = ProximoNumeroSessao();
        NovaResposta(TSatIntegradorStatus::RetornoPadrao(
            Chamar("TesteFimAFim", sessao, {{QStringLiteral("dadosVenda"), xml}}, true)));
        return Resposta->CodigoDeRetorno() == 9000;
    });
}

void TSatIntegrador::ExtrairLogs(const QString &NomeArquivo)
{
    Proteger([this, &NomeArquivo] {
        if (NomeArquivo.isEmpty()) {
            throw ESat(QStringLiteral("Nome do arquivo em branco."));
        }
        const int sessao = ProximoNumeroSessao();
        NovaResposta(TSatIntegradorStatus::RetornoExtrairLog(Chamar("ExtrairLogs", sessao, {})));
        if (Resposta->CodigoDeRetorno() == 15000) {
            QFile f(NomeArquivo);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(Resposta->Dados().toUtf8()) < 0) {
                throw ESat(QStringLiteral("Não foi possível gravar %1: %2").arg(NomeArquivo, f.errorString()));
            }
        }
        return true;
    });
}

std::unique_ptr<TSatStatus> TSatIntegrador::GetStatusOperacional()
{
    const int sessao = ProximoNumeroSessao();
    return TSatIntegradorStatus::RetornoStatusOperacional(Chamar("ConsultarStatusOperacional", sessao, {}));
}

void TSatIntegrador::ImprimirCFe(const QString &NomeArquivo)
{
    ImprimirExtrato(NomeArquivo, false, QStringLiteral("MFe"));
}

void TSatIntegrador::ImprimirCFeCancelado(const QString &NomeArquivo)
{
    ImprimirExtrato(NomeArquivo, true, QStringLiteral("SAT"));
}
