// The tool's system layer on Linux and other POSIX systems: UTF-8 arguments,
// streams and files.
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <string>

#include "horalux/utf8.h"
#include "tool/system.h"

namespace horalux::tool::system {
namespace {

int Descriptor(Stream stream) { return stream == Stream::Output ? 1 : 2; }

// The C library's text for an error number, or the number where the text is not
// UTF-8.
std::u16string ErrorText(int number) {
    const char* text = strerror(number);
    char16_t units[512];
    size_t length = 0;
    if (DecodeUtf8Text(reinterpret_cast<const unsigned char*>(text), strlen(text), units, 512, length) !=
        Utf8Status::Ok) {
        const std::string digits = std::to_string(number);
        return u"error " + std::u16string(digits.begin(), digits.end());
    }
    return std::u16string(units, length);
}

bool WriteAll(int fd, const char* bytes, size_t count, std::u16string& error) {
    while (count > 0) {
        const ssize_t n = write(fd, bytes, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = ErrorText(errno);
            return false;
        }
        bytes += n;
        count -= size_t(n);
    }
    return true;
}

// The argument's bytes as UTF-16; a byte outside any UTF-8 sequence is kept as
// RawByteUnit, and the argument marked not valid.
Argument ArgumentOf(const char* bytes) {
    Argument argument{u"", true};
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char* const end = p + strlen(bytes);
    while (p < end) {
        const unsigned char* const start = p;
        const char32_t cp = DecodeUtf8(p, end);
        // DecodeUtf8 reads a malformed sequence as U+FFFD from one byte; the
        // character itself takes three.
        if (cp == 0xFFFD && p - start == 1) {
            argument.text.push_back(RawByteUnit(*start));
            argument.valid = false;
        } else if (cp > 0xFFFF) {
            argument.text.push_back(HighSurrogate(cp));
            argument.text.push_back(LowSurrogate(cp));
        } else {
            argument.text.push_back(char16_t(cp));
        }
    }
    return argument;
}

// The name of a file as its argument gives it: UTF-8, the stray bytes kept.
std::string NameBytes(const Argument& path) {
    std::string name;
    for (const char16_t* p = path.text.c_str(); *p != 0;) {
        if (!path.valid && IsRawByteUnit(*p)) {
            name.push_back(char(*p++ & 0xFF));
            continue;
        }
        char encoded[4];
        name.append(encoded, size_t(EncodeUtf8(NextCodePoint(p), encoded)));
    }
    return name;
}

}  // namespace

const char16_t* LineEnd() { return u"\n"; }

bool IsTerminal(Stream stream) { return isatty(Descriptor(stream)) == 1; }

const char16_t* HelpSwitch() { return nullptr; }

bool Write(Stream stream, const char16_t* units, size_t count, std::u16string& error) {
    return WriteUtf8Slices(units, count,
                           [&](const char* bytes, size_t n) { return WriteAll(Descriptor(stream), bytes, n, error); });
}

bool OpenInput(const Argument& path, Input& input, std::u16string& error) {
    input.standardInput = path.text == u"-";
    int fd = 0;
    if (!input.standardInput) {
        fd = open(NameBytes(path).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            error = ErrorText(errno);
            return false;
        }
    }
    input.handle = fd;
    input.terminal = isatty(fd) == 1;
    return true;
}

long ReadInput(Input& input, char* bytes, size_t capacity, std::u16string& error) {
    for (;;) {
        const ssize_t n = read(int(input.handle), bytes, capacity);
        if (n >= 0) return long(n);
        if (errno == EINTR) continue;
        error = ErrorText(errno);
        return -1;
    }
}

void CloseInput(Input& input) {
    if (!input.standardInput) close(int(input.handle));
}

bool ReadModificationTime(const Argument& path, int64_t& seconds, uint32_t& nanosecond, std::u16string& error) {
    struct stat status;
    if (stat(NameBytes(path).c_str(), &status) != 0) {
        error = ErrorText(errno);
        return false;
    }
    // tv_nsec is [0, 999999999] also before 1970.
    seconds = int64_t(status.st_mtim.tv_sec);
    nanosecond = uint32_t(status.st_mtim.tv_nsec);
    return true;
}

}  // namespace horalux::tool::system

int main(int argc, char** argv) {
    // The C library's locale for its own messages (strerror); the names and
    // pictures of dates come from the locale of LC_ALL, LC_TIME or LANG as the
    // platform reads it.
    std::setlocale(LC_ALL, "");
    std::vector<horalux::tool::Argument> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(horalux::tool::system::ArgumentOf(argv[i]));
    return horalux::tool::Run(arguments);
}
