// The main window's panel of button categories, each added in one call with a caption, an
// optional colour and a flag that says whether to add it at all.
#pragma once

#include <QList>
#include <QWidget>

class TButtonCategoryEx;

// A colour in the form the settings and the screen definitions store it: 0x00BBGGRR.
QColor ColorFromBGR(int cor);

class TCategoryButtonsEx : public QWidget
{
    Q_OBJECT
public:
    explicit TCategoryButtonsEx(QWidget *parent = nullptr);

    // A new category; `cor` above 0 colours it (no gradient), 0 keeps the panel's colours.
    // nullptr when `add` is false.
    TButtonCategoryEx *AddCategoria(const QString &cap, int cor, bool add);
    TButtonCategoryEx *AddCategoria(const QString &cap, bool add);

    QList<TButtonCategoryEx *> Categorias() const { return m_categorias; }
    // Removes every category with its buttons.
    void Clear();

private:
    QList<TButtonCategoryEx *> m_categorias;
};
