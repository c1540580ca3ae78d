#include "shell/ui/UUCControls.h"

#include "core/UMensagens.h"
#include "shell/UUserControl.h"

#include <QEvent>
#include <QWidget>

TUCControls::TUCControls(QWidget *form, const QString &nomeForm, TUserControl *userControl)
    : QObject(form), m_form(form), m_nomeForm(nomeForm), m_userControl(userControl)
{
    if (form) {
        form->installEventFilter(this);
    }
    AplicarDireitos();
}

QString TUCControls::NomeForm() const
{
    if (!m_nomeForm.isEmpty() || !m_form) {
        return m_nomeForm;
    }
    return m_form->objectName();
}

TUserControl *TUCControls::UserControl() const
{
    return m_userControl ? m_userControl : UserControlAtual();
}

bool TUCControls::Permitido(const QString &control) const
{
    const TUserControl *uc = UserControl();
    if (!uc) {
        // Without a user control nobody is logged in: catalogued controls are closed.
        for (const TDireitoExtra &d : TUserControl::CatalogoExtras()) {
            if (d.form == NomeForm() && d.control == control) {
                return false;
            }
        }
        return true;
    }
    return uc->PermitidoEx(NomeForm(), control);
}

bool TUCControls::Verifica(const QString &control) const
{
    if (Permitido(control)) {
        return true;
    }
    ShowMessageBox(TUserControl::TextoSemPermissao(), QStringLiteral("Acesso negado"), MsgFlags::Warning);
    return false;
}

void TUCControls::AplicarDireitos()
{
    if (!m_form) {
        return;
    }
    const QString nome = NomeForm();
    for (const TDireitoExtra &d : TUserControl::CatalogoExtras()) {
        if (d.form != nome) {
            continue;
        }
        QWidget *w = m_form->findChild<QWidget *>(d.control);
        if (!w) {
            continue;
        }
        if (!Permitido(d.control)) {
            if (w->isEnabled()) {
                m_desligados.insert(d.control, w);
            }
            w->setEnabled(false);
        } else if (m_desligados.contains(d.control)) {
            // Given back only what this object took: the screen's own disabling stays.
            w->setEnabled(true);
            m_desligados.remove(d.control);
        }
    }
}

bool TUCControls::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_form && event->type() == QEvent::Show) {
        AplicarDireitos();
    }
    return QObject::eventFilter(watched, event);
}
