/*
 * Runs a counter sale in one window: codes typed in edtLancamento become items, and the sale is
 * then closed, parked, reopened or cancelled. The constructor builds the widgets in montar and
 * derives the working state from the settings in criar; SetVenda then hands over the sale and
 * connects it to the grid model and to TLancamentoItem. Keys, buttons and typed commands lead to
 * the same methods. Fiscal emission, card, cash and cancelling rules are delegated to other
 * classes. fLanc, fEmissao and fModelo refer to the object in fVenda, so replacing the sale means
 * renewing them.
 */
#include "sales/ui/UfrmVendaBalcao.h"

#include "core/CodedItems.h"
#include "core/Exception.h"
#include "core/NumberText.h"
#include "core/TextHelpers.h"
#include "core/UCatalogoConfig.h"
#include "core/UComandosPreparados.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UConfiguracoes.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "core/UValidacao.h"
#include "core/uCustomField.h"
#include "core/ufrmStatus.h"
#include "core/ui/TextHelpersWidgets.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "devices/Blo.ConfigSAT.h"
#include "devices/Dto.SAT.h"
#include "devices/UControleCaixa.h"
#include "devices/USatFactory.h"
#include "devices/UTEF.h"
#include "finance/UFinanceiro.h"
#include "fiscal/UEmissorNFe.h"
#include "fiscal/uBloMovimentacao.h"
#include "fiscal/uDtoVenda.h"
#include "registries/uDtoPessoa.h"
#include "registries/uDtoProduto.h"
#include "sales/CaixaBalcao.h"
#include "sales/EmissaoNFCe.h"
#include "sales/FechamentoVendaBalcao.h"
#include "sales/LancamentoItem.h"
#include "sales/UBalanca.h"
#include "sales/URecibosVenda.h"
#include "sales/uBloVenda.h"
#include "sales/ui/UfrmEntradaManual.h"
#include "sales/ui/UfrmFinalizaVendaBalcao.h"
#include "sales/ui/UfrmLancaDespesa.h"
#include "sales/ui/UfrmSuprimento.h"
#include "sales/ui/ufrmCancelamentoCFe.h"
#include "sales/ui/ufrmReimprimirCFe.h"
#include "shell/UVariaveisGlobais.h"
#include "stock/uEstoque.h"
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString &UfrmVendaBalcao_Titulo()
{
    static const QString t = QStringLiteral("Venda Balcão");
    return t;
}

QString UfrmVendaBalcao_Dinheiro(const Currency &v)
{
    return CurrencyToTextF(v, ffNumber, 2);
}

bool UfrmVendaBalcao_AltF4(const QKeyEvent *k)
{
    return k->key() == Qt::Key_F4 && (k->modifiers() & Qt::AltModifier);
}

} // namespace

// --- panels -------------------------------------------------------------------------------------

TPanelVenda::TPanelVenda(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Cor(15789541));
    setPalette(p);
}

// The integer holds red in its lowest byte, then green, then blue, the reverse of the usual RRGGBB
// order. For example 12279812 gives red 4, green 96 and blue 187.
QColor TPanelVenda::Cor(int c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

QColor TPanelVenda::CorLinha(int color1, int color2, int i, int h)
{
    if (h <= 0) {
        return Cor(color1);
    }
    int canais[3];
    for (int k = 0; k < 3; ++k) {
        const int a = (color1 >> (8 * k)) & 0xFF;
        const int b = (color2 >> (8 * k)) & 0xFF;
        const qint64 num = qint64(i) * (b - a);
        // Rounded up, for either sign.
        const qint64 passo = num >= 0 ? (num + h - 1) / h : -((-num) / h);
        // The clamp keeps the channel valid for a line index outside 0 to h, where the step would
        // run past either colour.
        canais[k] = int(qBound<qint64>(qint64(0), qint64(a) + passo, qint64(255)));
    }
    return QColor(canais[0], canais[1], canais[2]);
}

void TPanelVenda::SetColor1(int c)
{
    fColor1 = c;
    update();
}

void TPanelVenda::SetColor2(int c)
{
    fColor2 = c;
    update();
}

void TPanelVenda::SetGradiente(bool on)
{
    fGradiente = on;
    if (on) {
        // paintEvent draws the whole area line by line in this mode, so Qt need not fill the
        // background first.
        setAutoFillBackground(false);
    }
    update();
}

void TPanelVenda::SetArrendondar(bool on)
{
    fArrendondar = on;
    MakeRounded();
}

void TPanelVenda::MakeRounded()
{
    // Without rounding the mask has to be removed; otherwise the widget would stay clipped to the
    // corners set earlier.
    if (!fArrendondar) {
        clearMask();
        return;
    }
    QPainterPath caminho;
    caminho.addRoundedRect(QRectF(rect()), 10, 10);
    // The mask clips the widget itself, children included, to the rounded outline. It is built
    // from the current rectangle, so it holds for one size only.
    setMask(QRegion(caminho.toFillPolygon().toPolygon()));
    update();
}

void TPanelVenda::paintEvent(QPaintEvent *event)
{
    if (!fGradiente) {
        QWidget::paintEvent(event);
        return;
    }
    QPainter p(this);
    const int h = rect().bottom();
    for (int i = 0; i <= h; ++i) {
        p.setPen(CorLinha(fColor1, fColor2, i, h));
        p.drawLine(0, i, width(), i);
    }
}

void TPanelVenda::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The old mask has the shape of the former size and would cut off a panel that has grown, so
    // it is made again at each resize.
    MakeRounded();
}

// --- the grid's rows ----------------------------------------------------------------------------

TItensVendaDelegate::TItensVendaDelegate(QTableView *grade) : QStyledItemDelegate(grade), m_grade(grade) {}

QSize TItensVendaDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The width stays the style's own; the height matches the 32 pixels montar gives the grid's
    // rows, enough for the two text lines that paint draws.
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), 32);
}

void TItensVendaDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QAbstractItemModel *m = index.model();
    // The flag comes from a column that SetVenda hides in the grid. Hidden columns can still be
    // read through the model, so colCancelado must stay in it.
    const bool cancelado = m->index(index.row(), TItensVendaModel::colCancelado).data().toBool();
    painter->save();
    painter->fillRect(option.rect, (option.state & QStyle::State_Selected) ? QColor(230, 236, 245) : QColor(Qt::white));
    QFont f = option.font;
    f.setStrikeOut(cancelado);
    if (index.column() == TItensVendaModel::colItem) {
        QFont n(QStringLiteral("Courier New"));
        n.setBold(true);
        n.setPixelSize(22);
        n.setStrikeOut(cancelado);
        painter->setFont(n);
        painter->setPen(QColor(Qt::darkGray));
        painter->drawText(option.rect, Qt::AlignCenter, index.data().toString());
    } else if (index.column() == TItensVendaModel::colNome) {
        // The row's panel: the product above, the amounts below under their header captions.
        painter->setFont(f);
        painter->setPen(cancelado ? QColor(Qt::gray) : QColor(Qt::black));
        const int meio = option.rect.top() + option.rect.height() / 2;
        painter->drawText(
            QRect(option.rect.left() + 4, option.rect.top(), option.rect.width() - 8, meio - option.rect.top()),
            Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
        // SetVenda makes the colNome cell span up to colTotal, so the amounts get no paint call of
        // their own and are drawn here. Their horizontal place comes from the header sections,
        // which keeps each amount under its caption when a column is resized or the grid scrolls.
        const QHeaderView *h = m_grade->horizontalHeader();
        for (int c = TItensVendaModel::colQtde; c <= TItensVendaModel::colTotal; ++c) {
            const int x = h->sectionViewportPosition(c);
            const QRect r(x, meio, h->sectionSize(c) - 4, option.rect.bottom() - meio);
            painter->drawText(r, Qt::AlignRight | Qt::AlignVCenter, m->index(index.row(), c).data().toString());
        }
    }
    // Pairs with the save above, so the font and pen of one cell do not leak into the next.
    painter->restore();
}

// --- the window ---------------------------------------------------------------------------------

TfrmVendaBalcao::TfrmVendaBalcao(QWidget *parent) : TBaseForm(parent)
{
    setObjectName(QStringLiteral("frmVendaBalcao"));
    setWindowTitle(UfrmVendaBalcao_Titulo());
    // conexao() dereferences this pointer without a test. The constructor refuses to go on without
    // a connection, which lets the other methods rely on it.
    fConexao = ConexaoCompartilhada();
    if (!fConexao) {
        throw Exception(QStringLiteral("TfrmVendaBalcao.Create: \rO banco de dados não está conectado."));
    }
    // The order matters: criar shows, hides and enables widgets and menu entries that montar
    // creates.
    montar();
    criar();
}

TfrmVendaBalcao::~TfrmVendaBalcao()
{
    // fLanc was built on references to the sale and on the model, so it goes before both. After
    // FormClose these pointers are already empty and the steps do nothing more.
    fLanc.reset();
    fProduto.reset();
    // The model reads the sale: it goes first.
    grdItens->setModel(nullptr);
    delete fModelo;
    fModelo = nullptr;
}

TConexao &TfrmVendaBalcao::conexao() const
{
    return *fConexao;
}

// Builds the widget tree once and sets no sale data. Some object names are more than labels:
// eventFilter compares lcPrincipal and edtLancamento by name, so renaming them there or here alone
// breaks the focus handling.
void TfrmVendaBalcao::montar()
{
    // Makes an input whose events pass through this window's eventFilter, where characters are
    // filtered and the last focused box is noted. A max of 0 means that no length limit is set.
    auto campo = [this](const char *nome, const QString &dica, int max) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        e->setPlaceholderText(dica);
        e->setToolTip(dica);
        if (max > 0) {
            e->setMaxLength(max);
        }
        e->installEventFilter(this);
        return e;
    };
    // Header band: the customer.
    auto *cabecalho = new QWidget(this);
    cabecalho->setObjectName(QStringLiteral("pnlCabecalho"));
    cabecalho->setFixedHeight(81);
    cabecalho->setAutoFillBackground(true);
    QPalette branco = cabecalho->palette();
    branco.setColor(QPalette::Window, Qt::white);
    cabecalho->setPalette(branco);
    auto *gc = new QGridLayout(cabecalho);
    // The customer's boxes hold what the person record and the sale's columns hold (60 each, the
    // NF-e's xNome, xBairro, xLgr and nro): a box shorter than the text would cut what it shows and
    // the sale would take the cut text.
    edtNome = campo("edtNome", QStringLiteral("Nome"), 60);
    edtCpfCnpj = campo("edtCpfCnpj", QStringLiteral("CPF/CNPJ"), 14);
    edtCidade = campo("edtCidade", QStringLiteral("Cidade"), 0);
    edtUF = campo("edtUF", QStringLiteral("UF"), 2);
    btnCidade = new QPushButton(QStringLiteral("..."), cabecalho);
    btnCidade->setObjectName(QStringLiteral("btnCidade"));
    btnCidade->installEventFilter(this);
    EdtBairro = campo("EdtBairro", QStringLiteral("Bairro"), 60);
    edtLogradouro = campo("edtLogradouro", QStringLiteral("Logradouro"), 60);
    edtNumero = campo("edtNumero", QStringLiteral("Núm."), 60);
    // City and state are not typed: they come from the customer search, the city search or a
    // stored sale. Click focus still lets their text be selected, while the Tab key passes them
    // by.
    for (QLineEdit *e : {edtCidade, edtUF}) {
        e->setReadOnly(true);
        e->setFrame(false);
        e->setFocusPolicy(Qt::ClickFocus);
    }
    gc->addWidget(edtNome, 0, 0, 1, 3);
    gc->addWidget(edtCpfCnpj, 0, 3);
    gc->addWidget(edtCidade, 0, 4);
    gc->addWidget(edtUF, 0, 5);
    gc->addWidget(btnCidade, 0, 6);
    gc->addWidget(EdtBairro, 1, 0);
    gc->addWidget(edtLogradouro, 1, 1, 1, 2);
    gc->addWidget(edtNumero, 1, 3);
    m_layout->addWidget(cabecalho);

    imgFundo = new QLabel(this);
    imgFundo->setObjectName(QStringLiteral("imgFundo"));
    imgFundo->setAlignment(Qt::AlignCenter);
    auto *corpo = new QWidget(this);
    corpo->setObjectName(QStringLiteral("lcPrincipal"));
    // A click on the free area of this body reaches eventFilter, which sends the focus back to the
    // last used box.
    corpo->installEventFilter(this);
    auto *colunas = new QHBoxLayout(corpo);
    m_layout->addWidget(corpo, 1);

    // Wraps a widget in a titled panel and takes it as a child. A null content gives a panel with
    // the title alone, used for pnlTaxa, which receives two labels afterwards.
    auto painel = [](QWidget *pai, const char *nome, const QString &titulo, QWidget *conteudo) {
        auto *p = new TPanelVenda(pai);
        p->setObjectName(QString::fromLatin1(nome));
        auto *v = new QVBoxLayout(p);
        auto *t = new QLabel(titulo, p);
        QFont f = t->font();
        f.setBold(true);
        t->setFont(f);
        v->addWidget(t);
        if (conteudo) {
            conteudo->setParent(p);
            v->addWidget(conteudo);
        }
        return p;
    };
    // The label starts without a parent; the panel it is placed in becomes its parent and deletes
    // it.
    auto rotulo = [](const char *nome, int px, Qt::Alignment alinhamento, const QString &texto) {
        auto *l = new QLabel(texto);
        l->setObjectName(QString::fromLatin1(nome));
        QFont f = l->font();
        f.setPixelSize(px);
        f.setBold(true);
        l->setFont(f);
        l->setAlignment(alinhamento);
        return l;
    };

    // Left column: code, quantity, the two amounts and the buttons.
    auto *esquerda = new QWidget(corpo);
    auto *ve = new QVBoxLayout(esquerda);
    edtLancamento = campo("edtLancamento", QStringLiteral("Código"), 0);
    QFont grande = edtLancamento->font();
    grande.setPixelSize(24);
    edtLancamento->setFont(grande);
    edtQtde = campo("edtQtde", QStringLiteral("Quantidade"), 0);
    lbValorUn = rotulo("lbValorUn", 24, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("0,00"));
    lbTotalItem = rotulo("lbTotalItem", 24, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("0,00"));
    const std::pair<const char *, std::pair<QString, QWidget *>> esquerdos[] = {
        {"pnlCodigo", {QStringLiteral("CÓDIGO"), edtLancamento}},
        {"pnlQtde", {QStringLiteral("QUANTIDADE"), edtQtde}},
        {"pnlValorUn", {QStringLiteral("VALOR UN"), lbValorUn}},
        {"pnlTotalItem", {QStringLiteral("TOTAL DO ITEM"), lbTotalItem}},
    };
    for (const auto &e : esquerdos) {
        TPanelVenda *p = painel(esquerda, e.first, e.second.first, e.second.second);
        p->SetArrendondar(true);
        ve->addWidget(p);
    }
    auto botao = [this](QWidget *pai, const char *nome, const QString &texto, const QString &tecla) {
        auto *b = new QPushButton(texto, pai);
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(tecla);
        b->setFixedSize(65, 65);
        // A button that takes no focus leaves the cursor in the input, so the next code can be
        // typed straight after a click.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    auto *botoes = new QWidget(esquerda);
    botoes->setObjectName(QStringLiteral("lcBotoesVenda"));
    auto *vb = new QVBoxLayout(botoes);
    btnFinalizar = botao(botoes, "btnFinalizar", QStringLiteral("Finalizar"), QStringLiteral("F6"));
    BtnCacelaItem = botao(botoes, "BtnCacelaItem", QStringLiteral("Can Item"), QStringLiteral("F7"));
    BtnCancel = botao(botoes, "BtnCancel", QStringLiteral("Can Venda"), QStringLiteral("F8"));
    btnClientes = botao(botoes, "btnClientes", QStringLiteral("Clientes"), QStringLiteral("F5"));
    btnProdutos = botao(botoes, "btnProdutos", QStringLiteral("Produtos"), QStringLiteral("F3"));
    btnVendas = botao(botoes, "btnVendas", QStringLiteral("Vendas"), QStringLiteral("F4"));
    btnTabPreco = botao(botoes, "btnTabPreco", QStringLiteral("Tab. Preço"), QStringLiteral("F2"));
    btnFuncoesADM = botao(botoes, "btnFuncoesADM", QStringLiteral("ADM"), QStringLiteral("F9"));
    btnTEF = botao(botoes, "btnTEF", QStringLiteral("TEF"), QStringLiteral("F10"));
    btnGravar = botao(botoes, "btnGravar", QStringLiteral("Gravar"), QStringLiteral("F11"));
    btnSair = botao(botoes, "btnSair", QStringLiteral("Sair"), QStringLiteral("Esc"));
    // A row closes up when its buttons are hidden: each row is a box of its own.
    const QList<QList<QPushButton *>> linhas = {{btnFinalizar, BtnCacelaItem, BtnCancel},
                                                {btnClientes, btnProdutos, btnVendas},
                                                {btnTabPreco, btnFuncoesADM, btnTEF},
                                                {btnGravar, btnSair}};
    for (const auto &linha : linhas) {
        auto *h = new QHBoxLayout;
        for (QPushButton *b : linha) {
            h->addWidget(b);
        }
        h->addStretch(1);
        vb->addLayout(h);
    }
    ve->addWidget(botoes);
    ve->addStretch(1);
    colunas->addWidget(esquerda);

    // Right column: product, status, grid and totals.
    auto *direita = new QWidget(corpo);
    auto *vd = new QVBoxLayout(direita);
    lbProduto = rotulo("lbProduto", 29, Qt::AlignCenter, QString());
    QPalette brancoTexto = lbProduto->palette();
    brancoTexto.setColor(QPalette::WindowText, Qt::white);
    lbProduto->setPalette(brancoTexto);
    lblAviso = rotulo("lblAviso", 39, Qt::AlignCenter, QString());
    lblAviso->setPalette(brancoTexto);
    TPanelVenda *pnlProduto = painel(direita, "pnlProduto", QStringLiteral("PRODUTO"), lbProduto);
    TPanelVenda *pnlAviso = painel(direita, "pnlAviso", QStringLiteral("AVISOS"), lblAviso);
    vd->addWidget(pnlProduto);
    vd->addWidget(pnlAviso);
    grdItens = new QTableView(direita);
    grdItens->setObjectName(QStringLiteral("grdItens"));
    grdItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdItens->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdItens->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid is for display: the keyboard stays with the inputs, and a click on its viewport is
    // turned back to them by eventFilter.
    grdItens->setFocusPolicy(Qt::NoFocus);
    grdItens->verticalHeader()->hide();
    grdItens->verticalHeader()->setDefaultSectionSize(32);
    grdItens->setShowGrid(false);
    grdItens->setItemDelegate(new TItensVendaDelegate(grdItens));
    grdItens->viewport()->installEventFilter(this);
    TPanelVenda *pnlItens = painel(direita, "pnlItens", QString(), grdItens);
    pnlItens->SetArrendondar(true);
    vd->addWidget(pnlItens, 1);
    LabelSubTotal = rotulo("LabelSubTotal", 24, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("0,00"));
    // This label serves as the caption of pnlTaxa because its text can change; AbrirVenda replaces
    // it for a delivery. That is why the panel itself is made with an empty title.
    lbTaxaServico = rotulo("lbTaxaServico", 13, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("TAXAS"));
    LabelTaxaServico = rotulo("LabelTaxaServico", 24, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("0,00"));
    labelPgtoAntecipado = rotulo("labelPgtoAntecipado", 24, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("0,00"));
    LabelTotal = rotulo("LabelTotal", 35, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("0,00"));
    LabelTotal->setPalette(brancoTexto);
    auto *totais = new QHBoxLayout;
    pnlSubTotal = painel(direita, "pnlSubTotal", QStringLiteral("SUBTOTAL"), LabelSubTotal);
    pnlTaxa = painel(direita, "pnlTaxa", QString(), nullptr);
    pnlTaxa->layout()->addWidget(lbTaxaServico);
    lbTaxaServico->setParent(pnlTaxa);
    pnlTaxa->layout()->addWidget(LabelTaxaServico);
    LabelTaxaServico->setParent(pnlTaxa);
    pnlPgtoAntecipado = painel(direita, "pnlPgtoAntecipado", QStringLiteral("PGTO. ANTECIPADO"), labelPgtoAntecipado);
    TPanelVenda *pnlTotal = painel(direita, "pnlTotal", QStringLiteral("TOTAL"), LabelTotal);
    for (TPanelVenda *p : {pnlSubTotal, pnlTaxa, pnlPgtoAntecipado, pnlTotal}) {
        totais->addWidget(p);
    }
    vd->addLayout(totais);
    colunas->addWidget(direita, 1);

    // Blue to dark blue, the total green to dark green.
    for (TPanelVenda *p : {pnlProduto, pnlAviso, pnlSubTotal, pnlTaxa, pnlPgtoAntecipado}) {
        p->SetColor1(12279812);
        p->SetColor2(6562560);
    }
    pnlTotal->SetColor1(3330927);
    pnlTotal->SetColor2(96044);
    for (TPanelVenda *p : {pnlProduto, pnlAviso, pnlSubTotal, pnlTaxa, pnlPgtoAntecipado, pnlTotal}) {
        p->SetGradiente(true);
        p->SetArrendondar(true);
    }

    pTabelaPreco = new QMenu(this);
    pTabelaPreco->setObjectName(QStringLiteral("pTabelaPreco"));
    pFuncoesADM = new QMenu(this);
    pFuncoesADM->setObjectName(QStringLiteral("pFuncoesADM"));
    pTef = new QMenu(this);
    pTef->setObjectName(QStringLiteral("pTef"));
    // The entries must exist before criar runs, since it sets their visibility by position.
    criarMenus();

    connect(edtLancamento, &QLineEdit::textEdited, this, [this](const QString &t) {
        // setText puts the cursor at the end, which would disturb a correction in the middle of
        // the code, so the position is kept and set again. textEdited is sent for typing and not
        // for setText, so the handler does not call itself.
        const int pos = edtLancamento->cursorPosition();
        edtLancamento->setText(t.toUpper());
        edtLancamento->setCursorPosition(pos);
    });
    for (QLineEdit *e : {edtNome, EdtBairro, edtLogradouro, edtNumero, edtCpfCnpj}) {
        connect(e, &QLineEdit::textEdited, this, [e](const QString &t) {
            const int pos = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(pos);
        });
    }
    // textChanged, unlike textEdited, also fires when code sets the text. Methods that write to
    // edtQtde therefore either drop fProduto first or block the signal, so that this handler does
    // not change the waiting product.
    connect(edtQtde, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (!fProduto) {
            return;
        }
        fProduto->Quantidade = TextToCurrency(t);
        // The unit price is asked for again with the new quantity, so a price that depends on the
        // quantity is followed in the total. At 3 units with a unit price of 2,50 the label shows
        // 7,50.
        lbTotalItem->setText(
            UfrmVendaBalcao_Dinheiro(TLancamentoItem::PrecoUn(*fProduto, fProduto->Quantidade) * fProduto->Quantidade));
    });
    // Connects a button to a parameterless method and runs it through Protegido under the
    // handler's name. The three menu buttons are connected directly, as they only open a menu.
    const auto liga = [this](QPushButton *b, const char *nome, void (TfrmVendaBalcao::*acao)()) {
        connect(b, &QPushButton::clicked, this, Protegido(this, nome, [this, acao] { (this->*acao)(); }));
    };
    liga(btnFinalizar, "btnFinalizarClick", &TfrmVendaBalcao::FinalizarVenda);
    liga(BtnCacelaItem, "BtnCacelaItemClick", &TfrmVendaBalcao::BtnCacelaItemClick);
    liga(BtnCancel, "BtnCancelClick", &TfrmVendaBalcao::BtnCancelClick);
    liga(btnClientes, "btnClientesClick", &TfrmVendaBalcao::btnClientesClick);
    liga(btnProdutos, "btnProdutosClick", &TfrmVendaBalcao::btnProdutosClick);
    liga(btnVendas, "btnVendasClick", &TfrmVendaBalcao::btnVendasClick);
    liga(btnGravar, "btnGravarClick", &TfrmVendaBalcao::btnGravarClick);
    liga(btnSair, "btnSairClick", &TfrmVendaBalcao::btnSairClick);
    liga(btnCidade, "btnCidadeClick", &TfrmVendaBalcao::btnCidadeClick);
    connect(btnTabPreco, &QPushButton::clicked, this, [this] { AbrirMenu(btnTabPreco, pTabelaPreco); });
    connect(btnFuncoesADM, &QPushButton::clicked, this, [this] { AbrirMenu(btnFuncoesADM, pFuncoesADM); });
    connect(btnTEF, &QPushButton::clicked, this, [this] { AbrirMenu(btnTEF, pTef); });
}

// Puts the window in its starting state from the settings; it runs once, from the constructor,
// before a sale has been handed over. What it stores in TipoEmissao and BalancaACBr is later
// copied into fLanc by SetVenda.
void TfrmVendaBalcao::criar()
{
    fProduto.reset();
    fEdtFocusControl = nullptr;
    // SAT equipment: 2 is an MF-e; a SAT in Ceará is one too.
    Configuracoes = TConfigSATBlo::GetInstance(&conexao());
    const int equipamento = Configuracoes->Sat()->EquipamentoSAT();
    bMFE = equipamento == 2 || (equipamento == 1 && Empresa.UF.toUpper() == QLatin1String("CE"));
    // The later assignments win: NFC-e, when active, takes precedence over a SAT device, and the
    // type is non-fiscal only with neither. With equipment 1 and NFC-e active the result is NFCe.
    TipoEmissao = TTipoEmissaoDocumento::dNaoFiscal;
    if (equipamento != 0) {
        TipoEmissao = TTipoEmissaoDocumento::CFe;
    }
    if (CfgBool(conexao(), Cfg::NFCe_ativado)) {
        TipoEmissao = TTipoEmissaoDocumento::NFCe;
    }
    CarregarTabelasPreco();
    bVendaAberta = false;
    AutoFechar = false;
    Delivery = false;
    TaxaServico = false;
    IdEntregador = 0;
    PercentTaxa = Currency();
    ValorTaxa = Currency();
    TipoComissao = TTipoComissao::Normal;
    // The customer boxes stay locked until IniciarVenda or AbrirVenda opens them.
    BloquearCliente(true);
    // Shown only for a stored sale opened with them.
    for (TPanelVenda *p : {pnlSubTotal, pnlTaxa, pnlPgtoAntecipado}) {
        p->setVisible(false);
    }
    btnVendas->setVisible(true);
    // The cash functions follow the settings as they are when the window opens.
    const CaixaBalcao::TVisibilidadeADM adm = CaixaBalcao::VisibilidadeADM(
        CfgBool(conexao(), Cfg::InfoGeral_ControleDoCaixa), CfgBool(conexao(), Cfg::NFCe_ativado), equipamento != 0);
    btnFuncoesADM->setVisible(adm.Botao);
    const QList<QAction *> entradas = pFuncoesADM->actions();
    // The position in the menu decides the rule: indexes 0 to 5 follow adm.Caixa and index 6
    // follows adm.Reimprimir. Adding or moving an entry in criarMenus means adjusting this number.
    for (int i = 0; i < entradas.size(); ++i) {
        entradas[i]->setVisible(i < 6 ? adm.Caixa : adm.Reimprimir);
    }
    btnTEF->setVisible(tefLigado());
    btnFinalizar->setEnabled(!TConfigIni::GetInstance()->BloquearFinalizacao());
    BalancaACBr = TBalancaACBr::GetInstance(true);
    // An unconfigured scale is left alone. One that fails to connect gives a message and the
    // window still opens, so items can be entered without it.
    if (BalancaACBr->GetSituacao() != tsNaoConfigurado) {
        try {
            BalancaACBr->Conectar();
        } catch (const Exception &e) {
            ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
        }
    }
}

// Takes ownership of the object and deletes the sale held before. Null is accepted: the grid then
// gets a model without a sale and fLanc stays empty, which the item methods test for.
void TfrmVendaBalcao::SetVenda(TVenda *venda)
{
    // Whatever works on the sale object goes with it: the emission of the close holds the sale it
    // was made for, so a sale handed over to an open window (a ticket paid at the counter) gets an
    // emission of its own.
    fEmissao.reset();
    fLanc.reset();
    fProduto.reset();
    fVenda.reset(venda);
    auto *antigo = fModelo;
    fModelo = new TItensVendaModel(fVenda.get(), this);
    // The grid gets the new model before the old one is deleted, so it does not point at a deleted
    // object. Column widths, hidden columns and spans are set after this call because they apply
    // to the sections the model brings.
    grdItens->setModel(fModelo);
    delete antigo;
    for (int c = TItensVendaModel::colQtde; c <= TItensVendaModel::colTotal; ++c) {
        grdItens->horizontalHeader()->resizeSection(c, 95);
    }
    grdItens->horizontalHeader()->resizeSection(TItensVendaModel::colItem, 60);
    grdItens->setColumnHidden(TItensVendaModel::colIndex, true);
    grdItens->setColumnHidden(TItensVendaModel::colCancelado, true);
    // Each row's panel spans from the product to the total.
    const auto expandir = [this](int primeira, int ultima) {
        // The span starts at colNome and ends at colTotal, both included, hence the + 1. The
        // delegate depends on it to draw the amounts inside the product's cell.
        for (int r = primeira; r <= ultima; ++r) {
            grdItens->setSpan(r, TItensVendaModel::colNome, 1,
                              TItensVendaModel::colTotal - TItensVendaModel::colNome + 1);
        }
    };
    connect(fModelo, &QAbstractItemModel::rowsInserted, this,
            [expandir](const QModelIndex &, int primeira, int ultima) { expandir(primeira, ultima); });
    connect(fModelo, &QAbstractItemModel::modelReset, this, [this, expandir] {
        // After a reset the row count may be smaller, so the old spans are removed before the
        // present rows get theirs.
        grdItens->clearSpans();
        expandir(0, fModelo->rowCount() - 1);
    });
    // Items already in the sale cause no rowsInserted signal, so their rows are spanned here. With
    // no rows the last index is -1 and the loop does not run.
    expandir(0, fModelo->rowCount() - 1);
    if (!fVenda) {
        return;
    }
    // The launcher is bound to this sale, this connection and this model, which is why it is made
    // anew for each sale. Its existence also implies that fVenda is set; EntradaManual relies on
    // that.
    fLanc = std::make_unique<TLancamentoItem>(*fVenda, conexao(), fModelo);
    fLanc->Titulo = windowTitle();
    fLanc->Owner = this;
    fLanc->Balanca = BalancaACBr;
    fLanc->TipoBalanca = TConfigIni::GetInstance()->TipoBalanca();
    fLanc->TipoEmissao = TipoEmissao;
    // The launcher calls back for what belongs to the window: the checked price table, the
    // register check with its message, and the opening of the sale. The lambdas capture this, so
    // fLanc must not outlive the window.
    fLanc->TabelaPrecoSelecionada = [this](int padrao) { return TabelaPrecoSelecionada(padrao); };
    fLanc->VerificarCaixa = [this] { return verificarCaixa(true); };
    fLanc->IniciarVenda = [this] { return IniciarVenda(); };
}

bool TfrmVendaBalcao::tefLigado() const
{
    // Both are needed: the setting switched on and a card client present. The callers still cast
    // TefAtual to ATEF, since it may be an object of another kind.
    return TConfigIni::GetInstance()->TEF()->AtivarTEF() && TefAtual;
}

bool TfrmVendaBalcao::verificarCaixa(bool exibir) const
{
    // Without a register control object the answer is false, the same as for a closed register.
    // When exibir is false the check is made for display alone, as AtualizarAviso does.
    if (!TControleCaixa::Exists()) {
        return false;
    }
    return TControleCaixa::GetInstance()->VerificarCaixa(IdCaixaAtual, IdOperadorLogado.toInt(), exibir);
}

void TfrmVendaBalcao::CarregarTabelasPreco()
{
    // The entries and their group are rebuilt from nothing, so calling this again does not double
    // the list.
    pTabelaPreco->clear();
    delete fTabelas;
    fTabelas = nullptr;
    // In this sale mode there is no table to choose: the button disappears and fTabelas stays
    // null, which TabelaPrecoSelecionada answers with 0.
    if (CfgInt(conexao(), Cfg::InfoGeral_ModoVenda) == mvAtacarejo) {
        btnTabPreco->setVisible(false);
        return;
    }
    btnTabPreco->setVisible(true);
    fTabelas = new QActionGroup(this);
    fTabelas->setExclusive(true);
    auto entrada = [this](const QString &texto) {
        QAction *a = pTabelaPreco->addAction(texto);
        a->setCheckable(true);
        fTabelas->addAction(a);
        return a;
    };
    // This entry is checked from the start, so one table is selected even when the setting matches
    // none of the list.
    entrada(QStringLiteral("Padrão [0]"))->setChecked(true);
    TDataSet q(&conexao());
    q.SetSQL(QStringLiteral("SELECT idTabelaPreco, nome FROM tabela_precos ORDER BY idTabelaPreco"));
    q.Open();
    if (!q.IsEmpty()) {
        for (q.First(); !q.Eof(); q.Next()) {
            entrada(q.FieldByName(QStringLiteral("nome"))->AsString() + QStringLiteral(" [") +
                    q.FieldByName(QStringLiteral("idTabelaPreco"))->AsString() + QLatin1Char(']'));
        }
        // Offered only when at least one table exists. Its code is a letter, which
        // TabelaPrecoSelecionada cannot turn into a number and so answers with the caller's
        // default.
        entrada(QStringLiteral("Todos [T]"));
    }
    const QString padrao = CfgText(conexao(), Cfg::InfoGeral_idPrecoPadraoVenda);
    for (QAction *a : fTabelas->actions()) {
        // The code between brackets is compared as text: a setting of 3 checks the entry ending in
        // [3]. The group is exclusive, so this unchecks the entry selected before.
        if (BracketCode(a->text()) == padrao) {
            a->setChecked(true);
            break;
        }
    }
}

int TfrmVendaBalcao::TabelaPrecoSelecionada(int padrao) const
{
    const QAction *marcada = fTabelas ? fTabelas->checkedAction() : nullptr;
    if (!marcada) {
        return 0;
    }
    bool ok = false;
    const int v = BracketCode(marcada->text()).toInt(&ok);
    return ok ? v : padrao;
}

void TfrmVendaBalcao::ConfigurarEstoque()
{
    if (fLanc) {
        // fLanc holds its own copy of the emission type. It is refreshed before each use because
        // TipoEmissao can change after SetVenda, for instance at the end of a close.
        fLanc->TipoEmissao = TipoEmissao;
        fLanc->ConfigurarEstoque();
    }
}

void TfrmVendaBalcao::BloquearCliente(bool bloquear)
{
    // City and state are absent from this list because they stay read-only in both states; for
    // them the button alone is switched.
    for (QLineEdit *e : {edtNome, edtCpfCnpj, EdtBairro, edtLogradouro, edtNumero}) {
        QPalette p = e->palette();
        // Unlocking takes the base colour from the window's palette, since the box's own palette
        // still holds the locked colour.
        p.setColor(QPalette::Base, bloquear ? TPanelVenda::Cor(15918295) : palette().color(QPalette::Base));
        e->setPalette(p);
        e->setFrame(!bloquear);
        e->setFocusPolicy(bloquear ? Qt::ClickFocus : Qt::StrongFocus);
        // Typing follows the colour.
        e->setReadOnly(bloquear);
    }
    btnCidade->setEnabled(!bloquear);
}

// The first matching state wins: an open sale, then no register control, then the register itself.
// The check is made with false so that refreshing the notice does not raise a message.
void TfrmVendaBalcao::AtualizarAviso()
{
    if (bVendaAberta) {
        lblAviso->setText(QStringLiteral("VENDA"));
    } else if (!CfgBool(conexao(), Cfg::InfoGeral_ControleDoCaixa)) {
        // Without the register control no register is opened: there is no state to show.
        lblAviso->setText(QString());
    } else {
        lblAviso->setText(verificarCaixa(false) ? QStringLiteral("CAIXA ABERTO") : QStringLiteral("CAIXA FECHADO"));
    }
}

void TfrmVendaBalcao::AtualizarTotais()
{
    if (!fVenda) {
        return;
    }
    // The totals are computed from the sale each time and are not kept in the window. ValorTaxa is
    // passed in because it is held by the window.
    const TTotaisVenda t = CalcularTotais(*fVenda, ValorTaxa);
    LabelSubTotal->setText(UfrmVendaBalcao_Dinheiro(t.SubTotal));
    LabelTaxaServico->setText(UfrmVendaBalcao_Dinheiro(t.Taxas));
    labelPgtoAntecipado->setText(UfrmVendaBalcao_Dinheiro(t.PgtoAntecipado));
    LabelTotal->setText(UfrmVendaBalcao_Dinheiro(t.Total));
}

// Called by the launcher through its callback. The opening work is done for the first call of a
// sale; later calls return at once, and the answer is true in both cases.
bool TfrmVendaBalcao::IniciarVenda()
{
    if (bVendaAberta) {
        return true;
    }
    // Card transactions still pending from before are dealt with before the new sale opens, so
    // they do not mix with its payments.
    if (tefLigado()) {
        if (auto *tef = dynamic_cast<ATEF *>(TefAtual)) {
            EncerrarTransacoesPendentes(*tef);
        }
    }
    const TVendaDto *d = fVenda ? fVenda->GetDados() : nullptr;
    // A registered customer, with an id above 0, keeps the boxes locked. Otherwise the name,
    // document and address can be typed, and FinalizarVenda reads them.
    if (!d || !d->Cliente || d->Cliente->Idpessoa() <= 0) {
        BloquearCliente(false);
    }
    bVendaAberta = true;
    AtualizarAviso();
    return true;
}

void TfrmVendaBalcao::LimparProduto()
{
    // The product goes first: clearing edtQtde fires textChanged, which would otherwise set the
    // quantity of the product being dropped.
    fProduto.reset();
    edtQtde->clear();
    mostrarProduto(QString(), Currency(), Currency());
}

void TfrmVendaBalcao::mostrarProduto(const QString &nome, const Currency &valorUn, const Currency &total)
{
    lbProduto->setText(nome);
    lbValorUn->setText(UfrmVendaBalcao_Dinheiro(valorUn));
    lbTotalItem->setText(UfrmVendaBalcao_Dinheiro(total));
}

// Empties the sale object but keeps the same one, so fLanc, fModelo and fEmissao remain bound to
// it. SetVenda is the way to exchange the object itself.
void TfrmVendaBalcao::NovaVenda()
{
    fProduto.reset();
    if (fVenda) {
        fVenda->Clear();
    }
    if (fModelo) {
        // The model is brought into line after the sale was cleared, so the grid does not keep
        // rows of the former items.
        fModelo->Sincronizar();
    }
    bVendaAberta = false;
    BloquearCliente(true);
    for (QLineEdit *e :
         {edtLancamento, edtQtde, edtNome, edtCpfCnpj, edtCidade, edtUF, EdtBairro, edtLogradouro, edtNumero}) {
        e->clear();
    }
    mostrarProduto(QString(), Currency(), Currency());
    for (QLabel *l : {LabelSubTotal, LabelTaxaServico, labelPgtoAntecipado, LabelTotal}) {
        l->setText(QStringLiteral("0,00"));
    }
    // Pending card transactions are ended here as well, so the next sale starts without them.
    if (tefLigado()) {
        if (auto *tef = dynamic_cast<ATEF *>(TefAtual)) {
            EncerrarTransacoesPendentes(*tef);
        }
    }
    SetFocusSafe(edtLancamento);
    AtualizarAviso();
}

void TfrmVendaBalcao::edtLancamentoEnter()
{
    const QString texto = edtLancamento->text().trimmed().toUpper();
    // The text is taken before the boxes are emptied, and the emptying comes before the command
    // runs. A typed product command therefore finds no quantity prefix in the box, whereas F3
    // leaves the typed text there for btnProdutosClick to use.
    edtLancamento->clear();
    LimparProduto();
    switch (ComandoDoCodigo(texto)) {
    case TComandoCodigo::ADM:
        AbrirMenu(btnFuncoesADM, pFuncoesADM);
        break;
    case TComandoCodigo::Produtos:
        acionar(btnProdutos, &TfrmVendaBalcao::btnProdutosClick);
        break;
    case TComandoCodigo::Vendas:
        acionar(btnVendas, &TfrmVendaBalcao::btnVendasClick);
        break;
    case TComandoCodigo::Clientes:
        acionar(btnClientes, &TfrmVendaBalcao::btnClientesClick);
        break;
    case TComandoCodigo::Finalizar:
        acionar(btnFinalizar, &TfrmVendaBalcao::FinalizarVenda);
        break;
    case TComandoCodigo::CancelarItem:
        acionar(BtnCacelaItem, &TfrmVendaBalcao::BtnCacelaItemClick);
        break;
    case TComandoCodigo::CancelarVenda:
        acionar(BtnCancel, &TfrmVendaBalcao::BtnCancelClick);
        break;
    case TComandoCodigo::Gravar:
        acionar(btnGravar, &TfrmVendaBalcao::btnGravarClick);
        break;
    case TComandoCodigo::EntradaManual:
        EntradaManual();
        break;
    // Text that is not a command is treated as an item entry and goes to the launcher as typed,
    // trimmed and in capitals.
    case TComandoCodigo::Nenhum:
        LancarItem(texto);
        break;
    }
}

// One entry can end in three ways: an item is added at once, a product comes back to wait for its
// quantity, or an exception passes through. Only the second fills fProduto and moves the cursor to
// edtQtde.
void TfrmVendaBalcao::LancarItem(const QString &texto)
{
    fProduto.reset();
    if (!fLanc) {
        return;
    }
    fLanc->TipoEmissao = TipoEmissao;
    TLancamentoItem::TResultado r;
    try {
        r = fLanc->LancarItem(texto, edtQtde->text());
    } catch (...) {
        // The sale may have changed before the error was raised, so the totals are shown again
        // before the exception goes on.
        AtualizarTotais();
        throw;
    }
    if (r.MostrarProduto) {
        mostrarProduto(r.NomeProduto, r.ValorUn, r.TotalItem);
    }
    if (r.Produto) {
        // Ownership moves from the result to the window, where it lasts until edtQtdeEnter hands
        // it in or the entry is dropped.
        fProduto = std::move(r.Produto);
        edtLancamento->setText(r.Codigo);
        {
            // fProduto is already set, so without the blocker the textChanged handler would parse
            // this text back into the product and overwrite the total just shown.
            const QSignalBlocker b(edtQtde);
            // The comma is used as decimal separator, the one eventFilter lets through in this
            // box.
            edtQtde->setText(r.Quantidade.toPlain(QLatin1Char(',')));
        }
        SetFocusSafe(edtQtde);
    }
    AtualizarTotais();
}

// Finishes the entry that LancarItem left waiting. Taken: both boxes are emptied for the next
// code. Not taken: the product stays and the cursor returns to the quantity for correction. Error:
// the product is dropped and the exception goes on.
void TfrmVendaBalcao::edtQtdeEnter()
{
    if (!fLanc) {
        return;
    }
    if (!fProduto) {
        // With no waiting product the launcher is still called, with an empty pointer, and the
        // cursor then goes back to the code.
        fLanc->LancarQuantidade(fProduto);
        SetFocusSafe(edtLancamento);
        return;
    }
    fLanc->TipoEmissao = TipoEmissao;
    bool tomado = false;
    try {
        tomado = fLanc->LancarQuantidade(fProduto);
    } catch (...) {
        // Dropping the product keeps a failed entry from being submitted again by another Enter.
        fProduto.reset();
        AtualizarTotais();
        throw;
    }
    if (!tomado) {
        SetFocusSafe(edtQtde);
        return;
    }
    edtLancamento->clear();
    edtQtde->clear();
    SetFocusSafe(edtLancamento);
    AtualizarTotais();
}

void TfrmVendaBalcao::EntradaManual()
{
    // fLanc exists only while a sale is held, so fVenda can be used below without a test of its
    // own.
    if (!fLanc || !verificarCaixa(true)) {
        return;
    }
    TfrmEntradaManual dlg(this);
    dlg.SetConector(&conexao());
    // The dialog receives the sale, price table and emission type before it opens, as it starts
    // from them. Leaving it without a product adds nothing.
    dlg.SetVenda(fVenda->GetVendaBlo());
    dlg.SetTabelaPreco(QString::number(fLanc->TabelaPreco()));
    dlg.SetTipoEmissao(TipoEmissao);
    dlg.SetAlterarValor(true);
    if (dlg.exec() != QDialog::Accepted || !dlg.Produto()) {
        return;
    }
    fLanc->TipoEmissao = TipoEmissao;
    fLanc->AdicionarManual(*dlg.Produto(), dlg.ValorAcrecimo(), dlg.ValorDesconto());
    AtualizarTotais();
}

// Searches for a product and writes its id into the code box; the item is launched only when Enter
// is pressed there.
void TfrmVendaBalcao::btnProdutosClick()
{
    if (!fLanc) {
        return;
    }
    QString texto = edtLancamento->text();
    // Text already typed is taken as a quantity and gets the separator: 3 becomes 3*, and choosing
    // product 57 leaves 3*57. An empty box receives the id alone.
    if (!texto.isEmpty() && !texto.contains(QLatin1Char('*'))) {
        texto += QLatin1Char('*');
    }
    fLanc->TipoEmissao = TipoEmissao;
    TEstoque &e = fLanc->ConfigurarEstoque();
    const std::unique_ptr<TProdutoDto> p = e.GetSaida(QString());
    // A search left without a choice, or one giving id 0, leaves the typed text untouched.
    if (p && p->ID != 0) {
        edtLancamento->setText(texto + QString::number(p->ID));
    }
    SetFocusSafe(edtLancamento);
}

void TfrmVendaBalcao::btnClientesClick()
{
    TlstAuxiliar busca(this, conexao());
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de Cliente"));
    QStringList ou;
    for (const char *c : {"p.idPessoa", "p.tipo", "p.razaoSocial", "p.cpfCnpj", "p.rgIe", "c.uf", "c.cidade",
                          "p.bairro", "p.logradouro", "p.numero", "p.complemento"}) {
        // Written this way, each condition accepts a column that is not null, and the OR keeps a
        // person when one of the columns holds a value.
        ou << QLatin1String(c) + QStringLiteral(" LIKE '%%'");
    }
    busca.zrqAuxiliar->SetSQL(QStringList{
        QStringLiteral(
            "SELECT p.idPessoa AS `Id. Cliente`, p.tipo, p.razaoSocial AS `Nome`, p.cpfCnpj AS `CPF / CNPJ`, "
            "p.rgIe AS `RG / IE`, c.uf, c.cidade, p.bairro, p.logradouro, p.numero AS `Número`, "
            "p.complemento"),
        QStringLiteral("FROM pessoas p LEFT JOIN cidades c ON c.codCidade = p.codCidade"),
        QStringLiteral("WHERE p.tpCliente = 'S'"),
        QStringLiteral("  AND (") + ou.join(QStringLiteral(" OR ")) + QLatin1Char(')'),
        QStringLiteral("ORDER BY p.idPessoa")});
    // A function set in ExecutarBusca runs the search in place of exec, and its return value is
    // read as the dialog's result. The other Executar hooks of this window work the same way.
    const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
    TDataSet *d = busca.zrqAuxiliar;
    if (r == QDialog::Accepted && d->Active() && !d->IsEmpty() && fVenda) {
        // The fields are read by the aliases of the SELECT above, accents and spaces included; an
        // alias changed there has to be changed here.
        fVenda->SetCliente(d->FieldByName(QStringLiteral("Id. Cliente"))->AsInteger());
        edtNome->setText(d->FieldByName(QStringLiteral("Nome"))->AsString());
        edtCpfCnpj->setText(d->FieldByName(QStringLiteral("CPF / CNPJ"))->AsString());
        edtCidade->setText(d->FieldByName(QStringLiteral("cidade"))->AsString());
        edtUF->setText(d->FieldByName(QStringLiteral("uf"))->AsString());
        EdtBairro->setText(d->FieldByName(QStringLiteral("bairro"))->AsString());
        edtLogradouro->setText(d->FieldByName(QStringLiteral("logradouro"))->AsString());
        edtNumero->setText(d->FieldByName(QStringLiteral("Número"))->AsString());
        // The boxes now show a registered person, so typing is closed again. FinalizarVenda does
        // not read the boxes for a customer with an id.
        BloquearCliente(true);
    }
    SetFocusSafe(edtLancamento);
}

void TfrmVendaBalcao::btnCidadeClick()
{
    if (!btnCidade->isEnabled()) {
        return;
    }
    TlstAuxiliar busca(this, conexao());
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de Cidades"));
    // The company's state as a literal of the field classes.
    busca.zrqAuxiliar->SetSQL(
        QStringList{QStringLiteral("SELECT uf AS `UF`, cidade AS `Cidade`, codCidade AS `Cod. Cidade`"),
                    QStringLiteral("FROM cidades"), QStringLiteral("WHERE uf = ") + FieldValues::SqlLiteral(Empresa.UF),
                    QStringLiteral("  AND (cidade LIKE '%%')"), QStringLiteral("ORDER BY cidade")});
    // The two columns are hidden from the list, but the query must keep them because they are read
    // after the choice.
    busca.SetOcultarCampo(QStringLiteral("UF"));
    busca.SetOcultarCampo(QStringLiteral("Cod. Cidade"));
    const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
    TDataSet *d = busca.zrqAuxiliar;
    if (r != QDialog::Accepted || !d->Active() || d->IsEmpty() || !fVenda) {
        SetFocusSafe(edtNome);
        return;
    }
    TVendaDto *v = fVenda->GetDados();
    if (v) {
        // A sale without a customer gets an empty person to hold the city. Its Codcidade is what
        // FinalizarVenda later tests to know whether a city was chosen.
        if (!v->Cliente) {
            v->Cliente = std::make_unique<TPessoaDto>(&conexao());
        }
        v->Cliente->Codcidade = d->FieldByName(QStringLiteral("Cod. Cidade"))->AsString();
        v->Cliente->Uf = d->FieldByName(QStringLiteral("UF"))->AsString();
        v->Cliente->Cidade = d->FieldByName(QStringLiteral("Cidade"))->AsString();
        edtCidade->setText(v->Cliente->Cidade);
        edtUF->setText(v->Cliente->Uf);
    }
    SetFocusSafe(EdtBairro);
}

void TfrmVendaBalcao::BtnCacelaItemClick()
{
    if (!BtnCacelaItem->isEnabled() || !fVenda || !fModelo || fModelo->rowCount() == 0) {
        return;
    }
    // The password is asked before the item number, so nothing about the items is revealed or
    // changed without it.
    if (!senhaSupervisor(QStringLiteral("Digite a senha para cancelar o item"))) {
        return;
    }
    int numero = 0;
    // Repeats until a whole number above 0 is given: abc or 0 asks again, while an empty answer or
    // a cancelled prompt leaves without changes.
    for (;;) {
        QString resposta;
        if (!InputQuery(QStringLiteral("Cancelar Item"), QStringLiteral("Digite o numero do Item"), resposta)) {
            return;
        }
        resposta = resposta.trimmed();
        if (resposta.isEmpty()) {
            return;
        }
        bool ok = false;
        numero = resposta.toInt(&ok);
        if (ok && numero > 0) {
            break;
        }
    }
    // Items are looked up by a text of at least three digits: 7 is searched as 007, and 1234 stays
    // as it is.
    const QString item = PadLeft(QString::number(numero), QStringLiteral("0"), 3);
    const int linha = fModelo->LinhaDoItem(item);
    if (linha < 0) {
        ShowMessageBox(QStringLiteral("O item ") + item + QStringLiteral(" não foi encontrado"), windowTitle(),
                       MsgFlags::Error);
        return;
    }
    // The sale's item is changed first and the model is told afterwards, so the redrawn row and
    // the totals show the new state.
    fVenda->CancelItem(fModelo->Item(linha));
    fModelo->Alterado(linha);
    AtualizarTotais();
}

void TfrmVendaBalcao::btnSairClick()
{
    const TVendaDto *d = fVenda ? fVenda->GetDados() : nullptr;
    // With no items there is nothing to lose, so the window closes without a question.
    if (!d || d->Itens.IsEmpty()) {
        Fechar();
        return;
    }
    if (ShowMessageBox(QStringLiteral("Deseja Cancelar a Operação"), windowTitle(), MsgFlags::Question) !=
        MsgResult::Yes) {
        return;
    }
    // Only a sale not yet stored is cancelled here. One with an id, such as a parked sale that was
    // reopened, stays in the database and only the window closes.
    if (d->IdVenda <= 0) {
        CancelarVendaAtual();
    }
    Fechar();
}

// The shortcut keys and the typed ADM command come here too, so a hidden or blocked button also
// keeps its menu from opening. A menu without entries is not shown.
void TfrmVendaBalcao::AbrirMenu(QPushButton *botao, QMenu *menu)
{
    if (!botao->isVisibleTo(this) || !PodeAgir(botao) || menu->isEmpty()) {
        return;
    }
    menu->popup(botao->mapToGlobal(QPoint(1, botao->height())));
}

void TfrmVendaBalcao::acionar(QPushButton *b, void (TfrmVendaBalcao::*acao)())
{
    // Keys and typed commands reach a method without a click on its button; this check makes them
    // obey the button's state.
    if (PodeAgir(b)) {
        (this->*acao)();
    }
}

// Returning true marks the key as handled. Enter depends on the focus: it submits the code or the
// quantity, and from elsewhere it takes the cursor back to the code.
bool TfrmVendaBalcao::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (focused == edtLancamento) {
            edtLancamentoEnter();
        } else if (focused == edtQtde) {
            edtQtdeEnter();
        } else {
            SetFocusSafe(edtLancamento);
        }
        return true;
    case Qt::Key_Escape:
        acionar(btnSair, &TfrmVendaBalcao::btnSairClick);
        return true;
    case Qt::Key_F2:
        AbrirMenu(btnTabPreco, pTabelaPreco);
        return true;
    case Qt::Key_F3:
        acionar(btnProdutos, &TfrmVendaBalcao::btnProdutosClick);
        return true;
    case Qt::Key_F4:
        // Alt+F4 shares the key code of F4 and must neither open the sales list nor close the
        // window, so it ends here as handled.
        if (event->modifiers() & Qt::AltModifier) {
            return true;
        }
        if (btnVendas->isVisibleTo(this)) {
            acionar(btnVendas, &TfrmVendaBalcao::btnVendasClick);
        }
        return true;
    case Qt::Key_F5:
        acionar(btnClientes, &TfrmVendaBalcao::btnClientesClick);
        return true;
    case Qt::Key_F6:
        acionar(btnFinalizar, &TfrmVendaBalcao::FinalizarVenda);
        return true;
    case Qt::Key_F7:
        acionar(BtnCacelaItem, &TfrmVendaBalcao::BtnCacelaItemClick);
        return true;
    case Qt::Key_F8:
        acionar(BtnCancel, &TfrmVendaBalcao::BtnCancelClick);
        return true;
    case Qt::Key_F9:
        AbrirMenu(btnFuncoesADM, pFuncoesADM);
        return true;
    case Qt::Key_F10:
        AbrirMenu(btnTEF, pTef);
        return true;
    case Qt::Key_F11:
        // FormShow hides this button when the rights do not allow it and AbrirVenda may hide it
        // too; the key then does nothing.
        if (btnGravar->isVisibleTo(this)) {
            acionar(btnGravar, &TfrmVendaBalcao::btnGravarClick);
        }
        return true;
    default:
        return false;
    }
}

// Returning true stops the event before it reaches the widget. Alt+F4 is handled first; focus and
// clicks are only noted or answered and travel on, and key filtering comes last.
bool TfrmVendaBalcao::eventFilter(QObject *watched, QEvent *event)
{
    // Alt+F4 does nothing while the counter sale is open.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        if (UfrmVendaBalcao_AltF4(static_cast<QKeyEvent *>(event))) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn) {
        for (QWidget *w : std::initializer_list<QWidget *>{edtLancamento, edtQtde, edtNome, edtCpfCnpj, edtCidade,
                                                           edtUF, btnCidade, EdtBairro, edtLogradouro, edtNumero}) {
            // Only these boxes are remembered, so a later click on the grid or the free area
            // returns to the one last used.
            if (watched == w) {
                fEdtFocusControl = w;
            }
        }
    }
    if (event->type() == QEvent::MouseButtonPress && watched->objectName() != QLatin1String("edtLancamento")) {
        if (watched == grdItens->viewport() || watched->objectName() == QLatin1String("lcPrincipal")) {
            // Before a box has received focus, the code box is used.
            SetFocusSafe(fEdtFocusControl ? fEdtFocusControl.data() : edtLancamento);
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        const QString t = k->text();
        // Only printable characters are filtered. Backspace, arrows and Enter carry no printable
        // text and pass on to the input.
        const bool texto = !t.isEmpty() && t.at(0).isPrint();
        if (watched == edtLancamento && texto && !CaractereDoCodigo(t.at(0))) {
            return true;
        }
        // The comma is the only separator accepted, so typing 1.5 leaves 15 and typing 1,5 leaves
        // 1,5.
        if (watched == edtQtde && texto && !(t.at(0).isDigit() || t.at(0) == QLatin1Char(','))) {
            return true;
        }
        // Digits, the comma and the letters of an alphanumeric CNPJ.
        if (watched == edtCpfCnpj && texto) {
            // The character is compared in capitals, so a lower-case letter is accepted; the
            // textEdited handler then turns it into a capital.
            const QChar c = t.at(0).toUpper();
            if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(',') ||
                  (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))) {
                return true;
            }
        }
    }
    return TBaseForm::eventFilter(watched, event);
}

void TfrmVendaBalcao::showEvent(QShowEvent *event)
{
    TBaseForm::showEvent(event);
    SetFocusSafe(edtLancamento);
}

void TfrmVendaBalcao::FormShow()
{
    // "Gravar" takes its place in the rows only when the rights allow it.
    btnGravar->setVisible(btnGravar->isEnabled());
    AtualizarAviso();
    lbProduto->clear();
}

// Releases things in order of dependence: the launcher, the model after the grid has let go of it,
// the emission, and last the sale they refer to. Each pointer is emptied, so the destructor can
// follow without releasing twice.
void TfrmVendaBalcao::FormClose()
{
    fProduto.reset();
    if (BalancaACBr) {
        BalancaACBr->Desconectar();
    }
    fLanc.reset();
    if (fModelo) {
        grdItens->setModel(nullptr);
        delete fModelo;
        fModelo = nullptr;
    }
    fEmissao.reset();
    fVenda.reset();
    // The window writes only inside its units of work, each ended where it began: nothing of it
    // is left pending, and another window's pending work is not the window's to throw away.
}

// ---- The close, parking, open sales and cancelling.

namespace {

using FechamentoVendaBalcao::TCampoCliente;

bool UfrmVendaBalcao_Sim(const QString &texto, const QString &titulo, bool naoPadrao = false)
{
    // With naoPadrao the second button becomes the default, so pressing Enter in haste does not
    // answer yes.
    return ShowMessageBox(texto, titulo, MsgFlags::Question | (naoPadrao ? MsgFlags::DefaultButton2 : 0)) ==
           MsgResult::Yes;
}

} // namespace

// Creates the emission object at the first need and keeps it for this sale, until SetVenda or
// FormClose drops it. It dereferences fVenda, so a sale must be present; FinalizarVenda checks
// that before calling.
FechamentoVendaBalcao::TEmissaoVendaBalcao &TfrmVendaBalcao::emissao()
{
    if (!fEmissao) {
        fEmissao = std::make_unique<FechamentoVendaBalcao::TEmissaoVendaBalcao>(*fVenda, conexao());
    }
    FechamentoVendaBalcao::TEmissaoVendaBalcao &e = *fEmissao;
    // These values are set again at each call because the devices and the settings can change
    // while the object is kept.
    e.Titulo = windowTitle();
    e.MFe = bMFE;
    e.EquipamentoSAT = Configuracoes ? Configuracoes->Sat()->EquipamentoSAT() : 0;
    e.Tef = tefLigado() ? dynamic_cast<ATEF *>(TefAtual) : nullptr;
    e.Sat = ObterSat ? ObterSat() : GetSatAtual();
    e.ObterEmissor = [this] { return emissorNFCe(); };
    e.FinalizarRap = [this] { FinalizarRap(); };
    e.NovaVenda = [this] { NovaVenda(); };
    return e;
}

TEmissorNFe *TfrmVendaBalcao::emissorNFCe()
{
    // A function set in ObterEmissorNFCe replaces the usual source. The result can be null, which
    // the cancel and the reprint test before using it.
    if (ObterEmissorNFCe) {
        return ObterEmissorNFCe(conexao());
    }
    return EmissaoNFCe::Obter(conexao());
}

void TfrmVendaBalcao::FinalizarRap()
{
    const TVendaDto *d = fVenda ? fVenda->GetDados() : nullptr;
    // Acts only on a sale already finalized and only when a MarcarRap function was set. Its errors
    // are dropped, so they cannot interrupt the emission that calls this method.
    if (!d || d->Status != svFinalizada || !MarcarRap) {
        return;
    }
    try {
        MarcarRap();
    } catch (...) {
    }
}

// Closes the sale in fixed stages: settings and seller, fiscal limit, customer, payment dialog,
// emission. Each refusal before the dialog returns with the sale still on screen for correction.
// The window is emptied only when the emission reports Concluida.
void TfrmVendaBalcao::FinalizarVenda()
{
    if (!fVenda || !fVenda->GetDados()) {
        return;
    }
    TVendaDto &d = *fVenda->GetDados();
    // btnGravarClick parks a sale as ESP; closing it makes it a normal sale again.
    if (d.Tipo == QLatin1String("ESP")) {
        d.Tipo = QStringLiteral("NOR");
    }
    // The close's settings for the whole close: kept between closes while the stamp of their rows,
    // read in the close's first exchange below, is unchanged.
    std::unique_ptr<TConfigGuardada::TUso> configuracoes;
    {
        // The payment types' count, the operator's seller and the settings' stamp in one exchange,
        // kept on the session.
        bool tiposPg = false;
        QVariant vendedor;
        QByteArray marca;
        try {
            // The three columns are read below by position: the count of payment types, the seller
            // linked to the operator, which is null when there is none, and the stamp. Changing
            // the SELECT means changing those indexes.
            QSqlQuery &q = ComandoPreparado(
                conexao(), QStringLiteral("SELECT (SELECT COUNT(*) FROM tipo_pg), (SELECT p.idPessoa FROM "
                                          "setores_por_operador s JOIN pessoas p ON (p.idPessoa = s.idPessoa) WHERE "
                                          "p.tpVendedor = 'S' AND s.idOperador = ? LIMIT 1), ") +
                               FechamentoVendaBalcao::SqlMarcaConfiguracoes(conexao()));
            q.bindValue(0, IdOperadorLogado.toInt());
            // A query that fails or throws leaves tiposPg false, so the close stops at the message
            // below instead of going on without payment types.
            if (q.exec() && q.next()) {
                tiposPg = q.value(0).toInt() > 0;
                vendedor = q.value(1);
                marca = q.value(2).toByteArray();
            }
        } catch (const Exception &) {
        }
        if (!marca.isEmpty()) {
            // The holder is declared outside this block, so it lives until the method returns and
            // covers the dialog and the emission.
            configuracoes = FechamentoVendaBalcao::UsarConfiguracoes(conexao(), marca);
        }
        if (!tiposPg) {
            ShowMessageBox(QStringLiteral("Cadastre os tipos de Pgto. antes de finalizar a venda."), windowTitle(),
                           MsgFlags::Information);
            return;
        }
        // The operator's seller only fills a gap; one already chosen for the sale is kept.
        if ((!d.Vendedor || d.Vendedor->Idpessoa() < 1) && !vendedor.isNull()) {
            fVenda->SetVendedor(vendedor.toInt());
        }
    }
    const bool sat = Configuracoes && Configuracoes->Sat()->EquipamentoSAT() != 0;
    const bool nfce = CfgBool(conexao(), Cfg::NFCe_ativado);
    TTipoEmissaoDocumento tipo = FechamentoVendaBalcao::TipoConfigurado(sat, nfce);
    // When this returns false the document is issued as non-fiscal whatever the settings say. Only
    // the local tipo changes; TipoEmissao is set again from the settings at the end.
    if (!fVenda->CriarMovimentacao()) {
        tipo = TTipoEmissaoDocumento::dNaoFiscal;
    }
    const int idCliente = d.Cliente ? d.Cliente->Idpessoa() : 0;
    const QString limite = FechamentoVendaBalcao::LimiteFiscal(d.GetTotal(true, true, true), idCliente, sat, nfce);
    // An empty text means that the sale passes the limit; otherwise the text is the reason shown
    // to the operator.
    if (!limite.isEmpty()) {
        ShowMessageBox(limite, windowTitle(), MsgFlags::Information);
        return;
    }
    // Without a registered customer the typed boxes are checked and copied into the sale. The city
    // counts by its code, which comes from the search and not from the text in edtCidade.
    if (idCliente == 0) {
        if (!d.Cliente) {
            d.Cliente = std::make_unique<TPessoaDto>(&conexao());
        }
        const FechamentoVendaBalcao::TErroCliente erro = FechamentoVendaBalcao::AplicarCliente(
            d, {edtNome->text(), edtCpfCnpj->text(), !d.Cliente->Codcidade.isEmpty(), EdtBairro->text(),
                edtLogradouro->text(), edtNumero->text()});
        if (erro.Campo != TCampoCliente::Nenhum) {
            ShowMessageBox(erro.Mensagem, windowTitle(), MsgFlags::Error);
            // The cursor goes to the box the error names; a field other than the first three falls
            // to the number.
            QLineEdit *campo = erro.Campo == TCampoCliente::CpfCnpj      ? edtCpfCnpj
                               : erro.Campo == TCampoCliente::Bairro     ? EdtBairro
                               : erro.Campo == TCampoCliente::Logradouro ? edtLogradouro
                                                                         : edtNumero;
            SetFocusSafe(campo);
            return;
        }
    }
    TipoComissao = TTipoComissao::Item;
    {
        // The dialog has a block of its own so that it is destroyed before the emission begins.
        // The fees are handed over as copies, and a dismissed dialog ends the close.
        TfrmFinalizaVendaBalcao dlg(this, &conexao());
        dlg.IdEntregador = IdEntregador;
        dlg.PercentTaxa = PercentTaxa;
        dlg.ValorTaxa = ValorTaxa;
        dlg.TaxaServico = TaxaServico;
        dlg.TipoComissao = TipoComissao;
        dlg.MFe = bMFE;
        dlg.SetVenda(fVenda.get());
        const int r = ExecutarFechamento ? ExecutarFechamento(dlg) : dlg.exec();
        if (r != QDialog::Accepted) {
            return;
        }
    }
    FechamentoVendaBalcao::TEmissaoVendaBalcao &e = emissao();
    // Noted before Emitir runs, because the emission may change the client's list of transactions.
    const bool tefPendente = e.Tef && !e.Tef->GetTransacoesEfetuadas().IsEmpty();
    // With the setting on, the question is not asked. Otherwise it opens with No as the default
    // answer.
    const bool imprimir = TConfigIni::GetInstance()->ImpComprovante() ||
                          UfrmVendaBalcao_Sim(QStringLiteral("Deseja Imprimir o comprovante?"), windowTitle(), true);
    tipo = FechamentoVendaBalcao::TipoParaImpressao(tipo, imprimir, bMFE);
    const FechamentoVendaBalcao::TFimEmissao fim = e.Emitir(tipo, imprimir, tefPendente);
    HideStatus();
    // With another ending the sale is kept in the window, so nothing is emptied before the
    // emission has completed.
    if (fim != FechamentoVendaBalcao::TFimEmissao::Concluida) {
        return;
    }
    TipoEmissao = FechamentoVendaBalcao::TipoConfigurado(sat, nfce);
    NovaVenda();
    // Comes after NovaVenda, so btnSairClick looks at the cleared sale and not at the one just
    // issued.
    if (AutoFechar) {
        btnSairClick();
    }
}

// Stores the sale as open, with type ESP, to be taken up later through btnVendasClick. The seller,
// the fiscal limit and the address are not checked here; FinalizarVenda does that when the sale is
// closed.
void TfrmVendaBalcao::btnGravarClick()
{
    if (!fVenda || !fVenda->GetDados()) {
        return;
    }
    TVendaDto &d = *fVenda->GetDados();
    // A sale whose items and fee add up to zero has nothing worth parking.
    if (d.GetTotal(true, true, true) + ValorTaxa == Currency()) {
        return;
    }
    if (!UfrmVendaBalcao_Sim(QStringLiteral("Deseja gravar a venda?"), windowTitle())) {
        return;
    }
    try {
        d.Tipo = QStringLiteral("ESP");
        d.DtVenda = QDate::currentDate();
        d.HrVenda = QTime::currentTime();
        d.Status = svAberta;
        if (!d.Cliente) {
            d.Cliente = std::make_unique<TPessoaDto>(&conexao());
        }
        d.Cliente->Razaosocial = edtNome->text();
        d.Cliente->Cpfcnpj = FechamentoVendaBalcao::CpfCnpjDigitado(edtCpfCnpj->text());
        // Undone alone by its destructor when anything here raises.
        TUnidadeTrabalho unidade(conexao());
        const TReturnBoolean r = fVenda->Gravar();
        // Gravar reports a refusal in its result instead of throwing, so the write has to be
        // undone here. The sale stays on screen.
        if (r.HasError) {
            unidade.Desfazer();
            ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
            return;
        }
        // The write is confirmed before the window is emptied; a failure in between would
        // otherwise lose the only copy.
        unidade.Confirmar();
        NovaVenda();
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("TfrmVendaBalcao.btnGravarClick: ") + e.message());
    }
}

void TfrmVendaBalcao::btnVendasClick()
{
    TlstAuxiliar busca(this, conexao());
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de Vendas"));
    QStringList ou;
    for (const char *c :
         {"v.idVenda", "c.razaoSocial", "v.idVendedor", "s.razaoSocial", "v.tipo", "v.dtVenda", "v.idCliente"}) {
        ou << QLatin1String(c) + QStringLiteral(" LIKE '%%'");
    }
    // The list shows a padded Codigo, while idVenda itself is selected for the code below. Tipo is
    // translated for display: ESP reads ESPERA and NOR reads NORMAL, but PET stays PET, which the
    // later comparison relies on.
    busca.zrqAuxiliar->SetSQL(QStringList{
        QStringLiteral("SELECT v.idVenda, LPAD(v.idVenda, 8, '0') AS Codigo,"),
        QStringLiteral("  CONCAT(LPAD(COALESCE(v.idCliente, 0), 4, '0'), ' - ', COALESCE(v.razaoSocial, '')) AS "
                       "Cliente,"),
        QStringLiteral("  CASE v.tipo WHEN 'ESP' THEN 'ESPERA' WHEN 'NOR' THEN 'NORMAL' WHEN 'PET' THEN 'PET' "
                       "ELSE '' END AS Tipo,"),
        QStringLiteral("  v.dtVenda AS `Dt. Venda`, v.vTotal AS Total"), QStringLiteral("FROM vendas AS v"),
        QStringLiteral("  LEFT JOIN pessoas AS c ON (c.idPessoa = v.idCliente)"),
        QStringLiteral("  LEFT JOIN pessoas AS s ON (s.idPessoa = v.idVendedor)"),
        QStringLiteral("WHERE v.status = 'A'"),
        QStringLiteral("  AND (") + ou.join(QStringLiteral(" OR ")) + QLatin1Char(')')});
    const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
    TDataSet *d = busca.zrqAuxiliar;
    if (r != QDialog::Accepted || !d->Active() || d->IsEmpty()) {
        return;
    }
    const qint64 id = d->FieldByName(QStringLiteral("idVenda"))->AsInt64();
    if (d->FieldByName(QStringLiteral("Tipo"))->AsString() == QLatin1String("PET")) {
        // Looks for one item of product type 3 or 4 whose status is 0, 1 or null. Finding it means
        // that the service is unfinished, and the sale is not opened; its name is shown in the
        // message.
        QSqlQuery q(conexao().Db());
        q.prepare(QStringLiteral("SELECT i.nome FROM itens_vendas i JOIN produtos p ON (p.idProduto = i.idProduto) "
                                 "WHERE i.idVenda = :id AND p.tipoProd IN (3, 4) AND COALESCE(i.status, 0) IN (0, 1) "
                                 "ORDER BY i.idItem LIMIT 1"));
        q.bindValue(QStringLiteral(":id"), id);
        if (!q.exec()) {
            throw Exception(SQLErrorText(q.lastError()));
        }
        if (q.next()) {
            ShowMessageBox(QStringLiteral("O item ") + q.value(0).toString() + QStringLiteral(" não foi concluído."),
                           busca.windowTitle(), MsgFlags::Information);
            return;
        }
    }
    AbrirVenda(id, false, false);
}

// Loads a stored sale in place of the present one. SCHF shows the subtotal and fee panels,
// PagamentoParcial the prepaid one. Set ValorTaxa, Delivery and AutoFechar before calling, because
// the totals, the fee caption and the Gravar button are worked out here from them.
void TfrmVendaBalcao::AbrirVenda(qint64 idVenda, bool SCHF, bool PagamentoParcial)
{
    try {
        // The window is emptied first, so a sale that cannot be selected leaves it blank and not
        // with a mix of two sales.
        NovaVenda();
        if (!fVenda->SelectVenda(idVenda, TipoEmissao == TTipoEmissaoDocumento::CFe)) {
            return;
        }
        fVenda->PagamentoParcial = PagamentoParcial;
        if (fModelo) {
            // The items were loaded behind the model's back; without this the grid would still be
            // empty.
            fModelo->Sincronizar();
        }
        const TVendaDto *d = fVenda->GetDados();
        if (d && d->Cliente) {
            edtNome->setText(d->Cliente->Razaosocial);
            edtCpfCnpj->setText(d->Cliente->Cpfcnpj);
            edtCidade->setText(d->Cliente->Cidade);
            edtUF->setText(d->Cliente->Uf);
            EdtBairro->setText(d->Cliente->Bairro);
            edtLogradouro->setText(d->Cliente->Logradouro);
            edtNumero->setText(d->Cliente->Numero);
        }
        pnlSubTotal->setVisible(SCHF);
        pnlTaxa->setVisible(SCHF);
        pnlPgtoAntecipado->setVisible(PagamentoParcial);
        if (Delivery) {
            lbTaxaServico->setText(QStringLiteral("TAXA DE ENTREGA"));
        }
        if (tefLigado()) {
            if (auto *tef = dynamic_cast<ATEF *>(TefAtual)) {
                EncerrarTransacoesPendentes(*tef);
            }
        }
        AtualizarTotais();
        // Set directly and not through IniciarVenda, which would keep the boxes of a registered
        // customer locked. Here they are opened in either case.
        bVendaAberta = true;
        BloquearCliente(false);
        btnGravar->setVisible(!AutoFechar);
        AtualizarAviso();
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("AbrirVenda.") + e.message());
    }
}

void TfrmVendaBalcao::BtnCancelClick()
{
    const TVendaDto *d = fVenda ? fVenda->GetDados() : nullptr;
    // A sale on screen, stored or with items, is the one to cancel. With an empty window the
    // button serves to cancel an earlier sale.
    if (d && (d->IdVenda > 0 || !d->Itens.IsEmpty())) {
        CancelarVendaAtual(true);
    } else {
        CancelarVendaAnterior();
    }
}

// Returns false only when the operator fails the password or declines; a database error leaves as
// an exception. With perguntar false the caller must have asked already.
bool TfrmVendaBalcao::CancelarVendaAtual(bool perguntar)
{
    if (perguntar) {
        if (!senhaSupervisor(QStringLiteral("Digite a senha para cancelar a venda"))) {
            return false;
        }
        if (!UfrmVendaBalcao_Sim(QStringLiteral("Deseja cancelar esta venda?"), windowTitle())) {
            return false;
        }
    }
    // Opened after the questions, so no unit of work is held while the operator is still deciding.
    TUnidadeTrabalho unidade(conexao());
    if (fVenda) {
        try {
            fVenda->CancelarVenda();
        } catch (const Exception &) {
            unidade.Desfazer();
            throw;
        }
    }
    if (tefLigado()) {
        if (auto *tef = dynamic_cast<ATEF *>(TefAtual)) {
            EncerrarTransacoesPendentes(*tef);
        }
    }
    // The cancellation is confirmed after the card transactions were handled and before the window
    // is emptied.
    unidade.Confirmar();
    NovaVenda();
    return true;
}

void TfrmVendaBalcao::CancelarVendaAnterior()
{
    if (!senhaSupervisor(QStringLiteral("Digite a senha para cancelar a venda"))) {
        return;
    }
    if (!UfrmVendaBalcao_Sim(QStringLiteral("Deseja cancelar venda anteriores?"), windowTitle())) {
        return;
    }
    // Both settings are required before anything is written: the register in use and the account
    // that receives the reversal.
    if (IdCaixaAtual == 0) {
        throw Exception(
            QStringLiteral("Selecione um caixa em: Manutenção >> Configurações livres >> Vendas >> Caixa padrão."));
    }
    if (CfgText(conexao(), Cfg::InfoGeral_codContaCaixaEstorno).isEmpty()) {
        throw Exception(QStringLiteral("Defina uma conta de caixa padrão para o estorno."));
    }
    // The cancel's unit: a failure on the way undoes only what it wrote (its destructor).
    TUnidadeTrabalho unidade(conexao());
    if (TipoEmissao == TTipoEmissaoDocumento::NFCe || TipoEmissao == TTipoEmissaoDocumento::CFe) {
        TfrmCancelamentoCFe dlg(this);
        dlg.Conector = &conexao();
        dlg.TipoEmissao = TipoEmissao;
        const int r = ExecutarCancelamento ? ExecutarCancelamento(dlg) : dlg.exec();
        // When the coupon could not be cancelled this returns without Confirmar, and the unit's
        // destructor undoes what was written.
        if (r == QDialog::Accepted && !cancelarCupom(dlg.Chave, dlg.Data)) {
            return;
        }
    } else if (fVenda) {
        try {
            fVenda->CancelarVenda();
        } catch (const Exception &e) {
            // Nothing of a cancellation that could not be completed stays.
            unidade.Desfazer();
            ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
            return;
        }
    }
    unidade.Confirmar();
    NovaVenda();
}

// Records in the database a cancellation that was already accepted elsewhere. Three steps share
// one unit: the movement found by its key, the sale and the accounts of that movement. It returns
// false after showing the reason, and cancelarCupom passes that on so the caller does not confirm.
bool TfrmVendaBalcao::registrarCancelamento(const QString &chave)
{
    try {
        // The database steps of the cancel, undone alone by the destructor when one fails.
        TUnidadeTrabalho unidade(conexao());
        const TReturnInt64 mov = fVenda->GetMovimentancaoBlo()->Cancelar(chave, 0);
        // The result types report failure without throwing; turning it into an exception sends it
        // through the same message and undo as other errors.
        if (mov.HasError) {
            throw Exception(mov.Mensage);
        }
        // The movement id returned by the first step links the other two, so the order cannot be
        // changed.
        fVenda->GetVendaBlo()->Cancelar(mov.Value);
        if (!CancelarContasPorOrigem(toMovimentacao, false, mov.Value)) {
            throw Exception(QStringLiteral("As contas baixadas da venda não puderam ser estornadas."));
        }
        unidade.Manter(); // committed by the cancel that asked for it
    } catch (const Exception &e) {
        // What the authority or the device accepted stays accepted: the database steps go back
        // and a new cancel of the same coupon completes them.
        ShowMessageBox(QStringLiteral("O cancelamento foi aceito, mas não pôde ser registrado no sistema.\r") +
                           e.message() + QStringLiteral("\rCancele o mesmo cupom novamente para concluir."),
                       windowTitle(), MsgFlags::Error);
        return false;
    }
    return true;
}

// Cancels outside first, at the authority or the device, then in the database, and offers the
// printout last. False tells CancelarVendaAnterior to undo its unit.
bool TfrmVendaBalcao::cancelarCupom(const QString &chave, const QString &mes)
{
    const bool impComprovante = TConfigIni::GetInstance()->ImpComprovante();
    if (TipoEmissao == TTipoEmissaoDocumento::NFCe) {
        QString motivo;
        // The typed reason is kept between rounds, so a rejected one can be completed instead of
        // written again. Dismissing the prompt ends the cancel before anything was sent.
        do {
            if (!InputQuery(windowTitle(), QStringLiteral("Informe o motivo do cancelamento."), motivo)) {
                return false;
            }
        } while (!FechamentoVendaBalcao::MotivoValido(motivo));
        TEmissorNFe *emissor = nullptr;
        try {
            emissor = emissorNFCe();
        } catch (const Exception &e) {
            ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
            return false;
        }
        if (!emissor) {
            ShowMessageBox(QStringLiteral("O emissor de NFC-e não está configurado."), windowTitle(), MsgFlags::Error);
            return false;
        }
        const TReturnInteger c = EmissaoNFCe::Cancelar(*emissor, chave, motivo.trimmed());
        if (c.HasError) {
            // A code other than 0 is put before the text: code 12 reads as 12 - followed by the
            // message, while code 0 shows the message alone.
            ShowMessageBox((c.Value != 0 ? QString::number(c.Value) + QStringLiteral(" - ") : QString()) + c.Mensage,
                           windowTitle(), MsgFlags::Error);
            return false;
        }
        // The local steps run only after the cancellation was accepted; before that the sale must
        // remain as it is.
        if (!registrarCancelamento(chave)) {
            return false;
        }
        fVenda->CancelarVenda();
        if (impComprovante ||
            UfrmVendaBalcao_Sim(QStringLiteral("NFCe cancelada com sucesso, deseja imprimir o cancelamento?"),
                                windowTitle())) {
            EmissaoNFCe::ImprimirCancelado(*emissor);
        }
        return true;
    }
    const TReturnString arquivo =
        FechamentoVendaBalcao::CaminhoCFe(Configuracoes ? Configuracoes->Sat()->DiretorioXML() : QString(), mes, chave);
    if (arquivo.HasError) {
        ShowMessageBox(arquivo.Mensage, windowTitle(), MsgFlags::Error);
        return false;
    }
    if (!QFile::exists(arquivo.Value)) {
        ShowMessageBox(QStringLiteral("Arquivo XML não encontrado"), windowTitle(), MsgFlags::Error);
        return false;
    }
    const ISat sat = ObterSat ? ObterSat() : GetSatAtual();
    // fCFeCancelado holds the key the device has accepted but the database has not yet recorded.
    // When the same coupon is tried again after a failed recording, the device is not asked a
    // second time.
    if (fCFeCancelado != chave) {
        if (!sat || !sat->Cancelar(arquivo.Value)) {
            return true;
        }
        fCFeCancelado = chave;
    }
    if (!registrarCancelamento(chave)) {
        return false;
    }
    // The recording succeeded, so the key need not be remembered for another try.
    fCFeCancelado.clear();
    fVenda->CancelarVenda();
    if (impComprovante ||
        UfrmVendaBalcao_Sim(QStringLiteral("CFe cancelado com sucesso, deseja imprimir o cancelamento?"),
                            windowTitle())) {
        sat->ImprimirCFeCancelado(QString());
    }
    return true;
}

// ---- The cash-functions and card menus.

namespace {

// The normal cursor comes back however the work ends.
struct UfrmVendaBalcao_Ampulheta
{
    UfrmVendaBalcao_Ampulheta() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~UfrmVendaBalcao_Ampulheta() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor twice for one change, so copying is forbidden.
    UfrmVendaBalcao_Ampulheta(const UfrmVendaBalcao_Ampulheta &) = delete;
    UfrmVendaBalcao_Ampulheta &operator=(const UfrmVendaBalcao_Ampulheta &) = delete;
};

// The card client's errors stay with it: it shows its own screens.
void UfrmVendaBalcao_Engolir(const std::function<void()> &chamada)
{
    try {
        chamada();
    } catch (...) {
    }
}

} // namespace

void TfrmVendaBalcao::entradaMenu(QMenu *menu, const char *nome, const QString &texto, void (TfrmVendaBalcao::*acao)())
{
    QAction *a = menu->addAction(texto);
    a->setObjectName(QString::fromLatin1(nome));
    // The entry's name serves both as object name and as the name given to Protegido, as with the
    // buttons in montar.
    connect(a, &QAction::triggered, this, Protegido(this, nome, [this, acao] { (this->*acao)(); }));
}

void TfrmVendaBalcao::criarMenus()
{
    // The first six are the register's; "Reimprimir Venda" follows the fiscal settings.
    entradaMenu(pFuncoesADM, "AberturadeCaixa1", QStringLiteral("Abertura de Caixa"), &TfrmVendaBalcao::AberturaCaixa);
    entradaMenu(pFuncoesADM, "FechamentodeCaixa1", QStringLiteral("Fechamento de Caixa"),
                &TfrmVendaBalcao::FechamentoCaixa);
    entradaMenu(pFuncoesADM, "VisualizarCaixa1", QStringLiteral("Visualizar Caixa"), &TfrmVendaBalcao::VisualizarCaixa);
    entradaMenu(pFuncoesADM, "Suprimento1", QStringLiteral("Suprimento"), &TfrmVendaBalcao::Suprimento);
    entradaMenu(pFuncoesADM, "Sangria1", QStringLiteral("Sangria"), &TfrmVendaBalcao::Sangria);
    entradaMenu(pFuncoesADM, "Despesa1", QStringLiteral("Despesa"), &TfrmVendaBalcao::Despesa);
    // Must remain the seventh entry: criar gives the first six the visibility of the cash
    // functions and this one its own.
    entradaMenu(pFuncoesADM, "ReimprimirVenda1", QStringLiteral("Reimprimir Venda"), &TfrmVendaBalcao::ReimprimirVenda);
    entradaMenu(pTef, "ReimprimirTransacao1", QStringLiteral("Reimprimir Transação"),
                &TfrmVendaBalcao::ReimprimirTransacao);
    entradaMenu(pTef, "ResgatedePremio1", QStringLiteral("Resgate de Prêmio"), &TfrmVendaBalcao::ResgatePremio);
    entradaMenu(pTef, "CancelarTransacao1", QStringLiteral("Cancelar Transação"), &TfrmVendaBalcao::CancelarTransacao);
}

// Asks for a supervisor's password and answers true only for an accepted one. A refusal without
// text, such as a dismissed prompt might give, returns false without a message.
bool TfrmVendaBalcao::senhaSupervisor(const QString &texto)
{
    TSenha senha(conexao());
    senha.Titulo = windowTitle();
    senha.Texto = texto;
    const TReturnBoolean r = senha.ParaDesconto(true);
    if (r.HasError || !r.Value) {
        if (!r.Mensage.isEmpty()) {
            ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
        }
        return false;
    }
    return true;
}

void TfrmVendaBalcao::AberturaCaixa()
{
    try {
        // The supply is offered only when the register was really opened, because the question
        // stands after the && test.
        if (TControleCaixa::GetInstance(&conexao())->AbrirCaixa(IdCaixaAtual, IdOperadorLogado.toInt(), true) &&
            UfrmVendaBalcao_Sim(QStringLiteral("Deseja fazer o suprimento?"), windowTitle())) {
            Suprimento();
        }
    } catch (...) {
        // The notice is refreshed on the error path as well, since the register may have changed
        // state before the exception.
        AtualizarAviso();
        throw;
    }
    AtualizarAviso();
}

void TfrmVendaBalcao::FechamentoCaixa()
{
    try {
        TControleCaixa *cc = TControleCaixa::GetInstance(&conexao());
        // An empty text means that the register may be closed; otherwise it is the reason shown,
        // and the question is not asked.
        const QString recusa = CaixaBalcao::RecusaFechamento(*cc, IdCaixaAtual);
        if (!recusa.isEmpty()) {
            ShowMessageBox(recusa, windowTitle(), MsgFlags::Error);
        } else if (UfrmVendaBalcao_Sim(QStringLiteral("Deseja executar o fechamento do caixa?"), windowTitle())) {
            cc->FecharCaixa(IdCaixaAtual, IdOperadorLogado.toInt(), true, TSistemaOrigem::soTodos);
        }
    } catch (...) {
        AtualizarAviso();
        throw;
    }
    AtualizarAviso();
}

void TfrmVendaBalcao::VisualizarCaixa()
{
    // The register is checked first, so the password is not asked for when there is nothing to
    // view.
    if (!verificarCaixa(true) || !senhaSupervisor(QStringLiteral("Digite a senha para visualizar o Caixa."))) {
        return;
    }
    TControleCaixa::GetInstance(&conexao())->ExibirPrevia(IdCaixaAtual, TSistemaOrigem::soTodos);
}

void TfrmVendaBalcao::Suprimento()
{
    if (!verificarCaixa(true)) {
        return;
    }
    TfrmSuprimento dlg(conexao(), this);
    // A function set in ExecutarLancamento runs the dialog in place of exec. The result is not
    // read: the dialog posts by itself.
    ExecutarLancamento ? ExecutarLancamento(dlg) : dlg.exec();
}

void TfrmVendaBalcao::Sangria()
{
    if (!verificarCaixa(true) || !senhaSupervisor(QStringLiteral("Digite a senha para realizar a sangria."))) {
        return;
    }
    // This screen has no built-in dialog to fall back on: it must be supplied through
    // AbrirSangria, and without it the action ends in an exception.
    if (!AbrirSangria) {
        throw Exception(QStringLiteral("A tela de sangria não está disponível."));
    }
    AbrirSangria(this);
}

void TfrmVendaBalcao::Despesa()
{
    if (!verificarCaixa(true)) {
        return;
    }
    TfrmLancaDespesa dlg(conexao(), this);
    ExecutarLancamento ? ExecutarLancamento(dlg) : dlg.exec();
}

void TfrmVendaBalcao::ReimprimirVenda()
{
    QString chave;
    QString mes;
    {
        // The dialog lives in its own block and is destroyed before printing; the key and the
        // month are copied out of it first.
        TfrmReimprimirCFe dlg(this);
        dlg.Conector = &conexao();
        dlg.TipoEmissao = TipoEmissao;
        const int r = ExecutarReimpressao ? ExecutarReimpressao(dlg) : dlg.exec();
        if (r != QDialog::Accepted) {
            return;
        }
        chave = dlg.Chave;
        mes = dlg.Data;
    }
    if (TipoEmissao == TTipoEmissaoDocumento::NFCe) {
        TEmissorNFe *emissor = nullptr;
        try {
            emissor = emissorNFCe();
        } catch (const Exception &e) {
            ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
            return;
        }
        if (!emissor) {
            ShowMessageBox(QStringLiteral("O emissor de NFC-e não está configurado."), windowTitle(), MsgFlags::Error);
            return;
        }
        // The document is loaded into the emitter by its key, and Imprimir then prints what the
        // emitter holds, so a failed load must stop here.
        const TReturnBoolean carregada = emissor->CarregarPelaChave(txNFe, chave, QString());
        if (carregada.HasError) {
            ShowMessageBox(carregada.Mensage, windowTitle(), MsgFlags::Error);
            return;
        }
        EmissaoNFCe::Imprimir(*emissor);
        return;
    }
    // A non-fiscal sale has no coupon file, so there is nothing to reprint from here on.
    if (TipoEmissao != TTipoEmissaoDocumento::CFe) {
        return;
    }
    // The key and the month reach the file system only through the coupon file's rule.
    const TReturnString arquivo =
        FechamentoVendaBalcao::CaminhoCFe(Configuracoes ? Configuracoes->Sat()->DiretorioXML() : QString(), mes, chave);
    if (arquivo.HasError) {
        ShowMessageBox(arquivo.Mensage, windowTitle(), MsgFlags::Error);
        return;
    }
    if (!QFile::exists(arquivo.Value)) {
        ShowMessageBox(QStringLiteral("Arquivo XML não encontrado"), windowTitle(), MsgFlags::Error);
        return;
    }
    // Without a device the coupon is not printed and no message is shown.
    if (const ISat sat = ObterSat ? ObterSat() : GetSatAtual()) {
        sat->ImprimirCFe(arquivo.Value);
    }
}

ATEF *TfrmVendaBalcao::tef() const
{
    // Gives null when there is no card client or it is of another kind. Unlike tefLigado it does
    // not look at the setting.
    return dynamic_cast<ATEF *>(TefAtual);
}

void TfrmVendaBalcao::ReimprimirTransacao()
{
    UfrmVendaBalcao_Engolir([this] {
        if (fVenda) {
            // A temporary object bound to the present sale does the printing. The client may be
            // null at this point, as tef() does not guarantee one.
            TRecibosVenda(*fVenda, tef()).ReimprimirTEF();
        }
    });
}

void TfrmVendaBalcao::ResgatePremio()
{
    UfrmVendaBalcao_Engolir([this] {
        // The client is tested here because it is called directly.
        if (ATEF *t = tef()) {
            t->TransacaoResgatePremio(0, QString());
        }
    });
}

void TfrmVendaBalcao::CancelarTransacao()
{
    // Declared outside the wrapped call, so the wait cursor lasts through the whole cancel and is
    // taken back when the method ends, even after a swallowed error.
    const UfrmVendaBalcao_Ampulheta ampulheta;
    UfrmVendaBalcao_Engolir([this] {
        if (fVenda) {
            TRecibosVenda(*fVenda, tef()).CancelarTEF();
        }
    });
}
