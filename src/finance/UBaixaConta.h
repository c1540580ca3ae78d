// The rules of the write-off and reversal dialogs, free of widgets: reading the account to
// settle, its rates and day count, the amount to pay and the change, and the settling and
// reversing themselves (checks in order, the register check, the question, one transaction
// committed whole or rolled back). The dialogs pass what they show and act on the answer.
#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

class TBaixa;
class TConexao;
class TDM1;

// The account as the write-off dialog shows it.
struct TContaBaixa
{
    qint64 IdConta = 0;
    QString Nome;
    QString Tipo;   // "C" receivable, "D" payable
    QString Status; // "A", "P", "C"
    QString Historico;
    QString CodContasCaixa;
    QString CodTipoPg;
    int Parcela = 0;
    int QtdeParcelas = 0;
    QDate DtVencimento;
    Currency Valor;
};

// The day count under its label.
struct TDiasBaixa
{
    QString Rotulo; // "Antec. (Dias)" or "Atraso (Dias)"
    int Dias = 0;
};

// The amount to pay and the change.
struct TCalculoBaixa
{
    Currency ValPagar;
    Currency Troco;
    // What is settled: the amount to pay when there is change, else what was paid.
    Currency ValorBaixado(Currency valPago) const { return Troco > Currency() ? ValPagar : valPago; }
};

enum class TFocoBaixa { Nenhum, TipoPg, ContaCaixa, ValPago, Caixa, Motivo };

// What the dialog does after "Ok".
enum class TFimBaixa {
    Fica,       // stays open (a check failed, the user said No, or the write failed)
    Baixada,    // committed: print the receipt and close with OK
    JaBaixada,  // another workstation settled it meanwhile: nothing written, refresh and close
    Fecha,      // the reversal dialog closes (reversed or refused)
};

struct TRespostaBaixa
{
    TFimBaixa Fim = TFimBaixa::Fica;
    TFocoBaixa Foco = TFocoBaixa::Nenhum;
};

struct TPedidoBaixa
{
    QString CodTipoPg;
    QString CodContasCaixa;
    qint32 IdCaixa = 0;
    QDate DtPago;
    Currency Valor, Desconto, Multa, Juros, ValPago;
    QString Historico;
    bool PagoSaldo = false;
};

struct TPedidoEstorno
{
    qint64 IdConta = 0;
    QString CodContasCaixa;
    qint32 IdCaixa = 0;
    QString Motivo;
};

class TBaixaConta
{
public:
    // The logged-in operator's registers for a combo: the head item standing for all of them
    // removed when there are several, so that one must be picked.
    static QStringList CaixasDoOperador();
    // Why a register must be chosen: "Selecione um caixa.", or, for an operator linked to no
    // register (whose box offers none), where the access to a register is given.
    static QString MensagemSemCaixa();
    // The shared accounts dataset read again when it is open (the list under the dialog).
    static void AtualizarContas(TDM1 &dm);

    // The history as the dialog shows it: every "[PGCRED]" (exactly so written) removed.
    static QString HistoricoExibido(const QString &historico);

    // The account of a typed number. An empty text, one that is no whole number, a number no
    // account has, or an account not open is refused with its message; none then.
    static std::optional<TContaBaixa> Carregar(TConexao &conexao, const QString &idConta, const QString &caption);

    // The write-off object for the logged-in operator and the account: a receivable's rates from
    // the settings of group contas, a payable's at zero; paid now, the account's due date and value.
    static void Preparar(TConexao &conexao, TBaixa &baixa, const TContaBaixa &conta);
    // The three percentages as the settings store them ("0,00" when not set), for a receivable.
    enum class TPercentual { Multa, Juros, Desconto };
    static QString PercentualExibido(TConexao &conexao, TPercentual qual);

    static TDiasBaixa Dias(const QDate &vencimento, const QDate &pagamento);
    static TCalculoBaixa Recalcular(Currency valor, Currency desconto, Currency multa, Currency juros,
                                    Currency valPago);

    // "Ok" of the write-off: the checks in order, the chosen register's check, the question, and
    // the settling in one transaction (raised as "TfrmBaixa.BtnOkClick\r" + the cause after the
    // rollback). An account found settled by another workstation commits nothing and says so.
    static TRespostaBaixa Baixar(TDM1 &dm, TBaixa &baixa, const TPedidoBaixa &pedido, const QString &caption);

    // "Ok" of the reversal: the checks in order, the register check, the question, and the
    // reversal in one transaction; refused or failed, nothing is committed and the message shown.
    static TRespostaBaixa Estornar(TDM1 &dm, const TPedidoEstorno &pedido, const QString &caption);
};
