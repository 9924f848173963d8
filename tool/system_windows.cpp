// The tool's system layer on Windows: UTF-16 arguments (wmain); UTF-16 to a
// console and UTF-8 to a file or pipe, since WriteConsoleW fails on a redirected
// handle; input files as UTF-8, a console's typing read as UTF-16.
#include <windows.h>

#include "calendar/calendar.h"
#include "horalux/utf8.h"
#include "tool/system.h"

namespace horalux::tool::system {
namespace {

HANDLE Handle(Stream stream) { return GetStdHandle(stream == Stream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE); }

// GetConsoleMode succeeds only on a console handle and fails on a file or pipe, so a redirected
// stream is not a console; null and INVALID_HANDLE_VALUE, which GetStdHandle gives when the stream
// is missing or fails, are turned away first.
bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

std::u16string LastErrorText() {
    // The code is read before any other call can overwrite it.
    const DWORD code = GetLastError();
    wchar_t message[512] = {};
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, message,
                             512, nullptr);
    // Trailing line ends, spaces and periods are cut so the system's message can sit inside a
    // sentence of the tool.
    while (n > 0 && (message[n - 1] == L'\r' || message[n - 1] == L'\n' || message[n - 1] == L' ' ||
                     message[n - 1] == L'.')) {
        message[--n] = 0;
    }
    // With no message for the code, the digits are built by prepending each remainder: code 1234
    // grows 4, 34, 234, 1234; the do-while writes "0" for code 0.
    if (n == 0) return u"error " + [code] {
        std::u16string digits;
        DWORD v = code;
        do {
            digits.insert(digits.begin(), char16_t(u'0' + v % 10));
            v /= 10;
        } while (v != 0);
        return digits;
    }();
    return std::u16string(reinterpret_cast<const char16_t*>(message), n);
}

bool WriteAll(HANDLE handle, const char* bytes, size_t count, std::u16string& error) {
    while (count > 0) {
        DWORD written = 0;
        // A write may take fewer bytes than asked, so the loop moves past what was taken; a write
        // of zero bytes counts as a failure so the loop cannot spin.
        if (!WriteFile(handle, bytes, DWORD(count), &written, nullptr) || written == 0) {
            error = LastErrorText();
            return false;
        }
        bytes += written;
        count -= written;
    }
    return true;
}

}  // namespace

const char16_t* LineEnd() { return u"\r\n"; }

bool IsTerminal(Stream stream) { return IsConsole(Handle(stream)); }

const char16_t* HelpSwitch() { return u"/?"; }

bool Write(Stream stream, const char16_t* units, size_t count, std::u16string& error) {
    const HANDLE handle = Handle(stream);
    if (IsConsole(handle)) {
        while (count > 0) {
            DWORD written = 0;
            // A console takes the UTF-16 units themselves; the loop resumes after a partial write
            // as WriteAll does.
            if (!WriteConsoleW(handle, units, DWORD(count), &written, nullptr) || written == 0) {
                error = LastErrorText();
                return false;
            }
            units += written;
            count -= written;
        }
        return true;
    }
    return WriteUtf8Slices(units, count,
                           [&](const char* bytes, size_t n) { return WriteAll(handle, bytes, n, error); });
}

bool OpenInput(const Argument& path, Input& input, std::u16string& error) {
    input.standardInput = path.text == u"-";
    // Standard input is used as it is for "-"; CloseInput leaves it open for the same reason.
    HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
    if (!input.standardInput) {
        // FILE_SHARE_WRITE lets another process keep writing the file while it is read; the name
        // is passed as UTF-16 exactly as given.
        handle = CreateFileW(reinterpret_cast<const wchar_t*>(path.text.c_str()), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            error = LastErrorText();
            return false;
        }
    }
    input.handle = reinterpret_cast<intptr_t>(handle);
    input.terminal = IsConsole(handle);
    return true;
}

long ReadInput(Input& input, char* bytes, size_t capacity, std::u16string& error) {
    const HANDLE handle = reinterpret_cast<HANDLE>(input.handle);
    if (input.terminal) {
        // A console's typing comes as UTF-16, a line at a time, handed on as UTF-8.
        wchar_t units[1024];
        // One UTF-16 unit becomes at most three UTF-8 bytes (a surrogate pair, two units, becomes
        // four), so asking for capacity / 3 units keeps the encoded text within `bytes`: capacity
        // 300 asks for 100 units, at most 300 bytes.
        const DWORD wanted = DWORD(capacity / 3 < 1024 ? capacity / 3 : 1024);
        DWORD read = 0;
        if (!ReadConsoleW(handle, units, wanted, &read, nullptr)) {
            error = LastErrorText();
            return -1;
        }
        // Ctrl+Z ends the typing.
        DWORD typed = 0;
        while (typed < read && units[typed] != 0x1A) ++typed;
        const char16_t* p = reinterpret_cast<const char16_t*>(units);
        return long(EncodeUtf8Text(p, p + typed, p + typed, bytes));
    }
    DWORD read = 0;
    if (!ReadFile(handle, bytes, DWORD(capacity), &read, nullptr)) {
        // A pipe whose writer has gone is the end of the input.
        if (GetLastError() == ERROR_BROKEN_PIPE) return 0;
        error = LastErrorText();
        return -1;
    }
    return long(read);
}

void CloseInput(Input& input) {
    if (!input.standardInput) CloseHandle(reinterpret_cast<HANDLE>(input.handle));
}

bool ReadModificationTime(const Argument& path, int64_t& seconds, uint32_t& nanosecond, std::u16string& error) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(reinterpret_cast<const wchar_t*>(path.text.c_str()), GetFileExInfoStandard, &data)) {
        error = LastErrorText();
        return false;
    }
    // A FILETIME counts 100 ns from 1 January 1601, the calendar's day 1.
    const uint64_t ticks = uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime;
    constexpr uint64_t TicksPerSecond = 10000000;
    // Seconds since 1601 less the whole days from day 1 to the Unix epoch, times the seconds in a
    // day.
    seconds = int64_t(ticks / TicksPerSecond) - int64_t(UnixEpochDayNumber - 1) * SecondsPerDay;
    // The remainder counts 100 ns ticks: a remainder of 2500000 gives 250000000 ns.
    nanosecond = uint32_t(ticks % TicksPerSecond) * 100;
    return true;
}

}  // namespace horalux::tool::system

int wmain(int argc, wchar_t** argv) {
    std::vector<horalux::tool::Argument> arguments;
    for (int i = 1; i < argc; ++i) {
        // wmain gets the arguments as UTF-16 already, so none holds stray bytes and each is valid.
        arguments.push_back({std::u16string(reinterpret_cast<const char16_t*>(argv[i])), true});
    }
    return horalux::tool::Run(arguments);
}
