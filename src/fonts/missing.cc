// The characters no font had a glyph for, counted under the font of the
// text, for the report at the end of the run.
#include <cstdio>
#include <string>
#include <vector>

#include "fonts/fonts.h"

namespace {

// How many codes of each font the report names.
constexpr size_t kCodesShown = 5;

// "F9FE (U+2593)", "8140" for a Big5 code without a Unicode character,
// "U+4E00" for a Unicode character.
std::string code_text(const Character& c) {
  char text[32];
  const unsigned u = c.code_point;
  const unsigned big5 = c.big5;
  if (big5 == 0)
    std::snprintf(text, sizeof text, "U+%04X", u);
  else if (u == 0)
    std::snprintf(text, sizeof text, "%04X", big5);
  else
    std::snprintf(text, sizeof text, "%04X (U+%04X)", big5, u);
  return text;
}

}  // namespace

void font_missing_forget(Fonts& fonts) {
  std::vector<MissingTally>().swap(fonts.missing);
}

void font_count_missing(Fonts& fonts, int16_t id, const Character& ch) {
  const CharCode c = char_key(ch);
  if (id < 0 || c >= kCharCodeEnd) return;
  const size_t f = static_cast<size_t>(id);
  if (f >= fonts.missing.size()) fonts.missing.resize(f + 1);
  MissingTally& m = fonts.missing[f];
  if (m.seen.empty()) m.seen.assign(kCharCodeEnd / 64, 0);
  uint64_t& word = m.seen[c >> 6];
  const uint64_t bit = uint64_t{1} << (c & 63);
  if (word & bit) return;
  word |= bit;
  ++m.count;
  if (m.first.size() < kCodesShown) m.first.push_back(ch);
}

std::vector<std::string> font_missing_report(const Fonts& fonts) {
  std::vector<std::string> lines;
  for (size_t f = 0; f < fonts.missing.size(); ++f) {
    const MissingTally& m = fonts.missing[f];
    if (m.count == 0) continue;
    // The table's fonts by the name asked for; other fonts are never the
    // text's font.
    const std::string name =
        f < static_cast<size_t>(kTableFontCount) ? fonts.slots[f].asked : std::string();
    std::string line = "Font no." + std::to_string(f) + " (" + name + ") has no glyph for " +
                       std::to_string(m.count) + (m.count == 1 ? " character: " : " characters: ");
    for (size_t i = 0; i < m.first.size(); ++i) {
      if (i > 0) line += ", ";
      line += code_text(m.first[i]);
    }
    if (m.count > m.first.size()) line += ", ...";
    if (!fonts.search.fallback_auto) line += "; -ffa takes them from other installed fonts";
    lines.push_back(line);
  }
  return lines;
}
