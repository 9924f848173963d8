// The date-time argument reader, built as a chain of small readers. Each reader
// takes the current position by reference, moves it past what it accepts, and
// returns 0 or the code of the error it has just described. `text` is always the
// start of the argument, under which the caret of an error is placed.
#include "calendar/parser.h"

#include "calendar/calendar.h"
#include "horalux/platform.h"
#include "horalux/text.h"

namespace horalux {
namespace {

// Describes an error whose message takes no values, with the argument text echoed
// and the caret under `position`.
int32_t ReportAt(ArgumentError& error, int32_t code, Message message, const char16_t* text,
                 const char16_t* position) {
    error = ArgumentError{code, message, {}, text, position};
    return code;
}

// Describes an error whose message shows the values at fault; no caret follows.
template <typename... Values>
int32_t Report(ArgumentError& error, int32_t code, Message message, Values... values) {
    static_assert(sizeof...(Values) <= MaxMessageValues, "a message shows at most five values");
    error = ArgumentError{code, message, {int64_t(values)...}, nullptr, nullptr};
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
int32_t ReadWeekDate(ArgumentError& error, const char16_t* text, const char16_t*& p, uint32_t year, DateTimeValue& value) {
    ++p;
    const char16_t* const weekStart = p;
    uint32_t week = 0;
    if (!ReadField(p, week)) return ReportAt(error, ParseWeekError, Message::BadWeek, text, weekStart);
    const uint32_t weeks = IsoWeeksInYear(year);
    if (week == 0 || week > weeks) {
        return Report(error, ParseWeekError, Message::WeekRange, unsigned(weeks), unsigned(week));
    }
    if (*p != u'-') return ReportAt(error, ParseWeekError, Message::ExpectedHyphen, text, p);
    ++p;
    const char16_t* const weekdayStart = p;
    uint32_t weekday = 0;
    if (!ReadField(p, weekday)) return ReportAt(error, ParseWeekdayError, Message::BadWeekday, text, weekdayStart);
    if (weekday < 1 || weekday > 7) return Report(error, ParseWeekdayError, Message::WeekdayRange, unsigned(weekday));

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
        return Report(error, ParseWeekDateRangeError, Message::WeekDateRange, unsigned(year), unsigned(week),
                      unsigned(weekday), unsigned(calendarYear));
    }
    SetDate(value, calendarYear, month, day);
    return 0;
}

// Reads "MM-DD" or "DDD" after "YYYY-": a number followed by a hyphen is a month,
// any other number is the day of the year, so "2024-12" is 12 January.
int32_t ReadMonthDayOrOrdinal(ArgumentError& error, const char16_t* text, const char16_t*& p, uint32_t year, DateTimeValue& value) {
    const int32_t leap = IsLeapYear(int32_t(year));
    const char16_t* const numberStart = p;
    uint32_t number = 0;
    if (!ReadField(p, number)) return ReportAt(error, ParseMonthError, Message::BadMonth, text, numberStart);
    if (*p != u'-') {
        const uint32_t daysInYear = uint32_t(365 + leap);
        if (number == 0 || number > daysInYear) {
            return Report(error, ParseOrdinalDayError, Message::OrdinalDayRange, unsigned(daysInYear), unsigned(number));
        }
        const uint32_t month = MonthFromDayOfYear(int32_t(number), leap);
        SetDate(value, year, month, number - uint32_t(DaysBeforeMonth[month][leap]));
        return 0;
    }
    if (number < 1 || number > 12) return Report(error, ParseMonthError, Message::MonthRange, unsigned(number));
    value.month = uint16_t(number);
    ++p;
    const char16_t* const dayStart = p;
    uint32_t day = 0;
    if (!ReadField(p, day)) return ReportAt(error, ParseDayError, Message::BadDay, text, dayStart);
    const uint32_t length = uint32_t(DaysInMonth[number][leap]);
    if (day == 0 || day > length) return Report(error, ParseDayError, Message::DayRange, unsigned(length), unsigned(day));
    SetDate(value, year, number, day);
    return 0;
}

// Reads a literal date: the year and its hyphen, then a week date or a month and
// day or an ordinal day. `p` is at the start of the text.
int32_t ReadDate(ArgumentError& error, const char16_t* text, const char16_t*& p, DateTimeValue& value) {
    uint32_t year = 0;
    if (!ReadField(p, year)) return ReportAt(error, ParseYearError, Message::BadYear, text, text);
    if (!IsYearInRange(year)) {
        return Report(error, ParseYearError, Message::YearRange, unsigned(MinYear), unsigned(MaxYear), unsigned(year));
    }
    if (*p != u'-') return ReportAt(error, ParseYearError, Message::ExpectedHyphen, text, p);
    value.year = uint16_t(year);
    ++p;
    if (AsciiUpper(p[0]) == u'W' && IsAsciiDigit(p[1])) return ReadWeekDate(error, text, p, year, value);
    return ReadMonthDayOrOrdinal(error, text, p, year, value);
}

// Reads hh:mm, hh:mm:ss or hh:mm:ss.fff, `p` on the hour's first digit. A colon or
// point that is not followed by the next field ends the time before it, except
// the colon after the hour, which is required.
int32_t ReadTimeOfDay(ArgumentError& error, const char16_t* text, const char16_t*& p, DateTimeValue& value) {
    const char16_t* const hourStart = p;
    uint32_t hour = 0;
    if (!ReadField(p, hour)) return ReportAt(error, ParseHourError, Message::BadHour, text, hourStart);
    if (hour > 23) return Report(error, ParseHourError, Message::HourRange, unsigned(hour));
    if (*p != u':') return ReportAt(error, ParseHourError, Message::ExpectedColon, text, p);
    value.hour = uint16_t(hour);
    ++p;

    const char16_t* const minuteStart = p;
    uint32_t minute = 0;
    if (!ReadField(p, minute)) return ReportAt(error, ParseMinuteError, Message::BadMinute, text, minuteStart);
    if (minute > 59) return Report(error, ParseMinuteError, Message::MinuteRange, unsigned(minute));
    value.minute = uint16_t(minute);
    if (*p != u':') return 0;
    ++p;

    const char16_t* const secondStart = p;
    uint32_t second = 0;
    if (!ReadField(p, second)) return ReportAt(error, ParseSecondError, Message::BadSecond, text, secondStart);
    if (second > 59) return Report(error, ParseSecondError, Message::SecondRange, unsigned(second));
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

// The current moment, local or UTC, from the front end's reading or the clock.
void ReadClock(const ClockReading* clock, int32_t utc, DateTimeValue& now) {
    if (clock != nullptr) {
        now = utc != 0 ? clock->utc : clock->local;
    } else if (utc != 0) {
        platform::ReadSystemTime(now);
    } else {
        platform::ReadLocalTime(now);
    }
}

// Sets the date of `value` to today plus `offset` days, today being the UTC date
// when `utc` is set and the local date otherwise; the time fields stay as read.
int32_t ApplyDayOffset(ArgumentError& error, int32_t offset, int32_t utc, const ClockReading* clock,
                       DateTimeValue& value) {
    DateTimeValue today{};
    ReadClock(clock, utc, today);
    const int32_t todayNumber = DayNumberFromDate(today.year, today.month, today.day);
    // [-2^31 - 1, 2^31 - 1 + 3067671] in 64 bits: no offset overflows. A clock
    // outside the calendar's years has no day number, and then no offset from it
    // is a date either.
    const int64_t n = int64_t(todayNumber) + int64_t(offset);
    if (todayNumber == NoDayNumber || n < 1 || n > MaxDayNumber) {
        return Report(error, ParseOffsetRangeError, Message::OffsetRange, offset);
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
int32_t ReadDateAndTime(ArgumentError& error, const char16_t* text, const char16_t*& p, DateTimeValue& value,
                        int32_t& utc, const ClockReading* clock) {
    // "+-3" reads as -3.
    if (p[0] == u'+' && p[1] == u'-' && IsAsciiDigit(p[2])) ++p;
    const bool isOffset = (p[0] == u'+' || p[0] == u'-') && IsAsciiDigit(p[1]);
    int32_t offset = 0;
    if (isOffset) {
        const char16_t* const sign = p;
        if (!ReadSignedDecimal(p, offset)) return ReportAt(error, ParseOffsetError, Message::BadOffset, text, sign);
    } else {
        const int32_t code = ReadDate(error, text, p, value);
        if (code != 0) return code;
    }

    if (AsciiUpper(p[0]) == u'T' && IsAsciiDigit(p[1])) {
        ++p;
    } else {
        p = SkipWhiteSpace(p);
    }
    if (IsAsciiDigit(*p)) {
        const int32_t code = ReadTimeOfDay(error, text, p, value);
        if (code != 0) return code;
    }

    utc = ReadZoneSuffix(p) ? 1 : 0;
    return isOffset ? ApplyDayOffset(error, offset, utc, clock, value) : 0;
}

}  // namespace

int32_t ParseDateTime(const char16_t* text, DateTimeValue* value, const char16_t** rest, int32_t* utc,
                      ArgumentError* error, const ClockReading* clock) {
    ArgumentError unused;
    ArgumentError& described = error != nullptr ? *error : unused;
    if (value == nullptr || text == nullptr) {
        described = ArgumentError{ParseNoRecord, Message::None, {}, nullptr, nullptr};
        return ParseNoRecord;
    }
    *value = DateTimeValue{};
    int32_t isUtc = 0;
    const char16_t* p = text;
    if (*p == u'*') {
        // The star shapes take no time of day and no zone suffix.
        ++p;
        if (*p == u'*') {
            ++p;
            isUtc = 1;
        }
        ReadClock(clock, isUtc, *value);
    } else {
        const int32_t code = ReadDateAndTime(described, text, p, *value, isUtc, clock);
        if (code != 0) return code;
    }
    p = SkipWhiteSpace(p);
    if (rest != nullptr) *rest = p;
    if (utc != nullptr) *utc = isUtc;
    return 0;
}

int32_t ReadArgumentText(const char16_t* text, DateTimeValue& value, int32_t& utc, const char16_t*& format,
                         ArgumentError& error, const ClockReading* clock) {
    const char16_t* p = SkipWhiteSpace(text);
    if (*p == 0 || *p == u',' || *p == u';') {
        error = ArgumentError{0, Message::MissingDateTime, {}, nullptr, nullptr};
        return ArgumentFailed;
    }
    const char16_t* rest = p;
    if (ParseDateTime(p, &value, &rest, &utc, &error, clock) != 0) return ArgumentFailed;
    // The message names the comma also where a semicolon would serve; the caret
    // counts from the first unit of the text, leading white space included.
    const char16_t* const q = SkipWhiteSpace(rest);
    if (*q != u',' && *q != u';') {
        error = ArgumentError{0, Message::ExpectedComma, {}, text, q};
        return ArgumentFailed;
    }
    if (q[1] == 0) {
        error = ArgumentError{0, Message::MissingFormat, {}, nullptr, nullptr};
        return ArgumentFailed;
    }
    format = q + 1;
    return 0;
}

bool ReadsTheClock(const char16_t* text) {
    const char16_t first = *SkipWhiteSpace(text);
    return first == u'*' || first == u'+' || first == u'-';
}

int32_t ReadDateTimeText(const char16_t* text, DateTimeValue& value, int32_t& utc, ArgumentError& error,
                         const ClockReading* clock) {
    const char16_t* p = SkipWhiteSpace(text);
    if (*p == 0) {
        error = ArgumentError{0, Message::MissingDateTime, {}, nullptr, nullptr};
        return ArgumentFailed;
    }
    const char16_t* rest = p;
    if (ParseDateTime(p, &value, &rest, &utc, &error, clock) != 0) return ArgumentFailed;
    if (*rest != 0) {
        error = ArgumentError{0, Message::ExpectedEnd, {}, text, rest};
        return ArgumentFailed;
    }
    return 0;
}

}  // namespace horalux
