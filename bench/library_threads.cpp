// One library context shared by threads: calls per second of
// horalux_write_instant on one thread, and on two at once, in each locale named,
// so that the ratio shows whether the calls of two threads wait for each other.
// The format writes the locale's names and pictures, which a locale of a
// character set other than UTF-8 and ISO-8859-1 reads through the C library
// at every call.
//
//   horalux_bench_threads [--calls N] [--rounds N] [--out FILE] LOCALE...
//
// Each round times N calls on one thread, then N calls on each of two threads
// started together (wall time until both end), in every locale in turn; the
// best time of the rounds counts. Writes JSON for bench/report.py to FILE (or
// standard output). Exit status 1 when a context cannot be made, or when two
// threads write other texts than one.
#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "horalux.h"

namespace {

constexpr const char* Zone = "Europe/Paris";
constexpr const char* Format = "%A %d %B %Y %H:%M:%S; %c; %x; %X; %p";
// A Tuesday afternoon in March, and one step from value to value, so that the
// calls write every day name and month name in turn.
constexpr int64_t FirstInstant = 1709643909;
constexpr int64_t Step = 86400 * 37 + 3607;
// What the target asks of two threads: at least this many times the calls of one.
constexpr double TwoThreadsTarget = 1.8;

using Clock = std::chrono::steady_clock;

// N calls on this thread; a sum of every byte they wrote, so that none is left
// out and two runs can be compared.
size_t WriteMany(const horalux_context* context, long calls) {
    char result[512];
    size_t sum = 0;
    for (long i = 0; i < calls; ++i) {
        size_t length = 0;
        horalux_write_instant(context, FirstInstant + (i % 64) * Step, 0, Format, result, sizeof result, &length,
                              nullptr);
        for (size_t j = 0; j < length; ++j) sum = sum * 31 + static_cast<unsigned char>(result[j]);
    }
    return sum;
}

double OneThread(const horalux_context* context, long calls, size_t& written) {
    const Clock::time_point start = Clock::now();
    written = WriteMany(context, calls);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double TwoThreads(const horalux_context* context, long calls, size_t (&written)[2]) {
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            ++ready;
            while (!go.load()) std::this_thread::yield();
            written[t] = WriteMany(context, calls);
        });
    }
    while (ready.load() < 2) std::this_thread::yield();
    const Clock::time_point start = Clock::now();
    go = true;
    for (std::thread& thread : threads) thread.join();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The scheduling the process runs under: a real-time one keeps the machine's
// other work off the processors while it runs.
const char* Scheduling() {
    switch (sched_getscheduler(0)) {
        case SCHED_FIFO: return "real-time (SCHED_FIFO)";
        case SCHED_RR: return "real-time (SCHED_RR)";
        default: return "ordinary (SCHED_OTHER)";
    }
}

std::string LoadAverage() {
    char text[64] = "?";
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%63s", text) != 1) std::strcpy(text, "?");
        std::fclose(f);
    }
    return text;
}

struct Row {
    std::string locale;
    std::string example;
    double one = 1e300;
    double two = 1e300;
};

}  // namespace

int main(int argc, char** argv) {
    long calls = 200000;
    int rounds = 7;
    const char* out = nullptr;
    std::vector<Row> rows;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--calls") == 0 && i + 1 < argc) {
            calls = std::atol(argv[++i]);
        } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            out = argv[++i];
        } else {
            rows.push_back(Row{argv[i], "", 1e300, 1e300});
        }
    }
    if (rows.empty() || calls < 1 || rounds < 1) {
        std::fprintf(stderr, "usage: horalux_bench_threads [--calls N] [--rounds N] [--out FILE] LOCALE...\n");
        return 2;
    }
    const std::string load = LoadAverage();
    std::vector<horalux_context*> contexts;
    for (Row& row : rows) {
        horalux_error error;
        horalux_context* context = horalux_open(Zone, row.locale.c_str(), &error);
        if (context == nullptr) {
            std::fprintf(stderr, "horalux_bench_threads: %s: %s\n", row.locale.c_str(), error.message);
            return 1;
        }
        char example[512];
        horalux_write_instant(context, FirstInstant, 0, Format, example, sizeof example, nullptr, nullptr);
        row.example = example;
        contexts.push_back(context);
        size_t warm = 0;
        OneThread(context, calls / 10 + 1, warm);
    }
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < rows.size(); ++i) {
            size_t one = 0;
            size_t two[2] = {0, 0};
            const double t1 = OneThread(contexts[i], calls, one);
            const double t2 = TwoThreads(contexts[i], calls, two);
            if (two[0] != one || two[1] != one) {
                std::fprintf(stderr, "horalux_bench_threads: %s: two threads wrote other texts than one\n",
                             rows[i].locale.c_str());
                return 1;
            }
            if (t1 < rows[i].one) rows[i].one = t1;
            if (t2 < rows[i].two) rows[i].two = t2;
        }
    }
    for (horalux_context* context : contexts) horalux_close(context);

    std::FILE* f = out != nullptr ? std::fopen(out, "w") : stdout;
    if (f == nullptr) {
        std::perror(out);
        return 1;
    }
    std::fprintf(f, "{\n \"face\": \"threads\",\n \"zone\": \"%s\",\n \"format\": \"%s\",\n \"calls\": %ld,\n"
                    " \"rounds\": %d,\n \"processors\": %u,\n \"load\": \"%s\",\n \"scheduling\": \"%s\",\n"
                    " \"rows\": [\n",
                 Zone, Format, calls, rounds, std::thread::hardware_concurrency(), load.c_str(), Scheduling());
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        std::string example;
        for (char c : r.example) {
            if (c == '"' || c == '\\') example += '\\';
            example += c;
        }
        std::fprintf(f, "  {\"locale\": \"%s\", \"example\": \"%s\", \"one_per_second\": %.0f, "
                        "\"two_per_second\": %.0f, \"ratio\": %.3f}%s\n",
                     r.locale.c_str(), example.c_str(), calls / r.one, 2 * calls / r.two, 2 * r.one / r.two,
                     i + 1 < rows.size() ? "," : "");
    }
    std::fprintf(f, " ],\n \"targets\": [\n");
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        std::fprintf(f, "  {\"target\": \"library: one context, %s: calls per second of two threads × one thread\", "
                        "\"measured\": %.3f, \"limit\": %.1f, \"at_least\": true}%s\n",
                     r.locale.c_str(), 2 * r.one / r.two, TwoThreadsTarget, i + 1 < rows.size() ? "," : "");
    }
    std::fprintf(f, " ]\n}\n");
    if (f != stdout) std::fclose(f);
    return 0;
}
