// Roman numerals and English ordinal suffixes for numeric conversions.
#pragma once

#include <cstddef>
#include <cstdint>

namespace horalux {

// The letters of the longest numeral, 9888: nine "M" and "DCCCLXXXVIII".
constexpr size_t MaxRomanLength = 21;

// Replaces the text in `specifier` (SpecifierCapacity units) with the Roman numeral
// of `value` for 1 to 9999, in final-J form when `finalJ` is set (a last "I"
// becomes "J"). Any other value leaves the text unchanged.
void WriteRomanNumeral(uint32_t value, char16_t* specifier, bool finalJ);

// Appends "st", "nd", "rd" or "th" for `number` to the text in `specifier`.
void AppendOrdinalSuffix(uint32_t number, char16_t* specifier);

}  // namespace horalux
