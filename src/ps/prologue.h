// The document frame: header comments, the prologue's macros, the
// structuring comments, and the trailer.
#pragma once

#include <cstdint>

void write_prologue();
void write_trailer(int pages, int16_t no_showpage);
