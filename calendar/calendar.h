// Proleptic Gregorian calendar arithmetic on day numbers for the years 1601 to 9999,
// with the ISO 8601 week rules. Day 1 is Monday, 1 January 1601; a day number's
// remainder modulo 7 is its day of week with 0 = Sunday. Invalid input is answered
// by a sentinel (-1, -999, 52); nothing here writes a message.
//
// The functions are constexpr and defined here so that calendar.cpp can check the
// anchors of the day numbering at compile time.
#pragma once

#include <cstdint>

#include "horalux/types.h"

namespace horalux {

constexpr uint32_t MinYear = 1601;
constexpr uint32_t MaxYear = 9999;
constexpr int32_t MaxDayNumber = 3067671;     // 31 December 9999
constexpr int32_t UnixEpochDayNumber = 134775;  // 1 January 1970
constexpr int32_t NoDayNumber = -1;
constexpr int32_t NoWeekOneOffset = -999;

// Indexed [month][leap flag]. Rows 0 and 13 hold 0, so no search may rely on a row
// past December: every month search stops at 12.
inline constexpr int32_t DaysInMonth[14][2] = {
    {0, 0},   {31, 31}, {28, 29}, {31, 31}, {30, 30}, {31, 31}, {30, 30},
    {31, 31}, {31, 31}, {30, 30}, {31, 31}, {30, 30}, {31, 31}, {0, 0},
};
inline constexpr int32_t DaysBeforeMonth[14][2] = {
    {0, 0},     {0, 0},     {31, 31},   {59, 60},   {90, 91},   {120, 121}, {151, 152},
    {181, 182}, {212, 213}, {243, 244}, {273, 274}, {304, 305}, {334, 335}, {0, 0},
};

// IsLeapYear returns 1 for a Gregorian leap year and 0 otherwise, for any year.
constexpr int32_t IsLeapYear(int32_t year) {
    // Three years in four end at the first test; in two's complement, the two
    // lowest bits tell a multiple of 4 for negative years too.
    if ((year & 3) != 0) return 0;
    if (year % 100 != 0) return 1;
    return year % 400 == 0 ? 1 : 0;
}

// IsYearInRange tells whether 1601 <= year <= 9999. The subtraction wraps for a year
// below 1601, so one unsigned comparison rejects both ends.
constexpr bool IsYearInRange(uint32_t year) { return year - MinYear <= MaxYear - MinYear; }

// DayNumberFromDate returns the day number of a date, or -1 when the year is out of
// range, the month is not 1 to 12 or the day is not in the month.
constexpr int32_t DayNumberFromDate(uint32_t year, uint32_t month, uint32_t day) {
    if (!IsYearInRange(year) || month < 1 || month > 12 || day == 0) return NoDayNumber;
    const int32_t leap = IsLeapYear(int32_t(year));
    if (day > uint32_t(DaysInMonth[month][leap])) return NoDayNumber;
    const int32_t k = int32_t(year - MinYear);  // [0, 8398]
    // [1, 3067671]: the largest is 365 * 8398 + 2099 - 83 + 20 + 334 + 31, far
    // below 2^31.
    return 365 * k + k / 4 - k / 100 + k / 400 + DaysBeforeMonth[month][leap] + int32_t(day);
}

// DayOfYear returns the 1-based day of the year of the value's year, month and day.
// It validates nothing; a month past the table reads row 0 rather than memory
// beyond it.
constexpr int32_t DayOfYear(const DateTimeValue& value) {
    const uint32_t row = value.month < 14 ? value.month : 0;
    return int32_t(value.day) + DaysBeforeMonth[row][IsLeapYear(value.year)];
}

// IsoWeekOneOffset returns the zero-based day of the year (-1 = 31 December of the
// year before) of the Monday that begins ISO week 1, from -3 to 3, or -999 for a
// year out of range. 4 January always lies in week 1.
constexpr int32_t IsoWeekOneOffset(uint32_t year) {
    const int32_t january4 = DayNumberFromDate(year, 1, 4);
    if (january4 == NoDayNumber) return NoWeekOneOffset;
    const int32_t r = january4 % 7;  // [0, 6], 0 = Sunday
    return 4 - (r == 0 ? 7 : r);     // ISO weekday [1, 7]
}

// IsoWeeksInYear returns 53 when the year begins on a Thursday, or on a Wednesday in
// a leap year, and 52 otherwise, a year out of range included.
constexpr uint32_t IsoWeeksInYear(uint32_t year) {
    const int32_t january1 = DayNumberFromDate(year, 1, 1);
    if (january1 == NoDayNumber) return 52;
    const int32_t r = january1 % 7;
    return (r == 4 || (r == 3 && IsLeapYear(int32_t(year)) == 1)) ? 53 : 52;
}

// MonthFromDayOfYear returns the month, 1 to 12, that holds the 1-based day of the
// year `dayOfYear` (at least 1): the last month whose first day is not after it.
// For a day past the year's end it answers 12.
constexpr uint32_t MonthFromDayOfYear(int32_t dayOfYear, int32_t leap) {
    uint32_t month = 12;
    while (month > 1 && DaysBeforeMonth[month][leap] >= dayOfYear) --month;
    return month;
}

// DateFromDayNumber sets `out` to the date of day number n at 00:00:00.000, its day of
// week included, and returns 0; for n outside 1 to 3067671 it returns -1 and leaves
// `out` untouched.
constexpr int32_t DateFromDayNumber(int32_t n, DateTimeValue& out) {
    if (n < 1 || n > MaxDayNumber) return -1;
    // Counted from 1 March of year 0, the leap day ends each year and every 400
    // years repeat, so the year, the day of that year and the month come by
    // division alone, each division by a constant done as a multiplication
    // (Neri and Schneider's Euclidean affine functions). Every quantity is
    // positive: day 1 is day 584694 from there.
    constexpr uint32_t DaysFromMarchOfYearZero = 584693;  // before 1 January 1601
    const uint32_t z = uint32_t(n) + DaysFromMarchOfYearZero;      // [584694, 3652364]
    const uint32_t n1 = 4 * z + 3;                                 // < 2^24
    const uint32_t century = n1 / 146097;                          // [16, 99]: centuries since year 0
    const uint32_t dayOfCentury = n1 % 146097 / 4;                 // [0, 36524]
    const uint64_t p2 = uint64_t(2939745) * (4 * dayOfCentury + 3);
    const uint32_t yearOfCentury = uint32_t(p2 >> 32);             // [0, 99]
    const uint32_t dayOfYear = uint32_t(p2) / 2939745 / 4;         // [0, 365], 0 = 1 March
    const uint32_t n3 = 2141 * dayOfYear + 197913;
    const uint32_t monthFromMarch = n3 >> 16;                      // [3, 14]: March as 3
    const bool january = dayOfYear >= 306;                         // January or February
    out = DateTimeValue{};
    out.year = uint16_t(100 * century + yearOfCentury + (january ? 1 : 0));
    out.month = uint16_t(january ? monthFromMarch - 12 : monthFromMarch);
    out.day = uint16_t((n3 & 0xFFFF) / 2141 + 1);
    out.dayOfWeek = uint16_t(uint32_t(n) % 7);
    return 0;
}

constexpr int64_t SecondsPerDay = 86400;

// The seconds since 1970-01-01 00:00:00 of the calendar's first second, 1601-01-01
// 00:00:00, and of its last, 9999-12-31 23:59:59.
constexpr int64_t FirstSecond = -int64_t(UnixEpochDayNumber - 1) * SecondsPerDay;
constexpr int64_t LastSecond = int64_t(MaxDayNumber - UnixEpochDayNumber + 1) * SecondsPerDay - 1;

// SecondsOfDateTime returns the seconds since 1970-01-01 00:00:00 of the value's
// date and time of day read as if in UTC, the millisecond ignored, for a value
// with a valid date.
constexpr int64_t SecondsOfDateTime(const DateTimeValue& value) {
    // [-134774, 2932896] days: about +-2.6e11 seconds, far inside 64 bits.
    const int64_t days = int64_t(DayNumberFromDate(value.year, value.month, value.day)) - UnixEpochDayNumber;
    return days * SecondsPerDay + int64_t(value.hour) * 3600 + int64_t(value.minute) * 60 + value.second;
}

// SameMoment tells whether two values name the same date and time to the
// millisecond; the day of the week, which follows from the date, is not compared.
constexpr bool SameMoment(const DateTimeValue& a, const DateTimeValue& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
           a.second == b.second && a.millisecond == b.millisecond;
}

// DateTimeFromSeconds sets `out` to the date and time of day, day of week
// included and millisecond 0, of `seconds` since 1970-01-01 00:00:00 and returns 0;
// outside the years 1601 to 9999 it returns -1 and leaves `out` untouched.
constexpr int32_t DateTimeFromSeconds(int64_t seconds, DateTimeValue& out) {
    if (seconds < FirstSecond || seconds > LastSecond) return -1;
    const uint64_t shifted = uint64_t(seconds - FirstSecond);  // [0, 3067671 * 86400)
    DateTimeValue value{};
    DateFromDayNumber(int32_t(shifted / uint64_t(SecondsPerDay)) + 1, value);
    const uint32_t time = uint32_t(shifted % uint64_t(SecondsPerDay));  // [0, 86399]
    value.hour = uint16_t(time / 3600);
    value.minute = uint16_t(time / 60 % 60);
    value.second = uint16_t(time % 60);
    out = value;
    return 0;
}

}  // namespace horalux
