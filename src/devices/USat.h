// The SAT driver interface: the one back-end-neutral set of operations through which the counter
// sale, the menus, the card-payment validator screens and the exports drive a SAT device or the
// MF-e integrator; the records a driver is configured with and answers with; and the process's
// one driver (GetInstance / DeleteInstance).
#pragma once

#include "core/Currency.h"
#include "core/uReturnCustom.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TSATDto;
class TCFe;
class TCFeCanc;
class TIntegrador;
struct TRespostaIntegrador;

// The positions of these enumerations are stored in the SAT settings.
enum TSatModelo : int { smNenhum, smDinamico_cdecl, smDinamico_stdcall, mfe_Integrador_XML };
enum TTipoAmbiente : int { taProducao, taHomologacao };
enum TRegimeTributario : int { rtSimplesNacional, rtNormal };
enum TRegimeTributarioISSQN : int {
    rtiMicroempresaMunicipal,
    rtiEstimativa,
    rtiSociedadeProfissionais,
    rtiCooperativa,
    rtiMEI,
    rtiNenhum
};
enum TSatTipoInterface : int { stiETHE, stiWIFI };
enum TSatTipoLan : int { stlDHCP, stlPPPoE, stlIPFIX };
enum TCriptWiFi : int { cwfNONE, cwfWEP, cwfWPA_PERSONAL, cwfWPA_ENTERPRISE };
enum TSatTipoCodigo : int { stcAtivacao, stcAtivacaoEmergencia };
enum TSatEstadoOperacao : int {
    sepDESBLOQUEADO,
    sepBLOQUEIO_SEFAZ,
    sepBLOQUEIO_CONTRIBUINTE,
    sepBLOQUEIO_AUTONOMO,
    sepBLOQUEIO_DESATIVACAO
};
enum TSatNivelBateria : int { snbALTO, snbMEDIO, snbBAIXO };
enum TSatStatusLan : int { sslCONECTADO, sslNAO_CONECTADO };

// The operating status of the equipment, read-only once built.
class TSatStatus
{
public:
    // Every member empty, zero or at its first value.
    TSatStatus() = default;
    TSatStatus(const QString &aNumeroSerie, const QString &aLanMac, TSatStatusLan aLanStatus,
               TSatNivelBateria aNivelBateria, const QString &aMtTotal, const QString &aMtUsada,
               const QDateTime &aDhAtual, const QString &aVersaoSB, const QString &aVersaoLayout,
               const QString &aUltimoCFe, const QString &aListaInicial, const QString &aListaFinal,
               const QDateTime &aDhCFe, const QDateTime &aDhUltima, const QDateTime &aCertEmissao,
               const QDateTime &aCertVencimento, TSatEstadoOperacao aEstadoOperacao);

    QString NumeroSerie() const { return fNumeroSerie; }
    QString LanMac() const { return fLanMac; }
    TSatStatusLan LanStatus() const { return fLanStatus; }
    TSatNivelBateria NivelBateria() const { return fNivelBateria; }
    QString MtTotal() const { return fMtTotal; } // memory total
    QString MtUsada() const { return fMtUsada; } // memory used
    QDateTime DhAtual() const { return fDhAtual; }
    QString VersaoSB() const { return fVersaoSB; }
    QString VersaoLayout() const { return fVersaoLayout; }
    QString UltimoCFe() const { return fUltimoCFe; }
    QString ListaInicial() const { return fListaInicial; }
    QString ListaFinal() const { return fListaFinal; }
    QDateTime DhCFe() const { return fDhCFe; }
    QDateTime DhUltima() const { return fDhUltima; }
    QDateTime CertEmissao() const { return fCertEmissao; }
    QDateTime CertVencimento() const { return fCertVencimento; }
    TSatEstadoOperacao EstadoOperacao() const { return fEstadoOperacao; }

    QString EstadoOperacaoToStr() const { return EstadoOperacaoToStr(fEstadoOperacao); }
    static QString EstadoOperacaoToStr(TSatEstadoOperacao aValor);
    QString StatusLanToStr() const { return StatusLanToStr(fLanStatus); }
    static QString StatusLanToStr(TSatStatusLan aValor);
    QString NivelBateriaToStr() const { return NivelBateriaToStr(fNivelBateria); }
    static QString NivelBateriaToStr(TSatNivelBateria aValor);

private:
    QString fNumeroSerie, fLanMac;
    TSatStatusLan fLanStatus = sslCONECTADO;
    TSatNivelBateria fNivelBateria = snbALTO;
    QString fMtTotal, fMtUsada;
    QDateTime fDhAtual;
    QString fVersaoSB, fVersaoLayout, fUltimoCFe, fListaInicial, fListaFinal;
    QDateTime fDhCFe, fDhUltima, fCertEmissao, fCertVencimento;
    TSatEstadoOperacao fEstadoOperacao = sepDESBLOQUEADO;
};

// The reply of the last operation; only MensagemRetorno may change after construction.
class TResposta
{
public:
    TResposta() = default;
    // RetornoLst is a copy of the list given: the caller's list may change afterwards.
    TResposta(int aNumeroSessao, const QString &aChaveCFe, int aCodigoDeRetorno, int aCodigoDeErro,
              const QString &aMensagemRetorno, int aCodigoSEFAZ, const QString &aMensagemSEFAZ,
              const QStringList &aRetornoLst, const QString &aRetornoStr, const QString &aDados);

    int NumeroSessao() const { return fNumeroSessao; }
    QString ChaveCFe() const { return fChaveCFe; }
    int CodigoDeRetorno() const { return fCodigoDeRetorno; }
    int CodigoDeErro() const { return fCodigoDeErro; }
    QString MensagemRetorno() const { return fMensagemRetorno; }
    void SetMensagemRetorno(const QString &aValor) { fMensagemRetorno = aValor; }
    int CodigoSEFAZ() const { return fCodigoSEFAZ; }
    QString MensagemSEFAZ() const { return fMensagemSEFAZ; }
    QStringList RetornoLst() const { return fRetornoLst; } // the reply's fields
    QString RetornoStr() const { return fRetornoStr; }     // the reply as received
    QString Dados() const { return fDados; }               // the document or log, decoded

    // Code 0 and no message.
    void Clear();

private:
    int fNumeroSessao = 0;
    QString fChaveCFe;
    int fCodigoDeRetorno = 0;
    int fCodigoDeErro = 0;
    QString fMensagemRetorno;
    int fCodigoSEFAZ = 0;
    QString fMensagemSEFAZ;
    QStringList fRetornoLst;
    QString fRetornoStr;
    QString fDados;
};

// The issuing company.
class TEmitente
{
public:
    QString CNPJ, IE, IM;
    TRegimeTributario RegTrib = rtSimplesNacional;
    TRegimeTributarioISSQN RegTribIssqn = rtiNenhum;
    bool RateioIssqn = false; // apportionment indicator of ISSQN items
    void Clear();
};

// The device and document settings handed to a driver.
class TConfigSat
{
public:
    TSatModelo Modelo = smNenhum;
    QString ArqLog;
    QString NomeDLL;
    QString CodigoAtivacao;
    int NumeroCaixa = 0;
    TTipoAmbiente TpAmb = taHomologacao;
    QString CnpjSH; // the software house the signature was issued for
    TEmitente Emitente;
    int PaginaDeCodigo = 0;
    bool EhUTF8 = false;
    QString versaoDadosEnt; // the sale layout's version, a decimal number in text
    // The drivers archive by themselves and keep these off.
    bool SalvarCFe = false, SalvarCFeCanc = false, SalvarEnvio = false, SepararPorMes = false;
    QString Assinatura; // signAC
    QString DirArquivoEnvio, DirArquivoAut, DirArquivoCanc;
    QString DirInput, DirOutput;
    QString ChaveAcessoValidador;
    void Clear();
};

namespace USat {

// The device's own network records (not the settings objects of the same names).
class TLan
{
public:
    TSatTipoLan Tipo = stlDHCP;
    QString DNS1, DNS2, GW, IP, Mask;
    void Clear();
};

class TProxy
{
public:
    int Proxy = 0; // proxy mode
    QString Ip;
    int Porta = 0;
    QString Senha, Usuario;
    void Clear();
};

} // namespace USat

// The device's network interface.
class TConfigRede
{
public:
    TSatTipoInterface tipoInter = stiETHE;
    QString SSID;
    TCriptWiFi Criptografia = cwfNONE;
    QString codigo; // the Wi-Fi key
    USat::TLan Lan;
    QString usuario, senha; // PPPoE login
    USat::TProxy Proxy;
    void Clear();
};

class TConfigImpressao
{
public:
    bool ImprimeQRCode = false;
    bool ImprimeEmUmaLinha = false; // an item on one line of the extract
};

// The last reply of the card-payment validator.
class TRespVPFE
{
public:
    QString IdPagamento, BinCartao, DonoCartao, DataExpiracao, InstituicaoFinanceira;
    int NumParcelas = 0;
    QString UltimosQuatroDigitos, CodigoPagamento;
    Currency ValorPagamento;
    QString TipoPagamento, CodigoAutorizacao, MensagemRetorno;
    void Clear();
};

class TSat;
// The driver in use, shared by its holders; it ends when the last one lets go.
using ISat = std::shared_ptr<TSat>;

// The abstract driver. Text results of the code-and-message form are the reply code in five
// digits, a blank and the message. Configuration records are kept by the caller; records
// returned are new and the caller's.
class TSat
{
protected:
    // Only drivers can name this: their constructors take it.
    struct TCriacao
    {
        explicit TCriacao() = default;
    };

public:
    // The codes of the CF-e layout's list of payment means (MP/cMP).
    static bool CodigoMPAceito(int aCodigo);

    // Refused: a driver comes from its GetInstance.
    TSat();
    explicit TSat(TCriacao);
    virtual ~TSat();
    TSat(const TSat &) = delete;
    TSat &operator=(const TSat &) = delete;

    // Drops the process's driver: the next GetInstance creates a new one.
    static void DeleteInstance();
    // True while no driver exists.
    static bool InstanceIsNull();

    virtual bool Ativo() = 0;
    virtual QString AtualizarSoftwareSAT() = 0;
    // The coupon stored in the file, or with an empty name the one last handled.
    virtual bool Cancelar(const QString &NomeArquivo) = 0;
    virtual QString ConsultarNumeroSessao(int Numero) = 0;
    virtual QString ConsultarSat() = 0;
    // On authorisation Venda's Chave, Data, Hora, NumCFe and NumSerie are filled. The sale goes
    // under Venda's NumeroSessao when it has one.
    virtual bool EnviarVenda(TSATDto *Venda) = 0;
    // A session number for a sale about to be sent, taken from the stored sequence: the caller
    // stores it with the sale before the sale leaves, to ask for it should no answer come.
    int ReservarNumeroSessao();
    // Where every session number of the process comes from once set: the database's one
    // sequence, which every register draws from, so that no two operations of any device ever
    // share a number. Unset (tests of a driver alone), the settings file's counter.
    static void SetGeradorSessao(std::function<int()> gerador);
    // The device as the sales name it: the issuer's CNPJ and the register number the settings
    // give the equipment, "<cnpj>/<caixa>". Only this device can say what became of a session
    // that went to it.
    QString IdentificacaoEquipamento() const;
    // Asks the equipment what became of the session `Numero`. The reply's code: 6000 when that
    // session issued a coupon (Venda is then filled as by EnviarVenda); 6001-6099 for a sale it
    // refused and 11003 for a session it never had (sending again is safe); 0 or less without an
    // answer, or any other code: nothing is known. A driver that cannot ask answers 0. A 6000
    // whose reply names a session other than `Numero` (or the look-up's own) is not this sale's
    // coupon: nothing is known then (0).
    virtual int ConsultarVendaDaSessao(int Numero, TSATDto *Venda);
    // Whether a session look-up's code says the sale may be sent again.
    static bool SessaoSemCupom(int aCodigo);
    virtual std::unique_ptr<TConfigImpressao> GetConfigImpressao() = 0;
    virtual std::unique_ptr<TConfigRede> GetConfigRede() = 0;
    virtual std::unique_ptr<TConfigSat> GetConfigSat() = 0;
    virtual std::unique_ptr<TSatStatus> GetStatusOperacional() = 0;
    virtual bool Iniciar() = 0;
    virtual bool TesteFimAFim() = 0;
    virtual bool TrocarCodigoAtivacao(TSatTipoCodigo Tipo, const QString &CodigoAtual, const QString &NovoCodigo) = 0;
    virtual bool Parar() = 0;
    virtual std::unique_ptr<TResposta> GetResposta() = 0;
    // The card-payment validator of the MF-e scheme, over the integrator's folders: True when the
    // integrator answers "AP"; never raises (False, with the prefixed failure in AMsgRetorno).
    virtual bool EnviarPagamento(const QString &AChaveRequisicao, const QString &ASerialPOS,
                                 const QString &ACodigoEstabelecimento, Currency AIcmsBase, Currency AValorTotalVenda,
                                 QString &AMsgRetorno);
    virtual bool VerificarStatusValidador(const QString &AIdPagamento, QString &AMsgRetorno);
    virtual bool EnviarStatusValidador(const QString &AIdPagamento, const QString &ACodigoAutorizacao,
                                       const QString &ABin, const QString &ADonoCartao, const QString &ADataExpiracao,
                                       const QString &AInstituicaoFinanceira, const QString &AParcelas,
                                       const QString &ACodigoPagamento, Currency AValorPagamento, const QString &ATipo,
                                       const QString &AUltimosQuatroDigitos, QString &AMsgRetorno);
    virtual bool RespostaFiscal(const QString &AIdPagamento, const QString &AChaveAcesso, const QString &ANsu,
                                const QString &ANumerodeAprovacao, const QString &ABandeira, const QString &AAdquirente,
                                const QString &AImpressaoFiscal, const QString &ANumeroDocumento, QString &AMsgRetorno);
    // The driver's own record, not a copy.
    virtual TRespVPFE *GetRespVPFE();
    // The month folders (each ending with a separator) of authorised and cancelled coupons from
    // the month of aInicio to that of aFim that exist; HasError while none does.
    virtual TReturnList<QString> GetXMLsPeriodo(const QDate &aInicio, const QDate &aFim);
    virtual void AssociarAssinatura(const QString &CNPJEmitente, const QString &CNPJSoftwareHouse,
                                    const QString &Assinatura) = 0;
    virtual void Ativar(const QString &CNPJEmitente, int UFEmitente) = 0;
    virtual void BloquearSat() = 0;
    virtual void DesbloquearSat() = 0;
    virtual void ComunicarSertificado(const QString &NomeArquivo) = 0;
    virtual void ExtrairLogs(const QString &NomeArquivo) = 0;
    virtual void GerarXMLInterfaceRede(const QString &NomeArquivo) = 0;
    virtual void LerXMLInterfaceRede(const QString &NomeArquivo) = 0;
    virtual void ImprimirCFe(const QString &NomeArquivo) = 0;
    virtual void ImprimirCFeCancelado(const QString &NomeArquivo) = 0;
    // No record is refused by the drivers.
    virtual void SetConfigImpressao(const TConfigImpressao *Configuracoes) = 0;
    virtual void SetConfigRede(const TConfigRede *Configuracoes) = 0;
    virtual void SetConfigSat(const TConfigSat *Configuracoes) = 0;

protected:
    // The process's one driver, created as a D on the first call; later calls return that
    // driver whatever class they name. A driver's GetInstance calls this.
    template <class D> static ISat ObterInstancia()
    {
        ISat &instancia = instanciaAtual();
        if (!instancia) {
            instancia = std::make_shared<D>(TCriacao{});
        }
        return instancia;
    }

    // ---- Services the drivers share.

    enum TTipoDocumento { tdEnvio, tdEnvioCancelamento, tdAutorizado, tdCancelamento };

    // The next session number of the installed source (SetGeradorSessao); without one, the
    // stored session number plus one (1 after 999999), written back before it is returned.
    static int ProximoNumeroSessao();
    // Writes the document into the month folder (yyyymm) of its archive folder and returns the
    // file's path. Requests are named by the moment and never overwrite one another (a suffix
    // "-2", "-3"... within one second); coupons are named by their identifier, which must be
    // "CFe" and 44 digits. Raises ESat with the reason.
    QString SalvarXML(const QString &aTexto, const QString &aIdentificador, TTipoDocumento aTipo);
    // Keeps the session number of a request that got no reply beside its archived file, so that
    // the session can be looked up before the sale is sent again.
    void GuardarSessaoSemResposta(const QString &aArquivoRequisicao, int aSessao);
    // The coupon of a 6000 reply (its fields and decoded coupon) into the sale: key, number and
    // serial from the reply's key field first, so the sale keeps them whatever follows; then the
    // coupon read into fCFe and archived. A coupon that cannot be read or archived leaves the
    // reason in Venda's Aviso: the coupon was issued all the same.
    void PreencherCupomEmitido(const QStringList &aCampos, const QString &aDados, TSATDto *Venda);

    // The common start: while not active, the integrator's own request and reply files are
    // removed from its folders (nothing else, no link followed). A folder that is the root, the
    // home folder, the program folder or an archive folder is refused (ESat).
    void IniciarComum();
    // "1".."9" stay; any other number "99"; otherwise the first brand found in the text.
    static QString CodigoBandeira(const QString &aTexto);
    // The CF-e payment means of a payment code; a code outside the CF-e list raises ESat.
    static int CodigoMP(int aCodigo);

    // The configuration as set (what the Get operations give back).
    void GuardarConfigSat(const TConfigSat &aConfig);
    // Argument checks of the equipment operations (ESat with the message).
    static void ValidarVenda(const TSATDto *Venda);
    static void ValidarAssociarAssinatura(const QString &CNPJEmitente, const QString &CNPJSoftwareHouse,
                                          const QString &Assinatura);
    static void ValidarAtivar(const QString &CNPJEmitente, int UFEmitente);
    static void ValidarTrocarCodigo(const QString &CodigoAtual, const QString &NovoCodigo);
    // The sale document of the fixed end-to-end test, in fCFe; its request XML.
    QString MontarTesteFimAFim();
    // Appends a line to the settings' log file with the activation code, the signature and the
    // validator key blanked out; a log that cannot be written is left alone.
    void Registrar(const QString &aTexto) const;
    // The secrets of the configuration replaced by asterisks.
    QString Ocultar(const QString &aTexto) const;
    // The operating status from the equipment's reply fields (the same positions in the device's
    // and the integrator's replies); fewer than 28 fields give an empty status.
    static std::unique_ptr<TSatStatus> StatusDosCampos(const QStringList &aCampos);
    // The device's network record as the equipment's configuration XML, and back.
    static QString RedeParaXML(const TConfigRede &aRede);
    static void XMLParaRede(const QString &aXML, TConfigRede &aRede);
    // The network record written to the file; read from the file into the record (its XML
    // returned). "Nome do arquivo em branco." / "Arquivo não encontrado." / write errors: ESat.
    void GravarArquivoRede(const QString &NomeArquivo) const;
    QString LerArquivoRede(const QString &NomeArquivo);
    // A whole file that must be named and exist (same messages).
    static QByteArray LerArquivoExistente(const QString &NomeArquivo);
    // The coupon extract of the file (empty: the document last handled), or of its cancellation,
    // on the receipt printer of the settings; a failure is shown with the caption, never raised.
    void ImprimirExtrato(const QString &NomeArquivo, bool aCancelamento, const QString &aLegenda);
    // SetConfigSat's checks and copy; `aIntegrador` forces the integrator's model and reads a
    // layout version that is no number as 0.
    void AplicarConfigSat(const TConfigSat *Configuracoes, bool aIntegrador);
    void AplicarConfigRede(const TConfigRede *Configuracoes);
    void AplicarConfigImpressao(const TConfigImpressao *Configuracoes);

    QString sCodAtiv;    // activation code, answered to the device library
    QString sAssinatura; // software-house signature (signAC)
    // Archive folders of requests, authorised coupons and cancellations, each ending with a separator.
    QString fDirArquivoEnvio, fDirArquivoAut, fDirArquivoCanc;
    QString fDirInput, fDirOutput; // the integrator's request and reply folders
    QString fChaveAcessoValidador;
    bool bIntegradorAtivo = false; // started, and the equipment answered
    TRespVPFE RespVPFE;

    TConfigSat fConfig;
    TConfigRede fRede;
    TConfigImpressao fImpressao;
    std::unique_ptr<TCFe> fCFe;
    std::unique_ptr<TCFeCanc> fCFeCanc;
    std::unique_ptr<TIntegrador> fIntegrador;

private:
    static ISat &instanciaAtual();
    static std::function<int()> &geradorSessao();
};
