// The emitter kind that drives the outside monitor program through command files: one command
// a text file in the send folder, the answer in the return folder under the command's name with
// "-resp" before the extension, read as an error text (it holds "ERRO:") or as INI sections. The
// note and event XML files it needs are written into the company's temporary-XML folder.
#pragma once

#include "core/UIniFile.h"
#include "fiscal/UEmissorNFe.h"
#include "fiscal/UTrocaArquivosNFe.h"

#include <QStringList>

class TConexao;

// The INI reader of the answers, for values far longer than a line of settings (a whole XML).
class TMyIniFile : public TIniFile
{
public:
    using TIniFile::TIniFile;
    // The value of `Ident` in `Section` of the file, or `Default`; values of 100000 characters
    // and more come back whole. A file above the fiscal XML cap is not read.
    static QString ReadBigIniString(const QString &FileName_, const QString &Section, const QString &Ident,
                                    const QString &Default);
};

class TEmissorACBrMonitor : public TEmissorNFe
{
public:
    static TEmissorNFe *GetInstance(TTipoVendaXML tipoVenda, TConexao &conector, TTipoOperacao tipoOperacao);

    TReturnInteger CancelarNFe(const QString &motivo) override;
    TReturnInteger CartaCorrecaoEletronica(int nSeqEvento, const QString &texto) override;
    TReturnBoolean Enviar(int ALote, bool Imprimir, bool Sincrono) override;
    TReturnBoolean InutilizarSequencia(const QString &ACNPJ, const QString &AJustificativa, int AModelo, int ASerie,
                                       int ANumeroInicial, int ANumeroFinal) override;
    TReturnBoolean VerificarNFe() override;
    bool DuplicidadeNFe() override { return UltimoCStat == 204; }
    TReturnBoolean ConfirmaDestNFe(const QString &chave) override;
    TReturnString DownloadNFe(const QString &chave) override;
    TReturnBoolean ConsultaServico() override;

    // A user text inside a command argument: quotes and line breaks become spaces.
    static QString TextoComando(const QString &texto);

    // The pace of the waits (0.5 s, 300 looks for a note, 60 for the rest).
    static TEsperaArquivosNFe &Espera();

    // The text of the last answer read.
    QStringList sRetorno;
    int UltimoCStat = 0;

protected:
    TSituacaoNFe TransmitirNota(const TNotaNFe &nota, const QByteArray &xml, int ALote, bool Sincrono) override;
    TSituacaoNFe ConsultarSituacao(const QString &chave) override;

private:
    friend class TEmissorNFe;
    TEmissorACBrMonitor() = default;

    struct TResposta
    {
        enum TTipo { Erro, Ini, TempoEsgotado, Falha } Tipo = TempoEsgotado;
        QString texto;   // the error text, decoded, or the reason of a failure
        QString arquivo; // the answer file while it is read as INI
    };
    // Deletes the stale answer, writes the command to `nome`.txt in the send folder and waits.
    TResposta Comando(const QString &nome, const QString &comando, int checagens);
    QString Ini(const TResposta &r, const QString &secao, const QString &chave) const;
    void Apagar(const TResposta &r) const;
    // The end of an operation whose answer is no INI: the time-out text, or the error text (the
    // answer deleted); false for an INI answer, which the operation reads.
    bool Encerrada(const TResposta &r, const QString &tempoEsgotado, QString &mensagem) const;
    // The local path of the file that key "Arquivo" of `secao` names, found by its name alone in
    // the configured folders; empty when there is none.
    QString ArquivoNomeado(const TResposta &r, const QString &secao) const;
    // The path the outside program reads for a file of the temporary-XML folder (the stored
    // value, a backslash and the name); empty when the folder value could break the command.
    static QString CaminhoMonitor(const QString &nome);
    // The company's CNPJ for a command about `chave`; empty, with the message set, when the key
    // or the CNPJ is not of the layout (either would go into the command and the file names).
    static QString CnpjParaComando(const QString &chave, QString &mensagem);
    // Asks CONSULTARNFE for the note file in the temporary-XML folder.
    TResposta Consultar(const QString &chave);
    bool Ocupar(QString &mensagem) const;

    bool m_ocupado = false;
    bool m_transmitiu = false;
    QString m_textoEnvio;
};
