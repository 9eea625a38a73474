#pragma once

// Flattening a web page to the text a note keeps: style blocks, script blocks and then
// every tag are removed. Nothing else is done: character references stay as written, and
// blanks and line breaks of the page stay where they were. The readable form also ends a
// line at each block element and decodes the references.

#include <QString>

// Three passes, each as if repeated until it finds nothing more, all comparing ASCII letters
// without regard to case:
//   1. from "<STYLE" (also a longer tag name that begins with it) to the first "</STYLE>"
//      after it, removed; without a "</STYLE>" after it, the rest of the text goes;
//   2. the same for "<SCRIPT" and "</SCRIPT>";
//   3. from "<" to the first ">" after it, removed; a "<" with no ">" after it keeps the rest.
// Text that a removal joins is searched again, as a repeated search would. Linear time.
QString HTMLToText(const QString& html);
// The same passes, but the tag of a block element (opening or closing: p, div, br, li, tr,
// headings, lists, tables and the like) ends the line first, unless the text is empty or
// ends a line; then the character references are decoded. Never longer than html.
QString HTMLToReadableText(const QString& html);

// "&amp;", "&eacute;" (every named reference of HTML 4, and "&apos;"), "&#233;" and "&#xE9;"
// as the characters they stand for. A name the table does not know, or one without its ";",
// stays as written; a number that is no character becomes U+FFFD. Never longer than text.
QString DecodeCharacterReferences(const QString& text);
