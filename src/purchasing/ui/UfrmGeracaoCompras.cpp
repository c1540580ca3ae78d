#include "purchasing/ui/UfrmGeracaoCompras.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QDateTime>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStringList>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString UfrmGeracaoCompras_Caption = QStringLiteral("Geração de pedidos de Compras");

TConexao &UfrmGeracaoCompras_Conexao()
{
    if (!DM1 || !DM1->ZConnection) {
        throw Exception(QStringLiteral("Conexão com o banco de dados não disponível."));
    }
    return *DM1->ZConnection;
}

enum UfrmGeracaoCompras_Coluna { gcProduto, gcNome, gcEstoque, gcMinimo, gcFornecedor, gcValUn, gcQtde, gcColunas };

} // namespace

// A thin adapter over the window's candidates; only the quantity is edited.
class UfrmGeracaoCompras_Modelo : public QAbstractTableModel
{
public:
    UfrmGeracaoCompras_Modelo(QList<TCandidatoCompra> &linhas, QObject *pai)
        : QAbstractTableModel(pai), m_linhas(linhas)
    {
    }
    int rowCount(const QModelIndex &pai = QModelIndex()) const override
    {
        return pai.isValid() ? 0 : int(m_linhas.size());
    }
    int columnCount(const QModelIndex &pai = QModelIndex()) const override { return pai.isValid() ? 0 : gcColunas; }
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override
    {
        if (o != Qt::Horizontal || papel != Qt::DisplayRole) {
            return QAbstractTableModel::headerData(secao, o, papel);
        }
        static const QStringList titulos = {QStringLiteral("Cód. Produto"), QStringLiteral("Nome"),
                                            QStringLiteral("Estoque"),      QStringLiteral("Estoq. Mín"),
                                            QStringLiteral("Fornecedor"),   QStringLiteral("Val. Un"),
                                            QStringLiteral("Qtde Compra")};
        return titulos.value(secao);
    }
    QVariant data(const QModelIndex &i, int papel) const override
    {
        if (!i.isValid() || i.row() >= m_linhas.size()) {
            return {};
        }
        const TCandidatoCompra &c = m_linhas.at(i.row());
        if (papel == Qt::TextAlignmentRole) {
            return i.column() == gcNome || i.column() == gcFornecedor ? QVariant()
                                                                      : QVariant(Qt::AlignRight | Qt::AlignVCenter);
        }
        if (papel != Qt::DisplayRole && papel != Qt::EditRole) {
            return {};
        }
        switch (i.column()) {
        case gcProduto:
            return c.idProduto;
        case gcNome:
            return c.nome;
        case gcEstoque:
            return c.estoque.toBrazilian(3, false);
        case gcMinimo:
            return c.estoqueMin.toBrazilian(3, false);
        case gcFornecedor:
            return c.razaoSocial;
        case gcValUn:
            return c.ValUn.toBrazilian(3, false);
        case gcQtde:
            return c.QtdeCompra.toBrazilian(3, false);
        default:
            return {};
        }
    }
    Qt::ItemFlags flags(const QModelIndex &i) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(i);
        return i.column() == gcQtde ? f | Qt::ItemIsEditable : f;
    }
    bool setData(const QModelIndex &i, const QVariant &valor, int papel) override
    {
        if (!i.isValid() || i.column() != gcQtde || papel != Qt::EditRole || i.row() >= m_linhas.size()) {
            return false;
        }
        bool ok = false;
        const Currency v = Currency::fromBrazilian(valor.toString().trimmed(), &ok);
        if (!ok || v < Currency()) {
            return false;
        }
        m_linhas[i.row()].QtdeCompra = v.rounded(3);
        emit dataChanged(i, i);
        return true;
    }
    void Recarregado()
    {
        beginResetModel();
        endResetModel();
    }

private:
    QList<TCandidatoCompra> &m_linhas;
};

TfrmGeracaoCompras::TfrmGeracaoCompras(QWidget *parent) : TBaseForm(parent)
{
    setWindowTitle(UfrmGeracaoCompras_Caption);
    auto *conteudo = new QWidget(this);
    auto *v = new QVBoxLayout(conteudo);
    v->setContentsMargins(0, 0, 0, 0);

    auto *filtros = new QHBoxLayout;
    chkEstoqueMinimo =
        new QCheckBox(QStringLiteral("Somente produtos com Estoque igual ou menor ao Estoque Mínimo. "), conteudo);
    chkEstoqueMinimo->setObjectName(QStringLiteral("chkEstoqueMinimo"));
    chkEstoqueMinimo->setChecked(true);
    filtros->addWidget(chkEstoqueMinimo);
    filtros->addWidget(new QLabel(QStringLiteral("Quantidade acima do Estoque Mínimo.:"), conteudo));
    edtQtde = new QLineEdit(QStringLiteral("0"), conteudo);
    edtQtde->setObjectName(QStringLiteral("edtQtde"));
    edtQtde->setEnabled(false);
    edtQtde->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,]*")), edtQtde));
    filtros->addWidget(edtQtde);
    filtros->addWidget(new QLabel(QStringLiteral("Fornecedor:"), conteudo));
    edtFornecedor = new QLineEdit(QStringLiteral("TODOS"), conteudo);
    edtFornecedor->setObjectName(QStringLiteral("edtFornecedor"));
    edtFornecedor->setReadOnly(true);
    filtros->addWidget(edtFornecedor, 1);
    btnFornecedor = new QPushButton(QStringLiteral(". . ."), conteudo);
    btnFornecedor->setObjectName(QStringLiteral("btnFornecedor"));
    filtros->addWidget(btnFornecedor);
    v->addLayout(filtros);

    cxGrid1 = new QTableView(conteudo);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    m_modelo = new UfrmGeracaoCompras_Modelo(m_candidatos, cxGrid1);
    cxGrid1->setModel(m_modelo);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    cxGrid1->horizontalHeader()->setSectionResizeMode(gcNome, QHeaderView::Stretch);
    v->addWidget(cxGrid1, 1);

    auto *barra = new QHBoxLayout;
    barra->addStretch(1);
    BtnGerar = new QPushButton(QStringLiteral("Gerar"), conteudo);
    BtnGerar->setObjectName(QStringLiteral("BtnOk"));
    BtnCancel = new QPushButton(QStringLiteral("Cancelar"), conteudo);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    barra->addWidget(BtnGerar);
    barra->addWidget(BtnCancel);
    v->addLayout(barra);
    m_layout->addWidget(conteudo, 1);

    connect(chkEstoqueMinimo, &QCheckBox::clicked, this, [this] {
        Guard("chkEstoqueMinimoClick", [this] {
            edtQtde->setEnabled(!chkEstoqueMinimo->isChecked());
            CarregarProdutos();
        });
    });
    connect(edtQtde, &QLineEdit::editingFinished, this, Protegido(this, "edtQtdeExit", [this] { CarregarProdutos(); }));
    connect(btnFornecedor, &QPushButton::clicked, this,
            Protegido(this, "btnFornecedorClick", [this] { btnFornecedorClick(); }));
    connect(BtnGerar, &QPushButton::clicked, this, Protegido(this, "BtnGerarClick", [this] { BtnGerarClick(); }));
    connect(BtnCancel, &QPushButton::clicked, this, [this] { Fechar(); });
}

TfrmGeracaoCompras::~TfrmGeracaoCompras() = default;

void TfrmGeracaoCompras::FormCreate()
{
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmGeracaoCompras::FormShow()
{
    Guard("FormShow", [this] { CarregarProdutos(); });
}

bool TfrmGeracaoCompras::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    // Escape in the quantity being typed only leaves the editor.
    const bool editando = focused && focused != cxGrid1->viewport() && cxGrid1->viewport()->isAncestorOf(focused);
    if (event->key() == Qt::Key_Escape && !editando) {
        Fechar();
        return true;
    }
    return false;
}

void TfrmGeracaoCompras::CarregarProdutos()
{
    m_candidatos = CarregarProdutosCompra(UfrmGeracaoCompras_Conexao(), chkEstoqueMinimo->isChecked(),
                                          QuantidadeAcimaMinimoCompra(edtQtde->text()), m_idFornecedor);
    m_modelo->Recarregado();
}

void TfrmGeracaoCompras::DefinirQuantidade(int linha, Currency qtde)
{
    m_modelo->setData(m_modelo->index(linha, gcQtde), qtde.toBrazilian(3, false), Qt::EditRole);
}

void TfrmGeracaoCompras::btnFornecedorClick()
{
    TlstAuxiliar busca(this, UfrmGeracaoCompras_Conexao());
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de Fornecedores"));
    busca.zrqAuxiliar->SetSQL(QStringList{
        QStringLiteral("SELECT p.idPessoa AS `Id. Fornecedor`, p.tipo AS `Tipo`, p.razaoSocial AS `Razão Social`,"
                       " p.nomeFantasia AS `Nome Fantasia`, p.cpfCnpj AS `CPF / CNPJ`, p.rgIe AS `RG / IE`,"
                       " c.uf AS `UF`, c.cidade AS `Cidade`, p.codCidade AS `Cod. Cidade`, p.bairro AS `Bairro`,"
                       " p.logradouro AS `Logradouro`, p.numero AS `Número`, p.complemento AS `Complemento`,"
                       " p.cep AS `cep`, p.tel AS `Telefone`, p.email AS `e-mail`"),
        QStringLiteral("FROM pessoas p LEFT JOIN cidades c ON c.codCidade = p.codCidade"),
        QStringLiteral("WHERE p.tpFornecedor = 'S' AND (p.idPessoa LIKE '%%' OR p.tipo LIKE '%%' OR p.razaoSocial "
                       "LIKE '%%' OR p.nomeFantasia LIKE '%%' OR p.cpfCnpj LIKE '%%' OR p.rgIe LIKE '%%' OR c.uf "
                       "LIKE '%%' OR c.cidade LIKE '%%' OR p.codCidade LIKE '%%' OR p.bairro LIKE '%%' OR "
                       "p.logradouro LIKE '%%' OR p.numero LIKE '%%' OR p.complemento LIKE '%%' OR p.cep LIKE '%%' "
                       "OR p.tel LIKE '%%' OR p.email LIKE '%%')"),
        QStringLiteral("ORDER BY p.razaoSocial")});
    if (busca.DBMemo) {
        busca.DBMemo->setVisible(false);
    }
    const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
    TDataSet *d = busca.zrqAuxiliar;
    if (r != QDialog::Accepted || !d->Active() || d->IsEmpty()) {
        return;
    }
    m_idFornecedor = d->FieldByName(QStringLiteral("Id. Fornecedor"))->AsInt64();
    edtFornecedor->setText(d->FieldByName(QStringLiteral("Razão Social"))->AsString());
    CarregarProdutos();
}

void TfrmGeracaoCompras::BtnGerarClick()
{
    int pedidos = 0;
    if (!m_candidatos.isEmpty() && ShowMessageBox(QStringLiteral("Deseja Gerar os Pedidos de Compras?"),
                                                  UfrmGeracaoCompras_Caption, MsgFlags::Question) == MsgResult::Yes) {
        pedidos = GerarPedidosCompra(*DM1, m_candidatos, QDateTime::currentDateTime());
    }
    if (pedidos == 0) {
        ShowMessageBox(QStringLiteral("Nenhum pedido de Compra gerado!"), UfrmGeracaoCompras_Caption,
                       MsgFlags::Information);
        return;
    }
    ShowMessageBox(QStringLiteral("Pedidos de compras gerados com sucesso!"), UfrmGeracaoCompras_Caption,
                   MsgFlags::Information);
    Fechar();
}
