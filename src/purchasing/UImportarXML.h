// The rules of the supplier-note import window without its widgets: which files of a folder are
// notes to list, the checks of "Importar", the registration of missing suppliers on the shared
// person dataset, the supplier codes still to be linked, and the run that writes each ticked
// note on its own commit.
#pragma once

#include "core/uReturnCustom.h"
#include "purchasing/UFornecedorProduto.h"
#include "purchasing/UGravarNFeFornecedor.h"
#include "purchasing/ULeitorNFeFornecedor.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

class TConexao;
class TDM1;

// Whether the first 44 characters of a file's name (without its folder) are a valid access key:
// 44 digits or capitals (an alphanumeric CNPJ), passing the fiscal key check. `hoje` fixes the
// year window for tests.
bool NomeComChaveNFe(const QString &nomeArquivo, const std::function<QDate()> &hoje = {});

// Digits and capitals of a CNPJ or CPF, masks left out.
QString DocumentoImportacao(const QString &texto);

// The note concerns the company: it emitted or received it.
bool NotaDaEmpresa(const TNFeFornecedor &nota, const QString &cnpjEmpresa);

// A key already in movimentacao (bound parameter).
bool ChaveJaImportada(TConexao &conexao, const QString &chave);

// One file: read through the supplier-note reader and kept when its key (the document's infNFe
// Id) is valid, it concerns the company and the key is not imported yet. nullopt otherwise, with
// the reason in `motivo`. `hoje` fixes the key's year window for tests.
std::optional<TNFeFornecedor> CarregarXMLFornecedor(TConexao &conexao, const QString &arquivo,
                                                    const QString &cnpjEmpresa, const QString &pastaSchemas,
                                                    QString *motivo = nullptr, const std::function<QDate()> &hoje = {});

// A file passed over by the scan, with the reason.
struct TArquivoRecusado
{
    QString Arquivo;
    QString Motivo;
};

// Every "*.xml" file of the folder in the file system's order, whatever its name, loaded as
// above. Every file left out (a link, a file that is no note, not the company's, imported
// already), with its reason, goes to `recusados` and to the log.
QList<TNFeFornecedor> CarregarPastaXML(TConexao &conexao, const QString &pasta, const QString &cnpjEmpresa,
                                       const QString &pastaSchemas, QList<TArquivoRecusado> *recusados = nullptr,
                                       const std::function<QDate()> &hoje = {});

// Which choice a failed check of "Importar" points at.
enum class TCampoImportacao { Nenhum, Natureza, Cfop, Caixa, FormaPgto, ContaCaixa };

// The checks of "Importar" in order; the first failure with its message shown (information box
// titled `caption`) and the control to focus. The question on missing duplicate data is asked
// through the message functions; `caixaAberto` checks the chosen register (it shows its own
// message). Nenhum when the run may go on.
TCampoImportacao VerificarImportacao(const TEscolhasImportacaoNFe &escolhas, const QString &caption,
                                     const std::function<bool(int idCaixa)> &caixaAberto);

// The server's lock on the registration of the supplier of document `doc` (as
// DocumentoImportacao gives it), for the session of `db` until it releases it or ends: false at
// once when another session holds it. Two workstations importing notes of one new supplier
// take turns on it, so the second finds the first's supplier instead of registering it again.
bool TravarCadastroFornecedor(const QSqlDatabase &db, const QString &doc);
void LiberarCadastroFornecedor(const QSqlDatabase &db, const QString &doc);

// Appends and posts on zqPessoas, filtered by CNPJ, a supplier for each emitter of `notas` who
// is no person yet. Nothing is committed here. The filter is removed at the end.
void CadastrarFornecedores(TDM1 &dm, const QList<const TNFeFornecedor *> &notas);

// The supplier codes of `notas` that have no link (exact code), one entry per supplier and code.
void ColetarCodigosSemVinculo(TConexao &conexao, const QList<const TNFeFornecedor *> &notas,
                              TListaFornecedorProduto &lista);

// The import run after its checks: the suppliers registered, the links asked for through
// `vincular` (true when the link window ended with OK; not called when every code is linked),
// then each note written and committed in order. Links not confirmed undo the registered
// suppliers and write nothing. A refused note stops the run with its message; Value is the count
// of notes written.
struct TResultadoImportacao
{
    int Gravadas = 0;
    bool Abandonada = false; // the link window ended without OK
    QString Mensagem;        // the refusal that stopped the run
};
TResultadoImportacao ImportarNotas(TDM1 &dm, const QList<const TNFeFornecedor *> &notas,
                                   const TEscolhasImportacaoNFe &escolhas,
                                   const std::function<bool(TListaFornecedorProduto &)> &vincular);

// The message of a run that wrote every ticked note: the count written followed by " NFe(s) importada(s) com sucesso.", and when any was written,
// that the notes wait in the situation "M" with the stock not moved yet.
QString MensagemImportacao(int gravadas);
// The refused files of a scan, one line each with its reason; empty when none was refused.
QString MensagemArquivosRecusados(const QList<TArquivoRecusado> &recusados);
