// Backslash escape sequences in the literal text of a format string.
#pragma once

namespace horalux {

// Decodes the escape sequence whose backslash is at `scan`. Returns the code point
// it produces, or 0 when it produces nothing, and leaves `scan` on the last unit
// consumed (the backslash itself when it ends the format string).
char32_t DecodeEscape(const char16_t*& scan);

// Reads up to 4 hexadecimal digits after "\x". Returns -1 when `scan` is not on a
// hexadecimal digit, 0 when the value is 0, otherwise the value with `scan` moved
// past the digits read. On -1 and 0 `scan` does not move.
long ReadHexEscapeDigits(const char16_t*& scan);

// The same for "\u" (at most 4 digits) and "\U" (at most 8): 0 also refuses a value
// above U+10FFFF, as soon as a digit makes it so, and a final surrogate value.
long ReadCodePointDigits(const char16_t*& scan, int maxDigits);

}  // namespace horalux
