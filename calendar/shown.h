// How messages show text that comes from outside (a line of a file, an argument,
// a file name, a value of a column): every character that could drive the
// terminal or hide how the text reads is escaped, and each character knows the
// columns it takes, so that a caret can stand under it. The tool's messages and
// the library's echo of a text show it alike.
#pragma once

#include <cstddef>

namespace horalux {

// A byte 0x80 to 0xFF outside any UTF-8 sequence, kept as a lone low surrogate,
// which UTF-8 text can never hold (the way Python's surrogateescape keeps it).
constexpr char16_t RawByteUnit(unsigned char byte) { return char16_t(0xDC00 + byte); }
constexpr bool IsRawByteUnit(char16_t unit) { return unit >= 0xDC80 && unit <= 0xDCFF; }

// The longest escape: "\u202E".
constexpr size_t MaxShownUnits = 6;

// One character of outside text as a message shows it.
struct ShownCharacter {
    char16_t units[MaxShownUnits];
    size_t count;    // units in `units`
    size_t columns;  // terminal columns they take
    bool escaped;
};

// Reads the character at `p`, before `end`, and moves past it (one unit, or both
// units of a surrogate pair). Shown escaped: the controls of C0 as \t, \n, \r
// or \xHH, DEL as \x7F, the controls of C1 and the invisible bidirectional
// controls as \uHHHH, a lone surrogate as \uHHHH. With `rawBytes`, a lone low
// surrogate U+DC80 to U+DCFF stands for a byte that was not UTF-8, shown \xHH.
ShownCharacter ShowCharacter(const char16_t*& p, const char16_t* end, bool rawBytes);

// The columns a terminal gives the code point written as itself: 0 for a
// combining mark or an invisible format character, 2 for an East Asian wide or
// fullwidth character or an emoji, else 1.
size_t ColumnsOf(char32_t cp);

}  // namespace horalux
