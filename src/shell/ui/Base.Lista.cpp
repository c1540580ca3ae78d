/*
 * Lays out the list screen's frame, with filters above the grid, and routes buttons, double clicks
 * and keys to the same actions. Descendants supply the rows and the handlers; buttons without a
 * handler are hidden in FormCreate.
 */
#include "shell/ui/Base.Lista.h"

#include "core/ui/DBGridEx.h"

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
    MontarTela(conteudo, TBarra::Lista);
    connect(BtnOk, &QPushButton::clicked, this, &TbaseLista::BtnOkClick);
    // Goes through the button, so a double click runs whatever handler the descendant connected to
    // BtnEdit.
    connect(cxGrid1, &QAbstractItemView::doubleClicked, this, [this] { Pressionar(BtnEdit); });
}

void TbaseLista::FormCreate()
{
    for (QPushButton *b : {BtnPrint, BtnLocalizar, BtnAdd, BtnDelete, BtnEdit}) {
        b->setVisible(TemHandler(b));
    }
}

void TbaseLista::FormShow()
{
    // The grid needs its model before this runs, which is why TbaseListaDto reloads first. No
    // model is accepted and leaves fDataSet null; a model of another type throws.
    QAbstractItemModel *m = cxGrid1->model();
    fDataSet = qobject_cast<TObjLstModel *>(m);
    if (m && !fDataSet) {
        throw Exception(QStringLiteral("Invalid class typecast: o grid não mostra uma tabela em memória."));
    }
}

void TbaseLista::BtnOkClick()
{
    Guard("BtnOkClick", [this] { Fechar(); });
}

void TbaseLista::BtnPrintClick()
{
    Guard("BtnPrintClick", [this] { ImprimirGrade(*cxGrid1); });
}

bool TbaseLista::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    if (FocoEm(focused, {"TDBMemoEx"}) || FocoEmMemo(focused)) {
        return false;
    }
    return TeclaDeLista(event, focused, cxGrid1, false);
}
