#pragma once

#include <QString>

// The standard error report: a failure no command expected (a file that could not be
// written, a text that did not convert). The program carries on.
void ShowErrorMessage(const QString& message);
