// Fuzz target for the padding clause alone: ApplyPaddingClause on a specifier
// buffer of exactly SpecifierCapacity units and a format text in an allocation of
// exactly its units and NUL.
//
// Input: two header units, then the format text from the conversion character on,
// all UTF-16LE.
//   unit 0  the specifier text's length, modulo 1024 (0 to 1023 units).
//   unit 1  the specifier text's units: 0 gives "abc...z" repeated; a high surrogate
//           gives pairs with it; any other unit is repeated.
// The specifier buffer's units after the text's NUL hold a filler. Each input is
// applied twice, with two fillers: a read past the NUL shows as two outcomes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "format/padding.h"
#include "fuzz/fuzz_input.h"
#include "horalux/text.h"
#include "horalux/types.h"

namespace {

using horalux::SpecifierCapacity;

void Fail(const char* what) {
    std::fprintf(stderr, "padding fuzzer: %s\n", what);
    std::abort();
}

char16_t TextUnit(char16_t pattern, size_t i) {
    if (pattern == 0) return char16_t(u'a' + i % 26);
    if (horalux::SurrogateClass(pattern) == 1 && i % 2 == 1) return 0xDE00;
    return pattern;
}

struct Outcome {
    std::u16string text;
    size_t scanMoved;
};

Outcome ApplyOnce(const std::u16string& before, const char16_t* format, char16_t filler) {
    std::unique_ptr<char16_t[]> specifier(new char16_t[SpecifierCapacity]);
    for (size_t i = 0; i < SpecifierCapacity; ++i) specifier[i] = filler;
    before.copy(specifier.get(), before.size());
    specifier[before.size()] = 0;

    const char16_t* scan = format;
    horalux::ApplyPaddingClause(&scan, specifier.get());

    size_t after = 0;
    while (after < SpecifierCapacity && specifier[after] != 0) ++after;
    if (after == SpecifierCapacity) Fail("the specifier text has no terminator inside the buffer");
    return {std::u16string(specifier.get(), after), size_t(scan - format)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const horalux::fuzz::Units units(data, size);
    const size_t textLength = units.At(0) % SpecifierCapacity;
    std::u16string before;
    for (size_t i = 0; i < textLength; ++i) before += TextUnit(units.At(1), i);

    const size_t formatLength = units.count > 2 ? units.count - 2 : 0;
    std::unique_ptr<char16_t[]> format(new char16_t[formatLength + 1]);
    for (size_t i = 0; i < formatLength; ++i) format[i] = units[2 + i];
    format[formatLength] = 0;

    const Outcome outcome = ApplyOnce(before, format.get(), u'}');
    const Outcome again = ApplyOnce(before, format.get(), u'7');
    if (outcome.text != again.text || outcome.scanMoved != again.scanMoved) {
        Fail("the outcome depends on what follows the text's NUL");
    }
    const std::u16string& text = outcome.text;
    if (outcome.scanMoved == 0) {
        if (text != before) Fail("the text changed without a clause");
        return 0;
    }
    // A clause was read: the scan rests on the second '}' of its closing pair, and
    // the text is cut from its start or holds it whole at one of the three places
    // that the alignments put it.
    const size_t end = outcome.scanMoved;
    if (end < 5 || end >= horalux::TextLength(format.get()) || format[end] != u'}' || format[end - 1] != u'}') {
        Fail("the scan does not rest on the end of a clause");
    }
    if (text.size() < textLength) {
        if (text != before.substr(0, text.size())) Fail("a cut that is not a prefix of the text");
    } else if (text.size() > textLength) {
        const size_t fill = text.size() - textLength;
        if (text.compare(0, textLength, before) != 0 && text.compare(fill / 2, textLength, before) != 0 &&
            text.compare(fill, textLength, before) != 0) {
            Fail("padding that does not hold the text whole");
        }
    } else if (text != before) {
        Fail("the text changed without changing length");
    }
    return 0;
}
