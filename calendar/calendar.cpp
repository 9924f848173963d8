// Placeholder: calendar arithmetic is being written.
#include "calendar/calendar.h"
