// The items of a format string.
#include "format/items.h"

#include <cstddef>

#include "format/composites.h"
#include "format/escapes.h"
#include "format/flags.h"
#include "format/numeric.h"
#include "horalux/text.h"
#include "horalux/types.h"

namespace horalux {
namespace {

constexpr uint8_t MillisecondDigits = 3;
constexpr uint8_t MicrosecondDigits = 6;
constexpr uint8_t NanosecondDigits = 9;

ConversionRole RoleOf(char16_t conversion, Dialect dialect) {
    if (FindNumericConversion(conversion) != nullptr) return ConversionRole::Number;
    if (FindCompositeConversion(conversion) != nullptr) return ConversionRole::Composite;
    switch (conversion) {
        case u'a': case u'A': case u'b': case u'h': case u'B': case u'p': return ConversionRole::Name;
        case u's': case u'P': case u'x': case u'X': case u'c': case u'z': case u'Z': return ConversionRole::Other;
        case u'f': return dialect == Dialect::Extended ? ConversionRole::Other : ConversionRole::Plain;
        case u'%': case u'@': return ConversionRole::Engine;
        default: return ConversionRole::Plain;
    }
}

// The digits of the fraction a conversion writes, or 0.
uint8_t FractionOf(const FormatItem& item) {
    if (item.conversion == u'L') return MillisecondDigits;
    if (item.conversion == u'f' && item.role == ConversionRole::Other) {
        return (item.flags & AlternateFlag) != 0 ? NanosecondDigits : MicrosecondDigits;
    }
    return 0;
}

// Reads the specifier whose '%' is at `scan`; returns the unit after it.
const char16_t* ReadSpecifier(const char16_t* format, const char16_t* scan, Dialect dialect, FormatItem& item) {
    ++scan;
    uint8_t flags = 0;
    for (uint8_t bit; (bit = ModifierFlagBit(*scan)) != 0; ++scan) flags = RecordFlag(flags, bit);
    if (dialect == Dialect::Extended && scan[0] == u':' && scan[1] == u'z') {
        flags |= ColonFlag;
        ++scan;
    }
    item.flags = flags;
    const char16_t conversion = *scan;
    if (conversion == 0) {
        item.kind = ItemKind::Unfinished;
        return scan;
    }
    item.kind = ItemKind::Conversion;
    item.conversion = conversion;
    item.role = RoleOf(conversion, dialect);
    // A character beyond the Basic Multilingual Plane is the conversion character
    // whole, both units of its pair.
    if (SurrogateClass(conversion) == 1 && SurrogateClass(scan[1]) == 2) item.low = *++scan;
    const bool clauseAllowed = item.role != ConversionRole::Plain;
    if (clauseAllowed && scan[1] == u'{') {
        if (const char16_t* end = ReadPaddingClause(scan, item.padding)) {
            item.clause = true;
            item.clauseFrom = uint32_t(scan + 1 - format);
            scan = end;
        }
    }
    item.fraction = FractionOf(item);
    return scan + 1;
}

// The place of a field among the value's members, when it is one whose numbers
// always have `digits` digits when written with `pattern`; 0xFF otherwise.
uint8_t MemberOfFixedWidth(Field field, NumberPattern pattern, unsigned digits) {
    if (digits == 2 && pattern.width == 2 && pattern.pad == u'0') {
        switch (field) {
            case Field::Month: return offsetof(DateTimeValue, month) / 2;
            case Field::Day: return offsetof(DateTimeValue, day) / 2;
            case Field::Hour: return offsetof(DateTimeValue, hour) / 2;
            case Field::Minute: return offsetof(DateTimeValue, minute) / 2;
            case Field::Second: return offsetof(DateTimeValue, second) / 2;
            default: return 0xFF;
        }
    }
    // The years of the calendar, 1601 to 9999, have four digits.
    if (digits == 4 && field == Field::Year && pattern.width <= 4) return offsetof(DateTimeValue, year) / 2;
    return 0xFF;
}

// How the writer writes the item.
void ChooseWriting(FormatItem& item, const char16_t* format) {
    item.member = 0xFF;
    switch (item.kind) {
        case ItemKind::Text:
            item.write = item.to - item.from == 1 ? WriteKind::Unit : WriteKind::Text;
            if (item.write == WriteKind::Unit) item.character = format[item.from];
            return;
        case ItemKind::Character: item.write = item.character != 0 ? WriteKind::Character : WriteKind::Nothing; return;
        case ItemKind::Unfinished: item.write = WriteKind::Nothing; return;
        case ItemKind::Conversion: break;
    }
    item.write = WriteKind::Specifier;
    // A flag or a clause asks for a step after the conversion; %s with a
    // fraction is a number of its own.
    if (item.flags != 0 || item.clause || (item.conversion == u's' && item.fraction != 0)) return;
    switch (item.role) {
        case ConversionRole::Number: {
            const NumericConversion* numeric = FindNumericConversion(item.conversion);
            item.write = WriteKind::Number;
            item.field = numeric->field;
            item.pattern = numeric->pattern;
            if ((item.member = MemberOfFixedWidth(item.field, item.pattern, 2)) != 0xFF) {
                item.write = WriteKind::TwoDigits;
            } else if ((item.member = MemberOfFixedWidth(item.field, item.pattern, 4)) != 0xFF) {
                item.write = WriteKind::FourDigits;
            }
            return;
        }
        case ConversionRole::Composite:
            if (FindCompositeConversion(item.conversion)->numbersOnly) item.write = WriteKind::Composite;
            return;
        case ConversionRole::Name: item.write = WriteKind::Name; return;
        default: return;
    }
}

}  // namespace

const char16_t* NextFormatItem(const char16_t* format, const char16_t* scan, Dialect dialect, FormatItem& item) {
    item = FormatItem{};
    item.from = uint32_t(scan - format);
    const char16_t unit = *scan;
    const char16_t* next = scan + 1;
    if (unit == u'%') {
        next = ReadSpecifier(format, scan, dialect, item);
        // Epoch seconds right before a fraction, neither with flags or a clause,
        // are one signed number of the fraction's unit: -0.75 s is %s%L -750.
        if (dialect == Dialect::Extended && item.kind == ItemKind::Conversion && item.conversion == u's' &&
            item.flags == 0 && !item.clause && next[0] == u'%') {
            FormatItem fraction{};
            const char16_t* const after = ReadSpecifier(format, next, dialect, fraction);
            if (fraction.kind == ItemKind::Conversion && fraction.fraction != 0 && !fraction.clause &&
                (fraction.flags & ~AlternateFlag) == 0) {
                item.fraction = fraction.fraction;
                next = after;
            }
        }
    } else if (unit == u'\\') {
        const char16_t* escape = scan;
        item.kind = ItemKind::Character;
        item.character = DecodeEscape(escape);
        next = escape + 1;
    } else {
        item.kind = ItemKind::Text;
        while (*next != 0 && *next != u'%' && *next != u'\\') ++next;
    }
    item.to = uint32_t(next - format);
    ChooseWriting(item, format);
    return next;
}

size_t CountFormatItems(const char16_t* format, Dialect dialect) {
    return PrepareFormatItems(format, dialect, nullptr, 0);
}

size_t PrepareFormatItems(const char16_t* format, Dialect dialect, FormatItem* items, size_t capacity) {
    size_t count = 0;
    FormatItem item;
    for (const char16_t* scan = format; *scan != 0; ++count) {
        scan = NextFormatItem(format, scan, dialect, item);
        if (count < capacity) items[count] = item;
    }
    return count;
}

}  // namespace horalux
