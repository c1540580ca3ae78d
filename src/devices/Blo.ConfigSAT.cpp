#include "devices/Blo.ConfigSAT.h"

#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "database/UDM1.h"

#include <QStringList>

namespace BloConfigSAT {

const QString &Secao()
{
    static const QString secao = QStringLiteral("sat");
    return secao;
}

QString Texto(TBaseConfig &c, const char *chave, const QString &padrao = QString())
{
    return c.ReadValue(Secao(), QLatin1String(chave), padrao).toString();
}

void Gravar(TBaseConfig &c, const char *chave, const QVariant &valor)
{
    c.WriteValue(Secao(), QLatin1String(chave), valor);
}

int Inteiro(TBaseConfig &c, const char *chave, int padrao)
{
    const QString t = Texto(c, chave, QString::number(padrao));
    bool ok = false;
    const int v = t.trimmed().toInt(&ok);
    if (!ok) {
        throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido.").arg(t));
    }
    return v;
}

bool Booleano(TBaseConfig &c, const char *chave, bool padrao)
{
    const QString t = Texto(c, chave, padrao ? QStringLiteral("True") : QStringLiteral("False"));
    const QString s = t.trimmed();
    if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        return false;
    }
    bool ok = false;
    const int n = s.toInt(&ok);
    if (!ok) {
        throw EConvertError(QStringLiteral("'%1' não é um valor booleano válido.").arg(t));
    }
    return n != 0;
}

// A stored position that the enumeration does not have converts to nothing.
template <class E> E Enumerado(int valor, int quantidade, const char *chave)
{
    if (valor < 0 || valor >= quantidade) {
        throw EConvertError(QStringLiteral("'%1' não é um valor válido para %2.").arg(valor).arg(QLatin1String(chave)));
    }
    return static_cast<E>(valor);
}

template <class E> E EnumeradoArquivo(TBaseConfig &c, const char *chave, E padrao, int quantidade)
{
    return Enumerado<E>(Inteiro(c, chave, int(padrao)), quantidade, chave);
}

template <class E> E EnumeradoTabela(TConexao &conexao, const Cfg::TConfigEntry &entrada, int quantidade)
{
    return Enumerado<E>(CfgInt(conexao, entrada), quantidade, entrada.chave);
}

// Upper case, without the separators typed in CNPJs and lists.
QString CnpjComparavel(const QString &cnpj)
{
    QString r;
    for (const QChar ch : cnpj) {
        if (ch.isLetterOrNumber()) {
            r += ch.toUpper();
        }
    }
    return r;
}

} // namespace BloConfigSAT

using namespace BloConfigSAT;

namespace ConfigSAT {

// ---- TLan

TSatTipoLan TLan::Tipo()
{
    return EnumeradoArquivo(*this, "Lan_Tipo", stlDHCP, 3);
}

void TLan::SetTipo(TSatTipoLan aValor)
{
    Gravar(*this, "Lan_Tipo", int(aValor));
}

QString TLan::DNS1()
{
    return Texto(*this, "Lan_DNS1");
}

void TLan::SetDNS1(const QString &aValor)
{
    Gravar(*this, "Lan_DNS1", aValor);
}

QString TLan::DNS2()
{
    return Texto(*this, "Lan_DNS2");
}

void TLan::SetDNS2(const QString &aValor)
{
    Gravar(*this, "Lan_DNS2", aValor);
}

QString TLan::GW()
{
    return Texto(*this, "Lan_GW");
}

void TLan::SetGW(const QString &aValor)
{
    Gravar(*this, "Lan_GW", aValor);
}

QString TLan::IP()
{
    return Texto(*this, "Lan_IP");
}

void TLan::SetIP(const QString &aValor)
{
    Gravar(*this, "Lan_IP", aValor);
}

QString TLan::Mask()
{
    return Texto(*this, "Lan_Mask");
}

void TLan::SetMask(const QString &aValor)
{
    Gravar(*this, "Lan_Mask", aValor);
}

// ---- TProxy

int TProxy::Proxy()
{
    return Inteiro(*this, "Proxy_Proxy", 0);
}

void TProxy::SetProxy(int aValor)
{
    Gravar(*this, "Proxy_Proxy", aValor);
}

QString TProxy::Ip()
{
    return Texto(*this, "Proxy_Ip");
}

void TProxy::SetIp(const QString &aValor)
{
    Gravar(*this, "Proxy_Ip", aValor);
}

int TProxy::Porta()
{
    return Inteiro(*this, "Proxy_Porta", 0);
}

void TProxy::SetPorta(int aValor)
{
    Gravar(*this, "Proxy_Porta", aValor);
}

QString TProxy::Senha()
{
    return Texto(*this, "Proxy_Senha");
}

void TProxy::SetSenha(const QString &aValor)
{
    Gravar(*this, "Proxy_Senha", aValor);
}

QString TProxy::Usuario()
{
    return Texto(*this, "Proxy_Usuario");
}

void TProxy::SetUsuario(const QString &aValor)
{
    Gravar(*this, "Proxy_Usuario", aValor);
}

// ---- TRede

TRede::TRede() : fLan(std::make_unique<TLan>()), fProxy(std::make_unique<TProxy>()) {}

TRede::~TRede() = default;

TSatTipoInterface TRede::tipoInter()
{
    return EnumeradoArquivo(*this, "Rede_TipoInter", stiETHE, 2);
}

void TRede::SettipoInter(TSatTipoInterface aValor)
{
    Gravar(*this, "Rede_TipoInter", int(aValor));
}

QString TRede::SSID()
{
    return Texto(*this, "Rede_Ssid");
}

void TRede::SetSSID(const QString &aValor)
{
    Gravar(*this, "Rede_Ssid", aValor);
}

TCriptWiFi TRede::Criptografia()
{
    return EnumeradoArquivo(*this, "Rede_CriptWifi", cwfNONE, 4);
}

void TRede::SetCriptografia(TCriptWiFi aValor)
{
    Gravar(*this, "Rede_CriptWifi", int(aValor));
}

QString TRede::codigo()
{
    return Texto(*this, "Rede_Codigo");
}

void TRede::Setcodigo(const QString &aValor)
{
    Gravar(*this, "Rede_Codigo", aValor);
}

QString TRede::usuario()
{
    return Texto(*this, "Rede_Usuario");
}

void TRede::Setusuario(const QString &aValor)
{
    Gravar(*this, "Rede_Usuario", aValor);
}

QString TRede::senha()
{
    return Texto(*this, "Rede_Senha");
}

void TRede::Setsenha(const QString &aValor)
{
    Gravar(*this, "Rede_Senha", aValor);
}

// ---- TImpressao

bool TImpressao::ImprimeEmUmaLinha()
{
    return Booleano(*this, "Impressao_ImprimeEmUmaLinha", false);
}

void TImpressao::SetImprimeEmUmaLinha(bool aValor)
{
    Gravar(*this, "Impressao_ImprimeEmUmaLinha", aValor);
}

// ---- TSatConfig

TSatConfig::TSatConfig(TConexao *aConexao)
    : fConexao(aConexao), fRede(std::make_unique<TRede>()), fImpressao(std::make_unique<TImpressao>())
{
}

TSatConfig::~TSatConfig() = default;

TConexao &TSatConfig::conexao() const
{
    if (!fConexao) {
        throw Exception(QStringLiteral("TSatConfig: \rInforme a conexão."));
    }
    return *fConexao;
}

int TSatConfig::EquipamentoSAT()
{
    return Inteiro(*this, "Sat_EquipamentoSAT", 0);
}

void TSatConfig::SetEquipamentoSAT(int aValor)
{
    Gravar(*this, "Sat_EquipamentoSAT", aValor);
}

TSatModelo TSatConfig::Modelo()
{
    return EnumeradoArquivo(*this, "Sat_Modelo", smDinamico_cdecl, 4);
}

void TSatConfig::SetModelo(TSatModelo aValor)
{
    Gravar(*this, "Sat_Modelo", int(aValor));
}

QString TSatConfig::ArqLog()
{
    return Texto(*this, "Sat_ArqLog", SatPadraoArqLog());
}

void TSatConfig::SetArqLog(const QString &aValor)
{
    Gravar(*this, "Sat_ArqLog", aValor);
}

QString TSatConfig::NomeDLL()
{
    return Texto(*this, "Sat_NomeDll", SatPadraoNomeDLL());
}

void TSatConfig::SetNomeDLL(const QString &aValor)
{
    Gravar(*this, "Sat_NomeDll", aValor);
}

QString TSatConfig::CodigoAtivacao()
{
    return Texto(*this, "Sat_CodAtiv");
}

void TSatConfig::SetCodigoAtivacao(const QString &aValor)
{
    Gravar(*this, "Sat_CodAtiv", aValor);
}

int TSatConfig::NumeroCaixa()
{
    return Inteiro(*this, "Sat_NumeroCaixa", 0);
}

void TSatConfig::SetNumeroCaixa(int aValor)
{
    Gravar(*this, "Sat_NumeroCaixa", aValor);
}

QString TSatConfig::IntegradorInput()
{
    return Texto(*this, "Sat_IntegradorInput", SatPadraoIntegradorInput());
}

void TSatConfig::SetIntegradorInput(const QString &aValor)
{
    Gravar(*this, "Sat_IntegradorInput", aValor);
}

QString TSatConfig::IntegradorOutput()
{
    return Texto(*this, "Sat_IntegradorOutput", SatPadraoIntegradorOutput());
}

void TSatConfig::SetIntegradorOutput(const QString &aValor)
{
    Gravar(*this, "Sat_IntegradorOutput", aValor);
}

TRegimeTributario TSatConfig::RegTrib()
{
    return EnumeradoTabela<TRegimeTributario>(conexao(), Cfg::SAT_Sat_RegTrib, 2);
}

void TSatConfig::SetRegTrib(TRegimeTributario aValor)
{
    SetCfgInt(conexao(), Cfg::SAT_Sat_RegTrib, int(aValor));
}

TRegimeTributarioISSQN TSatConfig::RegTribIssqn()
{
    return EnumeradoTabela<TRegimeTributarioISSQN>(conexao(), Cfg::SAT_Sat_RegTribIssqn, 6);
}

void TSatConfig::SetRegTribIssqn(TRegimeTributarioISSQN aValor)
{
    SetCfgInt(conexao(), Cfg::SAT_Sat_RegTribIssqn, int(aValor));
}

bool TSatConfig::IndRateioIssqn()
{
    return CfgBool(conexao(), Cfg::SAT_Sat_IndRateio);
}

void TSatConfig::SetIndRateioIssqn(bool aValor)
{
    SetCfgBool(conexao(), Cfg::SAT_Sat_IndRateio, aValor);
}

TTipoAmbiente TSatConfig::TpAmb()
{
    return EnumeradoTabela<TTipoAmbiente>(conexao(), Cfg::SAT_Sat_TpAmb, 2);
}

void TSatConfig::SetTpAmb(TTipoAmbiente aValor)
{
    SetCfgInt(conexao(), Cfg::SAT_Sat_TpAmb, int(aValor));
}

int TSatConfig::PaginaDeCodigo()
{
    return CfgInt(conexao(), Cfg::SAT_Sat_PaginaDeCodigo);
}

void TSatConfig::SetPaginaDeCodigo(int aValor)
{
    SetCfgInt(conexao(), Cfg::SAT_Sat_PaginaDeCodigo, aValor);
}

QString TSatConfig::versaoDadosEnt()
{
    return CfgText(conexao(), Cfg::SAT_Sat_versaoDadosEnt);
}

void TSatConfig::SetversaoDadosEnt(const QString &aValor)
{
    SetCfgText(conexao(), Cfg::SAT_Sat_versaoDadosEnt, aValor);
}

QString TSatConfig::Assinatura()
{
    return CfgText(conexao(), Cfg::SAT_assinatura);
}

void TSatConfig::SetAssinatura(const QString &aValor)
{
    SetCfgText(conexao(), Cfg::SAT_assinatura, aValor);
}

QString TSatConfig::DiretorioXML()
{
    return CfgText(conexao(), Cfg::SAT_Sat_DiretorioXML);
}

void TSatConfig::SetDiretorioXML(const QString &aValor)
{
    SetCfgText(conexao(), Cfg::SAT_Sat_DiretorioXML, aValor);
}

QString TSatConfig::ChaveAcessoValidador()
{
    return CfgText(conexao(), Cfg::SAT_Sat_ChaveAcessoValidador);
}

void TSatConfig::SetChaveAcessoValidador(const QString &aValor)
{
    SetCfgText(conexao(), Cfg::SAT_Sat_ChaveAcessoValidador, aValor);
}

QString TSatConfig::CnpjSoftwareHouse()
{
    return CfgText(conexao(), Cfg::SAT_Sat_CnpjSoftwareHouse);
}

void TSatConfig::SetCnpjSoftwareHouse(const QString &aValor)
{
    SetCfgText(conexao(), Cfg::SAT_Sat_CnpjSoftwareHouse, aValor);
}

QString TSatConfig::ParesHomologacao()
{
    return CfgText(conexao(), Cfg::SAT_Sat_ParesHomologacao);
}

void TSatConfig::SetParesHomologacao(const QString &aValor)
{
    SetCfgText(conexao(), Cfg::SAT_Sat_ParesHomologacao, aValor);
}

QString TSatConfig::NomeSoftwareHouse()
{
    return CfgText(conexao(), Cfg::SAT_Sat_NomeSoftwareHouse);
}

void TSatConfig::SetNomeSoftwareHouse(const QString &aValor)
{
    SetCfgText(conexao(), Cfg::SAT_Sat_NomeSoftwareHouse, aValor);
}

QString TSatConfig::SiteSoftwareHouse()
{
    return CfgText(conexao(), Cfg::SAT_Sat_SiteSoftwareHouse);
}

void TSatConfig::SetSiteSoftwareHouse(const QString &aValor)
{
    SetCfgText(conexao(), Cfg::SAT_Sat_SiteSoftwareHouse, aValor);
}

QString TSatConfig::CpfConsumidorTeste()
{
    return CfgText(conexao(), Cfg::SAT_Sat_CpfConsumidorTeste);
}

void TSatConfig::SetCpfConsumidorTeste(const QString &aValor)
{
    SetCfgText(conexao(), Cfg::SAT_Sat_CpfConsumidorTeste, aValor);
}

QString TSatConfig::NomeConsumidorTeste()
{
    return CfgText(conexao(), Cfg::SAT_Sat_NomeConsumidorTeste);
}

void TSatConfig::SetNomeConsumidorTeste(const QString &aValor)
{
    SetCfgText(conexao(), Cfg::SAT_Sat_NomeConsumidorTeste, aValor);
}

QString TSatConfig::CnpjSoftwareHousePara(const QString &aCnpjEmitente)
{
    const QString emitente = CnpjComparavel(aCnpjEmitente);
    if (!emitente.isEmpty()) {
        for (const QString &par : ParesHomologacao().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const qsizetype igual = par.indexOf(QLatin1Char('='));
            if (igual > 0 && CnpjComparavel(par.left(igual)) == emitente) {
                return CnpjComparavel(par.mid(igual + 1));
            }
        }
    }
    return CnpjComparavel(CnpjSoftwareHouse());
}

} // namespace ConfigSAT

// ---- TConfigSATBlo

TConfigSATBlo::TConfigSATBlo()
{
    throw Exception(QStringLiteral("Para obter um TConfigSATBlo invoque o método GetInstance"));
}

TConfigSATBlo::TConfigSATBlo(TCriacao, TConexao *aConexao) : fSat(std::make_unique<ConfigSAT::TSatConfig>(aConexao)) {}

TConfigSATBlo::~TConfigSATBlo() = default;

std::unique_ptr<TConfigSATBlo, TConfigSATBlo::TDestruidor> &TConfigSATBlo::instancia()
{
    static std::unique_ptr<TConfigSATBlo, TDestruidor> i;
    return i;
}

TConfigSATBlo *TConfigSATBlo::GetInstance(TConexao *aConexao)
{
    auto &i = instancia();
    if (!i) {
        try {
            TConexao *c = aConexao ? aConexao : (DM1 ? DM1->ZConnection : nullptr);
            if (!c) {
                throw Exception(QStringLiteral("Informe a conexão."));
            }
            i.reset(new TConfigSATBlo(TCriacao{}, c));
        } catch (const std::exception &e) {
            throw Exception(QStringLiteral("TConfigSATBlo.GetInstance: ") + QString::fromUtf8(e.what()));
        }
    }
    return i.get();
}

void TConfigSATBlo::DeleteInstance()
{
    instancia().reset();
}
