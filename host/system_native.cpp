// The native stand-in host: output to file descriptors, the process environment,
// and the plug-in linked into the program in place of a DLL.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "host/host.h"

#include "plugin/plugin.h"

namespace takecmd {

namespace {

// This is the byte form WriteText produces, and SetEncoding changes it for every later write.
Encoding encoding = Encoding::Utf8;
// LoadPluginLibrary accepts only this exact name, and DefaultPluginPaths offers nothing else.
constexpr char16_t BuiltInPlugin[] = u"Horalux (built in)";

}  // namespace

void SetEncoding(Encoding e) { encoding = e; }
// Handles here are file descriptors cast to pointers: 1 for standard output and 2 for standard
// error. WriteText casts them back.
void* StandardOutputHandle() { return reinterpret_cast<void*>(intptr_t(1)); }
void* StandardErrorHandle() { return reinterpret_cast<void*>(intptr_t(2)); }

void WriteText(void* handle, const std::u16string& text) {
    std::string bytes;
    // UTF-16 is written little-endian, low byte first: u'A' (0x0041) becomes the bytes 0x41, 0x00.
    if (encoding == Encoding::Utf16) {
        for (char16_t c : text) {
            bytes += char(c & 0xFF);
            bytes += char(c >> 8);
        }
    } else {
        bytes = ToUtf8(text);
    }
    const int fd = int(reinterpret_cast<intptr_t>(handle));
    // Flushing C stdio first makes text already buffered on stdout reach the descriptor before
    // these bytes, which keeps the output in order.
    std::fflush(stdout);
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        // A failed or zero-byte write ends the loop, and a partial write is resumed from done.
        if (n <= 0) break;
        done += size_t(n);
    }
}

std::u16string EnvironmentVariable(const std::u16string& name) {
    // An unset variable and one set to empty both give an empty string.
    const char* value = getenv(ToUtf8(name).c_str());
    return value != nullptr ? FromUtf8(value) : u"";
}

bool ReadFileBytes(const std::u16string& path, std::string& bytes) {
    std::ifstream in(ToUtf8(path), std::ios::binary);
    if (!in) return false;
    std::ostringstream content;
    content << in.rdbuf();
    bytes = content.str();
    return true;
}

bool ReadStandardInput(std::string& bytes) {
    bytes.assign(std::istreambuf_iterator<char>(std::cin.rdbuf()), std::istreambuf_iterator<char>());
    return true;
}

std::u16string FullPath(const std::u16string& path) {
    char* resolved = realpath(ToUtf8(path).c_str(), nullptr);
    // realpath fails for a path that does not exist, and the path is then returned unchanged. On
    // success it allocates the result, which is freed below.
    if (resolved == nullptr) return path;
    std::u16string full = FromUtf8(resolved);
    free(resolved);
    return full;
}

bool LoadPluginLibrary(const std::u16string& path, PluginModule& module, std::u16string& error) {
    if (path != BuiltInPlugin) {
        error = u"Cannot load \"" + path + u"\": the native host has its plug-in built in; plug-in files are Windows DLLs";
        return false;
    }
    module.path = path;
    module.getPluginInfo = []() -> void* { return GetPluginInfo(); };
    module.initialize = &InitializePlugin;
    module.shutdown = &ShutdownPlugin;
    module.help = &Help;
    return true;
}

// Nothing was loaded, so there is nothing to release.
void FreePluginLibrary(PluginModule&) {}

VariableFunction FindPluginFunction(const PluginModule&, const std::u16string& name) {
    std::u16string lower;
    // The lowercasing is ASCII-only, so "HORALUX" and "Horalux" both find f_horalux, and any other
    // name gives nullptr.
    for (char16_t c : name) lower += (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    return lower == u"horalux" ? &f_horalux : nullptr;
}

std::vector<std::u16string> DefaultPluginPaths() { return {BuiltInPlugin}; }

}  // namespace takecmd

int main(int argc, char** argv) {
    std::vector<std::u16string> arguments;
    // argv[0] is skipped, and the rest are read as UTF-8.
    for (int i = 1; i < argc; ++i) arguments.push_back(takecmd::FromUtf8(argv[i]));
    return takecmd::HostMain(arguments);
}
