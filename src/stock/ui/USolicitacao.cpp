/*
 * Lists, edits and prints the requests for goods of use and consumption. The list turns its filter
 * controls into a filter for the data module's request query; the request form edits that query's
 * current record, with the items as its detail, and the item form edits one row of the item query.
 * Since the windows share these queries, the cursor has to stand on the highlighted row before a
 * record is acted on. Both forms validate first and only then call the inherited save. The status
 * decides how a row is painted, whether it may be deleted and whether the form is locked. Columns,
 * row looks, sector items and rights come from free functions.
 */
#include "stock/ui/USolicitacao.h"

#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UDataSetModel.h"
#include "core/UFieldBinding.h"
#include "core/UMensagens.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/EditEx.h"
#include "core/ui/IrParaLinha.h"
#include "core/ui/UMDI.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "devices/UMiniImpressora.h"
#include "shell/UUserControl.h"
#include "stock/USolicitacao.h"
#include "stock/ui/USetores.h"
#include "stock/ui/UrptSolicitacaoUSOCONSUMO.h"

#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTime>
#include <QVBoxLayout>

namespace {

// Paints each row in the look its own values ask for.
class USolicitacaoUi_Aparencia : public QStyledItemDelegate
{
public:
    // The style callback gets a row number and the option to change. It is called only while the
    // query lives and is open, so a callback may hold the query as a plain pointer.
    USolicitacaoUi_Aparencia(QObject *parent, TDataSet *query, std::function<void(int, QStyleOptionViewItem &)> estilo)
        : QStyledItemDelegate(parent), m_query(query), m_estilo(std::move(estilo))
    {
    }

protected:
    // The base class fills the option first, so the callback changes finished defaults. A view row
    // is taken as the dataset row of the same number, which holds only while no sorting or
    // filtering model stands between them. The comparison with RecordCount skips rows the view
    // still shows after the dataset has shrunk.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (m_query && m_query->Active() && index.row() < m_query->RecordCount()) {
            m_estilo(index.row(), *option);
        }
    }

private:
    // A QPointer turns null when the dataset is destroyed, so a grid that outlives its query just
    // paints plain rows.
    QPointer<TDataSet> m_query;
    std::function<void(int, QStyleOptionViewItem &)> m_estilo;
};

// Reads a given row instead of the current record, so painting does not have to move the cursor. A
// column the query lacks gives an empty string, which matches no status and leaves the row plain.
QString USolicitacaoUi_Valor(const TDataSet *q, int linha, const char *campo)
{
    const TField *f = q->FindField(QString::fromLatin1(campo));
    return f ? q->RowValue(linha, f).toString().trimmed() : QString();
}

// Reads the current record. A null query, a missing column and a null value all come back as an
// empty string, so callers can test for "not filled in" with isEmpty alone; blanks around the text
// are dropped.
QString USolicitacaoUi_Campo(const TDataSet *q, const char *campo)
{
    const TField *f = q ? q->FindField(QString::fromLatin1(campo)) : nullptr;
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

bool USolicitacaoUi_Editando(const TDataSet *q)
{
    return q && (q->State() == TDataSetState::dsEdit || q->State() == TDataSetState::dsInsert);
}

// Hides each column first and shows again those named in the list, so a column added to the query
// stays out of the grid until it is listed here. The order of the pairs has no influence: the
// fields keep the order the query gives them.
void USolicitacaoUi_Rotular(TDataSet *q, const QList<QPair<const char *, const char *>> &colunas)
{
    if (!q) {
        return;
    }
    for (int i = 0; i < q->FieldCount(); ++i) {
        TField *f = q->Fields(i);
        f->Visible = false;
        for (const auto &[campo, titulo] : colunas) {
            if (f->FieldName().compare(QString::fromLatin1(campo), Qt::CaseInsensitive) == 0) {
                f->SetDisplayLabel(QString::fromUtf8(titulo));
                f->Visible = true;
            }
        }
    }
}

// The editor is bound to the query by field name, so it follows the current record without code in
// the forms.
TDBEditEx *USolicitacaoUi_Edit(QWidget *pai, TDataSet *q, const char *nome, const char *campo, bool somenteLeitura)
{
    auto *e = new TDBEditEx(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->SetField(DataSetFieldBinding(q, QString::fromLatin1(campo)));
    if (somenteLeitura) {
        e->SetReadOnlyEx(true);
        // Tab passes over a read-only editor, while a click still reaches it so that its text can
        // be selected and copied.
        e->setFocusPolicy(Qt::ClickFocus);
    }
    return e;
}

// The requester lookup of the request form and of the list's filter.
QStringList USolicitacaoUi_SqlFuncionarios()
{
    // The callers read `ID`, `Funcionário` and `Setor` back by these aliases, so a renamed alias
    // breaks them. The left joins keep operators who have no sector, whose `Setor` is then null,
    // and an operator linked to two sectors appears in two rows.
    return {QStringLiteral("SELECT o.idOperador AS `ID`, o.nomeExibicao AS `Funcionário`, se.nome AS `Setor`"),
            QStringLiteral("FROM acesso_operadores o"),
            QStringLiteral("LEFT JOIN setores_por_operador so ON so.idOperador = o.idOperador"),
            QStringLiteral("LEFT JOIN setores se ON se.idSetor = so.idSetor"),
            QStringLiteral("WHERE o.tipo = 'U' AND o.`status` = 0"),
            QStringLiteral("  AND (o.idOperador LIKE '%%' OR o.nomeExibicao LIKE '%%' OR se.nome LIKE '%%')"),
            QStringLiteral("ORDER BY o.idOperador")};
}

} // namespace

void RegistrarDireitosSolicitacao()
{
    // The sector screens' rights are entered from here too, so a caller of this function does not
    // need to call that one as well.
    RegistrarDireitosSetores();
    const QString grupo = QStringLiteral("Solicitação Uso/Consumo");
    const char *const botoes[][2] = {
        {"BtnAdd", "Adicionar Solicitação"}, {"BtnEdit", "Editar Solicitação"}, {"BtnDelete", "Apagar Solicitação"}};
    // Component names are plain ASCII, but the captions hold accented letters, which is why the
    // second string is read as UTF-8.
    for (const auto &b : botoes) {
        TUserControl::RegistrarDireitoExtra(
            {QStringLiteral("lstSolicitacao"), QString::fromLatin1(b[0]), QString::fromUtf8(b[1]), grupo});
    }
    const QString grupoAut = QStringLiteral("Autorização de Uso/Consumo");
    const char *const acoes[][2] = {{"actSolicitacaoAutorizar", "Autorizar Solicitação"},
                                    {"actSolicitacaoNegar", "Negar Solicitação"},
                                    {"actSolicitacaoCancelar", "Cancelar Solicitação"},
                                    {"actItensNegar", "Negar Item Solicitação"},
                                    {"actItensAutorizar", "Autorizar Item Solicitação"},
                                    {"actAlterarQuantidade", "Alterar Qtde de Item Solicitação"}};
    for (const auto &a : acoes) {
        TUserControl::RegistrarDireitoExtra({QStringLiteral("frmSocilitacaoAutorizacao"), QString::fromLatin1(a[0]),
                                             QString::fromUtf8(a[1]), grupoAut});
    }
}

// The replacement function takes the place of exec() when one is set, and its result is compared
// with QDialog::Accepted just like the dialog's own. The searches of the three windows go through
// here, so one hook answers them all.
int ExecutarBuscaSolicitacaoDlg(TlstAuxiliar &busca)
{
    return ExecutarBuscaSolicitacao ? ExecutarBuscaSolicitacao(busca) : busca.exec();
}

// The given text becomes item 0, and the sectors follow by name as "[id] name", for example "[7]
// Cozinha". The bracketed id is what the filter later reads back out of the chosen text, so the
// format must not change on one side only.
QStringList ItensSetores(TConexao &conexao, const QString &primeiro)
{
    QStringList itens{primeiro};
    QSqlQuery q(conexao.Db());
    if (!q.exec(QStringLiteral("SELECT idSetor, nome FROM setores ORDER BY nome"))) {
        // A failed query is raised as an exception, so that a caller does not mistake it for a
        // shop without sectors.
        throw Exception(SQLErrorText(q.lastError()));
    }
    while (q.next()) {
        itens << QLatin1Char('[') + q.value(0).toString() + QStringLiteral("] ") + q.value(1).toString();
    }
    return itens;
}

void ColunasSolicitacao(TDataSet *query)
{
    USolicitacaoUi_Rotular(query, {{"idSolicitacao", "ID"},
                                   {"situacao", "Status"},
                                   {"dtEmissao", "Dt. Emissão"},
                                   {"dtResposta", "Dt. Resposta"},
                                   {"nomeSetor", "Setor"},
                                   {"nomeSolicitante", "Solicitante"},
                                   {"motivoSolicitacao", "Motiv. Solicitação"}});
}

void ColunasItensSolicitacao(TDataSet *query)
{
    USolicitacaoUi_Rotular(query, {{"idItem", "Id. Item"},
                                   {"tipo", "Tipo"},
                                   {"un", "Un."},
                                   {"idProduto", "Cód. Produto"},
                                   {"nome", "Produto"},
                                   {"qtde", "Qtde"},
                                   {"cancelado", "Cancelado"}});
}

// Rows being built or waiting keep the default look. A denied one is struck out, an authorized one
// turns green and a cancelled one red; negrito says whether the coloured rows are bold too.
void AparenciaSolicitacoes(QTableView *grade, TDataSet *query, bool negrito)
{
    // A view does not take ownership of its delegate, so the grid is made its parent and deletes
    // it. A second call installs a new delegate while the earlier one lives on until the grid
    // goes.
    grade->setItemDelegate(
        new USolicitacaoUi_Aparencia(grade, query, [query, negrito](int linha, QStyleOptionViewItem &o) {
            const QString s = USolicitacaoUi_Valor(query, linha, "status");
            if (s == Solicitacao::Negada) {
                o.font.setStrikeOut(true);
            } else if (s == Solicitacao::Autorizada || s == Solicitacao::Cancelada) {
                o.palette.setColor(QPalette::Text,
                                   s == Solicitacao::Autorizada ? QColor(Qt::darkGreen) : QColor(Qt::red));
                // A selected row is drawn with the highlighted text colour, so without this line
                // the green or red would vanish as soon as the row is selected.
                o.palette.setColor(QPalette::HighlightedText, o.palette.color(QPalette::Text));
                o.font.setBold(negrito);
            }
        }));
}

// Cancelled items stay in the list and are only struck out. The flag is compared in upper case, so
// "s" counts like "S".
void AparenciaItens(QTableView *grade, TDataSet *query)
{
    grade->setItemDelegate(new USolicitacaoUi_Aparencia(grade, query, [query](int linha, QStyleOptionViewItem &o) {
        if (USolicitacaoUi_Valor(query, linha, "cancelado").toUpper() == QLatin1String("S")) {
            o.font.setStrikeOut(true);
        }
    }));
}

// ---- list -------------------------------------------------------------------------------------

TlstSolicitacao::TlstSolicitacao()
{
    setWindowTitle(QStringLiteral("Lista de Solicitações USO/CONSUMO"));
    SetZQMestre(DM1 ? DM1->zqSolicitacao : nullptr);
    Ficha = TFormClass::Of<TfmdSolicitacao>();

    auto *filtros = new QWidget(this);
    filtros->setObjectName(QStringLiteral("pnlFiltros"));
    auto *h = new QHBoxLayout(filtros);
    h->setContentsMargins(4, 4, 4, 4);
    const auto rotulo = [&](const QString &t) { h->addWidget(new QLabel(t, filtros)); };
    cbSituacao = new TComboBoxEx2(filtros);
    cbSituacao->setObjectName(QStringLiteral("cbSituacao"));
    // The items of this combo stand one place after their codes: "[0] Montando" is item 1 and "[4]
    // Cancelada" item 5. The filter computes the status from the position, so items must not be
    // reordered or inserted in between.
    cbSituacao->SetAutoDrop(false);
    cbSituacao->SetItems({QStringLiteral(" - Todos"), QStringLiteral("[0] Montando"), QStringLiteral("[1] Aguardando"),
                          QStringLiteral("[2] Negada"), QStringLiteral("[3] Autorizada"),
                          QStringLiteral("[4] Cancelada")});
    cbSituacao->SetItemIndex(0);
    rotulo(QStringLiteral("Situação"));
    h->addWidget(cbSituacao);
    cbSetor = new TComboBoxEx2(filtros);
    cbSetor->setObjectName(QStringLiteral("cbSetor"));
    cbSetor->SetAutoDrop(false);
    rotulo(QStringLiteral("Setor"));
    h->addWidget(cbSetor);
    edtDtInicio = new TDateEditEx(filtros);
    edtDtInicio->setObjectName(QStringLiteral("edtDtInicio"));
    edtDtFim = new TDateEditEx(filtros);
    edtDtFim->setObjectName(QStringLiteral("edtDtFim"));
    // The list starts with the last month: on 15 March the period runs from 15 February to 15
    // March.
    edtDtInicio->SetDate(QDate::currentDate().addMonths(-1));
    edtDtFim->SetDate(QDate::currentDate());
    rotulo(QStringLiteral("Período de "));
    h->addWidget(edtDtInicio);
    rotulo(QStringLiteral(" a "));
    h->addWidget(edtDtFim);
    edtSolicitante = new TEditEx(filtros);
    edtSolicitante->setObjectName(QStringLiteral("edtSolicitante"));
    edtSolicitante->SetReadOnlyEx(true);
    // Only displays the choice. The filter works with FIdSolicitante, where 0 stands for
    // everybody, so the text and the number have to be changed together.
    edtSolicitante->setText(QStringLiteral("Todos"));
    rotulo(QStringLiteral("Solicitante"));
    h->addWidget(edtSolicitante);
    btnSolicitante = new QPushButton(QStringLiteral(". . ."), filtros);
    btnSolicitante->setObjectName(QStringLiteral("btnSolicitante"));
    h->addWidget(btnSolicitante);
    btnLimpar = new QPushButton(QStringLiteral("Limpar"), filtros);
    btnLimpar->setObjectName(QStringLiteral("btnLimpar"));
    h->addWidget(btnLimpar);
    btnImpSolicitacao = new QPushButton(QStringLiteral("Imp. Solicitação"), filtros);
    btnImpSolicitacao->setObjectName(QStringLiteral("btnImpSolicitacao"));
    h->addWidget(btnImpSolicitacao);
    h->addStretch(1);
    // Position 0 puts the filter bar above what the base list has already placed in the layout.
    m_layout->insertWidget(0, filtros);

    BtnPrint->setText(QStringLiteral("Comp. Entrega"));
    BtnPrint->setToolTip(QStringLiteral("Imprimir Comprovante de Entrega"));
    // Printing and deleting replace the inherited handlers. Without the disconnects a click would
    // run both versions, and a deletion would reach the base class without the status check.
    disconnect(BtnPrint, &QPushButton::clicked, this, &TlstBase::BtnPrintClick);
    connect(BtnPrint, &QPushButton::clicked, this, &TlstSolicitacao::BtnPrintClickEntrega);
    disconnect(BtnDelete, &QPushButton::clicked, this, &TlstBase::BtnDeleteClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TlstSolicitacao::BtnDeleteClickSolicitacao);
    // The button's registered action is changed along with its click, so both ways lead to the
    // checked deletion.
    DefinirAcao(BtnDelete, [this] { BtnDeleteClickSolicitacao(); });
    connect(BtnLocalizar, &QPushButton::clicked, this, &TlstSolicitacao::BtnLocalizarClick);
    // Qt emits activated only for a choice made by the user, so filling the combos or setting
    // their index in code does not reload the list.
    connect(cbSituacao, &QComboBox::activated, this, &TlstSolicitacao::cbSituacaoChange);
    connect(cbSetor, &QComboBox::activated, this, &TlstSolicitacao::cbSituacaoChange);
    connect(btnSolicitante, &QPushButton::clicked, this, &TlstSolicitacao::btnSolicitanteClick);
    connect(btnLimpar, &QPushButton::clicked, this, &TlstSolicitacao::btnLimparClick);
    connect(btnImpSolicitacao, &QPushButton::clicked, this, &TlstSolicitacao::btnImpSolicitacaoClick);
    AparenciaSolicitacoes(cxGrid1, ZQMestre(), false);
}

// The sector combo is filled here and not in the constructor, after the base class has done its
// own creation step. Item 0 stands for all sectors.
void TlstSolicitacao::FormCreate()
{
    TlstBase::FormCreate();
    try {
        if (ZQMestre() && ZQMestre()->Connection()) {
            cbSetor->SetItems(ItensSetores(*ZQMestre()->Connection(), QStringLiteral("- Todos")));
            cbSetor->SetItemIndex(0);
        }
    } catch (const Exception &e) {
        // The text is prefixed with the place of the failure, so the message reads
        // "UlstSolicitacao.Create" followed by the database's own error.
        throw Exception(QStringLiteral("UlstSolicitacao.Create") + e.message());
    }
}

// Each showing starts with all requesters again, while the status, sector and dates keep what was
// last chosen. The number is cleared before the filter is applied, since the filter reads it.
void TlstSolicitacao::FormShow()
{
    TlstBase::FormShow();
    FIdSolicitante = 0;
    edtSolicitante->setText(QStringLiteral("Todos"));
    cbSituacaoChange();
    ColunasSolicitacao(ZQMestre());
    SetZQMestre(ZQMestre());
}

// Collects the controls into one filter, applies it and then sets up the columns again. It serves
// both combos, the requester search, the clear button and the first showing, so these all load the
// list in the same way.
void TlstSolicitacao::cbSituacaoChange()
{
    Guard("cbSituacaoChange", [this] {
        TDataSet *q = ZQMestre();
        if (!q) {
            return;
        }
        Solicitacao::TFiltro f;
        f.Inicio = edtDtInicio->date();
        f.Fim = edtDtFim->date();
        // Item 0 means all and gives -1; otherwise the position less one is the status, so "[3]
        // Autorizada" at position 4 gives 3.
        f.Status = cbSituacao->currentIndex() >= 1 ? cbSituacao->currentIndex() - 1 : -1;
        // Item 0 carries no code and gives 0, for all sectors; from the others the number in
        // brackets is taken, 7 for "[7] Cozinha".
        f.IdSetor = cbSetor->currentIndex() > 0 ? Solicitacao::CodigoDoItem(cbSetor->currentText(), 0) : 0;
        f.IdSolicitante = FIdSolicitante;
        Solicitacao::AplicarFiltro(*q, f, windowTitle());
        ColunasSolicitacao(q);
        SetZQMestre(q);
    });
}

// A cancelled or empty search leaves the filter as it was. After a choice the number and the name
// shown are set together, and only then is the list loaded again.
void TlstSolicitacao::btnSolicitanteClick()
{
    Guard("btnSolicitanteClick", [this] {
        TDataSet *q = ZQMestre();
        if (!q || !q->Connection()) {
            return;
        }
        TlstAuxiliar busca(this, *q->Connection());
        busca.setWindowTitle(QStringLiteral("Lista auxiliar de Funcionários"));
        busca.zrqAuxiliar->SetSQL(USolicitacaoUi_SqlFuncionarios());
        if (ExecutarBuscaSolicitacaoDlg(busca) != QDialog::Accepted || !busca.zrqAuxiliar->Active() ||
            busca.zrqAuxiliar->IsEmpty()) {
            return;
        }
        FIdSolicitante = busca.zrqAuxiliar->FieldByName(QStringLiteral("ID"))->AsInteger();
        edtSolicitante->setText(busca.zrqAuxiliar->FieldByName(QStringLiteral("Funcionário"))->AsString());
        cbSituacaoChange();
    });
}

// Resets the requester alone; status, sector and period go on filtering.
void TlstSolicitacao::btnLimparClick()
{
    FIdSolicitante = 0;
    edtSolicitante->setText(QStringLiteral("Todos"));
    cbSituacaoChange();
}

// Searches with the filter the controls hold now, so the dialog offers requests of the same
// period, status, sector and requester as the list. It runs its own statement and afterwards only
// moves the list's cursor.
void TlstSolicitacao::BtnLocalizarClick()
{
    Guard("BtnLocalizarClick", [this] {
        TDataSet *q = ZQMestre();
        if (!q || !q->Connection()) {
            return;
        }
        Solicitacao::TFiltro f;
        f.Inicio = edtDtInicio->date();
        f.Fim = edtDtFim->date();
        f.Status = cbSituacao->currentIndex() >= 1 ? cbSituacao->currentIndex() - 1 : -1;
        f.IdSetor = cbSetor->currentIndex() > 0 ? Solicitacao::CodigoDoItem(cbSetor->currentText(), 0) : 0;
        f.IdSolicitante = FIdSolicitante;
        TlstAuxiliar busca(this, *q->Connection());
        busca.setWindowTitle(QStringLiteral("Busca"));
        TDataSet *z = busca.zrqAuxiliar;
        // ELT counts from 1 while the status counts from 0, hence the added 1: status 0 gives
        // 'Montando' and status 3 the fourth word, 'Autorizada'. The parameters set below belong
        // to the text that CondicaoFiltro contributes, so that text and those names have to change
        // together.
        z->SetSQL(QStringList{
            QStringLiteral("SELECT s.idSolicitacao AS `ID`, ELT(s.status + 1, 'Montando', 'Aguardando', 'Negada', "
                           "'Autorizada', 'Cancelada') AS `Status`, s.dtEmissao AS `Dt. Emissão`, s.dtResposta AS "
                           "`Dt. Resposta`, se.nome AS `Setor`, s.nomeSolicitante AS `Solicitante`, "
                           "s.motivoSolicitacao AS `Motiv. Solicitação`"),
            QStringLiteral("FROM solicitacao s"),
            QStringLiteral("LEFT JOIN setores_por_operador so ON so.idOperador = s.idSolicitante"),
            QStringLiteral("LEFT JOIN setores se ON se.idSetor = so.idSetor"),
            QStringLiteral("WHERE ") + Solicitacao::CondicaoFiltro(f),
            QStringLiteral("  AND (s.idSolicitacao LIKE '%%' OR s.status LIKE '%%' OR s.dtEmissao LIKE '%%' OR "
                           "s.dtResposta LIKE '%%' OR se.nome LIKE '%%' OR s.nomeSolicitante LIKE '%%' OR "
                           "s.motivoSolicitacao LIKE '%%')"),
            QStringLiteral("ORDER BY s.idSolicitacao")});
        z->SetParam(QStringLiteral("solIni"), f.Inicio);
        z->SetParam(QStringLiteral("solFim"), f.Fim);
        // The -1 for all statuses is bound as "0"; the condition text was built from the same
        // filter with its -1 intact.
        z->SetParam(QStringLiteral("solStatus"), QString::number(qMax(f.Status, 0)));
        z->SetParam(QStringLiteral("solSetor"), f.IdSetor);
        z->SetParam(QStringLiteral("solSolicitante"), f.IdSolicitante);
        if (ExecutarBuscaSolicitacaoDlg(busca) != QDialog::Accepted || !z->Active() || z->IsEmpty() || !q->Active()) {
            return;
        }
        // The dialog's row is matched to the list by id and not by position, because the two
        // statements hold separate result sets.
        const QString id = z->FieldByName(QStringLiteral("ID"))->AsString();
        IrParaLinha(*q, q->FieldByName(QStringLiteral("idSolicitacao")), id, cxGrid1);
        cxGrid1->setFocus();
    });
}

// An authorized or cancelled request is refused here; with another status, or with no record at
// all, the base class takes over.
void TlstSolicitacao::BtnDeleteClickSolicitacao()
{
    TDataSet *q = ZQMestre();
    if (q && q->Active() && !q->IsEmpty()) {
        const QModelIndex current = cxGrid1->currentIndex();
        // Grid rows count from 0 and records from 1, so row 4 is record 5. The cursor is moved to
        // the highlighted row first; otherwise the status could be read from another request than
        // the one the user sees selected.
        if (current.isValid() && current.row() + 1 != q->RecNo()) {
            q->SetRecNo(current.row() + 1);
        }
        const QString s = USolicitacaoUi_Campo(q, "status");
        if (s == Solicitacao::Autorizada || s == Solicitacao::Cancelada) {
            ShowMessageBox(QStringLiteral("Esta solicitação não pode ser apagada!"), windowTitle(), MsgFlags::Error);
            return;
        }
    }
    TlstBase::BtnDeleteClick();
}

void TlstSolicitacao::btnImpSolicitacaoClick()
{
    Guard("btnImpSolicitacaoClick", [this] {
        TDataSet *q = ZQMestre();
        if (q && q->Active() && q->RecordCount() > 0) {
            const QModelIndex current = cxGrid1->currentIndex();
            if (current.isValid() && current.row() + 1 != q->RecNo()) {
                q->SetRecNo(current.row() + 1);
            }
            // No id is passed to the report window, so the shared query has to stand on the
            // highlighted request by now.
            TFormClass::Of<TrptSolicitacaoUSOCONSUMO>().Abrir();
        }
    });
}

// Prints the delivery receipt of the highlighted request on the small printer. The cursor is
// placed first, because the print data is gathered from the current record and the item query.
void TlstSolicitacao::BtnPrintClickEntrega()
{
    TDataSet *q = ZQMestre();
    if (!q || !q->Active() || q->IsEmpty() || !DM1) {
        return;
    }
    const QModelIndex current = cxGrid1->currentIndex();
    if (current.isValid() && current.row() + 1 != q->RecNo()) {
        q->SetRecNo(current.row() + 1);
    }
    TDataSet *itens = DM1->zqSolicitacaoItens;
    try {
        // A setting that rules out the printer and a factory that returns none both give a null
        // pointer, so the one test below covers them.
        std::unique_ptr<AMiniImpressora> imp =
            Solicitacao::SemMiniImpressora() ? nullptr : TMiniImpressoraFactory::GetAMiniImpressora();
        if (!imp) {
            throw Exception(QStringLiteral("Mini-Impressora Não CONECTADA"));
        }
        Solicitacao::ImprimirComprovanteEntrega(*imp, Solicitacao::DadosImpressao(*q, *itens));
        imp.reset();
        // The item query is closed on both ways out, after success here and in the handler below.
        // When an exception is thrown, the printer object has already been released by the time
        // the handler runs.
        itens->Close();
    } catch (const std::exception &) {
        itens->Close();
        ShowMessageBox(QStringLiteral("Mini-Impressora Não CONECTADA"), windowTitle(), MsgFlags::Error);
    }
}

// ---- request form ------------------------------------------------------------------------------

TfmdSolicitacao::TfmdSolicitacao()
{
    setWindowTitle(QStringLiteral("Solicitação de USO/CONSUMO"));
    TDataSet *q = DM1 ? DM1->zqSolicitacao : nullptr;
    SetZQMestre(q, QStringLiteral("idSolicitacao"));
    // The items are the detail of the request, and the record screen set next is the one that
    // edits them.
    SetZQDetalhe(DM1 ? DM1->zqSolicitacaoItens : nullptr);
    Ficha = TFormClass::Of<TfchSolicitacao>();

    // Unlike the editors below, this combo is not bound to a field: FormCreate sets it from the
    // status, and Salvar writes the chosen code back.
    cbSituacao = new TComboBoxEx2(Campos);
    cbSituacao->setObjectName(QStringLiteral("cbSituacao"));
    cbSituacao->SetAutoDrop(false);
    AddCampo(QStringLiteral("Situação"), cbSituacao);

    auto *linha = new QWidget(Campos);
    auto *h = new QHBoxLayout(linha);
    h->setContentsMargins(0, 0, 0, 0);
    btnPessoa = new QPushButton(QStringLiteral(". . ."), linha);
    btnPessoa->setObjectName(QStringLiteral("btnPessoa"));
    edtNome = USolicitacaoUi_Edit(linha, q, "edtNome", "nomeSolicitante", true);
    h->addWidget(btnPessoa);
    h->addWidget(edtNome, 1);
    AddCampo(QStringLiteral("Nome"), linha, 2);
    edtSetor = USolicitacaoUi_Edit(Campos, q, "edtSetor", "nomeSetor", true);
    AddCampo(QStringLiteral("Setor"), edtSetor);
    edtMotivo = USolicitacaoUi_Edit(Campos, q, "edtMotivo", "motivoSolicitacao", false);
    AddCampo(QStringLiteral("Motiv. Solicitação"), edtMotivo, 2);
    edtMotivoCancelamento = USolicitacaoUi_Edit(Campos, q, "edtMotivoCancelamento", "motivoCancelamento", true);
    AddCampo(QStringLiteral("Motiv. Cancelamento"), edtMotivoCancelamento, 2);
    edtDtEmissao = USolicitacaoUi_Edit(Campos, q, "edtDtEmissao", "dtEmissao", true);
    AddCampo(QStringLiteral("Dt. Emissão"), edtDtEmissao);
    edtHrEmissao = USolicitacaoUi_Edit(Campos, q, "edtHrEmissao", "hrEmissao", true);
    AddCampo(QStringLiteral("Hr. Emis."), edtHrEmissao);
    edtDtResposta = USolicitacaoUi_Edit(Campos, q, "edtDtResposta", "dtResposta", true);
    AddCampo(QStringLiteral("Dt. Resp."), edtDtResposta);
    edtHrResposta = USolicitacaoUi_Edit(Campos, q, "edtHrResposta", "hrResposta", true);
    AddCampo(QStringLiteral("Hr. Resp."), edtHrResposta);
    // The notes box has no binding either. FormCreate loads it, and the textChanged handler below
    // carries typing into the record.
    mmObs = new QPlainTextEdit(Campos);
    mmObs->setObjectName(QStringLiteral("mmObs"));
    mmObs->setMaximumHeight(60);
    AddCampo(QStringLiteral("Obs.:"), mmObs, 4);

    // As the button now leads to Salvar, the inherited handler has to go, or a click would also
    // save without the checks.
    disconnect(BtnOk, &QPushButton::clicked, this, &TfmdMestreDetalhe::BtnOkClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfmdSolicitacao::Salvar);
    DefinirAcao(BtnOk, [this] { Salvar(); });
    connect(btnPessoa, &QPushButton::clicked, this, &TfmdSolicitacao::btnPessoaClick);
    connect(BtnLocalizar, &QPushButton::clicked, this, &TfmdSolicitacao::BtnLocalizarClickItens);
    connect(mmObs, &QPlainTextEdit::textChanged, this, [this] {
        TDataSet *m = ZQMestre();
        // Writes only while the record can be edited. The comparison with the stored text keeps
        // loading the box from marking an unchanged record as changed.
        if (!FSomenteLeitura && USolicitacaoUi_Editando(m)) {
            if (TField *f = m->FindField(QStringLiteral("obs")); f && f->AsString() != mmObs->toPlainText()) {
                f->SetValue(mmObs->toPlainText());
            }
        }
    });
    AparenciaItens(DBGridEx, ZQDetalhe());
}

void TfmdSolicitacao::FormCreate()
{
    TfmdMestreDetalhe::FormCreate();
    Guard("FormCreate", [this] {
        TDataSet *q = ZQMestre();
        if (!q || !q->Active()) {
            return;
        }
        // Read before a new request gets its first status below, so an empty text marks a new
        // request in the rest of this method.
        const QString status = USolicitacaoUi_Campo(q, "status");
        QStringList itens{QStringLiteral("[0] Montando"), QStringLiteral("[1] Aguardando"),
                          QStringLiteral("[4] Cancelada")};
        // The user may set a request to being built, waiting or cancelled. The authorized state is
        // offered only when the request already has it, so that the combo can show it; inserted at
        // 2 it gives the order 0, 1, 3, 4.
        if (status == Solicitacao::Autorizada) {
            itens.insert(2, QStringLiteral("[3] Autorizado"));
        }
        cbSituacao->SetItems(itens);
        cbSituacao->SetIndexByCode(status, 0);

        if (USolicitacaoUi_Editando(q)) {
            // Date and time are filled in only where they are null, so opening an older request
            // for editing keeps its original moment of issue.
            if (q->FieldByName(QStringLiteral("dtEmissao"))->IsNull()) {
                q->FieldByName(QStringLiteral("dtEmissao"))->SetValue(QDate::currentDate());
            }
            if (q->FieldByName(QStringLiteral("hrEmissao"))->IsNull()) {
                q->FieldByName(QStringLiteral("hrEmissao"))->SetValue(QTime::currentTime());
            }
            // The insert writes every column: a new request is stored as being built until saved.
            if (status.isEmpty()) {
                q->FieldByName(QStringLiteral("status"))->SetValue(Solicitacao::Montando);
            }
        }
        mmObs->setPlainText(USolicitacaoUi_Campo(q, "obs"));
        // New, being built (0) and waiting (1) requests can be changed; every other status locks
        // the form. Salvar, the requester search and the notes handler test this flag themselves,
        // so disabled buttons are not the only barrier.
        FSomenteLeitura = !(status.isEmpty() || status == Solicitacao::Montando || status == Solicitacao::Aguardando);
        if (FSomenteLeitura) {
            for (QWidget *w : std::initializer_list<QWidget *>{cbSituacao, btnPessoa, edtMotivo, BtnAdd, BtnDelete,
                                                               BtnEdit, BtnOk}) {
                w->setEnabled(false);
            }
            edtMotivo->SetReadOnlyEx(true);
            // The notes box is made read-only but stays enabled, so long notes can still be
            // scrolled and copied.
            mmObs->setReadOnly(true);
        }
        if (ZQDetalhe()) {
            ColunasItensSolicitacao(ZQDetalhe());
            SetZQDetalhe(ZQDetalhe());
        }
    });
}

// A new or open request starts at the requester button; in a locked form that button is disabled
// and the focus stays where it is.
void TfmdSolicitacao::FormShow()
{
    if (btnPessoa->isEnabled()) {
        btnPessoa->setFocus(Qt::OtherFocusReason);
    }
}

// Copies the operator's id, name and sector into the record together, so what the editors show
// always fits the stored id. It does nothing unless the record is being edited.
void TfmdSolicitacao::btnPessoaClick()
{
    Guard("btnPessoaClick", [this] {
        TDataSet *q = ZQMestre();
        if (FSomenteLeitura || !q || !q->Connection() || !USolicitacaoUi_Editando(q)) {
            return;
        }
        TlstAuxiliar busca(this, *q->Connection());
        busca.setWindowTitle(QStringLiteral("Lista auxiliar de Funcionários"));
        busca.zrqAuxiliar->SetSQL(USolicitacaoUi_SqlFuncionarios());
        TDataSet *z = busca.zrqAuxiliar;
        if (ExecutarBuscaSolicitacaoDlg(busca) != QDialog::Accepted || !z->Active() || z->IsEmpty()) {
            return;
        }
        q->FieldByName(QStringLiteral("idSolicitante"))->SetValue(z->FieldByName(QStringLiteral("ID"))->Value());
        q->FieldByName(QStringLiteral("nomeSolicitante"))
            ->SetValue(z->FieldByName(QStringLiteral("Funcionário"))->Value());
        q->FieldByName(QStringLiteral("nomeSetor"))->SetValue(z->FieldByName(QStringLiteral("Setor"))->Value());
        // With the requester chosen, the next step is usually the first item, so the focus goes to
        // the add button.
        if (BtnAdd->isEnabled()) {
            BtnAdd->setFocus(Qt::OtherFocusReason);
        }
    });
}

// Checks requester, then reason, then items, and stops at the first one missing with a message,
// moving the focus to the control that can supply it where possible.
void TfmdSolicitacao::Salvar()
{
    // Becomes true only when the block passes every check or finds nothing being edited. A refusal
    // or an exception leaves it false, and the inherited save below is not called.
    bool valido = false;
    Guard("BtnOkClick", [this, &valido] {
        TDataSet *q = ZQMestre();
        if (FSomenteLeitura || !q || !PodeAgir(BtnOk)) {
            return;
        }
        // Taking the focus from the editor in use lets its focus-out handling run before the
        // fields are read.
        BtnOk->setFocus(Qt::OtherFocusReason);
        // A record that is not being edited has no pending values to check, so the inherited
        // handler decides what the button does.
        if (!USolicitacaoUi_Editando(q)) {
            valido = true;
            return;
        }
        if (USolicitacaoUi_Campo(q, "nomeSolicitante").isEmpty()) {
            ShowMessageBox(QStringLiteral("Selecione o solicitante"), windowTitle(), MsgFlags::Error);
            btnPessoa->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (USolicitacaoUi_Campo(q, "motivoSolicitacao").isEmpty()) {
            ShowMessageBox(QStringLiteral("Informe o motivo da solicitação."), windowTitle(), MsgFlags::Error);
            edtMotivo->setFocus(Qt::OtherFocusReason);
            return;
        }
        const QString codigo = TComboBoxEx2::CodeOf(cbSituacao->currentText()).toString();
        // Only a request sent on as waiting needs items; one still being built can be saved empty
        // and completed later. A closed or absent detail query counts as having none.
        if (codigo == Solicitacao::Aguardando && (!ZQDetalhe() || !ZQDetalhe()->Active() || ZQDetalhe()->IsEmpty())) {
            ShowMessageBox(QStringLiteral("Informe os itens da solicitação."), windowTitle(), MsgFlags::Error);
            if (BtnAdd->isEnabled() && BtnAdd->isVisible()) {
                BtnAdd->setFocus(Qt::OtherFocusReason);
            }
            return;
        }
        // The status is written after the last check, so a refused save leaves the record with the
        // status it had.
        q->FieldByName(QStringLiteral("status"))->SetValue(codigo);
        valido = true;
    });
    if (valido) {
        TfmdMestreDetalhe::BtnOkClick();
    }
}

// Searches the items of the current request in the database and then looks the chosen number up
// among the loaded rows. If it is not there, the position stays unchanged.
void TfmdSolicitacao::BtnLocalizarClickItens()
{
    Guard("BtnLocalizarClick", [this] {
        TDataSet *q = ZQMestre();
        TDataSet *d = ZQDetalhe();
        if (!q || !d || !q->Connection() || !d->Active()) {
            return;
        }
        TlstAuxiliar busca(this, *q->Connection());
        busca.setWindowTitle(QStringLiteral("Busca"));
        TDataSet *z = busca.zrqAuxiliar;
        z->SetSQL(QStringList{
            QStringLiteral("SELECT i.idItem AS `Item`, i.tipo AS `Tipo`, i.idProduto AS `ID Produto`, p.nome AS "
                           "`Nome`, i.qtde AS `Qtde`, i.cancelado AS `Cancelado`"),
            QStringLiteral("FROM solicitacao_itens i LEFT JOIN produtos p ON p.idProduto = i.idProduto"),
            QStringLiteral("WHERE i.idSolicitacao = :solId"),
            QStringLiteral("  AND (i.idItem LIKE '%%' OR i.tipo LIKE '%%' OR i.idProduto LIKE '%%' OR p.nome LIKE '%%' "
                           "OR i.qtde LIKE '%%' OR i.cancelado LIKE '%%')"),
            QStringLiteral("ORDER BY i.idItem")});
        // Bound from the master record, so that items of other requests are not offered.
        z->SetParam(QStringLiteral("solId"), q->FieldByName(QStringLiteral("idSolicitacao"))->Value());
        if (ExecutarBuscaSolicitacaoDlg(busca) != QDialog::Accepted || !z->Active() || z->IsEmpty()) {
            return;
        }
        const QString item = z->FieldByName(QStringLiteral("Item"))->AsString();
        const TField *f = d->FieldByName(QStringLiteral("idItem"));
        for (int i = 0; i < d->RecordCount(); ++i) {
            // Compared as text, because the two queries may deliver the number in different types.
            if (d->RowValue(i, f).toString() == item) {
                // The dataset and the grid are moved separately, and their counts differ by one: a
                // hit at i = 2 is record 3 and grid row 2.
                d->SetRecNo(i + 1);
                DBGridEx->setCurrentIndex(DBGridEx->model()->index(i, 0));
                return;
            }
        }
    });
}

// Enter saves, except in a memo, where it has to start a new line, and in the item grid; those
// cases go to the base class, as does a key press with no control focused.
bool TfmdSolicitacao::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && focused && !FocoEmMemo(focused) && focused != DBGridEx) {
        Salvar();
        return true;
    }
    return TfmdMestreDetalhe::FormKeyDown(event, focused);
}

// ---- item form ---------------------------------------------------------------------------------

TfchSolicitacao::TfchSolicitacao()
{
    setWindowTitle(QStringLiteral("Ficha do Produto USO/CONSUMO"));
    TDataSet *q = DM1 ? DM1->zqSolicitacaoItens : nullptr;
    SetZQMestre(q, QStringLiteral("idItem"));
    ContinuarFicha = true;

    auto *linha = new QWidget(Campos);
    auto *h = new QHBoxLayout(linha);
    h->setContentsMargins(0, 0, 0, 0);
    edtIdProduto = USolicitacaoUi_Edit(linha, q, "edtIdProduto", "idProduto", true);
    edtProduto = USolicitacaoUi_Edit(linha, q, "edtProduto", "nome", true);
    btnProduto = new QPushButton(QStringLiteral(". . ."), linha);
    btnProduto->setObjectName(QStringLiteral("btnProduto"));
    h->addWidget(edtIdProduto);
    h->addWidget(edtProduto, 1);
    h->addWidget(btnProduto);
    AddCampo(QStringLiteral("Produto"), linha, 3);
    edtUnid = USolicitacaoUi_Edit(Campos, q, "edtUnid", "un", true);
    AddCampo(QStringLiteral("Unid."), edtUnid);
    edtQtde = USolicitacaoUi_Edit(Campos, q, "edtQtde", "qtde", false);
    // Quantities are entered with three decimals, so parts of a unit such as 0.250 can be
    // requested.
    edtQtde->SetDecimais(3);
    AddCampo(QStringLiteral("Qtde."), edtQtde);
    cbCancelado = new TComboBoxEx2(Campos);
    cbCancelado->setObjectName(QStringLiteral("cbCancelado"));
    cbCancelado->SetAutoDrop(false);
    cbCancelado->SetItems({QStringLiteral("[S] Sim"), QStringLiteral("[N] Não")});
    // The combo is not bound to the field. It is set once here from the current row, where
    // anything but "S", including a new item's empty value, selects "[N] Não"; Salvar writes it
    // back.
    const QString cancelado = USolicitacaoUi_Campo(q, "cancelado").toUpper();
    cbCancelado->SetItemIndex(cancelado == QLatin1String("S") ? 0 : 1);
    AddCampo(QStringLiteral("Cancelado"), cbCancelado);

    // Without removing the inherited handler, a click would also save the item unchecked.
    disconnect(BtnOk, &QPushButton::clicked, this, &TfchBase::BtnOkClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfchSolicitacao::Salvar);
    DefinirAcao(BtnOk, [this] { Salvar(); });
    connect(btnProduto, &QPushButton::clicked, this, &TfchSolicitacao::btnProdutoClick);
}

// Copies the chosen product's number, type, name and unit into the item, so the form and the items
// grid can show them without reading the product again. A cancelled search changes nothing.
void TfchSolicitacao::btnProdutoClick()
{
    Guard("btnProdutoClick", [this] {
        TDataSet *q = ZQMestre();
        if (!q || !q->Connection() || !USolicitacaoUi_Editando(q)) {
            return;
        }
        TlstAuxiliar busca(this, *q->Connection());
        busca.setWindowTitle(QStringLiteral("Lista auxiliar de Produtos"));
        TDataSet *z = busca.zrqAuxiliar;
        // The aliases are read back by name after the dialog closes, so they must match the names
        // used there. The left join keeps products that have no group; their type is then null.
        z->SetSQL(QStringList{
            QStringLiteral("SELECT p.idProduto AS `Id. Produto`, g.tipo AS `Tipo`, p.codBarras AS `Cod. Barras`, "
                           "p.nome AS `Nome`, p.referencia AS `Referência`, p.un AS `Unid.`"),
            QStringLiteral("FROM produtos p LEFT JOIN grupo_produtos g ON g.idgrupoProduto = p.idgrupoProduto"),
            QStringLiteral("WHERE p.status = 'A' AND p.tpManufatura = 'T'"),
            QStringLiteral("  AND (p.idProduto LIKE '%%' OR g.tipo LIKE '%%' OR p.codBarras LIKE '%%' OR p.nome LIKE "
                           "'%%' OR p.referencia LIKE '%%' OR p.un LIKE '%%')"),
            QStringLiteral("ORDER BY p.idProduto")});
        if (ExecutarBuscaSolicitacaoDlg(busca) != QDialog::Accepted || !z->Active() || z->IsEmpty()) {
            return;
        }
        q->FieldByName(QStringLiteral("idProduto"))->SetValue(z->FieldByName(QStringLiteral("Id. Produto"))->Value());
        q->FieldByName(QStringLiteral("tipo"))->SetValue(z->FieldByName(QStringLiteral("Tipo"))->Value());
        q->FieldByName(QStringLiteral("nome"))->SetValue(z->FieldByName(QStringLiteral("Nome"))->Value());
        q->FieldByName(QStringLiteral("un"))->SetValue(z->FieldByName(QStringLiteral("Unid."))->Value());
        // The quantity starts at 1 after each choice, also when the product of an existing item is
        // replaced, and the focus moves there so it can be corrected at once.
        q->FieldByName(QStringLiteral("qtde"))->SetValue(1);
        edtQtde->setFocus(Qt::OtherFocusReason);
    });
}

// Checks the item, fills in the columns that no editor sets and hands over to the inherited save.
// A product and a quantity above zero are required.
void TfchSolicitacao::Salvar()
{
    // Set at the end of the checks, or when nothing is being edited; otherwise the inherited save
    // is skipped and the screen keeps the item as entered.
    bool valido = false;
    Guard("BtnOkClick", [this, &valido] {
        TDataSet *q = ZQMestre();
        if (!Atualizavel(q) || !PodeAgir(BtnOk)) {
            return;
        }
        // Ends typing in the quantity editor before its field is read, through the editor's loss
        // of focus.
        BtnOk->setFocus(Qt::OtherFocusReason);
        if (!USolicitacaoUi_Editando(q)) {
            valido = true;
            return;
        }
        if (USolicitacaoUi_Campo(q, "idProduto").isEmpty()) {
            ShowMessageBox(QStringLiteral("Selecione um produto."), windowTitle(), MsgFlags::Error);
            return;
        }
        const TField *qtde = q->FieldByName(QStringLiteral("qtde"));
        // A missing quantity, 0 and negative ones are refused; 0.5 passes. Null is tested first,
        // so an empty field is refused without being converted.
        if (qtde->IsNull() || qtde->AsCurrency() <= Currency(0)) {
            ShowMessageBox(QStringLiteral("A quantidade não pode ser menor ou igual a zero."), windowTitle(),
                           MsgFlags::Error);
            edtQtde->setFocus(Qt::OtherFocusReason);
            return;
        }
        // Only the codes "S" and "N" are stored; whatever the combo yields other than "S" becomes
        // "N".
        q->FieldByName(QStringLiteral("cancelado"))
            ->SetValue(TComboBoxEx2::CodeOf(cbCancelado->currentText()).toString() == QLatin1String("S")
                           ? QStringLiteral("S")
                           : QStringLiteral("N"));
        // Links the item to the request on which the master query stands, taking its number at
        // save time rather than when the screen was opened.
        if (TDataSet *m = q->MasterSource()) {
            q->FieldByName(QStringLiteral("idSolicitacao"))
                ->SetValue(m->FieldByName(QStringLiteral("idSolicitacao"))->Value());
        }
        if (q->FieldByName(QStringLiteral("idItem"))->IsNull()) {
            q->FieldByName(QStringLiteral("idItem"))->SetValue(q->RecordCount() + 1);
        }
        valido = true;
    });
    if (valido) {
        TfchBase::BtnOkClick();
        // A new item's screen starts again with "Não".
        cbCancelado->SetItemIndex(1);
    }
}

// In a combo box Enter belongs to the base class's handling; from any other focused control it
// saves the item.
bool TfchSolicitacao::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && focused && !FocoEm(focused, {"TComboBoxEx2"})) {
        Salvar();
        return true;
    }
    return TfchBase::FormKeyDown(event, focused);
}
