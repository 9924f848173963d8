// The real Horalux.dll under Wine (or Windows): times f_horalux for a local and a
// UTC value beside the Windows CRT's wcsftime for the same fields, and beside the
// floors: the platform reads that a format may ask for. The zone (%z, %Z, %#Z,
// %s), the UTC zone's registry name (%Z of a UTC value) and the native digits (~)
// are read only by a call whose format asks for them, which the benchmark's
// formats do not; the names (%A, %B, %p ...) are read by every call that writes
// them.
//
//   horalux_bench_windows [--dll PATH] [--rounds N] [--batch-ms MS] [--pairs N] [--pair-ms MS]
//   horalux_bench_windows --probe      prints the median time of a registry read, in ns
//
// Each case runs in batches of a fixed number of calls, chosen so that one batch
// takes about --batch-ms milliseconds; the cases take turns, round after round, so
// that a slow moment of a shared machine falls on all of them alike. The result of
// a case is the median over the rounds of the time per call.
//
// The ratios that the targets are about are then measured in pairs: a short batch
// (--pair-ms) of one case right beside one of the other, in turn AB and BA, --pairs
// times; the ratio is the median of the pairs' ratios. Calls into Wine vary by
// tens of percent from one moment to the next on a shared machine, and only cases
// timed side by side see the same moment.
//
// Writes JSON on standard output.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <string>
#include <vector>

#include "bench/cases.h"

namespace {

using horalux::bench::BenchFormat;
using horalux::bench::Formats;

using HoraluxFunction = int (*)(wchar_t*);
using WcsftimeFunction = size_t(__cdecl*)(wchar_t*, size_t, const wchar_t*, const std::tm*);

constexpr size_t BufferUnits = 8192;

HoraluxFunction callHoralux = nullptr;
WcsftimeFunction ucrtWcsftime = nullptr;

struct Case {
    std::string name;
    std::wstring argument;  // for f_horalux
    const wchar_t* wide;    // for wcsftime
    int kind;               // see Run
    double nsPerCall;
    long batch;
    std::vector<double> samples;
};

enum Kind {
    CallKind,
    WcsftimeKind,
    FloorUtcKind,
    FloorLongKind,
    FloorExtendedKind,
    ZoneKind,
    DigitsKind,
    RegistryKind,
    DayNameKind,
    MonthNameKind,
    DesignatorKind,
};

wchar_t buffer[BufferUnits];
wchar_t scratch[2048];

// The reads that a call makes when its format asks for them: the native digits
// (the ~ flag), the time zone (%z, %Z, %#Z, %s) or, for a UTC value, the UTC
// zone's registry value (%Z). Done the way the plug-in does them.
void ReadNativeDigits() {
    wchar_t digits[11];
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SNATIVEDIGITS, digits, 11);
}

void ReadZone() {
    TIME_ZONE_INFORMATION info;
    std::memset(&info, 0, sizeof info);
    GetTimeZoneInformation(&info);
}

void ReadUtcRegistryValue() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones\\UTC", 0,
                      KEY_READ, &key) != ERROR_SUCCESS) {
        return;
    }
    BYTE data[2048];
    DWORD type = 0;
    DWORD size = sizeof data;
    RegQueryValueExW(key, L"Dlt", nullptr, &type, data, &size);
    RegCloseKey(key);
}

// The names that the long format reads: the day and month of the moment and its
// designator (13:05 is PM).
void ReadLongFormatNames() {
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDAYNAME2, scratch, 2048);
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME3, scratch, 2048);
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_S2359, scratch, 2048);
}

// The names that the extended format reads: the day, the month and the month's
// abbreviation.
void ReadExtendedFormatNames() {
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDAYNAME2, scratch, 2048);
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME3, scratch, 2048);
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SABBREVMONTHNAME3, scratch, 2048);
}

void Run(const Case& c, long count) {
    const std::tm tm = horalux::bench::BenchTm();
    const size_t bytes = (c.argument.size() + 1) * sizeof(wchar_t);
    for (long i = 0; i < count; ++i) {
        switch (c.kind) {
            case CallKind:
                // The call overwrites the argument text with its result.
                std::memcpy(buffer, c.argument.c_str(), bytes);
                callHoralux(buffer);
                break;
            case WcsftimeKind: ucrtWcsftime(scratch, 2048, c.wide, &tm); break;
            case FloorUtcKind:
                ReadUtcRegistryValue();
                ReadNativeDigits();
                break;
            case FloorLongKind: ReadLongFormatNames(); break;
            case FloorExtendedKind: ReadExtendedFormatNames(); break;
            case ZoneKind: ReadZone(); break;
            case DigitsKind: ReadNativeDigits(); break;
            case RegistryKind: ReadUtcRegistryValue(); break;
            case DayNameKind: GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDAYNAME2, scratch, 2048); break;
            case MonthNameKind: GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME3, scratch, 2048); break;
            case DesignatorKind: GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_S2359, scratch, 2048); break;
        }
    }
}

double Now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) * 1e9 / double(frequency.QuadPart);
}

// The batch that takes about `batchNs`, from a doubling search.
long Calibrate(const Case& c, double batchNs) {
    long count = 1;
    for (;;) {
        const double start = Now();
        Run(c, count);
        const double elapsed = Now() - start;
        if (elapsed >= batchNs / 4 || count >= (1L << 24)) {
            const double perCall = elapsed / double(count);
            return std::max(1L, long(batchNs / std::max(perCall, 1.0)));
        }
        count *= 2;
    }
}

std::string Utf8(const wchar_t* text) {
    std::string out;
    char bytes[4096];
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof bytes, nullptr, nullptr);
    if (n > 0) out.assign(bytes, size_t(n - 1));
    return out;
}

// A JSON string literal.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char ch : text) {
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += char(ch);
        } else if (ch < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", ch);
            out += escaped;
        } else {
            out += char(ch);
        }
    }
    return out + "\"";
}

std::wstring Wide(const char16_t* text) {
    std::wstring out;
    for (; *text != 0; ++text) out += wchar_t(*text);
    return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring dll = L"plugins\\Horalux.dll";
    int roundCount = 15;
    double batchMs = 20;
    int pairCount = 101;
    double pairMs = 2;
    bool probe = false;
    for (int i = 1; i < argc; ++i) probe = probe || std::wcscmp(argv[i], L"--probe") == 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::wcscmp(argv[i], L"--dll") == 0) dll = argv[i + 1];
        else if (std::wcscmp(argv[i], L"--rounds") == 0) roundCount = _wtoi(argv[i + 1]);
        else if (std::wcscmp(argv[i], L"--batch-ms") == 0) batchMs = _wtof(argv[i + 1]);
        else if (std::wcscmp(argv[i], L"--pairs") == 0) pairCount = _wtoi(argv[i + 1]);
        else if (std::wcscmp(argv[i], L"--pair-ms") == 0) pairMs = _wtof(argv[i + 1]);
    }
    if (dll.find(L'\\') != std::wstring::npos && dll.find(L':') == std::wstring::npos) {
        // Relative to this program, whatever the working directory.
        wchar_t self[MAX_PATH];
        const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring folder(self, n);
        folder.erase(folder.find_last_of(L'\\') + 1);
        dll = folder + dll;
    }

    HMODULE plugin = LoadLibraryW(dll.c_str());
    if (plugin == nullptr) {
        std::fprintf(stderr, "cannot load %s (error %lu)\n", Utf8(dll.c_str()).c_str(), GetLastError());
        return 1;
    }
    callHoralux = reinterpret_cast<HoraluxFunction>(reinterpret_cast<void*>(GetProcAddress(plugin, "f_horalux")));
    HMODULE ucrt = LoadLibraryW(L"ucrtbase.dll");
    if (ucrt != nullptr) {
        ucrtWcsftime = reinterpret_cast<WcsftimeFunction>(reinterpret_cast<void*>(GetProcAddress(ucrt, "wcsftime")));
    }
    if (callHoralux == nullptr || ucrtWcsftime == nullptr) {
        std::fprintf(stderr, "f_horalux or ucrtbase's wcsftime not found\n");
        return 1;
    }

    if (probe) {
        // The median time of a registry read: bench/run waits until Wine's
        // services have settled, when it stops falling.
        std::vector<double> times;
        for (int i = 0; i < 21; ++i) {
            const double start = Now();
            ReadUtcRegistryValue();
            times.push_back(Now() - start);
        }
        std::sort(times.begin(), times.end());
        std::printf("%.0f\n", times[times.size() / 2]);
        return 0;
    }

    std::vector<Case> cases;
    for (const BenchFormat& f : Formats) {
        const std::string name = f.name;
        if (f.wide != nullptr) cases.push_back({"wcsftime/" + name, L"", f.wide, WcsftimeKind, 0, 0, {}});
        cases.push_back({"call/local/" + name, Wide(u"" HORALUX_BENCH_MOMENT ",") + Wide(f.horalux), nullptr,
                         CallKind, 0, 0, {}});
        cases.push_back({"call/utc/" + name, Wide(u"" HORALUX_BENCH_MOMENT "Z,") + Wide(f.horalux), nullptr,
                         CallKind, 0, 0, {}});
    }
    // A format of one plain character: what a call costs besides the reads and
    // the formatting.
    cases.push_back({"call/local/plain", Wide(u"" HORALUX_BENCH_MOMENT ",x"), nullptr, CallKind, 0, 0, {}});
    cases.push_back({"call/utc/plain", Wide(u"" HORALUX_BENCH_MOMENT "Z,x"), nullptr, CallKind, 0, 0, {}});
    cases.push_back({"floor/utc", L"", nullptr, FloorUtcKind, 0, 0, {}});
    cases.push_back({"floor/long", L"", nullptr, FloorLongKind, 0, 0, {}});
    cases.push_back({"floor/extended", L"", nullptr, FloorExtendedKind, 0, 0, {}});
    cases.push_back({"read/GetTimeZoneInformation", L"", nullptr, ZoneKind, 0, 0, {}});
    cases.push_back({"read/GetLocaleInfoW SNATIVEDIGITS", L"", nullptr, DigitsKind, 0, 0, {}});
    cases.push_back({"read/registry UTC Dlt", L"", nullptr, RegistryKind, 0, 0, {}});
    cases.push_back({"read/GetLocaleInfoW SDAYNAME2", L"", nullptr, DayNameKind, 0, 0, {}});
    cases.push_back({"read/GetLocaleInfoW SMONTHNAME3", L"", nullptr, MonthNameKind, 0, 0, {}});
    cases.push_back({"read/GetLocaleInfoW S2359", L"", nullptr, DesignatorKind, 0, 0, {}});

    for (Case& c : cases) c.batch = Calibrate(c, batchMs * 1e6);
    // rounds[r][i]: the time per call of case i in round r, kept in order so that
    // cases can be compared round by round.
    std::vector<std::vector<double>> rounds(size_t(roundCount), std::vector<double>(cases.size()));
    for (int round = 0; round < roundCount; ++round) {
        for (size_t i = 0; i < cases.size(); ++i) {
            Case& c = cases[i];
            const double start = Now();
            Run(c, c.batch);
            rounds[size_t(round)][i] = (Now() - start) / double(c.batch);
            c.samples.push_back(rounds[size_t(round)][i]);
        }
    }

    // The comparisons, by case names: the first case's time over the second's.
    const char* const comparisons[][2] = {
        {"call/local/short", "wcsftime/short"}, {"call/local/long", "wcsftime/long"},
        {"call/utc/short", "wcsftime/short"},   {"call/utc/long", "wcsftime/long"},
        {"call/utc/short", "floor/utc"},        {"call/utc/long", "floor/utc"},
        {"call/utc/extended", "floor/utc"},     {"call/local/long", "floor/long"},
        {"call/local/extended", "floor/extended"},
    };
    auto find = [&cases](const char* name) -> Case& {
        for (Case& c : cases) {
            if (c.name == name) return c;
        }
        std::fprintf(stderr, "no case %s\n", name);
        std::exit(1);
    };
    struct PairResult {
        double ratio, lowRatio, highRatio, difference;
    };
    std::vector<PairResult> pairResults;
    for (const auto& comparison : comparisons) {
        Case& a = find(comparison[0]);
        Case& b = find(comparison[1]);
        const long batchA = std::max(1L, long(double(a.batch) * pairMs / batchMs));
        const long batchB = std::max(1L, long(double(b.batch) * pairMs / batchMs));
        std::vector<double> ratios;
        std::vector<double> differences;
        for (int pair = 0; pair < pairCount; ++pair) {
            double times[2];
            for (int k = 0; k < 2; ++k) {
                // AB, then BA in the next pair.
                const bool first = (k == 0) == (pair % 2 == 0);
                Case& c = first ? a : b;
                const long count = first ? batchA : batchB;
                const double start = Now();
                Run(c, count);
                times[first ? 0 : 1] = (Now() - start) / double(count);
            }
            ratios.push_back(times[0] / times[1]);
            differences.push_back(times[0] - times[1]);
        }
        std::sort(ratios.begin(), ratios.end());
        std::sort(differences.begin(), differences.end());
        const size_t m = ratios.size();
        pairResults.push_back({ratios[m / 2], ratios[m / 4], ratios[m - 1 - m / 4], differences[m / 2]});
    }

    std::printf("{\n  \"rounds\": %d,\n  \"pairs\": %d,\n  \"comparisons\": [\n", roundCount, pairCount);
    for (size_t i = 0; i < pairResults.size(); ++i) {
        const PairResult& r = pairResults[i];
        std::printf("    {\"a\": %s, \"b\": %s, \"ratio\": %.4f, \"low\": %.4f, \"high\": %.4f, "
                    "\"difference_ns\": %.1f}%s\n",
                    Quoted(comparisons[i][0]).c_str(), Quoted(comparisons[i][1]).c_str(), r.ratio, r.lowRatio,
                    r.highRatio, r.difference, i + 1 < pairResults.size() ? "," : "");
    }
    std::printf("  ],\n  \"cases\": [\n");
    for (size_t i = 0; i < cases.size(); ++i) {
        Case& c = cases[i];
        std::sort(c.samples.begin(), c.samples.end());
        c.nsPerCall = c.samples[c.samples.size() / 2];
        std::string result;
        if (c.kind == CallKind) {
            std::memcpy(buffer, c.argument.c_str(), (c.argument.size() + 1) * sizeof(wchar_t));
            callHoralux(buffer);
            result = Utf8(buffer);
        } else if (c.kind == WcsftimeKind) {
            const std::tm tm = horalux::bench::BenchTm();
            ucrtWcsftime(scratch, 2048, c.wide, &tm);
            result = Utf8(scratch);
        }
        std::string samples;
        for (size_t r = 0; r < rounds.size(); ++r) {
            char number[32];
            std::snprintf(number, sizeof number, "%s%.1f", r == 0 ? "" : ", ", rounds[r][i]);
            samples += number;
        }
        std::printf("    {\"name\": %s, \"ns_per_call\": %.1f, \"min_ns\": %.1f, \"max_ns\": %.1f, \"batch\": %ld, "
                    "\"result\": %s,\n     \"rounds\": [%s]}%s\n",
                    Quoted(c.name).c_str(), c.nsPerCall, c.samples.front(), c.samples.back(), c.batch,
                    Quoted(result).c_str(), samples.c_str(), i + 1 < cases.size() ? "," : "");
    }
    std::printf("  ]\n}\n");
    return 0;
}
