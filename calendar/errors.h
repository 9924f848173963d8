// What can be wrong with an argument: the date-time, or the way the argument text
// splits into a date-time and a format string. The readers hand an error back as
// a value and write nothing; each front end writes it in its own convention (the
// plug-in behind its prefix through the host, the tool behind "horalux: " on
// standard error), with the message text made here, so that none of them words a
// message of its own.
#pragma once

#include <cstddef>
#include <cstdint>

namespace horalux {

enum class Message : uint8_t {
    None,
    // The argument text as a whole.
    MissingDateTime,
    ExpectedComma,
    MissingFormat,
    ExpectedEnd,  // a date-time given alone is followed by more text
    // The date-time.
    BadYear,
    YearRange,
    ExpectedHyphen,
    BadMonth,
    MonthRange,
    BadDay,
    DayRange,
    BadWeek,
    WeekRange,
    BadWeekday,
    WeekdayRange,
    WeekDateRange,
    OrdinalDayRange,
    BadOffset,
    OffsetRange,
    BadHour,
    HourRange,
    ExpectedColon,
    BadMinute,
    MinuteRange,
    BadSecond,
    SecondRange,
    // A front end that writes each value in the zone in force at it.
    SkippedLocalTime,
    // A text read with an input format.
    ExpectedLiteral,
    ExpectedNumber,
    NumberRange,
    ExpectedRoman,
    ExpectedSuffix,
    ExpectedDayName,
    ExpectedMonthName,
    ExpectedDesignator,
    ExpectedOffset,
    AmbiguousZone,
    ExpectedZoneLetter,
    ExpectedWeekdayLetter,
    WeekdayDisagrees,
    FieldDisagrees,
    DateRange,
    BadSeconds,
    SecondsRange,
    // An input format.
    EmptyInputFormat,
    FormatEndsInConversion,
    UnreadablePicture,
};

constexpr size_t MaxMessageValues = 5;

// An error found in an argument.
struct ArgumentError {
    int32_t code;      // the parser's code of the field at fault (100 to 203); 0 for
                       // the argument text as a whole
    Message message;
    // The values the message shows, in order: numbers, characters (a conversion,
    // an expected one) and days of the week.
    int64_t values[MaxMessageValues];
    // The text to echo under the message with a caret under `caret`, a unit inside
    // it or its terminator; both nullptr when the position of the fault is not
    // shown.
    const char16_t* echo;
    const char16_t* caret;
};

// Units of the longest message text, both lines of the longest one, its line ends
// and the NUL included, with room to spare.
constexpr size_t MessageCapacity = 160;

// Writes the message of `error` into `text`, each of its lines (one, or two for a
// week date out of range) ended by `lineEnd`. Returns the number of units written
// before the NUL. A line end of more than 8 units is cut to 8.
size_t WriteMessageText(const ArgumentError& error, const char16_t* lineEnd, char16_t (&text)[MessageCapacity]);

// Writes "WHAT is longer than 8191 UTF-16 units" into `text`: what a front end
// says of a text that the host's buffer could not hold, one it refuses before any
// call, or a result it refuses rather than cut. Returns the number of units
// written before the NUL.
size_t WriteTooLongText(const char16_t* what, char16_t (&text)[MessageCapacity]);

}  // namespace horalux
