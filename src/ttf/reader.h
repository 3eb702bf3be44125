// The TrueType file reader: a bounds-checked cursor over a font's bytes,
// the table directory, the format 2 character map and the head table (read
// once, when a font opens), and the outline of one simple glyph (read from
// loca and glyf when the glyph is first needed).
//
// The contract: the directory, the character map and the head table are
// checked completely when the font opens, and a font that fails any check
// is refused, so a lookup afterwards needs no checks of its own. The glyph
// data is checked when a glyph loads, so the cost follows the glyphs used;
// a glyph that fails is reported as damaged, never read out of bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---- The cursor ------------------------------------------------------------

// A view of bytes with a read position. A read that does not fit gives 0,
// leaves the position where it was and sets `failed`, which stays set: the
// caller checks it once after a record instead of after every field.
struct Cursor {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t pos = 0;
  bool failed = false;
};

Cursor cursor_over(const uint8_t* data, size_t size);
// The bytes [offset, offset + length) of another view; a failed, empty
// cursor when they do not lie inside it.
Cursor cursor_slice(const Cursor& whole, size_t offset, size_t length);
// True when length bytes lie inside the view from offset on.
bool cursor_fits(const Cursor& c, size_t offset, size_t length);
void cursor_seek(Cursor& c, size_t pos);
void cursor_skip(Cursor& c, size_t count);
uint8_t cursor_u8(Cursor& c);
uint16_t cursor_u16(Cursor& c);
int16_t cursor_i16(Cursor& c);
uint32_t cursor_u32(Cursor& c);

// ---- Reading a font at open ------------------------------------------------
// Each takes the id of a slot whose file is open and, on failure, returns
// false with `why` describing the fault in a few words.

// Makes the slot's bytes readable: a memory map of the file, or one read of
// it where it cannot be mapped. The view goes again with ttf_unmap_file.
bool ttf_map_file(int16_t id, std::string* why);
void ttf_unmap_file(int16_t id);

bool ttf_read_table_directory(int16_t id, std::string* why);
bool ttf_read_cmap(int16_t id, std::string* why);
// Also writes "Short version of loca table." when the head table announces
// the short offset format.
bool ttf_read_head(int16_t id, std::string* why);

// ---- Glyphs ------------------------------------------------------------------

// The outline of one simple glyph, points moved so that the font box's
// lower-left corner is the origin (16-bit arithmetic, as stored).
struct GlyphOutline {
  int16_t contour_count = 0;
  uint16_t point_count = 0;
  std::vector<uint16_t> end_points;  // index of the last point of each contour
  std::vector<uint8_t> flags;        // bit 0 set: the point is on the curve
  std::vector<int16_t> xs;
  std::vector<int16_t> ys;
};

// The glyph most recently loaded (one at a time).
extern GlyphOutline glyph_outline;

// Looks the Big5 code lead, trail up in the font's character map; false
// when the map gives no glyph (a lead byte of the one-byte sub-header, a
// trail byte outside the sub-header's range, or a glyph entry of 0).
bool ttf_lookup(int16_t id, uint8_t lead, uint8_t trail, uint16_t* glyph);

enum class GlyphRead : uint8_t {
  ok,         // the outline is in `out`
  empty,      // no outline data, or no contours: nothing to draw
  composite,  // made of other glyphs, which this reader does not draw
  damaged,    // the data does not hold together; `why` says how
};

// Reads glyph `glyph` of the font into `out` (cleared first).
GlyphRead ttf_read_glyph(int16_t id, uint16_t glyph, GlyphOutline& out, std::string* why);

// How many times glyph data has been read from a font file in this run.
uint64_t ttf_glyph_reads();
void ttf_reset_glyph_reads();
