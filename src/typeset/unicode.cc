/*
 * Finds a code point by binary search in inclusive ranges, which must stay sorted and apart.
 */
#include "typeset/unicode.h"

#include <algorithm>
#include <array>
#include <iterator>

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
  // Only the range before r can hold it; at the beginning there is none.
  return r != std::begin(kZeroWidth) && code_point <= (r - 1)->last;
}
