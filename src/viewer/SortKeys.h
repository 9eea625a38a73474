#pragma once

// The order of a column's texts as the locale's collator gives it with case ignored, on the
// whole of each text (also beyond what a cell shows). In the C locale a text's key is the
// text case-folded, in UTF-8, made without a string where it holds only characters of one or
// two UTF-8 bytes; elsewhere it is the collator's own key.

#include <QByteArrayView>

#include <functional>
#include <vector>

// Each of n texts' rank in that order: equal texts share a rank, and the ranks count up from
// 0 without gaps. text(i) gives text i as its bytes in the document; it is called from
// several threads at once. A long list is keyed and sorted in parts, one a core.
std::vector<quint32> SortRanks(size_t n, const std::function<QByteArrayView(size_t)>& text);
