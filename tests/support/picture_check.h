// Holds the pictures that ReadLocalePicture gives to what the platform writes:
// each picture, given to the format engine as a format, writes what
// FormatLocaleDate or FormatLocaleTime writes, value for value. The native unit
// tests run it on the test platform and in the C library's locales, the Windows
// tests on Wine's.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/engine.h"
#include "horalux/platform.h"
#include "tests/cases/picture_cases.h"

namespace horalux::testsupport {

inline std::u16string ReadPicture(const testcases::PictureKind& kind) {
    char16_t picture[128];
    if (platform::ReadLocalePicture(kind.time, kind.flags, picture, 128) == 0) return std::u16string();
    return picture;
}

inline std::u16string PlatformWrites(const testcases::PictureKind& kind, const DateTimeValue& value,
                                     const platform::ZoneInForce* zone) {
    char16_t text[256];
    const int units = kind.time ? platform::FormatLocaleTime(kind.flags, value, zone, text, 256)
                                : platform::FormatLocaleDate(kind.flags, value, zone, text, 256);
    return units > 0 ? std::u16string(text) : u"(nothing)";
}

inline std::u16string FormatWrites(const std::u16string& format, const DateTimeValue& value,
                                   const platform::ZoneInForce* zone) {
    char16_t result[ResultCapacity];
    FormatDateTime(result, format.c_str(), value, 0, WritingRules{EscapedPercent::Once, zone});
    return result;
}

inline std::string ValueText(const DateTimeValue& value) {
    return std::to_string(value.year) + "-" + std::to_string(value.month) + "-" + std::to_string(value.day) + " " +
           std::to_string(value.hour) + ":" + std::to_string(value.minute) + ":" + std::to_string(value.second);
}

// Checks every picture that can be read; returns the names of those that cannot.
inline std::vector<std::string> ExpectFaithfulPictures(const platform::ZoneInForce* zone) {
    std::vector<std::string> unreadable;
    for (const testcases::PictureKind& kind : testcases::PictureKinds) {
        SCOPED_TRACE(kind.name);
        const std::u16string picture = ReadPicture(kind);
        if (picture.empty()) {
            unreadable.push_back(kind.name);
            continue;
        }
        SCOPED_TRACE("picture " + ::testing::PrintToString(picture));
        for (const DateTimeValue& value : testcases::PictureValues) {
            SCOPED_TRACE(ValueText(value));
            EXPECT_EQ(FormatWrites(picture, value, zone), PlatformWrites(kind, value, zone));
        }
    }
    return unreadable;
}

}  // namespace horalux::testsupport
