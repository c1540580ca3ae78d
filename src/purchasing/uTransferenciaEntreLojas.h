// Goods moved between the company's stores by file: the sending store writes one exit movement
// as a store-transfer file, the receiving store reads it and enters it as an effective entry,
// mapping the sender's product codes through the supplier-to-product links.
#pragma once

#include "purchasing/UFornecedorProduto.h"
#include "purchasing/uTransferenciaEntreLojas_DTL.h"
#include "shell/UVariaveisGlobais.h"

#include <QString>
#include <QtGlobal>

#include <functional>

class Currency;
class TConexao;

// The subtotal of a transfer item: quantity times unit value kept to four decimals, then
// rounded to two with an exact half going to the even digit.
Currency SubtotalItemTransferencia(const Currency &qtde, const Currency &valUn);

class TTransferenciaEntreLojas
{
public:
    // A file larger than this is no transfer file and is not read.
    static constexpr qint64 TamanhoMaximoArquivo = 10 * 1024 * 1024;

    TTransferenciaEntreLojas(TConexao &conexao, const TEmpresa &empresa);

    uTransferenciaEntreLojas_DTL::TCabecalho &Cabecalho() { return fCabecalho; }
    uTransferenciaEntreLojas_DTL::TListaItens &Itens() { return fItens; }

    // Writes the header and the items as "Transferencia_<ID>_de_<yyyy_mm_dd>.txt" in the folder
    // (created, one level, when missing): Windows-1252 ("?" for what the page lacks), no BOM,
    // every line ended by CR LF, through a temporary file renamed over the name. The file's path.
    QString GravarArquivo(const QString &Pasta);
    // Reads a file: a BOM chooses UTF-8 or UTF-16, else Windows-1252. A first line not of kind
    // "C" with 12 fields, or a further one not of kind "I" with 8, stops the reading with an
    // Exception and leaves the transfer as it was.
    void LerArquivo(const QString &Arquivo);

    // The exit movement `Id` into the header and items; a record check stops it with its message.
    void CarregarMovimentacao(qint64 Id);
    // CarregarMovimentacao and GravarArquivo, then the message of success. The file's path.
    QString Enviar(qint64 Id, const QString &Pasta);

    // The link window for the sender's codes without a link: true when it ended with OK.
    // Unset: codes without a link stop the import.
    std::function<bool(TListaFornecedorProduto &)> Vincular;

    // Reads the file and enters it in one unit of work: refused without writing anything when the
    // sender is this company, the receiver is not, or the same exit of that store was already
    // received. Every message is shown here; true when the entry was written and kept.
    bool Receber(const QString &Arquivo, int idNatOp, int idEstoque);
    // Whether every sender code of the file has a link (asking Vincular for the others).
    bool AssociarProdutos();
    // Writes the entry with its items inside the caller's unit of work; its idMovimentacao.
    qint64 ImportarMovimentacao(int idNatOp, int idEstoque);

    // The entry already written for the exit `idEnvio` of the store `idPessoa`, or 0. The entry
    // keeps the sender's movement number in numFabricacao.
    qint64 EntradaRecebida(qint64 idPessoa, qint64 idEnvio, bool bloquear);

private:
    TConexao &fConexao;
    TEmpresa fEmpresa;
    uTransferenciaEntreLojas_DTL::TCabecalho fCabecalho;
    uTransferenciaEntreLojas_DTL::TListaItens fItens;
};
