#include "pdf/objects.h"

#include <string>

namespace {

void hash_bytes(PdfFile& f, std::string_view bytes) {
  uint64_t a = f.hash_a, b = f.hash_b;
  for (unsigned char c : bytes) {
    a = (a ^ c) * 0x100000001b3ull;
    b = (b ^ c) * 0x100000001b3ull + 0x9e3779b9ull;
  }
  f.hash_a = a;
  f.hash_b = b;
}

void append_uint(std::string& to, uint64_t v) {
  char digits[24];
  int len = 0;
  do {
    digits[len++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (len > 0) to += digits[--len];
}

void begin_object(PdfFile& f, uint32_t number) {
  f.xref[number] = f.position + 1;
  std::string head;
  append_uint(head, number);
  head += " 0 obj\n";
  pdf_raw(f, head);
}

// Writes the object stream being filled, if it holds any object.
void flush_pack(PdfFile& f) {
  if (f.pack_count == 0) return;
  std::string data = f.pack_index;
  const size_t first = data.size();
  data += f.pack_body;
  std::string entries = "/Type /ObjStm /N ";
  append_uint(entries, f.pack_count);
  entries += " /First ";
  append_uint(entries, first);
  const uint32_t number = f.pack_number;
  f.pack_count = 0;
  f.pack_number = 0;
  f.pack_index.clear();
  f.pack_body.clear();
  pdf_stream(f, number, entries, data);
}

}  // namespace

void pdf_raw(PdfFile& f, std::string_view bytes) {
  hash_bytes(f, bytes);
  out_bytes(f.sink, bytes.data(), bytes.size());
  f.position += bytes.size();
}

uint32_t pdf_reserve(PdfFile& f) {
  f.xref.push_back(0);
  return static_cast<uint32_t>(f.xref.size() - 1);
}

void pdf_object(PdfFile& f, uint32_t number, std::string_view body) {
  if (f.pack_count == 0) f.pack_number = pdf_reserve(f);
  if (!f.pack_index.empty()) f.pack_index += ' ';
  append_uint(f.pack_index, number);
  f.pack_index += ' ';
  append_uint(f.pack_index, f.pack_body.size());
  f.pack_body += body;
  f.pack_body += '\n';
  f.xref[number] = kInStream | static_cast<uint64_t>(f.pack_number) << 16 | f.pack_count;
  if (++f.pack_count == kObjectStreamObjects) flush_pack(f);
}

void pdf_stream(PdfFile& f, uint32_t number, std::string_view entries, std::string_view data,
                bool compress) {
  f.scratch.clear();
  const bool flated = compress && flate_compress(f.flate, data, f.scratch);
  const std::string_view bytes = flated ? std::string_view(f.scratch) : data;
  begin_object(f, number);
  std::string dict = "<<";
  if (!entries.empty()) {
    dict += entries;
    dict += ' ';
  }
  dict += "/Length ";
  append_uint(dict, bytes.size());
  if (flated) dict += " /Filter /FlateDecode";
  dict += ">>\nstream\n";
  pdf_raw(f, dict);
  pdf_raw(f, bytes);
  pdf_raw(f, "\nendstream\nendobj\n");
}

void pdf_finish(PdfFile& f, uint32_t root, uint32_t info) {
  flush_pack(f);
  const uint32_t number = pdf_reserve(f);
  const uint64_t at = f.position;
  f.xref[number] = at + 1;
  // The widest field: offsets, and object stream numbers.
  uint64_t largest = at;
  for (uint64_t e : f.xref)
    if (e & kInStream) largest = std::max<uint64_t>(largest, (e & ~kInStream) >> 16);
  int width = 1;
  while (width < 8 && (largest >> (8 * width)) != 0) ++width;
  const size_t columns = 1 + static_cast<size_t>(width) + 2;
  // Rows of type, field, index/generation, each behind the PNG "Up"
  // predictor's tag: the difference from the row above, which the
  // compression then finds as runs of zeros.
  std::string rows;
  std::vector<uint8_t> row(columns), above(columns, 0);
  for (size_t n = 0; n < f.xref.size(); ++n) {
    const uint64_t e = f.xref[n];
    uint64_t field = 0;
    uint16_t third = 0;
    if (n == 0) {
      row[0] = 0;
      third = 0xFFFF;
    } else if (e & kInStream) {
      row[0] = 2;
      field = (e & ~kInStream) >> 16;
      third = static_cast<uint16_t>(e & 0xFFFF);
    } else {
      row[0] = 1;
      field = e - 1;
    }
    for (int i = 0; i < width; ++i) row[1 + i] = static_cast<uint8_t>(field >> (8 * (width - 1 - i)));
    row[columns - 2] = static_cast<uint8_t>(third >> 8);
    row[columns - 1] = static_cast<uint8_t>(third);
    rows += '\x02';
    for (size_t i = 0; i < columns; ++i) rows += static_cast<char>(row[i] - above[i]);
    above = row;
  }
  std::string entries = "/Type /XRef /Size ";
  append_uint(entries, f.xref.size());
  entries += " /W [1 ";
  append_uint(entries, static_cast<uint64_t>(width));
  entries += " 2] /Root ";
  append_uint(entries, root);
  entries += " 0 R /Info ";
  append_uint(entries, info);
  entries += " 0 R /ID [";
  static const char kHex[] = "0123456789ABCDEF";
  std::string id = "<";
  for (uint64_t h : {f.hash_a, f.hash_b})
    for (int i = 60; i >= 0; i -= 4) id += kHex[(h >> i) & 0xF];
  id += '>';
  entries += id + id + "] /DecodeParms <</Predictor 12 /Columns ";
  append_uint(entries, columns);
  entries += ">>";
  pdf_stream(f, number, entries, rows);
  std::string tail = "startxref\n";
  append_uint(tail, at);
  tail += "\n%%EOF\n";
  pdf_raw(f, tail);
}
