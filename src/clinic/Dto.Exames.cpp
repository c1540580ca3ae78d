/*
 * Maps a laboratory exam to the product table and presets the two columns that mark it as one.
 */
#include "clinic/Dto.Exames.h"

namespace DtoExames {

const QStringList &TTipoExameNomes()
{
    static const QStringList nomes{QStringLiteral("Sem"), QStringLiteral("Quantitativo"),
                                   QStringLiteral("Qualitativo")};
    return nomes;
}

TExamesDto::TExamesDto()
{
    _TipoProd.SetValue(TTipoProd::Exame);
    _Automatico.SetValue(true);
}

QString TExamesDto::GetTableName() const
{
    return QStringLiteral("produtos");
}

std::unique_ptr<TDto> TExamesDto::Create() const
{
    // Runs the constructor, so the new object carries both presets as well.
    return std::make_unique<TExamesDto>();
}

} // namespace DtoExames
