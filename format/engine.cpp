// The format engine: the formatting context, the walk over the format string, the
// modifier flags, the post-processing of each specifier and the character append.
#include "format/engine.h"

#include <cstring>

#include "format/context.h"
#include "format/escapes.h"
#include "format/padding.h"
#include "format/roman.h"
#include "horalux/platform.h"
#include "horalux/text.h"

namespace horalux {

namespace {

// The result text never exceeds this many units; the NUL follows it.
constexpr uint64_t ResultLimit = ResultCapacity - 1;

constexpr char16_t WeekdayLetters[] = u"UMTWRFS";  // by day of week, 0 = Sunday
constexpr char16_t ModifierFlags[] = u"#EO?!^,~";

enum class CaseMode { None, Upper, Lower };

struct Flags {
    bool alternate = false;  // #
    bool english = false;    // E
    bool roman = false;      // O
    bool ordinal = false;    // ?
    bool nativeDigits = false;  // ~
    CaseMode caseMode = CaseMode::None;  // ! and ^ upper, ',' lower; the last wins
};

bool IsModifierFlag(char16_t c) {
    for (const char16_t* f = ModifierFlags; *f != 0; ++f) {
        if (*f == c) return true;
    }
    return false;
}

void RecordFlag(char16_t c, Flags& flags) {
    switch (c) {
        case u'#': flags.alternate = true; break;
        case u'E': flags.english = true; break;
        case u'O': flags.roman = true; break;
        case u'?': flags.ordinal = true; break;
        case u'~': flags.nativeDigits = true; break;
        case u',': flags.caseMode = CaseMode::Lower; break;
        default: flags.caseMode = CaseMode::Upper; break;  // '!' and '^'
    }
}

// The character append: the one way plain characters and escape results reach
// the result buffer. A '%' is doubled while there is room for the second one, so
// that the result can be used where the host expands '%' again.
void AppendCodePoint(char16_t* result, uint64_t& n, char32_t c) {
    if (c == 0 || n >= ResultLimit) return;
    if (c <= 0xFFFF) {
        result[n++] = char16_t(c);
        if (c == u'%' && n < ResultLimit) result[n++] = u'%';
        result[n] = 0;
        return;
    }
    if (c > 0x10FFFF || n + 1 >= ResultLimit) return;
    result[n++] = HighSurrogate(c);
    result[n++] = LowSurrogate(c);
    result[n] = 0;
}

// Appends a whole specifier text, as much of it as fits; a surrogate pair that
// would be cut in two is left out whole.
void AppendSpecifierText(char16_t* result, uint64_t& n, const char16_t* text) {
    uint64_t i = 0;
    while (text[i] != 0 && n + i < ResultLimit) {
        result[n + i] = text[i];
        ++i;
    }
    if (text[i] != 0 && i > 0 && SurrogateClass(text[i - 1]) == 1 && SurrogateClass(text[i]) == 2) --i;
    n += i;
    result[n] = 0;
}

void ReplaceDigits(char16_t* text, const char16_t* nativeDigits) {
    for (; *text != 0; ++text) {
        if (IsAsciiDigit(*text)) *text = nativeDigits[*text - u'0'];
    }
}

void ChangeCase(char16_t* text, CaseMode mode) {
    for (; *text != 0; ++text) *text = mode == CaseMode::Upper ? AsciiUpper(*text) : AsciiLower(*text);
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

// Reads one conversion specifier, from the '%' at `scan`, and appends its text.
// Leaves `scan` on the specifier's last unit: the conversion character, the final
// '}' of a padding clause, or the NUL that ended the format string.
void FormatSpecifier(const char16_t*& scan, const DateTimeValue& value, const FormatContext& context,
                     uint32_t& lastNumber, char16_t* result, uint64_t& n) {
    ++scan;
    Flags flags;
    while (IsModifierFlag(*scan)) RecordFlag(*scan++, flags);
    const char16_t conversion = *scan;
    if (conversion == 0) return;

    char16_t specifier[SpecifierCapacity];
    specifier[0] = 0;
    SpecifierWriter out{specifier, 0};
    ConversionOutcome outcome{false, lastNumber, 0};
    bool clauseAllowed = true;
    if (!RunConversion(conversion, flags.alternate, flags.english, value, context, out, outcome)) {
        clauseAllowed = RunEngineConversion(conversion, value, out);
        // A character beyond the Basic Multilingual Plane is the fallback's
        // conversion character whole: both units of its pair are the specifier
        // text, so that the pair is appended, or left out, as one.
        if (SurrogateClass(conversion) == 1 && SurrogateClass(scan[1]) == 2) out.Put(*++scan);
    }
    if (specifier[0] == 0) return;

    if (outcome.numeric) {
        lastNumber = outcome.lastNumber;
        if (flags.roman && outcome.romanValue != 0) WriteRomanNumeral(outcome.romanValue, specifier, flags.alternate);
        if (flags.ordinal) AppendOrdinalSuffix(lastNumber, specifier);
    }
    if (flags.nativeDigits && context.nativeDigits[0] != 0) ReplaceDigits(specifier, context.nativeDigits);
    if (flags.caseMode != CaseMode::None) ChangeCase(specifier, flags.caseMode);
    if (clauseAllowed && scan[1] == u'{') ApplyPaddingClause(&scan, specifier);
    AppendSpecifierText(result, n, specifier);
}

}  // namespace

void SpecifierWriter::Put(char16_t unit) {
    if (length + 1 < SpecifierCapacity) {
        text[length++] = unit;
        text[length] = 0;
    }
}

void SpecifierWriter::PutText(const char16_t* source) {
    while (*source != 0) Put(*source++);
}

void SpecifierWriter::PutNumber(uint32_t value, unsigned width, char16_t pad) {
    char16_t digits[10];
    unsigned count = 0;
    do {
        digits[count++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (unsigned i = count; i < width; ++i) Put(pad);
    while (count > 0) Put(digits[--count]);
}

void SpecifierWriter::PutSigned64(int64_t value) {
    // The magnitude is taken in unsigned arithmetic so that INT64_MIN has one too.
    uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    char16_t digits[20];
    unsigned count = 0;
    do {
        digits[count++] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) Put(u'-');
    while (count > 0) Put(digits[--count]);
}

int SpecifierWriter::Room() const { return int(SpecifierCapacity - length); }

void SpecifierWriter::Commit(int written) {
    if (written > 0) {
        // The call wrote its text and NUL within Room(); find the NUL it wrote.
        size_t end = length;
        while (end + 1 < SpecifierCapacity && text[end] != 0) ++end;
        length = end;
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

void ReadFormatContext(int32_t utc, FormatContext& context) {
    std::memset(&context, 0, sizeof context);
    context.utc = utc;
    if (utc != 0) {
        CopyBounded(context.standardName, u"UTC");
        uint8_t data[platform::RegistryValueCapacity];
        uint32_t type = 0;
        uint32_t size = 0;
        if (platform::ReadUtcZoneValue(data, type, size)) UsableZoneName(data, type, size, context.standardName);
    } else {
        platform::ZoneInformation zone;
        std::memset(&zone, 0, sizeof zone);
        context.zoneState = platform::ReadTimeZone(zone);
        switch (context.zoneState) {
            case platform::ZoneStandard: context.zoneBias = zone.bias + zone.standardBias; break;
            case platform::ZoneDaylight: context.zoneBias = zone.bias + zone.daylightBias; break;
            case platform::ZoneUnknown: context.zoneBias = zone.bias; break;
            default: context.zoneBias = 0; break;
        }
        std::memcpy(context.standardName, zone.standardName, sizeof context.standardName);
        std::memcpy(context.daylightName, zone.daylightName, sizeof context.daylightName);
        context.standardName[platform::ZoneNameCapacity - 1] = 0;
        context.daylightName[platform::ZoneNameCapacity - 1] = 0;
    }
    // Ten digits are needed; a locale whose native digits are the ASCII ones
    // (first unit '0') leaves the text as it is.
    const int units = platform::ReadLocaleInfo(platform::LocaleUserDefault, platform::LocaleNativeDigits,
                                               context.nativeDigits, 11);
    if (units < 11 || context.nativeDigits[0] == u'0') context.nativeDigits[0] = 0;
}

int64_t FormatDateTime(char16_t* result, const char16_t* format, const DateTimeValue& value, int32_t utc) {
    if (format == nullptr || result == nullptr) return -1;
    result[0] = 0;
    uint64_t n = 0;
    uint32_t lastNumber = 0;
    FormatContext context;
    ReadFormatContext(utc, context);
    if (*format == 0) return 0;

    const char16_t* scan = format;
    for (;;) {
        if (*scan == u'%') {
            FormatSpecifier(scan, value, context, lastNumber, result, n);
        } else if (*scan == u'\\') {
            AppendCodePoint(result, n, DecodeEscape(scan));
        } else {
            AppendCodePoint(result, n, *scan);
        }
        // The scan position rests on the item's last unit.
        if (*scan == 0) break;
        ++scan;
        if (*scan == 0) break;
    }
    return int64_t(n);
}

}  // namespace horalux
