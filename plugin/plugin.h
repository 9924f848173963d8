// The exports by which the host learns what the plug-in offers, starts and stops it,
// asks it for help and calls its variable function. The host finds them by these
// plain names.
#pragma once

#include <cstddef>
#include <cstdint>

namespace horalux {

// The information record shared with the host: 80 bytes, fixed x64 layout.
struct PluginInfo {
    const char16_t* name;
    const char16_t* author;
    const char16_t* email;
    const char16_t* webPage;
    const char16_t* description;
    const char16_t* functions;
    int32_t major;
    int32_t minor;
    int32_t build;
    int32_t alignment;  // never written by the plug-in
    void* hostData1;    // never written by the plug-in
    void* hostData2;    // never written by the plug-in
};

static_assert(sizeof(void*) != 8 || sizeof(PluginInfo) == 80, "the information record is 80 bytes");
static_assert(sizeof(void*) != 8 || offsetof(PluginInfo, author) == 8, "record layout");
static_assert(sizeof(void*) != 8 || offsetof(PluginInfo, email) == 16, "record layout");
static_assert(sizeof(void*) != 8 || offsetof(PluginInfo, webPage) == 24, "record layout");
static_assert(sizeof(void*) != 8 || offsetof(PluginInfo, description) == 32, "record layout");
static_assert(sizeof(void*) != 8 || offsetof(PluginInfo, functions) == 40, "record layout");
static_assert(offsetof(PluginInfo, major) == 6 * sizeof(void*), "record layout");
static_assert(sizeof(void*) != 8 || offsetof(PluginInfo, minor) == 52, "record layout");
static_assert(sizeof(void*) != 8 || offsetof(PluginInfo, build) == 56, "record layout");
static_assert(sizeof(void*) != 8 || offsetof(PluginInfo, alignment) == 60, "record layout");
static_assert(sizeof(void*) != 8 || offsetof(PluginInfo, hostData1) == 64, "record layout");
static_assert(sizeof(void*) != 8 || offsetof(PluginInfo, hostData2) == 72, "record layout");

// The help text of @HORALUX, 31 lines.
extern const char16_t HelpText[];

}  // namespace horalux

extern "C" {
horalux::PluginInfo* GetPluginInfo();
int InitializePlugin();
int ShutdownPlugin();
int Help(const char16_t* name);
int f_horalux(char16_t* buffer);
}
