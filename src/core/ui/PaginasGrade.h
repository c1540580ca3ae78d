// The pages of a grid whose rows are read a page at a time: the next page is asked for once the
// scroll that reached the grid's last row has been handled, and rows read again keep the grid's
// current row, its column and its scroll.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractItemView;
class TDataSet;

class TPaginasGrade : public QObject
{
    Q_OBJECT
public:
    // Watches the grid's vertical scroll bar: at its end, while `mais` says rows past the ones read
    // may exist, `pedir` is called (the owner reads the next page through its error guard). A
    // member of its owner, so that it stops watching before the owner's widgets go.
    void Ligar(QAbstractItemView *grade, std::function<bool()> mais, std::function<void()> pedir);
    // Runs `reler` (which opens `q` again with more rows) once at a time, the current row and
    // the scroll kept; false while a read is running or when no row came.
    bool Ler(TDataSet &q, const std::function<void()> &reler);
    bool Lendo() const { return m_lendo; }

private:
    void rolagem(int valor);
    bool noFim() const;

    QPointer<QAbstractItemView> m_grade;
    std::function<bool()> m_mais;
    std::function<void()> m_pedir;
    bool m_lendo = false;
};
