/*
 * Turns lists of code and value pairs into the text of two kinds of CMap, one giving code points
 * and one giving CIDs. Both builders sort and merge the pairs into ranges, write a fixed header,
 * declare the code space, write the entries and close the resource. The code space decides how
 * many hex digits a code takes, so the same one must serve the declaration and the entries.
 * Nothing is kept between calls.
 */
#include "pdf/tounicode.h"

#include <algorithm>

#include "pdf/numbers.h"

namespace {

void hex_code(std::string& to, uint32_t code, int bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  to += '<';
  // Goes from the highest hex digit to the lowest and keeps leading zeros, since the digit count
  // tells a reader the code's length: 0x41 is <41> in one byte and <0041> in two.
  for (int shift = bytes * 8 - 4; shift >= 0; shift -= 4) to += kHex[(code >> shift) & 0xF];
  to += '>';
}

void hex_text(std::string& to, uint32_t cp) {
  to += '<';
  pdf_utf16_hex(to, cp);
  to += '>';
}

struct Range {
  uint32_t first, last, value;
};

// Runs of codes in a row whose values are in a row too, within one block
// of 256 codes of one length (a range may not cross a last byte's block);
// `value_block` keeps the values within one block of 256 as well (a
// ToUnicode range's text counts up in its last byte).
std::vector<Range> runs_of(std::vector<std::pair<uint32_t, uint32_t>>& codes, bool value_block) {
  std::sort(codes.begin(), codes.end());
  // The pairs are sorted by code and then value, so a code given twice keeps its lowest value.
  codes.erase(std::unique(codes.begin(), codes.end(),
                          [](const auto& a, const auto& b) { return a.first == b.first; }),
              codes.end());
  std::vector<Range> ranges;
  for (const auto& [code, value] : codes) {
    if (!ranges.empty()) {
      Range& r = ranges.back();
      // A code point from 0x10000 up never extends a run, so it gets an entry of its own. Below
      // that, 0x4EFF followed by 0x4F00 starts a new range.
      const bool block_ok = !value_block || (value < 0x10000 && (value >> 8) == (r.value >> 8));
      // The value is checked against the run's start: a run from code 0x20 with value 5 takes code
      // 0x23 only with value 8. Code 0x8100 never joins a run begun at 0x80FF or before.
      if (code == r.last + 1 && value == r.value + (code - r.first) &&
          (code >> 8) == (r.first >> 8) && block_ok) {
        r.last = code;
        continue;
      }
    }
    ranges.push_back(Range{code, code, value});
  }
  return ranges;
}

void code_space(std::string& out, CodeSpace space) {
  switch (space) {
    case CodeSpace::one_byte:
      out += "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
      break;
    case CodeSpace::two_bytes:
      out += "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
      break;
    case CodeSpace::mixed:
      // The first byte alone tells the length, below 80 one byte and otherwise two, so the two
      // ranges cannot be confused.
      out += "2 begincodespacerange\n<00> <7F>\n<8000> <FFFF>\nendcodespacerange\n";
      break;
  }
}

// The ranges' entries in blocks of 100: single codes as `single`, runs as
// `range` ("bfchar"/"bfrange", "cidchar"/"cidrange").
template <typename Value>
void write_entries(std::string& out, const std::vector<Range>& ranges, CodeSpace space,
                   const char* single, const char* range, Value value) {
  std::vector<const Range*> singles, spans;
  // The pointers refer into `ranges`, which must stay unchanged until both loops are done.
  for (const Range& r : ranges) (r.first == r.last ? singles : spans).push_back(&r);
  // A CMap block may hold at most 100 entries: 250 singles make blocks of 100, 100 and 50, and
  // none at all writes no block.
  for (size_t i = 0; i < singles.size(); i += 100) {
    const size_t n = std::min<size_t>(100, singles.size() - i);
    pdf_int(out, static_cast<int64_t>(n));
    out += std::string(" begin") + single + '\n';
    for (size_t k = i; k < i + n; ++k) {
      hex_code(out, singles[k]->first, code_length(space, singles[k]->first));
      out += ' ';
      value(out, singles[k]->value);
      out += '\n';
    }
    out += std::string("end") + single + '\n';
  }
  for (size_t i = 0; i < spans.size(); i += 100) {
    const size_t n = std::min<size_t>(100, spans.size() - i);
    pdf_int(out, static_cast<int64_t>(n));
    out += std::string(" begin") + range + '\n';
    for (size_t k = i; k < i + n; ++k) {
      const int bytes = code_length(space, spans[k]->first);
      hex_code(out, spans[k]->first, bytes);
      out += ' ';
      hex_code(out, spans[k]->last, bytes);
      out += ' ';
      value(out, spans[k]->value);
      out += '\n';
    }
    out += std::string("end") + range + '\n';
  }
}

}  // namespace

int code_length(CodeSpace space, uint32_t code) {
  switch (space) {
    case CodeSpace::one_byte:
      return 1;
    case CodeSpace::two_bytes:
      return 2;
    case CodeSpace::mixed:
      break;
  }
  return code < 0x80 ? 1 : 2;
}

std::string to_unicode_cmap(std::vector<std::pair<uint32_t, uint32_t>> codes, CodeSpace space) {
  std::vector<std::pair<uint32_t, uint32_t>> with_text;
  // Zeros go before the merging; left in, a zero would win over the real code point of a repeated
  // code.
  for (const auto& c : codes)
    if (c.second != 0) with_text.push_back(c);
  std::vector<Range> ranges = runs_of(with_text, true);
  std::string out =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo <</Registry (Adobe) /Ordering (UCS) /Supplement 0>> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n";
  code_space(out, space);
  write_entries(out, ranges, space, "bfchar", "bfrange", hex_text);
  out += "endcmap\nCMapName currentdict /CMapResource defineresource pop\nend\nend\n";
  return out;
}

std::string cid_cmap(std::vector<std::pair<uint32_t, uint32_t>> codes, CodeSpace space,
                     const std::string& name) {
  // CID 0 is kept here as a value like others, and runs may cross a block of 256 CIDs, as CIDs are
  // written as plain integers.
  std::vector<Range> ranges = runs_of(codes, false);
  std::string out =
      "%!PS-Adobe-3.0 Resource-CMap\n/CIDInit /ProcSet findresource begin\n12 dict begin\n"
      "begincmap\n/CIDSystemInfo <</Registry (Adobe) /Ordering (Identity) /Supplement 0>> def\n"
      "/CMapName /";
  // Written unescaped after the slash, so it must already be a valid PostScript name, without
  // blanks or delimiters.
  out += name;
  out += " def\n/CMapType 1 def\n";
  code_space(out, space);
  write_entries(out, ranges, space, "cidchar", "cidrange",
                [](std::string& to, uint32_t cid) { pdf_int(to, cid); });
  out += "endcmap\nCMapName currentdict /CMapResource defineresource pop\nend\nend\n";
  return out;
}
