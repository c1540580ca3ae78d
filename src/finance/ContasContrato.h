// The monthly jobs over contract customers: the fee run, which makes one receivable per
// customer and competence month from its itemised lines (the fee, an additional charge and the
// customer's pending sale and service receivables folded in), and the monthly charge run, which
// bills the contract value on the person's due day. Both tie the account to its month by the
// history marker "COMPETENCIA: mm/yyyy" and find each other's accounts by it. They write on the
// data module's shared connection inside the caller's transaction and never commit.
#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TDM1;

// "COMPETENCIA: " followed by the month as "mm/yyyy".
QString MarcadorCompetencia(const QString &competencia);
// Five months as "mm/yyyy": two before the month of `hoje`, that month, two after.
QStringList ListaCompetencias(const QDate &hoje);
// The first day of a competence "mm/yyyy"; an invalid date when the text is no such month.
QDate DataCompetencia(const QString &competencia);

// What a run did with the accounts of the month.
struct TResultadoContrato
{
    QList<qint64> Criadas;     // accounts launched
    QList<qint64> Atualizadas; // open accounts of the month refreshed
    // Accounts of the month already paid or cancelled: left as they were, and none launched in
    // their place.
    QList<qint64> Ignoradas;
};

// What the user is told of the accounts left as they were; empty when there are none.
QString MensagemIgnoradas(const TResultadoContrato &resultado);

// The fee run: for every active customer with a contract value, the account of the month
// (launched with value 0 when there is none yet) gets line 0 (the contract fee, described by the
// setting of line 000), line 1 (the additional charge, for customers whose `adicional` is "S"),
// and, when asked, one line per pending "MOV" or "SER" receivable, which is cancelled; its value
// becomes the sum of its lines.
class TGeracaoHonorarios
{
public:
    explicit TGeracaoHonorarios(TDM1 *aDM = nullptr);

    QString Competencia;    // "mm/yyyy"
    QDate Vencimento;       // due date of new accounts and reference date of the additional
    QString CodContasCaixa; // cash-chart account of new accounts
    QString CodTipoPg;      // payment type of new accounts
    Currency PerAdicional;  // additional percentage of the contract value; 0 for none
    QString DescAdicional;  // description of line 1
    bool AnexarContas = false;
    qint32 IdOperador = 0;
    // Called before each customer with its position (from 1) and the number of customers.
    std::function<void(int atual, int total)> Progresso;

    // Raises the failing step's message ("Erro em AddLinha000." and the cause on the next line,
    // or the launch's own); the caller rolls back.
    TResultadoContrato Gerar();

    // Whole months of 30.4375 days between the two dates (either order), the remainder dropped.
    static int MesesContrato(const QDate &referencia, const QDate &inicio);
    // The additional charge: the percentage of the contract value, spread over twelve months
    // and charged for `meses` of them when the contract is 1 to 11 months old (four decimals).
    static Currency ValorAdicional(Currency contrato, Currency percentual, int meses);

private:
    void AddLinha000(Currency contrato, qint64 idConta);
    void AddLinha001(const QDate &inicioContrato, Currency contrato, qint64 idConta);
    void AddOutrasContas(qint64 idConta, qint32 idPessoa);
    void CalcularValorContas(qint64 idConta);

    TDM1 *m_dm;
    QString m_linha000;
};

// The monthly charge run: every person with a contract value and a due day gets one open
// receivable of the contract value, due on that day of the month (its last day when the month is
// shorter); an open account of the month gets the value and the due date again.
class TGeracaoMensalidade
{
public:
    explicit TGeracaoMensalidade(TDM1 *aDM = nullptr);

    QString Competencia; // "mm/yyyy"
    QString CodContasCaixa;
    QString CodTipoPg;
    qint32 IdOperador = 0;
    std::function<void(int atual, int total)> Progresso;

    // Raises the cause ("Erro em Calcular Valor das Contas." for a failed update); the caller
    // rolls back.
    TResultadoContrato Gerar();

    // The due date of a competence for a due day, clipped to the month's last day.
    static QDate Vencimento(const QString &competencia, int diaVencimento);

private:
    void AtualizarMensalidade(const QDate &vencimento, Currency valor, qint64 idConta);

    TDM1 *m_dm;
};
