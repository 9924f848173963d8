// prepared_bench [--check] [--count N] CASE...: formats read once, beside the
// peers that do the same work, over N random instants of the calendar's years in
// UTC, in the C locale. Run under callgrind, each case's loop stands between
// client requests that zero the counters and dump them under the case's name,
// so that bench/callgrind.py gives instructions per value.
//
// Cases:
//   write-short/{writer,instants,strftime,fmt}: %Y-%m-%d %H:%M:%S through
//     horalux_writer_instant, horalux_writer_instants (the whole column at
//     once), glibc's gmtime_r + strftime, and {fmt}'s format_to_n (its format
//     compiled ahead with FMT_COMPILE) of the fields gmtime_r gives;
//   write-long/{writer,instants,strftime}: %A %d %B %Y %H:%M:%S;
//   read-log/{reader,strptime}: %d/%b/%Y:%H:%M:%S %z read by
//     horalux_reader_read, and by strptime, the offset read by hand, and timegm.
// --check compares every case's outputs with its peers' first and exits 1 when
// any differs.
#include <valgrind/callgrind.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include <fmt/compile.h>
#include <fmt/format.h>

#include "horalux.h"

namespace {

constexpr int64_t FirstSecond = -11644473600;  // 1601-01-01 00:00:00 UTC
constexpr int64_t LastSecond = 253402300799;   // 9999-12-31 23:59:59 UTC

struct Values {
    std::vector<int64_t> seconds;
    std::vector<std::string> logLines;  // the instants as web server log times, random offsets
};

Values MakeValues(size_t count) {
    Values v;
    std::mt19937_64 random(20240305);
    std::uniform_int_distribution<int64_t> instant(FirstSecond + 86400, LastSecond - 86400);
    std::uniform_int_distribution<int> offset(-12 * 4, 14 * 4);  // quarter hours
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (size_t i = 0; i < count; ++i) {
        const int64_t t = instant(random);
        v.seconds.push_back(t);
        const int minutes = offset(random) * 15;
        const time_t local = time_t(t + minutes * 60);
        std::tm tm{};
        gmtime_r(&local, &tm);
        char line[64];
        std::snprintf(line, sizeof line, "%02d/%s/%04d:%02d:%02d:%02d %c%02d%02d", tm.tm_mday, months[tm.tm_mon],
                      tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec, minutes < 0 ? '-' : '+',
                      std::abs(minutes) / 60, std::abs(minutes) % 60);
        v.logLines.push_back(line);
    }
    return v;
}

struct Library {
    horalux_context* utc = horalux_open("UTC", "C", nullptr);
    horalux_writer* shortWriter = horalux_prepare_writer(utc, "%Y-%m-%d %H:%M:%S", nullptr);
    horalux_writer* longWriter = horalux_prepare_writer(utc, "%A %d %B %Y %H:%M:%S", nullptr);
    const char* logFormat[1] = {"%d/%b/%Y:%H:%M:%S %z"};
    horalux_reader* logReader = horalux_prepare_reader(utc, logFormat, 1, nullptr);
};

// The outputs of one case, a line a value, kept for --check.
using Outputs = std::vector<std::string>;

// Each case runs over all the values, writing into `sink` only what --check
// needs; the loops are out of line so that callgrind counts what they call.
__attribute__((noinline)) uint64_t WriteWithWriter(const horalux_writer* writer, const Values& v, Outputs* sink) {
    char text[128];
    uint64_t total = 0;
    for (int64_t t : v.seconds) {
        size_t length = 0;
        horalux_writer_instant(writer, t, 0, text, sizeof text, &length, nullptr);
        total += length;
        if (sink != nullptr) sink->emplace_back(text, length);
    }
    return total;
}

// The column's buffers, made before the count begins, as a caller keeps them.
struct Column {
    std::vector<char> data;
    std::vector<int64_t> offsets;
};

Column& ColumnFor(size_t count) {
    static Column column;
    if (column.offsets.size() < count + 1) {
        column.data.assign(count * 64, 0);
        column.offsets.assign(count + 1, 0);
    }
    return column;
}

__attribute__((noinline)) uint64_t WriteColumn(const horalux_writer* writer, const Values& v, Outputs* sink) {
    Column& column = ColumnFor(v.seconds.size());
    std::vector<char>& data = column.data;
    std::vector<int64_t>& offsets = column.offsets;
    offsets[0] = 0;
    size_t done = 0;
    horalux_writer_instants(writer, v.seconds.data(), v.seconds.size(), HORALUX_SECONDS, data.data(), data.size(),
                            offsets.data(), &done, nullptr);
    if (sink != nullptr) {
        for (size_t i = 0; i < done; ++i) {
            sink->emplace_back(data.data() + offsets[i], size_t(offsets[i + 1] - offsets[i]));
        }
    }
    return uint64_t(offsets[done]);
}

__attribute__((noinline)) uint64_t WriteWithStrftime(const char* format, const Values& v, Outputs* sink) {
    char text[128];
    uint64_t total = 0;
    for (int64_t t : v.seconds) {
        const time_t seconds = time_t(t);
        std::tm tm;
        gmtime_r(&seconds, &tm);
        const size_t length = std::strftime(text, sizeof text, format, &tm);
        total += length;
        if (sink != nullptr) sink->emplace_back(text, length);
    }
    return total;
}

__attribute__((noinline)) uint64_t WriteWithFmt(const Values& v, Outputs* sink) {
    char text[128];
    uint64_t total = 0;
    for (int64_t t : v.seconds) {
        const time_t seconds = time_t(t);
        std::tm tm;
        gmtime_r(&seconds, &tm);
        // The format compiled ahead, {fmt} at its fastest.
        const auto result = fmt::format_to_n(text, sizeof text, FMT_COMPILE("{:04}-{:02}-{:02} {:02}:{:02}:{:02}"),
                                             tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                                             tm.tm_sec);
        const size_t length = result.size;
        total += length;
        if (sink != nullptr) sink->emplace_back(text, length);
    }
    return total;
}

__attribute__((noinline)) uint64_t ReadWithReader(const horalux_reader* reader, const Values& v, Outputs* sink) {
    uint64_t total = 0;
    for (const std::string& line : v.logLines) {
        horalux_moment moment;
        horalux_reader_read(reader, line.data(), line.size(), nullptr, &moment, nullptr);
        total += uint64_t(moment.seconds);
        if (sink != nullptr) sink->push_back(std::to_string(moment.seconds));
    }
    return total;
}

// strptime reads the fields; %z is read by hand, as glibc's strptime reads it
// but does not apply it, and timegm makes the instant.
__attribute__((noinline)) uint64_t ReadWithStrptime(const Values& v, Outputs* sink) {
    uint64_t total = 0;
    for (const std::string& line : v.logLines) {
        std::tm tm{};
        const char* rest = strptime(line.c_str(), "%d/%b/%Y:%H:%M:%S ", &tm);
        int64_t offset = 0;
        if (rest != nullptr && (rest[0] == '+' || rest[0] == '-')) {
            const int64_t hours = (rest[1] - '0') * 10 + (rest[2] - '0');
            const int64_t minutes = (rest[3] - '0') * 10 + (rest[4] - '0');
            offset = (hours * 3600 + minutes * 60) * (rest[0] == '-' ? -1 : 1);
        }
        const int64_t seconds = int64_t(timegm(&tm)) - offset;
        total += uint64_t(seconds);
        if (sink != nullptr) sink->push_back(std::to_string(seconds));
    }
    return total;
}

uint64_t RunCase(const std::string& name, const Library& library, const Values& v, Outputs* sink) {
    if (name == "write-short/writer") return WriteWithWriter(library.shortWriter, v, sink);
    if (name == "write-short/instants") return WriteColumn(library.shortWriter, v, sink);
    if (name == "write-short/strftime") return WriteWithStrftime("%Y-%m-%d %H:%M:%S", v, sink);
    if (name == "write-short/fmt") return WriteWithFmt(v, sink);
    if (name == "write-long/writer") return WriteWithWriter(library.longWriter, v, sink);
    if (name == "write-long/instants") return WriteColumn(library.longWriter, v, sink);
    if (name == "write-long/strftime") return WriteWithStrftime("%A %d %B %Y %H:%M:%S", v, sink);
    if (name == "read-log/reader") return ReadWithReader(library.logReader, v, sink);
    if (name == "read-log/strptime") return ReadWithStrptime(v, sink);
    std::fprintf(stderr, "prepared_bench: no case %s\n", name.c_str());
    std::exit(2);
}

const char* const AllCases[] = {"write-short/writer", "write-short/instants", "write-short/strftime",
                                "write-short/fmt",    "write-long/writer",    "write-long/instants",
                                "write-long/strftime", "read-log/reader",      "read-log/strptime"};

// Every case's outputs equal those of the first case of its group.
bool Check(const Library& library, const Values& v) {
    bool same = true;
    std::string group;
    Outputs first;
    for (const char* name : AllCases) {
        const std::string n = name;
        const std::string g = n.substr(0, n.find('/'));
        Outputs out;
        RunCase(n, library, v, &out);
        if (g != group) {
            group = g;
            first = out;
            continue;
        }
        for (size_t i = 0; i < out.size() && i < first.size(); ++i) {
            if (out[i] != first[i]) {
                std::fprintf(stderr, "%s differs at %zu: '%s', not '%s'\n", name, i, out[i].c_str(), first[i].c_str());
                same = false;
                break;
            }
        }
        if (out.size() != first.size()) {
            std::fprintf(stderr, "%s: %zu outputs, not %zu\n", name, out.size(), first.size());
            same = false;
        }
    }
    return same;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("TZ", "UTC", 1);
    tzset();
    size_t count = 1000000;
    bool check = false;
    std::vector<std::string> cases;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--check") {
            check = true;
        } else if (arg == "--count" && i + 1 < argc) {
            count = size_t(std::strtoull(argv[++i], nullptr, 10));
        } else {
            cases.push_back(arg);
        }
    }
    const Library library;
    if (library.shortWriter == nullptr || library.longWriter == nullptr || library.logReader == nullptr) {
        std::fprintf(stderr, "prepared_bench: the library's writers could not be made\n");
        return 1;
    }
    const Values values = MakeValues(count);
    if (check) return Check(library, values) ? 0 : 1;
    if (cases.empty()) cases.assign(std::begin(AllCases), std::end(AllCases));
    const Values warm = MakeValues(1000);
    ColumnFor(values.seconds.size());
    uint64_t total = 0;
    for (const std::string& name : cases) {
        RunCase(name, library, warm, nullptr);  // the caches and the C library's zone loaded
        CALLGRIND_ZERO_STATS;
        total += RunCase(name, library, values, nullptr);
        CALLGRIND_DUMP_STATS_AT(name.c_str());
    }
    std::printf("%zu %llu\n", count, static_cast<unsigned long long>(total));
    return 0;
}
