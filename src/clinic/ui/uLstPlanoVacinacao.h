// The list of the vaccination plans ("Lista do plano de vacinação"): read once when the screen is
// made, the way in to the plan screen for new and stored plans, and the deletion of a plan with
// its vaccines.
#pragma once

#include "clinic/Dto.PlanosVacinacao.h"
#include "core/uBLO.h"
#include "core/uObjList.h"
#include "shell/ui/Base.Lista.h"

#include <memory>

// The rights of the three plan screens' buttons, group "Plano de Vacinação"; the program's start
// calls it with the other screens' registrations.
void RegistrarDireitosPlanoVacinacao();

class TlstPlanoVacinacao : public TbaseLista
{
    Q_OBJECT
public:
    using TPlano = DtoPlanosVacinacao::TPlanosVacinacaoDto;
    using TListaPlanos = TObjLst<TPlano>;

    explicit TlstPlanoVacinacao(QWidget *parent = nullptr);

    TConector *fConector = ConexaoCompartilhada();
    TListaPlanos *Lista() const { return fLista.get(); }

    void BtnAddClick();
    void BtnEditClick();
    void BtnDeleteClick();

private:
    void CarregarPlanos();
    void AbrirPlano(TPlano *aPlano);

    // Shared with the plan screen, which holds it weakly: a plan saved there joins it, or shows its
    // new values in it, only while this screen is open.
    std::shared_ptr<TListaPlanos> fLista;
};
