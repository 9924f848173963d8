// f_horalux, the variable function @HORALUX[datetime,format]: has the argument text
// split, the date-time read and the format string written into the host's buffer,
// and writes what went wrong to the host's standard error.
#include "calendar/errors.h"
#include "format/call.h"
#include "horalux/types.h"
#include "plugin/errors.h"
#include "plugin/plugin.h"

using namespace horalux;

extern "C" int f_horalux(char16_t* buffer) {
    if (buffer == nullptr) return FunctionNoBuffer;
    // Take Command expands the line again once the function has returned, so a '%'
    // that an escape writes stands twice in the result.
    ArgumentError error;
    if (FormatArgumentText(buffer, EscapedPercent::Twice, error) != 0) {
        WriteArgumentError(error);
        return FunctionFailed;
    }
    return FunctionSucceeded;
}
