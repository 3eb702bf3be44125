// The cell a font's glyphs are scaled into.
//
// A font read through its Big5 map keeps its font box as the cell, as the
// Big5 fonts were drawn. A font read through a Unicode map is scaled by its
// ideographic em box: horizontally 0 .. unitsPerEm; vertically from the BASE
// table's ideo baseline to its idtp (or to ideo + unitsPerEm where there is
// no idtp), else from the OS/2 typo descender to the ascender when they
// span the em within 2 %, else from -0.12 to 0.88 em.
#pragma once

#include <cstdint>
#include <string>

#include "fonts/font_slot.h"

// Sets the slot's cell from its map, head, OS/2 and BASE tables (read
// before); false with `why` for a cell too large for a user path.
bool font_choose_cell(FontSlot& slot, std::string* why);

// The ideo and idtp baselines of the font's horizontal BASE axis, for the
// script hani (else kana, hang, or the first script with values); false
// when the table gives no ideo baseline.
struct IdeoBaselines {
  int16_t ideo = 0;
  int16_t idtp = 0;
  bool has_idtp = false;
};
bool ttf_read_base(const FontSlot& slot, IdeoBaselines* out);
