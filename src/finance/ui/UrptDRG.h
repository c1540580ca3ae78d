// The print of a result statement: the statement's lines in a fixed-width font, so that the
// padded columns stay aligned, under the title and the period line the caller sets.
#pragma once

#include "shell/ui/UrptSimples.h"

#include <QStringList>

class TrptDRG : public TrptSimples
{
    Q_OBJECT
public:
    explicit TrptDRG(QWidget *parent = nullptr);

    QString QRLabel2 = QStringLiteral("Demonstrativo de Resultados Gerencial");
    QString QRLabelFiltro;
    QStringList QRMemo;

    // Lays the lines out and shows the preview (modal: the caller releases the form after).
    void BtnPrintClick() override;
};
