// The list screen of the older screens: a master query in a read-only grid; Adicionar (Insert)
// appends a row and Editar (F2, double click) puts the current one into edit, both opening the
// record screen on the same query; Apagar (Delete on the grid) asks and commits; Imprimir
// prints the grid's visible columns; Sair (Esc) closes and resets the query's SQL.
//
// How to derive:
//
//     class TlstMarcas : public TlstBase
//     {
//         Q_OBJECT
//     public:
//         TlstMarcas()
//         {
//             setWindowTitle(QStringLiteral("Marcas"));
//             SetZQMestre(DM1->zqMarcas);                 // an eight-line shared query
//             Ficha = TFormClass::Of<TfchMarcas>();
//         }
//     protected:
//         void FormShow() override { TlstBase::FormShow(); ZQMestre()->Open(); }
//     };
//
// Buscar shows only when the descendant connects BtnLocalizar's clicked signal in its constructor.
#pragma once

#include "core/UDataSet.h"
#include "shell/ui/UBaseForm.h"

class QPushButton;
class TDBGridEx;
class TDataSetModel;

class TlstBase : public TBaseForm
{
    Q_OBJECT
public:
    explicit TlstBase(QWidget *parent = nullptr);

    // The query the grid shows (the list's and its record screen's).
    void SetZQMestre(TDataSet *query);
    TDataSet *ZQMestre() const { return FZQMestre; }
    TFormClass Ficha;     // the record screen Adicionar and Editar open
    TFormClass Relatorio; // a report screen, for descendants
    QString coluna;       // for descendants

public slots:
    void BtnAddClick();
    void BtnEditClick();
    void BtnDeleteClick();
    void BtnOkClick();
    void BtnPrintClick();

protected:
    void FormCreate() override;
    void FormClose() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;
    // Opens Ficha through the child-window manager.
    void ChamaFicha();
    // Run by Imprimir before the grid becomes a report: a list that reads its rows a page at a
    // time reads the rest of what its filter gives here, so that the report, and every form the
    // preview saves it in, holds them all.
    virtual void LerTodasAsLinhas() {}

    TDBGridEx *cxGrid1;
    TDataSetModel *m_model;

private:
    TDataSet *FZQMestre = nullptr;
};
