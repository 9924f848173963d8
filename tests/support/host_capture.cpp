/*
 * Records what the code under test writes through the host's Printf and Qprintf in one shared
 * HostCapture, and answers ExpandVariables from a file-local name/value table. ResetHost clears
 * the record and the table, then seeds _batch, _transient and _pipe with "0". SetHostVariable
 * keeps at most one entry per name. The Utf8 and Utf16 helpers convert between the engine's UTF-16
 * text and the tests' UTF-8 literals.
 */
#include "tests/support/host_capture.h"

#include <cstdarg>

#include "horalux/platform.h"
#include "horalux/utf8.h"
#include "host/wide_format.h"

namespace horalux::testsupport {

namespace {

// Searched front to back; a name that is absent expands to nothing.
std::vector<std::pair<std::u16string, std::u16string>> variables;

std::u16string Lookup(const std::u16string& name) {
    for (const auto& v : variables) {
        if (v.first == name) return v.second;
    }
    return u"";
}

}  // namespace

// A function-local static, so the host functions and every test read and write the same record.
HostCapture& Captured() {
    static HostCapture capture;
    return capture;
}

void ResetHost() {
    // Assigning a default-constructed record also sets the expansion count back to 0.
    Captured() = HostCapture{};
    variables.clear();
    SetHostVariable(u"_batch", u"0");
    SetHostVariable(u"_transient", u"0");
    SetHostVariable(u"_pipe", u"0");
}

void SetHostVariable(const std::u16string& name, const std::u16string& value) {
    // Any earlier entry for the name is erased first; the loop breaks at once because erase
    // invalidates the iterator.
    for (auto it = variables.begin(); it != variables.end(); ++it) {
        if (it->first == name) {
            variables.erase(it);
            break;
        }
    }
    if (!value.empty()) variables.emplace_back(name, value);
}

std::string Utf8(const std::u16string& text) {
    std::string bytes;
    // The loop has no increment of its own: each NextCodePoint call moves p past one or two units.
    for (const char16_t* p = text.c_str(); p < text.c_str() + text.size();) {
        char encoded[4];
        bytes.append(encoded, size_t(EncodeUtf8(NextCodePoint(p), encoded)));
    }
    return bytes;
}

std::u16string Utf16(const std::string& bytes) {
    std::u16string text;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* end = p + bytes.size();
    while (p < end) {
        char32_t cp = DecodeUtf8(p, end);
        // Code points above the BMP need two units: U+1F600 becomes the pair D83D DE00.
        if (cp > 0xFFFF) {
            text += HighSurrogate(cp);
            text += LowSurrogate(cp);
        } else {
            text += char16_t(cp);
        }
    }
    return text;
}

}  // namespace horalux::testsupport

using horalux::testsupport::Captured;

// The host's services as the plug-in imports them. Variable references are the
// forms the plug-in uses: %NAME up to a blank or '[' or ']', and %[NAME].
extern "C" int Printf(const char16_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    takecmd::FormatWide(Captured().standardOutput, format, arguments);
    va_end(arguments);
    return 0;
}

extern "C" int Qprintf(void* handle, const char16_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // Only the standard error handle goes to standardError; any other handle, null included, lands
    // in otherHandles.
    std::u16string& target = handle == horalux::platform::StandardErrorHandle() ? Captured().standardError
                                                                                 : Captured().otherHandles;
    takecmd::FormatWide(target, format, arguments);
    va_end(arguments);
    return 0;
}

// The second argument is ignored; the expanded text is written back over buffer.
extern "C" int ExpandVariables(char16_t* buffer, int) {
    ++Captured().expansions;
    std::u16string in(buffer);
    std::u16string out;
    for (size_t i = 0; i < in.size();) {
        if (in[i] != u'%') {
            out += in[i++];
            continue;
        }
        size_t start = i + 1;
        size_t end;
        // For %[NAME] the name runs to the next ']' or to the end; i = end + 1 skips the bracket,
        // or steps past the end when there is none.
        if (start < in.size() && in[start] == u'[') {
            end = in.find(u']', start);
            if (end == std::u16string::npos) end = in.size();
            out += horalux::testsupport::Lookup(in.substr(start + 1, end - start - 1));
            i = end + 1;
        } else {
            // A bare name also stops at another '%', so "%_batch%_pipe" expands both names to
            // "00".
            end = start;
            while (end < in.size() && in[end] != u' ' && in[end] != u'[' && in[end] != u']' && in[end] != u'%') ++end;
            out += horalux::testsupport::Lookup(in.substr(start, end - start));
            i = end;
        }
    }
    // The text is copied back in place and terminated after its last unit.
    out.copy(buffer, out.size());
    buffer[out.size()] = 0;
    return 0;
}
