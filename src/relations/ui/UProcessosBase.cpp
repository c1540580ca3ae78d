#include "relations/ui/UProcessosBase.h"

#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/IrParaLinha.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

TDataSet *UProcessosBase_Query()
{
    return DM1 ? DM1->zqProcessosBase : nullptr;
}

} // namespace

TlstProcessosBase::TlstProcessosBase()
{
    setWindowTitle(QStringLiteral("Lista de processos Base"));
    SetZQMestre(UProcessosBase_Query());
    Ficha = TFormClass::Of<TfchProcessosBase>();
    connect(BtnLocalizar, &QPushButton::clicked, this, [this] { Guard("BtnLocalizarClick", [this] { BtnLocalizarClick(); }); });
}

void TlstProcessosBase::FormShow()
{
    TlstBase::FormShow();
    TDataSet *q = ZQMestre();
    if (!q) {
        return;
    }
    if (!q->Active()) {
        q->Open();
    }
    // The grid shows the key, the text's first 100 characters and the deadline.
    for (int i = 0; i < q->FieldCount(); ++i) {
        TField *f = q->Fields(i);
        const QString n = f->FieldName();
        f->Visible = true;
        if (n.compare(QLatin1String("idProcessoBase"), Qt::CaseInsensitive) == 0) {
            f->SetDisplayLabel(QStringLiteral("ID"));
        } else if (n == QLatin1String("descProcesso")) {
            f->SetDisplayLabel(QStringLiteral("Descrição"));
        } else if (n.compare(QLatin1String("praso"), Qt::CaseInsensitive) == 0) {
            f->SetDisplayLabel(QStringLiteral("Prazo (Dias)"));
        } else {
            f->Visible = false;
        }
    }
    SetZQMestre(q);
}

void TlstProcessosBase::BtnLocalizarClick()
{
    TDataSet *q = ZQMestre();
    if (!q || !q->Connection()) {
        return;
    }
    TlstAuxiliar busca(this, *q->Connection());
    busca.setWindowTitle(QStringLiteral("Busca"));
    busca.fTamanhoCampo = QStringList{QStringLiteral("60"), QStringLiteral("350"), QStringLiteral("60")};
    TDataSet *z = busca.zrqAuxiliar;
    z->SetSQL(QStringList{
        QStringLiteral("SELECT idProcessoBase AS `ID`, LEFT(descricao, 100) AS `Descrição`, praso AS `Prazo`"),
        QStringLiteral("FROM processos_base"),
        QStringLiteral("WHERE (idProcessoBase LIKE '%%' OR descricao LIKE '%%' OR praso LIKE '%%')"),
        QStringLiteral("ORDER BY idProcessoBase")});
    const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
    if (r != QDialog::Accepted || !z->Active() || z->IsEmpty() || !q->Active()) {
        return;
    }
    IrParaLinha(*q, q->FieldByName(QStringLiteral("idProcessoBase")), z->FieldByName(QStringLiteral("ID"))->AsString(),
                cxGrid1);
    cxGrid1->setFocus();
}

TfchProcessosBase::TfchProcessosBase()
{
    setWindowTitle(QStringLiteral("Ficha de processos base"));
    SetZQMestre(UProcessosBase_Query(), QStringLiteral("idProcessoBase"));
    sePraso = new QSpinBox(Campos);
    sePraso->setObjectName(QStringLiteral("sePraso"));
    sePraso->setRange(1, 999);
    AddCampo(QStringLiteral("Prazo"), sePraso);
    dbmDescricao = new QPlainTextEdit(Campos);
    dbmDescricao->setObjectName(QStringLiteral("dbmDescricao"));
    AddCampo(QStringLiteral("Descrição"), dbmDescricao, 4);
    // The row takes what is typed as it is typed, so Salvar posts it as the base does.
    connect(sePraso, &QSpinBox::valueChanged, this, [this](int v) { gravar(QStringLiteral("praso"), v); });
    connect(dbmDescricao, &QPlainTextEdit::textChanged, this,
            [this] { gravar(QStringLiteral("descricao"), dbmDescricao->toPlainText()); });
}

void TfchProcessosBase::FormShow()
{
    TfchBase::FormShow();
    carregar();
}

void TfchProcessosBase::carregar()
{
    TDataSet *q = ZQMestre();
    if (!q || !q->Active()) {
        return;
    }
    m_carregando = true;
    const TField *praso = q->FieldByName(QStringLiteral("praso"));
    sePraso->setValue(praso->IsNull() || praso->AsInteger() < 1 ? 1 : praso->AsInteger());
    dbmDescricao->setPlainText(q->FieldByName(QStringLiteral("descricao"))->AsString());
    m_carregando = false;
    gravar(QStringLiteral("praso"), sePraso->value());
}

void TfchProcessosBase::gravar(const QString &campo, const QVariant &valor)
{
    TDataSet *q = ZQMestre();
    if (m_carregando || !q || !q->Active()) {
        return;
    }
    if (q->State() == TDataSetState::dsBrowse) {
        if (q->IsEmpty()) {
            return;
        }
        q->Edit();
    }
    if (q->FieldByName(campo)->Value() != valor) {
        q->FieldByName(campo)->SetValue(valor);
    }
}
