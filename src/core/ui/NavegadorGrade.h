// The record buttons under a grid: first, prior, next, last, delete, edit, post and cancel, over
// any item view whose model removes rows; no insert. Post and cancel act on the cell being edited.
#pragma once

#include <QPointer>
#include <QWidget>

class QAbstractItemView;
class QPushButton;

class TNavegadorGrade : public QWidget
{
    Q_OBJECT
public:
    explicit TNavegadorGrade(QWidget *parent = nullptr);

    // The grid it moves over; its model's removeRows deletes.
    void SetGrade(QAbstractItemView *grade);
    QAbstractItemView *Grade() const { return m_grade; }

    void Primeiro();
    void Anterior();
    void Proximo();
    void Ultimo();
    // Removes the current row, keeping the cursor on the row that takes its place.
    void Excluir();
    // Opens the editor on the current cell, or on the row's first editable one.
    void Editar();
    // Writes the open editor's value to the model and closes it.
    void Gravar();
    // Closes the open editor without writing.
    void Cancelar();
    // Whether a cell of the grid is being edited.
    bool Editando() const;
    // Enables each button by the cursor's place and the editing state.
    void Atualizar();

signals:
    // After a row was removed.
    void Excluido();

private:
    QWidget *Editor() const;
    void IrPara(int linha);
    QPushButton *Botao(const char *nome, const QString &texto, const QString &dica, void (TNavegadorGrade::*acao)());

    QPointer<QAbstractItemView> m_grade;
    QPushButton *m_primeiro;
    QPushButton *m_anterior;
    QPushButton *m_proximo;
    QPushButton *m_ultimo;
    QPushButton *m_excluir;
    QPushButton *m_editar;
    QPushButton *m_gravar;
    QPushButton *m_cancelar;
};
