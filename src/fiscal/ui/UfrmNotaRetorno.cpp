/*
 * Shows the NF-e exits of a period in a grid and turns the current row into a stored return note.
 * The constructor builds the form, loads the entry natures and fills the grid through
 * AplicarFiltro, which runs again when either date changes. btnGerarRetornoClick reads the
 * remittance with the movement writer, completes it with its referenced documents, lets the
 * generator build the return and hands the result to the same writer to save. Those steps share
 * one unit of work, which has ended before the dialog closes and the new note is opened.
 */
#include "fiscal/ui/UfrmNotaRetorno.h"

#include "core/CodedItems.h"
#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/UMDI.h"
#include "fiscal/UGerarMovimentacaoRetorno.h"
#include "fiscal/uBloMovimentacao.h"
#include "fiscal/ui/UlstMovimentacaoNFe.h"
#include "shell/UVariaveisGlobais.h"
#include "shell/ui/UBaseForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>

namespace {

// Binds the values to the question marks by position, so their order must follow the SQL. A failed
// prepare or exec is raised as Exception with the database's text; a query that is returned has
// run and stands before its first row.
QSqlQuery UfrmNotaRetorno_Executar(TConexao &c, const QString &sql, const QVariantList &valores)
{
    QSqlQuery q(c.Db());
    // Set before prepare, because the policy does not reach a statement already prepared. Decimals
    // then arrive as strings, so the total goes into Currency without passing through a double.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.prepare(sql)) {
        throw Exception(SQLErrorText(q.lastError()));
    }
    for (const QVariant &v : valores) {
        q.addBindValue(v);
    }
    if (!q.exec()) {
        throw Exception(SQLErrorText(q.lastError()));
    }
    return q;
}

// The remittance's referenced documents, which the writer's Select leaves out.
void UfrmNotaRetorno_Referencias(TConexao &c, TMovimentacao &m, qint64 id)
{
    QSqlQuery q = UfrmNotaRetorno_Executar(
        c,
        QStringLiteral("SELECT tipo, refNFe, cUF, dtEmissao, CNPJ, modelo, serie, nNF, nECF, nCOO FROM "
                       "notas_referenciadas WHERE idMovimentacao = ? ORDER BY idNotasReferenciadas"),
        {id});
    while (q.next()) {
        auto *r = new TNotasReferenciadas;
        // A code IntToTipoNFRef does not know becomes nfrSemTipo instead of failing the whole
        // return. A NULL is read as 0 and takes the same path.
        r->Tipo = IntToTipoNFRef(q.value(0).toInt()).value_or(nfrSemTipo);
        r->RefNFe = q.value(1).toString();
        r->CUF = q.value(2).toInt();
        // A NULL date is not copied, so DtEmissao keeps the value a new TNotasReferenciadas has;
        // NULL in the other columns becomes 0 or an empty string.
        if (!q.value(3).isNull()) {
            r->DtEmissao = q.value(3).toDate();
        }
        r->CNPJ = q.value(4).toString();
        r->Modelo = q.value(5).toInt();
        r->Serie = q.value(6).toInt();
        r->NNF = q.value(7).toInt();
        r->NECF = q.value(8).toInt();
        r->NCOO = q.value(9).toInt();
        m.LstNFRef.Add(r);
    }
}

} // namespace

TfrmNotaRetorno::TfrmNotaRetorno(TConexao &conexao, QWidget *parent) : QDialog(parent), m_conexao(conexao)
{
    setObjectName(QStringLiteral("frmNotaRetorno"));
    setWindowTitle(QStringLiteral("Nota de Retorno"));
    auto *g = new QGridLayout(this);
    dtpInicio = new TDateEditEx(this);
    dtpInicio->setObjectName(QStringLiteral("dtpInicio"));
    dtpFim = new TDateEditEx(this);
    dtpFim->setObjectName(QStringLiteral("dtpFim"));
    const QDate hoje = QDate::currentDate();
    // The period starts as the whole current month: on 10 February 2024 it is 01/02 to 29/02. The
    // dates are set while dateChanged is still unconnected, since AplicarFiltro writes to a grid
    // that is only created further down.
    dtpInicio->SetDate(QDate(hoje.year(), hoje.month(), 1));
    dtpFim->SetDate(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    auto *periodo = new QHBoxLayout;
    periodo->addWidget(new QLabel(QStringLiteral("Período de: "), this));
    periodo->addWidget(dtpInicio);
    periodo->addWidget(new QLabel(QStringLiteral(" a "), this));
    periodo->addWidget(dtpFim);
    periodo->addStretch(1);
    g->addLayout(periodo, 0, 0, 1, 2);
    dbgRemessas = new QTableWidget(this);
    dbgRemessas->setObjectName(QStringLiteral("dbgRemessas"));
    dbgRemessas->setColumnCount(6);
    dbgRemessas->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("NF"), QStringLiteral("Data"),
                                            QStringLiteral("Destinatário"), QStringLiteral("UF"),
                                            QStringLiteral("Total")});
    dbgRemessas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgRemessas->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgRemessas->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgRemessas->setAlternatingRowColors(true);
    dbgRemessas->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    g->addWidget(dbgRemessas, 1, 0, 1, 2);
    cbNatOpRemessa = new QComboBox(this);
    cbNatOpRemessa->setObjectName(QStringLiteral("cbNatOpRemessa"));
    g->addWidget(new QLabel(QStringLiteral("Natureza de Operação de Retorno"), this), 2, 0, 1, 2);
    g->addWidget(cbNatOpRemessa, 3, 0, 1, 2);
    btnGerarRetorno = new QPushButton(QStringLiteral("Gerar Retorno"), this);
    btnGerarRetorno->setObjectName(QStringLiteral("btnGerarRetorno"));
    btnSair = new QPushButton(QStringLiteral("Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    btnSair->setToolTip(QStringLiteral("Cancelar e Sair"));
    g->addWidget(btnGerarRetorno, 4, 0);
    g->addWidget(btnSair, 4, 1);
    resize(820, 520);

    // The idNatOp goes into the item's text, from where BracketCode takes it back when the return
    // is generated. With no nature of type 'E' the current text is empty and the generator gets 0.
    cbNatOpRemessa->addItems(ListFromQuery(m_conexao.Db(),
                                           QStringLiteral("SELECT idNatOp, descricao FROM nat_op WHERE tipo = 'E' "
                                                          "ORDER BY descricao"),
                                           QStringLiteral("idNatOp"), false, QString(), QStringLiteral("descricao")));
    cbNatOpRemessa->setCurrentIndex(cbNatOpRemessa->count() > 0 ? 0 : -1);

    connect(dtpInicio, &QDateEdit::dateChanged, this,
            [this] { GuardHandler(this, "dtpInicioChange", [this] { AplicarFiltro(); }); });
    connect(dtpFim, &QDateEdit::dateChanged, this,
            [this] { GuardHandler(this, "dtpFimChange", [this] { AplicarFiltro(); }); });
    connect(btnGerarRetorno, &QPushButton::clicked, this, &TfrmNotaRetorno::btnGerarRetornoClick);
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
    AplicarFiltro();
}

// Both ends of the period count, and a start later than the end finds nothing. The grid then stays
// empty and IdAtual gives 0.
void TfrmNotaRetorno::AplicarFiltro()
{
    QSqlQuery q = UfrmNotaRetorno_Executar(
        m_conexao,
        QStringLiteral("SELECT idMovimentacao, numNF, dtMovimentacao, nomePessoa, uf, totalLiquido FROM movimentacao "
                       "WHERE modoMov = 'S' AND tpNota = 'NFe' AND dtMovimentacao BETWEEN ? AND ? "
                       "ORDER BY dtMovimentacao, idMovimentacao"),
        {dtpInicio->date(), dtpFim->date()});
    // Cleared only after the query has run: if it throws, the previous rows stay.
    dbgRemessas->setRowCount(0);
    while (q.next()) {
        const int r = dbgRemessas->rowCount();
        dbgRemessas->insertRow(r);
        // The order must match the header labels, and the id must stay first because IdAtual
        // parses it from column 0. A NULL total leaves the cell blank rather than showing zero.
        const QStringList textos{q.value(0).toString(),
                                 q.value(1).toString(),
                                 q.value(2).toDate().toString(QStringLiteral("dd/MM/yyyy")),
                                 q.value(3).toString(),
                                 q.value(4).toString(),
                                 q.value(5).isNull() ? QString()
                                                     : Currency::fromSql(q.value(5).toString()).toBrazilian(2)};
        for (int c = 0; c < textos.size(); ++c) {
            dbgRemessas->setItem(r, c, new QTableWidgetItem(textos.at(c)));
        }
    }
    if (dbgRemessas->rowCount() > 0) {
        dbgRemessas->setCurrentCell(0, 0);
    }
}

// Read back from the text of column 0. An empty grid has current row -1 and gives 0, as does text
// that is not a number.
qint64 TfrmNotaRetorno::IdAtual() const
{
    const int r = dbgRemessas->currentRow();
    return r >= 0 && dbgRemessas->item(r, 0) ? dbgRemessas->item(r, 0)->text().toLongLong() : 0;
}

void TfrmNotaRetorno::btnGerarRetornoClick()
{
    GuardHandler(this, "btnGerarRetornoClick", [this] {
        const qint64 id = IdAtual();
        if (id == 0) {
            ShowMessageBox(QStringLiteral("Selecione uma nota de remessa"), windowTitle(), MsgFlags::Information);
            return;
        }
        qint64 novo = 0;
        {
            TUnidadeTrabalho u(m_conexao);
            try {
                uBloMovimentacao::TMovimentacaoBlo blo(&m_conexao);
                TMovimentacao *remessa = blo.Select(id);
                UfrmNotaRetorno_Referencias(m_conexao, *remessa, id);
                TGerarMovimentacaoRetorno g(&m_conexao);
                const QString codigo = BracketCode(cbNatOpRemessa->currentText());
                g.IdNaturezaOperacao = codigo.isEmpty() ? 0 : codigo.toInt();
                g.SetRemessa(remessa);
                const TReturnBoolean r = g.Gerar();
                if (r.HasError) {
                    // Undone before the message box, so that the unit of work is not held open
                    // while the user reads. The dialog remains for another try.
                    u.Desfazer();
                    if (!r.Mensage.isEmpty()) {
                        ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
                    }
                    return;
                }
                // The writer that read the remittance now takes the return as its record. Type,
                // entry mode and purpose have to be given before Gravar.
                blo.SetRegistro(g.Retorno());
                blo.SetTipo(tnNFe);
                blo.SetModo(mmEntrada);
                blo.SetFinalidade(TFinNFe::Normal);
                const TReturnBoolean gr = blo.Gravar();
                if (gr.HasError) {
                    u.Desfazer();
                    ShowMessageBox(gr.Mensage, windowTitle(), MsgFlags::Error);
                    return;
                }
                novo = g.Retorno()->IdMovimentacao;
                u.Confirmar();
            } catch (const Exception &e) {
                // An Exception from reading, generating or saving ends like a reported error:
                // undone, shown, dialog left open.
                u.Desfazer();
                ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
                return;
            }
        }
        // Reached only after Confirmar, so a failed attempt leaves the id of an earlier success in
        // place.
        m_idRetorno = novo;
        TipoMovimentoAtual = QStringLiteral("E");
        // accept() closes the dialog but does not leave this handler: the note is opened before
        // exec() returns to its caller.
        accept();
        if (AbrirNota) {
            AbrirNota(novo);
            return;
        }
        // The entry note list, its own filter set, with the editor on the new note.
        MDI.CriaForm<TlstMovimentacaoNFe>();
        if (auto *lista = MDI.FormCriado<TlstMovimentacaoNFe>()) {
            lista->EditarNota(novo);
        }
    });
}
