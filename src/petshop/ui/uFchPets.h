// The pet record: one pet's data, its owners and the chart of its vital signs over a period.
// It works on a copy of the pet it is given and writes the saved pet into the list's object
// (or appends a new one) only after the save committed; owners removed wait for "Salvar", so
// "Cancelar" leaves every link as it was.
#pragma once

#include "core/uBLO.h"
#include "core/uObjList.h"
#include "core/uReturnCustom.h"
#include "petshop/Dto.Pets.h"
#include "petshop/Dto.PetsProprietarios.h"
#include "shell/ui/Base.Ficha.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QPushButton;
class TComboBoxEx2;
class TDBGridEx;
class TDateEditEx;
class TEditEx;
class TGraficoSinaisVitais;
class TDataSet;
class TlstAuxiliar;

// The search dialog of the pet screens, maximised, over SQL lines whose "%%" marks take the typed
// text as a parameter, with the columns of aOcultar hidden: run by aExecutar when set (tests
// answer it there), else shown modally. When a row is chosen aEscolhido reads it from the
// dialog's query. aPreparar, when given, sets the dialog up further (its parameters) before it runs.
void PetsBuscar(QWidget *aDono, TConector &aConector, const QString &aTitulo, const QStringList &aSql,
                const std::function<int(TlstAuxiliar &)> &aExecutar, const std::function<void(TDataSet &)> &aEscolhido,
                const QStringList &aOcultar = {}, const std::function<void(TlstAuxiliar &)> &aPreparar = {});

// The customers' search: key, names, documents, address and contacts of every person flagged as
// customer, the typed text matched against them.
QStringList PetsSqlClientes();

// The pets' search, one row a pet with its owner (idPessoa, Dono); aDoCliente limits it to the
// owner bound as :idCliente.
QStringList PetsSqlPets(bool aDoCliente);

class TfchPets : public TbaseFicha
{
    Q_OBJECT
public:
    explicit TfchPets(QWidget *parent = nullptr);
    ~TfchPets() override;

    TConector *fConector = ConexaoCompartilhada();

    // Fills the window with aDto, a pet of aLista or, when it is not in aLista, a new pet that
    // the window takes over. Raises EParamError "Informe a Lista" or "Informe o Dto".
    void Execute(const std::shared_ptr<TObjLst<TPetsDto>> &aLista, TPetsDto *aDto);

    // The pet being edited (a copy of the list's object) and its owners as shown.
    TPetsDto *Dto() const { return fDto.get(); }
    TObjLst<TPetsProprietariosDto> *Proprietarios() const { return fListaProprietarios.get(); }
    TGraficoSinaisVitais *Grafico() const { return cxgSinais; }
    // Whether something was typed or an owner added or removed since the pet was shown.
    bool Alterada() const { return fDto && Editores() != m_mostrado; }
    // Before the window is put on another pet: true when nothing typed would be lost, or the
    // operator, with the window brought to the front, agrees to drop it.
    bool PodeDescartar(const QString &aTitulo);

    // How the search dialogs are run: exec() unless a test answers them.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    void btnAddProprietarioClick();
    void btnDeleteProprietarioClick();
    void BtnOkClick();
    void btnPrintClick();
    void dtpInicioPropertiesChange();

protected:
    void FormCreate() override;

private:
    void CarregarProprietarios();
    void CarregarSinaisVitais();
    // The person chosen in the search becomes an owner, unless it already is one.
    void AdicionarProprietario(const TDataSet &q, const QString &aTitulo);
    // The checks of "Salvar" in their order; on a refusal m_focoRecusa is the control to focus.
    TReturnBoolean ValidarFicha();
    // The pet as typed, on a copy of the pet being edited.
    std::unique_ptr<TPetsDto> PetDigitado() const;
    // What the editors and the owners' grid show, to tell a typed change from the pet as shown.
    QStringList Editores() const;

    TEditEx *edtId;
    TEditEx *edtNome;
    TEditEx *edtEspecie;
    TEditEx *edtRaca;
    TComboBoxEx2 *cbSexo;
    TEditEx *edtChip;
    TDateEditEx *edtNascimento;
    TDateEditEx *edtObito;
    TEditEx *edtPelagem;
    TDBGridEx *dbgProprietarios;
    QPushButton *btnAddProprietario;
    QPushButton *btnDeleteProprietario;
    TDateEditEx *dtpInicio;
    TDateEditEx *dtpFim;
    TGraficoSinaisVitais *cxgSinais;
    QPushButton *btnPrint;

    std::weak_ptr<TObjLst<TPetsDto>> fLista;
    std::unique_ptr<TPetsDto> fDto;
    bool m_novo = false;
    std::unique_ptr<TObjLst<TPetsProprietariosDto>> fListaProprietarios;
    // Stored owner links removed from the grid: deleted by the next "Salvar".
    std::unique_ptr<TObjLst<TPetsProprietariosDto>> m_excluidos;
    QWidget *m_focoRecusa = nullptr;
    QStringList m_mostrado;
};
