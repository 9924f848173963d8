// ParseDateTime: accepted arguments with their record, utc flag and rest position;
// rejected arguments with the error they describe, and the exact text the plug-in
// writes for it; day offsets against a known today; every week date and ordinal
// date of a 400-year cycle; and the readers of a whole argument text and of a
// date-time standing alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "calendar/calendar.h"
#include "calendar/parser.h"
#include "platform/test_platform.h"
#include "plugin/errors.h"
#include "tests/cases/parser_cases.h"
#include "tests/support/host_capture.h"

namespace {

using horalux::ArgumentError;
using horalux::DateTimeValue;
using horalux::Message;
using horalux::ParseDateTime;
using horalux::testsupport::Captured;
using horalux::testsupport::ResetHost;
using horalux::testsupport::Utf16;
using horalux::testsupport::Utf8;

struct Clock {
    DateTimeValue local;
    DateTimeValue system;
};

// DateTimeValue fields in order: year, month, day of week, day, hour, minute,
// second, millisecond.
enum ClockIndex { Year2024, Near1601, Near9999, Past9999 };
constexpr Clock Clocks[] = {
    // Local Tuesday 5 March 2024 23:30 while UTC is already Wednesday 6 March.
    {{2024, 3, 2, 5, 23, 30, 45, 678}, {2024, 3, 3, 6, 4, 30, 45, 678}},
    // Local Wednesday 3 January 1601 (day 3), UTC Tuesday 2 January (day 2).
    {{1601, 1, 3, 3, 5, 0, 0, 0}, {1601, 1, 2, 2, 19, 0, 0, 0}},
    // Local Thursday 30 December 9999, UTC Friday 31 December 9999 (the last day).
    {{9999, 12, 4, 30, 20, 0, 0, 0}, {9999, 12, 5, 31, 1, 0, 0, 0}},
    // A clock past the calendar's years, which a Windows clock can show.
    {{10000, 1, 6, 1, 0, 0, 0, 0}, {10000, 1, 6, 1, 0, 0, 0, 0}},
};

std::string Describe(const DateTimeValue& v) {
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u (weekday %u) %02u:%02u:%02u.%03u", unsigned(v.year),
                  unsigned(v.month), unsigned(v.day), unsigned(v.dayOfWeek), unsigned(v.hour), unsigned(v.minute),
                  unsigned(v.second), unsigned(v.millisecond));
    return text;
}

bool Same(const DateTimeValue& a, const DateTimeValue& b) {
    return a.year == b.year && a.month == b.month && a.dayOfWeek == b.dayOfWeek && a.day == b.day &&
           a.hour == b.hour && a.minute == b.minute && a.second == b.second && a.millisecond == b.millisecond;
}

class ParseDateTimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform_ = horalux::platform::InstalledTestPlatform();
        ASSERT_NE(platform_, nullptr);
        savedLocal_ = platform_->localNow;
        savedSystem_ = platform_->systemNow;
        ResetHost();
    }
    void TearDown() override {
        platform_->localNow = savedLocal_;
        platform_->systemNow = savedSystem_;
        ResetHost();
    }
    void SetClock(ClockIndex index) {
        platform_->localNow = Clocks[index].local;
        platform_->systemNow = Clocks[index].system;
    }

private:
    horalux::platform::TestPlatform* platform_ = nullptr;
    DateTimeValue savedLocal_{};
    DateTimeValue savedSystem_{};
};

struct AcceptedCase {
    const char* argument;  // UTF-8
    ClockIndex clock;
    DateTimeValue expected;
    int32_t utc;
    size_t rest;  // UTF-16 units from the start of the argument
};

constexpr AcceptedCase AcceptedCases[] = {
    // The clock, as it reads, for the star shapes; nothing after the stars is theirs.
    {"*", Year2024, Clocks[Year2024].local, 0, 1},
    {"**", Year2024, Clocks[Year2024].system, 1, 2},
    {"**,%Y", Year2024, Clocks[Year2024].system, 1, 2},
    {"*Z", Year2024, Clocks[Year2024].local, 0, 1},
    {"* 12:00", Year2024, Clocks[Year2024].local, 0, 2},
    // Calendar dates
    {"2024-02-29", Year2024, {2024, 2, 4, 29, 0, 0, 0, 0}, 0, 10},
    {"02024-002-0029,x", Year2024, {2024, 2, 4, 29, 0, 0, 0, 0}, 0, 14},
    {"1601-01-01", Year2024, {1601, 1, 1, 1, 0, 0, 0, 0}, 0, 10},
    {"9999-12-31", Year2024, {9999, 12, 5, 31, 0, 0, 0, 0}, 0, 10},
    {"2024-01-01   ,x", Year2024, {2024, 1, 1, 1, 0, 0, 0, 0}, 0, 13},
    {"2024-01-01\u3000\u00a0\t,x", Year2024, {2024, 1, 1, 1, 0, 0, 0, 0}, 0, 13},
    {"2024-01-01\u200b,x", Year2024, {2024, 1, 1, 1, 0, 0, 0, 0}, 0, 10},
    // Ordinal dates: a number without a second hyphen is the day of the year.
    {"2024-060", Year2024, {2024, 2, 4, 29, 0, 0, 0, 0}, 0, 8},
    {"2024-60", Year2024, {2024, 2, 4, 29, 0, 0, 0, 0}, 0, 7},
    {"2024-12", Year2024, {2024, 1, 5, 12, 0, 0, 0, 0}, 0, 7},
    {"2024-13", Year2024, {2024, 1, 6, 13, 0, 0, 0, 0}, 0, 7},
    {"2024-366", Year2024, {2024, 12, 2, 31, 0, 0, 0, 0}, 0, 8},
    {"2023-365", Year2024, {2023, 12, 0, 31, 0, 0, 0, 0}, 0, 8},
    // Week dates store the calendar year, which differs near the turn of the year.
    {"2020-W01-1", Year2024, {2019, 12, 1, 30, 0, 0, 0, 0}, 0, 10},
    {"2026-W53-7", Year2024, {2027, 1, 0, 3, 0, 0, 0, 0}, 0, 10},
    {"2024-w01-3", Year2024, {2024, 1, 3, 3, 0, 0, 0, 0}, 0, 10},
    {"1601-W01-1", Year2024, {1601, 1, 1, 1, 0, 0, 0, 0}, 0, 10},
    {"9999-W52-5", Year2024, {9999, 12, 5, 31, 0, 0, 0, 0}, 0, 10},
    {"2024-W1-1", Year2024, {2024, 1, 1, 1, 0, 0, 0, 0}, 0, 9},
    // Time of day after T or white space
    {"2024-01-01T12:30", Year2024, {2024, 1, 1, 1, 12, 30, 0, 0}, 0, 16},
    {"2024-01-01t12:30,x", Year2024, {2024, 1, 1, 1, 12, 30, 0, 0}, 0, 16},
    {"2024-01-01 12:30", Year2024, {2024, 1, 1, 1, 12, 30, 0, 0}, 0, 16},
    {"2024-01-01\u2003 12:30", Year2024, {2024, 1, 1, 1, 12, 30, 0, 0}, 0, 17},
    {"2024-01-01 12:30:15.5", Year2024, {2024, 1, 1, 1, 12, 30, 15, 500}, 0, 21},
    {"2024-01-01 12:30:15.05", Year2024, {2024, 1, 1, 1, 12, 30, 15, 50}, 0, 22},
    {"2024-01-01 12:30:15.123456789012", Year2024, {2024, 1, 1, 1, 12, 30, 15, 123}, 0, 32},
    {"2024-01-01 12:30:15.", Year2024, {2024, 1, 1, 1, 12, 30, 15, 0}, 0, 20},
    {"2024-01-01 00:00:00.999", Year2024, {2024, 1, 1, 1, 0, 0, 0, 999}, 0, 23},
    {"2024-01-01 23:59:59", Year2024, {2024, 1, 1, 1, 23, 59, 59, 0}, 0, 19},
    {"2024-01-01 0012:0030:0059", Year2024, {2024, 1, 1, 1, 12, 30, 59, 0}, 0, 25},
    {"2024-01-01 12:30:15,%S", Year2024, {2024, 1, 1, 1, 12, 30, 15, 0}, 0, 19},
    {"2024-01-01 12:30.5", Year2024, {2024, 1, 1, 1, 12, 30, 0, 0}, 0, 16},
    {"2024-01-01T", Year2024, {2024, 1, 1, 1, 0, 0, 0, 0}, 0, 10},
    {"2024-01-01 T12:00", Year2024, {2024, 1, 1, 1, 0, 0, 0, 0}, 0, 11},
    {"2024-060T06:07:08.009", Year2024, {2024, 2, 4, 29, 6, 7, 8, 9}, 0, 21},
    {"2020-W01-1 06:07", Year2024, {2019, 12, 1, 30, 6, 7, 0, 0}, 0, 16},
    // Zone suffix; the value itself is not converted.
    {"2024-01-01Z", Year2024, {2024, 1, 1, 1, 0, 0, 0, 0}, 1, 11},
    {"2024-01-01 z", Year2024, {2024, 1, 1, 1, 0, 0, 0, 0}, 1, 12},
    {"2024-01-01uTc ,x", Year2024, {2024, 1, 1, 1, 0, 0, 0, 0}, 1, 14},
    {"2024-01-01T12:30Z", Year2024, {2024, 1, 1, 1, 12, 30, 0, 0}, 1, 17},
    {"2024-01-01 12:30  UTC", Year2024, {2024, 1, 1, 1, 12, 30, 0, 0}, 1, 21},
    {"2024-01-01 Zulu", Year2024, {2024, 1, 1, 1, 0, 0, 0, 0}, 1, 12},
    {"2024-01-01 UT", Year2024, {2024, 1, 1, 1, 0, 0, 0, 0}, 0, 11},
    // Day offsets from today: the local date, or the UTC date after Z or UTC.
    {"+1", Year2024, {2024, 3, 3, 6, 0, 0, 0, 0}, 0, 2},
    {"-1", Year2024, {2024, 3, 1, 4, 0, 0, 0, 0}, 0, 2},
    {"-1 Z", Year2024, {2024, 3, 2, 5, 0, 0, 0, 0}, 1, 4},
    {"+-3", Year2024, {2024, 3, 6, 2, 0, 0, 0, 0}, 0, 3},
    {"-3", Year2024, {2024, 3, 6, 2, 0, 0, 0, 0}, 0, 2},
    {"+0T08:00", Year2024, {2024, 3, 2, 5, 8, 0, 0, 0}, 0, 8},
    {"+0 08:00 utc", Year2024, {2024, 3, 3, 6, 8, 0, 0, 0}, 1, 12},
    {"-0", Year2024, {2024, 3, 2, 5, 0, 0, 0, 0}, 0, 2},
    {"+366,x", Year2024, {2025, 3, 4, 6, 0, 0, 0, 0}, 0, 4},
    {"-00000000000000000001", Year2024, {2024, 3, 1, 4, 0, 0, 0, 0}, 0, 21},
    // Today near the ends of the range.
    {"-2", Near1601, {1601, 1, 1, 1, 0, 0, 0, 0}, 0, 2},
    {"-1z", Near1601, {1601, 1, 1, 1, 0, 0, 0, 0}, 1, 3},
    {"+3067668", Near1601, {9999, 12, 5, 31, 0, 0, 0, 0}, 0, 8},
    {"+1", Near9999, {9999, 12, 5, 31, 0, 0, 0, 0}, 0, 2},
    {"+0 Z", Near9999, {9999, 12, 5, 31, 0, 0, 0, 0}, 1, 4},
    {"-3067670 UTC", Near9999, {1601, 1, 1, 1, 0, 0, 0, 0}, 1, 12},
};

TEST_F(ParseDateTimeTest, AcceptsEveryShape) {
    for (const AcceptedCase& c : AcceptedCases) {
        SCOPED_TRACE(c.argument);
        SetClock(c.clock);
        const std::u16string text = Utf16(c.argument);
        DateTimeValue value{};
        const char16_t* rest = nullptr;
        int32_t utc = -1;
        EXPECT_EQ(ParseDateTime(text.c_str(), &value, &rest, &utc, nullptr), 0);
        EXPECT_EQ(Describe(value), Describe(c.expected));
        EXPECT_EQ(utc, c.utc);
        EXPECT_EQ(rest, text.c_str() + c.rest);
        EXPECT_EQ(Utf8(Captured().standardError), "");
    }
}

// The message text of an error as the plug-in writes it to the host's standard
// error: prefix, message and position marker.
std::string PluginText(const ArgumentError& error) {
    ResetHost();
    horalux::WriteArgumentError(error);
    return Utf8(Captured().standardError);
}

TEST_F(ParseDateTimeTest, RejectsWithTheErrorValue) {
    for (const auto& c : horalux::testcases::ParserErrorCases) {
        SCOPED_TRACE(c.argument);
        ResetHost();
        const std::u16string text = Utf16(c.argument);
        DateTimeValue value{};
        const char16_t* const untouched = u"";
        const char16_t* rest = untouched;
        int32_t utc = -1;
        ArgumentError error{};
        EXPECT_EQ(ParseDateTime(text.c_str(), &value, &rest, &utc, &error), c.code);
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.message, c.message);
        for (size_t i = 0; i < horalux::MaxMessageValues; ++i) EXPECT_EQ(error.values[i], c.values[i]) << i;
        if (c.caret < 0) {
            EXPECT_EQ(error.echo, nullptr);
            EXPECT_EQ(error.caret, nullptr);
        } else {
            EXPECT_EQ(error.echo, text.c_str());
            EXPECT_EQ(error.caret, text.c_str() + c.caret);
        }
        // The parser itself writes nothing.
        EXPECT_EQ(Utf8(Captured().standardError + Captured().standardOutput), "");
        EXPECT_EQ(rest, untouched);
        EXPECT_EQ(utc, -1);
        EXPECT_EQ(PluginText(error), c.standardError);
    }
}

struct OffsetRangeCase {
    const char* argument;
    ClockIndex clock;
    const char* standardError;
};

// One day past each end of the range from a today next to it, by the local or the
// UTC date as the suffix says; and a clock that has no day number at all.
constexpr OffsetRangeCase OffsetRangeCases[] = {
    {"-3", Near1601, "Horalux plugin: Date out of range: -3\r\n"},
    {"-2 Z", Near1601, "Horalux plugin: Date out of range: -2\r\n"},
    {"+3067669", Near1601, "Horalux plugin: Date out of range: +3067669\r\n"},
    {"+2", Near9999, "Horalux plugin: Date out of range: +2\r\n"},
    {"+1 utc", Near9999, "Horalux plugin: Date out of range: +1\r\n"},
    {"-3067670", Near9999, "Horalux plugin: Date out of range: -3067670\r\n"},
    {"+0", Past9999, "Horalux plugin: Date out of range: +0\r\n"},
    {"+5", Past9999, "Horalux plugin: Date out of range: +5\r\n"},
};

TEST_F(ParseDateTimeTest, RejectsOffsetsPastTheRangeFromToday) {
    for (const OffsetRangeCase& c : OffsetRangeCases) {
        SCOPED_TRACE(c.argument);
        SetClock(c.clock);
        ResetHost();
        const std::u16string text = Utf16(c.argument);
        DateTimeValue value{};
        ArgumentError error{};
        EXPECT_EQ(ParseDateTime(text.c_str(), &value, nullptr, nullptr, &error), horalux::ParseOffsetRangeError);
        EXPECT_EQ(error.message, Message::OffsetRange);
        EXPECT_EQ(PluginText(error), c.standardError);
    }
}

TEST_F(ParseDateTimeTest, WithoutRecordReturnsAtOnce) {
    DateTimeValue value{};
    EXPECT_EQ(ParseDateTime(u"2024-01-01", nullptr, nullptr, nullptr, nullptr), horalux::ParseNoRecord);
    EXPECT_EQ(ParseDateTime(u"x", nullptr, nullptr, nullptr, nullptr), horalux::ParseNoRecord);
    EXPECT_EQ(ParseDateTime(nullptr, &value, nullptr, nullptr, nullptr), horalux::ParseNoRecord);
    EXPECT_EQ(Utf8(Captured().standardError), "");
    // Rest and utc are optional.
    EXPECT_EQ(ParseDateTime(u"2024-01-01Z", &value, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(Describe(value), Describe({2024, 1, 1, 1, 0, 0, 0, 0}));
}

// Week dates and ordinal dates each name consecutive days when enumerated in
// order, so each sweep advances a day number from a known first day. ISO years
// 2000 to 2399 hold every shape of year; 1601 and 9999 are the ends of the range,
// where week dates past 31 December 9999 are refused.
TEST_F(ParseDateTimeTest, ReadsEveryWeekAndOrdinalDateOfACycle) {
    struct Span {
        uint32_t first, last;
        uint32_t weekOneMonth, weekOneDay;  // the Monday of week 1 of `first`
    };
    const Span spans[] = {{1601, 1601, 1, 1}, {2000, 2399, 1, 3}, {9999, 9999, 1, 4}};
    int32_t refused = 0;
    for (const Span& span : spans) {
        int32_t n = horalux::DayNumberFromDate(span.first, span.weekOneMonth, span.weekOneDay);
        for (uint32_t year = span.first; year <= span.last; ++year) {
            for (uint32_t week = 1; week <= horalux::IsoWeeksInYear(year); ++week) {
                for (uint32_t weekday = 1; weekday <= 7; ++weekday, ++n) {
                    char argument[32];
                    std::snprintf(argument, sizeof argument, "%u-W%02u-%u", unsigned(year), unsigned(week),
                                  unsigned(weekday));
                    const std::u16string text = Utf16(argument);
                    DateTimeValue value{};
                    const int32_t code = ParseDateTime(text.c_str(), &value, nullptr, nullptr, nullptr);
                    if (n > horalux::MaxDayNumber) {
                        ASSERT_EQ(code, horalux::ParseWeekDateRangeError) << argument;
                        ++refused;
                        continue;
                    }
                    DateTimeValue expected{};
                    horalux::DateFromDayNumber(n, expected);
                    ASSERT_EQ(code, 0) << argument;
                    ASSERT_TRUE(Same(value, expected)) << argument << ": " << Describe(value);
                }
            }
        }
        if (span.first == 2000) {
            EXPECT_EQ(n, horalux::DayNumberFromDate(2400, 1, 3));  // 2400-W01-1
        }

        n = horalux::DayNumberFromDate(span.first, 1, 1);
        for (uint32_t year = span.first; year <= span.last; ++year) {
            const uint32_t days = 365u + uint32_t(horalux::IsLeapYear(int32_t(year)));
            for (uint32_t day = 1; day <= days; ++day, ++n) {
                char argument[32];
                std::snprintf(argument, sizeof argument, "%u-%03u", unsigned(year), unsigned(day));
                const std::u16string text = Utf16(argument);
                DateTimeValue value{};
                DateTimeValue expected{};
                horalux::DateFromDayNumber(n, expected);
                ASSERT_EQ(ParseDateTime(text.c_str(), &value, nullptr, nullptr, nullptr), 0) << argument;
                ASSERT_TRUE(Same(value, expected)) << argument << ": " << Describe(value);
            }
        }
    }
    EXPECT_EQ(refused, 2);  // 9999-W52-6 and 9999-W52-7
}

}  // namespace
