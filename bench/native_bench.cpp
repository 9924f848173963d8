// Native benchmarks: the format engine alone and the whole call of @HORALUX, on the
// C library's platform and on the deterministic test platform, beside glibc's
// strftime and wcsftime for the same fields.
//
//   horalux_bench [Google Benchmark flags]  times every case (ns per call)
//   horalux_bench --count=N                 runs every case N times with callgrind
//                                           client requests: under
//                                           valgrind --tool=callgrind, each case
//                                           becomes one dump (see bench/callgrind.py)
#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <string>
#include <vector>

#include "bench/cases.h"
#include "format/engine.h"
#include "horalux/types.h"
#include "platform/test_platform.h"
#include "plugin/plugin.h"

// The host's services; a call that succeeds never uses them.
extern "C" {
int Printf(const char16_t*, ...) { return 0; }
int Qprintf(void*, const char16_t*, ...) { return 0; }
int ExpandVariables(char16_t*, int) { return 0; }
}

namespace {

using horalux::bench::BenchFormat;
using horalux::bench::Formats;

enum class Kind { Strftime, Wcsftime, Engine, Call };

struct Case {
    std::string name;
    Kind kind;
    bool testPlatform;
    const BenchFormat* format;
};

// What one case works on: the value, the argument text and the output buffers.
struct Work {
    horalux::DateTimeValue value;
    std::tm tm;
    std::u16string argument;  // "moment,format" for the whole call
    char16_t buffer[horalux::ResultCapacity];
    char narrow[1024];
    wchar_t wide[1024];
};

horalux::platform::TestPlatform testPlatform;

void Prepare(const Case& c, Work& w) {
    w.value = horalux::DateTimeValue{2024, 3, 2, 5, 13, 5, 9, 250};
    w.tm = horalux::bench::BenchTm();
    w.argument = std::u16string(u"" HORALUX_BENCH_MOMENT ",") + c.format->horalux;
    horalux::platform::InstallTestPlatform(c.testPlatform ? &testPlatform : nullptr);
}

// The host hands the argument text in its buffer, which the call overwrites with
// the result: every call starts from a fresh copy.
inline void Refill(const Case& c, Work& w) {
    if (c.kind == Kind::Call) std::memcpy(w.buffer, w.argument.c_str(), (w.argument.size() + 1) * sizeof(char16_t));
}

// One measured call. Kept out of line so that callgrind sees every instruction of
// the call below this function and nothing else (bench/callgrind.py sums the
// calls made from here).
__attribute__((noinline)) long Invoke(const Case& c, Work& w) {
    switch (c.kind) {
        case Kind::Strftime: return long(std::strftime(w.narrow, sizeof w.narrow, c.format->narrow, &w.tm));
        case Kind::Wcsftime:
            return long(std::wcsftime(w.wide, sizeof w.wide / sizeof w.wide[0], c.format->wide, &w.tm));
        case Kind::Engine: return long(horalux::FormatDateTime(w.buffer, c.format->horalux, w.value, 0, horalux::EscapedPercent::Twice));
        case Kind::Call: return long(f_horalux(w.buffer));
    }
    return 0;
}

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (const BenchFormat& f : Formats) {
        const std::string name = f.name;
        if (f.narrow != nullptr) {
            cases.push_back({"strftime/" + name, Kind::Strftime, false, &f});
            cases.push_back({"wcsftime/" + name, Kind::Wcsftime, false, &f});
        }
        cases.push_back({"engine/test/" + name, Kind::Engine, true, &f});
        cases.push_back({"engine/native/" + name, Kind::Engine, false, &f});
        cases.push_back({"call/test/" + name, Kind::Call, true, &f});
        cases.push_back({"call/native/" + name, Kind::Call, false, &f});
    }
    return cases;
}

void RunBenchmark(benchmark::State& state, const Case& c) {
    static Work w;
    Prepare(c, w);
    for (auto _ : state) {
        Refill(c, w);
        benchmark::DoNotOptimize(Invoke(c, w));
        benchmark::ClobberMemory();
    }
    horalux::platform::InstallTestPlatform(nullptr);
}

// Runs each case `count` times after a warm-up, between callgrind client requests
// that zero the counters and dump them under the case's name.
int CountInstructions(long count) {
    static Work w;
    for (const Case& c : AllCases()) {
        Prepare(c, w);
        for (int i = 0; i < 16; ++i) {
            Refill(c, w);
            Invoke(c, w);
        }
        CALLGRIND_ZERO_STATS;
        for (long i = 0; i < count; ++i) {
            Refill(c, w);
            Invoke(c, w);
        }
        CALLGRIND_DUMP_STATS_AT(c.name.c_str());
        horalux::platform::InstallTestPlatform(nullptr);
    }
    std::printf("%ld\n", count);
    return 0;
}

// The results that later runs compare: one line per format, from every case.
bool SameResults() {
    static Work w;
    bool same = true;
    for (const Case& c : AllCases()) {
        Prepare(c, w);
        Refill(c, w);
        Invoke(c, w);
        horalux::platform::InstallTestPlatform(nullptr);
        std::string text;
        if (c.kind == Kind::Strftime) {
            text = w.narrow;
        } else if (c.kind == Kind::Wcsftime) {
            for (const wchar_t* p = w.wide; *p != 0; ++p) text += char(*p < 0x80 ? *p : '?');
        } else {
            for (const char16_t* p = w.buffer; *p != 0; ++p) text += char(*p < 0x80 ? *p : '?');
        }
        std::fprintf(stderr, "%-24s %s\n", c.name.c_str(), text.c_str());
        if (c.kind == Kind::Wcsftime || c.kind == Kind::Strftime || c.format->narrow == nullptr) continue;
        char expected[1024];
        std::tm tm = horalux::bench::BenchTm();
        std::strftime(expected, sizeof expected, c.format->narrow, &tm);
        if (text != expected) {
            std::fprintf(stderr, "  differs from strftime: %s\n", expected);
            same = false;
        }
    }
    return same;
}

}  // namespace

int main(int argc, char** argv) {
    // The user's locale for the C library and for the native platform alike;
    // bench/run sets C.UTF-8.
    std::setlocale(LC_ALL, "");
    testPlatform = horalux::platform::DefaultTestPlatform();

    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--count=", 8) == 0) return CountInstructions(std::strtol(argv[i] + 8, nullptr, 10));
        if (std::strcmp(argv[i], "--check") == 0) return SameResults() ? 0 : 1;
    }
    for (const Case& c : AllCases()) {
        benchmark::RegisterBenchmark(c.name.c_str(), [c](benchmark::State& state) { RunBenchmark(state, c); });
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
