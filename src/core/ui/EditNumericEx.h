// The program's amount edit: numbers only, with the shared colours, ReadOnlyEx, OldText and
// Alterado; the whole value selected on focus (not on click).
#pragma once

#include "core/ui/EditEx.h"

class TEditNumericEx : public TTextEditBaseEx
{
    Q_OBJECT
public:
    explicit TEditNumericEx(QWidget *parent = nullptr);

    double Value() const;
    void SetValue(double value);
    int Decimais() const { return m_decimais; }
    void SetDecimais(int decimais) { m_decimais = qMax(0, decimais); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool SelectsAllOnClick() const override { return false; }

private:
    int m_decimais = 2;
};
