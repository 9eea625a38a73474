#pragma once

#include "editing/uNote.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

// A drag of a note form's caption strip by (dx, dy), as the mouse does it.
inline void DragNoteForm(TfrmNote* form, int dx, int dy) {
    QTest::mousePress(form->stCaption, Qt::LeftButton, {}, QPoint(10, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10),
                     form->stCaption->mapToGlobal(QPointF(10 + dx, 10 + dy)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(form->stCaption, &move);
    QTest::mouseRelease(form->stCaption, Qt::LeftButton, {}, QPoint(10 + dx, 10 + dy));
}
