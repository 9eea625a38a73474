#pragma once

// One-line fields that may be handed values of megabytes (a clipboard line, a damaged
// document). A line edit lays out every character it holds and silently cuts text after
// 32767 characters, so a long value is kept aside whole: the field shows its start,
// read-only, and reading the field gives the whole value back.

#include <QHash>
#include <QString>

class QLineEdit;

class TLongFields {
public:
    // Puts text into the field; a value longer than MaxShownChars is shown shortened.
    void Set(QLineEdit* edit, const QString& text);
    // The field's value: the whole kept value while the field shows it, else its text.
    QString Text(const QLineEdit* edit) const;

private:
    QHash<const QLineEdit*, QString> m_kept;
};
