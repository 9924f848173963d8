// The reader of the date-time argument of @HORALUX: "*", "**", a day offset, or an
// ISO 8601 calendar, week or ordinal date, with an optional time of day and UTC
// marker. It writes its own error messages (prefix, message, position marker) and
// returns the code of the field at fault.
#pragma once

#include <cstdint>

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

// Reads the date-time at `text` into `value` and the utc flag. On success returns 0
// and writes, where given, the position after the date-time and any white space
// that follows it into `rest`, and the utc flag into `utc`.
int32_t ParseDateTime(const char16_t* text, DateTimeValue* value, const char16_t** rest, int32_t* utc);

}  // namespace horalux
