// What the format engine reads from the platform once per call, the writing of
// numbers that the engine and the conversions share, and the small
// writer through which conversions fill the specifier buffer.
#pragma once

#include <cstdint>

#include "format/items.h"
#include "horalux/numbers.h"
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
    uint32_t nanosecond;  // of the value's second; its first three digits are its millisecond
    // The zone in force at the value, when the front end has found it; nullptr
    // to read the zone in force now. Always nullptr under utc.
    const platform::ZoneInForce* givenZone;
    bool zoneRead;       // the five zone fields below are set
    int32_t zoneState;   // platform::ZoneUnknown ... ZoneInvalid; ZoneUnknown under utc
    int32_t zoneBias;    // minutes, UTC = local time + bias; 0 under utc
    int64_t zoneBiasSeconds;  // the same in seconds, which a given zone may not
                              // hold in whole minutes
    // The zone record as read, its names cut to 31 units; under utc only the
    // standard name is set, to the UTC zone's name.
    platform::ZoneInformation zone;
    // The locale the names, pictures and digits come from; nullptr for the
    // platform's user locale.
    const platform::NamedLocale* locale;
    bool digitsRead;            // nativeDigits is set
    char16_t nativeDigits[11];  // the ten digits for 0 to 9, or empty when unusable
};

// Starts the context of a call: nothing read yet. `zone` is the zone the front
// end found in force at a local value, or nullptr; `locale` the named locale of
// the call, or nullptr; `nanosecond` the value's nanosecond of its second.
void StartFormatContext(int32_t utc, const platform::ZoneInForce* zone, const platform::NamedLocale* locale,
                        uint32_t nanosecond, FormatContext& context);

// The context with its zone fields read.
const FormatContext& WithZone(FormatContext& context);

// The user locale's ten native digits, or an empty text when they cannot be used.
const char16_t* NativeDigits(FormatContext& context);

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

// Writes the text of the conversion specifier `item` into the empty specifier
// buffer. Returns false when its character has no conversion of this table (the
// engine's own conversions and the fallback). Every conversion of this table
// allows a padding clause.
bool RunConversion(const FormatItem& item, const DateTimeValue& value, FormatContext& context, SpecifierWriter& out,
                   ConversionOutcome& outcome);

}  // namespace horalux
