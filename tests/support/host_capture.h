// A stand-in for the host's services in unit tests: what the plug-in writes through
// Printf and Qprintf is captured, and ExpandVariables answers from a small table.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace horalux::testsupport {

struct HostCapture {
    std::u16string standardOutput;  // everything written with Printf
    std::u16string standardError;   // everything written with Qprintf to the error handle
    std::u16string otherHandles;    // anything written with Qprintf to another handle
    int expansions = 0;             // calls of ExpandVariables
};

// Clears the capture and sets the variables to those of a session outside a batch
// file: _batch 0, _transient 0, _pipe 0, no noloadmsg.
void ResetHost();
HostCapture& Captured();

// Sets a variable for ExpandVariables; an empty value removes it.
void SetHostVariable(const std::u16string& name, const std::u16string& value);

// UTF-8 for readable failure messages and UTF-16 from UTF-8 test text.
std::string Utf8(const std::u16string& text);
std::u16string Utf16(const std::string& text);

}  // namespace horalux::testsupport
