// The C interface's formats read once: writers and readers give what the calls
// that read their format each time give; the occurrences of a local time a zone
// repeats or skips; columns of instants in one buffer; readings against a
// reference moment; columns of texts read into instants; timestamps found inside
// lines; what each depends on; and the echo of a text under its caret.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "horalux.h"

namespace {

struct Context {
    explicit Context(const char* zone, const char* locale = "C") : context(horalux_open(zone, locale, &error)) {}
    ~Context() { horalux_close(context); }
    horalux_error error;
    horalux_context* context;
};

struct Writer {
    Writer(const Context& c, const char* format) : writer(horalux_prepare_writer(c.context, format, &error)) {}
    ~Writer() { horalux_writer_free(writer); }
    horalux_error error;
    horalux_writer* writer;
};

struct Reader {
    Reader(const Context& c, std::vector<const char*> formats)
        : reader(horalux_prepare_reader(c.context, formats.data(), formats.size(), &error)) {}
    ~Reader() { horalux_reader_free(reader); }
    horalux_error error;
    horalux_reader* reader;
};

std::u16string Ascii16(const std::string& text) { return std::u16string(text.begin(), text.end()); }
const uint16_t* Units(const std::u16string& text) { return reinterpret_cast<const uint16_t*>(text.c_str()); }

std::string WithWriter(const Writer& w, int64_t seconds, int32_t nanoseconds) {
    char result[256];
    size_t length = 0;
    horalux_error e;
    if (horalux_writer_instant(w.writer, seconds, nanoseconds, result, sizeof result, &length, &e) != HORALUX_OK) {
        return std::string("error: ") + e.message;
    }
    return std::string(result, length);
}

std::string AtOnce(const Context& c, int64_t seconds, int32_t nanoseconds, const char* format) {
    char result[256];
    size_t length = 0;
    horalux_error e;
    if (horalux_write_instant(c.context, seconds, nanoseconds, format, result, sizeof result, &length, &e) !=
        HORALUX_OK) {
        return std::string("error: ") + e.message;
    }
    return std::string(result, length);
}

// A writer writes what a call with its format writes, in both faces, for
// instants on either side of changes of offset and to the nanosecond.
TEST(PreparedLibrary, AWriterWritesWhatTheCallWrites) {
    const char* formats[] = {"%Y-%m-%d %H:%M:%S", "%A %d %B %Y %H:%M:%S", "%FT%T.%#f%:z %Z %s",
                             "%s%L|%s%f|%s%#f", "%OY %#?d \\u00e9 %d{{5:*}} %EA", "%c|%x|%X", "%s",
                             "%Y-%m-%dT%H:%M:%S %s %j"};
    const int64_t instants[] = {0, -1, 1711846799, 1711846800, 1729990800, 1729994400, -11644473600, 253402300799};
    for (const char* zone : {"UTC", "Europe/Paris", "America/St_Johns"}) {
        Context c(zone);
        ASSERT_NE(c.context, nullptr);
        for (const char* format : formats) {
            Writer w(c, format);
            ASSERT_NE(w.writer, nullptr) << w.error.message;
            for (int64_t seconds : instants) {
                for (int32_t nanoseconds : {0, 999999999, 250000001}) {
                    SCOPED_TRACE(std::string(zone) + " " + format + " " + std::to_string(seconds));
                    EXPECT_EQ(WithWriter(w, seconds, nanoseconds), AtOnce(c, seconds, nanoseconds, format));
                    uint16_t result16[256];
                    size_t length16 = 0;
                    horalux_error e;
                    const horalux_status s = horalux_writer_instant_utf16(w.writer, seconds, nanoseconds, result16,
                                                                          256, &length16, &e);
                    const std::string once = AtOnce(c, seconds, nanoseconds, format);
                    if (s == HORALUX_OK && once.find_first_of("\xc3") == std::string::npos) {
                        EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(result16), length16), Ascii16(once));
                    }
                }
            }
        }
    }
}

// A local time the zone repeats is written as the occurrence asked for; one it
// skips is refused by a format that writes something of the zone, and written
// by one that writes nothing of it.
TEST(PreparedLibrary, RepeatedAndSkippedLocalTimes) {
    Context york("America/New_York");
    Writer zoned(york, "%F %T %z");
    Writer plain(york, "%F %T");
    const horalux_fields repeated{2024, 11, 3, 1, 30, 0, 0, 0};
    const horalux_fields skipped{2024, 3, 10, 2, 30, 0, 0, 0};
    struct Row {
        const horalux_writer* writer;
        horalux_fields fields;
        int32_t occurrence;
        horalux_status status;
        const char* text;
    };
    const Row rows[] = {
        {zoned.writer, repeated, HORALUX_FIRST, HORALUX_OK, "2024-11-03 01:30:00 -0400"},
        {zoned.writer, repeated, HORALUX_SECOND, HORALUX_OK, "2024-11-03 01:30:00 -0500"},
        {zoned.writer, repeated, HORALUX_AS_DATE, HORALUX_OK, "2024-11-03 01:30:00 -0400"},
        {zoned.writer, skipped, HORALUX_FIRST, HORALUX_SKIPPED_TIME, ""},
        {zoned.writer, skipped, HORALUX_AS_DATE, HORALUX_SKIPPED_TIME, ""},
        {plain.writer, skipped, HORALUX_AS_DATE, HORALUX_OK, "2024-03-10 02:30:00"},
        {zoned.writer, repeated, 3, HORALUX_BAD_ARGUMENT, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        char result[64] = "";
        horalux_error e;
        EXPECT_EQ(horalux_writer_fields(row.writer, &row.fields, row.occurrence, result, sizeof result, nullptr, &e),
                  row.status);
        if (row.status == HORALUX_OK) EXPECT_STREQ(result, row.text);
    }
    EXPECT_EQ(horalux_writer_depends(zoned.writer), HORALUX_DEPENDS_ON_ZONE);
    EXPECT_EQ(horalux_writer_depends(plain.writer), 0u);

    struct Found {
        const char* zone;
        horalux_fields local;
        horalux_local_time expected;
    };
    const Found found[] = {
        {"America/New_York", repeated, {2, 0, 1730611800, 1730615400, -14400, -18000}},
        {"America/New_York", skipped, {0, 0, 1710054000, 1710054000, -18000, -14400}},
        {"America/New_York", {2024, 7, 1, 12, 0, 0, 0, 0}, {1, 0, 1719849600, 1719849600, -14400, -14400}},
        {"Australia/Lord_Howe", {2024, 10, 6, 2, 15, 0, 0, 0}, {0, 0, 1728142200, 1728142200, 37800, 39600}},
        {"UTC", {2024, 3, 10, 2, 30, 0, 0, 0}, {1, 0, 1710037800, 1710037800, 0, 0}},
    };
    for (const Found& f : found) {
        SCOPED_TRACE(f.zone);
        Context c(f.zone);
        horalux_local_time time{};
        horalux_error e;
        ASSERT_EQ(horalux_find_local_time(c.context, &f.local, &time, &e), HORALUX_OK) << e.message;
        EXPECT_EQ(time.occurrences, f.expected.occurrences);
        EXPECT_EQ(time.first_seconds, f.expected.first_seconds);
        EXPECT_EQ(time.second_seconds, f.expected.second_seconds);
        EXPECT_EQ(time.first_offset, f.expected.first_offset);
        EXPECT_EQ(time.second_offset, f.expected.second_offset);
    }
}

// A column of instants in any unit is written back to back, NaT as nothing; a
// full buffer stops the column where it is, and a call from there goes on.
TEST(PreparedLibrary, AColumnOfInstantsInOneBuffer) {
    Context paris("Europe/Paris");
    Writer w(paris, "%F %T.%f %Z");
    struct Column {
        int32_t unit;
        std::vector<int64_t> values;
    };
    const Column columns[] = {
        {HORALUX_SECONDS, {1709643909, INT64_MIN, -1, 1719835200}},
        {HORALUX_MILLISECONDS, {1709643909250, INT64_MIN, -1, 1719835200999}},
        {HORALUX_MICROSECONDS, {1709643909250123, INT64_MIN, -1, 1719835200999999}},
        {HORALUX_NANOSECONDS, {1709643909250123456, INT64_MIN, -1, INT64_MAX}},
    };
    for (const Column& column : columns) {
        SCOPED_TRACE(column.unit);
        const size_t count = column.values.size();
        std::vector<int64_t> offsets(count + 1, 0);
        std::string data(4096, '#');
        size_t done = 99;
        horalux_error e;
        ASSERT_EQ(horalux_writer_instants(w.writer, column.values.data(), count, column.unit, data.data(), data.size(),
                                          offsets.data(), &done, &e),
                  HORALUX_OK)
            << e.message;
        EXPECT_EQ(done, count);
        const int64_t perSecond = column.unit == HORALUX_SECONDS        ? 1
                                  : column.unit == HORALUX_MILLISECONDS ? 1000
                                  : column.unit == HORALUX_MICROSECONDS ? 1000000
                                                                        : 1000000000;
        for (size_t i = 0; i < count; ++i) {
            const std::string one = data.substr(size_t(offsets[i]), size_t(offsets[i + 1] - offsets[i]));
            if (column.values[i] == INT64_MIN) {
                EXPECT_EQ(one, "");
                continue;
            }
            int64_t seconds = column.values[i] / perSecond;
            int64_t rest = column.values[i] % perSecond;
            if (rest < 0) {
                rest += perSecond;
                --seconds;
            }
            EXPECT_EQ(one, WithWriter(w, seconds, int32_t(rest * (1000000000 / perSecond))));
        }
        // Room for the first two results only: the call stops after them, and
        // one from there with a new buffer goes on where it stopped.
        std::vector<int64_t> again(count + 1, 0);
        std::string small(size_t(offsets[2]) + 3, '#');
        ASSERT_EQ(horalux_writer_instants(w.writer, column.values.data(), count, column.unit, small.data(),
                                          small.size(), again.data(), &done, &e),
                  HORALUX_BUFFER_TOO_SMALL);
        EXPECT_EQ(done, 2u);
        EXPECT_EQ(small.substr(0, size_t(offsets[2])), data.substr(0, size_t(offsets[2])));
        EXPECT_EQ(small.substr(size_t(offsets[2])), "###");
        std::string rest(4096, '#');
        again[done] = 0;
        ASSERT_EQ(horalux_writer_instants(w.writer, column.values.data() + done, count - done, column.unit,
                                          rest.data(), rest.size(), again.data() + done, &done, &e),
                  HORALUX_OK);
        EXPECT_EQ(rest.substr(0, size_t(again[count])), data.substr(size_t(offsets[2]), size_t(offsets[count] - offsets[2])));
    }
    // An instant outside the calendar stops the column at it, with its error.
    const int64_t outside[] = {0, 253402300800};
    int64_t offsets[3] = {0, 0, 0};
    char data[256];
    size_t done = 0;
    horalux_error e;
    EXPECT_EQ(horalux_writer_instants(w.writer, outside, 2, HORALUX_SECONDS, data, sizeof data, offsets, &done, &e),
              HORALUX_BAD_MOMENT);
    EXPECT_EQ(done, 1u);
    EXPECT_EQ(horalux_writer_instants(w.writer, outside, 2, 4, data, sizeof data, offsets, &done, &e),
              HORALUX_BAD_ARGUMENT);
}

struct ReadCase {
    std::vector<const char*> formats;
    const char* text;
    int64_t reference;  // seconds, or INT64_MIN for the clock
    horalux_status status;
    int64_t seconds;
    int32_t nanoseconds;
};

// A reader reads what horalux_read reads, and from a reference moment, when one
// is given, the fields a text leaves out.
TEST(PreparedLibrary, AReaderReadsFromAReference) {
    Context paris("Europe/Paris");
    const int64_t January2025 = 1736067600;  // 2025-01-05 10:00 in Paris
    const ReadCase cases[] = {
        {{"%d/%b/%Y:%H:%M:%S %z"}, "05/Mar/2024:13:05:09 +0100", INT64_MIN, HORALUX_OK, 1709640309, 0},
        {{"%b %e %T"}, "Dec 31 23:59:59", January2025, HORALUX_OK, 1735685999, 0},
        {{"%b %e %T"}, "Jan  5 09:00:00", January2025, HORALUX_OK, 1736064000, 0},
        {{"%FT%T.%L%z"}, "2024-03-05T12:45:00.5Z", INT64_MIN, HORALUX_OK, 1709642700, 500000000},
        {{"%s%L"}, "1709642707250", INT64_MIN, HORALUX_OK, 1709642707, 250000000},
        {{"%F %T"}, "2024-03-31 02:30:00", INT64_MIN, HORALUX_SKIPPED_TIME, 0, 0},
        {{"%F", "%d.%m.%Y"}, "31.12.2024", INT64_MIN, HORALUX_OK, 1735599600, 0},
        {{"%F", "%d.%m.%Y"}, "31.13.2024", INT64_MIN, HORALUX_BAD_TEXT, 0, 0},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.text);
        Reader r(paris, c.formats);
        ASSERT_NE(r.reader, nullptr) << r.error.message;
        horalux_moment reference{};
        reference.seconds = c.reference;
        horalux_moment moment{};
        horalux_error e;
        const horalux_status s = horalux_reader_read(r.reader, c.text, std::strlen(c.text),
                                                     c.reference == INT64_MIN ? nullptr : &reference, &moment, &e);
        ASSERT_EQ(s, c.status) << e.message;
        if (c.reference == INT64_MIN) {
            // What the call that reads its formats each time reads.
            horalux_moment once{};
            horalux_error onceError;
            EXPECT_EQ(horalux_read(paris.context, c.text, c.formats.data(), c.formats.size(), &once, &onceError), s);
            EXPECT_EQ(once.seconds, moment.seconds);
            EXPECT_EQ(once.nanoseconds, moment.nanoseconds);
            EXPECT_STREQ(onceError.message, e.message);
            EXPECT_EQ(onceError.caret, e.caret);
            EXPECT_EQ(onceError.input_format, e.input_format);
        }
        if (s != HORALUX_OK) continue;
        EXPECT_EQ(moment.seconds, c.seconds);
        EXPECT_EQ(moment.nanoseconds, c.nanoseconds);
        const std::u16string text16 = Ascii16(c.text);
        horalux_moment moment16{};
        EXPECT_EQ(horalux_reader_read_utf16(r.reader, Units(text16), text16.size(),
                                            c.reference == INT64_MIN ? nullptr : &reference, &moment16, &e),
                  HORALUX_OK);
        EXPECT_EQ(moment16.seconds, moment.seconds);
    }
    // A text's length is the caller's: what lies beyond it is not read, and a
    // NUL within it is refused.
    Reader r(paris, {"%F"});
    horalux_moment moment{};
    horalux_error e;
    EXPECT_EQ(horalux_reader_read(r.reader, "2024-03-05junk", 10, nullptr, &moment, &e), HORALUX_OK);
    EXPECT_EQ(horalux_reader_read(r.reader, "2024-03-05\0", 11, nullptr, &moment, &e), HORALUX_BAD_ARGUMENT);
    // A bad input format is refused when the reader is made, its caret in it.
    Reader bad(paris, {"%F", "%Y-%"});
    EXPECT_EQ(bad.reader, nullptr);
    EXPECT_EQ(bad.error.status, HORALUX_BAD_FORMAT);
    EXPECT_EQ(bad.error.place, HORALUX_AT_INPUT_FORMAT);
    EXPECT_EQ(bad.error.input_format, 1);
    EXPECT_EQ(bad.error.caret, 3);
}

// The leftmost timestamp of a line, in the caller's units; at one place the
// first format that reads wins; what reads but names no moment is passed over.
TEST(PreparedLibrary, FindsTheLeftmostTimestampOfALine) {
    Context utc("UTC");
    struct FindCase {
        std::vector<const char*> formats;
        std::string line;
        horalux_status status;
        size_t start;
        size_t end;
        int64_t seconds;
    };
    const FindCase cases[] = {
        {{"%d/%b/%Y:%H:%M:%S %z"}, "1.2.3.4 - - [05/Mar/2024:13:05:09 +0100] \"GET /\" 200", HORALUX_OK, 13, 39,
         1709640309},
        {{"%b %e %T"}, "<34>Mar  5 13:05:09 host su: failed", HORALUX_OK, 4, 19, 1709643909},
        // Not in the middle of a longer number.
        {{"%s%L"}, "{\"id\":17096427072509123456,\"ts\":1709642707250}", HORALUX_OK, 32, 45, 1709642707},
        {{"%FT%T%z", "%F"}, "on 2024-03-05T13:05:09Z and", HORALUX_OK, 3, 23, 1709643909},
        {{"%F", "%FT%T%z"}, "on 2024-03-05T13:05:09Z and", HORALUX_OK, 3, 13, 1709596800},
        {{"%F"}, "2024-02-30 then 2024-03-01", HORALUX_OK, 16, 26, 1709251200},
        {{"%F"}, "x12024-03-05", HORALUX_NOT_FOUND, 0, 0, 0},
        {{"%F"}, "\xc3\xa9t\xc3\xa9 2024-03-05", HORALUX_OK, 6, 16, 1709596800},
        {{"%F"}, std::string("a\0b 2024-03-05", 14), HORALUX_OK, 4, 14, 1709596800},
        {{"%H:%M"}, "no time here", HORALUX_NOT_FOUND, 0, 0, 0},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.line);
        Reader r(utc, c.formats);
        ASSERT_NE(r.reader, nullptr);
        horalux_moment reference{};
        reference.seconds = 1710000000;
        size_t start = 99;
        size_t end = 99;
        horalux_moment moment{};
        horalux_error e;
        ASSERT_EQ(horalux_reader_find(r.reader, c.line.data(), c.line.size(), &reference, &start, &end, &moment, &e),
                  c.status)
            << e.message;
        if (c.status != HORALUX_OK) continue;
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(moment.seconds, c.seconds);
    }
}

// What a writer and a reader depend on, told without the core's tables.
TEST(PreparedLibrary, WhatAFormatDependsOn) {
    Context utc("UTC");
    struct Depends {
        const char* format;
        uint32_t writing;
        uint32_t reading;
    };
    constexpr uint32_t Zone = HORALUX_DEPENDS_ON_ZONE;
    constexpr uint32_t Reference = HORALUX_DEPENDS_ON_REFERENCE;
    const Depends rows[] = {
        {"%F %T", 0, Zone},
        {"%F %T %z", Zone, 0},
        {"%FT%T%:z", Zone, 0},
        {"%s", Zone, 0},
        {"%s%L", Zone, 0},
        {"%b %e %T", 0, Zone | Reference},
        {"%H:%M %Z", Zone, Reference},
        {"%G-W%V-%u", 0, Zone},
        {"%G %m-%d", 0, Zone | Reference},
        {"%J", 0, Zone},
        {"%y%m%d %#Z", Zone, 0},
    };
    for (const Depends& row : rows) {
        SCOPED_TRACE(row.format);
        Writer w(utc, row.format);
        Reader r(utc, {row.format});
        EXPECT_EQ(horalux_writer_depends(w.writer), row.writing);
        EXPECT_EQ(horalux_reader_depends(r.reader), row.reading);
    }
    EXPECT_EQ(horalux_version_number(), HORALUX_VERSION_NUMBER);
    EXPECT_STREQ(horalux_status_text(HORALUX_NOT_FOUND), "no timestamp in the text");
    EXPECT_STREQ(horalux_status_text(horalux_status(15)), "unknown status");  // no status has 15
}

// A column of texts read in one call, and what is left of it after a text the
// call stops at.
struct ColumnRead {
    std::vector<int64_t> values;
    std::vector<horalux_status> statuses;  // HORALUX_OK, or the status of the text
    std::vector<horalux_error> errors;
};

template <typename Unit>
ColumnRead ReadColumn(const Reader& r, const std::vector<std::basic_string<Unit>>& texts,
                      const horalux_moment* reference, int32_t unit) {
    std::basic_string<Unit> data;
    std::vector<int64_t> offsets{0};
    for (const auto& text : texts) {
        data += text;
        offsets.push_back(int64_t(data.size()));
    }
    ColumnRead read{std::vector<int64_t>(texts.size(), -7), std::vector<horalux_status>(texts.size(), HORALUX_OK),
                    std::vector<horalux_error>(texts.size())};
    for (size_t start = 0; start < texts.size();) {
        size_t done = 99;
        horalux_error e;
        horalux_status status;
        if constexpr (sizeof(Unit) == 1) {
            status = horalux_reader_instants(r.reader, data.data(), offsets.data() + start, texts.size() - start,
                                             reference, unit, read.values.data() + start, &done, &e);
        } else {
            status = horalux_reader_instants_utf16(r.reader, reinterpret_cast<const uint16_t*>(data.data()),
                                                   offsets.data() + start, texts.size() - start, reference, unit,
                                                   read.values.data() + start, &done, &e);
        }
        if (status == HORALUX_OK) {
            EXPECT_EQ(done, texts.size() - start);
            break;
        }
        read.statuses[start + done] = status;
        read.errors[start + done] = e;
        start += done + 1;
    }
    return read;
}

// Wide enough for any instant in any unit, however far outside 64 bits.
__extension__ typedef __int128 Wide;

// What horalux_reader_read gives for each text, in the unit: the column must
// give the same, and refuse the same texts with the same errors, and refuse as
// outside the unit the instants it cannot hold.
void ExpectColumnReadsEachText(const Reader& r, const std::vector<std::string>& texts, const horalux_moment* reference,
                               int32_t unit) {
    const ColumnRead column = ReadColumn(r, texts, reference, unit);
    std::vector<std::u16string> texts16;
    for (const std::string& text : texts) texts16.push_back(Ascii16(text));
    const ColumnRead column16 = ReadColumn(r, texts16, reference, unit);
    int64_t perSecond = 1;
    for (int32_t i = 0; i < unit; ++i) perSecond *= 10;
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE("'" + texts[i] + "' in the unit " + std::to_string(unit));
        horalux_moment moment{};
        horalux_error e;
        const horalux_status status =
            horalux_reader_read(r.reader, texts[i].data(), texts[i].size(), reference, &moment, &e);
        EXPECT_EQ(column16.statuses[i], column.statuses[i]);
        if (status != HORALUX_OK) {
            EXPECT_EQ(column.statuses[i], status);
            EXPECT_STREQ(column.errors[i].message, e.message);
            EXPECT_EQ(column.errors[i].caret, e.caret);
            EXPECT_EQ(column.errors[i].place, e.place);
            continue;
        }
        const Wide instant = Wide(moment.seconds) * perSecond + moment.nanoseconds / (1000000000 / perSecond);
        if (instant <= INT64_MIN || instant > INT64_MAX) {
            EXPECT_EQ(column.statuses[i], HORALUX_BAD_MOMENT);
            continue;
        }
        EXPECT_EQ(column.statuses[i], HORALUX_OK) << column.errors[i].message;
        EXPECT_EQ(column.values[i], int64_t(instant));
        EXPECT_EQ(column16.values[i], int64_t(instant));
    }
}

// A column of texts reads each as the reader reads it alone, whatever form it
// has: refused texts stop the call with their own error, and the next call goes
// on after them; an instant that the unit cannot hold is refused.
TEST(PreparedLibrary, AColumnOfTextsReadIntoInstants) {
    Context paris("Europe/Paris");
    const horalux_moment reference{1736067600, 0, 0, {}};  // 2025-01-05 10:00 in Paris
    struct Case {
        std::vector<const char*> formats;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {{"%Y-%m-%d %H:%M:%S"},
         {"2024-03-05 13:05:09", " 2024-03-05 13:05:09 ", "2024-02-30 00:00:00", "2024-03-31 02:30:00",
          "2024-10-27 02:30:00", "1601-01-01 00:00:00", "9999-12-31 23:59:59", "2262-04-11 23:47:16",
          "2262-04-11 23:47:17", "1677-09-21 00:12:44", "2024-03-05 24:00:00", "2024-03-05T13:05:09", "", "junk"}},
        {{"%d/%b/%Y:%H:%M:%S %z", "%FT%T.%#f%:z"},
         {"05/Mar/2024:13:05:09 +0130", "2024-03-05T13:05:09.123456789+05:30", "2024-03-05T13:05:09.5Z",
          "05/Foo/2024:13:05:09 +0100"}},
        {{"%b %e %T"}, {"Dec 31 23:59:59", "Jan  5 09:00:00", "Feb 29 12:00:00"}},
        {{"%s%#f"}, {"1709643909123456789", "-1", "253402300799999999999"}},
    };
    for (const Case& c : cases) {
        Reader r(paris, c.formats);
        ASSERT_NE(r.reader, nullptr) << r.error.message;
        for (int32_t unit : {HORALUX_SECONDS, HORALUX_MILLISECONDS, HORALUX_MICROSECONDS, HORALUX_NANOSECONDS}) {
            ExpectColumnReadsEachText(r, c.texts, &reference, unit);
        }
    }
    // The texts of a column stand between offsets that only go up.
    Reader r(paris, {"%Y"});
    const int64_t backwards[] = {0, 4, 2};
    int64_t values[2];
    size_t done = 99;
    horalux_error e;
    EXPECT_EQ(horalux_reader_instants(r.reader, "20242025", backwards, 2, nullptr, HORALUX_SECONDS, values, &done, &e),
              HORALUX_BAD_ARGUMENT);
    EXPECT_EQ(done, 1u);
    EXPECT_EQ(horalux_reader_instants(r.reader, "2024", backwards, 1, nullptr, 2, values, &done, &e),
              HORALUX_BAD_ARGUMENT);
    EXPECT_EQ(horalux_reader_instants(r.reader, nullptr, backwards, 0, nullptr, HORALUX_SECONDS, values, &done, &e),
              HORALUX_OK);
    EXPECT_EQ(done, 0u);
}

// Texts of the fixed form of a format of fixed-width fields are read by their
// digits: a sweep of such texts, and of texts one character away from that
// form, read as a column gives what each read alone gives, around the changes of
// the clocks too.
TEST(PreparedLibrary, TextsOfAFixedFormReadAsTheFormatReadsThem) {
    const char* formats[] = {"%Y-%m-%d %H:%M:%S", "%Y%m%d%H%M%S", "%d/%m/%Y", "%Y-%m-%dT%H:%M", "%m/%d/%Y %H:%M:%S",
                             "%Y-%m-%d %H:%M:%S %Y"};
    std::mt19937 random(20240305);
    const std::string stray = "0123456789 -:/T.x";
    for (const char* zone : {"UTC", "Europe/Paris"}) {
        Context c(zone);
        for (const char* format : formats) {
            SCOPED_TRACE(std::string(zone) + " " + format);
            Reader r(c, {format});
            Writer w(c, format);
            ASSERT_NE(r.reader, nullptr);
            std::vector<std::string> texts;
            for (int i = 0; i < 600; ++i) {
                // Instants of the years 1601 to 9999, half of them in the weeks
                // when Paris changes its clocks.
                const int64_t seconds =
                    i % 2 == 0 ? int64_t(random() % 265046774400ULL) - 11644473600
                               : (i % 4 == 1 ? 1711846800 : 1729990800) + int64_t(random() % 14400) - 7200;
                std::string text = WithWriter(w, seconds, 0);
                if (i % 3 != 0) {
                    const size_t at = random() % text.size();
                    switch (random() % 3) {
                        case 0: text[at] = stray[random() % stray.size()]; break;
                        case 1: text.erase(at, 1); break;
                        default: text.insert(at, 1, stray[random() % stray.size()]); break;
                    }
                }
                texts.push_back(text);
            }
            ExpectColumnReadsEachText(r, texts, nullptr, HORALUX_NANOSECONDS);
            ExpectColumnReadsEachText(r, texts, nullptr, HORALUX_SECONDS);
        }
    }
}

// A text is echoed as the tool's messages echo it, a caret under the character
// at fault by terminal columns; whole or not at all.
TEST(PreparedLibrary, EchoesATextUnderItsCaret) {
    struct Echo {
        std::string text;
        int64_t caret;  // in bytes
        std::string shown;
    };
    const Echo echoes[] = {
        {"2024-03-05 x", 11, "2024-03-05 x\n           ^"},
        {"a\tb\x1B", 1, "a\\tb\\x1B\n ^"},
        {"a\tb\x1B", 2, "a\\tb\\x1B\n   ^"},
        {"a\tb\x1B", 4, "a\\tb\\x1B\n        ^"},
        {"日本x", 6, "日本x\n    ^"},
        {"\u202Ex", 3, "\\u202Ex\n      ^"},
        {"x", -1, "x"},
        {"x", 7, "x\n ^"},
        {"", 0, "\n^"},
    };
    for (const Echo& echo : echoes) {
        SCOPED_TRACE(echo.text);
        char result[128];
        size_t length = 0;
        horalux_error e;
        ASSERT_EQ(horalux_echo(echo.text.c_str(), echo.caret, result, sizeof result, &length, &e), HORALUX_OK);
        EXPECT_EQ(std::string(result, length), echo.shown);
        ASSERT_EQ(horalux_echo(echo.text.c_str(), echo.caret, result, echo.shown.size(), &length, &e),
                  HORALUX_BUFFER_TOO_SMALL);
        EXPECT_EQ(length, echo.shown.size());
        EXPECT_EQ(e.needed, echo.shown.size() + 1);
    }
    // In UTF-16 the caret counts units: a character beyond the first plane is two.
    const std::u16string text = u"😀x";
    uint16_t result[16];
    size_t length = 0;
    horalux_error e;
    ASSERT_EQ(horalux_echo_utf16(Units(text), 2, result, 16, &length, &e), HORALUX_OK);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(result), length), u"😀x\n  ^");
    EXPECT_EQ(horalux_echo(nullptr, 0, reinterpret_cast<char*>(result), 16, &length, &e), HORALUX_BAD_ARGUMENT);
}

}  // namespace
