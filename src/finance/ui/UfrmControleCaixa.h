// The operator's registers with their last session, opened and closed here through the register
// controller without the counter's full closing (no count, no withdrawal, no printing). A
// session's state is read from who opened it and when it was closed, never from the names shown.
#pragma once

#include "shell/ui/UBaseForm.h"

#include <memory>

class QAction;
class QMenu;
class QPushButton;
class TDBGridEx;
class TDataSet;
class TDataSetModel;

class TfrmControleCaixa : public TBaseForm
{
    Q_OBJECT
public:
    TfrmControleCaixa();
    ~TfrmControleCaixa() override;

    enum class TEstadoCaixa { NaoAberto, Aberto, Fechado };
    // The state of the grid's current row (NaoAberto when there is none).
    TEstadoCaixa Estado() const;

    void btnAbrirClick();
    void btnFecharClick();
    void BtnOkClick();
    // Reads the registers again, keeping the current one.
    void Atualizar();

    TDataSet *zrqControleCaixa = nullptr;
    TDBGridEx *cxGrid1 = nullptr;
    QPushButton *btnAbrir = nullptr;
    QPushButton *btnFechar = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Abrircaixa1 = nullptr;
    QAction *Fecharcaixa1 = nullptr;

protected:
    void FormCreate() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    // The current row's register and description; false when the grid has no row.
    bool Atual(int &idCaixa, QString &descricao) const;

    TDataSetModel *m_model = nullptr;
};
