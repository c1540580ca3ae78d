// The list of the exam catalogue ("Lista de Exames"): filtered by type and by the two flags, the
// way in to the exam record for new and stored exams, and the deletion of an exam with its items.
#pragma once

#include "clinic/Dto.Exames.h"
#include "core/uBLO.h"
#include "core/uObjList.h"
#include "shell/ui/Base.Lista.h"

#include <memory>

class QCheckBox;
class TComboBoxEx2;

// The rights of the three exam screens' buttons, group "Exames"; the program's start calls it
// with the other screens' registrations.
void RegistrarDireitosExames();

class TlstExames : public TbaseLista
{
    Q_OBJECT
public:
    using TExame = DtoExames::TExamesDto;
    using TListaExames = TObjLst<TExame>;

    explicit TlstExames(QWidget *parent = nullptr);

    TConector *fConector = ConexaoCompartilhada();
    TListaExames *Lista() const { return fLista.get(); }

    void CarregarExames();
    void BtnAddClick();
    void BtnEditClick();
    void BtnDeleteClick();

    TComboBoxEx2 *cbTipoExame;
    QCheckBox *cbLaudar;
    QCheckBox *cbExameRapido;

private:
    void AbrirExame(TExame *aExame);

    // Shared with the exam record, which holds it weakly.
    std::shared_ptr<TListaExames> fLista;
    bool m_pronto = false;
};
