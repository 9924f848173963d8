// The local zone of the native tool, read as the C library reads TZ: unset, the
// zone file /etc/localtime; empty, UTC; a file name (":" before it allowed),
// absolute or under TZDIR (/usr/share/zoneinfo by default); failing that, a
// POSIX TZ text; failing that too, UTC under the letters the text begins with.
// The rules are read once, into one record kept for the life of the process,
// and only read after that: no file, lock or allocation per value.
#include <fcntl.h>
#include <unistd.h>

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

bool ReadZoneFileAt(const std::string& path, zone::ZoneRules& rules) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // One byte more than a zone file may hold tells a file that is too long.
    // Zones are read only when a zone is made, so the buffer is made then too,
    // and two zones made at once each have their own.
    constexpr size_t Capacity = zone::MaxZoneFileBytes + 1;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[Capacity]);
    if (!buffer) {
        close(fd);
        return false;
    }
    uint8_t* const bytes = buffer.get();
    size_t size = 0;
    for (;;) {
        const ssize_t n = read(fd, bytes + size, Capacity - size);
        if (n < 0) {
            close(fd);
            return false;
        }
        if (n == 0 || (size += size_t(n)) == Capacity) break;
    }
    close(fd);
    return zone::ReadZoneFile(bytes, size, rules);
}

void LoadLocalZone(zone::ZoneRules& rules) {
    const char* tz = utcAsLocal ? "UTC0" : std::getenv("TZ");
    if (tz == nullptr) {
        if (!ReadZoneFileAt("/etc/localtime", rules)) zone::MakeFixedZone(rules, 0, "UTC");
        return;
    }
    if (*tz == 0) {
        zone::MakeFixedZone(rules, 0, "UTC");
        return;
    }
    if (*tz == ':') ++tz;
    std::string path = tz;
    if (*tz != '/') {
        const char* directory = std::getenv("TZDIR");
        path = std::string(directory != nullptr && *directory != 0 ? directory : "/usr/share/zoneinfo") + "/" + tz;
    }
    if (ReadZoneFileAt(path, rules) || zone::ReadPosixZone(tz, rules)) return;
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

const NamedZone& TheLocalZone() {
    static NamedZone local;
    static const bool loaded = [] {
        LoadLocalZone(local.rules);
        FinishZone(local);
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

}  // namespace

bool LoadNamedZone(const char* name, NamedZone& zone) {
    if (name == nullptr) {
        // Read again, as TZ says now, for each zone made.
        LoadLocalZone(zone.rules);
        FinishZone(zone);
        return true;
    }
    const bool loaded =
        (IsDatabaseZoneName(name) && ReadZoneFileAt(std::string("/usr/share/zoneinfo/") + name, zone.rules)) ||
        zone::ReadPosixZone(name, zone.rules);
    if (loaded) FinishZone(zone);
    return loaded;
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
        if (DateTimeFromSeconds(seconds - named.always.biasSeconds, local) != 0) return false;
        local.millisecond = millisecond;
        zone = named.always;
        return true;
    }
    const zone::ZoneAt at = zone::FindZoneAt(named.rules, seconds);
    if (DateTimeFromSeconds(seconds + at.offset, local) != 0) return false;
    local.millisecond = millisecond;
    FillZone(at, zone);
    return true;
}

void TakeUtcAsLocalZone() { utcAsLocal = true; }

const ZoneInForce* FindZoneAtLocalTime(const DateTimeValue& local, ZoneInForce& found) {
    return FindZoneAtLocalTime(TheLocalZone(), local, found);
}

bool FindLocalTimeAt(int64_t seconds, uint16_t millisecond, DateTimeValue& local, ZoneInForce& zone) {
    return FindLocalTimeAt(TheLocalZone(), seconds, millisecond, local, zone);
}

}  // namespace horalux::platform
