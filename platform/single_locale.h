// The named-locale services of a platform that has one locale, the user's
// (Windows, the browser): it opens no named locale, so every call is for the
// user locale. Included once, at the end of that platform's source.
#pragma once

#include "horalux/platform.h"

namespace horalux::platform {

const NamedLocale* OpenNamedLocale(const char*) { return nullptr; }
void CloseNamedLocale(const NamedLocale*) {}
int ReadLocaleInfo(const NamedLocale*, uint32_t locale, uint32_t type, char16_t* buffer, int capacity) {
    return ReadLocaleInfo(locale, type, buffer, capacity);
}
int FormatLocaleDate(const NamedLocale*, uint32_t flags, const DateTimeValue& value, const ZoneInForce* zone,
                     char16_t* buffer, int capacity) {
    return FormatLocaleDate(flags, value, zone, buffer, capacity);
}
int FormatLocaleTime(const NamedLocale*, uint32_t flags, const DateTimeValue& value, const ZoneInForce* zone,
                     char16_t* buffer, int capacity) {
    return FormatLocaleTime(flags, value, zone, buffer, capacity);
}
int ReadLocalePicture(const NamedLocale*, bool time, uint32_t flags, char16_t* buffer, int capacity) {
    return ReadLocalePicture(time, flags, buffer, capacity);
}

}  // namespace horalux::platform
