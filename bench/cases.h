// The formats and the moment that every benchmark uses, natively and under Wine,
// so that the two programs measure the same work.
#pragma once

#include <ctime>

namespace horalux::bench {

// One format in the plug-in's language, and the same fields for the C library's
// strftime and wcsftime (none for the extended format, which has no equivalent).
struct BenchFormat {
    const char* name;
    const char16_t* horalux;
    const char* narrow;
    const wchar_t* wide;
};

#define HORALUX_BENCH_SHORT "%Y-%m-%d %H:%M:%S"
#define HORALUX_BENCH_LONG "%A %d %B %Y %H:%M:%S %j %V %G %u %w %p"
// Escapes (\u, \x, \#, \t, \U), Roman numerals (O, #O), an ordinal suffix (?), case
// flags and padding clauses (left, right, centred, cut, literal fills).
#define HORALUX_BENCH_EXTENDED                                                                             \
    "\\u00AB%?d\\u00BB %OY-%Om-%Od %#OH\\x3A%M %A{{-12:.}}|%j{{6:#}}|%!B{{~11:*}}|%b{{.2}} \\#8364\\t" \
    "\\U0001F552"

constexpr BenchFormat Formats[] = {
    {"short", u"" HORALUX_BENCH_SHORT, HORALUX_BENCH_SHORT, L"" HORALUX_BENCH_SHORT},
    {"long", u"" HORALUX_BENCH_LONG, HORALUX_BENCH_LONG, L"" HORALUX_BENCH_LONG},
    {"extended", u"" HORALUX_BENCH_EXTENDED, nullptr, nullptr},
};

// Tuesday 5 March 2024 13:05:09.250, as the plug-in's argument and as a struct tm.
#define HORALUX_BENCH_MOMENT "2024-03-05T13:05:09.250"

inline std::tm BenchTm() {
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 3 - 1;
    t.tm_mday = 5;
    t.tm_wday = 2;
    t.tm_yday = 31 + 29 + 5 - 1;
    t.tm_hour = 13;
    t.tm_min = 5;
    t.tm_sec = 9;
    t.tm_isdst = 0;
    return t;
}

}  // namespace horalux::bench
