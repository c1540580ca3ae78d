/*
 * Runs the ticket screen: header, item grid, deposits, bookings and the hand-over to the cash
 * desk. Execute clones the caller's ticket and loads its items; the editors and the item dialog
 * then change that copy in memory. SalvarRap posts header before items, because the items take the
 * header's key, and a service item commits the work so far along with its booking. Snapshots in
 * m_salvoRap and m_salvoItens follow those commits, so a failed save puts the objects back to what
 * is stored. Finalising comes after a successful save and passes on only the sale's id.
 */
#include "petshop/ui/uFmdRap.h"

#include "core/UGancho.h"
#include "core/CodedItems.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConstantes.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "core/uObjListModel.h"
#include "core/ui/ButtonEditEx.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/EditEx.h"
#include "core/ui/UMDI.h"
#include "database/UDM1.h"
#include "devices/UControleCaixa.h"
#include "finance/UFinanceiro.h"
#include "petshop/Blo.AgendaServ.h"
#include "petshop/Blo.ItensVendas.Pet.h"
#include "petshop/Blo.Vendas.h"
#include "petshop/CalcaoRap.h"
#include "petshop/VerificadorAgenda.h"
#include "petshop/ui/uFchPets.h"
#include "petshop/ui/uFchRap.h"
#include "petshop/ui/uLstRap.h"
#include "shell/UVariaveisGlobais.h"

#include <QDate>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <optional>

using DtoItensVendas::TStatus;

namespace {

// Used both to write the sale date into its editor and to parse it back in SalvarVenda, so both
// directions must keep the same pattern.
const QString FmdRap_FormatoData = QStringLiteral("dd/MM/yyyy");

TReturnBoolean FmdRap_Ok()
{
    TReturnBoolean r;
    r.HasError = false;
    r.Value = true;
    return r;
}

// An empty message is a valid failure: it means the reason has already been shown, and the button
// handlers then stop without a second message box.
TReturnBoolean FmdRap_Falha(const QString &aMensagem)
{
    TReturnBoolean r;
    r.Clear();
    r.Mensage = aMensagem;
    return r;
}

// True while the record has no row in the database yet. Deleting such an item needs no SQL, and a
// ticket in this state gets its default type, status and date in SalvarVenda.
bool FmdRap_NaoGravado(const TDto &d)
{
    return d.State() == TState::New || d.State() == TState::Insert;
}

bool FmdRap_CaixaLiberado(TConector *c, int aOperador)
{
    return TControleCaixa::GetInstance(c)->VerificarCaixa(IdCaixaAtual, aOperador, true);
}

} // namespace

// Builds the header editors, the total and the delivery receipt button, then creates the item list
// before binding the grid to its model. The signals are connected last, when every widget and the
// list they use exist.
TfmdRap::TfmdRap(QWidget *parent) : TbaseMestreDetalhe(parent)
{
    setWindowTitle(QStringLiteral("Ficha do RAP"));
    edtNumReg->setFocusPolicy(Qt::ClickFocus);
    edtStatus = new TEditEx(lgCabecalho);
    edtStatus->setObjectName(QStringLiteral("edtStatus"));
    edtStatus->SetReadOnlyEx(true);
    edtStatus->setFocusPolicy(Qt::ClickFocus);
    AddCampo(QStringLiteral("Status"), edtStatus);
    edtDtVenda = new TEditEx(lgCabecalho);
    edtDtVenda->setObjectName(QStringLiteral("edtDtVenda"));
    edtDtVenda->SetReadOnlyEx(true);
    edtDtVenda->setFocusPolicy(Qt::ClickFocus);
    AddCampo(QStringLiteral("Dt. Venda"), edtDtVenda);
    edtVendedor = new TButtonEditEx(lgCabecalho);
    edtVendedor->setObjectName(QStringLiteral("edtVendedor"));
    edtVendedor->setReadOnly(true);
    AddCampo(QStringLiteral("Vendedor"), edtVendedor, 2);
    edtCliente = new TButtonEditEx(lgCabecalho);
    edtCliente->setObjectName(QStringLiteral("edtCliente"));
    edtCliente->setReadOnly(true);
    AddCampo(QStringLiteral("Cliente"), edtCliente, 4);

    // The total under the grid.
    edtTotal = new TEditEx(this);
    edtTotal->setObjectName(QStringLiteral("edtTotal"));
    edtTotal->SetReadOnlyEx(true);
    edtTotal->setFocusPolicy(Qt::ClickFocus);
    // The total goes to the left end of the button row and the receipt button just before
    // BtnPrint. When the row has no horizontal layout, the button is still created, only unplaced,
    // because the connect further down needs a valid pointer.
    if (auto *barra = qobject_cast<QHBoxLayout *>(lcBotoes->layout())) {
        barra->insertWidget(0, new QLabel(QStringLiteral("TOTAL: "), lcBotoes));
        barra->insertWidget(1, edtTotal);
        btnComprovanteEntrega = new QPushButton(QStringLiteral("C. Entrega"), lcBotoes);
        btnComprovanteEntrega->setObjectName(QStringLiteral("btnComprovanteEntrega"));
        btnComprovanteEntrega->setFixedSize(BtnPrint->size());
        barra->insertWidget(barra->indexOf(BtnPrint), btnComprovanteEntrega);
    } else {
        btnComprovanteEntrega = new QPushButton(QStringLiteral("C. Entrega"), lcBotoes);
        btnComprovanteEntrega->setObjectName(QStringLiteral("btnComprovanteEntrega"));
    }

    fListaItens = std::make_unique<TObjLst<TItem>>(true, true);
    ApplyLayout(cxGrid1, fListaItens->FDMenTable());
    // The total is recomputed on any model change, a reset included. The altered flag follows
    // inserts, removals and data changes only: Refrescar resets the model just to redraw it, and
    // that is no edit by the operator.
    if (TObjLstModel *m = fListaItens->FDMenTable()) {
        connect(m, &QAbstractItemModel::rowsInserted, this, [this] { AtualizarTotal(); });
        connect(m, &QAbstractItemModel::rowsRemoved, this, [this] { AtualizarTotal(); });
        connect(m, &QAbstractItemModel::dataChanged, this, [this] { AtualizarTotal(); });
        connect(m, &QAbstractItemModel::modelReset, this, [this] { AtualizarTotal(); });
        for (auto sinal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
            // While Execute loads, m_carregando is true and the flag keeps its value. Afterwards
            // the first change turns it on, and later signals cannot turn it off again.
            connect(m, sinal, this, [this] { m_alterada = m_alterada || !m_carregando; });
        }
        connect(m, &QAbstractItemModel::dataChanged, this, [this] { m_alterada = m_alterada || !m_carregando; });
    }

    connect(BtnAdd, &QPushButton::clicked, this, &TfmdRap::BtnAddClick);
    connect(BtnEdit, &QPushButton::clicked, this, &TfmdRap::BtnEditClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TfmdRap::BtnDeleteClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfmdRap::BtnOkClick);
    connect(BtnPrint, &QPushButton::clicked, this, &TfmdRap::BtnPrintClick);
    connect(btnComprovanteEntrega, &QPushButton::clicked, this, &TfmdRap::btnComprovanteEntregaClick);
    connect(edtVendedor, &TButtonEditEx::ButtonClick, this, &TfmdRap::edtVendedorPropertiesButtonClick);
    connect(edtCliente, &TButtonEditEx::ButtonClick, this, &TfmdRap::edtClientePropertiesButtonClick);
    connect(edtVendedor, &QLineEdit::returnPressed, this, &TfmdRap::edtVendedorPropertiesButtonClick);
    connect(edtCliente, &QLineEdit::returnPressed, this, &TfmdRap::edtClientePropertiesButtonClick);
    // textChanged also fires for setText from code, so a seller or customer picked in a search
    // counts as an alteration, while the texts Execute fills in are held back by m_carregando.
    for (TButtonEditEx *e : {edtVendedor, edtCliente}) {
        connect(e, &QLineEdit::textChanged, this, [this] { m_alterada = m_alterada || !m_carregando; });
    }
}

// The item dialog holds raw pointers to fListaItens and one of its items. The destructor body runs
// before the members are destroyed, so the dialog is closed while both still exist. After
// FormClose this usually finds nothing left to close.
TfmdRap::~TfmdRap()
{
    FecharItem();
}

void TfmdRap::FormClose()
{
    // The item dialog works on this screen's items: it does not outlive them.
    FecharItem();
    TbaseMestreDetalhe::FormClose();
}

// Returning false leaves the key to the field, whose returnPressed is connected to the same search
// as its button. Any other key or focus goes to the base screen.
bool TfmdRap::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    // Enter in the seller or customer field runs its search, not Salvar.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && focused && (focused == edtVendedor || focused == edtCliente)) {
        return false;
    }
    return TbaseMestreDetalhe::FormKeyDown(event, focused);
}

void TfmdRap::FormActivate()
{
    AtualizarTotal();
}

// Finds the dialog through the form manager instead of keeping a pointer, so calling it with no
// dialog open does nothing and repeated calls do no harm.
void TfmdRap::FecharItem()
{
    if (auto *item = qobject_cast<TfchRap *>(MDI.FindForm(QStringLiteral("TfchRap")))) {
        item->Fechar();
    }
}

bool TfmdRap::PodeDescartar(const QString &aTitulo)
{
    return PodeDescartarAlteracoes(this, m_alterada, QStringLiteral("do RAP"), aTitulo);
}

// An empty status counts as open, since a new ticket has none until SalvarVenda sets it. Any value
// other than "A", such as the "F" set by MarcarFinalizado, makes the ticket closed: SalvarRap then
// writes nothing and the item dialog opens read-only.
bool TfmdRap::VendaAberta() const
{
    return fDto && (fDto->Status.Value().isEmpty() || fDto->Status.Value() == QLatin1String("A"));
}

// Shows a private copy of aDto, so edits here do not reach the caller's object. An open item
// dialog is closed first, because it points to items of the ticket being replaced.
void TfmdRap::Execute(const TRap *aDto)
{
    if (!aDto) {
        throw EParamError(QStringLiteral("Informe o Dto"));
    }
    FecharItem();
    // The copy is taken before the one shown goes: aDto may be this screen's own.
    std::unique_ptr<TRap> copia(static_cast<TRap *>(aDto->Clone().release()));
    m_proprio = std::move(copia);
    fDto = m_proprio.get();
    // The snapshots belong to the previous ticket and hold raw pointers to its items, so they are
    // dropped before the list is refilled.
    m_salvoRap.reset();
    m_salvoItens.clear();
    m_carregando = true;
    // Ends the loading state on every way out, the early return after a failed query and an
    // exception included. Clearing m_alterada here makes the ticket count as unaltered once shown.
    struct Fim
    {
        TfmdRap &t;
        ~Fim()
        {
            t.m_carregando = false;
            t.m_alterada = false;
        }
    } fim{*this};
    const TRap &d = *fDto;
    edtNumReg->setText(QString::number(d.IdVenda.Value()));
    edtDtVenda->setText(d.DtVenda.Value().toString(FmdRap_FormatoData));
    edtStatus->setText(d.Status.Value().toUpper());
    // Seller and customer are kept as "[code] name". Code 12 with name Ana gives "[12] Ana", from
    // which SalvarVenda reads 12 with RapCodigo and "Ana" with TextWithoutBracketCode. A code of 0
    // gives "[0] ", which ValidarRap refuses.
    edtVendedor->setText(QLatin1Char('[') + QString::number(d.IdVendedor.Value()) + QStringLiteral("] ") +
                         d.Vendedor.Value());
    edtCliente->setText(QLatin1Char('[') + QString::number(d.IdCliente.Value()) + QStringLiteral("] ") +
                        d.RazaoSocial.Value());
    // The stored header total is shown first; AtualizarTotal replaces it with the sum of the items
    // once they are loaded.
    edtTotal->setText(d.VTotal.Value().toBrazilian(2));

    BloItensVendasPet::TItensVendasBlo blo(fConector);
    blo.SetCreateDataSet(false);
    // The list returned by the query must not own its items: they are moved one by one into
    // fListaItens and have to outlive the query's result.
    blo.SetObjectsOwnInList(false);
    const TReturnObjLst<TItem> r = blo.SelectByIdVenda(d.IdVenda.Value());
    if (r.HasError || !r.Value) {
        ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
        return;
    }
    fListaItens->Clear();
    for (TItem *i : *r.Value) {
        fListaItens->Add(i);
    }
    // Only the editors get the status and today's date here. fDto keeps its empty status, which
    // VendaAberta accepts, and takes both values from the editors when the ticket is saved.
    if (d.State() == TState::New) {
        edtStatus->setText(QStringLiteral("A"));
        edtDtVenda->setText(QDate::currentDate().toString(FmdRap_FormatoData));
        edtVendedor->setFocus(Qt::OtherFocusReason);
    } else {
        BtnAdd->setFocus(Qt::OtherFocusReason);
    }
    AtualizarTotal();
    // A closed ticket loses saving, adding, deleting and the two searches. BtnEdit is left alone,
    // so its items can still be opened, read-only.
    const bool aberta = VendaAberta();
    BtnOk->setEnabled(aberta);
    BtnAdd->setEnabled(aberta);
    BtnDelete->setEnabled(aberta);
    edtVendedor->Button()->setEnabled(aberta);
    edtCliente->Button()->setEnabled(aberta);
}

// Sums VTotal over the items in memory, so unsaved items count too and an empty list gives zero.
// SalvarVenda repeats the sum from the items instead of parsing this text.
void TfmdRap::AtualizarTotal()
{
    if (!fListaItens) {
        return;
    }
    Currency total;
    for (const TItem *i : *fListaItens) {
        total += i->VTotal.Value();
    }
    edtTotal->setText(total.toBrazilian(2));
}

void TfmdRap::edtVendedorPropertiesButtonClick()
{
    Guard("edtVendedorPropertiesButtonClick", [this] {
        // Enter in the field arrives here as well as the button click. Testing the button keeps
        // the keyboard from changing the seller of a closed ticket.
        if (!edtVendedor->Button()->isEnabled()) {
            return;
        }
        // The aliases ID and Nome are the names the callback reads with FieldByName, so renaming
        // one here means renaming it there.
        const QStringList sql{
            "SELECT",
            "  idPessoa AS ID,",
            "  razaoSocial AS Nome",
            "FROM pessoas",
            "WHERE tpVendedor = 'S'",
            "  AND (idPessoa LIKE '%%'",
            "  OR razaoSocial LIKE '%%')",
            "ORDER BY idPessoa",
        };
        PetsBuscar(this, *fConector, QStringLiteral("Lista auxiliar de Vendedores"), sql, ExecutarBusca,
                   [this](TDataSet &q) {
                       edtVendedor->setText(QLatin1Char('[') + q.FieldByName(QStringLiteral("ID"))->AsString() +
                                            QStringLiteral("] ") + q.FieldByName(QStringLiteral("Nome"))->AsString());
                       edtCliente->setFocus(Qt::OtherFocusReason);
                   });
    });
}

void TfmdRap::edtClientePropertiesButtonClick()
{
    Guard("edtClientePropertiesButtonClick", [this] {
        // Same barrier as in the seller search: Enter reaches this method even when the button is
        // disabled.
        if (!edtCliente->Button()->isEnabled()) {
            return;
        }
        // The left joins keep customers without a city or classification in the result. The
        // callback reads ID and "Razão Social" by alias, accent and space included, and corLetra
        // is named again in the last argument of PetsBuscar, so these names must stay in step.
        const QStringList sql{
            "SELECT",
            "  p.idPessoa AS ID,",
            "  p.razaoSocial AS `Razão Social`,",
            "  p.nomeFantasia AS `Nome Fantasia`,",
            "  p.cpfCnpj AS `CPF/CNPJ`,",
            "  p.rgIe AS `RG/IE`,",
            "  c.cidade AS Cidade,",
            "  c.uf AS UF,",
            "  p.bairro AS Bairro,",
            "  p.logradouro AS Logradouro,",
            "  p.numero AS Numero,",
            "  p.complemento AS Complemento,",
            "  p.cep AS Cep,",
            "  p.tel AS Telefone,",
            "  p.cel AS Celular,",
            "  p.email AS Email,",
            "  cl.corLetra",
            "FROM pessoas p",
            "LEFT JOIN cidades c ON c.codCidade = p.codCidade",
            "LEFT JOIN classificacao cl ON cl.idClassificacao = p.idClassificacao",
            "WHERE p.tpCliente = 'S'",
            "  AND (p.idPessoa LIKE '%%'",
            "  OR p.razaoSocial LIKE '%%'",
            "  OR p.nomeFantasia LIKE '%%'",
            "  OR p.cpfCnpj LIKE '%%'",
            "  OR c.cidade LIKE '%%'",
            "  OR c.uf LIKE '%%'",
            "  OR p.bairro LIKE '%%'",
            "  OR p.logradouro LIKE '%%'",
            "  OR p.numero LIKE '%%'",
            "  OR p.complemento LIKE '%%'",
            "  OR p.tel LIKE '%%'",
            "  OR p.cel LIKE '%%'",
            "  OR p.email LIKE '%%')",
            "ORDER BY p.idPessoa",
        };
        PetsBuscar(this, *fConector, QStringLiteral("Lista auxiliar de Clientes"), sql, ExecutarBusca,
                   [this](TDataSet &q) {
                       edtCliente->setText(QLatin1Char('[') + q.FieldByName(QStringLiteral("ID"))->AsString() +
                                           QStringLiteral("] ") +
                                           q.FieldByName(QStringLiteral("Razão Social"))->AsString());
                       BtnAdd->setFocus(Qt::OtherFocusReason);
                   },
                   {QStringLiteral("corLetra")});
    });
}

// Opens the item dialog on an existing item or on a new one. aItem may be an object not yet in the
// list, and then this method owns it until the dialog takes it over.
void TfmdRap::AbrirItem(TItem *aItem)
{
    // An item already in the list stays with the list. A new one is held here, so each early
    // return below frees it: pressing Adicionar twice discards the second blank item and shows the
    // first dialog again.
    std::unique_ptr<TItem> novo(fListaItens->Contains(aItem) ? nullptr : aItem);
    // The item dialog is one instance and an open one holds what is typed there until its OK:
    // Adicionar with a new item open, or Editar of the item it shows, only bring it to the front;
    // another item replaces it only when the operator says so.
    if (auto *aberto = qobject_cast<TfchRap *>(MDI.FindForm(QStringLiteral("TfchRap"))); aberto && aberto->Dto()) {
        // An open dialog whose item is not in the list is showing a new item, since its OK is what
        // adds it.
        const bool abertoNovo = !fListaItens->Contains(aberto->Dto());
        if ((novo && abertoNovo) || aberto->Dto() == aItem) {
            TrazerParaFrente(aberto);
            return;
        }
        if (!PodeDescartarItemAberto(aberto, windowTitle())) {
            return;
        }
    }
    MDI.CriaForm<TfchRap>();
    auto *ficha = MDI.FormCriado<TfchRap>();
    if (!ficha) {
        return; // the manager said why
    }
    TrazerParaFrente(ficha);
    novo.release(); // the dialog keeps a new item until its OK adds it to the list
    // The customer comes from the editor, not from fDto, so the dialog works with a customer just
    // picked and not yet saved. RapCodigo gives -1 when none is chosen.
    ficha->Execute(RapCodigo(edtCliente), fListaItens.get(), aItem, VendaAberta());
}

void TfmdRap::BtnAddClick()
{
    Guard("BtnAddClick", [this] {
        if (!fDto || !PodeAgir(BtnAdd)) {
            return;
        }
        AbrirItem(new TItem);
    });
}

void TfmdRap::BtnEditClick()
{
    Guard("BtnEditClick", [this] {
        if (!fDto || !PodeAgir(BtnEdit) || fListaItens->IsEmpty()) {
            return;
        }
        // GetObject gives the current item of the list. The button works on closed tickets too;
        // AbrirItem passes VendaAberta on, and the dialog is then read-only.
        if (TItem *atual = fListaItens->GetObject()) {
            AbrirItem(atual);
        }
    });
}

// Deletes the current item after a confirmation. A stored item first has its deposit reversed, in
// the same unit of work as the row's deletion, and leaves the list only once both are committed.
void TfmdRap::BtnDeleteClick()
{
    Guard("BtnDeleteClick", [this] {
        if (!fDto || !PodeAgir(BtnDelete) || fListaItens->IsEmpty()) {
            return;
        }
        TItem *atual = fListaItens->GetObject();
        if (!atual || ShowMessageBox(QStringLiteral("Deseja apagar o registro atual?"), windowTitle(),
                                     MsgFlags::Question) != MsgResult::Yes) {
            return;
        }
        // The dialog may be showing the item that goes.
        FecharItem();
        // An item never stored has no row to delete, so it only leaves the list.
        if (FmdRap_NaoGravado(*atual)) {
            fListaItens->Remove(atual);
            return;
        }
        // The reversal and the deletion work on the live object. This copy restores it when the
        // unit of work is undone, so that the item left in the grid matches its row again.
        const std::unique_ptr<TDto> antes = atual->Clone();
        TReturnBoolean r;
        // Declared outside the try block so that the failure branch, reached from a returned error
        // or from an exception, can still undo it. If the deletion fails, the deposit reversal is
        // undone with it.
        TUnidadeTrabalho unidade(*fConector);
        try {
            r = EstornarItem(*atual);
            if (!r.HasError) {
                BloItensVendasPet::TItensVendasBlo blo(fConector);
                blo.SetDto(atual);
                r = blo.Delete();
            }
            if (!r.HasError) {
                unidade.Confirmar();
            }
        } catch (const std::exception &) {
            r = FmdRap_Falha(BLO::ExceptionText(std::current_exception()));
        }
        if (r.HasError) {
            unidade.Desfazer();
            atual->Assign(*antes);
            if (!r.Mensage.isEmpty()) {
                ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
            }
            return;
        }
        // Removing the item fires rowsRemoved, which updates the total.
        fListaItens->Remove(atual);
    });
}

// Reverses the deposit account of an item and then cancels the account. It commits nothing itself:
// the caller's unit of work decides whether both steps stay.
TReturnBoolean TfmdRap::EstornarItem(TItem &aItem)
{
    // Without an account no deposit was posted for the item, so there is nothing to reverse and
    // the deletion may go on.
    if (aItem.IdConta.Value() <= 0) {
        return FmdRap_Ok();
    }
    if (!FmdRap_CaixaLiberado(fConector, -1)) {
        return FmdRap_Falha(QString());
    }
    // The cash desk and the reversal account are both checked before the first write, so a missing
    // setting stops the operation with its own message.
    const QString codigo = CfgCode(*fConector, Cfg::InfoGeral_codContaCaixaEstorno);
    if (IdCaixaAtual == 0) {
        return FmdRap_Falha(
            QStringLiteral("Selecione um caixa em: Manutenção >> Configurações livres >> Vendas >> Caixa padrão."));
    }
    if (codigo.trimmed().isEmpty()) {
        return FmdRap_Falha(QStringLiteral("Defina uma conta de caixa padrão para o estorno."));
    }
    try {
        TEstorno estorno;
        bool ok = false;
        // toInt reports text that is not a number through ok; the reversal is then recorded with
        // operator 0.
        estorno.IdOperador = IdOperadorLogado.toInt(&ok);
        if (!ok) {
            estorno.IdOperador = 0;
        }
        estorno.DtEstorno = QDateTime::currentDateTime();
        estorno.CodContasCaixa = codigo;
        estorno.Motivo = QStringLiteral("Estorno da Conta.");
        estorno.IdCaixa = IdCaixaAtual;
        estorno.IdConta = aItem.IdConta.Value();
        // A refusal has shown its reason already.
        if (!estorno.Estornar()) {
            return FmdRap_Falha(QString());
        }
        if (!CancelarConta(QStringLiteral("Item cancelado."), aItem.IdConta.Value())) {
            return FmdRap_Falha(QString());
        }
    } catch (const std::exception &) {
        QString texto = BLO::ExceptionText(std::current_exception());
        const QString prefixo = QStringLiteral("Erro ao Cancelar Conta");
        // The prefix is put on its own line before the error text, but only if the text does not
        // already start with it, so it never appears twice.
        if (!texto.startsWith(prefixo)) {
            texto = prefixo + QLatin1Char('\r') + texto;
        }
        return FmdRap_Falha(texto);
    }
    return FmdRap_Ok();
}

// Returns the first missing field and puts the focus there. Testing below 1 covers both a field
// without a code, which gives -1, and the "[0]" of a ticket without a seller or customer.
TReturnBoolean TfmdRap::ValidarRap()
{
    if (RapCodigo(edtVendedor) < 1) {
        edtVendedor->setFocus(Qt::OtherFocusReason);
        return FmdRap_Falha(QStringLiteral("Selecione um vendedor"));
    }
    if (RapCodigo(edtCliente) < 1) {
        edtCliente->setFocus(Qt::OtherFocusReason);
        return FmdRap_Falha(QStringLiteral("Selecione um cliente"));
    }
    return FmdRap_Ok();
}

// Moves the restore point forward after a commit: the header and the first aItensConfirmados items
// are cloned again as they now stand. This relies on m_salvoItens having the order of fListaItens,
// so the list must not be reordered or changed during a save.
void TfmdRap::Confirmado(qsizetype aItensConfirmados)
{
    m_salvoRap = fDto->Clone();
    for (qsizetype i = 0; i < aItensConfirmados && i < qsizetype(m_salvoItens.size()); ++i) {
        m_salvoItens[size_t(i)].second = m_salvoItens[size_t(i)].first->Clone();
    }
    m_confirmou = true;
}

void TfmdRap::Desfazer()
{
    // Keys, deposit accounts and states go back to what the database holds after the rollback,
    // so that the next save redoes exactly what was lost (and posts a deposit once).
    if (m_salvoRap) {
        // Assign writes the values back into the same object, so pointers to the ticket held
        // elsewhere stay valid. The items below are restored in the same way.
        fDto->Assign(*m_salvoRap);
    }
    for (auto &[item, salvo] : m_salvoItens) {
        // The snapshot holds raw pointers. Contains keeps an item that has left the list from
        // being written to.
        if (fListaItens->Contains(item)) {
            item->Assign(*salvo);
        }
    }
    Refrescar();
}

// The save and its rollback change the objects directly, so the model is reset to make the grid
// read them again. The reset also updates the total, and the number shown follows the key the
// ticket has now.
void TfmdRap::Refrescar()
{
    if (TObjLstModel *m = fListaItens->FDMenTable()) {
        m->BeginReset();
        m->EndReset();
    }
    edtNumReg->setText(QString::number(fDto->IdVenda.Value()));
}

// Saves header and items with a commit at each service item and a last one at the end. Take items
// A (product), B (service) and C (product): when C fails, the header, A and B stay stored, since
// B's booking committed them, and only the work after that is undone. A ticket that is not open
// returns success without writing.
TReturnBoolean TfmdRap::SalvarRap()
{
    if (!VendaAberta()) {
        return FmdRap_Ok();
    }
    // What a failed save goes back to.
    m_salvoRap = fDto->Clone();
    // One pair per item, in list order, of the live object and its copy. Confirmado and Desfazer
    // both work on these pairs.
    m_salvoItens.clear();
    for (TItem *i : *fListaItens) {
        m_salvoItens.emplace_back(i, i->Clone());
    }
    m_confirmou = false;
    // A list showing the ticket reads its rows again once whatever was committed is committed.
    struct Aviso
    {
        TfmdRap &t;
        ~Aviso()
        {
            if (t.m_confirmou && t.fDto) {
                t.m_confirmou = false;
                emit t.RapGravado(t.fDto->IdVenda.Value());
            }
        }
    } aviso{*this};
    TReturnBoolean r;
    try {
        m_unidade = std::make_unique<TUnidadeTrabalho>(*fConector);
        r = SalvarVenda();
        if (!r.HasError) {
            r = SalvarItens();
        }
        if (!r.HasError) {
            // The member is emptied before the commit. If Confirmar throws, the failure branch
            // finds no unit left to undo and goes straight to restoring the objects.
            std::unique_ptr<TUnidadeTrabalho> u = std::move(m_unidade);
            u->Confirmar();
            Confirmado(qsizetype(m_salvoItens.size()));
        }
    } catch (const std::exception &) {
        r = FmdRap_Falha(BLO::ExceptionText(std::current_exception()));
    }
    if (r.HasError) {
        try {
            if (std::unique_ptr<TUnidadeTrabalho> u = std::move(m_unidade)) {
                u->Desfazer(); // back to the last service item's commit, and no further
            }
        } catch (const std::exception &) {
        }
        // Runs after the database rollback and brings the objects to the same point: items covered
        // by a commit keep their stored keys, and later ones return to their values from before
        // the save.
        Desfazer();
        return r;
    }
    Refrescar();
    // Cleared on success only, so after a failure the screen still asks before discarding.
    m_alterada = false;
    return FmdRap_Ok();
}

// Copies the editors into the header and posts it. It must run before SalvarItens, which gives
// each item the header's IdVenda.
TReturnBoolean TfmdRap::SalvarVenda()
{
    TRap &d = *fDto;
    if (FmdRap_NaoGravado(d)) {
        d.Tipo.SetValue(QStringLiteral("PET"));
        d.Status.SetValue(QStringLiteral("A"));
        d.DtVenda.SetValue(QDate::currentDate());
    }
    // Text that is not a valid date leaves DtVenda as it was: today for a new ticket, the stored
    // date otherwise.
    const QDate data = QDate::fromString(edtDtVenda->text().trimmed(), FmdRap_FormatoData);
    if (data.isValid()) {
        d.DtVenda.SetValue(data);
    }
    d.Status.SetValue(edtStatus->text().trimmed());
    d.IdVendedor.SetValue(RapCodigo(edtVendedor));
    d.Vendedor.SetValue(TextWithoutBracketCode(edtVendedor->text()).trimmed());
    d.IdCliente.SetValue(RapCodigo(edtCliente));
    d.RazaoSocial.SetValue(TextWithoutBracketCode(edtCliente->text()).trimmed());
    Currency subtotal;
    Currency total;
    for (const TItem *i : *fListaItens) {
        subtotal += i->VSubTotal.Value();
        total += i->VTotal.Value();
    }
    d.Subtotal.SetValue(subtotal);
    d.VTotal.SetValue(total);
    BloVendas::TVendasBlo blo(fConector);
    blo.SetDto(&d);
    const TReturnBoolean r = blo.Post();
    if (r.HasError) {
        return FmdRap_Falha(r.Mensage);
    }
    // The ticket joins the list at the save's first commit, not before: a save rolled back
    // before any commit leaves no unsaved ticket in the list.
    return FmdRap_Ok();
}

// Posts the items in list order. Within an item the deposit comes first, so that its account id is
// stored with the row, and the booking comes last, because it needs the item's own key.
TReturnBoolean TfmdRap::SalvarItens()
{
    bool parcial = false;
    for (qsizetype n = 0; n < fListaItens->Count(); ++n) {
        TItem &item = *fListaItens->Items(n);
        // Only a deposit above zero is posted. The id returned is what EstornarItem later uses to
        // reverse it.
        if (item.VCalcao.Value() > Currency()) {
            const TReturnInt64 conta = LancarCalcao(item);
            if (conta.HasError) {
                return FmdRap_Falha(conta.Mensage);
            }
            item.IdConta.SetValue(conta.Value);
        }
        item.IdVenda.SetValue(fDto->IdVenda.Value());
        BloItensVendasPet::TItensVendasBlo blo(fConector);
        blo.SetDto(&item);
        const TReturnBoolean r = blo.Post();
        if (r.HasError) {
            return FmdRap_Falha(r.Mensage);
        }
        // An item of type Sem has no booking and causes no commit. It is stored with the next
        // service item's commit or with the last one of SalvarRap.
        if (item.TipoProd.Value() != TTipoProd::Sem) {
            const TReturnBoolean a = SalvarAgendaItem(item);
            if (a.HasError) {
                return a;
            }
            // SalvarAgendaItem committed: the ticket and the items up to this one are stored.
            Confirmado(n + 1);
            parcial = true;
        }
    }
    if (parcial) {
        // A service item's commit stored the header with the totals of the items stored by then;
        // with every item posted it carries the ticket's totals again.
        BloVendas::TVendasBlo blo(fConector);
        blo.SetDto(fDto);
        const TReturnBoolean r = blo.Post();
        if (r.HasError) {
            return FmdRap_Falha(r.Mensage);
        }
    }
    return FmdRap_Ok();
}

TReturnInt64 TfmdRap::LancarCalcao(TItem &aItem)
{
    return CalcaoRap::Lancar(fConector, *fDto, aItem);
}

// Brings the bookings of a stored item in line with its Agenda and Entrega times, then commits and
// opens a new unit of work. The item may have up to two rows used here: the first by idAgenda is
// the service, the last is the delivery.
TReturnBoolean TfmdRap::SalvarAgendaItem(TItem &aItem)
{
    TAgendaServBlo blo(fConector);
    blo.SetCreateDataSet(false);
    QStringList sql = blo.GetDefaultSelect();
    sql << QStringLiteral("WHERE agenda_serv.idVendaItem = :idVendaItem")
        << QStringLiteral("ORDER BY agenda_serv.idAgenda");
    const TReturnObjLst<TAgendaServDto> linhas =
        blo.GetListParams(sql, {TFilterPair(QStringLiteral(":idVendaItem"), aItem.IdVendaItem.Value())});
    if (linhas.HasError || !linhas.Value) {
        return FmdRap_Falha(linhas.Mensage);
    }
    // The count decides what is reused. With 0 rows both bookings are new; with 1 the service row
    // is updated and a delivery is new; with 2 both are updated, or the last is deleted when the
    // item has no delivery time any more.
    const qsizetype n = linhas.Value->Count();
    const auto postar = [&blo, &aItem](TAgendaServDto *linha, const QDateTime &quando) {
        linha->IdVendaItem.SetValue(aItem.IdVendaItem.Value());
        linha->DataHora.SetValue(quando);
        blo.SetDto(linha);
        return blo.Post();
    };
    // The professional's slot again, under the professional's lock inside this save: the item
    // dialog looked when it closed, and another workstation may have booked the slot since. A
    // booking whose time is unchanged since it was stored is not looked at again.
    const qint32 profissional = aItem.IdVendedor.Value();
    if (profissional > 0) {
        VerificadorAgenda::TravarProfissional(*fConector, profissional);
    }
    const auto ocupado = [&](const QDateTime &quando, const QDateTime &gravado,
                             const QString &onde) -> std::optional<QString> {
        // No check without a professional or a valid time. A booking not stored yet passes an
        // invalid QDateTime as gravado, which never equals a valid time, so a new slot is looked
        // at.
        if (profissional < 1 || !quando.isValid() || gravado == quando) {
            return std::nullopt;
        }
        const QList<VerificadorAgenda::TConflito> conflitos =
            VerificadorAgenda::Conflitos(*fConector, quando, profissional, aItem.IdVendaItem.Value());
        if (conflitos.isEmpty()) {
            return std::nullopt;
        }
        return QStringLiteral("O funcionário ") + aItem.Vendedor.Value() + QStringLiteral(" já está ocupado na ") +
               onde + QLatin1Char(' ') + quando.toString(QStringLiteral("dd/MM/yyyy hh:mm")) + QStringLiteral(": ") +
               VerificadorAgenda::Descrever(conflitos.first());
    };
    const bool temEntrega = !aItem.Entrega.IsNull() && aItem.Entrega.Value().isValid();
    // Both times are checked before either row is posted, so a conflict on the delivery is
    // reported before the service booking is written.
    if (const std::optional<QString> m =
            ocupado(aItem.Agenda.Value(), n > 0 ? linhas.Value->First()->DataHora.Value() : QDateTime(),
                    QStringLiteral("hora"))) {
        return FmdRap_Falha(*m);
    }
    if (temEntrega) {
        if (const std::optional<QString> m =
                ocupado(aItem.Entrega.Value(), n >= 2 ? linhas.Value->Last()->DataHora.Value() : QDateTime(),
                        QStringLiteral("hora de entrega"))) {
            return FmdRap_Falha(*m);
        }
    }
    // Holds a newly created booking, while servico is just a plain pointer to it or to a row of
    // the query. It is declared on its own so that the object outlives the expression that creates
    // it.
    std::unique_ptr<TAgendaServDto> novaServico;
    TAgendaServDto *servico = n > 0 ? linhas.Value->First() : (novaServico = std::make_unique<TAgendaServDto>()).get();
    TReturnBoolean r = postar(servico, aItem.Agenda.Value());
    if (r.HasError) {
        return FmdRap_Falha(r.Mensage);
    }
    const bool comEntrega = !aItem.Entrega.IsNull() && aItem.Entrega.Value().isValid();
    if (comEntrega) {
        std::unique_ptr<TAgendaServDto> novaEntrega;
        TAgendaServDto *entrega =
            n >= 2 ? linhas.Value->Last() : (novaEntrega = std::make_unique<TAgendaServDto>()).get();
        r = postar(entrega, aItem.Entrega.Value());
        if (r.HasError) {
            return FmdRap_Falha(r.Mensage);
        }
    } else if (n >= 2) {
        blo.SetDto(linhas.Value->Last());
        r = blo.Delete();
        if (r.HasError) {
            return FmdRap_Falha(r.Mensage);
        }
    }
    // The header stored with this commit carries the totals of the items stored with it, so a
    // failure on a later item never leaves a stored ticket whose total differs from its items.
    QSqlQuery totais(fConector->Db());
    // Take a new ticket with items of 30, 20 and 30, the second a service. SalvarVenda posted a
    // header total of 80, but at this commit only the first two rows exist, so vTotal becomes 50;
    // SalvarItens posts the full header again at the end. COALESCE turns the NULL of a sum without
    // rows into 0.
    totais.prepare(QStringLiteral(
        "UPDATE vendas SET"
        " subtotal = (SELECT COALESCE(SUM(i.vSubTotal), 0) FROM itens_vendas i WHERE i.idVenda = :idVenda),"
        " vTotal = (SELECT COALESCE(SUM(i.vTotal), 0) FROM itens_vendas i WHERE i.idVenda = :idVenda2)"
        " WHERE idVenda = :idVenda3"));
    totais.bindValue(QStringLiteral(":idVenda"), fDto->IdVenda.Value());
    totais.bindValue(QStringLiteral(":idVenda2"), fDto->IdVenda.Value());
    totais.bindValue(QStringLiteral(":idVenda3"), fDto->IdVenda.Value());
    if (!totais.exec()) {
        return FmdRap_Falha(SQLErrorText(totais.lastError()));
    }
    // The commit covers everything since the previous one. The new unit takes the items that
    // follow, so a later rollback cannot reach behind this point.
    if (m_unidade) {
        m_unidade->Confirmar();
        m_unidade = std::make_unique<TUnidadeTrabalho>(*fConector);
    }
    return FmdRap_Ok();
}

// A consultation or hospitalisation still pending stops the finalisation, and the first one found
// is named. Other item types do not block it. The ticket is already saved at this point and stays
// so.
TReturnBoolean TfmdRap::FinalizarVenda()
{
    for (const TItem *i : *fListaItens) {
        const TTipoProd tipo = i->TipoProd.Value();
        if ((tipo == TTipoProd::Consulta || tipo == TTipoProd::Internacao) && i->Status.Value() == TStatus::Pendente) {
            return FmdRap_Falha(QStringLiteral("O item ") + i->Nome.Value() + QStringLiteral(" não foi concluído."));
        }
    }
    return PagarNoCaixa(fDto->IdVenda.Value());
}

// Hands the sale to the cash desk through the AbrirNoCaixa hook, with a callback that marks the
// ticket as finalised. An unset hook and an exception both come back as an ordinary failure for
// BtnOkClick to show.
TReturnBoolean TfmdRap::PagarNoCaixa(qint64 aIdVenda)
{
    if (!AbrirNoCaixa) {
        return FmdRap_Falha(QStringLiteral("A venda balcão não está disponível."));
    }
    try {
        // The window keeps the sale's id, never a ticket object: a ticket gone by then is simply
        // not marked.
        return AbrirNoCaixa(aIdVenda, [aIdVenda] { MarcarFinalizado(aIdVenda); });
    } catch (const std::exception &) {
        return FmdRap_Falha(BLO::ExceptionText(std::current_exception()));
    }
}

// Static and driven by the id, so it works whether or not the ticket screen or the list is still
// open. This screen edits a clone of the ticket, so the list's object has to be marked separately.
void TfmdRap::MarcarFinalizado(qint64 aIdVenda)
{
    const auto marcar = [](TRap &d) {
        d.Status.SetValue(QStringLiteral("F"));
        d.MarkRecorded();
    };
    if (auto *ficha = qobject_cast<TfmdRap *>(MDI.FindForm(QStringLiteral("TfmdRap")))) {
        if (ficha->fDto && ficha->fDto->IdVenda.Value() == aIdVenda) {
            marcar(*ficha->fDto);
            ficha->edtStatus->setText(QStringLiteral("F"));
        }
    }
    if (auto *lista = qobject_cast<TlstRap *>(MDI.FindForm(QStringLiteral("TlstRap")))) {
        if (lista->Lista()) {
            for (TRap *d : *lista->Lista()) {
                if (d->IdVenda.Value() == aIdVenda) {
                    marcar(*d);
                }
            }
        }
    }
}

// Validates, saves, and then offers to finalise. Answering no closes the screen with the ticket
// saved and open; a refusal by the cash desk or by FinalizarVenda leaves the screen open, with the
// save kept.
void TfmdRap::BtnOkClick()
{
    Guard("BtnOkClick", [this] {
        if (!fDto || !PodeAgir(BtnOk)) {
            return;
        }
        // Takes the focus away from the field being edited before its text is read.
        BtnOk->setFocus(Qt::OtherFocusReason);
        TReturnBoolean r = ValidarRap();
        if (r.HasError) {
            ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
            return;
        }
        r = SalvarRap();
        if (r.HasError) {
            if (!r.Mensage.isEmpty()) {
                ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
            }
            return;
        }
        // Only a ticket with status "A" can go on to payment; any other closes here.
        if (fDto->Status.Value() != QLatin1String("A")) {
            Fechar();
            return;
        }
        if (ShowMessageBox(QStringLiteral("Deseja finalizar a venda?"), windowTitle(), MsgFlags::Question) !=
            MsgResult::Yes) {
            Fechar();
            return;
        }
        if (!FmdRap_CaixaLiberado(fConector, IdOperadorLogado.toInt())) {
            return;
        }
        r = FinalizarVenda();
        if (r.HasError) {
            if (!r.Mensage.isEmpty()) {
                ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
            }
            return;
        }
        Fechar();
    });
}

// Saves before printing, so the printout is requested for stored data. On a closed ticket the
// check is skipped and SalvarRap returns at once, so it prints without being written again.
// aComprovante goes unchanged to the ImprimirVenda hook: false from BtnPrint, true from the
// delivery receipt button.
void TfmdRap::Imprimir(bool aComprovante)
{
    if (!fDto) {
        return;
    }
    // The save before printing stores a new ticket: it needs its seller and customer as Salvar does.
    if (VendaAberta()) {
        const TReturnBoolean v = ValidarRap();
        if (v.HasError) {
            ShowMessageBox(v.Mensage, windowTitle(), MsgFlags::Error);
            return;
        }
    }
    const TReturnBoolean r = SalvarRap();
    if (r.HasError) {
        if (!r.Mensage.isEmpty()) {
            ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
        }
        return;
    }
    // The hook receives only the id, so a ticket without a stored key is not printed.
    if (fDto->IdVenda.Value() > 0) {
        if (!ImprimirVenda) {
            AvisarGanchoAusente(QStringLiteral("A impressão do RAP"), windowTitle());
            return;
        }
        ImprimirVenda(this, fDto->IdVenda.Value(), aComprovante);
    }
}

void TfmdRap::BtnPrintClick()
{
    Guard("BtnPrintClick", [this] {
        if (PodeAgir(BtnPrint)) {
            Imprimir(false);
        }
    });
}

void TfmdRap::btnComprovanteEntregaClick()
{
    Guard("btnComprovanteEntregaClick", [this] {
        if (PodeAgir(btnComprovanteEntrega)) {
            Imprimir(true);
        }
    });
}
