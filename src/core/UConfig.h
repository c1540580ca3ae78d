// The company's settings file: the process-wide TConfigIni with one object per section,
// read once when first asked for and written key by key the moment a property is set;
// the program's scrambler for connection values and the protected form of passwords.
#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <memory>

// The settings file in use; the company choice sets it before TConfigIni is first created.
// Empty means the program folder + product code + ".cfg", fixed by the first read or write.
void SetConfigFileName(const QString &fileName);
QString ConfigFileName();

// A company's settings file as the company choice and the new-company screen see it. The short
// name is kept in the file ([InfoGeral] NomeEmpresa); a file without it is named after its file
// name (what follows the product code), the bare product-code file "Empresa principal".
QString NomeEmpresaDoArquivo(const QString &arquivo);
void GravarNomeEmpresa(const QString &arquivo, const QString &nome);
// The database a company file points to (plain), empty when it names none.
QString BancoDoArquivoEmpresa(const QString &arquivo);
// Writes a new company file `destino` from the company file `origem`: the server connection's
// host, port, user and password as `origem` keeps them (scrambled, never read in the clear), the
// database `banco`, the name `nome`; nothing else of `origem` (its stations' devices and
// registers belong to that company). Raises and writes nothing when `destino` exists.
void CriarArquivoEmpresa(const QString &origem, const QString &destino, const QString &nome, const QString &banco);

// The scrambler of connection values. The key comes from the installation setting
// "ChaveEmbaralhador" and, when that is not set, from the product code.
int GetScrambleKey();
// Tables 1 to 8; a character outside the chosen table raises.
QString ScrambleText(const QString &text, int key, int table);
QString UnscrambleText(const QString &text, int key, int table);
// The marker alphabet whose positions (from 1) carry a table and a key number in front of
// a scrambled text exchanged with the update service.
QString ScrambleMarkers();

// The protected form of password values (UProtecao.h): readable on this installation only,
// never the plain text. A value without the form is returned unchanged; one protected by
// another installation gives an empty text.
QString ProtectPassword(const QString &plain);
QString UnprotectPassword(const QString &stored);
bool IsProtectedPassword(const QString &stored);

// The settings screen's support code of a day (today when none is given): a six-digit
// number derived from the installation's secret "SegredoSuporte", never from the date alone.
QString GetDailySupportPassword(const QDate &date = QDate());

enum TTipoConector : int { tcLocal = 0, tcServidor = 1 };
enum TACBrTERModelo : int { terNenhum = 0, terWilbor = 1 };
// Scale models 0 to 20, stored by their ordinal number.
enum TACBrBALModelo : int { balNenhum = 0, balToledo9091_8530_8540 = 20 };
enum TACBrSerialParity : int { pNone = 0, pOdd, pEven, pMark, pSpace };
enum TACBrSerialStop : int { s1 = 0, s1eMeio, s2 };
enum TACBrHandShake : int { hsNenhum = 0, hsXON_XOFF, hsRTS_CTS, hsDTR_DSR };

class TBaseConfig
{
public:
    TBaseConfig() = default;
    virtual ~TBaseConfig() = default;
    TBaseConfig(const TBaseConfig &) = delete;
    TBaseConfig &operator=(const TBaseConfig &) = delete;

    // Set when a read or a write found the file missing.
    bool NewConfig() const { return m_newConfig; }

    // The key's text (the default's text when missing) of the given file, or of the
    // settings file when none is given. Password keys come back plain.
    QVariant ReadValue(const QString &section, const QString &key, const QVariant &defaultValue,
                       const QString &fileName = QString());
    // Writes the value's text at once: Booleans "True"/"False", dates as days since 30/12/1899.
    void WriteValue(const QString &section, const QString &key, const QVariant &value,
                    const QString &fileName = QString());

protected:
    bool m_newConfig = false;
};

class TConectorZeos : public TBaseConfig
{
public:
    TTipoConector Tipo() const { return m_tipo; }
    void SetTipo(TTipoConector tipo) { m_tipo = tipo; }
    int Key() const { return m_key; }
    void SetKey(int key) { m_key = key; }
    QString Database() const { return m_database; }
    void SetDatabase(const QString &value);
    QString HostName() const { return m_hostName; }
    void SetHostName(const QString &value);
    QString Password() const { return m_password; }
    void SetPassword(const QString &value);
    int Port() const { return m_port; }
    void SetPort(int value);
    QString User() const { return m_user; }
    void SetUser(const QString &value);

private:
    friend class TConfigIni;
    QString section() const;
    void read();

    TTipoConector m_tipo = tcLocal;
    int m_key = 0;
    QString m_database;
    QString m_hostName;
    QString m_password;
    int m_port = 3306;
    QString m_user;
};

class TMiniImpressora : public TBaseConfig
{
public:
    int Fabricante() const { return m_fabricante; }
    void SetFabricante(int value);
    QString Impressora() const { return m_impressora; }
    void SetImpressora(const QString &value);
    QString Porta() const { return m_porta; }
    void SetPorta(const QString &value);
    int BaudRate() const { return m_baudRate; }
    void SetBaudRate(int value);
    QString Mensagem() const { return m_mensagem; }
    void SetMensagem(const QString &value);
    // The absolute path of the printer maker's library (maker 0); by default the installation's
    // library folder.
    QString BibliotecaDaruma() const { return m_bibliotecaDaruma; }
    void SetBibliotecaDaruma(const QString &value);
    static QString BibliotecaDarumaPadrao();

private:
    friend class TConfigIni;
    int m_fabricante = 3;
    QString m_impressora;
    QString m_porta;
    int m_baudRate = 9600;
    QString m_mensagem;
    QString m_bibliotecaDaruma;
};

class TImpressoraMatricial : public TBaseConfig
{
public:
    int Tipo() const { return m_tipo; }
    void SetTipo(int value);
    QString Porta() const { return m_porta; }
    void SetPorta(const QString &value);

private:
    friend class TConfigIni;
    int m_tipo = 0;
    QString m_porta;
};

class TECF : public TBaseConfig
{
public:
    int Impressora() const { return m_impressora; }
    void SetImpressora(int value);
    int Porta() const { return m_porta; }
    void SetPorta(int value);
    QString Mensagem() const { return m_mensagem; }
    void SetMensagem(const QString &value);
    int Baud() const { return m_baud; }
    void SetBaud(int value);
    int Data() const { return m_data; }
    void SetData(int value);
    int Parity() const { return m_parity; }
    void SetParity(int value);
    int Stop() const { return m_stop; }
    void SetStop(int value);
    int HandShake() const { return m_handShake; }
    void SetHandShake(int value);
    bool HardFlow() const { return m_hardFlow; }
    void SetHardFlow(bool value);
    bool SoftFlow() const { return m_softFlow; }
    void SetSoftFlow(bool value);
    int COOCancelavel() const { return m_cooCancelavel; }
    void SetCOOCancelavel(int value);
    Currency Subtotal1() const { return m_subtotal1; }
    void SetSubtotal1(Currency value);
    Currency Subtotal2() const { return m_subtotal2; }
    void SetSubtotal2(Currency value);
    bool EmitidoLX() const { return m_emitidoLX; }
    void SetEmitidoLX(bool value);

private:
    friend class TConfigIni;
    int m_impressora = -1;
    int m_porta = 0;
    QString m_mensagem;
    int m_baud = 115200;
    int m_data = 8;
    int m_parity = 2;
    int m_stop = 0;
    int m_handShake = 2;
    bool m_hardFlow = true;
    bool m_softFlow = false;
    int m_cooCancelavel = 0;
    Currency m_subtotal1;
    Currency m_subtotal2;
    bool m_emitidoLX = false;
};

class TConcentrador : public TBaseConfig
{
public:
    int Modelo() const { return m_modelo; }
    void SetModelo(int value);
    QString Porta() const { return m_porta; }
    void SetPorta(const QString &value);
    QString IP() const { return m_ip; }
    void SetIP(const QString &value);
    bool GravaLog() const { return m_gravaLog; }
    void SetGravaLog(bool value);

private:
    friend class TConfigIni;
    int m_modelo = 0;
    QString m_porta;
    QString m_ip;
    bool m_gravaLog = false;
};

class TPdv : public TBaseConfig
{
public:
    bool EstoqueTempoReal() const { return m_estoqueTempoReal; }
    void SetEstoqueTempoReal(bool value);

private:
    friend class TConfigIni;
    bool m_estoqueTempoReal = true;
};

class TTerminal : public TBaseConfig
{
public:
    TACBrTERModelo Modelo() const { return m_modelo; }
    void SetModelo(TACBrTERModelo value);
    QString Porta() const { return m_porta; }
    void SetPorta(const QString &value);
    bool Comutadora() const { return m_comutadora; }
    void SetComutadora(bool value);

private:
    friend class TConfigIni;
    TACBrTERModelo m_modelo = terNenhum;
    QString m_porta;
    bool m_comutadora = false;
};

class TTEF : public TBaseConfig
{
public:
    bool AtivarTEF() const { return m_ativarTEF; }
    void SetAtivarTEF(bool value);
    int Tipo() const { return m_tipo; }
    void SetTipo(int value);
    QString CaminhoCupom() const { return m_caminhoCupom; }
    void SetCaminhoCupom(const QString &value);
    int PDV() const { return m_pdv; }
    void SetPDV(int value);
    QString EnderecoIP() const { return m_enderecoIP; }
    void SetEnderecoIP(const QString &value);
    QString NumeroTerminal() const { return m_numeroTerminal; }
    void SetNumeroTerminal(const QString &value);
    int PortaPinPad() const { return m_portaPinPad; }
    void SetPortaPinPad(int value);
    // Absolute paths of the client libraries: the DPOS driver and the CliSiTef client. Empty
    // means none installed.
    QString BibliotecaDPOS() const { return m_bibliotecaDPOS; }
    void SetBibliotecaDPOS(const QString &value);
    QString BibliotecaSiTef() const { return m_bibliotecaSiTef; }
    void SetBibliotecaSiTef(const QString &value);

private:
    friend class TConfigIni;
    bool m_ativarTEF = false;
    int m_tipo = 0;
    QString m_caminhoCupom;
    int m_pdv = 1;
    QString m_enderecoIP;
    QString m_numeroTerminal;
    int m_portaPinPad = 0;
    QString m_bibliotecaDPOS;
    QString m_bibliotecaSiTef;
};

// The SiTef test terminal: the default of `NumeroTerminal`, as the store code's default
// ("TEF"/"CodigoLoja" of the settings table) is the test store.
extern const char *const SiTefTerminalTeste;
// While the test store or the test terminal is in use, payments go to the card network's test
// environment: the warning that says so, empty otherwise. The first warning of each day's
// error log is written to it.
QString AvisoAmbienteTesteSiTef(const QString &codigoLoja, const QString &numeroTerminal);

class TServOnline : public TBaseConfig
{
public:
    QString ServiceName() const { return m_serviceName; }
    void SetServiceName(const QString &value);
    QString ServiceDescription() const { return m_serviceDescription; }
    void SetServiceDescription(const QString &value);
    int TempoIntervalo() const { return m_tempoIntervalo; }
    void SetTempoIntervalo(int value);
    bool LogSinc() const { return m_logSinc; }
    void SetLogSinc(bool value);
    QDate UltimoEnvio() const { return m_ultimoEnvio; }
    void SetUltimoEnvio(const QDate &value);

private:
    friend class TConfigIni;
    QString m_serviceName;
    QString m_serviceDescription;
    int m_tempoIntervalo = 10;
    bool m_logSinc = false;
    QDate m_ultimoEnvio;
};

// Defaults of the keys of the settings file's section "sat" that name places in the program
// folder: the SAT settings object and the settings screen read them alike.
QString SatPadraoArqLog();           // program folder + "Log/Sat.txt"
QString SatPadraoNomeDLL();          // program folder + "libsat.so"
QString SatPadraoIntegradorInput();  // program folder + "Integrador/Input/"
QString SatPadraoIntegradorOutput(); // program folder + "Integrador/Output/"

class TSATIni : public TBaseConfig
{
public:
    int NumeroSessao() const { return m_numeroSessao; }
    void SetNumeroSessao(int value);

private:
    friend class TConfigIni;
    int m_numeroSessao = 0;
};

class TBalanca : public TBaseConfig
{
public:
    TACBrBALModelo Modelo() const { return m_modelo; }
    void SetModelo(TACBrBALModelo value);
    QString Porta() const { return m_porta; }
    void SetPorta(const QString &value);
    int Baud() const { return m_baud; }
    void SetBaud(int value);
    int Data() const { return m_data; }
    void SetData(int value);
    TACBrSerialParity Parity() const { return m_parity; }
    void SetParity(TACBrSerialParity value);
    TACBrSerialStop Stop() const { return m_stop; }
    void SetStop(TACBrSerialStop value);
    TACBrHandShake HandShake() const { return m_handShake; }
    void SetHandShake(TACBrHandShake value);

private:
    friend class TConfigIni;
    TACBrBALModelo m_modelo = balNenhum;
    QString m_porta;
    int m_baud = 9600;
    int m_data = 8;
    TACBrSerialParity m_parity = pNone;
    TACBrSerialStop m_stop = s1;
    TACBrHandShake m_handShake = hsNenhum;
};

class TNFe : public TBaseConfig
{
public:
    bool UsarUniDANFE() const { return m_usarUniDANFE; }
    void SetUsarUniDANFE(bool value);
    QString CaminhoUniDANFE() const { return m_caminhoUniDANFE; }
    void SetCaminhoUniDANFE(const QString &value);
    // The print-system queue the DAMDFE goes straight to; empty: the preview, where a printer is chosen.
    QString ImpressoraDAMDFE() const { return m_impressoraDAMDFE; }
    void SetImpressoraDAMDFE(const QString &value);

private:
    friend class TConfigIni;
    bool m_usarUniDANFE = false;
    QString m_caminhoUniDANFE;
    QString m_impressoraDAMDFE;
};

class TAcessoREST : public TBaseConfig
{
public:
    QString Usuario() const { return m_usuario; }
    void SetUsuario(const QString &value);
    QString Senha() const { return m_senha; }
    void SetSenha(const QString &value);
    int Porta() const { return m_porta; }
    void SetPorta(int value);
    bool GravaLog() const { return m_gravaLog; }
    void SetGravaLog(bool value);

private:
    friend class TConfigIni;
    QString m_usuario;
    QString m_senha;
    int m_porta = 8082;
    bool m_gravaLog = false;
};

class TConfigIni : public TBaseConfig
{
public:
    // Refused: the one instance comes from GetInstance.
    TConfigIni();
    ~TConfigIni() override;

    // The one instance, read from the settings file on the first call.
    static TConfigIni *GetInstance();
    // Frees the instance; the next GetInstance reads the file again.
    static void DeleteInstance();

    TConectorZeos *ConectorLocal() const { return m_conectorLocal.get(); }
    TConectorZeos *ConectorServidor() const { return m_conectorServidor.get(); }
    QDate UltChecAtualizacao() const { return m_ultChecAtualizacao; }
    void SetUltChecAtualizacao(const QDate &value);
    bool Sincronizar() const { return m_sincronizar; }
    void SetSincronizar(bool value);
    int IdCaixa() const { return m_idCaixa; }
    void SetIdCaixa(int value);
    TMiniImpressora *MiniImpressora() const { return m_miniImpressora.get(); }
    bool BaixaAutomatica() const { return m_baixaAutomatica; }
    void SetBaixaAutomatica(bool value);
    bool ImpComprovante() const { return m_impComprovante; }
    void SetImpComprovante(bool value);
    bool BackupAutomatico() const { return m_backupAutomatico; }
    void SetBackupAutomatico(bool value);
    TImpressoraMatricial *ImpressoraMatricial() const { return m_impressoraMatricial.get(); }
    int TelaInicial() const { return m_telaInicial; }
    void SetTelaInicial(int value);
    bool GerarEntrega() const { return m_gerarEntrega; }
    void SetGerarEntrega(bool value);
    int TipoBalanca() const { return m_tipoBalanca; }
    void SetTipoBalanca(int value);
    bool GerarComprovante() const { return m_gerarComprovante; }
    void SetGerarComprovante(bool value);
    bool GerarResumoCliente() const { return m_gerarResumoCliente; }
    void SetGerarResumoCliente(bool value);
    bool GerarResumoProduto() const { return m_gerarResumoProduto; }
    void SetGerarResumoProduto(bool value);
    TECF *ECF() const { return m_ecf.get(); }
    TConcentrador *Concentrador() const { return m_concentrador.get(); }
    TPdv *Pdv() const { return m_pdv.get(); }
    bool TelaECFAberta() const { return m_telaECFAberta; }
    void SetTelaECFAberta(bool value);
    TTerminal *Terminal() const { return m_terminal.get(); }
    TTEF *TEF() const { return m_tef.get(); }
    TServOnline *ServOnline() const { return m_servOnline.get(); }
    TSATIni *SAT() const { return m_sat.get(); }
    TBalanca *Balanca() const { return m_balanca.get(); }
    TNFe *NFE() const { return m_nfe.get(); }
    TAcessoREST *AcessoREST() const { return m_acessoREST.get(); }
    bool PreVisualizarCFeNFCe() const { return m_preVisualizarCFeNFCe; }
    void SetPreVisualizarCFeNFCe(bool value);
    bool BloquearFinalizacao() const { return m_bloquearFinalizacao; }
    void SetBloquearFinalizacao(bool value);

private:
    struct TCreateKey
    {
    };
    explicit TConfigIni(TCreateKey);
    void readAll();

    std::unique_ptr<TConectorZeos> m_conectorLocal;
    std::unique_ptr<TConectorZeos> m_conectorServidor;
    QDate m_ultChecAtualizacao;
    bool m_sincronizar = false;
    int m_idCaixa = 0;
    std::unique_ptr<TMiniImpressora> m_miniImpressora;
    bool m_baixaAutomatica = true;
    bool m_impComprovante = false;
    bool m_backupAutomatico = true;
    std::unique_ptr<TImpressoraMatricial> m_impressoraMatricial;
    int m_telaInicial = 0;
    bool m_gerarEntrega = false;
    int m_tipoBalanca = 0;
    bool m_gerarComprovante = true;
    bool m_gerarResumoCliente = false;
    bool m_gerarResumoProduto = true;
    std::unique_ptr<TECF> m_ecf;
    std::unique_ptr<TConcentrador> m_concentrador;
    std::unique_ptr<TPdv> m_pdv;
    bool m_telaECFAberta = false;
    std::unique_ptr<TTerminal> m_terminal;
    std::unique_ptr<TTEF> m_tef;
    std::unique_ptr<TServOnline> m_servOnline;
    std::unique_ptr<TSATIni> m_sat;
    std::unique_ptr<TBalanca> m_balanca;
    std::unique_ptr<TNFe> m_nfe;
    std::unique_ptr<TAcessoREST> m_acessoREST;
    bool m_preVisualizarCFeNFCe = false;
    bool m_bloquearFinalizacao = false;
};
