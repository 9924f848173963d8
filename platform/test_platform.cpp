#include "platform/test_platform.h"

#include <atomic>
#include <cstring>

#include "horalux/text.h"
#include "platform/pictures.h"
#include "platform/stand_in.h"

namespace horalux::platform {

// The initializers follow TestLocale's field order: day names, abbreviated day names, month names,
// abbreviated months, AM, PM, native digits, short date, long date and time pictures. For example,
// the short date of the default clock comes out as "3/5/2024".
const TestLocale TestEnglish = {
    {u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday", u"Sunday"},
    {u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat", u"Sun"},
    {u"January", u"February", u"March", u"April", u"May", u"June", u"July", u"August", u"September",
     u"October", u"November", u"December"},
    {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"},
    u"AM",
    u"PM",
    u"0123456789",
    u"M/d/yyyy",
    u"dddd, MMMM d, yyyy",
    u"h:mm:ss tt",
};

const TestLocale TestFrench = {
    {u"lundi", u"mardi", u"mercredi", u"jeudi", u"vendredi", u"samedi", u"dimanche"},
    {u"lun.", u"mar.", u"mer.", u"jeu.", u"ven.", u"sam.", u"dim."},
    {u"janvier", u"f\u00e9vrier", u"mars", u"avril", u"mai", u"juin", u"juillet", u"ao\u00fbt", u"septembre",
     u"octobre", u"novembre", u"d\u00e9cembre"},
    {u"janv.", u"f\u00e9vr.", u"mars", u"avr.", u"mai", u"juin", u"juil.", u"ao\u00fbt", u"sept.", u"oct.",
     u"nov.", u"d\u00e9c."},
    u"AM",
    u"PM",
    u"0123456789",
    u"dd/MM/yyyy",
    u"dddd d MMMM yyyy",
    u"HH:mm:ss",
};

// The abbreviated day and month tables repeat the full names unit for unit, and each designator is
// one unit, so "t" and "tt" write the same text.
const TestLocale TestArabic = {
    {u"\u0627\u0644\u0627\u062b\u0646\u064a\u0646", u"\u0627\u0644\u062b\u0644\u0627\u062b\u0627\u0621",
     u"\u0627\u0644\u0623\u0631\u0628\u0639\u0627\u0621", u"\u0627\u0644\u062e\u0645\u064a\u0633",
     u"\u0627\u0644\u062c\u0645\u0639\u0629", u"\u0627\u0644\u0633\u0628\u062a", u"\u0627\u0644\u0623\u062d\u062f"},
    {u"\u0627\u0644\u0627\u062b\u0646\u064a\u0646", u"\u0627\u0644\u062b\u0644\u0627\u062b\u0627\u0621",
     u"\u0627\u0644\u0623\u0631\u0628\u0639\u0627\u0621", u"\u0627\u0644\u062e\u0645\u064a\u0633",
     u"\u0627\u0644\u062c\u0645\u0639\u0629", u"\u0627\u0644\u0633\u0628\u062a", u"\u0627\u0644\u0623\u062d\u062f"},
    {u"\u064a\u0646\u0627\u064a\u0631", u"\u0641\u0628\u0631\u0627\u064a\u0631", u"\u0645\u0627\u0631\u0633",
     u"\u0623\u0628\u0631\u064a\u0644", u"\u0645\u0627\u064a\u0648", u"\u064a\u0648\u0646\u064a\u0648",
     u"\u064a\u0648\u0644\u064a\u0648", u"\u0623\u063a\u0633\u0637\u0633", u"\u0633\u0628\u062a\u0645\u0628\u0631",
     u"\u0623\u0643\u062a\u0648\u0628\u0631", u"\u0646\u0648\u0641\u0645\u0628\u0631", u"\u062f\u064a\u0633\u0645\u0628\u0631"},
    {u"\u064a\u0646\u0627\u064a\u0631", u"\u0641\u0628\u0631\u0627\u064a\u0631", u"\u0645\u0627\u0631\u0633",
     u"\u0623\u0628\u0631\u064a\u0644", u"\u0645\u0627\u064a\u0648", u"\u064a\u0648\u0646\u064a\u0648",
     u"\u064a\u0648\u0644\u064a\u0648", u"\u0623\u063a\u0633\u0637\u0633", u"\u0633\u0628\u062a\u0645\u0628\u0631",
     u"\u0623\u0643\u062a\u0648\u0628\u0631", u"\u0646\u0648\u0641\u0645\u0628\u0631", u"\u062f\u064a\u0633\u0645\u0628\u0631"},
    u"\u0635",
    u"\u0645",
    u"\u0660\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669",
    u"d/M/yyyy",
    u"dddd, d MMMM, yyyy",
    u"h:mm:ss tt",
};

namespace {

// Every service lambda dereferences this without a check, so it must be non-null whenever Services
// is installed; InstallTestPlatform sets both together.
std::atomic<TestPlatform*> installed{nullptr};

void CopyInto(char16_t* target, size_t capacity, const char16_t* source) {
    CopyBounded(target, capacity, source);
}

}  // namespace

TestPlatform DefaultTestPlatform() {
    TestPlatform p;
    // Zeroing first clears the read counters, countReads, the help buffers and the registry bytes,
    // so only the fields set below differ from zero.
    std::memset(&p, 0, sizeof p);
    // The fields are in SYSTEMTIME order: year, month, day of week (2, counted from Sunday as 0),
    // day, hour, minute, second, millisecond.
    p.localNow = DateTimeValue{2024, 3, 2, 5, 13, 5, 9, 250};
    // System time is local time plus the bias of 300 minutes: 13:05 local plus 5 hours gives
    // 18:05.
    p.systemNow = DateTimeValue{2024, 3, 2, 5, 18, 5, 9, 250};
    p.zoneState = ZoneStandard;
    p.zone.bias = 300;
    p.zone.standardBias = 0;
    p.zone.daylightBias = -60;
    CopyInto(p.zone.standardName, ZoneNameCapacity, u"Eastern Standard Time");
    CopyInto(p.zone.daylightName, ZoneNameCapacity, u"Eastern Daylight Time");
    p.utcValuePresent = false;
    p.userLocale = &TestEnglish;
    return p;
}

TestPlatform* InstalledTestPlatform() { return installed.load(std::memory_order_relaxed); }

void SetTestUtcValue(TestPlatform& platform, const char16_t* text) {
    // The count includes the NUL; a text longer than the value's capacity is cut to the capacity's
    // whole units.
    size_t units = TextLength(text) + 1;
    if (units * 2 > RegistryValueCapacity) units = RegistryValueCapacity / 2;
    std::memcpy(platform.utcValue, text, units * 2);
    platform.utcValuePresent = true;
    platform.utcValueType = RegistryString;
    platform.utcValueSize = uint32_t(units * 2);
}

namespace {

// Writes `text` with its NUL as GetLocaleInfoW does: all or nothing.
int Answer(const char16_t* text, char16_t* buffer, int capacity) {
    // Like GetLocaleInfoW, a text that doesn't fit writes nothing: "PM" needs 3 units, so a
    // capacity of 2 returns 0.
    if (text == nullptr) return 0;
    int units = int(TextLength(text)) + 1;
    if (buffer == nullptr || units > capacity) return 0;
    for (int i = 0; i < units; ++i) buffer[i] = text[i];
    return units;
}

int AnswerLocaleInfo(uint32_t locale, uint32_t type, char16_t* buffer, int capacity) {
    // Only the English (United States) identifier has a fixed answer; every other locale
    // identifier is answered from the installed user locale.
    const TestLocale* l = locale == LocaleEnglishUnitedStates ? &TestEnglish : InstalledTestPlatform()->userLocale;
    if (l == nullptr) return 0;
    // Each LCTYPE range is indexed by its offset from the first type, so LocaleDayName1 + 6 reads
    // dayNames[6], the Sunday name. Types outside these ranges, including the picture types,
    // answer 0.
    if (type >= LocaleDayName1 && type < LocaleDayName1 + 7) return Answer(l->dayNames[type - LocaleDayName1], buffer, capacity);
    if (type >= LocaleAbbrevDayName1 && type < LocaleAbbrevDayName1 + 7)
        return Answer(l->abbrevDayNames[type - LocaleAbbrevDayName1], buffer, capacity);
    if (type >= LocaleMonthName1 && type < LocaleMonthName1 + 12)
        return Answer(l->monthNames[type - LocaleMonthName1], buffer, capacity);
    if (type >= LocaleAbbrevMonthName1 && type < LocaleAbbrevMonthName1 + 12)
        return Answer(l->abbrevMonthNames[type - LocaleAbbrevMonthName1], buffer, capacity);
    if (type == LocaleAm) return Answer(l->am, buffer, capacity);
    if (type == LocalePm) return Answer(l->pm, buffer, capacity);
    if (type == LocaleNativeDigits) return Answer(l->nativeDigits, buffer, capacity);
    return 0;
}

struct PictureWriter {
    char16_t* buffer;
    int capacity;
    int length;
    bool overflow;

    void Put(char16_t c) {
        // One unit is always kept back for the NUL: a capacity of 5 holds 4 units. Once full,
        // length stops growing, so every later Put also fails and overflow stays set.
        if (length + 1 < capacity) {
            buffer[length++] = c;
        } else {
            overflow = true;
        }
    }
    void PutText(const char16_t* text) {
        while (*text != 0) Put(*text++);
    }
    // Digits are collected lowest first, padded with zeros to minDigits, then written in reverse:
    // 5 with minDigits 2 gives "05". Ten slots hold any 32-bit unsigned value, and callers ask for
    // at most 4 digits.
    void PutNumber(unsigned value, int minDigits) {
        char16_t digits[10];
        int n = 0;
        do {
            digits[n++] = char16_t(u'0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (n < minDigits) digits[n++] = u'0';
        while (n > 0) Put(digits[--n]);
    }
};

// Writes `value` through a Windows picture of the locale, as GetDateFormatW and
// GetTimeFormatW do.
int FormatPicture(const TestLocale& locale, const char16_t* picture, const DateTimeValue& value,
                  char16_t* buffer, int capacity) {
    if (buffer == nullptr || capacity < 1) return 0;
    PictureWriter w{buffer, capacity, 0, false};
    // SYSTEMTIME counts Sunday as 0, but the locale tables start on Monday: 0 maps to 6 and 2
    // (Tuesday) to 1.
    const unsigned weekday = value.dayOfWeek == 0 ? 6u : value.dayOfWeek - 1u;  // Monday first
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    const unsigned hour12 = value.hour % 12 == 0 ? 12u : value.hour % 12u;
    const char16_t* designator = value.hour < 12 ? locale.am : locale.pm;
    if (designator == nullptr) designator = u"";
    for (const char16_t* p = picture; *p != 0;) {
        char16_t c = *p;
        // Quoted text is copied without its quotes; an unclosed quote copies to the end of the
        // picture.
        if (c == u'\'') {
            ++p;
            while (*p != 0 && *p != u'\'') w.Put(*p++);
            if (*p == u'\'') ++p;
            continue;
        }
        int run = 0;
        while (p[run] == c) ++run;
        p += run;
        switch (c) {
            case u'd':
                if (run <= 2) w.PutNumber(value.day, run);
                else w.PutText(run == 3 ? locale.abbrevDayNames[weekday] : locale.dayNames[weekday]);
                break;
            case u'M':
                if (run <= 2) w.PutNumber(value.month, run);
                else w.PutText(run == 3 ? locale.abbrevMonthNames[value.month - 1] : locale.monthNames[value.month - 1]);
                break;
            case u'y':
                // One or two y's write the last two digits padded, so 2024 gives "24". Three or
                // more write four digits.
                if (run <= 2) w.PutNumber(value.year % 100, run);
                else w.PutNumber(value.year, 4);
                break;
            case u'h': w.PutNumber(hour12, run > 2 ? 2 : run); break;
            case u'H': w.PutNumber(value.hour, run > 2 ? 2 : run); break;
            case u'm': w.PutNumber(value.minute, run > 2 ? 2 : run); break;
            case u's': w.PutNumber(value.second, run > 2 ? 2 : run); break;
            case u't':
                if (run == 1) {
                    // A single "t" writes just the first unit of the designator, and nothing when
                    // the designator is empty.
                    if (designator[0] != 0) w.Put(designator[0]);
                }
                else w.PutText(designator);
                break;
            default:
                // Letters without a meaning, separators and spaces are copied as they are, the
                // whole run.
                for (int i = 0; i < run; ++i) w.Put(c);
                break;
        }
    }
    // When the text is cut short, nothing counts as written, as with GetDateFormatW. On success
    // the return includes the NUL: "3/5/2024" returns 9.
    if (w.overflow) return 0;
    buffer[w.length] = 0;
    return w.length + 1;
}

// The picture of FormatLocaleDate (`time` false) or FormatLocaleTime.
const char16_t* Picture(const TestLocale& locale, bool time, uint32_t flags) {
    // With the flags IsPlain24HourTime accepts, the locale's picture is replaced by a fixed
    // 24-hour one; otherwise DateLong alone chooses between the two date pictures.
    if (time) return IsPlain24HourTime(flags) ? u"HH:mm:ss" : locale.time;
    return (flags & DateLong) ? locale.longDate : locale.shortDate;
}

// The services, answered from the installed test platform.
const StandInPlatform Services = {
    [](const char16_t* text, const char16_t* caption) {
        TestPlatform& p = *InstalledTestPlatform();
        // Each request counts as one box, and the text and caption keep only the last request, cut
        // to the buffers by CopyBounded.
        ++p.helpBoxes;
        CopyBounded(p.helpText, text);
        CopyBounded(p.helpCaption, caption);
    },
    [](DateTimeValue& now) { now = InstalledTestPlatform()->localNow; },
    [](DateTimeValue& now) { now = InstalledTestPlatform()->systemNow; },
    [](ZoneInformation& zone) {
        TestPlatform& p = *InstalledTestPlatform();
        // Reads are counted only while the test sets countReads; the header reserves that for a
        // test on one thread, because the counters are plain ints.
        if (p.countReads) ++p.zoneReads;
        zone = p.zone;
        return p.zoneState;
    },
    [](uint8_t (&data)[RegistryValueCapacity], uint32_t& type, uint32_t& size) {
        TestPlatform& p = *InstalledTestPlatform();
        if (p.countReads) ++p.registryReads;
        // An absent value answers false before the outputs are touched, as a failed registry open
        // does.
        if (!p.utcValuePresent) return false;
        std::memcpy(data, p.utcValue, RegistryValueCapacity);
        type = p.utcValueType;
        size = p.utcValueSize;
        return true;
    },
    AnswerLocaleInfo,
    [](bool time, uint32_t flags, char16_t* buffer, int capacity) {
        // The test platform's pictures take no flags of their own.
        const WindowsPictureRules rules = {time, 0, false, false};
        return TranslateWindowsPicture(Picture(*InstalledTestPlatform()->userLocale, time, flags), rules, buffer,
                                       capacity);
    },
    [](uint32_t flags, const DateTimeValue& value, char16_t* buffer, int capacity) {
        const TestLocale& locale = *InstalledTestPlatform()->userLocale;
        return FormatPicture(locale, Picture(locale, false, flags), value, buffer, capacity);
    },
    [](uint32_t flags, const DateTimeValue& value, char16_t* buffer, int capacity) {
        const TestLocale& locale = *InstalledTestPlatform()->userLocale;
        return FormatPicture(locale, Picture(locale, true, flags), value, buffer, capacity);
    },
};

}  // namespace

void InstallTestPlatform(TestPlatform* platform) {
    // The platform is stored before the services are hooked in, so any service call made after
    // installation finds the record in place.
    installed.store(platform);
    InstallStandInPlatform(platform != nullptr ? &Services : nullptr);
}

}  // namespace horalux::platform
