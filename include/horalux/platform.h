// The platform services the plug-in needs: the clock, the time zone, the UTC zone's
// registry value, the user locale, white space above U+00FF, the standard-error
// handle and the help box. platform/windows.cpp implements them with the Windows
// services; platform/native.cpp with the C library, for the native build, where a
// deterministic test platform (platform/test_platform.h) can stand in for both.
//
// Each function is a thin wrapper with the contract of the Windows call it stands
// for; the plug-in's logic never calls the operating system any other way.
#pragma once

#include <cstdint>

#include "horalux/types.h"

namespace horalux::platform {

// Locales and information types, with the values of the Windows constants.
constexpr uint32_t LocaleUserDefault = 0x0400;
constexpr uint32_t LocaleEnglishUnitedStates = 0x0409;  // 1033

constexpr uint32_t LocaleAm = 0x0028;               // LOCALE_S1159
constexpr uint32_t LocalePm = 0x0029;               // LOCALE_S2359
constexpr uint32_t LocaleDayName1 = 0x002A;         // LOCALE_SDAYNAME1, Monday; +6 is Sunday
constexpr uint32_t LocaleAbbrevDayName1 = 0x0031;   // LOCALE_SABBREVDAYNAME1
constexpr uint32_t LocaleMonthName1 = 0x0038;       // LOCALE_SMONTHNAME1, January
constexpr uint32_t LocaleAbbrevMonthName1 = 0x0044; // LOCALE_SABBREVMONTHNAME1
constexpr uint32_t LocaleNativeDigits = 0x0013;     // LOCALE_SNATIVEDIGITS

constexpr uint32_t DateShort = 0x0001;              // DATE_SHORTDATE
constexpr uint32_t DateLong = 0x0002;               // DATE_LONGDATE
constexpr uint32_t TimeNoMarker = 0x0004;           // TIME_NOTIMEMARKER
constexpr uint32_t TimeForce24Hour = 0x0008;        // TIME_FORCE24HOURFORMAT

// Zone states, as GetTimeZoneInformation returns them.
constexpr int32_t ZoneUnknown = 0;
constexpr int32_t ZoneStandard = 1;
constexpr int32_t ZoneDaylight = 2;
constexpr int32_t ZoneInvalid = -1;

constexpr int ZoneNameCapacity = 32;  // units of a zone name, NUL included

// The fields of TIME_ZONE_INFORMATION that the plug-in reads. Biases are minutes,
// with UTC = local time + bias.
struct ZoneInformation {
    int32_t bias;
    int32_t standardBias;
    int32_t daylightBias;
    char16_t standardName[ZoneNameCapacity];
    char16_t daylightName[ZoneNameCapacity];
};

// The zone in force at one moment, for a front end that writes each value in the
// zone of its own date-time: the daylight state (ZoneStandard, ZoneDaylight, or
// ZoneUnknown for a zone that keeps one offset), the bias in seconds, with UTC =
// local time + bias (some zones' old local mean times are not whole minutes),
// and the one name in force.
struct ZoneInForce {
    int32_t state;
    int32_t biasSeconds;
    char16_t name[ZoneNameCapacity];
};

// The raw registry value that may name the UTC zone.
constexpr uint32_t RegistryString = 1;  // REG_SZ
constexpr uint32_t RegistryValueCapacity = 2048;  // bytes

// GetStdHandle(STD_ERROR_HANDLE): the handle that error text is written to.
void* StandardErrorHandle();

// MessageBoxW(GetForegroundWindow(), text, caption, MB_OK); returns once the box is closed.
void ShowHelpBox(const char16_t* text, const char16_t* caption);

// GetLocalTime / GetSystemTime: the current moment, every field set.
void ReadLocalTime(DateTimeValue& now);
void ReadSystemTime(DateTimeValue& now);

// The iswspace classification for units above U+00FF (GetStringTypeW, C1_SPACE).
bool IsSpaceAboveLatin1(char16_t unit);

// GetTimeZoneInformation: returns the zone state and fills `zone`.
int32_t ReadTimeZone(ZoneInformation& zone);

// Reads the value "Dlt" of the UTC zone's registry key into `data` (at most
// RegistryValueCapacity bytes). Returns true when the key and value were read;
// `type` and `size` then hold the value's type and byte count as the registry
// reports them. The data is not checked here: the registry does not promise a
// terminator, so the caller validates it.
bool ReadUtcZoneValue(uint8_t (&data)[RegistryValueCapacity], uint32_t& type, uint32_t& size);

// GetLocaleInfoW: writes the text and its NUL into `buffer` and returns the units
// written, NUL included; 0 when the text is not available or does not fit.
int ReadLocaleInfo(uint32_t locale, uint32_t type, char16_t* buffer, int capacity);

// GetDateFormatW / GetTimeFormatW for the user locale, with no picture of our own.
// Same result convention as ReadLocaleInfo. `zone`, when given, is the zone in
// force at the value, for the pictures that show one; the Windows pictures never
// do.
int FormatLocaleDate(uint32_t flags, const DateTimeValue& value, const ZoneInForce* zone, char16_t* buffer,
                     int capacity);
int FormatLocaleTime(uint32_t flags, const DateTimeValue& value, const ZoneInForce* zone, char16_t* buffer,
                     int capacity);

// The picture that FormatLocaleDate (`time` false) or FormatLocaleTime (`time`
// true) writes with `flags`, as a format of the language, so that a reader can
// read the locale's dates and times back. Same result convention as
// ReadLocaleInfo; 0 when the picture cannot be given in the language.
int ReadLocalePicture(bool time, uint32_t flags, char16_t* buffer, int capacity);

// A locale named by a front end that serves several at once (the library),
// where the functions above answer for the one user locale of the process.
// Opened once by name and only read after that, so that any thread may use it.
// Only the native platform opens one; elsewhere OpenNamedLocale gives nullptr.
struct NamedLocale;

// Opens the locale `name` ("fr_FR.UTF-8", "C"), whose texts are read in its own
// character set; nullptr when it is not installed or the name is not a plain
// locale name.
const NamedLocale* OpenNamedLocale(const char* name);
void CloseNamedLocale(const NamedLocale* locale);

// The services above for a named locale, which stands for the user locale;
// `named` nullptr is the user locale itself.
int ReadLocaleInfo(const NamedLocale* named, uint32_t locale, uint32_t type, char16_t* buffer, int capacity);
int FormatLocaleDate(const NamedLocale* named, uint32_t flags, const DateTimeValue& value, const ZoneInForce* zone,
                     char16_t* buffer, int capacity);
int FormatLocaleTime(const NamedLocale* named, uint32_t flags, const DateTimeValue& value, const ZoneInForce* zone,
                     char16_t* buffer, int capacity);
int ReadLocalePicture(const NamedLocale* named, bool time, uint32_t flags, char16_t* buffer, int capacity);

}  // namespace horalux::platform
