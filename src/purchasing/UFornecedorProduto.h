// Links of suppliers' product codes to the shop's products (table fornecedor_produtos): the entry
// a caller hands over for each code still to be linked, the rows the link window shows, and the
// rules behind that window (which cells may be edited, the factor check, the check pass and the
// save pass that registers products and writes each link, committed when written).
#pragma once

#include "core/Currency.h"
#include "core/uObjList.h"
#include "core/uReturnCustom.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class TConexao;

// One supplier code still to be linked; every field starts at 0 or empty.
class TFornecedorProduto
{
public:
    qint32 fNumNf = 0;  // ide/nNF of the note the code came from; 0 when the caller has none
    qint32 fIdFor = 0;  // the supplier (pessoas.idPessoa)
    QString fCodigo;    // the supplier's code (60 characters are stored)
    QString fCodBarras; // the GTIN as the supplier gives it
    QString fNcm;
    QString fUn;
    Currency fValCompra; // the supplier's unit purchase value
    qint64 fIdPro = 0;
    QString fNomeFor; // the supplier's razaoSocial
    QString fDescricao;
};

using TListaFornecedorProduto = TObjLst<TFornecedorProduto>;

// The columns of the link window, in grid order.
enum class TColunaFornecedorProduto {
    NumeroNF,
    IdPessoa,
    RazaoSocial,
    Codigo,
    Descricao,
    FatorConversao,
    IdProduto,
    Nome,
    IdGrupo,
    Un,
    ValVenda,
    Cadastrar,
    Index
};

// One row of the link window.
struct TLinhaFornecedorProduto
{
    qint32 NumeroNF = 0;
    qint64 IdPessoa = 0;
    QString RazaoSocial;
    QString Codigo;
    QString Descricao;
    Currency FatorConversao = Currency(1);
    qint64 IdProduto = 0; // 0: no product yet
    QString Nome;
    qint32 IdGrupo = 0; // 0: no group chosen
    QString Un;
    Currency ValVenda;
    bool Cadastrar = false;
    qsizetype Index = -1; // the entry's position in the given list
};

namespace FornecedorProduto {

// The rows of a list in its order; an entry whose supplier and code both equal those of the row
// added just before it is a repeat and shows no row (a second supplier's same code does).
QList<TLinhaFornecedorProduto> Linhas(const TListaFornecedorProduto &lista);

// Ticking "Cadastrar" clears the product, group, unit and sale value of the row.
void MarcarCadastrar(TLinhaFornecedorProduto &linha, bool marcado);

// Whether a cell of the row may be edited now.
bool Editavel(const TLinhaFornecedorProduto &linha, TColunaFornecedorProduto coluna);

// The factor typed in the grid: the text as an amount (0 when it is no number); a value not
// above 0 gives back 1 with "Fator de conversão não pode ser inferior a zero." in `mensagem`.
Currency FatorDigitado(const QString &texto, QString *mensagem = nullptr);

// The first failure of the check pass.
struct TFalhaVerificacao
{
    qsizetype Linha = -1; // -1: every row passed
    TColunaFornecedorProduto Coluna = TColunaFornecedorProduto::Codigo;
    QString Mensagem;
    bool Falhou() const { return Linha >= 0; }
};
TFalhaVerificacao Verificar(const QList<TLinhaFornecedorProduto> &linhas);

// The product of a row marked "Cadastrar", given its list entry: found by the entry's barcode,
// else by the row's description in capitals, else registered with the row's group, unit and
// sale value and the entry's NCM rules. Writes inside the caller's transaction and never
// commits; HasError with the failure's message otherwise.
TReturnInt64 CadastrarProduto(TConexao &conexao, const TLinhaFornecedorProduto &linha,
                              const TFornecedorProduto &entrada);

// The link statements, each committed at once (a unit of work of its own; when the caller holds
// a unit open, the work waits for the caller's commit). Database errors are raised.
void ExcluirVinculo(TConexao &conexao, qint64 idPessoa, qint64 idProduto, const QString &codigo);
void GravarVinculo(TConexao &conexao, qint64 idPessoa, qint64 idProduto, Currency fator, const QString &codigo);

// The save pass after a check pass that passed: each row in order gets its product registered
// when marked (its IdProduto set) and its link written anew with the row's factor, the row's
// product and link committed together. Stops at the first registration failure, with the row
// and the message (the rows before stay saved); Linha -1 when every row is saved.
TFalhaVerificacao Gravar(TConexao &conexao, QList<TLinhaFornecedorProduto> &linhas,
                         const TListaFornecedorProduto &lista);

// The search template of "Atribuir": the active products bought from others with their group,
// every "%%" marker matched against what the user types.
QStringList SqlBuscaProdutos();

} // namespace FornecedorProduto
