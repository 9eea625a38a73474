#include "dialogs/uErrors.h"

#include "storage/Errors.h"

#include <QMessageBox>

#include <cstdio>

namespace {
bool g_toStandardError = false;
}

void SetMessagesToStandardError(bool on) {
    g_toStandardError = on;
}

bool MessagesToStandardError() {
    return g_toStandardError;
}

void ShowErrorMessage(const QString& message) {
    if (g_toStandardError) {
        std::fprintf(stderr, "Jotwell: %s\n", qPrintable(message));
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), message, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ErrorMessage"));
    box.exec();
}

bool WriteReportingFailure(const std::function<void()>& write) {
    try {
        write();
        return true;
    } catch (const EJotwellError& e) {
        ShowErrorMessage(e.Message());
        return false;
    }
}
