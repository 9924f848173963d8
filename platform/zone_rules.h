// The rules of a time zone as the time zone database writes them: a zone file
// (TZif: the offsets in force between its transitions, and a rule for the years
// after the last one) or a POSIX TZ text ("CET-1CEST,M3.5.0,M10.5.0/3"), and
// the questions a date tool asks of them: the offset, daylight state and name in
// force at an instant, and the instant of a local time. Nothing here touches the
// operating system: the platform hands over the bytes of a file or the text of
// TZ, and the rules live in one fixed-size record, made once and only read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace horalux::zone {

// Capacities of a zone's rules. The largest zone of the database has about 300
// transitions and a few dozen types and bytes of names; a file beyond these is
// refused rather than read in part.
constexpr int32_t MaxTransitions = 2000;
constexpr int32_t MaxZoneTypes = 256;
constexpr int32_t MaxNameBytes = 512;       // the zone's abbreviations, each with its NUL
constexpr size_t MaxZoneFileBytes = 1 << 16;

// One local time type: the offset east of UTC in seconds, daylight saving or not,
// and where its abbreviation begins among the zone's names.
struct ZoneType {
    int32_t offset;
    bool daylight;
    uint16_t name;
};

// A day of the year in a POSIX rule: "Jn" (1 to 365, 29 February never counted),
// "n" (0 to 365, counted), or "Mm.w.d" (weekday d of week w of month m, week 5
// being the last), and the local time of day of the change, in seconds (-167 to
// 167 hours).
enum class RuleDay : uint8_t { Julian, DayOfYear, MonthWeekDay };

struct RuleDate {
    RuleDay kind;
    uint16_t day;    // Julian: 1 to 365; DayOfYear: 0 to 365
    uint8_t month;   // MonthWeekDay: 1 to 12
    uint8_t week;    // 1 to 5
    uint8_t weekday; // 0 = Sunday to 6
    int32_t time;
};

// The rule of a POSIX TZ text: standard time, and daylight saving time between
// `start` (in standard local time) and `end` (in daylight local time) of each
// year when `hasDaylight`.
struct PosixRule {
    ZoneType standard;
    ZoneType daylight;
    bool hasDaylight;
    RuleDate start;
    RuleDate end;
};

struct ZoneRules {
    int32_t transitionCount;
    int64_t transitions[MaxTransitions];        // seconds since 1970, ascending
    uint8_t transitionTypes[MaxTransitions];    // the type in force from each on
    int32_t typeCount;                          // at least 1
    ZoneType types[MaxZoneTypes];               // types[0] holds before the first transition
    bool hasRule;                               // the rule after the last transition
    PosixRule rule;
    int32_t nameBytes;
    char names[MaxNameBytes];                   // NUL-terminated abbreviations
};

// What is in force at an instant.
struct ZoneAt {
    int32_t offset;        // seconds east of UTC
    bool daylight;
    const char* name;      // within the rules' names
};

// Makes rules of UTC, named `name` (at most 15 bytes; "UTC" when nullptr).
void MakeFixedZone(ZoneRules& rules, int32_t offset, const char* name);

// Reads the bytes of a zone file. False when they are not a zone file these
// rules can hold whole, or one with leap seconds; `rules` is then unusable.
bool ReadZoneFile(const uint8_t* bytes, size_t size, ZoneRules& rules);

// Whether the bytes are a zone file with leap second records (the zones of
// right/), whose instants count the leap seconds since 1972. ReadZoneFile
// refuses such a file: these rules count every day as 86400 seconds, and a
// date has no second 60.
bool CountsLeapSeconds(const uint8_t* bytes, size_t size);

// Reads a POSIX TZ text, "std offset [dst [offset] [,start[/time],end[/time]]]",
// names plain (three letters or more) or in angle brackets. A daylight name
// without dates takes the United States' rule of today, as the C library does
// where the database's default rule is New York's. False when the text is not
// one; `rules` is then unusable.
bool ReadPosixZone(const char* text, ZoneRules& rules);

// What is in force at `instant`, seconds since 1970.
ZoneAt FindZoneAt(const ZoneRules& rules, int64_t instant);

// Whether daylight saving time is in force at `instant` under a yearly rule
// (never when the rule has none).
bool DaylightUnderRule(const PosixRule& rule, int64_t instant);

// The instant whose local time is `local` (a wall time counted in seconds as if
// it were UTC), found as the C library's mktime finds it with the daylight flag
// unknown: from the guess that the offset is 0, each probe moves the guess by
// the difference between the local time wanted and the local time of the guess,
// and the first instant whose local time is the one wanted is taken. A local
// time that occurs twice is thus resolved as GNU date resolves it. A local time
// that a change of offset skips has no such instant: the probes swing between
// the two sides, and the answer is false. `zoneAt(t)` gives what is in force at
// t, with its offset east of UTC in `offset`; `at` is what is in force at the
// instant found.
template <typename ZoneAtInstant, typename At>
bool ResolveLocalTime(int64_t local, const ZoneAtInstant& zoneAt, int64_t& instant, At& at) {
    constexpr int Probes = 6;
    int64_t t = local;
    for (int probe = 0; probe < Probes; ++probe) {
        at = zoneAt(t);
        const int64_t seen = t + at.offset;
        if (seen == local) {
            instant = t;
            return true;
        }
        t += local - seen;
    }
    return false;
}

// The instants whose local time is `local`: none where a change of offset skips
// it, one, or two where the clocks go back over it, the earlier first. Each
// offset in force a day around it is tried as the offset of an occurrence;
// where there is none, `instants[0]` is the first instant after the skip, found
// between the two offsets by halving, and `at[0]` and `at[1]` are what is in
// force before and after it. Returns the number of occurrences.
template <typename ZoneAtInstant, typename At>
int FindOccurrences(int64_t local, const ZoneAtInstant& zoneAt, int64_t (&instants)[2], At (&at)[2]) {
    constexpr int64_t Day = 86400;
    // The offsets of the day before and the day after, and those in force at the
    // instants they would give: on either side of one change, both offsets.
    const int32_t before = zoneAt(local - Day).offset;
    const int32_t after = zoneAt(local + Day).offset;
    const int32_t tried[4] = {before, after, zoneAt(local - before).offset, zoneAt(local - after).offset};
    int count = 0;
    for (int i = 0; i < 4; ++i) {
        const int64_t t = local - tried[i];
        bool seen = false;
        for (int j = 0; j < count; ++j) seen = seen || instants[j] == t;
        if (seen) continue;
        const At found = zoneAt(t);
        if (found.offset != tried[i]) continue;
        if (count == 2) {
            // A third occurrence (two changes within the day): keep the first and
            // the last.
            if (t < instants[0]) {
                instants[0] = t;
                at[0] = found;
            } else if (t > instants[1]) {
                instants[1] = t;
                at[1] = found;
            }
            continue;
        }
        instants[count] = t;
        at[count] = found;
        ++count;
    }
    if (count == 2 && instants[1] < instants[0]) {
        const int64_t t = instants[0];
        instants[0] = instants[1];
        instants[1] = t;
        const At a = at[0];
        at[0] = at[1];
        at[1] = a;
    }
    if (count > 0) return count;
    // Skipped: the change lies in (local - high, local - low], where the offset
    // goes from low to high.
    int32_t low = tried[0];
    int32_t high = tried[0];
    for (const int32_t offset : tried) {
        low = offset < low ? offset : low;
        high = offset > high ? offset : high;
    }
    int64_t first = local - high;  // before the change
    int64_t last = local - low;    // after it
    const int32_t early = zoneAt(first).offset;
    while (last - first > 1) {
        const int64_t middle = first + (last - first) / 2;
        if (zoneAt(middle).offset == early) {
            first = middle;
        } else {
            last = middle;
        }
    }
    instants[0] = last;
    instants[1] = last;
    at[0] = zoneAt(first);
    at[1] = zoneAt(last);
    return 0;
}

// Whether the rules keep one offset for ever, and then that offset's zone.
inline bool IsFixedZone(const ZoneRules& rules) {
    return rules.transitionCount == 0 && (!rules.hasRule || !rules.rule.hasDaylight);
}

// Seconds since 1970 of 00:00 on 1 January of `year` (any year of the 64-bit
// range the rules meet: -1,000,000 to 1,000,000), and the year of an instant.
int64_t NewYearSeconds(int64_t year);
int64_t YearOfSeconds(int64_t seconds);

}  // namespace horalux::zone
