#include "petshop/ui/uLstRap.h"

#include "core/UGancho.h"
#include "core/CodedItems.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "core/uObjListModel.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/UMDI.h"
#include "petshop/Blo.ItensVendas.Pet.h"
#include "petshop/Blo.Vendas.h"
#include "petshop/ui/uFmdRap.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>

using DtoVendas::TVendasDto;

TlstRap::TlstRap(QWidget *parent) : TbaseLista(parent)
{
    setWindowTitle(QStringLiteral("Lista de RAPs"));
    edtDtInicio = new TDateEditEx(lgFiltros);
    edtDtInicio->setObjectName(QStringLiteral("edtDtInicio"));
    edtDtFim = new TDateEditEx(lgFiltros);
    edtDtFim->setObjectName(QStringLiteral("edtDtFim"));
    cbStatus = new TComboBoxEx2(lgFiltros);
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    AddCampo(QStringLiteral("Periodo de:"), edtDtInicio);
    AddCampo(QStringLiteral("a"), edtDtFim);
    AddCampo(QStringLiteral("Status"), cbStatus);
    edtDtInicio->SetDate(QDate::currentDate().addDays(-1));
    edtDtFim->SetDate(QDate::currentDate().addDays(7));
    cbStatus->SetItems({QStringLiteral(" - Todos"), QStringLiteral("[A] Aberto"), QStringLiteral("[F] Finalizada"),
                        QStringLiteral("[C] Cancelada")});
    cbStatus->setCurrentIndex(1);
    edtDtInicio->SetActiveChangeValue(true);
    edtDtFim->SetActiveChangeValue(true);

    btnComprovanteEntrega = new QPushButton(QStringLiteral("C. Entrega"), lcBotoes);
    btnComprovanteEntrega->setObjectName(QStringLiteral("btnComprovanteEntrega"));
    btnComprovanteEntrega->setFixedSize(BtnPrint->size());
    if (auto *barra = qobject_cast<QHBoxLayout *>(lcBotoes->layout())) {
        barra->insertWidget(barra->indexOf(BtnPrint), btnComprovanteEntrega);
    }

    connect(BtnAdd, &QPushButton::clicked, this, &TlstRap::BtnAddClick);
    connect(BtnEdit, &QPushButton::clicked, this, &TlstRap::BtnEditClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TlstRap::BtnDeleteClick);
    connect(BtnPrint, &QPushButton::clicked, this, &TlstRap::BtnPrintClick);
    connect(btnComprovanteEntrega, &QPushButton::clicked, this, &TlstRap::btnComprovanteEntregaClick);
    // Only once the defaults are set do the filters reload the list.
    connect(edtDtInicio, &QDateEdit::dateChanged, this, [this] { Carregar(); });
    connect(edtDtFim, &QDateEdit::dateChanged, this, [this] { Carregar(); });
    connect(cbStatus, &QComboBox::currentIndexChanged, this, [this] { Carregar(); });
    m_pronto = true;
    Carregar();
}

void TlstRap::Carregar()
{
    if (!m_pronto) {
        return;
    }
    Guard("Carregar", [this] {
        BloVendas::TFiltros f;
        f.DtInicio = edtDtInicio->date();
        f.DtFim = edtDtFim->date();
        f.Tipo = DtoVendas::TTipoVenda::PET;
        f.Status = cbStatus->currentIndex() <= 0 ? QString() : BracketCode(cbStatus->currentText());
        BloVendas::TVendasBlo blo(fConector);
        blo.SetCreateDataSet(false);
        blo.SetObjectsOwnInList(false);
        const TReturnObjLst<TVendasDto> r = blo.Select(f);
        if (r.HasError || !r.Value) {
            ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
            return;
        }
        auto lista = std::make_shared<TListaRap>(true, true);
        for (TVendasDto *d : *r.Value) {
            lista->Add(d);
        }
        fLista = lista;
        ApplyLayout(cxGrid1, fLista->FDMenTable());
        fDataSet = fLista->FDMenTable();
    });
}

void TlstRap::AbrirFicha(const TVendasDto &aDto)
{
    // The ticket screen is one instance: what is typed in it is dropped only when the operator
    // says so.
    if (auto *aberta = qobject_cast<TfmdRap *>(MDI.FindForm(QStringLiteral("TfmdRap")))) {
        if (!aberta->PodeDescartar(windowTitle())) {
            return;
        }
    }
    MDI.CriaForm<TfmdRap>();
    auto *ficha = MDI.FormCriado<TfmdRap>();
    if (!ficha) {
        return; // the manager said why
    }
    TrazerParaFrente(ficha);
    // The ticket screen edits its own copy; a save tells its key and the rows are read again.
    disconnect(ficha, &TfmdRap::RapGravado, this, nullptr);
    connect(ficha, &TfmdRap::RapGravado, this,
            [this](qint64 chave) { Guard("RapGravado", [this, chave] { RapGravado(chave); }); });
    ficha->Execute(&aDto);
}

void TlstRap::RapGravado(qint64 aIdVenda)
{
    Carregar();
    if (!fLista) {
        return;
    }
    for (qsizetype i = 0; i < fLista->Count(); ++i) {
        if (fLista->Items(i)->IdVenda.Value() == aIdVenda) {
            cxGrid1->setCurrentIndex(fLista->FDMenTable()->index(int(i), 0));
            return;
        }
    }
}

void TlstRap::BtnAddClick()
{
    Guard("BtnAddClick", [this] {
        if (!fLista || !PodeAgir(BtnAdd)) {
            return;
        }
        // A ticket screen open on a new ticket not saved yet is only brought to the front.
        auto *aberta = qobject_cast<TfmdRap *>(MDI.FindForm(QStringLiteral("TfmdRap")));
        if (aberta && aberta->Dto() && aberta->Dto()->IdVenda.Value() == 0) {
            TrazerParaFrente(aberta);
            return;
        }
        const TVendasDto novo;
        AbrirFicha(novo);
    });
}

void TlstRap::BtnEditClick()
{
    Guard("BtnEditClick", [this] {
        if (!fLista || !PodeAgir(BtnEdit) || fLista->IsEmpty()) {
            return;
        }
        if (const TVendasDto *atual = fLista->GetObject()) {
            AbrirFicha(*atual);
        }
    });
}

void TlstRap::BtnDeleteClick()
{
    Guard("BtnDeleteClick", [this] {
        if (!fLista || !PodeAgir(BtnDelete) || fLista->IsEmpty()) {
            return;
        }
        TVendasDto *atual = fLista->GetObject();
        if (!atual || ShowMessageBox(QStringLiteral("Deseja apagar o registro atual?"), windowTitle(),
                                     MsgFlags::Question) != MsgResult::Yes) {
            return;
        }
        // The ticket screen may be working on this very ticket: it would save it again.
        if (auto *ficha = qobject_cast<TfmdRap *>(MDI.FindForm(QStringLiteral("TfmdRap")))) {
            if (ficha->Dto() && ficha->Dto()->IdVenda.Value() == atual->IdVenda.Value()) {
                ShowMessageBox(QStringLiteral("Feche a ficha do RAP antes de apagá-lo."), windowTitle(),
                               MsgFlags::Error);
                return;
            }
        }
        // A finished ticket's sale carries what the counter sale wrote, and a posted deposit is
        // an account of the ticket: deleting the row would leave them without their sale.
        const QString status = atual->Status.Value();
        if (!status.isEmpty() && status != QLatin1String("A")) {
            ShowMessageBox(QStringLiteral("Somente um RAP aberto pode ser apagado."), windowTitle(), MsgFlags::Error);
            return;
        }
        {
            BloItensVendasPet::TItensVendasBlo itens(fConector);
            const TReturnObjLst<DtoItensVendas::TItemVendaDto> r = itens.SelectByIdVenda(atual->IdVenda.Value());
            if (r.HasError || !r.Value) {
                ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
                return;
            }
            for (const DtoItensVendas::TItemVendaDto *i : *r.Value) {
                if (i->IdConta.Value() > 0) {
                    ShowMessageBox(QStringLiteral("O RAP possui caução lançado. Apague o item do caução na ficha "
                                                  "do RAP antes de apagar o RAP."),
                                   windowTitle(), MsgFlags::Error);
                    return;
                }
            }
        }
        // The list's object changes only once the deletion is committed.
        const std::unique_ptr<TDto> alvo = atual->Clone();
        TUnidadeTrabalho unidade(*fConector);
        BloVendas::TVendasBlo blo(fConector);
        blo.SetDto(static_cast<TVendasDto *>(alvo.get()));
        const TReturnBoolean r = blo.Delete();
        if (r.HasError) {
            ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
            unidade.Desfazer();
            return;
        }
        unidade.Confirmar();
        fLista->Remove(atual);
    });
}

void TlstRap::Imprimir(bool aComprovante)
{
    if (!fLista || fLista->IsEmpty()) {
        return;
    }
    const TVendasDto *atual = fLista->GetObject();
    if (atual && !TfmdRap::ImprimirVenda) {
        AvisarGanchoAusente(QStringLiteral("A impressão do RAP"), windowTitle());
    } else if (atual) {
        TfmdRap::ImprimirVenda(this, atual->IdVenda.Value(), aComprovante);
    }
}

void TlstRap::BtnPrintClick()
{
    Guard("BtnPrintClick", [this] {
        if (PodeAgir(BtnPrint)) {
            Imprimir(false);
        }
    });
}

void TlstRap::btnComprovanteEntregaClick()
{
    Guard("btnComprovanteEntregaClick", [this] {
        if (PodeAgir(btnComprovanteEntrega)) {
            Imprimir(true);
        }
    });
}
