#include "core/ui/UMDI.h"

#include "core/UMensagens.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <exception>

TMDI MDI;

namespace {

const char *const UMDI_Released = "kelmoraReleased";

// Back to the default cursor, whatever was stacked on the way.
void UMDI_DefaultCursor()
{
    while (QApplication::overrideCursor()) {
        QApplication::restoreOverrideCursor();
    }
}

} // namespace

void TMDI::SetFormPai(QWidget *formPai)
{
    if (!formPai) {
        ShowMessageBox(QStringLiteral("o formulario pai não está definido."), QStringLiteral("MDI"),
                       MsgFlags::Information);
        return;
    }
    FPai = formPai;
}

QMdiArea *TMDI::Area() const
{
    if (!FPai) {
        return nullptr;
    }
    if (auto *area = qobject_cast<QMdiArea *>(FPai.data())) {
        return area;
    }
    if (auto *main = qobject_cast<QMainWindow *>(FPai.data())) {
        if (auto *area = qobject_cast<QMdiArea *>(main->centralWidget())) {
            return area;
        }
    }
    return FPai->findChild<QMdiArea *>();
}

QList<QWidget *> TMDI::Children() const
{
    QList<QWidget *> children;
    if (QMdiArea *area = Area()) {
        for (QMdiSubWindow *sw : area->subWindowList(QMdiArea::CreationOrder)) {
            if (sw->widget()) {
                children << sw->widget();
            }
        }
    }
    return children;
}

void TMDI::CriaForm(const QString &className, const std::function<QWidget *()> &factory)
{
    try {
        QMdiArea *area = Area();
        if (!area) {
            throw std::runtime_error("O formulario PAI não foi informado");
        }
        if (Porteiro) {
            const std::function<bool(const QString &)> porteiro = Porteiro; // may be replaced meanwhile
            if (!porteiro(className)) {
                FFilho = nullptr;
                return;
            }
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (QWidget *open = FindForm(className)) {
            // Callers go on to hand FormCriado their data: give them the open screen, unless it
            // has been released and is only waiting to be destroyed.
            FFilho = open->property(UMDI_Released).toBool() ? nullptr : open;
        } else {
            QWidget *form = factory();
            form->setObjectName(className);
            QMdiSubWindow *sw = area->addSubWindow(form);
            sw->setAttribute(Qt::WA_DeleteOnClose);
            form->show();
            FFilho = form;
        }
    } catch (const std::exception &e) {
        UMDI_DefaultCursor();
        ShowMessageBox(QStringLiteral("Erro em CriarLst:\r") + QString::fromUtf8(e.what()), QStringLiteral("MDI"),
                       MsgFlags::Error, true);
    } catch (...) {
        UMDI_DefaultCursor();
        ShowMessageBox(QStringLiteral("Erro em CriarLst:\r") + QStringLiteral("Erro desconhecido"),
                       QStringLiteral("MDI"), MsgFlags::Error, true);
    }
    UMDI_DefaultCursor();
}

QString NomeClasse(const QMetaObject &meta)
{
    const QString nome = QString::fromLatin1(meta.className());
    const qsizetype fim = nome.lastIndexOf(QLatin1String("::"));
    return fim < 0 ? nome : nome.mid(fim + 2);
}

bool TMDI::FindForm(const QString &ClassName, const QString &None) const
{
    Q_UNUSED(None);
    return FindForm(ClassName) != nullptr;
}

QWidget *TMDI::FindForm(const QString &ClassName) const
{
    QWidget *found = nullptr;
    for (QWidget *w : Children()) {
        if (NomeClasse(*w->metaObject()) == ClassName) {
            found = w;
        }
    }
    return found;
}

void TMDI::ApagaForm(QWidget *form)
{
    if (form) {
        form->setProperty(UMDI_Released, true);
        if (FFilho == form) {
            FFilho = nullptr;
        }
        auto *sw = qobject_cast<QMdiSubWindow *>(form->parentWidget());
        (sw ? static_cast<QObject *>(sw) : form)->deleteLater();
    }
    UMDI_DefaultCursor();
}
