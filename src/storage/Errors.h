#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// How failures travel, everywhere in Jotwell:
// - Storage and format code (the INI engine, readers and writers of files) throws one of the
//   exceptions below, with a message meant for the user that names the file and the reason.
// - Every command catches at its own entry (the slot of its action, button or timer) and
//   reports through the standard error box (ShowErrorMessage), or says what it kept.
// - Nothing throws through a Qt event handler of its own or out of a destructor; a dialog's
//   done() or closeEvent() catches and reports like a command.
// - JotwellApplication::notify stays the last net: whatever still escapes an event handler is
//   reported in the same box, and the program goes on.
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
