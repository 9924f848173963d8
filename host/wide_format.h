// printf-style formatting of UTF-16 text, as the host's Printf and Qprintf do it.
#pragma once

#include <cstdarg>
#include <string>

namespace takecmd {

// Appends `format` with its arguments to `out`. Conversions: %s (a UTF-16 string),
// %c, %d, %i, %u, %x, %X and %%, with the flags '-' and '0', a width, a precision for
// %s, and the sizes h, l, ll and I64.
void FormatWide(std::u16string& out, const char16_t* format, va_list arguments);

}  // namespace takecmd
