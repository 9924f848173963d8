// The modifier flags between '%' and the conversion character, one bit each;
// the writer and the reader take them from this one table.
#pragma once

#include <cstdint>

namespace horalux {

inline constexpr char16_t ModifierFlags[] = u"#EO?!^,~";

// The modifier flags of one specifier, one bit each. '!' and '^' set the upper-case
// bit and ',' the lower-case bit; each clears the other, so the last one wins.
inline constexpr uint8_t AlternateFlag = 0x01;     // #
inline constexpr uint8_t EnglishFlag = 0x02;       // E
inline constexpr uint8_t RomanFlag = 0x04;         // O
inline constexpr uint8_t OrdinalFlag = 0x08;       // ?
inline constexpr uint8_t NativeDigitsFlag = 0x10;  // ~
inline constexpr uint8_t UpperCaseFlag = 0x20;     // ! and ^
inline constexpr uint8_t LowerCaseFlag = 0x40;     // ,
inline constexpr uint8_t CaseFlags = UpperCaseFlag | LowerCaseFlag;
// The flags that ask for a step after the conversion.
inline constexpr uint8_t PostProcessingFlags = RomanFlag | OrdinalFlag | NativeDigitsFlag | CaseFlags;

// The flag bit of each unit below 128, 0 for a unit that is not a modifier flag:
// one look-up per unit after a '%'.
struct ModifierFlagTable {
    uint8_t bit[128];
};

constexpr ModifierFlagTable MakeModifierFlagTable() {
    ModifierFlagTable table{};
    table.bit[u'#'] = AlternateFlag;
    table.bit[u'E'] = EnglishFlag;
    table.bit[u'O'] = RomanFlag;
    table.bit[u'?'] = OrdinalFlag;
    table.bit[u'~'] = NativeDigitsFlag;
    table.bit[u'!'] = UpperCaseFlag;
    table.bit[u'^'] = UpperCaseFlag;
    table.bit[u','] = LowerCaseFlag;
    return table;
}

inline constexpr ModifierFlagTable ModifierFlagsByUnit = MakeModifierFlagTable();

constexpr uint8_t ModifierFlagBit(char16_t c) { return c < 128 ? ModifierFlagsByUnit.bit[c] : uint8_t(0); }

// The table marks exactly the eight characters of ModifierFlags.
constexpr bool FlagTableMatchesFlagList() {
    int marked = 0;
    for (char16_t c = 0; c < 128; ++c) {
        bool listed = false;
        for (const char16_t* f = ModifierFlags; *f != 0; ++f) listed = listed || *f == c;
        if (listed != (ModifierFlagBit(c) != 0)) return false;
        marked += listed ? 1 : 0;
    }
    return marked == 8;
}
static_assert(FlagTableMatchesFlagList(), "the flag table and the flag list disagree");

constexpr uint8_t RecordFlag(uint8_t flags, uint8_t bit) {
    return uint8_t(((bit & CaseFlags) != 0 ? flags & ~CaseFlags : flags) | bit);
}

}  // namespace horalux
