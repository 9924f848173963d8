// The padding clause "{{[+-~][width][.[max]][:fill]}}" after a conversion specifier.
#pragma once

namespace horalux {

// `scan` points at the conversion character; `specifier` is the specifier buffer
// of SpecifierCapacity units holding the specifier text. On a well-formed clause the
// text is cut or padded in place and `*scan` moves to the clause's final '}'; on a
// malformed one (or none) nothing changes. Null pointers are ignored.
void ApplyPaddingClause(const char16_t** scan, char16_t* specifier);

}  // namespace horalux
