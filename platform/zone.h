// The local zone of a date tool, which writes each value in the zone in force at
// that value: natively the zone that TZ names (or /etc/localtime), read from the
// time zone database as the C library reads it; on Windows the system's zone
// with its rules for each year. platform/zone_native.cpp and
// platform/zone_windows.cpp implement it. The zone is read on first use and
// kept for the life of the process; the plug-in never uses any of this.
#pragma once

#include <cstdint>

#include "horalux/platform.h"
#include "horalux/types.h"

namespace horalux::platform {

// Makes UTC the local zone, as TZ=UTC0 does; called before any other function
// here, or never.
void TakeUtcAsLocalZone();

// Whether the local zone is a zone file with leap seconds (a zone of right/),
// whose instants count seconds that no date here has. Its rules are then UTC's:
// a date tool refuses to write in it rather than misplace every value by the
// leap seconds so far.
bool LocalZoneCountsLeapSeconds();

// Why a zone is refused, in the words of every face.
constexpr char16_t LeapSecondZoneMessage[] = u"the time zone has leap seconds, which are not supported";

// The zone in force at the local time `local`: `found`, filled in, or a record
// of the platform's own for a zone that keeps one offset. nullptr when the local
// zone skips that time (the hour lost when the clocks go forward); a time that
// occurs twice is resolved as the C library's mktime resolves it.
const ZoneInForce* FindZoneAtLocalTime(const DateTimeValue& local, ZoneInForce& found);

// The local time of an instant, `seconds` since 1970 (and `millisecond`), with
// the zone in force at it. False when the local time falls outside the years
// 1601 to 9999.
bool FindLocalTimeAt(int64_t seconds, uint16_t millisecond, DateTimeValue& local, ZoneInForce& zone);

}  // namespace horalux::platform
