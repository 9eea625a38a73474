#include "app/JotwellApplication.h"

#include "storage/Errors.h"

#include <QMessageBox>

JotwellApplication::JotwellApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Jotwell"));
    setOrganizationName(QStringLiteral("Jotwell"));
    setApplicationVersion(QStringLiteral(JOTWELL_VERSION));
    setQuitOnLastWindowClosed(false);
}

bool JotwellApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const EJotwellError& e) {
        ShowException(e.Message());
    } catch (const std::exception& e) {
        ShowException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowException(QStringLiteral("An unknown error occurred."));
    }
    return false;
}

void JotwellApplication::ShowException(const QString& message) {
    QMessageBox::critical(nullptr, QStringLiteral("Error"), message);
}
