// The format language read backwards: each conversion reads the text it writes,
// into the fields of a reading, which then make one moment. What a reading finds
// is kept by Field, the same fields the writer writes from, so that a field read
// twice, or read against the date the others make, is checked by writing it again.
#include "format/reader.h"

#include "calendar/calendar.h"
#include "format/composites.h"
#include "format/escapes.h"
#include "format/flags.h"
#include "format/numeric.h"
#include "format/padding.h"
#include "format/roman.h"
#include "horalux/platform.h"
#include "horalux/text.h"

namespace horalux {
namespace {

constexpr size_t FieldSlots = 32;  // every Field has a slot
static_assert(size_t(Field::Nanosecond) < FieldSlots, "every field has a slot");

// A two-digit year without a century: 69 to 99 are the 1900s, 00 to 68 the 2000s,
// as POSIX reads them.
constexpr uint32_t CenturyPivot = 69;

// The longest offset from UTC that %z reads, in hours.
constexpr uint32_t MaxOffsetHours = 23;

// The pictures may hold conversions, but no picture: one level of pictures.
constexpr int MaxPictureDepth = 1;

// The most digits of a fraction of a second: nanoseconds.
constexpr uint32_t MaxFractionDigits = 9;
constexpr uint32_t NanosecondsPerSecond = 1000000000;

// The most digits of seconds since 1970 within the calendar: its last second
// has 12.
constexpr uint32_t MaxSecondsDigits = 12;

// 10 to the power `n`, n from 0 to 19.
constexpr uint64_t PowerOfTen(uint32_t n) {
    uint64_t power = 1;
    for (uint32_t i = 0; i < n; ++i) power *= 10;
    return power;
}

// What a numeric field reads: its bounds and its most digits.
struct FieldRange {
    uint32_t min;
    uint32_t max;
    uint8_t digits;
};

constexpr FieldRange RangeOf(Field field) {
    switch (field) {
        case Field::Day: return {1, 31, 2};
        case Field::Month: return {1, 12, 2};
        case Field::Year:
        case Field::IsoYear: return {MinYear, MaxYear, 4};
        case Field::YearOfCentury:
        case Field::IsoYearOfCentury: return {0, 99, 2};
        case Field::Century: return {MinYear / 100, MaxYear / 100, 2};
        case Field::CenturyFromOne: return {(MinYear + 99) / 100, (MaxYear + 99) / 100, 3};
        case Field::Hour: return {0, 23, 2};
        case Field::Hour12: return {1, 12, 2};
        case Field::Minute:
        case Field::Second: return {0, 59, 2};
        case Field::Millisecond: return {0, 999, 3};
        case Field::DayOfYear: return {1, 366, 3};
        case Field::DayNumber: return {1, uint32_t(MaxDayNumber), 7};
        case Field::IsoWeekday:
        case Field::WeekdayFromOne: return {1, 7, 1};
        case Field::Weekday: return {0, 6, 1};
        case Field::SundayWeek:
        case Field::MondayWeek: return {0, 53, 2};
        case Field::IsoWeek: return {1, 53, 2};
        case Field::MonthLength: return {28, 31, 2};
        case Field::YearLength: return {365, 366, 3};
        case Field::LeapFlag: return {0, 1, 1};
        default: return {0, 0, 0};
    }
}

// The ranges by Field, so that a number's range is one look-up.
struct FieldRanges {
    FieldRange range[FieldSlots];
};

constexpr FieldRanges MakeFieldRanges() {
    FieldRanges table{};
    for (size_t i = 0; i < FieldSlots; ++i) table.range[i] = RangeOf(Field(i));
    return table;
}

constexpr FieldRanges RangesOfFields = MakeFieldRanges();

// Simple case folding of the scripts whose day and month names have case.
constexpr char16_t FoldCase(char16_t c) {
    if (c < 0x80) return AsciiLower(c);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return char16_t(c + 0x20);           // Latin-1
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return char16_t(c + 0x20);        // Greek
    if (c >= 0x410 && c <= 0x42F) return char16_t(c + 0x20);                      // Cyrillic
    if (c >= 0x400 && c <= 0x40F) return char16_t(c + 0x50);
    return c;
}

// Everything a reading has found. A field is given when its bit is set; `at`
// then holds the place in the text where it was read, and `by` the conversion
// that read it.
struct Reading {
    const char16_t* text;  // the whole text, which an error echoes
    const char16_t* p;     // where reading stands
    const ReadingNames* names;
    ArgumentError* error;
    uint32_t given;  // one bit by Field: the fields read
    uint32_t number[FieldSlots];
    const char16_t* at[FieldSlots];
    char16_t by[FieldSlots];
    const char16_t* epochAt;  // %s
    int64_t epoch;
    const char16_t* offsetAt;  // %z, %Z
    int32_t offset;            // seconds east of UTC
    // A number of no fixed length has left the fraction after it its digits:
    // the fraction reads exactly those.
    bool exactFraction;
};

bool Fail(Reading& r, const char16_t* at, Message message, int64_t a = 0, int64_t b = 0, int64_t c = 0,
          int64_t d = 0, int64_t e = 0) {
    *r.error = ArgumentError{0, message, {a, b, c, d, e}, r.text, at};
    return false;
}

bool Given(const Reading& r, Field field) { return (r.given >> size_t(field) & 1u) != 0; }
const char16_t* At(const Reading& r, Field field) { return Given(r, field) ? r.at[size_t(field)] : nullptr; }
uint32_t NumberRead(const Reading& r, Field field) { return r.number[size_t(field)]; }

// The error of a field read a second time with another value.
bool FailTwice(Reading& r, Field field, uint32_t value, const char16_t* at, char16_t by) {
    return Fail(r, at, Message::FieldDisagrees, by, value, r.number[size_t(field)]);
}

// Keeps a field; the same field read again must read the same.
inline bool Record(Reading& r, Field field, uint32_t value, const char16_t* at, char16_t by) {
    const size_t i = size_t(field);
    if (Given(r, field) && r.number[i] != value) return FailTwice(r, field, value, at, by);
    r.given |= 1u << i;
    r.number[i] = value;
    r.at[i] = at;
    r.by[i] = by;
    return true;
}

// The value of a digit: ASCII, or under ~ the locale's native one; -1 for none.
int DigitValue(char16_t c, const char16_t* nativeDigits) {
    if (IsAsciiDigit(c)) return c - u'0';
    if (nativeDigits != nullptr && nativeDigits[0] != 0) {
        for (int i = 0; i < 10; ++i) {
            if (nativeDigits[i] == c) return i;
        }
    }
    return -1;
}

void SkipWhite(Reading& r) { r.p = SkipWhiteSpace(r.p); }

// Reads 1 to `digits` digits (at most 19) into `value`, and how many into
// `count`; false, with nothing read, when none stands at the reading position.
bool ReadDigitRun(Reading& r, uint32_t digits, const char16_t* nativeDigits, uint64_t& value, uint32_t& count) {
    value = 0;
    count = 0;
    if (nativeDigits == nullptr) {
        for (uint32_t d; count < digits && (d = uint32_t(*r.p) - u'0') < 10; ++count, ++r.p) value = value * 10 + d;
        return count > 0;
    }
    for (int d; count < digits && (d = DigitValue(*r.p, nativeDigits)) >= 0; ++count, ++r.p) {
        value = value * 10 + uint64_t(d);
    }
    return count > 0;
}

bool ReadDigitRun(Reading& r, uint32_t digits, const char16_t* nativeDigits, uint64_t& value) {
    uint32_t count = 0;
    return ReadDigitRun(r, digits, nativeDigits, value, count);
}

// Reads a number of no fixed length that a fraction follows at once: every
// digit but the fraction's `leave`, which the fraction then reads, so that
// %J%L reads 1545621234 as day 1545621 and 234 ms. False, with nothing read,
// without a digit for the number itself.
bool ReadDigitsBeforeFraction(Reading& r, uint32_t digits, uint32_t leave, const char16_t* nativeDigits,
                              uint64_t& value) {
    const char16_t* const start = r.p;
    uint32_t count = 0;
    if (!ReadDigitRun(r, digits + leave, nativeDigits, value, count) || count <= leave) {
        r.p = start;
        return false;
    }
    value /= PowerOfTen(leave);
    r.p -= leave;
    r.exactFraction = true;
    return true;
}

// Reads a Roman numeral as the writer writes it (final J under #), in any case.
bool ReadRomanNumeral(Reading& r, uint32_t& value) {
    char16_t letters[SpecifierCapacity];
    size_t n = 0;
    for (; n < MaxRomanLength; ++n) {
        const char16_t c = AsciiUpper(r.p[n]);
        if (c != u'I' && c != u'V' && c != u'X' && c != u'L' && c != u'C' && c != u'D' && c != u'M' && c != u'J') {
            break;
        }
        letters[n] = c;
    }
    if (n == 0) return false;
    if (letters[n - 1] == u'J') letters[n - 1] = u'I';
    uint32_t total = 0;
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = letters[i];
        const uint32_t v = c == u'I' ? 1 : c == u'V' ? 5 : c == u'X' ? 10 : c == u'L' ? 50 : c == u'C' ? 100
                           : c == u'D' ? 500 : c == u'M' ? 1000 : 0;  // a J before the last letter is no numeral
        if (v == 0) return false;
        const char16_t next = i + 1 < n ? letters[i + 1] : u'\0';
        const uint32_t w = next == u'V' ? 5 : next == u'X' ? 10 : next == u'L' ? 50 : next == u'C' ? 100
                           : next == u'D' ? 500 : next == u'M' ? 1000 : 0;
        total = v < w ? total - v : total + v;
    }
    // Only the numeral the writer writes for the value reads as it.
    char16_t written[SpecifierCapacity];
    written[0] = 0;
    WriteRomanNumeral(total, written, false);
    letters[n] = 0;
    for (size_t i = 0; i <= n; ++i) {
        if (written[i] != letters[i]) return false;
    }
    value = total;
    r.p += n;
    return true;
}

// Reads "st", "nd", "rd" or "th" in any case.
bool ReadOrdinalSuffix(Reading& r) {
    const char16_t a = AsciiLower(r.p[0]);
    const char16_t b = a == 0 ? u'\0' : AsciiLower(r.p[1]);
    if ((a == u's' && b == u't') || (a == u'n' && b == u'd') || (a == u'r' && b == u'd') || (a == u't' && b == u'h')) {
        r.p += 2;
        return true;
    }
    return Fail(r, r.p, Message::ExpectedSuffix);
}

// Reads the number of a numeric field, as the conversion `by` with `flags`
// writes it, and keeps it; `leave`: the digits of a fraction right after it.
bool ReadNumericField(Reading& r, Field field, RomanRule roman, bool spacePadded, uint8_t flags, char16_t by,
                      uint32_t leave = 0) {
    const bool native = (flags & NativeDigitsFlag) != 0;
    if (spacePadded) {
        while (*r.p == u' ') ++r.p;
    }
    const char16_t* const start = r.p;
    const FieldRange range = RangesOfFields.range[size_t(field)];
    uint32_t value = 0;
    if ((flags & RomanFlag) != 0 && roman != RomanRule::None) {
        if (!ReadRomanNumeral(r, value)) return Fail(r, start, Message::ExpectedRoman, by);
        if (roman == RomanRule::Hour24 && value == 24) value = 0;
        if (roman == RomanRule::Hundredfold && (flags & AlternateFlag) != 0) {
            if (value % 100 != 0) return Fail(r, start, Message::ExpectedRoman, by);
            value /= 100;
        }
    } else {
        uint64_t digits = 0;
        const char16_t* const nativeDigits = native ? r.names->nativeDigits : nullptr;
        if (leave != 0 ? !ReadDigitsBeforeFraction(r, range.digits, leave, nativeDigits, digits)
                       : !ReadDigitRun(r, range.digits, nativeDigits, digits)) {
            return Fail(r, start, Message::ExpectedNumber, by);
        }
        value = uint32_t(digits);
    }
    if (value < range.min || value > range.max) return Fail(r, start, Message::NumberRange, by, range.min, range.max, value);
    if ((flags & OrdinalFlag) != 0 && !ReadOrdinalSuffix(r)) return false;
    return Record(r, field, value, start, by);
}

// The same for a number without flags: ASCII digits, as many as the field has.
bool ReadPlainNumber(Reading& r, const NumericConversion& numeric, uint32_t leave) {
    if (numeric.pattern.pad == u' ') {
        while (*r.p == u' ') ++r.p;
    }
    const char16_t* const start = r.p;
    const FieldRange range = RangesOfFields.range[size_t(numeric.field)];
    uint64_t digits = 0;
    if (leave != 0 ? !ReadDigitsBeforeFraction(r, range.digits, leave, nullptr, digits)
                   : !ReadDigitRun(r, range.digits, nullptr, digits)) {
        return Fail(r, start, Message::ExpectedNumber, numeric.conversion);
    }
    const uint32_t value = uint32_t(digits);
    if (value < range.min || value > range.max) {
        return Fail(r, start, Message::NumberRange, numeric.conversion, range.min, range.max, value);
    }
    return Record(r, numeric.field, value, start, numeric.conversion);
}

// %s: seconds since 1970, with a sign.
bool ReadSeconds(Reading& r, uint8_t flags, uint32_t leave) {
    const char16_t* const start = r.p;
    const bool negative = *r.p == u'-';
    if (*r.p == u'-' || *r.p == u'+') ++r.p;
    uint64_t magnitude = 0;
    const char16_t* const nativeDigits = (flags & NativeDigitsFlag) != 0 ? r.names->nativeDigits : nullptr;
    if (leave != 0 ? !ReadDigitsBeforeFraction(r, MaxSecondsDigits, leave, nativeDigits, magnitude)
                   : !ReadDigitRun(r, MaxSecondsDigits, nativeDigits, magnitude)) {
        return Fail(r, start, Message::ExpectedNumber, u's');
    }
    const int64_t seconds = negative ? -int64_t(magnitude) : int64_t(magnitude);
    if (seconds < FirstSecond || seconds > LastSecond) {
        return Fail(r, start, Message::SecondsRange, FirstSecond, LastSecond, seconds);
    }
    if ((flags & OrdinalFlag) != 0 && !ReadOrdinalSuffix(r)) return false;
    if (r.epochAt != nullptr && r.epoch != seconds) return Fail(r, start, Message::FieldDisagrees, u's', seconds, r.epoch);
    r.epochAt = start;
    r.epoch = seconds;
    return true;
}

// %L, %f and %#f: a decimal fraction of the second of 1 to 9 digits (.5 is half
// a second), or exactly `exact` digits after a number of no fixed length. Kept
// in nanoseconds.
bool ReadFraction(Reading& r, uint8_t flags, uint32_t exact, char16_t by) {
    const char16_t* const start = r.p;
    const uint32_t most = exact != 0 ? exact : MaxFractionDigits;
    uint64_t digits = 0;
    uint32_t count = 0;
    if (!ReadDigitRun(r, most, (flags & NativeDigitsFlag) != 0 ? r.names->nativeDigits : nullptr, digits, count) ||
        (exact != 0 && count != exact)) {
        r.p = start;
        return Fail(r, start, Message::ExpectedNumber, by);
    }
    const uint32_t nanosecond = uint32_t(digits * PowerOfTen(MaxFractionDigits - count));
    if ((flags & OrdinalFlag) != 0 && !ReadOrdinalSuffix(r)) return false;
    return Record(r, Field::Nanosecond, nanosecond, start, by);
}

// %s%L, %s%f and %s%#f: seconds since 1970 and their fraction of `digits` digits
// as one signed number, -750 for 0.75 s before 1970. The number's last digits
// are the fraction's, with zeros before them when it has fewer.
bool ReadEpochWithFraction(Reading& r, uint32_t digits) {
    const char16_t* const start = r.p;
    const bool negative = *r.p == u'-';
    if (*r.p == u'-' || *r.p == u'+') ++r.p;
    const char16_t* const first = r.p;
    uint32_t count = 0;
    while (count < MaxSecondsDigits + digits && IsAsciiDigit(first[count])) ++count;
    if (count == 0) return Fail(r, start, Message::ExpectedNumber, u's');
    const uint32_t wholeDigits = count > digits ? count - digits : 0;  // [0, 12]
    uint64_t whole = 0;
    for (uint32_t i = 0; i < wholeDigits; ++i) whole = whole * 10 + uint64_t(first[i] - u'0');
    uint64_t fraction = 0;  // [0, 10^digits)
    for (uint32_t i = wholeDigits; i < count; ++i) fraction = fraction * 10 + uint64_t(first[i] - u'0');
    r.p = first + count;
    uint64_t nanosecond = fraction * PowerOfTen(MaxFractionDigits - digits);  // [0, 10^9)
    // Before 1970 the fraction is taken from the whole second before it.
    int64_t seconds = negative ? -int64_t(whole) : int64_t(whole);
    if (negative && nanosecond != 0) {
        seconds -= 1;
        nanosecond = NanosecondsPerSecond - nanosecond;
    }
    if (seconds < FirstSecond || seconds > LastSecond) {
        return Fail(r, start, Message::SecondsRange, FirstSecond, LastSecond, seconds);
    }
    if (r.epochAt != nullptr && r.epoch != seconds) return Fail(r, start, Message::FieldDisagrees, u's', seconds, r.epoch);
    r.epochAt = start;
    r.epoch = seconds;
    return Record(r, Field::Nanosecond, uint32_t(nanosecond), start, u's');
}

// The longest of `count` names from `first` of one set (kept folded) that stands
// at the reading position, in any case, each name cut to `cut` units when `cut` is not
// 0. Returns its index from `first`, or -1, with its length in `length`.
int MatchName(const char16_t* p, const ReadingNames& all, size_t set, size_t first, size_t count, size_t cut,
              size_t& length) {
    int found = -1;
    length = 0;
    const char16_t initial = FoldCase(p[0]);
    if (initial == 0) return found;  // no name is empty
    static_assert(ReadingNameCount <= 64, "a bit for each name");
    const char16_t* const initials = all.initials[set] + first;
    // The names that may stand here: by their initial's bits for ASCII, else all.
    uint64_t candidates = (count < 64 ? (uint64_t(1) << count) - 1 : ~uint64_t(0));
    if (initial < 128) candidates &= all.withInitial[set][initial] >> first;
    for (; candidates != 0; candidates &= candidates - 1) {
        const size_t i = size_t(__builtin_ctzll(candidates));
        if (initials[i] != initial) continue;
        // The first units are equal, folded.
        const char16_t* name = all.names[set][first + i];
        size_t n = 1;
        while (name[n] != 0 && (cut == 0 || n < cut) && (p[n] == name[n] || FoldCase(p[n]) == name[n])) ++n;
        const bool whole = name[n] == 0 || (cut != 0 && n == cut);
        if (whole && n > length) {
            found = int(i);
            length = n;
        }
    }
    return found;
}

// Reads a name of the locale (and, failing that, the English one) or under E
// the English one, from two lists of `count` names; the index is that within a
// list.
bool ReadName(Reading& r, size_t abbrevFirst, size_t fullFirst, size_t count, bool english, size_t cut,
              uint32_t& index) {
    for (size_t set = english ? 1 : 0; set < 2; ++set) {
        size_t shortLength = 0;
        size_t longLength = 0;
        const int a = MatchName(r.p, *r.names, set, abbrevFirst, count, cut, shortLength);
        const int b = fullFirst == abbrevFirst ? -1 : MatchName(r.p, *r.names, set, fullFirst, count, cut, longLength);
        if (a >= 0 || b >= 0) {
            const bool full = b >= 0 && longLength >= shortLength;
            index = uint32_t(full ? b : a);
            r.p += full ? longLength : shortLength;
            return true;
        }
    }
    return false;
}

bool ReadDesignator(Reading& r, char16_t by) {
    const char16_t* const start = r.p;
    uint32_t pm = 0;
    if (!ReadName(r, DesignatorIndex, DesignatorIndex, 2, false, 0, pm)) return Fail(r, start, Message::ExpectedDesignator);
    return Record(r, Field::Designator, pm, start, by);
}

bool ReadMonthName(Reading& r, bool english, size_t cut, char16_t by) {
    const char16_t* const start = r.p;
    uint32_t month = 0;
    if (!ReadName(r, AbbrevMonthNameIndex, MonthNameIndex, 12, english, cut, month)) {
        return Fail(r, start, Message::ExpectedMonthName);
    }
    return Record(r, Field::Month, month + 1, start, by);
}

// A literal character of the format: white space reads any run of white space,
// any other character itself.
bool ReadLiteral(Reading& r, char32_t c) {
    if (c <= 0xFFFF && IsWhiteSpace(char16_t(c))) {
        SkipWhite(r);
        return true;
    }
    if (c <= 0xFFFF) {
        if (*r.p != c) return Fail(r, r.p, Message::ExpectedLiteral, c);
        ++r.p;
        return true;
    }
    if (r.p[0] != HighSurrogate(c) || r.p[1] != LowSurrogate(c)) return Fail(r, r.p, Message::ExpectedLiteral, c);
    r.p += 2;
    return true;
}

bool ReadLiteralText(Reading& r, const char16_t* text) {
    for (; *text != 0; ++text) {
        if (!ReadLiteral(r, *text)) return false;
    }
    return true;
}

// %z: Z, or a sign, two digits of hours and two of minutes, with or without a
// colon between them (or none at all).
bool ReadOffset(Reading& r) {
    const char16_t* const start = r.p;
    int32_t offset = 0;
    if (*r.p == u'Z' || *r.p == u'z') {
        ++r.p;
    } else {
        if (*r.p != u'+' && *r.p != u'-') return Fail(r, start, Message::ExpectedOffset);
        const bool west = *r.p == u'-';
        ++r.p;
        uint64_t hours = 0;
        uint64_t minutes = 0;
        const char16_t* const digits = r.p;
        if (!ReadDigitRun(r, 2, nullptr, hours) || r.p != digits + 2 || hours > MaxOffsetHours) {
            return Fail(r, start, Message::ExpectedOffset);
        }
        const char16_t* const colon = r.p;
        if (*r.p == u':') ++r.p;
        const char16_t* const minuteDigits = r.p;
        if (ReadDigitRun(r, 2, nullptr, minutes)) {
            if (r.p != minuteDigits + 2 || minutes > 59) return Fail(r, start, Message::ExpectedOffset);
        } else {
            r.p = colon;  // hours alone
        }
        offset = int32_t(hours * 3600 + minutes * 60) * (west ? -1 : 1);
    }
    if (r.offsetAt != nullptr && r.offset != offset) {
        return Fail(r, start, Message::FieldDisagrees, u'z', offset / 60, r.offset / 60);
    }
    r.offsetAt = start;
    r.offset = offset;
    return true;
}

// %Z: the names of UTC; any other zone abbreviation may stand for several zones.
bool ReadZoneName(Reading& r) {
    const char16_t* const start = r.p;
    char16_t name[4];
    size_t n = 0;
    while ((AsciiUpper(r.p[n]) >= u'A' && AsciiUpper(r.p[n]) <= u'Z')) {
        if (n < 3) name[n] = AsciiUpper(r.p[n]);
        ++n;
    }
    const bool utc = (n == 3 && ((name[0] == u'U' && name[1] == u'T' && name[2] == u'C') ||
                                 (name[0] == u'G' && name[1] == u'M' && name[2] == u'T'))) ||
                     (n == 1 && name[0] == u'Z');
    if (!utc) return Fail(r, start, Message::AmbiguousZone);
    r.p += n;
    if (r.offsetAt != nullptr && r.offset != 0) return Fail(r, start, Message::FieldDisagrees, u'Z', 0, r.offset / 60);
    r.offsetAt = start;
    r.offset = 0;
    return true;
}

// %#Z: the military letter of a whole-hour offset.
bool ReadZoneLetter(Reading& r) {
    const char16_t* const start = r.p;
    const char16_t c = AsciiUpper(*r.p);
    for (int i = 0; MilitaryZoneLetters[i] != 0; ++i) {
        if (MilitaryZoneLetters[i] == c && c != 0) {
            ++r.p;
            const int32_t offset = (i - 12) * 3600;
            if (r.offsetAt != nullptr && r.offset != offset) {
                return Fail(r, start, Message::FieldDisagrees, u'Z', offset / 60, r.offset / 60);
            }
            r.offsetAt = start;
            r.offset = offset;
            return true;
        }
    }
    return Fail(r, start, Message::ExpectedZoneLetter);
}

constexpr char16_t WeekdayLetters[] = u"UMTWRFS";  // by day of week, 0 = Sunday

bool ReadWeekdayLetter(Reading& r) {
    const char16_t* const start = r.p;
    for (uint32_t i = 0; i < 7; ++i) {
        if (AsciiUpper(*r.p) == WeekdayLetters[i]) {
            ++r.p;
            return Record(r, Field::Weekday, i, start, u'@');
        }
    }
    return Fail(r, start, Message::ExpectedWeekdayLetter);
}

bool ReadFormatText(Reading& r, const char16_t* format, int depth);

// The index of a locale's picture in ReadingNames, or -1 for another conversion.
int PictureIndex(char16_t conversion, bool alternate) {
    const int pair = conversion == u'x' ? 0 : conversion == u'X' ? 1 : conversion == u'c' ? 2 : -1;
    return pair < 0 ? -1 : 2 * pair + (alternate ? 1 : 0);
}

// The conversion that writes each field alone, which an error of a composite
// conversion names: %m, not %F; 0 for a field no conversion writes alone.
struct FieldConversions {
    char16_t conversion[FieldSlots];
};

constexpr FieldConversions MakeFieldConversions() {
    FieldConversions table{};
    for (const NumericConversion& entry : NumericConversions) {
        if (table.conversion[size_t(entry.field)] == 0) table.conversion[size_t(entry.field)] = entry.conversion;
    }
    return table;
}

constexpr FieldConversions ConversionsOfFields = MakeFieldConversions();

char16_t ConversionOfField(Field field, char16_t composite) {
    const char16_t conversion = ConversionsOfFields.conversion[size_t(field)];
    return conversion != 0 ? conversion : composite;
}

bool ReadPieces(Reading& r, const Piece (&pieces)[MaxPieces], bool english, char16_t composite) {
    for (const Piece& piece : pieces) {
        const char16_t by = ConversionOfField(piece.field, composite);
        switch (piece.field) {
            case Field::None: return true;
            case Field::AbbrevMonthName:
                if (!ReadMonthName(r, english, 0, by)) return false;
                break;
            case Field::Designator:
                if (!ReadDesignator(r, by)) return false;
                break;
            default:
                if (!ReadNumericField(r, piece.field, RomanRule::None, piece.pattern.pad == u' ', 0, by)) return false;
                break;
        }
        if (!ReadLiteralText(r, piece.after)) return false;
    }
    return true;
}

// Whether the numbers a numeric conversion writes have no fixed length, so that
// a fraction right after it is told from it only by its count of digits.
bool OfNoFixedLength(const NumericConversion& numeric, bool alternate) {
    const NumberPattern pattern = alternate ? numeric.alternatePattern : numeric.pattern;
    const FieldRange range = RangesOfFields.range[size_t(numeric.field)];
    const size_t shortest = DecimalDigits(range.min) > pattern.width ? DecimalDigits(range.min) : pattern.width;
    const size_t longest = DecimalDigits(range.max) > pattern.width ? DecimalDigits(range.max) : pattern.width;
    return shortest != longest;
}

// The digits a conversion leaves to the fraction `next` right after it: those of
// the fraction when the conversion is a number of no fixed length in digits,
// else 0.
uint32_t DigitsLeftFor(const FormatItem& item, const FormatItem* next) {
    if (next == nullptr || next->kind != ItemKind::Conversion || next->fraction == 0 || next->conversion == u's' ||
        item.clause || item.fraction != 0 || (item.flags & RomanFlag) != 0) {
        return 0;
    }
    if (item.conversion == u's') return next->fraction;
    const NumericConversion* numeric = FindNumericConversion(item.conversion);
    if (numeric == nullptr || !OfNoFixedLength(*numeric, (item.flags & AlternateFlag) != 0)) return 0;
    return next->fraction;
}

// Reads what the conversion of `item` writes; `cut` is the most units of a name
// that a padding clause lets through, or 0; `leave` the digits a number leaves
// to a fraction right after it.
bool ReadConversion(Reading& r, const FormatItem& item, size_t cut, int depth, uint32_t leave) {
    const char16_t conversion = item.conversion;
    const uint8_t flags = item.flags;
    const bool alternate = (flags & AlternateFlag) != 0;
    const bool english = (flags & EnglishFlag) != 0;
    if (item.fraction != 0) {
        if (conversion == u's') return ReadEpochWithFraction(r, item.fraction);
        const uint32_t exact = r.exactFraction ? item.fraction : 0;
        r.exactFraction = false;
        return ReadFraction(r, flags, exact, conversion);
    }
    if (const NumericConversion* numeric = FindNumericConversion(conversion)) {
        const NumberPattern pattern = alternate ? numeric->alternatePattern : numeric->pattern;
        return ReadNumericField(r, numeric->field, numeric->roman, pattern.pad == u' ' || numeric->pattern.pad == u' ',
                                flags, conversion, leave);
    }
    if (const CompositeConversion* composite = FindCompositeConversion(conversion)) {
        return ReadPieces(r, alternate ? composite->alternatePieces : composite->pieces, english, conversion);
    }
    const int picture = PictureIndex(conversion, alternate);
    if (picture >= 0) {
        const char16_t* text = r.names->pictures[picture];
        if (text[0] == 0 || depth >= MaxPictureDepth) return Fail(r, r.p, Message::UnreadablePicture, conversion);
        return ReadFormatText(r, text, depth + 1);
    }
    const char16_t* const start = r.p;
    uint32_t index = 0;
    switch (conversion) {
        case u'a':
        case u'A': {
            // Under E and #, %a writes the first two letters of the English name.
            const size_t letters = conversion == u'a' && english && alternate ? 2 : cut;
            if (!ReadName(r, AbbrevDayNameIndex, DayNameIndex, 7, english, letters, index)) {
                return Fail(r, start, Message::ExpectedDayName);
            }
            return Record(r, Field::Weekday, index, start, conversion);
        }
        case u'b':
        case u'h':
        case u'B': return ReadMonthName(r, english, cut, conversion);
        case u'p':
        case u'P': return ReadDesignator(r, conversion);
        case u's': return ReadSeconds(r, flags, leave);
        case u'z': return ReadOffset(r);
        case u'Z': return alternate ? ReadZoneLetter(r) : ReadZoneName(r);
        case u'@': return ReadWeekdayLetter(r);
        case u'n':
        case u't': SkipWhite(r); return true;
        default: return ReadLiteral(r, conversion);  // %% and every character without a conversion
    }
}

// Whether the fill stands at `p`, and its units.
bool FillAt(const char16_t* p, char32_t fill, size_t& units) {
    units = fill > 0xFFFF ? 2 : 1;
    return fill <= 0xFFFF ? p[0] == fill : p[0] == HighSurrogate(fill) && p[1] == LowSurrogate(fill);
}

// Reads a conversion written with a padding clause. A text shorter than the
// clause's width was filled to it: aligned right or centred, with fill before the
// text, aligned left or centred, with fill after it, and together exactly the
// width. As the fill may also be a character the text begins with (a 0 before a
// number), the fill before the text is tried from the most the width allows down
// to none. A text that does not end the width so is one as wide as the clause or
// wider, read without fill.
bool ReadPadded(Reading& r, const FormatItem& item, int depth) {
    const PaddingClause& clause = item.padding;
    const Reading before = r;
    const char16_t* const start = r.p;
    size_t available = 0;  // units of the text within the width
    while (available < clause.width && start[available] != 0) ++available;
    size_t units = 1;
    size_t leading = 0;  // fill units at the start, leaving at least one unit of text
    if (clause.alignment != Alignment::Left) {
        while (leading + 1 < available && FillAt(start + leading, clause.fill, units)) leading += units;
    }
    if (available == clause.width && clause.width > 0) {
        const char16_t* const end = start + clause.width;
        for (size_t skip = leading + units; skip >= units;) {
            skip -= units;
            r = before;
            r.p = start + skip;
            if (!ReadConversion(r, item, clause.maxLength, depth, 0)) continue;
            if (clause.alignment != Alignment::Right) {
                while (r.p < end && FillAt(r.p, clause.fill, units)) r.p += units;
            }
            if (r.p == end) return true;
        }
    }
    r = before;
    return ReadConversion(r, item, clause.maxLength, depth, 0);
}

// Reads plain units of the format: printable ASCII, the most common, reads
// itself; white space any run of white space; a surrogate pair is one character.
bool ReadText(Reading& r, const char16_t* units, const char16_t* end) {
    for (const char16_t* f = units; f < end; ++f) {
        const char16_t unit = *f;
        if (unit > u' ' && unit < 0x7F) {
            if (*r.p != unit) return Fail(r, r.p, Message::ExpectedLiteral, unit);
            ++r.p;
            continue;
        }
        char32_t c = unit;
        if (SurrogateClass(unit) == 1 && f + 1 < end && SurrogateClass(f[1]) == 2) {
            c = CodePointOfPair(unit, f[1]);
            ++f;
        }
        if (!ReadLiteral(r, c)) return false;
    }
    return true;
}

// Reads one item of `format`; `next` is the item after it, or nullptr.
bool ReadItem(Reading& r, const char16_t* format, const FormatItem& item, const FormatItem* next, int depth) {
    switch (item.kind) {
        case ItemKind::Text: return ReadText(r, format + item.from, format + item.to);
        case ItemKind::Character: return item.character == 0 || ReadLiteral(r, item.character);
        case ItemKind::Unfinished:
            *r.error = ArgumentError{0, Message::FormatEndsInConversion, {}, format, format + item.from};
            return false;
        case ItemKind::Conversion: break;
    }
    // The most common specifier, a number without flags and without a padding
    // clause, reads its field straight.
    if (item.role == ConversionRole::Number && item.flags == 0 && !item.clause && item.fraction == 0) {
        return ReadPlainNumber(r, *FindNumericConversion(item.conversion), DigitsLeftFor(item, next));
    }
    if (item.low != 0) return ReadLiteral(r, CodePointOfPair(item.conversion, item.low));
    if (item.clause) return ReadPadded(r, item, depth);
    return ReadConversion(r, item, 0, depth, DigitsLeftFor(item, next));
}

// Reads the text at the reading position with the format, item by item, each
// read from the format string as it comes with the next one in view.
bool ReadFormatText(Reading& r, const char16_t* format, int depth) {
    if (*format == 0) return true;
    FormatItem item;
    FormatItem next;
    const char16_t* scan = NextFormatItem(format, format, Dialect::Extended, item);
    for (;;) {
        const bool more = *scan != 0;
        if (more) scan = NextFormatItem(format, scan, Dialect::Extended, next);
        if (!ReadItem(r, format, item, more ? &next : nullptr, depth)) return false;
        if (!more) return true;
        item = next;
    }
}

// The same with the items of a prepared format. The most common items, a unit
// of printable ASCII and a field of two digits, are read here with the reading
// position in a register; the others by ReadItem.
bool ReadItems(Reading& r, const PreparedFormat& format) {
    const char16_t* p = r.p;
    const FormatItem* const items = format.items;
    for (size_t i = 0; i < format.count; ++i) {
        const FormatItem& item = items[i];
        if (item.write == WriteKind::Unit) {
            if (item.character > u' ' && item.character < 0x7F) {
                if (*p != item.character) {
                    r.p = p;
                    return Fail(r, p, Message::ExpectedLiteral, item.character);
                }
                ++p;
                continue;
            }
            // White space reads any run of white space, or none.
            if (item.character == u' ') {
                p = SkipWhiteSpace(p);
                continue;
            }
        }
        if (item.write == WriteKind::TwoDigits) {
            // One digit, or two, as %d reads 5 and 05.
            const uint32_t first = uint32_t(p[0]) - u'0';
            if (first < 10) {
                const uint32_t second = uint32_t(p[1]) - u'0';
                const bool two = second < 10;
                const uint32_t value = two ? first * 10 + second : first;
                const FieldRange range = RangesOfFields.range[size_t(item.field)];
                if (value >= range.min && value <= range.max) {
                    if (!Record(r, item.field, value, p, item.conversion)) return false;
                    p += two ? 2 : 1;
                    continue;
                }
            }
        }
        r.p = p;
        if (!ReadItem(r, format.text, item, i + 1 < format.count ? &items[i + 1] : nullptr, 0)) return false;
        p = r.p;
    }
    r.p = p;
    return true;
}

// The day of the week, 0 = Sunday, of the first weekday field given; -1 for none.
int32_t WeekdayGiven(const Reading& r) {
    if (Given(r, Field::Weekday)) return int32_t(NumberRead(r, Field::Weekday));
    if (Given(r, Field::IsoWeekday)) return int32_t(NumberRead(r, Field::IsoWeekday) % 7);
    if (Given(r, Field::WeekdayFromOne)) return int32_t(NumberRead(r, Field::WeekdayFromOne) - 1);
    return -1;
}

// A year of the century in the century given, or by the pivot.
uint32_t FullYear(const Reading& r, uint32_t yearOfCentury) {
    if (Given(r, Field::Century)) return NumberRead(r, Field::Century) * 100 + yearOfCentury;
    if (Given(r, Field::CenturyFromOne)) return (NumberRead(r, Field::CenturyFromOne) - 1) * 100 + yearOfCentury;
    return (yearOfCentury < CenturyPivot ? 2000 : 1900) + yearOfCentury;
}

// Whether the day `month`-`day` at the time of `time` comes after `reference`
// in a year that has them both.
bool LaterInTheYear(uint32_t month, uint32_t day, const DateTimeValue& time, const DateTimeValue& reference) {
    const uint32_t when[] = {month, day, time.hour, time.minute, time.second, time.millisecond};
    const uint32_t then[] = {reference.month, reference.day, reference.hour, reference.minute, reference.second,
                             reference.millisecond};
    for (size_t i = 0; i < sizeof when / sizeof when[0]; ++i) {
        if (when[i] != then[i]) return when[i] > then[i];
    }
    return false;
}

// The latest year that puts `month`-`day` at `time` at or before the reference,
// for a text that gives a month and a day but no year: a December line read in
// January is last year's, and 29 February that of the last leap year. 0 when
// the calendar has none.
uint32_t LatestYearAtOrBefore(uint32_t month, uint32_t day, const DateTimeValue& time, const DateTimeValue& reference) {
    uint32_t year = reference.year - (LaterInTheYear(month, day, time, reference) ? 1u : 0u);
    while (year >= MinYear && day > uint32_t(DaysInMonth[month][IsLeapYear(int32_t(year))])) --year;
    return year >= MinYear ? year : 0;
}

// The day number of the date the fields give, the fields missing taken from
// the reference (its local date) or from their start; NoDayNumber with the
// error described. `time` holds the time of day read.
int32_t DayNumberOfFields(Reading& r, const DateTimeValue& today, const DateTimeValue& time, DateTimeValue& date,
                          uint32_t& sources) {
    uint32_t year = today.year;
    bool yearGiven = true;
    const char16_t* yearAt = At(r, Field::Year);
    if (Given(r, Field::Year)) {
        year = NumberRead(r, Field::Year);
    } else if (Given(r, Field::YearOfCentury)) {
        year = FullYear(r, NumberRead(r, Field::YearOfCentury));
        yearAt = At(r, Field::YearOfCentury);
    } else if (Given(r, Field::Century)) {
        year = NumberRead(r, Field::Century) * 100;
        yearAt = At(r, Field::Century);
    } else if (Given(r, Field::CenturyFromOne)) {
        year = (NumberRead(r, Field::CenturyFromOne) - 1) * 100 + 1;
        yearAt = At(r, Field::CenturyFromOne);
    } else {
        yearGiven = false;
    }
    if (!IsYearInRange(year)) {
        // A year from a clock outside the calendar stands at no field.
        Fail(r, yearAt != nullptr ? yearAt : r.text, Message::DateRange, MinYear, MaxYear);
        return NoDayNumber;
    }
    const int32_t leap = IsLeapYear(int32_t(year));
    const int32_t weekday = WeekdayGiven(r);

    if (Given(r, Field::DayNumber)) return int32_t(NumberRead(r, Field::DayNumber));
    if (Given(r, Field::Month) || Given(r, Field::Day)) {
        const uint32_t month = Given(r, Field::Month) ? NumberRead(r, Field::Month) : yearGiven ? 1 : today.month;
        const uint32_t day = Given(r, Field::Day) ? NumberRead(r, Field::Day) : 1;
        if (!yearGiven && Given(r, Field::Month) && Given(r, Field::Day) && day <= 31) {
            year = LatestYearAtOrBefore(month, day, time, today);
            if (year == 0) {
                Fail(r, At(r, Field::Month), Message::DateRange, MinYear, MaxYear);
                return NoDayNumber;
            }
        }
        const uint32_t days = uint32_t(DaysInMonth[month][IsLeapYear(int32_t(year))]);
        if (day > days) {
            Fail(r, At(r, Field::Day), Message::DayRange, days, day);
            return NoDayNumber;
        }
        // The date is these fields: they need no check, and no date is made
        // from the day number again.
        const int32_t dayNumber = DayNumberFromDate(year, month, day);
        date.year = uint16_t(year);
        date.month = uint16_t(month);
        date.day = uint16_t(day);
        date.dayOfWeek = uint16_t(dayNumber % 7);
        sources = 1u << size_t(Field::Month) | 1u << size_t(Field::Day) |
                  (Given(r, Field::Year) ? 1u << size_t(Field::Year) : 0u);
        return dayNumber;
    }
    if (Given(r, Field::DayOfYear)) {
        const uint32_t dayOfYear = NumberRead(r, Field::DayOfYear);
        if (dayOfYear > uint32_t(365 + leap)) {
            Fail(r, At(r, Field::DayOfYear), Message::OrdinalDayRange, 365 + leap, dayOfYear);
            return NoDayNumber;
        }
        return DayNumberFromDate(year, 1, 1) + int32_t(dayOfYear) - 1;
    }
    if (Given(r, Field::IsoWeek) || Given(r, Field::IsoYear) || Given(r, Field::IsoYearOfCentury)) {
        uint32_t isoYear = year;
        if (Given(r, Field::IsoYear)) {
            isoYear = NumberRead(r, Field::IsoYear);
        } else if (Given(r, Field::IsoYearOfCentury)) {
            isoYear = FullYear(r, NumberRead(r, Field::IsoYearOfCentury));
        }
        const uint32_t week = Given(r, Field::IsoWeek) ? NumberRead(r, Field::IsoWeek) : 1;
        const uint32_t weeks = IsoWeeksInYear(isoYear);
        if (week > weeks) {
            Fail(r, At(r, Field::IsoWeek), Message::WeekRange, weeks, week);
            return NoDayNumber;
        }
        const int32_t isoWeekday = weekday < 0 ? 1 : weekday == 0 ? 7 : weekday;
        const int32_t newYear = DayNumberFromDate(isoYear, 1, 1);
        if (newYear == NoDayNumber) {
            const char16_t* at = At(r, Field::IsoYear);
            Fail(r, at != nullptr ? at : At(r, Field::IsoYearOfCentury), Message::DateRange, MinYear, MaxYear);
            return NoDayNumber;
        }
        return newYear + IsoWeekOneOffset(isoYear) + int32_t(week - 1) * 7 + isoWeekday - 1;
    }
    const int32_t newYear = DayNumberFromDate(year, 1, 1);
    const int32_t newYearWeekday = newYear % 7;
    if (Given(r, Field::SundayWeek)) {
        // Week 1 begins on the year's first Sunday; a week alone is its Sunday.
        const int32_t firstSunday = newYear + (7 - newYearWeekday) % 7;
        return firstSunday + (int32_t(NumberRead(r, Field::SundayWeek)) - 1) * 7 + (weekday < 0 ? 0 : weekday);
    }
    if (Given(r, Field::MondayWeek)) {
        const int32_t firstMonday = newYear + (8 - newYearWeekday) % 7;
        return firstMonday + (int32_t(NumberRead(r, Field::MondayWeek)) - 1) * 7 + (weekday < 0 ? 0 : (weekday + 6) % 7);
    }
    if (yearGiven) return newYear;
    const int32_t todayNumber = DayNumberFromDate(today.year, today.month, today.day);
    // A day of the week alone is the next such day, today included, as date takes it.
    if (weekday >= 0) return todayNumber + (weekday - todayNumber % 7 + 7) % 7;
    return todayNumber;
}

// Every field given must be the one the moment writes.
bool CheckFields(Reading& r, const DateTimeValue& value, uint32_t dateSources) {
    // The hour of the 24-hour clock, the minute, the second and the millisecond
    // are the value's own whenever they are read.
    constexpr uint32_t Sources = 1u << size_t(Field::Hour) | 1u << size_t(Field::Minute) |
                                 1u << size_t(Field::Second) | 1u << size_t(Field::Nanosecond);
    for (uint32_t rest = r.given & ~(Sources | dateSources); rest != 0; rest &= rest - 1) {
        const size_t i = size_t(__builtin_ctz(rest));
        const Field field = Field(i);
        const uint32_t read = r.number[i];
        uint32_t actual = 0;
        if (field == Field::Designator) {
            actual = value.hour >= 12 ? 1 : 0;
        } else {
            actual = NumberOf(field, value);
        }
        if (read == actual) continue;
        if (field == Field::Weekday || field == Field::IsoWeekday || field == Field::WeekdayFromOne) {
            const uint32_t weekday = field == Field::Weekday ? read : field == Field::IsoWeekday ? read % 7 : read - 1;
            return Fail(r, r.at[i], Message::WeekdayDisagrees, weekday, value.year, value.month, value.day,
                        value.dayOfWeek);
        }
        return Fail(r, r.at[i], Message::FieldDisagrees, r.by[i], read, actual);
    }
    return true;
}

// Makes the moment from the fields read.
bool Resolve(Reading& r, const ClockReading& clock, ReadMoment& moment) {
    DateTimeValue value{};
    const uint32_t nanosecond = Given(r, Field::Nanosecond) ? NumberRead(r, Field::Nanosecond) : 0;
    const uint16_t millisecond = uint16_t(nanosecond / 1000000);
    if (r.epochAt != nullptr) {
        // Seconds since 1970 are the moment; the fields beside them are not checked.
        DateTimeFromSeconds(r.epoch, value);
        value.millisecond = millisecond;
        moment = ReadMoment{value, 1, r.epoch, nanosecond};
        return true;
    }
    // The time of day first: a month and a day without a year take their year
    // from it.
    DateTimeValue time{};
    if (Given(r, Field::Hour)) {
        time.hour = uint16_t(NumberRead(r, Field::Hour));
    } else {
        const uint32_t pm = Given(r, Field::Designator) ? NumberRead(r, Field::Designator) : 0;
        const uint32_t hour12 = Given(r, Field::Hour12) ? NumberRead(r, Field::Hour12) % 12 : 0;
        time.hour = uint16_t(hour12 + 12 * pm);
    }
    time.minute = uint16_t(Given(r, Field::Minute) ? NumberRead(r, Field::Minute) : 0);
    time.second = uint16_t(Given(r, Field::Second) ? NumberRead(r, Field::Second) : 0);
    time.millisecond = millisecond;
    uint32_t sources = 0;  // the fields that are the date itself
    const int32_t dayNumber = DayNumberOfFields(r, clock.local, time, value, sources);
    if (dayNumber == NoDayNumber) return false;
    if (sources == 0 && DateFromDayNumber(dayNumber, value) != 0) {
        return Fail(r, r.text, Message::DateRange, MinYear, MaxYear);
    }
    value.hour = time.hour;
    value.minute = time.minute;
    value.second = time.second;
    value.millisecond = time.millisecond;
    if (!CheckFields(r, value, sources)) return false;
    const int64_t localSeconds = (int64_t(dayNumber) - UnixEpochDayNumber) * SecondsPerDay +
                                 int64_t(value.hour) * 3600 + int64_t(value.minute) * 60 + value.second;
    if (r.offsetAt == nullptr) {
        moment = ReadMoment{value, 0, localSeconds, nanosecond};
        return true;
    }
    const int64_t seconds = localSeconds - r.offset;
    DateTimeValue utc{};
    if (DateTimeFromSeconds(seconds, utc) != 0) return Fail(r, r.offsetAt, Message::DateRange, MinYear, MaxYear);
    utc.millisecond = value.millisecond;
    moment = ReadMoment{utc, 1, seconds, nanosecond};
    return true;
}

// Checks one item of an input format, or of a picture at `depth`: `format` is
// the text it was read from, `echo` the input format an error shows.
int32_t CheckItem(const char16_t* format, const FormatItem& item, const char16_t* echo, const ReadingNames& names,
                  int depth, ArgumentError& error);

// Checks the specifiers of a format, or of a picture at `depth`.
int32_t CheckFormatText(const char16_t* format, const char16_t* echo, const ReadingNames& names, int depth,
                        ArgumentError& error) {
    FormatItem item;
    for (const char16_t* scan = format; *scan != 0;) {
        scan = NextFormatItem(format, scan, Dialect::Extended, item);
        if (CheckItem(format, item, echo, names, depth, error) != 0) return ArgumentFailed;
    }
    return 0;
}

int32_t CheckItem(const char16_t* format, const FormatItem& item, const char16_t* echo, const ReadingNames& names,
                  int depth, ArgumentError& error) {
    const char16_t* const at = depth == 0 ? format + item.from : echo;
    if (item.kind == ItemKind::Unfinished) {
        error = ArgumentError{0, Message::FormatEndsInConversion, {}, echo, at};
        return ArgumentFailed;
    }
    if (item.kind != ItemKind::Conversion || item.low != 0) return 0;
    const int picture = PictureIndex(item.conversion, (item.flags & AlternateFlag) != 0);
    if (picture < 0) return 0;
    const char16_t* text = names.pictures[picture];
    if (text[0] == 0 || depth >= MaxPictureDepth || CheckFormatText(text, echo, names, depth + 1, error) != 0) {
        error = ArgumentError{0, Message::UnreadablePicture, {item.conversion}, echo, at};
        return ArgumentFailed;
    }
    return 0;
}

// Starts a reading of `text` at `start`.
void StartReading(Reading& r, const char16_t* text, const char16_t* start, const ReadingNames& names,
                  ArgumentError& error) {
    // Only what tells a field given is cleared: a field's number, place and
    // conversion are read only where its bit is set.
    r.text = text;
    r.p = start;
    r.names = &names;
    r.error = &error;
    r.given = 0;
    r.epochAt = nullptr;
    r.epoch = 0;
    r.offsetAt = nullptr;
    r.offset = 0;
    r.exactFraction = false;
}

// After the items have read: white space, then the end of the text.
int32_t FinishWholeText(Reading& r, const ClockReading& clock, ReadMoment& moment) {
    SkipWhite(r);
    if (*r.p != 0) {
        Fail(r, r.p, Message::ExpectedEnd);
        return ArgumentFailed;
    }
    return Resolve(r, clock, moment) ? 0 : ArgumentFailed;
}

// Whether a unit is a letter, for where a timestamp found in a text may begin and
// end: the ASCII and Latin-1 letters, and the units beyond Latin-1 that are
// neither white space, punctuation and symbols, nor halves of a pair (emoji).
bool IsLetter(char16_t c) {
    if (c < 0x80) return AsciiLower(c) >= u'a' && AsciiLower(c) <= u'z';
    if (c < 0x100) return c >= 0xC0 && c != 0xD7 && c != 0xF7;
    if ((c >= 0x2000 && c <= 0x2BFF) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFE30 && c <= 0xFE4F) ||
        (c >= 0xFF00 && c <= 0xFF20) || SurrogateClass(c) != 0) {
        return false;
    }
    return !IsWhiteSpace(c);
}

// Whether a match may begin or end between `before` and `after`: not inside a
// run of digits, nor inside a run of letters.
bool IsBoundary(char16_t before, char16_t after) {
    if (IsAsciiDigit(before) && IsAsciiDigit(after)) return false;
    return !(IsLetter(before) && IsLetter(after));
}

// Whether a text read with a format that begins with `item` may begin with
// `unit`: a quick refusal of the places where a search cannot match, so that a
// reading is tried only where it can.
bool MayBeginWith(const FormatItem& item, const char16_t* format, char16_t unit) {
    switch (item.kind) {
        case ItemKind::Text: {
            const char16_t first = format[item.from];
            return IsWhiteSpace(first) || unit == first;
        }
        case ItemKind::Character: {
            const char32_t c = item.character;
            if (c == 0 || (c <= 0xFFFF && IsWhiteSpace(char16_t(c)))) return true;
            return unit == (c <= 0xFFFF ? char16_t(c) : HighSurrogate(c));
        }
        case ItemKind::Unfinished: return false;
        case ItemKind::Conversion: break;
    }
    if (item.clause || (item.flags & ~AlternateFlag) != 0) return true;
    if (item.conversion == u's') return IsAsciiDigit(unit) || unit == u'-' || unit == u'+';
    if (item.fraction != 0) return IsAsciiDigit(unit);
    NumberPattern pattern{0, u'0'};
    if (item.role == ConversionRole::Number) {
        const NumericConversion* numeric = FindNumericConversion(item.conversion);
        pattern = numeric->pattern;
        if ((item.flags & AlternateFlag) != 0 || numeric->alternatePattern.pad == u' ') return IsAsciiDigit(unit) || unit == u' ';
    } else if (item.role == ConversionRole::Composite) {
        const CompositeConversion* composite = FindCompositeConversion(item.conversion);
        const Piece& first = (item.flags & AlternateFlag) != 0 ? composite->alternatePieces[0] : composite->pieces[0];
        if (first.field == Field::AbbrevMonthName || first.field == Field::Designator) return true;
        pattern = first.pattern;
    } else {
        return true;
    }
    return IsAsciiDigit(unit) || (pattern.pad == u' ' && unit == u' ');
}

}  // namespace

void LoadReadingNames(ReadingNames& names, const platform::NamedLocale* named) {
    constexpr uint32_t Locales[2] = {platform::LocaleUserDefault, platform::LocaleEnglishUnitedStates};
    for (size_t set = 0; set < 2; ++set) {
        char16_t (*list)[ReadingNameCapacity] = names.names[set];
        const uint32_t locale = Locales[set];
        const int capacity = int(ReadingNameCapacity);
        for (uint32_t day = 0; day < 7; ++day) {
            const uint32_t mondayFirst = (day + 6) % 7;  // the Windows lists begin with Monday
            list[AbbrevDayNameIndex + day][0] = 0;
            list[DayNameIndex + day][0] = 0;
            platform::ReadLocaleInfo(named, locale, platform::LocaleAbbrevDayName1 + mondayFirst,
                                     list[AbbrevDayNameIndex + day], capacity);
            platform::ReadLocaleInfo(named, locale, platform::LocaleDayName1 + mondayFirst, list[DayNameIndex + day],
                                     capacity);
        }
        for (uint32_t month = 0; month < 12; ++month) {
            list[AbbrevMonthNameIndex + month][0] = 0;
            list[MonthNameIndex + month][0] = 0;
            platform::ReadLocaleInfo(named, locale, platform::LocaleAbbrevMonthName1 + month,
                                     list[AbbrevMonthNameIndex + month], capacity);
            platform::ReadLocaleInfo(named, locale, platform::LocaleMonthName1 + month, list[MonthNameIndex + month],
                                     capacity);
        }
        list[DesignatorIndex][0] = 0;
        list[DesignatorIndex + 1][0] = 0;
        platform::ReadLocaleInfo(named, locale, platform::LocaleAm, list[DesignatorIndex], capacity);
        platform::ReadLocaleInfo(named, locale, platform::LocalePm, list[DesignatorIndex + 1], capacity);
        // Kept folded, as a reading compares them, with their first units side
        // by side for the search.
        for (uint64_t& mask : names.withInitial[set]) mask = 0;
        for (size_t i = 0; i < ReadingNameCount; ++i) {
            for (char16_t* c = list[i]; *c != 0; ++c) *c = FoldCase(*c);
            names.initials[set][i] = list[i][0];
            if (list[i][0] != 0 && list[i][0] < 128) names.withInitial[set][list[i][0]] |= uint64_t(1) << i;
        }
    }
    names.nativeDigits[0] = 0;
    const int digits = platform::ReadLocaleInfo(named, platform::LocaleUserDefault, platform::LocaleNativeDigits,
                                                names.nativeDigits, 11);
    if (digits < 11 || names.nativeDigits[0] == u'0') names.nativeDigits[0] = 0;

    // %x, %#x, %X and %#X as the platform gives them; %c and %#c are the date,
    // a space and the time, as the writer writes them.
    constexpr int PictureCapacity = int(ReadingPictureCapacity);
    char16_t (*pictures)[ReadingPictureCapacity] = names.pictures;
    for (size_t i = 0; i < ReadingPictureCount; ++i) pictures[i][0] = 0;
    platform::ReadLocalePicture(named, false, platform::DateShort, pictures[0], PictureCapacity);
    platform::ReadLocalePicture(named, false, platform::DateLong, pictures[1], PictureCapacity);
    platform::ReadLocalePicture(named, true, 0, pictures[2], PictureCapacity);
    platform::ReadLocalePicture(named, true, platform::TimeNoMarker | platform::TimeForce24Hour, pictures[3],
                               PictureCapacity);
    for (size_t i = 0; i < 2; ++i) {
        char16_t* c = pictures[4 + i];
        const char16_t* date = pictures[i];
        const char16_t* time = pictures[2];
        if (date[0] == 0 || time[0] == 0) continue;
        const size_t dateLength = TextLength(date);
        if (dateLength + 1 + TextLength(time) + 1 > ReadingPictureCapacity) continue;
        CopyBounded(c, ReadingPictureCapacity, date);
        c[dateLength] = u' ';
        CopyBounded(c + dateLength + 1, ReadingPictureCapacity - dateLength - 1, time);
    }
}

int32_t CheckInputFormat(const char16_t* format, const ReadingNames& names, ArgumentError& error) {
    if (format == nullptr || format[0] == 0) {
        error = ArgumentError{0, Message::EmptyInputFormat, {}, nullptr, nullptr};
        return ArgumentFailed;
    }
    return CheckFormatText(format, format, names, 0, error);
}

int32_t CheckInputFormat(const PreparedFormat& format, const ReadingNames& names, ArgumentError& error) {
    if (format.count == 0) {
        error = ArgumentError{0, Message::EmptyInputFormat, {}, nullptr, nullptr};
        return ArgumentFailed;
    }
    for (size_t i = 0; i < format.count; ++i) {
        if (CheckItem(format.text, format.items[i], format.text, names, 0, error) != 0) return ArgumentFailed;
    }
    return 0;
}

int32_t ReadWithFormat(const char16_t* text, const char16_t* format, const ReadingNames& names,
                       const ClockReading& clock, ReadMoment& moment, ArgumentError& error) {
    if (format == nullptr || format[0] == 0) {
        error = ArgumentError{0, Message::EmptyInputFormat, {}, nullptr, nullptr};
        return ArgumentFailed;
    }
    Reading r;
    StartReading(r, text, SkipWhiteSpace(text), names, error);
    if (!ReadFormatText(r, format, 0)) return ArgumentFailed;
    return FinishWholeText(r, clock, moment);
}

int32_t ReadWithFormat(const char16_t* text, const PreparedFormat& format, const ReadingNames& names,
                       const ClockReading& clock, ReadMoment& moment, ArgumentError& error) {
    if (format.count == 0) {
        error = ArgumentError{0, Message::EmptyInputFormat, {}, nullptr, nullptr};
        return ArgumentFailed;
    }
    Reading r;
    StartReading(r, text, SkipWhiteSpace(text), names, error);
    if (!ReadItems(r, format)) return ArgumentFailed;
    return FinishWholeText(r, clock, moment);
}

int32_t ReadWithFormats(const char16_t* text, const char16_t* const* formats, size_t count,
                        const ReadingNames& names, const ClockReading& clock, ReadMoment& moment,
                        ArgumentError& error) {
    error = ArgumentError{0, Message::EmptyInputFormat, {}, nullptr, nullptr};
    bool failed = false;
    for (size_t i = 0; i < count; ++i) {
        ArgumentError attempt;
        if (ReadWithFormat(text, formats[i], names, clock, moment, attempt) == 0) return 0;
        if (!failed || TellsMore(attempt, error, text)) error = attempt;
        failed = true;
    }
    return ArgumentFailed;
}

int32_t ReadWithFormats(const char16_t* text, const PreparedFormat* formats, size_t count, const ReadingNames& names,
                        const ClockReading& clock, ReadMoment& moment, ArgumentError& error, size_t* which) {
    error = ArgumentError{0, Message::EmptyInputFormat, {}, nullptr, nullptr};
    bool failed = false;
    for (size_t i = 0; i < count; ++i) {
        ArgumentError attempt;
        if (ReadWithFormat(text, formats[i], names, clock, moment, attempt) == 0) {
            if (which != nullptr) *which = i;
            return 0;
        }
        if (!failed || TellsMore(attempt, error, text)) {
            error = attempt;
            if (which != nullptr) *which = i;
        }
        failed = true;
    }
    return ArgumentFailed;
}

bool FindTimestamp(const char16_t* text, const PreparedFormat* formats, size_t count, const ReadingNames& names,
                   const ClockReading& clock, FoundTimestamp& found, size_t from) {
    for (const char16_t* start = text + from; *start != 0; ++start) {
        if (start > text && !IsBoundary(start[-1], start[0])) continue;
        for (size_t i = 0; i < count; ++i) {
            const PreparedFormat& format = formats[i];
            if (format.count == 0 || !MayBeginWith(format.items[0], format.text, *start)) continue;
            ArgumentError error;
            Reading r;
            StartReading(r, text, start, names, error);
            if (!ReadItems(r, format) || r.p == start) continue;
            if (*r.p != 0 && !IsBoundary(r.p[-1], r.p[0])) continue;
            if (!Resolve(r, clock, found.moment)) continue;
            found.start = size_t(start - text);
            found.end = size_t(r.p - text);
            found.format = i;
            return true;
        }
    }
    return false;
}

namespace {

// What the items of a format read or write, as bits: one by Field, and these.
constexpr uint64_t EpochBit = uint64_t(1) << 40;
constexpr uint64_t OffsetBit = uint64_t(1) << 41;
constexpr uint64_t UnknownBit = uint64_t(1) << 42;  // a picture that cannot be told

constexpr uint64_t FieldBit(Field field) { return uint64_t(1) << size_t(field); }

uint64_t WhatItemsHold(const PreparedFormat* prepared, const char16_t* text, const ReadingNames& names, int depth);

// What one conversion writes or reads.
uint64_t WhatItemHolds(const FormatItem& item, const ReadingNames& names, int depth) {
    if (item.kind != ItemKind::Conversion || item.low != 0) return 0;
    const bool alternate = (item.flags & AlternateFlag) != 0;
    if (item.conversion == u's') return EpochBit;
    if (item.conversion == u'z' || item.conversion == u'Z') return OffsetBit;
    if (const NumericConversion* numeric = FindNumericConversion(item.conversion)) return FieldBit(numeric->field);
    if (const CompositeConversion* composite = FindCompositeConversion(item.conversion)) {
        uint64_t bits = 0;
        for (const Piece& piece : alternate ? composite->alternatePieces : composite->pieces) {
            if (piece.field != Field::None) bits |= FieldBit(piece.field);
        }
        return bits;
    }
    const int picture = PictureIndex(item.conversion, alternate);
    if (picture >= 0) {
        const char16_t* text = names.pictures[picture];
        if (text[0] == 0 || depth >= MaxPictureDepth) return UnknownBit;
        return WhatItemsHold(nullptr, text, names, depth + 1);
    }
    switch (item.conversion) {
        case u'a': case u'A': return FieldBit(Field::Weekday);
        case u'b': case u'h': case u'B': return FieldBit(Field::Month);
        case u'p': case u'P': return FieldBit(Field::Designator);
        default: return 0;
    }
}

// The same for all the items of a prepared format, or of a format string.
uint64_t WhatItemsHold(const PreparedFormat* prepared, const char16_t* text, const ReadingNames& names, int depth) {
    uint64_t bits = 0;
    if (prepared != nullptr) {
        for (size_t i = 0; i < prepared->count; ++i) bits |= WhatItemHolds(prepared->items[i], names, depth);
        return bits;
    }
    FormatItem item;
    for (const char16_t* scan = text; *scan != 0;) {
        scan = NextFormatItem(text, scan, Dialect::Extended, item);
        bits |= WhatItemHolds(item, names, depth);
    }
    return bits;
}

}  // namespace

uint32_t WritingDependsOn(const PreparedFormat& format, const ReadingNames& names) {
    return (WhatItemsHold(&format, format.text, names, 0) & (EpochBit | OffsetBit | UnknownBit)) != 0 ? DependsOnZone
                                                                                                       : 0;
}

uint32_t ReadingDependsOn(const PreparedFormat& format, const ReadingNames& names) {
    const uint64_t bits = WhatItemsHold(&format, format.text, names, 0);
    uint32_t depends = 0;
    if ((bits & (EpochBit | OffsetBit)) == 0 || (bits & UnknownBit) != 0) depends |= DependsOnZone;
    // A year, a day number or seconds since 1970 give the date; an ISO year does
    // when no month, day or day of the year asks for the calendar year.
    constexpr uint64_t Years = FieldBit(Field::Year) | FieldBit(Field::YearOfCentury) | FieldBit(Field::Century) |
                               FieldBit(Field::CenturyFromOne) | FieldBit(Field::DayNumber) | EpochBit;
    constexpr uint64_t IsoYears = FieldBit(Field::IsoYear) | FieldBit(Field::IsoYearOfCentury);
    constexpr uint64_t CalendarDays = FieldBit(Field::Month) | FieldBit(Field::Day) | FieldBit(Field::DayOfYear) |
                                      FieldBit(Field::SundayWeek) | FieldBit(Field::MondayWeek);
    const bool dated = (bits & Years) != 0 || ((bits & IsoYears) != 0 && (bits & CalendarDays) == 0);
    if (!dated || (bits & UnknownBit) != 0) depends |= DependsOnReference;
    return depends;
}

bool TellsMore(const ArgumentError& attempt, const ArgumentError& kept, const char16_t* text) {
    // The furthest reading tells most; a caret outside the text (a format's
    // fault) tells least.
    const bool inText = attempt.echo == text;
    const bool keptInText = kept.echo == text;
    return inText && (!keptInText || attempt.caret > kept.caret);
}

int32_t ReadEpochInstant(const char16_t* text, int64_t& seconds, uint32_t& nanosecond, ArgumentError& error) {
    const char16_t* p = SkipWhiteSpace(text);
    if (*p != u'@') return NoEpochSeconds;
    ++p;
    const char16_t* const number = p;
    const bool negative = *p == u'-';
    if (*p == u'-' || *p == u'+') ++p;
    // More digits than this cannot be a second of the calendar, whatever follows;
    // the magnitude of more wraps, unread.
    constexpr size_t MaxDigits = 18;
    uint64_t magnitude = 0;
    const char16_t* const digits = p;
    for (uint32_t d; (d = uint32_t(*p) - u'0') < 10; ++p) magnitude = magnitude * 10 + d;
    const size_t digitCount = size_t(p - digits);
    if (digitCount == 0) {
        error = ArgumentError{0, Message::BadSeconds, {}, text, p};
        return ArgumentFailed;
    }
    // The fraction in nanoseconds, as far as it goes.
    uint64_t nanoseconds = 0;
    if (*p == u'.' || *p == u',') {
        ++p;
        uint64_t scale = 100000000;
        for (; IsAsciiDigit(*p); ++p, scale /= 10) nanoseconds += uint64_t(*p - u'0') * scale;
    }
    const char16_t* const end = SkipWhiteSpace(p);
    if (*end != 0) {
        error = ArgumentError{0, Message::ExpectedEnd, {}, text, end};
        return ArgumentFailed;
    }
    if (digitCount > MaxDigits) {
        error = ArgumentError{0, Message::DateRange, {MinYear, MaxYear}, text, number};
        return ArgumentFailed;
    }
    int64_t instant = negative ? -int64_t(magnitude) : int64_t(magnitude);
    // A moment before 1970 with a fraction lies in the second before its digits.
    if (negative && nanoseconds > 0) {
        instant -= 1;
        nanoseconds = 1000000000 - nanoseconds;
    }
    if (instant < FirstSecond || instant > LastSecond) {
        error = ArgumentError{0, Message::SecondsRange, {FirstSecond, LastSecond, instant}, text, number};
        return ArgumentFailed;
    }
    seconds = instant;
    nanosecond = uint32_t(nanoseconds);
    return 0;
}

int32_t ReadEpochSeconds(const char16_t* text, ReadMoment& moment, ArgumentError& error) {
    int64_t seconds = 0;
    uint32_t nanosecond = 0;
    const int32_t status = ReadEpochInstant(text, seconds, nanosecond, error);
    if (status != 0) return status;
    DateTimeValue value{};
    DateTimeFromSeconds(seconds, value);
    value.millisecond = uint16_t(nanosecond / 1000000);
    moment = ReadMoment{value, 1, seconds, nanosecond};
    return 0;
}

}  // namespace horalux
