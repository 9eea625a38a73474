/*
 * Shows long values shortened in a line edit and keeps the whole value in a map under the widget's
 * address.
 */
#include "editing/LongFields.h"

#include "storage/uHelpers.h"

#include <QLineEdit>

void TLongFields::Set(QLineEdit* edit, const QString& text) {
    if (text.size() <= MaxShownChars) {
        // Read-only and tooltip are reset only if this field held a long value before, so a field
        // made read-only elsewhere stays so.
        if (m_kept.remove(edit)) {
            edit->setReadOnly(false);
            edit->setToolTip(QString());
        }
        edit->setText(text);
        edit->setCursorPosition(0); // a long address shows its start, not its tail
        return;
    }
    m_kept.insert(edit, text);
    edit->setText(ShownText(text));
    edit->setCursorPosition(0);
    edit->setReadOnly(true);
    edit->setToolTip(QStringLiteral("%1 characters, too long to show here; kept as they are.")
                         .arg(FormatThousands(text.size())));
}

QString TLongFields::Text(const QLineEdit* edit) const {
    const auto it = m_kept.constFind(edit);
    return it != m_kept.constEnd() ? *it : edit->text();
}
