#pragma once

// The file version of an executable, as update-definition files carry it: the fixed
// file-info block of a Windows executable's version resource, "major.minor.release.build".
// A pure parser of the file's bytes: every offset and size is checked, so a truncated or
// hostile file gives "0.0.0.0" and nothing worse.

#include <QByteArrayView>
#include <QString>

// "0.0.0.0" when the bytes are no PE file or carry no version resource (an ELF program).
QString ExeFileVersion(QByteArrayView bytes);
// The version of the file at path; "1.0.0.0" when there is no such file.
QString ExeFileVersionOf(const QString& path);
