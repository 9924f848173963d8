// Placeholder: the conversion table is being written.
#include "format/context.h"

namespace horalux {
bool RunConversion(char16_t, bool, bool, const DateTimeValue&, const FormatContext&, SpecifierWriter&,
                   ConversionOutcome&) {
    return false;
}
}  // namespace horalux
