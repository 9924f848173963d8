// Placeholder: the format engine is being written.
#include "format/engine.h"

namespace horalux {
int64_t FormatDateTime(char16_t* result, const char16_t* format, const DateTimeValue&, int32_t) {
    if (format == nullptr) return -1;
    result[0] = 0;
    return 0;
}
}  // namespace horalux
