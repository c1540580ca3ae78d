// The list of service tickets ("Lista de RAPs") of a period and status: the way in to the ticket
// screen for new and stored tickets, their deletion while open and without a posted deposit, and
// their printouts.
#pragma once

#include "core/uBLO.h"
#include "core/uObjList.h"
#include "petshop/Dto.Vendas.h"
#include "shell/ui/Base.Lista.h"

#include <memory>

class QPushButton;
class TComboBoxEx2;
class TDateEditEx;

class TlstRap : public TbaseLista
{
    Q_OBJECT
public:
    using TListaRap = TObjLst<DtoVendas::TVendasDto>;

    explicit TlstRap(QWidget *parent = nullptr);

    TConector *fConector = ConexaoCompartilhada();
    // The tickets shown (a ticket screen opened from here edits a copy and finds its row again by
    // key after a save).
    TListaRap *Lista() const { return fLista.get(); }

    void Carregar();
    void BtnAddClick();
    void BtnEditClick();
    void BtnDeleteClick();
    void BtnPrintClick();
    void btnComprovanteEntregaClick();

    TDateEditEx *edtDtInicio;
    TDateEditEx *edtDtFim;
    TComboBoxEx2 *cbStatus;
    QPushButton *btnComprovanteEntrega;

private:
    void AbrirFicha(const DtoVendas::TVendasDto &aDto);
    // After a save on the ticket screen: the rows read again, the saved ticket's selected.
    void RapGravado(qint64 aIdVenda);
    void Imprimir(bool aComprovante);

    std::shared_ptr<TListaRap> fLista;
    bool m_pronto = false;
};
