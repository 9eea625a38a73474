#pragma once

#include <QString>

#include <functional>

// The standard error report: a failure no command expected (a file that could not be
// written, a text that did not convert). The program carries on.
void ShowErrorMessage(const QString& message);

// A dialog's close that writes the settings file: a write that fails is reported once and
// the dialog closes all the same; what the dialog was for is still done by its caller.
// Runs write and reports an EJotwellError it throws; true when it succeeded.
bool WriteReportingFailure(const std::function<void()>& write);

// While the session ends (logout, SIGTERM) nobody answers a dialog: error reports and
// warnings go to standard error instead.
void SetMessagesToStandardError(bool on);
bool MessagesToStandardError();
