// The exception type that core and business code raise: a message already prefixed by
// "Class.Method: " where the raiser knows it, shown by screens in the shared message box.
#pragma once

#include <QString>
#include <exception>

class Exception : public std::exception
{
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

    // Raises again with "Class.Method: " and a carriage return in front of the caught message.
    [[noreturn]] static void raiseWithPrefix(const QString &prefix, const QString &caught)
    {
        throw Exception(prefix + QLatin1Char('\r') + caught);
    }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A text that does not hold a number, a date or a time (a conversion error).
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

// A setter that refuses the value it was given; it carries only the message for the user.
class EParamError : public Exception
{
public:
    using Exception::Exception;
};

// A missing object, state, setting or registration that an operation needs (no sale chosen, a
// store not created); plain message, caught by class beside EParamError.
class EPropertyError : public Exception
{
public:
    using Exception::Exception;
};
