/*
 * Runs the sale order screen: customer, seller, plan, items, freight, discounts and down payment,
 * through to saving and printing. The TVenda object given to Execute holds the state; handlers
 * change it and CarregarTela copies it back to the widgets. Items are edited in a separate
 * TfchVendas, whose destruction triggers the plan recalculation and the refresh. Salvo writes the
 * sale inside one unit of work that is confirmed at the end or undone. UltimoStatus keeps the last
 * known stored status, and VerificarStatus compares it with the database before items are changed
 * or the sale is saved.
 */
#include "sales/ui/UfmdVendas.h"

#include "core/UGancho.h"
#include "core/DateHelpers.h"
#include "core/ErrorLog.h"
#include "core/Exception.h"
#include "core/NumberText.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "core/UValidacao.h"
#include "core/ui/EditEx.h"
#include "core/ui/EditNumericEx.h"
#include "core/ui/UMDI.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "devices/UControleCaixa.h"
#include "finance/UFinanceiro.h"
#include "fiscal/uDtoVenda.h"
#include "registries/URegrasPessoas.h"
#include "relations/UEntrega.h"
#include "sales/RegrasListaVendas.h"
#include "sales/RegrasPedidos.h"
#include "sales/uBloPlanoVendas.h"
#include "sales/uBloVenda.h"
#include "sales/ui/UControlesVenda.h"
#include "sales/ui/UDocumentosVenda.h"
#include "sales/ui/UFiltroTeclas.h"
#include "sales/ui/UGanhoPorVenda.h"
#include "sales/ui/UfchVendas.h"
#include "sales/ui/UfrmRT.h"
#include "sales/ui/UrptComprovanteEntrega.h"
#include "sales/ui/UrptVenda.h"
#include "sales/ui/uFrmPagamento.h"
#include "shell/UUserControl.h"
#include "shell/UVariaveisGlobais.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTime>
#include <QTimer>

using uDtoItensVenda::TItemVendaDto;

namespace {

// Fixed decimals with a comma: 12.5 with three decimals becomes "12,500".
QString UfmdVendas_Num(Currency v, int decimais)
{
    return v.toFixed(decimais, QLatin1Char(','));
}

// Creates a value edit with three decimals and a key filter that limits what can be typed to
// characters of a number.
TEditNumericEx *UfmdVendas_Valor(QWidget *pai, const char *nome)
{
    auto *e = new TEditNumericEx(pai);
    e->setObjectName(QLatin1String(nome));
    e->SetDecimais(3);
    FiltrarTeclas(e, TeclaDeValor);
    return e;
}

// A field's value when it is editable and was typed into since the sale was shown.
bool UfmdVendas_Alterado(const TEditNumericEx *e)
{
    // Qt sets the modified flag on typing and clears it in setText, so values filled in by
    // CarregarTela do not count as typed.
    return e->isModified() && !e->isReadOnly();
}

} // namespace

// Registers one access right for each button of the screen, under the form name fmdVendas. The
// first text of a pair is the button's name and has to stay the same as in the form; the second is
// the caption shown for it.
void RegistrarDireitosVendas()
{
    const QString grupo = QStringLiteral("Vendas");
    const char *const botoes[][2] = {{"BtnAdd", "Adicionar"},    {"BtnDelete", "Apagar"},      {"BtnEdit", "Editar"},
                                     {"BtnPrint", "Imprimir"},   {"BtnCEntrega", "C.Entrega"}, {"BtnMC", "MC"},
                                     {"BtnGerarOS", "Gerar OS"}, {"BtnLocalizar", "Buscar"},   {"BtnOk", "Salvar"},
                                     {"BtnCancel", "Cancelar"}};
    for (const auto &b : botoes) {
        TUserControl::RegistrarDireitoExtra(
            {QStringLiteral("fmdVendas"), QString::fromLatin1(b[0]), QString::fromUtf8(b[1]), grupo});
    }
    // The item editor it opens belongs to the same group.
    TUserControl::RegistrarDireitoExtra({QStringLiteral("fchVendas"), QStringLiteral("BtnOk"),
                                         QStringLiteral("Salvar Item"), grupo});
}

// Builds the screen from top to bottom, then the button bar, then the connections. The extra bar
// buttons depend on lcBotoes and BtnOk, so they are made after MontarTela.
TfmdVendas::TfmdVendas(QWidget *parent) : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("Ficha de Vendas"));
    auto *conteudo = new QWidget(this);
    auto *v = new QVBoxLayout(conteudo);

    // Header: sale, date, status, seller; customer, plan and weights.
    auto *cab = new QGridLayout;
    edtIdVenda = CampoLeituraVenda(conteudo, "edtIdVenda");
    edtData = CampoLeituraVenda(conteudo, "edtData");
    edtStatus = CampoLeituraVenda(conteudo, "edtStatus");
    edtVendedor = CampoLeituraVenda(conteudo, "edtVendedor");
    btnVendedor = BotaoVenda(conteudo, "btnVendedor", QStringLiteral(". . ."));
    edtCliente = CampoLeituraVenda(conteudo, "edtCliente");
    btnCliente = BotaoVenda(conteudo, "btnCliente", QStringLiteral(". . ."));
    btnNovo = BotaoVenda(conteudo, "btnNovo", QStringLiteral("Novo"));
    edtPlano = CampoLeituraVenda(conteudo, "edtPlano");
    btnPlano = BotaoVenda(conteudo, "btnPlano", QStringLiteral(". . ."));
    edtPesoBruto = CampoLeituraVenda(conteudo, "edtPesoBruto");
    edtPesoLiquido = CampoLeituraVenda(conteudo, "edtPesoLiquido");
    // Each field takes every second column, 0, 2, 4 and 6, which leaves column 7 free for the
    // seller's lookup button.
    const std::pair<const char *, QWidget *> linha1[] = {
        {"Venda Nº", edtIdVenda}, {"Data", edtData}, {"Status", edtStatus}, {"Vendedor (V)", edtVendedor}};
    for (int i = 0; i < 4; ++i) {
        cab->addWidget(new QLabel(QString::fromUtf8(linha1[i].first), conteudo), 0, i * 2);
        cab->addWidget(linha1[i].second, 1, i * 2);
    }
    cab->addWidget(btnVendedor, 1, 7);
    cab->addWidget(new QLabel(QStringLiteral("Cliente (C)"), conteudo), 2, 0);
    cab->addWidget(edtCliente, 3, 0, 1, 3);
    cab->addWidget(btnCliente, 3, 3);
    cab->addWidget(btnNovo, 3, 4);
    cab->addWidget(new QLabel(QStringLiteral("Plano de Venda (P)"), conteudo), 2, 5);
    cab->addWidget(edtPlano, 3, 5);
    cab->addWidget(btnPlano, 3, 6);
    cab->addWidget(new QLabel(QStringLiteral("Peso Bruto"), conteudo), 4, 0);
    cab->addWidget(edtPesoBruto, 5, 0);
    cab->addWidget(new QLabel(QStringLiteral("Peso Líquido"), conteudo), 4, 1);
    cab->addWidget(edtPesoLiquido, 5, 1);
    v->addLayout(cab);

    // Items with their buttons.
    auto *botoesItens = new QHBoxLayout;
    BtnAdd = BotaoVenda(conteudo, "BtnAdd", QStringLiteral("Adicionar"));
    BtnDelete = BotaoVenda(conteudo, "BtnDelete", QStringLiteral("Apagar"));
    BtnEdit = BotaoVenda(conteudo, "BtnEdit", QStringLiteral("Editar"));
    for (QPushButton *b : {BtnAdd, BtnDelete, BtnEdit}) {
        botoesItens->addWidget(b);
    }
    botoesItens->addStretch(1);
    v->addLayout(botoesItens);
    // The ten columns must keep the order of the values built in CarregarItens. Column 0 holds the
    // item id, which itemAtual reads back to find the item in the sale.
    fdmItens = new QStandardItemModel(0, 10, this);
    fdmItens->setObjectName(QStringLiteral("fdmItens"));
    fdmItens->setHorizontalHeaderLabels({QStringLiteral("Item"), QStringLiteral("Nome"), QStringLiteral("Unid."),
                                         QStringLiteral("Qtde."), QStringLiteral("Val. Un"),
                                         QStringLiteral("Desconto $"), QStringLiteral("Acréscimo $"),
                                         QStringLiteral("Total"), QStringLiteral("Cancelado"), QStringLiteral("M2")});
    DBGridEx = new QTableView(conteudo);
    DBGridEx->setObjectName(QStringLiteral("DBGridEx"));
    DBGridEx->setModel(fdmItens);
    PrepararGrade(DBGridEx);
    // Cells are a printed copy of the sale's items, so editing in place is off and changes go
    // through the item editor.
    DBGridEx->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEx->installEventFilter(this);
    v->addWidget(DBGridEx, 1);

    // Totals.
    auto *tot = new QGridLayout;
    edtSubTotal = CampoLeituraVenda(conteudo, "edtSubTotal");
    cbTipoFrete = new QComboBox(conteudo);
    cbTipoFrete->setObjectName(QStringLiteral("cbTipoFrete"));
    edtFrete = UfmdVendas_Valor(conteudo, "edtFrete");
    edtPDesconto = UfmdVendas_Valor(conteudo, "edtPDesconto");
    edtVDesconto = UfmdVendas_Valor(conteudo, "edtVDesconto");
    edtPAcrescimo = UfmdVendas_Valor(conteudo, "edtPAcrescimo");
    edtVAcrescimo = UfmdVendas_Valor(conteudo, "edtVAcrescimo");
    edtEntrada = UfmdVendas_Valor(conteudo, "edtEntrada");
    edtParcelamento = CampoLeituraVenda(conteudo, "edtParcelamento");
    edtTotal = CampoLeituraVenda(conteudo, "edtTotal");
    const std::pair<const char *, QWidget *> totais[] = {{"Subtotal", edtSubTotal},
                                                         {"Tipo Frete", cbTipoFrete},
                                                         {"Frete", edtFrete},
                                                         {"Desconto %", edtPDesconto},
                                                         {"Desconto $", edtVDesconto},
                                                         {"Acréscimo %", edtPAcrescimo},
                                                         {"Acréscimo $", edtVAcrescimo},
                                                         {"Entrada", edtEntrada},
                                                         {"Parcelamento", edtParcelamento},
                                                         {"TOTAL", edtTotal}};
    for (int i = 0; i < 10; ++i) {
        tot->addWidget(new QLabel(QString::fromUtf8(totais[i].first), conteudo), 0, i);
        tot->addWidget(totais[i].second, 1, i);
    }
    v->addLayout(tot);

    // Vehicle, notes, credit and the RT hint.
    auto *rod = new QGridLayout;
    lblPlaca = new QLabel(QStringLiteral("Placa"), conteudo);
    edtPlaca = new QLineEdit(conteudo);
    edtPlaca->setObjectName(QStringLiteral("edtPlaca"));
    lblChassi = new QLabel(QStringLiteral("Chassi"), conteudo);
    edtChassi = new QLineEdit(conteudo);
    edtChassi->setObjectName(QStringLiteral("edtChassi"));
    for (QLineEdit *e : {edtPlaca, edtChassi}) {
        EditEx_MakeUpperCase(e);
    }
    mmObs = new QPlainTextEdit(conteudo);
    mmObs->setObjectName(QStringLiteral("mmObs"));
    mmObs->setMaximumHeight(60);
    edtLimite = CampoLeituraVenda(conteudo, "edtLimite");
    edtDisponivel = CampoLeituraVenda(conteudo, "edtDisponivel");
    edtEmAtraso = CampoLeituraVenda(conteudo, "edtEmAtraso");
    rod->addWidget(lblPlaca, 0, 0);
    rod->addWidget(edtPlaca, 1, 0);
    rod->addWidget(lblChassi, 0, 1);
    rod->addWidget(edtChassi, 1, 1);
    rod->addWidget(new QLabel(QStringLiteral("Observações"), conteudo), 0, 2);
    rod->addWidget(mmObs, 1, 2, 2, 1);
    rod->addWidget(new QLabel(QStringLiteral("Limite"), conteudo), 0, 3);
    rod->addWidget(edtLimite, 1, 3);
    rod->addWidget(new QLabel(QStringLiteral("Disponível"), conteudo), 0, 4);
    rod->addWidget(edtDisponivel, 1, 4);
    rod->addWidget(new QLabel(QStringLiteral("Em Atraso"), conteudo), 0, 5);
    rod->addWidget(edtEmAtraso, 1, 5);
    auto *dica = new QLabel(QStringLiteral("Ctrl + Shift + R  Recursos Terceiros"), conteudo);
    dica->setObjectName(QStringLiteral("lblRT"));
    rod->addWidget(dica, 2, 3, 1, 3);
    v->addLayout(rod);

    MontarTela(conteudo, TBarra::Ficha);
    // The bar in its order: Imprimir, C.Entrega, MC, Gerar OS, Buscar, Salvar, Cancelar.
    auto *barra = qobject_cast<QBoxLayout *>(lcBotoes->layout());
    // Position of the Save button in the bar. Each new button is inserted there and moves the
    // position on: with Save at 2, the four buttons take 2 to 5 and Save ends at 6. If the layout
    // or the button is not found, the new buttons are created without being placed.
    int posicao = barra ? barra->indexOf(BtnOk) : -1;
    auto botaoBarra = [this, barra, &posicao](const char *nome, const QString &texto, const QString &dica) {
        auto *b = new QPushButton(texto, lcBotoes);
        b->setObjectName(QLatin1String(nome));
        b->setToolTip(dica);
        b->setFixedSize(90, 29);
        b->setAutoDefault(false);
        if (barra && posicao >= 0) {
            barra->insertWidget(posicao++, b);
        }
        return b;
    };
    BtnCEntrega = botaoBarra("BtnCEntrega", QStringLiteral("C.Entrega"), QStringLiteral("Comprovante de Entrega"));
    BtnMC = botaoBarra("BtnMC", QStringLiteral("MC"), QStringLiteral("MC"));
    BtnGerarOS = botaoBarra("BtnGerarOS", QStringLiteral("Gerar OS"), QStringLiteral("Gerar OS"));
    BtnLocalizar = botaoBarra("BtnLocalizar", QStringLiteral("Buscar"), QStringLiteral("Localizar"));

    // Polls once a second while a new customer is being typed; btnNovoClick starts it and
    // TimerClienteTimer stops it.
    TimerCliente = new QTimer(this);
    TimerCliente->setObjectName(QStringLiteral("TimerCliente"));
    TimerCliente->setInterval(1000);

    // Creation: the discount mode, the direct-sale buttons and the freight kinds.
    Guard("FormCreate", [this] {
        if (TConexao *c = conexao()) {
            // The value 1 selects discounts by item; any other value means one discount for the
            // whole sale. Item editor, discount fields and the initial focus all depend on this
            // choice.
            FTipoDesconto =
                CfgInt(*c, Cfg::InfoGeral_TipoDesconto) == 1 ? TTipoDesconto::ItemVenda : TTipoDesconto::VendaGeral;
        }
    });
    BtnPrint->setVisible(!VendaDiretaAtiva);
    BtnCEntrega->setVisible(!VendaDiretaAtiva);
    BtnGerarOS->setVisible(!VendaDiretaAtiva);
    BtnMC->setVisible(!VendaDiretaAtiva);
    // The list index is stored directly as the sale's freight type, so the order must stay 0 for
    // FOB and 1 for CIF.
    cbTipoFrete->addItems({QStringLiteral("[0] FOB"), QStringLiteral("[1] CIF")});

    connect(BtnAdd, &QPushButton::clicked, this, [this] { BtnAddClick(); });
    connect(BtnEdit, &QPushButton::clicked, this, [this] { BtnEditClick(); });
    connect(BtnDelete, &QPushButton::clicked, this, [this] { BtnDeleteClick(); });
    connect(btnVendedor, &QPushButton::clicked, this, [this] { btnVendedorClick(); });
    connect(btnCliente, &QPushButton::clicked, this, [this] { btnClienteClick(); });
    connect(btnNovo, &QPushButton::clicked, this, [this] { btnNovoClick(); });
    connect(btnPlano, &QPushButton::clicked, this, [this] { btnPlanoClick(); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
    connect(BtnPrint, &QPushButton::clicked, this, [this] { BtnPrintClick(); });
    connect(BtnCEntrega, &QPushButton::clicked, this, [this] { BtnCEntregaClick(); });
    connect(BtnMC, &QPushButton::clicked, this, [this] { BtnMCClick(); });
    // A double click does not pass through the button, so its permission and enabled state are
    // tested here first.
    connect(DBGridEx, &QTableView::doubleClicked, this, [this] {
        Guard("DBGridExDblClick", [this] {
            if (PodeAgir(BtnEdit)) {
                BtnEditClick();
            }
        });
    });
    connect(TimerCliente, &QTimer::timeout, this, [this] { TimerClienteTimer(); });
    // The activated signal is sent for a choice made by the user, not for setCurrentIndex. Filling
    // the screen therefore does not run the freight rule.
    connect(cbTipoFrete, &QComboBox::activated, this, [this](int i) { cbTipoFreteChange(i); });
    connect(edtFrete, &QLineEdit::editingFinished, this, [this] { edtFreteExit(); });
    // One handler serves the four fields; the two flags say whether it is a discount or a
    // surcharge, and a percentage or an amount.
    connect(edtPDesconto, &QLineEdit::editingFinished, this, [this] { descontoExit(edtPDesconto, true, true); });
    connect(edtVDesconto, &QLineEdit::editingFinished, this, [this] { descontoExit(edtVDesconto, true, false); });
    connect(edtPAcrescimo, &QLineEdit::editingFinished, this, [this] { descontoExit(edtPAcrescimo, false, true); });
    connect(edtVAcrescimo, &QLineEdit::editingFinished, this, [this] { descontoExit(edtVAcrescimo, false, false); });
    connect(edtEntrada, &QLineEdit::editingFinished, this, [this] { edtEntradaExit(); });
    connect(edtPlaca, &QLineEdit::editingFinished, this, [this] {
        if (fVenda) {
            dados().PlacaVeiculo = edtPlaca->text();
        }
    });
    connect(edtChassi, &QLineEdit::editingFinished, this, [this] {
        if (fVenda) {
            dados().ChassiVeiculo = edtChassi->text();
        }
    });
    // This signal is also sent when the text is set by code. The loading flag keeps CarregarTela
    // from writing the notes back into the sale it is reading.
    connect(mmObs, &QPlainTextEdit::textChanged, this, [this] {
        if (fVenda && !m_carregando) {
            dados().Obs = mmObs->toPlainText();
        }
    });
}

TfmdVendas::~TfmdVendas() = default;

// Gives null when there is no data module; the callers that need the database test for it.
TConexao *TfmdVendas::conexao() const
{
    return DM1 ? DM1->ZConnection : nullptr;
}

// Returns the sale's record or throws when no sale is loaded, so a caller without its own check on
// fVenda needs a Guard or a try around it.
TVendaDto &TfmdVendas::dados() const
{
    if (!fVenda || !fVenda->GetDados()) {
        throw Exception(QStringLiteral("Selecione uma venda."));
    }
    return *fVenda->GetDados();
}

// A plan object with id 0 counts as no plan.
bool TfmdVendas::temPlano() const
{
    const TVendaDto *d = fVenda ? fVenda->GetDados() : nullptr;
    return d && d->PlanoVenda && d->PlanoVenda->IdPlanoVenda > 0;
}

// Runs a search dialog. If ExecutarBusca is set, it is called in place of exec() and its result is
// used the same way.
int TfmdVendas::executar(TlstAuxiliar &busca)
{
    return ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
}

// --- Execute ----------------------------------------------------------------------------------

void TfmdVendas::Execute(TVenda *Venda, bool PV)
{
    // Takes a sale that the caller keeps alive, fills in the defaults and shows it. The locks for
    // automatic confirmation and for closed sales come last, so that they override the fields
    // enabled and the focus set before.
    Guard("Execute", [&] {
        bPV = PV;
        fVenda = Venda;
        TVendaDto &d = dados();
        TConexao *c = conexao();
        // Id 0 means a sale not stored yet: it is dated now and opened.
        if (d.IdVenda == 0) {
            d.DtVenda = QDate::currentDate();
            d.HrVenda = QTime::currentTime();
            d.Status = svAberta;
        } else {
            // A stored sale: the status it had when the screen took it.
            UltimoStatus = StatusVendaToStr(d.Status);
        }
        if (c) {
            const int tipo = CfgInt(*c, Cfg::InfoGeral_TipoComissao);
            // The configured number is cast to the enumeration when it falls between 0 and
            // ParcelaUnica; anything outside becomes Normal instead of an invalid value.
            fVenda->SetTipoComissao(tipo >= 0 && tipo <= int(TTipoComissao::ParcelaUnica) ? TTipoComissao(tipo)
                                                                                          : TTipoComissao::Normal);
            // A sale without a seller gets the one linked to the logged operator. If there is
            // none, it stays empty and focarInicio leads to the seller button.
            if (!d.Vendedor || d.Vendedor->Idpessoa() == 0) {
                const int vendedor = RegrasPedidos::VendedorDoOperador(*c, IdOperadorLogado.toInt());
                if (vendedor > 0) {
                    fVenda->SetVendedor(vendedor);
                }
            }
            const bool veiculo = CfgBool(*c, Cfg::vendas_HabilitarDadosVeiculo);
            for (QWidget *w : std::initializer_list<QWidget *>{lblPlaca, edtPlaca, lblChassi, edtChassi}) {
                w->setVisible(veiculo);
            }
        }
        // In this mode the seller cannot be changed, and Salvo stores the sale without offering to
        // finish it.
        if (bPV) {
            btnVendedor->setEnabled(false);
            btnVendedor->setVisible(false);
        }
        camposDesconto();
        CarregarTela(true);
        if (d.Cliente && d.Cliente->Idpessoa() > 0) {
            CarregarCredito();
        }
        focarInicio();
        // Without manual confirmation there is nothing to edit: the screen is locked and the focus
        // waits on Save.
        if (!ConfirmacaoManual) {
            btnVendedor->setEnabled(false);
            conjuntoEdicao(false);
            BtnMC->setEnabled(false);
            BtnGerarOS->setEnabled(false);
            BtnOk->setFocus(Qt::OtherFocusReason);
        }
        // A finished or cancelled sale can be viewed but not changed or saved, so the focus goes
        // to Cancel.
        if (d.Status == svFinalizada || d.Status == svCancelada) {
            btnVendedor->setEnabled(false);
            conjuntoEdicao(false);
            BtnMC->setEnabled(false);
            BtnGerarOS->setEnabled(false);
            BtnOk->setEnabled(false);
            BtnCancel->setFocus(Qt::OtherFocusReason);
        }
    });
}

// Keeps ownership of a sale for a screen opened without one and prepares it as new. It is not
// shown here; FormShow passes it to Execute.
void TfmdVendas::AssumirVenda(std::unique_ptr<TVenda> venda)
{
    m_vendaPropria = std::move(venda);
    if (m_vendaPropria) {
        m_vendaPropria->NewVenda();
    }
}

void TfmdVendas::FormShow()
{
    TBaseForm::FormShow();
    // Testing fVenda makes this happen on the first showing only; a later one does not reload the
    // sale over the user's changes.
    if (m_vendaPropria && !fVenda) {
        Execute(m_vendaPropria.get(), false);
    }
}

// Puts the focus on the next thing to fill in: the seller if missing, then the plan when item
// discounts require one, otherwise the Add button.
void TfmdVendas::focarInicio()
{
    const TVendaDto *d = fVenda ? fVenda->GetDados() : nullptr;
    const bool semVendedor = !d || !d->Vendedor || d->Vendedor->Idpessoa() == 0;
    // isHidden reports an explicit hide, while isVisible would also be false before the form
    // itself is on screen, when Execute may already be running.
    if (btnVendedor->isEnabled() && !btnVendedor->isHidden() && semVendedor) {
        btnVendedor->setFocus(Qt::OtherFocusReason);
    } else if (BtnAdd->isEnabled() && !BtnAdd->isHidden()) {
        if (FTipoDesconto == TTipoDesconto::ItemVenda && !temPlano()) {
            btnPlano->setFocus(Qt::OtherFocusReason);
        } else {
            BtnAdd->setFocus(Qt::OtherFocusReason);
        }
    }
}

// Switches the editing widgets together. The seller, MC, Gerar OS and Save buttons are not in the
// list; Execute handles them separately.
void TfmdVendas::conjuntoEdicao(bool habilitado)
{
    for (QWidget *w : std::initializer_list<QWidget *>{BtnAdd, BtnDelete, BtnEdit, btnCliente, btnNovo, btnPlano,
                                                       cbTipoFrete, edtFrete, edtPDesconto, edtVDesconto, edtPAcrescimo,
                                                       edtVAcrescimo, edtEntrada, edtPlaca, edtChassi, BtnCEntrega}) {
        w->setEnabled(habilitado);
    }
    // Notes become read-only instead of disabled, so that long text can still be scrolled and
    // copied.
    mmObs->setReadOnly(!habilitado);
}

// The four discount and surcharge fields editable with a plan and discounts on the whole sale;
// the down payment with a plan.
void TfmdVendas::camposDesconto()
{
    const bool plano = temPlano();
    const bool geral = plano && FTipoDesconto == TTipoDesconto::VendaGeral;
    for (TEditNumericEx *e : {edtPDesconto, edtVDesconto, edtPAcrescimo, edtVAcrescimo}) {
        e->setReadOnly(!geral);
        // ClickFocus takes a read-only field out of the Tab order but still lets the user click
        // into it to copy the value.
        e->setFocusPolicy(geral ? Qt::StrongFocus : Qt::ClickFocus);
    }
    edtEntrada->setReadOnly(!plano);
    edtEntrada->setFocusPolicy(plano ? Qt::StrongFocus : Qt::ClickFocus);
}

// --- Showing ----------------------------------------------------------------------------------

void TfmdVendas::CarregarTela(bool itens)
{
    // Copies the sale into the widgets. The itens flag decides whether the grid is rebuilt too;
    // changes that leave the items alone pass false and keep the selected row. The credit fields
    // are not touched here, as CarregarCredito fills them.
    if (!fVenda || !fVenda->GetDados()) {
        return;
    }
    const TVendaDto &d = *fVenda->GetDados();
    // From here until the flag is cleared, a change in the notes is not written to the sale.
    m_carregando = true;
    edtIdVenda->setText(d.IdVenda > 0 ? QString::number(d.IdVenda) : QString());
    edtData->setText(Datas::IsZeroDate(d.DtVenda) ? QString() : d.DtVenda.toString(QStringLiteral("dd/MM/yyyy")));
    edtStatus->setText(RegrasPedidos::TextoStatusVenda(d.Status));
    edtVendedor->setText(d.Vendedor ? d.Vendedor->Razaosocial : QString());
    edtCliente->setText(d.Cliente ? d.Cliente->Razaosocial : QString());
    edtPlano->setText(d.PlanoVenda ? d.PlanoVenda->Nome : QString());
    edtPesoBruto->setText(UfmdVendas_Num(d.GetTotalPesoBruto(), 4));
    edtPesoLiquido->setText(UfmdVendas_Num(d.GetTotalPesoLiquido(), 4));
    edtSubTotal->setText(UfmdVendas_Num(d.GetSubTotal(true), 3));
    // Any freight type other than 0 is shown as CIF, and its amount cannot be typed.
    cbTipoFrete->setCurrentIndex(d.TipoFrete == 0 ? 0 : 1);
    edtFrete->setReadOnly(d.TipoFrete != 0);
    edtFrete->setText(UfmdVendas_Num(d.Frete, 3));
    edtPDesconto->setText(UfmdVendas_Num(d.GetPDescontoTotal(), 3));
    edtVDesconto->setText(UfmdVendas_Num(d.GetVDescontoTotal(), 3));
    edtPAcrescimo->setText(UfmdVendas_Num(d.GetPAcrescimoTotal(), 3));
    edtVAcrescimo->setText(UfmdVendas_Num(d.GetVAcrescimoTotal(), 3));
    edtEntrada->setText(UfmdVendas_Num(d.VEntrada, 3));
    // Three instalments of 50 are shown as "3 X 50,000".
    edtParcelamento->setText(QStringLiteral("%1 X %2").arg(d.QtdeParcelas).arg(UfmdVendas_Num(d.VParcela, 3)));
    edtTotal->setText(UfmdVendas_Num(d.GetTotal(true, true, true), 3));
    edtPlaca->setText(d.PlacaVeiculo);
    edtChassi->setText(d.ChassiVeiculo);
    // Setting the text moves the cursor to the start and drops the undo history, so it is done
    // just when the notes differ.
    if (mmObs->toPlainText() != d.Obs) {
        mmObs->setPlainText(d.Obs);
    }
    m_carregando = false;
    if (itens) {
        CarregarItens();
    }
}

// Rebuilds the grid from the sale's items, restores the selection and clears the add and edit
// flags. Because of that, editorFechou does not refresh again for an item that was already shown.
void TfmdVendas::CarregarItens()
{
    if (!fVenda || !fVenda->GetDados()) {
        return;
    }
    const TVendaDto &d = *fVenda->GetDados();
    // Painting is suspended while rows are removed and added, and must be switched on again below.
    DBGridEx->setUpdatesEnabled(false);
    fdmItens->removeRows(0, fdmItens->rowCount());
    int linha = -1;
    for (qsizetype i = 0; i < d.Itens.Count(); ++i) {
        const TItemVendaDto *it = d.Itens[i];
        // Values follow the order of the column headers. The id has to stay first and unformatted,
        // since itemAtual converts it back to a number.
        const QStringList valores{QString::number(it->IdItem),
                                  (QString::number(it->IdProduto) + QStringLiteral(" - ") + it->Nome).left(50),
                                  it->Un.left(3),
                                  it->Qtde.toPlain(QLatin1Char(',')),
                                  UfmdVendas_Num(it->GetValUn(true), 3),
                                  UfmdVendas_Num(it->GetVDescontoTotal(), 3),
                                  UfmdVendas_Num(it->GetVAcrescimoTotal(), 3),
                                  UfmdVendas_Num(it->GetTotal(true), 3),
                                  QStringLiteral("N"),
                                  it->GetM2().left(50)};
        QList<QStandardItem *> celulas;
        for (const QString &t : valores) {
            celulas << new QStandardItem(t);
        }
        fdmItens->appendRow(celulas);
        // Grid rows and sale items share the same index, so the item being edited is found by its
        // id and its position selects the row.
        if (idItemSelecionado > 0 && it->IdItem == idItemSelecionado) {
            linha = int(i);
        }
    }
    // If the remembered item is gone, or none was remembered, the first row is selected; an empty
    // grid has no selection.
    if (linha >= 0) {
        DBGridEx->setCurrentIndex(fdmItens->index(linha, 0));
    } else if (fdmItens->rowCount() > 0) {
        DBGridEx->setCurrentIndex(fdmItens->index(0, 0));
    }
    DBGridEx->setUpdatesEnabled(true);
    bAddItem = false;
    bEdtItem = false;
    idItemSelecionado = 0;
}

// Reads the customer's credit and shows limit, available amount and overdue amount. It has to be
// called when the customer changes, since redrawing the screen does not include these fields.
void TfmdVendas::CarregarCredito()
{
    TConexao *c = conexao();
    const TVendaDto *d = fVenda ? fVenda->GetDados() : nullptr;
    if (!c || !d || !d->Cliente) {
        return;
    }
    const RegrasPedidos::TCredito r = RegrasPedidos::CarregarCredito(*c, d->Cliente->Idpessoa());
    edtLimite->setText(UfmdVendas_Num(r.Limite, 2));
    edtDisponivel->setText(UfmdVendas_Num(r.Disponivel, 3));
    edtEmAtraso->setText(UfmdVendas_Num(r.EmAtraso, 3));
}

// Reads the stored status again and compares it with the one this screen last knew. On a
// difference it tells the user and returns false, and the caller must stop; without a connection
// or a sale it returns false silently.
bool TfmdVendas::VerificarStatus()
{
    TConexao *c = conexao();
    const TVendaDto *d = fVenda ? fVenda->GetDados() : nullptr;
    if (!c || !d) {
        return false;
    }
    if (RegrasPedidos::StatusConfere(RegrasPedidos::StatusGravado(*c, d->IdVenda), UltimoStatus)) {
        return true;
    }
    ShowMessageBox(QStringLiteral("Esta venda foi alterada em outro computador, portanto, operação será cancelada."),
                   windowTitle(), MsgFlags::Information);
    return false;
}

// --- Lookups ----------------------------------------------------------------------------------

void TfmdVendas::btnVendedorClick()
{
    Guard("btnVendedorClick", [this] {
        TConexao *c = conexao();
        if (!c || !fVenda) {
            return;
        }
        TlstAuxiliar busca(this, *c);
        busca.setWindowTitle(QStringLiteral("Lista auxiliar de Vendedores"));
        busca.zrqAuxiliar->SetSQL(RegrasPedidos::SqlVendedores());
        TDataSet *r = busca.zrqAuxiliar;
        // Cancelling the search, or accepting it with no record, leaves the current seller in
        // place.
        if (executar(busca) != QDialog::Accepted || !r->Active() || r->IsEmpty()) {
            return;
        }
        fVenda->SetVendedor(r->FieldByName(QStringLiteral("ID"))->AsInteger());
        edtVendedor->setText(dados().Vendedor ? dados().Vendedor->Razaosocial : QString());
        // With the seller set, the focus moves on to the plan or to adding items.
        focarInicio();
    });
}

void TfmdVendas::btnClienteClick()
{
    Guard("btnClienteClick", [this] {
        TConexao *c = conexao();
        if (!c || !fVenda) {
            return;
        }
        TlstAuxiliar busca(this, *c);
        busca.setWindowTitle(QStringLiteral("Lista auxiliar de Clientes"));
        busca.zrqAuxiliar->SetSQL(RegrasPedidos::SqlClientes());
        // Hidden columns stay in the data set: idPlanoVenda is read below to propose the
        // customer's default plan.
        for (const char *oculto : {"idPlanoVenda", "idClassificacao", "corLetra"}) {
            busca.SetOcultarCampo(QLatin1String(oculto));
        }
        busca.ListaClassificacao();
        TDataSet *r = busca.zrqAuxiliar;
        if (executar(busca) != QDialog::Accepted || !r->Active() || r->IsEmpty()) {
            return;
        }
        clienteEscolhido(r->FieldByName(QStringLiteral("ID"))->AsInteger(),
                         r->FieldByName(QStringLiteral("idPlanoVenda"))->AsInteger());
    });
}

// Common end of the customer search and of a newly registered customer: sets the customer,
// refreshes the credit and takes the default plan if there is one. The grid is rebuilt in that
// last case, because changing the plan resets discounts held by the items.
void TfmdVendas::clienteEscolhido(int id, int idPlanoVenda)
{
    fVenda->SetCliente(id);
    edtCliente->setText(dados().Cliente ? dados().Cliente->Razaosocial : QString());
    CarregarCredito();
    if (idPlanoVenda > 0) {
        SelecionarPlano(idPlanoVenda);
    }
    CarregarTela(idPlanoVenda > 0);
}

void TfmdVendas::btnPlanoClick()
{
    // Id 0 stands for no default plan, so the search dialog is opened.
    SelecionarPlano(0);
}

// Gives the sale a plan, either the one passed in or one chosen in the dialog. An id that is not
// found or belongs to an inactive plan falls through to the dialog, and cancelling that keeps the
// previous plan.
void TfmdVendas::SelecionarPlano(int id)
{
    Guard("SelecionarPlano", [this, id] {
        TConexao *c = conexao();
        if (!c || !fVenda) {
            return;
        }
        TplanoVendasBlo blo(c);
        std::shared_ptr<TPlanoVendasDto> plano;
        if (id > 0) {
            // The customer's default plan is taken without the dialog when it is an active plan.
            std::shared_ptr<TPlanoVendasDto> p = blo.SelectPlanoVenda(id, true);
            if (p && p->IdPlanoVenda == id && p->Ativo == QLatin1String("S")) {
                plano = p;
            }
        }
        if (!plano) {
            TlstAuxiliar busca(this, *c);
            busca.setWindowTitle(QStringLiteral("Lista auxiliar de Planos de Vendas"));
            busca.zrqAuxiliar->SetSQL(RegrasPedidos::SqlPlanos());
            for (const char *oculto : {"codTipoPgEnt", "codTipoPgPar", "baixarEntrada"}) {
                busca.SetOcultarCampo(QLatin1String(oculto));
            }
            TDataSet *r = busca.zrqAuxiliar;
            if (executar(busca) != QDialog::Accepted || !r->Active() || r->IsEmpty()) {
                return;
            }
            plano = blo.SelectPlanoVenda(r->FieldByName(QStringLiteral("ID"))->AsInteger(), true);
        }
        fVenda->SetPlanoVenda(plano);
        edtPlano->setText(plano->Nome);
        // Discount and surcharge return to zero with a new plan, so a percentage accepted under
        // the old plan's maximum does not carry over.
        fVenda->SetPerDesconto(Currency(), true);
        fVenda->SetPerAcrescimo(Currency(), true);
        // The plan decides which fields can be edited, so this runs after it has been set.
        camposDesconto();
        CarregarTela(true);
    });
}

// --- New customer -----------------------------------------------------------------------------

void TfmdVendas::btnNovoClick()
{
    Guard("btnNovoClick", [this] {
        // The person form is reached through a hook. When nobody has set it, the user is told and
        // nothing is opened.
        if (!AbrirFichaPessoa) {
            AvisarGanchoAusente(QStringLiteral("A ficha de pessoas"), windowTitle());
            return;
        }
        // A running timer means a new customer is already being typed, and a second one is not
        // started.
        if (!DM1 || !DM1->zqPessoas || TimerCliente->isActive()) {
            return;
        }
        TDataSet *p = DM1->zqPessoas;
        // Remembers that this screen opened the data set, so that restaurarPessoas closes it
        // later. One already open elsewhere is left open.
        bPessoasFechada = !p->Active();
        if (bPessoasFechada) {
            // The false condition opens the data set without rows, since it is needed here just
            // for appending.
            if (!AddSQLCondition(*p, QStringLiteral("(1<>1)"), false)) {
                return;
            }
            p->Open();
        }
        p->Append();
        // The flag is cleared before the form opens; when it is found set later, the record was
        // really saved.
        FichaPessoaGravada = false;
        AbrirFichaPessoa();
        TimerCliente->start();
    });
}

// Waits for the person form to finish, then takes the new customer into the sale. A cancelled
// record leaves the flag unset, so the customer stays the same and only the data set is restored.
void TfmdVendas::TimerClienteTimer()
{
    Guard("TimerClienteTimer", [this] {
        TDataSet *p = DM1 ? DM1->zqPessoas : nullptr;
        if (p && (p->State() == TDataSetState::dsEdit || p->State() == TDataSetState::dsInsert)) {
            return; // the person record is still being typed
        }
        // Stops before the work below, because choosing a plan may open a dialog whose event loop
        // would let another tick in.
        TimerCliente->stop();
        if (p && p->Active() && FichaPessoaGravada && fVenda) {
            FichaPessoaGravada = false;
            const int id = p->FieldByName(QStringLiteral("idPessoa"))->AsInteger();
            // The data set may come without the plan column; the customer then has no default
            // plan.
            const int plano = p->FindField(QStringLiteral("idPlanoVenda"))
                                  ? p->FieldByName(QStringLiteral("idPlanoVenda"))->AsInteger()
                                  : 0;
            if (id > 0) {
                clienteEscolhido(id, plano);
            }
        }
        restaurarPessoas();
    });
}

// Returns the person data set to the state found by btnNovoClick. It may be called repeatedly,
// from the timer, after a save and on closing: once the flag is cleared, further calls do nothing.
void TfmdVendas::restaurarPessoas()
{
    TDataSet *p = DM1 ? DM1->zqPessoas : nullptr;
    // A person record still typing on the dataset keeps it as it is.
    const bool editando = p && (p->State() == TDataSetState::dsEdit || p->State() == TDataSetState::dsInsert);
    if (p && bPessoasFechada && !editando) {
        bPessoasFechada = false;
        p->Close();
        // The temporary condition is taken out after closing, so that the next opening elsewhere
        // finds the query without it.
        SQLRemoveWhere(*p, false);
    }
}

// --- Items ------------------------------------------------------------------------------------

int TfmdVendas::itemAtual() const
{
    // Reads the item id from the first column of the current row. With no current row it uses the
    // first one, and an empty grid gives 0.
    const QModelIndex i = DBGridEx->currentIndex();
    const int linha = i.isValid() ? i.row() : 0;
    const QStandardItem *c = fdmItens->item(linha, 0);
    return c ? c->text().toInt() : 0;
}

// Opens the item editor and gives it the item, whose ownership passes to the editor. Sale and item
// have to be set before Execute, which refuses to run without them.
void TfmdVendas::abrirEditor(std::unique_ptr<TItemVendaDto> item)
{
    MDI.CriaForm<TfchVendas>();
    auto *editor = MDI.FormCriado<TfchVendas>();
    if (!editor) {
        return;
    }
    editor->SetVenda(fVenda);
    editor->SetItem(std::move(item));
    editor->SetTipoDesconto(FTipoDesconto);
    // When the editor is gone, the plan follows the items and the sale is shown again.
    connect(editor, &QObject::destroyed, this, [this](QObject *o) { editorFechou(o); });
    // This comes after the connection because choosing a kit closes the editor during this very
    // call.
    editor->Execute();
}

// Runs while the editor is being destroyed, so its pointer is not used. The flags tell whether an
// add or edit is still waiting for its refresh.
void TfmdVendas::editorFechou(QObject *editor)
{
    Q_UNUSED(editor);
    Guard("FormActivate", [this] {
        if (!fVenda || !(bAddItem || bEdtItem)) {
            return;
        }
        // Instalments and down payment depend on the items, so the plan is recalculated before the
        // screen is drawn.
        fVenda->CalcularPlanoVenda(true);
        CarregarTela(true);
    });
}

void TfmdVendas::BtnAddClick()
{
    Guard("BtnAddClick", [this] {
        if (!fVenda || !VerificarStatus()) {
            return;
        }
        // Item discounts are limited by the plan's maximum, and the item editor does not check
        // them without a plan, so one must be chosen first.
        if (FTipoDesconto == TTipoDesconto::ItemVenda && !temPlano()) {
            ShowMessageBox(QStringLiteral("Devido o Desconto ser por Item, é Obrigatório\rselecionar o plano de vendas "
                                          "antes de adicionar um produto."),
                           windowTitle(), MsgFlags::Information);
            return;
        }
        // Set before the editor opens, as it may close again before abrirEditor returns.
        bAddItem = true;
        abrirEditor(std::make_unique<TItemVendaDto>());
    });
}

void TfmdVendas::BtnEditClick()
{
    Guard("BtnEditClick", [this] {
        if (!fVenda || !VerificarStatus()) {
            return;
        }
        const TVendaDto &d = dados();
        const TItemVendaDto *item = d.Itens.Count() > 0 ? d.Itens.Find(itemAtual()) : nullptr;
        if (!item) {
            ShowMessageBox(QStringLiteral("Não existe registro para exibir."), QStringLiteral("Erro"), MsgFlags::Error);
            return;
        }
        bEdtItem = true;
        // CarregarItens uses this id to select the same row again after the refresh.
        idItemSelecionado = item->IdItem;
        // The editor works on a clone, so cancelling it leaves the sale's item unchanged.
        abrirEditor(item->Clone());
    });
}

void TfmdVendas::BtnDeleteClick()
{
    Guard("BtnDeleteClick", [this] {
        if (!fVenda || !VerificarStatus()) {
            return;
        }
        const TVendaDto &d = dados();
        // The pointer belongs to the sale's list. After DeletarItem it must not be used; the grid
        // is rebuilt from the list instead.
        TItemVendaDto *item = d.Itens.Count() > 0 ? d.Itens.Find(itemAtual()) : nullptr;
        if (!item) {
            ShowMessageBox(QStringLiteral("Não existe registro para deleção."), QStringLiteral("Erro"),
                           MsgFlags::Error);
            return;
        }
        fVenda->DeletarItem(item);
        CarregarTela(true);
    });
}

// --- Freight, discounts, down payment -----------------------------------------------------------

void TfmdVendas::cbTipoFreteChange(int index)
{
    // CIF removes a freight amount already entered and locks its field; FOB unlocks it. The screen
    // is redrawn when an amount was removed, since the total changes with it.
    Guard("cbTipoFreteChange", [this, index] {
        if (!fVenda) {
            return;
        }
        TVendaDto &d = dados();
        d.TipoFrete = index;
        if (index == 1) {
            if (d.Frete > Currency()) {
                d.Frete = Currency();
                CarregarTela(false);
            }
            edtFrete->setReadOnly(true);
        } else {
            edtFrete->setReadOnly(false);
        }
    });
}

void TfmdVendas::edtFreteExit()
{
    Guard("edtFreteExit", [this] {
        if (!fVenda || !UfmdVendas_Alterado(edtFrete)) {
            return;
        }
        // Cleared at once because editingFinished can come twice, on Enter and again on leaving
        // the field. The second call then finds nothing typed.
        edtFrete->setModified(false);
        dados().Frete = RegrasPedidos::ValorDigitado(edtFrete->text());
        CarregarTela(false);
    });
}

// Takes a typed discount or surcharge through to the sale: limit the number, apply it, check it
// against the plan, redraw. It has its own try so that, after an error, the whole screen is filled
// again from the sale and the typed text does not remain.
void TfmdVendas::descontoExit(TEditNumericEx *edit, bool desconto, bool percentual)
{
    if (!fVenda || !UfmdVendas_Alterado(edit)) {
        return;
    }
    edit->setModified(false);
    try {
        TVendaDto &d = dados();
        const Currency maximo =
            percentual ? Currency::fromSql(QStringLiteral("99.999")) : Currency::fromSql(QStringLiteral("999999.999"));
        // Keeps the number within the field's range: a typed 150 percent becomes 99.999, and an
        // amount stops at 999999.999.
        const Currency v = qMin(RegrasPedidos::ValorDigitado(edit->text()), maximo);
        // A reference to the one field of the record that matches this edit. It holds the typed
        // value while it is applied and is set back to zero at the end.
        Currency &digitado =
            percentual ? (desconto ? d.PDesconto : d.PAcrescimo) : (desconto ? d.VDesconto : d.VAcrescimo);
        digitado = v;
        const RegrasPedidos::TLado lado = desconto ? RegrasPedidos::TLado::Desconto : RegrasPedidos::TLado::Acrescimo;
        // When the rule does not accept the value, both the record and the edit return to zero and
        // the password is not asked for.
        if (!RegrasPedidos::AplicarNaVenda(*fVenda, lado, percentual, v)) {
            digitado = Currency();
            edit->setText(UfmdVendas_Num(Currency(), 3));
            return;
        }
        // Checked after applying, since the limit is a percentage and an amount has one only once
        // it is in the sale.
        desconto ? LiberarDesconto() : LiberarAcrescimo();
        CarregarTela(true);
        digitado = Currency();
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
        CarregarTela(true);
    }
}

void TfmdVendas::edtEntradaExit()
{
    Guard("edtEntradaExit", [this] {
        if (!fVenda || !UfmdVendas_Alterado(edtEntrada)) {
            return;
        }
        edtEntrada->setModified(false);
        // The down payment is set first and checked afterwards. A refusal recalculates the plan,
        // and the redraw below shows the value that remains.
        fVenda->SetEntrada(RegrasPedidos::ValorDigitado(edtEntrada->text()));
        LiberarEntrada();
        CarregarTela(false);
    });
}

// Asks for the password when the sale's discount exceeds the plan's maximum. With a maximum of 5,
// a discount of 5 passes and 8 asks; a refusal sets it to 5.
void TfmdVendas::LiberarDesconto()
{
    TConexao *c = conexao();
    const TVendaDto &d = dados();
    if (!c || fVenda->DescontoMaior || !d.PlanoVenda || d.GetPDescontoTotal() <= d.PlanoVenda->DescontoMax) {
        return;
    }
    TSenha senha(*c);
    senha.Titulo = windowTitle();
    senha.Texto = QStringLiteral("O desconto máximo é de ") + d.PlanoVenda->DescontoMax.toFixed(2, QLatin1Char(',')) +
                  QStringLiteral("%.") + QStringLiteral(" Desbloquear Desconto?");
    const TReturnBoolean r = senha.ParaDesconto(true);
    // The answer is kept on the sale object, so a released discount is not asked about again for
    // the same sale.
    fVenda->DescontoMaior = r.Value;
    if (!r.Value) {
        if (!r.Mensage.isEmpty()) {
            ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
        }
        // Set to zero first and then to the maximum, so that the percentage is distributed afresh
        // over the items.
        fVenda->SetPerDesconto(Currency(), true);
        fVenda->SetPerDesconto(d.PlanoVenda->DescontoMax, true);
    }
}

// Same procedure as LiberarDesconto for the surcharge, with its own maximum and its own flag on
// the sale. The prompt is the same discount password.
void TfmdVendas::LiberarAcrescimo()
{
    TConexao *c = conexao();
    const TVendaDto &d = dados();
    if (!c || fVenda->AcrescimoMaior || !d.PlanoVenda || d.GetPAcrescimoTotal() <= d.PlanoVenda->AcrescimoMax) {
        return;
    }
    TSenha senha(*c);
    senha.Titulo = windowTitle();
    senha.Texto = QStringLiteral("O acréscimo máximo é de ") + d.PlanoVenda->AcrescimoMax.toFixed(2, QLatin1Char(',')) +
                  QStringLiteral("%.") + QStringLiteral(" Desbloquear Acréscimo?");
    const TReturnBoolean r = senha.ParaDesconto(true);
    fVenda->AcrescimoMaior = r.Value;
    if (!r.Value) {
        if (!r.Mensage.isEmpty()) {
            ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
        }
        fVenda->SetPerAcrescimo(Currency(), true);
        fVenda->SetPerAcrescimo(d.PlanoVenda->AcrescimoMax, true);
    }
}

// Asks for the password when the down payment is below the plan's minimum percentage of the total.
// On refusal the plan is recalculated instead of a value being set here.
void TfmdVendas::LiberarEntrada()
{
    TConexao *c = conexao();
    const TVendaDto &d = dados();
    if (!c || fVenda->EntradaMenor || !d.PlanoVenda) {
        return;
    }
    // With a total of zero the down payment has no percentage yet: nothing to release.
    if (!RegrasPedidos::EntradaAbaixoDoMinimo(d.PlanoVenda->EntradaMin, d.VEntrada, d.GetTotal(true, true, true))) {
        return;
    }
    TSenha senha(*c);
    senha.Titulo = windowTitle();
    senha.Texto = QStringLiteral("A Entrada Mínima é de ") + d.PlanoVenda->EntradaMin.toPlain(QLatin1Char(',')) +
                  QStringLiteral("%.") + QStringLiteral(" Desbloquear Entrada?");
    const TReturnBoolean r = senha.ParaDesconto(true);
    fVenda->EntradaMenor = r.Value;
    if (!r.Value) {
        fVenda->CalcularPlanoVenda(true);
        if (!r.Mensage.isEmpty()) {
            ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
        }
    }
}

// --- RT -----------------------------------------------------------------------------------------

void TfmdVendas::AbrirRT()
{
    Guard("AbrirRT", [this] {
        if (!fVenda) {
            return;
        }
        TVendaDto &d = dados();
        // A sale without a positive total offers nothing to calculate the RT on, so the dialog is
        // not opened.
        if (d.GetTotal(true, true, true) <= Currency()) {
            ShowMessageBox(QStringLiteral("Para ter acesso ao RT o TOTAL deve ser maior que ZERO."), windowTitle(),
                           MsgFlags::Information);
            return;
        }
        TfrmRT rt(this, conexao());
        // The dialog works on copies of the four values. They are written back after it is
        // accepted, so cancelling leaves the sale as it was.
        rt.IdPessoaRT = d.IdPessoaRT;
        rt.NomeRT = d.NomeRT;
        rt.pRT = d.PRT;
        rt.vRT = d.VRT;
        // The base passed to the dialog comes from a different form of the total than the check
        // above: the first argument is false here.
        rt.ValorVenda = d.GetTotal(false, true, true);
        if ((ExecutarRT ? ExecutarRT(rt) : rt.exec()) != QDialog::Accepted) {
            return;
        }
        d.IdPessoaRT = rt.IdPessoaRT;
        d.NomeRT = rt.NomeRT;
        d.PRT = rt.pRT;
        d.VRT = rt.vRT;
    });
}

// --- Saving -------------------------------------------------------------------------------------

int TfmdVendas::executarDialogo(QDialog &dialogo)
{
    // Replaces the modal dialog by the hook when one is set, as executar does for searches.
    return ExecutarDialogo ? ExecutarDialogo(dialogo) : dialogo.exec();
}

// Decides whether the customer may buy. Overdue accounts and an exceeded limit each require the
// password, and refusing either one returns false. Salvo calls it before opening its unit, so a
// refusal has nothing to undo.
bool TfmdVendas::VerificarCredito()
{
    TConexao *c = conexao();
    const TVendaDto &d = dados();
    if (!c) {
        return false;
    }
    const int cliente = d.Cliente ? d.Cliente->Idpessoa() : 0;
    TSenha senha(*c);
    senha.Titulo = windowTitle();
    bool pediu = false;
    // Asks for the customer password with the given reason and notes that it was needed, so that
    // it can be reset at the end.
    auto liberar = [&](const QString &texto) {
        senha.Texto = texto;
        const TReturnBoolean r = senha.ParaCliente(false);
        pediu = true;
        if (!r.Value) {
            if (!r.Mensage.isEmpty()) {
                ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
            }
            return false;
        }
        return true;
    };
    if (TemContasVencidas(cliente) &&
        !liberar(QStringLiteral("O cliente está em débito. Por favor informe a senha para liberar a venda."))) {
        return false;
    }
    // A limit of zero is no limit: it never asks.
    if (RegrasPedidos::CarregarCredito(*c, cliente).Limite > Currency()) {
        const Currency disponivel = GetLimiteDisponivel(cliente);
        const Currency total = d.GetTotal(true, true, true);
        // A total equal to the available amount passes. With 1000 available and a total of 1200,
        // the message reports 200 over the limit.
        if (total > disponivel && !liberar(QStringLiteral("O limite do cliente foi ultrapassado em ") +
                                           CurrencyToTextF(total - disponivel, ffCurrency, 2) +
                                           QStringLiteral(" Reais. Por favor informe a senha para liberar a venda."))) {
            return false;
        }
    }
    // One password releases one sale.
    if (pediu) {
        senha.ResetarSenhaCliente();
    }
    return true;
}

// Saves the sale, finishing or reserving it according to status and answers. It returns false when
// a requirement is missing, the user gives up or the sale reports an error, and throws for
// anything unexpected. True means the unit was confirmed. All questions asked here come before the
// unit is opened.
bool TfmdVendas::Salvo()
{
    TConexao *c = conexao();
    if (!c || !fVenda) {
        return false;
    }
    TVendaDto &d = dados();
    // Shows the message, moves the focus to the button that solves the problem and returns false,
    // so that each check can return its result directly.
    const auto informar = [this](const QString &texto, QWidget *foco) {
        ShowMessageBox(texto, windowTitle(), MsgFlags::Information);
        if (foco && foco->isEnabled() && foco->isVisible()) {
            foco->setFocus(Qt::OtherFocusReason);
        }
        return false;
    };
    if (!d.Vendedor || d.Vendedor->Idpessoa() < 1) {
        return informar(QStringLiteral("Selecione o vendedor."), btnVendedor);
    }
    if (d.Itens.Count() == 0) {
        return informar(QStringLiteral("Adicione pelo menos um item."), BtnAdd);
    }
    if (!d.Cliente || d.Cliente->Idpessoa() < 1) {
        return informar(QStringLiteral("Selecione um Cliente."), btnCliente);
    }
    if (!temPlano()) {
        return informar(QStringLiteral("Selecione um plano de venda."), btnPlano);
    }
    const auto pergunta = [this](const QString &texto) {
        return ShowMessageBox(texto, windowTitle(), MsgFlags::Question) == MsgResult::Yes;
    };
    // Written as a function because the check may open a register; it should run just on the paths
    // that need one.
    const auto caixaAberto = [c] { return TControleCaixa::GetInstance(c)->VerificarCaixa(IdCaixaAtual, -1, true); };
    const bool gerarEntrega = TConfigIni::GetInstance()->GerarEntrega();
    // What a failed attempt gives back: the sale not stored stays new, so that the next save
    // inserts it again instead of updating a row the rollback took away.
    const qint64 idAntes = d.IdVenda;
    const bool novaAntes = fVenda->GetVendaBlo()->NewVenda;
    const TStatusVenda statusAntes = d.Status;
    // The sale's unit, opened after the checks (a register opened by them stays open).
    std::unique_ptr<TUnidadeTrabalho> unidade;
    const auto abrirUnidade = [&] { unidade = std::make_unique<TUnidadeTrabalho>(*c); };
    // Undoes the unit, if it was already opened, and restores the id and the new-sale mark. The
    // status goes back when the argument asks for it.
    const auto desfazer = [&](bool status) {
        if (unidade) {
            unidade->Desfazer();
        }
        d.IdVenda = idAntes;
        fVenda->GetVendaBlo()->NewVenda = novaAntes;
        if (status) {
            d.Status = statusAntes;
        }
    };
    try {
        // An open or reserved sale can be finished, except in PV mode. With manual confirmation
        // the user is asked; without it the sale is finished directly.
        const bool finalizar = (d.Status == svAberta || d.Status == svReservado) && !bPV &&
                               (!ConfirmacaoManual || pergunta(QStringLiteral("Deseja concluir a venda?")));
        if (finalizar) {
            if (!caixaAberto() || !VerificarCredito()) {
                return false;
            }
            // When the plan settles the down payment at once, the payment is taken here, before
            // the unit is opened, so no database work is pending while the user types.
            if (ConfirmacaoManual && d.PlanoVenda->BaixarEntrada == QLatin1String("S") && d.VEntrada > Currency()) {
                TfrmPagamento pagamento(this);
                pagamento.fEntrada = RegrasPedidos::EntradaAPagar(d.Frete, d.VEntrada);
                if (executarDialogo(pagamento) != QDialog::Accepted) {
                    return false;
                }
            }
            abrirUnidade();
            // An error can come back in the result as well as by exception; both ways have to go
            // through desfazer.
            const TReturnBoolean r = fVenda->PreFinalizar(TTipoEmissaoDocumento::dNaoFiscal);
            if (r.HasError) {
                desfazer(true);
                ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
                return false;
            }
            if (ConfirmacaoManual && gerarEntrega) {
                TEntrega entrega(*c);
                // The id is read after the sale was stored, since a new one has none before that.
                // The delivery is created in the same unit, so a later failure removes it too.
                entrega.IdVenda = QString::number(d.IdVenda);
                entrega.GerarParaEntrega(false);
            }
        } else {
            // Storing in PV mode also requires an open register. Outside it, storing without
            // finishing does not check for one.
            if (bPV && !caixaAberto()) {
                return false;
            }
            bool entrega = false;
            // An open sale may be reserved; answering No stores it still open. A sale that is
            // already reserved is stored again without the question.
            if (d.Status == svAberta && pergunta(QStringLiteral("Deseja reservar a mercadoria?"))) {
                if (!VerificarCredito()) {
                    return false;
                }
                // The status is changed before Gravar so that it is stored with the sale. The
                // delivery has to wait until after it, when the id exists.
                d.Status = svReservado;
                entrega = gerarEntrega;
            }
            abrirUnidade();
            const TReturnBoolean r = fVenda->Gravar();
            if (r.HasError) {
                desfazer(false);
                ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
                return false;
            }
            if (entrega) {
                TEntrega e(*c);
                e.IdVenda = QString::number(d.IdVenda);
                e.GerarParaEntrega(false);
            }
        }
        // The list of deleted items is emptied after a successful store; clearing it earlier would
        // lose the deletions for a second attempt.
        fVenda->LimparItensDeletados();
        unidade->Confirmar();
        // The next VerificarStatus compares with what was just stored. Without this, printing and
        // then saving would look like a change made on another computer.
        UltimoStatus = StatusVendaToStr(d.Status);
        return true;
    } catch (const std::exception &e) {
        // Covers failures before the unit was opened as well, which is why desfazer tests it.
        desfazer(true);
        // Exception carries its text as a QString, other exceptions as bytes in what(). Both are
        // thrown again as Exception, the type salvar catches.
        const QString texto = dynamic_cast<const Exception *>(&e) ? static_cast<const Exception &>(e).message()
                                                                  : QString::fromUtf8(e.what());
        throw Exception(QStringLiteral("TfmdVendas.Salvo: ") + texto);
    }
}

void TfmdVendas::imprimirVenda(bool comprovante)
{
    // Both reports are handled through their common base, so the sale is set and the dialog run in
    // the same way for either.
    std::unique_ptr<TrptVenda> rpt = comprovante ? std::make_unique<TrptComprovanteEntrega>(this, conexao())
                                                 : std::make_unique<TrptVenda>(this, conexao());
    rpt->SetVenda(&dados());
    executarDialogo(*rpt);
}

// Prints the payment booklet first and then the promissory note. The note is numbered with the
// sale id and dated with the sale.
void TfmdVendas::imprimirCarneNota()
{
    TConexao *c = conexao();
    const TVendaDto &d = dados();
    DocumentosVenda::CarneBloqueto(this, QString::number(d.IdVenda), windowTitle());
    TNota nota;
    nota.Numero = d.IdVenda;
    nota.Emissao = d.DtVenda;
    // The note falls due with the last instalment; a sale without any gives an empty date.
    nota.Vencimento = RegrasListaVendas::UltimoVencimento(*c, d.IdVenda).value_or(QDate());
    nota.Valor = RegrasListaVendas::ValorNota(d.GetTotal(true, true, true), d.VEntrada, d.VParcela);
    DocumentosVenda::NotaPromissoria(this, nota, RegrasListaVendas::EmitenteDaVenda(*c, d.IdVenda),
                                     RegrasListaVendas::CredorEmpresa(), windowTitle());
}

void TfmdVendas::LimparTela()
{
    // The sale object whole: record, items, deleted ids, plan, payments and release flags.
    if (fVenda) {
        fVenda->Clear();
    }
    // The sale that follows is new, so the status of the previous one must not be compared with
    // it.
    UltimoStatus.clear();
    idItemSelecionado = 0;
    // With both flags cleared, an item editor closing late does not refresh the emptied screen.
    bAddItem = false;
    bEdtItem = false;
    mmObs->clear();
    // CarregarTela does not write the credit fields, so the previous customer's figures would
    // otherwise remain.
    for (QLineEdit *e : {edtLimite, edtDisponivel, edtEmAtraso}) {
        e->clear();
    }
    CarregarTela(true);
}

// In direct sale the same screen and sale object are cleared and started again; otherwise the form
// closes.
void TfmdVendas::proximaVenda()
{
    if (VendaDiretaAtiva) {
        LimparTela();
        Execute(fVenda, bPV);
    } else {
        Fechar();
    }
}

void TfmdVendas::BtnOkClick()
{
    if (!PodeAgir(BtnOk)) {
        return;
    }
    salvar();
}

// Lets another part of the program save this sale. A finished or cancelled one is closed and
// reported as true, although nothing is stored.
bool TfmdVendas::SalvarPeloChamador()
{
    if (!fVenda) {
        return false;
    }
    // A finished or cancelled sale is read-only here: there is nothing to store again.
    const TStatusVenda status = dados().Status;
    if (status == svFinalizada || status == svCancelada) {
        Fechar();
        return true;
    }
    return salvar();
}

// Full saving sequence of the Save button: status check, Salvo, printouts, then the next sale or
// closing. It returns true once the sale is committed, even if printing failed.
bool TfmdVendas::salvar()
{
    // Taking the focus away from an edit makes it send editingFinished, so a value still being
    // typed reaches the sale before it is saved.
    BtnOk->setFocus(Qt::OtherFocusReason);
    bool salvo = false;
    try {
        if (!fVenda) {
            return false;
        }
        // The sale was changed elsewhere, so the screen closes without storing anything.
        if (!VerificarStatus()) {
            Fechar();
            return false;
        }
        salvo = Salvo();
    } catch (const Exception &e) {
        const QString texto = e.message() + QStringLiteral("\rOperação cancelada por motivos de segurança");
        WriteErrorLog(texto);
        ShowMessageBox(texto, windowTitle(), MsgFlags::Error);
        // Salvo's unit undid what it wrote; another screen's pending work stays.
        restaurarPessoas();
        // Follows the normal cancel path, which may still ask the user before discarding the sale.
        BtnCancelClick();
        return false;
    }
    // The reason was already shown or the user gave up, so the screen stays open as it is.
    if (!salvo) {
        return false;
    }
    // The sale is committed: a printout that fails is told, and the sale stays as it was saved.
    try {
        if (ConfirmacaoManual) {
            imprimirVenda(false);
            TConexao *c = conexao();
            // Booklet and note are printed when the setting asks for them and the sale was
            // finished, not when it was just stored or reserved.
            if (c && CfgBool(*c, Cfg::vendas_GerarCarnePromissoria) && dados().Status == svFinalizada) {
                imprimirCarneNota();
            }
        }
    } catch (const Exception &e) {
        const QString texto = QStringLiteral("TfmdVendas.BtnOkClick: ") + e.message();
        WriteErrorLog(texto);
        ShowMessageBox(texto, windowTitle(), MsgFlags::Error);
    }
    restaurarPessoas();
    // Runs after the printouts, because it clears the sale object they read from.
    Guard("BtnOkClick", [this] { proximaVenda(); });
    return true;
}

// Leaves the sale without saving. Changes in a sale with content must be confirmed, and any answer
// other than Yes keeps the screen. In direct sale, confirming starts a fresh sale instead of
// closing.
void TfmdVendas::BtnCancelClick()
{
    if (!fVenda) {
        Fechar();
        return;
    }
    // A new sale without items has nothing to lose, even with the seller the screen gave it.
    const TVendaDto *d = fVenda->GetDados();
    const bool vazia = d && d->IdVenda == 0 && d->Itens.Count() == 0;
    if (fVenda->RegistroAlterado() && !vazia) {
        if (ShowMessageBox(QStringLiteral("Deseja Cancelar a Operação"), windowTitle(), MsgFlags::Question) !=
            MsgResult::Yes) {
            return;
        }
    } else {
        // With nothing to lose, cancelling also ends direct sale, so the code below closes the
        // form instead of starting another sale.
        VendaDiretaAtiva = false;
    }
    try {
        // The screen writes only inside the save's unit: nothing of it is pending here.
        LimparTela();
        if (VendaDiretaAtiva) {
            Execute(fVenda, bPV);
            return;
        }
    } catch (const std::exception &) {
        // Clearing is best effort: the screen closes all the same.
    }
    Fechar();
}

void TfmdVendas::BtnPrintClick()
{
    Guard("BtnPrintClick", [this] {
        // Each step runs when the one before succeeded. Salvo is called directly, not salvar, so
        // the screen stays open on the same sale after printing.
        if (fVenda && VerificarStatus() && Salvo()) {
            imprimirVenda(false);
        }
    });
}

void TfmdVendas::BtnCEntregaClick()
{
    Guard("BtnCEntregaClick", [this] {
        // The receipt needs a stored sale, so it goes through the same status check and save, with
        // the same questions to the user.
        if (fVenda && VerificarStatus() && Salvo()) {
            imprimirVenda(true);
        }
    });
}

void TfmdVendas::BtnMCClick()
{
    Guard("BtnMCClick", [this] {
        if (fVenda && VerificarStatus() && Salvo()) {
            // The report receives the sale's id, which a new sale has after Salvo has stored it.
            ImprimirGanhoPorVenda(this, dados().IdVenda, windowTitle());
        }
    });
}

// --- Keys and closing ---------------------------------------------------------------------------

bool TfmdVendas::eventFilter(QObject *watched, QEvent *event)
{
    // Delete and F2 act on the selected item while the grid has the focus; in an edit, Delete must
    // go on erasing text. Returning true keeps the grid from handling the key as well.
    if (watched == DBGridEx && event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Delete) {
            Pressionar(BtnDelete);
            return true;
        }
        if (k->key() == Qt::Key_F2) {
            Pressionar(BtnEdit);
            return true;
        }
    }
    return TBaseForm::eventFilter(watched, event);
}

// Keyboard shortcuts of the screen. True means the key was used and false leaves it to the focused
// widget. The order of the tests matters: typing areas first, then the Ctrl+Shift+R combination,
// then the keys without modifiers.
bool TfmdVendas::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    if (focused && (focused == mmObs || FocoEmMemo(focused))) {
        return false;
    }
    const int key = event->key();
    // The keypad marker is removed so that Enter on the keypad works like the main one. The
    // original modifiers are still read further down to tell the two plus keys apart.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool semModificador = (mods & ~Qt::ShiftModifier) == Qt::NoModifier;
    // Shift is allowed with a letter, so C and Shift+C do the same thing.
    const bool letra = semModificador && (key == Qt::Key_C || key == Qt::Key_P || key == Qt::Key_R ||
                                          key == Qt::Key_S || key == Qt::Key_V);
    if (letra && (focused == edtPlaca || focused == edtChassi)) {
        return false; // typed as letters
    }
    if (key == Qt::Key_R && mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        AbrirRT();
        return true;
    }
    // Other combinations with Ctrl or Alt, such as copy and paste, are left to the focused field.
    if (!semModificador) {
        return false;
    }
    // Clicks a button if it may be used at the moment. The key counts as used even if not, so the
    // letter does not end up in a field.
    auto botao = [this](QPushButton *b) {
        if (PodeAgir(b)) {
            b->click();
        }
        return true;
    };
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_S:
        Pressionar(BtnOk);
        return true;
    case Qt::Key_Escape:
        Pressionar(BtnCancel);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // A focused grid moves its own selection; with no rows there is nothing to move.
        if (focused == DBGridEx || fdmItens->rowCount() == 0) {
            return false;
        }
        const QModelIndex i = DBGridEx->currentIndex();
        // Moves one row and stays inside the grid: with three rows, Down on row 2 stays on 2 and
        // Up on row 0 stays on 0.
        const int linha =
            qBound(0, (i.isValid() ? i.row() : 0) + (key == Qt::Key_Up ? -1 : 1), fdmItens->rowCount() - 1);
        DBGridEx->setCurrentIndex(fdmItens->index(linha, 0));
        return true;
    }
    case Qt::Key_Insert:
        return botao(BtnAdd);
    case Qt::Key_Plus:
        // The plus on the keypad adds an item; the one on the main keyboard is left to the focused
        // field.
        if (event->modifiers() & Qt::KeypadModifier) {
            return botao(BtnAdd);
        }
        return false;
    case Qt::Key_C:
        return botao(btnCliente);
    case Qt::Key_P:
        return botao(btnPlano);
    case Qt::Key_V:
        return botao(btnVendedor);
    case Qt::Key_F3:
        return botao(BtnLocalizar);
    default:
        return false;
    }
}

void TfmdVendas::FormClose()
{
    // No tick reaches a closed screen: the wait for a new customer ends with it.
    TimerCliente->stop();
    try {
        restaurarPessoas();
    } catch (const Exception &e) {
        // An error while restoring the person data set is logged and shown but not passed on, so
        // that the screen still finishes closing.
        const QString texto = QStringLiteral("TfmdVendas.FormClose: ") + e.message();
        WriteErrorLog(texto);
        ShowMessageBox(texto, windowTitle(), MsgFlags::Error);
    }
    // Direct sale ends with the screen; left set, the next screen would open with its print
    // buttons hidden and restart itself after a save.
    VendaDiretaAtiva = false;
}
