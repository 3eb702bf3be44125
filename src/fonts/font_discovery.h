// Finding font files among the fonts the system knows (fontconfig): by
// file name when the font path does not hold a name, by family or
// pattern, by PostScript name (the English faces), the system's choice of
// a Traditional Chinese font, and the system's choice for one character.
// fontconfig is started on the first question a run asks of it (never for
// a font named by path or found in the font path) and let go at the end of
// the run, by system_fonts_finish.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

// A font the system chose: its file, the face in it, and its family.
struct SystemFont {
  std::string file;
  int32_t face = 0;
  std::string family;
};

// The characters of some fonts of the system in one page of 256 code
// points: for each font (its place in the system's list) a bit for each.
struct CharsetPageEntry {
  uint32_t font = 0;
  std::array<uint32_t, 8> bits{};
};

// fontconfig, started for the questions of one run, and the files of the
// system's fonts, once listed. For the fonts of single characters: the
// characters of every font, by page, once asked; and the font the system
// gives for a character where fonts that have it are the same as for a
// character asked before (its answer depends on nothing else).
struct SystemFonts {
  bool started = false;
  std::optional<std::vector<std::string>> files;
  bool chars_listed = false;
  std::unordered_map<uint32_t, std::vector<CharsetPageEntry>> char_pages;
  std::unordered_map<std::string, std::optional<SystemFont>> font_by_holders;
};

// The full name of a font file known to the system whose file name is one
// of base + an extension (in the order given), or "" when there is none.
// The system's list is read once per run.
std::string system_font_file(SystemFonts& system, const std::string& base,
                             std::span<const char* const> extensions);

// The font a fontconfig family or pattern ("AR PL UKai TW", "Noto Serif
// CJK TC:style=Bold") gives, taken only when the match really is of the
// family asked for (fontconfig gives some font for any name): blanks and
// case aside, one of its family names is the pattern's.
bool system_font_family(SystemFonts& system, const std::string& pattern, SystemFont* out);

// The TrueType or OpenType font whose PostScript name is `name`, exactly
// (case and all): its file and face, the first by file name where several
// files have it. A Type 1 or bitmap font of the name does not count, nor a
// named instance of a variable font.
bool system_font_postscript(SystemFonts& system, const std::string& name, SystemFont* out);

// The outline font the system gives for Traditional Chinese (:lang=zh-tw).
bool system_chinese_font(SystemFonts& system, SystemFont* out);

// The outline font the system gives for a character, when it has a glyph
// for it. fontconfig is asked once for each set of fonts that have the
// characters asked for (a few hundred sets cover all of Unicode), not once
// for each character.
bool system_font_for_char(SystemFonts& system, uint32_t code_point, SystemFont* out);

// Lets fontconfig go (its configuration and caches are memory never given
// back otherwise), when the run's fonts close. The list of files stays.
void system_fonts_finish(SystemFonts& system);
