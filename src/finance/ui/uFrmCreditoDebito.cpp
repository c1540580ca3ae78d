/*
 * Settles several open accounts of one client against the client's credit plus an amount paid.
 * Choosing a client loads m_carga, which holds the accounts and the credit; the grid and the total
 * editors are only views of it and are refilled after each change. Editing the discount, fine or
 * interest total spreads the new figure over the accounts through TCreditoDebito::Ratear.
 * Launching collects the choices into a request, and the reply decides which control gets the
 * focus and whether the accounts are loaded again. FormCreate has to run first, since it creates
 * the BaixaConta used by loading and launching.
 */
#include "finance/ui/uFrmCreditoDebito.h"

#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/uCalculo.h"
#include "core/ui/ButtonEditEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/EditNumericEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "finance/UBaixaConta.h"
#include "finance/UFinanceiro.h"
#include "shell/ListaContasCaixa.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QColor>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

namespace {

const QString uFrmCreditoDebito_Caption = QStringLiteral("Multiplos Recebimentos");

// The numeric editors work with doubles, so the value crosses over as text with four decimals.
double uFrmCreditoDebito_Double(Currency v)
{
    return v.toFixed(4).toDouble();
}

// The way back from an editor. Comparisons and sums in this form use the resulting Currency, not
// the editor's double, so that a binary remainder does not make equal amounts look different.
Currency uFrmCreditoDebito_Valor(const TEditNumericEx *e)
{
    return TCalculo::Arredondamento(Currency::fromDouble(e->Value()), -2);
}

QString uFrmCreditoDebito_Moeda(Currency v)
{
    return v.toBrazilian(2);
}

// Turns a missing data module into an exception with a readable message instead of a null
// dereference. Only DM1 itself is checked, not its connection.
TDM1 &uFrmCreditoDebito_DM()
{
    if (!DM1) {
        throw Exception(QStringLiteral("O módulo de dados não foi criado."));
    }
    return *DM1;
}

} // namespace

// Builds and connects the widgets without touching the database; the lists and remembered choices
// come later, in FormCreate.
TfrmCreditoDebito::TfrmCreditoDebito()
{
    setObjectName(QStringLiteral("frmCreditoDebito"));
    setWindowTitle(uFrmCreditoDebito_Caption);

    auto *topo = new QWidget(this);
    auto *g = new QGridLayout(topo);
    g->setContentsMargins(4, 4, 4, 4);
    edtCliente = new TButtonEditEx(topo);
    edtCliente->setObjectName(QStringLiteral("edtCliente"));
    edtCliente->setReadOnly(true);
    btnCliente = new QPushButton(QStringLiteral(". . ."), topo);
    btnCliente->setObjectName(QStringLiteral("btnCliente"));
    btnCliente->setToolTip(QStringLiteral("Lista de Clientes (C)"));
    btnCliente->setAutoDefault(false);
    g->addWidget(new QLabel(QStringLiteral("Cliente"), topo), 0, 0);
    g->addWidget(edtCliente, 1, 0, 1, 3);
    g->addWidget(btnCliente, 1, 3);

    // These editors, like the combos below, start as children of the form; adding them to the grid
    // layout of valores moves them under that widget.
    auto numero = [this](const char *nome, bool somenteLeitura) {
        auto *e = new TEditNumericEx(this);
        e->setObjectName(QLatin1String(nome));
        e->SetDecimais(2);
        e->SetReadOnlyEx(somenteLeitura);
        e->SetValue(0);
        return e;
    };
    edtDebito = numero("edtDebito", true);
    edtCredito = numero("edtCredito", true);
    edtSaldo = numero("edtSaldo", true);
    edtDesconto = numero("edtDesconto", false);
    edtMulta = numero("edtMulta", false);
    edtJuros = numero("edtJuros", false);
    edtValor = numero("edtValor", false);
    cbCaixa = new TComboBoxEx2(this);
    cbCaixa->setObjectName(QStringLiteral("cbCaixa"));
    cbContaCaixa = new TComboBoxEx2(this);
    cbContaCaixa->setObjectName(QStringLiteral("cbContaCaixa"));
    cbFormaPgto = new TComboBoxEx2(this);
    cbFormaPgto->setObjectName(QStringLiteral("cbFormaPgto"));
    for (TComboBoxEx2 *cb : {cbCaixa, cbContaCaixa, cbFormaPgto}) {
        cb->SetAutoDrop(false);
    }
    cbDataFixa = new QCheckBox(QStringLiteral("Usar Data Fixa"), this);
    cbDataFixa->setObjectName(QStringLiteral("cbDataFixa"));
    dtpFim = new QDateEdit(QDate::currentDate(), this);
    dtpFim->setObjectName(QStringLiteral("dtpFim"));
    dtpFim->setCalendarPopup(true);
    dtpFim->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));

    // The eight columns are filled by position in MostrarContas, so a change of order here has to
    // be made there too. Column 3, the history, is the one that stretches.
    cdsContas = new QStandardItemModel(0, 8, this);
    cdsContas->setObjectName(QStringLiteral("cdsContas"));
    cdsContas->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Dt. Vencimento"),
                                          QStringLiteral("Valor"), QStringLiteral("Histórico"),
                                          QStringLiteral("Val. Desconto"), QStringLiteral("Val. Multa"),
                                          QStringLiteral("Val. Juros"), QStringLiteral("Receber")});
    dbgContas = new QTableView(this);
    dbgContas->setObjectName(QStringLiteral("dbgContas"));
    dbgContas->setModel(cdsContas);
    PrepararGrade(dbgContas);
    dbgContas->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);

    auto *valores = new QWidget(this);
    auto *v = new QGridLayout(valores);
    v->setContentsMargins(4, 4, 4, 4);
    const QList<QPair<QString, QWidget *>> campos = {
        {QStringLiteral("Débito"), edtDebito},
        {QStringLiteral("Crédito"), edtCredito},
        {QStringLiteral("Saldo"), edtSaldo},
        {QStringLiteral("Desconto $"), edtDesconto},
        {QStringLiteral("Multa"), edtMulta},
        {QStringLiteral("Juros"), edtJuros},
        {QStringLiteral("Valor Pago"), edtValor},
        {QStringLiteral("Caixa"), cbCaixa},
        {QStringLiteral("Contas Caixa"), cbContaCaixa},
        {QStringLiteral("Forma Pagamento"), cbFormaPgto},
    };
    // Four fields per line, each taking two grid rows: the label and, under it, the editor. Juros,
    // i = 5, gets its label at row 2, column 1 and its editor at row 3. The last field, i = 9,
    // lands in column 1 of rows 4 and 5, which leaves columns 2 and 3 for the fixed-date controls
    // below; an eleventh field would collide with the check box.
    for (int i = 0; i < campos.size(); ++i) {
        v->addWidget(new QLabel(campos[i].first, valores), (i / 4) * 2, i % 4);
        v->addWidget(campos[i].second, (i / 4) * 2 + 1, i % 4);
    }
    v->addWidget(cbDataFixa, 4, 2);
    v->addWidget(dtpFim, 5, 2);
    v->addWidget(new QLabel(QStringLiteral("* Data para geração da conta de resto."), valores), 5, 3);

    auto *rodape = new QWidget(this);
    auto *h = new QHBoxLayout(rodape);
    h->setContentsMargins(0, 0, 0, 0);
    h->addStretch(1);
    btnLancar = new QPushButton(QStringLiteral("Lançar"), rodape);
    btnLancar->setObjectName(QStringLiteral("btnLancar"));
    btnLancar->setToolTip(QStringLiteral("Salvar e Sair"));
    btnSair = new QPushButton(QStringLiteral("Sair"), rodape);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    for (QPushButton *b : {btnLancar, btnSair}) {
        b->setAutoDefault(false);
        b->setFixedSize(90, 29);
        h->addWidget(b);
    }
    m_layout->addWidget(topo);
    m_layout->addWidget(dbgContas, 1);
    m_layout->addWidget(valores);
    m_layout->addWidget(rodape);

    connect(btnCliente, &QPushButton::clicked, this, Protegido(this, "btnClienteClick", [this] { btnClienteClick(); }));
    connect(edtCliente, &TButtonEditEx::ButtonClick, this,
            Protegido(this, "btnClienteClick", [this] { btnClienteClick(); }));
    connect(btnLancar, &QPushButton::clicked, this, Protegido(this, "btnLancarClick", [this] { btnLancarClick(); }));
    connect(btnSair, &QPushButton::clicked, this, [this] { Fechar(); });
    // The three totals react when editing ends, not on every keystroke, because their handler may
    // ask a question and then rewrites the editors. The paid amount only feeds the balance, so it
    // can follow the typing.
    connect(edtDesconto, &QLineEdit::editingFinished, this,
            Protegido(this, "edtDescontoExit", [this] { edtDescontoExit(); }));
    connect(edtMulta, &QLineEdit::editingFinished, this, Protegido(this, "edtMultaExit", [this] { edtMultaExit(); }));
    connect(edtJuros, &QLineEdit::editingFinished, this, Protegido(this, "edtJurosExit", [this] { edtJurosExit(); }));
    connect(edtValor, &QLineEdit::textChanged, this, [this] { AtualizarSaldo(); });
}

TfrmCreditoDebito::~TfrmCreditoDebito() = default;

void TfrmCreditoDebito::FormCreate()
{
    Guard("FormCreate", [this] {
        TDM1 &dm = uFrmCreditoDebito_DM();
        // Must exist before a client is chosen: CarregarContas and btnLancarClick dereference it
        // without a check.
        BaixaConta = std::make_unique<TBaixa>(&dm);
        TConexao &conexao = *dm.ZConnection;
        cbCaixa->SetItems(TBaixaConta::CaixasDoOperador());
        // Has to stay the first item: btnLancarClick takes index 0 as a valid choice without an
        // account code, and SelecionarCliente goes back to it.
        QStringList contas{QStringLiteral("- Padrão")};
        contas << GetListaContasCaixa(QStringLiteral("C"), 2, conexao);
        cbContaCaixa->SetItems(contas);
        cbFormaPgto->SetItems(GetListaTipoPg());
        // The lists are filled by now, so a remembered code can be found among the items.
        cbCaixa->SetIndexByCode(CfgCode(conexao, Cfg::frmCreditoDebito_cbCaixa), 0);
        // "- Padrão" has no code: a remembered empty key selects it as the first item.
        cbContaCaixa->SetIndexByCode(CfgCode(conexao, Cfg::frmCreditoDebito_cbContaCaixa), 0);
        cbFormaPgto->SetIndexByCode(CfgCode(conexao, Cfg::frmCreditoDebito_cbFormaPgto), 0);
        dtpFim->setDate(QDate::currentDate());
    });
}

void TfrmCreditoDebito::FormShow()
{
    btnCliente->setFocus(Qt::OtherFocusReason);
}

// Returns true when the key has been dealt with. Enter moves on to the next field, except on a
// button, where false leaves the key to the normal handling.
bool TfrmCreditoDebito::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    if (event->key() == Qt::Key_Escape) {
        Fechar();
        return true;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !qobject_cast<QAbstractButton *>(focused)) {
        focusNextChild();
        return true;
    }
    return false;
}

void TfrmCreditoDebito::btnClienteClick()
{
    TlstAuxiliar lst(this, *uFrmCreditoDebito_DM().ZConnection);
    lst.setWindowTitle(QStringLiteral("Lista auxiliar de Clientes"));
    // The aliases ID and RazaoSocial are read back by name after the dialog closes, so they must
    // be renamed in both places. The LEFT JOIN keeps clients that have no matching city.
    lst.zrqAuxiliar->SetSQL(QStringList{
        QStringLiteral("SELECT p.idPessoa AS ID, p.razaoSocial AS RazaoSocial, p.nomeFantasia AS NomeFantasia,"),
        QStringLiteral("  p.cpfCnpj AS `CPF/CNPJ`, p.rgIe AS `RG/IE`, c.cidade AS Cidade, c.uf AS UF,"),
        QStringLiteral("  p.bairro AS Bairro, p.logradouro AS Logradouro, p.numero AS Numero,"),
        QStringLiteral("  p.complemento AS Complemento, p.cep AS CEP, p.tel AS Telefone, p.cel AS Celular,"),
        QStringLiteral("  p.email AS Email, p.limiteCredito AS `Limite Crédito`"),
        QStringLiteral("FROM pessoas AS p LEFT JOIN cidades AS c ON (c.codCidade = p.codCidade)"),
        QStringLiteral("WHERE p.tpCliente = 'S' AND (p.idPessoa LIKE '%%' OR p.razaoSocial LIKE '%%' OR"),
        QStringLiteral("  p.nomeFantasia LIKE '%%' OR p.cpfCnpj LIKE '%%' OR c.cidade LIKE '%%' OR c.uf LIKE '%%' OR"),
        QStringLiteral("  p.bairro LIKE '%%' OR p.logradouro LIKE '%%' OR p.numero LIKE '%%' OR"),
        QStringLiteral("  p.complemento LIKE '%%' OR p.cep LIKE '%%' OR p.tel LIKE '%%' OR"),
        QStringLiteral("  p.cel LIKE '%%' OR p.email LIKE '%%')"), QStringLiteral("ORDER BY p.idPessoa")});
    lst.Open();
    // An accepted but empty list has no current record to read, so it counts as a cancel and the
    // present client stays.
    if (lst.exec() == QDialog::Accepted && !lst.zrqAuxiliar->IsEmpty()) {
        SelecionarCliente(lst.zrqAuxiliar->FieldByName(QStringLiteral("ID"))->AsInteger(),
                          lst.zrqAuxiliar->FieldByName(QStringLiteral("RazaoSocial"))->AsString());
    }
}

// Makes a client current. The id must be stored before CarregarContas, which reads it from
// m_idCliente. The cash account goes back to "- Padrão" for each client, whatever was remembered
// or chosen before.
void TfrmCreditoDebito::SelecionarCliente(qint32 idPessoa, const QString &nome)
{
    m_idCliente = idPessoa;
    // The name goes in last, so a "%1" inside it is not taken for a placeholder.
    edtCliente->setText(QStringLiteral("[%1] %2").arg(idPessoa).arg(nome));
    CarregarContas();
    cbContaCaixa->SetItemIndex(0);
    cbCaixa->setFocus(Qt::OtherFocusReason);
}

// Replaces the whole of m_carga, so totals the user had changed and spread are dropped in favour
// of the freshly loaded ones.
void TfrmCreditoDebito::CarregarContas()
{
    m_carga = TCreditoDebito::CarregarContas(uFrmCreditoDebito_DM(), *BaixaConta, m_idCliente);
    // Set before TotalizarContas, because that ends in AtualizarSaldo, which reads the credit back
    // from this editor.
    edtCredito->SetValue(uFrmCreditoDebito_Double(m_carga.Credito));
    TotalizarContas(true);
}

// Rebuilds the grid from m_carga. The items are not editable and nothing is read back from them;
// appendRow hands their ownership to the model.
void TfrmCreditoDebito::MostrarContas()
{
    // Drops the rows but keeps the column headers, which clear() would remove.
    cdsContas->setRowCount(0);
    const QDate hoje = QDate::currentDate();
    for (const TContaCreditoDebito &c : m_carga.Contas) {
        QList<QStandardItem *> linha{new QStandardItem(QString::number(c.IdConta)),
                                     new QStandardItem(c.DtVencimento.toString(QStringLiteral("dd/MM/yyyy"))),
                                     new QStandardItem(uFrmCreditoDebito_Moeda(c.Valor)),
                                     new QStandardItem(c.Historico),
                                     new QStandardItem(uFrmCreditoDebito_Moeda(c.vDesconto)),
                                     new QStandardItem(uFrmCreditoDebito_Moeda(c.vMulta)),
                                     new QStandardItem(uFrmCreditoDebito_Moeda(c.vJuros)),
                                     new QStandardItem(uFrmCreditoDebito_Moeda(c.vPagar()))};
        for (QStandardItem *i : linha) {
            i->setEditable(false);
            // Overdue receivables stand out.
            if (c.DtVencimento < hoje) {
                // The comparison is strict, so an account due today keeps the normal colour.
                i->setForeground(QColor(Qt::red));
            }
        }
        cdsContas->appendRow(linha);
    }
}

// Redraws everything that depends on the accounts. setFlags is true only after a load, when the
// figures are the calculated ones. After a change by the user it must be false, or the typed total
// would be marked as calculated and the confirmation would come up again.
void TfrmCreditoDebito::TotalizarContas(bool setFlags)
{
    MostrarContas();
    const TTotaisCreditoDebito t = TCreditoDebito::Totalizar(m_carga.Contas);
    edtDesconto->SetValue(uFrmCreditoDebito_Double(t.Desconto));
    edtMulta->SetValue(uFrmCreditoDebito_Double(t.Multa));
    edtJuros->SetValue(uFrmCreditoDebito_Double(t.Juros));
    edtDebito->SetValue(uFrmCreditoDebito_Double(t.Debito));
    if (setFlags) {
        // A total of zero was not calculated, so the user can fill it in without being asked.
        bAutoDesc = t.Desconto > Currency();
        bAutoMulta = t.Multa > Currency();
        bAutoJuros = t.Juros > Currency();
    }
    AtualizarSaldo();
}

// Credit plus amount paid minus debit, taken from the editors: 50.00 + 100.00 - 180.00 gives
// -30.00, so a negative balance means that part of the debit is not covered.
void TfrmCreditoDebito::AtualizarSaldo()
{
    const Currency saldo =
        uFrmCreditoDebito_Valor(edtCredito) + uFrmCreditoDebito_Valor(edtValor) - uFrmCreditoDebito_Valor(edtDebito);
    edtSaldo->SetValue(uFrmCreditoDebito_Double(saldo));
}

void TfrmCreditoDebito::AlterarTotal(TRateioCreditoDebito qual)
{
    if (m_carga.Contas.isEmpty()) {
        return;
    }
    const TTotaisCreditoDebito t = TCreditoDebito::Totalizar(m_carga.Contas);
    TEditNumericEx *edit = qual == TRateioCreditoDebito::Desconto ? edtDesconto
                           : qual == TRateioCreditoDebito::Multa  ? edtMulta
                                                                  : edtJuros;
    const Currency atual = qual == TRateioCreditoDebito::Desconto ? t.Desconto
                           : qual == TRateioCreditoDebito::Multa  ? t.Multa
                                                                  : t.Juros;
    // The total is compared with what the accounts add up to now, so leaving the field without a
    // real change neither asks nor spreads.
    const Currency digitado = uFrmCreditoDebito_Valor(edit);
    if (digitado == atual) {
        return;
    }
    // A reference to the member itself, so clearing it below lasts beyond this call; a copy would
    // bring the question back on every change.
    bool &automatico = qual == TRateioCreditoDebito::Desconto ? bAutoDesc
                       : qual == TRateioCreditoDebito::Multa  ? bAutoMulta
                                                              : bAutoJuros;
    if (automatico) {
        const QString pergunta = qual == TRateioCreditoDebito::Desconto
                                     ? QStringLiteral("Desconto calculado pelo sistema, deseja alterar esse valor?")
                                 : qual == TRateioCreditoDebito::Multa
                                     ? QStringLiteral("Multa calculada pelo sistema, deseja alterar esse valor?")
                                     : QStringLiteral("Juros calculado pelo sistema, deseja alterar esse valor?");
        if (ShowMessageBox(pergunta, windowTitle(), MsgFlags::Question) != MsgResult::Yes) {
            // Any answer but Yes puts the accounts' total back in the editor. The flag stays set,
            // so the next attempt asks again.
            TotalizarContas(false);
            return;
        }
    }
    // Cleared before the spreading, so a failed Ratear does not bring the question back either.
    automatico = false;
    QString erro;
    if (!TCreditoDebito::Ratear(m_carga.Contas, qual, digitado, &erro)) {
        ShowMessageBox(erro, windowTitle(), MsgFlags::Error);
    }
    // Runs after success and failure alike: the editors then show what the accounts really hold,
    // not what was typed.
    TotalizarContas(false);
}

void TfrmCreditoDebito::edtDescontoExit()
{
    AlterarTotal(TRateioCreditoDebito::Desconto);
}

void TfrmCreditoDebito::edtMultaExit()
{
    AlterarTotal(TRateioCreditoDebito::Multa);
}

void TfrmCreditoDebito::edtJurosExit()
{
    AlterarTotal(TRateioCreditoDebito::Juros);
}

// Collects the request and lets TCreditoDebito::Lancar decide. Missing choices travel as empty
// text and are not rejected here; the reply names the control that needs attention.
void TfrmCreditoDebito::btnLancarClick()
{
    TPedidoCreditoDebito p;
    p.IdPessoa = m_idCliente;
    p.Caixa = cbCaixa->currentIndex() >= 0 ? cbCaixa->GetCode().toString() : QString();
    // Kept apart from the code because the code alone is ambiguous: index -1 gives false with no
    // code, index 0 ("- Padrão") gives true with no code, and a higher index gives true with the
    // item's code.
    p.ContaEscolhida = cbContaCaixa->currentIndex() >= 0;
    p.CodContasCaixa = cbContaCaixa->currentIndex() > 0 ? cbContaCaixa->GetCode().toString() : QString();
    p.CodTipoPg = cbFormaPgto->currentIndex() >= 0 ? cbFormaPgto->GetCode().toString() : QString();
    p.Valor = uFrmCreditoDebito_Valor(edtValor);
    // Without the check mark DtResto keeps its default, so the date shown in the editor has no
    // effect.
    if (cbDataFixa->isChecked()) {
        p.DtResto = dtpFim->date();
    }
    // The credit as loaded: the settlement checks it again under lock.
    const TRespostaCreditoDebito r =
        TCreditoDebito::Lancar(uFrmCreditoDebito_DM(), *BaixaConta, p, m_carga, windowTitle());
    switch (r.Foco) {
    case TFocoCreditoDebito::Caixa:
        cbCaixa->setFocus(Qt::OtherFocusReason);
        break;
    case TFocoCreditoDebito::Cliente:
        btnCliente->setFocus(Qt::OtherFocusReason);
        break;
    case TFocoCreditoDebito::ContaCaixa:
        cbContaCaixa->setFocus(Qt::OtherFocusReason);
        break;
    case TFocoCreditoDebito::FormaPgto:
        cbFormaPgto->setFocus(Qt::OtherFocusReason);
        break;
    case TFocoCreditoDebito::Valor:
        edtValor->setFocus(Qt::OtherFocusReason);
        break;
    case TFocoCreditoDebito::Nenhum:
        break;
    }
    // Cleared only after a completed launch, so a refused one keeps the typed amount for another
    // try. It comes before the reload so that the new balance is not worked out with the amount
    // already used.
    if (r.Fim == TFimCreditoDebito::Lancado) {
        edtValor->SetValue(0);
    }
    // After a launch the loaded accounts and credit are out of date. Recarregar reloads them as
    // well, but leaves the paid amount in place.
    if (r.Fim == TFimCreditoDebito::Lancado || r.Fim == TFimCreditoDebito::Recarregar) {
        CarregarContas();
    }
}
