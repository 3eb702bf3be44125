// A font program's own widths made the PDF's: the advance of every glyph
// of an sfnt (a TrueType subset) set to one width, so that a reader that
// measures glyphs by the program (MuPDF, copying text) finds each Chinese
// cell as wide as the page sets it, and no gap between two cells that it
// would take for a blank.
#pragma once

#include <cstdint>
#include <string>

// The font with every glyph `advance` font units wide: hmtx a long metric
// for each glyph (each glyph's left side bearing kept), hhea's count of
// them and widest advance to match, the table directory and checksums
// made again. False, the font as it was, when its tables do not hold
// together (a table past the end of the font; hhea, hmtx, maxp or head
// missing or short).
bool sfnt_set_advances(std::string& font, uint16_t advance);
