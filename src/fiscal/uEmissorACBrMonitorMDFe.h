// The MDF-e emitter kind that drives the outside monitor program through command files: one
// command a text file in the send folder, the answer in the return folder under the command's
// name with "-resp" before the extension, read as an error text (it holds "ERRO:") or as INI
// sections. The manifest a command names is put into the company's temporary-XML folder and
// stays there, as the pending file stays in the archive, until its outcome is definite.
#pragma once

#include "fiscal/UEmissorMDFe.h"
#include "fiscal/UTrocaArquivosNFe.h"

#include <QStringList>
#include <optional>

class TConexao;

class TEmissorACBrMonitorMDFe : public TEmissorMDFe
{
public:
    static TEmissorMDFe *GetInstance(TConexao &conector, TTipoOperacao tipoOperacao);

    // The reason must have 15 to 255 characters (the layout's xJust).
    TReturnInteger CancelarMDFe(const QString &motivo) override;
    TReturnInteger EncerrarMDFe(int UF, int Cidade) override;
    TReturnBoolean Enviar(int ALote, bool Imprimir) override;
    TReturnBoolean VerificarMDFe() override;
    bool DuplicidadeMDFe() override { return UltimoCStat == 204; }
    TReturnBoolean ConsultaServico() override;

    // The pace of the waits (0.5 s through a local event loop; 300 looks for a send, 60 else).
    static TEsperaArquivosNFe &Espera();

    // The text of the last answer read.
    QStringList sRetorno;
    int UltimoCStat = 0;

protected:
    TSituacaoMDFe TransmitirMDFe(const TManifestoMDFe &manifesto, const QByteArray &xml, int ALote) override;
    TSituacaoMDFe ConsultarSituacao(const QString &chave) override;

private:
    friend class TEmissorMDFe;
    TEmissorACBrMonitorMDFe() = default;

    struct TResposta
    {
        enum TTipo { Erro, Ini, TempoEsgotado, Falha } Tipo = TempoEsgotado;
        QString texto;   // the error text, decoded, or the reason of a failure
        QString arquivo; // the answer file while it is read as INI
    };
    // Deletes the stale answer, writes the command to `nome`.txt in the send folder and waits.
    TResposta Comando(const QString &nome, const QString &comando, int checagens);
    QString Ini(const TResposta &r, const QString &secao, const QString &chave) const;
    // The end of an operation whose answer is no INI: the time-out text, or the error text (the
    // answer deleted); false for an INI answer, which the operation reads.
    bool Encerrada(const TResposta &r, const QString &tempoEsgotado, QString &mensagem) const;
    // The file named by "Arquivo" of `secao`, only when it lies inside a configured folder.
    QString ArquivoNomeado(const TResposta &r, const QString &secao) const;
    // The manifest file in the temporary-XML folder, written from the pending bytes (or the
    // loaded manifest) when it is not there; empty with `erro` when it cannot be.
    QString GarantirArquivoManifesto(const QString &chave, QString &erro);
    TResposta Consultar(const QString &chave, QString &erro);
    TReturnInteger Evento(bool cancelamento, const QString &motivo, int UF, int Cidade);
    bool Ocupar(QString &mensagem) const;

    bool m_ocupado = false;
    bool m_transmitiu = false;
    QString m_textoEnvio;
    std::optional<TManifestoMDFe> m_autorizado;
};
