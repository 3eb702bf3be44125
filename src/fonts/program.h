// What a writer that embeds a font needs of it: the font program's bytes
// and kind, the facts its descriptor gives, the advance and the CID of a
// glyph. For the Chinese fonts (by font id) and the English faces
// (english_faces.h) alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fonts/fonts.h"

// How a font's glyphs are drawn.
enum class OutlineKind : uint8_t {
  truetype,  // glyf and loca
  cff,       // a name-keyed CFF table
  cff_cid,   // a CID-keyed CFF table: its glyphs have CIDs of their own
  cff2,      // CFF2 (variable fonts)
  unknown,   // none of these (or no outlines at all)
};

struct FontProgram {
  // The whole file's bytes as the fonts room holds them (a collection
  // whole), and the face of it that is meant.
  const uint8_t* data = nullptr;
  size_t size = 0;
  uint32_t face = 0;
  OutlineKind kind = OutlineKind::unknown;
  uint16_t units_per_em = 1000;
  uint16_t glyph_count = 0;  // maxp's numGlyphs
  // The PostScript name (the name table's name 6, or the CFF's), with
  // every character outside A-Z a-z 0-9 - _ . left out, at most 63
  // characters; "KIVOFont" where the font gives none.
  std::string postscript_name;
  // In font units: the font box (head), the ascent and descent (OS/2 typo
  // values, else hhea), the cap height (OS/2 version 2 on, else the
  // ascent) and a stem width (from OS/2's weight class: 50 + weight²/
  // 65 × 1000/1000, as the usual estimate has it, in units per 1000 em
  // scaled to the font's em).
  int16_t x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  int16_t ascent = 0, descent = 0, cap_height = 0;
  int16_t stem_v = 0;
  double italic_angle = 0;  // post's, in degrees
  bool fixed_pitch = false;  // post's isFixedPitch
  bool serif = false;        // OS/2 panose family 2 with a serif style
  bool italic = false;       // head's macStyle or OS/2 fsSelection
};

// The program of an open font (false for any other id).
bool font_program(const Fonts& fonts, int16_t id, FontProgram* out);

// A glyph's advance width in font units (hmtx; the last entry for a glyph
// beyond the long metrics); 0 where the font has no such glyph or table.
uint16_t font_glyph_advance(const Fonts& fonts, int16_t id, uint16_t glyph);

// The CID of a glyph of a CID-keyed CFF font (its charset's); the glyph id
// itself for any other font. False where the glyph is not in the font.
bool font_glyph_cid(const Fonts& fonts, int16_t id, uint16_t glyph, uint16_t* cid);
