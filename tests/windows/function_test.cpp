// @HORALUX end to end: the real Horalux.dll in the stand-in host under Wine, with
// Wine's own locale, zone and registry data. Each group runs in the environment
// its CTest entry sets (zone, locale); a group checks that it got it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cases/entry_cases.h"
#include "tests/cases/parser_cases.h"
#include "tests/windows/process.h"

namespace {

using e2e::RunHost;
using e2e::Wide;

struct Row {
    const char* argument;
    const char* result;
};

// Calls @horalux once per row in one host process (bulk mode) and compares each
// answer line: "0", a tab and the result.
void ExpectResults(const std::vector<Row>& rows) {
    // All rows go, one per line, to one host process on standard input.
    std::string input;
    for (const Row& row : rows) input += std::string(row.argument) + "\n";
    e2e::ProcessResult r = RunHost({L"--call", L"@horalux"}, input);
    EXPECT_EQ(r.error, "");
    size_t start = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.argument);
        // Answers come back in row order, one line each. A missing newline stops the loop, since
        // the rows after it have no answer.
        const size_t end = r.output.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "missing answer";
        // Each answer is the status 0, a tab and the result text.
        EXPECT_EQ(r.output.substr(start, end - start), std::string("0\t") + row.result);
        start = end + 1;
    }
    // Checks that nothing follows the last expected answer.
    EXPECT_EQ(start, r.output.size());
}

// ---- English (United States), UTC: the pinned environment --------------------

TEST(FunctionEnglish, RunsInTheEnvironmentItExpects) {
    // 0x0409 is the LCID of English (United States).
    EXPECT_EQ(GetUserDefaultLCID(), 0x0409u);
    TIME_ZONE_INFORMATION zone;
    // TIME_ZONE_ID_UNKNOWN with a bias of 0 means a zone with no daylight saving that matches UTC.
    EXPECT_EQ(GetTimeZoneInformation(&zone), DWORD(TIME_ZONE_ID_UNKNOWN));
    EXPECT_EQ(zone.Bias, 0);
}

TEST(FunctionEnglish, EntryErrorsAndResults) {
    for (const auto& c : horalux::testcases::EntryCases) {
        // Cases not marked `clockFree` are skipped.
        if (!c.clockFree) continue;
        SCOPED_TRACE(c.argument);
        e2e::ProcessResult r = RunHost({L"--call", L"@horalux", Wide(c.argument)});
        // A result of 0 must give exit code 0 and the buffer plus a newline; any other result
        // gives exit code 1 and no output.
        EXPECT_EQ(r.exitCode, c.result == 0 ? 0u : 1u);
        EXPECT_EQ(r.output, c.result == 0 ? std::string(c.buffer) + "\n" : "");
        EXPECT_EQ(r.error, c.standardError);
    }
}

TEST(FunctionEnglish, ParserErrors) {
    for (const auto& c : horalux::testcases::ParserErrorCases) {
        SCOPED_TRACE(c.argument);
        // ",%Y" is appended so that each argument is followed by a format.
        e2e::ProcessResult r = RunHost({L"--call", L"@horalux", Wide(std::string(c.argument) + ",%Y")});
        EXPECT_EQ(r.exitCode, 1u);
        EXPECT_EQ(r.output, "");
        // The parser's marker echoes its own input, which runs on past the argument.
        std::string expected = c.standardError;
        // The expected error has the argument on a line of its own. Only its first such line is
        // widened to the argument plus ",%Y", matching what the host was given. If no such line
        // exists, the text is compared unchanged.
        const std::string argumentLine = std::string("\r\n") + c.argument + "\r\n";
        const size_t at = expected.find(argumentLine);
        if (at != std::string::npos) expected.replace(at, argumentLine.size(), std::string("\r\n") + c.argument + ",%Y\r\n");
        EXPECT_EQ(r.error, expected);
    }
}

// After an error the host's buffer keeps the argument text: bulk mode shows it.
TEST(FunctionEnglish, BufferIsUnchangedAfterAnError) {
    // These are an impossible date, an empty line and "*". Each answer is -1, a tab and the line
    // as it was sent.
    e2e::ProcessResult r = RunHost({L"--call", L"@horalux"}, "2024-02-30,%Y\n\n*\n");
    EXPECT_EQ(r.output, "-1\t2024-02-30,%Y\n-1\t\n-1\t*\n");
}

// Names and layouts here come from the English (United States) locale and the UTC zone checked
// above. A trailing Z names the zone "Coordinated Universal Time"; without it, the local zone's
// own name is used.
TEST(FunctionEnglish, Conversions) {
    ExpectResults({
        {"2024-03-05T13:05:09.007,%Y-%m-%d %H:%M:%S.%L", "2024-03-05 13:05:09.007"},
        {"2024-03-05T13:05:09,%a %A %b %h %B %p %P", "Tue Tuesday Mar Mar March PM pm"},
        {"2024-03-05T13:05:09,%x|%#x|%X|%#X", "3/5/2024|Tuesday, March 5, 2024|1:05:09 PM|13:05:09"},
        {"2024-03-05T13:05:09,%c|%#c", "3/5/2024 1:05:09 PM|Tuesday, March 5, 2024 1:05:09 PM"},
        {"2024-03-05T13:05:09,%v|%#v|%r|%#Ea|%Ea|%EB", " 5-Mar-2024|5-Mar-2024|01:05:09 PM|Tu|Tue|March"},
        {"2024-03-05T08:00,%p %P %r", "AM am 08:00:00 AM"},
        {"2024-03-05,%D %#D %F %#F %R %T %#T", "03/05/24 3/5/24 2024-03-05 2024-3-5 00:00 00:00:00 0:0:0"},
        {"2023-01-01,%G %V %#Q %U %W %u %w %K %@", "2022 52 2022-W52-7 01 00 7 0 1 U"},
        {"2024-12-30,%G %g %V %#Q %Q %j", "2025 25 01 2025-W01-1 2024-365 365"},
        {"2020-12-31,%V %G", "53 2020"},
        {"2024-01-05,%j %#j %e %#e", "005 5  5 5"},
        {"1601-01-01,%J %Y %C %N", "1 1601 16 17"},
        {"1970-01-01,%J", "134775"},
        {"2000-01-01T00:00Z,%s", "946684800"},
        {"1969-12-31T23:59:59Z,%s %?s", "-1 -1st"},
        {"2024-03-05 00:30,%H %#H %OH %k %I %l", "00 0 XXIV  0 12 12"},
        {"2024-03-05 13:05,%I %l %#I", "01  1 1"},
        {"2024-03-21,%Od %#O?d %,Od %?d %O?d %OM %?M", "XXI XXJst xxi 21st XXIst 00 00th"},
        {"2023-01-01,%OC %#OC %C %N %y %OY", "XX MM 20 21 23 MMXXIII"},
        {"2024-02-10,%\u00c6 %\u00e6 %\u00e7 %O\u00c6", "29 366 1 XXIX"},
        {"1900-06-01,%\u00e7 %\u00e6", "0 365"},
        {"2024-01-01Z,%z %Z %#Z", "+0000 Coordinated Universal Time Z"},
        {"2024-01-01,%z %Z %#Z", "+0000 Greenwich Standard Time Z"},
    });
}

TEST(FunctionEnglish, FlagsAndTheEnginesOwnConversions) {
    ExpectResults({
        {"2024-03-05,%q %q{{5}} %% %@ %{", "q q{{5}} % T {"},
        {"2024-03-05,%!,a %,!a %^B %!p", "tue TUE MARCH AM"},
        {"2024-03-05,%?#Od %#O?d %~d", "Vth Vth 05"},
        {"2024-03-05,abc%", "abc"},
        {"2024-03-05,abc%#", "abc"},
        {"2024-03-05,100\\p \\#65\\x41\\u0041\\101", "100%% AAAA"},
        {"2024-03-05,%d{{5}}|%d{{-5}}|%d{{~5:*}}|%B{{.3}}|%d{{5:48}}", "   05|05   |*05**|Mar|00005"},
    });
}

std::string Utf16Bytes(const std::u16string& text) {
    std::string bytes;
    for (char16_t c : text) {
        // The low byte goes first, so the bytes are UTF-16LE; surrogates are written unit by unit,
        // paired or not.
        bytes += char(c & 0xFF);
        bytes += char(c >> 8);
    }
    return bytes;
}

// Escapes and padding clauses, read and written as UTF-16LE in bulk mode, so that
// every unit is seen: lone surrogates, pairs, the doubled '%', fills beyond the
// Basic Multilingual Plane and cuts inside a pair.
TEST(FunctionEnglish, EscapesAndClausesUnitByUnit) {
    struct Row {
        std::u16string argument;
        std::u16string result;
    };
    const Row rows[] = {
        {u"2024-03-05,\\U1F600|\\xD800|\\xD83D\\xDE00", u"\U0001F600|\xD800|\U0001F600"},
        {u"2024-03-05,\\#65535|\\#55357\\#56832|\\uD800|\\u0000|\\U00110000",
         u"\xFFFF|\U0001F600|\\D800|\\0000|\\00110000"},
        {u"2024-03-05,\\p\\%|\\c\\q\\k|\\#123456|\\1012|\\U1F600\\-abc", u"%%%%|,\"`|\u30396|A2|\U0001F600abc"},
        {u"2024-03-05,\\a\\b\\e\\f\\v\\r\\t|\\", u"\a\b\x1B\f\v\r\t|"},
        {u"2024-03-05,[%d{{5:0x1F600}}][%d{{-5:0x1F600}}][%d{{~5:0x1F600}}]",
         u"[\U0001F600 05][05 \U0001F600][ 05\U0001F600]"},
        {u"2024-03-05,[%d{{6:\U0001F600}}][%d{{-4:\U0001F600}}]", u"[\U0001F600\U0001F60005][05\U0001F600]"},
        {u"2024-03-05,[%d{{5:128}}][%d{{5:159}}][%d{{5:129}}][%d{{5:0x20AC}}]",
         u"[\u20AC\u20AC\u20AC05][\u0178\u0178\u017805][   05][\u20AC\u20AC\u20AC05]"},
        {u"2024-03-05,[%Z{{.1}}]\\U1F600", u"[G]\U0001F600"},
        {u"2024-03-05,[%d{{1023}}]", u"[" + std::u16string(1021, u' ') + u"05]"},
        {u"2024-03-05,[%d{{1024}}][%d{{5: }}][%d{{5:ab}}]", u"[05][05{{5: }}][05{{5:ab}}]"},
    };
    std::u16string input;
    for (const Row& row : rows) input += row.argument + u"\n";
    // --utf16 makes the host read its input and write its answers as UTF-16LE.
    e2e::ProcessResult r = RunHost({L"--utf16", L"--call", L"@horalux"}, Utf16Bytes(input));
    EXPECT_EQ(r.error, "");
    // Compare line by line, for a readable failure.
    size_t at = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(e2e::Utf8(std::wstring(row.argument.begin(), row.argument.end())));
        const std::string line = Utf16Bytes(u"0\t" + row.result + u"\n");
        // In UTF-16LE a newline unit is the two bytes 0x0A 0x00.
        const size_t end = r.output.find(std::string("\n\0", 2), at);
        ASSERT_NE(end, std::string::npos) << "missing answer";
        // The compared span includes those two newline bytes, because `line` ends with them too.
        EXPECT_TRUE(r.output.compare(at, end + 2 - at, line) == 0)
            << "got " << e2e::Utf8(std::wstring(reinterpret_cast<const char16_t*>(r.output.data() + at),
                                                reinterpret_cast<const char16_t*>(r.output.data() + end)));
        at = end + 2;
    }
    EXPECT_EQ(at, r.output.size());
}

// ---- Other locales and zones: each group has its own CTest entry -------------

TEST(FunctionFrench, NamesComeFromTheUserLocale) {
    // 0x040C is the LCID of French (France).
    ASSERT_EQ(GetUserDefaultLCID(), 0x040Cu) << "run with LC_ALL=fr_FR.UTF-8";
    ExpectResults({
        {"2024-02-05,%A %d %B", "lundi 05 f\u00e9vrier"},
        {"2024-02-05,%!B %a %b", "F\u00e9VRIER lun. f\u00e9vr."},
        {"2024-02-05,%EA %EB", "Monday February"},
        {"2024-03-05T13:05:09,%x %X %#X", "05/03/2024 13:05:09 13:05:09"},
    });
}

TEST(FunctionHindi, NativeDigitsReplaceTheAsciiOnes) {
    // 0x0439 is the LCID of Hindi (India).
    ASSERT_EQ(GetUserDefaultLCID(), 0x0439u) << "run with LC_ALL=hi_IN.UTF-8";
    ExpectResults({
        {"2024-03-05,%~d %~Y %d %~F", "\u0966\u096b \u0968\u0966\u0968\u096a 05 \u0968\u0966\u0968\u096a-\u0966\u0969-\u0966\u096b"},
        {"2024-03-05,%A", "\u092e\u0902\u0917\u0932\u0935\u093e\u0930"},
    });
}

TEST(FunctionKolkata, HalfHourZone) {
    TIME_ZONE_INFORMATION zone;
    GetTimeZoneInformation(&zone);
    // Bias is UTC minus local time in minutes, so +05:30 gives -330.
    ASSERT_EQ(zone.Bias, -330) << "run with TZ=Asia/Kolkata";
    ExpectResults({
        {"2024-01-01,%z %Z %#Z", "+0530 India Standard Time -"},
        {"1970-01-01T05:30,%s", "0"},
        {"1970-01-01T05:30Z,%s %z", "19800 +0000"},
    });
}

// Daylight saving in New York: from the second Sunday of March to the first Sunday
// of November. The bias is the one in force now, whatever date is formatted.
bool NewYorkObservesDaylightSavingNow(bool& nearAChange) {
    SYSTEMTIME now;
    // The current date is taken in UTC, and every comparison below uses UTC dates.
    GetSystemTime(&now);
    auto nthSunday = [&](int month, int n) {
        // This is the first of the month at noon. The day of week starts as 0 and is filled in by
        // the round trip through FILETIME.
        SYSTEMTIME first = {now.wYear, WORD(month), 0, 1, 12, 0, 0, 0};
        FILETIME f;
        SystemTimeToFileTime(&first, &f);
        FileTimeToSystemTime(&f, &first);  // fills the day of week
        // The first Sunday falls on 1 + (7 - weekday) % 7. For example, if the first is a Friday
        // (5), that gives 3, and the second Sunday is 10.
        return 1 + (7 - first.wDayOfWeek) % 7 + 7 * (n - 1);
    };
    // Month times 100 plus day gives a number that sorts by date; for example, 5 March becomes
    // 305.
    const int day = now.wMonth * 100 + now.wDay;
    const int start = 300 + nthSunday(3, 2);
    const int end = 1100 + nthSunday(11, 1);
    // Dates are whole UTC days while the change falls at a local hour. The change day and its two
    // neighbours are therefore counted as unknown.
    nearAChange = (day >= start - 1 && day <= start + 1) || (day >= end - 1 && day <= end + 1);
    return day > start && day < end;
}

TEST(FunctionNewYork, ZoneWithDaylightSaving) {
    TIME_ZONE_INFORMATION zone;
    GetTimeZoneInformation(&zone);
    // 300 minutes is UTC-5. This test expects the standard bias here in either season.
    ASSERT_EQ(zone.Bias, 300) << "run with TZ=America/New_York";
    bool nearAChange = false;
    const bool daylight = NewYorkObservesDaylightSavingNow(nearAChange);
    if (nearAChange) GTEST_SKIP() << "too close to a change of daylight saving to know which is in force";
    // In summer, even a January date is formatted with -0400, so local midnight on 1970-01-01 is
    // 14400 seconds.
    if (daylight) {
        ExpectResults({
            {"2024-01-01,%z %Z %#Z", "-0400 Eastern Daylight Time Q"},
            {"1970-01-01,%s", "14400"},
        });
    } else {
        ExpectResults({
            {"2024-01-01,%z %Z %#Z", "-0500 Eastern Standard Time R"},
            {"1970-01-01,%s", "18000"},
        });
    }
}

// The UTC zone's name comes from the registry value "Dlt" when it is a usable
// string, else it is "UTC".
class FunctionRegistry : public ::testing::Test {
protected:
    // The value named "Dlt" under this key is changed by the test and put back afterwards.
    static constexpr wchar_t Key[] = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones\\UTC";

    void SetUp() override {
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, Key, 0, KEY_READ | KEY_WRITE, &key_), ERROR_SUCCESS);
        DWORD size = sizeof original_;
        // The value's type and byte size are saved along with its text. If the query fails,
        // `hadValue_` stays false and TearDown deletes the value.
        hadValue_ = RegQueryValueExW(key_, L"Dlt", nullptr, &type_, reinterpret_cast<BYTE*>(original_), &size) ==
                    ERROR_SUCCESS;
        size_ = size;
    }
    void TearDown() override {
        // Writes the saved bytes back with their original type.
        if (hadValue_) RegSetValueExW(key_, L"Dlt", 0, type_, reinterpret_cast<const BYTE*>(original_), size_);
        else RegDeleteValueW(key_, L"Dlt");
        RegCloseKey(key_);
    }
    void SetText(const std::wstring& text) {
        RegSetValueExW(key_, L"Dlt", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       DWORD((text.size() + 1) * sizeof(wchar_t)));
    }
    std::string ZoneName() {
        // One call with the argument; the output keeps its trailing newline.
        e2e::ProcessResult r = RunHost({L"--call", L"@horalux", L"2024-01-01Z,%Z|%z|%#Z"});
        return r.output;
    }

    HKEY key_ = nullptr;
    bool hadValue_ = false;
    DWORD type_ = 0;
    DWORD size_ = 0;
    wchar_t original_[1024] = {};
};

TEST_F(FunctionRegistry, UsableValueNamesTheZoneElseUtc) {
    SetText(L"Temps universel");
    EXPECT_EQ(ZoneName(), "Temps universel|+0000|Z\n");
    // 31 characters are still used as the name; 32 fall back to "UTC".
    SetText(std::wstring(31, L'x'));
    EXPECT_EQ(ZoneName(), std::string(31, 'x') + "|+0000|Z\n");
    SetText(std::wstring(32, L'x'));
    EXPECT_EQ(ZoneName(), "UTC|+0000|Z\n");
    SetText(L"");
    EXPECT_EQ(ZoneName(), "UTC|+0000|Z\n");
    const DWORD number = 1;
    // A number is not a string, so the name falls back to "UTC"; %#Z gives Z in every case.
    RegSetValueExW(key_, L"Dlt", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    EXPECT_EQ(ZoneName(), "UTC|+0000|Z\n");
    RegDeleteValueW(key_, L"Dlt");
    EXPECT_EQ(ZoneName(), "UTC|+0000|Z\n");
}

}  // namespace
