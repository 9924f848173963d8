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

// FindZoneAtLocalTime and FindLocalTimeAt of platform/zone.h, in `zone`.
const ZoneInForce* FindZoneAtLocalTime(const NamedZone& zone, const DateTimeValue& local, ZoneInForce& found);
bool FindLocalTimeAt(const NamedZone& zone, int64_t seconds, uint16_t millisecond, DateTimeValue& local,
                     ZoneInForce& found);

}  // namespace horalux::platform
