// Decimal numbers written into UTF-16 buffers the way the wsprintfW patterns
// "%u", "%02u", "%2u", "%03u", "%04u" and "%I64d" write them: by the format engine, and by
// the message texts of errors.
#pragma once

#include <cstddef>
#include <cstdint>

namespace horalux {

// The widest number a conversion writes: 10 digits, or a padding pattern's width.
constexpr size_t MaxNumberWidth = 10;

// "00" to "99": the two digits of n at 2n.
inline constexpr char16_t DigitPairs[] =
    u"00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    u"40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    u"8081828384858687888990919293949596979899";
static_assert(sizeof DigitPairs / sizeof DigitPairs[0] == 201, "one pair for each of 0 to 99");

// The same as bytes, for a writer of ASCII.
inline constexpr char DigitPairBytes[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
static_assert(sizeof DigitPairBytes == 201, "one pair for each of 0 to 99");

// The number of decimal digits of `value`, 1 to 10.
constexpr size_t DecimalDigits(uint32_t value) {
    size_t digits = 1;
    for (uint32_t power = 10; digits < 10 && value >= power; power *= 10) ++digits;
    return digits;
}
static_assert(DecimalDigits(0) == 1 && DecimalDigits(9) == 1 && DecimalDigits(10) == 2 &&
                  DecimalDigits(999999999) == 9 && DecimalDigits(1000000000) == 10 &&
                  DecimalDigits(4294967295u) == 10,
              "digit counts at the edges");

// Writes the digits of `value` so that the last one is just before `end`, two at a
// time from the right.
inline void WriteDigitsBefore(char16_t* end, uint32_t value) {
    while (value >= 100) {
        const char16_t* pair = DigitPairs + 2 * (value % 100);
        *--end = pair[1];
        *--end = pair[0];
        value /= 100;
    }
    if (value >= 10) {
        *--end = DigitPairs[2 * value + 1];
        *--end = DigitPairs[2 * value];
    } else {
        *--end = char16_t(u'0' + value);
    }
}

// Writes `value` in decimal, padded on the left with `pad` to `width` characters,
// at `target`, which has room for MaxNumberWidth units; returns the units written.
// These are the patterns "%u" (width 0), "%02u" (2, '0'), "%2u" (2, ' '), "%03u"
// and "%04u"; a width above MaxNumberWidth counts as MaxNumberWidth.
inline size_t WriteNumber(char16_t* target, uint32_t value, unsigned width, char16_t pad) {
    const size_t digits = DecimalDigits(value);
    const size_t padded = width < MaxNumberWidth ? width : MaxNumberWidth;
    const size_t units = digits > padded ? digits : padded;  // [1, MaxNumberWidth]
    for (size_t i = digits; i < units; ++i) *target++ = pad;
    WriteDigitsBefore(target + digits, value);
    return units;
}

// A number as WriteNumber writes it, without a NUL.
struct NumberText {
    char16_t units[MaxNumberWidth];
    size_t length;  // [1, MaxNumberWidth]
};

inline void MakeNumberText(uint32_t value, unsigned width, char16_t pad, NumberText& number) {
    number.length = WriteNumber(number.units, value, width, pad);
}

// A signed 64-bit number, "%I64d": a minus sign and up to 19 digits.
struct WideNumberText {
    char16_t units[20];
    size_t length;  // [1, 20]
};

inline void MakeWideNumberText(int64_t value, WideNumberText& number) {
    // The magnitude is taken in unsigned arithmetic so that INT64_MIN has one too.
    uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    // Nine digits at a time below the top ones, each group in 32 bits.
    constexpr uint32_t Group = 1000000000;
    uint32_t groups[3];
    size_t count = 0;
    while (magnitude >= Group) {
        groups[count++] = uint32_t(magnitude % Group);
        magnitude /= Group;
    }
    number.length = 0;
    if (value < 0) number.units[number.length++] = u'-';
    const uint32_t top = uint32_t(magnitude);
    WriteDigitsBefore(number.units + number.length + DecimalDigits(top), top);
    number.length += DecimalDigits(top);
    while (count > 0) {
        char16_t* const group = number.units + number.length;
        for (size_t i = 0; i < 9; ++i) group[i] = u'0';
        WriteDigitsBefore(group + 9, groups[--count]);
        number.length += 9;
    }
}

}  // namespace horalux
