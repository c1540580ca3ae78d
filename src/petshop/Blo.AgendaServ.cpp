/*
 * Reads and saves agenda appointments, which may or may not be tied to a sale item.
 * GetDefaultSelect widens the base query with sale, product, customer, seller and pet data, and
 * SelectByData adds a period to it. Insert and Update both pass through PrepararAgendamento, which
 * adjusts a record without a sale item before the base class writes it. ChecaDisponibilidade
 * leaves the search for clashes to VerificadorAgenda.
 */
#include "petshop/Blo.AgendaServ.h"

#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "core/UUnidadeTrabalho.h"
#include "petshop/VerificadorAgenda.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>

QStringList TAgendaServBlo::GetDefaultSelect()
{
    QStringList lines = TBLO<TAgendaServDto>::GetDefaultSelect();
    const QStringList juntados{
        QStringLiteral("  i.idProduto,"),
        QStringLiteral("  p.nome AS produto,"),
        QStringLiteral("  p.tipoProd,"),
        QStringLiteral("  i.idVendedor,"),
        QStringLiteral("  pv.razaoSocial AS vendedor,"),
        QStringLiteral("  v.idVenda,"),
        QStringLiteral("  v.idCliente,"),
        QStringLiteral("  CONCAT(pc.tel, ' / ', pc.cel) AS concatos,"),
        QStringLiteral("  v.status AS statusVenda,"),
        QStringLiteral("  a.nome AS pet,"),
        QStringLiteral("  i.status,"),
        QStringLiteral("  i.idPet,"),
        QStringLiteral("  pc.razaoSocial AS cliente,"),
    };
    // Inserting at 1 + i leaves the base query's first line in place and keeps the list's order:
    // the 13 columns land at positions 1 to 13. Each ends in a comma, so a base column must follow
    // them.
    for (qsizetype i = 0; i < juntados.size(); ++i) {
        lines.insert(1 + i, juntados.at(i));
    }
    // LEFT JOIN keeps appointments without a sale item, with NULL in the joined columns. Since the
    // joins are appended, the base text must end in its FROM part, and callers add WHERE after
    // them.
    lines << QStringLiteral("  LEFT JOIN itens_vendas AS i  ON (i.IdVendaItem = agenda_serv.idVendaItem)")
          << QStringLiteral("  LEFT JOIN vendas       AS v  ON (v.idVenda     = i.idVenda)")
          << QStringLiteral("  LEFT JOIN produtos     AS p  ON (p.idProduto   = i.idProduto)")
          << QStringLiteral("  LEFT JOIN pessoas      AS pv ON (pv.idPessoa   = i.idVendedor)")
          << QStringLiteral("  LEFT JOIN pessoas      AS pc ON (pc.idPessoa   = v.idCliente)")
          << QStringLiteral("  LEFT JOIN pets         AS a  ON (a.idPet       = i.idPet)");
    return lines;
}

TReturnObjLst<TAgendaServDto> TAgendaServBlo::SelectByData(const QDate &aDtInicio, const QDate &aDtFim)
{
    QStringList sql = GetDefaultSelect();
    // With no sale, v.status is NULL and the comparison with 'C' is not true; the IS NULL test
    // keeps those appointments in the list.
    sql << QStringLiteral("WHERE") << QStringLiteral("  (v.status <> 'C' OR v.status IS NULL)")
        << QStringLiteral("  AND agenda_serv.dataHora BETWEEN :inicio AND :fim")
        << QStringLiteral("ORDER BY agenda_serv.dataHora");
    const QDateTime inicio(aDtInicio, QTime(0, 0, 0));
    // The last day counts up to 23:59:59, so equal start and end dates cover that whole day.
    const QDateTime fim(aDtFim, QTime(23, 59, 59));
    return GetListParams(sql, {TFilterPair(QStringLiteral(":inicio"), Datas::ToYMDHMS(inicio)),
                               TFilterPair(QStringLiteral(":fim"), Datas::ToYMDHMS(fim))});
}

TReturnBoolean TAgendaServBlo::ChecaDisponibilidade(const QDate &aData, const QTime &aHora, qint32 aIdFuncionario,
                                                    qint64 aIdVendaItem)
{
    TReturnBoolean result;
    result.Clear();
    TConector &conector = *Conector();
    // Inside a saving unit the professional stays locked until it ends; outside one a lock
    // would wait on the connection for somebody else's commit.
    if (TUnidadeTrabalho::Abertas(conector) > 0) {
        // The lock comes before the search, so the answer is read while the professional is
        // already held.
        VerificadorAgenda::TravarProfissional(conector, aIdFuncionario);
    }
    const QList<VerificadorAgenda::TConflito> conflitos =
        VerificadorAgenda::Conflitos(conector, QDateTime(aData, aHora), aIdFuncionario, aIdVendaItem);
    // A clash is not an error: HasError stays false, Value turns false and Mensage describes the
    // first conflict only.
    result.HasError = false;
    result.Value = conflitos.isEmpty();
    result.Mensage = conflitos.isEmpty() ? QString() : VerificadorAgenda::Descrever(conflitos.first());
    return result;
}

void TAgendaServBlo::PrepararAgendamento()
{
    TAgendaServDto *r = Registro();
    // Records with a sale item are saved as they are.
    if (r == nullptr || r->TemItem()) {
        return;
    }
    // No sale item is stored as NULL: the key references itens_vendas, which has no item 0.
    if (!r->IdVendaItem.IsNull()) {
        r->IdVendaItem.SetIsNull();
    }
    // Obs is overwritten on each save of such a record, so text for it has to reach
    // LinhasAgendamento to be kept.
    r->Obs.SetValue(r->LinhasAgendamento());
}

TReturnBoolean TAgendaServBlo::Insert()
{
    // Runs first because the base method saves the fields it adjusts.
    PrepararAgendamento();
    return TBLO<TAgendaServDto>::Insert();
}

TReturnBoolean TAgendaServBlo::Update()
{
    PrepararAgendamento();
    return TBLO<TAgendaServDto>::Update();
}
