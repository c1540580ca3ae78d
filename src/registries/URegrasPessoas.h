// The rules of the person record that need no screen: the checks a person must pass before it
// is saved (in their order, with message, icon and the field to focus), the search for another
// person with the same document, the credit totals, and the flag through which the sale
// screens learn that a new customer was saved.
#pragma once

#include "core/Currency.h"

#include <QString>
#include <optional>

class TConexao;

// Set when a person record passed its checks and went on to be saved; a sale screen that opens
// the record for a new customer clears it first and reads it when the record is done.
extern bool FichaPessoaGravada;

// What the checks read of the row being saved (texts as the row holds them).
struct TPessoaValidacao
{
    int IdPessoa = 0; // 0 for a row not yet stored
    // "S" flags of the roles that count for the first rule.
    bool Cliente = false, Fornecedor = false, Transportador = false, Funcionario = false, Credenciada = false,
         Beneficiario = false, Financeira = false;
    QString Tipo; // "F", "J", or empty when no kind is chosen
    QString CpfCnpj;
    QString CodCidade;
    QString UF; // the state of the row's city
    QString RgIe;
    QString RazaoSocial;
    QString Cep;
    QString Bairro;
    QString Logradouro;
    QString Numero;
    QString Email;
    QString Suframa;
};

// The field a failed check sends the focus to.
enum class TCampoPessoa {
    Grupo, // the first role box, "Cliente"
    Tipo,
    CpfCnpj,
    RgIe,
    RazaoSocial,
    Cep,
    Cidade,
    Bairro,
    Logradouro,
    Numero,
    Email,
    Suframa,
};

struct TFalhaPessoa
{
    int Regra = 0; // 1 to 14, in the order the checks run
    QString Mensagem;
    int Icone = 0; // MsgFlags::Error or MsgFlags::Information
    TCampoPessoa Campo = TCampoPessoa::Grupo;
};

// The first check the row fails, or none. Reads the settings InfoGeral/NaoExigirCpfCnpj,
// BloquearCpfCnpjRepetido and ObrigadoSPEDA on the connection; raises on a database error.
std::optional<TFalhaPessoa> ValidarPessoa(const TPessoaValidacao &p, TConexao &conexao);

// Whether another stored person (a key other than idPessoa; 0 compares with every row) has
// this document; false for an empty document. Both values are bound.
bool CpfCnpjJaCadastrado(TConexao &conexao, const QString &cpfCnpj, int idPessoa);

struct TSaldosPessoa
{
    Currency Creditos; // sum of the "C" entries
    Currency Debitos;  // sum of the "D" entries
    Currency Saldo() const { return Creditos - Debitos; }
};
// The person's credit and debit entries of `diferenca`, in one query; entries of other kinds
// count in neither.
TSaldosPessoa SaldosPessoa(TConexao &conexao, int idPessoa);
// "R$ " and the amount with two decimals, no thousands separator, the Brazilian comma.
QString TextoSaldo(const Currency &valor);
