// The authorisation file of the municipal system: reads its header and its RPS numbers, keeps
// those the table `rps` does not know yet and stores them as free numbers. Never commits: the
// caller's unit of work does.
#pragma once

#include "fiscal/uArquivosNFSe.h"
#include "fiscal/uNFSe_DTL.h"

#include <QString>
#include <QStringList>

class TConexao;

class TAutorizacao : public AArquivosNFSe
{
public:
    // Raises EParamError "Informe um conector" without a connection.
    explicit TAutorizacao(TConexao *conector);
    TAutorizacao(const TAutorizacao &) = delete;
    TAutorizacao &operator=(const TAutorizacao &) = delete;

    TConexao *Conector() const { return fConector; }
    const TAutorizacaoDTL &Cabecalho() const { return fCabecalho; }
    TListaRegistro &Registros() { return fRegistros; }
    QString Arquivo() const { return fArquivo; }

    // Loads the file's lines; a header whose field count is not 6 is only warned about.
    void SetArquivo(const QString &arquivo);
    // The header, then each number not yet in `rps` (a repeated new number passes twice, its
    // second insert is ignored). A line that breaks a rule stops the reading with its number.
    void LerArquivo();
    void GravarNoBD();

private:
    TConexao *fConector;
    TAutorizacaoDTL fCabecalho;
    TListaRegistro fRegistros;
    QStringList slArquivo;
    QString fArquivo;
};
