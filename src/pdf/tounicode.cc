#include "pdf/tounicode.h"

#include <algorithm>

#include "pdf/numbers.h"

namespace {

void hex_code(std::string& to, uint32_t code, int bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  to += '<';
  for (int shift = bytes * 8 - 4; shift >= 0; shift -= 4) to += kHex[(code >> shift) & 0xF];
  to += '>';
}

void hex_text(std::string& to, uint32_t cp) {
  to += '<';
  pdf_utf16_hex(to, cp);
  to += '>';
}

struct Range {
  uint32_t first, last, cp;
};

}  // namespace

std::string to_unicode_cmap(std::vector<std::pair<uint32_t, uint32_t>> codes, int code_bytes) {
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end(),
                          [](const auto& a, const auto& b) { return a.first == b.first; }),
              codes.end());
  // Ranges: codes in a row, code points in a row, within one last byte's
  // block (a range may not cross it), and in the BMP (a range's code point
  // counts up in its last UTF-16 unit).
  std::vector<Range> ranges;
  for (const auto& [code, cp] : codes) {
    if (cp == 0) continue;
    if (!ranges.empty()) {
      Range& r = ranges.back();
      if (code == r.last + 1 && cp == r.cp + (code - r.first) && (code >> 8) == (r.first >> 8) &&
          cp < 0x10000 && (cp >> 8) == (r.cp >> 8)) {
        r.last = code;
        continue;
      }
    }
    ranges.push_back(Range{code, code, cp});
  }
  std::string out =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo <</Registry (Adobe) /Ordering (UCS) /Supplement 0>> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n";
  hex_code(out, 0, code_bytes);
  out += ' ';
  hex_code(out, code_bytes == 1 ? 0xFF : 0xFFFF, code_bytes);
  out += "\nendcodespacerange\n";
  std::vector<const Range*> singles, spans;
  for (const Range& r : ranges) (r.first == r.last ? singles : spans).push_back(&r);
  for (size_t i = 0; i < singles.size(); i += 100) {
    const size_t n = std::min<size_t>(100, singles.size() - i);
    pdf_int(out, static_cast<int64_t>(n));
    out += " beginbfchar\n";
    for (size_t k = i; k < i + n; ++k) {
      hex_code(out, singles[k]->first, code_bytes);
      out += ' ';
      hex_text(out, singles[k]->cp);
      out += '\n';
    }
    out += "endbfchar\n";
  }
  for (size_t i = 0; i < spans.size(); i += 100) {
    const size_t n = std::min<size_t>(100, spans.size() - i);
    pdf_int(out, static_cast<int64_t>(n));
    out += " beginbfrange\n";
    for (size_t k = i; k < i + n; ++k) {
      hex_code(out, spans[k]->first, code_bytes);
      out += ' ';
      hex_code(out, spans[k]->last, code_bytes);
      out += ' ';
      hex_text(out, spans[k]->cp);
      out += '\n';
    }
    out += "endbfrange\n";
  }
  out += "endcmap\nCMapName currentdict /CMapResource defineresource pop\nend\nend\n";
  return out;
}
