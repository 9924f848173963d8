// The format engine on the test platform: the walk, the modifier flags and their
// order, the engine's own conversions and the fallback, native digits, empty
// specifier texts, the result buffer's bounds, and the UTC zone's registry name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "format/context.h"
#include "format/engine.h"
#include "horalux/text.h"
#include "platform/test_platform.h"
#include "tests/support/platform_fixture.h"
#include "tests/support/host_capture.h"

namespace {

using horalux::DateTimeValue;
using horalux::ResultCapacity;
namespace platform = horalux::platform;

using horalux::testsupport::Utf8;

// Tuesday 5 March 2024, 13:05:09.250, the test platform's clock, and a few other
// moments; the day of week is written out.
const DateTimeValue Now{2024, 3, 2, 5, 13, 5, 9, 250};
const DateTimeValue TwentyFirst{2024, 3, 4, 21, 0, 30, 0, 0};   // Thursday, 00:30
const DateTimeValue TwentySecond{2024, 3, 5, 22, 7, 0, 0, 0};   // Friday
const DateTimeValue First{2024, 3, 5, 1, 12, 0, 0, 0};          // Friday
const DateTimeValue NewYear2023{2023, 1, 0, 1, 0, 0, 0, 0};     // Sunday
const DateTimeValue February{2024, 2, 1, 5, 9, 0, 0, 0};        // Monday
const DateTimeValue SecondBefore1970{1969, 12, 3, 31, 23, 59, 59, 0};
const DateTimeValue FiveBefore1970{1969, 12, 3, 31, 23, 59, 55, 0};
const DateTimeValue ElevenBefore1970{1969, 12, 3, 31, 23, 59, 49, 0};
const DateTimeValue TwentyTwoBefore1970{1969, 12, 3, 31, 23, 59, 38, 0};

using EngineTest = horalux::testsupport::PlatformTest;

using horalux::EscapedPercent;

std::string Format(const std::u16string& format, const DateTimeValue& value = Now, int32_t utc = 0,
                   EscapedPercent percent = EscapedPercent::Twice) {
    char16_t result[ResultCapacity];
    horalux::FormatDateTime(result, format.c_str(), value, utc, percent);
    return Utf8(result);
}

struct FormatRow {
    const char16_t* format;
    DateTimeValue value;
    int32_t utc;
    const char* expected;
};

TEST_F(EngineTest, FlagsOwnConversionsAndFallback) {
    const FormatRow rows[] = {
        {u"", Now, 0, ""},
        {u"abc", Now, 0, "abc"},
        {u"abc%", Now, 0, "abc"},
        {u"abc%#", Now, 0, "abc"},
        {u"abc%#EO?!^,~", Now, 0, "abc"},
        {u"%%", Now, 0, "%"},
        {u"100%% of %d", Now, 0, "100% of 05"},
        {u"%@", Now, 0, "T"},
        {u"%@", NewYear2023, 0, "U"},
        {u"%@", TwentyFirst, 0, "R"},
        {u"%,@", Now, 0, "t"},
        {u"%n", Now, 0, "\n"},
        {u"%t", Now, 0, "\t"},
        {u"%q", Now, 0, "q"},
        {u"%{", Now, 0, "{"},
        {u"%f%i%o", Now, 0, "fio"},
        {u"%!q", Now, 0, "Q"},
        {u"%q{{5}}", Now, 0, "q{{5}}"},
        {u"%n{{5}}", Now, 0, "\n{{5}}"},
        {u"%t{{5}}", Now, 0, "\t{{5}}"},
        {u"%d{{4}}", Now, 0, "  05"},
        {u"%%{{-3}}|", Now, 0, "%  |"},
        // The case mode is shared: the last of '!', '^' and ',' wins.
        {u"%!,a", Now, 0, "tue"},
        {u"%,!a", Now, 0, "TUE"},
        {u"%,^B", Now, 0, "MARCH"},
        {u"%!#x", Now, 0, "TUESDAY, MARCH 5, 2024"},
        {u"%,Z", Now, 0, "eastern standard time"},
        // O and ? act on numeric conversions only, in any flag order.
        {u"%?#Od", TwentyFirst, 0, "XXJst"},
        {u"%#O?d", TwentyFirst, 0, "XXJst"},
        {u"%O?d", TwentyFirst, 0, "XXIst"},
        {u"%,O?d", TwentyFirst, 0, "xxist"},
        {u"%Od", First, 0, "I"},
        {u"%#Od", First, 0, "J"},
        {u"%?d", TwentySecond, 0, "22nd"},
        {u"%?e", First, 0, " 1st"},
        {u"%OH", TwentyFirst, 0, "XXIV"},
        {u"%OC", NewYear2023, 0, "XX"},
        {u"%#OC", NewYear2023, 0, "MM"},
        {u"%OM", Now, 0, "05"},
        {u"%O?M", Now, 0, "05th"},
        {u"%Oa|%?a|%O?B|%?Z|%O%|%?@|%?q", Now, 0, "Tue|Tue|March|Eastern Standard Time|%|T|q"},
        // The last number belongs to the specifier that set it.
        {u"%?s", SecondBefore1970, 1, "-1st"},
        {u"%?s", FiveBefore1970, 1, "-5th"},
        {u"%?s", ElevenBefore1970, 1, "-11th"},
        {u"%?s", TwentyTwoBefore1970, 1, "-22nd"},
        // Escapes reach the result through the character append, which doubles '%'
        // for the plug-in.
        {u"\\p|\\U0001F600", Now, 0, u8"%%|\U0001F600"},
    };
    for (const FormatRow& row : rows) {
        SCOPED_TRACE(Utf8(row.format));
        EXPECT_EQ(Format(row.format, row.value, row.utc), row.expected);
    }
}

// A '%' written by an escape stands twice only where the front end asks for it;
// the conversion %% writes one either way.
TEST_F(EngineTest, AnEscapedPercentStandsOnceOrTwiceAsTheFrontEndChooses) {
    const struct {
        const char16_t* format;
        const char* once;
        const char* twice;
    } rows[] = {
        {u"100\\p", "100%", "100%%"},
        {u"\\%|\\p|%%|\\#37|\\x25", "%|%|%|%|%", "%%|%%|%|%%|%%"},
        {u"%d\\p{{5}}", "05%{{5}}", "05%%{{5}}"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(Utf8(row.format));
        EXPECT_EQ(Format(row.format, Now, 0, EscapedPercent::Once), row.once);
        EXPECT_EQ(Format(row.format, Now, 0, EscapedPercent::Twice), row.twice);
    }
}

struct LocaleRow {
    const platform::TestLocale* locale;
    const char16_t* format;
    const char* expected;
};

TEST_F(EngineTest, NativeDigitsAndCaseOfTheUserLocale) {
    platform::TestLocale tooFewDigits = platform::TestArabic;
    tooFewDigits.nativeDigits = u"\u0660\u0661\u0662";
    platform::TestLocale asciiZero = platform::TestArabic;
    asciiZero.nativeDigits = u"0\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669";
    const LocaleRow rows[] = {
        {&platform::TestArabic, u"%~d", u8"\u0660\u0665"},
        {&platform::TestArabic, u"%d", "05"},
        {&platform::TestArabic, u"7%~Y-%d", u8"7\u0662\u0660\u0662\u0664-05"},
        {&platform::TestArabic, u"%~x", u8"\u0665/\u0662/\u0662\u0660\u0662\u0664"},
        {&platform::TestArabic, u"%~?d", u8"\u0660\u0665th"},
        {&platform::TestArabic, u"%~!a", u8"\u0627\u0644\u0627\u062b\u0646\u064a\u0646"},
        {&platform::TestArabic, u"%~q", "q"},
        {&platform::TestEnglish, u"%~d", "05"},
        {&tooFewDigits, u"%~d", "05"},
        {&asciiZero, u"%~d", "05"},
        // Only the ASCII letters change case.
        {&platform::TestFrench, u"%!B", u8"F\u00e9VRIER"},
        {&platform::TestFrench, u"%,EA", "monday"},
    };
    for (const LocaleRow& row : rows) {
        SCOPED_TRACE(Utf8(row.format));
        Platform().userLocale = row.locale;
        EXPECT_EQ(Format(row.format, February), row.expected);
    }
}

TEST_F(EngineTest, AnEmptySpecifierTextAppendsNothingAndLeavesTheClauseAsText) {
    Platform().zoneState = platform::ZoneInvalid;
    EXPECT_EQ(Format(u"[%Z{{8}}]"), "[{{8}}]");
    EXPECT_EQ(Format(u"[%#Z{{3}}]"), "[  -]");
}

// The zone and the UTC zone's registry name are read once in a call that needs
// them, and not at all in one that does not.
TEST_F(EngineTest, TheZoneIsReadOnlyByACallThatNeedsIt) {
    struct Row {
        const char16_t* format;
        int32_t utc;
        int zoneReads;
        int registryReads;
    };
    const Row rows[] = {
        {u"%Y-%m-%d %H:%M:%S %A %B %~d", 0, 0, 0},
        {u"%z %Z %#Z %s %z", 0, 1, 0},
        {u"%Y-%m-%d %H:%M:%S", 1, 0, 0},
        {u"%s %z %#Z", 1, 0, 1},
        {u"%Z %Z", 1, 0, 1},
    };
    char16_t result[ResultCapacity];
    for (const Row& row : rows) {
        SCOPED_TRACE(Utf8(row.format));
        Platform().countReads = true;
        Platform().zoneReads = 0;
        Platform().registryReads = 0;
        horalux::FormatDateTime(result, row.format, Now, row.utc, horalux::EscapedPercent::Twice);
        EXPECT_EQ(Platform().zoneReads, row.zoneReads);
        EXPECT_EQ(Platform().registryReads, row.registryReads);
        Platform().countReads = false;
    }
}

struct GivenZoneRow {
    platform::ZoneInForce zone;
    DateTimeValue value;
    int32_t utc;
    const char* expected;
};

// A zone that the front end found in force at the value is the one written, in
// place of the zone in force now, which is never read; a UTC value keeps UTC.
TEST_F(EngineTest, AZoneFoundAtTheValueIsTheOneWritten) {
    const DateTimeValue July{2024, 7, 1, 1, 12, 0, 0, 0};
    const DateTimeValue Paris1900{1900, 1, 1, 1, 12, 0, 0, 0};
    const GivenZoneRow rows[] = {
        {{platform::ZoneDaylight, -7200, u"CEST"}, July, 0, "+0200 CEST B 1719828000 12"},
        {{platform::ZoneStandard, 18000, u"EST"}, July, 0, "-0500 EST R 1719853200 12"},
        {{platform::ZoneUnknown, -19800, u"IST"}, July, 0, "+0530 IST - 1719815400 12"},
        // Local mean time: the offset in seconds, written in minutes toward zero.
        {{platform::ZoneUnknown, -561, u"PMT"}, Paris1900, 0, "+0009 PMT - -2208946161 12"},
        {{platform::ZoneUnknown, 17762, u"LMT"}, Paris1900, 0, "-0456 LMT - -2208927838 12"},
        {{platform::ZoneDaylight, -7200, u"CEST"}, July, 1, "+0000 UTC Z 1719835200 12"},
    };
    char16_t result[ResultCapacity];
    for (const GivenZoneRow& row : rows) {
        SCOPED_TRACE(row.expected);
        Platform().countReads = true;
        Platform().zoneReads = 0;
        horalux::FormatDateTime(result, u"%z %Z %#Z %s %H", row.value, row.utc,
                                horalux::WritingRules{EscapedPercent::Once, &row.zone});
        EXPECT_EQ(Utf8(result), row.expected);
        EXPECT_EQ(Platform().zoneReads, 0);
        Platform().countReads = false;
    }
}

// The other faces' language writes below the millisecond, the offset with a
// colon, and epoch seconds with their fraction as one number, rounded down as
// the seconds are.
TEST_F(EngineTest, TheFacesDialectWritesToTheNanosecond) {
    struct NanosecondRow {
        const char16_t* format;
        DateTimeValue value;
        uint32_t nanosecond;
        int32_t utc;
        const char* expected;
    };
    const DateTimeValue LastBefore1970{1969, 12, 3, 31, 23, 59, 59, 250};
    const DateTimeValue Epoch{1970, 1, 4, 1, 0, 0, 0, 5};
    const NanosecondRow rows[] = {
        {u"%L %f %#f", Now, 250123456, 1, "250 250123 250123456"},
        {u"%T.%f|%#f{{12:*}}|%?f", Now, 1000, 1, "13:05:09.000001|***000001000|000001st"},
        {u"%s%L %s%f %s%#f", Now, 250123456, 1, "1709643909250 1709643909250123 1709643909250123456"},
        {u"%s%L|%s%f|%s%#f", LastBefore1970, 250000000, 1, "-750|-750000|-750000000"},
        {u"%s%L|%s%#f", LastBefore1970, 250000001, 1, "-750|-749999999"},
        {u"%s%L|%s%f|%s.%L", Epoch, 5000000, 1, "5|5000|0.005"},
        {u"%s%L", SecondBefore1970, 0, 1, "-1000"},
        {u"%s%!L|%s%L{{5}}|%s %L", Epoch, 5000000, 1, "0005|0  005|0 005"},
        {u"%z %:z %~:z", Now, 0, 1, "+0000 +00:00 +00:00"},
    };
    char16_t result[ResultCapacity];
    for (const NanosecondRow& row : rows) {
        SCOPED_TRACE(Utf8(row.format));
        horalux::FormatDateTime(result, row.format, row.value, row.nanosecond, row.utc,
                                horalux::WritingRules{EscapedPercent::Once, nullptr, nullptr,
                                                      horalux::Dialect::Extended});
        EXPECT_EQ(Utf8(result), row.expected);
    }
    const platform::ZoneInForce india{platform::ZoneUnknown, -19800, u"IST"};
    horalux::FormatDateTime(result, u"%z|%:z", Now, 0, 0,
                            horalux::WritingRules{EscapedPercent::Once, &india, nullptr, horalux::Dialect::Extended});
    EXPECT_EQ(Utf8(result), "+0530|+05:30");
}

TEST_F(EngineTest, TheResultBufferIsEmptiedFirst) {
    char16_t result[ResultCapacity];
    for (char16_t& unit : result) unit = u'x';
    EXPECT_EQ(horalux::FormatDateTime(result, u"", Now, 0, horalux::EscapedPercent::Twice), 0);
    EXPECT_EQ(result[0], 0);

    Platform().zoneState = platform::ZoneInvalid;
    result[0] = u'x';
    EXPECT_EQ(horalux::FormatDateTime(result, u"%Z", Now, 0, horalux::EscapedPercent::Twice), 0);
    EXPECT_EQ(result[0], 0);

    result[0] = u'x';
    EXPECT_EQ(horalux::FormatDateTime(result, nullptr, Now, 0, horalux::EscapedPercent::Twice), -1);
    EXPECT_EQ(result[0], u'x');
}

struct BoundRow {
    size_t prefix;          // plain units before the tail
    const char16_t* tail;
    const char* expected;   // what of the tail reaches the result
    bool cut;               // some of it does not
    EscapedPercent percent = EscapedPercent::Twice;
};

TEST_F(EngineTest, TheResultStopsAt8191UnitsWithoutSplittingASurrogatePairAndSaysSo) {
    constexpr size_t Limit = ResultCapacity - 1;
    horalux::CopyBounded(Platform().zone.standardName, u"\U0001F600ST");
    const BoundRow rows[] = {
        {Limit, u"b", "", true},
        {Limit - 1, u"b", "b", false},
        {Limit - 2, u"%d", "05", false},
        {Limit - 2, u"%A", "Tu", true},
        {Limit - 1, u"bc", "b", true},
        {Limit - 1, u"\\U0001F600x", "x", true},
        {Limit - 2, u"\\U0001F600x", u8"\U0001F600", true},
        {Limit, u"\\U0001F600", "", true},
        {Limit - 1, u"\\p", "%", true},
        {Limit - 2, u"\\p", "%%", false},
        {Limit - 1, u"\\p\\p", "%", true, EscapedPercent::Once},
        // A character beyond the Basic Multilingual Plane in the format string, or
        // after a backslash, is appended whole or left out as one.
        {Limit - 1, u"\U0001F600x", "x", true},
        {Limit - 2, u"\U0001F600x", u8"\U0001F600", true},
        {Limit - 1, u"\\\U0001F600x", "x", true},
        {Limit - 2, u"\\\U0001F600x", u8"\U0001F600", true},
        {Limit - 1, u"%%%%", "%", true},
        {Limit - 6, u"%A", "Tuesda", true},
        {Limit - 11, u"%#x", "Tuesday, Ma", true},
        {Limit, u"%A%d", "", true},
        {Limit - 1, u"%Z", "", true},
        {Limit - 2, u"%Z", u8"\U0001F600", true},
        {Limit - 3, u"%Z", u8"\U0001F600S", true},
        // The fallback of a character beyond the Basic Multilingual Plane is the
        // whole pair, appended or left out as one.
        {Limit - 1, u"%\U0001F600x", "x", true},
        {Limit - 2, u"%\U0001F600x", u8"\U0001F600", true},
    };
    // Units past the buffer's end must stay as they are.
    constexpr size_t Guard = 8;
    char16_t result[ResultCapacity + Guard];
    for (const BoundRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.prefix) + " " + Utf8(row.tail));
        for (char16_t& unit : result) unit = u'#';
        const std::u16string format = std::u16string(row.prefix, u'a') + row.tail;
        bool cut = !row.cut;
        const int64_t length =
            horalux::FormatDateTime(result, format.c_str(), Now, 0, horalux::WritingRules{row.percent, nullptr}, &cut);
        EXPECT_EQ(cut, row.cut);
        const std::string text = Utf8(result);
        EXPECT_EQ(text.substr(0, row.prefix), std::string(row.prefix, 'a'));
        EXPECT_EQ(text.substr(row.prefix), row.expected);
        EXPECT_LE(length, int64_t(Limit));
        EXPECT_EQ(size_t(length), horalux::TextLength(result));
        for (size_t i = ResultCapacity; i < ResultCapacity + Guard; ++i) EXPECT_EQ(result[i], u'#');
    }
}

struct RegistryRow {
    const char16_t* text;  // copied with its NUL unless `terminated` is false
    bool terminated;
    uint32_t type;
    uint32_t size;         // bytes, as the registry reports them
    const char16_t* name;  // the name taken, or nullptr when the data is refused
};

TEST(EngineZoneName, RegistryDataIsUsedOnlyWhenItIsATerminatedShortString) {
    const std::u16string units31(31, u'a');
    const std::u16string units32(32, u'a');
    constexpr uint32_t String = platform::RegistryString;
    constexpr uint32_t Capacity = platform::RegistryValueCapacity;
    const RegistryRow rows[] = {
        {u"Coordinated Universal Time", true, String, 54, u"Coordinated Universal Time"},
        {u"UTC", true, String, 8, u"UTC"},
        {u"UTC", true, String, Capacity, u"UTC"},  // the terminator comes early
        {u"UTCX", false, String, 8, nullptr},      // no terminator within the size
        {u"UTC", true, String, 7, nullptr},        // the terminator's second byte is not read
        {u"UTC", true, String, 0, nullptr},
        {u"", true, String, 2, nullptr},
        {units31.c_str(), true, String, 64, units31.c_str()},
        {units32.c_str(), true, String, 66, nullptr},
        {u"UTC", true, 2, 8, nullptr},  // REG_EXPAND_SZ
        {u"UTC", true, 7, 8, nullptr},  // REG_MULTI_SZ
        {u"UTC", true, String, Capacity + 2, nullptr},
    };
    for (const RegistryRow& row : rows) {
        SCOPED_TRACE(Utf8(row.text) + " size " + std::to_string(row.size) + " type " + std::to_string(row.type));
        uint8_t data[Capacity] = {};
        // An unterminated text is followed by a NUL just past the size read.
        std::memcpy(data, row.text, 2 * (horalux::TextLength(row.text) + (row.terminated ? 1 : 0)));
        char16_t name[platform::ZoneNameCapacity];
        horalux::CopyBounded(name, u"kept");
        const bool used = horalux::UsableZoneName(data, row.type, row.size, name);
        EXPECT_EQ(used, row.name != nullptr);
        EXPECT_EQ(Utf8(name), Utf8(row.name != nullptr ? row.name : u"kept"));
    }
    char16_t name[platform::ZoneNameCapacity] = u"kept";
    EXPECT_FALSE(horalux::UsableZoneName(nullptr, String, 8, name));
}

}  // namespace
