// The local zone of the Windows tool: the system's zone, with the rules Windows
// keeps for each year (GetTimeZoneInformationForYear), so that a value of 2006
// is written with the rules of 2006. A year's rules are asked of Windows once
// and kept; where Windows has none for the zone, its present rules serve.
#include <windows.h>

#include <cstring>

#include "calendar/calendar.h"
#include "platform/zone.h"
#include "platform/zone_rules.h"

namespace horalux::platform {
namespace {

bool utcAsLocal = false;

// A year's rules as the tool uses them: standard and daylight offsets east of
// UTC, the dates of the changes, and the two names.
struct YearRules {
    int64_t year;  // 0: not read yet
    zone::PosixRule rule;
    char16_t standardName[ZoneNameCapacity];
    char16_t daylightName[ZoneNameCapacity];
};

// The date of a change as Windows states it: in a year's rules, weekday
// wDayOfWeek of week wDay (5 the last) of month wMonth; with a year, a date.
zone::RuleDate RuleDateOf(const SYSTEMTIME& when) {
    // A change at the end of a day is written 23:59:59.999.
    const int32_t time = when.wHour * 3600 + when.wMinute * 60 + when.wSecond + (when.wMilliseconds >= 500 ? 1 : 0);
    if (when.wYear == 0) {
        return {zone::RuleDay::MonthWeekDay, 0, uint8_t(when.wMonth), uint8_t(when.wDay < 1 ? 1 : when.wDay > 5 ? 5 : when.wDay),
                uint8_t(when.wDayOfWeek % 7), time};
    }
    DateTimeValue date{};
    date.year = when.wYear;
    date.month = when.wMonth;
    date.day = when.wDay;
    return {zone::RuleDay::DayOfYear, uint16_t(DayOfYear(date) - 1), 0, 0, 0, time};
}

void ReadYearRules(int64_t year, YearRules& rules) {
    static DYNAMIC_TIME_ZONE_INFORMATION dynamic;
    static const bool dynamicRead = (GetDynamicTimeZoneInformation(&dynamic) != TIME_ZONE_ID_INVALID);
    TIME_ZONE_INFORMATION info;
    std::memset(&info, 0, sizeof info);
    const USHORT asked = USHORT(year < 1601 ? 1601 : year > 9999 ? 9999 : year);
    if (!dynamicRead || !GetTimeZoneInformationForYear(asked, &dynamic, &info)) {
        std::memset(&info, 0, sizeof info);
        GetTimeZoneInformation(&info);
    }
    rules.year = year;
    zone::PosixRule& rule = rules.rule;
    rule.standard = {int32_t(-(info.Bias + info.StandardBias) * 60), false, 0};
    rule.daylight = {int32_t(-(info.Bias + info.DaylightBias) * 60), true, 0};
    rule.hasDaylight = info.DaylightDate.wMonth != 0 && info.StandardDate.wMonth != 0;
    if (rule.hasDaylight) {
        rule.start = RuleDateOf(info.DaylightDate);
        rule.end = RuleDateOf(info.StandardDate);
    }
    static_assert(sizeof info.StandardName == sizeof rules.standardName, "zone names are 32 units");
    std::memcpy(rules.standardName, info.StandardName, sizeof rules.standardName);
    std::memcpy(rules.daylightName, info.DaylightName, sizeof rules.daylightName);
    rules.standardName[ZoneNameCapacity - 1] = 0;
    rules.daylightName[ZoneNameCapacity - 1] = 0;
}

// The rules of a year, read once; the tool's values mostly fall in a few years.
const YearRules& RulesOfYear(int64_t year) {
    static YearRules cache[64];
    YearRules& entry = cache[uint64_t(year) % 64];
    if (entry.year != year) ReadYearRules(year, entry);
    return entry;
}

// What is in force at an instant: its offset east of UTC, daylight state and name.
struct WindowsZoneAt {
    int32_t offset;
    bool daylight;
    const char16_t* name;
};

// What is in force at an instant, by the rules of the year it falls in by the
// local standard time.
WindowsZoneAt FindZone(int64_t instant) {
    if (utcAsLocal) return {0, false, u"UTC"};
    const YearRules& guess = RulesOfYear(zone::YearOfSeconds(instant));
    const YearRules& rules = RulesOfYear(zone::YearOfSeconds(instant + guess.rule.standard.offset));
    const bool daylight = zone::DaylightUnderRule(rules.rule, instant);
    return daylight ? WindowsZoneAt{rules.rule.daylight.offset, true, rules.daylightName}
                    : WindowsZoneAt{rules.rule.standard.offset, false, rules.standardName};
}

void FillZone(const WindowsZoneAt& at, ZoneInForce& zone) {
    zone.state = at.daylight ? ZoneDaylight : ZoneStandard;
    zone.biasSeconds = -at.offset;
    int i = 0;
    for (; i < ZoneNameCapacity - 1 && at.name[i] != 0; ++i) zone.name[i] = at.name[i];
    zone.name[i] = 0;
}

}  // namespace

void TakeUtcAsLocalZone() { utcAsLocal = true; }

// The system's zone is a set of yearly rules, which know no leap seconds.
bool LocalZoneCountsLeapSeconds() { return false; }

const ZoneInForce* FindZoneAtLocalTime(const DateTimeValue& local, ZoneInForce& found) {
    int64_t instant = 0;
    WindowsZoneAt at{0, false, nullptr};
    if (!zone::ResolveLocalTime(SecondsOfDateTime(local), FindZone, instant, at)) return nullptr;
    FillZone(at, found);
    return &found;
}

bool FindLocalTimeAt(int64_t seconds, uint16_t millisecond, DateTimeValue& local, ZoneInForce& zone) {
    FillZone(FindZone(seconds), zone);
    if (DateTimeFromSeconds(seconds - zone.biasSeconds, local) != 0) return false;
    local.millisecond = millisecond;
    return true;
}

}  // namespace horalux::platform
