// A running instance in a process of its own, for the single-instance tests: it serves, says
// "primary" on a line, and prints each set of arguments handed to it on a line.

#include "platform/SingleInstance.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TUniqueInstance instance(QStringLiteral("13052023"));
    if (instance.Start({}) != TUniqueInstance::TRole::Primary)
        return 1;
    QObject::connect(&instance, &TUniqueInstance::OtherInstance, [](const QStringList& arguments) {
        std::printf("%s\n", qPrintable(arguments.join(QLatin1Char(' '))));
        std::fflush(stdout);
    });
    std::printf("primary\n");
    std::fflush(stdout);
    return app.exec();
}
