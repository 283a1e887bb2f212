// The yes/no question of the kit.
#pragma once

#include <stdint.h>

#include "kit/short_string.h"

// Writes `question` at the absolute position (row, column) in attr and waits for Y or N, in
// either case; every other key is ignored, except Enter when `default_answer` is 'Y' or 'N'
// (0: no default). The answer is shown after the question. True for Y.
bool AskYesNo(const ShortStr& question, int row, int column, uint8_t attr, char default_answer);
