// The master-detail screen of the newer screens, over data objects: the record number and the
// master's fields at the top (lgCabecalho), the detail grid below, and the buttons Imprimir,
// Buscar (shown only when handled), Adicionar (Insert), Apagar (Delete on the grid), Editar
// (F2, double click), Salvar (Enter) and Cancelar (Esc, closes). It holds no data logic: the
// descendant connects the buttons' clicked signals to its own handlers.
//
// How to derive:
//
//     class TfmdPlanoVacinacao : public TbaseMestreDetalhe
//     {
//         Q_OBJECT
//     public:
//         TfmdPlanoVacinacao()
//         {
//             setWindowTitle(QStringLiteral("Plano de Vacinação"));
//             AddCampo(QStringLiteral("Descrição"), edtDescricao = new TEditEx(lgCabecalho));
//             connect(BtnAdd, &QPushButton::clicked, this, &TfmdPlanoVacinacao::AdicionarItem);
//             connect(BtnOk, &QPushButton::clicked, this, &TfmdPlanoVacinacao::Salvar);
//         }
//         // Salvar (guarded with Guard("Salvar", ...)): ExecutarGravacao(fConector, post the
//         // master and the details through their table access, put them back as they were
//         // before, true), then Fechar() when it returns true; otherwise the screen stays with
//         // what was typed.
//     };
//
// Show the list's rows with ApplyLayout(cxGrid1, lista->FDMenTable()); edtNumReg shows the key.
#pragma once

#include "shell/ui/UBaseForm.h"

class QPushButton;
class TDBGridEx;
class TEditEx;

class TbaseMestreDetalhe : public TBaseForm
{
    Q_OBJECT
public:
    explicit TbaseMestreDetalhe(QWidget *parent = nullptr);

    TFormClass Ficha;     // for descendants
    TFormClass Relatorio; // for descendants
    int Bookmark = 0;     // for descendants

public slots:
    void BtnCancelClick();

protected:
    void FormCreate() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

    QWidget *lgCabecalho; // the record number and the master's fields (AddCampo)
    TEditEx *edtNumReg;
    TDBGridEx *cxGrid1;
};
