// The return file of the municipal system: one NFS-e line per converted RPS, written back into
// the service item that carries that RPS and has no NFS-e yet; its document turns received
// ("R"). Never commits: the caller's unit of work does.
#pragma once

#include "fiscal/uArquivosNFSe.h"
#include "fiscal/uNFSe_DTL.h"

#include <QString>
#include <QStringList>

class TConexao;

class TRecebimento : public AArquivosNFSe
{
public:
    // Raises EParamError "Informe um conector" without a connection.
    explicit TRecebimento(TConexao *conector);
    TRecebimento(const TRecebimento &) = delete;
    TRecebimento &operator=(const TRecebimento &) = delete;

    TConexao *Conector() const { return fConector; }
    const TRecebimentoDTL &Cabecalho() const { return fCabecalho; }
    TListaNFSe &ListaNFSe() { return fListaNFSe; }
    QString Arquivo() const { return fArquivo; }

    // Loads the file's lines; a header whose field count is not 4 is only warned about.
    void SetArquivo(const QString &arquivo);
    // Keeps the lines whose RPS number belongs to exactly one item still without NFS-e (a second
    // line for the same RPS is dropped). A line that breaks a rule stops the reading with its number.
    void LerArquivo();
    void GravarNoBD();

private:
    TConexao *fConector;
    TRecebimentoDTL fCabecalho;
    TListaNFSe fListaNFSe;
    QStringList slArquivo;
    QString fArquivo;
};
