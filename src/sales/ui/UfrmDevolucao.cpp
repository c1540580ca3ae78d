/*
 * Lists the outgoing sale movements of a period, optionally for one customer, and turns quantities
 * typed against the selected sale's items into a goods return. A filter change replaces m_vendas,
 * and the current row decides which items are read into m_itens. Both grid models keep no data of
 * their own: they read those two lists through a pointer to the screen, so whoever changes a list
 * must notify its model afterwards. Typed quantities pass through DefinirQtdeDevolvida, and
 * btnGerarClick hands the checked list to Devolucao::Gerar inside one unit of work, then reloads
 * and selects the same sale again.
 */
#include "sales/ui/UfrmDevolucao.h"

#include "core/CodedItems.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDBUtils.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "sales/ui/uFrmTrocaPontos.h"
#include "shell/UVariaveisGlobais.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

// The sale list as the grid shows it.
class TDevolucaoVendasModelo : public QAbstractTableModel
{
public:
    explicit TDevolucaoVendasModelo(TfrmDevolucao *tela) : QAbstractTableModel(tela), m_tela(tela) {}
    int rowCount(const QModelIndex &p = QModelIndex()) const override
    {
        // The table is flat: a valid parent is a cell, which has no child rows, so the count is
        // given only for the root.
        return p.isValid() ? 0 : int(m_tela->m_vendas.size());
    }
    // This count has to agree with the titles below and with the cases in data(); a new column
    // needs all three changed together.
    enum { Colunas = 15 };
    int columnCount(const QModelIndex &p = QModelIndex()) const override { return p.isValid() ? 0 : Colunas; }
    QVariant headerData(int s, Qt::Orientation o, int papel) const override
    {
        static const char *const titulos[] = {"ID Movimentação", "ID Venda",   "Dt. Movimentação",
                                              "NF/COO",          "ID Cliente", "Cliente",
                                              "CPF/CNPJ",        "RG/IE",      "UF",
                                              "Cidade",          "Bairro",     "Logradouro",
                                              "Número",          "Vendedor",   "Total"};
        if (o != Qt::Horizontal || papel != Qt::DisplayRole || s < 0 || s >= Colunas) {
            return QAbstractTableModel::headerData(s, o, papel);
        }
        return QString::fromUtf8(titulos[s]);
    }
    QVariant data(const QModelIndex &i, int papel) const override
    {
        // The row is checked against the list as it is now, so an index obtained before the list
        // shrank gives an empty value instead of reading past the end.
        if (!i.isValid() || papel != Qt::DisplayRole || i.row() >= m_tela->m_vendas.size()) {
            return {};
        }
        const Devolucao::TVenda &v = m_tela->m_vendas.at(i.row());
        switch (i.column()) {
        case 0:
            return v.IdMovimentacao;
        case 1:
            return v.IdVenda;
        case 2:
            return v.DtMovimentacao.toString(QStringLiteral("dd/MM/yyyy"));
        case 3:
            return v.NumNF;
        case 4:
            return v.IdPessoa;
        case 5:
            return v.NomePessoa;
        case 6:
            return v.CpfCnpj;
        case 7:
            return v.RgIe;
        case 8:
            return v.Uf;
        case 9:
            return v.Cidade;
        case 10:
            return v.Bairro;
        case 11:
            return v.Logradouro;
        case 12:
            return v.Numero;
        case 13:
            return v.NomeVendedor;
        case 14:
            // The amount leaves as Brazilian-formatted text with two decimals, so a view or proxy
            // would compare it as text, not as a number.
            return v.TotalLiquido.toBrazilian(2);
        default:
            return {};
        }
    }
    // Call this after m_vendas has been replaced. The reset makes the view forget its current row
    // without a row-change signal, which is why dtpInicioChange sets the row and loads the items
    // itself.
    void Recarregar()
    {
        beginResetModel();
        endResetModel();
    }

private:
    TfrmDevolucao *m_tela;
};

// The return items: only "Devolução" takes input.
class TDevolucaoItensModelo : public QAbstractTableModel
{
public:
    // The order gives the column positions and must follow the titles in headerData; Colunas stays
    // last, so that it equals the number of columns, here 7.
    enum { Item, Qtde, QtdeDevolvida, IdProduto, Nome, VUn, VTotal, Colunas };
    explicit TDevolucaoItensModelo(TfrmDevolucao *tela) : QAbstractTableModel(tela), m_tela(tela) {}
    int rowCount(const QModelIndex &p = QModelIndex()) const override
    {
        return p.isValid() ? 0 : int(m_tela->m_itens.size());
    }
    int columnCount(const QModelIndex &p = QModelIndex()) const override { return p.isValid() ? 0 : Colunas; }
    QVariant headerData(int s, Qt::Orientation o, int papel) const override
    {
        static const char *const titulos[] = {"Item",    "Qtde.",   "Devolução", "ID Produto",
                                              "Produto", "Val. Un", "Val. total"};
        if (o != Qt::Horizontal || papel != Qt::DisplayRole || s < 0 || s >= Colunas) {
            return QAbstractTableModel::headerData(s, o, papel);
        }
        return QString::fromUtf8(titulos[s]);
    }
    Qt::ItemFlags flags(const QModelIndex &i) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(i);
        // The edit flag is added for the return quantity alone; setData repeats the column test,
        // so a write to another column is refused even when it does not come from the grid's
        // editor.
        return i.column() == QtdeDevolvida ? f | Qt::ItemIsEditable : f;
    }
    QVariant data(const QModelIndex &i, int papel) const override
    {
        // EditRole gets the same text as DisplayRole, so the editor opens with the Brazilian
        // format that setData parses back.
        if (!i.isValid() || (papel != Qt::DisplayRole && papel != Qt::EditRole) || i.row() >= m_tela->m_itens.size()) {
            return {};
        }
        const Devolucao::TItem &it = m_tela->m_itens.at(i.row());
        switch (i.column()) {
        case Item:
            return it.Item;
        case Qtde:
            return it.Qtde.toBrazilian(3);
        case QtdeDevolvida:
            // Zero is shown as a blank cell, the counterpart of setData, which reads blank text as
            // zero.
            return it.QtdeDevolvida == Currency() ? QString() : it.QtdeDevolvida.toBrazilian(3);
        case IdProduto:
            return it.IdProduto;
        case Nome:
            return it.Nome;
        case VUn:
            return it.VUn.toBrazilian(2);
        case VTotal:
            // The total is computed by the item on each request and not stored in the model.
            return it.VTotal().toBrazilian(2);
        default:
            return {};
        }
    }
    bool setData(const QModelIndex &i, const QVariant &valor, int papel) override
    {
        if (!i.isValid() || i.column() != QtdeDevolvida || papel != Qt::EditRole) {
            return false;
        }
        // For blank text the parser is not called and ok stays false, hence the isEmpty() test
        // beside it. Clearing the cell therefore sets zero, while text that cannot be parsed
        // returns false and keeps the previous quantity.
        bool ok = false;
        const QString texto = valor.toString().trimmed();
        const Currency q = texto.isEmpty() ? Currency() : Currency::fromBrazilian(texto, &ok);
        if (!texto.isEmpty() && !ok) {
            return false;
        }
        // The range check, its message and the change signal belong to DefinirQtdeDevolvida; its
        // result tells the view whether the edit was accepted.
        return m_tela->DefinirQtdeDevolvida(i.row(), q);
    }
    // For a whole new item list. A single changed quantity goes through Mudou instead, which keeps
    // the current cell where a reset would lose it.
    void Recarregar()
    {
        beginResetModel();
        endResetModel();
    }
    // Announces the full row, from column 0 to the last one, so every cell of the item is redrawn
    // and not just the edited one.
    void Mudou(int linha) { emit dataChanged(index(linha, 0), index(linha, Colunas - 1)); }

private:
    TfrmDevolucao *m_tela;
};

// Builds the widgets first, then fills the combos, and connects the signals only after the default
// values are in place; the closing dtpInicioChange() is thus the first load.
TfrmDevolucao::TfrmDevolucao(QWidget *parent) : TBaseForm(parent)
{
    setObjectName(QStringLiteral("frmDevolucao"));
    setWindowTitle(QStringLiteral("Devolução de produtos"));
    auto *conteudo = new QWidget(this);
    auto *v = new QVBoxLayout(conteudo);
    v->setContentsMargins(0, 0, 0, 0);

    auto *filtro = new QGridLayout;
    dtpInicio = new TDateEditEx(conteudo);
    dtpInicio->setObjectName(QStringLiteral("dtpInicio"));
    dtpFim = new TDateEditEx(conteudo);
    dtpFim->setObjectName(QStringLiteral("dtpFim"));
    const QDate hoje = QDate::currentDate();
    // One calendar month back, with the day clamped by Qt when the month is shorter: on 31 March
    // the period starts on the last day of February. The signals are not connected yet, so setting
    // the dates runs no query.
    dtpInicio->SetDate(hoje.addMonths(-1));
    dtpFim->SetDate(hoje);
    edtCliente = new QLineEdit(QStringLiteral("Todos"), conteudo);
    edtCliente->setObjectName(QStringLiteral("edtCliente"));
    edtCliente->setReadOnly(true);
    btnSolicitante = new QPushButton(QStringLiteral(". . ."), conteudo);
    btnSolicitante->setObjectName(QStringLiteral("btnSolicitante"));
    BitBtn1 = new QPushButton(QStringLiteral("Limpar"), conteudo);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    auto *buscar = new QPushButton(QStringLiteral("Buscar"), conteudo);
    buscar->setObjectName(QStringLiteral("BtnLocalizar"));
    buscar->setToolTip(QStringLiteral("Localizar (F3)"));
    cbNatop = new QComboBox(conteudo);
    cbNatop->setObjectName(QStringLiteral("cbNatop"));
    cbEstoque = new QComboBox(conteudo);
    cbEstoque->setObjectName(QStringLiteral("cbEstoque"));
    filtro->addWidget(new QLabel(QStringLiteral("Período de "), conteudo), 0, 0);
    filtro->addWidget(dtpInicio, 0, 1);
    filtro->addWidget(new QLabel(QStringLiteral(" a "), conteudo), 0, 2);
    filtro->addWidget(dtpFim, 0, 3);
    filtro->addWidget(new QLabel(QStringLiteral("Cliente"), conteudo), 0, 4);
    filtro->addWidget(edtCliente, 0, 5);
    filtro->addWidget(btnSolicitante, 0, 6);
    filtro->addWidget(BitBtn1, 0, 7);
    filtro->addWidget(buscar, 0, 8);
    filtro->addWidget(new QLabel(QStringLiteral("Natureza de Operação"), conteudo), 1, 0);
    filtro->addWidget(cbNatop, 1, 1, 1, 3);
    filtro->addWidget(new QLabel(QStringLiteral("Estoque"), conteudo), 1, 4);
    filtro->addWidget(cbEstoque, 1, 5);
    v->addLayout(filtro);

    dbgMovimentacao = new QTableView(conteudo);
    dbgMovimentacao->setObjectName(QStringLiteral("dbgMovimentacao"));
    m_modeloVendas = new TDevolucaoVendasModelo(this);
    dbgMovimentacao->setModel(m_modeloVendas);
    dbgMovimentacao->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgMovimentacao->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgMovimentacao->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgMovimentacao->setAlternatingRowColors(true);
    v->addWidget(dbgMovimentacao, 1);
    dbgItens = new QTableView(conteudo);
    dbgItens->setObjectName(QStringLiteral("dbgItens"));
    // The item model reads m_itens from the screen at once, so that list has to be a valid,
    // possibly empty, list before the model is attached.
    m_modeloItens = new TDevolucaoItensModelo(this);
    dbgItens->setModel(m_modeloItens);
    dbgItens->horizontalHeader()->setSectionResizeMode(TDevolucaoItensModelo::Nome, QHeaderView::Stretch);
    v->addWidget(dbgItens, 1);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    btnGerar = new QPushButton(QStringLiteral("Gerar"), conteudo);
    btnGerar->setObjectName(QStringLiteral("btnGerar"));
    btnGerar->setToolTip(QStringLiteral("Gerar devolução"));
    btnSair = new QPushButton(QStringLiteral("Sair"), conteudo);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    botoes->addWidget(btnGerar);
    botoes->addWidget(btnSair);
    v->addLayout(botoes);
    MontarTela(conteudo, TBarra::FichaDto);
    // From here the F3 key and the click connection below both reach the "Buscar" button through
    // this pointer, so it must be set before that connect().
    BtnLocalizar = buscar;
    BtnOk->hide();
    BtnCancel->hide();

    TConexao &c = *DM1->ZConnection;
    // The entries carry the record id in the form BracketCode reads, and btnGerarClick takes the
    // id back from the chosen text. Changing the list format would break that step.
    cbNatop->addItems(ListFromQuery(c.Db(),
                                    QStringLiteral("SELECT idNatOp, descricao FROM nat_op WHERE tipo = 'E' "
                                                   "ORDER BY descricao"),
                                    QStringLiteral("idNatOp"), false, QString(), QStringLiteral("descricao")));
    // addItems() on an empty combo selects the first entry; going back to -1 forces a deliberate
    // choice, since btnGerarClick refuses to run while either combo has no selection.
    cbNatop->setCurrentIndex(-1);
    cbEstoque->addItems(ListFromQuery(c.Db(),
                                      QStringLiteral("SELECT idEstoque, descricao FROM estoque WHERE status = 'A' "
                                                     "ORDER BY descricao"),
                                      QStringLiteral("idEstoque"), false, QString(), QStringLiteral("descricao")));
    cbEstoque->setCurrentIndex(-1);

    connect(dtpInicio, &QDateEdit::dateChanged, this,
            [this] { Guard("dtpInicioChange", [this] { dtpInicioChange(); }); });
    connect(dtpFim, &QDateEdit::dateChanged, this, [this] { Guard("dtpInicioChange", [this] { dtpInicioChange(); }); });
    connect(btnSolicitante, &QPushButton::clicked, this, &TfrmDevolucao::btnSolicitanteClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmDevolucao::BitBtn1Click);
    connect(btnGerar, &QPushButton::clicked, this, &TfrmDevolucao::btnGerarClick);
    connect(BtnLocalizar, &QPushButton::clicked, this, &TfrmDevolucao::BtnLocalizarClick);
    connect(btnSair, &QPushButton::clicked, this, [this] { Fechar(); });
    // Must come after setModel(), which creates the selection model; giving the grid another model
    // later would leave this connection on the old one.
    connect(dbgMovimentacao->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { Guard("zqMovimentacaoAfterScroll", [this] { CarregarItensVenda(); }); });
    dtpInicioChange();
}

// Gives the row in m_vendas that the screen works on: the current one, row 0 when there are sales
// but no valid current row, or -1 when the list is empty. With three sales and no current cell the
// result is 0. Callers must test for -1 before indexing.
int TfrmDevolucao::LinhaVenda() const
{
    const QModelIndex i = dbgMovimentacao->currentIndex();
    return i.isValid() && i.row() < m_vendas.size() ? i.row() : (m_vendas.isEmpty() ? -1 : 0);
}

// The explicit load is needed because setCurrentIndex() emits no row change when that row is
// already current. The row must exist in m_vendas.
void TfrmDevolucao::SelecionarVenda(int linha)
{
    dbgMovimentacao->setCurrentIndex(m_modeloVendas->index(linha, 0));
    CarregarItensVenda();
}

// Reloads the sales for the present filter; both dates, choosing or clearing the customer, and a
// finished return come through here. An empty sIdCliente converts to 0, the value passed when no
// customer is chosen.
void TfrmDevolucao::dtpInicioChange()
{
    m_vendas = Devolucao::ListarVendas(*DM1->ZConnection, dtpInicio->date(), dtpFim->date(), sIdCliente.toInt());
    m_modeloVendas->Recarregar();
    if (!m_vendas.isEmpty()) {
        dbgMovimentacao->setCurrentIndex(m_modeloVendas->index(0, 0));
    }
    // Also needed for an empty result: no row becomes current then, and the items of the
    // previously shown sale would otherwise stay in the grid.
    CarregarItensVenda();
}

// Replaces m_itens with a fresh read for the selected movement, or with an empty list when there
// is none. Quantities typed but not yet generated are lost, as they exist only in m_itens.
void TfrmDevolucao::CarregarItensVenda()
{
    const int linha = LinhaVenda();
    m_itens = linha < 0 ? QList<Devolucao::TItem>()
                        : Devolucao::LerItens(*DM1->ZConnection, m_vendas.at(linha).IdMovimentacao);
    m_modeloItens->Recarregar();
}

bool TfrmDevolucao::DefinirQtdeDevolvida(int linha, const Currency &qtde)
{
    if (linha < 0 || linha >= m_itens.size()) {
        return false;
    }
    // The new quantity is tried on a copy, because the check needs the complete item. An empty
    // answer means accepted; otherwise its text is shown and m_itens keeps the old quantity.
    Devolucao::TItem candidato = m_itens.at(linha);
    candidato.QtdeDevolvida = qtde;
    const QString recusa = Devolucao::ChecarQuantidade(candidato);
    if (!recusa.isEmpty()) {
        ShowMessageBox(recusa, windowTitle(), MsgFlags::Information);
        return false;
    }
    m_itens[linha] = candidato;
    m_modeloItens->Mudou(linha);
    return true;
}

void TfrmDevolucao::btnSolicitanteClick()
{
    Guard("btnSolicitanteClick", [this] {
        const QString escolhido = EscolherClientePontos(this);
        // An empty answer means nobody was chosen, and the present customer filter stays as it is.
        if (escolhido.isEmpty()) {
            return;
        }
        // The choice comes back as one text holding code and name: the code is kept for the
        // queries and the rest is shown in the read-only field.
        sIdCliente = BracketCode(escolhido);
        edtCliente->setText(TextWithoutBracketCode(escolhido).trimmed());
        dtpInicioChange();
    });
}

void TfrmDevolucao::BtnLocalizarClick()
{
    Guard("BtnLocalizarClick", [this] {
        TlstAuxiliar busca(this, *DM1->ZConnection);
        busca.setWindowTitle(QStringLiteral("Busca"));
        // The period's dates as SQL literals and the customer's key as a number; the typed text
        // only as the dialog's bound parameter.
        QString condicao =
            QStringLiteral("WHERE m.stMov = 'E' AND m.modoMov = 'S' AND m.dtMovimentacao BETWEEN %1 AND %2")
                .arg(DateToSQLText(dtpInicio->date()), DateToSQLText(dtpFim->date()));
        // The same conversion as in the sale list: no customer gives 0 and the condition is left
        // out, so the search spans all customers of the period.
        if (sIdCliente.toInt() > 0) {
            condicao += QStringLiteral(" AND m.idPessoa = %1").arg(sIdCliente.toInt());
        }
        // The parentheses around the OR group matter: AND binds tighter, so without them a match
        // on a later column would bring in rows outside the period or the customer. The left joins
        // keep movements that have no matching sale or seller. The columns follow the order of the
        // sales grid.
        busca.zrqAuxiliar->SetSQL(QStringList{
            QStringLiteral("SELECT m.idMovimentacao, m.idVenda, m.dtMovimentacao, m.numNF AS `NF/COO`, m.idPessoa,"),
            QStringLiteral("  m.nomePessoa, m.cpfCnpj, m.rgIe, m.uf, m.cidade, m.bairro, m.logradouro, m.numero,"),
            QStringLiteral("  pv.razaoSocial AS nomeVendedor, m.totalLiquido"),
            QStringLiteral("FROM movimentacao m LEFT JOIN vendas v ON v.idVenda = m.idVenda"),
            QStringLiteral("LEFT JOIN pessoas pv ON pv.idPessoa = v.idVendedor"), condicao,
            QStringLiteral("AND (m.idMovimentacao LIKE '%%' OR m.idVenda LIKE '%%' OR m.dtMovimentacao LIKE '%%' OR"),
            QStringLiteral(
                "  m.numNF LIKE '%%' OR m.idPessoa LIKE '%%' OR m.nomePessoa LIKE '%%' OR m.cpfCnpj LIKE '%%' OR"),
            QStringLiteral("  m.rgIe LIKE '%%' OR m.uf LIKE '%%' OR m.cidade LIKE '%%' OR m.bairro LIKE '%%' OR"),
            QStringLiteral("  m.logradouro LIKE '%%' OR m.numero LIKE '%%' OR pv.razaoSocial LIKE '%%' OR"),
            QStringLiteral("  m.totalLiquido LIKE '%%')"), QStringLiteral("ORDER BY m.dtMovimentacao")});
        // The replaceable function stands in for the modal loop when one is set, and has to return
        // a dialog code like exec().
        const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
        TDataSet *z = busca.zrqAuxiliar;
        // Accepting alone is not enough: the current row is read below, so the dataset must also
        // be open and hold at least one record.
        if (r != QDialog::Accepted || !z->Active() || z->IsEmpty()) {
            return;
        }
        // The row is found by movement id, since positions in the search result and in m_vendas
        // need not agree. If the id is not in the loaded list, the selection does not change; the
        // grid receives the focus in both cases.
        const qint64 id = z->FieldByName(QStringLiteral("idMovimentacao"))->AsInt64();
        for (int k = 0; k < m_vendas.size(); ++k) {
            if (m_vendas.at(k).IdMovimentacao == id) {
                SelecionarVenda(k);
                break;
            }
        }
        dbgMovimentacao->setFocus(Qt::OtherFocusReason);
    });
}

bool TfrmDevolucao::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    // Acts through click(), so a disabled button ignores the key as well. F3 with Shift, Ctrl or
    // Alt is not taken.
    if (event->key() == Qt::Key_F3 && event->modifiers() == Qt::NoModifier) {
        BtnLocalizar->click();
        return true;
    }
    // The rest concerns the sales grid and the widgets inside it, such as its viewport; in the
    // items grid Left and Right keep moving between cells.
    if (!focused || (focused != dbgMovimentacao && !dbgMovimentacao->isAncestorOf(focused))) {
        return false;
    }
    bool usada = false;
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        // The row stays; the grid shows the columns further left or right.
        dbgMovimentacao->horizontalScrollBar()->triggerAction(
            event->key() == Qt::Key_Left ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
        usada = true;
    }
    Guard("dbgMovimentacaoKeyDown", [this] { CarregarItensVenda(); });
    return usada;
}

void TfrmDevolucao::BitBtn1Click()
{
    Guard("BitBtn1Click", [this] {
        // Clearing the code is what removes the filter; the field's text is display only and is
        // not read by the queries.
        sIdCliente.clear();
        edtCliente->setText(QStringLiteral("Todos"));
        dtpInicioChange();
    });
}

// Checks the two choices and the quantities, generates the return in one unit of work, then
// reloads and returns to the same sale. Each refusal leaves before anything is written.
void TfrmDevolucao::btnGerarClick()
{
    Guard("btnGerarClick", [this] {
        if (cbNatop->currentIndex() < 0) {
            ShowMessageBox(QStringLiteral("Selecione uma Natureza de Operação"), windowTitle(), MsgFlags::Error);
            return;
        }
        if (cbEstoque->currentIndex() < 0) {
            ShowMessageBox(QStringLiteral("Selecione o Estoque de Destino"), windowTitle(), MsgFlags::Error);
            return;
        }
        // A quantity still being typed is taken.
        dbgItens->setFocus(Qt::OtherFocusReason);
        // Taking the focus from the cell editor commits its text through setData into m_itens, so
        // the loop below must come after these two lines. A quantity refused there leaves the
        // item's earlier value in force.
        btnGerar->setFocus(Qt::OtherFocusReason);
        bool algum = false;
        for (const Devolucao::TItem &i : std::as_const(m_itens)) {
            // One item above zero is enough; items left at zero are still passed on, as the whole
            // list goes to Gerar.
            algum = algum || i.QtdeDevolvida > Currency();
        }
        const int linha = LinhaVenda();
        if (!algum || linha < 0) {
            ShowMessageBox(QStringLiteral("Informe a quantidade devolvida de pelo menos um item."), windowTitle(),
                           MsgFlags::Information);
            return;
        }
        Devolucao::TParametros p;
        p.IdNatOp = BracketCode(cbNatop->currentText()).toInt();
        p.IdEstoque = BracketCode(cbEstoque->currentText()).toInt();
        // The clock is read once, so that date and time belong to the same instant; two readings
        // around midnight could pair one day's date with the other day's time.
        const QDateTime agora = QDateTime::currentDateTime();
        p.Hoje = agora.date();
        // Rebuilt from hour, minute and second to drop the milliseconds: 14:05:09.730 becomes
        // 14:05:09.
        p.Agora = QTime(agora.time().hour(), agora.time().minute(), agora.time().second());
        p.Crt = Empresa.CRT;
        TConexao &c = *DM1->ZConnection;
        {
            // The inner block ends the unit of work before the success message and the reload, so
            // neither runs within it.
            TUnidadeTrabalho u(c);
            try {
                Devolucao::Gerar(c, m_vendas.at(linha), m_itens, p);
                // Confirmed only once Gerar has returned without an exception, so a failure midway
                // is undone as a whole.
                u.Confirmar();
            } catch (const Exception &e) {
                // Undone before the message box, so the pending changes are not held while the
                // operator reads it. The return skips the reload, leaving the selected sale in
                // place.
                u.Desfazer();
                ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
                return;
            }
        }
        ShowMessageBox(QStringLiteral("Operação concluída com sucesso!"), windowTitle(), MsgFlags::Information);
        // Taken before the reload replaces m_vendas, after which the same row number may belong to
        // another sale. If the movement is no longer listed, the first row chosen by
        // dtpInicioChange remains.
        const qint64 id = m_vendas.at(linha).IdMovimentacao;
        dtpInicioChange();
        for (int k = 0; k < m_vendas.size(); ++k) {
            if (m_vendas.at(k).IdMovimentacao == id) {
                SelecionarVenda(k);
                break;
            }
        }
    });
}
