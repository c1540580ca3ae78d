// The RPS batch: takes the service documents waiting to be sent ("A") whose items are numbered,
// at most 999 RPS lines, never splitting a document and never mixing emission months, marks
// them sent ("E") in the caller's transaction and writes the batch file. The file is written
// under a temporary name and gets its own name only after the caller has committed the marks
// (Publicar), so that no document is marked without its file and no file leaves with its
// documents still waiting.
#pragma once

#include "fiscal/uArquivosNFSe.h"
#include "fiscal/uNFSe_DTL.h"
#include "shell/UVariaveisGlobais.h"

#include <QString>

class TConexao;

class TEnvio : public AArquivosNFSe
{
public:
    // Raises EParamError "Informe um conector" without a connection.
    explicit TEnvio(TConexao *conector);
    // A temporary batch never published is removed.
    ~TEnvio() override;
    TEnvio(const TEnvio &) = delete;
    TEnvio &operator=(const TEnvio &) = delete;

    TConexao *Conector() const { return fConector; }
    const TEnvioDTL &Cabecalho() const { return fCabecalho; }
    TListaRPS &ListaRPS() { return fListaRPS; }
    const TEmpresa &Prestador() const { return fPrestador; }
    void SetPrestador(const TEmpresa &prestador) { fPrestador = prestador; }

    // Locks the waiting documents, builds the RPS records and marks the documents taken "E"
    // (not committed). A document without emission date takes the run nothing at all.
    void LerNoBD();
    // The batch, under a temporary name inside `pasta`; "Sem NFEs pendentes." and nothing
    // written when the run took no RPS.
    void GravarArquivo(const QString &pasta);
    // Gives the written batch its name (replacing a file of that name); raises Exception,
    // naming the temporary file, when the rename fails.
    void Publicar();
    // Removes the temporary batch.
    void Descartar();

    // The batch's path once GravarArquivo has run (empty before and without RPS).
    QString ArquivoLote() const { return fArquivoLote; }
    QString ArquivoTemporario() const { return fArquivoTemporario; }

private:
    TConexao *fConector;
    TEnvioDTL fCabecalho;
    TListaRPS fListaRPS;
    TEmpresa fPrestador;
    QString fArquivoLote;
    QString fArquivoTemporario;
};
