// The locale's pictures of the DLL's platform under Wine, with the platform and
// the format engine in this program as they are in the DLL. In the user locale
// that each group's CTest entry sets, the format that a picture gives writes what
// GetDateFormatW and GetTimeFormatW write. Pictures of every kind, given to those
// functions, write what their translation writes, with each flag of the time.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "horalux/platform.h"
#include "platform/pictures.h"
#include "tests/cases/picture_cases.h"
#include "tests/support/picture_check.h"

namespace {

namespace platform = horalux::platform;
using horalux::DateTimeValue;
using horalux::testsupport::ExpectFaithfulPictures;
using horalux::testsupport::FormatWrites;
using horalux::testsupport::ValueText;

using Unreadable = std::vector<std::string>;

void ExpectLocale(LCID expected) { ASSERT_EQ(GetUserDefaultLCID(), expected); }

TEST(PicturesEnglish, WriteWhatTheLocaleWrites) {
    ExpectLocale(0x0409);
    EXPECT_EQ(ExpectFaithfulPictures(nullptr), Unreadable());
}

TEST(PicturesFrench, WriteWhatTheLocaleWrites) {
    ExpectLocale(0x040C);
    EXPECT_EQ(ExpectFaithfulPictures(nullptr), Unreadable());
}

TEST(PicturesGerman, WriteWhatTheLocaleWrites) {
    ExpectLocale(0x0407);
    EXPECT_EQ(ExpectFaithfulPictures(nullptr), Unreadable());
}

// The designator stands before the time, and the time without it begins with a
// space.
TEST(PicturesKorean, WriteWhatTheLocaleWrites) {
    ExpectLocale(0x0412);
    EXPECT_EQ(ExpectFaithfulPictures(nullptr), Unreadable());
}

// The long date names the month in the genitive.
TEST(PicturesRussian, WriteWhatTheLocaleWrites) {
    ExpectLocale(0x0419);
    EXPECT_EQ(ExpectFaithfulPictures(nullptr), Unreadable({"long date"}));
}

// The user's calendar is the Thai Buddhist one.
TEST(PicturesThai, WriteWhatTheLocaleWrites) {
    ExpectLocale(0x041E);
    EXPECT_EQ(ExpectFaithfulPictures(nullptr), Unreadable({"short date", "long date"}));
}

// ---- Pictures of every kind --------------------------------------------------

struct Picture {
    const char16_t* picture;
    bool time;
};

const Picture Pictures[] = {
    {u"M/d/yyyy", false},
    {u"dddd, MMMM d, yyyy", false},
    {u"dd/MM/yy", false},
    {u"ddd MMM yyyyy", false},
    {u"ddddd MMMMM yyy", false},
    {u"yyyy'\u5e74'M'\u6708'd'\u65e5'", false},
    {u"d\u200f/M\u200f/yyyy", false},
    {u"dddd, d 'de' MMMM 'de' yyyy", false},
    {u"'It''s' d''M'''", false},
    {u"'yyyy", false},
    {u"d%M\\yy", false},
    {u"d{{5}} '{'M'{'", false},
    {u"h:m:s t d", false},
    {u"h:mm:ss tt", true},
    {u"tt h:mm:ss", true},
    {u"tth:mm:ss", true},
    {u"HH:mm:ss", true},
    {u"H:mm tt", true},
    {u"hhh:mmm:sss ttt", true},
    {u"h.mm.ss tt'z'", true},
    {u"h 'h' mm tt ss", true},
    {u"h:mm:ss' X 'tt", true},
    {u"'x' tt h", true},
    {u"tt ' x ' h", true},
    {u"tt\t\u00a0\u202f h", true},
    {u"tt 'x''y' h", true},
    {u"tt h tt", true},
    {u"h tt tt h", true},
    {u"tt-h", true},
    {u"tt : h", true},
    {u"h tt 'a' tt m", true},
    {u"h:mm:ss  tt  x", true},
    {u"h:mm:ss tt\u200f", true},
    {u"h%tt\\ {{2}}", true},
    {u"H 'at' d M y g", true},
};

std::u16string WindowsWrites(const Picture& p, uint32_t flags, const DateTimeValue& value) {
    wchar_t text[256];
    const SYSTEMTIME* time = reinterpret_cast<const SYSTEMTIME*>(&value);
    const wchar_t* picture = reinterpret_cast<const wchar_t*>(p.picture);
    const int units = p.time ? GetTimeFormatW(LOCALE_USER_DEFAULT, flags, time, picture, text, 256)
                             : GetDateFormatW(LOCALE_USER_DEFAULT, flags, time, picture, text, 256);
    return units > 0 ? std::u16string(reinterpret_cast<const char16_t*>(text)) : u"(nothing)";
}

TEST(PicturesEnglish, PicturesOfEveryKindWriteWhatTheirTranslationWrites) {
    const uint32_t timeFlags[] = {0, platform::TimeNoMarker, platform::TimeForce24Hour,
                                  platform::TimeNoMarker | platform::TimeForce24Hour};
    for (const Picture& p : Pictures) {
        for (uint32_t flags : timeFlags) {
            if (!p.time && flags != 0) continue;
            SCOPED_TRACE(::testing::PrintToString(std::u16string(p.picture)) + " with flags " + std::to_string(flags));
            char16_t format[128];
            const platform::WindowsPictureRules rules = {p.time, flags, false, false};
            ASSERT_GT(platform::TranslateWindowsPicture(p.picture, rules, format, 128), 0);
            for (const DateTimeValue& value : horalux::testcases::PictureValues) {
                SCOPED_TRACE(ValueText(value));
                EXPECT_EQ(FormatWrites(format, value, nullptr), WindowsWrites(p, flags, value));
            }
        }
    }
}

}  // namespace
