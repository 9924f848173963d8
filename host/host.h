// The stand-in for the Take Command host: it loads plug-ins, keeps variables,
// expands variable references and variable functions in command lines, runs
// commands and batch files, and provides the services that plug-ins import from
// TakeCmd.dll. It exists to build, test and use plug-ins without Take Command.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace takecmd {

// ---- Output -------------------------------------------------------------------

enum class Encoding { Utf8, Utf16 };

void SetEncoding(Encoding encoding);
void* StandardOutputHandle();
void* StandardErrorHandle();
// Writes `text` to `handle` in the chosen encoding.
void WriteText(void* handle, const std::u16string& text);

// ---- Variables ----------------------------------------------------------------

// Sets (or, with an empty value, removes) a variable; names ignore ASCII case.
void SetVariable(const std::u16string& name, const std::u16string& value);
// The value of a variable: a set variable, else an internal one (_batch,
// _batchname, _batchline, _transient, _pipe), else the environment's; empty when
// none has the name.
std::u16string VariableValue(const std::u16string& name);

// Expands %NAME, %[NAME], %% and %@NAME[arguments] in `text`. A variable function
// that fails makes `failed` true; the expansion is cut at `capacity` - 1 units.
std::u16string Expand(const std::u16string& text, bool& failed, size_t capacity);

// ---- Plug-ins -----------------------------------------------------------------

using VariableFunction = int (*)(char16_t* buffer);

struct PluginModule {
    std::u16string path;
    void* library = nullptr;
    void* (*getPluginInfo)() = nullptr;
    int (*initialize)() = nullptr;
    int (*shutdown)() = nullptr;
    int (*help)(const char16_t* name) = nullptr;
};

// Loads the library and finds its exports; false with a message when it is missing
// or is not a plug-in (no GetPluginInfo).
bool LoadPluginLibrary(const std::u16string& path, PluginModule& module, std::u16string& error);
void FreePluginLibrary(PluginModule& module);
// The export "f_" + lower-case name of a variable function, or nullptr.
VariableFunction FindPluginFunction(const PluginModule& module, const std::u16string& name);
// The plug-ins loaded when none is named: every DLL in the plugins folder beside
// the host (the linked-in plug-in in the native build).
std::vector<std::u16string> DefaultPluginPaths();
std::u16string FullPath(const std::u16string& path);

// The value of an environment variable of the process, or empty.
std::u16string EnvironmentVariable(const std::u16string& name);

// Reads a whole file or standard input as bytes; false when it cannot be read.
bool ReadFileBytes(const std::u16string& path, std::string& bytes);
bool ReadStandardInput(std::string& bytes);

// ---- Entry --------------------------------------------------------------------

// Runs the host with its arguments (without the program name); returns the exit code.
int HostMain(const std::vector<std::u16string>& arguments);

std::u16string FromUtf8(const std::string& bytes);
std::string ToUtf8(const std::u16string& text);

}  // namespace takecmd
