/*
 * Assigns customers to delivery routes with two grids: customers without a route on the left,
 * those of the route chosen in the combo on the right. The grids are only a picture of the
 * database: each button goes through acao, which has TRota make the change and then calls
 * Atualizar to read both lists again. Selections are carried across these reloads by customer key,
 * since row numbers change. The customer key sits in a different column in each model, which atual
 * and selecionar account for.
 */
#include "relations/ui/UfrmClienteRota.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "relations/URota.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>


namespace {

// Replaces the model's rows with the query's. Values are taken by position, so the SELECT must
// list at least as many columns as the model has, in header order. The query must be executed and
// not yet advanced, or its first rows are lost. The model takes ownership of the items.
void UfrmClienteRota_Preencher(QStandardItemModel *m, QSqlQuery &q)
{
    m->setRowCount(0);
    while (q.next()) {
        QList<QStandardItem *> linha;
        for (int c = 0; c < m->columnCount(); ++c) {
            auto *it = new QStandardItem(q.value(c).toString());
            it->setEditable(false);
            linha << it;
        }
        m->appendRow(linha);
    }
}

// Makes a read-only grid that selects a single whole row, so the current index is enough to tell
// which customer is meant. The model is not owned by the view.
QTableView *UfrmClienteRota_Grade(QWidget *pai, const char *nome, QStandardItemModel *m)
{
    auto *g = new QTableView(pai);
    g->setObjectName(QString::fromLatin1(nome));
    g->setModel(m);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

} // namespace

// Creates the models, the layout and the route list, then connects the signals and does the first
// load. The models' column counts set how many query columns each reload copies.
TfrmClienteRota::TfrmClienteRota()
{
    setWindowTitle(QStringLiteral("Rotar por vendedor"));
    fdmClientes = new QStandardItemModel(0, 8, this);
    fdmClientes->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Razão Social"),
                                            QStringLiteral("CPF/CNPJ"), QStringLiteral("UF"), QStringLiteral("Cidade"),
                                            QStringLiteral("Bairro"), QStringLiteral("Logradouro"),
                                            QStringLiteral("Número")});
    fdmRota = new QStandardItemModel(0, 4, this);
    fdmRota->setHorizontalHeaderLabels(
        {QStringLiteral("Ordem"), QStringLiteral("ID"), QStringLiteral("Razão Social"), QStringLiteral("CPF/CNPJ")});
    auto *corpo = new QWidget(this);
    auto *h = new QHBoxLayout(corpo);
    grdClientes = UfrmClienteRota_Grade(corpo, "grdClientes", fdmClientes);
    h->addWidget(grdClientes, 1);
    auto *meio = new QVBoxLayout();
    // Creates a button into the given member and stacks it in the middle column, so the order of
    // the calls is the order on screen. Auto-default is off so that Enter in a dialog does not
    // trigger one of these actions.
    const auto botao = [&](QPushButton *&b, const char *nome, const QString &texto, const QString &dica) {
        b = new QPushButton(texto, corpo);
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(dica);
        b->setAutoDefault(false);
        meio->addWidget(b);
    };
    botao(btnAdicionar, "btnAdicionar", QStringLiteral("Adicionar"), QStringLiteral("Adiciona o cliente"));
    botao(btnAdicionarTodos, "btnAdicionarTodos", QStringLiteral("Adicionar todos"),
          QStringLiteral("Adicionar todos os clientes"));
    botao(btnRemover, "btnRemover", QStringLiteral("Remover"), QStringLiteral("Remove o cliente"));
    botao(btnRemoverTodos, "btnRemoverTodos", QStringLiteral("Remover todos"), QStringLiteral("Remove todos os clientes"));
    botao(btnSubir, "btnSubir", QStringLiteral("Subir"), QString());
    botao(btnDescer, "btnDescer", QStringLiteral("Descer"), QString());
    meio->addStretch(1);
    h->addLayout(meio);
    auto *direita = new QVBoxLayout();
    auto *linhaRota = new QHBoxLayout();
    linhaRota->addWidget(new QLabel(QStringLiteral("Rota"), corpo));
    cbRota = new QComboBox(corpo);
    cbRota->setObjectName(QStringLiteral("cbRota"));
    linhaRota->addWidget(cbRota, 1);
    direita->addLayout(linhaRota);
    grdRota = UfrmClienteRota_Grade(corpo, "grdRota", fdmRota);
    direita->addWidget(grdRota, 1);
    h->addLayout(direita, 1);
    auto *rodape = new QWidget(this);
    auto *r = new QHBoxLayout(rodape);
    r->setContentsMargins(0, 0, 0, 0);
    r->addStretch(1);
    BtnSair = new QPushButton(QStringLiteral("Sair"), rodape);
    BtnSair->setObjectName(QStringLiteral("BtnSair"));
    BtnSair->setFixedSize(90, 29);
    r->addWidget(BtnSair);
    m_layout->addWidget(corpo, 1);
    m_layout->addWidget(rodape);

    // Without a connection or on a failed query the combo stays empty. The key is kept twice, in
    // the text as "[12] Centro" and as item data: IdRota uses the text, SelecionarRota the data.
    if (TConexao *c = ConexaoCompartilhada()) {
        QSqlQuery q(c->Db());
        if (q.exec(QStringLiteral("SELECT idRota, nome FROM rotas ORDER BY idRota"))) {
            while (q.next()) {
                cbRota->addItem(QStringLiteral("[%1] %2").arg(q.value(0).toString(), q.value(1).toString()),
                                q.value(0));
            }
        }
    }
    // Adding the first item to an empty combo selects it, so the choice is cleared here. Doing it
    // before the connect below avoids a needless reload.
    cbRota->setCurrentIndex(-1);
    connect(cbRota, &QComboBox::currentIndexChanged, this, [this] { Guard("cbRotaChange", [this] { Atualizar(); }); });
    connect(btnAdicionar, &QPushButton::clicked, this, [this] { btnAdicionarClick(); });
    connect(btnAdicionarTodos, &QPushButton::clicked, this, [this] { btnAdicionarTodosClick(); });
    connect(btnRemover, &QPushButton::clicked, this, [this] { btnRemoverClick(); });
    connect(btnRemoverTodos, &QPushButton::clicked, this, [this] { btnRemoverTodosClick(); });
    connect(btnSubir, &QPushButton::clicked, this, [this] { btnSubirClick(); });
    connect(btnDescer, &QPushButton::clicked, this, [this] { btnDescerClick(); });
    connect(BtnSair, &QPushButton::clicked, this, [this] { Fechar(); });
    Guard("FormCreate", [this] { Atualizar(); });
}

// Takes the key from the displayed text, so the "[key] name" format built in the constructor has
// to match what TRota::ChaveDoTexto reads.
qint64 TfrmClienteRota::IdRota() const
{
    return TRota::ChaveDoTexto(cbRota->currentText());
}

// Chooses a route from code; a key not in the list clears the choice. The explicit reload covers
// the case where the index does not change and the combo therefore sends no signal.
void TfrmClienteRota::SelecionarRota(qint64 idRota)
{
    cbRota->setCurrentIndex(cbRota->findData(idRota));
    Guard("SelecionarRota", [this] { Atualizar(); });
}

// Key of the grid's current customer, or 0 when no row is current. The key is in column 1 of the
// route model, after the order, and in column 0 of the customers model.
qint64 TfrmClienteRota::atual(QTableView *grade, QStandardItemModel *m) const
{
    const int linha = grade->currentIndex().row();
    const int coluna = m == fdmRota ? 1 : 0;
    return linha >= 0 && linha < m->rowCount() ? m->item(linha, coluna)->text().toLongLong() : 0;
}

// Makes the row of the given customer current. When the key is 0 or no longer listed the first row
// is taken instead, and an empty grid is left without a current row.
void TfrmClienteRota::selecionar(QTableView *grade, QStandardItemModel *m, qint64 idPessoa)
{
    const int coluna = m == fdmRota ? 1 : 0;
    for (int i = 0; i < m->rowCount(); ++i) {
        if (m->item(i, coluna)->text().toLongLong() == idPessoa) {
            grade->setCurrentIndex(m->index(i, 0));
            return;
        }
    }
    if (m->rowCount() > 0) {
        grade->setCurrentIndex(m->index(0, 0));
    }
}

// Reads both grids again and restores their current customers. A failed query raises its error
// text; if the second one fails, the left grid has already been refilled.
void TfrmClienteRota::Atualizar()
{
    TConexao *c = ConexaoCompartilhada();
    if (!c) {
        return;
    }
    // Both keys must be read before the refill, which removes the rows and with them the current
    // index.
    const qint64 cliente = atual(grdClientes, fdmClientes);
    const qint64 daRota = atual(grdRota, fdmRota);
    QSqlQuery q(c->Db());
    // A null route and route 0 both count as unassigned. The LEFT JOIN keeps customers whose city
    // code is null or unknown; they show an empty state and city.
    if (!q.exec(QStringLiteral("SELECT p.idPessoa, p.razaoSocial, p.cpfCnpj, c.uf, c.cidade, p.bairro, p.logradouro, "
                               "p.numero FROM pessoas p LEFT JOIN cidades c ON c.codCidade = p.codCidade "
                               "WHERE p.tpCliente = 'S' AND COALESCE(p.idRota, 0) = 0 ORDER BY p.razaoSocial"))) {
        throw Exception(q.lastError().text());
    }
    UfrmClienteRota_Preencher(fdmClientes, q);
    // No route chosen: nobody, not the customers whose route reads 0.
    q.prepare(QStringLiteral("SELECT ordem, idPessoa, razaoSocial, cpfCnpj FROM pessoas WHERE idRota = :idRota "
                             "AND idRota > 0 ORDER BY ordem IS NULL, ordem, idPessoa"));
    q.bindValue(QStringLiteral(":idRota"), qMax<qint64>(IdRota(), 0));
    if (!q.exec()) {
        throw Exception(q.lastError().text());
    }
    UfrmClienteRota_Preencher(fdmRota, q);
    selecionar(grdClientes, fdmClientes, cliente);
    selecionar(grdRota, fdmRota, daRota);
}

// Common frame of the buttons: runs the change, then reloads the grids whether it worked or
// failed. `corpo` returns the customer to make current in the route grid, or 0 to keep what
// Atualizar restored. `ocupado` shows the wait cursor during the change.
void TfrmClienteRota::acao(const char *nome, bool ocupado, const std::function<qint64()> &corpo)
{
    Guard(nome, [&] {
        // The bodies dereference the shared connection without testing it, so they depend on this
        // check.
        TConexao *c = ConexaoCompartilhada();
        if (!c) {
            return;
        }
        if (ocupado) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
        qint64 manter = 0;
        try {
            manter = corpo();
        } catch (...) {
            // Override cursors are stacked, so each one set needs exactly one restore, on this
            // path as well as on the normal one.
            if (ocupado) {
                QApplication::restoreOverrideCursor();
            }
            // The reload shows what the database really holds after the failure; the error then
            // goes on to Guard.
            Atualizar();
            throw;
        }
        if (ocupado) {
            QApplication::restoreOverrideCursor();
        }
        Atualizar();
        if (manter > 0) {
            selecionar(grdRota, fdmRota, manter);
        }
    });
}

// Adds the current customer to the chosen route. Once assigned, that customer leaves the left
// grid, whose selection falls back to the first row.
void TfrmClienteRota::btnAdicionarClick()
{
    acao("btnAdicionarClick", false, [this]() -> qint64 {
        const qint64 id = atual(grdClientes, fdmClientes);
        if (id > 0) {
            TRota(*ConexaoCompartilhada(), IdRota()).Adicionar(id);
        }
        return 0;
    });
}

void TfrmClienteRota::btnAdicionarTodosClick()
{
    acao("btnAdicionarTodosClick", true, [this]() -> qint64 {
        // The keys come from the grid as last loaded, in its order, so a customer who became
        // available since then is not included.
        QList<qint64> ids;
        for (int i = 0; i < fdmClientes->rowCount(); ++i) {
            ids << fdmClientes->item(i, 0)->text().toLongLong();
        }
        if (!ids.isEmpty()) {
            TRota(*ConexaoCompartilhada(), IdRota()).AdicionarTodos(ids);
        }
        return 0;
    });
}

void TfrmClienteRota::btnRemoverClick()
{
    acao("btnRemoverClick", false, [this]() -> qint64 {
        const qint64 id = atual(grdRota, fdmRota);
        if (id > 0) {
            TRota(*ConexaoCompartilhada(), IdRota()).Remover(id);
        }
        return 0;
    });
}

// An empty route grid, which is also the case when no route is chosen, makes this do nothing but
// reload.
void TfrmClienteRota::btnRemoverTodosClick()
{
    acao("btnRemoverTodosClick", true, [this]() -> qint64 {
        if (fdmRota->rowCount() > 0) {
            TRota(*ConexaoCompartilhada(), IdRota()).RemoverTodos();
        }
        return 0;
    });
}

// Moves the current customer through TRota::Subir and returns the key, so the selection follows
// the customer to the new row and repeated clicks keep moving the same one.
void TfrmClienteRota::btnSubirClick()
{
    acao("btnSubirClick", true, [this]() -> qint64 {
        const qint64 id = atual(grdRota, fdmRota);
        if (id > 0) {
            TRota(*ConexaoCompartilhada(), IdRota()).Subir(id);
        }
        return id;
    });
}

void TfrmClienteRota::btnDescerClick()
{
    acao("btnDescerClick", true, [this]() -> qint64 {
        const qint64 id = atual(grdRota, fdmRota);
        if (id > 0) {
            TRota(*ConexaoCompartilhada(), IdRota()).Descer(id);
        }
        return id;
    });
}

// Escape closes the form whichever control has the focus; other keys are reported as not handled.
bool TfrmClienteRota::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    Q_UNUSED(focused);
    if (event->key() == Qt::Key_Escape) {
        Fechar();
        return true;
    }
    return false;
}
