#pragma once

// Answers for the note editor when a test meets it as a modal dialog.

#include "editing/uDLGEditor.h"
#include "support/ModalDriver.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

// Types a title and the body "body" and presses OK; during runs first, while the editor is
// open.
inline ModalDriver::Action TypeTitle(const QString& title, std::function<void()> during = {}) {
    return [title, during](QWidget* w) {
        if (during)
            during();
        auto* editor = static_cast<TfrmDLGEditor*>(w);
        editor->txtTitle->setText(title);
        editor->memNote->setPlainText(QStringLiteral("body"));
        QTRY_VERIFY(editor->ButtonPanel1->button(QDialogButtonBox::Ok)->isEnabled());
        ModalDriver::ClickButton(editor, QStringLiteral("OK"));
    };
}
