#pragma once

// A first start on a fresh home: the program makes its default document and, once it is up,
// warns that the file was not there. The warning is closed, so the test goes on from there.

#include "shell/uMain.h"
#include "support/ModalDriver.h"

inline void StartFirstTime(TfrmMain& main) {
    ModalDriver driver;
    driver.Answer("TfrmDLGWarning", QString(), [](QWidget* w) { w->close(); });
    main.FormCreate({});
    QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
}
