// Result records through which business objects and table access report an outcome instead
// of raising: HasError, Value and the message for the user. Clear leaves a failure without
// a message, so an operation marks success only when it reaches its end.
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <memory>

// The owning list of data objects (defined with the table access).
template <class T> class TObjLst;

// Three-valued flag for filters: Null means the filter does not apply.
enum class TBoolean : quint8 { False = 0, True = 1, Null = 2 };

// HasError, Value and Mensage in this order; Value is meaningful only when HasError is false.
template <class V> struct TReturnValue
{
    bool HasError = true;
    V Value{};
    QString Mensage;

    void Clear()
    {
        HasError = true;
        Value = V{};
        Mensage.clear();
    }
};

using TReturnBoolean = TReturnValue<bool>;
using TReturnInteger = TReturnValue<qint32>;
using TReturnInt64 = TReturnValue<qint64>;
using TReturnString = TReturnValue<QString>;
// One object handed to the caller, who owns it from then on; shared like the lists below.
template <class T> using TReturnCustom = TReturnValue<std::shared_ptr<T>>;
// The list is shared: Clear forgets it, and it lives on while the caller still holds it,
// so a list handed out is released exactly once whether the operation failed or not.
template <class T> using TReturnObjLst = TReturnValue<std::shared_ptr<TObjLst<T>>>;
template <class T> using TReturnList = TReturnValue<std::shared_ptr<QList<T>>>;
