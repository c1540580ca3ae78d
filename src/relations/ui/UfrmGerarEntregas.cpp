/*
 * Lets the user pick pending sales, lower the quantities to carry and turn the ticked sales into
 * deliveries. Carregar reads the sales into m_vendas and fills the upper grid; moving the current
 * row calls MostrarItens, which shows that sale's items below, and itemAlterado writes edited
 * quantities back into m_vendas. Row r of fdmVendas, m_vendas[r] and m_limites[r] describe the
 * same sale, so the three have to be filled together and kept in one order. The ticks live only in
 * the grid, while the quantities live in m_vendas, and btnGerarClick joins the two before calling
 * TEntrega::GerarEntregas.
 */
#include "relations/ui/UfrmGerarEntregas.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/UlstAuxiliar.h"
#include "shell/ui/UBaseForm.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString UfrmGerarEntregas_Caption = QStringLiteral("Gerar entregas");
// Position of "Qtde" in fdmItens; it has to follow the order of the header labels and of the cells
// appended in MostrarItens, since itemAlterado ignores edits in other columns.
constexpr int UfrmGerarEntregas_ColQtde = 4;

// Builds a read-only cell. The caller hands it to a model through appendRow, which then owns it.
QStandardItem *UfrmGerarEntregas_Celula(const QString &texto)
{
    auto *it = new QStandardItem(texto);
    it->setEditable(false);
    return it;
}

// Reads a typed quantity in either notation: a comma selects the Brazilian reader, anything else
// the SQL one, so "1,5" goes to fromBrazilian and "1.5" to fromSql. The caller must look at ok
// before using the result.
Currency UfrmGerarEntregas_Ler(const QString &texto, bool &ok)
{
    const QString t = texto.trimmed();
    return t.contains(QLatin1Char(',')) ? Currency::fromBrazilian(t, &ok) : Currency::fromSql(t, &ok);
}

} // namespace

TfrmGerarEntregas::TfrmGerarEntregas(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGerarEntregas"));
    setWindowTitle(UfrmGerarEntregas_Caption);
    resize(900, 600);
    auto *v = new QVBoxLayout(this);
    auto *topo = new QHBoxLayout();
    topo->addWidget(new QLabel(QStringLiteral("Vendas no período de:"), this));
    // The period starts as the last seven days up to today. Both dates are set before their
    // signals are connected, so they start no reading of their own.
    dtDe = new QDateEdit(QDate::currentDate().addDays(-7), this);
    dtDe->setObjectName(QStringLiteral("dtDe"));
    dtAte = new QDateEdit(QDate::currentDate(), this);
    dtAte->setObjectName(QStringLiteral("dtAte"));
    for (QDateEdit *d : {dtDe, dtAte}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    topo->addWidget(dtDe);
    topo->addWidget(new QLabel(QStringLiteral(" a "), this));
    topo->addWidget(dtAte);
    topo->addWidget(new QLabel(QStringLiteral("Cliente:"), this));
    edtCliente = new QLineEdit(QStringLiteral("Todos"), this);
    edtCliente->setObjectName(QStringLiteral("edtCliente"));
    edtCliente->setReadOnly(true);
    topo->addWidget(edtCliente, 1);
    btnCliente = new QPushButton(QStringLiteral(". . ."), this);
    btnCliente->setObjectName(QStringLiteral("btnCliente"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one of them.
    btnCliente->setAutoDefault(false);
    topo->addWidget(btnCliente);
    v->addLayout(topo);

    fdmVendas = new QStandardItemModel(0, 6, this);
    fdmVendas->setHorizontalHeaderLabels({QStringLiteral("Gerar"), QStringLiteral("ID"), QStringLiteral("Cidade"),
                                          QStringLiteral("Cliente"), QStringLiteral("Data"), QStringLiteral("Valor")});
    grdVendas = new QTableView(this);
    grdVendas->setObjectName(QStringLiteral("grdVendas"));
    grdVendas->setModel(fdmVendas);
    grdVendas->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdVendas->horizontalHeader()->setStretchLastSection(true);
    v->addWidget(grdVendas, 1);
    fdmItens = new QStandardItemModel(0, 6, this);
    fdmItens->setHorizontalHeaderLabels({QStringLiteral("Item"), QStringLiteral("ID Produto"), QStringLiteral("Nome"),
                                         QStringLiteral("UN"), QStringLiteral("Qtde"),
                                         QStringLiteral("Qtde Disponível")});
    grdItens = new QTableView(this);
    grdItens->setObjectName(QStringLiteral("grdItens"));
    grdItens->setModel(fdmItens);
    grdItens->horizontalHeader()->setStretchLastSection(true);
    v->addWidget(grdItens, 1);
    auto *rodape = new QHBoxLayout();
    // Creates a footer button, stores it in the member passed by reference and appends it to
    // rodape, so the order of the calls is the order on screen.
    const auto botao = [&](QPushButton *&b, const char *nome, const QString &texto) {
        b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setAutoDefault(false);
        rodape->addWidget(b);
    };
    botao(btnMarcarTodos, "btnMarcarTodos", QStringLiteral("Marcar Todos"));
    botao(btnDesmarcarTodos, "btnDesmarcarTodos", QStringLiteral("Desmarcar Todos"));
    rodape->addStretch(1);
    botao(btnGerar, "btnGerar", QStringLiteral("Gerar entregas"));
    btnGerar->setToolTip(QStringLiteral("Gera para entrega as vendas  finalizadas"));
    botao(btnSair, "btnSair", QStringLiteral("Sair"));
    v->addLayout(rodape);

    // Wraps a handler so that it runs through GuardHandler under the given name. The closure keeps
    // the bare pointer nome, so only string literals or other lasting text may be passed.
    const auto guardado = [this](const char *nome, std::function<void()> corpo) {
        return [this, nome, corpo] { GuardHandler(this, nome, corpo); };
    };
    connect(dtDe, &QDateEdit::dateChanged, this, guardado("dtDeChange", [this] { Carregar(); }));
    connect(dtAte, &QDateEdit::dateChanged, this, guardado("dtAteChange", [this] { Carregar(); }));
    connect(btnCliente, &QPushButton::clicked, this, guardado("btnClienteClick", [this] { btnClienteClick(); }));
    connect(btnMarcarTodos, &QPushButton::clicked, this, [this] { MarcarTodos(true); });
    connect(btnDesmarcarTodos, &QPushButton::clicked, this, [this] { MarcarTodos(false); });
    connect(btnGerar, &QPushButton::clicked, this, guardado("btnGerarClick", [this] { btnGerarClick(); }));
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
    // The selection model comes into being with setModel, so this connection has to follow it;
    // giving the grid another model later would leave the connection on the old selection model.
    connect(grdVendas->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &atual) { MostrarItens(atual.row()); });
    connect(fdmItens, &QStandardItemModel::itemChanged, this, [this](QStandardItem *it) { itemAlterado(it); });
    // The first reading comes last because Carregar uses both grids, both models and the dates,
    // and relies on the row signal connected above.
    GuardHandler(this, "FormCreate", [this] { Carregar(); });
}

// Rebuilds both grids from the database for the current period and m_idCliente. Every sale comes
// back unticked and with its full quantities, so a change of date or customer drops the ticks and
// edits made before. Without a connection the lists are simply empty.
void TfrmGerarEntregas::Carregar()
{
    TConexao *c = ConexaoCompartilhada();
    m_carregando = true;
    fdmVendas->setRowCount(0);
    fdmItens->setRowCount(0);
    m_venda = -1;
    m_vendas = c ? TEntrega::VendasPendentes(*c, dtDe->date(), dtAte->date(), m_idCliente) : QList<TVendaParaEntrega>();
    m_limites.clear();
    for (const TVendaParaEntrega &v : m_vendas) {
        // The quantities as read become the ceilings. They are copied apart because itemAlterado
        // overwrites Qtde in m_vendas, and a quantity lowered from 5 to 2 must still be able to
        // return to 5.
        QList<Currency> limites;
        for (const TEntregaItemDados &i : v.itens) {
            limites << i.Qtde;
        }
        m_limites << limites;
        auto *gerar = new QStandardItem();
        gerar->setCheckable(true);
        gerar->setCheckState(Qt::Unchecked);
        gerar->setEditable(false);
        fdmVendas->appendRow({gerar, UfrmGerarEntregas_Celula(QString::number(v.idVenda)),
                              UfrmGerarEntregas_Celula(v.cidade), UfrmGerarEntregas_Celula(v.cliente),
                              UfrmGerarEntregas_Celula(v.dtVenda.toString(QStringLiteral("dd/MM/yyyy"))),
                              UfrmGerarEntregas_Celula(v.vTotal.toBrazilian(2))});
    }
    m_carregando = false;
    // With no sales there is no row to select, and the items grid stays empty with m_venda at -1.
    if (!m_vendas.isEmpty()) {
        grdVendas->setCurrentIndex(fdmVendas->index(0, 0));
        MostrarItens(0);
    }
}

void TfrmGerarEntregas::MostrarItens(int venda)
{
    m_carregando = true;
    fdmItens->setRowCount(0);
    // A row outside the list, such as the -1 of an invalid index, becomes -1, which leaves the
    // grid empty and makes itemAlterado ignore changes.
    m_venda = venda >= 0 && venda < m_vendas.size() ? venda : -1;
    if (m_venda >= 0) {
        const QList<TEntregaItemDados> pendentes = m_vendas[m_venda].itens;
        for (const TEntregaItemDados &i : pendentes) {
            // The one cell built without UfrmGerarEntregas_Celula, hence the only editable one. It
            // shows the quantity held in m_vendas, so earlier edits reappear when the user returns
            // to a sale.
            auto *qtde = new QStandardItem(i.Qtde.toBrazilian(3, false));
            auto *disponivel = UfrmGerarEntregas_Celula(QString());
            fdmItens->appendRow({UfrmGerarEntregas_Celula(QString::number(i.idItem)),
                                 UfrmGerarEntregas_Celula(QString::number(i.idProduto)), UfrmGerarEntregas_Celula(i.nome),
                                 UfrmGerarEntregas_Celula(i.un), qtde, disponivel});
        }
        for (int r = 0; r < fdmItens->rowCount(); ++r) {
            fdmItens->item(r, 5)->setText(m_limites[m_venda].value(r).toBrazilian(3, false));
        }
    }
    m_carregando = false;
}

// Checks an edited quantity and stores it in the sale. With a limit of 5, "2,5" is kept, while
// "7", a negative number or unreadable text brings the message and puts 5 back. Zero is accepted
// and means nothing of that item is carried.
void TfrmGerarEntregas::itemAlterado(QStandardItem *item)
{
    if (m_carregando || m_venda < 0 || !item || item->column() != UfrmGerarEntregas_ColQtde) {
        return;
    }
    const int r = item->row();
    TEntregaItemDados &dado = m_vendas[m_venda].itens[r];
    bool ok = false;
    const Currency q = UfrmGerarEntregas_Ler(item->text(), ok);
    const Currency limite = m_limites[m_venda].value(r);
    // Rewriting the cell below emits itemChanged again; the flag makes that nested call return at
    // once.
    m_carregando = true;
    if (!ok || q < Currency() || q > limite) {
        ShowMessageBox(QStringLiteral("Quantidade superior ao limite disponível."), windowTitle(), MsgFlags::Error);
        dado.Qtde = limite;
    } else {
        dado.Qtde = q;
    }
    item->setText(dado.Qtde.toBrazilian(3, false));
    m_carregando = false;
}

// Ticks or unticks every sale, then moves to the first row, which also brings that sale's items
// into the lower grid.
void TfrmGerarEntregas::MarcarTodos(bool marcar)
{
    for (int r = 0; r < fdmVendas->rowCount(); ++r) {
        fdmVendas->item(r, 0)->setCheckState(marcar ? Qt::Checked : Qt::Unchecked);
    }
    if (fdmVendas->rowCount() > 0) {
        grdVendas->setCurrentIndex(fdmVendas->index(0, 0));
    }
}

// Asks for confirmation, gathers the ticked sales with their edited quantities and generates the
// deliveries. The dialog closes only when GerarEntregas returns; an exception skips accept() and
// leaves it open with its data.
void TfrmGerarEntregas::btnGerarClick()
{
    if (ShowMessageBox(QStringLiteral("Deseja gerar entregas de todas as vendas selecionadas?"), windowTitle(),
                       MsgFlags::Question) != MsgResult::Yes) {
        return;
    }
    QList<TVendaParaEntrega> escolhidas;
    for (int r = 0; r < fdmVendas->rowCount(); ++r) {
        // A sale whose quantities are all zero is unticked before the tick is tested, so it cannot
        // be chosen. One positive item is enough: quantities 0 and 3 keep the sale, and its zero
        // item travels with it in the copy.
        bool algum = false;
        for (const TEntregaItemDados &i : m_vendas[r].itens) {
            algum = algum || i.Qtde > Currency();
        }
        if (!algum) {
            fdmVendas->item(r, 0)->setCheckState(Qt::Unchecked);
        }
        if (fdmVendas->item(r, 0)->checkState() == Qt::Checked) {
            escolhidas << m_vendas[r];
        }
    }
    if (escolhidas.isEmpty()) {
        ShowMessageBox(QStringLiteral("Selecione uma venda para gerar a entrega."), windowTitle(), MsgFlags::Error);
        return;
    }
    TConexao *c = ConexaoCompartilhada();
    if (!c) {
        return;
    }
    const int geradas = TEntrega::GerarEntregas(*c, escolhidas);
    Q_UNUSED(geradas);
    ShowMessageBox(QStringLiteral("Concluido!\r%1 vendas geradas para entrega.").arg(escolhidas.size()), windowTitle(),
                   MsgFlags::Information);
    accept();
}

// Lets the user choose a customer in the auxiliary list and reads the sales again for that
// customer alone. Cancelling, or accepting with an empty list, leaves the present filter and grids
// as they are.
void TfrmGerarEntregas::btnClienteClick()
{
    TConexao *c = ConexaoCompartilhada();
    if (!c) {
        return;
    }
    TlstAuxiliar busca(this, *c);
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de Clientes"));
    // The aliases `ID` and `Razão Social` are read back by name below, so they must change
    // together. The left join keeps customers without a city, and the parentheses make the
    // tpCliente condition apply to every alternative of the OR.
    busca.zrqAuxiliar->SetSQL(QStringList{
        QStringLiteral("SELECT p.idPessoa AS `ID`, p.razaoSocial AS `Razão Social`, p.nomeFantasia AS `Nome Fantasia`,"),
        QStringLiteral("  p.cpfCnpj AS `CPF/CNPJ`, p.rgIe AS `RG/IE`, c.cidade AS `Cidade`, c.uf AS `UF`,"),
        QStringLiteral("  p.bairro AS `Bairro`, p.logradouro AS `Logradouro`, p.numero AS `Número`,"),
        QStringLiteral("  p.complemento AS `Complemento`, p.cep AS `CEP`, p.tel AS `Telefone`, p.cel AS `Celular`,"),
        QStringLiteral("  p.email AS `Email`"),
        QStringLiteral("FROM pessoas p LEFT JOIN cidades c ON c.codCidade = p.codCidade"),
        QStringLiteral("WHERE p.tpCliente = 'S' AND (p.idPessoa LIKE '%%' OR p.razaoSocial LIKE '%%'"),
        QStringLiteral("  OR p.nomeFantasia LIKE '%%' OR p.cpfCnpj LIKE '%%' OR p.rgIe LIKE '%%' OR c.cidade LIKE '%%')"),
        QStringLiteral("ORDER BY p.idPessoa")});
    const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
    TDataSet *d = busca.zrqAuxiliar;
    if (r != QDialog::Accepted || !d->Active() || d->IsEmpty()) {
        return;
    }
    // The key filters the next reading and the text only displays it: ID 12 appears as "[12] "
    // followed by the name.
    m_idCliente = d->FieldByName(QStringLiteral("ID"))->AsString().toLongLong();
    edtCliente->setText(QStringLiteral("[%1] %2").arg(m_idCliente).arg(d->FieldByName(QStringLiteral("Razão Social"))->AsString()));
    Carregar();
}

// Space flips the tick of the current sale, whichever column is current, while the sales grid has
// focus. The key is consumed there even without a current row; other keys keep QDialog's
// behaviour, such as Escape closing the dialog.
void TfrmGerarEntregas::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && grdVendas->hasFocus() && fdmVendas->rowCount() > 0) {
        const int r = grdVendas->currentIndex().row();
        if (r >= 0) {
            QStandardItem *g = fdmVendas->item(r, 0);
            g->setCheckState(g->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        }
        return;
    }
    QDialog::keyPressEvent(event);
}
