#include "clinic/Blo.Exames.h"

#include "registries/Dto.Produtos.h"

#include <exception>

namespace BloExames {

using DtoExames::TExamesDto;
using DtoExames::TTipoExame;

void TFiltros::Clear()
{
    TipoExame = TTipoExame::Sem;
    Laudar = TBoolean::Null;
    Rapido = TBoolean::Null;
}

namespace {

QString BloExames_Flag(TBoolean aValue)
{
    return aValue == TBoolean::True ? QStringLiteral("'S'") : QStringLiteral("'N'");
}

void BloExames_MarcarExame(TExamesDto *aDto)
{
    if (aDto != nullptr) {
        aDto->_TipoProd.SetValue(TTipoProd::Exame);
        aDto->_Automatico.SetValue(true);
    }
}

} // namespace

QStringList TExamesBlo::GetDefaultSelect()
{
    QStringList lines = TBLO<TExamesDto>::GetDefaultSelect();
    lines.insert(1, QStringLiteral("  g.descricao     AS nomeGrupoProduto,"));
    lines.insert(2, QStringLiteral("  p.razaoSocial   AS analisador,"));
    lines.insert(2, QStringLiteral("  p.comissaoVenda AS comissao,"));
    lines << QStringLiteral("  JOIN grupo_produtos AS g ON (g.idGrupoProduto = produtos.idGrupoProduto AND "
                            "produtos.tipoProd  = %1)")
                 .arg(qint32(TTipoProd::Exame))
          << QStringLiteral("  LEFT JOIN pessoas   AS p ON (p.idPessoa       = produtos.idAnalisador)");
    return lines;
}

TReturnObjLst<TExamesDto> TExamesBlo::Select(const TFiltros &aFiltros)
{
    TReturnObjLst<TExamesDto> result;
    result.Clear();
    try {
        // The columns are named with their table: the joined group and person tables must never
        // be able to answer for them.
        QStringList sql = GetDefaultSelect();
        sql << QStringLiteral("WHERE") << QStringLiteral("  produtos.tipoProd = %1").arg(qint32(TTipoProd::Exame));
        if (aFiltros.TipoExame != TTipoExame::Sem) {
            sql << QStringLiteral("  AND produtos.tipoExame = %1").arg(qint32(aFiltros.TipoExame));
        }
        if (aFiltros.Laudar != TBoolean::Null) {
            sql << QStringLiteral("  AND produtos.laudar = ") + BloExames_Flag(aFiltros.Laudar);
        }
        if (aFiltros.Rapido != TBoolean::Null) {
            sql << QStringLiteral("  AND produtos.rapido = ") + BloExames_Flag(aFiltros.Rapido);
        }
        return GetList(sql);
    } catch (...) {
        result.Clear();
        result.Mensage = BLO::ExceptionText(std::current_exception());
    }
    return result;
}

TReturnBoolean TExamesBlo::Insert()
{
    BloExames_MarcarExame(Registro());
    return TBLO<TExamesDto>::Insert();
}

TReturnBoolean TExamesBlo::Update()
{
    BloExames_MarcarExame(Registro());
    return TBLO<TExamesDto>::Update();
}

} // namespace BloExames
