#pragma once

#include <QString>
#include <stdexcept>

// The one error type the core throws: a message a race official can act on.
// The event-dispatch boundary shows it and the program goes on.
class HkError : public std::runtime_error
{
public:
    explicit HkError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};
