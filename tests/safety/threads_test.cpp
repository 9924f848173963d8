// Concurrent calls of f_horalux, each thread with its own buffer, give what one
// thread gives: the result code, every unit of the buffer, and the text written to
// standard error. Built in the tsan preset the program runs under ThreadSanitizer,
// which reports any access to shared data that is not ordered.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "format/reader.h"
#include "horalux.h"
#include "horalux/types.h"
#include "host/wide_format.h"
#include "platform/test_platform.h"
#include "plugin/plugin.h"
#include "tests/safety/arguments.h"

namespace {

// What the host was given on this thread.
thread_local std::u16string standardError;
thread_local std::u16string standardOutput;

}  // namespace

extern "C" int Printf(const char16_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    takecmd::FormatWide(standardOutput, format, arguments);
    va_end(arguments);
    return 0;
}

extern "C" int Qprintf(void*, const char16_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    takecmd::FormatWide(standardError, format, arguments);
    va_end(arguments);
    return 0;
}

// Outside a batch file: only %_batch is asked for, and it is 0.
extern "C" int ExpandVariables(char16_t* buffer, int) {
    buffer[0] = u'0';
    buffer[1] = 0;
    return 0;
}

namespace {

using horalux::ResultCapacity;

struct Outcome {
    int result;
    std::vector<char16_t> buffer;  // all ResultCapacity units
    std::u16string standardError;
    std::u16string standardOutput;

    bool operator==(const Outcome& other) const {
        return result == other.result && buffer == other.buffer && standardError == other.standardError &&
               standardOutput == other.standardOutput;
    }
};

Outcome Call(const std::u16string& argument) {
    Outcome outcome{1, std::vector<char16_t>(ResultCapacity, char16_t(0xA5A5)), u"", u""};
    std::copy(argument.begin(), argument.end(), outcome.buffer.begin());
    outcome.buffer[argument.size()] = 0;
    standardError.clear();
    standardOutput.clear();
    outcome.result = f_horalux(outcome.buffer.data());
    outcome.standardError = standardError;
    outcome.standardOutput = standardOutput;
    return outcome;
}

std::vector<std::u16string> Arguments() {
    std::vector<std::u16string> arguments(std::begin(horalux::safety::VariedArguments),
                                          std::end(horalux::safety::VariedArguments));
    for (const std::u16string& full : horalux::safety::FullArguments()) arguments.push_back(full);
    return arguments;
}

// Every argument on this thread first, then all of them on `Threads` threads at
// once, each starting at another row, `Rounds` times over.
void ExpectTheResultsOfOneThread() {
    constexpr int Threads = 8;
    constexpr int Rounds = 20;
    const std::vector<std::u16string> arguments = Arguments();
    std::vector<Outcome> expected;
    for (const std::u16string& argument : arguments) expected.push_back(Call(argument));

    std::atomic<bool> start{false};
    std::atomic<int> calls{0};
    std::atomic<int> differing{0};
    std::atomic<int> firstDiffering{-1};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            while (!start.load()) std::this_thread::yield();
            for (int round = 0; round < Rounds; ++round) {
                for (size_t i = 0; i < arguments.size(); ++i) {
                    const size_t row = (i + size_t(t) * 5) % arguments.size();
                    if (!(Call(arguments[row]) == expected[row])) {
                        ++differing;
                        int none = -1;
                        firstDiffering.compare_exchange_strong(none, int(row));
                    }
                    ++calls;
                }
            }
        });
    }
    start = true;
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(calls.load(), Threads * Rounds * int(arguments.size()));
    EXPECT_EQ(differing.load(), 0) << "first differing argument: "
                                   << ::testing::PrintToString(arguments[size_t(firstDiffering.load())].substr(0, 60));
    // The rows reach both kinds of result.
    int results = 0;
    for (const Outcome& outcome : expected) results += outcome.result == 0;
    EXPECT_GT(results, 10);
    EXPECT_GT(int(expected.size()) - results, 10);
}

TEST(Threads, ConcurrentCallsOnTheTestPlatform) {
    horalux::platform::TestPlatform platform = horalux::platform::DefaultTestPlatform();
    horalux::platform::SetTestUtcValue(platform, u"Coordinated Universal Time");
    horalux::platform::InstallTestPlatform(&platform);
    ExpectTheResultsOfOneThread();
    horalux::platform::InstallTestPlatform(nullptr);
}

// The C library's zone (TZ) and locale, read by every call.
TEST(Threads, ConcurrentCallsOnTheCLibraryPlatform) {
    ASSERT_EQ(horalux::platform::InstalledTestPlatform(), nullptr);
    ExpectTheResultsOfOneThread();
}

// Readings on many threads at once share one record of names, which they only
// read, and give what one thread gives.
TEST(Threads, ConcurrentReadings) {
    using namespace horalux;
    static ReadingNames names;
    LoadReadingNames(names);
    const ClockReading clock{{2024, 3, 2, 5, 13, 5, 9, 250}, {2024, 3, 2, 5, 18, 5, 9, 250}};
    const char16_t* const formats[] = {u"%d/%b/%Y:%H:%M:%S %z", u"%A %?d %B %OY", u"%s"};
    const char16_t* const texts[] = {u"05/Mar/2024:13:05:09 +0100", u"Tuesday 5th March MMXXIV", u"1709643909",
                                     u"Tuesday 2024-03-06"};
    struct Read {
        int32_t status;
        ReadMoment moment;
        int64_t caret;
    };
    auto readAll = [&](Read (&out)[4]) {
        for (size_t i = 0; i < 4; ++i) {
            ArgumentError error{};
            out[i] = Read{ReadWithFormats(texts[i], formats, 3, names, clock, out[i].moment, error), out[i].moment,
                          error.caret == nullptr ? -1 : error.caret - texts[i]};
        }
    };
    Read expected[4] = {};
    readAll(expected);
    std::atomic<int> differing{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 200; ++round) {
                Read got[4] = {};
                readAll(got);
                for (size_t i = 0; i < 4; ++i) {
                    if (got[i].status != expected[i].status || got[i].caret != expected[i].caret ||
                        std::memcmp(&got[i].moment.value, &expected[i].moment.value, sizeof(DateTimeValue)) != 0 ||
                        got[i].moment.utc != expected[i].moment.utc ||
                        got[i].moment.seconds != expected[i].moment.seconds) {
                        ++differing;
                    }
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(differing.load(), 0);
    EXPECT_EQ(expected[0].status, 0);
    EXPECT_NE(expected[3].status, 0);
}

}  // namespace

// One context of the C interface serves many threads at once: each call gives
// what it gives on one thread, in a locale whose texts the C library reads from
// EUC-JP on every thread at once. Run with LOCPATH at the build's locales.
TEST(ThreadsLibrary, OneContextServesManyThreads) {
    horalux_error error;
    horalux_context* context = horalux_open("Europe/Paris", "ja_JP.EUC-JP", &error);
    ASSERT_NE(context, nullptr) << error.message;
    const char* const formats[] = {"%A %d %B %Y %H:%M:%S %j %V %G %u %w %z %Z", "%c|%#c|%x|%X|%p|%EA|%s"};
    const int64_t instants[] = {1709645100, 1711846800, 1730026800, -11644473600, 253402300799 - 7200};
    const char* const inputFormats[] = {"%d/%b/%Y:%H:%M:%S %z", "%F %T"};
    const char* const readTexts[] = {"05/Mar/2024:13:45:00 +0100", "2024-10-27 02:30:00", "2024-03-31 02:30:00"};
    // Writers and readers made once, shared by the threads as the context is.
    horalux_writer* writers[2] = {horalux_prepare_writer(context, formats[0], &error),
                                  horalux_prepare_writer(context, formats[1], &error)};
    horalux_reader* reader = horalux_prepare_reader(context, inputFormats, 2, &error);
    ASSERT_NE(reader, nullptr);
    horalux_reader* fixedReader = horalux_prepare_reader(context, inputFormats + 1, 1, &error);
    ASSERT_NE(fixedReader, nullptr);
    auto writeAll = [&](std::vector<std::string>& out) {
        out.clear();
        char result[1024];
        {
            // A column of texts of a fixed form, the second one a time Paris skips.
            const char column[] = "2024-10-27 02:30:002024-03-31 02:30:00";
            const int64_t offsets[] = {0, 19, 38};
            int64_t values[2] = {0, 0};
            size_t done = 0;
            horalux_error e;
            horalux_reader_instants(fixedReader, column, offsets, 2, nullptr, HORALUX_SECONDS, values, &done, &e);
            out.push_back(std::to_string(values[0]) + " " + std::to_string(done) + " " + e.message);
        }
        for (horalux_writer* writer : writers) {
            const int64_t values[] = {1709645100, 1711846800, 1730026800};
            int64_t offsets[4] = {0, 0, 0, 0};
            horalux_error e;
            const horalux_status s =
                horalux_writer_instants(writer, values, 3, HORALUX_SECONDS, result, sizeof result, offsets, nullptr, &e);
            out.push_back(s == HORALUX_OK ? std::string(result, size_t(offsets[3])) : std::string(e.message));
        }
        for (const char* text : readTexts) {
            horalux_moment moment;
            horalux_error e;
            const horalux_status s = horalux_reader_find(reader, text, std::strlen(text), nullptr, nullptr, nullptr,
                                                         &moment, &e);
            out.push_back(s == HORALUX_OK ? std::to_string(moment.seconds) : std::string(e.message));
        }
        for (const char* format : formats) {
            for (int64_t instant : instants) {
                horalux_error e;
                const horalux_status s =
                    horalux_write_instant(context, instant, 0, format, result, sizeof result, nullptr, &e);
                out.push_back(s == HORALUX_OK ? std::string(result) : std::string(e.message));
            }
        }
        for (const char* text : readTexts) {
            horalux_moment moment;
            horalux_error e;
            const horalux_status s = horalux_read(context, text, inputFormats, 2, &moment, &e);
            out.push_back(s == HORALUX_OK ? std::to_string(moment.seconds) + " " + std::to_string(moment.offset)
                                          : std::string(e.message));
        }
    };
    std::vector<std::string> expected;
    writeAll(expected);
    std::atomic<int> differing{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            std::vector<std::string> got;
            for (int round = 0; round < 100; ++round) {
                writeAll(got);
                if (got != expected) ++differing;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(differing.load(), 0);
    for (horalux_writer* writer : writers) horalux_writer_free(writer);
    horalux_reader_free(reader);
    horalux_reader_free(fixedReader);
    horalux_close(context);
}
