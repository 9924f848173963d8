// Input formats: what each conversion reads, how the fields make a moment, the
// errors with their carets, and the round trip: what a format writes, the same
// format reads back as the moment written.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/errors.h"
#include "format/engine.h"
#include "format/reader.h"
#include "horalux/text.h"
#include "platform/test_platform.h"
#include "tests/support/platform_fixture.h"

namespace horalux {
namespace {

using testsupport::PlatformTest;

std::string Narrow(const char16_t* text) {
    std::string out;
    for (; *text != 0; ++text) out += *text < 0x80 ? char(*text) : '?';
    return out;
}

// Renders every field, the weekday included, so a single string comparison checks the whole
// moment.
std::string Shown(const DateTimeValue& v) {
    char text[64];
    // The layout gives, for example, "2024-03-05 13:05:09.250 w2". The cases show w0 is Sunday
    // (2023-12-31) and w2 is Tuesday (2024-03-05).
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u w%u", v.year, v.month, v.day, v.hour,
                  v.minute, v.second, v.millisecond, v.dayOfWeek);
    return text;
}

// Messages are written into a MessageCapacity buffer and then narrowed, so the tests can compare
// them with plain ASCII literals.
std::string MessageOf(const ArgumentError& error) {
    char16_t text[MessageCapacity];
    WriteMessageText(error, u"", text);
    return Narrow(text);
}

// The test platform's clock: Tuesday 5 March 2024 13:05:09.250 local.
ClockReading TestClock() {
    // Zero-initialised so that any field the two platform reads leave alone stays zero.
    ClockReading clock{};
    platform::ReadLocalTime(clock.local);
    platform::ReadSystemTime(clock.utc);
    return clock;
}

// The reading names are loaded from the platform's current locale, so they must be loaded again
// each time the locale changes. UseLocale and SetUp both do that.
class ReaderTest : public PlatformTest {
protected:
    void UseLocale(const platform::TestLocale& locale) {
        // The locale is held by pointer, so it must outlive the reads that follow. The tests pass
        // only the platform's named test locales.
        Platform().userLocale = &locale;
        // Without this reload, names_ would still hold the previous locale's names.
        LoadReadingNames(names_);
    }
    void SetUp() override {
        PlatformTest::SetUp();
        // The names load after the base SetUp, so they come from the platform's default test
        // locale.
        LoadReadingNames(names_);
    }
    // Reads with the format as it stands and with its items read once, which
    // must read alike: the same moment, or the same error at the same place.
    int32_t Read(const char16_t* text, const char16_t* format, ReadMoment& moment, ArgumentError& error,
                 const ClockReading& clock = TestClock()) {
        const int32_t status = ReadWithFormat(text, format, names_, clock, moment, error);
        // The items are counted first and the vector is sized to fit before PrepareFormatItems
        // fills it, using the same Extended dialect for both calls.
        std::vector<FormatItem> items(CountFormatItems(format, Dialect::Extended));
        PrepareFormatItems(format, Dialect::Extended, items.data(), items.size());
        ReadMoment prepared{};
        ArgumentError preparedError{};
        const PreparedFormat once{format, items.data(), items.size()};
        // The second read writes to its own moment and error, so the plain read's results, which
        // the caller receives, stay untouched.
        const int32_t preparedStatus = ReadWithFormat(text, once, names_, clock, prepared, preparedError);
        EXPECT_EQ(preparedStatus, status);
        // The fields are compared only when both reads agree on success or on failure. A split
        // outcome has already been reported by the status check above.
        if (status == 0 && preparedStatus == 0) {
            EXPECT_EQ(Shown(prepared.value), Shown(moment.value));
            EXPECT_EQ(prepared.nanosecond, moment.nanosecond);
            EXPECT_EQ(prepared.seconds, moment.seconds);
        } else if (status != 0 && preparedStatus != 0) {
            EXPECT_EQ(MessageOf(preparedError), MessageOf(error));
            EXPECT_EQ(preparedError.caret, error.caret);
        }
        // The status, moment and error handed back are those of the plain read.
        return status;
    }
    // This holds the names every read in the fixture uses.
    // BadInputFormatsAreRefusedBeforeAnyReading edits it directly.
    ReadingNames names_;
};

// The fault table further down reuses this struct: moment then holds the expected message, and utc
// holds the caret's offset into the text.
struct ReadCase {
    const char16_t* format;
    const char16_t* text;
    const char* moment;  // as Shown writes it
    int32_t utc;
};

TEST_F(ReaderTest, EachConversionReadsWhatItWrites) {
    // A worked example: "13:05:09 +0100" is one hour east of UTC, so it reads as 12:05:09 UTC.
    // "-05:30" adds 5h30 and gives 18:35:09. Both set utc to 1.
    const ReadCase cases[] = {
        {u"%d/%b/%Y:%H:%M:%S %z", u"05/Mar/2024:13:05:09 +0100", "2024-03-05 12:05:09.000 w2", 1},
        {u"%d/%b/%Y:%H:%M:%S %z", u"05/Mar/2024:13:05:09 -05:30", "2024-03-05 18:35:09.000 w2", 1},
        {u"%FT%T%z", u"2024-03-05T00:30:00Z", "2024-03-05 00:30:00.000 w2", 1},
        // A missing year is the latest that puts the date at or before the
        // clock's, 2024-03-05 13:05:09.250; white space reads any run of it.
        {u"%b %e %H:%M:%S", u"Mar  5 13:05:09", "2024-03-05 13:05:09.000 w2", 0},
        {u"%b %e %T", u"Dec 31 23:59:59", "2023-12-31 23:59:59.000 w0", 0},
        {u"%?d %B %Y", u"5th March 2024", "2024-03-05 00:00:00.000 w2", 0},
        {u"%d.%m.%Y", u"  05.03.2024  ", "2024-03-05 00:00:00.000 w2", 0},
        {u"%A %?d %B %OY", u"tuesday 5TH MARCH mmxxiv", "2024-03-05 00:00:00.000 w2", 0},
        {u"%Y %O?j", u"2024 LXVth", "2024-03-05 00:00:00.000 w2", 0},
        {u"%#OY", u"MMXXIJ", "2022-01-01 00:00:00.000 w6", 0},
        {u"%OH:%M", u"XXIV:15", "2024-03-05 00:15:00.000 w2", 0},
        {u"%G-W%V-%u", u"2024-W10-2", "2024-03-05 00:00:00.000 w2", 0},
        {u"%G-W%V", u"2020-W01", "2019-12-30 00:00:00.000 w1", 0},  // a week alone is its Monday
        {u"%#Q", u"2026-W53-7", "2027-01-03 00:00:00.000 w0", 0},
        {u"%Y-%j", u"2024-366", "2024-12-31 00:00:00.000 w2", 0},
        {u"%Q", u"2024-065", "2024-03-05 00:00:00.000 w2", 0},
        {u"%s", u"1709643909", "2024-03-05 13:05:09.000 w2", 1},
        {u"%s", u"-11644473600", "1601-01-01 00:00:00.000 w1", 1},
        {u"%H:%M", u"07:30", "2024-03-05 07:30:00.000 w2", 0},  // a time alone is today
        {u"%A", u"Friday", "2024-03-08 00:00:00.000 w5", 0},     // a weekday alone is the next one
        {u"%A", u"Tuesday", "2024-03-05 00:00:00.000 w2", 0},
        {u"%B", u"july", "2024-07-01 00:00:00.000 w1", 0},
        {u"%e.%m.%y", u" 5.03.24", "2024-03-05 00:00:00.000 w2", 0},
        {u"%e.%m.%y", u"31.12.69", "1969-12-31 00:00:00.000 w3", 0},
        {u"%C%y-%m-%d", u"1601-01-01", "1601-01-01 00:00:00.000 w1", 0},
        {u"%I:%M %p", u"12:05 am", "2024-03-05 00:05:00.000 w2", 0},
        {u"%r", u"01:05:09 PM", "2024-03-05 13:05:09.000 w2", 0},
        {u"%D %R", u"03/05/24 13:05", "2024-03-05 13:05:00.000 w2", 0},
        {u"%v", u" 5-Mar-2024", "2024-03-05 00:00:00.000 w2", 0},
        {u"%#v", u"5-Mar-2024", "2024-03-05 00:00:00.000 w2", 0},
        {u"%J %T.%L", u"155369 13:05:09.250", "2026-05-21 13:05:09.250 w4", 0},
        {u"%U %w %Y", u"09 2 2024", "2024-03-05 00:00:00.000 w2", 0},
        {u"%W %u %Y", u"10 2 2024", "2024-03-05 00:00:00.000 w2", 0},
        {u"%@ %F", u"T 2024-03-05", "2024-03-05 00:00:00.000 w2", 0},
        {u"%%%Y\\x41", u"%2024A", "2024-01-01 00:00:00.000 w1", 0},
        {u"%F%n%T", u"2024-03-05\t \n13:05:09", "2024-03-05 13:05:09.000 w2", 0},
        {u"%H:%M %#Z", u"13:00 A", "2024-03-05 12:00:00.000 w2", 1},
        {u"%H:%M %Z", u"13:00 gmt", "2024-03-05 13:00:00.000 w2", 1},
        {u"%a %d %b", u"Tue 05 Mar", "2024-03-05 00:00:00.000 w2", 0},
        {u"%#Ea %F", u"Tu 2024-03-05", "2024-03-05 00:00:00.000 w2", 0},
        {u"%\u00C6 %\u00E6 %\u00E7 %F", u"29 366 1 2024-02-01", "2024-02-01 00:00:00.000 w4", 0},
        // A padding clause reads the field with its fill on the side it was put.
        {u"%d{{5:*}}-%m{{-4:_}}-%Y{{~8}}", u"***05-03__- 2024   ", "2024-03-05 00:00:00.000 w2", 0},
        {u"%H{{4:48}}%M", u"000005", "2024-03-05 00:05:00.000 w2", 0},
        {u"%B{{.3}} %Y", u"Sep 2024", "2024-09-01 00:00:00.000 w0", 0},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(Narrow(c.format) + " <- " + Narrow(c.text));
        ReadMoment moment{};
        ArgumentError error{};
        // ASSERT stops this case on failure and prints the reader's message, so the checks below
        // never see an unread moment.
        ASSERT_EQ(Read(c.text, c.format, moment, error), 0) << MessageOf(error);
        EXPECT_EQ(Shown(moment.value), c.moment);
        EXPECT_EQ(moment.utc, c.utc);
        // The seconds must match the value whether or not utc is set.
        EXPECT_EQ(moment.seconds, SecondsOfDateTime(moment.value));
    }
}

// A fraction of the second is a decimal fraction of 1 to 9 digits, but right
// after a number of no fixed length, which leaves it exactly its digits; %s and
// a fraction are one signed number.
TEST_F(ReaderTest, FractionsReadToTheNanosecond) {
    // The expected seconds and nanoseconds of the moment read.
    struct FractionCase {
        const char16_t* format;
        const char16_t* text;
        int64_t seconds;
        uint32_t nanosecond;
    };
    // In "%s%L", the text "-750" is -0.750 seconds, which reads as -1 second plus 250000000 ns.
    // The text "5" is one number whose last three digits form the fraction, giving 0 s and 5 ms.
    const FractionCase cases[] = {
        {u"%FT%T.%L%z", u"2024-03-05T12:45:00.5Z", 1709642700, 500000000},
        {u"%FT%T.%L%z", u"2024-03-05T12:45:00.005Z", 1709642700, 5000000},
        {u"%T.%L", u"00:00:01.1234", 1709596801, 123400000},
        {u"%T.%f", u"00:00:01.123456", 1709596801, 123456000},
        {u"%T,%#f", u"00:00:01,123456789", 1709596801, 123456789},
        {u"%s%L", u"1709642707250", 1709642707, 250000000},
        {u"%s%L", u"-750", -1, 250000000},
        {u"%s%L", u"5", 0, 5000000},
        {u"%s%f", u"+1709642707250123", 1709642707, 250123000},
        {u"%s%#f", u"1709642707250123456", 1709642707, 250123456},
        {u"%s%#f", u"-1", -1, 999999999},
        {u"%s.%L", u"-1.250", -1, 250000000},
        {u"%J%L", u"155369250", 1779321600, 250000000},
        {u"%s%~L", u"1709642707250", 1709642707, 250000000},
        {u"%H:%M:%S%:z", u"13:05:09+01:00", 1709640309, 0},
        {u"%H:%M:%S%:z", u"13:05:09-0130", 1709649309, 0},
    };
    for (const FractionCase& c : cases) {
        SCOPED_TRACE(Narrow(c.format) + " <- " + Narrow(c.text));
        ReadMoment moment{};
        ArgumentError error{};
        ASSERT_EQ(Read(c.text, c.format, moment, error), 0) << MessageOf(error);
        EXPECT_EQ(moment.seconds, c.seconds);
        EXPECT_EQ(moment.nanosecond, c.nanosecond);
        // The value's millisecond is the nanosecond truncated: 123456789 ns gives 123.
        EXPECT_EQ(moment.value.millisecond, c.nanosecond / 1000000);
    }
    // Here moment is the message and utc is the caret offset. For example, "13:05:09." puts the
    // caret at 9, the end, where the digits of %L were expected.
    const ReadCase faults[] = {
        {u"%T.%L", u"13:05:09.", "Expected a number for %L", 9},
        {u"%J%L", u"155", "Expected a number for %J", 0},
        {u"%J%L", u"15536925012", "Syntax error (expected the end of the date and time)", 10},
        {u"%s%L", u"-", "Expected a number for %s", 0},
        {u"%s%L", u"99999999999999999", "Seconds since 1970 must be -11644473600 - 253402300799: 999999999999", 0},
    };
    for (const ReadCase& c : faults) {
        SCOPED_TRACE(Narrow(c.format) + " <- " + Narrow(c.text));
        ReadMoment moment{};
        ArgumentError error{};
        ASSERT_NE(Read(c.text, c.format, moment, error), 0);
        EXPECT_EQ(MessageOf(error), c.moment);
        // The caret is measured in UTF-16 units from the start of the text.
        EXPECT_EQ(error.caret - c.text, c.utc);
    }
}

// Fields a text leaves out come from the reference moment's local date; a month
// and a day without a year take the latest year that puts them at or before it.
TEST_F(ReaderTest, MissingFieldsComeFromTheReference) {
    struct ReferenceCase {
        DateTimeValue reference;
        const char16_t* format;
        const char16_t* text;
        const char* moment;
    };
    // The fields go year, month, weekday, day, then the time, as the values show: 2025-01-05 is a
    // Sunday, weekday 0, at 10:00.
    const DateTimeValue january{2025, 1, 0, 5, 10, 0, 0, 0};
    const DateTimeValue march{2024, 3, 2, 5, 13, 5, 9, 250};
    // This reference is the first day of the range, 1601-01-01, a Monday.
    const DateTimeValue first{1601, 1, 1, 1, 0, 0, 0, 0};
    // Against 2025-01-05 10:00:00, "Jan 5 10:00:01" lies one second ahead, so it takes 2024. "Jan
    // 5 10:00:00" is not later than the reference, so it keeps 2025.
    const ReferenceCase cases[] = {
        {january, u"%b %e %T", u"Dec 31 23:59:59", "2024-12-31 23:59:59.000 w2"},
        {january, u"%b %e %T", u"Jan  5 10:00:00", "2025-01-05 10:00:00.000 w0"},
        {january, u"%b %e %T", u"Jan  5 10:00:01", "2024-01-05 10:00:01.000 w5"},
        {january, u"%b %e", u"Feb 29", "2024-02-29 00:00:00.000 w4"},
        {march, u"%m-%d", u"02-29", "2024-02-29 00:00:00.000 w4"},
        {march, u"%m-%d %T.%L", u"03-05 13:05:09.251", "2023-03-05 13:05:09.251 w0"},
        {january, u"%H:%M", u"07:30", "2025-01-05 07:30:00.000 w0"},
        {january, u"%d", u"31", "2025-01-31 00:00:00.000 w5"},
        {january, u"%B", u"march", "2025-03-01 00:00:00.000 w6"},
        {january, u"%A", u"Monday", "2025-01-06 00:00:00.000 w1"},
    };
    for (const ReferenceCase& c : cases) {
        SCOPED_TRACE(Narrow(c.format) + " <- " + Narrow(c.text));
        // The reference serves as both the local and the UTC reading.
        ClockReading reference{c.reference, c.reference};
        ReadMoment moment{};
        ArgumentError error{};
        ASSERT_EQ(Read(c.text, c.format, moment, error, reference), 0) << MessageOf(error);
        EXPECT_EQ(Shown(moment.value), c.moment);
    }
    ClockReading reference{first, first};
    ReadMoment moment{};
    ArgumentError error{};
    // The latest Dec 31 at or before 1601-01-01 falls in 1600, which is below the range, so the
    // read must fail.
    EXPECT_NE(Read(u"Dec 31", u"%b %d", moment, error, reference), 0);
    EXPECT_EQ(MessageOf(error), "Date out of range: the years are 1601 - 9999");
}

TEST_F(ReaderTest, NamesInTheLocaleEnglishAndNativeDigits) {
    // Switching locale reloads names_, so the French names below become readable.
    UseLocale(platform::TestFrench);
    const ReadCase french[] = {
        {u"%A %d %B %Y", u"MARDI 05 MARS 2024", "2024-03-05 00:00:00.000 w2", 0},
        {u"%a %d %b %Y", u"lun. 05 F\u00c9VR. 2024", "2024-02-05 00:00:00.000 w1", 0},
        {u"%d %B %Y", u"05 August 2024", "2024-08-05 00:00:00.000 w1", 0},  // English as well
        {u"%EA %d %EB", u"Tuesday 05 March", "2024-03-05 00:00:00.000 w2", 0},
        {u"%B", u"juillet", "2024-07-01 00:00:00.000 w1", 0},  // the longest name, not juil.
    };
    for (const ReadCase& c : french) {
        SCOPED_TRACE(Narrow(c.text));
        ReadMoment moment{};
        ArgumentError error{};
        ASSERT_EQ(Read(c.text, c.format, moment, error), 0) << MessageOf(error);
        EXPECT_EQ(Shown(moment.value), c.moment);
    }
    ReadMoment moment{};
    ArgumentError error{};
    // The moment and error from the loop are not reused; this pair is the one declared just above.
    EXPECT_NE(Read(u"mardi 05 mars", u"%EA %d %EB", moment, error), 0);  // E reads English only

    // Native digits under %~ and the locale's designator with no hour read as 12:00, as the
    // expected string shows.
    UseLocale(platform::TestArabic);
    ASSERT_EQ(Read(u"\u0660\u0665/\u0660\u0663/\u0662\u0660\u0662\u0664 \u0645", u"%~d/%~m/%~Y %p", moment, error), 0)
        << MessageOf(error);
    EXPECT_EQ(Shown(moment.value), "2024-03-05 12:00:00.000 w2");
}

// For the format checks, text is null and the caret counts units into the format instead.
struct FailCase {
    const char16_t* format;
    const char16_t* text;
    const char* message;
    size_t caret;  // units into the text
};

TEST_F(ReaderTest, ErrorsNameTheFaultAndPointAtIt) {
    // For "%F %j", 2024-03-05 is day 31 + 29 + 5 = 65 of a leap year, so 066 conflicts with the
    // date. The caret at 11 points at the %j field.
    const FailCase cases[] = {
        {u"%A %F", u"Tuesday 2024-03-06", "Tuesday does not match the date: 2024-03-06 is a Wednesday", 0},
        {u"%F %j", u"2024-03-05 066", "%j reads 66, but the date and time read give 65", 11},
        {u"%F %u", u"2024-03-05 3", "Wednesday does not match the date: 2024-03-05 is a Tuesday", 11},
        {u"%G-W%V %F", u"2024-W11 2024-03-05", "%V reads 11, but the date and time read give 10", 6},
        {u"%F", u"2024-13-01", "%m must be 1 - 12: 13", 5},
        {u"%F", u"2024-02-30", "Day must be 1 - 29: 30", 8},
        {u"%F", u"1500-01-01", "%Y must be 1601 - 9999: 1500", 0},
        {u"%G-W%V-%u", u"2023-W53-1", "Week number must be 1 - 52: 53", 6},
        {u"%Y-%j", u"2023-366", "Day number is 1 - 365: 366", 5},
        {u"%d/%b/%Y", u"05/Foo/2024", "Expected a month name", 3},
        {u"%A", u"Someday", "Expected a day name", 0},
        {u"%I %p", u"11 xm", "Expected the AM or PM designator", 3},
        {u"%?d %B", u"5xx March", "Expected an ordinal suffix: st, nd, rd or th", 1},
        {u"%OY", u"MMXXIIII", "Expected a Roman numeral for %Y", 0},
        {u"%H:%M %Z", u"13:05 CET", "Zone abbreviations are ambiguous: give an offset, UTC, GMT or Z", 6},
        {u"%H:%M %z", u"13:05 +2500", "Expected an offset from UTC: +hhmm, +hh:mm or Z", 6},
        {u"%#Z", u"J", "Expected a military zone letter", 0},
        {u"%@", u"X", "Expected a weekday letter: U, M, T, W, R, F or S", 0},
        {u"%F", u"2024-03-05 x", "Syntax error (expected the end of the date and time)", 11},
        {u"%F", u"2024/03/05", "Expected \"-\"", 4},
        {u"%F %T", u"2024-03-05", "Expected a number for %H", 10},
        {u"%F\\t%T", u"2024-03-05", "Expected a number for %H", 10},
        {u"%Y\\e", u"2024", "Expected U+001B", 4},
        // Outside ASCII a character is named, never shown: no invisible or
        // bidirectional one reaches the message.
        {u"%Y\u202E", u"2024x", "Expected U+202E", 4},
        {u"%Y\u00E9", u"2024e", "Expected U+00E9", 4},
        {u"%Y\U0001F600", u"2024", "Expected U+1F600", 4},
        {u"%s", u"999999999999", "Seconds since 1970 must be -11644473600 - 253402300799: 999999999999", 0},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(Narrow(c.format) + " <- " + Narrow(c.text));
        ReadMoment moment{};
        ArgumentError error{};
        // The tests expect ArgumentFailed exactly, not just any nonzero status.
        ASSERT_EQ(Read(c.text, c.format, moment, error), ArgumentFailed);
        EXPECT_EQ(MessageOf(error), c.message);
        // The error must echo the very text that was read, not a copy of it, since the caret is
        // measured from its start.
        EXPECT_EQ(error.echo, c.text);
        EXPECT_EQ(size_t(error.caret - c.text), c.caret);
    }
}

TEST_F(ReaderTest, BadInputFormatsAreRefusedBeforeAnyReading) {
    const FailCase cases[] = {
        {u"", nullptr, "The input format is empty", 0},
        {u"%F %", nullptr, "The input format ends inside a conversion", 3},
        {u"%Y %#E", nullptr, "The input format ends inside a conversion", 3},
        {u"%F %x", nullptr, "The locale's picture for %x cannot be read back", 3},
    };
    // A locale whose short date no format reads back.
    names_.pictures[0][0] = 0;
    for (const FailCase& c : cases) {
        SCOPED_TRACE(Narrow(c.format));
        ArgumentError error{};
        // CheckInputFormat takes no text. It checks the format against names_ alone.
        ASSERT_EQ(CheckInputFormat(c.format, names_, error), ArgumentFailed);
        EXPECT_EQ(MessageOf(error), c.message);
        // An empty format gives no caret worth checking, so that case skips the offset.
        if (c.format[0] != 0) {
            EXPECT_EQ(size_t(error.caret - c.format), c.caret);
        }
    }
    ArgumentError error{};
    // This format passes even though the short date picture was altered above.
    EXPECT_EQ(CheckInputFormat(u"%d/%b/%Y:%H:%M:%S %z \\% %q %{{", names_, error), 0);
}

TEST_F(ReaderTest, TheFirstFormatThatReadsAllOfTheTextWins) {
    const char16_t* formats[] = {u"%F %T", u"%d/%b/%Y:%T %z", u"%F"};
    ReadMoment moment{};
    ArgumentError error{};
    // "%F %T" fails on this text, so the second format, which reads all of it, supplies the
    // moment.
    ASSERT_EQ(ReadWithFormats(u"05/Mar/2024:13:05:09 +0000", formats, 3, names_, TestClock(), moment, error), 0);
    EXPECT_EQ(Shown(moment.value), "2024-03-05 13:05:09.000 w2");
    // Only "%F" reads the bare date. It has no zone, so utc is 0.
    ASSERT_EQ(ReadWithFormats(u"2024-03-05", formats, 3, names_, TestClock(), moment, error), 0);
    EXPECT_EQ(moment.utc, 0);
    // None reads it: the error of the one that read furthest.
    const char16_t* text = u"2024-03-05 13:05:09 x";
    // "%F %T" reads the most, 20 units up to the 'x', so its error and caret are the ones
    // reported.
    ASSERT_EQ(ReadWithFormats(text, formats, 3, names_, TestClock(), moment, error), ArgumentFailed);
    EXPECT_EQ(MessageOf(error), "Syntax error (expected the end of the date and time)");
    EXPECT_EQ(size_t(error.caret - text), 20u);
}

// This is a plain test. ReadEpochSeconds takes neither names nor a clock.
TEST(EpochSeconds, ReadAsDateReadsThem) {
    struct Case {
        const char16_t* text;
        int32_t status;
        const char* moment;  // or the message
    };
    // The '@' may be preceded by white space. Without it the status is NoEpochSeconds, and the
    // error is then not checked. "@-1.25" is 1.25 s before 1970, which gives 23:59:58.750.
    const Case cases[] = {
        {u"@1709643909", 0, "2024-03-05 13:05:09.000 w2"},
        {u" @0 ", 0, "1970-01-01 00:00:00.000 w4"},
        {u"@+86400", 0, "1970-01-02 00:00:00.000 w5"},
        {u"@1709643909.123456", 0, "2024-03-05 13:05:09.123 w2"},
        {u"@1709643909,5", 0, "2024-03-05 13:05:09.500 w2"},
        {u"@-1.25", 0, "1969-12-31 23:59:58.750 w3"},
        {u"@-11644473600", 0, "1601-01-01 00:00:00.000 w1"},
        {u"@253402300799.999", 0, "9999-12-31 23:59:59.999 w5"},
        {u"1709643909", NoEpochSeconds, ""},
        {u"@", ArgumentFailed, "Bad seconds since 1970"},
        {u"@12x", ArgumentFailed, "Syntax error (expected the end of the date and time)"},
        {u"@-11644473601", ArgumentFailed,
         "Seconds since 1970 must be -11644473600 - 253402300799: -11644473601"},
        {u"@253402300800", ArgumentFailed, "Seconds since 1970 must be -11644473600 - 253402300799: 253402300800"},
        {u"@99999999999999999999999", ArgumentFailed, "Date out of range: the years are 1601 - 9999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        ReadMoment moment{};
        ArgumentError error{};
        ASSERT_EQ(ReadEpochSeconds(c.text, moment, error), c.status);
        if (c.status == 0) {
            EXPECT_EQ(Shown(moment.value), c.moment);
            // Seconds since 1970 always read as UTC in these cases.
            EXPECT_EQ(moment.utc, 1);
            EXPECT_EQ(moment.seconds, SecondsOfDateTime(moment.value));
        } else if (c.status == ArgumentFailed) {
            EXPECT_EQ(MessageOf(error), c.moment);
        }
    }
}

// The round trip. Each format fixes the moment (or its date, or its moment in
// UTC) over its years; every day of those years is written with a time drawn
// from the day, and read back.
enum class Kept { DateTime, Date, Instant };

// firstYear and lastYear are inclusive. Every day between them is tried, or every DayStride-th
// day.
struct RoundTrip {
    const char16_t* format;
    Kept kept;
    const platform::TestLocale* locale;
    uint32_t firstYear;
    uint32_t lastYear;
};

// The sanitizers make every call many times slower; there a sample of the days
// stands for all of them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int32_t DayStride = 97;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(undefined_behavior_sanitizer)
// Under a sanitizer only every 97th day is tried.
constexpr int32_t DayStride = 97;
#else
// Without a sanitizer every day is tried.
constexpr int32_t DayStride = 1;
#endif
#else
// A compiler without __has_feature also tries every day.
constexpr int32_t DayStride = 1;
#endif

TEST_F(ReaderTest, WhatAFormatWritesItReadsBack) {
    const RoundTrip trips[] = {
        {u"%F %T", Kept::DateTime, &platform::TestEnglish, MinYear, MaxYear},
        {u"%G-W%V-%u", Kept::Date, &platform::TestEnglish, MinYear, MaxYear},
        {u"%Y-%j", Kept::Date, &platform::TestEnglish, MinYear, MaxYear},
        {u"%s", Kept::Instant, &platform::TestEnglish, MinYear, MaxYear},
        {u"%d/%b/%Y:%H:%M:%S %z", Kept::Instant, &platform::TestEnglish, MinYear, MaxYear},
        {u"%A %?d %B %OY", Kept::Date, &platform::TestEnglish, MinYear, MaxYear},
        {u"%e.%m.%y", Kept::Date, &platform::TestEnglish, 1969, 2068},
        {u"%A %d %B %Y %H:%M:%S", Kept::DateTime, &platform::TestEnglish, MinYear, MaxYear},
        {u"%A %d %B %Y %H:%M:%S", Kept::DateTime, &platform::TestFrench, MinYear, MaxYear},
        {u"%a %e %b %Y %T", Kept::DateTime, &platform::TestFrench, MinYear, MaxYear},
        {u"%A %~d %B %~Y %~H:%~M:%~S", Kept::DateTime, &platform::TestArabic, MinYear, MaxYear},
        {u"%a %b %e %I:%M:%S.%L %p %Y", Kept::DateTime, &platform::TestEnglish, MinYear, MaxYear},
        {u"%^A %,B %d %Y %r", Kept::DateTime, &platform::TestEnglish, MinYear, MaxYear},
        {u"%#Q %T", Kept::DateTime, &platform::TestEnglish, MinYear, MaxYear},
        {u"%J %R", Kept::Date, &platform::TestEnglish, MinYear, MaxYear},
        {u"%U %w %Y", Kept::Date, &platform::TestEnglish, MinYear, MaxYear},
        {u"%W %u %Y", Kept::Date, &platform::TestEnglish, MinYear, MaxYear},
        {u"%v %OH:%M:%S%#Z", Kept::Instant, &platform::TestEnglish, MinYear, MaxYear},
        {u"%Od{{4:*}} %Om{{-5:.}} %OC%y %k:%M", Kept::Date, &platform::TestEnglish, MinYear, MaxYear},
        // The locale's pictures.
        {u"%c", Kept::DateTime, &platform::TestEnglish, MinYear, MaxYear},
        {u"%#c", Kept::DateTime, &platform::TestFrench, MinYear, MaxYear},
        {u"%x %#X", Kept::DateTime, &platform::TestArabic, MinYear, MaxYear},
    };
    // Offsets east of UTC in seconds that the zone takes in turn: whole hours for
    // the military letters, and the others for %z and %s.
    const int32_t hours[] = {0, 3600, -5 * 3600, 12 * 3600, -12 * 3600};
    // The half-hour and 14-hour entries exercise offsets that are not whole hours and the largest
    // offset.
    const int32_t offsets[] = {0, 3600, -5 * 3600, 5 * 3600 + 1800, -(9 * 3600 + 30 * 60), 14 * 3600};
    for (const RoundTrip& trip : trips) {
        SCOPED_TRACE(Narrow(trip.format));
        UseLocale(*trip.locale);
        // Formats that end in Z (here "%v %OH:%M:%S%#Z") take offsets from hours, the whole-hour
        // list.
        const bool wholeHours = TextLength(trip.format) > 2 && trip.format[TextLength(trip.format) - 1] == u'Z';
        // Only the exact format "%s" counts. Other formats that contain %s are not treated this
        // way.
        const bool epochSeconds = std::u16string(trip.format) == u"%s";
        // Day numbers make the walk over the years a single integer loop, with both ends
        // inclusive.
        const int32_t first = DayNumberFromDate(trip.firstYear, 1, 1);
        const int32_t last = DayNumberFromDate(trip.lastYear, 12, 31);
        // Reporting stops after five failures in a trip, so a broken format does not flood the
        // output.
        int failures = 0;
        // The seed is fixed, so every run draws the same times and offsets.
        uint64_t seed = 0x9E3779B97F4A7C15u;
        for (int32_t day = first; day <= last && failures < 5; day += DayStride) {
            // A linear congruential step; the draw below drops its low 11 bits.
            seed = seed * 6364136223846793005u + 1442695040888963407u;
            DateTimeValue value{};
            DateFromDayNumber(day, value);
            const uint64_t draw = seed >> 11;
            // Date trips keep midnight. That way "%J %R", which writes hours and minutes, still
            // reads back the value unchanged.
            if (trip.kept != Kept::Date) {
                // For example, a draw of 100000 gives hour 100000 % 24 = 16, minute 4166 % 60 =
                // 26, second 69 % 60 = 9 and millisecond 1.
                value.hour = uint16_t(draw % 24);
                value.minute = uint16_t(draw / 24 % 60);
                value.second = uint16_t(draw / 1440 % 60);
                value.millisecond = uint16_t(draw / 86400 % 1000);
            }
            // The same draw picks the offset: one of 5 whole hours, or one of 6 offsets for the
            // other formats.
            const int32_t east = wholeHours ? hours[draw % 5] : offsets[draw % 6];
            // The zone is given the offset negated.
            const platform::ZoneInForce zone{platform::ZoneStandard, -east, u"ZZZ"};
            char16_t text[ResultCapacity];
            FormatDateTime(text, trip.format, value, 0, WritingRules{EscapedPercent::Once, &zone});
            ReadMoment moment{};
            ArgumentError error{};
            // Read also checks the prepared-items path on each written text.
            if (Read(text, trip.format, moment, error) != 0) {
                ADD_FAILURE() << Narrow(text) << ": " << MessageOf(error);
                ++failures;
                continue;
            }
            DateTimeValue expected = value;
            if (trip.kept == Kept::Instant) {
                // An instant is compared in UTC. Local 13:00 written with east 3600 should read
                // back as 12:00.
                DateTimeFromSeconds(SecondsOfDateTime(value) - east, expected);
                // Seconds since 1970 carry no millisecond.
                expected.millisecond = epochSeconds ? 0 : value.millisecond;
            }
            // Instant trips other than "%s" keep the millisecond only when the format has %L, as
            // do DateTime trips.
            if (!epochSeconds && trip.kept != Kept::Date) {
                // Only the formats with %L keep the millisecond.
                bool milliseconds = false;
                // Any 'L' in the format counts. Among the trips, only the "%L" conversion supplies
                // one.
                for (const char16_t* f = trip.format; *f != 0; ++f) milliseconds = milliseconds || *f == u'L';
                if (!milliseconds) expected.millisecond = 0;
            }
            // The comparison covers every field, the weekday included, along with the utc flag and
            // the seconds derived from the expected value.
            if (std::memcmp(&moment.value, &expected, sizeof expected) != 0 ||
                moment.utc != (trip.kept == Kept::Instant ? 1 : 0) || moment.seconds != SecondsOfDateTime(expected)) {
                ADD_FAILURE() << Narrow(text) << " read as " << Shown(moment.value) << ", written from "
                              << Shown(expected);
                ++failures;
            }
        }
    }
}

}  // namespace
}  // namespace horalux
