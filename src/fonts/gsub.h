// The vertical forms of a font's glyphs for vertical writing: the single
// substitutions of its GSUB features vert and vrt2 (gsub.cc), read by
// KIVO's own bounds-checked reader the first time vertical writing asks
// about the font.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "base/character.h"
#include "fonts/font_slot.h"

struct Fonts;

// The substitutions of the face's GSUB table through the features vert
// and vrt2 of its Chinese script (hani: the language system of Traditional
// Chinese, ZHT or ZHH, else the default; else DFLT; else every such
// feature of the table), their lookups applied in the order of the lookup
// list, as (glyph, substitute) pairs by glyph, glyphs that stay themselves
// left out (the first 32 lookups; more is damage). Only single substitutions (type 1, formats 1 and
// 2, also inside an extension, type 7) are read; other lookups are passed over. A table that does
// not hold together gives what was read before the fault, and `damaged` set; a face without GSUB
// gives nothing.
struct VerticalForms {
  std::vector<std::pair<uint16_t, uint16_t>> forms;
  bool damaged = false;
};
VerticalForms ttf_read_vertical_forms(const FontSlot& slot);

// The vertical form of the character in the open font: true with the
// substitute of its glyph where the font has one (the table is read on the
// first question about the font).
bool font_vertical_glyph(Fonts& fonts, int16_t id, const Character& c, uint16_t* glyph);

// The glyph of a character marked vertical (Character::vertical): the
// substitute of its glyph, read before by font_vertical_glyph; false
// where there is none.
bool font_vertical_form_of(const Fonts& fonts, int16_t id, const Character& c, uint16_t* glyph);
