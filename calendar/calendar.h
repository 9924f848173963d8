// Proleptic Gregorian calendar arithmetic on day numbers for the years 1601 to 9999,
// with the ISO 8601 week rules. Day 1 is Monday, 1 January 1601; a day number's
// remainder modulo 7 is its day of week with 0 = Sunday. Invalid input is answered
// by a sentinel (-1, -999, 52); nothing here writes a message.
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

// Indexed [month][leap flag]; rows 0 and 13 hold 0.
extern const int32_t DaysInMonth[14][2];
extern const int32_t DaysBeforeMonth[14][2];

int32_t IsLeapYear(int32_t year);
int32_t DayNumberFromDate(uint32_t year, uint32_t month, uint32_t day);
int32_t DayOfYear(const DateTimeValue& value);
int32_t IsoWeekOneOffset(uint32_t year);
uint32_t IsoWeeksInYear(uint32_t year);
int32_t DateFromDayNumber(int32_t n, DateTimeValue& out);

}  // namespace horalux
