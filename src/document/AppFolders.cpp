/*
 * Builds the paths by appending to AppDataDir(), and holds one flag for the whole process that
 * blanks the settings path.
 */
#include "document/AppFolders.h"

#include "storage/uHelpers.h"

// "Jotwell/" is appended without a separator, so GetShellFolder's result has to end in one.
QString AppDataDir() {
    return GetShellFolder(QStringLiteral("AppData")) + QStringLiteral("Jotwell/");
}

QString BlackBoxDir() {
    return AppDataDir() + QStringLiteral("BlackBox/");
}

QString BackupDir() {
    return AppDataDir() + QStringLiteral("Backups/");
}

namespace {
bool g_settingsInMemory = false;
}

void KeepSettingsInMemory(bool inMemory) {
    g_settingsInMemory = inMemory;
}

bool SettingsInMemory() {
    return g_settingsInMemory;
}

QString ConfigFilePath() {
    return AppDataDir() + QStringLiteral("Jotwell.cfg");
}

QString ConfigFileName() {
    return g_settingsInMemory ? QString() : ConfigFilePath();
}

QString DefaultDocumentName() {
    return AppDataDir() + QStringLiteral("Jotwell.Jotwell");
}
