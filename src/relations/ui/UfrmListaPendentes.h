// The pending top-ups of a day as the network reports them: "Atualizar" reads them, a click on
// a row's "Finalizar" cell steps its decision (none, confirm, cancel) and "OK" sends one
// confirmation or cancellation per marked row, then closes.
#pragma once

#include "shell/ui/UBaseForm.h"

#include <memory>

class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;
class TPendentesRecarga;
class TRVRecargaOnline;
class TfrmListaPendentes_Modelo;

class TfrmListaPendentes : public TBaseForm
{
    Q_OBJECT
public:
    TfrmListaPendentes();
    ~TfrmListaPendentes() override;

    // The column of the decision.
    static constexpr int ColunaFinalizar = 9;

    void btnAtualizarClick();
    void btnOKClick();
    // A click on a cell: on "Finalizar" of a row with a sale, steps its decision.
    void dbgPendentesCellClick(int linha, int coluna);

    TPendentesRecarga &ConsPendentes() const { return *m_pendentes; }

    QDateEdit *dtpDataConsulta = nullptr;
    QTableView *dbgPendentes = nullptr;
    QPushButton *btnAtualizar = nullptr;
    QPushButton *btnOK = nullptr;
    QLabel *imgConfirmar = nullptr;
    QLabel *imgCancelar = nullptr;

protected:
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    std::unique_ptr<TRVRecargaOnline> Recarga;
    std::unique_ptr<TPendentesRecarga> m_pendentes;
    TfrmListaPendentes_Modelo *m_modelo = nullptr;
};
