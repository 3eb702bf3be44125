// The TrueType file reader: a bounds-checked cursor over a font's bytes;
// the font file and the pieces of it read (reader.cc, FontFile); the
// collection header, the table directory, the character map (format 2
// for Big5, or format 4 or 12 for Unicode) and the head table, read once
// when a font opens (reader.cc, collection.cc, cmap.cc); and the outline of
// one glyph, simple or composite, read from loca and glyf when the glyph is
// first needed (glyf.cc: the glyph's own bytes read from the file then).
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

// The bytes of a table held (checked at open): an empty cursor for a
// table whose bytes are not held (glyf, or one not present).
Cursor table_cursor(const FontSlot& slot, const TableSlice& table);

// ---- The font file -----------------------------------------------------------

// Files up to this size are read whole when they open (FontFile); the
// default of FontSearch::whole_file_max. The fuzz build reads every font
// in pieces (KIVO_FONT_WHOLE_FILE_MAX=0): its fonts are small, and the
// pieces are the path that meets a hostile file's offsets.
#ifdef KIVO_FONT_WHOLE_FILE_MAX
constexpr size_t kWholeFileMax = KIVO_FONT_WHOLE_FILE_MAX;
#else
constexpr size_t kWholeFileMax = 256 * 1024;
#endif

// Takes the file the slot found (slot.fd) as the slot's FontFile: one
// another slot has opened already (the same device and inode, whatever its
// name) is shared, the descriptor found closed; else its size is taken and
// a file of at most whole_max bytes read whole. False with `why` for a
// file that is empty or cannot be read (the descriptor closed). The file
// goes again with ttf_release_file.
bool ttf_open_file(FontFiles& files, FontSlot& slot, size_t whole_max, std::string* why);
// How many files some slot still holds.
size_t font_files_held(const FontFiles& files);
void ttf_release_file(FontSlot& slot);

// True when [offset, offset + length) lies inside the file as it was
// opened.
bool font_file_fits(const FontSlot& slot, uint64_t offset, uint64_t length);

// The bytes [offset, offset + length) of the slot's file, held for as long
// as the file is (read once, however often asked for): a cursor over them.
// A failed, empty cursor when they lie outside the file as it was opened,
// or the file no longer has them (then its FontFile is marked shrunk).
Cursor font_hold(const FontSlot& slot, uint64_t offset, uint64_t length);

// The same bytes, not held: from the memory that holds them (a file read
// whole, a piece held), else read into `buffer`. False with `why` (a few
// words) when they lie outside the file or cannot be read.
bool font_fetch(const FontSlot& slot, uint64_t offset, uint64_t length,
                std::vector<uint8_t>& buffer, Cursor* out, std::string* why);

// Reads length bytes at offset of the file with pread, whatever its size
// at open: how many were read (fewer where the file ends sooner, or
// cannot be read; then it is marked shrunk).
uint64_t font_file_read(FontFile& file, uint64_t offset, uint64_t length, uint8_t* into);
// Copies the bytes when the file holds them in memory (read whole, or a
// piece held); false when it does not.
bool font_file_copy_held(const FontFile& file, uint64_t offset, uint64_t length, uint8_t* into);

// The same bytes copied into `into` (length bytes).
bool font_read_into(const FontSlot& slot, uint64_t offset, uint64_t length, uint8_t* into,
                    std::string* why);

// What a read at open says of a file that has become shorter under it.
constexpr const char* kShorterWhileRead = "cannot be read: it became shorter while it was read";
// What a read after open says of it.
constexpr const char* kShorterSinceOpened = "the font file has become shorter since it was opened";

// ---- Reading a font at open ------------------------------------------------
// Each takes the id of a slot whose file is open and, on failure, returns
// false with `why` describing the fault in a few words.

// Reads the table directory at the slot's directory_at, and holds the
// tables the readers need (cmap, head, loca, OS/2, BASE, hhea, hmtx; not
// glyf).
bool ttf_read_table_directory(FontSlot& slot, std::string* why);
// Any table of the face's directory (read before): where it lies, not
// present when the directory has no such tag or the table runs past the
// end of the file (a tag listed twice: its later record). Its bytes are
// not read.
TableSlice ttf_find_table(const FontSlot& slot, const char* tag);
// The same, its bytes held (not present when they cannot be read).
TableSlice ttf_table(const FontSlot& slot, const char* tag);
// The first `length` bytes of the table at most, held.
Cursor ttf_table_start(const FontSlot& slot, const char* tag, size_t length);

// One table of the face's directory: its tag (big-endian, as written)
// and where it lies.
struct DirectoryEntry {
  uint32_t tag = 0;
  TableSlice slice;
};
// Every table of the face's directory that lies inside the file, by tag
// (a tag listed twice: its later record).
std::vector<DirectoryEntry> ttf_directory(const FontSlot& slot);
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
  uint32_t charstrings = 0;  // the offset of the CharStrings INDEX (0: none given)
};
CffTop cff_read_top(Cursor table);
// The top of the face's CFF table, read from its start (its first 64 KB,
// held; the whole table where what is read runs further); not read where
// the face has none.
CffTop cff_top(const FontSlot& slot);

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
  // The bytes of the glyphs being read, one buffer for each level of a
  // composite's nesting (a file read whole needs none).
  std::vector<std::vector<uint8_t>> bytes;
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

// Reads glyph `glyph` of the font into `out` (cleared first). Its bytes
// (and its components') are read from the file now, in the range loca
// gives, checked against the glyf table; a file that no longer has them
// makes the glyph damaged, its `why` saying so.
GlyphRead ttf_read_glyph(const FontSlot& slot, GlyfScratch& scratch, uint16_t glyph,
                         GlyphOutline& out, std::string* why);

// Where a glyph's data lies inside the glyf table, from loca: false when
// its index lies past loca, its offsets decrease or its end lies past glyf.
bool ttf_glyph_range(const FontSlot& slot, uint16_t glyph, uint32_t* start, uint32_t* end);

// Appends the glyphs a composite glyph's data (a cursor over it) names as
// its components, in order (within the readers' cap on component
// records); none for a simple or empty glyph.
void ttf_glyph_components(Cursor data, std::vector<uint16_t>& components);
