/*
 * Lays out a master-detail screen, header fields above a grid of detail rows, and maps keys and
 * double clicks to its buttons. The constructor builds the widgets and connects only BtnCancel;
 * the handlers of the other buttons have to be connected elsewhere. FormKeyDown picks a button
 * from the key, and the click goes ahead only if PodeAgir accepts that button.
 */
#include "shell/Base.MestreDetalhe.h"

#include "core/DBGridEx.h"
#include "core/EditEx.h"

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
    MontarTela(conteudo);
    BtnPrint = AddButton(QStringLiteral("BtnPrint"), QStringLiteral("Imprimir"), QStringLiteral("Imprimir"));
    BtnLocalizar = AddButton(QStringLiteral("BtnLocalizar"), QStringLiteral("Buscar"), QStringLiteral("Localizar"));
    BtnAdd = AddButton(QStringLiteral("BtnAdd"), QStringLiteral("Adicionar"), QStringLiteral("Adicionar um Registro"));
    BtnDelete = AddButton(QStringLiteral("BtnDelete"), QStringLiteral("Apagar"), QStringLiteral("Apagar um Registro"));
    BtnEdit = AddButton(QStringLiteral("BtnEdit"), QStringLiteral("Editar"), QStringLiteral("Editar um Registro"));
    BtnOk = AddButton(QStringLiteral("BtnOk"), QStringLiteral("Salvar"), QStringLiteral("Salvar e Sair"));
    BtnCancel = AddButton(QStringLiteral("BtnCancel"), QStringLiteral("Cancelar"), QStringLiteral("Cancelar e Sair"));
    connect(BtnCancel, &QPushButton::clicked, this, &TbaseMestreDetalhe::BtnCancelClick);
    connect(cxGrid1, &QAbstractItemView::doubleClicked, this, [this] {
        if (PodeAgir(BtnEdit)) {
            BtnEdit->click();
        }
    });
}

void TbaseMestreDetalhe::FormCreate()
{
    // Only these two are hidden when they have no handler; the add, delete, edit, save and cancel
    // buttons are not touched here.
    BtnPrint->setVisible(TemHandler(BtnPrint));
    BtnLocalizar->setVisible(TemHandler(BtnLocalizar));
}

void TbaseMestreDetalhe::BtnCancelClick()
{
    Fechar();
}

bool TbaseMestreDetalhe::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    if (FocoEm(focused, {"TDBMemoEx"}) || FocoEmMemo(focused)) {
        return false;
    }
    QPushButton *b = nullptr;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter belongs to a composite editor while it has the focus, so it must not save the
        // form.
        if (FocoEmEditorComposto(focused)) {
            return false;
        }
        b = BtnOk;
        break;
    case Qt::Key_Escape:
        b = BtnCancel;
        break;
    case Qt::Key_Insert:
        b = BtnAdd;
        break;
    case Qt::Key_Delete:
        // While a master field is typed in, Delete erases a character, not a detail row.
        if (!focused || !(focused == cxGrid1 || cxGrid1->isAncestorOf(focused))) {
            return false;
        }
        // The focus is on the grid or on one of its child widgets here, so the key is meant for
        // the detail row.
        b = BtnDelete;
        break;
    case Qt::Key_F2:
        b = BtnEdit;
        break;
    case Qt::Key_F3:
        b = BtnLocalizar;
        break;
    default:
        return false;
    }
    if (PodeAgir(b)) {
        // click() alone does not move the focus. Moving it to BtnOk first makes the field being
        // edited lose the focus before the save handler runs, so whatever that field does on
        // leaving is done by then. The other buttons are clicked with the focus left where it is.
        if (b == BtnOk) {
            b->setFocus(Qt::OtherFocusReason);
        }
        b->click();
    }
    return true;
}
