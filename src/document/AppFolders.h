#pragma once

// Jotwell's per-user folders and files, all below the application-data folder.

#include <QString>

QString AppDataDir();          // .../Jotwell/
QString BlackBoxDir();         // .../Jotwell/BlackBox/
QString BackupDir();           // .../Jotwell/Backups/
QString ConfigFileName();      // .../Jotwell/Jotwell.cfg; empty while settings are in memory
QString ConfigFilePath();      // .../Jotwell/Jotwell.cfg, always
QString DefaultDocumentName(); // .../Jotwell/Jotwell.Jotwell

// A settings file that cannot be read (a folder, a FIFO, no permission) is left alone for
// the rest of the run: ConfigFileName() is then empty, which every reader and writer of the
// settings takes as settings kept in memory only.
void KeepSettingsInMemory(bool inMemory);
bool SettingsInMemory();
