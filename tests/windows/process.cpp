/*
 * Runs child processes for the end-to-end tests. Run writes the input to a temporary file, then
 * opens it and two empty temporary files as inheritable handles. Those handles become the child's
 * standard input, output and error; Run waits for the child to end and reads both output files
 * back as raw bytes. Start launches a child without redirecting anything and hands its process
 * handle to the caller, who polls it with Wait, which also closes it. Each TemporaryFile deletes
 * its file when the object is destroyed, so Run's three files are gone by the time it returns.
 */
#include "tests/windows/process.h"

#include <windows.h>

namespace e2e {

namespace {

// GetTempFileNameW with 0 as the unique number creates an empty file named with the "hlx" prefix
// and a .tmp ending. For any other extension that file is deleted and the four characters ".tmp"
// are swapped, so hlx1A2.tmp becomes hlx1A2.dll.
std::wstring TemporaryPath(const wchar_t* extension) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    wchar_t name[MAX_PATH];
    GetTempFileNameW(folder, L"hlx", 0, name);
    std::wstring path(name);
    if (wcscmp(extension, L".tmp") != 0) {
        DeleteFileW(name);
        path = path.substr(0, path.size() - 4) + extension;
    }
    return path;
}

// Inheritable so that CreateProcessW with inheritance on passes the handle to the child. Writing
// creates or truncates the file; reading requires that the file already exists.
HANDLE OpenInheritable(const std::wstring& path, bool write) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inherit, write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Reads 64 KiB chunks until ReadFile fails or reports zero bytes at end of file. A file that
// cannot be opened gives an empty string.
std::string ReadAll(const std::wstring& path) {
    std::string bytes;
    HANDLE file = OpenInheritable(path, false);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    char chunk[65536];
    DWORD n = 0;
    while (ReadFile(file, chunk, sizeof chunk, &n, nullptr) && n > 0) bytes.append(chunk, n);
    CloseHandle(file);
    return bytes;
}

// The file is created even when the content is empty, so the child always gets a standard input to
// open.
void WriteAll(const std::wstring& path, const std::string& bytes) {
    HANDLE file = OpenInheritable(path, true);
    DWORD n = 0;
    if (!bytes.empty()) WriteFile(file, bytes.data(), DWORD(bytes.size()), &n, nullptr);
    CloseHandle(file);
}

// Quotes one argument so that the C runtime's parser gives it back unchanged.
std::wstring Quoted(const std::wstring& argument) {
    // Plain arguments pass through as they are. An empty argument must become "" or the parser
    // would drop it.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, plus one more to escape the quote: x\" becomes
        // x\\\". Anywhere else they stay literal.
        if (c == L'"') quoted.append(backslashes * 2 + 1, L'\\');
        else quoted.append(backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

}  // namespace

// The directory is everything before the last slash or backslash of the executable's path.
std::wstring BinDirectory() {
    wchar_t path[MAX_PATH * 4];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    std::wstring text(path, n);
    return text.substr(0, text.find_last_of(L"\\/"));
}

// Two passes: the first call measures the length and the second converts. Empty input returns
// early because a zero-length call gives 0.
std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return L"";
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring text(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), &text[0], n);
    return text;
}

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return "";
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), &bytes[0], n, nullptr, nullptr);
    return bytes;
}

TemporaryFile::TemporaryFile(const std::string& content, const wchar_t* extension) : path(TemporaryPath(extension)) {
    WriteAll(path, content);
}

TemporaryFile::~TemporaryFile() { DeleteFileW(path.c_str()); }

// The input file is filled before the child starts. The parent closes its handle copies only after
// the child has ended, and reads the output only when the process could be created.
ProcessResult Run(const std::wstring& program, const std::vector<std::wstring>& arguments, const std::string& input) {
    TemporaryFile in(input);
    TemporaryFile out("");
    TemporaryFile err("");
    ProcessResult result;
    std::wstring commandLine = Quoted(program);
    for (const std::wstring& a : arguments) commandLine += L" " + Quoted(a);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = OpenInheritable(in.path, false);
    startup.hStdOutput = OpenInheritable(out.path, true);
    startup.hStdError = OpenInheritable(err.path, true);
    PROCESS_INFORMATION process{};
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(0);
    // program is passed as the application name, so no search path is used. TRUE lets the three
    // standard handles reach the child.
    if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                       &process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &result.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    } else {
        result.exitCode = 0xFFFFFFFFu;
        result.error = "CreateProcessW failed";
    }
    CloseHandle(startup.hStdInput);
    CloseHandle(startup.hStdOutput);
    CloseHandle(startup.hStdError);
    if (result.exitCode != 0xFFFFFFFFu) {
        result.output = ReadAll(out.path);
        result.error = ReadAll(err.path);
    }
    return result;
}

// No handles are inherited, and the thread handle is closed at once. The process handle belongs to
// the caller until Wait closes it.
void* Start(const std::wstring& program, const std::vector<std::wstring>& arguments) {
    std::wstring commandLine = Quoted(program);
    for (const std::wstring& a : arguments) commandLine += L" " + Quoted(a);
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return nullptr;
    }
    CloseHandle(process.hThread);
    return process.hProcess;
}

// On timeout the handle stays open, so the caller can wait again; the help test waits 300 ms and
// then 10000 ms.
unsigned long Wait(void* process, unsigned long milliseconds) {
    if (WaitForSingleObject(process, milliseconds) != WAIT_OBJECT_0) return 0xFFFFFFFFu;
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return code;
}

ProcessResult RunHost(const std::vector<std::wstring>& arguments, const std::string& input) {
    return Run(BinDirectory() + L"\\tchost.exe", arguments, input);
}

}  // namespace e2e
