// UTF-8 encoding and decoding of UTF-16 text, for the edges that meet byte streams:
// the stand-in host's input and output and the native platform's locale data.
#pragma once

#include <cstddef>
#include <cstdint>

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

}  // namespace horalux
