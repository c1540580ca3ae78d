#include "fiscal/ui/UfchUnidTransp.h"

#include "core/UDataSet.h"
#include "core/ui/DBEditEx.h"
#include "database/UDM1.h"

#include <QComboBox>

TfchUnidTransp::TfchUnidTransp()
{
    setWindowTitle(QStringLiteral("Ficha da Unidade de Transporte"));
    SetZQMestre(DM1 ? DM1->zqUnidTransp : nullptr, QStringLiteral("idUnidTransp"));
    cbTipoUnidade = new QComboBox(Campos);
    cbTipoUnidade->setObjectName(QStringLiteral("cbTipoUnidade"));
    AddCampo(QStringLiteral("Tipo Unidade de Transporte"), cbTipoUnidade, 2);
    identiUnidTransp =
        AddDBEdit(QStringLiteral("identiUnidTransp"), QString::fromUtf8("Identificação da Unidade de Transporte"),
                  QStringLiteral("identiUnidTransp"), 2);
}

void TfchUnidTransp::FormCreate()
{
    TfchFilhoManifesto::FormCreate();
    cbTipoUnidade->addItems({QString::fromUtf8("Rodoviário Tração"), QString::fromUtf8("Rodoviário Reboque")});
    const QString tipo = FichasManifesto::Texto(ZQMestre(), "tpUnidTransp");
    cbTipoUnidade->setCurrentIndex(tipo.isEmpty() ? -1 : qBound(-1, tipo.toInt() - 1, 1));
}

bool TfchUnidTransp::Validar()
{
    TDataSet *q = ZQMestre();
    if (cbTipoUnidade->currentIndex() < 0) {
        Aviso(QStringLiteral("Selecione Tipo de Unidade de Transporte."));
        return false;
    }
    q->FieldByName(QStringLiteral("tpUnidTransp"))->SetValue(cbTipoUnidade->currentIndex() + 1);
    if (FichasManifesto::Texto(q, "identiUnidTransp").isEmpty()) {
        Aviso(QString::fromUtf8("Digite a Identificação da Unidade de Transporte."));
        return false;
    }
    q->FieldByName(QStringLiteral("idNfeManifesto"))
        ->SetValue(DM1->zqNFeMDF->FieldByName(QStringLiteral("idNfeManifesto"))->Value());
    return true;
}
