// Data-aware controls the registries' record screens share: a check box that stores one value
// when checked and another when not ("S"/"N", 1/0), a multi-line text bound to a field, and the
// grid that lays their fields out.
#pragma once

#include "core/IFieldBinding.h"

#include <QCheckBox>
#include <QString>
#include <QPlainTextEdit>
#include <QVariant>
#include <functional>
#include <memory>

class QGridLayout;
class QLabel;
class QPushButton;

// Labelled controls four to a row, each caption above its control.
class TGradeFicha
{
public:
    explicit TGradeFicha(QWidget *pai);
    // The caption's label.
    QLabel *Add(const QString &caption, QWidget *controle, int span = 1);
    // A control with a button at its right, as one control.
    QWidget *ComBotao(QWidget *controle, QPushButton *botao);
    void NovaLinha();
    // The rows below the last take the spare height.
    void Esticar();

private:
    QWidget *m_pai;
    QGridLayout *m_grade;
    int m_proximo = 0;
};

class TDBCheckBoxEx : public QCheckBox
{
    Q_OBJECT
public:
    // Checked exactly while the field holds `marcado` (an empty field shows unchecked).
    TDBCheckBoxEx(const QString &caption, const QVariant &marcado, const QVariant &desmarcado,
                  QWidget *parent = nullptr);

    void SetField(std::shared_ptr<IFieldBinding> field);
    IFieldBinding *Field() const { return m_field.get(); }
    // Disabled by the screen's own rule, whatever the field allows.
    void SetBloqueado(bool bloqueado);

signals:
    // The user changed the box (after the field was written).
    void Alterado();

private:
    void Refresh();
    void Picked(bool checked);

    TFieldLink m_field;
    QVariant m_marcado;
    QVariant m_desmarcado;
    bool m_busy = false;
    bool m_bloqueado = false;
};

class TDBMemoEx : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TDBMemoEx(QWidget *parent = nullptr);

    void SetField(std::shared_ptr<IFieldBinding> field);
    IFieldBinding *Field() const { return m_field.get(); }

private:
    void Refresh();
    void Write();

    TFieldLink m_field;
    bool m_busy = false;
};
