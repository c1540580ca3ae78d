/*
 * Wires the sale list's controls to handlers that work on the shared query's current row. Filtro
 * turns the controls into one set of criteria, from which AplicarFiltro rebuilds and reopens the
 * query and AtualizarTotais fills the sums. The action handlers start from vazia, idAtual and
 * statusAtual, and those that need the whole sale first call carregarVenda, which fills the one
 * fVenda object that the order screen, the printouts and the e-mail share. Status changes bypass
 * fVenda and go through mudarStatus in a unit of work. bCalcular carries the need for a new query
 * from add or edit until the order screen is destroyed.
 */
#include "sales/ui/UlstVendas.h"

#include "accountingexport/UEmail.h"
#include "core/ErrorLog.h"
#include "core/Exception.h"
#include "core/NumberText.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/UMDI.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "fiscal/uDtoVenda.h"
#include "sales/RegrasPedidos.h"
#include "sales/uVenda.h"
#include "sales/ui/UControlesVenda.h"
#include "sales/ui/UModeloStatusVenda.h"
#include "sales/ui/UDocumentosVenda.h"
#include "sales/ui/UGanhoPorVenda.h"
#include "sales/ui/UfmdVendas.h"
#include "sales/ui/UrptComprovanteEntrega.h"
#include "sales/ui/UrptVenda.h"
#include "sales/ui/uRptContratoVenda.h"
#include "shell/UUserControl.h"
#include "shell/UVariaveisGlobais.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// Pairs of query field name and column heading, used by AplicarFiltro. A field missing here is
// hidden in the grid, so a new column of the query has to be entered here to be seen. The order of
// the pairs does not matter to AplicarFiltro, which looks each field up by name.
const char *const UlstVendas_Colunas[][2] = {
    {"idVenda", "ID"},
    {"dtVenda", "Dt. Venda"},
    {"hrVenda", "Hr. Venda"},
    {"nomeStatus", "Status"},
    {"razaoSocial", "Cliente"},
    {"cpfCnpj", "CPF/CNPJ"},
    {"nomePlanoVenda", "Plano de Venda"},
    {"nomeVendedor", "Vendedor"},
    {"subtotal", "Subtotal $"},
    {"vDesconto", "Desconto $"},
    {"vEntrada", "Entrada $"},
    {"qtdeParcelas", "Qtde. Parcelas"},
    {"vParcela", "Parcela $"},
    {"vTotal", "Total $"},
};

} // namespace

void RegistrarDireitosListaVendas()
{
    const QString grupo = QStringLiteral("Vendas");
    const char *const botoes[][2] = {
        {"btnContrato", "Contrato"},    {"btnCarne", "Carnê"},
        {"btnBoletos", "Boletos"},      {"btnMC", "MC"},
        {"btnCEntrega", "C. Entrega"},  {"btnNotaPro", "Nota Pro."},
        {"btnEnvEmail", "Env. Email"},  {"btnCancelar", "Cancelar (F7)"},
        {"btnReabrir", "Reabrir (F9)"}, {"BtnPrint", "Imprimir"},
        {"BtnLocalizar", "Buscar"},     {"BtnAdd", "Adicionar"},
        {"BtnDelete", "Apagar"},        {"BtnEdit", "Editar"},
        {"btnVendedor", "Vendedor"},
    };
    // The first text is the object name the button carries on the screen, so renaming a button
    // means changing it here too. Captions are read as UTF-8 because of accents such as the one in
    // "Carnê", while the names are plain ASCII.
    for (const auto &b : botoes) {
        TUserControl::RegistrarDireitoExtra(
            {QStringLiteral("lstVendas"), QString::fromLatin1(b[0]), QString::fromUtf8(b[1]), grupo});
    }
}

TlstVendas::TlstVendas()
{
    setWindowTitle(QStringLiteral("Lista de Vendas"));
    resize(1000, 560);
    // The rows take the colour of their sale's status.
    delete m_model;
    // The inherited pointer is replaced as well as the grid's model, so code that goes through
    // m_model reaches the colouring model and not the deleted one.
    m_model = new TModeloStatusVenda(nullptr, cxGrid1);
    cxGrid1->setModel(m_model);
    SetZQMestre(DM1 ? DM1->zqVendas : nullptr);
    // Without the data module the screen is still built, but fVenda stays null. The handlers that
    // need a sale rely on this: carregarVenda then returns false, and add and edit refuse with a
    // message.
    if (DM1) {
        fVenda = std::make_unique<TVenda>(DM1->ZConnection, TModoVenda::Pedidos);
        fVenda->NewVenda();
    }

    // The filter and the totals above the grid.
    auto *painel = new QWidget(this);
    auto *g = new QGridLayout(painel);
    cbSituacao = new QComboBox(painel);
    cbSituacao->setObjectName(QStringLiteral("cbSituacao"));
    cbSituacao->addItems(RegrasListaVendas::Situacoes());
    edtDataInicio = new QDateTimeEdit(painel);
    edtDataInicio->setObjectName(QStringLiteral("edtDataInicio"));
    edtDataFim = new QDateTimeEdit(painel);
    edtDataFim->setObjectName(QStringLiteral("edtDataFim"));
    for (QDateTimeEdit *e : {edtDataInicio, edtDataFim}) {
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        e->setCalendarPopup(true);
    }
    // From yesterday's start to the moment the screen was made.
    const QDateTime agora = QDateTime::currentDateTime();
    // Opened on 1 March 2024 at 14:30, the period runs from 29 February 00:00:00 to 1 March 14:30;
    // addDays takes care of the month's end.
    edtDataInicio->setDateTime(QDateTime(agora.date().addDays(-1), QTime(0, 0)));
    edtDataFim->setDateTime(agora);
    edtIdVendedor = CampoLeituraVenda(painel, "edtIdVendedor");
    edtVendedor = CampoLeituraVenda(painel, "edtVendedor");
    edtIdVendedor->setText(QStringLiteral("TODOS"));
    edtVendedor->setText(QStringLiteral("TODOS"));
    btnVendedor = BotaoVenda(painel, "btnVendedor", QStringLiteral(". . ."));
    btnLimpar = BotaoVenda(painel, "btnLimpar", QStringLiteral("Limpar"));
    edtCliente = new QLineEdit(painel);
    edtCliente->setObjectName(QStringLiteral("edtCliente"));
    btnCliente = BotaoVenda(painel, "btnCliente", QStringLiteral(". . ."));
    edtEmAberto = CampoLeituraVenda(painel, "edtEmAberto");
    edtConcluidas = CampoLeituraVenda(painel, "edtConcluidas");
    edtTotal = CampoLeituraVenda(painel, "edtTotal");
    edtCanceladas = CampoLeituraVenda(painel, "edtCanceladas");
    g->addWidget(new QLabel(QStringLiteral("Situação"), painel), 0, 0);
    g->addWidget(cbSituacao, 1, 0);
    g->addWidget(new QLabel(QStringLiteral("Período de:"), painel), 0, 1);
    g->addWidget(edtDataInicio, 1, 1);
    g->addWidget(edtDataFim, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Vendedor"), painel), 0, 3);
    g->addWidget(edtIdVendedor, 1, 3);
    g->addWidget(edtVendedor, 1, 4);
    g->addWidget(btnVendedor, 1, 5);
    g->addWidget(btnLimpar, 1, 6);
    g->addWidget(new QLabel(QStringLiteral("Cliente"), painel), 2, 0);
    g->addWidget(edtCliente, 3, 0, 1, 5);
    g->addWidget(btnCliente, 3, 5);
    const std::pair<const char *, QLineEdit *> totais[] = {
        {"em Aberto", edtEmAberto}, {"Concluídas", edtConcluidas}, {"Total", edtTotal}, {"Canceladas", edtCanceladas}};
    // The bound 4 is the length of totais and has to grow with it. Total i takes grid column i,
    // its label in row 4 and its field in row 5.
    for (int i = 0; i < 4; ++i) {
        g->addWidget(new QLabel(QString::fromUtf8(totais[i].first), painel), 4, i);
        g->addWidget(totais[i].second, 5, i);
    }
    auto *linha = new QHBoxLayout;
    btnContrato = BotaoVenda(painel, "btnContrato", QStringLiteral("Contrato"));
    btnCarne = BotaoVenda(painel, "btnCarne", QStringLiteral("Carnê"), QStringLiteral("Imprimir Carnê de Bloquetos"));
    btnBoletos =
        BotaoVenda(painel, "btnBoletos", QStringLiteral("Boletos"), QStringLiteral("Imprimir Carnê de Boletos"));
    btnMC = BotaoVenda(painel, "btnMC", QStringLiteral("MC"), QStringLiteral("Detalhamento da Venda"));
    btnCEntrega = BotaoVenda(painel, "btnCEntrega", QStringLiteral("C. Entrega"));
    btnNotaPro =
        BotaoVenda(painel, "btnNotaPro", QStringLiteral("Nota Pro."), QStringLiteral("Imprimir Vale da conta"));
    for (QPushButton *b : {btnContrato, btnCarne, btnBoletos, btnMC, btnCEntrega, btnNotaPro}) {
        linha->addWidget(b);
    }
    linha->addStretch(1);
    g->addLayout(linha, 6, 0, 1, 7);
    // Inserting at the grid's own index puts the panel directly above it and moves the grid one
    // place down.
    if (auto *v = qobject_cast<QBoxLayout *>(cxGrid1->parentWidget()->layout())) {
        v->insertWidget(v->indexOf(cxGrid1), painel);
    }

    // The lower row: Env. Email, Cancelar (F7) and Reabrir (F9) before the list's own buttons.
    btnEnvEmail = BotaoVenda(lcBotoes, "btnEnvEmail", QStringLiteral("Env. Email"));
    btnCancelar = BotaoVenda(lcBotoes, "btnCancelar", QStringLiteral("Cancelar (F7)"));
    btnReabrir = BotaoVenda(lcBotoes, "btnReabrir", QStringLiteral("Reabrir (F9)"),
                            QStringLiteral("Reabre a venda cancelando a movimentação e as contas"));
    if (auto *barra = qobject_cast<QBoxLayout *>(lcBotoes->layout())) {
        // The position goes up with each insertion, which keeps the three buttons in the order
        // written. With BtnPrint at index 2 they land on 2, 3 and 4, and BtnPrint moves to 5.
        int pos = barra->indexOf(BtnPrint);
        for (QPushButton *b : {btnEnvEmail, btnCancelar, btnReabrir}) {
            barra->insertWidget(pos++, b);
        }
    }
    BtnPrint->setToolTip(QStringLiteral("Imprimir Venda"));

    // The list's own actions in place of the base's record screen and grid printout.
    for (QPushButton *b : {BtnPrint, BtnAdd, BtnEdit, BtnDelete}) {
        // A null slot removes every click connection from this button to this object. It has to
        // run before the connects below, which it would otherwise remove too; without it the
        // base's handler would run beside the list's own on each click.
        disconnect(b, &QPushButton::clicked, this, nullptr);
    }
    disconnect(cxGrid1, &QAbstractItemView::doubleClicked, this, nullptr);
    connect(BtnPrint, &QPushButton::clicked, this, [this] { BtnImprimirClick(); });
    connect(BtnAdd, &QPushButton::clicked, this, [this] { BtnAddVendaClick(); });
    connect(BtnEdit, &QPushButton::clicked, this, [this] { BtnEditVendaClick(); });
    connect(BtnDelete, &QPushButton::clicked, this, [this] { BtnDeleteVendaClick(); });
    // DefinirAcao receives the same handlers as the clicks above, so a change to one of these
    // three actions has to be made in both places.
    DefinirAcao(BtnAdd, [this] { BtnAddVendaClick(); });
    DefinirAcao(BtnEdit, [this] { BtnEditVendaClick(); });
    DefinirAcao(BtnDelete, [this] { BtnDeleteVendaClick(); });
    connect(cxGrid1, &QAbstractItemView::doubleClicked, this, [this] {
        // Tested here as well as inside BtnEditVendaClick, so that a double click by someone who
        // may not edit does nothing instead of bringing up the error message.
        if (PodeAgir(BtnEdit)) {
            BtnEditVendaClick();
        }
    });
    connect(BtnLocalizar, &QPushButton::clicked, this, [this] { BtnLocalizarClick(); });
    connect(btnVendedor, &QPushButton::clicked, this, [this] { btnVendedorClick(); });
    connect(btnLimpar, &QPushButton::clicked, this, [this] { btnLimparClick(); });
    connect(btnCliente, &QPushButton::clicked, this, [this] { btnClienteClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
    connect(btnReabrir, &QPushButton::clicked, this, [this] { btnReabrirClick(); });
    connect(btnCEntrega, &QPushButton::clicked, this, [this] { btnCEntregaClick(); });
    connect(btnContrato, &QPushButton::clicked, this, [this] { btnContratoClick(); });
    connect(btnMC, &QPushButton::clicked, this, [this] { btnMCClick(); });
    connect(btnCarne, &QPushButton::clicked, this, [this] { btnCarneClick(); });
    connect(btnBoletos, &QPushButton::clicked, this, [this] { btnBoletosClick(); });
    connect(btnNotaPro, &QPushButton::clicked, this, [this] { btnNotaPromissoriaClick(); });
    connect(btnEnvEmail, &QPushButton::clicked, this, [this] { btnEnvEmailClick(); });
    // The signal activated comes only from the user's choice, not from setCurrentIndex.
    // btnLimparClick and btnClienteClick depend on that: they set index 0 in code and then run the
    // query themselves, once and in their own mode.
    connect(cbSituacao, &QComboBox::activated, this, [this] { recalcular(); });
    // editingFinished comes on Enter or when the field loses focus, so the query is not run again
    // for each digit typed into a date.
    connect(edtDataInicio, &QDateTimeEdit::editingFinished, this, [this] { recalcular(); });
    connect(edtDataFim, &QDateTimeEdit::editingFinished, this, [this] { recalcular(); });
    connect(edtCliente, &QLineEdit::returnPressed, this, [this] {
        // Return starts the customer search only if the text holds a digit. A name typed without
        // digits does nothing here; the button beside the field opens the search in that case.
        if (edtCliente->text().contains(QRegularExpression(QStringLiteral("\\d")))) {
            btnClienteClick();
        }
    });
}

TlstVendas::~TlstVendas() = default;

void TlstVendas::FormCreate()
{
    TlstBase::FormCreate();
    BtnLocalizar->setVisible(true);
    Guard("FormCreate", [this] {
        // Limpar would remove the seller filter, so it is available only to those who may choose a
        // seller. It has no entry of its own in the rights catalogue and simply follows
        // btnVendedor; FormShow copies the state again in case it has changed since.
        btnLimpar->setEnabled(btnVendedor->isEnabled());
        if (!DM1) {
            return;
        }
        // The operator's own seller filters the list.
        const int vendedor = RegrasPedidos::VendedorDoOperador(*DM1->ZConnection, IdOperadorLogado.toInt());
        if (vendedor > 0) {
            QSqlQuery q(DM1->ZConnection->Db());
            q.prepare(QStringLiteral("SELECT razaoSocial FROM pessoas WHERE idPessoa = :id"));
            q.bindValue(QStringLiteral(":id"), vendedor);
            if (q.exec() && q.next()) {
                edtIdVendedor->setText(QString::number(vendedor));
                edtVendedor->setText(q.value(0).toString());
            }
        }
    });
}

void TlstVendas::FormShow()
{
    TlstBase::FormShow();
    btnLimpar->setEnabled(btnVendedor->isEnabled());
    // Each show queries again in period mode, so a list that was last filtered by customer comes
    // back as the list of the period.
    recalcular();
}

// --- Filter and totals --------------------------------------------------------------------------

RegrasListaVendas::TFiltro TlstVendas::Filtro(bool modoCliente) const
{
    // The one place where the controls become criteria. The list, the totals and the search dialog
    // all take them from here, so a new filter control needs to be read only once.
    RegrasListaVendas::TFiltro f;
    f.ModoCliente = modoCliente;
    // The chosen customer is kept nowhere but in the text of edtCliente, which btnClienteClick
    // writes as "[57] name". That format and IdEntreColchetes must stay in step.
    f.IdCliente = RegrasListaVendas::IdEntreColchetes(edtCliente->text());
    f.Inicio = edtDataInicio->dateTime();
    f.Fim = edtDataFim->dateTime();
    f.IdVendedor = edtIdVendedor->text() == QLatin1String("TODOS") ? 0 : edtIdVendedor->text().toInt();
    // The letter is found by the position in the combo box, so the order of Situacoes and that of
    // LetraSituacao must agree. An empty letter means that the status is not filtered.
    f.Status = RegrasListaVendas::LetraSituacao(cbSituacao->currentIndex());
    return f;
}

void TlstVendas::AplicarFiltro(bool modoCliente)
{
    TDataSet *q = ZQMestre();
    if (!q) {
        return;
    }
    const RegrasListaVendas::TCondicao c = RegrasListaVendas::Condicao(Filtro(modoCliente));
    // The query is closed before its text changes, and the parameters are set only once the
    // condition is in place, because their names come with its lines. If the condition cannot be
    // added, the method leaves without opening the query or touching the columns.
    q->Close();
    if (!AddSQLCondition(*q, c.Linhas.join(QLatin1Char(' ')), false)) {
        return;
    }
    for (auto it = c.Parametros.cbegin(); it != c.Parametros.cend(); ++it) {
        q->SetParam(it.key(), it.value());
    }
    q->Open();
    // Labels and visibility are set again after each opening. All fields start hidden and only
    // those named in UlstVendas_Colunas come back; case is ignored, so "IDVENDA" would match
    // "idVenda".
    for (int i = 0; i < q->FieldCount(); ++i) {
        TField *f = q->Fields(i);
        f->Visible = false;
        for (const auto &col : UlstVendas_Colunas) {
            if (f->FieldName().compare(QLatin1String(col[0]), Qt::CaseInsensitive) == 0) {
                f->SetDisplayLabel(QString::fromUtf8(col[1]));
                f->Visible = true;
            }
        }
    }
}

void TlstVendas::AtualizarTotais(bool modoCliente)
{
    if (!DM1) {
        return;
    }
    // The sums come from a calculation of their own over the connection, not from the rows in the
    // grid. They agree with the list only if the caller passes the same mode to AplicarFiltro and
    // to this method.
    const RegrasListaVendas::TTotais t = RegrasListaVendas::Totais(*DM1->ZConnection, Filtro(modoCliente));
    edtEmAberto->setText(CurrencyToTextF(t.EmAberto, ffCurrency, 2));
    edtConcluidas->setText(CurrencyToTextF(t.Concluidas, ffCurrency, 2));
    edtTotal->setText(CurrencyToTextF(t.Total, ffCurrency, 2));
    edtCanceladas->setText(CurrencyToTextF(t.Canceladas, ffCurrency, 2));
}

void TlstVendas::recalcular()
{
    // Both steps share one Guard call, so an exception while filtering also skips the totals.
    Guard("AplicarFiltro", [this] {
        AplicarFiltro(false);
        AtualizarTotais(false);
    });
}

// --- Seller and customer -------------------------------------------------------------------------

void TlstVendas::btnVendedorClick()
{
    Guard("btnVendedorClick", [this] {
        if (!DM1) {
            return;
        }
        TlstAuxiliar busca(this, *DM1->ZConnection);
        busca.setWindowTitle(QStringLiteral("Lista Auxiliar de Vendedores"));
        busca.zrqAuxiliar->SetSQL(RegrasPedidos::SqlVendedores());
        TDataSet *r = busca.zrqAuxiliar;
        const int ok = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
        if (ok == QDialog::Accepted && r->Active() && !r->IsEmpty()) {
            // The id is read by its column name but the seller's name by position, so the query of
            // SqlVendedores must keep the name as its second column.
            edtIdVendedor->setText(QString::number(r->FieldByName(QStringLiteral("ID"))->AsInteger()));
            edtVendedor->setText(r->Fields(1)->AsString());
        }
    });
    // Runs after a cancelled search too, which then simply queries the unchanged filter again. It
    // stands outside the block above because recalcular has its own Guard.
    recalcular();
}

void TlstVendas::btnLimparClick()
{
    cbSituacao->setCurrentIndex(0);
    edtIdVendedor->setText(QStringLiteral("TODOS"));
    edtVendedor->setText(QStringLiteral("Todos"));
    edtCliente->clear();
    recalcular();
}

void TlstVendas::btnClienteClick()
{
    Guard("btnClienteClick", [this] {
        if (!DM1) {
            return;
        }
        TConexao &c = *DM1->ZConnection;
        const QString texto = edtCliente->text().trimmed();
        qint64 id = 0;
        QString nome;
        // A whole number is taken as the customer's id when there is such a customer.
        static const QRegularExpression numero(QStringLiteral("^\\d{1,18}$"));
        // Eighteen digits always fit a qint64, whose largest value has nineteen, so toLongLong
        // cannot overflow. "57" is looked up directly, while "[57] name" or a longer number goes
        // on to the search dialog.
        if (numero.match(texto).hasMatch()) {
            QSqlQuery q(c.Db());
            q.prepare(
                QStringLiteral("SELECT idPessoa, razaoSocial FROM pessoas WHERE idPessoa = :id AND tpCliente = 'S'"));
            q.bindValue(QStringLiteral(":id"), texto.toLongLong());
            if (q.exec() && q.next()) {
                id = q.value(0).toLongLong();
                nome = q.value(1).toString();
            }
        }
        // Zero means that nothing was found directly: the text was no plain number, no customer
        // has that id, or the lookup failed. All three lead to the dialog.
        if (id == 0) {
            TlstAuxiliar busca(this, c);
            busca.setWindowTitle(QStringLiteral("Lista auxiliar de Clientes"));
            busca.zrqAuxiliar->SetSQL(RegrasPedidos::SqlClientes());
            for (const char *oculto : {"idPlanoVenda", "idClassificacao", "corLetra"}) {
                busca.SetOcultarCampo(QLatin1String(oculto));
            }
            busca.ListaClassificacao();
            TDataSet *r = busca.zrqAuxiliar;
            const int ok = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
            // Leaving here keeps the typed text, the situation and the current list as they were.
            if (ok != QDialog::Accepted || !r->Active() || r->IsEmpty()) {
                return;
            }
            id = r->FieldByName(QStringLiteral("ID"))->AsInt64();
            nome = r->FieldByName(QStringLiteral("RazaoSocial"))->AsString();
        }
        // The name goes in last on purpose: a name that contains "%1" or "%2" is then not taken
        // for a placeholder, as it would be if the id were filled in after it.
        edtCliente->setText(QStringLiteral("[%1] %2").arg(id).arg(nome));
        // The situation goes back to the first entry before Filtro reads it, so an earlier choice
        // does not limit the customer's sales. List and totals then both use customer mode.
        cbSituacao->setCurrentIndex(0);
        AplicarFiltro(true);
        AtualizarTotais(true);
    });
}

// --- Buscar ------------------------------------------------------------------------------------

void TlstVendas::BtnLocalizarClick()
{
    Guard("BtnLocalizarClick", [this] {
        if (!DM1 || !PodeAgir(BtnLocalizar)) {
            return;
        }
        TlstAuxiliar busca(this, *DM1->ZConnection);
        busca.setWindowTitle(QStringLiteral("Busca"));
        RegrasListaVendas::TFiltro f = Filtro(false);
        // The column aliases serve as the result's field names, and "ID" is read back below, so it
        // must keep that name. The left joins keep sales whose customer, seller or plan is not
        // found. The customer field of the screen does not take part in this search.
        QStringList sql{
            QStringLiteral(
                "SELECT v.idVenda AS ID, v.dtVenda AS `Dt. Venda`, v.hrVenda AS `Hr. Venda`, v.status AS Status,"),
            QStringLiteral("  c.razaoSocial AS Cliente, pv.nome AS `Plano de Venda`, vd.razaoSocial AS Vendedor,"),
            QStringLiteral("  v.subtotal AS `Subtotal $`, v.vDesconto AS `Desconto $`, v.vEntrada AS `Entrada $`,"),
            QStringLiteral("  v.qtdeParcelas AS `Qtde. Parcelas`, v.vParcela AS `Parcela $`, v.vTotal AS `Total $`"),
            QStringLiteral("FROM vendas v"),
            QStringLiteral("LEFT JOIN pessoas c ON c.idPessoa = v.idCliente LEFT JOIN pessoas vd ON vd.idPessoa = "
                           "v.idVendedor LEFT JOIN plano_vendas pv ON pv.idPlanoVenda = v.idPlanoVenda"),
            QStringLiteral("WHERE v.dtVenda BETWEEN :fInicio AND :fFim"),
        };
        if (f.IdVendedor > 0) {
            sql << QStringLiteral("  AND v.idVendedor = :fVendedor");
        }
        if (!f.Status.isEmpty()) {
            sql << QStringLiteral("  AND v.status = :fStatus");
        }
        sql << QStringLiteral("ORDER BY v.idVenda");
        busca.zrqAuxiliar->SetSQL(sql);
        // Only the dates are used and the times dropped: a period from 9 March 00:00 to 10 March
        // 14:30 searches from 2024-03-09 to 2024-03-10.
        busca.zrqAuxiliar->SetParam(QStringLiteral("fInicio"), f.Inicio.date().toString(Qt::ISODate));
        busca.zrqAuxiliar->SetParam(QStringLiteral("fFim"), f.Fim.date().toString(Qt::ISODate));
        // The same two tests as when the text was built, so a parameter is set only if its
        // placeholder is in the query. Change them in pairs.
        if (f.IdVendedor > 0) {
            busca.zrqAuxiliar->SetParam(QStringLiteral("fVendedor"), f.IdVendedor);
        }
        if (!f.Status.isEmpty()) {
            busca.zrqAuxiliar->SetParam(QStringLiteral("fStatus"), f.Status);
        }
        TDataSet *r = busca.zrqAuxiliar;
        const int ok = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
        if (ok != QDialog::Accepted || !r->Active() || r->IsEmpty()) {
            return;
        }
        const qint64 id = r->FieldByName(QStringLiteral("ID"))->AsInt64();
        TDataSet *q = ZQMestre();
        // Walks the list's query from the start and stops on the chosen sale, which makes it the
        // current row for the buttons. Without a match the walk ends past the last row.
        for (q->First(); !q->Eof(); q->Next()) {
            if (q->FieldByName(QStringLiteral("idVenda"))->AsInt64() == id) {
                break;
            }
        }
        cxGrid1->setFocus();
    });
}

// --- Add, edit, delete -----------------------------------------------------------------------------

bool TlstVendas::vazia() const
{
    TDataSet *q = ZQMestre();
    // Covers a missing, closed or empty query in one test. The handlers call it first, since the
    // row's fields can be read only when it returns false.
    return !q || !q->Active() || q->IsEmpty();
}

qint64 TlstVendas::idAtual() const
{
    // Zero stands for no row, so callers need no separate test before reading the id.
    return vazia() ? 0 : ZQMestre()->FieldByName(QStringLiteral("idVenda"))->AsInt64();
}

QString TlstVendas::statusAtual() const
{
    return vazia() ? QString() : ZQMestre()->FieldByName(QStringLiteral("status"))->AsString();
}

bool TlstVendas::concluida() const
{
    // "F" is the finalised status. The message is part of the test, so call this once per action
    // and after vazia: with no row the status is empty and the user would be told that a sale is
    // not concluded.
    if (statusAtual() == QLatin1String("F")) {
        return true;
    }
    ShowMessageBox(QStringLiteral("A venda não está concluída."), windowTitle(), MsgFlags::Information);
    return false;
}

bool TlstVendas::carregarVenda()
{
    // Replaces whatever fVenda held with the selected sale. The order screen is given this same
    // object, not a copy.
    return fVenda && fVenda->SelectVenda(idAtual(), false);
}

void TlstVendas::abrirPedido()
{
    // The caller must already have cleared or loaded fVenda and set bCalcular. The screen gets a
    // bare pointer, and the list remains the owner of the sale.
    MDI.CriaForm<TfmdVendas>();
    auto *tela = MDI.FormCriado<TfmdVendas>();
    if (!tela) {
        return;
    }
    // When the order screen is gone, the list shows the period again.
    connect(tela, &QObject::destroyed, this, [this] {
        // The flag is cleared before the query runs, so if the same screen was connected more than
        // once, only the first call recalculates. Having the list as context object ends the
        // connection when the list itself is destroyed.
        if (bCalcular) {
            bCalcular = false;
            recalcular();
        }
    });
    tela->Execute(fVenda.get(), false);
}

void TlstVendas::BtnAddVendaClick()
{
    Guard("BtnAddClick", [this] {
        if (!fVenda || !ZQMestre() || !PodeAgir(BtnAdd)) {
            ShowMessageBox(QStringLiteral("Não é possivel inserir registros"), QStringLiteral("Erro"), MsgFlags::Error);
            return;
        }
        bCalcular = true;
        // The object still holds the last sale loaded for editing or printing, so it is emptied
        // before the screen opens on a new order.
        fVenda->Clear();
        abrirPedido();
    });
}

void TlstVendas::BtnEditVendaClick()
{
    Guard("BtnEditClick", [this] {
        if (!fVenda || !ZQMestre() || !PodeAgir(BtnEdit)) {
            ShowMessageBox(QStringLiteral("Não é possivel editar registros"), QStringLiteral("Erro"), MsgFlags::Error);
            return;
        }
        if (vazia()) {
            ShowMessageBox(QStringLiteral("Não existe registro para exibir."), QStringLiteral("Erro"), MsgFlags::Error);
            return;
        }
        bCalcular = true;
        // The screen opens only if the sale could be loaded; otherwise it would show what fVenda
        // held before.
        if (carregarVenda()) {
            abrirPedido();
        }
    });
}

void TlstVendas::BtnDeleteVendaClick()
{
    if (vazia()) {
        return;
    }
    // Only sales with status "A", the open ones, go on to the base's deletion. A cancelled or
    // finalised sale has to be reopened first.
    if (statusAtual() != QLatin1String("A")) {
        ShowMessageBox(QStringLiteral("Esta venda NÃO pode ser apagada"), windowTitle(), MsgFlags::Information);
        return;
    }
    TlstBase::BtnDeleteClick();
    // The base's deletion knows nothing of the sums above the grid, so they are worked out again
    // here.
    Guard("BtnDeleteClick", [this] { AtualizarTotais(false); });
}

// --- Cancel and reopen -----------------------------------------------------------------------------

void TlstVendas::mudarStatus(const QString &status)
{
    if (!DM1 || vazia()) {
        return;
    }
    const bool cancelar = status == QLatin1String("C");
    // Refuses a change to the status the sale already has, before asking and before any
    // transaction. Asking for "C" on a sale with "C" only shows the message; on one with "F" it
    // goes on to the question.
    if (statusAtual() == status) {
        ShowMessageBox(cancelar ? QStringLiteral("A venda já está cancelada.")
                                : QStringLiteral("A venda já está aberta."),
                       windowTitle(), MsgFlags::Information);
        return;
    }
    if (ShowMessageBox(cancelar ? QStringLiteral("Deseja cancelar essa venda?")
                                : QStringLiteral("Deseja reabrir essa venda?"),
                       windowTitle(), MsgFlags::Question) != MsgResult::Yes) {
        return;
    }
    TConexao &c = *DM1->ZConnection;
    // The id is taken before the change, because the refresh further down can move the query away
    // from this row.
    const qint64 id = idAtual();
    TUnidadeTrabalho unidade(c);
    try {
        const bool mudou = RegrasListaVendas::MudarStatus(
            c, id, status, [this](const QString &texto) { ShowMessageBox(texto, windowTitle(), MsgFlags::Warning); });
        // False means that the rules left the status unchanged; their reasons reach the user
        // through the callback passed above. Whatever was written up to then is undone.
        if (!mudou) {
            unidade.Desfazer();
            return;
        }
        unidade.Confirmar();
    } catch (const Exception &e) {
        // Every step together: movements, service documents, accounts and the status.
        unidade.Desfazer();
        // The rollback comes before the log and the message, so the transaction does not stay open
        // while the message waits for the user.
        WriteErrorLog(e.message());
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
        return;
    }
    Guard("AtualizarTotais", [this, id] {
        TDataSet *q = ZQMestre();
        // Refresh reads the rows again under the filter already in place, and the walk then
        // returns to the same sale. If the new status no longer fits the filter, no row matches.
        q->Refresh();
        for (q->First(); !q->Eof(); q->Next()) {
            if (q->FieldByName(QStringLiteral("idVenda"))->AsInt64() == id) {
                break;
            }
        }
        AtualizarTotais(false);
    });
}

void TlstVendas::btnCancelarClick()
{
    // The F7 key calls this method directly and not through the button, so the right has to be
    // tested here. The same holds for btnReabrirClick and F9.
    if (PodeAgir(btnCancelar)) {
        mudarStatus(QStringLiteral("C"));
    }
}

void TlstVendas::btnReabrirClick()
{
    if (PodeAgir(btnReabrir)) {
        mudarStatus(QStringLiteral("A"));
    }
}

// --- Printouts ---------------------------------------------------------------------------------

int TlstVendas::executarDialogo(QDialog &dialogo)
{
    // The call returns only when the dialog has closed, which lets the callers keep their reports
    // as local objects.
    return ExecutarDialogo ? ExecutarDialogo(dialogo) : dialogo.exec();
}

void TlstVendas::BtnImprimirClick()
{
    Guard("BtnPrintClick", [this] {
        // Prints a sale in any status. The connection can be used below without a test of its own,
        // because fVenda, and with it a successful load, exists only if the data module was there
        // when the list was built.
        if (vazia() || !carregarVenda()) {
            return;
        }
        TrptVenda rpt(this, DM1->ZConnection);
        rpt.SetVenda(fVenda->GetDados());
        executarDialogo(rpt);
    });
}

void TlstVendas::btnCEntregaClick()
{
    Guard("btnCEntregaClick", [this] {
        if (vazia()) {
            return;
        }
        // The order matters: no row ends silently, an unfinished sale gets its message, and only a
        // finalised one is loaded into fVenda.
        if (!concluida()) {
            return;
        }
        if (!carregarVenda()) {
            return;
        }
        TrptComprovanteEntrega rpt(this, DM1->ZConnection);
        rpt.SetVenda(fVenda->GetDados());
        executarDialogo(rpt);
    });
}

void TlstVendas::btnContratoClick()
{
    Guard("btnContratoClick", [this] {
        if (vazia()) {
            return;
        }
        // This report works from the list's query itself, so fVenda is neither needed nor changed,
        // and the status is not tested.
        TrptContatoVendas rpt(this, DM1->ZConnection, ZQMestre());
        executarDialogo(rpt);
    });
}

void TlstVendas::btnMCClick()
{
    Guard("btnMCClick", [this] {
        if (!vazia()) {
            ImprimirGanhoPorVenda(this, idAtual(), windowTitle());
        }
    });
}

void TlstVendas::btnCarneClick()
{
    Guard("btnCarneClick", [this] {
        if (vazia()) {
            return;
        }
        if (!concluida()) {
            return;
        }
        DocumentosVenda::CarneBloqueto(this, QString::number(idAtual()), windowTitle());
    });
}

void TlstVendas::btnBoletosClick()
{
    Guard("btnBoletosClick", [this] {
        if (vazia()) {
            return;
        }
        if (!concluida()) {
            return;
        }
        DocumentosVenda::CarneBoleto(this, QString::number(idAtual()), windowTitle());
    });
}

void TlstVendas::btnNotaPromissoriaClick()
{
    Guard("btnNotaPromissoriaClick", [this] {
        if (vazia()) {
            return;
        }
        if (!concluida()) {
            return;
        }
        TConexao &c = *DM1->ZConnection;
        const std::optional<TNota> nota = RegrasListaVendas::NotaDaVenda(c, idAtual());
        // A finalised status alone is not enough: without data for a note there is nothing to
        // print, and the user is told so.
        if (!nota) {
            ShowMessageBox(QStringLiteral("A venda ainda não foi finalizada."), windowTitle(), MsgFlags::Information);
            return;
        }
        DocumentosVenda::NotaPromissoria(this, *nota, RegrasListaVendas::EmitenteDaVenda(c, idAtual()),
                                         RegrasListaVendas::CredorEmpresa(), windowTitle());
    });
}

void TlstVendas::btnEnvEmailClick()
{
    Guard("btnEnvEmailClick", [this] {
        if (vazia() || !carregarVenda()) {
            return;
        }
        TConexao &c = *DM1->ZConnection;
        const TVendaDto &d = *fVenda->GetDados();
        // Reads one column of a person, trimmed. The column name is put into the text because SQL
        // cannot bind names, so pass only fixed names from the code; the id is bound. A failed
        // query, a missing person and an empty column all give an empty text.
        const auto pessoa = [&c](int id, const char *coluna) {
            QSqlQuery q(c.Db());
            q.prepare(QStringLiteral("SELECT %1 FROM pessoas WHERE idPessoa = :id").arg(QLatin1String(coluna)));
            q.bindValue(QStringLiteral(":id"), id);
            return q.exec() && q.next() ? q.value(0).toString().trimmed() : QString();
        };
        // A sale without a customer gives id 0, which normally finds no person and so ends in the
        // message about the missing address.
        const int idCliente = d.Cliente ? d.Cliente->Idpessoa() : 0;
        const QString email = pessoa(idCliente, "email");
        if (email.isEmpty()) {
            ShowMessageBox(QStringLiteral("Cliente não tem email cadastrado."), windowTitle(), MsgFlags::Error);
            return;
        }
        // Without a factory there is no sender, and the method stops before the cursor changes or
        // a file is made.
        std::unique_ptr<TEmail> mail = CriarEmail ? CriarEmail() : nullptr;
        if (!mail) {
            ShowMessageBox(QStringLiteral("O envio de email não está disponível: o remetente de emails ainda não faz "
                                          "parte do sistema."),
                           windowTitle(), MsgFlags::Information);
            return;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The cursor is restored on every way out, including the exception below; a plain call at
        // the end would be skipped by it.
        const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        // The proposal in a folder of this send only, removed with it.
        QTemporaryDir pasta;
        if (!pasta.isValid()) {
            throw Exception(QStringLiteral("Não foi possível criar a pasta temporária da proposta."));
        }
        QString arquivo = pasta.filePath(QStringLiteral("Proposta.pdf"));
        TrptVenda rpt(this, &c);
        rpt.SetVenda(fVenda->GetDados());
        // The PDF must be written before Enviar attaches it. The folder lives until the end of
        // this block, so the sender has to be done with the file when Enviar returns.
        rpt.SalvarPDF(arquivo);

        mail->NomeRemetente = QStringLiteral("Vendas");
        mail->EmailRemetente = CfgText(c, Cfg::Email_EmailRemetente);
        // The sender's address doubles as the login name; the password is the only other
        // credential read from the configuration.
        mail->Usuario = mail->EmailRemetente;
        mail->Destinatarios = {email};
        mail->Assunto = QStringLiteral("Referente a Proposta: ") + QString::number(d.IdVenda);
        QStringList corpo{QStringLiteral("Obrigado por seu contato!"),
                          QStringLiteral("Qualquer dúvida estamos a sua disposição."),
                          QStringLiteral(" "),
                          QStringLiteral(" "),
                          QStringLiteral(" "),
                          QStringLiteral(" ")};
        const int idVendedor = d.Vendedor ? d.Vendedor->Idpessoa() : 0;
        // The line with the seller's name and mobile number is added only if the sale has a
        // seller; otherwise the text goes straight to the company's details.
        if (idVendedor > 0) {
            corpo << pessoa(idVendedor, "razaoSocial") + QStringLiteral(" CEL: ") + pessoa(idVendedor, "cel");
        }
        corpo << QStringLiteral(" ") << Empresa.RazaoSocial << QStringLiteral("TEL: ") + Empresa.Tel
              << Empresa.Logradouro + QStringLiteral(", ") + Empresa.Numero + QStringLiteral(" - ") + Empresa.Bairro +
                     QStringLiteral(" ") + Empresa.Cidade + QStringLiteral("-") + Empresa.UF;
        mail->Corpo = corpo;
        mail->Anexos = {arquivo};
        mail->Compactar = false;
        mail->Senha = CfgText(c, Cfg::Email_SenhaEmail);
        mail->Host = CfgText(c, Cfg::Email_ServidorSMTP);
        mail->Porta = CfgInt(c, Cfg::Email_PortaEmail);
        mail->Enviar();
        // Success is reported only if the sender has set EnvioConcluido; otherwise no message is
        // shown here.
        if (mail->EnvioConcluido) {
            ShowMessageBox(QStringLiteral("Email enviado com sucesso."), QStringLiteral("Email"),
                           MsgFlags::Information);
        }
    });
}

// --- Keys ----------------------------------------------------------------------------------------

bool TlstVendas::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    // The keypad flag is masked out, so it does not prevent a match. With Shift, Ctrl or Alt held
    // the keys are not handled here and go to the base.
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_F7:
            btnCancelarClick();
            return true;
        case Qt::Key_F9:
            btnReabrirClick();
            return true;
        case Qt::Key_F3:
            // F3 goes through the button, whereas F7 and F9 call their handlers directly.
            // Returning true marks the key as handled, so the base does not see it.
            Pressionar(BtnLocalizar);
            return true;
        default:
            break;
        }
    }
    return TlstBase::FormKeyDown(event, focused);
}
