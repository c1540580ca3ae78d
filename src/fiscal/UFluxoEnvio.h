// The one way a fiscal document (NF-e, NFC-e, MDF-e) leaves the shop, whatever back-end carries
// it: its exact bytes persisted as pending before they go (a file beside its archive and, for
// every workstation, a row of nfe_envios committed on a connection of its own); an earlier send
// of the key still without a definite answer asked by key first; an authorisation taken only
// with the protocol of the document's own key; the archive written; the mark kept until the
// caller's unit of work puts the document in effect (EncerrarEnvio); a send refused before any
// byte left keeps no mark, the authority cannot hold it. A document kind plugs in
// by deriving from TTipoEnvio; a back-end only transmits and asks. Also the mail of a document.
#pragma once

#include "core/uReturnCustom.h"
#include "fiscal/UDocumentoMDFe.h"
#include "fiscal/UDocumentoNFe.h"
#include "fiscal/UEmissorNFe.h"
#include "shell/UEmailUserControl.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class TConexao;

// The authority's word on a key as the flow reads it, whatever the document kind.
struct TRespostaEnvio
{
    TSituacaoNFe::TEstado Estado = TSituacaoNFe::TEstado::Indefinida;
    QString cStat, xMotivo;
    // The protocol that came with the answer: its key, number and status.
    bool ComProtocolo = false;
    QString chProtocolo, nProt, cStatProtocolo;
    // The request never left this machine: the authority cannot have received it.
    bool NaoEnviada = false;
};

// A kind's texts in the system's Portuguese.
struct TTextosEnvio
{
    QString EnviadoAntes;         // %1 key, %2 reason: sent before, still undecided
    QString GuardadoNaoConfere;   // %1 key: found authorised, but the stored bytes are not the key's
    QString AutorizadoSemArquivo; // found or just authorised, the archive could not be written
    QString SemResposta;          // %1 reason: sent, no answer
    QString SemProtocolo;         // %1 key, %2 reason: an answer without the key's own protocol
    QString NaoEnviado;           // %1 reason (lower case): the request never left, it may go again
    // The texts of a kind named `nome` ("NFe"), of feminine gender or not, whose document is
    // called `documento` in a sentence ("a nota").
    static TTextosEnvio De(const QString &nome, bool feminino, const QString &documento);
};

enum class TEtapaEnvio { Ocioso, Consultando, Enviando };

// What a document kind gives the flow. The back-end's answers come through Transmitir and
// Consultar; the kind keeps the native answer for Arquivar.
class TTipoEnvio
{
public:
    virtual ~TTipoEnvio() = default;
    virtual const TTextosEnvio &Textos() const = 0;
    virtual QString Chave() const = 0;
    // The pending file of the key.
    virtual TReturnString CaminhoPendente() = 0;
    // The name of the shared connection whose database keeps every workstation's marks; empty
    // keeps only the pending file.
    virtual QString Conexao() const = 0;
    // Takes the bytes an earlier send stored as the document to send or archive; false when they
    // are not a document of the key.
    virtual bool TomarGuardado(const QByteArray &xml) = 0;
    // Whether an authorisation found by the query is archived only with those stored bytes.
    virtual bool ExigeGuardado() const { return false; }
    // The rule check before a first send: empty when it passes, else the errors.
    virtual QString Conferir() = 0;
    // The bytes of a first send.
    virtual QByteArray Bytes() = 0;
    virtual TRespostaEnvio Transmitir(const QByteArray &xml) = 0;
    virtual TRespostaEnvio Consultar() = 0;
    // Puts the protocol of the last answer on the document and writes the archive.
    virtual bool Arquivar() = 0;
    // Whether a status code decides the send for good (the pending mark may go).
    virtual bool Definitivo(const QString &cStat) const = 0;
    virtual void Etapa(TEtapaEnvio) {}
    // Every answer about the key, as it came (before the protocol check).
    virtual void Anotar(const TRespostaEnvio &) {}
    // After a send that authorised the document (not a query of an earlier one).
    virtual void Autorizado() {}
};

// The key a protocol names, by document kind.
inline QString ChaveDoProtocolo(const TProtNFe &p)
{
    return p.chNFe;
}
inline QString ChaveDoProtocolo(const TProtMDFe &p)
{
    return p.chMDFe;
}

// The half of a kind that is the same for every document: the document and its key, the stored
// bytes taken back, the back-end's last answer kept for the archive and read into the flow's
// terms. D is the document (Ler, Chave, Protocolo), S the back-end's answer (Estado, cStat,
// xMotivo, Protocolo).
template <class D, class S> class TTipoEnvioDocumento : public TTipoEnvio
{
public:
    TTipoEnvioDocumento(D &documento, const QString &conexao)
        : m_documento(documento), m_chave(documento.Chave()), m_conexao(conexao)
    {
    }
    QString Chave() const override { return m_chave; }
    QString Conexao() const override { return m_conexao; }
    bool TomarGuardado(const QByteArray &xml) override
    {
        const std::optional<D> guardado = D::Ler(xml);
        if (!guardado || guardado->Chave() != m_chave) {
            return false;
        }
        m_documento = *guardado;
        return true;
    }
    TRespostaEnvio Transmitir(const QByteArray &xml) override
    {
        m_ultima = TransmitirPeloCanal(xml);
        return Resposta();
    }
    TRespostaEnvio Consultar() override
    {
        m_ultima = ConsultarPeloCanal();
        return Resposta();
    }
    bool Arquivar() override
    {
        m_documento.Protocolo = m_ultima.Protocolo;
        return GravarArquivo();
    }

protected:
    virtual S TransmitirPeloCanal(const QByteArray &xml) = 0;
    virtual S ConsultarPeloCanal() = 0;
    // Writes the document (with its protocol) into the archive.
    virtual bool GravarArquivo() = 0;
    const S &Ultima() const { return m_ultima; }

    D &m_documento;

private:
    TRespostaEnvio Resposta() const
    {
        TRespostaEnvio s;
        s.Estado = m_ultima.Estado;
        s.cStat = m_ultima.cStat;
        s.xMotivo = m_ultima.xMotivo;
        s.NaoEnviada = m_ultima.NaoEnviada;
        if (m_ultima.Protocolo) {
            s.ComProtocolo = true;
            s.chProtocolo = ChaveDoProtocolo(*m_ultima.Protocolo);
            s.nProt = m_ultima.Protocolo->nProt;
            s.cStatProtocolo = m_ultima.Protocolo->cStat;
        }
        return s;
    }
    const QString m_chave;
    const QString m_conexao;
    S m_ultima;
};

namespace FluxoEnvio {

// What every kind's configuration takes from the settings and the company: mail, web services,
// folders, emission form, TLS and certificate; `pastaSchemas` is the kind's schema folder.
void Configurar(TConfiguracaoNFe &c, TConexao &conector, const QString &uf, const QString &pastaSchemas,
                TTipoOperacao tipoOperacao);

// The archive's helpers, the same for every kind. A folder setting as the settings screen
// stores it (it may end in a backslash), with forward slashes and no trailing one.
QString Pasta(const QString &valor);
// The company's CNPJ as a folder name: its digits and letters only.
QString CnpjPasta();
// Whether `caminho` lies inside `base`.
bool Dentro(const QString &base, const QString &caminho);
// A file's bytes up to one more than the cap (so that a larger file is refused by the reader).
QByteArray LerLimitado(const QString &arquivo);
// Writes bytes atomically and flushed to disk; false with the reason.
bool GravarAtomico(const QString &arquivo, const QByteArray &dados, QString *erro = nullptr);

// Sends the kind's document as the header says.
TReturnBoolean Enviar(TTipoEnvio &tipo);
// Whether an answer authorises `chave`: a protocol of that very key, authorised in time or late
// (100, 150) and numbered (nProt).
bool Autoriza(const TRespostaEnvio &r, const QString &chave);
bool ProtocoloAutoriza(const QString &chProtocolo, const QString &nProt, const QString &cStat, const QString &chave);

// The marks every workstation sees (table nfe_envios, by key of any model).
std::optional<QByteArray> EnvioPendente(const QString &conexao, const QString &chave);
bool GravarEnvio(const QString &conexao, const QString &chave, const QByteArray &xml, QString *erro);
// The mark of `chave` with its bytes in the open unit of work on `conexao`: it is there for every
// workstation with that unit's commit, together with what the unit wrote. Raises on failure.
void GravarEnvioNaUnidade(TConexao &conexao, const QString &chave, const QByteArray &xml);
void ApagarEnvio(const QString &conexao, const QString &chave);
// In the open unit of work on `conexao`: the mark of `chave` goes with that unit's commit.
void EncerrarEnvio(TConexao &conexao, const QString &chave);
// Whether the kind's key has a mark (its pending file, or any workstation's row).
bool EnvioSemResposta(TTipoEnvio &tipo);
// The send of the kind's key needs its mark no more: its pending file and its row go.
void EsquecerEnvio(TTipoEnvio &tipo);

// What a mail of a document carries; no attachments means they could not be made.
struct TEmailDocumento
{
    QString Assunto, Texto;
    QList<TAnexoEmail> Anexos;
};
// The mail of a document: the file `xml` loaded through `ler` (or, without one, the document
// already loaded, `carregado`), the address and the server checked, then the message `montar`
// makes sent; `status` shows (true) and hides (false) the status window; `semAnexo` is the
// message when the attachments could not be made.
TReturnBoolean EnviarEmail(const TConfiguracaoNFe &c, const QString &xml, const QString &email,
                           const std::function<TReturnBoolean(const QString &)> &ler,
                           const std::function<bool()> &carregado, const std::function<TEmailDocumento()> &montar,
                           const QString &semAnexo, const std::function<void(bool)> &status);

} // namespace FluxoEnvio
