// Fuzz target for the zone rules: a zone file, or a POSIX TZ text, read into the
// rules and asked for the zone in force at instants across the calendar and for
// the instants of local times.
//
// Input: bytes. When they begin with "TZif" they are a zone file, in an
// allocation of exactly their size; otherwise a TZ text, with a NUL after it.
// Whatever is read must answer with an offset within a day and a name that ends
// within the rules' names.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/zone_rules.h"

namespace {

namespace zone = horalux::zone;

void Fail(const char* what) {
    std::fprintf(stderr, "zone fuzzer: %s\n", what);
    std::abort();
}

void Ask(const zone::ZoneRules& rules) {
    constexpr int64_t Instants[] = {-11644473600, -2208988800, -1, 0, 1709643909, 4102444800, 253402300799};
    for (int64_t t : Instants) {
        const zone::ZoneAt at = zone::FindZoneAt(rules, t);
        if (at.offset < -25 * 3600 || at.offset > 25 * 3600) Fail("an offset beyond a day");
        if (at.name < rules.names || at.name >= rules.names + rules.nameBytes) Fail("a name outside the names");
        if (std::memchr(at.name, 0, size_t(rules.names + rules.nameBytes - at.name)) == nullptr) {
            Fail("a name without its end");
        }
        int64_t instant = 0;
        zone::ZoneAt found{};
        const auto zoneAt = [&rules](int64_t u) { return zone::FindZoneAt(rules, u); };
        if (zone::ResolveLocalTime(t, zoneAt, instant, found) &&
            (instant + found.offset != t || zone::FindZoneAt(rules, instant).offset != found.offset)) {
            Fail("an instant whose local time is not the one asked");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static zone::ZoneRules rules;
    if (size >= 4 && std::memcmp(data, "TZif", 4) == 0) {
        const bool leap = zone::CountsLeapSeconds(data, size);
        if (zone::ReadZoneFile(data, size, rules)) {
            if (leap) Fail("a zone file with leap seconds read");
            Ask(rules);
        }
        return 0;
    }
    std::unique_ptr<char[]> text(new char[size + 1]);
    std::memcpy(text.get(), data, size);
    text[size] = 0;
    if (zone::ReadPosixZone(text.get(), rules)) Ask(rules);
    return 0;
}
