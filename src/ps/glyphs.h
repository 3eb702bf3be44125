// The glyph procedures of the document: the record of the characters whose
// procedures have been written, and the drawing of one Chinese character
// (its cell transform, its procedure defined the first time, its call and
// the fill or stroke).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fonts/fonts.h"
#include "page/glyph_set.h"
#include "ps/writer.h"

// The record of procedures written is a GlyphSet (page/glyph_set.h),
// w.defined: glyph_defined asks and records, glyph_forget takes back.

// Reads the character's outline from the font and builds its path; false
// when the font has no drawable glyph for it (none in the map, an empty or
// damaged glyph, or a path too large for one user path), after a message
// for the first damaged and the first too large glyph of each font.
// Nothing has been written either way.
bool glyph_load(PsWriter& w, int16_t font, const Character& c);
void glyph_release(PsWriter& w);

// The cell transform at the pen (x, y), scaled by the font's cell; the
// procedure definition from the path glyph_load built; the call; the fill.
void glyph_begin(PsWriter& w, float x, float y, int16_t font);
void glyph_define(PsWriter& w, int16_t font, CharCode c);
void glyph_draw(PsWriter& w, int16_t font, CharCode c);
void glyph_end(PsWriter& w);

// Whether the font's glyphs can be drawn at the size of w.glyph: false when
// the cell's scale would be written as zero (a font box of thousands of
// units at a point or two, "%.3f" giving 0.000), after one message for
// the font. A zero scale makes no glyph and breaks a Type 3 font.
bool glyph_scale_writable_for(PsWriter& w, int16_t font);
inline bool glyph_scale_writable(PsWriter& w, int16_t font) {
  const ScaleCheck& last = w.scale_check;
  if (last.font == font && last.fx == w.glyph.cell_x && last.fy == w.glyph.cell_y)
    return last.writable;
  return glyph_scale_writable_for(w, font);
}

// The whole drawing of one character at the pen in the style of w.glyph,
// its procedure defined on first use; false when the font has no drawable
// glyph for it (nothing is written then).
bool draw_glyph(PsWriter& w, int16_t font, const Character& c, float x, float y);

// Whether the glyph can be drawn in the style of w.glyph, writing nothing:
// defined already, or found drawable before, or read and built now.
bool glyph_drawable_now(PsWriter& w, int16_t font, const Character& c);
