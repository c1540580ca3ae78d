// The SAT and MF-e settings as one process-wide object tree over two stores: what belongs to the
// workstation and its equipment lives in the company's settings file, section "sat"; what belongs
// to the company lives in the settings table, group "SAT", shared by every workstation. Nothing is
// cached: every property reads its store when read and writes it when set (a table write joins
// the connection's open transaction; the caller commits).
//
// Keys of our own, in the table: Sat_CnpjSoftwareHouse, Sat_ParesHomologacao,
// Sat_NomeSoftwareHouse, Sat_SiteSoftwareHouse, Sat_CpfConsumidorTeste, Sat_NomeConsumidorTeste
// (their meaning in core/UCatalogoConfig.h); all empty unless an installer sets them.
//
// A stored value that does not convert to the property's type (a text where a number belongs, a
// position that the enumeration does not have) raises EConvertError to the reader.
#pragma once

#include "core/UConfig.h"
#include "devices/USat.h"

#include <QString>
#include <memory>

class TConexao;

namespace ConfigSAT {

// Settings of the device's fixed-address network.
class TLan : public TBaseConfig
{
public:
    TSatTipoLan Tipo();
    void SetTipo(TSatTipoLan aValor);
    QString DNS1();
    void SetDNS1(const QString &aValor);
    QString DNS2();
    void SetDNS2(const QString &aValor);
    QString GW();
    void SetGW(const QString &aValor);
    QString IP();
    void SetIP(const QString &aValor);
    QString Mask();
    void SetMask(const QString &aValor);
};

class TProxy : public TBaseConfig
{
public:
    int Proxy(); // proxy mode
    void SetProxy(int aValor);
    QString Ip();
    void SetIp(const QString &aValor);
    int Porta();
    void SetPorta(int aValor);
    QString Senha(); // kept protected in the file
    void SetSenha(const QString &aValor);
    QString Usuario();
    void SetUsuario(const QString &aValor);
};

class TRede : public TBaseConfig
{
public:
    TRede();
    ~TRede() override;

    TSatTipoInterface tipoInter();
    void SettipoInter(TSatTipoInterface aValor);
    QString SSID();
    void SetSSID(const QString &aValor);
    TCriptWiFi Criptografia();
    void SetCriptografia(TCriptWiFi aValor);
    QString codigo(); // the Wi-Fi key, kept protected
    void Setcodigo(const QString &aValor);
    QString usuario();
    void Setusuario(const QString &aValor);
    QString senha(); // the PPPoE password, kept protected
    void Setsenha(const QString &aValor);

    TLan *Lan() const { return fLan.get(); }
    TProxy *Proxy() const { return fProxy.get(); }

private:
    std::unique_ptr<TLan> fLan;
    std::unique_ptr<TProxy> fProxy;
};

class TImpressao : public TBaseConfig
{
public:
    bool ImprimeEmUmaLinha();
    void SetImprimeEmUmaLinha(bool aValor);
};

class TSatConfig : public TBaseConfig
{
public:
    // The table keys are read and written on this connection.
    explicit TSatConfig(TConexao *aConexao);
    ~TSatConfig() override;

    // --- File (this workstation)
    int EquipamentoSAT(); // 0 none, 1 SAT device, 2 MF-e integrator
    void SetEquipamentoSAT(int aValor);
    TSatModelo Modelo();
    void SetModelo(TSatModelo aValor);
    QString ArqLog();
    void SetArqLog(const QString &aValor);
    QString NomeDLL();
    void SetNomeDLL(const QString &aValor);
    QString CodigoAtivacao(); // kept protected
    void SetCodigoAtivacao(const QString &aValor);
    int NumeroCaixa();
    void SetNumeroCaixa(int aValor);
    QString IntegradorInput();
    void SetIntegradorInput(const QString &aValor);
    QString IntegradorOutput();
    void SetIntegradorOutput(const QString &aValor);

    // --- Table (the company)
    TRegimeTributario RegTrib();
    void SetRegTrib(TRegimeTributario aValor);
    TRegimeTributarioISSQN RegTribIssqn();
    void SetRegTribIssqn(TRegimeTributarioISSQN aValor);
    bool IndRateioIssqn();
    void SetIndRateioIssqn(bool aValor);
    TTipoAmbiente TpAmb();
    void SetTpAmb(TTipoAmbiente aValor);
    int PaginaDeCodigo();
    void SetPaginaDeCodigo(int aValor);
    QString versaoDadosEnt();
    void SetversaoDadosEnt(const QString &aValor);
    QString Assinatura();
    void SetAssinatura(const QString &aValor);
    // Base of the coupon archive, ending with a separator; the program folder of the
    // workstation that reads it while none is stored.
    QString DiretorioXML();
    void SetDiretorioXML(const QString &aValor);
    QString ChaveAcessoValidador(); // kept protected
    void SetChaveAcessoValidador(const QString &aValor);

    // --- Table, keys of our own
    QString CnpjSoftwareHouse();
    void SetCnpjSoftwareHouse(const QString &aValor);
    QString ParesHomologacao();
    void SetParesHomologacao(const QString &aValor);
    QString NomeSoftwareHouse();
    void SetNomeSoftwareHouse(const QString &aValor);
    QString SiteSoftwareHouse();
    void SetSiteSoftwareHouse(const QString &aValor);
    QString CpfConsumidorTeste();
    void SetCpfConsumidorTeste(const QString &aValor);
    QString NomeConsumidorTeste();
    void SetNomeConsumidorTeste(const QString &aValor);
    // The software house a CF-e of this emitter names: the partner of the emitter in the
    // homologation pairs, else CnpjSoftwareHouse; in upper case without punctuation or blanks,
    // the form in which the CNPJs are compared.
    QString CnpjSoftwareHousePara(const QString &aCnpjEmitente);

    TRede *Rede() const { return fRede.get(); }
    TImpressao *Impressao() const { return fImpressao.get(); }

private:
    TConexao &conexao() const;

    TConexao *fConexao;
    std::unique_ptr<TRede> fRede;
    std::unique_ptr<TImpressao> fImpressao;
};

} // namespace ConfigSAT

// The process's one SAT settings object.
class TConfigSATBlo
{
public:
    // Refused: the one object comes from GetInstance.
    TConfigSATBlo();

    // The object, created over the connection on the first call (the data module's connection
    // when none is given); later calls return it unchanged. A failure is raised as
    // "TConfigSATBlo.GetInstance: " followed by its message.
    static TConfigSATBlo *GetInstance(TConexao *aConexao = nullptr);
    // Drops the object; the next GetInstance builds a new one.
    static void DeleteInstance();

    ConfigSAT::TSatConfig *Sat() const { return fSat.get(); }

private:
    struct TCriacao
    {
    };
    TConfigSATBlo(TCriacao, TConexao *aConexao);
    // Only DeleteInstance ends the object: deleting it elsewhere does not compile.
    ~TConfigSATBlo();
    struct TDestruidor
    {
        void operator()(TConfigSATBlo *aObjeto) const { delete aObjeto; }
    };
    static std::unique_ptr<TConfigSATBlo, TDestruidor> &instancia();

    std::unique_ptr<ConfigSAT::TSatConfig> fSat;
};
