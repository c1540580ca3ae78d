#include "fiscal/ui/UfchLacreManifesto.h"

#include "core/UDataSet.h"
#include "core/UFieldBinding.h"
#include "core/ui/DBEditEx.h"
#include "database/UDM1.h"

TfchLacreManifesto::TfchLacreManifesto()
{
    setWindowTitle(QStringLiteral("Ficha de Lacre do Manifesto"));
    nLacre = new TDBEditEx(Campos);
    nLacre->setObjectName(QStringLiteral("nLacre"));
    AddCampo(QString::fromUtf8("Número do Lacre"), nLacre, 2);
}

void TfchLacreManifesto::Executar()
{
    TDataSet *q = TipoLacre == TTipoLacre::tlExterno ? DM1->zqLacres : DM1->zqLacresUnidTransp;
    SetZQMestre(q, QStringLiteral("idLacre"));
    nLacre->SetField(DataSetFieldBinding(q, QStringLiteral("nLacre")));
}

bool TfchLacreManifesto::Validar()
{
    TDataSet *q = ZQMestre();
    if (FichasManifesto::Texto(q, "nLacre").isEmpty()) {
        Aviso(QString::fromUtf8("Digite o Número do Lacre."), true);
        nLacre->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (TipoLacre == TTipoLacre::tlInterno) {
        q->FieldByName(QStringLiteral("idUnidTransp"))
            ->SetValue(DM1->zqUnidTransp->FieldByName(QStringLiteral("idUnidTransp"))->Value());
    } else {
        q->FieldByName(QStringLiteral("idManifesto"))
            ->SetValue(DM1->zqManifesto->FieldByName(QStringLiteral("idManifesto"))->Value());
    }
    return true;
}
