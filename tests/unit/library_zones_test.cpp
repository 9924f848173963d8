// The zones of the C interface at their edges: instants at both ends of the
// 64-bit range in zones whose rules go on for ever, zone files that count leap
// seconds, and the folder TZDIR names. Run under the sanitizers too, where an
// overflow on the way to an answer fails the test even when the answer is right.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include "horalux.h"

namespace {

constexpr int64_t Earliest = std::numeric_limits<int64_t>::min();
constexpr int64_t Latest = std::numeric_limits<int64_t>::max();

// Instants far outside the calendar are refused, not wrapped into it, in zones
// whose rules have daylight saving time for ever after their last transition
// (a zone file, its POSIX text alone, a southern one) and in fixed offsets.
TEST(LibraryZones, InstantsAtTheEndsOfTheRangeAreRefused) {
    const char* const zones[] = {"Europe/Paris", "CET-1CEST,M3.5.0,M10.5.0/3", "Australia/Sydney",
                                 "<-01>1<+00>0,M3.5.0/-1,J365/25", "<+0530>-5:30", "UTC"};
    const int64_t instants[] = {Earliest, Earliest + 1, Latest, Latest - 1, -(int64_t(1) << 62),
                                int64_t(1) << 62};
    for (const char* zone : zones) {
        horalux_error error;
        horalux_context* context = horalux_open(zone, "C", &error);
        ASSERT_NE(context, nullptr) << zone << ": " << error.message;
        for (int64_t instant : instants) {
            SCOPED_TRACE(std::string(zone) + " at " + std::to_string(instant));
            char result[64];
            EXPECT_EQ(horalux_write_instant(context, instant, 0, "%F %T %z", result, sizeof result, nullptr, &error),
                      HORALUX_BAD_MOMENT);
        }
        horalux_close(context);
    }
}

// An environment variable set (or unset, with nullopt) for the life of the
// object, then put back.
class Variable {
public:
    Variable(const char* name, std::optional<std::string> value) : name_(name) {
        const char* old = getenv(name);
        if (old != nullptr) saved_ = old;
        Set(value);
    }
    ~Variable() { Set(saved_); }

private:
    void Set(const std::optional<std::string>& value) {
        if (value) {
            setenv(name_, value->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    const char* name_;
    std::optional<std::string> saved_;
};

struct Opened {
    horalux_status status;
    std::string text;  // what the context writes for instant 0, or the message
};

Opened Open(const char* zone) {
    horalux_error error;
    horalux_context* context = horalux_open(zone, "C", &error);
    if (context == nullptr) return {horalux_status(error.status), error.message};
    char result[64];
    horalux_write_instant(context, 0, 0, "%F %T %z %Z", result, sizeof result, nullptr, &error);
    horalux_close(context);
    return {HORALUX_OK, result};
}

constexpr const char* LeapSeconds = "the time zone has leap seconds, which are not supported";

// The zones of right/ count the leap seconds in their instants: the C library
// writes 1483228827 as 2017-01-01 00:00:00 there, and the second before it as
// 23:59:60, which no date here has. Read as if they had none, every value
// would be off by the leap seconds so far; they are refused, named or as TZ.
TEST(LibraryZones, ZonesWithLeapSecondsAreRefused) {
    struct Case {
        const char* zone;  // nullptr: the process's, as TZ says
        std::optional<std::string> tz;
        Opened opened;
    };
    const Case cases[] = {
        {"right/UTC", std::nullopt, {HORALUX_UNKNOWN_ZONE, LeapSeconds}},
        {"right/Europe/Paris", std::nullopt, {HORALUX_UNKNOWN_ZONE, LeapSeconds}},
        {nullptr, "right/UTC", {HORALUX_UNKNOWN_ZONE, LeapSeconds}},
        {nullptr, ":right/Asia/Tokyo", {HORALUX_UNKNOWN_ZONE, LeapSeconds}},
        {nullptr, "/usr/share/zoneinfo/right/UTC", {HORALUX_UNKNOWN_ZONE, LeapSeconds}},
        // The same zones without leap seconds.
        {"UTC", std::nullopt, {HORALUX_OK, "1970-01-01 00:00:00 +0000 UTC"}},
        {nullptr, "Europe/Paris", {HORALUX_OK, "1970-01-01 01:00:00 +0100 CET"}},
        {nullptr, "/usr/share/zoneinfo/Asia/Tokyo", {HORALUX_OK, "1970-01-01 09:00:00 +0900 JST"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone != nullptr ? c.zone : "(null)") + " TZ=" + c.tz.value_or("(unset)"));
        const Variable tz("TZ", c.tz);
        const Opened opened = Open(c.zone);
        EXPECT_EQ(opened.status, c.opened.status);
        EXPECT_EQ(opened.text, c.opened.text);
    }
}

// A folder of zone files of its own, as TZDIR names one for the C library.
class ZoneFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/horalux-zones-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
        std::filesystem::create_directories(folder_ / "Test");
        std::filesystem::copy_file("/usr/share/zoneinfo/Asia/Tokyo", folder_ / "Test" / "Tokyo");
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path folder_;
};

// Database names are read under TZDIR, as the C library reads TZ, and still
// cannot name a file outside it.
TEST_F(ZoneFolder, NamedZonesAreReadUnderTzdir) {
    struct Case {
        std::optional<std::string> tzdir;
        const char* zone;
        Opened opened;
    };
    const std::string folder = folder_.string();
    const Opened tokyo = {HORALUX_OK, "1970-01-01 09:00:00 +0900 JST"};
    const Opened none = {HORALUX_UNKNOWN_ZONE, "no such time zone"};
    const Case cases[] = {
        {folder, "Test/Tokyo", tokyo},
        {folder + "/", "Test/Tokyo", tokyo},
        {folder + "/Test", "Tokyo", tokyo},
        // Only there, as for the C library.
        {folder, "Europe/Paris", none},
        {std::nullopt, "Test/Tokyo", none},
        {"", "Test/Tokyo", none},
        {"", "Asia/Tokyo", tokyo},
        // A name is still a name of the database, whatever the folder.
        {folder + "/Test/..", "Test/../Test/Tokyo", none},
        {folder + "/Test", "../Test/Tokyo", none},
        {folder + "/Test", "./Tokyo", none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("TZDIR=" + c.tzdir.value_or("(unset)") + " " + c.zone);
        const Variable tzdir("TZDIR", c.tzdir);
        const Opened opened = Open(c.zone);
        EXPECT_EQ(opened.status, c.opened.status);
        EXPECT_EQ(opened.text, c.opened.text);
    }
    // The process's zone, as TZ names it under TZDIR.
    const Variable tzdir("TZDIR", folder);
    const Variable tz("TZ", "Test/Tokyo");
    EXPECT_EQ(Open(nullptr).text, tokyo.text);
}

}  // namespace
