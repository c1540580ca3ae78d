// The list of consultations ("Lista de consultas"): the consultations of a period by status and
// optionally of one pet, the way in to the consultation record for new and stored consultations,
// and the deletion of a consultation of an open sale.
#pragma once

#include "clinic/Dto.Consultas.h"
#include "core/uObjList.h"
#include "shell/ui/Base.Lista.h"

#include <QDate>
#include <functional>
#include <memory>

class TButtonEditEx;
class TComboBoxEx2;
class TDateEditEx;
class TlstAuxiliar;

// The search of pets with one owner each and the row "[0] Sem" first, the typed text its parameter.
QStringList SqlBuscaPets();

// The rights of the list's buttons, in the group "Consultas".
void RegistrarDireitosLstConsultas();

class TlstConsultas : public TbaseLista
{
    Q_OBJECT
public:
    using TConsulta = DtoConsultas::TConsultasDto;

    explicit TlstConsultas(QWidget *parent = nullptr);
    ~TlstConsultas() override;

    TConector *fConector = ConexaoCompartilhada();

    // Today for the starting period; the machine's unless a test sets it.
    static inline std::function<QDate()> Hoje;
    // How the pet search is run: exec() unless a test answers it.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    TObjLst<TConsulta> *Lista() const { return fLista.get(); }

    void CarregarConsultas();
    void BtnAddClick();
    void BtnEditClick();
    void BtnDeleteClick();
    void edtPetPropertiesButtonClick();

    TDateEditEx *edtDtInicio;
    TDateEditEx *edtDtFim;
    TComboBoxEx2 *cbStatus;
    TButtonEditEx *edtPet;

private:
    // The record screen on a copy of aDto; its save reloads the list.
    void AbrirConsulta(const TConsulta &aDto);
    // After a save: the list read again, the saved consultation (by its key) the current row.
    void ConsultaGravada(qint64 aIdVendaItem);

    std::unique_ptr<TObjLst<TConsulta>> fLista;
};
