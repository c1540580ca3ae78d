// The rules of the sale-order screens that need no screen: the entry to pay and its change,
// the RT amount and its beneficiary, the sale-level discount and surcharge typed on an order
// with their caps, the down-payment check against the plan, the customer's credit figures, the
// stored status of an order, the seller of an operator, and the lookups' statements.
#pragma once

#include "core/Currency.h"
#include "core/UConstantes.h"

#include <QString>
#include <QStringList>
#include <optional>

class TConexao;
class TVenda;

namespace RegrasPedidos {

// The entry the amount-paid dialog asks for: freight plus down payment, to two decimals by the
// ABNT rule.
Currency EntradaAPagar(Currency frete, Currency entrada);
// How a change is shown: below zero, above zero or zero.
enum class TSinalTroco { Negativo, Positivo, Zero };
TSinalTroco SinalTroco(Currency troco);
// A money box's text as an amount ("1.234,5", "100"); 0 when it is no number.
Currency ValorDigitado(const QString &texto);

// The RT amount: pRT % of the sale value, to four decimals, the last one rounded half to even.
Currency ValorRT(Currency pRT, Currency valorVenda);

struct TBeneficiario
{
    bool Encontrado = false; // a person with that key and a name
    QString Nome;
    Currency PRT;
};
// The person of that key (any person: the lookup alone keeps to beneficiaries), the key bound
// as a parameter. Raises on a database error.
TBeneficiario BuscarBeneficiario(TConexao &conexao, int idPessoa);
// The beneficiaries' lookup: persons marked as beneficiaries with their city, by name.
QStringList SqlBeneficiarios();

// A sale-level discount or surcharge typed on an order, as a percentage or an amount.
enum class TLado { Desconto, Acrescimo };
// Applies it to the sale: dropped (false, nothing changes) while the sale carries the other side
// and none of this one; otherwise the other side is cleared and the value spread over the items,
// a percentage above 100 taken as 100 and an amount above the subtotal as the subtotal, in one
// step. Raises the calculator's message for a subtotal of zero.
bool AplicarNaVenda(TVenda &venda, TLado lado, bool percentual, Currency valor);

// The down payment as a percentage of the total (a fraction kept to four decimals, times 100,
// to two decimals by the ABNT rule); none for a total of zero or less.
std::optional<Currency> PercentualEntrada(Currency entrada, Currency total);
// Whether the down payment falls short of the plan's minimum by more than 0.01 point. A total
// of zero gives no percentage, so nothing is short yet.
bool EntradaAbaixoDoMinimo(Currency entradaMin, Currency entrada, Currency total);

// The customer's credit panel: the limit, what remains of it after the open accounts, and the
// open accounts due before the server's date.
struct TCredito
{
    Currency Limite;
    Currency Disponivel;
    Currency EmAtraso;
};
// The customer bound as a parameter; all zero for a customer that does not exist.
TCredito CarregarCredito(TConexao &conexao, int idPessoa);

// The text a sale-order screen shows for a status ("Aberto", "Reservado"; empty for svTodos).
QString TextoStatusVenda(TStatusVenda status);

// The stored status letter of the sale (the key bound as a parameter); none when not stored.
std::optional<QString> StatusGravado(TConexao &conexao, qint64 idVenda);
// The status check before item actions and saves: the stored letter against the one the screen
// took (an empty one takes the stored letter). False when another workstation changed it.
bool StatusConfere(const std::optional<QString> &gravado, QString &ultimoStatus);

// The seller linked to the operator: the first sector link whose person is a seller; 0 when none.
int VendedorDoOperador(TConexao &conexao, int idOperador);

// The lookups of the order screen.
QStringList SqlVendedores();
QStringList SqlClientes();
QStringList SqlPlanos();

} // namespace RegrasPedidos
