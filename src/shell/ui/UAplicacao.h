// The program's application object, the event loop's last safety net: an error that a handler
// let escape (no guard caught it) is written to the dated error log and shown, and the program
// goes on instead of aborting.
#pragma once

#include <QApplication>

class TAplicacao : public QApplication
{
    Q_OBJECT
public:
    TAplicacao(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Delivers the event as QApplication does; an error escaping its handling is logged and
    // shown, and the event counts as not handled. A silent stop (EAbort) is neither.
    static bool Entregar(QObject *receiver, QEvent *event);
};
