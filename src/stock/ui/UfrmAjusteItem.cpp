/*
 * Runs the dialog that edits one row of an adjustment or of a loss and hands the result back
 * through its getters. The chosen location feeds the product lookup, the lookup sets the product,
 * its cost and the stock figure, and saving turns the typed text into the quantity and motive the
 * caller then reads. The quantity, the product last read and the difference between them are
 * shared state, so code that changes one of the first two has to renew the third. To edit an
 * existing row, CarregarLinha must run before Execute, which picks the starting field by whether a
 * product key is already set.
 */
#include "stock/ui/UfrmAjusteItem.h"

#include "core/CodedItems.h"
#include "core/Exception.h"
#include "core/UConstantes.h"
#include "core/UDBUtils.h"
#include "core/UMensagens.h"
#include "registries/uDtoProduto.h"
#include "shell/ui/UBaseForm.h"
#include "stock/UMovimentoEstoque.h"
#include "stock/uEstoque.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TfrmAjusteItem::TfrmAjusteItem(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAjusteItem"));
    setWindowTitle(QStringLiteral("Item do ajuste"));
    setModal(true);
    auto *v = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    v->addLayout(g);

    g->addWidget(new QLabel(QStringLiteral("Estoque"), this), 0, 0);
    cbEstoque = new QComboBox(this);
    cbEstoque->setObjectName(QStringLiteral("cbEstoque"));
    g->addWidget(cbEstoque, 0, 1, 1, 3);

    g->addWidget(new QLabel(QStringLiteral("Produto"), this), 1, 0);
    btnProduto = new QPushButton(QStringLiteral(". . ."), this);
    btnProduto->setObjectName(QStringLiteral("btnProduto"));
    // A focused button with auto-default on takes Enter as a click. With it off, Enter passes on
    // to keyPressEvent and saves, while Space still presses the button.
    btnProduto->setAutoDefault(false);
    edtId = new QLineEdit(this);
    edtId->setObjectName(QStringLiteral("edtId"));
    // The key and the name are filled by Mostrar and never parsed back, so they are read-only and
    // Tab skips them.
    edtId->setReadOnly(true);
    edtId->setFocusPolicy(Qt::NoFocus);
    edtId->setFixedWidth(80);
    edtNome = new QLineEdit(this);
    edtNome->setObjectName(QStringLiteral("edtNome"));
    edtNome->setReadOnly(true);
    edtNome->setFocusPolicy(Qt::NoFocus);
    g->addWidget(btnProduto, 1, 1);
    g->addWidget(edtId, 1, 2);
    g->addWidget(edtNome, 1, 3);

    g->addWidget(new QLabel(QStringLiteral("Quantidade"), this), 2, 0);
    edtQuantidade = new QLineEdit(QStringLiteral("0,00"), this);
    edtQuantidade->setObjectName(QStringLiteral("edtQuantidade"));
    // Digits and the comma only (backspace edits as always).
    edtQuantidade->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,]*")), edtQuantidade));
    g->addWidget(edtQuantidade, 2, 1, 1, 2);

    g->addWidget(new QLabel(QStringLiteral("Val Compra"), this), 3, 0);
    edtValCompra = new QLineEdit(QStringLiteral("0,00"), this);
    edtValCompra->setObjectName(QStringLiteral("edtValCompra"));
    edtValCompra->setReadOnly(true);
    edtValCompra->setFocusPolicy(Qt::NoFocus);
    g->addWidget(edtValCompra, 3, 1, 1, 2);

    lblMotivo = new QLabel(QStringLiteral("Motivo"), this);
    memMotivo = new QPlainTextEdit(this);
    memMotivo->setObjectName(QStringLiteral("memMotivo"));
    g->addWidget(lblMotivo, 4, 0, Qt::AlignTop);
    g->addWidget(memMotivo, 4, 1, 1, 3);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    BtnOk = new QPushButton(QStringLiteral("Salvar"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    for (QPushButton *b : {BtnOk, BtnCancel}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    v->addLayout(botoes);

    connect(btnProduto, &QPushButton::clicked, this, &TfrmAjusteItem::btnProdutoClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfrmAjusteItem::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    GuardHandler(this, "FormCreate", [this] {
        // Lists active locations in key order, so the one preselected below is the active location
        // with the lowest key.
        cbEstoque->addItems(CodeListFromQuery(
            Conexao(), QStringLiteral("SELECT idEstoque, descricao FROM estoque WHERE status = 'A' ORDER BY idEstoque"),
            QStringLiteral("descricao"), QString(), QStringLiteral("idEstoque")));
        // With no active location the index is -1, IdEstoque gives 0, and both the lookup and the
        // saving stop at their location message.
        cbEstoque->setCurrentIndex(cbEstoque->count() > 0 ? 0 : -1);
    });
}

// Defined here and not in the header because destroying the unique_ptr needs the complete
// TProdutoDto, which the header only declares.
TfrmAjusteItem::~TfrmAjusteItem() = default;

// Returns a reference, so a missing connection has to end in an exception here; callers need no
// null check.
TConexao &TfrmAjusteItem::Conexao() const
{
    TConexao *c = ConexaoCompartilhada();
    if (!c) {
        throw Exception(QStringLiteral("Não há conexão com o banco de dados."));
    }
    return *c;
}

int TfrmAjusteItem::Execute(TTipoItem tipo)
{
    m_tipo = tipo;
    const bool avaria = tipo == ttAvaria;
    lblMotivo->setVisible(avaria);
    memMotivo->setVisible(avaria);
    if (!avaria) {
        // Clears a motive left from an earlier use or a loaded row, so that an adjustment cannot
        // return text from a hidden field.
        SetMotivo(QString());
    }
    // A new row starts on the product button, an edited one on its quantity.
    (m_id == 0 ? static_cast<QWidget *>(btnProduto) : edtQuantidade)->setFocus(Qt::OtherFocusReason);
    return Executar ? Executar(*this) : exec();
}

// The key is read from the bracketed code in the current entry's text, so an entry such as "[3]
// Loja" gives 3. No selection, a code that is not a number and a code below 1 all give 0, which
// callers treat as "no location".
qint32 TfrmAjusteItem::IdEstoque() const
{
    if (cbEstoque->currentIndex() < 0) {
        return 0;
    }
    const QVariant codigo = CodeFromBracketText(cbEstoque->currentText());
    return codigo.toInt() > 0 ? codigo.toInt() : 0;
}

void TfrmAjusteItem::SetIdEstoque(qint32 id)
{
    for (int i = 0; i < cbEstoque->count(); ++i) {
        if (CodeFromBracketText(cbEstoque->itemText(i)).toInt() == id) {
            cbEstoque->setCurrentIndex(i);
            return;
        }
    }
    // A location missing from the list, for example one no longer active, leaves nothing selected.
    // IdEstoque then gives 0 and the row cannot be saved until another location is chosen.
    cbEstoque->setCurrentIndex(-1);
}

// Rounds first, so that the stored value, the difference and the shown text agree. With 15 in
// stock, a count of 12,5 gives a difference of -2,5 and the text 12,500. Without a product the
// stock counts as zero and the whole quantity becomes the difference.
void TfrmAjusteItem::SetQuantidade(const Currency &valor)
{
    m_quantidade = ArredondarQuantidade(valor);
    m_ajuste = m_quantidade - (m_produto ? m_produto->Estoque() : Currency());
    edtQuantidade->setText(m_quantidade.toFixed(3, QLatin1Char(',')));
}

void TfrmAjusteItem::SetMotivo(const QString &motivo)
{
    // The field shows the text MotivoGravado returned, so the user sees the same motive the caller
    // will receive.
    m_motivo = MotivoGravado(motivo);
    memMotivo->setPlainText(m_motivo);
}

void TfrmAjusteItem::SetValCompra(const Currency &valor)
{
    // The value keeps its full precision; the two decimals are for display, and the field is never
    // read back.
    m_valCompra = valor;
    edtValCompra->setText(valor.toBrazilian(2));
}

void TfrmAjusteItem::Mostrar()
{
    edtId->setText(m_id ? QString::number(m_id) : QString());
    edtNome->setText(m_nome);
}

// An empty code comes from the product button, a key from CarregarLinha. The location is taken
// from the list, so it must be chosen before the call. When nothing is found the members stay
// untouched: the button keeps the previous product, and CarregarLinha drops it by itself.
bool TfrmAjusteItem::Consultar(const QString &codigo)
{
    TEstoque &e = TEstoque::GetInstance(this, Conexao());
    e.SetManufatura(tmTodos);
    e.SetTipoVenda(tvVenda);
    e.SetExibirFracionados(true);
    e.SetExibirRestaurante(true);
    e.SetIdTabelaEstoque(IdEstoque());
    e.SetIdTabelaPreco(0);
    std::unique_ptr<TProdutoDto> p = e.GetEntrada(codigo);
    if (!p || p->ID == 0) {
        return false;
    }
    m_produto = std::move(p);
    m_id = m_produto->ID;
    m_nome = m_produto->nome.left(45);
    Mostrar();
    return true;
}

void TfrmAjusteItem::btnProdutoClick()
{
    GuardHandler(this, "btnProdutoClick", [this] {
        if (IdEstoque() <= 0) {
            ShowMessageBox(QStringLiteral("O Estoque de Origem não foi definido."), windowTitle(), MsgFlags::Error);
            return;
        }
        if (!Consultar(QString())) {
            return;
        }
        // A loss is valued at the acquisition value when there is one. With an acquisition value
        // of 8,00 and a purchase price of 10,00, a loss takes 8,00 and an adjustment 10,00; an
        // acquisition value of zero falls back to the purchase price.
        if (m_tipo == ttAvaria && m_produto->valorAquisicao > Currency()) {
            SetValCompra(m_produto->valorAquisicao);
        } else {
            SetValCompra(m_produto->valorCompra);
        }
        // The difference follows the product just read.
        m_ajuste = m_quantidade - m_produto->Estoque();
        // With the old quantity selected, the first digit typed replaces it.
        edtQuantidade->setFocus(Qt::OtherFocusReason);
        edtQuantidade->selectAll();
    });
}

void TfrmAjusteItem::CarregarLinha(qint64 id, qint32 idEstoque, const Currency &quantidade, const Currency &valCompra,
                                   const QString &motivo)
{
    // Chosen before the lookup because Consultar reads the stock of the location selected in the
    // list.
    SetIdEstoque(idEstoque);
    m_id = id;
    if (!Consultar(QString::number(id))) {
        // The product is no longer found (inactive): the row keeps its values, its difference
        // counted against no stock.
        m_produto.reset();
        Mostrar();
    }
    SetIdEstoque(idEstoque);
    // Comes after the lookup, since the difference is computed from the product held at that
    // moment. The cost set next is the row's own, not the product's current one.
    SetQuantidade(quantidade);
    SetValCompra(valCompra);
    SetMotivo(motivo);
}

// Checks in order the location, the product, the quantity and, for a loss, the motive. The first
// failure shows its message and returns without accepting, so the dialog stays open with what was
// typed.
void TfrmAjusteItem::BtnOkClick()
{
    GuardHandler(this, "BtnOkClick", [this] {
        if (IdEstoque() <= 0) {
            ShowMessageBox(QStringLiteral("O Estoque de Origem não foi definido."), windowTitle(), MsgFlags::Error);
            return;
        }
        if (m_id == 0) {
            ShowMessageBox(QStringLiteral("Selecione um item."), windowTitle(), MsgFlags::Information);
            btnProduto->setFocus(Qt::OtherFocusReason);
            return;
        }
        // Until this point the typed quantity and motive exist only in their fields. The checks
        // below see the rounded quantity, so a loss of 0,0004 becomes 0 and is refused.
        SetQuantidade(LerQuantidade(edtQuantidade->text()));
        SetMotivo(memMotivo->toPlainText());
        // Zero is a valid count: a product with 5 in stock and none found gives a difference of
        // -5.
        if (m_tipo == ttAjuste && m_quantidade < Currency()) {
            ShowMessageBox(QStringLiteral("A quantidade atual deve ser maior ou igual a ZERO."), windowTitle(),
                           MsgFlags::Information);
            edtQuantidade->setFocus(Qt::OtherFocusReason);
            return;
        }
        // Zero is refused here, because a loss of nothing has no stock to take out.
        if (m_tipo == ttAvaria && m_quantidade <= Currency()) {
            ShowMessageBox(QStringLiteral("A quantidade atual deve ser maior a ZERO."), windowTitle(),
                           MsgFlags::Information);
            edtQuantidade->setFocus(Qt::OtherFocusReason);
            return;
        }
        // Trimming serves the test alone; a motive of blanks is refused, but an accepted one keeps
        // its spaces.
        if (m_tipo == ttAvaria && m_motivo.trimmed().isEmpty()) {
            ShowMessageBox(QStringLiteral("Digite o Motivo da Perda ou Dano."), windowTitle(), MsgFlags::Information);
            memMotivo->setFocus(Qt::OtherFocusReason);
            return;
        }
        accept();
    });
}

// Receives the keys the focused field did not use. Enter in the quantity therefore saves, while in
// the motive it is consumed by the text field and starts a new line.
void TfrmAjusteItem::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        BtnOkClick();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
