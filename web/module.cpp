// The playground's module: the whole call of the format language and the table of
// facts, exported to the page's script. The script writes an argument text into
// the text buffer, calls horalux_call, and reads the result from the same buffer,
// or the error text from the error buffer. The two buffers are the module's only
// data that change; each call starts them afresh.
#include <cstdint>

#include "calendar/errors.h"
#include "calendar/parser.h"
#include "format/call.h"
#include "format/facts.h"
#include "horalux/text.h"
#include "horalux/types.h"

#define HORALUX_EXPORT(name) extern "C" __attribute__((export_name(name)))

namespace horalux::web {
namespace {

// An error as the tool writes it after "horalux: ": the message, and under it,
// when the position of the fault is known, an empty line, the argument text and a
// caret under the fault. The last line end is left out.
constexpr size_t ErrorTextCapacity = MessageCapacity + ResultCapacity + MarkerCapacity + 2;

char16_t text[ResultCapacity];
char16_t errorText[ErrorTextCapacity];
bool resultCut;  // the last call's result was cut at the buffer's end
uint32_t errorPart;  // the input at fault in the last call's error: 1 the date-time, 2 the format

// Appends to errorText; the one place that writes into it, clamped at its end.
struct ErrorWriter {
    size_t length = 0;

    void Put(char16_t unit) {
        if (length + 1 < ErrorTextCapacity) errorText[length++] = unit;
    }
    void Put(const char16_t* units, size_t count) {
        for (size_t i = 0; i < count; ++i) Put(units[i]);
    }
};

void WriteErrorText(const ArgumentError& error) {
    ErrorWriter out;
    char16_t message[MessageCapacity];
    size_t length = WriteMessageText(error, u"\n", message);
    if (error.echo == nullptr && length > 0 && message[length - 1] == u'\n') --length;
    out.Put(message, length);
    if (error.echo != nullptr) {
        out.Put(u'\n');
        out.Put(error.echo, TextLength(error.echo));
        out.Put(u'\n');
        for (const char16_t* p = error.echo; p < error.caret; ++p) out.Put(u' ');
        out.Put(u'^');
    }
    errorText[out.length] = 0;
}

}  // namespace
}  // namespace horalux::web

using namespace horalux;

HORALUX_EXPORT("horalux_text") char16_t* HoraluxText() { return web::text; }
HORALUX_EXPORT("horalux_text_capacity") uint32_t HoraluxTextCapacity() { return ResultCapacity; }
HORALUX_EXPORT("horalux_error") const char16_t* HoraluxError() { return web::errorText; }

// Formats the argument text in the text buffer, with a '%' of an escape written
// once. Returns the length of the result, now in the text buffer, or -1 with the
// error text in the error buffer and the text buffer as it was.
HORALUX_EXPORT("horalux_call") int32_t HoraluxCall() {
    web::errorText[0] = 0;
    web::text[ResultCapacity - 1] = 0;
    web::resultCut = false;
    web::errorPart = 0;
    ArgumentError error;
    if (FormatArgumentText(web::text, EscapedPercent::Once, error, &web::resultCut) != 0) {
        web::WriteErrorText(error);
        // Only an empty format string is the format's fault; every other error is
        // found while the date-time is read, or where it should end.
        web::errorPart = error.message == Message::MissingFormat ? 2 : 1;
        return -1;
    }
    return int32_t(TextLength(web::text));
}

// 1 when the last call's result was cut where the plug-in's buffer ends, as the
// plug-in cuts it; 0 otherwise.
HORALUX_EXPORT("horalux_result_cut") uint32_t HoraluxResultCut() { return web::resultCut ? 1 : 0; }

// Which input the last call's error is about: 1 the date-time, 2 the format
// string; 0 after a result.
HORALUX_EXPORT("horalux_error_part") uint32_t HoraluxErrorPart() { return web::errorPart; }

// Writes into the error buffer what the tool says of an argument text too long
// for the buffer, which the page refuses before the call, and returns it.
HORALUX_EXPORT("horalux_too_long_error") const char16_t* HoraluxTooLongError() {
    char16_t message[MessageCapacity];
    web::ErrorWriter out;
    out.Put(message, WriteTooLongText(u"the argument text", message));
    web::errorText[out.length] = 0;
    return web::errorText;
}

HORALUX_EXPORT("horalux_fact_count") uint32_t HoraluxFactCount() { return uint32_t(FactCount); }

// The texts of fact `index`: 0 the heading of its group, 1 its syntax, 2 its
// description, 3 its example. nullptr past the table.
HORALUX_EXPORT("horalux_fact_text") const char16_t* HoraluxFactText(uint32_t index, uint32_t which) {
    if (index >= FactCount) return nullptr;
    const Fact& fact = Facts[index];
    switch (which) {
        case 0: return FactGroupTitle(fact.group);
        case 1: return fact.syntax;
        case 2: return fact.description;
        case 3: return fact.example;
    }
    return nullptr;
}

HORALUX_EXPORT("horalux_fact_group") uint32_t HoraluxFactGroup(uint32_t index) {
    return index < FactCount ? uint32_t(Facts[index].group) : 0;
}
