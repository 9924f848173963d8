// The Windows picture letters in the format language.
#include "horalux/platform.h"
#include "platform/pictures.h"

namespace horalux::platform {

namespace {

// A letter of a picture and the conversions that write what a run of it writes:
// a run of one, two, three, and four or more; nullptr where no conversion of the
// language writes the same.
struct PictureLetter {
    char16_t letter;
    bool time;
    const char* runs[4];
};

constexpr PictureLetter PictureLetters[] = {
    {u'd', false, {"#d", "d", "a", "A"}},
    {u'M', false, {"#m", "m", "b", "B"}},
    // What one y writes is not agreed on (Wine pads it to two digits, as yy), so
    // no one conversion reads it back.
    {u'y', false, {nullptr, "y", "Y", "Y"}},
    {u'g', false, {nullptr, nullptr, nullptr, nullptr}},  // the era
    {u'h', true, {"#I", "I", "I", "I"}},
    {u'H', true, {"#H", "H", "H", "H"}},
    {u'm', true, {"#M", "M", "M", "M"}},
    {u's', true, {"#S", "S", "S", "S"}},
    // One t is the designator's first letter, which no conversion writes.
    {u't', true, {nullptr, "p", "p", "p"}},
};

const PictureLetter* FindPictureLetter(char16_t letter, bool time) {
    for (const PictureLetter& entry : PictureLetters) {
        if (entry.letter == letter && entry.time == time) return &entry;
    }
    return nullptr;
}

}  // namespace

// Without its marker, GetTimeFormatW drops the text that joins the marker to the
// field before it, and after it every character up to the next field but the
// unquoted spaces: "tt h:mm" writes " 9:05", "h:mm' X 'tt" writes "9:05".
int TranslateWindowsPicture(const char16_t* picture, const WindowsPictureRules& rules, char16_t* buffer,
                            int capacity) {
    PictureFormat out = StartPictureFormat(buffer, capacity);
    const bool dropMarker = rules.time && (rules.timeFlags & TimeNoMarker) != 0;
    const bool force24 = rules.time && (rules.timeFlags & TimeForce24Hour) != 0;
    int fieldEnd = 0;  // the length of the format after its last field
    bool afterMarker = false;
    bool dayNumber = false;
    bool monthName = false;
    bool monthAbbreviation = false;
    for (const char16_t* p = picture; *p != 0;) {
        if (*p == u'\'') {
            // Quoted text runs to the next lone quote, or to the end; two quotes are one.
            for (++p; *p != 0; ++p) {
                if (*p == u'\'') {
                    if (p[1] != u'\'') {
                        ++p;
                        break;
                    }
                    ++p;
                }
                if (!afterMarker) out.PutLiteral(*p);
            }
            continue;
        }
        const char16_t letter = *p;
        int run = 1;
        while (p[run] == letter) ++run;
        p += run;
        const PictureLetter* entry = FindPictureLetter(force24 && letter == u'h' ? u'H' : letter, rules.time);
        if (entry == nullptr) {
            if (afterMarker && letter != u' ') continue;
            for (int i = 0; i < run; ++i) out.PutLiteral(letter);
            continue;
        }
        if (letter == u't' && dropMarker) {
            out.CutTo(fieldEnd, fieldEnd > 0);
            afterMarker = true;
            continue;
        }
        const char* conversion = entry->runs[run < 4 ? run - 1 : 3];
        if (conversion == nullptr) return out.Finish(false);
        out.PutConversion(conversion);
        fieldEnd = out.length;
        afterMarker = false;
        if (letter == u'd' && run <= 2) dayNumber = true;
        if (letter == u'M' && run == 3) monthAbbreviation = true;
        if (letter == u'M' && run >= 4) monthName = true;
    }
    const bool genitive = (rules.genitiveNames && monthName) || (rules.genitiveAbbreviations && monthAbbreviation);
    return out.Finish(!(dayNumber && genitive));
}

}  // namespace horalux::platform
