// The one shape of every error message: the error prefix, the message of whoever
// found the error, and, where the position of the fault is known, the argument text
// echoed with a caret under the offending unit. Everything goes to standard error
// through the host's Qprintf.
#pragma once

#include "calendar/errors.h"

namespace horalux {

// Writes "Horalux plugin: " and, inside a batch file, the host's expansion of
// "%_batchname [%_batchline]  ". No line end: the message follows on the same line.
int WriteErrorPrefix();

// Writes an empty line, the whole of `text`, and a line with a caret under
// `position`. Returns 0, or -1 for a null pointer and -2 for a position before the
// start of the text, in which cases nothing is written.
int WritePositionMarker(const char16_t* text, const char16_t* position);

// Writes an error of the argument whole: the prefix, its message with each line
// ended by "\r\n", and the position marker where the error shows one.
void WriteArgumentError(const ArgumentError& error);

}  // namespace horalux
