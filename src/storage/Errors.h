#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// Failures that a command does not expect travel as exceptions with a message meant for the
// user; the application object reports whatever escapes an event handler.
class EJotwellError : public std::exception {
public:
    explicit EJotwellError(const QString& message) : m_message(message), m_what(message.toUtf8()) {}
    const QString& Message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

// Reading or writing a file failed; the message names the file and the system's reason.
class EInOutError : public EJotwellError {
public:
    using EJotwellError::EJotwellError;
};

// The file on disk is no longer the one loaded or last written here: another program changed,
// replaced or created it. Nothing was written.
class EDiskChangeError : public EInOutError {
public:
    using EInOutError::EInOutError;
};

// A text could not be converted to the value asked for.
class EConvertError : public EJotwellError {
public:
    using EJotwellError::EJotwellError;
};

// A colour text that is neither a colour name nor an integer; callers fall back to a default.
class EColorConvertError : public EConvertError {
public:
    using EConvertError::EConvertError;
};

// A section, key or value with a line break would split its line in the file.
class ELineBreakError : public EJotwellError {
public:
    using EJotwellError::EJotwellError;
};
