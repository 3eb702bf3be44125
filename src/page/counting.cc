/*
 * Fills the PassRecord as pages are laid out, and asks the final writer whether a glyph can be
 * drawn; one it refuses is not recorded.
 */
#include "page/counting.h"

#include <algorithm>

void CountingWriter::begin_page(const PageStart& page) {
  // A restart calls this again for its sheet, so the highest number is kept, not a tally.
  record.pages = std::max(record.pages, page.number);
  set_english_font(page.font);
}

void CountingWriter::set_english_font(const EnglishFont& font) {
  std::vector<std::string>& used = record.english_fonts;
  if (std::find(used.begin(), used.end(), font.name) == used.end()) used.push_back(font.name);
}

bool CountingWriter::glyph_drawable(int16_t font, const Character& c, const GlyphStyle& style) {
  return final_.glyph_drawable(font, c, style);
}

bool CountingWriter::chinese_glyph(int16_t font, const Character& c, float, float, float,
                                   const GlyphStyle& style) {
  const CharCode key = char_key(c);
  const bool known = font == known_font_ && style.cell_x == known_x_ &&
                     style.cell_y == known_y_ && glyph_in(record.glyphs, font, key);
  if (!known) {
    if (!final_.glyph_drawable(font, c, style)) return false;
    // Set only after a yes, so a refusal leaves the last good font and size in force.
    known_font_ = font;
    known_x_ = style.cell_x;
    known_y_ = style.cell_y;
    glyph_defined(record.glyphs, font, key);
  }
  GlyphUse& use = record.uses[glyph_set_key(font, key)];
  if (use.uses++ == 0) use.code_point = c.code_point;
  return true;
}
