// The platform services of the native build, from the C library: the clock, the
// zone of TZ, and names, pictures and digits of the user's locale (LC_ALL, else
// LC_TIME, else LANG). There is no registry, so the UTC zone is always called "UTC".
// While a stand-in platform is installed, every service answers from it instead.
#include <langinfo.h>
#include <locale.h>
#include <time.h>
#include <wchar.h>

#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <cstring>
#include <initializer_list>
#include <new>

#include "calendar/calendar.h"
#include "horalux/platform.h"
#include "horalux/text.h"
#include "horalux/utf8.h"
#include "platform/pictures.h"
#include "platform/spaces.h"
#include "platform/stand_in.h"

namespace horalux::platform {

namespace {

std::atomic<const StandInPlatform*> standIn{nullptr};

const StandInPlatform* StandIn() { return standIn.load(std::memory_order_relaxed); }

// Appends a code point to the `n` units of `buffer` as UTF-16, leaving room for
// the NUL; false when it does not fit. Inside the loops of each decoder, where a
// call per character would cost a tenth of a whole write in a UTF-8 locale.
[[gnu::always_inline]] inline bool PutCodePoint(char32_t cp, char16_t* buffer, int capacity, int& n) {
    if (cp > 0xFFFF) {
        if (n + 2 >= capacity) return false;
        buffer[n++] = HighSurrogate(cp);
        buffer[n++] = LowSurrogate(cp);
    } else {
        if (n + 1 >= capacity) return false;
        buffer[n++] = char16_t(cp);
    }
    return true;
}

// Decodes UTF-8 (or, for other character sets, ASCII) into `buffer` with its NUL.
// Returns the units written, NUL included, or 0 when the text does not fit.
int DecodeLocaleText(const char* text, bool utf8, char16_t* buffer, int capacity) {
    if (buffer == nullptr || capacity < 1 || text == nullptr) return 0;
    int n = 0;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* const end = s + std::strlen(text);
    while (s < end) {
        char32_t cp = DecodeUtf8(s, end);
        if (!utf8 && cp >= 0x80) cp = u'?';
        if (!PutCodePoint(cp, buffer, capacity, n)) return 0;
    }
    buffer[n] = 0;
    return n + 1;
}

// Decodes ISO-8859-1, whose bytes are the first 256 code points, into `buffer`
// with its NUL. Returns the units written, NUL included, or 0 when the text does
// not fit.
int DecodeLatin1(const char* text, char16_t* buffer, int capacity) {
    if (buffer == nullptr || capacity < 1 || text == nullptr) return 0;
    int n = 0;
    for (const unsigned char* s = reinterpret_cast<const unsigned char*>(text); *s != 0; ++s) {
        if (n + 1 >= capacity) return 0;
        buffer[n++] = char16_t(*s);
    }
    buffer[n] = 0;
    return n + 1;
}

static_assert(sizeof(wchar_t) == 4 && __STDC_ISO_10646__ > 0, "the C library's wide characters are code points");

// Decodes text in the character set of `handle` straight into `buffer`, with its
// NUL, by the C library's reading of multibyte characters in that locale, made
// the calling thread's for the while: the shift state is a record on this
// stack, so that any number of threads decode at once, each at full speed. A
// byte the character set does not define, or a character cut short at the end,
// is written as '?'. In a character set that keeps ASCII (`keepsAscii`), a byte
// below 0x80 between characters is that character, read without the C library.
// Returns the units written, NUL included, or 0 when the text does not fit.
int DecodeInLocale(locale_t handle, bool keepsAscii, const char* text, char16_t* buffer, int capacity) {
    if (buffer == nullptr || capacity < 1 || text == nullptr) return 0;
    const locale_t previous = uselocale(handle);
    const char* in = text;
    size_t left = std::strlen(text);
    mbstate_t state{};
    int n = 0;
    bool fits = true;
    while (left > 0 && fits) {
        const unsigned char byte = static_cast<unsigned char>(*in);
        if (keepsAscii && byte < 0x80 && mbsinit(&state) != 0) {
            fits = PutCodePoint(byte, buffer, capacity, n);
            ++in;
            --left;
            continue;
        }
        wchar_t wide = 0;
        size_t used = mbrtowc(&wide, in, left, &state);
        char32_t cp = char32_t(wide);
        if (used == size_t(-1) || used == size_t(-2) || used == 0) {
            cp = u'?';
            used = 1;
            state = mbstate_t{};
        }
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = u'?';
        fits = PutCodePoint(cp, buffer, capacity, n);
        in += used;
        left -= used;
    }
    uselocale(previous);
    if (!fits) return 0;
    buffer[n] = 0;
    return n + 1;
}

// Whether every byte from 0x01 to 0x7F, alone, is the character of that code in
// the character set of `handle`: true of the character sets that locales have,
// false of one where a byte there shifts to other characters.
bool KeepsAscii(locale_t handle) {
    for (int code = 1; code < 0x80; ++code) {
        const char text[2] = {char(code), 0};
        char16_t decoded[4];
        if (DecodeInLocale(handle, false, text, decoded, 4) != 2 || decoded[0] != char16_t(code)) return false;
    }
    return true;
}

// How a locale's texts are read: in the character set its own CODESET names,
// whatever LC_CTYPE the process has; those other than UTF-8, ISO-8859-1 and
// ASCII by the C library in the locale itself.
enum class Charset { Ascii, Utf8, Latin1, Converted };

// The locales of the process for names, pictures and digits: the user's, and the C
// locale for English or when the user's locale is not installed. Each is made once,
// on first use, and kept for the life of the process, so that a name costs a
// look-up and not the loading of locale files or of a converter.
struct Locale {
    locale_t handle;
    Charset charset;
    bool keepsAscii;  // Converted: its bytes below 0x80 are ASCII

    int Decode(const char* text, char16_t* buffer, int capacity) const {
        switch (charset) {
        case Charset::Utf8: return DecodeLocaleText(text, true, buffer, capacity);
        case Charset::Latin1: return DecodeLatin1(text, buffer, capacity);
        case Charset::Converted: return DecodeInLocale(handle, keepsAscii, text, buffer, capacity);
        case Charset::Ascii: break;
        }
        return DecodeLocaleText(text, false, buffer, capacity);
    }

    int Answer(nl_item item, char16_t* buffer, int capacity) const {
        return Decode(nl_langinfo_l(item, handle), buffer, capacity);
    }

    // The day and month names and the designators, decoded once when the locale
    // is made, so that each answer is a copy: units written, NUL included, or 0
    // for a name kept out (too long for its place), which is decoded again.
    static constexpr int NameCount = 40;
    static constexpr int NameCapacity = 64;
    char16_t names[NameCount][NameCapacity];
    int nameUnits[NameCount];
};

// The place of a name's information type among a locale's decoded names, or -1.
int NameSlot(uint32_t type) {
    if (type >= LocaleAm && type <= LocalePm) return int(type - LocaleAm);                   // 0, 1
    if (type >= LocaleDayName1 && type < LocaleDayName1 + 7) return int(type - LocaleDayName1) + 2;
    if (type >= LocaleAbbrevDayName1 && type < LocaleAbbrevDayName1 + 7) return int(type - LocaleAbbrevDayName1) + 9;
    if (type >= LocaleMonthName1 && type < LocaleMonthName1 + 12) return int(type - LocaleMonthName1) + 16;
    if (type >= LocaleAbbrevMonthName1 && type < LocaleAbbrevMonthName1 + 12) {
        return int(type - LocaleAbbrevMonthName1) + 28;
    }
    return -1;
}

// Each slot's information type, the inverse of NameSlot.
uint32_t SlotType(int slot) {
    if (slot < 2) return LocaleAm + uint32_t(slot);
    if (slot < 9) return LocaleDayName1 + uint32_t(slot - 2);
    if (slot < 16) return LocaleAbbrevDayName1 + uint32_t(slot - 9);
    if (slot < 28) return LocaleMonthName1 + uint32_t(slot - 16);
    return LocaleAbbrevMonthName1 + uint32_t(slot - 28);
}

// The locale of names as POSIX chooses one category's: LC_ALL when set, else
// LC_TIME, else LANG; an empty variable counts as unset. Naming the locale, rather
// than asking for the environment's, gives its character type too, so that its
// texts are read in their own character set and its digits are its own.
const char* UserLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != 0) return value;
    }
    return "C";
}

// The locale's handle and how its texts are decoded.
Locale OpenLocale(const char* name) {
    Locale none{};
    none.handle = nullptr;
    none.charset = Charset::Ascii;
    none.keepsAscii = true;
    locale_t handle = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, name, nullptr);
    if (handle == nullptr) handle = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "C", nullptr);
    if (handle == nullptr) return none;
    Locale l = none;
    l.handle = handle;
    const char* codeset = nl_langinfo_l(CODESET, handle);
    if (std::strcmp(codeset, "UTF-8") == 0) {
        l.charset = Charset::Utf8;
    } else if (std::strcmp(codeset, "ISO-8859-1") == 0) {
        l.charset = Charset::Latin1;
    } else if (std::strcmp(codeset, "ANSI_X3.4-1968") != 0) {
        l.charset = Charset::Converted;
        // The C library loads a character set's converter on its first use in
        // any thread, allocating as it does: here, once, rather than in a call.
        l.keepsAscii = KeepsAscii(handle);
    }
    return l;
}

int AnswerName(const Locale& l, uint32_t type, char16_t* buffer, int capacity);

Locale MakeLocale(const char* name) {
    Locale l = OpenLocale(name);
    for (int slot = 0; slot < Locale::NameCount; ++slot) {
        l.nameUnits[slot] = l.handle == nullptr ? 0 : AnswerName(l, SlotType(slot), l.names[slot], Locale::NameCapacity);
    }
    return l;
}

struct ProcessLocales {
    Locale user;
    Locale english;
};

const Locale& ProcessLocale(uint32_t which) {
    // Both made at once, so that a name asks one guard whether they are made.
    static const ProcessLocales locales = {MakeLocale(UserLocaleName()), MakeLocale("C")};
    return which == LocaleEnglishUnitedStates ? locales.english : locales.user;
}

// Writes UTF-16 text to standard output as UTF-8.
void WriteUtf8(const char16_t* text) {
    for (const char16_t* p = text; *p != 0;) {
        char bytes[4];
        std::fwrite(bytes, 1, size_t(EncodeUtf8(NextCodePoint(p), bytes)), stdout);
    }
}

struct tm ToTm(const DateTimeValue& v) {
    struct tm t;
    std::memset(&t, 0, sizeof t);
    t.tm_year = v.year - 1900;
    t.tm_mon = v.month - 1;
    t.tm_mday = v.day;
    t.tm_wday = v.dayOfWeek;
    t.tm_hour = v.hour;
    t.tm_min = v.minute;
    t.tm_sec = v.second;
    return t;
}

// The locale's picture of a value. The zone in force at the value, when given,
// is what a picture's zone part shows; otherwise the C library shows the zone of
// the process as it stands.
int FormatTm(const Locale& l, const char* pattern, const DateTimeValue& value, const ZoneInForce* zone,
             char16_t* buffer, int capacity) {
    if (l.handle == nullptr) return 0;
    char bytes[1024];
    struct tm t = ToTm(value);
    char name[ZoneNameCapacity];
    if (zone != nullptr) {
        // Zone abbreviations are ASCII.
        int i = 0;
        for (; i < ZoneNameCapacity - 1 && zone->name[i] != 0; ++i) {
            name[i] = zone->name[i] < 0x80 ? char(zone->name[i]) : '?';
        }
        name[i] = 0;
        t.tm_isdst = zone->state == ZoneDaylight ? 1 : 0;
        t.tm_gmtoff = -long(zone->biasSeconds);
        t.tm_zone = name;
    }
    size_t n = strftime_l(bytes, sizeof bytes, pattern, &t, l.handle);
    if (n == 0) return 0;
    return l.Decode(bytes, buffer, capacity);
}

// The pictures of FormatLocaleDate (`time` false) and FormatLocaleTime, which
// ReadLocalePicture translates: the short date is the locale's date picture; the
// long date spells out the names; the time is the locale's time picture, or a
// 24-hour time without designator.
const char* StrftimePicture(bool time, uint32_t flags) {
    if (time) return IsPlain24HourTime(flags) ? "%H:%M:%S" : "%X";
    return (flags & DateLong) ? "%A %-d %B %Y" : "%x";
}

// Units of one of the locale's pictures, decoded; no locale's comes near.
constexpr int LocalePictureCapacity = 128;

// The picture `item` of the locale, decoded into `buffer`; nullptr when it does
// not fit.
const char16_t* ReadPicture(const Locale& l, nl_item item, char16_t (&buffer)[LocalePictureCapacity]) {
    return l.Answer(item, buffer, LocalePictureCapacity) > 0 ? buffer : nullptr;
}

void FromTm(const struct tm& t, long nanoseconds, DateTimeValue& out) {
    out.year = uint16_t(t.tm_year + 1900);
    out.month = uint16_t(t.tm_mon + 1);
    out.dayOfWeek = uint16_t(t.tm_wday);
    out.day = uint16_t(t.tm_mday);
    out.hour = uint16_t(t.tm_hour);
    out.minute = uint16_t(t.tm_min);
    out.second = uint16_t(t.tm_sec > 59 ? 59 : t.tm_sec);
    out.millisecond = uint16_t(nanoseconds / 1000000);
}

void ReadClock(bool utc, DateTimeValue& now) {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    // UTC by the calendar's own reckoning: gmtime_r would first read the zone
    // of TZ, once, into memory it allocates, where UTC needs no zone at all.
    if (utc && DateTimeFromSeconds(ts.tv_sec, now) == 0) {
        now.millisecond = uint16_t(ts.tv_nsec / 1000000);
        return;
    }
    struct tm t;
    if (utc) gmtime_r(&ts.tv_sec, &t);
    else localtime_r(&ts.tv_sec, &t);
    FromTm(t, ts.tv_nsec, now);
}

}  // namespace

void InstallStandInPlatform(const StandInPlatform* platform) { standIn.store(platform); }

void* StandardErrorHandle() { return reinterpret_cast<void*>(intptr_t(2)); }

// Without a window system the help text goes to standard output, under its caption.
void ShowHelpBox(const char16_t* text, const char16_t* caption) {
    if (const StandInPlatform* s = StandIn()) return s->showHelpBox(text, caption);
    WriteUtf8(caption);
    WriteUtf8(u"\n\n");
    WriteUtf8(text);
    std::fflush(stdout);
}

void ReadLocalTime(DateTimeValue& now) {
    if (const StandInPlatform* s = StandIn()) return s->readLocalTime(now);
    ReadClock(false, now);
}

void ReadSystemTime(DateTimeValue& now) {
    if (const StandInPlatform* s = StandIn()) return s->readSystemTime(now);
    ReadClock(true, now);
}

bool IsSpaceAboveLatin1(char16_t unit) { return IsWindowsSpaceAboveLatin1(unit); }

// Windows keeps a standard bias and a daylight bias beside the base bias; the C
// library gives the offset and the zone's name in force at any moment. Mid-January
// and mid-July of this year tell the standard time from daylight saving time, in
// either hemisphere. Only localtime_r is used: tzset and the globals tzname,
// timezone and daylight are rewritten while other threads read them.
int32_t ReadTimeZone(ZoneInformation& zone) {
    if (const StandInPlatform* s = StandIn()) return s->readTimeZone(zone);
    std::memset(&zone, 0, sizeof zone);
    const time_t now = time(nullptr);
    struct tm current;
    localtime_r(&now, &current);
    struct tm standard = current;
    struct tm summer = current;
    bool hasDaylight = false;
    for (int month : {0, 6}) {
        struct tm probe;
        std::memset(&probe, 0, sizeof probe);
        probe.tm_year = current.tm_year;
        probe.tm_mon = month;
        probe.tm_mday = 15;
        probe.tm_hour = 12;
        const time_t instant = timegm(&probe);
        localtime_r(&instant, &probe);
        if (probe.tm_isdst > 0) {
            summer = probe;
            hasDaylight = true;
        } else {
            standard = probe;
        }
    }
    if (current.tm_isdst > 0) {
        summer = current;
        hasDaylight = true;
    } else if (hasDaylight) {
        standard = current;
    }
    const int32_t standardBias = int32_t(-standard.tm_gmtoff / 60);
    zone.bias = standardBias;
    zone.daylightBias = hasDaylight ? int32_t(-summer.tm_gmtoff / 60) - standardBias : -60;
    DecodeLocaleText(standard.tm_zone, false, zone.standardName, ZoneNameCapacity);
    DecodeLocaleText(hasDaylight ? summer.tm_zone : standard.tm_zone, false, zone.daylightName, ZoneNameCapacity);
    if (!hasDaylight) {
        // A zone without daylight saving: the offset in force is the zone's.
        zone.bias = int32_t(-current.tm_gmtoff / 60);
        return ZoneUnknown;
    }
    return current.tm_isdst > 0 ? ZoneDaylight : ZoneStandard;
}

bool ReadUtcZoneValue(uint8_t (&data)[RegistryValueCapacity], uint32_t& type, uint32_t& size) {
    if (const StandInPlatform* s = StandIn()) return s->readUtcZoneValue(data, type, size);
    return false;
}

namespace {

// A text of the locale: a copy of a name decoded when the locale was made, or
// read from the C library.
int AnswerLocaleInfo(const Locale& l, uint32_t type, char16_t* buffer, int capacity) {
    if (l.handle == nullptr) return 0;
    const int slot = NameSlot(type);
    if (slot >= 0 && l.nameUnits[slot] > 0) {
        const int units = l.nameUnits[slot];
        if (buffer == nullptr || capacity < units) return 0;
        std::memcpy(buffer, l.names[slot], size_t(units) * sizeof(char16_t));
        return units;
    }
    return AnswerName(l, type, buffer, capacity);
}

// A text of the locale read from the C library and decoded.
int AnswerName(const Locale& l, uint32_t type, char16_t* buffer, int capacity) {
    // Windows counts day names from Monday, the C library from Sunday.
    if (type >= LocaleDayName1 && type < LocaleDayName1 + 7)
        return l.Answer(nl_item(DAY_1 + (type - LocaleDayName1 + 1) % 7), buffer, capacity);
    if (type >= LocaleAbbrevDayName1 && type < LocaleAbbrevDayName1 + 7)
        return l.Answer(nl_item(ABDAY_1 + (type - LocaleAbbrevDayName1 + 1) % 7), buffer, capacity);
    if (type >= LocaleMonthName1 && type < LocaleMonthName1 + 12)
        return l.Answer(nl_item(MON_1 + (type - LocaleMonthName1)), buffer, capacity);
    if (type >= LocaleAbbrevMonthName1 && type < LocaleAbbrevMonthName1 + 12)
        return l.Answer(nl_item(ABMON_1 + (type - LocaleAbbrevMonthName1)), buffer, capacity);
    if (type == LocaleAm || type == LocalePm) {
        // Locales with a 24-hour clock leave the designators empty; say AM and PM.
        int n = l.Answer(type == LocaleAm ? AM_STR : PM_STR, buffer, capacity);
        if (n == 1) return DecodeLocaleText(type == LocaleAm ? "AM" : "PM", false, buffer, capacity);
        return n;
    }
    if (type == LocaleNativeDigits) {
        char digits[64] = {};
        size_t used = 0;
        for (int i = 0; i < 10; ++i) {
            const char* d = nl_langinfo_l(nl_item(_NL_CTYPE_OUTDIGIT0_MB + i), l.handle);
            size_t n = std::strlen(d);
            if (n == 0 || used + n >= sizeof digits) return DecodeLocaleText("0123456789", false, buffer, capacity);
            std::memcpy(digits + used, d, n);
            used += n;
        }
        return l.Decode(digits, buffer, capacity);
    }
    return 0;
}

// The locale's picture as a format of the language.
int AnswerLocalePicture(const Locale& l, bool time, uint32_t flags, char16_t* buffer, int capacity) {
    if (l.handle == nullptr) return StartPictureFormat(buffer, capacity).Finish(false);
    char16_t picture[LocalePictureCapacity];
    char16_t datePicture[LocalePictureCapacity];
    char16_t timePicture[LocalePictureCapacity];
    char16_t dateTimePicture[LocalePictureCapacity];
    char16_t time12Picture[LocalePictureCapacity];
    DecodeLocaleText(StrftimePicture(time, flags), false, picture, LocalePictureCapacity);
    const bool am = *nl_langinfo_l(AM_STR, l.handle) != 0;
    const bool pm = *nl_langinfo_l(PM_STR, l.handle) != 0;
    const StrftimeLocale locale = {
        ReadPicture(l, D_FMT, datePicture),
        ReadPicture(l, T_FMT, timePicture),
        ReadPicture(l, D_T_FMT, dateTimePicture),
        ReadPicture(l, T_FMT_AMPM, time12Picture),
        am && pm ? StrftimeDesignators::Named : am || pm ? StrftimeDesignators::OneEmpty : StrftimeDesignators::Empty,
    };
    return TranslateStrftimePicture(picture, locale, buffer, capacity);
}

}  // namespace

int ReadLocaleInfo(uint32_t locale, uint32_t type, char16_t* buffer, int capacity) {
    if (const StandInPlatform* s = StandIn()) return s->readLocaleInfo(locale, type, buffer, capacity);
    return AnswerLocaleInfo(ProcessLocale(locale), type, buffer, capacity);
}

int ReadLocalePicture(bool time, uint32_t flags, char16_t* buffer, int capacity) {
    if (const StandInPlatform* s = StandIn()) return s->readLocalePicture(time, flags, buffer, capacity);
    return AnswerLocalePicture(ProcessLocale(LocaleUserDefault), time, flags, buffer, capacity);
}

int FormatLocaleDate(uint32_t flags, const DateTimeValue& value, const ZoneInForce* zone, char16_t* buffer,
                     int capacity) {
    if (const StandInPlatform* s = StandIn()) return s->formatLocaleDate(flags, value, buffer, capacity);
    return FormatTm(ProcessLocale(LocaleUserDefault), StrftimePicture(false, flags), value, zone, buffer, capacity);
}

int FormatLocaleTime(uint32_t flags, const DateTimeValue& value, const ZoneInForce* zone, char16_t* buffer,
                     int capacity) {
    if (const StandInPlatform* s = StandIn()) return s->formatLocaleTime(flags, value, buffer, capacity);
    return FormatTm(ProcessLocale(LocaleUserDefault), StrftimePicture(true, flags), value, zone, buffer, capacity);
}

// A named locale: the locale itself, for the user locale's texts, and the C
// locale of its own for the English ones, so that nothing of it comes from the
// process's environment.
struct NamedLocale {
    Locale user;
    Locale english;
};

namespace {

// A plain locale name: letters, digits and "_.@-", as the C library's locale
// folders are named, and no more than a locale's name needs. A name with a
// slash would be taken as a path by the C library, so none reaches it.
bool IsPlainLocaleName(const char* name) {
    constexpr size_t MaxLocaleName = 64;
    size_t length = 0;
    for (const char* c = name; *c != 0; ++c, ++length) {
        const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
                           *c == '_' || *c == '.' || *c == '@' || *c == '-';
        if (!plain || length == MaxLocaleName) return false;
    }
    return length > 0 && name[0] != '.';
}

void FreeLocale(Locale& l) {
    if (l.handle != nullptr) freelocale(l.handle);
}

const Locale& UserOf(const NamedLocale* named, uint32_t locale) {
    if (locale == LocaleEnglishUnitedStates) return named->english;
    return named->user;
}

}  // namespace

const NamedLocale* OpenNamedLocale(const char* name) {
    if (name == nullptr || !IsPlainLocaleName(name)) return nullptr;
    // Made without the C locale's fallback that OpenLocale has: a name that is
    // not installed is refused.
    locale_t probe = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, name, nullptr);
    if (probe == nullptr) return nullptr;
    freelocale(probe);
    NamedLocale* named = new (std::nothrow) NamedLocale;
    if (named == nullptr) return nullptr;
    named->user = MakeLocale(name);
    named->english = MakeLocale("C");
    if (named->user.handle == nullptr || named->english.handle == nullptr) {
        CloseNamedLocale(named);
        return nullptr;
    }
    return named;
}

void CloseNamedLocale(const NamedLocale* locale) {
    if (locale == nullptr) return;
    NamedLocale* named = const_cast<NamedLocale*>(locale);
    FreeLocale(named->user);
    FreeLocale(named->english);
    delete named;
}

int ReadLocaleInfo(const NamedLocale* named, uint32_t locale, uint32_t type, char16_t* buffer, int capacity) {
    if (named == nullptr) return ReadLocaleInfo(locale, type, buffer, capacity);
    return AnswerLocaleInfo(UserOf(named, locale), type, buffer, capacity);
}

int FormatLocaleDate(const NamedLocale* named, uint32_t flags, const DateTimeValue& value, const ZoneInForce* zone,
                     char16_t* buffer, int capacity) {
    if (named == nullptr) return FormatLocaleDate(flags, value, zone, buffer, capacity);
    return FormatTm(named->user, StrftimePicture(false, flags), value, zone, buffer, capacity);
}

int FormatLocaleTime(const NamedLocale* named, uint32_t flags, const DateTimeValue& value, const ZoneInForce* zone,
                     char16_t* buffer, int capacity) {
    if (named == nullptr) return FormatLocaleTime(flags, value, zone, buffer, capacity);
    return FormatTm(named->user, StrftimePicture(true, flags), value, zone, buffer, capacity);
}

int ReadLocalePicture(const NamedLocale* named, bool time, uint32_t flags, char16_t* buffer, int capacity) {
    if (named == nullptr) return ReadLocalePicture(time, flags, buffer, capacity);
    return AnswerLocalePicture(named->user, time, flags, buffer, capacity);
}

}  // namespace horalux::platform
