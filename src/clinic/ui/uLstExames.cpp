#include "clinic/ui/uLstExames.h"

#include "clinic/Blo.Exames.h"
#include "clinic/ui/uFmdExames.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/UMDI.h"
#include "shell/UUserControl.h"

#include <QCheckBox>
#include <QPushButton>

using BloExames::TExamesBlo;
using DtoExames::TTipoExame;

void RegistrarDireitosExames()
{
    const QString grupo = QStringLiteral("Exames");
    const char *const direitos[][3] = {
        {"lstExames", "BtnAdd", "Adicionar"}, {"lstExames", "BtnEdit", "Editar"},
        {"lstExames", "BtnDelete", "Apagar"}, {"lstExames", "BtnPrint", "Imprimir"},
        {"fmdExames", "BtnOk", "Salvar"},     {"fmdExames", "BtnAdd", "Adicionar"},
        {"fmdExames", "BtnEdit", "Editar"},   {"fmdExames", "BtnDelete", "Apagar"},
        {"fchExames", "BtnOk", "Salvar"},
    };
    for (const auto &d : direitos) {
        TUserControl::RegistrarDireitoExtra(
            {QString::fromLatin1(d[0]), QString::fromLatin1(d[1]), QString::fromUtf8(d[2]), grupo});
    }
}

TlstExames::TlstExames(QWidget *parent) : TbaseLista(parent)
{
    setWindowTitle(QStringLiteral("Lista de Exames"));
    cbTipoExame = new TComboBoxEx2(lgFiltros);
    cbTipoExame->setObjectName(QStringLiteral("cbTipoExame"));
    cbTipoExame->SetItems({QStringLiteral("Todos"), QStringLiteral("Quantitativo"), QStringLiteral("Qualitativo")});
    cbTipoExame->setCurrentIndex(0);
    cbLaudar = new QCheckBox(QStringLiteral("Necessita Laudo"), lgFiltros);
    cbLaudar->setObjectName(QStringLiteral("cbLaudar"));
    cbExameRapido = new QCheckBox(QStringLiteral("Exame Rápido"), lgFiltros);
    cbExameRapido->setObjectName(QStringLiteral("cbExameRapido"));
    AddCampo(QStringLiteral("Tipo Exame"), cbTipoExame);
    AddCampo(QString(), cbLaudar);
    AddCampo(QString(), cbExameRapido);
    fLista = std::make_shared<TListaExames>(true, true);
    ApplyLayout(cxGrid1, fLista->FDMenTable());
    fDataSet = fLista->FDMenTable();
    connect(BtnAdd, &QPushButton::clicked, this, &TlstExames::BtnAddClick);
    connect(BtnEdit, &QPushButton::clicked, this, &TlstExames::BtnEditClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TlstExames::BtnDeleteClick);
    connect(BtnPrint, &QPushButton::clicked, this, &TbaseLista::BtnPrintClick);
    connect(cbTipoExame, &QComboBox::currentIndexChanged, this, [this] { CarregarExames(); });
    connect(cbLaudar, &QCheckBox::toggled, this, [this] { CarregarExames(); });
    connect(cbExameRapido, &QCheckBox::toggled, this, [this] { CarregarExames(); });
    m_pronto = true;
    Guard("FormCreate", [this] { CarregarExames(); });
}

void TlstExames::CarregarExames()
{
    if (!m_pronto) {
        return;
    }
    Guard("CarregarExames", [this] {
        // An unmarked box filters nothing: it never asks for the exams without the flag.
        BloExames::TFiltros f;
        f.Clear();
        f.TipoExame = TTipoExame(qMax(0, cbTipoExame->currentIndex()));
        f.Laudar = cbLaudar->isChecked() ? TBoolean::True : TBoolean::Null;
        f.Rapido = cbExameRapido->isChecked() ? TBoolean::True : TBoolean::Null;
        TExamesBlo blo(fConector);
        blo.SetCreateDataSet(false); // the screen's own list is the one mirrored
        blo.SetObjectsOwnInList(false);
        const TReturnObjLst<TExame> r = blo.Select(f);
        if (r.HasError || !r.Value) {
            ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
            return;
        }
        fLista->Clear();
        for (TExame *e : *r.Value) {
            fLista->Add(e);
        }
    });
}

void TlstExames::AbrirExame(TExame *aExame)
{
    std::unique_ptr<TExame> novo(fLista->Contains(aExame) ? nullptr : aExame);
    // The exam record is one instance: one open on a new exam not saved yet is only brought to the
    // front by Adicionar, and what is typed in it is dropped only when the operator says so.
    if (auto *aberta = qobject_cast<TfmdExames *>(MDI.FindForm(QStringLiteral("TfmdExames")));
        aberta && aberta->Dto()) {
        if (novo && aberta->Dto()->IdProduto.Value() == 0) {
            TrazerParaFrente(aberta);
            return;
        }
        if (!aberta->PodeDescartar(windowTitle())) {
            return;
        }
    }
    MDI.CriaForm<TfmdExames>();
    auto *ficha = MDI.FormCriado<TfmdExames>();
    if (!ficha) {
        return; // the manager said why
    }
    TrazerParaFrente(ficha);
    // The exam record takes a new exam over; a stored one it edits on a copy of its own.
    novo.release();
    ficha->Execute(fLista, aExame);
}

void TlstExames::BtnAddClick()
{
    Guard("BtnAddClick", [this] {
        if (PodeAgir(BtnAdd)) {
            AbrirExame(new TExame);
        }
    });
}

void TlstExames::BtnEditClick()
{
    Guard("BtnEditClick", [this] {
        if (!PodeAgir(BtnEdit) || fLista->IsEmpty()) {
            return;
        }
        if (TExame *atual = fLista->GetObject()) {
            AbrirExame(atual);
        }
    });
}

void TlstExames::BtnDeleteClick()
{
    Guard("BtnDeleteClick", [this] {
        if (!PodeAgir(BtnDelete) || fLista->IsEmpty()) {
            return;
        }
        TExame *atual = fLista->GetObject();
        if (!atual || ShowMessageBox(QStringLiteral("Deseja apagar o registro atual?"), windowTitle(),
                                     MsgFlags::Question) != MsgResult::Yes) {
            return;
        }
        // The list's object changes only once the deletion is committed; the exam's items go with
        // its product row.
        const std::unique_ptr<TDto> alvo = atual->Clone();
        TUnidadeTrabalho unidade(*fConector);
        TExamesBlo blo(fConector);
        blo.SetDto(static_cast<TExame *>(alvo.get()));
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
