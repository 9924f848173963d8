// The whole call on an argument text.
#include "format/call.h"

#include "calendar/parser.h"
#include "horalux/text.h"
#include "horalux/types.h"

namespace horalux {

int32_t FormatArgumentText(char16_t* buffer, EscapedPercent percent, ArgumentError& error, bool* cut) {
    if (cut != nullptr) *cut = false;
    DateTimeValue value = {};
    int32_t utc = 0;
    const char16_t* format = nullptr;
    if (ReadArgumentText(buffer, value, utc, format, error) != 0) return ArgumentFailed;
    // The engine empties the buffer before it reads the format string, so the
    // format string is read from this copy. It is not cleared first: the copy is
    // NUL-terminated and nothing reads past its NUL. The argument text fills at
    // most ResultCapacity - 1 units, so the format string always fits.
    static_assert(FormatCapacity >= ResultCapacity, "a format string from the buffer fits its copy");
    char16_t copy[FormatCapacity];
    CopyBounded(copy, format);
    FormatDateTime(buffer, copy, value, utc, WritingRules{percent, nullptr}, cut);
    return 0;
}

}  // namespace horalux
