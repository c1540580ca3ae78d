/*
 * Turns marked open accounts into a new set of accounts and cancels the marked ones.
 * CarregarContas fills the list, the marks set through Contas() choose the accounts, and
 * Renegociar locks those rows, launches the new accounts and only then cancels the old ones. The
 * launched ids collected in m_sContas pass from the launching step to the cancelling step, which
 * writes them into the old accounts' history. Renegociar neither commits nor rolls back, so the
 * caller must hold a transaction around it and undo it when an exception comes out. The interval
 * functions turn typed text into the gaps between due dates.
 */
#include "finance/Renegociacao.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/uCalculo.h"
#include "core/uCustomField.h"
#include "database/UDM1.h"
#include "finance/SQLFinanceiro.h"
#include "finance/UFinanceiro.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <exception>

namespace {

// The shared commissions dataset, opened without rows when it is closed and closed again (its
// condition line emptied) when the job ends, also on failure.
class Renegociacao_Comissoes
{
public:
    explicit Renegociacao_Comissoes(TDataSet *ds) : m_ds(ds) {}
    ~Renegociacao_Comissoes()
    {
        if (!m_ds) {
            return;
        }
        // An exception leaving a destructor would end the program, so failures of the clean-up are
        // swallowed. Cancel drops a record appended but not posted. The condition is removed only
        // if this object opened the dataset; one that was already open stays as it was.
        try {
            m_ds->Cancel();
            if (m_abriu) {
                SQLRemoveWhere(*m_ds, false);
            }
        } catch (...) {
        }
    }
    Renegociacao_Comissoes(const Renegociacao_Comissoes &) = delete;
    Renegociacao_Comissoes &operator=(const Renegociacao_Comissoes &) = delete;

    TDataSet &Usar()
    {
        if (!m_ds) {
            throw Exception(QStringLiteral("O conjunto de dados de comissões não existe."));
        }
        if (!m_ds->Active()) {
            // Set before the attempt, so that the destructor also removes the condition when the
            // opening fails.
            m_abriu = true;
            // (1=2) matches no row: the dataset is wanted for appending only, so no existing
            // commission is fetched.
            if (!AddSQLCondition(*m_ds, QStringLiteral("(1=2)"), true)) {
                throw Exception(QStringLiteral("Não foi possível abrir %1.").arg(m_ds->Name()));
            }
        }
        return *m_ds;
    }

private:
    TDataSet *m_ds;
    bool m_abriu = false;
};

// One seller's share for a single new account, already divided; the same value is posted again for
// each account launched.
struct Renegociacao_Parte
{
    qint32 idVendedor;
    Currency valor;
};

} // namespace

// ---------------------------------------------------------------- plan

void TCalcularParcelas::CalcularComJurosComposto()
{
    // The twin of the sale's plan, whose interest is named otherwise and whose instalment stays
    // 0 without instalments.
    TCalcularParcelamento plano;
    plano.SetCapital(Capital);
    plano.SetEntrada(Entrada);
    plano.SetComEntrada(ComEntrada);
    plano.SetQuantidade(Quantidade);
    plano.SetPerJuros(Juros);
    plano.CalcularComJurosComposto();
    if (!plano.Calculado()) {
        throw Exception(QStringLiteral("Não foi possível calcular o parcelamento."));
    }
    // Copied only after the check above, so a failed calculation leaves the fields untouched.
    // Entrada is both input and result: a second call starts from the effective down payment, not
    // from the value first typed.
    Entrada = plano.Entrada();
    CapitalParcelado = plano.CapitalParcelado();
    Parcela = plano.Parcela();
    Montante = plano.Montante();
}

// ---------------------------------------------------------------- accounts

TRenegociacao::TRenegociacao(TDM1 *aDM) : m_dm(aDM) {}

void TRenegociacao::CarregarContas(TTipoConta tipo, qint32 idPessoa, const QDate &inicio, const QDate &fim)
{
    TConexao &conexao = *SQLFinanceiro::Modulo(m_dm).ZConnection;
    QSqlQuery q = SQLFinanceiro::Executar(conexao,
                           QStringLiteral("SELECT idConta, dtLancamento, dtVencimento, parcela, qtdeParcelas, valor, "
                                          "historico FROM contas WHERE status = 'A' AND tipo = ? "
                                          "AND dtVencimento BETWEEN ? AND ? AND idPessoa = ? "
                                          "ORDER BY dtVencimento, idConta"),
                           {TipoContaToStr(tipo), inicio, fim, idPessoa});
    // Filled apart and moved in at the end, so a failure while reading leaves the previous list
    // and its marks in place. A successful load replaces both, and the new accounts start
    // unmarked.
    std::vector<TContaRenegociacao> contas;
    while (q.next()) {
        TContaRenegociacao c;
        c.idConta = q.value(0).toLongLong();
        c.dtLancamento = q.value(1).toDateTime();
        c.dtVencimento = q.value(2).toDate();
        c.parcela = q.value(3).toInt();
        c.qtdeParcelas = q.value(4).toInt();
        c.valor = SQLFinanceiro::Dinheiro(q.value(5));
        c.historico = q.value(6).toString().left(100);
        contas.push_back(c);
    }
    m_contas = std::move(contas);
}

Currency TRenegociacao::Debito() const
{
    Currency total;
    for (const TContaRenegociacao &c : m_contas) {
        total += c.valor;
    }
    return total;
}

Currency TRenegociacao::SomarMarcadas() const
{
    Currency total;
    for (const TContaRenegociacao &c : m_contas) {
        // The same test as in Marcadas, so the sum shown and the accounts renegotiated agree.
        if (c.Marca == 1) {
            total += c.valor;
        }
    }
    return total;
}

QList<qint64> TRenegociacao::Marcadas() const
{
    // The ids keep the list's order, which carries over to the history text of the new accounts.
    QList<qint64> ids;
    for (const TContaRenegociacao &c : m_contas) {
        if (c.Marca == 1) {
            ids << c.idConta;
        }
    }
    return ids;
}

// ---------------------------------------------------------------- interval field

QString TRenegociacao::IntervalosPadrao(int quantidade)
{
    QStringList itens;
    for (int i = 0; i < quantidade; ++i) {
        itens << QStringLiteral("30");
    }
    return itens.join(QLatin1Char('\\'));
}

QString TRenegociacao::LimparIntervalos(const QString &texto, int *quantidade)
{
    QString t = texto;
    // The trailing separator goes first, so a lone "\" leaves an empty text and the second test
    // finds nothing to cut.
    if (t.endsWith(QLatin1Char('\\'))) {
        t.chop(1);
    }
    if (t.startsWith(QLatin1Char('\\'))) {
        t.remove(0, 1);
    }
    if (quantidade) {
        // Each separator left adds an item, even an empty one: "30\60\90" gives 3. Without a
        // separator "45" gives 1, while "0", a word or an empty text gives 0.
        const qsizetype barras = t.count(QLatin1Char('\\'));
        if (barras > 0) {
            *quantidade = int(barras) + 1;
        } else {
            bool ok = false;
            const int n = t.trimmed().toInt(&ok);
            *quantidade = ok && n > 0 ? 1 : 0;
        }
    }
    return t;
}

QList<int> TRenegociacao::Intervalos(const QString &texto, int quantidade)
{
    // The result has exactly `quantidade` items whatever the text holds: "15\45" for 3 instalments
    // gives 15, 45 and 30, and surplus items are ignored. gerarContas relies on this length when
    // it indexes the list.
    const QStringList itens = (texto + QLatin1Char('\\')).split(QLatin1Char('\\'));
    QList<int> intervalos;
    for (int k = 0; k < quantidade; ++k) {
        bool ok = false;
        const int n = k < itens.size() ? itens.at(k).trimmed().toInt(&ok) : 0;
        intervalos << (ok && n > 0 ? n : 30);
    }
    return intervalos;
}

bool TRenegociacao::AceitaTeclaIntervalo(const QString &texto, QChar c)
{
    if (c.isDigit() || c == QLatin1Char('\b') || c == QLatin1Char('.')) {
        return true;
    }
    if (c == QLatin1Char('\\')) {
        // Refusing a second separator in a row keeps out empty items, which LimparIntervalos would
        // count as instalments.
        return !texto.isEmpty() && !texto.endsWith(QLatin1Char('\\'));
    }
    return false;
}

bool TRenegociacao::AceitaTeclaValor(QChar c)
{
    const QChar m = c.toUpper();
    return m.isDigit() || m == QLatin1Char(',') || m == QLatin1Char('\b');
}

// ---------------------------------------------------------------- the job

void TRenegociacao::Renegociar(const TPlanoRenegociacao &plano)
{
    try {
        const QList<qint64> antigas = Marcadas();
        // An empty list has to stop here, since the statement below would end up with IN (), which
        // is not valid SQL.
        if (antigas.isEmpty()) {
            throw Exception(QStringLiteral("Selecione pelo menos um conta."));
        }
        // Every marked account read again and locked until the commit: one settled or cancelled
        // elsewhere since it was listed stops the job, so that the customer never owes both the
        // old account and the new plan.
        TConexao &conexao = *SQLFinanceiro::Modulo(m_dm).ZConnection;
        QSqlQuery q = SQLFinanceiro::Executar(conexao,
                               QStringLiteral("SELECT idConta, status FROM contas WHERE idConta IN (%1) "
                                              "ORDER BY idConta FOR UPDATE")
                                   .arg(SQLFinanceiro::Marcadores(antigas.size())),
                               SQLFinanceiro::Valores(antigas));
        QList<qint64> abertas;
        while (q.next()) {
            if (q.value(1).toString() == StatusContaToStr(scAberto)) {
                abertas << q.value(0).toLongLong();
            }
        }
        QList<qint64> fechadas;
        // Going through the marked ids, not the rows returned, also catches an account that no
        // longer exists.
        for (qint64 id : antigas) {
            if (!abertas.contains(id)) {
                fechadas << id;
            }
        }
        if (!fechadas.isEmpty()) {
            throw Exception(QStringLiteral("As contas %1 não estão mais em aberto (foram baixadas ou canceladas em "
                                           "outra estação). Nada foi gravado; carregue as contas novamente.")
                                .arg(SQLFinanceiro::Juntar(fechadas)));
        }
        // The order matters twice: gerarContas reads the commissions while they are still open,
        // and it fills m_sContas, which cancelarRenegociadas writes into the old accounts.
        gerarContas(plano, antigas);
        cancelarRenegociadas(plano, antigas);
    } catch (const Exception &e) {
        // Exception is caught first for its own message(); other standard exceptions give their
        // what(), read as UTF-8. Accounts may already have been launched when an error arrives
        // here, so the caller has to roll back.
        throw Exception(QStringLiteral("Erro ao Gerar Contas.") + SQLFinanceiro::QuebraLinha() + e.message());
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("Erro ao Gerar Contas.") + SQLFinanceiro::QuebraLinha() + QString::fromUtf8(e.what()));
    }
}

void TRenegociacao::gerarContas(const TPlanoRenegociacao &plano, const QList<qint64> &antigas)
{
    TDM1 &dm = SQLFinanceiro::Modulo(m_dm);
    TConexao &conexao = *dm.ZConnection;
    const QString idsAntigas = SQLFinanceiro::Juntar(antigas);
    const bool comEntrada = plano.Entrada > Currency();
    // The down payment counts as one more account: with one and 3 instalments, novas is 4. It is
    // also the divisor of the commissions, so the check for less than 1 must stay ahead of that
    // query.
    const int novas = plano.QtdeParcelas + (comEntrada ? 1 : 0);
    if (novas < 1) {
        throw Exception(QStringLiteral("A entrada e/ou a quantidade de parcelas deve(m) ser maior que zero."));
    }
    const bool receber = plano.Tipo == tcCredito;

    // Each seller's open commissions on the old receivables, shared over the new accounts.
    QList<Renegociacao_Parte> partes;
    if (receber) {
        // novas goes first because its placeholder stands in the SELECT list, ahead of those in
        // the IN list.
        QVariantList valores{novas};
        valores << SQLFinanceiro::Valores(antigas);
        // Each seller's total is divided evenly: 90.00 open over 4 new accounts gives 22.5000 on
        // each.
        QSqlQuery q = SQLFinanceiro::Executar(conexao,
                               QStringLiteral("SELECT idVendedor, ROUND(SUM(vValor) / ?, 4) FROM comissoes "
                                              "WHERE status = 'A' AND tipo = 'C' AND idConta IN (%1) "
                                              "GROUP BY idVendedor ORDER BY idVendedor")
                                   .arg(SQLFinanceiro::Marcadores(antigas.size())),
                               valores);
        while (q.next()) {
            partes.append({q.value(0).toInt(), SQLFinanceiro::Dinheiro(q.value(1))});
        }
    }
    Renegociacao_Comissoes comissoes(dm.zqComissoes);
    // Opened now, so that a dataset that cannot be opened stops the job before the first account
    // is launched. For payables, or without open commissions, partes is empty and the dataset is
    // not opened.
    if (!partes.isEmpty()) {
        comissoes.Usar();
    }

    const QString historico = QStringLiteral("Renegociadas: ") + idsAntigas;
    QList<qint64> geradas;
    m_sContas.clear();

    // One object serves every launch: what is common to the plan is set here and lancar sets the
    // rest each time. With a down payment and 3 instalments the accounts are numbered 0 to 3, each
    // with 4 as its count.
    TLancamento lancamento(&dm);
    lancamento.SetTipo(plano.Tipo);
    lancamento.SetOrigem(toSem);
    lancamento.SetIdOperador(plano.IdOperador);
    lancamento.SetIdPessoa(plano.IdPessoa);
    lancamento.SetQtdeParcelas(novas);
    lancamento.SetHistorico(historico);
    lancamento.SetCodContasCaixa(plano.CodContasCaixa);
    lancamento.SetIdCaixa(plano.IdCaixa);
    lancamento.SetDiaVencimento(plano.DiaVencimento);

    auto comissoesDaConta = [&](qint64 idConta, const QDate &dtBase) {
        for (const Renegociacao_Parte &p : std::as_const(partes)) {
            TDataSet &ds = comissoes.Usar();
            ds.Append();
            ds.FieldByName(QStringLiteral("tipo"))->SetAsString(QStringLiteral("C"));
            ds.FieldByName(QStringLiteral("status"))->SetAsString(QStringLiteral("A"));
            ds.FieldByName(QStringLiteral("idConta"))->SetAsInt64(idConta);
            ds.FieldByName(QStringLiteral("dtBase"))->SetValue(dtBase);
            ds.FieldByName(QStringLiteral("idVendedor"))->SetAsInt64(p.idVendedor);
            ds.FieldByName(QStringLiteral("vValor"))->SetAsCurrency(p.valor);
            TField *h = ds.FieldByName(QStringLiteral("historico"));
            // Cut to the field's size, or to 100 when it gives none, because the text grows with
            // the number of accounts marked.
            h->SetAsString(FieldValues::CutToSize(historico, h->Size > 0 ? h->Size : 100));
            ds.Post();
        }
    };
    auto lancar = [&](Currency valor, const QString &codTipoPg, int parcela, const QDate &vencimento) {
        // Cleared each time because the object is reused, so no date is carried over from the
        // launch before.
        lancamento.SetDtLancamento(QDateTime());
        lancamento.SetValor(valor);
        lancamento.SetCodTipoPg(codTipoPg);
        lancamento.SetParcela(parcela);
        lancamento.SetDtVencimento(vencimento);
        lancamento.Lancar(scAberto, false);
        // The new id is read after Lancar, so the list and the commission rows have to follow it.
        // The commissions take the account's due date as their dtBase.
        geradas << lancamento.IdConta();
        m_sContas = SQLFinanceiro::Juntar(geradas);
        comissoesDaConta(lancamento.IdConta(), vencimento);
    };

    const QDate hoje = plano.Hoje.isValid() ? plano.Hoje : QDate::currentDate();
    if (comEntrada) {
        lancar(plano.Entrada, plano.CodTipoPgEntrada, 0, hoje);
    }
    const QList<int> intervalos = Intervalos(plano.Intervalos, plano.QtdeParcelas);
    // The accounts keep cents: every instalment is the plan's value in cents, and the last one
    // takes the cents that make the stored instalments add up to the plan's total.
    const Currency cada = TCalculo::Arredondamento(plano.Parcela, -2);
    // With a Parcela of 33.3333 and 3 instalments, `total` is 99.9999 rounded to 100.00 and `cada`
    // is 33.33; the last instalment is 100.00 - 66.66 = 33.34.
    const Currency total = TCalculo::Arredondamento(plano.Parcela * plano.QtdeParcelas, -2);
    QDate vencimento = hoje;
    for (int k = 1; k <= plano.QtdeParcelas; ++k) {
        const int intervalo = intervalos.at(k - 1);
        // Each 30 days count as a calendar month and the rest as days: 45 from 10 January falls on
        // 25 February. The dates build on each other, so a day shortened by a short month stays
        // short: 31 January, 29 February, 29 March in a leap year.
        vencimento = vencimento.addMonths(intervalo / 30).addDays(intervalo % 30);
        lancar(k < plano.QtdeParcelas ? cada : total - cada * (plano.QtdeParcelas - 1), plano.CodTipoPgParcela, k,
               vencimento);
    }
}

void TRenegociacao::cancelarRenegociadas(const TPlanoRenegociacao &plano, const QList<qint64> &antigas)
{
    TConexao &conexao = *SQLFinanceiro::Modulo(m_dm).ZConnection;
    // m_sContas must already hold this job's ids. The text replaces the old account's history
    // instead of adding to it.
    const QString historico = FieldValues::CutToSize(QStringLiteral("Conta Renegocidada: ") + m_sContas, 1000);
    for (qint64 id : antigas) {
        SQLFinanceiro::Executar(conexao,
                 QStringLiteral("UPDATE contas SET status = 'C', historico = ? WHERE idConta = ? AND status = 'A'"),
                 {historico, id});
        // Commissions are carried over to the new accounts only for receivables, so only there are
        // the old ones cancelled; those no longer open keep their status.
        if (plano.Tipo == tcCredito) {
            SQLFinanceiro::Executar(conexao, QStringLiteral("UPDATE comissoes SET status = 'C' WHERE idConta = ? AND status = 'A'"),
                     {id});
        }
    }
}
