#include "fiscal/ui/UfchValePedagio.h"

#include "core/Currency.h"
#include "core/UDataSet.h"
#include "core/ui/DBEditEx.h"
#include "database/UDM1.h"

#include <QRegularExpression>
#include <QString>

TfchValePedagio::TfchValePedagio()
{
    setWindowTitle(QString::fromUtf8("Ficha do Vale Pedágio"));
    SetZQMestre(DM1 ? DM1->zqValesPed : nullptr, QStringLiteral("idValesPed"));
    CNPJForn = AddDBEdit(QStringLiteral("CNPJForn"), QStringLiteral("CNPJ da Fornecedora"), QStringLiteral("CNPJForn"));
    CNPJPg = AddDBEdit(QStringLiteral("CNPJPg"), QString::fromUtf8("CNPJ do Responsável"), QStringLiteral("CNPJPg"));
    nCompra = AddDBEdit(QStringLiteral("nCompra"), QString::fromUtf8("Número do Comprovante da Compra"),
                        QStringLiteral("nCompra"), 2);
    vValePed =
        AddDBEdit(QStringLiteral("vValePed"), QStringLiteral("Valor do Vale Pedágio"), QStringLiteral("vValePed"));
}

bool TfchValePedagio::Validar()
{
    TDataSet *q = ZQMestre();
    // Stored as digits; the mask only helps typing.
    for (const char *campo : {"CNPJForn", "CNPJPg"}) {
        QString digitos = FichasManifesto::Texto(q, campo);
        digitos.remove(QRegularExpression(QStringLiteral("\\D")));
        q->FieldByName(QLatin1String(campo))->SetValue(digitos);
    }
    if (FichasManifesto::Texto(q, "CNPJForn").isEmpty()) {
        Aviso(QString::fromUtf8("Digite o CNPJ da Empresa Fornecedora do Vale Pedágio."));
        return false;
    }
    if (FichasManifesto::Texto(q, "nCompra").isEmpty()) {
        Aviso(QString::fromUtf8("Digite o Número de Comprovante de Compra."));
        return false;
    }
    // Layout 3.00a requires each device's value (vValePed).
    const QString valor = FichasManifesto::Texto(q, "vValePed").trimmed();
    bool ok = false;
    const Currency v = Currency::fromSql(QString(valor).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    if (!ok || v <= Currency()) {
        Aviso(QString::fromUtf8("Digite o valor do Vale Pedágio."));
        return false;
    }
    q->FieldByName(QStringLiteral("vValePed"))->SetValue(v.toFixed(2));
    q->FieldByName(QStringLiteral("idManifesto"))
        ->SetValue(DM1->zqManifesto->FieldByName(QStringLiteral("idManifesto"))->Value());
    return true;
}
