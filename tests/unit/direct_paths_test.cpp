// The engine writes a numeric conversion without flags or padding clause, and a
// name read whole from the locale, straight to the result buffer. These tests hold
// those direct paths to the general one through the specifier buffer, which a
// padding clause that changes nothing ("{{0}}") or a flag without effect selects:
// the same result for every conversion character, on days that reach every branch
// of the numbers, in two locales, and at every distance from the buffer's end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/engine.h"
#include "horalux/types.h"
#include "platform/test_platform.h"
#include "tests/support/platform_fixture.h"
#include "tests/support/host_capture.h"

namespace {

using horalux::DateTimeValue;
using horalux::ResultCapacity;
namespace platform = horalux::platform;

using horalux::testsupport::Utf8;

// Midnight and noon, the first and last days of the calendar, ISO weeks that
// belong to the years before and after, and a millisecond of three digits.
const DateTimeValue Moments[] = {
    {2024, 3, 2, 5, 13, 5, 9, 250},    // Tuesday
    {2024, 3, 4, 21, 0, 30, 0, 7},     // Thursday, 00:30
    {2023, 1, 0, 1, 12, 0, 59, 999},   // Sunday, ISO week 52 of 2022
    {2024, 12, 2, 31, 23, 59, 1, 0},   // Tuesday, ISO week 1 of 2025
    {1601, 1, 1, 1, 9, 9, 9, 9},       // Monday, day 1
    {9999, 12, 5, 31, 10, 0, 0, 100},  // Friday, the last day
};

using DirectPathTest = horalux::testsupport::PlatformTest;

std::u16string Format(const std::u16string& format, const DateTimeValue& value) {
    std::vector<char16_t> result(ResultCapacity, u'\x7F');
    horalux::FormatDateTime(result.data(), format.c_str(), value, 0, horalux::EscapedPercent::Twice);
    return std::u16string(result.data());
}

// The characters that have a direct path: the numeric conversions and the names.
const std::u16string DirectConversions = u"demYyCNHkIlMSLjJuwKUWVGg\u00C6\u00E6\u00E7aAbhBp";

std::string Trace(const std::u16string& format, const DateTimeValue& value) {
    return Utf8(format.size() > 40 ? u"..." + format.substr(format.size() - 40) : format) + " on " +
           std::to_string(value.year) + "-" + std::to_string(value.month) + "-" + std::to_string(value.day) + " " +
           std::to_string(value.hour);
}

TEST_F(DirectPathTest, EveryConversionCharacterWritesWhatTheGeneralPathWrites) {
    // Under the English user locale the E flag changes nothing but the path taken.
    Platform().userLocale = &platform::TestEnglish;
    for (char16_t c = 0x20; c <= 0xFF; ++c) {
        for (const DateTimeValue& value : Moments) {
            const std::u16string plain = u"<%" + std::u16string(1, c) + u">";
            const std::u16string flagged = u"<%E" + std::u16string(1, c) + u">";
            SCOPED_TRACE(Trace(plain, value));
            EXPECT_EQ(Format(plain, value), Format(flagged, value));
        }
    }
}

TEST_F(DirectPathTest, NumbersAndNamesMatchTheGeneralPathInEachLocale) {
    for (const platform::TestLocale* locale : {&platform::TestEnglish, &platform::TestFrench, &platform::TestArabic}) {
        Platform().userLocale = locale;
        for (const char16_t c : DirectConversions) {
            for (const DateTimeValue& value : Moments) {
                const std::u16string plain = u"%" + std::u16string(1, c) + u"|";
                const std::u16string clause = u"%" + std::u16string(1, c) + u"{{0}}|";
                SCOPED_TRACE(Trace(plain, value));
                EXPECT_EQ(Format(plain, value), Format(clause, value));
            }
        }
    }
}

// Plain units fill the result up to `filled` units before the specifier; the text
// is then cut at 8191 units alike on both paths. Names go straight to the result
// only while 1023 units are free, so the distances around 7168 are tried too.
TEST_F(DirectPathTest, TheResultIsCutAlikeNearTheEndOfTheBuffer) {
    Platform().userLocale = &platform::TestFrench;
    const DateTimeValue& value = Moments[2];
    std::vector<size_t> distances;
    for (size_t filled = 7160; filled <= 7172; ++filled) distances.push_back(filled);
    for (size_t filled = 8180; filled <= 8192; ++filled) distances.push_back(filled);
    for (const size_t filled : distances) {
        for (const char16_t c : DirectConversions) {
            const std::u16string filler(filled, u'x');
            const std::u16string plain = filler + u"%" + std::u16string(1, c) + u"%d";
            const std::u16string clause = filler + u"%" + std::u16string(1, c) + u"{{0}}%d{{0}}";
            SCOPED_TRACE(std::to_string(filled) + " " + Utf8(std::u16string(1, c)));
            const std::u16string result = Format(plain, value);
            EXPECT_EQ(result, Format(clause, value));
            EXPECT_LE(result.size(), ResultCapacity - 1);
        }
    }
}

// A failed read of a name appends nothing on either path, and the NUL stays after
// the text.
TEST_F(DirectPathTest, AFailedNameAppendsNothing) {
    platform::TestLocale broken = platform::TestEnglish;
    broken.dayNames[1] = nullptr;  // Tuesday
    broken.pm = nullptr;
    Platform().userLocale = &broken;
    const DateTimeValue& value = Moments[0];
    EXPECT_EQ(Format(u"<%A><%p><%d>", value), u"<><><05>");
    EXPECT_EQ(Format(u"<%A{{0}}><%p{{0}}><%d>", value), u"<{{0}}><{{0}}><05>");
}

}  // namespace
