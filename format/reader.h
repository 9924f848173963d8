// The format language read backwards: a text read with an input format, each
// conversion reading what it writes, into a moment. The names and pictures of the
// locale are read once by the front end into a ReadingNames record, so that a
// reading asks the platform nothing; a reading keeps nothing and allocates
// nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "calendar/errors.h"
#include "calendar/parser.h"
#include "format/items.h"
#include "horalux/platform.h"
#include "horalux/types.h"

namespace horalux {

// The names a reading matches: 7 abbreviated and 7 full day names (Sunday
// first), 12 abbreviated and 12 full month names, and the two designators.
constexpr size_t ReadingNameCount = 40;  // at most 64: a bit each in withInitial
constexpr size_t AbbrevDayNameIndex = 0;
constexpr size_t DayNameIndex = 7;
constexpr size_t AbbrevMonthNameIndex = 14;
constexpr size_t MonthNameIndex = 26;
constexpr size_t DesignatorIndex = 38;  // AM, then PM
// Units of one name, its NUL included; a longer name is not matched.
constexpr size_t ReadingNameCapacity = 48;

// The locale's pictures as input formats of the language: %x, %#x, %X, %#X, %c
// and %#c, in that order. An empty picture cannot be read back.
constexpr size_t ReadingPictureCount = 6;
constexpr size_t ReadingPictureCapacity = 128;

struct ReadingNames {
    // [0]: the user locale's; [1]: the English ones, which E reads. Each name is
    // kept with its case folded, as a reading compares it.
    char16_t names[2][ReadingNameCount][ReadingNameCapacity];
    char16_t initials[2][ReadingNameCount];  // the first unit of each name
    // For each ASCII unit, the names (one bit each, by index) whose first unit,
    // folded, it is: a name is looked for only among those it can be.
    uint64_t withInitial[2][128];
    char16_t nativeDigits[11];  // the locale's digits for 0 to 9, or empty
    char16_t pictures[ReadingPictureCount][ReadingPictureCapacity];
};

// Reads the names, digits and pictures of the user locale (or of the locale
// `named`, which a front end opened by name) and of English from the platform.
// A front end does this once, before its readings.
void LoadReadingNames(ReadingNames& names, const platform::NamedLocale* named = nullptr);

// A moment read from a text: a local date-time, or a UTC one when the text gave
// an offset, a UTC zone or seconds since 1970.
struct ReadMoment {
    DateTimeValue value;  // every field set, the day of the week included
    int32_t utc;          // 1 when `value` is UTC
    int64_t seconds;      // the seconds since 1970 of `value`, read as UTC
    uint32_t nanosecond;  // of the second; value.millisecond is its first three digits
};

// Checks an input format before any reading. Returns 0, or ArgumentFailed with
// the fault described in `error`, its caret in `format`.
int32_t CheckInputFormat(const char16_t* format, const ReadingNames& names, ArgumentError& error);

// Reads all of `text`, white space around it allowed, with the input format
// `format`. Fields the text does not give are taken from the reference moment
// `clock` (its local date) or from their start (midnight, the first of the
// month, Monday of a week); a month and a day without a year take the latest
// year that puts them at or before the reference. Returns 0 with the moment, or ArgumentFailed with the error described,
// its caret in `text`. A format that CheckInputFormat refuses reads nothing.
int32_t ReadWithFormat(const char16_t* text, const char16_t* format, const ReadingNames& names,
                       const ClockReading& clock, ReadMoment& moment, ArgumentError& error);

// Reads `text` with the first of the `count` input formats that reads all of it.
// When none does, the error is that of the format that read furthest into the
// text (the first of those that read as far).
int32_t ReadWithFormats(const char16_t* text, const char16_t* const* formats, size_t count,
                        const ReadingNames& names, const ClockReading& clock, ReadMoment& moment,
                        ArgumentError& error);

// The same with input formats read once (PrepareFormatItems, Extended), for a
// front end that reads many texts with them. `which`, where given, is set to
// the format that read the text, or whose error is given.
int32_t CheckInputFormat(const PreparedFormat& format, const ReadingNames& names, ArgumentError& error);
int32_t ReadWithFormat(const char16_t* text, const PreparedFormat& format, const ReadingNames& names,
                       const ClockReading& clock, ReadMoment& moment, ArgumentError& error);
int32_t ReadWithFormats(const char16_t* text, const PreparedFormat* formats, size_t count, const ReadingNames& names,
                        const ClockReading& clock, ReadMoment& moment, ArgumentError& error, size_t* which = nullptr);

// A timestamp found inside a text: its units [start, end), the moment it names
// and the input format that read it.
struct FoundTimestamp {
    size_t start;
    size_t end;
    size_t format;
    ReadMoment moment;
};

// Finds the leftmost place in `text` where one of the input formats reads a
// valid moment; at one place the first format of the list that reads wins. A
// match neither begins nor ends inside a run of digits or of letters, so that
// %s does not match the middle of a longer number, and a text that reads but
// names no moment (30 February) is passed over. The search begins at unit
// `from`. False when there is none.
bool FindTimestamp(const char16_t* text, const PreparedFormat* formats, size_t count, const ReadingNames& names,
                   const ClockReading& clock, FoundTimestamp& found, size_t from = 0);

// What writing or reading with a format depends on besides the value or the
// text: the zone (a conversion that writes or reads an offset, a zone or seconds
// since 1970, or a locale's picture that may hold one), and, for reading, the
// reference moment, from which a text without a year takes its date.
constexpr uint32_t DependsOnZone = 1;
constexpr uint32_t DependsOnReference = 2;

// Writing with `format` depends on the zone when it writes the zone or seconds
// since 1970; `names` holds the locale's pictures.
uint32_t WritingDependsOn(const PreparedFormat& format, const ReadingNames& names);

// Reading with `format` depends on the zone when a text it reads carries no
// offset and no seconds since 1970, and on the reference when it gives no year.
uint32_t ReadingDependsOn(const PreparedFormat& format, const ReadingNames& names);

// Whether `attempt`, the error of one input format reading `text`, tells more
// than `kept`, the error kept from the formats before it: the rule by which
// ReadWithFormats chooses, for a front end that reads with one format at a time.
// Only the echo pointers are compared with `text`; neither is read.
bool TellsMore(const ArgumentError& attempt, const ArgumentError& kept, const char16_t* text);

// What ReadEpochSeconds returns for a text that does not begin with '@'.
constexpr int32_t NoEpochSeconds = 1;

// Reads "@SECONDS" as date reads it: '@', an optional sign, decimal digits and an
// optional fraction after '.' or ',', white space around it allowed. The moment
// is UTC, to the nanosecond of the fraction. Returns 0, NoEpochSeconds when
// the text does not begin with '@' (after white space), or ArgumentFailed with
// the error described (a moment outside the years 1601 to 9999 among them).
int32_t ReadEpochSeconds(const char16_t* text, ReadMoment& moment, ArgumentError& error);

// The same, for a front end that writes the instant in a zone of its own: the
// seconds since 1970 and the nanosecond of the second, without the UTC date and
// time.
int32_t ReadEpochInstant(const char16_t* text, int64_t& seconds, uint32_t& nanosecond, ArgumentError& error);

}  // namespace horalux
