// The list of every pet, read once when it opens: add and edit through the pet record, delete
// (which the database refuses for a pet with clinic records), search, print. Its buttons and
// the record's "Salvar" are rights of the group "Cadastro de Pets".
#pragma once

#include "core/uBLO.h"
#include "core/uObjList.h"
#include "petshop/Dto.Pets.h"
#include "shell/ui/Base.Lista.h"

#include <QVariant>

#include <functional>
#include <memory>

class TlstAuxiliar;

// The rights of the pet screens in the rights catalogue; the main window calls it once at start.
void RegistrarDireitosPets();

class TlstPets : public TbaseLista
{
    Q_OBJECT
public:
    explicit TlstPets(QWidget *parent = nullptr);

    TConector *fConector = ConexaoCompartilhada();
    const std::shared_ptr<TObjLst<TPetsDto>> &Lista() const { return fLista; }

    // How the search dialog is run: exec() unless a test answers it.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    void BtnAddClick();
    void BtnEditClick();
    void BtnDeleteClick();
    void BtnLocalizarClick();

protected:
    void FormCreate() override;

private:
    void CarregarPets();
    // Makes the row of that pet current, when the list holds it.
    void IrPara(const QVariant &aIdPet);
    // Opens the record (at most one) and gives it the list and the pet.
    void AbrirFicha(TPetsDto *aDto, std::unique_ptr<TPetsDto> aNovo);

    std::shared_ptr<TObjLst<TPetsDto>> fLista;
};
