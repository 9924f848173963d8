// Compile-time checks of the calendar: the anchors of the day numbering, the
// sentinels at the ends of the year range, and the agreement of the two month
// tables. The functions themselves are constexpr in calendar.h.
#include "calendar/calendar.h"

namespace horalux {
namespace {

// True when DateFromDayNumber(n) gives the date and day of week, at midnight.
constexpr bool DateOfDayNumberIs(int32_t n, uint16_t year, uint16_t month, uint16_t day, uint16_t dayOfWeek) {
    DateTimeValue value{};
    value.hour = 99;  // must be cleared
    return DateFromDayNumber(n, value) == 0 && value.year == year && value.month == month && value.day == day &&
           value.dayOfWeek == dayOfWeek && value.hour == 0 && value.minute == 0 && value.second == 0 &&
           value.millisecond == 0;
}

// True when each month begins the day after the one before it ends, and the twelve
// months make 365 or 366 days.
constexpr bool MonthTablesAgree() {
    for (int32_t leap = 0; leap <= 1; ++leap) {
        for (int month = 1; month < 12; ++month) {
            if (DaysBeforeMonth[month + 1][leap] != DaysBeforeMonth[month][leap] + DaysInMonth[month][leap]) return false;
        }
        if (DaysBeforeMonth[12][leap] + DaysInMonth[12][leap] != 365 + leap) return false;
    }
    return DaysInMonth[0][0] == 0 && DaysInMonth[0][1] == 0 && DaysInMonth[13][0] == 0 && DaysInMonth[13][1] == 0 &&
           DaysBeforeMonth[0][0] == 0 && DaysBeforeMonth[0][1] == 0 && DaysBeforeMonth[13][0] == 0 &&
           DaysBeforeMonth[13][1] == 0;
}

static_assert(MonthTablesAgree(), "month tables disagree");

static_assert(DayNumberFromDate(1601, 1, 1) == 1, "day 1 is 1 January 1601");
static_assert(DayNumberFromDate(1970, 1, 1) == UnixEpochDayNumber && UnixEpochDayNumber == 134775,
              "day 134775 is 1 January 1970");
static_assert(DayNumberFromDate(2000, 1, 1) == 145732, "day 145732 is 1 January 2000");
static_assert(DayNumberFromDate(9999, 12, 31) == MaxDayNumber && MaxDayNumber == 3067671,
              "day 3067671 is 31 December 9999");

static_assert(DateOfDayNumberIs(1, 1601, 1, 1, 1), "1 January 1601 is a Monday");
static_assert(DateOfDayNumberIs(134775, 1970, 1, 1, 4), "1 January 1970 is a Thursday");
static_assert(DateOfDayNumberIs(145732, 2000, 1, 1, 6), "1 January 2000 is a Saturday");
static_assert(DateOfDayNumberIs(3067671, 9999, 12, 31, 5), "31 December 9999 is a Friday");

// 1600 wraps out of range as an unsigned year; 10000 is past it.
static_assert(DayNumberFromDate(1600, 12, 31) == NoDayNumber && DayNumberFromDate(10000, 1, 1) == NoDayNumber,
              "years outside 1601 to 9999 have no day numbers");
static_assert(IsoWeekOneOffset(1600) == NoWeekOneOffset && IsoWeekOneOffset(10000) == NoWeekOneOffset,
              "years outside 1601 to 9999 have no week 1");
static_assert(IsoWeeksInYear(1600) == 52 && IsoWeeksInYear(10000) == 52, "years out of range count 52 weeks");

// Seconds and fields agree at the epoch and at both ends of the calendar.
constexpr bool SecondsRoundTrip(int64_t seconds) {
    DateTimeValue value{};
    return DateTimeFromSeconds(seconds, value) == 0 && SecondsOfDateTime(value) == seconds;
}
static_assert(SecondsRoundTrip(0) && SecondsRoundTrip(-11644473600) && SecondsRoundTrip(253402300799) &&
                  SecondsRoundTrip(1709643909),
              "seconds since 1970 and the calendar's fields agree");
static_assert(SecondsOfDateTime(DateTimeValue{2024, 3, 2, 5, 13, 5, 9, 250}) == 1709643909,
              "2024-03-05 13:05:09 is 1709643909 seconds after 1970");

constexpr bool OutsideTheCalendar(int64_t seconds) {
    DateTimeValue value{};
    return DateTimeFromSeconds(seconds, value) == -1;
}
static_assert(OutsideTheCalendar(-11644473601) && OutsideTheCalendar(253402300800),
              "seconds before 1601 and after 9999 have no date");

}  // namespace
}  // namespace horalux
