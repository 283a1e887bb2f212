// The application reaching past the kit: scripts/check_layers.py must refuse it.
#include "platform/platform.h"
