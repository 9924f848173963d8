// The padding clause: grammar, alignment, fills, truncation and the buffer bound.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "format/padding.h"
#include "horalux/types.h"

namespace horalux {
namespace {

// A specifier buffer followed by a guard region that the clause must never touch.
constexpr size_t GuardUnits = 64;
// Every guard unit starts as this value; GuardIntact reports a write past the specifier buffer by
// finding any guard unit that differs from it.
constexpr char16_t GuardUnit = 0xA5A5;

// One contiguous array, so a clause that writes past SpecifierCapacity lands in the guard units
// rather than outside the object.
struct GuardedBuffer {
    char16_t units[SpecifierCapacity + GuardUnits];

    // The text must be shorter than SpecifierCapacity so that its terminator still falls inside
    // the specifier part. Long, the longest text used, leaves exactly one unit for it.
    explicit GuardedBuffer(const std::u16string& text) {
        // Units between the terminator and SpecifierCapacity also keep the guard value, but only
        // the region past the capacity is checked.
        for (char16_t& unit : units) unit = GuardUnit;
        text.copy(units, text.size());
        units[text.size()] = 0;
    }
    bool GuardIntact() const {
        for (size_t i = SpecifierCapacity; i < SpecifierCapacity + GuardUnits; ++i) {
            if (units[i] != GuardUnit) return false;
        }
        return true;
    }
    // Reads up to the first zero unit, so the outcome is whatever terminated text the clause left
    // in the buffer.
    std::u16string Text() const { return std::u16string(units); }
};

struct ClauseOutcome {
    std::u16string text;
    // For a well-formed clause the scan rests on the clause's last brace. For example, "d{{5}}"
    // moves 5, from 'd' to the closing '}' at index 5.
    ptrdiff_t scanMoved;  // units from the conversion character to where the scan rests
};

// Applies `clause` (the conversion character followed by the clause) to `text`.
ClauseOutcome Apply(const std::u16string& text, const std::u16string& clause) {
    GuardedBuffer buffer(text);
    const char16_t* scan = clause.c_str();
    // The clause receives the address of the scan pointer and advances it in place. A malformed
    // clause leaves it at the conversion character, which is why scanMoved is 0 there.
    ApplyPaddingClause(&scan, buffer.units);
    // Checked on every call, so every case in every test below also checks the buffer bound.
    EXPECT_TRUE(buffer.GuardIntact());
    return {buffer.Text(), scan - clause.c_str()};
}

const std::u16string Grin = u"\U0001F600";          // two units: D83D DE00
// Cycles through 'a' to 'z' up to one unit below SpecifierCapacity, giving the widest text whose
// terminator still fits.
const std::u16string Long = [] {                    // a text filling the buffer
    std::u16string text;
    while (text.size() < SpecifierCapacity - 1) text += char16_t(u'a' + text.size() % 26);
    return text;
}();

struct ClauseCase {
    std::u16string text;
    std::u16string clause;
    std::u16string expected;
    ptrdiff_t scanMoved;  // 0 when the clause is malformed
};

// Centering puts half the fill, rounded down, before the text: "ab" in 5 gets 3 fill units, 1
// before and 2 after. A stray brace after the closing pair, as in "d{{5}}}", is not consumed.
const ClauseCase ClauseCases[] = {
    // Alignment.
    {u"7", u"d{{5}}", u"    7", 5},
    {u"7", u"d{{+5}}", u"    7", 6},
    {u"7", u"d{{-5}}", u"7    ", 6},
    {u"7", u"d{{~5}}", u"  7  ", 6},
    {u"ab", u"d{{5}}", u"   ab", 5},
    {u"ab", u"d{{-5}}", u"ab   ", 6},
    {u"ab", u"d{{~5}}", u" ab  ", 6},
    {u"ab", u"d{{~6}}", u"  ab  ", 6},
    {u"ab", u"d{{2}}", u"ab", 5},
    {u"ab", u"d{{~1}}", u"ab", 6},
    {u"ab", u"d{{0}}", u"ab", 5},
    {u"ab", u"d{{005}}", u"   ab", 7},
    {u"7", u"d{{5}}}", u"    7", 5},

    // Numeric fills.
    {u"7", u"d{{5:48}}", u"00007", 8},
    {u"7", u"d{{5:0x30}}", u"00007", 10},
    {u"7", u"d{{5:0X30}}", u"00007", 10},
    {u"7", u"d{{5:060}}", u"00007", 9},
    {u"7", u"d{{5:0}}", u"    7", 7},
    {u"7", u"d{{5:7}}", u"    7", 7},
    {u"7", u"d{{5:31}}", u"    7", 8},
    {u"7", u"d{{5:33}}", u"!!!!7", 8},
    {u"7", u"d{{5:127}}", u"\x7F\x7F\x7F\x7F" u"7", 9},
    {u"7", u"d{{5:128}}", u"\u20AC\u20AC\u20AC\u20AC" u"7", 9},
    {u"7", u"d{{5:129}}", u"    7", 9},
    {u"7", u"d{{5:160}}", u"\u00A0\u00A0\u00A0\u00A0" u"7", 9},
    {u"7", u"d{{3:0xFFFF}}", u"\xFFFF\xFFFF" u"7", 12},
    {u"7", u"d{{3:0xD800}}", u"  7", 12},
    {u"7", u"d{{3:57343}}", u"  7", 11},
    {u"7", u"d{{3:0x110000}}", u"  7", 14},
    {u"7", u"d{{3:4294967296}}", u"  7", 16},
    {u"7", u"d{{3:0x10FFFF}}", u"\U0010FFFF" u"7", 14},

    // Literal fills.
    {u"7", u"d{{5:*}}", u"****7", 7},
    {u"7", u"d{{5::}}", u"::::7", 7},
    {u"7", u"d{{5:{}}", u"{{{{7", 7},
    {u"7", u"d{{5:}}", u"    7", 6},
    {u"7", u"d{{-3:\u00E9}}", u"7\u00E9\u00E9", 8},

    // A fill outside the Basic Multilingual Plane: odd stretches get a space next to
    // the text.
    {u"7", u"d{{6:0x1F600}}", Grin + Grin + u" 7", 13},
    {u"7", u"d{{6:128512}}", Grin + Grin + u" 7", 12},
    {u"7", u"d{{6:\U0001F600}}", Grin + Grin + u" 7", 8},
    {u"7", u"d{{-6:\U0001F600}}", u"7 " + Grin + Grin, 9},
    {u"7", u"d{{~6:\U0001F600}}", Grin + u"7 " + Grin, 9},
    {u"7", u"d{{5:\U0001F600}}", Grin + Grin + u"7", 8},
    {u"7", u"d{{-5:\U0001F600}}", u"7" + Grin + Grin, 9},
    {u"7", u"d{{~5:\U0001F600}}", Grin + u"7" + Grin, 9},
    {u"ab", u"d{{5:\U0001F600}}", Grin + u" ab", 8},
    {u"ab", u"d{{-5:\U0001F600}}", u"ab " + Grin, 9},
    {u"ab", u"d{{~5:\U0001F600}}", u" ab" + Grin, 9},
    {u"ab", u"d{{~7:\U0001F600}}", Grin + u"ab " + Grin, 9},
    {u"7", u"d{{2:\U0001F600}}", u" 7", 8},

    // Maximum length.
    {u"abcdefg", u"d{{3.5}}", u"abcde", 7},
    {u"a", u"d{{3.5}}", u"  a", 7},
    {u"abcdefg", u"d{{5.5}}", u"abcde", 7},
    {u"abc", u"d{{5.5}}", u"  abc", 7},
    {u"abcdefg", u"d{{5.3}}", u"abcdefg", 7},
    {u"a", u"d{{5.3}}", u"    a", 7},
    {u"abcdefg", u"d{{.3}}", u"abc", 6},
    {u"abcdefg", u"d{{-.3:*}}", u"abc", 9},
    {u"abcdefg", u"d{{.0}}", u"abcdefg", 6},
    {u"abcdefg", u"d{{.}}", u"abcdefg", 5},
    {u"abcdefg", u"d{{.1025}}", u"abcdefg", 9},
    {u"abcdefg", u"d{{.99999999999}}", u"abcdefg", 16},
    {u"a" + Grin + u"b", u"d{{.2}}", u"a\xD83D", 6},
    {Grin, u"d{{.1}}", u"\xD83D", 6},
    {Long, u"d{{.1024}}", Long, 9},
    {Long, u"d{{.1022}}", Long.substr(0, 1022), 9},
    {Long, u"d{{10.10}}", Long.substr(0, 10), 9},

    // Widths at and beyond the buffer.
    {u"7", u"d{{1023}}", std::u16string(1022, u' ') + u"7", 8},
    {u"7", u"d{{-1023}}", u"7" + std::u16string(1022, u' '), 9},
    {u"7", u"d{{~1023}}", std::u16string(511, u' ') + u"7" + std::u16string(511, u' '), 9},
    {u"7", u"d{{1023:0x1F600}}", [] {
         // Width 1023 leaves 1022 fill units beside the one-unit text, which is exactly 511
         // two-unit pairs with no space needed.
         std::u16string pairs;
         for (int i = 0; i < 511; ++i) pairs += Grin;
         return pairs + u"7";
     }(), 16},
    {Long, u"d{{1023}}", Long, 8},
    {u"7", u"d{{1024}}", u"7", 8},
    {u"7", u"d{{99999}}", u"7", 9},
    {u"7", u"d{{4294967296}}", u"7", 14},
    {u"ab", u"d{{1024.1}}", u"a", 10},

    // Malformed clauses change nothing.
    {u"7", u"d", u"7", 0},
    {u"7", u"d{", u"7", 0},
    {u"7", u"d{5}}", u"7", 0},
    {u"7", u"d{{", u"7", 0},
    {u"7", u"d{{}}", u"7", 0},
    {u"7", u"d{{ 5}}", u"7", 0},
    {u"7", u"d{{:*}}", u"7", 0},
    {u"7", u"d{{+-5}}", u"7", 0},
    {u"7", u"d{{5x}}", u"7", 0},
    {u"7", u"d{{5.x}}", u"7", 0},
    {u"7", u"d{{5}", u"7", 0},
    {u"7", u"d{{5} }", u"7", 0},
    {u"7", u"d{{5", u"7", 0},
    {u"7", u"d{{5.5", u"7", 0},
    {u"7", u"d{{5:", u"7", 0},
    {u"7", u"d{{5: }}", u"7", 0},
    {u"7", u"d{{5:ab}}", u"7", 0},
    {u"7", u"d{{5:\\t}}", u"7", 0},
    {u"7", u"d{{5:\t}}", u"7", 0},
    {u"7", u"d{{5:\x7F}}", u"7", 0},
    {u"7", u"d{{5:\u00A0}}", u"7", 0},
    {u"7", u"d{{5:\u3000}}", u"7", 0},
    {u"7", u"d{{5:}x}}", u"7", 0},
    {u"7", u"d{{5:0x}}", u"7", 0},
    {u"7", u"d{{5:08}}", u"7", 0},
    {u"7", u"d{{5:1a}}", u"7", 0},
    {u"7", u"d{{5:\xD83D}}", u"7", 0},
    {u"7", u"d{{5:\xDE00}}", u"7", 0},
    {u"7", u"d{{5:\U0001F600x}}", u"7", 0},
    {u"7", u"d{{5:\U0001F600", u"7", 0},
    {u"7", u"d{{5:\xD83D", u"7", 0},
};

TEST(PaddingClause, RewritesTextAndMovesScan) {
    for (const ClauseCase& c : ClauseCases) {
        // The text is cut to 16 units so that traces for Long and the wide cases stay readable.
        SCOPED_TRACE(::testing::PrintToString(c.clause) + " on " + ::testing::PrintToString(c.text.substr(0, 16)));
        const ClauseOutcome outcome = Apply(c.text, c.clause);
        EXPECT_EQ(outcome.text, c.expected);
        EXPECT_EQ(outcome.scanMoved, c.scanMoved);
    }
}

// The fills 128 to 159 are the Windows-1252 characters of those bytes; its five
// undefined bytes give a space.
TEST(PaddingClause, RemapsWindows1252Fills) {
    // Spaces stand at the five byte positions that Windows-1252 leaves undefined. Each other
    // position holds that byte's character.
    const std::u16string chart = u"€ ‚ƒ„…†‡ˆ‰Š‹Œ Ž  ‘’“”•–—˜™š›œ žŸ";
    // A literal read under another encoding would shift every later byte's character, so its
    // length is checked before any comparison.
    ASSERT_EQ(chart.size(), 32u);
    for (unsigned byte = 128; byte <= 159; ++byte) {
        SCOPED_TRACE(byte);
        // Spells the byte as three decimal digits. For example, 150 gives '1', '5', '0', making
        // the clause "d{{2:150}}".
        const std::u16string clause = u"d{{2:" + std::u16string(1, char16_t(u'0' + byte / 100)) +
                                      char16_t(u'0' + byte / 10 % 10) + char16_t(u'0' + byte % 10) + u"}}";
        // Width 2 around the one-unit text "7" leaves room for exactly one fill character before
        // it.
        EXPECT_EQ(Apply(u"7", clause).text, std::u16string(1, chart[byte - 128]) + u"7");
    }
}

// Padding to the widest field from every text length, in every alignment, with a
// fill of one unit and one of two: the text lands where it should, the result is
// exactly 1023 units and nothing is written past the buffer (Apply checks the guard).
TEST(PaddingClause, StaysInsideBuffer) {
    // Right, left and centered alignment, each with a one-unit fill and with a fill outside the
    // Basic Multilingual Plane.
    const std::u16string clauses[] = {u"d{{1023}}", u"d{{-1023}}", u"d{{~1023}}",
                                      u"d{{1023:0x1F600}}", u"d{{-1023:0x1F600}}", u"d{{~1023:0x1F600}}"};
    // Covers every text length from 1 unit up to the widest, where no fill is needed at all.
    for (size_t n = 1; n < SpecifierCapacity; ++n) {
        const std::u16string text = Long.substr(0, n);
        for (const std::u16string& clause : clauses) {
            SCOPED_TRACE(::testing::PrintToString(clause) + " on " + std::to_string(n) + " units");
            const std::u16string padded = Apply(text, clause).text;
            // Even when a two-unit fill leaves an odd stretch, a space makes up the difference, so
            // the length is always the full width.
            ASSERT_EQ(padded.size(), SpecifierCapacity - 1);
            const size_t fill = SpecifierCapacity - 1 - n;
            // clause[3] is the alignment character right after "d{{". For example, n = 1020 gives
            // fill 3, so centered text starts at 1 and right-aligned text at 3.
            const size_t at = clause[3] == u'-' ? 0 : clause[3] == u'~' ? fill / 2 : fill;
            ASSERT_EQ(padded.substr(at, n), text);
        }
    }
}

// Each of the three calls passes one null pointer and must leave both the buffer and the scan
// unchanged.
TEST(PaddingClause, IgnoresNullPointers) {
    const char16_t clause[] = u"d{{5}}";
    const char16_t* scan = clause;
    const char16_t* noScan = nullptr;
    char16_t specifier[SpecifierCapacity] = u"7";
    // No scan pointer at all.
    ApplyPaddingClause(nullptr, specifier);
    // A scan pointer that itself points nowhere must remain null.
    ApplyPaddingClause(&noScan, specifier);
    // No buffer: the scan must stay at the clause's start rather than move past a clause it could
    // not apply.
    ApplyPaddingClause(&scan, nullptr);
    EXPECT_EQ(std::u16string(specifier), u"7");
    EXPECT_EQ(scan, clause);
    EXPECT_EQ(noScan, nullptr);
}

}  // namespace
}  // namespace horalux
