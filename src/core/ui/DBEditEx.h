// The program's data-aware text edit, bound to one field through IFieldBinding: upper case, the
// shared colours and, for numeric fields, decimals, bounds, a key filter and a range check that
// says what it corrected in a balloon.
#pragma once

#include "core/ui/EditEx.h"

#include "core/IFieldBinding.h"

#include <memory>

class TDBEditEx : public TTextEditBaseEx
{
    Q_OBJECT
public:
    explicit TDBEditEx(QWidget *parent = nullptr);

    void SetField(std::shared_ptr<IFieldBinding> field);
    IFieldBinding *Field() const { return m_field.get(); }

    int Decimais() const { return FDecimais; }
    void SetDecimais(int decimais); // also cuts MinValue and MaxValue to that many decimals
    double MinValue() const { return FMinValue; }
    void SetMinValue(double value); // more decimals than Decimais raise Decimais
    double MaxValue() const { return FMaxValue; }
    void SetMaxValue(double value);

    // The last balloon shown ("O Valor não pode ser superior a 100,00"), for screens and tests.
    QString LastBalloon() const { return m_lastBalloon; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool SelectsAllOnFocus() const override { return IsNumeric(); }
    bool SelectsAllOnClick() const override { return IsNumeric(); }
    void LeavingControl() override;

private:
    bool IsNumeric() const;
    void Refresh();
    void WriteToField();
    void ShowBalloon(const QString &message);
    // Replaces the text by a bound and tells why; false when the value was inside.
    bool CheckBound(bool upper);

    TFieldLink m_field;
    bool m_writing = false;
    int FDecimais = 2;
    double FMinValue = 0;
    double FMaxValue = 0;
    QString m_lastBalloon;
};
