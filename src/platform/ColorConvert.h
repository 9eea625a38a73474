#pragma once

// The one place that turns a stored colour (00BBGGRR, or one of the special values of the
// colour table) into a QColor and back. System colours take the matching palette colour.

#include "storage/uBigIni.h"

#include <QColor>
#include <QPalette>

QColor ToQColor(TColor color, const QPalette& palette = QPalette());
TColor FromQColor(const QColor& color);
