// The customer, city and route choosers of the receivables reports (collection, end of contract),
// each the search dialog with the typed text as a parameter.
#pragma once

#include <QString>
#include <functional>

class QWidget;
class TConexao;
class TlstAuxiliar;

// Runs a chooser instead of showing it (tests); the dialog's result.
inline std::function<int(TlstAuxiliar &)> ExecutarBuscaReceber;

struct TEscolhaReceber
{
    QString Codigo; // idPessoa, codCidade or idRota
    QString Nome;   // razaoSocial, cidade or the route's name
    QString UF;     // the city's state
};

// Customers (tpCliente "S"; with `mensalistas` also mensalista "S"); false when nothing was chosen.
bool EscolherClienteReceber(QWidget *pai, TConexao &conexao, bool mensalistas, TEscolhaReceber &escolha);
bool EscolherCidadeReceber(QWidget *pai, TConexao &conexao, TEscolhaReceber &escolha);
bool EscolherRotaReceber(QWidget *pai, TConexao &conexao, TEscolhaReceber &escolha);
