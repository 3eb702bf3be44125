// The fonts room: finds, opens and reads the Chinese fonts, and answers two
// questions for the rest of KIVO: which glyph a font has for a character,
// and what that glyph's outline is (with the metrics to scale it by). It
// never writes the document, never reads the layout, prints nothing and
// never ends the run: what it has to say comes back as values.
//
// Font ids 0..39 are the font table's names (the caller hands each name
// over when it asks for the id), found along the search's font path
// (NAME.ttf, NAME.ttc, NAME.otf, NAME.otc in each entry), then among the
// fonts the system knows. A name NAME:N asks for face N of a collection.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/character.h"
#include "fonts/font_discovery.h"
#include "fonts/font_slot.h"
#include "fonts/freetype.h"
#include "fonts/gsub.h"
#include "fonts/outline.h"
#include "fonts/reader.h"

// A character the text asks a font for is kept by its key (CharCode,
// base/character.h): a Big5 code, or kUnicodeChar + the code point.

// The Unicode code point of a key: a Big5 code through the Big5 to Unicode
// table (0 when it has none), a Unicode character as it is.
uint32_t char_unicode(CharCode c);

// The font slots: ids 0..39 are the font table; the fallback fonts take
// the ids from kFallbackFirst on.
constexpr int16_t kFontSlotCount = 128;
constexpr int16_t kFallbackFirst = 40;
constexpr int16_t kTableFontCount = 40;

// Where and how fonts are looked for, set once before the first is opened.
struct FontSearch {
  std::string path;                    // directories separated by ';'
  bool path_given = false;             // the user gave the path: no system font for a default name
  std::vector<std::string> fallbacks;  // the fallback fonts' names, in order
  bool fallback_auto = false;          // also the font the system gives for a character
  // The longest side of a cell the writer can take (a font box longer is
  // refused); unless told, the longest the room's 16-bit metrics hold.
  int32_t box_side_max = 0xFFFF;
  // Font files up to this size are read whole when they open; larger ones
  // in pieces, each glyph's bytes when it is asked for (FontFile).
  size_t whole_file_max = kWholeFileMax;
};

// The fallback chain: the list's fonts (ids kFallbackFirst onwards), and
// with fallback_auto the font the system gave for each code point asked
// about (-1: none), with the file and face of each font so opened.
struct Fallbacks {
  size_t listed = 0;
  int16_t next = kFallbackFirst;
  std::unordered_map<uint32_t, int16_t> by_char;
  std::vector<std::pair<std::string, int32_t>> system_fonts;
};

// The characters no font had a glyph for, per font id: a bit per
// character, how many, and the first few.
struct MissingTally {
  std::vector<uint64_t> seen;
  size_t count = 0;
  std::vector<Character> first;
};

// An English face a PDF embeds (english_faces.h): its font file read as a
// font id's is, with FreeType's face over it, and what its bytes and
// glyphs stand for, worked out when it opens.
struct EnglishFace {
  FontSlot slot;
  bool symbolic = false;  // its bytes go through its own built-in encoding
  // The glyph of each byte: through StandardEncoding, and through KIVO's
  // Latin-1 encoding (a symbolic face: its built-in encoding in both).
  std::array<uint16_t, 256> standard{};
  std::array<uint16_t, 256> latin1{};
  std::vector<uint32_t> unicode;  // the lowest code point of each glyph, 0 for none
};

// The English faces open, and the face every PostScript name asked for
// was given (-1: none), whether it stands in for another.
struct EnglishFaces {
  struct Given {
    int16_t face = -1;
    bool substituted = false;
  };
  std::vector<std::unique_ptr<EnglishFace>> faces;
  std::unordered_map<std::string, Given> names;
};

// Everything the room keeps for a run.
struct Fonts {
  FontSearch search;
  FreeTypeHandle freetype;
  std::array<FontSlot, kFontSlotCount> slots;
  FontFiles files;  // the files the slots share
  EnglishFaces english;
  SystemFonts system;
  Fallbacks fallbacks;
  std::vector<MissingTally> missing;
  GlyfScratch glyf;  // kept between glyphs to save allocations
  GlyphOutline contours;
  // The text's font was no name of the user's, on no path of the user's,
  // and the system has no Chinese font: why, for the run to end with when
  // a Chinese character is to be drawn (a text without one needs none).
  std::string chinese_absent;

  Fonts();
  // Releases what fonts_close would, and closes any file still open.
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;
};

// What opening a font said: whether it is usable now, and the lines to
// show the user, in order (notes about the file, why it cannot be had,
// which font was taken instead).
struct FontOpened {
  bool open = false;
  std::vector<std::string> messages;
  // Not open because the system has no Chinese font at all (a default
  // name, no path given).
  bool none_installed = false;
};

// Makes font table id usable, looking for the file `name` gives (`named`:
// the user gave it; a default name that is not found is replaced by the
// system's font for Traditional Chinese, unless the user gave the path).
// The first time an id is asked for, the answer comes with its messages;
// asked again, it is the same with none. An id outside the table is
// refused every time, with its message.
FontOpened font_open(Fonts& fonts, int16_t id, const std::string& name, bool named);
bool font_is_open(const Fonts& fonts, int16_t id);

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
FontMetrics font_metrics(const Fonts& fonts, int16_t id);

// The file an open font was read from, for messages ("" for none).
std::string font_file_name(const Fonts& fonts, int16_t id);

// "Font no.3 (FILE)", or "Fallback font (FILE)", for messages.
std::string font_label(const Fonts& fonts, int16_t id);

// ---- Fallback fonts ------------------------------------------------------------
// Where the font of the text has no glyph for a character, the fallback
// fonts are asked in order: the search's list, then, with fallback_auto,
// the font the system gives for that character.

// Opens the fallback fonts of the list, in order, as long as there are
// slots for them; a name past the slots is only looked for (with a note
// that it is not used). The first name not found, or whose font cannot be
// read, ends the opening: `all` false and its line in `failures`. The
// notes said while reading them come back too.
struct FallbacksOpened {
  bool all = true;
  std::vector<std::string> notes;
  std::vector<std::string> failures;
};
FallbacksOpened fonts_open_fallbacks(Fonts& fonts);

// The k-th fallback font for the character (0 first), open; -1 when there
// is no k-th. A font opened for it may have notes to show (appended).
int16_t font_fallback(Fonts& fonts, const Character& c, size_t k, std::vector<std::string>* notes);

// ---- Characters without glyphs ---------------------------------------------------

// Counts a character that no font drew, under the font of the text.
void font_count_missing(Fonts& fonts, int16_t id, const Character& c);

// One line per font whose characters had no glyph: how many characters,
// and the first few codes.
std::vector<std::string> font_missing_report(const Fonts& fonts);
// Forgets every character counted (before a second pass over the text).
void font_missing_forget(Fonts& fonts);

// The glyph the font has for the character; false when its map gives none.
// A face with a Big5 map is asked for the Big5 code; one with a Unicode
// map for the code point, then for a Big5 code's private-use code point
// (where the fonts of the Big5 era keep what Unicode lacked).
bool font_glyph_of(const Fonts& fonts, int16_t id, const Character& c, uint16_t* glyph);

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
GlyphLoad font_load_glyph(Fonts& fonts, int16_t id, uint16_t glyph, size_t max_points, Outline& out,
                          std::string* why);

// Remembers a glyph as unusable (its drawing cannot be written, say).
void font_refuse_glyph(Fonts& fonts, int16_t id, uint16_t glyph);

// Releases every font opened in this run (the English faces too: their
// numbers mean nothing afterwards), and lets fontconfig go.
void fonts_close(Fonts& fonts);

// How many times a glyph has been read from a font file in this run (one
// read takes in a composite glyph's components too).
uint64_t font_glyph_reads(const Fonts& fonts);

// ---- Inside the room, and for its tests --------------------------------------

// Searches for the file a name gives: a path (it holds a '/'), a file or
// base name along the font path and then among the system's files, a
// family or pattern of the system's fonts; with the name cut to nine
// characters when `cut` and it is longer. True with the file taken into
// the slot.
bool font_find_file(Fonts& fonts, int16_t id, const std::string& name, bool cut);

// Whether font_find_file would find a file for the name (without the cut),
// the file left unopened; the reason a file of it could not be taken, if
// any, in `unreadable`.
bool font_name_found(Fonts& fonts, const std::string& name, std::string* unreadable);

// Reads the font whose file the slot holds; false with the fault, after
// `label` and the file name, in `why`. Notes said on the way (a short loca
// table) are appended to `notes`.
bool font_read_file(Fonts& fonts, int16_t id, const std::string& label, std::string* why,
                    std::vector<std::string>* notes);

// Opens the file (a regular file only) as the slot's FontFile (or shares
// the one of `files` opened before), read whole when it is no larger than
// whole_max; false with the fault in `why`, to follow the file's name
// ("cannot be read: /x.otf: Permission denied", "is empty").
bool font_take_file(FontFiles& files, size_t whole_max, FontSlot& slot, const std::string& file,
                    std::string* why);

inline FontSlot& font_slot(Fonts& fonts, int16_t id) {
  return fonts.slots[static_cast<size_t>(id)];
}
inline const FontSlot& font_slot(const Fonts& fonts, int16_t id) {
  return fonts.slots[static_cast<size_t>(id)];
}
