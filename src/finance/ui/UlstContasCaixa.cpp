#include "finance/ui/UlstContasCaixa.h"

#include "core/UDataSet.h"
#include "core/UDataSetModel.h"
#include "core/ui/DBGridEx.h"
#include "database/UDM1.h"
#include "finance/ui/CadastrosFinanceiro.h"
#include "finance/ui/UfchContasCaixa.h"

#include <QFont>
#include <QIdentityProxyModel>
#include <QPushButton>

namespace {

TDataSet *UlstContasCaixa_Query()
{
    return DM1 ? DM1->zqContasCaixa : nullptr;
}

// The grid's view of the chart: the dataset's model with the sum accounts' rows in bold.
class UlstContasCaixa_Negrito : public QIdentityProxyModel
{
public:
    UlstContasCaixa_Negrito(const TlstContasCaixa *lista, QObject *parent)
        : QIdentityProxyModel(parent), m_lista(lista)
    {
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::FontRole && index.isValid() && m_lista->LinhaNegrito(index.row())) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    const TlstContasCaixa *m_lista;
};

} // namespace

void RegistrarDireitosContasCaixa()
{
    CadastrosFinanceiro_Direitos(QStringLiteral("lstContasCaixa"), QStringLiteral("fchContasCaixa"),
                                 QStringLiteral("Contas do Caixa"));
}

TlstContasCaixa::TlstContasCaixa()
{
    setWindowTitle(QStringLiteral("Plano de Contas do Caixa"));
    SetZQMestre(UlstContasCaixa_Query());
    Ficha = TFormClass::Of<TfchContasCaixa>();
    auto *negrito = new UlstContasCaixa_Negrito(this, cxGrid1);
    negrito->setSourceModel(m_model);
    cxGrid1->setModel(negrito);
    connect(BtnLocalizar, &QPushButton::clicked, this, &TlstContasCaixa::BtnLocalizarClick);
}

bool TlstContasCaixa::LinhaNegrito(int row) const
{
    TDataSet *q = ZQMestre();
    if (!q || !q->Active()) {
        return false;
    }
    // Only a grid that shows the kind tells the sum accounts apart.
    const TField *tipo = nullptr;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const TField *f = m_model->FieldAt(c);
        if (f && f->FieldName().compare(QLatin1String("tipo"), Qt::CaseInsensitive) == 0) {
            tipo = f;
        }
    }
    return tipo && q->RowValue(row, tipo).toString() == QLatin1String("S");
}

void TlstContasCaixa::FormShow()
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
        TfchContasCaixa::Rotular(q);
        // The grid shows the statements' flag in words ("Sim"/"Não", the dataset's DRG1).
        if (TField *drg = q->FindField(QStringLiteral("drg"))) {
            drg->Visible = false;
        }
        if (TField *drg1 = q->FindField(QStringLiteral("DRG1"))) {
            drg1->SetDisplayLabel(QStringLiteral("DRG"));
        }
        SetZQMestre(q);
    });
}

void TlstContasCaixa::BtnLocalizarClick()
{
    Guard("BtnLocalizarClick", [this] {
        const QStringList sql = {
            QStringLiteral("SELECT codContasCaixa AS `Cod. Contas do Caixa`, descricao AS `Descrição`, tipo AS `Tipo`,"),
            QStringLiteral("  tipoLancamento AS `Tipo Lançamento`"),
            QStringLiteral("FROM contas_caixa"),
            QStringLiteral("WHERE (codContasCaixa LIKE '%%' OR descricao LIKE '%%' OR tipo LIKE '%%'"),
            QStringLiteral("  OR tipoLancamento LIKE '%%')"),
            QStringLiteral("ORDER BY codContasCaixa")};
        CadastrosFinanceiro_Buscar(this, ZQMestre(), cxGrid1, sql, QStringLiteral("Cod. Contas do Caixa"),
                                   QStringLiteral("codContasCaixa"), ExecutarBusca);
    });
}
