// The platform services of the DLL: thin wrappers over KERNEL32, ADVAPI32 and
// USER32 with the contracts stated in horalux/platform.h.
#include <windows.h>

#include <cstring>

#include "horalux/platform.h"
#include "horalux/text.h"
#include "platform/pictures.h"

namespace horalux::platform {

static_assert(sizeof(SYSTEMTIME) == sizeof(DateTimeValue), "DateTimeValue must have the SYSTEMTIME layout");
static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 text is passed to the wide Windows services as is");
static_assert(LocaleUserDefault == LOCALE_USER_DEFAULT && LocaleAm == LOCALE_S1159 && LocalePm == LOCALE_S2359 &&
                  LocaleDayName1 == LOCALE_SDAYNAME1 && LocaleAbbrevDayName1 == LOCALE_SABBREVDAYNAME1 &&
                  LocaleMonthName1 == LOCALE_SMONTHNAME1 && LocaleAbbrevMonthName1 == LOCALE_SABBREVMONTHNAME1 &&
                  LocaleNativeDigits == LOCALE_SNATIVEDIGITS,
              "locale information types must have the Windows values");
static_assert(DateShort == DATE_SHORTDATE && DateLong == DATE_LONGDATE && TimeNoMarker == TIME_NOTIMEMARKER &&
                  TimeForce24Hour == TIME_FORCE24HOURFORMAT,
              "date and time flags must have the Windows values");
static_assert(ZoneUnknown == TIME_ZONE_ID_UNKNOWN && ZoneStandard == TIME_ZONE_ID_STANDARD &&
                  ZoneDaylight == TIME_ZONE_ID_DAYLIGHT && ZoneInvalid == int32_t(TIME_ZONE_ID_INVALID),
              "zone states must have the Windows values");
static_assert(RegistryString == REG_SZ, "registry types must have the Windows values");

namespace {

wchar_t* Wide(char16_t* text) { return reinterpret_cast<wchar_t*>(text); }
const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }
const SYSTEMTIME* AsSystemTime(const DateTimeValue& value) { return reinterpret_cast<const SYSTEMTIME*>(&value); }

}  // namespace

void* StandardErrorHandle() { return GetStdHandle(STD_ERROR_HANDLE); }

void ShowHelpBox(const char16_t* text, const char16_t* caption) {
    MessageBoxW(GetForegroundWindow(), Wide(text), Wide(caption), MB_OK);
}

void ReadLocalTime(DateTimeValue& now) { GetLocalTime(reinterpret_cast<SYSTEMTIME*>(&now)); }

void ReadSystemTime(DateTimeValue& now) { GetSystemTime(reinterpret_cast<SYSTEMTIME*>(&now)); }

bool IsSpaceAboveLatin1(char16_t unit) {
    WORD type = 0;
    const wchar_t c = wchar_t(unit);
    return GetStringTypeW(CT_CTYPE1, &c, 1, &type) && (type & C1_SPACE) != 0;
}

int32_t ReadTimeZone(ZoneInformation& zone) {
    TIME_ZONE_INFORMATION info;
    std::memset(&info, 0, sizeof info);
    const DWORD state = GetTimeZoneInformation(&info);
    zone.bias = info.Bias;
    zone.standardBias = info.StandardBias;
    zone.daylightBias = info.DaylightBias;
    static_assert(sizeof info.StandardName == sizeof zone.standardName, "zone names are 32 units");
    std::memcpy(zone.standardName, info.StandardName, sizeof zone.standardName);
    std::memcpy(zone.daylightName, info.DaylightName, sizeof zone.daylightName);
    zone.standardName[ZoneNameCapacity - 1] = 0;
    zone.daylightName[ZoneNameCapacity - 1] = 0;
    return int32_t(state);
}

bool ReadUtcZoneValue(uint8_t (&data)[RegistryValueCapacity], uint32_t& type, uint32_t& size) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones\\UTC", 0,
                      KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    DWORD valueType = 0;
    DWORD valueSize = RegistryValueCapacity;
    const LONG status = RegQueryValueExW(key, L"Dlt", nullptr, &valueType, data, &valueSize);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return false;
    type = valueType;
    size = valueSize;
    return true;
}

int ReadLocaleInfo(uint32_t locale, uint32_t type, char16_t* buffer, int capacity) {
    return GetLocaleInfoW(locale, type, Wide(buffer), capacity);
}

int FormatLocaleDate(uint32_t flags, const DateTimeValue& value, const ZoneInForce*, char16_t* buffer,
                     int capacity) {
    return GetDateFormatW(LOCALE_USER_DEFAULT, flags, AsSystemTime(value), nullptr, Wide(buffer), capacity);
}

int FormatLocaleTime(uint32_t flags, const DateTimeValue& value, const ZoneInForce*, char16_t* buffer,
                     int capacity) {
    return GetTimeFormatW(LOCALE_USER_DEFAULT, flags, AsSystemTime(value), nullptr, Wide(buffer), capacity);
}

namespace {

// Units of a picture of the user locale: Windows allows 80.
constexpr int LocalePictureCapacity = 128;

// The user's calendar counts its years and months as the Gregorian one does, in
// whatever language its names are: the Gregorian calendars, localized, of the
// United States, of the Middle East in French, in Arabic and transliterated in
// English and in French. Another calendar (Japanese eras, Thai Buddhist years,
// Hijri months ...) writes dates that no format of the language writes.
bool GregorianCalendar() {
    char16_t type[8];
    const char16_t* digits = type;
    uint32_t calendar = 0;
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICALENDARTYPE, Wide(type), 8) == 0) return false;
    ReadDecimal(digits, calendar);
    return calendar == CAL_GREGORIAN || calendar == CAL_GREGORIAN_US || calendar == CAL_GREGORIAN_ME_FRENCH ||
           calendar == CAL_GREGORIAN_ARABIC || calendar == CAL_GREGORIAN_XLIT_ENGLISH ||
           calendar == CAL_GREGORIAN_XLIT_FRENCH;
}

bool SameText(const char16_t* a, const char16_t* b) {
    while (*a != 0 && *a == *b) ++a, ++b;
    return *a == *b;
}

// Some month of the user locale has a genitive name (or abbreviation, from
// `first`) other than its own, or one that cannot be told from it.
bool GenitiveMonthNames(LCTYPE first) {
    for (LCTYPE month = 0; month < 12; ++month) {
        char16_t name[LocalePictureCapacity];
        char16_t genitive[LocalePictureCapacity];
        if (GetLocaleInfoW(LOCALE_USER_DEFAULT, first + month, Wide(name), LocalePictureCapacity) == 0 ||
            GetLocaleInfoW(LOCALE_USER_DEFAULT, (first + month) | LOCALE_RETURN_GENITIVE_NAMES, Wide(genitive),
                           LocalePictureCapacity) == 0 ||
            !SameText(name, genitive)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The picture of the flags that GetDateFormatW and GetTimeFormatW take from the
// user locale; other flags change what they write beyond a picture.
int ReadLocalePicture(bool time, uint32_t flags, char16_t* buffer, int capacity) {
    const uint32_t known = time ? TimeNoMarker | TimeForce24Hour : DateShort | DateLong;
    char16_t picture[LocalePictureCapacity];
    const LCTYPE type = time ? LOCALE_STIMEFORMAT : (flags & DateLong) ? LOCALE_SLONGDATE : LOCALE_SSHORTDATE;
    if ((flags & ~known) != 0 || (!time && flags == known) || (!time && !GregorianCalendar()) ||
        GetLocaleInfoW(LOCALE_USER_DEFAULT, type, Wide(picture), LocalePictureCapacity) == 0) {
        return StartPictureFormat(buffer, capacity).Finish(false);
    }
    const WindowsPictureRules rules = {time, time ? flags : 0, !time && GenitiveMonthNames(LOCALE_SMONTHNAME1),
                                       !time && GenitiveMonthNames(LOCALE_SABBREVMONTHNAME1)};
    return TranslateWindowsPicture(picture, rules, buffer, capacity);
}

}  // namespace horalux::platform

#include "platform/single_locale.h"
