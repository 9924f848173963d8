// The services that plug-ins import from the host: Printf, Qprintf and
// ExpandVariables. In the Windows build they are the exports of TakeCmd.dll.
#include <cstdarg>
#include <string>

#include "host/host.h"
#include "host/wide_format.h"

namespace {

constexpr size_t ExpansionLimit = 8192;  // units the host writes back, NUL included

}  // namespace

extern "C" {

int Printf(const char16_t* format, ...) {
    std::u16string text;
    va_list arguments;
    va_start(arguments, format);
    takecmd::FormatWide(text, format, arguments);
    va_end(arguments);
    takecmd::WriteText(takecmd::StandardOutputHandle(), text);
    return int(text.size());
}

int Qprintf(void* handle, const char16_t* format, ...) {
    std::u16string text;
    va_list arguments;
    va_start(arguments, format);
    takecmd::FormatWide(text, format, arguments);
    va_end(arguments);
    takecmd::WriteText(handle, text);
    return int(text.size());
}

// Expands in place. The caller gives no capacity; the host never writes more than
// its own line length, 8192 units with the NUL.
int ExpandVariables(char16_t* buffer, int) {
    if (buffer == nullptr) return -1;
    bool failed = false;
    std::u16string text = takecmd::Expand(buffer, failed, ExpansionLimit);
    text.copy(buffer, text.size());
    buffer[text.size()] = 0;
    return failed ? -1 : 0;
}

}
