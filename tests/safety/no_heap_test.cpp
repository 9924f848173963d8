// No call of f_horalux takes memory from the heap. The program replaces every
// global allocation function (operator new and delete in all their forms) and
// interposes the C library's allocators, forwarding to glibc's own entry points,
// and counts what is taken and given back while the counter is switched on: only
// around the calls. The host services here write nothing anywhere and use fixed
// buffers, so whatever is counted is the plug-in's own; the test platform answers
// from constant data, so the platform takes nothing either.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "format/reader.h"
#include "horalux.h"
#include "horalux/platform.h"
#include "horalux/types.h"
#include "platform/test_platform.h"
#include "plugin/plugin.h"
#include "tests/safety/arguments.h"

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);
void __libc_free(void* block);
}

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
std::atomic<long> releases{0};

void* Counted(void* block) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void Release(void* block) {
    if (block != nullptr && counting.load(std::memory_order_relaxed)) releases.fetch_add(1, std::memory_order_relaxed);
    __libc_free(block);
}

void* NewBlock(size_t size) {
    void* block = Counted(__libc_malloc(size == 0 ? 1 : size));
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void* NewAlignedBlock(size_t size, std::align_val_t alignment) {
    void* block = Counted(__libc_memalign(size_t(alignment), size == 0 ? 1 : size));
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

}  // namespace

// The C library's allocators.
extern "C" {
void* malloc(size_t size) { return Counted(__libc_malloc(size)); }
void* calloc(size_t count, size_t size) { return Counted(__libc_calloc(count, size)); }
void* realloc(void* block, size_t size) { return Counted(__libc_realloc(block, size)); }
void* memalign(size_t alignment, size_t size) { return Counted(__libc_memalign(alignment, size)); }
void* aligned_alloc(size_t alignment, size_t size) { return Counted(__libc_memalign(alignment, size)); }
void* valloc(size_t size) { return Counted(__libc_valloc(size)); }
void* pvalloc(size_t size) { return Counted(__libc_pvalloc(size)); }
int posix_memalign(void** block, size_t alignment, size_t size) {
    *block = Counted(__libc_memalign(alignment, size));
    return *block == nullptr ? ENOMEM : 0;
}
void free(void* block) { Release(block); }
}

// The C++ allocation functions, every replaceable form.
void* operator new(size_t size) { return NewBlock(size); }
void* operator new[](size_t size) { return NewBlock(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Counted(__libc_malloc(size == 0 ? 1 : size)); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Counted(__libc_malloc(size == 0 ? 1 : size)); }
void* operator new(size_t size, std::align_val_t alignment) { return NewAlignedBlock(size, alignment); }
void* operator new[](size_t size, std::align_val_t alignment) { return NewAlignedBlock(size, alignment); }
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return Counted(__libc_memalign(size_t(alignment), size == 0 ? 1 : size));
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return Counted(__libc_memalign(size_t(alignment), size == 0 ? 1 : size));
}
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, size_t) noexcept { Release(block); }
void operator delete[](void* block, size_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete(void* block, std::align_val_t) noexcept { Release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { Release(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { Release(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { Release(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { Release(block); }

namespace {

// The host: counts what the plug-in writes and expands the batch variables from
// fixed texts, inside a batch file or outside one.
std::atomic<int> writes{0};
bool inBatchFile = false;

void CopyText(char16_t* target, const char16_t* source) {
    while ((*target++ = *source++) != 0) {
    }
}

bool StartsWith(const char16_t* text, const char16_t* prefix) {
    for (; *prefix != 0; ++text, ++prefix) {
        if (*text != *prefix) return false;
    }
    return true;
}

}  // namespace

extern "C" int Printf(const char16_t*, ...) {
    ++writes;
    return 0;
}

extern "C" int Qprintf(void*, const char16_t*, ...) {
    ++writes;
    return 0;
}

extern "C" int ExpandVariables(char16_t* buffer, int) {
    if (StartsWith(buffer, u"%_batchname")) {
        CopyText(buffer, u"C:\\jobs\\100% sure.btm [7]  ");
    } else if (StartsWith(buffer, u"%_batch")) {
        CopyText(buffer, inBatchFile ? u"1" : u"0");
    }
    return 0;
}

namespace {

using horalux::ResultCapacity;

struct Counts {
    long allocations;
    long releases;
};

template <typename Work>
Counts CountDuring(Work work) {
    allocations = 0;
    releases = 0;
    counting = true;
    work();
    counting = false;
    return {allocations.load(), releases.load()};
}

// Where the blocks of the counter's own check go, so that no allocation there can
// be proven unused and left out by the compiler.
void* volatile sink = nullptr;

// The counter sees each way of taking memory, so that zero below means something.
TEST(NoHeap, TheCounterSeesEveryAllocator) {
    struct alignas(64) Wide {
        char bytes[64];
    };
    const std::vector<std::pair<const char*, void (*)()>> forms = {
        {"malloc", [] { sink = std::malloc(16); std::free(sink); }},
        {"calloc", [] { sink = std::calloc(4, 4); std::free(sink); }},
        {"realloc", [] { sink = std::realloc(nullptr, 16); std::free(sink); }},
        {"aligned_alloc", [] { sink = std::aligned_alloc(64, 64); std::free(sink); }},
        {"new", [] { int* p = new int(1); sink = p; delete p; }},
        {"new[]", [] { int* p = new int[4]; sink = p; delete[] p; }},
        {"aligned new", [] { Wide* p = new Wide; sink = p; delete p; }},
        {"std::string", [] { std::string text(100, 'x'); sink = &text[0]; }},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.first);
        const Counts counts = CountDuring(form.second);
        EXPECT_GE(counts.allocations, 1);
        EXPECT_GE(counts.releases, 1);
    }
}

class NoHeapCalls : public ::testing::Test {
protected:
    void SetUp() override {
        platform_ = horalux::platform::DefaultTestPlatform();
        horalux::platform::InstallTestPlatform(&platform_);
    }
    void TearDown() override { horalux::platform::InstallTestPlatform(nullptr); }

    // Calls f_horalux with `argument` in a buffer of ResultCapacity units, counting
    // only during the call.
    void ExpectNoHeap(const std::u16string& argument, bool batchFile) {
        SCOPED_TRACE(::testing::PrintToString(argument.substr(0, 60)) + " (" + std::to_string(argument.size()) +
                     " units)" + (batchFile ? " in a batch file" : ""));
        std::vector<char16_t> buffer(ResultCapacity, 0);
        std::copy(argument.begin(), argument.end(), buffer.begin());
        inBatchFile = batchFile;
        writes = 0;
        int result = 1;
        const Counts counts = CountDuring([&] { result = f_horalux(buffer.data()); });
        EXPECT_TRUE(result == 0 || result == -1);
        EXPECT_EQ(writes.load() > 0, result == -1);
        EXPECT_EQ(counts.allocations, 0);
        EXPECT_EQ(counts.releases, 0);
        ++calls_[result == 0 ? 0 : 1];
    }

    horalux::platform::TestPlatform platform_;
    int calls_[2] = {0, 0};  // results, errors
};

TEST_F(NoHeapCalls, NoCallTakesMemory) {
    std::vector<std::u16string> arguments(std::begin(horalux::safety::VariedArguments),
                                          std::end(horalux::safety::VariedArguments));
    for (const std::u16string& full : horalux::safety::FullArguments()) arguments.push_back(full);
    // The clock is the test platform's, so the rows that read it are fixed here too.
    for (const char16_t* clock : {u"*,%c", u"**,%c %Z", u"+1,%F", u"-1 Z,%F", u"+3067671 Z,%F"}) {
        arguments.push_back(clock);
    }
    for (const std::u16string& argument : arguments) {
        ExpectNoHeap(argument, false);
        ExpectNoHeap(argument, true);
    }
    // Both kinds of call were made.
    EXPECT_GT(calls_[0], 10);
    EXPECT_GT(calls_[1], 10);
}

// The zone, locale and registry data that take other paths through the engine.
TEST_F(NoHeapCalls, NoCallTakesMemoryInOtherZonesAndLocales) {
    horalux::platform::SetTestUtcValue(platform_, u"Coordinated Universal Time");
    for (const horalux::platform::TestLocale* locale : {&horalux::platform::TestFrench, &horalux::platform::TestArabic}) {
        platform_.userLocale = locale;
        for (int32_t state : {horalux::platform::ZoneDaylight, horalux::platform::ZoneUnknown,
                              horalux::platform::ZoneInvalid}) {
            platform_.zoneState = state;
            ExpectNoHeap(horalux::safety::VariedArguments[0], false);
            ExpectNoHeap(horalux::safety::VariedArguments[2], false);
        }
    }
}

// Reading a text with input formats, the ones that fail included, and epoch
// seconds: the names are loaded before, once, as a front end loads them.
TEST_F(NoHeapCalls, NoReadingTakesMemory) {
    using namespace horalux;
    static ReadingNames names;
    LoadReadingNames(names);
    ClockReading clock{};
    platform::ReadLocalTime(clock.local);
    platform::ReadSystemTime(clock.utc);
    const char16_t* const formats[] = {u"%d/%b/%Y:%H:%M:%S %z", u"%A %?d %B %OY", u"%G-W%V-%u %r",
                                       u"%s", u"%d{{5:*}} %B{{.3}} %~Y %#Z"};
    const char16_t* const texts[] = {u"05/Mar/2024:13:05:09 +0100", u"Tuesday 5th March MMXXIV",
                                     u"2024-W10-2 01:05:09 PM", u"1709643909", u"***05 Mar 2024 A",
                                     u"Tuesday 2024-03-06", u"05/Foo/2024", u"", u"@-1.5", u"@x"};
    for (const char16_t* text : texts) {
        ReadMoment moment{};
        ArgumentError error{};
        const Counts counts = CountDuring([&] {
            ReadWithFormats(text, formats, sizeof formats / sizeof formats[0], names, clock, moment, error);
            ReadEpochSeconds(text, moment, error);
            CheckInputFormat(text, names, error);
        });
        EXPECT_EQ(counts.allocations, 0);
        EXPECT_EQ(counts.releases, 0);
    }
}

// The C library's platform, in the locale the environment names: the test runs
// again with LC_TIME naming a locale whose texts the C library reads. What the
// platform makes on its first use it keeps, so the call after it takes nothing.
TEST(NoHeapNative, NamesPicturesAndDigitsOfTheEnvironmentsLocale) {
    const std::u16string argument = u"2024-02-05T13:00,%A %B %a %b %p|%x|%#x|%X|%#X|%~d|%EA %Eb";
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call == 0 ? "the first call" : "a later call");
        std::vector<char16_t> buffer(ResultCapacity, 0);
        std::copy(argument.begin(), argument.end(), buffer.begin());
        int result = 1;
        const Counts counts = CountDuring([&] { result = f_horalux(buffer.data()); });
        EXPECT_EQ(result, 0);
        if (call > 0) {
            EXPECT_EQ(counts.allocations, 0);
            EXPECT_EQ(counts.releases, 0);
        }
        // A locale named for the names was found and read: they are not English.
        const char* named = std::getenv("LC_TIME");
        if (named != nullptr && std::strcmp(named, "C") != 0) {
            EXPECT_TRUE(std::any_of(buffer.begin(), buffer.end(), [](char16_t unit) { return unit >= 0x80; }));
        }
    }
}

// The locale's pictures as a reader loads them, each translated from the
// locale's own pictures in its character set.
TEST(NoHeapNative, PicturesOfTheEnvironmentsLocale) {
    using namespace horalux::platform;
    const auto readAll = [] {
        char16_t picture[128];
        ReadLocalePicture(false, DateShort, picture, 128);
        ReadLocalePicture(false, DateLong, picture, 128);
        ReadLocalePicture(true, 0, picture, 128);
        ReadLocalePicture(true, TimeNoMarker | TimeForce24Hour, picture, 128);
    };
    readAll();  // what the platform makes on its first use
    const Counts counts = CountDuring(readAll);
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_EQ(counts.releases, 0);
}

}  // namespace

// The C interface: after horalux_open, which makes the context, no call takes
// memory, in named zones and locales (one whose texts the C library reads from
// EUC-JP), through both faces, the errors and the refusals included, on the
// thread that made the context and on the first calls of a thread of its own,
// where the C library would make anything it keeps for each thread. Run with
// LOCPATH at the build's locales.
TEST(NoHeapLibrary, NoCallOfTheInterfaceTakesMemory) {
    struct Place {
        const char* zone;
        const char* locale;
    };
    const char* const formats[] = {"%A %d %B %Y %H:%M:%S %j %V %G %u %w", "%c|%#c|%x|%X|%p|%~d|%EA %Eb %z %Z %#Z %s",
                                   "%{{12:*}}B %OY %?d \\u20ac"};
    const char* const texts[] = {"2024-03-05 13:45", "2024-03-31 02:30", "2024-W10-2T08:00Z", "*", "@1709645100.5",
                                 "x2024"};
    const char* const inputFormats[] = {"%d/%b/%Y:%H:%M:%S %z", "%A %?d %B %OY", "%x %X"};
    const char* const readTexts[] = {"05/Mar/2024:13:45:00 +0100", "Tuesday 05th March MMXXIV", "05/Mxr/2024"};
    for (const Place& place : {Place{"Europe/Paris", "fr_FR.UTF-8"}, Place{"Asia/Tokyo", "ja_JP.EUC-JP"},
                               Place{"America/St_Johns", "C"}}) {
        SCOPED_TRACE(std::string(place.zone) + " " + place.locale);
        horalux_error error;
        horalux_context* context = horalux_open(place.zone, place.locale, &error);
        ASSERT_NE(context, nullptr) << error.message;
        int calls = 0;
        const auto callAll = [&] {
            char result[512];
            uint16_t result16[512];
            const uint16_t format16[] = {u'%', u'c', u' ', u'%', u'A', 0};
            size_t length = 0;
            for (const char* format : formats) {
                horalux_write_instant(context, 1709645100, 250000000, format, result, sizeof result, &length, &error);
                horalux_write_instant(context, 1709645100, 0, format, result, 4, &length, &error);
                const horalux_fields fields = {2024, 10, 27, 2, 30, 0, 0, 0};
                horalux_write_fields(context, &fields, format, result, sizeof result, &length, &error);
                for (const char* text : texts) {
                    horalux_write_text(context, text, format, result, sizeof result, &length, &error);
                    calls += 3;
                }
            }
            horalux_call(context, "2024-03-05 13:45,%c %Z", result, sizeof result, &length, &error);
            horalux_call(context, "2024-03-05 x,%F", result, sizeof result, &length, &error);
            horalux_write_instant_utf16(context, 0, 0, format16, result16, 512, &length, &error);
            horalux_moment moment;
            for (const char* text : readTexts) horalux_read(context, text, inputFormats, 3, &moment, &error);
            horalux_read(context, "2024-03-05T12:00Z", nullptr, 0, &moment, &error);
            calls += 7;
        };
        const Counts counts = CountDuring(callAll);
        EXPECT_GT(calls, 50);
        EXPECT_EQ(counts.allocations, 0);
        EXPECT_EQ(counts.releases, 0);
        // Counted inside the thread, which the thread's own making is not.
        Counts onAnotherThread{-1, -1};
        std::thread([&] { onAnotherThread = CountDuring(callAll); }).join();
        EXPECT_EQ(onAnotherThread.allocations, 0);
        EXPECT_EQ(onAnotherThread.releases, 0);

        // Writers and readers take their memory when they are made; no call
        // with one takes any, a search through a line and a column included.
        std::vector<horalux_writer*> writers;
        for (const char* format : formats) writers.push_back(horalux_prepare_writer(context, format, &error));
        writers.push_back(horalux_prepare_writer(context, "%FT%T.%#f%:z %s%L", &error));
        horalux_reader* reader = horalux_prepare_reader(context, inputFormats, 3, &error);
        const char* const epochFormats[] = {"%s%L", "%b %e %T"};
        horalux_reader* finder = horalux_prepare_reader(context, epochFormats, 2, &error);
        const char* const fixedFormats[] = {"%Y-%m-%d %H:%M:%S"};
        horalux_reader* fixedReader = horalux_prepare_reader(context, fixedFormats, 1, &error);
        ASSERT_NE(fixedReader, nullptr);
        ASSERT_NE(reader, nullptr);
        ASSERT_NE(finder, nullptr);
        int preparedCalls = 0;
        const Counts preparedCounts = CountDuring([&] {
            char result[512];
            size_t length = 0;
            const int64_t values[] = {1709645100250, INT64_MIN, -1, 1729992600000};
            int64_t offsets[5] = {0, 0, 0, 0, 0};
            size_t done = 0;
            horalux_moment moment;
            horalux_local_time local;
            const horalux_fields fields = {2024, 10, 27, 2, 30, 0, 0, 0};
            for (horalux_writer* writer : writers) {
                ASSERT_NE(writer, nullptr);
                horalux_writer_instant(writer, 1709645100, 250000000, result, sizeof result, &length, &error);
                horalux_writer_instant(writer, 1709645100, 0, result, 4, &length, &error);
                for (int32_t occurrence : {HORALUX_AS_DATE, HORALUX_FIRST, HORALUX_SECOND}) {
                    horalux_writer_fields(writer, &fields, occurrence, result, sizeof result, &length, &error);
                }
                horalux_writer_instants(writer, values, 4, HORALUX_MILLISECONDS, result, sizeof result, offsets,
                                        &done, &error);
                horalux_writer_instants(writer, values, 4, HORALUX_MILLISECONDS, result, 8, offsets, &done, &error);
                preparedCalls += 7;
            }
            for (const char* text : readTexts) {
                horalux_reader_read(reader, text, std::strlen(text), nullptr, &moment, &error);
                horalux_reader_read(reader, text, std::strlen(text), &moment, &moment, &error);
            }
            const char line[] = "<13>Oct 27 02:30:00 host: {\"ts\":1709645100250} 99999999999999999";
            horalux_reader_find(finder, line, sizeof line - 1, nullptr, nullptr, nullptr, &moment, &error);
            horalux_reader_find(finder, "none", 4, nullptr, nullptr, nullptr, &moment, &error);
            horalux_find_local_time(context, &fields, &local, &error);
            // A column of texts, of the fixed form among them, and an echo.
            const char column[] = "2024-03-05 13:05:0905/Mar/2024:13:05:09 +0100junk";
            const int64_t textOffsets[] = {0, 19, 45, 49};
            int64_t instants[3];
            for (horalux_reader* columnReader : {reader, fixedReader}) {
                horalux_reader_instants(columnReader, column, textOffsets, 3, nullptr, HORALUX_NANOSECONDS, instants,
                                        &done, &error);
                horalux_reader_instants(columnReader, column, textOffsets, 1, &moment, HORALUX_SECONDS, instants,
                                        &done, &error);
            }
            horalux_echo("05/Foo/2024\t\u202E", 3, result, sizeof result, &length, &error);
            horalux_echo("05/Foo/2024", 3, result, 4, &length, &error);
            preparedCalls += 15;
        });
        EXPECT_GT(preparedCalls, 30);
        EXPECT_EQ(preparedCounts.allocations, 0);
        EXPECT_EQ(preparedCounts.releases, 0);
        for (horalux_writer* writer : writers) horalux_writer_free(writer);
        horalux_reader_free(reader);
        horalux_reader_free(finder);
        horalux_reader_free(fixedReader);
        horalux_close(context);
    }
}
