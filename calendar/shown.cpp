#include "calendar/shown.h"

#include "horalux/text.h"
#include "calendar/width_table.h"

namespace horalux {
namespace {

// The controls that reorder text without showing themselves: a line could read
// differently from what it holds.
constexpr char16_t BidirectionalControls[] = {
    0x061C, 0x200E, 0x200F, 0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069,
};

struct ShortEscape {
    char16_t unit;
    char16_t letter;
};

// The controls that people know by a letter, as the format language writes them.
constexpr ShortEscape ShortEscapes[] = {{0x0009, u't'}, {0x000A, u'n'}, {0x000D, u'r'}};

bool IsBidirectionalControl(char16_t unit) {
    for (const char16_t control : BidirectionalControls) {
        if (control == unit) return true;
    }
    return false;
}

// `\` and `letter`, then `digits` hexadecimal digits of `value`.
ShownCharacter Escape(char16_t letter, unsigned value, int digits) {
    ShownCharacter shown = {};
    shown.units[shown.count++] = u'\\';
    shown.units[shown.count++] = letter;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        shown.units[shown.count++] = u"0123456789ABCDEF"[(value >> shift) & 0xF];
    }
    shown.columns = shown.count;
    shown.escaped = true;
    return shown;
}

bool InRanges(char32_t cp, const CodePointRange* ranges, size_t count) {
    size_t low = 0;
    size_t high = count;  // the run holding cp, if any, is in [low, high)
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (cp < ranges[middle].first) {
            high = middle;
        } else if (cp > ranges[middle].last) {
            low = middle + 1;
        } else {
            return true;
        }
    }
    return false;
}

template <size_t N>
bool InRanges(char32_t cp, const CodePointRange (&ranges)[N]) {
    return InRanges(cp, ranges, N);
}

}  // namespace

size_t ColumnsOf(char32_t cp) {
    if (InRanges(cp, ZeroColumnRanges)) return 0;
    return InRanges(cp, TwoColumnRanges) ? 2 : 1;
}

ShownCharacter ShowCharacter(const char16_t*& p, const char16_t* end, bool rawBytes) {
    const char16_t unit = *p++;
    if (unit < 0x20 || unit == 0x7F) {
        for (const ShortEscape& escape : ShortEscapes) {
            if (escape.unit == unit) return Escape(escape.letter, 0, 0);
        }
        return Escape(u'x', unit, 2);
    }
    if ((unit >= 0x80 && unit <= 0x9F) || IsBidirectionalControl(unit)) return Escape(u'u', unit, 4);
    if (SurrogateClass(unit) == 1 && p < end && SurrogateClass(*p) == 2) {
        ShownCharacter shown = {{unit, *p}, 2, ColumnsOf(CodePointOfPair(unit, *p)), false};
        ++p;
        return shown;
    }
    if (rawBytes && IsRawByteUnit(unit)) return Escape(u'x', unit & 0xFF, 2);
    if (SurrogateClass(unit) != 0) return Escape(u'u', unit, 4);
    return ShownCharacter{{unit}, 1, ColumnsOf(unit), false};
}

}  // namespace horalux
