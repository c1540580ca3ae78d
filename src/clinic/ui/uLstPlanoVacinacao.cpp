#include "clinic/ui/uLstPlanoVacinacao.h"

#include "clinic/Blo.PlanosVacinacao.h"
#include "clinic/ui/uFmdPlanoVacinacao.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/UMDI.h"
#include "shell/UUserControl.h"

#include <QPushButton>

using BloPlanosVacinacao::TPlanosVacinacaoBlo;

void RegistrarDireitosPlanoVacinacao()
{
    const QString grupo = QStringLiteral("Plano de Vacinação");
    const char *const direitos[][3] = {
        {"lstPlanoVacinacao", "BtnAdd", "Adicionar"}, {"lstPlanoVacinacao", "BtnEdit", "Editar"},
        {"lstPlanoVacinacao", "BtnDelete", "Apagar"}, {"lstPlanoVacinacao", "BtnPrint", "Imprimir"},
        {"fmdPlanoVacinacao", "BtnOk", "Salvar"},     {"fmdPlanoVacinacao", "BtnAdd", "Adicionar"},
        {"fmdPlanoVacinacao", "BtnEdit", "Editar"},   {"fmdPlanoVacinacao", "BtnDelete", "Apagar"},
        {"fchPlanoVacinacao", "BtnOk", "Salvar"},
    };
    for (const auto &d : direitos) {
        TUserControl::RegistrarDireitoExtra(
            {QString::fromLatin1(d[0]), QString::fromLatin1(d[1]), QString::fromUtf8(d[2]), grupo});
    }
}

TlstPlanoVacinacao::TlstPlanoVacinacao(QWidget *parent) : TbaseLista(parent)
{
    setWindowTitle(QStringLiteral("Lista do plano de vacinação"));
    fLista = std::make_shared<TListaPlanos>(true, true);
    connect(BtnAdd, &QPushButton::clicked, this, &TlstPlanoVacinacao::BtnAddClick);
    connect(BtnEdit, &QPushButton::clicked, this, &TlstPlanoVacinacao::BtnEditClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TlstPlanoVacinacao::BtnDeleteClick);
    connect(BtnPrint, &QPushButton::clicked, this, &TbaseLista::BtnPrintClick);
    ApplyLayout(cxGrid1, fLista->FDMenTable());
    fDataSet = fLista->FDMenTable();
    Guard("FormCreate", [this] { CarregarPlanos(); });
}

void TlstPlanoVacinacao::CarregarPlanos()
{
    TPlanosVacinacaoBlo blo(fConector);
    blo.SetCreateDataSet(false); // the screen's own list is the one mirrored
    blo.SetObjectsOwnInList(false);
    const TReturnObjLst<TPlano> r = blo.SelectAll();
    if (r.HasError || !r.Value) {
        ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
        return;
    }
    fLista->Clear();
    for (TPlano *p : *r.Value) {
        fLista->Add(p);
    }
}

void TlstPlanoVacinacao::AbrirPlano(TPlano *aPlano)
{
    std::unique_ptr<TPlano> novo(fLista->Contains(aPlano) ? nullptr : aPlano);
    // The plan screen is one instance: one open on a new plan not saved yet is only brought to the
    // front by Adicionar, and what is typed in it is dropped only when the operator says so.
    if (auto *aberta = qobject_cast<TfmdPlanoVacinacao *>(MDI.FindForm(QStringLiteral("TfmdPlanoVacinacao")));
        aberta && aberta->Dto()) {
        if (novo && aberta->Dto()->IdPlano.Value() == 0) {
            TrazerParaFrente(aberta);
            return;
        }
        if (!aberta->PodeDescartar(windowTitle())) {
            return;
        }
    }
    MDI.CriaForm<TfmdPlanoVacinacao>();
    auto *plano = MDI.FormCriado<TfmdPlanoVacinacao>();
    if (!plano) {
        return; // the manager said why
    }
    TrazerParaFrente(plano);
    // The plan screen takes a new plan over; a stored one it edits on a copy of its own.
    novo.release();
    plano->Execute(fLista, aPlano);
}

void TlstPlanoVacinacao::BtnAddClick()
{
    Guard("BtnAddClick", [this] {
        if (PodeAgir(BtnAdd)) {
            AbrirPlano(new TPlano);
        }
    });
}

void TlstPlanoVacinacao::BtnEditClick()
{
    Guard("BtnEditClick", [this] {
        if (!PodeAgir(BtnEdit) || fLista->IsEmpty()) {
            return;
        }
        if (TPlano *atual = fLista->GetObject()) {
            AbrirPlano(atual);
        }
    });
}

void TlstPlanoVacinacao::BtnDeleteClick()
{
    Guard("BtnDeleteClick", [this] {
        if (!PodeAgir(BtnDelete) || fLista->IsEmpty()) {
            return;
        }
        TPlano *atual = fLista->GetObject();
        if (!atual || ShowMessageBox(QStringLiteral("Deseja apagar o registro atual?"), windowTitle(),
                                     MsgFlags::Question) != MsgResult::Yes) {
            return;
        }
        // The list's object changes only once the deletion is committed; a plan screen open on this
        // plan works on a copy of its own, whose save then finds the plan gone.
        const std::unique_ptr<TDto> alvo = atual->Clone();
        TUnidadeTrabalho unidade(*fConector);
        TPlanosVacinacaoBlo blo(fConector);
        blo.SetDto(static_cast<TPlano *>(alvo.get()));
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
