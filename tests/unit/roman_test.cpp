// Roman numerals and ordinal suffixes, checked against converters written another way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/roman.h"
#include "horalux/types.h"

namespace horalux {
namespace {

// Subtractive greedy conversion over value and symbol pairs; thousands stay as
// repeated "M".
std::u16string ExpectedRoman(uint32_t value, bool finalJ) {
    struct Symbol {
        uint32_t value;
        const char16_t* letters;
    };
    const Symbol symbols[] = {{1000, u"M"}, {900, u"CM"}, {500, u"D"}, {400, u"CD"}, {100, u"C"},
                              {90, u"XC"},  {50, u"L"},   {40, u"XL"}, {10, u"X"},   {9, u"IX"},
                              {5, u"V"},    {4, u"IV"},   {1, u"I"}};
    std::u16string numeral;
    for (const Symbol& symbol : symbols) {
        for (; value >= symbol.value; value -= symbol.value) numeral += symbol.letters;
    }
    if (finalJ && numeral.back() == u'I') numeral.back() = u'J';
    return numeral;
}

std::u16string Decimal(uint32_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// The text written into a buffer that holds the field's digits beforehand, as the
// engine's buffer does.
std::u16string AfterRoman(uint32_t value, bool finalJ) {
    char16_t specifier[SpecifierCapacity] = {};
    Decimal(value).copy(specifier, SpecifierCapacity - 1);
    WriteRomanNumeral(value, specifier, finalJ);
    return specifier;
}

TEST(RomanNumeral, EveryValueInBothForms) {
    for (uint32_t value = 1; value <= 9999; ++value) {
        SCOPED_TRACE(value);
        ASSERT_EQ(AfterRoman(value, false), ExpectedRoman(value, false));
        ASSERT_EQ(AfterRoman(value, true), ExpectedRoman(value, true));
    }
    EXPECT_EQ(AfterRoman(9999, false), u"MMMMMMMMMCMXCIX");
}

TEST(RomanNumeral, OutOfRangeLeavesText) {
    for (uint32_t value : {0u, 10000u, 4294967295u}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(AfterRoman(value, false), Decimal(value));
        EXPECT_EQ(AfterRoman(value, true), Decimal(value));
    }
}

// Eleven, twelve and thirteen of every hundred take "th"; otherwise the last digit
// decides.
std::u16string ExpectedSuffix(uint32_t n) {
    const bool teen = n / 10 % 10 == 1;
    if (!teen && n % 10 == 1) return u"st";
    if (!teen && n % 10 == 2) return u"nd";
    if (!teen && n % 10 == 3) return u"rd";
    return u"th";
}

TEST(OrdinalSuffix, AppendsByLastTwoDigits) {
    std::vector<uint32_t> numbers;
    for (uint32_t n = 0; n <= 1000; ++n) numbers.push_back(n);
    numbers.insert(numbers.end(), {4294967291u, 4294967295u, 1000011u, 1000022u});
    for (uint32_t n : numbers) {
        SCOPED_TRACE(n);
        char16_t specifier[SpecifierCapacity] = {};
        Decimal(n).copy(specifier, SpecifierCapacity - 1);
        AppendOrdinalSuffix(n, specifier);
        ASSERT_EQ(std::u16string(specifier), Decimal(n) + ExpectedSuffix(n));
    }
}

// Both flags on 21: the suffix follows the numeral.
TEST(OrdinalSuffix, FollowsRomanNumeral) {
    for (bool finalJ : {false, true}) {
        char16_t specifier[SpecifierCapacity] = u"21";
        WriteRomanNumeral(21, specifier, finalJ);
        AppendOrdinalSuffix(21, specifier);
        EXPECT_EQ(std::u16string(specifier), finalJ ? u"XXJst" : u"XXIst");
    }
}

// A text that reaches the end of the buffer keeps its NUL inside it; the suffix is
// cut instead.
TEST(OrdinalSuffix, StaysInsideBuffer) {
    constexpr size_t GuardUnits = 16;
    constexpr char16_t GuardUnit = 0xA5A5;
    for (size_t length = SpecifierCapacity - 4; length < SpecifierCapacity; ++length) {
        SCOPED_TRACE(length);
        char16_t units[SpecifierCapacity + GuardUnits];
        for (char16_t& unit : units) unit = GuardUnit;
        const std::u16string text(length, u'9');
        text.copy(units, length);
        units[length] = 0;
        AppendOrdinalSuffix(1, units);
        const std::u16string expected = (text + u"st").substr(0, SpecifierCapacity - 1);
        EXPECT_EQ(std::u16string(units), expected);
        for (size_t i = SpecifierCapacity; i < SpecifierCapacity + GuardUnits; ++i) ASSERT_EQ(units[i], GuardUnit);
    }
}

}  // namespace
}  // namespace horalux
