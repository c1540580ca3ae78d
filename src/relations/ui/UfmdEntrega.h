// "Ficha da entrega": one delivery on the shared deliveries dataset, its dates, responsible,
// receiver, packages, refusal reason and state typed by hand, and its items below, each edited
// in the item record.
#pragma once

#include "shell/ui/UfchMestreDetalhe.h"

#include <functional>

class QComboBox;
class TDBDateEditEx;
class TDBEditEx;
class TlstAuxiliar;

class TfmdEntrega : public TfmdMestreDetalhe
{
    Q_OBJECT
public:
    TfmdEntrega();

    // How the item search is run: exec() unless a test answers.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    void BtnLocalizarClick();

    TDBEditEx *edtGeracao = nullptr;
    TDBEditEx *edtIdVenda = nullptr;
    TDBDateEditEx *edtDtSaida = nullptr;
    TDBEditEx *edtHrSaida = nullptr;
    TDBEditEx *edtQtdeVolumes = nullptr;
    QComboBox *cbSituacao = nullptr;
    QComboBox *cbResponsavel = nullptr;
    TDBDateEditEx *edtDtEntrega = nullptr;
    TDBEditEx *edtHrEntrega = nullptr;
    TDBEditEx *edtRespRecebimento = nullptr;
    TDBEditEx *edtMotivoRecusa = nullptr;

protected:
    void FormShow() override;

private:
    // The combos' choices written into the delivery's row, as Salvar takes them.
    void gravarEscolha(const QString &campo, const QVariant &valor);
    bool m_carregando = false;
};
