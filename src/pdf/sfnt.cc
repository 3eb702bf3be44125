/*
 * Gives the glyphs of an sfnt font one common advance by rebuilding the file. Each table is copied
 * out through the directory, the metrics are edited in the copies, and a new font is laid out with
 * fresh offsets and checksums. The caller's string is replaced only at the end, after the last
 * check that can refuse the font. The big-endian helpers rely on sizes having been checked
 * beforehand.
 */
#include "pdf/sfnt.h"

#include <cstddef>
#include <vector>

namespace {

// offset and length describe the source font only; once data is edited, its own size is what
// counts.
struct Table {
  uint32_t tag = 0;
  size_t offset = 0, length = 0;
  std::string data;  // the table as it is to be written
};

uint32_t tag_of(const char* t) {
  return static_cast<uint32_t>(static_cast<uint8_t>(t[0])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(t[1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(t[2])) << 8 | static_cast<uint8_t>(t[3]);
}

uint16_t u16(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) << 8 | static_cast<uint8_t>(s[at + 1]));
}

uint32_t u32(const std::string& s, size_t at) {
  return static_cast<uint32_t>(u16(s, at)) << 16 | u16(s, at + 2);
}

void put16(std::string& s, size_t at, uint16_t v) {
  s[at] = static_cast<char>(v >> 8);
  s[at + 1] = static_cast<char>(v & 0xFF);
}

void put32(std::string& s, size_t at, uint32_t v) {
  put16(s, at, static_cast<uint16_t>(v >> 16));
  put16(s, at + 2, static_cast<uint16_t>(v & 0xFFFF));
}

void append16(std::string& s, uint16_t v) {
  s += static_cast<char>(v >> 8);
  s += static_cast<char>(v & 0xFF);
}

void append32(std::string& s, uint32_t v) {
  append16(s, static_cast<uint16_t>(v >> 16));
  append16(s, static_cast<uint16_t>(v & 0xFFFF));
}

// The table checksum: the sum of its big-endian words, the last padded
// with zeros.
uint32_t checksum(const std::string& s, size_t from, size_t length) {
  // The sum wraps modulo 2^32. Bytes 01 02 03 04 05 make the words 0x01020304 and 0x05000000, sum
  // 0x06020304.
  uint32_t sum = 0;
  for (size_t i = 0; i < length; i += 4) {
    uint32_t word = 0;
    for (size_t k = 0; k < 4; ++k) {
      word <<= 8;
      if (i + k < length) word |= static_cast<uint8_t>(s[from + i + k]);
    }
    sum += word;
  }
  return sum;
}

Table* find(std::vector<Table>& tables, const char* tag) {
  for (Table& t : tables)
    if (t.tag == tag_of(tag)) return &t;
  return nullptr;
}

}  // namespace

bool sfnt_set_advances(std::string& font, uint16_t advance) {
  if (font.size() < 12) return false;
  const uint16_t count = u16(font, 4);
  if (font.size() < 12 + 16 * static_cast<size_t>(count)) return false;
  std::vector<Table> tables(count);
  for (uint16_t i = 0; i < count; ++i) {
    const size_t record = 12 + 16 * static_cast<size_t>(i);
    Table& t = tables[i];
    t.tag = u32(font, record);
    t.offset = u32(font, record + 8);
    t.length = u32(font, record + 12);
    // Comparing length with the room left after offset avoids a sum that could wrap where size_t
    // has 32 bits.
    if (t.offset > font.size() || t.length > font.size() - t.offset) return false;
    t.data = font.substr(t.offset, t.length);
  }
  // These pointers lead into the vector, so tables must not grow or be reordered from here on.
  Table* hhea = find(tables, "hhea");
  Table* hmtx = find(tables, "hmtx");
  Table* maxp = find(tables, "maxp");
  Table* head = find(tables, "head");
  if (hhea == nullptr || hmtx == nullptr || maxp == nullptr || head == nullptr) return false;
  if (hhea->data.size() < 36 || maxp->data.size() < 6 || head->data.size() < 54) return false;
  const size_t glyphs = u16(maxp->data, 4);
  const size_t metrics = u16(hhea->data, 34);
  if (metrics == 0 || metrics > glyphs) return false;
  if (hmtx->data.size() < 4 * metrics + 2 * (glyphs - metrics)) return false;
  std::string metrics_table;
  metrics_table.reserve(4 * glyphs);
  for (size_t g = 0; g < glyphs; ++g) {
    // Glyphs past the long metrics have only a two-byte bearing, stored after them. With 3 metrics
    // and 5 glyphs, glyph 1 reads at 6 and glyph 4 at 12 + 2 = 14.
    const size_t lsb_at = g < metrics ? 4 * g + 2 : 4 * metrics + 2 * (g - metrics);
    append16(metrics_table, advance);
    append16(metrics_table, u16(hmtx->data, lsb_at));
  }
  hmtx->data = std::move(metrics_table);
  put16(hhea->data, 10, advance);  // advanceWidthMax
  put16(hhea->data, 34, static_cast<uint16_t>(glyphs));
  // Must be zero before the directory is built, since both the checksum of head and that of the
  // whole font are taken with this field empty.
  put32(head->data, 8, 0);  // checkSumAdjustment, worked out below

  // The directory and the tables, each at a multiple of four.
  std::string out = font.substr(0, 12);
  // The number of tables is unchanged, so the copied 12-byte header still holds and the first
  // table starts right after the records.
  size_t at = 12 + 16 * static_cast<size_t>(count);
  for (const Table& t : tables) {
    append32(out, t.tag);
    append32(out, checksum(t.data, 0, t.data.size()));
    append32(out, static_cast<uint32_t>(at));
    append32(out, static_cast<uint32_t>(t.data.size()));
    // Rounds up as the padding below does, 5 bytes taking 8, so the recorded offsets match where
    // the tables land.
    at += (t.data.size() + 3) & ~static_cast<size_t>(3);
  }
  size_t head_at = 0;
  for (const Table& t : tables) {
    if (&t == head) head_at = out.size();
    out += t.data;
    out.append((4 - t.data.size() % 4) % 4, '\0');
  }
  // The field lies on a word boundary and is still zero, so storing the difference makes the words
  // of the finished font sum to the constant.
  put32(out, head_at + 8, 0xB1B0AFBAu - checksum(out, 0, out.size()));
  font = std::move(out);
  return true;
}
