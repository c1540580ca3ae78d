#include "petshop/ui/uLstPets.h"

#include "core/ui/DBGridEx.h"
#include "core/UDataSet.h"
#include "core/ui/UMDI.h"
#include "core/UMensagens.h"
#include "core/uObjListModel.h"
#include "petshop/Blo.Pets.h"
#include "petshop/ui/uFchPets.h"
#include "shell/UUserControl.h"

#include <QPushButton>
#include <QStringList>
#include <QVariant>

namespace {

const QStringList LstPets_SqlBusca{
    "SELECT",
    "  idPet AS ID,",
    "  nome AS Nome,",
    "  especie AS Especie,",
    "  raca AS `Raça`,",
    "  sexo AS Sexo,",
    "  pelagem AS Pelagem,",
    "  dtNascimento AS Nascimento,",
    "  chip AS Chip",
    "FROM pets",
    "WHERE (idPet LIKE '%%'",
    "  OR nome LIKE '%%'",
    "  OR especie LIKE '%%'",
    "  OR raca LIKE '%%'",
    "  OR sexo LIKE '%%'",
    "  OR pelagem LIKE '%%'",
    "  OR DATE_FORMAT(dtNascimento, '%d/%m/%Y') LIKE '%%'",
    "  OR chip LIKE '%%')",
};

} // namespace

void RegistrarDireitosPets()
{
    const QString grupo = QStringLiteral("Cadastro de Pets");
    const char *const botoes[][2] = {{"BtnAdd", "Adicionar"}, {"BtnEdit", "Editar"}, {"BtnDelete", "Apagar"}};
    for (const auto &b : botoes) {
        TUserControl::RegistrarDireitoExtra(
            {QStringLiteral("lstPets"), QString::fromLatin1(b[0]), QString::fromUtf8(b[1]), grupo});
    }
    TUserControl::RegistrarDireitoExtra(
        {QStringLiteral("fchPets"), QStringLiteral("BtnOk"), QStringLiteral("Salvar"), grupo});
}

TlstPets::TlstPets(QWidget *parent) : TbaseLista(parent)
{
    setWindowTitle(QStringLiteral("Lista de Pets"));
    Ficha = TFormClass::Of<TfchPets>();
    connect(BtnAdd, &QPushButton::clicked, this, &TlstPets::BtnAddClick);
    connect(BtnEdit, &QPushButton::clicked, this, &TlstPets::BtnEditClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TlstPets::BtnDeleteClick);
    connect(BtnLocalizar, &QPushButton::clicked, this, &TlstPets::BtnLocalizarClick);
    connect(BtnPrint, &QPushButton::clicked, this, &TbaseLista::BtnPrintClick);
}

void TlstPets::FormCreate()
{
    TbaseLista::FormCreate();
    fLista = std::make_shared<TObjLst<TPetsDto>>(true, true);
    ApplyLayout(cxGrid1, fLista->FDMenTable());
    CarregarPets();
}

void TlstPets::CarregarPets()
{
    TPetsBlo blo(fConector);
    // The rows are handed over to the screen's own list, which mirrors them.
    blo.SetCreateDataSet(false);
    blo.SetObjectsOwnInList(false);
    const TReturnObjLst<TPetsDto> r = blo.SelectAll();
    if (r.HasError || !r.Value) {
        ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
        return;
    }
    fLista->Clear();
    for (TPetsDto *p : *r.Value) {
        fLista->Add(p);
    }
}

void TlstPets::AbrirFicha(TPetsDto *aDto, std::unique_ptr<TPetsDto> aNovo)
{
    // The record is one instance: one open on a new pet not saved yet is only brought to the front
    // by Adicionar, and what is typed in it is dropped only when the operator says so.
    if (auto *aberta = qobject_cast<TfchPets *>(MDI.FindForm(QStringLiteral("TfchPets"))); aberta && aberta->Dto()) {
        if (aNovo && aberta->Dto()->IdPet.Value() == 0) {
            TrazerParaFrente(aberta);
            return;
        }
        if (!aberta->PodeDescartar(windowTitle())) {
            return;
        }
    }
    auto *ficha = qobject_cast<TfchPets *>(Ficha.Abrir());
    if (!ficha) {
        return; // the manager said why
    }
    aNovo.release(); // the record takes the new pet
    ficha->Execute(fLista, aDto);
}

void TlstPets::BtnAddClick()
{
    Guard("BtnAddClick", [this] {
        if (!fLista || !PodeAgir(BtnAdd)) {
            return;
        }
        auto novo = std::make_unique<TPetsDto>();
        TPetsDto *dto = novo.get();
        AbrirFicha(dto, std::move(novo));
    });
}

void TlstPets::BtnEditClick()
{
    Guard("BtnEditClick", [this] {
        if (!fLista || !PodeAgir(BtnEdit) || fLista->IsEmpty()) {
            return;
        }
        if (TPetsDto *atual = fLista->GetObject()) {
            AbrirFicha(atual, nullptr);
        }
    });
}

void TlstPets::BtnDeleteClick()
{
    Guard("BtnDeleteClick", [this] {
        if (!fLista || !PodeAgir(BtnDelete) || fLista->IsEmpty()) {
            return;
        }
        TPetsDto *atual = fLista->GetObject();
        if (!atual || ShowMessageBox(QStringLiteral("Deseja apagar o registro atual?"), windowTitle(),
                                     MsgFlags::Question) != MsgResult::Yes) {
            return;
        }
        // The list's object changes only once the deletion is committed.
        std::unique_ptr<TDto> alvo = atual->Clone();
        TPetsBlo blo(fConector);
        blo.SetDto(static_cast<TPetsDto *>(alvo.get()));
        InicioGravacao(fConector);
        const TReturnBoolean r = blo.Delete();
        if (r.HasError) {
            DesfazGravacao(fConector);
            ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
            return;
        }
        if (Confirmar(fConector)) {
            fLista->Remove(atual);
        }
    });
}

void TlstPets::BtnLocalizarClick()
{
    Guard("BtnLocalizarClick", [this] {
        if (!fLista || !PodeAgir(BtnLocalizar)) {
            return;
        }
        PetsBuscar(this, *fConector, QStringLiteral("Lista auxiliar de Pets"), LstPets_SqlBusca, ExecutarBusca,
                   [this](TDataSet &q) { IrPara(q.FieldByName(QStringLiteral("ID"))->Value()); });
    });
}

void TlstPets::IrPara(const QVariant &aIdPet)
{
    // A pet saved elsewhere after the list opened is not in it: the grid stays where it was.
    if (TPetsDto *pet = fLista->Find(QStringLiteral("IdPet"), aIdPet)) {
        const int linha = int(fLista->IndexOf(pet));
        cxGrid1->setCurrentIndex(
            cxGrid1->model()->index(linha, fLista->FDMenTable()->ColumnIndex(QStringLiteral("idPet"))));
        cxGrid1->selectRow(linha);
    }
}
