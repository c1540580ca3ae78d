/*
 * Shows the sales of type LOT of a period and status in a grid, and opens, deletes or finds one of
 * them. The filters trigger CarregarLotes, which refills fLista; the grid and the buttons work on
 * that one list. Adding and editing both go through AbrirLote, which hands the list and a batch to
 * the batch screen. Deletion changes the database in one transaction first and the list
 * afterwards. The search runs its own query under the same period and status, then only moves the
 * grid's current row.
 */
#include "clinic/ui/uLstLotes.h"

#include "clinic/Blo.Amostras.h"
#include "clinic/ui/uFmdLotes.h"
#include "core/CodedItems.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "core/uObjListModel.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/UMDI.h"
#include "core/ui/UlstAuxiliar.h"
#include "petshop/Blo.Vendas.h"
#include "shell/UUserControl.h"

#include <QDate>
#include <QDialog>
#include <QItemSelectionModel>
#include <QPushButton>

using BloVendas::TVendasBlo;

void RegistrarDireitosLotes()
{
    const QString grupo = QStringLiteral("Lotes");
    const char *const direitos[][3] = {
        {"lstLotes", "BtnAdd", "Adicionar"},    {"lstLotes", "BtnEdit", "Editar"},
        {"lstLotes", "BtnDelete", "Apagar"},    {"lstLotes", "BtnPrint", "Imprimir"},
        {"lstLotes", "BtnLocalizar", "Buscar"}, {"fmdLotes", "BtnOk", "Salvar"},
        {"fmdLotes", "BtnAdd", "Adicionar"},    {"fmdLotes", "BtnEdit", "Editar"},
        {"fmdLotes", "BtnDelete", "Apagar"},    {"fchLotes", "BtnOk", "Salvar"},
    };
    for (const auto &d : direitos) {
        // Screen and button names are decoded as Latin-1 but the caption as UTF-8, so of these
        // three only the caption may carry accented letters.
        TUserControl::RegistrarDireitoExtra(
            {QString::fromLatin1(d[0]), QString::fromLatin1(d[1]), QString::fromUtf8(d[2]), grupo});
    }
}

TlstLotes::TlstLotes(QWidget *parent) : TbaseLista(parent)
{
    setWindowTitle(QStringLiteral("Lista de Lotes"));
    edtDtInicio = new TDateEditEx(lgFiltros);
    edtDtInicio->setObjectName(QStringLiteral("edtDtInicio"));
    edtDtFim = new TDateEditEx(lgFiltros);
    edtDtFim->setObjectName(QStringLiteral("edtDtFim"));
    cbStatus = new TComboBoxEx2(lgFiltros);
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    AddCampo(QStringLiteral("Periodo de:"), edtDtInicio);
    AddCampo(QStringLiteral("a"), edtDtFim);
    AddCampo(QStringLiteral("Status"), cbStatus);
    const QDate hoje = QDate::currentDate();
    // From yesterday to a week ahead: opened on 10 March, the screen covers 9 to 17 March.
    edtDtInicio->SetDate(hoje.addDays(-1));
    edtDtFim->SetDate(hoje.addDays(7));
    cbStatus->SetItems({QStringLiteral(" - Todos"), QStringLiteral("[A] Aberto"), QStringLiteral("[F] Finalizada"),
                        QStringLiteral("[C] Cancelada")});
    // Index 1 is "[A] Aberto", so the first load is limited to open batches; index 0 would show
    // every status.
    cbStatus->setCurrentIndex(1);
    edtDtInicio->SetActiveChangeValue(true);
    edtDtFim->SetActiveChangeValue(true);
    fLista = std::make_shared<TListaLotes>(true, true);
    // The grid and fDataSet both point at the model of this one list. Reloading therefore empties
    // and refills fLista; putting a new list in its place would leave both on the old model.
    ApplyLayout(cxGrid1, fLista->FDMenTable());
    fDataSet = fLista->FDMenTable();
    connect(BtnAdd, &QPushButton::clicked, this, &TlstLotes::BtnAddClick);
    connect(BtnEdit, &QPushButton::clicked, this, &TlstLotes::BtnEditClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TlstLotes::BtnDeleteClick);
    connect(BtnLocalizar, &QPushButton::clicked, this, &TlstLotes::BtnLocalizarClick);
    connect(BtnPrint, &QPushButton::clicked, this, &TbaseLista::BtnPrintClick);
    // Only once the defaults are set do the filters reload the list.
    connect(edtDtInicio, &QDateEdit::dateChanged, this, [this] { CarregarLotes(); });
    connect(edtDtFim, &QDateEdit::dateChanged, this, [this] { CarregarLotes(); });
    connect(cbStatus, &QComboBox::currentIndexChanged, this, [this] { CarregarLotes(); });
    // CarregarLotes returns at once until this is set, so it has to come before the first load.
    m_pronto = true;
    CarregarLotes();
}

QString TlstLotes::StatusEscolhido() const
{
    return cbStatus->currentIndex() <= 0 ? QString() : BracketCode(cbStatus->currentText());
}

// Reads first and clears afterwards: when the select fails, the message is shown and the rows
// already on screen stay.
void TlstLotes::CarregarLotes()
{
    if (!m_pronto) {
        return;
    }
    Guard("CarregarLotes", [this] {
        BloVendas::TFiltros f;
        f.Clear();
        f.DtInicio = edtDtInicio->date();
        f.DtFim = edtDtFim->date();
        f.Tipo = DtoVendas::TTipoVenda::LOT;
        f.Status = StatusEscolhido();
        TVendasBlo blo(fConector);
        blo.SetCreateDataSet(false); // the screen's own list is the one mirrored
        // The result list must not own its objects, because they are added to fLista below and
        // have to outlive r.
        blo.SetObjectsOwnInList(false);
        const TReturnObjLst<TLote> r = blo.Select(f);
        if (r.HasError || !r.Value) {
            ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
            return;
        }
        fLista->Clear();
        for (TLote *l : *r.Value) {
            fLista->Add(l);
        }
    });
}

void TlstLotes::AbrirLote(TLote *aLote)
{
    // Holds the batch only when it is not in the list. A new one is then freed if the screen
    // cannot be created, while a listed one stays with fLista.
    std::unique_ptr<TLote> novo(fLista->Contains(aLote) ? nullptr : aLote);
    MDI.CriaForm<TfmdLotes>();
    auto *ficha = MDI.FormCriado<TfmdLotes>();
    if (!ficha) {
        return; // the manager said why
    }
    TrazerParaFrente(ficha);
    novo.release(); // the batch record takes a new batch over
    ficha->Execute(fLista, aLote);
}

void TlstLotes::BtnAddClick()
{
    Guard("BtnAddClick", [this] {
        if (PodeAgir(BtnAdd)) {
            AbrirLote(new TLote);
        }
    });
}

void TlstLotes::BtnEditClick()
{
    Guard("BtnEditClick", [this] {
        if (!PodeAgir(BtnEdit) || fLista->IsEmpty()) {
            return;
        }
        if (TLote *atual = fLista->GetObject()) {
            AbrirLote(atual);
        }
    });
}

// The steps run in a fixed order: confirm, check the listed status, lock and check the stored
// sale, delete the samples, delete the sale, commit, update the list. Inside the transaction an
// empty erro means that all went well so far; the first failure skips the remaining steps and
// undoes the earlier ones.
void TlstLotes::BtnDeleteClick()
{
    Guard("BtnDeleteClick", [this] {
        if (!PodeAgir(BtnDelete) || fLista->IsEmpty()) {
            return;
        }
        TLote *atual = fLista->GetObject();
        if (!atual || ShowMessageBox(QStringLiteral("Deseja apagar o registro atual?"), windowTitle(),
                                     MsgFlags::Question) != MsgResult::Yes) {
            return;
        }
        // A finalised or cancelled batch was charged: its sale stays as it is.
        if (!TfmdLotes::Aberto(*atual)) {
            ShowMessageBox(QStringLiteral("Somente um lote aberto pode ser apagado."), windowTitle(), MsgFlags::Error);
            return;
        }
        // The samples point to the sale without a foreign key: they go first, with their exam
        // items (by cascade), in the same transaction as the sale.
        const std::unique_ptr<TDto> alvo = atual->Clone();
        // Opened before the stored sale is locked, so that the check and both deletions share one
        // transaction and no other workstation can change the sale between them.
        TUnidadeTrabalho unidade(*fConector);
        // The status the list showed may be old: the stored sale is locked and read again, and
        // one finalised or written by another workstation meanwhile is not deleted.
        QString erro = TfmdLotes::ConferirGravado(fConector, *atual, QStringLiteral("apagado"));
        BloAmostras::TAmostrasBlo amostras(fConector);
        TReturnObjLst<DtoAmostras::TAmostrasDto> lidas;
        if (erro.isEmpty()) {
            lidas = amostras.SelectBy(QStringLiteral("amostras.idVenda"), QVariant(atual->IdVenda.Value()));
            erro = lidas.HasError || !lidas.Value ? lidas.Mensage : QString();
        }
        if (erro.isEmpty()) {
            for (DtoAmostras::TAmostrasDto *a : *lidas.Value) {
                amostras.SetDto(a);
                const TReturnBoolean r = amostras.Delete();
                if (r.HasError) {
                    erro = r.Mensage;
                    break;
                }
            }
        }
        if (erro.isEmpty()) {
            TVendasBlo blo(fConector);
            // The deletion works on the clone, so the object shown in the list is untouched if the
            // transaction is undone.
            blo.SetDto(static_cast<TLote *>(alvo.get()));
            const TReturnBoolean r = blo.Delete();
            if (r.HasError) {
                erro = r.Mensage;
            }
        }
        if (!erro.isEmpty()) {
            ShowMessageBox(erro, windowTitle(), MsgFlags::Error);
            unidade.Desfazer();
            return;
        }
        unidade.Confirmar();
        // Comes after the commit, so a deletion that failed leaves the batch in the list.
        fLista->Remove(atual);
    });
}

// The left join to the samples gives one row per sample: a batch with three samples can appear
// three times under the same ID, and one without samples still appears once, with empty sample
// columns. Choosing any of those rows leads to the same line of the grid.
void TlstLotes::BtnLocalizarClick()
{
    Guard("BtnLocalizarClick", [this] {
        if (!PodeAgir(BtnLocalizar)) {
            return;
        }
        // "%%" marks where the dialog binds the typed text; the period and status are bound too.
        QStringList sql{
            "SELECT",
            "  v.idVenda AS ID,",
            "  v.status AS Status,",
            "  v.dtVenda AS `Dt Venda`,",
            "  v.hrVenda AS `Hr Venda`,",
            "  v.idCliente AS `Id Cliente`,",
            "  v.razaoSocial AS Cliente,",
            "  a.refExterna AS `Ref Exter`,",
            "  a.dtColeta AS `Dt Coleta`,",
            "  a.dtAnalise AS `Dt Analis`,",
            "  v.idVendedor AS `Id Vendedor`,",
            "  p.razaoSocial AS Vendedor",
            "FROM vendas v",
            "  LEFT JOIN pessoas p ON p.idPessoa = v.idVendedor",
            "  LEFT JOIN amostras a ON a.idVenda = v.idVenda",
            "WHERE v.tipo = 'LOT'",
            "  AND v.dtVenda BETWEEN :fInicio AND :fFim",
        };
        // The condition is added only for a chosen status, and fStatus is bound further down under
        // the same test; the two must stay in step.
        const QString status = StatusEscolhido();
        if (!status.isEmpty()) {
            sql << QStringLiteral("  AND v.status = :fStatus");
        }
        // The parentheses keep the OR terms together, so that a match in any column still has to
        // meet the period and status conditions. Dates are compared as day/month/year text, so
        // typing 05/03 finds 5 March. The single % signs belong to DATE_FORMAT and are not binding
        // marks.
        sql << QStringLiteral("  AND (v.idVenda LIKE '%%'") << QStringLiteral("  OR v.status LIKE '%%'")
            << QStringLiteral("  OR DATE_FORMAT(v.dtVenda, '%d/%m/%Y') LIKE '%%'")
            << QStringLiteral("  OR v.hrVenda LIKE '%%'") << QStringLiteral("  OR v.idCliente LIKE '%%'")
            << QStringLiteral("  OR v.razaoSocial LIKE '%%'") << QStringLiteral("  OR a.refExterna LIKE '%%'")
            << QStringLiteral("  OR DATE_FORMAT(a.dtColeta, '%d/%m/%Y') LIKE '%%'")
            << QStringLiteral("  OR DATE_FORMAT(a.dtAnalise, '%d/%m/%Y') LIKE '%%'")
            << QStringLiteral("  OR v.idVendedor LIKE '%%'") << QStringLiteral("  OR p.razaoSocial LIKE '%%')");
        TlstAuxiliar busca(this, *fConector, true);
        busca.setWindowTitle(QStringLiteral("Busca"));
        busca.zrqAuxiliar->SetSQL(sql);
        // ISO text such as 2024-03-09 is the form MySQL compares with a date column; BETWEEN
        // includes both end days.
        busca.zrqAuxiliar->SetParam(QStringLiteral("fInicio"), edtDtInicio->date().toString(Qt::ISODate));
        busca.zrqAuxiliar->SetParam(QStringLiteral("fFim"), edtDtFim->date().toString(Qt::ISODate));
        if (!status.isEmpty()) {
            busca.zrqAuxiliar->SetParam(QStringLiteral("fStatus"), status);
        }
        TDataSet *q = busca.zrqAuxiliar;
        const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
        // A cancelled dialog, or one closed without a result row, leaves the grid's current row as
        // it was.
        if (r != QDialog::Accepted || !q->Active() || q->IsEmpty()) {
            return;
        }
        const qint64 id = q->FieldByName(QStringLiteral("ID"))->AsInt64();
        // The search reads the database while the list keeps what its last load found, so the ID
        // may be missing here, for example for a batch added since. The current row then stays
        // where it is and the grid only takes the focus.
        for (qsizetype i = 0; i < fLista->Count(); ++i) {
            if (fLista->Items(i)->IdVenda.Value() == id) {
                if (TObjLstModel *m = fLista->FDMenTable()) {
                    // Uses the position in the list as the row number, so the model's rows must
                    // keep the order of fLista.
                    m->DataSource()->setCurrentIndex(m->index(int(i), 0), QItemSelectionModel::ClearAndSelect);
                }
                break;
            }
        }
        cxGrid1->setFocus();
    });
}
