// Another platform that answers the services of horalux/platform.h in place of
// the C library's while it is installed: the deterministic test platform
// (platform/test_platform.h) of the tests, fuzzers and benchmarks, which is
// built into them and not into the library or the tool. platform/native.cpp
// asks for one at each service and answers itself when there is none.
#pragma once

#include <cstdint>

#include "horalux/platform.h"
#include "horalux/types.h"

namespace horalux::platform {

// The services, as horalux/platform.h describes them; the stand-in's locale
// pictures show no zone.
struct StandInPlatform {
    void (*showHelpBox)(const char16_t* text, const char16_t* caption);
    void (*readLocalTime)(DateTimeValue& now);
    void (*readSystemTime)(DateTimeValue& now);
    int32_t (*readTimeZone)(ZoneInformation& zone);
    bool (*readUtcZoneValue)(uint8_t (&data)[RegistryValueCapacity], uint32_t& type, uint32_t& size);
    int (*readLocaleInfo)(uint32_t locale, uint32_t type, char16_t* buffer, int capacity);
    int (*readLocalePicture)(bool time, uint32_t flags, char16_t* buffer, int capacity);
    int (*formatLocaleDate)(uint32_t flags, const DateTimeValue& value, char16_t* buffer, int capacity);
    int (*formatLocaleTime)(uint32_t flags, const DateTimeValue& value, char16_t* buffer, int capacity);
};

// Makes `platform` answer every service until another is installed; nullptr
// restores the C library's. Installed before any thread calls a service.
void InstallStandInPlatform(const StandInPlatform* platform);

}  // namespace horalux::platform
