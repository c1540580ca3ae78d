/*
 * Gathers chosen coupons into one grouping note. Period, client and product filter the coupon
 * list, and the current coupon fills the item grid. The choice lives as text in edtMovimentacao:
 * RegrasEnglobamento adds, removes and toggles ids in it, and MarcarLinhas paints the listed rows
 * from it. Changes of filter end in dtpInicioChange, which runs the query again. btnGerarNotaClick
 * turns the text into ids, asks for confirmation, has RegrasEnglobamento::Gerar write the note and
 * then resets the screen.
 */
#include "fiscal/ui/UfrmEmglobamento.h"

#include "core/CodedItems.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDBUtils.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/UlstAuxiliar.h"
#include "fiscal/RegrasEnglobamento.h"
#include "shell/UVariaveisGlobais.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QDialog>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

namespace UfrmEmglobamento_E = RegrasEnglobamento;

// Shared by the window and its message boxes.
const QString UfrmEmglobamento_Titulo = QStringLiteral("Englobamento");

// Runs one of the rules' queries, with its parameters bound, on the shared connection. A missing
// connection raises an exception here, so callers always get a query back and need a Guard around
// them.
QSqlQuery UfrmEmglobamento_Abrir(const UfrmEmglobamento_E::TConsulta &c)
{
    TConexao *conexao = ConexaoCompartilhada();
    if (!conexao) {
        throw Exception(QStringLiteral("Sem conexão com o banco de dados."));
    }
    return ExecBoundQuery(*conexao, c.Sql, c.Parametros, true);
}

// Replaces the rows of a model with those of the query. Values are taken by position, so the
// SELECT must give its columns in the order of the model's headers; columns beyond columnCount are
// ignored. The headers survive setRowCount(0).
void UfrmEmglobamento_Preencher(QStandardItemModel *m, QSqlQuery &q)
{
    m->setRowCount(0);
    while (q.next()) {
        QList<QStandardItem *> linha;
        for (int c = 0; c < m->columnCount(); ++c) {
            auto *it = new QStandardItem(q.value(c).toString());
            it->setEditable(false);
            linha << it;
        }
        // The model takes ownership of the items, which is why they are created without a parent.
        m->appendRow(linha);
    }
}

// Builds a read-only grid that selects one whole row at a time, so the current index stands for a
// record and not for a cell.
QTableView *UfrmEmglobamento_Grade(QWidget *pai, const char *nome, QStandardItemModel *m)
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

QPushButton *UfrmEmglobamento_Botao(QWidget *pai, const char *nome, const QString &texto)
{
    auto *b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    // Inside a dialog, an auto-default button could be pressed by Enter typed in a field.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Builds the filter line, the two grids and the footer, then connects the signals, and loads data
// last, when every widget the handlers read exists.
TfrmEmglobamento::TfrmEmglobamento()
{
    setWindowTitle(UfrmEmglobamento_Titulo);
    auto *corpo = new QWidget(this);
    auto *v = new QVBoxLayout(corpo);
    auto *filtro = new QGridLayout();
    dtpInicio = new QDateEdit(corpo);
    dtpInicio->setObjectName(QStringLiteral("dtpInicio"));
    dtpInicio->setCalendarPopup(true);
    dtpFim = new QDateEdit(corpo);
    dtpFim->setObjectName(QStringLiteral("dtpFim"));
    dtpFim->setCalendarPopup(true);
    auto *periodo = new QHBoxLayout();
    periodo->addWidget(new QLabel(QStringLiteral("Período de "), corpo));
    periodo->addWidget(dtpInicio);
    periodo->addWidget(new QLabel(QStringLiteral(" a "), corpo));
    periodo->addWidget(dtpFim);
    filtro->addLayout(periodo, 0, 0);
    edtSolicitante = new QLineEdit(corpo);
    edtSolicitante->setObjectName(QStringLiteral("edtSolicitante"));
    edtSolicitante->setReadOnly(true);
    btnSolicitante = UfrmEmglobamento_Botao(corpo, "btnSolicitante", QStringLiteral(". . ."));
    auto *cliente = new QHBoxLayout();
    cliente->addWidget(new QLabel(QStringLiteral("Cliente"), corpo));
    cliente->addWidget(edtSolicitante, 1);
    cliente->addWidget(btnSolicitante);
    filtro->addLayout(cliente, 0, 1);
    edtProduto = new QLineEdit(corpo);
    edtProduto->setObjectName(QStringLiteral("edtProduto"));
    edtProduto->setReadOnly(true);
    BitBtn2 = UfrmEmglobamento_Botao(corpo, "BitBtn2", QStringLiteral(". . ."));
    auto *produto = new QHBoxLayout();
    produto->addWidget(new QLabel(QStringLiteral("Produtos"), corpo));
    produto->addWidget(edtProduto, 1);
    produto->addWidget(BitBtn2);
    filtro->addLayout(produto, 0, 2);
    btnLimpar = UfrmEmglobamento_Botao(corpo, "btnLimpar", QStringLiteral("Limpar"));
    filtro->addWidget(btnLimpar, 0, 3);
    v->addLayout(filtro);

    // The seven columns fix how many values Preencher reads per row. Column 0 must stay the
    // coupon's id, because CupomAtual and MarcarLinhas read it from there.
    zqCupons = new QStandardItemModel(0, 7, this);
    zqCupons->setHorizontalHeaderLabels(
        {QStringLiteral("ID"), QStringLiteral("Dt. Movimentação"), QStringLiteral("Núm. NF"), QStringLiteral("Cliente"),
         QStringLiteral("Total Líquido"), QStringLiteral("Chave"), QStringLiteral("Tipo")});
    dbgCupons = UfrmEmglobamento_Grade(corpo, "dbgCupons", zqCupons);
    dbgCupons->setContextMenuPolicy(Qt::ActionsContextMenu);
    actIncluir = new QAction(QStringLiteral("Incluir"), dbgCupons);
    actIncluir->setObjectName(QStringLiteral("actIncluir"));
    actRemover = new QAction(QStringLiteral("Remover"), dbgCupons);
    actRemover->setObjectName(QStringLiteral("actRemover"));
    dbgCupons->addAction(actIncluir);
    dbgCupons->addAction(actRemover);
    v->addWidget(dbgCupons, 2);
    zqItensCupom = new QStandardItemModel(0, 6, this);
    zqItensCupom->setHorizontalHeaderLabels({QStringLiteral("Item"), QStringLiteral("Id. Produto"),
                                             QStringLiteral("Nome"), QStringLiteral("Qtde."),
                                             QStringLiteral("Valor Un."), QStringLiteral("Total")});
    dbgItens = UfrmEmglobamento_Grade(corpo, "dbgItens", zqItensCupom);
    v->addWidget(dbgItens, 1);

    auto *rodape = new QHBoxLayout();
    edtMovimentacao = new QLineEdit(corpo);
    edtMovimentacao->setObjectName(QStringLiteral("edtMovimentacao"));
    edtMovimentacao->setReadOnly(true);
    rodape->addWidget(new QLabel(QStringLiteral("Movimentações"), corpo));
    rodape->addWidget(edtMovimentacao, 2);
    cbNatop = new QComboBox(corpo);
    cbNatop->setObjectName(QStringLiteral("cbNatop"));
    rodape->addWidget(new QLabel(QStringLiteral("Natureza de Operação"), corpo));
    rodape->addWidget(cbNatop, 1);
    btnGerarNota = UfrmEmglobamento_Botao(corpo, "btnGerarNota", QStringLiteral("Gerar Nota"));
    btnSair = UfrmEmglobamento_Botao(corpo, "btnSair", QStringLiteral("Sair"));
    rodape->addWidget(btnGerarNota);
    rodape->addWidget(btnSair);
    v->addLayout(rodape);
    m_layout->addWidget(corpo, 1);

    // dtpInicioChange has no Guard of its own, so the date signals wrap it here. Both dates share
    // the one handler, which reads the whole filter each time.
    connect(dtpInicio, &QDateEdit::dateChanged, this,
            [this] { Guard("dtpInicioChange", [this] { dtpInicioChange(); }); });
    connect(dtpFim, &QDateEdit::dateChanged, this, [this] { Guard("dtpInicioChange", [this] { dtpInicioChange(); }); });
    connect(btnSolicitante, &QPushButton::clicked, this, [this] { btnSolicitanteClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(btnLimpar, &QPushButton::clicked, this, [this] { btnLimparClick(); });
    connect(dbgCupons, &QTableView::doubleClicked, this, [this] { dbgCuponsDblClick(); });
    connect(actIncluir, &QAction::triggered, this, [this] { actIncluirExecute(); });
    connect(actRemover, &QAction::triggered, this, [this] { actRemoverExecute(); });
    // setModel gives the view a new selection model, so this connection must come after the model
    // is set, and be made again if the model is ever replaced.
    connect(dbgCupons->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { Guard("dbgCuponsChange", [this] { CarregarItens(); }); });
    connect(btnGerarNota, &QPushButton::clicked, this, [this] { btnGerarNotaClick(); });
    connect(btnSair, &QPushButton::clicked, this, [this] { btnSairClick(); });

    Guard("FormCreate", [this] {
        if (TConexao *c = ConexaoCompartilhada()) {
            cbNatop->addItems(ListFromQuery(
                c->Db(), QStringLiteral("SELECT idNatOp, descricao FROM nat_op WHERE tipo = 'S' ORDER BY descricao"),
                QStringLiteral("idNatOp"), false, QString(), QStringLiteral("descricao")));
        }
        // A combo filled from empty selects its first item by itself. Clearing it makes the user
        // choose a nature, which btnGerarNotaClick checks through an index below 0.
        cbNatop->setCurrentIndex(-1);
        btnLimparClick();
    });
}

void TfrmEmglobamento::FormShow()
{
    // Adds the maximized flag and keeps the other window states.
    setWindowState(windowState() | Qt::WindowMaximized);
}

bool TfrmEmglobamento::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    Q_UNUSED(focused);
    if (event->key() == Qt::Key_Escape) {
        btnSairClick();
        return true;
    }
    return false;
}

// Queries the coupons for the current filter and refreshes everything that depends on them. An
// empty id string converts to 0: with sIdPessoa "42" the filter carries 42, and after Limpar it
// carries 0.
void TfrmEmglobamento::dtpInicioChange()
{
    UfrmEmglobamento_E::TFiltroCupons f;
    f.Inicio = dtpInicio->date();
    f.Fim = dtpFim->date();
    f.IdPessoa = sIdPessoa.toLongLong();
    f.IdProduto = sIdProduto.toLongLong();
    QSqlQuery q = UfrmEmglobamento_Abrir(UfrmEmglobamento_E::SqlCupons(f));
    UfrmEmglobamento_Preencher(zqCupons, q);
    // The rows have just been created again without format, so the marks of the coupons already
    // chosen must be put back.
    MarcarLinhas();
    if (zqCupons->rowCount() > 0) {
        dbgCupons->setCurrentIndex(zqCupons->index(0, 0));
    }
    // Making row 0 current already loads its items through the selection signal. This direct call
    // also covers an empty list, where no row becomes current and the previous coupon's items have
    // to go.
    CarregarItens();
}

void TfrmEmglobamento::CarregarItens()
{
    const qint64 id = CupomAtual();
    if (id <= 0) {
        zqItensCupom->setRowCount(0);
        return;
    }
    QSqlQuery q = UfrmEmglobamento_Abrir(UfrmEmglobamento_E::SqlItensCupom(id));
    UfrmEmglobamento_Preencher(zqItensCupom, q);
}

// Gives the id in column 0 of the current row, or 0 when no row is current. Callers take 0 as
// nothing to do.
qint64 TfrmEmglobamento::CupomAtual() const
{
    const QModelIndex i = dbgCupons->currentIndex();
    return i.isValid() ? zqCupons->item(i.row(), 0)->text().toLongLong() : 0;
}

// Repaints each listed row according to the selection text. It changes only the look and runs no
// query.
void TfrmEmglobamento::MarcarLinhas()
{
    const QString selecao = edtMovimentacao->text();
    for (int r = 0; r < zqCupons->rowCount(); ++r) {
        const bool escolhido = UfrmEmglobamento_E::Escolhido(selecao, zqCupons->item(r, 0)->text().toLongLong());
        for (int c = 0; c < zqCupons->columnCount(); ++c) {
            QStandardItem *it = zqCupons->item(r, c);
            QFont f = it->font();
            f.setBold(escolhido);
            it->setFont(f);
            // The empty brush gives an unchosen row the view's normal text colour again, needed
            // when a coupon leaves the selection.
            it->setForeground(escolhido ? QBrush(Qt::darkGreen) : QBrush());
        }
    }
}

// The one path for changing single choices. The text is set first because MarcarLinhas reads the
// selection back from the field.
void TfrmEmglobamento::SetSelecao(const QString &selecao)
{
    edtMovimentacao->setText(selecao);
    MarcarLinhas();
}

// Toggles the current coupon: a double click on one already chosen takes it out again.
void TfrmEmglobamento::dbgCuponsDblClick()
{
    Guard("dbgCuponsDblClick", [this] {
        if (const qint64 id = CupomAtual()) {
            SetSelecao(UfrmEmglobamento_E::Alternar(edtMovimentacao->text(), id));
        }
    });
}

void TfrmEmglobamento::actIncluirExecute()
{
    Guard("actIncluirExecute", [this] {
        if (const qint64 id = CupomAtual()) {
            SetSelecao(UfrmEmglobamento_E::Incluir(edtMovimentacao->text(), id));
        }
    });
}

void TfrmEmglobamento::actRemoverExecute()
{
    Guard("actRemoverExecute", [this] {
        if (const qint64 id = CupomAtual()) {
            SetSelecao(UfrmEmglobamento_E::Remover(edtMovimentacao->text(), id));
        }
    });
}

// Sets the client filter; an id of 0 or less means no client. The selection is emptied before the
// new query, so coupons chosen under the previous client are not carried into a note for this one.
void TfrmEmglobamento::EscolherCliente(qint64 idPessoa, const QString &razaoSocial)
{
    edtMovimentacao->clear();
    sIdPessoa = idPessoa > 0 ? QString::number(idPessoa) : QString();
    edtSolicitante->setText(idPessoa > 0 ? razaoSocial : QStringLiteral("Sem Cliente"));
    dtpInicioChange();
}

// Sets the product filter; an id of 0 or less means all products. Unlike a change of client, it
// keeps the selection, so chosen ids may be absent from the list and still go into the note.
void TfrmEmglobamento::EscolherProduto(qint64 idProduto, const QString &nome)
{
    sIdProduto = idProduto > 0 ? QString::number(idProduto) : QString();
    edtProduto->setText(idProduto > 0 ? nome : QStringLiteral("Todos"));
    dtpInicioChange();
}

void TfrmEmglobamento::btnSolicitanteClick()
{
    Guard("btnSolicitanteClick", [this] {
        TConexao *c = ConexaoCompartilhada();
        if (!c) {
            return;
        }
        TlstAuxiliar busca(this, *c);
        busca.setWindowTitle(QStringLiteral("Lista auxiliar de Clientes"));
        // The aliases are the field names read after the dialog closes, so renaming ID or Razão
        // Social here means changing the reads below too. The LEFT JOIN keeps clients without a
        // matching city in the list.
        busca.zrqAuxiliar->SetSQL(
            {QStringLiteral("SELECT p.idPessoa AS `ID`, p.razaoSocial AS `Razão Social`, p.cpfCnpj AS `CPF / CNPJ`, "
                            "p.rgIe AS `RG / IE`, c.uf AS `UF`, c.cidade AS `Cidade`, p.bairro AS `Bairro`, "
                            "p.logradouro AS `Logradouro`, p.numero AS `Número`, p.complemento AS `Complemento`, "
                            "p.cep AS `CEP`, p.tel AS `Telefone`, p.email AS `e-mail`"),
             QStringLiteral("FROM pessoas p LEFT JOIN cidades c ON c.codCidade = p.codCidade"),
             QStringLiteral("WHERE p.tpCliente = 'S' AND (p.idPessoa LIKE '%%' OR p.razaoSocial LIKE '%%' OR "
                            "p.cpfCnpj LIKE '%%' OR p.rgIe LIKE '%%' OR c.uf LIKE '%%' OR c.cidade LIKE '%%' OR "
                            "p.bairro LIKE '%%' OR p.logradouro LIKE '%%' OR p.numero LIKE '%%' OR p.complemento "
                            "LIKE '%%' OR p.cep LIKE '%%' OR p.tel LIKE '%%' OR p.email LIKE '%%')"),
             QStringLiteral("ORDER BY p.razaoSocial")});
        TDataSet *r = busca.zrqAuxiliar;
        // The ExecutarBusca hook, when set, stands in for the modal dialog.
        const int ok = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
        // A cancelled search, or an accepted one without a row, leaves the present filter and
        // selection as they are.
        if (ok != QDialog::Accepted || !r->Active() || r->IsEmpty()) {
            return;
        }
        EscolherCliente(r->FieldByName(QStringLiteral("ID"))->AsInt64(),
                        r->FieldByName(QStringLiteral("Razão Social"))->AsString());
    });
}

// Same course as the client search, over active products only. The Id. Produto and Nome aliases
// are read back by name, and the result goes to EscolherProduto.
void TfrmEmglobamento::BitBtn2Click()
{
    Guard("BitBtn2Click", [this] {
        TConexao *c = ConexaoCompartilhada();
        if (!c) {
            return;
        }
        TlstAuxiliar busca(this, *c);
        busca.setWindowTitle(QStringLiteral("Lista auxiliar de Produtos"));
        busca.zrqAuxiliar->SetSQL(
            {QStringLiteral("SELECT idProduto AS `Id. Produto`, nome AS `Nome`, un AS `Unid.`, valVenda AS `Preço`, "
                            "referencia AS `Referência`"),
             QStringLiteral("FROM produtos"),
             QStringLiteral("WHERE status = 'A' AND (idProduto LIKE '%%' OR nome LIKE '%%' OR un LIKE '%%' OR "
                            "valVenda LIKE '%%' OR referencia LIKE '%%')"),
             QStringLiteral("ORDER BY idProduto")});
        // The dataset belongs to the search dialog, so its fields must be read before busca goes
        // out of scope.
        TDataSet *r = busca.zrqAuxiliar;
        const int ok = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
        if (ok != QDialog::Accepted || !r->Active() || r->IsEmpty()) {
            return;
        }
        EscolherProduto(r->FieldByName(QStringLiteral("Id. Produto"))->AsInt64(),
                        r->FieldByName(QStringLiteral("Nome"))->AsString());
    });
}

// Puts the filter back to its defaults, empties the selection and lists the coupons again. The
// chosen nature of operation is left alone.
void TfrmEmglobamento::btnLimparClick()
{
    Guard("btnLimparClick", [this] {
        // With the signals blocked, setting the two dates does not start a query for each; the
        // single call at the end sees the complete new filter.
        const QSignalBlocker a(dtpInicio);
        const QSignalBlocker b(dtpFim);
        const QDate hoje = QDate::currentDate();
        // addMonths stops at the last day of a shorter month: on 31 March the period starts on 28
        // February, or on the 29th in a leap year.
        dtpInicio->setDate(hoje.addMonths(-1));
        dtpFim->setDate(hoje);
        sIdPessoa.clear();
        sIdProduto.clear();
        edtSolicitante->setText(QStringLiteral("Sem Cliente"));
        edtProduto->setText(QStringLiteral("Todos"));
        edtMovimentacao->clear();
        dtpInicioChange();
    });
}

// Collects the data, checks it, asks and then writes. Each early return leaves the filter and
// selection untouched, so the user can correct them and press again.
void TfrmEmglobamento::btnGerarNotaClick()
{
    Guard("btnGerarNotaClick", [this] {
        TConexao *c = ConexaoCompartilhada();
        if (!c || !PodeAgir(btnGerarNota)) {
            return;
        }
        UfrmEmglobamento_E::TEnglobamento d;
        // The note is made from the ids in the selection text and not from the rows now listed.
        d.Cupons = UfrmEmglobamento_E::Ids(edtMovimentacao->text());
        d.InfCpl = UfrmEmglobamento_E::TextoComplementar(*c, Empresa.CRT);
        if (d.Cupons.isEmpty()) {
            ShowMessageBox(QStringLiteral("Selecione pelo menos um cupom para gerar a nota."), UfrmEmglobamento_Titulo,
                           MsgFlags::Information);
            return;
        }
        if (cbNatop->currentIndex() < 0) {
            ShowMessageBox(QStringLiteral("Selecione uma Natureza de Operação"), UfrmEmglobamento_Titulo,
                           MsgFlags::Error);
            return;
        }
        if (ShowMessageBox(QStringLiteral("Deseja gerar uma Nota de englobamento dos cupons selecionados?"),
                           UfrmEmglobamento_Titulo, MsgFlags::Question) != MsgResult::Yes) {
            return;
        }
        // No chosen client goes as 0, from the empty string.
        d.IdPessoa = sIdPessoa.toLongLong();
        // The combo's text holds both code and description; BracketCode takes out the code.
        d.IdNatOp = BracketCode(cbNatop->currentText()).toLongLong();
        d.Inicio = dtpInicio->date();
        d.Fim = dtpFim->date();
        d.Agora = QDateTime::currentDateTime();
        QString erro;
        const bool gravado = ExecutarGravacao(
            c,
            [c, &d, &erro] {
                // A failure is turned into a false return for ExecutarGravacao, with its text kept
                // in erro. The message box thus waits until the write routine has returned.
                try {
                    UfrmEmglobamento_E::Gerar(*c, d);
                    return true;
                } catch (const std::exception &e) {
                    erro = QString::fromUtf8(e.what());
                    // The program's own exceptions carry their message as a QString, which is
                    // preferred to the bytes of what().
                    if (const auto *k = dynamic_cast<const Exception *>(&e)) {
                        erro = k->message();
                    }
                    return false;
                }
            },
            [] {}, true);
        if (!gravado) {
            // An empty erro means that Gerar raised no text of its own, so no box is shown here.
            if (!erro.isEmpty()) {
                ShowMessageBox(erro, UfrmEmglobamento_Titulo, MsgFlags::Error);
            }
            return;
        }
        ShowMessageBox(QStringLiteral("Movimentação de englobamento montada"), UfrmEmglobamento_Titulo,
                       MsgFlags::Information);
        // Clearing the selection keeps the same coupons from being sent again by another press,
        // and the new query shows the list as it stands after the write.
        btnLimparClick();
    });
}

// Reached from the Sair button and from Escape.
void TfrmEmglobamento::btnSairClick()
{
    Fechar();
}
