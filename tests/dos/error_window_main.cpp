// ERRWIN.COM: the error window demo as a DOS program of its own.
#include "dos/error_window_demo.h"
#include "platform/platform.h"

int ProgramMain() { return ErrorWindowDemo(); }
