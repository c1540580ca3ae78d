#include "relations/ui/UfrmVendaRecarga.h"

#include "core/Exception.h"
#include "core/ui/UMDI.h"
#include "database/UDM1.h"
#include "relations/UVendaRecarga.h"
#include "relations/ui/UfrmListaProdutos.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString UfrmVendaRecarga_Titulo = QStringLiteral("Venda de Recarga");

TDM1 &UfrmVendaRecarga_DM()
{
    if (!DM1) {
        throw Exception(QStringLiteral("O módulo de dados não foi criado."));
    }
    return *DM1;
}

QPushButton *UfrmVendaRecarga_Botao(QWidget *pai, const QString &nome, const QString &texto)
{
    auto *b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    b->setMinimumSize(60, 50);
    b->setFocusPolicy(Qt::NoFocus);
    QFont f = b->font();
    f.setPointSize(16);
    b->setFont(f);
    return b;
}

} // namespace

TfrmVendaRecarga::TfrmVendaRecarga()
{
    setObjectName(QStringLiteral("frmVendaRecarga"));
    setWindowTitle(UfrmVendaRecarga_Titulo);

    auto *centro = new QWidget(this);
    auto *g = new QGridLayout(centro);
    edtPlano = new QLineEdit(centro);
    edtPlano->setObjectName(QStringLiteral("edtPlano"));
    edtPlano->setReadOnly(true);
    edtPlano->setFocusPolicy(Qt::NoFocus);
    editValor = new QLineEdit(centro);
    editValor->setObjectName(QStringLiteral("editValor"));
    editValor->setAlignment(Qt::AlignRight);
    edtTelefone = new QLineEdit(centro);
    edtTelefone->setObjectName(QStringLiteral("edtTelefone"));
    edtTelefone->setReadOnly(true);
    edtTelefone->setFocusPolicy(Qt::TabFocus);
    QFont grande = edtTelefone->font();
    grande.setPointSize(18);
    for (QLineEdit *e : {edtPlano, editValor, edtTelefone}) {
        e->setFont(grande);
    }
    g->addWidget(new QLabel(QStringLiteral("Plano:"), centro), 0, 0);
    g->addWidget(edtPlano, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Valor:"), centro), 1, 0);
    g->addWidget(editValor, 1, 1);
    g->addWidget(edtTelefone, 2, 0, 1, 2);

    m_teclado = new QWidget(centro);
    auto *t = new QGridLayout(m_teclado);
    for (int d = 0; d < 10; ++d) {
        btnNum[d] = UfrmVendaRecarga_Botao(m_teclado, QStringLiteral("btnNum%1").arg(d), QString::number(d));
        connect(btnNum[d], &QPushButton::clicked, this, [this, d] { Digito(d); });
        if (d > 0) {
            t->addWidget(btnNum[d], (d - 1) / 3, (d - 1) % 3);
        }
    }
    btnApagar = UfrmVendaRecarga_Botao(m_teclado, QStringLiteral("btnApagar"), QStringLiteral("<"));
    connect(btnApagar, &QPushButton::clicked, this, [this] { Apagar(); });
    t->addWidget(btnNum[0], 3, 1);
    t->addWidget(btnApagar, 3, 2);
    g->addWidget(m_teclado, 3, 0, 1, 2);

    auto *rodape = new QWidget(centro);
    auto *h = new QHBoxLayout(rodape);
    h->addStretch(1);
    btnVoltar = new QPushButton(QStringLiteral("Voltar"), rodape);
    btnVoltar->setObjectName(QStringLiteral("btnVoltar"));
    btnVoltar->setAutoDefault(false);
    btnConfirmar = new QPushButton(QStringLiteral("Vender"), rodape);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    btnConfirmar->setDefault(true);
    for (QPushButton *b : {btnVoltar, btnConfirmar}) {
        b->setFixedSize(110, 40);
        h->addWidget(b);
    }
    g->addWidget(rodape, 4, 0, 1, 2);
    g->setRowStretch(5, 1);

    auto *linha = new QHBoxLayout;
    linha->addStretch(1);
    linha->addWidget(centro);
    linha->addStretch(1);
    m_layout->addLayout(linha, 1);

    connect(btnVoltar, &QPushButton::clicked, this, [this] { Fechar(); });
    connect(btnConfirmar, &QPushButton::clicked, this,
            Protegido(this, "btnConfirmarClick", [this] { btnConfirmarClick(); }));
    mostrarTelefone();
}

TfrmVendaRecarga::~TfrmVendaRecarga() = default;

void TfrmVendaRecarga::Execute()
{
    if (!Produto) {
        throw Exception(QStringLiteral("Informe o produto"));
    }
    Recarga = std::make_unique<TRVRecargaOnline>();
    m_venda = std::make_unique<TVendaRecarga>(UfrmVendaRecarga_DM(), *Recarga);
    m_venda->Produto = Produto;
    m_venda->ModeloRecarga = ModeloRecarga;
    m_venda->Operadora = Operadora;
    m_venda->Titulo = windowTitle();
    m_venda->Preparar();

    const bool online = ModeloRecarga != TModeloRecarga::mrPIN;
    editValor->setEnabled(m_venda->ValorEditavel());
    edtTelefone->setVisible(online);
    m_teclado->setVisible(online);
    edtPlano->setText(Produto->Nome);
    editValor->setText(m_venda->ValorInicial());
    mostrarTelefone();
    if (Produto->PrecoVariavel && editValor->isEnabled()) {
        editValor->setFocus(Qt::OtherFocusReason);
        editValor->selectAll();
    }
}

void TfrmVendaRecarga::Digito(int d)
{
    if (m_venda && d >= 0 && d <= 9) {
        m_venda->AddDigito(QChar(u'0' + d));
        mostrarTelefone();
    }
}

void TfrmVendaRecarga::Apagar()
{
    if (m_venda) {
        m_venda->ApagarDigito();
        mostrarTelefone();
    }
}

void TfrmVendaRecarga::mostrarTelefone()
{
    edtTelefone->setText(m_venda ? m_venda->TelefoneFormatado() : QStringLiteral("(__)_____-____"));
}

void TfrmVendaRecarga::btnConfirmarClick()
{
    if (!m_venda) {
        throw Exception(QStringLiteral("Informe o produto"));
    }
    switch (m_venda->Vender(editValor->text())) {
    case TVendaRecarga::TFim::Continua:
        return;
    case TVendaRecarga::TFim::FechaTelaELista:
        if (auto *lista = qobject_cast<TfrmListaProdutos *>(
                MDI.FindForm(QString::fromLatin1(TfrmListaProdutos::staticMetaObject.className())))) {
            lista->Fechar();
        }
        [[fallthrough]];
    case TVendaRecarga::TFim::FechaTela:
        Fechar();
        return;
    }
}

bool TfrmVendaRecarga::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    const int k = event->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        Pressionar(btnConfirmar);
        return true;
    }
    if (k == Qt::Key_Escape) {
        Pressionar(btnVoltar);
        return true;
    }
    if (focused == editValor) {
        return false;
    }
    if (k == Qt::Key_Backspace) {
        Pressionar(btnApagar);
        return true;
    }
    if (k >= Qt::Key_0 && k <= Qt::Key_9) {
        // The main keyboard's digits and the numeric keypad's give the same key code.
        Pressionar(btnNum[k - Qt::Key_0]);
        return true;
    }
    return false;
}
