// Placeholder: being written.
#include "format/roman.h"
