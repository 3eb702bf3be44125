#include "ttf/reader.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "driver/messages.h"
#include "ttf/fonts.h"

GlyphOutline glyph_outline;

namespace {

uint64_t glyph_reads = 0;

// A font box side longer than this cannot be written, with the path's
// margin of 20 units, in the 16-bit numbers of a user path.
constexpr int32_t kBoxSideMax = 32767 - 20;

FontSlot& slot_of(int16_t id) { return font_slots[static_cast<size_t>(id)]; }

Cursor file_cursor(const FontSlot& slot) { return cursor_over(slot.data, slot.size); }

Cursor table_cursor(const FontSlot& slot, const TableSlice& table) {
  return cursor_slice(file_cursor(slot), table.offset, table.length);
}

}  // namespace

// ---- The cursor ------------------------------------------------------------

Cursor cursor_over(const uint8_t* data, size_t size) {
  Cursor c;
  c.data = data;
  c.size = data == nullptr ? 0 : size;
  return c;
}

bool cursor_fits(const Cursor& c, size_t offset, size_t length) {
  return offset <= c.size && c.size - offset >= length;
}

Cursor cursor_slice(const Cursor& whole, size_t offset, size_t length) {
  Cursor c;
  if (!cursor_fits(whole, offset, length)) {
    c.failed = true;
    return c;
  }
  c.data = whole.data + offset;
  c.size = length;
  return c;
}

void cursor_seek(Cursor& c, size_t pos) {
  if (pos > c.size) {
    c.failed = true;
    return;
  }
  c.pos = pos;
}

void cursor_skip(Cursor& c, size_t count) {
  if (!cursor_fits(c, c.pos, count)) {
    c.failed = true;
    return;
  }
  c.pos += count;
}

uint8_t cursor_u8(Cursor& c) {
  if (!cursor_fits(c, c.pos, 1)) {
    c.failed = true;
    return 0;
  }
  return c.data[c.pos++];
}

uint16_t cursor_u16(Cursor& c) {
  if (!cursor_fits(c, c.pos, 2)) {
    c.failed = true;
    return 0;
  }
  uint16_t v = static_cast<uint16_t>(c.data[c.pos] << 8 | c.data[c.pos + 1]);
  c.pos += 2;
  return v;
}

int16_t cursor_i16(Cursor& c) { return static_cast<int16_t>(cursor_u16(c)); }

uint32_t cursor_u32(Cursor& c) {
  if (!cursor_fits(c, c.pos, 4)) {
    c.failed = true;
    return 0;
  }
  uint32_t high = cursor_u16(c);
  return high << 16 | cursor_u16(c);
}

// ---- The file's bytes --------------------------------------------------------

bool ttf_map_file(int16_t id, std::string* why) {
  FontSlot& slot = slot_of(id);
  struct stat st;
  if (::fstat(slot.fd, &st) != 0) {
    *why = std::string("cannot be examined (") + std::strerror(errno) + ")";
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    *why = "is not a regular file";
    return false;
  }
  size_t size = static_cast<size_t>(st.st_size);
  if (size == 0) {
    *why = "is empty";
    return false;
  }
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, slot.fd, 0);
  if (map != MAP_FAILED) {
    slot.data = static_cast<const uint8_t*>(map);
    slot.size = size;
    slot.mapped = true;
    return true;
  }
  // No map to be had (some file systems): one read of the whole file.
  slot.copy.resize(size);
  size_t got = 0;
  while (got < size) {
    ssize_t n = ::pread(slot.fd, slot.copy.data() + got, size - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  if (got < size) {
    slot.copy.clear();
    *why = "cannot be read";
    return false;
  }
  slot.data = slot.copy.data();
  slot.size = size;
  return true;
}

void ttf_unmap_file(int16_t id) {
  FontSlot& slot = slot_of(id);
  if (slot.mapped) ::munmap(const_cast<uint8_t*>(slot.data), slot.size);
  slot.data = nullptr;
  slot.size = 0;
  slot.mapped = false;
  std::vector<uint8_t>().swap(slot.copy);
}

// ---- Table directory ---------------------------------------------------------
//
//   offset  type    field
//   0       u32     sfntVersion (0x00010000, "true"; "OTTO" for CFF outlines)
//   4       u16     numTables
//   6       u16     searchRange, entrySelector, rangeShift (not read)
//   12      16 * numTables table records:
//             +0 tag[4], +4 u32 checkSum (not read), +8 u32 offset, +12 u32 length
//
// A tag listed twice keeps its later record.

bool ttf_read_table_directory(int16_t id, std::string* why) {
  FontSlot& slot = slot_of(id);
  Cursor file = file_cursor(slot);
  if (cursor_fits(file, 0, 4) && std::memcmp(file.data, "ttcf", 4) == 0) {
    *why = "is a TrueType collection (.ttc), not a single font";
    return false;
  }
  cursor_seek(file, 4);
  uint16_t table_count = cursor_u16(file);
  if (file.failed || !cursor_fits(file, 12, 16 * static_cast<size_t>(table_count))) {
    *why = "is too short for its table directory";
    return false;
  }
  bool cff = cursor_fits(file, 0, 4) && std::memcmp(file.data, "OTTO", 4) == 0;
  struct Wanted {
    const char* tag;
    TableSlice* slice;
  };
  const Wanted wanted[] = {
      {"cmap", &slot.cmap}, {"glyf", &slot.glyf}, {"head", &slot.head}, {"loca", &slot.loca}};
  for (size_t q = 0; q < table_count; ++q) {
    cursor_seek(file, 12 + 16 * q);
    const uint8_t* tag = file.data + file.pos;
    cursor_skip(file, 8);
    uint32_t offset = cursor_u32(file);
    uint32_t length = cursor_u32(file);
    if (std::memcmp(tag, "CFF ", 4) == 0 || std::memcmp(tag, "CFF2", 4) == 0) cff = true;
    for (const Wanted& w : wanted) {
      if (std::memcmp(tag, w.tag, 4) == 0) *w.slice = TableSlice{offset, length, true};
    }
  }
  if (cff && !(slot.glyf.present && slot.loca.present)) {
    *why = "is an OpenType font with CFF outlines; KIVO draws TrueType (glyf) outlines only";
    return false;
  }
  for (const Wanted& w : wanted) {
    if (!w.slice->present) {
      *why = std::string("has no ") + w.tag + " table";
      return false;
    }
  }
  for (const Wanted& w : wanted) {
    if (!cursor_fits(file, w.slice->offset, w.slice->length)) {
      *why = std::string("is damaged: its ") + w.tag + " table runs past the end of the file";
      return false;
    }
  }
  return true;
}

// ---- Character map -------------------------------------------------------------
//
// cmap header:
//   0   u16  version
//   2   u16  numTables
//   4   8 * numTables encoding records: +0 u16 platformID, +2 u16 encodingID,
//       +4 u32 offset of the subtable from the start of cmap
// Platform and encoding are not looked at: the first format 2 subtable in
// record order is taken.
//
// Format 2 subtable (high-byte mapping through table):
//   0    u16  format (2)
//   2    u16  length of the subtable in bytes
//   4    u16  language
//   6    256 * u16 subHeaderKeys: 8 * the sub-header index of each lead byte
//   518  s * 8 sub-headers: +0 u16 firstCode, +2 u16 entryCount,
//        +4 i16 idDelta, +6 u16 idRangeOffset (bytes from this field to
//        the glyph entry for firstCode)
//   518 + 8s  u16 glyph entries up to the end of the subtable
//
// Every sub-header's range of glyph entries must lie inside the entries
// the subtable holds; that is what lets a lookup go without checks.

bool ttf_read_cmap(int16_t id, std::string* why) {
  FontSlot& slot = slot_of(id);
  Cursor cmap = table_cursor(slot, slot.cmap);
  cursor_seek(cmap, 2);
  uint16_t record_count = cursor_u16(cmap);
  if (cmap.failed || !cursor_fits(cmap, 4, 8 * static_cast<size_t>(record_count))) {
    *why = "is damaged: its character map's encoding records run past the cmap table";
    return false;
  }
  size_t sub = 0;
  bool found = false;
  for (size_t i = 0; i < record_count && !found; ++i) {
    cursor_seek(cmap, 8 + 8 * i);
    uint32_t offset = cursor_u32(cmap);
    if (!cursor_fits(cmap, offset, 2)) continue;  // a record we cannot follow
    cursor_seek(cmap, offset);
    if (cursor_u16(cmap) == 2) {
      sub = offset;
      found = true;
    }
  }
  if (!found) {
    *why = "has no format 2 (Big5) character map; KIVO needs one";
    return false;
  }
  if (!cursor_fits(cmap, sub, 518)) {
    *why = "is damaged: its format 2 character map runs past the cmap table";
    return false;
  }
  cursor_seek(cmap, sub + 2);
  uint16_t length = cursor_u16(cmap);
  if (!cursor_fits(cmap, sub, length)) {
    *why = "is damaged: its format 2 character map runs past the cmap table";
    return false;
  }
  Cursor map = cursor_slice(cmap, sub, length);

  cursor_seek(map, 6);
  uint16_t largest = 0;
  for (size_t b = 0; b < 256; ++b) {
    uint16_t key = static_cast<uint16_t>(cursor_u16(map) >> 3);
    slot.sub_header_keys[b] = key;
    if (key > largest) largest = key;
  }
  const size_t header_count = static_cast<size_t>(largest) + 1;
  const size_t entries_at = 518 + 8 * header_count;
  if (map.failed || entries_at > length) {
    *why = "is damaged: its format 2 character map is too short for its " +
           std::to_string(header_count) + " sub-headers";
    return false;
  }
  const size_t entry_count = (length - entries_at) / 2;

  slot.sub_headers.assign(header_count, SubHeader{});
  for (size_t k = 0; k < header_count; ++k) {
    SubHeader& h = slot.sub_headers[k];
    h.first_code = cursor_u16(map);
    h.entry_count = cursor_u16(map);
    h.id_delta = cursor_i16(map);
    uint16_t range_offset = cursor_u16(map);
    // The entry for first_code as an index into the entries that follow the
    // last sub-header (the field itself lies 8 * (s - 1 - k) + 2 bytes before
    // them), in exact arithmetic here so that a range that starts before the
    // entries cannot wrap into them.
    int64_t start = static_cast<int64_t>(range_offset >> 1) -
                    4 * static_cast<int64_t>(header_count - 1 - k) - 1;
    if (h.entry_count > 0 &&
        (start < 0 || start + h.entry_count > static_cast<int64_t>(entry_count))) {
      *why = "is damaged: sub-header " + std::to_string(k) +
             " of its format 2 character map points outside the map's glyph entries";
      slot.sub_headers.clear();
      return false;
    }
    h.range_index = h.entry_count > 0 ? static_cast<uint16_t>(start) : 0;
  }
  slot.glyph_ids.resize(entry_count);
  for (size_t i = 0; i < entry_count; ++i) slot.glyph_ids[i] = cursor_u16(map);
  return true;
}

// ---- Head table ------------------------------------------------------------------
//
//   36  i16  xMin      40  i16  xMax
//   38  i16  yMin      42  i16  yMax
//   50  i16  indexToLocFormat (0 short offsets / 2, 1 long offsets)
// unitsPerEm is not read: the glyph scale comes from the font box.

bool ttf_read_head(int16_t id, std::string* why) {
  FontSlot& slot = slot_of(id);
  Cursor head = table_cursor(slot, slot.head);
  cursor_seek(head, 36);
  int16_t x_min = cursor_i16(head);
  int16_t y_min = cursor_i16(head);
  int16_t x_max = cursor_i16(head);
  int16_t y_max = cursor_i16(head);
  cursor_seek(head, 50);
  uint16_t loca_format = cursor_u16(head);
  if (head.failed) {
    *why = "is damaged: its head table is too short";
    return false;
  }
  const int32_t width = x_max - x_min;
  const int32_t height = y_max - y_min;
  const std::string box = " (xMin " + std::to_string(x_min) + ", yMin " + std::to_string(y_min) +
                          ", xMax " + std::to_string(x_max) + ", yMax " + std::to_string(y_max) +
                          ")";
  if (width <= 0 || height <= 0) {
    *why = std::string("is damaged: its font box has no ") + (width <= 0 ? "width" : "height") +
           box;
    return false;
  }
  if (width > kBoxSideMax || height > kBoxSideMax) {
    *why = "has a font box " + std::string(width > kBoxSideMax ? "wider" : "taller") +
           " than 32747 units, too large for PostScript user paths" + box;
    return false;
  }
  slot.x_min = x_min;
  slot.y_min = y_min;
  slot.width = static_cast<uint16_t>(width);
  slot.height = static_cast<uint16_t>(height);
  slot.short_loca = loca_format == 0;
  if (loca_format != 1) print_message("Short version of loca table.");
  return true;
}

// ---- Glyphs --------------------------------------------------------------------------

bool ttf_lookup(int16_t id, uint8_t lead, uint8_t trail, uint16_t* glyph) {
  const FontSlot& slot = slot_of(id);
  uint16_t key = slot.sub_header_keys[lead];
  // Sub-header 0 maps single bytes: a two-byte code keyed to it has no glyph.
  if (key == 0 || key >= slot.sub_headers.size()) return false;
  const SubHeader& h = slot.sub_headers[key];
  uint16_t d = static_cast<uint16_t>(trail - h.first_code);
  if (d >= h.entry_count) return false;
  size_t index = static_cast<size_t>(h.range_index) + d;
  if (index >= slot.glyph_ids.size()) return false;  // ruled out at open
  uint16_t v = slot.glyph_ids[index];
  if (v == 0) return false;
  *glyph = static_cast<uint16_t>(v + h.id_delta);
  return true;
}

namespace {

// Simple glyph flags.
constexpr uint8_t kXShort = 0x02;
constexpr uint8_t kYShort = 0x04;
constexpr uint8_t kRepeat = 0x08;
constexpr uint8_t kXSameOrPositive = 0x10;
constexpr uint8_t kYSameOrPositive = 0x20;

// Reads one axis of coordinate deltas, by the flags' short and same bits.
void read_deltas(Cursor& g, const std::vector<uint8_t>& flags, uint8_t short_bit,
                 uint8_t same_bit, std::vector<int16_t>& out) {
  for (size_t i = 0; i < flags.size(); ++i) {
    uint8_t f = flags[i];
    if (f & short_bit) {
      int16_t b = cursor_u8(g);
      out[i] = (f & same_bit) ? b : static_cast<int16_t>(-b);
    } else if (f & same_bit) {
      out[i] = 0;
    } else {
      out[i] = cursor_i16(g);
    }
  }
}

// A simple glyph, after its header:
//   endPtsOfContours[numberOfContours]  u16 each, increasing
//   instructionLength  u16, then that many bytes of instructions
//   flags              u8 each; with bit 3 one more byte repeats the flag
//   xCoordinates       per point: 1 byte (bit 1, sign by bit 4), none
//                      (bit 4 alone: same as before) or i16
//   yCoordinates       likewise with bits 2 and 5
GlyphRead read_simple_glyph(Cursor& g, int16_t contour_count, const FontSlot& slot,
                            GlyphOutline& out, std::string* why) {
  const size_t n = static_cast<size_t>(contour_count);
  if (!cursor_fits(g, g.pos, 2 * n)) {
    *why = "its contour end points run past its data";
    return GlyphRead::damaged;
  }
  out.contour_count = contour_count;
  out.end_points.resize(n);
  int32_t previous = -1;
  for (size_t k = 0; k < n; ++k) {
    uint16_t e = cursor_u16(g);
    if (static_cast<int32_t>(e) <= previous) {
      *why = "the end points of its contours do not increase";
      return GlyphRead::damaged;
    }
    out.end_points[k] = e;
    previous = e;
  }
  if (previous >= 0xFFFF) {
    *why = "it has more points than a glyph can hold";
    return GlyphRead::damaged;
  }
  const size_t points = static_cast<size_t>(previous) + 1;
  out.point_count = static_cast<uint16_t>(points);

  uint16_t instruction_length = cursor_u16(g);
  cursor_skip(g, instruction_length);
  if (g.failed) {
    *why = "its instructions run past its data";
    return GlyphRead::damaged;
  }

  out.flags.resize(points);
  for (size_t i = 0; i < points;) {
    uint8_t f = cursor_u8(g);
    if (g.failed) {
      *why = "its flags run past its data";
      return GlyphRead::damaged;
    }
    out.flags[i++] = f;
    if (f & kRepeat) {
      size_t repeat = cursor_u8(g);
      if (g.failed) {
        *why = "its flags run past its data";
        return GlyphRead::damaged;
      }
      if (repeat > points - i) {
        *why = "a flag repeat runs past its last point";
        return GlyphRead::damaged;
      }
      for (size_t r = 0; r < repeat; ++r) out.flags[i++] = f;
    }
  }

  out.xs.resize(points);
  out.ys.resize(points);
  read_deltas(g, out.flags, kXShort, kXSameOrPositive, out.xs);
  if (g.failed) {
    *why = "its x coordinates run past its data";
    return GlyphRead::damaged;
  }
  read_deltas(g, out.flags, kYShort, kYSameOrPositive, out.ys);
  if (g.failed) {
    *why = "its y coordinates run past its data";
    return GlyphRead::damaged;
  }

  for (size_t i = 1; i < points; ++i) {
    out.xs[i] = static_cast<int16_t>(out.xs[i] + out.xs[i - 1]);
    out.ys[i] = static_cast<int16_t>(out.ys[i] + out.ys[i - 1]);
  }
  for (size_t i = 0; i < points; ++i) {
    out.xs[i] = static_cast<int16_t>(out.xs[i] - slot.x_min);
    out.ys[i] = static_cast<int16_t>(out.ys[i] - slot.y_min);
  }
  return GlyphRead::ok;
}

void clear_outline(GlyphOutline& out) {
  out.contour_count = 0;
  out.point_count = 0;
  out.end_points.clear();
  out.flags.clear();
  out.xs.clear();
  out.ys.clear();
}

}  // namespace

// loca: one offset into glyf per glyph and one more for the end of the
// last, u16 (the offset / 2) in the short form, u32 in the long form; a
// glyph's data runs from its offset to the next.
//
// glyf, one glyph:
//   0   i16  numberOfContours (negative: a composite glyph)
//   2   4 * i16  the glyph's box (not used)
//   10  the simple or composite glyph data

GlyphRead ttf_read_glyph(int16_t id, uint16_t glyph, GlyphOutline& out, std::string* why) {
  const FontSlot& slot = slot_of(id);
  clear_outline(out);
  ++glyph_reads;
  Cursor loca = table_cursor(slot, slot.loca);
  const size_t entry_size = slot.short_loca ? 2 : 4;
  if (loca.failed || static_cast<size_t>(glyph) + 1 >= loca.size / entry_size) {
    *why = "its index lies past the loca table";
    return GlyphRead::damaged;
  }
  cursor_seek(loca, entry_size * glyph);
  uint32_t start = slot.short_loca ? 2u * cursor_u16(loca) : cursor_u32(loca);
  uint32_t end = slot.short_loca ? 2u * cursor_u16(loca) : cursor_u32(loca);
  if (end < start) {
    *why = "its loca offsets decrease";
    return GlyphRead::damaged;
  }
  if (end > slot.glyf.length) {
    *why = "its data lies past the end of the glyf table";
    return GlyphRead::damaged;
  }
  if (end == start) return GlyphRead::empty;

  Cursor glyf = table_cursor(slot, slot.glyf);
  Cursor g = cursor_slice(glyf, start, end - start);
  int16_t contour_count = cursor_i16(g);
  cursor_skip(g, 8);
  if (g.failed) {
    *why = "its header runs past its data";
    return GlyphRead::damaged;
  }
  if (contour_count < 0) return GlyphRead::composite;
  if (contour_count == 0) return GlyphRead::empty;
  GlyphRead result = read_simple_glyph(g, contour_count, slot, out, why);
  if (result != GlyphRead::ok) clear_outline(out);
  return result;
}

uint64_t ttf_glyph_reads() { return glyph_reads; }
void ttf_reset_glyph_reads() { glyph_reads = 0; }
