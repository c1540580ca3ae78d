#include "registries/Dto.Produtos.h"

const QStringList &TTipoProdNomes()
{
    static const QStringList nomes{QStringLiteral("Sem"),      QStringLiteral("Transporte"), QStringLiteral("Higiene"),
                                   QStringLiteral("Consulta"), QStringLiteral("Internacao"), QStringLiteral("Exame"),
                                   QStringLiteral("Aplicação")};
    return nomes;
}

QString TProdutosDto::GetTableName() const
{
    return QStringLiteral("produtos");
}

std::unique_ptr<TDto> TProdutosDto::Create() const
{
    return std::make_unique<TProdutosDto>();
}
