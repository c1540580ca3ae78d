// The program's data-aware text edit, bound to one field through IFieldBinding: upper case, the
// shared colours, dates as dd/MM/yyyy (dd/MM/yyyy HH:mm:ss with a time) and, for numeric fields,
// decimals, bounds, a key filter and a range check that says what it corrected in a balloon. Read-only is the screen's
// choice or the field's flag: a screen that locks the edit keeps it locked across record moves and refreshes.
#pragma once

#include "core/ui/EditEx.h"

#include "core/IFieldBinding.h"

#include <memory>

class QPlainTextEdit;
class QString;
class TDataSet;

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

    // The screen's choice; the edit is read-only when it or the field says so. A plain
    // setReadOnly of the line edit counts as the screen's choice too.
    void SetReadOnlyEx(bool readOnly);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool SelectsAllOnFocus() const override { return IsNumeric(); }
    bool SelectsAllOnClick() const override { return IsNumeric(); }
    void LeavingControl() override;
    void changeEvent(QEvent *event) override;

private:
    bool IsNumeric() const;
    void Refresh();
    void ApplyReadOnly();
    void WriteToField();
    void ShowBalloon(const QString &message);
    // Replaces the text by a bound and tells why; false when the value was inside.
    bool CheckBound(bool upper);

    enum class TipoData { Nenhum, Data, DataHora };

    TFieldLink m_field;
    TipoData m_tipoData = TipoData::Nenhum; // what the field's value was at the last refresh
    QString m_textoMostrado;                // the text that refresh showed
    bool m_writing = false;
    bool m_readOnlyTela = false; // what the screen chose
    bool m_applyingReadOnly = false;
    int FDecimais = 2;
    double FMinValue = 0;
    double FMaxValue = 0;
    QString m_lastBalloon;
};

// A memo bound to a text column of the dataset: it shows the current row's text and writes
// what is typed back (the row goes into edit when it was only browsed).
void LigarMemoAoCampo(QPlainTextEdit *memo, TDataSet *q, const QString &campo);
