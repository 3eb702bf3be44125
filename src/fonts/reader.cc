#include "fonts/reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

Cursor file_cursor(const FontSlot& slot) {
  return cursor_over(slot.data, slot.size);
}

Cursor table_cursor(const FontSlot& slot, const TableSlice& table) {
  return cursor_slice(file_cursor(slot), table.offset, table.length);
}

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

int16_t cursor_i16(Cursor& c) {
  return static_cast<int16_t>(cursor_u16(c));
}

uint32_t cursor_u32(Cursor& c) {
  if (!cursor_fits(c, c.pos, 4)) {
    c.failed = true;
    return 0;
  }
  uint32_t high = cursor_u16(c);
  return high << 16 | cursor_u16(c);
}

// ---- The file's bytes --------------------------------------------------------

bool ttf_read_file(FontFiles& files, FontSlot& slot, std::string* why) {
  struct stat st;
  if (::fstat(slot.fd, &st) != 0) {
    *why = std::string("cannot be examined (") + std::strerror(errno) + ")";
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    *why = "is not a regular file";
    return false;
  }
  // Read before: the copy as it was read, even if the file has changed
  // since.
  const std::pair<uint64_t, uint64_t> key{static_cast<uint64_t>(st.st_dev),
                                          static_cast<uint64_t>(st.st_ino)};
  FontFileCopy& kept = files[key];
  if (std::shared_ptr<const uint8_t[]> shared = kept.bytes.lock()) {
    ::close(slot.fd);
    slot.fd = -1;
    slot.copy = std::move(shared);
    slot.data = slot.copy.get();
    slot.size = kept.size;
    return true;
  }
  const size_t size = static_cast<size_t>(st.st_size);
  if (size == 0) {
    *why = "is empty";
    return false;
  }
  std::shared_ptr<uint8_t[]> copy = std::make_shared_for_overwrite<uint8_t[]>(size);
  size_t got = 0;
  while (got < size) {
    ssize_t n = ::pread(slot.fd, copy.get() + got, size - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(slot.fd);
  slot.fd = -1;
  if (got < size) {
    *why = "cannot be read: it became shorter while it was read";
    return false;
  }
  slot.copy = std::move(copy);
  slot.data = slot.copy.get();
  slot.size = size;
  kept.bytes = slot.copy;
  kept.size = size;
  return true;
}

size_t font_files_held(const FontFiles& files) {
  size_t held = 0;
  for (const auto& entry : files)
    if (!entry.second.bytes.expired()) ++held;
  return held;
}

void ttf_release_file(FontSlot& slot) {
  slot.data = nullptr;
  slot.size = 0;
  slot.copy.reset();
}

// ---- Table directory ---------------------------------------------------------
//
// At the slot's directory_at (0 in a single font, the face's offset in a
// collection; table offsets count from the start of the file either way):
//   0       u32     sfntVersion (0x00010000, "true"; "OTTO" for CFF outlines)
//   4       u16     numTables
//   6       u16     searchRange, entrySelector, rangeShift (not read)
//   12      16 * numTables table records:
//             +0 tag[4], +4 u32 checkSum (not read), +8 u32 offset, +12 u32 length
//
// A tag listed twice keeps its later record.

bool ttf_read_table_directory(FontSlot& slot, std::string* why) {
  Cursor file = file_cursor(slot);
  const size_t at = slot.directory_at;
  cursor_seek(file, at + 4);
  uint16_t table_count = cursor_u16(file);
  if (file.failed || !cursor_fits(file, at + 12, 16 * static_cast<size_t>(table_count))) {
    *why = "is too short for its table directory";
    return false;
  }
  bool cff = cursor_fits(file, at, 4) && std::memcmp(file.data + at, "OTTO", 4) == 0;
  struct Wanted {
    const char* tag;
    TableSlice* slice;
  };
  const Wanted wanted[] = {{"cmap", &slot.cmap}, {"glyf", &slot.glyf}, {"head", &slot.head},
                           {"loca", &slot.loca}, {"OS/2", &slot.os2},  {"BASE", &slot.base},
                           {"hhea", &slot.hhea}, {"hmtx", &slot.hmtx}};
  for (size_t q = 0; q < table_count; ++q) {
    cursor_seek(file, at + 12 + 16 * q);
    const uint8_t* tag = file.data + file.pos;
    cursor_skip(file, 8);
    uint32_t offset = cursor_u32(file);
    uint32_t length = cursor_u32(file);
    if (std::memcmp(tag, "CFF ", 4) == 0 || std::memcmp(tag, "CFF2", 4) == 0) cff = true;
    for (const Wanted& w : wanted) {
      if (std::memcmp(tag, w.tag, 4) == 0) *w.slice = TableSlice{offset, length, true};
    }
  }
  // CFF or CFF2 outlines without glyf and loca are FreeType's to read.
  slot.freetype = cff && !(slot.glyf.present && slot.loca.present);
  auto required = [&](const Wanted& w) {
    return w.slice == &slot.cmap || w.slice == &slot.head ||
           (!slot.freetype && (w.slice == &slot.glyf || w.slice == &slot.loca));
  };
  for (const Wanted& w : wanted) {
    if (required(w) && !w.slice->present) {
      *why = std::string("has no ") + w.tag + " table";
      return false;
    }
  }
  for (const Wanted& w : wanted) {
    if (required(w) && !cursor_fits(file, w.slice->offset, w.slice->length)) {
      *why = std::string("is damaged: its ") + w.tag + " table runs past the end of the file";
      return false;
    }
  }
  // The tables that only refine the cell count as absent when damaged.
  for (TableSlice* optional : {&slot.os2, &slot.base, &slot.hhea, &slot.hmtx})
    if (optional->present && !cursor_fits(file, optional->offset, optional->length))
      *optional = TableSlice{};
  return true;
}

TableSlice ttf_find_table(const FontSlot& slot, const char* tag) {
  Cursor file = file_cursor(slot);
  const size_t at = slot.directory_at;
  cursor_seek(file, at + 4);
  const uint16_t table_count = cursor_u16(file);
  TableSlice found;
  if (file.failed || !cursor_fits(file, at + 12, 16 * static_cast<size_t>(table_count)))
    return found;
  for (size_t q = 0; q < table_count; ++q) {
    const size_t record = at + 12 + 16 * q;
    if (std::memcmp(file.data + record, tag, 4) != 0) continue;
    cursor_seek(file, record + 8);
    const uint32_t offset = cursor_u32(file);
    const uint32_t length = cursor_u32(file);
    found = TableSlice{offset, length, true};
  }
  if (found.present && !cursor_fits(file, found.offset, found.length)) found = TableSlice{};
  return found;
}

// ---- Head table ------------------------------------------------------------------
//
//   36  i16  xMin      40  i16  xMax
//   38  i16  yMin      42  i16  yMax
//   50  i16  indexToLocFormat (0 short offsets / 2, 1 long offsets)
//   18  u16  unitsPerEm
// The font box is the cell of a font read through its Big5 map (cell.cc).

bool ttf_read_head(FontSlot& slot, std::string* why) {
  Cursor head = table_cursor(slot, slot.head);
  cursor_seek(head, 18);
  const uint16_t units_per_em = cursor_u16(head);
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
    *why =
        std::string("is damaged: its font box has no ") + (width <= 0 ? "width" : "height") + box;
    return false;
  }
  // The em box is the cell of a font read through a Unicode map: its font
  // box may be as large as it likes.
  const int32_t side_max = slot.box_side_max;
  if (slot.map_kind == CharMapKind::big5 && (width > side_max || height > side_max)) {
    *why = "has a font box " + std::string(width > side_max ? "wider" : "taller") + " than " +
           std::to_string(side_max) + " units, too large for PostScript user paths" + box;
    return false;
  }
  slot.x_min = x_min;
  slot.y_min = y_min;
  slot.width = static_cast<uint16_t>(std::min<int32_t>(width, 0xFFFF));
  slot.height = static_cast<uint16_t>(std::min<int32_t>(height, 0xFFFF));
  slot.units_per_em = units_per_em;
  if (slot.freetype) return true;  // CFF outlines have no loca
  if (loca_format > 1) {
    *why = "is damaged: its head table gives an unknown loca format (" +
           std::to_string(loca_format) + ")";
    return false;
  }
  slot.short_loca = loca_format == 0;
  return true;
}
