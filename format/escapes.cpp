// Placeholder: being written.
#include "format/escapes.h"
