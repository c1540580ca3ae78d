/*
 * Turns the rows of tipo_pg into payment lines in one forward pass over a query. One parser reads
 * each row's tPag text for two separate rules, the payment kind and the TEF flag, so a change to
 * it affects both.
 */
#include "core/uBloFormaPgto.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// tPag's whole number; false when it holds none.
bool uBloFormaPgto_Numero(const QString &tPag, int &numero)
{
    bool ok = false;
    // Leading zeros are accepted: "03" gives 3.
    numero = tPag.toInt(&ok);
    return ok;
}

} // namespace

quint8 TFormaPgtoBlo::TipoNFCeDoTPag(const QString &tPag)
{
    int numero = 0;
    // Without the range check the cast below would wrap, turning 300 into 44.
    if (!uBloFormaPgto_Numero(tPag, numero) || numero < 0 || numero > 255) {
        return 1;
    }
    return quint8(numero);
}

bool TFormaPgtoBlo::TEFDoTPag(const QString &tPag)
{
    int numero = 0;
    if (!uBloFormaPgto_Numero(tPag, numero)) {
        return false;
    }
    return numero == 3 || numero == 4 || (numero >= 10 && numero <= 13);
}

std::unique_ptr<uDtoFormaPgto::TListaFormaPgto> TFormaPgtoBlo::GetListaFormaPgto() const
{
    auto lista = std::make_unique<uDtoFormaPgto::TListaFormaPgto>();
    QSqlQuery q(fConector.Db());
    // Both settings must precede exec; high precision asks the driver for decimals as text,
    // sparing taxa a trip through a double.
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.exec(QStringLiteral("SELECT codTipoPg, descricao, idPessoa, parcelado, taxa, tPag FROM tipo_pg "
                               "ORDER BY codTipoPg"))) {
        throw Exception(SQLErrorText(q.lastError()));
    }
    while (q.next()) {
        auto linha = std::make_unique<uDtoFormaPgto::TFormaPgtoDto>();
        // Columns are read by position, so these indexes must follow the SELECT's order.
        linha->SetCodTipoPg(q.value(0).toString());
        linha->SetDescricao(q.value(1).toString());
        linha->SetIdFinanceira(q.value(2).isNull() ? 0 : q.value(2).toInt());
        linha->SetParcelado(q.value(3).toString() == QLatin1String("S"));
        linha->SetTaxa(q.value(4).isNull() ? Currency() : Currency::fromSql(q.value(4).toString()));
        const QString tPag = q.value(5).isNull() ? QString() : q.value(5).toString();
        linha->SetTipoNFCe(TipoNFCeDoTPag(tPag));
        linha->TEF = TEFDoTPag(tPag);
        lista->Add(linha.release());
    }
    return lista;
}
