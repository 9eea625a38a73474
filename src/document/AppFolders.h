#pragma once

// Jotwell's per-user folders and files, all below the application-data folder.

#include <QString>

QString AppDataDir();          // .../Jotwell/
QString BlackBoxDir();         // .../Jotwell/BlackBox/
QString BackupDir();           // .../Jotwell/Backups/
QString ConfigFileName();      // .../Jotwell/Jotwell.cfg
QString DefaultDocumentName(); // .../Jotwell/Jotwell.Jotwell
