// What the command-line tool needs of the operating system: its arguments, the
// standard streams and input files. tool/system_posix.cpp implements it for Linux
// (UTF-8 everywhere), tool/system_windows.cpp for Windows consoles (UTF-16
// arguments, UTF-16 to a console and UTF-8 to a file or pipe).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace horalux::tool {

// An argument of the command line. On Linux its bytes are UTF-8; one that is not
// is kept, marked, so that the tool can say so.
struct Argument {
    std::u16string text;
    bool valid;  // false: the bytes were not UTF-8 (text is then empty)
};

// Runs the tool; returns the exit status. The entry point of each system calls it.
int Run(const std::vector<Argument>& arguments);

namespace system {

enum class Stream { Output, Error };

// The line end of the system: "\n", or "\r\n" on Windows.
const char16_t* LineEnd();

bool IsTerminal(Stream stream);

// Writes the units to the stream: UTF-16 to a Windows console, UTF-8 to anything
// else (a lone surrogate half becomes U+FFFD). Returns false after a failed write,
// with what went wrong in `error`.
bool Write(Stream stream, const char16_t* units, size_t count, std::u16string& error);

// A file, or standard input, read as bytes.
struct Input {
    intptr_t handle;
    bool standardInput;
    bool terminal;  // reads come a line at a time from a person
};

// Opens the file at `path`, or standard input for "-". False with what went wrong
// in `error`.
bool OpenInput(const std::u16string& path, Input& input, std::u16string& error);
// Reads up to `capacity` bytes: the count read, 0 at the end, -1 after an error
// described in `error`. A console on Windows gives its text as UTF-8.
long ReadInput(Input& input, char* bytes, size_t capacity, std::u16string& error);
void CloseInput(Input& input);

}  // namespace system
}  // namespace horalux::tool
