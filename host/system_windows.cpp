// The Windows stand-in host, TakeCmd.dll: output to handles, the process
// environment, and plug-ins loaded as DLLs.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "host/host.h"

namespace takecmd {

namespace {

// This is the byte form WriteText uses for files and pipes; consoles ignore it.
Encoding encoding = Encoding::Utf8;

// This works because wchar_t is 16-bit UTF-16 on Windows. The pointer lives only as long as
// `text`.
const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

std::u16string LastErrorText() {
    // The code is read first, before any other call can replace it.
    const DWORD code = GetLastError();
    wchar_t message[512] = {};
    // FormatMessageW ends its text with a line break, which the loop below trims. If the call
    // fails, n is 0 and the zeroed buffer leaves only " (error N)".
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, message,
                             512, nullptr);
    while (n > 0 && (message[n - 1] == L'\r' || message[n - 1] == L'\n' || message[n - 1] == L' ')) message[--n] = 0;
    std::u16string text(reinterpret_cast<const char16_t*>(message));
    wchar_t number[16];
    swprintf(number, 16, L"%lu", static_cast<unsigned long>(code));
    return text + u" (error " + std::u16string(reinterpret_cast<const char16_t*>(number)) + u")";
}

std::u16string ModuleDirectory() {
    wchar_t path[MAX_PATH * 4] = {};
    // With nullptr this is the path of the process's executable, not of this DLL. A path without a
    // separator gives ".".
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    std::u16string text(reinterpret_cast<const char16_t*>(path), n);
    size_t slash = text.find_last_of(u"\\/");
    return slash == std::u16string::npos ? u"." : text.substr(0, slash);
}

}  // namespace

void SetEncoding(Encoding e) { encoding = e; }
void* StandardOutputHandle() { return GetStdHandle(STD_OUTPUT_HANDLE); }
void* StandardErrorHandle() { return GetStdHandle(STD_ERROR_HANDLE); }

// A console gets the text as it is; a file or pipe gets bytes in the chosen
// encoding, since WriteConsoleW fails on a redirected handle.
void WriteText(void* handle, const std::u16string& text) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || text.empty()) return;
    DWORD mode = 0;
    DWORD written = 0;
    if (GetConsoleMode(handle, &mode)) {
        WriteConsoleW(handle, Wide(text), DWORD(text.size()), &written, nullptr);
        return;
    }
    std::string bytes;
    if (encoding == Encoding::Utf16) {
        // Windows is little-endian, so the string's raw memory is already UTF-16LE.
        bytes.assign(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    } else {
        bytes = ToUtf8(text);
    }
    size_t done = 0;
    while (done < bytes.size()) {
        // A write that fails or writes nothing ends the loop instead of retrying forever.
        if (!WriteFile(handle, bytes.data() + done, DWORD(bytes.size() - done), &written, nullptr) || written == 0) break;
        done += written;
    }
}

std::u16string EnvironmentVariable(const std::u16string& name) {
    wchar_t value[8192];
    DWORD n = GetEnvironmentVariableW(Wide(name), value, 8192);
    // When the buffer is too small the call returns the size it needs, NUL included, so n >= 8192
    // means the value did not fit. That case, an unset variable and an empty one all give an empty
    // string.
    if (n == 0 || n >= 8192) return u"";
    return std::u16string(reinterpret_cast<const char16_t*>(value), n);
}

bool ReadFileBytes(const std::u16string& path, std::string& bytes) {
    HANDLE file = CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // End of file shows as a successful read of zero bytes, which ends the loop below.
    char chunk[65536];
    DWORD n = 0;
    bytes.clear();
    while (ReadFile(file, chunk, sizeof chunk, &n, nullptr) && n > 0) bytes.append(chunk, n);
    CloseHandle(file);
    return true;
}

bool ReadStandardInput(std::string& bytes) {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    char chunk[65536];
    DWORD n = 0;
    // A pipe whose writer has closed ends with ReadFile failing rather than returning zero. Either
    // way the loop stops with what was read.
    bytes.clear();
    while (ReadFile(input, chunk, sizeof chunk, &n, nullptr) && n > 0) bytes.append(chunk, n);
    return true;
}

std::u16string FullPath(const std::u16string& path) {
    wchar_t full[MAX_PATH * 4];
    DWORD n = GetFullPathNameW(Wide(path), MAX_PATH * 4, full, nullptr);
    // This uses the same size rule as GetEnvironmentVariableW, and a path that does not fit is
    // returned as given. The call works on the text alone and does not check that the path exists.
    if (n == 0 || n >= MAX_PATH * 4) return path;
    return std::u16string(reinterpret_cast<const char16_t*>(full), n);
}

bool LoadPluginLibrary(const std::u16string& path, PluginModule& module, std::u16string& error) {
    HMODULE library = LoadLibraryW(Wide(path));
    if (library == nullptr) {
        error = u"Cannot load \"" + path + u"\": " + LastErrorText();
        return false;
    }
    // GetPluginInfo is the only required export; the others below are null when missing. The cast
    // through void* turns FARPROC into the function type.
    auto getInfo = reinterpret_cast<void* (*)()>(reinterpret_cast<void*>(GetProcAddress(library, "GetPluginInfo")));
    if (getInfo == nullptr) {
        // module.library is not set on this path, so the library must be released here.
        FreeLibrary(library);
        error = u"\"" + path + u"\" is not a plug-in: it has no GetPluginInfo export";
        return false;
    }
    module.path = path;
    module.library = library;
    module.getPluginInfo = getInfo;
    module.initialize = reinterpret_cast<int (*)()>(reinterpret_cast<void*>(GetProcAddress(library, "InitializePlugin")));
    module.shutdown = reinterpret_cast<int (*)()>(reinterpret_cast<void*>(GetProcAddress(library, "ShutdownPlugin")));
    module.help = reinterpret_cast<int (*)(const char16_t*)>(reinterpret_cast<void*>(GetProcAddress(library, "Help")));
    return true;
}

void FreePluginLibrary(PluginModule& module) {
    if (module.library != nullptr) FreeLibrary(static_cast<HMODULE>(module.library));
    // Clearing the field makes a second call do nothing.
    module.library = nullptr;
}

VariableFunction FindPluginFunction(const PluginModule& module, const std::u16string& name) {
    // Plug-in functions are exports named "f_" plus the ASCII-lowercased name, so "Horalux" looks
    // up f_horalux.
    std::string exportName = "f_";
    for (char16_t c : name) {
        // A unit above ASCII cannot appear in the narrow export name, so such a name is never
        // found.
        if (c > 0x7F) return nullptr;
        exportName += char((c >= u'A' && c <= u'Z') ? c + 32 : c);
    }
    return reinterpret_cast<VariableFunction>(
        reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module.library), exportName.c_str())));
}

std::vector<std::u16string> DefaultPluginPaths() {
    std::vector<std::u16string> paths;
    // Plug-ins are the DLLs in a plugins folder beside the executable. A missing folder or no
    // match gives an empty list.
    const std::u16string folder = ModuleDirectory() + u"\\plugins\\";
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(Wide(folder + u"*.dll"), &found);
    if (search == INVALID_HANDLE_VALUE) return paths;
    do {
        paths.push_back(folder + reinterpret_cast<const char16_t*>(found.cFileName));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    // Sorting by UTF-16 code units makes the load order independent of the order FindNextFileW
    // returns names.
    std::sort(paths.begin(), paths.end());
    return paths;
}

}  // namespace takecmd

// The entry of the launcher program, exported beside the services.
extern "C" int TakeCmdMain(int argc, wchar_t** argv) {
    std::vector<std::u16string> arguments;
    // argv[0] is skipped, and wchar_t text is already UTF-16, so it is taken as is.
    for (int i = 1; i < argc; ++i) arguments.push_back(reinterpret_cast<const char16_t*>(argv[i]));
    return takecmd::HostMain(arguments);
}
