// Calendar arithmetic: the listed edge values and sentinels, a round trip of every
// day number against a running calendar, and the ISO week of every day of a
// 400-year cycle against an independent computation through the week's Thursday.
#include <gtest/gtest.h>

#include <cstdint>

#include "calendar/calendar.h"

namespace {

using namespace horalux;

struct EdgeCase {
    const char* call;
    int64_t actual;
    int64_t expected;
};

#define CALL(expression) #expression, int64_t(expression)

TEST(CalendarTest, EdgeValuesAndSentinels) {
    const EdgeCase cases[] = {
        {CALL(IsLeapYear(1900)), 0},
        {CALL(IsLeapYear(2000)), 1},
        {CALL(IsLeapYear(2023)), 0},
        {CALL(IsLeapYear(2024)), 1},
        {CALL(IsLeapYear(2100)), 0},
        {CALL(DayNumberFromDate(1601, 1, 1)), 1},
        {CALL(DayNumberFromDate(1970, 1, 1)), 134775},
        {CALL(DayNumberFromDate(2000, 1, 1)), 145732},
        {CALL(DayNumberFromDate(2000, 1, 1) % 7), 6},
        {CALL(DayNumberFromDate(9999, 12, 31)), 3067671},
        {CALL(DayNumberFromDate(9999, 12, 31) % 7), 5},
        {CALL(DayNumberFromDate(1600, 12, 31)), -1},
        {CALL(DayNumberFromDate(10000, 1, 1)), -1},
        {CALL(DayNumberFromDate(0, 1, 1)), -1},
        {CALL(DayNumberFromDate(UINT32_MAX, 1, 1)), -1},
        {CALL(DayNumberFromDate(2023, 2, 29)), -1},
        {CALL(DayNumberFromDate(2024, 13, 1)), -1},
        {CALL(DayNumberFromDate(2024, 0, 1)), -1},
        {CALL(DayNumberFromDate(2024, 1, 0)), -1},
        {CALL(DayNumberFromDate(2024, 2, 29) - DayNumberFromDate(2024, 2, 28)), 1},
        {CALL(IsoWeekOneOffset(1601)), 0},
        {CALL(IsoWeekOneOffset(2020)), -2},
        {CALL(IsoWeekOneOffset(2021)), 3},
        {CALL(IsoWeekOneOffset(2024)), 0},
        {CALL(IsoWeekOneOffset(2026)), -3},
        {CALL(IsoWeekOneOffset(1600)), -999},
        {CALL(IsoWeekOneOffset(10000)), -999},
        {CALL(IsoWeeksInYear(2004)), 53},
        {CALL(IsoWeeksInYear(2020)), 53},
        {CALL(IsoWeeksInYear(2021)), 52},
        {CALL(IsoWeeksInYear(2026)), 53},
        {CALL(IsoWeeksInYear(9999)), 52},
        {CALL(IsoWeeksInYear(1600)), 52},
        {CALL(IsoWeeksInYear(10000)), 52},
        {CALL(DayOfYear(DateTimeValue{2023, 12, 0, 31, 0, 0, 0, 0})), 365},
        {CALL(DayOfYear(DateTimeValue{2024, 12, 2, 31, 0, 0, 0, 0})), 366},
        {CALL(DayOfYear(DateTimeValue{2023, 3, 3, 1, 0, 0, 0, 0})), 60},
        {CALL(DayOfYear(DateTimeValue{2024, 3, 5, 1, 0, 0, 0, 0})), 61},
        {CALL(DayOfYear(DateTimeValue{2024, 14, 0, 5, 0, 0, 0, 0})), 5},  // read as row 0, not past the table
        {CALL(DaysInMonth[2][1]), 29},
        {CALL(DaysInMonth[0][1] + DaysInMonth[13][1]), 0},
        {CALL(DaysBeforeMonth[12][1]), 335},
        {CALL(DaysBeforeMonth[13][0] + DaysBeforeMonth[13][1]), 0},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(c.actual, c.expected);
    }
}

#undef CALL

TEST(CalendarTest, DateFromDayNumberRefusesOutsideTheRange) {
    const int32_t outside[] = {0, -1, MaxDayNumber + 1, INT32_MIN, INT32_MAX};
    for (int32_t n : outside) {
        SCOPED_TRACE(n);
        DateTimeValue value{1, 2, 3, 4, 5, 6, 7, 8};
        EXPECT_EQ(DateFromDayNumber(n, value), -1);
        EXPECT_TRUE(value.year == 1 && value.month == 2 && value.dayOfWeek == 3 && value.day == 4 && value.hour == 5 &&
                    value.minute == 6 && value.second == 7 && value.millisecond == 8);
    }
}

// Month lengths by the Gregorian rule, written apart from the tables under test.
uint32_t LengthOfMonth(uint32_t year, uint32_t month) {
    if (month == 2) return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 29 : 28;
    return (month == 4 || month == 6 || month == 9 || month == 11) ? 30 : 31;
}

// A calendar that advances one day at a time from Monday 1 January 1601 checks
// every day number both ways, its day of week and day of year, and that the day
// after each month's last is refused.
TEST(CalendarTest, EveryDayNumberRoundTrips) {
    uint32_t year = 1601, month = 1, day = 1, dayOfWeek = 1, dayOfYear = 1;
    for (int32_t n = 1; n <= MaxDayNumber; ++n) {
        DateTimeValue value{};
        value.minute = 77;
        const bool converted = DateFromDayNumber(n, value) == 0;
        const bool same = converted && value.year == year && value.month == month && value.day == day &&
                          value.dayOfWeek == dayOfWeek && value.hour == 0 && value.minute == 0 && value.second == 0 &&
                          value.millisecond == 0;
        const int32_t back = DayNumberFromDate(year, month, day);
        const int32_t ordinal = DayOfYear(value);
        if (!same || back != n || ordinal != int32_t(dayOfYear)) {
            FAIL() << "day number " << n << ": expected " << year << '-' << month << '-' << day << " weekday "
                   << dayOfWeek << " day of year " << dayOfYear << "; got " << value.year << '-' << value.month << '-'
                   << value.day << " weekday " << value.dayOfWeek << " day of year " << ordinal << ", and back "
                   << back;
        }

        dayOfWeek = (dayOfWeek + 1) % 7;
        ++dayOfYear;
        if (day < LengthOfMonth(year, month)) {
            ++day;
            continue;
        }
        if (DayNumberFromDate(year, month, day + 1) != -1) FAIL() << year << '-' << month << '-' << day + 1;
        day = 1;
        if (++month > 12) {
            month = 1;
            ++year;
            dayOfYear = 1;
        }
    }
    EXPECT_EQ(year, 10000u);
    EXPECT_EQ(month, 1u);
    EXPECT_EQ(day, 1u);
}

// Days since 1 January 1970 by the era method (400-year eras from 1 March of year
// 0), a computation unlike the one under test.
int64_t DaysFromCivil(int64_t year, uint32_t month, uint32_t day) {
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const uint32_t yearOfEra = uint32_t(year - era * 400);                            // [0, 399]
    const uint32_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;  // [0, 365]
    const uint32_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;  // [0, 146096]
    return era * 146097 + int64_t(dayOfEra) - 719468;
}

struct IsoWeek {
    uint32_t year;
    uint32_t week;
};

// The ISO week of a date is the one that holds its Thursday; the week-numbering
// year is that Thursday's calendar year.
IsoWeek IsoWeekByThursday(uint32_t year, uint32_t month, uint32_t day) {
    const int64_t days = DaysFromCivil(year, month, day);
    const int64_t isoWeekday = ((days % 7 + 7) % 7 + 3) % 7 + 1;  // 1 January 1970 was a Thursday
    const int64_t thursday = days + 4 - isoWeekday;
    uint32_t isoYear = year;
    if (thursday < DaysFromCivil(year, 1, 1)) isoYear = year - 1;
    if (thursday >= DaysFromCivil(year + 1, 1, 1)) isoYear = year + 1;
    return {isoYear, uint32_t((thursday - DaysFromCivil(isoYear, 1, 1)) / 7 + 1)};
}

// The ISO week as callers compose it from the calendar functions.
IsoWeek IsoWeekFromCalendar(const DateTimeValue& value) {
    const int32_t v = DayOfYear(value) - 1;
    const int32_t offset = IsoWeekOneOffset(value.year);
    if (v < offset) return {value.year - 1u, IsoWeeksInYear(value.year - 1u)};
    const uint32_t week = uint32_t((v - offset) / 7 + 1);
    if (week > IsoWeeksInYear(value.year)) return {value.year + 1u, 1};
    return {value.year, week};
}

TEST(CalendarTest, IsoWeekOfEveryDayOfACycle) {
    const uint32_t spans[][2] = {{1601, 1601}, {2000, 2399}, {9999, 9999}};
    for (const auto& span : spans) {
        const int32_t first = DayNumberFromDate(span[0], 1, 1);
        const int32_t last = DayNumberFromDate(span[1], 12, 31);
        for (int32_t n = first; n <= last; ++n) {
            DateTimeValue value{};
            ASSERT_EQ(DateFromDayNumber(n, value), 0);
            const IsoWeek expected = IsoWeekByThursday(value.year, value.month, value.day);
            const IsoWeek actual = IsoWeekFromCalendar(value);
            ASSERT_TRUE(actual.year == expected.year && actual.week == expected.week)
                << value.year << '-' << value.month << '-' << value.day << ": expected " << expected.year << "-W"
                << expected.week << ", got " << actual.year << "-W" << actual.week;

            // And back: the zero-based day of the year of week W, weekday D.
            const int32_t weekday = n % 7 == 0 ? 7 : n % 7;
            const int32_t back = IsoWeekOneOffset(actual.year) + 7 * (int32_t(actual.week) - 1) + (weekday - 1);
            ASSERT_EQ(DayNumberFromDate(actual.year, 1, 1) + back, n)
                << value.year << '-' << value.month << '-' << value.day;
        }
    }
}

}  // namespace
