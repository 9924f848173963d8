// The C interface of the core: contexts of a zone and a locale, and the writes
// and reads of the horalux tool over them.
#include "horalux.h"

#include "horalux/version.h"

extern "C" {

const char* horalux_version(void) { return HORALUX_VERSION_TEXT; }

}
