// The upload of a company's tax or accounting archive of one month: the service gives an upload
// address, the archive is posted there with the company and the month scrambled. Only https
// addresses are taken, with TLS 1.2 or above and the server's certificate and name verified,
// since the archive holds every fiscal document of the period.
#pragma once

#include "core/uReturnCustom.h"

#include <QString>

class TConexao;

// The key and table of the scrambler agreed with the service for the company and the month.
constexpr int SendSpedFileChave = 7;
constexpr int SendSpedFileTabela = 2;
// CA bundle (PEM) that verifies the service; the system's bundle when empty.
inline QString SendSpedFileArquivoCA;

// `Periodo` as "mm/yyyy". Raises "Error SendSpedFile: " + the reason for a failure other than
// the exchange's (a CNPJ or month the scrambler cannot take).
void SendSpedFile(const QString &Arquivo, const QString &Periodo, TConexao &Conexao, TReturnBoolean &Resultado);
