#include "registries/ui/UlstProtudos.h"

#include "core/CodedItems.h"
#include "core/Currency.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UDataSetModel.h"
#include "core/UGancho.h"
#include "core/uCustomField.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/UMDI.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "registries/ui/UFornecedorProduto.h"
#include "registries/ui/UGrupoProdutos.h"
#include "registries/ui/UfchProdutos.h"
#include "registries/ui/UfrmGerencialProdutos.h"
#include "shell/UUserControl.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

QList<TColunaCatalogo> UlstProtudos_Colunas()
{
    return {{QStringLiteral("idProduto"), QStringLiteral("ID")},
            {QStringLiteral("grupo"), QStringLiteral("Grupo")},
            {QStringLiteral("nome"), QStringLiteral("Nome")},
            {QStringLiteral("marca"), QStringLiteral("Marca")},
            {QStringLiteral("localizacao"), QStringLiteral("Localização")},
            {QStringLiteral("un"), QStringLiteral("Unid.")},
            {QStringLiteral("valVenda"), QStringLiteral("Val. Venda")},
            {QStringLiteral("estoque"), QStringLiteral("Estoque")},
            {QStringLiteral("referencia"), QStringLiteral("Referência")},
            {QStringLiteral("codBarras"), QStringLiteral("Cód. Barras")},
            {QStringLiteral("EstoqueMin"), QStringLiteral("Estoque Min.")},
            {QStringLiteral("cstICMS"), QStringLiteral("CST ICMS")},
            {QStringLiteral("pRedICMS"), QStringLiteral("Red. ICMS %")},
            {QStringLiteral("pICMS"), QStringLiteral("ICMS %")},
            {QStringLiteral("pAgrICMSST"), QStringLiteral("Agr. ICMS ST %")},
            {QStringLiteral("pRedICMSST"), QStringLiteral("Red. ICMS ST %")},
            {QStringLiteral("pICMSST"), QStringLiteral("ICMS ST %")},
            {QStringLiteral("cstIPI"), QStringLiteral("CST IPI")},
            {QStringLiteral("pIPI"), QStringLiteral("IPI %")},
            {QStringLiteral("cstPIS"), QStringLiteral("CST PIS")},
            {QStringLiteral("pPIS"), QStringLiteral("PIS %")},
            {QStringLiteral("cstCOFINS"), QStringLiteral("CST COFINS")},
            {QStringLiteral("pCOFINS"), QStringLiteral("COFINS %")}};
}

TDataSet *UlstProtudos_Query()
{
    return DM1 ? DM1->zqProdutos : nullptr;
}

// The rows below their minimum stock in red, as the list decides.
class UlstProtudos_Delegate : public QStyledItemDelegate
{
public:
    UlstProtudos_Delegate(TlstProtudos *lista, QObject *pai) : QStyledItemDelegate(pai), m_lista(lista) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QColor cor = m_lista->CorDaLinha(index.row());
        if (cor.isValid()) {
            option->palette.setColor(QPalette::Text, cor);
            option->palette.setColor(QPalette::HighlightedText, cor);
        }
    }

private:
    TlstProtudos *m_lista;
};

QPushButton *UlstProtudos_Botao(QWidget *barra, const char *nome, const QString &caption, const QString &dica)
{
    auto *b = new QPushButton(caption, barra);
    b->setObjectName(QString::fromLatin1(nome));
    b->setToolTip(dica);
    b->setFixedHeight(29);
    return b;
}

} // namespace

void RegistrarDireitosListaProdutos()
{
    const char *const direitos[][2] = {{"BtnAdd", "Adicionar"},
                                       {"BtnEdit", "Editar"},
                                       {"BtnDelete", "Apagar"},
                                       {"BtnLocalizar", "Buscar"},
                                       {"btnFornecedores", "Fornecedores"},
                                       {"btnGerarCompras", "Gerar Compras"},
                                       {"btnTransferencia", "Transferência"},
                                       {"btnAjuste", "Ajuste por grupo"}};
    for (const auto &d : direitos) {
        TUserControl::RegistrarDireitoExtra({QStringLiteral("lstProtudos"), QString::fromLatin1(d[0]),
                                             QString::fromUtf8(d[1]), QStringLiteral("Produtos")});
    }
}

TlstProtudos::TlstProtudos()
    : TlstCatalogo(QStringLiteral("Lista de Produtos"), UlstProtudos_Query(), QStringLiteral("produtos"),
                   QStringLiteral("idProduto"), UlstProtudos_Colunas())
{
    Ficha = TFormClass::Of<TfchProdutos>();
    Paginar();
    // The search shows fewer columns, in its own order, joined from the groups, brands and stock.
    m_colunasBusca = {{QStringLiteral("p.idProduto"), QStringLiteral("ID")}};

    auto *filtros = new QWidget(this);
    auto *h = new QHBoxLayout(filtros);
    h->setContentsMargins(0, 0, 0, 0);
    cbGrupo = new TComboBoxEx2(filtros);
    cbGrupo->setObjectName(QStringLiteral("cbGrupo"));
    cbGrupo->SetAutoDrop(false);
    cbStatus = new TComboBoxEx2(filtros);
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    cbStatus->SetAutoDrop(false);
    cbStatus->SetItems({QStringLiteral(" - Todos"), QStringLiteral("[A] Ativo"), QStringLiteral("[I] Inativo")});
    cbStatus->setCurrentIndex(1);
    h->addWidget(new QLabel(QStringLiteral("Grupo:"), filtros));
    h->addWidget(cbGrupo, 2);
    h->addWidget(new QLabel(QStringLiteral("Status:"), filtros));
    h->addWidget(cbStatus, 1);
    h->addStretch(1);
    m_layout->insertWidget(0, filtros);

    btnFornecedores = UlstProtudos_Botao(lcBotoes, "btnFornecedores", QStringLiteral("Fornecedores"),
                                         QStringLiteral("Lista de fornecedores do produto"));
    btnGerarCompras = UlstProtudos_Botao(lcBotoes, "btnGerarCompras", QStringLiteral("Gerar Compras"),
                                         QStringLiteral("Gerar Pedidos de Compras"));
    btnTransferencia = UlstProtudos_Botao(lcBotoes, "btnTransferencia", QStringLiteral("Transferência"),
                                          QStringLiteral("Transferência entre grupos"));
    btnAjuste = UlstProtudos_Botao(lcBotoes, "btnAjuste", QStringLiteral("Ajuste por grupo"), QString());
    if (auto *barra = qobject_cast<QHBoxLayout *>(lcBotoes->layout())) {
        int i = 1;
        for (QPushButton *b : {btnFornecedores, btnGerarCompras, btnTransferencia, btnAjuste}) {
            barra->insertWidget(i++, b);
        }
    }
    btnGerarCompras->setEnabled(bool(AbrirGeracaoCompras));
    cxGrid1->setItemDelegate(new UlstProtudos_Delegate(this, cxGrid1));

    const auto ligar = [this](QPushButton *b, const char *nome, void (TlstProtudos::*f)()) {
        connect(b, &QPushButton::clicked, this, [this, nome, f] { Guard(nome, [this, f] { (this->*f)(); }); });
    };
    ligar(btnFornecedores, "btnFornecedoresClick", &TlstProtudos::btnFornecedoresClick);
    ligar(btnGerarCompras, "btnGerarComprasClick", &TlstProtudos::btnGerarComprasClick);
    ligar(btnTransferencia, "btnTransferenciaClick", &TlstProtudos::btnTransferenciaClick);
    ligar(btnAjuste, "btnAjusteClick", &TlstProtudos::btnAjusteClick);
    for (TComboBoxEx2 *cb : {cbGrupo, cbStatus}) {
        connect(cb, &QComboBox::currentIndexChanged, this, [this] {
            if (isVisible()) {
                Guard("cbFiltroChange", [this] { Filtrar(); });
            }
        });
    }
}

void TlstProtudos::FormShow()
{
    TDataSet *q = ZQMestre();
    if (q && q->Connection()) {
        TConexao &c = *q->Connection();
        const QSignalBlocker bloqueio(cbGrupo);
        cbGrupo->SetItems(ListFromQuery(c.Db(),
                                        QStringLiteral("SELECT idgrupoProduto, descricao FROM grupo_produtos"
                                                       " ORDER BY descricao"),
                                        QStringLiteral("idgrupoProduto"), false, QStringLiteral("Todos"),
                                        QStringLiteral("descricao")));
        m_otimizar = CfgBool(c, Cfg::InfoGeral_OtimizarListaProdutos);
        cbGrupo->setCurrentIndex(m_otimizar && cbGrupo->count() > 1 ? 1 : 0);
        Filtrar();
    }
    TlstCatalogo::FormShow();
    OrdenarColunas();
}

void TlstProtudos::OrdenarColunas()
{
    // The columns in the list's order (the grid's sections start afresh when its rows are read again).
    QHeaderView *cabecalho = cxGrid1->horizontalHeader();
    int destino = 0;
    for (const TColunaCatalogo &c : m_colunas) {
        for (int i = 0; i < m_model->columnCount(); ++i) {
            const TField *f = m_model->FieldAt(i);
            if (f && f->FieldName().compare(c.campo, Qt::CaseInsensitive) == 0) {
                cabecalho->moveSection(cabecalho->visualIndex(i), destino++);
                break;
            }
        }
    }
}

QString TlstProtudos::Restricao() const
{
    // Both values come from the two lists, rendered as literals.
    QString r;
    if (cbGrupo->currentIndex() > 0) {
        r += QStringLiteral(" AND p.idgrupoProduto = ") +
             FieldValues::SqlLiteral(qint32(cbGrupo->GetCode().toString().toInt()));
    }
    if (cbStatus->currentIndex() > 0) {
        r += QStringLiteral(" AND p.status = ") + FieldValues::SqlLiteral(cbStatus->GetCode().toString().left(1));
    }
    return r;
}

void TlstProtudos::Filtrar()
{
    TDataSet *q = ZQMestre();
    if (!q) {
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PrimeiraPagina();
    const bool filtrado = AddSQLCondition(*q, QStringLiteral("p.automatico = 'N'") + Restricao(), true);
    PaginaLida();
    QApplication::restoreOverrideCursor();
    if (filtrado) {
        SetZQMestre(q);
        OrdenarColunas();
    }
}

QStringList TlstProtudos::SQLBusca() const
{
    return {QStringLiteral("SELECT p.idProduto AS `ID`, g.descricao AS `Grupo`, p.nome AS `Nome`,"
                           " p.referencia AS `Referência`, ma.descricao AS `Marca`, p.localizacao AS `Localização`,"
                           " p.codBarras AS `Cód. Barras`, p.un AS `Unid.`, p.valVenda AS `Val. Venda`,"
                           " e.estoque AS `Estoque`, p.EstoqueMin AS `Estoque Min.`, p.cstICMS AS `CST ICMS`,"
                           " p.pRedICMS AS `Red. ICMS %`, p.pICMS AS `ICMS %`, p.pAgrICMSST AS `Agr. ICMS ST %`,"
                           " p.pRedICMSST AS `Red. ICMS ST %`, p.pICMSST AS `ICMS ST %`, p.cstPIS AS `CST PIS`,"
                           " p.pPIS AS `PIS %`"),
            QStringLiteral("FROM produtos p LEFT JOIN grupo_produtos g ON g.idgrupoProduto = p.idgrupoProduto"
                           " LEFT JOIN marcas ma ON ma.idMarca = p.idMarca"
                           " LEFT JOIN produtos_estoque e ON e.idProduto = p.idProduto"),
            QStringLiteral("WHERE (p.idProduto LIKE '%%' OR g.descricao LIKE '%%' OR p.nome LIKE '%%'"
                           " OR p.referencia LIKE '%%' OR ma.descricao LIKE '%%' OR p.localizacao LIKE '%%'"
                           " OR p.codBarras LIKE '%%' OR p.un LIKE '%%' OR p.valVenda LIKE '%%'"
                           " OR e.estoque LIKE '%%' OR p.EstoqueMin LIKE '%%' OR p.cstICMS LIKE '%%'"
                           " OR p.pRedICMS LIKE '%%' OR p.pICMS LIKE '%%' OR p.pAgrICMSST LIKE '%%'"
                           " OR p.pRedICMSST LIKE '%%' OR p.pICMSST LIKE '%%' OR p.cstPIS LIKE '%%'"
                           " OR p.pPIS LIKE '%%')") +
                Restricao(),
            QStringLiteral("ORDER BY p.idProduto")};
}

void TlstProtudos::PrepararBusca(TlstAuxiliar &busca)
{
    if (m_otimizar && cbGrupo->currentIndex() <= 0) {
        busca.SetEmBranco();
    }
}

QColor TlstProtudos::CorDaLinha(int row) const
{
    const TDataSet *q = ZQMestre();
    if (!q || !q->Active() || row < 0 || row >= q->RecordCount()) {
        return {};
    }
    const TField *estoque = q->FindField(QStringLiteral("estoque"));
    const TField *minimo = q->FindField(QStringLiteral("EstoqueMin"));
    if (!estoque || !minimo) {
        return {};
    }
    const QVariant e = q->RowValue(row, estoque);
    const QVariant m = q->RowValue(row, minimo);
    if (e.isNull() || m.isNull()) {
        return {};
    }
    bool ok1 = false, ok2 = false;
    const Currency ce = Currency::fromSql(e.toString(), &ok1);
    const Currency cm = Currency::fromSql(m.toString(), &ok2);
    return ok1 && ok2 && ce < cm ? QColor(Qt::red) : QColor();
}

void TlstProtudos::btnFornecedoresClick()
{
    TDataSet *q = ZQMestre();
    if (!q || !q->Active() || q->IsEmpty() || !PodeAgir(btnFornecedores)) {
        return;
    }
    if (auto *l = qobject_cast<TlstFornecedorProduto *>(TFormClass::Of<TlstFornecedorProduto>().Abrir())) {
        l->fFiltro = TTipoFiltro::tfProduto;
        l->Execute();
    }
}

void TlstProtudos::btnGerarComprasClick()
{
    if (!AbrirGeracaoCompras) {
        AvisarGanchoAusente(QStringLiteral("A geração de compras"), windowTitle());
        return;
    }
    if (PodeAgir(btnGerarCompras)) {
        AbrirGeracaoCompras();
    }
}

void TlstProtudos::btnTransferenciaClick()
{
    if (PodeAgir(btnTransferencia)) {
        TFormClass::Of<TfrmGrupoProdutos>().Abrir();
    }
}

void TlstProtudos::btnAjusteClick()
{
    TDataSet *q = ZQMestre();
    if (!q || !q->Connection() || !PodeAgir(btnAjuste)) {
        return;
    }
    TfrmGerencialProdutos ajuste(this, *q->Connection(), q);
    if (ExecutarModal) {
        ExecutarModal(ajuste);
    } else {
        ajuste.exec();
    }
}
