// One whole call on an argument text "DATETIME,FORMAT", as the plug-in's variable
// function receives it and the tool takes it verbatim: the text is split, the
// date-time read and the format string written into the same buffer.
#pragma once

#include <cstdint>

#include "calendar/errors.h"
#include "format/engine.h"

namespace horalux {

// Reads the argument text in `buffer`, a buffer of ResultCapacity units, and
// writes the result in its place, in the zone in force when the call runs.
// Returns 0, or ArgumentFailed with the error described in `error` and every unit
// of the buffer as it was. `cut`, where given, tells whether the result was cut
// at the buffer's end.
int32_t FormatArgumentText(char16_t* buffer, EscapedPercent percent, ArgumentError& error, bool* cut = nullptr);

}  // namespace horalux
