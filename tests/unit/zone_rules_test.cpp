// The zone rules a date tool reads: POSIX TZ texts, the zone files of the time
// zone database (held to the C library, which reads the same files its own
// way), the mktime-like search for the instant of a local time, and zone files
// cut short or damaged.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/zone_rules.h"

namespace {

namespace zone = horalux::zone;

// Seconds since 1970 of a UTC date and time.
int64_t Utc(int year, int month, int day, int hour, int minute, int second) {
    struct tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return int64_t(timegm(&t));
}

struct RuleRow {
    const char* text;
    int64_t instant;
    int32_t offset;
    bool daylight;
    const char* name;
};

TEST(ZoneRules, PosixTextsGiveTheOffsetAndNameInForce) {
    const RuleRow rows[] = {
        {"CET-1CEST,M3.5.0,M10.5.0/3", Utc(2024, 7, 1, 10, 0, 0), 7200, true, "CEST"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", Utc(2024, 1, 15, 10, 0, 0), 3600, false, "CET"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", Utc(2024, 3, 31, 0, 59, 59), 3600, false, "CET"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", Utc(2024, 3, 31, 1, 0, 0), 7200, true, "CEST"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", Utc(2024, 10, 27, 0, 59, 59), 7200, true, "CEST"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", Utc(2024, 10, 27, 1, 0, 0), 3600, false, "CET"},
        {"EST5EDT,M3.2.0,M11.1.0", Utc(2024, 3, 10, 6, 59, 59), -18000, false, "EST"},
        {"EST5EDT,M3.2.0,M11.1.0", Utc(2024, 3, 10, 7, 0, 0), -14400, true, "EDT"},
        {"EST5EDT,M3.2.0,M11.1.0", Utc(2024, 11, 3, 5, 59, 59), -14400, true, "EDT"},
        {"EST5EDT,M3.2.0,M11.1.0", Utc(2024, 11, 3, 6, 0, 0), -18000, false, "EST"},
        // South of the equator summer spans the new year.
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", Utc(2024, 1, 15, 0, 0, 0), 39600, true, "AEDT"},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", Utc(2024, 7, 1, 0, 0, 0), 36000, false, "AEST"},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", Utc(2024, 12, 31, 20, 0, 0), 39600, true, "AEDT"},
        // Names in angle brackets, offsets with minutes, a half-hour daylight shift.
        {"<+0530>-5:30", Utc(2024, 7, 1, 0, 0, 0), 19800, false, "+0530"},
        {"<-03>3", Utc(2024, 7, 1, 0, 0, 0), -10800, false, "-03"},
        {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", Utc(2024, 1, 15, 0, 0, 0), 39600, true, "+11"},
        {"UTC0", Utc(2024, 7, 1, 0, 0, 0), 0, false, "UTC"},
        // A change at 26:00 of a Thursday: 02:00 on the Friday.
        {"IST-2IDT,M3.4.4/26,M10.5.0", Utc(2024, 3, 28, 23, 59, 59), 7200, false, "IST"},
        {"IST-2IDT,M3.4.4/26,M10.5.0", Utc(2024, 3, 29, 0, 0, 0), 10800, true, "IDT"},
        // A negative time of day: 23:00 of the day before.
        {"<-01>1<+00>0,M3.5.0/-1,M10.5.0/0", Utc(2024, 3, 31, 0, 0, 0), 0, true, "+00"},
        // Julian days never count 29 February; plain day numbers do.
        {"AAA0BBB,J60/0,J300/0", Utc(2024, 3, 1, 0, 0, 0), 3600, true, "BBB"},
        {"AAA0BBB,J60/0,J300/0", Utc(2024, 2, 29, 23, 59, 59), 0, false, "AAA"},
        {"AAA0BBB,59/0,300/0", Utc(2024, 2, 29, 0, 0, 0), 3600, true, "BBB"},
        // A daylight name without dates takes the United States' rule.
        {"AAA3BBB", Utc(2024, 7, 1, 12, 0, 0), -7200, true, "BBB"},
        {"AAA3BBB", Utc(2024, 1, 1, 12, 0, 0), -10800, false, "AAA"},
        // The ends of the 64-bit range, 27 January of the year -292277022657 and
        // 4 December of 292277026596: the rule holds there too.
        {"CET-1CEST,M3.5.0,M10.5.0/3", INT64_MIN, 3600, false, "CET"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", INT64_MAX, 3600, false, "CET"},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", INT64_MIN, 39600, true, "AEDT"},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", INT64_MAX, 39600, true, "AEDT"},
        {"<-01>1<+00>0,J1/0,J365/25", INT64_MIN, 0, true, "+00"},
        {"<-01>1<+00>0,J1/0,J365/25", INT64_MAX, 0, true, "+00"},
    };
    auto rules = std::make_unique<zone::ZoneRules>();
    for (const RuleRow& row : rows) {
        SCOPED_TRACE(std::string(row.text) + " at " + std::to_string(row.instant));
        ASSERT_TRUE(zone::ReadPosixZone(row.text, *rules));
        const zone::ZoneAt at = zone::FindZoneAt(*rules, row.instant);
        EXPECT_EQ(at.offset, row.offset);
        EXPECT_EQ(at.daylight, row.daylight);
        EXPECT_STREQ(at.name, row.name);
    }
}

TEST(ZoneRules, TextsThatAreNotPosixZonesAreRefused) {
    const char* const texts[] = {
        "", "E", "ES5", "EST", "EST5EDT,", "EST5EDT,M3.2.0", "EST5EDT,M3.2.0,M11.1.0x", "EST5EDT,M13.1.0,M11.1.0",
        "EST5EDT,M3.6.0,M11.1.0", "EST5EDT,M3.2.7,M11.1.0", "EST5EDT,J0,J365", "EST5EDT,366,1", "EST25",
        "EST5:60", "<AB>5", "<ABC5", "EST5EDT,M3.2.0/168,M11.1.0", "Europe/Paris", "EST5 EDT",
    };
    auto rules = std::make_unique<zone::ZoneRules>();
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(zone::ReadPosixZone(text, *rules));
    }
    EXPECT_FALSE(zone::ReadPosixZone(nullptr, *rules));
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

const char* const DatabaseZones[] = {
    "Europe/Paris", "America/New_York", "Australia/Sydney", "Australia/Lord_Howe", "Asia/Kolkata",
    "Pacific/Apia", "America/Sao_Paulo", "Africa/Casablanca", "Asia/Tehran", "America/St_Johns", "Etc/UTC",
};

// Every six hours and a bit from 1850 to 2060, and a few instants far beyond,
// the rules read here and the C library's localtime_r agree.
TEST(ZoneRules, ZoneFilesAgreeWithTheCLibrary) {
    auto rules = std::make_unique<zone::ZoneRules>();
    const char* saved = getenv("TZ");
    const std::string restore = saved != nullptr ? saved : "";
    for (const char* name : DatabaseZones) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> bytes = ReadFile(std::string("/usr/share/zoneinfo/") + name);
        ASSERT_FALSE(bytes.empty()) << "the time zone database (tzdata) is not installed";
        ASSERT_TRUE(zone::ReadZoneFile(bytes.data(), bytes.size(), *rules));
        setenv("TZ", name, 1);
        tzset();
        int differences = 0;
        auto compare = [&](int64_t t) {
            const time_t instant = time_t(t);
            struct tm local;
            localtime_r(&instant, &local);
            const zone::ZoneAt at = zone::FindZoneAt(*rules, t);
            if ((at.offset != local.tm_gmtoff || at.daylight != (local.tm_isdst > 0) ||
                 std::strcmp(at.name, local.tm_zone) != 0) && ++differences <= 5) {
                ADD_FAILURE() << t << ": " << at.offset << " " << at.daylight << " " << at.name << ", C library "
                              << local.tm_gmtoff << " " << local.tm_isdst << " " << local.tm_zone;
            }
        };
        for (int64_t t = Utc(1850, 1, 1, 0, 0, 0); t < Utc(2060, 1, 1, 0, 0, 0); t += 6 * 3600 + 61) compare(t);
        for (int year : {2100, 2500, 5000, 9999}) compare(Utc(year, 7, 1, 12, 0, 0));
    }
    if (saved != nullptr) {
        setenv("TZ", restore.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

// The zones of right/ have leap second records, which these rules cannot
// count: they are told apart from the rest, and refused.
TEST(ZoneRules, ZoneFilesWithLeapSecondsAreRefused) {
    auto rules = std::make_unique<zone::ZoneRules>();
    for (const std::string name : {"right/UTC", "right/Europe/Paris", "UTC", "Europe/Paris"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> bytes = ReadFile("/usr/share/zoneinfo/" + name);
        ASSERT_FALSE(bytes.empty()) << "the time zone database (tzdata) is not installed";
        const bool leap = name.rfind("right/", 0) == 0;
        EXPECT_EQ(zone::CountsLeapSeconds(bytes.data(), bytes.size()), leap);
        EXPECT_EQ(zone::ReadZoneFile(bytes.data(), bytes.size(), *rules), !leap);
    }
    EXPECT_FALSE(zone::CountsLeapSeconds(nullptr, 0));
}

// A zone file cut at every length, or with any one byte changed, is read or
// refused without a read outside its bytes (the sanitizers watch), and what is
// read answers questions.
TEST(ZoneRules, DamagedZoneFilesAreReadSafely) {
    const std::vector<uint8_t> whole = ReadFile("/usr/share/zoneinfo/Europe/Paris");
    ASSERT_FALSE(whole.empty());
    auto rules = std::make_unique<zone::ZoneRules>();
    for (size_t length = 0; length < whole.size(); ++length) {
        // A copy of exactly `length` bytes, so that a read past them is caught.
        std::unique_ptr<uint8_t[]> cut(new uint8_t[length + 1]);
        std::memcpy(cut.get(), whole.data(), length);
        zone::CountsLeapSeconds(cut.get(), length);
        if (zone::ReadZoneFile(cut.get(), length, *rules)) zone::FindZoneAt(*rules, 0);
    }
    for (size_t i = 0; i < whole.size(); ++i) {
        for (uint8_t value : {uint8_t(0), uint8_t(0xFF), uint8_t(whole[i] ^ 0x80)}) {
            std::vector<uint8_t> changed = whole;
            changed[i] = value;
            if (zone::ReadZoneFile(changed.data(), changed.size(), *rules)) {
                zone::FindZoneAt(*rules, -5000000000);
                zone::FindZoneAt(*rules, 0);
                zone::FindZoneAt(*rules, 5000000000);
            }
        }
    }
    EXPECT_FALSE(zone::ReadZoneFile(nullptr, 0, *rules));
    EXPECT_TRUE(zone::ReadZoneFile(whole.data(), whole.size(), *rules));
}

// Offsets that change at instant 1000: the instant of a local time is found
// from the guess that the offset is 0, as mktime finds it.
struct ResolveRow {
    int32_t before;  // offset east before instant 1000, seconds
    int32_t after;   // from instant 1000 on
    int64_t local;
    bool found;
    int64_t instant;
};

TEST(ZoneRules, TheInstantOfALocalTimeIsFoundAsMktimeFindsIt) {
    const ResolveRow rows[] = {
        // Clocks go forward by an hour east of Greenwich: 4600 to 8199 local is skipped.
        {3600, 7200, 4599, true, 999},
        {3600, 7200, 4600, false, 0},
        {3600, 7200, 8199, false, 0},
        {3600, 7200, 8200, true, 1000},
        // Back by an hour east of Greenwich: 4600 to 8199 come twice; the search
        // starts at the local time read as an instant, which is past the change,
        // so it finds the later one.
        {7200, 3600, 5000, true, 1400},
        {7200, 3600, 8199, true, 4599},
        {7200, 3600, 8200, true, 4600},
        {7200, 3600, 4599, true, -2601},
        // West of Greenwich it starts before the change and finds the earlier one.
        {-14400, -18000, -13500, true, 900},
        {-14400, -18000, -13400, true, 4600},
        {-14400, -18000, -13401, true, 999},
        {-14400, -18000, -17000, true, -2600},
        // A whole day skipped.
        {-36000, 50400, 0, false, 0},
        {-36000, 50400, 51400, true, 1000},
        {-36000, 50400, -35001, true, 999},
    };
    for (const ResolveRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.before) + " " + std::to_string(row.after) + " " + std::to_string(row.local));
        const auto zoneAt = [&row](int64_t t) {
            return zone::ZoneAt{t < 1000 ? row.before : row.after, false, ""};
        };
        int64_t instant = -1;
        zone::ZoneAt at{};
        EXPECT_EQ(zone::ResolveLocalTime(row.local, zoneAt, instant, at), row.found);
        if (row.found) {
            EXPECT_EQ(instant, row.instant);
            EXPECT_EQ(at.offset, instant < 1000 ? row.before : row.after);
        }
    }
}

}  // namespace
