// The top of a CFF table: its name, whether it is CID-keyed, its encoding.
// The outlines themselves are FreeType's to read (freetype.cc).
#include "fonts/reader.h"

namespace {

// The most characters of a name kept (names are tens long).
constexpr size_t kCffNameMax = 255;

// An INDEX:
//   0  u16  count (0: the INDEX is these two bytes alone)
//   2  u8   offSize (1 to 4)
//   3  (count + 1) offsets of offSize bytes, the first 1; an element's bytes
//      run from the byte before the data plus its offset to the next's.
struct CffIndex {
  bool read = false;
  size_t first_at = 0, first_end = 0;  // the first element, within the table
  size_t end = 0;                      // the first byte after the INDEX
};

uint32_t read_offset(Cursor& c, uint8_t size) {
  uint32_t v = 0;
  for (uint8_t i = 0; i < size; ++i) v = v << 8 | cursor_u8(c);
  return v;
}

CffIndex read_index(Cursor c, size_t at) {
  CffIndex index;
  cursor_seek(c, at);
  const uint16_t count = cursor_u16(c);
  if (c.failed) return index;
  if (count == 0) {
    index.read = true;
    index.end = at + 2;
    return index;
  }
  const uint8_t size = cursor_u8(c);
  if (c.failed || size < 1 || size > 4) return index;
  const uint32_t first = read_offset(c, size);
  const uint32_t second = read_offset(c, size);
  cursor_seek(c, at + 3 + static_cast<size_t>(count) * size);
  const uint32_t last = read_offset(c, size);
  const size_t base = at + 2 + (static_cast<size_t>(count) + 1) * size;  // the byte before the data
  if (c.failed || first != 1 || second < first || last < second || !cursor_fits(c, base, last))
    return index;
  index.read = true;
  index.first_at = base + first;
  index.first_end = base + second;
  index.end = base + last;
  return index;
}

}  // namespace

// Header: u8 major, u8 minor, u8 hdrSize, u8 offSize; then the Name INDEX
// (at hdrSize), the Top DICT INDEX, the String INDEX, ...
// A DICT is operands, each followed by its operator:
//   0-21       an operator (12: the first byte of a two-byte operator)
//   28         a 16-bit integer follows       29  a 32-bit integer follows
//   30         a real number follows, in nibbles up to one of 0xF
//   32-246     the integer b0 - 139
//   247-250    (b0 - 247) * 256 + b1 + 108    251-254  -(b0 - 251) * 256 - b1 - 108
// Operator 16 is Encoding, 17 CharStrings, 12 30 is ROS (the font is
// CID-keyed).
CffTop cff_read_top(Cursor table) {
  CffTop top;
  cursor_seek(table, 2);
  const uint8_t header_size = cursor_u8(table);
  if (table.failed || header_size < 4) return top;
  const CffIndex names = read_index(table, header_size);
  if (!names.read) return top;
  const CffIndex dicts = read_index(table, names.end);
  if (!dicts.read || dicts.first_end == 0) return top;
  for (size_t i = names.first_at; i < names.first_end && top.name.size() < kCffNameMax; ++i)
    top.name += static_cast<char>(table.data[i]);
  Cursor dict = cursor_slice(table, dicts.first_at, dicts.first_end - dicts.first_at);
  int64_t operand = 0;
  while (dict.pos < dict.size) {
    const uint8_t b0 = cursor_u8(dict);
    if (b0 <= 21) {
      const uint16_t op = b0 == 12 ? static_cast<uint16_t>(0x0C00 | cursor_u8(dict)) : b0;
      if (op == 16) top.encoding = operand < 0 ? 0 : static_cast<uint32_t>(operand);
      if (op == 17) top.charstrings = operand < 0 ? 0 : static_cast<uint32_t>(operand);
      if (op == 0x0C1E) top.cid = true;
      operand = 0;
    } else if (b0 == 28) {
      operand = static_cast<int16_t>(cursor_u16(dict));
    } else if (b0 == 29) {
      operand = static_cast<int32_t>(cursor_u32(dict));
    } else if (b0 == 30) {
      uint8_t b = 0;
      do b = cursor_u8(dict);
      while (!dict.failed && (b & 0x0F) != 0x0F && (b & 0xF0) != 0xF0);
      operand = 0;
    } else if (b0 >= 32 && b0 <= 246) {
      operand = b0 - 139;
    } else if (b0 >= 247 && b0 <= 250) {
      operand = (b0 - 247) * 256 + cursor_u8(dict) + 108;
    } else if (b0 >= 251 && b0 <= 254) {
      operand = -(b0 - 251) * 256 - cursor_u8(dict) - 108;
    } else {
      return CffTop{};  // a reserved byte: the dict does not hold together
    }
    if (dict.failed) return CffTop{};
  }
  top.read = true;
  return top;
}

CffTop cff_top(const FontSlot& slot) {
  // The header, the Name INDEX and the top dict lie at the table's start,
  // a few hundred bytes in the fonts of today.
  constexpr size_t kTopRead = 64 * 1024;
  const TableSlice cff = ttf_find_table(slot, "CFF ");
  if (!cff.present) return CffTop{};
  const CffTop top = cff_read_top(ttf_table_start(slot, "CFF ", kTopRead));
  if (top.read || cff.length <= kTopRead) return top;
  return cff_read_top(table_cursor(slot, ttf_table(slot, "CFF ")));
}
