// The natures of operation of the fiscal documents, with the observation a note of that nature
// carries: their list and record screen over the shared dataset; the record screen places a
// field placeholder where the observation's caret was.
#pragma once

#include "core/IFieldBinding.h"
#include "registries/ui/UCatalogos.h"

class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;

class TlstNaturezaOperacao : public TlstCatalogo
{
    Q_OBJECT
public:
    TlstNaturezaOperacao();
};

class TfchNaturezaOperacao : public TfchCatalogo
{
    Q_OBJECT
public:
    TfchNaturezaOperacao();

    // Where the observation's caret was when the memo lost the focus, both from 0; before the
    // memo had the focus, the second line's second column.
    int Linha = 1;
    int Coluna = 1;
    // Puts the text into the observation at the remembered place (a line past the last one
    // means the end of the text, a column past the line's end the end of that line).
    void InserirCampo(const QString &texto);
    void lstCamposDblClick(QListWidgetItem *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void mostrarObs();
    void gravarObs();
    QListWidget *lstCampos;
    QPlainTextEdit *memObs;
    TFieldLink m_obs;
    bool m_gravandoObs = false;
};
