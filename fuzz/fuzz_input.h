// What the fuzz targets share: the fuzzer's bytes read as UTF-16 units, and the
// deterministic test platform in one of a few shapes chosen by the input, so that
// the zone, locale, registry and clock edges are reached as well as the text ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/test_platform.h"
#include "tests/support/host_capture.h"

namespace horalux::fuzz {

// The input as little-endian pairs of bytes; an odd last byte is ignored.
struct Units {
    const uint8_t* data;
    size_t count;

    Units(const uint8_t* bytes, size_t size) : data(bytes), count(size / 2) {}
    char16_t operator[](size_t i) const { return char16_t(data[2 * i] | (data[2 * i + 1] << 8)); }
    // The unit at `i`, or 0 past the end: a short input reads as a zero header.
    char16_t At(size_t i) const { return i < count ? (*this)[i] : char16_t(0); }
};

// A locale whose names fill most of the specifier buffer, end in a character beyond
// the Basic Multilingual Plane, and whose pictures overflow it, with native digits.
inline const platform::TestLocale& LongLocale() {
    static const std::u16string name = std::u16string(698, u'n') + u"\U0001F600";
    static const std::u16string designator = std::u16string(300, u'd') + u"\U0001F600";
    static const platform::TestLocale locale = [] {
        platform::TestLocale l = platform::TestArabic;
        for (const char16_t*& n : l.dayNames) n = name.c_str();
        for (const char16_t*& n : l.abbrevDayNames) n = name.c_str();
        for (const char16_t*& n : l.monthNames) n = name.c_str();
        for (const char16_t*& n : l.abbrevMonthNames) n = name.c_str();
        l.am = designator.c_str();
        l.pm = designator.c_str();
        l.shortDate = u"dddd";
        l.longDate = u"dddd MMMM";  // 1397 units: more than the specifier buffer holds
        l.time = u"tt hh:mm:ss tt";
        return l;
    }();
    return locale;
}

// Sets `p` to the default test platform changed as the bits of `shape` say:
//   bits 0-1  user locale: English, French, Arabic (native digits), long names
//   bits 2-3  zone state: standard, daylight, unknown, invalid
//   bits 4-5  bias: 300, -330 (half hours), -840 (beyond the military letters), 720
//   bit  6    zone names of 32 units without a terminator, ending in a pair
//   bit  7    a registry name for the UTC zone
//   bits 8-9  clock: 5 March 2024, 1 January 1601, 31 December 9999, 1 January 10000
//   bit  10   inside a batch file (ShapeHost)
inline void ShapePlatform(platform::TestPlatform& p, uint16_t shape) {
    p = platform::DefaultTestPlatform();
    static const platform::TestLocale* const locales[] = {&platform::TestEnglish, &platform::TestFrench,
                                                          &platform::TestArabic, &LongLocale()};
    p.userLocale = locales[shape & 3];
    static const int32_t states[] = {platform::ZoneStandard, platform::ZoneDaylight, platform::ZoneUnknown,
                                     platform::ZoneInvalid};
    p.zoneState = states[(shape >> 2) & 3];
    static const int32_t biases[] = {300, -330, -840, 720};
    p.zone.bias = biases[(shape >> 4) & 3];
    if (shape & 0x40) {
        for (int i = 0; i + 1 < platform::ZoneNameCapacity; i += 2) {
            p.zone.standardName[i] = 0xD83D;
            p.zone.standardName[i + 1] = 0xDE00;
            p.zone.daylightName[i] = u'D';
            p.zone.daylightName[i + 1] = u'd';
        }
    }
    if (shape & 0x80) platform::SetTestUtcValue(p, u"Coordinated Universal Time");
    static const DateTimeValue clocks[][2] = {
        {{2024, 3, 2, 5, 13, 5, 9, 250}, {2024, 3, 2, 5, 18, 5, 9, 250}},
        {{1601, 1, 1, 1, 0, 0, 0, 0}, {1601, 1, 1, 1, 5, 0, 0, 0}},
        {{9999, 12, 5, 31, 23, 59, 59, 999}, {9999, 12, 5, 31, 23, 59, 59, 999}},
        {{10000, 1, 6, 1, 0, 0, 0, 0}, {10000, 1, 6, 1, 5, 0, 0, 0}},
    };
    p.localNow = clocks[(shape >> 8) & 3][0];
    p.systemNow = clocks[(shape >> 8) & 3][1];
}

// Empties the capturing host and, when bit 10 of `shape` is set, puts it inside a
// batch file whose name holds a '%', so that errors get the longer prefix.
inline void ShapeHost(uint16_t shape) {
    testsupport::ResetHost();
    if (shape & 0x400) {
        testsupport::SetHostVariable(u"_batch", u"1");
        testsupport::SetHostVariable(u"_batchname", u"C:\\jobs\\100% sure.btm");
        testsupport::SetHostVariable(u"_batchline", u"7");
    }
}

}  // namespace horalux::fuzz
