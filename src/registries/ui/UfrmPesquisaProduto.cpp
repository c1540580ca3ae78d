/*
 * Searches products page by page and works out sale figures for the current one. Characters typed
 * on the grid build the search text and restart a timer; when it fires, Timer1Timer builds the
 * statement, reads the first page and calculates. Scrolling to the end reads the list again with a
 * higher limit. Leaving a figure field goes through Saida, which fills its counterpart, checks the
 * plan's limit and calls Calcular, whose result in Figuras is the base of the next conversion. The
 * connection must be set before Execute, which loads the lists and settings and runs the first
 * search.
 */
#include "registries/ui/UfrmPesquisaProduto.h"

#include "core/Base64Pictures.h"
#include "core/CodedItems.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConfiguracoes.h"
#include "core/UDataSet.h"
#include "core/UDataSetModel.h"
#include "core/UMensagens.h"
#include "core/UValidacao.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/UMDI.h"
#include "core/ui/UlstAuxiliar.h"
#include "registries/ui/UfrmVisualizarImagem.h"
#include "shell/UVariaveisGlobais.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Saved settings are found under this exact spelling; another text would leave those already
// stored unread.
const QString UfrmPesquisaProduto_Grupo = QStringLiteral("Concultas");

// A read-only field takes no focus, so Tab and the mouse pass over it.
QLineEdit *UfrmPesquisaProduto_Campo(QWidget *pai, const char *nome, bool leitura)
{
    auto *e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(leitura);
    if (leitura) {
        e->setFocusPolicy(Qt::NoFocus);
    }
    return e;
}

// The hourglass for one calculation, restored however it ends.
struct UfrmPesquisaProduto_Ampulheta
{
    // Qt stacks override cursors, so each set needs its own restore, also on the early returns of
    // Calcular.
    UfrmPesquisaProduto_Ampulheta() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~UfrmPesquisaProduto_Ampulheta() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// Builds the widgets and the signals without touching the database: the datasets and the model
// start with no connection or data, and Execute and Pesquisar supply them.
TfrmPesquisaProduto::TfrmPesquisaProduto()
{
    setObjectName(QStringLiteral("frmPesquisaProduto"));
    setWindowTitle(QStringLiteral("Pesquisa de Produtos"));
    auto *conteudo = new QWidget(this);
    auto *v = new QVBoxLayout(conteudo);
    v->setContentsMargins(0, 0, 0, 0);
    layout()->addWidget(conteudo);

    edtConsulta = UfrmPesquisaProduto_Campo(conteudo, "edtConsulta", true);
    // Nothing is typed here directly: TeclaGrade writes the text while the focus stays on the
    // grid.
    edtConsulta->setEnabled(false);
    v->addWidget(edtConsulta);

    zqPesquisa = new TDataSet(nullptr, this);
    zqPesquisa->setObjectName(QStringLiteral("zqPesquisa"));
    zqPesquisa->ReadOnly = true;
    zqPlano = new TDataSet(nullptr, this);
    zqPlano->setObjectName(QStringLiteral("zqPlano"));
    zqPlano->ReadOnly = true;
    zqPlano->SetSQL(QStringLiteral("SELECT * FROM plano_vendas WHERE idPlanoVenda = :idPlanoVenda"));
    cxGrid1 = new TDBGridEx(conteudo);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    PrepararGrade(cxGrid1);
    m_modelo = new TDataSetModel(nullptr, cxGrid1);
    // setModel gives the grid a new selection model, so it must come before the connection to
    // currentRowChanged below. Later searches swap the dataset inside this model; another setModel
    // would lose that connection.
    cxGrid1->setModel(m_modelo);
    connect(cxGrid1->verticalScrollBar(), &QScrollBar::valueChanged, this, &TfrmPesquisaProduto::rolagem);
    v->addWidget(cxGrid1, 1);

    auto *painel = new QWidget(conteudo);
    auto *g = new QGridLayout(painel);
    v->addWidget(painel);
    lblProduto = new QLabel(painel);
    lblProduto->setObjectName(QStringLiteral("lblProduto"));
    QFont negrito = lblProduto->font();
    negrito.setBold(true);
    lblProduto->setFont(negrito);
    lblPreco = new QLabel(painel);
    lblPreco->setObjectName(QStringLiteral("lblPreco"));
    lblPreco->setFont(negrito);
    g->addWidget(lblProduto, 0, 0, 1, 6);
    g->addWidget(lblPreco, 0, 6, 1, 2);

    cbPlanoVendas = new TComboBoxEx2(painel);
    cbPlanoVendas->setObjectName(QStringLiteral("cbPlanoVendas"));
    cbPlanoVendas->SetAutoDrop(false);
    cbTabelaPreco = new TComboBoxEx2(painel);
    cbTabelaPreco->setObjectName(QStringLiteral("cbTabelaPreco"));
    cbTabelaPreco->SetAutoDrop(false);
    edtQtde = UfrmPesquisaProduto_Campo(painel, "edtQtde", false);
    edtQtde->setText(QStringLiteral("1"));
    edtDesc = UfrmPesquisaProduto_Campo(painel, "edtDesc", false);
    edtpDesc = UfrmPesquisaProduto_Campo(painel, "edtpDesc", false);
    edtAcresc = UfrmPesquisaProduto_Campo(painel, "edtAcresc", false);
    edtpAcresc = UfrmPesquisaProduto_Campo(painel, "edtpAcresc", false);
    edtEnt = UfrmPesquisaProduto_Campo(painel, "edtEnt", false);
    edtpEnt = UfrmPesquisaProduto_Campo(painel, "edtpEnt", false);
    for (QLineEdit *e : {edtDesc, edtpDesc, edtAcresc, edtpAcresc, edtEnt, edtpEnt}) {
        e->setText(QStringLiteral("0"));
    }
    edtEntrMin = UfrmPesquisaProduto_Campo(painel, "edtEntrMin", true);
    edtDescMax = UfrmPesquisaProduto_Campo(painel, "edtDescMax", true);
    edtAcresMax = UfrmPesquisaProduto_Campo(painel, "edtAcresMax", true);
    editqtdeParcelas = UfrmPesquisaProduto_Campo(painel, "editqtdeParcelas", true);
    edtValParcela = UfrmPesquisaProduto_Campo(painel, "edtValParcela", true);
    edtCustoTotal = UfrmPesquisaProduto_Campo(painel, "edtCustoTotal", true);
    edtTotalGeral = UfrmPesquisaProduto_Campo(painel, "edtTotalGeral", true);
    // eventFilter applies the typing rule and the calculation on leaving to the fields in this
    // list. A new field for input must be added here and, unless it stands alone like edtQtde, to
    // the pairs in Saida.
    m_campos = {edtQtde, edtDesc, edtpDesc, edtAcresc, edtpAcresc, edtEnt, edtpEnt};

    // Puts the caption in `coluna` and the field in the next one. The caption of edtCustoTotal is
    // kept, because Execute hides it together with its field.
    const auto por = [&](int linha, int coluna, const QString &caption, QWidget *w) {
        auto *l = new QLabel(caption, painel);
        if (w->objectName() == QLatin1String("edtCustoTotal")) {
            lblCustoTotal = l;
            l->setObjectName(QStringLiteral("lblCustoTotal"));
        }
        g->addWidget(l, linha, coluna);
        g->addWidget(w, linha, coluna + 1);
    };
    por(1, 0, QStringLiteral("Pla. Vendas:"), cbPlanoVendas);
    g->addWidget(cbTabelaPreco, 1, 2, 1, 2);
    por(1, 4, QStringLiteral("Qtde:"), edtQtde);
    por(2, 0, QStringLiteral("D. $:"), edtDesc);
    por(2, 2, QStringLiteral("D. %:"), edtpDesc);
    por(2, 4, QStringLiteral("D. Máx.%:"), edtDescMax);
    por(3, 0, QStringLiteral("A. $:"), edtAcresc);
    por(3, 2, QStringLiteral("A. %:"), edtpAcresc);
    por(3, 4, QStringLiteral("A. Máx.%:"), edtAcresMax);
    por(4, 0, QStringLiteral("Ent. $:"), edtEnt);
    por(4, 2, QStringLiteral("Ent. %:"), edtpEnt);
    por(4, 4, QStringLiteral("Ent. Min%:"), edtEntrMin);
    por(5, 0, QStringLiteral("Q. Parc:"), editqtdeParcelas);
    por(5, 2, QStringLiteral("Val. Parc:"), edtValParcela);
    por(5, 4, QStringLiteral("Valor Total:"), edtTotalGeral);
    por(6, 0, QStringLiteral("Custo Total"), edtCustoTotal);

    Image1 = new QLabel(painel);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(120, 120);
    Image1->setScaledContents(true);
    g->addWidget(Image1, 1, 8, 5, 1);
    cbImagem = new QCheckBox(QStringLiteral("Visualizar Imagem"), painel);
    cbImagem->setObjectName(QStringLiteral("cbImagem"));
    cbConsulta = new QCheckBox(QStringLiteral("Armazenar Consulta"), painel);
    cbConsulta->setObjectName(QStringLiteral("cbConsulta"));
    BtnSair = new QPushButton(QStringLiteral("Sair"), painel);
    BtnSair->setObjectName(QStringLiteral("BtnSair"));
    g->addWidget(cbImagem, 6, 8);
    g->addWidget(cbConsulta, 6, 2, 1, 2);
    g->addWidget(BtnSair, 6, 6);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Each key restarts this single shot, so the query runs once typing has paused for 1.5 seconds
    // and not at every letter.
    Timer1->setInterval(1500);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { Guard("Timer1Timer", [this] { Timer1Timer(); }); });
    connect(cbPlanoVendas, &QComboBox::currentIndexChanged, this, [this] {
        // Execute fills the box and moves its index, which fires this signal too; the flag keeps
        // those changes from calculating before everything is loaded.
        if (m_executado) {
            Guard("cbPlanoVendasChange", [this] {
                LimparValores();
                Calcular();
            });
        }
    });
    connect(cbTabelaPreco, &QComboBox::currentIndexChanged, this, [this] {
        if (m_executado) {
            Guard("cbTabelaPrecoChange", [this] {
                // The first entry, "- Padrão", and an empty selection stand for table 0. The price
                // comes from the query, so another table needs a new search and not just a new
                // calculation.
                idTabela = cbTabelaPreco->currentIndex() <= 0 ? 0 : cbTabelaPreco->GetCode().toString().toInt();
                Timer1Timer();
            });
        }
    });
    // The clicked signal comes from the user and not from setChecked, so Execute can tick the box
    // without writing the setting back.
    connect(cbImagem, &QCheckBox::clicked, this, [this](bool marcado) {
        Guard("cbImagemClick", [this, marcado] {
            Image1->setCursor(marcado ? Qt::PointingHandCursor : Qt::ArrowCursor);
            ExibirImagem();
            if (fConector) {
                SetCfgBool(*fConector, Cfg::InfoGeral_ImagemPesquisaProduto, marcado, true);
            }
        });
    });
    // Saved under the same name that Execute reads, so the choice is kept apart for each name
    // NomeConsulta gives.
    connect(cbConsulta, &QCheckBox::clicked, this, [this](bool marcado) {
        Guard("cbConsultaClick", [this, marcado] {
            if (fConector) {
                SetConfig(UfrmPesquisaProduto_Grupo, NomeConsulta(), marcado, true, *fConector);
            }
        });
    });
    connect(BtnSair, &QPushButton::clicked, this, [this] {
        // The flag is up while the window closes, so closeEvent lets it go even when the list is
        // empty.
        m_saindo = true;
        Fechar();
        m_saindo = false;
    });
    // The grid's rows: the cursor, the picture and the figures follow the current one.
    connect(cxGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &atual) {
        Guard("cxGrid1AfterScroll", [this, atual] {
            // Model rows count from 0 and dataset records from 1, so row 4 is record 5. The bound
            // stops an index beyond the rows now read from moving the cursor.
            if (atual.isValid() && atual.row() < zqPesquisa->RecordCount()) {
                zqPesquisa->SetRecNo(atual.row() + 1);
            }
            ExibirImagem();
            Calcular();
        });
    });
}

TfrmPesquisaProduto::~TfrmPesquisaProduto()
{
    // The grid scrolls while the window's children go: that must not reach a window half gone.
    disconnect(cxGrid1->verticalScrollBar(), nullptr, this, nullptr);
}

// The name is derived from the owner's object name, the operator and the title. It serves both as
// the settings key and as the object name of the remembered search, so the two must keep using
// this method. DonoConsultas decides the owner when it is set, otherwise the window around the MDI
// parent does.
QString TfrmPesquisaProduto::NomeConsulta() const
{
    const QObject *dono = DonoConsultas ? DonoConsultas() : nullptr;
    if (!dono && MDI.FormPai()) {
        dono = MDI.FormPai()->window();
    }
    return NomeConsultaPesquisa(dono ? dono->objectName() : QString(), IdOperador ? IdOperador() : IdOperadorLogado,
                                windowTitle());
}

// Loads plans, tables and settings, then runs the first search. Without a connection it does
// nothing. The order matters: the boxes are filled with m_executado down, and the remembered text
// is put back before the search that uses it.
void TfrmPesquisaProduto::Execute()
{
    if (!fConector) {
        return;
    }
    m_executado = false;
    TConexao &c = *fConector;
    FSQL.clear();
    zqPesquisa->SetConnection(fConector);
    zqPlano->SetConnection(fConector);
    cbPlanoVendas->SetItems(ListFromQuery(c.Db(), QStringLiteral("SELECT * FROM plano_vendas ORDER BY idPlanoVenda"),
                                          QStringLiteral("idPlanoVenda"), false, QString(), QStringLiteral("nome")));
    // With no plans the index is -1, and PlanoContas then leaves no plan, so nothing is
    // calculated.
    cbPlanoVendas->setCurrentIndex(cbPlanoVendas->count() > 0 ? 0 : -1);
    QStringList tabelas{QStringLiteral("- Padrão")};
    tabelas << ListFromQuery(c.Db(),
                             QStringLiteral("SELECT idTabelaPreco, nome FROM tabela_precos WHERE status = 'A'"
                                            " ORDER BY idTabelaPreco"),
                             QStringLiteral("idTabelaPreco"), false, QString(), QStringLiteral("nome"));
    cbTabelaPreco->SetItems(tabelas);
    const QString padrao = CfgText(c, Cfg::InfoGeral_idPrecoPadraoVenda);
    cbTabelaPreco->setCurrentIndex(IndexOfBracketCode(tabelas, padrao, 0, false));
    bool ok = false;
    // The box's own handler is held back here, so the table is taken from the setting itself; a
    // setting that is no number means table 0.
    idTabela = padrao.toInt(&ok);
    if (!ok) {
        idTabela = 0;
    }
    cbImagem->setChecked(CfgBool(c, Cfg::InfoGeral_ImagemPesquisaProduto));
    Image1->setCursor(cbImagem->isChecked() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    cxGrid1->setFocus(Qt::OtherFocusReason);
    // The setting works in reverse: 0 shows the cost and any other value hides it, caption and
    // field together.
    const bool custo = CfgInt(c, Cfg::InfoGeral_MostrarPrecoCusto) == 0;
    lblCustoTotal->setVisible(custo);
    edtCustoTotal->setVisible(custo);
    bEmBranco = CfgBool(c, Cfg::InfoGeral_OtimizarListaProdutos);
    // From here on, a change in either box searches or calculates.
    m_executado = true;

    QObject *dono = DonoConsultas ? DonoConsultas() : nullptr;
    if (!dono && MDI.FormPai()) {
        dono = MDI.FormPai()->window();
    }
    const QString nome = NomeConsulta();
    // The remembered search is a direct child of the owner, not of this window, so it is still
    // there at the next opening. Without an owner it is created under this window and goes with
    // it.
    m_consulta = dono ? dono->findChild<TConsulta *>(nome, Qt::FindDirectChildrenOnly) : nullptr;
    if (!m_consulta) {
        m_consulta = new TConsulta(dono ? dono : this);
        m_consulta->setObjectName(nome);
        Timer1Timer();
        return;
    }
    if (GetConfig(UfrmPesquisaProduto_Grupo, nome, false, c)
            .toString()
            .compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        cbConsulta->setChecked(true);
        // The text must be in place before the search, because Pesquisar copies the field back
        // into the remembered search. The product is looked for afterwards, once there are rows;
        // its key survives the search because closeEvent is where it is written.
        edtConsulta->setText(m_consulta->Texto);
        Timer1Timer();
        IrParaProduto(QString::fromUtf8(m_consulta->Posicao));
        return;
    }
    Timer1Timer();
}

// Sets a statement without candidates; with a connection, abrir replaces it by one built from the
// products found for the typed text.
void TfrmPesquisaProduto::MontarSQL(int idTabelaPreco)
{
    FSQL = MontarSQLPesquisaProduto();
    idTabela = idTabelaPreco;
}

// Starts a search from the first page. sFiltro keeps the text that was really searched, which
// CarregarMais needs for reading further and TeclaGrade for telling whether the field has changed
// since.
void TfrmPesquisaProduto::Pesquisar()
{
    sFiltro = edtConsulta->text();
    // Back to one page; otherwise a new search would inherit the limit that CarregarMais raised
    // for the previous one.
    m_limite = LinhasPorPagina;
    abrir();
    m_modelo->SetDataSet(zqPesquisa);
    if (!zqPesquisa->IsEmpty()) {
        cxGrid1->setCurrentIndex(m_modelo->index(0, 0));
        zqPesquisa->SetRecNo(1);
    }
    if (m_consulta) {
        m_consulta->Texto = sFiltro;
    }
    ExibirImagem();
}

// Shared by a new search and by the reading of more rows. It reads from the first row up to
// m_limite each time, so the caller sets the limit beforehand and hands the dataset to the model
// afterwards.
void TfrmPesquisaProduto::abrir()
{
    const TPadraoPesquisa p = PadraoPesquisa(sFiltro, bEmBranco);
    // The products the page can hold, found through their texts' suffixes where the typed words
    // allow it; the statement still holds each one to the whole pattern.
    if (fConector) {
        const TCandidatosPesquisa candidatos = CandidatosPesquisaProduto(*fConector, sFiltro, bEmBranco, m_limite);
        // FSQL carries no LIMIT; the clause is added to a copy when the statement is set, so it
        // cannot pile up from one reading to the next.
        FSQL = MontarSQLPesquisaProduto(&candidatos);
    }
    // The statement's order ends in the key, so a page read again holds the same rows first.
    zqPesquisa->SetSQL(QStringList(FSQL) << QStringLiteral("LIMIT ") + QString::number(m_limite));
    zqPesquisa->SetParam(QStringLiteral("padrao"), p.Padrao);
    zqPesquisa->SetParam(QStringLiteral("idTabela"), idTabela);
    zqPesquisa->SetParam(QStringLiteral("pesquisar"), p.Pesquisar ? 1 : 0);
    zqPesquisa->Open();
    // A full page means that more rows may follow: with a limit of 100, reading 100 keeps this
    // true and reading 99 ends it. When exactly 100 exist, one more reading finds nothing new and
    // clears it.
    m_maisLinhas = zqPesquisa->RecordCount() >= m_limite;
    // Hidden from the grid but still needed in the query: Calcular reads the name and ProdutoAtual
    // the key.
    for (const char *oculto : {"Produto", "idProduto"}) {
        if (TField *f = zqPesquisa->FindField(QString::fromLatin1(oculto))) {
            f->Visible = false;
        }
    }
    if (TField *f = zqPesquisa->FindField(QStringLiteral("grupo"))) {
        f->SetDisplayLabel(QStringLiteral("Grupo Produtos"));
    }
    if (TField *f = zqPesquisa->FindField(QStringLiteral("estoque"))) {
        f->SetDisplayLabel(QStringLiteral("Estoque"));
    }
}

// Raises the limit, reads the list again and puts the current record and the scroll position back.
// The result is true when rows were gained, and the loop in IrParaProduto relies on that to end.
bool TfrmPesquisaProduto::CarregarMais(int linhas)
{
    if (!m_maisLinhas || m_carregando || !zqPesquisa->Active()) {
        return false;
    }
    // Handing the dataset to the model can move the scroll bar, which would come back here through
    // rolagem. The flag stops that, and the local struct lowers it even when the query throws.
    m_carregando = true;
    struct Fim
    {
        bool &flag;
        ~Fim() { flag = false; }
    } fim{m_carregando};
    const int recNo = zqPesquisa->RecNo();
    const int antes = zqPesquisa->RecordCount();
    QScrollBar *barra = cxGrid1->verticalScrollBar();
    const int valor = barra->value();
    // At least one row is added, so a call with 0 still asks for more. A limit of 100 with 50 more
    // rereads 150 rows.
    m_limite += std::max(linhas, 1);
    abrir();
    m_modelo->SetDataSet(zqPesquisa);
    // The same record number is the same product, because the rows already read come first again;
    // the bound covers a list that has become shorter.
    if (recNo >= 1 && recNo <= zqPesquisa->RecordCount()) {
        zqPesquisa->SetRecNo(recNo);
        cxGrid1->setCurrentIndex(m_modelo->index(recNo - 1, 0));
    }
    barra->setValue(valor);
    return zqPesquisa->RecordCount() > antes;
}

// A maximum of 0 means that everything fits in the grid, so being at the end says nothing there.
void TfrmPesquisaProduto::rolagem(int valor)
{
    const QScrollBar *barra = cxGrid1->verticalScrollBar();
    if (!m_maisLinhas || m_carregando || barra->maximum() <= 0 || valor < barra->maximum()) {
        return;
    }
    // Once the scroll that reached the end has been handled, and only if the window is still there.
    QTimer::singleShot(0, this, [this] {
        // The bar is asked again because it may have moved between the signal and this deferred
        // call.
        const QScrollBar *b = cxGrid1->verticalScrollBar();
        if (b->maximum() > 0 && b->value() >= b->maximum()) {
            Guard("CarregarMais", [this] { CarregarMais(); });
        }
    });
}

// The one way into a new search, called by the timer and directly by Execute, the price table box
// and Enter. Stopping the timer cancels a pending shot, so a direct call is not followed by a
// second search for the same text.
void TfrmPesquisaProduto::Timer1Timer()
{
    MontarSQL(idTabela);
    Pesquisar();
    Timer1->stop();
    Calcular();
}

// An empty text stands for no product; IrParaProduto ignores it, so closing without a product
// restores no position.
QString TfrmPesquisaProduto::ProdutoAtual() const
{
    if (!zqPesquisa->Active() || zqPesquisa->IsEmpty()) {
        return {};
    }
    return zqPesquisa->FieldByName(QStringLiteral("idProduto"))->AsString();
}

// Looks through the rows read and, while the product is missing, doubles them: 100, then 200, then
// 400. It stops when a reading adds nothing, and the grid then stays on the row it had.
void TfrmPesquisaProduto::IrParaProduto(const QString &idProduto)
{
    const TField *f = zqPesquisa->Active() ? zqPesquisa->FindField(QStringLiteral("idProduto")) : nullptr;
    if (!f || idProduto.isEmpty()) {
        return;
    }
    // A row past the rows read is read up to, as many rows more each time as are read.
    do {
        for (int i = 0; i < zqPesquisa->RecordCount(); ++i) {
            // RowValue counts rows from 0 while SetRecNo counts from 1.
            if (zqPesquisa->RowValue(i, f).toString() == idProduto) {
                zqPesquisa->SetRecNo(i + 1);
                cxGrid1->setCurrentIndex(m_modelo->index(i, 0));
                return;
            }
        }
    } while (CarregarMais(zqPesquisa->RecordCount()));
}

// Reads the chosen plan again on each call. Plano is emptied first, so whichever way this stops
// early, Lido is false and Calcular does not work with the limits of an earlier plan.
void TfrmPesquisaProduto::PlanoContas()
{
    Plano = TPlanoPesquisa();
    if (!fConector || cbPlanoVendas->currentIndex() < 0) {
        return;
    }
    try {
        zqPlano->Close();
        zqPlano->SetParam(QStringLiteral("idPlanoVenda"), cbPlanoVendas->GetCode().toString().toInt());
        zqPlano->Open();
        if (zqPlano->IsEmpty()) {
            return;
        }
        Plano.EntradaMin = zqPlano->FieldByName(QStringLiteral("entradaMin"))->AsCurrency();
        Plano.DescontoMax = zqPlano->FieldByName(QStringLiteral("descontoMax"))->AsCurrency();
        Plano.AcrescimoMax = zqPlano->FieldByName(QStringLiteral("acrescimoMax"))->AsCurrency();
        Plano.Intervalo = zqPlano->FieldByName(QStringLiteral("intervalo"))->AsString();
        // Set last, once every value has been read.
        Plano.Lido = true;
    } catch (const std::exception &) {
        // A failed read leaves no plan: the calculation that follows stops without a word.
        Plano = TPlanoPesquisa();
    }
}

int TfrmPesquisaProduto::GetQtdeParcelas() const
{
    // The scope operator picks the free function; the bare name would mean this member.
    return ::GetQtdeParcelas(Plano.Intervalo);
}

bool TfrmPesquisaProduto::Lido(QLineEdit *campo, Currency &valor) const
{
    return LerNumero(campo->text(), valor);
}

// Takes the quantity, the entry value and the two percentages as input and writes the discount and
// surcharge amounts as results. An amount typed in edtDesc or edtAcresc therefore counts only
// after Saida has turned it into a percentage. When it stops early, the figures shown and Figuras
// remain those of the last complete calculation.
void TfrmPesquisaProduto::Calcular()
{
    const UfrmPesquisaProduto_Ampulheta ampulheta;
    PlanoContas();
    if (!Plano.Lido || !zqPesquisa->Active() || zqPesquisa->IsEmpty()) {
        return;
    }
    lblProduto->setText(zqPesquisa->FieldByName(QStringLiteral("Produto"))->AsString());
    const Currency preco = zqPesquisa->FieldByName(QStringLiteral("Preço"))->AsCurrency();
    lblPreco->setText(TextoMoeda(preco));
    TDadosCalculo d;
    d.Preco = preco;
    // Tells the calculation whether an entry below the plan's minimum was authorised in Entradas.
    d.EntradaMenor = EntradaMenor;
    // A field that is no number ends the calculation silently.
    if (!Lido(edtQtde, d.Qtde) || !Lido(edtEnt, d.Entrada) || !Lido(edtpDesc, d.PDesconto) ||
        !Lido(edtpAcresc, d.PAcrescimo)) {
        return;
    }
    const TFigurasPesquisa f = CalcularFiguras(d, Plano);
    if (!f.Calculado) {
        return;
    }
    // Kept for Saida, which converts between amounts and percentages on it, and for Entradas,
    // which checks the entry against it.
    Figuras = f;
    edtValParcela->setText(f.Parcelas >= 1 ? TextoMoeda(f.P) : QStringLiteral("0"));
    editqtdeParcelas->setText(QString::number(f.Parcelas));
    edtEntrMin->setText(TextoGeral(Plano.EntradaMin));
    edtAcresMax->setText(TextoGeral(Plano.AcrescimoMax));
    edtDescMax->setText(TextoGeral(Plano.DescontoMax));
    edtCustoTotal->setText(QStringLiteral("R$ ") +
                           TextoMoeda(zqPesquisa->FieldByName(QStringLiteral("Custo"))->AsCurrency()));
    edtEnt->setText(TextoMoeda(f.E));
    // An entry of 50 on a G of 200 shows 25. A G of zero is answered with "0" because the division
    // would have no result.
    edtpEnt->setText(f.G.isZero() ? QStringLiteral("0") : TextoGeral(ArredondarPar(f.E / f.G * Currency(100), 3)));
    edtDesc->setText(TextoMoeda(f.D));
    edtAcresc->setText(TextoMoeda(f.A));
    edtTotalGeral->setText(QStringLiteral("R$ ") + TextoMoeda(f.G));
}

// Used when the plan changes. The authorisations are dropped because they were given against the
// former plan's limits. The entry fields are not reset here; a completed Calcular writes them
// again.
void TfrmPesquisaProduto::LimparValores()
{
    edtQtde->setText(QStringLiteral("1"));
    for (QLineEdit *e : {edtDesc, edtpDesc, edtAcresc, edtpAcresc}) {
        e->setText(QStringLiteral("0"));
    }
    DescontoMenor = false;
    AcrescimoMaior = false;
    EntradaMenor = false;
}

// Dereferences the connection, so callers check it first, as the three limit checks do. A refusal
// shows its reason here, and the caller then only has to put the limit back.
bool TfrmPesquisaProduto::Autorizar(const QString &texto)
{
    TSenha senha(*fConector);
    senha.Titulo = windowTitle();
    senha.Texto = texto;
    const TReturnBoolean r = senha.ParaDesconto(true);
    if (!r.Value) {
        ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
    }
    return r.Value;
}

// An authorisation lasts until LimparValores, so a higher discount is not asked about again under
// the same plan. After a refusal the percentage falls to the maximum, for example from 15 to 10,
// and Calcular brings the amount into line.
void TfrmPesquisaProduto::Descontos()
{
    Currency p;
    if (DescontoMenor || !fConector || !Lido(edtpDesc, p) || !DescontoExcede(p, Plano)) {
        return;
    }
    DescontoMenor = Autorizar(TextoLimiteDesconto(Plano));
    if (!DescontoMenor) {
        edtpDesc->setText(TextoGeral(Plano.DescontoMax));
        Calcular();
    }
}

// Follows the same course as Descontos, with its own flag, so authorising a discount does not
// authorise a surcharge.
void TfrmPesquisaProduto::Acrescimos()
{
    Currency p;
    if (AcrescimoMaior || !fConector || !Lido(edtpAcresc, p) || !AcrescimoExcede(p, Plano)) {
        return;
    }
    AcrescimoMaior = Autorizar(TextoLimiteAcrescimo(Plano));
    if (!AcrescimoMaior) {
        edtpAcresc->setText(TextoGeral(Plano.AcrescimoMax));
        Calcular();
    }
}

// Checks the amount and not the percentage, against the G of the last calculation. After a refusal
// the minimum is put in: with a G of 200 and a minimum of 20 percent, the entry becomes 40.
void TfrmPesquisaProduto::Entradas()
{
    Currency e;
    if (EntradaMenor || !fConector || !Lido(edtEnt, e) || !EntradaAbaixo(e, Figuras.G, Plano)) {
        return;
    }
    EntradaMenor = Autorizar(TextoLimiteEntrada(Plano));
    if (!EntradaMenor) {
        edtEnt->setText(TextoMoeda(Figuras.G * Plano.EntradaMin / Currency(100)));
        Calcular();
    }
}

// Runs when one of the figure fields loses the focus. The plan is read first because the limit
// checks compare with it.
void TfrmPesquisaProduto::Saida(QLineEdit *campo)
{
    PlanoContas();
    QString convertido;
    // The quantity has neither counterpart nor limit, so it goes straight to the calculation.
    if (campo == edtQtde) {
        Calcular();
        return;
    }
    struct Par
    {
        QLineEdit *valor, *percentual;
        bool doTotal; // T, else G
        void (TfrmPesquisaProduto::*verificar)();
    };
    // Discount and surcharge are converted on T and the entry on G, both from the last
    // calculation. Each pair brings its own limit check.
    const Par pares[] = {{edtDesc, edtpDesc, true, &TfrmPesquisaProduto::Descontos},
                         {edtAcresc, edtpAcresc, true, &TfrmPesquisaProduto::Acrescimos},
                         {edtEnt, edtpEnt, false, &TfrmPesquisaProduto::Entradas}};
    for (const Par &p : pares) {
        if (campo != p.valor && campo != p.percentual) {
            continue;
        }
        const Currency base = p.doTotal ? Figuras.T : Figuras.G;
        // The counterpart must be filled before the check: Descontos and Acrescimos read the
        // percentage and Entradas the amount, whichever of the two was typed.
        const bool ok = campo == p.valor ? ValorParaPercentual(campo->text(), base, convertido)
                                         : PercentualParaValor(campo->text(), base, convertido);
        if (!ok) {
            return; // both fields stay as they were; no check, no calculation
        }
        (campo == p.valor ? p.percentual : p.valor)->setText(convertido);
        (this->*p.verificar)();
        // Comes after the check, which may have replaced a refused value by the limit.
        Calcular();
        return;
    }
}

void TfrmPesquisaProduto::ExibirImagem()
{
    if (!cbImagem->isChecked() || !fConector || !zqPesquisa->Active() || zqPesquisa->IsEmpty()) {
        return;
    }
    // The image is kept at its own size, because Image1Click opens it in the viewer while the
    // label shows it scaled to 120 by 120.
    m_imagem = LoadImageBase64(ProdutoAtual(), false, fConector->Db());
    if (m_imagem.isNull()) {
        Image1->clear();
    } else {
        Image1->setPixmap(QPixmap::fromImage(m_imagem));
    }
}

// The viewer gets a deep copy, independent of m_imagem. It is a local object, so a function set in
// ExecutarVisualizador must be done with it by the time it returns.
void TfrmPesquisaProduto::Image1Click()
{
    if (!cbImagem->isChecked()) {
        return;
    }
    TfrmVisualizarImagem visualizador(this);
    visualizador.SetImagem(m_imagem.copy());
    if (ExecutarVisualizador) {
        ExecutarVisualizador(visualizador);
    } else {
        visualizador.exec();
    }
}

// True means the key was used up here; false leaves it to the grid, as with Tab and the keys that
// move between rows.
bool TfrmPesquisaProduto::TeclaGrade(QKeyEvent *k)
{
    switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter does not wait for the timer, but it searches only when the text differs from the
        // last one searched; otherwise it just calculates.
        if (edtConsulta->text() != sFiltro) {
            Timer1Timer();
        }
        Calcular();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // The side arrows scroll the grid by one step instead of moving to another cell.
        QScrollBar *barra = cxGrid1->horizontalScrollBar();
        barra->setValue(barra->value() + (k->key() == Qt::Key_Left ? -1 : 1) * barra->singleStep());
        Calcular();
        return true;
    }
    case Qt::Key_Tab:
        return false;
    case Qt::Key_Backspace: {
        QString t = edtConsulta->text();
        // Chopping an empty text changes nothing, so Backspace needs no check.
        t.chop(1);
        edtConsulta->setText(t);
        Timer1->start();
        Calcular();
        return true;
    }
    default:
        break;
    }
    const QString texto = k->text();
    // Combinations with Ctrl or Alt are left out so that shortcuts do not end up in the search
    // text.
    if (!texto.isEmpty() && texto.at(0).isPrint() && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        edtConsulta->setText(edtConsulta->text() + texto);
        Timer1->start();
        Calcular();
        return true;
    }
    return false;
}

bool TfrmPesquisaProduto::eventFilter(QObject *watched, QEvent *event)
{
    // The base watches every key of the program (its key preview): the grid's keys arrive here.
    if (watched == cxGrid1 && event->type() == QEvent::KeyPress) {
        bool usado = false;
        Guard("cxGrid1KeyPress", [&] { usado = TeclaGrade(static_cast<QKeyEvent *>(event)); });
        if (usado) {
            return true;
        }
    }
    // A QLabel has no click signal, so the release of the mouse button stands for it.
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        Guard("Image1Click", [this] { Image1Click(); });
        return true;
    }
    if (auto *campo = qobject_cast<QLineEdit *>(watched); campo && m_campos.contains(campo)) {
        // The event is not swallowed after Saida; it goes on to the base and the field still
        // handles its own loss of focus.
        if (event->type() == QEvent::FocusOut) {
            Guard("CampoExit", [this, campo] { Saida(campo); });
        } else if (event->type() == QEvent::KeyPress) {
            // Only the digits, the comma and Backspace are typed into the figures.
            auto *k = static_cast<QKeyEvent *>(event);
            const QString t = k->text();
            // Keys without printable text, such as the arrows and Tab, pass so that the field can
            // still be used. A point or a minus sign is refused.
            const bool aceita = k->key() == Qt::Key_Backspace || t.isEmpty() || !t.at(0).isPrint() ||
                                t.at(0).isDigit() || t == QLatin1String(",");
            if (!aceita) {
                return true;
            }
        }
    }
    return TBaseForm::eventFilter(watched, event);
}

bool TfrmPesquisaProduto::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    if (focused && FocoEmMemo(focused)) {
        return false;
    }
    if (event->key() == Qt::Key_Escape) {
        // Escape goes through the button so that m_saindo is set and an empty list does not hold
        // the window open.
        BtnSair->click();
        return true;
    }
    // Moving the focus to the grid makes the field lose it, and that runs Saida and the
    // calculation. Enter on the grid itself is left to TeclaGrade.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focused != cxGrid1) {
        cxGrid1->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

// Unless the exit button was used, the window refuses to close while the list is empty.
void TfrmPesquisaProduto::closeEvent(QCloseEvent *event)
{
    if (!m_saindo && (!zqPesquisa->Active() || zqPesquisa->IsEmpty())) {
        event->ignore();
        return;
    }
    if (m_consulta) {
        // Execute reads this key back at the next opening, also as UTF-8, and goes to the product
        // if the search is being kept.
        m_consulta->Posicao = ProdutoAtual().toUtf8();
    }
    TBaseForm::closeEvent(event);
}
