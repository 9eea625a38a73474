// The value texts of the INI engine: integers and colours.

#include "storage/uBigIni.h"

namespace {

// A colour name and its value, with red in the lowest byte: clRed is 0x0000FF and clBlue 0xFF0000.
struct NamedColor {
    const char* Name;
    quint32 Value;
};

// The top bit marks a system colour and the low bits carry its index, so clBtnFace is 0x8000000F.
constexpr quint32 SystemColor = 0x80000000u;

// Searched by value in ColorToString and by name in TryStringToColor. No value occurs twice, so a
// name written out reads back as the same colour; of two entries with one value, only the first
// name would ever be written.
constexpr NamedColor ColorTable[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clNone", 0x1FFFFFFF},
    {"clDefault", 0x20000000},
    {"clScrollBar", SystemColor + 0},
    {"clBackground", SystemColor + 1},
    {"clActiveCaption", SystemColor + 2},
    {"clInactiveCaption", SystemColor + 3},
    {"clMenu", SystemColor + 4},
    {"clWindow", SystemColor + 5},
    {"clWindowFrame", SystemColor + 6},
    {"clMenuText", SystemColor + 7},
    {"clWindowText", SystemColor + 8},
    {"clCaptionText", SystemColor + 9},
    {"clActiveBorder", SystemColor + 10},
    {"clInactiveBorder", SystemColor + 11},
    {"clAppWorkspace", SystemColor + 12},
    {"clHighlight", SystemColor + 13},
    {"clHighlightText", SystemColor + 14},
    {"clBtnFace", SystemColor + 15},
    {"clBtnShadow", SystemColor + 16},
    {"clGrayText", SystemColor + 17},
    {"clBtnText", SystemColor + 18},
    {"clInactiveCaptionText", SystemColor + 19},
    {"clBtnHighlight", SystemColor + 20},
    {"cl3DDkShadow", SystemColor + 21},
    {"cl3DLight", SystemColor + 22},
    {"clInfoText", SystemColor + 23},
    {"clInfoBk", SystemColor + 24},
    {"clHotLight", SystemColor + 26},
    {"clGradientActiveCaption", SystemColor + 27},
    {"clGradientInactiveCaption", SystemColor + 28},
    {"clMenuHighlight", SystemColor + 29},
    {"clMenuBar", SystemColor + 30},
    {"clForm", SystemColor + 31},
};

} // namespace

// Takes an optional sign, then decimal digits, or hexadecimal ones after "$". "0x" counts only at
// the very start, so "-$10" gives -16 while "-0x10" is refused. Blanks are not skipped, and value
// is written only on success.
bool TryParseIniInteger(QByteArrayView text, qint32& value) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    bool hex = false;
    if (n >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        hex = true; // "0x" stands for "$"
        i = 2;
    } else {
        if (i < n && (text[i] == '-' || text[i] == '+'))
            negative = text[i++] == '-';
        if (i < n && text[i] == '$') {
            hex = true;
            ++i;
        }
    }
    // An empty text, a lone sign, "$" or "0x" has no digits.
    if (i == n)
        return false;
    quint64 v = 0;
    // The largest magnitude allowed; a decimal may reach 2147483648 only after a minus sign.
    const quint64 limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    for (; i < n; ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        // The limit is checked after every digit, so v stays below 2^36 and cannot wrap, however
        // long the text is.
        v = v * (hex ? 16 : 10) + quint64(digit);
        if (v > limit)
            return false;
    }
    // Hexadecimal texts cover the whole 32 bits ($80000005 is a system colour).
    const quint32 bits = quint32(v);
    // Negated as unsigned because 2147483648 does not fit a qint32: 0u - 0x80000000 is 0x80000000
    // again, the bits of -2147483648.
    value = negative ? qint32(0u - bits) : qint32(bits);
    return true;
}

QString ColorToString(TColor color) {
    const quint32 bits = quint32(color);
    for (const NamedColor& c : ColorTable)
        if (c.Value == bits)
            return QString::fromLatin1(c.Name);
    // Padded to eight digits: 0x123456 gives "$00123456", which TryParseIniInteger reads back.
    return QStringLiteral("$%1").arg(bits, 8, 16, QLatin1Char('0')).toUpper();
}

// Names go first, then the number forms of TryParseIniInteger; colour keeps its old value when
// neither fits.
bool TryStringToColor(const QString& text, TColor& colour) {
    for (const NamedColor& c : ColorTable)
        if (text.compare(QLatin1StringView(c.Name), Qt::CaseInsensitive) == 0) {
            colour = TColor(c.Value);
            return true;
        }
    qint32 value = 0;
    if (!TryParseIniInteger(text.toUtf8(), value))
        return false;
    colour = value;
    return true;
}

TColor StringToColor(const QString& text) {
    TColor colour = 0;
    if (TryStringToColor(text, colour))
        return colour;
    throw EColorConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}
