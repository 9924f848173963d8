// The format engine: the formatting context, the walk over the format string, the
// modifier flags, the post-processing of each specifier and the character append.
#include "format/engine.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "calendar/calendar.h"
#include "format/composites.h"
#include "format/context.h"
#include "format/escapes.h"
#include "format/flags.h"
#include "format/items.h"
#include "format/numeric.h"
#include "format/padding.h"
#include "format/roman.h"
#include "horalux/numbers.h"
#include "horalux/platform.h"
#include "horalux/text.h"

namespace horalux {

namespace {

// The result text never exceeds this many units; the NUL follows it.
constexpr uint64_t ResultLimit = ResultCapacity - 1;

constexpr char16_t WeekdayLetters[] = u"UMTWRFS";  // by day of week, 0 = Sunday

// The units still free in the result buffer before its limit; n never passes it.
uint64_t ResultRoom(uint64_t n) { return ResultLimit - n; }

// The longest text of seconds since 1970: a sign and nineteen digits.
constexpr size_t MaxEpochUnits = 20;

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
__attribute__((always_inline)) inline size_t WriteNumberInRoom(char16_t* target, uint32_t value, NumberPattern pattern) {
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
__attribute__((noinline)) uint64_t PutResultNumberNearEnd(char16_t* result, uint64_t n, uint32_t value, NumberPattern pattern, bool& cut) {
    NumberText text;
    MakeNumberText(value, pattern.width, pattern.pad, text);
    return PutResultUnits(result, n, text.units, text.length, cut);
}

// Appends a number as its pattern writes it: in place when the whole of it fits,
// without a call.
__attribute__((always_inline)) inline uint64_t PutResultNumber(char16_t* result, uint64_t n, uint32_t value, NumberPattern pattern, bool& cut) {
    if (ResultRoom(n) < MaxNumberWidth) return PutResultNumberNearEnd(result, n, value, pattern, cut);
    n += WriteNumberInRoom(result + n, value, pattern);
    result[n] = 0;
    return n;
}

// The units before the first NUL of `text`, or `count` when none is among its
// first `count` units; never a unit past them is read.
size_t FirstNul(const char16_t* text, size_t count) {
    size_t i = 0;
#if defined(__SSE2__)
    // Eight units at a time while eight remain.
    for (; i + 8 <= count; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const int zero = _mm_movemask_epi8(_mm_cmpeq_epi16(units, _mm_setzero_si128()));
        if (zero != 0) return i + size_t(__builtin_ctz(unsigned(zero))) / 2;
    }
#endif
    while (i < count && text[i] != 0) ++i;
    return i;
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
        n += FirstNul(text, SpecifierCapacity - 1);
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

void ReplaceDigits(char16_t* text, const char16_t* nativeDigits) {
    for (; *text != 0; ++text) {
        if (IsAsciiDigit(*text)) *text = nativeDigits[*text - u'0'];
    }
}

void ChangeCase(char16_t* text, bool upper) {
    for (; *text != 0; ++text) *text = upper ? AsciiUpper(*text) : AsciiLower(*text);
}

// The engine's own conversions: %%, %@, %n, %t and the fallback, which writes the
// character itself.
void RunEngineConversion(char16_t conversion, const DateTimeValue& value, SpecifierWriter& out) {
    switch (conversion) {
        case u'%': out.Put(u'%'); return;
        case u'@': out.Put(WeekdayLetters[value.dayOfWeek % 7]); return;
        case u'n': out.Put(u'\n'); return;
        case u't': out.Put(u'\t'); return;
        default: out.Put(conversion); return;
    }
}

// The steps after the conversion, in their order: Roman numeral and ordinal suffix
// of a numeric conversion, native digits, case, padding clause. Returns the length
// of the text they leave.
size_t PostProcess(char16_t* specifier, const FormatItem& item, const ConversionOutcome& outcome,
                   FormatContext& context) {
    const uint8_t flags = item.flags;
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
    if (item.clause) ApplyPadding(item.padding, specifier);
    return TextLength(specifier);
}

// What a walk over the items of a format writes with, and where it stands.
struct Writing {
    char16_t* result;
    uint64_t n;
    bool cut;
    EscapedPercent percent;
    const DateTimeValue& value;
    FormatContext& context;
    IsoWeekDate isoWeekDate;  // week 0: not reckoned yet
};

// Writes a specifier through the specifier buffer: its conversion, then the steps
// after it. Returns false when its text is empty: a padding clause after it is
// then not the specifier's, and is written as the format's own text. Out of
// line: the buffer stays off the stack of the common items.
__attribute__((noinline)) bool WriteSpecifier(Writing& w, const FormatItem& item) {
    char16_t specifier[SpecifierCapacity];
    specifier[0] = 0;
    SpecifierWriter out{specifier, 0};
    ConversionOutcome outcome{false, 0, 0};
    if (!RunConversion(item, w.value, w.context, out, outcome)) {
        RunEngineConversion(item.conversion, w.value, out);
        // A character beyond the Basic Multilingual Plane is the fallback's
        // conversion character whole: both units of its pair are the specifier
        // text, so that the pair is appended, or left out, as one.
        if (item.low != 0) out.Put(item.low);
    }
    if (specifier[0] == 0) return false;
    // Without flags for them and without a clause, the steps after the conversion
    // change nothing, and the writer knows the text's length.
    size_t length = out.length;
    if ((item.flags & PostProcessingFlags) != 0 || item.clause) length = PostProcess(specifier, item, outcome, w.context);
    w.n = AppendSpecifierText(w.result, w.n, specifier, length, w.cut);
    return true;
}

// The number of a field that is no member of the value; %G and %V together, as
// they go, reckon the week date once, in `isoWeekDate` (week 0: not reckoned
// yet).
__attribute__((noinline)) uint32_t NumberOfOtherField(const DateTimeValue& value, Field field,
                                                      IsoWeekDate& isoWeekDate) {
    if (field == Field::IsoWeek || field == Field::IsoYear || field == Field::IsoYearOfCentury) {
        if (isoWeekDate.week == 0) isoWeekDate = IsoWeekDateOf(value);
        return field == Field::IsoWeek ? isoWeekDate.week
               : field == Field::IsoYear ? isoWeekDate.year
                                         : isoWeekDate.year % 100;
    }
    return NumberOf(field, value);
}

// The number of a numeric field.
inline uint32_t NumberOfItem(const DateTimeValue& value, Field field, IsoWeekDate& isoWeekDate) {
    if (uint16_t DateTimeValue::*member = MemberFields.member[size_t(field)]) return value.*member;
    return NumberOfOtherField(value, field, isoWeekDate);
}

// A text built from numbers alone. Its text is ASCII, so appending unit by unit
// drops what the specifier's append would drop.
__attribute__((noinline)) void WriteComposite(Writing& w, const FormatItem& item) {
    const CompositeConversion* composite = FindCompositeConversion(item.conversion);
    char16_t* const result = w.result;
    uint64_t n = w.n;
    if (ResultRoom(n) >= MaxCompositeUnits) {
        // Room for the whole text: no piece needs a check of its own.
        for (const Piece& piece : composite->pieces) {
            if (piece.field == Field::None) break;
            n += WriteNumberInRoom(result + n, NumberOf(piece.field, w.value), piece.pattern);
            for (const char16_t* after = piece.after; *after != 0; ++after) result[n++] = *after;
        }
        result[n] = 0;
    } else {
        for (const Piece& piece : composite->pieces) {
            if (piece.field == Field::None) break;
            n = PutResultNumber(result, n, NumberOf(piece.field, w.value), piece.pattern, w.cut);
            for (const char16_t* after = piece.after; *after != 0; ++after) n = PutResultUnit(result, n, *after, w.cut);
        }
    }
    w.n = n;
}

// A name read whole from the locale: while the specifier buffer's room is free
// in the result, straight into the result; else through the buffer.
__attribute__((noinline)) void WriteName(Writing& w, const FormatItem& item) {
    uint32_t locale = 0;
    uint32_t type = 0;
    if (ResultRoom(w.n) >= SpecifierCapacity - 1 && FindLocaleName(item.conversion, false, w.value, locale, type)) {
        w.n = PutResultLocaleText(w.result, w.n, w.context, locale, type);
        return;
    }
    WriteSpecifier(w, item);
}

// Seconds since 1970 of the value in its zone: straight into the result while
// it has room for the longest, near its end
// through the specifier buffer, which cuts the text as a specifier's is cut.
__attribute__((noinline)) void WriteEpoch(Writing& w, const FormatItem& item) {
    if (ResultRoom(w.n) < MaxEpochUnits) {
        WriteSpecifier(w, item);
        return;
    }
    WideNumberText number;
    MakeWideNumberText(SecondsOfDateTime(w.value) + WithZone(w.context).zoneBiasSeconds, number);
    std::memcpy(w.result + w.n, number.units, number.length * sizeof(char16_t));
    w.n += number.length;
    w.result[w.n] = 0;
}

// Appends plain units of the format string: whole when they fit, which is nearly
// always, else through the character append one at a time. A surrogate pair is
// one character, appended whole or not at all; a lone surrogate half is a unit
// like any other.
__attribute__((noinline)) void WriteTextNearEnd(Writing& w, const char16_t* units, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const char16_t unit = units[i];
        if (SurrogateClass(unit) == 1 && i + 1 < count && SurrogateClass(units[i + 1]) == 2) {
            w.n = AppendCodePoint(w.result, w.n, CodePointOfPair(unit, units[i + 1]), w.percent, w.cut);
            ++i;
            continue;
        }
        w.n = PutResultUnit(w.result, w.n, unit, w.cut);
    }
}

inline void WriteText(Writing& w, const char16_t* units, size_t count) {
    if (count > ResultRoom(w.n)) {
        WriteTextNearEnd(w, units, count);
        return;
    }
    char16_t* const target = w.result + w.n;
    // Most runs between conversions are a unit or two: copied without a call.
    if (count <= 8) {
        for (size_t i = 0; i < count; ++i) target[i] = units[i];
    } else {
        std::memcpy(target, units, count * sizeof(char16_t));
    }
    w.n += count;
    w.result[w.n] = 0;
}

// The clause after an empty text is read as the rest of the format string is,
// up to its end: it ends in "}}", which only a run of plain text reads past.
void WriteItem(Writing& w, const char16_t* format, const FormatItem& item, Dialect dialect);

__attribute__((noinline)) void WriteClauseAsText(Writing& w, const char16_t* format, const FormatItem& item,
                                                 Dialect dialect) {
    for (const char16_t* scan = format + item.clauseFrom; scan < format + item.to;) {
        FormatItem inner;
        NextFormatItem(format, scan, dialect, inner);
        if (inner.to > item.to) inner.to = item.to;
        scan = format + inner.to;
        WriteItem(w, format, inner, dialect);
    }
}

// Every item but the two most common kinds, which the walk writes itself.
__attribute__((noinline)) void WriteOtherItem(Writing& w, const char16_t* format, const FormatItem& item,
                                              Dialect dialect) {
    switch (item.write) {
        case WriteKind::Character: w.n = AppendCodePoint(w.result, w.n, item.character, w.percent, w.cut); return;
        case WriteKind::Composite: WriteComposite(w, item); return;
        case WriteKind::Name: WriteName(w, item); return;
        case WriteKind::Epoch: WriteEpoch(w, item); return;
        case WriteKind::Specifier:
            if (!WriteSpecifier(w, item) && item.clause) WriteClauseAsText(w, format, item, dialect);
            return;
        default: return;
    }
}

void WriteItem(Writing& w, const char16_t* format, const FormatItem& item, Dialect dialect) {
    switch (item.write) {
        case WriteKind::Text:
        case WriteKind::Unit: WriteText(w, format + item.from, item.to - item.from); return;
        case WriteKind::Number:
        case WriteKind::TwoDigits:
        case WriteKind::FourDigits:
            w.n = PutResultNumber(w.result, w.n, NumberOfItem(w.value, item.field, w.isoWeekDate), item.pattern, w.cut);
            return;
        default: WriteOtherItem(w, format, item, dialect); return;
    }
}

// One item of a walk whose result length, cut flag and week date are the
// walk's locals, so that they stay in registers: the most common items by far
// (a unit of plain text, a field of two or four digits, other numbers, short
// runs of text) are written here while there is room for them, the others
// through `w`. `fields` are the value's eight members. The walk writes the
// result's NUL once, at its end.
__attribute__((always_inline)) inline uint64_t WalkItem(char16_t* result, uint64_t n, bool& cut,
                                                        IsoWeekDate& isoWeekDate, const uint16_t (&fields)[8],
                                                        const char16_t* format, const FormatItem& item, Writing& w,
                                                        Dialect dialect) {
    // Room for the longest of these, a number of MaxNumberWidth units.
    if (ResultRoom(n) >= MaxNumberWidth) {
        switch (item.write) {
            case WriteKind::Unit: result[n] = char16_t(item.character); return n + 1;
            case WriteKind::TwoDigits:
                std::memcpy(result + n, DigitPairs + 2 * fields[item.member], 2 * sizeof(char16_t));
                return n + 2;
            case WriteKind::FourDigits: {
                const uint32_t year = fields[item.member];
                std::memcpy(result + n, DigitPairs + 2 * (year / 100), 2 * sizeof(char16_t));
                std::memcpy(result + n + 2, DigitPairs + 2 * (year % 100), 2 * sizeof(char16_t));
                return n + 4;
            }
            case WriteKind::Number:
                return n + WriteNumberInRoom(result + n, NumberOfItem(w.value, item.field, isoWeekDate), item.pattern);
            case WriteKind::Text: {
                const size_t count = item.to - item.from;
                if (count <= 8 && count <= ResultRoom(n)) {
                    const char16_t* const units = format + item.from;
                    for (size_t i = 0; i < count; ++i) result[n + i] = units[i];
                    return n + count;
                }
                break;
            }
            case WriteKind::Name:
                w.n = n;
                w.cut = cut;
                WriteName(w, item);
                cut = w.cut;
                return w.n;
            default: break;
        }
    }
    w.n = n;
    w.cut = cut;
    w.isoWeekDate = isoWeekDate;
    WriteItem(w, format, item, dialect);
    cut = w.cut;
    isoWeekDate = w.isoWeekDate;
    return w.n;
}

// A number as its pattern writes it, in ASCII bytes at `target`, which has room
// for MaxNumberWidth of them; returns the bytes written.
size_t WriteNumberBytes(char* target, uint32_t value, NumberPattern pattern) {
    char16_t units[MaxNumberWidth];
    const size_t count = WriteNumberInRoom(units, value, pattern);
    for (size_t i = 0; i < count; ++i) target[i] = char(units[i]);
    return count;
}

}  // namespace

bool MeasureFixedAscii(const char16_t* format, const FormatItem* items, size_t count, size_t& length,
                       size_t& fields) {
    length = 0;
    fields = 0;
    for (size_t i = 0; i < count; ++i) {
        const FormatItem& item = items[i];
        switch (item.write) {
            case WriteKind::Unit:
            case WriteKind::Text:
                for (uint32_t u = item.from; u < item.to; ++u) {
                    if (format[u] == 0 || format[u] >= 0x80) return false;
                }
                length += item.to - item.from;
                break;
            case WriteKind::TwoDigits: length += 2; ++fields; break;
            case WriteKind::FourDigits: length += 4; ++fields; break;
            default: return false;
        }
    }
    // A place fits a FixedField's 16 bits.
    return count > 0 && length <= ResultLimit;
}

void MakeFixedAscii(const char16_t* format, const FormatItem* items, size_t count, char* text, FixedField* fields) {
    size_t n = 0;
    size_t f = 0;
    for (size_t i = 0; i < count; ++i) {
        const FormatItem& item = items[i];
        if (item.write == WriteKind::TwoDigits || item.write == WriteKind::FourDigits) {
            const uint8_t digits = item.write == WriteKind::TwoDigits ? 2 : 4;
            fields[f++] = FixedField{uint16_t(n), item.member, digits};
            for (uint8_t d = 0; d < digits; ++d) text[n++] = '0';
            continue;
        }
        for (uint32_t u = item.from; u < item.to; ++u) text[n++] = char(format[u]);
    }
}

size_t AsciiItemsBound(const char16_t* format, const FormatItem* items, size_t count) {
    size_t bound = 0;
    for (size_t i = 0; i < count; ++i) {
        const FormatItem& item = items[i];
        switch (item.write) {
            case WriteKind::Unit:
                if (item.character == 0 || item.character >= 0x80) return 0;
                bound += 1;
                break;
            case WriteKind::Text:
                for (uint32_t u = item.from; u < item.to; ++u) {
                    if (format[u] >= 0x80) return 0;
                }
                bound += item.to - item.from;
                break;
            case WriteKind::TwoDigits: bound += 2; break;
            case WriteKind::FourDigits: bound += 4; break;
            case WriteKind::Number: bound += MaxNumberWidth; break;
            case WriteKind::Epoch: bound += MaxEpochUnits; break;
            default: return 0;
        }
    }
    return bound <= ResultLimit ? bound : 0;
}

size_t WriteAsciiItems(char* out, const char16_t* format, const FormatItem* items, size_t count,
                       const DateTimeValue& value, int64_t zoneBiasSeconds) {
    uint16_t fields[8];
    std::memcpy(fields, &value, sizeof fields);
    IsoWeekDate isoWeekDate{0, 0};
    size_t n = 0;
    for (size_t i = 0; i < count; ++i) {
        const FormatItem& item = items[i];
        switch (item.write) {
            case WriteKind::Unit: out[n++] = char(item.character); break;
            case WriteKind::TwoDigits:
                std::memcpy(out + n, DigitPairBytes + 2 * fields[item.member], 2);
                n += 2;
                break;
            case WriteKind::FourDigits: {
                const uint32_t year = fields[item.member];
                std::memcpy(out + n, DigitPairBytes + 2 * (year / 100u), 2);
                std::memcpy(out + n + 2, DigitPairBytes + 2 * (year % 100u), 2);
                n += 4;
                break;
            }
            case WriteKind::Number:
                n += WriteNumberBytes(out + n, NumberOfItem(value, item.field, isoWeekDate), item.pattern);
                break;
            case WriteKind::Epoch: {
                WideNumberText number;
                MakeWideNumberText(SecondsOfDateTime(value) + zoneBiasSeconds, number);
                for (size_t d = 0; d < number.length; ++d) out[n++] = char(number.units[d]);
                break;
            }
            default:
                for (uint32_t u = item.from; u < item.to; ++u) out[n++] = char(format[u]);
                break;
        }
    }
    return n;
}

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
                        uint32_t nanosecond, FormatContext& context) {
    context.utc = utc;
    context.nanosecond = nanosecond;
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
                       const WritingRules& rules, bool* cut) {
    return FormatDateTime(result, format, value, uint32_t(value.millisecond) * 1000000u, utc, rules, cut);
}

namespace {

// A walk over the items that `items.Next(n)` gives, one at a time until it
// gives nullptr; it is told the result's length before each, so that it can
// tell where the item before it ended.
template <typename Items>
__attribute__((always_inline)) inline int64_t WalkItems(char16_t* result, const char16_t* format, const DateTimeValue& value, uint32_t nanosecond,
                  int32_t utc, const WritingRules& rules, bool* cut, Items items) {
    if (cut != nullptr) *cut = false;
    if (format == nullptr || result == nullptr) return -1;
    result[0] = 0;
    FormatContext context;
    StartFormatContext(utc, rules.zone, rules.locale, nanosecond, context);
    Writing w{result, 0, false, rules.percent, value, context, {0, 0}};
    uint64_t n = 0;
    bool dropped = false;
    IsoWeekDate isoWeekDate{0, 0};
    uint16_t fields[8];
    std::memcpy(fields, &value, sizeof fields);
    for (const FormatItem* item; (item = items.Next(n)) != nullptr;) {
        n = WalkItem(result, n, dropped, isoWeekDate, fields, format, *item, w, rules.dialect);
    }
    result[n] = 0;
    if (cut != nullptr) *cut = dropped;
    return int64_t(n);
}

// The items of a format string, read as they come.
struct ItemsAsTheyCome {
    const char16_t* format;
    const char16_t* scan;
    Dialect dialect;
    FormatItem item;

    const FormatItem* Next(uint64_t) {
        if (*scan == 0) return nullptr;
        scan = NextFormatItem(format, scan, dialect, item);
        return &item;
    }
};

// The items of a prepared format.
struct PreparedItems {
    const FormatItem* item;
    const FormatItem* end;

    const FormatItem* Next(uint64_t) { return item < end ? item++ : nullptr; }
};

}  // namespace

int64_t FormatDateTime(char16_t* result, const char16_t* format, const DateTimeValue& value, uint32_t nanosecond,
                       int32_t utc, const WritingRules& rules, bool* cut) {
    return WalkItems(result, format, value, nanosecond, utc, rules, cut,
                     ItemsAsTheyCome{format, format, rules.dialect, {}});
}

int64_t WriteFormatItems(char16_t* result, const char16_t* format, const FormatItem* items, size_t count,
                         const DateTimeValue& value, uint32_t nanosecond, int32_t utc, const WritingRules& rules,
                         bool* cut, uint32_t* itemEnds) {
    if (itemEnds == nullptr) {
        return WalkItems(result, format, value, nanosecond, utc, rules, cut, PreparedItems{items, items + count});
    }
    // Each item's end is the length when the next one is asked for.
    struct Ending {
        const FormatItem* items;
        size_t count;
        uint32_t* ends;
        size_t i;
        const FormatItem* Next(uint64_t n) {
            if (i > 0) ends[i - 1] = uint32_t(n);
            return i < count ? &items[i++] : nullptr;
        }
    };
    return WalkItems(result, format, value, nanosecond, utc, rules, cut, Ending{items, count, itemEnds, 0});
}

}  // namespace horalux
