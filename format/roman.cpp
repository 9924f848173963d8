// Roman numerals (with the final-J form) and English ordinal suffixes.
#include "format/roman.h"

#include <cstddef>

#include "horalux/text.h"
#include "horalux/types.h"

namespace horalux {
namespace {

constexpr uint32_t MaxRomanValue = 9999;

// Letters for one decimal digit, by position (hundreds, tens, units) and digit.
constexpr char16_t RomanDigits[3][10][5] = {
    {u"", u"C", u"CC", u"CCC", u"CD", u"D", u"DC", u"DCC", u"DCCC", u"CM"},
    {u"", u"X", u"XX", u"XXX", u"XL", u"L", u"LX", u"LXX", u"LXXX", u"XC"},
    {u"", u"I", u"II", u"III", u"IV", u"V", u"VI", u"VII", u"VIII", u"IX"},
};

static_assert(MaxRomanLength < SpecifierCapacity, "a Roman numeral and its NUL fit the specifier buffer");

// By n mod 10 where the teens do not apply; every other digit takes "th".
constexpr char16_t OrdinalSuffixes[4][3] = {u"th", u"st", u"nd", u"rd"};

}  // namespace

void WriteRomanNumeral(uint32_t value, char16_t* specifier, bool finalJ) {
    if (value == 0 || value > MaxRomanValue) return;
    size_t n = 0;  // [0, MaxRomanLength]
    for (uint32_t thousands = value / 1000; thousands > 0; --thousands) specifier[n++] = u'M';
    const uint32_t digits[3] = {value / 100 % 10, value / 10 % 10, value % 10};
    for (size_t position = 0; position < 3; ++position) {
        for (const char16_t* letter = RomanDigits[position][digits[position]]; *letter != 0; ++letter) {
            specifier[n++] = *letter;
        }
    }
    if (finalJ && specifier[n - 1] == u'I') specifier[n - 1] = u'J';
    specifier[n] = 0;
}

void AppendOrdinalSuffix(uint32_t number, char16_t* specifier) {
    const uint32_t lastTwo = number % 100;
    const uint32_t last = number % 10;
    const size_t index = (lastTwo >= 10 && lastTwo <= 19) || last > 3 ? 0 : last;
    // The text of a numeric conversion is short; the copy is bounded all the same,
    // so that a text reaching the end of the buffer loses the suffix, not its NUL.
    size_t n = 0;
    while (n + 1 < SpecifierCapacity && specifier[n] != 0) ++n;
    CopyBounded(specifier + n, SpecifierCapacity - n, OrdinalSuffixes[index]);
}

}  // namespace horalux
