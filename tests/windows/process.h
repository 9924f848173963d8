// Runs the stand-in host (or another program) as a child process with its standard
// input, output and error in files, and hands back the exact bytes.
#pragma once

#include <string>
#include <vector>

namespace e2e {

struct ProcessResult {
    unsigned long exitCode = 0;
    std::string output;  // bytes written to standard output
    std::string error;   // bytes written to standard error
};

// The folder of the running test program: bin/, which holds tchost.exe,
// TakeCmd.dll and plugins/Horalux.dll.
std::wstring BinDirectory();

// Runs `program` with `arguments` (quoted as the C runtime parses them) and `input`
// on standard input; waits for it to end.
ProcessResult Run(const std::wstring& program, const std::vector<std::wstring>& arguments,
                  const std::string& input = "");

// Starts `program` with `arguments` and standard handles on NUL, without waiting.
// Returns the process handle, or nullptr.
void* Start(const std::wstring& program, const std::vector<std::wstring>& arguments);
// Waits up to `milliseconds` for the process to end; returns its exit code, or
// 0xFFFFFFFF when it is still running. Closes the handle once it has ended.
unsigned long Wait(void* process, unsigned long milliseconds);

// Runs bin/tchost.exe.
ProcessResult RunHost(const std::vector<std::wstring>& arguments, const std::string& input = "");

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& text);

// A file in the temporary folder that is deleted with the object.
struct TemporaryFile {
    explicit TemporaryFile(const std::string& content, const wchar_t* extension = L".tmp");
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    std::wstring path;
};

}  // namespace e2e
