#pragma once

// What the update check reads: an update-definition file (".corvaneUDF") describes one
// release of an application by its version, executable, addresses, release time and
// release notes. Writing them is document/UpdateDefinition.h.

#include <QString>
#include <QStringList>

// The section "Header" of an update-definition file.
struct TUDFHeader {
    QString Version;
    QString EXEFilename;
    QString URL;    // the direct download address
    QString AppURL; // the information address
    QString ReleaseDate;
};

// What a reader of an update-definition file gets: the header and the release notes.
struct TUDFContents {
    TUDFHeader Header;
    QStringList ReleaseNotes;
};

// Reads an update-definition file; a missing key gives an empty text, except the version
// and the application's page, which give these defaults. The update check reads it with
// "1.0.0.0" and the maker's web site.
TUDFContents ReadUDF(const QString& path, const QString& versionDefault = QString(),
                     const QString& appUrlDefault = QString());

// Whether two versions differ: an exact comparison of the two texts, not a numeric one, so
// only an identical text counts as the same version ("1.02.0.0" is not "1.2.0.0").
bool VersionsDiffer(const QString& current, const QString& published);
