// The conversions whose text is built from several fields, looked up by
// conversion character, and the military zone letters: tables that the writer
// writes from and the reader reads back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/numeric.h"
#include "horalux/numbers.h"

namespace horalux {

// One field of a text built from several, and the literal text that follows it.
struct Piece {
    Field field;
    NumberPattern pattern;  // unused for the text fields
    const char16_t* after;
};

inline constexpr int MaxPieces = 4;

struct CompositeConversion {
    char16_t conversion;
    Piece pieces[MaxPieces];           // ended by Field::None when shorter
    Piece alternatePieces[MaxPieces];  // under #
    bool numbersOnly;                  // no piece is a text field: set by MakeComposite
};

// The most units of a composite conversion's text of numbers alone: each piece a
// number of at most MaxNumberWidth units and the text after it, at most two.
inline constexpr size_t MaxCompositeUnits = MaxPieces * (MaxNumberWidth + 2);

// Whether every piece is a number, not a name or a designator.
constexpr bool NumbersOnly(const Piece (&pieces)[MaxPieces]) {
    for (const Piece& piece : pieces) {
        if (piece.field == Field::AbbrevMonthName || piece.field == Field::Designator) return false;
    }
    return true;
}

constexpr size_t AfterLength(const char16_t* text) {
    size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

constexpr CompositeConversion MakeComposite(char16_t conversion, const Piece (&pieces)[MaxPieces],
                                            const Piece (&alternatePieces)[MaxPieces]) {
    CompositeConversion composite{conversion, {}, {}, NumbersOnly(pieces)};
    for (int i = 0; i < MaxPieces; ++i) {
        composite.pieces[i] = pieces[i];
        composite.alternatePieces[i] = alternatePieces[i];
    }
    return composite;
}

inline constexpr CompositeConversion CompositeConversions[] = {
    MakeComposite(u'D',
     {{Field::Month, TwoDigits, u"/"}, {Field::Day, TwoDigits, u"/"}, {Field::YearOfCentury, TwoDigits, u""}},
     {{Field::Month, Plain, u"/"}, {Field::Day, Plain, u"/"}, {Field::YearOfCentury, Plain, u""}}),
    MakeComposite(u'F',
     {{Field::Year, Plain, u"-"}, {Field::Month, TwoDigits, u"-"}, {Field::Day, TwoDigits, u""}},
     {{Field::Year, Plain, u"-"}, {Field::Month, Plain, u"-"}, {Field::Day, Plain, u""}}),
    MakeComposite(u'R',
     {{Field::Hour, TwoDigits, u":"}, {Field::Minute, TwoDigits, u""}},
     {{Field::Hour, Plain, u":"}, {Field::Minute, Plain, u""}}),
    MakeComposite(u'T',
     {{Field::Hour, TwoDigits, u":"}, {Field::Minute, TwoDigits, u":"}, {Field::Second, TwoDigits, u""}},
     {{Field::Hour, Plain, u":"}, {Field::Minute, Plain, u":"}, {Field::Second, Plain, u""}}),
    // The 12-hour clock keeps its two-digit fields under #.
    MakeComposite(u'r',
     {{Field::Hour12, TwoDigits, u":"}, {Field::Minute, TwoDigits, u":"}, {Field::Second, TwoDigits, u" "},
      {Field::Designator, Plain, u""}},
     {{Field::Hour12, TwoDigits, u":"}, {Field::Minute, TwoDigits, u":"}, {Field::Second, TwoDigits, u" "},
      {Field::Designator, Plain, u""}}),
    // The ordinal date; under # the ISO week date.
    MakeComposite(u'Q',
     {{Field::Year, FourDigits, u"-"}, {Field::DayOfYear, ThreeDigits, u""}},
     {{Field::IsoYear, FourDigits, u"-W"}, {Field::IsoWeek, TwoDigits, u"-"}, {Field::IsoWeekday, Plain, u""}}),
    MakeComposite(u'v',
     {{Field::Day, TwoColumns, u"-"}, {Field::AbbrevMonthName, Plain, u"-"}, {Field::Year, FourDigits, u""}},
     {{Field::Day, Plain, u"-"}, {Field::AbbrevMonthName, Plain, u"-"}, {Field::Year, Plain, u""}}),
};

// The composite conversions by character: i + 1 for CompositeConversions[i], 0 for
// none. Every conversion character of the table is below 256.
struct CompositeIndex {
    uint8_t entry[IndexedUnits];
};

constexpr CompositeIndex MakeCompositeIndex() {
    CompositeIndex index{};
    uint8_t i = 0;
    for (const CompositeConversion& entry : CompositeConversions) index.entry[entry.conversion] = ++i;
    return index;
}

inline constexpr CompositeIndex CompositesByUnit = MakeCompositeIndex();

constexpr const CompositeConversion* FindCompositeConversion(char16_t conversion) {
    const uint8_t entry = conversion < IndexedUnits ? CompositesByUnit.entry[conversion] : uint8_t(0);
    return entry != 0 ? &CompositeConversions[entry - 1] : nullptr;
}

// Every composite character is found at its own entry, and none is numeric.
constexpr bool CompositeIndexAgrees() {
    for (const CompositeConversion& entry : CompositeConversions) {
        if (entry.conversion >= IndexedUnits || CompositesByUnit.entry[entry.conversion] == 0 ||
            CompositeConversions[CompositesByUnit.entry[entry.conversion] - 1].conversion != entry.conversion ||
            FindNumericConversion(entry.conversion) != nullptr) {
            return false;
        }
    }
    return true;
}
static_assert(CompositeIndexAgrees(), "a conversion character appears twice in the tables");

// Every text after a piece is at most two units, as MaxCompositeUnits counts.
constexpr bool AfterTextsAreShort() {
    for (const CompositeConversion& entry : CompositeConversions) {
        for (int i = 0; i < MaxPieces; ++i) {
            const Piece& a = entry.pieces[i];
            const Piece& b = entry.alternatePieces[i];
            if ((a.after != nullptr && AfterLength(a.after) > 2) || (b.after != nullptr && AfterLength(b.after) > 2)) {
                return false;
            }
        }
    }
    return true;
}
static_assert(AfterTextsAreShort(), "a text after a piece is longer than MaxCompositeUnits allows");

// The military zone letters: index 12 + h stands for UTC+h, h from -12 to +12.
inline constexpr char16_t MilitaryZoneLetters[] = u"YXWVUTSRQPONZABCDEFGHIKLM";
static_assert(sizeof MilitaryZoneLetters / sizeof MilitaryZoneLetters[0] == 26, "25 letters and the NUL");
inline constexpr int32_t MaxMilitaryBias = 720;  // minutes, UTC-12 and UTC+12

}  // namespace horalux
