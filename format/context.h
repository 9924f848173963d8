// What the format engine reads once per call before it walks the format string,
// and the small writer through which conversions fill the specifier buffer.
#pragma once

#include <cstdint>

#include "horalux/platform.h"
#include "horalux/types.h"

namespace horalux {

struct FormatContext {
    int32_t utc;         // 1 when the value is UTC
    int32_t zoneState;   // platform::ZoneUnknown ... ZoneInvalid; ZoneUnknown under utc
    int32_t zoneBias;    // minutes, UTC = local time + bias; 0 under utc
    char16_t standardName[platform::ZoneNameCapacity];
    char16_t daylightName[platform::ZoneNameCapacity];
    char16_t nativeDigits[11];  // the ten digits for 0 to 9, or empty when unusable
};

// Reads the time zone (or, under utc, the UTC zone's name) and the user locale's
// native digits.
void ReadFormatContext(int32_t utc, FormatContext& context);

// True when the registry data is a usable name for the UTC zone: a REG_SZ whose
// terminating NUL lies within the `size` bytes read, not empty and shorter than a
// zone name's 32 units. The name is then copied into `name`.
bool UsableZoneName(const uint8_t* data, uint32_t type, uint32_t size,
                    char16_t (&name)[platform::ZoneNameCapacity]);

// Appends to the specifier buffer, never past SpecifierCapacity - 1 units; what
// does not fit is dropped. Every writer of specifier text goes through here.
struct SpecifierWriter {
    char16_t* text;  // the specifier buffer, SpecifierCapacity units
    size_t length;   // units before the NUL

    void Put(char16_t unit);
    void PutText(const char16_t* source);
    // `value` in decimal, padded on the left with `pad` to `width` characters: the
    // patterns "%u" (width 0), "%02u" (2, '0'), "%2u" (2, ' '), "%03u", "%04u".
    void PutNumber(uint32_t value, unsigned width = 0, char16_t pad = u'0');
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

// Writes the text of the conversion character `conversion` into the empty
// specifier buffer. Returns false when the character has no conversion of this
// table (the engine's own conversions and the fallback). Every conversion of this
// table allows a padding clause.
bool RunConversion(char16_t conversion, bool alternate, bool english, const DateTimeValue& value,
                   const FormatContext& context, SpecifierWriter& out, ConversionOutcome& outcome);

}  // namespace horalux
