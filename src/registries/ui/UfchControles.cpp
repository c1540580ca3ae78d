/*
 * Lays out labelled controls in a four-column grid and ties a check box and a memo to data fields.
 * TGradeFicha keeps a running cell counter that its methods advance. In the two controls the
 * binding's notice calls Refresh, the user's change calls Picked or Write, and m_busy stops one
 * direction from setting off the other.
 */
#include "registries/ui/UfchControles.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TGradeFicha::TGradeFicha(QWidget *pai) : m_pai(pai), m_grade(new QGridLayout(pai))
{
    m_grade->setContentsMargins(4, 4, 4, 4);
    // Four columns of equal share: the fields spread over the record's width.
    for (int coluna = 0; coluna < 4; ++coluna) {
        m_grade->setColumnStretch(coluna, 1);
    }
}

QLabel *TGradeFicha::Add(const QString &caption, QWidget *controle, int span)
{
    span = qBound(1, span, 4);
    // A control that does not fit in the rest of the row starts the next one: at cell 3 with span
    // 2 the counter moves to 4.
    if (m_proximo % 4 + span > 4) {
        m_proximo += 4 - m_proximo % 4;
    }
    // Each row of fields takes two grid rows, caption above control: cell 5 gives caption row 2,
    // control row 3, column 1.
    const int linha = m_proximo / 4 * 2;
    const int coluna = m_proximo % 4;
    auto *rotulo = new QLabel(caption, m_pai);
    rotulo->setBuddy(controle);
    m_grade->addWidget(rotulo, linha, coluna, 1, span);
    m_grade->addWidget(controle, linha + 1, coluna, 1, span);
    m_proximo += span;
    return rotulo;
}

QWidget *TGradeFicha::ComBotao(QWidget *controle, QPushButton *botao)
{
    auto *w = new QWidget(m_pai);
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(controle, 1);
    h->addWidget(botao);
    return w;
}

void TGradeFicha::NovaLinha()
{
    // The outer % 4 keeps a counter already at a row start in place: 6 becomes 8, and 8 stays 8.
    m_proximo += (4 - m_proximo % 4) % 4;
}

void TGradeFicha::Esticar()
{
    // The row below the last fields takes the spare height, so call this after the last Add.
    m_grade->setRowStretch(m_proximo / 4 * 2 + 2, 1);
}

TDBCheckBoxEx::TDBCheckBoxEx(const QString &caption, const QVariant &marcado, const QVariant &desmarcado,
                             QWidget *parent)
    : QCheckBox(caption, parent), m_marcado(marcado), m_desmarcado(desmarcado)
{
    // clicked is not emitted by setChecked, so Refresh never writes to the field.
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
    // Compared as text, so a field holding 1 matches a mark of "1"; null shows unchecked.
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
        // Cleared first, or Refresh would return without restoring the box.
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
    // setPlainText resets the cursor and the undo history, so equal text is left alone.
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
