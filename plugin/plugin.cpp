// The information record, the load message and the help box.
#include "plugin/plugin.h"

#include "horalux/platform.h"
#include "horalux/text.h"
#include "horalux/types.h"
#include "horalux/version.h"
#include "plugin/host.h"

namespace horalux {

namespace {

constexpr char16_t PluginName[] = u"" HORALUX_NAME;
constexpr char16_t FunctionList[] = u"@horalux";

// The record lives for the life of the library in writable, zero-filled storage:
// the host may write the two pointer-size fields at its end, which the plug-in
// never touches.
PluginInfo pluginInfo;

// One row per function: the name in a slot of 10 units, and its help text.
struct HelpRow {
    char16_t name[10];
    const char16_t* text;
};

const HelpRow HelpTable[] = {{u"@horalux", HelpText}};

// ASCII-only case-insensitive comparison of two NUL-terminated texts.
bool EqualIgnoringAsciiCase(const char16_t* a, const char16_t* b) {
    for (; AsciiLower(*a) == AsciiLower(*b); ++a, ++b) {
        if (*a == 0) return true;
    }
    return false;
}

}  // namespace

const char16_t HelpText[] =
    u"@HORALUX[datetime,format] \r\n"
    u"\n"
    u"Writes a date and time using a format string.\n"
    u"\n"
    u"datetime\t\tin ISO format, YYYY-MM-DD hh:mm:ss  \n"
    u"format\t\tstring with format specifiers:\n"
    u"\n"
    u"%a\tday of the week name, abbreviated (local)\n"
    u"%A\tday of the week name (local)\n"
    u"%b\tmonth name, abbreviated (local)\n"
    u"%B\tmonth name (local)\n"
    u"%c\tdate and time (local)\n"
    u"%#c\tdate and time, long format (local)\n"
    u"%d\tday of the month (integer)\n"
    u"%D\tdate in MM/DD/YY format\n"
    u"%G\tISO 8601 week-numbering year\n"
    u"%H\thour (24H format)\n"
    u"%I\thour (12H format)\n"
    u"%m\tmonth (integer)\n"
    u"%p\tAM or PM string (local)\n"
    u"%M\tminute (integer)\n"
    u"%S\tsecond (integer)\n"
    u"%T\ttime in HH:MM:SS format\n"
    u"%u\tISO 8601 day of the week, 1: Monday \u2014 7: Sunday\n"
    u"%V\tISO 8601 week number\n"
    u"%w\tday of the week, 0: Sunday \u2014 6: Saturday\n"
    u"%y\tlast two digits of year\n"
    u"%Y\tyear\n"
    u"\n"
    u"Use * for the current date and time.  Case is significant in the\n"
    u"format string.  See the help for a full list of format specifiers.\n";

}  // namespace horalux

using namespace horalux;

extern "C" PluginInfo* GetPluginInfo() {
    pluginInfo.name = PluginName;
    pluginInfo.author = u"" HORALUX_AUTHOR;
    pluginInfo.email = u"" HORALUX_EMAIL;
    pluginInfo.webPage = u"" HORALUX_WEB_PAGE;
    pluginInfo.description = u"" HORALUX_NAME " plugin";
    pluginInfo.functions = FunctionList;
    pluginInfo.major = HORALUX_VERSION_MAJOR;
    pluginInfo.minor = HORALUX_VERSION_MINOR;
    pluginInfo.build = HORALUX_VERSION_BUILD;
    return &pluginInfo;
}

// The load message is written only when "%[_transient]%[_pipe]%[noloadmsg]" expands
// to exactly "00": not transient, not in a pipe, and no noloadmsg. The expansion
// buffer has the host's full line length, since the host's expansion takes no
// capacity and noloadmsg may hold any text.
extern "C" int InitializePlugin() {
    char16_t buffer[ExpansionCapacity] = u"%[_transient]%[_pipe]%[noloadmsg]";
    ExpandVariables(buffer, 1);
    if (buffer[0] == u'0' && buffer[1] == u'0' && buffer[2] == 0) {
        Printf(u"%s v%u.%u.%u loaded.\r\n", PluginName, unsigned(HORALUX_VERSION_MAJOR),
               unsigned(HORALUX_VERSION_MINOR), unsigned(HORALUX_VERSION_BUILD));
    }
    return 0;
}

extern "C" int ShutdownPlugin() { return 0; }

extern "C" int Help(const char16_t* name) {
    if (name == nullptr) return 0;
    for (const HelpRow& row : HelpTable) {
        if (EqualIgnoringAsciiCase(name, row.name)) {
            char16_t caption[CaptionCapacity] = {};
            size_t n = CopyBounded(caption, PluginName);
            CopyBounded(caption + n, CaptionCapacity - n, u" Plugin Help");
            platform::ShowHelpBox(row.text, caption);
            return 1;
        }
    }
    return 0;
}
