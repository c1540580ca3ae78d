#include "relations/ui/uFrmControle.h"

#include "core/Exception.h"
#include "core/UGancho.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "relations/UControleEntrega.h"
#include "shell/UVariaveisGlobais.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString uFrmControle_Caption = QStringLiteral("Controle de entregas");
constexpr int uFrmControle_ColDevolvida = 5;

QString uFrmControle_Qtde(const Currency &c)
{
    return c.toBrazilian(3, false);
}

// "2,5" as the user types it, or "2.5".
Currency uFrmControle_LerQtde(const QString &texto)
{
    const QString t = texto.trimmed();
    bool ok = false;
    const Currency c = t.contains(QLatin1Char(',')) ? Currency::fromBrazilian(t, &ok) : Currency::fromSql(t, &ok);
    if (!ok && !t.isEmpty()) {
        throw Exception(QStringLiteral("\"%1\" não é uma quantidade válida.").arg(t));
    }
    return ok ? c : Currency();
}

void uFrmControle_Cor(QLabel *l, const QColor &cor)
{
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, cor);
    l->setPalette(p);
}

} // namespace

TfrmControle::TfrmControle()
{
    setWindowTitle(uFrmControle_Caption);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    if (TConexao *c = ConexaoCompartilhada()) {
        m_controle = std::make_unique<TControleEntrega>(*c);
    }
    auto *topo = new QWidget(this);
    auto *g = new QGridLayout(topo);
    g->addWidget(new QLabel(QStringLiteral("ID da entrega"), topo), 0, 0);
    g->addWidget(new QLabel(QStringLiteral("ID da venda"), topo), 0, 1);
    edtIdEntrega = new QLineEdit(topo);
    edtIdEntrega->setObjectName(QStringLiteral("edtIdEntrega"));
    edtIdEntrega->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtIdEntrega));
    edtIdVenda = new QLineEdit(topo);
    edtIdVenda->setObjectName(QStringLiteral("edtIdVenda"));
    edtIdVenda->setReadOnly(true);
    g->addWidget(edtIdEntrega, 1, 0);
    g->addWidget(edtIdVenda, 1, 1);
    g->setColumnStretch(2, 1);
    QFont f = font();
    f.setPointSize(14);
    f.setBold(true);
    lblAguardando = new QLabel(QStringLiteral("Aguardando"), topo);
    lblAguardando->setObjectName(QStringLiteral("lblAguardando"));
    lblSaiu = new QLabel(QStringLiteral(">> Saiu p/ entrega"), topo);
    lblSaiu->setObjectName(QStringLiteral("lblSaiu"));
    lblFinal = new QLabel(QStringLiteral(">> Entregue"), topo);
    lblFinal->setObjectName(QStringLiteral("lblFinal"));
    int col = 3;
    for (QLabel *l : {lblAguardando, lblSaiu, lblFinal}) {
        l->setFont(f);
        g->addWidget(l, 1, col++);
    }

    fdmItens = new QStandardItemModel(0, 6, this);
    fdmItens->setHorizontalHeaderLabels({QStringLiteral("Item"), QStringLiteral("ID"), QStringLiteral("Nome"),
                                         QStringLiteral("UN"), QStringLiteral("Quantidade"),
                                         QStringLiteral("Qtde. Devolvida")});
    cxGrid = new QTableView(this);
    cxGrid->setObjectName(QStringLiteral("cxGrid"));
    cxGrid->setModel(fdmItens);
    cxGrid->horizontalHeader()->setStretchLastSection(true);
    cxGrid->setColumnWidth(2, 350);

    auto *rodape = new QWidget(this);
    auto *h = new QHBoxLayout(rodape);
    h->setContentsMargins(0, 0, 0, 0);
    h->addStretch(1);
    BtnConfirma = new QPushButton(QStringLiteral("Confirma"), rodape);
    BtnConfirma->setObjectName(QStringLiteral("BtnConfirma"));
    BtnConfirma->setToolTip(QStringLiteral("Gerar devolução"));
    BtnSair = new QPushButton(QStringLiteral("Sair"), rodape);
    BtnSair->setObjectName(QStringLiteral("BtnSair"));
    for (QPushButton *b : {BtnConfirma, BtnSair}) {
        b->setAutoDefault(false);
        b->setFixedSize(90, 29);
        h->addWidget(b);
    }
    m_layout->addWidget(topo);
    m_layout->addWidget(cxGrid, 1);
    m_layout->addWidget(rodape);

    connect(BtnConfirma, &QPushButton::clicked, this, Protegido(this, "BtnConfirmaClick", [this] { BtnConfirmaClick(); }));
    connect(BtnSair, &QPushButton::clicked, this, [this] { Fechar(); });
    connect(fdmItens, &QStandardItemModel::itemChanged, this,
            [this](QStandardItem *item) { Guard("cxGridItemChanged", [&] { itemAlterado(item); }); });
    Resetar();
}

TfrmControle::~TfrmControle() = default;

void TfrmControle::devolucaoEditavel(bool editavel)
{
    const QBrush cinza(QColor(0xE0, 0xE0, 0xE0));
    for (int r = 0; r < fdmItens->rowCount(); ++r) {
        for (int c = 0; c < fdmItens->columnCount(); ++c) {
            QStandardItem *it = fdmItens->item(r, c);
            const bool pode = editavel && c == uFrmControle_ColDevolvida;
            it->setEditable(pode);
            it->setBackground(pode ? QBrush() : cinza);
        }
    }
}

void TfrmControle::Resetar()
{
    m_carregando = true;
    fdmItens->setRowCount(0);
    m_carregando = false;
    if (m_controle) {
        m_controle->Limpar();
    }
    for (QLabel *l : {lblAguardando, lblSaiu, lblFinal}) {
        l->hide();
    }
    BtnConfirma->setEnabled(false);
    edtIdEntrega->clear();
    edtIdVenda->clear();
    edtIdEntrega->setFocus(Qt::OtherFocusReason);
}

void TfrmControle::Carregar()
{
    const QString texto = edtIdEntrega->text();
    Resetar();
    edtIdEntrega->setText(texto);
    const qint64 id = texto.toLongLong();
    if (id <= 0) {
        ShowMessageBox(QStringLiteral("Digite a ID da Entrega."), uFrmControle_Caption, MsgFlags::Information);
        return;
    }
    if (!m_controle || !m_controle->Carregar(id)) {
        ShowMessageBox(QStringLiteral("A entrega informada não foi encontrada."), uFrmControle_Caption,
                       MsgFlags::Information);
        Resetar();
        return;
    }
    edtIdVenda->setText(QString::number(m_controle->IdVenda()));
    m_carregando = true;
    for (const TControleEntregaItem &i : m_controle->Itens) {
        fdmItens->appendRow({new QStandardItem(QString::number(i.idItem)), new QStandardItem(QString::number(i.idProduto)),
                             new QStandardItem(i.nome), new QStandardItem(i.un), new QStandardItem(uFrmControle_Qtde(i.qtde)),
                             new QStandardItem(uFrmControle_Qtde(i.qtdeDevolvida))});
    }
    m_carregando = false;
    atualizarFinal();
    BtnConfirma->setEnabled(true);
    const QString s = m_controle->Situacao();
    devolucaoEditavel(m_controle->DevolucaoEditavel());
    if (s == QLatin1String("A")) {
        lblAguardando->show();
        lblSaiu->show();
        uFrmControle_Cor(lblAguardando, Qt::black);
        uFrmControle_Cor(lblSaiu, Qt::blue);
        BtnConfirma->setFocus(Qt::OtherFocusReason);
    } else if (s == QLatin1String("S")) {
        for (QLabel *l : {lblAguardando, lblSaiu, lblFinal}) {
            l->show();
        }
        uFrmControle_Cor(lblSaiu, Qt::black);
        uFrmControle_Cor(lblFinal, QColor(0, 128, 0));
        atualizarFinal();
        cxGrid->setFocus(Qt::OtherFocusReason);
    } else if (s == QLatin1String("E") || s == QLatin1String("R")) {
        lblFinal->setText(s == QLatin1String("E") ? QStringLiteral(">> Entregue") : QStringLiteral(">> Recusa"));
        for (QLabel *l : {lblAguardando, lblSaiu, lblFinal}) {
            l->show();
            uFrmControle_Cor(l, Qt::black);
        }
        BtnConfirma->setEnabled(false);
        BtnSair->setFocus(Qt::OtherFocusReason);
    }
}

void TfrmControle::atualizarFinal()
{
    Currency soma;
    for (int r = 0; r < fdmItens->rowCount(); ++r) {
        soma += uFrmControle_LerQtde(fdmItens->item(r, uFrmControle_ColDevolvida)->text());
    }
    if (soma > Currency()) {
        lblFinal->setText(QStringLiteral(">> Recusa"));
        uFrmControle_Cor(lblFinal, Qt::red);
    } else {
        lblFinal->setText(QStringLiteral(">> Entregue"));
        uFrmControle_Cor(lblFinal, QColor(0, 128, 0));
    }
}

void TfrmControle::itemAlterado(QStandardItem *item)
{
    if (m_carregando || !item || item->column() != uFrmControle_ColDevolvida || !m_controle) {
        return;
    }
    const int r = item->row();
    if (r < 0 || r >= m_controle->Itens.size()) {
        return;
    }
    Currency q;
    try {
        q = uFrmControle_LerQtde(item->text());
    } catch (const Exception &) {
        m_carregando = true;
        item->setText(uFrmControle_Qtde(m_controle->Itens[r].qtdeDevolvida));
        m_carregando = false;
        throw;
    }
    m_controle->Itens[r].qtdeDevolvida = q;
    atualizarFinal();
}

void TfrmControle::BtnConfirmaClick()
{
    if (!m_controle || !m_controle->Carregada()) {
        ShowMessageBox(QStringLiteral("Informe a ID da entrega"), uFrmControle_Caption, MsgFlags::Information);
        edtIdEntrega->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (ShowMessageBox(QStringLiteral("Deseja alterar a situação da entega?"), uFrmControle_Caption,
                       MsgFlags::Question) != MsgResult::Yes) {
        return;
    }
    const QString excesso = m_controle->VerificarDevolucoes();
    if (!excesso.isEmpty()) {
        ShowMessageBox(excesso, uFrmControle_Caption, MsgFlags::Error);
        return;
    }
    const qint64 idVenda = m_controle->IdVenda();
    // A delivery that ends lowers its sale's items, and the sale must be saved again with them:
    // asked before anything is written, so that a sale that cannot be saved now keeps its
    // delivery where it was.
    const bool termina = m_controle->Situacao() == QLatin1String("S");
    if (termina) {
        if (!SalvarVenda) {
            AvisarGanchoAusente(QStringLiteral("A gravação da venda"), uFrmControle_Caption);
            return;
        }
        if (const QString recusa = RecusaSalvarVenda ? RecusaSalvarVenda(idVenda) : QString(); !recusa.isEmpty()) {
            ShowMessageBox(recusa, uFrmControle_Caption, MsgFlags::Error);
            return;
        }
    }
    // The step and the sale's re-save are one unit of work: on any failure nothing of either
    // stays (the unit's destructor undoes it when an error is raised) and the screen keeps what
    // was typed.
    TConexao *c = ConexaoCompartilhada();
    if (!c) {
        return;
    }
    TUnidadeTrabalho unidade(*c);
    const QString nova = m_controle->Confirmar(IdOperadorLogado.toLongLong());
    if ((nova == QLatin1String("E") || nova == QLatin1String("R")) && !SalvarVenda(idVenda)) {
        unidade.Desfazer();
        ShowMessageBox(QStringLiteral("A venda %1 não foi gravada novamente: a entrega não foi alterada.").arg(idVenda),
                       uFrmControle_Caption, MsgFlags::Error);
        return;
    }
    unidade.Confirmar();
    Resetar();
}

bool TfrmControle::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    if (event->key() == Qt::Key_Escape) {
        Fechar();
        return true;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (focused == edtIdEntrega || focused == edtIdVenda)) {
        Guard("edtIdEntregaKeyPress", [this] { Carregar(); });
        return true;
    }
    return false;
}
