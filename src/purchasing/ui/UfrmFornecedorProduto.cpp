/*
 * Shows supplier codes in an editable grid and, on confirmation, checks the rows and writes them
 * through the FornecedorProduto functions. Execute reads the groups, copies the caller's list into
 * m_linhas and reloads the model; the model and the delegate then work directly on the window's
 * m_linhas and m_grupos. Cell edits pass through the model's setData, while a product search
 * writes straight into the row and has to announce the change itself. BtnOkClick verifies the
 * whole set before it saves. Each row's Index is its position in the caller's list, which must
 * stay alive while the window uses it.
 */
#include "purchasing/ui/UfrmFornecedorProduto.h"

#include "core/UConexao.h"
#include "core/UConstantes.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/UlstAuxiliar.h"
#include "fiscal/uSqlParametros.h"
#include "shell/ui/UBaseForm.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

using Col = TColunaFornecedorProduto;

namespace {

// Relies on Index being the last column of the enumeration; one placed after it would not appear
// in the grid.
constexpr int UfrmFornecedorProduto_Colunas = int(Col::Index) + 1;

QString UfrmFornecedorProduto_Titulo(Col c)
{
    switch (c) {
    case Col::NumeroNF: return QStringLiteral("Número da NF");
    case Col::IdPessoa: return QStringLiteral("ID Fornecedor");
    case Col::RazaoSocial: return QStringLiteral("Fornecedor");
    case Col::Codigo: return QStringLiteral("Código");
    case Col::Descricao: return QStringLiteral("Descrição");
    case Col::FatorConversao: return QStringLiteral("Fator");
    case Col::IdProduto: return QStringLiteral("ID Produto");
    case Col::Nome: return QStringLiteral("Produto");
    case Col::IdGrupo: return QStringLiteral("Grupo");
    case Col::Un: return QStringLiteral("UN");
    case Col::ValVenda: return QStringLiteral("Val. Venda");
    case Col::Cadastrar: return QStringLiteral("Cadastrar");
    case Col::Index: return QStringLiteral("Index");
    }
    return QString();
}

// A typed amount: the Brazilian form or the plain one; none when it is no number.
Currency UfrmFornecedorProduto_Valor(const QString &texto, bool *ok)
{
    QString t = texto.trimmed();
    t.remove(QStringLiteral("R$")).remove(QLatin1Char(' '));
    // The comma decides the form: "R$ 1.234,56" becomes "1.234,56" and is read as Brazilian, while
    // "12.5" has no comma and is read as the plain form. The caller must look at ok before using
    // the result.
    return t.contains(QLatin1Char(',')) ? Currency::fromBrazilian(t, ok) : Currency::fromSql(t, ok);
}

} // namespace

// The rows of the window as a grid: a thin adapter over the window's list of rows.
class UfrmFornecedorProduto_Modelo : public QAbstractTableModel
{
public:
    // The window is the parent and so deletes the model. The model holds no copy of the rows: code
    // that changes m_linhas without setData must call Atualizar or Recarregar, or the grid keeps
    // showing the old values.
    explicit UfrmFornecedorProduto_Modelo(TfrmFornecedorProduto &f) : QAbstractTableModel(&f), m_f(f) {}

    int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : int(m_f.m_linhas.size()); }
    int columnCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : UfrmFornecedorProduto_Colunas; }

    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole) {
            return UfrmFornecedorProduto_Titulo(Col(s));
        }
        return QAbstractTableModel::headerData(s, o, role);
    }

    Qt::ItemFlags flags(const QModelIndex &i) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (!i.isValid()) {
            return f;
        }
        const TLinhaFornecedorProduto &l = m_f.m_linhas.at(i.row());
        const Col c = Col(i.column());
        if (c == Col::Cadastrar) {
            // The check column is checkable but not editable, so it opens no editor; its clicks
            // reach setData with the check-state role.
            return f | Qt::ItemIsUserCheckable;
        }
        // Whether a cell can be edited depends on the row's contents as well as on the column.
        if (FornecedorProduto::Editavel(l, c)) {
            f |= Qt::ItemIsEditable;
        }
        return f;
    }

    QVariant data(const QModelIndex &i, int role) const override
    {
        if (!i.isValid()) {
            return {};
        }
        const TLinhaFornecedorProduto &l = m_f.m_linhas.at(i.row());
        const Col c = Col(i.column());
        if (c == Col::Cadastrar) {
            return role == Qt::CheckStateRole ? QVariant(l.Cadastrar ? Qt::Checked : Qt::Unchecked) : QVariant();
        }
        // Editors get values without the display decoration: the group gives its id, which the
        // combo looks up, and not its description. Columns not listed here go on to the display
        // values below.
        if (role == Qt::EditRole) {
            switch (c) {
            case Col::FatorConversao: return l.FatorConversao.toBrazilian(3, false);
            case Col::ValVenda: return l.ValVenda.toBrazilian(3, false);
            case Col::IdGrupo: return l.IdGrupo;
            default: break;
            }
        }
        if (role != Qt::DisplayRole && role != Qt::EditRole) {
            return {};
        }
        switch (c) {
        case Col::NumeroNF: return l.NumeroNF;
        case Col::IdPessoa: return l.IdPessoa;
        case Col::RazaoSocial: return l.RazaoSocial;
        case Col::Codigo: return l.Codigo;
        case Col::Descricao: return l.Descricao;
        case Col::FatorConversao: return l.FatorConversao.toBrazilian(3);
        case Col::IdProduto: return l.IdProduto > 0 ? QVariant(l.IdProduto) : QVariant();
        case Col::Nome: return l.Nome;
        case Col::IdGrupo:
            // A group id missing from m_grupos is shown as the number itself, and 0 or less as an
            // empty cell.
            for (const auto &g : m_f.m_grupos) {
                if (g.first == l.IdGrupo) {
                    return g.second;
                }
            }
            return l.IdGrupo > 0 ? QVariant(l.IdGrupo) : QVariant();
        case Col::Un: return l.Un;
        case Col::ValVenda:
            // The sign goes before the currency symbol and the amount is formatted as positive, so
            // -2.5 shows "-R$  " followed by the text of 2.5.
            return (l.ValVenda < Currency() ? QStringLiteral("-R$  ") : QStringLiteral("R$  ")) +
                   (l.ValVenda < Currency() ? -l.ValVenda : l.ValVenda).toBrazilian(3);
        case Col::Index: return qlonglong(l.Index);
        case Col::Cadastrar: break;
        }
        return {};
    }

    bool setData(const QModelIndex &i, const QVariant &v, int role) override
    {
        // Repeats the flags test because setData can also be called from code, as
        // alternarCadastrar does, without the view's own checks.
        if (!i.isValid() || !(flags(i) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))) {
            return false;
        }
        TLinhaFornecedorProduto &l = m_f.m_linhas[i.row()];
        switch (Col(i.column())) {
        case Col::Cadastrar:
            if (role != Qt::CheckStateRole) {
                return false;
            }
            // Goes through MarcarCadastrar, which receives the whole row, instead of setting the
            // flag here.
            FornecedorProduto::MarcarCadastrar(l, v.toInt() == Qt::Checked);
            break;
        case Col::Descricao: l.Descricao = v.toString().left(50); break;
        case Col::FatorConversao: {
            QString m;
            // The returned factor is stored even when a message comes back; the message informs
            // the user and does not cancel the edit.
            l.FatorConversao = FornecedorProduto::FatorDigitado(v.toString(), &m);
            if (!m.isEmpty()) {
                ShowMessageBox(m, m_f.windowTitle(), MsgFlags::Information);
            }
            break;
        }
        case Col::IdGrupo: l.IdGrupo = v.toInt(); break;
        case Col::Un: l.Un = v.toString().left(3); break;
        case Col::ValVenda: {
            bool ok = false;
            const Currency c = UfrmFornecedorProduto_Valor(v.toString(), &ok);
            // Text that is no number stores zero; the previous price is not kept.
            l.ValVenda = ok ? c : Currency();
            break;
        }
        default: return false;
        }
        // Announces the whole row, since a change in one cell can alter which others are editable.
        Atualizar(i.row());
        return true;
    }

    void Atualizar(int linha) { emit dataChanged(index(linha, 0), index(linha, UfrmFornecedorProduto_Colunas - 1)); }
    void Recarregar()
    {
        // A reset makes the view drop its current cell and selection, so code that needs a current
        // cell must set it afterwards, as Execute does.
        beginResetModel();
        endResetModel();
    }

private:
    TfrmFornecedorProduto &m_f;
};

// The drop-downs of "Grupo" (the groups read by Execute) and "UN" (the 50 unit codes).
class UfrmFornecedorProduto_Editor : public QStyledItemDelegate
{
public:
    explicit UfrmFornecedorProduto_Editor(TfrmFornecedorProduto &f) : QStyledItemDelegate(&f), m_f(f) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &o, const QModelIndex &i) const override
    {
        const Col c = Col(i.column());
        if (c == Col::IdGrupo || c == Col::Un) {
            auto *cb = new QComboBox(parent);
            cb->setObjectName(c == Col::IdGrupo ? QStringLiteral("cbGrupo") : QStringLiteral("cbUn"));
            if (c == Col::IdGrupo) {
                for (const auto &g : m_f.m_grupos) {
                    // The description is the visible text and the id is the item data;
                    // setEditorData and setModelData work on the data, so two groups with the same
                    // description stay distinct.
                    cb->addItem(g.second, g.first);
                }
            } else {
                for (const TUnidadeMedida &u : UnidadesMedida) {
                    cb->addItem(QString::fromLatin1(u.Codigo), QString::fromLatin1(u.Codigo));
                }
            }
            return cb;
        }
        return QStyledItemDelegate::createEditor(parent, o, i);
    }

    void setEditorData(QWidget *editor, const QModelIndex &i) const override
    {
        if (auto *cb = qobject_cast<QComboBox *>(editor)) {
            // A value not in the list gives index -1 and leaves the combo with nothing chosen.
            cb->setCurrentIndex(cb->findData(i.data(Qt::EditRole)));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, i);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *m, const QModelIndex &i) const override
    {
        if (auto *cb = qobject_cast<QComboBox *>(editor)) {
            // With nothing chosen the row keeps its value, so opening and leaving the editor does
            // not erase a group or unit that the list lacks.
            if (cb->currentIndex() >= 0) {
                m->setData(i, cb->currentData(), Qt::EditRole);
            }
            return;
        }
        QStyledItemDelegate::setModelData(editor, m, i);
    }

private:
    TfrmFornecedorProduto &m_f;
};

TfrmFornecedorProduto::TfrmFornecedorProduto(TConexao &conexao, QWidget *parent) : QDialog(parent), m_conexao(conexao)
{
    setObjectName(QStringLiteral("frmFornecedorProduto"));
    setWindowTitle(QStringLiteral("Fornecedor por Produto"));
    auto *v = new QVBoxLayout(this);
    cxGrid1 = new QTableView(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    m_modelo = new UfrmFornecedorProduto_Modelo(*this);
    cxGrid1->setModel(m_modelo);
    cxGrid1->setItemDelegate(new UfrmFornecedorProduto_Editor(*this));
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    // The columns can be hidden once the model is set, because the header has no sections before
    // that. They remain in the model, so column numbers still match the enumeration.
    cxGrid1->setColumnHidden(int(Col::IdPessoa), true);
    cxGrid1->setColumnHidden(int(Col::Index), true);
    // The filter sees the grid's key presses before the grid does, which lets eventFilter give
    // Space and Enter their own meaning.
    cxGrid1->installEventFilter(this);
    v->addWidget(cxGrid1);

    auto *h = new QHBoxLayout;
    btnAtribuir = new QPushButton(QStringLiteral("Atribuir"), this);
    btnAtribuir->setObjectName(QStringLiteral("btnAtribuir"));
    BtnOk = new QPushButton(QStringLiteral("Gravar"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setToolTip(QStringLiteral("Ok e Sair"));
    BtnCancel = new QPushButton(QStringLiteral("Sair"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    for (QPushButton *b : {btnAtribuir, BtnOk, BtnCancel}) {
        // Push buttons in a dialog are auto-default in Qt; turning this off keeps Enter in the
        // window from pressing one of them.
        b->setAutoDefault(false);
    }
    h->addWidget(btnAtribuir);
    h->addStretch(1);
    h->addWidget(BtnOk);
    h->addWidget(BtnCancel);
    v->addLayout(h);

    connect(btnAtribuir, &QPushButton::clicked, this, Protegido(this, "btnAtribuirClick", [this] { btnAtribuirClick(); }));
    connect(BtnOk, &QPushButton::clicked, this, Protegido(this, "BtnOkClick", [this] { BtnOkClick(); }));
    connect(BtnCancel, &QPushButton::clicked, this, Protegido(this, "BtnCancelClick", [this] { BtnCancelClick(); }));
    connect(cxGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        // Just the column is passed on; the handler takes the row from the grid's current cell.
        GuardHandler(this, "cxGrid1DBTableView1CellDblClick", [this, i] { cxGrid1DBTableView1CellDblClick(i.column()); });
    });
}

TfrmFornecedorProduto::~TfrmFornecedorProduto() = default;

void TfrmFornecedorProduto::Execute(TListaFornecedorProduto *lista)
{
    // The groups are read before the model reloads because the cells look up their descriptions in
    // m_grupos. Clearing first keeps a second Execute from doubling them.
    m_grupos.clear();
    QSqlQuery q = uSqlParametros::NovaConsulta(m_conexao);
    uSqlParametros::Executar(q, QStringLiteral("SELECT idgrupoProduto, descricao FROM grupo_produtos"));
    while (q.next()) {
        m_grupos << qMakePair(q.value(0).toInt(), q.value(1).toString());
    }
    fLstFP = lista;
    // A null list gives an empty grid, and BtnOkClick then accepts without writing anything.
    m_linhas = lista ? FornecedorProduto::Linhas(*lista) : QList<TLinhaFornecedorProduto>();
    static_cast<UfrmFornecedorProduto_Modelo *>(m_modelo)->Recarregar();
    if (!m_linhas.isEmpty()) {
        // Gives the grid a current cell from the start, so that Space and "Atribuir" have a row to
        // act on.
        cxGrid1->setCurrentIndex(m_modelo->index(0, int(Col::Codigo)));
    }
}

void TfrmFornecedorProduto::alternarCadastrar(int linha)
{
    // The row is -1 when the grid has no current cell.
    if (linha < 0 || linha >= m_linhas.size()) {
        return;
    }
    const bool marcado = !m_linhas[linha].Cadastrar;
    // Uses the model's setData so that the keyboard takes the same path as a click:
    // MarcarCadastrar runs and the row is refreshed.
    m_modelo->setData(m_modelo->index(linha, int(Col::Cadastrar)), marcado ? Qt::Checked : Qt::Unchecked,
                      Qt::CheckStateRole);
}

bool TfrmFornecedorProduto::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cxGrid1 && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Space && k->modifiers() == Qt::NoModifier) {
            // Space toggles the mark from whichever column is current. Returning true stops the
            // key here; otherwise the AnyKeyPressed trigger could open an editor with it.
            alternarCadastrar(cxGrid1->currentIndex().row());
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Enter moves the focus to "Gravar" and does not save by itself.
            BtnOk->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmFornecedorProduto::cxGrid1DBTableView1CellDblClick(int coluna)
{
    // These columns are typed or checked in place, and a double click there belongs to the editor
    // or the check box. On the others it opens the product search.
    switch (Col(coluna)) {
    case Col::Descricao:
    case Col::FatorConversao:
    case Col::IdGrupo:
    case Col::Un:
    case Col::ValVenda:
    case Col::Cadastrar:
        return;
    default:
        btnAtribuirClick();
    }
}

void TfrmFornecedorProduto::btnAtribuirClick()
{
    const int linha = cxGrid1->currentIndex().row();
    if (linha < 0 || linha >= m_linhas.size()) {
        return;
    }
    TlstAuxiliar busca(this, m_conexao);
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de Produtos"));
    busca.zrqAuxiliar->SetSQL(FornecedorProduto::SqlBuscaProdutos());
    // The group id is hidden from the user but stays in the query, since it is copied into the row
    // below. The statement must return the five column names read there.
    busca.SetOcultarCampo(QStringLiteral("idgrupoProduto"));
    busca.DBMemo->hide();
    const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
    TDataSet *d = busca.zrqAuxiliar;
    // Accepting a search that found nothing counts as cancelling: the row stays as it was.
    if (r != QDialog::Accepted || !d->Active() || d->IsEmpty()) {
        return;
    }
    TLinhaFornecedorProduto &l = m_linhas[linha];
    l.IdProduto = d->FieldByName(QStringLiteral("Id. Produto"))->AsInt64();
    l.Nome = d->FieldByName(QStringLiteral("Nome"))->AsString();
    l.IdGrupo = d->FieldByName(QStringLiteral("idgrupoProduto"))->AsInteger();
    l.Un = d->FieldByName(QStringLiteral("Unid."))->AsString();
    l.ValVenda = d->FieldByName(QStringLiteral("Val. Venda"))->AsCurrency();
    // The row now points to an existing product, so it must not also ask for a new one. The
    // supplier's code, description and factor are left untouched.
    l.Cadastrar = false;
    // The fields were assigned directly, without setData, so the grid has to be told here.
    static_cast<UfrmFornecedorProduto_Modelo *>(m_modelo)->Atualizar(linha);
}

void TfrmFornecedorProduto::BtnOkClick()
{
    auto *modelo = static_cast<UfrmFornecedorProduto_Modelo *>(m_modelo);
    // All rows are checked before the first write, so a failure found here leaves the database
    // unchanged.
    const FornecedorProduto::TFalhaVerificacao falha = FornecedorProduto::Verificar(m_linhas);
    if (falha.Falhou()) {
        ShowMessageBox(falha.Mensagem, windowTitle(), MsgFlags::Information);
        // Takes the user to the cell that failed; the failure's row and column are used as grid
        // positions.
        cxGrid1->setCurrentIndex(m_modelo->index(int(falha.Linha), int(falha.Coluna)));
        cxGrid1->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!fLstFP) {
        accept();
        return;
    }
    // Grid updates wait for the end of the pass; what was saved stays saved on a failure.
    struct Recarga
    {
        UfrmFornecedorProduto_Modelo *m;
        // Runs on every way out, an exception included. Gravar works on m_linhas without telling
        // the model, so the grid is reloaded even when the save stops halfway.
        ~Recarga() { m->Recarregar(); }
    } recarga{modelo};
    // Declared outside the block below so that the wait cursor is already restored when the error
    // message appears.
    FornecedorProduto::TFalhaVerificacao r;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct Volta
        {
            ~Volta() { QApplication::restoreOverrideCursor(); }
        } volta;
        r = FornecedorProduto::Gravar(m_conexao, m_linhas, *fLstFP);
    }
    if (r.Falhou()) {
        ShowMessageBox(r.Mensagem, windowTitle(), MsgFlags::Error);
        // The window stays open with its rows, so the user can correct them and try again.
        return;
    }
    accept();
}

void TfrmFornecedorProduto::BtnCancelClick()
{
    reject();
}

TReturnInt64 TfrmFornecedorProduto::CadastrarProduto(int linha)
{
    TReturnInt64 r;
    // Two positions are checked: the row in the grid and the row's Index in the caller's list.
    // They can differ, and the list item is fetched by the second. A failed check returns a
    // message and registers nothing.
    if (!fLstFP || linha < 0 || linha >= m_linhas.size() || m_linhas[linha].Index < 0 ||
        m_linhas[linha].Index >= fLstFP->Count()) {
        r.Mensage = QStringLiteral("Linha inválida.");
        return r;
    }
    return FornecedorProduto::CadastrarProduto(m_conexao, m_linhas[linha], *fLstFP->Items(m_linhas[linha].Index));
}

void TfrmFornecedorProduto::ExcluirVinculo(qint64 idPessoa, qint64 idProduto, const QString &codigo)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Volta
    {
        // The destructor restores the cursor even if the deletion raises; each override must be
        // matched by one restore, as Qt stacks them.
        ~Volta() { QApplication::restoreOverrideCursor(); }
    } volta;
    FornecedorProduto::ExcluirVinculo(m_conexao, idPessoa, idProduto, codigo);
}

void TfrmFornecedorProduto::GravarVinculo(qint64 idPessoa, qint64 idProduto, Currency fator, const QString &codigo)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Volta
    {
        // Same pairing as in ExcluirVinculo: an exception from the write still gives the cursor
        // back.
        ~Volta() { QApplication::restoreOverrideCursor(); }
    } volta;
    FornecedorProduto::GravarVinculo(m_conexao, idPessoa, idProduto, fator, codigo);
}

void TfrmFornecedorProduto::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Adds the maximized flag to the current state, keeping the other flags, each time the window
    // is shown.
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmFornecedorProduto::closeEvent(QCloseEvent *event)
{
    // The groups last until the window closes, so Execute must run again before it is reused. The
    // rows are kept, and Linhas() still returns them.
    m_grupos.clear();
    QDialog::closeEvent(event);
}
