#pragma once

// Answers the yes/no question (AskYesNo) through a ModalDriver: Yes, No or the close box,
// keeping the question's text when asked for.

#include "dialogs/ModalResults.h"
#include "dialogs/uAsk.h"
#include "support/ModalDriver.h"

#include <QPushButton>
#include <QTest>
#include <QTextEdit>

// Answers with the Enter key: whichever button the question made its default.
constexpr int AskEnter = -100;

// answer: mrYes, mrNo, AskEnter, or anything else for the close box.
inline void AnswerAsk(ModalDriver& driver, int answer, QString* question = nullptr) {
    driver.Answer("TfrmAsk", QString(), [answer, question](QWidget* w) {
        auto* ask = static_cast<TfrmAsk*>(w);
        if (question)
            *question = ask->Memo1->toPlainText();
        if (answer == mrYes)
            ask->BitBtn1->click();
        else if (answer == mrNo)
            ask->BitBtn2->click();
        else if (answer == AskEnter)
            QTest::keyClick(ask, Qt::Key_Return);
        else
            ModalDriver::CloseBox(w);
    });
}
