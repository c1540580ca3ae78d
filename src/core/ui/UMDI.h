// The child-window manager: every screen opens through it as a child of the main window's
// multiple-document area, at most one screen per class, named after its class. Failures to
// open a screen go to the shared message box, never to the caller.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QMdiArea;

// A screen's class name as the child windows, the table of screens and the rights know it: the
// class's own name without any namespace it sits in (the program's screens sit in none; the
// stand-in screens of the tests do).
QString NomeClasse(const QMetaObject &meta);

class TMDI
{
public:
    // The main window (or its QMdiArea itself). A null leaves the parent as it was and says so.
    void SetFormPai(QWidget *formPai);
    QWidget *FormPai() const { return FPai; }

    // Opens a screen of class T unless one is open; T is a QWidget with Q_OBJECT.
    template <class T> void CriaForm()
    {
        static_assert(QtPrivate::HasQ_OBJECT_Macro<T>::Value, "screens need Q_OBJECT: they are told apart by class");
        CriaForm(NomeClasse(T::staticMetaObject), [] { return static_cast<QWidget *>(new T); });
    }
    // The same for a class given by name and a factory; the factory may throw.
    void CriaForm(const QString &className, const std::function<QWidget *()> &factory);

    template <class T> bool FindForm() const
    {
        return FindForm(NomeClasse(T::staticMetaObject), QString());
    }
    bool FindForm(const QString &ClassName, const QString &None) const;
    // The last open child of that class in the parent's order; nullptr when none.
    QWidget *FindForm(const QString &ClassName) const;

    // The screen the latest CriaForm built, or the open screen of the class it asked for when one
    // was already open; never a released screen.
    QWidget *FormCriado() const { return FFilho; }
    template <class T> T *FormCriado() const { return qobject_cast<T *>(FFilho.data()); }

    // Releases a screen: it is destroyed once its queued events are handled.
    void ApagaForm(QWidget *form);

    // Asked before every screen is opened or brought to the front, whichever door opens it (the
    // main menu sets the logged-in operator's rights here). False refuses the screen: nothing
    // opens and FormCriado is null; the gate has told the user why.
    std::function<bool(const QString &className)> Porteiro;

private:
    QMdiArea *Area() const;
    QList<QWidget *> Children() const;

    QPointer<QWidget> FPai;
    QPointer<QWidget> FFilho;
};

// The process-wide manager.
extern TMDI MDI;
