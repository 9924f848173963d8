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
#include <string>

#include "calendar/calendar.h"
#include "platform/zone.h"
#include "platform/zone_rules.h"

namespace horalux::platform {
namespace {

bool utcAsLocal = false;

bool ReadZoneFileAt(const std::string& path, zone::ZoneRules& rules) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // One byte more than a zone file may hold tells a file that is too long.
    static uint8_t bytes[zone::MaxZoneFileBytes + 1];
    size_t size = 0;
    for (;;) {
        const ssize_t n = read(fd, bytes + size, sizeof bytes - size);
        if (n < 0) {
            close(fd);
            return false;
        }
        if (n == 0 || (size += size_t(n)) == sizeof bytes) break;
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

// The local zone's rules and, for a zone that keeps one offset (UTC above all),
// the one record of what is in force, which every value then shares.
struct LocalZone {
    zone::ZoneRules rules;
    bool fixed;
    ZoneInForce always;
};

const LocalZone& TheLocalZone() {
    static LocalZone local;
    static const bool loaded = [] {
        LoadLocalZone(local.rules);
        local.fixed = zone::IsFixedZone(local.rules);
        FillZone(zone::FindZoneAt(local.rules, 0), local.always);
        return true;
    }();
    (void)loaded;
    return local;
}

}  // namespace

void TakeUtcAsLocalZone() { utcAsLocal = true; }

const ZoneInForce* FindZoneAtLocalTime(const DateTimeValue& local, ZoneInForce& found) {
    const LocalZone& zone = TheLocalZone();
    // A zone of one offset has every local time once.
    if (zone.fixed) return &zone.always;
    int64_t instant = 0;
    zone::ZoneAt at{};
    const auto zoneAt = [&zone](int64_t t) { return zone::FindZoneAt(zone.rules, t); };
    if (!zone::ResolveLocalTime(SecondsOfDateTime(local), zoneAt, instant, at)) return nullptr;
    FillZone(at, found);
    return &found;
}

bool FindLocalTimeAt(int64_t seconds, uint16_t millisecond, DateTimeValue& local, ZoneInForce& zone) {
    const zone::ZoneAt at = zone::FindZoneAt(TheLocalZone().rules, seconds);
    if (DateTimeFromSeconds(seconds + at.offset, local) != 0) return false;
    local.millisecond = millisecond;
    FillZone(at, zone);
    return true;
}

}  // namespace horalux::platform
