// The format engine: writes a moment through a format string into the result buffer.
#pragma once

#include <cstdint>

#include "horalux/types.h"

namespace horalux {

// How a '%' that an escape sequence writes stands in the result. The conversion
// %% always writes one. Take Command expands the line again after a variable
// function has returned, which halves every "%%", so the plug-in has an escaped
// '%' written twice; the other front ends show the result as it is.
enum class EscapedPercent : uint8_t { Once, Twice };

// Writes `value` (UTC when `utc` is non-zero) through `format` into `result`, a
// buffer of ResultCapacity units, which is emptied first. Returns the length of the
// result, or -1 when no format string is given (the buffer is then untouched).
int64_t FormatDateTime(char16_t* result, const char16_t* format, const DateTimeValue& value, int32_t utc,
                       EscapedPercent percent);

}  // namespace horalux
