// What a writer that embeds a font needs of it: the font program's bytes
// and kind, the facts its descriptor gives, the advance and the CID of a
// glyph. For the Chinese fonts (by font id) and the English faces
// (english_faces.h) alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fonts/fonts.h"

// How a font's glyphs are drawn.
enum class OutlineKind : uint8_t {
  truetype,  // glyf and loca
  cff,       // a name-keyed CFF table
  cff_cid,   // a CID-keyed CFF table: its glyphs have CIDs of their own
  cff2,      // CFF2 (variable fonts)
  unknown,   // none of these (or no outlines at all)
};

// One table of a program's face: its tag (big-endian, as written), where
// it lies in the file and its length.
struct ProgramTable {
  uint32_t tag = 0;
  uint32_t offset = 0;
  uint32_t length = 0;
};

struct FontProgram {
  // The whole file's bytes where the fonts room holds them whole (a file
  // no larger than FontSearch::whole_file_max; a collection whole), null
  // for a file read in pieces; and the face of it that is meant. They stay
  // valid while the font is open (until fonts_close).
  const uint8_t* data = nullptr;
  size_t size = 0;
  uint32_t face = 0;
  // The face's tables, by tag (each once, each inside the file), read one
  // by one with font_program_table; `slot` is where they are read from,
  // valid while the font is open.
  std::vector<ProgramTable> tables;
  const FontSlot* slot = nullptr;
  // A font with both glyf and CFF outlines is truetype, as KIVO draws it.
  OutlineKind kind = OutlineKind::unknown;
  uint16_t units_per_em = 1000;  // head's (1000 where it gives 0)
  uint16_t glyph_count = 0;      // maxp's numGlyphs (0 without maxp)
  // The PostScript name (the name table's name 6, else the CFF's name),
  // with every character outside A-Z a-z 0-9 - _ . left out, at most 63
  // characters; "KIVOFont" where the font gives none.
  std::string postscript_name;
  // In font units: the font box (head), the ascent and descent (OS/2's
  // typo values where it gives either, else hhea's; the descent negative
  // below the baseline), the cap height (OS/2 version 2 on where it gives
  // one, else the ascent) and a stem width estimated from OS/2's weight
  // class w (400 where it gives none or one outside 1..1000; 1..9 are
  // taken as hundreds): 50 + (w / 65)² thousandths of the em, the
  // estimate font tools commonly use (88 for regular, 166 for bold),
  // scaled to the font's em and rounded.
  int16_t x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  int16_t ascent = 0, descent = 0, cap_height = 0;
  int16_t stem_v = 0;
  double italic_angle = 0;   // post's, in degrees (negative leaning right)
  bool fixed_pitch = false;  // post's isFixedPitch
  bool serif = false;        // OS/2 panose: Latin text (2) with a serif style (2..10)
  bool italic = false;       // head's macStyle or OS/2's fsSelection says italic
  // Glyphs outside the standard Latin set, or taken through the font's own
  // built-in encoding: every Chinese font, the symbolic English faces
  // (Symbol, Dingbats).
  bool symbolic = false;
};

// The program of an open font (false for any other id).
bool font_program(const Fonts& fonts, int16_t id, FontProgram* out);

// Reads table `tag` of the program's face into `into`, `length` bytes
// (the table's length, as `tables` gives it), which the caller has zeroed.
// Where a writer needs only some glyphs, the outlines of the others are
// left out (zeros where their bytes would be): of the glyf table, only
// `glyphs` and the components of the composites among them (at every
// level); of a CID-keyed CFF, only the charstrings of `glyphs`, the rest
// of the table whole; .notdef's always. The glyphs whose outlines are
// read besides are added to `glyphs`. A name-keyed CFF is read whole (an
// accented glyph of it draws others, which only its charstrings tell),
// every glyph added, and held, so that a second subset does not read it
// again. Every other table is read whole. False with `why` when the face
// has no such table of that length, or the file no longer has its bytes.
bool font_program_table(const FontProgram& p, uint32_t tag, std::vector<uint16_t>& glyphs,
                        uint8_t* into, size_t length, std::string* why);

// A glyph's advance width in font units (hmtx; the last entry for a glyph
// beyond the long metrics); 0 where the font has no such glyph or table.
uint16_t font_glyph_advance(const Fonts& fonts, int16_t id, uint16_t glyph);

// The CID of a glyph of a CID-keyed CFF font (its charset's: the subset
// pdf_subset makes keeps it); the glyph id itself for any other font.
// False where the glyph is not in the font (or the font is not open).
bool font_glyph_cid(const Fonts& fonts, int16_t id, uint16_t glyph, uint16_t* cid);

// ---- Inside the room ------------------------------------------------------------

// The same for a slot whose file has been read (a font id's, an English
// face's); `symbolic` is left for the caller.
bool slot_program(const FontSlot& slot, FontProgram* out);
uint16_t slot_glyph_advance(const FontSlot& slot, uint16_t glyph);
bool slot_glyph_cid(const FontSlot& slot, uint16_t glyph, uint16_t* cid);
