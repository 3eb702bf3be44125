// The document frame: header comments, the prologue's macros, the
// structuring comments, and the trailer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ps/writer.h"

// The header comments (the title and the command that made the document,
// bytes other than printable ASCII written as \ooo),
// the macros, the paper and the page comments' frame, the RGB colour from
// the settings and the first save.
void write_prologue(PsWriter& w, const std::string& title, const std::vector<std::string>& command);
void write_trailer(PsWriter& w, int pages, int16_t no_showpage);
