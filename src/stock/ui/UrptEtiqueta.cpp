#include "stock/ui/UrptEtiqueta.h"

#include "core/CodedItems.h"
#include "core/ErrorLog.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UConfiguracoes.h"
#include "core/UDataSet.h"
#include "core/UDataSetModel.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/RadioGroupEx.h"
#include "core/ui/UMDI.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "stock/ui/UfrmConfigEtiqueta.h"
#include "stock/ui/UrptEtiquetaA4.h"

#include <QCheckBox>
#include <QCursor>
#include <QDate>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

const QString UrptEtiqueta_Grupo = QStringLiteral("Etiqueta");

QPushButton *UrptEtiqueta_Botao(QWidget *pai, const char *nome, const QString &texto)
{
    auto *b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    return b;
}

// A printing failure as the operator reads it: the reason alone, without the names of the code
// it passed through ("TImpressoraEtiqueta.Ativar: " and the like, kept in the error log).
QString UrptEtiqueta_Motivo(const QString &mensagem)
{
    static const QRegularExpression origem(QStringLiteral("^(?:\\s*T\\w+(?:\\.\\w+)?:\\s*[\\r\\n]+)+"));
    return QString(mensagem).remove(origem).trimmed();
}

// The busy cursor while a print lasts.
class UrptEtiqueta_Cursor
{
public:
    UrptEtiqueta_Cursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~UrptEtiqueta_Cursor() { QGuiApplication::restoreOverrideCursor(); }
    UrptEtiqueta_Cursor(const UrptEtiqueta_Cursor &) = delete;
    UrptEtiqueta_Cursor &operator=(const UrptEtiqueta_Cursor &) = delete;
};

// The day of "Etiqueta"/"UltimaAtualizacao" (stored as dd/MM/yyyy, with or without a time);
// yesterday when absent or unreadable.
QDate UrptEtiqueta_UltimaAtualizacao(TConexao &c)
{
    const QString t = GetConfig(UrptEtiqueta_Grupo, QStringLiteral("UltimaAtualizacao"), QVariant(), c).toString();
    QDate d = QDate::fromString(t.left(10), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid()) {
        d = QDate::fromString(t.left(10), Qt::ISODate);
    }
    return d.isValid() ? d : QDate::currentDate().addDays(-1);
}

} // namespace

// ---- print list ----

TListaEtiquetasModel::TListaEtiquetasModel(QObject *parent) : QAbstractTableModel(parent) {}

bool TListaEtiquetasModel::Adicionar(const TItemEtiqueta &item)
{
    if (!bInsert) {
        return false;
    }
    const int n = int(m_itens.size());
    beginInsertRows(QModelIndex(), n, n);
    m_itens << item;
    endInsertRows();
    return true;
}

void TListaEtiquetasModel::Remover(int row)
{
    if (row < 0 || row >= m_itens.size()) {
        return;
    }
    beginRemoveRows(QModelIndex(), row, row);
    m_itens.removeAt(row);
    endRemoveRows();
}

void TListaEtiquetasModel::Limpar()
{
    beginResetModel();
    m_itens.clear();
    endResetModel();
}

int TListaEtiquetasModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_itens.size());
}

int TListaEtiquetasModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant TListaEtiquetasModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_itens.size() || (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return QVariant();
    }
    const TItemEtiqueta &e = m_itens.at(index.row());
    switch (index.column()) {
    case 0:
        return e.idProduto;
    case 1:
        return e.nome;
    case 2:
        return e.Qtde;
    default:
        return QVariant();
    }
}

QVariant TListaEtiquetasModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
    case 0:
        return QStringLiteral("ID");
    case 1:
        return QStringLiteral("Nome");
    case 2:
        return QStringLiteral("Qtde.");
    default:
        return QVariant();
    }
}

Qt::ItemFlags TListaEtiquetasModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == 2) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

bool TListaEtiquetasModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != 2 || role != Qt::EditRole || index.row() >= m_itens.size()) {
        return false;
    }
    bool ok = false;
    const int q = value.toString().trimmed().toInt(&ok);
    if (!ok || q < 0) {
        return false;
    }
    m_itens[index.row()].Qtde = q;
    emit dataChanged(index, index);
    return true;
}

bool TListaEtiquetasModel::insertRows(int, int, const QModelIndex &)
{
    return false;
}

// ---- window ----

TrptEtiqueta::TrptEtiqueta()
{
    setWindowTitle(QStringLiteral("Impressão de etiquetas"));
    auto *conteudo = new QWidget(this);
    auto *v = new QVBoxLayout(conteudo);

    auto *filtros = new QHBoxLayout;
    auto *lGrupo = new QLabel(QStringLiteral("Grupo:"), conteudo);
    cbGrupo = new TComboBoxEx2(conteudo);
    cbGrupo->setObjectName(QStringLiteral("cbGrupo"));
    cbGrupo->setMinimumWidth(250);
    lGrupo->setBuddy(cbGrupo);
    cbSomenteAlterados = new QCheckBox(QStringLiteral("Somente últimos produtos alterados"), conteudo);
    cbSomenteAlterados->setObjectName(QStringLiteral("cbSomenteAlterados"));
    rgTipo = new TRadioGroupEx(conteudo);
    rgTipo->setObjectName(QStringLiteral("rgTipo"));
    rgTipo->setTitle(QStringLiteral("Tipo"));
    rgTipo->AddItem(QStringLiteral("Etiqueta"), 0);
    rgTipo->AddItem(QStringLiteral("A4"), 1);
    rgTipo->SetItemIndex(0);
    filtros->addWidget(lGrupo);
    filtros->addWidget(cbGrupo);
    filtros->addWidget(cbSomenteAlterados);
    filtros->addStretch(1);
    filtros->addWidget(rgTipo);
    v->addLayout(filtros);

    auto *divisor = new QSplitter(Qt::Horizontal, conteudo);
    dbgProdutos = new TDBGridEx(divisor);
    dbgProdutos->setObjectName(QStringLiteral("dbgProdutos"));
    m_modeloProdutos = new TDataSetModel(nullptr, this);
    dbgProdutos->setModel(m_modeloProdutos);
    PrepararGrade(dbgProdutos);
    DBGridEx1 = new TDBGridEx(divisor);
    DBGridEx1->setObjectName(QStringLiteral("DBGridEx1"));
    fdmtProdutos = new TListaEtiquetasModel(this);
    fdmtProdutos->setObjectName(QStringLiteral("fdmtProdutos"));
    DBGridEx1->setModel(fdmtProdutos);
    DBGridEx1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEx1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    DBGridEx1->horizontalHeader()->setStretchLastSection(true);
    divisor->addWidget(dbgProdutos);
    divisor->addWidget(DBGridEx1);
    divisor->setStretchFactor(0, 3);
    divisor->setStretchFactor(1, 2);
    v->addWidget(divisor, 1);

    auto *botoes = new QHBoxLayout;
    BtnLocalizar = UrptEtiqueta_Botao(conteudo, "BtnLocalizar", QStringLiteral("Buscar"));
    btnAdicionarTodos = UrptEtiqueta_Botao(conteudo, "btnAdicionarTodos", QStringLiteral("Adicionar Todos"));
    btnRemoverTodos = UrptEtiqueta_Botao(conteudo, "btnRemoverTodos", QStringLiteral("Remover Todos"));
    btnConfigurar = UrptEtiqueta_Botao(conteudo, "btnConfigurar", QStringLiteral("Configurar Etiqueta"));
    BtnPrint = UrptEtiqueta_Botao(conteudo, "BtnPrint", QStringLiteral("Imprimir"));
    btnSair = UrptEtiqueta_Botao(conteudo, "btnSair", QStringLiteral("Sair"));
    botoes->addWidget(BtnLocalizar);
    botoes->addWidget(btnAdicionarTodos);
    botoes->addWidget(btnRemoverTodos);
    botoes->addStretch(1);
    botoes->addWidget(btnConfigurar);
    botoes->addWidget(BtnPrint);
    botoes->addWidget(btnSair);
    v->addLayout(botoes);
    m_layout->addWidget(conteudo);

    connect(BtnLocalizar, &QPushButton::clicked, this,
            Protegido(this, "BtnLocalizarClick", [this] { BtnLocalizarClick(); }));
    connect(btnAdicionarTodos, &QPushButton::clicked, this,
            Protegido(this, "btnAdicionarTodosClick", [this] { btnAdicionarTodosClick(); }));
    connect(btnRemoverTodos, &QPushButton::clicked, this,
            Protegido(this, "btnRemoverTodosClick", [this] { btnRemoverTodosClick(); }));
    connect(btnConfigurar, &QPushButton::clicked, this,
            Protegido(this, "btnConfigurarClick", [this] { btnConfigurarClick(); }));
    connect(BtnPrint, &QPushButton::clicked, this, Protegido(this, "BtnPrintClick", [this] { BtnPrintClick(); }));
    connect(btnSair, &QPushButton::clicked, this, [this] { Fechar(); });
    connect(dbgProdutos, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        GuardHandler(this, "dbgProdutosDblClick", [this, i] {
            if (TDataSet *q = produtos(); q && i.isValid()) {
                q->SetRecNo(i.row() + 1);
            }
            AdicionarProduto();
        });
    });
    connect(cbGrupo, &QComboBox::currentIndexChanged, this, [this](int) {
        if (isVisible()) {
            GuardHandler(this, "cbGrupoChange", [this] { Filtrar(); });
        }
    });
    connect(cbSomenteAlterados, &QCheckBox::clicked, this,
            [this] { GuardHandler(this, "cbSomenteAlteradosClick", [this] { Filtrar(); }); });
}

TrptEtiqueta::~TrptEtiqueta() = default;

TDataSet *TrptEtiqueta::produtos() const
{
    return DM1 ? DM1->zqProdutos : nullptr;
}

TConexao &TrptEtiqueta::conexao() const
{
    TConexao *c = ConexaoCompartilhada();
    if (!c) {
        throw Exception(QStringLiteral("TrptEtiqueta: \rSem conexão com o banco de dados."));
    }
    return *c;
}

void TrptEtiqueta::FormShow()
{
    TConexao &c = conexao();
    {
        const QSignalBlocker b(cbGrupo);
        cbGrupo->SetItems(ListFromQuery(c.Db(), QStringLiteral("SELECT * FROM grupo_produtos ORDER BY descricao"),
                                        QStringLiteral("idGrupoProduto"), false, QStringLiteral("Todos"),
                                        QStringLiteral("descricao")));
        cbGrupo->setCurrentIndex(0);
    }
    bool ok = false;
    const int tipo = GetConfig(QStringLiteral("rptEtiqueta"), QStringLiteral("rgTipo"), 0, c).toString().toInt(&ok);
    rgTipo->SetItemIndex(ok && tipo >= 0 && tipo <= 1 ? tipo : 0);
    m_modeloProdutos->SetDataSet(produtos());
    Filtrar();
}

void TrptEtiqueta::Filtrar()
{
    TDataSet *q = produtos();
    if (!q) {
        return;
    }
    // The group's key and the day are parameters of the statement, never part of its text.
    QString condicao = QStringLiteral("p.status = 'A'");
    const QVariant grupo = cbGrupo->currentIndex() > 0 ? cbGrupo->GetCode() : QVariant();
    if (grupo.isValid() && grupo.toString() != QLatin1String("-1")) {
        condicao += QStringLiteral(" AND p.idGrupoProduto = :etqIdGrupoProduto");
        q->SetParam(QStringLiteral("etqIdGrupoProduto"), grupo.toString());
    }
    if (cbSomenteAlterados->isChecked()) {
        condicao += QStringLiteral(" AND p.dtAtualizacao > :etqDtAtualizacao");
        q->SetParam(QStringLiteral("etqDtAtualizacao"), UrptEtiqueta_UltimaAtualizacao(conexao()));
    }
    // Every product the condition names: the product list's page limit (a line after the query's
    // eight) is the list's own.
    if (q->SQL().size() > 8) {
        q->SetSQL(q->SQL().mid(0, 8));
    }
    if (AddSQLCondition(*q, condicao)) {
        q->First();
        sincronizarGrade();
    }
}

void TrptEtiqueta::sincronizarGrade()
{
    TDataSet *q = produtos();
    if (q && q->RecNo() > 0) {
        dbgProdutos->setCurrentIndex(m_modeloProdutos->index(q->RecNo() - 1, 0));
    }
}

bool TrptEtiqueta::linhaAtual(TItemEtiqueta &item) const
{
    TDataSet *q = produtos();
    if (!q || !q->Active() || q->IsEmpty()) {
        return false;
    }
    const auto texto = [q](const char *campo) {
        const TField *f = q->FindField(QString::fromLatin1(campo));
        return f ? f->AsString() : QString();
    };
    item = TItemEtiqueta();
    item.idProduto = q->FieldByName(QStringLiteral("idProduto"))->AsInt64();
    item.codBarras = texto("codBarras");
    item.nome = texto("nome");
    item.referencia = texto("referencia");
    item.descricao = texto("descricao").left(200);
    item.localizacao = texto("localizacao");
    const TField *v = q->FindField(QStringLiteral("valVenda"));
    item.valVenda = v && !v->IsNull() ? v->AsCurrency() : Currency();
    item.Qtde = 1;
    return !item.codBarras.isEmpty();
}

void TrptEtiqueta::AdicionarProduto()
{
    TDataSet *q = produtos();
    if (!q || !q->Active() || q->IsEmpty()) {
        return;
    }
    TItemEtiqueta item;
    if (!linhaAtual(item)) {
        ShowMessageBox(QStringLiteral("O produto selecionado não possui código de barras"), windowTitle(),
                       MsgFlags::Information);
        return;
    }
    fdmtProdutos->bInsert = true;
    fdmtProdutos->Adicionar(item);
    fdmtProdutos->bInsert = false;
}

void TrptEtiqueta::btnAdicionarTodosClick()
{
    fdmtProdutos->Limpar();
    TDataSet *q = produtos();
    if (!q || !q->Active()) {
        return;
    }
    fdmtProdutos->bInsert = true;
    try {
        for (q->First(); !q->Eof(); q->Next()) {
            TItemEtiqueta item;
            if (!linhaAtual(item)) {
                fdmtProdutos->bInsert = false;
                ShowMessageBox(QStringLiteral("O produto ") + QString::number(item.idProduto) +
                                   QStringLiteral(" não possui código de barras"),
                               windowTitle(), MsgFlags::Information);
                break;
            }
            fdmtProdutos->Adicionar(item);
        }
    } catch (...) {
        fdmtProdutos->bInsert = false;
        throw;
    }
    fdmtProdutos->bInsert = false;
    sincronizarGrade();
}

void TrptEtiqueta::btnRemoverTodosClick()
{
    fdmtProdutos->Limpar();
}

void TrptEtiqueta::RemoverProduto()
{
    if (fdmtProdutos->rowCount() == 0) {
        return;
    }
    if (ShowMessageBox(QStringLiteral("Deseja remover o produto?"), windowTitle(), MsgFlags::Question) ==
        MsgResult::No) {
        return;
    }
    const QModelIndex i = DBGridEx1->currentIndex();
    fdmtProdutos->Remover(i.isValid() ? i.row() : 0);
}

void TrptEtiqueta::BtnLocalizarClick()
{
    TDataSet *q = produtos();
    if (!q) {
        return;
    }
    TlstAuxiliar busca(this, conexao());
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de Produtos"));
    QStringList sql{QStringLiteral("SELECT"),
                    QStringLiteral("  p.idProduto AS \"Id. Produto\","),
                    QStringLiteral("  p.codBarras AS \"Cod. Barras\","),
                    QStringLiteral("  p.nome AS \"Nome\","),
                    QStringLiteral("  p.referencia AS \"Referência\","),
                    QStringLiteral("  g.descricao AS \"grupo\","),
                    QStringLiteral("  p.un AS \"Unid.\","),
                    QStringLiteral("  p.valVenda AS \"Preço\""),
                    QStringLiteral("FROM produtos p"),
                    QStringLiteral("LEFT JOIN grupo_produtos g ON g.idgrupoProduto = p.idgrupoProduto"),
                    QStringLiteral("WHERE p.status = 'A'")};
    const QVariant grupo = cbGrupo->currentIndex() > 0 ? cbGrupo->GetCode() : QVariant();
    bool ok = false;
    const qint64 idGrupo = grupo.toString().toLongLong(&ok);
    if (ok && idGrupo >= 0) {
        // A key read back as a number: no text of the user reaches the statement.
        sql << QStringLiteral("  AND p.idgrupoProduto = ") + QString::number(idGrupo);
    }
    sql << QStringLiteral("  AND (") << QStringLiteral("    p.idProduto LIKE \"%%\"")
        << QStringLiteral("    OR p.codBarras LIKE \"%%\"") << QStringLiteral("    OR p.nome LIKE \"%%\"")
        << QStringLiteral("    OR g.descricao LIKE \"%%\"") << QStringLiteral("    OR p.referencia LIKE \"%%\"")
        << QStringLiteral("    OR p.un LIKE \"%%\"") << QStringLiteral("    OR p.valVenda LIKE \"%%\"")
        << QStringLiteral("  )") << QStringLiteral("ORDER BY p.idProduto");
    busca.zrqAuxiliar->SetSQL(sql);
    const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
    if (r != QDialog::Accepted || !busca.zrqAuxiliar->Active() || busca.zrqAuxiliar->IsEmpty()) {
        return;
    }
    const TField *id = busca.zrqAuxiliar->FindField(QStringLiteral("Id. Produto"));
    if (!id || id->IsNull() || !q->Active()) {
        return;
    }
    const qint64 procurado = id->AsInt64();
    const int atual = q->RecNo();
    for (q->First(); !q->Eof(); q->Next()) {
        if (q->FieldByName(QStringLiteral("idProduto"))->AsInt64() == procurado) {
            sincronizarGrade();
            return;
        }
    }
    q->SetRecNo(atual);
    sincronizarGrade();
}

void TrptEtiqueta::btnConfigurarClick()
{
    MDI.CriaForm<TfrmConfigEtiqueta>();
    if (auto *f = MDI.FormCriado<TfrmConfigEtiqueta>()) {
        // The column list follows the stored count and stays open to change.
        f->SetConfiguracao(UrptEtiqueta_Grupo, -1);
    }
}

void TrptEtiqueta::BtnPrintClick()
{
    const QList<TItemEtiqueta> itens = fdmtProdutos->Itens();
    if (itens.isEmpty()) {
        ShowMessageBox(QStringLiteral("Nenhum produto foi adicionado a lista de impressão."), windowTitle(),
                       MsgFlags::Information);
        return;
    }
    TConexao &c = conexao();
    SetConfig(QStringLiteral("rptEtiqueta"), QStringLiteral("rgTipo"), rgTipo->ItemIndex(), true, c);
    if (rgTipo->ItemIndex() == 1) {
        UrptEtiqueta_Cursor cursor;
        MDI.CriaForm<TrptEtiquetaA4>();
        TrptEtiquetaA4 *a4 = MDI.FormCriado<TrptEtiquetaA4>();
        if (!a4) {
            return;
        }
        for (const TItemEtiqueta &item : itens) {
            for (int i = 0; i < item.Qtde; ++i) {
                TItemEtiqueta copia = item;
                copia.Qtde = 1;
                a4->fdmtProdutos << copia;
            }
        }
        SetConfig(UrptEtiqueta_Grupo, QStringLiteral("UltimaAtualizacao"), QDate::currentDate(), true, c);
        return;
    }
    TReturnBoolean r;
    {
        UrptEtiqueta_Cursor cursor;
        if (!m_janela) {
            m_janela = std::make_unique<TEtiquetasJanela>(c);
        }
        try {
            r = ImprimirEtiquetas(c, *m_janela, itens);
        } catch (const EAbort &) {
            throw;
        } catch (const Exception &e) {
            WriteErrorLog(QStringLiteral("TrptEtiqueta.BtnPrintClick: ") + e.message());
            r.HasError = true;
            r.Mensage = QStringLiteral("Não foi possível imprimir as etiquetas.\r") + UrptEtiqueta_Motivo(e.message());
        }
    }
    if (r.HasError) {
        ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
    }
}

bool TrptEtiqueta::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    switch (event->key()) {
    case Qt::Key_F3:
        Pressionar(BtnLocalizar);
        return true;
    case Qt::Key_Escape:
        // An editor of the copies open in the list takes its own Esc.
        if (focused && focused != DBGridEx1 && DBGridEx1->isAncestorOf(focused)) {
            return false;
        }
        Fechar();
        return true;
    case Qt::Key_Delete:
        if (focused == DBGridEx1) {
            Guard("DBGridEx1KeyDown", [this] { RemoverProduto(); });
            return true;
        }
        return false;
    default:
        return false;
    }
}

void TrptEtiqueta::FormClose()
{
    TDataSet *q = produtos();
    try {
        if (TConexao *c = ConexaoCompartilhada()) {
            // What the screen left written is kept; it reaches the server unless another
            // screen has work pending, which then commits it.
            TUnidadeTrabalho(*c).Confirmar();
        }
        if (q) {
            SQLRemoveWhere(*q, false);
            SQLRemoveOrder(*q);
        }
    } catch (const Exception &e) {
        if (!e.message().contains(QLatin1String("CLOSE"), Qt::CaseInsensitive)) {
            throw;
        }
    }
    m_modeloProdutos->SetDataSet(nullptr);
}
