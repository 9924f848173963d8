// Backslash escape sequences: single letters, decimal, octal and hexadecimal forms.
#include "format/escapes.h"

#include "horalux/text.h"

namespace horalux {
namespace {

constexpr char32_t Backslash = u'\\';

constexpr int MaxDecimalEscapeDigits = 5;
constexpr char32_t MaxDecimalEscapeValue = 0xFFFF;
constexpr int MaxOctalEscapeDigits = 3;  // the largest value, 0777, is 511
constexpr int MaxHexEscapeDigits = 4;
constexpr int MaxShortCodePointDigits = 4;  // "\u"
constexpr int MaxLongCodePointDigits = 8;   // "\U"
constexpr long MaxCodePoint = 0x10FFFF;
constexpr long FirstSurrogate = 0xD800;
constexpr long LastSurrogate = 0xDFFF;

struct LetterEscape {
    char16_t letter;
    char16_t codePoint;
};

constexpr LetterEscape LetterEscapes[] = {
    {u'a', 0x0007}, {u'b', 0x0008}, {u'c', u','},    {u'e', 0x001B},
    {u'f', 0x000C}, {u'k', u'`'},   {u'n', 0x000A}, {u'p', u'%'},
    {u'q', u'"'},   {u'r', 0x000D}, {u't', 0x0009}, {u'v', 0x000B},
};

constexpr bool IsOctalDigit(char16_t c) { return c >= u'0' && c <= u'7'; }

// "\#": up to 5 decimal digits; `scan` is on the '#', which is followed by a digit.
// Returns the value, or 0 when it is 0 or passes 0xFFFF; on success `scan` ends on
// the last digit read.
char32_t ReadDecimalEscape(const char16_t*& scan) {
    const char16_t* p = scan + 1;
    char32_t value = 0;  // [0, 99999]: five digits at most, checked after each
    for (int count = 0; count < MaxDecimalEscapeDigits && IsAsciiDigit(*p); ++count, ++p) {
        value = value * 10 + char32_t(*p - u'0');
        if (value > MaxDecimalEscapeValue) return 0;
    }
    if (value == 0) return 0;
    scan = p - 1;
    return value;
}

// "\0" to "\7": up to 3 octal digits, the first being the escape letter at `scan`.
// Returns the value, or 0; on success `scan` ends on the last digit read.
char32_t ReadOctalEscape(const char16_t*& scan) {
    const char16_t* p = scan;
    char32_t value = 0;  // [0, 511]
    for (int count = 0; count < MaxOctalEscapeDigits && IsOctalDigit(*p); ++count, ++p) {
        value = value * 8 + char32_t(*p - u'0');
    }
    if (value == 0) return 0;
    scan = p - 1;
    return value;
}

}  // namespace

long ReadHexEscapeDigits(const char16_t*& scan) {
    if (HexDigitValue(*scan) < 0) return -1;
    const char16_t* p = scan;
    long value = 0;  // [0, 0xFFFF]
    for (int count = 0; count < MaxHexEscapeDigits && HexDigitValue(*p) >= 0; ++count, ++p) {
        value = value * 16 + HexDigitValue(*p);
    }
    if (value == 0) return 0;
    scan = p;
    return value;
}

long ReadCodePointDigits(const char16_t*& scan, int maxDigits) {
    if (HexDigitValue(*scan) < 0) return -1;
    const char16_t* p = scan;
    long value = 0;  // [0, 0x10FFFF] after each check, so at most 0x10FFFFF before it
    for (int count = 0; count < maxDigits && HexDigitValue(*p) >= 0; ++count, ++p) {
        value = value * 16 + HexDigitValue(*p);
        // Stopping here keeps the value inside a 32-bit long, where eight digits
        // could otherwise reach 0xFFFFFFFF.
        if (value > MaxCodePoint) return 0;
    }
    if (value == 0 || (value >= FirstSurrogate && value <= LastSurrogate)) return 0;
    scan = p;
    return value;
}

char32_t DecodeEscape(const char16_t*& scan) {
    const char16_t letter = scan[1];
    if (letter == 0) return 0;  // a trailing backslash: `scan` stays on it
    ++scan;                     // every other sequence consumes at least its letter

    if (letter == u'-') return 0;
    for (const LetterEscape& escape : LetterEscapes) {
        if (escape.letter == letter) return escape.codePoint;
    }

    // An invalid numeric value yields a lone backslash and leaves `scan` on the
    // escape letter, so that the digits after it are read again as plain text.
    if (letter == u'#') {
        if (!IsAsciiDigit(scan[1])) return letter;
        const char32_t value = ReadDecimalEscape(scan);
        return value != 0 ? value : Backslash;
    }
    if (IsOctalDigit(letter)) {
        const char32_t value = ReadOctalEscape(scan);
        return value != 0 ? value : Backslash;
    }
    if (letter == u'x' || letter == u'u' || letter == u'U') {
        const char16_t* digits = scan + 1;
        const long value = letter == u'x'   ? ReadHexEscapeDigits(digits)
                           : letter == u'u' ? ReadCodePointDigits(digits, MaxShortCodePointDigits)
                                            : ReadCodePointDigits(digits, MaxLongCodePointDigits);
        if (value < 0) return letter;
        if (value == 0) return Backslash;
        scan = digits - 1;
        return char32_t(value);
    }
    // Any other unit stands for itself. A character beyond the Basic Multilingual
    // Plane is taken whole, both units of its pair, so that it reaches the result
    // whole or not at all.
    if (SurrogateClass(letter) == 1 && SurrogateClass(scan[1]) == 2) {
        ++scan;
        return CodePointOfPair(letter, *scan);
    }
    return letter;
}

}  // namespace horalux
