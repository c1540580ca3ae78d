#include "registries/ui/UfchControles.h"

TDBCheckBoxEx::TDBCheckBoxEx(const QString &caption, const QVariant &marcado, const QVariant &desmarcado,
                             QWidget *parent)
    : QCheckBox(caption, parent), m_marcado(marcado), m_desmarcado(desmarcado)
{
    connect(this, &QCheckBox::clicked, this, &TDBCheckBoxEx::Picked);
}

void TDBCheckBoxEx::SetField(std::shared_ptr<IFieldBinding> field)
{
    m_field.Attach(std::move(field), [this] { Refresh(); });
    Refresh();
}

void TDBCheckBoxEx::Refresh()
{
    if (m_busy) {
        return;
    }
    const QVariant v = m_field ? m_field->value() : QVariant();
    setChecked(!v.isNull() && v.toString() == m_marcado.toString());
    setEnabled(!m_bloqueado && !(m_field && m_field->isReadOnly()));
}

void TDBCheckBoxEx::SetBloqueado(bool bloqueado)
{
    m_bloqueado = bloqueado;
    setEnabled(!m_bloqueado && !(m_field && m_field->isReadOnly()));
}

void TDBCheckBoxEx::Picked(bool checked)
{
    if (!m_field) {
        return;
    }
    if (!m_field->isEditing() || m_field->isReadOnly()) {
        Refresh(); // without an edit the box keeps showing the field
        return;
    }
    m_busy = true;
    try {
        m_field->setValue(checked ? m_marcado : m_desmarcado);
    } catch (...) {
        m_busy = false;
        Refresh();
        return;
    }
    m_busy = false;
    emit Alterado();
}

TDBMemoEx::TDBMemoEx(QWidget *parent) : QPlainTextEdit(parent)
{
    connect(this, &QPlainTextEdit::textChanged, this, &TDBMemoEx::Write);
}

void TDBMemoEx::SetField(std::shared_ptr<IFieldBinding> field)
{
    m_field.Attach(std::move(field), [this] { Refresh(); });
    Refresh();
}

void TDBMemoEx::Refresh()
{
    if (m_busy) {
        return;
    }
    const QString texto = m_field ? m_field->value().toString() : QString();
    if (toPlainText() != texto) {
        m_busy = true;
        setPlainText(texto);
        m_busy = false;
    }
    setReadOnly(!m_field || m_field->isReadOnly());
}

void TDBMemoEx::Write()
{
    if (m_busy || !m_field || !m_field->isEditing() || m_field->isReadOnly()) {
        return;
    }
    m_busy = true;
    try {
        m_field->setValue(toPlainText());
    } catch (...) {
        // A field that refuses the text keeps its value.
    }
    m_busy = false;
}
