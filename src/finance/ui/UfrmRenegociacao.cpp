/*
 * Lets the user pick a person, mark open accounts of that person and replace them with a down
 * payment and instalments. The account list lives in m_renegociacao; the grid model only reads it,
 * so each change to it has to be announced to the model. Marking a row refreshes vSubtotal, and
 * Calcular derives the percentages, the instalment and the total from that subtotal and the typed
 * fields. btnRenegociarClick recalculates, checks the input, asks for confirmation and posts the
 * plan in one transaction, then clears the fields and reloads the list.
 */
#include "finance/ui/UfrmRenegociacao.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/RadioGroupEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "devices/UControleCaixa.h"
#include "finance/UFinanceiro.h"
#include "finance/ui/CombosFinanceiro.h"
#include "shell/ListaContasCaixa.h"
#include "shell/UVariaveisGlobais.h"

#include <QAction>
#include <QBrush>
#include <QComboBox>
#include <QDateEdit>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The typing rules of the money, percent and interval fields.
class UfrmRenegociacao_Filtro : public QObject
{
public:
    // With intervalo true the filter applies the rule for the interval list, otherwise the one for
    // amounts.
    UfrmRenegociacao_Filtro(QObject *parent, bool intervalo) : QObject(parent), m_intervalo(intervalo) {}

protected:
    // Returning true swallows the key before the field sees it; false lets it through.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        auto *k = static_cast<QKeyEvent *>(event);
        const QString texto = k->text();
        // Keys without text, the editing and navigation keys and Ctrl combinations go through
        // untested, otherwise the user could not delete, leave the field or use shortcuts such as
        // copy.
        if (texto.isEmpty() || k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Tab ||
            k->key() == Qt::Key_Backtab || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter ||
            k->key() == Qt::Key_Escape || (k->modifiers() & Qt::ControlModifier)) {
            return false;
        }
        const QChar c = texto.at(0);
        // The interval rule also needs the text typed so far, as whether a character is accepted
        // can depend on it; the rule for amounts looks at the character alone.
        if (m_intervalo) {
            auto *edit = qobject_cast<QLineEdit *>(watched);
            return !TRenegociacao::AceitaTeclaIntervalo(edit ? edit->text() : QString(), c);
        }
        return !TRenegociacao::AceitaTeclaValor(c);
    }

private:
    bool m_intervalo;
};

// An amount typed with a decimal comma; anything that is no amount counts as 0.
Currency UfrmRenegociacao_Valor(const QLineEdit *edit)
{
    bool ok = false;
    const Currency c = Currency::fromBrazilian(edit->text().trimmed(), &ok);
    return ok ? c : Currency();
}

// Two decimals unless told otherwise; the instalment value is shown with three.
QString UfrmRenegociacao_Texto(Currency c, int decimais = 2)
{
    return c.toBrazilian(decimais, false);
}

// The object name is given to each field here, and pai owns the result. Read-only fields hold
// calculated figures.
QLineEdit *UfrmRenegociacao_Edit(QWidget *pai, const char *nome, bool somenteLeitura = false)
{
    auto *e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(somenteLeitura);
    e->setAlignment(Qt::AlignRight);
    return e;
}

} // namespace

// ---------------------------------------------------------------- grid

TContasRenegociacaoModel::TContasRenegociacaoModel(TRenegociacao &renegociacao, QObject *parent)
    : QAbstractTableModel(parent), m_renegociacao(renegociacao)
{
}

// A table has no child rows, so a valid parent gives 0.
int TContasRenegociacaoModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_renegociacao.Contas().size());
}

// The 7 has to agree with the titles in headerData and the column cases in data; a new column
// means changing all three.
int TContasRenegociacaoModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 7;
}

QVariant TContasRenegociacaoModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char *const titulos[] = {"ID", "Dt. Lançam.", "Dt. Vencim.", "Par.", "Qtde. Par.", "Valor",
                                          "Histórico"};
    // Vertical headers and other roles are left to the base class, and the range test keeps the
    // index within the seven titles.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 7) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return QString::fromUtf8(titulos[section]);
}

QVariant TContasRenegociacaoModel::data(const QModelIndex &index, int role) const
{
    // The view can ask with an index from before the list shrank; without the row test, at() would
    // throw.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const TContaRenegociacao &c = m_renegociacao.Contas().at(size_t(index.row()));
    // Marked rows stand out in bold blue, through the font and foreground roles below.
    const bool marcada = c.Marca == 1;
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0:
            return QString::number(c.idConta);
        case 1:
            return c.dtLancamento.toString(QStringLiteral("dd/MM/yyyy"));
        case 2:
            return c.dtVencimento.toString(QStringLiteral("dd/MM/yyyy"));
        case 3:
            return QString::number(c.parcela);
        case 4:
            return QString::number(c.qtdeParcelas);
        case 5:
            return c.valor.toBrazilian(2, true);
        case 6:
            return c.historico;
        }
        return {};
    case Qt::TextAlignmentRole:
        return index.column() == 5 ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    case Qt::ForegroundRole:
        return marcada ? QVariant(QBrush(Qt::blue)) : QVariant();
    case Qt::FontRole:
        if (marcada) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    // The raw mark, which FormKeyDown reads to decide whether the space bar sets or clears it.
    case Qt::UserRole:
        return c.Marca;
    }
    return {};
}

// The accounts have already been replaced in m_renegociacao when this runs, so the empty reset
// only makes the views read everything again. A reset also drops the current row and the
// selection.
void TContasRenegociacaoModel::Recarregado()
{
    beginResetModel();
    endResetModel();
}

// The whole row is announced, since a mark changes the font and colour of each column.
void TContasRenegociacaoModel::LinhaAlterada(int row)
{
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// ---------------------------------------------------------------- window

TfrmRenegociacao::TfrmRenegociacao(QWidget *parent) : TBaseForm(parent), m_renegociacao(DM1)
{
    setWindowTitle(QStringLiteral("Renegociação"));
    auto *topo = new QWidget(this);
    auto *g = new QGridLayout(topo);
    g->setContentsMargins(0, 0, 0, 0);
    int linha = 0;
    // Puts the label in row linha and its control in the row below. linha is captured by
    // reference, so each block of fields moves it on by 2 (2, 4, 6) before adding its own.
    auto rotulo = [&](const QString &texto, QWidget *controle, int coluna, int span = 1) {
        g->addWidget(new QLabel(texto, topo), linha, coluna);
        g->addWidget(controle, linha + 1, coluna, 1, span);
    };

    rgContas = new TRadioGroupEx(topo);
    rgContas->setObjectName(QStringLiteral("rgContas"));
    rgContas->setTitle(QStringLiteral("Contas a"));
    rgContas->AddItem(QStringLiteral("Receber"));
    rgContas->AddItem(QStringLiteral("Pagar"));
    // Chosen before ItemClicked is connected, so rgContasClick does not run here; FormCreate fills
    // the cash accounts for this first kind.
    rgContas->SetItemIndex(0);
    g->addWidget(rgContas, 0, 0, 2, 1);
    lblCliente = new QLabel(QStringLiteral("Cliente"), topo);
    lblCliente->setObjectName(QStringLiteral("lblCliente"));
    g->addWidget(lblCliente, 0, 1);
    auto *pessoa = new QWidget(topo);
    auto *hp = new QHBoxLayout(pessoa);
    hp->setContentsMargins(0, 0, 0, 0);
    edtCliente = new QLineEdit(pessoa);
    edtCliente->setObjectName(QStringLiteral("edtCliente"));
    edtCliente->setReadOnly(true);
    btnCliente = new QPushButton(QStringLiteral("..."), pessoa);
    btnCliente->setObjectName(QStringLiteral("btnCliente"));
    hp->addWidget(edtCliente, 1);
    hp->addWidget(btnCliente);
    g->addWidget(pessoa, 1, 1, 1, 3);
    // The period starts as one month back up to today. The date signals are connected further
    // down, so building the window does not ask for a customer.
    dtpInicio = new QDateEdit(QDate::currentDate().addMonths(-1), topo);
    dtpInicio->setObjectName(QStringLiteral("dtpInicio"));
    dtpInicio->setCalendarPopup(true);
    dtpFim = new QDateEdit(QDate::currentDate(), topo);
    dtpFim->setObjectName(QStringLiteral("dtpFim"));
    dtpFim->setCalendarPopup(true);
    g->addWidget(new QLabel(QStringLiteral("Vencimento de"), topo), 0, 4);
    g->addWidget(dtpInicio, 1, 4);
    g->addWidget(dtpFim, 1, 5);

    linha = 2;
    cbCaixa = new TComboBoxEx2(topo);
    cbCaixa->setObjectName(QStringLiteral("cbCaixa"));
    rotulo(QStringLiteral("Caixa"), cbCaixa, 0);
    cbContasCaixa = new TComboBoxEx2(topo);
    cbContasCaixa->setObjectName(QStringLiteral("cbContasCaixa"));
    rotulo(QStringLiteral("Conta Caixa"), cbContasCaixa, 1);
    cbTipoPgEnt = new TComboBoxEx2(topo);
    cbTipoPgEnt->setObjectName(QStringLiteral("cbTipoPgEnt"));
    rotulo(QStringLiteral("Tipo Pgto. da entrada"), cbTipoPgEnt, 2);
    cbTipoPgPar = new TComboBoxEx2(topo);
    cbTipoPgPar->setObjectName(QStringLiteral("cbTipoPgPar"));
    rotulo(QStringLiteral("Tipo Pgto. da parcela"), cbTipoPgPar, 3);
    cbEntrada = new QComboBox(topo);
    cbEntrada->setObjectName(QStringLiteral("cbEntrada"));
    cbEntrada->addItems({QStringLiteral("SIM"), QStringLiteral("NÃO")});
    // Neither answer is chosen at first; the empty text counts as no down payment wherever it is
    // compared with "SIM".
    cbEntrada->setCurrentIndex(-1);
    rotulo(QStringLiteral("Entrada"), cbEntrada, 4);
    edtpJuros = UfrmRenegociacao_Edit(topo, "edtpJuros");
    rotulo(QStringLiteral("Juros M. %"), edtpJuros, 5);

    linha = 4;
    edtvEntrada = UfrmRenegociacao_Edit(topo, "edtvEntrada");
    rotulo(QStringLiteral("Entrada $"), edtvEntrada, 0);
    edtpEnttrada = UfrmRenegociacao_Edit(topo, "edtpEnttrada", true);
    rotulo(QStringLiteral("Entrada %"), edtpEnttrada, 1);
    edtvDesconto = UfrmRenegociacao_Edit(topo, "edtvDesconto");
    rotulo(QStringLiteral("Desconto $"), edtvDesconto, 2);
    edtpDesconto = UfrmRenegociacao_Edit(topo, "edtpDesconto", true);
    rotulo(QStringLiteral("Desconto %"), edtpDesconto, 3);
    edtvAcrescimo = UfrmRenegociacao_Edit(topo, "edtvAcrescimo");
    rotulo(QStringLiteral("Acréscimo $"), edtvAcrescimo, 4);
    edtpAcrescimo = UfrmRenegociacao_Edit(topo, "edtpAcrescimo", true);
    rotulo(QStringLiteral("Acrés. %"), edtpAcrescimo, 5);

    linha = 6;
    seQtdeParcelas = new QSpinBox(topo);
    seQtdeParcelas->setObjectName(QStringLiteral("seQtdeParcelas"));
    // At 0 there are no instalments, which is accepted only together with a down payment.
    seQtdeParcelas->setRange(0, 48);
    rotulo(QStringLiteral("Parcelamento"), seQtdeParcelas, 0);
    edtInterParcelas = new QLineEdit(topo);
    edtInterParcelas->setObjectName(QStringLiteral("edtInterParcelas"));
    rotulo(QStringLiteral("Intervalo parcelas"), edtInterParcelas, 1, 2);
    edtValParcela = UfrmRenegociacao_Edit(topo, "edtValParcela", true);
    rotulo(QStringLiteral(" X "), edtValParcela, 3);
    edtTotalGeral = UfrmRenegociacao_Edit(topo, "edtTotalGeral", true);
    rotulo(QStringLiteral("Valor Total"), edtTotalGeral, 4);

    cxGrid = new QTableView(this);
    cxGrid->setObjectName(QStringLiteral("cxGrid"));
    // The model holds a reference to m_renegociacao, so both work on the same list and marks.
    m_model = new TContasRenegociacaoModel(m_renegociacao, cxGrid);
    cxGrid->setModel(m_model);
    cxGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid->horizontalHeader()->setStretchLastSection(true);
    cxGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    actMarcar = new QAction(QStringLiteral("Marcar"), cxGrid);
    actMarcar->setObjectName(QStringLiteral("actMarcar"));
    actDesmarcar = new QAction(QStringLiteral("Desmarcar"), cxGrid);
    actDesmarcar->setObjectName(QStringLiteral("actDesmarcar"));
    cxGrid->addAction(actMarcar);
    cxGrid->addAction(actDesmarcar);

    auto *rodape = new QWidget(this);
    auto *hr = new QHBoxLayout(rodape);
    hr->setContentsMargins(0, 0, 0, 0);
    edtDebitoTotal = UfrmRenegociacao_Edit(rodape, "edtDebitoTotal", true);
    edtSubtotal = UfrmRenegociacao_Edit(rodape, "edtSubtotal", true);
    hr->addWidget(new QLabel(QStringLiteral("Débito"), rodape));
    hr->addWidget(edtDebitoTotal);
    hr->addWidget(new QLabel(QStringLiteral("Sub total"), rodape));
    hr->addWidget(edtSubtotal);
    hr->addStretch(1);
    btnRenegociar = new QPushButton(QStringLiteral("Renegociar"), rodape);
    btnRenegociar->setObjectName(QStringLiteral("btnRenegociar"));
    btnSair = new QPushButton(QStringLiteral("Sair"), rodape);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    hr->addWidget(btnRenegociar);
    hr->addWidget(btnSair);

    m_layout->addWidget(topo);
    m_layout->addWidget(cxGrid, 1);
    m_layout->addWidget(rodape);

    auto *filtroValor = new UfrmRenegociacao_Filtro(this, false);
    // The four typed amounts share one filter and one recalculation, run when Enter is pressed or
    // the field loses focus, not at each key.
    for (QLineEdit *e : {edtpJuros, edtvEntrada, edtvDesconto, edtvAcrescimo}) {
        e->installEventFilter(filtroValor);
        connect(e, &QLineEdit::editingFinished, this, Protegido(this, "edtpJurosExit", [this] { Calcular(); }));
    }
    edtInterParcelas->installEventFilter(new UfrmRenegociacao_Filtro(this, true));
    connect(edtInterParcelas, &QLineEdit::editingFinished, this,
            Protegido(this, "edtInterParcelasExit", [this] { edtInterParcelasExit(); }));
    connect(btnCliente, &QPushButton::clicked, this, Protegido(this, "btnClienteClick", [this] { btnClienteClick(); }));
    connect(dtpInicio, &QDateEdit::dateChanged, this, Protegido(this, "dtpInicioChange", [this] { CarregarContas(); }));
    connect(dtpFim, &QDateEdit::dateChanged, this, Protegido(this, "dtpInicioChange", [this] { CarregarContas(); }));
    connect(rgContas, &TRadioGroupEx::ItemClicked, this, Protegido(this, "rgContasClick", [this] { rgContasClick(); }));
    connect(actMarcar, &QAction::triggered, this, Protegido(this, "actMarcarExecute", [this] { actMarcarExecute(); }));
    connect(actDesmarcar, &QAction::triggered, this,
            Protegido(this, "actDesmarcarExecute", [this] { actDesmarcarExecute(); }));
    connect(cbEntrada, &QComboBox::currentIndexChanged, this,
            Protegido(this, "cbEntradaChange", [this] { cbEntradaChange(); }));
    // Only a change made in the box itself rewrites the intervals. edtInterParcelasExit also sets
    // this value, and without the focus test its typed intervals would be replaced by the default
    // ones.
    connect(seQtdeParcelas, &QSpinBox::valueChanged, this, Protegido(this, "seQtdeParcelasChange", [this] {
                if (seQtdeParcelas->hasFocus()) {
                    seQtdeParcelasChange();
                }
            }));
    connect(btnRenegociar, &QPushButton::clicked, this,
            Protegido(this, "btnRenegociarClick", [this] { btnRenegociarClick(); }));
    connect(btnSair, &QPushButton::clicked, this, [this] { Fechar(); });
    // Needs all the controls above to exist, as it writes to most of them.
    LimparCampos();
    // Called directly because cbEntrada was already at -1, so LimparCampos caused no change
    // signal; without this the down payment fields would start enabled.
    cbEntradaChange();
}

TfrmRenegociacao::~TfrmRenegociacao() = default;

// Fills the combos. The cash accounts depend on the kind of account, so rgContasClick fills that
// one again when the kind changes; the payment types are read once and serve both combos.
void TfrmRenegociacao::FormCreate()
{
    CombosFinanceiro_Itens(cbCaixa, CombosFinanceiro_Caixas());
    const QStringList tipos = GetListaTipoPg();
    CombosFinanceiro_Itens(cbTipoPgEnt, tipos);
    CombosFinanceiro_Itens(cbTipoPgPar, tipos);
    CombosFinanceiro_Itens(cbContasCaixa, GetListaContasCaixa(TipoContaToStr(tipo()), 2));
}

// Index 1 is payables; any other index, including no choice, counts as receivables.
TTipoConta TfrmRenegociacao::tipo() const
{
    return rgContas->ItemIndex() == 1 ? tcDebito : tcCredito;
}

// Returns true for the keys it has dealt with: Escape closes the window and the space bar toggles
// the current account.
bool TfrmRenegociacao::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    if (event->key() == Qt::Key_Escape) {
        Fechar();
        return true;
    }
    // Space is taken whenever the grid has the focus, even with no current row, so it never
    // reaches the grid itself. A mark of 1 becomes 0 and any other value becomes 1.
    if (event->key() == Qt::Key_Space && focused == cxGrid) {
        const QModelIndex atual = cxGrid->currentIndex();
        if (atual.isValid()) {
            Guard("cxGridKeyPress", [&] { marcar(m_model->data(atual, Qt::UserRole).toInt() == 1 ? 0 : 1); });
        }
        return true;
    }
    return false;
}

// Searches customers or suppliers, according to the kind chosen, and hands the person picked to
// SelecionarPessoa. Cancelling, or accepting an empty result, leaves the current person and list
// as they were.
void TfrmRenegociacao::btnClienteClick()
{
    if (!DM1 || !DM1->ZConnection) {
        return;
    }
    const bool receber = tipo() == tcCredito;
    TlstAuxiliar busca(this, *DM1->ZConnection);
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de Clientes"));
    QStringList colunas;
    for (const char *c : {"p.idPessoa", "p.razaoSocial", "p.nomeFantasia", "p.cpfCnpj", "p.diaVencimento", "c.cidade",
                          "c.uf", "p.bairro", "p.logradouro", "p.numero", "p.complemento", "p.tel", "p.cel"}) {
        // Each column gets a LIKE that matches any non-null value. They are joined with OR inside
        // parentheses in the query; without those, AND would bind tighter and people of the wrong
        // kind would come through.
        colunas << QLatin1String(c) + QStringLiteral(" LIKE '%%'");
    }
    // The aliases ID, RazaoSocial and Dia Vencimento are the names the fields are read by below,
    // so they must change together.
    busca.zrqAuxiliar->SetSQL(QStringList{
        QStringLiteral("SELECT p.idPessoa AS `ID`, p.razaoSocial AS `RazaoSocial`, p.nomeFantasia AS `NomeFantasia`, "
                       "p.cpfCnpj AS `CPF/CNPJ`, p.diaVencimento AS `Dia Vencimento`, c.cidade AS `Cidade`, "
                       "c.uf AS `UF`, p.bairro AS `Bairro`, p.logradouro AS `Logradouro`, p.numero AS `Numero`, "
                       "p.complemento AS `Complemento`, p.tel AS `Telefone`, p.cel AS `Celular`"),
        QStringLiteral("FROM pessoas p LEFT JOIN cidades c ON c.codCidade = p.codCidade"),
        receber ? QStringLiteral("WHERE p.tpCliente = 'S'") : QStringLiteral("WHERE p.tpFornecedor = 'S'"),
        QStringLiteral("  AND (") + colunas.join(QStringLiteral(" OR ")) + QLatin1Char(')'),
        QStringLiteral("ORDER BY p.idPessoa")});
    // A function set in ExecutarBusca runs in place of the modal dialog and has to return a dialog
    // result.
    const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
    // The data set belongs to busca, so its values are read before this method ends.
    TDataSet *d = busca.zrqAuxiliar;
    if (r != QDialog::Accepted || !d->Active() || d->IsEmpty()) {
        return;
    }
    // A person without a due day is passed on with 0.
    SelecionarPessoa(d->FieldByName(QStringLiteral("ID"))->AsString(),
                     d->FieldByName(QStringLiteral("RazaoSocial"))->AsString(),
                     d->FieldByName(QStringLiteral("Dia Vencimento"))->IsNull()
                         ? 0
                         : d->FieldByName(QStringLiteral("Dia Vencimento"))->AsInteger());
}

// The id has to be set before CarregarContas, which refuses to work while it is empty.
void TfrmRenegociacao::SelecionarPessoa(const QString &idPessoa, const QString &nome, int dia)
{
    sIdPessoa = idPessoa;
    edtCliente->setText(nome.toUpper());
    diaVencimento = dia;
    CarregarContas();
}

// Reloads the accounts of the chosen person, kind and period, then brings the grid, the debt and
// the subtotal in line with the new list. Runs for a new person, a change of either date, a change
// of kind and after a renegotiation.
void TfrmRenegociacao::CarregarContas()
{
    if (sIdPessoa.isEmpty()) {
        ShowMessageBox(QStringLiteral("Selecione um cliente"), windowTitle(), MsgFlags::Information);
        btnCliente->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Remembers the kind the rows belong to. rgContasClick compares it with the choice on screen,
    // and btnRenegociarClick posts with it, so the plan matches the accounts listed.
    m_tipoListado = tipo();
    m_renegociacao.CarregarContas(m_tipoListado, sIdPessoa.toInt(), dtpInicio->date(), dtpFim->date());
    // Must follow the load and come before anything uses the grid, whose rows still describe the
    // old list until then.
    m_model->Recarregado();
    edtDebitoTotal->setText(UfrmRenegociacao_Texto(m_renegociacao.Debito()));
    SomarMarcadas();
}

// Keeps vSubtotal and its field together. Calcular and the checks before posting read the member,
// not the text.
void TfrmRenegociacao::SomarMarcadas()
{
    vSubtotal = m_renegociacao.SomarMarcadas();
    edtSubtotal->setText(UfrmRenegociacao_Texto(vSubtotal));
}

// Sets the mark of the current row, 1 for marked and 0 for not, and carries the change through to
// the totals. The menu actions and the space bar both end here.
void TfrmRenegociacao::marcar(int marca)
{
    const QModelIndex atual = cxGrid->currentIndex();
    // Without a current row, or with one past the end of the list, there is nothing to mark.
    if (!atual.isValid() || atual.row() >= int(m_renegociacao.Contas().size())) {
        return;
    }
    m_renegociacao.Contas()[size_t(atual.row())].Marca = marca;
    m_model->LinhaAlterada(atual.row());
    // The subtotal has to be renewed before Calcular, which takes it as the base of all its
    // figures.
    SomarMarcadas();
    cxGrid->setCurrentIndex(atual);
    Calcular();
}

void TfrmRenegociacao::actMarcarExecute()
{
    marcar(1);
}

void TfrmRenegociacao::actDesmarcarExecute()
{
    marcar(0);
}

// Reads the typed fields into the members, works out the plan and writes the results back to the
// screen. The members it leaves behind are what btnRenegociarClick checks and posts, so it has to
// run after the last edit.
void TfrmRenegociacao::Calcular()
{
    // With nothing marked there is no base to divide by. The figures on screen stay as they are,
    // and btnRenegociarClick refuses on the same test.
    if (vSubtotal <= Currency()) {
        return;
    }
    pJuros = UfrmRenegociacao_Valor(edtpJuros);
    vEntrada = UfrmRenegociacao_Valor(edtvEntrada);
    vDesconto = UfrmRenegociacao_Valor(edtvDesconto);
    vAcrescimo = UfrmRenegociacao_Valor(edtvAcrescimo);
    nQtdeParcelas = seQtdeParcelas->value();
    const Currency cem(100);
    // Percentages are of the marked subtotal, before discount and surcharge: with 200,00 marked, a
    // discount of 20,00 is 10% and a surcharge of 10,00 is 5%.
    pEntrada = vEntrada / vSubtotal * cem;
    pDesconto = vDesconto / vSubtotal * cem;
    pAcrescimo = vAcrescimo / vSubtotal * cem;

    TCalcularParcelas plano;
    // Discount and surcharge are applied before the interest: 200,00 less 20,00 plus 10,00 gives a
    // capital of 190,00.
    plano.Capital = vSubtotal - vDesconto + vAcrescimo;
    plano.ComEntrada = cbEntrada->currentText() == QLatin1String("SIM");
    plano.Entrada = vEntrada;
    plano.Quantidade = nQtdeParcelas;
    plano.Juros = pJuros;
    plano.CalcularComJurosComposto();
    vParcela = plano.Parcela;
    // Taken back from the plan, so that the field, the checks and the posted down payment all use
    // the figure the calculation ended with.
    vEntrada = plano.Entrada;

    edtvEntrada->setText(UfrmRenegociacao_Texto(vEntrada));
    edtpEnttrada->setText(UfrmRenegociacao_Texto(pEntrada));
    edtpDesconto->setText(UfrmRenegociacao_Texto(pDesconto));
    edtpAcrescimo->setText(UfrmRenegociacao_Texto(pAcrescimo));
    // Three decimals here, while the other amounts show two; the posted value is vParcela itself,
    // not this text.
    edtValParcela->setText(UfrmRenegociacao_Texto(vParcela, 3));
    edtTotalGeral->setText(UfrmRenegociacao_Texto(plano.Montante));
}

// The down payment and its payment type can be edited only when the answer is "SIM"; "NÃO" and no
// answer both disable them.
void TfrmRenegociacao::cbEntradaChange()
{
    const bool sim = cbEntrada->currentText() == QLatin1String("SIM");
    edtvEntrada->setEnabled(sim);
    cbTipoPgEnt->setEnabled(sim);
}

// Runs for a number of instalments changed by the user. It replaces the intervals with the default
// ones for that number, including any typed before.
void TfrmRenegociacao::seQtdeParcelasChange()
{
    edtInterParcelas->setText(TRenegociacao::IntervalosPadrao(seQtdeParcelas->value()));
    if (cbEntrada->currentText() != QLatin1String("SIM")) {
        // Without a down payment the field is zeroed first, so that Calcular does not pick up an
        // amount left from an earlier choice.
        edtvEntrada->setText(QStringLiteral("0,00"));
        edtvEntrada->setEnabled(false);
    } else {
        edtvEntrada->setEnabled(true);
    }
    Calcular();
}

// The opposite direction of seQtdeParcelasChange: the intervals typed decide the number of
// instalments. The text is replaced by its cleaned form, and the count comes from the same pass.
void TfrmRenegociacao::edtInterParcelasExit()
{
    int quantidade = 0;
    edtInterParcelas->setText(TRenegociacao::LimparIntervalos(edtInterParcelas->text(), &quantidade));
    seQtdeParcelas->setValue(quantidade);
    // Called here because the change of seQtdeParcelas recalculates only when that box has the
    // focus.
    Calcular();
}

// Switches the label and the cash accounts to the kind chosen. The list is reloaded only if a
// person is set and the rows are of the other kind, so clicking the option already chosen keeps
// the marks.
void TfrmRenegociacao::rgContasClick()
{
    lblCliente->setText(tipo() == tcCredito ? QStringLiteral("Cliente") : QStringLiteral("Fornecedor"));
    CombosFinanceiro_Itens(cbContasCaixa, GetListaContasCaixa(TipoContaToStr(tipo()), 2));
    // The accounts listed are always of the kind chosen, so that receivables are never
    // renegotiated as payables.
    if (!sIdPessoa.isEmpty() && m_tipoListado != tipo()) {
        CarregarContas();
        // The reload changed the subtotal, so the figures are worked out again from it.
        Calcular();
    }
}

// Checks, confirms and posts the renegotiation. Each refusal returns before anything is posted and
// leaves the fields and marks as they are.
void TfrmRenegociacao::btnRenegociarClick()
{
    // Taking the focus away from a field still being edited fires its editingFinished, so typed
    // intervals are cleaned and counted before Calcular reads the number of instalments.
    btnRenegociar->setFocus(Qt::OtherFocusReason);
    Calcular();
    // Tells the user what is missing and moves the focus to the control that needs attention.
    auto recusar = [this](const QString &mensagem, QWidget *foco) {
        ShowMessageBox(mensagem, windowTitle(), MsgFlags::Information);
        if (foco) {
            foco->setFocus(Qt::OtherFocusReason);
        }
    };
    if (IdOperadorLogado.isEmpty()) {
        ShowMessageBox(QStringLiteral("Não Existe nenhum Operador Cadastrado!"), windowTitle(), MsgFlags::Error);
        return;
    }
    if (sIdPessoa.isEmpty()) {
        return recusar(QStringLiteral("Selecione um cliente."), btnCliente);
    }
    // The same condition under which Calcular returns early, so past this point the members hold a
    // fresh calculation.
    if (vSubtotal <= Currency()) {
        return recusar(QStringLiteral("Selecione pelo menos um conta."), cxGrid);
    }
    if (cbCaixa->currentIndex() < 0) {
        return recusar(QStringLiteral("Selecione um caixa."), cbCaixa);
    }
    // Either part alone is enough: a down payment with 0 instalments passes, and so does no down
    // payment with 3 instalments.
    if (vEntrada.isZero() && nQtdeParcelas == 0) {
        return recusar(QStringLiteral("A entrada e/ou a quantidade de parcelas deve(m) ser maior que zero."),
                       edtvEntrada);
    }
    // Both payment types are checked before anything is written: a launch without one would
    // fail half-way.
    if (vEntrada > Currency() && cbTipoPgEnt->currentIndex() < 0) {
        return recusar(QStringLiteral("Selecione um tipo de pagamento."), cbTipoPgEnt);
    }
    if (nQtdeParcelas > 0 && cbTipoPgPar->currentIndex() < 0) {
        return recusar(QStringLiteral("Selecione um tipo de pagamento."), cbTipoPgPar);
    }
    const int caixa = CombosFinanceiro_Codigo(cbCaixa).toInt();
    // The register is checked before the question, so the user is not asked to confirm something
    // that would then be turned down.
    if (!TControleCaixa::GetInstance(DM1->ZConnection)->VerificarCaixa(caixa, -1, true)) {
        return;
    }
    if (ShowMessageBox(QStringLiteral("Deseja renegociar as contas marcadas?"), windowTitle(), MsgFlags::Question) !=
        MsgResult::Yes) {
        return;
    }
    TPlanoRenegociacao plano;
    // The kind of the accounts listed, not the one read from the radio group.
    plano.Tipo = m_tipoListado;
    plano.IdPessoa = sIdPessoa.toInt();
    plano.DiaVencimento = diaVencimento;
    plano.IdOperador = IdOperadorLogado.toInt();
    plano.IdCaixa = caixa;
    plano.CodContasCaixa = CombosFinanceiro_Codigo(cbContasCaixa);
    plano.CodTipoPgEntrada = CombosFinanceiro_Codigo(cbTipoPgEnt);
    plano.CodTipoPgParcela = CombosFinanceiro_Codigo(cbTipoPgPar);
    // The amounts come from the members set by Calcular, not from the rounded texts on screen.
    plano.Entrada = vEntrada;
    plano.QtdeParcelas = nQtdeParcelas;
    plano.Parcela = vParcela;
    plano.Intervalos = edtInterParcelas->text();
    // When this gives false the method stops without clearing anything, so the user can correct
    // the data and try again.
    if (!CombosFinanceiro_Transacao(windowTitle(), [&] { m_renegociacao.Renegociar(plano); })) {
        return;
    }
    // Read only after the posting has succeeded, and before the reload below works on
    // m_renegociacao again.
    sContas = m_renegociacao.ContasGeradas();
    ShowMessageBox(QStringLiteral("Contas Renegociadas com Sucesso!"), windowTitle(), MsgFlags::Information);
    LimparCampos();
    // The person stays selected, so the list is read again for the same person and period, and the
    // subtotal is renewed from it.
    CarregarContas();
}

// Puts the fields and the members behind them back to the start. The person, the period and the
// register are kept, which allows another renegotiation straight away.
void TfrmRenegociacao::LimparCampos()
{
    cbTipoPgEnt->setCurrentIndex(-1);
    cbTipoPgPar->setCurrentIndex(-1);
    cbContasCaixa->setCurrentIndex(-1);
    cbEntrada->setCurrentIndex(-1);
    for (QLineEdit *e : {edtpJuros, edtvEntrada, edtpEnttrada, edtvDesconto, edtpDesconto, edtvAcrescimo,
                         edtpAcrescimo, edtValParcela, edtTotalGeral}) {
        e->setText(QStringLiteral("0,00"));
    }
    // After a posting the focus is on btnRenegociar, so this change does not run
    // seQtdeParcelasChange.
    seQtdeParcelas->setValue(0);
    // The members are cleared along with the texts, because with a subtotal of 0 Calcular returns
    // early and would not refresh them.
    vSubtotal = Currency();
    vEntrada = Currency();
    nQtdeParcelas = 0;
    vParcela = Currency();
}
