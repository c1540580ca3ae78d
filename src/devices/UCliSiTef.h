// Our layer over the CliSiTef client library: it loads the library by the absolute path of the
// TEF settings, configures it, runs its interactive dialogue (one command at a time, each
// turned into an event that the caller answers: menus, field requests, messages for the
// operator and the customer, the wait in which the operator may cancel), keeps every approved
// card transaction pending until they are confirmed or undone together, and hands the receipts
// of administrative operations to the caller.
#pragma once

#include "core/Currency.h"
#include "devices/UBibliotecaDinamica.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// How a field is typed: text, an amount, a cheque's CMC-7 line, a barcode.
enum TOperacaoCampo { tcString, tcDouble, tcCMC7, tcBarCode };
enum TOperacaoMensagem {
    opmOK,
    opmYesNo,
    opmExibirMsgOperador,
    opmRemoverMsgOperador,
    opmExibirMsgCliente,
    opmRemoverMsgCliente,
    opmDestaqueVia
};

// What the client returned of one transaction.
struct TRespostaCliSiTef
{
    // The linked document the transaction belongs to; transactions of one document are
    // confirmed or undone together.
    QString CupomFiscal;
    QString DataFiscal; // yyyyMMdd
    QString HoraFiscal; // hhmmss

    QString NSU; // the authoriser's, or SiTef's when the authoriser gave none
    QString CodigoAutorizacao;
    QString Rede;     // five-digit code of the authorising network
    QString Bandeira; // the client's card-type code
    QString BIN;
    Currency Desconto;
    QStringList Comprovante1Via; // customer copy
    QStringList Comprovante2Via; // store copy
    // The card group of the NFC-e and the CF-e.
    QString NFCeCNPJCredenciadora;
    QString NFCeBandeira;
    QString NFCeAutorizacao;
    QString DonoCartao;
    QString DataExpiracao;
    QString UltimosQuatroDigitos;
};

// The answers the dialogue needs; the TEF client gives them.
class ICliSiTefEventos
{
public:
    virtual ~ICliSiTefEventos() = default;
    // ItemSelecionado: the chosen index, -1 when the operator cancelled.
    virtual void ExibeMenu(const QString &Titulo, const QStringList &Opcoes, int &ItemSelecionado,
                           bool &VoltarMenu) = 0;
    virtual void ObtemCampo(const QString &Titulo, int TamanhoMinimo, int TamanhoMaximo, int TipoCampo,
                            TOperacaoCampo Operacao, QString &Resposta, bool &Digitado, bool &VoltarMenu) = 0;
    // The message box's result for opmOK and opmYesNo.
    virtual int ExibeMsg(TOperacaoMensagem Operacao, const QString &Mensagem) = 0;
    // Called while the client waits ("23": for the card holder at the PIN pad).
    virtual void AguardaResp(const QString &Arquivo, int SegundosTimeOut, bool &Interromper) = 0;
    // A receipt copy of an administrative operation; false when it could not be taken.
    virtual bool ImprimeVia(int Via, const QStringList &Linhas) = 0;
};

class TCliSiTef
{
public:
    explicit TCliSiTef(ICliSiTefEventos &eventos);
    ~TCliSiTef();
    TCliSiTef(const TCliSiTef &) = delete;
    TCliSiTef &operator=(const TCliSiTef &) = delete;

    QString CaminhoBiblioteca;
    QString EnderecoIP;
    QString CodigoLoja;
    QString NumeroTerminal;
    int PortaPinPad = 0;
    // Lines of the additional configuration, sent as "[line;line;...]".
    QStringList ParametrosAdicionais;
    // Who the point-of-sale software is; kept with the configuration.
    QString NomeAplicacao;
    QString VersaoAplicacao;
    QString SoftwareHouse;
    QString RazaoSocial;
    // The client's function code of the next card transaction and of the next administrative
    // operation, and the restrictions of the payment menu ("[27;28;...];").
    int OperacaoCRT = 0;
    int OperacaoADM = 110;
    QString Restricoes;
    QString Operador;
    std::function<QDateTime()> Agora;

    // Loads and configures the client; raises with the reason when it cannot.
    void Inicializar();
    void DesInicializar();
    bool Inicializado() const { return m_inicializado; }
    bool PinPadPresente();
    void MensagemPermanentePinPad(const QString &mensagem);

    // One card transaction of that amount; true when approved, and then its response is the
    // last pending one. Nothing is confirmed here.
    bool CRT(Currency Valor, const QString &IndiceFPG, const QString &DocumentoVinculado = QString(), int Moeda = 0);
    // The administrative operation OperacaoADM; its receipts go to ImprimeVia and it is
    // confirmed when they were taken.
    bool ADM();

    const std::vector<TRespostaCliSiTef> &RespostasPendentes() const { return m_pendentes; }
    void ConfirmarTransacoesPendentes();
    void CancelarTransacoesPendentes();
    // Confirms or undoes the transactions the client keeps under one document (coupon, date
    // yyyyMMdd, time hhmmss), also those of a run that stopped; raises when the client is not
    // configured.
    void FinalizarDocumento(bool confirma, const QString &cupom, const QString &data, const QString &hora);

    // The code that ended the last dialogue (0 success, 10000 never ends one).
    int UltimoRetorno() const { return m_ultimoRetorno; }

private:
    struct TFuncoes;

    bool dialogo(int funcao, const QString &valor, const QString &restricoes, TRespostaCliSiTef &resposta);
    void finalizar(bool confirma);

    ICliSiTefEventos &m_eventos;
    TBibliotecaDinamica m_biblioteca;
    std::unique_ptr<TFuncoes> m_fn;
    bool m_inicializado = false;
    int m_ultimoRetorno = 0;
    std::vector<TRespostaCliSiTef> m_pendentes;
};
