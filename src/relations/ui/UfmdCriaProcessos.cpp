/*
 * Creates or edits a process and its items: TfmdCriaProcessos is the creation screen and
 * TfchCriaProcessos the record of one item opened from it. The items live in memory in m_edicao,
 * each under a key; the item record hands its changes back through GuardarItem, and the grid is
 * rebuilt from the edit. The process and its items reach the database together through gravar,
 * either on Ok or just before a history entry is added. A stored process is brought in by
 * Carregar; without that call the screen starts a new one.
 */
#include "relations/ui/UfmdCriaProcessos.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/UMDI.h"
#include "core/ui/UlstAuxiliar.h"
#include "relations/ProcessoEmEdicao.h"
#include "relations/UProcessos.h"
#include "relations/ui/TelasProcessos.h"
#include "relations/ui/UfrmInserirNoHistorico.h"
#include "shell/UVariaveisGlobais.h"
#include "shell/ui/UUCControls.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A null moment becomes empty text. The hour is on the 24-hour clock, so half past two in the
// afternoon ends in 14:30.
QString UfmdCriaProcessos_Momento(const QVariant &v)
{
    return v.isNull() ? QString() : v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
}

// The widget belongs to pai, which deletes it. Read-only still lets the operator select and copy
// the text.
QLineEdit *UfmdCriaProcessos_Leitura(QWidget *pai, const char *nome)
{
    auto *e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(true);
    return e;
}

} // namespace

// ---- TfmdCriaProcessos ----

TfmdCriaProcessos::TfmdCriaProcessos(bool rapida) : m_rapida(rapida)
{
    setObjectName(QStringLiteral("fmdCriaProcessos"));
    setWindowTitle(QStringLiteral("Ficha de Criação de Processos"));
    // The creator is the logged operator until Carregar replaces it with the one stored on the
    // process.
    m_idCriador = IdOperadorLogado.toLongLong();
    // Comes after setWindowTitle, because the title is passed on here.
    m_processos = std::make_unique<TProcessos>(TelasProcessos_Conexao(), m_idCriador, windowTitle());
    m_edicao = std::make_unique<TProcessoEmEdicao>();

    auto *conteudo = new QWidget(this);
    auto *v = new QVBoxLayout(conteudo);
    v->setContentsMargins(0, 0, 0, 0);
    auto *mestre = new QGridLayout;
    int coluna = 0;
    // Lays the fields out four to a band, the label in one grid row and the widget in the next.
    // coluna counts the cells used so far: the sector comes fifth, with coluna at 4, and lands in
    // rows 2 and 3 of column 0; the description, at 6 with width 2, takes columns 2 and 3 and
    // moves the count to 8, where the client starts a new band. A wide field is not wrapped, so
    // its width must fit in what is left of its band.
    const auto campo = [&](const QString &rotulo, QWidget *w, int largura = 1) {
        mestre->addWidget(new QLabel(rotulo, conteudo), (coluna / 4) * 2, coluna % 4);
        mestre->addWidget(w, (coluna / 4) * 2 + 1, coluna % 4, 1, largura);
        coluna += largura;
    };
    DBENumReg = UfmdCriaProcessos_Leitura(conteudo, "DBENumReg");
    edtCriador = UfmdCriaProcessos_Leitura(conteudo, "edtCriador");
    edtAbertura = UfmdCriaProcessos_Leitura(conteudo, "edtAbertura");
    edtEncerramento = UfmdCriaProcessos_Leitura(conteudo, "edtEncerramento");
    campo(QStringLiteral("Registro Nº"), DBENumReg);
    campo(QStringLiteral("Criador"), edtCriador);
    campo(QStringLiteral("Abertura"), edtAbertura);
    campo(QStringLiteral("Encerramento"), edtEncerramento);
    cbSetor = new QComboBox(conteudo);
    cbSetor->setObjectName(QStringLiteral("cbSetor"));
    campo(QStringLiteral("Setor (S)"), cbSetor);
    auto *dono = new QWidget(conteudo);
    auto *ld = new QHBoxLayout(dono);
    ld->setContentsMargins(0, 0, 0, 0);
    cbProprietario = new QComboBox(dono);
    cbProprietario->setObjectName(QStringLiteral("cbProprietario"));
    btnProprietario = new QPushButton(QStringLiteral(". . ."), dono);
    btnProprietario->setObjectName(QStringLiteral("btnProprietario"));
    btnProprietario->setAutoDefault(false);
    ld->addWidget(cbProprietario, 1);
    ld->addWidget(btnProprietario);
    campo(QStringLiteral("Proprietário (P)"), dono);
    edtDescricao = new QLineEdit(conteudo);
    edtDescricao->setObjectName(QStringLiteral("edtDescricao"));
    edtDescricao->setMaxLength(100);
    campo(QStringLiteral("Descrição (D)"), edtDescricao, 2);
    auto *cli = new QWidget(conteudo);
    auto *lc = new QHBoxLayout(cli);
    lc->setContentsMargins(0, 0, 0, 0);
    edtCliente = UfmdCriaProcessos_Leitura(cli, "edtCliente");
    btnCliente = new QPushButton(QStringLiteral(". . ."), cli);
    btnCliente->setObjectName(QStringLiteral("btnCliente"));
    btnCliente->setAutoDefault(false);
    lc->addWidget(edtCliente, 1);
    lc->addWidget(btnCliente);
    campo(QStringLiteral("Cliente (C)"), cli, 2);
    v->addLayout(mestre);

    fdmItens = new QStandardItemModel(0, 3, this);
    fdmItens->setHorizontalHeaderLabels(
        {QStringLiteral("Item"), QStringLiteral("Conclusão"), QStringLiteral("Descrição")});
    dbgItens = new QTableView(conteudo);
    dbgItens->setObjectName(QStringLiteral("dbgItens"));
    dbgItens->setModel(fdmItens);
    PrepararGrade(dbgItens);
    dbgHistorico = TelasProcessos_GradeHistorico(conteudo, this, fdmHistorico);
    PrepararGrade(dbgHistorico);
    dbtArquivo = TelasProcessos_BotaoArquivo(conteudo);
    btnInserirHistorico = new QPushButton(QStringLiteral("Inserir no Histórico (I)"), conteudo);
    btnInserirHistorico->setObjectName(QStringLiteral("btnInserirHistorico"));
    btnInserirHistorico->setAutoDefault(false);
    auto *historico = new QWidget(conteudo);
    auto *lh = new QVBoxLayout(historico);
    lh->setContentsMargins(0, 0, 0, 0);
    lh->addWidget(new QLabel(QStringLiteral("Histórico"), historico));
    lh->addWidget(dbgHistorico, 1);
    lh->addWidget(dbtArquivo);
    lh->addWidget(btnInserirHistorico);
    auto *areas = new QSplitter(Qt::Horizontal, conteudo);
    areas->addWidget(dbgItens);
    areas->addWidget(historico);
    v->addWidget(areas, 1);
    MontarTela(conteudo, TBarra::MestreDetalhe);
    BtnPrint->hide();

    // Sectors, then the owners of the chosen one.
    cbSetor->addItem(QStringLiteral("Todos"), qint64(0));
    QSqlQuery s = TelasProcessos_Abrir(QStringLiteral("SELECT idSetor, nome FROM setores ORDER BY nome"));
    while (s.next()) {
        cbSetor->addItem(QStringLiteral("[%1] %2").arg(s.value(0).toString(), s.value(1).toString()),
                         s.value(0).toLongLong());
    }
    // The sector's change signal is not connected yet, so filling that list has loaded no owners.
    // The 0 leaves the choice on the automatic one.
    carregarProprietarios(0);
    QSqlQuery c = TelasProcessos_Abrir(QStringLiteral("SELECT login FROM acesso_operadores WHERE idOperador = :id"),
                                       {{QStringLiteral(":id"), m_idCriador}});
    edtCriador->setText(c.next() ? c.value(0).toString() : QString());

    // textEdited fires for typing and not for setText, so the correction does not call itself
    // again. setText moves the cursor to the end, hence the saved position: a letter typed in the
    // middle of the text would otherwise send the next one to its end.
    connect(edtDescricao, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (t != t.toUpper()) {
            const int p = edtDescricao->cursorPosition();
            edtDescricao->setText(t.toUpper());
            edtDescricao->setCursorPosition(p);
        }
    });
    // The owner already chosen is passed on, so the choice survives the change if the new sector
    // offers that operator too.
    connect(cbSetor, &QComboBox::currentIndexChanged, this, [this] {
        Guard("cbSetorChange", [this] { carregarProprietarios(cbProprietario->currentData().toLongLong()); });
    });
    // Ties a button to a member function and gives Protegido the handler's name as text. The name
    // is typed by hand, so it has to follow a renamed handler.
    const auto ligar = [this](QPushButton *b, const char *nome, void (TfmdCriaProcessos::*m)()) {
        connect(b, &QPushButton::clicked, this, Protegido(this, nome, [this, m] { (this->*m)(); }));
    };
    ligar(BtnAdd, "BtnAddClick", &TfmdCriaProcessos::BtnAddClick);
    ligar(BtnEdit, "BtnEditClick", &TfmdCriaProcessos::BtnEditClick);
    ligar(BtnDelete, "BtnDeleteClick", &TfmdCriaProcessos::BtnDeleteClick);
    ligar(BtnLocalizar, "BtnLocalizarClick", &TfmdCriaProcessos::BtnLocalizarClick);
    ligar(BtnOk, "BtnOkClick", &TfmdCriaProcessos::BtnOkClick);
    ligar(BtnCancel, "BtnCancelClick", &TfmdCriaProcessos::BtnCancelClick);
    ligar(btnInserirHistorico, "btnInserirHistoricoClick", &TfmdCriaProcessos::btnInserirHistoricoClick);
    ligar(btnProprietario, "btnProprietarioClick", &TfmdCriaProcessos::btnProprietarioClick);
    ligar(btnCliente, "btnClienteClick", &TfmdCriaProcessos::btnClienteClick);
    ligar(dbtArquivo, "dbtArquivoClick", &TfmdCriaProcessos::dbtArquivoClick);
    connect(dbgItens, &QTableView::doubleClicked, this, [this] { Pressionar(BtnEdit); });
    // Tied to the selection model the grid has at this moment. Setting another model on the grid
    // would replace it and leave this connection behind, so fdmHistorico must be refilled, not
    // exchanged.
    connect(dbgHistorico->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        const int l = dbgHistorico->currentIndex().row();
        const QString nome = l >= 0 ? fdmHistorico->item(l, 3)->text() : QString();
        // The button wears the file name of the current history row, taken from column 3. It is
        // enabled only when the row has a file and the rights allow it; with no UCControls object
        // the rights do not restrict it.
        dbtArquivo->setText(nome);
        dbtArquivo->setEnabled(!nome.isEmpty() &&
                               (!UCControls() || UCControls()->Permitido(QStringLiteral("dbtArquivo"))));
    });
}

TfmdCriaProcessos::~TfmdCriaProcessos() = default;

void TfmdCriaProcessos::FormShow()
{
    btnProprietario->setFocus(Qt::OtherFocusReason);
}

// Refills the owners for the chosen sector and selects manter again if it is still offered. If
// operator 7 belongs to sector 3 but not to 4, changing to 3 keeps 7, while changing to 4 falls
// back to "Automático", whose data is 0. An owner not found (-1) and the automatic one (0) both
// end on that first entry.
void TfmdCriaProcessos::carregarProprietarios(qint64 manter)
{
    // Clearing and refilling pass through several current entries; listeners would otherwise be
    // told of each one.
    const QSignalBlocker bloqueio(cbProprietario);
    cbProprietario->clear();
    cbProprietario->addItem(QStringLiteral("Automático"), qint64(0));
    const qint64 setor = cbSetor->currentData().toLongLong();
    QSqlQuery q = TelasProcessos_Abrir(
        QStringLiteral("SELECT o.idOperador, o.nomeExibicao FROM acesso_operadores o WHERE o.tipo = 'U' AND "
                       "o.status = 0 AND (:setor = 0 OR EXISTS (SELECT 1 FROM setores_por_operador so WHERE "
                       "so.idOperador = o.idOperador AND so.idSetor = :setor2)) ORDER BY o.nomeExibicao"),
        {{QStringLiteral(":setor"), setor}, {QStringLiteral(":setor2"), setor}});
    while (q.next()) {
        cbProprietario->addItem(q.value(1).toString(), q.value(0).toLongLong());
    }
    const int i = cbProprietario->findData(manter);
    cbProprietario->setCurrentIndex(i > 0 ? i : 0);
}

// Throws before touching any state when the process does not exist, so a failed lookup leaves the
// screen as it was. After that the order matters: m_id is set before the history is read, the
// sector before its owners, and the edit is loaded before the item grid that is built from it.
void TfmdCriaProcessos::Carregar(qint64 idProcesso)
{
    // The sector shown is derived from the owner: for one who belongs to sectors 5 and 2 the
    // subquery gives 2, the lowest. Both moment expressions go in through a single arg() call, so
    // a percent mark inside the first is not taken for the place of the second.
    QSqlQuery q = TelasProcessos_Abrir(
        QStringLiteral("SELECT pr.idProcesso, pr.idCriador, pr.idCliente, pr.idProprietario, pr.descricao, "
                       "cr.login, %1 AS abertura, %2 AS encerramento, p.razaoSocial, "
                       "(SELECT so.idSetor FROM setores_por_operador so WHERE so.idOperador = pr.idProprietario "
                       "ORDER BY so.idSetor LIMIT 1) FROM processos pr "
                       "LEFT JOIN acesso_operadores cr ON cr.idOperador = pr.idCriador "
                       "LEFT JOIN pessoas p ON p.idPessoa = pr.idCliente WHERE pr.idProcesso = :id")
            .arg(TProcessos::SqlAbertura(), TProcessos::SqlEncerramento()),
        {{QStringLiteral(":id"), idProcesso}});
    if (!q.next()) {
        throw Exception(QStringLiteral("O processo %1 não foi encontrado.").arg(idProcesso));
    }
    m_id = idProcesso;
    m_existente = true;
    // Saving keeps this creator, even when another operator is the one editing.
    m_idCriador = q.value(1).toLongLong();
    m_idCliente = q.value(2).toLongLong();
    DBENumReg->setText(QString::number(m_id));
    edtCriador->setText(q.value(5).toString());
    edtAbertura->setText(UfmdCriaProcessos_Momento(q.value(6)));
    edtEncerramento->setText(UfmdCriaProcessos_Momento(q.value(7)));
    edtCliente->setText(q.value(8).toString());
    edtDescricao->setText(q.value(4).toString());
    {
        // Without the blocker the new sector would first reload the owners around the previous
        // choice. The call after this block loads them once, with the process's own owner.
        const QSignalBlocker bloqueio(cbSetor);
        const int s = cbSetor->findData(q.value(9).toLongLong());
        cbSetor->setCurrentIndex(s > 0 ? s : 0);
    }
    carregarProprietarios(q.value(3).toLongLong());
    m_edicao->Carregar(TelasProcessos_Conexao(), m_id);
    CarregarItens();
    CarregarHistorico();
}

// Gives the key kept under Qt::UserRole in the first cell of the current row, or 0 when no row is
// current. The key, not the item number shown in that cell, is what the edit's methods take.
qint64 TfmdCriaProcessos::ItemAtual() const
{
    const int l = dbgItens->currentIndex().row();
    return l >= 0 && l < fdmItens->rowCount() ? fdmItens->item(l, 0)->data(Qt::UserRole).toLongLong() : 0;
}

// Rebuilds the grid from the edit and puts the cursor on the row with key atual. Without a key it
// keeps the current row, which has to be read before the rows are removed. When that key is no
// longer there, as after a deletion, the last row is chosen.
void TfmdCriaProcessos::CarregarItens(qint64 atual)
{
    if (atual <= 0) {
        atual = ItemAtual();
    }
    fdmItens->removeRows(0, fdmItens->rowCount());
    QList<TItemProcessoEdicao> itens = m_edicao->Itens();
    // Sorts a copy, so the edit keeps its own order; items with equal numbers stay in the order
    // the edit gave them.
    std::stable_sort(itens.begin(), itens.end(),
                     [](const TItemProcessoEdicao &x, const TItemProcessoEdicao &y) { return x.idItem < y.idItem; });
    int linha = -1;
    for (const TItemProcessoEdicao &i : itens) {
        // simplified() turns line breaks and runs of blanks into single spaces, so a description
        // of several lines fits in one cell. The full text stays in the edit.
        QList<QStandardItem *> l{TelasProcessos_Celula(TProcessos::NumeroItem(i.idItem)),
                                 TelasProcessos_Celula(UfmdCriaProcessos_Momento(i.conclusao)),
                                 TelasProcessos_Celula(i.descricao.simplified())};
        l[0]->setData(i.chave, Qt::UserRole);
        if (i.chave == atual) {
            linha = fdmItens->rowCount();
        }
        fdmItens->appendRow(l);
    }
    if (fdmItens->rowCount() > 0) {
        dbgItens->setCurrentIndex(fdmItens->index(linha >= 0 ? linha : fdmItens->rowCount() - 1, 0));
    }
}

// Null when the edit has no item with this key. The pointer comes from the edit, so read it at
// once and do not keep it across a change of the items.
const TItemProcessoEdicao *TfmdCriaProcessos::Item(qint64 chave) const
{
    return m_edicao->Item(chave);
}

// Returns the key the edit answers with, which for a new item is the one it has just received. A
// result of 0 or less means that the item is gone; the grid then keeps its current row if it can.
qint64 TfmdCriaProcessos::GuardarItem(const TItemProcessoEdicao &item)
{
    const qint64 chave = m_edicao->GuardarItem(item);
    CarregarItens(chave);
    return chave;
}

void TfmdCriaProcessos::CarregarHistorico()
{
    TelasProcessos_CarregarHistorico(fdmHistorico, dbgHistorico, dbtArquivo, UCControls(), m_id);
    // A process not yet stored has no row to read the moments from, so the two boxes stay as they
    // are.
    if (m_id <= 0) {
        return;
    }
    // The derived moments follow the history.
    QSqlQuery m = TelasProcessos_Abrir(QStringLiteral("SELECT %1, %2 FROM processos pr WHERE pr.idProcesso = :id")
                                           .arg(TProcessos::SqlAbertura(), TProcessos::SqlEncerramento()),
                                       {{QStringLiteral(":id"), m_id}});
    if (m.next()) {
        edtAbertura->setText(UfmdCriaProcessos_Momento(m.value(0)));
        edtEncerramento->setText(UfmdCriaProcessos_Momento(m.value(1)));
    }
}

// Writes the process and its items and returns false when the unit did not go through. With
// distribuir set, a process left on "Automático" is given an owner by DistribuirProcesso for the
// chosen sector; without it the owner stays at 0 for a later save to settle. An exception passes
// on to the caller.
bool TfmdCriaProcessos::gravar(bool distribuir)
{
    TConexao &c = TelasProcessos_Conexao();
    TMestreProcessoEdicao mestre;
    mestre.idCriador = m_idCriador;
    mestre.idCliente = m_idCliente;
    mestre.idProprietario = cbProprietario->currentData().toLongLong();
    // Upper-cased again because text set from code, as Carregar does, does not pass through the
    // textEdited handler.
    mestre.descricao = edtDescricao->text().toUpper();
    const qint64 setor = cbSetor->currentData().toLongLong();
    qint64 gravado = 0;
    // One short unit: the owner's choice, the process, its items and the creation entry reach the
    // server together at its commit, or nothing does.
    if (!ExecutarGravacao(
            &c,
            [&] {
                if (distribuir && mestre.idProprietario <= 0) {
                    mestre.idProprietario = m_processos->DistribuirProcesso(setor).idOperador;
                }
                gravado = m_edicao->Gravar(c, *m_processos, mestre);
                return true;
            },
            {}, true)) {
        return false;
    }
    // Taken over only after the unit has succeeded, so a failed save of a new process does not
    // leave the screen with a number that was never stored.
    m_id = gravado;
    DBENumReg->setText(QString::number(m_id));
    return true;
}

// The key 0 asks for a blank record. The cast gives null when no such form comes back from Abrir,
// and nothing is prepared then.
void TfmdCriaProcessos::BtnAddClick()
{
    if (!TelasProcessos_PodeAgir(*this, BtnAdd, QStringLiteral("inserir"))) {
        return;
    }
    if (auto *f = qobject_cast<TfchCriaProcessos *>(TFormClass::Of<TfchCriaProcessos>().Abrir())) {
        f->Preparar(this, 0);
    }
}

// Hands over the item's key, not its data; the record reads the item from this screen's edit in
// Preparar.
void TfmdCriaProcessos::BtnEditClick()
{
    if (!TelasProcessos_PodeAgir(*this, BtnEdit, QStringLiteral("editar"))) {
        return;
    }
    const qint64 item = ItemAtual();
    if (!TelasProcessos_HaRegistro(item)) {
        return;
    }
    if (auto *f = qobject_cast<TfchCriaProcessos *>(TFormClass::Of<TfchCriaProcessos>().Abrir())) {
        f->Preparar(this, item);
    }
}

void TfmdCriaProcessos::BtnDeleteClick()
{
    if (!TelasProcessos_PodeAgir(*this, BtnDelete, QStringLiteral("Apagar"))) {
        return;
    }
    const qint64 item = ItemAtual();
    if (!TelasProcessos_ConfirmarApagar(item)) {
        return;
    }
    // Deleted from the edit; from the database at Salvar. Its number is not given again.
    m_edicao->ApagarItem(item);
    // The grid still stands on the deleted item here, so its key is looked for, not found, and the
    // cursor goes to the last row.
    CarregarItens();
}

// Runs a search and returns the first column of the chosen row as text, so the id or key must come
// first in each query that goes through here. Cancelling or an empty list gives empty text, which
// the callers turn into 0. The caller owns the dialog and can still read other columns of the row
// afterwards.
QString TfmdCriaProcessos::buscar(TlstAuxiliar &busca)
{
    const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
    TDataSet *z = busca.zrqAuxiliar;
    if (r != QDialog::Accepted || !z->Active() || z->IsEmpty()) {
        return QString();
    }
    return z->Fields(0)->AsString();
}

void TfmdCriaProcessos::BtnLocalizarClick()
{
    const QList<TItemProcessoEdicao> &itens = m_edicao->Itens();
    if (itens.isEmpty()) {
        return;
    }
    // The items as edited here (some not yet stored), as rows of bound values; each cast to a
    // type of known length, which the driver needs to read a bound value back.
    QStringList linhas;
    // Each item becomes one SELECT with its own three parameters: the first uses :c0, :n0 and :d0,
    // the second :c1, :n1 and :d1. The loop that sets the values must count in the same way.
    for (qsizetype k = 0; k < itens.size(); ++k) {
        linhas << QStringLiteral("SELECT CAST(:c%1 AS SIGNED) AS chave, CAST(:n%1 AS CHAR(10)) AS `Item`, "
                                 "CAST(:d%1 AS CHAR(16383)) AS `Descrição`")
                      .arg(k);
    }
    TlstAuxiliar busca(this, TelasProcessos_Conexao());
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de Clientes"));
    busca.zrqAuxiliar->SetSQL(QStringList{QStringLiteral("SELECT i.chave, i.`Item`, i.`Descrição` FROM ("),
                                          linhas.join(QStringLiteral(" UNION ALL ")),
                                          QStringLiteral(") i WHERE (i.`Item` LIKE '%%' OR i.`Descrição` LIKE '%%')"),
                                          QStringLiteral("ORDER BY i.`Item`")});
    for (qsizetype k = 0; k < itens.size(); ++k) {
        busca.zrqAuxiliar->SetParam(QStringLiteral("c%1").arg(k), itens[k].chave);
        busca.zrqAuxiliar->SetParam(QStringLiteral("n%1").arg(k), TProcessos::NumeroItem(itens[k].idItem));
        busca.zrqAuxiliar->SetParam(QStringLiteral("d%1").arg(k), itens[k].descricao);
    }
    // The key has to be in the query because buscar returns it, but it means nothing to the
    // operator.
    busca.SetOcultarCampo(QStringLiteral("chave"));
    // A cancelled search gives 0, which is no item's key, so the loop below leaves the cursor
    // where it is.
    const qint64 escolhido = buscar(busca).toLongLong();
    for (int l = 0; l < fdmItens->rowCount(); ++l) {
        if (fdmItens->item(l, 0)->data(Qt::UserRole).toLongLong() == escolhido) {
            dbgItens->setCurrentIndex(fdmItens->index(l, 0));
        }
    }
}

// Saves first because a history entry needs a stored process to belong to. The save is made
// without distribution: an automatic owner is not drawn yet, and that waits for Ok.
void TfmdCriaProcessos::btnInserirHistoricoClick()
{
    // The process is written (with its creation entry) and committed first, so the dialog
    // holds no lock while it is open; its entry is committed on its own.
    if (!PodeAgir(btnInserirHistorico) || !gravar(false)) {
        return;
    }
    TConexao &c = TelasProcessos_Conexao();
    // The stored rows now stand for the edit (new items got their row keys).
    m_edicao->Carregar(c, m_id);
    CarregarItens();
    const qint64 id = m_id;
    // The dialog's own result is what the unit returns, so the dialog decides whether its entry is
    // kept.
    ExecutarGravacao(
        &c,
        [this, id] {
            // InserirNoHistorico, when set, stands in for the real dialog and must take the same
            // three arguments.
            const auto dialogo = InserirNoHistorico ? InserirNoHistorico : TfrmInserirNoHistorico::Executar;
            return dialogo(this, *m_processos, id);
        },
        {}, true);
    // Runs whatever the dialog returned, since the save before it may itself have added the
    // creation entry and changed the derived moments.
    CarregarHistorico();
}

void TfmdCriaProcessos::BtnOkClick()
{
    if (!PodeAgir(BtnOk)) {
        return;
    }
    BtnOk->setFocus(Qt::OtherFocusReason);
    // Checked before any unit is opened: a process without items is not saved from this button.
    if (!m_edicao->TemItens()) {
        ShowMessageBox(QStringLiteral("Adicione um Processo!"), windowTitle(), MsgFlags::Error);
        return;
    }
    // gravar may return false or throw; in both cases the screen must stay open, so Fechar stands
    // after the whole block.
    try {
        if (!gravar(true)) {
            return;
        }
    } catch (const Exception &e) {
        // Nothing was written; the screen stays with what was typed and its items.
        ShowMessageBox(QStringLiteral("TfmdCriaProcessos.BtnOkClick\r") + e.message(), windowTitle(), MsgFlags::Error);
        return;
    }
    Fechar();
}

// Asks only for a process that came in through Carregar; otherwise the screen closes at once and
// the items held in the edit are dropped. Any answer but No closes it.
void TfmdCriaProcessos::BtnCancelClick()
{
    if (m_existente && ShowMessageBox(QStringLiteral("Deseja sair sem salvar as alterações?"), windowTitle(),
                                      MsgFlags::Question) == MsgResult::No) {
        return;
    }
    Fechar();
}

// Chooses the owner from a list with one line per operator and sector: an operator in two sectors
// appears twice, and the line picked also decides the sector shown on the screen.
void TfmdCriaProcessos::btnProprietarioClick()
{
    TlstAuxiliar busca(this, TelasProcessos_Conexao());
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de Responsáveis"));
    const qint64 setor = cbSetor->currentData().toLongLong();
    busca.zrqAuxiliar->SetSQL(QStringList{
        QStringLiteral("SELECT o.idOperador AS `ID`, o.nomeExibicao AS `Funcionário`, o.login AS `Usuário`,"),
        QStringLiteral("  so.idSetor AS `Cód. Setor`, s.nome AS `Setor`"),
        QStringLiteral("FROM acesso_operadores o LEFT JOIN setores_por_operador so ON so.idOperador = o.idOperador"),
        QStringLiteral("  LEFT JOIN setores s ON s.idSetor = so.idSetor"),
        QStringLiteral("WHERE o.tipo = 'U' AND o.status = 0") +
            (setor > 0 ? QStringLiteral(" AND so.idSetor = :idSetor") : QString()),
        QStringLiteral("  AND (o.idOperador LIKE '%%' OR o.nomeExibicao LIKE '%%' OR o.login LIKE '%%'"),
        QStringLiteral("  OR s.nome LIKE '%%')"), QStringLiteral("ORDER BY o.idOperador")});
    // The parameter is set under the same condition that puts :idSetor into the SQL; the two must
    // stay together.
    if (setor > 0) {
        busca.zrqAuxiliar->SetParam(QStringLiteral("idSetor"), setor);
    }
    const qint64 id = buscar(busca).toLongLong();
    if (id <= 0) {
        return;
    }
    const qint64 setorDono = busca.zrqAuxiliar->FieldByName(QStringLiteral("Cód. Setor"))->AsString().toLongLong();
    {
        // The sector is changed silently, because its handler would reload the owners around the
        // old choice; the call after this block does it with the operator just picked.
        const QSignalBlocker bloqueio(cbSetor);
        const int s = cbSetor->findData(setorDono);
        cbSetor->setCurrentIndex(s > 0 ? s : 0);
    }
    carregarProprietarios(id);
}

// Only people marked as clients are offered. The choice is held in m_idCliente and in the box
// until gravar writes it; a cancelled search keeps the former client.
void TfmdCriaProcessos::btnClienteClick()
{
    TlstAuxiliar busca(this, TelasProcessos_Conexao());
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de Clientes"));
    busca.zrqAuxiliar->SetSQL(QStringList{
        QStringLiteral("SELECT p.idPessoa AS `ID`, p.tipo AS `Tipo`, p.razaoSocial AS `Razão Social`,"),
        QStringLiteral("  p.nomeFantasia AS `Nome Fantasia`, p.cpfCnpj AS `CPF / CNPJ`, p.rgIe AS `RG / IE`,"),
        QStringLiteral("  c.uf AS `UF`, c.cidade AS `Cidade`, p.bairro AS `Bairro`, p.logradouro AS `Logradouro`,"),
        QStringLiteral("  p.numero AS `Número`, p.complemento AS `Complemento`, p.cep AS `cep`"),
        QStringLiteral("FROM pessoas p LEFT JOIN cidades c ON c.codCidade = p.codCidade"),
        QStringLiteral(
            "WHERE p.tpCliente = 'S' AND (p.idPessoa LIKE '%%' OR p.tipo LIKE '%%' OR p.razaoSocial LIKE '%%'"),
        QStringLiteral("  OR p.nomeFantasia LIKE '%%' OR p.cpfCnpj LIKE '%%' OR p.rgIe LIKE '%%' OR c.uf LIKE '%%'"),
        QStringLiteral("  OR c.cidade LIKE '%%' OR p.bairro LIKE '%%' OR p.logradouro LIKE '%%' OR p.numero LIKE '%%'"),
        QStringLiteral("  OR p.complemento LIKE '%%' OR p.cep LIKE '%%')"), QStringLiteral("ORDER BY p.razaoSocial")});
    const qint64 id = buscar(busca).toLongLong();
    if (id <= 0) {
        return;
    }
    m_idCliente = id;
    edtCliente->setText(busca.zrqAuxiliar->FieldByName(QStringLiteral("Razão Social"))->AsString());
    BtnAdd->setFocus(Qt::OtherFocusReason);
}

void TfmdCriaProcessos::dbtArquivoClick()
{
    const int l = dbgHistorico->currentIndex().row();
    if (l < 0 || l >= fdmHistorico->rowCount()) {
        return;
    }
    // The first cell of a history row carries the entry's key, and the file is fetched by that
    // key, not by the name on the button.
    TelasProcessos_BaixarArquivo(this, m_processos->Arquivo(fdmHistorico->item(l, 0)->data(Qt::UserRole).toLongLong()),
                                 EscolherDestino);
}

// Single letters act as shortcuts, as the labels show with (S), (P), (D) and (C), but not where a
// letter is input: in the description, in a combo box, which uses letters to find an entry, or in
// a memo. With Ctrl or Alt held they are left alone too, so Ctrl+C still copies. Other keys go on
// to TeclaDeLista with the item grid.
bool TfmdCriaProcessos::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    const bool livre = focused != edtDescricao && !FocoEm(focused, {"QComboBox"}) && !FocoEmMemo(focused) &&
                       !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (livre) {
        switch (event->key()) {
        case Qt::Key_C:
            Pressionar(btnCliente);
            return true;
        case Qt::Key_D:
            edtDescricao->setFocus(Qt::ShortcutFocusReason);
            return true;
        case Qt::Key_I:
            Pressionar(btnInserirHistorico);
            return true;
        case Qt::Key_P:
            Pressionar(btnProprietario);
            return true;
        case Qt::Key_S:
            cbSetor->setFocus(Qt::ShortcutFocusReason);
            return true;
        default:
            break;
        }
    }
    // A memo needs its own Enter and arrow keys, so the list handling is not offered them.
    if (FocoEmMemo(focused)) {
        return false;
    }
    return TeclaDeLista(event, focused, dbgItens, true);
}

// ---- TfchCriaProcessos ----

TfchCriaProcessos::TfchCriaProcessos()
{
    setObjectName(QStringLiteral("fchCriaProcessos"));
    setWindowTitle(QStringLiteral("Ficha de Itens de Processos"));
    auto *conteudo = new QWidget(this);
    auto *g = new QGridLayout(conteudo);
    edtItem = UfmdCriaProcessos_Leitura(conteudo, "edtItem");
    btnSelecionarDescricao = new QPushButton(QStringLiteral("Selecionar descrição"), conteudo);
    btnSelecionarDescricao->setObjectName(QStringLiteral("btnSelecionarDescricao"));
    btnSelecionarDescricao->setAutoDefault(false);
    sePraso = new QSpinBox(conteudo);
    sePraso->setObjectName(QStringLiteral("sePraso"));
    // The same limits are applied by hand in btnSelecionarDescricaoClick; change both together.
    sePraso->setRange(1, 999);
    edtConclusao = UfmdCriaProcessos_Leitura(conteudo, "edtConclusao");
    dbmDescricao = new QPlainTextEdit(conteudo);
    dbmDescricao->setObjectName(QStringLiteral("dbmDescricao"));
    g->addWidget(new QLabel(QStringLiteral("Item"), conteudo), 0, 0);
    g->addWidget(edtItem, 1, 0);
    g->addWidget(btnSelecionarDescricao, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Prazo"), conteudo), 0, 2);
    g->addWidget(sePraso, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Conclusão"), conteudo), 0, 3);
    g->addWidget(edtConclusao, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Descrição"), conteudo), 2, 0);
    g->addWidget(dbmDescricao, 3, 0, 1, 4);
    MontarTela(conteudo, TBarra::FichaDto);
    connect(BtnOk, &QPushButton::clicked, this, Protegido(this, "BtnOkClick", [this] { BtnOkClick(); }));
    connect(BtnCancel, &QPushButton::clicked, this, [this] { Fechar(); });
    connect(btnSelecionarDescricao, &QPushButton::clicked, this,
            Protegido(this, "btnSelecionarDescricaoClick", [this] { btnSelecionarDescricaoClick(); }));
}

void TfchCriaProcessos::FormShow()
{
    btnSelecionarDescricao->setFocus(Qt::OtherFocusReason);
}

// Brings the record back to a new item. The key of 0 matters most: left at its old value, the next
// Ok would store over the item just saved.
void TfchCriaProcessos::limpar()
{
    m_chave = 0;
    m_idProcessoBase = 0;
    edtItem->clear();
    sePraso->setValue(1);
    edtConclusao->clear();
    dbmDescricao->clear();
}

// Ties the record to the creation screen and fills it from the item with this key. It is cleared
// first, so nothing of the item shown before remains. With key 0, or a key the edit no longer has,
// it stays blank and Ok will add a new item.
void TfchCriaProcessos::Preparar(TfmdCriaProcessos *dono, qint64 chave)
{
    m_dono = dono;
    limpar();
    const TItemProcessoEdicao *i = dono && chave > 0 ? dono->Item(chave) : nullptr;
    if (!i) {
        return;
    }
    m_chave = chave;
    edtItem->setText(TProcessos::NumeroItem(i->idItem));
    // A stored term below 1 is shown as 1, the least the box accepts, and Ok then saves that 1.
    sePraso->setValue(i->praso < 1 ? 1 : i->praso);
    edtConclusao->setText(UfmdCriaProcessos_Momento(i->conclusao));
    dbmDescricao->setPlainText(i->descricao);
    m_idProcessoBase = i->idProcessoBase;
}

// Copies a base description and its term into the record. The text can still be changed
// afterwards, while m_idProcessoBase goes on pointing to the base it came from. The search runs
// through the creation screen's ExecutarBusca when that is set.
void TfchCriaProcessos::btnSelecionarDescricaoClick()
{
    if (!PodeAgir(btnSelecionarDescricao)) {
        return;
    }
    TlstAuxiliar busca(this, TelasProcessos_Conexao());
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de Descrições"));
    busca.zrqAuxiliar->SetSQL(
        QStringList{QStringLiteral("SELECT idProcessoBase AS `ID`, descricao AS `Descrição`, praso AS `Praso`"),
                    QStringLiteral("FROM processos_base"),
                    QStringLiteral("WHERE (idProcessoBase LIKE '%%' OR descricao LIKE '%%' OR praso LIKE '%%')"),
                    QStringLiteral("ORDER BY idProcessoBase")});
    const int r = TfmdCriaProcessos::ExecutarBusca ? TfmdCriaProcessos::ExecutarBusca(busca) : busca.exec();
    TDataSet *z = busca.zrqAuxiliar;
    if (r != QDialog::Accepted || !z->Active() || z->IsEmpty()) {
        return;
    }
    m_idProcessoBase = z->FieldByName(QStringLiteral("ID"))->AsString().toLongLong();
    dbmDescricao->setPlainText(z->FieldByName(QStringLiteral("Descrição"))->AsString());
    // Brought into the range of the box: a base with term 0 gives 1, and one with 1200 gives 999.
    sePraso->setValue(qBound(1, z->FieldByName(QStringLiteral("Praso"))->AsInteger(), 999));
    sePraso->setFocus(Qt::OtherFocusReason);
}

// Hands the item to the creation screen's edit, which answers with its key. For a new item the
// operator may go on to another one in the same window; a changed item closes the record at once.
void TfchCriaProcessos::BtnOkClick()
{
    if (!PodeAgir(BtnOk) || !m_dono) {
        return;
    }
    BtnOk->setFocus(Qt::OtherFocusReason);
    // Kept in the creation screen's edit; written with the process at its Salvar.
    TItemProcessoEdicao item;
    // A key of 0 marks the item as new. The number and the conclusion are not filled in here; the
    // number is read back from the edit below.
    item.chave = m_chave;
    item.descricao = dbmDescricao->toPlainText();
    item.praso = sePraso->value();
    item.idProcessoBase = m_idProcessoBase;
    // Noted before GuardarItem, because m_chave holds the item's key from then on and would no
    // longer tell a new item from a changed one.
    const bool novo = m_chave <= 0;
    m_chave = m_dono->GuardarItem(item);
    if (m_chave <= 0) {
        // The item was deleted on the creation screen while this record was open.
        Fechar();
        return;
    }
    if (const TItemProcessoEdicao *i = m_dono->Item(m_chave)) {
        edtItem->setText(TProcessos::NumeroItem(i->idItem));
    }
    if (novo && ShowMessageBox(QStringLiteral("Deseja inserir outro registro?"), windowTitle(), MsgFlags::Question) ==
                    MsgResult::Yes) {
        // Clears the key as well, so the next Ok adds an item instead of changing this one.
        limpar();
        btnSelecionarDescricao->setFocus(Qt::OtherFocusReason);
        return;
    }
    Fechar();
}

// Escape closes without asking, and what was typed since the last Ok is dropped. Enter confirms
// except in the memo, where it has to start a new line.
bool TfchCriaProcessos::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    if (event->key() == Qt::Key_Escape) {
        Fechar();
        return true;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !FocoEmMemo(focused)) {
        Pressionar(BtnOk);
        return true;
    }
    return false;
}
