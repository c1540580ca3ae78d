// The birthdays screen: the living pets, or the persons, whose birthday falls in a window of
// days of the year (yesterday to six days ahead when it opens), with the owner's contacts and
// address, and its printout. The list chosen last is remembered in the settings table.
#pragma once

#include "core/uBLO.h"
#include "core/uObjList.h"
#include "petshop/uAniversariantes.h"
#include "shell/ui/Base.Lista.h"

#include <memory>

class QCheckBox;
class QDateEdit;
class TRadioGroupEx;

class TfrmAniversariantes : public TbaseLista
{
    Q_OBJECT
public:
    explicit TfrmAniversariantes(QWidget *parent = nullptr);
    ~TfrmAniversariantes() override;

    TConector *fConector = ConexaoCompartilhada();
    TObjLst<TAniversarianteDto> *Aniversariantes() const { return fdmAniversariantes.get(); }
    // The title of the printout of the list shown.
    QString TituloImpressao() const { return m_tituloImpressao; }

    void Carregar();
    void ListarPets();
    void ListarClientes();
    void Imprimir();
    void cbExibirNaAberturaClick();

protected:
    void FormCreate() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    void Listar(TListaAniversariantes aLista);

    QDateEdit *dtwpInicio;
    QDateEdit *dtwpFim;
    TRadioGroupEx *rgLista;
    QCheckBox *cbExibirNaAbertura;
    std::unique_ptr<TObjLst<TAniversarianteDto>> fdmAniversariantes;
    QString m_tituloImpressao;
    bool bAlterar = false;
};
