// The services the plug-in imports from the host's library TakeCmd.dll, by name.
// In the DLL they are the host's own exports; in a native build whatever links the
// core provides them (the native stand-in host, or a test fixture that captures
// what is written). Text is UTF-16 throughout; the formats use "%s" for a wide
// string and "%u", "%02u" and "%d" for 32-bit numbers.
#pragma once

#if defined(_WIN32)
#define HORALUX_HOST_IMPORT __declspec(dllimport)
#else
#define HORALUX_HOST_IMPORT
#endif

extern "C" {

// Writes formatted text to the host's standard output.
HORALUX_HOST_IMPORT int Printf(const char16_t* format, ...);

// Writes formatted text to `handle`, with nothing added.
HORALUX_HOST_IMPORT int Qprintf(void* handle, const char16_t* format, ...);

// Expands the variable references in `buffer` in place; `flag` is always 1.
HORALUX_HOST_IMPORT int ExpandVariables(char16_t* buffer, int flag);

}
