// The TrueType file reader: a bounds-checked cursor over a font's bytes;
// the collection header, the table directory, the character map (format 2
// for Big5, or format 4 or 12 for Unicode) and the head table, read once
// when a font opens (reader.cc, collection.cc, cmap.cc); and the outline of
// one glyph, simple or composite, read from loca and glyf when the glyph is
// first needed (glyf.cc).
//
// The contract: the collection header, the directory, the character map
// and the head table are checked completely when the font opens, and a font
// that fails any check is refused, so a lookup afterwards needs no checks
// of its own. The glyph data is checked when a glyph loads, so the cost
// follows the glyphs used; a glyph that fails is reported as damaged, never
// read out of bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fonts/font_slot.h"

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

// The bytes of the slot's file, and one of its tables (checked at open).
Cursor file_cursor(const FontSlot& slot);
Cursor table_cursor(const FontSlot& slot, const TableSlice& table);

// ---- Reading a font at open ------------------------------------------------
// Each takes the id of a slot whose file is open and, on failure, returns
// false with `why` describing the fault in a few words.

// Reads the slot's file into memory and closes it; the bytes go again with
// ttf_release_file. A file another slot has read already (the same device
// and inode, whatever its name) is not read again: the slot shares the
// copy kept in `files`.
bool ttf_read_file(FontFiles& files, FontSlot& slot, std::string* why);
// How many files' copies some slot still holds.
size_t font_files_held(const FontFiles& files);
void ttf_release_file(FontSlot& slot);

// Reads the table directory at the slot's directory_at.
bool ttf_read_table_directory(FontSlot& slot, std::string* why);
// Any table of the face's directory (read before): where it lies, not
// present when the directory has no such tag or the table runs past the
// end of the file (a tag listed twice: its later record).
TableSlice ttf_find_table(const FontSlot& slot, const char* tag);
// Chooses the character map (the first format 2 subtable; else a Unicode
// subtable, format 12 before format 4) and reads it; see cmap.cc.
bool ttf_read_cmap(FontSlot& slot, std::string* why);
// The head table: the font box and the em, and the loca format (short_loca
// set for the short offset format; a format other than short (0) or long
// (1) is refused).
bool ttf_read_head(FontSlot& slot, std::string* why);

// ---- CFF -------------------------------------------------------------------

// What the top of a CFF table says: the font's name (the first of its Name
// INDEX), whether it is CID-keyed (its top dict has ROS), and its encoding
// (0 StandardEncoding, 1 ExpertEncoding, else the offset of its own).
// `read` is false when the header, the Name INDEX or the top dict does not
// hold together.
struct CffTop {
  bool read = false;
  std::string name;
  bool cid = false;
  uint32_t encoding = 0;
};
CffTop cff_read_top(Cursor table);

// ---- Glyphs ------------------------------------------------------------------

// Composite glyphs nest at most this many levels (a composite of simple
// glyphs is one level); deeper ones are damaged.
constexpr size_t kCompositeDepthMax = 8;
// At most this many component records are read for one glyph, at every
// level together; a glyph with more is damaged.
constexpr size_t kComponentsMax = 1024;
// The points and contours of one glyph, a composite's components taken
// together: fixed caps, whatever the font's maxp table claims; a glyph
// with more is damaged.
constexpr size_t kGlyphPointsMax = 0xFFFF;
constexpr size_t kGlyphContoursMax = 0x7FFF;

// The outline of one glyph, points moved so that the font box's lower-left
// corner is the origin (16-bit arithmetic, as stored, for a simple glyph).
// A composite glyph's components are combined into one outline: each
// component's points transformed by its scale or matrix and rounded to
// whole font units as FreeType rounds them (FT_MulFix), then moved by its
// offset, contours in component order.
struct GlyphOutline {
  int16_t contour_count = 0;
  uint16_t point_count = 0;
  std::vector<uint16_t> end_points;  // index of the last point of each contour
  std::vector<uint8_t> flags;        // bit 0 set: the point is on the curve
  std::vector<int16_t> xs;
  std::vector<int16_t> ys;
};

// Empties the outline, keeping its arrays' capacity.
void clear_outline(GlyphOutline& out);

// The points of every component of a composite glyph loaded so far, in
// font units, before the origin move; contours end at end_points.
struct GlyfPoints {
  std::vector<int32_t> xs, ys;
  std::vector<uint8_t> flags;
  std::vector<uint32_t> end_points;
  void clear() {
    xs.clear();
    ys.clear();
    flags.clear();
    end_points.clear();
  }
};

// What the glyph reader keeps between glyphs (to save allocations), and
// how many glyphs it has read.
struct GlyfScratch {
  GlyfPoints combined;
  GlyphOutline part;
  uint64_t reads = 0;
};

// Looks the Big5 code lead, trail up in the font's character map; false
// when the map gives no glyph (format 2: a lead byte of the one-byte
// sub-header, a trail byte outside the sub-header's range, or a glyph
// entry of 0; a Unicode map: a code without a Unicode character, or a
// character the map does not give a glyph other than 0).
bool ttf_lookup(const FontSlot& slot, uint8_t lead, uint8_t trail, uint16_t* glyph);

// Looks a Unicode code point up in the font's Unicode map; false for a
// font read through its Big5 map, and where the map gives no glyph.
bool ttf_lookup_unicode(const FontSlot& slot, uint32_t code_point, uint16_t* glyph);

enum class GlyphRead : uint8_t {
  ok,         // the outline is in `out`
  empty,      // no outline data, or no contours: nothing to draw
  damaged,    // the data does not hold together; `why` says how
  too_large,  // more points than asked for
};

// Reads glyph `glyph` of the font into `out` (cleared first).
GlyphRead ttf_read_glyph(const FontSlot& slot, GlyfScratch& scratch, uint16_t glyph,
                         GlyphOutline& out, std::string* why);
