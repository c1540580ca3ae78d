// The rights object of a screen: disables the screen's catalogued controls that the logged-in
// operator may not use, and answers, for the action itself, whether it may run (showing the
// refusal when not), so a right is enforced also when the action is called directly.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;
class TUserControl;

class TUCControls : public QObject
{
    Q_OBJECT
public:
    // `nomeForm` is the screen's name in the catalogue (its objectName when empty, read when the
    // rights are applied); `userControl` is the main window's (UserControlAtual) when null.
    explicit TUCControls(QWidget *form, const QString &nomeForm = QString(), TUserControl *userControl = nullptr);

    QString NomeForm() const;
    TUserControl *UserControl() const;

    // Applies the rights now; also done each time the screen is shown.
    void AplicarDireitos();
    // Whether the operator may use the control (a control not in the catalogue always may).
    bool Permitido(const QString &control) const;
    // What an action calls first: false, after the refusal message, when it may not run.
    bool Verifica(const QString &control) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_form;
    QString m_nomeForm;
    TUserControl *m_userControl;
    QHash<QString, QPointer<QWidget>> m_desligados; // controls this object disabled
};
