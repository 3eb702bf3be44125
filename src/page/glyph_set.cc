/*
 * Holds a bit for each font and key: key 200 is bit 8 of word 3. The calls that change the set
 * reach the word through word_of and keep count in step. Those that only read go to the vectors
 * directly.
 */
#include "page/glyph_set.h"

namespace {

// The word of a glyph's bit, or nullptr when the font has no bits.
uint64_t* word_of(GlyphSet& set, int16_t font, CharCode c, bool make) {
  if (c >= kCharCodeEnd) return nullptr;
  if (font == set.last_font) return set.last_bits + (c >> 6);
  if (font < 0) return nullptr;
  const size_t f = static_cast<size_t>(font);
  if (f >= set.bits.size()) {
    if (!make) return nullptr;
    set.bits.resize(f + 1);
  }
  std::vector<uint64_t>& bits = set.bits[f];
  if (bits.empty()) {
    if (!make) return nullptr;
    // The full size at once, since growing it later could move the words last_bits points to.
    bits.assign(kCharCodeEnd / 64, 0);
  }
  set.last_font = font;
  set.last_bits = bits.data();
  return set.last_bits + (c >> 6);
}

}  // namespace

bool glyph_defined(GlyphSet& set, int16_t font, CharCode c) {
  uint64_t* word = word_of(set, font, c, true);
  if (word == nullptr) return false;
  const uint64_t bit = uint64_t{1} << (c & 63);
  if (*word & bit) return true;
  *word |= bit;
  ++set.count;
  return false;
}

void glyph_forget(GlyphSet& set, int16_t font, CharCode c) {
  uint64_t* word = word_of(set, font, c, false);
  const uint64_t bit = uint64_t{1} << (c & 63);
  // Taking back a glyph the set lacks leaves count alone.
  if (word == nullptr || (*word & bit) == 0) return;
  *word &= ~bit;
  --set.count;
}

bool glyph_in(const GlyphSet& set, int16_t font, CharCode c) {
  if (c >= kCharCodeEnd || font < 0 || static_cast<size_t>(font) >= set.bits.size()) return false;
  const std::vector<uint64_t>& bits = set.bits[static_cast<size_t>(font)];
  return !bits.empty() && (bits[c >> 6] >> (c & 63) & 1) != 0;
}

std::vector<DefinedGlyph> glyphs_defined_list(const GlyphSet& set) {
  std::vector<DefinedGlyph> list;
  list.reserve(set.count);
  for (size_t f = 0; f < set.bits.size(); ++f) {
    const std::vector<uint64_t>& bits = set.bits[f];
    for (size_t w = 0; w < bits.size(); ++w) {
      // Each step clears the lowest set bit, so keys come in rising order: a word of 10 gives bit
      // 1, then bit 3.
      for (uint64_t word = bits[w]; word != 0; word &= word - 1) {
        const int bit = __builtin_ctzll(word);
        list.push_back(DefinedGlyph{static_cast<int16_t>(f), static_cast<CharCode>(w * 64 + bit)});
      }
    }
  }
  return list;
}
