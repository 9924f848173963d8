// Placeholder: the date-time parser is being written.
#include "calendar/parser.h"

namespace horalux {
int32_t ParseDateTime(const char16_t* text, DateTimeValue* value, const char16_t** rest, int32_t* utc) {
    if (value == nullptr) return ParseNoRecord;
    *value = DateTimeValue{};
    if (rest) *rest = text + 1;
    if (utc) *utc = 0;
    return 0;
}
}  // namespace horalux
