// The format engine: the formatting context, the walk over the format string, the
// modifier flags, the post-processing of each specifier and the character append.
#include "format/engine.h"

#include <cstring>

#include "format/composites.h"
#include "format/context.h"
#include "format/escapes.h"
#include "format/flags.h"
#include "format/numeric.h"
#include "format/padding.h"
#include "format/roman.h"
#include "horalux/platform.h"
#include "horalux/text.h"

namespace horalux {

namespace {

// The result text never exceeds this many units; the NUL follows it.
constexpr uint64_t ResultLimit = ResultCapacity - 1;

constexpr char16_t WeekdayLetters[] = u"UMTWRFS";  // by day of week, 0 = Sunday

// The units still free in the result buffer before its limit; n never passes it.
uint64_t ResultRoom(uint64_t n) { return ResultLimit - n; }

// The writers of the result buffer, which holds n units before its NUL. Each
// appends what fits below the limit, drops the rest, leaves the NUL after the text
// and returns the new length; `cut` is set when something is dropped. The length
// goes in and out by value, so that it stays in a register through the walk.
uint64_t PutResultUnit(char16_t* result, uint64_t n, char16_t unit, bool& cut) {
    if (ResultRoom(n) == 0) {
        cut = true;
        return n;
    }
    result[n++] = unit;
    result[n] = 0;
    return n;
}

uint64_t PutResultUnits(char16_t* result, uint64_t n, const char16_t* units, uint64_t count, bool& cut) {
    if (count > ResultRoom(n)) {
        count = ResultRoom(n);
        cut = true;
    }
    std::memcpy(result + n, units, count * sizeof(char16_t));
    n += count;
    result[n] = 0;
    return n;
}

// WriteNumber out of line, so that the writers of the common numbers below stay
// small enough to go inline.
size_t WriteNumberOfAnyWidth(char16_t* target, uint32_t value, NumberPattern pattern) {
    return WriteNumber(target, value, pattern.width, pattern.pad);
}

// Writes a number as its pattern writes it at `target`, which has room for
// MaxNumberWidth units; returns the units written. The two-column patterns of a
// number below 100, the most common by far, take the pair of digits as it is,
// and a four-digit number two pairs.
inline size_t WriteNumberInRoom(char16_t* target, uint32_t value, NumberPattern pattern) {
    if (pattern.width == 2 && value < 100) {
        target[0] = value < 10 ? pattern.pad : DigitPairs[2 * value];
        target[1] = DigitPairs[2 * value + 1];
        return 2;
    }
    if (value >= 1000 && value < 10000 && pattern.width <= 4) {
        const uint32_t high = value / 100;
        const uint32_t low = value % 100;
        target[0] = DigitPairs[2 * high];
        target[1] = DigitPairs[2 * high + 1];
        target[2] = DigitPairs[2 * low];
        target[3] = DigitPairs[2 * low + 1];
        return 4;
    }
    return WriteNumberOfAnyWidth(target, value, pattern);
}

// Appends a number as its pattern writes it near the end of the buffer, through
// PutResultUnits, which keeps what fits.
uint64_t PutResultNumberNearEnd(char16_t* result, uint64_t n, uint32_t value, NumberPattern pattern, bool& cut) {
    NumberText text;
    MakeNumberText(value, pattern.width, pattern.pad, text);
    return PutResultUnits(result, n, text.units, text.length, cut);
}

// Appends a number as its pattern writes it: in place when the whole of it fits,
// without a call.
inline uint64_t PutResultNumber(char16_t* result, uint64_t n, uint32_t value, NumberPattern pattern, bool& cut) {
    if (ResultRoom(n) < MaxNumberWidth) return PutResultNumberNearEnd(result, n, value, pattern, cut);
    n += WriteNumberInRoom(result + n, value, pattern);
    result[n] = 0;
    return n;
}

// Appends the locale text of `type`, read straight into the result buffer with the
// room the specifier buffer would give it, so that the platform answers alike.
// Only called with that room free below the limit, where the text then fits whole;
// a failed read appends nothing.
uint64_t PutResultLocaleText(char16_t* result, uint64_t n, const FormatContext& context, uint32_t locale,
                             uint32_t type) {
    char16_t* const text = result + n;
    if (platform::ReadLocaleInfo(context.locale, locale, type, text, int(SpecifierCapacity)) > 0) {
        // The call wrote its text and NUL within those units; find the NUL.
        const uint64_t end = n + SpecifierCapacity - 1;
        while (n < end && result[n] != 0) ++n;
    }
    result[n] = 0;
    return n;
}

// The character append: the way plain units and escape results reach the result
// buffer. A code point beyond the Basic Multilingual Plane is written as a pair,
// whole or not at all. A plain unit is never '%' (that starts a specifier); a '%'
// from an escape is written twice when the front end asks for it, the second one
// while there is room for it.
uint64_t AppendCodePoint(char16_t* result, uint64_t n, char32_t c, EscapedPercent percent, bool& cut) {
    if (c == 0 || c > 0x10FFFF) return n;
    if (c <= 0xFFFF) {
        n = PutResultUnit(result, n, char16_t(c), cut);
        return c == u'%' && percent == EscapedPercent::Twice ? PutResultUnit(result, n, u'%', cut) : n;
    }
    if (ResultRoom(n) < 2) {
        cut = true;
        return n;
    }
    const char16_t pair[2] = {HighSurrogate(c), LowSurrogate(c)};
    return PutResultUnits(result, n, pair, 2, cut);
}

// Appends the `length` units of a specifier text, as much of it as fits; a
// surrogate pair that would be cut in two is left out whole.
uint64_t AppendSpecifierText(char16_t* result, uint64_t n, const char16_t* text, size_t length, bool& cut) {
    uint64_t count = length;
    if (count > ResultRoom(n)) {
        count = ResultRoom(n);
        cut = true;
        if (count > 0 && SurrogateClass(text[count - 1]) == 1 && SurrogateClass(text[count]) == 2) --count;
    }
    return PutResultUnits(result, n, text, count, cut);
}

// Where the walk over the format string stands: the scan position, the result's
// length, the last number of a numeric conversion, and whether text was dropped.
struct WalkState {
    const char16_t* scan;
    uint64_t n;
    uint32_t lastNumber;
    bool cut;
};

void ReplaceDigits(char16_t* text, const char16_t* nativeDigits) {
    for (; *text != 0; ++text) {
        if (IsAsciiDigit(*text)) *text = nativeDigits[*text - u'0'];
    }
}

void ChangeCase(char16_t* text, bool upper) {
    for (; *text != 0; ++text) *text = upper ? AsciiUpper(*text) : AsciiLower(*text);
}

// The engine's own conversions: %%, %@, %n, %t and the fallback, which writes the
// character itself. Returns whether a padding clause may follow.
bool RunEngineConversion(char16_t conversion, const DateTimeValue& value, SpecifierWriter& out) {
    switch (conversion) {
        case u'%': out.Put(u'%'); return true;
        case u'@': out.Put(WeekdayLetters[value.dayOfWeek % 7]); return true;
        case u'n': out.Put(u'\n'); return false;
        case u't': out.Put(u'\t'); return false;
        default: out.Put(conversion); return false;
    }
}

// The steps after the conversion, in their order: Roman numeral and ordinal suffix
// of a numeric conversion, native digits, case, padding clause. Returns the length
// of the text they leave.
size_t PostProcess(char16_t* specifier, uint8_t flags, const ConversionOutcome& outcome, bool clauseAllowed,
                   FormatContext& context, const char16_t*& scan) {
    if (outcome.numeric) {
        if ((flags & RomanFlag) != 0 && outcome.romanValue != 0) {
            WriteRomanNumeral(outcome.romanValue, specifier, (flags & AlternateFlag) != 0);
        }
        if ((flags & OrdinalFlag) != 0) AppendOrdinalSuffix(outcome.lastNumber, specifier);
    }
    if ((flags & NativeDigitsFlag) != 0) {
        const char16_t* digits = NativeDigits(context);
        if (digits[0] != 0) ReplaceDigits(specifier, digits);
    }
    if ((flags & CaseFlags) != 0) ChangeCase(specifier, (flags & UpperCaseFlag) != 0);
    if (clauseAllowed && scan[1] == u'{') ApplyPaddingClause(&scan, specifier);
    return TextLength(specifier);
}

// Reads one conversion specifier, from the '%' at the scan position, and appends
// its text. Leaves the scan position on the specifier's last unit: the conversion
// character, the final '}' of a padding clause, or the NUL that ended the format
// string.
void FormatSpecifier(WalkState& walk, const DateTimeValue& value, FormatContext& context, char16_t* result) {
    const char16_t*& scan = walk.scan;
    ++scan;
    uint8_t flags = 0;
    for (uint8_t bit; (bit = ModifierFlagBit(*scan)) != 0; ++scan) flags = RecordFlag(flags, bit);
    const char16_t conversion = *scan;
    if (conversion == 0) return;

    char16_t specifier[SpecifierCapacity];
    specifier[0] = 0;
    SpecifierWriter out{specifier, 0};
    ConversionOutcome outcome{false, walk.lastNumber, 0};
    bool clauseAllowed = true;
    if (!RunConversion(conversion, (flags & AlternateFlag) != 0, (flags & EnglishFlag) != 0, value, context, out,
                       outcome)) {
        clauseAllowed = RunEngineConversion(conversion, value, out);
        // A character beyond the Basic Multilingual Plane is the fallback's
        // conversion character whole: both units of its pair are the specifier
        // text, so that the pair is appended, or left out, as one.
        if (SurrogateClass(conversion) == 1 && SurrogateClass(scan[1]) == 2) out.Put(*++scan);
    }
    if (specifier[0] == 0) return;
    if (outcome.numeric) walk.lastNumber = outcome.lastNumber;

    // Without flags for them and without a clause, the steps after the conversion
    // change nothing, and the writer knows the text's length.
    size_t length = out.length;
    if ((flags & PostProcessingFlags) != 0 || (clauseAllowed && scan[1] == u'{')) {
        length = PostProcess(specifier, flags, outcome, clauseAllowed, context, scan);
    }
    walk.n = AppendSpecifierText(result, walk.n, specifier, length, walk.cut);
}

}  // namespace

void SpecifierWriter::PutSigned64(int64_t value) {
    WideNumberText number;
    MakeWideNumberText(value, number);
    if (length + number.length >= SpecifierCapacity) {
        for (size_t i = 0; i < number.length; ++i) Put(number.units[i]);
        return;
    }
    for (size_t i = 0; i < number.length; ++i) text[length + i] = number.units[i];
    length += number.length;
    text[length] = 0;
}

int SpecifierWriter::Room() const { return int(SpecifierCapacity - length); }

void SpecifierWriter::Commit(int written) {
    if (written > 0) {
        // The call wrote its text and NUL within Room(); find the NUL it wrote. The
        // buffer's last unit ends the text in any case, so it stops the search.
        text[SpecifierCapacity - 1] = 0;
        length = size_t(TextEnd(text + length) - text);
    }
    text[length] = 0;
}

bool UsableZoneName(const uint8_t* data, uint32_t type, uint32_t size,
                    char16_t (&name)[platform::ZoneNameCapacity]) {
    if (data == nullptr || type != platform::RegistryString || size > platform::RegistryValueCapacity) return false;
    const uint32_t units = size / 2;
    for (uint32_t i = 0; i < units; ++i) {
        char16_t unit;
        std::memcpy(&unit, data + 2 * i, sizeof unit);
        if (unit == 0) {
            if (i == 0 || i >= uint32_t(platform::ZoneNameCapacity)) return false;
            std::memcpy(name, data, 2 * (i + 1));
            return true;
        }
    }
    return false;  // no terminator within the data read
}

void StartFormatContext(int32_t utc, const platform::ZoneInForce* zone, const platform::NamedLocale* locale,
                        FormatContext& context) {
    context.utc = utc;
    context.givenZone = utc != 0 ? nullptr : zone;
    context.locale = locale;
    context.zoneRead = false;
    context.digitsRead = false;
}

const FormatContext& WithZone(FormatContext& context) {
    if (context.zoneRead) return context;
    context.zoneRead = true;
    context.zoneState = platform::ZoneUnknown;
    context.zoneBias = 0;
    context.zoneBiasSeconds = 0;
    // The zone record is cleared where it is read: the biases, and each name's
    // first unit. The platform fills the whole record, and no unit of a name after
    // its NUL is ever read, so clearing the rest would change nothing.
    platform::ZoneInformation& zone = context.zone;
    zone.bias = 0;
    zone.standardBias = 0;
    zone.daylightBias = 0;
    zone.standardName[0] = 0;
    zone.daylightName[0] = 0;
    if (const platform::ZoneInForce* given = context.givenZone) {
        // The zone the front end found in force at the value: its one name stands
        // for whichever of the two the state picks.
        context.zoneState = given->state;
        context.zoneBias = given->biasSeconds / 60;  // toward zero: +00:09:21 is +0009
        context.zoneBiasSeconds = given->biasSeconds;
        CopyBounded(zone.standardName, given->name);
        CopyBounded(zone.daylightName, given->name);
        return context;
    }
    if (context.utc != 0) {
        CopyBounded(zone.standardName, u"UTC");
        uint8_t data[platform::RegistryValueCapacity];
        uint32_t type = 0;
        uint32_t size = 0;
        if (platform::ReadUtcZoneValue(data, type, size)) UsableZoneName(data, type, size, zone.standardName);
        return context;
    }
    context.zoneState = platform::ReadTimeZone(zone);
    switch (context.zoneState) {
        case platform::ZoneStandard: context.zoneBias = zone.bias + zone.standardBias; break;
        case platform::ZoneDaylight: context.zoneBias = zone.bias + zone.daylightBias; break;
        case platform::ZoneUnknown: context.zoneBias = zone.bias; break;
        default: context.zoneBias = 0; break;
    }
    context.zoneBiasSeconds = int64_t(context.zoneBias) * 60;
    zone.standardName[platform::ZoneNameCapacity - 1] = 0;
    zone.daylightName[platform::ZoneNameCapacity - 1] = 0;
    return context;
}

const char16_t* NativeDigits(FormatContext& context) {
    if (!context.digitsRead) {
        context.digitsRead = true;
        // Ten digits are needed; a locale whose native digits are the ASCII ones
        // (first unit '0') leaves the text as it is.
        const int units = platform::ReadLocaleInfo(context.locale, platform::LocaleUserDefault,
                                                   platform::LocaleNativeDigits, context.nativeDigits, 11);
        if (units < 11 || context.nativeDigits[0] == u'0') context.nativeDigits[0] = 0;
    }
    return context.nativeDigits;
}

int64_t FormatDateTime(char16_t* result, const char16_t* format, const DateTimeValue& value, int32_t utc,
                       const WritingRules& rules, bool* dropped) {
    if (dropped != nullptr) *dropped = false;
    if (format == nullptr || result == nullptr) return -1;
    result[0] = 0;
    FormatContext context;
    StartFormatContext(utc, rules.zone, rules.locale, context);
    if (*format == 0) return 0;
    const EscapedPercent percent = rules.percent;

    // The walk's state is kept in these locals, and handed over to the functions
    // that read a whole specifier or escape sequence only when one comes.
    const char16_t* scan = format;
    uint64_t n = 0;
    bool cut = false;
    uint32_t lastNumber = 0;
    IsoWeekDate isoWeekDate{0, 0};  // week 0: not reckoned yet
    // After each item the scan position rests on the item's last unit; the walk
    // stops when that unit is NUL, and otherwise at the NUL after it. The two fast
    // items below end on a unit that is never NUL.
    for (const char16_t* last = scan; *scan != 0; scan = last + 1) {
        const char16_t unit = *scan;
        if (unit == u'%') {
            // The most common specifier, a numeric conversion without flags and
            // without a padding clause, has its number as its text, which no step
            // after the conversion would change: the number goes to the result
            // straight. A flag or a NUL is never a numeric conversion, so scan[2]
            // is read only after a conversion character.
            const NumericConversion* numeric = FindNumericConversion(scan[1]);
            if (numeric != nullptr && scan[2] != u'{') {
                const Field field = numeric->field;
                if (uint16_t DateTimeValue::*member = MemberFields.member[size_t(field)]) {
                    lastNumber = value.*member;
                } else if (field == Field::IsoWeek || field == Field::IsoYear || field == Field::IsoYearOfCentury) {
                    // %G and %V together, as they go, reckon the week date once.
                    if (isoWeekDate.week == 0) isoWeekDate = IsoWeekDateOf(value);
                    lastNumber = field == Field::IsoWeek   ? isoWeekDate.week
                                 : field == Field::IsoYear ? isoWeekDate.year
                                                           : isoWeekDate.year % 100;
                } else {
                    lastNumber = NumberOf(field, value);
                }
                n = PutResultNumber(result, n, lastNumber, numeric->pattern, cut);
                last = scan + 1;
                continue;
            }
            // So has a text built from numbers alone (%F, %T, %D, %R, %Q) without
            // flags and without a padding clause: its pieces go to the result
            // straight. Its text is ASCII, so appending unit by unit drops what
            // the specifier's append would drop.
            const CompositeConversion* composite = FindCompositeConversion(scan[1]);
            if (composite != nullptr && composite->numbersOnly && scan[2] != u'{') {
                if (ResultRoom(n) >= MaxCompositeUnits) {
                    // Room for the whole text: no piece needs a check of its own.
                    for (const Piece& piece : composite->pieces) {
                        if (piece.field == Field::None) break;
                        n += WriteNumberInRoom(result + n, NumberOf(piece.field, value), piece.pattern);
                        for (const char16_t* after = piece.after; *after != 0; ++after) result[n++] = *after;
                    }
                    result[n] = 0;
                } else {
                    for (const Piece& piece : composite->pieces) {
                        if (piece.field == Field::None) break;
                        n = PutResultNumber(result, n, NumberOf(piece.field, value), piece.pattern, cut);
                        for (const char16_t* after = piece.after; *after != 0; ++after) {
                            n = PutResultUnit(result, n, *after, cut);
                        }
                    }
                }
                last = scan + 1;
                continue;
            }
            // A name read whole from the locale, without flags and without a
            // padding clause, needs no step after the conversion either: while the
            // specifier buffer's room is free in the result, it is read straight
            // into the result.
            uint32_t locale = 0;
            uint32_t type = 0;
            if (ModifierFlagBit(scan[1]) == 0 && FindLocaleName(scan[1], false, value, locale, type) &&
                scan[2] != u'{' && ResultRoom(n) >= SpecifierCapacity - 1) {
                n = PutResultLocaleText(result, n, context, locale, type);
                last = scan + 1;
                continue;
            }
            WalkState walk{scan, n, lastNumber, cut};
            FormatSpecifier(walk, value, context, result);
            last = walk.scan;
            n = walk.n;
            lastNumber = walk.lastNumber;
            cut = walk.cut;
        } else if (unit != u'\\') {
            // The character append of a plain unit, which is never '%' or NUL. A
            // surrogate pair is one character, appended whole or not at all; a
            // lone surrogate half is a unit like any other.
            if (SurrogateClass(unit) == 1 && SurrogateClass(scan[1]) == 2) {
                n = AppendCodePoint(result, n, CodePointOfPair(unit, scan[1]), percent, cut);
                last = scan + 1;
                continue;
            }
            n = PutResultUnit(result, n, unit, cut);
            last = scan;
            continue;
        } else {
            const char16_t* escape = scan;
            const char32_t c = DecodeEscape(escape);
            n = AppendCodePoint(result, n, c, percent, cut);
            last = escape;
        }
        if (*last == 0) break;
    }
    if (dropped != nullptr) *dropped = cut;
    return int64_t(n);
}

}  // namespace horalux
