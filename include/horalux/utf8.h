// UTF-8 encoding and decoding of UTF-16 text, for the edges that meet byte streams:
// the stand-in host's input and output and the native platform's locale data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "horalux/text.h"

namespace horalux {

// Encodes one code point; returns the number of bytes (1 to 4) written to `bytes`.
inline int EncodeUtf8(char32_t cp, char (&bytes)[4]) {
    if (cp < 0x80) {
        bytes[0] = char(cp);
        return 1;
    }
    if (cp < 0x800) {
        bytes[0] = char(0xC0 | (cp >> 6));
        bytes[1] = char(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        bytes[0] = char(0xE0 | (cp >> 12));
        bytes[1] = char(0x80 | ((cp >> 6) & 0x3F));
        bytes[2] = char(0x80 | (cp & 0x3F));
        return 3;
    }
    bytes[0] = char(0xF0 | (cp >> 18));
    bytes[1] = char(0x80 | ((cp >> 12) & 0x3F));
    bytes[2] = char(0x80 | ((cp >> 6) & 0x3F));
    bytes[3] = char(0x80 | (cp & 0x3F));
    return 4;
}

// Reads the code point of UTF-16 text at `p` and moves past it; a lone surrogate
// reads as U+FFFD.
inline char32_t NextCodePoint(const char16_t*& p) {
    const char16_t unit = *p++;
    if (SurrogateClass(unit) == 1 && SurrogateClass(*p) == 2) return CodePointOfPair(unit, *p++);
    return SurrogateClass(unit) != 0 ? 0xFFFD : unit;
}

// Decodes one UTF-8 sequence at `p` (before `end`) and moves past it; a malformed
// sequence reads as U+FFFD and consumes one byte.
inline char32_t DecodeUtf8(const unsigned char*& p, const unsigned char* end) {
    const unsigned char lead = *p++;
    if (lead < 0x80) return lead;
    int extra;
    char32_t cp;
    if ((lead & 0xE0) == 0xC0) { extra = 1; cp = lead & 0x1F; }
    else if ((lead & 0xF0) == 0xE0) { extra = 2; cp = lead & 0x0F; }
    else if ((lead & 0xF8) == 0xF0) { extra = 3; cp = lead & 0x07; }
    else return 0xFFFD;
    if (end - p < extra) return 0xFFFD;
    for (int i = 0; i < extra; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    static const char32_t smallest[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < smallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    p += extra;
    return cp;
}

// Encodes the UTF-16 units from `p` up to `stop` into `bytes`, which has room for
// three bytes a unit and one more, and moves `p` past them; a pair whose low half
// lies at `stop` (before `end`) is taken whole. A lone surrogate half becomes
// U+FFFD. Returns the number of bytes written.
inline size_t EncodeUtf8Text(const char16_t*& p, const char16_t* stop, const char16_t* end, char* bytes) {
    size_t n = 0;
    while (p < stop) {
#if defined(__SSE2__)
        // ASCII, the common case, sixteen units at a time: packed to bytes when
        // no unit has a bit above the seventh.
        while (stop - p >= 16) {
            const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
            const __m128i high = _mm_and_si128(_mm_or_si128(first, second), _mm_set1_epi16(short(0xFF80)));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF) break;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + n), _mm_packus_epi16(first, second));
            n += 16;
            p += 16;
        }
#endif
        // ASCII, the common case, eight units at a time.
        while (stop - p >= 8 && ((p[0] | p[1] | p[2] | p[3] | p[4] | p[5] | p[6] | p[7]) & 0xFF80) == 0) {
            char* const out = bytes + n;
            out[0] = char(p[0]);
            out[1] = char(p[1]);
            out[2] = char(p[2]);
            out[3] = char(p[3]);
            out[4] = char(p[4]);
            out[5] = char(p[5]);
            out[6] = char(p[6]);
            out[7] = char(p[7]);
            n += 8;
            p += 8;
        }
        // The rest of a run of ASCII, a unit at a time.
        while (p < stop && *p < 0x80) bytes[n++] = char(*p++);
        if (p == stop) break;
        const char32_t cp = (SurrogateClass(p[0]) == 1 && p + 1 < end && SurrogateClass(p[1]) == 2)
                                ? CodePointOfPair(p[0], p[1])
                                : (SurrogateClass(p[0]) != 0 ? char32_t(0xFFFD) : char32_t(p[0]));
        p += cp > 0xFFFF ? 2 : 1;
        char encoded[4];
        const int k = EncodeUtf8(cp, encoded);
        for (int i = 0; i < k; ++i) bytes[n++] = encoded[i];
    }
    return n;
}

// Encodes `count` units as UTF-8 a slice at a time and hands each slice to
// `write(bytes, size)`; stops at the first slice it refuses. Returns whether
// every slice was taken.
template <typename Write>
bool WriteUtf8Slices(const char16_t* units, size_t count, Write write) {
    constexpr size_t Slice = 1 << 15;  // a few writes for a large output
    char bytes[3 * Slice + 4];
    const char16_t* p = units;
    const char16_t* const end = units + count;
    while (p < end) {
        const char16_t* const stop = size_t(end - p) > Slice ? p + Slice : end;
        if (!write(bytes, EncodeUtf8Text(p, stop, end, bytes))) return false;
    }
    return true;
}

// What DecodeUtf8Text found.
enum class Utf8Status { Ok, Invalid, Nul, TooLong };

// Decodes `count` bytes of UTF-8 into `units`, a buffer of `capacity` units, and
// ends the text with a NUL. Strict: a malformed sequence (an overlong form, a
// surrogate, a value above U+10FFFF, a cut sequence) is Invalid, a NUL byte is
// Nul, and a text of `capacity` units or more is TooLong; `units` then holds no
// usable text. `length` is the number of units before the NUL.
inline Utf8Status DecodeUtf8Text(const unsigned char* bytes, size_t count, char16_t* units, size_t capacity,
                                 size_t& length) {
    const unsigned char* p = bytes;
    const unsigned char* const end = bytes + count;
    size_t n = 0;
    length = 0;
    if (capacity == 0) return Utf8Status::TooLong;
    while (p < end) {
#if defined(__SSE2__)
        // ASCII without a NUL, the common case, sixteen bytes at a time: widened
        // to units when no byte has its eighth bit or is zero.
        while (end - p >= 16 && n + 16 < capacity) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const int high = _mm_movemask_epi8(block);
            const int zero = _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_setzero_si128()));
            if ((high | zero) != 0) break;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(units + n), _mm_unpacklo_epi8(block, _mm_setzero_si128()));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(units + n + 8), _mm_unpackhi_epi8(block, _mm_setzero_si128()));
            n += 16;
            p += 16;
        }
#endif
        // ASCII without a NUL, the common case, eight bytes at a time.
        while (end - p >= 8 && n + 8 < capacity) {
            uint64_t word;
            std::memcpy(&word, p, sizeof word);
            constexpr uint64_t High = 0x8080808080808080u;
            constexpr uint64_t Ones = 0x0101010101010101u;
            if ((word & High) != 0 || ((word - Ones) & ~word & High) != 0) break;
            char16_t* const out = units + n;
            out[0] = p[0];
            out[1] = p[1];
            out[2] = p[2];
            out[3] = p[3];
            out[4] = p[4];
            out[5] = p[5];
            out[6] = p[6];
            out[7] = p[7];
            n += 8;
            p += 8;
        }
        // Four at a time, for the end of a run.
        while (end - p >= 4 && n + 4 < capacity && p[0] - 1u < 0x7Fu && p[1] - 1u < 0x7Fu && p[2] - 1u < 0x7Fu &&
               p[3] - 1u < 0x7Fu) {
            units[n] = p[0];
            units[n + 1] = p[1];
            units[n + 2] = p[2];
            units[n + 3] = p[3];
            n += 4;
            p += 4;
        }
        if (p == end) break;
        if (n + 1 >= capacity) return Utf8Status::TooLong;
        if (*p == 0) return Utf8Status::Nul;
        if (*p < 0x80) {
            units[n++] = char16_t(*p++);
            continue;
        }
        const unsigned char* const start = p;
        const char32_t cp = DecodeUtf8(p, end);
        // DecodeUtf8 reads a malformed sequence as U+FFFD from one byte; the
        // character itself takes three.
        if (cp == 0xFFFD && p - start != 3) return Utf8Status::Invalid;
        if (cp > 0xFFFF) {
            if (n + 2 >= capacity) return Utf8Status::TooLong;
            units[n++] = HighSurrogate(cp);
            units[n++] = LowSurrogate(cp);
        } else {
            units[n++] = char16_t(cp);
        }
    }
    units[n] = 0;
    length = n;
    return Utf8Status::Ok;
}

}  // namespace horalux
