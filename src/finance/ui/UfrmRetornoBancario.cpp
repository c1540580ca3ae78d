/*
 * Runs the screen that loads a bank return file, shows its titles with totals, settles the open
 * ones and prints the list. The form owns one TBaixaRetorno, whose Linhas the grid model reads by
 * reference, so the rows exist once and whoever changes them must call Mostrar to refresh the grid
 * and the labels. FormCreate fills the combos, CarregarArquivo reads a file into the rows, and
 * btnBaixarClick gathers the choices into a request and runs it in a transaction. Printing goes
 * through TrptRetornoBancario, which takes its own copy of the rows and the label texts already on
 * screen.
 */
#include "finance/ui/UfrmRetornoBancario.h"

#include "core/CodedItems.h"
#include "core/Currency.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UMensagens.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/UReportPreview.h"
#include "database/UDM1.h"
#include "devices/UControleCaixa.h"
#include "finance/UFinanceiro.h"
#include "finance/ui/CombosFinanceiro.h"
#include "shell/ListaContasCaixa.h"
#include "shell/UVariaveisGlobais.h"
#include "shell/ui/UrptFiltrado.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <iterator>
#include <memory>

namespace {

// One grid column. The caption is read as UTF-8 and also serves as the key by which Celula finds a
// column, so changing a caption changes what callers of Celula must pass.
struct UfrmRetornoBancario_Coluna
{
    const char *titulo;
    bool visivel;
};

// The grid's columns in their order; the hidden ones hold the keys the run needs.
const UfrmRetornoBancario_Coluna UfrmRetornoBancario_Colunas[] = {
    {"idConta", false},        {"Index", false},          {"Status", true},         {"ID Pessoa", true},
    {"Nome Pessoa", true},     {"Parcela", true},         {"Dt. Vencimento", true}, {"Dt. Baixa", true},
    {"Val. Valor", true},      {"Val. Desconto", true},   {"Val. MoraJuros", true}, {"Val. Recebido", true},
    {"Nosso Numero", true},    {"codContasCaixa", false},
};

QString UfrmRetornoBancario_Moeda(Currency v)
{
    return QStringLiteral("R$ ") + v.toBrazilian(2, true);
}

// An invalid date, such as a default QDate, gives an empty text, so the cell stays blank.
QString UfrmRetornoBancario_Data(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// The case numbers are positions in UfrmRetornoBancario_Colunas. Moving a column means changing
// the table, these cases, the range 8 to 11 in the model's alignment test and the column 2 used by
// Mostrar together. Zero ids come out blank, and an unknown column gives an empty text.
QString UfrmRetornoBancario_Texto(const TLinhaRetorno &l, int coluna)
{
    switch (coluna) {
    case 0:
        return l.IdConta ? QString::number(l.IdConta) : QString();
    case 1:
        return QString::number(l.Index);
    case 2:
        return l.Status;
    case 3:
        return l.IdPessoa ? QString::number(l.IdPessoa) : QString();
    case 4:
        return l.NomePessoa;
    case 5:
        return l.Parcela;
    case 6:
        return UfrmRetornoBancario_Data(l.DtVencimento);
    case 7:
        return UfrmRetornoBancario_Data(l.DtBaixa);
    case 8:
        // The account's value is blank when the row has no account id, while the discount,
        // interest and received amounts below are shown for every row.
        return l.IdConta ? l.Valor.toBrazilian(2, true) : QString();
    case 9:
        return l.Desconto.toBrazilian(2, true);
    case 10:
        return l.MoraJuros.toBrazilian(2, true);
    case 11:
        return l.Recebido.toBrazilian(2, true);
    case 12:
        return l.NossoNumero;
    case 13:
        return l.CodContasCaixa;
    default:
        return QString();
    }
}

} // namespace

// The grid over the screen's rows (the return object keeps them).
class UfrmRetornoBancario_Modelo : public QAbstractTableModel
{
public:
    // Keeps a reference, not a copy: the list must stay the same object while the model is in use.
    // Refilling or clearing it is fine as long as Recarregar follows.
    UfrmRetornoBancario_Modelo(const QList<TLinhaRetorno> &linhas, QObject *parent)
        : QAbstractTableModel(parent), m_linhas(linhas)
    {
    }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // A valid parent means a cell is asked for children. A flat table has none, so both counts
        // answer 0 in that case.
        return parent.isValid() ? 0 : int(m_linhas.size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(std::size(UfrmRetornoBancario_Colunas));
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // The row is compared with the list's present size, so an index made before the list
        // shrank yields an empty value instead of reading past its end.
        if (!index.isValid() || index.row() >= m_linhas.size()) {
            return QVariant();
        }
        if (role == Qt::DisplayRole) {
            return UfrmRetornoBancario_Texto(m_linhas.at(index.row()), index.column());
        }
        // Columns 8 to 11 are the four amounts, from "Val. Valor" to "Val. Recebido"; they are
        // aligned right so that their decimals line up.
        if (role == Qt::TextAlignmentRole && index.column() >= 8 && index.column() <= 11) {
            return int(Qt::AlignRight | Qt::AlignVCenter);
        }
        return QVariant();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < int(std::size(UfrmRetornoBancario_Colunas))) {
            return QString::fromUtf8(UfrmRetornoBancario_Colunas[section].titulo);
        }
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    // The list has already been changed by its owner when this runs; the empty reset only tells
    // the view to read everything again. A reset also drops the view's current cell, which is why
    // Mostrar picks one afterwards.
    void Recarregar()
    {
        beginResetModel();
        endResetModel();
    }

private:
    const QList<TLinhaRetorno> &m_linhas;
};

TfrmRetornoBancario::TfrmRetornoBancario(QWidget *parent) : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("Baixa por retorno bancário"));
    auto *topo = new QWidget(this);
    auto *g = new QGridLayout(topo);
    g->setContentsMargins(0, 0, 0, 0);
    // Each logical row takes two grid rows, the caption above its control. For linha 1 the label
    // lands in grid row 2 and the control in row 3; span widens both by the same number of
    // columns.
    auto campo = [&](int linha, int coluna, const QString &rotulo, QWidget *controle, int span = 1) {
        g->addWidget(new QLabel(rotulo, topo), linha * 2, coluna, 1, span);
        g->addWidget(controle, linha * 2 + 1, coluna, 1, span);
    };
    auto *arquivo = new QWidget(topo);
    auto *ha = new QHBoxLayout(arquivo);
    ha->setContentsMargins(0, 0, 0, 0);
    edtArquivo = new QLineEdit(arquivo);
    edtArquivo->setObjectName(QStringLiteral("edtArquivo"));
    edtArquivo->setReadOnly(true);
    BitBtn1 = new QPushButton(QStringLiteral("..."), arquivo);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    ha->addWidget(edtArquivo, 1);
    ha->addWidget(BitBtn1);
    campo(0, 0, QStringLiteral("Arquivo"), arquivo, 3);
    cbTpPgto = new TComboBoxEx2(topo);
    cbTpPgto->setObjectName(QStringLiteral("cbTpPgto"));
    campo(0, 3, QStringLiteral("Forma de Pagamento"), cbTpPgto);
    auto *data = new QWidget(topo);
    auto *hd = new QHBoxLayout(data);
    hd->setContentsMargins(0, 0, 0, 0);
    dtpFim = new QDateEdit(QDate::currentDate(), data);
    dtpFim->setObjectName(QStringLiteral("dtpFim"));
    dtpFim->setCalendarPopup(true);
    cbDataFixa = new QCheckBox(QStringLiteral("Usar Data Fixa"), data);
    cbDataFixa->setObjectName(QStringLiteral("cbDataFixa"));
    hd->addWidget(dtpFim, 1);
    hd->addWidget(cbDataFixa);
    campo(1, 0, QStringLiteral("Data de Baixa"), data);
    cbCaixa = new TComboBoxEx2(topo);
    cbCaixa->setObjectName(QStringLiteral("cbCaixa"));
    campo(1, 1, QStringLiteral("Caixa"), cbCaixa);
    cbCaixaTaxa = new TComboBoxEx2(topo);
    cbCaixaTaxa->setObjectName(QStringLiteral("cbCaixaTaxa"));
    campo(1, 2, QStringLiteral("Conta Caixa de Taxa de Cobrança"), cbCaixaTaxa, 2);

    cxGrid = new QTableView(this);
    cxGrid->setObjectName(QStringLiteral("cxGrid"));
    m_modelo = new UfrmRetornoBancario_Modelo(m_retorno.Linhas, cxGrid);
    cxGrid->setModel(m_modelo);
    PrepararGrade(cxGrid);
    // Columns can be hidden only after setModel, because the header has no sections before it
    // knows the model. Hidden columns still exist in the model, so Celula can read them.
    for (int c = 0; c < int(std::size(UfrmRetornoBancario_Colunas)); ++c) {
        cxGrid->setColumnHidden(c, !UfrmRetornoBancario_Colunas[c].visivel);
    }

    auto *rodape = new QWidget(this);
    auto *hr = new QHBoxLayout(rodape);
    hr->setContentsMargins(0, 0, 0, 0);
    // Adds a caption and a value label side by side and returns the value label. The object name
    // is set on the value, not on the caption, and Mostrar supplies its text.
    auto total = [&](const char *nome, const QString &rotulo) {
        hr->addWidget(new QLabel(rotulo, rodape));
        auto *l = new QLabel(rodape);
        l->setObjectName(QLatin1String(nome));
        l->setMinimumWidth(90);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        hr->addWidget(l);
        return l;
    };
    lQtde = total("lQtde", QStringLiteral("Qtde."));
    lTotal = total("lTotal", QStringLiteral("Total"));
    lAberto = total("lAberto", QStringLiteral("em Aberto"));
    lBaixadas = total("lBaixadas", QStringLiteral("Baixadas"));
    lTaxa = total("lTaxa", QStringLiteral("Taxa"));
    hr->addStretch(1);
    btnBaixar = new QPushButton(QStringLiteral("Baixar"), rodape);
    btnBaixar->setObjectName(QStringLiteral("btnBaixar"));
    BtnPrint = new QPushButton(QStringLiteral("Imprimir"), rodape);
    BtnPrint->setObjectName(QStringLiteral("BtnPrint"));
    btnMotivo = new QPushButton(QStringLiteral("Motivo (M)"), rodape);
    btnMotivo->setObjectName(QStringLiteral("btnMotivo"));
    BtnCancel = new QPushButton(QStringLiteral("Sair"), rodape);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    // In a dialog, Qt lets an auto-default button answer Enter pressed in another field. Turning
    // this off keeps a stray Enter from starting "Baixar".
    for (QPushButton *b : {btnBaixar, BtnPrint, btnMotivo, BtnCancel}) {
        b->setAutoDefault(false);
        hr->addWidget(b);
    }

    m_layout->addWidget(topo);
    m_layout->addWidget(cxGrid, 1);
    m_layout->addWidget(rodape);

    // The handlers are passed through Protegido under their own names. CarregarArquivo rethrows
    // after cleaning up, so an exception from a failed read leaves BitBtn1Click and reaches this
    // wrapper.
    connect(BitBtn1, &QPushButton::clicked, this, Protegido(this, "BitBtn1Click", [this] { BitBtn1Click(); }));
    connect(btnBaixar, &QPushButton::clicked, this, Protegido(this, "btnBaixarClick", [this] { btnBaixarClick(); }));
    connect(btnMotivo, &QPushButton::clicked, this, Protegido(this, "btnMotivoClick", [this] { btnMotivoClick(); }));
    connect(BtnPrint, &QPushButton::clicked, this, Protegido(this, "BtnPrintClick", [this] { BtnPrintClick(); }));
    connect(BtnCancel, &QPushButton::clicked, this, [this] { Fechar(); });
    // Shows the empty state at once: no rows, a count of 0 and the totals as m_retorno starts with
    // them.
    Mostrar();
}

TfrmRetornoBancario::~TfrmRetornoBancario() = default;

// Needs DM1 and its connection to exist already. The fixed-date box starts from the stored setting
// that FormClose writes back, so the choice carries over to the next opening.
void TfrmRetornoBancario::FormCreate()
{
    TConexao &conexao = *DM1->ZConnection;
    CombosFinanceiro_Itens(cbTpPgto, GetListaTipoPg());
    CombosFinanceiro_Itens(cbCaixa, CombosFinanceiro_Caixas());
    CombosFinanceiro_Itens(cbCaixaTaxa, GetListaContasCaixa(QStringLiteral("D"), 2));
    cbDataFixa->setChecked(CfgBool(conexao, Cfg::InfoGeral_UsarDataFixa));
}

void TfrmRetornoBancario::FormClose()
{
    GuardHandler(this, "FormClose", [this] {
        // With no data module or connection at closing time, the setting is simply not saved and
        // the stored value stays as it was.
        if (DM1 && DM1->ZConnection) {
            SetCfgBool(*DM1->ZConnection, Cfg::InfoGeral_UsarDataFixa, cbDataFixa->isChecked(), true);
        }
    });
}

// Returns true when the key has been dealt with and false to let it go on. Escape closes from any
// control, whereas M and the arrows act only inside the grid, so the same keys keep their normal
// use in the combos and the date field.
bool TfrmRetornoBancario::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    if (event->key() == Qt::Key_Escape) {
        Fechar();
        return true;
    }
    // The focus may sit on the grid itself or on a widget inside it, so both are accepted.
    if (focused == cxGrid || (focused && cxGrid->isAncestorOf(focused))) {
        if (event->key() == Qt::Key_M) {
            Guard("btnMotivoClick", [this] { btnMotivoClick(); });
            return true;
        }
        if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
            QScrollBar *barra = cxGrid->horizontalScrollBar();
            // Left and right scroll the view sideways by one step and leave the current cell where
            // it is. The scroll bar limits the value to its own range, so no check at the ends is
            // needed.
            barra->setValue(barra->value() + (event->key() == Qt::Key_Left ? -barra->singleStep() : barra->singleStep()));
            return true;
        }
    }
    return false;
}

// Must follow every change to m_retorno's rows or totals, since neither the model nor the labels
// notice a change by themselves.
void TfrmRetornoBancario::Mostrar()
{
    m_modelo->Recarregar();
    const TTotaisRetorno &t = m_retorno.Totais;
    lQtde->setText(QString::number(m_retorno.Linhas.size()));
    lAberto->setText(UfrmRetornoBancario_Moeda(t.Aberto));
    lBaixadas->setText(UfrmRetornoBancario_Moeda(t.Baixadas));
    lTotal->setText(UfrmRetornoBancario_Moeda(t.Total));
    lTaxa->setText(UfrmRetornoBancario_Moeda(t.Taxa));
    // The reset has cleared the current cell, so the first row is chosen again to give "Motivo"
    // and "Imprimir" a row to work on. Column 2 is the first visible one, as 0 and 1 are hidden.
    // An empty list leaves no current cell.
    if (!m_retorno.Linhas.isEmpty() && !cxGrid->currentIndex().isValid()) {
        cxGrid->setCurrentIndex(m_modelo->index(0, 2));
    }
}

// Searches the captions from left to right and reads the cell through the model, so the result is
// exactly the text on screen. An unknown caption or a row outside the list gives an empty string.
QString TfrmRetornoBancario::Celula(int linha, const QString &coluna) const
{
    for (int c = 0; c < int(std::size(UfrmRetornoBancario_Colunas)); ++c) {
        if (coluna == QString::fromUtf8(UfrmRetornoBancario_Colunas[c].titulo)) {
            return m_modelo->data(m_modelo->index(linha, c), Qt::DisplayRole).toString();
        }
    }
    return QString();
}

void TfrmRetornoBancario::BitBtn1Click()
{
    const QString arquivo =
        EscolherArquivo ? EscolherArquivo(this)
                        : QFileDialog::getOpenFileName(this, windowTitle(), QString(),
                                                       QStringLiteral("Retorno Bancário (*.ret);;Retorno Bancário (*.crt)"));
    // A cancelled dialog returns an empty name; the rows loaded earlier then stay on the screen
    // untouched.
    if (arquivo.isEmpty()) {
        return;
    }
    CarregarArquivo(arquivo);
}

// A read can fail in two ways. When the return object answers false, whatever rows it holds are
// shown and its message follows; when it throws, the rows and totals are emptied before the
// exception goes on to the caller.
void TfrmRetornoBancario::CarregarArquivo(const QString &caminho)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = false;
    try {
        edtArquivo->setText(QFileInfo(caminho).fileName());
        ok = m_retorno.CarregarArquivo(caminho, Empresa.CNPJ);
    } catch (...) {
        // Override cursors are stacked in Qt, so each set needs its restore on this path too, or
        // the wait cursor would remain after the error.
        QApplication::restoreOverrideCursor();
        // The read may have stopped partway. Clearing rows and totals together keeps an incomplete
        // list from being settled or printed.
        m_retorno.Linhas.clear();
        m_retorno.Totais = TTotaisRetorno();
        Mostrar();
        throw;
    }
    // The grid is refreshed and the cursor restored before the message box opens, so the user
    // reads the error with the normal pointer.
    Mostrar();
    QApplication::restoreOverrideCursor();
    if (!ok) {
        ShowMessageBox(m_retorno.Mensage, windowTitle(), MsgFlags::Error);
    }
}

// Goes from cheap checks to the write: the three choices, the cash register, the confirmations,
// then the transaction. Any early return leaves the accounts and the rows as they were. An index
// below 0 means nothing is selected, and the focus moves to that combo.
void TfrmRetornoBancario::btnBaixarClick()
{
    if (cbTpPgto->currentIndex() < 0) {
        ShowMessageBox(QStringLiteral("Selecione uma Forma de Pagamento."), windowTitle(), MsgFlags::Information);
        cbTpPgto->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (cbCaixa->currentIndex() < 0) {
        ShowMessageBox(QStringLiteral("Selecione um caixa."), windowTitle(), MsgFlags::Information);
        cbCaixa->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (cbCaixaTaxa->currentIndex() < 0) {
        ShowMessageBox(QStringLiteral("Selecione um conta caixa de taxa de cobrança."), windowTitle(),
                       MsgFlags::Information);
        cbCaixaTaxa->setFocus(Qt::OtherFocusReason);
        return;
    }
    const int caixa = CombosFinanceiro_Codigo(cbCaixa).toInt();
    // A refusal ends the run here without a further message from this method.
    if (!TControleCaixa::GetInstance(DM1->ZConnection)->VerificarCaixa(caixa, -1, true)) {
        return;
    }
    if (ShowMessageBox(QStringLiteral("Deseja dar baixa nas contas em aberto?"), windowTitle(), MsgFlags::Question) !=
        MsgResult::Yes) {
        return;
    }
    // Asked only when the date field differs from today, whether or not the fixed-date box is
    // ticked.
    if (dtpFim->date() != QDate::currentDate() &&
        ShowMessageBox(QStringLiteral("A data de baixa está diferente de hoje, deseja confirmar?"), windowTitle(),
                       MsgFlags::Question) != MsgResult::Yes) {
        return;
    }
    // Collects the screen's choices so that the settlement does not read the controls. The date
    // goes along even when UsarDataFixa is false; the flag tells the two cases apart.
    TPedidoBaixaRetorno p;
    p.CodTipoPg = CombosFinanceiro_Codigo(cbTpPgto);
    p.IdCaixa = caixa;
    p.CodContasCaixaTaxa = CombosFinanceiro_Codigo(cbCaixaTaxa);
    p.UsarDataFixa = cbDataFixa->isChecked();
    p.DataFixa = dtpFim->date();
    p.IdOperador = IdOperadorLogado.toInt();
    // One transaction: every write-off and the charges, or nothing. After a rollback the rows
    // are matched again, so that none shows "BAIXADO" for an account still open.
    const bool gravado = CombosFinanceiro_Transacao(windowTitle(), [&] { m_retorno.Baixar(p); });
    if (!gravado) {
        m_retorno.Listar();
    }
    // Runs after success and after rollback alike, as both may have changed row states and totals.
    Mostrar();
}

void TfrmRetornoBancario::btnMotivoClick()
{
    const QModelIndex atual = cxGrid->currentIndex();
    // Without rows, titles in the return object or a current cell there is nothing to look up, so
    // the key or button does nothing.
    if (m_retorno.Linhas.isEmpty() || m_retorno.Retorno.ListadeBoletos.isEmpty() || !atual.isValid()) {
        return;
    }
    // The grid row is the position in Linhas because the view uses the model directly, with no
    // sorting proxy between. The title is then found by the row's own Index, which need not equal
    // that position.
    const QString motivo = m_retorno.Motivo(m_retorno.Linhas.at(atual.row()).Index);
    if (!motivo.isEmpty()) {
        ShowMessageBox(motivo, windowTitle(), MsgFlags::Information);
    }
    // Gives the focus back to the grid, so that M works again on the next row after the button was
    // clicked.
    cxGrid->setFocus(Qt::OtherFocusReason);
}

void TfrmRetornoBancario::BtnPrintClick()
{
    const QModelIndex atual = cxGrid->currentIndex();
    // Only the current row is tested for a bank number, yet the whole list is printed. After
    // Mostrar the current row is the first one until the user moves.
    if (!atual.isValid() || m_retorno.Linhas.at(atual.row()).NossoNumero.isEmpty()) {
        ShowMessageBox(QStringLiteral("Não Existe Nenhum Retorno para Impressão"), QStringLiteral("Retorno Bancário"),
                       MsgFlags::Warning);
        return;
    }
    TrptRetornoBancario rpt;
    rpt.Preparar(m_retorno.Linhas, lAberto->text(), lBaixadas->text(), lTaxa->text());
    rpt.Imprimir(this);
}

// ---------------------------------------------------------------- TrptRetornoBancario

TrptRetornoBancario::TrptRetornoBancario()
{
    QuickRep.Titulo = QStringLiteral("Retorno Bancário");
    QuickRep.Paisagem = true;
    QuickRep.Zebrado = true;
    QuickRep.CorZebrado = QColor(238, 238, 238);
    QuickRep.Summary = false;
    struct Coluna
    {
        const char *titulo;
        double largura;
        const char *campo;
        Qt::Alignment alinhamento;
    };
    // The third value of each entry is the field name that Preparar's row function compares, so
    // both must be spelled alike or the column prints empty. The widths add up to 277; widening
    // one column means taking from another to keep that total.
    const Coluna colunas[] = {
        {"Status", 40, "Status", Qt::AlignLeft},          {"Pessoa", 60, "Pessoa", Qt::AlignLeft},
        {"Parcela", 18, "Parcela", Qt::AlignCenter},      {"Dt. Venc.", 20, "DtVenc", Qt::AlignCenter},
        {"Dt. Baixa", 20, "DtBaixa", Qt::AlignCenter},    {"Val. Valor", 22, "Valor", Qt::AlignRight},
        {"Val. Desc", 20, "Desconto", Qt::AlignRight},    {"Val. MJ", 20, "MoraJuros", Qt::AlignRight},
        {"Val. Rec", 22, "Recebido", Qt::AlignRight},     {"Nosso Numero", 35, "NossoNumero", Qt::AlignLeft},
    };
    for (const Coluna &c : colunas) {
        // Every column is declared as text, since Preparar already delivers dates and amounts
        // formatted.
        QuickRep.AddColumn(QString::fromUtf8(c.titulo), c.largura, QLatin1String(c.campo), TReportFormat::Text,
                           c.alinhamento);
    }
}

// Must run before Imprimir. The row functions keep a pointer to this report object and read
// m_linhas later, so the object has to stay alive and in place until printing ends.
void TrptRetornoBancario::Preparar(const QList<TLinhaRetorno> &linhas, const QString &aberto, const QString &baixadas,
                                   const QString &taxa)
{
    m_linhas = linhas;
    const auto rs = [](Currency v) { return QStringLiteral("R$") + v.toBrazilian(2, true); };
    QuickRep.SetRows(std::make_unique<TFuncRows>(
        [this] { return int(m_linhas.size()); },
        [this, rs](int i, const QString &campo) -> QVariant {
            const TLinhaRetorno &l = m_linhas.at(i);
            if (campo == QLatin1String("Status")) {
                return l.Status;
            }
            if (campo == QLatin1String("Pessoa")) {
                return l.NomePessoa;
            }
            if (campo == QLatin1String("Parcela")) {
                return l.Parcela;
            }
            if (campo == QLatin1String("DtVenc")) {
                return l.DtVencimento.isValid() ? l.DtVencimento.toString(QStringLiteral("dd/MM/yyyy")) : QString();
            }
            if (campo == QLatin1String("DtBaixa")) {
                return l.DtBaixa.isValid() ? l.DtBaixa.toString(QStringLiteral("dd/MM/yyyy")) : QString();
            }
            if (campo == QLatin1String("Valor")) {
                return rs(l.Valor);
            }
            if (campo == QLatin1String("Desconto")) {
                return rs(l.Desconto);
            }
            if (campo == QLatin1String("MoraJuros")) {
                return rs(l.MoraJuros);
            }
            if (campo == QLatin1String("Recebido")) {
                return rs(l.Recebido);
            }
            if (campo == QLatin1String("NossoNumero")) {
                return l.NossoNumero;
            }
            // A field name matching none of the above leaves the cell empty.
            return QVariant();
        }));
    // The printed total is added up here from the received amounts and not taken from the screen:
    // rows of 100,00 and 50,50 give "R$150,50". The other three totals arrive as finished texts.
    Currency soma;
    for (const TLinhaRetorno &l : linhas) {
        soma += l.Recebido;
    }
    // Summary lines are appended, so without this a second Preparar would print them twice.
    QuickRep.Resumo.clear();
    const auto texto = [this](const QString &rotulo, const QString &valor) {
        // The value is captured by copy because the function is called during printing, when the
        // caller's string may be gone.
        QuickRep.AddResumo(rotulo, [valor](const TReportRows &, int, int) { return QVariant(valor); },
                           TReportFormat::Text);
    };
    texto(QStringLiteral("Total:"), rs(soma));
    texto(QStringLiteral("Qtde."), QString::number(linhas.size()));
    texto(QStringLiteral("Taxa:"), taxa);
    texto(QStringLiteral("Baixadas:"), baixadas);
    texto(QStringLiteral("em Aberto:"), aberto);
}

void TrptRetornoBancario::Imprimir(QWidget *parent)
{
    // Logo and company lines are fetched at each printing, after the rows are in place, and not
    // kept from the constructor.
    QuickRep.Logo = LoadReportLogo();
    QuickRep.Empresa = ReportCompanyLines(EmpresaDoRelatorio());
    PrintReport(QuickRep, parent, QStringLiteral("Retornos Bancários"), true);
}
