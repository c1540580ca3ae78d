#include "registries/ui/UGrupoProdutos.h"

#include "core/Base64Pictures.h"
#include "core/CodedItems.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UDataSetModel.h"
#include "core/UFieldBinding.h"
#include "core/UMensagens.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "registries/UTransferenciaGrupo.h"
#include "registries/ui/UfchProdutos.h"
#include "registries/ui/UfrmGerencialProdutos.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QList<TColunaCatalogo> UGrupoProdutos_Colunas()
{
    return {{QStringLiteral("idgrupoProduto"), QStringLiteral("ID")},
            {QStringLiteral("Categoria"), QStringLiteral("Categoria")},
            {QStringLiteral("descricao"), QStringLiteral("Descrição")},
            {QStringLiteral("tipo"), QStringLiteral("Tipo")},
            {QStringLiteral("SubTipo"), QStringLiteral("Sub-tipo")}};
}

TDataSet *UGrupoProdutos_Query()
{
    return DM1 ? DM1->zqGrupoProdutos : nullptr;
}

const QStringList UGrupoProdutos_Tipos{QStringLiteral("[P] Produto"), QStringLiteral("[S] Serviço"),
                                       QStringLiteral("[G] Gás"), QStringLiteral("[V] Veículo"),
                                       QStringLiteral("[M] Medicamento")};

// The groups by description as coded entries, after `cabeca` when one is given.
QStringList UGrupoProdutos_Grupos(TConexao &c, const QString &cabeca)
{
    return ListFromQuery(c.Db(),
                         QStringLiteral("SELECT idgrupoProduto, descricao FROM grupo_produtos ORDER BY descricao"),
                         QStringLiteral("idgrupoProduto"), false, cabeca, QStringLiteral("descricao"));
}

QPushButton *UGrupoProdutos_Botao(QWidget *pai, const char *nome, const QString &caption)
{
    auto *b = new QPushButton(caption, pai);
    b->setObjectName(QString::fromLatin1(nome));
    return b;
}

} // namespace

QStringList SubtiposDoTipo(const QString &tipo)
{
    if (tipo == QLatin1String("S")) {
        return {QStringLiteral("[09] Serviços")};
    }
    return {QStringLiteral("[00] Mercadoria para Revenda"),
            QStringLiteral("[01] Matéria-Prima"),
            QStringLiteral("[02] Embalagem"),
            QStringLiteral("[03] Produto em Processo"),
            QStringLiteral("[04] Produto Acabado"),
            QStringLiteral("[05] Subproduto"),
            QStringLiteral("[06] Produto Intermediário"),
            QStringLiteral("[07] Material de Uso e Consumo"),
            QStringLiteral("[08] Ativo Imobilizado"),
            QStringLiteral("[09] Serviços"),
            QStringLiteral("[10] Outros insumos"),
            QStringLiteral("[99] Outros")};
}

// --- List --------------------------------------------------------------------------------------

TlstGrupoProdutos::TlstGrupoProdutos()
    : TlstCatalogo(QStringLiteral("Lista Grupo de Produtos"), UGrupoProdutos_Query(), QStringLiteral("grupo_produtos"),
                   QStringLiteral("idgrupoProduto"), UGrupoProdutos_Colunas())
{
    Ficha = TFormClass::Of<TfchGrupoProdutos>();
    m_colunasBusca = {{QStringLiteral("idgrupoProduto"), QStringLiteral("ID")},
                      {QStringLiteral("descricao"), QStringLiteral("Descrição")},
                      {QStringLiteral("tipo"), QStringLiteral("Tipo")},
                      {QStringLiteral("SubTipo"), QStringLiteral("Sub-tipo")}};
    btnAjuste = UGrupoProdutos_Botao(lcBotoes, "btnAjuste", QStringLiteral("Ajuste por grupo"));
    btnAjuste->setFixedHeight(29);
    if (auto *barra = qobject_cast<QHBoxLayout *>(lcBotoes->layout())) {
        barra->insertWidget(1, btnAjuste);
    }
    connect(btnAjuste, &QPushButton::clicked, this, &TlstGrupoProdutos::btnAjusteClick);
}

void TlstGrupoProdutos::btnAjusteClick()
{
    Guard("btnAjusteClick", [this] {
        TDataSet *q = ZQMestre();
        if (!q || !q->Connection() || !DM1) {
            return;
        }
        TfrmGerencialProdutos ajuste(this, *q->Connection(), DM1->zqProdutos);
        if (q->Active() && !q->IsEmpty()) {
            ajuste.FID = q->FieldByName(QStringLiteral("idgrupoProduto"))->AsString();
        }
        if (ExecutarModal) {
            ExecutarModal(ajuste);
        } else {
            ajuste.exec();
        }
    });
}

// --- Record ------------------------------------------------------------------------------------

TfchGrupoProdutos::TfchGrupoProdutos()
    : TfchCatalogo(QStringLiteral("Ficha Grupo de Produtos"), UGrupoProdutos_Query(), QStringLiteral("idgrupoProduto"))
{
    RotularCampos(ZQMestre(), UGrupoProdutos_Colunas());
    edtDescricao =
        AddDBEdit(QStringLiteral("edtDescricao"), QStringLiteral("Descrição"), QStringLiteral("descricao"), 2);
    cbTipo = new TComboBoxEx2(Campos);
    cbTipo->setObjectName(QStringLiteral("cbTipo"));
    cbTipo->SetAutoDrop(false);
    AddCampo(QStringLiteral("Tipo"), cbTipo);
    cbSubTipo = new TComboBoxEx2(Campos);
    cbSubTipo->setObjectName(QStringLiteral("cbSubTipo"));
    cbSubTipo->SetAutoDrop(false);
    AddCampo(QStringLiteral("Subtipo"), cbSubTipo, 2);
    edtComissao =
        AddDBEdit(QStringLiteral("edtComissao"), QStringLiteral("Comissão de Venda"), QStringLiteral("comissaoVenda"));
    edtComissao->SetMaxValue(999.99);
    cbFracionado = new TComboBoxEx2(Campos);
    cbFracionado->setObjectName(QStringLiteral("cbFracionado"));
    cbFracionado->SetAutoDrop(false);
    AddCampo(QStringLiteral("Fracionados"), cbFracionado);

    auto *categoria = new QWidget(Campos);
    auto *h = new QHBoxLayout(categoria);
    h->setContentsMargins(0, 0, 0, 0);
    edtCategoria = new TDBEditEx(categoria);
    edtCategoria->setObjectName(QStringLiteral("edtCategoria"));
    if (TDataSet *q = ZQMestre()) {
        edtCategoria->SetField(DataSetFieldBinding(q, QStringLiteral("Categoria")));
    }
    edtCategoria->SetReadOnlyEx(true);
    edtCategoria->setFocusPolicy(Qt::NoFocus);
    btnCategoria = UGrupoProdutos_Botao(categoria, "btnCategoria", QStringLiteral("..."));
    h->addWidget(edtCategoria, 1);
    h->addWidget(btnCategoria);
    AddCampo(QStringLiteral("Categoria"), categoria, 2);

    auto *imagem = new QWidget(Campos);
    auto *v = new QVBoxLayout(imagem);
    v->setContentsMargins(0, 0, 0, 0);
    imgGrupo = new QLabel(imagem);
    imgGrupo->setObjectName(QStringLiteral("imgGrupo"));
    imgGrupo->setFixedSize(120, 160);
    imgGrupo->setFrameShape(QFrame::Box);
    imgGrupo->setScaledContents(true);
    btnAdicionarFoto = UGrupoProdutos_Botao(imagem, "btnAdicionarFoto", QStringLiteral("Adicionar Foto 3 x 4"));
    btnRemoverFoto = UGrupoProdutos_Botao(imagem, "btnRemoverFoto", QStringLiteral("Remover Foto 3 x 4"));
    v->addWidget(imgGrupo);
    v->addWidget(btnAdicionarFoto);
    v->addWidget(btnRemoverFoto);
    AddCampo(QStringLiteral("Imagem"), imagem, 2);

    connect(cbTipo, &QComboBox::currentIndexChanged, this,
            [this] { Guard("cbTipoChange", [this] { RegraSubtipo(); }); });
    connect(btnCategoria, &QPushButton::clicked, this,
            [this] { Guard("btnCategoriaClick", [this] { btnCategoriaClick(); }); });
    connect(btnAdicionarFoto, &QPushButton::clicked, this,
            [this] { Guard("btnAdicionarFotoClick", [this] { btnAdicionarFotoClick(); }); });
    connect(btnRemoverFoto, &QPushButton::clicked, this,
            [this] { Guard("btnRemoverFotoClick", [this] { btnRemoverFotoClick(); }); });
}

void TfchGrupoProdutos::FormShow()
{
    TfchCatalogo::FormShow();
    const QSignalBlocker bloqueio(cbTipo);
    cbTipo->SetItems(UGrupoProdutos_Tipos);
    cbTipo->SetIndexByCode(Valor(QStringLiteral("tipo")), 0);
    RegraSubtipo();
    cbFracionado->SetItems({QStringLiteral("[S] Sim"), QStringLiteral("[N] Não")});
    cbFracionado->SetIndexByCode(Valor(QStringLiteral("tpFracionado")), 1);
    if (ZQMestre() && ZQMestre()->State() == TDataSetState::dsEdit) {
        MostrarImagem();
    }
}

void TfchGrupoProdutos::RegraSubtipo()
{
    // The entry shown before the rebuild, else the stored one.
    const QString antes = cbSubTipo->count() > 0 ? cbSubTipo->GetCode().toString() : Valor(QStringLiteral("SubTipo"));
    cbSubTipo->SetItems(SubtiposDoTipo(cbTipo->GetCode().toString()));
    cbSubTipo->SetIndexByCode(antes, 0);
}

void TfchGrupoProdutos::Gravar(const QString &campo, const QVariant &valor)
{
    TDataSet *q = ZQMestre();
    if (q && (q->State() == TDataSetState::dsEdit || q->State() == TDataSetState::dsInsert)) {
        q->FieldByName(campo)->SetValue(valor);
    }
}

bool TfchGrupoProdutos::Validar()
{
    Gravar(QStringLiteral("tipo"), cbTipo->GetCode().toString());
    Gravar(QStringLiteral("SubTipo"), cbSubTipo->GetCode().toString());
    Gravar(QStringLiteral("tpFracionado"), cbFracionado->GetCode().toString());
    if (Valor(QStringLiteral("descricao")).trimmed().isEmpty()) {
        return Recusar(QStringLiteral("Informe a descrição do grupo de produtos"), edtDescricao);
    }
    if (Valor(QStringLiteral("idCategoria")).isEmpty()) {
        return Recusar(QStringLiteral("Informe a categoria do grupo de produtos"), btnCategoria);
    }
    return true;
}

void TfchGrupoProdutos::btnCategoriaClick()
{
    TDataSet *q = ZQMestre();
    if (!q || !q->Connection()) {
        return;
    }
    TlstAuxiliar busca(this, *q->Connection());
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de Categorias"));
    busca.zrqAuxiliar->SetSQL(QStringList{
        QStringLiteral("SELECT idCategoria AS `ID`, descricao AS `Descrição`"), QStringLiteral("FROM categorias"),
        QStringLiteral("WHERE (idCategoria LIKE '%%' OR descricao LIKE '%%')"), QStringLiteral("ORDER BY descricao")});
    const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
    TDataSet *d = busca.zrqAuxiliar;
    if (r != QDialog::Accepted || !d->Active() || d->IsEmpty()) {
        return;
    }
    Gravar(QStringLiteral("idCategoria"), d->FieldByName(QStringLiteral("ID"))->Value());
    Gravar(QStringLiteral("Categoria"), d->FieldByName(QStringLiteral("Descrição"))->Value());
}

void TfchGrupoProdutos::MostrarImagem()
{
    TDataSet *q = ZQMestre();
    if (!q || !q->Connection()) {
        return;
    }
    const QImage img = LoadImageBase64(Valor(QStringLiteral("idgrupoProduto")), true, q->Connection()->Db());
    if (img.isNull()) {
        imgGrupo->clear();
    } else {
        imgGrupo->setPixmap(QPixmap::fromImage(img));
    }
}

void TfchGrupoProdutos::btnAdicionarFotoClick()
{
    TDataSet *q = ZQMestre();
    if (!q || !q->Connection() || !PodeAgir(btnAdicionarFoto)) {
        return;
    }
    if (AdicionarFotoCadastro(this, *q, Valor(QStringLiteral("idgrupoProduto")), true,
                              QStringLiteral("Salve o grupo antes de inserir uma imagem."), EscolherImagem)) {
        MostrarImagem();
    }
}

void TfchGrupoProdutos::btnRemoverFotoClick()
{
    TDataSet *q = ZQMestre();
    if (!q || !q->Connection() || !PodeAgir(btnRemoverFoto) || Valor(QStringLiteral("idgrupoProduto")).isEmpty()) {
        return;
    }
    DeleteImage(Valor(QStringLiteral("idgrupoProduto")), true, q->Connection()->Db());
    imgGrupo->clear();
}

// --- Transfer ----------------------------------------------------------------------------------

TfrmGrupoProdutos::TfrmGrupoProdutos()
{
    setObjectName(QStringLiteral("frmGrupoProdutos"));
    setWindowTitle(QStringLiteral("Transferência de Produtos"));
    auto *conteudo = new QWidget(this);
    auto *g = new QGridLayout(conteudo);
    layout()->addWidget(conteudo);

    cbGrupoOrigem = new TComboBoxEx2(conteudo);
    cbGrupoOrigem->setObjectName(QStringLiteral("cbGrupoOrigem"));
    cbGrupoOrigem->SetAutoDrop(false);
    edtBusca = new QLineEdit(conteudo);
    edtBusca->setObjectName(QStringLiteral("edtBusca"));
    edtBusca->setReadOnly(true);
    edtBusca->setFocusPolicy(Qt::NoFocus);
    grdProdutos = new TDBGridEx(conteudo);
    grdProdutos->setObjectName(QStringLiteral("grdProdutos"));
    PrepararGrade(grdProdutos);
    zqProdutos = new TDataSet(ConexaoCompartilhada(), this);
    zqProdutos->setObjectName(QStringLiteral("zqProdutos"));
    zqProdutos->ReadOnly = true;
    zqProdutos->SetSQL(QStringList{
        QStringLiteral("SELECT p.idProduto AS `ID`, p.idgrupoProduto AS `ID Grupo`, g.descricao AS `Grupo`,"
                       " p.nome AS `Nome`, p.referencia AS `Referência`, p.un AS `UN`, p.valCompra AS `Val. Compra`,"
                       " p.valVenda AS `Val. Venda`, p.descricao AS `Descrição`"),
        QStringLiteral("FROM produtos p LEFT JOIN grupo_produtos g ON g.idgrupoProduto = p.idgrupoProduto"),
        QStringLiteral("WHERE p.status = 'A' AND (p.idProduto LIKE :padrao OR p.idgrupoProduto LIKE :padrao"
                       " OR g.descricao LIKE :padrao OR p.nome LIKE :padrao OR p.descricao LIKE :padrao"
                       " OR p.referencia LIKE :padrao OR p.un LIKE :padrao OR p.valCompra LIKE :padrao"
                       " OR p.valVenda LIKE :padrao)"),
        QStringLiteral("AND (:grupo = 0 OR p.idgrupoProduto = :grupo)"), QStringLiteral("ORDER BY p.nome")});
    m_modelo = new TDataSetModel(zqProdutos, grdProdutos);
    grdProdutos->setModel(m_modelo);

    cbGrupoDestino = new TComboBoxEx2(conteudo);
    cbGrupoDestino->setObjectName(QStringLiteral("cbGrupoDestino"));
    cbGrupoDestino->SetAutoDrop(false);
    m_selecao = new QStandardItemModel(0, 2, this);
    m_selecao->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Nome")});
    grdSelecao = new QTableView(conteudo);
    grdSelecao->setObjectName(QStringLiteral("grdSelecao"));
    grdSelecao->setModel(m_selecao);
    PrepararGrade(grdSelecao);

    btnAdicionar = UGrupoProdutos_Botao(conteudo, "btnAdicionar", QStringLiteral("Adicionar"));
    btnAdicionarTodos = UGrupoProdutos_Botao(conteudo, "btnAdicionarTodos", QStringLiteral("Adicionar todos"));
    btnRemover = UGrupoProdutos_Botao(conteudo, "btnRemover", QStringLiteral("Remover"));
    btnRemoverTodos = UGrupoProdutos_Botao(conteudo, "btnRemoverTodos", QStringLiteral("Remover todos"));
    btnOk = UGrupoProdutos_Botao(conteudo, "btnOk", QStringLiteral("Ok"));
    btnSair = UGrupoProdutos_Botao(conteudo, "btnSair", QStringLiteral("Sair"));
    auto *acoes = new QVBoxLayout;
    for (QPushButton *b : {btnAdicionar, btnAdicionarTodos, btnRemover, btnRemoverTodos}) {
        acoes->addWidget(b);
    }
    acoes->addStretch(1);
    auto *fim = new QHBoxLayout;
    fim->addStretch(1);
    fim->addWidget(btnOk);
    fim->addWidget(btnSair);

    g->addWidget(new QLabel(QStringLiteral("Grupo:"), conteudo), 0, 0);
    g->addWidget(cbGrupoOrigem, 1, 0);
    g->addWidget(edtBusca, 2, 0);
    g->addWidget(grdProdutos, 3, 0);
    g->addLayout(acoes, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("Grupo:"), conteudo), 0, 2);
    g->addWidget(cbGrupoDestino, 1, 2);
    g->addWidget(grdSelecao, 3, 2);
    g->addLayout(fim, 4, 0, 1, 3);
    g->setColumnStretch(0, 3);
    g->setColumnStretch(2, 2);
    g->setRowStretch(3, 1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1500);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { Guard("Timer1Timer", [this] { Filtrar(); }); });
    connect(cbGrupoOrigem, &QComboBox::currentIndexChanged, this, [this] {
        if (isVisible()) {
            Guard("cbGrupoOrigemChange", [this] { Filtrar(); });
        }
    });
    const auto ligar = [this](QPushButton *b, const char *nome, std::function<void()> f) {
        connect(b, &QPushButton::clicked, this, [this, nome, f] { Guard(nome, f); });
    };
    ligar(btnAdicionar, "btnAdicionarClick", [this] { Adicionar(); });
    ligar(btnAdicionarTodos, "btnAdicionarTodosClick", [this] { AdicionarTodos(); });
    ligar(btnRemover, "btnRemoverClick", [this] { Remover(); });
    ligar(btnRemoverTodos, "btnRemoverTodosClick", [this] { RemoverTodos(); });
    ligar(btnOk, "btnOkClick", [this] { btnOkClick(); });
    ligar(btnSair, "btnSairClick", [this] { Fechar(); });
    connect(grdProdutos, &QAbstractItemView::doubleClicked, this,
            [this] { Guard("grdProdutosDblClick", [this] { Adicionar(); }); });

    // The same actions in the pop-up menus of the two grids.
    auto *menuProdutos = new QMenu(grdProdutos);
    connect(menuProdutos->addAction(QStringLiteral("Adicionar")), &QAction::triggered, btnAdicionar,
            &QPushButton::click);
    connect(menuProdutos->addAction(QStringLiteral("Adicionar todos")), &QAction::triggered, btnAdicionarTodos,
            &QPushButton::click);
    grdProdutos->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdProdutos, &QWidget::customContextMenuRequested, this,
            [this, menuProdutos](const QPoint &p) { menuProdutos->popup(grdProdutos->viewport()->mapToGlobal(p)); });
    auto *menuSelecao = new QMenu(grdSelecao);
    connect(menuSelecao->addAction(QStringLiteral("Remover")), &QAction::triggered, btnRemover, &QPushButton::click);
    connect(menuSelecao->addAction(QStringLiteral("Remover todos")), &QAction::triggered, btnRemoverTodos,
            &QPushButton::click);
    grdSelecao->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdSelecao, &QWidget::customContextMenuRequested, this,
            [this, menuSelecao](const QPoint &p) { menuSelecao->popup(grdSelecao->viewport()->mapToGlobal(p)); });
}

TfrmGrupoProdutos::~TfrmGrupoProdutos() = default;

void TfrmGrupoProdutos::FormShow()
{
    TConexao *c = ConexaoCompartilhada();
    if (!c) {
        return;
    }
    {
        const QSignalBlocker b1(cbGrupoOrigem);
        cbGrupoOrigem->SetItems(UGrupoProdutos_Grupos(*c, QStringLiteral("Todos")));
        cbGrupoOrigem->setCurrentIndex(0);
        cbGrupoDestino->SetItems(UGrupoProdutos_Grupos(*c, QString()));
        cbGrupoDestino->setCurrentIndex(-1);
    }
    Filtrar();
    grdProdutos->setFocus(Qt::OtherFocusReason);
}

void TfrmGrupoProdutos::Filtrar()
{
    Timer1->stop();
    m_ultimaBusca = edtBusca->text();
    const QVariant codigo = cbGrupoOrigem->currentIndex() > 0 ? cbGrupoOrigem->GetCode() : QVariant();
    zqProdutos->Close();
    zqProdutos->SetParam(QStringLiteral("padrao"), PadraoPalavras(edtBusca->text()));
    zqProdutos->SetParam(QStringLiteral("grupo"), codigo.isValid() ? codigo.toString().toInt() : 0);
    zqProdutos->Open();
    m_modelo->SetDataSet(zqProdutos);
    if (!zqProdutos->IsEmpty()) {
        grdProdutos->setCurrentIndex(m_modelo->index(0, 0));
    }
}

void TfrmGrupoProdutos::AdicionarLinha(int linha)
{
    const QVariant id = zqProdutos->RowValue(linha, zqProdutos->FieldByName(QStringLiteral("ID")));
    for (int i = 0; i < m_selecao->rowCount(); ++i) {
        if (m_selecao->item(i, 0)->text() == id.toString()) {
            return;
        }
    }
    const QVariant nome = zqProdutos->RowValue(linha, zqProdutos->FieldByName(QStringLiteral("Nome")));
    m_selecao->appendRow({new QStandardItem(id.toString()), new QStandardItem(nome.toString())});
}

void TfrmGrupoProdutos::Adicionar()
{
    const int linha = grdProdutos->currentIndex().row();
    if (zqProdutos->Active() && linha >= 0 && linha < zqProdutos->RecordCount()) {
        AdicionarLinha(linha);
    }
    grdProdutos->setFocus(Qt::OtherFocusReason);
}

void TfrmGrupoProdutos::AdicionarTodos()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_selecao->removeRows(0, m_selecao->rowCount());
    for (int i = 0; zqProdutos->Active() && i < zqProdutos->RecordCount(); ++i) {
        AdicionarLinha(i);
    }
    QApplication::restoreOverrideCursor();
    grdProdutos->setFocus(Qt::OtherFocusReason);
}

void TfrmGrupoProdutos::Remover()
{
    const int linha = grdSelecao->currentIndex().row();
    if (linha >= 0 && linha < m_selecao->rowCount()) {
        m_selecao->removeRow(linha);
    }
    grdProdutos->setFocus(Qt::OtherFocusReason);
}

void TfrmGrupoProdutos::RemoverTodos()
{
    m_selecao->removeRows(0, m_selecao->rowCount());
    grdProdutos->setFocus(Qt::OtherFocusReason);
}

QList<qint64> TfrmGrupoProdutos::Selecionados() const
{
    QList<qint64> ids;
    for (int i = 0; i < m_selecao->rowCount(); ++i) {
        ids << m_selecao->item(i, 0)->text().toLongLong();
    }
    return ids;
}

void TfrmGrupoProdutos::btnOkClick()
{
    if (cbGrupoDestino->currentIndex() < 0) {
        ShowMessageBox(QStringLiteral("Selecione o grupo de produto de destino."), windowTitle(), MsgFlags::Error);
        return;
    }
    if (m_selecao->rowCount() == 0) {
        ShowMessageBox(QStringLiteral("Selecione um produto."), windowTitle(), MsgFlags::Error);
        return;
    }
    if (ShowMessageBox(QStringLiteral("Deseja Transferir todos os produtos selecionados para o grupo \r") +
                           cbGrupoDestino->currentText() + QLatin1Char('?'),
                       windowTitle(), MsgFlags::Question) != MsgResult::Yes) {
        return;
    }
    TConexao *c = ConexaoCompartilhada();
    if (!c) {
        return;
    }
    const QList<qint64> ids = Selecionados();
    const int destino = cbGrupoDestino->GetCode().toString().toInt();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setEnabled(false);
    struct Restaurar
    {
        TfrmGrupoProdutos *tela;
        ~Restaurar()
        {
            tela->setEnabled(true);
            QApplication::restoreOverrideCursor();
        }
    };
    bool gravado = false;
    try {
        const Restaurar restaurar{this};
        // Every update of the transfer and its one commit, or none of them: a failure undoes
        // what the transfer wrote and the whole selection stays for another try.
        gravado = ExecutarGravacao(
            c,
            [&] {
                TransferirProdutosGrupo(*c, ids, destino);
                return true;
            },
            [] {});
    } catch (const std::exception &e) {
        ShowMessageBox(QStringLiteral("Erro ao Transferir produtos.\r") + QString::fromUtf8(e.what()), windowTitle(),
                       MsgFlags::Error);
        return;
    }
    if (!gravado) {
        return;
    }
    m_selecao->removeRows(0, m_selecao->rowCount());
    if (DM1 && DM1->zqProdutos && DM1->zqProdutos->Active()) {
        DM1->zqProdutos->Refresh();
    }
    Filtrar();
    ShowMessageBox(QStringLiteral("Transferência concluida com sucesso."), windowTitle(), MsgFlags::Information);
}

bool TfrmGrupoProdutos::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    Q_UNUSED(focused);
    if (event->key() == Qt::Key_Escape) {
        Fechar();
        return true;
    }
    return false;
}

bool TfrmGrupoProdutos::eventFilter(QObject *watched, QEvent *event)
{
    // The base watches every key of the program (its key preview): the grid's keys arrive here.
    if (watched == grdProdutos && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Left || k->key() == Qt::Key_Right) {
            QScrollBar *barra = grdProdutos->horizontalScrollBar();
            barra->setValue(barra->value() + (k->key() == Qt::Key_Left ? -1 : 1) * barra->singleStep());
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (edtBusca->text() != m_ultimaBusca) {
                Guard("grdProdutosKeyPress", [this] { Filtrar(); });
            }
            return true;
        }
        if (k->key() == Qt::Key_Tab) {
            return TBaseForm::eventFilter(watched, event);
        }
        if (k->key() == Qt::Key_Backspace) {
            Timer1->stop();
            QString t = edtBusca->text();
            t.chop(1);
            edtBusca->setText(t);
            Timer1->start();
            return true;
        }
        const QString texto = k->text();
        if (!texto.isEmpty() && texto.at(0).isPrint() && !(k->modifiers() & Qt::ControlModifier)) {
            Timer1->stop();
            edtBusca->setText(edtBusca->text() + texto);
            Timer1->start();
            return true;
        }
    }
    return TBaseForm::eventFilter(watched, event);
}
