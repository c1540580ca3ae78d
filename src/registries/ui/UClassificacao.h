// The customer classifications, each with the colours a classified customer is shown in: their
// list (rows in their text colour) and record screen over the shared dataset.
#pragma once

#include "registries/ui/UCatalogos.h"

#include <functional>

class QLabel;

class TlstClassificacao : public TlstCatalogo
{
    Q_OBJECT
public:
    TlstClassificacao();
    // The text colour of a row of the list; invalid (the normal style) when its key or its
    // colour is empty.
    QColor CorDaLinha(int row) const;
};

class TfchClassificacao : public TfchCatalogo
{
    Q_OBJECT
public:
    TfchClassificacao();
    // The colour dialog: the chosen colour, an invalid one when it was cancelled. Tests answer it.
    static inline std::function<QColor(const QColor &atual, QWidget *pai)> EscolherCor;

    QColor CorLetra() const { return m_corLetra; }
    QColor CorRealce() const { return m_corRealce; }
    void BtnCorFonteClick();
    void BtnCorRealceClick();

protected:
    bool Validar() override;

private:
    void mostrarCores();
    QLabel *lblTeste;
    QColor m_corLetra;
    QColor m_corRealce;
};
