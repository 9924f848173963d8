// The padding clause "{{[+-~][width][.[max]][:fill]}}" after a conversion specifier.
#pragma once

#include <cstdint>

namespace horalux {

enum class Alignment { Right, Left, Centre };

struct PaddingClause {
    Alignment alignment;
    uint32_t width;      // 0 (none) or [1, SpecifierCapacity - 1]
    uint32_t maxLength;  // 0 (none) or [width, SpecifierCapacity]
    char32_t fill;       // [0x20, 0x10FFFF], never a surrogate
};

// Reads the clause after the conversion character at `letter`. Returns the position
// of its final '}', or nullptr when there is no clause or it is malformed.
const char16_t* ReadPaddingClause(const char16_t* letter, PaddingClause& clause);

// Cuts or pads the specifier text in `specifier`, a buffer of SpecifierCapacity
// units, as the clause says.
void ApplyPadding(const PaddingClause& clause, char16_t* specifier);

// `scan` points at the conversion character; `specifier` is the specifier buffer
// of SpecifierCapacity units holding the specifier text. On a well-formed clause the
// text is cut or padded in place and `*scan` moves to the clause's final '}'; on a
// malformed one (or none) nothing changes. Null pointers are ignored.
void ApplyPaddingClause(const char16_t** scan, char16_t* specifier);

}  // namespace horalux
