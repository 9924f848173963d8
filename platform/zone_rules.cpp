// Zone files and POSIX TZ texts read into fixed-size rules, and the offset in
// force at an instant.
#include "platform/zone_rules.h"

#include <cstdint>
#include <cstring>

namespace horalux::zone {
namespace {

constexpr int64_t SecondsPerDay = 86400;
constexpr int32_t MaxPosixNameBytes = 31;
// The hours of a rule's time of day, which the database's own texts may take to
// 167 (a week less an hour), and of a zone's offset, which stays within a day.
constexpr int32_t MaxRuleHours = 167;
constexpr int32_t MaxOffsetHours = 24;
constexpr int32_t MaxOffset = MaxOffsetHours * 3600 + 59 * 60 + 59;

// Days since 1970-01-01 of a proleptic Gregorian date, for any year of the
// 64-bit range used here; the month is 1 to 12.
constexpr int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;                                        // [0, 399]
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;  // [0, 365]
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;  // [0, 146096]
    return era * 146097 + dayOfEra - 719468;
}
static_assert(DaysFromCivil(1970, 1, 1) == 0 && DaysFromCivil(2000, 3, 1) == 11017 &&
                  DaysFromCivil(1601, 1, 1) == -134774 && DaysFromCivil(1969, 12, 31) == -1,
              "days from the civil calendar at known anchors");

// Division and remainder rounded towards minus infinity, for b > 0 and any a:
// the remainder is not a - FloorDivide(a, b) * b, whose product lies outside the
// 64-bit range for the least a.
constexpr int64_t FloorDivide(int64_t a, int64_t b) { return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0); }
constexpr int64_t FloorModulo(int64_t a, int64_t b) { return a % b < 0 ? a % b + b : a % b; }
static_assert(FloorModulo(INT64_MIN, SecondsPerDay) == 30592 && FloorDivide(INT64_MIN, SecondsPerDay) == -106751991167301,
              "the least instant falls in a day whose start the range cannot hold");

// The year of a day counted from 1970, by Hinnant's civil_from_days, the year
// only. The days of the 64-bit range of seconds, a few more or less, are far
// from overflow here.
int64_t YearOfDays(int64_t daysSince1970) {
    const int64_t days = daysSince1970 + 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;                                              // [0, 146096]
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;  // [0, 399]
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);  // [0, 365]
    const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;                                    // [0, 11], 0 = March
    return yearOfEra + era * 400 + (shiftedMonth >= 10 ? 1 : 0);
}

constexpr bool IsLeap(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

constexpr int32_t MonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Big-endian numbers of a zone file, read from a cursor that refuses to pass
// its end.
struct Cursor {
    const uint8_t* p;
    size_t left;

    bool Take(size_t count, const uint8_t*& start) {
        if (count > left) return false;
        start = p;
        p += count;
        left -= count;
        return true;
    }
};

uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

int64_t BigEndian64(const uint8_t* p) {
    return int64_t(uint64_t(BigEndian32(p)) << 32 | uint64_t(BigEndian32(p + 4)));
}

// The six counts of a zone file's header, in their order.
struct Counts {
    uint32_t utcFlags, standardFlags, leaps, transitions, types, nameBytes;
};

bool ReadHeader(Cursor& in, char& version, Counts& counts) {
    const uint8_t* header = nullptr;
    if (!in.Take(44, header) || std::memcmp(header, "TZif", 4) != 0) return false;
    version = char(header[4]);
    const uint8_t* c = header + 20;
    counts = {BigEndian32(c), BigEndian32(c + 4), BigEndian32(c + 8), BigEndian32(c + 12), BigEndian32(c + 16),
              BigEndian32(c + 20)};
    return true;
}

// The bytes of the data block that follows a header, with times of `timeBytes`.
bool BlockBytes(const Counts& c, uint64_t timeBytes, uint64_t& bytes) {
    if (c.transitions > MaxZoneFileBytes || c.types > MaxZoneFileBytes || c.nameBytes > MaxZoneFileBytes ||
        c.leaps > MaxZoneFileBytes || c.utcFlags > MaxZoneFileBytes || c.standardFlags > MaxZoneFileBytes) {
        return false;
    }
    bytes = uint64_t(c.transitions) * (timeBytes + 1) + uint64_t(c.types) * 6 + c.nameBytes +
            uint64_t(c.leaps) * (timeBytes + 4) + c.standardFlags + c.utcFlags;
    return true;
}

// Appends a name of `length` bytes and its NUL to the rules' names; false when
// there is no room.
bool AddName(ZoneRules& rules, const char* name, size_t length, uint16_t& index) {
    if (length > size_t(MaxNameBytes) || rules.nameBytes + int32_t(length) + 1 > MaxNameBytes) return false;
    index = uint16_t(rules.nameBytes);
    std::memcpy(rules.names + rules.nameBytes, name, length);
    rules.nameBytes += int32_t(length);
    rules.names[rules.nameBytes++] = 0;
    return true;
}

// The readers of a POSIX TZ text. Each moves `p` past what it accepts.

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// A name: three letters or more, or "<...>" of letters, digits, '+' and '-'.
bool ReadPosixName(const char*& p, const char*& name, size_t& length) {
    if (*p == '<') {
        const char* q = p + 1;
        while (IsAsciiLetter(*q) || IsAsciiDigit(*q) || *q == '+' || *q == '-') ++q;
        if (*q != '>' || q - (p + 1) < 3 || q - (p + 1) > MaxPosixNameBytes) return false;
        name = p + 1;
        length = size_t(q - name);
        p = q + 1;
        return true;
    }
    const char* q = p;
    while (IsAsciiLetter(*q)) ++q;
    if (q - p < 3 || q - p > MaxPosixNameBytes) return false;
    name = p;
    length = size_t(q - p);
    p = q;
    return true;
}

// "[+-]hh[:mm[:ss]]" in seconds, the hours at most `maxHours`.
bool ReadPosixTime(const char*& p, int32_t maxHours, int32_t& seconds) {
    int32_t sign = 1;
    if (*p == '+' || *p == '-') sign = *p++ == '-' ? -1 : 1;
    int32_t parts[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (*p != ':') break;
            ++p;
        }
        if (!IsAsciiDigit(*p)) return false;
        int32_t value = 0;
        for (int digits = 0; IsAsciiDigit(*p); ++digits) {
            if (digits == 3) return false;
            value = value * 10 + (*p++ - '0');
        }
        if (i > 0 && value > 59) return false;
        parts[i] = value;
    }
    if (parts[0] > maxHours) return false;
    seconds = sign * (parts[0] * 3600 + parts[1] * 60 + parts[2]);
    return true;
}

bool ReadPosixNumber(const char*& p, int32_t low, int32_t high, int32_t& value) {
    if (!IsAsciiDigit(*p)) return false;
    value = 0;
    while (IsAsciiDigit(*p)) {
        value = value * 10 + (*p++ - '0');
        if (value > high) return false;
    }
    return value >= low;
}

// "Jn", "n" or "Mm.w.d", and an optional "/time" (02:00 when absent).
bool ReadRuleDate(const char*& p, RuleDate& date) {
    int32_t a = 0, b = 0, c = 0;
    if (*p == 'J') {
        ++p;
        if (!ReadPosixNumber(p, 1, 365, a)) return false;
        date = {RuleDay::Julian, uint16_t(a), 0, 0, 0, 7200};
    } else if (*p == 'M') {
        ++p;
        if (!ReadPosixNumber(p, 1, 12, a) || *p++ != '.' || !ReadPosixNumber(p, 1, 5, b) || *p++ != '.' ||
            !ReadPosixNumber(p, 0, 6, c)) {
            return false;
        }
        date = {RuleDay::MonthWeekDay, 0, uint8_t(a), uint8_t(b), uint8_t(c), 7200};
    } else {
        if (!ReadPosixNumber(p, 0, 365, a)) return false;
        date = {RuleDay::DayOfYear, uint16_t(a), 0, 0, 0, 7200};
    }
    if (*p == '/') {
        ++p;
        return ReadPosixTime(p, MaxRuleHours, date.time);
    }
    return true;
}

// The day of the year, 0-based, of a rule's date in `year`.
int64_t RuleDayOfYear(const RuleDate& date, int64_t year) {
    switch (date.kind) {
        case RuleDay::Julian: return date.day - 1 + ((IsLeap(year) && date.day >= 60) ? 1 : 0);
        case RuleDay::DayOfYear: return date.day;
        case RuleDay::MonthWeekDay: break;
    }
    const int64_t first = DaysFromCivil(year, date.month, 1);
    const int64_t firstWeekday = FloorModulo(first + 4, 7);  // [0, 6], 0 = Sunday; 1970-01-01 was a Thursday
    int64_t day = (date.weekday - firstWeekday + 7) % 7 + 7 * (date.week - 1);
    const int32_t length = MonthLengths[date.month - 1] + ((date.month == 2 && IsLeap(year)) ? 1 : 0);
    while (day >= length) day -= 7;  // week 5 is the last
    return first + day - DaysFromCivil(year, 1, 1);
}

// The local time of a rule's change in `year`, in seconds from 00:00 on 1
// January of that year: [-167 hours, 366 days + 167 hours].
int64_t RuleSecondsOfYear(const RuleDate& date, int64_t year) {
    return RuleDayOfYear(date, year) * SecondsPerDay + date.time;
}

ZoneAt TypeAt(const ZoneRules& rules, const ZoneType& type) {
    return {type.offset, type.daylight, rules.names + type.name};
}

ZoneAt RuleAt(const ZoneRules& rules, int64_t instant) {
    const PosixRule& rule = rules.rule;
    return TypeAt(rules, DaylightUnderRule(rule, instant) ? rule.daylight : rule.standard);
}

bool ReadRule(const char* text, ZoneRules& rules, PosixRule& rule) {
    const char* p = text;
    const char* name = nullptr;
    size_t length = 0;
    int32_t west = 0;
    if (!ReadPosixName(p, name, length) || !ReadPosixTime(p, MaxOffsetHours, west) ||
        !AddName(rules, name, length, rule.standard.name)) {
        return false;
    }
    rule.standard.offset = -west;
    rule.standard.daylight = false;
    rule.hasDaylight = false;
    if (*p == 0) return true;
    if (!ReadPosixName(p, name, length) || !AddName(rules, name, length, rule.daylight.name)) return false;
    rule.hasDaylight = true;
    rule.daylight.daylight = true;
    rule.daylight.offset = rule.standard.offset + 3600;
    if (*p != ',' && *p != 0) {
        if (!ReadPosixTime(p, MaxOffsetHours, west)) return false;
        rule.daylight.offset = -west;
    }
    if (*p == 0) {
        // No dates: the United States' rule.
        rule.start = {RuleDay::MonthWeekDay, 0, 3, 2, 0, 7200};
        rule.end = {RuleDay::MonthWeekDay, 0, 11, 1, 0, 7200};
        return true;
    }
    if (*p++ != ',' || !ReadRuleDate(p, rule.start) || *p++ != ',' || !ReadRuleDate(p, rule.end)) return false;
    return *p == 0;
}

}  // namespace

int64_t NewYearSeconds(int64_t year) { return DaysFromCivil(year, 1, 1) * SecondsPerDay; }

int64_t YearOfSeconds(int64_t seconds) { return YearOfDays(FloorDivide(seconds, SecondsPerDay)); }

void MakeFixedZone(ZoneRules& rules, int32_t offset, const char* name) {
    if (name == nullptr) name = "UTC";
    rules.transitionCount = 0;
    rules.typeCount = 1;
    rules.hasRule = false;
    rules.nameBytes = 0;
    size_t length = std::strlen(name);
    if (length > 15) length = 15;
    uint16_t index = 0;
    AddName(rules, name, length, index);
    rules.types[0] = {offset, false, index};
}

namespace {

// Moves `in` to the data block that a reader of 64-bit times reads, and gives
// its counts and the bytes of its times: the first block holds 32-bit times for
// old readers; from version 2 on, the second the same data in 64 bits, then the
// rule for later years.
bool ReadHeaders(Cursor& in, Counts& counts, uint64_t& timeBytes) {
    char version = 0;
    if (!ReadHeader(in, version, counts)) return false;
    timeBytes = 4;
    if (version >= '2') {
        uint64_t blockBytes = 0;
        const uint8_t* skipped = nullptr;
        if (!BlockBytes(counts, 4, blockBytes) || !in.Take(size_t(blockBytes), skipped) ||
            !ReadHeader(in, version, counts)) {
            return false;
        }
        timeBytes = 8;
    }
    return true;
}

}  // namespace

bool CountsLeapSeconds(const uint8_t* bytes, size_t size) {
    if (bytes == nullptr) return false;
    Cursor in{bytes, size};
    Counts counts{};
    uint64_t timeBytes = 0;
    return ReadHeaders(in, counts, timeBytes) && counts.leaps != 0;
}

bool ReadZoneFile(const uint8_t* bytes, size_t size, ZoneRules& rules) {
    if (bytes == nullptr || size > MaxZoneFileBytes) return false;
    Cursor in{bytes, size};
    Counts counts{};
    uint64_t timeBytes = 0;
    uint64_t blockBytes = 0;
    if (!ReadHeaders(in, counts, timeBytes)) return false;
    if (!BlockBytes(counts, timeBytes, blockBytes) || blockBytes > in.left || counts.leaps != 0) return false;
    if (counts.types < 1 || counts.types > uint32_t(MaxZoneTypes) || counts.transitions > uint32_t(MaxTransitions) ||
        counts.nameBytes > uint32_t(MaxNameBytes - 2 * (MaxPosixNameBytes + 1)) ||
        (counts.standardFlags != 0 && counts.standardFlags != counts.types) ||
        (counts.utcFlags != 0 && counts.utcFlags != counts.types)) {
        return false;
    }

    const uint8_t* times = nullptr;
    const uint8_t* indexes = nullptr;
    const uint8_t* types = nullptr;
    const uint8_t* names = nullptr;
    in.Take(size_t(counts.transitions * timeBytes), times);
    in.Take(counts.transitions, indexes);
    in.Take(size_t(counts.types) * 6, types);
    in.Take(counts.nameBytes, names);
    // The standard and UT flags are not used. There are no leap second records.
    const uint8_t* rest = nullptr;
    in.Take(size_t(counts.standardFlags) + counts.utcFlags, rest);

    rules.transitionCount = int32_t(counts.transitions);
    for (uint32_t i = 0; i < counts.transitions; ++i) {
        const int64_t t = timeBytes == 8 ? BigEndian64(times + 8 * i) : int64_t(int32_t(BigEndian32(times + 4 * i)));
        if ((i > 0 && t <= rules.transitions[i - 1]) || indexes[i] >= counts.types) return false;
        rules.transitions[i] = t;
        rules.transitionTypes[i] = indexes[i];
    }
    std::memcpy(rules.names, names, counts.nameBytes);
    rules.nameBytes = int32_t(counts.nameBytes);
    if (rules.nameBytes == 0 || rules.names[rules.nameBytes - 1] != 0) rules.names[rules.nameBytes++] = 0;
    rules.typeCount = int32_t(counts.types);
    for (uint32_t i = 0; i < counts.types; ++i) {
        const uint8_t* t = types + 6 * i;
        const int32_t offset = int32_t(BigEndian32(t));
        if (offset < -MaxOffset || offset > MaxOffset || t[4] > 1 || t[5] >= counts.nameBytes) return false;
        rules.types[i] = {offset, t[4] == 1, t[5]};
    }

    rules.hasRule = false;
    if (timeBytes == 8 && in.left >= 2 && in.p[0] == '\n') {
        // The rule stands between two line feeds; an empty one says there is none.
        const uint8_t* const text = in.p + 1;
        size_t length = 0;
        while (length + 1 < in.left && text[length] != '\n') ++length;
        char rule[128];
        if (length + 1 >= in.left || length >= sizeof rule) return false;
        std::memcpy(rule, text, length);
        rule[length] = 0;
        if (length > 0) {
            rules.hasRule = ReadRule(rule, rules, rules.rule);
            if (!rules.hasRule) return false;
        }
    }
    return true;
}

bool ReadPosixZone(const char* text, ZoneRules& rules) {
    if (text == nullptr) return false;
    rules.transitionCount = 0;
    rules.nameBytes = 0;
    if (!ReadRule(text, rules, rules.rule)) return false;
    rules.hasRule = true;
    rules.typeCount = 1;
    rules.types[0] = rules.rule.standard;
    return true;
}

bool DaylightUnderRule(const PosixRule& rule, int64_t instant) {
    if (!rule.hasDaylight) return false;
    // The instant, the changes and the offsets are compared in seconds from the
    // new year of the instant's standard local time, each within a few years'
    // seconds wherever in the 64-bit range the instant lies; counted from 1970,
    // an instant within a day of either end would step outside it.
    const int64_t day = FloorDivide(instant, SecondsPerDay);     // [-106751991167301, 106751991167300]
    const int64_t second = FloorModulo(instant, SecondsPerDay);  // [0, 86399]
    const int64_t localDay = day + FloorDivide(second + rule.standard.offset, SecondsPerDay);  // [day - 2, day + 2]
    const int64_t year = YearOfDays(localDay);
    const int64_t sinceNewYear = (day - DaysFromCivil(year, 1, 1)) * SecondsPerDay + second;  // [-2 days, 368 days)
    const int64_t start = RuleSecondsOfYear(rule.start, year) - rule.standard.offset;
    const int64_t end = RuleSecondsOfYear(rule.end, year) - rule.daylight.offset;
    // South of the equator daylight saving time spans the new year.
    return start < end ? (start <= sinceNewYear && sinceNewYear < end)
                       : !(end <= sinceNewYear && sinceNewYear < start);
}

ZoneAt FindZoneAt(const ZoneRules& rules, int64_t instant) {
    const int32_t count = rules.transitionCount;
    if (count == 0 || instant >= rules.transitions[count - 1]) {
        if (rules.hasRule) return RuleAt(rules, instant);
        if (count == 0) return TypeAt(rules, rules.types[0]);
        return TypeAt(rules, rules.types[rules.transitionTypes[count - 1]]);
    }
    if (instant < rules.transitions[0]) return TypeAt(rules, rules.types[0]);
    // The last transition at or before the instant: transitions[low] <= instant <
    // transitions[high].
    int32_t low = 0;
    int32_t high = count - 1;
    while (high - low > 1) {
        const int32_t middle = low + (high - low) / 2;
        if (rules.transitions[middle] <= instant) {
            low = middle;
        } else {
            high = middle;
        }
    }
    return TypeAt(rules, rules.types[rules.transitionTypes[low]]);
}

}  // namespace horalux::zone
