// Concurrent calls of the real DLL's f_horalux under Wine: 8 threads, each with its
// own buffer, give what one thread gives, unit for unit. The DLL is loaded into
// this program; its host imports resolve to the stand-in host's TakeCmd.dll beside
// it. Every row succeeds and none reads the clock, so no call writes to standard
// error and every call of a row has one right answer.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/safety/arguments.h"
#include "tests/windows/process.h"

namespace {

using Function = int (*)(wchar_t*);
constexpr size_t Capacity = 8192;

// Local and UTC values (the latter read the registry for the zone's name), every
// conversion, flags, escapes and padding clauses.
const char16_t* const Rows[] = {
    u"2024-03-05T13:05:09.250,%a %A %b %B %c %C %d %D %e %F %g %G %h %H %I %j %J %k %K %l %L %m %M %N %p %P "
    u"%Q %r %R %s %S %T %u %U %v %V %w %W %x %X %y %Y %z %Z %% %@ %\u00C6 %\u00E6 %\u00E7",
    u"2024-03-05T13:05:09.250Z,%#a %#A %#b %#B %#c %#x %#X %#Z %Z %z %s %#Q %#v",
    u"2024-12-21 00:30:59 UTC,%Ea %EA %#Ea %EB %Oy %OY %#OC %ON %OH %?d %O?m %#O?d %~d %!A %^B %,Z %!,a",
    u"1999-W52-7 23:59:59.999,%OY %#OY %O?G %?V %~J %s %!p %P",
    u"2024-W01-3,\\a\\b\\c\\n\\p\\q\\t\\-\\\\\\#65\\101\\x41\\u0041\\U0001F600\\U00110000",
    u"2024-060,%d{{5}}|%d{{-5:*}}|%d{{~6:0x1F600}}|%A{{3.5}}|%B{{.2}}|%Y{{1023}}|%m{{5:128}}|%H{{5:ab}}",
    u"1601-01-01,%J %s %G-W%V-%u %U %W %j",
    u"9999-12-31T23:59:59.999Z,%J %s %G-W%V-%u %U %W %j %Z",
    u"  2024-02-29  ;  %d;%m,%Y",
};

struct Outcome {
    int result;
    std::vector<wchar_t> buffer;  // all Capacity units
};

Outcome Call(Function function, const std::u16string& argument) {
    Outcome outcome{1, std::vector<wchar_t>(Capacity, wchar_t(0xA5A5))};
    for (size_t i = 0; i < argument.size(); ++i) outcome.buffer[i] = wchar_t(argument[i]);
    outcome.buffer[argument.size()] = 0;
    outcome.result = function(outcome.buffer.data());
    return outcome;
}

TEST(FunctionThreads, ConcurrentCallsGiveTheResultsOfOneThread) {
    const std::wstring path = e2e::BinDirectory() + L"\\plugins\\Horalux.dll";
    HMODULE library = LoadLibraryW(path.c_str());
    ASSERT_NE(library, nullptr) << "error " << GetLastError();
    const Function function =
        reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, "f_horalux")));
    ASSERT_NE(function, nullptr);

    std::vector<std::u16string> arguments(std::begin(Rows), std::end(Rows));
    const std::vector<std::u16string> full = horalux::safety::FullArguments();
    arguments.push_back(full[0]);  // a result that fills the buffer
    arguments.push_back(full[1]);  // one that meets its end with a pair
    std::vector<Outcome> expected;
    for (const std::u16string& argument : arguments) {
        expected.push_back(Call(function, argument));
        ASSERT_EQ(expected.back().result, 0) << ::testing::PrintToString(argument.substr(0, 40));
    }

    constexpr int Threads = 8;
    constexpr int Rounds = 200;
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
                    const size_t row = (i + size_t(t)) % arguments.size();
                    const Outcome outcome = Call(function, arguments[row]);
                    if (outcome.result != expected[row].result || outcome.buffer != expected[row].buffer) {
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
    FreeLibrary(library);
}

}  // namespace
