#include "core/ui/DBEditEx.h"

#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "core/IFieldBinding.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QToolTip>

#include <memory>

namespace {

// Decimal places of a bound as it would be written out.
int DBEditEx_DecimalsOf(double value)
{
    const QString t = QString::number(value, 'g', 15);
    const int dot = t.indexOf(QLatin1Char('.'));
    return (dot < 0 || t.contains(QLatin1Char('e'))) ? 0 : int(t.size() - dot - 1);
}

// Cuts (does not round) the decimal text of a bound.
double DBEditEx_Cut(double value, int decimals)
{
    const QString t = QString::number(value, 'g', 15);
    const int dot = t.indexOf(QLatin1Char('.'));
    if (dot < 0 || t.contains(QLatin1Char('e'))) {
        return value;
    }
    bool ok = false;
    const double cut = t.left(decimals == 0 ? dot : dot + 1 + decimals).toDouble(&ok);
    if (!ok) {
        throw Exception(QStringLiteral("'%1' não é um número").arg(t));
    }
    return cut;
}

} // namespace

TDBEditEx::TDBEditEx(QWidget *parent) : TTextEditBaseEx(parent)
{
    EditEx_MakeUpperCase(this);
}

void TDBEditEx::SetField(std::shared_ptr<IFieldBinding> field)
{
    m_field.Attach(std::move(field), [this] { Refresh(); });
    Refresh();
}

bool TDBEditEx::IsNumeric() const
{
    return m_field && m_field->isNumeric();
}

void TDBEditEx::Refresh()
{
    if (m_writing) {
        return;
    }
    if (!m_field) {
        clear();
        return;
    }
    // A text edit takes what its column holds, neither more nor less (an input mask keeps its own).
    const int tamanho = IsNumeric() ? 0 : m_field->maxLength();
    if (tamanho > 0 && maxLength() != tamanho) {
        setMaxLength(tamanho);
    }
    const QVariant v = m_field->value();
    // Dates show in the Brazilian form whatever the machine's locale; the kind is known from the
    // value's type even when it is null, so a typed date goes back as a date.
    m_tipoData = v.typeId() == QMetaType::QDate       ? TipoData::Data
                 : v.typeId() == QMetaType::QDateTime ? TipoData::DataHora
                                                      : TipoData::Nenhum;
    bool decimal = false;
    if (IsNumeric() && v.typeId() == QMetaType::QString) {
        // An exact decimal arrives as its text ("39.9"): it shows as any amount does ("39,90").
        v.toString().toDouble(&decimal);
    }
    if (v.isNull() || !v.isValid()) {
        setText(QString());
    } else if (m_tipoData == TipoData::Data) {
        setText(Datas::IsZeroDate(v.toDate()) ? QString() : Datas::ToBR(v.toDate()));
    } else if (m_tipoData == TipoData::DataHora) {
        setText(Datas::IsZeroDateTime(v.toDateTime()) ? QString() : Datas::ToBRDateTime(v.toDateTime()));
    } else if (IsNumeric() && (v.typeId() == QMetaType::Double || decimal)) {
        setText(EditEx_FormatNumber(v.toString().toDouble(), FDecimais));
    } else {
        setText(v.toString());
    }
    m_textoMostrado = text();
    ApplyReadOnly();
}

void TDBEditEx::SetReadOnlyEx(bool readOnly)
{
    m_readOnlyTela = readOnly;
    ApplyReadOnly();
}

void TDBEditEx::ApplyReadOnly()
{
    const bool efetivo = m_readOnlyTela || (m_field && m_field->isReadOnly());
    if (efetivo != isReadOnly()) {
        m_applyingReadOnly = true;
        TTextEditBaseEx::SetReadOnlyEx(efetivo);
        m_applyingReadOnly = false;
    }
}

void TDBEditEx::changeEvent(QEvent *event)
{
    // A change made by the line edit's own setReadOnly (or through the base class) is the
    // screen's: remember it, or the next refresh would undo it, and show it in the usual colour.
    if (event->type() == QEvent::ReadOnlyChange && !m_applyingReadOnly) {
        m_readOnlyTela = isReadOnly();
        PaintBackground(isReadOnly() ? FColorReadOnly : FColorOriginal);
    }
    TTextEditBaseEx::changeEvent(event);
}

void TDBEditEx::SetDecimais(int decimais)
{
    FDecimais = qMax(0, decimais);
    try {
        FMinValue = DBEditEx_Cut(FMinValue, FDecimais);
        FMaxValue = DBEditEx_Cut(FMaxValue, FDecimais);
    } catch (const std::exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("Truncamento: "), QString::fromUtf8(e.what()));
    }
}

void TDBEditEx::SetMinValue(double value)
{
    FMinValue = value;
    FDecimais = qMax(FDecimais, DBEditEx_DecimalsOf(value));
}

void TDBEditEx::SetMaxValue(double value)
{
    FMaxValue = value;
    FDecimais = qMax(FDecimais, DBEditEx_DecimalsOf(value));
}

void TDBEditEx::keyPressEvent(QKeyEvent *event)
{
    if (IsNumeric()) {
        // Positive ranges take no sign.
        const bool minusAllowed = !(FMinValue >= 0 && FMaxValue > 0);
        bool refused = NumericKeyRefused(event, FDecimais, minusAllowed);
        const bool typesSomething = !event->text().isEmpty() && event->text().at(0).isPrint();
        const bool ctrl = event->modifiers() & Qt::ControlModifier;
        if (!refused && FDecimais > 0 && (typesSomething || ctrl) && !(ctrl && event->key() == Qt::Key_C)) {
            // All decimals typed: only a whole selection can be overwritten.
            const int comma = text().indexOf(QLatin1Char(','));
            const bool full = comma >= 0 && text().size() - comma - 1 == FDecimais;
            const bool allSelected = !text().isEmpty() && selectedText() == text();
            refused = full && !allSelected;
        }
        if (refused) {
            event->accept();
            return;
        }
    }
    TTextEditBaseEx::keyPressEvent(event);
}

bool TDBEditEx::CheckBound(bool upper)
{
    const double v = EditEx_ParseNumber(text());
    const double bound = upper ? FMaxValue : FMinValue;
    if (upper ? !(v > FMaxValue) : !(v < FMinValue)) {
        return false;
    }
    const QString boundText = EditEx_FormatNumber(bound, FDecimais);
    setText(boundText);
    ShowBalloon((upper ? QStringLiteral("O Valor não pode ser superior a ")
                       : QStringLiteral("O Valor não pode ser inferior a ")) +
                boundText);
    WriteToField();
    selectAll();
    return true;
}

void TDBEditEx::keyReleaseEvent(QKeyEvent *event)
{
    TTextEditBaseEx::keyReleaseEvent(event);
    // The lower bound waits for the control to be left: while "1" is typed on the way to "15"
    // a minimum of 5 must not replace it.
    if (IsNumeric() && !text().isEmpty() && (FMinValue != 0 || FMaxValue != 0)) {
        CheckBound(true);
    }
}

void TDBEditEx::LeavingControl()
{
    if (IsNumeric() && !text().isEmpty() && (FMinValue != 0 || FMaxValue != 0)) {
        if (!CheckBound(true)) {
            CheckBound(false);
        }
    }
    // The control is the field's only writer, so an emptied text must reach the field too:
    // otherwise clearing a field and leaving it would silently keep the old value.
    WriteToField();
}

void TDBEditEx::WriteToField()
{
    if (!m_field || !m_field->isEditing()) {
        return;
    }
    m_writing = true;
    try {
        if (m_tipoData != TipoData::Nenhum && text() == m_textoMostrado) {
            // A date left as shown keeps its stored value (seconds and all).
        } else if (text().trimmed().isEmpty()) {
            m_field->setValue(QVariant());
        } else if (m_tipoData == TipoData::Data && Datas::FromBR(text()).isValid()) {
            m_field->setValue(Datas::FromBR(text()));
        } else if (m_tipoData == TipoData::DataHora && Datas::FromBRDateTime(text()).isValid()) {
            m_field->setValue(Datas::FromBRDateTime(text()));
        } else if (m_tipoData == TipoData::DataHora && Datas::FromBR(text()).isValid()) {
            m_field->setValue(QDateTime(Datas::FromBR(text()), QTime(0, 0)));
        } else if (IsNumeric()) {
            m_field->setValue(EditEx_ParseNumber(text()));
        } else {
            m_field->setValue(text());
        }
    } catch (...) {
        // A field that refuses the text keeps its value; the record's own checks report it.
    }
    m_writing = false;
}

void TDBEditEx::ShowBalloon(const QString &message)
{
    m_lastBalloon = message;
    QApplication::beep();
    const QPoint at = mapToGlobal(QPoint(width() / 2, height()));
    QToolTip::showText(at, QStringLiteral("<b>Alerta</b><br>") + message.toHtmlEscaped(), this, QRect(), 2000);
}

void LigarMemoAoCampo(QPlainTextEdit *memo, TDataSet *q, const QString &campo)
{
    if (!q) {
        return;
    }
    auto escrevendo = std::make_shared<bool>(false);
    auto carregar = [memo, q, campo, escrevendo] {
        if (*escrevendo) {
            return;
        }
        const TField *f = q->Active() ? q->FindField(campo) : nullptr;
        const QString texto = f ? f->AsString() : QString();
        if (memo->toPlainText() != texto) {
            const QSignalBlocker bloqueio(memo);
            memo->setPlainText(texto);
        }
    };
    QObject::connect(q, &TDataSet::RecordChanged, memo, carregar);
    QObject::connect(q, &TDataSet::DataReset, memo, carregar);
    QObject::connect(q, &TDataSet::StateChanged, memo, carregar);
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, q, campo, escrevendo] {
        TField *f = q->Active() && !q->IsEmpty() ? q->FindField(campo) : nullptr;
        if (!f || memo->isReadOnly() || f->AsString() == memo->toPlainText()) {
            return;
        }
        *escrevendo = true;
        try {
            if (q->State() == TDataSetState::dsBrowse) {
                q->Edit();
            }
            q->FieldByName(campo)->SetValue(memo->toPlainText());
        } catch (const Exception &e) {
            ShowMessageBox(e.message(), memo->window()->windowTitle(), MsgFlags::Error);
        }
        *escrevendo = false;
    });
    carregar();
}
