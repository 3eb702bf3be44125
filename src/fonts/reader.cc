#include "fonts/reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

Cursor table_cursor(const FontSlot&, const TableSlice& table) {
  return cursor_over(table.bytes, table.bytes == nullptr ? 0 : table.length);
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

// ---- The font file --------------------------------------------------------------

FontFile::~FontFile() {
  if (fd >= 0) ::close(fd);
}

namespace {

// Reads length bytes at offset with pread, to the end or the first error;
// how many were read.
uint64_t read_at(int fd, uint64_t offset, uint64_t length, uint8_t* into) {
  uint64_t got = 0;
  while (got < length) {
    const ssize_t n = ::pread(fd, into + got, static_cast<size_t>(length - got),
                              static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) {
      errno = 0;
      continue;
    }
    if (n <= 0) break;
    got += static_cast<uint64_t>(n);
  }
  return got;
}

// The bytes in memory that hold [offset, offset + length): the whole file,
// or a piece held; null when none does.
const uint8_t* held(const FontFile& file, uint64_t offset, uint64_t length) {
  if (file.whole) return file.whole.get() + offset;
  // The pieces that start at or before offset, latest first, as long as
  // one of them could reach the bytes.
  auto it = file.pieces.upper_bound({offset, UINT64_MAX});
  while (it != file.pieces.begin()) {
    --it;
    const uint64_t start = it->first.first, size = it->first.second;
    if (offset - start > file.largest_piece) break;
    if (offset - start <= size && size - (offset - start) >= length)
      return it->second.get() + (offset - start);
  }
  return nullptr;
}

}  // namespace

uint64_t font_file_read(FontFile& file, uint64_t offset, uint64_t length, uint8_t* into) {
  const uint64_t got = read_at(file.fd, offset, length, into);
  if (got < length) file.shrunk = true;
  return got;
}

bool font_file_copy_held(const FontFile& file, uint64_t offset, uint64_t length, uint8_t* into) {
  if (offset > file.size || file.size - offset < length) return false;
  const uint8_t* bytes = held(file, offset, length);
  if (bytes == nullptr) return false;
  std::memcpy(into, bytes, static_cast<size_t>(length));
  return true;
}

bool ttf_open_file(FontFiles& files, FontSlot& slot, size_t whole_max, std::string* why) {
  const int fd = slot.fd;
  slot.fd = -1;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    *why = std::string("cannot be examined (") + std::strerror(errno) + ")";
    ::close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    *why = "is not a regular file";
    ::close(fd);
    return false;
  }
  // Opened before: that file as it was opened, even if it has changed
  // since.
  const std::pair<uint64_t, uint64_t> key{static_cast<uint64_t>(st.st_dev),
                                          static_cast<uint64_t>(st.st_ino)};
  std::weak_ptr<FontFile>& kept = files[key];
  if (std::shared_ptr<FontFile> shared = kept.lock()) {
    ::close(fd);
    slot.file = std::move(shared);
    return true;
  }
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  if (size == 0) {
    *why = "is empty";
    ::close(fd);
    return false;
  }
  auto file = std::make_shared<FontFile>();
  file->fd = fd;
  file->size = size;
  if (size <= whole_max) {
    // Made without zeroing it first: every byte is read over.
    file->whole = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(size));
    if (read_at(fd, 0, size, file->whole.get()) < size) {
      *why = kShorterWhileRead;
      return false;
    }
  }
  slot.file = std::move(file);
  kept = slot.file;
  return true;
}

size_t font_files_held(const FontFiles& files) {
  size_t count = 0;
  for (const auto& entry : files)
    if (!entry.second.expired()) ++count;
  return count;
}

void ttf_release_file(FontSlot& slot) {
  slot.file.reset();
}

bool font_file_fits(const FontSlot& slot, uint64_t offset, uint64_t length) {
  const uint64_t size = slot.file ? slot.file->size : 0;
  return offset <= size && size - offset >= length;
}

Cursor font_hold(const FontSlot& slot, uint64_t offset, uint64_t length) {
  Cursor c;
  if (!font_file_fits(slot, offset, length)) {
    c.failed = true;
    return c;
  }
  FontFile& file = *slot.file;
  if (length == 0) return c;
  if (const uint8_t* bytes = held(file, offset, length)) return cursor_over(bytes, length);
  auto piece = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(length));
  if (read_at(file.fd, offset, length, piece.get()) < length) {
    file.shrunk = true;
    c.failed = true;
    return c;
  }
  const uint8_t* bytes = piece.get();
  file.pieces.emplace(std::make_pair(offset, length), std::move(piece));
  file.largest_piece = std::max(file.largest_piece, length);
  return cursor_over(bytes, length);
}

bool font_read_into(const FontSlot& slot, uint64_t offset, uint64_t length, uint8_t* into,
                    std::string* why) {
  if (!font_file_fits(slot, offset, length)) {
    *why = "it lies past the end of the font file";
    return false;
  }
  FontFile& file = *slot.file;
  if (length == 0) return true;
  if (const uint8_t* bytes = held(file, offset, length)) {
    std::memcpy(into, bytes, static_cast<size_t>(length));
    return true;
  }
  errno = 0;
  if (read_at(file.fd, offset, length, into) < length) {
    // pread gives 0 at the end of the file, -1 with errno for a fault.
    *why = errno != 0 ? std::string("the font file cannot be read (") + std::strerror(errno) + ")"
                      : std::string(kShorterSinceOpened);
    file.shrunk = true;
    return false;
  }
  return true;
}

bool font_fetch(const FontSlot& slot, uint64_t offset, uint64_t length,
                std::vector<uint8_t>& buffer, Cursor* out, std::string* why) {
  *out = Cursor{};
  if (!font_file_fits(slot, offset, length)) {
    *why = "it lies past the end of the font file";
    out->failed = true;
    return false;
  }
  if (const uint8_t* bytes = length == 0 ? nullptr : held(*slot.file, offset, length)) {
    *out = cursor_over(bytes, length);
    return true;
  }
  buffer.resize(static_cast<size_t>(length));
  if (!font_read_into(slot, offset, length, buffer.data(), why)) {
    out->failed = true;
    return false;
  }
  *out = cursor_over(buffer.data(), buffer.size());
  return true;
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

namespace {

// The directory at `at`, held: a cursor over its header and records; failed
// when it does not lie inside the file or cannot be read.
Cursor directory_at(const FontSlot& slot, size_t at, uint16_t* table_count) {
  Cursor head = font_hold(slot, at, 12);
  cursor_seek(head, 4);
  *table_count = cursor_u16(head);
  if (head.failed) return head;
  return font_hold(slot, at, 12 + 16 * static_cast<uint64_t>(*table_count));
}

// What a directory that cannot be had says: too short, or cut short while
// it was read.
std::string directory_fault(const FontSlot& slot) {
  return slot.file && slot.file->shrunk ? kShorterWhileRead
                                        : "is too short for its table directory";
}

}  // namespace

bool ttf_read_table_directory(FontSlot& slot, std::string* why) {
  uint16_t table_count = 0;
  Cursor dir = directory_at(slot, slot.directory_at, &table_count);
  if (dir.failed) {
    *why = directory_fault(slot);
    return false;
  }
  bool cff = std::memcmp(dir.data, "OTTO", 4) == 0;
  struct Wanted {
    const char* tag;
    TableSlice* slice;
  };
  const Wanted wanted[] = {{"cmap", &slot.cmap}, {"glyf", &slot.glyf}, {"head", &slot.head},
                           {"loca", &slot.loca}, {"OS/2", &slot.os2},  {"BASE", &slot.base},
                           {"hhea", &slot.hhea}, {"hmtx", &slot.hmtx}};
  for (const Wanted& w : wanted) *w.slice = TableSlice{};
  for (size_t q = 0; q < table_count; ++q) {
    cursor_seek(dir, 12 + 16 * q);
    const uint8_t* tag = dir.data + dir.pos;
    cursor_skip(dir, 8);
    uint32_t offset = cursor_u32(dir);
    uint32_t length = cursor_u32(dir);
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
    if (required(w) && !font_file_fits(slot, w.slice->offset, w.slice->length)) {
      *why = std::string("is damaged: its ") + w.tag + " table runs past the end of the file";
      return false;
    }
  }
  // The tables that only refine the cell count as absent when damaged.
  for (TableSlice* optional : {&slot.os2, &slot.base, &slot.hhea, &slot.hmtx})
    if (optional->present && !font_file_fits(slot, optional->offset, optional->length))
      *optional = TableSlice{};
  // The tables read up front, held; the glyph data is read glyph by glyph.
  for (const Wanted& w : wanted) {
    TableSlice& t = *w.slice;
    if (!t.present || &t == &slot.glyf || (slot.freetype && &t == &slot.loca)) continue;
    const Cursor bytes = font_hold(slot, t.offset, t.length);
    if (bytes.failed) {
      *why = kShorterWhileRead;
      return false;
    }
    t.bytes = bytes.data;
  }
  return true;
}

TableSlice ttf_find_table(const FontSlot& slot, const char* tag) {
  TableSlice found;
  uint16_t table_count = 0;
  Cursor dir = directory_at(slot, slot.directory_at, &table_count);
  if (dir.failed) return found;
  for (size_t q = 0; q < table_count; ++q) {
    const size_t record = 12 + 16 * q;
    if (std::memcmp(dir.data + record, tag, 4) != 0) continue;
    cursor_seek(dir, record + 8);
    const uint32_t offset = cursor_u32(dir);
    const uint32_t length = cursor_u32(dir);
    found = TableSlice{offset, length, true};
  }
  if (found.present && !font_file_fits(slot, found.offset, found.length)) found = TableSlice{};
  return found;
}

TableSlice ttf_table(const FontSlot& slot, const char* tag) {
  TableSlice found = ttf_find_table(slot, tag);
  if (!found.present) return found;
  const Cursor bytes = font_hold(slot, found.offset, found.length);
  if (bytes.failed) return TableSlice{};
  found.bytes = bytes.data;
  return found;
}

Cursor ttf_table_start(const FontSlot& slot, const char* tag, size_t length) {
  const TableSlice found = ttf_find_table(slot, tag);
  if (!found.present) return Cursor{};
  return font_hold(slot, found.offset, std::min<uint64_t>(found.length, length));
}

std::vector<DirectoryEntry> ttf_directory(const FontSlot& slot) {
  std::vector<DirectoryEntry> entries;
  uint16_t table_count = 0;
  Cursor dir = directory_at(slot, slot.directory_at, &table_count);
  if (dir.failed) return entries;
  for (size_t q = 0; q < table_count; ++q) {
    cursor_seek(dir, 12 + 16 * q);
    const uint32_t tag = cursor_u32(dir);
    cursor_skip(dir, 4);
    const uint32_t offset = cursor_u32(dir);
    const uint32_t length = cursor_u32(dir);
    entries.push_back(DirectoryEntry{tag, TableSlice{offset, length, true}});
  }
  // By tag, a tag listed twice its later record (a stable sort keeps the
  // records of a tag in the directory's order).
  std::stable_sort(entries.begin(), entries.end(),
                   [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.tag < b.tag; });
  std::vector<DirectoryEntry> tables;
  for (size_t i = 0; i < entries.size(); ++i) {
    const bool last_of_tag = i + 1 == entries.size() || entries[i + 1].tag != entries[i].tag;
    if (last_of_tag && font_file_fits(slot, entries[i].slice.offset, entries[i].slice.length))
      tables.push_back(entries[i]);
  }
  return tables;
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
