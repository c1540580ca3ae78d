/*
 * Lays out a list screen, a filter area above a grid with a row of buttons, and turns keys and
 * double clicks into button clicks. The constructor builds the widgets, FormCreate then hides the
 * action buttons that have no handler, and FormShow takes the grid's model as the data set, so the
 * model has to be set before the form is shown. Shortcuts and double clicks run no action
 * themselves: they ask PodeAgir and then click the button, so one handler serves both mouse and
 * keyboard.
 */
#include "shell/Base.Lista.h"

#include "core/DBGridEx.h"

#include <QKeyEvent>
#include <QVBoxLayout>

TbaseLista::TbaseLista(QWidget *parent) : TBaseForm(parent)
{
    resize(642, 442);
    auto *conteudo = new QWidget(this);
    auto *v = new QVBoxLayout(conteudo);
    v->setContentsMargins(0, 0, 0, 0);
    lgFiltros = CriarAreaCampos(conteudo);
    lgFiltros->setObjectName(QStringLiteral("lgFiltros"));
    v->addWidget(lgFiltros);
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
    BtnOk = AddButton(QStringLiteral("BtnOk"), QStringLiteral("Sair"), QStringLiteral("Sair da lista"));
    connect(BtnOk, &QPushButton::clicked, this, &TbaseLista::BtnOkClick);
    connect(cxGrid1, &QAbstractItemView::doubleClicked, this, [this] {
        if (PodeAgir(BtnEdit)) {
            BtnEdit->click();
        }
    });
}

void TbaseLista::FormCreate()
{
    // BtnOk is left out because the constructor has already connected it.
    for (QPushButton *b : {BtnPrint, BtnLocalizar, BtnAdd, BtnDelete, BtnEdit}) {
        b->setVisible(TemHandler(b));
    }
}

void TbaseLista::FormShow()
{
    QAbstractItemModel *m = cxGrid1->model();
    fDataSet = qobject_cast<TObjLstModel *>(m);
    // A grid with no model passes and leaves fDataSet null; a model of another class raises.
    if (m && !fDataSet) {
        throw Exception(QStringLiteral("Invalid class typecast: o grid não mostra uma tabela em memória."));
    }
}

void TbaseLista::BtnOkClick()
{
    Fechar();
}

void TbaseLista::BtnPrintClick()
{
    Guard("BtnPrintClick", [this] { ImprimirGrade(*cxGrid1); });
}

bool TbaseLista::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    // Inside a memo the keys belong to the text, so no shortcut is tried.
    if (FocoEm(focused, {"TDBMemoEx"}) || FocoEmMemo(focused)) {
        return false;
    }
    QPushButton *b = nullptr;
    switch (event->key()) {
    case Qt::Key_Escape:
        b = BtnOk;
        break;
    case Qt::Key_Insert:
        b = BtnAdd;
        break;
    case Qt::Key_Delete:
        // In a filter field Delete erases a character, not a record.
        if (!focused || !(focused == cxGrid1 || cxGrid1->isAncestorOf(focused))) {
            return false;
        }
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
    // A mapped key returns true even when PodeAgir refuses the button.
    if (PodeAgir(b)) {
        b->click();
    }
    return true;
}
