#include "core/ui/NavegadorGrade.h"

#include "core/Exception.h"
#include "core/UMensagens.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QMetaObject>
#include <QPushButton>
#include <algorithm>
#include <exception>

TNavegadorGrade::TNavegadorGrade(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("navGrade"));
    auto *linha = new QHBoxLayout(this);
    linha->setContentsMargins(0, 0, 0, 0);
    linha->setSpacing(1);
    m_primeiro = Botao("nbFirst", QStringLiteral("|<"), QStringLiteral("Primeiro"), &TNavegadorGrade::Primeiro);
    m_anterior = Botao("nbPrior", QStringLiteral("<"), QStringLiteral("Anterior"), &TNavegadorGrade::Anterior);
    m_proximo = Botao("nbNext", QStringLiteral(">"), QStringLiteral("Próximo"), &TNavegadorGrade::Proximo);
    m_ultimo = Botao("nbLast", QStringLiteral(">|"), QStringLiteral("Último"), &TNavegadorGrade::Ultimo);
    m_excluir = Botao("nbDelete", QStringLiteral("-"), QStringLiteral("Excluir"), &TNavegadorGrade::Excluir);
    m_editar = Botao("nbEdit", QStringLiteral("^"), QStringLiteral("Editar"), &TNavegadorGrade::Editar);
    m_gravar = Botao("nbPost", QStringLiteral("✓"), QStringLiteral("Gravar"), &TNavegadorGrade::Gravar);
    m_cancelar = Botao("nbCancel", QStringLiteral("X"), QStringLiteral("Cancelar"), &TNavegadorGrade::Cancelar);
    for (QPushButton *b : {m_primeiro, m_anterior, m_proximo, m_ultimo, m_excluir, m_editar, m_gravar, m_cancelar}) {
        linha->addWidget(b);
    }
    linha->addStretch(1);
    // An editor opens and closes with the focus: the buttons follow it.
    connect(qApp, &QApplication::focusChanged, this, [this] { Atualizar(); });
    Atualizar();
}

QPushButton *TNavegadorGrade::Botao(const char *nome, const QString &texto, const QString &dica,
                                    void (TNavegadorGrade::*acao)())
{
    auto *b = new QPushButton(texto, this);
    b->setObjectName(QString::fromLatin1(nome));
    b->setToolTip(dica);
    b->setFocusPolicy(Qt::NoFocus); // a click must not take the focus from the open editor
    b->setFixedWidth(28);
    connect(b, &QPushButton::clicked, this, [this, acao] {
        // What the model raises while writing a value is shown, never let out of the slot.
        try {
            (this->*acao)();
        } catch (const Exception &e) {
            ShowMessageBox(e.message(), QStringLiteral("TNavegadorGrade"), MsgFlags::Error);
        } catch (const std::exception &e) {
            ShowMessageBox(QString::fromUtf8(e.what()), QStringLiteral("TNavegadorGrade"), MsgFlags::Error);
        }
        Atualizar();
    });
    return b;
}

void TNavegadorGrade::SetGrade(QAbstractItemView *grade)
{
    if (m_grade) {
        disconnect(m_grade, nullptr, this, nullptr);
        if (m_grade->model()) {
            disconnect(m_grade->model(), nullptr, this, nullptr);
        }
    }
    m_grade = grade;
    if (grade && grade->model()) {
        QAbstractItemModel *m = grade->model();
        connect(m, &QAbstractItemModel::modelReset, this, [this] { Atualizar(); });
        connect(m, &QAbstractItemModel::layoutChanged, this, [this] { Atualizar(); });
        connect(m, &QAbstractItemModel::rowsRemoved, this, [this] { Atualizar(); });
        connect(m, &QAbstractItemModel::rowsInserted, this, [this] { Atualizar(); });
        if (grade->selectionModel()) {
            connect(grade->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { Atualizar(); });
        }
        connect(grade->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] { Atualizar(); });
    }
    Atualizar();
}

QWidget *TNavegadorGrade::Editor() const
{
    if (!m_grade || !m_grade->currentIndex().isValid()) {
        return nullptr;
    }
    // The view gives the editor open on an index as that index's widget.
    return m_grade->indexWidget(m_grade->currentIndex());
}

bool TNavegadorGrade::Editando() const
{
    return Editor() != nullptr;
}

void TNavegadorGrade::IrPara(int linha)
{
    if (!m_grade || !m_grade->model()) {
        return;
    }
    const int linhas = m_grade->model()->rowCount();
    if (linhas == 0) {
        return;
    }
    Gravar(); // leaving a row posts its edit, as a grid does
    const int coluna = std::max(m_grade->currentIndex().column(), 0);
    m_grade->setCurrentIndex(m_grade->model()->index(std::clamp(linha, 0, linhas - 1), coluna));
    Atualizar();
}

void TNavegadorGrade::Primeiro()
{
    IrPara(0);
}

void TNavegadorGrade::Anterior()
{
    if (m_grade) {
        IrPara(m_grade->currentIndex().row() - 1);
    }
}

void TNavegadorGrade::Proximo()
{
    if (m_grade) {
        IrPara(m_grade->currentIndex().row() + 1);
    }
}

void TNavegadorGrade::Ultimo()
{
    if (m_grade && m_grade->model()) {
        IrPara(m_grade->model()->rowCount() - 1);
    }
}

void TNavegadorGrade::Excluir()
{
    if (!m_grade || !m_grade->model() || !m_grade->currentIndex().isValid()) {
        return;
    }
    Cancelar();
    const QModelIndex atual = m_grade->currentIndex();
    QAbstractItemModel *m = m_grade->model();
    if (!m->removeRows(atual.row(), 1)) {
        return;
    }
    if (m->rowCount() > 0) {
        m_grade->setCurrentIndex(m->index(std::min(atual.row(), m->rowCount() - 1), std::max(atual.column(), 0)));
    }
    emit Excluido();
    Atualizar();
}

void TNavegadorGrade::Editar()
{
    if (!m_grade || !m_grade->model() || Editando()) {
        return;
    }
    QModelIndex i = m_grade->currentIndex();
    if (!i.isValid()) {
        return;
    }
    if (!(m_grade->model()->flags(i) & Qt::ItemIsEditable)) {
        for (int c = 0; c < m_grade->model()->columnCount(); ++c) {
            const QModelIndex j = m_grade->model()->index(i.row(), c);
            if (m_grade->model()->flags(j) & Qt::ItemIsEditable) {
                i = j;
                break;
            }
        }
    }
    if (m_grade->model()->flags(i) & Qt::ItemIsEditable) {
        m_grade->setCurrentIndex(i);
        m_grade->edit(i);
    }
    Atualizar();
}

void TNavegadorGrade::Gravar()
{
    if (QWidget *editor = Editor()) {
        // The view's own slots: the value goes through the delegate as when the user leaves the cell.
        QMetaObject::invokeMethod(m_grade, "commitData", Q_ARG(QWidget *, editor));
        QMetaObject::invokeMethod(m_grade, "closeEditor", Q_ARG(QWidget *, editor),
                                  Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    }
    Atualizar();
}

void TNavegadorGrade::Cancelar()
{
    if (QWidget *editor = Editor()) {
        QMetaObject::invokeMethod(m_grade, "closeEditor", Q_ARG(QWidget *, editor),
                                  Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::RevertModelCache));
    }
    Atualizar();
}

void TNavegadorGrade::Atualizar()
{
    const bool temGrade = m_grade && m_grade->model();
    const int linhas = temGrade ? m_grade->model()->rowCount() : 0;
    const int linha = temGrade ? m_grade->currentIndex().row() : -1;
    const bool editando = Editando();
    m_primeiro->setEnabled(linhas > 0 && linha > 0);
    m_anterior->setEnabled(linhas > 0 && linha > 0);
    m_proximo->setEnabled(linhas > 0 && linha < linhas - 1);
    m_ultimo->setEnabled(linhas > 0 && linha < linhas - 1);
    m_excluir->setEnabled(linhas > 0 && linha >= 0);
    m_editar->setEnabled(linhas > 0 && linha >= 0 && !editando);
    m_gravar->setEnabled(editando);
    m_cancelar->setEnabled(editando);
}
