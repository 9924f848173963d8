// The C interface: what each kind of write gives in named zones, the errors as
// values with their carets in the caller's units, results handed over whole or
// not at all, readings into moments, and the names a context refuses. The clock
// is the test platform's; zones come from the time zone database.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "horalux.h"

namespace {

// Opens a context for a zone and a locale, "C" by default, with horalux_open filling error; the
// destructor closes it even when opening failed and context is null.
struct Context {
    explicit Context(const char* zone, const char* locale = "C") : context(horalux_open(zone, locale, &error)) {}
    ~Context() { horalux_close(context); }
    horalux_error error;
    horalux_context* context;
};

// Picks the sequence length from the lead byte: below 0x80 one byte, below 0xE0 two, below 0xF0
// three, otherwise four. A four-byte code point is split into a surrogate pair: U+1F600 less
// 0x10000 is 0xF600, its top ten bits 0x3D give 0xD83D and its low ten bits 0x200 give 0xDE00.
std::u16string Wide(const std::string& utf8) {
    // Well-formed UTF-8 only: the tests' own texts.
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = utf8[i];
        if (c < 0x80) {
            out += char16_t(c);
            i += 1;
        } else if (c < 0xE0) {
            out += char16_t(((c & 0x1F) << 6) | (utf8[i + 1] & 0x3F));
            i += 2;
        } else if (c < 0xF0) {
            out += char16_t(((c & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F));
            i += 3;
        } else {
            const char32_t cp = ((c & 0x07) << 18) | ((utf8[i + 1] & 0x3F) << 12) | ((utf8[i + 2] & 0x3F) << 6) |
                                (utf8[i + 3] & 0x3F);
            out += char16_t(0xD800 + ((cp - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
            i += 4;
        }
    }
    return out;
}

// Gives the string's units as uint16_t for the UTF-16 face; the pointer is good only while the
// string lives.
const uint16_t* Units(const std::u16string& text) { return reinterpret_cast<const uint16_t*>(text.c_str()); }

// Picks the pair of entry points that RunWrite calls, one for each face.
enum class Kind { Instant, Fields, Text, Call };

// Only the members named for the kind are read: seconds and nanoseconds for Instant, fields for
// Fields, text for Text and Call, and format for every kind but Call.
struct Write {
    Kind kind;
    const char* zone;
    int64_t seconds;  // Instant
    int32_t nanoseconds;
    horalux_fields fields;  // Fields
    const char* text;       // Text, Call
    const char* format;
};

// Runs a write through the UTF-8 face and, the same way, through the UTF-16 one.
horalux_status RunWrite(const Context& c, const Write& w, std::string& out8, std::u16string& out16, horalux_error& e8,
                   horalux_error& e16) {
    // 512 units in each buffer, far beyond any expected result in the tables that use RunWrite.
    char result[512];
    uint16_t result16[512];
    size_t length = 0;
    size_t length16 = 0;
    horalux_status s8 = HORALUX_OK;
    horalux_status s16 = HORALUX_OK;
    // A null text or format becomes empty before Wide reads it; the UTF-8 calls still get the raw
    // pointers, null included.
    const std::u16string text = Wide(w.text != nullptr ? w.text : "");
    const std::u16string format = Wide(w.format != nullptr ? w.format : "");
    switch (w.kind) {
        case Kind::Instant:
            s8 = horalux_write_instant(c.context, w.seconds, w.nanoseconds, w.format, result, sizeof result, &length, &e8);
            s16 = horalux_write_instant_utf16(c.context, w.seconds, w.nanoseconds, Units(format), result16, 512,
                                              &length16, &e16);
            break;
        case Kind::Fields:
            s8 = horalux_write_fields(c.context, &w.fields, w.format, result, sizeof result, &length, &e8);
            s16 = horalux_write_fields_utf16(c.context, &w.fields, Units(format), result16, 512, &length16, &e16);
            break;
        case Kind::Text:
            s8 = horalux_write_text(c.context, w.text, w.format, result, sizeof result, &length, &e8);
            s16 = horalux_write_text_utf16(c.context, Units(text), Units(format), result16, 512, &length16, &e16);
            break;
        case Kind::Call:
            s8 = horalux_call(c.context, w.text, result, sizeof result, &length, &e8);
            s16 = horalux_call_utf16(c.context, Units(text), result16, 512, &length16, &e16);
            break;
    }
    // Both faces must agree on the status; on failure the outputs are cleared so a comparison sees
    // no stale text.
    EXPECT_EQ(s8, s16);
    out8 = s8 == HORALUX_OK ? std::string(result, length) : "";
    out16 = s16 == HORALUX_OK ? std::u16string(reinterpret_cast<const char16_t*>(result16), length16) : u"";
    return s8;
}

// All-zero fields for the kinds that do not read them.
constexpr horalux_fields NoFields = {0, 0, 0, 0, 0, 0, 0, 0};
// Writes date, time with milliseconds, offset, two zone forms and the seconds since 1970, so one
// case checks both the local time and the instant.
constexpr const char* Long = "%F %T.%L %z %Z %#Z %s";

TEST(Library, WritesEachKindOfMomentWithTheZoneInForceAtIt) {
    struct Case {
        Write write;
        const char* expected;
    };
    // Worked example: 1709645100 is 13:25 UTC on 2024-03-05, and Paris at +0100 makes it 14:25;
    // 1719835200 is 12:00 UTC on July 1, so 14:00 at +0200 in Paris and 09:30 at -0230 in St
    // John's.
    const Case cases[] = {
        // An instant is the local time it is, each with the zone of its date.
        {{Kind::Instant, "Europe/Paris", 1709645100, 250000000, NoFields, nullptr, Long},
         "2024-03-05 14:25:00.250 +0100 CET A 1709645100"},
        {{Kind::Instant, "Europe/Paris", 1719835200, 0, NoFields, nullptr, Long},
         "2024-07-01 14:00:00.000 +0200 CEST B 1719835200"},
        {{Kind::Instant, "America/St_Johns", 1719835200, 0, NoFields, nullptr, "%F %T %z"},
         "2024-07-01 09:30:00 -0230"},
        {{Kind::Instant, "CET-1CEST,M3.5.0,M10.5.0/3", 1719835200, 0, NoFields, nullptr, "%T %z %Z"},
         "14:00:00 +0200 CEST"},
        {{Kind::Instant, "UTC", -1, 500000000, NoFields, nullptr, "%F %T.%L"}, "1969-12-31 23:59:59.500"},
        {{Kind::Instant, "UTC", -11644473600, 0, NoFields, nullptr, "%F %A"}, "1601-01-01 Monday"},
        // Fields: a local time in the zone, or UTC.
        {{Kind::Fields, "Europe/Paris", 0, 0, {2024, 10, 27, 12, 0, 0, 7000000, 0}, nullptr, Long},
         "2024-10-27 12:00:00.007 +0100 CET A 1730026800"},
        {{Kind::Fields, "Europe/Paris", 0, 0, {2024, 10, 27, 12, 0, 0, 0, 1}, nullptr, "%T %z %Z %s"},
         "12:00:00 +0000 UTC 1730030400"},
        // Texts of the plug-in's language; a UTC one stays UTC.
        {{Kind::Text, "Asia/Kolkata", 0, 0, NoFields, "2024-W10-2T08:00", "%F %T %z %G-W%V-%u"},
         "2024-03-05 08:00:00 +0530 2024-W10-2"},
        {{Kind::Text, "Asia/Kolkata", 0, 0, NoFields, "2024-065 08:00Z", "%F %T %z"}, "2024-03-05 08:00:00 +0000"},
        {{Kind::Text, "Asia/Kolkata", 0, 0, NoFields, " @1709645100.25 ", "%F %T.%L %z"},
         "2024-03-05 18:55:00.250 +0530"},
        // Now and day offsets, from the test platform's clock (18:05:09.250 UTC
        // on 2024-03-05), in the context's zone.
        {{Kind::Text, "Asia/Kolkata", 0, 0, NoFields, "*", "%F %T.%L %z"}, "2024-03-05 23:35:09.250 +0530"},
        {{Kind::Text, "Asia/Kolkata", 0, 0, NoFields, " **", "%F %T %z"}, "2024-03-05 18:05:09 +0000"},
        {{Kind::Call, "Asia/Kolkata", 0, 0, NoFields, "+1 12:00,%F %T %z", nullptr}, "2024-03-06 12:00:00 +0530"},
        {{Kind::Call, "America/St_Johns", 0, 0, NoFields, "-1,%F %T %z", nullptr}, "2024-03-04 00:00:00 -0330"},
        // The whole argument of the plug-in, with the tool's zone rule.
        {{Kind::Call, "Europe/Paris", 0, 0, NoFields, "2024-03-05 13:45,%A %?d %B %OY %z", nullptr},
         "Tuesday 05th March MMXXIV +0100"},
        {{Kind::Call, "Europe/Paris", 0, 0, NoFields, "2024-08-05 13:45,%z", nullptr}, "+0200"},
        // Any character, in both faces: escapes and text beyond ASCII.
        {{Kind::Text, "UTC", 0, 0, NoFields, "2024-03-05", "\\u00e9t\\u00e9 \xe2\x80\x94 %Y \\U0001F600"},
         "\xc3\xa9t\xc3\xa9 \xe2\x80\x94 2024 \xf0\x9f\x98\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.write.zone) + " " + (c.write.text ? c.write.text : "") + " " +
                     (c.write.format ? c.write.format : ""));
        // Each case opens its own context, so a zone never carries over from the case before.
        Context context(c.write.zone);
        ASSERT_NE(context.context, nullptr) << context.error.message;
        std::string out;
        std::u16string out16;
        horalux_error e8;
        horalux_error e16;
        ASSERT_EQ(RunWrite(context, c.write, out, out16, e8, e16), HORALUX_OK) << e8.message;
        EXPECT_EQ(out, c.expected);
        // The UTF-16 face must give the same text, so the expected UTF-8 is turned into units
        // before the comparison.
        EXPECT_EQ(out16, Wide(c.expected));
    }
}

TEST(Library, ErrorsAreValuesWithTheToolsMessageAndTheirCaret) {
    struct Case {
        Write write;
        horalux_status status;
        horalux_place place;
        int64_t caret8;   // bytes
        int64_t caret16;  // units
        const char* message;
    };
    // 8192 units is one past the format limit, so the format itself is refused; 8189 units plus
    // "%Y" is 8191 and is accepted, but %Y writes four digits and makes a result of 8193 units.
    const std::string tooLongFormat(8192, 'x');
    const std::string longFormat = std::string(8189, 'x') + "%Y";
    const Case cases[] = {
        {{Kind::Text, "UTC", 0, 0, NoFields, "2024-03-05 x", "%F"}, HORALUX_BAD_TEXT, HORALUX_AT_TEXT, 11, 11,
         "Syntax error (expected the end of the date and time)"},
        // The caret counts the caller's units: an ideographic space is three
        // bytes and one unit.
        {{Kind::Text, "UTC", 0, 0, NoFields, "\xe3\x80\x80" "2024-03-05 x", "%F"}, HORALUX_BAD_TEXT, HORALUX_AT_TEXT,
         14, 12, "Syntax error (expected the end of the date and time)"},
        {{Kind::Call, "UTC", 0, 0, NoFields, "2024-03-05 x,%F", nullptr}, HORALUX_BAD_TEXT, HORALUX_AT_TEXT, 11, 11,
         "Syntax error (expected a comma)"},
        {{Kind::Call, "UTC", 0, 0, NoFields, "9999-W52-6,%F", nullptr}, HORALUX_BAD_TEXT, HORALUX_AT_NOTHING, -1, -1,
         "Date out of range: 9999-W52-6 \n   (Calendar year would be 10000)"},
        {{Kind::Text, "UTC", 0, 0, NoFields, "@99999999999999", "%F"}, HORALUX_BAD_TEXT, HORALUX_AT_TEXT, 1, 1,
         "Seconds since 1970 must be -11644473600 - 253402300799: 99999999999999"},
        {{Kind::Text, "Europe/Paris", 0, 0, NoFields, "2024-03-31 02:30", "%F"}, HORALUX_SKIPPED_TIME,
         HORALUX_AT_NOTHING, -1, -1, "No such local time: 2024-03-31 02:30 (the clocks skip it)"},
        // Fields are refused for a time the zone skips only by a format that
        // writes something of the zone.
        {{Kind::Fields, "Europe/Paris", 0, 0, {2024, 3, 31, 2, 30, 0, 0, 0}, nullptr, "%F %z"}, HORALUX_SKIPPED_TIME,
         HORALUX_AT_NOTHING, -1, -1, "No such local time: 2024-03-31 02:30 (the clocks skip it)"},
        {{Kind::Fields, "UTC", 0, 0, {2023, 2, 29, 0, 0, 0, 0, 1}, nullptr, "%F"}, HORALUX_BAD_MOMENT,
         HORALUX_AT_NOTHING, -1, -1, "Day must be 1 - 28: 29"},
        {{Kind::Fields, "UTC", 0, 0, {1600, 1, 1, 0, 0, 0, 0, 1}, nullptr, "%F"}, HORALUX_BAD_MOMENT,
         HORALUX_AT_NOTHING, -1, -1, "Year must be 1601 - 9999: 1600"},
        {{Kind::Fields, "UTC", 0, 0, {2024, 1, 1, -1, 0, 0, 0, 1}, nullptr, "%F"}, HORALUX_BAD_MOMENT,
         HORALUX_AT_NOTHING, -1, -1, "Hour must be 0 - 23: -1"},
        {{Kind::Instant, "UTC", 253402300800, 0, NoFields, nullptr, "%F"}, HORALUX_BAD_MOMENT, HORALUX_AT_NOTHING, -1,
         -1, "Date out of range: the years are 1601 - 9999"},
        // The instant is in the calendar, its local time is not.
        {{Kind::Instant, "Asia/Kolkata", 253402300799, 0, NoFields, nullptr, "%F"}, HORALUX_BAD_MOMENT,
         HORALUX_AT_NOTHING, -1, -1, "Date out of range: the years are 1601 - 9999"},
        {{Kind::Instant, "UTC", 0, 1000000000, NoFields, nullptr, "%F"}, HORALUX_BAD_MOMENT, HORALUX_AT_NOTHING, -1,
         -1, "Nanoseconds must be 0 - 999999999: 1000000000"},
        {{Kind::Instant, "UTC", 0, 0, NoFields, nullptr, longFormat.c_str()}, HORALUX_RESULT_TOO_LONG,
         HORALUX_AT_NOTHING, -1, -1, "the result is longer than 8191 UTF-16 units"},
        {{Kind::Instant, "UTC", 0, 0, NoFields, nullptr, tooLongFormat.c_str()}, HORALUX_BAD_ARGUMENT,
         HORALUX_AT_NOTHING, -1, -1, "the format is longer than 8191 UTF-16 units"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.write.text ? c.write.text : "") + " " +
                     std::string(c.write.format ? c.write.format : "").substr(0, 20));
        Context context(c.write.zone);
        ASSERT_NE(context.context, nullptr);
        std::string out;
        std::u16string out16;
        horalux_error e8;
        horalux_error e16;
        EXPECT_EQ(RunWrite(context, c.write, out, out16, e8, e16), c.status);
        // Both records carry the same status, message and place; only the caret differs, counted
        // in bytes for one face and in units for the other.
        for (const horalux_error* e : {&e8, &e16}) {
            EXPECT_EQ(e->status, c.status);
            EXPECT_STREQ(e->message, c.message);
            EXPECT_EQ(e->place, c.place);
        }
        // Carets are zero-based: the 'x' of "2024-03-05 x" is at 11, and after the three-byte
        // ideographic space it is at byte 14 and unit 12.
        EXPECT_EQ(e8.caret, c.caret8);
        EXPECT_EQ(e16.caret, c.caret16);
    }
    // The texts of the UTF-8 face must be UTF-8; the UTF-16 face takes any units.
    Context utc("UTC");
    char result[64];
    horalux_error e;
    // The byte 0xFF never occurs in UTF-8, so the format is refused before anything is written.
    EXPECT_EQ(horalux_write_instant(utc.context, 0, 0, "%F \xff", result, sizeof result, nullptr, &e),
              HORALUX_BAD_ARGUMENT);
    EXPECT_STREQ(e.message, "invalid UTF-8 in the format");
    // A null context or a null text is refused as a bad argument.
    EXPECT_EQ(horalux_write_instant(nullptr, 0, 0, "%F", result, sizeof result, nullptr, &e), HORALUX_BAD_ARGUMENT);
    EXPECT_EQ(horalux_write_text(utc.context, nullptr, "%F", result, sizeof result, nullptr, &e),
              HORALUX_BAD_ARGUMENT);
    // A call without an error record only returns its status.
    EXPECT_EQ(horalux_write_text(utc.context, "x", "%F", result, sizeof result, nullptr, nullptr), HORALUX_BAD_TEXT);
}

// A result is handed over whole with its terminator, or not at all: a buffer
// one unit short is refused untouched, with the length it would need.
TEST(Library, AResultFitsWholeOrSaysHowLongItIs) {
    Context utc("UTC");
    const char* format = "%Y \\u00e9\\u20ac\\U0001F600";  // 4 + 1 + 2 + 3 + 4 bytes; 9 units
    struct Face {
        const char* name;
        size_t needed;
    };
    // The result for instant 0 takes 14 bytes or 9 units; the needed size adds one for the
    // terminator.
    for (const Face& face : {Face{"UTF-8", 15}, Face{"UTF-16", 10}}) {
        SCOPED_TRACE(face.name);
        const bool utf8 = face.needed == 15;
        const std::u16string format16 = Wide(format);
        // Three capacities: exactly enough, one short, and none at all.
        for (size_t capacity : {face.needed, face.needed - 1, size_t(0)}) {
            SCOPED_TRACE(capacity);
            char result[32];
            uint16_t result16[32];
            // Every byte is set to '#' (0x23) so untouched places show; each 16-bit unit becomes
            // 0x2323, whose low byte, taken by char(), is 0x23 again.
            std::memset(result, '#', sizeof result);
            std::memset(result16, 0x23, sizeof result16);
            size_t length = 99;
            horalux_error e;
            const horalux_status s =
                utf8 ? horalux_write_instant(utc.context, 0, 0, format, result, capacity, &length, &e)
                     : horalux_write_instant_utf16(utc.context, 0, 0, Units(format16), result16, capacity, &length,
                                                   &e);
            if (capacity == face.needed) {
                ASSERT_EQ(s, HORALUX_OK);
                EXPECT_EQ(length, face.needed - 1);
                EXPECT_EQ(utf8 ? result[length] : char(result16[length]), 0);
                // The place after the terminator still holds '#', so nothing is written past the
                // result.
                EXPECT_EQ(utf8 ? result[length + 1] : char(result16[length + 1]), '#');
                continue;
            }
            EXPECT_EQ(s, HORALUX_BUFFER_TOO_SMALL);
            EXPECT_EQ(e.needed, face.needed);
            // length keeps the result's size without the terminator, 14 or 9, while e.needed
            // counts the terminator.
            EXPECT_EQ(length, face.needed - 1);  // as snprintf says it
            // The first place is untouched: a refused result leaves no partial text.
            EXPECT_EQ(utf8 ? result[0] : char(result16[0]), '#');
        }
    }
}

TEST(Library, ReadsTextsIntoMomentsInTheContextsZone) {
    struct Case {
        const char* text;
        std::vector<const char*> formats;
        int64_t seconds;
        int32_t nanoseconds;
        int32_t offset;
        int32_t hour;  // of the local time in Paris
    };
    // Example: 13:45 at -0500 is 18:45 UTC, 19:45 in Paris at +0100; the first case's "%F" cannot
    // read the text, so the second format reads it. A date with no time is midnight in Paris,
    // 23:00 UTC the day before.
    const Case cases[] = {
        {"05/Mar/2024:13:45:00 +0100", {"%F", "%d/%b/%Y:%H:%M:%S %z"}, 1709642700, 0, 3600, 13},
        {"05/Mar/2024:13:45:00 -0500", {"%d/%b/%Y:%H:%M:%S %z"}, 1709664300, 0, 3600, 19},
        {"2024-07-01 12:00:00.125", {"%F %T.%L"}, 1719828000, 125000000, 7200, 12},
        {"Tuesday 5th March MMXXIV", {"%A %?d %B %OY"}, 1709593200, 0, 3600, 0},
        // No input format: as the tool's -d reads.
        {"2024-07-01T12:00Z", {}, 1719835200, 0, 7200, 14},
        {"@1709645100.5", {}, 1709645100, 500000000, 3600, 14},
    };
    Context paris("Europe/Paris");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        horalux_moment m;
        horalux_error e;
        // An empty formats vector passes a size of zero, which selects the reading without an
        // input format.
        ASSERT_EQ(horalux_read(paris.context, c.text, c.formats.data(), c.formats.size(), &m, &e), HORALUX_OK)
            << e.message;
        EXPECT_EQ(m.seconds, c.seconds);
        EXPECT_EQ(m.nanoseconds, c.nanoseconds);
        EXPECT_EQ(m.offset, c.offset);
        EXPECT_EQ(m.local.hour, c.hour);
        EXPECT_EQ(m.local.utc, 0);
        // The same through UTF-16.
        const std::u16string text = Wide(c.text);
        std::vector<std::u16string> formats;
        for (const char* f : c.formats) formats.push_back(Wide(f));
        std::vector<const uint16_t*> pointers;
        for (const std::u16string& f : formats) pointers.push_back(Units(f));
        horalux_moment m16;
        ASSERT_EQ(horalux_read_utf16(paris.context, Units(text), pointers.data(), pointers.size(), &m16, &e),
                  HORALUX_OK);
        // The UTF-16 face must arrive at the same instant.
        EXPECT_EQ(m16.seconds, m.seconds);
    }
}

TEST(Library, AReadingFailsWithTheErrorOfTheFormatThatReadFurthest) {
    struct Case {
        const char* text;
        std::vector<const char*> formats;
        horalux_status status;
        horalux_place place;
        int32_t index;
        int64_t caret;
        const char* message;
    };
    // Every input_format here is 0 except the malformed-format case, where it names format 1 and
    // the caret 3 points at the final '%' of "%Y-%"; that format is refused even though "%Y" alone
    // would read "2024".
    const Case cases[] = {
        {"05/Mxr/2024", {"%F", "%d/%b/%Y"}, HORALUX_BAD_TEXT, HORALUX_AT_TEXT, 0, 3, "Expected a month name"},
        {"2024-03-05 25:00", {"%d/%b/%Y", "%F %H:%M"}, HORALUX_BAD_TEXT, HORALUX_AT_TEXT, 0, 11,
         "%H must be 0 - 23: 25"},
        // Every format is checked before any reading.
        {"2024", {"%Y", "%Y-%"}, HORALUX_BAD_FORMAT, HORALUX_AT_INPUT_FORMAT, 1, 3,
         "The input format ends inside a conversion"},
        {"2024-03-31 02:30", {"%F %R"}, HORALUX_SKIPPED_TIME, HORALUX_AT_NOTHING, 0, -1,
         "No such local time: 2024-03-31 02:30 (the clocks skip it)"},
    };
    Context paris("Europe/Paris");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        horalux_moment m;
        horalux_error e;
        EXPECT_EQ(horalux_read(paris.context, c.text, c.formats.data(), c.formats.size(), &m, &e), c.status);
        EXPECT_EQ(e.place, c.place);
        EXPECT_EQ(e.input_format, c.index);
        EXPECT_EQ(e.caret, c.caret);
        EXPECT_STREQ(e.message, c.message);
    }
}

TEST(Library, AContextTakesOnlyZonesAndLocalesThatItCanName) {
    struct Case {
        const char* zone;
        const char* locale;
        horalux_status status;
    };
    const Case cases[] = {
        {"Europe/Paris", "C", HORALUX_OK},
        {"UTC", "POSIX", HORALUX_OK},
        {nullptr, nullptr, HORALUX_OK},  // the process's own
        {"EST5EDT", "C.UTF-8", HORALUX_OK},
        {"<+0330>-3:30", "C", HORALUX_OK},
        {"Nowhere/Zone", "C", HORALUX_UNKNOWN_ZONE},
        // Names stay inside the database: no path reaches another file.
        {"../../../etc/passwd", "C", HORALUX_UNKNOWN_ZONE},
        {"/usr/share/zoneinfo/Europe/Paris", "C", HORALUX_UNKNOWN_ZONE},
        {"Europe/./Paris", "C", HORALUX_UNKNOWN_ZONE},
        {"", "C", HORALUX_UNKNOWN_ZONE},
        {"UTC", "xx_YY.UTF-8", HORALUX_UNKNOWN_LOCALE},
        {"UTC", "../../usr/lib/locale/C.utf8", HORALUX_UNKNOWN_LOCALE},
        {"UTC", "/usr/lib/locale/C.utf8", HORALUX_UNKNOWN_LOCALE},
        {"UTC", "", HORALUX_UNKNOWN_LOCALE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone ? c.zone : "(null)") + " " + (c.locale ? c.locale : "(null)"));
        horalux_error e;
        horalux_context* context = horalux_open(c.zone, c.locale, &e);
        // A context comes back exactly when the status is OK, and e.status is set on success too.
        EXPECT_EQ(context != nullptr, c.status == HORALUX_OK);
        EXPECT_EQ(e.status, c.status) << e.message;
        // Closed for every case, including those where opening failed and the pointer is null.
        horalux_close(context);
    }
    horalux_close(nullptr);
    EXPECT_STRNE(horalux_version(), "");
}

}  // namespace
