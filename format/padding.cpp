// Placeholder: being written.
#include "format/padding.h"
