// Small UTF-16 helpers shared by the frame, the parser and the formatter: lengths,
// bounded copies, character classes and number reading. Digits are the ASCII
// digits only, everywhere: a character that another script counts as a digit is
// never read as one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "horalux/platform.h"

namespace horalux {

// Number of units before the terminating NUL.
inline size_t TextLength(const char16_t* text) {
    size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

// The terminating NUL of `text`.
inline const char16_t* TextEnd(const char16_t* text) {
    while (*text != 0) ++text;
    return text;
}
inline char16_t* TextEnd(char16_t* text) {
    while (*text != 0) ++text;
    return text;
}

// Copies `source` into `target` of `capacity` units (capacity >= 1); the copy is
// cut so that it and its NUL fit. Returns the number of units copied.
inline size_t CopyBounded(char16_t* target, size_t capacity, const char16_t* source) {
    size_t n = 0;
    while (n + 1 < capacity && source[n] != 0) {
        target[n] = source[n];
        ++n;
    }
    target[n] = 0;
    return n;
}

template <size_t N>
inline size_t CopyBounded(char16_t (&target)[N], const char16_t* source) {
    return CopyBounded(target, N, source);
}

constexpr bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Value of an ASCII hexadecimal digit, or -1.
constexpr int HexDigitValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

constexpr char16_t AsciiUpper(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 0x20) : c; }
constexpr char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 0x20) : c; }

// 1 for a high surrogate, 2 for a low surrogate, 0 for any other unit.
constexpr int SurrogateClass(char16_t unit) {
    return (unit & 0xFC00) == 0xD800 ? 1 : (unit & 0xFC00) == 0xDC00 ? 2 : 0;
}
constexpr char16_t HighSurrogate(char32_t cp) {
    return (cp >= 0x10000 && cp <= 0x10FFFF) ? char16_t(0xD800 + ((cp - 0x10000) >> 10)) : char16_t(0);
}
constexpr char16_t LowSurrogate(char32_t cp) {
    return (cp >= 0x10000 && cp <= 0x10FFFF) ? char16_t(0xDC00 | (cp & 0x3FF)) : char16_t(0);
}
// The code point of a high and a low surrogate.
constexpr char32_t CodePointOfPair(char16_t high, char16_t low) {
    return 0x10000 + ((char32_t(high & 0x3FF) << 10) | char32_t(low & 0x3FF));
}

// The iswspace classification of the default locale: U+0009 to U+000D, U+0020 and
// U+00A0, and above U+00FF what the platform's character-type service marks as
// space. U+FFFF is never white space.
inline bool IsWhiteSpace(char16_t c) {
    if (c <= 0xFF) return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0;
    return c != 0xFFFF && platform::IsSpaceAboveLatin1(c);
}

inline const char16_t* SkipWhiteSpace(const char16_t* p) {
    while (IsWhiteSpace(*p)) ++p;
    return p;
}

// The control characters of iswcntrl: C0, DEL and C1.
constexpr bool IsControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Reads the digits of `base` (8, 10 or 16) at `p` and moves past them all, as
// wcstoul does. Returns false when the value does not fit in 32 bits (wcstoul's
// ERANGE); `value` is then UINT32_MAX.
inline bool ReadDigits(const char16_t*& p, uint32_t base, uint32_t& value) {
    uint64_t v = 0;  // [0, 0xFFFFFFFF] until overflow, then pinned just above it
    bool fits = true;
    for (int d = HexDigitValue(*p); d >= 0 && uint32_t(d) < base; d = HexDigitValue(*++p)) {
        v = v * base + uint32_t(d);
        if (v > 0xFFFFFFFFu) {
            fits = false;
            v = 0x100000000u;
        }
    }
    value = fits ? uint32_t(v) : 0xFFFFFFFFu;
    return fits;
}

// Reads an unsigned decimal number the way wcstoul does with base 10 once a digit
// has been seen: every digit that follows is consumed. The caller makes sure that
// `p` is on a digit.
inline bool ReadDecimal(const char16_t*& p, uint32_t& value) {
    // ReadDigits for base 10, without the hexadecimal look-up of each digit.
    uint64_t v = 0;
    bool fits = true;
    for (uint32_t d; (d = uint32_t(*p) - u'0') < 10; ++p) {
        v = v * 10 + d;
        if (v > 0xFFFFFFFFu) {
            fits = false;
            v = 0x100000000u;
        }
    }
    value = fits ? uint32_t(v) : 0xFFFFFFFFu;
    return fits;
}

// Reads a signed decimal number the way wcstol does with base 10 from an optional
// sign followed by a digit. Returns false when the value does not fit in 32 bits.
inline bool ReadSignedDecimal(const char16_t*& p, int32_t& value) {
    const bool negative = *p == u'-';
    if (*p == u'+' || *p == u'-') ++p;
    uint32_t magnitude = 0;
    const uint32_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
    if (!ReadDigits(p, 10, magnitude) || magnitude > limit) {
        value = negative ? INT32_MIN : INT32_MAX;
        return false;
    }
    value = negative ? int32_t(-int64_t(magnitude)) : int32_t(magnitude);
    return true;
}

// Reads an unsigned number the way wcstoul does with base 0, starting on a decimal
// digit: "0x" or "0X" and hexadecimal digits, a leading "0" and octal digits, or
// decimal digits. A "0x" without a hexadecimal digit after it reads as 0 and stops
// at the 'x'. Returns false when the value does not fit in 32 bits.
inline bool ReadNumberAnyBase(const char16_t*& p, uint32_t& value) {
    uint32_t base = 10;
    if (p[0] == u'0') {
        if ((p[1] == u'x' || p[1] == u'X') && HexDigitValue(p[2]) >= 0) {
            base = 16;
            p += 2;
        } else {
            base = 8;
        }
    }
    return ReadDigits(p, base, value);
}

}  // namespace horalux
