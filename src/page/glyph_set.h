// A set of glyphs, (font id, character key) pairs: a bit per pair, the bits
// of a font made when it is first asked about (every Big5 code and Unicode
// code point, 144 KB a font), with the font asked about last at hand. The
// writers keep the glyphs they have defined in one; the counting writer
// the glyphs a first pass draws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/character.h"

struct GlyphSet {
  std::vector<std::vector<uint64_t>> bits;  // per font id
  size_t count = 0;
  int16_t last_font = -1;
  uint64_t* last_bits = nullptr;
};

// True when the set holds the glyph; when false, it holds it now, and the
// caller keeps it or takes it back with glyph_forget.
bool glyph_defined(GlyphSet& set, int16_t font, CharCode c);
void glyph_forget(GlyphSet& set, int16_t font, CharCode c);
// Whether the set holds the glyph, changing nothing.
bool glyph_in(const GlyphSet& set, int16_t font, CharCode c);

// Every glyph of the set, by font id, then key.
struct DefinedGlyph {
  int16_t font;
  CharCode code;
};
std::vector<DefinedGlyph> glyphs_defined_list(const GlyphSet& set);

// How often a first pass drew a glyph, and the code point of the character
// it first drew it for.
struct GlyphUse {
  uint32_t uses = 0;
  uint32_t code_point = 0;
};
inline uint64_t glyph_set_key(int16_t font, CharCode c) {
  return static_cast<uint64_t>(static_cast<uint16_t>(font)) << 32 | c;
}
