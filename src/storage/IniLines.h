#pragma once

// Helpers the INI engine's source files share: the UTF-8 bytes of names and values, line
// breaks refused, and the names and values of stored lines.

#include "storage/uBigIni.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

// The system's text for an error number.
QString SystemReason(int error);
// Removes what writers killed between naming their new content and the rename left beside
// the target.
void RemoveStaleSaves(const QString& target);

// Throws ELineBreakError when a line break in any of the three would split the stored line.
void RefuseLineBreaks(QStringView section, QStringView key, QStringView value);
void RefuseLineBreaks(QStringView section, QStringView key, const QStringList& values);

// The value of a stored line whose name has nameSize bytes.
inline QByteArrayView IniValueAfter(const char* data, qsizetype nameSize) {
    const char* start = data + nameSize + 1;
    return QByteArrayView(start, IniLineEnd(start) - start);
}

// The value of a line "key=value" when its name equals the key; keys hold no "=".
inline bool IniMatchKey(const char* data, qsizetype nameSize, QByteArrayView key,
                        QByteArrayView& value) {
    if (nameSize != key.size() || !IniNameEquals(QByteArrayView(data, nameSize), key))
        return false;
    value = IniValueAfter(data, nameSize);
    return true;
}

// Decimal digits without sign or leading zero ("0" itself allowed): the names of the
// numbered keys as the engine writes them.
inline bool IniKeyNumber(QByteArrayView digits, qint64& number) {
    const qsizetype n = digits.size();
    if (n == 0 || n > 18 || (n > 1 && digits[0] == '0'))
        return false;
    qint64 v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    number = v;
    return true;
}

// For a line named prefix + number, the number and the value; the name is the text before
// the first "=".
inline bool IniNumberedKey(const char* data, qsizetype nameSize, QByteArrayView prefix,
                           qint64& number, QByteArrayView& value) {
    const qsizetype p = prefix.size();
    // Numbered names are the prefix and at most 18 digits.
    if (nameSize <= p || nameSize > p + 18 || !IniNameEquals(QByteArrayView(data, p), prefix))
        return false;
    if (!IniKeyNumber(QByteArrayView(data + p, nameSize - p), number))
        return false;
    value = IniValueAfter(data, nameSize);
    return true;
}
