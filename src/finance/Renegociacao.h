// The renegotiation of a customer's open receivables (or a supplier's open payables): the
// compound-interest plan, the accounts listed and marked, the interval field of the instalments,
// and the job that launches the new accounts with the sellers' commissions and cancels the old
// ones with theirs, on the data module's shared connection inside the caller's transaction.
#pragma once

#include "core/Currency.h"
#include "core/UConstantes.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <vector>

class TDM1;

// The plan: a down payment and Quantidade instalments of the same value with compound interest
// of Juros percent per instalment period; no instalment takes up a rounding difference.
class TCalcularParcelas
{
public:
    // Fills Entrada (the effective down payment), CapitalParcelado, Parcela and Montante.
    void CalcularComJurosComposto();

    Currency Capital;
    Currency Entrada;
    bool ComEntrada = false;
    int Quantidade = 0;
    Currency Juros;
    Currency CapitalParcelado;
    Currency Parcela;
    Currency Montante;
};

// One open account of the person, as the grid lists it.
struct TContaRenegociacao
{
    qint64 idConta = 0;
    QDateTime dtLancamento;
    QDate dtVencimento;
    int parcela = 0;
    int qtdeParcelas = 0;
    Currency valor;
    QString historico;
    int Marca = 0; // 1 = marked
};

// What the job launches: the new plan and the choices of the window.
struct TPlanoRenegociacao
{
    TTipoConta Tipo = tcCredito;
    qint32 IdPessoa = 0;
    int DiaVencimento = 0;
    qint32 IdOperador = 0;
    qint32 IdCaixa = 0;
    QString CodContasCaixa; // none when empty
    QString CodTipoPgEntrada;
    QString CodTipoPgParcela;
    Currency Entrada; // 0: no down-payment account
    int QtdeParcelas = 0;
    Currency Parcela;
    QString Intervalos; // the interval field, items separated by "\"
    QDate Hoje;         // the first due date's base and the down payment's date; today when invalid
};

class TRenegociacao
{
public:
    explicit TRenegociacao(TDM1 *aDM = nullptr);

    // The person's open accounts of the kind due between the two dates, by due date, unmarked.
    void CarregarContas(TTipoConta tipo, qint32 idPessoa, const QDate &inicio, const QDate &fim);
    std::vector<TContaRenegociacao> &Contas() { return m_contas; }
    const std::vector<TContaRenegociacao> &Contas() const { return m_contas; }
    // The total of the listed accounts, and of the marked ones.
    Currency Debito() const;
    Currency SomarMarcadas() const;
    QList<qint64> Marcadas() const;

    // Launches the new accounts (and, for receivables, the sellers' open commissions of the old
    // accounts shared over them), then cancels the old accounts and their open commissions. The
    // marked accounts are locked first: one no longer open stops the job before anything is
    // written. Raises "Erro ao Gerar Contas." and the cause on the next line; never commits.
    void Renegociar(const TPlanoRenegociacao &plano);
    // The ids launched by the last job, in launch order, joined by ", ".
    const QString &ContasGeradas() const { return m_sContas; }

    // "30\30\30" for that many instalments (empty for 0).
    static QString IntervalosPadrao(int quantidade);
    // The field as left: one leading and one trailing "\" removed; the number of instalments it
    // gives (the items when there is a "\", 1 for a whole number above 0, else 0).
    static QString LimparIntervalos(const QString &texto, int *quantidade);
    // The interval of each of `quantidade` instalments: the item as a whole number, 30 when it is
    // missing, empty, no number or 0.
    static QList<int> Intervalos(const QString &texto, int quantidade);
    // Whether the interval field accepts a typed character after `texto`: digits, backspace, the
    // full stop, and "\" except in an empty field or right after another "\".
    static bool AceitaTeclaIntervalo(const QString &texto, QChar c);
    // Money and percent fields: digits, the comma and backspace (letters upper-cased first).
    static bool AceitaTeclaValor(QChar c);

private:
    void gerarContas(const TPlanoRenegociacao &plano, const QList<qint64> &antigas);
    void cancelarRenegociadas(const TPlanoRenegociacao &plano, const QList<qint64> &antigas);

    TDM1 *m_dm;
    std::vector<TContaRenegociacao> m_contas;
    QString m_sContas;
};
