// The MDF-e emitter: one object per process whose class is the back-end asked for first, holding
// what does not depend on the channel to the authority: its configuration from the company and
// the NF-e settings, the archive of manifests and events by key, the loading of files, the send
// that never loses a manifest to a time-out, the mail and the printing hooks. The back-ends (the
// system's own transmitter and the two outside programs) implement the channel.
#pragma once

#include "core/uReturnCustom.h"
#include "fiscal/UDocumentoMDFe.h"
#include "fiscal/UEmissorNFe.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class TConexao;

enum class TTipoXMLMDFe : int { txMDFe, txCancelamento, txEncerramento };
enum class TTipoEventoMDFe : int { Cancelamento = 110111, Encerramento = 110112 };

// The authority's view of a manifest's key as a back-end reports it.
struct TSituacaoMDFe
{
    using TEstado = TSituacaoNFe::TEstado;
    TEstado Estado = TEstado::Indefinida;
    std::optional<TProtMDFe> Protocolo;
    QString cStat, xMotivo;
    // The request never left this machine (see TSituacaoNFe).
    bool NaoEnviada = false;
};

class TEmissorMDFe
{
public:
    // Refused: the emitter comes from TEmissorMDFeFactory or a back-end's GetInstance.
    [[noreturn]] static void Create();
    // Refused: the singleton lives for the run.
    [[noreturn]] void Destroy();
    // Forgets the singleton (the old object is not destroyed).
    static void DeleteInstance();
    static TEmissorMDFe *Instancia();

    // Makes the singleton of class T when there is none (the first class stays for the run),
    // then configures it.
    template <class T> static TEmissorMDFe *CreateInstance(TConexao &conector, TTipoOperacao tipoOperacao)
    {
        if (!s_instancia) {
            s_instancia = new T();
        }
        return GetInstance(conector, tipoOperacao);
    }
    // The common configuration of the existing singleton; raises "Informe a UF (sigla do
    // estado) do destinatário." or "Informe o tipo do ambiente." for bad company data.
    static TEmissorMDFe *GetInstance(TConexao &conector, TTipoOperacao tipoOperacao);

    virtual TReturnInteger CancelarMDFe(const QString &motivo) = 0;
    virtual TReturnInteger EncerrarMDFe(int UF, int Cidade) = 0;
    // Sends the first loaded manifest through the fiscal send flow (UFluxoEnvio.h): its exact
    // bytes are a pending file and a mark in nfe_envios before it leaves (the caller has
    // committed number and key); success only with the protocol of its own key; the mark stays
    // until the caller's unit records the manifest authorised (EncerrarEnvio), and the next
    // Enviar of a marked key asks the authority first.
    virtual TReturnBoolean Enviar(int ALote, bool Imprimir);
    virtual TReturnBoolean VerificarMDFe() = 0;
    virtual bool DuplicidadeMDFe() = 0;
    virtual TReturnBoolean ConsultaServico() = 0;

    virtual bool GravarXML(const QString &PathNomeArquivo);
    // Writes the last event answer beside the manifest; PathNomeArquivo is not used.
    virtual bool GravarEvento(TTipoEventoMDFe TipoEvento, const QString &PathNomeArquivo);
    TReturnBoolean CarregarPelaChave(TTipoXMLMDFe TipoXML, const QString &chave);
    TReturnBoolean LerArquivoXML(const QString &fileName);
    TReturnBoolean LerArquivoEvento(const QString &fileName);
    bool ValidarRegrasdeNegocios(QString &Erros);
    TReturnBoolean EnviarEmail(const QString &xml, const QString &email);
    void Imprimir();
    void ImprimirCancelado();
    void ImprimirUniDANFE(const QString &arquivo);
    // The status window: 0 hides it, 1 to 7 show their line.
    void StatusChange(int status);
    static QString TextoStatus(int status);

    TComponenteMDFe *GetACBrMDFe() { return &m_componente; }
    // The event files loaded or answered (raw XML, the last one first in use).
    QList<QByteArray> &Eventos() { return m_eventos; }
    // The answer of the last event sent (procEventoMDFe or retEventoMDFe), for GravarEvento.
    QByteArray RetornoEvento;

    // Asks for a file (title, default extension, filter): the screens' file dialog; none
    // installed means cancelled.
    static void SetSelecionarArquivo(TEmissorNFe::TSelecionarArquivo f);
    // How the printed form reaches the print system or the preview: set by the screens' library.
    using TImpressaoDAMDFE = std::function<void(const TManifestoMDFe &, bool cancelado)>;
    static void SetImpressaoDAMDFE(TImpressaoDAMDFE f);

    static QString ArquivoXMLAtual();
    static QString ArquivoEventoAtual();

    // The archive path of a key's file. The key must be 44 characters of the key's alphabet and
    // the joined path must lie inside the archive.
    virtual TReturnString CaminhoPelaChave(TTipoXMLMDFe TipoXML, const QString &chave);
    // Whether a send of the key still has its mark (its pending file, or any workstation's row
    // in nfe_envios): it waits for a definite answer, or for the manifest to be recorded.
    bool EnvioSemResposta(const QString &chave);
    // The mark of the key is needed no more: its pending file and its row go.
    void EsquecerEnvio(const QString &chave);
    // In the unit of work open on `conexao` that records the manifest authorised: the mark goes
    // with that unit's commit. Raises when it cannot.
    static void EncerrarEnvio(TConexao &conexao, const QString &chave);
    // Whether the first loaded manifest is `chave` with the authority's protocol of that key
    // (numbered, authorised).
    bool AutorizadoPelaChave(const QString &chave) const;

protected:
    TEmissorMDFe();
    virtual ~TEmissorMDFe();

    // What a back-end does with a manifest already in the pending file: sends these bytes.
    virtual TSituacaoMDFe TransmitirMDFe(const TManifestoMDFe &manifesto, const QByteArray &xml, int ALote) = 0;
    // Asks the authority what it knows of a key.
    virtual TSituacaoMDFe ConsultarSituacao(const QString &chave) = 0;
    virtual TReturnString CaminhoPendente(const QString &chave);
    // The one loaded manifest a status query asks about, of a valid key; none with the reason
    // in `r` ("Informe um MDFe para verificar", an invalid key).
    TManifestoMDFe *ManifestoParaVerificar(TReturnBoolean &r);
    // What a back-end through an outside program gives its send: taking the program (false with
    // the reason), its busy flag, whether the manifest reached the program and the program's text
    // then, and what completes an authorisation (the program's own copy of the manifest).
    struct TTrocaEnvio
    {
        std::function<bool(QString &)> Ocupar;
        bool *Ocupado = nullptr;
        bool *Transmitiu = nullptr;
        QString *TextoEnvio = nullptr;
        std::function<void(TReturnBoolean &)> Autorizado;
    };
    // A send through an outside program: a manifest loaded, of a valid key, the program taken
    // while the common send runs; a failure after the manifest reached the program reports the
    // program's text.
    TReturnBoolean EnviarPorTroca(int ALote, const TTrocaEnvio &troca);
    // The checks of a cancellation (`cancelamento`) or a close before the back-end is taken: one
    // manifest loaded, a reason of 15 to 255 characters, or the state and city of the close.
    // Empty when they pass, else the message.
    QString RecusaPedidoEvento(bool cancelamento, const QString &justificativa, int UF, int Cidade);
    // The checks of the loaded manifest for an event: its key, the company's CNPJ and, when
    // `comProtocolo`, its authorisation protocol. Empty when they pass, else the message.
    QString RecusaManifestoEvento(bool comProtocolo);
    static bool GravarAtomico(const QString &arquivo, const QByteArray &dados, QString *erro = nullptr);

private:
    bool GarantirManifesto();
    static TEmissorMDFe *s_instancia;
    // The name of the shared connection last configured (the marks of sends live there).
    QString m_conexao;
    TComponenteMDFe m_componente;
    QList<QByteArray> m_eventos;
};
