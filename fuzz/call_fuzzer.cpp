// Fuzz target for the whole call of @HORALUX: f_horalux on a host buffer of exactly
// ResultCapacity units, so that AddressSanitizer catches any write or read past it.
//
// Input: two header units, then the argument text, all UTF-16LE.
//   unit 0  the argument's length: 1 to 8191 repeats the text until it has that
//           many units (so a short input reaches a full buffer); 0 or more than
//           8191 takes the text as it is, cut at 8191 units.
//   unit 1  the shape of the test platform (fuzz_input.h).
// The argument is terminated there; the rest of the buffer holds a filler that is
// not NUL, so a read past the terminator runs on to the buffer's end. Each input is
// called twice, with two fillers: a read past the terminator that stays inside
// the buffer shows as two different outcomes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz/fuzz_input.h"
#include "horalux/types.h"
#include "plugin/plugin.h"
#include "tests/support/host_capture.h"

namespace {

using horalux::ResultCapacity;
namespace testsupport = horalux::testsupport;

constexpr size_t MaxArgument = ResultCapacity - 1;
constexpr char16_t Fillers[2] = {0xA5A5, u'5'};

void Fail(const char* what) {
    std::fprintf(stderr, "call fuzzer: %s\n", what);
    std::abort();
}

struct Outcome {
    int result;
    std::u16string text;  // the buffer's text after the call
    std::u16string standardError;
};

// Calls f_horalux with the argument in a buffer of exactly ResultCapacity units,
// the rest of it holding `filler`, and checks what every call must give.
Outcome CallOnce(const horalux::fuzz::Units& units, size_t length, char16_t filler) {
    const size_t textUnits = units.count > 2 ? units.count - 2 : 0;  // not 0 when length is not
    std::unique_ptr<char16_t[]> buffer(new char16_t[ResultCapacity]);
    for (size_t i = 0; i < ResultCapacity; ++i) buffer[i] = filler;
    for (size_t i = 0; i < length; ++i) buffer[i] = units[2 + i % textUnits];
    buffer[length] = 0;
    std::unique_ptr<char16_t[]> before(new char16_t[ResultCapacity]);
    std::memcpy(before.get(), buffer.get(), ResultCapacity * sizeof(char16_t));
    horalux::fuzz::ShapeHost(units.At(1));

    const int result = f_horalux(buffer.get());

    const testsupport::HostCapture& host = testsupport::Captured();
    if (!host.standardOutput.empty() || !host.otherHandles.empty()) Fail("wrote outside standard error");
    size_t end = 0;
    while (end < ResultCapacity && buffer[end] != 0) ++end;
    if (result == horalux::FunctionFailed) {
        if (std::memcmp(before.get(), buffer.get(), ResultCapacity * sizeof(char16_t)) != 0) {
            Fail("the buffer changed after an error");
        }
        if (host.standardError.rfind(u"Horalux plugin: ", 0) != 0) Fail("an error without its message");
    } else if (result == horalux::FunctionSucceeded) {
        if (end == ResultCapacity) Fail("the result has no terminator inside the buffer");
        if (!host.standardError.empty()) Fail("a result with an error message");
    } else {
        Fail("a result other than 0 or -1");
    }
    return {result, std::u16string(buffer.get(), end), host.standardError};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static horalux::platform::TestPlatform platform;
    const horalux::fuzz::Units units(data, size);
    horalux::fuzz::ShapePlatform(platform, units.At(1));
    horalux::platform::InstallTestPlatform(&platform);

    const size_t textUnits = units.count > 2 ? units.count - 2 : 0;
    const size_t wanted = units.At(0);
    const bool repeat = wanted >= 1 && wanted <= MaxArgument;
    const size_t length = repeat ? (textUnits == 0 ? 0 : wanted) : (textUnits < MaxArgument ? textUnits : MaxArgument);

    const Outcome first = CallOnce(units, length, Fillers[0]);
    const Outcome second = CallOnce(units, length, Fillers[1]);
    if (first.result != second.result || first.text != second.text || first.standardError != second.standardError) {
        Fail("the outcome depends on what follows the argument's terminator");
    }
    horalux::platform::InstallTestPlatform(nullptr);
    return 0;
}
