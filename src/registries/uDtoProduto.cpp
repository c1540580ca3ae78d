#include "registries/uDtoProduto.h"

#include "core/Exception.h"
#include "core/uCustomField.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <iterator>

TProdutoDto::TProdutoDto(TConexao *aConector) : fConector(aConector)
{
    Clear();
}

void TProdutoDto::Clear()
{
    static_cast<TProdutoDtoValores &>(*this) = TProdutoDtoValores();
    fEstoque = Currency();
    ListaPrecos.Clear();
}

std::unique_ptr<TProdutoDto> TProdutoDto::Clone() const
{
    auto c = std::make_unique<TProdutoDto>(fConector);
    static_cast<TProdutoDtoValores &>(*c) = *this;
    c->fEstoque = fEstoque;
    for (const TPrecoDto *p : ListaPrecos) {
        c->ListaPrecos.Add(p->Clone().release());
    }
    return c;
}

TPrecoDto *TProdutoDto::GetValorVenda(const Currency &Quantidade) const
{
    for (qsizetype i = ListaPrecos.Count() - 1; i >= 0; --i) {
        TPrecoDto *p = ListaPrecos.Items(i);
        if (Currency(p->QtdeMinima) <= Quantidade) {
            return p;
        }
    }
    return nullptr;
}

QString TProdutoDto::GetNomeEstendido(const Currency &qtde) const
{
    QString texto = nome;
    if (PercentIBPTax > Currency()) {
        if (const TPrecoDto *preco = GetValorVenda(qtde)) {
            // Products of amounts keep four decimals, halves to the even neighbour.
            const Currency total = preco->Valor() * qtde;
            const Currency imposto = Currency::fromRaw(Currency::roundedQuotient(
                __int128(PercentIBPTax.raw()) * total.raw(), __int128(Currency::Scale) * 100));
            const QString decimal = QLocale().decimalPoint();
            const QChar separador = decimal.isEmpty() ? QLatin1Char(',') : decimal.at(0);
            texto += QStringLiteral(" Impostos: ") + PercentIBPTax.toFixed(2, separador) + QStringLiteral("% ") +
                     imposto.toFixed(2, separador) + QLatin1Char('$');
        }
    }
    if (!cest.isEmpty()) {
        texto = QStringLiteral("CEST") + cest + QLatin1Char(' ') + texto;
    }
    return texto;
}

std::unique_ptr<TListaOpcionaisDto> TProdutoDto::GetOpcionais(const TTamanhoDto *tamanho) const
{
    QStringList sql{QStringLiteral("SELECT"), QStringLiteral("  po.idOpcional"), QStringLiteral("  ,p.nome")};
    if (tamanho == nullptr) {
        sql << QStringLiteral("  ,p.valVenda AS valor");
    } else {
        sql << QStringLiteral("  ,COALESCE(") << QStringLiteral("    (") << QStringLiteral("      SELECT pt.valor")
            << QStringLiteral("      FROM produtos_tamanho AS pt") << QStringLiteral("      WHERE")
            << QStringLiteral("        pt.idProduto = po.idOpcional")
            << QStringLiteral("        AND pt.idTamanho = :idTamanho") << QStringLiteral("    ),")
            << QStringLiteral("    p.valVenda") << QStringLiteral("  ) AS valor");
    }
    sql << QStringLiteral("FROM produtos_opcionais AS po")
        << QStringLiteral("  JOIN produtos AS p ON (p.idProduto = po.idOpcional)") << QStringLiteral("WHERE")
        << QStringLiteral("  po.idProduto = :idProduto");

    if (fConector == nullptr) {
        throw Exception(QStringLiteral("TProdutoDto.GetOpcionais:\rO produto não tem conexão com o banco de dados."));
    }
    QSqlQuery q(fConector->Db());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    bool ok = q.prepare(sql.join(QLatin1Char('\n')));
    if (ok) {
        // Keys are bound as 64-bit values, as the columns are big integers.
        q.bindValue(QStringLiteral(":idProduto"), QVariant::fromValue<qint64>(ID));
        if (tamanho != nullptr) {
            q.bindValue(QStringLiteral(":idTamanho"), QVariant::fromValue<qint64>(tamanho->ID));
        }
        ok = q.exec();
    }
    if (!ok) {
        Exception::raiseWithPrefix(QStringLiteral("TProdutoDto.GetOpcionais:"), q.lastError().text());
    }
    auto lista = std::make_unique<TListaOpcionaisDto>();
    while (q.next()) {
        auto o = std::make_unique<TOpcionalDto>();
        o->ID = q.value(0).toLongLong();
        o->Nome = q.value(1).toString();
        if (!q.value(2).isNull()) {
            FieldValues::FromVariant(q.value(2), o->Valor);
        }
        o->Checked = true;
        o->Qtde = 0;
        lista->Add(o.release());
    }
    if (q.lastError().type() != QSqlError::NoError) {
        Exception::raiseWithPrefix(QStringLiteral("TProdutoDto.GetOpcionais:"), q.lastError().text());
    }
    return lista;
}

TTipoGrupo TProdutoDto::GetTipoToEnum() const
{
    static const char *const codigos[] = {"P", "S", "V", "M", "C", "G", "D"};
    const QString tipo = Tipo.toUpper();
    for (int i = 0; i < int(std::size(codigos)); ++i) {
        if (tipo == QLatin1String(codigos[i])) {
            return static_cast<TTipoGrupo>(i);
        }
    }
    return TTipoGrupoNenhum;
}
