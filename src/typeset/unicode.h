// The characters of Unicode that take no cell: combining marks, variation
// selectors, the zero-width space and joiners, a byte-order mark.
#pragma once

#include <cstdint>

#include "typeset/typesetter.h"

// Whether the code point takes no cell.
bool is_zero_width(uint32_t code_point);
