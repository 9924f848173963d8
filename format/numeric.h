// The conversions whose text is one number: their table, looked up by conversion
// character, and the numbers they read from the value. The conversions and the
// engine both use it; the engine writes a number without flags or padding clause
// straight to the result.
#pragma once

#include <cstddef>
#include <cstdint>

#include "horalux/types.h"

namespace horalux {

// The wsprintfW number patterns: at least `width` characters, filled on the left
// with `pad`.
struct NumberPattern {
    uint8_t width;
    char16_t pad;
};

inline constexpr NumberPattern Plain{0, u'0'};        // "%u"
inline constexpr NumberPattern TwoDigits{2, u'0'};    // "%02u"
inline constexpr NumberPattern TwoColumns{2, u' '};   // "%2u"
inline constexpr NumberPattern ThreeDigits{3, u'0'};  // "%03u"
inline constexpr NumberPattern FourDigits{4, u'0'};   // "%04u"

// What a conversion reads from the value. The last two are texts, used inside the
// texts built from several fields.
enum class Field : uint8_t {
    None,  // ends a list of pieces
    Day,
    Month,
    Year,
    YearOfCentury,     // year mod 100
    Century,           // year / 100
    CenturyFromOne,    // (year + 99) / 100
    Hour,
    Hour12,            // 1 to 12
    Minute,
    Second,
    Millisecond,
    DayOfYear,         // 1 to 366
    DayNumber,         // 1 = 1 January 1601
    IsoWeekday,        // 1 = Monday ... 7 = Sunday
    Weekday,           // 0 = Sunday ... 6 = Saturday
    WeekdayFromOne,    // 1 = Sunday ... 7 = Saturday
    SundayWeek,        // 0 to 53, weeks beginning on Sunday
    MondayWeek,        // 0 to 53, weeks beginning on Monday
    IsoWeek,           // 1 to 53
    IsoYear,           // the ISO 8601 week-numbering year
    IsoYearOfCentury,
    MonthLength,       // 28 to 31
    YearLength,        // 365 or 366
    LeapFlag,          // 1 or 0
    AbbrevMonthName,   // text: the abbreviated month name, E honoured
    Designator,        // text: the AM/PM designator of the user locale
    Nanosecond,        // of the second, 0 to 999999999: what a fraction reads
};

// Which number the O flag writes as a Roman numeral.
enum class RomanRule : uint8_t {
    None,         // O leaves the digits
    Number,       // the number itself
    Hour24,       // the hour, with 24 for hour 0 (there is no Roman zero)
    Hundredfold,  // the number, times 100 under # (a century as a year: MM)
};

struct NumericConversion {
    char16_t conversion;
    Field field;
    NumberPattern pattern;
    NumberPattern alternatePattern;  // under #
    RomanRule roman;
};

// The conversions whose text is one number. The last number is the number itself.
inline constexpr NumericConversion NumericConversions[] = {
    {u'd', Field::Day, TwoDigits, Plain, RomanRule::Number},
    {u'e', Field::Day, TwoColumns, Plain, RomanRule::Number},
    {u'm', Field::Month, TwoDigits, Plain, RomanRule::Number},
    {u'Y', Field::Year, TwoDigits, TwoDigits, RomanRule::Number},
    {u'y', Field::YearOfCentury, TwoDigits, Plain, RomanRule::None},
    {u'C', Field::Century, TwoDigits, TwoDigits, RomanRule::Hundredfold},
    {u'N', Field::CenturyFromOne, TwoDigits, TwoDigits, RomanRule::Hundredfold},
    {u'H', Field::Hour, TwoDigits, Plain, RomanRule::Hour24},
    {u'k', Field::Hour, TwoColumns, Plain, RomanRule::Hour24},
    {u'I', Field::Hour12, TwoDigits, Plain, RomanRule::Number},
    {u'l', Field::Hour12, TwoColumns, Plain, RomanRule::Number},
    {u'M', Field::Minute, TwoDigits, Plain, RomanRule::None},
    {u'S', Field::Second, TwoDigits, Plain, RomanRule::None},
    {u'L', Field::Millisecond, ThreeDigits, Plain, RomanRule::None},
    {u'j', Field::DayOfYear, ThreeDigits, Plain, RomanRule::Number},
    {u'J', Field::DayNumber, Plain, Plain, RomanRule::None},
    {u'u', Field::IsoWeekday, Plain, Plain, RomanRule::Number},
    {u'w', Field::Weekday, Plain, Plain, RomanRule::None},
    {u'K', Field::WeekdayFromOne, Plain, Plain, RomanRule::Number},
    {u'U', Field::SundayWeek, TwoDigits, Plain, RomanRule::None},
    {u'W', Field::MondayWeek, TwoDigits, Plain, RomanRule::None},
    {u'V', Field::IsoWeek, TwoDigits, Plain, RomanRule::Number},
    {u'G', Field::IsoYear, FourDigits, FourDigits, RomanRule::Number},
    {u'g', Field::IsoYearOfCentury, TwoDigits, TwoDigits, RomanRule::None},
    {u'\u00C6', Field::MonthLength, Plain, Plain, RomanRule::Number},  // Æ
    {u'\u00E6', Field::YearLength, Plain, Plain, RomanRule::Number},   // æ
    {u'\u00E7', Field::LeapFlag, Plain, Plain, RomanRule::None},       // ç
};

// Conversion characters are looked up in tables of this many entries, one per unit;
// every character of the conversion tables is below it.
inline constexpr size_t IndexedUnits = 256;

// The numeric conversions by character, nullptr for none, so that a conversion is
// found with one look-up.
struct NumericIndex {
    const NumericConversion* entry[IndexedUnits];
};

constexpr NumericIndex MakeNumericIndex() {
    NumericIndex index{};
    for (const NumericConversion& entry : NumericConversions) index.entry[entry.conversion] = &entry;
    return index;
}

inline constexpr NumericIndex NumericConversionsByUnit = MakeNumericIndex();

// The numeric conversion of `conversion`, or nullptr.
constexpr const NumericConversion* FindNumericConversion(char16_t conversion) {
    return conversion < IndexedUnits ? NumericConversionsByUnit.entry[conversion] : nullptr;
}

// Every character is found at its own entry; no modifier flag and no NUL is a
// numeric conversion.
constexpr bool NumericIndexAgrees() {
    for (const NumericConversion& entry : NumericConversions) {
        if (entry.conversion >= IndexedUnits || FindNumericConversion(entry.conversion) != &entry) return false;
    }
    for (const char16_t flag : u"#EO?!^,~") {
        if (FindNumericConversion(flag) != nullptr) return false;  // the last one is the NUL
    }
    return true;
}
static_assert(NumericIndexAgrees(), "a numeric conversion character appears twice, or is a flag");

struct IsoWeekDate {
    uint32_t year;
    uint32_t week;
};

// The ISO 8601 week-numbering year and week of a date with a valid month and day.
// A year outside 1601 to 9999 has no week 1, and its dates count as week 1 of the
// year after.
IsoWeekDate IsoWeekDateOf(const DateTimeValue& value);

// The numbers that take calendar arithmetic (day of year, day number, weeks,
// lengths of month and year, leap flag); 0 for any other field.
uint32_t CalendarNumberOf(Field field, const DateTimeValue& value);

// The fields that are members of the value, by Field; nullptr for the others.
struct MemberFieldTable {
    uint16_t DateTimeValue::*member[32];
};

constexpr MemberFieldTable MakeMemberFieldTable() {
    MemberFieldTable table{};
    table.member[size_t(Field::Day)] = &DateTimeValue::day;
    table.member[size_t(Field::Month)] = &DateTimeValue::month;
    table.member[size_t(Field::Year)] = &DateTimeValue::year;
    table.member[size_t(Field::Hour)] = &DateTimeValue::hour;
    table.member[size_t(Field::Minute)] = &DateTimeValue::minute;
    table.member[size_t(Field::Second)] = &DateTimeValue::second;
    table.member[size_t(Field::Millisecond)] = &DateTimeValue::millisecond;
    table.member[size_t(Field::Weekday)] = &DateTimeValue::dayOfWeek;
    return table;
}

inline constexpr MemberFieldTable MemberFields = MakeMemberFieldTable();
static_assert(size_t(Field::Nanosecond) < 32, "every field has a place in the member table");

// The number of a numeric field of the value; 0 for the text fields. The fields
// that are members of the value, and those a little arithmetic makes from them,
// are answered here, where the engine's loop can have them without a call.
inline uint32_t NumberOf(Field field, const DateTimeValue& value) {
    if (uint16_t DateTimeValue::*member = MemberFields.member[size_t(field)]) return value.*member;
    switch (field) {
        case Field::YearOfCentury: return value.year % 100u;
        case Field::Century: return value.year / 100u;
        case Field::CenturyFromOne: return (value.year + 99u) / 100u;
        case Field::Hour12: return value.hour == 0 ? 12u : value.hour > 12 ? value.hour - 12u : value.hour;
        case Field::IsoWeekday: return value.dayOfWeek == 0 ? 7u : value.dayOfWeek;
        case Field::WeekdayFromOne: return value.dayOfWeek + 1u;
        default: return CalendarNumberOf(field, value);
    }
}

// The number that the O flag writes as a Roman numeral; 0 for none.
constexpr uint32_t RomanValueOf(RomanRule rule, uint32_t number, bool alternate) {
    switch (rule) {
        case RomanRule::Number: return number;
        case RomanRule::Hour24: return number == 0 ? 24 : number;
        case RomanRule::Hundredfold: return alternate ? number * 100 : number;
        default: return 0;
    }
}

}  // namespace horalux
