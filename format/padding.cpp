// The padding clause: reads "{{[+-~][width][.[max]][:fill]}}" from the format string
// and cuts or pads the specifier text in place.
#include "format/padding.h"

#include <cstddef>
#include <cstdint>

#include "horalux/text.h"
#include "horalux/types.h"

namespace horalux {
namespace {

// The padded text and its NUL must fit the specifier buffer, so the widest field is
// one unit short of it. A maximum of a full buffer can never cut anything, which
// makes it the largest one still accepted.
constexpr uint32_t MaxWidth = SpecifierCapacity - 1;
constexpr uint32_t MaxMaximumLength = SpecifierCapacity;

constexpr char32_t Space = 0x20;
constexpr char32_t FirstFill = 0x20;
constexpr char32_t MaxCodePoint = 0x10FFFF;
constexpr char32_t FirstSurrogate = 0xD800;
constexpr char32_t LastSurrogate = 0xDFFF;
constexpr char32_t FirstRemapped = 128;
constexpr char32_t LastRemapped = 159;

// What Windows-1252 assigns to the bytes 0x80 to 0x9F. The five bytes it leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) give a space.
constexpr uint16_t Windows1252Remap[32] = {
    0x20AC, 0x0020, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x0020, 0x017D, 0x0020,  // 0x88
    0x0020, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0020, 0x017E, 0x0178,  // 0x98
};
static_assert(sizeof Windows1252Remap / sizeof Windows1252Remap[0] == LastRemapped - FirstRemapped + 1,
              "one remap entry per byte from 128 to 159");

// The fill that a number after ':' names. `fits` is false when the number did not
// fit in 32 bits.
char32_t NumericFill(uint32_t value, bool fits) {
    if (!fits || value < FirstFill || value > MaxCodePoint) return Space;
    if (value >= FirstSurrogate && value <= LastSurrogate) return Space;
    if (value >= FirstRemapped && value <= LastRemapped) return Windows1252Remap[value - FirstRemapped];
    return value;
}

// Reads the fill after ':', with `p` on the unit after the ':'. Returns the position
// of the first '}' of the closing pair, or nullptr when the fill is malformed.
const char16_t* ReadFill(const char16_t* p, char32_t& fill) {
    const char16_t unit = p[0];
    if (IsAsciiDigit(unit)) {
        uint32_t value = 0;
        const bool fits = ReadNumberAnyBase(p, value);
        fill = NumericFill(value, fits);
        return p;
    }
    if (unit == u'}') {
        fill = Space;
        return p;
    }
    // A literal fill is exactly one character followed at once by '}'. Reading stops
    // at the first unit that does not match, so a NUL is never read past.
    if (SurrogateClass(unit) == 0) {
        if (unit == 0 || IsControl(unit) || IsWhiteSpace(unit) || p[1] != u'}') return nullptr;
        fill = unit;
        return p + 1;
    }
    if (SurrogateClass(unit) == 1 && SurrogateClass(p[1]) == 2 && p[2] == u'}') {
        fill = CodePointOfPair(unit, p[1]);
        return p + 2;
    }
    return nullptr;
}

// The length of the specifier text, never counted beyond the buffer.
size_t SpecifierLength(const char16_t* specifier) {
    size_t n = 0;
    while (n < MaxWidth && specifier[n] != 0) ++n;
    return n;
}

// Fills `count` units at `stretch`. A fill outside the Basic Multilingual Plane
// takes two units; when `count` is odd, the unit left over is a space placed next to
// the text, which lies before the stretch when `textBefore` is set and after it
// otherwise.
void FillStretch(char16_t* stretch, size_t count, char32_t fill, bool textBefore) {
    if (fill <= 0xFFFF) {
        for (size_t i = 0; i < count; ++i) stretch[i] = char16_t(fill);
        return;
    }
    size_t begin = 0;
    size_t end = count;
    if (count % 2 != 0) {
        if (textBefore) {
            stretch[begin++] = char16_t(Space);
        } else {
            stretch[--end] = char16_t(Space);
        }
    }
    for (size_t i = begin; i < end; i += 2) {
        stretch[i] = HighSurrogate(fill);
        stretch[i + 1] = LowSurrogate(fill);
    }
}

// Moves the `length` units of text `by` units towards the end of the buffer. The
// source and target overlap, so the copy starts with the last unit: every unit is
// read before anything is written over it.
void ShiftText(char16_t* specifier, size_t length, size_t by) {
    for (size_t i = length; i-- > 0;) specifier[i + by] = specifier[i];
}

}  // namespace

// Every write falls inside units 0 to clause.width (or at clause.maxLength, below
// the text's length), and both are at most MaxWidth.
void ApplyPadding(const PaddingClause& clause, char16_t* specifier) {
    const size_t n = SpecifierLength(specifier);  // [0, MaxWidth]
    const size_t w = clause.width;                // [0, MaxWidth]
    if (clause.maxLength != 0 && n > clause.maxLength) {
        // The cut counts units, so it may fall between the halves of a pair.
        specifier[clause.maxLength] = 0;
        return;
    }
    if (n >= w) return;
    const size_t fillUnits = w - n;  // [1, MaxWidth]
    switch (clause.alignment) {
        case Alignment::Right:
            ShiftText(specifier, n, fillUnits);
            FillStretch(specifier, fillUnits, clause.fill, false);
            break;
        case Alignment::Left:
            FillStretch(specifier + n, fillUnits, clause.fill, true);
            break;
        case Alignment::Centre: {
            const size_t before = fillUnits / 2;  // an odd count puts the extra unit after
            ShiftText(specifier, n, before);
            FillStretch(specifier, before, clause.fill, false);
            FillStretch(specifier + n + before, fillUnits - before, clause.fill, true);
            break;
        }
    }
    specifier[w] = 0;
}

const char16_t* ReadPaddingClause(const char16_t* letter, PaddingClause& clause) {
    if (letter[1] != u'{' || letter[2] != u'{') return nullptr;
    const char16_t* p = letter + 3;

    clause.alignment = Alignment::Right;
    if (*p == u'+' || *p == u'-' || *p == u'~') {
        clause.alignment = *p == u'-' ? Alignment::Left : *p == u'~' ? Alignment::Centre : Alignment::Right;
        ++p;
    }
    if (!IsAsciiDigit(*p) && *p != u'.') return nullptr;

    // Out-of-range numbers are dropped, not refused: the clause stays well-formed.
    clause.width = 0;
    if (IsAsciiDigit(*p)) {
        uint32_t width = 0;
        if (ReadDecimal(p, width) && width <= MaxWidth) clause.width = width;
    }
    clause.maxLength = 0;
    if (*p == u'.') {
        ++p;
        uint32_t maxLength = 0;
        if (IsAsciiDigit(*p) && ReadDecimal(p, maxLength) && maxLength >= clause.width &&
            maxLength <= MaxMaximumLength) {
            clause.maxLength = maxLength;
        }
    }
    clause.fill = Space;
    if (*p == u':') {
        p = ReadFill(p + 1, clause.fill);
        if (p == nullptr) return nullptr;
    }
    if (p[0] != u'}' || p[1] != u'}') return nullptr;
    return p + 1;
}

void ApplyPaddingClause(const char16_t** scan, char16_t* specifier) {
    // The conversion character is never NUL; checking it keeps the look-ahead at
    // "{{" inside the format string even for a caller that gets this wrong.
    if (scan == nullptr || *scan == nullptr || **scan == 0 || specifier == nullptr) return;
    PaddingClause clause;
    const char16_t* end = ReadPaddingClause(*scan, clause);
    if (end == nullptr) return;
    ApplyPadding(clause, specifier);
    *scan = end;
}

}  // namespace horalux
