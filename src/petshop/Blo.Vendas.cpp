#include "petshop/Blo.Vendas.h"

#include "core/Exception.h"

#include <QSqlQuery>
#include <QVariant>
#include <exception>

namespace BloVendas {

using DtoVendas::TVendasDto;

void TFiltros::Clear()
{
    DtInicio = QDate();
    DtFim = QDate();
    Tipo = DtoVendas::TTipoVenda::Normal;
    Status.clear();
}

QStringList TVendasBlo::GetDefaultSelect()
{
    QStringList lines = TBLO<TVendasDto>::GetDefaultSelect();
    lines.insert(1, QStringLiteral("  pv.razaoSocial AS vendedor,"));
    lines << QStringLiteral("  LEFT JOIN pessoas AS pv ON (pv.idPessoa = vendas.idVendedor)");
    return lines;
}

TReturnObjLst<TVendasDto> TVendasBlo::Select(const TFiltros &aFiltros)
{
    TReturnObjLst<TVendasDto> result;
    result.Clear();
    try {
        QStringList sql = GetDefaultSelect();
        QList<TFilterPair> params;
        sql << QStringLiteral("WHERE") << QStringLiteral("  vendas.dtVenda BETWEEN :dtInicio AND :dtFim")
            << QStringLiteral("  AND vendas.tipo = :tipo");
        params << TFilterPair(QStringLiteral(":dtInicio"), aFiltros.DtInicio)
               << TFilterPair(QStringLiteral(":dtFim"), aFiltros.DtFim)
               << TFilterPair(QStringLiteral(":tipo"), DtoVendas::SiglaTipo(aFiltros.Tipo));
        if (!aFiltros.Status.isEmpty()) {
            sql << QStringLiteral("  AND vendas.status = :status");
            params << TFilterPair(QStringLiteral(":status"), aFiltros.Status);
        }
        return GetListParams(sql, params);
    } catch (...) {
        result.Clear();
        result.Mensage = BLO::ExceptionText(std::current_exception());
    }
    return result;
}

TReturnCustom<TVendasDto> TVendasBlo::SelectById(qint64 idVenda)
{
    TReturnCustom<TVendasDto> result;
    result.Clear();
    QStringList sql = GetDefaultSelect();
    sql << QStringLiteral("WHERE idVenda = :idVenda");
    TReturnObjLst<TVendasDto> lista = GetListParams(sql, {TFilterPair(QStringLiteral(":idVenda"), idVenda)});
    if (lista.HasError) {
        result.Mensage = lista.Mensage;
        return result;
    }
    if (lista.Value->Count() < 2) {
        result.HasError = false;
        if (lista.Value->Count() == 1) {
            result.Value.reset(lista.Value->Extract(lista.Value->First()));
        }
        return result;
    }
    result.Mensage = QStringLiteral("A quantidade de registros de ") + TVendasDto().GetTableName() +
                     QStringLiteral(" encontrada diverge de um.");
    return result;
}

TReturnInteger TVendasBlo::GetMaxIdItem(qint64 aIdVenda)
{
    TReturnInteger result;
    result.Clear();
    try {
        QSqlQuery trava(Conector()->Db());
        trava.prepare(QStringLiteral("SELECT idVenda FROM vendas WHERE idVenda = :idVenda FOR UPDATE"));
        trava.bindValue(QStringLiteral(":idVenda"), aIdVenda);
        if (!trava.exec()) {
            result.Mensage = BLO::ErrorText(trava);
            return result;
        }
        QSqlQuery q(Conector()->Db());
        q.prepare(
            QStringLiteral("SELECT COALESCE(MAX(idItem), 0) AS idItem\nFROM itens_vendas\nWHERE idVenda = :idVenda"));
        q.bindValue(QStringLiteral(":idVenda"), aIdVenda);
        if (!q.exec() || !q.next()) {
            result.Mensage = BLO::ErrorText(q);
            return result;
        }
        result.HasError = false;
        result.Value = q.value(0).toInt();
        result.Mensage.clear();
    } catch (...) {
        result.Clear();
        result.Mensage = BLO::ExceptionText(std::current_exception());
    }
    return result;
}

} // namespace BloVendas
