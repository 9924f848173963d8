// The conversion characters on the test platform: every conversion with and
// without #, the English names, the zone conversions in every zone state, failed
// locale calls, and a sweep of a 400-year cycle against the C library.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "format/context.h"
#include "format/engine.h"
#include "platform/test_platform.h"
#include "tests/support/platform_fixture.h"
#include "tests/support/host_capture.h"

namespace {

using horalux::DateTimeValue;
namespace platform = horalux::platform;

using horalux::testsupport::Utf8;

// Sakamoto's day of week, 0 = Sunday, kept apart from the calendar under test.
uint16_t DayOfWeek(int year, int month, int day) {
    // Month offsets of Sakamoto's method, indexed by month - 1.
    static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count as months of the previous year, which moves the leap day to the
    // end of the counted year.
    if (month < 3) --year;
    // Example: 5 March 2024 gives (2024 + 506 - 20 + 5 + 2 + 5) % 7 = 2, a Tuesday.
    return uint16_t((year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7);
}

// Builds a value whose day of week is computed here rather than by the calendar under test, so
// rows cannot carry a mismatched weekday.
DateTimeValue Moment(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                     int millisecond = 0) {
    // The field order is year, month, day of week, day, hour, minute, second, millisecond.
    return DateTimeValue{uint16_t(year),   uint16_t(month),  DayOfWeek(year, month, day), uint16_t(day),
                         uint16_t(hour),   uint16_t(minute), uint16_t(second),            uint16_t(millisecond)};
}

// The test platform's clock: Tuesday 5 March 2024, 13:05:09.250.
const DateTimeValue Now = Moment(2024, 3, 5, 13, 5, 9, 250);

// Runs the whole engine and returns UTF-8 so that failures print readably; utc is handed to the
// engine unchanged, and 1 makes the zone conversions report UTC.
std::string Format(const char16_t* format, const DateTimeValue& value, int32_t utc = 0) {
    char16_t result[horalux::ResultCapacity];
    horalux::FormatDateTime(result, format, value, utc, horalux::EscapedPercent::Twice);
    return Utf8(result);
}

using ConversionTest = horalux::testsupport::PlatformTest;

// One conversion's written text, the outcome it reported, and whether RunConversion took the
// character at all.
struct ConversionRun {
    std::string text;
    horalux::ConversionOutcome outcome;
    bool converted;
};

// Runs one conversion straight, with what the engine would have before it: an
// empty specifier buffer and the last number of an earlier specifier.
ConversionRun RunOne(char16_t conversion, bool alternate, const DateTimeValue& value, int32_t utc = 0,
           uint32_t earlierLastNumber = 0) {
    // The context gets the given utc switch and null for the other inputs.
    horalux::FormatContext context;
    horalux::StartFormatContext(utc, nullptr, nullptr, 0, context);
    char16_t specifier[horalux::SpecifierCapacity] = {};
    horalux::SpecifierWriter out{specifier, 0};
    // The outcome starts not numeric, with the given last number and a roman value of 0, so a test
    // can see which fields a conversion overwrites.
    horalux::ConversionOutcome outcome{false, earlierLastNumber, 0};
    // "%#d" becomes {'%', '#', 'd', 0}, and "%d" becomes {'%', 'd', 0, 0}.
    const char16_t text[] = {u'%', alternate ? u'#' : conversion, alternate ? conversion : u'\0', 0};
    horalux::FormatItem item;
    // The conversion is parsed in the plugin dialect so the item has the same form the engine
    // would pass.
    horalux::NextFormatItem(text, text, horalux::Dialect::Plugin, item);
    const bool converted = horalux::RunConversion(item, value, context, out, outcome);
    // The specifier buffer was zero-filled, so whatever the conversion wrote is already
    // terminated.
    return ConversionRun{Utf8(specifier), outcome, converted};
}

// lastNumber is the number last written and romanValue the number reported for roman-numeral use;
// rows with romanValue 0 are conversions that report none.
struct NumericRow {
    char16_t conversion;
    bool alternate;
    DateTimeValue value;
    const char* text;
    uint32_t lastNumber;
    uint32_t romanValue;
};

// The rows show where the two numbers part: at 00:30 %H writes "00" but reports a roman value of
// 24, and %#C on 2023 reports 2000 while writing "20".
TEST_F(ConversionTest, NumericConversionsWriteTheirNumberAndReportItsLastNumberAndRomanValue) {
    const NumericRow rows[] = {
        {u'd', false, Now, "05", 5, 5},
        {u'd', true, Now, "5", 5, 5},
        {u'e', false, Now, " 5", 5, 5},
        {u'e', true, Now, "5", 5, 5},
        {u'e', false, Moment(2024, 3, 25), "25", 25, 25},
        {u'm', false, Now, "03", 3, 3},
        {u'm', true, Now, "3", 3, 3},
        {u'Y', false, Now, "2024", 2024, 2024},
        {u'Y', true, Now, "2024", 2024, 2024},
        {u'y', false, Moment(2005, 1, 2), "05", 5, 0},
        {u'y', true, Moment(2005, 1, 2), "5", 5, 0},
        {u'C', false, Moment(2000, 1, 1), "20", 20, 20},
        {u'C', false, Moment(2001, 1, 1), "20", 20, 20},
        {u'C', true, Moment(2023, 1, 1), "20", 20, 2000},
        {u'N', false, Moment(2000, 1, 1), "20", 20, 20},
        {u'N', false, Moment(2001, 1, 1), "21", 21, 21},
        {u'N', true, Moment(2001, 1, 1), "21", 21, 2100},
        {u'H', false, Now, "13", 13, 13},
        {u'H', false, Moment(2024, 3, 5, 0, 30), "00", 0, 24},
        {u'H', true, Moment(2024, 3, 5, 0, 30), "0", 0, 24},
        {u'k', false, Moment(2024, 3, 5, 0, 30), " 0", 0, 24},
        {u'k', false, Now, "13", 13, 13},
        {u'k', true, Moment(2024, 3, 5, 7), "7", 7, 7},
        {u'I', false, Now, "01", 1, 1},
        {u'I', true, Now, "1", 1, 1},
        {u'I', false, Moment(2024, 3, 5, 0, 30), "12", 12, 12},
        {u'I', false, Moment(2024, 3, 5, 12), "12", 12, 12},
        {u'I', false, Moment(2024, 3, 5, 23), "11", 11, 11},
        {u'l', false, Now, " 1", 1, 1},
        {u'l', true, Now, "1", 1, 1},
        {u'l', false, Moment(2024, 3, 5, 0), "12", 12, 12},
        {u'M', false, Now, "05", 5, 0},
        {u'M', true, Now, "5", 5, 0},
        {u'S', false, Now, "09", 9, 0},
        {u'S', true, Now, "9", 9, 0},
        {u'L', false, Now, "250", 250, 0},
        {u'L', false, Moment(2024, 3, 5, 0, 0, 0, 7), "007", 7, 0},
        {u'L', true, Moment(2024, 3, 5, 0, 0, 0, 7), "7", 7, 0},
        {u'j', false, Now, "065", 65, 65},
        {u'j', false, Moment(2024, 1, 5), "005", 5, 5},
        {u'j', true, Moment(2024, 1, 5), "5", 5, 5},
        {u'j', false, Moment(2024, 12, 31), "366", 366, 366},
        {u'J', false, Moment(1601, 1, 1), "1", 1, 0},
        {u'J', false, Moment(1970, 1, 1), "134775", 134775, 0},
        {u'J', true, Now, "154562", 154562, 0},
        {u'J', false, Moment(9999, 12, 31), "3067671", 3067671, 0},
        {u'u', false, Now, "2", 2, 2},
        {u'u', true, Moment(2023, 1, 1), "7", 7, 7},
        {u'w', false, Now, "2", 2, 0},
        {u'w', true, Moment(2023, 1, 1), "0", 0, 0},
        {u'K', false, Now, "3", 3, 3},
        {u'K', true, Moment(2023, 1, 1), "1", 1, 1},
        {u'U', false, Moment(2023, 1, 1), "01", 1, 0},
        {u'U', true, Moment(2023, 1, 1), "1", 1, 0},
        {u'U', false, Moment(2022, 1, 1), "00", 0, 0},
        {u'W', false, Moment(2023, 1, 1), "00", 0, 0},
        {u'W', true, Moment(2023, 1, 2), "1", 1, 0},
        {u'W', false, Moment(2024, 12, 31), "53", 53, 0},
        {u'V', false, Moment(2023, 1, 1), "52", 52, 52},
        {u'V', false, Moment(2020, 12, 31), "53", 53, 53},
        {u'V', false, Moment(2021, 1, 3), "53", 53, 53},
        {u'V', false, Moment(2024, 12, 30), "01", 1, 1},
        {u'V', true, Moment(2024, 12, 30), "1", 1, 1},
        {u'G', false, Moment(2023, 1, 1), "2022", 2022, 2022},
        {u'G', false, Moment(2021, 1, 3), "2020", 2020, 2020},
        {u'G', true, Moment(2024, 12, 30), "2025", 2025, 2025},
        {u'G', false, Moment(1601, 1, 1), "1601", 1601, 1601},
        {u'G', false, Moment(9999, 1, 1), "9998", 9998, 9998},
        {u'g', false, Moment(2024, 12, 30), "25", 25, 0},
        {u'g', true, Moment(2009, 1, 1), "09", 9, 0},
        {u'\u00C6', false, Moment(2024, 2, 10), "29", 29, 29},
        {u'\u00C6', true, Moment(2023, 2, 10), "28", 28, 28},
        {u'\u00C6', false, Moment(2023, 4, 30), "30", 30, 30},
        {u'\u00C6', false, Moment(2023, 12, 1), "31", 31, 31},
        {u'\u00E6', false, Moment(2023, 6, 1), "365", 365, 365},
        {u'\u00E6', true, Moment(2024, 6, 1), "366", 366, 366},
        {u'\u00E7', false, Moment(2000, 6, 1), "1", 1, 0},
        {u'\u00E7', true, Moment(1900, 6, 1), "0", 0, 0},
        {u'\u00E7', false, Moment(2023, 6, 1), "0", 0, 0},
    };
    // Each row runs on its own through RunOne, so no earlier row's last number leaks into it.
    for (const NumericRow& row : rows) {
        const std::u16string name = (row.alternate ? u"%#" : u"%") + std::u16string(1, row.conversion);
        // The hour is in the trace because several rows differ only in their hour.
        SCOPED_TRACE(Utf8(name.c_str()) + " on " + std::to_string(row.value.year) + "-" + std::to_string(row.value.month) +
                     "-" + std::to_string(row.value.day) + " " + std::to_string(row.value.hour));
        const ConversionRun run = RunOne(row.conversion, row.alternate, row.value);
        EXPECT_TRUE(run.converted);
        EXPECT_EQ(run.text, row.text);
        EXPECT_TRUE(run.outcome.numeric);
        EXPECT_EQ(run.outcome.lastNumber, row.lastNumber);
        EXPECT_EQ(run.outcome.romanValue, row.romanValue);
    }
}

// Rows of %s values, each run with the UTC switch on.
struct SecondsRow {
    DateTimeValue value;
    bool alternate;
    const char* text;
    // For -82 the field is 82: the sign is dropped and the last two digits stay.
    uint32_t lastNumber;  // the last two digits as written, whatever the sign
};

// 23:58:38 on 31 December 1969 is 82 seconds before the epoch, so %s writes "-82" and reports 82.
TEST_F(ConversionTest, SecondsSince1970UnderUtcCarryTheirOwnLastDigits) {
    const SecondsRow rows[] = {
        {Moment(1970, 1, 1), false, "0", 0},
        {Moment(1970, 1, 1, 0, 0, 0, 999), true, "0", 0},
        {Moment(2000, 1, 1), false, "946684800", 0},
        {Moment(1969, 12, 31, 23, 59, 59), false, "-1", 1},
        {Moment(1969, 12, 31, 23, 59, 55), true, "-5", 5},
        {Moment(1969, 12, 31, 23, 59, 49), false, "-11", 11},
        {Moment(1969, 12, 31, 23, 58, 38), false, "-82", 82},
        {Moment(1601, 1, 1), false, "-11644473600", 0},
        {Moment(9999, 12, 31, 23, 59, 59), false, "253402300799", 99},
        {Now, false, "1709643909", 9},
    };
    for (const SecondsRow& row : rows) {
        SCOPED_TRACE(row.text);
        // The UTC switch set to 1 makes the seconds count from the given time with no zone bias.
        const ConversionRun run = RunOne(u's', row.alternate, row.value, 1);
        EXPECT_EQ(run.text, row.text);
        EXPECT_TRUE(run.outcome.numeric);
        EXPECT_EQ(run.outcome.lastNumber, row.lastNumber);
        EXPECT_EQ(run.outcome.romanValue, 0u);
    }
}

// Each conversion is given an earlier last number of 77; a text conversion must leave it as it was
// and report no roman value.
TEST_F(ConversionTest, TextConversionsAreNotNumericAndKeepTheLastNumber) {
    // Every character is tried both plain and with #, and each must write some text.
    for (const char16_t* c = u"DFRTrQvaAbhBpPxXczZ"; *c != 0; ++c) {
        for (const bool alternate : {false, true}) {
            const std::u16string name = (alternate ? u"%#" : u"%") + std::u16string(1, *c);
            SCOPED_TRACE(Utf8(name.c_str()));
            const ConversionRun run = RunOne(*c, alternate, Now, 0, 77);
            EXPECT_TRUE(run.converted);
            EXPECT_FALSE(run.text.empty());
            EXPECT_FALSE(run.outcome.numeric);
            EXPECT_EQ(run.outcome.lastNumber, 77u);
            EXPECT_EQ(run.outcome.romanValue, 0u);
        }
    }
}

// For these characters RunConversion returns false and writes nothing, so the engine's own
// handling decides what they produce.
TEST_F(ConversionTest, TheEngineOwnConversionsAndTheFallbackAreLeftToTheEngine) {
    for (const char16_t* c = u"%@ntfioq{}\u00C5\u00E9"; *c != 0; ++c) {
        SCOPED_TRACE(Utf8(std::u16string(1, *c).c_str()));
        const ConversionRun run = RunOne(*c, false, Now);
        EXPECT_FALSE(run.converted);
        EXPECT_EQ(run.text, "");
    }
}

struct TextRow {
    const char16_t* format;
    DateTimeValue value;
    const char* expected;
};

// These run through the full engine, so any padding inside a composite text shows: %v pads a
// one-digit day with a space, and %#Q writes the ISO week-numbering year.
TEST_F(ConversionTest, TextsBuiltFromSeveralFields) {
    const TextRow rows[] = {
        {u"%D", Now, "03/05/24"},
        {u"%#D", Now, "3/5/24"},
        {u"%D", Moment(2005, 11, 20), "11/20/05"},
        {u"%#D", Moment(2005, 11, 20), "11/20/5"},
        {u"%F", Now, "2024-03-05"},
        {u"%#F", Now, "2024-3-5"},
        {u"%R", Now, "13:05"},
        {u"%#R", Moment(2024, 3, 5, 7, 5), "7:5"},
        {u"%T", Now, "13:05:09"},
        {u"%#T", Moment(2024, 3, 5, 7, 5, 3), "7:5:3"},
        {u"%r", Now, "01:05:09 PM"},
        {u"%#r", Now, "01:05:09 PM"},
        {u"%r", Moment(2024, 3, 5, 0, 30), "12:30:00 AM"},
        {u"%Q", Now, "2024-065"},
        {u"%#Q", Now, "2024-W10-2"},
        {u"%Q", Moment(2024, 12, 31), "2024-366"},
        {u"%#Q", Moment(2023, 1, 1), "2022-W52-7"},
        {u"%#Q", Moment(2024, 12, 30), "2025-W01-1"},
        {u"%v", Now, " 5-Mar-2024"},
        {u"%#v", Now, "5-Mar-2024"},
        {u"%v", Moment(2024, 12, 25), "25-Dec-2024"},
    };
    for (const TextRow& row : rows) {
        SCOPED_TRACE(Utf8(row.format));
        EXPECT_EQ(Format(row.format, row.value), row.expected);
    }
}

struct LocaleRow {
    const platform::TestLocale* locale;
    const char16_t* format;
    DateTimeValue value;
    const char* expected;
};

// E selects the English names even in French, and # gives the long date picture and the 24-hour
// time, but %Ep in Arabic still writes the Arabic designator.
TEST_F(ConversionTest, NamesDesignatorsAndPicturesComeFromTheUserLocaleOrEnglish) {
    const platform::TestLocale* english = &platform::TestEnglish;
    const platform::TestLocale* french = &platform::TestFrench;
    const platform::TestLocale* arabic = &platform::TestArabic;
    // 3 March 2024 is a Sunday, which covers index 0 of the day names.
    const DateTimeValue sunday = Moment(2024, 3, 3);
    // A Monday in February, chosen for the accented French month name.
    const DateTimeValue february = Moment(2024, 2, 5, 9, 30);
    const LocaleRow rows[] = {
        {english, u"%a", Now, "Tue"},
        {english, u"%#a", Now, "Tue"},
        {english, u"%Ea", Now, "Tue"},
        {english, u"%#Ea", Now, "Tu"},
        {english, u"%a", sunday, "Sun"},
        {english, u"%a", Moment(2024, 3, 4), "Mon"},
        {english, u"%A", sunday, "Sunday"},
        {english, u"%A", Moment(2024, 3, 9), "Saturday"},
        {english, u"%#A", Now, "Tuesday"},
        {english, u"%b", Now, "Mar"},
        {english, u"%h", Moment(2024, 1, 5), "Jan"},
        {english, u"%#h", Moment(2024, 11, 5), "Nov"},
        {english, u"%#b", Moment(2024, 12, 5), "Dec"},
        {english, u"%B", Now, "March"},
        {english, u"%#B", Moment(2024, 12, 5), "December"},
        {english, u"%p", Now, "PM"},
        {english, u"%p", Moment(2024, 3, 5, 11, 59), "AM"},
        {english, u"%p", Moment(2024, 3, 5, 12), "PM"},
        {english, u"%#p", Moment(2024, 3, 5, 0, 30), "AM"},
        {english, u"%P", Now, "pm"},
        {english, u"%#P", Moment(2024, 3, 5, 0, 30), "am"},
        {english, u"%x", Now, "3/5/2024"},
        {english, u"%#x", Now, "Tuesday, March 5, 2024"},
        {english, u"%X", Now, "1:05:09 PM"},
        {english, u"%#X", Now, "13:05:09"},
        {english, u"%c", Now, "3/5/2024 1:05:09 PM"},
        {english, u"%#c", Now, "Tuesday, March 5, 2024 1:05:09 PM"},
        {french, u"%a", Now, "mar."},
        {french, u"%#a", Now, "mar."},
        {french, u"%#Ea", Now, "Tu"},
        {french, u"%A", sunday, "dimanche"},
        {french, u"%EA", sunday, "Sunday"},
        {french, u"%b", february, u8"f\u00e9vr."},
        {french, u"%Eb", february, "Feb"},
        {french, u"%B", february, u8"f\u00e9vrier"},
        {french, u"%EB", february, "February"},
        {french, u"%v", Now, " 5-mars-2024"},
        {french, u"%Ev", Now, " 5-Mar-2024"},
        {french, u"%#Ev", Now, "5-Mar-2024"},
        {french, u"%x", february, "05/02/2024"},
        {french, u"%Ex", february, "05/02/2024"},
        {french, u"%#x", february, u8"lundi 5 f\u00e9vrier 2024"},
        {french, u"%X", Now, "13:05:09"},
        {french, u"%c", Now, "05/03/2024 13:05:09"},
        {arabic, u"%p", Now, u8"\u0645"},
        {arabic, u"%Ep", Now, u8"\u0645"},
        {arabic, u"%P", Moment(2024, 3, 5, 1), u8"\u0635"},
    };
    for (const LocaleRow& row : rows) {
        // The locale's first day name goes into the trace to tell which locale failed.
        SCOPED_TRACE(Utf8(row.format) + " " + Utf8(row.locale->dayNames[0]));
        // The installed platform is changed directly; the fixture restores it when the test ends.
        Platform().userLocale = row.locale;
        EXPECT_EQ(Format(row.format, row.value), row.expected);
    }
}

struct FailureRow {
    const platform::TestLocale* locale;
    const char16_t* format;
    std::string expected;
};

TEST_F(ConversionTest, FailedLocaleCallsKeepWhatWasWrittenBefore) {
    // Index 2 is March and index 1 is Tuesday, since the day names start with Sunday.
    platform::TestLocale missing = platform::TestEnglish;  // March, Tuesday and PM missing
    missing.abbrevMonthNames[2] = nullptr;
    missing.dayNames[1] = nullptr;
    missing.pm = nullptr;
    missing.time = u"HH:mm:ss";

    platform::TestLocale longName = platform::TestEnglish;
    // Twenty units is longer than any shipped name; %v must write it whole.
    longName.abbrevMonthNames[2] = u"Marchmarchmarchmarch";  // 20 units

    // A picture whose text cannot fit the specifier buffer makes its call fail.
    const std::u16string tooLong = u"'" + std::u16string(1100, u'x') + u"'";
    // longDate and longTime point into tooLong, which has to outlive every row that uses them.
    platform::TestLocale longDate = platform::TestEnglish;
    longDate.longDate = tooLong.c_str();
    platform::TestLocale longTime = platform::TestEnglish;
    longTime.time = tooLong.c_str();

    // A date of 1015 units and the space leave 8 units for the time and its NUL.
    const std::u16string nearlyFull = u"'" + std::u16string(1015, u'x') + u"'";
    platform::TestLocale timeFits = platform::TestEnglish;
    timeFits.longDate = nearlyFull.c_str();
    timeFits.time = u"H:mm:s";
    platform::TestLocale timeTooLong = timeFits;
    timeTooLong.time = u"H:mm:ss";
    // The date part as %#c writes it for timeFits and timeTooLong, followed by the space.
    const std::string dateAndSpace = std::string(1015, 'x') + " ";

    // Only the part that fails is lost: %v with no March writes " 5--2024", and %#c with a failing
    // long date still writes the space and the time.
    const FailureRow rows[] = {
        {&missing, u"[%b]", "[]"},
        {&missing, u"[%A]", "[]"},
        {&missing, u"[%p]", "[]"},
        {&missing, u"[%P]", "[]"},
        {&missing, u"[%v]", "[ 5--2024]"},
        {&missing, u"[%#v]", "[5--2024]"},
        {&missing, u"[%r]", "[01:05:09 ]"},
        {&missing, u"[%Eb]", "[Mar]"},
        {&longName, u"[%v]", "[ 5-Marchmarchmarchmarch-2024]"},
        {&longDate, u"[%#x]", "[]"},
        {&longDate, u"[%#c]", "[ 1:05:09 PM]"},
        {&longDate, u"[%c]", "[3/5/2024 1:05:09 PM]"},
        {&longTime, u"[%X]", "[]"},
        {&longTime, u"[%#X]", "[13:05:09]"},
        {&longTime, u"[%c]", "[3/5/2024 ]"},
        {&timeFits, u"[%#c]", "[" + dateAndSpace + "13:05:9]"},
        {&timeTooLong, u"[%#c]", "[" + dateAndSpace + "]"},
    };
    // Each row formats Now with the row's locale installed and checks that the parts written
    // before the failure are kept.
    for (const FailureRow& row : rows) {
        SCOPED_TRACE(Utf8(row.format));
        Platform().userLocale = row.locale;
        EXPECT_EQ(Format(row.format, Now), row.expected);
    }
}

// One zone setup and its expected "%z|%Z|%#Z|%s" output.
struct ZoneRow {
    int32_t utc;
    int32_t state;
    int32_t bias;
    int32_t standardBias;
    int32_t daylightBias;
    const char16_t* registryName;  // nullptr: no registry value
    uint32_t registryType;
    const char* expected;  // "%z|%Z|%#Z|%s" at 2024-03-05 13:05:09
};

// The offset is minus the bias plus the bias of the current state: Daylight with 300 and -60 gives
// 240, written as -0400. Unknown uses bias alone, so 300 with a standard bias of 15 still gives
// -0500. %#Z writes a letter only for whole hours from -12 to +12.
TEST_F(ConversionTest, ZoneOffsetNameLetterAndSecondsFollowTheZoneStateAndBias) {
    constexpr int32_t Unknown = platform::ZoneUnknown;
    constexpr int32_t Standard = platform::ZoneStandard;
    constexpr int32_t Daylight = platform::ZoneDaylight;
    constexpr int32_t Invalid = platform::ZoneInvalid;
    constexpr uint32_t String = platform::RegistryString;
    // The registry type number used for the ExpandString row.
    constexpr uint32_t ExpandString = 2;
    // With utc set to 1, every row writes +0000 and Z whatever the zone state; the name comes from
    // the registry only when its type is String and it is not empty, and otherwise it is UTC.
    const ZoneRow rows[] = {
        {0, Standard, 300, 0, -60, nullptr, 0, "-0500|Eastern Standard Time|R|1709661909"},
        {0, Standard, 240, 60, -60, nullptr, 0, "-0500|Eastern Standard Time|R|1709661909"},
        {0, Daylight, 300, 0, -60, nullptr, 0, "-0400|Eastern Daylight Time|Q|1709658309"},
        {0, Daylight, 0, 0, -60, nullptr, 0, "+0100|Eastern Daylight Time|A|1709640309"},
        {0, Daylight, -330, 0, -60, nullptr, 0, "+0630|Eastern Daylight Time|-|1709620509"},
        {0, Unknown, 300, 15, -60, nullptr, 0, "-0500|Eastern Standard Time|R|1709661909"},
        {0, Unknown, -60, 0, -60, nullptr, 0, "+0100|Eastern Standard Time|A|1709640309"},
        {0, Invalid, 300, 0, -60, nullptr, 0, "+0000||-|1709643909"},
        {0, Invalid, 0, 0, 0, nullptr, 0, "+0000||-|1709643909"},
        {0, Standard, 0, 0, -60, nullptr, 0, "+0000|Eastern Standard Time|Z|1709643909"},
        {0, Standard, -330, 0, -60, nullptr, 0, "+0530|Eastern Standard Time|-|1709624109"},
        {0, Standard, 30, 0, -60, nullptr, 0, "-0030|Eastern Standard Time|-|1709645709"},
        {0, Standard, 720, 0, -60, nullptr, 0, "-1200|Eastern Standard Time|Y|1709687109"},
        {0, Standard, -720, 0, -60, nullptr, 0, "+1200|Eastern Standard Time|M|1709600709"},
        {0, Standard, 780, 0, -60, nullptr, 0, "-1300|Eastern Standard Time|-|1709690709"},
        {0, Standard, -780, 0, -60, nullptr, 0, "+1300|Eastern Standard Time|-|1709597109"},
        {1, Standard, 300, 0, -60, nullptr, 0, "+0000|UTC|Z|1709643909"},
        {1, Daylight, -330, 0, -60, nullptr, 0, "+0000|UTC|Z|1709643909"},
        {1, Invalid, 300, 0, -60, nullptr, 0, "+0000|UTC|Z|1709643909"},
        {1, Standard, 300, 0, -60, u"Coordinated Universal Time", String,
         "+0000|Coordinated Universal Time|Z|1709643909"},
        {1, Standard, 300, 0, -60, u"Coordinated Universal Time", ExpandString, "+0000|UTC|Z|1709643909"},
        {1, Standard, 300, 0, -60, u"", String, "+0000|UTC|Z|1709643909"},
    };
    for (const ZoneRow& row : rows) {
        SCOPED_TRACE(std::string(row.expected) + " state " + std::to_string(row.state) + " utc " +
                     std::to_string(row.utc));
        platform::TestPlatform& p = Platform();
        p.zoneState = row.state;
        p.zone.bias = row.bias;
        p.zone.standardBias = row.standardBias;
        p.zone.daylightBias = row.daylightBias;
        // Cleared for every row, because the fixture restores the platform only when the whole
        // test ends, and a registry value from an earlier row would otherwise remain.
        p.utcValuePresent = false;
        if (row.registryName != nullptr) {
            platform::SetTestUtcValue(p, row.registryName);
            p.utcValueType = row.registryType;
        }
        EXPECT_EQ(Format(u"%z|%Z|%#Z|%s", Now, row.utc), row.expected);
    }
}

// The C library's broken-down UTC time of a time_t.
std::tm UtcTime(std::time_t t) {
    // Zero-initialized so every field has a value after the call.
    std::tm tm{};
#ifdef _WIN32
    // The Windows function takes its arguments in the opposite order from the POSIX one.
    gmtime_s(&tm, &t);
#else
    gmtime_r(&t, &tm);
#endif
    return tm;
}

// Every day of the cycle from 1 January 1601 is formatted by the C library and by the engine, and
// the two texts must match field for field.
TEST(ConversionSweep, WeekDatesDayCountsAndSecondsAgreeWithTheCLibraryOverA400YearCycle) {
    // Day number 134775 is 1 January 1970, so day number 1 lies 134774 days earlier.
    constexpr int64_t FirstDay = -134774;  // 1 January 1601, counted from 1 January 1970
    constexpr int64_t CycleDays = 146097;  // 400 Gregorian years
    constexpr int64_t EpochDayNumber = 134775;
    char16_t result[horalux::ResultCapacity];
    for (int64_t day = FirstDay; day < FirstDay + CycleDays; ++day) {
        // A different time of day for each date, so that %s sees hours, minutes and seconds.
        const int64_t timeOfDay = ((day * 7919) % 86400 + 86400) % 86400;
        const std::time_t t = std::time_t(day * 86400 + timeOfDay);
        const std::tm tm = UtcTime(t);
        char expected[128];
        // The strftime fields line up with the engine's format, with "%G-W%V-%u" standing for %#Q.
        const size_t length = std::strftime(expected, sizeof expected, "%Y-%m-%d|%G|%g|%V|%G-W%V-%u|%U|%W|%j|", &tm);
        // The day number and seconds are appended to compare %J and %s, which strftime does not
        // provide.
        std::snprintf(expected + length, sizeof expected - length, "%lld|%lld", static_cast<long long>(day + EpochDayNumber),
                      static_cast<long long>(t));
        SCOPED_TRACE(expected);

        // tm_wday counts from 0 for Sunday, which matches the value's day of week; milliseconds
        // stay 0 because time_t holds whole seconds.
        const DateTimeValue value{uint16_t(tm.tm_year + 1900), uint16_t(tm.tm_mon + 1), uint16_t(tm.tm_wday),
                                  uint16_t(tm.tm_mday),        uint16_t(tm.tm_hour),    uint16_t(tm.tm_min),
                                  uint16_t(tm.tm_sec),         0};
        // UTC mode is on, so %s has to equal t exactly.
        horalux::FormatDateTime(result, u"%F|%G|%g|%V|%#Q|%U|%W|%j|%J|%s", value, 1, horalux::EscapedPercent::Twice);
        // An ASSERT ends the sweep at the first mismatch instead of reporting every later day.
        ASSERT_EQ(Utf8(result), expected);
    }
}

}  // namespace
