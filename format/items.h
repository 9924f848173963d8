// A format string as what it is made of: runs of plain text, the characters of
// escape sequences, and conversion specifiers with their flags and padding
// clauses. The writer and the reader both walk these items, taken one at a time
// from the format string (NextFormatItem) or read once into a prepared format
// (PrepareFormatItems), so that a specifier is read from the format string the
// same way in both directions, and a format used for many values is read once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/numeric.h"
#include "format/padding.h"

namespace horalux {

// The languages of the faces. The plug-in's is the language as Take Command has
// it, where a '%' before a character without a conversion writes the character;
// the other faces add the fraction below the millisecond (%f, %#f), the offset
// with a colon (%:z), and epoch seconds with their fraction as one number
// (%s%L, %s%f, %s%#f).
enum class Dialect : uint8_t { Plugin, Extended };

enum class ItemKind : uint8_t {
    Text,        // plain units of the format string, written as they stand
    Character,   // the character an escape sequence stands for, or none (0)
    Conversion,  // a conversion specifier
    Unfinished,  // '%' and flags that end the format string: writes nothing
};

// What a conversion character is, as the tables tell it.
enum class ConversionRole : uint8_t {
    Number,     // one number of the numeric table
    Composite,  // a text built from several fields
    Name,       // a text the locale gives whole: %a %A %b %h %B %p
    Other,      // the rest of the conversion table: %s %P %x %X %c %z %Z, and %f
    Engine,     // %% and %@, the engine's own, which take a padding clause
    Plain,      // %n, %t and a character without a conversion: no clause
};

// How the writer writes an item: straight into the result (plain text, the
// character of an escape, a number, a text of numbers alone, a name the locale
// gives whole) when no flag or clause asks for a step after the conversion, or
// through the specifier buffer; or not at all.
// The most common items have kinds of their own, which a walk writes with the
// fewest steps: a run of one unit (Unit, the unit in `character`), and a field
// of the value always of two or four digits (TwoDigits, FourDigits, the field's
// place among the value's members in `member`).
enum class WriteKind : uint8_t {
    Text, Unit, Character, Number, TwoDigits, FourDigits, Composite, Name, Specifier, Nothing
};

struct FormatItem {
    ItemKind kind;
    WriteKind write;
    ConversionRole role;  // Conversion
    uint8_t flags;        // Conversion: the flag bits of format/flags.h
    bool clause;          // Conversion: a well-formed padding clause follows
    // Conversion: the digits of a fraction of a second that it writes: 3 for %L,
    // 6 for %f, 9 for %#f; on %s, those of the fraction written with it as one
    // number (Extended). 0 for every other conversion.
    uint8_t fraction;
    char16_t conversion;  // Conversion: the conversion character, or a pair's high half
    char16_t low;         // Conversion: the low half of a pair, else 0
    uint32_t from;        // the item's units in the format string: [from, to)
    uint32_t to;
    char32_t character;   // Character: the code point, 0 for none
    PaddingClause padding;  // Conversion, when `clause`
    uint32_t clauseFrom;    // Conversion, when `clause`: where it begins
    // WriteKind::Number, TwoDigits, FourDigits: the field and how its number is
    // written, and for the last two the field's place among the value's eight
    // members of 16 bits.
    Field field;
    NumberPattern pattern;
    uint8_t member;
};

// A format string read once: its text, which the items' spans point into, and
// its items.
struct PreparedFormat {
    const char16_t* text;
    const FormatItem* items;
    size_t count;
};

// The flag of the offset with a colon, %:z (Extended), beside the modifier flags.
inline constexpr uint8_t ColonFlag = 0x80;

// Reads the item that begins at `scan`, a unit of `format` before its NUL, into
// `item`, and returns where the next one begins. The NUL ends the walk.
const char16_t* NextFormatItem(const char16_t* format, const char16_t* scan, Dialect dialect, FormatItem& item);

// The items of `format`.
size_t CountFormatItems(const char16_t* format, Dialect dialect);

// Reads the items of `format` into `items`, which has room for `capacity` of
// them; returns how many there are (more than `capacity` when they did not all
// fit, of which the first `capacity` were kept).
size_t PrepareFormatItems(const char16_t* format, Dialect dialect, FormatItem* items, size_t capacity);

}  // namespace horalux
