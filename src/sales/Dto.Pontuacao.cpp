#include "sales/Dto.Pontuacao.h"

const QStringList &TTipoPontucaoNomes()
{
    static const QStringList nomes{QStringLiteral("Sem"), QStringLiteral("Credito"), QStringLiteral("Debito")};
    return nomes;
}

QString TPontuacaoDto::GetTableName() const
{
    return QStringLiteral("pontuacao_fidelidade");
}

std::unique_ptr<TDto> TPontuacaoDto::Create() const
{
    return std::make_unique<TPontuacaoDto>();
}
