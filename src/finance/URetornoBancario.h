// The bank return files of the boletos: the Caixa's (SIGCB) CNAB 240 return (segments T and U;
// another bank's 240 return is refused) and each bank's CNAB 400 return (Banco do Brasil, Santander, Bradesco, Itaú, Sicredi) read into
// titles with their occurrence, values, dates and rejection reasons. Every field is read by
// position after the line's length and the field's form have been checked: a short, long or
// malformed line makes the whole file an error result, never a wrong field.
#pragma once

#include "core/CodeHelpers.h"
#include "core/Currency.h"
#include "finance/UBoleto.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The kind of a title's occurrence, as the return screen tells them apart.
enum TTipoOcorrenciaRetorno {
    toRetornoOutras,
    toRetornoRegistroConfirmado,
    toRetornoRegistroRecusado,
    toRetornoLiquidado,
    toRetornoBaixado,
    toRetornoDebitoTarifas,
    toRetornoRecebimentoInstrucaoAlterarVencimento,
};

struct TOcorrenciaRetorno
{
    QString Codigo; // the bank's two-digit code
    TTipoOcorrenciaRetorno Tipo = toRetornoOutras;
    QString Descricao;
};

// One detail of the file (for CNAB 240, one segment T with its segment U).
struct TTituloRetorno
{
    // The number the shop gave the title, as the bank's layout carries it, without its check
    // digit and without the agreement that Banco do Brasil puts in front of it.
    QString NossoNumero;
    QString SeuNumero;
    TOcorrenciaRetorno OcorrenciaOriginal;
    QDate DataOcorrencia;
    QDate Vencimento;
    // Invalid when the bank sent none (a title not paid, a record of fees).
    QDate DataCredito;
    Currency ValorDocumento;
    Currency ValorRecebido;
    Currency ValorDesconto;
    Currency ValorAbatimento;
    Currency ValorMoraJuros;
    // The fine, where the bank's layout gives it a field of its own (Sicredi); elsewhere the
    // interest field holds it.
    Currency ValorMulta;
    Currency ValorOutrosCreditos;
    // The bank's charge for this record: the collection fee of a title, or the tariff of a
    // fee-debit record (each layout's "despesas de cobrança" / "valor da tarifa").
    Currency ValorDespesaCobranca;
    // The other expenses the bank debits for the record (protest and notary costs), where the
    // layout has the field.
    Currency ValorOutrasDespesas;
    // The beneficiary's CPF/CNPJ when the detail carries it (letters kept upper case).
    QString InscricaoCedente;
    // The rejection reasons: codes and their descriptions, in the file's order.
    QStringList MotivoRejeicaoComando;
    QStringList DescricaoMotivoRejeicaoComando;
    int Linha = 0; // the file's line (1-based) of the detail
};

// The shop's bank account as the file names it: only what the bank's layout carries is filled.
struct TCedenteRetorno
{
    QString Agencia;
    QString Conta;
    QString CodigoCedente;
    QString Convenio;
    QString CNPJCPF;
};

struct TRetornoBancario
{
    bool Ok = false;
    // Why the file was refused: the line and what is wrong in it.
    QString Erro;
    TLayoutRemessa Layout = c400;
    QString NumeroBanco; // three digits as in the file
    TTipoCobranca TipoCobranca = cobNenhum;
    TCedenteRetorno Cedente;
    // The file's own number and date as its header gives them (empty and invalid where the
    // bank's layout has none or the bank left them blank).
    QString NumeroArquivo;
    QDate DataArquivo;
    QList<TTituloRetorno> ListadeBoletos;
};

// The bank kind of a FEBRABAN number read from a return file (1, 4, 33, 104, 237, 341, 399,
// 748; any other: cobNenhum).
TTipoCobranca TipoCobrancaRetorno(int numeroBanco);

// Reads a return file's bytes. Never raises: a file that cannot be read is a result with Ok
// false and the reason in Erro.
TRetornoBancario LerRetornoBancario(const QByteArray &dados);
// The same from a file on disk.
TRetornoBancario LerArquivoRetorno(const QString &caminho);
// SHA-256 (hex) of a file's records: their line ends and the blank lines after the last record
// left out, so that one file copied with other line ends is still the same file.
QString DigestRetorno(const QByteArray &dados);
