// The error prefix and the position marker.
#include "plugin/errors.h"

#include "horalux/platform.h"
#include "horalux/text.h"
#include "horalux/types.h"
#include "horalux/version.h"
#include "plugin/host.h"

namespace horalux {

int WriteErrorPrefix() {
    void* const standardError = platform::StandardErrorHandle();
    Qprintf(standardError, u"%s plugin: ", u"" HORALUX_NAME);
    char16_t buffer[ExpansionCapacity] = u"%_batch";
    ExpandVariables(buffer, 1);
    // The host expands %_batch to 0 outside a batch file; anything else, an empty
    // expansion included, means that one is running.
    if (buffer[0] == u'0') return 0;
    CopyBounded(buffer, u"%_batchname [%_batchline]  ");
    ExpandVariables(buffer, 1);
    // Written as an argument, not as a format, so a '%' in the name stays as it is.
    Qprintf(standardError, u"%s", buffer);
    return 0;
}

// The caret line holds up to MarkerCapacity - 2 spaces: an argument text fills at
// most ResultCapacity - 1 units, and its terminator is the farthest position a
// caller can name.
int WritePositionMarker(const char16_t* text, const char16_t* position) {
    if (text == nullptr || position == nullptr) return -1;
    if (position < text) return -2;
    static_assert(MarkerCapacity >= ResultCapacity + 1, "the caret may stand under the terminator of a full argument");
    size_t n = size_t(position - text);
    if (n > MarkerCapacity - 2) n = MarkerCapacity - 2;
    char16_t marker[MarkerCapacity];
    for (size_t i = 0; i < n; ++i) marker[i] = u' ';
    marker[n] = u'^';
    marker[n + 1] = 0;
    void* const standardError = platform::StandardErrorHandle();
    Qprintf(standardError, u"\r\n");
    Qprintf(standardError, u"%s\r\n", text);
    Qprintf(standardError, u"%s\r\n", marker);
    return 0;
}

void WriteArgumentError(const ArgumentError& error) {
    WriteErrorPrefix();
    char16_t message[MessageCapacity];
    WriteMessageText(error, u"\r\n", message);
    // Written as an argument, not as a format: the message is text.
    Qprintf(platform::StandardErrorHandle(), u"%s", message);
    if (error.echo != nullptr) WritePositionMarker(error.echo, error.caret);
}

}  // namespace horalux
