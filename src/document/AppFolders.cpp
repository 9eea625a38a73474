#include "document/AppFolders.h"

#include "storage/uHelpers.h"

QString AppDataDir() {
    return GetShellFolder(QStringLiteral("AppData")) + QStringLiteral("Jotwell/");
}

QString BlackBoxDir() {
    return AppDataDir() + QStringLiteral("BlackBox/");
}

QString BackupDir() {
    return AppDataDir() + QStringLiteral("Backups/");
}

QString ConfigFileName() {
    return AppDataDir() + QStringLiteral("Jotwell.cfg");
}

QString DefaultDocumentName() {
    return AppDataDir() + QStringLiteral("Jotwell.Jotwell");
}
