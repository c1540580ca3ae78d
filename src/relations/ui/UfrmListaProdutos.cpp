/*
 * Shows the plans of the operator handed to SetOperadora and passes the chosen one to a sale
 * screen. Choosing a row, by mouse, keyboard or code, ends in SelecionarPlano, which fills the
 * detail fields and sets m_selecionado, the plan that btnVenderClick sells. SetOperadora has to
 * come first, because without an operator SelecionarPlano does nothing and there is no plan to
 * sell. The operator and plan are raw pointers into the answer held by m_dono, so that shared
 * pointer must live as long as they are used.
 */
#include "relations/ui/UfrmListaProdutos.h"

#include "core/UMensagens.h"
#include "core/ui/UMDI.h"
#include "relations/ui/UfrmVendaRecarga.h"

#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A caption over a read-only field, in a panel of its own so that it can be hidden whole.
QWidget *UfrmListaProdutos_Painel(QWidget *pai, const QString &nomePainel, const QString &rotulo, QWidget *campo)
{
    auto *p = new QWidget(pai);
    p->setObjectName(nomePainel);
    auto *l = new QVBoxLayout(p);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(rotulo, p));
    // The layout makes the panel the parent of the field, so hiding the panel hides caption and
    // field together.
    l->addWidget(campo);
    return p;
}

// Display field for the plan details. It refuses focus as well as edits, so tabbing skips it and
// the cursor never lands there.
QLineEdit *UfrmListaProdutos_Campo(QWidget *pai, const char *nome)
{
    auto *e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

} // namespace

TfrmListaProdutos::TfrmListaProdutos()
{
    setObjectName(QStringLiteral("frmListaProdutos"));
    setWindowTitle(QStringLiteral("Planos por Operadora"));

    auto *topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Operadora:"), this));
    lblOperadora = new QLabel(this);
    lblOperadora->setObjectName(QStringLiteral("lblOperadora"));
    QFont f = lblOperadora->font();
    f.setBold(true);
    lblOperadora->setFont(f);
    topo->addWidget(lblOperadora, 1);

    auto *meio = new QHBoxLayout;
    auto *esquerda = new QVBoxLayout;
    esquerda->addWidget(new QLabel(QStringLiteral("Planos:"), this));
    lbPlanos = new QListWidget(this);
    lbPlanos->setObjectName(QStringLiteral("lbPlanos"));
    esquerda->addWidget(lbPlanos, 1);
    meio->addLayout(esquerda, 2);

    auto *direita = new QVBoxLayout;
    edtValidade = UfrmListaProdutos_Campo(this, "edtValidade");
    edtValorMinimo = UfrmListaProdutos_Campo(this, "edtValorMinimo");
    edtValorMaximo = UfrmListaProdutos_Campo(this, "edtValorMaximo");
    edtValorIncremento = UfrmListaProdutos_Campo(this, "edtValorIncremento");
    cbModeloRecarga = new QComboBox(this);
    cbModeloRecarga->setObjectName(QStringLiteral("cbModeloRecarga"));
    // The order matters: SelecionarPlano and btnVenderClick use index 0 for online and 1 for PIN.
    // Index -1 means no choice yet.
    cbModeloRecarga->addItem(RecargaUtil::TModeloRecargaToString(TModeloRecarga::mrOnline));
    cbModeloRecarga->addItem(RecargaUtil::TModeloRecargaToString(TModeloRecarga::mrPIN));
    direita->addWidget(
        UfrmListaProdutos_Painel(this, QStringLiteral("pnlValidade"), QStringLiteral("Validade:"), edtValidade));
    pnlValorMinimo = UfrmListaProdutos_Painel(this, QStringLiteral("pnlValorMinimo"), QStringLiteral("Valor Mínimo:"),
                                              edtValorMinimo);
    pnlValorMaximo = UfrmListaProdutos_Painel(this, QStringLiteral("pnlValorMaximo"), QStringLiteral("Valor Máximo:"),
                                              edtValorMaximo);
    pnlValorIncremento = UfrmListaProdutos_Painel(this, QStringLiteral("pnlValorIncremento"),
                                                  QStringLiteral("Valor Incremento:"), edtValorIncremento);
    pnlModeloRecarga = UfrmListaProdutos_Painel(this, QStringLiteral("pnlModeloRecarga"),
                                                QStringLiteral("Modelo Recarga:"), cbModeloRecarga);
    // These four depend on the plan, so they start hidden until SelecionarPlano shows those that
    // apply. The validity panel is not in the list and stays visible.
    for (QWidget *p : {pnlValorMinimo, pnlValorMaximo, pnlValorIncremento, pnlModeloRecarga}) {
        direita->addWidget(p);
        p->hide();
    }
    direita->addStretch(1);
    meio->addLayout(direita, 1);

    auto *rodape = new QHBoxLayout;
    rodape->addStretch(1);
    btnVender = new QPushButton(QStringLiteral("Vender"), this);
    btnVender->setObjectName(QStringLiteral("btnVender"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    for (QPushButton *b : {btnVender, btnCancelar}) {
        b->setAutoDefault(false);
        b->setFixedSize(110, 40);
        rodape->addWidget(b);
    }
    m_layout->addLayout(topo);
    m_layout->addLayout(meio, 1);
    m_layout->addLayout(rodape);

    // Covers mouse, keyboard and setCurrentRow alike. A change to row -1 also arrives here and is
    // dropped by the range check in SelecionarPlano.
    connect(lbPlanos, &QListWidget::currentRowChanged, this,
            Protegido(this, "lbPlanosClick", [this] { SelecionarPlano(lbPlanos->currentRow()); }));
    connect(lbPlanos, &QListWidget::itemDoubleClicked, this, Protegido(this, "lbPlanosDblClick", [this] {
                SelecionarPlano(lbPlanos->currentRow());
                Pressionar(btnVender);
            }));
    connect(btnVender, &QPushButton::clicked, this, Protegido(this, "btnVenderClick", [this] { btnVenderClick(); }));
    connect(btnCancelar, &QPushButton::clicked, this, [this] { Fechar(); });
}

TfrmListaProdutos::~TfrmListaProdutos() = default;

// Replaces the operator and its plans. The old selection is dropped at once, since it may point
// into the answer that m_dono has just let go. A null operator leaves an empty list, an empty name
// and nothing to sell.
void TfrmListaProdutos::SetOperadora(std::shared_ptr<const TRVRetornoProdutos> dono, const TRVOperadora *operadora)
{
    m_dono = std::move(dono);
    m_operadora = operadora;
    m_selecionado = nullptr;
    {
        // Keeps clear() from reporting a row change while the list is half built. The block ends
        // before row 0 is selected below, because that signal is what fills the details.
        const QSignalBlocker b(lbPlanos);
        lbPlanos->clear();
        if (operadora) {
            for (const auto &p : operadora->Produtos) {
                lbPlanos->addItem(p->Nome);
            }
        }
    }
    lblOperadora->setText(operadora ? operadora->Nome : QString());
    for (QWidget *p : {pnlValorMinimo, pnlValorMaximo, pnlValorIncremento, pnlModeloRecarga}) {
        p->hide();
    }
    edtValidade->clear();
    if (lbPlanos->count() > 0) {
        lbPlanos->setCurrentRow(0);
    }
}

// The row doubles as the index into Produtos, which holds because SetOperadora adds the names in
// that order without sorting or skipping. A row out of range leaves the present selection as it
// was.
void TfrmListaProdutos::SelecionarPlano(int linha)
{
    if (!m_operadora || linha < 0 || linha >= int(m_operadora->Produtos.size())) {
        return;
    }
    // A call from code may name a row that is not current yet. The list is moved with its signals
    // blocked, otherwise currentRowChanged would enter this method again.
    if (lbPlanos->currentRow() != linha) {
        const QSignalBlocker b(lbPlanos);
        lbPlanos->setCurrentRow(linha);
    }
    const TRVProduto &p = *m_operadora->Produtos[size_t(linha)];
    m_selecionado = &p;
    edtValorMinimo->setText(RecargaUtil::CurrencyToString(p.ValorMinimo));
    edtValorMaximo->setText(RecargaUtil::CurrencyToString(p.ValorMaximo));
    edtValorIncremento->setText(RecargaUtil::CurrencyToString(p.ValorIncremento));
    edtValidade->setText(QString::number(p.Validade) + QStringLiteral(" DIAS"));
    // The limits are filled in for each plan but shown only when its price is variable.
    for (QWidget *w : {pnlValorMinimo, pnlValorMaximo, pnlValorIncremento}) {
        w->setVisible(p.PrecoVariavel);
    }
    if (p.ModeloRecarga == TModeloRecarga::mrAmbos) {
        pnlModeloRecarga->show();
        // A plan sold both ways starts with no model, so the user has to pick one before
        // btnVenderClick goes on. For the others the hidden combo is still set, because the sale
        // reads its model from there.
        cbModeloRecarga->setCurrentIndex(-1);
    } else {
        pnlModeloRecarga->hide();
        cbModeloRecarga->setCurrentIndex(p.ModeloRecarga == TModeloRecarga::mrOnline ? 0 : 1);
    }
}

// Checks the choice, then opens the sale screen and fills it before Execute. With a plan of model
// mrAmbos and the combo at -1 it stops at the second message, and no screen is created.
void TfrmListaProdutos::btnVenderClick()
{
    if (!m_selecionado) {
        ShowMessageBox(QStringLiteral("Selecione um plano para vender!"), QString(), 0);
        return;
    }
    if (m_selecionado->ModeloRecarga == TModeloRecarga::mrAmbos && cbModeloRecarga->currentIndex() < 0) {
        ShowMessageBox(QStringLiteral("Esse plano aceita vendas PIN e ONLINE.\r\nSelecione um dos dois modelos para "
                                      "essa venda."),
                       QString(), 0);
        return;
    }
    MDI.CriaForm<TfrmVendaRecarga>();
    auto *venda = MDI.FormCriado<TfrmVendaRecarga>();
    if (!venda) {
        return;
    }
    // The sale screen shares ownership of the answer, so its Produto pointer stays valid even if
    // this screen is closed or given another operator meanwhile.
    venda->Dono = m_dono;
    venda->Produto = m_selecionado;
    venda->Operadora = m_operadora->Nome;
    venda->ModeloRecarga = cbModeloRecarga->currentIndex() == 1 ? TModeloRecarga::mrPIN : TModeloRecarga::mrOnline;
    venda->Execute();
}

bool TfrmListaProdutos::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Pressionar(btnVender);
        return true;
    case Qt::Key_Escape:
        Fechar();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // A focused list moves its own selection, so the key is left to it; handling it here too
        // would move twice.
        if (focused == lbPlanos || lbPlanos->count() == 0) {
            return false;
        }
        // The new row is clamped to the list: with 3 plans and row 2 current, Down gives 3 and is
        // held at 2. With no current row, Down goes from -1 to 0 and Up from -2 to 0.
        SelecionarPlano(
            qBound(0, lbPlanos->currentRow() + (event->key() == Qt::Key_Up ? -1 : 1), lbPlanos->count() - 1));
        return true;
    default:
        return false;
    }
}
