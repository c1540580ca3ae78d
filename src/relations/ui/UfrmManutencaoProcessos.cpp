/*
 * Lists processes by owner, status and date, with the items, item text and history of the current
 * one below. Filtrar fills the upper grid, and a change of its current row reloads items and
 * history; the current item in turn decides what the text editor shows. Each grid keeps the
 * database id in Qt::UserRole of column 0, where the button handlers find what to act on before
 * they call m_processos and reload the affected parts. FormCreate has to follow the constructor,
 * as it loads the owners and runs the first query. Edits to an item's text are written when the
 * editor loses focus.
 */
#include "relations/ui/UfrmManutencaoProcessos.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "database/UDM1.h"
#include "relations/UProcessos.h"
#include "relations/ui/TelasProcessos.h"
#include "relations/ui/UfrmInserirNoHistorico.h"
#include "shell/UUserControl.h"
#include "shell/UVariaveisGlobais.h"
#include "shell/ui/UUCControls.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSplitter>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Serves both as the form's object name and as the form key of the rights registered below, so the
// two cannot drift apart.
constexpr const char *UfrmManutencaoProcessos_Tela = "frmManutencaoProcessos";
const QString UfrmManutencaoProcessos_Grupo = QStringLiteral("Manutenção de Processos");

// Acts on the cells one by one because the model has no row-wide style. Call it once the row's
// items exist; later changes to their text keep the colour.
void UfrmManutencaoProcessos_Destaque(const QList<QStandardItem *> &linha, const QColor &cor)
{
    for (QStandardItem *c : linha) {
        QFont f = c->font();
        f.setBold(true);
        c->setFont(f);
        c->setForeground(cor);
    }
}

} // namespace

// Declares the controls of this screen that can be granted or refused. The first string of a pair
// is the control's object name, and it is also what Permitido is asked for, as with "dbtArquivo"
// and "dbmDescricao"; renaming a control means changing it here too.
void RegistrarDireitosManutencaoProcessos()
{
    const char *const controles[][2] = {
        {"BitBtn1", "Inserir no Histórico"},
        {"btnEncerrar", "Encerrar"},
        {"btnMarcarComoLido", "Marcar como lido (L)"},
        {"BitBtn2", "Concluir"},
        {"BitBtn3", "Reabrir"},
        {"dbtArquivo", "Baixar Arquivo"},
        {"dbmDescricao", "Texto do item"},
    };
    // The captions carry accents and are decoded as UTF-8; the control names are plain ASCII, for
    // which Latin-1 is enough.
    for (const auto &c : controles) {
        TUserControl::RegistrarDireitoExtra({QString::fromLatin1(UfrmManutencaoProcessos_Tela),
                                             QString::fromLatin1(c[0]), QString::fromUtf8(c[1]),
                                             UfrmManutencaoProcessos_Grupo});
    }
}

// Builds the widgets and connects them without querying the lists. The flag selects the checking
// variant of the screen: another title, a visible "Encerrar" button and the ApagarProcessos call
// in FormCreate.
TfrmManutencaoProcessos::TfrmManutencaoProcessos(bool conferencia) : m_conferencia(conferencia)
{
    setObjectName(QString::fromLatin1(UfrmManutencaoProcessos_Tela));
    setWindowTitle(conferencia ? QStringLiteral("Conferência de Processos")
                               : QStringLiteral("Manutenção de Processos"));
    try {
        // Takes the window title as an argument, so the title has to be set before this.
        m_processos =
            std::make_unique<TProcessos>(TelasProcessos_Conexao(), IdOperadorLogado.toLongLong(), windowTitle());
    } catch (const Exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("frmManutencaoProcessos.Create"), e.message());
    }

    // Top panel.
    auto *topo = new QHBoxLayout;
    const auto rotulo = [this, topo](const QString &texto) { topo->addWidget(new QLabel(texto, this)); };
    rotulo(QStringLiteral("Proprietário"));
    cbFuncionario = new QComboBox(this);
    cbFuncionario->setObjectName(QStringLiteral("cbFuncionario"));
    cbFuncionario->setMinimumWidth(180);
    topo->addWidget(cbFuncionario);
    rotulo(QStringLiteral("Status"));
    cbStatus = new QComboBox(this);
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    cbStatus->addItems({QStringLiteral("Todos"), QStringLiteral("Pendentes"), QStringLiteral("Em aberto"),
                        QStringLiteral("Conferido"), QStringLiteral("Encerrado")});
    cbStatus->setCurrentIndex(1);
    topo->addWidget(cbStatus);
    rotulo(QStringLiteral("Data de criação"));
    dtpInicio = new QDateEdit(QDate::currentDate().addMonths(-1), this);
    dtpInicio->setObjectName(QStringLiteral("dtpInicio"));
    rotulo(QStringLiteral(" a "));
    dtpFim = new QDateEdit(QDate::currentDate(), this);
    dtpFim->setObjectName(QStringLiteral("dtpFim"));
    for (QDateEdit *d : {dtpInicio, dtpFim}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    // The start date was created before the " a " label but not yet placed. The layout now holds
    // six widgets with " a " last, so inserting at index 5 puts the date just before it, and the
    // end date then goes after it.
    topo->insertWidget(topo->count() - 1, dtpInicio);
    topo->addWidget(dtpFim);
    topo->addStretch(1);
    rotulo(QStringLiteral("Qtde. em Aberto:"));
    lQuantidade = new QLabel(QStringLiteral("0000"), this);
    lQuantidade->setObjectName(QStringLiteral("lQuantidade"));
    topo->addWidget(lQuantidade);

    // The three areas.
    fdmProcessos = new QStandardItemModel(0, 9, this);
    fdmProcessos->setHorizontalHeaderLabels(
        {QStringLiteral("ID"), QStringLiteral("Abertura"), QStringLiteral("Fim do prazo"),
         QStringLiteral("Encerramento"), QStringLiteral("Cliente"), QStringLiteral("Descrição"),
         QStringLiteral("Setor"), QStringLiteral("Proprietário"), QStringLiteral("Criador")});
    dbgProcessos = new QTableView(this);
    dbgProcessos->setObjectName(QStringLiteral("dbgProcessos"));
    dbgProcessos->setModel(fdmProcessos);
    PrepararGrade(dbgProcessos);

    fdmItens = new QStandardItemModel(0, 4, this);
    fdmItens->setHorizontalHeaderLabels(
        {QStringLiteral("Item"), QStringLiteral("Prazo"), QStringLiteral("Conclusão"), QStringLiteral("Descrição")});
    dbgItens = new QTableView(this);
    dbgItens->setObjectName(QStringLiteral("dbgItens"));
    dbgItens->setModel(fdmItens);
    PrepararGrade(dbgItens);
    dbgItens->setContextMenuPolicy(Qt::CustomContextMenu);
    // Filters the grid for the Left and Right keys and, below, the editor for the loss of focus;
    // both are handled in eventFilter.
    dbgItens->installEventFilter(this);
    dbmDescricao = new QPlainTextEdit(this);
    dbmDescricao->setObjectName(QStringLiteral("dbmDescricao"));
    dbmDescricao->installEventFilter(this);

    dbgHistorico = TelasProcessos_GradeHistorico(this, this, fdmHistorico);
    PrepararGrade(dbgHistorico);
    dbtArquivo = TelasProcessos_BotaoArquivo(this);

    auto *painelItens = new QWidget(this);
    auto *li = new QVBoxLayout(painelItens);
    li->setContentsMargins(0, 0, 0, 0);
    li->addWidget(dbgItens, 2);
    li->addWidget(dbmDescricao, 1);
    auto *painelHistorico = new QWidget(this);
    auto *lh = new QVBoxLayout(painelHistorico);
    lh->setContentsMargins(0, 0, 0, 0);
    lh->addWidget(new QLabel(QStringLiteral("Histórico"), painelHistorico));
    lh->addWidget(dbgHistorico, 1);
    lh->addWidget(dbtArquivo);
    auto *baixo = new QSplitter(Qt::Horizontal, this);
    baixo->addWidget(painelItens);
    baixo->addWidget(painelHistorico);
    auto *areas = new QSplitter(Qt::Vertical, this);
    areas->addWidget(dbgProcessos);
    areas->addWidget(baixo);

    // Buttons.
    auto *rodape = new QHBoxLayout;
    rodape->addStretch(1);
    // Creates a footer button and appends it, so the order of the calls below is the order on
    // screen.
    const auto botao = [this, rodape](const char *nome, const QString &texto) {
        auto *b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setAutoDefault(false);
        rodape->addWidget(b);
        return b;
    };
    btnMarcarComoLido = botao("btnMarcarComoLido", QStringLiteral("Marcar como lido (L)"));
    BitBtn1 = botao("BitBtn1", QStringLiteral("Inserir no Histórico"));
    BitBtn2 = botao("BitBtn2", QStringLiteral("[F6] Concluir"));
    BitBtn3 = botao("BitBtn3", QStringLiteral("[F7] Reabrir"));
    btnEncerrar = botao("btnEncerrar", QStringLiteral("[F4] Encerrar"));
    btnEncerrar->setToolTip(QStringLiteral("Marca o processo como encerrado"));
    btnEncerrar->setVisible(m_conferencia);
    btnSair = botao("btnSair", QStringLiteral("Sair"));

    m_layout->addLayout(topo);
    m_layout->addWidget(areas, 1);
    m_layout->addLayout(rodape);

    // The member pointer is captured by value, since the connection outlives this helper's
    // parameters.
    const auto ligar = [this](QPushButton *b, const char *nome, void (TfrmManutencaoProcessos::*m)()) {
        connect(b, &QPushButton::clicked, this, Protegido(this, nome, [this, m] { (this->*m)(); }));
    };
    ligar(btnMarcarComoLido, "btnMarcarComoLidoClick", &TfrmManutencaoProcessos::btnMarcarComoLidoClick);
    ligar(BitBtn1, "BitBtn1Click", &TfrmManutencaoProcessos::BitBtn1Click);
    ligar(BitBtn2, "BitBtn2Click", &TfrmManutencaoProcessos::BitBtn2Click);
    ligar(BitBtn3, "BitBtn3Click", &TfrmManutencaoProcessos::BitBtn3Click);
    ligar(btnEncerrar, "btnEncerrarClick", &TfrmManutencaoProcessos::btnEncerrarClick);
    ligar(dbtArquivo, "dbtArquivoClick", &TfrmManutencaoProcessos::dbtArquivoClick);
    connect(btnSair, &QPushButton::clicked, this, [this] { Fechar(); });

    const auto refiltrar = [this] { Guard("Filtrar", [this] { Filtrar(); }); };
    connect(cbFuncionario, &QComboBox::currentIndexChanged, this, refiltrar);
    connect(cbStatus, &QComboBox::currentIndexChanged, this, [this, refiltrar](int i) {
        const bool datas = i >= 2;
        dtpInicio->setEnabled(datas);
        dtpFim->setEnabled(datas);
        refiltrar();
    });
    // Index 1 was set before the handler was connected, so the matching disabled state has to be
    // applied by hand.
    dtpInicio->setEnabled(false);
    dtpFim->setEnabled(false);
    // Both lower panes depend on the current process. Moving to another column of the same row
    // does not trigger a reload, because the signal is about rows.
    connect(dbgProcessos->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        Guard("ProcessoAtual", [this] {
            carregarItens();
            carregarHistorico();
        });
    });
    connect(dbgItens->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { mostrarTextoItem(); });
    // The button's caption is the file name from column 3 of the history row. It is enabled only
    // when there is a name and the right is granted; without a rights object the right counts as
    // granted.
    connect(dbgHistorico->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        const int l = dbgHistorico->currentIndex().row();
        const QString nome = l >= 0 ? fdmHistorico->item(l, 3)->text() : QString();
        dbtArquivo->setText(nome);
        const bool permitido = !UCControls() || UCControls()->Permitido(QStringLiteral("dbtArquivo"));
        dbtArquivo->setEnabled(!nome.isEmpty() && permitido);
    });
    // The menu entries press the buttons instead of calling the handlers, so both routes share one
    // path. The position comes in viewport coordinates, hence the mapping from the viewport and
    // not from the grid.
    connect(dbgItens, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("[F6] Concluir"), this, [this] { Pressionar(BitBtn2); });
        menu.addAction(QStringLiteral("[F7] Reabrir"), this, [this] { Pressionar(BitBtn3); });
        menu.exec(dbgItens->viewport()->mapToGlobal(p));
    });
}

TfrmManutencaoProcessos::~TfrmManutencaoProcessos() = default;

void TfrmManutencaoProcessos::FormCreate()
{
    try {
        // Filling the combo changes its index, which would run Filtrar while the owners are still
        // being loaded. Signals return at the end of this block, and the first query is run
        // explicitly below.
        const QSignalBlocker bloqueio(cbFuncionario);
        carregarOperadores();
    } catch (const Exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("frmManutencaoProcessos.Create"), e.message());
    }
    // Comes before Filtrar so that the list is read after this step has done its work.
    if (m_conferencia) {
        m_processos->ApagarProcessos();
    }
    Filtrar();
}

void TfrmManutencaoProcessos::showEvent(QShowEvent *event)
{
    TBaseForm::showEvent(event);
    // Follows the base handler so that this screen's own read-only state of the editor is the last
    // one applied.
    ajustarTextoItem();
}

void TfrmManutencaoProcessos::carregarOperadores()
{
    cbFuncionario->clear();
    cbFuncionario->addItem(QStringLiteral("Todos"), qint64(0));
    QSqlQuery q = TelasProcessos_Abrir(
        QStringLiteral("SELECT idOperador, nomeExibicao FROM acesso_operadores WHERE tipo = :tipo AND status = 0 "
                       "ORDER BY nomeExibicao"),
        {{QStringLiteral(":tipo"), QStringLiteral("U")}});
    while (q.next()) {
        cbFuncionario->addItem(q.value(1).toString(), q.value(0).toLongLong());
    }
    const int eu = cbFuncionario->findData(IdOperadorLogado.toLongLong());
    cbFuncionario->setCurrentIndex(eu > 0 ? eu : 0);
}

// Rebuilds the process list from the filter fields and makes its first row current, so a caller
// that wants another row must reposition afterwards. An exception goes on to the caller with a
// prefix.
void TfrmManutencaoProcessos::Filtrar()
{
    try {
        TFiltroProcessos f;
        f.idProprietario = cbFuncionario->currentData().toLongLong();
        static const TStatusFiltro status[] = {TStatusFiltro::Todos, TStatusFiltro::Pendentes, TStatusFiltro::EmAberto,
                                               TStatusFiltro::Conferido, TStatusFiltro::Encerrado};
        f.status = status[qBound(0, cbStatus->currentIndex(), 4)];
        f.inicio = dtpInicio->date();
        f.fim = dtpFim->date();
        const TConsultaProcessos c = TProcessos::Consulta(f);
        QSqlQuery q = TelasProcessos_Abrir(c.sql, c.parametros);
        // The old rows go only after the query has been opened; an exception before this point
        // leaves the list as it was.
        fdmProcessos->removeRows(0, fdmProcessos->rowCount());
        const QDateTime inicioDoDia(QDate::currentDate(), QTime(0, 0));
        QSet<qint64> vistos; // an owner in two sectors comes twice
        while (q.next()) {
            const qint64 id = q.value(QStringLiteral("idProcesso")).toLongLong();
            if (vistos.contains(id)) {
                continue;
            }
            vistos.insert(id);
            QList<QStandardItem *> linha;
            for (const char *campo : {"idProcesso", "dtHrAbertura", "FimDoPrazo", "dtHrEncerramento", "NomeCliente",
                                      "descricao", "Setor", "Proprietario", "Criador"}) {
                linha << TelasProcessos_Celula(q.value(QString::fromLatin1(campo)));
            }
            // The id is kept apart from the displayed cell so that the lookups do not depend on
            // how it is formatted.
            linha[0]->setData(id, Qt::UserRole);
            const QVariant prazo = q.value(QStringLiteral("FimDoPrazo"));
            // A closed process turns green whatever its deadline was. An open one turns red when
            // its deadline is at or before 00:00 today: yesterday at 18:00 or today at 00:00 is
            // red, today at 15:00 is not.
            if (!q.value(QStringLiteral("dtHrEncerramento")).isNull()) {
                UfrmManutencaoProcessos_Destaque(linha, QColor(0, 128, 0));
            } else if (!prazo.isNull() && prazo.toDateTime() <= inicioDoDia) {
                UfrmManutencaoProcessos_Destaque(linha, QColor(Qt::red));
            }
            fdmProcessos->appendRow(linha);
        }
        // Counts the rows after duplicates are dropped and pads to four digits: 7 rows give
        // "0007", and 12345 would be shown in full.
        lQuantidade->setText(QStringLiteral("%1").arg(fdmProcessos->rowCount(), 4, 10, QLatin1Char('0')));
        if (fdmProcessos->rowCount() > 0) {
            dbgProcessos->setCurrentIndex(fdmProcessos->index(0, 0));
        }
        // With an empty result no row becomes current, so the lower panes are loaded explicitly to
        // bring them into line.
        carregarItens();
        carregarHistorico();
    } catch (const Exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("frmManuntencaoProcessos.Filtrar"), e.message());
    }
}

// Id of the current process, or 0 when there is none; handlers test for an id above 0. An invalid
// index has row -1, which the range check catches. ItemAtual and HistoricoAtual work the same way.
qint64 TfrmManutencaoProcessos::ProcessoAtual() const
{
    const int l = dbgProcessos->currentIndex().row();
    return l >= 0 && l < fdmProcessos->rowCount() ? fdmProcessos->item(l, 0)->data(Qt::UserRole).toLongLong() : 0;
}

qint64 TfrmManutencaoProcessos::ItemAtual() const
{
    const int l = dbgItens->currentIndex().row();
    return l >= 0 && l < fdmItens->rowCount() ? fdmItens->item(l, 0)->data(Qt::UserRole).toLongLong() : 0;
}

qint64 TfrmManutencaoProcessos::HistoricoAtual() const
{
    const int l = dbgHistorico->currentIndex().row();
    return l >= 0 && l < fdmHistorico->rowCount() ? fdmHistorico->item(l, 0)->data(Qt::UserRole).toLongLong() : 0;
}

// Makes the process current if it is listed, which also loads its items and history when the row
// changes. Returns false and leaves the selection alone when the filter has left it out.
bool TfrmManutencaoProcessos::Posicionar(qint64 idProcesso)
{
    for (int l = 0; l < fdmProcessos->rowCount(); ++l) {
        if (fdmProcessos->item(l, 0)->data(Qt::UserRole).toLongLong() == idProcesso) {
            dbgProcessos->setCurrentIndex(fdmProcessos->index(l, 0));
            return true;
        }
    }
    return false;
}

// Reloads the items of the current process and keeps the same row number current where possible.
// Without a process the grid ends up empty and the editor is cleared through mostrarTextoItem.
void TfrmManutencaoProcessos::carregarItens()
{
    // Has to be read before the rows are removed, as that loses the current index.
    const int antes = dbgItens->currentIndex().row();
    // Removing rows and setting the current one would each refresh the editor; with the signals
    // blocked it is refreshed once, at the end.
    const QSignalBlocker bloqueio(dbgItens->selectionModel());
    fdmItens->removeRows(0, fdmItens->rowCount());
    const qint64 id = ProcessoAtual();
    if (id > 0) {
        QSqlQuery q = TelasProcessos_Abrir(
            QStringLiteral("SELECT idProcessoItem, idItem, praso, conclusao, descricao FROM processos_itens "
                           "WHERE idProcesso = :id ORDER BY idItem"),
            {{QStringLiteral(":id"), id}});
        while (q.next()) {
            QList<QStandardItem *> linha{TelasProcessos_Celula(TProcessos::NumeroItem(q.value(1).toInt())),
                                         TelasProcessos_Celula(q.value(2)), TelasProcessos_Celula(q.value(3)),
                                         TelasProcessos_Celula(q.value(4).toString().simplified())};
            linha[0]->setData(q.value(0).toLongLong(), Qt::UserRole);
            // The cell shows the text squeezed onto one line, while the original with its line
            // breaks is kept here for the editor.
            linha[3]->setData(q.value(4).toString(), Qt::UserRole);
            if (!q.value(3).isNull()) {
                UfrmManutencaoProcessos_Destaque(linha, QColor(0, 128, 0));
            }
            fdmItens->appendRow(linha);
        }
    }
    if (fdmItens->rowCount() > 0) {
        // If row 4 was current and 3 items remain, row 2 is chosen; a former -1 becomes 0. The row
        // count check above keeps the upper bound from being negative.
        dbgItens->setCurrentIndex(fdmItens->index(qBound(0, antes, fdmItens->rowCount() - 1), 0));
    }
    mostrarTextoItem();
}

void TfrmManutencaoProcessos::carregarHistorico()
{
    TelasProcessos_CarregarHistorico(fdmHistorico, dbgHistorico, dbtArquivo, UCControls(), ProcessoAtual());
}

// Puts the current item's full text in the editor and remembers it in m_textoCarregado, against
// which gravarTextoItem compares later. Without an item both become empty.
void TfrmManutencaoProcessos::mostrarTextoItem()
{
    const int l = dbgItens->currentIndex().row();
    m_textoCarregado =
        l >= 0 && l < fdmItens->rowCount() ? fdmItens->item(l, 3)->data(Qt::UserRole).toString() : QString();
    const QSignalBlocker bloqueio(dbmDescricao);
    dbmDescricao->setPlainText(m_textoCarregado);
    ajustarTextoItem();
}

// The rights object disables a control refused; the text stays enabled so it can be scrolled,
// and is read-only on grey instead.
void TfrmManutencaoProcessos::ajustarTextoItem()
{
    const bool permitido = !UCControls() || UCControls()->Permitido(QStringLiteral("dbmDescricao"));
    dbmDescricao->setEnabled(true);
    const bool editavel = permitido && ProcessoAtual() > 0 && ItemAtual() > 0;
    dbmDescricao->setReadOnly(!editavel);
    QPalette p = dbmDescricao->palette();
    // The normal colour is taken from the form, because the editor's own palette may still hold
    // the grey of an earlier call.
    p.setColor(QPalette::Base, editavel ? palette().color(QPalette::Base) : QColor(0xe0, 0xe0, 0xe0));
    dbmDescricao->setPalette(p);
}

// Saves the editor's text to the current item. Nothing is written when the editor is read-only, no
// item is current or the text equals the one loaded, so merely passing through the field costs no
// update.
void TfrmManutencaoProcessos::gravarTextoItem()
{
    const qint64 item = ItemAtual();
    const QString texto = dbmDescricao->toPlainText();
    if (dbmDescricao->isReadOnly() || item <= 0 || texto == m_textoCarregado) {
        return;
    }
    TConexao &c = TelasProcessos_Conexao();
    TUnidadeTrabalho unidade(c);
    QSqlQuery q(c.Db());
    q.prepare(QStringLiteral("UPDATE processos_itens SET descricao = :d WHERE idProcessoItem = :id"));
    q.bindValue(QStringLiteral(":d"), texto);
    q.bindValue(QStringLiteral(":id"), item);
    if (!q.exec()) {
        throw Exception(q.lastError().text());
    }
    unidade.Confirmar();
    // Set only after the confirmation: if the update fails, the text still differs from the loaded
    // one and the next loss of focus tries again.
    m_textoCarregado = texto;
    const int l = dbgItens->currentIndex().row();
    // Updates the stored text and the one-line display together, so that coming back to this row
    // shows the new text without a reload. The row is valid here because ItemAtual returned an id.
    fdmItens->item(l, 3)->setData(texto, Qt::UserRole);
    fdmItens->item(l, 3)->setText(texto.simplified());
}

void TfrmManutencaoProcessos::refiltrarMantendo(qint64 idProcesso)
{
    Filtrar();
    if (cbStatus->currentIndex() == 0) {
        Posicionar(idProcesso);
    }
}

void TfrmManutencaoProcessos::btnMarcarComoLidoClick()
{
    const qint64 id = ProcessoAtual();
    if (id > 0 && m_processos->MarcarComoLido(id)) {
        carregarHistorico();
    }
}

// The unit of work is opened before the dialog and confirmed only when the dialog returns true;
// otherwise the method ends without confirming and the history is not reloaded. If the
// InserirNoHistorico member is set, it is called in place of the standard dialog.
void TfrmManutencaoProcessos::BitBtn1Click()
{
    const qint64 id = ProcessoAtual();
    if (id <= 0) {
        return;
    }
    TConexao &c = TelasProcessos_Conexao();
    TUnidadeTrabalho unidade(c);
    const auto dialogo = InserirNoHistorico ? InserirNoHistorico : TfrmInserirNoHistorico::Executar;
    if (dialogo(this, *m_processos, id)) {
        unidade.Confirmar();
        carregarHistorico();
    }
}

// Only the items and the history are reloaded, so the process list keeps its rows and position.
void TfrmManutencaoProcessos::BitBtn2Click()
{
    const qint64 item = ItemAtual();
    if (item > 0 && m_processos->ConcluirItem(item)) {
        carregarItens();
        carregarHistorico();
    }
}

// Distinguishes three results. True means the whole list is filtered again; false with reaberto
// set means only the items and history are reloaded; false without it changes nothing on screen.
void TfrmManutencaoProcessos::BitBtn3Click()
{
    // Read before the call because Filtrar rebuilds the grid, after which the current row may be
    // another process.
    const qint64 id = ProcessoAtual();
    const qint64 item = ItemAtual();
    if (item <= 0) {
        return;
    }
    bool reaberto = false;
    if (m_processos->ReabrirItem(item, &reaberto)) {
        refiltrarMantendo(id);
    } else if (reaberto) {
        carregarItens();
        carregarHistorico();
    }
}

void TfrmManutencaoProcessos::btnEncerrarClick()
{
    const qint64 id = ProcessoAtual();
    if (id > 0 && m_processos->EncerrarProcesso(id)) {
        refiltrarMantendo(id);
    }
}

void TfrmManutencaoProcessos::dbtArquivoClick()
{
    const qint64 h = HistoricoAtual();
    if (h <= 0) {
        return;
    }
    TelasProcessos_BaixarArquivo(this, m_processos->Arquivo(h), EscolherDestino);
}

bool TfrmManutencaoProcessos::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == dbmDescricao && event->type() == QEvent::FocusOut) {
        // The save runs under Guard, as an exception must not escape into Qt's event delivery. The
        // event is not consumed, so the editor still does its own focus handling.
        Guard("dbmDescricaoExit", [this] { gravarTextoItem(); });
    } else if (watched == dbgItens && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // The grid would use these keys to change the current cell; here they scroll sideways by
        // one step, and returning true keeps the grid from seeing them.
        if (k->key() == Qt::Key_Left || k->key() == Qt::Key_Right) {
            QScrollBar *s = dbgItens->horizontalScrollBar();
            s->setValue(s->value() + (k->key() == Qt::Key_Left ? -s->singleStep() : s->singleStep()));
            return true;
        }
    }
    return TBaseForm::eventFilter(watched, event);
}

bool TfrmManutencaoProcessos::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    // Comes first so that typing in a text field is left alone: an "L" there is a letter, and
    // Escape does not close the screen.
    if (FocoEmMemo(focused)) {
        return false;
    }
    QPushButton *b = nullptr;
    switch (event->key()) {
    case Qt::Key_Escape:
        Fechar();
        return true;
    case Qt::Key_L:
        // Plain L and Shift+L mark as read; combinations with Ctrl or Alt are passed on.
        if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
            return false;
        }
        b = btnMarcarComoLido;
        break;
    case Qt::Key_F4:
        b = btnEncerrar;
        break;
    case Qt::Key_F6:
        b = BitBtn2;
        break;
    case Qt::Key_F7:
        b = BitBtn3;
        break;
    default:
        return false;
    }
    // Goes through the button, so a key takes the same route as a click.
    Pressionar(b);
    return true;
}
