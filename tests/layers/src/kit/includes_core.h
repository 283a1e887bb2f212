// The kit including what is built on it: scripts/check_layers.py must refuse it.
#include "core/palette.h"
