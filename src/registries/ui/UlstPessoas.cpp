#include "registries/ui/UlstPessoas.h"

#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UDataSetModel.h"
#include "core/UMensagens.h"
#include "core/uCustomField.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBGridEx.h"
#include "database/UDM1.h"
#include "registries/ui/UFornecedorProduto.h"
#include "registries/ui/UfchPessoas.h"
#include "shell/UUserControl.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

QList<TColunaCatalogo> UlstPessoas_Colunas()
{
    const char *const colunas[][2] = {
        {"idPessoa", "ID"},
        {"status", "Status"},
        {"tipo", "Tipo"},
        {"razaoSocial", "Razão Social"},
        {"nomeFantasia", "Nome Fantasia"},
        {"cpfCnpj", "CPF\\CNPJ"},
        {"rgIe", "RG\\Ins. Estadual"},
        {"descClassificacao", "Classificação"},
        {"im", "Ins. Municipal"},
        {"suframa", "Suframa"},
        {"uf", "UF"},
        {"cidade", "Cidade"},
        {"bairro", "Bairro"},
        {"logradouro", "Logradouro"},
        {"numero", "Número"},
        {"complemento", "Complemento"},
        {"cep", "Cep"},
        {"tel", "Tel"},
        {"cel", "Cel"},
        {"dtNascimento", "Dt. Nascimento"},
        {"idGerente", "idGerente"},
        {"tpGerente", "tpGerente"},
        {"comissaoGerente", "comissaoGerente"},
        {"idTabelaPreco", "idTabelaPreco"},
        {"tpVeterinario", "tpVeterinario"},
        {"tpAnalista", "tpAnalista"},
    };
    QList<TColunaCatalogo> l;
    for (const auto &c : colunas) {
        l << TColunaCatalogo{QString::fromLatin1(c[0]), QString::fromUtf8(c[1])};
    }
    return l;
}

TDataSet *UlstPessoas_Query()
{
    return DM1 ? DM1->zqPessoas : nullptr;
}

// The groups of the "Grupo:" list and the role flag each one requires.
struct UlstPessoas_Grupo
{
    const char *grupo;
    const char *flag;
};
const UlstPessoas_Grupo UlstPessoas_Grupos[] = {
    {"Todos", nullptr},
    {"Clientes", "tpCliente"},
    {"Fornecedores", "tpFornecedor"},
    {"Transportadores", "tpTransportador"},
    {"Funcionarios", "tpFuncionario"},
    {"Contadores", "tpCredenciada"},
    {"Financeira", "tpFinanceira"},
};
const char *const UlstPessoas_Tipos[][2] = {{" - Todos", nullptr}, {"[F] Física", "F"}, {"[J] Juridica", "J"}};

class UlstPessoas_Delegate : public QStyledItemDelegate
{
public:
    UlstPessoas_Delegate(TlstPessoas *lista, QObject *pai) : QStyledItemDelegate(pai), m_lista(lista) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QColor cor = m_lista->CorDaLinha(index.row());
        if (cor.isValid()) {
            option->palette.setColor(QPalette::Text, cor);
        }
    }

private:
    TlstPessoas *m_lista;
};

} // namespace

void RegistrarDireitosListaPessoas()
{
    const char *const direitos[][2] = {{"BtnAdd", "Adicionar"},
                                       {"BtnEdit", "Editar"},
                                       {"BtnDelete", "Apagar"},
                                       {"BtnLocalizar", "Buscar"},
                                       {"BitBtn1", "Produtos"}};
    for (const auto &d : direitos) {
        TUserControl::RegistrarDireitoExtra({QStringLiteral("lstPessoas"), QString::fromLatin1(d[0]),
                                             QString::fromUtf8(d[1]), QStringLiteral("Pessoas")});
    }
}

QString CondicaoPessoas(const QString &grupo, const QString &tipo)
{
    QString c = QStringLiteral("(1=1)");
    for (const UlstPessoas_Grupo &g : UlstPessoas_Grupos) {
        if (g.flag && grupo == QString::fromUtf8(g.grupo)) {
            // The column name comes from the fixed table above, never from the entry's text.
            c += QStringLiteral(" AND p.") + QString::fromLatin1(g.flag) + QStringLiteral(" = 'S'");
        }
    }
    for (const auto &t : UlstPessoas_Tipos) {
        if (t[1] && tipo == QString::fromUtf8(t[0])) {
            c += QStringLiteral(" AND p.tipo = ") + FieldValues::SqlLiteral(QString::fromLatin1(t[1]));
        }
    }
    return c;
}

TlstPessoas::TlstPessoas()
    : TlstCatalogo(QStringLiteral("Lista de Pessoas"), UlstPessoas_Query(), QStringLiteral("pessoas"),
                   QStringLiteral("idPessoa"), UlstPessoas_Colunas())
{
    Ficha = TFormClass::Of<TfchPessoas>();
    Paginar();
    m_colunasBusca = {{QStringLiteral("p.idPessoa"), QStringLiteral("ID")}};

    auto *filtros = new QWidget(this);
    auto *h = new QHBoxLayout(filtros);
    h->setContentsMargins(0, 0, 0, 0);
    cbGrupo = new TComboBoxEx2(filtros);
    cbGrupo->setObjectName(QStringLiteral("cbGrupo"));
    cbGrupo->SetAutoDrop(false);
    QStringList grupos;
    for (const UlstPessoas_Grupo &g : UlstPessoas_Grupos) {
        grupos << QString::fromUtf8(g.grupo);
    }
    cbGrupo->SetItems(grupos);
    cbGrupo->setCurrentIndex(0);
    cbTipo = new TComboBoxEx2(filtros);
    cbTipo->setObjectName(QStringLiteral("cbTipo"));
    cbTipo->SetAutoDrop(false);
    QStringList tipos;
    for (const auto &t : UlstPessoas_Tipos) {
        tipos << QString::fromUtf8(t[0]);
    }
    cbTipo->SetItems(tipos);
    cbTipo->setCurrentIndex(0);
    h->addWidget(new QLabel(QStringLiteral("Grupo:"), filtros));
    h->addWidget(cbGrupo, 1);
    h->addWidget(new QLabel(QStringLiteral("Tipo:"), filtros));
    h->addWidget(cbTipo, 1);
    h->addStretch(1);
    m_layout->insertWidget(0, filtros);

    BitBtn1 = new QPushButton(QStringLiteral("Produtos"), lcBotoes);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setToolTip(QStringLiteral("Lista de produtos do fornecedor"));
    BitBtn1->setFixedHeight(29);
    if (auto *barra = qobject_cast<QHBoxLayout *>(lcBotoes->layout())) {
        barra->insertWidget(1, BitBtn1);
    }
    cxGrid1->setItemDelegate(new UlstPessoas_Delegate(this, cxGrid1));
    connect(BitBtn1, &QPushButton::clicked, this, [this] { Guard("BitBtn1Click", [this] { BitBtn1Click(); }); });
    for (TComboBoxEx2 *cb : {cbGrupo, cbTipo}) {
        connect(cb, &QComboBox::currentIndexChanged, this, [this] {
            if (isVisible()) {
                Guard("cbFiltroChange", [this] { Filtrar(); });
            }
        });
    }
}

void TlstPessoas::FormShow()
{
    Filtrar();
    TlstCatalogo::FormShow();
    // The list shows the stored digits even after the record screen set a mask.
    if (TDataSet *q = ZQMestre()) {
        if (TField *f = q->FindField(QStringLiteral("cpfCnpj"))) {
            f->EditMask.clear();
        }
    }
}

void TlstPessoas::LerCores()
{
    m_coresLetra.clear();
    TDataSet *q = ZQMestre();
    if (!q || !q->Connection()) {
        return;
    }
    QSqlQuery c(q->Connection()->Db());
    if (c.exec(QStringLiteral("SELECT idClassificacao, corLetra FROM classificacao WHERE corLetra IS NOT NULL"))) {
        while (c.next()) {
            m_coresLetra.insert(c.value(0).toLongLong(), c.value(1).toString());
        }
    }
}

void TlstPessoas::Filtrar()
{
    TDataSet *q = ZQMestre();
    if (!q) {
        return;
    }
    LerCores();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PrimeiraPagina();
    const bool filtrado = AddSQLCondition(*q, CondicaoPessoas(cbGrupo->currentText(), cbTipo->currentText()), true);
    PaginaLida();
    QApplication::restoreOverrideCursor();
    if (filtrado) {
        SetZQMestre(q);
    }
}

QStringList TlstPessoas::SQLBusca() const
{
    return {QStringLiteral("SELECT p.idPessoa AS `ID`, p.tipo AS `Tipo`, p.razaoSocial AS `Razão Social`,"
                           " p.nomeFantasia AS `Nome Fantasia`, p.cpfCnpj AS `CPF\\CNPJ`,"
                           " p.rgIe AS `RG\\Ins. Estadual`, cl.descricao AS `Classificação`,"
                           " p.im AS `Ins. Municipal`, p.suframa AS `Suframa`, c.uf AS `UF`, c.cidade AS `Cidade`,"
                           " p.bairro AS `Bairro`, p.logradouro AS `Logradouro`, p.numero AS `Número`,"
                           " p.complemento AS `Complemento`, p.cep AS `Cep`, p.tel AS `Tel`, p.cel AS `Cel`"),
            QStringLiteral("FROM pessoas p LEFT JOIN cidades c ON c.codCidade = p.codCidade"
                           " LEFT JOIN classificacao cl ON cl.idClassificacao = p.idClassificacao"),
            QStringLiteral("WHERE (p.idPessoa LIKE '%%' OR p.tipo LIKE '%%' OR p.razaoSocial LIKE '%%'"
                           " OR p.nomeFantasia LIKE '%%' OR p.cpfCnpj LIKE '%%' OR p.rgIe LIKE '%%'"
                           " OR cl.descricao LIKE '%%' OR p.im LIKE '%%' OR p.suframa LIKE '%%' OR c.uf LIKE '%%'"
                           " OR c.cidade LIKE '%%' OR p.bairro LIKE '%%' OR p.logradouro LIKE '%%'"
                           " OR p.numero LIKE '%%' OR p.complemento LIKE '%%' OR p.cep LIKE '%%'"
                           " OR p.tel LIKE '%%' OR p.cel LIKE '%%') AND ") +
                CondicaoPessoas(cbGrupo->currentText(), cbTipo->currentText()),
            QStringLiteral("ORDER BY p.idPessoa")};
}

QColor TlstPessoas::CorDaLinha(int row) const
{
    const TDataSet *q = ZQMestre();
    if (!q || !q->Active() || row < 0 || row >= q->RecordCount()) {
        return {};
    }
    const TField *id = q->FindField(QStringLiteral("idClassificacao"));
    if (!id) {
        return {};
    }
    bool okId = false, okCor = false;
    const qint64 classificacao = q->RowValue(row, id).toString().toLongLong(&okId);
    const int valor = m_coresLetra.value(classificacao).toInt(&okCor);
    return okId && okCor ? CorDeColorRef(valor) : QColor();
}

void TlstPessoas::BitBtn1Click()
{
    TDataSet *q = ZQMestre();
    if (!q || !q->Active() || q->IsEmpty() || !PodeAgir(BitBtn1)) {
        return;
    }
    if (q->FieldByName(QStringLiteral("tpFornecedor"))->AsString() != QLatin1String("S")) {
        ShowMessageBox(QStringLiteral("A pessoa selecionada não é um fornecedor"), windowTitle(),
                       MsgFlags::Information);
        return;
    }
    if (auto *l = qobject_cast<TlstFornecedorProduto *>(TFormClass::Of<TlstFornecedorProduto>().Abrir())) {
        l->fFiltro = TTipoFiltro::tfFornecedor;
        l->Execute();
    }
}
