// The locale's pictures as formats of the language: the translators of the
// Windows picture letters and of strftime's pictures, case by case, and the
// pictures that ReadLocalePicture gives, which must write exactly what
// FormatLocaleDate and FormatLocaleTime write, on the test platform and in the
// C library's locale that LC_ALL names (CTest runs that group in several).
#include <gtest/gtest.h>

#include <locale.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/pictures.h"
#include "platform/test_platform.h"
#include "tests/support/host_capture.h"
#include "tests/support/picture_check.h"
#include "tests/support/platform_fixture.h"

namespace {

namespace platform = horalux::platform;
using horalux::testsupport::ExpectFaithfulPictures;
using horalux::testsupport::Utf8;

constexpr uint32_t NoMarker = platform::TimeNoMarker;
constexpr uint32_t Force24 = platform::TimeForce24Hour;

// ---- The Windows picture letters ---------------------------------------------

struct LettersCase {
    const char16_t* picture;
    bool time;
    uint32_t timeFlags;
    bool genitiveNames;
    bool genitiveAbbreviations;
    const char16_t* format;  // nullptr: no format reads the picture back
};

const LettersCase LettersCases[] = {
    // Dates: every run of every letter.
    {u"M/d/yyyy", false, 0, false, false, u"%#m/%#d/%Y"},
    {u"dddd, MMMM d, yyyy", false, 0, false, false, u"%A, %B %#d, %Y"},
    {u"dd/MM/yy", false, 0, false, false, u"%d/%m/%y"},
    {u"ddd MMM yyyyy", false, 0, false, false, u"%a %b %Y"},
    {u"ddddd MMMMM yyy", false, 0, false, false, u"%A %B %Y"},
    {u"yyyy\u5e74M\u6708d\u65e5dddd", false, 0, false, false, u"%Y\u5e74%#m\u6708%#d\u65e5%A"},
    {u"d\u200f/M\u200f/yyyy", false, 0, false, false, u"%#d\u200f/%#m\u200f/%Y"},
    // The time's letters are text in a date, and the date's in a time.
    {u"d h:m:s t", false, 0, false, false, u"%#d h:m:s t"},
    {u"H 'at' d M y g", true, 0, false, false, u"%#H at d M y g"},
    // Quoted text, two quotes for one inside it, none outside.
    {u"dddd, d 'de' MMMM 'de' yyyy", false, 0, false, false, u"%A, %#d de %B de %Y"},
    {u"'It''s' d", false, 0, false, false, u"It's %#d"},
    {u"d''M", false, 0, false, false, u"%#d%#m"},
    {u"d'''M", false, 0, false, false, u"%#d'M"},
    {u"'yyyy", false, 0, false, false, u"yyyy"},
    {u"d'", false, 0, false, false, u"%#d"},
    // What the language reads as more than text is escaped.
    {u"d%M\\yy", false, 0, false, false, u"%#d%%%#m\\\\%y"},
    {u"d{{5}}", false, 0, false, false, u"%#d\\-{{5}}"},
    {u"'{'d'{'", false, 0, false, false, u"{%#d\\-{"},
    {u"d {", false, 0, false, false, u"%#d {"},
    // Times.
    {u"h:mm:ss tt", true, 0, false, false, u"%#I:%M:%S %p"},
    {u"HH:mm:ss", true, 0, false, false, u"%H:%M:%S"},
    {u"hhh:mmm:sss ttt", true, 0, false, false, u"%I:%M:%S %p"},
    {u"tt h:m:s", true, 0, false, false, u"%p %#I:%#M:%#S"},
    // A 24-hour clock turns the 12-hour letters into the 24-hour ones.
    {u"h:mm:ss tt", true, Force24, false, false, u"%#H:%M:%S %p"},
    {u"hh:mm", true, Force24, false, false, u"%H:%M"},
    // Without the marker: the text that joins it to the field before goes, and
    // after it all but the unquoted spaces up to the next field.
    {u"h:mm:ss tt", true, NoMarker, false, false, u"%#I:%M:%S"},
    {u"h:mm:ss tt", true, NoMarker | Force24, false, false, u"%#H:%M:%S"},
    {u"tt h:mm:ss", true, NoMarker | Force24, false, false, u" %#H:%M:%S"},
    {u"h:mm:ss' X 'tt", true, NoMarker, false, false, u"%#I:%M:%S"},
    {u"h 'h' mm tt ss", true, NoMarker, false, false, u"%#I h %M %S"},
    {u"tt : h", true, NoMarker, false, false, u"  %#I"},
    {u"tt ' x ' h", true, NoMarker, false, false, u"  %#I"},
    {u"tt\t\u00a0 h", true, NoMarker, false, false, u" %#I"},
    {u"h tt 'a' tt m", true, NoMarker, false, false, u"%#I %#M"},
    {u"h:mm t", true, NoMarker, false, false, u"%#I:%M"},
    {u"h%tt", true, NoMarker, false, false, u"%#I"},
    {u"tt", true, NoMarker, false, false, u""},
    // Genitive month names are the language's names only away from a day number.
    {u"d MMMM yyyy", false, 0, false, false, u"%#d %B %Y"},
    {u"MMMM yyyy", false, 0, true, true, u"%B %Y"},
    {u"dddd MMM", false, 0, true, true, u"%A %b"},
    {u"d MMMM yyyy", false, 0, false, true, u"%#d %B %Y"},
    {u"d MMM yyyy", false, 0, true, false, u"%#d %b %Y"},
    // What the language does not write.
    {u"d MMMM yyyy", false, 0, true, false, nullptr},
    {u"MMM dd", false, 0, false, true, nullptr},
    {u"y/M/d", false, 0, false, false, nullptr},
    {u"gg yyyy", false, 0, false, false, nullptr},
    {u"g", false, 0, false, false, nullptr},
    {u"h:mm t", true, 0, false, false, nullptr},
    {u"h:mm t", true, Force24, false, false, nullptr},
};

TEST(WindowsPictureLetters, TranslateIntoTheLanguage) {
    for (const LettersCase& c : LettersCases) {
        SCOPED_TRACE(Utf8(c.picture) + (c.time ? " (time, flags " + std::to_string(c.timeFlags) + ")" : " (date)") +
                     (c.genitiveNames ? " with genitive names" : "") +
                     (c.genitiveAbbreviations ? " with genitive abbreviations" : ""));
        char16_t buffer[128];
        std::fill(std::begin(buffer), std::end(buffer), u'?');
        const platform::WindowsPictureRules rules = {c.time, c.timeFlags, c.genitiveNames, c.genitiveAbbreviations};
        const int units = platform::TranslateWindowsPicture(c.picture, rules, buffer, 128);
        EXPECT_EQ(Utf8(buffer), c.format == nullptr ? "" : Utf8(c.format));
        EXPECT_EQ(units, c.format == nullptr ? 0 : int(std::char_traits<char16_t>::length(c.format)) + 1);
    }
}

// ---- strftime's pictures -----------------------------------------------------

const platform::StrftimeLocale EnglishUs = {u"%m/%d/%Y", u"%r", u"%a %d %b %Y %r %Z", u"%I:%M:%S %p",
                                            platform::StrftimeDesignators::Named};
// A 24-hour locale without designators, as hy_AM: its %X is "%r", and its %r the
// C library's own picture.
const platform::StrftimeLocale NoDesignators = {u"%m/%d/%y", u"%r", u"%a %d %b %Y %r", u"",
                                                platform::StrftimeDesignators::Empty};
const platform::StrftimeLocale OneDesignator = {u"%d.%m.%Y", u"%T", u"%c", u"%I:%M %p",
                                                platform::StrftimeDesignators::OneEmpty};
// Pictures that call on themselves, and pictures that could not be read.
const platform::StrftimeLocale Circular = {u"%x", u"%c", u"%X", u"%r", platform::StrftimeDesignators::Named};
const platform::StrftimeLocale Unread = {nullptr, nullptr, nullptr, nullptr, platform::StrftimeDesignators::Named};

struct StrftimeCase {
    const char16_t* picture;
    const platform::StrftimeLocale* locale;
    const char16_t* format;  // nullptr: no format reads the picture back
};

const StrftimeCase StrftimeCases[] = {
    // The conversions the two languages share.
    {u"%a %A %b %B %C %d %D %e %F %g %G %H %I %j %k %l %m %M %n %R %s %S %t %T %u %U %V %w %W %y %Y %z %Z",
     &EnglishUs,
     u"%a %A %b %B %C %d %D %e %F %g %G %H %I %j %k %l %m %M %n %R %s %S %t %T %u %U %V %w %W %y %Y %z %Z"},
    {u"%h %%", &EnglishUs, u"%b %%"},
    {u"%Y\u5e74%m\u6708%d\u65e5 %H\u6642%M\u5206%S\u79d2", &EnglishUs,
     u"%Y\u5e74%m\u6708%d\u65e5 %H\u6642%M\u5206%S\u79d2"},
    // The flags of padding.
    {u"%-d/%-m/%y %-e %-H %-I %-k %-l %-M %-S %-j %-U %-V %-W %-y", &EnglishUs,
     u"%#d/%#m/%y %#e %#H %#I %#k %#l %#M %#S %#j %#U %#V %#W %#y"},
    {u"%_d %_e %_H %_I %_k %_l", &EnglishUs, u"%e %e %k %l %k %l"},
    {u"%0d %0e %0H %0I %0k %0l %0m", &EnglishUs, u"%d %d %H %I %H %I %m"},
    {u"%-Y %_Y %0C %-G %_u %-w", &EnglishUs, u"%Y %Y %C %G %u %w"},
    {u"%-_d %_-d", &EnglishUs, u"%e %#d"},
    // The locale's pictures, within pictures.
    {u"%x", &EnglishUs, u"%m/%d/%Y"},
    {u"%X", &EnglishUs, u"%I:%M:%S %p"},
    {u"%c", &EnglishUs, u"%a %d %b %Y %I:%M:%S %p %Z"},
    {u"%X", &NoDesignators, u"%I:%M:%S "},
    {u"%P|%p", &NoDesignators, u"|"},
    {u"%p", &OneDesignator, nullptr},
    {u"%x %T", &OneDesignator, u"%d.%m.%Y %T"},
    {u"%x", &Circular, nullptr},
    {u"%X", &Circular, nullptr},
    {u"%d", &Unread, u"%d"},
    {u"%x", &Unread, nullptr},
    {u"%r", &Unread, nullptr},
    // Text, escaped where the language would read more.
    {u"100% \\ {", &EnglishUs, nullptr},
    {u"100%% \\ { %d{{3}} %d {", &EnglishUs, u"100%% \\\\ { %d\\-{{3}} %d {"},
    // Eras, alternative digits and forms, widths, case, and what strftime does not know.
    {u"%d/%m/%Ey", &EnglishUs, nullptr},
    {u"%EC", &EnglishUs, nullptr},
    {u"%Ex", &EnglishUs, nullptr},
    {u"%OH", &EnglishUs, nullptr},
    {u"%Od", &EnglishUs, nullptr},
    {u"%OB", &EnglishUs, nullptr},
    {u"%^a", &EnglishUs, nullptr},
    {u"%#Z", &EnglishUs, nullptr},
    {u"%10Y", &EnglishUs, nullptr},
    {u"%+Y", &EnglishUs, nullptr},
    {u"%_m", &EnglishUs, nullptr},
    {u"%-g", &EnglishUs, nullptr},
    {u"%-a", &EnglishUs, nullptr},
    {u"%-x", &EnglishUs, nullptr},
    {u"%-p", &EnglishUs, nullptr},
    {u"%q", &EnglishUs, nullptr},
    {u"%d %", &EnglishUs, nullptr},
    {u"%d %-", &EnglishUs, nullptr},
};

TEST(StrftimePictures, TranslateIntoTheLanguage) {
    for (const StrftimeCase& c : StrftimeCases) {
        SCOPED_TRACE(Utf8(c.picture));
        char16_t buffer[256];
        std::fill(std::begin(buffer), std::end(buffer), u'?');
        const int units = platform::TranslateStrftimePicture(c.picture, *c.locale, buffer, 256);
        EXPECT_EQ(Utf8(buffer), c.format == nullptr ? "" : Utf8(c.format));
        EXPECT_EQ(units, c.format == nullptr ? 0 : int(std::char_traits<char16_t>::length(c.format)) + 1);
    }
}

// A format is written whole with its NUL or not at all, and nothing past the
// capacity is touched.
TEST(LocalePictureTranslators, WriteWithinTheCapacity) {
    struct Translation {
        const char* name;
        int (*translate)(char16_t* buffer, int capacity);
        std::u16string format;
    };
    const Translation translations[] = {
        {"Windows picture",
         [](char16_t* buffer, int capacity) {
             return platform::TranslateWindowsPicture(u"dd/MM/yyyy", {false, 0, false, false}, buffer, capacity);
         },
         u"%d/%m/%Y"},
        {"strftime picture",
         [](char16_t* buffer, int capacity) {
             return platform::TranslateStrftimePicture(u"%-d.%m.%Y", EnglishUs, buffer, capacity);
         },
         u"%#d.%m.%Y"},
    };
    for (const Translation& t : translations) {
        const int needed = int(t.format.size()) + 1;
        for (int capacity : {needed + 1, needed, needed - 1, 1, 0}) {
            SCOPED_TRACE(std::string(t.name) + ", capacity " + std::to_string(capacity));
            std::vector<char16_t> buffer(size_t(needed) + 2, u'?');
            const int units = t.translate(buffer.data(), capacity);
            EXPECT_EQ(units, capacity >= needed ? needed : 0);
            if (capacity >= needed) {
                EXPECT_EQ(std::u16string(buffer.data()), t.format);
            } else if (capacity > 0) {
                EXPECT_EQ(buffer[0], 0);
            }
            for (size_t i = size_t(capacity); i < buffer.size(); ++i) EXPECT_EQ(buffer[i], u'?') << "unit " << i;
        }
        EXPECT_EQ(t.translate(nullptr, 64), 0);
    }
}

// ---- What the pictures write -------------------------------------------------

using TestPlatformPictures = horalux::testsupport::PlatformTest;

TEST_F(TestPlatformPictures, WriteWhatTheTestLocalesWrite) {
    const platform::TestLocale* locales[] = {&platform::TestEnglish, &platform::TestFrench, &platform::TestArabic};
    for (const platform::TestLocale* locale : locales) {
        SCOPED_TRACE(Utf8(locale->dayNames[0]));
        Platform().userLocale = locale;
        EXPECT_EQ(ExpectFaithfulPictures(nullptr), std::vector<std::string>());
    }
}

// ---- The C library's locale --------------------------------------------------

// The pictures that cannot be read in the locales CTest names.
struct LocaleExpectation {
    const char* name;
    std::vector<std::string> unreadable;
};

const LocaleExpectation LocaleExpectations[] = {
    {"C.UTF-8", {}},
    {"en_US.UTF-8", {}},
    {"fr_FR.UTF-8", {}},
    {"de_DE.UTF-8", {}},
    {"ja_JP.UTF-8", {}},
    {"ja_JP.EUC-JP", {}},
    {"hi_IN.UTF-8", {}},
    {"hy_AM.UTF-8", {}},
    // The short date writes the Buddhist era's year.
    {"th_TH.UTF-8", {"short date"}},
};

// While it lives, the C library's platform answers.
class CLibraryPlatform {
public:
    CLibraryPlatform() { platform::InstallTestPlatform(nullptr); }
    ~CLibraryPlatform() { platform::InstallTestPlatform(saved_); }

private:
    platform::TestPlatform* saved_ = platform::InstalledTestPlatform();
};

// The pictures of the locale LC_ALL names write what strftime writes through
// FormatLocaleDate and FormatLocaleTime, the zone's name and offset included.
TEST(LocalePicturesNative, WriteWhatTheLocaleWrites) {
    const char* named = std::getenv("LC_ALL");
    const std::string name = named != nullptr ? named : "";
    SCOPED_TRACE("LC_ALL=" + name);
    const LocaleExpectation* expected = nullptr;
    for (const LocaleExpectation& e : LocaleExpectations) {
        if (name == e.name) expected = &e;
    }
    if (expected != nullptr) {
        // The locale is installed, so the pictures are its own and not the C locale's.
        locale_t handle = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, expected->name, nullptr);
        ASSERT_NE(handle, locale_t(nullptr)) << "the locale is not installed";
        freelocale(handle);
    }
    CLibraryPlatform native;
    const platform::ZoneInForce zone = {platform::ZoneStandard, -19800, u"IST"};
    const std::vector<std::string> unreadable = ExpectFaithfulPictures(&zone);
    if (expected != nullptr) {
        EXPECT_EQ(unreadable, expected->unreadable);
    }
}

}  // namespace
