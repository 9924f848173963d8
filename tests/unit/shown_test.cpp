// How messages show outside text: what is escaped, what each
// character is shown as and the columns it takes, and the table of widths
// behind it.
#include <gtest/gtest.h>

#include <string>

#include "calendar/shown.h"
#include "calendar/width_table.h"

namespace horalux {
namespace {

struct ShowCase {
    std::u16string text;  // the character first, then what follows it
    bool rawBytes;
    std::u16string shown;
    size_t columns;
    size_t consumed;  // units read
};

const ShowCase ShowCases[] = {
    {u"a", false, u"a", 1, 1},
    {u"\\", false, u"\\", 1, 1},
    // C0, DEL and C1: a letter for the three everyone knows, else the code.
    {u"\t", false, u"\\t", 2, 1},
    {u"\n", false, u"\\n", 2, 1},
    {u"\rx", false, u"\\r", 2, 1},
    {u"\x1B]", false, u"\\x1B", 4, 1},
    {u"\x07", false, u"\\x07", 4, 1},
    {u"\x01", false, u"\\x01", 4, 1},
    {u"\x1F", false, u"\\x1F", 4, 1},
    {u"\x7F", false, u"\\x7F", 4, 1},
    {u"\u0080", false, u"\\u0080", 6, 1},
    {u"\u009B", false, u"\\u009B", 6, 1},
    {u"\u009F", false, u"\\u009F", 6, 1},
    {u"\u00A0", false, u"\u00A0", 1, 1},
    // The invisible bidirectional controls, each of them.
    {u"\u061C", false, u"\\u061C", 6, 1},
    {u"\u200E", false, u"\\u200E", 6, 1},
    {u"\u200F", false, u"\\u200F", 6, 1},
    {u"\u202A", false, u"\\u202A", 6, 1},
    {u"\u202B", false, u"\\u202B", 6, 1},
    {u"\u202C", false, u"\\u202C", 6, 1},
    {u"\u202D", false, u"\\u202D", 6, 1},
    {u"\u202E", false, u"\\u202E", 6, 1},
    {u"\u2066", false, u"\\u2066", 6, 1},
    {u"\u2067", false, u"\\u2067", 6, 1},
    {u"\u2068", false, u"\\u2068", 6, 1},
    {u"\u2069", false, u"\\u2069", 6, 1},
    // Characters shown as themselves, in their columns.
    {u"\u00E9", false, u"\u00E9", 1, 1},
    {u"\u0301", false, u"\u0301", 0, 1},
    {u"\u200B", false, u"\u200B", 0, 1},
    {u"\u200D", false, u"\u200D", 0, 1},
    {u"\uFEFF", false, u"\uFEFF", 0, 1},
    {u"\uFE0F", false, u"\uFE0F", 0, 1},
    {u"\u00AD", false, u"\u00AD", 1, 1},
    {u"\u1160", false, u"\u1160", 0, 1},
    {u"\u65E5", false, u"\u65E5", 2, 1},
    {u"\u3000", false, u"\u3000", 2, 1},
    {u"\uFF11", false, u"\uFF11", 2, 1},
    {u"\uAC00", false, u"\uAC00", 2, 1},
    {u"\U0001F600x", false, u"\U0001F600", 2, 2},
    {u"\U00020000", false, u"\U00020000", 2, 2},
    {u"\U000E0100", false, u"\U000E0100", 0, 2},
    {u"\U0001D400", false, u"\U0001D400", 1, 2},
    // A lone surrogate; with raw bytes, the low surrogates of bytes 0x80 to 0xFF.
    {u"\xD83Dx", false, u"\\uD83D", 6, 1},
    {u"\xD83D", false, u"\\uD83D", 6, 1},
    {u"\xDE00", false, u"\\uDE00", 6, 1},
    {u"\xDCFF", false, u"\\uDCFF", 6, 1},
    {u"\xDCFF", true, u"\\xFF", 4, 1},
    {u"\xDC80", true, u"\\x80", 4, 1},
    {u"\xDC7F", true, u"\\uDC7F", 6, 1},
    {u"\xDD00", true, u"\\uDD00", 6, 1},
    {u"\xD83D\xDE00", true, u"\U0001F600", 2, 2},
};

TEST(ToolShown, EachCharacter) {
    for (const ShowCase& c : ShowCases) {
        SCOPED_TRACE(::testing::PrintToString(std::u32string(c.text.begin(), c.text.end())));
        const char16_t* p = c.text.data();
        const ShownCharacter shown = ShowCharacter(p, c.text.data() + c.text.size(), c.rawBytes);
        EXPECT_EQ(std::u16string(shown.units, shown.count), c.shown);
        EXPECT_EQ(shown.columns, c.columns);
        EXPECT_EQ(size_t(p - c.text.data()), c.consumed);
        EXPECT_EQ(shown.escaped, shown.units[0] == u'\\' && c.text[0] != u'\\');
    }
}

// A high surrogate whose low half lies past the end of the text is lone.
TEST(ToolShown, PairCutByTheEnd) {
    const std::u16string text = u"\U0001F600";
    const char16_t* p = text.data();
    const ShownCharacter shown = ShowCharacter(p, text.data() + 1, false);
    EXPECT_EQ(std::u16string(shown.units, shown.count), u"\\uD83D");
    EXPECT_EQ(p, text.data() + 1);
}

// The search of the table needs ascending runs that do not touch or overlap, and
// no code point may have two widths.
template <size_t N>
void ExpectAscendingRuns(const CodePointRange (&ranges)[N]) {
    for (size_t i = 0; i < N; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LE(ranges[i].first, ranges[i].last);
        EXPECT_LE(ranges[i].last, char32_t(0x10FFFF));
        if (i > 0) {
            EXPECT_GT(ranges[i].first, ranges[i - 1].last + 1);
        }
    }
}

TEST(ToolShown, WidthTableRuns) {
    ExpectAscendingRuns(ZeroColumnRanges);
    ExpectAscendingRuns(TwoColumnRanges);
    for (const CodePointRange& zero : ZeroColumnRanges) {
        for (const CodePointRange& two : TwoColumnRanges) {
            EXPECT_TRUE(zero.last < two.first || two.last < zero.first)
                << std::hex << zero.first << " " << two.first;
        }
    }
}

// Every code point at the edge of a run takes the run's width, and the one just
// outside does not.
TEST(ToolShown, WidthAtTheEdgesOfEachRun) {
    for (const CodePointRange& run : ZeroColumnRanges) {
        SCOPED_TRACE(run.first);
        EXPECT_EQ(ColumnsOf(run.first), 0u);
        EXPECT_EQ(ColumnsOf(run.last), 0u);
        EXPECT_NE(ColumnsOf(run.last + 1), 0u);
    }
    for (const CodePointRange& run : TwoColumnRanges) {
        SCOPED_TRACE(run.first);
        EXPECT_EQ(ColumnsOf(run.first), 2u);
        EXPECT_EQ(ColumnsOf(run.last), 2u);
        EXPECT_NE(ColumnsOf(run.last + 1), 2u);
    }
    EXPECT_EQ(ColumnsOf(0), 1u);
    EXPECT_EQ(ColumnsOf(0x10FFFF), 1u);
}

}  // namespace
}  // namespace horalux
