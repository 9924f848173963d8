// The date-time argument reader, built as a chain of small readers. Each reader
// takes the current position by reference, moves it past what it accepts, and
// returns 0 or the code of the error it has just written. `text` is always the
// start of the argument, under which the caret of an error is placed.
#include "calendar/parser.h"

#include "calendar/calendar.h"
#include "horalux/platform.h"
#include "horalux/text.h"
#include "plugin/errors.h"
#include "plugin/host.h"

namespace horalux {
namespace {

// Writes an error whose message takes no values, with the argument text echoed and
// the caret under `position`.
int32_t ReportAt(int32_t code, const char16_t* message, const char16_t* text, const char16_t* position) {
    WriteErrorPrefix();
    Qprintf(platform::StandardErrorHandle(), message);
    WritePositionMarker(text, position);
    return code;
}

// Writes an error whose message shows the values at fault; no caret follows.
template <typename... Values>
int32_t Report(int32_t code, const char16_t* format, Values... values) {
    WriteErrorPrefix();
    Qprintf(platform::StandardErrorHandle(), format, values...);
    return code;
}

// Reads an unsigned decimal field that must begin with an ASCII digit. False when
// no digit stands at `p` or the value does not fit in 32 bits: the two are
// reported alike.
bool ReadField(const char16_t*& p, uint32_t& value) { return IsAsciiDigit(*p) && ReadDecimal(p, value); }

// Sets the date fields, the day of week included, of a valid date.
void SetDate(DateTimeValue& value, uint32_t year, uint32_t month, uint32_t day) {
    value.year = uint16_t(year);
    value.month = uint16_t(month);
    value.day = uint16_t(day);
    value.dayOfWeek = uint16_t(DayNumberFromDate(year, month, day) % 7);
}

// Reads "Www-D" after "YYYY-", `p` on the W and a digit after it: ISO week and
// weekday of the ISO year `year`, stored as the calendar date.
int32_t ReadWeekDate(const char16_t* text, const char16_t*& p, uint32_t year, DateTimeValue& value) {
    ++p;
    const char16_t* const weekStart = p;
    uint32_t week = 0;
    if (!ReadField(p, week)) return ReportAt(ParseWeekError, u"Bad week number\r\n", text, weekStart);
    const uint32_t weeks = IsoWeeksInYear(year);
    if (week == 0 || week > weeks) {
        return Report(ParseWeekError, u"Week number must be 1 - %u: %u\r\n", unsigned(weeks), unsigned(week));
    }
    if (*p != u'-') return ReportAt(ParseWeekError, u"Syntax error (expected a hyphen)\r\n", text, p);
    ++p;
    const char16_t* const weekdayStart = p;
    uint32_t weekday = 0;
    if (!ReadField(p, weekday)) return ReportAt(ParseWeekdayError, u"Bad day number\r\n", text, weekdayStart);
    if (weekday < 1 || weekday > 7) return Report(ParseWeekdayError, u"Day number must be 1 - 7: %u\r\n", unsigned(weekday));

    // The 1-based day of calendar year `year`: [-2, 369] with the week checked
    // above. Below 1 it falls in December of the year before, past the year's
    // length in January of the year after.
    const int32_t leap = IsLeapYear(int32_t(year));
    const int32_t v = IsoWeekOneOffset(year) + int32_t(weekday) + 7 * int32_t(week) - 7;
    uint32_t calendarYear = year;
    uint32_t month = 12;
    uint32_t day = 0;
    if (v < 1) {
        calendarYear = year - 1;
        day = uint32_t(v + 31);
    } else {
        month = MonthFromDayOfYear(v, leap);
        day = uint32_t(v - DaysBeforeMonth[month][leap]);
        if (day > 31) {  // only December runs past its end
            calendarYear = year + 1;
            month = 1;
            day -= 31;
        }
    }
    if (!IsYearInRange(calendarYear)) {
        WriteErrorPrefix();
        void* const standardError = platform::StandardErrorHandle();
        Qprintf(standardError, u"Date out of range: %u-W%02u-%u \r\n", unsigned(year), unsigned(week), unsigned(weekday));
        Qprintf(standardError, u"   (Calendar year would be %u)\r\n", unsigned(calendarYear));
        return ParseWeekDateRangeError;
    }
    SetDate(value, calendarYear, month, day);
    return 0;
}

// Reads "MM-DD" or "DDD" after "YYYY-": a number followed by a hyphen is a month,
// any other number is the day of the year, so "2024-12" is 12 January.
int32_t ReadMonthDayOrOrdinal(const char16_t* text, const char16_t*& p, uint32_t year, DateTimeValue& value) {
    const int32_t leap = IsLeapYear(int32_t(year));
    const char16_t* const numberStart = p;
    uint32_t number = 0;
    if (!ReadField(p, number)) return ReportAt(ParseMonthError, u"Bad month\r\n", text, numberStart);
    if (*p != u'-') {
        const uint32_t daysInYear = uint32_t(365 + leap);
        if (number == 0 || number > daysInYear) {
            return Report(ParseOrdinalDayError, u"Day number is 1 - %u: %u\r\n", unsigned(daysInYear), unsigned(number));
        }
        const uint32_t month = MonthFromDayOfYear(int32_t(number), leap);
        SetDate(value, year, month, number - uint32_t(DaysBeforeMonth[month][leap]));
        return 0;
    }
    if (number < 1 || number > 12) return Report(ParseMonthError, u"Month must be 1 - 12: %u\r\n", unsigned(number));
    value.month = uint16_t(number);
    ++p;
    const char16_t* const dayStart = p;
    uint32_t day = 0;
    if (!ReadField(p, day)) return ReportAt(ParseDayError, u"Bad day\r\n", text, dayStart);
    const uint32_t length = uint32_t(DaysInMonth[number][leap]);
    if (day == 0 || day > length) return Report(ParseDayError, u"Day must be 1 - %u: %u\r\n", unsigned(length), unsigned(day));
    SetDate(value, year, number, day);
    return 0;
}

// Reads a literal date: the year and its hyphen, then a week date or a month and
// day or an ordinal day. `p` is at the start of the text.
int32_t ReadDate(const char16_t* text, const char16_t*& p, DateTimeValue& value) {
    uint32_t year = 0;
    if (!ReadField(p, year)) return ReportAt(ParseYearError, u"Bad year\r\n", text, text);
    if (!IsYearInRange(year)) {
        return Report(ParseYearError, u"Year must be %u - %u: %u\r\n", unsigned(MinYear), unsigned(MaxYear), unsigned(year));
    }
    if (*p != u'-') return ReportAt(ParseYearError, u"Syntax error (expected a hyphen)\r\n", text, p);
    value.year = uint16_t(year);
    ++p;
    if (AsciiUpper(p[0]) == u'W' && IsAsciiDigit(p[1])) return ReadWeekDate(text, p, year, value);
    return ReadMonthDayOrOrdinal(text, p, year, value);
}

// Reads hh:mm, hh:mm:ss or hh:mm:ss.fff, `p` on the hour's first digit. A colon or
// point that is not followed by the next field ends the time before it, except
// the colon after the hour, which is required.
int32_t ReadTimeOfDay(const char16_t* text, const char16_t*& p, DateTimeValue& value) {
    const char16_t* const hourStart = p;
    uint32_t hour = 0;
    if (!ReadField(p, hour)) return ReportAt(ParseHourError, u"Bad hour\r\n", text, hourStart);
    if (hour > 23) return Report(ParseHourError, u"Hour must be 0 - 23: %u\r\n", unsigned(hour));
    if (*p != u':') return ReportAt(ParseHourError, u"Syntax error (expected a colon)\r\n", text, p);
    value.hour = uint16_t(hour);
    ++p;

    const char16_t* const minuteStart = p;
    uint32_t minute = 0;
    if (!ReadField(p, minute)) return ReportAt(ParseMinuteError, u"Bad minute\r\n", text, minuteStart);
    if (minute > 59) return Report(ParseMinuteError, u"Minute must be 0 - 59: %u\r\n", unsigned(minute));
    value.minute = uint16_t(minute);
    if (*p != u':') return 0;
    ++p;

    const char16_t* const secondStart = p;
    uint32_t second = 0;
    if (!ReadField(p, second)) return ReportAt(ParseSecondError, u"Bad second\r\n", text, secondStart);
    if (second > 59) return Report(ParseSecondError, u"Second must be 0 - 59: %u\r\n", unsigned(second));
    value.second = uint16_t(second);
    if (*p != u'.') return 0;
    ++p;

    // Every digit of the fraction is consumed; past the third the weight is 0, so
    // the sum stays in [0, 999].
    uint32_t weight = 100;
    uint32_t millisecond = 0;
    for (; IsAsciiDigit(*p); ++p) {
        millisecond += weight * uint32_t(*p - u'0');
        weight /= 10;
    }
    value.millisecond = uint16_t(millisecond);
    return 0;
}

// Reads an optional zone suffix after white space: Z or "UTC", in any case. Only
// those characters are consumed, so after "Zulu" the text "ulu" remains.
bool ReadZoneSuffix(const char16_t*& p) {
    p = SkipWhiteSpace(p);
    if (AsciiUpper(p[0]) == u'Z') {
        ++p;
        return true;
    }
    // The comparison stops at the first mismatch, so a NUL ends it in time.
    if (AsciiUpper(p[0]) == u'U' && AsciiUpper(p[1]) == u'T' && AsciiUpper(p[2]) == u'C') {
        p += 3;
        return true;
    }
    return false;
}

// Sets the date of `value` to today plus `offset` days, today being the UTC date
// when `utc` is set and the local date otherwise; the time fields stay as read.
int32_t ApplyDayOffset(int32_t offset, int32_t utc, DateTimeValue& value) {
    DateTimeValue today{};
    if (utc != 0) {
        platform::ReadSystemTime(today);
    } else {
        platform::ReadLocalTime(today);
    }
    const int32_t todayNumber = DayNumberFromDate(today.year, today.month, today.day);
    // [-2^31 - 1, 2^31 - 1 + 3067671] in 64 bits: no offset overflows. A clock
    // outside the calendar's years has no day number, and then no offset from it
    // is a date either.
    const int64_t n = int64_t(todayNumber) + int64_t(offset);
    if (todayNumber == NoDayNumber || n < 1 || n > MaxDayNumber) {
        return Report(ParseOffsetRangeError, u"Date out of range: %s%d\r\n", offset >= 0 ? u"+" : u"", int(offset));
    }
    DateTimeValue date{};
    DateFromDayNumber(int32_t(n), date);
    value.year = date.year;
    value.month = date.month;
    value.day = date.day;
    value.dayOfWeek = date.dayOfWeek;
    return 0;
}

// Reads a day offset or a literal date, then the optional time of day and zone
// suffix. The date of an offset is fixed last, once the suffix has said whether
// today is the local or the UTC date.
int32_t ReadDateAndTime(const char16_t* text, const char16_t*& p, DateTimeValue& value, int32_t& utc) {
    // "+-3" reads as -3.
    if (p[0] == u'+' && p[1] == u'-' && IsAsciiDigit(p[2])) ++p;
    const bool isOffset = (p[0] == u'+' || p[0] == u'-') && IsAsciiDigit(p[1]);
    int32_t offset = 0;
    if (isOffset) {
        const char16_t* const sign = p;
        if (!ReadSignedDecimal(p, offset)) return ReportAt(ParseOffsetError, u"Bad date offset\r\n", text, sign);
    } else {
        const int32_t code = ReadDate(text, p, value);
        if (code != 0) return code;
    }

    if (AsciiUpper(p[0]) == u'T' && IsAsciiDigit(p[1])) {
        ++p;
    } else {
        p = SkipWhiteSpace(p);
    }
    if (IsAsciiDigit(*p)) {
        const int32_t code = ReadTimeOfDay(text, p, value);
        if (code != 0) return code;
    }

    utc = ReadZoneSuffix(p) ? 1 : 0;
    return isOffset ? ApplyDayOffset(offset, utc, value) : 0;
}

}  // namespace

int32_t ParseDateTime(const char16_t* text, DateTimeValue* value, const char16_t** rest, int32_t* utc) {
    if (value == nullptr || text == nullptr) return ParseNoRecord;
    *value = DateTimeValue{};
    int32_t isUtc = 0;
    const char16_t* p = text;
    if (*p == u'*') {
        // The star shapes take no time of day and no zone suffix.
        ++p;
        if (*p == u'*') {
            ++p;
            platform::ReadSystemTime(*value);
            isUtc = 1;
        } else {
            platform::ReadLocalTime(*value);
        }
    } else {
        const int32_t code = ReadDateAndTime(text, p, *value, isUtc);
        if (code != 0) return code;
    }
    p = SkipWhiteSpace(p);
    if (rest != nullptr) *rest = p;
    if (utc != nullptr) *utc = isUtc;
    return 0;
}

}  // namespace horalux
