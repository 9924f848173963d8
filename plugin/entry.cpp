// f_horalux, the variable function @HORALUX[datetime,format]: splits the argument
// text, has the date-time read and the format string written into the host's buffer.
#include "calendar/parser.h"
#include "format/engine.h"
#include "horalux/platform.h"
#include "horalux/text.h"
#include "horalux/types.h"
#include "plugin/errors.h"
#include "plugin/host.h"
#include "plugin/plugin.h"

using namespace horalux;

extern "C" int f_horalux(char16_t* buffer) {
    if (buffer == nullptr) return FunctionNoBuffer;
    // The engine empties the host's buffer before it reads the format string, so
    // the format string is read from this copy. It is not cleared first: the copy
    // is NUL-terminated and nothing reads past its NUL.
    char16_t format[FormatCapacity];
    DateTimeValue value = {};
    int32_t utc = 0;

    const char16_t* p = SkipWhiteSpace(buffer);
    if (*p == 0 || *p == u',' || *p == u';') {
        WriteErrorPrefix();
        Qprintf(platform::StandardErrorHandle(), u"Missing date and time\r\n");
        return FunctionFailed;
    }
    const char16_t* rest = p;
    if (ParseDateTime(p, &value, &rest, &utc) != 0) return FunctionFailed;
    const char16_t* q = SkipWhiteSpace(rest);
    if (*q != u',' && *q != u';') {
        WriteErrorPrefix();
        Qprintf(platform::StandardErrorHandle(), u"Syntax error (expected a comma)\r\n");
        WritePositionMarker(buffer, q);
        return FunctionFailed;
    }
    if (q[1] == 0) {
        WriteErrorPrefix();
        Qprintf(platform::StandardErrorHandle(), u"Missing format string\r\n");
        return FunctionFailed;
    }
    CopyBounded(format, q + 1);
    FormatDateTime(buffer, format, value, utc);
    return FunctionSucceeded;
}
