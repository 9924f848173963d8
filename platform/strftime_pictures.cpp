// The GNU C library's strftime pictures in the format language.
#include "platform/pictures.h"

namespace horalux::platform {

namespace {

// A conversion of strftime and the conversions of the language that write the
// same: as it is, and with the flags '-' (no padding), '_' (padded with spaces)
// and '0' (padded with zeros); nullptr where none does. The values are those of
// the years 1601 to 9999, whose four-digit years and two-digit centuries no
// flag changes.
struct StrftimeConversion {
    char16_t conversion;
    const char* plain;
    const char* unpadded;
    const char* spaced;
    const char* zeroed;
};

constexpr StrftimeConversion StrftimeConversions[] = {
    {u'a', "a", nullptr, nullptr, nullptr},
    {u'A', "A", nullptr, nullptr, nullptr},
    {u'b', "b", nullptr, nullptr, nullptr},
    {u'h', "b", nullptr, nullptr, nullptr},
    {u'B', "B", nullptr, nullptr, nullptr},
    {u'C', "C", "C", "C", "C"},
    {u'd', "d", "#d", "e", "d"},
    {u'D', "D", nullptr, nullptr, nullptr},
    {u'e', "e", "#e", "e", "d"},
    {u'F', "F", nullptr, nullptr, nullptr},
    {u'g', "g", nullptr, nullptr, "g"},
    {u'G', "G", "G", "G", "G"},
    {u'H', "H", "#H", "k", "H"},
    {u'I', "I", "#I", "l", "I"},
    {u'j', "j", "#j", nullptr, "j"},
    {u'k', "k", "#k", "k", "H"},
    {u'l', "l", "#l", "l", "I"},
    {u'm', "m", "#m", nullptr, "m"},
    {u'M', "M", "#M", nullptr, "M"},
    {u'n', "n", nullptr, nullptr, nullptr},
    {u'R', "R", nullptr, nullptr, nullptr},
    {u's', "s", nullptr, nullptr, nullptr},
    {u'S', "S", "#S", nullptr, "S"},
    {u't', "t", nullptr, nullptr, nullptr},
    {u'T', "T", nullptr, nullptr, nullptr},
    {u'u', "u", "u", "u", "u"},
    {u'U', "U", "#U", nullptr, "U"},
    {u'V', "V", "#V", nullptr, "V"},
    {u'w', "w", "w", "w", "w"},
    {u'W', "W", "#W", nullptr, "W"},
    {u'y', "y", "#y", nullptr, "y"},
    {u'Y', "Y", "Y", "Y", "Y"},
    {u'z', "z", nullptr, nullptr, nullptr},
    {u'Z', "Z", nullptr, nullptr, nullptr},
    {u'%', "%", nullptr, nullptr, nullptr},
};

const char* FindStrftimeConversion(char16_t conversion, char16_t flag) {
    for (const StrftimeConversion& entry : StrftimeConversions) {
        if (entry.conversion != conversion) continue;
        switch (flag) {
            case u'-': return entry.unpadded;
            case u'_': return entry.spaced;
            case u'0': return entry.zeroed;
            default: return entry.plain;
        }
    }
    return nullptr;
}

// The pictures that a picture calls on nest: %X is "%r" in some locales, and
// T_FMT_AMPM names %p. strftime follows a picture that calls on itself until
// its stack runs out; here that ends the translation.
constexpr int MaxPictureDepth = 3;

// Appends the translation of `picture`; false when a part cannot be translated.
bool TranslateInto(const char16_t* picture, const StrftimeLocale& locale, int depth, PictureFormat& out) {
    if (picture == nullptr || depth > MaxPictureDepth) return false;
    for (const char16_t* p = picture; *p != 0; ++p) {
        if (*p != u'%') {
            out.PutLiteral(*p);
            continue;
        }
        char16_t flag = 0;
        while (p[1] == u'-' || p[1] == u'_' || p[1] == u'0') flag = *++p;  // the last flag counts
        const char16_t conversion = *++p;
        const char16_t* called = nullptr;
        switch (conversion) {
            case u'x': called = locale.date; break;
            case u'X': called = locale.time; break;
            case u'c': called = locale.dateTime; break;
            case u'r':
                called = locale.time12;
                if (called != nullptr && *called == 0) called = u"%I:%M:%S %p";
                break;
            case u'p':
            case u'P':
                if (flag != 0 || locale.designators == StrftimeDesignators::OneEmpty) return false;
                if (locale.designators == StrftimeDesignators::Named) out.PutConversion(conversion == u'p' ? "p" : "P");
                continue;
            default: {
                // Also the end of the picture, %E and %O, widths and the flags ^ and #.
                const char* translated = FindStrftimeConversion(conversion, flag);
                if (translated == nullptr) return false;
                out.PutConversion(translated);
                continue;
            }
        }
        if (flag != 0 || !TranslateInto(called, locale, depth + 1, out)) return false;
    }
    return true;
}

}  // namespace

int TranslateStrftimePicture(const char16_t* picture, const StrftimeLocale& locale, char16_t* buffer,
                             int capacity) {
    PictureFormat out = StartPictureFormat(buffer, capacity);
    const bool readable = TranslateInto(picture, locale, 0, out);
    return out.Finish(readable);
}

}  // namespace horalux::platform
