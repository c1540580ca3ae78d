#include "core/ui/PaginasGrade.h"

#include "core/UDataSet.h"

#include <QAbstractItemView>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

void TPaginasGrade::Ligar(QAbstractItemView *grade, std::function<bool()> mais, std::function<void()> pedir)
{
    if (m_grade) {
        disconnect(m_grade->verticalScrollBar(), nullptr, this, nullptr);
    }
    m_grade = grade;
    m_mais = std::move(mais);
    m_pedir = std::move(pedir);
    if (m_grade) {
        connect(m_grade->verticalScrollBar(), &QScrollBar::valueChanged, this, &TPaginasGrade::rolagem);
    }
}

bool TPaginasGrade::noFim() const
{
    const QScrollBar *barra = m_grade ? m_grade->verticalScrollBar() : nullptr;
    return barra && barra->maximum() > 0 && barra->value() >= barra->maximum();
}

void TPaginasGrade::rolagem(int valor)
{
    Q_UNUSED(valor);
    if (m_lendo || !m_mais || !m_mais() || !noFim()) {
        return;
    }
    // Once the scroll that reached the end has been handled, and only while the grid is still there.
    QTimer::singleShot(0, this, [this] {
        if (!m_lendo && noFim() && m_pedir) {
            m_pedir();
        }
    });
}

bool TPaginasGrade::Ler(TDataSet &q, const std::function<void()> &reler)
{
    if (m_lendo || !m_grade) {
        return false;
    }
    m_lendo = true;
    struct Fim
    {
        bool &flag;
        ~Fim() { flag = false; }
    } fim{m_lendo};
    const int recNo = q.RecNo();
    const int antes = q.RecordCount();
    QScrollBar *barra = m_grade->verticalScrollBar();
    const int valor = barra->value();
    const int coluna = std::max(0, m_grade->currentIndex().column());
    reler();
    if (recNo >= 1 && recNo <= q.RecordCount()) {
        q.SetRecNo(recNo);
        if (m_grade->model()) {
            m_grade->setCurrentIndex(m_grade->model()->index(recNo - 1, coluna));
        }
    }
    barra->setValue(valor);
    return q.RecordCount() > antes;
}
