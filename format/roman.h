// Roman numerals and English ordinal suffixes for numeric conversions.
#pragma once

#include <cstdint>

namespace horalux {

// Replaces the text in `specifier` (SpecifierCapacity units) with the Roman numeral
// of `value` for 1 to 9999, in final-J form when `finalJ` is set (a last "I"
// becomes "J"). Any other value leaves the text unchanged.
void WriteRomanNumeral(uint32_t value, char16_t* specifier, bool finalJ);

// Appends "st", "nd", "rd" or "th" for `number` to the text in `specifier`.
void AppendOrdinalSuffix(uint32_t number, char16_t* specifier);

}  // namespace horalux
