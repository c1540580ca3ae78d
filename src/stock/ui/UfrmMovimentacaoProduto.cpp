/*
 * Shows the stock movements of one product in a period as a tree. The product search fills the
 * product box and passes its Manufatura to m_mov; filtering copies the product key, dates and
 * ticked types there, loads the data and redraws the tree from the nodes it returns. Filtering
 * starts from the button, from Enter in a date box or from a change in the type list. m_mov exists
 * only if there was a shared connection when the screen was built.
 */
#include "stock/ui/UfrmMovimentacaoProduto.h"

#include "core/UMensagens.h"
#include "core/ui/CheckListBoxEx.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/TreeViewEx.h"
#include "stock/ui/UBuscaRelatorioEstoque.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace UfrmMovimentacaoProduto_ui {

// Adds a node and then, by calling itself, its children, so the tree keeps the depth and order of
// the lists. A null `pai` makes a top-level item; otherwise `arvore` is just passed along. Items
// belong to their parent or to the tree.
void AdicionarNo(QTreeWidgetItem *pai, QTreeWidget *arvore, const TNoMovimentacao &no)
{
    auto *item = pai ? new QTreeWidgetItem(pai) : new QTreeWidgetItem(arvore);
    item->setText(0, no.Texto);
    for (const TNoMovimentacao &f : no.Filhos) {
        AdicionarNo(item, arvore, f);
    }
}

} // namespace UfrmMovimentacaoProduto_ui

using namespace UfrmMovimentacaoProduto_ui;

TfrmMovimentacaoProduto::TfrmMovimentacaoProduto()
{
    setObjectName(QStringLiteral("frmMovimentacaoProduto"));
    setWindowTitle(QStringLiteral("Movimentação por Produto"));
    // The base already lays the screen out: the content goes into a widget of its own there.
    auto *conteudo = new QWidget(this);
    auto *v = new QVBoxLayout(conteudo);
    v->setContentsMargins(0, 0, 0, 0);
    layout()->addWidget(conteudo);
    auto *filtros = new QWidget(conteudo);
    auto *g = new QGridLayout(filtros);

    // Creates both date boxes and sets the two pointers, which the layout, the event filters and
    // btnFiltrarClick use later.
    PeriodoDoMes(dtpInicio, dtpFim, filtros, QStringLiteral("dtpInicio"), QStringLiteral("dtpFim"));
    edtProdutos = new QLineEdit(filtros);
    edtProdutos->setObjectName(QStringLiteral("edtProdutos"));
    edtProdutos->setReadOnly(true);
    btnProdutos = new QPushButton(QStringLiteral(". . ."), filtros);
    btnProdutos->setObjectName(QStringLiteral("btnProdutos"));
    clbTipo = new TCheckListBoxEx(filtros);
    clbTipo->setObjectName(QStringLiteral("clbTipo"));
    clbTipo->SetItems({QStringLiteral("Ajuste"), QStringLiteral("Avaria"), QStringLiteral("Nota"),
                       QStringLiteral("Transferencia")});
    // Ticked before itemChanged is connected further down; the other way round, each tick would
    // run the filter during construction and ask for a product.
    for (int n = 0; n < clbTipo->count(); ++n) {
        clbTipo->SetChecked(n, true);
    }
    // Four columns side by side.
    clbTipo->setFlow(QListView::LeftToRight);
    clbTipo->setWrapping(true);
    clbTipo->setFixedHeight(32);
    btnFiltrar = new QPushButton(QStringLiteral("Filtrar"), filtros);
    btnFiltrar->setObjectName(QStringLiteral("btnFiltrar"));
    BtnSair = new QPushButton(QStringLiteral("Sair"), filtros);
    BtnSair->setObjectName(QStringLiteral("BtnSair"));

    g->addWidget(new QLabel(QStringLiteral("Período"), filtros), 0, 0);
    g->addWidget(dtpInicio, 1, 0);
    g->addWidget(new QLabel(QStringLiteral("a"), filtros), 1, 1);
    g->addWidget(dtpFim, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Produto"), filtros), 0, 3);
    auto *produto = new QHBoxLayout;
    produto->addWidget(edtProdutos, 1);
    produto->addWidget(btnProdutos);
    g->addLayout(produto, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Tipo"), filtros), 0, 4);
    g->addWidget(clbTipo, 1, 4);
    g->addWidget(btnFiltrar, 1, 5);
    g->addWidget(BtnSair, 1, 6);
    g->setColumnStretch(3, 2);
    g->setColumnStretch(4, 2);
    v->addWidget(filtros);

    tvDatas = new TTreeViewEx(conteudo);
    tvDatas->setObjectName(QStringLiteral("tvDatas"));
    tvDatas->setHeaderHidden(true);
    tvDatas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QFont fonte(QStringLiteral("Courier New"));
    // The hint makes Qt choose another fixed-width font where Courier New is not installed.
    fonte.setStyleHint(QFont::Monospace);
    fonte.setBold(true);
    tvDatas->setFont(fonte);
    v->addWidget(tvDatas, 1);

    // Tried once, here. Without a connection m_mov stays null for the life of the screen, which is
    // why the handlers test it.
    if (TConexao *c = ConexaoCompartilhada()) {
        m_mov = std::make_unique<TMovimentacaoProduto>(*c);
    }

    connect(btnProdutos, &QPushButton::clicked, this, [this] { btnProdutosClick(); });
    connect(btnFiltrar, &QPushButton::clicked, this, [this] { btnFiltrarClick(); });
    connect(BtnSair, &QPushButton::clicked, this, [this] { BtnSairClick(); });
    // Ticking or unticking a type reloads at once; with no product chosen it brings up the request
    // to select one.
    connect(clbTipo, &QListWidget::itemChanged, this, [this] { btnFiltrarClick(); });
    for (TDateEditEx *d : {dtpInicio, dtpFim}) {
        d->installEventFilter(this);
    }
}

TfrmMovimentacaoProduto::~TfrmMovimentacaoProduto() = default;

// Returns true when the key was used. `focused` may be null, and its parent is checked too because
// the focus can be on the editor inside a date box and not on the box itself.
bool TfrmMovimentacaoProduto::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    if (event->key() == Qt::Key_Escape) {
        BtnSairClick();
        return true;
    }
    // Enter in either date filters.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focused &&
        (focused == dtpInicio || focused == dtpFim || focused->parentWidget() == dtpInicio ||
         focused->parentWidget() == dtpFim)) {
        btnFiltrarClick();
        return true;
    }
    return false;
}

void TfrmMovimentacaoProduto::BtnSairClick()
{
    Fechar();
}

void TfrmMovimentacaoProduto::btnProdutosClick()
{
    Guard("btnProdutosClick", [this] {
        TConexao *c = ConexaoCompartilhada();
        TEscolhaBusca e;
        // Without a connection, or when the search gives no choice, the product and the tree stay
        // as they are.
        if (!c || !BuscarProdutoRelatorio(this, *c, true, e)) {
            return;
        }
        edtProdutos->setText(e.Texto);
        if (m_mov) {
            // Has to be taken over together with the product: btnFiltrarClick rereads the other
            // filters from the controls but not this one.
            m_mov->Manufatura = e.Manufatura;
        }
        // The search does not load by itself; the focus moves to the filter button, so the next
        // key press can start it.
        btnFiltrar->setFocus(Qt::OtherFocusReason);
    });
}

void TfrmMovimentacaoProduto::btnFiltrarClick()
{
    Guard("btnFiltrarClick", [this] {
        // Checked before m_mov, so the user is asked for a product even when there is no
        // connection.
        if (edtProdutos->text().trimmed().isEmpty()) {
            ShowMessageBox(QStringLiteral("Selecione um produto."), windowTitle(), MsgFlags::Information);
            btnProdutos->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (!m_mov) {
            return;
        }
        // The box holds the text given by the search, and the product's key is taken back out of
        // it here.
        m_mov->IdProduto = ChaveCodificada(edtProdutos->text());
        m_mov->Inicio = dtpInicio->date();
        m_mov->Fim = dtpFim->date();
        // The positions follow the order given to SetItems: with only "Nota" ticked the values are
        // false, false, true, false. A change to that order must be made here too.
        m_mov->Tipos = TTiposMovimentacao{clbTipo->Checked(0), clbTipo->Checked(1), clbTipo->Checked(2),
                                          clbTipo->Checked(3)};
        // Uses the key, period and types set just above, so those assignments have to come first.
        m_mov->CarregarDados();
        // A failure above leaves the tree as it was drawn.
        MontarArvore(m_mov->MontarArvore());
    });
}

void TfrmMovimentacaoProduto::MontarArvore(const QList<TNoMovimentacao> &nos)
{
    // Deletes the old items. The argument was built before this call, so an exception while
    // loading or building never gets as far as emptying the tree.
    tvDatas->clear();
    for (const TNoMovimentacao &n : nos) {
        AdicionarNo(nullptr, tvDatas, n);
    }
}
