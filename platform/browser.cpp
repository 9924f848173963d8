// The platform services of the WebAssembly build, answered by the page's script
// (web/horalux.js): the clock from Date, and the zone, names, pictures and digits
// from Intl, for the zone and locale the page has chosen. Each service is one
// imported function that writes into the buffer it is given, never more units than
// the capacity it is told; the records it fills are handed over by address, so
// their layout is fixed here and the script writes the same offsets.
#include <cstddef>
#include <cstring>

#include "calendar/calendar.h"
#include "horalux/platform.h"
#include "platform/spaces.h"
#include "platform/zone.h"
#include "platform/zone_rules.h"

#define HORALUX_IMPORT(name) __attribute__((import_module("platform"), import_name(name)))

namespace horalux::platform {

static_assert(sizeof(ZoneInformation) == 140, "the script writes the zone record at these offsets");
static_assert(offsetof(ZoneInformation, standardBias) == 4, "the script writes the zone record at these offsets");
static_assert(offsetof(ZoneInformation, daylightBias) == 8, "the script writes the zone record at these offsets");
static_assert(offsetof(ZoneInformation, standardName) == 12, "the script writes the zone record at these offsets");
static_assert(offsetof(ZoneInformation, daylightName) == 76, "the script writes the zone record at these offsets");
static_assert(sizeof(ZoneInForce) == 72, "the script writes the record of a zone in force at these offsets");
static_assert(offsetof(ZoneInForce, biasSeconds) == 4, "the script writes the record of a zone in force at these offsets");
static_assert(offsetof(ZoneInForce, name) == 8, "the script writes the record of a zone in force at these offsets");

namespace {

extern "C" {
// Fills `now` with the current moment in UTC, or in the page's zone.
HORALUX_IMPORT("read_time") void BrowserReadTime(int32_t utc, DateTimeValue* now);
// Fills `zone` for the page's zone and returns its state now.
HORALUX_IMPORT("read_zone") int32_t BrowserReadZone(ZoneInformation* zone);
// Fills `zone` with what is in force in the page's zone at the instant `seconds`
// since 1970 (a whole number, which a double holds exactly in the years 1601 to
// 9999).
HORALUX_IMPORT("read_zone_at") void BrowserReadZoneAt(double seconds, ZoneInForce* zone);
// Writes the name of the UTC zone in the page's locale; returns the units
// written, NUL included, or 0.
HORALUX_IMPORT("read_utc_zone_name") int32_t BrowserReadUtcZoneName(char16_t* buffer, int32_t capacity);
// GetLocaleInfoW for the page's locale (LocaleUserDefault) or English.
HORALUX_IMPORT("read_locale_info")
int32_t BrowserReadLocaleInfo(uint32_t locale, uint32_t type, char16_t* buffer, int32_t capacity);
// GetDateFormatW and GetTimeFormatW for the page's locale.
HORALUX_IMPORT("format_date")
int32_t BrowserFormatDate(uint32_t flags, const DateTimeValue* value, char16_t* buffer, int32_t capacity);
HORALUX_IMPORT("format_time")
int32_t BrowserFormatTime(uint32_t flags, const DateTimeValue* value, char16_t* buffer, int32_t capacity);
}

// What is in force at an instant, with its offset east of UTC, as the search for
// the instant of a local time asks for it.
struct BrowserZoneAt {
    int32_t offset;
    ZoneInForce zone;
};

BrowserZoneAt ZoneAtInstant(int64_t seconds) {
    BrowserZoneAt at{};
    BrowserReadZoneAt(double(seconds), &at.zone);
    at.offset = -at.zone.biasSeconds;
    return at;
}

}  // namespace

// The page's zone is the one the browser's data describes, by its rules for each
// date, as a date tool's local zone is.
const ZoneInForce* FindZoneAtLocalTime(const DateTimeValue& local, ZoneInForce& found) {
    int64_t instant = 0;
    BrowserZoneAt at{};
    if (!zone::ResolveLocalTime(SecondsOfDateTime(local), ZoneAtInstant, instant, at)) return nullptr;
    found = at.zone;
    return &found;
}

bool FindLocalTimeAt(int64_t seconds, uint16_t millisecond, DateTimeValue& local, ZoneInForce& zone) {
    zone = ZoneAtInstant(seconds).zone;
    if (DateTimeFromSeconds(seconds - zone.biasSeconds, local) != 0) return false;
    local.millisecond = millisecond;
    return true;
}

// The page writes no error text through a handle and shows no help box.
void* StandardErrorHandle() { return nullptr; }
void ShowHelpBox(const char16_t*, const char16_t*) {}

void ReadLocalTime(DateTimeValue& now) { BrowserReadTime(0, &now); }
void ReadSystemTime(DateTimeValue& now) { BrowserReadTime(1, &now); }

bool IsSpaceAboveLatin1(char16_t unit) { return IsWindowsSpaceAboveLatin1(unit); }

int32_t ReadTimeZone(ZoneInformation& zone) { return BrowserReadZone(&zone); }

// There is no registry: the UTC zone's display name is the browser's, handed over
// as the string value Windows keeps.
bool ReadUtcZoneValue(uint8_t (&data)[RegistryValueCapacity], uint32_t& type, uint32_t& size) {
    alignas(char16_t) char16_t name[RegistryValueCapacity / 2];
    const int32_t units = BrowserReadUtcZoneName(name, int32_t(RegistryValueCapacity / 2));
    if (units <= 0 || units > int32_t(RegistryValueCapacity / 2)) return false;
    std::memcpy(data, name, size_t(units) * 2);
    type = RegistryString;
    size = uint32_t(units) * 2;
    return true;
}

int ReadLocaleInfo(uint32_t locale, uint32_t type, char16_t* buffer, int capacity) {
    if (buffer == nullptr || capacity < 1) return 0;
    return BrowserReadLocaleInfo(locale, type, buffer, capacity);
}

int FormatLocaleDate(uint32_t flags, const DateTimeValue& value, const ZoneInForce*, char16_t* buffer,
                     int capacity) {
    if (buffer == nullptr || capacity < 1) return 0;
    return BrowserFormatDate(flags, &value, buffer, capacity);
}

int FormatLocaleTime(uint32_t flags, const DateTimeValue& value, const ZoneInForce*, char16_t* buffer,
                     int capacity) {
    if (buffer == nullptr || capacity < 1) return 0;
    return BrowserFormatTime(flags, &value, buffer, capacity);
}

int ReadLocalePicture(bool, uint32_t, char16_t* buffer, int capacity) {
    if (buffer != nullptr && capacity > 0) buffer[0] = 0;
    return 0;
}

}  // namespace horalux::platform

#include "platform/single_locale.h"
