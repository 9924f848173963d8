// Escape sequences: the code point each one yields and how many units it consumes.
#include <gtest/gtest.h>

#include <string>

#include "format/escapes.h"

namespace horalux {
namespace {

struct EscapeCase {
    std::u16string text;  // starts with the backslash
    char32_t codePoint;   // 0 = nothing produced
    int consumed;         // units from the backslash to the last one consumed, inclusive
};

// A lone backslash (consumed 2, or the backslash and the first octal digit) marks an
// invalid escape: the engine then reads the units after the escape letter as text.
const EscapeCase EscapeCases[] = {
    {u"\\a", 0x07, 2},
    {u"\\b", 0x08, 2},
    {u"\\c", u',', 2},
    {u"\\e", 0x1B, 2},
    {u"\\f", 0x0C, 2},
    {u"\\k", u'`', 2},
    {u"\\n", 0x0A, 2},
    {u"\\p", u'%', 2},
    {u"\\q", u'"', 2},
    {u"\\r", 0x0D, 2},
    {u"\\t", 0x09, 2},
    {u"\\v", 0x0B, 2},
    {u"\\-", 0, 2},
    {u"\\-5", 0, 2},
    {u"\\", 0, 1},
    {u"\\\\", u'\\', 2},
    {u"\\%", u'%', 2},
    {u"\\{", u'{', 2},
    {u"\\d", u'd', 2},
    {u"\\A", u'A', 2},
    {u"\\X", u'X', 2},
    {u"\\8", u'8', 2},
    {u"\\9", u'9', 2},
    // A character beyond the Basic Multilingual Plane is taken whole; a lone high
    // surrogate stands for itself.
    {u"\\\U0001F600", 0x1F600, 3},
    {u"\\\xD83Dx", 0xD83D, 2},

    // Decimal: up to five digits, 1 to 65535.
    {u"\\#65", u'A', 4},
    {u"\\#65535", 0xFFFF, 7},
    {u"\\#00065", u'A', 7},
    {u"\\#123456", 0x3039, 7},
    {u"\\#55357\\#56832", 0xD83D, 7},
    {u"\\#65536", u'\\', 2},
    {u"\\#70000", u'\\', 2},
    {u"\\#0", u'\\', 2},
    {u"\\#00000", u'\\', 2},
    {u"\\#a", u'#', 2},
    {u"\\#", u'#', 2},
    {u"\\#\u0661", u'#', 2},  // ARABIC-INDIC DIGIT ONE is no digit here

    // Octal: up to three digits, the escape letter being the first.
    {u"\\101", u'A', 4},
    {u"\\1012", u'A', 4},
    {u"\\18", 0x01, 2},
    {u"\\777", 511, 4},
    {u"\\7777", 511, 4},
    {u"\\0", u'\\', 2},
    {u"\\00", u'\\', 2},
    {u"\\000", u'\\', 2},
    {u"\\0001", u'\\', 2},
    {u"\\001", 0x01, 4},

    // "\x": up to four hexadecimal digits, surrogates passed on as one unit.
    {u"\\x41", u'A', 4},
    {u"\\x41424", 0x4142, 6},
    {u"\\xfFfF", 0xFFFF, 6},
    {u"\\xD83D\\xDE00", 0xD83D, 6},
    {u"\\x0", u'\\', 2},
    {u"\\x0000", u'\\', 2},
    {u"\\x00001", u'\\', 2},
    {u"\\xg", u'x', 2},
    {u"\\x", u'x', 2},
    {u"\\x\uFF11", u'x', 2},  // FULLWIDTH DIGIT ONE is no digit here

    // "\u": up to four digits, surrogates refused.
    {u"\\u0041", u'A', 6},
    {u"\\u41", u'A', 4},
    {u"\\u00411", u'A', 6},
    {u"\\uD7FF", 0xD7FF, 6},
    {u"\\uE000", 0xE000, 6},
    {u"\\uD800", u'\\', 2},
    {u"\\uDFFF", u'\\', 2},
    {u"\\u0000", u'\\', 2},
    {u"\\u", u'u', 2},
    {u"\\uz", u'u', 2},

    // "\U": up to eight digits, at most U+10FFFF, surrogates refused.
    {u"\\U00000041", u'A', 10},
    {u"\\U000000410", u'A', 10},
    {u"\\U41", u'A', 4},
    {u"\\U0001F600", 0x1F600, 10},
    {u"\\U1F600", 0x1F600, 7},
    {u"\\U1F600\\-abc", 0x1F600, 7},
    {u"\\U1F600abc", u'\\', 2},
    {u"\\U0010FFFF", 0x10FFFF, 10},
    {u"\\U00110000", u'\\', 2},
    {u"\\UFFFFFFFF", u'\\', 2},
    {u"\\U0001D800", 0x1D800, 10},
    {u"\\U0000D800", u'\\', 2},
    {u"\\U0", u'\\', 2},
    {u"\\U", u'U', 2},
};

TEST(EscapeDecoding, YieldsCodePointAndConsumedUnits) {
    for (const EscapeCase& c : EscapeCases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        const char16_t* scan = c.text.c_str();
        EXPECT_EQ(uint32_t(DecodeEscape(scan)), uint32_t(c.codePoint));
        EXPECT_EQ(scan - c.text.c_str(), c.consumed - 1);
    }
}

// Every unit that is not an escape letter of its own stands for itself.
TEST(EscapeDecoding, OtherUnitsStandForThemselves) {
    const std::u16string letters = u"-abcefknpqrtv#01234567xuU";
    for (char32_t unit = 1; unit <= 0xFFFF; ++unit) {
        if (letters.find(char16_t(unit)) != std::u16string::npos) continue;
        const char16_t text[] = {u'\\', char16_t(unit), 0};
        SCOPED_TRACE(uint32_t(unit));
        const char16_t* scan = text;
        ASSERT_EQ(uint32_t(DecodeEscape(scan)), uint32_t(unit));
        ASSERT_EQ(scan, text + 1);
    }
}

struct DigitsCase {
    std::u16string digits;
    int maxDigits;  // 0 = the "\x" reader
    long result;
    int advance;  // units the position moves on
};

const DigitsCase DigitsCases[] = {
    {u"41", 0, 0x41, 2},
    {u"12345", 0, 0x1234, 4},
    {u"D800", 0, 0xD800, 4},
    {u"0", 0, 0, 0},
    {u"00001", 0, 0, 0},
    {u"g1", 0, -1, 0},
    {u"", 0, -1, 0},
    {u"0041", 4, 0x41, 4},
    {u"10000", 4, 0x1000, 4},
    {u"D800", 4, 0, 0},
    {u"0000", 4, 0, 0},
    {u"G", 4, -1, 0},
    {u"10FFFF", 8, 0x10FFFF, 6},
    {u"0001D800", 8, 0x1D800, 8},
    {u"0000DFFF", 8, 0, 0},
    {u"110000", 8, 0, 0},
    {u"1F600abc", 8, 0, 0},
    {u"FFFFFFFF", 8, 0, 0},
    {u"-1", 8, -1, 0},
};

TEST(EscapeDigits, ReadValueAndMoveOnlyOnSuccess) {
    for (const DigitsCase& c : DigitsCases) {
        SCOPED_TRACE(::testing::PrintToString(c.digits) + " max " + std::to_string(c.maxDigits));
        const char16_t* scan = c.digits.c_str();
        const long result = c.maxDigits == 0 ? ReadHexEscapeDigits(scan) : ReadCodePointDigits(scan, c.maxDigits);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(scan - c.digits.c_str(), c.advance);
    }
}

}  // namespace
}  // namespace horalux
