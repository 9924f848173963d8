// Native benchmarks: the format engine alone and the whole call of @HORALUX, on the
// C library's platform and on the deterministic test platform, beside glibc's
// strftime and wcsftime for the same fields; and the core's part of the tool's
// reading, a line read and written again.
//
//   horalux_bench [Google Benchmark flags]  times every case (ns per call)
//   horalux_bench --count=N                 runs every case N times with callgrind
//                                           client requests: under
//                                           valgrind --tool=callgrind, each case
//                                           becomes one dump (see bench/callgrind.py)
//   horalux_bench --read-case=NAME --read-lines=FILE --read-format=FORMAT
//                 [--read-input=INPUT] [--read-results=OUT] [Google Benchmark flags]
//                                           the one case read/NAME instead: each
//                                           line of FILE read as `horalux -f -
//                                           [-i INPUT] FORMAT` reads it (ns per
//                                           line, the lines in turn); with
//                                           --read-results, every line's result
//                                           written to OUT instead, one a line,
//                                           for bench/reading.py to check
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
#include "calendar/calendar.h"
#include "calendar/parser.h"
#include "format/engine.h"
#include "format/reader.h"
#include "horalux.h"
#include "horalux/types.h"
#include "platform/named_zone.h"
#include "platform/test_platform.h"
#include "platform/zone.h"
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

// Instant: the core writing an instant as the local time it is, as the tool and
// the library do (the zone in force found, then the engine); Library: the same
// through the C interface, UTF-8 in and out.
enum class Kind { Strftime, Wcsftime, Engine, Call, Instant, Library };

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
    int64_t seconds;  // the value as an instant, for Instant and Library
    std::string utf8Format;
};

// The process's zone (TZ) and locale, as a library context and as the core's
// records; made once.
horalux_context* LibraryContext() {
    static horalux_context* context = horalux_open(nullptr, nullptr, nullptr);
    return context;
}

const horalux::platform::NamedZone& ProcessZone() {
    static horalux::platform::NamedZone zone;
    static const horalux::platform::ZoneLoading loaded = horalux::platform::LoadNamedZone(nullptr, zone);
    (void)loaded;
    return zone;
}

// The core's part of writing an instant: its local time and zone, then the engine.
long WriteInstant(int64_t seconds, const char16_t* format, char16_t* result) {
    horalux::DateTimeValue local;
    horalux::platform::ZoneInForce zone;
    horalux::platform::FindLocalTimeAt(ProcessZone(), seconds, 250, local, zone);
    return long(horalux::FormatDateTime(result, format, local, 0,
                                        horalux::WritingRules{horalux::EscapedPercent::Once, &zone, nullptr}));
}

horalux::platform::TestPlatform testPlatform;

void Prepare(const Case& c, Work& w) {
    w.value = horalux::DateTimeValue{2024, 3, 2, 5, 13, 5, 9, 250};
    w.tm = horalux::bench::BenchTm();
    w.argument = std::u16string(u"" HORALUX_BENCH_MOMENT ",") + c.format->horalux;
    w.seconds = horalux::SecondsOfDateTime(w.value);
    w.utf8Format.clear();
    for (const char16_t* p = c.format->horalux; *p != 0; ++p) w.utf8Format += char(*p);  // ASCII formats
    LibraryContext();
    ProcessZone();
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
        case Kind::Instant: return WriteInstant(w.seconds, c.format->horalux, w.buffer);
        case Kind::Library:
            return long(horalux_write_instant(LibraryContext(), w.seconds, 250000000, w.utf8Format.c_str(), w.narrow,
                                              sizeof w.narrow, nullptr, nullptr));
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
        cases.push_back({"library/core/" + name, Kind::Instant, false, &f});
        cases.push_back({"library/api/" + name, Kind::Library, false, &f});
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
        if (c.kind == Kind::Strftime || c.kind == Kind::Library) {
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

// A reading case: the lines of a file and the formats of the tool's command.
struct ReadingCase {
    std::string name;
    std::u16string input;  // the input format; empty: a line read as the tool reads it without -i
    std::u16string format;
    std::vector<std::u16string> lines;
};

// What the tool reads once for all its lines: the locale's names and the clock.
struct ReadingWork {
    horalux::ReadingNames names;
    horalux::ClockReading clock;
    char16_t result[horalux::ResultCapacity];
};

// One line read and written again, as the tool does it: a moment read as UTC (an
// offset, @SECONDS) is written as the local time it is, a local one in the zone
// in force at it, and a date-time of the plug-in's own language with its UTC
// marker as UTC. Returns the result's length, or -1 with `error` described when
// the line is refused. Kept out of line so that a profile shows the core's work
// per line under this one function.
__attribute__((noinline)) int64_t ReadAndWrite(const ReadingCase& c, const char16_t* line, ReadingWork& w,
                                               horalux::ArgumentError& error) {
    using namespace horalux;
    ReadMoment moment{};
    int32_t status = 0;
    if (!c.input.empty()) {
        const char16_t* const formats[] = {c.input.c_str()};
        status = ReadWithFormats(line, formats, 1, w.names, w.clock, moment, error);
    } else {
        // The tool writes @SECONDS from the instant alone.
        status = ReadEpochInstant(line, moment.seconds, moment.nanosecond, error);
        moment.value.millisecond = uint16_t(moment.nanosecond / 1000000);
        if (status == 0) moment.utc = 1;
        if (status == NoEpochSeconds) {
            status = ReadDateTimeText(line, moment.value, moment.utc, error, &w.clock);
            if (status == 0 && moment.utc != 0) {
                return FormatDateTime(w.result, c.format.c_str(), moment.value, 1,
                                      WritingRules{EscapedPercent::Once, nullptr});
            }
        }
    }
    if (status != 0) return -1;
    platform::ZoneInForce found;
    const platform::ZoneInForce* zone = nullptr;
    DateTimeValue local = moment.value;
    if (moment.utc != 0) {
        if (!platform::FindLocalTimeAt(moment.seconds, moment.value.millisecond, local, found)) {
            error = ArgumentError{0, Message::DateRange, {MinYear, MaxYear}, nullptr, nullptr};
            return -1;
        }
        zone = &found;
    } else {
        zone = platform::FindZoneAtLocalTime(local, found);
        if (zone == nullptr) {
            error = ArgumentError{0, Message::SkippedLocalTime, {local.year, local.month, local.day, local.hour,
                                                                local.minute}, nullptr, nullptr};
            return -1;
        }
    }
    return FormatDateTime(w.result, c.format.c_str(), local, 0, WritingRules{EscapedPercent::Once, zone});
}

std::u16string Widened(const char* text) {
    std::u16string wide;
    for (const char* p = text; *p != 0; ++p) wide += char16_t(static_cast<unsigned char>(*p));
    return wide;
}

// The lines of an ASCII file, without their line feeds. False when the file cannot
// be read or holds a byte above 0x7F (which this reading would not decode).
bool ReadLines(const char* path, std::vector<std::u16string>& lines) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    std::u16string line;
    bool ascii = true;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            ascii = ascii && c < 0x80;
            line += char16_t(c);
        }
    }
    if (!line.empty()) lines.push_back(line);
    std::fclose(file);
    return ascii;
}

// The tool's reading set up once, as it is before its first line: the locale's
// names read and the clock read, in the zone that TZ names.
void PrepareReading(ReadingWork& w) {
    horalux::LoadReadingNames(w.names);
    horalux::platform::ReadSystemTime(w.clock.utc);
    w.clock.local = w.clock.utc;
    horalux::platform::ZoneInForce zone;
    horalux::platform::FindLocalTimeAt(horalux::SecondsOfDateTime(w.clock.utc), w.clock.utc.millisecond,
                                       w.clock.local, zone);
}

void RunReading(benchmark::State& state, const ReadingCase& c) {
    static ReadingWork w;
    PrepareReading(w);
    horalux::ArgumentError error;
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadAndWrite(c, c.lines[next].c_str(), w, error));
        benchmark::ClobberMemory();
        if (++next == c.lines.size()) next = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

// Every line's result, one a line in `path` (non-ASCII units as '?'). Stops at
// the first line refused, with its message on standard error.
bool WriteReadingResults(const ReadingCase& c, const char* path) {
    static ReadingWork w;
    PrepareReading(w);
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr) return false;
    bool read = true;
    for (size_t i = 0; i < c.lines.size() && read; ++i) {
        horalux::ArgumentError error;
        const int64_t length = ReadAndWrite(c, c.lines[i].c_str(), w, error);
        read = length >= 0;
        if (!read) {
            char16_t message[horalux::MessageCapacity];
            horalux::WriteMessageText(error, u"", message);
            std::string text;
            for (const char16_t* p = message; *p != 0; ++p) text += char(*p < 0x80 ? *p : '?');
            std::fprintf(stderr, "%s: line %zu refused: %s\n", c.name.c_str(), i + 1, text.c_str());
            break;
        }
        for (int64_t k = 0; k < length; ++k) std::fputc(w.result[k] < 0x80 ? char(w.result[k]) : '?', out);
        std::fputc('\n', out);
    }
    return std::fclose(out) == 0 && read;
}

}  // namespace

int main(int argc, char** argv) {
    // The user's locale for the C library and for the native platform alike;
    // bench/run sets C.UTF-8.
    std::setlocale(LC_ALL, "");
    testPlatform = horalux::platform::DefaultTestPlatform();

    ReadingCase reading;
    const char* readingLines = nullptr;
    const char* readingResults = nullptr;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--count=", 8) == 0) return CountInstructions(std::strtol(argv[i] + 8, nullptr, 10));
        if (std::strcmp(argv[i], "--check") == 0) return SameResults() ? 0 : 1;
        if (std::strncmp(argv[i], "--read-case=", 12) == 0) {
            reading.name = std::string("read/") + (argv[i] + 12);
        } else if (std::strncmp(argv[i], "--read-lines=", 13) == 0) {
            readingLines = argv[i] + 13;
        } else if (std::strncmp(argv[i], "--read-format=", 14) == 0) {
            reading.format = Widened(argv[i] + 14);
        } else if (std::strncmp(argv[i], "--read-input=", 13) == 0) {
            reading.input = Widened(argv[i] + 13);
        } else if (std::strncmp(argv[i], "--read-results=", 15) == 0) {
            readingResults = argv[i] + 15;
        } else {
            argv[kept++] = argv[i];  // Google Benchmark's
        }
    }
    argc = kept;
    if (readingLines != nullptr) {
        if (reading.name.empty() || reading.format.empty() || !ReadLines(readingLines, reading.lines) ||
            reading.lines.empty()) {
            std::fprintf(stderr, "horalux_bench: --read-lines needs --read-case, --read-format and an ASCII file "
                                 "of lines: %s\n", readingLines);
            return 2;
        }
        if (readingResults != nullptr) return WriteReadingResults(reading, readingResults) ? 0 : 1;
        benchmark::RegisterBenchmark(reading.name.c_str(),
                                     [&reading](benchmark::State& state) { RunReading(state, reading); });
    } else {
        for (const Case& c : AllCases()) {
            benchmark::RegisterBenchmark(c.name.c_str(), [c](benchmark::State& state) { RunBenchmark(state, c); });
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
