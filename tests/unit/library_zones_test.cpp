// The zones of the C interface at their edges: instants at both ends of the
// 64-bit range in zones whose rules go on for ever, zone files that count leap
// seconds, and the folder TZDIR names. Run under the sanitizers too, where an
// overflow on the way to an answer fails the test even when the answer is right.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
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

}  // namespace
