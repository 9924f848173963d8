// A deterministic platform for the native build: a fixed clock, a chosen time zone
// and registry value, and chosen locale data. Installing one makes every platform
// service answer from it instead of the C library, so that tests, fuzzers and
// benchmarks see the same moment, zone and names on every machine.
#pragma once

#include <cstdint>

#include "horalux/platform.h"

namespace horalux::platform {

// The data of one locale. Pictures use the Windows picture letters: d, dd, ddd,
// dddd, M, MM, MMM, MMMM, yy, yyyy, h, hh, H, HH, m, mm, s, ss, t, tt; text in
// single quotes is copied.
struct TestLocale {
    const char16_t* dayNames[7];          // Monday first, as LOCALE_SDAYNAME1..7
    const char16_t* abbrevDayNames[7];    // Monday first
    const char16_t* monthNames[12];
    const char16_t* abbrevMonthNames[12];
    const char16_t* am;
    const char16_t* pm;
    const char16_t* nativeDigits;         // LOCALE_SNATIVEDIGITS
    const char16_t* shortDate;
    const char16_t* longDate;
    const char16_t* time;                 // the time with seconds and designator
};

extern const TestLocale TestEnglish;   // English (United States), also answers 1033
extern const TestLocale TestFrench;    // French names, ASCII digits
extern const TestLocale TestArabic;    // Arabic-Indic native digits U+0660..U+0669

struct TestPlatform {
    DateTimeValue localNow;
    DateTimeValue systemNow;
    int32_t zoneState;
    ZoneInformation zone;
    bool utcValuePresent;                  // the registry key and value can be read
    uint32_t utcValueType;
    uint32_t utcValueSize;                 // bytes, as the registry reports them
    uint8_t utcValue[RegistryValueCapacity];
    const TestLocale* userLocale;
    // How often the zone and the registry value were read, counted only while
    // countReads is set (by a test on one thread).
    bool countReads;
    int zoneReads;
    int registryReads;
    // What the help box was last asked to show, and how many boxes were shown.
    int helpBoxes;
    char16_t helpText[4096];
    char16_t helpCaption[256];
};

// A platform with the clock at Tuesday 5 March 2024 13:05:09.250 local and
// 18:05:09.250 UTC, the zone "Eastern Standard Time" with bias 300 in the standard
// state, no registry value, and the English locale.
TestPlatform DefaultTestPlatform();

// Makes `platform` answer every service until another is installed; nullptr
// restores the C library's services. Install before any thread calls the plug-in.
// Only the tests, fuzzers and benchmarks link this platform in.
void InstallTestPlatform(TestPlatform* platform);
TestPlatform* InstalledTestPlatform();

// Sets the registry value to the UTF-16 text and its NUL, as REG_SZ.
void SetTestUtcValue(TestPlatform& platform, const char16_t* text);

}  // namespace horalux::platform
