// The locale's pictures that a test reads from a platform, and the values it
// writes through each of them and through the platform's own writer: the
// pictures of the language's %x, %#x, %X and %#X, the time with each flag alone,
// and values with days and months of one digit and of two, every weekday, the
// hours around midnight and noon, and the first and last years.
#pragma once

#include <cstdint>

#include "horalux/platform.h"
#include "horalux/types.h"

namespace horalux::testcases {

struct PictureKind {
    const char* name;
    bool time;
    uint32_t flags;
};

inline constexpr PictureKind PictureKinds[] = {
    {"short date", false, platform::DateShort},
    {"long date", false, platform::DateLong},
    {"time", true, 0},
    {"time without marker", true, platform::TimeNoMarker},
    {"time on a 24-hour clock", true, platform::TimeForce24Hour},
    {"24-hour time without marker", true, platform::TimeNoMarker | platform::TimeForce24Hour},
};

// Sakamoto's day of week, 0 = Sunday, kept apart from the calendar.
constexpr uint16_t PictureDayOfWeek(int year, int month, int day) {
    constexpr int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 3) --year;
    return uint16_t((year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7);
}

constexpr DateTimeValue PictureMoment(int year, int month, int day, int hour, int minute, int second) {
    return DateTimeValue{uint16_t(year), uint16_t(month),  PictureDayOfWeek(year, month, day), uint16_t(day),
                         uint16_t(hour), uint16_t(minute), uint16_t(second),                   0};
}

inline constexpr DateTimeValue PictureValues[] = {
    PictureMoment(2024, 3, 5, 13, 5, 9),    PictureMoment(2005, 1, 9, 0, 7, 3),
    PictureMoment(1999, 12, 31, 23, 59, 59), PictureMoment(2024, 7, 4, 9, 30, 0),
    PictureMoment(2023, 11, 22, 12, 0, 1),   PictureMoment(2010, 6, 19, 11, 59, 58),
    PictureMoment(2017, 2, 27, 20, 45, 6),   PictureMoment(1601, 1, 1, 0, 0, 0),
    PictureMoment(9999, 12, 31, 12, 34, 56),
};

static_assert(PictureDayOfWeek(2024, 3, 5) == 2 && PictureDayOfWeek(1601, 1, 1) == 1, "a Tuesday and a Monday");

}  // namespace horalux::testcases
