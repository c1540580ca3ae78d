#include "shell/ui/Base.MestreDetalhe.h"

#include "core/ui/DBGridEx.h"
#include "core/ui/EditEx.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

TbaseMestreDetalhe::TbaseMestreDetalhe(QWidget *parent) : TBaseForm(parent)
{
    resize(804, 489);
    auto *conteudo = new QWidget(this);
    auto *v = new QVBoxLayout(conteudo);
    v->setContentsMargins(0, 0, 0, 0);
    lgCabecalho = CriarAreaCampos(conteudo);
    lgCabecalho->setObjectName(QStringLiteral("lgCabecalho"));
    edtNumReg = new TEditEx(lgCabecalho);
    edtNumReg->setObjectName(QStringLiteral("edtNumReg"));
    edtNumReg->setFixedWidth(74);
    edtNumReg->SetReadOnlyEx(true);
    edtNumReg->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    AddCampo(QStringLiteral("Registro"), edtNumReg);
    v->addWidget(lgCabecalho);
    cxGrid1 = new TDBGridEx(conteudo);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    PrepararGrade(cxGrid1);
    v->addWidget(cxGrid1, 1);
    MontarTela(conteudo, TBarra::MestreDetalhe);
    connect(BtnCancel, &QPushButton::clicked, this, &TbaseMestreDetalhe::BtnCancelClick);
    connect(cxGrid1, &QAbstractItemView::doubleClicked, this, [this] { Pressionar(BtnEdit); });
}

void TbaseMestreDetalhe::FormCreate()
{
    BtnPrint->setVisible(TemHandler(BtnPrint));
    BtnLocalizar->setVisible(TemHandler(BtnLocalizar));
}

void TbaseMestreDetalhe::BtnCancelClick()
{
    Guard("BtnCancelClick", [this] { Fechar(); });
}

bool TbaseMestreDetalhe::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    if (FocoEm(focused, {"TDBMemoEx"}) || FocoEmMemo(focused)) {
        return false;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && FocoEmEditorComposto(focused)) {
        return false; // a date or number box keeps its Enter
    }
    return TeclaDeLista(event, focused, cxGrid1, true);
}
