/*
 * Lists the registers assigned to the logged operator with the latest session of each, and opens
 * or closes the selected one. FormCreate binds the operator and opens the query; the buttons and
 * the context menu share the same handlers. A handler finds the row through Atual, checks its
 * Estado, asks for confirmation, calls the register controller and then reloads the grid through
 * Atualizar. Two hidden columns travel with the rows, and one of them decides the state.
 */
#include "finance/ui/UfrmControleCaixa.h"

#include "core/UDataSet.h"
#include "core/UDataSetModel.h"
#include "core/UMensagens.h"
#include "core/ui/DBGridEx.h"
#include "database/UDM1.h"
#include "devices/UControleCaixa.h"
#include "shell/UVariaveisGlobais.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The subquery takes the highest idEntradaOperador of each register, so a register gives one row
// per assignment and not one per session. The LEFT JOINs keep a register that has had no session:
// its session columns come back null, which Estado reads as NaoAberto. The column aliases are
// looked up by name in Atual and Estado, so renaming one here means changing it there too.
const QStringList &UfrmControleCaixa_SQL()
{
    static const QStringList sql = {
        QStringLiteral("SELECT c.idCaixa AS `ID Caixa`, c.descricao AS `Descrição`, e.dtHrEntrada AS `DtHr. Abertura`,"),
        QStringLiteral("  oa.nomeExibicao AS `Operador Abertura`, e.dtHrSaida AS `DtHr. Fechamento`,"),
        QStringLiteral("  ofc.nomeExibicao AS `Operador Fechamento`, e.idEntradaOperador, e.idOprAbertura"),
        QStringLiteral("FROM operador_caixa oc"),
        QStringLiteral("  INNER JOIN caixas c ON c.idCaixa = oc.idCaixa"),
        QStringLiteral("  LEFT JOIN entrada_operadores e ON e.idEntradaOperador ="),
        QStringLiteral("    (SELECT MAX(u.idEntradaOperador) FROM entrada_operadores u WHERE u.idCaixa = c.idCaixa)"),
        QStringLiteral("  LEFT JOIN acesso_operadores oa ON oa.idOperador = e.idOprAbertura"),
        QStringLiteral("  LEFT JOIN acesso_operadores ofc ON ofc.idOperador = e.idOprFechamento"),
        QStringLiteral("WHERE oc.idOperador = :idOperador"),
        QStringLiteral("ORDER BY c.idCaixa")};
    return sql;
}

const QString UfrmControleCaixa_Caption = QStringLiteral("Controle do Caixa");

} // namespace

TfrmControleCaixa::TfrmControleCaixa()
{
    setWindowTitle(UfrmControleCaixa_Caption);
    // Without the data module the dataset is created with a null connection, so the constructor
    // itself does not dereference DM1.
    zrqControleCaixa = new TDataSet(DM1 ? DM1->ZConnection : nullptr, this);
    zrqControleCaixa->setObjectName(QStringLiteral("zrqControleCaixa"));
    zrqControleCaixa->ReadOnly = true;
    zrqControleCaixa->SetSQL(UfrmControleCaixa_SQL());

    cxGrid1 = new TDBGridEx(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    m_model = new TDataSetModel(zrqControleCaixa, cxGrid1);
    cxGrid1->setModel(m_model);
    PrepararGrade(cxGrid1);
    PopupMenu1 = new QMenu(cxGrid1);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Abrircaixa1 = PopupMenu1->addAction(QStringLiteral("Abrir caixa"));
    Abrircaixa1->setObjectName(QStringLiteral("Abrircaixa1"));
    Fecharcaixa1 = PopupMenu1->addAction(QStringLiteral("Fechar caixa"));
    Fecharcaixa1->setObjectName(QStringLiteral("Fecharcaixa1"));
    // With this policy Qt emits customContextMenuRequested instead of handling the menu itself;
    // the connection below opens it.
    cxGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the signal gives the position in viewport coordinates, so it is mapped
    // through the viewport; mapping through the grid would shift the menu by the header and the
    // frame.
    connect(cxGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->exec(cxGrid1->viewport()->mapToGlobal(pos)); });

    auto *rodape = new QWidget(this);
    auto *h = new QHBoxLayout(rodape);
    h->setContentsMargins(0, 0, 0, 0);
    h->addStretch(1);
    btnAbrir = new QPushButton(QStringLiteral("Abrir Caixa"), rodape);
    btnAbrir->setObjectName(QStringLiteral("btnAbrir"));
    btnFechar = new QPushButton(QStringLiteral("Fechar Caixa"), rodape);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    BtnOk = new QPushButton(QStringLiteral("Sair"), rodape);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setToolTip(QStringLiteral("Sair da lista"));
    for (QPushButton *b : {btnAbrir, btnFechar, BtnOk}) {
        b->setAutoDefault(false);
        b->setFixedSize(90, 29);
        h->addWidget(b);
    }
    m_layout->addWidget(cxGrid1, 1);
    m_layout->addWidget(rodape);

    connect(btnAbrir, &QPushButton::clicked, this, Protegido(this, "btnAbrirClick", [this] { btnAbrirClick(); }));
    connect(btnFechar, &QPushButton::clicked, this, Protegido(this, "btnFecharClick", [this] { btnFecharClick(); }));
    // The menu entries run the same handlers as the buttons, so the checks and questions are the
    // same on both paths.
    connect(Abrircaixa1, &QAction::triggered, this, Protegido(this, "Abrircaixa1Click", [this] { btnAbrirClick(); }));
    connect(Fecharcaixa1, &QAction::triggered, this,
            Protegido(this, "Fecharcaixa1Click", [this] { btnFecharClick(); }));
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
}

TfrmControleCaixa::~TfrmControleCaixa() = default;

void TfrmControleCaixa::FormCreate()
{
    Guard("FormCreate", [this] {
        bool ok = false;
        const int operador = IdOperadorLogado.toInt(&ok);
        // An operator id that is not a number is bound as -1, not as the 0 that toInt returns on
        // failure.
        zrqControleCaixa->SetParam(QStringLiteral("idOperador"), ok ? operador : -1);
        zrqControleCaixa->Open();
        // These columns stay in the query but out of the grid: Estado still reads idOprAbertura
        // from the hidden field. They can be looked up only after Open has created the fields.
        for (const char *oculto : {"idEntradaOperador", "idOprAbertura"}) {
            if (TField *f = zrqControleCaixa->FindField(QLatin1String(oculto))) {
                f->Visible = false;
            }
        }
        // Handed over again once the dataset is open and the columns are hidden, so the model
        // works from that state.
        m_model->SetDataSet(zrqControleCaixa);
    });
}

// The selection is kept by row position, not by register id. The query orders by idCaixa, so the
// position still means the same register as long as the operator's assigned registers have not
// changed.
void TfrmControleCaixa::Atualizar()
{
    const int linha = cxGrid1->currentIndex().row();
    zrqControleCaixa->Refresh();
    m_model->SetDataSet(zrqControleCaixa);
    // With no current row before, or fewer rows after the reload, the selection is left alone.
    if (linha >= 0 && linha < zrqControleCaixa->RecordCount()) {
        // Record numbers start at 1 and grid rows at 0, so row 2 is record 3. Dataset and grid are
        // moved together, because Atual may use either.
        zrqControleCaixa->SetRecNo(linha + 1);
        cxGrid1->setCurrentIndex(m_model->index(linha, 0));
    }
}

// Leaves both output arguments untouched when it returns false, so callers must test the result
// before using them.
bool TfrmControleCaixa::Atual(int &idCaixa, QString &descricao) const
{
    if (!zrqControleCaixa->Active() || zrqControleCaixa->IsEmpty()) {
        return false;
    }
    const QModelIndex atual = cxGrid1->currentIndex();
    // The grid's current cell wins. Without one the dataset's own record is used, less 1 to make
    // it a grid row.
    const int linha = atual.isValid() ? atual.row() : zrqControleCaixa->RecNo() - 1;
    if (linha < 0 || linha >= zrqControleCaixa->RecordCount()) {
        return false;
    }
    idCaixa = zrqControleCaixa->RowValue(linha, zrqControleCaixa->FieldByName(QStringLiteral("ID Caixa"))).toInt();
    descricao = zrqControleCaixa->RowValue(linha, zrqControleCaixa->FieldByName(QStringLiteral("Descrição"))).toString();
    return true;
}

// Finds the row by the same rule as Atual, so the state belongs to the register whose id Atual
// returns. For example, a null opener gives NaoAberto whatever the closing time is, opener 7 with
// no closing time gives Aberto, and opener 7 with a closing time gives Fechado.
TfrmControleCaixa::TEstadoCaixa TfrmControleCaixa::Estado() const
{
    int id = 0;
    QString descricao;
    if (!Atual(id, descricao)) {
        return TEstadoCaixa::NaoAberto;
    }
    const int linha = cxGrid1->currentIndex().isValid() ? cxGrid1->currentIndex().row() : zrqControleCaixa->RecNo() - 1;
    const QVariant abertura = zrqControleCaixa->RowValue(linha, zrqControleCaixa->FieldByName(QStringLiteral("idOprAbertura")));
    const QVariant saida = zrqControleCaixa->RowValue(linha, zrqControleCaixa->FieldByName(QStringLiteral("DtHr. Fechamento")));
    // Tested before the closing time, because a register with no session has a null closing time
    // as well and would otherwise count as open.
    if (abertura.isNull()) {
        return TEstadoCaixa::NaoAberto;
    }
    return saida.isNull() ? TEstadoCaixa::Aberto : TEstadoCaixa::Fechado;
}

void TfrmControleCaixa::btnAbrirClick()
{
    int id = 0;
    QString descricao;
    if (!Atual(id, descricao)) {
        return;
    }
    // Only an open session blocks opening; a register never opened and one whose last session is
    // closed both go on to the question.
    if (Estado() == TEstadoCaixa::Aberto) {
        ShowMessageBox(QStringLiteral("O caixa ") + descricao + QStringLiteral(" já está aberto"),
                       UfrmControleCaixa_Caption, MsgFlags::Information);
        return;
    }
    if (ShowMessageBox(QStringLiteral("Deseja abrir o caixa?"), UfrmControleCaixa_Caption, MsgFlags::Question) !=
        MsgResult::Yes) {
        return;
    }
    TControleCaixa::GetInstance(DM1->ZConnection)->AbrirCaixa(id, IdOperadorLogado.toInt(), false);
    // Reloads so that the grid, and the next call of Estado, see the new session.
    Atualizar();
}

// Only a session in the state Aberto can be closed; the other two states each get their own
// message and change nothing.
void TfrmControleCaixa::btnFecharClick()
{
    int id = 0;
    QString descricao;
    if (!Atual(id, descricao)) {
        return;
    }
    const TEstadoCaixa estado = Estado();
    if (estado == TEstadoCaixa::NaoAberto) {
        ShowMessageBox(QStringLiteral("O caixa ") + descricao + QStringLiteral(" não está aberto"),
                       UfrmControleCaixa_Caption, MsgFlags::Information);
        return;
    }
    if (estado == TEstadoCaixa::Fechado) {
        ShowMessageBox(QStringLiteral("O caixa ") + descricao + QStringLiteral(" já está fechado"),
                       UfrmControleCaixa_Caption, MsgFlags::Information);
        return;
    }
    // Any answer other than Yes leaves the session open.
    if (ShowMessageBox(QStringLiteral("Deseja executar o fechamento do caixa?"), UfrmControleCaixa_Caption,
                       MsgFlags::Question) != MsgResult::Yes) {
        return;
    }
    TControleCaixa::GetInstance(DM1->ZConnection)->FecharCaixa(id, IdOperadorLogado.toInt(), false);
    Atualizar();
}

void TfrmControleCaixa::BtnOkClick()
{
    Fechar();
}

// Esc closes the screen as the Sair button does; returning true reports the key as handled.
bool TfrmControleCaixa::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    Q_UNUSED(focused);
    if (event->key() == Qt::Key_Escape) {
        BtnOkClick();
        return true;
    }
    return false;
}
