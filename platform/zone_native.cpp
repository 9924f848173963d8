// The local zone of the native tool, read as the C library reads TZ: unset, the
// zone file /etc/localtime; empty, UTC; a file name (":" before it allowed),
// absolute or under TZDIR (/usr/share/zoneinfo by default); failing that, a
// POSIX TZ text; failing that too, UTC under the letters the text begins with.
// A zone file with leap seconds is refused, where the C library reads it: its
// instants count seconds that these rules do not.
// The rules are read once, into one record kept for the life of the process,
// and only read after that: no file, lock or allocation per value.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "calendar/calendar.h"
#include "platform/named_zone.h"
#include "platform/zone.h"
#include "platform/zone_rules.h"

namespace horalux::platform {
namespace {

bool utcAsLocal = false;

enum class ZoneFile { Read, Unreadable, LeapSeconds };

ZoneFile ReadZoneFileAt(const std::string& path, zone::ZoneRules& rules) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ZoneFile::Unreadable;
    // One byte more than a zone file may hold tells a file that is too long.
    // Zones are read only when a zone is made, so the buffer is made then too,
    // and two zones made at once each have their own.
    constexpr size_t Capacity = zone::MaxZoneFileBytes + 1;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[Capacity]);
    if (!buffer) {
        close(fd);
        return ZoneFile::Unreadable;
    }
    uint8_t* const bytes = buffer.get();
    size_t size = 0;
    for (;;) {
        const ssize_t n = read(fd, bytes + size, Capacity - size);
        if (n < 0) {
            close(fd);
            return ZoneFile::Unreadable;
        }
        if (n == 0 || (size += size_t(n)) == Capacity) break;
    }
    close(fd);
    if (zone::CountsLeapSeconds(bytes, size)) return ZoneFile::LeapSeconds;
    return zone::ReadZoneFile(bytes, size, rules) ? ZoneFile::Read : ZoneFile::Unreadable;
}

// The file of a zone named relative to the time zone database: under TZDIR, as
// the C library reads it, else /usr/share/zoneinfo. A program run with more
// privileges than its user's ignores TZDIR, as the C library does.
std::string DatabaseZonePath(const char* name) {
    const char* directory = secure_getenv("TZDIR");
    return std::string(directory != nullptr && *directory != 0 ? directory : "/usr/share/zoneinfo") + "/" + name;
}

// Reads the zone that TZ names into `rules`. A zone file with leap seconds is
// refused: `rules` are then UTC's, and the answer is LeapSeconds.
ZoneLoading LoadLocalZone(zone::ZoneRules& rules) {
    const char* tz = utcAsLocal ? "UTC0" : std::getenv("TZ");
    if (tz == nullptr) {
        const ZoneFile file = ReadZoneFileAt("/etc/localtime", rules);
        if (file == ZoneFile::Read) return ZoneLoading::Loaded;
        zone::MakeFixedZone(rules, 0, "UTC");
        return file == ZoneFile::LeapSeconds ? ZoneLoading::LeapSeconds : ZoneLoading::Loaded;
    }
    if (*tz == 0) {
        zone::MakeFixedZone(rules, 0, "UTC");
        return ZoneLoading::Loaded;
    }
    if (*tz == ':') ++tz;
    const ZoneFile file = ReadZoneFileAt(*tz == '/' ? std::string(tz) : DatabaseZonePath(tz), rules);
    if (file == ZoneFile::LeapSeconds) {
        zone::MakeFixedZone(rules, 0, "UTC");
        return ZoneLoading::LeapSeconds;
    }
    if (file == ZoneFile::Read || zone::ReadPosixZone(tz, rules)) return ZoneLoading::Loaded;
    // What the C library makes of a text it cannot read: UTC, named by the
    // letters it begins with when there are three or more.
    char name[16] = {};
    size_t length = 0;
    while (length < sizeof name - 1 && ((tz[length] >= 'A' && tz[length] <= 'Z') || (tz[length] >= 'a' && tz[length] <= 'z'))) {
        name[length] = tz[length];
        ++length;
    }
    if (length < 3) name[0] = 0;
    zone::MakeFixedZone(rules, 0, name);
    return ZoneLoading::Loaded;
}

void FillZone(const zone::ZoneAt& at, ZoneInForce& zone) {
    zone.state = at.daylight ? ZoneDaylight : ZoneStandard;
    zone.biasSeconds = -at.offset;
    int i = 0;
    for (; i < ZoneNameCapacity - 1 && at.name[i] != 0; ++i) zone.name[i] = char16_t(uint8_t(at.name[i]));
    zone.name[i] = 0;
}

void FinishZone(NamedZone& zone) {
    zone.fixed = zone::IsFixedZone(zone.rules);
    FillZone(zone::FindZoneAt(zone.rules, 0), zone.always);
}

struct LocalZone {
    NamedZone zone;
    ZoneLoading loading;
};

const LocalZone& TheLocalZone() {
    static LocalZone local;
    static const bool loaded = [] {
        local.loading = LoadLocalZone(local.zone.rules);
        FinishZone(local.zone);
        return true;
    }();
    (void)loaded;
    return local;
}

// A zone name of the time zone database: names of letters, digits and "_+-"
// joined by slashes, so that a name cannot reach a file outside the database.
bool IsDatabaseZoneName(const char* name) {
    constexpr size_t MaxZoneName = 255;
    size_t length = 0;
    bool partStart = true;
    for (const char* c = name; *c != 0; ++c, ++length) {
        if (length == MaxZoneName) return false;
        if (*c == '/') {
            if (partStart) return false;
            partStart = true;
            continue;
        }
        const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
                           *c == '_' || *c == '+' || *c == '-';
        if (!plain) return false;
        partStart = false;
    }
    return length > 0 && !partStart;
}

// The local time of an instant at `offset` seconds east of UTC (within a day
// either way), counted as if UTC. An instant within a day of either end of the
// 64-bit range has no local time in the calendar, so the sum stops at that end
// rather than wrap round to the other.
int64_t LocalSeconds(int64_t seconds, int32_t offset) {
    if (offset > 0 && seconds > INT64_MAX - offset) return INT64_MAX;
    if (offset < 0 && seconds < INT64_MIN - offset) return INT64_MIN;
    return seconds + offset;
}

}  // namespace

ZoneLoading LoadNamedZone(const char* name, NamedZone& zone) {
    ZoneLoading loading = ZoneLoading::NoSuchZone;
    if (name == nullptr) {
        // Read again, as TZ says now, for each zone made.
        loading = LoadLocalZone(zone.rules);
    } else {
        const ZoneFile file =
            IsDatabaseZoneName(name) ? ReadZoneFileAt(DatabaseZonePath(name), zone.rules) : ZoneFile::Unreadable;
        if (file == ZoneFile::LeapSeconds) {
            loading = ZoneLoading::LeapSeconds;
        } else if (file == ZoneFile::Read || zone::ReadPosixZone(name, zone.rules)) {
            loading = ZoneLoading::Loaded;
        }
    }
    if (loading == ZoneLoading::Loaded) FinishZone(zone);
    return loading;
}

const ZoneInForce* FindZoneAtLocalTime(const NamedZone& zone, const DateTimeValue& local, ZoneInForce& found) {
    // A zone of one offset has every local time once.
    if (zone.fixed) return &zone.always;
    int64_t instant = 0;
    zone::ZoneAt at{};
    const auto zoneAt = [&zone](int64_t t) { return zone::FindZoneAt(zone.rules, t); };
    if (!zone::ResolveLocalTime(SecondsOfDateTime(local), zoneAt, instant, at)) return nullptr;
    FillZone(at, found);
    return &found;
}

const ZoneInForce* LocalTimeAt(const NamedZone& named, int64_t seconds, uint16_t millisecond, DateTimeValue& local,
                               ZoneInForce& found) {
    if (named.fixed) {
        if (DateTimeFromSeconds(LocalSeconds(seconds, -named.always.biasSeconds), local) != 0) return nullptr;
        local.millisecond = millisecond;
        return &named.always;
    }
    return FindLocalTimeAt(named, seconds, millisecond, local, found) ? &found : nullptr;
}

void FindLocalTimeOccurrences(const NamedZone& zone, const DateTimeValue& local, LocalTimeOccurrences& found) {
    const int64_t wall = SecondsOfDateTime(local);
    if (zone.fixed) {
        found.count = 1;
        found.instants[0] = found.instants[1] = wall + zone.always.biasSeconds;
        found.zones[0] = found.zones[1] = zone.always;
        return;
    }
    zone::ZoneAt at[2] = {};
    const auto zoneAt = [&zone](int64_t t) { return zone::FindZoneAt(zone.rules, t); };
    found.count = zone::FindOccurrences(wall, zoneAt, found.instants, at);
    if (found.count == 1) {
        found.instants[1] = found.instants[0];
        at[1] = at[0];
    }
    FillZone(at[0], found.zones[0]);
    FillZone(at[1], found.zones[1]);
}

bool FindLocalTimeAt(const NamedZone& named, int64_t seconds, uint16_t millisecond, DateTimeValue& local,
                     ZoneInForce& zone) {
    // A zone of one offset (UTC above all) has one record for every instant.
    if (named.fixed) {
        if (DateTimeFromSeconds(LocalSeconds(seconds, -named.always.biasSeconds), local) != 0) return false;
        local.millisecond = millisecond;
        zone = named.always;
        return true;
    }
    const zone::ZoneAt at = zone::FindZoneAt(named.rules, seconds);
    if (DateTimeFromSeconds(LocalSeconds(seconds, at.offset), local) != 0) return false;
    local.millisecond = millisecond;
    FillZone(at, zone);
    return true;
}

void TakeUtcAsLocalZone() { utcAsLocal = true; }

bool LocalZoneCountsLeapSeconds() { return TheLocalZone().loading == ZoneLoading::LeapSeconds; }

const ZoneInForce* FindZoneAtLocalTime(const DateTimeValue& local, ZoneInForce& found) {
    return FindZoneAtLocalTime(TheLocalZone().zone, local, found);
}

bool FindLocalTimeAt(int64_t seconds, uint16_t millisecond, DateTimeValue& local, ZoneInForce& zone) {
    return FindLocalTimeAt(TheLocalZone().zone, seconds, millisecond, local, zone);
}

}  // namespace horalux::platform
