// What the format engine reads from the platform once per call, the writing of
// numbers that the engine and the conversions share, and the small
// writer through which conversions fill the specifier buffer.
#pragma once

#include <cstdint>

#include "horalux/platform.h"
#include "horalux/types.h"

namespace horalux {

// What the engine reads from the platform for one call: the time zone (or, under
// utc, the UTC zone's name) and the user locale's native digits. Each is read the
// first time a conversion needs it and kept for the rest of the call, so every
// specifier of a call sees the same zone and digits, nothing outlives the call,
// and a call that needs neither makes no platform call at all.
struct FormatContext {
    int32_t utc;         // 1 when the value is UTC
    bool zoneRead;       // the four zone fields below are set
    int32_t zoneState;   // platform::ZoneUnknown ... ZoneInvalid; ZoneUnknown under utc
    int32_t zoneBias;    // minutes, UTC = local time + bias; 0 under utc
    // The zone record as read, its names cut to 31 units; under utc only the
    // standard name is set, to the UTC zone's name.
    platform::ZoneInformation zone;
    bool digitsRead;            // nativeDigits is set
    char16_t nativeDigits[11];  // the ten digits for 0 to 9, or empty when unusable
};

// Starts the context of a call: nothing read yet.
void StartFormatContext(int32_t utc, FormatContext& context);

// The context with its zone fields read.
const FormatContext& WithZone(FormatContext& context);

// The user locale's ten native digits, or an empty text when they cannot be used.
const char16_t* NativeDigits(FormatContext& context);

// True when the registry data is a usable name for the UTC zone: a REG_SZ whose
// terminating NUL lies within the `size` bytes read, not empty and shorter than a
// zone name's 32 units. The name is then copied into `name`.
bool UsableZoneName(const uint8_t* data, uint32_t type, uint32_t size,
                    char16_t (&name)[platform::ZoneNameCapacity]);

// The widest number a conversion writes: 10 digits, or a padding pattern's width.
constexpr size_t MaxNumberWidth = 10;

// "00" to "99": the two digits of n at 2n.
inline constexpr char16_t DigitPairs[] =
    u"00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    u"40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    u"8081828384858687888990919293949596979899";
static_assert(sizeof DigitPairs / sizeof DigitPairs[0] == 201, "one pair for each of 0 to 99");

// The number of decimal digits of `value`, 1 to 10.
constexpr size_t DecimalDigits(uint32_t value) {
    size_t digits = 1;
    for (uint32_t power = 10; digits < 10 && value >= power; power *= 10) ++digits;
    return digits;
}
static_assert(DecimalDigits(0) == 1 && DecimalDigits(9) == 1 && DecimalDigits(10) == 2 &&
                  DecimalDigits(999999999) == 9 && DecimalDigits(1000000000) == 10 &&
                  DecimalDigits(4294967295u) == 10,
              "digit counts at the edges");

// Writes the digits of `value` so that the last one is just before `end`, two at a
// time from the right.
inline void WriteDigitsBefore(char16_t* end, uint32_t value) {
    while (value >= 100) {
        const char16_t* pair = DigitPairs + 2 * (value % 100);
        *--end = pair[1];
        *--end = pair[0];
        value /= 100;
    }
    if (value >= 10) {
        *--end = DigitPairs[2 * value + 1];
        *--end = DigitPairs[2 * value];
    } else {
        *--end = char16_t(u'0' + value);
    }
}

// Writes `value` in decimal, padded on the left with `pad` to `width` characters,
// at `target`, which has room for MaxNumberWidth units; returns the units written.
// These are the patterns "%u" (width 0), "%02u" (2, '0'), "%2u" (2, ' '), "%03u"
// and "%04u"; a width above MaxNumberWidth counts as MaxNumberWidth.
inline size_t WriteNumber(char16_t* target, uint32_t value, unsigned width, char16_t pad) {
    const size_t digits = DecimalDigits(value);
    const size_t padded = width < MaxNumberWidth ? width : MaxNumberWidth;
    const size_t units = digits > padded ? digits : padded;  // [1, MaxNumberWidth]
    for (size_t i = digits; i < units; ++i) *target++ = pad;
    WriteDigitsBefore(target + digits, value);
    return units;
}

// A number as WriteNumber writes it, without a NUL.
struct NumberText {
    char16_t units[MaxNumberWidth];
    size_t length;  // [1, MaxNumberWidth]
};

inline void MakeNumberText(uint32_t value, unsigned width, char16_t pad, NumberText& number) {
    number.length = WriteNumber(number.units, value, width, pad);
}

// Appends to the specifier buffer, never past SpecifierCapacity - 1 units; what
// does not fit is dropped. Every writer of specifier text goes through here.
struct SpecifierWriter {
    char16_t* text;  // the specifier buffer, SpecifierCapacity units
    size_t length;   // units before the NUL

    void Put(char16_t unit) {
        if (length + 1 < SpecifierCapacity) {
            text[length++] = unit;
            text[length] = 0;
        }
    }
    void PutText(const char16_t* source) {
        size_t n = length;
        while (*source != 0 && n + 1 < SpecifierCapacity) text[n++] = *source++;
        text[n] = 0;
        length = n;
    }
    // A number as WriteNumber writes it; what does not fit is dropped.
    void PutNumber(uint32_t value, unsigned width = 0, char16_t pad = u'0') {
        NumberText number;
        MakeNumberText(value, width, pad, number);
        size_t n = length;
        for (size_t i = 0; i < number.length && n + 1 < SpecifierCapacity; ++i) text[n++] = number.units[i];
        text[n] = 0;
        length = n;
    }
    // The pattern "%I64d".
    void PutSigned64(int64_t value);
    // The room left for a platform call that writes its text and NUL in place.
    char16_t* End() const { return text + length; }
    int Room() const;
    // Takes over what a platform call wrote at End(): `written` units with the NUL,
    // or 0 when the call failed, in which case the text stays as it was.
    void Commit(int written);
};

// What a conversion tells the engine besides its text.
struct ConversionOutcome {
    bool numeric;          // the text is one number: O and ? apply
    uint32_t lastNumber;   // for the ordinal suffix; set by numeric conversions only
    uint32_t romanValue;   // for the O flag; 0 = none
};

// For a conversion whose text is a locale text read whole (%a, %A, %b, %h, %B, %p),
// the locale and the information type it reads; false for any other character.
// Under # and E, %a then cuts the text it has read.
bool FindLocaleName(char16_t conversion, bool english, const DateTimeValue& value, uint32_t& locale, uint32_t& type);

// Writes the text of the conversion character `conversion` into the empty
// specifier buffer. Returns false when the character has no conversion of this
// table (the engine's own conversions and the fallback). Every conversion of this
// table allows a padding clause.
bool RunConversion(char16_t conversion, bool alternate, bool english, const DateTimeValue& value,
                   FormatContext& context, SpecifierWriter& out, ConversionOutcome& outcome);

}  // namespace horalux
