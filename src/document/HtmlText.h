#pragma once

// Flattening a web page to the text a note keeps: style blocks, script blocks and then
// every tag are removed; nothing else changes (character references stay as written, blanks
// and line breaks stay where the page had them).

#include <QString>

// Three passes, each as if repeated until it finds nothing more, all comparing ASCII letters
// without regard to case:
//   1. from "<STYLE" (also a longer tag name that begins with it) to the first "</STYLE>"
//      after it, removed; without a "</STYLE>" after it, the rest of the text goes;
//   2. the same for "<SCRIPT" and "</SCRIPT>";
//   3. from "<" to the first ">" after it, removed; a "<" with no ">" after it keeps the rest.
// Text that a removal joins is searched again, as a repeated search would. Linear time.
QString HTMLToText(const QString& html);
