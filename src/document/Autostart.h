#pragma once

// Starting with the desktop: an XDG autostart entry for Jotwell in the user's configuration
// folder ($XDG_CONFIG_HOME/autostart, else ~/.config/autostart).

#include <QString>

// The entry's path.
QString AutostartEntryPath();
// The entry that starts program (its full path, quoted as a desktop entry's Exec needs).
QString AutostartEntryText(const QString& program);
// Whether the entry is there and not switched off (Hidden=true, or the GNOME flag false).
bool AutostartEnabled();
// Writes the entry for program, or removes it. Throws EInOutError when that fails.
void SetAutostart(bool on, const QString& program);

// A program argument as a path: a file:// URI (as file managers pass documents) is turned
// into its local path with its %-escapes undone; anything else is taken as it stands.
QString ArgumentToPath(const QString& argument);
