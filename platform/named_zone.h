// Zones by name, for a front end that writes in many zones at once (the
// library): each zone's rules in a record of its own, made once and only read
// after, where platform/zone.h answers for the one local zone of a date tool.
// Native only: platform/zone_native.cpp implements it.
#pragma once

#include <cstdint>

#include "horalux/platform.h"
#include "horalux/types.h"
#include "platform/zone_rules.h"

namespace horalux::platform {

// A zone's rules and, for a zone that keeps one offset (UTC above all), the one
// record of what is in force, which every value then shares.
struct NamedZone {
    zone::ZoneRules rules;
    bool fixed;
    ZoneInForce always;
};

enum class ZoneLoading : uint8_t {
    Loaded,
    NoSuchZone,
    // A zone file with leap seconds (the zones of right/), refused.
    LeapSeconds,
};

// Reads the zone `name`: a zone of the time zone database ("Europe/Paris",
// "UTC"), whose file is read from the folder TZDIR names or else
// /usr/share/zoneinfo, or a POSIX TZ text; nullptr for the process's local
// zone, as the tool takes it from TZ, read as TZ stands now. `zone` is usable
// only when the answer is Loaded.
ZoneLoading LoadNamedZone(const char* name, NamedZone& zone);

// How a local time stands in a zone: the clocks skip it (no occurrence), it
// comes once, or twice when they go back over it.
struct LocalTimeOccurrences {
    int32_t count;        // 0, 1 or 2
    // count 1 or 2: the seconds since 1970 of each occurrence, the earlier first
    // (the same twice for one), and the zone in force at it. count 0: the first
    // instant after the skip twice, and the zones in force before and after it.
    int64_t instants[2];
    ZoneInForce zones[2];
};

void FindLocalTimeOccurrences(const NamedZone& zone, const DateTimeValue& local, LocalTimeOccurrences& found);

// The local time of an instant, as FindLocalTimeAt finds it, with the zone in
// force: the zone's own record for a zone of one offset, else `found` filled
// in. nullptr when the local time falls outside the years 1601 to 9999.
const ZoneInForce* LocalTimeAt(const NamedZone& zone, int64_t seconds, uint16_t millisecond, DateTimeValue& local,
                               ZoneInForce& found);

// FindZoneAtLocalTime and FindLocalTimeAt of platform/zone.h, in `zone`.
const ZoneInForce* FindZoneAtLocalTime(const NamedZone& zone, const DateTimeValue& local, ZoneInForce& found);
bool FindLocalTimeAt(const NamedZone& zone, int64_t seconds, uint16_t millisecond, DateTimeValue& local,
                     ZoneInForce& found);

}  // namespace horalux::platform
