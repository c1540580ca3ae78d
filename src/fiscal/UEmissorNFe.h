// The NF-e and NFC-e emitter as the rest of the system reaches it. One emitter object lives for
// the run (a singleton made by the factory through a kind's GetInstance); it owns the document
// holder that the builder fills and that printing, mail and the transmitters read, the archive
// of notes and events (one folder per company, model and month), the loading and writing of
// those files, the business-rule check and the shared sending rule: a note is in the archive as
// a pending file before it leaves, and stays there until the authority's answer is definite.
// The kinds (the system's own transmitter, UniNFe through folders, the monitor program through
// command files) derive from TEmissorNFe and are registered with TEmissorNFeFactory.
#pragma once

#include "core/uReturnCustom.h"
#include "fiscal/UDocumentoNFe.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class TConexao;
struct TEmpresa;

// The model of the documents the caller is about to handle: 55 or 65.
enum TTipoVendaXML : int { toNFe, toNFCe };
// Why the emitter is wanted: emission and events, downloading supplier notes, only mailing.
enum TTipoOperacao : int { toEmissao, toDownload, toEnvioEmail };
// Which archived file of a key: the note, its cancellation, a correction letter.
enum TTipoXML : int { txNFe, txCancelamento, txCCe };
// What the emitter is doing, for the status window.
enum class TStatusNFe : int {
    Ocioso,
    StatusServico,
    Enviando,
    RetornoLote,
    Consultando,
    Cancelando,
    Inutilizando,
    ConsultaRecibo,
    ConsultaCadastro,
    EnviandoEmail,
    CartaCorrecao,
    Evento,
    Outro
};

// The status window's text of a state; empty for idle and other states.
QString TextoStatusNFe(TStatusNFe status);

// The configuration the emitter gives its documents and transmitters, read on every GetInstance.
struct TConfiguracaoNFe
{
    int Modelo = 55;
    QString Versao = QStringLiteral("4.00");
    QString VersaoQRCode = QStringLiteral("2.00");
    int Ambiente = 2;
    QString UF;
    int tpEmis = 1;
    QString IdToken, CSC;
    QString PastaEnviadas, PastaRetorno, PastaSchemas;
    bool SalvarArquivos = false;
    bool GerarTagAjuste938 = true; // always for NF-e, never for NFC-e
    bool RemoverAcentos = true;
    // Web services.
    bool AjustarAguardar = true;
    int Aguardar = 1000, Tentativas = 5, Intervalo = 1000, TimeOut = 15000;
    // TLS 1.2 at the least, whatever the stored setting asks; peers always verified.
    int SSLType = 5;
    int TipoCertificado = 1;
    QString CaminhoCertificado;
    QString SenhaCertificado; // secret: handed only to the certificate loader
    QString NumeroSerieCertificado;
    bool HttpAlternativo = false;
    // CA bundle that verifies the authorities' servers (ICP-Brasil roots).
    QString ArquivoCA;
    // Mail.
    QString ServidorSMTP, UsuarioEmail, SenhaEmail, EmailRemetente, NomeRemetente;
    int PortaEmail = 587;
    QString ArquivoCAEmail;
    // MF-e integrator folders for model 65 when the SAT settings name the integrator.
    bool UsarIntegrador = false;
    QString PastaEntradaIntegrador, PastaSaidaIntegrador;
};

// What the builder fills and every operation reads: the loaded notes and events.
class TComponenteNFe
{
public:
    TConfiguracaoNFe Configuracoes;
    QList<TNotaNFe> NotasFiscais;
    QList<TEventoNFe> Eventos;
};

// The schema of the notes a holder keeps and the rule table (key and check digit, totals,
// dates, CNPJ, CPF and state registrations); false with the errors, one a line.
bool ValidarRegrasNFe(const TComponenteNFe &componente, QString &Erros);

// An event request (envEvento) against its event's own official schema before anything leaves:
// the cancellation (110111) against envEventoCancNFe, the correction letter (110110) against
// envCCe and the recipient's events (210200 to 210240) against envConfRecebto, all version 1.00
// of the package in `pastaSchemas`. An unsigned request, which the transmitter signs, is checked
// with a placeholder of the signature. Empty when it passes; otherwise a message in Portuguese
// naming the event and the schema's errors, and the caller sends nothing.
QString ConferirSchemaEvento(const QByteArray &envEvento, const QString &pastaSchemas);

// The authority's view of a key, as a transmitter's status query answers it.
struct TSituacaoNFe
{
    enum class TEstado {
        Autorizada,   // the protocol is filled
        Desconhecida, // the authority holds no note of the key: it may be sent
        Encerrada,    // refused or denied for good: the pending file may go
        Indefinida    // no answer (time-out, service down): nothing is decided
    };
    TEstado Estado = TEstado::Indefinida;
    std::optional<TProtNFe> Protocolo;
    QString cStat, xMotivo;
    // The request never left this machine (no address, no connection, no TLS session): the
    // authority cannot have received it.
    bool NaoEnviada = false;
};

// The authority's web services as the shared operations reach them (the recipient's events and
// the DF-e distribution go to the national environment). The transmitters' layer implements it;
// none installed means the services are not available. It signs the events it sends.
class IServicoWebNFe
{
public:
    virtual ~IServicoWebNFe() = default;
    // The answer's XML to a batch of events, or nullopt with the reason.
    virtual std::optional<QByteArray> RecepcaoEvento(const TConfiguracaoNFe &cfg, const QByteArray &envEvento,
                                                     QString &erro) = 0;
    // The answer's XML to a distribution request, or nullopt with the reason.
    virtual std::optional<QByteArray> DistribuicaoDFe(const TConfiguracaoNFe &cfg, const QByteArray &distDFeInt,
                                                      QString &erro) = 0;
};

class TEmissorNFe
{
public:
    static void SetServicoWeb(std::shared_ptr<IServicoWebNFe> servico);

    // Refused: the emitter comes from TEmissorNFeFactory::GetEmissorNFe or a kind's GetInstance.
    [[noreturn]] static void Create();
    // Refused: the singleton is freed only by DeleteInstance.
    [[noreturn]] void Destroy();
    static void DeleteInstance();
    // The singleton, none before the first GetInstance.
    static TEmissorNFe *Instancia();

    // Makes the singleton of class T when there is none (the class of the first call stays for
    // the run), then configures it for the model and purpose.
    template <class T>
    static TEmissorNFe *CreateInstance(TTipoVendaXML tipoVenda, TConexao &conector, TTipoOperacao tipoOperacao)
    {
        if (!s_instancia) {
            s_instancia = new T();
        }
        return GetInstance(tipoVenda, conector, tipoOperacao);
    }
    // Configures the existing singleton from the company record and the settings table: raises
    // "Informe a UF (sigla do estado) do destinatário.", "Informe o tipo do ambiente." or
    // "Informe o regime tributário." for bad company data.
    static TEmissorNFe *GetInstance(TTipoVendaXML tipoVenda, TConexao &conector, TTipoOperacao tipoOperacao);

    // The archive path of a key's file. The key must be 44 characters of the key's alphabet
    // (digits, and letters only in the issuer's CNPJ); the model folder comes from the key's
    // model (positions 21-22) and the joined path must lie inside the archive.
    virtual TReturnString GetCaminhoXML(TTipoXML TipoXML, const QString &chave, const QString &numCCe);
    virtual TReturnInteger CancelarNFe(const QString &motivo) = 0;
    virtual TReturnInteger CartaCorrecaoEletronica(int nSeqEvento, const QString &texto) = 0;
    // Sends the loaded notes. Before a note leaves, its exact bytes are written to the archive
    // as a pending file and, committed on a connection of their own, to the database's table
    // nfe_envios; the caller must have committed the movement with its number and key.
    // Success only with the authority's protocol of the note's own key (100 or 150, numbered):
    // an answer that names another key, has no nProt or decides nothing keeps the pending file.
    // The mark stays after an authorisation too, until the unit that puts the movement in effect
    // ends it (EncerrarEnvio); the next Enviar of a marked key asks the authority first and sends
    // again only when it does not know the note.
    virtual TReturnBoolean Enviar(int ALote, bool Imprimir, bool Sincrono);
    virtual bool GravarXML(const QString &PathNomeArquivo);
    virtual bool GravarEvento(TTipoEventoNFe TipoEvento, const QString &PathNomeArquivo);
    // Voids the numbers ANumeroInicial..ANumeroFinal of a series at the tax authority. HasError
    // false on success; otherwise Mensage holds the authority's reason, or one of "Informe o
    // CNPJ.", "Informe a Justificativa.", "Informe o Modelo.", "Informe a Série.", "Informe o
    // número inicial." for a missing argument. ACNPJ is the company's without punctuation
    // (an alphanumeric CNPJ keeps its letters, in upper case); AModelo is 55 or 65.
    virtual TReturnBoolean InutilizarSequencia(const QString &ACNPJ, const QString &AJustificativa, int AModelo,
                                               int ASerie, int ANumeroInicial, int ANumeroFinal) = 0;
    virtual TReturnBoolean VerificarNFe() = 0;
    virtual bool DuplicidadeNFe() = 0;
    // Whether a send of the key still has its mark (its pending file is there, or any
    // workstation's send of it is in the database's table nfe_envios): it waits for a definite
    // answer, or it was authorised and its movement is not yet in effect. A failed Enviar with
    // this true was not a rejection, and the note may be authorised.
    bool EnvioSemResposta(const QString &chave);
    // The send of the key has its definite answer and nothing depends on the mark any more (its
    // movement is in effect, or the note was refused for good): its pending file and its mark in
    // the database go.
    void EsquecerEnvio(const QString &chave);
    // The movement of `chave` is put in effect in the unit of work open on `conexao`: the send's
    // mark in the database goes with that unit's commit, so a workstation that dies before it
    // leaves the mark and the next attempt asks the authority first. The pending file goes with
    // EsquecerEnvio once the unit is committed. Raises when the mark cannot be ended.
    static void EncerrarEnvio(TConexao &conexao, const QString &chave);
    // Keeps the bytes of a note that has not left as its send's mark (the pending file and, for
    // every workstation, the database's row): the next Enviar of the key asks the authority by
    // key first and then sends those very bytes. False with the reason.
    bool GuardarEnvio(const QString &chave, const QByteArray &xml, QString *erro);
    // The bytes of the key's mark (any workstation's row, else this one's pending file); empty
    // when there is none.
    QByteArray EnvioGuardado(const QString &chave);
    // Whether the protocol is the authority's authorisation of `chave`: that very key, authorised
    // in time or late (100, 150) and numbered (nProt).
    static bool ProtocoloDaChave(const std::optional<TProtNFe> &protocolo, const QString &chave);
    // Whether the first loaded note is `chave` and carries that authorisation.
    bool AutorizadaPelaChave(const QString &chave) const;
    // The authority's status code in the last answer about the note of `chave` (its send or a
    // query of it), empty when none came for that key: a denial is told by this code alone.
    QString CStatNota(const QString &chave) const;
    // Whether the last Enviar ended with a request that never left this machine (no address,
    // no connection): the authority cannot hold the note, and no mark of it was kept.
    bool NaoEnviadaNoUltimoEnvio() const { return m_naoEnviada; }
    // Whether the event accepted by the last CancelarNFe or CartaCorrecaoEletronica is the one an
    // earlier attempt left registered (found by asking the key), so its text may not be the one
    // just typed.
    bool EventoDeEnvioAnterior() const { return m_eventoDeEnvioAnterior; }
    virtual TReturnBoolean ConfirmaDestNFe(const QString &chave);
    virtual TReturnString DownloadNFe(const QString &chave);
    virtual TReturnBoolean ConsultaServico() = 0;
    virtual TReturnList<QString> GetXMLsPeriodo(const QDate &aInicio, const QDate &aFim);

    TReturnBoolean LerArquivoXML(const QString &fileName);
    // The one note the builder made in this emitter's holder, taken as loaded, with no file.
    TReturnBoolean UsarNotaMontada();
    // Signs the loaded note without sending it (an NFC-e also takes its QR code), for a note
    // issued in the off-line contingency; an emitter that only hands notes to an outside program
    // cannot, and says so.
    virtual TReturnBoolean AssinarNota();
    // The exact bytes the first loaded note leaves with: those signed in memory, or the note
    // written as it is.
    QByteArray BytesNota();
    TReturnBoolean LerArquivoEvento(const QString &fileName);
    TReturnBoolean CarregarPelaChave(TTipoXML TipoXML, const QString &chave, const QString &numCCe);
    // The schema of the loaded notes and the rule table (key and check digit, totals, dates,
    // CNPJ, CPF and state registrations); false with the errors, one a line.
    bool ValidarRegrasdeNegocios(QString &Erros);
    TReturnBoolean EnviarEmail(const QString &xml, const QString &email);
    void Imprimir();
    void ImprimirCancelado();
    void ImprimirCCE();
    void ImprimirUniDANFE(const QString &arquivo);
    TComponenteNFe *GetACBrNFe() { return &m_componente; }
    void StatusChange(TStatusNFe status);

    // The paths of the note and event file last loaded or written; empty when none.
    static QString ArquivoXML();
    static QString ArquivoEvento();

    // Which form prints an NFC-e for a receipt-printer maker: none, the receipt printer's or the
    // page form on the named printer; makers above 8 keep the previous choice.
    enum class TFormaNFCe { Nenhuma, Bobina, Pagina };
    static TFormaNFCe FormaNFCe(int fabricante, TFormaNFCe anterior);

    // Asks for a file (title, default extension, filter): the screens' file dialog; none
    // installed means cancelled.
    using TSelecionarArquivo = std::function<QString(const QString &, const QString &, const QString &)>;
    static void SetSelecionarArquivo(TSelecionarArquivo f);

protected:
    TEmissorNFe();
    virtual ~TEmissorNFe();

    // What a transmitter does with a note already in the pending file: sends it and tells the
    // outcome. The protocol comes back in the situation.
    virtual TSituacaoNFe TransmitirNota(const TNotaNFe &nota, const QByteArray &xml, int ALote, bool Sincrono) = 0;
    // Asks the authority what it knows of a key.
    virtual TSituacaoNFe ConsultarSituacao(const QString &chave) = 0;

    // The pending file of a key (beside the note's archive file; a kind whose archive belongs to
    // an outside program keeps it elsewhere).
    virtual TReturnString GetCaminhoPendente(const QString &chave);
    // The one loaded note a status query asks about, of a valid key; none with the reason in
    // `r` ("Informe uma NFe para verificar", an invalid key).
    TNotaNFe *NotaParaVerificar(TReturnBoolean &r);
    // Writes bytes atomically and flushed to disk; false with the reason.
    static bool GravarAtomico(const QString &arquivo, const QByteArray &dados, QString *erro = nullptr);

    QString MensagemUltimoEnvio;
    // Keeps the status code an answer gave for the note of a key (CStatNota).
    void AnotarCStatNota(const QString &chave, const QString &cStat);
    bool bCarregarLogo = false;
    bool m_eventoDeEnvioAnterior = false;

private:
    static void Configurar(TEmissorNFe &e, TTipoVendaXML tipoVenda, TConexao &conector, TTipoOperacao tipoOperacao);
    void ImprimirForma(int qual);
    bool GarantirNota();
    bool GarantirEvento();

    static TEmissorNFe *s_instancia;
    // The name of the shared connection the emitter was last configured with (the sends without
    // an answer are kept there); empty before.
    QString m_conexao;
    TComponenteNFe m_componente;
    QString m_chaveCStat, m_cStatNota;
    bool m_naoEnviada = false;
};
