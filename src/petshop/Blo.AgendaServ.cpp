#include "petshop/Blo.AgendaServ.h"

#include "core/DateHelpers.h"
#include "core/Exception.h"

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
    for (qsizetype i = 0; i < juntados.size(); ++i) {
        lines.insert(1 + i, juntados.at(i));
    }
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
    sql << QStringLiteral("WHERE") << QStringLiteral("  (v.status <> 'C' OR v.status IS NULL)")
        << QStringLiteral("  AND agenda_serv.dataHora BETWEEN :inicio AND :fim")
        << QStringLiteral("ORDER BY agenda_serv.dataHora");
    const QDateTime inicio(aDtInicio, QTime(0, 0, 0));
    const QDateTime fim(aDtFim, QTime(23, 59, 59));
    return GetListParams(sql, {TFilterPair(QStringLiteral(":inicio"), Datas::ToYMDHMS(inicio)),
                               TFilterPair(QStringLiteral(":fim"), Datas::ToYMDHMS(fim))});
}

TReturnBoolean TAgendaServBlo::ChecaDisponibilidade(const QDate &aData, const QTime &aHora, qint32 aIdFuncionario,
                                                    qint64 aIdVendaItem)
{
    TReturnBoolean result;
    result.Clear();
    const QDateTime momento(aData, QTime(aHora.hour(), aHora.minute(), aHora.second()));
    QStringList sql{
        QStringLiteral("SELECT"),
        QStringLiteral("  COUNT(*) AS qtde"),
        QStringLiteral("FROM agenda_serv"),
        QStringLiteral("  JOIN itens_vendas AS i ON (i.idVendaItem = agenda_serv.idVendaItem)"),
        QStringLiteral("  JOIN vendas AS v ON (v.idVenda = i.idVenda)"),
        QStringLiteral("WHERE"),
        QStringLiteral("  agenda_serv.dataHora = :momento"),
        QStringLiteral("  AND i.idVendedor = :idFuncionario"),
        QStringLiteral("  AND (i.status IS NULL OR i.status <> :cancelada)"),
        QStringLiteral("  AND (v.status IS NULL OR v.status <> 'C')"),
    };
    if (aIdVendaItem > 0) {
        sql << QStringLiteral("  AND agenda_serv.idVendaItem <> :idVendaItem");
    }
    QSqlQuery q(Conector()->Db());
    if (!q.prepare(sql.join(QLatin1Char('\n')))) {
        throw Exception(QStringLiteral("TAgendaServBlo.ChecaDisponibilidade: ") + BLO::ErrorText(q));
    }
    q.bindValue(QStringLiteral(":momento"), Datas::ToYMDHMS(momento));
    q.bindValue(QStringLiteral(":idFuncionario"), aIdFuncionario);
    q.bindValue(QStringLiteral(":cancelada"), qint32(DtoItensVendas::TStatus::Cancelada));
    if (aIdVendaItem > 0) {
        q.bindValue(QStringLiteral(":idVendaItem"), aIdVendaItem);
    }
    if (!q.exec() || !q.next()) {
        throw Exception(QStringLiteral("TAgendaServBlo.ChecaDisponibilidade: ") + BLO::ErrorText(q));
    }
    result.HasError = false;
    result.Value = q.value(0).toLongLong() == 0;
    result.Mensage.clear();
    return result;
}

void TAgendaServBlo::PrepararAgendamento()
{
    TAgendaServDto *r = Registro();
    if (r == nullptr || r->TemItem()) {
        return;
    }
    // No sale item is stored as NULL: the key references itens_vendas, which has no item 0.
    if (!r->IdVendaItem.IsNull()) {
        r->IdVendaItem.SetIsNull();
    }
    r->Obs.SetValue(r->LinhasAgendamento());
}

TReturnBoolean TAgendaServBlo::Insert()
{
    PrepararAgendamento();
    return TBLO<TAgendaServDto>::Insert();
}

TReturnBoolean TAgendaServBlo::Update()
{
    PrepararAgendamento();
    return TBLO<TAgendaServDto>::Update();
}
