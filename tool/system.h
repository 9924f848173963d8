// What the command-line tool needs of the operating system: its arguments, the
// standard streams, input files and the times of files. tool/system_posix.cpp
// implements it for Linux (UTF-8 everywhere), tool/system_windows.cpp for Windows
// consoles (UTF-16 arguments, UTF-16 to a console and UTF-8 to a file or pipe).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace horalux::tool {

// An argument of the command line. On Linux its bytes are UTF-8; one that is not
// is kept whole and marked, so that the tool can say what is wrong, open a file
// by the name as given and show the name with the stray bytes escaped.
struct Argument {
    std::u16string text;
    bool valid;  // false: some bytes were not UTF-8, each kept as RawByteUnit(byte)
};

// A byte 0x80 to 0xFF outside any UTF-8 sequence, kept as a lone low surrogate,
// which UTF-8 text can never hold (the way Python's surrogateescape keeps it).
constexpr char16_t RawByteUnit(unsigned char byte) { return char16_t(0xDC00 + byte); }
constexpr bool IsRawByteUnit(char16_t unit) { return unit >= 0xDC80 && unit <= 0xDCFF; }

// Runs the tool; returns the exit status. The entry point of each system calls it.
int Run(const std::vector<Argument>& arguments);

namespace system {

enum class Stream { Output, Error };

// The line end of the system: "\n", or "\r\n" on Windows.
const char16_t* LineEnd();

bool IsTerminal(Stream stream);

// The argument that asks for the help in the system's own convention, "/?" on
// Windows; nullptr where there is none.
const char16_t* HelpSwitch();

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

// Opens the file named by `path` as given, or standard input for "-". False with
// what went wrong in `error`.
bool OpenInput(const Argument& path, Input& input, std::u16string& error);
// Reads up to `capacity` bytes: the count read, 0 at the end, -1 after an error
// described in `error`. A console on Windows gives its text as UTF-8.
long ReadInput(Input& input, char* bytes, size_t capacity, std::u16string& error);
void CloseInput(Input& input);

// The last modification time of the file (or folder) named by `path` as given:
// seconds since 1970 and the millisecond within the second, the fraction below
// it dropped. False with what went wrong in `error`.
bool ReadModificationTime(const Argument& path, int64_t& seconds, uint32_t& nanosecond, std::u16string& error);

}  // namespace system
}  // namespace horalux::tool
