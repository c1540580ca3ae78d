// An exam of the laboratory catalogue: a row of produtos of the kind Exame, written with
// automatico "S" so that the ordinary product register never lists it and only the catalogue
// keeps it. The group's name and the analyser's name and commission come from the select's joins.
#pragma once

#include "core/Currency.h"
#include "core/uDTO.h"
#include "registries/Dto.Produtos.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace DtoExames {

// produtos.tipoExame, stored as its number; as a filter Sem means any type.
enum class TTipoExame : qint32 { Sem = 0, Quantitativo = 1, Qualitativo = 2 };
// The member names by number, for every TEnumField<TTipoExame>.
const QStringList &TTipoExameNomes();

class TExamesDto : public TDto
{
public:
    TInt64Field IdProduto{this, QStringLiteral("idProduto"), QStringLiteral("ID"), TKeyField::AutoInc, 0};
    TStringField Nome{this, QStringLiteral("nome"), QStringLiteral("Nome"), TKeyField::Normal, QString(), 50};
    TIntegerField IdAnalisador{this, QStringLiteral("idAnalisador"), QString(), TKeyField::Normal, 0};
    TStringField Analisador{
        this, QStringLiteral("analisador"), QStringLiteral("Analisador"), TKeyField::ForeignField, QString(), 60};
    TCurrencyField Comissao{this, QStringLiteral("comissao"), QString(), TKeyField::ForeignField, Currency(), 2};
    TIntegerField IdgrupoProduto{this, QStringLiteral("idgrupoProduto"), QString(), TKeyField::Normal, 0};
    TStringField NomeGrupoProduto{
        this, QStringLiteral("nomeGrupoProduto"), QString(), TKeyField::ForeignField, QString(), -1};
    TStringField Descricao{this, QStringLiteral("descricao"), QString(), TKeyField::Normal, QString(), -1};
    TEnumField<TTipoExame> TipoExame{this,
                                     QStringLiteral("tipoExame"),
                                     QStringLiteral("Tp. Exame"),
                                     TKeyField::Normal,
                                     TTipoExame::Sem,
                                     12,
                                     TTipoExameNomes()};
    TBooleanField Laudar{this, QStringLiteral("laudar"), QStringLiteral("Laudar"), TKeyField::Normal, false};
    TBooleanField Rapido{this, QStringLiteral("rapido"), QStringLiteral("Rápido"), TKeyField::Normal, false};
    TCurrencyField ValVenda{this, QStringLiteral("valVenda"), QStringLiteral("Valor"), TKeyField::Normal, Currency(),
                            2};
    TStringField TextoPadrao{this, QStringLiteral("textoPadrao"), QString(), TKeyField::Normal, QString(), -1};
    // Always Exame and "S" for an exam: the constructor sets both, and every write sets them back.
    TEnumField<TTipoProd> _TipoProd{
        this, QStringLiteral("tipoProd"), QString(), TKeyField::Normal, TTipoProd::Exame, 0, TTipoProdNomes()};
    TBooleanField _Automatico{this, QStringLiteral("automatico"), QString(), TKeyField::Normal, true};

    // Through the setters, so that a new exam starts in state Insert with both columns set.
    TExamesDto();

    QString GetTableName() const override;
    std::unique_ptr<TDto> Create() const override;
};

} // namespace DtoExames
