#pragma once

// The one place that turns a stored colour (00BBGGRR, or one of the special values of the
// colour table) into a QColor and back. System colours take the matching palette colour.

#include "storage/uBigIni.h"

#include <QColor>
#include <QPalette>

QColor ToQColor(TColor color, const QPalette& palette = QPalette());
TColor FromQColor(const QColor& color);

// fore where it reads on back; where the two are (nearly) the same, black or white, whichever
// stands out on back. For showing text whose stored colours would hide it.
QColor ReadableOn(const QColor& fore, const QColor& back);
