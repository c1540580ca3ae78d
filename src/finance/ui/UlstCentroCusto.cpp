#include "finance/ui/UlstCentroCusto.h"

#include "core/UDataSet.h"
#include "core/ui/DBGridEx.h"
#include "database/UDM1.h"
#include "finance/ui/CadastrosFinanceiro.h"
#include "finance/ui/UfchCentroCusto.h"

#include <QPushButton>

namespace {

TDataSet *UlstCentroCusto_Query()
{
    return DM1 ? DM1->zqCentroCusto : nullptr;
}

} // namespace

void RegistrarDireitosCentroCusto()
{
    CadastrosFinanceiro_Direitos(QStringLiteral("lstCentroCusto"), QStringLiteral("fchCentroCusto"),
                                 QStringLiteral("Centro de Custo"));
}

TlstCentroCusto::TlstCentroCusto()
{
    setWindowTitle(QStringLiteral("Lista de Centro de Custo"));
    SetZQMestre(UlstCentroCusto_Query());
    Ficha = TFormClass::Of<TfchCentroCusto>();
    connect(BtnLocalizar, &QPushButton::clicked, this, &TlstCentroCusto::BtnLocalizarClick);
}

void TlstCentroCusto::FormShow()
{
    TlstBase::FormShow();
    Guard("FormShow", [this] {
        TDataSet *q = ZQMestre();
        if (!q) {
            return;
        }
        if (!q->Active()) {
            q->Open();
        }
        TfchCentroCusto::Rotular(q);
        SetZQMestre(q);
    });
}

void TlstCentroCusto::BtnLocalizarClick()
{
    Guard("BtnLocalizarClick", [this] {
        const QStringList sql = {QStringLiteral("SELECT idCentroCusto AS `ID`, descricao AS `Descrição`"),
                                 QStringLiteral("FROM centro_custo"),
                                 QStringLiteral("WHERE (idCentroCusto LIKE '%%' OR descricao LIKE '%%')"),
                                 QStringLiteral("ORDER BY idCentroCusto")};
        CadastrosFinanceiro_Buscar(this, ZQMestre(), cxGrid1, sql, QStringLiteral("ID"),
                                   QStringLiteral("idCentroCusto"), ExecutarBusca);
    });
}
