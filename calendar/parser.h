// The reader of the date-time argument of @HORALUX: "*", "**", a day offset, or an
// ISO 8601 calendar, week or ordinal date, with an optional time of day and UTC
// marker; and the readers of the texts that hold one: the argument text of the
// function, a date-time and its format string, and a date-time standing alone.
// They write nothing: an error is handed back as a value.
#pragma once

#include <cstdint>

#include "calendar/errors.h"
#include "horalux/types.h"

namespace horalux {

// Codes returned by ParseDateTime; 0 is success.
constexpr int32_t ParseNoRecord = -1;
constexpr int32_t ParseYearError = 100;
constexpr int32_t ParseMonthError = 101;
constexpr int32_t ParseDayError = 102;
constexpr int32_t ParseWeekError = 110;
constexpr int32_t ParseWeekdayError = 111;
constexpr int32_t ParseWeekDateRangeError = 112;
constexpr int32_t ParseOrdinalDayError = 120;
constexpr int32_t ParseOffsetError = 130;
constexpr int32_t ParseOffsetRangeError = 131;
constexpr int32_t ParseHourError = 200;
constexpr int32_t ParseMinuteError = 201;
constexpr int32_t ParseSecondError = 203;

// The current moment as a front end has read it once for all the values it
// writes: the local time and the UTC time. The readers below take "*", "**" and
// day offsets from it when it is given, and from the platform's clock otherwise.
struct ClockReading {
    DateTimeValue local;
    DateTimeValue utc;
};

// Reads the date-time at `text` into `value` and the utc flag. On success returns 0
// and writes, where given, the position after the date-time and any white space
// that follows it into `rest`, and the utc flag into `utc`. Otherwise returns the
// code of the field at fault and describes the error in `error`, where given; its
// caret stands in `text`.
int32_t ParseDateTime(const char16_t* text, DateTimeValue* value, const char16_t** rest, int32_t* utc,
                      ArgumentError* error, const ClockReading* clock = nullptr);

// The result of the readers below when they have described an error.
constexpr int32_t ArgumentFailed = -1;

// Reads an argument text of @HORALUX: white space, a date-time, white space, ','
// or ';', and the format string, which is everything after the separator and not
// empty. On success returns 0 with `format` at the format string.
int32_t ReadArgumentText(const char16_t* text, DateTimeValue& value, int32_t& utc, const char16_t*& format,
                         ArgumentError& error, const ClockReading* clock = nullptr);

// Whether the date-time at the start of `text` (after white space) may be read
// from the clock: now ('*'), or a day offset ('+' or '-'). Any other is read
// without it, so a front end that reads the clock itself can leave it unread.
bool ReadsTheClock(const char16_t* text);

// Reads a text that holds a date-time alone, with white space around it. Returns
// 0, or ArgumentFailed with the error described.
int32_t ReadDateTimeText(const char16_t* text, DateTimeValue& value, int32_t& utc, ArgumentError& error,
                         const ClockReading* clock = nullptr);

}  // namespace horalux
