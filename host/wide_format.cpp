/*
 * Formats printf-style UTF-16 text in one pass over the format. Plain units are copied as they
 * are. Each '%' is parsed into flags, width, precision and size before its argument is read and
 * turned into a body. Digits turns an unsigned magnitude into text and Pad places a body within
 * the width, so the signed and unsigned conversions share both. Arguments are read from a va_copy,
 * so the caller's list is not advanced.
 */
#include "host/wide_format.h"

#include <cstdint>

namespace takecmd {

namespace {

// A body longer than the width is never cut. With '0' fill a leading minus stays in front: "-42"
// at width 6 becomes "-00042". Left alignment always pads with spaces, whatever the fill.
void Pad(std::u16string& out, const std::u16string& body, size_t width, bool left, char16_t fill) {
    if (body.size() >= width) {
        out += body;
    } else if (left) {
        out += body;
        out.append(width - body.size(), u' ');
    } else if (fill == u'0' && !body.empty() && body[0] == u'-') {
        out += u'-';
        out.append(width - body.size(), u'0');
        out.append(body, 1);
    } else {
        out.append(width - body.size(), fill);
        out += body;
    }
}

std::u16string Digits(uint64_t value, unsigned base, bool upper) {
    const char* symbols = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::u16string text;
    // The do-while makes 0 still give "0". For example, 255 in base 16 with upper set gives "FF",
    // built from the last digit forwards.
    do {
        text.insert(text.begin(), char16_t(symbols[value % base]));
        value /= base;
    } while (value != 0);
    return text;
}

}  // namespace

void FormatWide(std::u16string& out, const char16_t* format, va_list arguments) {
    va_list args;
    va_copy(args, arguments);
    for (const char16_t* p = format; *p != 0; ++p) {
        if (*p != u'%') {
            out += *p;
            continue;
        }
        ++p;
        bool left = false;
        char16_t fill = u' ';
        // The flags '-' and '0' may repeat, in any order, before the width.
        for (;; ++p) {
            if (*p == u'-') left = true;
            else if (*p == u'0') fill = u'0';
            else break;
        }
        size_t width = 0;
        while (*p >= u'0' && *p <= u'9') width = width * 10 + size_t(*p++ - u'0');
        // Only %s uses the precision, and SIZE_MAX means no limit.
        size_t precision = SIZE_MAX;
        if (*p == u'.') {
            precision = 0;
            ++p;
            while (*p >= u'0' && *p <= u'9') precision = precision * 10 + size_t(*p++ - u'0');
        }
        int size = 0;  // 0 int, 1 long, 2 64-bit
        // 'h' is skipped because short arguments arrive promoted to int.
        if (*p == u'h') ++p;
        else if (*p == u'l') {
            ++p;
            size = 1;
            if (*p == u'l') { ++p; size = 2; }
        } else if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') {
            p += 3;
            size = 2;
        }
        std::u16string body;
        switch (*p) {
            case u's': {
                const char16_t* s = va_arg(args, const char16_t*);
                if (s == nullptr) s = u"(null)";
                for (size_t i = 0; s[i] != 0 && i < precision; ++i) body += s[i];
                Pad(out, body, width, left, u' ');
                break;
            }
            case u'c':
                body += char16_t(va_arg(args, int));
                Pad(out, body, width, left, u' ');
                break;
            case u'd':
            case u'i': {
                // Reading a long as long makes "%ld" match the caller's type on each platform.
                int64_t v = size == 2 ? va_arg(args, long long) : size == 1 ? va_arg(args, long) : va_arg(args, int);
                // The magnitude is taken in unsigned arithmetic so that INT64_MIN gives
                // 9223372036854775808.
                uint64_t magnitude = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
                body = (v < 0 ? u"-" : u"") + Digits(magnitude, 10, false);
                Pad(out, body, width, left, fill);
                break;
            }
            case u'u':
            case u'x':
            case u'X': {
                uint64_t v = size == 2   ? va_arg(args, unsigned long long)
                             : size == 1 ? va_arg(args, unsigned long)
                                         : va_arg(args, unsigned int);
                body = Digits(v, *p == u'u' ? 10 : 16, *p == u'X');
                Pad(out, body, width, left, fill);
                break;
            }
            case u'%':
                out += u'%';
                break;
            case 0:
                // Stepping back makes the loop's ++p land on the NUL and end, instead of moving
                // past it.
                --p;  // a '%' at the end is dropped
                break;
            default:
                // An unknown conversion is written as '%' and its letter and takes no argument.
                // Any flags and width already read are dropped, so "%5q" gives "%q".
                out += u'%';
                out += *p;
                break;
        }
    }
    va_end(args);
}

}  // namespace takecmd
