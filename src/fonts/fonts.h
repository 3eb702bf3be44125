// The fonts room: finds, opens and reads the Chinese fonts, and answers two
// questions for the rest of KIVO: which glyph a font has for a character,
// and what that glyph's outline is (with the metrics to scale it by). It
// never writes the document, never reads the layout and never ends the
// run: a failure is a return value with its message.
//
// Font ids 0..39 are named by the settings' Chinese font table and found
// along settings.font_path (NAME.ttf, then NAME.ttc, in each entry), then
// among the fonts the system knows. A name NAME:N asks for face N of a
// collection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fonts/outline.h"

// A character the text asks a font for: a Big5 code, lead << 8 | trail, or
// a Unicode code point, kUnicodeChar + the code point.
using CharCode = uint32_t;
constexpr CharCode kUnicodeChar = 0x10000;
constexpr CharCode kCharCodeEnd = kUnicodeChar + 0x110000;

constexpr CharCode big5_char(uint8_t lead, uint8_t trail) {
  return static_cast<CharCode>(lead) << 8 | trail;
}
constexpr CharCode unicode_char(uint32_t code_point) { return kUnicodeChar + code_point; }
constexpr bool is_big5_char(CharCode c) { return c < kUnicodeChar; }

// The Unicode code point of a character: a Big5 code through the Big5 to
// Unicode table (0 when it has none), a Unicode character as it is.
uint32_t char_unicode(CharCode c);

// The font slots: ids 0..39 are the settings' Chinese font table; the
// fallback fonts take the ids from kFallbackFirst on.
constexpr int16_t kFontSlotCount = 128;
constexpr int16_t kFallbackFirst = 40;

enum class FontOpen : uint8_t { open, refused };

// Makes font id usable. The first time an id is asked for, a refusal
// comes with its message in `why`; asked again, the answer is the same and
// `why` stays empty. An id outside the table is refused every time, with
// its message.
FontOpen font_open(int16_t id, std::string* why);
bool font_is_open(int16_t id);

// What a glyph's outline is scaled by: the cell, in font units, whose
// lower-left corner is the outline's origin. The cell is the font box for
// a font read through its Big5 map, the ideographic em box (em_cell) for
// one read through a Unicode map.
struct FontMetrics {
  uint16_t cell_width = 0;
  uint16_t cell_height = 0;
  bool em_cell = false;
};

// The metrics of an open font (zeros for any other id).
FontMetrics font_metrics(int16_t id);

// The file an open font was read from, for messages.
const std::string& font_file_name(int16_t id);

// "Font no.3 (FILE)", or "Fallback font (FILE)", for messages.
std::string font_label(int16_t id);

// ---- Fallback fonts ------------------------------------------------------------
// Where the font of the text has no glyph for a character, the fallback
// fonts are asked in order: the settings' list (-ff), then, with -ffa, the
// font the system gives for that character.

// Opens the fallback fonts of the list; false with a message for each of
// them that is not found or cannot be read.
bool fonts_open_fallbacks(std::vector<std::string>* said);

// The k-th fallback font for the character (0 first), open; -1 when there
// is no k-th.
int16_t font_fallback(CharCode c, size_t k);

// ---- Characters without glyphs ---------------------------------------------------

// Counts a character that no font drew, under the font of the text.
void font_count_missing(int16_t id, CharCode c);

// One line per font whose characters had no glyph: how many characters,
// and the first few codes.
std::vector<std::string> font_missing_report();
// Forgets every character counted (before a second pass over the text).
void font_missing_forget();

// The glyph the font has for the character; false when its map gives none.
bool font_glyph_of(int16_t id, CharCode c, uint16_t* glyph);

enum class GlyphLoad : uint8_t {
  ok,               // the outline is in `out`
  empty,            // no outline data, or no contours: nothing to draw
  damaged,          // the data does not hold together; `why` says how
  too_many_points,  // more points than max_points
  refused,          // found unusable before (any of the above, or refused)
};

// Reads the outline of a glyph. A glyph that is empty, damaged or has more
// than max_points points is remembered: asked for again, it is refused
// without reading the file.
GlyphLoad font_load_glyph(int16_t id, uint16_t glyph, size_t max_points, Outline& out,
                          std::string* why);

// Remembers a glyph as unusable (its drawing cannot be written, say).
void font_refuse_glyph(int16_t id, uint16_t glyph);

// Releases every font opened in this run.
void fonts_close();

// Back to the start of a run: every slot closed.
void fonts_reset();

// How many times a glyph has been read from a font file in this run (one
// read takes in a composite glyph's components too).
uint64_t font_glyph_reads();
void font_reset_glyph_reads();
