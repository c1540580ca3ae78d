/*
 * Bills persons with a contract for one month of competence, in two kinds of run. The fee run
 * composes an account from lines in descriminacao and then sets its value to their sum; the
 * monthly charge writes the contract value straight into the account. Both load the persons
 * together with the month's accounts, found by the marker in historico, then update an open
 * account, skip one in another state or launch a new one. The marker written at launch is what a
 * later run searches for, so repeating a month updates its accounts instead of adding second ones.
 */
#include "finance/ContasContrato.h"

#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConstantes.h"
#include "core/uCustomField.h"
#include "database/UDM1.h"
#include "finance/SQLFinanceiro.h"
#include "finance/UFinanceiro.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>
#include <exception>

namespace {

// The competence as the marker carries it; anything but "mm/yyyy" is refused, so that the
// marker's pattern never holds a wildcard.
QString ContasContrato_Competencia(const QString &competencia)
{
    if (!DataCompetencia(competencia).isValid()) {
        throw Exception(QStringLiteral("O mês de competência \"%1\" não é válido.").arg(competencia));
    }
    // The check ignores outer blanks, so they are removed here too. With " 03/2026" left as typed,
    // the stored marker would have an extra blank and a later run for "03/2026" would not find it.
    return competencia.trimmed();
}

// Runs a step; its failure is raised as the step's message, a line break and the cause.
template <class F> void ContasContrato_Passo(const QString &mensagem, F passo)
{
    // Whatever the step throws from these two families leaves as a new Exception, so callers see
    // the joined text but not the original type.
    try {
        passo();
    } catch (const Exception &e) {
        throw Exception(mensagem + SQLFinanceiro::QuebraLinha() + e.message());
    } catch (const std::exception &e) {
        throw Exception(mensagem + SQLFinanceiro::QuebraLinha() + QString::fromUtf8(e.what()));
    }
}

// One row of the selection: a person and one account of the month (0 when none).
struct ContasContrato_Linha
{
    // The fields stand in the column order of the SELECT in ContasContrato_Pessoas, because the
    // rows are built by position.
    qint32 idPessoa;
    Currency contratoValor;
    QDate contratoData;
    int diaVencimento;
    QString adicional;
    qint64 idConta;
};

// The common values of a run's new accounts: open receivables of the month, instalment 0 of 0.
void ContasContrato_Lancador(TLancamento &l, const QString &competencia, const QString &codContasCaixa,
                             const QString &codTipoPg, qint32 idOperador)
{
    // Set once per run and kept for each launch; the loops set only what differs by person. The
    // history is the bare marker, which is how the next run recognises the account.
    l.SetIdOperador(idOperador);
    l.SetTipo(tcCredito);
    l.SetParcela(0);
    l.SetQtdeParcelas(0);
    l.SetHistorico(MarcadorCompetencia(competencia));
    l.SetCodContasCaixa(codContasCaixa);
    l.SetCodTipoPg(codTipoPg);
    l.SetOrigem(toSem);
}

// The persons a run bills (`condicao`, a fixed text of the run), each once per account of the
// month it has, or once with account 0.
QList<ContasContrato_Linha> ContasContrato_Pessoas(TConexao &conexao, const QString &condicao,
                                                   const QString &competencia)
{
    // The marker is tested in the join, not in the WHERE, so persons without an account of the
    // month stay in the list. `condicao` becomes part of the statement and must never carry user
    // input. A person with two accounts of the month yields two rows, and each is processed.
    QSqlQuery q = SQLFinanceiro::Executar(
        conexao,
        QStringLiteral("SELECT p.idPessoa, p.contratoValor, p.contratoData, p.diaVencimento, p.adicional, "
                       "COALESCE(c.idConta, 0) FROM pessoas p "
                       "LEFT JOIN contas c ON c.idPessoa = p.idPessoa AND c.historico LIKE ? "
                       "WHERE %1 ORDER BY p.idPessoa, c.idConta")
            .arg(condicao),
        {QLatin1Char('%') + MarcadorCompetencia(competencia) + QLatin1Char('%')});
    QList<ContasContrato_Linha> linhas;
    while (q.next()) {
        linhas.append({q.value(0).toInt(), SQLFinanceiro::Dinheiro(q.value(1)), q.value(2).toDate(),
                       q.value(3).toInt(), q.value(4).toString(), q.value(5).toLongLong()});
    }
    return linhas;
}

void ContasContrato_InserirLinha(TConexao &conexao, qint64 idConta, int idItem, const QString &nome, Currency valor)
{
    // The quantity is fixed at 1, so the unit value and the total are the same amount. The name is
    // cut to 50 characters.
    SQLFinanceiro::Executar(conexao,
             QStringLiteral("INSERT INTO descriminacao (idConta, idItem, nome, qtde, valUn, vTotal) "
                            "VALUES (?, ?, ?, 1, ?, ?)"),
             {idConta, idItem, FieldValues::CutToSize(nome, 50), valor.toSql(), valor.toSql()});
}

} // namespace

QString MarcadorCompetencia(const QString &competencia)
{
    // Stored in new accounts and searched for by later runs: after a change of this text, accounts
    // already launched would no longer be found and the month would be billed again.
    return QStringLiteral("COMPETENCIA: ") + competencia;
}

QString MensagemIgnoradas(const TResultadoContrato &resultado)
{
    if (resultado.Ignoradas.isEmpty()) {
        return QString();
    }
    return QStringLiteral("As contas %1 deste mês de competência já estão pagas ou canceladas e não foram "
                          "alteradas.")
        .arg(SQLFinanceiro::Juntar(resultado.Ignoradas));
}

QStringList ListaCompetencias(const QDate &hoje)
{
    // Counting from the first of the month, 31/03/2026 gives "01/2026" to "05/2026", with the
    // current month in the middle.
    const QDate mes(hoje.year(), hoje.month(), 1);
    QStringList lista;
    for (int i = -2; i <= 2; ++i) {
        lista << mes.addMonths(i).toString(QStringLiteral("MM/yyyy"));
    }
    return lista;
}

QDate DataCompetencia(const QString &competencia)
{
    static const QRegularExpression formato(QStringLiteral("^(\\d{2})/(\\d{4})$"));
    const QRegularExpressionMatch m = formato.match(competencia.trimmed());
    if (!m.hasMatch()) {
        return QDate();
    }
    // The pattern checks only the digits; "13/2026" passes it and becomes an invalid date here, so
    // callers test isValid() for both cases.
    return QDate(m.captured(2).toInt(), m.captured(1).toInt(), 1);
}

// ---------------------------------------------------------------- fee run

TGeracaoHonorarios::TGeracaoHonorarios(TDM1 *aDM) : m_dm(aDM) {}

int TGeracaoHonorarios::MesesContrato(const QDate &referencia, const QDate &inicio)
{
    // A missing date gives 0 months, which ValorAdicional charges in full.
    if (!referencia.isValid() || !inicio.isValid()) {
        return 0;
    }
    // Days × 10000 / 304375 is days / 30.4375 without a floating-point step.
    const qint64 dias = qAbs(inicio.daysTo(referencia));
    return int(dias * 10000 / 304375);
}

Currency TGeracaoHonorarios::ValorAdicional(Currency contrato, Currency percentual, int meses)
{
    // Both raw values carry the scale, so the product is divided by it once, and by 100 for the
    // percentage. The 128-bit product avoids an overflow before the division.
    Currency valor = Currency::fromRaw(
        Currency::roundedQuotient(__int128(percentual.raw()) * contrato.raw(), __int128(100) * Currency::Scale));
    // From 1 to 11 months the surcharge is proportional; 0 months, or 12 and more, take it whole.
    // For 12% of 1000 the full value is 120, a twelfth is 10, and 5 months give 50. The twelfth is
    // rounded before it is multiplied.
    if (meses >= 1 && meses <= 11) {
        valor = Currency::fromRaw(Currency::roundedQuotient(valor.raw(), 12)) * meses;
    }
    return valor;
}

TResultadoContrato TGeracaoHonorarios::Gerar()
{
    TDM1 &dm = SQLFinanceiro::Modulo(m_dm);
    TConexao &conexao = *dm.ZConnection;
    const QString competencia = ContasContrato_Competencia(Competencia);
    m_linha000 = CfgText(conexao, Cfg::SCON_Linha000);

    TLancamento lancamento(&dm);
    ContasContrato_Lancador(lancamento, competencia, CodContasCaixa, CodTipoPg, IdOperador);

    const QList<ContasContrato_Linha> linhas = ContasContrato_Pessoas(
        conexao, QStringLiteral("p.status = 'A' AND p.contratoValor > 0"), competencia);

    TResultadoContrato resultado;
    int atual = 0;
    for (const ContasContrato_Linha &l : std::as_const(linhas)) {
        if (Progresso) {
            // Counts rows, skipped ones included, so a person with two accounts of the month
            // advances it twice.
            Progresso(++atual, int(linhas.size()));
        }
        qint64 idConta = l.idConta;
        if (idConta > 0) {
            // A paid or cancelled account of the month stays as it is: its value and lines
            // are what was settled.
            if (SQLFinanceiro::StatusTravado(conexao, idConta) != StatusContaToStr(scAberto)) {
                resultado.Ignoradas << idConta;
                continue;
            }
            resultado.Atualizadas << idConta;
        } else {
            // Launched at zero because the lines need the account's number first;
            // CalcularValorContas sets the real value once they exist.
            lancamento.SetValor(Currency());
            lancamento.SetDtLancamento(QDateTime());
            lancamento.SetDtVencimento(Vencimento);
            lancamento.SetDiaVencimento(l.diaVencimento);
            lancamento.SetIdPessoa(l.idPessoa);
            lancamento.Lancar(scAberto, false);
            idConta = lancamento.IdConta();
            resultado.Criadas << idConta;
        }
        // The lines come first and the sum last, for new and existing accounts alike. Without the
        // final step a new account would keep its value of zero, and an updated one its old value.
        AddLinha000(l.contratoValor, idConta);
        if (l.adicional == QLatin1String("S")) {
            AddLinha001(l.contratoData, l.contratoValor, idConta);
        }
        AddOutrasContas(idConta, l.idPessoa);
        CalcularValorContas(idConta);
    }
    return resultado;
}

void TGeracaoHonorarios::AddLinha000(Currency contrato, qint64 idConta)
{
    ContasContrato_Passo(QStringLiteral("Erro em AddLinha000."), [&] {
        if (contrato <= Currency()) {
            return;
        }
        TConexao &conexao = *SQLFinanceiro::Modulo(m_dm).ZConnection;
        SQLFinanceiro::Executar(conexao, QStringLiteral("DELETE FROM descriminacao WHERE idConta = ? AND idItem = 0"), {idConta});
        ContasContrato_InserirLinha(conexao, idConta, 0, m_linha000, contrato);
    });
}

void TGeracaoHonorarios::AddLinha001(const QDate &inicioContrato, Currency contrato, qint64 idConta)
{
    ContasContrato_Passo(QStringLiteral("Erro em AddLinha001."), [&] {
        if (PerAdicional.isZero()) {
            return;
        }
        // The contract's age is measured at the run's due date, not today. A start on 01/01/2026
        // and a due date of 10/06/2026 are 160 days apart, so 5 months and five twelfths of the
        // surcharge.
        const Currency valor = ValorAdicional(contrato, PerAdicional, MesesContrato(Vencimento, inicioContrato));
        TConexao &conexao = *SQLFinanceiro::Modulo(m_dm).ZConnection;
        SQLFinanceiro::Executar(conexao, QStringLiteral("DELETE FROM descriminacao WHERE idConta = ? AND idItem = 1"), {idConta});
        ContasContrato_InserirLinha(conexao, idConta, 1, DescAdicional.left(48), valor);
    });
}

void TGeracaoHonorarios::AddOutrasContas(qint64 idConta, qint32 idPessoa)
{
    ContasContrato_Passo(QStringLiteral("Erro em AddOutrasContas."), [&] {
        if (!AnexarContas) {
            return;
        }
        if (!DataCompetencia(Competencia).isValid()) {
            throw Exception(QStringLiteral("\"01/%1\" não é uma data válida.").arg(Competencia));
        }
        TConexao &conexao = *SQLFinanceiro::Modulo(m_dm).ZConnection;
        // Read and locked: an account settled elsewhere meanwhile is not folded in.
        struct Pendente
        {
            qint64 id;
            QString historico;
            Currency valor;
        };
        // The rows are collected in full before the loop below changes the status the query
        // selects on.
        QList<Pendente> pendentes;
        {
            // Takes the person's other open receivables of these two origins, never the account
            // being composed. The row locks last until the surrounding transaction ends.
            QSqlQuery q = SQLFinanceiro::Executar(conexao,
                                   QStringLiteral("SELECT idConta, historico, valor FROM contas WHERE tipo = 'C' "
                                                  "AND status = 'A' AND idPessoa = ? AND idConta <> ? "
                                                  "AND tpOrigem IN ('MOV', 'SER') ORDER BY idConta FOR UPDATE"),
                                   {idPessoa, idConta});
            while (q.next()) {
                pendentes.append({q.value(0).toLongLong(), q.value(1).toString(), SQLFinanceiro::Dinheiro(q.value(2))});
            }
        }
        if (pendentes.isEmpty()) {
            return;
        }
        // After the highest line, so that a line added by hand after a deletion keeps its number.
        int item = 2;
        {
            QSqlQuery q = SQLFinanceiro::Executar(conexao, QStringLiteral("SELECT MAX(idItem) FROM descriminacao WHERE idConta = ?"),
                                   {idConta});
            if (q.next() && !q.value(0).isNull()) {
                item = qMax(item, q.value(0).toInt() + 1);
            }
        }
        for (const Pendente &p : std::as_const(pendentes)) {
            // The number is filled in before the history, so a "%1" inside the history is not
            // taken for a placeholder. The insert cuts the whole text to its limit.
            ContasContrato_InserirLinha(conexao, idConta, item,
                                        QStringLiteral("CONTA: %1 %2").arg(p.id).arg(p.historico), p.valor);
            // The amount now stands in the new line, so the old account is cancelled and is not
            // owed twice. The changed status also keeps a repeated run from attaching it again.
            SQLFinanceiro::Executar(conexao, QStringLiteral("UPDATE contas SET status = 'C' WHERE idConta = ?"), {p.id});
            ++item;
        }
    });
}

void TGeracaoHonorarios::CalcularValorContas(qint64 idConta)
{
    ContasContrato_Passo(QStringLiteral("Erro em Calcular Valor das Contas."), [&] {
        // The value is recomputed from all lines, including earlier attachments and those added by
        // hand. COALESCE gives 0 instead of null when there are none. Both placeholders take the
        // same account.
        SQLFinanceiro::Executar(*SQLFinanceiro::Modulo(m_dm).ZConnection,
                 QStringLiteral("UPDATE contas SET valor = (SELECT COALESCE(SUM(d.vTotal), 0) FROM descriminacao d "
                                "WHERE d.idConta = ?) WHERE idConta = ?"),
                 {idConta, idConta});
    });
}

// ---------------------------------------------------------------- monthly charges

TGeracaoMensalidade::TGeracaoMensalidade(TDM1 *aDM) : m_dm(aDM) {}

QDate TGeracaoMensalidade::Vencimento(const QString &competencia, int diaVencimento)
{
    const QDate inicio = DataCompetencia(competencia);
    if (!inicio.isValid() || diaVencimento < 1) {
        return QDate();
    }
    // The day is held to the month's length: day 31 in "02/2026" falls on 28/02/2026. An invalid
    // month or a day below 1 gives an invalid date instead.
    return QDate(inicio.year(), inicio.month(), qMin(diaVencimento, inicio.daysInMonth()));
}

TResultadoContrato TGeracaoMensalidade::Gerar()
{
    TDM1 &dm = SQLFinanceiro::Modulo(m_dm);
    TConexao &conexao = *dm.ZConnection;
    const QString competencia = ContasContrato_Competencia(Competencia);

    TLancamento lancamento(&dm);
    ContasContrato_Lancador(lancamento, competencia, CodContasCaixa, CodTipoPg, IdOperador);

    // The person's status is not looked at.
    const QList<ContasContrato_Linha> linhas = ContasContrato_Pessoas(
        conexao, QStringLiteral("p.contratoValor > 0 AND p.diaVencimento > 0"), competencia);

    TResultadoContrato resultado;
    int atual = 0;
    for (const ContasContrato_Linha &l : std::as_const(linhas)) {
        if (Progresso) {
            Progresso(++atual, int(linhas.size()));
        }
        // Each person has a due date of their own here, unlike the fee run with its single date.
        // The selection admits only days above 0, so the result is valid.
        const QDate vencimento = Vencimento(competencia, l.diaVencimento);
        if (l.idConta > 0) {
            // Only an open account is rewritten; one in another state is listed as skipped and
            // keeps its value and due date.
            if (SQLFinanceiro::StatusTravado(conexao, l.idConta) != StatusContaToStr(scAberto)) {
                resultado.Ignoradas << l.idConta;
                continue;
            }
            // Overwrites the value and due date with the person's current contract data, so a
            // manual change to either is lost when the month is run again.
            AtualizarMensalidade(vencimento, l.contratoValor, l.idConta);
            resultado.Atualizadas << l.idConta;
            continue;
        }
        // The value is final at launch, since this run writes no lines and needs no later sum.
        lancamento.SetValor(l.contratoValor);
        lancamento.SetDtLancamento(QDateTime());
        lancamento.SetDtVencimento(vencimento);
        lancamento.SetIdPessoa(l.idPessoa);
        lancamento.Lancar(scAberto, false);
        resultado.Criadas << lancamento.IdConta();
    }
    return resultado;
}

void TGeracaoMensalidade::AtualizarMensalidade(const QDate &vencimento, Currency valor, qint64 idConta)
{
    ContasContrato_Passo(QStringLiteral("Erro em Calcular Valor das Contas."), [&] {
        // Leaves the history alone, so the account keeps its marker and the next run still finds
        // it.
        SQLFinanceiro::Executar(*SQLFinanceiro::Modulo(m_dm).ZConnection,
                 QStringLiteral("UPDATE contas SET valor = ?, dtVencimento = ? WHERE idConta = ?"),
                 {valor.toSql(), vencimento, idConta});
    });
}
