/*
 * Reads an update-definition file into a plain struct, header keys one by one and release notes as
 * a list, and compares version texts.
 */
#include "document/UpdateCheck.h"

#include "storage/uBigIni.h"

TUDFContents ReadUDF(const QString& path, const QString& versionDefault,
                     const QString& appUrlDefault) {
    const QString header = QStringLiteral("Header");
    TBigIniFile udf(path);
    TUDFContents contents;
    TUDFHeader& h = contents.Header;
    h.Version = udf.ReadString(header, QStringLiteral("Version"), versionDefault);
    h.EXEFilename = udf.ReadString(header, QStringLiteral("EXEFilename"), QString());
    h.URL = udf.ReadString(header, QStringLiteral("URL"), QString());
    h.AppURL = udf.ReadString(header, QStringLiteral("AppURL"), appUrlDefault);
    h.ReleaseDate = udf.ReadString(header, QStringLiteral("ReleaseDate"), QString());
    udf.ReadList(QStringLiteral("ReleaseNotes"), contents.ReleaseNotes, QString());
    return contents;
}

bool VersionsDiffer(const QString& current, const QString& published) {
    return current != published;
}
