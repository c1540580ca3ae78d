// The record screen of the older screens: edits the current row of a master query through
// data-aware controls bound to it; Salvar (Enter) posts and commits, Cancelar (Esc) cancels.
//
// How to derive (a list opens it after putting the shared query into append or edit):
//
//     class TfchMarcas : public TfchBase
//     {
//         Q_OBJECT
//     public:
//         TfchMarcas()
//         {
//             setWindowTitle(QStringLiteral("Marca"));
//             SetZQMestre(DM1->zqMarcas, QStringLiteral("idMarca"));      // before anything else
//             AddDBEdit(QStringLiteral("edtDescricao"), QStringLiteral("Descrição"), QStringLiteral("descricao"));
//         }
//     };
//
// Own checks go into the query's BeforePost (raise to refuse) or into Required fields, which
// ValidateAndPost reports. Set AutoCommit false where the caller commits; ContinuarFicha false
// where "Deseja inserir outro registro?" must not be asked; Relatorio to show Imprimir.
#pragma once

#include "core/UDataSet.h"
#include "shell/ui/UBaseForm.h"

class TDBEditEx;

class TfchBase : public TBaseForm
{
    Q_OBJECT
public:
    explicit TfchBase(QWidget *parent = nullptr);

    // The master query and its key field (shown in DBENumReg); State becomes its state now.
    void SetZQMestre(TDataSet *query, const QString &keyField);
    TDataSet *ZQMestre() const { return FZQMestre; }
    // The state the master query had when the screen was given it (browse, edit or insert).
    TDataSetState State = TDataSetState::dsBrowse;
    bool ContinuarFicha = true; // after saving a new row, offer to insert another
    bool AutoCommit = true;     // commit the master's connection after a successful save
    TFormClass Relatorio;       // the record's report screen; Imprimir shows only when set

    // A data-aware edit bound to a field of the master query, added to the field area.
    TDBEditEx *AddDBEdit(const QString &name, const QString &caption, const QString &field, int span = 1);

public slots:
    void BtnOkClick();
    void BtnCancelClick();

protected:
    void FormCreate() override;
    void FormClose() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;
    // What a descendant writes together with the row (a record with its own rows elsewhere):
    // run inside the same write as the row's post, just before it; false (after its own
    // message) refuses the save. When the write is undone (this, the post or the commit
    // failed) the rows go back too and DesfazerJunto puts the descendant's objects back.
    virtual bool PostarJunto() { return true; }
    virtual void DesfazerJunto() {}

    TDBEditEx *DBENumReg;
    QWidget *Campos; // where the descendant's controls go (AddCampo, AddDBEdit)

private:
    TDataSet *FZQMestre = nullptr;
};

// A query a screen may change: set and not read-only.
bool Atualizavel(const TDataSet *query);
// An error met while closing: a text with "CLOSE" in it is a dataset closed under the screen.
bool ErroDeFechamento(const QString &message);
