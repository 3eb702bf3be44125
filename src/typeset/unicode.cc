#include "typeset/unicode.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "base/big5_unicode.h"
#include "typeset/chinese.h"
#include "typeset/english.h"

namespace {

struct CodeRange {
  uint32_t first, last;
};

constexpr CodeRange kZeroWidth[] = {
#include "typeset/zero_width.inc"
};

}  // namespace

bool is_zero_width(uint32_t code_point) {
  const CodeRange* end = std::end(kZeroWidth);
  const CodeRange* r =
      std::upper_bound(std::begin(kZeroWidth), end, code_point,
                       [](uint32_t cp, const CodeRange& range) { return cp < range.first; });
  return r != std::begin(kZeroWidth) && code_point <= (r - 1)->last;
}

void place_code_point(Typesetter& t, uint32_t code_point) {
  const uint16_t big5 = unicode_to_big5(code_point);
  if (big5 != 0) {
    place_chinese(t, static_cast<uint8_t>(big5 >> 8), static_cast<uint8_t>(big5));
    return;
  }
  if (is_zero_width(code_point)) return;
  if (code_point >= 0xA0 && code_point <= 0xFF) {
    place_english(t, static_cast<unsigned char>(code_point));
    return;
  }
  place_unicode(t, code_point, false);
}
