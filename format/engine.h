// The format engine: writes a moment through a format string into the result buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "format/items.h"
#include "horalux/numbers.h"
#include "horalux/platform.h"
#include "horalux/types.h"

namespace horalux {

// How a '%' that an escape sequence writes stands in the result. The conversion
// %% always writes one. Take Command expands the line again after a variable
// function has returned, which halves every "%%", so the plug-in has an escaped
// '%' written twice; the other front ends show the result as it is.
enum class EscapedPercent : uint8_t { Once, Twice };

// What a front end chooses for the way its values are written.
struct WritingRules {
    EscapedPercent percent;
    // The zone of a local value. nullptr: the zone in force when the call runs,
    // whatever date it writes (the plug-in's rule, which scripts rely on).
    // Otherwise the zone that the front end has found in force at the value
    // itself (a date tool's rule): %z, %Z, %#Z, %s and the locale's pictures
    // then show it.
    const platform::ZoneInForce* zone;
    // The locale of the names, pictures and digits. nullptr: the platform's user
    // locale; otherwise a locale that the front end opened by name.
    const platform::NamedLocale* locale = nullptr;
    // The language of the format: the plug-in's, or the other faces' with their
    // conversions below the millisecond.
    Dialect dialect = Dialect::Plugin;
};

// Writes `value` (UTC when `utc` is non-zero) through `format` into `result`, a
// buffer of ResultCapacity units, which is emptied first. Returns the length of the
// result, or -1 when no format string is given (the buffer is then untouched).
// Text past the buffer's last unit is dropped; `cut`, where given, tells whether
// any was.
int64_t FormatDateTime(char16_t* result, const char16_t* format, const DateTimeValue& value, int32_t utc,
                       const WritingRules& rules, bool* cut = nullptr);

// The same for a value to the nanosecond: `nanosecond` of its second (0 to
// 999999999), whose first three digits are value.millisecond.
int64_t FormatDateTime(char16_t* result, const char16_t* format, const DateTimeValue& value, uint32_t nanosecond,
                       int32_t utc, const WritingRules& rules, bool* cut = nullptr);

// The same through the `count` items of `format` that PrepareFormatItems read
// from it with the rules' dialect. `itemEnds`, where given, has room for `count`
// entries and receives the result's length after each item, so that a face can
// tell which text each item wrote.
int64_t WriteFormatItems(char16_t* result, const char16_t* format, const FormatItem* items, size_t count,
                         const DateTimeValue& value, uint32_t nanosecond, int32_t utc, const WritingRules& rules,
                         bool* cut = nullptr, uint32_t* itemEnds = nullptr);

// The same with the zone in force when the call runs.
inline int64_t FormatDateTime(char16_t* result, const char16_t* format, const DateTimeValue& value, int32_t utc,
                              EscapedPercent percent) {
    return FormatDateTime(result, format, value, utc, WritingRules{percent, nullptr});
}

// Where a field's digits stand in a fixed ASCII text: their place, the field's
// place among the value's eight members, and its digits (2 or 4).
struct FixedField {
    uint16_t at;
    uint8_t member;
    uint8_t digits;
};

// Whether every item of `format` writes ASCII of a fixed width (plain text, a
// field always of two or four digits), and then the text's length and the
// number of its fields: such a format is one text with the digits of its fields
// filled in, which MakeFixedAscii makes and WriteFixedAscii fills.
bool MeasureFixedAscii(const char16_t* format, const FormatItem* items, size_t count, size_t& length,
                       size_t& fields);
void MakeFixedAscii(const char16_t* format, const FormatItem* items, size_t count, char* text, FixedField* fields);

// Writes `value` through a fixed text of `length` bytes and its fields into
// `out`, which has room for them; returns `length`. The text is the one
// WriteFormatItems writes.
inline size_t WriteFixedAscii(char* out, const char* text, size_t length, const FixedField* fields, size_t count,
                              const DateTimeValue& value) {
    std::memcpy(out, text, length);
    uint16_t members[8];
    std::memcpy(members, &value, sizeof members);
    for (size_t i = 0; i < count; ++i) {
        const FixedField& field = fields[i];
        const uint32_t number = members[field.member];
        if (field.digits == 2) {
            std::memcpy(out + field.at, DigitPairBytes + 2 * number, 2);
        } else {
            std::memcpy(out + field.at, DigitPairBytes + 2 * (number / 100), 2);
            std::memcpy(out + field.at + 2, DigitPairBytes + 2 * (number % 100), 2);
        }
    }
    return length;
}

// The most bytes the items of `format` write when each is plain text of ASCII
// or a number, which are then written straight as ASCII by WriteAsciiItems; 0
// when any other item is among them, or they may write more than a result
// holds.
size_t AsciiItemsBound(const char16_t* format, const FormatItem* items, size_t count);

// Writes `value` through such items into `out`, which has room for their bound;
// returns the bytes written. The text is the one WriteFormatItems writes.
size_t WriteAsciiItems(char* out, const char16_t* format, const FormatItem* items, size_t count,
                       const DateTimeValue& value);

}  // namespace horalux
