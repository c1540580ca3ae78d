/*
 * Shows a seller's commission rows and totals up to a closing date and turns a positive balance
 * into a payable. A change of seller or date goes through dtpInicioChange, which reloads the grid
 * in AbrirComissoes and the amounts in CalcularTotais. The amounts stay in the vAberto to vGerado
 * fields, which BitBtn1Click tests and BtnPrintClick prints, so CalcularTotais has to run before
 * them. The list SQL, the totals and the closing come from TGeracaoComissao. The constructor
 * builds the widgets, and FormCreate later fills the combos from the database.
 */
#include "finance/ui/UfrmGerarComissao.h"

#include "core/CodedItems.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UDataSetModel.h"
#include "core/UMensagens.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "devices/UControleCaixa.h"
#include "finance/UFinanceiro.h"
#include "finance/ui/CombosFinanceiro.h"
#include "finance/ui/UrptComissao.h"
#include "shell/ListaContasCaixa.h"
#include "shell/UVariaveisGlobais.h"

#include <QBrush>
#include <QDateEdit>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

// Paid accounts and generated commissions in bold green.
class UfrmGerarComissao_Modelo : public TDataSetModel
{
public:
    using TDataSetModel::TDataSetModel;

    // Intercepts just the font and foreground roles and judges each cell by its own column and
    // displayed text. A row whose statusConta is Paga but whose statusComissao is not Gerada gets
    // one highlighted cell, not a green line. The text is read through the base class, so this
    // override does not call itself.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::FontRole || role == Qt::ForegroundRole) {
            const TField *f = FieldAt(index.column());
            const QString texto = TDataSetModel::data(index, Qt::DisplayRole).toString();
            // The status texts are compared exactly, so they must match what the list query
            // returns. The test on f covers a column that has no field behind it.
            const bool destaque =
                f && ((f->FieldName() == QLatin1String("statusConta") && texto == QLatin1String("Paga")) ||
                      (f->FieldName() == QLatin1String("statusComissao") && texto == QLatin1String("Gerada")));
            if (destaque) {
                if (role == Qt::ForegroundRole) {
                    return QBrush(Qt::darkGreen);
                }
                QFont fonte;
                fonte.setBold(true);
                return fonte;
            }
        }
        // Cells without highlight also end here for font and colour, which keeps the base model's
        // own styling.
        return TDataSetModel::data(index, role);
    }
};

// Gives the total labels one shared Brazilian format with two decimals.
QString UfrmGerarComissao_Valor(Currency c)
{
    return c.toBrazilian(2, true);
}

// Steps back one day from the first of the current month, which handles month lengths and year
// ends. On 15 March 2024 it goes from 1 March to 29 February; on any day of January it gives 31
// December of the year before.
QDate UfrmGerarComissao_UltimoDiaMesAnterior()
{
    const QDate hoje = QDate::currentDate();
    return QDate(hoje.year(), hoje.month(), 1).addDays(-1);
}

} // namespace

// Creates the widgets and prepares the dataset without opening it. m_geracao is created in the
// initialiser list because the body already asks it for the list SQL.
TfrmGerarComissao::TfrmGerarComissao(QWidget *parent) : TBaseForm(parent), m_geracao(std::make_unique<TGeracaoComissao>())
{
    setWindowTitle(QStringLiteral("Gerar Comissão de Vendedor"));
    auto *topo = new QWidget(this);
    auto *g = new QGridLayout(topo);
    g->setContentsMargins(0, 0, 0, 0);
    // Puts a caption in row 0 and its control in row 1 of the given column, with the same tooltip
    // on both. A caller passing no dica clears the tooltip.
    auto campo = [&](int coluna, const QString &rotulo, QWidget *controle, const QString &dica = QString()) {
        auto *l = new QLabel(rotulo, topo);
        l->setToolTip(dica);
        controle->setToolTip(dica);
        g->addWidget(l, 0, coluna);
        g->addWidget(controle, 1, coluna);
    };
    cbVendedor = new TComboBoxEx2(topo);
    cbVendedor->setObjectName(QStringLiteral("cbVendedor"));
    campo(0, QStringLiteral("Vendedor"), cbVendedor);
    // The date and its search button share one container so that together they fill a single grid
    // column.
    auto *fechamento = new QWidget(topo);
    auto *hf = new QHBoxLayout(fechamento);
    hf->setContentsMargins(0, 0, 0, 0);
    dtpFim = new QDateEdit(UfrmGerarComissao_UltimoDiaMesAnterior(), fechamento);
    dtpFim->setObjectName(QStringLiteral("dtpFim"));
    dtpFim->setCalendarPopup(true);
    btnFechamentos = new QPushButton(QStringLiteral("..."), fechamento);
    btnFechamentos->setObjectName(QStringLiteral("btnFechamentos"));
    hf->addWidget(dtpFim, 1);
    hf->addWidget(btnFechamentos);
    campo(1, QStringLiteral("Dt. Fechamento*"), fechamento,
          QStringLiteral("Data de Fechamento das Vendas para Geração de Comissão."));
    cbCaixa = new TComboBoxEx2(topo);
    cbCaixa->setObjectName(QStringLiteral("cbCaixa"));
    campo(2, QStringLiteral("Caixa"), cbCaixa);
    cbContasCaixa = new TComboBoxEx2(topo);
    cbContasCaixa->setObjectName(QStringLiteral("cbContasCaixa"));
    campo(3, QStringLiteral("Conta Caixa"), cbContasCaixa);
    cbTipoPG = new TComboBoxEx2(topo);
    cbTipoPG->setObjectName(QStringLiteral("cbTipoPG"));
    campo(4, QStringLiteral("Tipo Pgto."), cbTipoPG);
    dtpVencimento = new QDateEdit(QDate::currentDate(), topo);
    dtpVencimento->setObjectName(QStringLiteral("dtpVencimento"));
    dtpVencimento->setCalendarPopup(true);
    campo(5, QStringLiteral("Dt. Vencimento**"), dtpVencimento, QStringLiteral("Data de Vencimento da Conta a ser Gerada."));

    // Without DM1 the window can still be built, with a dataset that has no connection. FormCreate
    // dereferences DM1 directly and so needs it.
    zqComissoes = new TDataSet(DM1 ? DM1->ZConnection : nullptr, this);
    zqComissoes->setObjectName(QStringLiteral("zqComissoes"));
    zqComissoes->ReadOnly = true;
    zqComissoes->SetSQL(m_geracao->SQLLista());
    cxGrid = new TDBGridEx(this);
    cxGrid->setObjectName(QStringLiteral("cxGrid"));
    // Starts with no dataset; AbrirComissoes attaches it once the query is open and the columns
    // are set up. The grid is the model's parent and deletes it.
    m_model = new UfrmGerarComissao_Modelo(nullptr, cxGrid);
    cxGrid->setModel(m_model);
    PrepararGrade(cxGrid);

    auto *totais = new QWidget(this);
    auto *ht = new QHBoxLayout(totais);
    ht->setContentsMargins(0, 0, 0, 0);
    // Adds a caption and a value label to the totals bar and returns the value label, so
    // CalcularTotais can write to it later. The object name passed in matches the member it is
    // stored in.
    auto total = [&](const char *nome, const QString &rotulo) {
        ht->addWidget(new QLabel(rotulo, totais));
        auto *l = new QLabel(QStringLiteral("0,00"), totais);
        l->setObjectName(QLatin1String(nome));
        l->setMinimumWidth(80);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ht->addWidget(l);
        return l;
    };
    lAberto = total("lAberto", QStringLiteral("Aberto"));
    lCredito = total("lCredito", QStringLiteral("Crédito P."));
    lDebito = total("lDebito", QStringLiteral("Débito P."));
    lSaldo = total("lSaldo", QStringLiteral("Saldo"));
    lGerado = total("lGerado", QStringLiteral("Último Gerado"));
    lTotal = total("lTotal", QStringLiteral("TOTAL"));
    ht->addStretch(1);
    BitBtn1 = new QPushButton(QStringLiteral("Gerar"), totais);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setToolTip(QStringLiteral("Gerar comissão para pagamento"));
    BtnPrint = new QPushButton(QStringLiteral("Imprimir"), totais);
    BtnPrint->setObjectName(QStringLiteral("BtnPrint"));
    BtnCancel = new QPushButton(QStringLiteral("Sair"), totais);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    ht->addWidget(BitBtn1);
    ht->addWidget(BtnPrint);
    ht->addWidget(BtnCancel);

    m_layout->addWidget(topo);
    m_layout->addWidget(cxGrid, 1);
    m_layout->addWidget(totais);

    // The signals are connected after the date fields have received their first values, so
    // building the window does not start a query.
    connect(cbVendedor, &QComboBox::currentIndexChanged, this,
            Protegido(this, "dtpInicioChange", [this] { dtpInicioChange(); }));
    connect(dtpFim, &QDateEdit::dateChanged, this, Protegido(this, "dtpInicioChange", [this] { dtpInicioChange(); }));
    connect(dtpVencimento, &QDateEdit::dateChanged, this,
            Protegido(this, "dtpInicioChange", [this] { dtpInicioChange(); }));
    connect(btnFechamentos, &QPushButton::clicked, this,
            Protegido(this, "btnFechamentosClick", [this] { btnFechamentosClick(); }));
    connect(BitBtn1, &QPushButton::clicked, this, Protegido(this, "BitBtn1Click", [this] { BitBtn1Click(); }));
    connect(BtnPrint, &QPushButton::clicked, this, Protegido(this, "BtnPrintClick", [this] { BtnPrintClick(); }));
    connect(BtnCancel, &QPushButton::clicked, this, [this] { Fechar(); });
}

TfrmGerarComissao::~TfrmGerarComissao() = default;

// Fills the four combos and the due date; it needs DM1 and its connection. The combos' lists are
// read here once, so people or accounts added later do not appear in a window already open.
void TfrmGerarComissao::FormCreate()
{
    TConexao &conexao = *DM1->ZConnection;
    // Lists people flagged as sellers, employees who are also flagged as carriers, and anyone with
    // a positive sale or service commission rate. An employee with neither the carrier nor the
    // seller flag appears only if one of the two rates is above zero.
    CombosFinanceiro_Itens(
        cbVendedor,
        ListFromQuery(conexao.Db(),
                      QStringLiteral("SELECT idPessoa, razaoSocial FROM pessoas WHERE tpVendedor = 'S' OR "
                                     "(tpFuncionario = 'S' AND tpTransportador = 'S') OR comissaoVenda > 0 OR "
                                     "comissaoServico > 0 ORDER BY idPessoa"),
                      QStringLiteral("idPessoa"), false, QString(), QStringLiteral("razaoSocial")));
    CombosFinanceiro_Itens(cbCaixa, CombosFinanceiro_Caixas());
    // The closing launches a payable, hence the list for type D, the letter the manual launch
    // window uses for accounts to pay.
    CombosFinanceiro_Itens(cbContasCaixa, GetListaContasCaixa(QStringLiteral("D"), 2));
    CombosFinanceiro_Itens(cbTipoPG, GetListaTipoPg());
    // Keeps setDate from firing dateChanged and, through it, dtpInicioChange while the window is
    // still being filled. It lasts until the end of the method.
    const QSignalBlocker bloqueio(dtpVencimento);
    dtpVencimento->setDate(TGeracaoComissao::VencimentoInicial(
        CfgDate(conexao, Cfg::vendas_DataVencimentoComissao), QDate::currentDate()));
}

bool TfrmGerarComissao::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    Q_UNUSED(focused);
    // The event type is checked so that only the press of Esc closes the window, not the key
    // release that follows.
    if (event->type() == QEvent::KeyPress && event->key() == Qt::Key_Escape) {
        Fechar();
        return true;
    }
    return false;
}

// A code that does not convert to a number gives 0, which is why dtpInicioChange and
// CalcularTotais look at currentIndex first.
qint32 TfrmGerarComissao::vendedor() const
{
    return CombosFinanceiro_Codigo(cbVendedor).toInt();
}

void TfrmGerarComissao::dtpInicioChange()
{
    // With no seller chosen there is nothing to list, so date changes leave the grid and totals as
    // they are.
    if (cbVendedor->currentIndex() < 0) {
        return;
    }
    AbrirComissoes();
    CalcularTotais();
}

// Runs the list query again for the current seller and closing date, then sets captions and
// visibility on the resulting fields. This happens after each Open because the fields are looked
// up in the opened dataset.
void TfrmGerarComissao::AbrirComissoes()
{
    // Closed first so that the new parameter values take effect in a fresh Open.
    zqComissoes->Close();
    zqComissoes->SetParam(QStringLiteral("idVendedor"), vendedor());
    zqComissoes->SetParam(QStringLiteral("dtHrFim"), TGeracaoComissao::FimDoDia(dtpFim->date()));
    zqComissoes->Open();
    struct Coluna
    {
        const char *campo;
        const char *titulo;
        bool visivel;
    };
    // The mode decides whether the account status and instalment columns are shown; the remaining
    // listed columns are visible in both modes.
    const bool modo = m_geracao->ModoStatus();
    const Coluna colunas[] = {
        {"tipo", "Tipo", true},         {"dtBase", "Dt. Base", true},       {"statusConta", "Conta", modo},
        {"statusComissao", "Comissão", true}, {"parcelas", "Parcelas", modo}, {"vValor", "Valor", true},
        {"idVenda", "ID Venda", true},  {"idconta", "ID Conta", true},      {"historico", "Histórico", true},
    };
    // Each field is hidden first and shown only if the table above names it. A column added to the
    // query therefore stays invisible until it gets an entry there. The table sets captions and
    // visibility, not the order of the columns.
    for (int i = 0; i < zqComissoes->FieldCount(); ++i) {
        TField *f = zqComissoes->Fields(i);
        f->Visible = false;
        for (const Coluna &c : colunas) {
            if (f->FieldName() == QLatin1String(c.campo)) {
                // The captions are narrow literals with accented letters, so they are decoded as
                // UTF-8; reading them as Latin-1 would garble Comissão.
                f->SetDisplayLabel(QString::fromUtf8(c.titulo));
                f->Visible = c.visivel;
            }
        }
    }
    // Attached last, when captions and visibility are already in place for the grid to pick up.
    m_model->SetDataSet(zqComissoes);
}

// Reads the totals for the seller and closing date and derives the balance and grand total. With
// credit 500,00, debit 120,00 and last generated 200,00, Saldo is 380,00 and TOTAL is 580,00.
// Aberto is shown but enters neither sum. With no seller, the default totals are used.
void TfrmGerarComissao::CalcularTotais()
{
    TTotaisComissao t;
    if (cbVendedor->currentIndex() >= 0) {
        t = m_geracao->Totais(vendedor(), dtpFim->date());
    }
    vAberto = t.Aberto;
    vCredito = t.Credito;
    vDebito = t.Debito;
    vGerado = t.Gerado;
    vSaldo = vCredito - vDebito;
    lAberto->setText(UfrmGerarComissao_Valor(vAberto));
    lCredito->setText(UfrmGerarComissao_Valor(vCredito));
    lDebito->setText(UfrmGerarComissao_Valor(vDebito));
    lSaldo->setText(UfrmGerarComissao_Valor(vSaldo));
    lGerado->setText(UfrmGerarComissao_Valor(vGerado));
    lTotal->setText(UfrmGerarComissao_Valor(vGerado + vSaldo));
}

// Lets the operator pick an earlier closing and moves the closing date to it, then reloads the
// list and totals.
void TfrmGerarComissao::btnFechamentosClick()
{
    TlstAuxiliar busca(this, *DM1->ZConnection);
    busca.setWindowTitle(QStringLiteral("Lista Auxiliar de Fechamentos"));
    busca.zrqAuxiliar->SetSQL(TGeracaoComissao::SQLFechamentos());
    // Hidden from the operator but still read below, so the closings query has to return a field
    // with exactly this name.
    busca.SetOcultarCampo(QStringLiteral("dtFechamento"));
    const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
    TDataSet *d = busca.zrqAuxiliar;
    // An accepted dialog may still have a closed or empty result, and then there is no row to read
    // the date from.
    if (r != QDialog::Accepted || !d->Active() || d->IsEmpty()) {
        return;
    }
    const QDate data = d->FieldByName(QStringLiteral("dtFechamento"))->AsDate();
    if (data.isValid()) {
        // Without the block, setDate would trigger dtpInicioChange and the call below would query
        // a second time. That explicit call also covers picking the date already shown, for which
        // Qt sends no dateChanged. The block ends with this if.
        const QSignalBlocker bloqueio(dtpFim);
        dtpFim->setDate(data);
    }
    dtpInicioChange();
}

// Checks operator, cash register, balance, account plan and payment type in that order, and stops
// at the first that fails. Nothing is written until the operator has confirmed and the transaction
// starts.
void TfrmGerarComissao::BitBtn1Click()
{
    if (IdOperadorLogado.isEmpty()) {
        ShowMessageBox(QStringLiteral("Não Existe nenhum Operador Cadastrado!"), windowTitle(), MsgFlags::Error);
        return;
    }
    // Recomputed here because the balance tested below may have changed in the database since the
    // window last loaded it.
    CalcularTotais();
    if (cbCaixa->currentIndex() < 0) {
        ShowMessageBox(QStringLiteral("Selecione um caixa."), windowTitle(), MsgFlags::Information);
        cbCaixa->setFocus(Qt::OtherFocusReason);
        return;
    }
    const int caixa = CombosFinanceiro_Codigo(cbCaixa).toInt();
    if (!TControleCaixa::GetInstance(DM1->ZConnection)->VerificarCaixa(caixa, -1, true)) {
        return;
    }
    const QString semSaldo = QStringLiteral("O Vendedor não tem saldo, portanto a comissão não pode ser gerada!");
    // A zero balance is refused as well as a negative one: credit 100,00 against debit 100,00
    // leaves nothing to pay.
    if (vSaldo <= Currency()) {
        ShowMessageBox(semSaldo, windowTitle(), MsgFlags::Error);
        return;
    }
    if (cbContasCaixa->currentIndex() < 0) {
        ShowMessageBox(QStringLiteral("Selecione um plano de contas do caixa."), windowTitle(), MsgFlags::Information);
        cbContasCaixa->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (cbTipoPG->currentIndex() < 0) {
        ShowMessageBox(QStringLiteral("Selecione uma forma de pagamento."), windowTitle(), MsgFlags::Information);
        cbTipoPG->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (ShowMessageBox(QStringLiteral("Deseja lançar a comissão no contas a pagar?"), windowTitle(),
                       MsgFlags::Question) != MsgResult::Yes) {
        return;
    }
    // The request is filled before the transaction, so the block does not read the widgets.
    // IdCaixa reuses the register number that VerificarCaixa has just accepted.
    TFechamentoComissao f;
    f.IdVendedor = vendedor();
    f.Fechamento = dtpFim->date();
    f.Vencimento = dtpVencimento->date();
    f.IdCaixa = caixa;
    f.CodContasCaixa = CombosFinanceiro_Codigo(cbContasCaixa);
    f.CodTipoPg = CombosFinanceiro_Codigo(cbTipoPG);
    f.IdOperador = IdOperadorLogado.toInt();
    const bool gravado = CombosFinanceiro_Transacao(windowTitle(), [&] {
        // Read again under lock: what another workstation closed meanwhile is not paid twice.
        if (m_geracao->Fechar(f) == 0) {
            // Throwing makes a closing that found nothing leave the block as a failure; a plain
            // return would let it end like a successful one.
            throw Exception(semSaldo);
        }
    });
    // The closing changes the listed rows and the balance, so both are read again. After a failure
    // the window keeps what it showed.
    if (gravado) {
        AbrirComissoes();
        CalcularTotais();
    }
}

// Prints the amounts as CalcularTotais last left them, without reading them again. TOTAL repeats
// the formula of lTotal, so a change to one must be made in the other.
void TfrmGerarComissao::BtnPrintClick()
{
    TrptComissao rpt(m_geracao->ModoStatus(), this);
    rpt.Preparar(vendedor(), cbVendedor->currentText(), dtpFim->date(),
                 {{QStringLiteral("Aberto"), vAberto},
                  {QStringLiteral("Crédito"), vCredito},
                  {QStringLiteral("Débito"), vDebito},
                  {QStringLiteral("Gerado"), vGerado},
                  {QStringLiteral("TOTAL"), vGerado + vSaldo}});
    rpt.BtnPrintClick();
}
