// The locale's pictures as formats of the language, so that a reader can read
// back what FormatLocaleDate and FormatLocaleTime write: the Windows pictures
// (those of GetDateFormatW and GetTimeFormatW, and of the test platform) and the
// C library's strftime pictures, each translated into a format that writes the
// same text. platform/picture_letters.cpp translates the first,
// platform/strftime_pictures.cpp the second; nothing here touches the operating
// system, allocates or keeps anything.
//
// Both write the format and its NUL into `buffer` and return the units written,
// NUL included, as ReadLocaleInfo does. They return 0, with the buffer emptied
// when it has room, when the picture writes something that no format of the
// language reads back, or when the format does not fit.
#pragma once

#include <cstdint>

#include "horalux/platform.h"

namespace horalux::platform {

// Flags of FormatLocaleTime that ask for a 24-hour time without designator,
// which the native platforms write as HH:mm:ss rather than with the locale's
// time picture.
inline bool IsPlain24HourTime(uint32_t flags) {
    return (flags & (TimeNoMarker | TimeForce24Hour)) == (TimeNoMarker | TimeForce24Hour);
}

// How GetDateFormatW or GetTimeFormatW reads a picture.
struct WindowsPictureRules {
    // The time's letters h, H, m, s and t; otherwise the date's d, M, y and g.
    // Each function copies the other's letters as text.
    bool time;
    // TimeNoMarker and TimeForce24Hour, as GetTimeFormatW takes them.
    uint32_t timeFlags;
    // The locale has genitive month names, or abbreviations: beside a day number
    // a month is then named otherwise than the language's %B, or %b, names it.
    bool genitiveNames;
    bool genitiveAbbreviations;
};

int TranslateWindowsPicture(const char16_t* picture, const WindowsPictureRules& rules, char16_t* buffer,
                            int capacity);

// What strftime writes for the designators of a picture's %p and %P, beside the
// language's own %p, which writes "AM" and "PM" for a locale that names none.
enum class StrftimeDesignators : uint8_t {
    Named,    // both named: %p writes what the language's %p writes
    Empty,    // neither named: %p writes nothing
    OneEmpty  // only one named: no format writes both as strftime does
};

// The locale's texts that a strftime picture calls on, decoded; nullptr for one
// that could not be read.
struct StrftimeLocale {
    const char16_t* date;      // %x: D_FMT
    const char16_t* time;      // %X: T_FMT
    const char16_t* dateTime;  // %c: D_T_FMT
    const char16_t* time12;    // %r: T_FMT_AMPM; empty for "%I:%M:%S %p"
    StrftimeDesignators designators;
};

// Translates a picture of the GNU C library's strftime, its pictures %x, %X, %c
// and %r expanded from `locale`. Eras and alternative digits (%E and %O), and the
// flags and widths that no conversion of the language writes alike, cannot be
// translated.
int TranslateStrftimePicture(const char16_t* picture, const StrftimeLocale& locale, char16_t* buffer,
                             int capacity);

// The format being written, all of it within the capacity or nothing: the one
// place that writes into a translator's buffer.
struct PictureFormat {
    char16_t* buffer;
    int capacity;
    int length;
    bool full;
    // The last thing written is a conversion, which a padding clause may follow.
    bool afterConversion;

    void Put(char16_t unit) {
        if (length + 1 < capacity) {
            buffer[length++] = unit;
        } else {
            full = true;
        }
    }

    // `conversion` without its '%': "d", "#d".
    void PutConversion(const char* conversion) {
        Put(u'%');
        while (*conversion != 0) Put(char16_t(*conversion++));
        afterConversion = true;
    }

    // Text copied as it is: '%' and '\' are escaped, and a '{' right after a
    // conversion is set apart by "\-", or "{{" would open a padding clause.
    void PutLiteral(char16_t unit) {
        if (unit == u'%' || unit == u'\\') {
            Put(unit);
        } else if (unit == u'{' && afterConversion) {
            Put(u'\\');
            Put(u'-');
        }
        Put(unit);
        afterConversion = false;
    }

    // Drops what was written after `mark`, a length the format had.
    void CutTo(int mark, bool conversionBefore) {
        length = mark;
        afterConversion = conversionBefore;
    }

    int Finish(bool readable) {
        if (buffer == nullptr || capacity < 1) return 0;
        if (!readable || full) {
            buffer[0] = 0;
            return 0;
        }
        buffer[length] = 0;
        return length + 1;
    }
};

inline PictureFormat StartPictureFormat(char16_t* buffer, int capacity) {
    return PictureFormat{buffer, buffer == nullptr ? 0 : capacity, 0, false, false};
}

}  // namespace horalux::platform
