// Program-wide values of one run: the company record and the operator, written by the start
// sequence, the main window and its menu handlers, read by any screen.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

struct TContador
{
    QString Nome, CPF, CRC, CNPJ, CodCidade, UF, Cidade, Bairro, Logradouro, Numero, Complemento, CEP, Tel, Fax, EMail;
};

// The one row of table `empresa`, copied when the main window is created.
struct TEmpresa
{
    QString Aguardando;
    int Ambiente = 0;
    QString Bairro, CEP, CNAE, CNPJ, CPF;
    int CRT = 0;
    QString CSC, Cidade, CnaeSecundarios, CodCidade, Complemento;
    TContador Contador;
    int DiaPagamentoICMS = 0;
    QString CodigoReceita, Email, Enviadas, Enviar, HomePage, IE, IM, IdToken, Logradouro, Lucro, NomeFantasia,
        NomeResponsavel, Numero, PastaISS, Perfil, RazaoSocial, Recusadas, Retorno, Suframa, Tel, TpAtividade;
    int TributacaoIss = 0;
    QString UF;
};

class TConexao;

// The SAT or MF-e driver as the shell holds it; the device code's holder of the driver derives
// from it and from ISatMenu below.
class ISatAtual
{
public:
    virtual ~ISatAtual() = default;
};

// The last answer of the SAT/MF-e device.
struct TRespostaSat
{
    int CodigoDeRetorno = 0;
    QString MensagemRetorno;
};

// The device's operating status, as the status report shows it.
struct TStatusOperacionalSat
{
    QString NSERIE, LAN_MAC, STATUS_LAN, NIVEL_BATERIA, MT_TOTAL, MT_USADA;
    QDateTime DH_ATUAL;
    QString VER_SB, VER_LAYOUT, ULTIMO_CFe, LISTA_INICIAL, LISTA_FINAL;
    QDateTime DH_CFe, DH_ULTIMA;
    QDate CERT_EMISSAO, CERT_VENCIMENTO;
    QString ESTADO_OPERACAO;
};

// What the main menu asks of the SAT/MF-e driver; every operation raises Exception on failure.
// The device code's SatAtual implements it too.
class ISatMenu
{
public:
    virtual ~ISatMenu() = default;
    virtual QString AtualizarSoftwareSAT() = 0;
    virtual void ExtrairLogs(const QString &arquivo) = 0;
    virtual void ComunicarSertificado(const QString &arquivo) = 0;
    virtual void BloquearSat() = 0;
    virtual void DesbloquearSat() = 0;
    virtual void TesteFimAFim() = 0;
    virtual QString ConsultarSat() = 0;
    virtual TStatusOperacionalSat GetStatusOperacional() = 0;
    virtual TRespostaSat GetResposta() = 0;
};

// The TEF client as the shell holds it: the main window ends its day when the program closes.
class ITefAtual
{
public:
    virtual ~ITefAtual() = default;
    virtual void FinalizarDia() = 0;
};

// The factories the device code installs (TSatFactory.GetTSat, TTEFFactory.GetTTEF): the driver
// the workstation's settings choose, or null. Unset means no device support in this build.
extern std::function<std::unique_ptr<ISatAtual>(TConexao &)> FabricaSat;
extern std::function<std::unique_ptr<ITefAtual>(TConexao &)> FabricaTef;

extern TEmpresa Empresa;
// Id of the logged-in operator as text; empty before the first login.
extern QString IdOperadorLogado;
extern QString NomeOperadorLogado;
extern int IdPessoaOperador;
extern QString NomePessoaOperador;
// The SAT/MF-e driver and the TEF client of this workstation, or null; the main window owns them.
extern ISatAtual *SatAtual;
extern ITefAtual *TefAtual;
extern bool MultiplosEstoques;
extern bool VendaDiretaAtiva;
// Opening modes read by the screens the menu opens: "C" receivables / "D" payables,
// "E" entries / "S" exits; set before the screen is created.
extern QString TipoContaAtual;
extern bool ContasBaixadasAtual;
extern QString TipoMovimentoAtual;
extern bool ServicoSaida;
// The item number the next new detail row of an old master-detail screen receives: set by the
// master screen before it adds an item, used and advanced by the item screen.
extern int ProximoItem;
// The number the next new item of the note being edited takes, and whether the note's nature of
// operation is a transfer: written by the note editor, read by its item editor.
extern int IdItemAtual;
extern bool NaturezaTransferencia;
