// Date-time arguments that ParseDateTime rejects, with the code it returns, the
// error it describes, and the exact text the plug-in writes to standard error for
// it outside a batch file. No row depends on the clock or begins with white space
// or a separator, and each fails the same way with a separator and format string
// appended (only the echoed line grows), so the same rows serve the unit tests and
// a run of the real plug-in in the stand-in host. Text is UTF-8; every line ends in "\r\n". An echoed argument is
// followed by a caret line whose column counts UTF-16 units.
#pragma once

#include <cstdint>

#include "calendar/errors.h"

namespace horalux::testcases {

struct ParserErrorCase {
    const char* argument;
    int code;
    const char* standardError;
    // The error as the parser hands it back: the message, the values it shows,
    // and the caret's column in the echoed argument, -1 when none is shown.
    Message message;
    int64_t values[MaxMessageValues];
    int caret;
};

inline constexpr ParserErrorCase ParserErrorCases[] = {
    // Year
    {"+", 100, "Horalux plugin: Bad year\r\n\r\n+\r\n^\r\n", Message::BadYear, {}, 0},
    {"+ 1,x", 100, "Horalux plugin: Bad year\r\n\r\n+ 1,x\r\n^\r\n", Message::BadYear, {}, 0},
    {"today,x", 100, "Horalux plugin: Bad year\r\n\r\ntoday,x\r\n^\r\n", Message::BadYear, {}, 0},
    {"\u0662\u0660\u0662\u0664-01-01", 100,
     "Horalux plugin: Bad year\r\n\r\n\u0662\u0660\u0662\u0664-01-01\r\n^\r\n", Message::BadYear, {}, 0},
    {"4294967296-01-01", 100, "Horalux plugin: Bad year\r\n\r\n4294967296-01-01\r\n^\r\n", Message::BadYear, {}, 0},
    {"1600-12-31", 100, "Horalux plugin: Year must be 1601 - 9999: 1600\r\n",
     Message::YearRange, {1601, 9999, 1600}, -1},
    {"10000-01-01", 100, "Horalux plugin: Year must be 1601 - 9999: 10000\r\n",
     Message::YearRange, {1601, 9999, 10000}, -1},
    {"4294967295-01-01", 100, "Horalux plugin: Year must be 1601 - 9999: 4294967295\r\n",
     Message::YearRange, {1601, 9999, 4294967295}, -1},
    {"2024", 100, "Horalux plugin: Syntax error (expected a hyphen)\r\n\r\n2024\r\n    ^\r\n",
     Message::ExpectedHyphen, {}, 4},
    {"2024/01/01,x", 100, "Horalux plugin: Syntax error (expected a hyphen)\r\n\r\n2024/01/01,x\r\n    ^\r\n",
     Message::ExpectedHyphen, {}, 4},
    // Month and calendar day
    {"2024-", 101, "Horalux plugin: Bad month\r\n\r\n2024-\r\n     ^\r\n", Message::BadMonth, {}, 5},
    {"2024-x", 101, "Horalux plugin: Bad month\r\n\r\n2024-x\r\n     ^\r\n", Message::BadMonth, {}, 5},
    {"2024-Wx", 101, "Horalux plugin: Bad month\r\n\r\n2024-Wx\r\n     ^\r\n", Message::BadMonth, {}, 5},
    {"2024-\uff10\uff11-01", 101, "Horalux plugin: Bad month\r\n\r\n2024-\uff10\uff11-01\r\n     ^\r\n",
     Message::BadMonth, {}, 5},
    {"2024-99999999999-01", 101, "Horalux plugin: Bad month\r\n\r\n2024-99999999999-01\r\n     ^\r\n",
     Message::BadMonth, {}, 5},
    {"2024-13-01", 101, "Horalux plugin: Month must be 1 - 12: 13\r\n", Message::MonthRange, {13}, -1},
    {"2024-0-1", 101, "Horalux plugin: Month must be 1 - 12: 0\r\n", Message::MonthRange, {0}, -1},
    {"2024-02-,x", 102, "Horalux plugin: Bad day\r\n\r\n2024-02-,x\r\n        ^\r\n", Message::BadDay, {}, 8},
    {"2024-02-4294967296", 102, "Horalux plugin: Bad day\r\n\r\n2024-02-4294967296\r\n        ^\r\n",
     Message::BadDay, {}, 8},
    {"2023-02-29", 102, "Horalux plugin: Day must be 1 - 28: 29\r\n", Message::DayRange, {28, 29}, -1},
    {"2024-04-31", 102, "Horalux plugin: Day must be 1 - 30: 31\r\n", Message::DayRange, {30, 31}, -1},
    {"2024-01-00", 102, "Horalux plugin: Day must be 1 - 31: 0\r\n", Message::DayRange, {31, 0}, -1},
    // Week date
    {"2024-W4294967296-1", 110, "Horalux plugin: Bad week number\r\n\r\n2024-W4294967296-1\r\n      ^\r\n",
     Message::BadWeek, {}, 6},
    {"2021-W53-1", 110, "Horalux plugin: Week number must be 1 - 52: 53\r\n", Message::WeekRange, {52, 53}, -1},
    {"2020-W54-1", 110, "Horalux plugin: Week number must be 1 - 53: 54\r\n", Message::WeekRange, {53, 54}, -1},
    {"2024-W00-1", 110, "Horalux plugin: Week number must be 1 - 52: 0\r\n", Message::WeekRange, {52, 0}, -1},
    {"2024-W01", 110, "Horalux plugin: Syntax error (expected a hyphen)\r\n\r\n2024-W01\r\n        ^\r\n",
     Message::ExpectedHyphen, {}, 8},
    {"2024-W01-,x", 111, "Horalux plugin: Bad day number\r\n\r\n2024-W01-,x\r\n         ^\r\n",
     Message::BadWeekday, {}, 9},
    {"2024-W01-4294967296", 111, "Horalux plugin: Bad day number\r\n\r\n2024-W01-4294967296\r\n         ^\r\n",
     Message::BadWeekday, {}, 9},
    {"2024-W01-8", 111, "Horalux plugin: Day number must be 1 - 7: 8\r\n", Message::WeekdayRange, {8}, -1},
    {"2024-w01-0", 111, "Horalux plugin: Day number must be 1 - 7: 0\r\n", Message::WeekdayRange, {0}, -1},
    {"9999-W52-6", 112, "Horalux plugin: Date out of range: 9999-W52-6 \r\n   (Calendar year would be 10000)\r\n",
     Message::WeekDateRange, {9999, 52, 6, 10000}, -1},
    {"9999-W52-7T12:00Z", 112,
     "Horalux plugin: Date out of range: 9999-W52-7 \r\n   (Calendar year would be 10000)\r\n",
     Message::WeekDateRange, {9999, 52, 7, 10000}, -1},
    // Ordinal date
    {"2023-366", 120, "Horalux plugin: Day number is 1 - 365: 366\r\n", Message::OrdinalDayRange, {365, 366}, -1},
    {"2024-367", 120, "Horalux plugin: Day number is 1 - 366: 367\r\n", Message::OrdinalDayRange, {366, 367}, -1},
    {"2024-000", 120, "Horalux plugin: Day number is 1 - 366: 0\r\n", Message::OrdinalDayRange, {366, 0}, -1},
    // Day offset: these leave the range from any day of the calendar.
    {"+2147483648", 130, "Horalux plugin: Bad date offset\r\n\r\n+2147483648\r\n^\r\n", Message::BadOffset, {}, 0},
    {"-2147483649,x", 130, "Horalux plugin: Bad date offset\r\n\r\n-2147483649,x\r\n^\r\n",
     Message::BadOffset, {}, 0},
    {"+-2147483649", 130, "Horalux plugin: Bad date offset\r\n\r\n+-2147483649\r\n ^\r\n", Message::BadOffset, {}, 1},
    {"+3067671", 131, "Horalux plugin: Date out of range: +3067671\r\n", Message::OffsetRange, {3067671}, -1},
    {"-3067671", 131, "Horalux plugin: Date out of range: -3067671\r\n", Message::OffsetRange, {-3067671}, -1},
    {"+2147483647 Z", 131, "Horalux plugin: Date out of range: +2147483647\r\n",
     Message::OffsetRange, {2147483647}, -1},
    {"-2147483648", 131, "Horalux plugin: Date out of range: -2147483648\r\n",
     Message::OffsetRange, {-2147483648}, -1},
    // Time of day, after any kind of date
    {"2024-01-01T4294967296:00", 200,
     "Horalux plugin: Bad hour\r\n\r\n2024-01-01T4294967296:00\r\n           ^\r\n", Message::BadHour, {}, 11},
    {"2024-01-01T24:00", 200, "Horalux plugin: Hour must be 0 - 23: 24\r\n", Message::HourRange, {24}, -1},
    {"+1T25:00", 200, "Horalux plugin: Hour must be 0 - 23: 25\r\n", Message::HourRange, {25}, -1},
    {"2024-01-01 12", 200, "Horalux plugin: Syntax error (expected a colon)\r\n\r\n2024-01-01 12\r\n             ^\r\n",
     Message::ExpectedColon, {}, 13},
    {"2024-W01-1 12.30,x", 200,
     "Horalux plugin: Syntax error (expected a colon)\r\n\r\n2024-W01-1 12.30,x\r\n             ^\r\n",
     Message::ExpectedColon, {}, 13},
    {"2024-01-01 12:", 201, "Horalux plugin: Bad minute\r\n\r\n2024-01-01 12:\r\n              ^\r\n",
     Message::BadMinute, {}, 14},
    {"2024-060 12:x", 201, "Horalux plugin: Bad minute\r\n\r\n2024-060 12:x\r\n            ^\r\n",
     Message::BadMinute, {}, 12},
    {"2024-01-01 12:60", 201, "Horalux plugin: Minute must be 0 - 59: 60\r\n", Message::MinuteRange, {60}, -1},
    {"2024-01-01 12:30:,x", 203, "Horalux plugin: Bad second\r\n\r\n2024-01-01 12:30:,x\r\n                 ^\r\n",
     Message::BadSecond, {}, 17},
    {"-1 12:30:4294967296", 203, "Horalux plugin: Bad second\r\n\r\n-1 12:30:4294967296\r\n         ^\r\n",
     Message::BadSecond, {}, 9},
    {"2024-01-01 12:30:60", 203, "Horalux plugin: Second must be 0 - 59: 60\r\n", Message::SecondRange, {60}, -1},
};

}  // namespace horalux::testcases
