/*
 * Runs the editing of one batch of samples, from opening it to writing it back. Execute fills fDto
 * and the header editors and loads the samples into a fresh fListaAmostras; the button handlers
 * work on these two and do nothing until fDto is set. Vendor and customer live as bracketed text
 * in their editors, which ValidarLote checks and SalvarLote turns back into keys for a new batch.
 * The sample window shares the list, so its work shows up here. A save writes everything in one
 * unit, restores the objects if that fails and otherwise refreshes the caller's list.
 */
#include "clinic/ui/uFmdLotes.h"

#include "clinic/Blo.Amostras.h"
#include "clinic/Blo.AmostrasExames.h"
#include "clinic/TravaRegistro.h"
#include "clinic/ui/uFchLotes.h"
#include "core/CodedItems.h"
#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "core/ui/ButtonEditEx.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/EditEx.h"
#include "core/ui/UMDI.h"
#include "core/ui/UlstAuxiliar.h"
#include "petshop/Blo.Vendas.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QStringList>
#include <exception>
#include <utility>
#include <vector>

using BloAmostras::TAmostrasBlo;
using BloAmostrasExames::TAmostrasExamesBlo;
using BloVendas::TVendasBlo;
using DtoAmostrasExames::TAmostrasExamesDto;

namespace {

// Execute reads this clock for the date it shows and SalvarLote reads it again for the date and
// time it stores. With no function in Agora it is the system's local time.
QDateTime uFmdLotes_Agora()
{
    return TfmdLotes::Agora ? TfmdLotes::Agora() : QDateTime::currentDateTime();
}

// Either state means the row still has to be inserted. The answer comes from the state, not the
// key, so ask before a Post: afterwards the object counts as stored.
bool uFmdLotes_Novo(const TDto &aDto)
{
    return aDto.State() == TState::New || aDto.State() == TState::Insert;
}

} // namespace

// Vendor and customer are read-only editors with a search button, so a user cannot type a name
// that lacks its code.
TfmdLotes::TfmdLotes(QWidget *parent) : TbaseMestreDetalhe(parent)
{
    setWindowTitle(QStringLiteral("fmdLotes"));
    edtStatus = new TEditEx(lgCabecalho);
    edtStatus->setObjectName(QStringLiteral("edtStatus"));
    edtStatus->setReadOnly(true);
    edtStatus->setFixedWidth(40);
    edtDtVenda = new TEditEx(lgCabecalho);
    edtDtVenda->setObjectName(QStringLiteral("edtDtVenda"));
    edtDtVenda->setReadOnly(true);
    edtDtVenda->setFixedWidth(100);
    edtVendedor = new TButtonEditEx(lgCabecalho);
    edtVendedor->setObjectName(QStringLiteral("edtVendedor"));
    edtVendedor->setReadOnly(true);
    edtVendedor->setFixedWidth(300);
    edtCliente = new TButtonEditEx(lgCabecalho);
    edtCliente->setObjectName(QStringLiteral("edtCliente"));
    edtCliente->setReadOnly(true);
    edtCliente->setFixedWidth(300);
    AddCampo(QStringLiteral("Status"), edtStatus);
    AddCampo(QStringLiteral("Dt. Venda"), edtDtVenda);
    AddCampo(QStringLiteral("Vendedor"), edtVendedor, 2);
    AddCampo(QStringLiteral("Cliente"), edtCliente, 2);
    // The empty list gives the grid a table to show until the first Execute replaces it.
    fListaAmostras = std::make_shared<TListaAmostras>(true, true);
    ApplyLayout(cxGrid1, fListaAmostras->FDMenTable());
    connect(edtVendedor, &TButtonEditEx::ButtonClick, this, &TfmdLotes::edtVendedorPropertiesButtonClick);
    connect(edtCliente, &TButtonEditEx::ButtonClick, this, &TfmdLotes::edtClientePropertiesButtonClick);
    connect(BtnAdd, &QPushButton::clicked, this, &TfmdLotes::BtnAddClick);
    connect(BtnEdit, &QPushButton::clicked, this, &TfmdLotes::BtnEditClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TfmdLotes::BtnDeleteClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfmdLotes::BtnOkClick);
}

TfmdLotes::~TfmdLotes() = default;

// An empty status counts as open because a new batch gets its "A" only in SalvarLote. Any other
// text, such as "F", counts as closed.
bool TfmdLotes::Aberto(const TLote &aLote)
{
    const QString status = aLote.Status.Value();
    return status.isEmpty() || status == QLatin1String("A");
}

// Turns the outcome of the locked comparison into a text the caller can show. The order of the
// tests matters: a missing row is handled first, since lido then holds nothing to judge, and a
// closed batch is named before a merely changed one.
QString TfmdLotes::ConferirGravado(TConector *aConector, const TLote &aLote, const QString &aAcao)
{
    using TravaRegistro::TEstado;
    try {
        TLote lido;
        const TEstado estado = TravaRegistro::Conferir<TVendasBlo>(aConector, aLote, &lido);
        if (estado == TEstado::Ausente) {
            return QStringLiteral("O lote foi apagado em outra estação.");
        }
        // A batch opened with "A" and since set to "F" elsewhere differs and is closed, so it gets
        // this message. If only its total had changed, lido would still be open and the next test
        // would answer.
        if (estado != TEstado::Igual && !Aberto(lido)) {
            return QStringLiteral("O lote foi finalizado em outra estação e não pode ser %1.").arg(aAcao);
        }
        if (estado == TEstado::Alterado) {
            return QStringLiteral("O lote foi alterado em outra estação; nada foi feito. Abra o lote novamente.");
        }
        return QString();
    } catch (...) {
        // A failure while locking or reading comes back as text too, so callers handle it as one
        // more refusal.
        return BLO::ExceptionText(std::current_exception());
    }
}

void TfmdLotes::Execute(const std::shared_ptr<TListaLotes> &aLista, TLote *aDto)
{
    if (!aDto) {
        throw EParamError(QStringLiteral("Informe o Dto"));
    }
    // SalvarLote locks this weak reference again and skips the refresh if the list is gone by
    // then.
    fLista = aLista;
    // Ownership differs between the branches. A batch of the list stays the list's and is cloned,
    // so edits that are given up never show there; any other batch belongs to this screen from
    // here on, and the caller must not free it.
    if (aLista && aLista->Contains(aDto)) {
        m_chaveOriginal = aDto->IdVenda.Value();
        fDto.reset(static_cast<TLote *>(aDto->Clone().release()));
    } else {
        m_chaveOriginal = 0;
        fDto.reset(aDto);
    }
    // This date is for display; SalvarLote sets it again from the clock at the moment of saving.
    if (uFmdLotes_Novo(*fDto)) {
        fDto->DtVenda.SetValue(uFmdLotes_Agora().date());
    }
    edtNumReg->setText(QString::number(fDto->IdVenda.Value()));
    edtStatus->setText(fDto->Status.Value());
    edtDtVenda->setText(fDto->DtVenda.Value().toString(QStringLiteral("dd/MM/yyyy")));
    edtVendedor->setText(fDto->IdVendedor.ToKey() + fDto->Vendedor.Value());
    edtCliente->setText(fDto->IdCliente.ToKey() + fDto->RazaoSocial.Value());
    const bool aberto = Aberto(*fDto);
    edtVendedor->Button()->setEnabled(aberto);
    edtCliente->Button()->setEnabled(aberto);
    // Deleting a sample and saving stay at hand, to say why a closed batch refuses them.
    BtnAdd->setEnabled(aberto);

    // A new list, not the old one emptied: a sample window still working on a sample of the old
    // batch finds its list gone when it confirms.
    auto amostras = std::make_shared<TListaAmostras>(true, true);
    if (!uFmdLotes_Novo(*fDto)) {
        TAmostrasBlo blo(fConector);
        blo.SetCreateDataSet(false); // the screen's own list is the one mirrored
        // The returned list must not own its samples, because the loop below hands the same
        // pointers to amostras, which outlives it.
        blo.SetObjectsOwnInList(false);
        const TReturnObjLst<TAmostra> r =
            blo.SelectBy(QStringLiteral("amostras.idVenda"), QVariant(fDto->IdVenda.Value()));
        if (r.HasError || !r.Value) {
            ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
            return;
        }
        for (TAmostra *a : *r.Value) {
            amostras->Add(a);
        }
    }
    // The grid moves to the new table before the assignment lets go of the old list.
    ApplyLayout(cxGrid1, amostras->FDMenTable());
    fListaAmostras = amostras;
}

// Returning true consumes the key. For a closed batch the search handler returns at once, so Enter
// in these two fields then does nothing, but it still does not reach the base class.
bool TfmdLotes::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    // Enter in "Vendedor" or "Cliente" opens its search instead of saving.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (focused == edtVendedor) {
            edtVendedorPropertiesButtonClick();
            return true;
        }
        if (focused == edtCliente) {
            edtClientePropertiesButtonClick();
            return true;
        }
    }
    return TbaseMestreDetalhe::FormKeyDown(event, focused);
}

// Reached by the button and by Enter, so it tests for itself whether the button is enabled. The
// choice changes only the editor's text; fDto takes it over in SalvarLote.
void TfmdLotes::edtVendedorPropertiesButtonClick()
{
    Guard("edtVendedorPropertiesButtonClick", [this] {
        if (!fDto || !edtVendedor->isEnabled() || !edtVendedor->Button()->isEnabled()) {
            return;
        }
        // "%%" marks where the search dialog binds the typed text: it never enters the statement.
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
        TlstAuxiliar busca(this, *fConector, true);
        busca.setWindowTitle(QStringLiteral("Lista auxiliar de Vendedores"));
        busca.zrqAuxiliar->SetSQL(sql);
        TDataSet *q = busca.zrqAuxiliar;
        const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
        // Accepting a search that found nothing counts as no choice: the editor keeps its text.
        if (r != QDialog::Accepted || !q->Active() || q->IsEmpty()) {
            return;
        }
        // The fields are found by the aliases in the statement, so both must change together. ID
        // 12 with the name MARIA becomes "[12] MARIA", the form from which ValidarLote and
        // SalvarLote take the code 12.
        edtVendedor->setText(QLatin1Char('[') + q->FieldByName(QStringLiteral("ID"))->AsString() +
                             QStringLiteral("] ") + q->FieldByName(QStringLiteral("Nome"))->AsString());
        edtCliente->setFocus(Qt::OtherFocusReason);
    });
}

// Works like the vendor search, with more columns to search and show, and then moves on to the
// button that adds samples.
void TfmdLotes::edtClientePropertiesButtonClick()
{
    Guard("edtClientePropertiesButtonClick", [this] {
        if (!fDto || !edtCliente->isEnabled() || !edtCliente->Button()->isEnabled()) {
            return;
        }
        // The parentheses around the OR terms are needed: AND binds tighter, so without them
        // tpCliente = 'S' would limit only the first LIKE and people who are not customers would
        // be listed. The LEFT JOIN on cidades keeps customers who have no city.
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
            "  p.email AS Email",
            "FROM pessoas p",
            "  LEFT JOIN cidades c ON c.codCidade = p.codCidade",
            "  LEFT JOIN classificacao cl ON cl.idClassificacao = p.idClassificacao",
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
        TlstAuxiliar busca(this, *fConector, true);
        busca.setWindowTitle(QStringLiteral("Lista auxiliar de Clientes"));
        busca.zrqAuxiliar->SetSQL(sql);
        TDataSet *q = busca.zrqAuxiliar;
        const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
        if (r != QDialog::Accepted || !q->Active() || q->IsEmpty()) {
            return;
        }
        edtCliente->setText(QLatin1Char('[') + q->FieldByName(QStringLiteral("ID"))->AsString() + QStringLiteral("] ") +
                            q->FieldByName(QStringLiteral("Razão Social"))->AsString());
        BtnAdd->setFocus(Qt::OtherFocusReason);
    });
}

// Serves new and existing samples alike; membership in fListaAmostras tells them apart. The window
// also learns whether the batch is open.
void TfmdLotes::AbrirAmostra(TAmostra *aAmostra)
{
    // Holds a sample that is not in the list yet, so it is freed if the window cannot be created.
    // For a listed sample it stays null, because the list keeps that one.
    std::unique_ptr<TAmostra> novo(fListaAmostras->Contains(aAmostra) ? nullptr : aAmostra);
    MDI.CriaForm<TfchLotes>();
    auto *ficha = MDI.FormCriado<TfchLotes>();
    if (!ficha) {
        return; // the manager said why
    }
    TrazerParaFrente(ficha);
    novo.release(); // the sample window keeps a new sample until it joins the list
    ficha->Execute(fListaAmostras, aAmostra, Aberto(*fDto));
}

void TfmdLotes::BtnAddClick()
{
    Guard("BtnAddClick", [this] {
        if (fDto && BtnAdd->isEnabled() && PodeAgir(BtnAdd)) {
            AbrirAmostra(new TAmostra);
        }
    });
}

// Does not refuse a closed batch: the sample still opens, and AbrirAmostra passes on that the
// batch is closed.
void TfmdLotes::BtnEditClick()
{
    Guard("BtnEditClick", [this] {
        if (!fDto || !PodeAgir(BtnEdit) || fListaAmostras->IsEmpty()) {
            return;
        }
        if (TAmostra *atual = fListaAmostras->GetObject()) {
            AbrirAmostra(atual);
        }
    });
}

// Returns true after telling the user why, and the caller then just stops. It reads fDto without a
// test, so callers check fDto first.
bool TfmdLotes::RecusarFechado()
{
    if (Aberto(*fDto)) {
        return false;
    }
    ShowMessageBox(QStringLiteral("O lote não está aberto e não pode ser alterado."), windowTitle(), MsgFlags::Error);
    return true;
}

// The refusal is tested after the empty list, so an empty closed batch gives no message, and
// before the question, so nobody confirms a deletion that cannot happen.
void TfmdLotes::BtnDeleteClick()
{
    Guard("BtnDeleteClick", [this] {
        if (!fDto || !PodeAgir(BtnDelete) || fListaAmostras->IsEmpty() || RecusarFechado()) {
            return;
        }
        TAmostra *atual = fListaAmostras->GetObject();
        if (!atual || ShowMessageBox(QStringLiteral("Deseja apagar o registro atual?"), windowTitle(),
                                     MsgFlags::Question) != MsgResult::Yes) {
            return;
        }
        // A sample never stored has no row: it only leaves the list.
        if (!uFmdLotes_Novo(*atual)) {
            // The deletion works on a copy, so the sample still in the list is unchanged if the
            // unit is undone.
            const std::unique_ptr<TDto> alvo = atual->Clone();
            TUnidadeTrabalho unidade(*fConector);
            TAmostrasBlo blo(fConector);
            blo.SetDto(static_cast<TAmostra *>(alvo.get()));
            const TReturnBoolean r = blo.Delete();
            if (r.HasError) {
                ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
                unidade.Desfazer();
                return;
            }
            unidade.Confirmar();
        }
        // Comes after the commit: a failed deletion has already returned, and the sample stays on
        // screen.
        fListaAmostras->Remove(atual);
    });
}

// Success is set only at the end. The early returns fill just Mensage and leave HasError as
// Clear() set it, which is what BtnOkClick tests. Each also puts the focus where the user has to
// act.
TReturnBoolean TfmdLotes::ValidarLote()
{
    TReturnBoolean result;
    result.Clear();
    // Text without a number in brackets converts to 0, so an empty editor is refused here, while
    // "[12] MARIA" gives 12 and passes.
    if (CodeFromBracketText(edtVendedor->text()).toInt() == 0) {
        result.Mensage = QStringLiteral("Selecione um vendedor.");
        edtVendedor->setFocus(Qt::OtherFocusReason);
        return result;
    }
    if (CodeFromBracketText(edtCliente->text()).toInt() == 0) {
        result.Mensage = QStringLiteral("Selecione um cliente.");
        edtCliente->setFocus(Qt::OtherFocusReason);
        return result;
    }
    result.HasError = false;
    result.Value = true;
    return result;
}

// Writes top down, because each level needs the key of the one above: the sale, then each sample,
// then that sample's exams. A step that returns false ends the save, with its reason in
// result.Mensage.
TReturnBoolean TfmdLotes::SalvarLote()
{
    TReturnBoolean result;
    result.Clear();
    // The posts give the sale, the samples and the exams keys, item numbers and the stored state
    // before the commit: a save that does not reach the database puts every one back as it was,
    // so that the next save writes everything once and numbers the items again.
    const std::unique_ptr<TDto> loteAntes = fDto->Clone();
    std::vector<std::pair<TDto *, std::unique_ptr<TDto>>> antes;
    for (TAmostra *a : *fListaAmostras) {
        antes.emplace_back(a, a->Clone());
        for (TAmostrasExamesDto *e : a->Exames) {
            antes.emplace_back(e, e->Clone());
        }
    }
    const bool gravado = ExecutarGravacao(
        fConector,
        [this, &result] {
            const auto falhou = [&result](const TReturnBoolean &r) {
                if (r.HasError) {
                    result.Mensage = r.Mensage;
                }
                return r.HasError;
            };
            // The status this screen read may be old: checked again on the locked row.
            if (const QString m = ConferirGravado(fConector, *fDto, QStringLiteral("alterado")); !m.isEmpty()) {
                result.Mensage = m;
                return false;
            }
            // A stored batch keeps its parties, status and dates whatever the editors show.
            if (uFmdLotes_Novo(*fDto)) {
                // One reading serves both date and time, so they belong together: a batch opened
                // at 23:58 and saved at 00:03 is stored with the new day's date and 00:03.
                const QDateTime agora = uFmdLotes_Agora();
                fDto->IdCliente.SetValue(CodeFromBracketText(edtCliente->text()).toInt());
                fDto->RazaoSocial.SetValue(TextWithoutBracketCode(edtCliente->text()));
                fDto->Tipo.SetValue(QStringLiteral("LOT"));
                fDto->IdVendedor.SetValue(CodeFromBracketText(edtVendedor->text()).toInt());
                fDto->Vendedor.SetValue(TextWithoutBracketCode(edtVendedor->text()));
                fDto->Status.SetValue(QStringLiteral("A"));
                fDto->DtVenda.SetValue(agora.date());
                fDto->HrVenda.SetValue(agora.time());
            }
            // The total is summed anew from the list at each save, so samples added, changed or
            // removed since the last one are counted. Samples of 30.00 and 45.50 give 75.50 in
            // both Subtotal and VTotal.
            Currency total;
            for (const TAmostra *a : *fListaAmostras) {
                total = total + a->Valor.Value();
            }
            fDto->Subtotal.SetValue(total);
            fDto->VTotal.SetValue(total);
            TVendasBlo vendas(fConector);
            vendas.SetDto(fDto.get());
            if (falhou(vendas.Post())) {
                return false;
            }
            // Locks the sale's row until the commit: another workstation numbering items of the same
            // sale waits for this one.
            const TReturnInteger maximo = vendas.GetMaxIdItem(fDto->IdVenda.Value());
            if (maximo.HasError) {
                result.Mensage = maximo.Mensage;
                return false;
            }
            // Counts on from the highest stored item. If that is 7, the first two new exams become
            // 8 and 9, across all samples of the batch, while stored exams keep their numbers.
            qint32 contador = maximo.Value;
            TAmostrasBlo amostras(fConector);
            TAmostrasExamesBlo exames(fConector);
            for (TAmostra *a : *fListaAmostras) {
                // A stored sample already carries its sale's key; a new one can get it only now
                // that the sale has been posted.
                if (uFmdLotes_Novo(*a)) {
                    a->IdVenda.SetValue(fDto->IdVenda.Value());
                }
                amostras.SetDto(a);
                if (falhou(amostras.Post())) {
                    return false;
                }
                for (TAmostrasExamesDto *e : a->Exames) {
                    if (uFmdLotes_Novo(*e)) {
                        // The number is raised before use, so the highest stored item is never
                        // given out twice. IdAmostra is read here because a new sample has its key
                        // only after its own Post above.
                        e->IdItem.SetValue(++contador);
                        e->IdVenda.SetValue(a->IdVenda.Value());
                        e->IdAmostra.SetValue(a->IdAmostra.Value());
                    }
                    exames.SetDto(e);
                    if (falhou(exames.Post())) {
                        return false;
                    }
                }
            }
            return true;
        },
        [this, &loteAntes, &antes] {
            // Assign restores the values in place and keeps the objects' addresses, so pointers in
            // the list stay valid. The editors are left alone, and the user can try again with the
            // same choices.
            fDto->Assign(*loteAntes);
            for (auto &[objeto, copia] : antes) {
                objeto->Assign(*copia);
            }
            ApplyLayout(cxGrid1, fListaAmostras->FDMenTable());
        },
        true);
    // result still stands as Clear() left it, plus a message if a step gave one.
    if (!gravado) {
        return result;
    }
    // The list screen shows the saved batch: a new one as its last row, a stored one in its row.
    if (const std::shared_ptr<TListaLotes> lista = fLista.lock()) {
        qsizetype i = -1;
        for (qsizetype j = 0; j < lista->Count(); ++j) {
            if (lista->Items(j)->IdVenda.Value() == fDto->IdVenda.Value()) {
                i = j;
            }
        }
        // Key 57 found at row 2 is replaced at row 2. A new batch is not found and has
        // m_chaveOriginal 0, so it is added. A stored batch that has left the list meets neither
        // condition and stays out.
        if (i >= 0 || !m_chaveOriginal) {
            // The list gets its own clone, so it never shares an object with this screen.
            auto *copia = static_cast<TLote *>(fDto->Clone().release());
            if (i >= 0) {
                lista->Delete(i);
                lista->Insert(i, copia);
            } else {
                lista->Add(copia);
            }
        }
        // From now on the batch counts as stored, so a further save from this screen replaces its
        // row and does not add a second one.
        m_chaveOriginal = fDto->IdVenda.Value();
    }
    result.HasError = false;
    result.Value = true;
    return result;
}

// Checks run from cheap to costly: closed batch, missing parties, then the save. The screen closes
// only after a successful save, so a failure leaves the work on screen.
void TfmdLotes::BtnOkClick()
{
    Guard("BtnOkClick", [this] {
        if (!fDto || !PodeAgir(BtnOk) || RecusarFechado()) {
            return;
        }
        TReturnBoolean r = ValidarLote();
        if (r.HasError) {
            ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
            return;
        }
        r = SalvarLote();
        if (r.HasError) {
            // A save can fail without a text of its own; an empty box would tell the user nothing.
            if (!r.Mensage.isEmpty()) {
                ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
            }
            return;
        }
        Fechar();
    });
}
