// The plug-in frame end to end: the real Horalux.dll in the stand-in host, under
// Wine, with exact bytes on standard output and standard error.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/windows/process.h"

namespace {

using e2e::RunHost;

// Ends in CR LF, while the host's own echo writes "hello\n" with LF alone.
constexpr char LoadMessage[] = "Horalux v0.90.21 loaded.\r\n";

// Each case pairs --set options with whether the load message appears. It appears only with no
// settings, or with _transient and _pipe both exactly "0". Any noloadmsg value, even "0" or a
// single space, hides it, and so does "_transient=00".
TEST(HostLoad, LoadMessageFollowsTheHostVariables) {
    struct Case {
        std::vector<std::wstring> options;
        bool shown;
    };
    const Case cases[] = {
        {{}, true},
        {{L"--set", L"_transient=0", L"--set", L"_pipe=0"}, true},
        {{L"--set", L"noloadmsg=1"}, false},
        {{L"--set", L"noloadmsg=0"}, false},
        {{L"--set", L"noloadmsg= "}, false},
        {{L"--set", L"_transient=1"}, false},
        {{L"--set", L"_pipe=1"}, false},
        {{L"--set", L"_transient=00"}, false},
    };
    for (const Case& c : cases) {
        std::string trace;
        // Joins the options with spaces so that a failure names its case; the default case traces
        // an empty string.
        for (const std::wstring& o : c.options) trace += e2e::Utf8(o) + " ";
        SCOPED_TRACE(trace);
        // No command on the command line: the host reads its commands from standard
        // input, so it is not transient.
        e2e::ProcessResult r = RunHost(c.options, "");
        EXPECT_EQ(r.exitCode, 0u);
        EXPECT_EQ(r.output, c.shown ? LoadMessage : "");
        EXPECT_EQ(r.error, "");
    }
}

// With a command on the command line the host is transient, so standard output holds nothing but
// the echo.
TEST(HostLoad, TransientHostWritesNoLoadMessage) {
    e2e::ProcessResult r = RunHost({L"echo", L"hello"});
    EXPECT_EQ(r.output, "hello\n");
}

// Each record field is listed with its byte offset. The six text fields step by 8 (0 to 40), then
// major, minor, build and alignment step by 4 (48 to 60), then the two host data fields step by 8
// (64, 72).
TEST(HostLoad, InfoShowsTheRecordAtItsOffsets) {
    e2e::ProcessResult r = RunHost({}, "info\n");
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_EQ(r.output, std::string(LoadMessage) +
                            "Horalux.dll\n"
                            "   0  name         Horalux\n"
                            "   8  author       The Horalux developers\n"
                            "  16  email        horalux@users.noreply.example.org\n"
                            "  24  web page     https://horalux.example.org/\n"
                            "  32  description  Horalux plugin\n"
                            "  40  functions    @horalux\n"
                            "  48  major        0\n"
                            "  52  minor        90\n"
                            "  56  build        21\n"
                            "  60  alignment    0\n"
                            "  64  host data    0x0000000000000000\n"
                            "  72  host data    0x0000000000000000\n");
    EXPECT_EQ(r.error, "");
}

// Three refusals, each with exit code 3: a DLL without the export, a path that does not exist, and
// a text file named .dll.
TEST(HostLoad, AFileThatIsNotAPluginIsRefused) {
    const std::wstring notPlugin = e2e::BinDirectory() + L"\\TakeCmd.dll";
    e2e::ProcessResult r = RunHost({L"--only", L"--plugin", notPlugin, L"info"});
    EXPECT_EQ(r.exitCode, 3u);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.error, "TakeCmd: \"" + e2e::Utf8(notPlugin) + "\" is not a plug-in: it has no GetPluginInfo export\n");

    e2e::ProcessResult missing = RunHost({L"--plugin", L"no-such-plugin.dll", L"info"});
    EXPECT_EQ(missing.exitCode, 3u);
    EXPECT_EQ(missing.output, "");
    // rfind at position 0 returns 0 only when the error begins with the prefix, so the rest of the
    // line is not compared.
    EXPECT_EQ(missing.error.rfind("TakeCmd: Cannot load \"no-such-plugin.dll\": ", 0), 0u) << missing.error;

    e2e::TemporaryFile text("not a library", L".dll");
    e2e::ProcessResult garbage = RunHost({L"--plugin", text.path, L"info"});
    EXPECT_EQ(garbage.exitCode, 3u);
    EXPECT_EQ(garbage.error.rfind("TakeCmd: Cannot load \"" + e2e::Utf8(text.path) + "\": ", 0), 0u) << garbage.error;
}

TEST(HostHelp, NamesThatAreNotOursShowNothing) {
    // None of these is an exact match: one lacks the @, one is longer, one is a different
    // function.
    for (const wchar_t* name : {L"horalux", L"@horaluxx", L"@date"}) {
        SCOPED_TRACE(e2e::Utf8(name));
        e2e::ProcessResult r = RunHost({L"help", name});
        EXPECT_EQ(r.exitCode, 1u);
        EXPECT_EQ(r.output, "");
        EXPECT_EQ(r.error, "TakeCmd: No help for \"" + e2e::Utf8(name) + "\"\n");
    }
}

TEST(HostErrors, ThePrefixOutsideABatchFileNamesThePlugin) {
    // Month 13 fails. Outside a batch file the message carries only the plug-in prefix and ends in
    // CR LF.
    e2e::ProcessResult r = RunHost({L"echo", L"%@horalux[2024-13-01,%%Y]"});
    EXPECT_EQ(r.exitCode, 1u);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.error, "Horalux plugin: Month must be 1 - 12: 13\r\n");
}

// Inside a batch file the prefix carries the host's "%_batchname [%_batchline]  ",
// written as text: a '%' in the file's name stays as it is.
TEST(HostErrors, ThePrefixInsideABatchFileNamesTheFileAndLine) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    // The second name holds % sequences, which must appear literally in the prefix.
    for (const wchar_t* name : {L"horalux-prefix.btm", L"horalux 100%d %s.btm"}) {
        SCOPED_TRACE(e2e::Utf8(name));
        const std::wstring path = std::wstring(folder) + name;
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        const char content[] = "echo first\r\necho %@horalux[2024-02-30,%%d]\r\n";
        DWORD written = 0;
        WriteFile(file, content, sizeof content - 1, &written, nullptr);
        CloseHandle(file);
        wchar_t full[MAX_PATH];
        // The expected prefix uses the full path.
        GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);

        e2e::ProcessResult r = RunHost({path});
        // Deleted before the checks, so a failed expectation does not leave the file behind.
        DeleteFileW(path.c_str());
        EXPECT_EQ(r.exitCode, 1u);
        EXPECT_EQ(r.output, "first\n");
        EXPECT_EQ(r.error, "Horalux plugin: " + e2e::Utf8(full) + " [2]  Day must be 1 - 29: 30\r\n");
    }
}

}  // namespace
