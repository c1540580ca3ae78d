/*
 * Builds a monthly pay slip from the payables table. The employees are read first, and each one is
 * then passed with a month to the assembly step, which turns that person's payables into numbered
 * lines, pads them and has the totals computed. The month list and the address line are plain
 * helpers that touch no database.
 */
#include "relations/UContraCheque.h"

#include "core/Exception.h"
#include "core/UConexao.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <exception>

namespace {

// An Exception gives its own QString text; any other standard exception only has what(), decoded
// here as UTF-8.
QString UContraCheque_Mensagem(const std::exception &e)
{
    if (const auto *ex = dynamic_cast<const Exception *>(&e)) {
        return ex->message();
    }
    return QString::fromUtf8(e.what());
}

} // namespace

QList<QDate> MesesContraCheque(const QDate &hoje)
{
    // Counting from the first of the month keeps addMonths from clamping the day, as it would from
    // the 31st. For 15 March the list runs from 1 September to 1 August.
    const QDate primeiro(hoje.year(), hoje.month(), 1);
    QList<QDate> meses;
    for (int i = -6; i <= 5; ++i) {
        meses << primeiro.addMonths(i);
    }
    return meses;
}

QList<TFuncionarioContraCheque> LerFuncionariosContraCheque(TConexao &conexao, qint64 idFuncionario)
{
    QSqlQuery q(conexao.Db());
    q.prepare(QStringLiteral("SELECT idPessoa, razaoSocial, dtAdmissao, profissao FROM pessoas "
                             "WHERE tpFuncionario = 'S' AND (:todos = 0 OR idPessoa = :id) ORDER BY idPessoa"));
    // The same value fills both placeholders: 0 makes the first condition true for every row, any
    // other value leaves only the key comparison.
    q.bindValue(QStringLiteral(":todos"), idFuncionario);
    q.bindValue(QStringLiteral(":id"), idFuncionario);
    if (!q.exec()) {
        throw Exception(QStringLiteral("Erro ao ler os funcionários: ") + q.lastError().text());
    }
    QList<TFuncionarioContraCheque> l;
    while (q.next()) {
        TFuncionarioContraCheque f;
        f.idPessoa = q.value(0).toLongLong();
        f.razaoSocial = q.value(1).toString();
        f.dtAdmissao = q.value(2).toDate();
        f.profissao = q.value(3).toString();
        l << f;
    }
    return l;
}

void TotalizarContraCheque(TContraCheque &slip)
{
    // Starting from zero lets the function be called again after the lines change, without
    // doubling the totals.
    slip.TotalVencimentos = Currency();
    slip.TotalDescontos = Currency();
    for (const TLinhaContraCheque &l : slip.Linhas) {
        // Padding lines also have tipo 0, but their value is zero, so they do not alter the sum.
        if (l.tipo == 0) {
            slip.TotalVencimentos = slip.TotalVencimentos + l.valor;
        } else {
            slip.TotalDescontos = slip.TotalDescontos + l.valor;
        }
    }
    slip.ValorLiquido = slip.TotalVencimentos - slip.TotalDescontos;
}

TContraCheque MontarContraCheque(TConexao &conexao, const TFuncionarioContraCheque &funcionario, const QDate &mes)
{
    TContraCheque slip;
    slip.Funcionario = funcionario;
    try {
        const QDate inicio(mes.year(), mes.month(), 1);
        // Stepping to the next month and back one day finds the last day for any length: from 1
        // February it goes to 1 March, then to the 28th or 29th.
        const QDate fim = inicio.addMonths(1).addDays(-1);
        QSqlQuery q(conexao.Db());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        q.prepare(
            QStringLiteral("SELECT historico, valor FROM contas WHERE tipo = 'D' AND idPessoa = :id "
                           "AND dtVencimento >= :inicio AND dtVencimento <= :fim ORDER BY dtVencimento, idConta"));
        q.bindValue(QStringLiteral(":id"), funcionario.idPessoa);
        q.bindValue(QStringLiteral(":inicio"), inicio);
        q.bindValue(QStringLiteral(":fim"), fim);
        if (!q.exec()) {
            throw Exception(q.lastError().text());
        }
        int codigo = 0;
        while (q.next()) {
            const QString historico = q.value(0).toString();
            // A remainder instalment: its source row already carries the full amount.
            if (historico.contains(QLatin1String("RST:"))) {
                continue;
            }
            TLinhaContraCheque l;
            // Numbered after the skip above, so the codes run 1, 2, 3 without gaps.
            l.codigo = ++codigo;
            l.descricao = historico.left(50);
            l.valor = q.value(1).isNull() ? Currency() : Currency::fromSql(q.value(1).toString());
            l.tipo = 0;
            l.nomeTipo = QStringLiteral("Vencimentos");
            slip.Linhas << l;
        }
        // Three payables get seven blank lines; twelve stay twelve, as nothing is cut.
        while (slip.Linhas.size() < ContraCheque_MinLinhas) {
            slip.Linhas << TLinhaContraCheque();
        }
    } catch (const std::exception &e) {
        // The query's own failure, raised inside the try, also passes here and gets the heading.
        throw Exception(QStringLiteral("Erro ao Adicionar Receitas e Despesas\n") + UContraCheque_Mensagem(e));
    }
    TotalizarContraCheque(slip);
    return slip;
}

QString EnderecoContraCheque(const QString &logradouro, const QString &numero, const QString &bairro,
                             const QString &cep)
{
    QString s = logradouro.left(25);
    // An empty number is left out with its comma, giving "Rua A, Centro, 00000-000"; the district
    // and postal code are appended even when empty.
    if (!numero.isEmpty()) {
        s += QStringLiteral(", ") + numero;
    }
    s += QStringLiteral(", ") + bairro.left(20) + QStringLiteral(", ") + cep;
    return s;
}
