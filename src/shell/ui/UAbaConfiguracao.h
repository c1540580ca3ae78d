// One tab of the system settings screen: it loads its own keys when the screen is shown,
// checks them before anything is written, and writes them when "Salvar" is pressed.
#pragma once

#include <QString>
#include <QWidget>

class TAbaConfiguracao : public QWidget
{
public:
    using QWidget::QWidget;
    ~TAbaConfiguracao() override = default;

    // Fills the controls from the settings file, the settings table or the company record.
    virtual void Carregar() = 0;
    // Refuses the save before any store is touched; on false, `erro` holds the message to show
    // and `foco` (when not null) the control to focus.
    virtual bool Validar(QString &erro, QWidget *&foco) = 0;
    // Writes the tab's keys; raises on a failure (the screen shows it and rolls back).
    virtual void Gravar() = 0;
};
