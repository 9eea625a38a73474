#pragma once

// The modal results Jotwell's dialogs return (QDialog::exec / done).
constexpr int mrNone = 0;
constexpr int mrOK = 1;
constexpr int mrCancel = 2;
constexpr int mrYes = 6;
constexpr int mrNo = 7;
