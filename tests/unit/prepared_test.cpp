// Formats read once: the items of a format string, and writes through them that
// are the writes of the format string itself, over the shared table of calls in
// both dialects and both ways of writing an escaped '%'.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "calendar/parser.h"
#include "format/engine.h"
#include "format/items.h"
#include "horalux/types.h"
#include "horalux/utf8.h"
#include "tests/support/host_capture.h"
#include "tests/support/platform_fixture.h"

namespace horalux {
namespace {

using testsupport::Utf8;

// The strings of one row of tests/cases/calls.json, a JSON object on a line of
// its own, by key.
struct Row {
    std::u16string dateTime;
    std::u16string format;
};

// UTF-8 bytes as UTF-16.
std::u16string Decoded(const std::string& bytes) {
    static char16_t buffer[ResultCapacity];
    size_t length = 0;
    DecodeUtf8Text(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), buffer, ResultCapacity, length);
    return std::u16string(buffer, length);
}

// Reads the JSON string whose opening quote is at `p`. A \u escape is kept as
// the unit it names, a lone surrogate included.
std::u16string ReadJsonString(const std::string& line, size_t p) {
    std::u16string text;
    std::string bytes;
    for (++p; p < line.size() && line[p] != '"'; ++p) {
        if (line[p] != '\\') {
            bytes += line[p];
            continue;
        }
        const char c = line[++p];
        switch (c) {
            case 'n': bytes += '\n'; break;
            case 't': bytes += '\t'; break;
            case 'r': bytes += '\r'; break;
            case 'b': bytes += '\b'; break;
            case 'f': bytes += '\f'; break;
            case 'u':
                text += Decoded(bytes);
                bytes.clear();
                text += char16_t(std::stoul(line.substr(p + 1, 4), nullptr, 16));
                p += 4;
                break;
            default: bytes += c; break;
        }
    }
    return text + Decoded(bytes);
}

std::vector<Row> ReadCalls() {
    std::ifstream in(HORALUX_SOURCE_DIR "/tests/cases/calls.json");
    std::vector<Row> rows;
    std::string line;
    while (std::getline(in, line)) {
        Row row;
        for (const char* key : {"\"d\": ", "\"f\": "}) {
            size_t p = line.find(key);
            if (p == std::string::npos) continue;
            p += std::string(key).size();
            (key[1] == 'd' ? row.dateTime : row.format) = ReadJsonString(line, p);
        }
        if (!row.format.empty() || !row.dateTime.empty()) rows.push_back(row);
    }
    return rows;
}

using PreparedTest = testsupport::PlatformTest;

// Each row's format written at once and through its items read once gives the
// same text, cut alike at the buffer's end, and every item's text ends where the
// text of the items before it and of it ends.
TEST_F(PreparedTest, APreparedFormatWritesWhatTheFormatStringWrites) {
    const std::vector<Row> rows = ReadCalls();
    ASSERT_GT(rows.size(), 200u);
    const ClockReading clock{{2024, 3, 2, 5, 13, 5, 9, 250}, {2024, 3, 2, 5, 13, 5, 9, 250}};
    size_t compared = 0;
    for (const Row& row : rows) {
        const std::u16string argument = row.dateTime + u"," + row.format;
        DateTimeValue value{};
        int32_t utc = 0;
        const char16_t* format = nullptr;
        ArgumentError error{};
        if (ReadArgumentText(argument.c_str(), value, utc, format, error, &clock) != 0) continue;
        SCOPED_TRACE(Utf8(argument));
        ++compared;
        for (Dialect dialect : {Dialect::Plugin, Dialect::Extended}) {
            for (EscapedPercent percent : {EscapedPercent::Once, EscapedPercent::Twice}) {
                const WritingRules rules{percent, nullptr, nullptr, dialect};
                std::vector<FormatItem> items(CountFormatItems(format, dialect));
                ASSERT_EQ(PrepareFormatItems(format, dialect, items.data(), items.size()), items.size());
                static char16_t once[ResultCapacity];
                static char16_t prepared[ResultCapacity];
                bool onceCut = false;
                bool preparedCut = false;
                const uint32_t nanosecond = uint32_t(value.millisecond) * 1000000u + 123456u;
                const int64_t length = FormatDateTime(once, format, value, nanosecond, utc, rules, &onceCut);
                std::vector<uint32_t> ends(items.size());
                const int64_t preparedLength = WriteFormatItems(prepared, format, items.data(), items.size(), value,
                                                                nanosecond, utc, rules, &preparedCut, ends.data());
                ASSERT_EQ(preparedLength, length);
                EXPECT_EQ(std::u16string(prepared, size_t(preparedLength)), std::u16string(once, size_t(length)));
                EXPECT_EQ(preparedCut, onceCut);
                if (!items.empty()) {
                    EXPECT_EQ(ends.back(), uint32_t(length));
                }
                for (size_t i = 1; i < ends.size(); ++i) EXPECT_LE(ends[i - 1], ends[i]);
            }
        }
    }
    EXPECT_GT(compared, 150u);
}

// The items of a format cover it from its first unit to its last, each where
// the one before it ends.
TEST_F(PreparedTest, ItemsCoverTheFormatString) {
    struct ItemsCase {
        const char16_t* format;
        Dialect dialect;
        const char* kinds;  // T text, C character, % conversion, U unfinished
    };
    const ItemsCase cases[] = {
        {u"%Y-%m-%d %H:%M:%S", Dialect::Plugin, "%T%T%T%T%T%"},
        {u"\\n%#?d{{5:*}}x\\", Dialect::Plugin, "C%TC"},
        {u"%f%:z%s%L", Dialect::Plugin, "%%T%%"},
        {u"%f%:z%s%L", Dialect::Extended, "%%%"},
        {u"%s%#f%s%!L", Dialect::Extended, "%%%"},
        {u"ab%!", Dialect::Plugin, "TU"},
        {u"\U0001F600%\U0001F600", Dialect::Plugin, "T%"},
    };
    for (const ItemsCase& c : cases) {
        SCOPED_TRACE(Utf8(c.format));
        std::vector<FormatItem> items(CountFormatItems(c.format, c.dialect));
        PrepareFormatItems(c.format, c.dialect, items.data(), items.size());
        std::string kinds;
        uint32_t at = 0;
        for (const FormatItem& item : items) {
            EXPECT_EQ(item.from, at);
            at = item.to;
            kinds += item.kind == ItemKind::Text        ? 'T'
                     : item.kind == ItemKind::Character ? 'C'
                     : item.kind == ItemKind::Conversion ? '%'
                                                         : 'U';
        }
        EXPECT_EQ(at, std::u16string(c.format).size());
        EXPECT_EQ(kinds, c.kinds);
    }
}

}  // namespace
}  // namespace horalux
