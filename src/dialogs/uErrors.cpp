#include "dialogs/uErrors.h"

#include <QMessageBox>

void ShowErrorMessage(const QString& message) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), message, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ErrorMessage"));
    box.exec();
}
